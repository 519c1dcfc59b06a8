// Handing the selection on: the primary editor found through the desktop's
// default applications, the inter-application script queue and the class
// request to the outside code editor, and the gates of Convert to Symbol
// and Convert to Bitmap in the curve-editing mode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "SketchView/LaunchAndEditLibraryItem.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "SketchView/PrimaryEditor.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "AppFramework/SketchDoc.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "MotionPathStage.h"
#include "SketchViewFixture.h"
#include "Utility/TraceHost.h"
#include "Utility/HarrowbyIdler.h"
#include "services/messaging/Connector.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/InterAppStream.h"

namespace {

using namespace sketchviewtest;
namespace fs = std::filesystem;

// Sets an environment variable for the object's lifetime.
class HandOffEnv
{
public:
    // Takes over the variable and remembers its former value. The name is kept as a bare pointer,
    // so it must outlive the object; the string literals passed here do.
    HandOffEnv(const char* name, const std::string& value) : m_name(name)
    {
        // The old text is copied into a string before setenv runs, because the pointer from getenv
        // may not survive a change to the environment.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~HandOffEnv()
    {
        // An absent value means the variable was not set before. It is then removed instead of
        // being set to an empty string, which is a different state.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A private desktop: its own lists of default applications and entries.
struct HandOffDesktop {
    // The process id keeps test processes running at the same time out of each other's folders.
    // This member must stay first, since the environment members below build their values from it.
    fs::path root = fs::temp_directory_path() / ("hand-off-" + std::to_string(long(getpid())));
    HandOffEnv home{"KESTO_HOME_ROOT", (root / "home").string()};
    HandOffEnv configHome{"XDG_CONFIG_HOME", (root / "config").string()};
    HandOffEnv configDirs{"XDG_CONFIG_DIRS", (root / "etc").string()};
    HandOffEnv dataHome{"XDG_DATA_HOME", (root / "data").string()};
    HandOffEnv dataDirs{"XDG_DATA_DIRS", (root / "share").string()};
    HandOffDesktop()
    {
        for (const char* dir : {"home", "config", "etc", "data/applications", "share/applications"})
            fs::create_directories(root / dir);
    }
    ~HandOffDesktop()
    {
        // The overload with an error code reports a failed removal without throwing, as a
        // destructor must not let an exception escape.
        std::error_code error;
        fs::remove_all(root, error);
    }
    void Write(const fs::path& relative, const std::string& text)
    {
        // Replaces the whole file. The stream does not create folders, so the parent must exist
        // already, and a missing one would make the write fail silently.
        std::ofstream(root / relative) << text;
    }
    // An editor "Pixel Pad" for PNG files, its entry among the shared ones.
    void AddPngEditor()
    {
        Write("share/applications/pixelpad.desktop",
              "[Desktop Entry]\nType=Application\nName=Pixel Pad\nExec=pixelpad --edit %f\n");
        // The default list names an id without an entry file first, so a lookup has to go on to
        // the second id to find the editor. The id under the added associations must not be taken
        // as the default.
        Write("config/mimeapps.list", "[Added Associations]\nimage/png=other.desktop\n"
                                      "[Default Applications]\nimage/png=missing.desktop;pixelpad.desktop;\n");
    }
};

TEST(PrimaryEditor, TheDefaultApplicationOfTheFilesTypeIsFoundAndGivenTheFile)
{
    HandOffDesktop desktop;
    LaunchAndEdit::Application editor;
    EXPECT_FALSE(LaunchAndEdit::GetDesktopEditorForFile(u"/tmp/leaf.png", editor)) << "no list names an editor";
    desktop.AddPngEditor();
    // The extension is in capitals here, so the type must be found without regard to case.
    ASSERT_TRUE(LaunchAndEdit::GetDesktopEditorForFile(u"/tmp/Leaf.PNG", editor)) << "a missing entry is passed over";
    EXPECT_EQ(u"Pixel Pad", editor.name);
    EXPECT_EQ((desktop.root / "share/applications/pixelpad.desktop").u16string(), editor.path);
    // A file name with a space stays one argument, because the command is a list of arguments and
    // not a line for a shell to split.
    EXPECT_EQ((std::vector<std::string>{"pixelpad", "--edit", "/tmp/a b.png"}),
              LaunchAndEdit::CommandForFile(editor, u"/tmp/a b.png"));
    EXPECT_FALSE(LaunchAndEdit::GetDesktopEditorForFile(u"/tmp/leaf.gif", editor)) << "no editor for GIF files";
    EXPECT_FALSE(LaunchAndEdit::GetDesktopEditorForFile(u"/tmp/leaf", editor)) << "no type";

    // The user's own list wins over the shared one; a hidden entry and an
    // id naming a folder do not count.
    desktop.Write("data/applications/sketch.desktop", "[Desktop Entry]\nName=Sketch\nExec=sketch\nHidden=true\n");
    desktop.Write("share/applications/mimeapps.list", "[Default Applications]\nimage/jpeg=pixelpad.desktop\n");
    // The user's list offers PNG two ids that must both be refused. The second would lead to the
    // real entry if it were simply joined to the applications folder, so the refusal has to come
    // from the id's form.
    desktop.Write("config/mimeapps.list",
                  "[Default Applications]\nimage/png=sketch.desktop;../applications/pixelpad.desktop\n");
    EXPECT_FALSE(LaunchAndEdit::GetDesktopEditorForFile(u"/tmp/leaf.png", editor));
    // The user's list says nothing about JPEG, so the answer comes from the shared list; the
    // extension jpg stands for the type image/jpeg.
    ASSERT_TRUE(LaunchAndEdit::GetDesktopEditorForFile(u"/tmp/leaf.jpg", editor));
    EXPECT_EQ(u"Pixel Pad", editor.name);
}

// Entries and names of any bytes: malformed UTF-8 in an entry's name or
// its file name, and a file name with an unpaired surrogate, answer with
// replacement characters instead of throwing.
TEST(PrimaryEditor, MalformedTextInDesktopFilesAndFileNamesIsReplacedNotThrown)
{
    HandOffDesktop desktop;
    desktop.Write("data/applications/bad.desktop", "[Desktop Entry]\nName=Pad \xff\xfe\nExec=pad %f\n");
    desktop.Write("config/mimeapps.list", "[Default Applications]\nimage/png=bad.desktop\n");
    LaunchAndEdit::Application editor;
    ASSERT_TRUE(LaunchAndEdit::GetDesktopEditorForFile(u"/tmp/leaf.png", editor));
    // Neither 0xFF nor 0xFE can occur in UTF-8, so each of the two bytes becomes one replacement
    // character.
    EXPECT_EQ(editor.name, u"Pad \uFFFD\uFFFD");
    const std::u16string lone = u"/tmp/a\xD800.png";
    const std::vector<std::string> command = LaunchAndEdit::CommandForFile(editor, lone);
    // The unpaired surrogate has no UTF-8 form; it comes out as EF BF BD, the three bytes of
    // U+FFFD.
    EXPECT_EQ(command, (std::vector<std::string>{"pad", "/tmp/a\xEF\xBF\xBD.png"}));
}

TEST(PrimaryEditor, CommandLinesAreSplitAndTheFileTakesTheFileCodes)
{
    struct Case {
        const char* exec;
        // The expected arguments for /x/leaf.png. A file code is replaced where it stands, even
        // inside a word, so --file=%f becomes --file=/x/leaf.png; without a file code the file is
        // added at the end. The codes %i and %c disappear, %% becomes a single %, and a semicolon
        // is ordinary text.
        std::vector<std::string> command;
    } cases[] = {
        {"paint %U", {"paint", "/x/leaf.png"}},
        {"paint", {"paint", "/x/leaf.png"}},
        {"\"/opt/my paint/bin/paint\" --file=%f %i %c %%", {"/opt/my paint/bin/paint", "--file=/x/leaf.png", "%"}},
        {"paint \"a \\\"quoted\\\" word\" %F", {"paint", "a \"quoted\" word", "/x/leaf.png"}},
        {"paint; rm -rf / %f", {"paint;", "rm", "-rf", "/", "/x/leaf.png"}},
        {"paint \"unterminated %f", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        LaunchAndEdit::Application editor;
        // Splitting leaves the codes in place and CommandForFile fills them in afterwards, so a
        // file name cannot be split by its own spaces. An unterminated quote gives an empty
        // command, which must stay empty instead of gaining the file.
        editor.command = LaunchAndEdit::SplitDesktopCommand(c.exec);
        EXPECT_EQ(c.command, LaunchAndEdit::CommandForFile(editor, u"/x/leaf.png"));
    }
}

// A stage with one selected bitmap of 2 x 1 pixels.
struct HandOffBitmapStage {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CMediaBits* item = new CMediaBits;
    CPicBitmap* bitmap = new CPicBitmap;
    HandOffBitmapStage()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, 2, 1, nullptr);
        const uint32_t row[2] = {0xFF00FF00, 0xFF0000FF};
        // The whole bitmap is one row of 2 pixels with 4 bytes each, so a single copy of 8 bytes
        // fills it and no distance between rows matters.
        std::memcpy(pixels.bits, row, sizeof row);
        item->SetLabel(u"leaf");
        item->CreateBits(&d.doc, &pixels, true);
        if (CLibraryController* controller = d.doc.GetLibraryController())
            controller->Add(item);
        // The media item gets its label and pixels before the stage object refers to it, so the
        // bitmap is complete when it joins the frame and is selected.
        bitmap->SetBits(item);
        frame->AddChild(bitmap, CPicObj::kLast);
        bitmap->Select(true, true);
    }
};

TEST(SketchViewHandOff, EditWithThePrimaryEditorNamesTheEditorAndWatchesTheFile)
{
    // The private desktop is set up before anything asks for an editor and, being declared first,
    // is destroyed last, so the real desktop's lists do not affect the test.
    HandOffDesktop desktop;
    desktop.AddPngEditor();
    HandOffBitmapStage s;
    CString before;
    // At this point no file has been written for the item, yet the row is already on and names the
    // editor.
    EXPECT_TRUE(s.view.OnUpdateEditWithPrimaryEditor(before)) << "the pixels go out as a PNG file";
    EXPECT_EQ(u"Edit with Pixel Pad", before.Str());
    ASSERT_TRUE(s.item->ExtractFileForExternalEditing());
    const CString extracted = s.item->GetSourcePath();
    EXPECT_TRUE(s.item->ExtractFileForExternalEditing()) << "the file written before is ready";
    // A second extraction must reuse the first file. An unchanged path shows that no further copy
    // was made.
    EXPECT_EQ(extracted, s.item->GetSourcePath());
    ASSERT_EQ(".png", fs::path(s.item->GetAbsPathName().Str()).extension().string());
    CString text;
    EXPECT_TRUE(s.view.OnUpdateEditWithPrimaryEditor(text));
    EXPECT_EQ(u"Edit with Pixel Pad", text.Str());

    // Both rounds use the same view. The failed start comes first, so its count of zero is seen
    // before the successful start adds one watched file.
    struct Case {
        const char* name;
        bool starts;
        size_t watched;
    } cases[] = {{"the editor does not start", false, 0}, {"started", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command;
        // The starter is a shared hook, and setting it returns the one before. It captures this
        // round's locals, so the old one is put back right after the command, ahead of the ASSERT
        // that could leave the test early.
        auto starter = CLaunchAndEditLibraryItem::SetCommandStarter([&](const std::vector<std::string>& argv) {
            command = argv;
            return c.starts;
        });
        kestotest::UsageEventRecorder usage;
        s.view.OnEditWithPrimaryEditor();
        // The usage event is expected in both rounds, so it is recorded even when the editor does
        // not start. A new recorder in each round keeps the list down to one name.
        EXPECT_EQ(usage.Names(), std::vector<std::string>{"Launch & Edit with Primary Editor  Pixel Pad"});
        CLaunchAndEditLibraryItem::SetCommandStarter(starter);
        ASSERT_EQ(3u, command.size());
        EXPECT_EQ("pixelpad", command[0]);
        EXPECT_EQ("--edit", command[1]);
        EXPECT_EQ(fs::path(s.item->GetSourcePath().Str()).string(), command[2]);
        CLaunchAndEditList* list = s.view.GetExternalEditList();
        // A view without a list counts as watching nothing, so the failed start may leave the list
        // either missing or empty.
        EXPECT_EQ(c.watched, list ? list->GetCount() : 0u);
    }
}

// Without a single editable bitmap the row reads "Edit with Tovani" and is
// off; with one but no editor for its type the row asks for one, and the
// editor chosen and started is remembered: the next time the row names it
// and opens the file in it at once.
TEST(SketchViewHandOff, WithoutASingleBitmapTheRowIsOffAndWithoutAnEditorItAsksForOne)
{
    HandOffDesktop desktop;
    HandOffBitmapStage s;
    // Both bitmaps show the same library item. Selecting the two must still turn the row off, so
    // it is the stage objects that count and not the distinct items.
    auto* second = new CPicBitmap;
    second->SetBits(s.item);
    s.frame->AddChild(second, CPicObj::kLast);
    // The chosen editor is kept in the preferences, which outlast the view. The former values are
    // saved here and written back at the end, and the cleared ones make sure the test starts with
    // no remembered editor.
    const CString path = kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Path", u"");
    const CString name = kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Name", u"");
    kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", u"");
    kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", u"");
    // A program of its own the user picks.
    const fs::path program = desktop.root / "bin" / "Tovani Dunmere5.5" / "tovani";
    fs::create_directories(program.parent_path());
    // Write joins its argument to the root, so the absolute program path is first made relative to
    // it. The folder was created on its own because Write does not do that.
    desktop.Write(program.lexically_relative(desktop.root), "#!/bin/sh\n");
    // The rows build on each other and must keep their order: the third asks for an editor and
    // stores it, the fourth finds it stored and opens no dialog. The watched count is a running
    // total for the one view, going 0, 0, 1, 2.
    struct Case {
        const char* name;
        bool editor;
        std::vector<CPicObj*> selected;
        bool enabled;
        const char16_t* text;
        int dialogs;  // choices asked for by the row's command
        size_t watched;
    } cases[] = {
        {"two bitmaps", true, {s.bitmap, second}, false, u"Edit with Tovani", 0, 0},
        {"nothing selected", true, {}, false, u"Edit with Tovani", 0, 0},
        {"no editor for the type", false, {s.bitmap}, true, u"Edit with...", 1, 1},
        {"the editor chosen before", false, {s.bitmap}, true, u"Edit with Tovani Dunmere5.5", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the list does not delete the editor's entry file from the earlier rounds, but
        // with no list naming it the type has no default editor.
        if (c.editor)
            desktop.AddPngEditor();
        else
            desktop.Write("config/mimeapps.list", "");
        s.view.DeselectAll();
        for (CPicObj* object : c.selected)
            object->Select(true, true);
        // The text starts with a value that is not expected in any row, so a row text left unset
        // would show up.
        CString text(u"stale");
        EXPECT_EQ(s.view.OnUpdateEditWithPrimaryEditor(text), c.enabled);
        EXPECT_EQ(c.text, text.Str());
        int dialogs = 0;
        // The replacement answers with the same program each time and counts how often it is
        // asked. Like the starter it is a shared hook with references to locals, so the former one
        // is restored before the results are checked.
        auto chooser = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
                ++dialogs;
                EXPECT_EQ(request.title, u"Select External Editor");
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths = {program.u16string()};
                return result;
            });
        std::vector<std::string> command;
        auto starter = CLaunchAndEditLibraryItem::SetCommandStarter([&](const std::vector<std::string>& argv) {
            command = argv;
            return true;
        });
        s.view.OnEditWithPrimaryEditor();
        CLaunchAndEditLibraryItem::SetCommandStarter(starter);
        nubraui::dialogs::SetFileDialogBackend(chooser);
        EXPECT_EQ(dialogs, c.dialogs);
        if (c.enabled) {
            // A picked program has no command line from a desktop entry, so its command is just
            // the program and the file. The command shown on a disabled row is called as well and
            // must start nothing.
            ASSERT_EQ(command.size(), 2u);
            EXPECT_EQ(command[0], program.string());
        } else {
            EXPECT_TRUE(command.empty());
        }
        const size_t watched = s.view.GetExternalEditList() ? s.view.GetExternalEditList()->GetCount() : 0;
        EXPECT_EQ(watched, c.watched);
    }
    // The name stored is that of the folder holding the program, not of the program file itself,
    // and the row showed it in the last round.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Name", u""),
              CString(u"Tovani Dunmere5.5"));
    kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", path.GetString());
    kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", name.GetString());
}

// The scripts run and the trace lines written while it lives; the queue,
// the pump and the targets start empty and are emptied again.
struct HandOffScripts : kestoprocore::trace::TraceHandler {
    std::vector<std::u16string> ran;
    std::vector<std::u16string> names;
    std::vector<std::u16string> traced;
    harrowby::ScriptRunner previous;
    kestoprocore::trace::TraceHandler* previousTrace;
    HandOffScripts()
    {
        // The queue and the pump are shared by the whole process, so both are cleared before use.
        // SetInitialized has to follow Reset, since a reset idler counts as one whose messaging is
        // not loaded.
        CSketchView::ResetHarrowbyScripts();
        CHarrowbyIdler::Get().Reset();
        CHarrowbyIdler::Get().SetInitialized();
        // The replacement runner records scripts instead of running them. It holds a pointer to
        // this object, as does the trace handler, so the object must stay where it is and the
        // destructor must put the former ones back.
        previous = harrowby::SetScriptRunner([this](const std::u16string& script, const std::u16string& name) {
            ran.push_back(script);
            names.push_back(name);
        });
        previousTrace = kestoprocore::trace::InstallMasterTraceHandler(this);
    }
    ~HandOffScripts() override
    {
        kestoprocore::trace::InstallMasterTraceHandler(previousTrace);
        harrowby::SetScriptRunner(previous);
        // A handler set by a test refers to that test's locals, so it is removed before they go
        // away.
        CHarrowbyIdler::Get().SetIncomingHandler(nullptr);
        CHarrowbyIdler::Get().Reset();
        CSketchView::ResetHarrowbyScripts();
    }
    void HandleAppendString(const std::u16string& text) override { traced.push_back(text); }
    static std::vector<std::u16string> Queued()
    {
        // Copies the texts in the order the queue holds them, so later passes do not alter a
        // result already taken.
        std::vector<std::u16string> out;
        for (const CSketchView::HarrowbyScript& s : CSketchView::GetQueuedHarrowbyScripts())
            out.push_back(s.script.Str());
        return out;
    }
    static void Pass() { CHarrowbyIdler::Get().CheckHarrowbyMessages(); }
};

using Texts = std::vector<std::u16string>;

TEST(SketchViewHarrowby, AQueueOfWaitingScriptsIsTriedNewestFirstAndKeepsTheOrderTried)
{
    HandOffScripts s;
    // With these two flags a script is queued and then held until a configuration script has run;
    // the false result says that it has not been sent yet.
    for (const char16_t* script : {u"A", u"B", u"C"})
        EXPECT_FALSE(CSketchView::ExecuteHarrowbyScript(CString(script), CString(u"t.jsks"), true, true));
    EXPECT_EQ((Texts{u"A", u"B", u"C"}), s.Queued());
    s.Pass();
    EXPECT_TRUE(s.ran.empty()) << "nothing configured yet";
    // The pass tries C, then B, then A, and puts each back as it fails, which leaves the queue
    // reversed.
    EXPECT_EQ((Texts{u"C", u"B", u"A"}), s.Queued());
    // A configuration script queued behind them runs first and lets them through.
    CSketchView::ExecuteHarrowbyScript(CString(u"zb.setAppConfig(1);"), CString(u"c.jsks"), true, false);
    // The queue is now C, B, A, configuration. Trying the newest first runs the configuration
    // script, which lifts the hold, and then A, B and C within the same pass.
    s.Pass();
    EXPECT_EQ((Texts{u"zb.setAppConfig(1);", u"A", u"B", u"C"}), s.ran);
    EXPECT_TRUE(s.Queued().empty());
    EXPECT_TRUE(CSketchView::HarrowbyAppConfigCalled());
}

// Once the messaging extension is loaded the first script sent carries its
// set-up; without the extension nothing goes in front (the set-up names
// what is not there).
TEST(SketchViewHarrowby, TheFirstScriptSentCarriesTheMessagingSetUp)
{
    HandOffScripts s;
    // Undoes the set-up made by HandOffScripts, so the first script is sent as if the messaging
    // extension were not loaded.
    CHarrowbyIdler::Get().Reset();
    EXPECT_TRUE(CSketchView::ExecuteHarrowbyScript(CString(u"alone();"), CString(u"tempScript"), false, false));
    EXPECT_EQ((Texts{u"alone();"}), s.ran);
    s.ran.clear();
    s.names.clear();
    // From here on the extension counts as loaded. The script sent before did not use up the
    // set-up, so the next one must still carry it.
    CHarrowbyIdler::Get().SetPumpEnabled(true);
    EXPECT_TRUE(CSketchView::ExecuteHarrowbyScript(CString(u"one();"), CString(u"tempScript"), false, false));
    EXPECT_TRUE(CSketchView::ExecuteHarrowbyScript(CString(u"two();"), CString(u"tempScript"), false, false));
    std::u16string setUp;
    CHarrowbyIdler::Get().GetHarrowbyInitString(setUp);
    // An empty set-up would make the comparison below hold even if nothing had been put in front.
    ASSERT_FALSE(setUp.empty());
    EXPECT_EQ((Texts{setUp + u"one();", u"two();"}), s.ran);
    EXPECT_EQ((Texts{u"tempScript", u"tempScript"}), s.names);
}

TEST(SketchViewHarrowby, AScriptSentInsideThePumpStepRunsRightAfterIt)
{
    HandOffScripts s;
    // Starts as true so that the false expected later can come just from the handler having run
    // and been told that its script was not sent at once.
    bool answered = true;
    CHarrowbyIdler::Get().SetIncomingHandler([&] {
        // A script sent while the pump step is under way is put off even though its flags do not
        // ask for queueing. It runs after the handler returns but before Pass does, so the queue
        // is empty again by then.
        answered = CSketchView::ExecuteHarrowbyScript(CString(u"reply();"), CString(u"r.jsks"), false, false);
        EXPECT_TRUE(s.ran.empty()) << "not inside the step";
    });
    s.Pass();
    EXPECT_FALSE(answered);
    EXPECT_EQ(Texts{u"reply();"}, s.ran);
    EXPECT_TRUE(s.Queued().empty());
}

// The outside editor as the messaging tells it: without the library
// nothing answers (not installed); this process runs the library as the
// editor itself (running), or as the editor whose message thread found its
// endpoint's name taken by a file that is no endpoint (installed, not
// running). Endpoints and the registry go to a short folder of their own.
struct OutsideEditor {
    std::string folder;
    explicit OutsideEditor(const std::string& state)
    {
        if (state == "not installed")
            return;
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and not a string literal.
        char templ[] = "/tmp/khb.XXXXXX";
        if (mkdtemp(templ))
            folder = templ;
        // The folders must be in the environment before the library starts, as both the endpoint
        // and the registry are looked up through them.
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        // The editor's registry is a folder of its own too.
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (folder + "/system").c_str(), 1);
        // The file must exist before init, so that the message thread finds its endpoint's name
        // already taken and the editor does not count as running.
        if (state == "not running")
            std::ofstream(QvObjects::InterAppStream::folder().c_str() + std::string("/kestobuilder-4.5#thread"));
        EXPECT_TRUE(QvObjects::Harrowby::InitTerm::init(QvObjects::SoString("kestobuilder-4.5"), true));
        // Installed: the editor's own record is in the registry.
        if (QvObjects::HarrowbyConnector* connector = QvObjects::HarrowbyConnector::get())
            EXPECT_TRUE(connector->registerOwnApplication());
        QvObjects::HarrowbyThread* thread = QvObjects::HarrowbyThread::getMainThread();
        // The thread gets its name in the background. The loop checks every 5 ms, up to 400 times,
        // so it waits about 2 seconds at most and goes on as soon as the name is there.
        for (int i = 0; thread && i < 400 && thread->getSpecifier().isEmpty(); ++i)
            usleep(5000);
    }
    ~OutsideEditor()
    {
        // The library is shut down first, so that it no longer uses the folder when that is
        // removed. The folder name is empty in the state that made none, and the removal is then
        // skipped.
        QvObjects::Harrowby::InitTerm::term();
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }
};

TEST(SketchViewHarrowby, EditingAClassFollowsTheOutsideEditorsState)
{
    const CString launch(u"KSLindqvar.launch(\"kestobuilder\");\n");
    // The message is built by the same function the command uses, so this test checks when it is
    // sent and the quoting test further down checks what it says.
    const CString message = CSketchView::HarrowbyEditClassScript(CString(u"doc"), CString(u"Ball"), CString(u"a.Ball"), true);
    struct Case {
        const char* name;
        bool installed;
        Texts runAtOnce;
        Texts queued;
    } cases[] = {
        {"not installed", false, {}, {}},
        {"running", true, {message.Str()}, {}},
        {"not running", true, {}, {launch.Str(), message.Str()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandOffScripts s;
        // The case name doubles as the state. OutsideEditor compares it with "not installed" and
        // "not running" and treats other text as running, so the spelling must match in both
        // places.
        OutsideEditor editor(c.name);
        EXPECT_EQ(c.installed, CSketchView::IsKestoBuilderInstalled());
        CSketchView::HarrowbyEditClassInBuilder(CString(u"doc"), CString(u"Ball"), CString(u"a.Ball"), true);
        // If the editor runs, the message goes out at once. If it is installed but not running,
        // the launch is queued in front of the message, and if it is not installed, nothing is
        // sent or queued.
        EXPECT_EQ(c.runAtOnce, s.ran);
        EXPECT_EQ(c.queued, s.Queued());
        for (const std::u16string& name : s.names)
            EXPECT_EQ(u"kestoBuilderEditClass.jsks", name);
    }
}

TEST(SketchViewHarrowby, AfterALaunchTheClassMessageWaitsForTheConfigurationScript)
{
    const CString message = CSketchView::HarrowbyEditClassScript(CString(u"doc"), CString(u"Ball"), CString(u"a.Ball"), false);
    HandOffScripts s;
    OutsideEditor editor("not running");
    CSketchView::HarrowbyEditClassInBuilder(CString(u"doc"), CString(u"Ball"), CString(u"a.Ball"), false);
    // The launch does not wait for a configuration and goes in this pass. The class message does
    // wait, so it stays in the queue until the launched editor has reported itself.
    s.Pass();
    ASSERT_EQ(1u, s.ran.size());
    EXPECT_EQ(u"KSLindqvar.launch(\"kestobuilder\");\n", s.ran[0]);
    EXPECT_EQ(Texts{message.Str()}, s.Queued());
    s.Pass();
    EXPECT_EQ(1u, s.ran.size()) << "still held back";
    // The editor configures itself; the message goes in the next pass.
    EXPECT_TRUE(CSketchView::ExecuteHarrowbyScript(CString(u"zb.setAppConfig({});"), CString(u"cfg"), false, false));
    EXPECT_EQ(Texts{message.Str()}, s.Queued());
    s.Pass();
    EXPECT_EQ((Texts{s.ran[0], u"zb.setAppConfig({});", message.Str()}), s.ran);
    EXPECT_TRUE(s.Queued().empty());
}

// Reads a script string literal opening at `at` (the quote), undoing its
// escapes; `end` gets the index after the closing quote.
std::u16string HandOffReadLiteral(const std::u16string& text, size_t at, size_t& end)
{
    // The opening character decides which quote closes the literal, so the other kind inside it is
    // ordinary text. Reading through at() makes an index past the end throw instead of reading
    // outside the string.
    const char16_t quote = text.at(at);
    std::u16string out;
    for (size_t i = at + 1; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == quote) {
            end = i + 1;
            return out;
        }
        if (c == u'\\') {
            // Skips the backslash and takes the next character as it is, apart from n and t. An
            // escaped quote is thus not seen as the end: 'a\'b' gives a'b with the end index 6.
            c = text.at(++i);
            if (c == u'n')
                c = u'\n';
            else if (c == u't')
                c = u'\t';
        }
        out += c;
    }
    // The failure is recorded without stopping the test, and the end index keeps the value it had
    // before the call.
    ADD_FAILURE() << "unterminated literal";
    return out;
}

TEST(SketchViewHarrowby, ClassTextsArriveUnchangedThroughBothQuotingLevels)
{
    // The texts mix both kinds of quote, backslashes, a tab and a line break, so each character
    // that needs an escape passes through both levels.
    const std::u16string texts[3] = {u"C:\\docs\\it's \"mine\".ksa", u"Ba'll\\\"", u"a.b\tc\n'd'"};
    const std::u16string script =
        CSketchView::HarrowbyEditClassScript(CString(texts[0]), CString(texts[1]), CString(texts[2]), true).Str();
    const size_t body = script.find(u"hb.body = ");
    ASSERT_NE(std::u16string::npos, body);
    size_t end = 0;
    // The search text is 10 characters long, so the literal opens at body + 10. Undoing this outer
    // level gives the call, whose own arguments are still quoted once more.
    const std::u16string call = HandOffReadLiteral(script, body + 10, end);
    EXPECT_EQ(u";\nhb.send();\n", script.substr(end));
    ASSERT_EQ(0u, call.find(u"zb.editClass("));
    // The name and its opening bracket take 13 characters, which puts the first argument's quote
    // at index 13. Each text is followed by a comma and a space, the third too, because the flag
    // comes after it.
    size_t at = 13;
    for (const std::u16string& expected : texts) {
        EXPECT_EQ(expected, HandOffReadLiteral(call, at, end));
        ASSERT_EQ(u", ", call.substr(end, 2));
        at = end + 2;
    }
    EXPECT_EQ(u"true)", call.substr(at));
    EXPECT_EQ(0u, script.find(u"var hb = new Harrowby();\nhb.target = 'kestobuilder-4.5';\n"));
}

TEST(SketchViewHarrowby, TheQueueIsBoundedInSizeAndInPasses)
{
    HandOffScripts s;
    // Sends one script more than the queue may hold. The size must stop at the limit, and the one
    // dropped must leave a single trace line.
    for (int i = 0; i < CSketchView::kMaxQueuedHarrowbyScripts + 1; ++i)
        CSketchView::ExecuteHarrowbyScript(CString(u"wait();"), CString(u"w.jsks"), true, true);
    EXPECT_EQ(size_t(CSketchView::kMaxQueuedHarrowbyScripts), s.Queued().size());
    ASSERT_EQ(1u, s.traced.size());
    EXPECT_NE(std::u16string::npos, s.traced[0].find(u"dropped \"w.jsks\""));
    // Runs one pass fewer than the limit, after which the scripts must still be waiting. The one
    // further pass below then reaches the limit and drops them all.
    for (int pass = 1; pass < CSketchView::kMaxHarrowbyScriptPasses; ++pass)
        s.Pass();
    EXPECT_EQ(size_t(CSketchView::kMaxQueuedHarrowbyScripts), s.Queued().size());
    s.Pass();
    EXPECT_TRUE(s.Queued().empty());
    // One line came from the script that found the queue full, and each script that ran out of
    // passes adds another.
    EXPECT_EQ(1u + CSketchView::kMaxQueuedHarrowbyScripts, s.traced.size());
    EXPECT_TRUE(s.ran.empty());
}

// A frame drawing of two strokes kept in its curve list, the first picked;
// the pen tool makes the curve-editing mode.
struct HandOffCurveStage {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    HandOffCurveStage()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 40;
        line.fill.color.all = 0xff000000u;
        // Registers the line style with the shape and returns its index, which the curves below
        // store. The style must therefore be found before they are built.
        const uint16_t style = ShapeFindLine(&frame->shape, &line);
        auto* list = new CBezierCurveList;
        // List and shape point to each other. Both links are set before the first curve goes in.
        list->shape = &frame->shape;
        frame->shape.bezierList = list;
        // The strokes span x 100 to 700 and x 4000 to 4600, well to either side of the dividing
        // line at 3000 that Edges uses.
        for (SCOORD x : {100, 4000}) {
            const SPOINT pts[4] = {{x, 1000}, {x + 200, 700}, {x + 400, 1300}, {x + 600, 1000}};
            auto* curve = new CBezierCurveDef;
            curve->SetNewCurveBCPS(pts);
            curve->BuildPathFromBCP(nullptr, nullptr, 1, 16);
            curve->lineStyle = style;
            curve->SelectCurve(x == 100);
            // The index -1 appends, so the new curve is the last in the list and the count less
            // one is the index handed on with its path.
            list->InsertBezierCurveAt(curve, -1);
            EXPECT_EQ(0, BezierShapeAddPath(&frame->shape, curve, list->GetNumCurves() - 1));
        }
        SRECT changed;
        // Bounds are worked out after both paths have been added, so they cover the two strokes.
        ShapeCalcUpdate(&frame->shape, &changed);
    }
    ~HandOffCurveStage()
    {
        // The tool manager is shared by the whole process. Leaving the pen active would start the
        // next test in the curve-editing mode.
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->Gesture(), 0, 0, 0);
    }
    // The frame drawing's edges left of x = 3000 twips, and right of it.
    int Edges(bool right)
    {
        int n = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &frame->shape.qtree, 0, nullptr);
        // Edge coordinates have eight more fractional bits than twips, so 3000 becomes 768000.
        // Each edge is placed by its first anchor, which is enough because neither stroke reaches
        // the dividing line.
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            n += (e->curve.anchor1.x >= (3000 << 8)) == right;
        return n;
    }
};

