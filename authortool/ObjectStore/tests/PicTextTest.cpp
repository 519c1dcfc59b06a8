// The classic text object: construction, flags and text types, the style
// table, editing and selection, style application, the run stream and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "FontManagement/FontMap.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "TestDocument.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// Returns the stored characters as they are, up to nGlyphs. That count includes the closing
// carriage return, so expected strings in these tests end in "\r" even when the text itself was
// given without one.
std::u16string Text(const CPicText& t)
{
    std::u16string s;
    for (int i = 0; i < t.nGlyphs; ++i)
        s.push_back(char16_t(t.glyphs[size_t(i)].ch));
    return s;
}

// The table entries that characters use.
int StylesInUse(const CPicText& t)
{
    // Counts distinct style indices over the characters, not the size of the table. The two differ
    // once an entry loses its last character, or when an entry is held only for the caret. The
    // closing carriage return counts as a character here.
    std::vector<bool> used(t.styles.size());
    for (int i = 0; i < t.nGlyphs; ++i)
        used[size_t(t.glyphs[size_t(i)].styleIndex)] = true;
    return int(std::count(used.begin(), used.end(), true));
}

// Walks the transaction's linked list and counts the items that record a text object, passing over
// undo items of other kinds. A null transaction gives 0. withText is set to zero first, so one
// variable can be handed in again and again.
int TextItems(const CUndoTransaction* transaction, int* withText = nullptr)
{
    int n = 0;
    if (withText)
        *withText = 0;
    for (CUndoItem* item = transaction ? transaction->m_items : nullptr; item; item = item->m_next)
        if (auto* t = dynamic_cast<CPicTextUndoItem*>(item)) {
            ++n;
            if (withText && t->HasText())
                ++*withText;
        }
    return n;
}

class PicTextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        // A skip here leaves SetUp before the code page is set and keeps the test body from
        // running. TearDown still runs, so it has to be harmless when no code page was set.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        CUTFConversion::SetSystemCodePage(1252);
    }
    void TearDown() override { CUTFConversion::SetSystemCodePage(0); }

    // A text of the given type holding `s` (inserted at the caret).
    static void Fill(CPicText& t, const std::u16string& s)
    {
        // The new characters take the style entry of character 0, which exists even in an empty
        // text because of its carriage return. The caret ends up behind the inserted characters,
        // so a second Fill appends.
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
    }

    fonttest::ManagedFonts fonts;
};

TEST_F(PicTextTest, ANewObjectIsStaticSingleLineTextOfOneCarriageReturn)
{
    CPicText t;
    EXPECT_EQ(t.nGlyphs, 1);
    EXPECT_EQ(t.glyphs[0].ch, 13);
    EXPECT_EQ(t.styles.size(), 1u);
    EXPECT_EQ(t.editFlags, 0x40u);
    EXPECT_EQ(t.GetTextType(), CPicText::textStatic);
    EXPECT_EQ(t.GetLineType(), 0);
    EXPECT_EQ(t.frameRect.xmin, 0);
    EXPECT_EQ(t.frameRect.xmax, 2880);
    EXPECT_EQ(t.frameRect.ymin, 0);
    EXPECT_EQ(t.frameRect.ymax, 2880);
    EXPECT_EQ(t.nLines, 0);
    EXPECT_EQ(t.selStart, 0);
    EXPECT_EQ(t.selEnd, 0);
    EXPECT_EQ(t.GetStyleForIndex(1), nullptr);
}

// Editors and search reach a text, through the object, by its editing
// interface; other objects have none.
TEST_F(PicTextTest, ATextIsReachedThroughTheObjectByItsEditingInterface)
{
    CPicText t;
    CPicObj& object = t;
    ASSERT_NE(object.GetTextBehavior(), nullptr);
    EXPECT_EQ(object.GetTextBehavior()->GetPicObj(), &t);
    CPicShape shape;
    EXPECT_EQ(static_cast<CPicObj&>(shape).GetTextBehavior(), nullptr);
}

