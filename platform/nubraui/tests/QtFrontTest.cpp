/*
 * Drives the Qt front of the toolkit end to end: a test builds a front, a control or a scroll
 * view, feeds it Qt events or signals, and checks what comes out on the toolkit's side, or the
 * other way round. One QApplication, made by a global test environment, serves all of the tests,
 * including those without a fixture. Tests with the fixture also share a process-wide command
 * router and idle queue, which are emptied after each one. Work that is deferred shows its effect
 * only once an event loop or processEvents has run, so most checks come after such a step. The
 * last test starts this same program again on a virtual display.
 */
#include "nubraui/QtFront.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/MultiColumnTree.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/ui/QtSubView.h"
#include "nubraui/ui/Theme.h"

#include "orrin/Commands.h"
#include "orrin/IdleTasks.h"
#include "orrin/KeyCommands.h"
#include "orrin/Menus.h"
#include "orrin/Timers.h"

#include <QAction>
#include <QDialog>
#include <QInputMethodEvent>
#include <QTabletEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QApplication>
#include <QComboBox>
#include <QWindow>
#include <QAbstractItemView>
#include <QMouseEvent>
#include <QThread>
#include <QScreen>
#include <QFontInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

using namespace orrin::uisupport;

namespace {

// One toolkit for the whole run, gone before the process's exit handlers.
class ToolkitEnvironment : public ::testing::Environment {
public:
    // The toolkit is made here and not in a constructor, because the environment object itself is
    // created during static initialisation, before main runs.
    void SetUp() override { m_toolkit = std::make_unique<nubraui::Toolkit>(m_argc, m_argv); }
    void TearDown() override { m_toolkit.reset(); }

private:
    // The argument count, the name and the vector are declared before m_toolkit, so they are
    // destroyed after it. QApplication keeps using its argc and argv for as long as it lives, so
    // they have to be members and not locals of SetUp.
    int m_argc = 1;
    char m_name[16] = "nubraui_tests";
    // Ends in a null pointer as a real argv does, so m_argc is 1 while the array has 2 entries.
    // The name is a writable array because argv takes char*, not const char*.
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<nubraui::Toolkit> m_toolkit;
};
// The registration has to happen before RUN_ALL_TESTS, which a namespace-scope initialiser
// ensures. GoogleTest takes ownership of the environment and deletes it, so nothing here may do
// so.
[[maybe_unused]] ::testing::Environment* const s_toolkit =
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

class QtFrontTest : public ::testing::Test {
protected:
    // Runs after the test body has ended, when the handlers and variables that the body registered
    // by address or captured by reference are already gone. Router and queue outlive the test, so
    // they are emptied here before another test can reach those dead locals.
    void TearDown() override
    {
        CommandRouter::Get().Reset();
        IdleTaskQueue::Get().Clear();
    }
    orrin::app::DocumentApplication app;
};

// Walks one run of the loop through its three sources of work: a posted function, a repeating
// timer and the idle queue. A second run then covers a one-shot timer.
TEST_F(QtFrontTest, ShellTimersAndIdleRunOnQtsEventLoop)
{
    nubraui::QtFront front;
    app.SetUIFront(&front);
    std::vector<std::string> log;
    // The size is compared for equality after the push. As the log only grows, it equals 3 just
    // once, so exactly one idle task is posted however many ticks follow. With "posted" at index
    // 0, the ticks at indexes 1 and 2 bring it to 3.
    Timer repeating([&] {
        log.push_back("tick");
        if (log.size() == 3)
            IdleTaskQueue::Get().Post([&] {
                log.push_back("idle");
                app.QuitApp();
            });
    });
    // Posted before the timer starts, so that no tick can come first on a
    // busy machine.
    app.PostToEventLoop([&] { log.push_back("posted"); });
    repeating.Start(1);
    app.RunEventLoop();
    repeating.Stop();
    // "posted", two ticks, then the idle pass the second tick queued (more
    // ticks may come between, and before the loop ends).
    ASSERT_GE(log.size(), 4u) << ::testing::PrintToString(log);
    EXPECT_EQ(log.front(), "posted");
    const auto idle = std::find(log.begin(), log.end(), "idle");
    ASSERT_NE(idle, log.end()) << ::testing::PrintToString(log);
    // The idle entry is pushed after the log has reached three entries, so its index is 3 at the
    // lowest. It may be higher, because a tick can still come between the posting and the idle
    // pass.
    EXPECT_GE(idle - log.begin(), 3) << ::testing::PrintToString(log);
    EXPECT_EQ(std::count(log.begin(), log.end(), "idle"), 1);
    // Stopped timers are gone from the backend; a one-shot timer fires once.
    int once = 0;
    Timer single([&] {
        ++once;
        app.QuitApp();
    });
    // The false asks for a single firing. Nothing calls Stop on this timer, so the IsRunning check
    // below shows that it ends by itself after firing.
    single.Start(1, false);
    app.RunEventLoop();
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single.IsRunning());
}

TEST_F(QtFrontTest, ApplicationStateBecomesActivationMessages)
{
    // Keeps the statuses in the order they arrive, so the comparison at the end checks their
    // number and order as well as their values.
    struct Activation : orrin::messaging::Listener<orrin::app::AppActivationMessage const&> {
        std::vector<int> seen;
        void ListenToMessage(orrin::app::AppActivationMessage const& m) override
        {
            seen.push_back(m.GetActivateStatus());
        }
    } listener;
    nubraui::QtFront front;
    listener.ListenTo(app.GetAppActivationNotifier());
    // The signal belongs to QGuiApplication, while instance() returns the core base class. The
    // cast gives null if the application is not a GUI one, and the assertion stops the test before
    // that is used.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_TRUE(gui);
    // Emitting the signal by hand calls what is connected to it without a window system having to
    // activate anything. Active has to arrive as status 0 and inactive as status 1.
    Q_EMIT gui->applicationStateChanged(Qt::ApplicationActive);
    Q_EMIT gui->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(listener.seen, (std::vector<int>{0, 1}));
}

