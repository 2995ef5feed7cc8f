// POSIX form of PlatformEvent: a signalled flag guarded by a pthread mutex, a condition
// variable for plain waiters, and a list of WaitEither waiters that every Set pokes.
#include <pthread.h>

#include <cerrno>
#include <ctime>
#include <initializer_list>
#include <new>

#include "threads/platformevent.h"

namespace {

// Absolute CLOCK_MONOTONIC deadline timeoutMs from now.
timespec DeadlineAfter(int32 timeoutMs) {
  // Splits the milliseconds into seconds and nanoseconds and carries once. Example: 1500 ms from
  // tv_nsec 700000000 adds 1 s, and 1200000000 ns carries to 2 s and 200000000 ns. Callers pass
  // only timeouts of 0 or more.
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += timeoutMs / 1000;
  t.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

// The condition waits on CLOCK_MONOTONIC, the same clock that DeadlineAfter reads, so absolute
// deadlines match.
bool InitMonotonicCondition(pthread_cond_t* cond) {
  pthread_condattr_t attr;
  if (pthread_condattr_init(&attr) != 0) return false;
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  bool ok = pthread_cond_init(cond, &attr) == 0;
  pthread_condattr_destroy(&attr);
  return ok;
}

// Blocks on cond until woken or until the deadline (none: no limit): 0 woken, 1 timed out,
// 2 failed. Spurious wake-ups count as woken; callers test their condition again.
int32 BlockOn(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec* deadline) {
  // Counted before blocking, so a wait that returns at once still counts as a system wait.
  dk::threads::detail::CountSystemWait();
  int rc = deadline ? pthread_cond_timedwait(cond, mutex, deadline) : pthread_cond_wait(cond, mutex);
  if (rc == 0) return 0;
  return rc == ETIMEDOUT ? 1 : 2;
}

// One thread in WaitEither: the events it waits on poke it.
struct EitherWaiter {
  // The mutex is set up statically. The condition is set up by WaitEither before use and destroyed
  // there after both events stop listening.
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cond;
  bool poked = false;
};

// A node in one event's doubly linked listener list. It lives on WaitEither's stack and must be
// unlinked before that returns.
struct ListenerLink {
  EitherWaiter* waiter;
  ListenerLink* prev = nullptr;
  ListenerLink* next = nullptr;
};

}  // namespace

class PlatformEventPosix final : public PlatformEvent {
 public:
  PlatformEventPosix() = default;
  ~PlatformEventPosix() override { Close(); }

  // If the condition cannot be made, the mutex is destroyed again. open_ is set only on success,
  // so Close does nothing for a half-made event.
  MgErr Create(bool initiallySignalled) {
    if (pthread_mutex_init(&mutex_, nullptr) != 0) return kMemFullErr;
    if (!InitMonotonicCondition(&cond_)) {
      pthread_mutex_destroy(&mutex_);
      return kMemFullErr;
    }
    signalled_ = initiallySignalled;
    open_ = true;
    return kNoErr;
  }

  // open_ makes a second Close (for example from the destructor after DestroyPlatformEvent) do
  // nothing. If either destroy fails, the result is kBugErr.
  MgErr Close() {
    if (!open_) return kNoErr;
    open_ = false;
    int a = pthread_cond_destroy(&cond_);
    int b = pthread_mutex_destroy(&mutex_);
    return (a == 0 && b == 0) ? kNoErr : kBugErr;
  }

  // The signal is latched under the mutex, one plain waiter is woken, and every WaitEither
  // listener is poked. The result reports only that someone was waiting, not who takes the signal.
  int32 Set() override {
    pthread_mutex_lock(&mutex_);
    signalled_ = true;
    const bool someoneWaits = waiters_ > 0 || listeners_;
    if (waiters_ > 0) pthread_cond_signal(&cond_);
    for (ListenerLink* link = listeners_; link; link = link->next) Poke(link->waiter);
    pthread_mutex_unlock(&mutex_);
    return someoneWaits ? 1 : 0;
  }

  int32 TryWait() override {
    pthread_mutex_lock(&mutex_);
    const bool consumed = signalled_;
    signalled_ = false;
    pthread_mutex_unlock(&mutex_);
    return consumed ? 1 : 0;
  }

  // The deadline is fixed before locking, so time spent waiting on the lock counts. waiters_ lets
  // Set signal only when a thread is in this loop. A wake without a signal loops again, and a
  // timeout that finds signalled_ set still consumes it.
  MgErr Wait(int32 timeoutMs) override {
    timespec deadline{};
    if (timeoutMs >= 0) deadline = DeadlineAfter(timeoutMs);
    pthread_mutex_lock(&mutex_);
    ++waiters_;
    MgErr result = kNoErr;
    while (!signalled_) {
      int32 r = BlockOn(&cond_, &mutex_, timeoutMs >= 0 ? &deadline : nullptr);
      if (r != 0 && !signalled_) {
        result = r;
        break;
      }
    }
    if (result == kNoErr) signalled_ = false;
    --waiters_;
    pthread_mutex_unlock(&mutex_);
    return result;
  }

