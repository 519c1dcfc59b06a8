// Presses and drags in the whole main window as the window system delivers
// them: the widget on top at a point, and a drag the toolkit starts carried
// to a drop on a widget.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "nubraui/controls/MultiColumnTree.h"

namespace kestotest {

// The widget on top at a point of `widget`, as the window system finds it
// for a press there (the window's deepest child at that place).
inline QWidget* OnTopAt(QWidget* widget, QPoint at, QPoint& local)
{
    QWidget* top = widget->window();
    QWidget* found = top->childAt(widget->mapTo(top, at));
    if (!found)
        found = top;
    // (The widget found need not lie inside `widget`: through the screen.)
    local = found->mapFromGlobal(widget->mapToGlobal(at));
    return found;
}

// A drag the toolkit starts, carried out as the window system does it: its
// data entered, moved over and dropped on the widget under `drop` (a point
// of `over`), with a move allowed.
class DropAt : public nubraui::controls::OutgoingDrag {
public:
    DropAt(QWidget* over, QPoint drop) : m_over(over), m_drop(drop) {}
    void PutAsBytes(const std::string& type, const std::vector<uint8_t>& bytes) override
    {
        m_data.setData(QString::fromStdString(type),
                       QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::ui::PointF) override {}
    int DoDragAndDrop(int) override
    {
        QPoint local;
        QWidget* target = OnTopAt(m_over, m_drop, local);
        while (target && !target->acceptDrops())
            target = target->parentWidget();
        if (!target)
            return nubraui::controls::kDropOperationNone;
        local = target->mapFromGlobal(m_over->mapToGlobal(m_drop));
        QDragEnterEvent enter(local, Qt::MoveAction, &m_data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(local, Qt::MoveAction, &m_data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent drop(local, Qt::MoveAction, &m_data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? nubraui::controls::kDropOperationMove : nubraui::controls::kDropOperationNone;
    }

private:
    QWidget* m_over;
    QPoint m_drop;
    QMimeData m_data;
};

} // namespace kestotest
