// The text-flow vocabulary of the document-folder format library: rich text
// as nested elements (the flow, divisions, paragraphs, spans, links, tcy
// runs, link formats, images, breaks, tabs, text and unknown tags).
//
// Writer table (interface 10) and reader table (handed by a client to a
// parse): 29 words, word 0 the count 29, words 1 to 28 the events below in
// this order. Each word takes the writer object (writing) or the client
// data (reading) first, then the event's C arguments, and answers an error
// record, null for success. The records of an event travel spread over
// argument blocks: the group block (12 arguments), the flow block (19), the
// paragraph block (13) and the leaf block (36).
//
// The XML the library writes and reads:
//   <TextFlow> <div> <p> <span> <a> <tcy> elements, <TextLayoutFormat/>,
//   <linkNormalFormat> <linkHoverFormat> <linkActiveFormat>, <br/>, <tab/>,
//   <img/>, text and CDATA sections, and any other element as an unknown tag.
// A block member is an attribute under its own name, written only when it
// differs from its initial value (or a real carries its text): reals as
// their text or shortest decimal, percentages with a trailing "%",
// booleans "true"/"false", colours "#RRGGBB" (the low 8 bits of each
// component), codes in decimal, a baseline shift keyword as
// "baselineShiftCode". The flag of a span or paragraph is the attribute
// "flag" of its start, which its end shares. Private attributes follow the
// members under their own names.
#pragma once

#include "wadrel/Wadrel.h"
#include "wadrel/WadrelEvents.h"

#include <cstddef>
#include <cstdint>

namespace xqelt {
class QELTError;
}

