/*
 * Builds one Xerces DOM document in memory and serialises it to UTF-16 text. CreateDocument has to
 * succeed before the other calls have a document to work on; elements are then created, given
 * attributes and attached to a parent. The typed SetElementAttribute overloads turn their value
 * into text and end in the UTF16String overload, which makes the actual DOM call. Exceptions
 * thrown while building or serialising are caught and answered with false or null.
 */
#include "AnimationCore/src/xml/XercesXmlWriterWrapper.h"

#include "AnimationCore/src/TimeMap/EasePoint.h"
#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/datatypes/CubicBezierPoint.h"
#include "AnimationCore/src/xml/XercesPlatform.h"
#include "AnimationCore/src/xml/XmlValueText.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

XERCES_CPP_NAMESPACE_USE

namespace AnimationCore::XML {

namespace {

// Ticks first, then the value: 1000 ticks and 2.5 give "1000,2.5". The time scale is not part of
// the text, so a reader has to take it from elsewhere.
UTF16String CurvePointText(const DataTypes::PropertyCurvePoint& point)
{
    return FormatInt64(point.time.GetValue()) + u"," + FormatDouble(point.value);
}

// Both parts are doubles in their shortest form, so 0.25 and 1.0 give "0.25,1".
UTF16String EasePointText(const Easing::EasePoint& point)
{
    return FormatDouble(point.x) + u"," + FormatDouble(point.y);
}

} // namespace

CAnimCoreXmlWriter::CAnimCoreXmlWriter() = default;

CAnimCoreXmlWriter::~CAnimCoreXmlWriter()
{
    // The document lives in memory managed by Xerces, so it has to go before Terminate shuts the
    // library down.
    ReleaseDocument();
    // Xerces counts Initialize and Terminate calls, so this one may run only if this writer made
    // its own Initialize call.
    if (m_platformInitialised)
        XMLPlatformUtils::Terminate();
}

// Releasing the document frees its nodes as well, so element pointers obtained from this writer
// dangle afterwards. Clearing the pointer makes a second call do nothing.
void CAnimCoreXmlWriter::ReleaseDocument()
{
    if (m_document) {
        m_document->release();
        m_document = nullptr;
    }
}

// May be called again to start over: the old document and its elements are then gone, even if
// creating the new one fails. A null qualified name is refused before the old document is touched.
bool CAnimCoreXmlWriter::CreateDocument(const XMLCh* namespaceURI, const XMLCh* qualifiedName)
{
    if (!qualifiedName)
        return false;
    try {
        EnsureXercesPlatform();
        // Initialises at most once per writer, however many documents it creates. The flag is set
        // after the call returns, so an exception leaves nothing for the destructor to balance.
        if (!m_platformInitialised) {
            XMLPlatformUtils::Initialize();
            m_platformInitialised = true;
        }
        ReleaseDocument();
        // Asks the registry for an implementation with the Load and Save feature; the cast to
        // DOMImplementationLS in GetXmlString depends on it.
        static const XMLCh kLS[] = u"LS";
        m_implementation = DOMImplementationRegistry::getDOMImplementation(kLS);
        if (!m_implementation)
            return false;
        // The qualified name becomes the root element, which GetDocumentElement returns; the null
        // argument means no document type.
        m_document = m_implementation->createDocument(namespaceURI, qualifiedName, nullptr);
        return m_document != nullptr;
    } catch (...) {
        return false;
    }
}

DOMElement* CAnimCoreXmlWriter::GetDocumentElement() const
{
    return m_document ? m_document->getDocumentElement() : nullptr;
}

// The new element belongs to the document but has no place in the tree until AppendChild is
// called, and would not appear in the text before that. A name that is not valid XML makes Xerces
// throw, which gives null here.
DOMElement* CAnimCoreXmlWriter::CreateElement(const XMLCh* name)
{
    if (!name || !m_document || !m_platformInitialised)
        return nullptr;
    try {
        return m_document->createElement(name);
    } catch (...) {
        return nullptr;
    }
}

// Xerces throws when the child comes from another document or is an ancestor of the parent; both
// end as false.
bool CAnimCoreXmlWriter::AppendChild(DOMElement* parent, DOMElement* child)
{
    if (!parent || !child)
        return false;
    try {
        parent->appendChild(child);
        return true;
    } catch (...) {
        return false;
    }
}

// The other overloads end here. Setting a name that the element already has replaces the old
// value.
bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name,
                                             const UTF16String& value)
{
    if (!element || !name)
        return false;
    try {
        element->setAttribute(name, value.c_str());
        return true;
    } catch (...) {
        return false;
    }
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name, const XMLCh* value)
{
    // Checked here because a string cannot be constructed from a null pointer.
    if (!value)
        return false;
    return SetElementAttribute(element, name, UTF16String(value));
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name, int value)
{
    return SetElementAttribute(element, name, FormatInt64(value));
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name, unsigned int value)
{
    return SetElementAttribute(element, name, FormatUInt64(value));
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name, long value)
{
    return SetElementAttribute(element, name, FormatInt64(value));
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name, unsigned long value)
{
    return SetElementAttribute(element, name, FormatUInt64(value));
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name, double value)
{
    return SetElementAttribute(element, name, FormatDouble(value));
}

