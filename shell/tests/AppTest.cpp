/*
 * Drives the application object in this process: the fixture supplies the application, a headless
 * front and a report stream, commands are run by name or through the router by id, and scripted
 * handlers answer the questions. Time passes only when the manual timer backend is advanced. With
 * KESTO_PROGRAM defined, a second group starts the built program as a process of its own and reads
 * the saved documents back. Much of the state is process-wide (handlers, preferences, settings,
 * the standard error buffer), so a test that changes it for its own purpose puts it back before
 * its locals go.
 */
#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "AppDocuments/KsDocument.h"
#include "shell/App.h"
#include "AppDocuments/TextDocument.h"
#include "AppFramework/SketchDocStage.h"
#include "AppFramework/SketchDocKinds.h"

#include "JavaScript/Interp/JSInterp.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/KestoXKS.h"
#include "ExtensionInstaller/ExtensionInstaller.h"
#include "Utility/HarrowbyIdler.h"
#include "Utility/Language.h"
#include "services/messaging/ConnectorAppInfo.h"
#include "services/messaging/PCDConnector.h"
#include "AppFramework/SketchDoc.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/URI.h"

#include "ShellTestSupport.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "orrin/Timers.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/Console.h"
#include "revozodod/UTF.h"
#include "ASCompilerShared/AsKeywords.h"
#include "SWFExport/ExportFont.h"
#include "FontManagement/FontManager.h"
#include "Preferences/KSPreferences.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "SWFExport/SwfTagCache.h"
#include "AppMessages/Messages.h"
#include "AppResources/ResourceManager.h"
#include "AppDocuments/SketchViewPanelHost.h"
#include "AppMessages/AppDocuments.h"
#include "FindReplace/FindReplaceManager.h"
#include "AppDocuments/KsDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>
#include <sys/wait.h>
#include <iostream>
#include <sstream>

using namespace kestopro;
using kestotest::AppFixture;
using kestotest::U16;
using orrin::uisupport::CommandRouter;
using orrin::uisupport::EnablementParms;
using orrin::uisupport::ManualTimerBackend;
using revozodod::filesupport::File;
using revozodod::utility::UTF8to16;

namespace {

using AppTest = AppFixture;

TEST_F(AppTest, ConstructionReservesIdsAndLimits)
{
    EXPECT_EQ(App::GetApp(), app.get());
    EXPECT_GE(app->GetFirstWindowListCommandID(), orrin::uisupport::kFirstSyntheticCommandID);
    EXPECT_EQ(CommandRouter::Get().GetAutoDisableFrom(), kFirstNamedCommandID);
    EXPECT_EQ(app->GetRecentFilesLimit(), 10u);
    // A second application's synthetic ids do not overlap the first's.
    App other;
    // The window list takes a block of kWindowListSize ids from its first one. The second
    // application's block has to start after the whole of the first, or one command id would stand
    // for a window in both applications.
    EXPECT_GE(other.GetFirstWindowListCommandID(), app->GetFirstWindowListCommandID() + kWindowListSize);
}

TEST_F(AppTest, TheFirstApplicationIsTheOneTheAreasBelowReachUntilItGoes)
{
    EXPECT_EQ(Application::Get(), app.get());
    {
        // The second application neither takes the place when it is made nor clears it when it
        // goes. A destructor that set the pointer to null without looking whose it is would fail
        // the check after this block.
        App other;
        EXPECT_EQ(Application::Get(), app.get());
    }
    EXPECT_EQ(Application::Get(), app.get());
    // The fixture's application is destroyed early, inside the test, because both accessors must
    // answer null once the registered application is gone.
    app.reset();
    EXPECT_EQ(Application::Get(), nullptr);
    EXPECT_EQ(App::GetApp(), nullptr);
}

TEST_F(AppTest, StartUpShowsTheMainWindowWithTheMenus)
{
    ASSERT_TRUE(front.WasMainWindowShown());
    EXPECT_EQ(front.GetMainWindowTitle(), u"Kesto Pro");
    std::vector<std::u16string> titles;
    for (const auto& menu : front.GetMenuBar())
        titles.push_back(menu->GetTitle());
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Kesto Pro", u"File", u"Edit", u"View", u"Insert", u"Modify",
                                                    u"Text", u"Commands", u"Control", u"Debug", u"Window", u"Help"}));
    // Every command the menus name is known to the registry.
    std::vector<std::shared_ptr<orrin::uisupport::Menu>> stack(front.GetMenuBar());
    // The menus are walked with a stack of their own: a menu is taken off, its submenus are pushed
    // and its named commands are counted. The count shows afterwards that the walk really went
    // through the menus, since an empty menu bar would otherwise pass without a single check.
    int items = 0;
    while (!stack.empty()) {
        auto menu = stack.back();
        stack.pop_back();
        for (int i = 0; i < menu->GetItemCount(); ++i) {
            const auto& item = menu->GetItem(i);
            if (item.submenu)
                stack.push_back(item.submenu);
            else if (item.kind == orrin::uisupport::MenuItem::Kind::kCommand && !item.commandName.empty()) {
                ++items;
                EXPECT_NE(item.commandID, 0) << revozodod::utility::UTF16to8(item.commandName);
            }
        }
    }
    EXPECT_GT(items, 250);
    for (const char* name : {"Edit.DeselectAll", "File.CloseAll", "File.New", "File.Publish", "Modify.BreakApart",
                             "Window.Library", "Control.Play", "Control.Rewind", "Control.StepBackwardOneFrame",
                             "Control.StepForwardOneFrame", "Control.GoToEnd", "Goto.Scene", "Window.CodeSnippets",
                             "Window.Quendry", "Kestopro.FontMapping"}) {
        const int id = app->CommandID(name);
        EXPECT_GT(id, 0) << name;
        EXPECT_LT(id, 33300) << name;
    }
    // The Goto menu keeps its six fixed items, the scene item last.
    auto go = app->GetGotoMenu();
    ASSERT_TRUE(go);
    ASSERT_EQ(go->GetItemCount(), 6);
    EXPECT_EQ(go->GetItemCommand(5), app->CommandID("Goto.Scene"));
    EXPECT_TRUE(app->GetMenu(u"TextSizeMenu"));
    // Text > Size lists its sizes by number, Style and Align in their own order.
    const struct {
        const char16_t* menu;
        std::vector<const char*> commands;
    } orders[] = {
        {u"TextSizeMenu",
         {"TextSize.Size8", "TextSize.Size9", "TextSize.Size10", "TextSize.Size11", "TextSize.Size12", "TextSize.Size14",
          "TextSize.Size18", "TextSize.Size24", "TextSize.Size36", "TextSize.Size48", "TextSize.Size72", "TextSize.Size96",
          "TextSize.Size120"}},
        {u"TextStyleMenu",
         {"TextStyle.FauxBold", "TextStyle.FauxItalic", "TextStyle.Bold", "TextStyle.Italic", "TextStyle.Subscript",
          "TextStyle.Superscript"}},
        {u"TextAlignMenu", {"TextAlign.Left", "TextAlign.Right", "TextAlign.Center", "TextAlign.Justify"}},
    };
    for (const auto& order : orders) {
        auto menu = app->GetMenu(order.menu);
        ASSERT_TRUE(menu);
        // The sizes are compared with an ASSERT so that the loop below does not ask a shorter menu
        // for items it does not have.
        ASSERT_EQ(menu->GetItemCount(), static_cast<int>(order.commands.size()));
        for (size_t i = 0; i < order.commands.size(); ++i) {
            EXPECT_EQ(menu->GetItemCommand(static_cast<int>(i)), app->CommandID(order.commands[i])) << order.commands[i];
        }
    }
    EXPECT_TRUE(app->GetMenu(u"FontMenu"));
    EXPECT_TRUE(app->GetWSMenu());
}

// Text > Font is filled at start-up on the menu thread, and the menu the
// user interface reads takes the items on the main thread when it first
// shows: the generic fonts, a separator, the installed families.
TEST_F(AppTest, TheFontMenuIsFilledAtStartUpAndTakenWhenItShows)
{
    auto menu = app->GetMenu(u"FontMenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->GetItemCount(), 0) << "the menu thread fills a menu of its own";
    auto* fonts = FontaroFontManager::GetInstance();
    ASSERT_NE(fonts, nullptr);
    // Showing the menu is the moment at which the main thread takes over the items, so the count
    // may be 0 before this call and must be above 1 after it.
    menu->WillShow();
    ASSERT_GT(menu->GetItemCount(), 1);
    EXPECT_EQ(menu->GetItemText(0), u"_sans");
    // An item's command belongs to the font family and not to its place in the menu. The expected
    // id is reached by name, then font, then family, then the family's menu id.
    EXPECT_EQ(menu->GetItemCommand(0),
              int32_t(fonts->GetFontFamilyMenuID(fonts->FindFamilyForFont(fonts->LookupFont(u"_sans")))));
    // The loop ends at the first separator. If there is none the value stays at -1 and fails the
    // check below; three generic fonts at 0, 1 and 2 put the separator at 3, the smallest place
    // accepted.
    int separator = -1;
    for (int i = 0; i < menu->GetItemCount() && separator < 0; ++i)
        if (menu->GetItem(i).kind == orrin::uisupport::MenuItem::Kind::kSeparator)
            separator = i;
    EXPECT_GE(separator, 3) << "after the generic fonts";
    const int count = menu->GetItemCount();
    menu->WillShow();
    EXPECT_EQ(menu->GetItemCount(), count) << "taken once";
}

// A plain font manager made before the application started (a lower area
// asking for the fonts first, as tests of those areas do) gives way to the
// application's own, whose font menu fills.
class AppAfterAPlainFontManager : public kestotest::AppFixture {
protected:
    void SetUp() override
    {
        // The order makes the case: the existing manager is deleted, a plain one is made through
        // the base class, and only then does the fixture start the application. With the fixture
        // first, the application would not meet a plain manager when it starts.
        FontaroFontManagerBase::DeleteInstance();
        ASSERT_TRUE(FontaroFontManagerBase::GetInstance());
        kestotest::AppFixture::SetUp();
    }
};

TEST_F(AppAfterAPlainFontManager, TheApplicationStartsWithAFontManagerOfItsOwn)
{
    ASSERT_NE(FontaroFontManager::GetInstance(), nullptr);
    auto menu = app->GetMenu(u"FontMenu");
    ASSERT_TRUE(menu);
    menu->WillShow();
    EXPECT_GT(menu->GetItemCount(), 1);
}

// Coming to the front, the application asks whether the font menus are out
// of date; a changed font name language makes them so, once.
TEST_F(AppTest, ComingToTheFrontTheFontMenusAreCheckedForChanges)
{
    auto* fonts = FontaroFontManager::GetInstance();
    ASSERT_NE(fonts, nullptr);
    // Asking once before the listener is added takes any change still pending, so that the counts
    // below come from the two changes of the preference and nothing earlier.
    fonts->FontMenuDirty();
    int heard = 0;
    struct Heard : orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&> {
        // The counter is held by reference and lives in the test's body, so it can be read there
        // after each activation.
        explicit Heard(int& count) : count(count) {}
        void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage&) override { ++count; }
        int& count;
    } listener(heard);
    ksadocmodel::messaging::GetFontsChangedMessageBroadcaster().AddListener(listener);
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", true);
    // The argument 0 means coming to the front and 1 going to the back, the reverse of what a flag
    // named for activation suggests. Only the first kind checks the fonts.
    app->NotifyAppActivation(0);
    EXPECT_EQ(heard, 1) << "the fonts changed";
    EXPECT_FALSE(fonts->FontMenuDirty()) << "the change was taken";
    app->NotifyAppActivation(1);
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", false);
    EXPECT_EQ(heard, 1) << "not on going to the back";
    app->NotifyAppActivation(0);
    EXPECT_EQ(heard, 2);
    // The broadcaster would otherwise go on calling a listener that ends with this test.
    ksadocmodel::messaging::GetFontsChangedMessageBroadcaster().RemoveListener(listener);
}

