// Thread ids on Linux: the kernel's id of the thread, unique while it runs.
#include <sys/syscall.h>
#include <unistd.h>

#include "qthost/threadid.h"

namespace loomhost {

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

}  // namespace loomhost
