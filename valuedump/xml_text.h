#pragma once
// Character and entity references in text kept as written in the document.
// The document is held unexpanded so that it is written back exactly as
// loaded, references to entities of its own DTD included.
#include <string>
#include <string_view>

// Expands the five predefined entities and numeric character references
// (as UTF-8); any other reference stays as written.
std::string DecodeXmlText(std::string_view raw);

// Escapes "&", "<" and ">" for use as element text.
std::string EscapeXmlText(std::string_view text);

// Escapes '"' so that a raw attribute value, which may have been written in
// single quotes, can be written back in double quotes.
std::string DoubleQuotedAttributeText(std::string_view raw);
