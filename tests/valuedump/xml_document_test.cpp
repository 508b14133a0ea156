/*
 * Tests CXmlDocumentWrapper's load, parse and save cycle on small XML files written into a scratch
 * directory. Each test writes a file and calls LoadXML, then Parse. It then reads or changes the
 * DumpList and DumpParam entries that Lists() returns and checks what SaveXML writes, either by
 * reloading it with pugixml or by comparing raw bytes. Tests that need several documents create a
 * fresh wrapper per case, so nothing carries over between cases. Failure cases check the returned
 * Result and, where it is given, the text of its error.
 */
#include "valuedump/xml_document_wrapper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <pugixml.hpp>

#include "scratch_dir.h"

namespace {

// Two lists, each with comments between and inside; parameters of each kind
// of interest.
constexpr const char* kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<cviconfig>
  <header>
    <device>Test</device>
    <canconfig><rxid>0x401</rxid><txid>0x400</txid><baudrate baudrate="500KBit"/></canconfig>
  </header>
  <paramlistlist>
    <!-- first list -->
    <paramlistlistdesc>
      <name>Motor</name>
      <comment>drive</comment>
      <paramlist>
        <param><name>speed</name><comment>rpm</comment><nr>0x0010</nr><type type="INT_DEZ"/><acl_mask mask="RW"/></param>
        <!-- a comment between parameters -->
        <param><name>limit</name><comment>max</comment><nr>17</nr><type type="UINT_HEX"/><acl_mask mask="W"/><valueHex>1f</valueHex></param>
        <param><name>mode</name><nr>18</nr><type type="UINT_DEZ"/><acl_mask mask="R"/><valueHex>0x00000007</valueHex><value>old</value></param>
      </paramlist>
    </paramlistlistdesc>
    <!-- between lists -->
    <paramlistlistdesc>
      <name>Empty</name>
    </paramlistlistdesc>
    <paramlistlistdesc>
      <name>Gear</name>
      <paramlist>
        <param><name>ratio</name><nr>32</nr><type type="CONV_FLOAT"/><acl_mask mask="R"/><scale>0.1</scale></param>
      </paramlist>
    </paramlistlistdesc>
  </paramlistlist>
</cviconfig>
)";

// Fixture for the TEST_F cases. m_dir holds input and output files, m_document is the wrapper
// under test, and m_saved owns the reloaded output so that the nodes SaveAndReload returns stay
// valid after it returns.
class XmlDocument : public ::testing::Test {
protected:
    // Writes content to in.xml, then loads and parses it. A failed ASSERT inside this void helper
    // ends only the helper, not the calling test.
    void Load(const std::string& content)
    {
        ASSERT_TRUE(m_document.LoadXML(m_dir.Write("in.xml", content)));
        ASSERT_TRUE(m_document.Parse());
    }

    // Returns a reference into the parsed model, so a test can change a parameter's value or
    // status before saving. at() throws on a list or index that does not exist instead of reading
    // out of range.
    DumpParam& Param(std::size_t list, std::size_t index) { return m_document.Lists().at(list).params.at(index); }

    // The saved file, loaded again.
    pugi::xml_node SaveAndReload()
    {
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. If the
        // save or the load fails, the returned node is empty and the caller's checks fail on it.
        EXPECT_TRUE(m_document.SaveXML(m_dir.File("out.xml")));
        // parse_full keeps comments, declarations and the other node kinds, so the reloaded tree
        // matches what was written.
        EXPECT_TRUE(m_saved.load_file(m_dir.File("out.xml").c_str(), pugi::parse_full));
        return m_saved.document_element();
    }

    // Finds a param by the text of its list's name child and its own name child. The first match
    // wins.
    static pugi::xml_node ParamNode(pugi::xml_node root, const char* list_name, const char* param_name)
    {
        for (pugi::xml_node desc : root.child("paramlistlist").children("paramlistlistdesc")) {
            if (std::string(desc.child_value("name")) == list_name) {
                for (pugi::xml_node param : desc.child("paramlist").children("param")) {
                    if (std::string(param.child_value("name")) == param_name) {
                        return param;
                    }
                }
            }
        }
        // An empty node, which callers test with ASSERT_TRUE(param). Calling child_value on it
        // gives an empty string.
        return {};
    }

