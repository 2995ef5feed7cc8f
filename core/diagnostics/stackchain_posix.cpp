// POSIX side of the stack bounds: the thread's stack as the threads library describes it.
#include <pthread.h>

#include "diagnostics/stackchain.h"

namespace dk::platform {

void CurrentThreadStackBounds(uintptr_t* low, uintptr_t* high) {
  // Asking the threads library reads /proc for the main thread: remember the answer per thread.
  thread_local uintptr_t cachedLow = 0;
  thread_local uintptr_t cachedHigh = 0;
  if (cachedHigh == 0) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* base = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &base, &size) == 0) {
        cachedLow = reinterpret_cast<uintptr_t>(base);
        cachedHigh = cachedLow + size;
      }
      pthread_attr_destroy(&attr);
    }
  }
  *low = cachedLow;
  *high = cachedHigh;
}

}  // namespace dk::platform
