/*
 * Gives each test movie tab a window of its own and keeps window, tab and document in step. The
 * tab opener installed on SwfDocument makes the tab and its TestMovieWindow. From then on the
 * window reports its geometry to the tab, its activation makes the movie's document active, and
 * its closing queues a close request to the tab. When a movie document closes, its window is
 * hidden at once and erased later, when the tab says it is closed. The last active document that
 * is no movie is remembered, so that returning to the main window can activate it again.
 */
#include "ui/tabs/front/TestMovieWindows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "revozodod/FileSupport.h"
#include "Application/Application.h"
#include "AppDocuments/SwfDocument.h"
#include "ui/pellow/PanelHider.h"
#include "ui/swfviewer/PlayerView.h"
#include "ui/swfviewer/TestMovieCommands.h"
#include "ui/tabs/DocumentTabKinds.h"
#include "ui/tabs/TestMovieTab.h"
#include "ui/tabs/front/PlayerTabWidget.h"

namespace kestopro::swfviewer {

namespace {

PELLOWRect ToPellowRect(const QRect& rect)
{
    return {static_cast<float>(rect.x()), static_cast<float>(rect.y()), static_cast<float>(rect.width()),
            static_cast<float>(rect.height())};
}

// The window on screen for one tab. It decides nothing itself: geometry goes to the tab, and
// activation and closing go to the TestMovieWindow that owns it.
class MovieWindow : public QWidget {
public:
    MovieWindow(TestMovieWindow& window, QWidget* parent) : QWidget(parent, Qt::Window), m_window(window)
    {
        setObjectName(QStringLiteral("TestMovieWindow"));
    }
    std::function<void()> activated;

protected:
    bool event(QEvent* event) override
    {
        // The callback is set after construction, so an activation without one is passed over.
        if (event->type() == QEvent::WindowActivate && activated)
            activated();
        return QWidget::event(event);
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        m_window.GetTab().SetWindowFrame(ToPellowRect(geometry()));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_window.GetTab().SetWindowFrame(ToPellowRect(geometry()));
    }
    void closeEvent(QCloseEvent* event) override
    {
        // The base handler accepts the event, after which Qt hides the window. A refused close
        // therefore has to show it again, which TestMovieWindow::Closed does.
        QWidget::closeEvent(event);
        m_window.GetTab().SetWindowFrame(ToPellowRect(geometry()));
        m_window.Closed();
    }

private:
    TestMovieWindow& m_window;
};

bool IsOpenDocument(kestopro::Application& app, const orrin::document::DocumentInterface* document)
{
    // Compares addresses and does not touch the document behind the pointer, so it can be asked
    // about a remembered pointer whose document has since gone.
    const auto& documents = app.GetDocuments();
    return document && std::any_of(documents.begin(), documents.end(),
                                   [&](const auto& entry) { return entry.get() == document; });
}

bool IsMovieDocument(orrin::document::DocumentInterface* document)
{
    auto* base = dynamic_cast<kestopro::BaseDocument*>(document);
    return base && base->IsSwfDocument();
}

} // namespace

TestMovieWindows::TestMovieWindows(QMainWindow* mainWindow) : m_main(mainWindow)
{
    RegisterPlayerTabKinds();
    pellowhost::PanelHider::SetMovieDocumentTest(&IsMovieDocument);
    TestMovieTab::SetScreens({
        [main = m_main] { return main ? ToPellowRect(main->geometry()) : PELLOWRect{}; },
        [main = m_main](const PELLOWRect& rect) {
            // The screen is picked by the centre of the rectangle: {100, 100, 1000, 800} asks for
            // the screen at (600, 500). When no screen is there, the main window's screen is used,
            // or the primary one without a main window.
            QScreen* screen = QGuiApplication::screenAt(QPoint(static_cast<int>(rect.x + rect.width / 2),
                                                               static_cast<int>(rect.y + rect.height / 2)));
            if (!screen)
                screen = main ? main->screen() : QGuiApplication::primaryScreen();
            return screen ? ToPellowRect(screen->availableGeometry()) : PELLOWRect{};
        },
    });
    if (m_main)
        m_main->installEventFilter(this);
    // Listening starts further down, so a document that is active already is recorded here;
    // otherwise the main window would have nothing to go back to after the first movie.
    if (auto* app = kestopro::Application::Get())
        if (auto* active = app->GetActiveDocument(); active && !active->IsSwfDocument())
            m_beforeMovie = active;
    ListenTo(orrin::app::DocumentApplication::GetDocStatusNotifier());
    m_commands = std::make_unique<TestMovieCommandAttachment>();
    if (auto* app = kestopro::Application::Get())
        app->GetCommandHandler().AddAttachment(m_commands.get());
    kestopro::SwfDocument::SetTabOpener([this](const revozodod::filesupport::File& file) -> kestopro::SwfMovieTab* {
        std::shared_ptr<TestMovieTab> tab = OpenSWFDocument(file);
        if (!tab)
            return nullptr;
        // The entry in m_windows shares ownership of the tab, which is why the opener can hand its
        // caller a bare pointer.
        m_windows.push_back(std::make_unique<TestMovieWindow>(*this, m_main, tab));
        m_windows.back()->ApplyBounds();
        return tab.get();
    });
}

TestMovieWindows::~TestMovieWindows()
{
    if (m_main)
        m_main->removeEventFilter(this);
    // These hooks are static and the opener captures this, so they are taken back before the
    // windows are cleared. The command attachment likewise leaves the handler before m_commands
    // destroys it.
    pellowhost::PanelHider::SetMovieDocumentTest(nullptr);
    TestMovieTab::SetScreens({});
    if (auto* app = kestopro::Application::Get(); app && m_commands)
        app->GetCommandHandler().RemoveAttachment(m_commands.get());
    kestopro::SwfDocument::SetTabOpener({});
    m_windows.clear();
}

void TestMovieWindows::MovieActivated(TestMovieWindow& window)
{
    // The window coming to the front (a click into it) clears the panels'
    // focus.
    window.GetTab().UI_DoMouseActivate();
    kestopro::Application* app = kestopro::Application::Get();
    auto* movie = dynamic_cast<kestopro::SwfDocument*>(window.GetTab().GetDocument());
    // A window whose tab has no movie document, or one that is not in the application's list,
    // comes to the front without changing the active document.
    if (!app || !movie || !IsOpenDocument(*app, movie))
        return;
    window.GetTab().SetWindowFrame(ToPellowRect(window.GetWindow()->geometry()));
    // The tab hides the floating panels over it when its movie becomes active.
    app->SetActiveDocument(movie);
}

void TestMovieWindows::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    auto* document = dynamic_cast<kestopro::BaseDocument*>(message.GetDocument());
    if (message.BecameActive() && document && !document->IsSwfDocument())
        m_beforeMovie = document;
    // A closed tab may already have let go of its document, so closed tabs are matched as well as
    // the one still pointing at this document.
    if (message.IsClosing() && document && document->IsSwfDocument()) {
        // The movie's window goes from the screen at once (no question asked
        // meanwhile takes it for its parent); it is dropped once the close
        // is over.
        for (const std::unique_ptr<TestMovieWindow>& window : m_windows)
            if ((window->GetTab().IsClosed() || window->GetTab().GetDocument() == document) && window->GetWindow())
                window->GetWindow()->hide();
        QTimer::singleShot(0, this, [this, alive = std::weak_ptr<int>(m_alive)] {
            if (!alive.expired())
                DropClosedWindows();
        });
    }
}

