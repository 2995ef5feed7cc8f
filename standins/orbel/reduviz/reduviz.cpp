// The stand-in Orbel real-time library: real-time objects that subscribe items by URL and call
// their receiver from a worker thread of their own for every queued sample, items whose value
// interface gives the queued samples in order, and the test API.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "orbel.h"
#include "reduviz_testing.h"
#include "vardata/vardata.h"

using dk::com::HRESULT;
using kv::hbq::VarData;
using kv::orbel::IOrbelRealTime;
using kv::orbel::IOrbelRealTimeReceiver;
using kv::orbel::IOrbelRealTimeReceiver2;
using kv::orbel::IOrbelSession;

namespace {

// Item is declared ahead because the library state keeps Item pointers by subscription id before
// the class is defined.
class Item;

// One call of a receiver to make.
struct Note {
  std::int32_t id;
  // Counts per item from 1, since Queue pre-increments from 0; the extra note sent by a late
  // delivery carries 0.
  std::uint32_t sequence;
  // How many samples of the same Queue call follow this one: three samples give 2, 1, 0, and a
  // burst of three sends a single note carrying 2.
  std::uint32_t queuedAfter;
  // Taken from the sample and passed only to OnValueChangeWithStatus; OnValueChange gets no
  // status.
  std::uint32_t status[2];
  std::uint64_t fileTime;
};

// The library's state lives as long as the process, so that objects released at its end find
// it still there.
struct LibraryState {
  // Guards every field here except the two atomic counters.
  std::mutex lock;
  // Notified whenever outstanding drops to zero; ReduvizTest_WaitDelivered waits on it.
  std::condition_variable delivered;
  std::int32_t outstanding = 0;  // notes queued or being delivered
  // Counters by call name; a name seen for the first time starts at zero in the map.
  std::map<std::string, std::int32_t> calls;
  // A multimap because several items may be subscribed under one id; it holds no references, and
  // an item erases its own entry when its last reference goes.
  std::multimap<std::int32_t, Item*> items;
  std::set<std::int32_t> lateDelivery;
  // Subscribe calls left to fail with failResult; zero or negative fails none, since Subscribe
  // tests for more than zero.
  std::int32_t failSubscribes = 0;
  HRESULT failResult = 0;
  HRESULT refuseRealTime = 0;
  // Read by Subscribe and fixed into each item it makes, so changing it leaves earlier items as
  // they were.
  bool valueInterface = true;
  std::u16string lastUrl;
  kv::orbel::SubscribeOptions lastOptions{};
  void* lastSession = nullptr;
  // Atomic so constructors and destructors can count without taking the lock.
  std::atomic<std::int32_t> liveRealTimes{0};
  std::atomic<std::int32_t> liveItems{0};
};

// Allocated once and never deleted, so static destructors at process end never tear it down; a
// function-local static is initialised once even when threads race to it.
LibraryState& State() {
  static LibraryState* state = new LibraryState;
  return *state;
}

void Count(const char* name) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.calls[name];
}

// Settles count notes at once; delivered notes pass 1, a stopping worker passes the number it
// dropped, so outstanding returns to zero either way.
void NoteDone(std::int32_t count) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.outstanding -= count;
  if (s.outstanding == 0) s.delivered.notify_all();
}

// The worker of one real-time object and what it delivers. The worker shares it with the
// object, so that a receiver that lets the object go from within a call ends the worker safely.
struct Delivery {
  // Separate from the library lock, so a waiting worker blocks no one else.
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Note> notes;
  bool stopping = false;
  // Both receiver pointers hold references that the destructor releases; receiver2 is set only
  // when the receiver answered IID_IOrbelRealTimeReceiver2.
  IOrbelRealTimeReceiver* receiver = nullptr;
  IOrbelRealTimeReceiver2* receiver2 = nullptr;

