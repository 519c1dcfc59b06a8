// The stage's input-method client while a text is edited: composed text
// marked in the text and replaced by the commit, the keys a composition
// keeps from the text, the client's life with the edit, and the character
// cell the candidates are placed by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using nubraui::ui::KeyboardEvent;
using tooltest::ToolScriptStage;

constexpr int kImeNewText = 151, kImeTextChange = 163;

class TextInputScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        CKestoToolManager::GetInstance()->Text()->SetFieldText(false);
        s.Run("tool text; click 100,100");
    }
    TarvelSketchView& View() { return *s.View(); }
    CPicText* Edited() { return View().GetActivePicText(); }
    std::u16string Content()
    {
        CPicText* text = Edited();
        if (!text)
            return u"<none>";
        CString out;
        text->GetText(out, false, 0);
        return std::u16string(out.GetString());
    }
    void Type(char16_t c) { View().UI_DoKeyboardEvent(&View(), KeyboardEvent(KeyboardEvent::kChar, c, 0, true)); }
    bool Press(int16_t code, uint8_t modifiers = 0)
    {
        return View().UI_DoKeyboardEvent(&View(), KeyboardEvent(KeyboardEvent::kPress, 0, code, false, false, modifiers));
    }
    void Compose(const std::u16string& text, int caret) { View().UI_DoInputMethod(text, caret, 1, u""); }
    void Commit(const std::u16string& text) { View().UI_DoInputMethod(u"", 0, 0, text); }

    ToolScriptStage s;
};

// "a", then "ab" composed, then "x" committed: only "x" stays, where the
// composition began, in one "Text Change" step with the typing before it;
// an empty composition takes the marked text away.
TEST_F(TextInputScript, TheCommitReplacesTheCompositionInTheTypingsStep)
{
    ASSERT_NE(View().GetTextInput(), nullptr);
    EXPECT_TRUE(View().UI_AcceptsInputMethod());
    Type(u'G');
    Type(u'o');
    Compose(u"a", 1);
    EXPECT_EQ(Content(), u"Goa");
    EXPECT_TRUE(View().GetTextInput()->IsCompositionActive());
    Compose(u"ab", 2);
    EXPECT_EQ(Content(), u"Goab");
    Commit(u"x");
    EXPECT_EQ(Content(), u"Gox");
    EXPECT_FALSE(View().GetTextInput()->HasMarkedText());
    int start = -1, end = -1;
    Edited()->GetSelection(&start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kImeNewText, kImeTextChange})) << s.History();

    Compose(u"kk", 2);
    EXPECT_EQ(Content(), u"Goxkk");
    View().UI_DoInputMethod(u"", 0, 0, u"");
    EXPECT_EQ(Content(), u"Gox");
    EXPECT_FALSE(View().GetTextInput()->IsCompositionActive());
    Edited()->GetSelection(&start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);

    // A commit with the next composition in the same event.
    View().UI_DoInputMethod(u"n", 1, 1, u"y");
    EXPECT_EQ(Content(), u"Goxyn");
    EXPECT_TRUE(View().GetTextInput()->IsCompositionActive());
    Commit(u"!");
    EXPECT_EQ(Content(), u"Goxy!");
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kImeNewText, kImeTextChange})) << s.History();
}

// During a composition the keys are the input method's: Return types
// nothing, the arrows do not move the caret, characters do not type.
// Without one Return types a return and Escape ends the edit.
TEST_F(TextInputScript, AComposingKeepsItsKeysFromTheText)
{
    Type(u'G');
    Compose(u"a", 1);
    int start = -1, end = -1;
    Edited()->GetSelection(&start, &end);
    for (const int16_t code : {int16_t{36}, int16_t{76}, int16_t{123}, int16_t{124}, int16_t{51}}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(Press(code));
        EXPECT_TRUE(View().UI_WantsKeyBeforeShortcuts(KeyboardEvent(KeyboardEvent::kPress, 0, code, false, false, 0)));
        EXPECT_EQ(Content(), u"Ga");
        int nowStart = -1, nowEnd = -1;
        Edited()->GetSelection(&nowStart, &nowEnd);
        EXPECT_EQ(nowStart, start);
        EXPECT_EQ(nowEnd, end);
    }
    Type(u'z');
    EXPECT_EQ(Content(), u"Ga");

    Commit(u"a");
    EXPECT_TRUE(Press(36));
    EXPECT_EQ(Content(), u"Ga\r");
    EXPECT_TRUE(Press(53));
    EXPECT_EQ(View().ActiveText(), nullptr);
    EXPECT_EQ(View().GetTextInput(), nullptr);
}

