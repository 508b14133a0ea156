/*
 * Reads text, attributes and child elements of a pugixml description for the loader. Element text
 * is gathered from all descendant text and CDATA nodes in document order, leading and trailing
 * white space dropped, then cut to kTextValueMax bytes; attribute values and comments get byte
 * limits too. Code tables map exact attribute texts to numbers, and unknown elements are reported
 * through the debug output.
 */
#include "device/xml_access.h"

#include "device/device_records.h"
#include "device/text_values.h"
#include "platform/debug_output.h"

#include <algorithm>

namespace {
bool IsText(pugi::xml_node node)
{
    // Comments and processing instructions add nothing to an element's text.
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Next node after node in document order within the subtree of root.
pugi::xml_node NextInSubtree(pugi::xml_node node, pugi::xml_node root)
{
    if (node.first_child())
        return node.first_child();
    // Climbs until an ancestor has a next sibling, stopping at root so the walk never leaves its
    // subtree; a childless root yields an empty node.
    while (node != root) {
        if (node.next_sibling())
            return node.next_sibling();
        node = node.parent();
    }
    return pugi::xml_node();
}
}  // namespace

std::string xmlGetElementValue(pugi::xml_node element)
{
    // Keeps one byte more than a text value holds, so that the cut can respect
    // character boundaries, and walks on only to learn whether anything but
    // white space follows: a huge element costs no more than a small one.
    std::string text;
    bool textFollows = false;
    for (pugi::xml_node node = NextInSubtree(element, element); node && !textFollows;
         node = NextInSubtree(node, element)) {
        if (!IsText(node))
            continue;
        for (const char* c = node.value(); *c != '\0'; ++c) {
            if (text.empty() && IsWhiteSpace(*c))
                continue;
            // Up to kTextValueMax + 1 bytes are kept; white space beyond them is skipped and the
            // first other character ends the walk.
            if (text.size() <= kTextValueMax) {
                text += *c;
            } else if (!IsWhiteSpace(*c)) {
                textFollows = true;
                break;
            }
        }
    }
    if (!textFollows) {
        // Trailing white space is dropped only when nothing else followed, so a long text is cut
        // at the limit rather than trimmed.
        while (!text.empty() && IsWhiteSpace(text.back()))
            text.pop_back();
    }
    return CutText(text, kTextValueMax);
}

int xmlGetChildValueByTag(pugi::xml_node element, const char* tag, std::string& text)
{
    const pugi::xml_node child = element.child(tag);
    // Returns 1 and leaves text unchanged when there is no such child.
    if (!child)
        return 1;
    text = xmlGetElementValue(child);
    return 0;
}

std::string xmlGetChildText(pugi::xml_node element, const char* tag)
{
    std::string text;
    xmlGetChildValueByTag(element, tag, text);
    return text;
}

std::string xmlGetReducedComment(pugi::xml_node element)
{
    std::string comment = xmlGetChildText(element, "comment");
    xmlReduceWhiteSpaceInComment(comment);
    return CutText(comment, kCommentMax);
}

std::string xmlGetAttributeValue(pugi::xml_node element, const char* name)
{
    return CutText(element.attribute(name).value(), kTextValueMax);
}

std::optional<int> xmlFindTextCode(std::span<const TextCode> table, std::string_view text)
{
    // Exact, case-sensitive match; the first matching entry wins.
    for (const TextCode& entry : table)
        if (entry.text == text)
            return entry.code;
    return std::nullopt;
}

std::optional<int> xmlGetAttributeCode(pugi::xml_node element, const char* attribute, std::span<const TextCode> table,
                                       const char* invalidMessage)
{
    const std::string value = xmlGetAttributeValue(element, attribute);
    const std::optional<int> code = xmlFindTextCode(table, value);
    // invalidMessage is a format with one %s, which receives the rejected value.
    if (!code)
        DebugPrintf(invalidMessage, value.c_str());
    return code;
}

size_t xmlCountChildElements(pugi::xml_node element)
{
    size_t count = 0;
    xmlForEachChildElement(element, [&count](pugi::xml_node) { ++count; });
    return count;
}

void xmlReportUnknownTag(pugi::xml_node element)
{
    DebugPrintf("unknown Tag <%s>\n", CutText(element.name(), kTextValueMax).c_str());
}

void xmlReportUnknownChildren(pugi::xml_node element, std::initializer_list<std::string_view> known)
{
    xmlForEachChildElement(element, [known](pugi::xml_node child) {
        // Exact name comparison: a tag that differs only in case is reported.
        if (std::find(known.begin(), known.end(), std::string_view(child.name())) == known.end())
            xmlReportUnknownTag(child);
    });
}
