// Edit > Preferences... in the whole main window, offscreen: the dialog on
// screen with its page list and each page, values that reach the preferences,
// the open Actions panel's editor and the usage log on OK, and come back at
// the next start; the panels' request for the preferences opens the dialog
// too.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "Dialogs/PrefsItemTree.h"
#include "Dialogs/tests/ItemTreeClicks.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "pellow/Pellow.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/pellow/PellowWorkspace.h"

namespace {

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;
using kestotest::AppWindowHarness;
using namespace nubraui::controls;

// Null covers two failures: a view that is absent and one that exists as another type, since the
// cast of either yields null.
template <class T>
T* Node(UI_Dialog& window, const char* name)
{
    return dynamic_cast<T*>(FindViewByID(window, name));
}

// Labels come in the order the tree reports its opened items, so comparing the whole vector checks
// order as well as content.
std::vector<std::string> Labels(tarvel::dialogs::PrefsItemTree& tree)
{
    std::vector<std::string> labels;
    for (auto* item : tree.GetOpenedItems())
        labels.push_back(CString(item->GetLabel(0)).ToUtf8());
    return labels;
}

TEST(PreferencesWindow, EditPreferencesShowsEveryPageAndItsValuesReachTheApplication)
{
    AppWindowHarness h("kesto_shell_preferences_tests");
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
    // The Actions panel has to be open before the dialog, because a later check is that an editor
    // already on screen takes the new tab width.
    h.Key(Qt::Key_F9);
    kestoauth::ActionscriptFrameTab* actions = kestoauth::ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(actions);
    // A known start of 4 makes the later 8 a real change. The write comes before the recorder is
    // constructed, so the recorder starts after it.
    KSPreferences::WriteProfileInt(u"Application", u"Editor Tab Size", 4);
    kestotest::UsageEventRecorder events;
    kestotest::ShownDialogs presenter;
    // A failed ASSERT inside the callback leaves only the callback, so this flag, set before the
    // first one, tells afterwards whether the dialog came up at all.
    bool seen = false;
    const char* shots = std::getenv("KESTO_PREFERENCES_SHOTS");
    presenter.WhenShown([&](QDialog& dialog) {
        UI_Dialog& window = *presenter.current;
        seen = true;
        auto* tree = Node<tarvel::dialogs::PrefsItemTree>(window, "UI_PREFS_TREE");
        ASSERT_TRUE(tree);
        EXPECT_EQ(Labels(*tree), (std::vector<std::string>{"Code Editor", "Drawing", "General", "Sync Settings", "Text"}));
        EXPECT_EQ(CString(tree->GetSingleSelectedItem()->GetLabel(0)).ToUtf8(), "General");
        // The names are copied out once before the first click, so the loop covers the same five
        // pages whatever clicking does to the tree. Each item is looked up again by its label.
        for (const std::string& label : Labels(*tree)) {
            itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, CString::FromUtf8(label).Str()));
            QApplication::processEvents();
            const QImage grab = dialog.grab().toImage();
            EXPECT_GE(grab.width(), 500) << label;
            EXPECT_GE(grab.height(), 300) << label;
            // Unset or empty means no pictures. The result of the save is ignored, so an
            // unwritable folder does not fail the test.
            if (shots && *shots)
                grab.save(QString::fromStdString((fs::path(shots) / (label + ".png")).string()));
        }
        // The loop leaves Text selected, so each value is changed with its own page selected
        // first. One OK then has to commit both pages.
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"General"));
        Node<UI_HotTextNumber>(window, "UI_UNDO_LEVEL")->UI_UserChangedValue(50);
        itemtreetest::ClickItem(*tree, itemtreetest::ItemLabelled(*tree, u"Code Editor"));
        Node<UI_HotTextNumber>(window, "UI_IEN_AS_TABSIZE")->UI_UserChangedValue(8);
        window.RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Edit", "Preferences..."}));
    EXPECT_TRUE(seen);
    h.Settle();
    // The fallback 0 differs from the expected value, so an entry that was never stored fails
    // here.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Undo Items", 0), 50);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Editor Tab Size", 0), 8);
    EXPECT_EQ(actions->GetEditor()->GetTabWidth(), 8) << "the open editor reads the new tab size";
    const std::vector<std::string> names = events.Names();
    // Each name is searched for, so other recorded events and their order do not matter.
    for (const char* name : {"Pref Changed Application::Undo Items", "Pref Changed Application::Editor Tab Size"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    // The next start reads what was written.
    ASSERT_TRUE(KSPreferences::WritePreferences());
    KSPreferences::ReadPreferences();
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Undo Items", 0), 50);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Editor Tab Size", 0), 8);

    // The panels' request opens it on General too; Cancel.
    bool asked = false;
    // This needs its own flag, as the first is already true.
    presenter.WhenShown([&](QDialog&) {
        UI_Dialog& window = *presenter.current;
        asked = true;
        auto* tree = Node<tarvel::dialogs::PrefsItemTree>(window, "UI_PREFS_TREE");
        ASSERT_TRUE(tree);
        // Code Editor was the last page used, so General here shows that the dialog does not
        // reopen where it was left.
        EXPECT_EQ(CString(tree->GetSingleSelectedItem()->GetLabel(0)).ToUtf8(), "General");
        window.RequestCancel();
    });
    EXPECT_EQ(pellowhost::PellowWorkspace::HostEventHandler(PellowFourCC("shui"), nullptr,
                                                           pellowhost::PellowWorkspace::Get(), nullptr),
              kPellowHandled);
    EXPECT_TRUE(asked);
}

} // namespace
