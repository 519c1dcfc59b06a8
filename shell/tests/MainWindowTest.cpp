// The main window on the Qt front, offscreen: the menus exist, and File > New
// adds "Untitled-1" to the Window menu.
#include "nubraui/QtFront.h"
#include "shell/App.h"

#include "Localization/Localizer.h"
#include "ShellTestSupport.h"
#include "Utility/Language.h"
#include "orrin/Commands.h"

#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// Goes by the menu's own title rather than the action's text, and passes over actions that carry
// no menu. A title that is not there gives null, so callers assert the result before they use it.
QMenu* FindMenu(QMainWindow* window, const QString& title)
{
    for (QAction* action : window->menuBar()->actions()) {
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    }
    return nullptr;
}

QAction* FindAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The texts come in menu order with separators left out, so a caller can test whether an item is
// listed without knowing its position.
QStringList Texts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

TEST(MainWindowTest, MenusExistAndFileNewListsUntitledInTheWindowMenu)
{
    // Qt needs argc and argv to stay valid for as long as its application object lives, so they
    // are static and outlast the toolkit built on them.
    static int argc = 1;
    static char name[] = "kesto_shell_ui_tests";
    static char* argv[] = {name, nullptr};
    // Destruction runs in reverse: the app goes first, then the front it was given a pointer to,
    // then the toolkit. Declared in another order, the app could outlive the front.
    nubraui::Toolkit toolkit(argc, argv);
    nubraui::QtFront front;
    kestopro::App app;
    app.SetUIFront(&front);
    app.Initialize();

    QMainWindow* window = front.GetMainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kesto Pro"));
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles << action->text();
    // List equality covers order and count too, so a menu added, dropped or moved fails here.
    EXPECT_EQ(titles, (QStringList{"Kesto Pro", "File", "Edit", "View", "Insert", "Modify", "Text", "Commands",
                                   "Control", "Debug", "Window", "Help"}));

    QMenu* file = FindMenu(window, QStringLiteral("File"));
    QMenu* windowMenu = FindMenu(window, QStringLiteral("Window"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(windowMenu);
    // The menu is never opened on a screen, so its aboutToShow signal is emitted by hand before
    // the states of its items are read.
    Q_EMIT file->aboutToShow();
    QAction* newItem = FindAction(file, QStringLiteral("New..."));
    QAction* closeItem = FindAction(file, QStringLiteral("Close"));
    ASSERT_TRUE(newItem);
    ASSERT_TRUE(closeItem);
    EXPECT_TRUE(newItem->isEnabled());
    // No document is open yet, so Close must be disabled; the same check is made the other way
    // round once New has run.
    EXPECT_FALSE(closeItem->isEnabled());
    // The command table's shortcuts are the actions' key sequences.
    EXPECT_EQ(newItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(closeItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    Q_EMIT windowMenu->aboutToShow();
    EXPECT_FALSE(Texts(windowMenu).contains(QStringLiteral("Untitled-1")));

    newItem->trigger();
    // The exit is posted from inside a posted call, so it enters the queue one round late. Work
    // that New posts gets a turn before the loop ends; a single post would leave less room for it.
    app.PostToEventLoop([&] { app.PostToEventLoop([&] { front.ExitEventLoop(); }); });
    app.RunEventLoop();

    Q_EMIT windowMenu->aboutToShow();
    const QStringList listed = Texts(windowMenu);
    ASSERT_TRUE(listed.contains(QStringLiteral("Untitled-1"))) << listed.join(", ").toStdString();
    // FindAction can be dereferenced here because the assertion above has already ended the test
    // if the item is missing.
    EXPECT_TRUE(FindAction(windowMenu, QStringLiteral("Untitled-1"))->isChecked());
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(FindAction(file, QStringLiteral("Close"))->isEnabled());

    // File > Close empties the list again; closing the window asks to quit.
    FindAction(file, QStringLiteral("Close"))->trigger();
    app.PostToEventLoop([&] { app.PostToEventLoop([&] { front.ExitEventLoop(); }); });
    app.RunEventLoop();
    Q_EMIT windowMenu->aboutToShow();
    EXPECT_FALSE(Texts(windowMenu).contains(QStringLiteral("Untitled-1")));
    window->close();
    app.RunEventLoop(); // ends through the quit request
    // The window is still visible after the close request and the end of the loop, so close()
    // itself must not hide it; the shutdown is left to TerminateApplication.
    EXPECT_TRUE(window->isVisible());
    app.TerminateApplication();
}

TEST(MainWindowTest, TheMenuBarShowsTheDictionaryTextOfAMenuKey)
{
    // An application folder whose English dictionary answers the File menu's
    // key with a text of its own.
    const std::filesystem::path appDir = kestotest::ScratchFolder("dictionary-appdir");
    // The dictionary has a line for File alone. Edit has none and must keep its usual text, which
    // is checked below.
    kestotest::MakeFile(appDir / "en_US" / "ks_dictionary.dat", "$$$/Menu/File=Archive\n");
    // The language picker is one instance for the whole process, so its locale is kept here and
    // put back at the end for the tests that follow.
    const CString previousLocale = LangPicker::GetInstance().GetUILocale();
    LangPicker::GetInstance().SetUILocale(CString::FromUtf8("en_US"));
    // Set before the app is initialized, with 1 to replace a value already in the environment.
    setenv("KESTO_APP_DIR", appDir.c_str(), 1);

    static int argc = 1;
    static char name[] = "kesto_shell_ui_tests";
    static char* argv[] = {name, nullptr};
    {
        // The inner block destroys the app, front and toolkit before the environment variable,
        // localizer and locale they ran with are taken away.
        nubraui::Toolkit toolkit(argc, argv);
        nubraui::QtFront front;
        kestopro::App app;
        app.SetUIFront(&front);
        app.Initialize();
        QMainWindow* window = front.GetMainWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(FindMenu(window, QStringLiteral("Archive")));
        // Looking for the old title as well shows that the text was replaced, not that a second
        // menu was added.
        EXPECT_FALSE(FindMenu(window, QStringLiteral("File")));
        EXPECT_TRUE(FindMenu(window, QStringLiteral("Edit")));
        app.TerminateApplication();
    }
    unsetenv("KESTO_APP_DIR");
    kestopro::UninstallLocalizer();
    LangPicker::GetInstance().SetUILocale(previousLocale);
}

} // namespace
