// Test helpers for strings held in handles: heap fault injection for a scope, and handle text.
#pragma once

#include <string>

#include "memory/memory_testing.h"
#include "strings/dksubstring.h"
#include "strings/lstr.h"

// While alive, every heap request of the memory manager fails.
class FailingHeap {
 public:
  FailingHeap() { dk::memory::testing::FailHeapRequests(0, 1 << 30); }
  ~FailingHeap() { dk::memory::testing::StopFailingHeapRequests(); }
  FailingHeap(const FailingHeap&) = delete;
  FailingHeap& operator=(const FailingHeap&) = delete;
};

inline std::string LStrText(LStrHandle h) {
  return h ? std::string(LStrChars(h), static_cast<size_t>(LStrLength(h))) : std::string();
}

// Owns a host string variable for a test.
class LStrVar {
 public:
  LStrVar() = default;
  explicit LStrVar(const std::string& text) {
    LStrSetBytes(&h_, text.data(), static_cast<int32>(text.size()));
  }
  ~LStrVar() { LStrSetSize(&h_, 0); }
  LStrVar(const LStrVar&) = delete;
  LStrVar& operator=(const LStrVar&) = delete;
  LStrHandle* ptr() { return &h_; }
  LStrHandle get() const { return h_; }
  std::string Text() const { return LStrText(h_); }

 private:
  LStrHandle h_ = nullptr;
};

// The characters a view covers.
inline std::string ViewText(const DKSubString& view) {
  return view.Length() > 0 ? std::string(view.Data(), static_cast<size_t>(view.Length())) : "";
}
