// The reader behind the parse word of interface 4: a streaming parse of one
// XML file that calls the client's reader table, event by event, in
// document order.
//
// The parse loads no document type declaration (one is refused), resolves
// no entity but the five predefined ones and never reaches the network. It
// keeps at most kMaxDepth elements open and refuses values and content
// beyond the limits of WadrelEventIO.h. Any failure stops the parse with an
// error record that names the file, the line and the element.
#include "wadrel/WadrelEventIO.h"

#include "events/WadrelEventDescs_p.h"
#include "events/WadrelXmlPush_p.h"
#include "events/WadrelXmlText_p.h"
#include "wadrel/QELTError.h"
#include "wadrel/WadrelPrivAttrs.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace wadrel::events {

namespace {

// Reader error numbers (kind 1).
constexpr int64_t kReaderErrBadValue = 15;  // an invalid attribute value; words 8 and 9 hold name and value
constexpr int64_t kReaderErrTooDeep = 20;
constexpr int64_t kReaderErrTooLarge = 21;
constexpr int64_t kReaderErrDoctype = 22;
constexpr int64_t kReaderErrMisplaced = 24;
// Also reported when libxml2 cannot make a parser context.
constexpr int64_t kReaderErrTable = 26;

// The record holds raw pointers into these strings, so they live next to it and must not change
// while a caller still reads the record. Being thread-local, the store outlives the XmlReader on
// the stack of ParseXml; the next reader error on the same thread overwrites it.
struct ReaderErrorStore {
    xqelt::QELTError record;
    std::string message;
    std::string name;
    std::string value;
};
thread_local ReaderErrorStore tReaderErrors;

// Both views point into memory owned by someone else: the parser's buffers during a start
// callback, or a frame's endAttrs while an end event is built. Whatever must last longer has to be
// copied.
struct ReaderAttr {
    std::string_view name;
    std::string_view value;
};

// The type decides what an open element accepts and what its end calls. Markup collects its text
// for one call at its end; Carrier drops text, and its end calls nothing. Neither of the two
// accepts a child element.
enum class ReaderFrameType { Property, Event, Prototype, Markup, Carrier };

struct ReaderFrame {
    ReaderFrameType type = ReaderFrameType::Event;
    // For an event frame, end() looks up the matching end event from this number.
    int number = 0;  // start event; for containers the kind
    // Kept for the messages of later errors, which may name the enclosing element, and for
    // building the end event.
    std::string element;
    // End events with parameters: the attributes of their carrier element.
    std::vector<std::pair<std::string, std::string>> endAttrs;
    // Tells a carrier without attributes from no carrier at all; end() falls back to the start's
    // name and namespace only in the second case.
    bool haveEndAttrs = false;
    std::string prototypeName;
    std::string prototypeNamespace;
    bool hasNamespace = false;
};

// Turns libxml2's callbacks into calls through the client's table. One object serves one parse:
// the depth, the pending text and the first error are not reset by parse().
class XmlReader {
public:
    XmlReader(const WadrelWord* table, void* client, const char* fileName)
        : m_table(table), m_client(client), m_fileName(fileName != nullptr ? fileName : "XML")
    {
    }

    xqelt::QELTError* parse(const char* data, size_t size);

    // The handlers from here on are static because libxml2 takes plain function pointers; ctx is
    // the XmlReader that parse() passed as user data.
    static void OnStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                        int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                        const xmlChar** attributes);
    static void OnEnd(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri);
    static void OnCharacters(void* ctx, const xmlChar* ch, int len);
    static void OnCData(void* ctx, const xmlChar* ch, int len);
    static void OnDoctype(void* ctx, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID);
    static xmlEntityPtr OnGetEntity(void* ctx, const xmlChar* name);
    static void OnError(void* ctx, xmlErrorPtr error);

private:
    // What an element name stands for.
    struct ElementClass {
        std::string name;
        bool markup = false;
        bool property = false;
        int32_t propertyKind = 0;
        // Points at the list that EventsForElement returned, so that list must outlive the reader.
        // Null marks a cache entry that classify() has not filled yet.
        const std::vector<int>* candidates = nullptr;  // the events spelt so
    };
    const ElementClass& classify(std::string_view element);
    void start(std::string_view element, const std::vector<ReaderAttr>& attrs);
    void end();
    void text(const char* ch, size_t len, bool cdata);
    bool flush();
    bool call(int number, const CArg* cells);
    bool build(const EventDesc& d, int firstParam, const std::vector<ReaderAttr>& attrs, std::string_view element);
    bool failReader(int64_t number, const std::string& what);
    bool failValue(std::string_view element, std::string_view name, std::string_view value);
    int line() const { return m_ctxt != nullptr ? xmlSAX2GetLineNumber(m_ctxt) : 0; }
    bool stopped() const { return m_result != nullptr; }

