#include "ui/documenttabs/DocumentTabs.h"

#include <algorithm>
#include <utility>

#include "ActionscriptEditor/TextDocumentTab.h"
#include "AppDocuments/KsDocument.h"
#include "AppDocuments/TextDocument.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/ui/QtSubView.h"
#include "shell/App.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/workspace/DocumentTabUtil.h"

namespace {

tarvel::DocumentTarvelPanel* CurrentTab()
{
    return tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel();
}

// A new document tab of the type in the document dock's group (a new one
// while there is none).
pellowhost::PanelRef AddDocumentTab(pellowhost::ITabType type)
{
    pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get();
    if (!workspace || !pellowhost::PanelManager::PeekInstance())
        return nullptr;
    PELLOWWidgetRef group = tarvel::GetDocumentAreaGroup();
    pellowhost::PanelRef tab = pellowhost::PellowWorkspaceUtil::AddTab(workspace, type, group, group != nullptr);
    // On screen at once, at its size, before it is set up for its document.
    if (tab)
        PELLOWWorkspacePerformLayout();
    return tab;
}

} // namespace

DocumentTabServices::DocumentTabServices(kestopro::App& app) : m_app(app)
{
    app.SetSketchViewPanelHost(this);
    // The current document tab is the workspace's active document panel
    // (Window > Next Document and Previous Document start from it).
    app.SetActiveDocumentPanelQuery([]() -> pellowhost::PellowPanel* { return CurrentTab(); });
    // A font chosen for the stage's edited text from the Properties panel's
    // menu: the text stays edited and the stage takes the keys again.
    tarvel::KestoPreviewPopup::SetStageTextMenuHooks(
        {[this] {
             SketchViewPanel* panel = ActivePanel();
             m_fontMenuText = panel ? panel->GetSketchView()->ActiveText() : nullptr;
             m_fontMenuPanel.reset();
             if (panel && m_fontMenuText) {
                 m_fontMenuPanel = panel->weak_from_this();
                 panel->GetSketchView()->SetKeepActiveText(true);
             }
         },
         [this] {
             CPicObj* text = std::exchange(m_fontMenuText, nullptr);
             // The tab may have gone while the menu was open.
             const std::shared_ptr<pellowhost::PellowPanel> held = std::exchange(m_fontMenuPanel, {}).lock();
             auto* panel = dynamic_cast<SketchViewPanel*>(held.get());
             if (!panel || panel->IsClosed())
                 return;
             TarvelSketchView* view = panel->GetSketchView();
             if (panel == ActivePanel() && view->ActiveText() == text) {
                 TakeFocus();
                 panel->UI_GainKeyboardFocus(3);
             }
             view->SetKeepActiveText(false);
         }});
    tarvel::SketchViewHost::Set(this);
    // A symbol edited in a new window gets a new tab of the active document.
    CSketchView::openNewWindow = [this](CSketchDoc*) -> CSketchView* {
        SketchViewPanel* panel = m_app.OpenSketchViewPanel(m_app.GetActiveKsDocument());
        if (!panel)
            return nullptr;
        panel->EnsureInitialUpdate();
        return panel->GetSketchView();
    };
    app.RegisterForDocumentViewActivationChangedMessage(*this);
    // The factory builds the stage tab of the drawing being opened, and the
    // tab of a script or text file.
    pellowhost::PanelFactory::RegisterTabClass(
        pellowhost::kStageViewTab, [this](pellowhost::ITabType, PELLOWWidgetRef host) -> pellowhost::PanelRef {
            if (!m_opening)
                return nullptr;
            return std::make_shared<SketchViewPanel>(*m_opening, nullptr, host);
        });
    kestoauth::RegisterTextDocumentTabs();
}

