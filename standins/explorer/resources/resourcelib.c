/* A resource library carries no code of its own. */
int resource_library_marker(void) { return 0; }
