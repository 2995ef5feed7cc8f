// Strings and small icons from the plug-in's own resources and from the explorer's resource
// libraries, chosen by the user's language.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "provider/comtypes.h"

namespace pz {

class CpzProvider;

// The library of the user's language: "KvPraxoResChs.dll", "KvPraxoResDeu.dll",
// "KvPraxoResFra.dll", "KvPraxoResJpn.dll", "KvPraxoResKor.dll", else "KvPraxoRes.dll".
const char* LanguageLibraryName(std::uint16_t primaryLanguage);

// What the framework asks of the system's resources; replaceable for tests.
struct ResourceCalls {
  // A library loaded once by a search that leaves out the current directory and kept until
  // the process ends; null when there is none.
  void* (*library)(const char* name);
  // String id of a library (null: the plug-in's own module), widened with the ANSI code page;
  // empty when it has none.
  kv::hbq::WString (*string)(void* library, std::uint32_t id);
  // Icon id (low 16 bits) of a library (null: the plug-in) at small-icon size, shared; or null.
  HICON (*icon)(void* library, std::uint32_t id);
};
const ResourceCalls& Resources();
const ResourceCalls& SystemResourceCalls();
ResourceCalls SetResourceCalls(const ResourceCalls& calls);

// The full path of the plug-in's own module file, widened with the ANSI code page; empty when
// the system cannot tell.
kv::hbq::WString OwnModulePath();

// Resource r of the explorer's libraries: the language library, then, when that is missing
// and the language is not English, "KvPraxoRes.dll", then, while nothing was found,
// "PzPraxo.dll". Empty text or a null icon when no library holds it.
kv::hbq::WString LoadExplorerString(std::uint32_t r);
HICON LoadExplorerIcon(std::uint32_t r);

// id >= 0: the provider's loadString (loadStringAny without one); id < 0: resource -id of the
// explorer's libraries. A non-empty text goes to *out as a new BSTR and answers true;
// otherwise *out is null and the answer false.
bool loadResourceString(std::int32_t id, BSTR* out, CpzProvider* provider);
// The same for icons: E_POINTER for a null out; S_OK with an icon, else E_NOTIMPL.
HRESULT loadResourceIcon(CpzProvider* provider, std::int32_t id, HICON* out);

}  // namespace pz
