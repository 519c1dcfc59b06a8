#include "ui/pellow/XercesParser.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <vector>

namespace pellowhost {

using namespace xercesc;

XmlLibrarySession::XmlLibrarySession()
{
    // One reference is held for the life of the process, so that the pairs
    // of each read and write only count instead of building the library up
    // and tearing it down every time.
    static const bool kept = [] {
        try {
            XMLPlatformUtils::Initialize();
            return true;
        } catch (const XMLException&) {
            return false;
        }
    }();
    if (!kept)
        return;
    try {
        XMLPlatformUtils::Initialize();
        m_ready = true;
    } catch (const XMLException&) {
        m_ready = false;
    }
}

XmlLibrarySession::~XmlLibrarySession()
{
    if (m_ready)
        XMLPlatformUtils::Terminate();
}

void KestoErrorHandler::warning(const SAXParseException&) {}

void KestoErrorHandler::error(const SAXParseException&)
{
    ++m_errorCount;
}

void KestoErrorHandler::fatalError(const SAXParseException&)
{
    ++m_fatalErrorCount;
}

void KestoErrorHandler::resetErrors()
{
    m_errorCount = 0;
    m_fatalErrorCount = 0;
    m_message.clear();
}

namespace {

// The deepest element nesting below the node, walked without recursion;
// stops counting once beyond the limit.
bool DepthWithin(const DOMNode* root, int limit)
{
    std::vector<std::pair<const DOMNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > limit)
            return false;
        for (const DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            if (child->getNodeType() == DOMNode::ELEMENT_NODE)
                stack.emplace_back(child, depth + 1);
    }
    return true;
}

} // namespace

XercesParser::XercesParser(MemBufInputSource* source, XercesDOMParser::ValSchemes scheme) : m_source(source)
{
    m_security.setEntityExpansionLimit(kMaxXmlEntityExpansions);
    CreateDOMParser(scheme);
}

XercesParser::~XercesParser()
{
    m_document = nullptr;
    m_parser.reset();
}

bool XercesParser::CreateDOMParser(XercesDOMParser::ValSchemes scheme)
{
    if (m_parser)
        return true;
    if (!m_library.IsReady())
        return false;
    try {
        m_parser = std::make_unique<XercesDOMParser>(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
    } catch (...) {
        return false;
    }
    m_parser->setValidationScheme(scheme);
    // Outside input: nothing is fetched, no entity is resolved by default,
    // and the expansion of internal entities is capped.
    m_parser->setLoadExternalDTD(false);
    m_parser->setDisableDefaultEntityResolution(true);
    m_parser->setCreateEntityReferenceNodes(false);
    m_parser->setSecurityManager(&m_security);
    m_parser->setDoNamespaces(false);
    m_parser->setDoSchema(false);
    m_parser->setValidationSchemaFullChecking(false);
    return true;
}

bool XercesParser::ParseBuffer()
{
    if (!m_filePath.empty() || !m_source || !m_parser)
        return false;
    KestoErrorHandler handler;
    m_parser->setErrorHandler(&handler);
    bool ok = false;
    try {
        m_parser->parse(*m_source);
        ok = handler.GetFatalErrorCount() == 0;
    } catch (...) {
        ok = false;
    }
    m_parser->setErrorHandler(nullptr);
    if (!ok)
        return false;
    DOMDocument* document = m_parser->getDocument();
    if (document && !DepthWithin(document, kMaxXmlDepth))
        return false;
    if (document)
        m_document = document;
    return true;
}

} // namespace pellowhost
