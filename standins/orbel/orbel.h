// The Orbel session and real-time libraries as Tagbind meets them: the session, its security
// interface, the real-time object, its items and their values, the receiver that the real-time
// library calls, the subscription options record and the libraries' entries. The stand-ins
// DOZARA and REDUVIZ implement this header and Tagbind calls it; it is the one definition of
// these interfaces.
//
// Positions of the operations, chosen here: every interface begins with IUnknown's three
// (QueryInterface, AddRef, Release), then
//   IOrbelSession:             4 Start, 5 Stop
//   IOrbelSessionSecurity:     4 SetCredentials
//   IOrbelRealTime:            4 Subscribe
//   IOrbelItemValue:           4 Read
//   IOrbelRealTimeReceiver:    4 OnValueChange, 5 OnConnectionChange, 6 OnError
//   IOrbelRealTimeReceiverSync adds 7 OnSynchronized
//   IOrbelRealTimeReceiver2 adds    8 OnValueChangeWithStatus
// All operations use the COM calling convention (DK_STDCALL).
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/unknown.h"

namespace kv::hbq {
class VarData;
}

namespace kv::security::domain::client::thinauth {
class ICredentials;
}

namespace kv::orbel {

using dk::com::HRESULT;
using dk::com::IID;
using dk::com::IUnknown;
using dk::com::MakeGuid;

// A network session. Start makes a new session usable; Stop ends its work (a stopped session
// serves nothing until it is started again or handed credentials).
struct IOrbelSession : IUnknown {
  virtual HRESULT DK_STDCALL Start() = 0;
  virtual HRESULT DK_STDCALL Stop() = 0;
};

inline constexpr IID IID_IOrbelSessionSecurity =
    MakeGuid("{6ED1A083-1641-495B-93D4-BD61CB100702}");

// The session's login: from SetCredentials on, the session acts with those credentials (it
// keeps its own reference) and is started. A negative result refuses them and changes nothing.
struct IOrbelSessionSecurity : IUnknown {
  virtual HRESULT DK_STDCALL SetCredentials(
      kv::security::domain::client::thinauth::ICredentials* const& credentials) = 0;
};

inline constexpr IID IID_IOrbelRealTimeReceiver =
    MakeGuid("{090FF7B4-FFA4-11D0-AA93-00A0249EA99A}");
inline constexpr IID IID_IOrbelRealTimeReceiver2 =
    MakeGuid("{88510EDE-5384-4A3C-92B5-737999FAF32C}");

// The callback object of a real-time object, called on the real-time library's threads.
// a1 to a3: the sample's sequence number, the samples still queued for the item after it, and
// 0; a4 and a5 the two status words. fileTime counts 100 ns since 1601-01-01.
struct IOrbelRealTimeReceiver : IUnknown {
  virtual HRESULT DK_STDCALL OnValueChange(std::int32_t id, std::uint32_t a1, std::uint32_t a2,
                                           std::uint32_t a3, std::uint64_t fileTime) = 0;
  virtual HRESULT DK_STDCALL OnConnectionChange(std::int32_t id, std::uint32_t state) = 0;
  virtual HRESULT DK_STDCALL OnError(std::int32_t id, HRESULT error) = 0;
};

struct IOrbelRealTimeReceiverSync : IOrbelRealTimeReceiver {
  virtual void DK_STDCALL OnSynchronized(std::int32_t id) = 0;
};

// A receiver that answers IID_IOrbelRealTimeReceiver2 is called with the status words.
struct IOrbelRealTimeReceiver2 : IOrbelRealTimeReceiverSync {
  virtual HRESULT DK_STDCALL OnValueChangeWithStatus(std::int32_t id, std::uint32_t a1,
                                                     std::uint32_t a2, std::uint32_t a3,
                                                     std::uint32_t a4, std::uint32_t a5,
                                                     std::uint64_t fileTime) = 0;
};

// The options of one subscription, passed by pointer to Subscribe.
struct SubscribeOptions {
  std::uint32_t presenceMask;  // bits of the fields given; 0x10 marks mode
  std::uint16_t flags;         // 0x40: the mode field is to be honoured
  std::uint16_t unused;        // never set by the caller
  std::uint32_t reserved1;
  std::uint32_t reserved2;
  std::uint32_t mode;          // set only when the presence mask has 0x10
};
static_assert(sizeof(SubscribeOptions) == 20 && offsetof(SubscribeOptions, flags) == 4 &&
              offsetof(SubscribeOptions, reserved1) == 8 &&
              offsetof(SubscribeOptions, reserved2) == 12 && offsetof(SubscribeOptions, mode) == 16);

inline constexpr std::uint32_t kOptionsMask = 13;
inline constexpr std::uint32_t kOptionsMaskWithMode = 29;
inline constexpr std::uint16_t kOptionsFlags = 15;
inline constexpr std::uint16_t kOptionsFlagsWithMode = 79;

// The real-time object of one session: subscriptions by URL text (wide, NUL-terminated). A
// negative result is a failure and leaves *item alone; else *item holds one reference to the
// subscription's item (an IUnknown that answers IID_IOrbelItemValue).
struct IOrbelRealTime : IUnknown {
  virtual HRESULT DK_STDCALL Subscribe(const char16_t* url, std::int32_t id,
                                       const SubscribeOptions* options, IUnknown** item) = 0;
};

inline constexpr IID IID_IOrbelItemValue = MakeGuid("{6BDA858F-4168-46EF-9DD4-23594A4EE415}");

// Bits of Read's flags: which outputs were written.
inline constexpr std::uint32_t kReadValue = 1;
inline constexpr std::uint32_t kReadStatus = 2;
inline constexpr std::uint32_t kReadTime = 4;
inline constexpr std::uint32_t kReadExtra = 8;

// An item's current sample. Read takes the oldest sample not yet read and writes the outputs
// named by *flags; with nothing new *flags is 0 and nothing else is written. status points to
// two words.
struct IOrbelItemValue : IUnknown {
  virtual HRESULT DK_STDCALL Read(std::uint32_t* flags, kv::hbq::VarData* value,
                                  std::uint32_t* status, std::int32_t* extra,
                                  std::uint64_t* fileTime) = 0;
};

// The libraries' entries. DOZARA.dll exports its start-up by ordinal 2 and its shut-down by
// ordinal 1, and "_NewOrbelSession@4"; REDUVIZ.dll exports "_NewOrbelRealTime@12". Elsewhere
// than on Windows they are exported as DozaraStartup, DozaraShutdown, NewOrbelSession and
// NewOrbelRealTime.
using NewOrbelSessionFn = bool DK_STDCALL(IOrbelSession** session);
// One reference to a new real-time object that calls receiver; the session may be null.
using NewOrbelRealTimeFn = HRESULT DK_STDCALL(IOrbelSession* session,
                                              IOrbelRealTimeReceiver* receiver,
                                              IOrbelRealTime** realTime);

}  // namespace kv::orbel

extern "C" {
// Ordinal 2 and ordinal 1 of DOZARA.dll: each user calls the start-up once before it uses a
// session and the shut-down once when it is done.
void DozaraStartup();
void DozaraShutdown();
}
