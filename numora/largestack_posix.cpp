// RunOnLargeStack with a POSIX thread of the requested stack size.
#include <pthread.h>

#include "largestack.h"

namespace numora {
namespace {

// Carries the work and its context to Run through one pointer; it sits on the caller's stack,
// which stays valid because RunOnLargeStack joins the thread before it returns.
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
  // False when the stack size is refused or the thread cannot be made; work then never runs and
  // nothing is joined.
  const bool started = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                       pthread_create(&thread, &attr, Run, &job) == 0;
  pthread_attr_destroy(&attr);
  if (started) pthread_join(thread, nullptr);
  return started;
}

}  // namespace numora