    ScratchDir m_dir;
    CXmlDocumentWrapper m_document;
    // Reloaded on each SaveAndReload call, which invalidates nodes taken from the previous load.
    pugi::xml_document m_saved;
};

}  // namespace

// Checks the model after Parse: three lists including the parameterless Empty one, parameter
// fields as written, and header fields from both element text and attributes.
TEST_F(XmlDocument, ParseReadsListsParametersAndHeader)
{
    Load(kDescription);
    ASSERT_EQ(m_document.Lists().size(), 3u);
    EXPECT_EQ(m_document.Lists()[0].name, "Motor");
    EXPECT_EQ(m_document.Lists()[0].comment, "drive");
    ASSERT_EQ(m_document.Lists()[0].params.size(), 3u);
    EXPECT_TRUE(m_document.Lists()[1].params.empty());

    const DumpParam& speed = Param(0, 0);
    EXPECT_EQ(speed.name, "speed");
    // The number is kept as its source text, with the hex prefix and leading zeros.
    EXPECT_EQ(speed.number, "0x0010");
    EXPECT_EQ(speed.access, "RW");
    EXPECT_EQ(speed.type, "INT_DEZ");
    // speed has no valueHex, so its value is 0. limit's valueHex of 1f, which has no 0x prefix,
    // still reads as 0x1F.
    EXPECT_EQ(speed.value, 0u);
    EXPECT_EQ(Param(0, 1).value, 0x1Fu);
    EXPECT_EQ(Param(2, 0).scale, "0.1");

    // rx_id comes from the text of rxid, and baudrate from the baudrate attribute rather than from
    // element text.
    EXPECT_EQ(m_document.Header().rx_id, "0x401");
    EXPECT_EQ(m_document.Header().baudrate, "500KBit");
}

// Sets values and statuses on speed, mode and ratio, leaves limit untouched, and checks the saved
// valueHex and value text of each.
TEST_F(XmlDocument, SaveWritesValueAndValueHexOfEveryParameter)
{
    Load(kDescription);
    // speed is INT_DEZ, so 0xFFFFFFFF is written as -1, that is, read as a signed 32-bit number.
    Param(0, 0).value = 0xFFFFFFFF;
    Param(0, 0).status = "OK";
    // The status text itself, not a number, becomes mode's saved value element, and its valueHex
    // stays 0x00000007.
    Param(0, 2).status = "no access";  // keeps its loaded value
    // ratio is CONV_FLOAT with scale 0.1, so value 3 is written as 0.3, while valueHex keeps the
    // raw 0x00000003.
    Param(2, 0).value = 3;
    Param(2, 0).status = "OK";

    const pugi::xml_node root = SaveAndReload();
    const struct {
        const char* list;
        const char* param;
        const char* value_hex;
        const char* value;
    } cases[] = {
        {"Motor", "speed", "0xFFFFFFFF", "-1"},
        {"Motor", "limit", "0x0000001F", "error"},  // write-only: not read
        {"Motor", "mode", "0x00000007", "no access"},
        {"Gear", "ratio", "0x00000003", "0.3"},
    };
    for (const auto& c : cases) {
        const pugi::xml_node param = ParamNode(root, c.list, c.param);
        ASSERT_TRUE(param) << c.param;
        EXPECT_STREQ(param.child_value("valueHex"), c.value_hex) << c.param;
        EXPECT_STREQ(param.child_value("value"), c.value) << c.param;
        // Exactly one value element per parameter. mode already had one, and saving replaces its
        // text rather than adding a second.
        EXPECT_EQ(std::distance(param.children("value").begin(), param.children("value").end()), 1) << c.param;
    }
}

