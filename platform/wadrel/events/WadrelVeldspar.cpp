// The text-flow vocabulary inside the library: the event descriptions, the
// writer objects behind interface 10 (their XML text, handed to an output
// stream or into a document writer when a flow ends) and the streaming
// parse that calls a client's text-flow reader table.
//
// The parse loads no document type declaration, resolves no entity but the
// five predefined ones and never reaches the network. It keeps at most
// kMaxDepth elements open, refuses texts and attribute values beyond
// kMaxTextBytes and inputs beyond kMaxInputBytes, and stops at the first
// failure with an error record that names the line and the element.
#include "wadrel/WadrelVeldspar.h"

#include "events/WadrelEventDescs_p.h"
#include "events/WadrelVeldspar_p.h"
#include "events/WadrelXmlPush_p.h"
#include "events/WadrelXmlText_p.h"
#include "wadrel/QELTError.h"
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelPrivAttrs.h"
#include "wadrel/WadrelTables.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace wadrel::veldspar {

using events::AppendEscapedAttribute;
using events::AppendEscapedContent;
using events::TextBuffer;
using xqelt::QELTError;

// ---------------------------------------------------------------------------
// Descriptions

namespace {

// Kind::Opaque with a null name closes each array, so an event without members still has a valid
// array. The count in WV_EVENT leaves that entry out.
#define X(k, n, d) Param{Kind::k, #n, double(d)},
#define WV_PARAMS(num, nm, el, shape, params) const Param kParams##num[] = {params Param{Kind::Opaque, nullptr, 0}};
WV_EVENTS(WV_PARAMS)
#undef WV_PARAMS
#define WV_EVENT(num, nm, el, shape, params) \
    Event{num, #nm, el, Shape::shape, kParams##num, int(sizeof(kParams##num) / sizeof(Param)) - 1},
const Event kEvents[] = {WV_EVENTS(WV_EVENT)};
#undef WV_EVENT
#undef X
// Checks the number of events only. EventOf indexes by word - 1, so the list must also run in
// ascending order without gaps.
static_assert(sizeof(kEvents) / sizeof(Event) == kTableLength - 1);

// Slot 0 is null and slot n calls event n, so the array is indexed directly by the word.
template <int... I>
constexpr std::array<Invoker, kTableLength> MakeInvokers(std::integer_sequence<int, I...>)
{
    return {nullptr, &Invoke<I + 1>...};
}
constexpr std::array<Invoker, kTableLength> kInvokers = MakeInvokers(std::make_integer_sequence<int, kTableLength - 1>{});

// The event that an element name starts (Start or Leaf), 0 for none.
int WordForElement(std::string_view element)
{
    // The shape is tested as well as the name, because an end event carries the same element name
    // as its start.
    for (const Event& e : kEvents) {
        if ((e.shape == Shape::Start || e.shape == Shape::Leaf) && element == e.element) {
            return e.word;
        }
    }
    return 0;
}

// The start word must be valid, since the result of EventOf is used without a test. The pair is
// found by equal element names, so no separate list of pairs has to be kept.
int EndWordOf(int startWord)
{
    const Event& s = *EventOf(startWord);
    for (const Event& e : kEvents) {
        if (e.shape == Shape::End && std::strcmp(e.element, s.element) == 0) {
            return e.word;
        }
    }
    return 0;
}

// Tells whether a private attribute would collide with a member. "flag" and "baselineShiftCode"
// are reserved for every event, and the name of a handle parameter is free because it is not
// written as an attribute.
bool IsMemberName(const Event& e, std::string_view name)
{
    if (name == "flag" || name == "baselineShiftCode") {
        return true;
    }
    for (int i = 0; i < e.count; ++i) {
        if (e.params[i].kind != Kind::Handle && name == e.params[i].name) {
            return true;
        }
    }
    return false;
}

void AppendInteger(TextBuffer& out, int64_t value)
{
    // The longest 64-bit value has 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    out.append(digits, size_t(std::to_chars(digits, digits + sizeof(digits), value).ptr - digits));
}

// Keeps the low byte of a colour cell, so -1 and 511 both give 255.
int32_t Low8(int64_t v)
{
    return int32_t(uint32_t(v) & 0xFFu);
}

// Expects a value from 0 to 255, as Low8 returns it; 171 gives "AB".
void AppendHex2(TextBuffer& out, int32_t v)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out += kDigits[(v >> 4) & 15];
    out += kDigits[v & 15];
}

// Accepts both letter cases, although the writer itself produces capitals. The result -1 marks any
// other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Error records of the writer (per writer object) and the parse (per thread).
struct ErrorStore {
    // The record points into message, so both must live together. A record handed out is valid
    // until the next set on the same store or the end of the store.
    QELTError record;
    std::string message;
    QELTError* set(int64_t kind, int64_t number, std::string text, int64_t line = 0)
    {
        message = std::move(text);
        record.reset();
        record.set(kind, number, xqelt::kQELTSeverityError);
        record.m_line = line;
        record.m_message = message.c_str();
        return &record;
    }
};

}  // namespace

const Event* EventOf(int word)
{
    return word >= 1 && word < kTableLength ? &kEvents[word - 1] : nullptr;
}

// Follows the same range as EventOf, so a word with a description also has an invoker.
Invoker InvokerFor(int word)
{
    return word >= 1 && word < kTableLength ? kInvokers[size_t(word)] : nullptr;
}

// ---------------------------------------------------------------------------
// Writer objects

namespace {

// Writer error numbers (kind 2).
constexpr int64_t kWriterErrNesting = 30;
constexpr int64_t kWriterErrBadText = 31;
constexpr int64_t kWriterErrBadName = 32;
// Used both for a stream that does not take a whole flow and for running out of memory.
constexpr int64_t kWriterErrOutput = 33;

// One element that the writer has begun and not yet closed. The start word 0 makes sure that an
// unknown tag is closed by the unknown end event and a known element by its own.
struct OpenElement {
    std::string name;
    int startWord = 0;  // 0 for an unknown tag
};

}  // namespace

