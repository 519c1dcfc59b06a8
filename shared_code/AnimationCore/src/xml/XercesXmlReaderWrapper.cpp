/*
 * Parses motion XML into a Xerces DOM and reads typed attribute values from it. Initialize builds
 * one parser and one error handler for reuse; the file and buffer loads both pass through Load,
 * which turns exceptions from the parse into a false result and a text in m_errorText. Callers
 * then start at GetRootNode and descend with GetChildNode. The node objects are thin wrappers held
 * in the reader's m_nodes around DOM nodes that belong to the parser, so a node pointer is valid
 * only until the next load or the end of the reader.
 */
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"

#include "AnimationCore/src/TimeMap/EasePoint.h"
#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/datatypes/CubicBezierPoint.h"
#include "AnimationCore/src/xml/XercesPlatform.h"
#include "AnimationCore/src/xml/XmlValueText.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>

#include <limits>
#include <utility>

XERCES_CPP_NAMESPACE_USE

namespace AnimationCore::XML {

namespace {

// Raised from inside a parse to end it; carries the reason.
struct MotionXmlRefusal {
    UTF16String reason;
};

// Every refusal of a document is raised here; the load catches it and reports it.
[[noreturn]] void RaiseMotionXmlRefusal(UTF16String reason)
{
    throw MotionXmlRefusal{std::move(reason)};
}

UTF16String PositionText(XMLFileLoc line, XMLFileLoc column)
{
    return u" (line " + FormatUInt64(line) + u", column " + FormatUInt64(column) + u")";
}

DOMElement* AsElement(DOMNode* node)
{
    // Child lists also hold text nodes, so the type has to be checked before the cast; null passes
    // through as null.
    if (!node || node->getNodeType() != DOMNode::ELEMENT_NODE)
        return nullptr;
    return static_cast<DOMElement*>(node);
}

bool IsElementNamed(DOMNode* node, const XMLCh* name)
{
    // The node name of an element is its tag as written, including a namespace prefix if there is
    // one.
    return AsElement(node) && XMLString::equals(node->getNodeName(), name);
}

// Reads "a,b" into two parts; anything but exactly two readable numbers leaves
// both alone.
template <class First, class Parse1, class Parse2>
void ReadPair(const CAnimCoreXmlNode& node, const XMLCh* name, First& first, double& second,
              Parse1 parseFirst, Parse2 parseSecond)
{
    UTF16String text;
    if (!node.GetElementAttrValueHelper(name, text))
        return;
    std::vector<UTF16String> tokens;
    if (!Utilities::ParseTokenizedString(text, u",", tokens) || tokens.size() != 2)
        return;
    // Both numbers are parsed into locals first, so a bad second number cannot leave the first one
    // already replaced.
    First a{};
    double b = 0.0;
    if (!parseFirst(tokens[0], a) || !parseSecond(tokens[1], b))
        return;
    first = a;
    second = b;
}

} // namespace

// Records errors; a fatal error ends the parse by throwing.
class CAnimCoreXmlErrorHandler : public HandlerBase {
public:
    void warning(const SAXParseException&) override {}
    // Returning lets the parse go on, so several errors may arrive; only the first is kept as the
    // text. Schema violations come this way, and Load turns them into a failure after the parse,
    // only for a validating reader.
    void error(const SAXParseException& e) override
    {
        m_error = true;
        if (m_text.empty())
            m_text = Describe(e);
    }
    void fatalError(const SAXParseException& e) override
    {
        m_error = true;
        if (m_text.empty())
            m_text = Describe(e);
        // A copy of the exception leaves the parse and is caught in Load, which describes it with
        // the same Describe function.
        throw SAXParseException(e);
    }
    void resetErrors() override
    {
        m_error = false;
        m_text.clear();
    }

    bool HasError() const { return m_error; }
    const UTF16String& Text() const { return m_text; }