// The interface fonts are what the toolkit says, whatever the machine's
// fonts: the application's font is the large one, the small one is never
// larger, and both follow a change of the application's font.
TEST_F(QtFrontTest, TheInterfaceFontsAreTheToolkitsAndFollowItsFont)
{
    // The application font is global to the process, so it is saved here and put back at the end.
    // The checks in between are EXPECTs, which do not return, so the restoring line is reached
    // even when one of them fails.
    const QFont before = QApplication::font();
    nubraui::QtFront front;
    const QFontInfo large(QApplication::font());
    // A QFont whose size was set in pixels reports a point size of -1. In that case the size comes
    // from QFontInfo, which describes the font that was actually matched. The cast to float below
    // matches the precision in which the toolkit reports the size.
    const double largeSize = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF()
                                                                    : large.pointSizeF();
    EXPECT_DOUBLE_EQ(nubraui::ui::GetFontSize(false), static_cast<float>(largeSize));
    EXPECT_EQ(nubraui::ui::GetFontName(false), QApplication::font().family().toStdU16String());
    EXPECT_GT(nubraui::ui::GetFontSize(true), 0.0f);
    EXPECT_LE(nubraui::ui::GetFontSize(true), nubraui::ui::GetFontSize(false));

    // The name is compared with the family asked for, not with the font the machine picks for it,
    // so the check does not depend on a font called Serif being installed.
    QFont bigger(QStringLiteral("Serif"));
    bigger.setPointSizeF(31.5);
    QApplication::setFont(bigger);
    EXPECT_FLOAT_EQ(nubraui::ui::GetFontSize(false), 31.5f);
    EXPECT_EQ(nubraui::ui::GetFontName(false), u"Serif");
    const float smallSize = nubraui::ui::GetFontSize(true);
    EXPECT_LE(smallSize, 31.5f);

    // At 2 points any fixed lower size for the small font would be above the large one. Both
    // having to come out as 2 shows that the small size is capped by the large one.
    QFont tiny(QStringLiteral("Serif"));
    tiny.setPointSizeF(2);
    QApplication::setFont(tiny);
    EXPECT_FLOAT_EQ(nubraui::ui::GetFontSize(false), 2.0f);
    EXPECT_FLOAT_EQ(nubraui::ui::GetFontSize(true), 2.0f) << "the small font is never larger";
    QApplication::setFont(before);
}

// Follows a menu from its XML through the model to real QAction objects, and back from a triggered
// action to the command's handler.
TEST_F(QtFrontTest, MenuBarFollowsTheModelAndAsksEnablersWhenAMenuOpens)
{
    CommandRegistry registry;
    registry.RegisterCommand(u"File.New", 100);
    registry.RegisterCommand(u"File.Close", 101);
    UI_XMLMenuParser parser;
    // File.Unknown is left out of the registry on purpose, to see what an item without a
    // registered command turns into. The &amp; is XML for a plain ampersand, so the title in the
    // model is "File & More".
    parser.LoadMenus(R"(<MenuResource><Menu id="Bar">
        <Menu id="FileMenu" title="File &amp; More">
          <Item command="File.New" title="New" shortcut="Ctrl+N"/>
          <Item command="File.Close" title="Close"/>
          <Separator/>
          <Item command="File.Unknown" title="Unknown"/>
          <Menu id="Sub" title="Sub"><Item command="File.New" title="Again"/></Menu>
        </Menu></Menu></MenuResource>)",
                     "test", registry);
    CommandDispatcher<CommandHandler> handler;
    int created = 0;
    handler.RegisterCommandFunctions(
        100, [&](int) { ++created; return true; },
        [](EnablementParms& p) { p.enabled = true; return true; });
    bool closeEnabled = false;
    handler.RegisterCommandFunctions(
        101, [](int) { return true; },
        [&](EnablementParms& p) {
            p.enabled = closeEnabled;
            p.checked = closeEnabled;
            p.itemText = closeEnabled ? u"Close Untitled-1" : u"Close";
            return true;
        });
    CommandRouter::Get().SetApplicationHandler(&handler);

    nubraui::QtFront front;
    app.SetUIFront(&front);
    auto bar = parser.GetMenuForID(u"Bar");
    // The menu called Bar is only a container here. Its first item's submenu is the File menu, and
    // the list passed to the window holds one entry for each title on the bar, hence the single
    // action checked below.
    front.ShowMainWindow(u"Kesto Pro", {bar->GetItem(0).submenu});
    QMainWindow* window = front.GetMainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kesto Pro"));
    ASSERT_EQ(window->menuBar()->actions().size(), 1);
    QMenu* file = window->menuBar()->actions()[0]->menu();
    ASSERT_TRUE(file);
    // Qt takes a single ampersand in a title as the mark of a keyboard mnemonic. It has to be
    // doubled to be displayed, so the one ampersand of the model becomes two.
    EXPECT_EQ(file->title(), QStringLiteral("File && More"));

    // Writes a menu as one string per entry, with the state appended only where it differs from a
    // plain enabled item. It reads the actions afresh on each call, so it also holds if opening
    // the menu replaced them.
    auto texts = [&] {
        std::vector<std::string> out;
        for (QAction* a : file->actions())
            out.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->isEnabled() ? "" : " (off)") +
                                                       (a->isChecked() ? " (on)" : ""));
        return out;
    };
    // Qt emits aboutToShow as a menu opens. Emitting it directly brings about the same refresh
    // without a popup on the screen.
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(texts(), (std::vector<std::string>{"New", "Close (off)", "-", "Unknown (off)", "Sub"}));
    EXPECT_EQ(file->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    closeEnabled = true;
    Q_EMIT file->aboutToShow();
    // The item with no registered command stays off in both passes. The change of closeEnabled is
    // seen only because the menu was told again that it is about to show; nothing is announced
    // when the flag itself changes.
    EXPECT_EQ(texts(), (std::vector<std::string>{"New", "Close Untitled-1 (on)", "-", "Unknown (off)", "Sub"}));

    // Choosing an item reaches the handler once the loop runs.
    file->actions()[0]->trigger();
    // The trigger only queues the command, so the count is still 0 at this point. Running the
    // handler from inside trigger() would break this check.
    EXPECT_EQ(created, 0);
    // The quit is posted from within another posted function. That puts it a turn later than a
    // single post would, leaving the loop time to run the queued command before it ends.
    app.PostToEventLoop([&] { app.PostToEventLoop([&] { app.QuitApp(); }); });
    app.RunEventLoop();
    EXPECT_EQ(created, 1);
}

