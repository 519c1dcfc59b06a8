// The Properties panel of a test's real main window.
#pragma once

#include <QAction>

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

} // namespace pitest
