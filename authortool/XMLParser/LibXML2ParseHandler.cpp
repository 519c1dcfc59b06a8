#include "XMLParser/LibXML2ParseHandler.h"

#include "nubraunittesting/UnitTesting.h"
#include "revozodod/UTF.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace revozodod::xml {

namespace {

std::unique_ptr<DocParserFactory>& FactorySlot()
{
    static std::unique_ptr<DocParserFactory> factory;
    return factory;
}

std::u16string Text(const xmlChar* text)
{
    return text ? utility::UTF8to16(reinterpret_cast<const char*>(text)) : std::u16string();
}

std::u16string Text(const xmlChar* text, std::size_t length)
{
    return text ? utility::UTF8to16(std::string_view(reinterpret_cast<const char*>(text), length)) : std::u16string();
}

std::u16string QualifiedName(const xmlChar* prefix, const xmlChar* localName)
{
    if (prefix && *prefix)
        return Text(prefix) + u":" + Text(localName);
    return Text(localName);
}

// Documents produce at most this many characters per byte (plus a fixed
// allowance) through entity replacement; more stops the parse.
constexpr std::size_t kExpansionFactor = 16;
constexpr std::size_t kExpansionAllowance = 1u << 20;

void QuietStructuredError(void*, xmlErrorPtr) {}

}  // namespace

std::unique_ptr<DocParserFactory> SetParserFactory(std::unique_ptr<DocParserFactory> factory)
{
    std::unique_ptr<DocParserFactory> previous = std::move(FactorySlot());
    FactorySlot() = std::move(factory);
    return previous;
}

DocParserFactory* GetParserFactory()
{
    return FactorySlot().get();
}

std::unique_ptr<AbstractDocParser> GetParser(std::unique_ptr<AbstractParseHandler> client)
{
    DocParserFactory* factory = FactorySlot().get();
    if (!factory)
        return nullptr;
    return factory->GetParser(std::move(client));
}

struct LibXML2ParseHandler::Callbacks {
    static LibXML2ParseHandler* Self(void* userData) { return static_cast<LibXML2ParseHandler*>(userData); }

    // Runs a client call; an exception stops the parse, which then fails.
    // A test's failed check is kept and thrown again once the parse ended.
    template <class F>
    static void Client(LibXML2ParseHandler* self, F&& call)
    {
        if (self->m_clientFailed)
            return;
        try {
            call(*self->m_client);
        } catch (const nubraunittesting::TestFailure&) {
            self->m_clientFailed = true;
            self->m_testFailure = std::current_exception();
            xmlStopParser(self->m_context);
        } catch (...) {
            self->m_clientFailed = true;
            xmlStopParser(self->m_context);
        }
    }

    static bool Spend(LibXML2ParseHandler* self, std::size_t units)
    {
        if (units > self->m_textBudget) {
            self->m_overBudget = true;
            xmlStopParser(self->m_context);
            return false;
        }
        self->m_textBudget -= units;
        return true;
    }

    static void InternalSubset(void* ud, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId)
    {
        xmlSAX2InternalSubset(Self(ud)->m_context, name, externalId, systemId);
    }

    static xmlEntityPtr GetEntity(void* ud, const xmlChar* name)
    {
        return xmlSAX2GetEntity(Self(ud)->m_context, name);
    }

    static xmlEntityPtr GetParameterEntity(void* ud, const xmlChar* name)
    {
        return xmlSAX2GetParameterEntity(Self(ud)->m_context, name);
    }

    // Internal entities are declared; an external one stops the parse.
    static void EntityDecl(void* ud, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                           xmlChar* content)
    {
        xmlParserCtxtPtr ctxt = Self(ud)->m_context;
        if (type != XML_INTERNAL_GENERAL_ENTITY && type != XML_INTERNAL_PARAMETER_ENTITY) {
            ctxt->wellFormed = 0;
            xmlStopParser(ctxt);
            return;
        }
        xmlSAX2EntityDecl(ctxt, name, type, publicId, systemId, content);
    }

    static xmlParserInputPtr ResolveEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
    static void ExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

    static void StartDocument(void* ud)
    {
        LibXML2ParseHandler* self = Self(ud);
        // Keeps the declarations of the internal subset for entity look-ups.
        xmlSAX2StartDocument(self->m_context);
        Client(self, [](AbstractParseHandler& c) { c.StartDocument(); });
    }

    // A document that is not well-formed has no end for the client.
    static void EndDocument(void* ud)
    {
        LibXML2ParseHandler* self = Self(ud);
        if (!self->m_context->wellFormed)
            return;
        Client(self, [](AbstractParseHandler& c) { c.EndDocument(); });
    }

    static void Characters(void* ud, const xmlChar* ch, int len)
    {
        LibXML2ParseHandler* self = Self(ud);
        if (!Spend(self, std::size_t(len)))
            return;
        std::u16string text = Text(ch, std::size_t(len));
        Client(self, [&](AbstractParseHandler& c) { c.Characters(text); });
    }

    static void CDataBlock(void* ud, const xmlChar* ch, int len)
    {
        LibXML2ParseHandler* self = Self(ud);
        if (!Spend(self, std::size_t(len)))
            return;
        std::u16string text = Text(ch, std::size_t(len));
        Client(self, [&](AbstractParseHandler& c) {
            c.StartCDATA();
            c.Characters(text);
            c.EndCDATA();
        });
    }

    static void Comment(void* ud, const xmlChar* value)
    {
        std::u16string text = Text(value);
        Client(Self(ud), [&](AbstractParseHandler& c) { c.Comment(text); });
    }

