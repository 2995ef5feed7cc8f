// Resources in memory: the data holders and the resource objects of open resource files.
#pragma once

#include "base/dktypes.h"

class DKResFile;

// The bytes of one resource.
class ResourceData {
 public:
  virtual ~ResourceData() = default;
  // Drops the bytes without freeing them: they belong to someone else from now on.
  virtual void Forget() = 0;
  virtual uint32 Size() = 0;
  virtual uint8* Data() = 0;
  virtual DSHandle Handle() = 0;
  virtual bool Owns(DSHandle h) = 0;
};

// Data in one data-zone handle, freed with the holder.
class DSHandleResource final : public ResourceData {
 public:
  explicit DSHandleResource(DSHandle h);
  ~DSHandleResource() override;
  void Forget() override;
  uint32 Size() override;
  uint8* Data() override;
  DSHandle Handle() override { return h_; }
  bool Owns(DSHandle h) override { return h && h == h_; }
  // Takes `h` in place of the handle held, which is dropped without being freed.
  MgErr Replace(DSHandle h);

 private:
  DSHandle h_;
};

// Data inside a memory image of the file; a handle with a copy is made when one is asked for.
class MappedResource final : public ResourceData {
 public:
  MappedResource(const uint8* data, uint32 length) : data_(data), length_(length) {}
  ~MappedResource() override;
  void Forget() override;
  uint32 Size() override { return length_; }
  uint8* Data() override { return const_cast<uint8*>(data_); }
  DSHandle Handle() override;
  bool Owns(DSHandle h) override { return h && h == h_; }

 private:
  const uint8* data_;
  uint32 length_;
  DSHandle h_ = nullptr;
};

class Resource {
 public:
  virtual ~Resource() = default;
  virtual MgErr Release() = 0;
  virtual MgErr Changed() = 0;
  virtual MgErr Detach() = 0;
  virtual MgErr SetAttrs(uint32 attributes) = 0;
  virtual MgErr GetSize(int32* size) = 0;
  virtual MgErr GetInfo(int32* id, uint32* type, PStr name) = 0;
  virtual MgErr GetAttrs(uint32* attributes) = 0;
  virtual DSHandle GetHandle() = 0;
  virtual MgErr ForgetData() = 0;
  virtual uint32 Size() = 0;
  virtual uint8* DataPtr() = 0;
  virtual bool OwnsHandle(DSHandle h) = 0;
};

// A resource of an open DKResFile. Its reference entry's object slot holds its token.
class DKResource final : public Resource {
 public:
  DKResource(DKResFile* file, ResourceData* data, uint32 token)
      : file_(file), data_(data), token_(token) {}
  ~DKResource() override;
  MgErr Release() override;
  MgErr Changed() override;
  MgErr Detach() override;
  MgErr SetAttrs(uint32 attributes) override;
  MgErr GetSize(int32* size) override;
  MgErr GetInfo(int32* id, uint32* type, PStr name) override;
  MgErr GetAttrs(uint32* attributes) override;
  DSHandle GetHandle() override;
  MgErr ForgetData() override;
  uint32 Size() override;
  uint8* DataPtr() override;
  bool OwnsHandle(DSHandle h) override;

  DKResFile* File() const { return file_; }
  uint32 Token() const { return token_; }

 private:
  friend class DKResFile;
  struct OwnEntry;
  DKResFile* file_;
  ResourceData* data_;
  uint32 token_;
};

// Answers for a handle that belongs to no open file.
class NULLResource final : public Resource {
 public:
  MgErr Release() override;
  MgErr Changed() override { return kResNotFoundErr; }
  MgErr Detach() override { return kResNotFoundErr; }
  MgErr SetAttrs(uint32) override { return kResNotFoundErr; }
  MgErr GetSize(int32*) override { return kResNotFoundErr; }
  MgErr GetInfo(int32*, uint32*, PStr) override { return kResNotFoundErr; }
  MgErr GetAttrs(uint32*) override { return kResNotFoundErr; }
  DSHandle GetHandle() override { return nullptr; }
  MgErr ForgetData() override { return kResNotFoundErr; }
  uint32 Size() override { return 0; }
  uint8* DataPtr() override { return nullptr; }
  bool OwnsHandle(DSHandle) override { return false; }
};

// Whether a data holder of some open file's resource holds `h` (then it may not be added
// as the data of another resource).
bool IsResourceHandle(DSHandle h);
