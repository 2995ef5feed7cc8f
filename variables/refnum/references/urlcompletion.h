// Completing the loose names of shared variables into a machine and a local-form URL, and the
// default process of the local machine.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "url/orbelurl.h"

namespace kv::dkhbq::refnum {

using kv::hbq::OrbelURL;
using kv::hbq::String;
using kv::hbq::WString;

// 0 with machine and url set; the code of SyntaxError for a text that is no usable URL, the
// host's error from alias resolution, or the code of a foundation exception on the way.
int32_t ResolvePotentialURL(const WString& text, WString& machine, OrbelURL& url, void* context,
                            bool allowBareName);
// The host's alias resolution; machine is the alias unless it succeeds. Answers the host's code.
int32_t ResolveMachineAlias(const WString& alias, WString& machine, void* context);

// "Dravik", or the library named in dkhbq.ini beside the executable.
WString GetDefaultProcessName();
// The process named by the ini file at path, or fallback; failures to read are swallowed.
WString DefaultProcessFromIni(const char* path, const WString& fallback);
// The value of one "Library" line: after the last "/" or "\" or the first "=", whichever is
// later, up to its last "." (else its last character), leading blanks and tabs removed.
String LibraryLineValue(const String& line);

}  // namespace kv::dkhbq::refnum
