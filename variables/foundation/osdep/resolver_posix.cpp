// The name service through the resolver library; sockets need no start on POSIX systems.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "osdep/resolver.h"

namespace kv::hbq::osdep {
namespace {

// Lookups go through getaddrinfo and getnameinfo. Starting and stopping sockets does nothing here,
// and the process is never reported as ending.
class ResolverNetwork final : public NetworkSystem {
 public:
  bool LookupName(const char* name, HostEntry* entry) override {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // With only SOCK_STREAM asked for, getaddrinfo gives one result per address rather than one
    // per socket type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    HostEntry result;
    // The canonical name is used when the resolver gives one, otherwise the name asked for;
    // aliases are left empty.
    result.name = found->ai_canonname ? found->ai_canonname : name;
    for (const addrinfo* a = found; a; a = a->ai_next) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
      result.addresses.push_back(in->sin_addr.s_addr);
    }
    // The list is freed before entry is written; result already holds its own copies of the name
    // and addresses.
    freeaddrinfo(found);
    *entry = result;
    return true;
  }
  bool LookupAddress(IPv4Address address, HostEntry* entry) override {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = address;
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes the call fail instead of returning dotted text, so false means no name is
    // known.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof in, host, sizeof host, nullptr,
                    0, NI_NAMEREQD) != 0) {
      return false;
    }
    HostEntry result;
    result.name = host;
    result.addresses.push_back(address);
    *entry = result;
    return true;
  }
  bool LocalHostName(std::size_t room, String* name) override {
    String buffer(room, '\0');
    if (gethostname(&buffer[0], room) != 0) return false;
    // A truncated name need not be terminated, so the last byte is forced to zero; c_str then cuts
    // at the first zero.
    buffer[room - 1] = '\0';
    *name = buffer.c_str();
    return true;
  }
  // The node name, cut to the 15 characters a computer name holds.
  bool ComputerName(String* name) override {
    utsname info{};
    if (uname(&info) != 0) return false;
    *name = String(info.nodename, std::min<std::size_t>(std::strlen(info.nodename), 15));
    return true;
  }
  void SocketsStart() override {}
  void SocketsStop() override {}
  bool ProcessEnding() override { return false; }
};

}  // namespace

NetworkSystem& SystemNetwork() {
  static ResolverNetwork network;
  return network;
}

// Text that is not a dotted address gives INADDR_NONE, which equals kInaddrNone.
IPv4Address InetAddr(const char* text) { return inet_addr(text); }

}  // namespace kv::hbq::osdep
