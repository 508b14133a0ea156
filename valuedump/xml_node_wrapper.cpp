/*
 * Answers ValueDump's queries on one pugixml node handle, which may refer to no node. Reading
 * gathers, decodes and trims the text below an element; writing replaces an element's children
 * with one escaped text node. InsertElement places a new element as the second content child and
 * repeats its indentation.
 */
#include "valuedump/xml_node_wrapper.h"

#include <cstring>

#include "valuedump/xml_text.h"

namespace {

// Gathers the text and CDATA of every descendant in document order. The
// walk keeps no stack of its own, so no nesting depth can exhaust it.
class TextGatherer : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override
    {
        if (node.type() == pugi::node_pcdata) {
            // Text nodes hold their references as written, so they are decoded here; CDATA holds
            // no references and only gets its line ends normalized.
            m_text += DecodeXmlText(node.value());
        } else if (node.type() == pugi::node_cdata) {
            m_text += NormalizeLineEnds(node.value());
        }
        return true;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

std::string TrimWhiteSpace(const std::string& text)
{
    constexpr const char* kWhiteSpace = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) {
        return {};
    }
    // For "\n  12 \n" first is 3 and the last non-white character is at 4, giving the two
    // characters "12"; white space alone gives an empty text.
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool IsWhiteSpaceText(pugi::xml_node node)
{
    return node.type() == pugi::node_pcdata && IsXmlWhiteSpace(node.value());
}

// `node` or the first sibling after it that is more than layout white space.
pugi::xml_node NextContentNode(pugi::xml_node node)
{
    while (IsWhiteSpaceText(node)) {
        node = node.next_sibling();
    }
    return node;
}

}  // namespace

std::string CXmlNodeWrapper::BaseName() const
{
    const char* name = m_node.name();
    const char* colon = std::strchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

std::string CXmlNodeWrapper::GetText() const
{
    TextGatherer gatherer;
    pugi::xml_node node = m_node;
    // traverse needs a non-const node, so a copy of the handle walks the same node.
    node.traverse(gatherer);
    return TrimWhiteSpace(gatherer.Text());
}

void CXmlNodeWrapper::SetText(const std::string& text)
{
    if (!IsElement()) {
        return;
    }
    m_node.remove_children();
    // Escaped here because the document is saved without escaping.
    m_node.append_child(pugi::node_pcdata).set_value(EscapeXmlText(text).c_str());
}

std::string CXmlNodeWrapper::FirstAttributeValue() const
{
    return DecodeXmlAttribute(m_node.first_attribute().value());
}

CXmlNodeWrapper CXmlNodeWrapper::FindElement(const char* name) const
{
    // Matches the full name, prefix included, unlike ChildElements(base_name).
    return CXmlNodeWrapper(m_node.child(name));
}

std::string CXmlNodeWrapper::ChildText(const char* name) const
{
    return FindElement(name).GetText();
}

std::vector<CXmlNodeWrapper> CXmlNodeWrapper::ChildElements(const char* base_name) const
{
    std::vector<CXmlNodeWrapper> found;
    for (const CXmlNodeWrapper& child : ChildElements()) {
        if (child.BaseName() == base_name) {
            found.push_back(child);
        }
    }
    return found;
}

std::vector<CXmlNodeWrapper> CXmlNodeWrapper::ChildElements() const
{
    std::vector<CXmlNodeWrapper> found;
    for (pugi::xml_node child : m_node.children()) {
        if (child.type() == pugi::node_element) {
            found.emplace_back(child);
        }
    }
    return found;
}

CXmlNodeWrapper CXmlNodeWrapper::InsertElement(const char* name)
{
    // For children "\n\t", name, "\n\t", nr, the first content node is name and the next one after
    // it is nr, so the new element goes before nr; with fewer than two content children it is
    // appended.
    pugi::xml_node second = NextContentNode(NextContentNode(m_node.first_child()).next_sibling());
    if (!second) {
        pugi::xml_node created = m_node.append_child(pugi::node_element);
        created.set_name(name);
        return CXmlNodeWrapper(created);
    }
    pugi::xml_node created = m_node.insert_child_before(pugi::node_element, second);
    created.set_name(name);
    // Repeats the indentation in front of the new element after it, so that
    // it keeps the layout of its siblings.
    const pugi::xml_node indent = created.previous_sibling();
    if (IsWhiteSpaceText(indent)) {
        // The children then read name, "\n\t", new element, "\n\t", nr.
        m_node.insert_child_before(pugi::node_pcdata, second).set_value(indent.value());
    }
    return CXmlNodeWrapper(created);
}
