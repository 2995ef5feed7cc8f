// The system's name service as the host-name code meets it: one seam, so that tests can
// answer every lookup without a network.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "coretypes/vector.h"

namespace kv::hbq::osdep {

// IPv4 addresses are unsigned 32-bit values in network byte order.
using IPv4Address = std::uint32_t;
inline constexpr IPv4Address kInaddrNone = 0xFFFFFFFFu;
inline constexpr std::int16_t kAddressFamilyInet = 2;

// A deep copy of a host entry: name, aliases and addresses in blocks of their own.
struct HostEntry {
  String name;
  Vector<String> aliases;
  std::int16_t addressType = kAddressFamilyInet;
  std::int16_t addressLength = 4;
  Vector<IPv4Address> addresses;
};

class NetworkSystem {
 public:
  virtual ~NetworkSystem() = default;
  // gethostbyname: false when the name is not known.
  virtual bool LookupName(const char* name, HostEntry* entry) = 0;
  // gethostbyaddr for an IPv4 address: false when no name is known.
  virtual bool LookupAddress(IPv4Address address, HostEntry* entry) = 0;
  // gethostname into a buffer of room bytes.
  virtual bool LocalHostName(std::size_t room, String* name) = 0;
  // GetComputerNameA into a buffer of 16 bytes.
  virtual bool ComputerName(String* name) = 0;
  // WSAStartup for version 1.1, and WSACleanup.
  virtual void SocketsStart() = 0;
  virtual void SocketsStop() = 0;
  // True while the process is ending (its libraries being unloaded on the way out).
  virtual bool ProcessEnding() = 0;
};

// The system's name service.
NetworkSystem& SystemNetwork();
// The one in use; tests install their own and put the previous one back.
NetworkSystem& ActiveNetwork();
NetworkSystem* SetNetwork(NetworkSystem* network);

// inet_addr: a dotted address, or kInaddrNone.
IPv4Address InetAddr(const char* text);
// The address in host byte order.
std::uint32_t HostOrder(IPv4Address address);

}  // namespace kv::hbq::osdep
