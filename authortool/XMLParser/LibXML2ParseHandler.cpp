/*
 * Turns libxml2's SAX2 callbacks into UTF-16 events on a client handler, and keeps the installed
 * factory that GetParser draws parsers from. ParseDocument and ParseBuffer each make a libxml2
 * context and pass it to Run, which swaps in its own callback table, parses, and tears everything
 * down again. The callbacks reach the handler through the context's user data; those that convert
 * text do so first and then call the client through one guard that catches its exceptions.
 * m_context is set only while a parse runs, so it also marks the handler as busy. Dictionary
 * names, open namespace scopes and the text budget are per-parse state that Run resets.
 */
#include "XMLParser/LibXML2ParseHandler.h"

#include "nubraunittesting/UnitTesting.h"
#include "revozodod/UTF.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

namespace revozodod::xml {

namespace {

// A function-local static is built on first use, so code that runs during static initialisation
// elsewhere can already install a factory.
std::unique_ptr<DocParserFactory>& FactorySlot()
{
    static std::unique_ptr<DocParserFactory> factory;
    return factory;
}

// A null pointer gives an empty string; libxml2 passes null for a missing prefix or namespace URI.
std::u16string Text(const xmlChar* text)
{
    return text ? utility::UTF8to16(reinterpret_cast<const char*>(text)) : std::u16string();
}

// For text that is not null-terminated, such as attribute values, which libxml2 hands over as a
// start and an end pointer.
std::u16string Text(const xmlChar* text, std::size_t length)
{
    return text ? utility::UTF8to16(std::string_view(reinterpret_cast<const char*>(text), length)) : std::u16string();
}

// Prefix "svg" and local name "rect" give "svg:rect"; a null or empty prefix gives just "rect",
// without a colon.
std::u16string QualifiedName(const xmlChar* prefix, const xmlChar* localName)
{
    if (prefix && *prefix)
        return Text(prefix) + u":" + Text(localName);
    return Text(localName);
}

// Documents produce at most this many characters per byte (plus a fixed
// allowance) through entity replacement; more stops the parse.
constexpr std::size_t kExpansionFactor = 16;
// 1048576 on top of the proportional part, so that a tiny document with a few entities is not
// refused for its size alone.
constexpr std::size_t kExpansionAllowance = 1u << 20;

// Swallows the reports libxml2 would otherwise make; Run takes the outcome from the context's
// wellFormed flag instead.
void QuietStructuredError(void*, xmlErrorPtr) {}

}  // namespace

// Ownership of the old factory passes to the caller. Dropping the result destroys that factory,
// and pointers obtained earlier from GetParserFactory then dangle.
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

// The client is taken by value: with no factory installed it is destroyed on return, and the
// caller gets null.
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
        // One event can make several client calls, and stopping the parser does not leave the
        // callback that is running. This test keeps the client from being called again after its
        // first exception.
        if (self->m_clientFailed)
            return;
        // The callers above this frame are libxml2's C functions, which a C++ exception must not
        // unwind through. It ends here, and Run reports it after the cleanup.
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

