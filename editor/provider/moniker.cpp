// The item moniker's operations and its text form.
#include "provider/moniker.h"

#include <cstdio>
#include <cstring>

#include "provider/guidtext.h"
#include "provider/taskmemory.h"

namespace pz {

void MonikerInit(CKVIM* moniker) {
  // Zeroing leaves the name and class array null, the count 0 and every GUID null.
  std::memset(moniker, 0, sizeof *moniker);
  moniker->size = sizeof(CKVIM);
}

void MonikerClear(CKVIM* moniker) {
  BstrFree(moniker->name);
  PlainTaskMemFree(moniker->furtherClasses);
  // Re-initializing nulls the freed pointers, so clearing again frees nothing twice.
  MonikerInit(moniker);
}

std::span<const GUID> FurtherClasses(const CKVIM& moniker) {
  // A negative count reads as no classes.
  if (moniker.furtherClassCount <= 0 || !moniker.furtherClasses) return {};
  return {moniker.furtherClasses, static_cast<std::size_t>(moniker.furtherClassCount)};
}

HRESULT MonikerCopy(CKVIM* destination, const CKVIM& source) {
  // Copying onto itself would free the source's own name and classes before reading them.
  if (destination == &source) return S_OK;
  BstrFree(&destination->name);
  PlainTaskMemFree(destination->furtherClasses);
  destination->furtherClasses = nullptr;
  destination->furtherClassCount = 0;
  destination->provider = source.provider;
  destination->itemNumber = source.itemNumber;
  destination->itemClass = source.itemClass;
  HRESULT hr = S_OK;
  if (source.name && source.name[0] != u'\0') {
    destination->name = dk::com::SysAllocStringLen(source.name, BstrLength(source.name));
    if (!destination->name) hr = E_OUTOFMEMORY;
  }
  std::span<const GUID> classes = FurtherClasses(source);
  if (!classes.empty()) {
    auto* copy = static_cast<GUID*>(GuardedTaskMemAllocArray(classes.size(), sizeof(GUID)));
    if (copy) {
      std::memcpy(copy, classes.data(), classes.size_bytes());
      destination->furtherClasses = copy;
      // On a failed class copy the name copied above stays in the destination.
      destination->furtherClassCount = static_cast<std::int32_t>(classes.size());
    } else {
      hr = E_OUTOFMEMORY;
    }
  }
  return hr;
}

namespace {

void AppendNumber(kv::hbq::WString* text, std::int64_t value) {
  char digits[24];
  // Each ASCII digit from snprintf is widened to one char16_t, so -12 appends u"-12".
  int count = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  for (int i = 0; i < count; ++i) text->append(1, static_cast<char16_t>(digits[i]));
}

void AppendGuid(kv::hbq::WString* text, const GUID& guid) {
  if (!IsNullGuid(guid)) text->append(Guid::format(guid));
}

}  // namespace

kv::hbq::WString MonikerText(const CKVIM& moniker) {
  // For a name "a", null GUIDs, item number 5 and no further classes the text is
  // KVIM::<size>~~a~~~~5~~.
  kv::hbq::WString text(u"KVIM::");
  // The size is printed as a signed 32-bit value.
  AppendNumber(&text, static_cast<std::int32_t>(moniker.size));
  text.append(u"~~");
  if (moniker.name) text.append(moniker.name, BstrLength(moniker.name));
  text.append(u"~~");
  AppendGuid(&text, moniker.provider);
  text.append(u"~~");
  if (moniker.itemNumber != 0) AppendNumber(&text, moniker.itemNumber);
  text.append(u"~~");
  AppendGuid(&text, moniker.itemClass);
  // Further classes are written even when null, unlike the provider and item class.
  for (const GUID& guid : FurtherClasses(moniker)) {
    text.append(u"~~");
    text.append(Guid::format(guid));
  }
  return text;
}

}  // namespace pz
