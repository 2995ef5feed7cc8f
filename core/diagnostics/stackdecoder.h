// StackDecoder: turns captured return addresses into module and symbol texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dktypes.h"

// One decoded address: its description ("module symbol", at most 49 characters) and its
// displacement from the symbol (or from the module when only the module is known).
struct StackFrameRecord {
  uintptr_t address;
  char description[50];
  uintptr_t displacement;
};

// A counted list of decoded frames; the caller of Decode deletes it.
struct StackFrameList {
  int32 count = 0;
  int32 capacity = 0;
  StackFrameRecord* frames = nullptr;

  ~StackFrameList() { delete[] frames; }
};

class StackDecoder {
 public:
  virtual ~StackDecoder();
  virtual void SetMode(int32 mode) = 0;
  // The described frames in the order of the addresses; nullptr when memory is short.
  virtual StackFrameList* Decode();
  // Writes "module symbol" for the address, cut to the buffer; true when it wrote one.
  virtual bool Describe(uintptr_t address, char* text, size_t size, uintptr_t* displacement) = 0;

  int32 Count() const { return count_; }
  const uintptr_t* Addresses() const { return addresses_; }

 protected:
  StackDecoder() = default;
  StackDecoder(const StackDecoder&) = delete;
  StackDecoder& operator=(const StackDecoder&) = delete;

  uintptr_t* addresses_ = nullptr;  // owned
  int32 count_ = 0;
};

// The decoder of the manager core. Mode 0 loads nothing and describes every address as
// "<unknown> <unknown>"; mode 1 looks up modules and symbols of every loaded module; mode 2
// also loads the symbols of the program's own file first.
class Win32StackDecoder final : public StackDecoder {
 public:
  // A decoder over a copy of the addresses, or nullptr when memory is short.
  static Win32StackDecoder* Make(const uintptr_t* addresses, int32 count);

  void SetMode(int32 mode) override { mode_ = mode; }
  bool Describe(uintptr_t address, char* text, size_t size, uintptr_t* displacement) override;

 private:
  Win32StackDecoder() = default;
  int32 mode_ = 0;
};

namespace dk::platform {
// Names the module and the symbol that hold the address, under the symbol access of the
// mode; each is "<unknown>" when it cannot be found. The displacement is from the symbol, or
// from the module's base when the symbol step is skipped. Called under one process-wide lock.
void DescribeCodeAddress(int32 mode, uintptr_t address, char* module, size_t moduleSize,
                         char* symbol, size_t symbolSize, uintptr_t* displacement);
}  // namespace dk::platform