    // Word 0 is the length of the table; word n is the client's function for event n, or null when
    // the client has none.
    const WadrelWord* m_table;
    void* m_client;
    std::string m_fileName;
    xmlParserCtxtPtr m_ctxt = nullptr;
    // The first failure, either this thread's own record or an error object returned by the
    // client. Once it is set, the handlers for elements and text do nothing more.
    xqelt::QELTError* m_result = nullptr;
    // The open elements are the first m_depth frames; the ones beyond keep
    // their storage for the elements that come next.
    std::vector<ReaderFrame> m_frames;
    size_t m_depth = 0;
    ReaderFrame& innermost() { return m_frames[m_depth - 1]; }
    // The frame the next element opens, emptied (opened by ++m_depth).
    ReaderFrame& spare();
    // Character data not yet delivered. The parser may hand over one run of text in several
    // pieces, so it gathers here until a tag or a change between plain text and CDATA calls
    // flush().
    std::string m_pending;
    bool m_pendingCData = false;
    std::string m_markup;
    // Storage of one call's arguments.
    std::array<CArg, 128> m_cells{};
    // This and the next three vectors are indexed by parameter position, as m_cells is, and
    // build() sizes them together, judging by the size of this one.
    std::vector<std::string> m_texts;
    std::vector<RealRecord> m_reals;
    std::vector<std::array<double, 16>> m_matrices;
    std::vector<int32_t> m_coords;
    // A member and not a local, so that its storage is reused from one start tag to the next.
    std::vector<ReaderAttr> m_attrs;
    std::unordered_map<const char*, ElementClass> m_classes;
    ParserError m_parserError;
};

// Keeps the first error only: a later one returns without touching the record. It always answers
// false, so that callers can return its result directly. It needs a live parser context, since it
// also stops the parse.
bool XmlReader::failReader(int64_t number, const std::string& what)
{
    if (stopped()) {
        return false;
    }
    ReaderErrorStore& s = tReaderErrors;
    const int ln = line();
    s.message = m_fileName + " line " + std::to_string(ln) + ": " + what;
    // The reset comes before any field is filled, so that nothing from an earlier failure on this
    // thread stays in the record.
    s.record.reset();
    s.record.set(xqelt::kQELTErrorReader, number, xqelt::kQELTSeverityError);
    s.record.m_line = ln;
    s.record.m_message = s.message.c_str();
    m_result = &s.record;
    xmlStopParser(m_ctxt);
    return false;
}

bool XmlReader::failValue(std::string_view element, std::string_view name, std::string_view value)
{
    ReaderErrorStore& s = tReaderErrors;
    // Long values are cut for the message: of a 70 byte value the first 64 bytes are shown,
    // followed by three dots.
    const std::string shown(value.substr(0, 64));
    failReader(kReaderErrBadValue, "element <" + std::string(element) + ">: attribute \"" + std::string(name) +
                                 "\" has the invalid value \"" + shown + (value.size() > 64 ? "...\"" : "\""));
    // When the client's own error already ended the parse, m_result points at that object, and the
    // name and value must not be attached to this record.
    if (m_result == &s.record) {
        s.name = std::string(name);
        s.value = shown;
        // The record's extra words are integers, so the two texts travel as addresses; they must
        // therefore point at the stored copies and not at the parser's buffers.
        s.record.m_extra[1] = static_cast<int64_t>(reinterpret_cast<intptr_t>(s.name.c_str()));
        s.record.m_extra[2] = static_cast<int64_t>(reinterpret_cast<intptr_t>(s.value.c_str()));
    }
    return false;
}

