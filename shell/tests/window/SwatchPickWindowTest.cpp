// A swatch picked in the Swatches panel of the whole main window, offscreen:
// a red and a blue rectangle selected together read one of their colours as
// the current fill, and picking that very swatch still paints both, in one
// step that Undo takes back whole.
#include "shell/tests/window/AppWindowHarness.h"

#include <QTest>
#include <QWidget>

#include <set>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/SwatchGridControl.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/SwatchPanel.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

using kestotest::AppWindowHarness;

CColorDef Solid(uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = argb;
    CColorDef def;
    def.SetShapeFill(fill);
    return def;
}

// The colours of the fills the edges of the layer's first keyframe use.
std::set<uint32_t> FillColours(CSketchView& view)
{
    std::set<uint32_t> colours;
    CPicFrame* frame = view.ActiveLayer() ? view.ActiveLayer()->FindFrame(0) : nullptr;
    std::vector<CPicObj*> todo{frame};
    while (!todo.empty()) {
        CPicObj* object = todo.back();
        todo.pop_back();
        if (!object)
            continue;
        if (auto* shape = dynamic_cast<CPicShape*>(object)) {
            SHAPE* s = &shape->shape;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &s->qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                for (const SHAPE_EDGE_HALF& half : e->half)
                    if (const int index = half.fill & styleIndexMask; index > 0 && index <= s->nFills)
                        colours.insert(s->fills[index - 1].color.all);
        }
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            todo.push_back(child);
    }
    return colours;
}

size_t Steps(CSketchDoc* doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    doc->GetUndoDescriptors(undo, redo, out);
    return undo.size();
}

TEST(SwatchPickWindow, PickingTheColourTheMixedSelectionReadsStillPaintsEveryShape)
{
    AppWindowHarness h("kesto_shell_selection_panels_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    theColorManager.SetFillColor(false, Solid(0xFFFF0000), false);
    h.Draw(Qt::Key_R, SPOINT{50 * 20, 50 * 20}, SPOINT{150 * 20, 150 * 20});
    theColorManager.SetFillColor(false, Solid(0xFF0000FF), false);
    h.Draw(Qt::Key_R, SPOINT{250 * 20, 50 * 20}, SPOINT{350 * 20, 150 * 20});
    ASSERT_EQ(FillColours(*view), (std::set<uint32_t>{0xFFFF0000u, 0xFF0000FFu}));

    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    CColorDef current;
    theColorManager.GetFillColor(&current);
    const uint32_t reads = current.GetShapeFill()->color.all;
    ASSERT_TRUE(reads == 0xFFFF0000u || reads == 0xFF0000FFu) << "the mixed selection reads one of its fills";

    ASSERT_TRUE(h.Choose({"Window", "Swatches"}));
    h.Settle();
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    auto* swatches = dynamic_cast<kestoauth::SwatchPanel*>(panels.GetPanel(kestoauth::SwatchPanel::kPanelID).get());
    ASSERT_TRUE(swatches);
    // The swatch of the colour the fill reads already.
    const CColorDef same = Solid(reads);
    const int cell = swatches->FindColorIndex(&same, false);
    ASSERT_GT(cell, 0);
    auto* grid = dynamic_cast<QWidget*>(swatches->GetGrid()->UI_GetPeer());
    ASSERT_TRUE(grid && grid->isVisible());
    const nubraui::controls::RectF rect = swatches->GetGrid()->GetCellRect(cell);
    const QPoint at(static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2));
    const size_t before = Steps(view->GetDocument());
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    h.Settle();

    EXPECT_EQ(FillColours(*view), std::set<uint32_t>{reads}) << "the other rectangle takes the colour too";
    EXPECT_EQ(Steps(view->GetDocument()), before + 1);
    EXPECT_TRUE(h.UndoText().startsWith("Undo ")) << h.UndoText().toStdString();
    QMenu* edit = h.Menu("Edit");
    ASSERT_TRUE(edit && !edit->actions().isEmpty() && edit->actions()[0]->isEnabled());
    edit->actions()[0]->trigger();
    h.Settle();
    EXPECT_EQ(FillColours(*view), (std::set<uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
}

} // namespace
