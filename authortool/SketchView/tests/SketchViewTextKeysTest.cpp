// Keys typed into the edited text on the stage: characters, Delete and
// Forward Delete, the caret and selection keys, and how they become undo
// steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "SketchViewFixture.h"
#include "playerengine/BitBuffer.h"

namespace {

using namespace sketchviewtest;
using nubraui::ui::KeyboardEvent;

constexpr uint8_t kShiftKey = nubraui::ui::kModShift, kCommandKey = nubraui::ui::kModCommand,
                  kControlKey = nubraui::ui::kModControl;

// A key press and the character event after it, as the toolkit sends them.
KeyboardEvent TypingPress(int16_t code, uint8_t modifiers = 0, char16_t character = 0, bool printable = false)
{
    return KeyboardEvent(KeyboardEvent::kPress, character, code, printable, false, modifiers);
}

KeyboardEvent TypingChar(char16_t character, uint8_t modifiers = 0)
{
    return KeyboardEvent(KeyboardEvent::kChar, character, 0, true, false, modifiers);
}

struct TypingScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    TypingScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
    }
    ~TypingScene() { view.SetEditedText(nullptr); }
    // A text holding `initial`, edited with the caret (or range) given.
    CPicText* Edit(const char16_t* initial, int start, int end, bool editable = false)
    {
        auto* text = new CPicText(false);
        if (editable)
            text->editFlags |= CPicText::kEditable;
        frame->AddChild(text, CPicObj::kLast);
        text->SetText(CString(initial));
        view.ActivateText(text);
        text->SetSelection(start, end);
        return text;
    }
    static std::u16string Content(CPicText* text)
    {
        CString out;
        text->GetText(out, false, 0);
        return std::u16string(out.GetString());
    }
    std::vector<TransactionDescriptor> Undo()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        return undo;
    }
    std::u16string LastStepName()
    {
        const std::vector<TransactionDescriptor> undo = Undo();
        CString name;
        if (!undo.empty())
            undo.back().GetUserString(name);
        return std::u16string(name.GetString());
    }
};

// Two characters then Delete: one "Text Change" step holding the whole text,
// and Undo gives back the text as it was before the first key.
TEST(SketchViewTextKeys, TypingThenDeleteIsOneTextChangeStepThatUndoRestores)
{
    TypingScene s;
    CPicText* text = s.Edit(u"Go", 2, 2);
    const size_t before = s.Undo().size();
    EXPECT_TRUE(s.view.OnChar(TypingChar(u'a')));
    EXPECT_TRUE(s.view.OnChar(TypingChar(u'b')));
    EXPECT_TRUE(s.view.DoOnKeyDownForText(TypingPress(51)));
    EXPECT_EQ(TypingScene::Content(text), u"Goa");
    const std::vector<TransactionDescriptor> undo = s.Undo();
    ASSERT_EQ(undo.size(), before + 1);
    EXPECT_EQ(s.LastStepName(), u"Text Change: Goa");
    s.d.doc.Undo();
    EXPECT_EQ(TypingScene::Content(text), u"Go");
}