// Sends one event to the client. A null word counts as success, so a client may leave out events
// it does not need. An error returned by the client is handed on unchanged as the result of the
// whole parse.
bool XmlReader::call(int number, const CArg* cells)
{
    const WadrelWord word = m_table[number];
    if (word == nullptr) {
        return true;
    }
    if (xqelt::QELTError* e = InvokerFor(number)(word, m_client, cells)) {
        m_result = e;
        xmlStopParser(m_ctxt);
        return false;
    }
    return true;
}

// Reads one to six hexadecimal digits, with or without a leading #, as a single number. FF8000
// gives 255, 128, 0. Shorter forms are not expanded digit by digit: FFF is 0x000FFF and gives 0,
// 15, 255. On failure rgb keeps what the caller put there.
bool ParseColourValue(std::string_view v, int64_t rgb[3])
{
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
    }
    if (v.empty() || v.size() > 6) {
        return false;
    }
    uint32_t value = 0;
    for (char c : v) {
        int d = 0;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return false;
        }
        value = value * 16 + uint32_t(d);
    }
    rgb[0] = (value >> 16) & 0xFF;
    rgb[1] = (value >> 8) & 0xFF;
    rgb[2] = value & 0xFF;
    return true;
}

// Fills the argument cells of an event from the attributes, in the order of its parameter
// descriptions. Cells before firstParam are left for the caller to set. Parameter i goes to cell
// i, so a description may have at most 128 parameters. False means that an invalid value was found
// and the parse has been stopped.
bool XmlReader::build(const EventDesc& d, int firstParam, const std::vector<ReaderAttr>& attrs, std::string_view element)
{
    // The stores only grow, so that their texts keep their room from one
    // element to the next; a cell points into them only when its attribute
    // was given, and then its value is written first.
    if (m_texts.size() < size_t(d.paramCount)) {
        m_texts.resize(size_t(d.paramCount));
        m_reals.resize(size_t(d.paramCount));
        m_matrices.resize(size_t(d.paramCount));
        m_coords.resize(size_t(d.paramCount));
    }
    for (int i = firstParam; i < d.paramCount; ++i) {
        const ParamDesc& p = d.params[i];
        CArg& cell = m_cells[size_t(i)];
        // The cells are shared by successive events, so each starts empty; without this an absent
        // text would still point at the value of an earlier element.
        cell = CArg{};
        const ReaderAttr* found = nullptr;
        // Green and blue have no attribute of their own; the attribute of the red parameter
        // supplies all three.
        if (p.kind != ParamKind::Green && p.kind != ParamKind::Blue) {
            // The name measured once, not once an attribute.
            const std::string_view name(p.name);
            for (const ReaderAttr& a : attrs) {
                if (a.name.size() == name.size() && a.name == name) {
                    found = &a;
                    break;
                }
            }
        }
        const std::string_view v = found != nullptr ? found->value : std::string_view();
        auto bad = [&] { return failValue(element, p.name, v); };
        switch (p.kind) {
        case ParamKind::Int:
        case ParamKind::UInt:
        case ParamKind::Length:
            // The absent value stands unless the attribute is given. Unsigned parameters take 0 to
            // 4294967295, the others the signed 32-bit range.
            cell.i = p.absent;
            if (found != nullptr) {
                const bool isUnsigned = p.kind == ParamKind::UInt;
                if (!ParseInteger(v, isUnsigned ? 0 : INT32_MIN, isUnsigned ? UINT32_MAX : INT32_MAX, cell.i)) {
                    return bad();
                }
            }
            break;
        case ParamKind::Bool:
        // Besides the two words a number is accepted and passed on as it is, so "2" reaches the
        // client as 2. The one-byte form is limited to 0 to 255.
        case ParamKind::Bool8:
            cell.i = p.absent;
            if (found != nullptr) {
                if (v == "true") {
                    cell.i = 1;
                } else if (v == "false") {
                    cell.i = 0;
                } else if (!ParseInteger(v, p.kind == ParamKind::Bool8 ? 0 : INT32_MIN,
                                         p.kind == ParamKind::Bool8 ? 255 : INT32_MAX, cell.i)) {
                    return bad();
                }
            }
            break;
        case ParamKind::FontRendering:
        case ParamKind::LineType:
        case ParamKind::Orientation:
        case ParamKind::Alignment:
        // The spelt word is tried first, then a plain number, so values that have no word can
        // still be given.
        case ParamKind::CharPosition:
            cell.i = p.absent;
            if (found != nullptr && !ValueForWord(p.kind, v, cell.i) &&
                !ParseInteger(v, INT32_MIN, INT32_MAX, cell.i)) {
                return bad();
            }
            break;
        // One attribute fills three neighbouring cells, so the description must list green and
        // blue directly after red. An absent colour is 0, 0, 0.
        case ParamKind::Red: {
            int64_t rgb[3] = {0, 0, 0};
            if (found != nullptr && !ParseColourValue(v, rgb)) {
                return bad();
            }
            m_cells[size_t(i)].i = rgb[0];
            m_cells[size_t(i) + 1] = CArg{rgb[1], nullptr};
            m_cells[size_t(i) + 2] = CArg{rgb[2], nullptr};
            // Together with the loop's own increment this moves past green and blue, whose cells
            // would otherwise be emptied again.
            i += 2;
            break;
        }
        case ParamKind::Green:
        case ParamKind::Blue:
            break;
        case ParamKind::Real: {
            RealRecord& r = m_reals[size_t(i)];
            // Records are reused, so the old one is replaced first; otherwise its text pointer
            // could show the spelling of another element's number.
            r = RealRecord();
            r.value = double(p.absent);
            if (found != nullptr) {
                if (!ParseReal(v, r.value)) {
                    return bad();
                }
                // The record keeps the number's text, so that it is written
                // back with the same spelling.
                m_texts[size_t(i)].assign(v);
                r.text = m_texts[size_t(i)].c_str();
            }
            cell.p = &r;
            break;
        }
        // An absent text stays null, while an attribute given as "" yields a pointer to an empty
        // string, so the client can tell the two apart. The copy also adds the terminating null
        // that the view lacks.
        case ParamKind::Text:
            if (found != nullptr) {
                m_texts[size_t(i)].assign(v);
                cell.p = m_texts[size_t(i)].c_str();
            }
            break;
        case ParamKind::Matrix3D:
            if (found != nullptr) {
                std::array<double, 16>& m = m_matrices[size_t(i)];
                std::string_view rest = v;
                for (int k = 0; k < 16; ++k) {
                    const size_t space = rest.find(' ');
                    const std::string_view item = rest.substr(0, space);
                    // The first 15 numbers must each be followed by a space and the 16th must not
                    // be. With 15 numbers the search finds no space at k = 14 and fails; with 17
                    // it finds one at k = 15 and fails.
                    if ((k < 15) == (space == std::string_view::npos) || !ParseReal(item, m[size_t(k)])) {
                        return bad();
                    }
                    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
                }
                cell.p = m.data();
            }
            break;
        // The client gets a pointer to the number, null when the attribute is absent, because any
        // 32-bit value may be a real coordinate.
        case ParamKind::OptCoord:
            if (found != nullptr) {
                int64_t c = 0;
                if (!ParseInteger(v, INT32_MIN, INT32_MAX, c)) {
                    return bad();
                }
                m_coords[size_t(i)] = int32_t(c);
                cell.p = &m_coords[size_t(i)];
            }
            break;
        // No attribute is read for these kinds; the cell stays empty unless the caller fills it
        // afterwards, as start() does with the private attribute set.
        case ParamKind::IgnoredText:
        case ParamKind::Pointer:
        case ParamKind::PrivAttrs:
            break;
        }
    }
    return true;
}

