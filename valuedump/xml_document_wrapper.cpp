#include "valuedump/xml_document_wrapper.h"

#include <cstring>

#include "platform/whole_file.h"
#include "valuedump/number_text.h"
#include "valuedump/value_conversion.h"
#include "valuedump/xml_node_wrapper.h"
#include "valuedump/xml_text.h"

namespace {

// Keeps every node, the white space between elements and the references in
// texts as written, so that the saved document is the loaded one plus the
// values. Texts are decoded where they are read (xml_text.h).
constexpr unsigned kLoadOptions = (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_escapes;
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

// Attribute values are held as written and saved in double quotes; a value
// written in single quotes may hold a double quote, which then needs its
// reference to stay well-formed.
class AttributeQuoter : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override
    {
        for (pugi::xml_attribute attribute : node.attributes()) {
            if (std::strchr(attribute.value(), '"') != nullptr) {
                attribute.set_value(DoubleQuotedAttributeText(attribute.value()).c_str());
            }
        }
        return true;
    }
};

struct StringWriter : pugi::xml_writer {
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

DumpParam ReadParam(const CXmlNodeWrapper& node)
{
    DumpParam param;
    param.name = node.ChildText("name");
    param.comment = node.ChildText("comment");
    param.number = node.ChildText("nr");
    param.access = node.FindElement("acl_mask").FirstAttributeValue();
    param.type = node.FindElement("type").FirstAttributeValue();
    param.offset = node.ChildText("offset");
    param.scale = node.ChildText("scale");
    param.value = ParseValueHex(node.ChildText("valueHex"));
    return param;
}

void SetChildText(CXmlNodeWrapper param_node, const char* name, const std::string& text)
{
    CXmlNodeWrapper child = param_node.FindElement(name);
    if (!child.IsValid()) {
        child = param_node.InsertElement(name);
    }
    child.SetText(text);
}

}  // namespace

bool CXmlDocumentWrapper::LoadXML(const std::string& path)
{
    // The platform's reader refuses anything but a regular file, so a named
    // pipe or a device given as the source cannot block the run.
    const WholeFileRead file = ReadWholeFile(path);
    if (file.status != WholeFileRead::Status::ok) {
        return false;
    }
    const pugi::xml_parse_result result =
        m_document.load_buffer(file.contents.data(), file.contents.size(), kLoadOptions);
    if (!result) {
        return false;
    }
    // The parser keeps no white space outside the root element; a line break
    // after each node there keeps the declaration, comments and the root on
    // lines of their own.
    for (pugi::xml_node node = m_document.first_child(); node; node = node.next_sibling()) {
        node = m_document.insert_child_after(pugi::node_pcdata, node);
        node.set_value("\n");
    }
    AttributeQuoter quoter;
    m_document.traverse(quoter);
    m_encoding = result.encoding;
    m_url = path;
    return true;
}

bool CXmlDocumentWrapper::Parse()
{
    const CXmlNodeWrapper root(m_document.document_element());
    if (root.BaseName() != "cviconfig") {
        return true;
    }
    for (const CXmlNodeWrapper& section : root.ChildElements()) {
        const std::string name = section.BaseName();
        if (name == "header") {
            for (const CXmlNodeWrapper& can_config : section.ChildElements("canconfig")) {
                m_header.rx_id = can_config.ChildText("rxid");
                m_header.tx_id = can_config.ChildText("txid");
                m_header.baudrate = can_config.FindElement("baudrate").FirstAttributeValue();
            }
        } else if (name == "paramlistlist") {
            for (const CXmlNodeWrapper& list_node : section.ChildElements("paramlistlistdesc")) {
                DumpList& list = m_lists.emplace_back();
                list.name = list_node.ChildText("name");
                list.comment = list_node.ChildText("comment");
                for (const CXmlNodeWrapper& param_node : list_node.FindElement("paramlist").ChildElements("param")) {
                    list.params.push_back(ReadParam(param_node));
                }
            }
        }
    }
    return true;
}

bool CXmlDocumentWrapper::SaveXML(const std::string& path)
{
    if (!WriteValues()) {
        return false;
    }
    const std::string& target = path.empty() ? m_url : path;
    const unsigned bom = m_encoding == pugi::encoding_utf8 ? 0 : pugi::format_write_bom;
    StringWriter writer;
    m_document.save(writer, "\t", kSaveOptions | bom, m_encoding);
    // Written beside the target and renamed into place: a failing write
    // leaves no partial result file.
    return ReplaceWholeFile(target, writer.text).empty();
}

void CXmlDocumentWrapper::Release()
{
    m_lists.clear();
}

// Lists and parameters are matched in document order among the elements of
// their kind, so comments and other nodes in between change nothing. A list
// whose name does not match is passed over.
bool CXmlDocumentWrapper::WriteValues()
{
    const CXmlNodeWrapper root(m_document.document_element());
    const CXmlNodeWrapper lists_node = root.FindElement("paramlistlist");
    if (root.BaseName() != "cviconfig" || !lists_node.IsValid()) {
        return false;
    }
    const std::vector<CXmlNodeWrapper> list_nodes = lists_node.ChildElements("paramlistlistdesc");
    std::size_t next_list_node = 0;
    for (const DumpList& list : m_lists) {
        while (next_list_node < list_nodes.size() && list_nodes[next_list_node].ChildText("name") != list.name) {
            ++next_list_node;
        }
        if (next_list_node == list_nodes.size()) {
            return false;
        }
        const CXmlNodeWrapper params_node = list_nodes[next_list_node++].FindElement("paramlist");
        if (!params_node.IsValid()) {
            if (list.params.empty()) {
                continue;  // a list without parameters has nothing to write
            }
            return false;
        }
        const std::vector<CXmlNodeWrapper> param_nodes = params_node.ChildElements("param");
        for (std::size_t m = 0; m < list.params.size(); ++m) {
            if (m == param_nodes.size()) {
                return false;
            }
            const DumpParam& param = list.params[m];
            if (param_nodes[m].ChildText("name") != param.name) {
                continue;
            }
            SetChildText(param_nodes[m], "valueHex", HexValueText(param.value));
            SetChildText(param_nodes[m], "value", DumpValueText(param));
        }
    }
    return true;
}