// Text grows here until the outermost element closes, and then Deliver passes it on. With neither
// a stream nor a document writer set, it stays for WriterText. Both targets are borrowed: deleting
// the writer does not release them.
struct VeldsparWriter {
    TextBuffer text;
    std::vector<OpenElement> open;
    ErrorStore error;
    // Where a finished flow goes: an output stream of the program, or a
    // document writer object (as the markup of the element being written).
    void* stream = nullptr;
    // Word 2 of this table writes bytes and word 3 flushes the stream.
    const WadrelWord* streamTable = nullptr;
    void* documentWriter = nullptr;
    // Set when the stream refuses part of a flow and not cleared again, so the loss still shows in
    // WriterComplete and FinishWriter.
    bool failed = false;
};

namespace {

// The record lives in the writer and replaces the one before it, so it must be read before the
// next failure and before the writer is released.
QELTError* WriterFail(VeldsparWriter& w, int64_t number, const std::string& message)
{
    return w.error.set(xqelt::kQELTErrorWriter, number, "text flow writer: " + message);
}

// Writes the entries of a private set in their stored order. On failure the attributes already
// added stay in the text, and Write cuts them off again at its mark.
bool AppendPrivateAttributes(VeldsparWriter& w, const Event& e, void* set, std::string& bad)
{
    if (set == nullptr) {
        return true;
    }
    const WadrelWord* t = privattrs::Table();
    int32_t count = 0;
    reinterpret_cast<privattrs::CountFn>(const_cast<void*>(t[privattrs::kCount]))(set, &count);
    for (int32_t k = 0; k < count; ++k) {
        const char* name = nullptr;
        const char* value = nullptr;
        reinterpret_cast<privattrs::AtFn>(const_cast<void*>(t[privattrs::kAt]))(set, k, &name, &value);
        const std::string_view n = name != nullptr ? name : "";
        const std::string_view v = value != nullptr ? value : "";
        // A name equal to a member's would come back as that member, or give the element the same
        // attribute twice. When the value is what XML cannot carry, the message still gets the
        // attribute's name.
        if (!events::IsXmlName(n) || IsMemberName(e, n) || !events::IsXmlText(v)) {
            bad = std::string(n);
            return false;
        }
        w.text += ' ';
        w.text += n;
        w.text += "=\"";
        AppendEscapedAttribute(w.text, v);
        w.text += '"';
    }
    return true;
}

// The texts a record starts with; a reader that meets none leaves them.
const char* InitialText(const char* name)
{
    static const char* const kInitial[][2] = {
        {"fontFamily", "Arial"}, {"locale", "en"}, {"paragraphText", ""}, {"groupText", "undefined"}};
    // For a name outside this list the result is null, so AppendMembers writes such a text even
    // when it is empty and leaves out only a null one.
    for (const auto& entry : kInitial) {
        if (std::strcmp(name, entry[0]) == 0) {
            return entry[1];
        }
    }
    return nullptr;
}

// The closing quote is left to the caller, which may first add a percent sign to the value.
void OpenAttribute(TextBuffer& out, const char* name)
{
    out += ' ';
    out += name;
    out += "=\"";
}

// Keeps the spelling the number was read with, as long as that text still matches the value. If a
// client changed the value and left the old text, the value wins.
void AppendRealText(TextBuffer& out, const RealRecord* r)
{
    if (r == nullptr) {
        out += '0';
        return;
    }
    if (r->hasText() && events::TextMatchesReal(r->text, r->value)) {
        out += r->text;
    } else {
        events::AppendReal(out, r->value);
    }
}

// A record with a text counts as different even at the initial value, so an attribute that was
// spelled out in the input is written again. A null record counts as 0. The negated comparison
// makes a NaN count as different.
bool RealDiffers(const RealRecord* r, double initial)
{
    if (r == nullptr) {
        return initial != 0;
    }
    return r->hasText() || !(r->value == initial);
}

// The members of a start or leaf as attributes; false with `bad` naming a
// text that XML cannot carry.
bool AppendMembers(VeldsparWriter& w, const Event& e, const CArg* cells, std::string& bad)
{
    // Cells run parallel to the parameters, but some members span several: a real with its percent
    // mark, a shift code with its real, and a colour with three parts. Those cases advance the
    // index themselves. A member at its initial value is left out, which works because
    // Reader::fill starts from the same initial values.
    TextBuffer& out = w.text;
    for (int i = 0; i < e.count; ++i) {
        const Param& p = e.params[i];
        const CArg& a = cells[i];
        switch (p.kind) {
        case Kind::Text: {
            const char* s = static_cast<const char*>(a.p);
            // An unknown tag's name is its element's; a text at its initial
            // value is left out (absent, it reads back as that value).
            if (s == nullptr || e.shape == Shape::UnknownStart) {
                break;
            }
            if (const char* initial = InitialText(p.name); initial != nullptr && std::strcmp(s, initial) == 0) {
                break;
            }
            if (!events::IsXmlText(s)) {
                bad = p.name;
                return false;
            }
            OpenAttribute(out, p.name);
            AppendEscapedAttribute(out, s);
            out += '"';
            break;
        }
        case Kind::Real: {
            const auto* r = static_cast<const RealRecord*>(a.p);
            const bool percent = i + 1 < e.count && e.params[i + 1].kind == Kind::Percent;
            const bool isPercent = percent && cells[i + 1].i == 1;
            // The percent mark alone can force the attribute out. If a mark with initial value 0
            // is set to 1 on a null record, the result is "0%"; without this test the mark would
            // be lost.
            const bool percentDiffers = percent && (isPercent ? 1.0 : 0.0) != e.params[i + 1].initial;
            if (RealDiffers(r, p.initial) || percentDiffers) {
                OpenAttribute(out, p.name);
                AppendRealText(out, r);
                if (isPercent) {
                    out += '%';
                }
                out += '"';
            }
            // The percent cell was used together with the real, so the loop must not visit it
            // again.
            if (percent) {
                ++i;
            }
            break;
        }
        case Kind::ShiftCode: {
            // The code, then the real of the shift.
            const int64_t code = int32_t(a.i);
            const auto* r = i + 1 < e.count ? static_cast<const RealRecord*>(cells[i + 1].p) : nullptr;
            const Param& shift = e.params[i + 1];
            // The percent code is not written as a number; the "%" after the shift stands for it,
            // and the reader sets the code again from that sign.
            if (code != 0 && code != kBaselineShiftPercent) {
                OpenAttribute(out, "baselineShiftCode");
                AppendInteger(out, code);
                out += '"';
            }
            // With the percent code the shift is written even at its initial value, since
            // otherwise nothing in the element would carry the code.
            if (code == kBaselineShiftPercent || RealDiffers(r, shift.initial)) {
                OpenAttribute(out, shift.name);
                AppendRealText(out, r);
                if (code == kBaselineShiftPercent) {
                    out += '%';
                }
                out += '"';
            }
            ++i;
            break;
        }
        case Kind::Code:
        case Kind::Auto:
            // Just the low 32 bits of the cell are compared and written, so what the upper half
            // holds does not matter.
            if (double(int32_t(a.i)) != p.initial) {
                OpenAttribute(out, p.name);
                AppendInteger(out, int32_t(a.i));
                out += '"';
            }
            break;
        case Kind::Bool:
            // Exactly 1 means true. Any other number, 2 included, is treated as false.
            if ((int32_t(a.i) == 1 ? 1.0 : 0.0) != p.initial) {
                OpenAttribute(out, p.name);
                out += int32_t(a.i) == 1 ? "true" : "false";
                out += '"';
            }
            break;
        case Kind::Flag:
            if (int32_t(a.i) == 1) {
                out += " flag=\"true\"";
            }
            break;
        case Kind::Red: {
            // Parts 255, 128 and 0 give "#FF8000". Black is left out, so an absent colour stands
            // for three zeros.
            const int32_t r = Low8(a.i), g = Low8(cells[i + 1].i), b = Low8(cells[i + 2].i);
            if ((r | g | b) != 0) {
                OpenAttribute(out, p.name);
                out += '#';
                AppendHex2(out, r);
                AppendHex2(out, g);
                AppendHex2(out, b);
                out += '"';
            }
            i += 2;
            break;
        }
        case Kind::Handle:
            if (!AppendPrivateAttributes(w, e, const_cast<void*>(a.p), bad)) {
                return false;
            }
            break;
        // Kinds without an attribute of their own write nothing here.
        default:
            break;
        }
    }
    return true;
}

// A flow that has ended goes where the writer sends its flows.
QELTError* Deliver(VeldsparWriter& w)
{
    // The end of an inner element stops here; a flow is passed on whole, when its outermost
    // element has closed.
    if (!w.open.empty()) {
        return nullptr;
    }
    if (w.documentWriter != nullptr) {
        // The text is copied and the buffer emptied before the call, so the writer is ready for
        // the next flow whatever the document writer answers.
        const std::string copy(w.text.view());
        w.text.resize(0);
        CArg cells[2];
        cells[0].p = copy.c_str();
        cells[1].i = int64_t(copy.size());
        return events::WriteXmlEvent(w.documentWriter, 112, cells, nullptr);
    }
    // Without a target the buffer is not emptied, and a second flow is added after the first.
    if (w.stream != nullptr && w.streamTable != nullptr) {
        auto write = WordAs<outstream::WriteFn>(w.streamTable[2]);
        size_t done = 0;
        const std::string_view view = w.text.view();
        const int32_t status =
            write(w.stream, reinterpret_cast<const uint8_t*>(view.data()), view.size(), &done);
        // The view keeps its length after the buffer is emptied, so the test below still compares
        // with the size of the whole flow.
        w.text.resize(0);
        if (status != 0 || done != view.size()) {
            w.failed = true;
            return WriterFail(w, kWriterErrOutput, "the output stream took only part of the flow");
        }
    }
    return nullptr;
}

// Checks and writes one event. An event refused for its nesting, name or text leaves the text and
// the stack of open elements as they were, so the caller may go on with a correct one.
QELTError* Write(VeldsparWriter& w, int word, const CArg* cells)
{
    const Event& e = *EventOf(word);
    std::string bad;
    switch (e.shape) {
    case Shape::Control:
        return nullptr;
    case Shape::Start:
    case Shape::Leaf:
    case Shape::UnknownStart: {
        std::string name = e.element;
        if (e.shape == Shape::UnknownStart) {
            const char* tag = static_cast<const char*>(cells[0].p);
            name = tag != nullptr ? tag : "";
            // An unknown tag with the name of a known element would be read back as that element's
            // event, so the name is refused. A null name becomes empty and fails the first test.
            if (!events::IsXmlName(name) || WordForElement(name) != 0) {
                return WriterFail(w, kWriterErrBadName, "\"" + name + "\" cannot name an unknown tag");
            }
        }
        // Word 3 begins the flow and needs an empty stack; any other start or leaf needs an open
        // element around it.
        if (word == 3 ? !w.open.empty() : w.open.empty()) {
            return WriterFail(w, kWriterErrNesting,
                              word == 3 ? "a text flow inside another" : "<" + name + "> outside a text flow");
        }
        // Remembers where the element begins, so a member that fails half way through can be taken
        // back together with the tag.
        const size_t mark = w.text.size();
        w.text += '<';
        w.text += name;
        if (!AppendMembers(w, e, cells, bad)) {
            w.text.resize(mark);
            return WriterFail(w, kWriterErrBadText, "<" + name + ">: \"" + bad + "\" cannot be written as XML");
        }
        if (e.shape == Shape::Leaf) {
            w.text += "/>";
            return nullptr;
        }
        w.text += '>';
        // The element is recorded only after its members were written, so a refused start needs no
        // end.
        w.open.push_back(OpenElement{name, e.shape == Shape::Start ? word : 0});
        return nullptr;
    }
    case Shape::End:
    case Shape::UnknownEnd: {
        std::string name = e.element;
        if (e.shape == Shape::UnknownEnd) {
            const char* tag = static_cast<const char*>(cells[0].p);
            name = tag != nullptr ? tag : "";
        }
        // An end must match the innermost open element both in name and in being known or unknown,
        // so the unknown end event cannot close a known element.
        if (w.open.empty() || w.open.back().name != name ||
            (e.shape == Shape::UnknownEnd) != (w.open.back().startWord == 0)) {
            return WriterFail(w, kWriterErrNesting,
                              "</" + name + "> does not close " +
                                  (w.open.empty() ? std::string("anything") : "<" + w.open.back().name + ">"));
        }
        // The element must leave the stack before Deliver runs, because an empty stack is how
        // Deliver recognises the end of the flow.
        w.open.pop_back();
        w.text += "</";
        w.text += name;
        w.text += '>';
        return Deliver(w);
    }
    case Shape::Text:
    case Shape::CData: {
        const char* s = static_cast<const char*>(cells[0].p);
        // Null and empty texts are accepted anywhere, even outside a flow, and write nothing.
        if (s == nullptr || *s == '\0') {
            return nullptr;
        }
        if (w.open.empty()) {
            return WriterFail(w, kWriterErrNesting, "text outside a text flow");
        }
        if (!events::IsXmlText(s)) {
            return WriterFail(w, kWriterErrBadText, "the text cannot be written as XML");
        }
        const std::string_view v(s);
        if (e.shape == Shape::Text) {
            AppendEscapedContent(w.text, v);
            return nullptr;
        }
        // A section cannot hold "]]>", and a carriage return in it would be
        // read as a line feed: both are written between two sections. No
        // section is left empty: an empty one reads as nothing, and the
        // text would write differently the second time.
        bool open = false;
        // Opens a section only when there is something to put in it, so a text that is just a
        // carriage return gives the character reference and no section.
        auto put = [&](std::string_view part) {
            if (!open)
                w.text += "<![CDATA[";
            open = true;
            w.text += part;
        };
        auto close = [&] {
            if (open)
                w.text += "]]>";
            open = false;
        };
        // For "a]]>b" the first section holds "a]]" and the second ">b", so the closing mark does
        // not occur inside either. The two skipped characters were already written by the branch.
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\r') {
                close();
                w.text += "&#13;";
            } else if (v.compare(i, 3, "]]>") == 0) {
                put("]]");
                close();
                put(">");
                i += 2;
            } else {
                put(v.substr(i, 1));
            }
        }
        close();
        return nullptr;
    }
    }
    return nullptr;
}

