// RegKey where there is no registry: no key is found, so callers take their defaults.
#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/regkey.h"

namespace kv::hbq::osdep {
namespace {

constexpr std::int32_t kFileNotFound = 2;

}  // namespace

RegKey::RegKey(RegRoot, const char16_t*, bool, bool, const char16_t*,
               const char16_t* machine)
    : key_(nullptr), machine_(machine) {
  KV_THROW(WinError(kFileNotFound));
}

RegKey::~RegKey() = default;

WString RegKey::GetStringValue(const char*) const { KV_THROW(WinError(kFileNotFound)); }

std::int32_t RegKey::GetDWordValue(const char*) const { KV_THROW(WinError(kFileNotFound)); }

}  // namespace kv::hbq::osdep