  // Runs when the last shared_ptr goes, the object's or the worker's, whichever is later, so the
  // receivers outlive every call the worker makes.
  ~Delivery() {
    if (receiver2) receiver2->Release();
    if (receiver) receiver->Release();
  }

  // Counts the note before queuing it: queued first, the worker could deliver it and call NoteDone
  // before the count rose, and a waiter could see zero too soon.
  void Add(const Note& note) {
    {
      LibraryState& s = State();
      std::lock_guard<std::mutex> guard(s.lock);
      ++s.outstanding;
    }
    std::lock_guard<std::mutex> guard(lock);
    notes.push_back(note);
    wake.notify_one();
  }

  // Takes its own shared_ptr by value, so the Delivery stays alive after a detached worker's
  // RealTime is gone.
  static void Run(std::shared_ptr<Delivery> self) {
    std::unique_lock<std::mutex> guard(self->lock);
    for (;;) {
      self->wake.wait(guard, [&] { return self->stopping || !self->notes.empty(); });
      // Stopping wins over pending notes, so nothing is delivered once the object is being
      // destroyed.
      if (self->stopping) break;
      Note note = self->notes.front();
      self->notes.pop_front();
      // The receiver runs without either lock held, so it may queue more notes or release the
      // object from within its call without deadlocking.
      guard.unlock();
      Count("Notify");
      if (self->receiver2) {
        self->receiver2->OnValueChangeWithStatus(note.id, note.sequence, note.queuedAfter, 0,
                                                 note.status[0], note.status[1], note.fileTime);
      } else {
        self->receiver->OnValueChange(note.id, note.sequence, note.queuedAfter, 0, note.fileTime);
      }
      // Settled only after the receiver returns, so ReduvizTest_WaitDelivered answers 1 only when
      // no receiver call is still running.
      NoteDone(1);
      guard.lock();
    }
    // Notes left at stop are counted off, otherwise outstanding would stay above zero and every
    // later wait would time out.
    std::int32_t dropped = static_cast<std::int32_t>(self->notes.size());
    self->notes.clear();
    guard.unlock();
    NoteDone(dropped);
  }
};

class RealTime final : public IOrbelRealTime {
 public:
  // The session is optional; the receiver is required and is held with a reference, and a
  // receiver2 from QueryInterface brings its own reference.
  RealTime(IOrbelSession* session, IOrbelRealTimeReceiver* receiver)
      : session_(session), delivery_(std::make_shared<Delivery>()) {
    if (session_) session_->AddRef();
    receiver->AddRef();
    delivery_->receiver = receiver;
    void* second = nullptr;
    if (receiver->QueryInterface(kv::orbel::IID_IOrbelRealTimeReceiver2, &second) == 0) {
      delivery_->receiver2 = static_cast<IOrbelRealTimeReceiver2*>(second);
    }
    // Started last, so the worker sees both receiver pointers already set.
    worker_ = std::thread(&Delivery::Run, delivery_);
    ++State().liveRealTimes;
  }

