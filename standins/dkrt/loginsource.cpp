// The stand-in engine's login source: the host object of class 9 that reports the logged-in
// user's login text and tells registered callbacks when it changes, with its test API.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dkrt_login_testing.h"
#include "loginsource.h"

using dk::com::HRESULT;
using kv::hbq::dk::host::IKVStr;
using kv::hbq::dk::host::LoginChangeCallback;

namespace {

// A single process-wide object. QueryInterface hands out only IUnknown; any other IID answers
// E_NOINTERFACE with a null out.
class LoginSource final : public kv::hbq::dk::host::ILoginSource {
 public:
  HRESULT DK_STDCALL QueryInterface(const dk::com::IID& iid, void** out) override {
    if (iid != dk::com::IID_IUnknown) {
      *out = nullptr;
      return dk::com::E_NOINTERFACE;
    }
    // The reference is taken before the pointer is handed out, so the caller owns one reference.
    AddRef();
    *out = this;
    return dk::com::S_OK;
  }
  // The engine holds the source for good; these count the references of its users.
  std::uint32_t DK_STDCALL AddRef() override { return static_cast<std::uint32_t>(++references); }
  // Reaching zero deletes nothing; the count only shows how many references the users hold.
  std::uint32_t DK_STDCALL Release() override { return static_cast<std::uint32_t>(--references); }

  HRESULT DK_STDCALL GetLoginLength(std::uint32_t* length) override {
    std::lock_guard<std::mutex> guard(lock);
    // A scripted failure is answered without writing *length.
    if (failLength != 0) return failLength;
    *length = reportedLength >= 0 ? static_cast<std::uint32_t>(reportedLength)
                                  : static_cast<std::uint32_t>(text.size());
    return dk::com::S_OK;
  }
  HRESULT DK_STDCALL GetLoginText(IKVStr* buffer) override {
    std::lock_guard<std::mutex> guard(lock);
    // Recorded before the failure check, as the buffer's Length() plus one: a buffer of Length 5
    // records 6.
    lastCapacity = static_cast<std::int32_t>(buffer->Length()) + 1;
    if (failText != 0) return failText;
    std::size_t room = buffer->Length();
    // The text is cut to the buffer's room. "abcdefgh" in a buffer of Length 4 writes "abcd" and
    // sets the length to 4.
    std::size_t written = std::min(room, text.size());
    std::memcpy(buffer->Buffer(), text.data(), written);
    return buffer->SetLength(static_cast<std::int32_t>(written));
  }
  HRESULT DK_STDCALL RegisterLoginChange(LoginChangeCallback callback,
                                         std::uint32_t* cookie) override {
    std::lock_guard<std::mutex> guard(lock);
    *cookie = ++lastCookie;
    callbacks[*cookie] = callback;
    return dk::com::S_OK;
  }
  HRESULT DK_STDCALL UnregisterLoginChange(std::uint32_t cookie) override {
    std::lock_guard<std::mutex> guard(lock);
    // A cookie that is unknown, or already unregistered, answers E_INVALIDARG.
    return callbacks.erase(cookie) ? dk::com::S_OK : dk::com::E_INVALIDARG;
  }

  std::mutex lock;
  // Atomic because AddRef and Release do not take the lock.
  std::atomic<std::int32_t> references{0};
  std::string text;
  // -1 means the text's own size is reported.
  std::int32_t reportedLength = -1;
  HRESULT failLength = 0;
  HRESULT failText = 0;
  std::int32_t lastCapacity = -1;
  std::uint32_t lastCookie = 0;
  std::map<std::uint32_t, LoginChangeCallback> callbacks;
};

// Lives as long as the process, as the host's own object would.
LoginSource& Source() {
  // Allocated and never deleted, so it outlives static destruction at exit.
  static LoginSource* source = new LoginSource;
  return *source;
}

}  // namespace

extern "C" {

void* DkrtTest_LoginSource() {
  // The cast gives the address of the ILoginSource base, which is what callers treat the void* as.
  return static_cast<kv::hbq::dk::host::ILoginSource*>(&Source());
}

void DkrtTest_SetLogin(const char* text, std::int32_t length) {
  LoginSource& s = Source();
  std::lock_guard<std::mutex> guard(s.lock);
  // A negative length measures the text with strlen. An explicit length may include NUL bytes.
  s.text.assign(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
}

void DkrtTest_SetReportedLoginLength(std::int32_t length) {
  LoginSource& s = Source();
  std::lock_guard<std::mutex> guard(s.lock);
  s.reportedLength = length;
}

void DkrtTest_FailLogin(std::int32_t which, std::int32_t result) {
  LoginSource& s = Source();
  std::lock_guard<std::mutex> guard(s.lock);
  (which == 0 ? s.failLength : s.failText) = result;
}

std::int32_t DkrtTest_FireLoginChange() {
  LoginSource& s = Source();
  std::vector<std::pair<std::uint32_t, LoginChangeCallback>> called;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Copied out so the callbacks run without the lock and may register or unregister.
    called.assign(s.callbacks.begin(), s.callbacks.end());
  }
  // Each callback is given the source and its own cookie, in cookie order.
  for (auto& [cookie, callback] : called) callback(&s, cookie);
  return static_cast<std::int32_t>(called.size());
}

std::int32_t DkrtTest_LoginCallbacks() {
  LoginSource& s = Source();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<std::int32_t>(s.callbacks.size());
}

std::int32_t DkrtTest_LoginSourceReferences() { return Source().references.load(); }

std::int32_t DkrtTest_LastLoginCapacity() {
  LoginSource& s = Source();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.lastCapacity;
}

void DkrtTest_ResetLogin() {
  LoginSource& s = Source();
  std::lock_guard<std::mutex> guard(s.lock);
  s.text.clear();
  s.reportedLength = -1;
  s.failLength = 0;
  s.failText = 0;
  s.lastCapacity = -1;
  // References and lastCookie are left as they are.
  s.callbacks.clear();
}

}  // extern "C"