// The New Document dialog's document types, made at once: four kinds of
// drawing, each with its kind's stage size; two kinds of untitled script;
// the class dialog for a class or an interface; nothing for other types.
TEST_F(AppTest, EachNewDocumentTypeMakesItsKindOfDocumentAndLogsIt)
{
    kestotest::UsageEventRecorder events;
    std::vector<bool> classDialogs;
    // The runner stands in for the class dialog and only notes which of the two was asked for. It
    // holds a reference to the local list, so it is replaced by an empty one at the end of the
    // test.
    app->SetClassDialogRunner([&classDialogs](bool isInterface) { classDialogs.push_back(isInterface); });
    struct Case {
        int type;
        int drawingKind; // -1: a script document
        const char16_t* title;
        // Widths are in twips, 20 to the pixel: 11000 is a stage of 550 pixels, 9600 one of 480
        // and 12800 one of 640. For the script types the value is not read.
        int widthTwips;
    };
    const Case cases[] = {
        {0, CSketchDocKinds::kActionScript3, u"Untitled-1", 11000},
        {1, CSketchDocKinds::kDesktopApp, u"Untitled-2", 11000},
        {2, CSketchDocKinds::kAppAndroid, u"Untitled-3", 9600},
        {3, CSketchDocKinds::kAppIOS, u"Untitled-4", 12800},
        {4, -1, u"Script-1", 0},
        {5, -1, u"Script-2", 0},
    };
    for (const Case& c : cases) {
        BaseDocument* made = app->CreateNewDocument(c.type);
        ASSERT_TRUE(made) << c.type;
        EXPECT_EQ(app->GetActiveDocument(), made) << c.type;
        EXPECT_EQ(made->GetTitle(), c.title) << c.type;
        auto* drawing = dynamic_cast<KsDocument*>(made);
        // Compares two yes-or-no answers, so it catches both a drawing type that makes something
        // else and a script type that makes a drawing.
        EXPECT_EQ(drawing != nullptr, c.drawingKind >= 0) << c.type;
        if (drawing) {
            EXPECT_EQ(static_cast<int>(drawing->GetSketchDoc()->GetSketchDocType()), c.drawingKind) << c.type;
            const SRECT paper = StageOf(*drawing->GetSketchDoc()).PaperBounds();
            EXPECT_EQ(paper.xmax - paper.xmin, c.widthTwips) << c.type;
        }
    }
    // These two calls check the exact classes and make two more script documents, which is why the
    // expected events further down name the AS and JSKS files twice.
    EXPECT_NE(dynamic_cast<ASDocument*>(app->CreateNewDocument(4)), nullptr);
    EXPECT_NE(dynamic_cast<JSKSDocument*>(app->CreateNewDocument(5)), nullptr);
    const std::size_t open = WindowListTitles().size();
    // Types 6 and 7 go to the dialog runner with false and true in turn and return no document.
    // The number of windows was taken just before, with the eight documents made so far, and must
    // not change.
    EXPECT_EQ(app->CreateNewDocument(6), nullptr);
    EXPECT_EQ(app->CreateNewDocument(7), nullptr);
    EXPECT_EQ(classDialogs, (std::vector<bool>{false, true}));
    for (int other : {-1, 8, 9})
        EXPECT_EQ(app->CreateNewDocument(other), nullptr) << other;
    EXPECT_EQ(WindowListTitles().size(), open) << "the dialogs and other types open no document";
    EXPECT_EQ(events.Names(),
              (std::vector<std::string>{"New AS3 Kesto Doc Created", "New Vaylo Kesto Doc Created",
                                        "New Vaylo for Android Kesto Doc Created", "New iPhone Kesto Doc Created",
                                        "New AS text file Created", "New JSKS text file Created",
                                        "New AS text file Created", "New JSKS text file Created"}));
    app->SetClassDialogRunner({});
}

TEST_F(AppTest, FileNewMakesUntitledDocumentsThatTheWindowMenuLists)
{
    // Notes the title of the document behind each announced view. A message without a view means
    // that no document is active any more and is noted as "(none)".
    struct Activations : orrin::messaging::Listener<DocumentViewActivationChangedMessage const&> {
        std::vector<std::u16string> seen;
        void ListenToMessage(DocumentViewActivationChangedMessage const& m) override
        {
            seen.push_back(m.GetView() ? m.GetView()->GetDocument().GetTitle() : u"(none)");
        }
    } activations;
    app->RegisterForDocumentViewActivationChangedMessage(activations);

    EXPECT_TRUE(RunCommand("File.New"));
    EXPECT_TRUE(RunCommand("File.New"));
    EXPECT_EQ(WindowListTitles(), (std::vector<std::u16string>{u"Untitled-1", u"Untitled-2"}));
    ASSERT_TRUE(app->GetActiveDocument());
    EXPECT_EQ(app->GetActiveDocument()->GetTitle(), u"Untitled-2");
    EXPECT_EQ(app->GetActiveKsDocument(), app->GetActiveDocument());

    // The window list's enabler checks the active document; choosing an item activates it.
    const int first = app->GetFirstWindowListCommandID();
    // Two documents are open, so the third id belongs to an empty slot of the list. The handler
    // still answers for it, but as disabled; the check mark is on index 1, the document made last.
    for (int i = 0; i < 3; ++i) {
        EnablementParms parms;
        parms.commandID = first + i;
        EXPECT_TRUE(CommandRouter::Get().UpdateEnablement(parms));
        EXPECT_EQ(parms.enabled, i < 2);
        EXPECT_EQ(parms.checked, i == 1);
    }
    EXPECT_TRUE(CommandRouter::Get().HandleCommand(first));
    EXPECT_EQ(app->GetActiveDocument()->GetTitle(), u"Untitled-1");

    // File > Close closes the active one; the other comes to the front.
    EXPECT_TRUE(RunCommand("File.Close"));
    EXPECT_EQ(WindowListTitles(), (std::vector<std::u16string>{u"Untitled-2"}));
    EXPECT_TRUE(RunCommand("File.Close"));
    EXPECT_TRUE(WindowListTitles().empty());
    EXPECT_EQ(app->GetActiveDocument(), nullptr);
    // The announcements in turn: the first document made, the second made, the first chosen from
    // the window list, the second coming forward when the first closes, and none after the last
    // close.
    EXPECT_EQ(activations.seen, (std::vector<std::u16string>{u"Untitled-1", u"Untitled-2", u"Untitled-1",
                                                              u"Untitled-2", u"(none)"}));
    // Titles keep counting.
    EXPECT_TRUE(RunCommand("File.New"));
    // Both earlier documents are closed by now, yet the number goes on to 3: the counter follows
    // the documents made in the session and not those still open.
    EXPECT_EQ(WindowListTitles(), (std::vector<std::u16string>{u"Untitled-3"}));
    app->UnregisterForDocumentViewActivationChangedMessage(activations);
}

TEST_F(AppTest, DocumentCommandsAreDisabledWithoutDocuments)
{
    for (const char* name : {"File.Close", "File.CloseAll", "File.Save", "File.SaveAll", "File.New"}) {
        SCOPED_TRACE(name);
        EnablementParms parms;
        parms.commandID = app->CommandID(name);
        // Enabled is set beforehand so that the handler has to clear it itself; a handler that
        // answered without deciding would leave File.Close enabled and fail here.
        parms.enabled = true;
        EXPECT_TRUE(CommandRouter::Get().UpdateEnablement(parms));
        EXPECT_EQ(parms.enabled, std::string(name) == "File.New");
    }
}

// Every menu item whose command no handler answers for shows disabled, so
// no item is enabled that does nothing; About is answered and shows the
// application's name and version.
TEST_F(AppTest, MenuItemsWithoutAHandlerAreDisabledAndAboutShowsTheVersion)
{
    std::vector<std::shared_ptr<orrin::uisupport::Menu>> stack(front.GetMenuBar());
    int unanswered = 0;
    while (!stack.empty()) {
        auto menu = stack.back();
        stack.pop_back();
        for (int i = 0; i < menu->GetItemCount(); ++i) {
            const auto& item = menu->GetItem(i);
            if (item.submenu) {
                stack.push_back(item.submenu);
                continue;
            }
            if (item.kind != orrin::uisupport::MenuItem::Kind::kCommand || item.commandID == 0)
                continue;
            EnablementParms parms;
            parms.commandID = item.commandID;
            parms.enabled = true;
            // The router returns false when no handler answers for the id, and must have cleared
            // the enabled flag all the same. That is what keeps an unhandled item grey, since
            // nobody else decides about it.
            if (!CommandRouter::Get().UpdateEnablement(parms)) {
                ++unanswered;
                EXPECT_FALSE(parms.enabled) << revozodod::utility::UTF16to8(item.commandName);
            }
        }
    }
    // Without this the test would also pass if the walk met no unanswered item at all.
    EXPECT_GT(unanswered, 0);
    for (const char* name : {"Help.KestoHelp", "File.Publish", "File.PublishSettings", "Modify.Document",
                             "Insert.NewSymbol", "Window.DuplicateWindow", "Control.Play", "Modify.BreakApart"}) {
        SCOPED_TRACE(name);
        EnablementParms parms;
        parms.commandID = app->CommandID(name);
        parms.enabled = true;
        // The result is ignored on purpose of the check: with no document open these commands must
        // be disabled whether a handler turned them off or none answered.
        CommandRouter::Get().UpdateEnablement(parms);
        EXPECT_FALSE(parms.enabled);
    }

    EnablementParms about;
    about.commandID = app->CommandID("Help.About");
    EXPECT_TRUE(CommandRouter::Get().UpdateEnablement(about));
    EXPECT_TRUE(about.enabled);
    // The scripted handler takes the alert's text into a list, so the command can run without
    // anybody closing a box.
    kestotest::ScriptedAlertHandler alerts;
    EXPECT_TRUE(RunCommand("Help.About"));
    ASSERT_EQ(alerts.texts.size(), 1u);
    // Only the beginning of the text is fixed: the name, the version joined in from the macro at
    // compile time and a line break. What follows may change without touching this test.
    EXPECT_EQ(revozodod::utility::UTF16to8(alerts.texts[0]).rfind("Kesto Pro " KESTO_VERSION "\n", 0), 0u)
        << revozodod::utility::UTF16to8(alerts.texts[0]);
}

