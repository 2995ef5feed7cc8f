// CpzItemUI: the framework base of every item UI, with its interfaces answered by default,
// its configuration fields, its clipboard data and the hooks a concrete item UI overrides.
#pragma once

#include <cstdint>
#include <vector>

#include "coretypes/stringbase.h"
#include "provider/commands.h"
#include "provider/comobject.h"
#include "provider/interfaces.h"

namespace pz {

class CpzProvider;

// The names of the framework's clipboard formats, registered on first use.
struct ClipboardFormats {
  std::uint16_t praxo;        // "KvPraxo": the item id
  std::uint16_t praxoKvim;    // "KvPraxo_KVIM": the moniker text
  std::uint16_t linkport;     // "KvLinkport"
  std::uint16_t opc;          // "KvOPC"
};
const ClipboardFormats& RegisteredClipboardFormats();

inline constexpr std::uint32_t kDeleteKeyDeletes = 0x2;  // flags bit 1
// kKeyDownMessage and kDeleteKey gate the Delete stage of OnKey; kShiftKey and kControlKey are the
// keys whose state OnKey asks the desktop for.
inline constexpr std::uint32_t kKeyDownMessage = 0x100;
inline constexpr std::uint32_t kDeleteKey = 46;
inline constexpr int kShiftKey = 16;
inline constexpr int kControlKey = 17;

using AttributeList = std::vector<CkvComPtr<IpzItemUIAttribute>>;

// A concrete item UI derives from this class, sets the protected configuration in its constructor
// and overrides hooks; the COM methods answer from that configuration and call the hooks.
// CKVComObjectRoot is a virtual base, so there is one root however many bases lead to it.
class CpzItemUI : public IpzItemUI5,
                  public IpzBindable,
                  public IpzPersistableItem2,
                  public IpzReportable,
                  public IpzTechSupport,
                  public CpzCommand,
                  public CpzPopupMenu,
                  public CpzMenu,
                  public CpzToolbar,
                  public CpzStatusbar,
                  public virtual CKVComObjectRoot {
 public:
  static const InterfaceMapEntry* interfaceMap();

  CpzItemUI();
  ~CpzItemUI() override;

  // IpzItemUI5
  HRESULT DK_STDCALL GetName(BSTR*) override { return S_FALSE; }
  // Each one-line method here answers with a fixed code that a subclass may override.
  HRESULT DK_STDCALL ItemUI4(Word) override { return S_FALSE; }
  HRESULT DK_STDCALL GetIcon(std::uint32_t kind, HICON* out) override;
  HRESULT DK_STDCALL GetId(GUID* out) override;
  HRESULT DK_STDCALL ItemUI7(Word flags, CKVIM** monikers, std::uint32_t* count) override;
  HRESULT DK_STDCALL ItemUI8(Word, Word, Word, Word, Word, Word, std::uint32_t* out) override;
  HRESULT DK_STDCALL GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT DK_STDCALL EnumFormatEtc(std::uint32_t direction, IEnumFORMATETC** out) override;
  HRESULT DK_STDCALL QueryGetData(FORMATETC* format) override;
  // Execute, the Build methods and QueryStatus forward to the chained command and menu bases, so
  // those bases, not these methods, carry the behaviour.
  HRESULT DK_STDCALL Execute(CpzCommandId command) override { return ExecuteCommand(command); }
  HRESULT DK_STDCALL BuildPopupMenu(std::uint32_t flags, IUnknown* target) override {
    return BuildPopupMenuInto(flags, target);
  }
  HRESULT DK_STDCALL BuildMenu(std::uint32_t flags, IUnknown* target) override {
    return BuildMenuInto(flags, target);
  }
  HRESULT DK_STDCALL BuildStatusbar(std::uint32_t flags, IUnknown* target) override {
    return BuildStatusbarInto(flags, target);
  }
  HRESULT DK_STDCALL BuildToolbar(std::uint32_t flags, IUnknown* target) override {
    return BuildToolbarInto(flags, target);
  }
  HRESULT DK_STDCALL GetFlags(std::uint32_t* out) override;
  HRESULT DK_STDCALL SetFlags(std::uint32_t flags) override;
  HRESULT DK_STDCALL Notify(std::uint32_t code, Word value) override;
  HRESULT DK_STDCALL OnKey(std::uint32_t message, std::uint32_t key, Word x) override;
  HRESULT DK_STDCALL GetHelp(std::uint32_t kind, BSTR* text, std::uint32_t* number) override;
  HRESULT DK_STDCALL QueryStatus(CpzCommandStatus* status) override {
    return QueryCommandStatus(status);
  }
  HRESULT DK_STDCALL ItemUI23(Word) override { return S_FALSE; }
  // Any nonzero value asks deleteItem with true.
  HRESULT DK_STDCALL Delete(std::int32_t value) override { return deleteItem(value != 0); }
  HRESULT DK_STDCALL ItemUI25(IUnknown**) override { return E_FAIL; }
  HRESULT DK_STDCALL ItemUI26(std::uint32_t* a, std::uint32_t* b) override;
  HRESULT DK_STDCALL ItemUI27(std::uint32_t* a, std::uint32_t* b) override;
  HRESULT DK_STDCALL ItemUI28(Word, Word, Word) override { return S_FALSE; }
  HRESULT DK_STDCALL GetValues(Word x, std::uint32_t** values, std::uint32_t* count) override;
  HRESULT DK_STDCALL GetMoniker(CKVIM* out) override;
  HRESULT DK_STDCALL ItemUI31(Word, Word* out) override;
  HRESULT DK_STDCALL ItemUI32(Word, Word* out) override;
  HRESULT DK_STDCALL ItemUI33(Word) override { return S_FALSE; }
  HRESULT DK_STDCALL ItemUI34(Word, Word) override { return S_FALSE; }
  HRESULT DK_STDCALL ItemUI35(Word, Word) override { return S_FALSE; }
  HRESULT DK_STDCALL ItemUI36(Word) override { return S_FALSE; }
  HRESULT DK_STDCALL ItemUI37(Word, Word) override { return S_FALSE; }
  HRESULT DK_STDCALL ItemUI38(Word* out) override;
  HRESULT DK_STDCALL ItemUI39() override { return S_OK; }
  HRESULT DK_STDCALL ItemUI40(std::uint32_t* a, std::uint32_t* b) override;
  HRESULT DK_STDCALL GetAttributes(IpzEnumItemUIAttributes** out) override;
  HRESULT DK_STDCALL ItemUI42(Word) override { return S_OK; }
  HRESULT DK_STDCALL ItemUI43(Word) override { return S_OK; }
  HRESULT DK_STDCALL ItemUI44(Word, Word* out) override;
  HRESULT DK_STDCALL GetProvider(IUnknown** out) override;
  HRESULT DK_STDCALL ItemUI46(Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL ItemUI47(Word, Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL ItemUI48(Word) override { return E_NOTIMPL; }

  // IpzBindable, IpzPersistableItem2, IpzReportable, IpzTechSupport
  HRESULT DK_STDCALL GetBoundMoniker(CKVIM* out) override { return GetMoniker(out); }
  HRESULT DK_STDCALL Bindable4(Word* out) override;
  HRESULT DK_STDCALL Bindable5(Word) override { return S_FALSE; }
  HRESULT DK_STDCALL Bindable6() override { return S_OK; }
  HRESULT DK_STDCALL Persist3() override { return S_FALSE; }
  HRESULT DK_STDCALL Persist4() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Persist5() override { return S_FALSE; }
  HRESULT DK_STDCALL Persist6() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Report3(Word, Word, Word, Word) override { return E_NOTIMPL; }
  // ReportName, ReportIcon and, through clipboardName, the clipboard text all follow GetName or
  // GetIcon, so an override of those changes them too.
  HRESULT DK_STDCALL ReportName(BSTR* out) override { return GetName(out); }
  HRESULT DK_STDCALL ReportIcon(std::uint32_t kind, HICON* out) override {
    return GetIcon(kind, out);
  }
  HRESULT DK_STDCALL Support3(Word, Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Support4(Word, Word, Word, Word) override { return E_NOTIMPL; }

  // Hooks, in slot order.
  virtual void onCreated(IUnknown* item) {}
  // An override that skips this base keeps id_ at GUID_NULL and provider_ empty, since only it
  // sets them.
  virtual HRESULT initialize(const GUID* id, CpzProvider* provider);
  // notify8 sits here in slot order, yet Notify routes each code to the hook of its own number.
  virtual void notify0(Word value) {}
  virtual void notify8(Word value) {}
  virtual void notify1(Word value) {}
  virtual void notify2(Word value) {}
  virtual void notify3(Word value) {}
  virtual void notify4(Word value) {}
  virtual void notify5(Word value) {}
  // Returning false makes Notify answer E_FAIL.
  virtual bool notify6(Word value) { return true; }
  virtual void notify7(Word value) {}
  // Reached from Delete and from the Delete key in OnKey; an answer other than S_FALSE stops
  // OnKey.
  virtual HRESULT deleteItem(bool fromKey);
  virtual void itemHook1(Word x) {}
  virtual void itemHook2(Word x) {}
  virtual kv::hbq::WString defaultText(Word x) { return kv::hbq::WString(); }
  virtual void onInitialized() {}
  // Gates the second stage of OnKey; false, the default, means keys go only to the Delete
  // handling.
  virtual bool handlesKeys() { return false; }
  // Reached from OnKey only when handlesKeys is true, where this default answers S_FALSE, so the
  // key counts as not handled.
  virtual HRESULT onKeyHook(std::uint32_t message, std::uint32_t key, std::uint32_t modifiers) {
    return handlesKeys() ? S_FALSE : E_NOTIMPL;
  }
  // Fills the list GetValues hands out; a negative result makes GetValues return it with its
  // outputs unwritten.
  virtual HRESULT values(Word x, std::vector<std::uint32_t>& list) { return S_OK; }
  virtual void onInitializing() {}
  // Called by GetData for the matching format id.
  virtual HRESULT renderId(FORMATETC* format, STGMEDIUM* medium);
  virtual HRESULT renderMonikerText(FORMATETC* format, STGMEDIUM* medium);
  virtual HRESULT renderLinkport(FORMATETC* format, STGMEDIUM* medium);
  virtual HRESULT renderOpc(FORMATETC* format, STGMEDIUM* medium);
  virtual HRESULT renderText(FORMATETC* format, STGMEDIUM* medium);
  virtual HRESULT renderUnicodeText(FORMATETC* format, STGMEDIUM* medium);
  // Its BSTR is freed by the text renderers after use; a null one renders as empty text.
  virtual HRESULT clipboardName(BSTR* out) { return GetName(out); }
  // True means out holds the text to render; false makes the render E_FAIL.
  virtual bool linkportText(kv::hbq::WString& out) { return false; }
  // Decides whether GetData, QueryGetData and EnumFormatEtc offer the linkport format at all.
  virtual bool hasLinkportData() { return linkportData; }
  virtual bool opcText(kv::hbq::WString& out) { return false; }
  virtual bool hasOpcData() { return opcData; }
  // Appending nothing makes GetAttributes answer S_FALSE; a bad_alloc thrown here becomes
  // E_OUTOFMEMORY.
  virtual void fillAttributes(AttributeList& list) {}
  virtual HRESULT lastHook(Word x, Word y) { return S_FALSE; }

  // What item infos need of the item UI.
  CKVIM* moniker() { return &moniker_; }
  void setPrimaryItem(IpzItemUI5* primary) { primaryItem = primary; }
  CpzProvider* provider() const;
  const GUID& id() const { return id_; }

 protected:
  // Configuration a subclass sets in its constructor.
  std::uint32_t flags = 0x10;
  // Indexed by the kind of GetIcon; -1 means no icon of that kind.
  std::int32_t iconIds[4] = {-1, -1, -1, -1};
  // Zero switches off help kind 3.
  std::uint32_t help3Number = 0;
  // Left empty, it is filled with the module path on the first kind 3 query.
  kv::hbq::WString help3Text;
  // An empty text makes help kind 0 answer S_FALSE; help1Text does the same for kind 1.
  kv::hbq::WString help0Text;
  kv::hbq::WString help1Text;
  std::uint32_t help0Number = 0;
  std::uint32_t help1Number = 0;
  // The default answers of hasLinkportData and hasOpcData.
  bool linkportData = false;
  bool opcData = false;
  // The primary item UI of this item, not counted.
  IpzItemUI5* primaryItem = nullptr;

 private:
  // Set by initialize, GUID_NULL for a null id; GetId and the praxo clipboard format hand it out.
  GUID id_ = GUID_NULL;
  // Owned by the item UI from construction to destruction; GetMoniker copies it out and deleteItem
  // passes it to the host callback.
  CKVIM moniker_;
  // The provider that made the item UI, counted: the host may end and release the provider
  // while it still holds the item UI.
  CkvComPtr<IpzProvider3> provider_;
};

}  // namespace pz
