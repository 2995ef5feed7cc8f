// The delay-load machinery of the proxy: the descriptor of the search-service library, its cells,
// and the helper that loads the library and resolves an entry on the first call of a function.
#pragma once

#include "delay_load_records.h"

namespace seekrelay {

// The structured exceptions that delayLoadHelper raises with a DelayLoadInfo record as their one
// argument. A handler that continues execution may leave an entry address in the record's pfnCur.
inline constexpr DWORD kDelayLoadInvalidDescriptor =
    VcppException(ERROR_SEVERITY_ERROR, ERROR_INVALID_PARAMETER);  // 0xC06D0057
inline constexpr DWORD kDelayLoadModuleNotFound =
    VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND);  // 0xC06D007E
inline constexpr DWORD kDelayLoadEntryNotFound =
    VcppException(ERROR_SEVERITY_ERROR, ERROR_PROC_NOT_FOUND);  // 0xC06D007F
static_assert(kDelayLoadInvalidDescriptor == 0xC06D0057);
static_assert(kDelayLoadModuleNotFound == 0xC06D007E);
static_assert(kDelayLoadEntryNotFound == 0xC06D007F);

}  // namespace seekrelay

extern "C" {

// The first-call resolver behind every forwarder: loads the descriptor's library unless it is
// loaded already, finds the entry that entryCell stands for, writes its address into the cell and
// returns it. A library found nowhere raises kDelayLoadModuleNotFound, a missing entry
// kDelayLoadEntryNotFound, a descriptor without image-relative addresses
// kDelayLoadInvalidDescriptor (and then the result is null). The descriptor and its cells must
// belong to the module that holds this function.
FARPROC delayLoadHelper(const ImgDelayDescr* descriptor, FARPROC* entryCell) noexcept;

}  // extern "C"