TEST(SketchViewHandOff, SelectedCurvesCountForBothConversionsOnlyInTheCurveEditingMode)
{
    HandOffCurveStage s;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // A curve is already selected in the stage, so the refusals that follow come from the tool and
    // not from a missing selection.
    tools->SetTool(tools->Gesture(), 0, 0, 0);
    EXPECT_FALSE(s.view.InBezierCurveMode());
    EXPECT_FALSE(s.view.CanConvertToSymbol());
    EXPECT_FALSE(s.view.CanConvertSelectionToBitmap());
    tools->SetTool(tools->Pen(), 0, 0, 0);
    ASSERT_TRUE(s.view.InBezierCurveMode());
    EXPECT_TRUE(s.view.CanConvertToSymbol());
    EXPECT_TRUE(s.view.CanConvertSelectionToBitmap());
    // Curves of a tweened frame stay out of a bitmap.
    s.frame->SetKeyMode(CPicFrame::kClassicTween);
    EXPECT_FALSE(s.view.CanConvertSelectionToBitmap());
    EXPECT_TRUE(s.view.CanConvertToSymbol());
    // Nothing selected: neither.
    s.frame->SetKeyMode(CPicFrame::kStatic);
    // The frame was made static again first, so that this time the refusal can come just from the
    // empty selection.
    s.frame->shape.bezierList->SelectAllCurveSegments(0);
    EXPECT_FALSE(s.view.CanConvertToSymbol());
    EXPECT_FALSE(s.view.CanConvertSelectionToBitmap());
}

} // namespace

