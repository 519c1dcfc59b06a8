/*
 * Opens each test movie in a window of its own and keeps the active document in step with the
 * window in front. SwfDocument calls the tab opener set here, which makes a TestMovieWindow and
 * has it load, size and place the movie. Activating a movie window makes its document active;
 * activating the main window brings back the last other document, remembered in m_beforeMovie.
 * Closing a window stores its position and then closes its document.
 */
#include "ui/swfviewer/front/TestMovieWindows.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "TestMovie/standin/FramePlayer.h"
#include "nubraui/ui/QtSubView.h"
#include "shell/App.h"
#include "ui/pellow/PanelHider.h"
#include "ui/swfviewer/PlayerView.h"
#include "ui/swfviewer/TestMovieCommands.h"

namespace kestopro::swfviewer {

namespace {

// The player view fills the window's viewport, without scroll bars.
class MovieScrollView : public nubraui::ui::QtScrollView {
public:
    explicit MovieScrollView(nubraui::ui::UI_SubView* content) : QtScrollView(content)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const QSize size = viewport()->size();
        // Content and view both take the viewport's size, so the movie follows the window and
        // nothing is left to scroll.
        SetContentSize({static_cast<float>(size.width()), static_cast<float>(size.height())});
        Content()->UI_SetSize(static_cast<float>(size.width()), static_cast<float>(size.height()));
        QtScrollView::resizeEvent(event);
    }
};

class MovieWindow : public QWidget {
public:
    // Qt::Window makes this a separate top-level window although it has a parent, which would
    // still delete it along with itself.
    MovieWindow(TestMovieWindow& tab, QWidget* parent) : QWidget(parent, Qt::Window), m_tab(tab)
    {
        setObjectName(QStringLiteral("TestMovieWindow"));
    }
    std::function<void()> activated;

protected:
    bool event(QEvent* event) override
    {
        // The callback is tested first because it is set only after construction, and calling an
        // empty std::function throws.
        if (event->type() == QEvent::WindowActivate && activated)
            activated();
        return QWidget::event(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // The window is only hidden by closing, not deleted, so Closed() can still read its
        // geometry.
        QWidget::closeEvent(event);
        m_tab.Closed();
    }

private:
    TestMovieWindow& m_tab;
};

// Compares addresses only and does not look into `document`, so it can be asked about a pointer
// whose document has already gone.
bool IsOpenDocument(kestopro::App& app, const orrin::document::DocumentInterface* document)
{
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
    FramePlayer::Install();
    pellowhost::PanelHider::SetMovieDocumentTest(&IsMovieDocument);
    if (m_main)
        m_main->installEventFilter(this);
    // The notifier reports only later changes, so a drawing that is already active is recorded
    // here.
    if (auto* app = kestopro::App::GetApp())
        if (auto* active = app->GetActiveDocument(); active && !active->IsSwfDocument())
            m_beforeMovie = active;
    ListenTo(orrin::app::DocumentApplication::GetDocStatusNotifier());
    m_commands = std::make_unique<TestMovieCommandAttachment>();
    // The command handler is given a bare pointer while m_commands keeps ownership, which is why
    // the destructor removes the attachment before the member goes.
    if (auto* app = kestopro::App::GetApp())
        app->GetCommandHandler().AddAttachment(m_commands.get());
    kestopro::SwfDocument::SetTabOpener([this](const revozodod::filesupport::File& file) -> kestopro::SwfMovieTab* {
        // The list owns the window and the caller gets a bare pointer. Holding each window through
        // a unique_ptr keeps that address valid when the vector grows.
        m_windows.push_back(std::make_unique<TestMovieWindow>(*this, m_main));
        TestMovieWindow* window = m_windows.back().get();
        window->OpenMovie(file);
        return window;
    });
}

TestMovieWindows::~TestMovieWindows()
{
    if (m_main)
        m_main->removeEventFilter(this);
    pellowhost::PanelHider::SetMovieDocumentTest(nullptr);
    if (auto* app = kestopro::App::GetApp(); app && m_commands)
        app->GetCommandHandler().RemoveAttachment(m_commands.get());
    // The opener goes before the windows, as it captures `this` and would add to the list being
    // cleared. The windows, with their player views, go before the player library is withdrawn.
    kestopro::SwfDocument::SetTabOpener({});
    m_windows.clear();
    PlayerHosting::InstallPlayerLibrary(nullptr, nullptr);
}

void TestMovieWindows::MovieActivated(TestMovieWindow& window)
{
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::SwfDocument* movie = window.GetDocument();
    // The window can be activated while it has no document or its document is no longer listed;
    // then the active document stays as it is.
    if (!app || !movie || !IsOpenDocument(*app, movie))
        return;
    app->SetActiveDocument(movie);
    // Floating panels over the movie step aside until a drawing is active again.
    const QRect frame = window.GetWindow()->frameGeometry();
    pellowhost::PanelHider::GetInstance().HideObscurringPanels(
        {static_cast<float>(frame.x()), static_cast<float>(frame.y()), static_cast<float>(frame.width()),
         static_cast<float>(frame.height())});
}

void TestMovieWindows::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    auto* document = dynamic_cast<kestopro::BaseDocument*>(message.GetDocument());
    // Movies are skipped, so this still names the last drawing after several movies have been in
    // front.
    if (message.BecameActive() && document && !document->IsSwfDocument())
        m_beforeMovie = document;
}

bool TestMovieWindows::eventFilter(QObject* watched, QEvent* event)
{
    // ActivationChange is also sent when the window loses activation, hence the isActiveWindow()
    // test.
    if (watched == m_main && (event->type() == QEvent::WindowActivate ||
                              (event->type() == QEvent::ActivationChange && m_main->isActiveWindow()))) {
        kestopro::App* app = kestopro::App::GetApp();
        kestopro::BaseDocument* active = app ? app->GetActiveDocument() : nullptr;
        // Only an active movie is replaced, and only when the remembered document is still listed.
        // The pointer may be stale, so this check has to come before it is used.
        if (active && active->IsSwfDocument() && IsOpenDocument(*app, m_beforeMovie))
            app->SetActiveDocument(m_beforeMovie);
    }
    return QObject::eventFilter(watched, event);
}

TestMovieWindow::TestMovieWindow(TestMovieWindows& owner, QMainWindow* mainWindow)
    : m_owner(owner), m_main(mainWindow), m_view(std::make_unique<PlayerView>(true))
{
    auto window = std::make_unique<MovieWindow>(*this, mainWindow);
    window->activated = [this] { m_owner.MovieActivated(*this); };
    m_window = std::move(window);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the scroll view a child of the window, so destroying the window destroys it
    // too; the player view remains owned by m_view.
    layout->addWidget(new MovieScrollView(m_view.get()));
}

TestMovieWindow::~TestMovieWindow()
{
    // The window (and the scroll view holding the player view) goes first.
    m_window.reset();
    m_view.reset();
}

void TestMovieWindow::OpenMovie(const revozodod::filesupport::File& file)
{
    m_path = QString::fromStdU16String(file.FullPath());
    // Loading comes first, since both the zoom and the movie's bounds below are asked of the
    // player.
    m_view->LoadFromDisk(file.FullPath(), true);
    if (KestoPlayerInstance* instance = m_view->GetPlayerInstance())
        TestMovieCommandAttachment::ApplyZoomPreference(*instance);
    std::int32_t width = 0, height = 0;
    if (KestoPlayerInstance* instance = m_view->GetPlayerInstance())
        instance->QXP_GetMovieBounds(width, height);
    // Without a player, or with a very small movie, the window still gets the minimum size.
    width = std::max(width, TestMovieWindows::kMinMovieWidth);
    height = std::max(height, TestMovieWindows::kMinMovieHeight);
    QPoint origin;
    auto last = m_owner.m_lastPositions.find(m_path);
    if (last != m_owner.m_lastPositions.end()) {
        origin = last->second;
    } else if (m_main) {
        const QRect frame = m_main->geometry();
        // Centred over the main window: one at (100, 50) of 1200 by 800 puts a 600 by 400 movie at
        // x = 100 + 600 - 300 = 400 and y = 50 + 400 - 200 = 250.
        origin = QPoint(frame.x() + frame.width() / 2 - width / 2, frame.y() + frame.height() / 2 - height / 2);
    }
    // Kept on the screen.
    if (QScreen* screen = m_main ? m_main->screen() : nullptr) {
        const QRect area = screen->availableGeometry();
        // On a screen reaching from 0 to 1919 a window 800 wide gets x between 0 and 1119. The
        // inner max keeps the upper limit from falling below the lower, which std::clamp does not
        // allow; a window wider than the screen starts at its left edge.
        origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - width)));
        origin.setY(std::clamp(origin.y(), area.top(), std::max(area.top(), area.bottom() - height)));
    }
    m_window->setWindowTitle(QFileInfo(m_path).fileName());
    m_window->setGeometry(origin.x(), origin.y(), width, height);
    m_window->show();
    m_window->raise();
}

