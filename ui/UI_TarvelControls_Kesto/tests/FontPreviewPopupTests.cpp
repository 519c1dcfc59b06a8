// Font menus: separators, stepping, type-ahead, interactive changes,
// sizing, and indices beyond the list.
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include "FontManagement/tests/FontTestSupport.h"
#include "Preferences/KSPreferences.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvel {
namespace {

using testing::DrawCall;
using testing::RecordingDrawbot;
namespace ui = nubraui::ui;

// The order matters to the tests: separators sit at 1 and 5, Arial is 2, Arial Black 3, Times 4
// and Verdana 6. Arial comes before the longer name that starts with it, so typing "ari" has two
// candidates and the first one wins.
const char16_t* const kFonts[] = {u"Courier", u"---", u"Arial", u"Arial Black", u"Times", u"---", u"Verdana"};

// A template because the name popup and the style popup are filled alike. The frame's 160 is the
// width that the separator line is measured against later.
template <class Popup>
void Fill(Popup& popup)
{
    popup.SetFrame({0, 0, 160, 22});
    testing::FillFontPopup(popup, std::vector<std::u16string>(std::begin(kFonts), std::end(kFonts)));
}

class FontPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, and the macro returns here, so the
        // popup stays unfilled on a machine without the fonts.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        // Previews are switched off before the list is filled, since the expected list widths
        // depend on that state.
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", false);
        Fill(popup);
        // The handler answers the message the way an owner would: it passes the kind on to
        // PreviewChangedInteractively. kinds and answers grow together, one entry per message, and
        // a true answer means the owner should apply the font now.
        popup.NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage* m) {
            kinds.push_back(m->kind);
            answers.push_back(popup.PreviewChangedInteractively(m->kind));
        });
    }
    void Type(char16_t c)
    {
        // Characters travel as kChar with key code 0, while Key below sends kPress with a code and
        // no character. Type-ahead is driven by the first, stepping and Backspace by the second.
        popup.UI_DoKeyboardEvent(&popup, ui::KeyboardEvent(ui::KeyboardEvent::kChar, c, 0, true));
    }
    void Key(int16_t code)
    {
        popup.UI_DoKeyboardEvent(&popup, ui::KeyboardEvent(ui::KeyboardEvent::kPress, 0, code, false));
    }
    // Entry names are measured in the interface font of the font manager.
    fonttest::ManagedFonts fonts;
    // Declared after fonts, so the fonts exist before the popup is built and are still there while
    // it is destroyed.
    KestoFontNamePreviewPopup popup{260, 1000};
    std::vector<int> kinds;
    std::vector<bool> answers;
};

TEST_F(FontPopupTest, ASeparatorIsADisabledUnselectableLineTheArrowsSkip)
{
    ASSERT_EQ(popup.GetCount(), 7);
    EXPECT_EQ(popup.GetPopupType(), 1);
    EXPECT_TRUE(popup.IsItemDividerLine(1));
    EXPECT_TRUE(popup.IsItemDisabled(1));
    EXPECT_EQ(popup.GetItemValueString(1), u"");
    EXPECT_FALSE(popup.GetPopupList()->GetItem(1)->IsSelectable());
    RecordingDrawbot drawbot;
    popup.GetPopupList()->GetItem(1)->DrawItem(drawbot, 0);
    ASSERT_EQ(drawbot.Of(DrawCall::kLine).size(), 1u);
    const DrawCall line = drawbot.Of(DrawCall::kLine)[0];
    // The line runs through the middle of its row: with rows 20 high it lies at 10.
    EXPECT_FLOAT_EQ(line.rect.top, popup.GetRowHeight() / 2.0f);
    EXPECT_FLOAT_EQ(line.rect.right - line.rect.left, 160);

    popup.SetValue(0);
    // At either end a step has nowhere to go and the selection stays, with no wrapping around.
    // From 0, Down passes the separator at 1 and lands on 2; from 6, Up passes 5 and lands on 4.
    Key(ui::kKeyUp);
    EXPECT_EQ(popup.GetCurSel(), 0) << "Up at the first entry";
    Key(ui::kKeyDown);
    EXPECT_EQ(popup.GetCurSel(), 2) << "Down skips the separator";
    EXPECT_EQ(popup.GetCheckedIndex(), 2);
    EXPECT_TRUE(popup.GetPopupList()->GetItem(2)->IsHighlighted());
    EXPECT_EQ(popup.GetValueString(), u"Arial");
    // The qualified call reads the base class's text, which is what stands in the field. The
    // unqualified one above answers the text of the selected entry, so the two can differ while
    // the user types.
    EXPECT_EQ(popup.UI_Popup::GetValueString(), u"Arial") << "the step shows the name in the field";
    EXPECT_EQ(answers.back(), true) << "a step applies at once";
    Key(ui::kKeyUp);
    EXPECT_EQ(popup.GetCurSel(), 0);
    popup.SetValue(6);
    Key(ui::kKeyDown);
    EXPECT_EQ(popup.GetCurSel(), 6) << "Down at the last entry";
    Key(ui::kKeyUp);
    EXPECT_EQ(popup.GetCurSel(), 4) << "Up skips the separator";
}

