// Host names and addresses over the cache and the name service.
#include "osdep/hostnames.h"

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/hostinfo.h"
#include "osdep/regkey.h"

namespace kv::hbq::osdep {
namespace {

constexpr std::size_t kMaxNameLength = 512;
constexpr std::size_t kLocalNameRoom = 261;
constexpr std::uint32_t kFirstLoopback = 0x7F000001u;
constexpr std::uint32_t kLastLoopback = 0x7FFFFFFEu;

IPv4Address Loopback() { return InetAddr("127.0.0.1"); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

template <typename S>
S TrimAny(const S& text) {
  // Leading blanks and tabs are skipped, then the word runs to the next one: "  pc-01 lab" gives
  // "pc-01"; an empty or all-blank text gives an empty one.
  std::size_t first = 0;
  while (first < text.length() && IsBlank(static_cast<char16_t>(text[first]))) ++first;
  std::size_t last = first;
  while (last < text.length() && !IsBlank(static_cast<char16_t>(text[last]))) ++last;
  return S(text.c_str() + first, last - first);
}

}  // namespace

String TrimToFirstWord(const String& text) { return TrimAny(text); }
WString TrimToFirstWordWide(const WString& text) { return TrimAny(text); }

bool IsLocalAddress(IPv4Address address) {
  if (address == 0) return false;
  // The address is kept in network order; HostOrder turns it so the loopback range compares as
  // plain numbers.
  std::uint32_t host = HostOrder(address);
  if (host >= kFirstLoopback && host <= kLastLoopback) return true;
  return HostInfo::Instance(true).HasAddress(address);
}

bool IsLocalHost(const WString& nameOrAddress) {
  if (nameOrAddress.empty() || nameOrAddress.length() > kMaxNameLength) return false;
  IPv4Address address = InetAddr(String(nameOrAddress).c_str());
  // Only a text InetAddr parses to a non-zero address other than kInaddrNone is taken as an
  // address; anything else goes to HasName as a name, which may cost a lookup that the cache then
  // remembers.
  if (address != 0 && address != kInaddrNone) return IsLocalAddress(address);
  return HostInfo::Instance(true).HasName(nameOrAddress);
}

IPv4Address GetRemoteHostAddress(const WString& nameOrAddress) {
  String narrow(nameOrAddress);
  IPv4Address address = InetAddr(narrow.c_str());
  if (address == kInaddrNone || address == 0) {
    if (IsLocalHost(nameOrAddress)) return Loopback();
    HostEntry entry;
    // Only a lookup giving 4-byte addresses and at least one of them is used; anything else raises
    // NotResolvedException.
    if (!ActiveNetwork().LookupName(narrow.c_str(), &entry) || entry.addressLength != 4 ||
        entry.addresses.empty()) {
      KV_THROW(NotResolvedException());
    }
    address = entry.addresses[0];
    // A zero first address is returned as it is, without the local test below.
    if (address == 0) return 0;
  }
  // Any address of this machine, such as its own network address, is answered with 127.0.0.1.
  return IsLocalAddress(address) ? Loopback() : address;
}

String GetRemoteHostName(IPv4Address address, bool qualify) {
  if (IsLocalAddress(address)) return String(GetLocalMachineName(qualify));
  HostEntry entry;
  if (!ActiveNetwork().LookupAddress(address, &entry)) KV_THROW(NotResolvedException());
  // Qualifying goes through QualifyHostName, so a name already holding a "." stays as it is.
  return qualify ? String(QualifyHostName(WString(entry.name))) : entry.name;
}

String GetRemoteHostName(const char* dottedAddress, bool qualify) {
  String text(dottedAddress);
  if (text.empty() || text.length() > kMaxNameLength) KV_THROW(NotResolvedException());
  IPv4Address address = InetAddr(text.c_str());
  if (address == kInaddrNone) KV_THROW(NotResolvedException());
  return GetRemoteHostName(address, qualify);
}

WString GetLocalMachineName(bool qualify) {
  WString name;
  // The registry setting wins over the system's names and is qualified only when asked.
  if (GetMachineNameSetting(&name)) return qualify ? QualifyHostName(name) : name;
  if (GetLocalHostName(qualify, &name)) return name;
  return WString(u"localhost");
}

bool GetLocalHostName(bool qualify, WString* name) {
  NetworkSystem& network = ActiveNetwork();
  String text;
  if (network.LocalHostName(kLocalNameRoom, &text)) {
    WString word(TrimToFirstWord(text));
    *name = qualify ? QualifyHostName(word) : word;
    return true;
  }
  if (network.ComputerName(&text)) {
    *name = WString(TrimToFirstWord(text));
    return true;
  }
  return false;
}

bool GetMachineNameSetting(WString* name) {
  try {
    // Any exception::Exception from opening the key or reading the value gives false.
    RegKey key(kLocalMachine, u"Orbel");
    *name = key.GetStringValue("MachineName");
    return true;
  } catch (const exception::Exception&) {
    return false;
  }
}

WString QualifyHostName(const WString& name) {
  // A name with any "." counts as qualified already and skips the registry.
  if (name.find(u'.') != WString::npos) return name;
  try {
    RegKey key(kLocalMachine, u"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", true,
               false, u"");
    WString domain = key.GetStringValue("DhcpDomain");
    WString qualified(name);
    // A "." goes between name and domain unless the domain starts with one: "pc" and
    // "corp.example" give "pc.corp.example"; "pc" and ".corp" give "pc.corp".
    if (domain.empty() || domain[0] != u'.') qualified.append(1, u'.');
    qualified.append(domain);
    return qualified;
  } catch (const exception::Exception&) {
    // A missing key or value leaves the name unqualified.
    return name;
  }
}

}  // namespace kv::hbq::osdep
