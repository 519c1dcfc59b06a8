#include "ui/documenttabs/DocumentTabs.h"

#include <algorithm>
#include <utility>

#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>

#include "DrawingTools/Tool.h"
#include "StageCommands/ViewCommandHandler.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/ui/QtSubView.h"
#include "pellow/Pellow.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/TextDocumentTabWidget.h"
#include "ActionscriptEditor/TextDocumentTab.h"
#include "AppDocuments/TextDocument.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

DocumentTabHost::DocumentTabHost(kestopro::App& app, QMainWindow* window)
    : m_app(app), m_window(window), m_tabs(new QTabWidget)
{
    m_tabs->setObjectName(QStringLiteral("documentTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setMovable(true);
    if (window)
        window->setCentralWidget(m_tabs);
    QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { CurrentChanged(index); });
    QObject::connect(m_tabs->tabBar(), &QTabBar::tabMoved, this, [this](int, int) {
        UpdateWindowCounts();
        FollowTabOrderInWorkspace();
    });
    // Window > Next Document and Previous Document walk every tab as the tab
    // bar shows them, stage tabs and the tabs of script and text files
    // alike, wrapping round.
    pellowhost::PellowWorkspaceUtil::SetDocumentTabStepper(
        {[this](bool forward) { StepTab(forward); }, [this] { return m_tabs->count(); }});
    app.SetSketchViewPanelHost(this);
    // The current stage tab is the workspace's active document panel (Window
    // > Next Document and Previous Document start from it).
    app.SetActiveDocumentPanelQuery([this]() -> pellowhost::PellowPanel* {
        if (m_current)
            return m_current;
        return m_currentText ? &m_currentText->GetTab() : nullptr;
    });
    // A font chosen for the stage's edited text from the Properties panel's
    // menu: the text stays edited and the stage takes the keys again.
    tarvel::KestoPreviewPopup::SetStageTextMenuHooks(
        {[this] {
             m_fontMenuText = m_current ? m_current->GetSketchView()->ActiveText() : nullptr;
             m_fontMenuPanel = m_fontMenuText ? m_current : nullptr;
             if (m_fontMenuPanel)
                 m_fontMenuPanel->GetSketchView()->SetKeepActiveText(true);
         },
         [this] {
             CPicObj* text = std::exchange(m_fontMenuText, nullptr);
             SketchViewPanel* panel = std::exchange(m_fontMenuPanel, nullptr);
             // The tab may have gone while the menu was open.
             if (!panel || std::none_of(m_panels.begin(), m_panels.end(),
                                        [panel](const auto& held) { return held.get() == panel; }))
                 return;
             TarvelSketchView* view = panel->GetSketchView();
             if (panel == m_current && view->ActiveText() == text) {
                 TakeFocus();
                 panel->UI_GainKeyboardFocus(3);
             }
             view->SetKeepActiveText(false);
         }});
    tarvel::SketchViewHost::Set(this);
    app.RegisterForDocumentViewActivationChangedMessage(*this);
    // A symbol edited in a new window gets a new tab of the active document.
    CSketchView::openNewWindow = [this](CSketchDoc*) -> CSketchView* {
        SketchViewPanel* panel = m_app.OpenSketchViewPanel(m_app.GetActiveKsDocument());
        if (!panel)
            return nullptr;
        panel->EnsureInitialUpdate();
        return panel->GetSketchView();
    };
    orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>::ListenTo(
        kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster());
    // The factory builds the stage tab of the drawing being opened.
    pellowhost::PanelFactory::RegisterTabClass(
        pellowhost::kStageViewTab, [this](pellowhost::ITabType, PELLOWWidgetRef host) -> pellowhost::PanelRef {
            if (!m_opening)
                return nullptr;
            return std::make_shared<SketchViewPanel>(*m_opening, nullptr, host);
        });
}

DocumentTabHost::~DocumentTabHost()
{
    m_app.UnregisterForDocumentViewActivationChangedMessage(*this);
    m_app.SetActiveDocumentPanelQuery({});
    pellowhost::PellowWorkspaceUtil::SetDocumentTabStepper({});
    tarvel::KestoPreviewPopup::SetStageTextMenuHooks({});
    CSketchView::openNewWindow = nullptr;
    if (m_app.GetSketchViewPanelHost() == this)
        m_app.SetSketchViewPanelHost(nullptr);
    if (tarvel::SketchViewHost::Get() == this)
        tarvel::SketchViewHost::Set(nullptr);
    pellowhost::PanelFactory::RegisterTabClass(pellowhost::kStageViewTab, {});
    m_switching = true;
    for (TextDocumentTabWidget* text : GetTextTabs())
        delete text;
    m_currentText = nullptr;
    while (!m_panels.empty())
        DropPanel(m_panels.back().get());
    if (ViewCommandHandler* commands = ViewCommandHandler::GetInstance()) {
        commands->DeactivateView(commands->GetActiveView());
        commands->SetActiveTabRulers(nullptr);
    }
    ::SetActiveSketchView(nullptr);
}

std::vector<SketchViewPanel*> DocumentTabHost::GetPanels() const
{
    std::vector<SketchViewPanel*> panels;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (auto* panel = dynamic_cast<SketchViewPanel*>(m_tabs->widget(i)))
            panels.push_back(panel);
    return panels;
}

SketchViewPanel* DocumentTabHost::PanelOfDocument(kestopro::BaseDocument* document) const
{
    if (m_current && &m_current->GetDocument() == document)
        return m_current;
    for (const auto& panel : m_panels)
        if (&panel->GetDocument() == document)
            return panel.get();
    return nullptr;
}

CSketchView* DocumentTabHost::ActiveSketchView()
{
    return m_current ? m_current->GetSketchView() : nullptr;
}

SketchViewPanel* DocumentTabHost::ActivePanel()
{
    return m_current;
}

SketchViewPanel* DocumentTabHost::PanelFor(CSketchView* view)
{
    if (!view)
        return nullptr;
    if (m_current && static_cast<CSketchView*>(m_current->GetSketchView()) == view)
        return m_current;
    for (const auto& panel : m_panels)
        if (static_cast<CSketchView*>(panel->GetSketchView()) == view)
            return panel.get();
    return nullptr;
}

kestopro::DocumentView* DocumentTabHost::ViewOf(kestopro::BaseDocument* document)
{
    if (TextDocumentTabWidget* text = TextTabOf(document))
        return text->GetView();
    SketchViewPanel* panel = PanelOfDocument(document);
    return panel ? panel->GetSketchView() : nullptr;
}

SketchViewPanel* DocumentTabHost::OpenPanel(kestopro::BaseDocument* document)
{
    if (!document || !document->IsKsDocument())
        return nullptr;
    std::shared_ptr<SketchViewPanel> made = MakePanel(*static_cast<kestopro::KsDocument*>(document));
    SketchViewPanel* panel = made.get();
    panel->SetName(QString::fromStdU16String(document->GetTitle()));
    m_panels.push_back(std::move(made));
    const int index = m_tabs->addTab(panel, panel->GetDisplayName());
    m_tabs->setTabToolTip(index, panel->GetDisplayToolTip());
    panel->SetLabelsChanged([this](SketchViewPanel& changed) { ShowLabels(changed); });
    UpdateWindowCounts();
    m_tabs->setCurrentIndex(index);
    CurrentChanged(index);
    return panel;
}

void DocumentTabHost::CurrentChanged(int index)
{
    if (m_switching)
        return;
    auto* panel = dynamic_cast<SketchViewPanel*>(m_tabs->widget(index));
    auto* text = dynamic_cast<TextDocumentTabWidget*>(m_tabs->widget(index));
    if (panel == m_current && text == m_currentText)
        return;
    m_switching = true;
    ViewCommandHandler* commands = ViewCommandHandler::GetInstance();
    if (m_currentText)
        m_currentText->GetTab().DeactivateView();
    m_currentText = text;
    if (m_current) {
        TarvelSketchView* old = m_current->GetSketchView();
        old->ActivateView(false);
        commands->DeactivateView(old);
    }
    m_current = panel;
    if (panel) {
        TarvelSketchView* view = panel->GetSketchView();
        panel->EnsureInitialUpdate();
        ::SetActiveSketchView(view);
        commands->ActivateView(view);
        commands->SetActiveTabRulers(panel);
        m_app.SetActiveDocument(&panel->GetDocument());
        SelectInWorkspace(*panel);
    } else {
        ::SetActiveSketchView(nullptr);
        commands->ActivateView(nullptr);
        commands->SetActiveTabRulers(nullptr);
    }
    // A script or text file's tab: its view takes the commands and its
    // document is the active one.
    if (text && text->GetDocument() && text->GetView()) {
        text->GetTab().SetCurrentPanel();
        commands->ActivateView(text->GetView());
        m_app.SetActiveDocument(text->GetDocument());
    }
    m_switching = false;
    UpdateWindowTitle();
}

void DocumentTabHost::StepTab(bool forward)
{
    const int count = m_tabs->count();
    if (count < 2)
        return;
    const int at = std::max(0, m_tabs->currentIndex());
    m_tabs->setCurrentIndex(forward ? (at + 1) % count : (at + count - 1) % count);
}

void DocumentTabHost::UpdateWindowTitle()
{
    // The automation-test mode keeps the title the document tabs give.
    if (!m_window || m_app.GetLaunchMode() == kestopro::kLaunchModeSilkTest)
        return;
    QString title = QStringLiteral("Kesto Pro");
    if (m_current)
        title = m_current->GetDisplayName() + QStringLiteral(" - ") + title;
    else if (m_currentText)
        title = m_currentText->GetDisplayName() + QStringLiteral(" - ") + title;
    m_window->setWindowTitle(title);
}

void DocumentTabHost::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    if (m_switching || !message.GetView())
        return;
    kestopro::BaseDocument* document = &message.GetView()->GetDocument();
    if (!document->IsKsDocument()) {
        if (auto* text = dynamic_cast<kestopro::TextDocument*>(document))
            ShowTextTab(*text);
        return;
    }
    if (SketchViewPanel* panel = PanelOfDocument(document))
        m_tabs->setCurrentWidget(panel);
    else
        OpenPanel(document);
}

