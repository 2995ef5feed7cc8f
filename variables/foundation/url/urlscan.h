// The URL grammar in one pass: decides whether a text is a URL and hands its tokens, in order,
// to a sink, so that the validator and the parser accept and split exactly the same texts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::hbq::url_detail {

constexpr char16_t kBackslash = u'\\';
constexpr char16_t kFullStop = u'.';
constexpr char16_t kApostrophe = u'\'';

inline bool IsNameChar(char16_t c) {
  return c != kBackslash && c != kFullStop && c != kApostrophe && c != 13 && c != 10;
}

inline bool IsMachineChar(char16_t c) {
  return c != kBackslash && c != kApostrophe && c != 13 && c != 10 && c != u'/' && c != u' ' &&
         c != u'\t';
}

inline bool IsSeparator(char16_t c) { return c == kBackslash || c == kFullStop; }

enum class TokenKind { kMachine, kName, kParent };

// Sink: void(TokenKind, char16_t separator, const char16_t* first, const char16_t* last).
// A name token's range holds its quotes, and a final full stop when one ends the text.
template <class Sink>
class URLScanner {
 public:
  URLScanner(const char16_t* text, size_t length, Sink& sink)
      : s_(text), n_(length), sink_(sink) {}

  // False when the grammar refuses the text; kind is set either way.
  bool Scan(int32_t* kind) {
    if (n_ == 0) {
      *kind = 4;
      return true;
    }
    if (s_[0] == kBackslash && n_ >= 2 && s_[1] == kBackslash) {
      *kind = (n_ >= 3 && s_[2] == kFullStop) ? 2 : 1;
      return MachineForm(*kind == 2);
    }
    if (s_[0] == kBackslash) {
      *kind = 3;
      return RootedForm();
    }
    *kind = 4;
    return RelativeForm();
  }

 private:
  bool AtEnd() const { return i_ == n_; }

  // A quoted or unquoted name at the position.
  bool Name() {
    if (!AtEnd() && s_[i_] == kApostrophe) {
      for (++i_;; ++i_) {
        if (AtEnd()) return false;
        if (s_[i_] != kApostrophe) continue;
        if (i_ + 1 < n_ && s_[i_ + 1] == kApostrophe) {
          ++i_;
          continue;
        }
        ++i_;
        return true;
      }
    }
    size_t start = i_;
    while (!AtEnd() && IsNameChar(s_[i_])) ++i_;
    return i_ > start;
  }

  // A name, then pairs of a separator and a name; one separator may end the text.
  bool Path(char16_t separator) {
    for (;;) {
      size_t start = i_;
      if (!Name()) return false;
      size_t stop = i_;
      if (AtEnd()) {
        sink_(TokenKind::kName, separator, s_ + start, s_ + stop);
        return true;
      }
      char16_t next = s_[i_];
      if (!IsSeparator(next)) return false;
      if (i_ + 1 == n_) {
        // A final full stop belongs to the name; a final backslash adds nothing.
        sink_(TokenKind::kName, separator, s_ + start, s_ + (next == kFullStop ? n_ : stop));
        i_ = n_;
        return true;
      }
      sink_(TokenKind::kName, separator, s_ + start, s_ + stop);
      separator = next;
      ++i_;
    }
  }

  // After "\": the end, or something that is neither a separator nor a parent element.
  bool ElementMayFollow() const { return !IsSeparator(s_[i_]); }

  bool MachineForm(bool local) {
    i_ = 2;
    if (AtEnd()) return true;
    if (local) {
      ++i_;  // the "." of the local machine adds no element
    } else {
      size_t start = i_;
      if (s_[i_] == kBackslash || s_[i_] == kFullStop) return false;
      while (!AtEnd() && IsMachineChar(s_[i_])) ++i_;
      if (i_ == start) return false;
      sink_(TokenKind::kMachine, 0, s_ + start, s_ + i_);
    }
    if (AtEnd()) return true;
    if (s_[i_] != kBackslash) return false;
    ++i_;
    if (AtEnd()) return true;
    if (!ElementMayFollow()) return false;
    size_t start = i_;
    if (!Name()) return false;
    sink_(TokenKind::kName, local ? 0 : kBackslash, s_ + start, s_ + i_);
    if (AtEnd()) return true;
    if (s_[i_] != kBackslash) return false;
    ++i_;
    if (AtEnd()) return true;
    if (!ElementMayFollow()) return false;
    return Path(kBackslash);
  }

  // ".." and "\" at the position: one parent element step.
  bool ParentStep() const {
    return n_ - i_ >= 3 && s_[i_] == kFullStop && s_[i_ + 1] == kFullStop &&
           s_[i_ + 2] == kBackslash;
  }

  bool RootedForm() {
    i_ = 1;
    if (AtEnd()) return true;
    char16_t separator = 0;
    if (s_[i_] == kFullStop) {
      if (!ParentStep()) return false;
      sink_(TokenKind::kParent, 0, s_ + i_, s_ + i_ + 2);
      i_ += 3;
      separator = kBackslash;
      if (AtEnd()) return true;
      if (!ElementMayFollow()) return false;
    }
    return Path(separator);
  }

  bool RelativeForm() {
    i_ = 0;
    char16_t separator = 0;
    while (s_[i_] == kFullStop) {
      if (!ParentStep()) return false;
      sink_(TokenKind::kParent, separator, s_ + i_, s_ + i_ + 2);
      i_ += 3;
      separator = kBackslash;
      if (AtEnd()) return true;
    }
    return Path(separator);
  }

  const char16_t* s_;
  size_t n_;
  size_t i_ = 0;
  Sink& sink_;
};

}  // namespace kv::hbq::url_detail