// Help > Manage Extensions where neither the extension manager is
// registered nor the installer service is there to install it: the user is
// told to install it.
TEST_F(AppTest, ManageExtensionsWithoutTheManagerOrItsInstallerSaysToInstallIt)
{
    // GetSettings returns a reference to shared settings, so a copy is taken by value here and
    // assigned back as the last step.
    const veyra::Settings saved = veyra::GetSettings();
    // The path points into a scratch folder where no service was put, so the installer cannot be
    // found even on a machine that has one.
    veyra::GetSettings().servicePath = (kestotest::ScratchFolder("noservice") / "Veyra").string();
    EnablementParms manage;
    manage.commandID = app->CommandID("Help.ManageExtensions");
    ASSERT_GT(manage.commandID, 0);
    EXPECT_TRUE(CommandRouter::Get().UpdateEnablement(manage));
    EXPECT_TRUE(manage.enabled);
    kestotest::ScriptedAlertHandler alerts;
    EXPECT_TRUE(RunCommand("Help.ManageExtensions"));
    EXPECT_EQ(alerts.texts, std::vector<std::u16string>{u"Install Corvane Sorvello to continue."});
    EXPECT_EQ(alerts.titles, std::vector<std::u16string>{u"Kesto Pro"});
    // The command above counts as handled although the manager could not be started; the reason is
    // visible only in the result of the direct call.
    EXPECT_EQ(app->ManageExtensions(), veyra::kNotFound);
    veyra::GetSettings() = saved;
}

// Help > Manage Extensions with the extension manager registered at the
// version asked for: the manager starts with the interface locale as its
// argument, the messaging it is found through started for it, and nothing
// is shown.
TEST_F(AppTest, ManageExtensionsStartsTheRegisteredManagerWithTheInterfaceLocale)
{
    namespace fs = std::filesystem;
    const fs::path folder = kestotest::ScratchFolder("manager");
    const veyra::Settings saved = veyra::GetSettings();
    veyra::GetSettings().servicePath = (folder / "noservice" / "Veyra").string();
    // The messaging endpoints' folder is short (socket paths are), and the
    // messaging starts afresh in it.
    CHarrowbyIdler::Get().Stop();
    // This has to be a writable array: mkdtemp replaces the six X characters in place, and the
    // folder's final name is then read from the same buffer.
    char runtime[] = "/tmp/kvl.XXXXXX";
    ASSERT_TRUE(mkdtemp(runtime));
    // The value is copied into a string before setenv is called, because the pointer from getenv
    // need not stay good once the variable is changed.
    const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtimeBefore ? runtimeBefore : "";
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    const CString localeBefore = LangPicker::GetInstance().GetUILocale();
    LangPicker::GetInstance().SetUILocale(CString(u"ja_JP"));

    // The manager: an application folder at version 7.0 whose program
    // writes down its arguments, registered under its specifier.
    const fs::path manager = folder / "Sorvello.app";
    fs::create_directories(manager);
    std::ofstream(manager / "Sorvello") << "#!/bin/sh\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                           "mv \"$0.part\" \"$0.args\"\n";
    fs::permissions(manager / "Sorvello", fs::perms::owner_all);
    std::ofstream(manager / "version") << "7.0\n";
    {
        // The connector lives in a block of its own: the record is stored under sorvello-7.0 and
        // the connection is closed again before the application looks the manager up.
        QvObjects::PCDConnector connector(QvObjects::SoString("kesto-13.0"), true, QvObjects::PCDConnector::kShared);
        QvObjects::HBConnectorAppInfo record;
        record.specifier.assign("sorvello-7.0");
        record.path.assign(manager.c_str());
        ASSERT_TRUE(connector.doRegisterApplication(record));
    }
    // The manager runs as a process of its own, so its file appears some time after the command
    // returns. The wait is at most 500 turns of 10 milliseconds, about 5 seconds, and an empty
    // result means that it did not start.
    auto arguments = [&]() -> std::optional<std::string> {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(manager / "Sorvello.args")) {
                std::ifstream in(manager / "Sorvello.args");
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    };

    kestotest::ScriptedAlertHandler alerts;
    EXPECT_TRUE(RunCommand("Help.ManageExtensions"));
    // One line means exactly one argument; a second argument would add a line of its own to the
    // text.
    EXPECT_EQ(arguments(), std::optional<std::string>("ja_JP\n"));
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_TRUE(CHarrowbyIdler::Get().IsStarted());
    // Without this the second wait would find the file of the first start at once and pass even if
    // the manager were not started again.
    fs::remove(manager / "Sorvello.args");
    EXPECT_EQ(app->ManageExtensions(), 0);
    EXPECT_EQ(arguments(), std::optional<std::string>("ja_JP\n"));

    // The messaging has its endpoints in the temporary runtime folder, so it is stopped before the
    // variable is put back and the folder removed.
    CHarrowbyIdler::Get().Stop();
    LangPicker::GetInstance().SetUILocale(localeBefore);
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    std::error_code error;
    fs::remove_all(runtime, error);
    veyra::GetSettings() = saved;
}

TEST_F(AppTest, RecentFilesAreKeptBetweenRuns)
{
    const auto folder = kestotest::ScratchFolder("recent");
    const auto older = kestotest::MakeFile(folder / "older.jsks");
    const auto newer = kestotest::MakeFile(folder / "newer.jsks");
    // The order of opening decides the order of the list: older.jsks goes in first, so newer.jsks
    // stands before it after the restart.
    for (const auto& path : {older, newer}) {
        File file(U16(path));
        app->OpenDocument(&file);
    }
    ASSERT_TRUE(app->CloseAllOpenDocuments(true));
    app->TerminateApplication();
    // The first application has to be gone before the next is made, because an application made
    // while another lives does not become the one that Application::Get returns. Terminating comes
    // before that, as at the end of a real run.
    app.reset();

    app = std::make_unique<App>();
    app->SetUIFront(&front);
    app->SetReportStream(&report);
    app->Initialize();
    std::vector<std::u16string> recent;
    app->GetRecentFilesList(recent);
    EXPECT_EQ(recent, (std::vector<std::u16string>{U16(newer), U16(older)}));
    auto menu = app->GetMenu(u"RecentFilesMenu");
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(menu->GetItemText(0), U16(newer));
    // The ids follow the places in the menu: item 0 has the first recent-file id and item 1 the
    // next one.
    EXPECT_EQ(menu->GetItemCommand(1), kFirstRecentFileCommandID + 1);
}

TEST_F(AppTest, OpenDocumentByExtensionOnceAndRecentFiles)
{
    const auto folder = kestotest::ScratchFolder("open");
    const auto script = kestotest::MakeFile(folder / "tool.jsks");
    const auto movie = kestotest::MakeFile(folder / "movie.swf");
    kestotest::MakeDrawingDocument(folder / "Scene" / "Scene.xks");

    File scriptFile(U16(script));
    BaseDocument* first = app->OpenDocument(&scriptFile);
    EXPECT_TRUE(first->IsJSKSDocument());
    File movieFile(U16(movie));
    EXPECT_TRUE(app->OpenDocument(&movieFile)->IsSwfDocument());
    File sceneFile(U16(folder / "Scene" / "Scene.xks"));
    EXPECT_TRUE(app->OpenDocument(&sceneFile)->IsKsDocument());
    // Opening an open file brings it to the front.
    EXPECT_EQ(app->OpenDocument(&scriptFile), first);
    EXPECT_EQ(app->GetActiveDocument(), first);
    EXPECT_EQ(app->GetDocuments().size(), 3u);
    // The path differs from the open one only in its capitals and still counts as open, so the
    // comparison ignores case. The second argument names a document to leave out, which is why the
    // next check, passing the document itself, answers false.
    EXPECT_TRUE(app->IsDocumentAlreadyOpen(U16(folder / "Scene" / "SCENE.xks"), nullptr));
    EXPECT_FALSE(
        app->IsDocumentAlreadyOpen(U16(folder / "Scene" / "Scene.xks"), app->GetBaseDocumentIfOpen(sceneFile)));

    File missing(U16(folder / "gone.xks"));
    // A failed opening throws and leaves nothing behind: the count of documents stays at 3, and
    // the missing path does not enter the recent files either.
    EXPECT_THROW(app->OpenDocument(&missing), DocumentOpenError);
    EXPECT_EQ(app->GetDocuments().size(), 3u);

    // The recent-files menu lists the paths, newest first, on ids 33800 up.
    auto recent = app->GetMenu(u"RecentFilesMenu");
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->GetItemCount(), 3);
    // The script was asked for again after the drawing was opened, yet the drawing is still on
    // top. Bringing an open document to the front does not move its path up the list.
    EXPECT_EQ(recent->GetItemText(0), U16(folder / "Scene" / "Scene.xks"));
    EXPECT_EQ(recent->GetItemCommand(0), 33800);
    EXPECT_EQ(recent->GetItemCommand(2), 33802);
    ASSERT_TRUE(app->CloseAllOpenDocuments(true));
    // The three ids run from 33800 for the drawing over the movie to 33802 for the script, the
    // oldest entry. After everything is closed, the last id has to open the script from its path
    // again.
    EXPECT_TRUE(CommandRouter::Get().HandleCommand(33802));
    ASSERT_TRUE(app->GetActiveDocument());
    EXPECT_EQ(app->GetActiveDocument()->GetPathName(), U16(script));
    EnablementParms parms;
    // The ten places of the list use 33800 to 33809, so this id lies just past them. It is still
    // answered for, but as disabled.
    parms.commandID = 33810;
    EXPECT_TRUE(CommandRouter::Get().UpdateEnablement(parms));
    EXPECT_FALSE(parms.enabled);
}

TEST_F(AppTest, RecentFilesKeepTen)
{
    const auto folder = kestotest::ScratchFolder("recent");
    const auto first = kestotest::MakeDrawingDocument(folder / "f0.ksa");
    // Twelve files pass through a list of ten: f11 ends up on top, f2 is the last one kept, and f0
    // and f1 have dropped out. The file f0 exists already, so the copying starts at 1; copying it
    // onto itself would fail.
    for (int i = 0; i < 12; ++i) {
        const auto path = folder / ("f" + std::to_string(i) + ".ksa");
        if (i > 0)
            std::filesystem::copy_file(first, path);
        File file(U16(path));
        app->OpenDocument(&file);
    }
    auto recent = app->GetMenu(u"RecentFilesMenu");
    ASSERT_EQ(recent->GetItemCount(), 10);
    EXPECT_EQ(recent->GetItemText(0), U16(folder / "f11.ksa"));
    EXPECT_EQ(recent->GetItemCommand(9), 33809);
}

// Documents whose close question and save the test scripts.
class ScriptedDocument : public kestotest::FakeDocument {
public:
    // A document without a file counts as untitled. The list is shared by reference between the
    // documents of a test, so the entries show the order in which they closed.
    ScriptedDocument(std::u16string title, std::vector<std::string>& log)
        : kestotest::FakeDocument(std::nullopt, title), m_log(log)
    {
    }
    // Reached only when the document really closes. A document that refuses leaves no entry, which
    // is how the tests tell a refusal from a close.
    void OnCloseDocument() override { m_log.push_back("closed " + revozodod::utility::UTF16to8(GetTitle())); }

private:
    std::vector<std::string>& m_log;
};

