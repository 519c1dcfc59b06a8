/*
 * Runs libxml2's SAX2 parser over a buffer, text or file and turns its callbacks into calls on a
 * GenericXMLParseHandler, which passes them to the sub-handler on top of its stack. The three
 * ParseXML functions end in RunSax, which sets up the parser context and hangs a SaxState on it.
 * The callbacks reach the handler through Guard, which holds back exceptions until the libxml2
 * objects are freed. HardenSaxHandler also serves the tree reader in XmlReader.cpp. The attribute
 * getters convert attribute text and fall back to the caller's default.
 */
#include "Utility/XmlParsing.h"

#include "Utility/UtfText_p.h"
#include "Utility/XmlSafety_p.h"

#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

using kesto::utility_internal::Utf16ToUtf8;
using kesto::utility_internal::Utf8ToUtf16;

namespace xmlparser {

std::u16string GetStringAttribute(const Attributes& attrs, const std::u16string& name, const std::u16string& def)
{
    auto it = attrs.find(name);
    return it == attrs.end() ? def : it->second;
}

int GetIntAttribute(const Attributes& attrs, const std::u16string& name, int def)
{
    auto it = attrs.find(name);
    if (it == attrs.end())
        return def;
    std::string s = Utf16ToUtf8(it->second);
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Trailing text is accepted: "12px" gives 12, while "px" gives def. The explicit bounds matter
    // where long has 64 bits: 3000000000 parses there without ERANGE but does not fit an int.
    if (end == s.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return def;
    return int(v);
}

double GetDoubleAttribute(const Attributes& attrs, const std::u16string& name, double def)
{
    auto it = attrs.find(name);
    if (it == attrs.end())
        return def;
    std::string s = Utf16ToUtf8(it->second);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod accepts "inf" and "nan" and returns infinity on overflow; the finite test turns these
    // into def.
    if (end == s.c_str() || !std::isfinite(v))
        return def;
    return v;
}

bool GetBoolAttribute(const Attributes& attrs, const std::u16string& name, bool def)
{
    auto it = attrs.find(name);
    if (it == attrs.end())
        return def;
    return def || it->second == u"true";
}

}  // namespace xmlparser

GenericXMLParseHandler::GenericXMLParseHandler() = default;

GenericXMLParseHandler::~GenericXMLParseHandler() = default;

void GenericXMLParseHandler::StartElement(const std::u16string& name, const xmlparser::Attributes& attrs)
{
    if (!m_current)
        return;
    AbstractSubParseHandler* next = m_current->StartElement(name, attrs);
    // Null or the same handler means no change, and nothing is pushed. In that case the current
    // handler also receives the end of this element and must tell it from its own.
    if (next && next != m_current.get()) {
        m_stack.push_back(std::move(m_current));
        m_current.reset(next);
    }
}

void GenericXMLParseHandler::EndElement(const std::u16string& name)
{
    if (!m_current)
        return;
    // The end tag goes to the child handler alone; the parent that opened the element does not see
    // it. With an empty stack no handler remains current, and later events are ignored until one
    // is installed.
    if (m_current->EndElement(name)) {
        m_current.reset();
        if (!m_stack.empty()) {
            m_current = std::move(m_stack.back());
            m_stack.pop_back();
        }
    }
}

void GenericXMLParseHandler::Characters(const std::u16string& text)
{
    if (m_current)
        m_current->Characters(text);
}

void GenericXMLParseHandler::SetCurrentHandler(AbstractSubParseHandler* handler)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the handler and leave it
    // dangling. The stack is not touched.
    if (handler != m_current.get())
        m_current.reset(handler);
}

namespace kesto::utility_internal {

namespace {

void RefusingEntityDecl(void* ctx, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                        xmlChar* content)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    // Just internal general and parameter entities pass. Clearing wellFormed is what makes RunSax
    // and CXmlReader report failure, since both test that flag after the parse.
    if (type != XML_INTERNAL_GENERAL_ENTITY && type != XML_INTERNAL_PARAMETER_ENTITY) {
        // Refuse: record the fault and stop.
        ctxt->wellFormed = 0;
        ctxt->errNo = XML_ERR_EXT_ENTITY_STANDALONE;
        xmlStopParser(ctxt);
        return;
    }
    // The default handler stores the declaration in the document, where later references to the
    // entity are looked up.
    xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
}

void NoExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

xmlParserInputPtr NoResolve(void*, const xmlChar*, const xmlChar*)
{
    return nullptr;
}

}  // namespace


