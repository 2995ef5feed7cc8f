// PathRef, the core's path value: one reference on the last element of an interned chain
// below a standard root; and Path, the handle of the C path functions.
#pragma once

#include <string>

#include "base/dktypes.h"
#include "paths/pathstore.h"

class PathRef;
using Path = PathRef*;

class PathRef {
 public:
  using StringType = std::string;

  PathRef() = default;
  explicit PathRef(PathItemElement* element);
  // The standard root of a kind; no element when the kind has none.
  explicit PathRef(int32 kind);
  // Reads text in a named form; raises DKExcept 53 for an unknown form, 1 for a text that
  // gives no valid path, 2 when memory runs out.
  PathRef(const StringType& text, const char* formatName);
  PathRef(const PathRef& other);
  PathRef& operator=(const PathRef& other);
  // Raises DKExcept 1 for a NULL Path.
  PathRef& operator=(Path other);
  ~PathRef();

  PathItemElement* Element() const { return element_; }
  bool IsValid() const;
  bool IsKind(int32 kind) const;
  int32 Kind() const { return ElementKind(element_); }
  int32 Depth() const { return element_ ? element_->depth : 0; }
  // 0 to depth - 1 from the first element, -1 to -depth from the last; else nullptr.
  PathItemElement* ElementAt(int32 index) const;
  PathRef Parent() const;
  // "." nothing; ".." or empty one level up; else one element more. Raises DKExcept 1 on
  // the NULL path and 2 when no element can be made.
  void Append(const StringType& name);
  // 1 without out, 53 for an unknown form.
  MgErr ToString(StringType* out, const char* formatName) const;
  // The "pathref_display" text, made on first need and kept current from then on.
  const StringType& DisplayText() const;

 private:
  void Rebuild();

  PathItemElement* element_ = nullptr;
  mutable StringType* display_ = nullptr;
};

// The common ancestor of two paths. caseExact false compares names ignoring letter case.
struct CommonPrefixResult {
  MgErr err = kNoErr;  // 1 different roots, 74 a corrupt chain
  PathItemElement* common = nullptr;
  int32 depth = 0;
  int32 comparison = 0;
};
CommonPrefixResult CommonPrefix(const PathRef& a, const PathRef& b, bool caseExact);