void DocumentTabHost::ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    for (SketchViewPanel* panel : GetPanels()) {
        if (&panel->GetDocument() != message.document)
            continue;
        if (panel == m_current) {
            TarvelSketchView* view = panel->GetSketchView();
            view->ActivateView(false);
            ViewCommandHandler::GetInstance()->DeactivateView(view);
            ViewCommandHandler::GetInstance()->ActivateView(nullptr);
            ViewCommandHandler::GetInstance()->SetActiveTabRulers(nullptr);
            ::SetActiveSketchView(nullptr);
            m_current = nullptr;
        }
        m_switching = true;
        DropPanel(panel);
        m_switching = false;
    }
    UpdateWindowCounts();
    CurrentChanged(m_tabs->currentIndex());
    UpdateWindowTitle();
}

void DocumentTabHost::UpdateWindowCounts()
{
    std::vector<std::pair<kestopro::BaseDocument*, int>> counts;
    for (SketchViewPanel* panel : GetPanels()) {
        kestopro::BaseDocument* document = &panel->GetDocument();
        auto it = std::find_if(counts.begin(), counts.end(), [document](const auto& entry) { return entry.first == document; });
        if (it == counts.end())
            it = counts.insert(counts.end(), {document, 0});
        panel->SetWindowCount(++it->second);
    }
}

