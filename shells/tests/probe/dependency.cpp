// A library that an engine test build imports from, kept away from the engine's folder.
extern "C" __declspec(dllexport) int DkrtDependency() { return 1; }