namespace {

TEST(SketchViewHandOff, ACurvePickedWithThePenToolBecomesTheBitmap)
{
    HandOffCurveStage s;
    const int right = s.Edges(true);
    // The count of zero expected after the conversion means something only if there were edges on
    // the left to begin with.
    ASSERT_GT(s.Edges(false), 0);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->SetTool(tools->Pen(), 0, 0, 0);
    ASSERT_TRUE(s.view.CanConvertSelectionToBitmap());
    s.view.OnConvertSelectionToBitmap();
    CPicBitmap* bitmap = nullptr;
    for (CPicObj* child = s.frame->GetFirstChild(); child; child = child->GetNext())
        if (auto* b = dynamic_cast<CPicBitmap*>(child))
            bitmap = b;
    ASSERT_NE(nullptr, bitmap);
    CPicBounds b;
    bitmap->GetBounds(&b);
    EXPECT_LT(b.m_rect.xmax, 3000) << "only the picked curve";
    // The stroke starts at x = 100 and is 40 twips thick, so it may reach about 20 further left.
    // The tolerance of 60 also leaves room for rounding to whole pixels.
    EXPECT_NEAR(100, b.m_rect.xmin, 60);
    // The picked stroke's edges leave the frame's shape, and the other stroke keeps exactly the
    // edges it had.
    EXPECT_EQ(0, s.Edges(false));
    EXPECT_EQ(right, s.Edges(true));
    s.view.HandleEditUndo();
    EXPECT_GT(s.Edges(false), 0);
}

} // namespace