// The client lives while the edit does. Switching tools ends the edit:
// a composition still shown goes in as typed text, and the text's box
// is redrawn away.
TEST_F(TextInputScript, SwitchingToolsEndsTheEditCommitsTheCompositionAndRedrawsTheBox)
{
    CPicText* text = Edited();
    ASSERT_NE(text, nullptr);
    Compose(u"ab", 2);
    View().ValidateBufferRect();
    s.Run("tool arrow");
    EXPECT_EQ(View().ActiveText(), nullptr);
    EXPECT_EQ(View().GetTextInput(), nullptr);
    EXPECT_FALSE(View().UI_AcceptsInputMethod());
    const SRECT invalid = View().GetInvalidRect();
    EXPECT_FALSE(RectIsEmpty(&invalid));
    ASSERT_EQ(s.Frame()->GetFirstChild(), text);
    CString out;
    text->GetText(out, false, 0);
    EXPECT_EQ(std::u16string(out.GetString()), u"ab");
    EXPECT_FALSE(text->UseIMESelection());
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kImeNewText, kImeTextChange})) << s.History();
    // Nothing composed reaches a stage without an edited text.
    View().UI_DoInputMethod(u"", 0, 0, u"q");
    text->GetText(out, false, 0);
    EXPECT_EQ(std::u16string(out.GetString()), u"ab");
}

// The candidates' cell: one character cell at the caret, as high as the
// text's size; for vertical text 30 pixels to the right of the cell.
TEST_F(TextInputScript, TheCandidateCellIsAtTheCaretAndBesideAVerticalText)
{
    nubraui::ui::RectF cell;
    EXPECT_FALSE(View().UI_GetInputMethodCursorRect(cell));
    Type(u'G');
    Compose(u"a", 1);
    ASSERT_TRUE(View().UI_GetInputMethodCursorRect(cell));
    CTextStyle style;
    Edited()->GetStyleFromPos(&style, 1);
    const double pixelsPerTwip = s.Position(SPOINT{2000, 0}).x - s.Position(SPOINT{0, 0}).x;
    EXPECT_NEAR(cell.height, style.size * pixelsPerTwip / 2000.0, 1.5);
    EXPECT_NEAR(cell.width, 0.0f, 1.0f);
    SPOINT caret{0, 0};
    Edited()->GetSelectionLoc(&caret);
    const nubraui::ui::PointF at = s.Position(caret);
    EXPECT_NEAR(cell.x, at.x, 1.5);
    EXPECT_NEAR(cell.y, at.y, 1.5);

    Commit(u"a");
    Edited()->SetOrientation(1);
    Edited()->SetSelection(1, 1);
    Compose(u"b", 1);
    ASSERT_TRUE(Edited()->IsVertical());
    nubraui::ui::RectF turned;
    ASSERT_TRUE(View().UI_GetInputMethodCursorRect(turned));
    Edited()->GetSelectionLoc(&caret);
    const nubraui::ui::PointF turnedAt = s.Position(caret);
    EXPECT_NEAR(turned.x, turnedAt.x + style.size * pixelsPerTwip / 2000.0 + 30.0, 1.5);
}

} // namespace

namespace {

// Tab on the stage node walks the objects while no text is edited.
TEST(StageFocusScript, TabOnTheStageSelectsTheNextObject)
{
    ToolScriptStage s;
    CKestoToolManager::GetInstance()->Text()->SetFieldText(false);
    s.Run("tool text; click 100,100");
    s.View()->UI_DoKeyboardEvent(s.View(), KeyboardEvent(KeyboardEvent::kChar, u'a', 0, true));
    // A click while editing ends the edit; the next one makes a text.
    s.Run("click 300,300; click 300,300");
    s.View()->UI_DoKeyboardEvent(s.View(), KeyboardEvent(KeyboardEvent::kChar, u'b', 0, true));
    s.Run("tool arrow");
    ASSERT_EQ(s.View()->ActiveText(), nullptr);
    CPicObj* back = s.Frame()->GetFirstChild();
    ASSERT_NE(back, nullptr);
    CPicObj* front = back->GetNext();
    ASSERT_NE(front, nullptr);
    for (CPicObj* o = back; o; o = o->GetNext())
        o->Select(false, true);
    s.Run("key 48");
    EXPECT_TRUE(back->IsSelected());
    EXPECT_FALSE(front->IsSelected());
    s.Run("key 48");
    EXPECT_TRUE(front->IsSelected());
    EXPECT_FALSE(back->IsSelected());
    s.Run("key 48 shift");
    EXPECT_TRUE(back->IsSelected());
    EXPECT_EQ(s.UndoTypes().back(), 12) << s.History();
}

} // namespace
