// The stand-in engine's host calls without a body in the manager core: error texts, machine
// aliases, variants made from FlexData, user events, cleanup procedures and class instances,
// with the test API that scripts and inspects them.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/hostruntime.h"
#include "dkrt_testing.h"
#include "memory/memory.h"
#include "recorder.h"
#include "strings/lstr.h"
#include "variablestore.h"

using kv::hbq::dk::host::CleanupProc;
using kv::hbq::dk::host::DkVariant;
using kv::hbq::dk::host::UserEventRef;
namespace host = kv::hbq::dk::host;

// A host variant: the FlexData block it was made from.
struct kv::hbq::dk::host::DkVariant {
  // The whole block as given, its 4-byte size header included.
  std::vector<uint8> flexData;
};

namespace {

// The header is an int32 holding the block's total size.
constexpr int32 kFlexHeaderSize = 4;

// A queue of fixed-size copies of posted data, with a post counter.
struct UserEvent {
  // Never negative, because DkrtTest_NewUserEvent clamps it at 0. Every kept post copies exactly
  // this many bytes.
  int32 dataSize = 0;
  std::deque<std::vector<uint8>> posted;
  // Where the data holds a variant whose FlexData is kept with each post (-1: none), and
  // those blocks, in step with posted (empty for a null or unknown variant).
  int32 variantOffset = -1;
  // PostDKUserEvent pushes to values and posted together, and DkrtTest_TakeUserEvent pops them
  // together.
  std::deque<std::vector<uint8>> values;
  bool keep = true;  // false: posts are counted, not queued
  // Counts every accepted post, whether it was queued or not.
  int32 postCount = 0;
};

// One lock guards all of this state. The variants set is what lets the engine recognise a pointer
// as a live variant before using it.
struct EngineState {
  std::mutex lock;
  std::map<int32, std::string> errorTexts;
  // Not owned: only the handle that GGetOneErrorCode last filled successfully.
  LStrHandle lastErrorText = nullptr;
  std::map<std::string, std::string> machineAliases;
  std::set<DkVariant*> variants;
  std::map<UserEventRef, UserEvent> userEvents;
  // DkrtTest_Reset does not rewind this counter, so an event made after a reset never takes the
  // reference of one made before.
  UserEventRef nextUserEvent = 1;
  // Kept in install order; RTSetCleanupProc keeps out duplicate pairs.
  std::vector<std::pair<CleanupProc, void*>> cleanupProcs;
  std::map<int32, void*> classInstances;
  std::vector<uint8> lastTakenValue;

  // Frees the variants still live when the process ends.
  ~EngineState() {
    for (DkVariant* variant : variants) delete variant;
  }
};

EngineState& State() {
  static EngineState state;
  return state;
}

std::string TextOf(LStrHandle text) {
  // Null characters give an empty text, and a negative length is treated as 0.
  return std::string(LStrChars(text) ? LStrChars(text) : "", static_cast<size_t>(std::max(LStrLength(text), 0)));
}

MgErr SetText(LStrHandle* handle, const std::string& text) {
  return LStrSetBytes(handle, text.data(), static_cast<int32>(text.size()));
}

}  // namespace