// Each caret key is one "Select Text" step of its own; Shift extends the
// selection from where it was anchored.
TEST(SketchViewTextKeys, EachCaretKeyIsItsOwnSelectTextStep)
{
    struct Case {
        const char* name;
        int start, end;
        int16_t code;
        uint8_t modifiers;
        int wantStart, wantEnd;
    } const cases[] = {
        {"Left", 3, 3, 123, 0, 2, 2},
        {"Shift Left", 3, 3, 123, kShiftKey, 2, 3},
        {"Right ends a range at its end", 1, 3, 124, 0, 3, 3},
        {"Left ends a range at its start", 1, 3, 123, 0, 1, 1},
        {"Command Left goes a word left", 6, 6, 123, kCommandKey, 4, 4},
        {"Home", 5, 5, 115, 0, 0, 0},
        {"Shift End", 0, 0, 119, kShiftKey, 0, 7},
        {"Command End", 2, 2, 119, kCommandKey, 7, 7},
        {"Left at the start stays", 0, 0, 123, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypingScene s;
        CPicText* text = s.Edit(u"one two", c.start, c.end);
        const size_t before = s.Undo().size();
        EXPECT_TRUE(s.view.DoOnKeyDownForText(TypingPress(c.code, c.modifiers)));
        int start = -1, end = -1;
        text->GetSelection(&start, &end);
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
        EXPECT_EQ(TypingScene::Content(text), u"one two");
        // A second press of the same key is a second step, not merged.
        s.view.DoOnKeyDownForText(TypingPress(c.code, c.modifiers));
        const std::vector<TransactionDescriptor> undo = s.Undo();
        ASSERT_EQ(undo.size(), before + 2);
        EXPECT_EQ(undo.back().GetEditType(), 91);
        EXPECT_EQ(undo[undo.size() - 2].GetEditType(), 91);
    }
}

// Delete removes what is before the caret, Forward Delete what is after it,
// either the selected range when there is one; nothing beyond the ends.
TEST(SketchViewTextKeys, DeleteKeysRemoveOneCharacterOrTheRange)
{
    struct Case {
        const char* name;
        int start, end;
        int16_t code;
        uint8_t modifiers;
        std::u16string want;
        bool vertical = false;
    } const cases[] = {
        {"Delete at the start", 0, 0, 51, 0, u"abc"},
        {"Delete in the middle", 2, 2, 51, 0, u"ac"},
        {"Delete at the end", 3, 3, 51, 0, u"ab"},
        {"Forward Delete at the start", 0, 0, 117, 0, u"bc"},
        {"Forward Delete at the end", 3, 3, 117, 0, u"abc"},
        {"Delete a range", 0, 2, 51, 0, u"c"},
        {"Forward Delete a range", 1, 3, 117, 0, u"a"},
        {"Delete with Shift held", 1, 1, 51, kShiftKey, u"bc"},
        {"vertical: Delete takes the one above", 1, 1, 51, 0, u"bc", true},
        {"vertical: Forward Delete the one below", 1, 1, 117, 0, u"ac", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypingScene s;
        CPicText* text = s.Edit(u"abc", c.start, c.end);
        if (c.vertical) {
            CTextStyle style;
            style.orientation = 1;
            text->ApplyStyle(&style, CTextStyle::kOrientation, false);
            text->SetSelection(c.start, c.end);
            ASSERT_TRUE(text->IsVertical());
        }
        EXPECT_TRUE(s.view.DoOnKeyDownForText(TypingPress(c.code, c.modifiers)));
        EXPECT_EQ(TypingScene::Content(text), c.want);
        int start = -1, end = -1;
        text->GetSelection(&start, &end);
        EXPECT_EQ(start, end);
    }
}

// What a key types: Space, Return and Tab have their own characters;
// Control or Command keys and keys without a character type nothing.
TEST(SketchViewTextKeys, KeysTypeTheirCharacterOrNothing)
{
    struct Case {
        const char* name;
        KeyboardEvent key;
        bool keyDown;  // sent as a key-down, else as a character event
        bool used;
        std::u16string want;
    } const cases[] = {
        {"a letter", TypingChar(u'x'), false, true, u"abxc"},
        {"Space", TypingChar(u' '), false, true, u"ab c"},
        {"Return", TypingPress(36, 0, u'\r'), true, true, u"ab\rc"},
        {"keypad Enter", TypingPress(76, 0, u'\r'), true, true, u"ab\rc"},
        {"Tab, used though the text keeps no tabs", TypingPress(48, 0, u'\t'), true, true, u"abc"},
        {"Control Space", TypingPress(49, kControlKey, u' ', true), true, true, u"abc"},
        {"Command x", TypingChar(u'x', kCommandKey), false, false, u"abc"},
        {"an arrowless function key", TypingPress(122), true, false, u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypingScene s;
        CPicText* text = s.Edit(u"abc", 2, 2);
        const bool used = c.keyDown ? s.view.DoOnKeyDownForText(c.key) : s.view.OnChar(c.key);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(TypingScene::Content(text), c.want);
    }
    // A printable key whose event carries no character deletes the range.
    TypingScene s;
    CPicText* text = s.Edit(u"abc", 0, 2);
    EXPECT_TRUE(s.view.OnChar(TypingChar(0)));
    EXPECT_EQ(TypingScene::Content(text), u"c");
    // Without an edited text nothing is typed or used.
    s.view.ActivateText(nullptr);
    EXPECT_FALSE(s.view.OnChar(TypingChar(u'q')));
    EXPECT_FALSE(s.view.DoOnKeyDownForText(TypingPress(51)));
    EXPECT_EQ(TypingScene::Content(text), u"c");
}

// When editing ends, an empty static text goes and an empty field stays.
TEST(SketchViewTextKeys, EndingTheEditRemovesAnEmptyStaticTextOnly)
{
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "field" : "static");
        TypingScene s;
        CPicText* text = s.Edit(u"a", 1, 1, editable);
        s.view.DoOnKeyDownForText(TypingPress(51));
        EXPECT_EQ(TypingScene::Content(text), u"");
        s.view.ActivateText(nullptr);
        int count = 0;
        for (CPicObj* child = s.frame->GetFirstChild(); child; child = child->GetNext())
            ++count;
        EXPECT_EQ(count, editable ? 1 : 0);
        if (!editable) {
            // Undo brings the text back.
            s.d.doc.Undo();
            EXPECT_NE(s.frame->GetFirstChild(), nullptr);
        }
    }
}

// The edited text's box is drawn into the buffer: starting and ending the
// edit (a tool switch ends it) redraws it, a text that stays edited does
// not.
TEST(SketchViewTextKeys, StartingAndEndingAnEditRedrawsTheTextsBox)
{
    TypingScene s;
    CPicText* text = s.Edit(u"Hi", 2, 2);
    s.view.ValidateBufferRect();
    s.view.ActivateText(text);
    EXPECT_TRUE(InvalidEmpty(s.view));
    s.view.ActivateText(nullptr);
    EXPECT_FALSE(InvalidEmpty(s.view));
    s.view.ValidateBufferRect();
    s.view.ActivateText(text);
    EXPECT_FALSE(InvalidEmpty(s.view));
    // A caret key redraws the text: its selection's highlight is drawn
    // with it.
    s.view.ValidateBufferRect();
    s.view.DoOnKeyDownForText(TypingPress(123, kShiftKey));
    EXPECT_FALSE(InvalidEmpty(s.view));
}

// Ending the edit of a text typed into leaves its characters drawn (in the
// ordinary pass, no longer the edited text's own).
TEST(SketchViewTextKeys, ATextLeftByItsEditIsStillDrawn)
{
    TypingScene s;
    CPicText* text = s.Edit(u"", 0, 0);
    text->matrix.tx = 2000;
    text->matrix.ty = 2000;
    for (const char16_t c : std::u16string(u"HiHiHi"))
        s.view.OnChar(TypingChar(c));
    auto inked = [&] {
        CBitBuffer bits;
        EXPECT_TRUE(bits.CreateBits(800, 600));
        const SRECT all{0, 800, 0, 600};
        s.view.Draw(&bits, &all);
        int count = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                count += bits.Pixel(x, y) != kWhite && bits.Pixel(x, y) != GetNUBRAPasteboardColor();
        return count;
    };
    const int edited = inked();
    EXPECT_GT(edited, 20);
    s.view.ActivateText(nullptr);
    EXPECT_GT(inked(), 20);
}

// A size chosen with only the caret in a static text is the style of the
// characters typed next; the text before keeps its own.
TEST(SketchViewTextKeys, AStyleAtTheCaretIsTheNextCharactersStyle)
{
    TypingScene s;
    CTextTool* tool = CKestoToolManager::GetInstance()->Text();
    const CTextStyle toolStyle = tool->GetTextStyle();
    CPicText* text = s.Edit(u"Go", 2, 2);
    CTextStyle before;
    text->GetStyleFromPos(&before, 0);
    CTextStyle big;
    big.size = 36 * 20;
    ASSERT_NE(before.size, big.size);
    EXPECT_TRUE(s.view.ApplyStyle(big, CTextStyle::kSize));
    EXPECT_TRUE(s.view.OnChar(TypingChar(u'x')));
    EXPECT_TRUE(s.view.OnChar(TypingChar(u'y')));
    EXPECT_EQ(TypingScene::Content(text), u"Goxy");
    CTextStyle typed, kept;
    for (const int at : {2, 3}) {
        text->GetStyleFromPos(&typed, at);
        EXPECT_EQ(typed.size, big.size) << at;
    }
    text->GetStyleFromPos(&kept, 1);
    EXPECT_EQ(kept.size, before.size);
    // The size also went to the text tool; set back.
    tool->ApplyTextStyle(&toolStyle, CTextStyle::kSize, true);
}

// Command+Option with the arrows sets the letter spacing of the selected
// characters: Left and Right by one half-pixel step, three with Shift, Up
// and Down back to none; the caret stays where it was.
TEST(SketchViewTextKeys, CommandOptionArrowsSpaceTheSelectedLetters)
{
    constexpr uint8_t kSpacingKeys = kCommandKey | nubraui::ui::kModOption;
    TypingScene s;
    CPicText* text = s.Edit(u"abcd", 1, 3);
    const int half = std::max(1, s.view.GetDevicePixelSize() / 2);
    const struct {
        const char* name;
        int16_t code;
        uint8_t modifiers;
        int spacing;
    } steps[] = {
        {"Right", 124, kSpacingKeys, half},
        {"Shift Left", 123, kSpacingKeys | kShiftKey, -2 * half},
        {"Up resets", 126, kSpacingKeys, 0},
        {"Shift Right", 124, kSpacingKeys | kShiftKey, 3 * half},
        {"Down resets", 125, kSpacingKeys, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(s.view.DoOnKeyDownForText(TypingPress(step.code, step.modifiers)));
        for (const int at : {1, 2}) {
            CTextStyle style;
            text->GetStyleFromPos(&style, at);
            EXPECT_EQ(style.letterSpacing, step.spacing);
        }
        CTextStyle outside;
        text->GetStyleFromPos(&outside, 3);
        EXPECT_EQ(outside.letterSpacing, 0);
    }
    int start = -1, end = -1;
    text->GetSelection(&start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
}

// Input-method text: "a", then "ab" composed, then "x" committed leave only
// "x" where the composition began, in one "Text Change" step with the
// typing before it; an empty composition takes the marked text away.
TEST(SketchViewTextKeys, ComposedTextIsReplacedByTheCommitInTheTypingsStep)
{
    TypingScene s;
    CPicText* text = s.Edit(u"Go", 2, 2);
    const size_t before = s.Undo().size();
    s.view.OnChar(TypingChar(u'!'));
    s.view.IMEChangeText(CString(u"a"), true, 1);
    EXPECT_EQ(TypingScene::Content(text), u"Go!a");
    EXPECT_TRUE(text->UseIMESelection());
    s.view.IMEChangeText(CString(u"ab"), true, 2);
    EXPECT_EQ(TypingScene::Content(text), u"Go!ab");
    int start = -1, end = -1;
    text->GetSelection(&start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    s.view.IMEChangeText(CString(u"x"), false, 0);
    EXPECT_EQ(TypingScene::Content(text), u"Go!x");
    EXPECT_FALSE(text->UseIMESelection());
    text->GetSelection(&start, &end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(s.Undo().size(), before + 1);
    EXPECT_EQ(s.LastStepName(), u"Text Change: Go!x");

    s.view.IMEChangeText(CString(u"kk"), true, 2);
    EXPECT_EQ(TypingScene::Content(text), u"Go!xkk");
    s.view.IMEChangeText(CString(u""), true, 0);
    EXPECT_EQ(TypingScene::Content(text), u"Go!x");
    s.d.doc.Undo();
    EXPECT_EQ(TypingScene::Content(text), u"Go");
}

}  // namespace