TEST_F(PicTextTest, MakeFrameRectValidClampsEdgesAndExtents)
{
    // Both a position and an extent are limited to 115200. In x the edges would clamp to -115200
    // and 115200, which is still 230400 wide, so the far edge comes back to -115200 + 115200 = 0.
    // In y the near edge is 0 and the far one simply stops at 115200.
    SRECT r{-200000, 200000, 0, 300000};
    CPicText::MakeFrameRectValid(r);
    EXPECT_EQ(r.xmin, -115200);
    EXPECT_EQ(r.xmax, 0);
    EXPECT_EQ(r.ymin, 0);
    EXPECT_EQ(r.ymax, 115200);
}

TEST_F(PicTextTest, TextTypesAndLineTypes)
{
    CPicText t;
    t.SetTextType(CPicText::textDynamic);
    EXPECT_EQ(t.GetTextType(), CPicText::textDynamic);
    // A refused line type returns false and leaves the old one in place, as the next check shows.
    EXPECT_FALSE(t.SetLineType(3)) << "dynamic text has no password";
    EXPECT_EQ(t.GetLineType(), 0);
    t.SetMaxLength(12);
    t.SetVariable(u"v");
    t.SetTextType(CPicText::textInput);
    EXPECT_EQ(t.GetTextType(), CPicText::textInput);
    EXPECT_EQ(t.maxLength, 12) << "input keeps the maximum length";
    ASSERT_TRUE(t.SetLineType(1));
    EXPECT_EQ(t.GetLineType(), 1);
    ASSERT_TRUE(t.SetLineType(3));
    EXPECT_EQ(t.GetLineType(), 3);
    // Type 3 follows type 1 directly here, so this also shows that nothing of the earlier line
    // type stays behind in these two bits.
    EXPECT_EQ(t.editFlags & 0x18u, 0u);
    // Turning static drops the maximum length and the variable name, both set while the text was
    // dynamic. The switch from dynamic to input above kept the length.
    t.SetTextType(CPicText::textStatic);
    EXPECT_EQ(t.maxLength, 0);
    EXPECT_TRUE(t.variable.IsEmpty());
    EXPECT_FALSE(t.SetLineType(1)) << "static text is single line";
    t.SetOrientation(2);
    EXPECT_EQ(t.GetTextOrientation(), 2);
}

TEST_F(PicTextTest, BoldAtACaretInDynamicTextWithoutHtmlMakesEveryCharacterBold)
{
    for (bool html : {false, true}) {
        CPicText t;
        t.SetTextType(CPicText::textDynamic);
        if (html)
            t.SetEditTextFlags(CPicText::kRenderAsHTML, true);
        Fill(t, u"abcd");
        // The selection covers just the character at index 1. With HTML off the field has one
        // style for all its text, so all four characters must turn bold; with HTML on, bold stays
        // on index 1.
        t.SetSelection(1, 2);
        CTextStyle bold;
        bold.bold = 1;
        t.ApplyStyle(&bold, CTextStyle::kBold, true);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.StyleOf(i).bold != 0, !html || i == 1) << "html " << html << " at " << i;
    }
}

// A whole style given to part of a static text carries its rendering
// settings to every character, and nothing else.
TEST_F(PicTextTest, AWholeStyleOnPartOfAStaticTextSpreadsOnlyItsRenderingSettings)
{
    CPicText t;
    Fill(t, u"abcd");
    // Starting from the text's own style means that size, aliasText and the antialias mode are the
    // only differences. Although every attribute is applied below, size must stay on characters 0
    // and 1 while aliasText reaches all four.
    CTextStyle large = t.StyleOf(0);
    large.size = 600;
    large.aliasText = 1;
    large.antiAlias.mode = 0;
    t.SetSelection(0, 2);
    t.ApplyStyle(&large, int(CPicText::kAllAttributes), true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.StyleOf(i).size == 600, i < 2) << i;
        EXPECT_EQ(t.StyleOf(i).aliasText, 1) << i;
    }
}

