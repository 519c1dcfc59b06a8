// Template bodies of WadrelEvents.h.
#pragma once

namespace wadrel::events {

namespace detail {
// N counts from 0, so N + 1 is both event number and table index: 0 fills word 1, 220 fills word
// 221.
template <class Sink, int... N>
void FillWords(WadrelWord (&table)[kTableLength], std::integer_sequence<int, N...>)
{
    ((table[N + 1] = reinterpret_cast<WadrelWord>(&PackingEntry<Sink, N + 1>::call)), ...);
}
}  // namespace detail

template <class Sink>
void FillPackingTable(WadrelWord (&table)[kTableLength])
{
    // Holds the number 222 itself in a pointer-sized word, not an address to follow.
    table[0] = reinterpret_cast<WadrelWord>(static_cast<uintptr_t>(kTableLength));
    detail::FillWords<Sink>(table, std::make_integer_sequence<int, kTableLength - 1>{});
}

}  // namespace wadrel::events
