// A file name as the user types it on codepacker's command line, in the form the path reader
// takes: the Windows form.
#pragma once

#include <string>

// On Windows the typed name is already that form. On POSIX an absolute name ("/home/me/lib")
// names the file it names in the shell, through its form on the root drive ("Z:\home\me\lib");
// any other text is taken as it is.
std::string PackerWindowsName(const char* typed);