extern "C" {

MgErr ResolveMachineAliasProgrammatic(void*, LStrHandle alias, LStrHandle* result) {
  if (auto failure = dkrt::RecordCall("ResolveMachineAliasProgrammatic")) return *failure;
  if (!result) return kArgErr;
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.machineAliases.find(TextOf(alias));
  if (found == s.machineAliases.end()) return kNotFoundErr;
  return SetText(result, found->second);
}

int32 GGetOneErrorCode(int32 errorCode, LStrHandle* text) {
  // A scripted failure's code is ignored; this function answers 0 for any failure or unknown code
  // and 1 for a filled text.
  if (dkrt::RecordCall("GGetOneErrorCode")) return 0;
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.errorTexts.find(errorCode);
  if (!text || found == s.errorTexts.end()) return 0;
  if (SetText(text, found->second) != kNoErr) return 0;
  // Remembered only after the text was set successfully.
  s.lastErrorText = *text;
  return 1;
}

// The block must be at least its header and must be as long as its total size says.
MgErr HBQFlexToDkVar(const void* flexData, int32 size, DkVariant** variant) {
  if (auto failure = dkrt::RecordCall("HBQFlexToDkVar")) return *failure;
  if (!flexData || !variant || size < kFlexHeaderSize) return kArgErr;
  int32 totalSize = 0;
  // A 10-byte block must begin with the int32 10, read in native byte order. memcpy is used
  // because the block need not be aligned.
  std::memcpy(&totalSize, flexData, sizeof totalSize);
  if (totalSize != size) return kArgErr;
  const uint8* bytes = static_cast<const uint8*>(flexData);
  auto made = std::make_unique<DkVariant>();
  made->flexData.assign(bytes, bytes + size);
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Registered before it is handed out, so the later calls recognise the pointer.
  s.variants.insert(made.get());
  *variant = made.release();
  return kNoErr;
}

MgErr DkVarToHBQFlex(const DkVariant* variant, UHandle* flexData) {
  if (auto failure = dkrt::RecordCall("DkVarToHBQFlex")) return *failure;
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // The pointer is checked against the live set before it is read; a pointer that is unknown or
  // already destroyed answers kArgErr.
  if (!flexData || !s.variants.count(const_cast<DkVariant*>(variant))) return kArgErr;
  uint32 size = static_cast<uint32>(variant->flexData.size());
  // An existing handle is resized and a null one allocated; the whole block, header included, is
  // copied into it.
  if (*flexData) {
    if (DSSetHandleSize(*flexData, size) != kNoErr) return kMemFullErr;
  } else if (!(*flexData = DSNewHandle(size))) {
    return kMemFullErr;
  }
  std::memcpy(**flexData, variant->flexData.data(), size);
  return kNoErr;
}

MgErr DkVariantDestroy(DkVariant* variant) {
  if (auto failure = dkrt::RecordCall("DkVariantDestroy")) return *failure;
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // An unknown pointer, or a second destroy of the same one, answers kArgErr and deletes nothing.
  if (!s.variants.erase(variant)) return kArgErr;
  delete variant;
  return kNoErr;
}

// The event's data is copied during the call; the caller may free it right afterwards.
MgErr PostDKUserEvent(UserEventRef event, void* data) {
  if (auto failure = dkrt::RecordCall("PostDKUserEvent")) return *failure;
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.userEvents.find(event);
  // An unknown event or null data is refused and not counted.
  if (found == s.userEvents.end() || !data) return kArgErr;
  UserEvent& target = found->second;
  // Counted before the keep check, so DkrtTest_UserEventPosts also includes posts that were not
  // queued.
  ++target.postCount;
  if (!target.keep) return kNoErr;
  const uint8* bytes = static_cast<const uint8*>(data);
  // Copies dataSize bytes from the caller's data, however large the caller's buffer is.
  target.posted.emplace_back(bytes, bytes + target.dataSize);
  std::vector<uint8> value;
  // The pointer must fit inside the data. With an 8-byte pointer and dataSize 16, offset 8 fits (8
  // + 8 = 16) but offset 12 does not.
  if (target.variantOffset >= 0 &&
      target.variantOffset + int32{sizeof(DkVariant*)} <= target.dataSize) {
    DkVariant* variant = nullptr;
    std::memcpy(&variant, bytes + target.variantOffset, sizeof variant);
    // A variant that has been destroyed is no longer in the set, so its post keeps an empty block.
    if (s.variants.count(variant)) value = variant->flexData;
  }
  // An empty block is pushed too, keeping values in step with posted.
  target.values.push_back(std::move(value));
  return kNoErr;
}

int32 RTSetCleanupProc(CleanupProc procedure, void* data, int32 mode) {
  if (auto failure = dkrt::RecordCall("RTSetCleanupProc")) return *failure;
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto entry = std::make_pair(procedure, data);
  auto& procs = s.cleanupProcs;
  auto found = std::find(procs.begin(), procs.end(), entry);
  if (mode == host::kCleanupInstall) {
    // Installing the same pair twice keeps one entry, and removing an absent pair still succeeds.
    // Any other mode answers kArgErr.
    if (found == procs.end()) procs.push_back(entry);
    return kNoErr;
  }
  if (mode == host::kCleanupRemove) {
    if (found != procs.end()) procs.erase(found);
    return kNoErr;
  }
  return kArgErr;
}

void* CreateDKClassInstance(int32 classNumber) {
  // A scripted failure answers null, as does a class with no installed object.
  if (dkrt::RecordCall("CreateDKClassInstance")) return nullptr;
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.classInstances.find(classNumber);
  return found == s.classInstances.end() ? nullptr : found->second;
}

void DkrtTest_Reset() {
  // This resets the recorder and the variable store as well. The programs and clients of
  // engine.cpp and the login source are not reset here.
  dkrt::ResetRecorder();
  dkrt::ResetVariableStore();
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.errorTexts.clear();
  s.lastErrorText = nullptr;
  s.machineAliases.clear();
  // Variants still held by callers are freed, and their pointers become unknown to the engine.
  for (DkVariant* variant : s.variants) delete variant;
  s.variants.clear();
  s.userEvents.clear();
  s.cleanupProcs.clear();
  s.classInstances.clear();
  s.lastTakenValue.clear();
}

void DkrtTest_SetErrorText(int32 code, const char* text) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (text) {
    s.errorTexts[code] = text;
  } else {
    s.errorTexts.erase(code);
  }
}