  // Only IID_IUnknown is answered; every other IID gets E_NOINTERFACE and a null out pointer.
  HRESULT DK_STDCALL QueryInterface(const dk::com::IID& iid, void** out) override {
    if (iid != dk::com::IID_IUnknown) {
      *out = nullptr;
      return dk::com::E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IOrbelRealTime*>(this);
    return dk::com::S_OK;
  }
  std::uint32_t DK_STDCALL AddRef() override { return ++count_; }
  // The destructor is private, so only the last Release can destroy the object.
  std::uint32_t DK_STDCALL Release() override {
    std::uint32_t remaining = --count_;
    if (remaining == 0) delete this;
    return remaining;
  }
  HRESULT DK_STDCALL Subscribe(const char16_t* url, std::int32_t id,
                               const kv::orbel::SubscribeOptions* options,
                               dk::com::IUnknown** item) override;

  void Deliver(const Note& note) { delivery_->Add(note); }

 private:
  // Stopping is set under the delivery lock so the worker cannot miss the wake-up between its test
  // and its wait.
  ~RealTime() {
    {
      std::lock_guard<std::mutex> guard(delivery_->lock);
      delivery_->stopping = true;
      delivery_->wake.notify_one();
    }
    // A receiver may let the object go from within one of its calls, on the worker itself.
    if (worker_.get_id() == std::this_thread::get_id()) {
      // Joining from the worker itself would throw std::system_error; the detached worker holds
      // its own shared_ptr, and once the receiver returns it sees stopping and ends.
      worker_.detach();
    } else {
      worker_.join();
    }
    // The session is released only after the worker has stopped.
    if (session_) session_->Release();
    --State().liveRealTimes;
  }

  std::atomic<std::uint32_t> count_{1};
  IOrbelSession* session_;
  std::shared_ptr<Delivery> delivery_;
  std::thread worker_;
};

// A ReduvizSample as stored: the value is copied into a VarData, so the caller's pointer need not
// outlive ReduvizTest_Queue.
struct Sample {
  std::uint32_t flags;
  VarData value;
  std::uint32_t status[2];
  std::int32_t extra;
  std::uint64_t fileTime;
};

// Holds a reference to its real-time object for its whole life, which keeps Deliver usable from
// Release and keeps the worker running until the item is gone.
class Item final : public kv::orbel::IOrbelItemValue {
 public:
  Item(RealTime* owner, std::int32_t id, bool valueInterface)
      : owner_(owner), id_(id), valueInterface_(valueInterface) {
    owner_->AddRef();
    ++State().liveItems;
  }

  HRESULT DK_STDCALL QueryInterface(const dk::com::IID& iid, void** out) override {
    // IID_IUnknown is always answered; IID_IOrbelItemValue only when the item was made with the
    // value interface; both give the same pointer.
    if (iid == dk::com::IID_IUnknown || (iid == kv::orbel::IID_IOrbelItemValue && valueInterface_)) {
      AddRef();
      *out = static_cast<kv::orbel::IOrbelItemValue*>(this);
      return dk::com::S_OK;
    }
    *out = nullptr;
    return dk::com::E_NOINTERFACE;
  }
  std::uint32_t DK_STDCALL AddRef() override { return ++count_; }
  std::uint32_t DK_STDCALL Release() override {
    std::uint32_t remaining = --count_;
    // From here on the count has reached zero.
    if (remaining != 0) return remaining;
    bool late = false;
    {
      LibraryState& s = State();
      std::lock_guard<std::mutex> guard(s.lock);
      // Only this item's entry among those of the same id is erased, under the lock, so
      // ReduvizTest_Queue can no longer find it once deletion starts.
      auto range = s.items.equal_range(id_);
      for (auto at = range.first; at != range.second; ++at) {
        if (at->second == this) {
          s.items.erase(at);
          break;
        }
      }
      late = s.lateDelivery.count(id_) != 0;
    }
    // Sent after the lock is released, because Deliver takes it, and before delete, while the
    // owner reference is still held.
    if (late) owner_->Deliver(Note{id_, 0, 0, {0, 0}, 0});
    delete this;
    return 0;
  }
  HRESULT DK_STDCALL Read(std::uint32_t* flags, VarData* value, std::uint32_t* status,
                          std::int32_t* extra, std::uint64_t* fileTime) override {
    Count("Read");
    std::lock_guard<std::mutex> guard(lock_);
    // An empty queue answers S_OK with flags 0 and writes nothing else.
    if (samples_.empty()) {
      *flags = 0;
      return dk::com::S_OK;
    }
    Sample sample = std::move(samples_.front());
    samples_.pop_front();
    *flags = sample.flags;
    // Only the parts named by flags are written; the caller's other outputs are left untouched.
    if (sample.flags & kv::orbel::kReadValue) *value = sample.value;
    if (sample.flags & kv::orbel::kReadStatus) {
      status[0] = sample.status[0];
      status[1] = sample.status[1];
    }
    if (sample.flags & kv::orbel::kReadExtra) *extra = sample.extra;
    if (sample.flags & kv::orbel::kReadTime) *fileTime = sample.fileTime;
    return dk::com::S_OK;
  }

