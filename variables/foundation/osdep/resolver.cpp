// The name service in use, and addresses in host byte order.
#include "osdep/resolver.h"

#include <atomic>

namespace kv::hbq::osdep {
namespace {

// Null until SetNetwork installs a service; ActiveNetwork then falls back to SystemNetwork.
std::atomic<NetworkSystem*> gNetwork{nullptr};

}  // namespace

NetworkSystem& ActiveNetwork() {
  NetworkSystem* network = gNetwork.load(std::memory_order_acquire);
  return network ? *network : SystemNetwork();
}

NetworkSystem* SetNetwork(NetworkSystem* network) {
  // The previous service is returned so that the caller can put it back; passing null returns to
  // the system service.
  return gNetwork.exchange(network, std::memory_order_acq_rel);
}

std::uint32_t HostOrder(IPv4Address address) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace kv::hbq::osdep
