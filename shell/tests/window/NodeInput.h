// Mouse clicks on the toolkit's nodes in the whole main window, as the
// toolkit delivers them: on the node's own widget where it has one, else at
// its place in the scroll view that draws it (a panel drawing its controls).
#pragma once

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>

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

} // namespace kestotest
