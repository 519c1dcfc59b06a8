// The inspector's number field: the phases its owner hears for a typed
// value, a scrub and the arrow keys, and the value each phase finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace {

using tarvel::UI_HotTextNumber_Kesto;
using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;

// A copy of the field's state taken inside the callback. Phases are 0 for the beginning, 1 for a
// step and 2 for the end. The flags have to be read at that moment, because they are cleared once
// the end has been reported.
struct HotTextHeard {
    int phase;
    double value;
    bool scrubbing;
    bool inPlace;
};

struct HotTextFixture : ::testing::Test {
    HotTextFixture()
    {
        // Two decimals, so 1.5 is shown as "1.50" once the edit is over. The start value is set
        // before the callback is installed and therefore does not appear in heard.
        field.SetNumericInput(2);
        field.SetNumber(100);
        field.NotifyWhenChangedInteractively([this](const tarvel::UI_InteractiveControlChangedMessage& m) {
            heard.push_back({m.GetChangeMessage(), m.control->GetNumber(), m.control->IsBeingScrubbed(),
                             m.control->IsEditingInPlace()});
        });
    }
    void Type(const std::string& text)
    {
        // Characters arrive here on the key-down itself, with key code 0. Key below sends the
        // reverse, a code without a character.
        for (char c : text)
            field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, static_cast<char16_t>(c), 0, true));
    }
    void Key(int16_t code) { field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, 0, code, false)); }
    void Mouse(int action, float x)
    {
        // Only x varies, since a scrub is measured along it.
        field.UI_DoMouseEvent(nullptr, MouseEvent(action, 1, 1, nubraui::ui::PointF{x, 5}, 0));
    }

    UI_HotTextNumber_Kesto field;
    std::vector<HotTextHeard> heard;
};

TEST_F(HotTextFixture, ATypedValueBeginsWithTheOldValueAndEndsInPlace)
{
    Type("1.5");
    EXPECT_TRUE(field.IsEditingInPlace());
    // The bar marks the caret while the text is being edited. The typed text is shown as it stands
    // and gets its two decimals after Return.
    EXPECT_EQ(field.GetDisplayText(), u"1.5|");
    Key(nubraui::ui::kKeyReturn);
    // Three messages for three characters and a Return: the typing is reported as one beginning,
    // one step and one end, not letter by letter.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].phase, 0);
    EXPECT_EQ(heard[0].value, 100);
    EXPECT_EQ(heard[1].phase, 1);
    EXPECT_FALSE(heard[1].scrubbing);
    EXPECT_EQ(heard[2].phase, 2);
    EXPECT_EQ(heard[2].value, 1.5);
    EXPECT_TRUE(heard[2].inPlace) << "the end is heard while the typed text still stands";
    EXPECT_FALSE(field.IsEditingInPlace());
    EXPECT_EQ(field.GetDisplayText(), u"1.50");
    EXPECT_TRUE(field.ScrubFinished()) << "typed, not scrubbed";
}

// Digits come as a key-down carrying the character and then the character
// event, or as the character event alone (a dialog's drawn controls get no
// key-down for keys without a code of their own): either way each is typed
// once, after a click that opened the value or without one.
TEST_F(HotTextFixture, ADigitIsTypedOnceWhetherItsKeyDownCarriesItOrNot)
{
    // With key-downs, both events carry the same character. Were both of them typed, "12" would
    // come out as "1122|".
    const auto chars = [this](const std::string& text, bool withPress) {
        for (char c : text) {
            const auto typed = static_cast<char16_t>(c);
            if (withPress)
                field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, typed, 0, true));
            field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kChar, typed, 0, true));
        }
    };
    struct Case {
        bool click;
        bool withPress;
        const char* text;
        double value;
    };
    for (const Case& c : {Case{true, false, "37.8", 37.8}, Case{false, false, "42", 42}, Case{true, true, "12", 12},
                          Case{false, true, "3.25", 3.25}, Case{true, false, "55", 55}}) {
        SCOPED_TRACE(::testing::Message() << c.text << (c.click ? " after a click" : "")
                                          << (c.withPress ? " with key-downs" : " as characters"));
        // Cases share the field, so each one starts again from 100.
        field.SetNumber(100);
        if (c.click) {
            // Press and release at the same x count as a click and not as a scrub. The opened
            // value is selected, so the first digit replaces 100 and is not added to it.
            Mouse(MouseEvent::kPress, 5);
            Mouse(MouseEvent::kRelease, 5);
            ASSERT_TRUE(field.IsValueSelected()) << "the click opens the value, selected";
        }
        chars(c.text, c.withPress);
        const std::string text = c.text;
        // Copying char by char into UTF-16 works because the texts are plain ASCII.
        EXPECT_EQ(field.GetDisplayText(), std::u16string(text.begin(), text.end()) + u"|");
        Key(nubraui::ui::kKeyReturn);
        EXPECT_FALSE(field.IsEditingInPlace());
        EXPECT_DOUBLE_EQ(field.GetNumber(), c.value);
    }
}

