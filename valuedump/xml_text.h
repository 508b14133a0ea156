#pragma once
// Character and entity references in text kept as written in the document.
// The document is held unexpanded so that it is written back exactly as
// loaded, references to entities of its own DTD included.
#include <string>
#include <string_view>

// True when `text` holds nothing but XML white space (blank, tab, line ends).
bool IsXmlWhiteSpace(std::string_view text);

// Line ends as an XML processor hands them on: "\r\n" and a lone "\r"
// become "\n". The document keeps them as written.
std::string NormalizeLineEnds(std::string_view raw);

// Text as written: line ends normalised, the five predefined entities and
// numeric character references expanded (as UTF-8); any other reference
// stays as written.
std::string DecodeXmlText(std::string_view raw);

// An attribute value as written: decoded like text, with every tab and line
// end written as such read as a blank.
std::string DecodeXmlAttribute(std::string_view raw);

// Escapes "&", "<" and ">" for use as element text.
std::string EscapeXmlText(std::string_view text);

// Escapes '"' so that a raw attribute value, which may have been written in
// single quotes, can be written back in double quotes.
std::string DoubleQuotedAttributeText(std::string_view raw);
