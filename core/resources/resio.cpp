// MemResIO: a resource file's byte store held in memory.
#include "resources/resio.h"

#include <cstring>

MgErr MemResIO::SeekFromStart(uint64 position) {
  if (!open_) return kArgErr;
  // A position past the end is clamped to the end and answered with kEofErr.
  if (position > bytes_.size()) {
    position_ = bytes_.size();
    return kEofErr;
  }
  position_ = position;
  return kNoErr;
}

MgErr MemResIO::SeekFromEnd(uint64 back) {
  if (!open_) return kArgErr;
  // Going back further than the size leaves the position at 0 with kEofErr.
  if (back > bytes_.size()) {
    position_ = 0;
    return kEofErr;
  }
  position_ = bytes_.size() - back;
  return kNoErr;
}

MgErr MemResIO::Read(void* buffer, uint32 count) {
  if (!open_) return kArgErr;
  // position_ never exceeds the size, so the subtraction cannot wrap; a read that would overrun
  // copies nothing and moves to the end.
  if (count > bytes_.size() - position_) {
    position_ = bytes_.size();
    return kEofErr;
  }
  if (count) std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return kNoErr;
}

bool MemResIO::WriteAllowed() {
  ++writeCalls_;
  // A negative count means no limit, and every call, refused or not, is counted; after
  // FailWritesAfter(2) the first two writes succeed and the third gets kDiskFullErr.
  if (writesLeft_ < 0) return true;
  if (writesLeft_ == 0) return false;
  --writesLeft_;
  return true;
}

MgErr MemResIO::Write(const void* buffer, uint32 count) {
  if (!open_) return kArgErr;
  if (readOnly_) return kPermErr;
  if (!WriteAllowed()) return kDiskFullErr;
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  if (count) std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return kNoErr;
}

MgErr MemResIO::SetEOF(uint64 size) {
  if (!open_) return kArgErr;
  if (readOnly_) return kPermErr;
  if (!WriteAllowed()) return kDiskFullErr;
  bytes_.resize(size);
  if (position_ > size) position_ = size;
  return kNoErr;
}

MgErr MemResIO::Size(uint64* size) {
  if (!open_) return kArgErr;
  *size = bytes_.size();
  return kNoErr;
}

MgErr MemResIO::ModDate(uint32* date, int32* readOnly) {
  *date = 0;
  if (readOnly) *readOnly = readOnly_ ? 1 : 0;
  return open_ ? kNoErr : kArgErr;
}

const uint8* MemResIO::Image(uint32* size) const {
  // An image is offered only when requested at construction, while the store is open and its size
  // fits the 32-bit count.
  const bool usable = open_ && offerImage_ && bytes_.size() <= 0xFFFFFFFFu;
  *size = usable ? uint32(bytes_.size()) : 0;
  return usable ? bytes_.data() : nullptr;
}

MgErr MemResIO::Close() {
  // Only the open flag changes; the bytes stay readable through Bytes().
  open_ = false;
  return kNoErr;
}