// A shortcut's action follows its command at idle time, without its menu
// opening: a command enabled later gets its shortcut back.
TEST_F(QtFrontTest, ShortcutActionsFollowTheirCommandsAtIdleTime)
{
    CommandRegistry registry;
    registry.RegisterCommand(u"View.ZoomIn", 200);
    UI_XMLMenuParser parser;
    parser.LoadMenus(R"(<MenuResource><Menu id="Bar"><Menu id="ViewMenu" title="View">
          <Item command="View.ZoomIn" title="Zoom In" shortcut="Ctrl+="/>
          <Item command="Edit.MoveSelectionLeftFast" title="Left Fast" shortcut="Shift+Left"/>
        </Menu></Menu></MenuResource>)",
                     "test", registry);
    CommandDispatcher<CommandHandler> handler;
    bool zoomEnabled = false;
    handler.RegisterCommandFunctions(
        200, [](int) { return true; },
        [&](EnablementParms& p) {
            p.enabled = zoomEnabled;
            return true;
        });
    CommandRouter::Get().SetApplicationHandler(&handler);

    nubraui::QtFront front;
    app.SetUIFront(&front);
    front.ShowMainWindow(u"Kesto Pro", {parser.GetMenuForID(u"Bar")->GetItem(0).submenu});
    // The action is taken straight from the menu, and this test never emits aboutToShow. The
    // change seen at the end can therefore come only from the idle update.
    QAction* zoom = front.GetMainWindow()->menuBar()->actions()[0]->menu()->actions()[0];
    EXPECT_FALSE(zoom->isEnabled());
    // Qt does not fire the shortcut of a disabled action. If the action were refreshed only when
    // its menu opened, Ctrl+= would stay dead until the user happened to open that menu.
    zoomEnabled = true;
    // The idle pass quits; the actions are brought up to date right after it.
    app.PostToEventLoop([&] { IdleTaskQueue::Get().Post([&] { app.QuitApp(); }); });
    app.RunEventLoop();
    EXPECT_TRUE(zoom->isEnabled());
}

// A one-key shortcut (a tool's letter) is shown in its menu but runs only
// for a key no control of the window used: a text field keeps its letters.
TEST_F(QtFrontTest, OneKeyShortcutsRunOnlyForKeysNoControlUsed)
{
    // The three commands cover the cases told apart here: a bare letter, a combination with Ctrl,
    // and a navigation key with Shift. Command 301 gets no handler, because only the context of
    // its shortcut is looked at.
    CommandRegistry registry;
    registry.RegisterCommand(u"Tool.Rectangle", 300);
    registry.RegisterCommand(u"View.ZoomIn", 301);
    registry.RegisterCommand(u"Edit.MoveSelectionLeftFast", 302);
    UI_XMLMenuParser parser;
    parser.LoadMenus(R"(<MenuResource><Menu id="Bar"><Menu id="ToolsMenu" title="Tools">
          <Item command="Tool.Rectangle" title="Rectangle" shortcut="R"/>
          <Item command="View.ZoomIn" title="Zoom In" shortcut="Ctrl+="/>
          <Item command="Edit.MoveSelectionLeftFast" title="Left Fast" shortcut="Shift+Left"/>
        </Menu></Menu></MenuResource>)",
                     "test", registry);
    CommandDispatcher<CommandHandler> handler;
    int chosen = 0;
    handler.RegisterCommandFunctions(
        300,
        [&](int) {
            ++chosen;
            return true;
        },
        [](EnablementParms& p) {
            p.enabled = true;
            return true;
        });
    int nudged = 0;
    handler.RegisterCommandFunctions(
        302,
        [&](int) {
            ++nudged;
            return true;
        },
        [](EnablementParms& p) {
            p.enabled = true;
            return true;
        });
    CommandRouter::Get().SetApplicationHandler(&handler);

    nubraui::QtFront front;
    app.SetUIFront(&front);
    front.ShowMainWindow(u"Kesto Pro", {parser.GetMenuForID(u"Bar")->GetItem(0).submenu});
    QMainWindow* window = front.GetMainWindow();
    QMenu* tools = window->menuBar()->actions()[0]->menu();
    EXPECT_EQ(tools->actions()[0]->shortcut(), QKeySequence(QStringLiteral("R"))) << "shown in the menu";
    // With the widget context Qt does not match the key for the whole application before the
    // focused control has seen it. An application-wide R would take the letter away from a text
    // field.
    EXPECT_EQ(tools->actions()[0]->shortcutContext(), Qt::WidgetShortcut);
    EXPECT_EQ(tools->actions()[1]->shortcutContext(), Qt::ApplicationShortcut)
        << "a shortcut with Ctrl works from every window of the application";

    // The field uses letters and the plain widget uses no keys, so the same key press can be sent
    // down both paths. Both are descendants of the window, which Qt's passing on of unused keys
    // depends on.
    auto* central = new QWidget(window);
    auto* field = new QLineEdit(central);
    auto* plain = new QWidget(central);
    window->setCentralWidget(central);
    // The event goes to the target first, and Qt offers a key press that a widget leaves
    // unaccepted to its parents, up to the window. Since commands are queued and not run on the
    // spot, the events are processed before the caller looks at the counters.
    const auto press = [](QWidget* target, Qt::Key key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
    };
    press(field, Qt::Key_R, QStringLiteral("r"));
    EXPECT_EQ(field->text(), QStringLiteral("r"));
    EXPECT_EQ(chosen, 0) << "the text field typed it";
    press(plain, Qt::Key_R, QStringLiteral("r"));
    EXPECT_EQ(chosen, 1) << "no control used it: the window ran the command";
    // R has raised the count to 1 by now. It has to stay there for T, so an unused key that
    // matches no shortcut must not run some other command.
    press(plain, Qt::Key_T, QStringLiteral("t"));
    EXPECT_EQ(chosen, 1) << "a key of no command";

    // A navigation key with Shift is a control's too: the field selects
    // with it; a control that does not use it leaves it to the window.
    EXPECT_EQ(tools->actions()[2]->shortcutContext(), Qt::WidgetShortcut);
    const auto shiftLeft = [](QWidget* target) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
        QApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
    };
    // The field holds "r" with the cursor behind it, from the key typed earlier. Shift+Left
    // therefore selects exactly that one letter, which shows that the field used the key.
    shiftLeft(field);
    EXPECT_EQ(field->selectedText(), QStringLiteral("r"));
    EXPECT_EQ(nudged, 0) << "the field selected with it";
    shiftLeft(plain);
    QCoreApplication::processEvents();
    EXPECT_EQ(nudged, 1);
}

