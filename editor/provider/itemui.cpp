// CpzItemUI: default answers, clipboard rendering, keys and help of an item UI.
#include "provider/itemui.h"

#include <cstring>

#include "com/globalmem.h"
#include "coretypes/codepage.h"
#include "provider/desktop.h"
#include "provider/enumerators.h"
#include "provider/moniker.h"
#include "provider/provider.h"
#include "provider/resources.h"
#include "provider/taskmemory.h"

namespace pz {

// Registered with the desktop once, on the first call, and kept in a function-local static, so
// GetData, QueryGetData and EnumFormatEtc all compare against the same ids.
const ClipboardFormats& RegisteredClipboardFormats() {
  static const ClipboardFormats formats{
      Desktop().registerClipboardFormat("KvPraxo"),
      Desktop().registerClipboardFormat("KvPraxo_KVIM"),
      Desktop().registerClipboardFormat("KvLinkport"),
      Desktop().registerClipboardFormat("KvOPC"),
  };
  return formats;
}

namespace {

// Empties the medium, then hands it a zero-filled fixed block of size bytes filled by fill.
void ClearMedium(STGMEDIUM* medium) {
  // Leaves TYMED_NULL with no handle or release object, so a failed render hands the receiver
  // nothing to free.
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}

// The medium receives the block only after fill has written it, and pUnkForRelease stays null, so
// the receiver frees it; callers get their terminator from GMEM_ZEROINIT by asking for one unit
// more than they copy.
template <typename Fill>
HRESULT RenderBlock(STGMEDIUM* medium, std::size_t size, Fill fill) {
  ClearMedium(medium);
  dk::com::HGLOBAL block = dk::com::GlobalAlloc(dk::com::GMEM_FIXED | dk::com::GMEM_ZEROINIT, size);
  if (!block) return E_FAIL;
  fill(static_cast<char*>(dk::com::GlobalLock(block)));
  dk::com::GlobalUnlock(block);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  return S_OK;
}

// For length 3 the block is 8 bytes and 6 are copied, so bytes 6 and 7 stay zero and end the
// string.
HRESULT RenderWide(STGMEDIUM* medium, const char16_t* text, std::size_t length) {
  return RenderBlock(medium, (length + 1) * sizeof(char16_t),
                     [&](char* bytes) { std::memcpy(bytes, text, length * sizeof(char16_t)); });
}

// The text of a text hook: E_FAIL with an empty medium when the hook gave none.
HRESULT RenderHookText(STGMEDIUM* medium, bool given, const kv::hbq::WString& text) {
  if (!given) {
    ClearMedium(medium);
    return E_FAIL;
  }
  // A given but empty text still renders a block holding only the terminator.
  return RenderWide(medium, text.c_str(), text.length());
}

// The text a BSTR result names: empty for a null BSTR.
kv::hbq::WString TextOf(BSTR text) {
  return text ? kv::hbq::WString(text, BstrLength(text)) : kv::hbq::WString();
}

}  // namespace

// The five IpzItemUI ids all resolve to the one IpzItemUI5 base and both persistable ids to
// IpzPersistableItem2; the chain entries pass further queries on to the command, menu, toolbar and
// status bar bases.
const InterfaceMapEntry* CpzItemUI::interfaceMap() {
  static const InterfaceMapEntry map[] = {
      OffsetEntryFor<IpzItemUI5, CpzItemUI>(IID_IpzItemUI),
      OffsetEntryFor<IpzItemUI5, CpzItemUI>(IID_IpzItemUI2),
      OffsetEntryFor<IpzItemUI5, CpzItemUI>(IID_IpzItemUI3),
      OffsetEntryFor<IpzItemUI5, CpzItemUI>(IID_IpzItemUI4),
      OffsetEntryFor<IpzItemUI5, CpzItemUI>(IID_IpzItemUI5),
      OffsetEntryFor<IpzBindable, CpzItemUI>(IID_IpzBindable),
      OffsetEntryFor<IpzPersistableItem2, CpzItemUI>(IID_IpzPersistableItem),
      OffsetEntryFor<IpzPersistableItem2, CpzItemUI>(IID_IpzPersistableItem2),
      OffsetEntryFor<IpzReportable, CpzItemUI>(IID_IpzReportable),
      OffsetEntryFor<IpzTechSupport, CpzItemUI>(IID_IpzTechSupport),
      ChainEntryFor<CpzCommand, CpzItemUI>(),
      ChainEntryFor<CpzPopupMenu, CpzItemUI>(),
      ChainEntryFor<CpzMenu, CpzItemUI>(),
      ChainEntryFor<CpzToolbar, CpzItemUI>(),
      ChainEntryFor<CpzStatusbar, CpzItemUI>(),
      kEndOfMap,
  };
  return map;
}

CpzItemUI::CpzItemUI() { MonikerInit(&moniker_); }

CpzItemUI::~CpzItemUI() { MonikerClear(&moniker_); }

HRESULT CpzItemUI::GetIcon(std::uint32_t kind, HICON* out) {
  if (!out) return E_POINTER;
  // With iconIds {-1, 12, -1, -1}, kind 1 loads resource 12 from the provider; kind 0 or 4 gives a
  // null icon and E_FAIL.
  if (kind < 4 && iconIds[kind] != -1) return loadResourceIcon(provider(), iconIds[kind], out);
  *out = nullptr;
  return E_FAIL;
}

HRESULT CpzItemUI::GetId(GUID* out) {
  if (!out) return E_POINTER;
  *out = id_;
  return S_OK;
}

HRESULT CpzItemUI::ItemUI7(Word, CKVIM** monikers, std::uint32_t* count) {
  if (!monikers || !count) return E_POINTER;
  *monikers = nullptr;
  *count = 0;
  return S_FALSE;
}

HRESULT CpzItemUI::ItemUI8(Word, Word, Word, Word, Word, Word, std::uint32_t* out) {
  if (!out) return E_POINTER;
  *out = 0;
  return S_FALSE;
}

// The render methods are virtual, so a subclass can replace one format's output; linkport and opc
// are served only while hasLinkportData and hasOpcData say so. QueryGetData and EnumFormatEtc must
// name the same set.
HRESULT CpzItemUI::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_POINTER;
  const ClipboardFormats& formats = RegisteredClipboardFormats();
  std::uint16_t cf = format->cfFormat;
  if (cf == formats.praxo) return renderId(format, medium);
  if (cf == formats.praxoKvim) return renderMonikerText(format, medium);
  if (cf == CF_UNICODETEXT) return renderUnicodeText(format, medium);
  if (cf == CF_TEXT) return renderText(format, medium);
  if (cf == formats.linkport && hasLinkportData()) return renderLinkport(format, medium);
  if (cf == formats.opc && hasOpcData()) return renderOpc(format, medium);
  return E_UNEXPECTED;
}