    static UTF16String Describe(const SAXParseException& e)
    {
        UTF16String text = e.getMessage() ? UTF16String(e.getMessage()) : UTF16String(u"parse error");
        return text + PositionText(e.getLineNumber(), e.getColumnNumber());
    }

private:
    bool m_error = false;
    UTF16String m_text;
};

// Refuses every external entity except the schema the caller named.
class CMotionXmlEntityResolver : public XMLEntityResolver {
public:
    InputSource* resolveEntity(XMLResourceIdentifier* id) override
    {
        // The system id must equal the caller's schema path character for character, so a document
        // that names another schema ends the parse. With no allowed schema nothing resolves. The
        // parser takes ownership of the returned source.
        if (id && id->getResourceIdentifierType() == XMLResourceIdentifier::SchemaGrammar &&
            !m_allowedSchema.empty() && id->getSystemId() &&
            m_allowedSchema == UTF16String(id->getSystemId()))
            return new LocalFileInputSource(m_allowedSchema.c_str());
        RaiseMotionXmlRefusal(u"external entities are not loaded");
    }
    // Filled by Load for a validated parse with a schema, and empty otherwise.
    UTF16String m_allowedSchema;
};

// The DOM parser with the limits of motion XML: no document type declaration and a
// bounded element depth.
class CMotionXmlDomParser : public XercesDOMParser {
public:
    // The parser keeps a plain pointer to the resolver and does not own it; being a member, the
    // resolver is there for every parse.
    CMotionXmlDomParser() { setXMLEntityResolver(&m_resolver); }

    void startDocument() override
    {
        // A parse that ended by an exception leaves the depth above zero, so each document has to
        // start the count again.
        m_depth = 0;
        XercesDOMParser::startDocument();
    }
    void doctypeDecl(const DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                     const bool) override
    {
        // Entities can only be declared in a document type declaration. With that refused, a
        // document is left with character references and the predefined entities.
        RaiseMotionXmlRefusal(u"document type declarations are not allowed" + Where());
    }
    void startElement(const XMLElementDecl& decl, const unsigned int urlId, const XMLCh* const prefix,
                      const RefVectorOf<XMLAttr>& attrs, const XMLSize_t attrCount,
                      const bool isEmpty, const bool isRoot) override
    {
        // The root counts as depth 1, and a depth equal to the limit is still accepted. The check
        // comes before the base call, so an element that is too deep does not enter the DOM.
        if (++m_depth > kMaxElementDepth)
            RaiseMotionXmlRefusal(u"elements are nested too deeply" + Where());
        // For an empty element the base reports the end itself, through endElement.
        XercesDOMParser::startElement(decl, urlId, prefix, attrs, attrCount, isEmpty, isRoot);
    }
    void endElement(const XMLElementDecl& decl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const prefix) override
    {
        // Balances startElement: a root holding one empty child goes 1, 2, 1, 0. The test keeps
        // the unsigned count from wrapping below zero.
        if (m_depth > 0)
            --m_depth;
        XercesDOMParser::endElement(decl, urlId, isRoot, prefix);
    }

    CMotionXmlEntityResolver m_resolver;

private:
    UTF16String Where()
    {
        XMLScanner* scanner = getScanner();
        // Without a scanner or locator the position is left out, and the refusal keeps its plain
        // reason.
        if (!scanner)
            return {};
        const Locator* locator = scanner->getLocator();
        if (!locator)
            return {};
        return PositionText(locator->getLineNumber(), locator->getColumnNumber());
    }