namespace wadrel::veldspar {

constexpr int kTableLength = 29;
// The baseline shift code that stands for a percentage shift.
constexpr int32_t kBaselineShiftPercent = 0x3FFFFFFF;

using wadrel::events::CArg;
using wadrel::events::RealRecord;

// Kinds of C arguments.
enum class Kind : uint8_t {
    Reserved,    // the leaf block's first pointer
    Text,        // const char*
    Real,        // const RealRecord*
    Code,        // int32
    Bool,        // int32, 1 or 0
    Percent,     // int32 after a real: 1 for a percentage
    Red,         // int32 colour components
    Green,
    Blue,
    ShiftCode,   // int32 baseline shift code
    Handle,      // private attribute set of interface 2, or null
    Flag,        // int32 flag of spans and paragraphs
    Auto,        // int32 number-or-automatic kind of an image size
    ErrorKind,   // int64 error kind (handleError)
    ErrorRecord, // const QELTError* (handleError)
    Opaque,      // const void* (preserveParser, the writer's release)
};

#define WV_GROUP_BLOCK(X)                                                                                       \
    X(Real, groupValue1, 0) X(Real, groupValue2, 1) X(Real, groupValue3, 1) X(Real, groupValue4, 0)             \
    X(Real, groupValue5, 0) X(Code, groupCode1, 0) X(Real, groupValue6, 1) X(Text, groupText, 0)                \
    X(Code, groupCode2, 0) X(Bool, groupFlag1, 1) X(Bool, groupFlag2, 0) X(Bool, groupFlag3, 0)

#define WV_FLOW_BLOCK(X)                                                                                        \
    X(Code, flowCode1, 0) X(Code, flowCode2, 0) X(Real, paddingLeft, 0) X(Code, flowCode3, 0)                   \
    X(Real, paddingRight, 0) X(Code, flowCode4, 0) X(Real, paddingTop, 0) X(Code, flowCode5, 0)                 \
    X(Real, paddingBottom, 0) X(Code, flowCode6, 0) X(Code, flowCode7, 0) X(Real, columnGap, 20)                \
    X(Code, flowCode8, 1) X(Code, flowCode9, 0) X(Code, flowCode10, 1) X(Real, columnWidth, 0)                  \
    X(Code, flowCode11, 1) X(Real, firstBaselineOffset, 0) X(Code, flowCode12, 0)

#define WV_PARAGRAPH_BLOCK(X)                                                                                   \
    X(Code, paragraphCode1, 0) X(Code, paragraphCode2, 0) X(Real, textIndent, 0)                                \
    X(Real, paragraphStartIndent, 0) X(Real, paragraphEndIndent, 0) X(Real, paragraphSpaceBefore, 0)            \
    X(Real, paragraphSpaceAfter, 0) X(Code, paragraphCode3, 0) X(Code, paragraphCode4, 0)                       \
    X(Code, paragraphCode5, 0) X(Code, paragraphCode6, 0) X(Code, paragraphCode7, 0) X(Text, paragraphText, 0)

#define WV_LEAF_BLOCK(X)                                                                                        \
    X(Reserved, reserved, 0) X(Text, fontFamily, 0) X(Real, fontSize, 12) X(Code, leafCode1, 0)                 \
    X(Code, leafCode2, 0) X(Code, leafCode3, 2) X(Real, lineHeight, 120) X(Percent, lineHeight, 1)              \
    X(Code, leafCode4, 0) X(Bool, leafFlag, 0) X(Red, color, 0) X(Green, color, 0) X(Blue, color, 0)            \
    X(Real, textAlpha, 1) X(Code, leafCode5, 2) X(Code, leafCode6, 0) X(Real, backgroundAlpha, 1)               \
    X(Code, leafCode7, 1) X(Red, backgroundColor, 0) X(Green, backgroundColor, 0)                               \
    X(Blue, backgroundColor, 0) X(ShiftCode, baselineShift, 0) X(Real, baselineShift, 0)                        \
    X(Code, leafCode8, 0) X(Code, leafCode9, 0) X(Code, leafCode10, 0) X(Code, leafCode11, 0)                   \
    X(Code, leafCode12, 0) X(Code, leafCode13, 1) X(Text, locale, 0) X(Code, leafCode14, 0)                     \
    X(Real, trackingLeft, 0) X(Percent, trackingLeft, 0) X(Real, trackingRight, 0)                              \
    X(Percent, trackingRight, 0) X(Code, leafCode15, 0)

#define WV_HANDLE(X) X(Handle, privateAttributes, 0)
#define WV_NONE(X)

// The events: word, name, element, shape, arguments after the first.
// Shapes: Control (no element), Start, End, Leaf (start and end in one),
// Text, CData, UnknownStart, UnknownEnd.
#define WV_EVENTS(E)                                                                                            \
    E(1, handleError, "", Control, X(ErrorKind, kind, 0) X(ErrorRecord, error, 0))                              \
    E(2, preserveParser, "", Control, X(Opaque, parser, 0))                                                     \
    E(3, startTextFlow, "TextFlow", Start,                                                                      \
      WV_GROUP_BLOCK(X) WV_FLOW_BLOCK(X) WV_PARAGRAPH_BLOCK(X) WV_LEAF_BLOCK(X) WV_HANDLE(X))                 \
    E(4, endTextFlow, "TextFlow", End, )                                                                        \
    E(5, start_div, "div", Start, WV_FLOW_BLOCK(X) WV_PARAGRAPH_BLOCK(X) WV_LEAF_BLOCK(X) WV_HANDLE(X))         \
    E(6, end_div, "div", End, )                                                                                 \
    E(7, start_p, "p", Start, WV_PARAGRAPH_BLOCK(X) WV_LEAF_BLOCK(X) WV_HANDLE(X) X(Flag, flag, 0))             \
    E(8, end_p, "p", End, X(Flag, flag, 0))                                                                     \
    E(9, start_span, "span", Start, WV_LEAF_BLOCK(X) WV_HANDLE(X) X(Flag, flag, 0))                            \
    E(10, end_span, "span", End, X(Flag, flag, 0))                                                             \
    E(11, start_a, "a", Start, WV_LEAF_BLOCK(X) X(Text, href, 0) X(Text, target, 0) WV_HANDLE(X))             \
    E(12, end_a, "a", End, )                                                                                   \
    E(13, start_tcy, "tcy", Start, WV_LEAF_BLOCK(X) WV_HANDLE(X))                                              \
    E(14, end_tcy, "tcy", End, )                                                                               \
    E(15, addTextLayoutFormat, "TextLayoutFormat", Leaf, WV_LEAF_BLOCK(X) WV_HANDLE(X))                        \
    E(16, start_linkNormalFormat, "linkNormalFormat", Start, WV_HANDLE(X))                                     \
    E(17, end_linkNormalFormat, "linkNormalFormat", End, )                                                     \
    E(18, start_linkHoverFormat, "linkHoverFormat", Start, WV_HANDLE(X))                                       \
    E(19, end_linkHoverFormat, "linkHoverFormat", End, )                                                       \
    E(20, start_linkActiveFormat, "linkActiveFormat", Start, WV_HANDLE(X))                                     \
    E(21, end_linkActiveFormat, "linkActiveFormat", End, )                                                     \
    E(22, add_br, "br", Leaf, WV_HANDLE(X))                                                                    \
    E(23, add_tab, "tab", Leaf, WV_HANDLE(X))                                                                  \
    E(24, add_img, "img", Leaf,                                                                                \
      WV_LEAF_BLOCK(X) X(Auto, widthKind, 0) X(Real, width, 0) X(Percent, width, 0) X(Auto, heightKind, 0)     \
          X(Real, height, 0) X(Percent, height, 0) X(Text, source, 0) WV_HANDLE(X))                           \
    E(25, appendText, "", Text, X(Text, text, 0))                                                              \
    E(26, appendCDATASection, "", CData, X(Text, text, 0))                                                     \
    E(27, startUnknownVeldsparTag, "", UnknownStart, X(Text, tag, 0) WV_HANDLE(X))                             \
    E(28, endUnknownVeldsparTag, "", UnknownEnd, X(Text, tag, 0))

enum class Shape : uint8_t { Control, Start, End, Leaf, Text, CData, UnknownStart, UnknownEnd };

struct Param {
    Kind kind;
    const char* name;  // attribute name; a real and its percent mark, or a colour's three components, share one
    double initial;    // the value of an absent attribute
};

struct Event {
    int word;
    const char* name;
    const char* element;
    Shape shape;
    const Param* params;
    int count;  // C arguments after the first
};

// Event of word 1 to 28, null for any other.
const Event* EventOf(int word);

// The C type of each kind.
template <Kind K>
struct CType {
    using type = int32_t;
};
template <>
struct CType<Kind::Reserved> {
    using type = const void*;
};
template <>
struct CType<Kind::Text> {
    using type = const char*;
};
template <>
struct CType<Kind::Real> {
    using type = const RealRecord*;
};
template <>
struct CType<Kind::Handle> {
    using type = void*;
};
template <>
struct CType<Kind::ErrorKind> {
    using type = int64_t;
};
template <>
struct CType<Kind::ErrorRecord> {
    using type = const xqelt::QELTError*;
};
template <>
struct CType<Kind::Opaque> {
    using type = const void*;
};

// The C parameter types of word N, after the first.
template <int N>
struct Sig;
#define WV_SIG_TYPE(k, n, d) , typename CType<Kind::k>::type
#define WV_SIG(num, nm, el, shape, params)                                                                     \
    template <>                                                                                                 \
    struct Sig<num> {                                                                                           \
        using type = typename wadrel::events::DropFirst<wadrel::events::TypeList<void WV_SIG_EXPAND(params)>>::type; \
    };
#define X WV_SIG_TYPE
#define WV_SIG_EXPAND(...) __VA_ARGS__
WV_EVENTS(WV_SIG)
#undef WV_SIG_EXPAND
#undef X
#undef WV_SIG
#undef WV_SIG_TYPE

template <class L>
struct FnOf;
template <class... C>
struct FnOf<wadrel::events::TypeList<C...>> {
    using type = xqelt::QELTError* (*)(void*, C...);
};
// The C function form of word N.
template <int N>
using FnType = typename FnOf<typename Sig<N>::type>::type;

// Calls the function of word N with argument cells.
template <int N>
xqelt::QELTError* Invoke(WadrelWord fn, void* first, const CArg* cells)
{
    using L = typename Sig<N>::type;
    return wadrel::events::detail::InvokeWith(fn, first, cells, L{}, std::make_index_sequence<L::size>{});
}
// The same by word number (1 to 28; null otherwise is never called).
using Invoker = xqelt::QELTError* (*)(WadrelWord fn, void* first, const CArg* cells);
Invoker InvokerFor(int word);

// A typed entry of word N that packs its arguments into cells and hands them
// to `Sink::handle(first, N, cells)`.
template <class Sink, int N, class L = typename Sig<N>::type>
struct PackingEntry;
template <class Sink, int N, class... C>
struct PackingEntry<Sink, N, wadrel::events::TypeList<C...>> {
    static xqelt::QELTError* call(void* first, C... args)
    {
        const CArg cells[sizeof...(C) + 1] = {wadrel::events::ToArg<C>(args)..., CArg{}};
        return Sink::handle(first, N, cells);
    }
};

// Fills words 1 to 28 with Sink's packing entries and word 0 with 29.
template <class Sink>
void FillPackingTable(WadrelWord (&table)[kTableLength])
{
    table[0] = reinterpret_cast<WadrelWord>(static_cast<uintptr_t>(kTableLength));
    [&]<int... I>(std::integer_sequence<int, I...>) {
        ((table[I + 1] = reinterpret_cast<WadrelWord>(&PackingEntry<Sink, I + 1>::call)), ...);
    }(std::make_integer_sequence<int, kTableLength - 1>{});
}

// ---- The text-flow words of interface 4 (one open container, its handle
// first). Stream tables are the program's (word 0 the count of entries).
namespace words {
// Parses a document file with the document reader table; the markup of an
// element that holds a text flow also goes to the text-flow reader table.
using ParseXKSWithVeldsparFn = xqelt::QELTError* (*)(void* handle, const WadrelWord* xksTable,
                                                   const WadrelWord* veldsparTable, const char* path,
                                                   void* xksClient, void* veldsparClient);
// A document writer and a text-flow writer whose flows become the markup
// of the element the document writer is writing.
using CreateXKSWriterWithVeldsparFn = xqelt::QELTError* (*)(void* handle, const char* path, int32_t flag,
                                                          int32_t method, void** xksWriter, void** veldsparWriter,
                                                          void* allocator);
// Checks that a text-flow writer closed every element and flushes its
// stream; its object is released by word 2 of interface 10.
using FinishVeldsparWriterFn = xqelt::QELTError* (*)(void* handle, void* writer);
using ParseVeldsparStreamFn = xqelt::QELTError* (*)(void* handle, const WadrelWord* readerTable, void* client,
                                                  void* stream, const WadrelWord* streamTable);
// A text-flow writer that writes each flow to the stream as it ends.
using CreateVeldsparStreamWriterFn = xqelt::QELTError* (*)(void* handle, void* stream, const WadrelWord* streamTable,
                                                         int32_t flag, void** writer);
}  // namespace words

// ---- The library's own writer objects and parse (also for tests and tools)

// Limits of the reader: open elements, one text or attribute, one input.
constexpr int kMaxDepth = 256;
constexpr size_t kMaxTextBytes = size_t(1) << 20;
constexpr size_t kMaxInputBytes = size_t(64) << 20;

// The writer table (interface 10). Word 2 releases the writer object.
const WadrelWord* WriterTable();
// A writer object that collects its XML text.
void* NewWriter();
// The text written so far; whether every element was closed.
const char* WriterText(const void* writer, size_t* size);
bool WriterComplete(const void* writer);

// Parses `size` bytes of a text flow and calls `readerTable` (29 words) with
// `client` first. The first error is returned: the parser's (kind 0), the
// reader's own checks (kind 1: depth, sizes, values, the root), or an
// event's result. The returned record stays valid until the next parse on
// the same thread.
xqelt::QELTError* Parse(const char* data, size_t size, const WadrelWord* readerTable, void* client);

}  // namespace wadrel::veldspar
