// The network client: its session and real-time object, subscriptions and value reads.
#include "orbelclient/orbelclient.h"

#include "com/hresult.h"
#include "exceptions/exception.h"
#include "orbelclient/orbellibraries.h"
#include "osdep/hostnames.h"

namespace kv::dkhbq::orbelclient {

using kv::hbq::ScopedLock;
using kv::hbq::WString;

namespace {

// Only A to Z are folded to lower case; every other unit must match exactly. Example: "LocalHost"
// has 9 units and folds to "localhost", so it matches.
bool IsLocalhostName(const WString& name) {
  static constexpr char16_t kLocalhost[] = u"localhost";
  // sizeof counts the terminating null, so the length is 10 - 1 = 9 units.
  if (name.length() != sizeof kLocalhost / sizeof kLocalhost[0] - 1) return false;
  for (std::size_t i = 0; i < name.length(); ++i) {
    char16_t c = name.c_str()[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kLocalhost[i]) return false;
  }
  return true;
}

}  // namespace

OrbelClient::OrbelClient(orbel::IOrbelSession* session) : receiver_(new Receiver) {
  // This runs before any real-time object can hold the receiver. It pins the module on Windows and
  // does nothing on POSIX.
  KeepModuleForCallbacks();
  OrbelSessionStartup();
  if (session) {
    // The creator may let its session go while this client still uses it.
    session->AddRef();
    session_ = session;
  } else if (NewOrbelSession(&session_) && session_) {
    session_->Start();
    ownsSession_ = true;
  } else {
    session_ = nullptr;
  }
  // This runs even with a null session. Its result is kept so that Subscribe can report why no
  // real-time object exists.
  realTimeResult_ = NewOrbelRealTime(session_, receiver_, &realTime_);
}

OrbelClient::~OrbelClient() {
  // Items are released before the session and the real-time object they were subscribed through.
  ReleaseAllItems();
  if (session_) {
    if (ownsSession_) session_->Stop();
    session_->Release();
  }
  receiver_->Release();
  if (realTime_) realTime_->Release();
  OrbelSessionShutdown();
}

void OrbelClient::Subscribe(std::int32_t id, const kv::hbq::OrbelURL& url, std::uint32_t mode) {
  // lock_ keeps Subscribe calls apart, so the HasItem check and the AddItem below cannot
  // interleave with another Subscribe of the same id.
  ScopedLock guard(lock_);
  if (receiver_->HasItem(id)) KV_THROW(LCException(dk::com::E_INVALIDARG));
  if (!realTime_) {
    // A creation result that is not a failure still left no object, so E_POINTER is thrown then.
    KV_THROW(LCException(dk::com::Failed(realTimeResult_) ? realTimeResult_ : dk::com::E_POINTER));
  }
  orbel::SubscribeOptions options{};
  options.presenceMask = orbel::kOptionsMask;
  options.flags = orbel::kOptionsFlags;
  // A nonzero mode selects the mask and flags that include the mode field. Mode 0 leaves
  // options.mode zeroed.
  if (mode != 0) {
    options.presenceMask = orbel::kOptionsMaskWithMode;
    options.flags = orbel::kOptionsFlagsWithMode;
    options.mode = mode;
  }
  kv::hbq::OrbelURL local(url);
  // Only the first element's name is checked, and only when the URL has elements. The copy is
  // edited, so the caller's url stays as it was.
  if (local.ElementCount() > 0 && IsLocalhostName(local[0].GetName())) {
    local[0].SetName(kv::hbq::osdep::GetLocalMachineName(false));
  }
  WString text = local.GetString();
  dk::com::IUnknown* item = nullptr;
  orbel::HRESULT result = realTime_->Subscribe(text.c_str(), id, &options, &item);
  // The failed result is thrown as it is, so LCException carries the library's own code.
  if (dk::com::Failed(result)) KV_THROW(LCException(result));
  // A library that answers success without an item has subscribed nothing that can be read.
  if (item) receiver_->AddItem(id, item);
}

void OrbelClient::Unsubscribe(std::int32_t id) { receiver_->RemoveItem(id); }

void OrbelClient::ReadItemValue(std::int32_t id, std::uint32_t* flags, kv::hbq::VarData* value,
                                std::uint32_t status[2], std::int32_t* extra,
                                kv::hbq::AbsTime* time) {
  dk::com::CkvComPtr<dk::com::IUnknown> item =
      dk::com::CkvComPtr<dk::com::IUnknown>::Adopt(receiver_->FindItem(id));
  if (!item) return;
  dk::com::CkvComPtr<orbel::IOrbelItemValue> reader;
  // A nonzero result and a null reader both leave every output untouched.
  if (item->QueryInterface(orbel::IID_IOrbelItemValue, reader.ReceiveVoid()) != 0 || !reader) {
    return;
  }
  std::uint64_t fileTime = 0;
  reader->Read(flags, value, status, extra, &fileTime);
  // The time is converted only when the read set the time bit. Otherwise *time keeps the caller's
  // value.
  if (*flags & orbel::kReadTime) *time = kv::hbq::AbsTime::FromFileTime(fileTime);
}

void OrbelClient::ReleaseAllItems() { receiver_->ReleaseAllItems(); }

}  // namespace kv::dkhbq::orbelclient