// Delivers the gathered text as one event, 109 for CDATA and 108 for plain text, with its length
// in bytes. Start and end tags call it first, so that text and elements reach the client in
// document order.
bool XmlReader::flush()
{
    if (m_pending.empty()) {
        return true;
    }
    CArg cells[2];
    cells[0].p = m_pending.c_str();
    cells[1].i = int64_t(m_pending.size());
    const bool ok = call(m_pendingCData ? 109 : 108, cells);
    // Cleared after the call, since the cell points into this string; the client's pointer is good
    // only during the call.
    m_pending.clear();
    return ok;
}

// Growing the vector can move the frames, so references taken earlier must not be used after this
// call. The depth is left alone: a start that fails before ++m_depth leaves no open element
// behind.
ReaderFrame& XmlReader::spare()
{
    if (m_frames.size() <= m_depth) {
        m_frames.emplace_back();
    }
    ReaderFrame& f = m_frames[m_depth];
    f.type = ReaderFrameType::Event;
    f.number = 0;
    f.element.clear();
    f.endAttrs.clear();
    f.haveEndAttrs = false;
    f.prototypeName.clear();
    f.prototypeNamespace.clear();
    f.hasNamespace = false;
    return f;
}

void XmlReader::text(const char* ch, size_t len, bool cdata)
{
    // Text outside the root element is ignored.
    if (stopped() || m_depth == 0) {
        return;
    }
    const ReaderFrame& top = innermost();
    if (top.type == ReaderFrameType::Carrier) {
        return;
    }
    std::string& target = top.type == ReaderFrameType::Markup ? m_markup : m_pending;
    // Plain text and CDATA are separate events: ab followed by a CDATA section cd gives 108 with
    // "ab", then 109 with "cd". Inside a markup element the two are simply joined.
    if (top.type != ReaderFrameType::Markup && !m_pending.empty() && m_pendingCData != cdata) {
        if (!flush()) {
            return;
        }
    }
    // Checked after the flush and before the append, so the limit holds for one undelivered run of
    // text, not for all the text of an element; the buffer never grows past it.
    if (target.size() + len > kMaxContentBytes) {
        failReader(kReaderErrTooLarge, "element <" + top.element + ">: character data beyond " +
                                     std::to_string(kMaxContentBytes) + " bytes");
        return;
    }
    if (top.type != ReaderFrameType::Markup) {
        m_pendingCData = cdata;
    }
    target.append(ch, len);
}