SketchViewPanel* DocumentTabHost::PanelForDrawing(CSketchDoc* drawing)
{
    if (!drawing)
        return nullptr;
    if (m_current && m_current->GetSketchView()->GetDocument() == drawing)
        return m_current;
    for (SketchViewPanel* panel : GetPanels())
        if (panel->GetSketchView()->GetDocument() == drawing)
            return panel;
    return nullptr;
}

TarvelSketchView* DocumentTabHost::TarvelViewForDrawing(CSketchDoc* drawing)
{
    SketchViewPanel* panel = PanelForDrawing(drawing);
    return panel ? panel->GetSketchView() : nullptr;
}

void DocumentTabHost::ShowLabels(SketchViewPanel& panel)
{
    const int index = m_tabs->indexOf(&panel);
    if (index < 0)
        return;
    m_tabs->setTabText(index, panel.GetDisplayName());
    m_tabs->setTabToolTip(index, panel.GetDisplayToolTip());
    if (&panel == m_current)
        UpdateWindowTitle();
}

void DocumentTabHost::ShowRulersOf(TarvelSketchView* view, bool show)
{
    if (SketchViewPanel* panel = PanelFor(view))
        panel->ShowRulers(show);
}

void DocumentTabHost::TitleChanged(TarvelSketchView* view)
{
    SketchViewPanel* panel = PanelFor(view);
    if (!panel)
        return;
    // Every tab of the document, and the window title, carry the modified
    // mark (the name changes too after Save As).
    for (SketchViewPanel* tab : GetPanels())
        if (&tab->GetDocument() == &panel->GetDocument())
            tab->SetName(QString::fromStdU16String(tab->GetDocument().GetTitle()));
    m_app.UpdateDocumentsWindowMenu();
}

void DocumentTabHost::TakeFocus()
{
    if (QWidget* current = m_tabs ? m_tabs->currentWidget() : nullptr)
        current->setFocus(Qt::OtherFocusReason);
}

namespace {

// The workspace's tab group that holds a stage tab, or null.
PELLOWWidgetRef GroupOfTab(const SketchViewPanel& panel)
{
    PELLOWWidgetRef host = panel.GetHostWidget();
    PELLOWWidgetRef group = nullptr;
    if (!host || PELLOWWidgetGetParent(host, &group) != kPellowOK || !PELLOWIsTabGroup(group))
        return nullptr;
    return group;
}

} // namespace

void DocumentTabHost::SelectInWorkspace(SketchViewPanel& panel)
{
    if (PELLOWWidgetRef group = GroupOfTab(panel))
        PELLOWTabGroupChangeSelectedItem(group, panel.GetHostWidget());
}

