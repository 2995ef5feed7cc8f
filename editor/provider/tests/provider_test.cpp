// The provider base's defaults and its array answers, on providers that add little or that
// answer badly.
#include <gtest/gtest.h>

#include <stdexcept>

#include "com/taskallocator.h"
#include "provider/provider.h"

namespace pz {
namespace {

// Overrides nothing, so every answer below is the base's default.
class BareProvider : public CpzProvider {};

// Questionable items as a table of cases decides them.
class QuestionableProvider : public CpzProvider {
 public:
  // Each mode drives one outcome of the hook: a throw, id and value lists of unequal length,
  // S_FALSE with one pair, or two pairs that succeed.
  enum class Mode { kThrow, kUneven, kFalse, kTwo };
  Mode mode = Mode::kTwo;
  HRESULT questionableItems(std::vector<GUID>& ids, std::vector<std::uint32_t>& values) override {
    switch (mode) {
      case Mode::kThrow:
        throw std::runtime_error("hook fails");
      case Mode::kUneven:
        ids.resize(2);
        values.resize(1);
        return S_OK;
      case Mode::kFalse:
        ids.resize(1);
        values.resize(1);
        return S_FALSE;
      case Mode::kTwo:
        ids = {IID_IpzProvider, IID_IpzProvider3};
        values = {5, 6};
        return S_OK;
    }
    return S_OK;
  }
};

// The returned pointer holds the reference; the raw object pointer reaches members outside the
// interface, such as loadString and mode.
template <class P>
CkvComPtr<IpzProvider3> Make(CKVComObject<P>** object) {
  EXPECT_EQ(S_OK, CKVComObject<P>::CreateInstance(object));
  return CkvComPtr<IpzProvider3>(*object);
}

// The defaults differ per call: GetItemClasses returns S_FALSE and leaves both outputs at their
// start values, while GetCommandDescriptors returns S_FALSE but writes null and 0.
TEST(ProviderDefaults, EmptyAnswersLeaveOutputsAlone) {
  CKVComObject<BareProvider>* object = nullptr;
  CkvComPtr<IpzProvider3> provider = Make(&object);
  GUID* classes = reinterpret_cast<GUID*>(0x10);
  std::uint32_t count = 77;
  EXPECT_EQ(S_FALSE, provider->GetItemClasses(&classes, &count));
  EXPECT_EQ(reinterpret_cast<GUID*>(0x10), classes);
  EXPECT_EQ(77u, count);
  PzCommandDescriptorRecord* records = reinterpret_cast<PzCommandDescriptorRecord*>(0x10);
  EXPECT_EQ(S_FALSE, provider->GetCommandDescriptors(&records, &count));
  EXPECT_EQ(nullptr, records);
  EXPECT_EQ(0u, count);
  BSTR name = nullptr;
  EXPECT_EQ(E_FAIL, provider->GetNameOf(&IID_IpzProvider, &name));
  IUnknown* out = reinterpret_cast<IUnknown*>(0x10);
  CKVIM moniker{};
  EXPECT_EQ(S_FALSE, provider->CreateItemUI(&moniker, nullptr, &out));
  PzProviderInfo info{};
  EXPECT_EQ(S_OK, provider->GetProviderInfo(&info));
  EXPECT_TRUE(info.provider == GUID_NULL);
  EXPECT_EQ(E_POINTER, provider->GetProviderInfo(nullptr));
  EXPECT_EQ(E_POINTER, provider->Initialize(nullptr, 0, provider.get(), 0));
  EXPECT_EQ(E_POINTER, provider->GetHostServices(nullptr));
  EXPECT_EQ(S_OK, provider->GetHostServices(&out));  // no host: nothing
  EXPECT_EQ(nullptr, out);
  kv::hbq::WString text(u"stale");
  // With no string table the text is emptied rather than left stale.
  object->loadString(text, 12);
  EXPECT_TRUE(text.empty());
}

// A throwing hook and unequal lists both give E_FAIL and leave the count at 99; S_FALSE passes
// through with count 1 but without both arrays; only S_OK hands over both arrays, whose second
// entries are IID_IpzProvider3 and 6.
TEST(ProviderDefaults, QuestionableItemsByHookAnswer) {
  struct Case {
    QuestionableProvider::Mode mode;
    HRESULT result;
    std::uint32_t count;
  } cases[] = {
      {QuestionableProvider::Mode::kThrow, E_FAIL, 99},
      {QuestionableProvider::Mode::kUneven, E_FAIL, 99},
      {QuestionableProvider::Mode::kFalse, S_FALSE, 1},
      {QuestionableProvider::Mode::kTwo, S_OK, 2},
  };
  CKVComObject<QuestionableProvider>* object = nullptr;
  CkvComPtr<IpzProvider3> hold = Make(&object);
  for (const Case& c : cases) {
    object->mode = c.mode;
    GUID* ids = nullptr;
    std::uint32_t* values = nullptr;
    std::uint32_t count = 99;
    EXPECT_EQ(c.result, object->GetQuestionableItems(&ids, &values, &count));
    EXPECT_EQ(c.count, count);
    EXPECT_EQ(c.result == S_OK, ids != nullptr && values != nullptr);
    if (ids) {
      EXPECT_TRUE(ids[1] == IID_IpzProvider3);
      EXPECT_EQ(6u, values[1]);
    }
    dk::com::CoTaskFree(ids);
    dk::com::CoTaskFree(values);
  }
}

}  // namespace
}  // namespace pz
