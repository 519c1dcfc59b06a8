// Panels of the whole main window, offscreen, opened from the Window menu as
// a first start shows them (floating, at their first size): every control
// of the Align panel lies inside what the panel shows, "Align to stage"
// whole at its bottom, and the picture is kept (align-panel-shown.png).
#include "shell/tests/window/AppWindowHarness.h"

#include <QImage>
#include <QWidget>

#include <filesystem>

#include "TarvelPanels/AlignPanel.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

TEST(PanelFitWindow, TheAlignPanelShowsAllItsControlsAlignToStageWhole)
{
    AppWindowHarness h("kesto_shell_selection_panels_tests");
    ASSERT_TRUE(h.NewDrawing());
    ASSERT_TRUE(h.Choose({"Window", "Align"}));
    h.Settle();
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    auto* align = dynamic_cast<kestoauth::AlignPanel*>(panels.GetPanel(kestoauth::AlignPanel::kPanelID).get());
    ASSERT_TRUE(align);
    QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(align->GetHostWidget());
    ASSERT_TRUE(view && view->isVisible());
    view->grab().toImage().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "align-panel-shown.png").string()));
    const nubraui::ui::RectF shown = align->UI_GetLocalRectF();
    EXPECT_LE(shown.height, view->height() + 1) << "the panel is no taller than what shows it";
    std::vector<nubraui::controls::UI_View*> controls;
    for (int i = 0; i < 17; ++i)
        controls.push_back(align->GetButton(i).get());
    controls.push_back(align->GetToStageBox().get());
    for (size_t i = 0; i < controls.size(); ++i) {
        nubraui::controls::UI_View* control = controls[i];
        ASSERT_TRUE(control);
        const nubraui::ui::RectF at = control->GetRootFrame();
        SCOPED_TRACE(i == 17 ? std::string("Align to stage") : "button " + std::to_string(i));
        EXPECT_GE(at.y, 0);
        EXPECT_LE(at.y + at.height, view->height()) << "cut off at the panel's bottom edge";
        EXPECT_LE(at.x + at.width, view->width()) << "cut off at the panel's right edge";
    }
}

} // namespace
