// HostInfo: the process-wide cache of this machine's names and addresses, and of names found
// to be other machines; SocketInit: the start and end of the system's sockets.
#pragma once

#include <deque>

#include "coretypes/criticalsection.h"
#include "coretypes/noncopyable.h"
#include "coretypes/stringbase.h"
#include "coretypes/vector.h"
#include "osdep/resolver.h"

namespace kv::hbq::osdep {

// Starts the sockets when made and ends them when destroyed, each under its own lock; while
// the process is ending the sockets are left as they are.
class SocketInit : Noncopyable {
 public:
  SocketInit();
  virtual ~SocketInit();

 private:
  CriticalSection lock_;
};

class HostInfo : Noncopyable {
 public:
  // At most this many names found not to be this machine are remembered.
  static constexpr std::size_t kMaxNonLocalNames = 50;

  // The process-wide cache, made on first use with the given flag (every caller passes
  // true). It lives until the library is unloaded.
  static HostInfo& Instance(bool gather = true);
  // Destroys the process-wide cache; the next Instance makes a new one.
  static void DiscardInstance();

  // With gather clear the lists stay empty and the sockets are not started.
  explicit HostInfo(bool gather);
  virtual ~HostInfo();

  bool HasAddress(IPv4Address address);
  // A known name (ignoring case) is this machine; a name remembered as remote is not; else
  // the name is looked up and remembered either way.
  bool HasName(const WString& name);

  // Copies of the lists, for inspection.
  Vector<IPv4Address> Addresses();
  Vector<WString> Names();
  std::deque<WString> NonLocalNames();
  HostEntry Entry();

 private:
  void AddName(const WString& name);

  Vector<IPv4Address> addresses_;
  Vector<WString> names_;
  std::deque<WString> nonLocalNames_;
  HostEntry hostEntry_;
  bool gather_;
  SocketInit* socketInit_;
};

// The host-info lock: it guards the making of the cache and every read and change of its
// lists. Re-entrant; nothing else is locked while it is held.
CriticalSection& HostInfoLock();

}  // namespace kv::hbq::osdep
