#include "nubraui/QtFront.h"

#include "nubraui/clipboard/QtClipboard.h"
#include "nubraui/drawbot/QtDrawbot.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "nubraui/ui/Theme.h"

#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "orrin/Timers.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>

#include "nubraui/webplayer/SchemeRegistration.h"
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace nubraui {

using orrin::uisupport::CommandRouter;
using orrin::uisupport::EnablementParms;
using orrin::uisupport::Menu;
using orrin::uisupport::MenuItem;

static QString ToQString(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Menu texts show "&" as it stands; Qt would take it for a mnemonic.
static QString MenuText(const std::u16string& text)
{
    return ToQString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

Toolkit::Toolkit(int& argc, char** argv)
{
    webplayer::PrepareWebPlayerBeforeApplication();
    if (!QApplication::instance())
        m_application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

Toolkit::~Toolkit() = default;

namespace {

// The shell's timers on QTimer.
class QtTimerBackend : public orrin::uisupport::TimerBackend {
public:
    ~QtTimerBackend() override
    {
        for (auto& [timer, qtimer] : m_timers)
            delete qtimer;
    }
    void StartTimer(orrin::uisupport::Timer& timer) override
    {
        StopTimer(timer);
        auto* qtimer = new QTimer();
        qtimer->setSingleShot(!timer.IsRepeating());
        qtimer->setInterval(static_cast<int>(std::min<std::uint32_t>(timer.GetInterval(), 0x7FFFFFFF)));
        orrin::uisupport::Timer* target = &timer;
        QObject::connect(qtimer, &QTimer::timeout, qtimer, [this, target, qtimer] {
            auto it = m_timers.find(target);
            if (it != m_timers.end() && it->second == qtimer)
                target->Fire();
        });
        m_timers[&timer] = qtimer;
        qtimer->start();
    }
    void StopTimer(orrin::uisupport::Timer& timer) override
    {
        auto it = m_timers.find(&timer);
        if (it == m_timers.end())
            return;
        QTimer* qtimer = it->second;
        m_timers.erase(it);
        qtimer->stop();
        // The timer may be stopped from its own timeout.
        qtimer->deleteLater();
    }

private:
    std::map<orrin::uisupport::Timer*, QTimer*> m_timers;
};

int s_holds = 0;
std::vector<std::function<void()>>& Deferred()
{
    static std::vector<std::function<void()>> calls;
    return calls;
}

bool IsNavigationKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// A shortcut of one printable or navigation key, maybe with Shift: typing
// in a control, or moving its caret or selection, must not run it.
bool IsTypingShortcut(const QKeySequence& sequence)
{
    if (sequence.count() != 1)
        return false;
    const QKeyCombination key = sequence[0];
    return !(key.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
           (key.key() < Qt::Key_Escape || IsNavigationKey(key.key()));
}

// The local files a drag carries, in its order.
std::vector<std::u16string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::u16string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.push_back(url.toLocalFile().toStdU16String());
    return files;
}

class MainWindow : public QMainWindow {
public:
    // Files dropped where no control takes them go to the application,
    // which opens them.
    MainWindow() { setAcceptDrops(true); }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!DroppedFiles(event->mimeData()).empty())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!DroppedFiles(event->mimeData()).empty())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        std::vector<std::u16string> files = DroppedFiles(event->mimeData());
        if (files.empty())
            return;
        event->acceptProposedAction();
        // Opened from the event loop: the drag's own loop is over by then.
        QMetaObject::invokeMethod(
            this,
            [files = std::move(files)] {
                ApplicationCallHold::RunOrDefer([files] {
                    if (auto* app = orrin::app::AppBase::GetAppBase())
                        app->DoOpenDroppedFiles(files);
                });
            },
            Qt::QueuedConnection);
    }
    // Shortcuts of one printable or navigation key run only for a key that
    // no control of the window used (Qt hands an unused key on to the parents): a text
    // field or an editor drawn by the toolkit keeps the letters it types.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QKeySequence pressed(event->keyCombination());
        if (IsTypingShortcut(pressed))
            for (QAction* action : findChildren<QAction*>())
                if (action->shortcutContext() == Qt::WidgetShortcut && action->isEnabled() &&
                    action->shortcut() == pressed) {
                    action->trigger();
                    event->accept();
                    return;
                }
        QMainWindow::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // Closing the window asks the application to quit, in order.
        event->ignore();
        ApplicationCallHold::RunOrDefer([] {
            if (auto* app = orrin::app::AppBase::GetAppBase())
                app->QuitApp();
        });
    }
};

// Notes that events arrived since the last idle pass.
class ActivityFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer || !m_ignoreTimers)
            m_active = true;
        return QObject::eventFilter(watched, event);
    }
    bool m_active = true;
    bool m_ignoreTimers = false;
};

