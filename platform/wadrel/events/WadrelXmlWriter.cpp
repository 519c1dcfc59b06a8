// The writer object behind interface 6: every event call appends its XML.
//
// Elements are written without white space between them, so that character
// data reads back exactly as it was written. Elements of start events are
// always closed by an end tag, leaves by "/>". An end that does not close the element
// that is open, content outside any element and texts that XML cannot carry
// are refused with a writer error, so that the text stays well formed.
#include "wadrel/WadrelEventIO.h"

#include "events/WadrelEventDescs_p.h"
#include "events/WadrelXmlText_p.h"
#include "wadrel/QELTError.h"
#include "wadrel/WadrelPrivAttrs.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace wadrel::events {

namespace {

// Writer error numbers.
constexpr int64_t kWriterErrUnmatchedEnd = 11;
// Also reported when a private attribute has a name that is refused.
constexpr int64_t kWriterErrBadText = 12;
constexpr int64_t kWriterErrBadName = 13;
// Covers an unknown event number, content or an own leaf outside any element, and a second
// document element.
constexpr int64_t kWriterErrMisplaced = 14;

void AppendInteger(TextBuffer& out, int64_t value)
{
    char digits[24];
    out.append(digits, size_t(std::to_chars(digits, digits + sizeof(digits), value).ptr - digits));
}

// One entry per element that is still open, kept so that the end event can be checked against its
// start and can name the end tag.
struct OpenElement {
    std::string element;
    int startNumber = 0;  // 0 for containers
    int32_t propertyKind = 0;
    std::string text1;  // prototype elements: the start's element name and namespace
    std::string text3;
    bool hasText3 = false;
};

// Appends events to m_text and keeps the open elements as a stack in m_open. Its calls return null
// on success or a pointer to m_error, which stays owned by the writer and is overwritten by the
// next failure. A refusal is not remembered: the element text it began is cut off again, the stack
// is left as it was, and later events are still taken.
class XmlWriter {
public:
    xqelt::QELTError* write(int number, const CArg* args, const OwnAttributes* own = nullptr);
    xqelt::QELTError* writeOwnLeaf(const char* element, const OwnAttributes& own);
    xqelt::QELTError* finish();

    TextBuffer m_text;
    std::string m_target;  // container path the text goes to when the writer finishes
    // Kept for the caller along with the target; nothing in the writer depends on it.
    int32_t m_method = 0;

private:
    xqelt::QELTError* fail(int64_t number, const std::string& message);
    void closePendingTag();
    bool appendAttributes(const EventDesc& d, const EventXml& x, const CArg* args, int firstParam);
    bool appendOwn(const OwnAttributes& own);
    bool appendAttribute(const ParamDesc& p, const std::string& open, const CArg* args, int& i, bool always);
    xqelt::QELTError* content(int number, const CArg* args);