// The order of the tests sets the precedence: the markup element first, then property names, then
// events. An element with none of these and an empty candidate list is treated as a prototype
// element by start().
const XmlReader::ElementClass& XmlReader::classify(std::string_view element)
{
    // The parser hands over element names from its dictionary, so one name
    // comes at one address; the name is compared all the same.
    ElementClass& c = m_classes[element.data()];
    if (c.candidates != nullptr && c.name == element) {
        return c;
    }
    c = ElementClass();
    c.name.assign(element);
    c.markup = element == kMarkupElement;
    int32_t kind = 0;
    if (!c.markup && PropertyKindOf(element, kind)) {
        c.property = true;
        c.propertyKind = kind;
    }
    c.candidates = &EventsForElement(element);
    return c;
}

void XmlReader::start(std::string_view element, const std::vector<ReaderAttr>& attrs)
{
    if (!flush()) {
        return;
    }
    // Refuses the element that would be one too many; exactly kMaxDepth elements may be open.
    if (m_depth >= size_t(kMaxDepth)) {
        failReader(kReaderErrTooDeep, "element <" + std::string(element) + ">: more than " + std::to_string(kMaxDepth) +
                                    " nested elements");
        return;
    }
    for (const ReaderAttr& a : attrs) {
        if (a.value.size() > kMaxAttributeBytes) {
            failReader(kReaderErrTooLarge, "element <" + std::string(element) + ">: attribute \"" + std::string(a.name) +
                                         "\" is longer than " + std::to_string(kMaxAttributeBytes) + " bytes");
            return;
        }
    }
    // Taken before innermost() below, because spare() may move the frames and would leave that
    // reference dangling.
    ReaderFrame& f = spare();
    f.element.assign(element);
    if (m_depth > 0) {
        ReaderFrame& top = innermost();
        if (top.type == ReaderFrameType::Markup || top.type == ReaderFrameType::Carrier) {
            failReader(kReaderErrMisplaced, "element <" + f.element + "> inside <" + top.element + ">");
            return;
        }
        // The parameters of an end event, written as the last child of the
        // element that the end closes.
        const bool cubicEnd = top.type == ReaderFrameType::Event && top.number == 14 && element == "endCubicEdge";
        const bool prototypeEnd = top.type == ReaderFrameType::Prototype && element == "endPrototypeElement";
        if (cubicEnd || prototypeEnd) {
            // The attributes are copied, since the parser's memory does not last until the parent
            // closes. If a second carrier follows, it replaces the first.
            top.endAttrs.clear();
            for (const ReaderAttr& a : attrs) {
                top.endAttrs.emplace_back(std::string(a.name), std::string(a.value));
            }
            top.haveEndAttrs = true;
            f.type = ReaderFrameType::Carrier;
            ++m_depth;
            return;
        }
    }
    const ElementClass& kind = classify(element);
    if (kind.markup) {
        f.type = ReaderFrameType::Markup;
        // Markup elements cannot nest, so one buffer is enough, and it starts empty here.
        m_markup.clear();
        ++m_depth;
        return;
    }
    if (kind.property) {
        f.type = ReaderFrameType::Property;
        f.number = kind.propertyKind;
        ++m_depth;
        CArg cell;
        cell.i = kind.propertyKind;
        call(5, &cell);
        return;
    }
    const std::vector<int>& candidates = *kind.candidates;
    if (!candidates.empty()) {
        // Several events can share one element name. The last candidate is the default; an earlier
        // one is taken when the element carries one of that candidate's extra attributes, and the
        // first such candidate wins.
        int number = candidates.back();
        for (size_t c = 0; c + 1 < candidates.size() && number == candidates.back(); ++c) {
            for (const std::string& extra : XmlOf(candidates[c]).extraNames) {
                for (const ReaderAttr& a : attrs) {
                    if (a.name == extra) {
                        number = candidates[c];
                    }
                }
            }
        }
        const EventDesc& d = *EventByNumber(number);
        if (!build(d, 0, attrs, element)) {
            return;
        }
        // Only start events need an end call later. Any other event is complete with its
        // attributes, so its frame is a carrier, which refuses children and ignores text such as
        // whitespace.
        if (d.kind == EventKind::Start) {
            f.type = ReaderFrameType::Event;
            f.number = number;
            ++m_depth;
        } else {
            // A leaf: its end comes without a call.
            f.type = ReaderFrameType::Carrier;
            ++m_depth;
        }
        call(number, m_cells.data());
        return;
    }
    // Any other element is a prototype element passed on by its name.
    const EventDesc& d = *EventByNumber(194);
    // Starts at parameter 1 because cell 0, the element name, does not come from an attribute and
    // is set below.
    if (!build(d, 1, attrs, element)) {
        return;
    }
    // Its other attributes travel in a private set that lives for the call.
    void* set = nullptr;
    const WadrelWord* t = privattrs::Table();
    for (const ReaderAttr& a : attrs) {
        if (a.name != "prototypeText" && a.name != "namespaceURI") {
            // Made at the first attribute that belongs in it, so an element without further
            // attributes passes a null set.
            if (set == nullptr) {
                reinterpret_cast<privattrs::CreateFn>(const_cast<void*>(t[privattrs::kCreate]))(&set);
            }
            reinterpret_cast<privattrs::SetFn>(const_cast<void*>(t[privattrs::kSet]))(
                set, std::string(a.name).c_str(), std::string(a.value).c_str());
        }
    }
    // Must follow build(), which empties this cell.
    m_cells[1].p = set;
    f.type = ReaderFrameType::Prototype;
    f.prototypeName = f.element;
    m_cells[0].p = f.prototypeName.c_str();
    if (m_cells[3].p != nullptr) {
        // Copied into the frame, because the cell points into m_texts, which the child elements
        // overwrite before the end event may need the namespace.
        f.prototypeNamespace = static_cast<const char*>(m_cells[3].p);
        f.hasNamespace = true;
    }
    ++m_depth;
    m_cells[0].p = f.prototypeName.c_str();
    call(194, m_cells.data());
    // Released after the call whether or not the client reported an error, so a failed event does
    // not leak the set.
    reinterpret_cast<privattrs::ReleaseFn>(const_cast<void*>(t[privattrs::kRelease]))(set);
}

