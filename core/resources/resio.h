// ResIO: the byte store under an open resource file, and MemResIO, one held in memory.
#pragma once

#include <vector>

#include "base/dktypes.h"

// The file operations a resource file needs. Reads that meet the end of the store give 4.
class ResIO {
 public:
  virtual ~ResIO() = default;
  // Whether a file (or store) is attached at all.
  virtual bool HasFile() const = 0;
  virtual bool ReadOnly() const = 0;
  virtual MgErr SeekFromStart(uint64 position) = 0;
  // Moves to `back` bytes before the end.
  virtual MgErr SeekFromEnd(uint64 back) = 0;
  virtual MgErr Read(void* buffer, uint32 count) = 0;
  virtual MgErr Write(const void* buffer, uint32 count) = 0;
  virtual MgErr SetEOF(uint64 size) = 0;
  virtual MgErr Flush() = 0;
  virtual MgErr Size(uint64* size) = 0;
  // The last-write time in core seconds and the file system's read-only mark.
  virtual MgErr ModDate(uint32* date, int32* readOnly) = 0;
  // The whole file as a memory image, when one is in use; nullptr otherwise.
  virtual const uint8* Image(uint32* size) const {
    *size = 0;
    return nullptr;
  }
  // Closes the file; later operations fail.
  virtual MgErr Close() = 0;
};

// A store of bytes in memory, for containers that never touch a disk and for tests. A
// read-only store may hand out its bytes as a memory image. Writes and cuts can be made to
// fail from a given count on, to show what an interrupted update leaves behind.
class MemResIO final : public ResIO {
 public:
  MemResIO(std::vector<uint8> bytes, bool readOnly, bool offerImage = false)
      : bytes_(std::move(bytes)), readOnly_(readOnly), offerImage_(offerImage) {}

  bool HasFile() const override { return open_; }
  bool ReadOnly() const override { return readOnly_; }
  MgErr SeekFromStart(uint64 position) override;
  MgErr SeekFromEnd(uint64 back) override;
  MgErr Read(void* buffer, uint32 count) override;
  MgErr Write(const void* buffer, uint32 count) override;
  MgErr SetEOF(uint64 size) override;
  MgErr Flush() override { return open_ ? kNoErr : kArgErr; }
  MgErr Size(uint64* size) override;
  MgErr ModDate(uint32* date, int32* readOnly) override;
  const uint8* Image(uint32* size) const override;
  MgErr Close() override;

  const std::vector<uint8>& Bytes() const { return bytes_; }
  // Writes and cuts after the next `okCount` succeed until the failure is lifted with -1.
  void FailWritesAfter(int32 okCount) { writesLeft_ = okCount; }
  int32 WriteCalls() const { return writeCalls_; }

 private:
  bool WriteAllowed();

  std::vector<uint8> bytes_;
  uint64 position_ = 0;
  bool readOnly_;
  bool offerImage_;
  bool open_ = true;
  int32 writesLeft_ = -1;
  int32 writeCalls_ = 0;
};