TEST_F(PicTextTest, InsertionFiltersAndLimits)
{
    CPicText t;
    t.SetTextType(CPicText::textInput);
    Fill(t, u"Abc 123");
    EXPECT_EQ(t.nGlyphs, 8);
    EXPECT_EQ(t.selStart, 7);
    EXPECT_EQ(t.selEnd, 7);
    t.Compose(false);
    EXPECT_EQ(t.nLines, 1);

    // The later position is filled first, so that index 5 still means the same place for the
    // second insertion. "\r\n\t" shrinks to one "\r": "Abc 123" becomes "Abc 12\rLine 3", then
    // "Abc 1\rLine 2\rLine 3".
    t.SetSelection(6, 6);
    t.InsertChars(CString(u"\r\n\tLine "));
    EXPECT_TRUE(t.needCompose);
    t.SetSelection(5, 5);
    t.InsertChars(CString(u"\r\n\tLine "));
    EXPECT_EQ(Text(t), u"Abc 1\rLine 2\rLine 3\r");

    t.SetSelection(0, 0);
    t.InsertChars(CString(u"\t"));
    EXPECT_EQ(Text(t), u"Abc 1\rLine 2\rLine 3\r") << "a lone tab inserts nothing";

    CPicText big;
    // With the closing carriage return, 65533 characters make a count of 65534. One more would
    // reach 65535, and the insertion must then leave the text as it was.
    const std::u16string many(65533, u'x');
    Fill(big, many);
    EXPECT_EQ(big.nGlyphs, 65534);
    const int before = big.nGlyphs;
    big.InsertChars(CString(u"y"));
    EXPECT_EQ(big.nGlyphs, before) << "65535 characters are refused";
}

TEST_F(PicTextTest, SelectionClampsAndWordsFollowTheirDelimiters)
{
    CPicText t;
    Fill(t, u"Abc 123");
    t.SetSelection(7, 2);
    EXPECT_EQ(t.selStart, 2);
    EXPECT_EQ(t.selEnd, 7);
    // The upper limit is 7, not nGlyphs, which is 8: a selection stops in front of the closing
    // carriage return.
    t.SetSelection(-5, 100);
    EXPECT_EQ(t.selStart, 0);
    EXPECT_EQ(t.selEnd, 7);
    // The second argument is a signed length, not an end. From 5 it reaches back 3 characters, and
    // the stored selection is put in order as 2 to 5.
    t.Select(5, -3, false);
    EXPECT_EQ(t.selStart, 2);
    EXPECT_EQ(t.selEnd, 5);

    struct Case
    {
        std::u16string text;
        int click;
        int start, end;
    };
    // A click inside a word takes that word. A click on a delimiter joins the words on both sides:
    // index 3 in "abc def" is the space and gives 0 to 7, index 1 in "f(x)" is the bracket and
    // gives "f(x". In the last case the word ends where the Japanese characters begin, with no
    // delimiter between.
    const Case cases[] = {
        {u"abc def", 1, 0, 3},
        {u"abc def", 3, 0, 7},
        {u"f(x)", 1, 0, 3},
        {u"abc\u65E5\u672C", 1, 0, 3},
    };
    for (const Case& c : cases) {
        CPicText w;
        Fill(w, c.text);
        w.WordSelection(c.click, c.click);
        EXPECT_EQ(w.selStart, c.start) << "click " << c.click;
        EXPECT_EQ(w.selEnd, c.end) << "click " << c.click;
    }

    CPicText words;
    Fill(words, u"abc def");
    // Word right from 0 lands on 4, the start of the next word. From 3, the space itself, it runs
    // on to 7, the end of "def", and does not stop at 4.
    const int rights[][2] = {{0, 4}, {3, 7}};
    for (const auto& r : rights) {
        words.SetSelection(r[0], r[0]);
        words.Arrow(4, false);
        EXPECT_EQ(words.selStart, r[1]) << "word right from " << r[0];
    }
    words.SetSelection(4, 4);
    words.Arrow(3, false);
    EXPECT_EQ(words.selStart, 0);
    words.SetSelection(2, 2);
    // With true as the second argument the arrow extends the selection: the start stays at 2 and
    // the end moves to 3. With false, as above, the caret itself moves.
    words.Arrow(2, true);
    EXPECT_EQ(words.selStart, 2);
    EXPECT_EQ(words.selEnd, 3);
    words.SetSelection(1, 4);
    words.Arrow(1, false);
    EXPECT_EQ(words.selEnd, 1) << "Left collapses to the start";
}

