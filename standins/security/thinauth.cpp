// The stand-in security client: the library interface of version 1002, credentials objects that
// load login texts of the form "user:<name>[;<ticket>]" (the empty text: the anonymous user),
// the default credentials, and the test API.
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "exceptions/exceptions.h"
#include "thinauth.h"
#include "thinauth_testing.h"

namespace thinauth = kv::security::domain::client::thinauth;
namespace ex = kv::hbq::exception;

namespace {

// Shared by every object and entry point of the library; every field except live is read and
// written under lock.
struct LibraryState {
  std::mutex lock;
  std::int32_t entryAnswer = kThinauthServe;
  // Loads still to fail: each Load that finds this above 0 takes one and throws, so a count of 0
  // or less fails no load.
  std::int32_t failLoads = 0;
  std::int32_t loads = 0;
  // Holds -1 until the first Load after a reset, then the byte count end - first of the latest
  // Load, recorded even when that load then throws.
  std::int32_t lastLoadLength = -1;
  std::string refusedUser;
  // Atomic and outside the lock: each Counted constructor raises it, each destructor lowers it,
  // and ThinauthTest_Reset leaves it alone.
  std::atomic<std::int32_t> live{0};
};

// Lives as long as the process: objects released at its end still find it.
LibraryState& State() {
  static LibraryState* state = new LibraryState;
  return *state;
}

// Reference counting for the library's objects, counted while alive.
template <class I>
class Counted : public I {
 public:
  Counted() { ++State().live; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  std::int32_t AddRef() override { return ++count_; }
  std::int32_t Release() override {
    std::int32_t remaining = --count_;
    if (remaining == 0) delete this;
    return remaining;
  }

 protected:
  virtual ~Counted() { --State().live; }

 private:
  // Starts at 1, so a freshly made object is the one reference its out parameter hands back; the
  // Release that brings it to 0 deletes the object and answers 0.
  std::atomic<std::int32_t> count_{1};
};

constexpr char kUserPrefix[] = "user:";

class Credentials final : public Counted<thinauth::ICredentials> {
 public:
  enum Kind { kEmpty, kUser, kDefault };
  explicit Credentials(Kind kind) : kind_(kind) {}

  // Counting and the injected failure happen under the library lock, which is dropped before
  // parsing; the copy of refusedUser taken there is what the name is checked against. Every throw
  // comes before kind_ and user_ change, so a failed load leaves the object as it was.
  void Load(const char*& first, const char* end) override {
    LibraryState& s = State();
    std::string refused;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      refused = s.refusedUser;
      ++s.loads;
      s.lastLoadLength = static_cast<std::int32_t>(end - first);
      if (s.failLoads > 0) {
        --s.failLoads;
        throw std::runtime_error("the credentials store is not available");
      }
    }
    std::string text(first, end);
    std::string user;
    if (!text.empty()) {
      if (text.compare(0, sizeof kUserPrefix - 1, kUserPrefix) != 0) {
        KV_THROW(ex::DeserializationError());
      }
      // The name runs from after the prefix up to the first ';'. For "user:ana;t1", find gives 8,
      // the count is 3 and the name is "ana"; with no ';', find answers npos, the count stays huge
      // and substr stops at the end.
      user = text.substr(sizeof kUserPrefix - 1, text.find(';') - (sizeof kUserPrefix - 1));
      if (user.empty() || user.find('\0') != std::string::npos || user == refused) {
        KV_THROW(ex::DeserializationError());
      }
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The empty text also reaches this point, leaving kind_ kUser with an empty name, so Describe
    // then answers 0 rather than -2. first moves to end, so a ticket is read past but not kept.
    kind_ = kUser;
    user_ = user;
    first = end;
  }

  // Answers the full name length even when the copy is cut short: for "alice" and size 4 it writes
  // "ali" and a NUL and answers 5. A null text or a size of 0 or less copies nothing.
  std::int32_t Describe(char* text, std::int32_t size) {
    std::lock_guard<std::mutex> guard(lock_);
    if (kind_ == kDefault) return -1;
    if (kind_ == kEmpty) return -2;
    if (text && size > 0) {
      std::size_t copied = std::min<std::size_t>(user_.size(), static_cast<std::size_t>(size - 1));
      std::memcpy(text, user_.data(), copied);
      text[copied] = '\0';
    }
    return static_cast<std::int32_t>(user_.size());
  }

 private:
  std::mutex lock_;
  Kind kind_;
  std::string user_;
};

class DefaultSource final : public Counted<thinauth::ICredentialSource> {
 public:
  // Each call makes a new default credentials object holding one reference, so no two callers
  // share one.
  void GetCredentials(thinauth::ICredentials** out) override {
    *out = new Credentials(Credentials::kDefault);
  }
};

class Library final : public Counted<thinauth::ILibraryB> {
 public:
  void NewCredentials(thinauth::ICredentials** out) override {
    *out = new Credentials(Credentials::kEmpty);
  }
  // The flags are not read; each call makes a separate source.
  void GetDefaultSource(thinauth::ICredentialSource** out, std::int32_t) override {
    *out = new DefaultSource;
  }
};

// A counted object of this library that is not the library interface.
class Unrelated final : public Counted<kv::hbq::RefCountedInterface<Unrelated>> {};

}  // namespace

extern "C" {

kv::hbq::IRefCounted* DK_STDCALL GetInterface(std::int32_t version) {
  std::int32_t answer;
  {
    LibraryState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    answer = s.entryAnswer;
  }
  // The scripted answer is read first, but a version other than 1002 answers null whatever was
  // scripted.
  if (version != thinauth::kLibraryVersion) return nullptr;
  switch (answer) {
    case kThinauthNull:
      return nullptr;
    case kThinauthWrongVersion:
      KV_THROW(ex::WrongLibraryVersion());
    case kThinauthOtherException:
      KV_THROW(ex::NotFound());
    case kThinauthWrongInterface:
      return new Unrelated;
    // kThinauthServe and any value without a case of its own serve the library interface.
    default:
      return static_cast<thinauth::ILibraryB*>(new Library);
  }
}

// Objects still alive stay counted, because live is not touched.
void ThinauthTest_Reset() {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.entryAnswer = kThinauthServe;
  s.failLoads = 0;
  s.loads = 0;
  s.lastLoadLength = -1;
  s.refusedUser.clear();
}

void ThinauthTest_RefuseUser(const char* user) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Null is stored as the empty string; since Load refuses empty names before comparing, that
  // refuses no extra name.
  s.refusedUser = user ? user : "";
}

void ThinauthTest_SetEntryAnswer(std::int32_t answer) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.entryAnswer = answer;
}

void ThinauthTest_FailLoads(std::int32_t count) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.failLoads = count;
}

std::int32_t ThinauthTest_LoadCount() {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.loads;
}

std::int32_t ThinauthTest_LastLoadLength() {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.lastLoadLength;
}

std::int32_t ThinauthTest_CredentialsUser(const void* credentials, char* text, std::int32_t size) {
  // credentials must point at an ICredentials, which the static_cast assumes; dynamic_cast then
  // accepts only this library's Credentials and answers -3 for any other object.
  auto* object = static_cast<thinauth::ICredentials*>(const_cast<void*>(credentials));
  auto* ours = dynamic_cast<Credentials*>(object);
  return ours ? ours->Describe(text, size) : -3;
}

// Read without the library lock; only the atomic counter orders it.
std::int32_t ThinauthTest_LiveObjects() { return State().live.load(); }

}  // extern "C"