// Receives each call made through the writer table, with the arguments already packed into cells.
struct WriterSink {
    static QELTError* handle(void* writer, int word, const CArg* cells)
    {
        // Release is handled before the null test, which is harmless since deleting null does
        // nothing.
        if (word == 2) {
            // Releases the writer object (the second argument is unused).
            delete static_cast<VeldsparWriter*>(writer);
            return nullptr;
        }
        if (writer == nullptr) {
            return nullptr;
        }
        // The caller is a client behind a function table, so lack of memory is turned into an
        // error record here and does not cross that border as an exception.
        try {
            return Write(*static_cast<VeldsparWriter*>(writer), word, cells);
        } catch (const std::bad_alloc&) {
            return WriterFail(*static_cast<VeldsparWriter*>(writer), kWriterErrOutput, "out of memory");
        }
    }
};

}  // namespace

// One table serves all writers, built on the first call. It holds no state, because each word
// receives its writer as the first argument.
const WadrelWord* WriterTable()
{
    static const WadrelWord* table = [] {
        static WadrelWord words[kTableLength];
        FillPackingTable<WriterSink>(words);
        return words;
    }();
    return table;
}

// This writer has no target, so its text is collected for WriterText. Like the other two kinds it
// is released by word 2 of the writer table.
void* NewWriter()
{
    return new VeldsparWriter();
}

