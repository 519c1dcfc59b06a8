#pragma once
// The writing side of motion XML: builds one DOM document with Xerces-C and
// serialises it to UTF-16 text. Each motion write uses a writer of its own, so
// writing is reentrant. Model headers see only forward declarations of Xerces.

#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMImplementation;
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

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;
using Utilities::UTF16String;

class CAnimCoreXmlWriter {
public:
    CAnimCoreXmlWriter();
    virtual ~CAnimCoreXmlWriter();
    CAnimCoreXmlWriter(const CAnimCoreXmlWriter&) = delete;
    CAnimCoreXmlWriter& operator=(const CAnimCoreXmlWriter&) = delete;

    bool CreateDocument(const XMLCh* namespaceURI, const XMLCh* qualifiedName);
    DOMElement* GetDocumentElement() const;
    DOMElement* CreateElement(const XMLCh* name);
    // Attaches a finished element to its parent; false for a null argument.
    bool AppendChild(DOMElement* parent, DOMElement* child);

    bool SetElementAttribute(DOMElement* element, const XMLCh* name, const UTF16String& value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name, const XMLCh* value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name, int value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name, unsigned int value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name, long value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name, unsigned long value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name, double value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name, float value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name, bool value);
    bool SetElementAttribute(DOMElement* element, const XMLCh* name,
                             const DataTypes::BasicRGBAColor& value);
    // Writes "colors" and "indexes"; refuses an empty gradient. The name is not used.
    bool SetElementAttribute(DOMElement* element, const XMLCh* name,
                             const DataTypes::BasicColorGradient& value);
    // Writes "previous", "anchor" and "next" as tick,value. The name is not used.
    bool SetElementAttribute(DOMElement* element, const XMLCh* name,
                             const DataTypes::CubicBezierPoint& value);
    // Writes "previous", "anchor" and "next" as x,y. The name is not used.
    bool SetElementAttribute(DOMElement* element, const XMLCh* name,
                             const Easing::CubicBezierEasePoint& value);

    bool GetXmlString(UTF16String& out, bool prettyPrint);

private:
    void ReleaseDocument();

    XERCES_CPP_NAMESPACE::DOMDocument* m_document = nullptr;
    XERCES_CPP_NAMESPACE::DOMImplementation* m_implementation = nullptr;
    bool m_platformInitialised = false;
};

} // namespace AnimationCore::XML
