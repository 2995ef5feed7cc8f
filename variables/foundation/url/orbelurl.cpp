// OrbelURL: parsing through the shared grammar scanner, composition, ordering and the
// operations that change the element list.
#include "url/orbelurl.h"

#include "exceptions/exceptions.h"
#include "url/urlscan.h"

namespace kv::hbq {

using url_detail::kApostrophe;
using url_detail::kBackslash;
using url_detail::kFullStop;
using url_detail::TokenKind;

namespace {

// Zero is the separator of a first element, which has none.
bool IsAllowedSeparator(char16_t separator) {
  return separator == 0 || separator == kFullStop || separator == kBackslash;
}

void CheckSeparator(char16_t separator) {
  if (!IsAllowedSeparator(separator)) KV_THROW(exception::SyntaxError(WString(&separator, 1)));
}

// A null text gives an end equal to text, so its length is zero.
const char16_t* Measure(const char16_t* text) {
  const char16_t* end = text;
  if (end) {
    while (*end) ++end;
  }
  return end;
}

const char16_t* KindPrefix(int32_t kind) {
  switch (kind) {
    case kURLMachine: return u"\\\\";
    case kURLLocalMachine: return u"\\\\.\\";
    case kURLRooted: return u"\\";
    case kURLRelative: return u"";
    default: return u"ERROR";
  }
}

// A name with any character that fails IsNameChar needs quotes; an empty name needs none.
bool NeedsQuotes(const WString& text) {
  for (size_t i = 0; i < text.length(); ++i) {
    if (!url_detail::IsNameChar(text[i])) return true;
  }
  return false;
}

// This scanner callback ignores every token, for scans that only validate the text or find its
// kind.
struct NoTokens {
  void operator()(TokenKind, char16_t, const char16_t*, const char16_t*) const {}
};

}  // namespace

// The separator is checked before the name, so a bad separator combined with an empty name reports
// the separator.
OrbelURL::PathElement::PathElement(char16_t separator, const WString& name)
    : name_(name), separator_(separator), isParent_(false), noSeparator_(separator == 0) {
  CheckSeparator(separator);
  if (name.empty()) KV_THROW(exception::SyntaxError());
}

OrbelURL::PathElement::PathElement(char16_t separator)
    : separator_(separator), isParent_(true), noSeparator_(separator == 0) {
  CheckSeparator(separator);
}

const WString& OrbelURL::PathElement::GetName() const {
  if (isParent_) KV_THROW(exception::SyntaxError());
  return name_;
}

// Setting a name turns a parent element into a named one and keeps its separator.
void OrbelURL::PathElement::SetName(const WString& name) {
  if (name.empty()) KV_THROW(exception::SyntaxError());
  name_ = name;
  isParent_ = false;
}

OrbelURL::OrbelURL(const WString& text) : kind_(kURLRelative) {
  Parse(text.c_str(), text.length());
}

OrbelURL::OrbelURL(const char16_t* text) : kind_(kURLRelative) {
  Parse(text, size_t(Measure(text) - text));
}

// Only the first element's separator is cleared; the kind is stored without any check.
OrbelURL::OrbelURL(const PathElement* first, const PathElement* last, int32_t kind)
    : elements_(first, last), kind_(kind) {
  if (!elements_.empty()) elements_[0].MakeFirst();
}

void OrbelURL::Parse(const char16_t* text, size_t length) {
  // The first scan only validates, so a refused text throws with the whole text before any element
  // is built; the second scan builds the elements.
  NoTokens none;
  int32_t kind = kURLRelative;
  if (!url_detail::URLScanner<NoTokens>(text, length, none).Scan(&kind)) {
    KV_THROW(exception::SyntaxError(WString(text, length)));
  }
  Vector<PathElement> elements;
  auto build = [&elements](TokenKind token, char16_t separator, const char16_t* first,
                           const char16_t* last) {
    if (token == TokenKind::kParent) {
      elements.push_back(PathElement(separator));
    } else if (token == TokenKind::kName && *first == kApostrophe) {
      elements.push_back(PathElement(separator, UnquoteURLText(first, last)));
    } else {
      elements.push_back(PathElement(separator, WString(first, last)));
    }
  };
  url_detail::URLScanner<decltype(build)>(text, length, build).Scan(&kind);
  // The elements are built apart and then swapped in, so a throw while building leaves the URL as
  // it was.
  elements_.swap(elements);
  kind_ = kind;
}

void OrbelURL::SetKind(int32_t kind) {
  // Only 0 is refused; any other unknown kind is kept and is printed with the prefix "ERROR".
  if (kind == 0) KV_THROW(exception::InvalidArgument());
  kind_ = kind;
}

void OrbelURL::ToString(WString& out) const {
  // Composed twice, to measure and then to fill a string of exactly that length.
  auto compose = [this](auto&& put) {
    for (const char16_t* p = KindPrefix(kind_); *p; ++p) put(*p);
    for (const PathElement& element : elements_) {
      if (element.separator_ != 0) put(element.separator_);
      if (element.isParent_) {
        put(kFullStop);
        put(kFullStop);
        continue;
      }
      const WString& name = element.name_;
      bool quote = !(element.noSeparator_ && kind_ == kURLMachine) && NeedsQuotes(name);
      if (quote) put(kApostrophe);
      for (size_t i = 0; i < name.length(); ++i) {
        if (quote && name[i] == kApostrophe) put(kApostrophe);
        put(name[i]);
      }
      if (quote) put(kApostrophe);
    }
    // ".." must be followed by a backslash to read back as a parent element.
    if (!elements_.empty() && elements_[elements_.size() - 1].isParent_) put(kBackslash);
  };
  size_t length = 0;
  compose([&length](char16_t) { ++length; });
  // The string is sized once from the count, and the second pass fills it in place; a relative URL
  // of one parent element measures 3 characters, "..\".
  WString text(length, char16_t(0));
  size_t at = 0;
  compose([&text, &at](char16_t c) { text[at++] = c; });
  out.swap(text);
}

WString OrbelURL::GetString() const {
  WString text;
  ToString(text);
  return text;
}

bool OrbelURL::operator<(const OrbelURL& other) const {
  // Kinds order by their numbers first; separators are never compared, and two parent elements
  // compare as equal.
  if (kind_ != other.kind_) return kind_ < other.kind_;
  size_t common = elements_.size() < other.elements_.size() ? elements_.size()
                                                              : other.elements_.size();
  for (size_t i = 0; i < common; ++i) {
    const PathElement& a = elements_[i];
    const PathElement& b = other.elements_[i];
    if (a.isParent_ || b.isParent_) {
      if (a.isParent_ != b.isParent_) return a.isParent_;
      continue;
    }
    int order = a.name_.compare(b.name_);
    if (order != 0) return order < 0;
  }
  // When all common elements are equal, the shorter URL is the lesser one; equal lengths give
  // false in both directions.
  return elements_.size() < other.elements_.size();
}

void OrbelURL::Append(const PathElement& element) {
  elements_.push_back(element);
  // The first element to be appended loses its separator.
  if (elements_.size() == 1) elements_[0].MakeFirst();
}

void OrbelURL::RemoveLast() {
  // At least one element is required because of end() - 1; AppendPath checks the count before
  // calling this.
  Vector<PathElement> kept(elements_.begin(), elements_.end() - 1);
  elements_.swap(kept);
}

void OrbelURL::PushBack(const PathElement& element) {
  // Parent elements cannot be pushed at the back, and a zero separator is accepted only on an
  // empty URL.
  if (element.isParent_) KV_THROW(exception::SyntaxError());
  if (!elements_.empty() && element.separator_ == 0) KV_THROW(exception::SyntaxError());
  Append(element);
}

void OrbelURL::PushFront(const PathElement& element) {
  // A parent element may lead only a relative URL.
  if (element.isParent_ && kind_ != kURLRelative) KV_THROW(exception::SyntaxError());
  Vector<PathElement> elements;
  elements.push_back(element);
  for (const PathElement& e : elements_) elements.push_back(e);
  // The new element loses its separator and the old first element gains a backslash if it had
  // none, so a machine name pushed in front of [Plant, Line] gives [host, \Plant, \Line].
  elements[0].MakeFirst();
  if (elements.size() > 1) {
    PathElement& former = elements[1];
    former.MakeFollowing(former.separator_ == 0 ? kBackslash : former.separator_);
  }
  elements_.swap(elements);
}

void OrbelURL::AppendElement(const WString& name, char16_t separator) {
  PushBack(PathElement(separator, name));
}

void OrbelURL::AppendPath(const OrbelURL& other, char16_t separator) {
  // Taken as a copy first: other may be this URL.
  Vector<PathElement> source(other.elements_);
  OrbelURL result(*this);
  // Appending "..\c" to "\\host\proc\a\b" works like this: the parent removes b, and c keeps its
  // own backslash, which gives "\\host\proc\a\c". Only the source's first element takes the given
  // separator, unless it lands first.
  for (size_t i = 0; i < source.size(); ++i) {
    const PathElement& element = source[i];
    if (element.isParent_) {
      size_t count = result.elements_.size();
      if (count > 0) {
        bool lastIsParent = result.elements_[count - 1].isParent_;
        if (!lastIsParent) {
          result.RemoveLast();  // a step up
          continue;
        }
        if (result.kind_ == kURLRooted) continue;  // a rooted URL climbs one step at most
      } else if (result.kind_ == kURLMachine || result.kind_ == kURLLocalMachine) {
        continue;  // no step above the root
      }
    }
    result.elements_.push_back(element);
    PathElement& appended = result.elements_[result.elements_.size() - 1];
    if (result.elements_.size() == 1) {
      appended.MakeFirst();
    } else if (i == 0) {
      appended.MakeFollowing(separator);
    }
  }
  // Only the elements are taken from result; the kind stays the one this URL already has.
  elements_.swap(result.elements_);
}

bool IsValidOrbelURL(const WString& text) {
  NoTokens none;
  int32_t kind = kURLRelative;
  return url_detail::URLScanner<NoTokens>(text.c_str(), text.length(), none).Scan(&kind);
}

int32_t GetURLKind(const WString& text) {
  // Only the first three characters are examined and nothing is validated: "\\host" is a machine
  // URL, "\\.x" is a local-machine one, "\x" is rooted and the empty text is relative.
  if (text.length() < 1 || text[0] != kBackslash) return kURLRelative;
  if (text.length() < 2 || text[1] != kBackslash) return kURLRooted;
  if (text.length() >= 3 && text[2] == kFullStop) return kURLLocalMachine;
  return kURLMachine;
}

WString GetURLKindPrefix(int32_t kind) { return WString(KindPrefix(kind)); }

WString QuoteURLText(const WString& text, bool wrap) {
  WString quoted;
  if (wrap) quoted += kApostrophe;
  for (size_t i = 0; i < text.length(); ++i) {
    if (text[i] == kApostrophe) quoted += kApostrophe;
    quoted += text[i];
  }
  if (wrap) quoted += kApostrophe;
  return quoted;
}

WString UnquoteURLText(const char16_t* first, const char16_t* last) {
  WString text;
  bool inQuotes = false;
  // An apostrophe opens quotes, a doubled one inside quotes gives one apostrophe, and a single one
  // closes them, so 'a''b'c becomes a'bc.
  for (const char16_t* p = first; p != last; ++p) {
    if (*p != kApostrophe) {
      text += *p;
    } else if (!inQuotes) {
      inQuotes = true;
    } else if (p + 1 != last && p[1] == kApostrophe) {
      text += kApostrophe;
      ++p;
    } else {
      inQuotes = false;
    }
  }
  return text;
}

WString QuoteURLTextIfNeeded(const WString& text, bool wrap) {
  return NeedsQuotes(text) ? QuoteURLText(text, wrap) : text;
}

WString GetNetworkURLString(const OrbelURL& url) {
  if (url.GetKind() != kURLMachine) KV_THROW(exception::InvalidArgument());
  return WString(u"ybx:") + url.GetString();
}

}  // namespace kv::hbq