// New elements go after the parameter's first child and take over the
// indentation of their siblings.
TEST_F(XmlDocument, NewElementsFollowTheFirstChild)
{
    // In the second case the white space before name is "\n  ", so value and valueHex are each
    // preceded by that same "\n  ". The CRLF case repeats this with "\r\n  ", and the first and
    // third cases have no white space to copy.
    const struct {
        const char* param;
        const char* saved;
    } cases[] = {
        {"<param><name>p</name><comment>c</comment><nr>1</nr></param>",
         "<param><name>p</name><value>error</value><valueHex>0x00000000</valueHex><comment>c</comment><nr>1</nr></"
         "param>"},
        {"<param>\n  <name>p</name>\n  <comment>c</comment>\n</param>",
         "<param>\n  <name>p</name>\n  <value>error</value>\n  <valueHex>0x00000000</valueHex>\n  "
         "<comment>c</comment>\n</param>"},
        {"<param><name>p</name></param>",
         "<param><name>p</name><value>error</value><valueHex>0x00000000</valueHex></param>"},
        {"<param>\r\n  <name>p</name>\r\n  <comment>c</comment>\r\n</param>",
         "<param>\r\n  <name>p</name>\r\n  <value>error</value>\r\n  <valueHex>0x00000000</valueHex>\r\n  "
         "<comment>c</comment>\r\n</param>"},
    };
    // A fresh wrapper for each case keeps earlier cases from affecting later ones. case.xml and
    // case_out.xml are overwritten each time.
    for (const auto& c : cases) {
        CXmlDocumentWrapper document;
        const std::string content =
            std::string("<cviconfig><paramlistlist><paramlistlistdesc><name>L</name><paramlist>") + c.param +
            "</paramlist></paramlistlistdesc></paramlistlist></cviconfig>";
        ASSERT_TRUE(document.LoadXML(m_dir.Write("case.xml", content)));
        ASSERT_TRUE(document.Parse());
        // Nothing is set on the parameter, so its value text is error and its valueHex comes from
        // value 0.
        ASSERT_TRUE(document.SaveXML(m_dir.File("case_out.xml")));
        const std::string saved = ScratchDir::Read(m_dir.File("case_out.xml"));
        // Searches for a substring instead of comparing whole files, so the wrapping root and list
        // elements are not checked here.
        EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
    }
}

TEST_F(XmlDocument, MissingValueHexGivesZero)
{
    Load(kDescription);
    // speed has no valueHex in the input and is left unset, so the saved element holds eight zero
    // hex digits.
    EXPECT_STREQ(ParamNode(SaveAndReload(), "Motor", "speed").child_value("valueHex"), "0x00000000");
}

// A document whose values are already as the model holds them is written
// back byte for byte, with every kind of node and every reference.
TEST_F(XmlDocument, UnchangedDocumentIsWrittenBackAsLoaded)
{
    // The content combines a Latin-1 declaration, a DOCTYPE with an internal entity, a processing
    // instruction, a non-ASCII byte in a comment, CDATA, entity and character references, tab
    // indentation and a namespaced element. These cover node kinds that the save must not rewrite.
    const std::string content = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<!DOCTYPE cviconfig [ <!ENTITY dev "device"> ]>
<?style sheet="x"?>
<!-- Gr)"
                                "\xFC"
                                R"(n -->
<cviconfig version="2" xmlns:x="urn:x">
	<paramlistlist>
		<paramlistlistdesc>
			<name>A &amp; B</name>
			<comment><![CDATA[raw <text>]]> &dev; &#65; &gt;</comment>
			<paramlist>
				<param><name>p &lt;1&gt;</name><valueHex>0x0000002A</valueHex><value>error</value><x:note a="1"/></param>
			</paramlist>
		</paramlistlistdesc>
	</paramlistlist>
</cviconfig>
<!-- end -->
)";
    // valueHex 0x0000002A loads as value 42, and with no status set the value is written as error.
    // Both elements therefore come out exactly as they went in.
    Load(content);
    // The model holds decoded text, while the file keeps the raw &amp; and &lt; references.
    EXPECT_EQ(m_document.Lists().at(0).name, "A & B");
    EXPECT_EQ(Param(0, 0).name, "p <1>");
    ASSERT_TRUE(m_document.SaveXML(m_dir.File("out.xml")));
    EXPECT_EQ(ScratchDir::Read(m_dir.File("out.xml")), content);
}

