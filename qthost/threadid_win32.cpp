// Thread ids on Windows: the id that window messages carry.
#include <windows.h>

#include "qthost/threadid.h"

namespace loomhost {

std::uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace loomhost