// Widening is exact, but the text is the shortest one for the double, not for the float: 0.1f is
// written as 0.10000000149011612.
bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name, float value)
{
    return SetElementAttribute(element, name, FormatDouble(static_cast<double>(value)));
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name, bool value)
{
    return SetElementAttribute(element, name, UTF16String(value ? u"1" : u"0"));
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh* name,
                                             const DataTypes::BasicRGBAColor& value)
{
    return SetElementAttribute(element, name, FormatColor(value));
}

// Writes the stops as two parallel comma-separated lists. Opaque red at 0 and opaque blue at 100
// give colors "0xff0000ff,0x0000ffff" and indexes "0,100". Both arrays must hold at least
// GetCount() entries.
bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh*,
                                             const DataTypes::BasicColorGradient& value)
{
    if (!element || value.GetCount() == 0)
        return false;
    UTF16String colors, indexes;
    for (unsigned int i = 0; i < value.GetCount(); ++i) {
        if (i > 0) {
            colors += u",";
            indexes += u",";
        }
        colors += FormatColor(value.colors[i]);
        indexes += FormatInt64(value.indexes[i]);
    }
    // Stops at the first failure, so a false answer can leave the element with only the first
    // attribute set.
    return SetElementAttribute(element, u"colors", colors) &&
           SetElementAttribute(element, u"indexes", indexes);
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh*,
                                             const DataTypes::CubicBezierPoint& value)
{
    if (!element)
        return false;
    return SetElementAttribute(element, u"previous", CurvePointText(value.previous)) &&
           SetElementAttribute(element, u"anchor", CurvePointText(value.anchor)) &&
           SetElementAttribute(element, u"next", CurvePointText(value.next));
}

bool CAnimCoreXmlWriter::SetElementAttribute(DOMElement* element, const XMLCh*,
                                             const Easing::CubicBezierEasePoint& value)
{
    if (!element)
        return false;
    return SetElementAttribute(element, u"previous", EasePointText(value.previous)) &&
           SetElementAttribute(element, u"anchor", EasePointText(value.anchor)) &&
           SetElementAttribute(element, u"next", EasePointText(value.next));
}

// The output is assigned only when Xerces returned text; with no document it is left as it was.
bool CAnimCoreXmlWriter::GetXmlString(UTF16String& out, bool prettyPrint)
{
    if (!m_document || !m_implementation)
        return false;
    // Declared outside the try block so that the handler can release it if a later step throws.
    DOMLSSerializer* serializer = nullptr;
    try {
        serializer = static_cast<DOMImplementationLS*>(m_implementation)->createLSSerializer();
        // Set explicitly so that line ends do not depend on the serializer's default.
        serializer->setNewLine(u"\n");
        DOMConfiguration* config = serializer->getDomConfig();
        // Setting a parameter the serializer does not support would throw and lose the whole text,
        // so each one is tested first and skipped if unsupported.
        auto set = [config](const XMLCh* parameter, bool state) {
            if (config->canSetParameter(parameter, state))
                config->setParameter(parameter, state);
        };
        set(XMLUni::fgDOMWRTDiscardDefaultContent, true);
        if (prettyPrint)
            set(XMLUni::fgDOMWRTFormatPrettyPrint, true);
        set(XMLUni::fgDOMWRTSplitCdataSections, true);
        set(XMLUni::fgDOMXMLDeclaration, false);
        // Xerces allocates the returned text, so it has to go back through XMLString::release once
        // copied; null means that serialising failed.
        XMLCh* text = serializer->writeToString(m_document);
        const bool ok = text != nullptr;
        if (ok)
            out.assign(text);
        XMLString::release(&text);
        serializer->release();
        return ok;
    } catch (...) {
        if (serializer)
            serializer->release();
        return false;
    }
}

} // namespace AnimationCore::XML