HRESULT CpzItemUI::EnumFormatEtc(std::uint32_t direction, IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  // Only direction 1, OLE's DATADIR_GET, is enumerated.
  if (direction != 1) return E_FAIL;
  CKVComObject<CpzIEnumFORMATETC>* enumerator = nullptr;
  HRESULT hr = CKVComObject<CpzIEnumFORMATETC>::CreateInstance(&enumerator);
  if (hr != S_OK) return hr;
  hr = enumerator->QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(out));
  if (hr != S_OK) {
    delete enumerator;
    return hr;
  }
  // Entries added after *out is set still reach the caller, since it holds this same enumerator.
  const ClipboardFormats& formats = RegisteredClipboardFormats();
  enumerator->add(MakeFormat(formats.praxo));
  enumerator->add(MakeFormat(formats.praxoKvim));
  if (hasLinkportData()) enumerator->add(MakeFormat(formats.linkport));
  if (hasOpcData()) enumerator->add(MakeFormat(formats.opc));
  enumerator->add(MakeFormat(CF_UNICODETEXT));
  enumerator->add(MakeFormat(CF_TEXT));
  return S_OK;
}

HRESULT CpzItemUI::QueryGetData(FORMATETC* format) {
  if (!format) return E_POINTER;
  const ClipboardFormats& formats = RegisteredClipboardFormats();
  std::uint16_t cf = format->cfFormat;
  // These four need no data: with the default clipboardName the text formats render an empty
  // string.
  if (cf == formats.praxo || cf == formats.praxoKvim || cf == CF_TEXT || cf == CF_UNICODETEXT) {
    return S_OK;
  }
  if (cf == formats.linkport && hasLinkportData()) return S_OK;
  if (cf == formats.opc && hasOpcData()) return S_OK;
  return E_UNEXPECTED;
}

HRESULT CpzItemUI::GetFlags(std::uint32_t* out) {
  if (!out) return E_POINTER;
  *out = flags;
  return S_OK;
}

HRESULT CpzItemUI::SetFlags(std::uint32_t value) {
  // Replaces the whole word, so clearing kDeleteKeyDeletes switches off Delete handling in OnKey.
  flags = value;
  return S_OK;
}