// Does nothing on purpose: libxml2 still records the last error on the context, where callers read
// it with xmlCtxtGetLastError.
void QuietError(void*, xmlErrorPtr) {}

void HardenSaxHandler(xmlSAXHandler* sax)
{
    // Errors are reported through the parse result, not printed.
    sax->serror = QuietError;
    sax->warning = nullptr;
    sax->entityDecl = RefusingEntityDecl;
    sax->externalSubset = NoExternalSubset;
    sax->resolveEntity = NoResolve;
}

}  // namespace kesto::utility_internal

namespace {

// The parse whose events are being handled on this thread, for
// CurrentParseLine (parses may nest: a handler may parse another text).
thread_local xmlParserCtxtPtr t_currentParse = nullptr;

// Lives on RunSax's stack for one parse; callbacks find it through the context's _private pointer.
struct SaxState {
    GenericXMLParseHandler* handler;
    xmlParserCtxtPtr ctxt;
    std::exception_ptr failure;
    std::size_t textBudget;  // bound on the text produced, entities included
    bool overBudget = false;
};

SaxState* StateOf(void* ctx)
{
    return static_cast<SaxState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

std::u16string QName(const xmlChar* prefix, const xmlChar* local)
{
    std::string s;
    if (prefix) {
        s = reinterpret_cast<const char*>(prefix);
        s += ':';
    }
    s += reinterpret_cast<const char*>(local);
    return Utf8ToUtf16(s);
}

// Wraps the handler calls because an exception must not unwind through libxml2's C frames. It is
// stored, the parser is stopped, and RunSax throws it again. Once a parse has failed, events that
// still arrive, such as the end of the document, are dropped.
template <class F>
void Guard(void* ctx, F&& f)
{
    SaxState* st = StateOf(ctx);
    if (st->failure || st->overBudget)
        return;
    try {
        f(st);
    } catch (...) {
        st->failure = std::current_exception();
        xmlStopParser(st->ctxt);
    }
}

void OnStartDocument(void* ctx)
{
    Guard(ctx, [](SaxState* st) { st->handler->StartDocument(); });
}

void OnEndDocument(void* ctx)
{
    Guard(ctx, [](SaxState* st) { st->handler->EndDocument(); });
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int nbNamespaces,
                    const xmlChar** namespaces, int nbAttributes, int, const xmlChar** attributes)
{
    Guard(ctx, [&](SaxState* st) {
        xmlparser::Attributes attrs;
        // libxml2 delivers namespace declarations apart from attributes, as prefix and URI pairs.
        // They are put back under their written names: a null prefix gives "xmlns", prefix "a"
        // gives "xmlns:a".
        for (int i = 0; i < nbNamespaces; ++i) {
            const xmlChar* p = namespaces[2 * i];
            const xmlChar* uri = namespaces[2 * i + 1];
            std::u16string name = p ? QName(reinterpret_cast<const xmlChar*>("xmlns"), p) : u"xmlns";
            attrs[name] = Utf8ToUtf16(uri ? reinterpret_cast<const char*>(uri) : "");
        }
        for (int i = 0; i < nbAttributes; ++i) {
            // Each attribute takes five pointers: local name, prefix, URI, value start and value
            // end. The value is not null-terminated, so it must be built from both ends.
            const xmlChar** a = attributes + 5 * i;
            std::string value(reinterpret_cast<const char*>(a[3]), reinterpret_cast<const char*>(a[4]));
            attrs[QName(a[1], a[0])] = Utf8ToUtf16(value);
        }
        st->handler->StartElement(QName(prefix, localname), attrs);
    });
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*)
{
    Guard(ctx, [&](SaxState* st) { st->handler->EndElement(QName(prefix, localname)); });
}

void OnCharacters(void* ctx, const xmlChar* ch, int len)
{
    Guard(ctx, [&](SaxState* st) {
        // len counts UTF-8 bytes. One run of text may arrive in several calls, so handlers have to
        // append the pieces.
        if (std::size_t(len) > st->textBudget) {
            st->overBudget = true;
            xmlStopParser(st->ctxt);
            return;
        }
        st->textBudget -= std::size_t(len);
        st->handler->Characters(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(ch), std::size_t(len))));
    });
}