// A font's size in points; a font the toolkit gives in pixels is converted
// at the toolkit's 72 points an inch of its logical resolution.
double PointsOf(const QFont& font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    const QFontInfo info(font);
    if (info.pointSizeF() > 0)
        return info.pointSizeF();
    return 0;
}

// The interface fonts as the toolkit has them: the large one is the
// application's font, the small one the smallest readable font of the
// platform, never larger than the large one. A size the toolkit cannot
// tell keeps the one set before.
void ReadInterfaceFonts()
{
    const QFont general = QApplication::font();
    const double large = PointsOf(general) > 0 ? PointsOf(general) : ui::GetFontSize(false);
    ui::SetInterfaceFont(false, general.family().toStdU16String(), static_cast<float>(large));
    const QFont smallest = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    double small = PointsOf(smallest);
    if (small <= 0 || small > large)
        small = large;
    const QString family = smallest.family().isEmpty() ? general.family() : smallest.family();
    ui::SetInterfaceFont(true, family.toStdU16String(), static_cast<float>(small));
}

// Reads the interface fonts again when the application's font changes.
class FontChangeFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationFontChange && watched == QCoreApplication::instance())
            ReadInterfaceFonts();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

ApplicationCallHold::ApplicationCallHold()
{
    ++s_holds;
}

ApplicationCallHold::~ApplicationCallHold()
{
    if (--s_holds > 0 || Deferred().empty())
        return;
    // Back in order, through the event loop.
    std::vector<std::function<void()>> calls = std::move(Deferred());
    Deferred().clear();
    for (auto& call : calls)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [call = std::move(call)] { RunOrDefer(call); }, Qt::QueuedConnection);
}

bool ApplicationCallHold::IsHeld()
{
    return s_holds > 0;
}

void ApplicationCallHold::RunOrDefer(std::function<void()> call)
{
    if (IsHeld())
        Deferred().push_back(std::move(call));
    else if (call)
        call();
}

// Pop-up menus at the mouse: the items show the states they were given;
// the chosen item's command id comes back once the menu has closed.
class QtContextMenuPresenter : public ui::ContextMenuPresenter {
public:
    std::int32_t Present(const Menu& menu, ui::UI_Node*, ui::PointF) override
    {
        QMenu qmenu;
        Add(qmenu, menu);
        QAction* chosen = qmenu.exec(QCursor::pos());
        return chosen ? chosen->data().toInt() : 0;
    }

private:
    static void Add(QMenu& qmenu, const Menu& menu)
    {
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const MenuItem& item = menu.GetItem(i);
            switch (item.kind) {
            case MenuItem::Kind::kSeparator:
                qmenu.addSeparator();
                break;
            case MenuItem::Kind::kSubmenu:
                if (item.submenu)
                    Add(*qmenu.addMenu(MenuText(item.text)), *item.submenu);
                break;
            case MenuItem::Kind::kCommand: {
                QAction* action = qmenu.addAction(MenuText(item.text));
                action->setData(item.commandID);
                action->setEnabled(item.enabled && item.commandID != 0);
                action->setCheckable(item.checked);
                action->setChecked(item.checked);
                if (!item.shortcut.empty())
                    action->setShortcut(QKeySequence(ToQString(item.shortcut)));
                break;
            }
            }
        }
    }
};

struct QtFront::Impl {
    QtTimerBackend timers;
    QtContextMenuPresenter contextMenus;
    nubraui::clipboard::QtBackend clipboard;
    drawbot::QtDrawSupplier images;
    std::unique_ptr<MainWindow> window;
    std::vector<std::shared_ptr<Menu>> menuBar;
    QObject context; // receiver of posted calls
    QPointer<QEventLoop> loop;
    ActivityFilter activity;
    FontChangeFilter fontChanges;
    bool exitRequested = false;
    bool idlePending = false;

    // The actions that carry a shortcut, with their command ids: a shortcut
    // only fires while its action is enabled, so their states are brought
    // up to date at idle time too, not only when their menu opens.
    std::vector<std::pair<QPointer<QAction>, std::int32_t>> shortcutActions;

    void Fill(QMenu* qmenu, const std::shared_ptr<Menu>& model);
    void Choose(std::int32_t commandID);
    void UpdateShortcutActions();
};

