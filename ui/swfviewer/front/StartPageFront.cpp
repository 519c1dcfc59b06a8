/*
 * Puts the start page into the document area as a Qt widget and keeps it in step with the open
 * documents. A page widget fills the area, and inside it a scroll view without bars shows the
 * tab's player view at the movie's size. Reload loads, places and shows the page, and Close hides
 * it. Document messages lead to either one through idle tasks, while an event filter on the area
 * places the page again on a resize.
 */
#include "ui/swfviewer/front/StartPageFront.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

#include "nubraui/ui/QtSubView.h"
#include "shell/App.h"
#include "ui/pellow/PellowWorkspace.h"

namespace kestopro::swfviewer {

namespace {

QColor ToQColor(const nubraui::drawbot::ColorRGBA& color)
{
    return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
}

// Without an application object this answers false, as if no document were open.
bool AnyDocumentOpen()
{
    kestopro::App* app = kestopro::App::GetApp();
    return app && app->HasOpenDocument();
}

} // namespace

StartPageFront::StartPageFront(QWidget* documentArea) : m_area(documentArea), m_tab(std::make_unique<StartPageTab>())
{
    m_page = new QWidget(m_area);
    m_page->setObjectName(QStringLiteral("StartPage"));
    m_page->setAutoFillBackground(true);
    // Needs the page and the tab but not the scroll view, so it can run before that is made.
    ApplyTheme();
    m_movie = new nubraui::ui::QtScrollView(m_tab->GetView(), m_page);
    m_movie->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_movie->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_movie->setFrameShape(QFrame::NoFrame);
    m_tab->FinishCreate();
    if (m_area)
        m_area->installEventFilter(this);
    // A new interface brightness repaints the page in the new background.
    if (auto* workspace = pellowhost::PellowWorkspace::Get())
        workspace->AddThemeChangedFunction(
            std::make_shared<std::function<void()>>([this, alive = std::weak_ptr<int>(m_alive)] {
                if (!alive.expired())
                    ApplyTheme();
            }));
    ListenTo(orrin::app::DocumentApplication::GetDocStatusNotifier());
    if (auto* app = kestopro::App::GetApp())
        app->SetStartPageReloader([this] { Reload(); });
    if (AnyDocumentOpen())
        Close();
    else
        Reload();
}

StartPageFront::~StartPageFront()
{
    // The reloader captures a bare `this` with no life check, so it is taken back before anything
    // is destroyed.
    if (auto* app = kestopro::App::GetApp())
        app->SetStartPageReloader(nullptr);
    if (m_area)
        m_area->removeEventFilter(this);
    // The scroll view holding the player view goes before the view.
    delete m_page;
    m_page = nullptr;
    m_tab.reset();
}

QWidget* StartPageFront::GetMovieWidget() const
{
    return m_movie;
}

bool StartPageFront::IsShown() const
{
    // isHidden() tells whether the page itself was hidden, so the page counts as shown even while
    // the window around it is not on screen yet.
    return m_page && !m_page->isHidden();
}

void StartPageFront::Reload()
{
    if (AnyDocumentOpen())
        return;
    // The load comes before Place, which needs the new movie's bounds. Without a movie only the
    // scroll view is hidden, and the page still covers the area with its background.
    m_tab->Reload();
    Place();
    m_movie->setVisible(m_tab->HasMovie());
    m_page->show();
    m_page->raise();
}

void StartPageFront::Close()
{
    m_page->hide();
}

void StartPageFront::ApplyTheme()
{
    QPalette palette = m_page->palette();
    palette.setColor(QPalette::Window, ToQColor(StartPageTab::BackgroundColor()));
    m_page->setPalette(palette);
    m_tab->GetView()->UI_Invalidate();
}

void StartPageFront::Place()
{
    if (!m_area)
        return;
    m_page->setGeometry(m_area->rect());
    const nubraui::ui::RectF frame = m_tab->MovieFrame(
        {0, 0, static_cast<float>(m_area->width()), static_cast<float>(m_area->height())});
    // The position is rounded: in an area of 800 by 600 a 551 by 400 movie has x = 124.5, placed
    // at 125, and y = 100. The scroll view, its content and the player view all get the same size,
    // so there is nothing to scroll.
    m_movie->setGeometry(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
                         static_cast<int>(frame.width), static_cast<int>(frame.height));
    m_movie->SetContentSize({frame.width, frame.height});
    m_tab->GetView()->UI_SetSize(frame.width, frame.height);
}

bool StartPageFront::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden page is left alone, as Reload places it again before showing it. The event is
    // passed on, so the area still handles its own resize.
    if (watched == m_area && event->type() == QEvent::Resize && IsShown())
        Place();
    return QObject::eventFilter(watched, event);
}

void StartPageFront::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    if (message.BecameActive() && message.GetDocument()) {
        // The first document closes the page at the next idle pass.
        kestopro::App::AddIdleTask([this, alive = std::weak_ptr<int>(m_alive)] {
            // Asked again when the task runs, because the document may have closed in the
            // meantime.
            if (!alive.expired() && AnyDocumentOpen())
                Close();
        });
    } else if (message.IsClosing()) {
        // The document is still listed: look again once it has gone.
        kestopro::App::AddIdleTask([] {
            if (auto* app = kestopro::App::GetApp(); app && !app->HasOpenDocument())
                app->ReloadStartPage();
        });
    }
}

} // namespace kestopro::swfviewer
