// QueryInterface through interface maps against a hand-written switch on the IID, and the
// cost of building an item UI's popup menu of six records.
#include <benchmark/benchmark.h>

#include <atomic>

#include "provider/itemui.h"
#include "testprovider/testprovider.h"

namespace {

using namespace pz;

// An IID that matches none of HandWritten's switch cases, so its lookup there ends in
// E_NOINTERFACE and Query makes no Release call for it.
constexpr IID kMissing = MakeGuid("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");

// The reference: what a developer would write by hand for the same interfaces.
class HandWritten : public IpzItemUI5, public IpzStatusbar {
 public:
  // The switch on Data1 turns away any IID whose first field is not listed, with no 16-byte
  // comparison. Within a case, the full comparison decides. A first field that matches but a
  // comparison that fails breaks out to the same E_NOINTERFACE path.
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    switch (iid.Data1) {
      case 0x068ceea0:
      case 0x4c163c4a:
        // Both item-UI IIDs get the same IpzItemUI5 sub-object, and each success adds one count
        // before returning.
        if (iid == IID_IpzItemUI || iid == IID_IpzItemUI5) {
          *out = static_cast<IpzItemUI5*>(this);
          AddRef();
          return S_OK;
        }
        break;
      case 0xfbb9203c:
        if (iid == IID_IpzStatusbar) {
          *out = static_cast<IpzStatusbar*>(this);
          AddRef();
          return S_OK;
        }
        break;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Interlocked, as every object of the framework counts.
  std::uint32_t DK_STDCALL AddRef() override { return count_.fetch_add(1) + 1; }
  // Counts down without ever deleting, because the only instance is the function-local static in
  // SwitchObject.
  std::uint32_t DK_STDCALL Release() override { return count_.fetch_sub(1) - 1; }
// Each listed method becomes a stub returning E_NOTIMPL so that the class is concrete. Only the
// IUnknown methods are ever timed.
#define PZ_UNUSED(name, ...) \
  HRESULT DK_STDCALL name(__VA_ARGS__) override { return E_NOTIMPL; }
  PZ_UNUSED(GetName, BSTR*) PZ_UNUSED(ItemUI4, Word) PZ_UNUSED(GetIcon, std::uint32_t, HICON*)
  PZ_UNUSED(GetId, GUID*) PZ_UNUSED(ItemUI7, Word, CKVIM**, std::uint32_t*)
  PZ_UNUSED(ItemUI8, Word, Word, Word, Word, Word, Word, std::uint32_t*)
  PZ_UNUSED(GetData, FORMATETC*, STGMEDIUM*) PZ_UNUSED(EnumFormatEtc, std::uint32_t, IEnumFORMATETC**)
  PZ_UNUSED(QueryGetData, FORMATETC*) PZ_UNUSED(Execute, CpzCommandId)
  PZ_UNUSED(BuildPopupMenu, std::uint32_t, IUnknown*) PZ_UNUSED(BuildMenu, std::uint32_t, IUnknown*)
  PZ_UNUSED(BuildStatusbar, std::uint32_t, IUnknown*) PZ_UNUSED(BuildToolbar, std::uint32_t, IUnknown*)
  PZ_UNUSED(GetFlags, std::uint32_t*) PZ_UNUSED(SetFlags, std::uint32_t) PZ_UNUSED(Notify, std::uint32_t, Word)
  PZ_UNUSED(OnKey, std::uint32_t, std::uint32_t, Word) PZ_UNUSED(GetHelp, std::uint32_t, BSTR*, std::uint32_t*)
  PZ_UNUSED(QueryStatus, CpzCommandStatus*) PZ_UNUSED(ItemUI23, Word) PZ_UNUSED(Delete, std::int32_t)
  PZ_UNUSED(ItemUI25, IUnknown**) PZ_UNUSED(ItemUI26, std::uint32_t*, std::uint32_t*)
  PZ_UNUSED(ItemUI27, std::uint32_t*, std::uint32_t*) PZ_UNUSED(ItemUI28, Word, Word, Word)
  PZ_UNUSED(GetValues, Word, std::uint32_t**, std::uint32_t*) PZ_UNUSED(GetMoniker, CKVIM*)
  PZ_UNUSED(ItemUI31, Word, Word*) PZ_UNUSED(ItemUI32, Word, Word*) PZ_UNUSED(ItemUI33, Word)
  PZ_UNUSED(ItemUI34, Word, Word) PZ_UNUSED(ItemUI35, Word, Word) PZ_UNUSED(ItemUI36, Word)
  PZ_UNUSED(ItemUI37, Word, Word) PZ_UNUSED(ItemUI38, Word*) PZ_UNUSED(ItemUI39)
  PZ_UNUSED(ItemUI40, std::uint32_t*, std::uint32_t*) PZ_UNUSED(GetAttributes, IpzEnumItemUIAttributes**)
  PZ_UNUSED(ItemUI42, Word) PZ_UNUSED(ItemUI43, Word) PZ_UNUSED(ItemUI44, Word, Word*)
  PZ_UNUSED(GetProvider, IUnknown**) PZ_UNUSED(ItemUI46, Word) PZ_UNUSED(ItemUI47, Word, Word)
  PZ_UNUSED(ItemUI48, Word) PZ_UNUSED(BuildStatusbarInto, std::uint32_t, IUnknown*)
#undef PZ_UNUSED

 private:
  // Starts at 1 for the static instance. Each successful query adds one, and Query's Release takes
  // it off again.
  std::atomic<std::uint32_t> count_{1};
};

// Each iteration makes one QueryInterface call. On S_OK it releases the returned pointer, so the
// object's count is the same at the end of every iteration as at the start.
void Query(benchmark::State& state, IUnknown* object, const IID& iid) {
  for (auto _ : state) {
    // Through the vtable, as the host calls: the compiler may not see the object's class.
    IUnknown* target = object;
    benchmark::DoNotOptimize(target);
    void* out = nullptr;
    HRESULT hr = target->QueryInterface(iid, &out);
    // Marks the result as used, so that the store into out and the call that makes it are kept.
    benchmark::DoNotOptimize(out);
    // Any other result leaves out untouched by this loop, and nothing is released.
    if (hr == S_OK) static_cast<IUnknown*>(out)->Release();
  }
}

IUnknown* MapObject() {
  // Built once and shared by the three map benchmarks. CreateInstance hands it out with count 0,
  // so the AddRef here holds it at 1. Each iteration's AddRef and Release pair therefore never
  // reaches 0 and never deletes it.
  static CKVComObject<CpzItemUI>* object = [] {
    CKVComObject<CpzItemUI>* made = nullptr;
    CKVComObject<CpzItemUI>::CreateInstance(&made);
    made->AddRef();
    return made;
  }();
  // Goes through one named base first, so that the conversion to IUnknown picks a single
  // sub-object.
  return static_cast<IpzItemUI5*>(object);
}

IUnknown* SwitchObject() {
  static HandWritten object;
  // HandWritten has both IpzItemUI5 and IpzStatusbar as bases, so one is named before the
  // conversion to IUnknown.
  return static_cast<IpzItemUI5*>(&object);
}

void BM_MapFirst(benchmark::State& s) { Query(s, MapObject(), IID_IpzItemUI); }
void BM_SwitchFirst(benchmark::State& s) { Query(s, SwitchObject(), IID_IpzItemUI); }
void BM_MapChained(benchmark::State& s) { Query(s, MapObject(), IID_IpzStatusbar); }
void BM_SwitchChained(benchmark::State& s) { Query(s, SwitchObject(), IID_IpzStatusbar); }
void BM_MapMissing(benchmark::State& s) { Query(s, MapObject(), kMissing); }
void BM_SwitchMissing(benchmark::State& s) { Query(s, SwitchObject(), kMissing); }
BENCHMARK(BM_MapFirst);
BENCHMARK(BM_SwitchFirst);
BENCHMARK(BM_MapChained);
BENCHMARK(BM_SwitchChained);
BENCHMARK(BM_MapMissing);
BENCHMARK(BM_SwitchMissing);

// A menu target that takes records and keeps nothing.
class CountingMenu : public IpzMenuTarget {
 public:
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    *out = this;
    return S_OK;
  }
  // Fixed results, since the menu lives on BM_SixRecordPopupMenu's stack and outlives every call
  // on it.
  std::uint32_t DK_STDCALL AddRef() override { return 1; }
  std::uint32_t DK_STDCALL Release() override { return 1; }
  HRESULT DK_STDCALL AddItem(const PzMenuItemRecord* item) override {
    // Reads a field of each record so that the record passed in is really looked at, then counts
    // it.
    benchmark::DoNotOptimize(item->mask);
    ++items;
    return S_OK;
  }
  HRESULT DK_STDCALL AddItemWithSelection(const PzMenuItemRecord* item, IEnumKVIM*) override {
    // Records passed with a selection are counted the same way; the selection is ignored.
    return AddItem(item);
  }
  std::size_t items = 0;
};

void BM_SixRecordPopupMenu(benchmark::State& state) {
  CKVComObject<testprovider::TestProvider>* provider = nullptr;
  // The provider comes back with count 0, and the AddRef holds it at 1 until the Release at the
  // end.
  CKVComObject<testprovider::TestProvider>::CreateInstance(&provider);
  provider->AddRef();
  CKVIM moniker;
  MonikerInit(&moniker);
  moniker.provider = testprovider::kProviderGuid;
  moniker.itemNumber = 1;
  moniker.itemClass = testprovider::kFolderClass;
  IUnknown* item = nullptr;
  // The moniker names item 1 of the folder class of the test provider. The created UI comes back
  // in item, and the QueryInterface below gets its IpzItemUI5 pointer, which holds a count of its
  // own.
  provider->CreateItemUI(&moniker, nullptr, &item);
  IpzItemUI5* itemUI = nullptr;
  item->QueryInterface(IID_IpzItemUI5, reinterpret_cast<void**>(&itemUI));
  CountingMenu menu;
  for (auto _ : state) itemUI->BuildPopupMenu(0, &menu);
  // The average number of records per build, for example 6000 counted over 1000 iterations gives
  // 6.
  state.counters["records"] = benchmark::Counter(static_cast<double>(menu.items) /
                                                 static_cast<double>(state.iterations()));
  // Releases the QueryInterface result, then the created item, then the provider that made it.
  itemUI->Release();
  item->Release();
  provider->Release();
}
BENCHMARK(BM_SixRecordPopupMenu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