TEST_F(HotTextFixture, TypingTheShownValueOrNothingReadableEndsWithoutAChange)
{
    for (const char* text : {"100", "-", ""}) {
        SCOPED_TRACE(text);
        heard.clear();
        Type(text);
        // Typing an empty text sends no events, so the edit is opened directly to have something
        // for Return to end.
        if (!*text)
            field.StartTyping(u"");
        Key(nubraui::ui::kKeyReturn);
        // A beginning or a step may have been heard, but no end: phase 2 is what an owner would
        // take as a new value.
        for (const HotTextHeard& h : heard)
            EXPECT_NE(h.phase, 2);
        EXPECT_EQ(field.GetNumber(), 100);
        EXPECT_FALSE(field.IsEditingInPlace());
    }
    // Escape drops the typed 5 and brings back the number from before the edit.
    Type("5");
    Key(nubraui::ui::kKeyEscape);
    EXPECT_FALSE(field.IsEditingInPlace());
    EXPECT_EQ(field.GetNumber(), 100);
}

TEST_F(HotTextFixture, AScrubIsBeginStepsAndEndAndSetsTheFinishedFlag)
{
    EXPECT_TRUE(field.ScrubFinished()) << "set from the start";
    // One unit of movement changes the number by one: from 10 to 15 gives 105, to 20 gives 110.
    // The release at 20 adds no step, just the end, which makes four messages.
    Mouse(MouseEvent::kPress, 10);
    Mouse(MouseEvent::kMove, 15);
    Mouse(MouseEvent::kMove, 20);
    EXPECT_FALSE(field.ScrubFinished()) << "clear while the scrub goes on";
    Mouse(MouseEvent::kRelease, 20);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].phase, 0);
    EXPECT_EQ(heard[0].value, 100);
    EXPECT_EQ(heard[1].phase, 1);
    EXPECT_EQ(heard[1].value, 105);
    EXPECT_TRUE(heard[1].scrubbing);
    EXPECT_EQ(heard[2].value, 110);
    EXPECT_EQ(heard[3].phase, 2);
    // The end is reported while the field still counts as scrubbed. After the callbacks
    // IsBeingScrubbed is false and ScrubFinished true again, so an owner can tell the two moments
    // apart.
    EXPECT_TRUE(heard[3].scrubbing);
    EXPECT_FALSE(field.IsBeingScrubbed());
    EXPECT_TRUE(field.ScrubFinished());

    heard.clear();
    // An arrow key goes through the same three phases in one press, taking 110 to 111 without
    // touching the finished flag.
    Key(nubraui::ui::kKeyUp);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].phase, 0);
    EXPECT_EQ(heard[2].phase, 2);
    EXPECT_EQ(heard[2].value, 111);
    EXPECT_TRUE(field.ScrubFinished()) << "stepped with a key, not scrubbed";
}

TEST_F(HotTextFixture, ADisabledFieldTakesNeitherTypingNorScrubs)
{
    field.SetEnabled(false);
    // Neither input may even begin: a phase 0 without its end would leave an owner waiting.
    Type("5");
    Mouse(MouseEvent::kPress, 10);
    Mouse(MouseEvent::kMove, 30);
    Mouse(MouseEvent::kRelease, 30);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(field.IsEditingInPlace());
    EXPECT_EQ(field.GetNumber(), 100);
}

} // namespace
