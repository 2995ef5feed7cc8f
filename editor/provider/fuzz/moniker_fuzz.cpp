// Host monikers as the explorer may hand them over: any name, any class count, with or without
// a class array. The text form and a copy must only read what the moniker really holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "com/bstr.h"
#include "provider/moniker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 45) return 0;
  pz::CKVIM moniker;
  pz::MonikerInit(&moniker);
  std::int32_t count;
  std::memcpy(&count, data, 4);
  std::uint8_t options = data[4];
  std::memcpy(&moniker.provider, data + 5, 16);
  std::memcpy(&moniker.itemNumber, data + 21, 4);
  std::memcpy(&moniker.itemClass, data + 25, 16);
  std::memcpy(&moniker.size, data + 41, 4);
  data += 45;
  size -= 45;
  moniker.furtherClassCount = count;
  // A real array holds exactly the classes that are left in the input (when the count says
  // so); otherwise the count comes without an array or is not positive.
  std::vector<pz::GUID> classes(size / 16 / 2);
  if ((options & 1) && !classes.empty()) {
    std::memcpy(classes.data(), data, classes.size() * 16);
    moniker.furtherClasses = classes.data();
    if (count > 0) moniker.furtherClassCount = static_cast<std::int32_t>(classes.size());
  }
  std::size_t used = classes.size() * 16;
  std::vector<char16_t> name((size - used) / 2);
  if (!name.empty()) std::memcpy(name.data(), data + used, name.size() * 2);
  if (options & 2) {
    moniker.name = dk::com::SysAllocStringLen(name.data(), static_cast<std::uint32_t>(name.size()));
  }

  kv::hbq::WString text = pz::MonikerText(moniker);
  pz::ScopedMoniker copy;
  copy.get()->size = moniker.size;
  pz::MonikerCopy(copy.get(), moniker);
  bool sameName = moniker.name && moniker.name[0] != u'\0';
  if (sameName && pz::MonikerText(*copy).length() != text.length()) __builtin_trap();
  if (pz::FurtherClasses(*copy).size() != pz::FurtherClasses(moniker).size()) __builtin_trap();
  dk::com::SysFreeString(moniker.name);
  return 0;
}
