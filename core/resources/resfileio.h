// ResFileIO: the file of the file manager under an open resource file.
#pragma once

#include <vector>

#include "base/dktypes.h"
#include "files/filemanager.h"
#include "resources/resio.h"

// The embedding application's mapping of read-only files into memory: `map` answers the
// image's start and size for a file it accepts (nullptr for one it does not); `unmap` is
// called with that start when the file is closed.
struct ResFileMapper {
  const uint8* (*map)(FMFile file, uint32* size);
  void (*unmap)(const uint8* image);
};
// Installs a mapper (nullptr: none, the default) and answers the previous one.
const ResFileMapper* SetResFileMapper(const ResFileMapper* mapper);

// Small reads are served from a read-ahead buffer: opening a container and reading its
// resources one by one would otherwise cost a system call for each length word and block.
class ResFileIO final : public ResIO {
 public:
  ResFileIO() = default;
  ~ResFileIO() override { Close(); }
  ResFileIO(const ResFileIO&) = delete;
  ResFileIO& operator=(const ResFileIO&) = delete;

  // Creates the file, read and write, replacing an existing one only when `replace` is set.
  MgErr Create(Path path, int32 replace, uint32 fileType, uint32 creator, int32 mode);
  // Opens an existing file, sharing reading and writing with others.
  MgErr Open(Path path, bool readOnly);

  bool HasFile() const override { return file_ != nullptr; }
  bool ReadOnly() const override { return readOnly_; }
  MgErr SeekFromStart(uint64 position) override;
  MgErr SeekFromEnd(uint64 back) override;
  MgErr Read(void* buffer, uint32 count) override;
  MgErr Write(const void* buffer, uint32 count) override;
  MgErr SetEOF(uint64 size) override;
  MgErr Flush() override;
  MgErr Size(uint64* size) override;
  MgErr ModDate(uint32* date, int32* readOnly) override;
  const uint8* Image(uint32* size) const override;
  MgErr Close() override;

 private:
  // Moves the file's own position to the logical one.
  MgErr Sync();
  void Forget() { bufferLength_ = 0; }

  FMFile file_ = nullptr;
  uint64 position_ = 0;  // the logical position
  std::vector<uint8> buffer_;
  uint64 bufferStart_ = 0;
  uint32 bufferLength_ = 0;
  bool readOnly_ = true;
  const uint8* image_ = nullptr;
  uint32 imageSize_ = 0;
  const ResFileMapper* mapper_ = nullptr;
};
