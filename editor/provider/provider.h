// CpzProvider: the framework base of a provider, with every provider interface answered by
// default, the hooks a concrete provider overrides, the default-instance registry and the
// provider's string and icon caches.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "coretypes/stringbase.h"
#include "provider/commands.h"
#include "provider/comobject.h"
#include "provider/interfaces.h"
#include "provider/syncobject.h"

namespace pz {

class CpzProvider : public IpzProvider3,
                    public IpzQuestionableProvider,
                    public IpzpcExpert2,
                    public IpzObjectDeleter,
                    public IpzReportable,
                    public IpzTechSupport,
                    public CpzBatchPopupMenu,
                    public CpzBatchMenu,
                    public CpzBatchToolbar,
                    public CpzBatchCommand,
                    public virtual CKVComObjectRoot {
 public:
  static const InterfaceMapEntry* interfaceMap();

  // IpzProvider3
  HRESULT DK_STDCALL Initialize(IUnknown* site, Word, IUnknown* host, Word) override;
  HRESULT DK_STDCALL Terminate() override;
  HRESULT DK_STDCALL GetModuleValue(std::uint32_t* out) override;
  HRESULT DK_STDCALL SetModuleValue(std::uint32_t value) override;
  HRESULT DK_STDCALL Provider7(Word, Word, Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Provider8(Word, Word, Word, Word, Word, Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Provider9(Word x, std::uint32_t* out) override;
  HRESULT DK_STDCALL GetItemClasses(GUID** classes, std::uint32_t* count) override;
  HRESULT DK_STDCALL GetProviderInfo(PzProviderInfo* info) override;
  HRESULT DK_STDCALL Provider12(std::uint32_t* a, std::uint32_t* b, Word x) override;
  HRESULT DK_STDCALL CreateItemUI(const CKVIM* moniker, IUnknown* outer, IUnknown** out) override;
  HRESULT DK_STDCALL CreateSecondaryItemUI(const CKVIM* moniker, IUnknown* primary,
                                           std::uint32_t index, IUnknown* outer,
                                           IUnknown** out) override;
  HRESULT DK_STDCALL SetHostCallback(IUnknown* callback) override;
  HRESULT DK_STDCALL GetNameOf(const GUID* id, BSTR* out) override;
  HRESULT DK_STDCALL GetCommandDescriptors(PzCommandDescriptorRecord** array,
                                           std::uint32_t* count) override;
  HRESULT DK_STDCALL Provider18(Word x, IUnknown** out) override;
  HRESULT DK_STDCALL Provider19() override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Provider20(Word, Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL GetHostServices(IUnknown** out) override;
  HRESULT DK_STDCALL GetSite(IUnknown** out) override;

  // IpzQuestionableProvider
  HRESULT DK_STDCALL GetQuestionableItems(GUID** ids, std::uint32_t** values,
                                          std::uint32_t* count) override;

  // IpzpcExpert2: fixed answers of an expert that imports and exports nothing.
  HRESULT DK_STDCALL Expert3() override { return S_OK; }
  HRESULT DK_STDCALL GetExpertInfo(PzExpertInfo* info) override;
  HRESULT DK_STDCALL Expert5(Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert6(Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert7(Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert8(Word, Word, Word, Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert9(Word, Word, Word, Word, Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert10() override { return S_OK; }
  HRESULT DK_STDCALL Expert11(Word, const CKVIM*, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert12(Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert13(Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert14(Word, Word, Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert15(Word, Word, Word, Word, Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert16(Word, Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert17(Word, Word, Word, Word, Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert18(Word, Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Expert19() override { return S_OK; }
  HRESULT DK_STDCALL Expert20(Word) override { return Expert3(); }
  HRESULT DK_STDCALL Expert21(Word a, Word b) override;
  HRESULT DK_STDCALL Expert22(Word a, const std::uint32_t* itemNumber, Word c) override;
  HRESULT DK_STDCALL Expert23(Word, Word, Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Expert24(Word a, Word) override { return a != 0 ? PZ_E_UNSUPPORTED : S_OK; }

  // IpzObjectDeleter, IpzReportable, IpzTechSupport
  HRESULT DK_STDCALL Deleter3(Word, Word, Word) override { return S_OK; }
  HRESULT DK_STDCALL Deleter4(Word, Word, Word) override { return S_FALSE; }
  HRESULT DK_STDCALL Report3(Word, Word, Word, Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL ReportName(BSTR*) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL ReportIcon(std::uint32_t, HICON*) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Support3(Word, Word) override { return E_NOTIMPL; }
  HRESULT DK_STDCALL Support4(Word, Word, Word, Word) override { return E_NOTIMPL; }

  // Hooks, in slot order.
  virtual HICON loadIcon(std::uint32_t id);
  virtual void loadString(kv::hbq::WString& out, std::uint32_t id);
  virtual void fillStringTable() {}
  virtual void fillIconTable() {}
  virtual HRESULT questionableItems(std::vector<GUID>& ids, std::vector<std::uint32_t>& values) {
    return S_FALSE;
  }
  virtual HRESULT createItemUI(const CKVIM* moniker, IUnknown* outer, IUnknown** out) {
    return S_FALSE;
  }
  virtual HRESULT createSecondaryItemUI(const CKVIM* moniker, IUnknown* primary,
                                        std::uint32_t index, IUnknown* outer, IUnknown** out) {
    return S_FALSE;
  }
  virtual HRESULT itemClasses(std::vector<GUID>& classes) { return S_OK; }
  virtual HRESULT nameOf(const GUID* id, BSTR* out) { return E_FAIL; }
  virtual HRESULT commandDescriptors(std::vector<PzCommandDescriptor>& descriptors) {
    return S_OK;
  }
  virtual GUID* providerGuid(GUID* out) {
    *out = GUID_NULL;
    return out;
  }

  // The provider's own IpzProvider3, and its host objects, each with a reference for the
  // caller, or null: Terminate may clear them on another thread at any time.
  IpzProvider3* asProvider() { return this; }
  CkvComPtr<IUnknown> hostCallback() const;
  CkvComPtr<IpzHost> host() const;
  CkvComPtr<IpzSite> site() const;
  bool isDefaultInstance() const { return isDefaultInstance_; }

  // Text and icons of the default instance, or of the plug-in's own resources without one.
  static void loadStringAny(kv::hbq::WString& out, std::uint32_t id);
  static HICON loadIconAny(std::uint32_t id);

  // The default instance, or null. Call under ProviderLock.
  static CpzProvider* findProvider();
  // Makes provider a further instance; the default slot keeps the instance it named before
  // provider was built. Call under ProviderLock in the hold that built provider.
  static void registerInstance(CpzProvider* provider);
  // The default instance with one count held for the caller (release it through
  // asProvider()), or null; a default instance whose final release has begun counts as none.
  static CpzProvider* holdDefaultProvider();

  // The exported factory of a plug-in whose provider is CKVComObject<P>: newInstance makes a
  // further instance; otherwise the default instance, made when there is none. The answer is
  // the provider's IpzProvider in *out.
  template <class P>
  static HRESULT getProvider(std::int32_t newInstance, void** out);

  // The lock-protected part of the final release: empties the default slot while it names
  // this instance.
  void finalRelease();

 protected:
  CpzProvider();
  ~CpzProvider() override;

 private:
  template <class P>
  static HRESULT createProvider(void** out, bool furtherInstance);

  bool isDefaultInstance_ = true;
  // The slot's value before this instance was built, given back when it is registered as a
  // further instance.
  CpzProvider* previousDefault_ = nullptr;
  // Host threads read these while another initialises or terminates the provider. What those
  // two give up is released after the lock is left: a release may call back into the provider.
  mutable std::mutex hostLock_;
  IpzSite* site_ = nullptr;
  IpzHost* host_ = nullptr;
  IUnknown* hostCallback_ = nullptr;
  std::map<std::uint32_t, kv::hbq::WString> stringTable_;
  std::map<std::uint32_t, HICON> iconTable_;
  // Each table is filled exactly once; readers wait until the fill is complete.
  std::once_flag stringTableFilled_;
  std::once_flag iconTableFilled_;

 protected:
  std::map<std::uint32_t, kv::hbq::WString>& stringTable() { return stringTable_; }
  std::map<std::uint32_t, HICON>& iconTable() { return iconTable_; }
};

template <class P>
HRESULT CpzProvider::createProvider(void** out, bool furtherInstance) {
  CKVComObject<P>* provider = nullptr;
  HRESULT hr = CKVComObject<P>::CreateInstance(&provider);
  if (hr != S_OK) return hr;
  if (furtherInstance) registerInstance(provider);
  return provider->QueryInterface(IID_IpzProvider, out);
}

template <class P>
HRESULT CpzProvider::getProvider(std::int32_t newInstance, void** out) {
  Toolyard::CkvLockHolder hold(ProviderLock());
  if (!out) return E_POINTER;
  if (newInstance != 0) return createProvider<P>(out, true);
  *out = nullptr;
  if (CpzProvider* existing = findProvider(); existing && existing->tryAddRef()) {
    existing->asProvider()->QueryInterface(IID_IpzProvider, out);
    existing->asProvider()->Release();
    return S_OK;
  }
  return createProvider<P>(out, false);
}

}  // namespace pz
