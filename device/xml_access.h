#pragma once
// Access to the elements of a loaded description: element texts, children by
// name and attributes, every text cut to kTextValueMax bytes.
#include <pugixml.hpp>

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Text of an element: the text of all its descendants in document order, with
// surrounding white space removed, cut to kTextValueMax bytes.
std::string xmlGetElementValue(pugi::xml_node element);

// Text of the first child element named tag. Returns 0 when found, non-zero
// when there is none (text is left unchanged).
int xmlGetChildValueByTag(pugi::xml_node element, const char* tag, std::string& text);

// Text of the first child element named tag; empty when there is none.
std::string xmlGetChildText(pugi::xml_node element, const char* tag);

// The child comment of an element with its white space reduced, cut to
// kCommentMax bytes; empty when there is none.
std::string xmlGetReducedComment(pugi::xml_node element);

// Value of an attribute, cut to kTextValueMax bytes; empty when absent.
std::string xmlGetAttributeValue(pugi::xml_node element, const char* name);

// A text of the format and the number it stands for.
struct TextCode {
    std::string_view text;
    int code;
};

// The code of text in table; nothing when the table does not hold it.
std::optional<int> xmlFindTextCode(std::span<const TextCode> table, std::string_view text);

// The code of the value of an attribute. A value the table does not hold
// (absent included) prints invalidMessage, a format given the value for "%s",
// and gives nothing.
std::optional<int> xmlGetAttributeCode(pugi::xml_node element, const char* attribute, std::span<const TextCode> table,
                                       const char* invalidMessage);

// Number of child elements.
size_t xmlCountChildElements(pugi::xml_node element);

// Prints "unknown Tag <name>" for an element that is not expected at its place.
void xmlReportUnknownTag(pugi::xml_node element);

// Prints "unknown Tag <name>" for each child element, in document order,
// whose name is not one of known.
void xmlReportUnknownChildren(pugi::xml_node element, std::initializer_list<std::string_view> known);

// Calls visit(child) for each child element in document order.
template <typename Visit>
void xmlForEachChildElement(pugi::xml_node element, Visit visit)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            visit(child);
}