TEST_F(PicTextTest, ParagraphsColumnsAndDeletion)
{
    CPicText t;
    // The characters sit at a 0, b 1, return 2, c 3, d 4, return 5, so paragraph 1 begins at 3.
    // Column 99 is cut back to the paragraph's own return at 5, and index 4 is paragraph 1, column
    // 1.
    Fill(t, u"ab\rcd");
    EXPECT_EQ(t.GetRawIndex(1, 99), 5);
    EXPECT_EQ(t.GetRawIndex(0, 0), 0);
    int p = -1, c = -1;
    EXPECT_TRUE(t.GetLineAndIndexForRawIndex(4, p, c));
    EXPECT_EQ(p, 1);
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(t.GetLineAndIndexForRawIndex(40, p, c));
    CString rest;
    EXPECT_TRUE(t.GetTextAfterParagraphPosition(1, 0, rest));
    EXPECT_EQ(rest, CString(u"cd\r"));
    // The four numbers are paragraph and column of the start, then of the end. Paragraph 0 column
    // 1 is index 1; paragraph 1 column 1 is 3 + 1 = 4.
    t.SetSelection(0, 1, 1, 1, false);
    EXPECT_EQ(t.selStart, 1);
    EXPECT_EQ(t.selEnd, 4);

    CPicText d;
    Fill(d, u"abcd");
    d.SetSelection(1, 3);
    d.ClearSelection();
    EXPECT_EQ(Text(d), u"ad\r");
    EXPECT_EQ(d.selStart, 1);
    EXPECT_EQ(d.selEnd, 1);
    // After a deletion no pending caret style is left; -1 marks that.
    EXPECT_EQ(d.caretStyle, -1);
    // Starts outside the text are clamped before their style is read.
    d.ReplaceText(CString(u"XY"), -50, 1);
    // The one character to replace, counted from -50, lies wholly before the text. So "XY" goes in
    // at 0 and "ad" loses nothing.
    EXPECT_EQ(Text(d), u"XYad\r");
    d.ReplaceText(CString(u"Z"), 1000, 0);
    EXPECT_EQ(Text(d), u"XYadZ\r");
    // The last argument is a count, not an end index: two characters from index 1, "Y" and "a",
    // give way to "-".
    d.ReplaceText(CString(u"-"), 1, 2);
    EXPECT_EQ(Text(d), u"X-dZ\r");
    d.SetText(CString(u"xy"));
    EXPECT_EQ(Text(d), u"xy\r");
}

TEST_F(PicTextTest, StylesShareTableEntriesAndRunsCompare)
{
    CPicText t;
    Fill(t, u"abcdefg");
    const SRGB old = t.StyleOf(0).color;
    CTextStyle red;
    red.color.all = 0xFFFF0000u;
    t.SetSelection(2, 5);
    t.ApplyStyle(&red, CTextStyle::kColor, true);
    EXPECT_EQ(StylesInUse(t), 2);
    EXPECT_EQ(t.StyleOf(2).color.all, 0xFFFF0000u);
    EXPECT_EQ(t.StyleOf(5).color.all, old.all);
    CTextStyle out;
    // Index 1 has the old color while 2 and 3 are red. GetStyle returns a mask of the attributes
    // that the whole selection shares, so bit 0x4 is missing from it.
    t.SetSelection(1, 4);
    EXPECT_EQ(t.GetStyle(&out, true), 0x1FFF7FFFu & ~0x4u);

    CTextStyle back;
    back.color = old;
    // Setting the old color makes the style equal to the one the other characters use. The range
    // must go back to that shared entry instead of getting an equal second one, which leaves the
    // red entry free for the blue style below.
    t.SetSelection(2, 5);
    t.ApplyStyle(&back, CTextStyle::kColor, true);
    EXPECT_EQ(StylesInUse(t), 1);
    const size_t tableSize = t.styles.size();
    CTextStyle blue;
    blue.color.all = 0xFF0000FFu;
    t.ApplyStyle(&blue, CTextStyle::kColor, true);
    EXPECT_EQ(t.styles.size(), tableSize) << "the freed entry is reused";

    // Letter spacing at a caret changes the character before it.
    CTextStyle spaced;
    spaced.letterSpacing = 60;
    t.SetSelection(4, 4);
    t.ApplyStyle(&spaced, CTextStyle::kLetterSpacing, true);
    EXPECT_EQ(t.StyleOf(3).letterSpacing, 60);
    EXPECT_EQ(t.StyleOf(4).letterSpacing, 0);
    EXPECT_EQ(t.StyleOf(2).letterSpacing, 0);

    // Size at a caret: the whole of a plain dynamic field, only the caret
    // style of static text.
    CTextStyle big;
    big.size = 480;
    t.SetSelection(1, 1);
    t.ApplyStyle(&big, CTextStyle::kSize, true);
    EXPECT_EQ(t.StyleOf(0).size, 240);
    // This has to stop the test when it fails, since a caretStyle of -1 would index far outside
    // the table on the next line.
    ASSERT_GE(t.caretStyle, 0);
    EXPECT_EQ(t.styles[size_t(t.caretStyle)].size, 480);
    CPicText d;
    d.SetTextType(CPicText::textDynamic);
    Fill(d, u"abc");
    d.SetSelection(1, 1);
    d.ApplyStyle(&big, CTextStyle::kSize, true);
    // The loop runs to nGlyphs, so the closing carriage return must have taken the new size as
    // well.
    for (int i = 0; i < d.nGlyphs; ++i)
        EXPECT_EQ(d.StyleOf(i).size, 480);
}

