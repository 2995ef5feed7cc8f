// MakeRelativeURL: the shortest form of a URL as seen from another, by machine, process and
// the common part of the variable path.
#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "url/orbelurl.h"
#include "osdep/hostnames.h"

namespace kv::hbq {
namespace {

// A local-machine URL as a machine URL naming this machine.
OrbelURL WithMachine(const OrbelURL& url) {
  OrbelURL copy(url);
  if (copy.GetKind() == kURLLocalMachine) {
    copy.SetKind(kURLMachine);
    copy.PushFront(OrbelURL::PathElement(0, osdep::GetLocalMachineName(false)));
  }
  return copy;
}

bool SameMachine(const WString& a, const WString& b, bool resolveAddresses) {
  if (a == b) return true;
  if (!resolveAddresses) return false;
  try {
    return osdep::GetRemoteHostAddress(a) == osdep::GetRemoteHostAddress(b);
  } catch (const osdep::NotResolvedException&) {
    return false;
  }
}

OrbelURL Tail(const OrbelURL& url, uint32_t from, int32_t kind) {
  const OrbelURL::PathElement* first = &url[0] + from;
  return OrbelURL(first, &url[0] + url.ElementCount(), kind);
}

}  // namespace

OrbelURL MakeRelativeURL(const OrbelURL& url, const OrbelURL& base, bool resolveAddresses) {
  OrbelURL target = WithMachine(url);
  OrbelURL from = WithMachine(base);
  if (!SameMachine(target[0].GetName(), from[0].GetName(), resolveAddresses)) return target;
  if (!(target[1].GetName() == from[1].GetName())) return Tail(target, 1, kURLLocalMachine);
  for (uint32_t i = 2; i < from.ElementCount(); ++i) {
    if (!(target[i].GetName() == from[i].GetName())) {
      return Tail(target, i, i == 2 ? kURLRooted : kURLRelative);
    }
  }
  if (target.ElementCount() > from.ElementCount()) return Tail(target, 2, kURLRooted);
  return OrbelURL();
}

}  // namespace kv::hbq
