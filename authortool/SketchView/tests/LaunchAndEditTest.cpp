// Media edited in another application: the response file through which
// the web graphics editor reports, the reload of a watched item as that
// file says, the editor's command line against a program of the test's
// own, the temporary picture made for editing, the audio editor, the
// messages of a missing file and the list's own looks at its files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ImportExport/tests/PngFixtures.h"
#include "Library/LibraryController.h"
#include "AppFramework/MediaDocument.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "SketchView/LaunchAndEdit.h"
#include "SketchView/LaunchAndEditLibraryItem.h"
#include "SketchView/LaunchAndEditList.h"
#include "SketchViewFixture.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/controls/Dialog.h"
#include "orrin/Timers.h"

namespace {

using namespace sketchviewtest;
namespace fs = std::filesystem;
using kestoprocore::KSPreferences;

fs::path ScratchDir(const char* name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const fs::path dir = fs::path(root ? root : fs::temp_directory_path().c_str()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A PNG of `width` by 1 pixels, its time `age` before now.
void WritePng(const fs::path& path, int32_t width, std::chrono::seconds age = std::chrono::seconds(0))
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width), 0xff00ff00u);
    const std::vector<uint8_t> png = pngfixture::Encode(pixels.data(), width, 1, width * 4);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A bitmap item that keeps the change codes its users were told.
struct ToldBits : CMediaBits {
    std::set<int> told;
    void UpdateObj(CPicObj* object, int flags) override
    {
        told.insert(flags);
        CMediaBits::UpdateObj(object, flags);
    }
};

int32_t WidthOf(CMediaBits* item)
{
    item->AddRef();
    const int32_t width = item->Loaded() ? item->bitmap.width : -1;
    item->Release();
    return width;
}

// A stage whose bitmap item was read from a PNG file of 2 pixels that an
// editor may change.
struct WatchedStage {
    fs::path dir;
    fs::path source;
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    TestSketchView view;
    ToldBits* item = new ToldBits;
    explicit WatchedStage(const char* name) : dir(ScratchDir(name)), source(dir / "leaf.png")
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        WritePng(source, 2, std::chrono::seconds(60));
        item->SetLabel(u"leaf.png");
        item->Create(&d.doc, false);
        MediaDocument::AddMedia(&d.doc, item, nullptr);
        if (CLibraryController* controller = d.doc.GetLibraryController())
            controller->Add(item);
        EXPECT_TRUE(CSketchView::ReloadLibraryMedia(item, CString::FromUtf8(source.string())));
        item->SetFullPathName(CString::FromUtf8(source.string()).GetString(), false);
        auto* bitmap = new CPicBitmap;
        bitmap->SetBits(item);
        layer->FindFrame(0)->AddChild(bitmap, CPicObj::kLast);
        item->told.clear();
        item->contentModified = false;
    }
    size_t Watched() const { return view.GetExternalEditList() ? view.GetExternalEditList()->GetCount() : 0; }
};

// The remembered editor is put back as it was.
struct RememberedEditor {
    CString path = KSPreferences::GetProfileString(u"Vector", u"External Editor Path", u"");
    CString name = KSPreferences::GetProfileString(u"Vector", u"External Editor Name", u"");
    RememberedEditor(const std::u16string& newPath, const std::u16string& newName)
    {
        KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", newPath.c_str());
        KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", newName.c_str());
    }
    ~RememberedEditor()
    {
        KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", path.GetString());
        KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", name.GetString());
    }
};

} // namespace

