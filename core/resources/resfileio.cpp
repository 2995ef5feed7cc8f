// ResFileIO: resource file access through the file manager.
#include "resources/resfileio.h"

#include <algorithm>

namespace {

// The mapper that Open consults for read-only files; SetResFileMapper swaps it and hands back the
// one it replaced.
const ResFileMapper* gMapper = nullptr;
// The file manager moves at most this many bytes per call (its counts are signed 32-bit).
constexpr uint32 kMaxTransfer = 0x40000000u;
// Reads shorter than this are served from a buffer of this size, refilled from the logical
// position whenever the requested range is not wholly inside it.
constexpr uint32 kReadAhead = 65536;

}  // namespace

const ResFileMapper* SetResFileMapper(const ResFileMapper* mapper) {
  const ResFileMapper* previous = gMapper;
  gMapper = mapper;
  return previous;
}

MgErr ResFileIO::Create(Path path, int32 replace, uint32 fileType, uint32 creator, int32 mode) {
  Close();
  readOnly_ = false;
  position_ = 0;
  return FMCreate(&file_, path, mode, kFMReadWrite, kFMDenyNone, 0, replace ? 1 : 0, fileType, creator);
}

MgErr ResFileIO::Open(Path path, bool readOnly) {
  Close();
  readOnly_ = readOnly;
  position_ = 0;
  if (const MgErr err = FMOpen(&file_, path, readOnly ? kFMRead : kFMReadWrite, kFMDenyNone)) return err;
  // Only read-only opens are offered to the mapper, and it is remembered only when it returns an
  // image, so Close unmaps with the mapper that mapped even if another was installed since.
  if (readOnly && gMapper && gMapper->map) {
    image_ = gMapper->map(file_, &imageSize_);
    if (image_) mapper_ = gMapper;
  }
  return kNoErr;
}

// Buffered reads and seeks inside the buffer move only position_, and Size leaves the file at its
// end, so every direct read or write calls this first to put the file back at the logical
// position.
MgErr ResFileIO::Sync() { return FMSeek64(file_, int64(position_), kFMFromStart); }

MgErr ResFileIO::SeekFromStart(uint64 position) {
  if (position > uint64(INT64_MAX)) return kArgErr;
  // A target inside the buffer, its end included, costs no system call: only the logical position
  // moves.
  if (bufferLength_ && position >= bufferStart_ && position <= bufferStart_ + bufferLength_) {
    position_ = position;
    return kNoErr;
  }
  const MgErr err = FMSeek64(file_, int64(position), kFMFromStart);
  int64 now = 0;
  if (FMTell64(file_, &now) == kNoErr) position_ = uint64(now);
  return err;
}

MgErr ResFileIO::SeekFromEnd(uint64 back) {
  if (back > uint64(INT64_MAX)) return kArgErr;
  const MgErr err = FMSeek64(file_, -int64(back), kFMFromEnd);
  int64 now = 0;
  if (FMTell64(file_, &now) == kNoErr) position_ = uint64(now);
  return err;
}

MgErr ResFileIO::Read(void* buffer, uint32 count) {
  if (!file_) return kArgErr;
  auto* bytes = static_cast<uint8*>(buffer);
  if (count < kReadAhead) {
    // Refill unless all count bytes lie in the buffer; Forget runs before the refill so a failed
    // read never leaves stale bytes marked valid.
    if (!(bufferLength_ && position_ >= bufferStart_ && position_ + count <= bufferStart_ + bufferLength_)) {
      buffer_.resize(kReadAhead);
      Forget();
      if (const MgErr err = Sync()) return err;
      int32 done = 0;
      const MgErr err = FMRead(file_, int32(kReadAhead), &done, buffer_.data());
      if (err && err != kEofErr) return err;
      bufferStart_ = position_;
      bufferLength_ = uint32(done);
    }
    // At 1000 with the file ending at 1004, a read of 8 buffers 4 bytes, copies nothing, leaves
    // the position at 1004 and answers kEofErr.
    if (position_ + count > bufferStart_ + bufferLength_) {
      position_ = bufferStart_ + bufferLength_;
      return kEofErr;
    }
    std::copy_n(buffer_.data() + (position_ - bufferStart_), count, bytes);
    position_ += count;
    return kNoErr;
  }
  Forget();
  if (const MgErr err = Sync()) return err;
  while (count) {
    // Large reads bypass the buffer and go in pieces of at most kMaxTransfer, so each count fits
    // the file manager's signed 32-bit argument.
    const uint32 chunk = std::min(count, kMaxTransfer);
    int32 done = 0;
    const MgErr err = FMRead(file_, int32(chunk), &done, bytes);
    position_ += uint32(done);
    if (err) return err;
    bytes += chunk;
    count -= chunk;
  }
  return kNoErr;
}

MgErr ResFileIO::Write(const void* buffer, uint32 count) {
  if (!file_) return kArgErr;
  Forget();
  if (const MgErr err = Sync()) return err;
  const auto* bytes = static_cast<const uint8*>(buffer);
  while (count) {
    const uint32 chunk = std::min(count, kMaxTransfer);
    int32 done = 0;
    const MgErr err = FMWrite(file_, int32(chunk), &done, bytes);
    position_ += uint32(done);
    if (err) return err;
    bytes += chunk;
    count -= chunk;
  }
  return kNoErr;
}

MgErr ResFileIO::SetEOF(uint64 size) {
  if (size > uint64(INT64_MAX)) return kArgErr;
  Forget();
  const MgErr err = FMSetEOF64(file_, int64(size));
  // The cut may drop buffered bytes, hence Forget above; the logical position is pulled back to
  // the new end.
  if (!err && position_ > size) position_ = size;
  return err;
}

MgErr ResFileIO::Flush() { return FMFlush(file_); }

MgErr ResFileIO::Size(uint64* size) {
  int64 end = 0;
  MgErr err = FMSeek64(file_, 0, kFMFromEnd);
  if (!err) err = FMTell64(file_, &end);
  *size = uint64(end);
  return err;
}

MgErr ResFileIO::ModDate(uint32* date, int32* readOnly) {
  return FGetModInfo(nullptr, file_, date, readOnly);
}

const uint8* ResFileIO::Image(uint32* size) const {
  *size = image_ ? imageSize_ : 0;
  return image_;
}

MgErr ResFileIO::Close() {
  if (image_ && mapper_ && mapper_->unmap) mapper_->unmap(image_);
  image_ = nullptr;
  imageSize_ = 0;
  mapper_ = nullptr;
  Forget();
  position_ = 0;
  // Image and buffer are released first; with no file the call succeeds, so the destructor's Close
  // after an explicit one does nothing more.
  if (!file_) return kNoErr;
  const MgErr err = FMClose(file_);
  file_ = nullptr;
  return err;
}