void DocumentTabHost::FollowTabOrderInWorkspace()
{
    // The workspace's group lists the tabs in the order they show, so that
    // the next document is the one to the right on screen.
    const bool switching = m_switching;
    m_switching = true;
    for (SketchViewPanel* panel : GetPanels())
        if (PELLOWWidgetRef group = GroupOfTab(*panel))
            PELLOWWidgetMove(panel->GetHostWidget(), group, -1);
    if (m_current)
        SelectInWorkspace(*m_current);
    m_switching = switching;
}

void DocumentTabHost::WorkspaceShowsTab(SketchViewPanel* panel)
{
    // The workspace chose another stage tab (Window > Next Document): the
    // tab widget shows it.
    if (m_switching || panel == m_current)
        return;
    if (m_tabs->indexOf(panel) >= 0)
        m_tabs->setCurrentWidget(panel);
}

std::shared_ptr<SketchViewPanel> DocumentTabHost::MakePanel(kestopro::KsDocument& document)
{
    std::shared_ptr<SketchViewPanel> panel;
    if (pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get();
        workspace && pellowhost::PanelManager::PeekInstance()) {
        m_opening = &document;
        // The stage tabs share one group of the document area, as they share
        // the tab widget.
        PELLOWWidgetRef group = nullptr;
        for (const auto& open : m_panels)
            if ((group = GroupOfTab(*open)))
                break;
        panel = std::dynamic_pointer_cast<SketchViewPanel>(
            pellowhost::PellowWorkspaceUtil::AddTab(workspace, pellowhost::kStageViewTab, group, group != nullptr));
        m_opening = nullptr;
    }
    if (!panel)
        panel = std::make_shared<SketchViewPanel>(document);
    panel->FinishCreate();
    SketchViewPanel* made = panel.get();
    panel->InstallVisibilityChangedNotifyFunction(std::make_shared<std::function<void(bool)>>([this, made](bool visible) {
        if (visible)
            WorkspaceShowsTab(made);
    }));
    return panel;
}

void DocumentTabHost::DropPanel(SketchViewPanel* panel)
{
    auto it = std::find_if(m_panels.begin(), m_panels.end(), [panel](const auto& held) { return held.get() == panel; });
    if (it == m_panels.end())
        return;
    const std::shared_ptr<SketchViewPanel> keep = *it;
    m_panels.erase(it);
    if (m_current == panel)
        m_current = nullptr;
    if (const int index = m_tabs->indexOf(panel); index >= 0)
        m_tabs->removeTab(index);
    panel->hide();
    panel->setParent(nullptr);
    if (pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance())
        manager->RemovePanelFromList(panel);
}

std::vector<TextDocumentTabWidget*> DocumentTabHost::GetTextTabs() const
{
    std::vector<TextDocumentTabWidget*> tabs;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (auto* text = dynamic_cast<TextDocumentTabWidget*>(m_tabs->widget(i)))
            tabs.push_back(text);
    return tabs;
}

TextDocumentTabWidget* DocumentTabHost::TextTabOf(kestopro::BaseDocument* document) const
{
    if (!document)
        return nullptr;
    for (TextDocumentTabWidget* text : GetTextTabs())
        if (text->GetDocument() == document)
            return text;
    return nullptr;
}

void DocumentTabHost::ShowTextTab(kestopro::TextDocument& document)
{
    if (TextDocumentTabWidget* open = TextTabOf(&document)) {
        m_tabs->setCurrentWidget(open);
        return;
    }
    // The tab announces its view as it opens: heard here as the current
    // tab's change below.
    m_switching = true;
    auto* text = new TextDocumentTabWidget(
        document, [this](TextDocumentTabWidget& changed) { ShowTextLabels(changed); },
        [this](TextDocumentTabWidget& closing) { DropTextTab(closing); });
    const int index = m_tabs->addTab(text, text->GetDisplayName());
    m_tabs->setTabToolTip(index, text->GetDisplayToolTip());
    m_switching = false;
    m_tabs->setCurrentIndex(index);
    CurrentChanged(index);
}

void DocumentTabHost::ShowTextLabels(TextDocumentTabWidget& tab)
{
    const int index = m_tabs->indexOf(&tab);
    if (index < 0)
        return;
    m_tabs->setTabText(index, tab.GetDisplayName());
    m_tabs->setTabToolTip(index, tab.GetDisplayToolTip());
    if (&tab == m_currentText)
        UpdateWindowTitle();
}

void DocumentTabHost::DropTextTab(TextDocumentTabWidget& tab)
{
    // Its document is closing: the tab goes once the message is through.
    if (m_currentText == &tab) {
        tab.GetTab().DeactivateView();
        m_currentText = nullptr;
    }
    if (const int index = m_tabs->indexOf(&tab); index >= 0) {
        m_switching = true;
        m_tabs->removeTab(index);
        m_switching = false;
    }
    tab.hide();
    tab.deleteLater();
    CurrentChanged(m_tabs->currentIndex());
    UpdateWindowTitle();
}
