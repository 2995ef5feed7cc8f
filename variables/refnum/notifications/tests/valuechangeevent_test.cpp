// Value changes posted to the stand-in engine: the event data, the value's variant and type,
// FlexData blocks that must not reach the host's converter, and the host's refusals.
#include "notifications/valuechangeevent.h"

#include <gtest/gtest.h>

#include <vector>

#include "binding/tests/engine_fixture.h"
#include "exceptions/dkerror.h"
#include "exceptions/exceptions.h"
#include "exceptions/report.h"
#include "notifications/tests/event_fixture.h"

namespace kv::dkhbq::refnum {
namespace {

namespace ex = kv::hbq::exception;
using kv::hbq::FlexData;
using kv::hbq::dk::testing::Engine;
using testing::PostedEvent;

// Builds a FlexData from the given raw block bytes.
FlexData Block(std::vector<uint8_t> bytes) {
  FlexData flex;
  flex.Assign(bytes.data(), bytes.data() + bytes.size());
  return flex;
}

// name becomes the test's name; valueType is what ValueTypeOf must answer for block.
struct TypeCase {
  const char* name;
  std::vector<uint8_t> block;
  int16_t valueType;
};

class ValueTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ValueTypeTest, FollowsTheTypeCode) {
  EXPECT_EQ(ValueTypeOf(Block(GetParam().block)), GetParam().valueType);
}

// Blocks: the total size, the type descriptor, the data.
INSTANTIATE_TEST_SUITE_P(
    Codes, ValueTypeTest,
    ::testing::Values(
        TypeCase{"Void", {6, 0, 0, 0, 0x01, 0x00}, 0},
        TypeCase{"Boolean", {8, 0, 0, 0, 0x02, 0x01, 1, 0}, 3},
        TypeCase{"Int32", {10, 0, 0, 0, 0x00, 0x03, 1, 2, 3, 4}, 8},
        TypeCase{"UInt32", {10, 0, 0, 0, 0x01, 0x03, 1, 2, 3, 4}, 4},
        TypeCase{"Float", {10, 0, 0, 0, 0x02, 0x03, 1, 2, 3, 4}, 10},
        TypeCase{"Double", {14, 0, 0, 0, 0x02, 0x04, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 2},
        TypeCase{"Int64IsOther", {14, 0, 0, 0, 0x00, 0x04, 1, 0, 0, 0, 0, 0, 0, 0}, 1},
        TypeCase{"AnsiText", {12, 0, 0, 0, 0x00, 0x09, 2, 0, 0, 0, 'o', 'k'}, 5},
        TypeCase{"RawBytes", {10, 0, 0, 0, 0x01, 0x09, 0, 0, 0, 0}, 5},
        TypeCase{"WideText", {12, 0, 0, 0, 0x00, 0x0A, 1, 0, 0, 0, 'a', 0}, 5},
        TypeCase{"OtherCountedText", {10, 0, 0, 0, 0x03, 0x09, 0, 0, 0, 0}, 1},
        TypeCase{"AttributesBeforeTheType", {8, 0, 0, 0, 0x01, 0x80, 0x01, 0x00}, 0},
        TypeCase{"ArrayOfInt32",
                 {18, 0, 0, 0, 0x00, 0x08, 1, 0, 6, 0, 0, 0, 0x00, 0x03, 0, 0, 0, 0}, 7},
        TypeCase{"ArrayOfFloat",
                 {18, 0, 0, 0, 0x00, 0x08, 1, 0, 6, 0, 0, 0, 0x02, 0x03, 0, 0, 0, 0}, 9},
        TypeCase{"ArrayOfDouble",
                 {18, 0, 0, 0, 0x00, 0x08, 1, 0, 6, 0, 0, 0, 0x02, 0x04, 0, 0, 0, 0}, 6},
        TypeCase{"ArrayOfBoolean",
                 {18, 0, 0, 0, 0x00, 0x08, 1, 0, 6, 0, 0, 0, 0x02, 0x01, 0, 0, 0, 0}, 1},
        TypeCase{"Cluster", {16, 0, 0, 0, 0x01, 0x08, 1, 0, 6, 0, 0, 0, 0x00, 0x01, 7, 0}, 1}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// A FlexData value object as the value library might hand one out: its block is taken as it
// is, without being checked.
class RawFlexGuts final : public kv::hbq::IFlexDataGuts {
 public:
  // A buffer of bufferSize bytes whose leading bytes are bytes.
  RawFlexGuts(const std::vector<uint8_t>& bytes, uint32_t bufferSize) {
    // The buffer size and the bytes written are separate, so a block can claim a total size other
    // than the buffer's, as the malformed cases need; at most bufferSize bytes are copied.
    flex_.Allocate(bufferSize);
    // Buffer() hands out a const pointer; the cast lets the constructor fill its own buffer.
    auto* buffer = const_cast<uint8_t*>(flex_.Buffer());
    for (size_t i = 0; i < bytes.size() && i < bufferSize; ++i) buffer[i] = bytes[i];
  }
  int32_t QueryInterface(const kv::hbq::OrbelGuid&, void**) override {
    return kv::hbq::kNoSuchInterface;
  }
  // The count starts at 1, the reference that VarData::Adopt takes over; Release deletes the
  // object when the count reaches zero, and the private destructor allows no other way.
  uint32_t AddRef() override { return ++count_; }
  uint32_t Release() override {
    uint32_t remaining = --count_;
    if (remaining == 0) delete this;
    return remaining;
  }
  bool BooleanValue() override { return true; }
  double NumberValue() override { return 0; }
  int32_t Compare(IValueGuts*) override { return 0; }
  const FlexData* GetFlexData() override { return &flex_; }
  // Throws, so a post can succeed only by reading the block through GetFlexData.
  void PlainValue(VarData*) override { throw ex::UnableToConvert(); }

 private:
  ~RawFlexGuts() = default;
  FlexData flex_;
  uint32_t count_ = 1;
};

// The VarData takes the guts' initial reference and releases it when the value goes.
VarData RawFlexValue(const std::vector<uint8_t>& bytes, uint32_t bufferSize) {
  return VarData::Adopt(VarData::kFlexData, new RawFlexGuts(bytes, bufferSize));
}

class PostValueChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseEngine();
    event_ = testing::NewValueChangeEvent();
  }
  // Every test must destroy each engine variant it causes to be made.
  void TearDown() override { EXPECT_EQ(Engine().LiveVariants(), 0); }

  // Sets all four read flags and gives status, extra and time high-bit and negative values, so any
  // truncation or sign change would show in the posted fields.
  ValueSample Sample(VarData value) {
    ValueSample sample;
    sample.flags = kReadValue | kReadStatus | kReadTime | kReadExtra;
    sample.value = std::move(value);
    sample.status[0] = 0x80000001u;
    sample.status[1] = 0xFFFFFFFEu;
    sample.extra = -7;
    sample.time = kv::hbq::AbsTime::FromParts(-2, 0x8000000000000001ull);
    return sample;
  }
  kv::hbq::dk::host::UserEventRef event_;
};

TEST_F(PostValueChangeTest, TheEventCarriesTheSampleAndTheValuesVariant) {
  ASSERT_EQ(PostValueChange(event_, 41, Sample(VarData(2.5, VarData::kRepDouble))), 0);
  PostedEvent posted;
  ASSERT_TRUE(testing::TakeEvent(event_, posted));
  EXPECT_EQ(posted.data.id, 41);
  EXPECT_NE(posted.data.variant, nullptr);
  EXPECT_EQ(posted.data.valueType, 2);
  EXPECT_EQ(posted.data.timeFraction, 0x8000000000000001ull);
  EXPECT_EQ(posted.data.timeSeconds, -2);
  EXPECT_EQ(posted.data.status[0], 0x80000001u);
  EXPECT_EQ(posted.data.status[1], 0xFFFFFFFEu);
  EXPECT_EQ(posted.data.extra, -7);
  // The host was handed the value's whole FlexData block: a double 2.5.
  std::vector<uint8_t> expected{14, 0, 0, 0, 0x02, 0x04, 0, 0, 0, 0, 0, 0, 0x04, 0x40};
  EXPECT_EQ(posted.value, expected);
  // The variant handed to the host is destroyed once, after the post.
  EXPECT_EQ(Engine().CallCount("DkVariantDestroy"), 1);
  // A single post leaves a single event queued.
  EXPECT_FALSE(testing::TakeEvent(event_, posted));
}

TEST_F(PostValueChangeTest, ValuesOfEveryKindGetTheirTypes) {
  // An array value made of two Int32 elements, expected to post as type 7.
  VarData vector;
  vector.SetElement(0, VarData(1.0, VarData::kRepInt32));
  vector.SetElement(1, VarData(2.0, VarData::kRepInt32));
  const struct {
    VarData value;
    int16_t valueType;
  } cases[] = {
      {VarData::MakeBoolean(true), 3}, {VarData(5.0, VarData::kRepInt32), 8},
      {VarData(5.0, VarData::kRepFloat), 10}, {VarData(u"text"), 5},
      {vector, 7}, {VarData::MakeInt64(5), 1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(PostValueChange(event_, 1, Sample(c.value)), 0);
    PostedEvent posted;
    ASSERT_TRUE(testing::TakeEvent(event_, posted));
    // The value's kind is printed to name a failing case.
    EXPECT_EQ(posted.data.valueType, c.valueType) << c.value.Kind();
    EXPECT_NE(posted.data.variant, nullptr);
    EXPECT_FALSE(posted.value.empty());
  }
}

TEST_F(PostValueChangeTest, AVoidValuePostsNoVariantAndTypeZero) {
  // Both an empty VarData and a FlexData block holding a void value post a null variant and type
  // 0, and neither calls the host's converter.
  for (VarData value : {VarData(), RawFlexValue({6, 0, 0, 0, 0x01, 0x00}, 6)}) {
    ASSERT_EQ(PostValueChange(event_, 3, Sample(value)), 0);
    PostedEvent posted;
    ASSERT_TRUE(testing::TakeEvent(event_, posted));
    EXPECT_EQ(posted.data.variant, nullptr);
    EXPECT_EQ(posted.data.valueType, 0);
    EXPECT_EQ(posted.data.id, 3);
  }
  EXPECT_EQ(Engine().CallCount("HBQFlexToDkVar"), 0);
}

TEST_F(PostValueChangeTest, AMalformedFlexDataBlockNeverReachesTheHost) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t bufferSize;
  } cases[] = {
      // The total size claims more than the buffer holds.
      {"total size beyond the buffer", {200, 0, 0, 0, 0x02, 0x04}, 8},
      // A double without its data.
      {"data beyond the block", {8, 0, 0, 0, 0x02, 0x04, 0, 0}, 8},
      // An array whose element count runs past the data.
      {"array elements beyond the block",
       {20, 0, 0, 0, 0x00, 0x08, 1, 0, 6, 0, 0, 0, 0x02, 0x04, 0xFF, 0xFF, 0, 0, 0, 0}, 20},
      // An attribute record of no defined size.
      {"undefined attribute", {8, 0, 0, 0, 0x00, 0x20, 0, 0}, 8},
  };
  // Each malformed block must throw before anything reaches the host, as the call counts below
  // confirm.
  for (const auto& c : cases) {
    EXPECT_THROW(PostValueChange(event_, 1, Sample(RawFlexValue(c.bytes, c.bufferSize))),
                 ex::Exception)
        << c.name;
  }
  EXPECT_EQ(Engine().CallCount("HBQFlexToDkVar"), 0);
  EXPECT_EQ(Engine().CallCount("PostDKUserEvent"), 0);
}

TEST_F(PostValueChangeTest, HostRefusalsLeaveNoVariantBehind) {
  // The next conversion fails with code 12; PostValueChange answers it by throwing a
  // DKErrorException that carries the code, and posts nothing.
  Engine().FailNext("HBQFlexToDkVar", 12);
  try {
    PostValueChange(event_, 1, Sample(VarData(1.0, VarData::kRepDouble)));
    ADD_FAILURE() << "a refused conversion was posted";
  } catch (const kv::hbq::dk::DKErrorException& e) {
    EXPECT_EQ(e.code(), 12);
  }
  EXPECT_EQ(Engine().CallCount("PostDKUserEvent"), 0);

  // A refused post is not thrown: its code, 7, is returned and no event is queued.
  Engine().FailNext("PostDKUserEvent", 7);
  EXPECT_EQ(PostValueChange(event_, 1, Sample(VarData(1.0, VarData::kRepDouble))), 7);
  PostedEvent posted;
  EXPECT_FALSE(testing::TakeEvent(event_, posted));
  // Each post destroys its variant, made or not.
  EXPECT_EQ(Engine().CallCount("DkVariantDestroy"), 2);
}

}  // namespace
}  // namespace kv::dkhbq::refnum
