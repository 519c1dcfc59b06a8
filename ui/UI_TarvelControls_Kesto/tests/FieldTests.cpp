// The prompting field, which fields work with a node, the search field's
// magnifying glass and the static image.
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvel {
namespace {

using testing::DrawCall;
using testing::IconRecorder;
using testing::RecordingDrawbot;

// Drives the edit fields, the search box and the static image through their setters and event
// handlers, then checks the state or the draw calls that result. The drawing tests create an
// IconRecorder before the control, so that it sees the control's icon requests, and draw into a
// RecordingDrawbot. The prompt tests share this constant, which has to equal the field's own
// unknown-state text, angle quotation marks included.
const std::u16string kPrompt = u"\u2039Instance Name\u203a";

TEST(AutoGhostTextEditTest, ShowsThePromptWhileEmptyAndNeverAnswersIt)
{
    UI_AutoGhostTextEdit_Kesto field;
    ASSERT_EQ(field.GetUnknownStateText(), kPrompt);
    struct Case {
        std::u16string set;
        bool unknown;
        std::u16string value;
    };
    // One field runs through all rows, so "btn1" also has to end the unknown state that the empty
    // string left. Setting the prompt leaves the field known, yet its value reads back empty.
    for (const Case& c : {Case{u"", true, u""}, Case{u"btn1", false, u"btn1"}, Case{kPrompt, false, u""}}) {
        // The label narrows each char16_t to a char, so the marks U+2039 and U+203A usually print
        // as "9" and ":". Only the failure message is affected.
        SCOPED_TRACE(std::string(c.set.begin(), c.set.end()));
        field.SetValue(c.set);
        EXPECT_EQ(field.IsUnknown(), c.unknown);
        EXPECT_EQ(field.GetValue(), c.value);
    }
    // The user types the prompt itself.
    field.UI_UserEditedText(kPrompt);
    EXPECT_EQ(field.GetValue(), u"");
}

TEST(AutoGhostTextEditTest, FocusEmptiesThePromptAndLeavingEmptyBringsItBack)
{
    UI_AutoGhostTextEdit_Kesto field;
    field.SetValue(u"");
    // SetText puts the prompt in as real text, which gives the focus change below something to
    // empty.
    field.SetText(kPrompt);   // the prompt shown as text
    field.UI_GainKeyboardFocus(2);
    EXPECT_EQ(field.GetText(), u"");
    EXPECT_FALSE(field.IsUnknown()) << "the user types into an empty field";
    field.UI_LoseKeyboardFocus();
    EXPECT_TRUE(field.IsUnknown());
    EXPECT_EQ(field.GetValue(), u"");

    // This round starts from the prompt that the first one brought back; typed text has to survive
    // losing the focus.
    field.UI_GainKeyboardFocus(2);
    field.UI_UserEditedText(u"ball");
    field.UI_LoseKeyboardFocus();
    EXPECT_FALSE(field.IsUnknown());
    EXPECT_EQ(field.GetValue(), u"ball");
}

TEST(TextEditTest, WorksWithSingleLineTextFieldsOnly)
{
    UI_TextEdit_Kesto field;
    struct Case {
        const char* name;
        std::shared_ptr<nubraui::ui::UI_SubView> node;
        bool works;
    };
    // The multi-line and number fields are also UI_TextEdit objects, so a check for that base
    // class alone would wrongly accept them.
    const Case cases[] = {
        {"single-line", std::make_shared<UI_TextEdit_Kesto>(), true},
        {"multi-line", std::make_shared<UI_MultiLineScrollTextEdit_Kesto>(), false},
        {"number", std::make_shared<UI_NumberEdit_Kesto>(), false},
        {"null", nullptr, false},
        {"button", std::make_shared<UI_PictureButton_Kesto>(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field.DoesWorkWithNode(c.node), c.works) << c.name;

    field.SetCovered(true);
    field.UI_Show(true);
    EXPECT_FALSE(field.IsCovered());
    field.SetValueUnknown();
    field.SetKnownValue(u"12");
    EXPECT_FALSE(field.IsUnknown());
    EXPECT_EQ(field.GetText(), u"12");
}

TEST(SearchBoxTest, ShowsTheMagnifierWideAndNormalWithTheDropDownWhenItHasOptions)
{
    IconRecorder icons;
    UI_SearchBox_Kesto search(false, false);
    // Both the box and its popup are disabled, so that the normal icon state checked at the end
    // proves something.
    search.SetEnabled(false);
    auto& options = *search.GetOptionPopup();
    options.SetEnabled(false);
    RecordingDrawbot drawbot;
    options.UI_Draw(drawbot);
    ASSERT_EQ(icons.requests.size(), 1u);
    EXPECT_EQ(icons.Last().name, "SearchMagnify");
    options.AddItem(u"Match case");
    options.UI_Draw(drawbot);
    EXPECT_EQ(icons.Last().name, "SearchMagnifyDropDown");
    for (const auto& request : icons.requests) {
        EXPECT_EQ(request.size, kestopro::kIconWide);
        EXPECT_EQ(request.state, kestopro::kIconNormal) << "even while disabled";
    }
}

TEST(StaticImageTest, ShowsNothingWithoutANameAndTheNamedIconAtOnce)
{
    IconRecorder icons;
    UI_StaticImage_Kesto image;
    image.SetFrame({0, 0, 16, 16});
    RecordingDrawbot before;
    image.UI_Draw(before);
    EXPECT_TRUE(before.Of(DrawCall::kImage).empty());
    // Settles what SetFrame left to redraw, so that the invalid rectangle below comes from
    // SetStaticImage.
    image.UI_UpdateNow();
    image.SetStaticImage("FindWarning", kestopro::kIconSm);
    EXPECT_GT(image.UI_GetInvalidRect().width, 0);
    RecordingDrawbot after;
    image.UI_Draw(after);
    EXPECT_EQ(after.Of(DrawCall::kImage).size(), 1u);
    EXPECT_EQ(icons.Last().name, "FindWarning");
    EXPECT_EQ(icons.Last().size, kestopro::kIconSm);
}

TEST(PanelTextEditTest, FieldsWithoutAPeerAreTypedIntoAndCommitOnReturn)
{
    using nubraui::ui::KeyboardEvent;
    UI_TextEdit_Kesto name;
    UI_MultiLineScrollTextEdit_Kesto description;
    UI_NumberEdit_Kesto tabIndex;
    for (nubraui::controls::UI_TextEdit* field :
         std::vector<nubraui::controls::UI_TextEdit*>{&name, &description, &tabIndex}) {
        std::vector<int> kinds;
        field->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
        // Set after the callback is installed, yet it adds no entry to kinds: a change made by
        // code is not reported.
        field->SetText(u"A");
        auto press = [&](char16_t c, int16_t code = 0, uint8_t modifiers = 0) {
            return field->UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, c, code, false, false, modifiers));
        };
        EXPECT_TRUE(press(u'b'));
        EXPECT_TRUE(field->UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kChar, u'b', 0, false)))
            << "the character event adds nothing more";
        EXPECT_TRUE(press(u'c'));
        // The text goes from "A" to "Ab" to "Abc" and back to "Ab": three editing messages. Return
        // then adds the one commit, in the multi-line field too.
        EXPECT_TRUE(press(0, nubraui::ui::kKeyBackspace));
        EXPECT_FALSE(press(u'x', 0, nubraui::ui::kModControl)) << "shortcuts pass";
        EXPECT_EQ(field->GetText(), u"Ab");
        EXPECT_TRUE(press(u'\r', nubraui::ui::kKeyReturn));
        EXPECT_EQ(kinds, (std::vector<int>{nubraui::controls::kChangeEditing, nubraui::controls::kChangeEditing,
                                           nubraui::controls::kChangeEditing, nubraui::controls::kChangeCommitted}));
        field->SetEnabled(false);
        EXPECT_FALSE(press(u'z'));
        EXPECT_EQ(field->GetText(), u"Ab");
    }
}

} // namespace
} // namespace tarvel