void* TestMovieWindow::GetPlayerView() const
{
    return m_view.get();
}

void TestMovieWindow::Focus()
{
    if (!m_window)
        return;
    // Showing first also brings back a window that was closed and is merely hidden.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TestMovieWindow::Closed()
{
    // geometry() leaves out the window frame, as does the setGeometry() call in OpenMovie, so a
    // reopened movie does not shift by the height of the title bar.
    if (!m_path.isEmpty())
        m_owner.m_lastPositions[m_path] = m_window->geometry().topLeft();
    kestopro::SwfDocument* document = m_document;
    // Cleared before anything else happens, so a second call finds no document and only stores the
    // position.
    m_document = nullptr;
    auto* app = kestopro::App::GetApp();
    if (!app || !document)
        return;
    // Only a document still open is closed (it may have gone before).
    const auto& documents = app->GetDocuments();
    const bool open = std::any_of(documents.begin(), documents.end(),
                                  [&](const auto& entry) { return entry.get() == document; });
    // The zero timer lets the close event finish before the document is closed. The document may
    // go in between, so the list is searched again, and the task captures the document rather than
    // this window, which may be gone by then.
    if (open)
        QTimer::singleShot(0, [app, document] {
            const auto& now = app->GetDocuments();
            if (std::any_of(now.begin(), now.end(), [&](const auto& entry) { return entry.get() == document; }))
                app->CloseSpecificDocument(document, false);
        });
}

} // namespace kestopro::swfviewer
