// A reader of well-formed XML 1.0 documents in UTF-8 or UTF-16 into a flat tree of elements
// and texts, attributes kept in document order. Document type declarations are skipped; only
// the five predefined entities and character references are known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dk::gridedit {

struct XmlNode {
  bool isElement = false;
  int32_t parent = -1;
  // One past the last node below this one: the nodes are stored in document order, so the
  // nodes below node i are i + 1 .. end - 1.
  int32_t end = 0;
  std::u16string name;  // element name
  std::vector<std::pair<std::u16string, std::u16string>> attributes;  // in document order
  std::u16string text;  // a text node's characters (references resolved, CDATA included)
};

class XmlDocument {
 public:
  // Reads a whole document; false (and an empty document) when it is not well-formed.
  bool parse(const uint8_t* data, std::size_t size);

  // The root element's index, or -1 for an empty document.
  int32_t root() const { return m_nodes.empty() ? -1 : m_root; }
  const XmlNode& node(int32_t index) const { return m_nodes[static_cast<std::size_t>(index)]; }
  // The first direct child element of element, with that name when name is not null; -1 if none.
  int32_t firstChildElement(int32_t element, const std::u16string* name = nullptr) const;
  // The next sibling element after element, with that name when name is not null; -1 if none.
  int32_t nextSiblingElement(int32_t element, const std::u16string* name = nullptr) const;
  // Every element with that name below element (not element itself), in document order.
  std::vector<int32_t> elementsBelow(int32_t element, const std::u16string& name) const;
  // The text content of element: all its text below it, in document order.
  std::u16string textOf(int32_t element) const;
  // A description of the first fault of the last parse (empty after success).
  const std::string& error() const { return m_error; }

  // The nesting depth that a document may reach; deeper documents are refused.
  static constexpr int32_t kMaxDepth = 1024;

 private:
  std::vector<XmlNode> m_nodes;
  int32_t m_root = -1;
  std::string m_error;
  friend class XmlParser;
};

}  // namespace dk::gridedit
