// Bound host functions that take a variable argument list after their fixed ones, such as
// DBPrintf: the same cell and resolution as every other bound function.
#pragma once

#include "binding/hostbinding.h"

namespace kv::hbq::dk {

template <typename R, typename... Args>
class HostFunction<R(Args..., ...)> {
 public:
  using Pointer = R (*)(Args..., ...);

  constexpr HostFunction(HostBinding& binding, const char* name) : cell_{{nullptr}, name, &binding} {}
  HostFunction(const HostFunction&) = delete;
  HostFunction& operator=(const HostFunction&) = delete;

  template <typename... Rest>
  R operator()(Args... args, Rest... rest) {
    void* address = cell_.address.load(std::memory_order_acquire);
    if (!address) address = ResolveHostFunction(cell_);
    return reinterpret_cast<Pointer>(address)(args..., rest...);
  }

  const char* Name() const { return cell_.name; }

 private:
  HostFunctionCell cell_;
};

}  // namespace kv::hbq::dk
