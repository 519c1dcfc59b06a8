// A small wrapper over the XML library's DOM parser for layout files and
// the panel states embedded in them: it parses a memory buffer and keeps
// the document for as long as it lives.
//
// The parser is set up for outside input: no external DTD or entity is ever
// loaded, no entity is resolved through the default resolver, internal
// entity expansion is capped, and a document nested deeper than
// kMaxXmlDepth is refused (the serialiser and walkers recurse).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/SecurityManager.hpp>

namespace pellowhost {

// Layout texts beyond this many bytes are not parsed (the callers check).
constexpr std::size_t kMaxXmlBytes = 8u * 1024u * 1024u;
// Element nesting beyond this depth is refused.
constexpr int kMaxXmlDepth = 128;
// At most this many entity references are expanded in one document.
constexpr XMLSize_t kMaxXmlEntityExpansions = 256;

// Keeps the XML library initialised while it lives (the library counts).
class XmlLibrarySession {
public:
    XmlLibrarySession();
    XmlLibrarySession(const XmlLibrarySession&) = delete;
    XmlLibrarySession& operator=(const XmlLibrarySession&) = delete;
    ~XmlLibrarySession();
    bool IsReady() const { return m_ready; }

private:
    bool m_ready = false;
};

// Counts the parse errors; warnings are passed over.
class KestoErrorHandler : public xercesc::ErrorHandler {
public:
    ~KestoErrorHandler() override = default;
    void warning(const xercesc::SAXParseException& exception) override;
    void error(const xercesc::SAXParseException& exception) override;
    void fatalError(const xercesc::SAXParseException& exception) override;
    void resetErrors() override;

    std::int32_t GetErrorCount() const { return m_errorCount; }
    std::int32_t GetFatalErrorCount() const { return m_fatalErrorCount; }

private:
    std::int32_t m_errorCount = 0;
    std::int32_t m_fatalErrorCount = 0;
    std::string m_message;  // only ever emptied
};

class XercesParser {
public:
    // Initialises the XML library for its lifetime. The source is not owned
    // and must outlive the parser.
    XercesParser(xercesc::MemBufInputSource* source, xercesc::XercesDOMParser::ValSchemes scheme);
    XercesParser(const XercesParser&) = delete;
    XercesParser& operator=(const XercesParser&) = delete;
    ~XercesParser();

    bool CreateDOMParser(xercesc::XercesDOMParser::ValSchemes scheme);
    // True when the buffer is well-formed, within the caps, and gave a
    // document; the document then stays until the parser goes.
    bool ParseBuffer();
    xercesc::DOMDocument* GetDocument() const { return m_document; }

private:
    XmlLibrarySession m_library;  // first in, last out
    std::unique_ptr<xercesc::XercesDOMParser> m_parser;
    xercesc::DOMDocument* m_document = nullptr;  // owned by the parser
    std::u16string m_filePath;                   // always empty: memory only
    xercesc::MemBufInputSource* m_source = nullptr;
    xercesc::SecurityManager m_security;
};

} // namespace pellowhost
