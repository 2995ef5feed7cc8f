// dll: the base of the library's module-lifetime objects; every operation but the destructor
// has a default answer, and derived classes replace what they need.
#pragma once

#include <cstdint>

namespace kv::hbq::osdep {

class dll {
 public:
  virtual ~dll() = default;
  virtual std::int32_t Initialize() { return 0; }
  virtual std::int32_t Terminate() { return 0; }
  // Keeps value and answers 1.
  virtual std::int32_t Attach(std::int32_t value, void*) {
    value_ = value;
    return 1;
  }
  virtual std::int32_t ThreadAttach(void*) { return 1; }
  virtual std::int32_t ThreadDetach(void*) { return 1; }
  virtual std::int32_t Detach(void*) { return 1; }

 protected:
  std::int32_t value_ = 0;
};

}  // namespace kv::hbq::osdep