LStrHandle DkrtTest_LastErrorTextHandle() {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.lastErrorText;
}

void DkrtTest_SetMachineAlias(const char* alias, const char* machine) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.machineAliases[alias] = machine;
}

UserEventRef DkrtTest_NewUserEvent(int32 dataSize) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  UserEventRef event = s.nextUserEvent++;
  // A negative size becomes 0, so posts to that event queue empty copies.
  s.userEvents[event].dataSize = std::max(dataSize, 0);
  return event;
}

int32 DkrtTest_TakeUserEvent(UserEventRef event, void* data) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.userEvents.find(event);
  if (found == s.userEvents.end() || found->second.posted.empty()) return 0;
  std::vector<uint8>& oldest = found->second.posted.front();
  // data must hold the event's dataSize bytes. With null data the oldest post is still dropped.
  if (data) std::memcpy(data, oldest.data(), oldest.size());
  found->second.posted.pop_front();
  // Replaced on each take, and empty when that post carried no variant block.
  s.lastTakenValue = std::move(found->second.values.front());
  found->second.values.pop_front();
  return 1;
}

void DkrtTest_SetUserEventVariant(UserEventRef event, int32 offset) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.userEvents.find(event);
  if (found != s.userEvents.end()) found->second.variantOffset = offset;
}

int32 DkrtTest_TakenEventValue(void* flexData, int32 capacity) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  int32 size = static_cast<int32>(s.lastTakenValue.size());
  if (flexData && size > 0) {
    // Copies at most capacity bytes but answers the full size, so the caller can tell that the
    // block was cut short.
    std::memcpy(flexData, s.lastTakenValue.data(), static_cast<size_t>(std::min(size, capacity)));
  }
  return size;
}

void DkrtTest_KeepUserEvents(UserEventRef event, int32 keep) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.userEvents.find(event);
  // Posts already queued stay queued when keeping is turned off.
  if (found != s.userEvents.end()) found->second.keep = keep != 0;
}

int32 DkrtTest_UserEventPosts(UserEventRef event) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.userEvents.find(event);
  return found == s.userEvents.end() ? 0 : found->second.postCount;
}

int32 DkrtTest_RunCleanupProcs() {
  std::vector<std::pair<CleanupProc, void*>> procs;
  {
    EngineState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Works on a copy, so procedures run without the lock and stay installed afterwards.
    procs = s.cleanupProcs;
  }
  // Called without the engine's lock: a procedure may call the engine again.
  for (auto& [procedure, data] : procs) procedure(data);
  return static_cast<int32>(procs.size());
}

int32 DkrtTest_FireCleanup(void* data) {
  std::vector<std::pair<CleanupProc, void*>> fired;
  {
    EngineState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto& procs = s.cleanupProcs;
    // Moves the entries for this data to the end, keeping their order. For [(a,x),(b,y),(c,x)] and
    // data x, the list keeps (b,y), and a then c are called.
    auto owned = std::stable_partition(procs.begin(), procs.end(),
                                       [data](const auto& entry) { return entry.second != data; });
    fired.assign(owned, procs.end());
    procs.erase(owned, procs.end());
  }
  for (auto& [procedure, procData] : fired) procedure(procData);
  return static_cast<int32>(fired.size());
}

int32 DkrtTest_CleanupProcCount() {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<int32>(s.cleanupProcs.size());
}

int32 DkrtTest_LiveVariants() {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<int32>(s.variants.size());
}

int32 DkrtTest_VariantSize(const DkVariant* variant) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Checked for being live before it is read.
  if (!s.variants.count(const_cast<DkVariant*>(variant))) return -1;
  return static_cast<int32>(variant->flexData.size());
}

void DkrtTest_SetClassInstance(int32 classNumber, void* object) {
  EngineState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (object) {
    s.classInstances[classNumber] = object;
  } else {
    s.classInstances.erase(classNumber);
  }
}

}  // extern "C"

static_assert(std::is_same_v<decltype(ResolveMachineAliasProgrammatic),
                             host::ResolveMachineAliasProgrammaticFn>);
static_assert(std::is_same_v<decltype(GGetOneErrorCode), host::GGetOneErrorCodeFn>);
static_assert(std::is_same_v<decltype(HBQFlexToDkVar), host::HBQFlexToDkVarFn>);
static_assert(std::is_same_v<decltype(DkVarToHBQFlex), host::DkVarToHBQFlexFn>);
static_assert(std::is_same_v<decltype(DkVariantDestroy), host::DkVariantDestroyFn>);
static_assert(std::is_same_v<decltype(PostDKUserEvent), host::PostDKUserEventFn>);
static_assert(std::is_same_v<decltype(RTSetCleanupProc), host::RTSetCleanupProcFn>);
static_assert(std::is_same_v<decltype(CreateDKClassInstance), host::CreateDKClassInstanceFn>);
