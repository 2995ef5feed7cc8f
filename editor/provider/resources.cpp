// The explorer's resource libraries in the order of the user's language, and the resource
// functions of item icons and menu entries.
#include "provider/resources.h"

#include "provider/desktop.h"
#include "provider/provider.h"
#include "provider/taskmemory.h"

namespace pz {

namespace {

// Each lookup reads gCalls when it runs, so calls installed by SetResourceCalls apply to every
// later lookup.
ResourceCalls gCalls = SystemResourceCalls();

// For kEnglish, LanguageLibraryName already answers kDefaultLibrary, so falling back would ask for
// the same library again.
constexpr std::uint16_t kEnglish = 0x09;
constexpr const char* kDefaultLibrary = "KvPraxoRes.dll";
constexpr const char* kExplorerLibrary = "PzPraxo.dll";

// Runs read over the libraries in their order until it finds something.
template <typename Result, typename Read>
Result FromExplorerLibraries(Read read) {
  // Example: the language library loads but lacks r. kDefaultLibrary is then skipped and only
  // kExplorerLibrary is tried. Result{} must test false, as a null HICON and an empty FoundText
  // do.
  std::uint16_t language = Desktop().userPrimaryLanguage();
  Result result{};
  void* library = gCalls.library(LanguageLibraryName(language));
  if (library) {
    result = read(library);
  } else if (language != kEnglish) {
    if (void* fallback = gCalls.library(kDefaultLibrary)) result = read(fallback);
  }
  if (!result) {
    if (void* explorer = gCalls.library(kExplorerLibrary)) result = read(explorer);
  }
  return result;
}

// Lets FromExplorerLibraries test a text for "found".
struct FoundText {
  kv::hbq::WString text;
  explicit operator bool() const { return !text.empty(); }
};

}  // namespace

// Any language not listed, kEnglish included, gets kDefaultLibrary.
const char* LanguageLibraryName(std::uint16_t primaryLanguage) {
  switch (primaryLanguage) {
    case 0x04:
      return "KvPraxoResChs.dll";
    case 0x07:
      return "KvPraxoResDeu.dll";
    case 0x0C:
      return "KvPraxoResFra.dll";
    case 0x11:
      return "KvPraxoResJpn.dll";
    case 0x12:
      return "KvPraxoResKor.dll";
    default:
      return kDefaultLibrary;
  }
}

const ResourceCalls& Resources() { return gCalls; }

// The previous calls are returned so that a test can put them back.
ResourceCalls SetResourceCalls(const ResourceCalls& calls) {
  ResourceCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

kv::hbq::WString LoadExplorerString(std::uint32_t r) {
  return FromExplorerLibraries<FoundText>([r](void* library) {
           return FoundText{gCalls.string(library, r)};
         }).text;
}

HICON LoadExplorerIcon(std::uint32_t r) {
  return FromExplorerLibraries<HICON>([r](void* library) { return gCalls.icon(library, r); });
}

bool loadResourceString(std::int32_t id, BSTR* out, CpzProvider* provider) {
  kv::hbq::WString text;
  if (id >= 0) {
    if (provider) {
      provider->loadString(text, static_cast<std::uint32_t>(id));
    } else {
      CpzProvider::loadStringAny(text, static_cast<std::uint32_t>(id));
    }
  } else {
    // The negation is done in unsigned arithmetic, so -5 gives 5 and INT32_MIN gives 2147483648
    // without signed overflow.
    text = LoadExplorerString(0u - static_cast<std::uint32_t>(id));
  }
  *out = text.empty() ? nullptr : BstrAlloc(text.c_str());
  return *out != nullptr;
}

HRESULT loadResourceIcon(CpzProvider* provider, std::int32_t id, HICON* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (id >= 0) {
    *out = provider ? provider->loadIcon(static_cast<std::uint32_t>(id))
                    : CpzProvider::loadIconAny(static_cast<std::uint32_t>(id));
  } else {
    *out = LoadExplorerIcon(0u - static_cast<std::uint32_t>(id));
  }
  return *out ? S_OK : E_NOTIMPL;
}

}  // namespace pz
