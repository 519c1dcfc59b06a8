// The second writer vocabulary (interface 14) as C calls.
//
// Its table has 208 words: word 0 its length, word 2 releases the writer,
// every other word writes the element of one event of the document writer
// (WadrelEventTable.h), mostly with the same C parameters. Words 21 to 24,
// 29, 30, 35, 36, 51 to 54, 165 and 166 take the later forms of their
// events; six words differ from every event: 11 and 71 take reals of their
// own, 23, 53 and 68 take more parameters and 49 fewer. The values that only
// this vocabulary has are written as attributes of our own.
#pragma once

#include "wadrel/WadrelEvents.h"

#include <tuple>

namespace wadrel::jsx {

using events::RealRecord;
using events::TypeList;

constexpr int kTableLength = 208;

constexpr int kClosePath = 11;
constexpr int kTimeline = 23;
constexpr int kCompiledClipInstance = 49;
constexpr int kSymbolInstance = 53;
constexpr int kStartPath = 68;
constexpr int kTransform = 71;

// The document writer event whose element word `entry` (1 to 207) writes;
// 0 for word 71, which writes an element of its own.
constexpr int EventOf(int entry)
{
    switch (entry) {
    case 21: return 201;
    case 22: return 202;
    case 23: return 203;
    case 24: return 204;
    case 29: return 218;
    case 30: return 219;
    case 35: return 220;
    case 36: return 221;
    case 51: return 213;
    case 52: return 214;
    case 53: return 211;
    case 54: return 212;
    case 165: return 215;
    case 166: return 216;
    case 71: return 0;
    case 99: return 196;
    default: break;
    }
    if (entry <= 70) {
        return entry;
    }
    if (entry <= 196) {
        return entry - 1;
    }
    if (entry <= 200) {
        return entry;
    }
    if (entry <= 206) {
        return entry + 4;
    }
    return entry == 207 ? 217 : -1;
}

// The word that writes document writer event `event`: its own, or the word
// of the form this vocabulary has in its place. -1 for word 98 of the
// document writer, which no operation calls.
constexpr int EntryOf(int event)
{
    switch (event) {
    case 98: return -1;
    case 21: return 21;
    case 22: return 22;
    case 23: return 23;
    case 24: return 24;
    case 29: return 29;
    case 30: return 30;
    case 35: return 35;
    case 36: return 36;
    case 51: return 51;
    case 52: return 52;
    case 53: return 53;
    case 54: return 54;
    case 164: return 165;
    case 165: return 166;
    default: break;
    }
    for (int entry = 1; entry < kTableLength; ++entry) {
        if (EventOf(entry) == event) {
            return entry;
        }
    }
    return -1;
}

namespace detail {
template <class L, class... E>
struct Append;
template <class... C, class... E>
struct Append<TypeList<C...>, E...> {
    using type = TypeList<C..., E...>;
};
template <class L, class I>
struct Take;
template <class... C, std::size_t... I>
struct Take<TypeList<C...>, std::index_sequence<I...>> {
    using type = TypeList<std::tuple_element_t<I, std::tuple<C...>>...>;
};
template <int N, std::size_t Drop>
using EventWithout =
    typename Take<typename events::EventSig<N>::type, std::make_index_sequence<events::EventSig<N>::type::size - Drop>>::type;
using R = const RealRecord*;
}  // namespace detail

// The C parameters of word J after the writer.
template <int J>
struct EntrySig {
    using type = typename events::EventSig<EventOf(J)>::type;
};
// The frame count of the timeline element.
template <>
struct EntrySig<kTimeline> {
    using type = typename detail::Append<typename events::EventSig<203>::type, uint32_t>::type;
};
// A value, then a flag, after the later instance form.
template <>
struct EntrySig<kSymbolInstance> {
    using type = typename detail::Append<typename events::EventSig<211>::type, uint32_t, int32_t>::type;
};
// No blend mode and no final flag.
template <>
struct EntrySig<kCompiledClipInstance> {
    using type = detail::EventWithout<49, 2>;
};
template <>
struct EntrySig<kStartPath> {
    using type = typename detail::Append<typename events::EventSig<68>::type, const char*>::type;
};
template <>
struct EntrySig<kClosePath> {
    using type = TypeList<detail::R, detail::R>;
};
template <>
struct EntrySig<kTransform> {
    using type = TypeList<detail::R, detail::R, detail::R, detail::R, detail::R, detail::R, detail::R>;
};

// The C function form of word J.
template <int J>
using EntryFnType = typename events::EventFn<typename EntrySig<J>::type>::type;

// Calls a table word holding word J's function with argument cells.
template <int J>
xqelt::QELTError* Invoke(WadrelWord fn, void* first, const events::CArg* args)
{
    using L = typename EntrySig<J>::type;
    return events::detail::InvokeWith(fn, first, args, L{}, std::make_index_sequence<L::size>{});
}

}  // namespace wadrel::jsx
