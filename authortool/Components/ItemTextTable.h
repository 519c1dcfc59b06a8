// ItemTextTable: the item texts of a Collection, one text per item
// attribute, kept in one shared block of characters.
//
// A collection of 1,000 items of two attributes held each text in a heap
// string of its own: reading, copying or dropping such a list cost hundreds
// of thousands of allocations. Here an item is a run of text spans (offset
// and length into the block); texts are appended to the block while a list
// is read, and changing one writes it in its place when it fits, else at the
// end of the block (the block is packed again once more than half of it is
// left over).
//
// Items are made at their size (their attributes' count when made) and never
// gain or lose texts. Item and text positions handed to the operations are
// the caller's to keep in range.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace components {

// An allocator whose vectors leave the elements they grow by unset: the
// readers that lengthen a block write every character of it, and a large
// list's block was otherwise filled with zeros before it was written.
template <class T>
struct UnsetOnGrowth : std::allocator<T>
{
    using std::allocator<T>::allocator;
    template <class U>
    struct rebind
    {
        using other = UnsetOnGrowth<U>;
    };
    template <class U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// The characters of the texts.
using TextBlock = std::vector<char16_t, UnsetOnGrowth<char16_t>>;

class ItemTextTable
{
public:
    int Count() const { return static_cast<int>(m_itemFirst.size()); }
    bool Empty() const { return m_itemFirst.empty(); }
    // How many texts the item holds.
    int TextCount(int item) const { return static_cast<int>(ItemEnd(item) - m_itemFirst[static_cast<size_t>(item)]); }
    // Valid until the table next changes.
    std::u16string_view Text(int item, int text) const
    {
        const Span& span = m_spans[m_itemFirst[static_cast<size_t>(item)] + static_cast<size_t>(text)];
        return std::u16string_view(m_block.data() + span.offset, span.length);
    }
    void SetText(int item, int text, std::u16string_view value);
    // Texts in all, and the characters they hold.
    size_t TextTotal() const { return m_spans.size(); }
    size_t Characters() const { return m_block.size() - m_unused; }

    // Room for `items` more items of `texts` texts in all and `units`
    // characters, so that a reader fills the table without moving it.
    void Reserve(size_t items, size_t texts, size_t units);
    // Starts a new item; the texts appended next are its texts.
    // (Inlined: a reader of a large list calls it for every item.)
    [[gnu::always_inline]] void StartItem() { m_itemFirst.push_back(Checked(m_spans.size())); }
    // Appends a text to the last item.
    void AppendText(std::u16string_view value);
    // The block itself, for readers that write a text straight into its end:
    // they append the characters, then call EndText with where the text
    // started and the characters it is to keep from there.
    TextBlock& Block() { return m_block; }
    void EndText(size_t start, size_t length)
    {
        // A text shorter than what was written leaves the rest unused; an
        // empty one keeps no characters.
        m_unused += m_block.size() - start - length;
        if (length == 0)
            start = 0;
        m_spans.push_back(Span{Checked(start), Checked(length)});
        Checked(m_block.size());
    }

    // For a reader that writes many texts straight into the block: Grow
    // lengthens the block by `units` characters and answers where they start;
    // each text written there is added with AddWrittenText (its offset in
    // the block), the last item's; EndWriting cuts the block to `end`, the
    // characters from `from` that no text added holds (all but `kept`)
    // counted as unused. Nothing else may change the table in between.
    size_t Grow(size_t units)
    {
        const size_t from = m_block.size();
        m_block.resize(from + units);
        return from;
    }
    [[gnu::always_inline]] void AddWrittenText(size_t start, size_t length)
    {
        m_spans.push_back(Span{length == 0 ? 0 : Checked(start), Checked(length)});
    }
    void EndWriting(size_t from, size_t end, size_t kept)
    {
        m_block.resize(end);
        Checked(end);
        m_unused += end - from - kept;
    }

    void Clear();
    bool operator==(const ItemTextTable& other) const;

private:
    // Offsets and lengths in 32 bits keep a span at 8 bytes: a block is
    // bounded far below 4 G characters by the records and texts it is read
    // from (a longer one raises std::length_error).
    struct Span
    {
        uint32_t offset;
        uint32_t length;
    };

    size_t ItemEnd(int item) const
    {
        const size_t next = static_cast<size_t>(item) + 1;
        return next < m_itemFirst.size() ? m_itemFirst[next] : m_spans.size();
    }
    static uint32_t Checked(size_t value)
    {
        if (value > UINT32_MAX) [[unlikely]]
            TooLong();
        return static_cast<uint32_t>(value);
    }
    [[noreturn]] static void TooLong();
    // The characters at the end of the block.
    void Append(std::u16string_view value);
    // Writes every text again in order into a new block of just their size.
    void Pack();

    TextBlock m_block;
    std::vector<Span> m_spans;
    std::vector<uint32_t> m_itemFirst;
    // Characters of the block no span holds any longer.
    size_t m_unused = 0;
};

} // namespace components