    std::vector<OpenElement> m_open;
    bool m_pendingTag = false;  // the last start tag still lacks its ">"
    bool m_rootClosed = false;
    xqelt::QELTError m_error;
    // Owns the characters m_error.m_message points to, so it must live as long as the record.
    std::string m_message;
    // Set by appendAttribute just before it returns false; the callers read it for their message.
    std::string m_badParam;
};

xqelt::QELTError* XmlWriter::fail(int64_t number, const std::string& message)
{
    // The record stores just a pointer, so the text is built in the member first. The reset clears
    // the fields that set() does not touch.
    m_message = "XKS writer: " + message;
    m_error.reset();
    m_error.set(xqelt::kQELTErrorWriter, number, xqelt::kQELTSeverityError);
    m_error.m_message = m_message.c_str();
    return &m_error;
}

void XmlWriter::closePendingTag()
{
    if (m_pendingTag) {
        m_text += '>';
        m_pendingTag = false;
    }
}

// `open` is the parameter's ' name="', made once with the tables.
bool XmlWriter::appendAttribute(const ParamDesc& p, const std::string& open, const CArg* args, int& i, bool always)
{
    // Writes one value without its closing quote, which the caller adds. False means that XML
    // cannot carry the value; `m_badParam` then holds its name, and the caller has to cut back
    // what was already written.
    const CArg& a = args[i];
    // Called once it is certain that a value will be written. A skipped value must leave m_text
    // unchanged, because the callers compare sizes to decide whether a closing quote is due.
    auto attr = [&] { m_text += open; };
    switch (p.kind) {
    case ParamKind::Int:
    case ParamKind::UInt:
    case ParamKind::Length:
        attr();
        // Just the low 32 bits of the argument count. With all of them set, UInt prints 4294967295
        // and the other two kinds print -1.
        AppendInteger(m_text, p.kind == ParamKind::UInt ? int64_t(uint32_t(a.i)) : int64_t(int32_t(a.i)));
        break;
    case ParamKind::Bool:
    case ParamKind::Bool8: {
        // Bool8 looks at the low byte alone: an argument of 256 prints "false" there, but "256" as
        // Bool.
        const int64_t v = p.kind == ParamKind::Bool8 ? int64_t(uint8_t(a.i)) : int64_t(int32_t(a.i));
        attr();
        // A value other than 0 and 1 is written as its number, so it is not flattened to "true".
        if (v == 1 || v == 0) {
            m_text += v == 1 ? "true" : "false";
        } else {
            AppendInteger(m_text, v);
        }
        break;
    }
    case ParamKind::FontRendering:
    case ParamKind::LineType:
    case ParamKind::Orientation:
    case ParamKind::Alignment:
    case ParamKind::CharPosition: {
        attr();
        // A value without a word of its own falls back to its number, so nothing is lost.
        const char* word = WordFor(p.kind, int32_t(a.i));
        if (word != nullptr) {
            m_text += word;
        } else {
            AppendInteger(m_text, int32_t(a.i));
        }
        break;
    }
    case ParamKind::Red: {
        static const char kHex[] = "0123456789ABCDEF";
        attr();
        m_text += '#';
        // Takes the low byte of three arguments in a row as one colour: 255, 128, 0 becomes
        // "#FF8000". The parameters after red must therefore be green and blue.
        for (int c = 0; c < 3; ++c) {
            const unsigned v = uint8_t(args[i + c].i);
            m_text += kHex[v >> 4];
            m_text += kHex[v & 15];
        }
        // `i` is the caller's loop index. It now stands on blue, and the caller's own increment
        // moves on to the next parameter.
        i += 2;
        break;
    }
    case ParamKind::Green:
    case ParamKind::Blue:
        break;  // written with the red part
    case ParamKind::Real: {
        const auto* r = static_cast<const RealRecord*>(a.p);
        const double v = r != nullptr ? r->value : 0.0;
        attr();
        // The number's own text keeps its spelling when it still reads back
        // to the value; otherwise the shortest exact form of the value.
        if (r != nullptr && r->hasText() && TextMatchesReal(r->text, v)) {
            // Goes in without escaping: ParseReal has accepted it, so it is NaN, Infinity or made
            // of digits, signs, points and exponent letters.
            m_text += r->text;
        } else {
            AppendReal(m_text, v);
        }
        break;
    }
    case ParamKind::Text: {
        const char* t = static_cast<const char*>(a.p);
        // A null text is normally left out, which keeps it distinct from an empty one. With
        // `always` set both are written as an empty value.
        if (t == nullptr && !always) {
            break;
        }
        const std::string_view s = t != nullptr ? std::string_view(t) : std::string_view();
        if (!IsXmlText(s)) {
            m_badParam = p.name;
            return false;
        }
        attr();
        AppendEscapedAttribute(m_text, s);
        break;
    }
    case ParamKind::Matrix3D: {
        const auto* m = static_cast<const double*>(a.p);
        // A missing matrix leaves out the whole attribute; otherwise `m` must point to 16 doubles.
        if (m == nullptr) {
            break;
        }
        attr();
        for (int k = 0; k < 16; ++k) {
            if (k > 0) {
                m_text += ' ';
            }
            AppendReal(m_text, m[k]);
        }
        break;
    }
    case ParamKind::OptCoord: {
        const auto* c = static_cast<const int32_t*>(a.p);
        // Null means that the coordinate was not given, which differs from 0.
        if (c == nullptr) {
            break;
        }
        attr();
        AppendInteger(m_text, *c);
        break;
    }
    case ParamKind::PrivAttrs: {
        // The attributes of a private set, each under its own name.
        void* set = const_cast<void*>(a.p);
        if (set == nullptr) {
            break;
        }
        const WadrelWord* t = privattrs::Table();
        int32_t count = 0;
        // The set is reached through a table of function pointers; each slot has to be cast back
        // to its real signature before the call.
        reinterpret_cast<privattrs::CountFn>(const_cast<void*>(t[privattrs::kCount]))(set, &count);
        for (int32_t k = 0; k < count; ++k) {
            const char* name = nullptr;
            const char* value = nullptr;
            reinterpret_cast<privattrs::AtFn>(const_cast<void*>(t[privattrs::kAt]))(set, k, &name, &value);
            const std::string_view n = name != nullptr ? name : "";
            const std::string_view v = value != nullptr ? value : "";
            // Besides ill-formed names, three fixed names are barred from a private set. Name and
            // value are both checked before either is written.
            if (!IsXmlName(n) || n == "elementName" || n == "prototypeText" || n == "namespaceURI" ||
                !IsXmlText(v)) {
                m_badParam = std::string(n);
                return false;
            }
            // `open` plays no part here, so each attribute brings its own space, name and quotes.
            // If the third one is refused, the first two are already in m_text and disappear when
            // the caller cuts back to its mark.
            m_text += ' ';
            m_text += n;
            m_text += "=\"";
            AppendEscapedAttribute(m_text, v);
            m_text += '"';
        }
        break;
    }
    case ParamKind::IgnoredText:
    case ParamKind::Pointer:
        break;
    }
    return true;
}

bool XmlWriter::appendAttributes(const EventDesc& d, const EventXml& x, const CArg* args, int firstParam)
{
    // `i` is passed by reference and can move inside the call: a colour starting at 2 returns with
    // 4, and the loop goes on at 5.
    for (int i = firstParam; i < d.paramCount; ++i) {
        // An unchanged size afterwards means that the value was skipped and there is no quote to
        // close.
        const size_t before = m_text.size();
        if (!appendAttribute(d.params[i], x.attributeOpen[i], args, i, x.alwaysWrite[i])) {
            return false;
        }
        // Each value is closed here; a private set closes its own values.
        if (m_text.size() != before && d.params[i].kind != ParamKind::PrivAttrs) {
            m_text += '"';
        }
    }
    return true;
}

bool XmlWriter::appendOwn(const OwnAttributes& own)
{
    for (int i = 0; i < own.count; ++i) {
        const size_t before = m_text.size();
        // These attributes have no prepared opening in the event tables, so it is built here.
        const std::string open = std::string(" ") + own.params[i].name + "=\"";
        // With `always` true a null text becomes an empty attribute; a null matrix or coordinate
        // is still left out.
        if (!appendAttribute(own.params[i], open, own.args, i, true)) {
            return false;
        }
        if (m_text.size() != before) {
            m_text += '"';
        }
    }
    return true;
}

// Adds a leaf that has no event number. It needs an open element around it and leaves the stack
// alone. `element` is written as given, so it must already be an XML name.
xqelt::QELTError* XmlWriter::writeOwnLeaf(const char* element, const OwnAttributes& own)
{
    if (m_open.empty()) {
        return fail(kWriterErrMisplaced, std::string(element) + " outside any element");
    }
    closePendingTag();
    // Taken before the '<', so that a refused value removes the whole leaf.
    const size_t mark = m_text.size();
    m_text += '<';
    m_text += element;
    if (!appendOwn(own)) {
        m_text.resize(mark);
        return fail(kWriterErrBadText, std::string(element) + ": the text of \"" + m_badParam +
                                           "\" holds characters XML cannot carry");
    }
    m_text += "/>";
    return nullptr;
}

xqelt::QELTError* XmlWriter::content(int number, const CArg* args)
{
    const char* t = static_cast<const char*>(args[0].p);
    // A negative length means that the text ends at its null byte. A null pointer counts as empty
    // whatever the length says.
    int64_t length = int32_t(args[1].i);
    if (t == nullptr) {
        length = 0;
    } else if (length < 0) {
        length = int64_t(std::strlen(t));
    }
    const std::string_view s(t != nullptr ? t : "", size_t(length));
    const EventDesc& d = *EventByNumber(number);
    // Both checks come before the first append, so refused content leaves the text unchanged.
    if (m_open.empty()) {
        return fail(kWriterErrMisplaced, std::string(d.name) + " outside any element");
    }
    if (!IsXmlText(s)) {
        return fail(kWriterErrBadText, std::string(d.name) + ": the text holds characters XML cannot carry");
    }
    closePendingTag();
    if (number == 109) {
        // A CDATA section cannot hold "]]>": it is split between two sections,
        // which the reader joins again.
        m_text += "<![CDATA[";
        size_t from = 0;
        // Splits after the two brackets. "a]]>b" is found at 1, "a]]" closes the first section,
        // `from` becomes 3 and ">b" goes into the second, so neither section contains the
        // terminator.
        for (size_t at = s.find("]]>"); at != std::string_view::npos; at = s.find("]]>", at + 1)) {
            m_text += s.substr(from, at + 2 - from);
            m_text += "]]><![CDATA[";
            from = at + 2;
        }
        m_text += s.substr(from);
        m_text += "]]>";
    } else if (number == 112) {
        // The text is escaped inside its own element, so its markup reads back as characters and
        // does not become elements of this document.
        m_text += '<';
        m_text += kMarkupElement;
        m_text += '>';
        AppendEscapedContent(m_text, s);
        m_text += "</";
        m_text += kMarkupElement;
        m_text += '>';
    } else {
        AppendEscapedContent(m_text, s);
    }
    return nullptr;
}

// Handles one event according to the kind in its description. `own` adds attributes to start and
// leaf events and is ignored for the other kinds.
xqelt::QELTError* XmlWriter::write(int number, const CArg* args, const OwnAttributes* own)
{
    const EventDesc* dp = EventByNumber(number);
    if (dp == nullptr) {
        return fail(kWriterErrMisplaced, "unknown event " + std::to_string(number));
    }
    const EventDesc& d = *dp;
    const EventXml& x = XmlOf(number);
    // Writes '<' and the name but not the end of the tag, so that attributes can follow. XML
    // allows one document element, hence the refusal once the root has closed.
    auto openElement = [&](const std::string& name) -> xqelt::QELTError* {
        if (m_open.empty() && m_rootClosed) {
            return fail(kWriterErrMisplaced, std::string(d.name) + " after the end of the document element");
        }
        if (m_text.empty()) {
            // The declaration goes out with the first element. If that element is refused, the cut
            // back to 0 removes it too, and the next attempt writes it again.
            m_text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        }
        closePendingTag();
        m_text += '<';
        m_text += name;
        return nullptr;
    };
    switch (d.kind) {
    case EventKind::Control:
        // Accepted without leaving a trace in the text.
        return nullptr;
    case EventKind::Content:
        return content(number, args);
    case EventKind::Property: {
        OpenElement o;
        o.element = PropertyElement(int32_t(args[0].i));
        // startNumber stays 0, which marks a container; the end event must then bring the same
        // property kind.
        o.propertyKind = int32_t(args[0].i);
        if (auto* e = openElement(o.element)) {
            return e;
        }
        m_text += '>';
        m_open.push_back(std::move(o));
        return nullptr;
    }
    case EventKind::Start:
    case EventKind::Leaf: {
        std::string element = x.element;
        int first = 0;
        OpenElement o;
        // This event names its element itself, so the name is checked here instead of coming from
        // the tables.
        if (number == 194) {
            const char* name = static_cast<const char*>(args[0].p);
            if (name == nullptr || !IsXmlName(name)) {
                return fail(kWriterErrBadName, "startPrototypeElement: the element name is not an XML name");
            }
            element = name;
            o.text1 = name;
            // The first argument has become the element name and must not appear again as an
            // attribute.
            first = 1;
            // Copied for the matching end event, which is compared with it. The flag keeps a
            // missing namespace apart from an empty one.
            if (const char* ns = static_cast<const char*>(args[3].p)) {
                o.text3 = ns;
                o.hasText3 = true;
            }
        }
        // Must be taken before openElement, which may already append the declaration and the tag's
        // beginning.
        const size_t mark = m_text.size();
        const bool pendingBefore = m_pendingTag;
        if (auto* e = openElement(element)) {
            return e;
        }
        if (!appendAttributes(d, x, args, first) || (own != nullptr && !appendOwn(*own))) {
            m_text.resize(mark);
            m_pendingTag = pendingBefore;
            return fail(kWriterErrBadText, std::string(d.name) + ": the text of \"" + m_badParam +
                                         "\" holds characters XML cannot carry");
        }
        if (d.kind == EventKind::Leaf) {
            m_text += "/>";
            // A leaf at the top level is the whole document, so no further element may follow.
            if (m_open.empty()) {
                m_rootClosed = true;
            }
            return nullptr;
        }
        m_text += '>';
        o.element = std::move(element);
        // A nonzero number marks an ordinary element and leads to the end event that may close it.
        o.startNumber = number;
        m_open.push_back(std::move(o));
        return nullptr;
    }
    case EventKind::PropertyEnd:
    case EventKind::End: {
        if (m_open.empty()) {
            return fail(kWriterErrUnmatchedEnd, std::string(d.name) + " without an open element");
        }
        // The reference is used until the end tag is written, so the entry must not be popped
        // earlier.
        OpenElement& top = m_open.back();
        // A container is closed by a PropertyEnd of its own kind, other elements by the end number
        // listed for their start. On a mismatch the element stays open.
        const bool matches = d.kind == EventKind::PropertyEnd
                                 ? top.startNumber == 0 && top.propertyKind == int32_t(args[0].i)
                                 : top.startNumber != 0 && XmlOf(top.startNumber).endNumber == number;
        if (!matches) {
            return fail(kWriterErrUnmatchedEnd, std::string(d.name) + " does not close the open element <" +
                                              top.element + ">");
        }
        // An end with parameters of its own writes them as a last child,
        // unless they are what the reader would give it anyway.
        bool carrier = false;
        if (number == 15) {
            // With both arguments null there is nothing to carry.
            carrier = args[0].p != nullptr || args[1].p != nullptr;
        } else if (number == 195) {
            // True when the end repeats what the start gave. Without a start value just null
            // matches: after a start with no namespace, an end with "" differs and needs the
            // carrier.
            auto same = [](const char* a, bool has, const std::string& b) {
                return has ? (a != nullptr && b == a) : a == nullptr;
            };
            // The second argument has no counterpart kept from the start, so it forces a carrier
            // whenever it is not null.
            carrier = !same(static_cast<const char*>(args[0].p), true, top.text1) || args[1].p != nullptr ||
                      !same(static_cast<const char*>(args[2].p), top.hasText3, top.text3);
        }
        if (carrier) {
            closePendingTag();
            const size_t mark = m_text.size();
            m_text += '<';
            m_text += EndCarrierElement(d);
            if (!appendAttributes(d, x, args, 0)) {
                // The element is still on the stack here, so it can be closed by a later end
                // event.
                m_text.resize(mark);
                return fail(kWriterErrBadText, std::string(d.name) + ": the text of \"" + m_badParam +
                                             "\" holds characters XML cannot carry");
            }
            m_text += "/>";
        }
        if (m_pendingTag) {
            m_text += "/>";
            m_pendingTag = false;
        } else {
            m_text += "</";
            m_text += top.element;
            m_text += '>';
        }
        m_open.pop_back();
        // Closing the outermost element ends the document; openElement refuses another one from
        // now on.
        if (m_open.empty()) {
            m_rootClosed = true;
        }
        return nullptr;
    }
    }
    return nullptr;
}

// Checks that nothing is left open and appends nothing. A writer that has received no events
// passes too, with an empty text.
xqelt::QELTError* XmlWriter::finish()
{
    if (!m_open.empty()) {
        return fail(kWriterErrUnmatchedEnd, "the element <" + m_open.back().element + "> was never closed");
    }
    return nullptr;
}

struct XmlWriterSink {
    static xqelt::QELTError* handle(void* writer, int number, const CArg* args)
    {
        if (writer == nullptr) {
            return nullptr;
        }
        // Has to be caught before write(), which knows nothing of releasing. The pointer is dead
        // afterwards, so DeleteXmlWriter must not follow.
        if (number == 2) {
            // Word 2 releases the writer.
            delete static_cast<XmlWriter*>(writer);
            return nullptr;
        }
        return static_cast<XmlWriter*>(writer)->write(number, args);
    }
};

}  // namespace

