// A rectangle drawn in the whole main window with the Color panel showing
// its fill, and numbers typed into the panels' hot-text fields as a user
// types them: a click on the value, the digits, then Return, Tab or a click
// elsewhere.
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

// How a typed value is ended: Return, Tab, or a click on another field.
enum class Ending { kReturn, kTab, kClickAway };

// The widget with the keyboard focus, or the window.
inline QWidget* Focused(QWidget* fallback)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
}

// A click on the field, the text typed, then the ending (`away` for a
// click elsewhere). Answers whether the click reached the field.
inline bool TypeInto(nubraui::controls::UI_HotTextNumber* field, const char* text, Ending ending,
                     nubraui::controls::UI_View* away,
                     QWidget* window, const nubraui::ui::UI_SubView* drawnBy = nullptr)
{
    if (!kestotest::ClickNode(field, nullptr, drawnBy))
        return false;
    QApplication::processEvents();
    QTest::keyClicks(Focused(window), text);
    switch (ending) {
    case Ending::kReturn: QTest::keyClick(Focused(window), Qt::Key_Return); break;
    case Ending::kTab: QTest::keyClick(Focused(window), Qt::Key_Tab); break;
    case Ending::kClickAway: kestotest::ClickNode(away); break;
    }
    QApplication::processEvents();
    return true;
}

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
