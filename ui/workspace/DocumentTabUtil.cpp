/*
 * Finds the tabs that show a given document or view, lists the tabs of a type in their on-screen
 * order, and closes a drawing's surplus tabs. The lookups take the tabs of a type from the panel
 * manager and narrow them by a cast and a pointer comparison; those given only a document or a
 * view try the active tab first. The on-screen order comes from walking the framework's document
 * dock and matching its items to the tabs' host widgets. Nothing is cached, and without a panel
 * manager the lists come back empty.
 */
#include "ui/workspace/DocumentTabUtil.h"

#include <algorithm>
#include <utility>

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
    // Whatever is neither a drawing nor a movie is looked for among the script tabs.
    return pellowhost::kScriptTab;
}

DocumentTarvelPanel* ActiveDocumentTab()
{
    kestopro::Application* app = kestopro::Application::Get();
    // Null without an app, and also when the active panel is not a document tab, since the cast
    // then fails.
    return app ? dynamic_cast<DocumentTarvelPanel*>(app->GetActiveDocumentPanel()) : nullptr;
}

} // namespace

std::vector<DocumentTarvelPanel*> GetDocumentTabsOf(pellowhost::ITabType type, kestopro::BaseDocument* document)
{
    std::vector<DocumentTarvelPanel*> found;
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    // A null document must stop here, or it would match any tab whose own document is null.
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
    // A document can be open in several tabs, so the active one wins over the first in the
    // manager's list.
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
    // As with documents, the active tab comes first and saves the search below.
    if (DocumentTarvelPanel* active = ActiveDocumentTab(); active && active->GetDocumentView() == view)
        return active;
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    if (!manager)
        return nullptr;
    // A view does not tell its tab's type, so the three types are tried in turn and the first
    // match ends the search.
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

namespace {

// The document dock's tab groups in order.
std::vector<PELLOWWidgetRef> DocumentAreaGroups()
{
    // Lists a widget's direct children. A null widget or a failed count gives an empty list, and a
    // child that cannot be fetched is left out.
    const auto children = [](PELLOWWidgetRef widget) {
        std::vector<PELLOWWidgetRef> out;
        std::uint16_t count = 0;
        if (widget && PELLOWWidgetGetChildCount(widget, &count) == kPellowOK)
            for (std::uint16_t i = 0; i < count; ++i)
                if (PELLOWWidgetRef child = nullptr; PELLOWWidgetGetNthChild(widget, i, &child) == kPellowOK)
                    out.push_back(child);
        return out;
    };
    std::vector<PELLOWWidgetRef> groups;
    PELLOWWidgetRef container = nullptr, dock = nullptr;
    if (PELLOWGetApplicationContainer(&container) != kPellowOK ||
        PELLOWApplicationContainerGetDocumentDock(container, &dock) != kPellowOK)
        return groups;
    // Groups sit two levels down, dock to tab pane to tab group; children of other kinds are
    // passed over.
    for (PELLOWWidgetRef pane : children(dock))
        if (PELLOWIsTabPane(pane))
            for (PELLOWWidgetRef group : children(pane))
                if (PELLOWIsTabGroup(group))
                    groups.push_back(group);
    return groups;
}

} // namespace

PELLOWWidgetRef GetDocumentAreaGroup()
{
    const std::vector<PELLOWWidgetRef> groups = DocumentAreaGroups();
    return groups.empty() ? nullptr : groups.front();
}

std::vector<DocumentTarvelPanel*> GetDocumentTabsInOrder(pellowhost::ITabType type)
{
    std::vector<DocumentTarvelPanel*> tabs;
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    if (!manager)
        return tabs;
    std::vector<pellowhost::PanelRef> all;
    manager->FindAllTabsOfType(type, all);
    // Tabs still without a place, keyed by host widget. Each match below moves one out, so no tab
    // is listed twice. With A, B, C from the manager and B, A in the dock, the result is B, A, C.
    std::vector<std::pair<PELLOWWidgetRef, DocumentTarvelPanel*>> unplaced;
    for (const pellowhost::PanelRef& panel : all)
        if (auto* tab = dynamic_cast<DocumentTarvelPanel*>(panel.get()); tab && !tab->IsClosed())
            unplaced.emplace_back(tab->GetHostWidget(), tab);
    for (PELLOWWidgetRef group : DocumentAreaGroups()) {
        // Starts at zero, so a failed count simply skips the group.
        std::uint16_t count = 0;
        PELLOWWidgetGetChildCount(group, &count);
        for (std::uint16_t i = 0; i < count; ++i) {
            PELLOWWidgetRef item = nullptr;
            PELLOWWidgetGetNthChild(group, i, &item);
            // The test on item keeps a failed fetch, which leaves it null, from matching a tab
            // that has no host widget.
            const auto it = std::find_if(unplaced.begin(), unplaced.end(),
                                         [item](const auto& entry) { return item && entry.first == item; });
            // The group may also hold items that are not open tabs of this type.
            if (it == unplaced.end())
                continue;
            // Copied out before the erase, which invalidates the iterator.
            tabs.push_back(it->second);
            unplaced.erase(it);
        }
    }
    for (const auto& entry : unplaced)
        tabs.push_back(entry.second);
    return tabs;
}

void CloseAllDuplicateDocumentTabsForKsDoc(pellowhost::PellowWorkspace*, kestopro::BaseDocument* document)
{
    if (!document)
        return;
    // This list is a copy, so closing tabs does not disturb the loop. With three tabs it closes
    // index 2, then 1; with one or none it does not run.
    std::vector<DocumentTarvelPanel*> tabs = GetDocumentTabsOf(pellowhost::kStageViewTab, document);
    // The first tab stays; the others close without touching the document.
    for (std::size_t i = tabs.size(); i > 1; --i)
        tabs[i - 1]->DoClose();
    if (tabs.size() > 1)
        if (kestopro::Application* app = kestopro::Application::Get()) {
            // Reached only when a tab was closed: the list keeps its earlier size, so more than
            // one entry means that there were duplicates.
            app->UpdateWindowCounts();
            app->UpdateDocumentsWindowMenu();
        }
}

} // namespace tarvel