namespace {

// A motion tween's path never goes into a symbol or a bitmap: selected, it
// disables Convert to Symbol; Convert to Bitmap leaves it and its tweened
// object out, deselected, and turns only the rest into the bitmap.
TEST(SketchViewHandOff, AMotionPathStaysOutOfBothConversions)
{
    struct Case {
        const char* name;
        bool path;
        bool box;
        bool toSymbol;
        bool toBitmap;
    };
    const Case cases[] = {
        {"path alone", true, false, false, false},
        {"path and a drawing", true, true, false, true},
        {"drawing alone", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionPathStage s;
        ASSERT_TRUE(s.created);
        CMotionPathShape* path = s.key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        // The drawing gets a layer of its own, so the tween's keyframe and the frame that receives
        // the bitmap can be checked separately.
        CPicFrame* still = s.d.AddLayer({20})->FindFrame(0);
        CPicShape* box = AddDrawingBox(still, SRECT{0, 400, 0, 400});
        // Clears the selection, so that each case starts from nothing and selects just the parts
        // its flags name.
        s.view.SelectAll(false, false, true, nullptr, false);
        if (c.path)
            path->Select(true, false);
        if (c.box)
            box->Select(true, false);
        EXPECT_EQ(s.view.CanConvertToSymbol(), c.toSymbol);
        EXPECT_EQ(s.view.CanConvertSelectionToBitmap(), c.toBitmap);
        if (!c.toBitmap)
            continue;
        s.view.OnConvertSelectionToBitmap();
        EXPECT_FALSE(path->IsSelected());
        EXPECT_FALSE(s.clip->IsSelected());
        EXPECT_EQ(s.clip->GetParent(), s.key) << "the tweened object stays";
        EXPECT_EQ(s.key->GetMotionPathShape(), path);
        // The bitmap must have taken the drawing's place as the frame's sole child, while the
        // tween's object and path stay in their keyframe.
        ASSERT_NE(still->GetFirstChild(), nullptr);
        EXPECT_NE(dynamic_cast<CPicBitmap*>(still->GetFirstChild()), nullptr);
        EXPECT_EQ(still->GetFirstChild()->GetNext(), nullptr);
    }
}

} // namespace
