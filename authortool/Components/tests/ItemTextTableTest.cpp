/*
 * Tests a table of items, each with its own row of texts, whose characters lie in one shared
 * block. Made fills a table through StartItem and AppendText, and Texts reads it back through
 * Count, TextCount and Text, so that contents are compared and not layout. The tests then replace
 * texts, make the block pack itself, compare and copy tables, and write into the block directly.
 */
#include "Components/ItemTextTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace itemtexttabletest {

using components::ItemTextTable;

ItemTextTable Made(const std::vector<std::vector<std::u16string>>& items)
{
    ItemTextTable table;
    for (const auto& item : items) {
        table.StartItem();
        for (const std::u16string& text : item)
            table.AppendText(text);
    }
    return table;
}

std::vector<std::vector<std::u16string>> Texts(const ItemTextTable& table)
{
    std::vector<std::vector<std::u16string>> out;
    for (int i = 0; i < table.Count(); ++i) {
        out.emplace_back();
        for (int j = 0; j < table.TextCount(i); ++j)
            out.back().emplace_back(table.Text(i, j));
    }
    return out;
}

TEST(ItemTextTable, ItemsKeepTheirTextsThroughChanges)
{
    ItemTextTable table = Made({{u"alpha", u"1"}, {}, {u"", u"beta", u"gamma"}});
    EXPECT_EQ(Texts(table), (std::vector<std::vector<std::u16string>>{{u"alpha", u"1"}, {}, {u"", u"beta", u"gamma"}}));
    // Shorter in place, longer at the end, empty, and a text of the table itself.
    table.SetText(0, 0, u"al");
    table.SetText(0, 1, u"a much longer text");
    table.SetText(2, 1, u"");
    table.SetText(2, 0, table.Text(0, 1));
    // The new text is the tail of the one it replaces, so source and target overlap; "gamma" has
    // to become "amma".
    table.SetText(2, 2, table.Text(2, 2).substr(1));
    EXPECT_EQ(Texts(table),
              (std::vector<std::vector<std::u16string>>{
                  {u"al", u"a much longer text"}, {}, {u"a much longer text", u"", u"amma"}}));
    // Only texts now held count: "al" has 2 characters, the long text 18 in each of its two
    // places, "amma" 4, and the emptied text none.
    EXPECT_EQ(table.Characters(), 2u + 18u + 18u + 4u);
}

TEST(ItemTextTable, ManyLongerTextsPackTheBlockAndLoseNone)
{
    ItemTextTable table;
    for (int i = 0; i < 100; ++i) {
        table.StartItem();
        table.AppendText(u"x");
        table.AppendText(u"y");
    }
    std::u16string text;
    // Even rounds replace text 0 and odd rounds text 1. Text 0 ends with 296 characters (round 58)
    // and text 1 with 301 (round 59), so 59,700 stay in use, though the rounds write 921,000 in
    // all.
    for (int round = 0; round < 60; ++round) {
        text += u"grows";
        for (int i = 0; i < 100; ++i)
            table.SetText(i, round % 2, text + static_cast<char16_t>(u'a' + i % 26));
    }
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(table.Text(i, 0), text.substr(0, text.size() - 5) + static_cast<char16_t>(u'a' + i % 26));
        EXPECT_EQ(table.Text(i, 1), text + static_cast<char16_t>(u'a' + i % 26));
    }
    // Packed at least once: what is held stays within twice what is used.
    EXPECT_LE(table.Block().size(), 2 * table.Characters() + 4096);
}

TEST(ItemTextTable, EqualTablesHoldTheSameTextsWhateverTheirLayout)
{
    ItemTextTable a = Made({{u"one", u"two"}, {u"three"}});
    ItemTextTable b = Made({{u"uno", u"two"}, {u"three"}});
    EXPECT_FALSE(a == b);
    // The detour through a longer text may leave b's block laid out differently from a's; equality
    // must not see that.
    b.SetText(0, 0, u"a longer one");
    b.SetText(0, 0, u"one");
    EXPECT_TRUE(a == b);
    // The same texts cut into other items differ.
    EXPECT_FALSE(a == Made({{u"one"}, {u"two", u"three"}}));
    EXPECT_FALSE(a == Made({{u"one", u"two"}}));
    ItemTextTable copy = a;
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(Texts(copy), (std::vector<std::vector<std::u16string>>{{u"one", u"two"}, {u"three"}}));
}

TEST(ItemTextTable, AReaderWritesStraightIntoTheBlock)
{
    ItemTextTable table;
    table.StartItem();
    components::TextBlock& block = table.Block();
    // The start must be taken before the insert. EndText then keeps 4 of the 14 characters
    // written, and the next text follows as if the rest had not been there.
    const size_t start = block.size();
    const std::u16string_view written = u"kept, not this";
    block.insert(block.end(), written.begin(), written.end());
    table.EndText(start, 4);
    table.AppendText(u"next");
    EXPECT_EQ(table.Text(0, 0), u"kept");
    EXPECT_EQ(table.Text(0, 1), u"next");
    EXPECT_EQ(table.Characters(), 8u);
}

} // namespace itemtexttabletest