TEST_F(PicTextTest, RunStreamsCarryTextAndStylesAndRejectDamagedCounts)
{
    CPicText source;
    Fill(source, u"Hello world");
    CTextStyle red;
    red.color.all = 0xFFFF0000u;
    source.SetSelection(6, 11);
    source.ApplyStyle(&red, CTextStyle::kColor, true);
    // Characters 4 to 8 are "o wor". The copy starts in the middle of the plain run and ends in
    // the middle of the red one, so both runs have to be cut to the selection.
    source.SetSelection(4, 9);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        source.CopySelection(ar);
        ar.Close();
    }
    // Kept in the scratch folder (seeds of the stream reader's fuzz target).
    if (const char* root = std::getenv("KESTO_TEST_ROOT")) {
        std::ofstream seed(std::string(root) + "/stream.bin", std::ios::binary);
        seed.write(reinterpret_cast<const char*>(file.GetData()), std::streamsize(file.GetLength()));
    }
    CPicText target;
    Fill(target, u"[]");
    target.SetSelection(1, 1);
    // Storing left the file position at the end; without going back, the paste would find nothing
    // to read.
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        target.Paste(ar);
    }
    EXPECT_EQ(Text(target), u"[o wor]\r");
    // In "[o wor]" the pasted part fills 1 to 5. Index 2 is the space, still plain, and red starts
    // at 3 with the "w", so the color boundary moved along with the text.
    EXPECT_NE(target.StyleOf(2).color.all, 0xFFFF0000u);
    EXPECT_EQ(target.StyleOf(3).color.all, 0xFFFF0000u);
    EXPECT_EQ(target.StyleOf(5).color.all, 0xFFFF0000u);

    // A count above 514 is refused with cause 1; nothing after it is read.
    std::vector<uint8_t> damaged{0x03, 0x02};
    // The count is read low byte first: 03 02 is 0x0203, or 515, one above the limit. No further
    // bytes follow, so the refusal has to come from the count itself.
    CMemFile bad(damaged.data(), damaged.size());
    CArchive ar(&bad, CArchive::load);
    CPicText other;
    try {
        other.ReadStream(ar, false);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, 1);
    }
    // The refused stream must leave the text as it was, with just its carriage return.
    EXPECT_EQ(other.nGlyphs, 1);
}

TEST_F(PicTextTest, PastedVerticalTextTurnsHorizontal)
{
    CPicText vertical;
    Fill(vertical, u"\u65E5\u672Cab");
    vertical.SetOrientation(1);
    ASSERT_TRUE(vertical.IsVertical());
    vertical.SetSelection(0, 4);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        vertical.CopySelection(ar);
        ar.Close();
    }
    CPicText target;
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    target.Paste(ar);
    // The closing carriage return is checked too. It was the target's own and not part of the
    // copied selection of four characters.
    for (int i = 0; i < target.nGlyphs; ++i)
        EXPECT_EQ(target.StyleOf(i).orientation, 0) << i;
    EXPECT_FALSE(target.IsVertical());
}

