// The Tools panel's fill well over the example's red rectangle, in the real
// main window, offscreen: hovering swatches previews them on the stage as one
// "Color Preview" step, Escape puts the red back and leaves no colour step in
// the history (the user's earlier step stays), and a click on a swatch keeps
// one "Fill Color" step.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "Tools/src/panel/ToolsPanel.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/QtFront.h"
#include "nubraui/ui/QtSubView.h"
#include "nubraui/controls/QtControls.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "shell/WelcomeExample.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

namespace fs = std::filesystem;

// The edit types of the document's undo list, oldest first.
std::vector<int> FillPreviewUndoTypes(const CSketchDoc& doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(doc).GetUndoDescriptors(undo, redo, out);
    std::vector<int> types;
    for (const TransactionDescriptor& d : undo)
        types.push_back(d.GetEditType());
    return types;
}

// The scenes of the document's canonical text (its settings left out).
std::string FillPreviewScenes(CSketchDoc* doc)
{
    const std::string dump = XKSDocumentDump(doc);
    const size_t scene = dump.find("scene \"");
    return scene == std::string::npos ? std::string() : dump.substr(scene);
}

} // namespace

TEST(ToolsPanelFillPreviewUi, HoveredFillsPreviewEscapeTakesThemBackAndAClickKeepsOneFillColorStep)
{
    kestotest::MainWindowHarness h("kesto_ToolsPanel_fill_preview_ui_tests");
    pellowhost::PanelFactory::RegisterPanelClass(pellowhost::kToolsPanel,
                                                 [](pellowhost::ITabType, std::u16string) { return kestoauth::ToolsPanel::Make(); });
    nubraui::controls::InstallQtDialogPresenter();
    {
        h.Show();
        auto settle = [&] { h.Settle(); };
        auto tools = [] {
            return std::dynamic_pointer_cast<kestoauth::ToolsPanel>(pellowhost::PanelManager::Instance().GetPanel(273));
        };
        if (!tools() || !tools()->IsPanelVisible()) {
            QAction* item = h.FindMenuItem(QStringLiteral("Window"), [](QAction* a) {
                return a->text() == QStringLiteral("Tools") && !a->menu();
            });
            ASSERT_TRUE(item);
            item->trigger();
            settle();
        }
        std::shared_ptr<kestoauth::ToolsPanel> panel = tools();
        ASSERT_TRUE(panel);

        // The example, its rectangle selected with the Selection tool.
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks"));
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        CSketchDoc* doc = sketch->GetDocument();
        ASSERT_TRUE(doc);
        QWidget* viewport = stage->GetScrollView()->viewport();
        const int* r = kestopro::kWelcomeRect;
        h.ClickStage(*stage, SPOINT{(r[0] + r[2]) * 10, (r[1] + r[3]) * 10});
        ASSERT_TRUE(sketch->HasSelection(CSketchView::kSelShapeOrFloater, false));

        // The user's own earlier step: the rectangle nudged right.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(viewport, &right);
        settle();
        const std::vector<int> earlier = FillPreviewUndoTypes(*doc);
        ASSERT_FALSE(earlier.empty()) << "the nudge is a step";
        const std::string red = FillPreviewScenes(doc);
        auto grab = [&](const char* shot) {
            viewport->repaint();
            settle();
            const QImage image = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            image.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / shot).string()));
            return image;
        };
        const QImage redShown = grab("fill_preview_before.png");

        tarvel::KestoColorSwatchButton* well = panel->GetFillColorButton();
        const nubraui::drawbot::ColorRGBA wellBefore = well->GetColor();
        const nubraui::ui::RectF root = panel->GetRootFrameInPanel();
        auto openPopup = [&]() -> tarvel::KestoColorSwatchPopup* {
            const nubraui::ui::RectF w = well->GetRootFrame();
            const nubraui::ui::PointF c{root.x + w.x + w.width / 2, root.y + w.y + w.height / 2};
            panel->UI_DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, c, 0));
            panel->UI_DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, c, 0));
            settle();
            return dynamic_cast<tarvel::KestoColorSwatchPopup*>(well->GetPopup());
        };
        // A move (or press and release) over a cell of the popup on screen.
        auto overCell = [&](tarvel::KestoColorSwatchPopup& popup, int index, QEvent::Type type) {
            QWidget* shown = QApplication::activePopupWidget();
            ASSERT_TRUE(shown);
            const nubraui::controls::RectF cell = popup.GetGrid()->GetCellRect(index);
            const nubraui::controls::RectF grid = popup.GetGrid()->GetFrame();
            const QPointF p(grid.x + cell.x + 7, grid.y + cell.y + 7);
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            // To the control under the mouse, as the window system does.
            QWidget* under = shown->childAt(p.toPoint());
            QWidget* target = under ? under : shown;
            const QPointF local = target->mapFrom(shown, p);
            QMouseEvent event(type, local, shown->mapToGlobal(p), button, held, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
            settle();
        };

        // Escape to the popup on screen, as the keyboard sends it.
        auto escape = [&] {
            QWidget* shown = QApplication::activePopupWidget();
            ASSERT_TRUE(shown);
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(shown->focusWidget() ? shown->focusWidget() : shown, &key);
            settle();
        };

        // Opened and cancelled at once: nothing changes.
        ASSERT_TRUE(openPopup());
        escape();
        EXPECT_EQ(FillPreviewScenes(doc), red);
        EXPECT_EQ(FillPreviewUndoTypes(*doc), earlier);

        // Hovering three swatches previews each on the stage, in one step.
        tarvel::KestoColorSwatchPopup* popup = openPopup();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(popup->IsShown());
        ASSERT_GT(popup->GetGrid()->GetNumItems(), 40);
        for (int index : {3, 20, 40}) {
            SCOPED_TRACE(index);
            overCell(*popup, index, QEvent::MouseMove);
            EXPECT_EQ(popup->GetGrid()->GetActiveSwatch(), index);
            EXPECT_NE(FillPreviewScenes(doc), red) << "the rectangle previews the swatch";
            std::vector<int> previewing = earlier;
            previewing.push_back(169);
            EXPECT_EQ(FillPreviewUndoTypes(*doc), previewing);
        }
        EXPECT_NE(grab("fill_preview_hover.png"), redShown);

        // Escape: red again, on the stage, in the well and in the document;
        // no colour step left, the nudge still there.
        escape();
        EXPECT_FALSE(popup->IsShown());
        EXPECT_EQ(FillPreviewScenes(doc), red);
        EXPECT_EQ(grab("fill_preview_cancelled.png"), redShown);
        EXPECT_EQ(well->GetColor().red, wellBefore.red);
        EXPECT_EQ(well->GetColor().green, wellBefore.green);
        EXPECT_EQ(well->GetColor().blue, wellBefore.blue);
        EXPECT_EQ(FillPreviewUndoTypes(*doc), earlier) << "no colour step; the earlier steps are untouched";
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
        EXPECT_TRUE(redo.empty()) << "the cancelled preview cannot be redone";

        // A click on a swatch after hovering another keeps one Fill Color step.
        popup = openPopup();
        ASSERT_TRUE(popup);
        overCell(*popup, 3, QEvent::MouseMove);
        overCell(*popup, 20, QEvent::MouseMove);
        overCell(*popup, 20, QEvent::MouseButtonPress);
        // The press commits and closes; a release still reaching the popup
        // changes nothing.
        if (QApplication::activePopupWidget())
            overCell(*popup, 20, QEvent::MouseButtonRelease);
        settle();
        EXPECT_FALSE(popup->IsShown());
        std::vector<int> picked = earlier;
        picked.push_back(170);
        EXPECT_EQ(FillPreviewUndoTypes(*doc), picked);
        TransactionDescriptor newest;
        ASSERT_TRUE(HistoryOf(*doc).GetNextUndoDescriptor(newest));
        EXPECT_EQ(newest.GetUndoString(), CString(u"Fill Color"));
        const std::string chosen = FillPreviewScenes(doc);
        EXPECT_NE(chosen, red);
        grab("fill_preview_picked.png");

        // Hovering again and cancelling takes back only the new preview:
        // the chosen fill and its step stay.
        popup = openPopup();
        ASSERT_TRUE(popup);
        overCell(*popup, 40, QEvent::MouseMove);
        EXPECT_NE(FillPreviewScenes(doc), chosen);
        escape();
        EXPECT_EQ(FillPreviewScenes(doc), chosen);
        EXPECT_EQ(FillPreviewUndoTypes(*doc), picked);

        h.Close();
    }
    pellowhost::PanelFactory::RegisterPanelClass(pellowhost::kToolsPanel, nullptr);
}
