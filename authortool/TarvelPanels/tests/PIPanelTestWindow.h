// The Properties panel of a test's real main window.
#pragma once

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>

#include <memory>

#include "TarvelPanels/TarvelPIPanel.h"
#include "ui/pellow/PanelManager.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"

namespace pitest {

// The window's Properties panel, shown first through Window > Properties
// when it is not on screen; null when the window has none.
inline std::shared_ptr<tarvel::PIPanel> ShowPropertiesPanel(kestotest::MainWindowHarness& h)
{
    auto panel = [] {
        return std::dynamic_pointer_cast<tarvel::PIPanel>(
            pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID));
    };
    if (!panel() || !panel()->IsPanelVisible()) {
        QAction* item = h.FindMenuItem(QStringLiteral("Window"),
                                       [](QAction* a) { return a->text() == QStringLiteral("Properties"); });
        if (!item)
            return nullptr;
        item->trigger();
        h.Settle();
    }
    return panel();
}

// Gives the dock that holds `view` room for a grab: a floating dock grows to
// 600 pixels high; a docked one gets its area alone (the others there are
// hidden). The dock, or null when `view` sits in none.
inline QDockWidget* GiveDockRoom(kestotest::MainWindowHarness& h, QWidget* view)
{
    QDockWidget* dock = nullptr;
    for (QWidget* up = view ? view->parentWidget() : nullptr; up && !dock; up = up->parentWidget())
        dock = qobject_cast<QDockWidget*>(up);
    if (!dock)
        return nullptr;
    if (dock->isFloating()) {
        dock->resize(dock->width(), 600);
    } else {
        for (QDockWidget* other : h.Window()->findChildren<QDockWidget*>())
            if (other != dock && !other->isFloating() &&
                h.Window()->dockWidgetArea(other) == h.Window()->dockWidgetArea(dock))
                other->hide();
    }
    return dock;
}

} // namespace pitest