void QtFront::Impl::UpdateShortcutActions()
{
    // A menu of the bar with no items (the Commands menu before scripts fill
    // it) is disabled; it opens once it has some.
    if (window)
        for (QAction* top : window->menuBar()->actions())
            if (QMenu* menu = top->menu()) {
                const auto at = std::find_if(menuBar.begin(), menuBar.end(), [&](const std::shared_ptr<Menu>& model) {
                    return MenuText(model->GetTitle()) == menu->title();
                });
                if (at != menuBar.end())
                    top->setEnabled((*at)->GetItemCount() > 0);
            }
    shortcutActions.erase(std::remove_if(shortcutActions.begin(), shortcutActions.end(),
                                         [](const auto& entry) { return entry.first.isNull(); }),
                          shortcutActions.end());
    orrin::uisupport::EnablementPass pass;
    for (const auto& [action, id] : shortcutActions) {
        EnablementParms parms;
        parms.commandID = id;
        parms.enabled = true;
        CommandRouter::Get().UpdateEnablement(parms);
        action->setEnabled(parms.enabled);
    }
}

void QtFront::Impl::Fill(QMenu* qmenu, const std::shared_ptr<Menu>& model)
{
    for (QMenu* child : qmenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();
    qmenu->clear();
    model->WillShow();
    orrin::uisupport::EnablementPass pass;
    for (int i = 0; i < model->GetItemCount(); ++i) {
        // A copy: answering the enablement may add items to the menu (the Go
        // To menu's scenes), which would move the one in the list.
        const MenuItem item = model->GetItem(i);
        switch (item.kind) {
        case MenuItem::Kind::kSeparator:
            qmenu->addSeparator();
            break;
        case MenuItem::Kind::kSubmenu: {
            auto* sub = new QMenu(MenuText(item.text), qmenu);
            std::shared_ptr<Menu> subModel = item.submenu;
            QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub, subModel] { Fill(sub, subModel); });
            // Fill now so that the submenu's items (and their shortcuts) exist.
            Fill(sub, subModel);
            qmenu->addMenu(sub);
            break;
        }
        case MenuItem::Kind::kCommand: {
            EnablementParms parms;
            parms.commandID = item.commandID;
            parms.checked = item.checked;
            parms.enabled = item.enabled;
            parms.itemText = item.text;
            if (item.commandID != 0)
                CommandRouter::Get().UpdateEnablement(parms);
            QAction* action = qmenu->addAction(MenuText(parms.itemText));
            action->setData(item.commandID);
            action->setEnabled(parms.enabled && item.commandID != 0);
            // A disabled item says why, where its command tells.
            if (!action->isEnabled() && item.commandID != 0)
                if (const std::u16string reason =
                        orrin::uisupport::CommandRegistry::Get().GetDisabledReason(item.commandID);
                    !reason.empty()) {
                    // As rich text, which the tooltip wraps.
                    action->setToolTip(QStringLiteral("<p>%1</p>").arg(ToQString(reason).toHtmlEscaped()));
                    qmenu->setToolTipsVisible(true);
                }
            if (parms.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!item.shortcut.empty()) {
                QList<QKeySequence> keys{QKeySequence(ToQString(item.shortcut))};
                if (!item.alternateShortcut.empty())
                    keys.append(QKeySequence(ToQString(item.alternateShortcut)));
                action->setShortcuts(keys);
                // Shown in the menu, run by the window for unused keys only;
                // the others work from every window of the application (a
                // floating panel, a movie's window) that no modal one blocks.
                action->setShortcutContext(IsTypingShortcut(action->shortcut()) ? Qt::WidgetShortcut
                                                                                : Qt::ApplicationShortcut);
                if (item.commandID != 0)
                    shortcutActions.emplace_back(action, item.commandID);
            }
            const std::int32_t id = item.commandID;
            QObject::connect(action, &QAction::triggered, &context, [this, id] {
                QMetaObject::invokeMethod(
                    &context, [this, id] { ApplicationCallHold::RunOrDefer([this, id] { Choose(id); }); },
                    Qt::QueuedConnection);
            });
            break;
        }
        }
    }
}

void QtFront::Impl::Choose(std::int32_t commandID)
{
    EnablementParms parms;
    parms.commandID = commandID;
    parms.enabled = true;
    CommandRouter::Get().UpdateEnablement(parms);
    if (parms.enabled)
        CommandRouter::Get().HandleCommand(commandID);
}

