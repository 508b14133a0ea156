#pragma once
// A node of the loaded document with the few queries ValueDump needs. A
// wrapper around no node answers every query with an empty text or no node.
#include <pugixml.hpp>

#include <string>
#include <vector>

class CXmlNodeWrapper {
public:
    explicit CXmlNodeWrapper(pugi::xml_node node = {}) : m_node(node) {}

    bool IsValid() const { return static_cast<bool>(m_node); }
    bool IsElement() const { return m_node.type() == pugi::node_element; }

    // Element name without a namespace prefix.
    std::string BaseName() const;

    // Text of all text and CDATA descendants, without leading and trailing
    // white space.
    std::string GetText() const;
    // Replaces every child by one text node.
    void SetText(const std::string& text);

    // Value of the element's first attribute, whatever its name.
    std::string FirstAttributeValue() const;

    // First child element with exactly this name.
    CXmlNodeWrapper FindElement(const char* name) const;
    // Text of FindElement(name), empty when there is none.
    std::string ChildText(const char* name) const;

    // Child elements in document order whose base name is `base_name`.
    std::vector<CXmlNodeWrapper> ChildElements(const char* base_name) const;
    // Every child element in document order.
    std::vector<CXmlNodeWrapper> ChildElements() const;

    // Creates an element before the second child node, or as the last child
    // when there is no second one. White space that only lays out the
    // document does not count as a node.
    CXmlNodeWrapper InsertElement(const char* name);

private:
    pugi::xml_node m_node;
};