class CloseAllTest : public AppFixture {
protected:
    void Open(const char16_t* title, bool dirty)
    {
        // The application takes over ownership with the unique_ptr; the pointer kept here is only
        // for use and is valid until the document closes. Each document is made the active one, so
        // the one opened last stands in front.
        auto* document =
            static_cast<BaseDocument*>(app->AddDocument(std::make_unique<ScriptedDocument>(title, log)));
        document->SetDirty(dirty);
        app->SetActiveDocument(document);
    }
    std::vector<std::string> log;
    // The answers are used up in the order in which the questions come, so a test must list them
    // in the order of closing, last document first.
    kestotest::ScriptedAlertHandler alerts;
};

TEST_F(CloseAllTest, ClosesLastToFirstAndStopsAtTheFirstRefusal)
{
    Open(u"A", true);
    Open(u"B", true);
    Open(u"C", true);
    Open(u"D", false);
    // D closes without a question, C is told "No", B "Cancel": A is never asked.
    alerts.answers = {alertstyle::kAnswerNo, alertstyle::kAnswerCancel};
    EXPECT_FALSE(app->CloseAllOpenDocuments(true));
    EXPECT_EQ(log, (std::vector<std::string>{"closed D", "closed C"}));
    EXPECT_EQ(alerts.texts, (std::vector<std::u16string>{u"Save changes to \"C\"?", u"Save changes to \"B\"?"}));
    EXPECT_EQ(WindowListTitles(), (std::vector<std::u16string>{u"A", u"B"}));
    // The refusing document is the one in front.
    EXPECT_EQ(app->GetActiveDocument()->GetTitle(), u"B");
}

TEST_F(CloseAllTest, WithoutPromptEverythingIsDroppedUnasked)
{
    Open(u"A", true);
    Open(u"B", true);
    // With false nothing is asked, although both documents have changes, but the closing still
    // goes from the last to the first.
    EXPECT_TRUE(app->CloseAllOpenDocuments(false));
    EXPECT_EQ(log, (std::vector<std::string>{"closed B", "closed A"}));
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_FALSE(app->HasOpenDocument());
}

TEST_F(CloseAllTest, AnUntitledDocumentThatCannotBeSavedStaysOpen)
{
    Open(u"A", true);
    alerts.answers = {alertstyle::kAnswerYes}; // save, but no file name is given
    // The second argument is false here, so the question comes. The answer Yes leads to a save
    // that finds no file name, the save fails, and the close is given up rather than losing the
    // changes.
    EXPECT_FALSE(app->CloseSpecificDocument(app->GetActiveDocument(), false));
    EXPECT_TRUE(app->HasOpenDocument());
    EXPECT_TRUE(app->AreAnyDocumentsOpen(true));
    // With true the same document closes without a question and its changes are dropped, so no
    // further answer is needed in the list.
    EXPECT_TRUE(app->CloseSpecificDocument(app->GetActiveDocument(), true));
    EXPECT_FALSE(app->AreAnyDocumentsOpen(false));
}

TEST_F(CloseAllTest, SaveAllAsksEachDocumentAndFileClosesOnlyTheActive)
{
    const auto folder = kestotest::ScratchFolder("saveall");
    int chooserCalls = 0;
    // An empty result stands for a cancelled file dialog. Counting the calls shows that B is asked
    // for a name too, although it has no changes, because it has no file yet.
    app->SetSaveFileChooser([&](BaseDocument&) -> std::optional<File> {
        ++chooserCalls;
        return std::nullopt;
    });
    Open(u"A", true);
    Open(u"B", false);
    app->SaveAllOpenDocuments();
    EXPECT_EQ(chooserCalls, 2); // both are untitled
    // The cancelled dialog saved nothing, so A must keep its changes marked.
    EXPECT_TRUE(app->GetDocuments()[0]->DoIsDirty());
}

TEST_F(CloseAllTest, QuitAsksTheDocumentsAndACancelStopsIt)
{
    Open(u"A", true);
    Open(u"B", false);
    alerts.answers = {alertstyle::kAnswerCancel};
    // Closing goes from the back: B has no changes and closes at once, then A asks and is answered
    // Cancel. The quit is refused, but B stays closed, as the log shows.
    EXPECT_FALSE(app->DoAppCanQuit());
    EXPECT_EQ(log, (std::vector<std::string>{"closed B"}));
    // The second attempt finds only A, so one answer is enough; No drops its changes and the quit
    // may go on.
    alerts.answers = {alertstyle::kAnswerNo};
    EXPECT_TRUE(app->DoAppCanQuit());
    EXPECT_FALSE(app->HasOpenDocument());
}

TEST_F(AppTest, SaveAsRemembersTheOldPathWhileItRuns)
{
    // A document that already has a file. Its writing is replaced by a note of what the document
    // knows at that moment, and nothing reaches the disk, so the /d paths need not exist.
    struct Writing : kestotest::FakeDocument {
        Writing() : kestotest::FakeDocument(File(u"/d/old.xks"), u"") {}
        std::vector<std::u16string> oldPaths;
        bool Write(const File& file) override
        {
            // The old path is readable only while Save As is running, so it is noted from inside
            // the write. A write at another time would leave "outside" in the list.
            oldPaths.push_back(IsInSaveAs() ? GetOldFilePath() + u" -> " + file.FullPath() : u"outside");
            return true;
        }
    } document;
    document.SetDirty(true);
    // The chooser reads this variable by reference. The same chooser therefore gives a name in the
    // first half and, once the variable is reset, a cancelled dialog in the second.
    std::optional<File> answer = File(u"/d/new.xks");
    app->SetSaveFileChooser([&](BaseDocument& asked) -> std::optional<File> {
        EXPECT_EQ(&asked, &document);
        EXPECT_TRUE(asked.IsInSaveAs());
        return answer;
    });
    EXPECT_TRUE(document.SaveAs());
    EXPECT_EQ(document.oldPaths, std::vector<std::u16string>{u"/d/old.xks -> /d/new.xks"});
    EXPECT_EQ(document.GetPathName(), u"/d/new.xks");
    EXPECT_FALSE(document.DoIsDirty());
    EXPECT_FALSE(document.IsInSaveAs());
    EXPECT_TRUE(document.GetOldFilePath().empty());

    // A cancelled dialog writes nothing and keeps the file.
    answer.reset();
    document.SetDirty(true);
    EXPECT_FALSE(document.SaveAs());
    EXPECT_EQ(document.oldPaths.size(), 1u);
    EXPECT_EQ(document.GetPathName(), u"/d/new.xks");
    EXPECT_TRUE(document.DoIsDirty());
    EXPECT_TRUE(document.GetOldFilePath().empty());
}

TEST_F(AppTest, UnlinkMessageWhenADrawingDocumentCloses)
{
    struct Unlinks : orrin::messaging::Listener<messaging::UnlinkKsDocumentMessage const&> {
        std::vector<BaseDocument*> seen;
        void ListenToMessage(messaging::UnlinkKsDocumentMessage const& m) override { seen.push_back(m.document); }
    } unlinks;
    unlinks.ListenTo(messaging::GetUnlinkKsDocumentMessageBroadcaster());
    // A null file asks for a new untitled drawing.
    BaseDocument* document = app->OpenDocument(nullptr);
    EXPECT_TRUE(app->CloseSpecificDocument(document, false));
    // The document is gone by now. Only the values of the pointers are compared; following them
    // here would read freed memory.
    EXPECT_EQ(unlinks.seen, std::vector<BaseDocument*>{document});
}

// The layers below the shell read its documents, and Find and Replace walks
// them, through what the application installs as it starts.
TEST_F(AppTest, TheLayersBelowReachTheDocumentsThroughWhatTheApplicationInstalls)
{
    ASSERT_TRUE(RunCommand("File.New"));
    ASSERT_TRUE(RunCommand("File.New"));
    BaseDocument* active = app->GetActiveDocument();
    auto* drawing = dynamic_cast<KsDocument*>(app->GetActiveKsDocument());
    ASSERT_TRUE(active && drawing);
    // Starts from the general interface pointer, the form in which lower areas hold a document,
    // and has to come back to the same object.
    EXPECT_EQ(appdocuments::DocumentOf(static_cast<orrin::document::DocumentInterface*>(active)), active);
    EXPECT_TRUE(appdocuments::Is(active, appdocuments::Kind::kDrawing));
    EXPECT_FALSE(appdocuments::Is(active, appdocuments::Kind::kMovie));
    EXPECT_EQ(appdocuments::DrawingOf(active), drawing->GetSketchDoc());
    EXPECT_EQ(appdocuments::TitleOf(active), u"Untitled-2");

    const std::unique_ptr<kestoauth::FindReplaceEnvironment> environment =
        kestoauth::FindReplaceManager::MakeApplicationEnvironment();
    // Both lists are filled separately, one through the environment and one by the application
    // itself, and are compared with their order. The size is checked as well, since two empty
    // lists would be equal too.
    std::vector<BaseDocument*> open, expected;
    environment->GetOpenDocuments(open);
    app->GetAllOpenDocuments(expected);
    EXPECT_EQ(open.size(), 2u);
    EXPECT_EQ(open, expected);
    EXPECT_EQ(environment->GetActiveDocument(), active);
    EXPECT_EQ(environment->GetDrawing(active), drawing->GetSketchDoc());
}

