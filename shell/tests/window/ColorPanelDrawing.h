// A rectangle drawn in the whole main window with the Color panel showing
// its fill (numbers are typed into its fields with NodeInput.h's TypeInto).
#pragma once

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "ColorManagement/manager/ColorManager.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/GradientEditor.h"
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/FieldsWindowSupport.h"
#include "shell/tests/window/NodeInput.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace kestotest {

// A drawing with a rectangle, selected, and the Color panel showing its
// fill.
struct ColorPanelDrawing {
    explicit ColorPanelDrawing(AppWindowHarness& harness) : h(harness)
    {
        view = h.NewDrawing();
        if (!view)
            return;
        h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{5000, 3000});
        h.ClickStage(SPOINT{3000, 2000});
        if (h.Choose({"Window", "Color"}))
            color = kestotest::ShownPanel<kestoauth::ColorPanel>(kestoauth::ColorPanel::kPanelID);
    }
    SHAPE_FILL Fill()
    {
        SHAPE_FILL fill{};
        int count = 0;
        theColorManager.GetSelectedFill(view, fill, count);
        return fill;
    }
    // A click on the marker of a gradient stop.
    void ClickStop(int index)
    {
        tarvel::GradientEditor& editor = *color->gradientEditor;
        const nubraui::ui::RectF marker = editor.MarkerRect(editor.GetStopRatio(index));
        const QPoint at(int(marker.x + marker.width / 2), int(marker.y + marker.height / 2));
        kestotest::ClickNode(&editor, &at);
        h.Settle();
    }

    AppWindowHarness& h;
    CSketchView* view = nullptr;
    kestoauth::ColorPanel* color = nullptr;
};

} // namespace kestotest