// The stream and its table are not copied and must stay valid until the last flow has ended and
// FinishWriter has flushed.
void* NewStreamWriter(void* stream, const WadrelWord* streamTable)
{
    auto* w = new VeldsparWriter();
    w->stream = stream;
    w->streamTable = streamTable;
    return w;
}

// Each finished flow is sent to the document writer as event 112, so that writer must outlive the
// last flow.
void* NewDocumentBoundWriter(void* documentWriter)
{
    auto* w = new VeldsparWriter();
    w->documentWriter = documentWriter;
    return w;
}

// The pointer leads into the writer's own buffer and must be fetched again after further writing.
// For a writer with a target the buffer is empty once a flow was delivered.
const char* WriterText(const void* writer, size_t* size)
{
    const auto* w = static_cast<const VeldsparWriter*>(writer);
    if (size != nullptr) {
        *size = w != nullptr ? w->text.size() : 0;
    }
    return w != nullptr ? w->text.data() : "";
}

// Also true for a writer that has not written anything; it tells that nothing is open and no
// output was lost.
bool WriterComplete(const void* writer)
{
    const auto* w = static_cast<const VeldsparWriter*>(writer);
    return w != nullptr && w->open.empty() && !w->failed;
}

QELTError* FinishWriter(void* writer)
{
    auto* w = static_cast<VeldsparWriter*>(writer);
    if (w == nullptr) {
        return nullptr;
    }
    // An unclosed element is reported first, as its flow was not delivered at all.
    if (!w->open.empty()) {
        return WriterFail(*w, kWriterErrNesting, "<" + w->open.back().name + "> was not closed");
    }
    if (w->failed) {
        // Returns the stored record again, so a caller that passed over the error of an end event
        // still learns of it here.
        return &w->error.record;
    }
    if (w->stream != nullptr && w->streamTable != nullptr) {
        WordAs<outstream::FlushFn>(w->streamTable[3])(w->stream);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The parse

namespace {

// Reader error numbers (kind 1).
constexpr int64_t kReaderErrBadValue = 15;
constexpr int64_t kReaderErrTooDeep = 20;
// Also used when the parse runs out of memory.
constexpr int64_t kReaderErrTooLarge = 21;
constexpr int64_t kReaderErrDoctype = 22;
constexpr int64_t kReaderErrRoot = 23;
// Covers a reader table that is too short and a parser context that could not be made.
constexpr int64_t kReaderErrTable = 26;

// One store per thread lets a record outlive the Reader that made it, until the next failure on
// the same thread.
thread_local ErrorStore tParseErrors;

// Silences libxml2's generic messages while a parse runs, as errors are collected through OnError
// instead. A null function on the way out puts the library's default output back.
struct QuietErrors {
    QuietErrors() { xmlSetGenericErrorFunc(nullptr, &Ignore); }
    ~QuietErrors() { xmlSetGenericErrorFunc(nullptr, nullptr); }
    static void Ignore(void*, const char*, ...) {}
};

// The word tells how the end is handled: above 0 it names the start event, 0 is an unknown tag,
// and -1 is a leaf, which may hold nothing and ends without a call. The flag is kept because the
// end event receives it too.
struct Frame {
    std::string element;
    int word = 0;  // the start event; 0 for an unknown tag
    int32_t flag = 0;
};

// Drives one parse. The static functions receive libxml2's callbacks and pass them to start, text
// and end, which check the structure and call the client's table. Text is gathered in m_text until
// a tag or a change of text kind sends it out. The first failure is kept in m_result, and from
// then on the callbacks do nothing more for the client.
class Reader {
public:
    Reader(const WadrelWord* table, void* client) : m_table(table), m_client(client) {}
    QELTError* parse(const char* data, size_t size);

    static void OnStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                        int nbAttributes, int, const xmlChar** attributes)
    {
        auto* self = static_cast<Reader*>(ctx);
        const std::string name = reinterpret_cast<const char*>(localname);
        // Names with a namespace prefix have no place in a text flow.
        if (prefix != nullptr) {
            self->fail(kReaderErrBadValue, "<" + std::string(reinterpret_cast<const char*>(prefix)) + ":" + name +
                                               ">: a text flow names no namespace prefix");
            return;
        }
        self->m_attrs.clear();
        for (int i = 0; i < nbAttributes; ++i) {
            // libxml2 passes five pointers per attribute: local name, prefix, namespace, and the
            // begin and end of the value. The value has no closing zero, so its length comes from
            // the last two. Everything is copied because the pointers are good only during the
            // callback.
            const xmlChar** a = attributes + 5 * i;
            std::string attrName = reinterpret_cast<const char*>(a[0]);
            if (a[1] != nullptr) {
                self->fail(kReaderErrBadValue, "<" + name + ">: attribute " +
                                                   reinterpret_cast<const char*>(a[1]) + ":" + attrName +
                                                   " names a namespace prefix");
                return;
            }
            self->m_attrs.emplace_back(std::move(attrName),
                                       std::string(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3])));
        }
        self->start(name);
    }
    static void OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { static_cast<Reader*>(ctx)->end(); }
    // One run of text may arrive in several pieces; text joins them before the client sees
    // anything.
    static void OnCharacters(void* ctx, const xmlChar* ch, int len)
    {
        static_cast<Reader*>(ctx)->text(reinterpret_cast<const char*>(ch), size_t(len), false);
    }
    static void OnCData(void* ctx, const xmlChar* ch, int len)
    {
        static_cast<Reader*>(ctx)->text(reinterpret_cast<const char*>(ch), size_t(len), true);
    }
    // Called when the parser meets a document type declaration, so the parse ends before any
    // entity declared there could be used.
    static void OnDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        static_cast<Reader*>(ctx)->fail(kReaderErrDoctype, "a document type declaration is not allowed");
    }
    static xmlEntityPtr OnGetEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }
    static void OnError(void* ctx, xmlErrorPtr error)
    {
        auto* self = static_cast<Reader*>(ctx);
        if (self->m_parserError.Take(error)) {
            xmlStopParser(self->m_ctxt);
        }
    }

