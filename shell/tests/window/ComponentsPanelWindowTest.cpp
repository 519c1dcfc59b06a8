// The Components panel in the whole main window, offscreen: a component
// document saved into the user's Components folder is listed under its
// category once Window > Components opens the panel (which follows the
// active drawing and is enabled with it), and Enter on the component puts
// an instance on the stage as one Paste step. Nothing here depends on
// where the window lays the panel out or on the fonts.
#include "shell/tests/window/AppWindowHarness.h"

#include <QImage>
#include <QWidget>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Components/manager/ComponentManager.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicFrame.h"
#include "TarvelPanels/ComponentList.h"
#include "TarvelPanels/ComponentPanel.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

class ComponentsPanelWindowTest : public ::testing::Test {
protected:
    bool SaveAs(const fs::path& path)
    {
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths = {kestotest::U16(path)};
                result.filterIndex = 0;
                return result;
            });
        const bool chosen = h.Choose({"File", "Save As..."});
        nubraui::dialogs::SetFileDialogBackend(previous);
        return chosen;
    }
    int Elements()
    {
        CSketchView* view = h.app.GetActiveSketchView();
        CPicFrame* frame = view && view->ActiveLayer() ? view->ActiveLayer()->FindFrame(0) : nullptr;
        int count = 0;
        for (CPicObj* object = frame ? frame->GetFirstChild() : nullptr; object; object = object->GetNext())
            ++count;
        return count;
    }

    AppWindowHarness h{"kesto_shell_components_tests"};
};

TEST_F(ComponentsPanelWindowTest, WindowComponentsListsTheUsersComponentAndEnterPlacesIt)
{
    CComponentManager* manager = CComponentManager::GetInstance(true);
    ASSERT_TRUE(manager);
    const fs::path folder = fs::path(manager->GetFolder().ToUtf8()) / "User Interface";
    fs::create_directories(folder);
    // The example's Gauge component, saved where the manager looks.
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Components" / "Components.xks"));
    ASSERT_TRUE(SaveAs(folder / "Gauges.ksa"));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    ASSERT_TRUE(h.NewDrawing());

    ASSERT_TRUE(h.Choose({"Window", "Components"}));
    h.Settle();
    kestoauth::ComponentPanel* panel = kestoauth::ComponentPanel::FindFirst();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(pellowhost::PanelManager::Instance().IsPanelShown(kestoauth::ComponentPanel::kPanelID));
    ASSERT_TRUE(panel->ReloadComponents());
    kestoauth::ComponentList* list = panel->GetList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsEnabled()) << "a drawing is active";
    kestoauth::ComponentList::Row* category = nullptr;
    for (const auto& row : list->GetTopLevelRows())
        if (const CString* name = list->GetCategoryName(row.get()); name && *name == CString(u"User Interface"))
            category = row.get();
    ASSERT_TRUE(category);
    kestoauth::ComponentList::Row* gauge = nullptr;
    for (const auto& row : category->GetChildRows())
        if (list->GetCellString(row.get(), 0) == u"Gauge")
            gauge = row.get();
    ASSERT_TRUE(gauge);
    list->NotifyOfRowDoubleClicked(category, {}, 0, 2);
    h.Settle();
    EXPECT_TRUE(list->IsRowOpen(category));
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    view->grab().toImage().save(
        QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "components-panel.png").string()));

    // Enter on the component: one instance on the stage, one step.
    list->SelectRow(gauge, true, true);
    const int before = Elements();
    panel->HandleEnterKeyPressed();
    h.Settle();
    EXPECT_EQ(Elements(), before + 1);
    h.app.GetActiveSketchView()->GetDocument()->Undo();
    EXPECT_EQ(Elements(), before);
    std::error_code ignored;
    fs::remove(folder / "Gauges.ksa", ignored);
}

}  // namespace
