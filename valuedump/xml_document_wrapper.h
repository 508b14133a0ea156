#pragma once
// A device description loaded for ValueDump: its parameter lists as DumpList
// records, and the document itself, written back with a `valueHex` and a
// `value` element added to every parameter. Every other byte (byte-order
// mark, declaration, doctype, comments, processing instructions, white space
// and line ends) is kept as loaded, in the encoding it was loaded in.
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "platform/result.h"
#include "valuedump/dump_records.h"

class CXmlDocumentWrapper {
public:
    // Loads the file; fails, saying why, when it is missing, no regular file
    // or not well-formed.
    Result<> LoadXML(const std::string& path);
    // Reads the parameter lists of a loaded "cviconfig" document; any other
    // root leaves the model empty.
    bool Parse();
    // Writes the model's values into the document and saves it to `path`
    // (the loaded file when empty). Fails, saying why, when the document does
    // not hold the model's lists or the file cannot be written.
    Result<> SaveXML(const std::string& path);
    // Drops the model.
    void Release();

    std::vector<DumpList>& Lists() { return m_lists; }
    const DumpHeader& Header() const { return m_header; }

private:
    Result<> WriteValues();

    pugi::xml_document m_document;
    pugi::xml_encoding m_encoding = pugi::encoding_utf8;
    bool m_byteOrderMark = false;
    std::string m_url;
    std::vector<DumpList> m_lists;
    DumpHeader m_header;
};