private:
    bool stopped() const { return m_result != nullptr; }
    // Without a parser context, before it is made or after it is freed, the line is 0.
    int line() const { return m_ctxt != nullptr ? xmlSAX2GetLineNumber(m_ctxt) : 0; }
    void fail(int64_t number, const std::string& what)
    {
        // Only the first failure counts; later ones are usually its consequences. The function
        // does not end its caller, which has to return by itself.
        if (m_result != nullptr) {
            return;
        }
        std::string where = "text flow line " + std::to_string(line()) + ": " + what;
        if (!m_frames.empty()) {
            where += " (in element <" + m_frames.back().element + ">)";
        }
        m_result = tParseErrors.set(xqelt::kQELTErrorReader, number, where, line());
        if (m_ctxt != nullptr) {
            xmlStopParser(m_ctxt);
        }
    }
    void badValue(const std::string& element, const std::string& name, const std::string& value)
    {
        // The value is cut to 64 bytes to keep the message short when an attribute is long.
        fail(kReaderErrBadValue, "<" + element + ">: \"" + value.substr(0, 64) + "\" is no value of " + name);
    }
    // Calls one word of the client's table. An error from the client becomes the result of the
    // whole parse unchanged, without a line number added here. The result false tells the caller
    // to stop.
    bool call(int word, const CArg* cells)
    {
        QELTError* r = InvokerFor(word)(m_table[word], m_client, cells);
        if (r != nullptr && m_result == nullptr) {
            m_result = r;
            if (m_ctxt != nullptr) {
                xmlStopParser(m_ctxt);
            }
        }
        return r == nullptr;
    }
    // Sends the gathered text as word 26 for a section or 25 for plain text, then empties it. No
    // call is made for an empty text, and false means that the parse has ended.
    bool flush()
    {
        if (m_text.empty() || stopped()) {
            m_text.clear();
            return !stopped();
        }
        CArg cell;
        cell.p = m_text.c_str();
        const bool ok = call(m_textIsCData ? 26 : 25, &cell);
        m_text.clear();
        return ok;
    }
    void text(const char* ch, size_t len, bool cdata)
    {
        // Text outside the root element, such as the line breaks around it, is dropped.
        if (stopped() || m_frames.empty()) {
            return;
        }
        // A change between plain text and a section sends out what was gathered, so the client can
        // tell the two apart and gets them in order.
        if (!m_text.empty() && cdata != m_textIsCData && !flush()) {
            return;
        }
        m_textIsCData = cdata;
        // Tested before appending, so the gathered text does not grow beyond the limit however
        // many pieces arrive.
        if (m_text.size() + len > kMaxTextBytes) {
            fail(kReaderErrTooLarge, "a text is longer than " + std::to_string(kMaxTextBytes) + " bytes");
            return;
        }
        m_text.append(ch, len);
    }
    void start(const std::string& element);
    void end();
    bool fill(const Event& e, const std::string& element, CArg* cells, int32_t& flag);

    const WadrelWord* m_table;
    void* m_client;
    xmlParserCtxtPtr m_ctxt = nullptr;
    // Not owned: the record belongs to this thread's store or to the client.
    QELTError* m_result = nullptr;
    events::ParserError m_parserError;
    std::vector<Frame> m_frames;
    std::vector<std::pair<std::string, std::string>> m_attrs;
    std::string m_text;
    bool m_textIsCData = false;
    // Stays set after the root has closed, so a second root is refused, and an input without any
    // root is noticed at the end.
    bool m_rootSeen = false;
    // One call's argument storage.
    std::deque<RealRecord> m_reals;
    // Cells hold pointers to these entries. A deque does not move its elements when more are added
    // at the end, whereas a growing vector would leave those pointers dangling.
    std::deque<std::string> m_texts;
};

