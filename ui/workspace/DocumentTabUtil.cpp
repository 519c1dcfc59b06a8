#include "ui/workspace/DocumentTabUtil.h"

#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/workspace/DocumentTarvelPanel.h"

namespace tarvel {

namespace {

pellowhost::ITabType TabTypeOfDocument(const kestopro::BaseDocument& document)
{
    if (document.IsKsDocument())
        return pellowhost::kStageViewTab;
    if (document.IsSwfDocument())
        return pellowhost::kTestMovieTab;
    return pellowhost::kScriptTab;
}

DocumentTarvelPanel* ActiveDocumentTab()
{
    kestopro::Application* app = kestopro::Application::Get();
    return app ? dynamic_cast<DocumentTarvelPanel*>(app->GetActiveDocumentPanel()) : nullptr;
}

} // namespace

std::vector<DocumentTarvelPanel*> GetDocumentTabsOf(pellowhost::ITabType type, kestopro::BaseDocument* document)
{
    std::vector<DocumentTarvelPanel*> found;
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    if (!manager || !document)
        return found;
    std::vector<pellowhost::PanelRef> tabs;
    manager->FindAllTabsOfType(type, tabs);
    for (const pellowhost::PanelRef& tab : tabs)
        if (auto* documentTab = dynamic_cast<DocumentTarvelPanel*>(tab.get()))
            if (documentTab->GetDocument() == document)
                found.push_back(documentTab);
    return found;
}

DocumentTarvelPanel* GetDocumentPanelForBaseDocument(pellowhost::ITabType type, kestopro::BaseDocument* document)
{
    std::vector<DocumentTarvelPanel*> tabs = GetDocumentTabsOf(type, document);
    return tabs.empty() ? nullptr : tabs.front();
}

DocumentTarvelPanel* GetDocumentPanelForBaseDocument(kestopro::BaseDocument* document)
{
    if (!document)
        return nullptr;
    if (DocumentTarvelPanel* active = ActiveDocumentTab(); active && active->GetDocument() == document)
        return active;
    return GetDocumentPanelForBaseDocument(TabTypeOfDocument(*document), document);
}

kestopro::DocumentView* GetDocumentViewForBaseDoc(kestopro::BaseDocument* document)
{
    DocumentTarvelPanel* tab = GetDocumentPanelForBaseDocument(document);
    return tab ? tab->GetDocumentView() : nullptr;
}

DocumentTarvelPanel* GetDocumentPanelForDocumentView(kestopro::DocumentView* view)
{
    if (!view)
        return nullptr;
    if (DocumentTarvelPanel* active = ActiveDocumentTab(); active && active->GetDocumentView() == view)
        return active;
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    if (!manager)
        return nullptr;
    for (pellowhost::ITabType type : {pellowhost::kStageViewTab, pellowhost::kScriptTab, pellowhost::kTestMovieTab}) {
        std::vector<pellowhost::PanelRef> tabs;
        manager->FindAllTabsOfType(type, tabs);
        for (const pellowhost::PanelRef& tab : tabs)
            if (auto* documentTab = dynamic_cast<DocumentTarvelPanel*>(tab.get()))
                if (documentTab->GetDocumentView() == view)
                    return documentTab;
    }
    return nullptr;
}

void CloseAllDuplicateDocumentTabsForKsDoc(pellowhost::PellowWorkspace*, kestopro::BaseDocument* document)
{
    if (!document)
        return;
    std::vector<DocumentTarvelPanel*> tabs = GetDocumentTabsOf(pellowhost::kStageViewTab, document);
    // The first tab stays; the others close without touching the document.
    for (std::size_t i = tabs.size(); i > 1; --i)
        tabs[i - 1]->DoClose();
    if (tabs.size() > 1)
        if (kestopro::Application* app = kestopro::Application::Get()) {
            app->UpdateWindowCounts();
            app->UpdateDocumentsWindowMenu();
        }
}

} // namespace tarvel
