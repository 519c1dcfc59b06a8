// The small questions: what the user types comes back only on OK, the
// confirmation's buttons carry the caller's texts, a note answers.
#include "nubraui/dialogs/SimpleDialogs.h"

#include <gtest/gtest.h>

namespace {

using nubraui::controls::FindViewByID;
using nubraui::controls::UI_Dialog;
using nubraui::controls::UI_TextEdit;
using nubraui::dialogs::UI_MessageBox;

// Sets the driver that answers the next boxes and clears it on leaving the scope, so a later test
// does not inherit a lambda whose captures are gone.
struct SimpleDialogDriver {
    explicit SimpleDialogDriver(UI_Dialog::ScriptedDriver driver) { UI_Dialog::SetScriptedModalDriver(std::move(driver)); }
    ~SimpleDialogDriver() { UI_Dialog::SetScriptedModalDriver(nullptr); }
};

// The driver edits the field in both rounds and only the closing key differs, so the Cancel round
// shows that an edit is dropped and not merely absent.
TEST(SimpleDialogsTest, TheInputBoxGivesTheTypedTextOnlyOnOK)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        std::u16string label, preset;
        // The box is local to SimpleInputBox, so its texts are copied out here, during the run.
        // The two nodes are found by the ids that function gives them.
        SimpleDialogDriver driver([&](UI_Dialog& dialog) {
            auto* field = dynamic_cast<UI_TextEdit*>(FindViewByID(dialog, "InputField"));
            // A failing ASSERT leaves only this lambda; the test itself goes on after the run.
            ASSERT_TRUE(field);
            preset = field->GetText();
            label = static_cast<nubraui::controls::UI_ControlView*>(FindViewByID(dialog, "InputLabel"))->GetText();
            field->UI_UserEditedText(u"Mine");
            if (ok)
                dialog.RequestDefault();
            else
                dialog.RequestCancel();
        });
        std::u16string value = u"Untitled Workspace";
        EXPECT_EQ(nubraui::dialogs::SimpleInputBox(u"New Workspace", u"Name:", value), ok);
        EXPECT_EQ(preset, u"Untitled Workspace");
        EXPECT_EQ(label, u"Name:");
        EXPECT_EQ(value, ok ? u"Mine" : u"Untitled Workspace");
    }
}

// Captions and results are checked apart: "Yes" still answers as OK and "No" as Cancel, and empty
// texts keep the box's own captions.
TEST(SimpleDialogsTest, TheConfirmationCarriesTheCallersButtonTexts)
{
    struct Case {
        const char16_t* confirm;
        const char16_t* cancel;
        const char16_t* captions;
        bool press;
    };
    const Case cases[] = {
        {u"Yes", u"No", u"Yes No", true},
        {u"Yes", u"No", u"Yes No", false},
        {u"", u"", u"OK Cancel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        std::u16string captions;
        SimpleDialogDriver driver([&](UI_Dialog& dialog) {
            // The cast relies on SimpleConfirmationBox running a UI_MessageBox; a plain UI_Dialog
            // would not fit.
            auto& box = static_cast<UI_MessageBox&>(dialog);
            for (auto* button : box.GetButtonViews())
                captions += (captions.empty() ? u"" : u" ") + button->GetText();
            if (c.press)
                box.RequestDefault();
            else
                box.RequestCancel();
        });
        EXPECT_EQ(nubraui::dialogs::SimpleConfirmationBox(u"Delete", u"Sure?", nullptr, c.confirm, c.cancel), c.press);
        EXPECT_EQ(captions, c.captions);
    }
    // Without a screen or a driver the box answers its default button, the
    // confirm button, as Return would on screen.
    EXPECT_TRUE(nubraui::dialogs::SimpleConfirmationBox(u"", u"Sure?"));
}

TEST(SimpleDialogsTest, ANoteShowsItsTextWithOneButton)
{
    std::u16string text;
    std::size_t buttons = 0;
    SimpleDialogDriver driver([&](UI_Dialog& dialog) {
        auto& box = static_cast<UI_MessageBox&>(dialog);
        text = box.GetText();
        buttons = box.GetButtonViews().size();
        // Cancelling is enough to end the run, since a box with OK alone answers OK to it.
        // ShowNote ignores the response.
        box.RequestCancel();
    });
    nubraui::dialogs::messagebox::ShowNote(u"Error", u"No User workspaces Defined");
    EXPECT_EQ(text, u"No User workspaces Defined");
    EXPECT_EQ(buttons, 1u);
}

} // namespace