// Builds the cells of a start or leaf from the element's attributes: the
// members at their initial values first, then each attribute; attributes
// that are no member go into a private set of the call.
bool Reader::fill(const Event& e, const std::string& element, CArg* cells, int32_t& flag)
{
    // Clearing ends the life of what the previous call's cells pointed to, so a client must copy
    // what it wants to keep.
    m_reals.clear();
    m_texts.clear();
    flag = 0;
    int handleAt = -1;
    for (int i = 0; i < e.count; ++i) {
        const Param& p = e.params[i];
        switch (p.kind) {
        case Kind::Real: {
            RealRecord& r = m_reals.emplace_back();
            r.value = p.initial;
            cells[i].p = &r;
            break;
        }
        case Kind::Text:
        case Kind::Reserved:
        case Kind::Handle:
            cells[i].p = nullptr;
            if (p.kind == Kind::Handle) {
                handleAt = i;
            }
            break;
        default:
            cells[i].p = nullptr;
            cells[i].i = int64_t(p.initial);
            break;
        }
    }
    // Compares the kind as well as the name. For a colour, whose parts follow one another,
    // searching for Kind::Red gives the index of the first part.
    auto find = [&](std::string_view name, Kind kind) {
        for (int i = 0; i < e.count; ++i) {
            if (e.params[i].kind == kind && name == e.params[i].name) {
                return i;
            }
        }
        return -1;
    };
    std::vector<const std::pair<std::string, std::string>*> extra;
    for (const auto& attr : m_attrs) {
        const std::string& name = attr.first;
        const std::string& value = attr.second;
        if (value.size() > kMaxTextBytes) {
            fail(kReaderErrTooLarge, "attribute \"" + name + "\" is longer than " + std::to_string(kMaxTextBytes) +
                                         " bytes");
            return false;
        }
        if (name == "flag" && find("flag", Kind::Flag) >= 0) {
            if (value != "true" && value != "false") {
                badValue(element, name, value);
                return false;
            }
            // Stored twice: in the cell for the start event and in flag, which goes into the frame
            // for the end event.
            flag = value == "true" ? 1 : 0;
            cells[find("flag", Kind::Flag)].i = flag;
            continue;
        }
        if (name == "baselineShiftCode" && find("baselineShift", Kind::ShiftCode) >= 0) {
            int64_t code = 0;
            if (!events::ParseInteger(value, INT32_MIN, INT32_MAX, code)) {
                badValue(element, name, value);
                return false;
            }
            const int at = find("baselineShift", Kind::ShiftCode);
            // A percent shift overrides an explicit code in either order: if it came first the
            // code is ignored here, and if it comes later it overwrites the code.
            if (cells[at].i != kBaselineShiftPercent) {
                cells[at].i = code;
            }
            continue;
        }
        if (int i = find(name, Kind::Text); i >= 0) {
            // Points into m_attrs, which stays unchanged until the next start tag, well after the
            // client's call.
            cells[i].p = value.c_str();
            continue;
        }
        if (int i = find(name, Kind::Real); i >= 0) {
            std::string_view number(value);
            const bool percent = !number.empty() && number.back() == '%';
            if (percent) {
                number.remove_suffix(1);
            }
            // A percent sign is allowed in two places: on a real followed by a percent mark, and
            // on the real after a shift code. Elsewhere it makes the value invalid. "120%" gives
            // the number 120 and the mark 1.
            const bool takesPercent = i + 1 < e.count && e.params[i + 1].kind == Kind::Percent;
            const bool shift = i > 0 && e.params[i - 1].kind == Kind::ShiftCode;
            double v = 0;
            if ((percent && !takesPercent && !shift) || !events::ParseReal(number, v)) {
                badValue(element, name, value);
                return false;
            }
            auto* r = const_cast<RealRecord*>(static_cast<const RealRecord*>(cells[i].p));
            r->value = v;
            // The spelling is kept without the percent sign, so AppendRealText can repeat it and
            // add the sign itself.
            r->text = m_texts.emplace_back(number).c_str();
            // Without a sign the mark is set to 0 explicitly, since its initial value may be 1.
            if (takesPercent) {
                cells[i + 1].i = percent ? 1 : 0;
            }
            if (shift && percent) {
                cells[i - 1].i = kBaselineShiftPercent;
            }
            continue;
        }
        if (int i = find(name, Kind::Red); i >= 0) {
            int d[6] = {};
            // Needs "#" and exactly six digits: "#FF8000" gives 255, 128 and 0. The loop ends at
            // the first character that is no hex digit.
            bool ok = value.size() == 7 && value[0] == '#';
            for (int k = 0; ok && k < 6; ++k) {
                d[k] = HexDigit(value[size_t(k) + 1]);
                ok = d[k] >= 0;
            }
            if (!ok) {
                badValue(element, name, value);
                return false;
            }
            cells[i].i = d[0] * 16 + d[1];
            cells[i + 1].i = d[2] * 16 + d[3];
            cells[i + 2].i = d[4] * 16 + d[5];
            continue;
        }
        if (int i = find(name, Kind::Bool); i >= 0) {
            // Only the two words are taken; "1" or "TRUE" is a bad value.
            if (value != "true" && value != "false") {
                badValue(element, name, value);
                return false;
            }
            cells[i].i = value == "true" ? 1 : 0;
            continue;
        }
        int i = find(name, Kind::Code);
        if (i < 0) {
            i = find(name, Kind::Auto);
        }
        if (i >= 0) {
            int64_t code = 0;
            if (!events::ParseInteger(value, INT32_MIN, INT32_MAX, code)) {
                badValue(element, name, value);
                return false;
            }
            cells[i].i = code;
            continue;
        }
        // Storing the address is fine here, as m_attrs is not changed before the set is filled.
        extra.push_back(&attr);
    }
    if (!extra.empty()) {
        // An event without a handle parameter has nowhere to put unknown attributes, so the first
        // of them ends the parse.
        if (handleAt < 0) {
            fail(kReaderErrBadValue, "<" + element + "> takes no attribute \"" + extra.front()->first + "\"");
            return false;
        }
        // A set is made only when there is something to put in it, so a client sees a null handle
        // otherwise. Reader::start releases it after the call.
        const WadrelWord* t = privattrs::Table();
        void* set = nullptr;
        reinterpret_cast<privattrs::CreateFn>(const_cast<void*>(t[privattrs::kCreate]))(&set);
        for (const auto* a : extra) {
            reinterpret_cast<privattrs::SetFn>(const_cast<void*>(t[privattrs::kSet]))(set, a->first.c_str(),
                                                                                        a->second.c_str());
        }
        cells[handleAt].p = set;
    }
    return true;
}

