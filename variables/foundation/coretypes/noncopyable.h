// Noncopyable: the empty base of classes that are never copied.
#pragma once

namespace kv::hbq {

class Noncopyable {
 protected:
  Noncopyable() = default;
  ~Noncopyable() = default;

 public:
  Noncopyable(const Noncopyable&) = delete;
  Noncopyable& operator=(const Noncopyable&) = delete;
};

}  // namespace kv::hbq