const WadrelWord* XmlWriterTable()
{
    // Filled once, on the first call, and shared by all writers; the table stays valid until the
    // program ends.
    static const auto* table = [] {
        static WadrelWord words[kTableLength];
        FillPackingTable<XmlWriterSink>(words);
        return words;
    }();
    return table;
}

// Goes straight to write(), so number 2 does not release the writer here, and `writer` must not be
// null.
xqelt::QELTError* WriteXmlEvent(void* writer, int number, const CArg* args, const OwnAttributes* own)
{
    return static_cast<XmlWriter*>(writer)->write(number, args, own);
}

xqelt::QELTError* WriteOwnXmlLeaf(void* writer, const char* element, const OwnAttributes& own)
{
    return static_cast<XmlWriter*>(writer)->writeOwnLeaf(element, own);
}

// The caller owns the result and ends it once, through DeleteXmlWriter or event 2 of the table.
void* NewXmlWriter()
{
    return new XmlWriter();
}

// The view points into the writer's buffer. The next event may move that buffer, so take the text
// after the last one and before deletion.
std::string_view XmlWriterText(const void* writer)
{
    return static_cast<const XmlWriter*>(writer)->m_text.view();
}

xqelt::QELTError* FinishXmlWriter(void* writer)
{
    return static_cast<XmlWriter*>(writer)->finish();
}

void SetXmlWriterTarget(void* writer, const std::string& path, int32_t method)
{
    static_cast<XmlWriter*>(writer)->m_target = path;
    static_cast<XmlWriter*>(writer)->m_method = method;
}

// The reference is to the writer's own string, which the next SetXmlWriterTarget changes and
// deletion ends.
const std::string& XmlWriterTarget(const void* writer, int32_t& method)
{
    method = static_cast<const XmlWriter*>(writer)->m_method;
    return static_cast<const XmlWriter*>(writer)->m_target;
}

void DeleteXmlWriter(void* writer)
{
    delete static_cast<XmlWriter*>(writer);
}

}  // namespace wadrel::events
