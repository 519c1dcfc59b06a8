/*
 * Stores, replaces, compacts and compares texts that are spans over one character block. New spans
 * pass through the 32-bit check that ends in TooLong. SetText counts the characters it abandons in
 * m_unused, and that count decides when Pack runs. Packing rewrites offsets but neither the number
 * nor the order of spans, so m_itemFirst stays valid.
 */
#include "Components/ItemTextTable.h"

#include <algorithm>
#include <stdexcept>

namespace components {

void ItemTextTable::TooLong()
{
    throw std::length_error("collection item texts beyond 4 G characters");
}

void ItemTextTable::Reserve(size_t items, size_t texts, size_t units)
{
    m_itemFirst.reserve(m_itemFirst.size() + items);
    m_spans.reserve(m_spans.size() + texts);
    m_block.reserve(m_block.size() + units);
}

void ItemTextTable::Append(std::u16string_view value)
{
    if (value.empty())
        return;
    const size_t start = m_block.size();
    m_block.resize(start + value.size());
    std::copy(value.begin(), value.end(), m_block.begin() + static_cast<std::ptrdiff_t>(start));
}

void ItemTextTable::AppendText(std::u16string_view value)
{
    const size_t start = m_block.size();
    Append(value);
    EndText(start, value.size());
}

void ItemTextTable::SetText(int item, int text, std::u16string_view value)
{
    Span& span = m_spans[m_itemFirst[static_cast<size_t>(item)] + static_cast<size_t>(text)];
    if (value.size() <= span.length) {
        // In its place (the value may be part of the block: moved, not
        // copied).
        std::char_traits<char16_t>::move(m_block.data() + span.offset, value.data(), value.size());
        // Shrinking a text of 10 characters to 4 adds 6 to m_unused and narrows the span. The old
        // width is forgotten, so a later value of 5 goes to the end of the block.
        m_unused += span.length - value.size();
        span.length = static_cast<uint32_t>(value.size());
        return;
    }
    // At the end of the block; a value taken from the block is copied out
    // first, since the block may move.
    const char16_t* begin = m_block.data();
    const bool inside = value.data() >= begin && value.data() < begin + m_block.size();
    const std::u16string held = inside ? std::u16string(value) : std::u16string();
    if (inside)
        value = held;
    m_unused += span.length;
    const size_t start = m_block.size();
    Append(value);
    span = Span{Checked(start), Checked(value.size())};
    // The floor of 4096 spares small tables: 3,000 unused of 4,000 stays, while 5,001 unused of
    // 10,000 is packed.
    if (m_unused > 4096 && m_unused > m_block.size() / 2)
        Pack();
}

void ItemTextTable::Pack()
{
    TextBlock packed;
    packed.reserve(m_block.size() - m_unused);
    for (Span& span : m_spans) {
        const size_t start = packed.size();
        const auto from = m_block.begin() + span.offset;
        packed.insert(packed.end(), from, from + span.length);
        span.offset = span.length == 0 ? 0 : static_cast<uint32_t>(start);
    }
    m_block = std::move(packed);
    m_unused = 0;
}

void ItemTextTable::Clear()
{
    m_block.clear();
    m_spans.clear();
    m_itemFirst.clear();
    m_unused = 0;
}

bool ItemTextTable::operator==(const ItemTextTable& other) const
{
    // Equal item starts and equal span totals give every item the same number of texts.
    if (m_itemFirst != other.m_itemFirst || m_spans.size() != other.m_spans.size())
        return false;
    for (size_t i = 0; i < m_spans.size(); ++i) {
        const Span& a = m_spans[i];
        const Span& b = other.m_spans[i];
        // Characters are compared, not offsets, so tables edited in a different order can still be
        // equal.
        if (std::u16string_view(m_block.data() + a.offset, a.length) !=
            std::u16string_view(other.m_block.data() + b.offset, b.length))
            return false;
    }
    return true;
}

} // namespace components