    static void StartElementNs(void* ud, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int,
                               const xmlChar** attributes)
    {
        LibXML2ParseHandler* self = Self(ud);
        AttributeList list;
        list.reserve(std::size_t(nbAttributes));
        std::size_t spent = 0;
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar** a = attributes + 5 * i;
            std::size_t length = std::size_t(a[4] - a[3]);
            spent += length;
            list.push_back(Attribute{QualifiedName(a[1], a[0]), Text(a[2]), Text(a[0]), Text(a[3], length)});
        }
        if (!Spend(self, spent))
            return;
        NamespaceMap declared;
        for (int i = 0; i < nbNamespaces; ++i)
            declared[Text(namespaces[2 * i])] = Text(namespaces[2 * i + 1]);
        for (int i = 0; i < nbNamespaces; ++i) {
            std::u16string p = Text(namespaces[2 * i]);
            std::u16string u = Text(namespaces[2 * i + 1]);
            Client(self, [&](AbstractParseHandler& c) { c.StartPrefixMapping(p, u); });
        }
        self->m_namespaces.push_back(std::move(declared));
        std::u16string qname = QualifiedName(prefix, localName);
        std::u16string ns = Text(uri);
        std::u16string local = Text(localName);
        Client(self, [&](AbstractParseHandler& c) { c.StartElementWithNamespace(qname, ns, local, list); });
    }

    static void EndElementNs(void* ud, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
    {
        LibXML2ParseHandler* self = Self(ud);
        std::u16string qname = QualifiedName(prefix, localName);
        std::u16string ns = Text(uri);
        std::u16string local = Text(localName);
        Client(self, [&](AbstractParseHandler& c) { c.EndElementWithNamespace(qname, ns, local); });
        if (self->m_namespaces.empty())
            return;
        NamespaceMap declared = std::move(self->m_namespaces.back());
        self->m_namespaces.pop_back();
        for (const auto& mapping : declared) {
            const std::u16string& prefix = mapping.first;
            Client(self, [&](AbstractParseHandler& c) { c.EndPrefixMapping(prefix); });
        }
    }
};

LibXML2ParseHandler::LibXML2ParseHandler(std::unique_ptr<AbstractParseHandler> client)
    : AbstractDocParser(std::move(client))
{
}

LibXML2ParseHandler::~LibXML2ParseHandler() = default;

int LibXML2ParseHandler::ParseDocument(const std::u16string& path)
{
    std::ifstream in(utility::UTF16to8(path), std::ios::binary);
    if (!in)
        return kParseFailed;
    // Read in blocks: a file's size is only a hint (it may change or be no
    // regular file), the end of the stream is what counts.
    std::string bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, std::size_t(in.gcount()));
    if (in.bad())
        return kParseFailed;
    return ParseBuffer(bytes);
}

int LibXML2ParseHandler::ParseBuffer(const std::string& bytes)
{
    if (!m_client || m_context || bytes.size() > std::size_t(INT_MAX))
        return kParseFailed;
    xmlInitParser();

    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.internalSubset = Callbacks::InternalSubset;
    sax.getEntity = Callbacks::GetEntity;
    sax.getParameterEntity = Callbacks::GetParameterEntity;
    sax.entityDecl = Callbacks::EntityDecl;
    sax.resolveEntity = Callbacks::ResolveEntity;
    sax.externalSubset = Callbacks::ExternalSubset;
    sax.startDocument = Callbacks::StartDocument;
    sax.endDocument = Callbacks::EndDocument;
    sax.characters = Callbacks::Characters;
    sax.ignorableWhitespace = Callbacks::Characters;
    sax.cdataBlock = Callbacks::CDataBlock;
    sax.comment = Callbacks::Comment;
    sax.startElementNs = Callbacks::StartElementNs;
    sax.endElementNs = Callbacks::EndElementNs;
    sax.serror = QuietStructuredError;

    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size()));
    if (!ctxt)
        return kParseFailed;
    // Internal entities are replaced; no network; no external subset is
    // loaded; the library's own amplification limits stay on (no huge mode).
    xmlCtxtUseOptions(ctxt, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    xmlSAXHandlerPtr own = ctxt->sax;
    ctxt->sax = &sax;
    ctxt->userData = this;
    m_context = ctxt;
    m_namespaces.clear();
    m_textBudget = bytes.size() * kExpansionFactor + kExpansionAllowance;
    m_overBudget = false;
    m_clientFailed = false;
    m_testFailure = nullptr;

    xmlParseDocument(ctxt);
    bool ok = ctxt->wellFormed && !m_overBudget && !m_clientFailed;

    ctxt->sax = own;
    if (ctxt->myDoc) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    m_context = nullptr;
    m_namespaces.clear();
    if (m_testFailure)
        std::rethrow_exception(std::exchange(m_testFailure, nullptr));
    return ok ? kParseOK : kParseFailed;
}

std::unique_ptr<AbstractDocParser> LibXML2ParserFactory::GetParser(std::unique_ptr<AbstractParseHandler> client)
{
    return std::make_unique<LibXML2ParseHandler>(std::move(client));
}

}  // namespace revozodod::xml

namespace kestopro {

revozodod::xml::DocParserFactory* InitParserFactory()
{
    revozodod::xml::SetParserFactory(std::make_unique<revozodod::xml::LibXML2ParserFactory>());
    return revozodod::xml::GetParserFactory();
}

}  // namespace kestopro
