// RunOnLargeStack with a Windows thread that reserves the requested stack.
#include <windows.h>

#include "largestack.h"

namespace numora {
namespace {

struct Job {
  void (*work)(void*);
  void* context;
};

DWORD WINAPI Run(void* arg) {
  Job* job = static_cast<Job*>(arg);
  job->work(job->context);
  return 0;
}

}  // namespace

bool RunOnLargeStack(void (*work)(void* context), void* context, size_t stackBytes) {
  Job job{work, context};
  HANDLE thread = CreateThread(nullptr, stackBytes, Run, &job, STACK_SIZE_PARAM_IS_A_RESERVATION,
                               nullptr);
  if (!thread) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

}  // namespace numora