// Checks that the shortcut text the model normalises and the text Qt parses agree, so that a
// shortcut from a menu resource ends up as the key it names.
TEST_F(QtFrontTest, EveryCanonicalShortcutIsOneQtKeySequence)
{
    // The texts mix letter case and modifier order, as in "ctrl+shift+z" and
    // "Shift+Meta+Alt+Ctrl+F12". "Ctrl++" is the awkward one, since its plus sign is both the
    // separator and the key.
    const char16_t* texts[] = {
        u"Ctrl+N", u"ctrl+shift+z", u"Shift+Meta+Alt+Ctrl+F12", u"F1", u"F35", u"Ctrl++", u"Ctrl+=", u"Ctrl+-",
        u"Return", u"Enter", u"Esc", u"Tab", u"Backtab", u"Backspace", u"Ins", u"Del", u"Pause", u"Print",
        u"SysReq", u"Home", u"End", u"Left", u"Up", u"Right", u"Down", u"PgUp", u"alt+pgdown", u"CapsLock",
        u"NumLock", u"ScrollLock", u"Menu", u"Help", u"Space", u"Clear", u"Ctrl+/", u"Shift+1",
    };
    for (const char16_t* text : texts) {
        const std::optional<std::u16string> canonical = NormalizeShortcut(text);
        ASSERT_TRUE(canonical.has_value());
        const QString portable = QString::fromUtf16(canonical->data(), static_cast<qsizetype>(canonical->size()));
        SCOPED_TRACE(portable.toStdString());
        // PortableText is the form of shortcut text that does not vary with platform or language.
        // Reading it in the native form could make the result depend on where the test runs.
        const QKeySequence sequence(portable, QKeySequence::PortableText);
        // A QKeySequence can hold several key combinations pressed one after another, and text it
        // cannot make sense of may give an empty or unknown one. The count is asserted first
        // because the next line reads the first combination.
        ASSERT_EQ(sequence.count(), 1);
        EXPECT_NE(sequence[0].key(), Qt::Key_unknown);
        // Qt reads it back to the same key.
        EXPECT_EQ(QKeySequence(sequence.toString(QKeySequence::PortableText), QKeySequence::PortableText), sequence);
    }
}

TEST_F(QtFrontTest, BringToForegroundShowsAndRaisesTheMainWindow)
{
    nubraui::QtFront front;
    front.BringToForeground();  // no window yet: nothing to do
    front.ShowMainWindow(u"Kesto Pro", {});
    QMainWindow* window = front.GetMainWindow();
    ASSERT_TRUE(window);
    // Hiding a window does not clear its minimised state, so the window is now both hidden and
    // minimised. Merely showing it again would leave it minimised and fail the second check.
    window->showMinimized();
    window->hide();
    front.BringToForeground();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

// The front is used directly here, without being given to the application. The first call has a
// posted function waiting and returns true; the second finds nothing to do, returns false, and
// must not run the function again.
TEST_F(QtFrontTest, DispatchNextEventRunsWhatCameAndSaysWhenNothingDid)
{
    nubraui::QtFront front;
    int ran = 0;
    front.Post([&] { ++ran; });
    EXPECT_TRUE(front.DispatchNextEvent(500));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(front.DispatchNextEvent(20));
    EXPECT_EQ(ran, 1);
}

// The events a scroll view's content receives.
class PenRecordingContent : public nubraui::ui::UI_SubView {
public:
    // Holds copies of the values, because the event is passed by reference for the duration of the
    // call and the test looks at the list only afterwards.
    struct Seen {
        int action;
        int clicks;
        int platformType;
        float pressure;
    };
    // Records whatever comes, whether it is a tablet event or a pointer event, and leaves the
    // sorting to the test. Returning true claims the event, and the test expects the Qt event to
    // come back accepted.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        seen.push_back({event.GetAction(), event.GetClickCount(), event.GetPlatformEvent().type,
                        event.GetPlatformEvent().pressure});
        return true;
    }
    std::vector<Seen> seen;
};

