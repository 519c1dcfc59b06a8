// Mouse clicks on the toolkit's nodes in the whole main window, as the
// toolkit delivers them: on the node's own widget where it has one, else at
// its place in the scroll view that draws it (a panel drawing its controls);
// and a number typed into a hot-text or a text field as a user types it.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/QtSubView.h"

namespace kestotest {

// The widget that shows the node itself, null when it is drawn by another.
inline QWidget* WidgetOf(nubraui::controls::UI_View* node)
{
    return node ? dynamic_cast<QWidget*>(node->GetViewPeer()) : nullptr;
}

// The widget a click on the node goes to and the point of it, `at` in the
// node's coordinates (its middle when not given); false when the node is
// on no widget. `drawnBy`: the view that draws the node's outermost view at
// its own origin, where that one is on no scroll view of its own.
inline bool WidgetPointOf(nubraui::controls::UI_View* node, QWidget*& widget, QPoint& point,
                          const QPoint* at = nullptr, const nubraui::ui::UI_SubView* drawnBy = nullptr)
{
    if (!node)
        return false;
    const nubraui::ui::RectF frame = node->GetFrame();
    const QPoint local = at ? *at : QPoint(int(frame.width / 2), int(frame.height / 2));
    if (QWidget* own = WidgetOf(node)) {
        widget = own;
        point = local;
        return true;
    }
    nubraui::ui::UI_SubView* root = node;
    while (root->UI_GetParent())
        root = root->UI_GetParent();
    nubraui::ui::QtScrollView* scroll = nubraui::ui::QtScrollView::ViewOf(drawnBy ? drawnBy : root);
    if (!scroll)
        return false;
    const nubraui::ui::RectF placed = node->GetRootFrame();
    const nubraui::ui::PointF scrolled = scroll->GetScrollPosition();
    widget = scroll->viewport();
    point = QPoint(int(placed.x - scrolled.x) + local.x(), int(placed.y - scrolled.y) + local.y());
    return true;
}

// A left click on the node; false when it is on no widget.
inline bool ClickNode(nubraui::controls::UI_View* node, const QPoint* at = nullptr,
                      const nubraui::ui::UI_SubView* drawnBy = nullptr)
{
    QWidget* widget = nullptr;
    QPoint point;
    if (!WidgetPointOf(node, widget, point, at, drawnBy))
        return false;
    QApplication::setActiveWindow(widget->window());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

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
                     nubraui::controls::UI_View* away, QWidget* window,
                     const nubraui::ui::UI_SubView* drawnBy = nullptr)
{
    if (!ClickNode(field, nullptr, drawnBy))
        return false;
    QApplication::processEvents();
    QTest::keyClicks(Focused(window), text);
    switch (ending) {
    case Ending::kReturn: QTest::keyClick(Focused(window), Qt::Key_Return); break;
    case Ending::kTab: QTest::keyClick(Focused(window), Qt::Key_Tab); break;
    case Ending::kClickAway: ClickNode(away); break;
    }
    QApplication::processEvents();
    return true;
}

// A click on a dialog's text field, its text selected as a user selects it
// (Ctrl+A), the text typed, then the ending. Answers whether the click
// reached the field.
inline bool TypeIntoTextField(nubraui::controls::UI_TextEdit* field, const char* text, Ending ending,
                              QWidget* window)
{
    if (!ClickNode(field))
        return false;
    QApplication::processEvents();
    QTest::keyClick(Focused(window), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Focused(window), text);
    QTest::keyClick(Focused(window), ending == Ending::kTab ? Qt::Key_Tab : Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

} // namespace kestotest
