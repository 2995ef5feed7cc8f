// The process-wide cache of this machine's names and addresses.
#include "osdep/hostinfo.h"

#include <memory>
#include <utility>

#include "osdep/hostnames.h"

namespace kv::hbq::osdep {
namespace {

constexpr std::size_t kHostNameRoom = 256;

// Whether a name equal to name, ignoring case, is among names.
template <typename Names>
bool Contains(const Names& names, const WString& name) {
  for (const WString& known : names) {
    if (known.compare(name) == 0) return true;
  }
  return false;
}

// The cache, destroyed when the library is unloaded. Made after the lock and the system's
// network, so destroyed before them: its end still stops the sockets through that network.
std::unique_ptr<HostInfo>& InstanceSlot() {
  HostInfoLock();
  ActiveNetwork();
  static std::unique_ptr<HostInfo> instance;
  return instance;
}

}  // namespace

CriticalSection& HostInfoLock() {
  static CriticalSection lock;
  return lock;
}

SocketInit::SocketInit() {
  ScopedLock guard(lock_);
  ActiveNetwork().SocketsStart();
}

SocketInit::~SocketInit() {
  ScopedLock guard(lock_);
  // Ending the sockets from a library's unload at process exit can deadlock or meet a
  // half-ended system; the process's end releases them anyway.
  if (!ActiveNetwork().ProcessEnding()) ActiveNetwork().SocketsStop();
}

HostInfo& HostInfo::Instance(bool gather) {
  // The slot is fetched before the lock; its function-local static is made once even under
  // concurrent first calls, and the lock then guards only the check and the make.
  std::unique_ptr<HostInfo>& slot = InstanceSlot();
  ScopedLock guard(HostInfoLock());
  // Only the first call's flag counts; later calls get the existing cache whatever they pass.
  if (!slot) slot = std::make_unique<HostInfo>(gather);
  return *slot;
}

void HostInfo::DiscardInstance() {
  // The cache is moved out under the lock but destroyed when the function returns, after the guard
  // is gone, so its destructor stops the sockets without the host-info lock held.
  std::unique_ptr<HostInfo> discarded;
  {
    ScopedLock guard(HostInfoLock());
    discarded = std::move(InstanceSlot());
  }
}

HostInfo::HostInfo(bool gather) : gather_(gather), socketInit_(nullptr) {
  if (!gather) return;
  IPv4Address loopback = InetAddr("127.0.0.1");
  // The machine name is taken unqualified, so the lookup below asks for the short name.
  WString machine = GetLocalMachineName(false);
  // socketInit_ is still null here, so the delete frees nothing; the sockets start before the
  // lookup that needs them.
  delete std::exchange(socketInit_, new SocketInit);
  NetworkSystem& network = ActiveNetwork();
  HostEntry entry;
  if (network.LookupName(String(machine).c_str(), &entry)) {
    for (IPv4Address address : entry.addresses) addresses_.push_back(address);
    // Only the aliases join names_; the entry's own name is kept in hostEntry_.
    for (const String& alias : entry.aliases) names_.push_back(WString(alias));
    hostEntry_ = entry;
  } else {
    HostEntry madeUp;
    madeUp.name = String(machine);
    madeUp.addresses.push_back(loopback);
    hostEntry_ = madeUp;
  }
  bool hasLoopback = false;
  for (IPv4Address address : addresses_) hasLoopback = hasLoopback || address == loopback;
  if (!hasLoopback) addresses_.push_back(loopback);

  AddName(WString(u"localhost"));
  WString setting;
  if (GetMachineNameSetting(&setting)) AddName(setting);
  String hostName;
  if (network.LocalHostName(kHostNameRoom, &hostName)) AddName(WString(hostName));
  String computer;
  // The computer name is cut to its first word: "lab pc" gives "lab".
  if (network.ComputerName(&computer)) AddName(WString(TrimToFirstWord(computer)));
}

HostInfo::~HostInfo() {
  {
    // The lists are emptied under the lock; the sockets are stopped only after it is released.
    ScopedLock guard(HostInfoLock());
    addresses_.clear();
    names_.clear();
    nonLocalNames_.clear();
    hostEntry_ = HostEntry();
  }
  delete socketInit_;
}

void HostInfo::AddName(const WString& name) {
  // Duplicates are skipped, so a name reported by several sources appears once.
  if (!Contains(names_, name)) names_.push_back(name);
}

bool HostInfo::HasAddress(IPv4Address address) {
  ScopedLock guard(HostInfoLock());
  for (IPv4Address known : addresses_) {
    if (known == address) return true;
  }
  return false;
}

bool HostInfo::HasName(const WString& name) {
  // The lock is held across the lookup and HasAddress, which takes it again; this works because
  // the lock is re-entrant.
  ScopedLock guard(HostInfoLock());
  if (Contains(names_, name)) return true;
  if (Contains(nonLocalNames_, name)) return false;
  HostEntry entry;
  // Without gather_ nothing is looked up, so every unknown name is remembered as remote.
  if (gather_ && ActiveNetwork().LookupName(String(name).c_str(), &entry)) {
    for (IPv4Address address : entry.addresses) {
      if (HasAddress(address)) {
        // A name with any address of this machine joins names_, so the next call answers without a
        // lookup.
        names_.push_back(name);
        return true;
      }
    }
  }
  // The remote list is first in, first out: with 50 remembered, a 51st pushes out the oldest.
  if (nonLocalNames_.size() >= kMaxNonLocalNames) nonLocalNames_.pop_front();
  nonLocalNames_.push_back(name);
  return false;
}

Vector<IPv4Address> HostInfo::Addresses() {
  ScopedLock guard(HostInfoLock());
  // A copy is returned so the caller reads it without the lock.
  return addresses_;
}

Vector<WString> HostInfo::Names() {
  ScopedLock guard(HostInfoLock());
  return names_;
}

std::deque<WString> HostInfo::NonLocalNames() {
  ScopedLock guard(HostInfoLock());
  return nonLocalNames_;
}

HostEntry HostInfo::Entry() {
  ScopedLock guard(HostInfoLock());
  return hostEntry_;
}

}  // namespace kv::hbq::osdep
