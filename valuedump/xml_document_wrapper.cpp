#include "valuedump/xml_document_wrapper.h"

#include <cstring>
#include <string_view>

#include "platform/whole_file.h"
#include "valuedump/number_text.h"
#include "valuedump/value_conversion.h"
#include "valuedump/xml_node_wrapper.h"
#include "valuedump/xml_text.h"

namespace {

// Keeps every node, the white space and line ends between and around the
// elements and the references in texts as written, so that the saved
// document is the loaded one plus the values. Texts are decoded where they
// are read (xml_text.h). Read as a fragment, the parser also keeps what lies
// outside the root element as nodes, so that white space there stays as it
// was and content that XML does not allow there shows (CheckTopLevel).
constexpr unsigned kLoadOptions = (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) &
                                  ~(pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute);
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

// The byte-order mark of an encoding; none for single-byte encodings.
std::string_view ByteOrderMark(pugi::xml_encoding encoding)
{
    switch (encoding) {
    case pugi::encoding_utf8: return "\xEF\xBB\xBF";
    case pugi::encoding_utf16_le: return {"\xFF\xFE", 2};
    case pugi::encoding_utf16_be: return {"\xFE\xFF", 2};
    case pugi::encoding_utf32_le: return {"\xFF\xFE\0\0", 4};
    case pugi::encoding_utf32_be: return {"\0\0\xFE\xFF", 4};
    default: return {};
    }
}

// Outside the root element XML allows only a declaration at the very start
// (after a byte-order mark), comments, processing instructions, a doctype and
// white space. Anything else would be dropped or read wrongly: bytes before
// the declaration, for one, hide the encoding it declares.
Result<> CheckTopLevel(const pugi::xml_document& document)
{
    int elements = 0;
    for (pugi::xml_node node : document.children()) {
        switch (node.type()) {
        case pugi::node_declaration:
            if (node != document.first_child()) {
                return Error{"the XML declaration is not at the start of the file"};
            }
            break;
        case pugi::node_element: ++elements; break;
        case pugi::node_cdata: return Error{"text outside the root element"};
        case pugi::node_pcdata:
            if (!IsXmlWhiteSpace(node.value())) {
                return Error{"text outside the root element"};
            }
            break;
        default: break;
        }
    }
    if (elements != 1) {
        return Error{elements == 0 ? "no root element" : "more than one root element"};
    }
    return {};
}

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

// The `paramlistlistdesc` elements of every `paramlistlist` section, in
// document order. Reading and writing both walk these, so every list that is
// read is written back.
std::vector<CXmlNodeWrapper> ListNodes(const CXmlNodeWrapper& root)
{
    std::vector<CXmlNodeWrapper> lists;
    for (const CXmlNodeWrapper& section : root.ChildElements("paramlistlist")) {
        for (const CXmlNodeWrapper& list : section.ChildElements("paramlistlistdesc")) {
            lists.push_back(list);
        }
    }
    return lists;
}

std::vector<CXmlNodeWrapper> ParamNodes(const CXmlNodeWrapper& list_node)
{
    return list_node.FindElement("paramlist").ChildElements("param");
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

Result<> CXmlDocumentWrapper::LoadXML(const std::string& path)
{
    // The platform's reader refuses anything but a regular file, so a named
    // pipe or a device given as the source cannot block the run.
    const WholeFileRead file = ReadWholeFile(path);
    if (file.status != WholeFileRead::Status::ok) {
        return Error{file.error};
    }
    const pugi::xml_parse_result parsed =
        m_document.load_buffer(file.contents.data(), file.contents.size(), kLoadOptions);
    if (!parsed) {
        return Error{"Cannot load \"" + path + "\": not well-formed XML (" + parsed.description() + " at offset " +
                     std::to_string(parsed.offset) + ")"};
    }
    if (const Result<> checked = CheckTopLevel(m_document); !checked) {
        m_document.reset();
        return Error{"Cannot load \"" + path + "\": not well-formed XML (" + checked.error() + ")"};
    }
    AttributeQuoter quoter;
    m_document.traverse(quoter);
    m_encoding = parsed.encoding;
    const std::string_view mark = ByteOrderMark(parsed.encoding);
    m_byteOrderMark = !mark.empty() && std::string_view(file.contents).starts_with(mark);
    m_url = path;
    return {};
}

bool CXmlDocumentWrapper::Parse()
{
    const CXmlNodeWrapper root(m_document.document_element());
    if (root.BaseName() != "cviconfig") {
        return true;
    }
    for (const CXmlNodeWrapper& header : root.ChildElements("header")) {
        for (const CXmlNodeWrapper& can_config : header.ChildElements("canconfig")) {
            m_header.rx_id = can_config.ChildText("rxid");
            m_header.tx_id = can_config.ChildText("txid");
            m_header.baudrate = can_config.FindElement("baudrate").FirstAttributeValue();
        }
    }
    for (const CXmlNodeWrapper& list_node : ListNodes(root)) {
        DumpList& list = m_lists.emplace_back();
        list.name = list_node.ChildText("name");
        list.comment = list_node.ChildText("comment");
        for (const CXmlNodeWrapper& param_node : ParamNodes(list_node)) {
            list.params.push_back(ReadParam(param_node));
        }
    }
    return true;
}

Result<> CXmlDocumentWrapper::SaveXML(const std::string& path)
{
    const std::string& target = path.empty() ? m_url : path;
    if (const Result<> written = WriteValues(); !written) {
        return Error{"Cannot save \"" + target + "\": " + written.error()};
    }
    const unsigned bom = m_byteOrderMark ? pugi::format_write_bom : 0;
    StringWriter writer;
    m_document.save(writer, "\t", kSaveOptions | bom, m_encoding);
    // Written beside the target and renamed into place: a failing write
    // leaves no partial result file.
    if (std::string error = ReplaceWholeFile(target, writer.text); !error.empty()) {
        return Error{std::move(error)};
    }
    return {};
}

void CXmlDocumentWrapper::Release()
{
    m_lists.clear();
}

// Lists and parameters are matched in document order among the elements of
// their kind, so comments and other nodes in between change nothing. A list
// whose name does not match is passed over.
Result<> CXmlDocumentWrapper::WriteValues()
{
    const CXmlNodeWrapper root(m_document.document_element());
    if (root.BaseName() != "cviconfig") {
        return Error{"the root element is not cviconfig"};
    }
    if (root.ChildElements("paramlistlist").empty()) {
        return Error{"the document holds no paramlistlist"};
    }
    const std::vector<CXmlNodeWrapper> list_nodes = ListNodes(root);
    std::size_t next_list_node = 0;
    for (const DumpList& list : m_lists) {
        while (next_list_node < list_nodes.size() && list_nodes[next_list_node].ChildText("name") != list.name) {
            ++next_list_node;
        }
        if (next_list_node == list_nodes.size()) {
            return Error{"the parameter list \"" + list.name + "\" is not in the document"};
        }
        const std::vector<CXmlNodeWrapper> param_nodes = ParamNodes(list_nodes[next_list_node++]);
        for (std::size_t m = 0; m < list.params.size(); ++m) {
            if (m == param_nodes.size()) {
                return Error{"the parameter list \"" + list.name + "\" holds fewer parameters than were read"};
            }
            const DumpParam& param = list.params[m];
            if (param_nodes[m].ChildText("name") != param.name) {
                continue;
            }
            SetChildText(param_nodes[m], "valueHex", HexValueText(param.value));
            SetChildText(param_nodes[m], "value", DumpValueText(param));
        }
    }
    return {};
}
