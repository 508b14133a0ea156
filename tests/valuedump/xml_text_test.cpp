#include "valuedump/xml_text.h"

#include <gtest/gtest.h>

TEST(XmlText, DecodesPredefinedAndCharacterReferencesOnly)
{
    const struct {
        const char* raw;
        const char* text;
    } cases[] = {
        {"A &amp; B", "A & B"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;", "AB"},
        {"&#xFC;", "\xC3\xBC"},
        {"&#x20AC;", "\xE2\x82\xAC"},
        {"&dev; list", "&dev; list"},  // an entity of the document's own DTD
        {"&#0; &#x110000; &#-5; &#x; &", "&#0; &#x110000; &#-5; &#x; &"},
        {"a & b; c", "a & b; c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeXmlText(c.raw), c.text) << c.raw;
    }
}

TEST(XmlText, EscapedTextDecodesToItself)
{
    const std::string text = "a<b> & c \"d\"";
    EXPECT_EQ(EscapeXmlText(text), "a&lt;b&gt; &amp; c \"d\"");
    EXPECT_EQ(DecodeXmlText(EscapeXmlText(text)), text);
}

// The document keeps line ends and white space as written; reading hands
// them on as an XML processor does. A reference stands for its character
// as it is.
TEST(XmlText, LineEndsAndAttributeWhiteSpaceAreReadAsXmlDoes)
{
    const struct {
        const char* raw;
        const char* text;
        const char* attribute;
    } cases[] = {
        {"a\r\nb", "a\nb", "a b"},
        {"a\rb\n\rc", "a\nb\n\nc", "a b  c"},
        {"a\tb", "a\tb", "a b"},
        {"a&#13;&#10;&#9;b", "a\r\n\tb", "a\r\n\tb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeXmlText(c.raw), c.text) << c.raw;
        EXPECT_EQ(DecodeXmlAttribute(c.raw), c.attribute) << c.raw;
    }
}