  // Queues the samples; answers the notes that announce them.
  std::deque<Note> Queue(const ReduvizSample* samples, std::int32_t count, bool burst) {
    // Runs under the library lock in ReduvizTest_Queue and then takes the item lock, the same
    // order Reset uses; the notes are returned so they are delivered after both locks are
    // released.
    std::deque<Note> notes;
    std::lock_guard<std::mutex> guard(lock_);
    for (std::int32_t i = 0; i < count; ++i) {
      const ReduvizSample& given = samples[i];
      // A null value is stored as an empty VarData.
      samples_.push_back(Sample{given.flags, given.value ? *given.value : VarData(),
                                {given.status[0], given.status[1]}, given.extra, given.fileTime});
      // With five samples already announced, three more give notes 6, 7 and 8 with queuedAfter 2,
      // 1 and 0; in burst mode only note 6, carrying 2.
      if (!burst || i == 0) {
        notes.push_back(Note{id_, ++sequence_, static_cast<std::uint32_t>(count - i - 1),
                             {given.status[0], given.status[1]}, given.fileTime});
      }
    }
    return notes;
  }
  // Drops queued samples but keeps sequence_, so later notes keep counting up.
  void Forget() {
    std::lock_guard<std::mutex> guard(lock_);
    samples_.clear();
  }
  RealTime* Owner() const { return owner_; }

 private:
  ~Item() {
    // This may drop the last reference to the real-time object, which stops and joins its worker.
    owner_->Release();
    --State().liveItems;
  }

  std::atomic<std::uint32_t> count_{1};
  RealTime* owner_;
  std::int32_t id_;
  bool valueInterface_;
  std::mutex lock_;
  std::deque<Sample> samples_;
  // Changed only under lock_.
  std::uint32_t sequence_ = 0;
};

HRESULT RealTime::Subscribe(const char16_t* url, std::int32_t id,
                            const kv::orbel::SubscribeOptions* options, dk::com::IUnknown** item) {
  LibraryState& s = State();
  // Only the library lock is held here, and items are made under it, so ReduvizTest_Queue never
  // sees a half-made item.
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.calls["Subscribe"];
  // The URL and options are recorded before the failure check, so injected failures are recorded
  // too; a null URL is recorded as empty, a null options pointer leaves lastOptions unchanged.
  s.lastUrl = url ? url : u"";
  if (options) s.lastOptions = *options;
  // Injected failures come before the null checks, so they are answered even for null arguments.
  if (s.failSubscribes > 0) {
    --s.failSubscribes;
    return s.failResult;
  }
  if (!url || !options || !item) return dk::com::E_POINTER;
  // The new item's single reference goes to the caller; the items map keeps only a raw pointer.
  Item* made = new Item(this, id, s.valueInterface);
  s.items.emplace(id, made);
  *item = made;
  return dk::com::S_OK;
}

}  // namespace

extern "C" {

HRESULT DK_STDCALL NewOrbelRealTime(IOrbelSession* session, IOrbelRealTimeReceiver* receiver,
                                    IOrbelRealTime** realTime) {
  LibraryState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.calls["NewOrbelRealTime"];
    // Recorded before refusing, so a refused call is still seen by ReduvizTest_LastSession.
    s.lastSession = session;
    if (s.refuseRealTime != 0) {
      *realTime = nullptr;
      return s.refuseRealTime;
    }
  }
  // A null receiver or out pointer gives E_POINTER with nothing made.
  if (!receiver || !realTime) return dk::com::E_POINTER;
  *realTime = new RealTime(session, receiver);
  return dk::com::S_OK;
}