// An empty path writes over the file that was loaded, here in.xml.
TEST_F(XmlDocument, EmptyPathSavesToTheLoadedFile)
{
    Load(kDescription);
    ASSERT_TRUE(m_document.SaveXML(""));
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(m_dir.File("in.xml").c_str()));
    // limit had no value element in the input, so finding one holding error shows the save reached
    // in.xml.
    EXPECT_STREQ(ParamNode(saved.document_element(), "Motor", "limit").child_value("value"), "error");
}

// Both files parse to no lists, and SaveXML refuses them.
TEST_F(XmlDocument, DocumentsThatCannotBeSaved)
{
    const struct {
        const char* what;
        std::string content;
        std::size_t lists;
    } cases[] = {
        {"other root", "<device><paramlistlist/></device>", 0},
        {"no paramlistlist", "<cviconfig><header/></cviconfig>", 0},
    };
    for (const auto& c : cases) {
        CXmlDocumentWrapper document;
        ASSERT_TRUE(document.LoadXML(m_dir.Write("case.xml", c.content))) << c.what;
        ASSERT_TRUE(document.Parse()) << c.what;
        EXPECT_EQ(document.Lists().size(), c.lists) << c.what;
        EXPECT_FALSE(document.SaveXML(m_dir.File("case_out.xml"))) << c.what;
        // The output file must not exist afterwards, which shows the refusal comes before anything
        // is written.
        EXPECT_FALSE(std::filesystem::exists(m_dir.File("case_out.xml"))) << c.what;
    }
}

TEST_F(XmlDocument, SaveFailsOnAnUnwritablePath)
{
    Load(kDescription);
    // Writing into a directory that does not exist must fail.
    EXPECT_FALSE(m_document.SaveXML(m_dir.File("missing/out.xml")));
}

TEST_F(XmlDocument, LoadFailsOnMissingMalformedOrNonRegularFiles)
{
    // A named pipe without a writer would block a plain open for ever.
    ASSERT_EQ(0, mkfifo(m_dir.File("pipe.xml").c_str(), 0600));
    // A directory with an .xml name, which LoadXML must refuse like a regular file that is
    // missing.
    std::filesystem::create_directory(m_dir.File("dir.xml"));
    for (const std::string& path :
         {m_dir.File("missing.xml"), m_dir.Write("bad.xml", "<cviconfig><paramlistlist></cviconfig>"),
          m_dir.File("pipe.xml"), m_dir.File("dir.xml")}) {
        // m_document is reused for every path, and each load must fail whatever the earlier ones
        // did.
        EXPECT_FALSE(m_document.LoadXML(path)) << path;
    }
}

// Attribute values are kept as written; one in single quotes may hold a double
// quote, which must still be escaped when it is written back in double quotes.
TEST_F(XmlDocument, QuotesInAttributeValuesStayWellFormed)
{
    // The root attribute puts double quotes inside single quotes, and type mixes a double quote
    // with the &apos; reference.
    Load(
        "<cviconfig note='say \"hi\"'><paramlistlist><paramlistlistdesc><name>L</name><paramlist>"
        "<param><name>p</name><type type='a\"b&apos;c'/></param>"
        "</paramlist></paramlistlistdesc></paramlistlist></cviconfig>");
    // The model holds the decoded value, with &apos; turned into a plain single quote.
    EXPECT_EQ(Param(0, 0).type, "a\"b'c");
    const pugi::xml_node root = SaveAndReload();
    // pugixml reloads the output only if the saved attributes are well formed, and both values
    // must come back unchanged.
    EXPECT_STREQ(root.attribute("note").value(), "say \"hi\"");
    EXPECT_STREQ(ParamNode(root, "L", "p").child("type").attribute("type").value(), "a\"b'c");
}