TEST_F(PicTextTest, UndoRecordsOncePerTransactionAndGivesBackTextAndStyles)
{
    TestDocument doc;
    auto* t = new CPicText;
    doc.Begin();
    doc.keyframe->AddChild(t);
    doc.End();

    doc.Begin();
    // Two changes of a setting within one transaction share one undo item, and that item holds no
    // copy of the text.
    t->SetMaxLength(3);
    t->SetMaxLength(4);
    int withText = 0;
    EXPECT_EQ(TextItems(CUndoTransaction::theUndo, &withText), 1);
    EXPECT_EQ(withText, 0);
    // The flags are set to their present value, yet an item is recorded. It carries the text, so
    // the item without text recorded earlier in the transaction cannot stand in for it.
    t->SetFlags(t->editFlags);
    EXPECT_EQ(TextItems(CUndoTransaction::theUndo, &withText), 2);
    EXPECT_EQ(withText, 1);
    doc.End();

    // Takes the color by value and not by style index, because undo may give back the same look
    // through other table entries. The closing carriage return is left out.
    auto snapshot = [&]() {
        std::vector<std::pair<char16_t, uint32_t>> s;
        for (int i = 0; i + 1 < t->nGlyphs; ++i)
            s.emplace_back(char16_t(t->glyphs[size_t(i)].ch), t->StyleOf(i).color.all);
        return s;
    };
    const auto empty = snapshot();
    doc.Begin();
    t->InsertChars(CString(u"typed text"));
    doc.End();
    const auto typed = snapshot();
    doc.Begin();
    // Removing 2 to 5 from "typed text" leaves "ty text"; the red applied later covers "ty " at
    // the front.
    t->SetSelection(2, 5);
    t->ClearSelection();
    doc.End();
    const auto deleted = snapshot();
    doc.Begin();
    CTextStyle red;
    red.color.all = 0xFFFF0000u;
    t->SetSelection(0, 3);
    t->ApplyStyle(&red, CTextStyle::kColor, true);
    doc.End();
    const auto restyled = snapshot();
    // Without this, a style change that did nothing would let the first undo check below pass
    // unnoticed.
    EXPECT_NE(restyled, deleted);

    // Three undos take back the color, the deletion and the typing, in that order. The two earlier
    // transactions, which added the object and changed its settings, stay in place, so t remains
    // valid throughout.
    doc.Undo();
    EXPECT_EQ(snapshot(), deleted);
    doc.Undo();
    EXPECT_EQ(snapshot(), typed);
    doc.Undo();
    EXPECT_EQ(snapshot(), empty);
    doc.Redo();
    EXPECT_EQ(snapshot(), typed);
    doc.Redo();
    EXPECT_EQ(snapshot(), deleted);
    doc.Redo();
    EXPECT_EQ(snapshot(), restyled);
}

