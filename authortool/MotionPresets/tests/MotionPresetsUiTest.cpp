// The Motion Presets panel in the real main window, offscreen: Window >
// Motion Presets shows it with the rows of two presets folders of the test
// and its controls as widgets; it is greyed until a drawing is open, and
// then every item of the context menu of a custom preset may run; a search
// shows the flat list in the tree's place, and emptying it brings
// the tree back. Nothing here depends on the window's size or the fonts.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "MotionPresets/MotionPresetsPanel.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/ui/QtSubView.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

namespace fs = std::filesystem;
using tarvel::MotionPresetsPanel;

TEST(MotionPresetsUi, WindowMotionPresetsShowsThePresetsFoldersAndItsSearch)
{
    std::string pattern = (fs::temp_directory_path() / "presets-ui-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder(pattern);
    for (const char* file : {"shipped/Bounce.xml", "shipped/Moves/Slide.xml", "user/Mine.xml"}) {
        fs::create_directories((folder / file).parent_path());
        std::ofstream(folder / file) << "<AnimationCore/>";
    }
    MotionPresetsPanel::SetPlaces(
        {CString::FromUtf8((folder / "shipped").string()), CString::FromUtf8((folder / "user").string()), {}, {}});

    // The panels' controls show as widgets, as in the application.
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_MotionPresets_ui_tests");
    tarvel::RegisterMotionPresetsPanel();
    {
        h.Show();
        QAction* item = h.FindMenuItem(QStringLiteral("Window"),
                                       [](QAction* a) { return a->text() == QStringLiteral("Motion Presets"); });
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        h.Settle();
        MotionPresetsPanel* panel = MotionPresetsPanel::GetInstance();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->IsPanelVisible());
        EXPECT_EQ(panel->GetName(), u"Motion Presets");
        ASSERT_TRUE(panel->GetMainTree());
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetMainTree()));
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetSearchField()));
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetApplyButton()));
        EXPECT_EQ(panel->GetMainTree()->CountAllRows(), 6u);
        EXPECT_EQ(CString(panel->GetInfoText()->GetText()), CString(u"6 items"));
        EXPECT_FALSE(panel->IsPanelActive()) << "no drawing open";

        kestopro::BaseDocument* document = h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks");
        ASSERT_TRUE(document);
        EXPECT_TRUE(panel->IsPanelActive());

        panel->GetMainTree()->SelectRow(panel->GetMainTree()->FindRowByPath(CString(u"Custom Presets/Mine")), true,
                                        true);
        h.Settle();
        EXPECT_TRUE(panel->GetApplyButton()->IsEnabled());
        EXPECT_TRUE(panel->GetRemoveButton()->IsEnabled());
        for (const auto& item : panel->BuildContextMenu().items)
            if (item.command) {
                EXPECT_TRUE(item.enabled) << CString(item.text).ToUtf8();
            }

        panel->GetController()->TypeSearchText(u"o");
        h.Settle();
        EXPECT_EQ(panel->GetTreeInUse(), panel->GetFilteredTree());
        EXPECT_TRUE(nubraui::controls::UI_ControlHost::IsShownAsWidget(panel->GetFilteredTree()));
        EXPECT_EQ(CString(panel->GetInfoText()->GetText()), CString(u"3 items found"));
        EXPECT_FALSE(panel->GetSaveButton()->IsEnabled());
        if (const char* out = std::getenv("KESTO_PRESETS_SHOT"))
            h.Window()->grab().toImage().save(QString::fromUtf8(out));
        panel->GetController()->TypeSearchText(u"");
        h.Settle();
        EXPECT_EQ(panel->GetTreeInUse(), panel->GetMainTree());
        EXPECT_EQ(panel->GetMainTree()->GetSingleSelectedItem(), nullptr) << "Mine did not match the search";
    }
    h.Close();
    nubraui::controls::UI_ControlHost::SetPresenter({});
    nubraui::ui::QtScrollView::SetContentShownHook({});
    tarvel::UnregisterMotionPresetsPanel();
    MotionPresetsPanel::SetPlaces({});
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
