// The program's name, recorded at its start for the names of the diagnostics' log files.
#pragma once

// The name is kept, not copied: it must live for the run (a literal, as programs give it).
void SetApplicationName(const char* name);
// The recorded name, or "" before one was recorded.
const char* ApplicationName();