TEST_F(PicTextTest, ACopyKeepsRunsSettingsAndNamesButNotTheVariable)
{
    CPicText t;
    t.SetTextType(CPicText::textDynamic);
    // A run longer than one insertion batch, then a red run, then the rest.
    Fill(t, std::u16string(600, u'a'));
    // Lands at 600 to 605 behind the first 600 characters; with the closing return that makes 607.
    // The red range 601 to 604 is then "cde".
    Fill(t, u"bcdefg");
    ASSERT_EQ(t.nGlyphs, 607);
    CTextStyle red;
    red.color.all = 0xFFFF0000u;
    t.SetSelection(601, 604);
    t.ApplyStyle(&red, CTextStyle::kColor, true);
    t.SetMaxLength(700);
    t.SetInstanceName(CString(u"field"));
    t.SetStringId(CString(u"IDS_1"));
    t.SetVariable(CString(u"score"));
    t.SetIncludedChars(CString(u"xyz"));
    t.frameRect = SRECT{100, 3000, 200, 900};
    t.autoExpand = true;
    t.scrollable = 1;
    t.SetAccessibiltyInfoDirect(true, CString(u"Score"), CString(u"The player's score"), CString(u"S"),
                                CString(u"7"), true, true);
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = 40;
    t.SetMatrix(&m);

    PicObjCloner cloner;
    // The caller owns the clone, which has no parent, so the pointer here must delete it.
    std::unique_ptr<CPicObj> made(cloner.Clone(&t));
    auto* copy = dynamic_cast<CPicText*>(made.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->nGlyphs, t.nGlyphs);
    for (int i = 0; i + 1 < t.nGlyphs; ++i) {
        EXPECT_EQ(copy->glyphs[size_t(i)].ch, t.glyphs[size_t(i)].ch) << i;
        EXPECT_EQ(copy->StyleOf(i).color.all, t.StyleOf(i).color.all) << i;
    }
    EXPECT_EQ(copy->StyleOf(602).color.all, 0xFFFF0000u);
    EXPECT_EQ(copy->GetTextType(), CPicText::textDynamic);
    EXPECT_EQ(copy->editFlags, t.editFlags);
    EXPECT_EQ(copy->maxLength, 700);
    EXPECT_EQ(copy->GetInstanceName(), CString(u"field"));
    EXPECT_EQ(copy->GetStringId(), CString(u"IDS_1"));
    EXPECT_EQ(copy->includedChars, CString(u"xyz"));
    EXPECT_TRUE(copy->GetVariable().IsEmpty());
    EXPECT_EQ(copy->frameRect.xmax, 3000);
    EXPECT_TRUE(copy->autoExpand);
    EXPECT_EQ(copy->scrollable, 1);
    EXPECT_EQ(copy->matrix.tx, 40);
    EXPECT_EQ(copy->GetParent(), nullptr);
    // The accessibility settings come along, and a text without any gives
    // a copy without any.
    EXPECT_TRUE(copy->GetAccIsSilent());
    EXPECT_EQ(copy->GetAccName(), CString(u"Score"));
    EXPECT_EQ(copy->GetAccDescription(), CString(u"The player's score"));
    EXPECT_EQ(copy->GetAccShortcut(), CString(u"S"));
    EXPECT_EQ(copy->GetAccRelativeTabIndex(), CString(u"7"));
    EXPECT_TRUE(copy->GetAccForceSimple());
    EXPECT_TRUE(copy->GetAccNoAutoLabeling());
    // Only the source is cleared, and a second clone is made from it; the first copy has already
    // been checked and keeps its settings.
    t.ClearAccessibility();
    std::unique_ptr<CPicObj> plain(cloner.Clone(&t));
    EXPECT_FALSE(dynamic_cast<CPicText*>(plain.get())->HasAccessibilityInfo(true));
}

// After the fonts changed: a text whose fonts are all installed is left
// alone; one with a missing font records it in the font map and is laid
// out again over its whole length.
TEST_F(PicTextTest, FontMappingsRecordMissingFontsAndLayOutAgain)
{
    CSketchDoc doc;
    CPicText t;
    Fill(t, u"abc");
    // Lays the text out first, so that needCompose starts out false and a later true can come only
    // from the calls under test.
    t.CalcUpdateSelf();
    ASSERT_FALSE(t.needCompose);
    CFontMap* map = CFontMap::GetInstance();
    t.UpdateKestoObjectFontMappings(&doc, map);
    EXPECT_FALSE(t.needCompose);

    // The style is changed directly in the table, which does not ask for a new layout. The font is
    // not found, so the call returns false and leaves key 0, but the name is kept and is what the
    // map records later.
    ASSERT_FALSE(t.styles[0].StyleSetFont(CString(u"Nowhere Sans Display")));
    ASSERT_EQ(t.styles[0].fontKey, 0u);
    ASSERT_FALSE(map->GetEntries().count(CString(u"Nowhere Sans Display")));
    // With either the document or the map missing, the call does nothing.
    t.UpdateKestoObjectFontMappings(nullptr, map);
    t.UpdateKestoObjectFontMappings(&doc, nullptr);
    EXPECT_FALSE(t.needCompose);
    t.UpdateKestoObjectFontMappings(&doc, map);
    EXPECT_TRUE(map->GetEntries().count(CString(u"Nowhere Sans Display")));
    EXPECT_TRUE(t.needCompose);
    // The range covers every character including the closing carriage return, 0 to 4 for "abc".
    EXPECT_EQ(t.dirtyStart, 0);
    EXPECT_EQ(t.dirtyEnd, t.nGlyphs);
    // The map is a shared instance that outlives this test. An entry left behind would break the
    // check above that the name is not there yet if the test ran again in the same process.
    map->DeleteFont(CString(u"Nowhere Sans Display"));
}

} // namespace