DocumentTabServices::~DocumentTabServices()
{
    m_app.UnregisterForDocumentViewActivationChangedMessage(*this);
    m_app.SetActiveDocumentPanelQuery({});
    tarvel::KestoPreviewPopup::SetStageTextMenuHooks({});
    CSketchView::openNewWindow = nullptr;
    if (m_app.GetSketchViewPanelHost() == this)
        m_app.SetSketchViewPanelHost(nullptr);
    if (tarvel::SketchViewHost::Get() == this)
        tarvel::SketchViewHost::Set(nullptr);
    pellowhost::PanelFactory::RegisterTabClass(pellowhost::kStageViewTab, {});
    kestoauth::RegisterTextDocumentTabs(false);
}

std::vector<SketchViewPanel*> DocumentTabServices::StageTabs()
{
    std::vector<SketchViewPanel*> panels;
    for (tarvel::DocumentTarvelPanel* tab : tarvel::GetDocumentTabsInOrder(pellowhost::kStageViewTab))
        if (auto* panel = dynamic_cast<SketchViewPanel*>(tab))
            panels.push_back(panel);
    return panels;
}

std::vector<kestoauth::TextDocumentTab*> DocumentTabServices::TextTabs()
{
    std::vector<kestoauth::TextDocumentTab*> tabs;
    for (tarvel::DocumentTarvelPanel* tab : tarvel::GetDocumentTabsInOrder(pellowhost::kScriptTab))
        if (auto* text = dynamic_cast<kestoauth::TextDocumentTab*>(tab))
            tabs.push_back(text);
    return tabs;
}

CSketchView* DocumentTabServices::ActiveSketchView()
{
    SketchViewPanel* panel = ActivePanel();
    return panel ? panel->GetSketchView() : nullptr;
}

SketchViewPanel* DocumentTabServices::ActivePanel()
{
    return dynamic_cast<SketchViewPanel*>(CurrentTab());
}

SketchViewPanel* DocumentTabServices::PanelFor(CSketchView* view)
{
    if (!view)
        return nullptr;
    if (SketchViewPanel* active = ActivePanel(); active && static_cast<CSketchView*>(active->GetSketchView()) == view)
        return active;
    for (SketchViewPanel* panel : StageTabs())
        if (static_cast<CSketchView*>(panel->GetSketchView()) == view)
            return panel;
    return nullptr;
}

SketchViewPanel* DocumentTabServices::PanelForDrawing(CSketchDoc* drawing)
{
    if (!drawing)
        return nullptr;
    if (SketchViewPanel* active = ActivePanel(); active && active->GetSketchView()->GetDocument() == drawing)
        return active;
    for (SketchViewPanel* panel : StageTabs())
        if (panel->GetSketchView()->GetDocument() == drawing)
            return panel;
    return nullptr;
}

TarvelSketchView* DocumentTabServices::TarvelViewForDrawing(CSketchDoc* drawing)
{
    SketchViewPanel* panel = PanelForDrawing(drawing);
    return panel ? panel->GetSketchView() : nullptr;
}

kestopro::DocumentView* DocumentTabServices::ViewOf(kestopro::BaseDocument* document)
{
    // The document's stage or editor, its current tab first; a movie's tab
    // is not asked.
    if (!document || document->IsSwfDocument())
        return nullptr;
    return tarvel::GetDocumentViewForBaseDoc(document);
}

kestopro::BaseDocument* DocumentTabServices::ShownDocument()
{
    PELLOWWidgetRef group = tarvel::GetDocumentAreaGroup();
    PELLOWWidgetRef shown = nullptr;
    if (!group || PELLOWTabGroupGetSelectedItem(group, &shown) != kPellowOK || !shown)
        return nullptr;
    for (pellowhost::ITabType type : {pellowhost::kStageViewTab, pellowhost::kScriptTab})
        for (tarvel::DocumentTarvelPanel* tab : tarvel::GetDocumentTabsInOrder(type))
            if (tab->GetHostWidget() == shown)
                return tab->GetDocument();
    return nullptr;
}

SketchViewPanel* DocumentTabServices::OpenPanel(kestopro::BaseDocument* document)
{
    if (!document || !document->IsKsDocument())
        return nullptr;
    return OpenStageTab(*static_cast<kestopro::KsDocument*>(document));
}

