// The host's value types of FlexData values, and the post of one value change.
#include "notifications/valuechangeevent.h"

#include <exception>

#include "binding/hoststrings.h"
#include "binding/tagbindhost.h"
#include "exceptions/report.h"

namespace kv::dkhbq::refnum {

namespace ex = kv::hbq::exception;
namespace host = kv::hbq::dk::host;
namespace tagbind = kv::hbq::dk::tagbind;

namespace {

// The variant made for one post, destroyed after it whether or not one was made, as the
// host expects one destroy call per post.
class PostedVariant {
 public:
  PostedVariant() = default;
  PostedVariant(const PostedVariant&) = delete;
  PostedVariant& operator=(const PostedVariant&) = delete;
  ~PostedVariant() { tagbind::DkVariantDestroy(variant_); }
  host::DkVariant** Address() { return &variant_; }
  host::DkVariant* Get() const { return variant_; }

 private:
  host::DkVariant* variant_ = nullptr;
};

std::int16_t ValueTypeOfCodes(const kv::hbq::FlexData& value) {
  switch (value.GetTypeCode()) {
    case kv::hbq::kFlexVoid: return kVoidValueType;
    case 0x0102: return 3;
    case 0x0300: return 8;
    case 0x0301: return 4;
    case 0x0302: return 10;
    case 0x0402: return 2;
    case 0x0900:
    case 0x0901:
    case 0x0A00: return 5;
    case kv::hbq::kFlexArray:
      switch (value.GetArrayElementTypeCode()) {
        case 0x0300: return 7;
        case 0x0302: return 9;
        case 0x0402: return 6;
        default: return 1;
      }
    default: return 1;
  }
}

}  // namespace

std::int16_t ValueTypeOf(const kv::hbq::FlexData& value) {
  try {
    return ValueTypeOfCodes(value);
  } catch (const ex::Exception& e) {
    ex::ReportUnexpectedException(e, "ValueChangeEventManager", 154);
  } catch (const std::exception& e) {
    ex::ReportUnexpectedStdException(e, "ValueChangeEventManager", 154);
  }
  return kVoidValueType;
}

std::int32_t PostValueChange(host::UserEventRef event, std::int32_t id,
                             const ValueSample& sample) {
  VarData value(sample.value);
  if (value.Kind() != VarData::kFlexData) value.ConvertTo(VarData::kFlexData);
  // A private copy: taking it checks the whole block, total size, layout and data, against
  // the bounds the value object gives, so the host's converter never meets a malformed one.
  kv::hbq::FlexData flex;
  flex = value.GetFlexData();

  ValueChangeEventData data{};
  PostedVariant variant;
  bool isVoid = !flex.Buffer() || flex.GetTypeCode() == kv::hbq::kFlexVoid;
  if (!isVoid) {
    kv::hbq::dk::FlexDataToDkVar(flex.Buffer(), flex.GetSize(), flex.GetTypeCode(),
                                 variant.Address());
  }
  data.id = id;
  data.variant = variant.Get();
  data.valueType = isVoid ? kVoidValueType : ValueTypeOf(flex);
  data.timeFraction = sample.time.fraction;
  data.timeSeconds = sample.time.seconds;
  data.status[0] = sample.status[0];
  data.status[1] = sample.status[1];
  data.extra = sample.extra;
  return tagbind::PostDKUserEvent(event, &data);
}

}  // namespace kv::dkhbq::refnum
