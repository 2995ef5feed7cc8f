// The name service through WinSock 1.1.
#include <winsock2.h>
#include <windows.h>

#include <cstring>

#include "osdep/resolver.h"

namespace kv::hbq::osdep {
namespace {

// hostent storage belongs to WinSock and is reused by later calls, so everything is copied out.
// Addresses are copied only when h_length is 4; otherwise the list stays empty while type and
// length are still recorded.
void CopyEntry(const hostent* from, HostEntry* to) {
  HostEntry entry;
  entry.name = from->h_name ? from->h_name : "";
  for (char** alias = from->h_aliases; alias && *alias; ++alias) entry.aliases.push_back(String(*alias));
  entry.addressType = from->h_addrtype;
  entry.addressLength = from->h_length;
  if (from->h_length == sizeof(IPv4Address)) {
    for (char** address = from->h_addr_list; address && *address; ++address) {
      IPv4Address value;
      // memcpy reads the four address bytes wherever they lie, with no alignment needed.
      std::memcpy(&value, *address, sizeof value);
      entry.addresses.push_back(value);
    }
  }
  *to = entry;
}

class WinSockNetwork final : public NetworkSystem {
 public:
  bool LookupName(const char* name, HostEntry* entry) override {
    // A null result is the only failure looked at; no error code is read.
    const hostent* found = gethostbyname(name);
    if (!found) return false;
    CopyEntry(found, entry);
    return true;
  }
  bool LookupAddress(IPv4Address address, HostEntry* entry) override {
    const hostent* found =
        gethostbyaddr(reinterpret_cast<const char*>(&address), sizeof address, AF_INET);
    if (!found) return false;
    CopyEntry(found, entry);
    return true;
  }
  bool LocalHostName(std::size_t room, String* name) override {
    String buffer(room, '\0');
    if (gethostname(&buffer[0], static_cast<int>(room)) != 0) return false;
    *name = buffer.c_str();
    return true;
  }
  bool ComputerName(String* name) override {
    char buffer[16];
    // GetComputerNameA takes the buffer size in and gives back the character count without the
    // terminator, so 16 bytes hold at most 15 characters.
    DWORD size = sizeof buffer;
    if (!GetComputerNameA(buffer, &size)) return false;
    *name = String(buffer, size);
    return true;
  }
  void SocketsStart() override {
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
  }
  void SocketsStop() override { WSACleanup(); }
  bool ProcessEnding() override {
    using Query = BOOLEAN(WINAPI*)();
    // The ntdll function is looked up once and kept. When it cannot be found, the process is never
    // reported as ending.
    static const Query query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
    return query && query();
  }
};

}  // namespace

NetworkSystem& SystemNetwork() {
  static WinSockNetwork network;
  return network;
}

IPv4Address InetAddr(const char* text) { return inet_addr(text); }

}  // namespace kv::hbq::osdep
