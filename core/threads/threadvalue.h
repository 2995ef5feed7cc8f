// Per-thread values that are handed to a procedure when their thread ends (a pthread key on
// POSIX, a fiber-local slot on Windows: both call back at the end of every thread, including
// threads that the host made itself).
#pragma once

namespace dk::platform {

using ThreadEndProc = void (*)(void* value);

struct ThreadValueKey;

// A key whose non-null values are each handed to onEnd when their thread ends; nullptr when
// the system has no key left.
ThreadValueKey* NewThreadValueKey(ThreadEndProc onEnd);
// The calling thread's value (nullptr when unset, also once the thread's end has run).
void* GetThreadValue(ThreadValueKey* key);
// Sets the calling thread's value; false when it cannot be stored.
bool SetThreadValue(ThreadValueKey* key, void* value);

}  // namespace dk::platform