// The view is never shown; events are sent straight to its viewport. What matters is the timestamp
// and position of each event, since these decide what counts as a double click.
TEST(QtScrollViewPen, ThePensPressMovesAndReleaseArriveWithTheirPressureAndDoubleClicks)
{
    using nubraui::ui::MouseEvent;
    PenRecordingContent content;
    nubraui::ui::QtScrollView scroll(&content);
    scroll.resize(200, 200);
    QWidget* viewport = scroll.viewport();
    // The clock is the test's own, so click counting does not depend on how fast the machine is.
    // Each event moves it on by 50, which puts the first press at 1050 and the second at 1200.
    uint64_t time = 1000;
    auto pen = [&](QEvent::Type type, QPointF at, double pressure) {
        // Qt separates the button that caused an event from the buttons held after it. A release
        // is caused by the left button but leaves none held, while a move has no causing button
        // but still has the left one held.
        const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, QPointingDevice::primaryPointingDevice(), at, viewport->mapToGlobal(at), pressure, 0, 0,
                       0, 0, 0, Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        e.setTimestamp(time += 50);
        QApplication::sendEvent(viewport, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(pen(QEvent::TabletPress, {20, 20}, 0.5));
    EXPECT_TRUE(pen(QEvent::TabletMove, {30, 20}, 0.25));
    EXPECT_TRUE(pen(QEvent::TabletRelease, {30, 20}, 0));
    // This press comes 150 after the first and one pixel away in each direction, near enough in
    // time and place to count as the second click of a pair.
    EXPECT_TRUE(pen(QEvent::TabletPress, {21, 21}, 0.5));
    EXPECT_TRUE(pen(QEvent::TabletRelease, {21, 21}, 0));
    // The jump puts the next press at 6300, which is 5100 after the previous one. That is too late
    // for a double click, so the count starts again at 1.
    time += 5000;
    EXPECT_TRUE(pen(QEvent::TabletPress, {31, 20}, 0.5));
    std::vector<std::pair<int, int>> pointer;   // action, clicks
    std::vector<float> pressures;
    for (const PenRecordingContent::Seen& e : content.seen) {
        // Events with the tablet action are set aside. The list then holds only the ordinary
        // pointer events that the pen produces, which is what a content that knows nothing of pens
        // works with.
        if (e.action == MouseEvent::kTablet)
            continue;
        EXPECT_EQ(e.platformType, 23);
        pointer.push_back({e.action, e.clicks});
        pressures.push_back(e.pressure);
    }
    // A move carries no clicks, and the release that ends the double click reports 1, not 2. Only
    // the press carries the 2.
    const std::vector<std::pair<int, int>> expected = {{MouseEvent::kPress, 1},   {MouseEvent::kMove, 0},
                                                       {MouseEvent::kRelease, 1}, {MouseEvent::kPress, 2},
                                                       {MouseEvent::kRelease, 1}, {MouseEvent::kPress, 1}};
    EXPECT_EQ(pointer, expected);
    // The comparison above does not stop the test when it fails, so the length is asserted before
    // the first two pressures are read. They belong to the press at 0.5 and the move at 0.25.
    ASSERT_GE(pressures.size(), 2u);
    EXPECT_FLOAT_EQ(pressures[0], 0.5f);
    EXPECT_FLOAT_EQ(pressures[1], 0.25f);
}

// Records the input-method text it is given.
class ImeRecordingContent : public nubraui::ui::UI_SubView {
public:
    // This answer is what separates this content from the pen one, which does not override it. The
    // scroll view takes it over as its input-method attribute, as the test below checks for both
    // kinds.
    bool UI_AcceptsInputMethod() const override { return true; }
    void UI_DoInputMethod(const std::u16string& composing, std::int64_t location, std::int64_t length,
                          const std::u16string& committed) override
    {
        seen.push_back({composing, location, length, committed});
    }
    struct Seen {
        std::u16string composing;
        std::int64_t location, length;
        std::u16string committed;
        // Comparing two vectors of Seen needs equality of their elements, and the defaulted
        // operator compares the four fields in turn.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

TEST(QtScrollViewInputMethod, ComposedAndCommittedTextReachAContentThatTakesIt)
{
    ImeRecordingContent content;
    nubraui::ui::QtScrollView scroll(&content);
    EXPECT_TRUE(scroll.testAttribute(Qt::WA_InputMethodEnabled));
    // Called through the base class, where the function is public. It is virtual, so an override
    // in the scroll view is still the one that answers.
    EXPECT_TRUE(static_cast<QWidget&>(scroll).inputMethodQuery(Qt::ImEnabled).toBool());
    // The cursor attribute has start 1 and length 1, and these two numbers are expected to arrive
    // as location and length beside the two composed characters.
    QInputMethodEvent composing(QStringLiteral("にほ"), {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
    QApplication::sendEvent(&scroll, &composing);
    // A commit comes with an empty composing text, which tells the content that the composition is
    // over. Without a cursor attribute, location and length arrive as 0.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(&scroll, &commit);
    const std::vector<ImeRecordingContent::Seen> expected = {{u"にほ", 1, 1, u""}, {u"", 0, 0, u"日本"}};
    EXPECT_EQ(content.seen, expected);

    // Other contents take no input-method text.
    PenRecordingContent plain;
    nubraui::ui::QtScrollView other(&plain);
    EXPECT_FALSE(other.testAttribute(Qt::WA_InputMethodEnabled));
}

} // namespace
// Caps Lock is a lock: each press turns the input model's Caps Lock bit
// (0x08 of the modifiers) on or off.
TEST(QtScrollViewKeys, EachCapsLockPressTogglesTheCapsLockBit)
{
    PenRecordingContent content;
    nubraui::ui::QtScrollView scroll(&content);
    // Sends the keys where real ones would go, to the widget with the focus. With no focused
    // widget it falls back on the view itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &scroll;
    // One call is a full press and release. The release has to leave the bit alone; if it toggled
    // too, the two changes would cancel out and the first check would fail. Qt has no modifier
    // flag for Caps Lock, hence NoModifier.
    auto capsLock = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };
    auto on = [] { return (nubraui::ui::GetCurrentModifiers() & 0x08) != 0; };
    // The state may be either on or off at the start, so the checks are relative to it. The second
    // press brings the starting state back for whatever runs next.
    const bool before = on();
    capsLock();
    EXPECT_NE(on(), before);
    capsLock();
    EXPECT_EQ(on(), before);
}

// A popup window that lets go of its owner is a window of its own, and the
// screen says when a modal window is up.
TEST(QtPopupWindow, ClearingTheOwnerTakesThePopupOffTheWindowItOpenedOverAndModalWindowsAreReported)
{
    nubraui::controls::InstallQtDialogPresenter();
    QMainWindow owner;
    owner.show();
    QApplication::processEvents();
    // Finds the native side of popups through Qt's own list of top-level widgets, since the popup
    // object is not asked for its frame. Hidden popups are left out, so one that is waiting for
    // deletion does not count once it is hidden.
    const auto popupFrames = [] {
        std::vector<QWidget*> frames;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowType() == Qt::Popup && top->isVisible())
                frames.push_back(top);
        return frames;
    };
    auto popup = std::make_shared<nubraui::controls::OS_PopupWindow>();
    popup->UI_SetGlobalStructureRect({20, 20, 60, 30});
    popup->Show();
    ASSERT_EQ(popupFrames().size(), 1u);
    QWidget* frame = popupFrames().front();
    EXPECT_EQ(frame->parentWidget(), &owner);
    // Qt destroys child windows along with their parent. With no parent left, the popup's frame no
    // longer depends on the life of the window it opened over.
    popup->ClearOwner();
    EXPECT_EQ(frame->parentWidget(), nullptr);
    popup.reset();
    // Deletions requested with deleteLater wait for an event loop, and processEvents does not
    // carry them out when no loop is running. They are asked for by type here. The frame pointer
    // may be dangling afterwards, so the list is built afresh.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popupFrames().empty());

    EXPECT_FALSE(nubraui::controls::IsModalWindowOpen());
    QDialog modal(&owner);
    modal.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, whereas exec() would block in a loop of its own and the check below
    // could not run while the dialog is up.
    modal.show();
    QApplication::processEvents();
    EXPECT_TRUE(nubraui::controls::IsModalWindowOpen());
    modal.hide();
    QApplication::processEvents();
    EXPECT_FALSE(nubraui::controls::IsModalWindowOpen());
}

// A combo box whose popup reports its opening shows the items its owner
// fills in as the list is about to open; one that does not report shows
// what it held.
TEST(QtPopupPeer, TheListShowsTheItemsFilledInAsItOpens)
{
    using namespace nubraui::controls;
    // The same steps run with and without reporting, so the silent case shows that the filling
    // comes from the opening message and from nothing else.
    for (bool reports : {false, true}) {
        SCOPED_TRACE(reports ? "reports" : "silent");
        auto popup = std::make_shared<UI_Popup>(1, false);
        popup->SetFrame({0, 0, 160, 24});
        popup->AddItem(u"");
        popup->SetReportsOpening(reports);
        std::vector<int> kinds;
        // The callback belongs to the popup, so it captures a plain pointer to it. A shared
        // pointer would make the popup own itself and never be freed.
        popup->NotifyWhenChanged([&, node = popup.get()](UI_ControlChangedMessage* m) {
            kinds.push_back(m->kind);
            if (m->kind != kChangeOpening)
                return;
            // As many items as before the second time, other texts.
            node->RemoveAllItems();
            // The kind has been pushed already, so the size is 1 in the first round and 2 in the
            // second. Both rounds give two items, so a widget that refreshed its list only when
            // the count changed would still show "Sans" in the second.
            node->AddItem(kinds.size() == 1 ? u"_sans" : u"_serif");
            node->AddItem(kinds.size() == 1 ? u"Sans" : u"Serif");
        });
        {
            // The inner block destroys the window and the combo in it while the popup is still
            // alive, so the widget goes before its node. The opposite order has a test of its own.
            QWidget window;
            window.resize(200, 60);
            auto* combo = dynamic_cast<QComboBox*>(MakeControlWidget(*popup, &window));
            ASSERT_NE(combo, nullptr);
            window.show();
            QApplication::processEvents();
            std::vector<std::string> shown;
            for (int round = 0; round < 2; ++round) {
                combo->showPopup();
                QApplication::processEvents();
                std::string texts;
                for (int i = 0; i < combo->count(); ++i)
                    texts += combo->itemText(i).toStdString() + ";";
                shown.push_back(texts);
                combo->hidePopup();
                QApplication::processEvents();
            }
            if (reports) {
                EXPECT_EQ(kinds, (std::vector<int>{kChangeOpening, kChangeOpening}));
                EXPECT_EQ(shown, (std::vector<std::string>{"_sans;Sans;", "_serif;Serif;"}));
            } else {
                EXPECT_TRUE(kinds.empty());
                // The silent popup keeps its single empty item. An empty text followed by the
                // separator gives ";" in both rounds.
                EXPECT_EQ(shown, (std::vector<std::string>{";", ";"}));
            }
        }
    }
}

// The widget of a control whose node went first (a tree's cell editor is
// freed while its widget waits for the event loop to delete it): keys
// typed into it, its losing the focus and its deletion leave the node's
// storage alone.
TEST(QtControlPeers, AWidgetWhoseNodeWentFirstNeverTouchesItAgain)
{
    using namespace nubraui::controls;
    // Large enough for each of the control types built below, which the assertion checks at
    // compile time. A type that outgrows it stops the build instead of writing past the buffer.
    constexpr size_t kStorage = 4096;
    static_assert(sizeof(UI_TextEdit) <= kStorage && sizeof(UI_TextButton) <= kStorage &&
                  sizeof(UI_StaticText) <= kStorage && sizeof(UI_View) <= kStorage);
    // Each entry builds its control in the memory it is given, so the test owns the storage and
    // can still look at it after the control is gone. The second entry is the same class as the
    // first in multi-line mode.
    const struct {
        const char* what;
        std::function<UI_View*(void*)> make;
    } cases[] = {
        {"a field", [](void* at) { return new (at) UI_TextEdit(); }},
        {"a multi-line field", [](void* at) { return new (at) UI_TextEdit(UI_TextEdit::kMultiLine); }},
        {"a button", [](void* at) { return new (at) UI_TextButton(u"OK"); }},
        {"a label", [](void* at) { return new (at) UI_StaticText(u"Name"); }},
        {"a drawn view", [](void* at) { return new (at) UI_View(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alignas(std::max_align_t) unsigned char storage[kStorage];
        QWidget window;
        window.resize(200, 60);
        UI_View* node = c.make(storage);
        node->SetFrame({0, 0, 160, 24});
        QWidget* widget = MakeControlWidget(*node, &window);
        ASSERT_NE(widget, nullptr);
        window.show();
        widget->setFocus();
        QApplication::processEvents();
        // Ends the node's life without giving up its memory. The pattern can be written only
        // afterwards, because the destructor itself may change these bytes.
        node->~UI_View();
        std::fill(std::begin(storage), std::end(storage), static_cast<unsigned char>(0x5A));
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(widget, &key);
        }
        // The widget was given the focus while its node was alive. Losing it now, then being
        // hidden and deleted, takes the widget through the steps in which it would normally report
        // back to the node.
        widget->clearFocus();
        widget->hide();
        widget->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // Any write through a leftover pointer to the node changes a byte of the pattern. Reads
        // leave no trace here, though one that followed a pointer made of 0x5A bytes would most
        // likely crash.
        EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0x5A; }))
            << "the widget wrote into the node it had lost";
    }
}

// A title of a tree's shown header dragged onto another column's place
// moves the tree's column there (its title and width go together, the
// header keeps showing the tree's order); a tree that does not allow it
// keeps its columns where they were.
TEST(QtTreeHeader, ADraggedTitleMovesTheColumnOnlyWhereMovingIsAllowed)
{
    using namespace nubraui::controls;
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "moving allowed" : "moving not allowed");
        auto tree = std::make_shared<UI_MultiColumnTree>(0, 18);
        tree->SetFrame({0, 0, 300, 120});
        // The widths add up to 240, so Name covers 0 to 100, Kind 100 to 180 and Size 180 to 240.
        // The positions of the drag further down rest on these numbers.
        for (float width : {100.0f, 80.0f, 60.0f})
            tree->AddColumn(width);
        UI_MultiColumnTreeHeaderRow* header = tree->CreateHeaderRow();
        const char16_t* titles[] = {u"Name", u"Kind", u"Size"};
        for (uint32_t column = 0; column < 3; ++column)
            header->SetColumnTitle(header->GetColumnAt(column), titles[column]);
        // This value stands for the column itself and not for its place, so it can be used after
        // the drag to ask where the column has gone.
        const uint32_t name = header->GetColumnAt(0);
        header->SetShown(true);
        header->SetAllowUserColumnMove(allowed);

        QWidget window;
        window.resize(320, 140);
        MakeControlWidget(*tree, &window);
        window.show();
        QApplication::processEvents();
        auto* shown = window.findChild<QHeaderView*>(QStringLiteral("treeHeader"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->sectionsMovable(), allowed);

        // "Name" pressed at its middle and dragged past the middle of "Size".
        QWidget* target = shown->viewport();
        const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
            const QPointF at(x, shown->height() / 2);
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, 50, Qt::LeftButton);
        // Moves in steps of 10 from 60 to 230, as a real pointer would, so the header can
        // recognise the start of a drag. The end at 230 lies beyond 210, the middle of Size, which
        // puts Name in the last place.
        for (int x = 60; x <= 230; x += 10)
            send(QEvent::MouseMove, x, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, 230, Qt::NoButton);
        QApplication::processEvents();

        // Taking Name from place 0 to place 2 shifts the other two down by one. The widths move
        // with the titles, from 100, 80, 60 to 80, 60, 100.
        const std::vector<std::u16string> order =
            allowed ? std::vector<std::u16string>{u"Kind", u"Size", u"Name"}
                    : std::vector<std::u16string>{u"Name", u"Kind", u"Size"};
        const std::vector<float> widths = allowed ? std::vector<float>{80, 60, 100} : std::vector<float>{100, 80, 60};
        EXPECT_EQ(header->GetIndexOfColumn(name), allowed ? 2 : 0);
        for (uint32_t column = 0; column < 3; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(header->GetColumnTitle(header->GetColumnAt(column)), order[column]);
            EXPECT_EQ(tree->GetColumnWidth(column), widths[column]);
            const int section = static_cast<int>(column);
            EXPECT_EQ(shown->model()->headerData(section, Qt::Horizontal).toString().toStdU16String(), order[column]);
            // A QHeaderView normally records a drag as a mapping from logical to visual places.
            // Here the tree itself is reordered, so the header must end with no mapping of its
            // own, or the move would be applied twice.
            EXPECT_EQ(shown->visualIndex(section), section) << "the header shows the tree's order";
            EXPECT_EQ(shown->sectionSize(section), static_cast<int>(widths[column]));
        }
    }
}