SketchViewPanel* DocumentTabServices::OpenStageTab(kestopro::KsDocument& document)
{
    m_opening = &document;
    const std::shared_ptr<SketchViewPanel> panel =
        std::dynamic_pointer_cast<SketchViewPanel>(AddDocumentTab(pellowhost::kStageViewTab));
    m_opening = nullptr;
    if (!panel)
        return nullptr;
    panel->FinishCreate();
    UpdateWindowCounts();
    ShowTab(*panel);
    return panel.get();
}

kestoauth::TextDocumentTab* DocumentTabServices::OpenTextTab(kestopro::TextDocument& document)
{
    const std::shared_ptr<kestoauth::TextDocumentTab> tab =
        std::dynamic_pointer_cast<kestoauth::TextDocumentTab>(AddDocumentTab(pellowhost::kScriptTab));
    if (!tab)
        return nullptr;
    tab->OpenDocument(document);
    ShowTab(*tab);
    return tab.get();
}

void DocumentTabServices::ShowTab(tarvel::DocumentTarvelPanel& tab)
{
    pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(&tab, true, false);
    // The focus was in the tab already: it is made current here.
    if (CurrentTab() != &tab)
        tab.BecomeCurrent();
}

void DocumentTabServices::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    kestopro::DocumentView* view = message.GetView();
    if (!view)
        return;
    kestopro::BaseDocument* document = &view->GetDocument();
    // A movie plays in a Test Movie tab of its own window.
    if (document->IsSwfDocument())
        return;
    tarvel::DocumentTarvelPanel* tab = tarvel::GetDocumentPanelForDocumentView(view);
    if (!tab)
        tab = tarvel::GetDocumentPanelForBaseDocument(document);
    if (tab) {
        if (tab != CurrentTab() && !tab->IsClosed())
            ShowTab(*tab);
        return;
    }
    if (document->IsKsDocument())
        OpenStageTab(*static_cast<kestopro::KsDocument*>(document));
    else if (auto* text = dynamic_cast<kestopro::TextDocument*>(document))
        OpenTextTab(*text);
}

void DocumentTabServices::UpdateWindowCounts()
{
    std::vector<std::pair<kestopro::BaseDocument*, int>> counts;
    for (SketchViewPanel* panel : StageTabs()) {
        kestopro::BaseDocument* document = &panel->GetDocument();
        auto it = std::find_if(counts.begin(), counts.end(), [document](const auto& entry) { return entry.first == document; });
        if (it == counts.end())
            it = counts.insert(counts.end(), {document, 0});
        panel->SetWindowCount(++it->second);
    }
}

void DocumentTabServices::ShowRulersOf(TarvelSketchView* view, bool show)
{
    if (SketchViewPanel* panel = PanelFor(view))
        panel->ShowRulers(show);
}

void DocumentTabServices::TitleChanged(TarvelSketchView* view)
{
    SketchViewPanel* panel = PanelFor(view);
    if (!panel)
        return;
    // Every tab of the document, and the window title, carry the modified
    // mark (the name changes too after Save As).
    for (SketchViewPanel* tab : StageTabs())
        if (&tab->GetDocument() == &panel->GetDocument())
            tab->SetName(QString::fromStdU16String(tab->GetDocument().GetTitle()));
    m_app.UpdateDocumentsWindowMenu();
}

void DocumentTabServices::TakeFocus()
{
    // The window's keyboard focus goes to the current tab's page (a stage
    // tab is its own); a panel in a window of its own keeps its focus.
    tarvel::DocumentTarvelPanel* tab = CurrentTab();
    if (!tab || tab->IsClosed())
        return;
    QWidget* page = dynamic_cast<QWidget*>(tab);
    if (!page)
        page = nubraui::ui::QtScrollView::ViewOf(tab);
    if (page)
        page->setFocus(Qt::OtherFocusReason);
}
