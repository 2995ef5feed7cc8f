// Replacing a file by another of the same folder in one step, for "-vi".
#pragma once

#include "base/dktypes.h"
#include "paths/pathref.h"

// Moves `from` over `to`, replacing it; on failure both stay as they were. An MgErr.
MgErr ReplaceFileWith(Path from, Path to);