TEST(LaunchAndEdit, TheLastCompleteLineOfTheResponseFileGivesTheState)
{
    struct Case {
        const char* text;
        int state;
    };
    const Case cases[] = {
        {"12 U working\n", CLaunchAndEditItem::kResponseUpdated},
        {"12 U working", CLaunchAndEditItem::kResponseNone},
        {"12 D finished\n12 U working\n", CLaunchAndEditItem::kResponseUpdated},
        {"12 U working\n12 D finished\n", CLaunchAndEditItem::kResponseDone},
        {"12 U working\n12 D fini", CLaunchAndEditItem::kResponseUpdated},
        {"  \t12 d finished\n", CLaunchAndEditItem::kResponseDone},
        {"12 u a\n", CLaunchAndEditItem::kResponseUpdated},
        {"12 e a\n", CLaunchAndEditItem::kResponseError},
        {"12 E a\n", CLaunchAndEditItem::kResponseError},
        {"12 c a\n", CLaunchAndEditItem::kResponseCancelled},
        {"12 C a\n", CLaunchAndEditItem::kResponseCancelled},
        {"12 F a\n", CLaunchAndEditItem::kResponseNone},
        {"12 U\n", CLaunchAndEditItem::kResponseNone},
        {"\n", CLaunchAndEditItem::kResponseNone},
        {"", CLaunchAndEditItem::kResponseNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLaunchAndEditItem::ScanBexleyResponseText(c.text), c.state) << c.text;
}

// A watched item whose editor reports through a response file: "U" reloads
// the changed picture and keeps watching (again and again), "D" reloads it
// once and ends, "E" and "C" end without a reload, an empty file keeps the
// item waiting. A reloaded item counts as changed and its users are told
// with the change code 6; the response file goes with the item.
TEST(LaunchAndEdit, AWatchedItemFollowsTheResponseFileOfItsEditor)
{
    struct Case {
        const char* responses[2];  // what the editor writes before each return of the application
        int32_t widths[2];         // the item's width after each
        size_t watched[2];
    };
    const Case cases[] = {
        {{"1 U a\n", "1 U a\n1 U b\n"}, {5, 7}, {1, 1}},
        {{"1 D a\n", nullptr}, {5, 5}, {0, 0}},
        {{"1 E a\n", nullptr}, {2, 2}, {0, 0}},
        {{"1 C a\n", nullptr}, {2, 2}, {0, 0}},
        {{"", "1 U a\n"}, {2, 7}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.responses[0]);
        WatchedStage s("watched-response");
        const fs::path response = s.dir / "ksbexwTEST01";
        std::ofstream(response).close();
        fs::last_write_time(response, fs::file_time_type::clock::now() - std::chrono::seconds(60));
        auto* watch = new CLaunchAndEditLibraryItem(&s.view, s.item);
        watch->SetBexleyResponseFilePath(CString::FromUtf8(response.string()));
        ASSERT_TRUE(s.view.AddToExternalEditList(watch));
        for (int round = 0; round < 2; ++round) {
            if (round == 1 && c.watched[0] == 0)
                break;
            WritePng(s.source, round == 0 ? 5 : 7, std::chrono::seconds(round == 0 ? 30 : 10));
            if (c.responses[round]) {
                std::ofstream(response, std::ios::trunc) << c.responses[round];
                fs::last_write_time(response,
                                    fs::file_time_type::clock::now() - std::chrono::seconds(round == 0 ? 30 : 10));
            }
            s.view.AppActivated(true);
            EXPECT_EQ(WidthOf(s.item), c.widths[round]) << "round " << round;
            EXPECT_EQ(s.Watched(), c.watched[round]) << "round " << round;
        }
        const bool reloaded = c.widths[1] != 2;
        EXPECT_EQ(s.item->contentModified, reloaded);
        EXPECT_EQ(s.item->told, reloaded ? std::set<int>{6} : std::set<int>{});
        EXPECT_EQ(fs::exists(response), c.watched[1] == 1) << "the response file goes with its item";
    }
}

// The web graphics editor, a program of the test's own in an application
// folder of version 2.0 remembered as the editor, gets its command line and
// a response file of the user's alone; it changes the picture and says so,
// then says it is done: the item is reloaded and then no longer watched.
TEST(LaunchAndEdit, TheWebGraphicsEditorGetsItsCommandLineAndReportsThroughTheResponseFile)
{
    WatchedStage s("bexley");
    const fs::path app = s.dir / "Bexley.app";
    fs::create_directories(app);
    std::ofstream(app / "version") << "2.0\n";
    WritePng(app / "new.png", 6);
    std::ofstream(app / "Bexley") << "#!/bin/sh\n"
                                     "dir=$(dirname \"$0\")\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/args.part\"\n"
                                     "for a in \"$@\"; do\n"
                                     "  case \"$a\" in -hvresponsefile=*) r=\"${a#-hvresponsefile=}\";; esac\n"
                                     "  media=\"$a\"\n"
                                     "done\n"
                                     "cp \"$dir/new.png\" \"$media\"\n"
                                     "printf '7 U working\\n' >> \"$r\"\n"
                                     "mv \"$dir/args.part\" \"$dir/args\"\n"
                                     "i=0\n"
                                     "while [ ! -e \"$dir/go\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                                     "sleep 0.05\n"
                                     "printf '7 D finished\\n' >> \"$r\"\n"
                                     "touch \"$dir/done\"\n";
    fs::permissions(app / "Bexley", fs::perms::owner_all);
    RememberedEditor remembered(app.u16string(), u"Bexley");
    const auto waitFor = [](const fs::path& path) {
        for (int i = 0; i < 1000 && !fs::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(path);
    };

    auto* watch = new CLaunchAndEditLibraryItem(&s.view, s.item);
    kestotest::UsageEventRecorder usage;
    ASSERT_TRUE(watch->OpenWithPrimaryEditor());
    EXPECT_EQ(usage.Names(), std::vector<std::string>{"Launch & Edit with Primary Editor  Bexley"});
    s.view.AddToExternalEditList(watch);
    const fs::path response = watch->GetBexleyResponseFilePath().ToUtf8();
    EXPECT_EQ(response.parent_path(), fs::temp_directory_path());
    EXPECT_EQ(response.filename().string().rfind("ksbexw", 0), 0u);
    EXPECT_EQ(response.extension(), "");
    struct stat info {};
    ASSERT_EQ(stat(response.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(waitFor(app / "args"));
    EXPECT_EQ(ReadWhole(app / "args"), "-hvlaunchandedit=.gif.jpg.png\n-hvapp=Kesto\n-hvid=0" +
                                           std::to_string(getpid()) + "\n-hvresponsefile=" + response.string() +
                                           "\n" + s.source.string() + "\n");
    s.view.AppActivated(true);
    EXPECT_EQ(WidthOf(s.item), 6);
    EXPECT_EQ(s.Watched(), 1u);
    EXPECT_EQ(s.item->told, std::set<int>{6});
    std::ofstream(app / "go").close();
    ASSERT_TRUE(waitFor(app / "done"));
    s.view.AppActivated(true);
    EXPECT_EQ(s.Watched(), 0u);
    EXPECT_FALSE(fs::exists(response));
}

// Versions before 2.0 and other programs get the file as their argument;
// an older web graphics editor edits the PNG file beside a GIF one.
TEST(LaunchAndEdit, OtherEditorsGetTheFileAndAnOlderWebEditorThePngBesideAGif)
{
    const fs::path dir = ScratchDir("older-editors");
    std::ofstream(dir / "pic.gif") << "GIF89a";
    std::ofstream(dir / "pic.png") << "png";
    std::ofstream(dir / "only.gif") << "GIF89a";
    for (const char* folder : {"Bexley.app", "Paint.app"}) {
        fs::create_directories(dir / folder);
        std::ofstream(dir / folder / "version") << "1.5\n";
    }
    struct Case {
        const char* file;
        const char* application;
        std::vector<std::string> command;
    };
    const Case cases[] = {
        {"pic.gif", "Bexley.app", {(dir / "Bexley.app" / "Bexley").string(), (dir / "pic.png").string()}},
        {"only.gif", "Bexley.app", {(dir / "Bexley.app" / "Bexley").string(), (dir / "only.gif").string()}},
        {"pic.gif", "Paint.app", {(dir / "Paint.app" / "Paint").string(), (dir / "pic.gif").string()}},
        {"pic.gif", "/usr/bin/paint", {"/usr/bin/paint", (dir / "pic.gif").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " in " + c.application);
        const fs::path application = c.application[0] == '/' ? fs::path(c.application) : dir / c.application;
        EXPECT_FALSE(LaunchAndEdit::ApplicationIsBexley2(CString::FromUtf8(application.string())));
        std::vector<std::string> command;
        auto starter = LaunchAndEdit::SetCommandStarter([&](const std::vector<std::string>& argv) {
            command = argv;
            return true;
        });
        EXPECT_TRUE(LaunchAndEdit::OpenMediaWithExternalEditor(CString::FromUtf8((dir / c.file).string()),
                                                               CString::FromUtf8(application.string()), nullptr));
        LaunchAndEdit::SetCommandStarter(starter);
        EXPECT_EQ(command, c.command);
    }
}

TEST(LaunchAndEdit, TheEditorsNameIsTheProductWithTheFirstEditionLabelItsPathHolds)
{
    struct Case {
        const char* path;
        const char16_t* product;
        const char16_t* name;
    };
    const Case cases[] = {
        {"/opt/Tovani Dunmere5.5/tovani", u"Tovani", u"Tovani Dunmere5.5"},
        {"/opt/Tovani Dunmere5/tovani", u"Tovani", u"Tovani Dunmere5"},
        {"/opt/Tovani Ostwyn Dunmere3/tovani", u"Tovani", u"Tovani Ostwyn"},
        {"/opt/Tovani/tovani", u"Tovani", u""},
        {"/opt/Mereth Dunmere4/mereth", u"Tovani", u""},
        {"/opt/Mereth Dunmere4/mereth", u"Mereth", u"Mereth Dunmere4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchAndEdit::FindCorvaneApplicationName(CString::FromUtf8(c.path), CString(c.product)),
                  CString(c.name))
            << c.path;
}

// The editor remembered is the primary one while its program is there; a
// deleted one leaves the desktop's default for the type (here none).
TEST(LaunchAndEdit, TheRememberedEditorIsPrimaryWhileItsProgramIsThere)
{
    const fs::path dir = ScratchDir("remembered");
    const fs::path program = dir / "paint";
    std::ofstream(program) << "#!/bin/sh\n";
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string savedData = data ? data : "";
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = config ? config : "";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    {
        RememberedEditor remembered(program.u16string(), u"Paint");
        LaunchAndEdit::EditorItem editor;
        ASSERT_TRUE(LaunchAndEdit::GetPrimaryEditorForFile(CString(u"/x/leaf.png"), editor));
        EXPECT_EQ(editor.path, CString(program.u16string()));
        EXPECT_EQ(editor.name, CString(u"Paint"));
        fs::remove(program);
        EXPECT_FALSE(LaunchAndEdit::GetPrimaryEditorForFile(CString(u"/x/leaf.png"), editor));
    }
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// A missing file is reported to the user, for an editor as for the audio
// editor, which starts nothing: it is there for the item to watch.
TEST(LaunchAndEdit, AMissingFileIsReportedAndTheAudioEditorStartsNothing)
{
    const fs::path dir = ScratchDir("kalloway");
    std::ofstream(dir / "voice.wav") << "RIFF";
    const std::string missing = (dir / "gone.wav").string();
    const std::u16string message = u"The file " + CString::FromUtf8(missing).Str() +
                                   u" does not exist, unable to launch external editor. To fix the link to the "
                                   u"external media file, click the Update button in the library item's properties "
                                   u"dialog.";
    int starts = 0;
    auto starter = LaunchAndEdit::SetCommandStarter([&](const std::vector<std::string>&) {
        ++starts;
        return true;
    });
    {
        RecordingAlerts alerts;
        kestotest::UsageEventRecorder usage;
        EXPECT_TRUE(LaunchAndEdit::OpenMediaWithKalloway(CString::FromUtf8((dir / "voice.wav").string())));
        EXPECT_FALSE(LaunchAndEdit::OpenMediaWithKalloway(CString::FromUtf8(missing)));
        EXPECT_FALSE(LaunchAndEdit::OpenMediaWithKalloway(CString()));
        EXPECT_FALSE(LaunchAndEdit::OpenMediaWithExternalEditor(CString::FromUtf8(missing), CString(u"/usr/bin/paint"),
                                                                nullptr));
        EXPECT_EQ(alerts.texts, (std::vector<std::u16string>{message, message}));
        EXPECT_EQ(usage.Names(), (std::vector<std::string>{"Launch & Edit with Kalloway", "Launch & Edit with Kalloway",
                                                           "Launch & Edit with Kalloway"}));
    }
    LaunchAndEdit::SetCommandStarter(starter);
    EXPECT_EQ(starts, 0);
}

// A bitmap without a file of its own is written to a temporary PNG file for
// the editor; the file goes, and the item forgets it, when the view lets go
// of its temporary pictures and when the view goes.
TEST(LaunchAndEdit, TheTemporaryPictureMadeForEditingGoes)
{
    const fs::path home = ScratchDir("temporary-picture");
    const char* saved = std::getenv("KESTO_HOME_ROOT");
    const std::string savedHome = saved ? saved : "";
    setenv("KESTO_HOME_ROOT", home.c_str(), 1);
    for (const bool viewGoes : {false, true}) {
        SCOPED_TRACE(viewGoes ? "the view goes" : "the view lets go");
        StageDocument d;
        auto view = std::make_unique<TestSketchView>();
        view->SetPage(&d.scene);
        auto* item = new CMediaBits;
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, 2, 1, nullptr);
        std::memset(pixels.bits, 0xff, 8);
        item->SetLabel(u"leaf");
        item->CreateBits(&d.doc, &pixels, true);
        ASSERT_TRUE(item->ExtractFileForExternalEditing());
        ASSERT_TRUE(item->tempImageLink);
        const fs::path file = item->GetAbsPathName().ToUtf8();
        ASSERT_TRUE(fs::exists(file));
        view->AddToExternalEditList(new CLaunchAndEditLibraryItem(view.get(), item));
        if (viewGoes)
            view.reset();
        else
            view->RemoveTempImageLink();
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(item->tempImageLink);
        EXPECT_TRUE(item->GetSourcePath().IsEmpty());
    }
    if (savedHome.empty())
        unsetenv("KESTO_HOME_ROOT");
    else
        setenv("KESTO_HOME_ROOT", savedHome.c_str(), 1);
}

namespace {

// A mono 16-bit WAV file of `frames` silent frames at 11025 Hz.
void WriteWav(const fs::path& path, uint32_t frames, std::chrono::seconds age)
{
    std::string bytes;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const auto put16 = [&](uint16_t v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>(v >> 8);
    };
    bytes += "RIFF";
    put32(36 + frames * 2);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(11025);
    put32(11025 * 2);
    put16(2);
    put16(16);
    bytes += "data";
    put32(frames * 2);
    bytes.append(frames * 2, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

struct ToldSound : CMediaSound {
    std::set<int> told;
    void UpdateObj(CPicObj* object, int flags) override
    {
        told.insert(flags);
        CMediaSound::UpdateObj(object, flags);
    }
};

} // namespace

// A watched sound whose file an editor saved again is read back, counts as
// changed and its users are told, as a picture's are.
TEST(LaunchAndEdit, AWatchedSoundIsReadBackMarkedChangedAndItsUsersTold)
{
    const fs::path dir = ScratchDir("watched-sound");
    const fs::path file = dir / "voice.wav";
    WriteWav(file, 50, std::chrono::seconds(60));
    StageDocument d;
    TestSketchView view;
    view.SetPage(&d.scene);
    auto* item = new ToldSound;
    item->SetLabel(u"voice.wav");
    item->Create(&d.doc, false);
    MediaDocument::AddMedia(&d.doc, item, nullptr);
    ASSERT_TRUE(CSketchView::ReloadLibraryMedia(item, CString::FromUtf8(file.string())));
    item->SetFullPathName(CString::FromUtf8(file.string()).GetString(), false);
    item->told.clear();
    item->contentModified = false;
    item->xksContentModified = false;
    view.AddToExternalEditList(new CLaunchAndEditLibraryItem(&view, item));
    WriteWav(file, 80, std::chrono::seconds(0));
    view.AppActivated(true);
    item->AddRef();
    EXPECT_EQ(item->sound.nSamples, 80u);
    item->Release();
    EXPECT_TRUE(item->contentModified);
    EXPECT_TRUE(item->xksContentModified);
    // (The sound reader tells of the new samples too.)
    EXPECT_EQ(item->told.count(6), 1u);
    EXPECT_EQ(view.GetExternalEditList()->GetCount(), 1u);
}

// Between the application's returns the list looks at its files itself,
// twice a second: a picture an editor saved comes back at the look after
// the one that saw it change (a file still being written, half a picture,
// waits), the document counts as changed and its library hears of the
// item; under a modal window neither the look nor the application's return
// takes a file, the next look after the window closes does. The item going
// ends its watch, and the looks stop.
TEST(LaunchAndEdit, TheListLooksAtItsFilesItselfAndTakesASavedPictureBack)
{
    using orrin::uisupport::ManualTimerBackend;
    ASSERT_EQ(&orrin::uisupport::GetTimerBackend(), &ManualTimerBackend::Get()) << "the headless clock";
    ManualTimerBackend& clock = ManualTimerBackend::Get();
    WatchedStage s("watched-look");
    std::vector<CLibraryItem*> heard;
    struct Hear : orrin::messaging::Listener<const LibraryItemChangedMessage&> {
        std::vector<CLibraryItem*>* heard = nullptr;
        void ListenToMessage(const LibraryItemChangedMessage& m) override { heard->push_back(m.item); }
    } hear;
    hear.heard = &heard;
    CLibraryController* library = s.d.doc.GetLibraryController();
    ASSERT_TRUE(library);
    hear.ListenTo(library->m_itemChangedBroadcaster);
    ASSERT_TRUE(s.view.AddToExternalEditList(new CLaunchAndEditLibraryItem(&s.view, s.item)));
    s.d.doc.SetModifiedFlag(false);
    clock.Advance(1000);
    EXPECT_EQ(WidthOf(s.item), 2) << "nothing changed";
    EXPECT_FALSE(s.d.doc.IsModified());

    struct Step {
        const char* what;
        const char* written;  // "png N", "half" or null
        bool modal;
        int advanceMs;
        bool activate;
        int32_t width;
    };
    const Step steps[] = {
        {"saved", "png 5", false, 500, false, 2},
        {"the next look takes it", nullptr, false, 500, false, 5},
        {"half written", "half", false, 500, false, 5},
        {"written out before the next look", "png 7", false, 500, false, 5},
        {"then stays", nullptr, false, 500, false, 7},
        {"saved under a modal window", "png 9", true, 1500, true, 7},
        {"the window closed", nullptr, false, 1000, false, 9},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        s.d.doc.SetModifiedFlag(false);
        s.item->told.clear();
        heard.clear();
        const int32_t before = WidthOf(s.item);
        if (step.written && std::string(step.written) == "half") {
            std::vector<uint32_t> pixels(3, 0xff0000ffu);
            std::vector<uint8_t> png = pngfixture::Encode(pixels.data(), 3, 1, 12);
            png.resize(png.size() / 2);
            std::ofstream(s.source, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        } else if (step.written) {
            WritePng(s.source, std::atoi(step.written + 4));
        }
        nubraui::controls::SetModalWindowQuery([&] { return step.modal; });
        if (step.activate)
            s.view.AppActivated(true);
        clock.Advance(static_cast<uint64_t>(step.advanceMs));
        nubraui::controls::SetModalWindowQuery({});
        EXPECT_EQ(WidthOf(s.item), step.width);
        EXPECT_EQ(s.Watched(), 1u) << "still watched";
        const bool reloaded = step.width != before;
        EXPECT_EQ(s.d.doc.IsModified(), reloaded);
        EXPECT_EQ(s.item->told, reloaded ? std::set<int>{6} : std::set<int>{});
        EXPECT_EQ(heard, reloaded ? std::vector<CLibraryItem*>{s.item} : std::vector<CLibraryItem*>{});
    }
    // The media item going (as its destructor tells) ends its watch, and
    // with nothing left to look at the looks stop.
    const size_t running = clock.GetRunningCount();
    ksadocmodel::messaging::GetMediaElemDestructedMessageBroadcaster().BroadcastMessage({s.item});
    EXPECT_EQ(s.Watched(), 0u);
    clock.Advance(500);
    EXPECT_EQ(clock.GetRunningCount(), running - 1);
}
