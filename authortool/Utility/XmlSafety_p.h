// Internal to Utility: the libxml2 settings shared by the XML readers.
#pragma once

#include <libxml/parser.h>

namespace kesto::utility_internal {

// Options for every parse: no network, internal entities substituted (the
// library's own amplification limit stays on), no DTD loading.
constexpr int kXmlParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOWARNING;

// Makes `sax` refuse external entities and external subsets: a declaration of
// an external entity stops the parse with an error.
void HardenSaxHandler(xmlSAXHandler* sax);

}  // namespace kesto::utility_internal