HRESULT CpzItemUI::Notify(std::uint32_t code, Word value) {
  switch (code) {
    case 0: notify0(value); return S_OK;
    case 1: notify1(value); return S_OK;
    case 2: notify2(value); return S_OK;
    case 3: notify3(value); return S_OK;
    case 4: notify4(value); return S_OK;
    case 5: notify5(value); return S_OK;
    case 6: return notify6(value) ? S_OK : E_FAIL;
    case 7: notify7(value); return S_OK;
    case 8: notify8(value); return S_OK;
    default: return S_FALSE;
  }
}

HRESULT CpzItemUI::OnKey(std::uint32_t message, std::uint32_t key, Word) {
  // Any deleteItem answer but S_FALSE ends the handling; the default answers S_OK, so the Delete
  // key is consumed.
  if (message == kKeyDownMessage && key == kDeleteKey && (flags & kDeleteKeyDeletes)) {
    HRESULT hr = deleteItem(false);
    if (hr != S_FALSE) return hr;
  }
  if (handlesKeys()) {
    // Modifiers are read when the key arrives: bit 0 Shift, bit 1 Control, so Ctrl+Shift reaches
    // onKeyHook as 3.
    std::uint32_t modifiers = 0;
    if (Desktop().isKeyDown(kShiftKey)) modifiers |= 1;
    if (Desktop().isKeyDown(kControlKey)) modifiers |= 2;
    HRESULT hr = onKeyHook(message, key, modifiers);
    if (hr != S_FALSE) return hr;
  }
  return S_FALSE;
}