    // Takes units, which are UTF-8 bytes, from the budget of the parse. With 10 left, a request
    // for 10 passes and leaves 0, while a request for 12 stops the parse and leaves the 10
    // untouched. Callers must return at once on false, without telling the client.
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
        // libxml2's own SAX2 functions expect the parser context as first argument, but the user
        // data here is the handler. This and the wrappers below therefore pass m_context on
        // instead.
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
            // Stopping the parser sets neither the budget flag nor the client flag, so clearing
            // wellFormed is what makes Run return kParseFailed.
            ctxt->wellFormed = 0;
            xmlStopParser(ctxt);
            return;
        }
        xmlSAX2EntityDecl(ctxt, name, type, publicId, systemId, content);
    }

    // Null means no input, so no external entity is opened through this callback.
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

    // The text in the handler's reused room, or in a string of its own.
    static const std::u16string& EventText(LibXML2ParseHandler* self, const xmlChar* ch, int len,
                                           std::u16string& own)
    {
        // With reuse on, the returned reference points into m_text, which the next text event
        // overwrites; a client that needs the text later must copy it.
        std::u16string& text = self->m_reuse ? self->m_text : own;
        utility::UTF8to16(std::string_view(reinterpret_cast<const char*>(ch), std::size_t(len)), text);
        return text;
    }

    // One run of text may arrive in several calls, for instance around an entity reference, so a
    // client has to join the pieces itself.
    static void Characters(void* ud, const xmlChar* ch, int len)
    {
        LibXML2ParseHandler* self = Self(ud);
        if (!Spend(self, std::size_t(len)))
            return;
        // Declared here because EventText may return a reference to it, which must stay valid
        // through the client call.
        std::u16string own;
        const std::u16string& text = EventText(self, ch, len, own);
        Client(self, [&](AbstractParseHandler& c) { c.Characters(text); });
    }

    static void CDataBlock(void* ud, const xmlChar* ch, int len)
    {
        LibXML2ParseHandler* self = Self(ud);
        if (!Spend(self, std::size_t(len)))
            return;
        std::u16string own;
        const std::u16string& text = EventText(self, ch, len, own);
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
        if (self->m_reuse) {
            StartElementReusing(self, localName, prefix, uri, nbNamespaces, namespaces, nbAttributes, attributes);
            return;
        }
        AttributeList list;
        list.reserve(std::size_t(nbAttributes));
        std::size_t spent = 0;
        for (int i = 0; i < nbAttributes; ++i) {
            // Each attribute takes five pointers: local name, prefix, URI, value start and value
            // end. The third attribute (i = 2) thus starts at index 10, and its value length is
            // a[4] - a[3].
            const xmlChar** a = attributes + 5 * i;
            std::size_t length = std::size_t(a[4] - a[3]);
            spent += length;
            list.push_back(Attribute{QualifiedName(a[1], a[0]), Text(a[2]), Text(a[0]), Text(a[3], length)});
        }
        if (!Spend(self, spent))
            return;
        // Keyed by prefix; a default namespace declaration has a null prefix and is kept under the
        // empty string.
        NamespaceMap declared;
        for (int i = 0; i < nbNamespaces; ++i)
            declared[Text(namespaces[2 * i])] = Text(namespaces[2 * i + 1]);
        for (int i = 0; i < nbNamespaces; ++i) {
            std::u16string p = Text(namespaces[2 * i]);
            std::u16string u = Text(namespaces[2 * i + 1]);
            Client(self, [&](AbstractParseHandler& c) { c.StartPrefixMapping(p, u); });
        }
        // Pushed even when the element declares nothing, so that each end tag pops its own entry.
        // For <a xmlns:x="u"><b/></a> the stack holds {x} and then {}; the end of b pops {}, and
        // the end of a pops {x} and ends that mapping.
        self->m_namespaces.push_back(std::move(declared));
        std::u16string qname = QualifiedName(prefix, localName);
        std::u16string ns = Text(uri);
        std::u16string local = Text(localName);
        Client(self, [&](AbstractParseHandler& c) { c.StartElementWithNamespace(qname, ns, local, list); });
    }

    // "prefix:local" in `room`, or the local name itself without a prefix.
    static const std::u16string& Qualified(LibXML2ParseHandler* self, const xmlChar* prefix, const xmlChar* localName,
                                           std::u16string& room)
    {
        // This reference survives the look-up of the prefix below, which may add a string:
        // appending to a deque does not move its elements.
        const std::u16string& local = self->Name(localName);
        if (!prefix || !*prefix)
            return local;
        room = self->Name(prefix);
        room += u':';
        room += local;
        return room;
    }

    // The same events as the plain way, through reused conversions.
    static void StartElementReusing(LibXML2ParseHandler* self, const xmlChar* localName, const xmlChar* prefix,
                                    const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                                    int nbAttributes, const xmlChar** attributes)
    {
        // Texts from the previous event are dropped here and not inside Name, because several
        // references returned by Name are in use together during one event.
        self->m_unkept.clear();
        AttributeList& list = self->m_attributes;
        // Entries that remain keep their strings' capacity for the next values; going from five
        // attributes to three destroys the last two. The client sees this same list, so it must
        // copy whatever it keeps beyond the call.
        list.resize(std::size_t(nbAttributes));
        std::size_t spent = 0;
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar** a = attributes + 5 * i;
            const std::size_t length = std::size_t(a[4] - a[3]);
            spent += length;
            Attribute& attribute = list[std::size_t(i)];
            // The attribute's own string serves as the room. With a prefix the name is built in
            // place and the assignment is to itself; without one, the shared local name is copied
            // in.
            attribute.qualifiedName = Qualified(self, a[1], a[0], attribute.qualifiedName);
            attribute.uri = self->Name(a[2]);
            attribute.localName = self->Name(a[0]);
            utility::UTF8to16(std::string_view(reinterpret_cast<const char*>(a[3]), length), attribute.value);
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
        const std::u16string& qname = Qualified(self, prefix, localName, self->m_qualifiedName);
        const std::u16string& ns = self->Name(uri);
        const std::u16string& local = self->Name(localName);
        Client(self, [&](AbstractParseHandler& c) { c.StartElementWithNamespace(qname, ns, local, list); });
    }

    static void EndElementNs(void* ud, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
    {
        LibXML2ParseHandler* self = Self(ud);
        if (self->m_reuse) {
            // The names converted for the matching start tag may be gone by now, so all three are
            // looked up again below.
            self->m_unkept.clear();
            const std::u16string& qname = Qualified(self, prefix, localName, self->m_qualifiedName);
            const std::u16string& ns = self->Name(uri);
            const std::u16string& local = self->Name(localName);
            Client(self, [&](AbstractParseHandler& c) { c.EndElementWithNamespace(qname, ns, local); });
        } else {
            std::u16string qname = QualifiedName(prefix, localName);
            std::u16string ns = Text(uri);
            std::u16string local = Text(localName);
            Client(self, [&](AbstractParseHandler& c) { c.EndElementWithNamespace(qname, ns, local); });
        }
        // Without an open scope there is nothing to pop, and back() on an empty deque would be
        // undefined.
        if (self->m_namespaces.empty())
            return;
        NamespaceMap declared = std::move(self->m_namespaces.back());
        self->m_namespaces.pop_back();
        // Mappings end in the sorted order of the map, not in the order of declaration: xmlns:b
        // followed by xmlns:a starts b, a and ends a, b.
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

// The table's keys are addresses in one context's dictionary. A later parse may get the same
// address for a different name, so entries must not outlive their context.
void LibXML2ParseHandler::ForgetNames()
{
    m_nameTexts.clear();
    m_nameTable.clear();
    m_nameCount = 0;
}

// Looks the name up by address, not by content, so a hit needs neither a conversion nor a string
// comparison. The reference is valid until ForgetNames for a dictionary name, but only until
// m_unkept is next cleared for other text.
const std::u16string& LibXML2ParseHandler::Name(const unsigned char* name)
{
    static const std::u16string kNone;
    // An element or attribute without a namespace has a null URI, which ends up here.
    if (!name)
        return kNone;
    // Finds the key's slot, or the empty slot where it belongs, by linear probing. The mask works
    // only because the size is a power of two (256 gives 255), and the loop ends only because the
    // table is never full.
    const auto slot = [this](const unsigned char* key) {
        const std::size_t mask = m_nameTable.size() - 1;
        std::size_t i = ((reinterpret_cast<std::uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
        while (m_nameTable[i].first && m_nameTable[i].first != key)
            i = (i + 1) & mask;
        return i;
    };
    if (m_nameTable.empty())
        m_nameTable.resize(256);
    std::size_t i = slot(name);
    if (m_nameTable[i].first)
        return *m_nameTable[i].second;
    // Only the dictionary's names live as long as the parse (and so are
    // never in the table unless they are the dictionary's); any other text
    // is converted into room of its own for this one event.
    if (!m_context || !m_context->dict || xmlDictOwns(m_context->dict, name) != 1) {
        m_unkept.push_back(Text(name));
        return m_unkept.back();
    }
    // At most half full: grow before adding.
    if (2 * (m_nameCount + 1) > m_nameTable.size()) {
        // With 256 slots, the 129th name triggers the growth to 512. After the swap the new table
        // is empty, and slot already works with the new size while the old entries are put back.
        std::vector<std::pair<const unsigned char*, const std::u16string*>> old(m_nameTable.size() * 2);
        old.swap(m_nameTable);
        for (const auto& entry : old)
            if (entry.first)
                m_nameTable[slot(entry.first)] = entry;
        // The slot found before the growth belongs to the old table, so it is looked up again.
        i = slot(name);
    }
    m_nameTexts.push_back(Text(name));
    // Points into the deque, whose elements stay where they are as more names are appended; a
    // vector would move them.
    m_nameTable[i] = {name, &m_nameTexts.back()};
    ++m_nameCount;
    return m_nameTexts.back();
}

namespace {

void FillSax(xmlSAXHandler& sax)
{
    // A null callback is skipped by libxml2, so things without an entry below, such as processing
    // instructions, produce no event.
    std::memset(&sax, 0, sizeof sax);
    // libxml2 calls the namespace-aware element callbacks only when this marker is set.
    sax.initialized = XML_SAX2_MAGIC;
    sax.internalSubset = LibXML2ParseHandler::Callbacks::InternalSubset;
    sax.getEntity = LibXML2ParseHandler::Callbacks::GetEntity;
    sax.getParameterEntity = LibXML2ParseHandler::Callbacks::GetParameterEntity;
    sax.entityDecl = LibXML2ParseHandler::Callbacks::EntityDecl;
    sax.resolveEntity = LibXML2ParseHandler::Callbacks::ResolveEntity;
    sax.externalSubset = LibXML2ParseHandler::Callbacks::ExternalSubset;
    sax.startDocument = LibXML2ParseHandler::Callbacks::StartDocument;
    sax.endDocument = LibXML2ParseHandler::Callbacks::EndDocument;
    sax.characters = LibXML2ParseHandler::Callbacks::Characters;
    // Whitespace that libxml2 classes as ignorable reaches the client as ordinary text and spends
    // budget too.
    sax.ignorableWhitespace = LibXML2ParseHandler::Callbacks::Characters;
    sax.cdataBlock = LibXML2ParseHandler::Callbacks::CDataBlock;
    sax.comment = LibXML2ParseHandler::Callbacks::Comment;
    sax.startElementNs = LibXML2ParseHandler::Callbacks::StartElementNs;
    sax.endElementNs = LibXML2ParseHandler::Callbacks::EndElementNs;
    sax.serror = QuietStructuredError;
}

}  // namespace

namespace {

// The file of ParseDocument as the parser reads it, block by block.
struct FileInput {
    std::ifstream in;
    std::size_t expected = 0; // the size the budget was made for
    // Total bytes delivered so far; Read fails once this would pass INT_MAX.
    std::size_t read = 0;
    std::size_t* budget = nullptr;
    // Stays set once a read fails, so later reads fail too; Run checks it, and the parse fails
    // whatever libxml2 made of the error.
    bool failed = false;

    // Returns the number of bytes, 0 at the end of the file and -1 on failure. A short last block
    // sets the stream's fail state but not bad(), so it still counts as a good read.
    static int Read(void* context, char* buffer, int length)
    {
        auto* self = static_cast<FileInput*>(context);
        if (self->failed || length <= 0)
            return self->failed ? -1 : 0;
        self->in.read(buffer, length);
        const std::size_t count = std::size_t(self->in.gcount());
        if (self->in.bad() || self->read + count > std::size_t(INT_MAX)) {
            self->failed = true;
            return -1;
        }
        // Beyond the size the budget was made for, it grows by what came.
        const std::size_t before = self->read;
        self->read += count;
        // Only the bytes past the expected size add budget. With 100 expected and 90 read, a block
        // of 30 brings the total to 120 and adds 20 * 16 = 320; a further block of 10 adds 160.
        if (self->read > self->expected)
            *self->budget += (self->read - std::max(before, self->expected)) * kExpansionFactor;
        return int(count);
    }
    // Nothing to do: the stream closes when the FileInput in ParseDocument goes out of scope.
    static int Close(void*) { return 0; }
};

}  // namespace

int LibXML2ParseHandler::ParseDocument(const std::u16string& path)
{
    // The file goes to the parser in blocks as it asks for them, never whole
    // in memory. Its size is only a hint (it may change or be no regular
    // file): the text entities may make is bounded by the bytes read.
    FileInput input;
    input.in.open(utility::UTF16to8(path), std::ios::binary);
    // A set m_context means a parse is already running, as when a client calls back into its own
    // parser; a nested parse would overwrite that parse's state.
    if (!input.in || !m_client || m_context)
        return kParseFailed;
    std::error_code sizeError;
    const std::uintmax_t hint = std::filesystem::file_size(std::filesystem::path(utility::UTF16to8(path)), sizeError);
    // An unknown or too large size becomes 0, so the budget starts at the allowance and Read adds
    // to it from the first byte.
    input.expected = !sizeError && hint < std::uintmax_t(INT_MAX) ? std::size_t(hint) : 0;
    input.budget = &m_textBudget;
    xmlInitParser();
    xmlParserCtxtPtr ctxt =
        xmlCreateIOParserCtxt(nullptr, nullptr, FileInput::Read, FileInput::Close, &input, XML_CHAR_ENCODING_NONE);
    if (!ctxt)
        return kParseFailed;
    // The context holds pointers to the local input, which is valid because Run frees the context
    // before it returns.
    return Run(ctxt, input.expected, [&] { xmlParseDocument(ctxt); }, &input.failed);
}

int LibXML2ParseHandler::ParseBuffer(const std::string& bytes)
{
    // libxml2 takes the length as an int, so a larger buffer is refused before the cast below
    // could change its size.
    if (!m_client || m_context || bytes.size() > std::size_t(INT_MAX))
        return kParseFailed;
    xmlInitParser();
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size()));
    if (!ctxt)
        return kParseFailed;
    return Run(ctxt, bytes.size(), [&] { xmlParseDocument(ctxt); }, nullptr);
}

// Takes over the context and frees it, whether the parse succeeds or fails. Both entry points end
// here, so the setup and cleanup of per-parse state are in one place.
int LibXML2ParseHandler::Run(_xmlParserCtxt* ctxt, std::size_t bytes, const std::function<void()>& parse,
                             const bool* failed)
{
    xmlSAXHandler sax;
    FillSax(sax);
    // Internal entities are replaced; no network; no external subset is
    // loaded; the library's own amplification limits stay on (no huge mode).
    xmlCtxtUseOptions(ctxt, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    // The context's own callback table is kept aside, since the replacement lives on this stack
    // frame.
    xmlSAXHandlerPtr own = ctxt->sax;
    ctxt->sax = &sax;
    ctxt->userData = this;
    m_context = ctxt;
    m_namespaces.clear();
    ForgetNames();
    // A document of 1000 bytes gets 1000 * 16 + 1048576 = 1064576. Plain text is charged as well,
    // at one unit per byte, so the factor leaves ample room for documents without entities.
    m_textBudget = bytes * kExpansionFactor + kExpansionAllowance;
    m_overBudget = false;
    m_clientFailed = false;
    m_testFailure = nullptr;

    parse();
    // Read before the context is freed. The flags are checked next to wellFormed because a parse
    // stopped by the client or the budget need not have met a syntax error.
    bool ok = ctxt->wellFormed && !m_overBudget && !m_clientFailed && !(failed && *failed);

    // xmlFreeParserCtxt frees the table it finds here; left as it was, it would be given a stack
    // address and the original would leak.
    ctxt->sax = own;
    // Created by the StartDocument callback to hold the entity declarations. Freeing the context
    // does not free the document, so it is done separately.
    if (ctxt->myDoc) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    m_context = nullptr;
    m_namespaces.clear();
    ForgetNames();
    m_unkept.clear();
    // Thrown only after all cleanup, so the handler can parse again afterwards; the exchange
    // leaves no reference to the exception behind.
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
    // The factory installed before, if there was one, is destroyed here because the result is
    // dropped. The pointer returned below is valid until the factory is replaced in turn.
    revozodod::xml::SetParserFactory(std::make_unique<revozodod::xml::LibXML2ParserFactory>());
    return revozodod::xml::GetParserFactory();
}

}  // namespace kestopro
