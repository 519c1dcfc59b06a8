// The document tabs as a window test reaches them: the program's document
// tab services (made and owned by the test's window), the tab widget the
// panel framework's presenter shows the tabs in, and the tabs in the order
// they show.
#pragma once

#include <QMainWindow>
#include <QTabWidget>

#include <vector>

#include "ActionscriptEditor/TextDocumentTab.h"
#include "nubraui/ui/QtSubView.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/workspace/DocumentTarvelPanel.h"

namespace kestotest {

class DocumentTabsProbe : public DocumentTabServices {
public:
    DocumentTabsProbe(kestopro::App& app, QMainWindow* window) : DocumentTabServices(app), m_window(window) {}

    // The first tab widget of the window's document area (null before the
    // panel host shows).
    QTabWidget* GetTabs() const
    {
        return m_window ? m_window->findChild<QTabWidget*>(QStringLiteral("documentTabs")) : nullptr;
    }
    std::vector<SketchViewPanel*> GetPanels() const { return StageTabs(); }
    std::vector<kestoauth::TextDocumentTab*> GetTextTabs() const { return TextTabs(); }
    // The current document tab when it shows a script or text file.
    kestoauth::TextDocumentTab* GetCurrentTextTab() const
    {
        return dynamic_cast<kestoauth::TextDocumentTab*>(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel());
    }
    // The page a tab shows on (a stage tab is its own page; another tab's
    // page holds it), and the tab a page shows.
    static QWidget* PageOf(tarvel::DocumentTarvelPanel& tab)
    {
        if (auto* widget = dynamic_cast<QWidget*>(&tab))
            return widget;
        return nubraui::ui::QtScrollView::ViewOf(&tab);
    }
    static tarvel::DocumentTarvelPanel* TabOfPage(QWidget* page)
    {
        if (auto* tab = dynamic_cast<tarvel::DocumentTarvelPanel*>(page))
            return tab;
        auto* scroll = dynamic_cast<nubraui::ui::QtScrollView*>(page);
        return scroll ? dynamic_cast<tarvel::DocumentTarvelPanel*>(scroll->Content()) : nullptr;
    }

private:
    QMainWindow* m_window;
};

} // namespace kestotest
