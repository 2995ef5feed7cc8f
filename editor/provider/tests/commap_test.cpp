// Interface maps and the object wrappers: lookup order, chain and blind entries, counts,
// aggregation.
#include <gtest/gtest.h>

#include "provider/comobject.h"

namespace pz {
namespace {

// These IIDs share every field but the last byte, so only a lookup that compares the whole IID
// tells them apart.
constexpr IID kIidA = MakeGuid("{00000001-0000-0000-0000-000000000001}");
constexpr IID kIidB = MakeGuid("{00000001-0000-0000-0000-000000000002}");
constexpr IID kIidC = MakeGuid("{00000001-0000-0000-0000-000000000003}");
constexpr IID kIidFailing = MakeGuid("{00000001-0000-0000-0000-000000000004}");
constexpr IID kIidUnknownToAll = MakeGuid("{00000001-0000-0000-0000-000000000005}");
constexpr IID kIidOld = MakeGuid("{00000001-0000-0000-0000-000000000006}");

// The three interfaces add no methods; they differ only in the IIDs mapped to them and in the
// address of their base subobject inside Probe, which is what the tests compare.
struct IA : IUnknown {};
struct IB : IUnknown {};
struct IC : IUnknown {};

// An embedded class reached by a chain entry.
class Embedded : public IC, public virtual CKVComObjectRoot {
 public:
  // Reached from Probe through ChainEntryFor, this map is walked with Probe's Embedded subobject,
  // so kIidC answers with the IC base inside the outer object, as AnswersByTable expects.
  static const InterfaceMapEntry* interfaceMap() {
    static const InterfaceMapEntry map[] = {OffsetEntryFor<IC, Embedded>(kIidC), kEndOfMap};
    return map;
  }
};

// The failing named entry's own result, distinct from every result the walk makes itself.
int gBlindCalls = 0;
// With a null IID this entry is called for every IID that reaches it; its E_FAIL does not end the
// walk, and the counter records each call.
HRESULT BlindFailing(void*, const IID&, void**, std::uintptr_t) {
  ++gBlindCalls;
  return E_FAIL;
}
// AnswersByTable expects this exact result for kIidFailing, which shows that a named entry's
// failure is returned as is and ends the walk before the later offset entry for kIidFailing.
constexpr HRESULT E_ACCESSDENIED_TEST = static_cast<HRESULT>(0x80070005);
HRESULT NamedFailing(void*, const IID&, void**, std::uintptr_t) { return E_ACCESSDENIED_TEST; }

// Order in the map decides each answer: IID_IUnknown takes the first entry (IA), kIidOld shares IA
// with kIidA, and kIidB is reached only after the blind entry, the chain and the named failing
// entry.
class Probe : public IA, public IB, public Embedded, public virtual CKVComObjectRoot {
 public:
  static const InterfaceMapEntry* interfaceMap() {
    static const InterfaceMapEntry map[] = {
        OffsetEntryFor<IA, Probe>(kIidA),
        OffsetEntryFor<IA, Probe>(kIidOld),
        {nullptr, 0, &BlindFailing},
        ChainEntryFor<Embedded, Probe>(),
        {&kIidFailing, 0, &NamedFailing},
        OffsetEntryFor<IB, Probe>(kIidB),
        OffsetEntryFor<IB, Probe>(kIidFailing),
        kEndOfMap,
    };
    return map;
  }
};

// CreateInstance leaves the count at 0; each successful query adds one, so the count climbs 1 to 5
// over the five answered IIDs, while failures add nothing and give a null pointer.
TEST(InterfaceMap, AnswersByTable) {
  CKVComObject<Probe>* object = nullptr;
  ASSERT_EQ(S_OK, CKVComObject<Probe>::CreateInstance(&object));
  EXPECT_EQ(0, object->refCount());
  struct Case {
    const IID* iid;
    HRESULT result;
    void* expected;
    int countAfter;
  } cases[] = {
      {&IID_IUnknown, S_OK, static_cast<IA*>(object), 1},
      {&kIidA, S_OK, static_cast<IA*>(object), 2},
      {&kIidOld, S_OK, static_cast<IA*>(object), 3},
      {&kIidC, S_OK, static_cast<IC*>(object), 4},
      {&kIidB, S_OK, static_cast<IB*>(object), 5},
      {&kIidFailing, E_ACCESSDENIED_TEST, nullptr, 5},
      {&kIidUnknownToAll, E_NOINTERFACE, nullptr, 5},
  };
  for (const Case& c : cases) {
    // The non-null start value shows that a failing query writes null rather than leaving the
    // output alone.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(c.result, object->QueryInterface(*c.iid, &out));
    EXPECT_EQ(c.expected, out);
    EXPECT_EQ(c.countAfter, object->refCount());
  }
  EXPECT_EQ(E_POINTER, object->QueryInterface(kIidA, nullptr));
  // The five references taken above: four released here, and the fifth, through IA, returns 0 and
  // destroys the object.
  for (int i = 0; i < 4; ++i) object->Release();
  EXPECT_EQ(0u, static_cast<IA*>(object)->Release());
}

// kIidA matches the first entry and never reaches the blind entry; kIidB passes the blind entry,
// the chain (Embedded knows no IB) and the named entry for kIidFailing, so the blind function runs
// exactly once.
TEST(InterfaceMap, BlindEntriesAreTriedForEveryIidThatReachesThem) {
  CKVComObject<Probe>* object = nullptr;
  ASSERT_EQ(S_OK, CKVComObject<Probe>::CreateInstance(&object));
  // The held reference keeps the object alive while each answered pointer is released again.
  CkvComPtr<IA> hold(object);
  gBlindCalls = 0;
  void* out = nullptr;
  object->QueryInterface(kIidA, &out);  // answered before the blind entry
  static_cast<IA*>(out)->Release();
  EXPECT_EQ(0, gBlindCalls);
  object->QueryInterface(kIidB, &out);  // the blind entry fails, the walk goes on
  static_cast<IB*>(out)->Release();
  EXPECT_EQ(1, gBlindCalls);
}

// A map of offset and chain entries only: the wrapper's read-once form must answer exactly as
// the walk does.
class FlatProbe : public IA, public IB, public Embedded, public virtual CKVComObjectRoot {
 public:
  // With no function entries the read-once form must return what the walk does; kIidB appears
  // twice and the IB entry, listed first, wins.
  static const InterfaceMapEntry* interfaceMap() {
    static const InterfaceMapEntry map[] = {
        OffsetEntryFor<IA, FlatProbe>(kIidA),
        ChainEntryFor<Embedded, FlatProbe>(),
        OffsetEntryFor<IB, FlatProbe>(kIidB),
        OffsetEntryFor<IA, FlatProbe>(kIidB),  // never reached: the first kIidB answers
        kEndOfMap,
    };
    return map;
  }
};

TEST(InterfaceMap, ReadOnceFormAnswersAsTheWalk) {
  CKVComObject<FlatProbe>* object = nullptr;
  ASSERT_EQ(S_OK, CKVComObject<FlatProbe>::CreateInstance(&object));
  CkvComPtr<IA> hold(object);
  // Same first field as kIidA, different remainder.
  constexpr IID kNearA = MakeGuid("{00000001-0000-0000-0000-0000000000FF}");
  // kIidOld is absent from this map, so it, kNearA and kIidUnknownToAll all take the no-match
  // path; kNearA would match if only the first field were compared.
  for (const IID* iid : {&IID_IUnknown, &kIidA, &kIidB, &kIidC, &kIidOld, &kNearA, &kIidUnknownToAll}) {
    void* walked = nullptr;
    void* flat = nullptr;
    HRESULT walkResult = QueryInterfaceFromMap(static_cast<FlatProbe*>(object), FlatProbe::interfaceMap(), *iid, &walked);
    HRESULT flatResult = object->QueryInterface(*iid, &flat);
    EXPECT_EQ(walkResult, flatResult);
    EXPECT_EQ(walked, flat);
    if (walked) static_cast<IUnknown*>(walked)->Release();
    if (flat) static_cast<IUnknown*>(flat)->Release();
  }
  // Every reference added by either path was released, leaving only the one held by hold.
  EXPECT_EQ(1, object->refCount());
  EXPECT_EQ(E_POINTER, object->QueryInterface(kIidA, nullptr));
}

class ThrowingConstruction : public IA, public virtual CKVComObjectRoot {
 public:
  ThrowingConstruction() { throw std::runtime_error("construction fails"); }
  // Borrows Probe's map only so the wrapper has one to name.
  static const InterfaceMapEntry* interfaceMap() { return Probe::interfaceMap(); }
};

// The output starts non-null so the test shows that a throwing constructor makes CreateInstance
// clear it as well as return E_OUTOFMEMORY.
TEST(ComObject, FailedConstructionGivesOutOfMemoryAndNoObject) {
  CKVComObject<ThrowingConstruction>* object = reinterpret_cast<CKVComObject<ThrowingConstruction>*>(0x1);
  EXPECT_EQ(E_OUTOFMEMORY, CKVComObject<ThrowingConstruction>::CreateInstance(&object));
  EXPECT_EQ(nullptr, object);
}

// An outer object that knows only IUnknown and counts its references.
class Outer : public IUnknown {
 public:
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (iid == IID_IUnknown) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t DK_STDCALL AddRef() override { return ++count; }
  std::uint32_t DK_STDCALL Release() override { return --count; }
  // Starts at 1 for the test's own reference; AddRef and Release only count and never delete,
  // since the object lives on the stack.
  std::uint32_t count = 1;
};

// Not aggregated, the poly object is its own identity: counts run 1 after the IUnknown query, 2
// after kIidB on the contained object, 3 after the IUnknown query through b, then back to 1, and
// the last Release returns 0.
TEST(PolyObject, OwnIdentityWhenNotAggregated) {
  CKVComPolyObject<Probe>* poly = nullptr;
  ASSERT_EQ(S_OK, CKVComPolyObject<Probe>::CreateInstance(nullptr, &poly));
  EXPECT_EQ(0, poly->refCount());
  void* out = nullptr;
  ASSERT_EQ(S_OK, poly->QueryInterface(IID_IUnknown, &out));
  EXPECT_EQ(static_cast<IUnknown*>(poly), out);
  // The contained object forwards its count to the poly object.
  IB* b = nullptr;
  ASSERT_EQ(S_OK, poly->QueryInterface(kIidB, reinterpret_cast<void**>(&b)));
  EXPECT_EQ(static_cast<IB*>(&poly->contained), b);
  EXPECT_EQ(2, poly->refCount());
  void* viaContained = nullptr;
  ASSERT_EQ(S_OK, b->QueryInterface(IID_IUnknown, &viaContained));
  EXPECT_EQ(static_cast<IUnknown*>(poly), viaContained);
  static_cast<IUnknown*>(viaContained)->Release();
  b->Release();
  EXPECT_EQ(E_POINTER, poly->QueryInterface(IID_IUnknown, nullptr));
  EXPECT_EQ(0u, poly->Release());
}

// Aggregated, references taken through the contained object land on outer: 2 after kIidA, 3 and
// back to 2 around the kIidC query, 3 for the IUnknown answer, then the two releases bring it back
// to 1.
TEST(PolyObject, AggregatedObjectAnswersWhatTheOuterDoesNotKnow) {
  Outer outer;
  CKVComPolyObject<Probe>* poly = nullptr;
  ASSERT_EQ(S_OK, CKVComPolyObject<Probe>::CreateInstance(&outer, &poly));
  CkvComPtr<IUnknown> inner(poly);
  IA* a = nullptr;
  ASSERT_EQ(S_OK, poly->QueryInterface(kIidA, reinterpret_cast<void**>(&a)));
  EXPECT_EQ(2u, outer.count);  // counted on the outer object
  void* out = nullptr;
  EXPECT_EQ(S_OK, a->QueryInterface(kIidC, &out));  // the outer fails; the own map answers
  EXPECT_EQ(static_cast<IC*>(&poly->contained), out);
  static_cast<IC*>(out)->Release();
  EXPECT_EQ(S_OK, a->QueryInterface(IID_IUnknown, &out));  // identity is the outer's
  EXPECT_EQ(&outer, out);
  outer.Release();
  a->Release();
  EXPECT_EQ(1u, outer.count);
}

}  // namespace
}  // namespace pz
