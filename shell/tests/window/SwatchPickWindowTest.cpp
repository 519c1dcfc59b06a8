// A swatch picked in the Swatches panel of the whole main window, offscreen:
// a red and a blue rectangle selected together read one of their colours as
// the current fill, and picking that very swatch still paints both, in one
// step that Undo takes back whole.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/DrawingSteps.h"


#include <set>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchView/SketchView.h"

#include <gtest/gtest.h>

namespace {

using kestotest::AppWindowHarness;
using kestotest::FillColours;
using kestotest::SolidFill;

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
    theColorManager.SetFillColor(false, SolidFill(0xFFFF0000), false);
    h.Draw(Qt::Key_R, SPOINT{50 * 20, 50 * 20}, SPOINT{150 * 20, 150 * 20});
    theColorManager.SetFillColor(false, SolidFill(0xFF0000FF), false);
    h.Draw(Qt::Key_R, SPOINT{250 * 20, 50 * 20}, SPOINT{350 * 20, 150 * 20});
    ASSERT_EQ(FillColours(*view), (std::set<uint32_t>{0xFFFF0000u, 0xFF0000FFu}));

    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    CColorDef current;
    theColorManager.GetFillColor(&current);
    const uint32_t reads = current.GetShapeFill()->color.all;
    ASSERT_TRUE(reads == 0xFFFF0000u || reads == 0xFF0000FFu) << "the mixed selection reads one of its fills";

    // The swatch of the colour the fill reads already.
    const size_t before = Steps(view->GetDocument());
    ASSERT_TRUE(kestotest::ClickSwatch(h, reads));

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