QtFront::QtFront() : m_impl(std::make_unique<Impl>())
{
    orrin::uisupport::InstallTimerBackend(&m_impl->timers);
    nubraui::clipboard::SetBackend(&m_impl->clipboard);
    ui::SetContextMenuPresenter(&m_impl->contextMenus);
    drawbot::SetDrawSupplier(&m_impl->images);
    ui::SetBeepFunction([] { QApplication::beep(); });
    // The interface fonts are the toolkit's, and follow the application's font.
    ReadInterfaceFonts();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(&m_impl->fontChanges);
    // The application coming to the front (0) or going to the back (1).
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, &m_impl->context,
                         [](Qt::ApplicationState state) {
                             if (auto* app = orrin::app::AppBase::GetAppBase()) {
                                 app->NotifyAppActivation(state == Qt::ApplicationActive ? 0 : 1);
                                 if (state == Qt::ApplicationActive)
                                     app->DoHandleReopenEvent();
                             }
                         });
    }
}

QtFront::~QtFront()
{
    if (&orrin::uisupport::GetTimerBackend() == &m_impl->timers)
        orrin::uisupport::InstallTimerBackend(nullptr);
    if (&nubraui::clipboard::CurrentBackend() == &m_impl->clipboard)
        nubraui::clipboard::SetBackend(nullptr);
    if (ui::GetContextMenuPresenter() == &m_impl->contextMenus)
        ui::SetContextMenuPresenter(nullptr);
    if (drawbot::GetDrawSupplier() == &m_impl->images)
        drawbot::SetDrawSupplier(nullptr);
    ui::SetBeepFunction(nullptr);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(&m_impl->fontChanges);
}

void QtFront::ShowMainWindow(const std::u16string& title, const std::vector<std::shared_ptr<Menu>>& menuBar)
{
    if (!m_impl->window) {
        m_impl->window = std::make_unique<MainWindow>();
        m_impl->window->resize(1024, 700);
        // Movies play in its tabs and views on the web player.
        webplayer::PrepareWindowForWebPlayer(m_impl->window.get());
    }
    QMainWindow* window = m_impl->window.get();
    window->setWindowTitle(ToQString(title));
    window->menuBar()->clear();
    m_impl->menuBar = menuBar;
    for (const auto& model : menuBar) {
        QMenu* qmenu = window->menuBar()->addMenu(MenuText(model->GetTitle()));
        QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [impl = m_impl.get(), qmenu, model] {
            impl->Fill(qmenu, model);
        });
        m_impl->Fill(qmenu, model);
        qmenu->menuAction()->setEnabled(model->GetItemCount() > 0);
    }
    window->show();
}

QMainWindow* QtFront::GetMainWindow() const
{
    return m_impl->window.get();
}

void QtFront::RunEventLoop(orrin::app::AppBase& app)
{
    Impl& impl = *m_impl;
    if (impl.exitRequested) {
        impl.exitRequested = false;
        return;
    }
    QEventLoop loop;
    impl.loop = &loop;
    QCoreApplication::instance()->installEventFilter(&impl.activity);
    impl.activity.m_active = true;
    // Idle time: when the loop is about to wait and something happened since
    // the last pass, run one idle pass as a posted call.
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &impl.context, [&] {
        if (!impl.activity.m_active || impl.idlePending)
            return;
        impl.idlePending = true;
        QMetaObject::invokeMethod(
            &impl.context,
            [&] {
                impl.idlePending = false;
                // Idle time waits for a window that holds the calls.
                if (ApplicationCallHold::IsHeld())
                    return;
                app.DoIdle();
                impl.UpdateShortcutActions();
                impl.activity.m_active = false;
            },
            Qt::QueuedConnection);
    });
    loop.exec();
    QObject::disconnect(connection);
    QCoreApplication::instance()->removeEventFilter(&impl.activity);
    impl.loop = nullptr;
    impl.exitRequested = false;
}

void QtFront::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        &m_impl->context, [call = std::move(call)] { ApplicationCallHold::RunOrDefer(call); }, Qt::QueuedConnection);
}

void QtFront::BringToForeground()
{
    QMainWindow* window = m_impl->window.get();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

bool QtFront::DispatchNextEvent(int waitMilliseconds)
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    // A timer ends the wait; the events processed before it fires are what came.
    bool timedOut = false;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &wake, [&timedOut] { timedOut = true; });
    wake.start(std::max(waitMilliseconds, 0));
    for (;;) {
        const bool processed = dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        if (timedOut)
            return false;
        if (processed)
            return true;
    }
}

void QtFront::ExitEventLoop()
{
    if (m_impl->loop)
        m_impl->loop->quit();
    else
        m_impl->exitRequested = true;
}

} // namespace nubraui
