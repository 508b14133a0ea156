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

class XmlDocument : public ::testing::Test {
protected:
    void Load(const std::string& content)
    {
        ASSERT_TRUE(m_document.LoadXML(m_dir.Write("in.xml", content)));
        ASSERT_TRUE(m_document.Parse());
    }

    DumpParam& Param(std::size_t list, std::size_t index) { return m_document.Lists().at(list).params.at(index); }

    // The saved file, loaded again.
    pugi::xml_node SaveAndReload()
    {
        EXPECT_TRUE(m_document.SaveXML(m_dir.File("out.xml")));
        EXPECT_TRUE(m_saved.load_file(m_dir.File("out.xml").c_str(), pugi::parse_full));
        return m_saved.document_element();
    }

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
        return {};
    }

    ScratchDir m_dir;
    CXmlDocumentWrapper m_document;
    pugi::xml_document m_saved;
};

}  // namespace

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
    EXPECT_EQ(speed.number, "0x0010");
    EXPECT_EQ(speed.access, "RW");
    EXPECT_EQ(speed.type, "INT_DEZ");
    EXPECT_EQ(speed.value, 0u);
    EXPECT_EQ(Param(0, 1).value, 0x1Fu);
    EXPECT_EQ(Param(2, 0).scale, "0.1");

    EXPECT_EQ(m_document.Header().rx_id, "0x401");
    EXPECT_EQ(m_document.Header().baudrate, "500KBit");
}

TEST_F(XmlDocument, SaveWritesValueAndValueHexOfEveryParameter)
{
    Load(kDescription);
    Param(0, 0).value = 0xFFFFFFFF;
    Param(0, 0).status = "OK";
    Param(0, 2).status = "no access";  // keeps its loaded value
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
        EXPECT_EQ(std::distance(param.children("value").begin(), param.children("value").end()), 1) << c.param;
    }
}

// New elements go after the parameter's first child and take over the
// indentation of their siblings.
TEST_F(XmlDocument, NewElementsFollowTheFirstChild)
{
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
    };
    for (const auto& c : cases) {
        CXmlDocumentWrapper document;
        const std::string content =
            std::string("<cviconfig><paramlistlist><paramlistlistdesc><name>L</name><paramlist>") + c.param +
            "</paramlist></paramlistlistdesc></paramlistlist></cviconfig>";
        ASSERT_TRUE(document.LoadXML(m_dir.Write("case.xml", content)));
        ASSERT_TRUE(document.Parse());
        ASSERT_TRUE(document.SaveXML(m_dir.File("case_out.xml")));
        const std::string saved = ScratchDir::Read(m_dir.File("case_out.xml"));
        EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
    }
}

TEST_F(XmlDocument, MissingValueHexGivesZero)
{
    Load(kDescription);
    EXPECT_STREQ(ParamNode(SaveAndReload(), "Motor", "speed").child_value("valueHex"), "0x00000000");
}

// A document whose values are already as the model holds them is written
// back byte for byte, with every kind of node and every reference.
TEST_F(XmlDocument, UnchangedDocumentIsWrittenBackAsLoaded)
{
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
    Load(content);
    EXPECT_EQ(m_document.Lists().at(0).name, "A & B");
    EXPECT_EQ(Param(0, 0).name, "p <1>");
    ASSERT_TRUE(m_document.SaveXML(m_dir.File("out.xml")));
    EXPECT_EQ(ScratchDir::Read(m_dir.File("out.xml")), content);
}

TEST_F(XmlDocument, EmptyPathSavesToTheLoadedFile)
{
    Load(kDescription);
    ASSERT_TRUE(m_document.SaveXML(""));
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(m_dir.File("in.xml").c_str()));
    EXPECT_STREQ(ParamNode(saved.document_element(), "Motor", "limit").child_value("value"), "error");
}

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
        EXPECT_FALSE(std::filesystem::exists(m_dir.File("case_out.xml"))) << c.what;
    }
}

TEST_F(XmlDocument, SaveFailsOnAnUnwritablePath)
{
    Load(kDescription);
    EXPECT_FALSE(m_document.SaveXML(m_dir.File("missing/out.xml")));
}

TEST_F(XmlDocument, LoadFailsOnMissingMalformedOrNonRegularFiles)
{
    // A named pipe without a writer would block a plain open for ever.
    ASSERT_EQ(0, mkfifo(m_dir.File("pipe.xml").c_str(), 0600));
    std::filesystem::create_directory(m_dir.File("dir.xml"));
    for (const std::string& path :
         {m_dir.File("missing.xml"), m_dir.Write("bad.xml", "<cviconfig><paramlistlist></cviconfig>"),
          m_dir.File("pipe.xml"), m_dir.File("dir.xml")}) {
        EXPECT_FALSE(m_document.LoadXML(path)) << path;
    }
}

// Attribute values are kept as written; one in single quotes may hold a double
// quote, which must still be escaped when it is written back in double quotes.
TEST_F(XmlDocument, QuotesInAttributeValuesStayWellFormed)
{
    Load(
        "<cviconfig note='say \"hi\"'><paramlistlist><paramlistlistdesc><name>L</name><paramlist>"
        "<param><name>p</name><type type='a\"b&apos;c'/></param>"
        "</paramlist></paramlistlistdesc></paramlistlist></cviconfig>");
    EXPECT_EQ(Param(0, 0).type, "a\"b'c");
    const pugi::xml_node root = SaveAndReload();
    EXPECT_STREQ(root.attribute("note").value(), "say \"hi\"");
    EXPECT_STREQ(ParamNode(root, "L", "p").child("type").attribute("type").value(), "a\"b'c");
}

// The text of an element is gathered from all its descendants; a hostile
// nesting depth must not exhaust the stack.
TEST_F(XmlDocument, DeeplyNestedTextIsReadWithoutRecursion)
{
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
