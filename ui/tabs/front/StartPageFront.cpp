/*
 * Shows the start page over the document area while the application has no open document. The
 * constructor builds the tab and its widget, hooks up resizing, theme changes and document status,
 * then hides or reloads the page. Status messages act through idle tasks, which look at the open
 * documents again before they close or reload anything.
 */
#include "ui/tabs/front/StartPageFront.h"

#include <QEvent>
#include <QWidget>

#include <functional>
#include <memory>

#include "Application/Application.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/tabs/DocumentTabKinds.h"
#include "ui/tabs/front/PlayerTabWidget.h"

namespace kestopro::swfviewer {

namespace {

bool AnyDocumentOpen()
{
    kestopro::Application* app = kestopro::Application::Get();
    return app && app->HasOpenDocument();
}

// The start page tab on the workspace's welcome screen, or on no host
// without one.
std::shared_ptr<StartPageTab> MakeStartPageTab()
{
    RegisterPlayerTabKinds();
    // Without a workspace, or when AddTab gives something other than a StartPageTab, a tab of its
    // own is made and initialized below.
    if (auto* workspace = pellowhost::PellowWorkspace::Get())
        if (auto tab = std::dynamic_pointer_cast<StartPageTab>(
                pellowhost::PellowWorkspaceUtil::AddTab(workspace, pellowhost::kStartPageTab, nullptr, false)))
            return tab;
    auto tab = std::make_shared<StartPageTab>(pellowhost::kStartPageTab, u"", nullptr, false);
    tab->Initialize();
    return tab;
}

} // namespace

StartPageFront::StartPageFront(QWidget* documentArea) : m_area(documentArea), m_tab(MakeStartPageTab())
{
    m_tab->FinishCreate();
    // Both callbacks hold the bare tab pointer, so the destructor must delete m_page before it
    // resets m_tab.
    m_page = new PlayerTabWidget(
        *m_tab, [tab = m_tab.get()]() -> PlayerView* { return tab->GetView(); },
        [tab = m_tab.get()] { return tab->GetViewFrame(); }, m_area);
    m_page->setObjectName(QStringLiteral("StartPage"));
    ApplyTheme();
    if (m_area)
        m_area->installEventFilter(this);
    // A new interface brightness repaints the page in the new background.
    if (auto* workspace = pellowhost::PellowWorkspace::Get())
        workspace->AddThemeChangedFunction(
            std::make_shared<std::function<void()>>([this, alive = std::weak_ptr<int>(m_alive)] {
                // The destructor does not take this function back from the workspace; the expired
                // m_alive is what stops a later theme change from reaching a destroyed page.
                if (!alive.expired())
                    ApplyTheme();
            }));
    ListenTo(orrin::app::DocumentApplication::GetDocStatusNotifier());
    if (auto* app = kestopro::Application::Get())
        app->SetStartPageReloader([this] { Reload(); });
    if (AnyDocumentOpen())
        Close();
    else
        Reload();
}

StartPageFront::~StartPageFront()
{
    if (auto* app = kestopro::Application::Get())
        app->SetStartPageReloader(nullptr);
    if (m_area)
        m_area->removeEventFilter(this);
    // The widgets showing the tab go before the tab.
    delete m_page;
    m_page = nullptr;
    // The manager is given the tab's address while m_tab still holds the tab, so this has to come
    // before the reset.
    if (pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance())
        manager->RemovePanelFromList(m_tab.get());
    m_tab.reset();
}

QWidget* StartPageFront::GetPage() const
{
    return m_page;
}

QWidget* StartPageFront::GetMovieWidget() const
{
    return m_page->GetMovieWidget();
}

bool StartPageFront::IsShown() const
{
    // In Qt isHidden tells whether the widget itself was hidden, so the page still counts as shown
    // when a parent is not on screen.
    return m_page && !m_page->isHidden();
}

void StartPageFront::Reload()
{
    if (AnyDocumentOpen())
        return;
    m_tab->Reload();
    // The event filter skips resizes while the page is hidden, so the geometry may be out of date
    // and is set again before showing.
    Place();
    m_page->show();
    m_page->raise();
}

void StartPageFront::Close()
{
    m_page->hide();
}

void StartPageFront::ApplyTheme()
{
    // The tab draws its background in the theme's colour.
    m_tab->UI_Invalidate();
    if (m_tab->GetView())
        m_tab->GetView()->UI_Invalidate();
    m_page->update();
}

void StartPageFront::Place()
{
    if (!m_area)
        return;
    m_page->setGeometry(m_area->rect());
    // Setting an unchanged geometry sends no resize event, so the layout is run by hand to pick up
    // a view the reload may have replaced.
    m_page->Place();
}

bool StartPageFront::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize && IsShown())
        Place();
    return QObject::eventFilter(watched, event);
}

void StartPageFront::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    if (message.BecameActive() && message.GetDocument()) {
        // The first document closes the page at the next idle pass.
        kestopro::Application::AddIdleTask([this, alive = std::weak_ptr<int>(m_alive)] {
            if (!alive.expired() && AnyDocumentOpen())
                Close();
        });
    } else if (message.IsClosing()) {
        // The document is still listed: look again once it has gone.
        kestopro::Application::AddIdleTask([] {
            if (auto* app = kestopro::Application::Get(); app && !app->HasOpenDocument())
                app->ReloadStartPage();
        });
    }
}

} // namespace kestopro::swfviewer