TEST_F(AppTest, CommandLineModes)
{
    const auto folder = kestotest::ScratchFolder("cmdline");
    const std::u16string welcome = U16(kestotest::MakeDrawingDocument(folder / "Welcome" / "Welcome.xks"));
    // One row per command line. An empty list of opened documents can mean that nothing was opened
    // or that quitting closed it again, as in the row with --quit-after-load; the number of loop
    // runs tells whether the event loop was entered, and it is 0 for the test runs.
    const struct {
        const char* what;
        std::vector<std::u16string> arguments;
        bool unitTests;
        int loopRuns;
        int launchMode;
        int testRunMode;
        std::vector<std::u16string> opened;
        int exitStatus;
    } cases[] = {
        // The runner's answer is the exit status (here 1 for an odd count of arguments).
        {"unit tests", {u"kestopro", u"UnitTest", u"-path", u"/media", u"launch"}, true, 0, 0, 1, {}, 1},
        {"unit tests, any suffix", {u"kestopro", u"UnitTestsAll"}, true, 0, 0, 1, {}, 0},
                // Only the first argument selects the test run: here "UnitTest" is a
        // document, and there is no such file. In a window session that was
        // shown and the status is the quit's; without the window it fails.
        {"not first", {u"kestopro", u"-SilkTest", u"UnitTest"}, false, 1, 2, 2, {}, 0},
        {"a missing document without the window", {u"kestopro", u"--quit-after-load", u"UnitTest"}, false, 1, 0, 0,
         {}, 1},
        {"always run scripts", {u"kestopro", u"-AlwaysRunJSKS"}, false, 1, 1, 0, {}, 0},
        {"automation test", {u"kestopro", u"-SilkTest"}, false, 1, 2, 2, {}, 0},
        {"a document", {u"kestopro", welcome}, false, 1, 0, 0, {u"Welcome.xks"}, 0},
        {"quit after load: quitting closed it", {u"kestopro", welcome, u"--quit-after-load"}, false, 1, 0, 0, {}, 0},
        {"unknown option ignored", {u"kestopro", u"-Unknown"}, false, 1, 0, 0, {}, 0},
        // As another application launches this one: the values name no document.
        {"launched by another application",
         {u"kestopro", u"-specifier", u"kesto-13.0", u"-nostartupscreen", u"-instance", u"2", welcome}, false, 1, 0, 0,
         {u"Welcome.xks"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a front and an application of its own, so that modes, exit status and
        // documents cannot carry over from one to the next. The front is declared first and so
        // outlives the application that uses it.
        orrin::app::HeadlessFront caseFront;
        App caseApp;
        std::ostringstream out;
        caseApp.SetUIFront(&caseFront);
        caseApp.SetReportStream(&out);
        caseApp.Initialize();
        // Stays empty unless the runner is called, which is how the rows without a test run show
        // that it was left alone.
        std::vector<std::u16string> runnerArguments;
        caseApp.SetUnitTestRunner([&](const std::vector<std::u16string>& a) {
            runnerArguments = a;
            // The first row has five arguments with the program's name, and 5 % 2 gives the status
            // 1; the second has two and gives 0.
            return static_cast<int>(a.size() % 2);
        });
        caseApp.ProcessCommandLineParamsAndRunEventLoop(c.arguments);
        // The runner receives the whole list, with the program's name and the word that selected
        // the run still in it.
        EXPECT_EQ(runnerArguments, c.unitTests ? c.arguments : std::vector<std::u16string>{});
        EXPECT_EQ(caseFront.GetLoopRuns(), c.loopRuns);
        EXPECT_EQ(caseApp.GetLaunchMode(), c.launchMode);
        EXPECT_EQ(caseApp.GetTestRunMode(), c.testRunMode);
        std::vector<std::u16string> opened;
        for (const auto& d : caseApp.GetDocuments())
            opened.push_back(d->GetTitle());
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(caseApp.GetExitStatus(), c.exitStatus);
    }
}

TEST_F(AppTest, QuitAfterLoadReportsTheWindowMenuAndQuitsInOrder)
{
    const auto folder = kestotest::ScratchFolder("quitafterload");
    kestotest::MakeDrawingDocument(folder / "Welcome" / "Welcome.xks");
    kestotest::MakeFile(folder / "notes.txt");
    std::vector<std::string> log;
    // Registered in another order than the one expected below, where FontManager comes before
    // ScriptHost: the name of a step fixes its place, not the time of registering. The name is
    // captured by value because the loop variable changes with every turn.
    for (const char* step : {"ScriptHost", "FontManager", "JavaVirtualMachine"})
        app->GetTerminationHooks().Register(step, [&log, step] { log.push_back(step); });
    app->GetTerminationHooks().Register("UnregisterConsoleCommands", [&] {
        // Looks at the timers from inside the shutdown. This entry is expected first in the log,
        // so the timers have stopped before the other three steps run.
        log.push_back(ManualTimerBackend::Get().GetRunningCount() == 0 ? "timers stopped" : "timers running");
    });
    app->ProcessCommandLineParamsAndRunEventLoop(
        {u"kestopro", u"--quit-after-load", U16(folder / "Welcome" / "Welcome.xks"), U16(folder / "notes.txt")});
    EXPECT_FALSE(app->HasOpenDocument()); // quitting closed them
    // Opened files are reported with their full path, the window menu with the titles. The file
    // named last on the command line is the active one.
    EXPECT_EQ(report.str(), "Opened " + (folder / "Welcome" / "Welcome.xks").string() + "\nOpened " +
                                (folder / "notes.txt").string() + "\nWindow menu:\n  Welcome.xks\n  notes.txt (active)\n");
    app->TerminateApplication();
    app->TerminateApplication(); // once only
    EXPECT_EQ(log, (std::vector<std::string>{"timers stopped", "FontManager", "ScriptHost", "JavaVirtualMachine"}));
}

// Script files at launch run in their order with -AlwaysRunJSKS (a run
// without a window writes their output and messages to standard error and
// fails the exit status when one fails); otherwise they open in tabs.
TEST_F(AppTest, LaunchScriptsRunOnlyWhenAskedAndAFailedOneFailsTheRun)
{
    const auto folder = kestotest::ScratchFolder("launchscripts");
    {
        // The first script traces a sum and succeeds; the second has its mistake on the third
        // line, so that the line in the message can be told from a default of 1.
        std::ofstream(folder / "hello.jsks") << "ks.trace(\"sum \" + (1+1))\n";
        std::ofstream(folder / "err.jsks") << "var a=1;\nvar b=2;\nvar c=;\n";
    }
    std::ostringstream errors;
    // The stream is pointed at a local buffer for the run and has to get its own back before that
    // buffer goes; a later message would otherwise be written to freed memory.
    std::streambuf* previous = std::cerr.rdbuf(errors.rdbuf());
    app->ProcessCommandLineParamsAndRunEventLoop(
        {u"kestopro", u"-AlwaysRunJSKS", u"--quit-after-load", U16(folder / "hello.jsks"), U16(folder / "err.jsks")});
    std::cerr.rdbuf(previous);
    const std::string text = errors.str();
    // The two positions are kept because their order matters: the sum has to stand before the
    // error for the scripts to have run in the order of the command line.
    const std::size_t sum = text.find("sum 2\n");
    const std::size_t failure = text.find("A JavaScript error occurred.\nAt line 3 of file \"err.jsks\":\nvar c=;\n");
    ASSERT_NE(sum, std::string::npos) << text;
    ASSERT_NE(failure, std::string::npos) << text;
    EXPECT_LT(sum, failure);
    EXPECT_EQ(app->GetExitStatus(), 1);
    EXPECT_EQ(report.str().find("Opened"), std::string::npos) << "run, not opened";

    // The same script without -AlwaysRunJSKS, in a second application with streams of its own. It
    // must be reported as opened, must not print its sum, and leaves the status at 0.
    kestopro::App opening;
    opening.SetUIFront(&front);
    std::ostringstream openReport, openErrors;
    opening.SetReportStream(&openReport);
    opening.Initialize();
    previous = std::cerr.rdbuf(openErrors.rdbuf());
    opening.ProcessCommandLineParamsAndRunEventLoop({u"kestopro", u"--quit-after-load", U16(folder / "hello.jsks")});
    std::cerr.rdbuf(previous);
    EXPECT_EQ(openErrors.str().find("sum 2"), std::string::npos);
    EXPECT_NE(openReport.str().find("Opened " + (folder / "hello.jsks").string()), std::string::npos);
    EXPECT_EQ(opening.GetExitStatus(), 0);
    opening.TerminateApplication();
}

// In a session with the window the exit status is that of the quit: a
// script that failed earlier (run at launch or from Commands > Run
// Command...) was shown to the user then and fails nothing afterwards.
TEST_F(AppTest, AScriptThatFailedInAWindowSessionLeavesTheQuitsStatus)
{
    const auto folder = kestotest::ScratchFolder("windowsessionscripts");
    std::ofstream(folder / "err.jsks") << "var a=1;\nvar c=;\n";
    // The same faulty script in three ways. Only the run with --quit-after-load has nobody to show
    // the message to, so only that one ends with 1.
    struct Case {
        const char* what;
        std::vector<std::u16string> arguments;
        bool fromMenu;
        int exitStatus;
    } cases[] = {
        {"at launch", {u"kestopro", u"-AlwaysRunJSKS", U16(folder / "err.jsks")}, false, 0},
        {"from the menu", {u"kestopro"}, true, 0},
        {"at launch without a window", {u"kestopro", u"-AlwaysRunJSKS", u"--quit-after-load", U16(folder / "err.jsks")},
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestotest::ScriptedAlertHandler alerts;
        orrin::app::HeadlessFront caseFront;
        App caseApp;
        std::ostringstream out;
        caseApp.SetUIFront(&caseFront);
        caseApp.SetReportStream(&out);
        caseApp.Initialize();
        std::ostringstream errors;
        std::streambuf* previous = std::cerr.rdbuf(errors.rdbuf());
        caseApp.ProcessCommandLineParamsAndRunEventLoop(c.arguments);
        if (c.fromMenu) {
            // Answers the command's file dialog with the faulty script, so that no dialog has to
            // be worked. An empty backend is put back straight after the command.
            nubraui::dialogs::SetFileDialogBackend(
                [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                    nubraui::dialogs::FileDialogResult result;
                    result.chosen = true;
                    result.paths = {U16(folder / "err.jsks")};
                    return result;
                });
            EXPECT_TRUE(CommandRouter::Get().HandleCommand(caseApp.CommandID("Commands.RunCommand")));
            nubraui::dialogs::SetFileDialogBackend({});
        }
        std::cerr.rdbuf(previous);
        const bool shown = std::any_of(alerts.texts.begin(), alerts.texts.end(), [](const std::u16string& text) {
            return text.find(u"A JavaScript error occurred.") != std::u16string::npos;
        });
        // The message may arrive as an alert or on standard error, and either will do. The check
        // is needed because a status of 0 would also come from a script that did not run at all.
        EXPECT_TRUE(shown || errors.str().find("A JavaScript error occurred.") != std::string::npos) << "it failed";
        // The status is read after the quit, since in a window session it is the quit that sets it
        // and takes the place of the earlier failure.
        caseApp.QuitApp();
        EXPECT_EQ(caseApp.GetExitStatus(), c.exitStatus);
        caseApp.TerminateApplication();
    }
}

// A Document method called with too few arguments stops the launch script
// with the reader's message and fails the run.
TEST_F(AppTest, AWrongCallOfADocumentMethodNamesItsLineAndFailsTheRun)
{
    const auto folder = kestotest::ScratchFolder("badcall");
    // The faulty call stands on the second line, after a line that runs, so the message has to
    // name the line of the call and not the start of the script.
    std::ofstream(folder / "bad.jsks") << "var d = ks.getDocumentDOM() || document;\nd.convertToSymbol(\"movie clip\");\n";
    std::ostringstream errors;
    std::streambuf* previous = std::cerr.rdbuf(errors.rdbuf());
    app->ProcessCommandLineParamsAndRunEventLoop(
        {u"kestopro", u"-AlwaysRunJSKS", u"--quit-after-load", U16(folder / "bad.jsks")});
    std::cerr.rdbuf(previous);
    EXPECT_NE(errors.str().find("A JavaScript error occurred.\nAt line 2 of file \"bad.jsks\":\nWrong number of arguments "
                                "passed to function \"convertToSymbol\"."),
              std::string::npos)
        << errors.str();
    EXPECT_EQ(app->GetExitStatus(), 1);
}

#ifdef KESTO_PROGRAM
// The timeline road at launch, in the program itself: a layer renamed,
// frames inserted, a frame labelled and the art moved on a copy of the
// Welcome example, saved as a copy; the copy reads back with all of it and
// the original is unchanged.
TEST(ProgramTimelineRoad, ALaunchScriptEditsTheTimelineAndTheSavedCopyKeepsIt)
{
    // The example is copied and the program works on the copy, so the shipped file stays as it is.
    // Settings go to a home folder inside the scratch folder.
    const auto folder = kestotest::ScratchFolder("timelineroad");
    std::filesystem::copy(std::filesystem::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(folder / "home");
    // The script's save method is given a URI, so the local path is turned into one before it is
    // written into the script's text.
    CURI copy;
    copy.LocalPathToURI(CString((folder / "Ed.xks").u16string()));
    // The script traces the art's x first, 275, which the error output must show. It then names
    // the layer, adds 4 frames to the 1 there (5 in the saved copy), labels the first and moves
    // the art to 10.
    std::ofstream(folder / "road.jsks")
        << "var d = ks.getDocumentDOM(); var tl = d.getTimeline(); ks.trace(tl.layers[0].frames[0].elements[0].x);"
           " tl.layers[0].name = \"Art\"; tl.insertFrames(4); tl.layers[0].frames[0].name = \"start\";"
           " tl.layers[0].frames[0].elements[0].x = 10; d.saveAsCopy(\"" + copy.ToString().ToUtf8() + "\");\n";
    // The offscreen platform lets Qt run without a display, and the two folder variables keep the
    // settings of whoever runs the test out of it. The command changes to the scratch folder
    // first, so the document and the script can be named by relative paths.
    const std::string command = "cd '" + folder.string() + "' && env QT_QPA_PLATFORM=offscreen HOME='" +
                                (folder / "home").string() + "' XDG_CONFIG_HOME='" + (folder / "home").string() + "' '" +
                                KESTO_PROGRAM + "' -AlwaysRunJSKS --quit-after-load Welcome/Welcome.xks road.jsks >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    std::ifstream err(folder / "err.txt");
    const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    // The exit status has a meaning only when the process ended by itself, so this is asserted
    // before the status is taken apart.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_NE(errors.find("275\n"), std::string::npos) << errors;

    // Goes from the first scene to its content and to the layer at index 0. A missing scene or
    // content gives null, which the callers assert on before using the layer.
    auto topLayer = [](CSketchDoc& doc) -> CPicLayer* {
        CDocumentPage* scene = doc.GetFirstPage();
        CPicPage* content = scene ? scene->GetContent() : nullptr;
        return content ? content->GetLayerFromIndex(0) : nullptr;
    };
    CSketchDoc edited(0);
    // The script asked for Ed.xks, and the copy was saved in a folder of that name, so it is read
    // from Ed/Ed.xks.
    ASSERT_TRUE(edited.OnOpenDocument(U16(folder / "Ed" / "Ed.xks").c_str()));
    CPicLayer* layer = topLayer(edited);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetName(), CString(u"Art"));
    EXPECT_EQ(layer->GetNumFrames(), 5);
    EXPECT_EQ(layer->FindFrame(0)->GetLabel(), CString(u"start"));
    SRECT moved;
    layer->FindFrame(0)->GetFrame(&moved, 0);

    CSketchDoc original(0);
    ASSERT_TRUE(original.OnOpenDocument(U16(folder / "Welcome" / "Welcome.xks").c_str()));
    CPicLayer* kept = topLayer(original);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetName(), CString(u"Line"));
    EXPECT_EQ(kept->GetNumFrames(), 1);
    // The bounds are in twips, 20 to the pixel. The move from 275 to 10 is 265 pixels, so the two
    // centres have to lie 5300 twips apart.
    SRECT at;
    kept->FindFrame(0)->GetFrame(&at, 0);
    // The art's centre went from 275 to 10 pixels.
    EXPECT_EQ((at.xmin + at.xmax) / 2 - (moved.xmin + moved.xmax) / 2, 265 * 20);
    // Only x was set by the script, so the top edge must be the same in both documents.
    EXPECT_EQ(at.ymin, moved.ymin);
}

// A script named at launch in a window session goes through the run-or-open
// question; with its answer stored ("run", don't ask again) it runs unasked
// and its quit ends the session.
TEST(ProgramLaunchScript, AScriptGivenAtLaunchRunsAsTheStoredAnswerSays)
{
    const auto folder = kestotest::ScratchFolder("launchscript");
    const auto preferences = folder / "home" / ".config" / "KestoPro" / "Preferences";
    std::filesystem::create_directories(preferences);
    // The stored answer lies where the program looks for its settings with the XDG_CONFIG_HOME
    // given below. Both keys are needed: one says not to ask, the other that the answer was to
    // run.
    std::ofstream(preferences / "Settings.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>DontPromptForJSKSOpen</key>\n\t<true/>\n\t<key>RunJSKSAsCommand</key>\n\t<true/>\n"
           "</dict>\n</plist>\n";
    // The file the script saves is the proof that it ran; a script merely opened in a tab would
    // not produce it.
    CURI marker;
    marker.LocalPathToURI(CString((folder / "ran.ksa").u16string()));
    std::ofstream(folder / "launch.jsks") << "var d = ks.createDocument(); ks.saveDocument(d, \""
                                          << marker.ToString().ToUtf8() << "\"); ks.quit(false);\n";
    // If the question came up after all, nobody would answer it, so timeout ends the program after
    // 120 seconds and the status is then not 0. Two variables of the test environment are removed,
    // so that the folders given here are the ones that count.
    const std::string command = "cd '" + folder.string() + "' && timeout 120 env -u KESTO_TEST_ROOT -u KESTO_HOME_ROOT QT_QPA_PLATFORM=offscreen HOME='" +
                                (folder / "home").string() + "' XDG_CONFIG_HOME='" + (folder / "home" / ".config").string() +
                                "' '" + KESTO_PROGRAM + "' launch.jsks >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    std::ifstream err(folder / "err.txt");
    const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "ran.ksa")) << "the script ran unasked: " << errors;
}

// The document road at launch: stage size, rate, colour and a data item
// set on a copy of the Welcome example and saved as a copy; the copy
// reopens with them and the data reads back as the script stored it.
TEST(ProgramDocumentRoad, ALaunchScriptSetsTheDocumentAndItsDataAndTheCopyKeepsThem)
{
    const auto folder = kestotest::ScratchFolder("documentroad");
    std::filesystem::copy(std::filesystem::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(folder / "home");
    CURI copy;
    copy.LocalPathToURI(CString((folder / "Doc.xks").u16string()));
    // The integer array shows how values are converted: 1 stays, 2.5 becomes 3, -2.5 becomes -2
    // and the text "x" becomes 0. Halves therefore go up and not away from zero. The trace and the
    // reopened copy must both give 1, 3, -2, 0.
    std::ofstream(folder / "doc.jsks")
        << "var d = ks.getDocumentDOM(); d.width = 640; d.frameRate = 30; d.backgroundColor = \"#336699\";"
           " d.addDataToDocument(\"n\", \"integerArray\", [1, 2.5, -2.5, \"x\"]);"
           " ks.trace(d.getDataFromDocument(\"n\").join()); d.saveAsCopy(\"" + copy.ToString().ToUtf8() + "\");\n";
    const std::string command = "cd '" + folder.string() + "' && env QT_QPA_PLATFORM=offscreen HOME='" +
                                (folder / "home").string() + "' XDG_CONFIG_HOME='" + (folder / "home").string() + "' '" +
                                KESTO_PROGRAM + "' -AlwaysRunJSKS --quit-after-load Welcome/Welcome.xks doc.jsks >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    std::ifstream err(folder / "err.txt");
    const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_NE(errors.find("1,3,-2,0\n"), std::string::npos) << errors;

    CSketchDoc saved(0);
    ASSERT_TRUE(saved.OnOpenDocument(U16(folder / "Doc" / "Doc.xks").c_str()));
    EXPECT_EQ(saved.PaperBounds().xmax - saved.PaperBounds().xmin, 640 * 20);
    // The rate is kept as a whole number with 16 bits for the fraction, so 30 frames a second is
    // 30 * 65536 = 1966080.
    EXPECT_EQ(saved.GetFrameRate(), 30 << 16);
    EXPECT_EQ(JSUtility::SRGBToCString(saved.GetBackgroundColor()), CString(u"#336699"));
    ASSERT_TRUE(saved.GetPersistentData());
    // The cast checks that the item came back as an integer array; an item of another type under
    // the same name would give null and stop the test.
    const auto* item = dynamic_cast<const CIntegerArrayPersistentData*>(saved.GetPersistentData()->GetDataItem(CString(u"n")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetData(), (std::vector<int32_t>{1, 3, -2, 0}));
    CSketchDoc original(0);
    ASSERT_TRUE(original.OnOpenDocument(U16(folder / "Welcome" / "Welcome.xks").c_str()));
    EXPECT_EQ(original.PaperBounds().xmax - original.PaperBounds().xmin, 550 * 20);
    // The example may have no data store at all, so the pointer is tested before the item is
    // looked up. Either way no item named n may be found there.
    EXPECT_FALSE(original.GetPersistentData() && original.GetPersistentData()->GetDataItem(CString(u"n")));
}

// SIGTERM ends the program whatever it shows: the question about a copy
// left by an earlier session is up (or about to be) and a document has
// unsaved changes, and nobody answers. Nothing is asked; the listed copy
// and the list stay for the next start.
TEST(ProgramSignals, SigtermEndsTheSessionUnaskedAndKeepsTheRecoveryCopies)
{
    const auto folder = kestotest::ScratchFolder("sigterm");
    std::filesystem::copy(std::filesystem::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome",
                          std::filesystem::copy_options::recursive);
    const auto home = folder / "home";
    const auto configuration = home / "KestoPro" / "en_US" / "Configuration";
    std::filesystem::create_directories(configuration);
    std::filesystem::copy(folder / "Welcome", folder / "RECOVER_Welcome", std::filesystem::copy_options::recursive);
    // The copied document is given the name of its recovery folder, so that folder and file match
    // and the path written to the list below names an existing file.
    std::filesystem::rename(folder / "RECOVER_Welcome" / "Welcome.xks", folder / "RECOVER_Welcome" / "RECOVER_Welcome.xks");
    const auto copy = folder / "RECOVER_Welcome" / "RECOVER_Welcome.xks";
    std::ofstream(configuration / "AutoRecoverFilenames.txt") << copy.string() << "\n";
    // The script leaves its changes unsaved and writes a copy when it is done.
    CURI ready;
    ready.LocalPathToURI(CString((folder / "Ready.xks").u16string()));
    // Saving the copy is the script's last act, so the appearance of Ready.xks tells the test that
    // the frames were inserted and the document has unsaved changes. A signal sent earlier could
    // arrive before there was anything to lose.
    std::ofstream(folder / "edit.jsks") << "var d = ks.getDocumentDOM(); d.getTimeline().insertFrames(3); d.saveAsCopy(\""
                                        << ready.ToString().ToUtf8() << "\");\n";

    // The exec matters: the shell is replaced by env and env by the program, so the process id
    // from fork is that of the program itself. Without it the signal could end the shell and leave
    // the program running.
    const std::string command = "cd '" + folder.string() + "' && exec env QT_QPA_PLATFORM=offscreen HOME='" +
                                home.string() + "' XDG_CONFIG_HOME='" + home.string() + "' '" + KESTO_PROGRAM +
                                "' -AlwaysRunJSKS Welcome/Welcome.xks edit.jsks >out.txt 2>err.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child only starts the shell. If that fails it leaves with _exit, which does not run the
    // exit handlers or flush the buffers copied from the test program.
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto errors = [&] {
        std::ifstream err(folder / "err.txt");
        return std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    };
    // Ends the program if it is still there after `seconds`; its status, or
    // nothing when it had to be killed.
    auto waitFor = [&](int seconds) -> std::optional<int> {
        // Looks ten times a second without blocking, so 60 seconds are 600 turns. After the last
        // one the program is killed and waited for, which leaves no dead process behind, and the
        // empty result reports that it did not end by itself.
        for (int i = 0; i < seconds * 10; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    };
    const auto written = folder / "Ready" / "Ready.xks";
    // Waits up to 1200 turns of a tenth of a second, two minutes, for the script's copy. If it
    // does not come, the program is killed before the test fails, as it would otherwise go on
    // running.
    for (int i = 0; i < 1200 && !std::filesystem::exists(written); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!std::filesystem::exists(written)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the launch script did not run: " << errors();
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = waitFor(60);
    ASSERT_TRUE(status) << "still running after SIGTERM: " << errors();
    // Ending normally is the point here: a process that SIGTERM had simply killed would not count
    // as exited, even though it was gone in time.
    ASSERT_TRUE(WIFEXITED(*status)) << errors();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << errors();
    EXPECT_TRUE(std::filesystem::is_regular_file(copy));
    // The list must still name the copy, because the next start finds it only through this file.
    std::ifstream list(configuration / "AutoRecoverFilenames.txt");
    std::string line;
    EXPECT_TRUE(std::getline(list, line));
    EXPECT_EQ(line, copy.string());
}
#endif

// Scripts' listeners hear of drawings made, opened and closed.
TEST_F(AppTest, DocumentEventsReachScriptListeners)
{
    JSInterp* host = JSInterp::GetInstance();
    ASSERT_TRUE(host);
    JsksDoc* scope = host->GetFirstScope();
    // The variable heard is made in the script host's first scope, and the listeners add to it
    // there. The later script reads it from the same scope, so both runs have to use the same one.
    JSInterp::ExecuteScript(scope,
                            u"var heard = [];\n"
                            u"['documentNew', 'documentOpened', 'documentClosed'].forEach(function (name) {"
                            u" ks.addEventListener(name, function () { heard.push(name); }); });",
                            CString(u"listen.jsks"), 1, CString(), nullptr);
    const auto folder = kestotest::ScratchFolder("documentevents");
    kestotest::MakeDrawingDocument(folder / "a.ksa");
    ASSERT_TRUE(RunCommand("File.New"));
    revozodod::filesupport::File file(U16(folder / "a.ksa"));
    app->OpenDocument(&file);
    app->CloseAllOpenDocuments(false);
    CString heard;
    JSInterp::ExecuteScript(scope, u"heard.join()", CString(u"listen.jsks"), 1, CString(), &heard);
    // File.New gives the first entry and opening a.ksa the second. Closing all then closes both
    // drawings, which is why the last event comes twice.
    EXPECT_EQ(heard, CString(u"documentNew,documentOpened,documentClosed,documentClosed"));
}

TEST_F(AppTest, RelativePathsOnTheCommandLineOpenAsAbsolutePaths)
{
    const auto folder = kestotest::ScratchFolder("relative");
    kestotest::MakeDrawingDocument(folder / "a.ksa");
    // The current folder belongs to the whole process, so it is kept here and put back right after
    // the run, before the checks.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // The folder sub is not made by this test, so the path has to be shortened by its text: sub
    // and the two dots cancel out and leave a.ksa in the current folder.
    app->ProcessCommandLineParamsAndRunEventLoop({u"kestopro", u"./sub/../a.ksa"});
    std::filesystem::current_path(cwd);
    ASSERT_EQ(app->GetDocuments().size(), 1u);
    EXPECT_EQ(static_cast<BaseDocument*>(app->GetDocuments()[0].get())->GetPathName(), U16(folder / "a.ksa"));
}

TEST_F(AppTest, OneSecondAndMinuteTimers)
{
    int pumps = 0;
    app->SetInterAppMessagePump([&] { ++pumps; });
    struct Recovering : kestotest::FakeDocument {
        using kestotest::FakeDocument::FakeDocument;
        int recovered = 0;
        bool DoAutoRecover() override
        {
            ++recovered;
            return true;
        }
    };
    // Documents registered at minute 1 with an interval of 3 are due at minutes 4 and 7. The
    // second document is added but not registered, so the same minutes must pass it by.
    app->SetAutoRecoverIntervalMinutes(3);
    ManualTimerBackend::Get().Advance(60000); // minute 1
    auto* document = static_cast<Recovering*>(app->AddDocument(
        std::make_unique<Recovering>(std::nullopt, u"r")));
    auto* unregistered = static_cast<Recovering*>(app->AddDocument(
        std::make_unique<Recovering>(std::nullopt, u"u")));
    app->StartAutoRecover(document);
    ManualTimerBackend::Get().Advance(6 * 60000); // minutes 2..7
    // The pump turns once a second from the start: 7 minutes make 420 turns.
    EXPECT_EQ(pumps, 7 * 60);
    EXPECT_EQ(app->GetMinuteCount(), 7);
    EXPECT_EQ(document->recovered, 2); // minutes 4 and 7
    EXPECT_EQ(unregistered->recovered, 0);
    app->StopAutoRecover(document);
    ManualTimerBackend::Get().Advance(3 * 60000);
    EXPECT_EQ(document->recovered, 2);
    app->TerminateApplication();
    ManualTimerBackend::Get().Advance(120000);
    // The time before termination was 1 + 6 + 3 = 10 minutes, or 600 turns. The two minutes
    // advanced afterwards add none, so the timers have stopped.
    EXPECT_EQ(pumps, 10 * 60);
}

// The recovery copy follows the work: a registered document gets its copy
// once no change came for the quiet time, or the longest wait after its
// first change not yet in a copy while changes go on; a document no longer
// registered, or closed, gets none, and a script's run puts the copy off
// until it ends.
TEST_F(AppTest, TheRecoveryCopyFollowsTheChanges)
{
    app->SetInterAppMessagePump([] {});
    struct Recovering : kestotest::FakeDocument {
        using kestotest::FakeDocument::FakeDocument;
        int recovered = 0;
        bool DoAutoRecover() override
        {
            ++recovered;
            return true;
        }
    };
    // The times are taken from the application's own constants, so the steps below follow if those
    // change.
    constexpr int kQuiet = App::kEarlyAutoRecoverDelayMs;
    constexpr int kTick = App::kAutoRecoverTickMs;
    auto advance = [](int ms) { ManualTimerBackend::Get().Advance(ms); };
    auto* document = static_cast<Recovering*>(app->AddDocument(std::make_unique<Recovering>(std::nullopt, u"r")));
    auto* unregistered = static_cast<Recovering*>(app->AddDocument(std::make_unique<Recovering>(std::nullopt, u"u")));
    auto* stopped = static_cast<Recovering*>(app->AddDocument(std::make_unique<Recovering>(std::nullopt, u"s")));
    app->StartAutoRecover(document);
    app->StartAutoRecover(stopped);
    // All three documents report a change, but only the first is registered when its copy falls
    // due: the second was not registered at all, and the third is taken off right after its
    // change.
    app->AutoRecoverSoon(document);
    app->AutoRecoverSoon(unregistered);
    app->AutoRecoverSoon(stopped);
    app->StopAutoRecover(stopped);
    // A change half-way through the quiet time starts it again.
    advance(kQuiet / 2);
    app->AutoRecoverSoon(document);
    // The second change came at half the quiet time, so the copy is due a full quiet time after
    // that. One tick earlier there is none, and the next tick brings it.
    advance(kQuiet - kTick);
    EXPECT_EQ(document->recovered, 0);
    advance(kTick);
    EXPECT_EQ(document->recovered, 1);
    EXPECT_EQ(unregistered->recovered, 0);
    EXPECT_EQ(stopped->recovered, 0);
    advance(10 * kQuiet);
    EXPECT_EQ(document->recovered, 1) << "once for the changes before it";

    // Changes that go on, one every half quiet time for 70 s: a copy every
    // longest wait, and one a quiet time after the last change.
    int copiesAt30 = -1;
    // The changes come too close together for the quiet time to pass, so only the longest wait can
    // bring a copy: the count goes from 1 to 2 after the first wait and to 3 after the second. The
    // comparison inside needs the longest wait to be a multiple of half the quiet time; otherwise
    // copiesAt30 would stay at -1.
    for (int ms = 0; ms < 70000; ms += kQuiet / 2) {
        app->AutoRecoverSoon(document);
        advance(kQuiet / 2);
        if (ms + kQuiet / 2 == App::kLongestAutoRecoverWaitMs)
            copiesAt30 = document->recovered;
    }
    EXPECT_EQ(copiesAt30, 2) << "the longest wait after the first change";
    EXPECT_EQ(document->recovered, 3);
    advance(kQuiet);
    EXPECT_EQ(document->recovered, 4);

    // While a script runs the copy waits.
    app->AutoRecoverSoon(document);
    // Lets time pass from inside a running script: the script's trace calls this handler, which
    // moves the timers on by three quiet times. The copy would be long due by then, but must wait.
    struct Turning : kestoprocore::trace::TraceHandler {
        void HandleAppendString(const std::u16string&) override
        {
            ManualTimerBackend::Get().Advance(3 * App::kEarlyAutoRecoverDelayMs);
        }
    } turning;
    kestoprocore::trace::TraceHandler* previous = kestoprocore::trace::InstallMasterTraceHandler(&turning);
    JSInterp::ExecuteScript(JSInterp::GetInstance()->GetFirstScope(), u"ks.trace('turn');", CString(u"turn.jsks"), 1,
                            CString(), nullptr);
    kestoprocore::trace::InstallMasterTraceHandler(previous);
    EXPECT_EQ(document->recovered, 4);
    // One tick after the script has ended is enough, since the quiet time ran out during it.
    advance(kTick);
    EXPECT_EQ(document->recovered, 5);
    app->StopAutoRecover(document);
}

// One copy at a time: changes made while a document's copy is under way
// get the next copy once it has ended, and each copy that ended is taken in
// by the document.
TEST_F(AppTest, ChangesMadeWhileACopyIsUnderWayGetTheNextCopyAfterIt)
{
    app->SetInterAppMessagePump([] {});
    // A document whose copy is written in the background. Beginning returns at once with writing
    // set, and the test itself clears the flag to say that the copy has ended.
    struct Detached : kestotest::FakeDocument {
        using kestotest::FakeDocument::FakeDocument;
        int begun = 0;
        int takenIn = 0;
        bool writing = false;
        bool BeginAutoRecover() override
        {
            ++begun;
            writing = true;
            return true;
        }
        bool AutoRecoverUnderWay() override
        {
            // The application asks this again and again. The first time it is asked after the
            // writing ended, the copy is taken in; comparing the two counts keeps a finished copy
            // from being counted twice.
            if (!writing && begun > takenIn)
                ++takenIn;
            return writing;
        }
    };
    auto advance = [](int ms) { ManualTimerBackend::Get().Advance(ms); };
    auto* document = static_cast<Detached*>(app->AddDocument(std::make_unique<Detached>(std::nullopt, u"d")));
    app->StartAutoRecover(document);
    app->AutoRecoverSoon(document);
    advance(App::kEarlyAutoRecoverDelayMs);
    EXPECT_EQ(document->begun, 1);
    // This change falls into the time of the first copy. Five quiet times pass, so its own copy is
    // long due, but no second one may begin while the first is being written.
    app->AutoRecoverSoon(document);
    advance(5 * App::kEarlyAutoRecoverDelayMs);
    EXPECT_EQ(document->begun, 1) << "the copy under way ends first";
    document->writing = false;
    // A single tick does both: it takes the ended copy in and begins the one that was waiting.
    advance(App::kAutoRecoverTickMs);
    EXPECT_EQ(document->takenIn, 1);
    EXPECT_EQ(document->begun, 2);
    document->writing = false;
    advance(App::kAutoRecoverTickMs);
    EXPECT_EQ(document->takenIn, 2);
    advance(10 * App::kEarlyAutoRecoverDelayMs);
    EXPECT_EQ(document->begun, 2);
    app->StopAutoRecover(document);
}

// The messages of other applications wait while a script runs (a dialog
// it shows turns the event loop) and while a document folder is read: the
// pump's turn passes them by.
TEST_F(AppTest, TheMessagePumpWaitsWhileAScriptRunsOrAFolderDocumentIsRead)
{
    int pumps = 0;
    app->SetInterAppMessagePump([&] { ++pumps; });
    ManualTimerBackend::Get().Advance(2000);
    EXPECT_EQ(pumps, 2);
    // The flag is what the reader of document folders sets while it works. Setting it by hand lets
    // three seconds pass as if inside such a reading, and it is cleared again before the count is
    // checked.
    CKestoXKSHandler::m_processingXKSFile = true;
    ManualTimerBackend::Get().Advance(3000);
    CKestoXKSHandler::m_processingXKSFile = false;
    EXPECT_EQ(pumps, 2);
    // The trace of a running script turns the timer.
    struct Turning : kestoprocore::trace::TraceHandler {
        void HandleAppendString(const std::u16string&) override { ManualTimerBackend::Get().Advance(3000); }
    } turning;
    kestoprocore::trace::TraceHandler* previous = kestoprocore::trace::InstallMasterTraceHandler(&turning);
    JSInterp* host = JSInterp::GetInstance();
    ASSERT_TRUE(host);
    JSInterp::ExecuteScript(host->GetFirstScope(), u"ks.trace('turn');", CString(u"turn.jsks"), 1, CString(),
                            nullptr);
    kestoprocore::trace::InstallMasterTraceHandler(previous);
    EXPECT_EQ(pumps, 2);
    // The turns passed by are not made up for later: after six seconds of waiting in all, one more
    // second brings exactly one more call.
    ManualTimerBackend::Get().Advance(1000);
    EXPECT_EQ(pumps, 3);
}

TEST_F(AppTest, StartUpRunsItsStepsInOrder)
{
    App fresh;
    std::vector<std::string> log;
    auto& init = fresh.GetInitializationHooks();
    auto& initApp = fresh.GetInitApplicationHooks();
    // The steps are registered in a mixed order on purpose of the check, and the log has to come
    // out in the fixed order of their names. The two application steps run in the middle of the
    // others, after the preferences and before the commands.
    init.Register("RegisterApplicationCommands", [&] { log.push_back("commands"); });
    initApp.Register("AutoRecoverReopen", [&] { log.push_back("auto-recover"); });
    initApp.Register("TraceHandler", [&] { log.push_back("trace"); });
    init.Register("Preferences", [&] { log.push_back("preferences"); });
    init.Register("ErrorManager", [&] { log.push_back("errors"); });
    fresh.Initialize();
    EXPECT_EQ(log, (std::vector<std::string>{"errors", "preferences", "trace", "auto-recover", "commands"}));
    fresh.Initialize(); // once only
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(AppTest, MissingResourcesStopStartUp)
{
    App fresh;
    // The resource manager gets an empty folder before Initialize, so the start has to stop with
    // an exception and not go on with missing menus or texts.
    fresh.SetResourceManager(std::make_unique<ResourceManager>(kestotest::ScratchFolder("noresources")));
    EXPECT_THROW(fresh.Initialize(), orrin::uisupport::ResourceError);
}

} // namespace

TEST_F(AppTest, IdlePassesKeepThePublishCacheAndShutDownDeletesIt)
{
    // Removes a cache that an earlier test in the same process may have left. The command can be
    // disabled at first only if there is none.
    SwfTagCache::Terminate();
    const int clear = app->CommandID("Control.ClearPublishCache");
    ASSERT_NE(clear, 0);
    auto enabled = [clear] {
        orrin::uisupport::EnablementParms parms;
        parms.commandID = clear;
        orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
        return parms.enabled;
    };
    EXPECT_FALSE(enabled());
    app->DoIdle();
    // Peek only looks and does not make the cache, so it being there now shows that the idle pass
    // made it. After termination the same call has to give null.
    SwfTagCache* cache = SwfTagCache::Peek();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(revozodod::console::CommandRegistry::IsRegistered(u"swfTagCache.fontCache.list"));
    EXPECT_TRUE(enabled());

    // An entry cleared from the menu leaves the sub-cache at the next pass.
    CTextStyle style;
    style.fontKey = 3;
    MFont font(style);
    font.AddGlyphs(u"ab");
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cache->AddFontEntryForMFont(&font, 0, false, bytes, 8, {});
    EXPECT_EQ(cache->GetMemoryCache().GetSize(), 8u);
    // The command empties the font entries and the memory behind them together: the 8 bytes are
    // gone before any further idle pass.
    EXPECT_TRUE(RunCommand("Control.ClearPublishCache"));
    EXPECT_TRUE(cache->FontCache23().empty());
    EXPECT_EQ(cache->GetMemoryCache().GetSize(), 0u);
    // The second time the font cache is cleared directly and not through the command; the memory
    // is checked after an idle pass.
    cache->AddFontEntryForMFont(&font, 0, false, bytes, 8, {});
    cache->ClearFontCache();
    app->DoIdle();
    EXPECT_EQ(cache->GetMemoryCache().GetSize(), 0u);

    // The path is read while the cache still exists, because after termination there is no object
    // left to ask for it.
    const std::filesystem::path folder = revozodod::utility::UTF16to8(cache->GetCacheDir().FullPath());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    app->TerminateApplication();
    EXPECT_EQ(SwfTagCache::Peek(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(revozodod::console::CommandRegistry::IsRegistered(u"swfTagCache.fontCache.list"));
}
namespace {

// Document tabs that exist only once the listener below has made them.
class LateTabHost : public SketchViewPanelHost {
public:
    CSketchView* ActiveSketchView() override { return nullptr; }
    SketchViewPanel* ActivePanel() override { return nullptr; }
    SketchViewPanel* PanelFor(CSketchView*) override { return nullptr; }
    SketchViewPanel* OpenPanel(BaseDocument*) override { return nullptr; }
    DocumentView* ViewOf(BaseDocument* document) override
    {
        // Until the listener has set made there is no tab and the answer is null. The tab's view
        // is then made for the first document asked about and kept, so later calls return the same
        // pointer and the test can compare it.
        if (!tab && document && made)
            tab = std::make_unique<DocumentView>(*document);
        return tab.get();
    }
    bool made = false;
    std::unique_ptr<DocumentView> tab;
};

TEST_F(AppTest, ADrawingAnnouncedBeforeItsTabIsAnnouncedAgainWithTheTabsView)
{
    LateTabHost host;
    app->SetSketchViewPanelHost(&host);
    // Activates the document again from inside the message about it, which is how the second
    // announcement comes about. The flag made is set before that call, so the listener does this
    // once and does not call itself without end.
    struct TabMaker : orrin::messaging::Listener<DocumentViewActivationChangedMessage const&> {
        App* app = nullptr;
        LateTabHost* host = nullptr;
        std::vector<DocumentView*> seen;
        void ListenToMessage(DocumentViewActivationChangedMessage const& m) override
        {
            seen.push_back(m.GetView());
            // As the tab host does: makes the tab and activates its document.
            if (m.GetView() && !host->made) {
                host->made = true;
                app->SetActiveDocument(&m.GetView()->GetDocument());
            }
        }
    } maker;
    struct Watcher : orrin::messaging::Listener<DocumentViewActivationChangedMessage const&> {
        std::vector<DocumentView*> seen;
        void ListenToMessage(DocumentViewActivationChangedMessage const& m) override { seen.push_back(m.GetView()); }
    } watcher;
    maker.app = app.get();
    maker.host = &host;
    app->RegisterForDocumentViewActivationChangedMessage(maker);
    app->RegisterForDocumentViewActivationChangedMessage(watcher);
    EXPECT_TRUE(RunCommand("File.New"));
    ASSERT_TRUE(host.tab);
    BaseDocument* document = app->GetActiveDocument();
    ASSERT_TRUE(document);
    // The maker, busy with the first message, is not called with the
    // tab's view then; a listener after it hears of the tab's view first,
    // then the first message reaches it. So that no listener keeps the
    // document's own view, everybody is told the tab's view once more.
    EXPECT_EQ(maker.seen, (std::vector<DocumentView*>{&document->GetView(), host.tab.get()}));
    EXPECT_EQ(watcher.seen, (std::vector<DocumentView*>{host.tab.get(), &document->GetView(), host.tab.get()}));
    // Activating it again tells nobody.
    app->SetActiveDocument(document);
    EXPECT_EQ(watcher.seen.size(), 3u);
    // Both listeners are taken off before the documents close, and the host is taken from the
    // application before it goes out of scope with the test.
    app->UnregisterForDocumentViewActivationChangedMessage(watcher);
    app->UnregisterForDocumentViewActivationChangedMessage(maker);
    app->CloseAllOpenDocuments(false);
    app->SetSketchViewPanelHost(nullptr);
}

// The compiler's termination step frees its process-wide tables.
TEST_F(AppTest, TerminationFreesTheScriptCompilersTables)
{
    EXPECT_TRUE(app->GetTerminationHooks().HasHooks("ActionScriptCompiler"));
    // The added word marks this particular table. Asking again after termination makes a new one,
    // and the mark must be missing from it.
    AsKeywords::GetInstance()->AddKeyword(999, CString(u"zz"));
    app->TerminateApplication();
    int id = 0;
    EXPECT_FALSE(AsKeywords::GetInstance()->LookupKeyword(CString(u"zz"), id)) << "a fresh table";
}

} // namespace

// Once the application is running, the areas' usage events reach the
// report library: here an edit that asks for one and a draw mode change.
TEST_F(AppTest, TheAreasUsageEventsReachTheReportLibrary)
{
    kestotest::UsageEventRecorder usage;
    auto* document = dynamic_cast<kestopro::KsDocument*>(app->OpenDocument(nullptr));
    ASSERT_NE(document, nullptr);
    CSketchDoc* doc = document->GetSketchDoc();
    ASSERT_NE(doc, nullptr);
    // Picks a mode that differs from the present one whatever it is (1 when it is 4, otherwise 4),
    // so that the call is a real change and can be reported.
    doc->SetDrawMode(doc->GetDrawMode() == 4 ? 1 : 4);
    {
        // The transaction is empty: its descriptor alone is enough for the event "Command||Break
        // Apart", and no art has to be edited.
        TransactionBlock block(doc->GetUndoContext());
        block.BeginTransaction(256, TransactionDescriptor(34));
        block.EndTransaction();
    }
    const std::vector<std::string>& lines = usage.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Command||Break Apart"), lines.end());
    // Only the beginning of the line is compared, because the mode named at its end depends on the
    // one the document started with.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Sketch Command||PreviewMode set to ", 0) == 0; }));
}
