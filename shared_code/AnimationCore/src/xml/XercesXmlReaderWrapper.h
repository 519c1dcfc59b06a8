#pragma once
// The reading side of motion XML: parses UTF-16 text (or a file) into a Xerces-C
// DOM and hands out nodes that read attributes in the text forms of the model's
// values.
//
// Hostile input: a document type declaration is refused (so no entity can be
// declared, no DTD is loaded and nothing is fetched over the network), external
// entities are never resolved, element nesting is bounded by kMaxElementDepth and
// the text by kMaxDocumentChars. A refused or malformed document makes the load
// answer false, and GetErrorText() says why (with line and column where known).

#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <memory>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace AnimationCore::DataTypes {
struct BasicRGBAColor;
class BasicColorGradient;
class CubicBezierPoint;
} // namespace AnimationCore::DataTypes
namespace AnimationCore::Easing {
struct CubicBezierEasePoint;
}

namespace AnimationCore::XML {

using Utilities::UTF16String;

class CAnimCoreXmlReader;
class CAnimCoreXmlErrorHandler;
class CMotionXmlDomParser;

inline constexpr unsigned int kMaxElementDepth = 64;
inline constexpr std::size_t kMaxDocumentChars = 16u * 1024u * 1024u;

class CAnimCoreXmlNode {
public:
    CAnimCoreXmlNode(XERCES_CPP_NAMESPACE::DOMNode* node, CAnimCoreXmlReader* reader)
        : m_node(node), m_reader(reader)
    {
    }

    UTF16String GetName() const;
    unsigned int GetTotalChildren() const;
    unsigned int GetTotalChildren(const XMLCh* name) const;
    CAnimCoreXmlNode* GetChildNode(unsigned int index);
    CAnimCoreXmlNode* GetChildNode(const XMLCh* name, unsigned int index);

    bool GetElementAttrValueHelper(const XMLCh* name, UTF16String& value) const;

    bool GetElementAttrValue(const XMLCh* name, unsigned long& value) const;
    bool GetElementAttrValue(const XMLCh* name, long& value) const;
    bool GetElementAttrValue(const XMLCh* name, unsigned int& value) const;
    bool GetElementAttrValue(const XMLCh* name, int& value) const;
    bool GetElementAttrValue(const XMLCh* name, bool& value) const;
    bool GetElementAttrValue(const XMLCh* name, double& value) const;
    bool GetElementAttrValue(const XMLCh* name, float& value) const;
    bool GetElementAttrValue(const XMLCh* name, UTF16String& value) const;
    bool GetElementAttrValue(const XMLCh* name, DataTypes::BasicRGBAColor& value) const;
    // Reads "colors" and "indexes" whatever the name; true when the result is a
    // valid gradient (equal lengths, at least two stops).
    bool GetElementAttrValue(const XMLCh* name, DataTypes::BasicColorGradient& value) const;
    // Reads "previous", "anchor" and "next"; a part that is missing or malformed
    // keeps its old value. Needs a non-null name; true.
    bool GetElementAttrValue(const XMLCh* name, DataTypes::CubicBezierPoint& value) const;
    bool GetElementAttrValue(Easing::CubicBezierEasePoint& value) const;

private:
    XERCES_CPP_NAMESPACE::DOMNode* m_node;
    CAnimCoreXmlReader* m_reader;
    // The last child found by name, so that walking the children of one name in
    // order stays linear.
    XERCES_CPP_NAMESPACE::DOMNode* m_lastChild = nullptr;
    unsigned int m_lastIndex = 0;
    UTF16String m_lastName;
    XERCES_CPP_NAMESPACE::DOMNode* m_lastAny = nullptr;
    unsigned int m_lastAnyIndex = 0;
};

class CAnimCoreXmlReader {
public:
    CAnimCoreXmlReader();
    ~CAnimCoreXmlReader();
    CAnimCoreXmlReader(const CAnimCoreXmlReader&) = delete;
    CAnimCoreXmlReader& operator=(const CAnimCoreXmlReader&) = delete;

    // The second argument is not used.
    bool Initialize(bool validate, const XMLCh* unused = nullptr);
    bool LoadXmlFile(const XMLCh* path, const XMLCh* schema = nullptr,
                     const XMLCh* schemaNamespace = nullptr);
    bool LoadXmlBuffer(const XMLCh* text, std::size_t length, const XMLCh* schema = nullptr,
                       const XMLCh* schemaNamespace = nullptr);
    CAnimCoreXmlNode* GetRootNode();
    // Why the last load failed; empty after a successful one.
    const UTF16String& GetErrorText() const { return m_errorText; }

    // Registers a node handed out by a node of this reader; it lives until the
    // reader is destroyed or loads another document.
    CAnimCoreXmlNode* MakeNode(XERCES_CPP_NAMESPACE::DOMNode* node);

private:
    template <class Parse>
    bool Load(Parse&& parse, const XMLCh* schema, const XMLCh* schemaNamespace);

    bool m_initialised = false;
    bool m_validating = false;
    std::unique_ptr<CMotionXmlDomParser> m_parser;
    std::unique_ptr<CAnimCoreXmlErrorHandler> m_errorHandler;
    std::vector<std::unique_ptr<CAnimCoreXmlNode>> m_nodes;
    UTF16String m_errorText;
};

} // namespace AnimationCore::XML