TEST_F(FontPopupTest, TypeAheadCompletesTheNameAndRestoresWhenNothingMatches)
{
    // Kind 0 opens an interaction at Courier. The field's own text is then emptied through the
    // base class, so the first typed letter does not land behind an older name.
    popup.SetValue(0);
    popup.PreviewChangedInteractively(0);
    popup.SetValueString(u"", false);
    popup.UI_Popup::SetValueString(u"");
    for (char16_t c : {u'a', u'r', u'i'})
        Type(c);
    // Matching ignores case: "ari" finds Arial and the field takes the entry's spelling. The
    // completed tail, positions 3 to 5, is left selected so that the next letter replaces it.
    EXPECT_EQ(popup.GetCurSel(), 2);
    EXPECT_EQ(popup.UI_Popup::GetValueString(), u"Arial");
    EXPECT_EQ(popup.GetValueSelectionStart(), 3);
    EXPECT_EQ(popup.GetValueSelectionEnd(), 5) << "\"al\" is selected";

    // The x replaces the selected "al", giving "Arix" with the caret at 4. With no match the last
    // name returns, selected from 4 - 1 = 3 to its end, so the user is back where the wrong letter
    // was typed.
    Type(u'x');   // "Arix": nothing starts so, not even shortened to the caret
    EXPECT_EQ(popup.GetCurSel(), 2);
    EXPECT_EQ(popup.UI_Popup::GetValueString(), u"Arial");
    EXPECT_EQ(popup.GetValueSelectionStart(), 3) << "from one before the caret";
    EXPECT_EQ(popup.GetValueSelectionEnd(), 5);

    // Deleting a character keeps the entry.
    popup.UI_Popup::SetValueString(u"Ar");
    // Completion must not run on a deletion, or the name would grow back under the user's
    // Backspace. The text becomes "A" while entry 2 stays selected.
    Key(ui::kKeyBackspace);
    EXPECT_EQ(popup.UI_Popup::GetValueString(), u"A");
    EXPECT_EQ(popup.GetCurSel(), 2);
    for (bool answer : answers)
        EXPECT_FALSE(answer) << "typing applies nothing before the change ends";

    // A longer match moves on.
    popup.UI_Popup::SetValueString(u"Arial ");
    // The caret is put behind the trailing space, so B makes "Arial B". Arial is too short to
    // match that, which leaves Arial Black at 3.
    popup.SetValueSelection(6, 6);
    Type(u'B');
    EXPECT_EQ(popup.GetCurSel(), 3);
    EXPECT_EQ(popup.UI_Popup::GetValueString(), u"Arial Black");
}