// On a display (under Xvfb, in a process of its own): a press on an
// editable combo box whose popup reports its opening shows, in the list
// window the platform opens, the items its owner fills in as it opens, and
// a press on an entry chooses it.
TEST(QtPopupPeerOnADisplay, APressOnTheComboShowsTheItemsFilledInAsItOpens)
{
    // Has to match the suite and test name of this very test, since the child process is started
    // with it as its filter. It must be changed along with the test's name.
    const char* const name = "QtPopupPeerOnADisplay.APressOnTheComboShowsTheItemsFilledInAsItOpens";
    // The child is given the folder its screen grab goes to.
    const char* shots = std::getenv("KESTO_POPUP_ON_DISPLAY");
    // Without the variable this is the parent run: it starts the child, judges its output and
    // returns. With it, this is the child, which goes on to the actual test below.
    if (!shots) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
        const char* root = std::getenv("KESTO_TEST_ROOT");
        ASSERT_NE(root, nullptr);
        const std::filesystem::path log = std::filesystem::path(root) / "popup-on-display.log";
        // The child is the running executable, found through /proc/self/exe, under a virtual X
        // server with a free display number. Its Qt is told to use the xcb platform, and both
        // output streams go to the log so that a failure can be shown in the parent.
        const std::string command = "xvfb-run -a -s '-screen 0 640x480x24' env QT_QPA_PLATFORM=xcb "
                                    "KESTO_POPUP_ON_DISPLAY='" + std::string(root) + "' '" +
                                    std::filesystem::read_symlink("/proc/self/exe").string() +
                                    "' --gtest_filter=" + name + " > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(status, 0) << output;
        // The exit status alone is not enough, because a filter that matches nothing can also end
        // with 0. The output must say that one test passed.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    using namespace nubraui::controls;
    // Confirms that the child really runs on X11. On another platform the steps below would not
    // test the window the display opens.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto popup = std::make_shared<UI_Popup>(1, false);
    popup->SetFrame({0, 0, 160, 24});
    popup->AddItem(u"");
    popup->SetReportsOpening(true);
    std::vector<int> kinds;
    popup->NotifyWhenChanged([&, node = popup.get()](UI_ControlChangedMessage* m) {
        kinds.push_back(m->kind);
        // Other kinds of message are recorded but do not refill the list. Refilling when a
        // selection is reported would throw away the very items the choice was made from.
        if (m->kind != kChangeOpening)
            return;
        node->RemoveAllItems();
        for (const char16_t* item : {u"_sans", u"_serif", u"_typewriter"})
            node->AddItem(item);
    });
    // An X server answers in its own time, so the test waits for a condition and not for a fixed
    // period. It gives up after 300 rounds, each with a sleep of 10 ms, and returns the
    // condition's final answer.
    auto settleUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        return done();
    };
    QWidget window;
    window.resize(240, 160);
    auto* combo = dynamic_cast<QComboBox*>(MakeControlWidget(*popup, &window));
    ASSERT_NE(combo, nullptr);
    window.show();
    // A widget has no window handle until its native window is created, so the handle is tested
    // before it is asked whether it is exposed.
    ASSERT_TRUE(settleUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    // A press on the arrow, as the window system hands it to the combo.
    const QPoint arrow(combo->width() - 6, combo->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, combo->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(combo, &press);
    // The view of a combo box sits in a container that is a window of its own, so window() gives
    // the list's window and not the one holding the combo.
    QWidget* list = combo->view() ? combo->view()->window() : nullptr;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settleUntil([&] { return list->isVisible() && list->windowHandle() && list->windowHandle()->isExposed(); }))
        << "the list opens in a window of its own";
    EXPECT_EQ(kinds, (std::vector<int>{kChangeOpening}));
    // Asserted, because the following lines use row 1 and would otherwise work with an invalid
    // index.
    ASSERT_EQ(combo->view()->model()->rowCount(), 3);
    EXPECT_EQ(combo->view()->model()->index(1, 0).data().toString(), QStringLiteral("_serif"));
    // The model holding the items is not proof that they can be seen. The middle of the second row
    // has to lie within the visible part of the list as well.
    const QRect second = combo->view()->visualRect(combo->view()->model()->index(1, 0));
    EXPECT_TRUE(second.isValid() && combo->view()->viewport()->rect().contains(second.center()))
        << "the filled-in entries are what the list shows";
    // The picture is for a person to look at; no check depends on it or on its being saved.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QString::fromStdString(
            (std::filesystem::path(shots) / "popup-on-display.png").string()));

    // The second entry under the pointer, then Return, chooses it.
    combo->view()->setCurrentIndex(combo->view()->model()->index(1, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo->view(), &enter);
    ASSERT_TRUE(settleUntil([&] { return !list->isVisible(); })) << "the list closes";
    EXPECT_EQ(popup->GetValueString(), u"_serif");
    // Searches for the message instead of comparing the whole list, so further messages sent along
    // with the choice do not matter.
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kChangeSelection), kinds.end());
}
