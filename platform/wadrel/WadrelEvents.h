// Events of the document writer and reader, as C calls.
//
// Every event of WadrelEventTable.h is one C function form: the writer
// object (writing) or the client data (reading) first, then the event's
// parameters. This header gives the descriptions of those parameters, the
// 24-byte real record, and the glue that turns a typed call into an array of
// argument cells and back, so that generic code can write, read and compare
// any event by number.
#pragma once

#include "wadrel/Wadrel.h"
#include "wadrel/WadrelEventTable.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace xqelt {
class QELTError;
}

namespace wadrel::events {

// Length of the writer and reader tables, count word included.
constexpr int kTableLength = 222;

enum class ParamKind : uint8_t {
    Int, UInt, Bool, Bool8, Red, Green, Blue, Real, Text, IgnoredText, Matrix3D, OptCoord, Pointer,
    PrivAttrs, Length, FontRendering, LineType, Orientation, Alignment, CharPosition,
};

enum class EventKind : uint8_t { Control, Property, PropertyEnd, Start, End, Leaf, Content };

struct ParamDesc {
    ParamKind kind;
    const char* name;  // attribute name; a colour's three parameters share one
    int64_t absent;    // value of a parameter missing from a file
};

struct EventDesc {
    int number;
    const char* name;
    EventKind kind;
    bool legacy;  // an earlier form that the reader answers through its partner
    const ParamDesc* params;
    int paramCount;  // C parameters after the writer or client data
};

// The 24-byte C form of a real: the value, two magic words and the number's
// text. The text counts only when both words hold their magic values.
struct RealRecord {
    double value = 0.0;
    uint32_t magic1 = kMagic1;
    uint32_t magic2 = kMagic2;
    const char* text = nullptr;
    static constexpr uint32_t kMagic1 = 0xC4B701FEu;
    static constexpr uint32_t kMagic2 = 0x02FEC4B7u;
    bool hasText() const { return magic1 == kMagic1 && magic2 == kMagic2 && text != nullptr; }
};
static_assert(sizeof(RealRecord) == 24);
static_assert(offsetof(RealRecord, magic1) == 8 && offsetof(RealRecord, text) == 16);

// Description of event `number` (1 to 221), null for any other number.
const EventDesc* EventByNumber(int number);

// One argument of an event call, whatever its C type.
struct CArg {
    int64_t i = 0;
    const void* p = nullptr;
};

template <class T>
inline CArg ToArg(T v)
{
    CArg a;
    if constexpr (std::is_pointer_v<T>) {
        a.p = static_cast<const void*>(v);
    } else {
        a.i = static_cast<int64_t>(v);
    }
    return a;
}

template <class T>
inline T FromArg(const CArg& a)
{
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<T>(const_cast<void*>(a.p));
    } else {
        return static_cast<T>(a.i);
    }
}

template <class... T>
struct TypeList {
    static constexpr std::size_t size = sizeof...(T);
};

template <class L>
struct DropFirst;
template <class F, class... T>
struct DropFirst<TypeList<F, T...>> {
    using type = TypeList<T...>;
};

// The C parameter types of event N.
template <int N>
struct EventSig;

#define WI(n) , int32_t
#define WU(n) , uint32_t
#define WB(n) , int32_t
#define WB8(n) , uint8_t
#define WCOL(n) , uint8_t, uint8_t, uint8_t
#define WR(n) , const ::wadrel::events::RealRecord*
#define WT(n) , const char*
#define WTX(n) , const char*
#define WM3D(n) , const double*
#define WOC(n) , const int32_t*
#define WP(n) , void*
#define WPA(n) , void*
#define WLEN(n) , int32_t
#define WFRM(n) , int32_t
#define WLINE(n) , int32_t
#define WORI(n) , int32_t
#define WALIGN(n) , int32_t
#define WCPOS(n) , int32_t
#define WID(k, n, d) k(n)
#define WADREL_SIG(num, nm, kind, legacy, params)                 \
    template <>                                                   \
    struct EventSig<num> {                                        \
        using type = typename DropFirst<TypeList<void params>>::type; \
    };
WADREL_EVENTS(WADREL_SIG)
#undef WADREL_SIG
#undef WI
#undef WU
#undef WB
#undef WB8
#undef WCOL
#undef WR
#undef WT
#undef WTX
#undef WM3D
#undef WOC
#undef WP
#undef WPA
#undef WLEN
#undef WFRM
#undef WLINE
#undef WORI
#undef WALIGN
#undef WCPOS
#undef WID

template <class L>
struct EventFn;
template <class... C>
struct EventFn<TypeList<C...>> {
    using type = xqelt::QELTError* (*)(void*, C...);
};
// The C function form of event N.
template <int N>
using EventFnType = typename EventFn<typename EventSig<N>::type>::type;

// Calls a table word holding event N's function with argument cells.
using Invoker = xqelt::QELTError* (*)(WadrelWord fn, void* first, const CArg* args);
// The invoker of event `number`, null outside 1 to 221.
Invoker InvokerFor(int number);

namespace detail {
template <class... C, std::size_t... I>
xqelt::QELTError* InvokeWith(WadrelWord fn, void* first, const CArg* args, TypeList<C...>, std::index_sequence<I...>)
{
    auto f = reinterpret_cast<xqelt::QELTError* (*)(void*, C...)>(const_cast<void*>(fn));
    return f(first, FromArg<C>(args[I])...);
}
}  // namespace detail

template <int N>
xqelt::QELTError* Invoke(WadrelWord fn, void* first, const CArg* args)
{
    using L = typename EventSig<N>::type;
    return detail::InvokeWith(fn, first, args, L{}, std::make_index_sequence<L::size>{});
}

// A typed entry point that packs its arguments into cells and hands them to
// `Sink::handle(first, number, cells)`; used to build whole tables.
template <class Sink, int N, class L = typename EventSig<N>::type>
struct PackingEntry;
template <class Sink, int N, class... C>
struct PackingEntry<Sink, N, TypeList<C...>> {
    static xqelt::QELTError* call(void* first, C... args)
    {
        const CArg cells[sizeof...(C) + 1] = {ToArg<C>(args)..., CArg{}};
        return Sink::handle(first, N, cells);
    }
};

// Fills words 1 to 221 of `table` with Sink's packing entries and word 0
// with the table length.
template <class Sink>
void FillPackingTable(WadrelWord (&table)[kTableLength]);

}  // namespace wadrel::events

#include "wadrel/WadrelEvents_impl.h"
