// CfgGetDefault over the installed reader, or the stand-alone form that finds nothing.
#include "services/preferences.h"

#include <atomic>

namespace {

std::atomic<PreferenceReader> gReader{nullptr};

}  // namespace

PreferenceReader SetPreferenceReader(PreferenceReader reader) { return gReader.exchange(reader); }

MgErr CfgGetDefault(uint32 type, ConstPStr key, void* value) {
  const PreferenceReader reader = gReader.load();
  return reader ? reader(type, key, value) : kPrefNotFoundErr;
}