// Handles one start tag: sends out the text before it, checks its place, fills the cells, and
// calls the client. A frame is pushed for leaves too, so that each end tag finds its match.
void Reader::start(const std::string& element)
{
    if (stopped()) {
        return;
    }
    // Must come before the flush, or text standing inside a leaf would be sent to the client as if
    // it were allowed.
    if (!m_frames.empty() && m_frames.back().word == -1) {
        fail(kReaderErrBadValue, "<" + m_frames.back().element + "> holds no element");
        return;
    }
    if (!flush()) {
        return;
    }
    // Leaves and unknown tags count towards the depth as well.
    if (m_frames.size() >= size_t(kMaxDepth)) {
        fail(kReaderErrTooDeep, "more than " + std::to_string(kMaxDepth) + " elements are open");
        return;
    }
    int word = WordForElement(element);
    if (m_frames.empty()) {
        // Word 3 is accepted once and only as the outermost element, the same rule that the writer
        // keeps.
        if (word != 3 || m_rootSeen) {
            fail(kReaderErrRoot, "a text flow begins with <TextFlow>, not <" + element + ">");
            return;
        }
        m_rootSeen = true;
    } else if (word == 3) {
        fail(kReaderErrRoot, "a text flow inside another");
        return;
    }
    // Room for 128 cells, which is the most that the description of an event may hold.
    std::array<CArg, 128> cells{};
    int32_t flag = 0;
    // Unknown tags share event 27, whose cells are the name and the private set.
    const Event* e = word != 0 ? EventOf(word) : EventOf(27);
    if (word == 0) {
        // An unknown tag: its name, then its attributes as a private set.
        m_texts.clear();
        cells[0].p = m_texts.emplace_back(element).c_str();
    }
    if (word != 0) {
        if (!fill(*e, element, cells.data(), flag)) {
            return;
        }
    } else {
        const WadrelWord* t = privattrs::Table();
        void* set = nullptr;
        for (const auto& a : m_attrs) {
            if (a.second.size() > kMaxTextBytes) {
                fail(kReaderErrTooLarge, "attribute \"" + a.first + "\" is too long");
                return;
            }
            if (set == nullptr) {
                reinterpret_cast<privattrs::CreateFn>(const_cast<void*>(t[privattrs::kCreate]))(&set);
            }
            reinterpret_cast<privattrs::SetFn>(const_cast<void*>(t[privattrs::kSet]))(set, a.first.c_str(),
                                                                                        a.second.c_str());
        }
        cells[1].p = set;
    }
    void* set = nullptr;
    // Finds the set again through the handle cell, which works alike for known events and unknown
    // tags.
    for (int i = 0; i < e->count; ++i) {
        if (e->params[i].kind == Kind::Handle) {
            set = const_cast<void*>(cells[size_t(i)].p);
        }
    }
    const int callWord = word != 0 ? word : 27;
    if (e->shape != Shape::Leaf) {
        m_frames.push_back(Frame{element, word, flag});
    }
    call(callWord, cells.data());
    // The set is released whether or not the client returned an error. Its handle is thus good
    // only during the call, and a client must copy the entries it needs.
    if (set != nullptr) {
        reinterpret_cast<privattrs::ReleaseFn>(const_cast<void*>(privattrs::Table()[privattrs::kRelease]))(set);
    }
    if (e->shape == Shape::Leaf) {
        // A leaf's end comes without a call; it is still an element.
        m_frames.push_back(Frame{element, -1, 0});
    }
}