// Closes the innermost frame without looking at the name, as libxml2 has already matched the end
// tag with its start tag.
void XmlReader::end()
{
    if (stopped() || m_depth == 0) {
        return;
    }
    ReaderFrame& top = innermost();
    // Remaining text goes out before the end event. Markup and carrier frames are passed over:
    // start() flushed before opening them, and their text never enters m_pending.
    if (top.type != ReaderFrameType::Markup && top.type != ReaderFrameType::Carrier && !flush()) {
        return;
    }
    // Closed; its storage stands until the next element opens.
    ReaderFrame& f = top;
    --m_depth;
    switch (f.type) {
    case ReaderFrameType::Carrier:
        return;
    case ReaderFrameType::Markup: {
        CArg cells[2];
        cells[0].p = m_markup.c_str();
        cells[1].i = int64_t(m_markup.size());
        call(112, cells);
        return;
    }
    case ReaderFrameType::Property: {
        CArg cell;
        cell.i = f.number;
        call(6, &cell);
        return;
    }
    case ReaderFrameType::Event:
    case ReaderFrameType::Prototype: {
        const int endNumber = f.type == ReaderFrameType::Prototype ? 195 : XmlOf(f.number).endNumber;
        const EventDesc& d = *EventByNumber(endNumber);
        if (d.paramCount == 0) {
            call(endNumber, m_cells.data());
            return;
        }
        // These are views of the frame's own strings, which stay valid because no frame is reused
        // before the next start tag.
        std::vector<ReaderAttr> attrs;
        for (const auto& [name, value] : f.endAttrs) {
            attrs.push_back(ReaderAttr{name, value});
        }
        if (!build(d, 0, attrs, f.element)) {
            return;
        }
        // Set after build(), which left these cells at their absent values because there were no
        // attributes to read.
        if (f.type == ReaderFrameType::Prototype && !f.haveEndAttrs) {
            // Without a carrier the end names the element and namespace of its start.
            m_cells[0].p = f.prototypeName.c_str();
            m_cells[2].p = f.hasNamespace ? f.prototypeNamespace.c_str() : nullptr;
        }
        call(endNumber, m_cells.data());
        return;
    }
    }
}