void TestMovieWindows::DropClosedWindows()
{
    // Erasing an entry destroys its TestMovieWindow and with it the window on screen. Windows with
    // open tabs stay.
    std::erase_if(m_windows, [](const std::unique_ptr<TestMovieWindow>& window) { return window->GetTab().IsClosed(); });
}

bool TestMovieWindows::eventFilter(QObject* watched, QEvent* event)
{
    // One return to the main window can bring both events. After the first has made the earlier
    // document active, the active document is no movie and the second changes nothing.
    if (watched == m_main && (event->type() == QEvent::WindowActivate ||
                              (event->type() == QEvent::ActivationChange && m_main->isActiveWindow()))) {
        kestopro::Application* app = kestopro::Application::Get();
        kestopro::BaseDocument* active = app ? app->GetActiveDocument() : nullptr;
        // The remembered document may have been closed meanwhile, so it is looked up in the open
        // documents before it is used.
        if (active && active->IsSwfDocument() && IsOpenDocument(*app, m_beforeMovie))
            app->SetActiveDocument(m_beforeMovie);
    }
    return QObject::eventFilter(watched, event);
}

TestMovieWindow::TestMovieWindow(TestMovieWindows& owner, QMainWindow* mainWindow,
                                 std::shared_ptr<kestopro::TestMovieTab> tab)
    : m_owner(owner), m_tab(std::move(tab))
{
    auto window = std::make_unique<MovieWindow>(*this, mainWindow);
    window->activated = [this] { m_owner.MovieActivated(*this); };
    m_window = std::move(window);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    kestopro::TestMovieTab* shown = m_tab.get();
    layout->addWidget(new PlayerTabWidget(
        *shown, [shown] { return shown->GetKestoPlayerView(); },
        [shown] {
            // PlayerTabWidget sizes the tab before it asks for the frame, so this rectangle
            // already has the new size. The origin is set to 0, 0 so that the movie fills the
            // window.
            const nubraui::ui::RectF rect = shown->UI_GetLocalRectF();
            return nubraui::ui::RectF{0, 0, rect.width, rect.height};
        }));
    shown->SetBringToFront([this] { BringToFront(); });
}