// The text of an element is gathered from all its descendants; a hostile
// nesting depth must not exhaust the stack.
TEST_F(XmlDocument, DeeplyNestedTextIsReadWithoutRecursion)
{
    // One million nested b elements wrap the text. The expected name is just the innermost text,
    // since the tags contribute nothing.
    constexpr int kDepth = 1000000;
    std::string name;
    for (int i = 0; i < kDepth; ++i) {
        name += "<b>";
    }
    name += "deep";
    for (int i = 0; i < kDepth; ++i) {
        name += "</b>";
    }
    Load("<cviconfig><paramlistlist><paramlistlistdesc><name>L</name><paramlist><param><name>" + name +
         "</name></param></paramlist></paramlistlistdesc></paramlistlist></cviconfig>");
    EXPECT_EQ(Param(0, 0).name, "deep");
}

// Every list that is read is written back, in whichever `paramlistlist`
// section it stands and whatever prefix names that section.
TEST_F(XmlDocument, EveryListReadIsWrittenBack)
{
    // Each case gives two lists, A and B, with one parameter each. They sit either in two
    // sections, in one prefixed section, or split between a plain and a prefixed section.
    const struct {
        const char* what;
        const char* lists;
    } cases[] = {
        {"two sections",
         "<paramlistlist><paramlistlistdesc><name>A</name><paramlist><param><name>a</name></param></paramlist>"
         "</paramlistlistdesc></paramlistlist>\n"
         "<paramlistlist><paramlistlistdesc><name>B</name><paramlist><param><name>b</name></param></paramlist>"
         "</paramlistlistdesc></paramlistlist>"},
        {"prefixed section",
         "<d:paramlistlist xmlns:d=\"urn:d\"><paramlistlistdesc><name>A</name><paramlist><param><name>a</name>"
         "</param></paramlist></paramlistlistdesc><paramlistlistdesc><name>B</name><paramlist><param><name>b</name>"
         "</param></paramlist></paramlistlistdesc></d:paramlistlist>"},
        {"prefixed section after a plain one",
         "<paramlistlist><paramlistlistdesc><name>A</name><paramlist><param><name>a</name></param></paramlist>"
         "</paramlistlistdesc></paramlistlist>"
         "<d:paramlistlist xmlns:d=\"urn:d\"><paramlistlistdesc><name>B</name><paramlist><param><name>b</name>"
         "</param></paramlist></paramlistlistdesc></d:paramlistlist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CXmlDocumentWrapper document;
        ASSERT_TRUE(document.LoadXML(m_dir.Write("case.xml", std::string("<cviconfig>") + c.lists + "</cviconfig>")));
        ASSERT_TRUE(document.Parse());
        ASSERT_EQ(document.Lists().size(), 2u);
        for (DumpList& list : document.Lists()) {
            ASSERT_EQ(list.params.size(), 1u);
            // With status OK and type UINT_DEZ, value is written as a plain decimal: 1 for A and 2
            // for B, with valueHex 0x00000001 and 0x00000002.
            list.params[0].status = "OK";
            list.params[0].type = "UINT_DEZ";
            list.params[0].value = list.name == "A" ? 1 : 2;
        }
        // Result<> converts to bool, and its error() text is printed when the save fails.
        const Result<> saved = document.SaveXML(m_dir.File("case_out.xml"));
        ASSERT_TRUE(saved) << saved.error();
        const std::string text = ScratchDir::Read(m_dir.File("case_out.xml"));
        EXPECT_NE(text.find("<name>a</name><value>1</value><valueHex>0x00000001</valueHex>"), std::string::npos)
            << text;
        EXPECT_NE(text.find("<name>b</name><value>2</value><valueHex>0x00000002</valueHex>"), std::string::npos)
            << text;
    }
}

// XML allows only white space, comments, processing instructions and a
// doctype around the root element, and the declaration only at the very
// start. The parser would take such a file, dropping or misreading parts of
// it (bytes before the declaration hide the encoding it declares), so it is
// refused, saying why.
TEST_F(XmlDocument, LoadRefusesWhatIsNotWellFormedAroundTheRoot)
{
    // A minimal root that is valid on its own. Each case breaks the file only through what
    // surrounds it.
    constexpr const char* kRoot = "<cviconfig><paramlistlist/></cviconfig>";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const struct {
        const char* what;
        std::string content;
        const char* reason;
    } refused[] = {
        {"line break before the declaration", "\n" + declaration + kRoot, "XML declaration is not at the start"},
        {"blank before the declaration", " " + declaration + kRoot, "XML declaration is not at the start"},
        {"comment before the declaration", "<!-- c -->" + declaration + kRoot, "XML declaration is not at the start"},
        {"line break after a byte-order mark", "\xEF\xBB\xBF\n" + declaration + kRoot,
         "XML declaration is not at the start"},
        {"declaration after the root", kRoot + declaration, "XML declaration is not at the start"},
        {"text before the root", std::string("junk") + kRoot, "text outside the root element"},
        {"text after the root", kRoot + std::string("junk"), "text outside the root element"},
        {"two roots", std::string(kRoot) + kRoot, "more than one root element"},
        {"no root", declaration + "<!-- nothing -->", "no root element"},
    };
    // Each refusal must fail, and its error text must name both the file path and the specific
    // reason.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        CXmlDocumentWrapper document;
        const std::string path = m_dir.Write("case.xml", c.content);
        const Result<> loaded = document.LoadXML(path);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().find(path), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
    }

    // A byte-order mark directly before the declaration is allowed, but the refused case with a
    // line break after the mark is not. Only the mark may come before the declaration.
    const struct {
        const char* what;
        std::string content;
    } accepted[] = {
        {"white space before the root without a declaration", std::string("\r\n \t") + kRoot},
        {"byte-order mark before the declaration", "\xEF\xBB\xBF" + declaration + kRoot},
        {"comments and white space around the root", declaration + "\n<!-- a -->\n" + kRoot + "\n<!-- b -->\n"},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.what);
        CXmlDocumentWrapper document;
        const Result<> loaded = document.LoadXML(m_dir.Write("case.xml", c.content));
        EXPECT_TRUE(loaded) << loaded.error();
    }
}