// A count of zero or less queues nothing and answers 0.
std::int32_t ReduvizTest_Queue(std::int32_t id, const ReduvizSample* samples, std::int32_t count,
                               std::int32_t burst) {
  if (count <= 0) return 0;
  LibraryState& s = State();
  std::deque<std::pair<RealTime*, std::deque<Note>>> work;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto range = s.items.equal_range(id);
    for (auto at = range.first; at != range.second; ++at) {
      // An item whose last reference is going leaves this list under the lock before it is
      // destroyed, and it keeps its real-time object until then.
      RealTime* owner = at->second->Owner();
      // The added reference keeps the real-time object alive until its notes are delivered, even
      // if the item is released in the meantime.
      owner->AddRef();
      work.emplace_back(owner, at->second->Queue(samples, count, burst != 0));
    }
  }
  // Delivery runs after the lock is released because Delivery::Add takes the same non-recursive
  // mutex.
  for (auto& [owner, notes] : work) {
    for (const Note& note : notes) owner->Deliver(note);
    // Released outside the lock: if this was the last reference, the destructor joins a worker
    // that may be waiting for the library lock in Count.
    owner->Release();
  }
  return static_cast<std::int32_t>(work.size());
}

std::int32_t ReduvizTest_WaitDelivered(std::int32_t milliseconds) {
  LibraryState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  // Answers 1 at once when nothing is outstanding, and 0 if the time runs out first.
  return s.delivered.wait_for(guard, std::chrono::milliseconds(milliseconds),
                              [&] { return s.outstanding == 0; })
             ? 1
             : 0;
}

void ReduvizTest_Reset() {
  // Waits up to ten seconds and resets even if that wait times out.
  ReduvizTest_WaitDelivered(10000);
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.calls.clear();
  s.lateDelivery.clear();
  s.failSubscribes = 0;
  s.refuseRealTime = 0;
  s.valueInterface = true;
  s.lastUrl.clear();
  s.lastOptions = kv::orbel::SubscribeOptions{};
  s.lastSession = nullptr;
  // Items stay subscribed and the live counts stay as they are; only queued samples go, and
  // failResult is left as last set.
  for (auto& [id, item] : s.items) item->Forget();
}

void ReduvizTest_FailSubscribe(std::int32_t count, std::int32_t result) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.failSubscribes = count;
  s.failResult = result;
}

void ReduvizTest_RefuseRealTime(std::int32_t result) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.refuseRealTime = result;
}

void ReduvizTest_SetValueInterface(std::int32_t present) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.valueInterface = present != 0;
}

void ReduvizTest_LateDelivery(std::int32_t id) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.lateDelivery.insert(id);
}

// Reads the atomic directly without the lock.
std::int32_t ReduvizTest_LiveRealTimes() { return State().liveRealTimes.load(); }

std::int32_t ReduvizTest_LiveItems() { return State().liveItems.load(); }

std::int32_t ReduvizTest_CallCount(const char* name) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // find, unlike operator[], adds no entry for a name never counted.
  auto found = s.calls.find(name);
  return found == s.calls.end() ? 0 : found->second;
}

std::int32_t ReduvizTest_LastUrl(char16_t* text, std::int32_t size) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::int32_t length = static_cast<std::int32_t>(s.lastUrl.size());
  // A 10-character URL with size 4 copies 3 characters and a NUL and still answers 10; a null
  // buffer or a size of zero or less copies nothing.
  if (text && size > 0) {
    std::int32_t copied = std::min(length, size - 1);
    std::copy(s.lastUrl.begin(), s.lastUrl.begin() + copied, text);
    text[copied] = u'\0';
  }
  return length;
}

void ReduvizTest_LastOptions(kv::orbel::SubscribeOptions* options) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  *options = s.lastOptions;
}

// Only the pointer is kept, with no reference, so it is for comparing and not for calling.
void* ReduvizTest_LastSession() {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.lastSession;
}

}  // extern "C"