TestMovieWindow::~TestMovieWindow()
{
    // The tab is shared and can outlive this object, so the callback that captures this is removed
    // first.
    m_tab->SetBringToFront({});
    // The window (and the widgets showing the tab) goes first.
    m_window.reset();
    m_tab.reset();
}

PlayerView* TestMovieWindow::GetView() const
{
    return m_tab->GetKestoPlayerView();
}

void TestMovieWindow::ApplyBounds()
{
    // A floating framework document's window opens at its preferred bounds.
    PELLOWRect bounds = m_tab->GetPreferredWindowBounds();
    if (PELLOWWidgetRef host = m_tab->GetHostWidget(); host && PELLOWDocumentIsFloating(host))
        PELLOWDocumentGetPreferredWindowBounds(host, &bounds);
    m_window->setWindowTitle(QString::fromStdU16String(m_tab->GetName()));
    QRect geometry(static_cast<int>(bounds.x), static_cast<int>(bounds.y), static_cast<int>(bounds.width),
                   static_cast<int>(bounds.height));
    // The bounds are cut to whole pixels first, so a width or height below 1 counts as empty too.
    if (geometry.isEmpty()) {
        // Off every monitor: the movie's size, centred on the main window's
        // screen, rather than a window too small to see.
        const PlayerView* view = GetView();
        const QSize size(std::max(TestMovieTab::kMinMovieWidth, view ? static_cast<int>(view->GetViewWidth()) : 0),
                         std::max(TestMovieTab::kMinMovieHeight, view ? static_cast<int>(view->GetViewHeight()) : 0));
        QScreen* screen = m_window->parentWidget() ? m_window->parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
        // For an area of 1400 by 900 at the origin, QRect's centre is (699, 449), so a 200 by 200
        // window goes to (599, 349).
        geometry = QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
    }
    m_window->setGeometry(geometry);
    // The frame is read back from the window, so the tab gets the geometry Qt holds and not the
    // one that was asked for.
    m_tab->SetWindowFrame(ToPellowRect(m_window->geometry()));
    BringToFront();
}

void TestMovieWindow::BringToFront()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TestMovieWindow::Closed()
{
    // The close request runs once the window's own event is over.
    QTimer::singleShot(0, &m_owner, [this, tab = std::weak_ptr<kestopro::TestMovieTab>(m_tab)] {
        // The tab is held weakly while the request waits, so waiting does not keep it alive. A tab
        // that is gone or already closed needs no request.
        std::shared_ptr<kestopro::TestMovieTab> live = tab.lock();
        if (!live || live->IsClosed())
            return;
        // On the answer 2 the window is shown again, because Qt hid it when the close event was
        // accepted.
        if (live->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr) == 2 && m_window)
            m_window->show();
    });
}

} // namespace kestopro::swfviewer
