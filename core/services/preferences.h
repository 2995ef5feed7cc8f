// CfgGetDefault: the preference read of the manager core. The host may install a reader;
// without one every preference keeps its built-in default.
#pragma once

#include "base/dktypes.h"

// Reads a preference of a four-character type ("Bool": a uint8, "I32 ": an int32, "CPSt": a
// handle of a 32-bit count and that many PStrs) into *value: 0 when found, else 20 with
// *value untouched.
using PreferenceReader = MgErr (*)(uint32 type, ConstPStr key, void* value);

// Installs a reader; nullptr restores the stand-alone form. The previous one is returned.
PreferenceReader SetPreferenceReader(PreferenceReader reader);

MgErr CfgGetDefault(uint32 type, ConstPStr key, void* value);
