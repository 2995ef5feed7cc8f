// Reads arbitrary bytes as the column file: the reader and the load must neither crash nor
// leave records whose indexes point outside the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "propertymanager.h"

namespace {

// Every run loads against the same fixed lists: one variable type, one other feature pack and two
// data types, so a crash depends only on the input bytes.
class FixedHost : public dk::gridedit::PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override { return {u"Network-Published"}; }
  std::vector<std::u16string> otherFeaturePacks() override { return {u"Logging"}; }
  std::vector<std::u16string> dataTypes() override { return {u"Double", u"Custom..."}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FixedHost host;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The report callback ignores all three arguments, so messages about bad records never end a
  // run; only a crash or the checks below do.
  dk::gridedit::PropertyManager manager(host, &bytes, true,
                                        [](const std::u16string&, const std::u16string&,
                                           const char*) {});
  // Each record's parent, children and dependents must index into the list; a negative parent
  // index also stops the run.
  const auto count = static_cast<int32_t>(manager.properties().size());
  for (const auto& record : manager.properties()) {
    if (record->parentIndex() < 0 || record->parentIndex() >= count) std::abort();
    for (int32_t child : record->childIndexes()) {
      if (child < 0 || child >= count) std::abort();
    }
    for (int32_t dependent : record->dependents()) {
      if (dependent < 0 || dependent >= count) std::abort();
    }
  }
  // Called only to run the name listing over whatever was loaded; the result is dropped.
  manager.hostNames();
  return 0;
}