// An owner that shows another entry between two interactions (a row of
// its own selected) starts the next one there: Escape goes back to it and
// Return compares with it, not with the entry the last choice left.
TEST_F(FontPopupTest, AnInteractionStartsFromTheEntryShownWhenTypingBegins)
{
    std::vector<bool> completed;
    // This handler asks ChoiceCompleted, which is true just for the message that ends a choice
    // with a different entry, and not for the letters before it.
    popup.NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) {
        completed.push_back(popup.ChoiceCompleted(m->kind));
    });
    popup.SetValue(4);
    testing::TypeIntoPopup(popup, u"Arial", true);
    EXPECT_EQ(popup.GetCurSel(), 2);
    ASSERT_FALSE(completed.empty());
    EXPECT_TRUE(completed.back()) << "Times to Arial";

    popup.SetValue(4);
    // The last argument false leaves the typing unfinished, so Escape still has an interaction to
    // cancel. The selection has already moved to 2 and must return to 4, the entry set by
    // SetValue, although the previous choice ended on 2.
    testing::TypeIntoPopup(popup, u"Ari", false);
    EXPECT_EQ(popup.GetCurSel(), 2);
    testing::PressKeyOnPopup(popup, ui::kKeyEscape);
    EXPECT_EQ(popup.GetCurSel(), 4) << "back to the entry shown when typing began";

    popup.SetValue(0);
    completed.clear();
    testing::TypeIntoPopup(popup, u"Arial", true);
    EXPECT_EQ(popup.GetCurSel(), 2);
    // Five false answers for the five letters of "Arial", then true for the Return that ends the
    // choice.
    EXPECT_EQ(completed, (std::vector<bool>{false, false, false, false, false, true})) << "Courier to Arial";
}

TEST_F(FontPopupTest, CancellingRevertsAndCommittingTheSameEntryAppliesNothing)
{
    popup.SetValue(4);
    // The kinds are 0 for the start, 2 for the commit and 3 for the cancel. The start remembers
    // Times at 4, so the cancel moves the selection from 6 back to 4 and a commit there finds
    // nothing to apply.
    EXPECT_FALSE(popup.PreviewChangedInteractively(0));
    popup.SetValue(6);
    EXPECT_FALSE(popup.PreviewChangedInteractively(3));
    EXPECT_EQ(popup.GetCurSel(), 4);
    EXPECT_FALSE(popup.PreviewChangedInteractively(2)) << "the same entry as at the start";
    popup.SetValue(0);
    // Courier at 0 differs from the remembered 4, so the commit applies. Repeating it answers
    // false, which keeps an owner from applying one choice twice.
    EXPECT_TRUE(popup.PreviewChangedInteractively(2));
    EXPECT_EQ(popup.UI_Popup::GetValueString(), u"Courier");
    EXPECT_FALSE(popup.PreviewChangedInteractively(2)) << "committed already";
    // A kind outside the known ones applies nothing.
    EXPECT_FALSE(popup.PreviewChangedInteractively(7));
}

TEST_F(FontPopupTest, WithoutPreviewsTheListIsTheWidestNamePlusItsMargins)
{
    const int widest = CFontInfo::GetFontInfoInstance(popup.GetItemData(3), u"Arial Black", false)->GetTextSizeWidth(1);
    // Guards the comparisons below: a font that measured as zero would satisfy them without
    // proving anything.
    EXPECT_GT(widest, 40);
    EXPECT_EQ(popup.GetMaxFontNameSize(1, false), widest);
    // The name list adds 69 to the widest name for its margins; the style list below adds 45 to
    // the same name.
    EXPECT_FLOAT_EQ(popup.GetPopupList()->GetFrame().width, static_cast<float>(widest + 69));
    EXPECT_EQ(popup.GetRowHeight(), 20);
    // Separators take a full row, so entry 6 starts at 6 * 20 = 120. The list is 7 * 20 + 4 = 144
    // high.
    EXPECT_FLOAT_EQ(popup.GetPopupList()->GetItemRect(6).y, 6 * 20.0f);
    EXPECT_FLOAT_EQ(popup.GetPopupList()->GetFrame().height, 7.0f * 20 + 4);

    KestoFontStylePreviewPopup styles(260, 1000);
    Fill(styles);
    EXPECT_FLOAT_EQ(styles.GetPopupList()->GetFrame().width, static_cast<float>(widest + 45));
    EXPECT_TRUE(styles.IsStylePopup());

    // The same preview state and size: nothing is resized.
    popup.SetListSize(10, 10);
    popup.SetShowPreview(false);
    EXPECT_FLOAT_EQ(popup.GetPopupList()->GetFrame().width, 10);
    popup.SetShowPreview(true);
    EXPECT_FLOAT_EQ(popup.GetPopupList()->GetFrame().width, static_cast<float>(widest + 22 + 69));
}

