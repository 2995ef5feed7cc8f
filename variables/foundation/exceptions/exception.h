// The foundation's exception base: a standard exception with a 32-bit code and the source
// file and line of the statement that raised it; ThrownFrom and KV_THROW set those.
#pragma once

#include <cstdint>
#include <exception>

namespace kv::hbq::exception {

class Exception : public std::exception {
 public:
  Exception() = default;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  // "unspecified exception" and -1 for the base class.
  const char* what() const noexcept override;
  virtual std::int32_t code() const;

  // The raising statement's source line (0 until set) and file (null until set; not owned).
  std::uint32_t line() const { return line_; }
  const char* file() const { return file_; }

  template <class E>
  friend E ThrownFrom(const E& exception, const char* file, std::uint32_t line);

 private:
  std::uint32_t line_ = 0;
  const char* file_ = nullptr;
};

// A copy of exception that names file and line as where it was raised.
template <class E>
E ThrownFrom(const E& exception, const char* file, std::uint32_t line) {
  E copy(exception);
  copy.line_ = line;
  copy.file_ = file;
  return copy;
}

}  // namespace kv::hbq::exception

// Raises the exception from this statement's file and line.
#define KV_THROW(raised) throw ::kv::hbq::exception::ThrownFrom((raised), __FILE__, __LINE__)
