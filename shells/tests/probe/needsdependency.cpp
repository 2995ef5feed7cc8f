// An engine whose load fails because the library it imports is not on its search path.
extern "C" int DkrtDependency();
extern "C" __declspec(dllexport) int DkrtNeedsDependency() { return DkrtDependency(); }
