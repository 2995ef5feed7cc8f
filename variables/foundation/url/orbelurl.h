// OrbelURL: the network variable URL as a kind and a list of path elements, its text grammar,
// parsing, composition, quoting, and the operations that extend and relate URLs.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "coretypes/vector.h"

namespace kv::hbq {

// URL kinds; the prefix each is written with is GetURLKindPrefix's.
enum : int32_t {
  kURLMachine = 1,       // "\\" machine, process, variable path
  kURLLocalMachine = 2,  // "\\.\" process, variable path
  kURLRooted = 3,        // "\" path below a process
  kURLRelative = 4,      // path, optionally led by parent elements
};

class OrbelURL {
 public:
  class PathElement {
   public:
    // A named element; separator 0, "." or "\" (else SyntaxError with the separator), a
    // non-empty name (else SyntaxError with an empty text).
    PathElement(char16_t separator, const WString& name);
    // A parent element, "..".
    explicit PathElement(char16_t separator);

    // The name; a parent element has none and raises SyntaxError.
    const WString& GetName() const;
    void SetName(const WString& name);
    char16_t GetSeparator() const { return separator_; }
    bool IsParent() const { return isParent_; }
    bool HasNoSeparator() const { return noSeparator_; }

   private:
    friend class OrbelURL;
    void MakeFirst() {
      separator_ = 0;
      noSeparator_ = true;
    }
    void MakeFollowing(char16_t separator) {
      separator_ = separator;
      noSeparator_ = false;
    }

    WString name_;
    char16_t separator_;
    bool isParent_;
    bool noSeparator_;
  };

  OrbelURL() : kind_(kURLRelative) {}
  // Parses the text; a text the grammar refuses raises SyntaxError with the whole text, an
  // empty name SyntaxError with an empty text.
  explicit OrbelURL(const WString& text);
  explicit OrbelURL(const char16_t* text);
  // A URL of the given kind holding copies of the range, its first element made the first.
  OrbelURL(const PathElement* first, const PathElement* last, int32_t kind);

  int32_t GetKind() const { return kind_; }
  void SetKind(int32_t kind);  // 0 raises InvalidArgument
  uint32_t ElementCount() const { return uint32_t(elements_.size()); }
  PathElement& operator[](uint32_t index) { return elements_.at(index); }
  const PathElement& operator[](uint32_t index) const { return elements_.at(index); }

  void ToString(WString& out) const;
  WString GetString() const;

  // By kind, then element by element (parent before named, names ignoring case), the shorter
  // of two where one is a prefix of the other first.
  bool operator<(const OrbelURL& other) const;

  void PushBack(const PathElement& element);
  void PushFront(const PathElement& element);
  void AppendElement(const WString& name, char16_t separator);
  // Appends the other URL's elements, its parent elements stepping up where this URL can.
  void AppendPath(const OrbelURL& other, char16_t separator);

 private:
  void Parse(const char16_t* text, size_t length);
  void Append(const PathElement& element);
  void RemoveLast();

  Vector<PathElement> elements_;
  int32_t kind_;
};

// Whether the whole text follows one of the four URL forms.
bool IsValidOrbelURL(const WString& text);
// The kind from the leading characters alone.
int32_t GetURLKind(const WString& text);
// "\\", "\\.\", "\", the empty text, or "ERROR" for any other kind.
WString GetURLKindPrefix(int32_t kind);
// Every apostrophe doubled; enclosed in apostrophes when wrap is set.
WString QuoteURLText(const WString& text, bool wrap);
// Quoted parts unquoted, plain parts copied, in order.
WString UnquoteURLText(const char16_t* first, const char16_t* last);
// QuoteURLText for a text holding a backslash, a full stop, an apostrophe, CR or LF.
WString QuoteURLTextIfNeeded(const WString& text, bool wrap);
// The form of url as seen from base; resolveAddresses also compares the machines' addresses.
OrbelURL MakeRelativeURL(const OrbelURL& url, const OrbelURL& base, bool resolveAddresses);
// The network form, "ybx:" and the text of a machine URL; another kind raises InvalidArgument.
WString GetNetworkURLString(const OrbelURL& url);

}  // namespace kv::hbq