    unsigned int m_depth = 0;
};

// ---------------------------------------------------------------- node

UTF16String CAnimCoreXmlNode::GetName() const
{
    DOMElement* element = AsElement(m_node);
    return element ? UTF16String(element->getTagName()) : UTF16String();
}

// Counts every kind of child node, text included: an element with one child element and a space on
// either side of it has three when whitespace text is kept. This is the count that matches
// GetChildNode by index alone, while the overload below matches GetChildNode by name.
unsigned int CAnimCoreXmlNode::GetTotalChildren() const
{
    if (!m_node)
        return 0;
    unsigned int count = 0;
    for (DOMNode* child = m_node->getFirstChild(); child; child = child->getNextSibling())
        ++count;
    return count;
}

unsigned int CAnimCoreXmlNode::GetTotalChildren(const XMLCh* name) const
{
    if (!m_node || !name)
        return 0;
    unsigned int count = 0;
    for (DOMNode* child = m_node->getFirstChild(); child; child = child->getNextSibling())
        if (IsElementNamed(child, name))
            ++count;
    return count;
}

CAnimCoreXmlNode* CAnimCoreXmlNode::GetChildNode(unsigned int index)
{
    if (!m_node)
        return nullptr;
    DOMNode* child = m_node->getFirstChild();
    unsigned int i = 0;
    // Resumes from the child found last, so stepping through the indexes in order takes one move
    // per call. Asking for a lower index starts again at the first child. This relies on the
    // children not changing between calls.
    if (m_lastAny && index >= m_lastAnyIndex) {
        child = m_lastAny;
        i = m_lastAnyIndex;
    }
    for (; child; child = child->getNextSibling(), ++i)
        if (i == index) {
            m_lastAny = child;
            m_lastAnyIndex = index;
            return m_reader->MakeNode(child);
        }
    return nullptr;
}

CAnimCoreXmlNode* CAnimCoreXmlNode::GetChildNode(const XMLCh* name, unsigned int index)
{
    if (!m_node || !name)
        return nullptr;
    // Readers walk the children of one name in order; continuing from the last
    // answer keeps that walk linear.
    DOMNode* start = m_node->getFirstChild();
    unsigned int i = 0;
    // The name is compared as text, so another pointer to the same name also continues the walk.
    // The remembered child bears that name and stands at m_lastIndex among its namesakes, which
    // keeps the count right when the loop starts on it.
    if (m_lastChild && index >= m_lastIndex && m_lastName == name) {
        start = m_lastChild;
        i = m_lastIndex;
    }
    for (DOMNode* child = start; child; child = child->getNextSibling()) {
        if (!IsElementNamed(child, name))
            continue;
        // The index counts only elements of this name: in the sequence a, b, a, index 1 of a is
        // the third child.
        if (i == index) {
            m_lastChild = child;
            m_lastIndex = index;
            m_lastName = name;
            return m_reader->MakeNode(child);
        }
        ++i;
    }
    return nullptr;
}

// Tells a missing attribute from an empty one: an empty attribute returns true with empty text.
// The value is left alone on false.
bool CAnimCoreXmlNode::GetElementAttrValueHelper(const XMLCh* name, UTF16String& value) const
{
    DOMElement* element = AsElement(m_node);
    if (!element || !name || !element->hasAttributes())
        return false;
    DOMAttr* attr = element->getAttributeNode(name);
    if (!attr)
        return false;
    value = attr->getValue();
    return true;
}

namespace {

template <class T, class Parse>
bool ReadAttr(const CAnimCoreXmlNode& node, const XMLCh* name, T& value, Parse parse)
{
    UTF16String text;
    // The typed getters built on this treat an empty attribute as missing, including the one for
    // text.
    if (!name || !node.GetElementAttrValueHelper(name, text) || text.empty())
        return false;
    return parse(text, value);
}

} // namespace

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, unsigned long& value) const
{
    // The parsers work on fixed-width types, which need not be the same types as long or int on
    // every platform. This and the following integer overloads therefore parse into a local and
    // copy it, which also leaves the caller's value alone when parsing fails.
    return ReadAttr(*this, name, value, [](const UTF16String& t, unsigned long& v) {
        std::uint64_t u = 0;
        if (!ParseUInt64(t, u))
            return false;
        v = u;
        return true;
    });
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, long& value) const
{
    return ReadAttr(*this, name, value, [](const UTF16String& t, long& v) {
        std::int64_t s = 0;
        if (!ParseInt64(t, s))
            return false;
        v = s;
        return true;
    });
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, unsigned int& value) const
{
    return ReadAttr(*this, name, value, [](const UTF16String& t, unsigned int& v) {
        std::uint32_t u = 0;
        if (!ParseUInt32(t, u))
            return false;
        v = u;
        return true;
    });
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, int& value) const
{
    return ReadAttr(*this, name, value, [](const UTF16String& t, int& v) {
        std::int32_t s = 0;
        if (!ParseInt32(t, s))
            return false;
        v = s;
        return true;
    });
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, bool& value) const
{
    return ReadAttr(*this, name, value, [](const UTF16String& t, bool& v) {
        std::int32_t s = 0;
        if (!ParseInt32(t, s))
            return false;
        // Flags are stored as numbers: 0 is false, and any other 32-bit integer, such as 2 or -1,
        // is true.
        v = s != 0;
        return true;
    });
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, double& value) const
{
    return ReadAttr(*this, name, value, ParseDouble);
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, float& value) const
{
    return ReadAttr(*this, name, value, [](const UTF16String& t, float& v) {
        double d = 0.0;
        // Converting a double beyond the float range is undefined, so 1e39 is reported as
        // unreadable and not turned into infinity.
        if (!ParseDouble(t, d) || d > std::numeric_limits<float>::max() ||
            d < -std::numeric_limits<float>::max())
            return false;
        v = static_cast<float>(d);
        return true;
    });
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, UTF16String& value) const
{
    return ReadAttr(*this, name, value, [](const UTF16String& t, UTF16String& v) {
        v = t;
        return true;
    });
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, DataTypes::BasicRGBAColor& value) const
{
    return ReadAttr(*this, name, value, ParseColor);
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh*, DataTypes::BasicColorGradient& value) const
{
    // Cleared up front, so a failure leaves an empty gradient and not the caller's old one. The
    // name argument is ignored, because a gradient is read from two fixed attributes of the
    // element.
    value.SetCount(0);
    UTF16String colorsText, indexesText;
    if (!GetElementAttrValueHelper(u"colors", colorsText) ||
        !GetElementAttrValueHelper(u"indexes", indexesText))
        return false;
    std::vector<UTF16String> colors, indexes;
    Utilities::ParseTokenizedString(colorsText, u",", colors);
    Utilities::ParseTokenizedString(indexesText, u",", indexes);
    // The lists are matched position by position, so their lengths must agree, and a gradient
    // needs at least two stops. This check also covers a list that could not be split.
    if (colors.size() != indexes.size() || colors.size() < 2)
        return false;
    // Built aside and assigned only when complete, so that one bad colour or position cannot leave
    // a half-filled gradient.
    DataTypes::BasicColorGradient result;
    result.SetCount(static_cast<unsigned int>(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Positions are written as signed numbers and read back as such.
        if (!ParseColor(colors[i], result.colors[i]) || !ParseInt32(indexes[i], result.indexes[i]))
            return false;
    }
    value = result;
    return true;
}

bool CAnimCoreXmlNode::GetElementAttrValue(const XMLCh* name, DataTypes::CubicBezierPoint& value) const
{
    // The name is only checked for null; the three attribute names below are fixed. The result is
    // true even when parts are missing or unreadable, and those parts keep what the caller put in.
    if (!name)
        return false;
    auto readPart = [this](const XMLCh* attr, DataTypes::PropertyCurvePoint& part) {
        // Only the tick count is read from the text, so the time scale of each point has to come
        // from the caller. An anchor of "24000,0.5" sets tick 24000 and value 0.5.
        std::int64_t ticks = part.time.GetValue();
        ReadPair(*this, attr, ticks, part.value, ParseInt64, ParseDouble);
        part.time.SetValue(ticks);
    };
    readPart(u"previous", value.previous);
    readPart(u"anchor", value.anchor);
    readPart(u"next", value.next);
    return true;
}

// Each point is a pair of doubles, x then y. As with the curve point above, a missing or malformed
// pair keeps the caller's values and the result is still true.
bool CAnimCoreXmlNode::GetElementAttrValue(Easing::CubicBezierEasePoint& value) const
{
    ReadPair(*this, u"previous", value.previous.x, value.previous.y, ParseDouble, ParseDouble);
    ReadPair(*this, u"anchor", value.anchor.x, value.anchor.y, ParseDouble, ParseDouble);
    ReadPair(*this, u"next", value.next.x, value.next.y, ParseDouble, ParseDouble);
    return true;
}

// ---------------------------------------------------------------- reader

CAnimCoreXmlReader::CAnimCoreXmlReader() = default;

CAnimCoreXmlReader::~CAnimCoreXmlReader()
{
    m_nodes.clear();
    // The order matters: the parser points at the error handler, and both must be gone before
    // Terminate gives up this reader's hold on the platform. A reader that was not initialised has
    // nothing to give back.
    if (m_initialised) {
        m_parser.reset();
        m_errorHandler.reset();
        XMLPlatformUtils::Terminate();
    }
}

bool CAnimCoreXmlReader::Initialize(bool validate, const XMLCh*)
{
    // A second call changes nothing, even with another validate value: the first successful call
    // fixes the mode for the life of the reader.
    if (m_initialised)
        return true;
    // The result is not needed, since the Initialize call below reports a failure itself. That
    // call is this reader's own count, paired with the Terminate in the destructor.
    EnsureXercesPlatform();
    try {
        XMLPlatformUtils::Initialize();
    } catch (const XMLException&) {
        return false;
    }
    try {
        m_parser = std::make_unique<CMotionXmlDomParser>();
        m_parser->setLoadExternalDTD(false);
        m_parser->setSkipDTDValidation(true);
        // Keeps Xerces from opening an entity by itself, which leaves the resolver as the only way
        // to one.
        m_parser->setDisableDefaultEntityResolution(true);
        m_parser->setCreateEntityReferenceNodes(false);
        // Comments leave no nodes, so they do not shift the child counts and indexes.
        m_parser->setCreateCommentNodes(false);
        if (validate) {
            m_parser->setDoSchema(true);
            m_parser->setDoNamespaces(true);
            // Automatic validation checks a document only once a grammar is known, so a validating
            // reader can also load without a schema.
            m_parser->setValidationScheme(XercesDOMParser::Val_Auto);
        } else {
            m_parser->setValidationScheme(XercesDOMParser::Val_Never);
        }
        m_errorHandler = std::make_unique<CAnimCoreXmlErrorHandler>();
        m_parser->setErrorHandler(m_errorHandler.get());
    } catch (const XMLException&) {
        // Undoes the successful platform call above and leaves m_initialised false, so Initialize
        // can be tried again.
        m_parser.reset();
        m_errorHandler.reset();
        XMLPlatformUtils::Terminate();
        return false;
    }
    m_validating = validate;
    m_initialised = true;
    return true;
}

CAnimCoreXmlNode* CAnimCoreXmlReader::MakeNode(DOMNode* node)
{
    // Held through unique_ptr, so pointers already handed out stay valid while the vector grows.
    // Each call makes a new wrapper, even for the same DOM node, and a new wrapper has no
    // remembered child. To keep a walk over children linear, call GetChildNode on one parent
    // pointer throughout.
    m_nodes.push_back(std::make_unique<CAnimCoreXmlNode>(node, this));
    return m_nodes.back().get();
}

template <class Parse>
bool CAnimCoreXmlReader::Load(Parse&& parse, const XMLCh* schema, const XMLCh* schemaNamespace)
{
    // Node pointers from an earlier load end here, together with the document they refer to,
    // whether or not the new load succeeds.
    m_nodes.clear();
    m_parser->reset();
    m_parser->resetDocumentPool();
    m_errorHandler->resetErrors();
    m_errorText.clear();
    // Cleared so that a schema allowed for an earlier load does not stay allowed for this one.
    m_parser->m_resolver.m_allowedSchema.clear();
    try {
        // A schema passed to a reader that was initialised without validation is ignored.
        if (m_validating && schema) {
            m_parser->m_resolver.m_allowedSchema = schema;
            if (schemaNamespace && *schemaNamespace) {
                const UTF16String location = UTF16String(schemaNamespace) + schema;
                m_parser->setExternalSchemaLocation(location.c_str());
            } else {
                m_parser->setExternalNoNamespaceSchemaLocation(schema);
            }
        }
        parse();
    } catch (const SAXParseException& e) {
        m_errorText = CAnimCoreXmlErrorHandler::Describe(e);
    } catch (const MotionXmlRefusal& e) {
        m_errorText = e.reason;
    } catch (const XMLException& e) {
        m_errorText = e.getMessage() ? UTF16String(e.getMessage()) : UTF16String(u"XML error");
    } catch (const DOMException& e) {
        m_errorText = e.getMessage() ? UTF16String(e.getMessage()) : UTF16String(u"DOM error");
    } catch (...) {
        // Covers exceptions of other types, such as running out of memory during the parse, so
        // they too become a failed load.
        m_errorText = u"the document could not be parsed";
    }
    // Errors that did not stop the parse count only for a validating reader; otherwise the
    // document is accepted in spite of them.
    if (m_errorText.empty() && m_validating && m_errorHandler->HasError())
        m_errorText = m_errorHandler->Text();
    if (m_errorText.empty() && !m_parser->getDocument())
        m_errorText = u"the document is empty";
    if (!m_errorText.empty()) {
        // Drops a partly built or invalid document, so GetRootNode returns null after a failure.
        m_parser->resetDocumentPool();
        return false;
    }
    return true;
}

bool CAnimCoreXmlReader::LoadXmlFile(const XMLCh* path, const XMLCh* schema, const XMLCh* schemaNamespace)
{
    // This early return leaves m_errorText as it was, so a text found there may belong to a
    // previous load.
    if (!m_initialised || !path || !m_parser)
        return false;
    // Always a local file: a path is never taken as a URL to fetch.
    return Load(
        [&] {
            LocalFileInputSource source(path);
            m_parser->parse(source);
        },
        schema, schemaNamespace);
}

// The length counts 16-bit units, not bytes, and no terminator is needed: 10 units are parsed as
// 20 bytes. The text is not copied or adopted by the input source and has to stay alive until the
// call returns.
bool CAnimCoreXmlReader::LoadXmlBuffer(const XMLCh* text, std::size_t length, const XMLCh* schema,
                                       const XMLCh* schemaNamespace)
{
    if (!m_initialised || !text || !m_parser)
        return false;
    if (length > kMaxDocumentChars) {
        // Load is not reached on this path, so the previous nodes and document are dropped here,
        // as any other failed parse would do.
        m_nodes.clear();
        m_parser->resetDocumentPool();
        m_errorText = u"the document is too large";
        return false;
    }
    return Load(
        [&] {
            // Exactly the text's bytes: the input source never reads past them.
            MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), length * sizeof(XMLCh),
                                     "XML Memory Buffer", false);
            // Takes precedence over an encoding named in the XML declaration, which may say UTF-8
            // although the text in memory is already UTF-16.
            source.setEncoding(u"UTF-16LE");
            m_parser->parse(source);
        },
        schema, schemaNamespace);
}

CAnimCoreXmlNode* CAnimCoreXmlReader::GetRootNode()
{
    if (!m_initialised || !m_parser)
        return nullptr;
    DOMDocument* document = m_parser->getDocument();
    // There is no document before the first successful load or after a failed one, and the caller
    // gets null.
    if (!document || !document->getDocumentElement())
        return nullptr;
    return MakeNode(document->getDocumentElement());
}

} // namespace AnimationCore::XML