TEST_F(FontPopupTest, IndicesBeyondTheListAnswerNothingAndChangeNothing)
{
    // A real entry has data other than 0, so the 0 expected below can stand for "no such entry".
    EXPECT_EQ(popup.GetItemData(2), 101u);
    for (int index : {-1, 7, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(popup.GetItemData(index), 0u);
        // As an unsigned index, -1 becomes 4294967295, so the same upper bound has to catch it.
        EXPECT_FALSE(popup.IsItemDividerLine(static_cast<uint32_t>(index)));
        popup.RemoveItem(static_cast<uint32_t>(index));
        EXPECT_EQ(popup.GetCount(), 7);
        EXPECT_EQ(popup.GetItems().size(), 7u);
        EXPECT_EQ(popup.GetFontInfo(index), nullptr);
        EXPECT_EQ(popup.GetItemValueString(index), u"");
        // Has no result to compare; the call just has to get through with an index outside the
        // list.
        popup.SetCheckMark(index, true);
    }
    // Removing Courier moves the separator to index 0, hence the empty text there. The count and
    // the item vector must shrink together.
    popup.RemoveItem(0);
    EXPECT_EQ(popup.GetCount(), 6);
    EXPECT_EQ(popup.GetItemValueString(0), u"");
    EXPECT_EQ(popup.GetItems().size(), 6u);
}

TEST_F(FontPopupTest, FindsByTextAndAnswersTheTextOfTheSelection)
{
    EXPECT_EQ(popup.FindStringExact(u"Times"), 4);
    // The exact search respects case, the prefix search below does not. Both answer -1 for an
    // empty text, which would otherwise be a prefix of the first label.
    EXPECT_EQ(popup.FindStringExact(u"times"), -1);
    EXPECT_EQ(popup.FindStringExact(u""), -1);
    EXPECT_EQ(popup.FindStringLeft(u"aRI"), 2);
    EXPECT_EQ(popup.FindStringLeft(u"Arial Blackest"), -1) << "labels shorter than the text never match";
    EXPECT_EQ(popup.FindStringLeft(u""), -1);
    popup.SetValueString(u"Verdana", false);
    EXPECT_EQ(popup.GetCurSel(), 6);
    // An unknown name selects entry 0 and does not keep the earlier selection of 6.
    popup.SetValueString(u"Unknown", false);
    EXPECT_EQ(popup.GetCurSel(), 0);
    popup.SetValue(-1);
    EXPECT_EQ(popup.GetValueString(), u"");

    // Collecting font information from a popup without entries must end with empty menu data.
    KestoFontNamePreviewPopup empty(260, 1000);
    empty.GrabFontInfo();
    EXPECT_EQ(empty.GetFontMenuData().GetCount(), 0);
}

TEST_F(FontPopupTest, EntriesDrawTheirNameFromTheFontListAndTheCheckMark)
{
    popup.SetValue(2);
    RecordingDrawbot drawbot;
    popup.GetPopupList()->GetItem(2)->DrawItem(drawbot, 0);
    std::vector<std::u16string> texts;
    for (const DrawCall& call : drawbot.Of(DrawCall::kText))
        texts.push_back(call.text);
    // The check mark and the type icon are pictures of the application's
    // resources; without the application only the name is drawn.
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Arial"}));
    ASSERT_FALSE(drawbot.Of(DrawCall::kFill).empty());
    EXPECT_FLOAT_EQ(drawbot.Of(DrawCall::kFill)[0].color.blue, 0.8f) << "highlighted";
}

} // namespace
} // namespace tarvel
