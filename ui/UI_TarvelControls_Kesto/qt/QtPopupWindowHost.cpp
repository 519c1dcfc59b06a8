/*
 * Shows popup nodes as frameless Qt popup widgets through one host that serves the whole process.
 * For each node the host keeps the widget and an event filter installed on it. The filter carries
 * events the other way: it reports a hide that Qt began and turns wheel events into the node's own
 * mouse events. HidePopup disconnects the filter before it hides the widget, so a hide asked for
 * by the host is not reported back as one of Qt's.
 */
#include "ui/UI_TarvelControls_Kesto/qt/QtPopupWindowHost.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

#include <map>

#include "nubraui/controls/QtControls.h"
#include "ui/UI_TarvelControls_Kesto/PathBar.h"

namespace nubraui_kesto::controls {

namespace {

// Tells the node when Qt hid its window on its own, and hands it the
// wheel (rows cut off at the monitor's edge scroll).
class PopupCloseWatcher : public QObject {
public:
    // The widget is passed as parent, so the watcher is deleted with it; the node is only
    // borrowed.
    PopupCloseWatcher(UI_PopupWindow& window, QObject* parent) : QObject(parent), m_window(&window) {}
    // Needed because the widget lives on until its deferred deletion, and its late events must no
    // longer reach the node.
    void Forget() { m_window = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && m_window && m_window->IsWindowShown())
            m_window->UI_ActivationChanged(2);
        if (event->type() == QEvent::Wheel && m_window) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPointF at = wheel->position();
            nubraui::ui::MouseEvent mouse(nubraui::ui::MouseEvent::kWheel, 0, 0,
                                          {static_cast<float>(at.x()), static_cast<float>(at.y())}, 0);
            // A vertical delta wins when both are present: (30, 120) scrolls vertically by 120,
            // while (120, 0) scrolls horizontally by 120.
            const bool horizontal = wheel->angleDelta().y() == 0;
            mouse.SetWheelDelta(horizontal ? wheel->angleDelta().x() : wheel->angleDelta().y());
            mouse.SetHorizontalWheel(horizontal);
            m_window->UI_DoMouseEvent(m_window, mouse);
            // Consumes the event, so the widget does not handle the same wheel step a second time.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    UI_PopupWindow* m_window;
};

class QtPopupWindowHost : public PopupWindowHost {
public:
    void ShowPopup(UI_PopupWindow& window, const RectF& global) override
    {
        // A node shown again first gives up its old widget; otherwise the new map entry would
        // replace the only record of it.
        HidePopup(window);
        window.SetFrame(global);
        QWidget* widget = nubraui::controls::MakeControlWidget(window, nullptr);
        if (!widget)
            return;
        // Set before show(), since changing the window flags of a visible widget hides it.
        widget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setGeometry(static_cast<int>(global.x), static_cast<int>(global.y), static_cast<int>(global.width),
                            static_cast<int>(global.height));
        auto* watcher = new PopupCloseWatcher(window, widget);
        widget->installEventFilter(watcher);
        m_windows[&window] = {widget, watcher};
        widget->show();
        widget->activateWindow();
        widget->setFocus(Qt::PopupFocusReason);
    }
    void HidePopup(UI_PopupWindow& window) override
    {
        auto it = m_windows.find(&window);
        if (it == m_windows.end())
            return;
        // Must come before hide(), which delivers the Hide event at once.
        if (it->second.watcher)
            it->second.watcher->Forget();
        if (QWidget* widget = it->second.widget) {
            widget->hide();
            // Deletion waits for the event loop, so a popup can be hidden from within one of its
            // own widget's events.
            widget->deleteLater();
        }
        m_windows.erase(it);
    }
    RectF MonitorRectAt(PointF global) const override
    {
        QScreen* screen = QGuiApplication::screenAt(QPoint(static_cast<int>(global.x), static_cast<int>(global.y)));
        // A point outside every screen falls back to the primary one; with no screen at all the
        // result is an empty rectangle.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return {};
        const QRect r = screen->availableGeometry();
        return {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
                static_cast<float>(r.height())};
    }

private:
    // Both pointers become null by themselves when Qt deletes the objects, hence the checks in
    // HidePopup.
    struct Entry {
        QPointer<QWidget> widget;
        QPointer<PopupCloseWatcher> watcher;
    };
    // An entry stays until HidePopup, even after Qt itself has hidden the widget.
    std::map<UI_PopupWindow*, Entry> m_windows;
};

} // namespace

void InstallQtPopupWindowHost()
{
    // Static because SetHost receives its address; a repeated call passes the same host again.
    static QtPopupWindowHost host;
    UI_PopupWindow::SetHost(&host);
}

} // namespace nubraui_kesto::controls