void XmlReader::OnStart(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**,
                        int nbAttributes, int, const xmlChar** attributes)
{
    auto* self = static_cast<XmlReader*>(ctx);
    if (self->stopped()) {
        return;
    }
    self->m_attrs.clear();
    for (int i = 0; i < nbAttributes; ++i) {
        // libxml2 gives five pointers per attribute: local name, prefix, namespace, start and end
        // of the value, so the second attribute begins at index 5. The value has no terminating
        // null; its length is the difference of the last two. Prefix and namespace are not used,
        // so attributes are matched by local name.
        const xmlChar** a = attributes + 5 * i;
        const auto* value = reinterpret_cast<const char*>(a[3]);
        const auto* valueEnd = reinterpret_cast<const char*>(a[4]);
        self->m_attrs.push_back(ReaderAttr{reinterpret_cast<const char*>(a[0]), std::string_view(value, size_t(valueEnd - value))});
    }
    self->start(reinterpret_cast<const char*>(localname), self->m_attrs);
}

void XmlReader::OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    static_cast<XmlReader*>(ctx)->end();
}

void XmlReader::OnCharacters(void* ctx, const xmlChar* ch, int len)
{
    static_cast<XmlReader*>(ctx)->text(reinterpret_cast<const char*>(ch), size_t(len), false);
}

void XmlReader::OnCData(void* ctx, const xmlChar* ch, int len)
{
    static_cast<XmlReader*>(ctx)->text(reinterpret_cast<const char*>(ch), size_t(len), true);
}

void XmlReader::OnDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    static_cast<XmlReader*>(ctx)->failReader(kReaderErrDoctype, "a document type declaration is not allowed");
}

xmlEntityPtr XmlReader::OnGetEntity(void*, const xmlChar* name)
{
    // Null for any other name, which libxml2 treats as an undeclared entity.
    return xmlGetPredefinedEntity(name);
}

void XmlReader::OnError(void* ctx, xmlErrorPtr error)
{
    // Only records the error; the stop test given to PushInChunks sees it once the current piece
    // has been parsed.
    static_cast<XmlReader*>(ctx)->m_parserError.Take(error);
}

// libxml2 reports some problems (input encoding errors) outside the parser
// context; they reach the record through the parser's own error, so the
// library stays quiet on the standard error stream.
void QuietGenericError(void*, const char*, ...) {}

