// RunOnLargeStack with a POSIX thread of the requested stack size, on both targets: on Windows
// the MinGW runtime's POSIX threads run the thread's key destructors when its start routine
// returns, so the per-thread state of the static C++ runtime (exception globals, emulated
// thread-locals) is freed even though the library asks for no thread notifications.
#include <pthread.h>

#include "largestack.h"

namespace numora {
namespace {

struct Job {
  void (*work)(void*);
  void* context;
};

void* Run(void* arg) {
  Job* job = static_cast<Job*>(arg);
  job->work(job->context);
  return nullptr;
}

}  // namespace

bool RunOnLargeStack(void (*work)(void* context), void* context, size_t stackBytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  Job job{work, context};
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                       pthread_create(&thread, &attr, Run, &job) == 0;
  pthread_attr_destroy(&attr);
  if (started) pthread_join(thread, nullptr);
  return started;
}

}  // namespace numora
