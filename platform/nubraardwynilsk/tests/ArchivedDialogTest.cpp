// A dialog window from a named layout: its nodes by name, the progress bar
// element, the keys and the close box, a modal session, and layouts that
// are missing or damaged.
#include "nubraardwynilsk/ArchivedDialog.h"

#include <gtest/gtest.h>

namespace {

using nubraardwynilsk::UI_ArchivedDialog;
using nubraui::controls::UI_Dialog;
using nubraui::controls::UI_ProgressBar;
using nubraui::controls::UI_TextButton;

// The title here differs from the one the test passes to the constructor, which shows that the
// constructor's title wins.
const char kLayout[] = R"(<layout name="Work" kind="dialog" title="Ignored">
  <progress_bar name="Bar" width="200" height="12"/>
  <row>
    <button name="Go" text="Go" default="true"/>
    <button name="Stop" text="Stop" cancel="true"/>
  </row>
</layout>)";

// Gives the tests three outcomes: a good text, a text that cannot be parsed because its <layout>
// is never closed, and no text for any other name.
std::optional<std::string> Loader(const std::string& name)
{
    if (name == "Work")
        return std::string(kLayout);
    if (name == "Broken")
        return std::string("<layout name=\"Broken\" kind=\"dialog\"><row><nothing/></row>");
    return std::nullopt;
}

TEST(ArchivedDialogTest, NodesByNameKeysAndTheCloseBox)
{
    UI_ArchivedDialog dialog(Loader, "Work", u"Working", nullptr, false);
    ASSERT_TRUE(dialog.IsBuilt()) << dialog.GetLastError();
    EXPECT_EQ(dialog.UI_GetTitle(), u"Working");
    auto bar = dialog.GetNodeAs<UI_ProgressBar>("Bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetFrame().width, 200);
    EXPECT_FALSE(dialog.GetNode("Missing"));
    EXPECT_GE(dialog.GetFrame().width, 200);

    int go = 0;
    int stop = 0;
    dialog.GetNodeAs<UI_TextButton>("Go")->NotifyWhenChanged([&](auto*) { ++go; });
    dialog.GetNodeAs<UI_TextButton>("Stop")->NotifyWhenChanged([&](auto*) { ++stop; });
    // The driver plays the user while ModalDuring runs: one default and one cancel request, which
    // must reach the buttons marked default="true" and cancel="true". Each counter therefore
    // stands at 1 after one call.
    UI_Dialog::SetScriptedModalDriver([](UI_Dialog& d) {
        d.RequestDefault();
        d.RequestCancel();
    });
    dialog.BeginModal();
    EXPECT_TRUE(dialog.InModalSession());
    dialog.ModalDuring();
    EXPECT_EQ(go, 1);
    EXPECT_EQ(stop, 1);
    dialog.RequestClose();  // the close box closes the window as cancelled
    EXPECT_FALSE(dialog.InModalSession());
    EXPECT_EQ(dialog.GetResult(), 0);
    // The close request has ended the session, so the driver must not run again; a second run
    // would raise `go` to 2.
    dialog.ModalDuring();  // after the end: nothing
    EXPECT_EQ(go, 1);
    // The driver is set on the class, not on this dialog, so it would stay for later tests unless
    // cleared.
    UI_Dialog::SetScriptedModalDriver(nullptr);
}

TEST(ArchivedDialogTest, MissingOrDamagedLayoutsLeaveAnEmptyWindow)
{
    for (const char* name : {"Absent", "Broken"}) {
        SCOPED_TRACE(name);
        UI_ArchivedDialog dialog(Loader, name, u"", nullptr, false);
        EXPECT_FALSE(dialog.IsBuilt());
        EXPECT_NE(dialog.GetLastError().find(name), std::string::npos) << dialog.GetLastError();
        EXPECT_FALSE(dialog.GetNode("Bar"));
        // A window whose layout failed must still take the whole run of modal calls without
        // entering a session or needing a node.
        dialog.BeginModal();
        dialog.ModalDuring();
        dialog.EndModal();
        EXPECT_FALSE(dialog.InModalSession());
    }
}

} // namespace