// Installs QuietGenericError on this thread for the life of a parse.
class QuietGenericErrors {
public:
    // The initialisers run before the body, so the previous handler and its context are saved
    // before they are replaced.
    QuietGenericErrors() : m_func(xmlGenericError), m_context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, &QuietGenericError);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(m_context, m_func); }

private:
    xmlGenericErrorFunc m_func;
    void* m_context;
};

xqelt::QELTError* XmlReader::parse(const char* data, size_t size)
{
    const QuietGenericErrors quiet;
    ReaderErrorStore& s = tReaderErrors;
    // For failures before any parsing starts, when there is no line to report; unlike failReader()
    // it needs no parser context.
    auto readerError = [&](int64_t number, const std::string& what) {
        s.message = m_fileName + ": " + what;
        s.record.reset();
        s.record.set(xqelt::kQELTErrorReader, number, xqelt::kQELTSeverityError);
        s.record.m_message = s.message.c_str();
        return &s.record;
    };
    // Word 0 holds the table's length as a number and not an address. It is checked before
    // anything else because call() indexes the table by event number without a further test.
    if (m_table == nullptr || reinterpret_cast<uintptr_t>(m_table[0]) < uintptr_t(kTableLength)) {
        return readerError(kReaderErrTable, "the reader table is shorter than " + std::to_string(kTableLength) + " words");
    }
    if (size > kMaxFileBytes) {
        return readerError(kReaderErrTooLarge, "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    xmlSAXHandler sax;
    // Handlers left null are not called, so comments and processing instructions in the file
    // produce no events.
    std::memset(&sax, 0, sizeof(sax));
    // Without this mark libxml2 would use neither the namespace-aware element handlers nor the
    // structured error handler set below.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &XmlReader::OnStart;
    sax.endElementNs = &XmlReader::OnEnd;
    sax.characters = &XmlReader::OnCharacters;
    sax.ignorableWhitespace = &XmlReader::OnCharacters;
    sax.cdataBlock = &XmlReader::OnCData;
    sax.internalSubset = &XmlReader::OnDoctype;
    sax.getEntity = &XmlReader::OnGetEntity;
    sax.serror = &XmlReader::OnError;
    // libxml2 copies the handler table, so the local one is enough. No data is passed here; no
    // handler has to run before m_ctxt is set.
    m_ctxt = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, m_fileName.c_str());
    if (m_ctxt == nullptr) {
        return readerError(kReaderErrTable, "the parser could not be made");
    }
    // Attribute values come decoded only when references are replaced; the
    // only entities there are the five predefined ones, since a document
    // type declaration stops the parse and getEntity answers no other.
    xmlCtxtUseOptions(m_ctxt, XML_PARSE_NONET | XML_PARSE_NOENT);
    const bool wellFormed =
        PushInChunks(m_ctxt, data, size, [this] { return m_result != nullptr || m_parserError.code != 0; });
    xmlFreeParserCtxt(m_ctxt);
    // Keeps line() and any later use away from the freed context.
    m_ctxt = nullptr;
    // Looked at before the parser's own error, so that a failure raised in a handler is the one
    // reported.
    if (m_result != nullptr) {
        return m_result;
    }
    if (m_parserError.code != 0 || !wellFormed) {
        s.message = m_fileName + " line " + std::to_string(m_parserError.line) + ": " +
                    (m_parserError.message.empty() ? std::string("malformed XML") : m_parserError.message);
        // The frames still show where the parse stood, so the message can name the innermost open
        // element.
        if (m_depth > 0) {
            s.message += " (in element <" + innermost().element + ">)";
        }
        s.record.reset();
        s.record.set(xqelt::kQELTErrorXMLParser, m_parserError.code, xqelt::kQELTSeverityError);
        s.record.m_line = m_parserError.line;
        s.record.m_message = s.message.c_str();
        return &s.record;
    }
    return nullptr;
}

}  // namespace

// Null means success. An error is either the client's own object or this thread's record, which
// stays readable after the reader is gone, until the next reader or parser error on the thread.
xqelt::QELTError* ParseXml(const char* data, size_t size, const WadrelWord* readerTable, void* client,
                           const char* fileName)
{
    XmlReader reader(readerTable, client, fileName);
    return reader.parse(data, size);
}

}  // namespace wadrel::events
