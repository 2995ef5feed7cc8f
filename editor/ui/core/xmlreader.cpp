// The XML reader: decodes the bytes to characters, normalises line ends, then reads the
// prolog, the root element with its content, and the trailing comments and instructions.
#include "xmlreader.h"

namespace dk::gridedit {

namespace {

// Characters a document may hold: tab, LF, CR, and code points from 0x20 upward except the
// surrogate block and 0xFFFE and 0xFFFF. `run` checks every character against this before anything
// else is read.
bool IsChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// After line-end normalisation, CR never reaches the parser, but it stays here so the declaration
// and the content read the same set.
bool IsSpace(char32_t c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }

// Characters that may open a name. A digit, '-' or '.' may follow (IsNameChar) but never lead, so
// "1a" fails in `name`.
bool IsNameStart(char32_t c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Code points past 0xFFFF become a surrogate pair. For example, 0x1F600 minus 0x10000 gives
// 0xF600; its top ten bits 0x3D give 0xD83D, and its low ten bits 0x200 give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Decodes UTF-8 (with or without its byte-order mark) or UTF-16 (by its mark, or by "<?"
// read as 16-bit units); false on a malformed sequence.
bool Decode(const uint8_t* p, std::size_t n, std::u32string& out, bool& wide) {
  wide = false;
  bool bigEndian = false;
  std::size_t i = 0;
  // A byte-order mark is skipped by starting i past it. Without a mark, "<?" read as 16-bit units
  // still picks UTF-16 and its byte order, but i stays 0 so those units are decoded as text.
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    wide = true, i = 2;
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    wide = bigEndian = true, i = 2;
  } else if (n >= 4 && p[0] == '<' && p[1] == 0 && p[2] == '?' && p[3] == 0) {
    wide = true;
  } else if (n >= 4 && p[0] == 0 && p[1] == '<' && p[2] == 0 && p[3] == '?') {
    wide = bigEndian = true;
  } else if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    i = 3;
  }
  out.clear();
  out.reserve(n);
  if (wide) {
    // An odd byte count after the mark cannot be whole 16-bit units.
    if ((n - i) % 2 != 0) return false;
    auto unit = [&](std::size_t at) -> char32_t {
      return bigEndian ? char32_t(p[at] << 8 | p[at + 1]) : char32_t(p[at + 1] << 8 | p[at]);
    };
    while (i < n) {
      char32_t c = unit(i);
      i += 2;
      // A low surrogate must follow a high one, so one standing alone is refused. A high surrogate
      // at the very end is refused too.
      if (c >= 0xDC00 && c <= 0xDFFF) return false;
      if (c >= 0xD800 && c <= 0xDBFF) {
        if (i >= n) return false;
        char32_t d = unit(i);
        if (d < 0xDC00 || d > 0xDFFF) return false;
        i += 2;
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
      }
      out.push_back(c);
    }
    return true;
  }
  while (i < n) {
    uint8_t b = p[i];
    int more;
    char32_t c;
    if (b < 0x80) {
      more = 0, c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07;
    } else {
      return false;
    }
    // n - i - 1 is the number of bytes after the lead byte, so a sequence cut short at the end of
    // the data fails here rather than reading past n.
    if (n - i - 1 < static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      uint8_t t = p[i + static_cast<std::size_t>(k)];
      if ((t & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits. For E2 82 AC, the lead gives 0x2, then 0x82, then
      // 0x20AC.
      c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

}  // namespace

class XmlParser {
 public:
  XmlParser(XmlDocument& doc, std::u32string text) : m_doc(doc), m_s(std::move(text)) {}

  // Steps run in a fixed order: normalise, then the optional declaration, prolog misc, the root
  // element, and trailing misc. Reaching the end of the text is required.
  bool run(bool wide) {
    // Line ends: CR LF and a lone CR read as LF.
    std::u32string normal;
    normal.reserve(m_s.size());
    for (std::size_t i = 0; i < m_s.size(); ++i) {
      if (!IsChar(m_s[i])) return fail("character not allowed in XML");
      if (m_s[i] == '\r') {
        normal.push_back('\n');
        // A CR LF pair gives one LF: the LF is skipped by advancing i past it.
        if (i + 1 < m_s.size() && m_s[i + 1] == '\n') ++i;
      } else {
        normal.push_back(m_s[i]);
      }
    }
    m_s.swap(normal);
    // The declaration is recognised only at the very start, and only when "<?xml" is followed by a
    // space or '?'. A target such as "xmlfoo" falls through to `misc` as an ordinary instruction.
    if (starts(U"<?xml") && m_s.size() > 5 && (IsSpace(m_s[5]) || m_s[5] == '?')) {
      if (!declaration(wide)) return false;
    }
    if (!misc(true)) return false;
    if (!at('<')) return fail("no root element");
    if (!element()) return false;
    if (!misc(false)) return false;
    if (m_i != m_s.size()) return fail("content after the root element");
    return true;
  }

 private:
  // Only the first message is kept, because failures return through several callers that may each
  // call fail.
  bool fail(const char* why) {
    if (m_doc.m_error.empty()) m_doc.m_error = why;
    return false;
  }
  bool at(char32_t c) const { return m_i < m_s.size() && m_s[m_i] == c; }
  bool starts(const char32_t* lit) const {
    std::size_t k = m_i;
    for (; *lit; ++lit, ++k) {
      if (k >= m_s.size() || m_s[k] != *lit) return false;
    }
    return true;
  }
  bool take(const char32_t* lit) {
    if (!starts(lit)) return false;
    m_i += std::char_traits<char32_t>::length(lit);
    return true;
  }
  bool spaces() {
    std::size_t from = m_i;
    while (m_i < m_s.size() && IsSpace(m_s[m_i])) ++m_i;
    return m_i > from;
  }
  // On success m_i is left just past the name. On failure m_i is not moved.
  bool name(std::u32string& out) {
    if (m_i >= m_s.size() || !IsNameStart(m_s[m_i])) return fail("name expected");
    std::size_t from = m_i++;
    while (m_i < m_s.size() && IsNameChar(m_s[m_i])) ++m_i;
    out.assign(m_s, from, m_i - from);
    return true;
  }
  // No references or normalisation are applied here. It serves the declaration and DOCTYPE, where
  // the raw text is wanted.
  bool quoted(std::u32string& out) {
    if (!at('"') && !at('\'')) return fail("quoted value expected");
    char32_t q = m_s[m_i++];
    std::size_t from = m_i;
    while (m_i < m_s.size() && m_s[m_i] != q) ++m_i;
    if (m_i >= m_s.size()) return fail("unterminated value");
    out.assign(m_s, from, m_i - from);
    ++m_i;
    return true;
  }
  bool eq() {
    spaces();
    if (!take(U"=")) return fail("'=' expected");
    spaces();
    return true;
  }

  // seen records the last attribute accepted, which forces version first, then encoding, then
  // standalone. Standalone may follow version directly. A repeated or misplaced attribute falls to
  // "bad declaration".
  bool declaration(bool wide) {
    m_i += 5;
    std::u32string key, value;
    int seen = 0;  // 1 version, 2 encoding, 3 standalone: in that order only
    while (true) {
      bool sp = spaces();
      if (take(U"?>")) break;
      if (!sp) return fail("space expected in the declaration");
      if (!name(key) || !eq() || !quoted(value)) return false;
      if (key == U"version" && seen == 0) {
        // The value must be "1." followed by at least one digit and nothing but digits. So "1.0"
        // and "1.10" pass, while "1." and "2.0" fail.
        if (value.size() < 3 || value.compare(0, 2, U"1.") != 0) return fail("bad version");
        for (std::size_t k = 2; k < value.size(); ++k) {
          if (value[k] < '0' || value[k] > '9') return fail("bad version");
        }
        seen = 1;
      } else if (key == U"encoding" && seen == 1) {
        std::u32string lower;
        for (char32_t c : value) lower.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
        bool isWide = lower == U"utf-16" || lower == U"utf-16le" || lower == U"utf-16be" ||
                      lower == U"ucs-2";
        bool isNarrow = lower == U"utf-8" || lower == U"utf8";
        // The declared encoding must agree with what Decode found. A file decoded as UTF-16 that
        // declares "utf-8" is refused, and the reverse as well.
        if (!(wide ? isWide : isNarrow)) return fail("unsupported encoding");
        seen = 2;
      } else if (key == U"standalone" && seen >= 1 && seen < 3) {
        if (value != U"yes" && value != U"no") return fail("bad standalone value");
        seen = 3;
      } else {
        return fail("bad declaration");
      }
    }
    return seen >= 1 || fail("declaration without version");
  }

  bool comment() {  // after "<!--"
    while (m_i < m_s.size()) {
      // Any "--" inside a comment must end it. For example, "<!-- a -- b -->" fails at the first
      // "--".
      if (take(U"--")) return take(U">") || fail("'--' inside a comment");
      ++m_i;
    }
    return fail("unterminated comment");
  }

  bool instruction() {  // after "<?"
    std::u32string target;
    if (!name(target)) return false;
    // "xml" in any mix of cases is refused as a target. So a second declaration, or one not at the
    // start, fails here.
    if (target.size() == 3 && (target[0] | 32) == 'x' && (target[1] | 32) == 'm' &&
        (target[2] | 32) == 'l') {
      return fail("reserved instruction target");
    }
    // An instruction with only a target, like "<?pi?>", ends immediately. Otherwise whitespace
    // must separate the target from its data.
    if (take(U"?>")) return true;
    if (!spaces()) return fail("space expected after the target");
    while (m_i < m_s.size()) {
      if (take(U"?>")) return true;
      ++m_i;
    }
    return fail("unterminated instruction");
  }

  // The document type declaration is skipped: quoted texts, comments and the internal subset's
  // brackets are followed so that its end is found.
  bool doctype() {  // after "<!DOCTYPE"
    if (!spaces()) return fail("space expected after DOCTYPE");
    int depth = 0;
    while (m_i < m_s.size()) {
      char32_t c = m_s[m_i];
      // Quoted texts and comments are skipped whole, so a '>' or bracket inside them neither ends
      // the declaration nor changes depth.
      if (c == '"' || c == '\'') {
        std::u32string ignored;
        if (!quoted(ignored)) return false;
        continue;
      }
      if (take(U"<!--")) {
        if (!comment()) return false;
        continue;
      }
      ++m_i;
      if (c == '[') ++depth;
      else if (c == ']' && --depth < 0) return fail("unbalanced ']' in DOCTYPE");
      else if (c == '>' && depth == 0) return true;
    }
    return fail("unterminated DOCTYPE");
  }

  // Comments, instructions and whitespace in any number are consumed. A single DOCTYPE is accepted
  // only in the prolog. Returning true at anything else leaves m_i there for the caller to judge.
  bool misc(bool prolog) {
    bool doctypeSeen = false;
    while (true) {
      spaces();
      if (take(U"<!--")) {
        if (!comment()) return false;
      } else if (take(U"<?")) {
        if (!instruction()) return false;
      } else if (prolog && !doctypeSeen && take(U"<!DOCTYPE")) {
        if (!doctype()) return false;
        doctypeSeen = true;
      } else {
        return true;
      }
    }
  }

  // A reference after "&": appends its character(s) to out.
  bool reference(std::u16string& out) {
    if (take(U"#")) {
      bool hex = take(U"x");
      char32_t value = 0;
      std::size_t digits = 0;
      while (m_i < m_s.size() && m_s[m_i] != ';') {
        char32_t c = m_s[m_i++];
        // A lower-case 'x' alone marks hex. An upper-case 'X' is read as a digit and fails.
        int d = c >= '0' && c <= '9' ? int(c - '0')
                : hex && c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
                : hex && c >= 'A' && c <= 'F' ? int(c - 'A' + 10)
                                              : -1;
        if (d < 0) return fail("bad character reference");
        value = value * (hex ? 16 : 10) + char32_t(d);
        // Checking after each digit keeps value at most 0x10FFFF before the next multiply, so
        // value * 16 + 15 cannot overflow char32_t.
        if (value > 0x10FFFF) return fail("bad character reference");
        ++digits;
      }
      // "&#;" and "&#65" without a semicolon both fail. So do code points not allowed by IsChar,
      // such as 0.
      if (digits == 0 || !take(U";") || !IsChar(value)) return fail("bad character reference");
      AppendUtf16(out, value);
      return true;
    }
    std::u32string ref;
    if (!name(ref) || !take(U";")) return fail("bad entity reference");
    char32_t c = ref == U"lt"     ? U'<'
                 : ref == U"gt"   ? U'>'
                 : ref == U"amp"  ? U'&'
                 : ref == U"apos" ? U'\''
                 : ref == U"quot" ? U'"'
                                  : 0;
    // Only the five built-in names resolve. Entities declared in a DOCTYPE are not read, so their
    // references fail here.
    if (c == 0) return fail("undeclared entity");
    out.push_back(static_cast<char16_t>(c));
    return true;
  }

  // References are appended unchanged while literal whitespace becomes a space. So a written tab
  // turns into a space, but "&#9;" keeps the tab.
  bool attributeValue(std::u16string& out) {
    if (!at('"') && !at('\'')) return fail("quoted value expected");
    char32_t q = m_s[m_i++];
    while (m_i < m_s.size() && m_s[m_i] != q) {
      char32_t c = m_s[m_i++];
      if (c == '<') return fail("'<' in an attribute value");
      if (c == '&') {
        if (!reference(out)) return false;
      } else {
        AppendUtf16(out, IsSpace(c) ? U' ' : c);
      }
    }
    if (m_i >= m_s.size()) return fail("unterminated attribute value");
    ++m_i;
    return true;
  }

  std::u16string Wide(const std::u32string& s) {
    std::u16string out;
    for (char32_t c : s) AppendUtf16(out, c);
    return out;
  }

  // The node's end is left 0 here. The caller sets it once the node's extent is known.
  int32_t addNode(bool isElement, int32_t parent) {
    XmlNode n;
    n.isElement = isElement;
    n.parent = parent;
    m_doc.m_nodes.push_back(std::move(n));
    return static_cast<int32_t>(m_doc.m_nodes.size() - 1);
  }

  // Text of the current element: joined into the last node when that is a text node too.
  std::u16string& textNode(int32_t parent) {
    auto& nodes = m_doc.m_nodes;
    if (nodes.back().isElement || nodes.back().parent != parent) {
      int32_t index = addNode(false, parent);
      nodes[static_cast<std::size_t>(index)].end = index + 1;
    }
    return nodes.back().text;
  }

  // The root element and everything in it, read without recursion.
  bool element() {
    // The stack of open elements replaces recursion: it limits nesting to kMaxDepth and keeps each
    // name to match its end tag.
    std::vector<std::pair<int32_t, std::u32string>> open;  // element index, name
    auto& nodes = m_doc.m_nodes;
    while (true) {
      // Here m_i is at "<" of a start tag.
      ++m_i;
      std::u32string tag;
      if (!name(tag)) return false;
      int32_t parent = open.empty() ? -1 : open.back().first;
      int32_t index = addNode(true, parent);
      XmlNode& e = nodes[static_cast<std::size_t>(index)];
      e.name = Wide(tag);
      bool empty = false;
      while (true) {
        bool sp = spaces();
        if (take(U"/>")) {
          empty = true;
          break;
        }
        if (take(U">")) break;
        if (!sp) return fail("space expected between attributes");
        std::u32string key;
        if (!name(key) || !eq()) return false;
        std::u16string value;
        if (!attributeValue(value)) return false;
        std::u16string wideKey = Wide(key);
        // The node is looked up again by index rather than through e. Duplicate attribute names
        // are found by a linear scan of those already read.
        auto& attrs = nodes[static_cast<std::size_t>(index)].attributes;
        for (const auto& a : attrs) {
          if (a.first == wideKey) return fail("attribute given twice");
        }
        attrs.emplace_back(std::move(wideKey), std::move(value));
      }
      // The first start tag read is always the root, because open is empty only then.
      if (open.empty()) m_doc.m_root = index;
      if (empty) {
        // A self-closing element has no nodes below it. If it is the root, the document's element
        // content is complete.
        nodes[static_cast<std::size_t>(index)].end = index + 1;
        if (open.empty()) return true;
      } else {
        if (static_cast<int32_t>(open.size()) >= XmlDocument::kMaxDepth) {
          return fail("elements nested too deeply");
        }
        open.emplace_back(index, std::move(tag));
      }
      // Content until the next start tag, or the end of the root.
      while (true) {
        if (m_i >= m_s.size()) return fail("unterminated element");
        int32_t current = open.back().first;
        if (take(U"</")) {
          std::u32string closing;
          if (!name(closing)) return false;
          spaces();
          if (!take(U">")) return fail("'>' expected");
          if (closing != open.back().second) return fail("mismatched end tag");
          // Every node added since this element was opened lies below it, so its end is the
          // current node count.
          nodes[static_cast<std::size_t>(current)].end = static_cast<int32_t>(nodes.size());
          open.pop_back();
          if (open.empty()) return true;
        } else if (take(U"<!--")) {
          if (!comment()) return false;
        } else if (take(U"<![CDATA[")) {
          std::u16string& text = textNode(current);
          while (!take(U"]]>")) {
            if (m_i >= m_s.size()) return fail("unterminated CDATA section");
            AppendUtf16(text, m_s[m_i++]);
          }
        } else if (take(U"<?")) {
          if (!instruction()) return false;
        } else if (at('<')) {
          // Another start tag: the outer loop reads it as a child of open.back().
          break;
        } else if (take(U"&")) {
          if (!reference(textNode(current))) return false;
        } else {
          // "]]>" is not allowed in text outside CDATA. Whitespace between elements is kept as
          // text nodes.
          if (starts(U"]]>")) return fail("']]>' in text");
          AppendUtf16(textNode(current), m_s[m_i++]);
        }
      }
    }
  }

  XmlDocument& m_doc;
  std::u32string m_s;
  std::size_t m_i = 0;
};

// State is reset first, so a failed parse never leaves nodes from an earlier one. On a parser
// failure the partial tree is dropped, but its error message stays.
bool XmlDocument::parse(const uint8_t* data, std::size_t size) {
  m_nodes.clear();
  m_root = -1;
  m_error.clear();
  std::u32string text;
  bool wide = false;
  if (!Decode(data, size, text, wide)) {
    m_error = "malformed character encoding";
    return false;
  }
  XmlParser parser(*this, std::move(text));
  if (!parser.run(wide)) {
    m_nodes.clear();
    m_root = -1;
    return false;
  }
  return true;
}

int32_t XmlDocument::firstChildElement(int32_t element, const std::u16string* name) const {
  const XmlNode& e = node(element);
  // Jumping to node(i).end skips each child's whole subtree, so only direct children are visited.
  for (int32_t i = element + 1; i < e.end; i = node(i).end) {
    if (node(i).isElement && (!name || node(i).name == *name)) return i;
  }
  return -1;
}

int32_t XmlDocument::nextSiblingElement(int32_t element, const std::u16string* name) const {
  int32_t parent = node(element).parent;
  // The root has no parent, so the search runs to the end of all nodes.
  int32_t limit = parent < 0 ? static_cast<int32_t>(m_nodes.size()) : node(parent).end;
  for (int32_t i = node(element).end; i < limit; i = node(i).end) {
    if (node(i).isElement && (!name || node(i).name == *name)) return i;
  }
  return -1;
}

std::vector<int32_t> XmlDocument::elementsBelow(int32_t element,
                                                const std::u16string& name) const {
  std::vector<int32_t> found;
  // Every node below element is visited one by one, so nested matches at any depth are found.
  for (int32_t i = element + 1; i < node(element).end; ++i) {
    if (node(i).isElement && node(i).name == name) found.push_back(i);
  }
  return found;
}

std::u16string XmlDocument::textOf(int32_t element) const {
  std::u16string text;
  // Text nodes at every depth are joined, including those inside child elements.
  for (int32_t i = element + 1; i < node(element).end; ++i) {
    if (!node(i).isElement) text += node(i).text;
  }
  return text;
}

}  // namespace dk::gridedit