HRESULT CpzItemUI::GetHelp(std::uint32_t kind, BSTR* text, std::uint32_t* number) {
  *text = nullptr;
  // *text is nulled first and *number written only on S_OK; an empty kind 0 or 1 text means no
  // help, and kind 2 gives E_INVALIDARG.
  switch (kind) {
    case 0:
    case 1: {
      const kv::hbq::WString& help = kind == 0 ? help0Text : help1Text;
      if (help.empty()) return S_FALSE;
      *text = BstrAlloc(help.c_str());
      *number = kind == 0 ? help0Number : help1Number;
      return S_OK;
    }
    case 3:
      if (help3Number == 0) return S_FALSE;
      // The module path is kept in help3Text, so later kind 3 calls skip the lookup.
      if (help3Text.empty()) help3Text = OwnModulePath();
      if (help3Text.empty()) return E_FAIL;
      *text = BstrAlloc(help3Text.c_str());
      *number = help3Number;
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

HRESULT CpzItemUI::ItemUI26(std::uint32_t* a, std::uint32_t* b) {
  *a = 0;
  *b = 0;
  return S_FALSE;
}

HRESULT CpzItemUI::ItemUI27(std::uint32_t* a, std::uint32_t* b) { return ItemUI26(a, b); }

HRESULT CpzItemUI::GetValues(Word x, std::uint32_t** array, std::uint32_t* count) {
  std::vector<std::uint32_t> list;
  HRESULT hr;
  // A failing hook result returns before the outputs are written.
  try {
    hr = values(x, list);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (hr < 0) return hr;
  *array = nullptr;
  *count = 0;
  // The hook's success code passes through; {7, 9} becomes a two-element task memory array the
  // caller frees, with count 2, and an empty list gives null and 0.
  if (!list.empty()) {
    auto* block = static_cast<std::uint32_t*>(
        GuardedTaskMemAllocArray(list.size(), sizeof(std::uint32_t)));
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, list.data(), list.size() * sizeof(std::uint32_t));
    *array = block;
    *count = static_cast<std::uint32_t>(list.size());
  }
  return hr;
}

HRESULT CpzItemUI::GetMoniker(CKVIM* out) {
  // The caller gets its own copy of the name and class array and must clear it.
  MonikerCopy(out, moniker_);
  return S_OK;
}

HRESULT CpzItemUI::ItemUI31(Word, Word* out) {
  if (out) *out = 0;
  return S_FALSE;
}

HRESULT CpzItemUI::ItemUI32(Word x, Word* out) { return ItemUI31(x, out); }

HRESULT CpzItemUI::ItemUI38(Word* out) {
  *out = 0;
  return E_NOTIMPL;
}

HRESULT CpzItemUI::ItemUI40(std::uint32_t* a, std::uint32_t* b) {
  *a = 0;
  *b = 0;
  return S_OK;
}

HRESULT CpzItemUI::GetAttributes(IpzEnumItemUIAttributes** out) {
  *out = nullptr;
  // The list is deleted on each early return and no longer here from init on; an item whose
  // fillAttributes adds nothing answers S_FALSE.
  auto* list = new (std::nothrow) AttributeList();
  if (!list) return E_OUTOFMEMORY;
  try {
    fillAttributes(*list);
  } catch (const std::bad_alloc&) {
    delete list;
    return E_OUTOFMEMORY;
  }
  if (list->empty()) {
    delete list;
    return S_FALSE;
  }
  CKVComObject<CpzpEnumItemUIAttributeOnSTL>* enumerator = nullptr;
  HRESULT hr = CKVComObject<CpzpEnumItemUIAttributeOnSTL>::CreateInstance(&enumerator);
  if (hr != S_OK) {
    delete list;
    return hr;
  }
  enumerator->init(nullptr, list, true);
  enumerator->QueryInterface(IID_IpzEnumItemUIAttributes, reinterpret_cast<void**>(out));
  return S_OK;
}

HRESULT CpzItemUI::ItemUI44(Word, Word* out) {
  *out = 0;
  return S_OK;
}

HRESULT CpzItemUI::GetProvider(IUnknown** out) {
  *out = nullptr;
  if (provider_) provider_->QueryInterface(IID_IpzProvider3, reinterpret_cast<void**>(out));
  return S_OK;
}

// The downcast holds because provider_ is set only in initialize, from a CpzProvider's asProvider.
CpzProvider* CpzItemUI::provider() const { return static_cast<CpzProvider*>(provider_.get()); }

HRESULT CpzItemUI::Bindable4(Word* out) {
  *out = 0;
  return S_FALSE;
}

HRESULT CpzItemUI::initialize(const GUID* id, CpzProvider* provider) {
  // The id is stored before onInitializing, but provider_ only after it, so onInitializing still
  // sees the earlier provider and onInitialized the new one.
  id_ = id ? *id : GUID_NULL;
  onInitializing();
  provider_ = provider ? provider->asProvider() : nullptr;
  onInitialized();
  return S_OK;
}

HRESULT CpzItemUI::deleteItem(bool) {
  // Without a provider, callback or IpzHostCallback nothing is deleted, yet the answer is S_OK.
  CkvComPtr<IUnknown> held = provider() ? provider()->hostCallback() : nullptr;
  CkvComPtr<IpzHostCallback> callback;
  if (held && held->QueryInterface(IID_IpzHostCallback, callback.ReceiveVoid()) >= 0 && callback) {
    callback->DeleteItem(&moniker_);
  }
  return S_OK;
}

HRESULT CpzItemUI::renderId(FORMATETC*, STGMEDIUM* medium) {
  // The raw 16 bytes of the item's GUID.
  return RenderBlock(medium, sizeof(GUID), [&](char* bytes) { std::memcpy(bytes, &id_, sizeof id_); });
}

HRESULT CpzItemUI::renderMonikerText(FORMATETC*, STGMEDIUM* medium) {
  kv::hbq::WString text = MonikerText(moniker_);
  return RenderWide(medium, text.c_str(), text.length());
}

HRESULT CpzItemUI::renderLinkport(FORMATETC*, STGMEDIUM* medium) {
  // The default linkportText gives nothing, so without an override this answers E_FAIL with an
  // empty medium.
  kv::hbq::WString text;
  bool given = linkportText(text);
  return RenderHookText(medium, given, text);
}

HRESULT CpzItemUI::renderOpc(FORMATETC*, STGMEDIUM* medium) {
  kv::hbq::WString text;
  bool given = opcText(text);
  return RenderHookText(medium, given, text);
}

// The text the clipboard texts render: the clipboard name, empty when there is none.
static HRESULT ClipboardText(CpzItemUI* item, kv::hbq::WString* text) {
  BSTR name = nullptr;
  HRESULT hr = item->clipboardName(&name);
  if (hr >= 0) *text = TextOf(name);
  BstrFree(name);
  return hr;
}

HRESULT CpzItemUI::renderText(FORMATETC*, STGMEDIUM* medium) {
  // A failing clipboardName returns before the medium is touched; the ANSI bytes get their ending
  // zero from the zero fill.
  kv::hbq::WString text;
  HRESULT hr = ClipboardText(this, &text);
  if (hr < 0) return hr;
  kv::hbq::String narrow = kv::hbq::WideToAnsi(text.c_str(), text.end());
  return RenderBlock(medium, narrow.length() + 1,
                     [&](char* bytes) { std::memcpy(bytes, narrow.c_str(), narrow.length()); });
}

HRESULT CpzItemUI::renderUnicodeText(FORMATETC*, STGMEDIUM* medium) {
  kv::hbq::WString text;
  HRESULT hr = ClipboardText(this, &text);
  if (hr < 0) return hr;
  return RenderWide(medium, text.c_str(), text.length());
}

}  // namespace pz