namespace {

// How Encoded lays out each 8-bit char: either unchanged, or as two bytes with the char first or
// last.
enum class Width { bytes, utf16_le, utf16_be };

// The 8-bit text in the case's encoding: as it is, or each byte widened to
// one UTF-16 unit (which is exact for Latin-1 text).
std::string Encoded(const std::string& text, Width width, const std::string& byte_order_mark)
{
    // Text already in an 8-bit encoding is only prefixed with the mark.
    if (width == Width::bytes) {
        return byte_order_mark + text;
    }
    std::string wide = byte_order_mark;
    for (const char c : text) {
        // Little-endian puts the byte first and then a zero byte, and big-endian reverses that.
        // For example, 'A' becomes 'A','\0' or '\0','A'.
        wide += width == Width::utf16_le ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return wide;
}

// Replaces every occurrence of key with value. For example, key "@" and value "\r\n" turn "a@b@"
// into "a\r\nb\r\n".
std::string Substituted(std::string text, const std::string& key, const std::string& value)
{
    // Searching resumes just past the inserted value, so a value that contains the key is not
    // replaced again and the loop cannot run for ever.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

// A document is written back in the encoding it was loaded in, byte for byte
// apart from the values: byte-order mark or none, declared encoding, line
// ends, and text outside ASCII in names, comments and attributes.
TEST_F(XmlDocument, EveryEncodingIsWrittenBackByteForByte)
{
    // Each case sets the declared encoding, the degree spelling in that encoding, the line end,
    // the code-unit width and the byte-order mark.
    const struct {
        const char* what;
        const char* declaration;
        const char* degree;  // "°" in the encoding of the case
        const char* line_end;
        Width width;
        std::string byte_order_mark;
    } cases[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xC2\xB0", "\n", Width::bytes, ""},
        {"UTF-8 with a byte-order mark", "<?xml version=\"1.0\"?>", "\xC2\xB0", "\r\n", Width::bytes, "\xEF\xBB\xBF"},
        {"UTF-8 without a declaration", "", "\xC2\xB0", "\r\n", Width::bytes, ""},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xB0", "\r\n", Width::bytes, ""},
        {"latin1", "<?xml version=\"1.0\" encoding=\"latin1\"?>", "\xB0", "\n", Width::bytes, ""},
        // Carried through as bytes: only ASCII is ever compared or written.
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xB0\x80", "\r\n", Width::bytes, ""},
        {"UTF-16LE with a byte-order mark", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "\xB0", "\r\n",
         Width::utf16_le, "\xFF\xFE"},
        {"UTF-16BE without a byte-order mark", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "\xB0", "\n",
         Width::utf16_be, ""},
    };
    // DEG marks places for non-ASCII text and @ marks line ends. Both are substituted per case, so
    // one layout serves every encoding.
    const std::string layout =
        "<!-- in DEG -->@<cviconfig unit=\"DEG\tx\">@\t<paramlistlist>@\t\t<paramlistlistdesc><name>L DEG</name>"
        "<paramlist>@\t\t\t<param><name>T DEG</name><type type=\"UINT_DEZ\"/><acl_mask mask=\"R\"/>"
        "<valueHex>0x00000000</valueHex><value>old</value><unit>DEG</unit></param>@\t\t</paramlist>"
        "</paramlistlistdesc>@\t</paramlistlist>@</cviconfig>@";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty declaration makes the file start straight at the comment, with no line end
        // before it.
        const std::string declaration = *c.declaration == '\0' ? "" : c.declaration + std::string("@");
        const std::string text = Substituted(Substituted(declaration + layout, "DEG", c.degree), "@", c.line_end);
        // Only valueHex and the value text may differ between input and output: 0x00000000 becomes
        // 0x00000005, and old becomes 5.
        std::string expected = Substituted(text, "0x00000000", "0x00000005");
        expected = Substituted(expected, "<value>old</value>", "<value>5</value>");

        CXmlDocumentWrapper document;
        // Input and expected output are widened the same way, so the byte comparison also covers
        // the UTF-16 cases.
        const Result<> loaded = document.LoadXML(m_dir.Write("case.xml", Encoded(text, c.width, c.byte_order_mark)));
        ASSERT_TRUE(loaded) << loaded.error();
        ASSERT_TRUE(document.Parse());
        ASSERT_EQ(document.Lists().size(), 1u);
        ASSERT_EQ(document.Lists()[0].params.size(), 1u);
        DumpParam& param = document.Lists()[0].params[0];
        // Confirms the type attribute was read correctly through the encoding before the value is
        // set.
        EXPECT_EQ(param.type, "UINT_DEZ");
        param.status = "OK";
        param.value = 5;
        const Result<> saved = document.SaveXML(m_dir.File("case_out.xml"));
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(ScratchDir::Read(m_dir.File("case_out.xml")), Encoded(expected, c.width, c.byte_order_mark));
    }
}

// A failed save's error text names the path and the system error for an unwritable file, and names
// a missing paramlistlist for a document without lists.
TEST_F(XmlDocument, SaveFailureSaysWhy)
{
    Load(kDescription);
    const Result<> unwritable = m_document.SaveXML(m_dir.File("missing/out.xml"));
    ASSERT_FALSE(unwritable);
    EXPECT_NE(unwritable.error().find(m_dir.File("missing/out.xml")), std::string::npos) << unwritable.error();
    // The standard strerror text for ENOENT, which shows the system error is passed on in the
    // message.
    EXPECT_NE(unwritable.error().find("No such file or directory"), std::string::npos) << unwritable.error();

    CXmlDocumentWrapper document;
    ASSERT_TRUE(document.LoadXML(m_dir.Write("case.xml", "<cviconfig><header/></cviconfig>")));
    ASSERT_TRUE(document.Parse());
    const Result<> no_lists = document.SaveXML(m_dir.File("case_out.xml"));
    ASSERT_FALSE(no_lists);
    EXPECT_NE(no_lists.error().find("no paramlistlist"), std::string::npos) << no_lists.error();
}