  MgErr WaitWithOptions(int32, uint32, int32*) override { return kMemFullErr; }

  // POSIX has no window messages: withMessages changes nothing.
  MgErr WaitEither(PlatformEvent* other, bool, int32 timeoutMs, int32* wasMessage,
                   int32* otherSignalled) override {
    // Both outs are cleared first, so every return path leaves them defined.
    if (wasMessage) *wasMessage = 0;
    if (otherSignalled) *otherSignalled = 0;
    // Every event of this build is a PlatformEventPosix.
    auto* second = static_cast<PlatformEventPosix*>(other);
    EitherWaiter waiter;
    if (!InitMonotonicCondition(&waiter.cond)) return 2;
    timespec deadline{};
    if (timeoutMs >= 0) deadline = DeadlineAfter(timeoutMs);

    // A link can sit in only one list, so each event gets its own node, and both nodes point to
    // the same waiter.
    ListenerLink mine{&waiter}, theirs{&waiter};
    Listen(&mine);
    if (second) second->Listen(&theirs);
    MgErr result = kNoErr;
    for (;;) {
      // Registered before testing: a Set from here on pokes the waiter, so none is missed.
      if (TryWait()) break;
      if (second && second->TryWait()) {
        if (otherSignalled) *otherSignalled = 1;
        break;
      }
      pthread_mutex_lock(&waiter.mutex);
      int32 r = 0;
      // Blocks until poked, timed out or failed. The poked flag is checked under the waiter's
      // mutex, and Poke sets it under that mutex, so a poke between the TryWait calls and the
      // block is not lost.
      while (!waiter.poked && r == 0)
        r = BlockOn(&waiter.cond, &waiter.mutex, timeoutMs >= 0 ? &deadline : nullptr);
      const bool poked = waiter.poked;
      // Cleared so the next round blocks until a new Set. The loop then tries both events again.
      waiter.poked = false;
      pthread_mutex_unlock(&waiter.mutex);
      if (r != 0 && !poked) {
        result = r;
        // On timeout, this event gets one last TryWait, so a Set that raced the deadline still
        // counts as this event's signal.
        if (r == 1 && TryWait()) result = kNoErr;
        break;
      }
    }
    // Unlisten takes each event's mutex, which Set holds while poking. Once both calls return, no
    // Poke can touch the waiter, and it is safe to destroy its condition and mutex.
    if (second) second->Unlisten(&theirs);
    Unlisten(&mine);
    pthread_cond_destroy(&waiter.cond);
    pthread_mutex_destroy(&waiter.mutex);
    return result;
  }

  MgErr Statistics(int32* count, double* t1, double* t2, double* t3, double* t4) override {
    for (double* t : {t1, t2, t3, t4})
      if (t) *t = 0;
    if (count) *count = 0;
    return kNoErr;
  }

 private:
  // The flag is set and signalled under the waiter's mutex, which closes the gap between the
  // waiter's poked check and its block.
  static void Poke(EitherWaiter* waiter) {
    pthread_mutex_lock(&waiter->mutex);
    waiter->poked = true;
    pthread_cond_signal(&waiter->cond);
    pthread_mutex_unlock(&waiter->mutex);
  }

  // Pushes the link on the front of the list under mutex_, the same lock Set walks the list with.
  void Listen(ListenerLink* link) {
    pthread_mutex_lock(&mutex_);
    link->next = listeners_;
    if (listeners_) listeners_->prev = link;
    listeners_ = link;
    pthread_mutex_unlock(&mutex_);
  }

  // Unlinks in constant time using prev and next, and moves the head when the link was first.
  void Unlisten(ListenerLink* link) {
    pthread_mutex_lock(&mutex_);
    if (link->prev)
      link->prev->next = link->next;
    else
      listeners_ = link->next;
    if (link->next) link->next->prev = link->prev;
    pthread_mutex_unlock(&mutex_);
  }

  pthread_mutex_t mutex_;
  pthread_cond_t cond_;
  bool signalled_ = false;
  bool open_ = false;
  // Counts only the threads inside Wait. WaitEither threads are reached through listeners_
  // instead.
  int32 waiters_ = 0;
  ListenerLink* listeners_ = nullptr;
};

// The nothrow new plus the check after Create means any failure gives nullptr rather than an
// exception or a half-made event.
PlatformEvent* CreatePlatformEvent(bool initiallySignalled) {
  auto* event = new (std::nothrow) PlatformEventPosix;
  if (!event) return nullptr;
  if (event->Create(initiallySignalled) != kNoErr) {
    delete event;
    return nullptr;
  }
  return event;
}

// Close runs first so its result can be returned. The destructor's own Close then finds open_
// false and does nothing.
MgErr DestroyPlatformEvent(PlatformEvent* event) {
  if (!event) return kNoErr;
  MgErr err = static_cast<PlatformEventPosix*>(event)->Close();
  delete event;
  return err;
}