bool RunSax(const char* bytes, std::size_t size, bool forceUtf8, GenericXMLParseHandler& handler, std::u16string* error)
{
    if (size > std::size_t(INT32_MAX)) {
        if (error)
            *error = u"XML text too large";
        return false;
    }
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes ? bytes : "", int(size));
    if (!ctxt) {
        if (error)
            *error = u"XML parser could not be created";
        return false;
    }
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Must run before HardenSaxHandler, as it fills the table with defaults and would overwrite
    // the replacements.
    xmlSAXVersion(&sax, 2);
    kesto::utility_internal::HardenSaxHandler(&sax);
    sax.startElementNs = OnStartElement;
    sax.endElementNs = OnEndElement;
    sax.characters = OnCharacters;
    // CDATA and ignorable whitespace take the same route as text, so they count against the budget
    // too.
    sax.cdataBlock = OnCharacters;
    sax.ignorableWhitespace = OnCharacters;
    sax.endDocument = OnEndDocument;
    // The entity declarations are kept in a document that the default
    // start-of-document handler makes; keep it and add our own event after it.
    sax.startDocument = [](void* ctx) {
        xmlSAX2StartDocument(ctx);
        OnStartDocument(ctx);
    };
    // The context frees its handler table with xmlFree, so the table must come from xmlMalloc and
    // cannot be the local one.
    auto* copy = static_cast<xmlSAXHandler*>(xmlMalloc(sizeof(xmlSAXHandler)));
    if (!copy) {
        xmlFreeParserCtxt(ctxt);
        return false;
    }
    std::memcpy(copy, &sax, sizeof sax);
    xmlFree(ctxt->sax);
    ctxt->sax = copy;
    // The default SAX2 functions and StateOf both expect the callback argument to be the context
    // itself.
    ctxt->userData = ctxt;
    // The text budget is 16 times the input plus 1 MiB: 1,000 bytes of XML may produce 1,064,576
    // bytes of text.
    SaxState state{&handler, ctxt, nullptr, size * 16 + (1u << 20)};
    ctxt->_private = &state;
    xmlCtxtUseOptions(ctxt, kesto::utility_internal::kXmlParseOptions | (forceUtf8 ? XML_PARSE_IGNORE_ENC : 0));
    if (forceUtf8)
        xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
    // Saved so that a nested parse gives CurrentParseLine back to the outer one. Guard catches
    // handler exceptions, so the restoring line is reached.
    xmlParserCtxtPtr outerParse = t_currentParse;
    t_currentParse = ctxt;
    xmlParseDocument(ctxt);
    t_currentParse = outerParse;
    bool ok = ctxt->wellFormed && !state.overBudget && !state.failure;
    if (!ok && error) {
        std::string msg;
        if (state.overBudget) {
            msg = "XML text expands beyond its limit";
        } else {
            // The error belongs to the context, so its message is copied before the context is
            // freed.
            const xmlError* e = xmlCtxtGetLastError(ctxt);
            msg = e && e->message ? e->message : "XML text is not well-formed";
            while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
                msg.pop_back();
            if (ctxt->errNo == XML_ERR_EXT_ENTITY_STANDALONE)
                msg = "external entities are refused";
            msg += " (line " + std::to_string(e ? e->line : ctxt->input ? ctxt->input->line : 0) + ")";
        }
        *error = Utf8ToUtf16(msg);
    }
    // xmlFreeParserCtxt does not free the document built for the entity declarations.
    if (ctxt->myDoc) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    // Thrown only now, when the context and document are already released.
    if (state.failure)
        std::rethrow_exception(state.failure);
    return ok;
}

}  // namespace

namespace xmlparser {

int CurrentParseLine()
{
    // During nested parses this is the line of the innermost one on the calling thread.
    return t_currentParse ? xmlSAX2GetLineNumber(t_currentParse) : 0;
}

bool ParseXMLBuffer(const char* bytes, std::size_t size, GenericXMLParseHandler& handler, std::u16string* error)
{
    return RunSax(bytes, size, false, handler, error);
}

bool ParseXMLText(const std::u16string& text, GenericXMLParseHandler& handler, std::u16string* error)
{
    std::string utf8 = Utf16ToUtf8(text);
    return RunSax(utf8.data(), utf8.size(), true, handler, error);
}

bool ParseXMLFile(const std::u16string& path, GenericXMLParseHandler& handler, std::u16string* error)
{
    std::ifstream in(Utf16ToUtf8(path), std::ios::binary);
    if (!in) {
        if (error)
            *error = u"cannot open " + path;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return RunSax(bytes.data(), bytes.size(), false, handler, error);
}

}  // namespace xmlparser
