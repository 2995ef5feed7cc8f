// The stand-in value library's objects: the reference counting they share and their makers.
#pragma once

#include <atomic>
#include <cstdint>

#include "vardata/valueguts.h"

namespace kv::hbq::zevurov {

extern std::atomic<int32_t> gLiveObjects;

// Raises KeyErrorException while the fault-injection switch asks for it.
void CheckDictionaryRead();

// Reference counting for one value-object class; QueryInterface answers the class's own
// interface identifier (if any) with itself.
template <typename Interface>
class Guts : public Interface {
 public:
  Guts() { ++gLiveObjects; }
  Guts(const Guts&) = delete;
  Guts& operator=(const Guts&) = delete;

  int32_t QueryInterface(const OrbelGuid& iid, void** out) override {
    if (!Answers(iid)) return kNoSuchInterface;
    this->AddRef();
    *out = static_cast<Interface*>(this);
    return 0;
  }
  uint32_t AddRef() override { return ++count_; }
  uint32_t Release() override {
    uint32_t remaining = --count_;
    if (remaining == 0) delete this;
    return remaining;
  }

 protected:
  virtual ~Guts() { --gLiveObjects; }
  virtual bool Answers(const OrbelGuid&) const { return false; }

 private:
  std::atomic<uint32_t> count_{1};
};

IValueGuts* NewFlexDataGuts(const uint8_t* block, const uint8_t* end);

}  // namespace kv::hbq::zevurov