void Reader::end()
{
    if (stopped() || m_frames.empty()) {
        return;
    }
    // A copy, because the frame is popped before its word and flag are used.
    const Frame f = m_frames.back();
    // Even white space between the two tags of a leaf is refused. The text before the leaf was
    // already sent at its start, so what is gathered now lies inside it.
    if (f.word == -1 && !m_text.empty()) {
        // Text inside a leaf element has no place in a text flow.
        fail(kReaderErrBadValue, "<" + f.element + "> holds no text");
        return;
    }
    // The last text of the element must reach the client before its end event.
    if (f.word != -1 && !flush()) {
        return;
    }
    m_frames.pop_back();
    if (f.word == -1) {
        return;
    }
    CArg cells[2];
    if (f.word == 0) {
        m_texts.clear();
        // The name is stored in m_texts so that the pointer stays valid while event 28 is called.
        cells[0].p = m_texts.emplace_back(f.element).c_str();
        call(28, cells);
        return;
    }
    const int endWord = EndWordOf(f.word);
    // The end event receives the same flag as its start, although the end tag itself carries no
    // attributes.
    cells[0].i = f.flag;
    call(endWord, cells);
}

QELTError* Reader::parse(const char* data, size_t size)
{
    const QuietErrors quiet;
    ErrorStore& s = tParseErrors;
    // Word 0 of a table holds its length. Checking it first means that no word beyond the client's
    // table is called later.
    if (m_table == nullptr || reinterpret_cast<uintptr_t>(m_table[0]) < uintptr_t(kTableLength)) {
        return s.set(xqelt::kQELTErrorReader, kReaderErrTable,
                     "text flow: the reader table is shorter than " + std::to_string(kTableLength) + " words");
    }
    if (size > kMaxInputBytes) {
        return s.set(xqelt::kQELTErrorReader, kReaderErrTooLarge,
                     "text flow: the input is larger than " + std::to_string(kMaxInputBytes) + " bytes");
    }
    xmlSAXHandler sax;
    // Callbacks left at null are skipped by libxml2, so comments and processing instructions do
    // not reach the client.
    std::memset(&sax, 0, sizeof(sax));
    // Without this mark libxml2 would not use the namespace-aware element callbacks or the
    // structured error callback.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &Reader::OnStart;
    sax.endElementNs = &Reader::OnEnd;
    sax.characters = &Reader::OnCharacters;
    // White space goes the same way as other text, so none of it is lost inside a flow.
    sax.ignorableWhitespace = &Reader::OnCharacters;
    sax.cdataBlock = &Reader::OnCData;
    sax.internalSubset = &Reader::OnDoctype;
    sax.getEntity = &Reader::OnGetEntity;
    sax.serror = &Reader::OnError;
    m_ctxt = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, "text flow");
    if (m_ctxt == nullptr) {
        return s.set(xqelt::kQELTErrorReader, kReaderErrTable, "text flow: the parser could not be made");
    }
    xmlCtxtUseOptions(m_ctxt, XML_PARSE_NONET | XML_PARSE_NOENT);
    // The condition is handed over so that feeding can end early after a failure of our own or an
    // error of the parser.
    const bool wellFormed =
        events::PushInChunks(m_ctxt, data, size, [this] { return m_result != nullptr || m_parserError.code != 0; });
    xmlFreeParserCtxt(m_ctxt);
    // From here on line() gives 0 and does not touch the freed context.
    m_ctxt = nullptr;
    // A failure of our own or of the client comes before a parser error, since it is the reason
    // why the parser was stopped.
    if (m_result != nullptr) {
        return m_result;
    }
    // Catches three cases: a reported error, input that is not well formed, and input without a
    // flow. When the parser gave no code, the error number is -1.
    if (m_parserError.code != 0 || !wellFormed || !m_rootSeen) {
        const std::string what = m_parserError.message.empty()
                                     ? std::string(m_rootSeen ? "malformed XML" : "no text flow")
                                     : m_parserError.message;
        std::string message = "text flow line " + std::to_string(m_parserError.line) + ": " + what;
        if (!m_frames.empty()) {
            message += " (in element <" + m_frames.back().element + ">)";
        }
        return s.set(xqelt::kQELTErrorXMLParser, m_parserError.code != 0 ? m_parserError.code : -1, message,
                     m_parserError.line);
    }
    return nullptr;
}

}  // namespace

// Returns null on success. Null data is treated as empty input, which fails because it holds no
// flow. An error record belongs to this thread's store or to the client, so it should be read
// before the next parse on the same thread.
QELTError* Parse(const char* data, size_t size, const WadrelWord* readerTable, void* client)
{
    try {
        Reader reader(readerTable, client);
        return reader.parse(data != nullptr ? data : "", data != nullptr ? size : 0);
    } catch (const std::bad_alloc&) {
        return tParseErrors.set(xqelt::kQELTErrorReader, kReaderErrTooLarge, "text flow: out of memory");
    }
}

}  // namespace wadrel::veldspar
