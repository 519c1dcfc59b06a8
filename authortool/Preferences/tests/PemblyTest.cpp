/*
 * Tests usage reporting at two levels: the loader, which binds a library from a folder and gives
 * out a log handle, and PemblyHelper, which turns application calls into events and data groups.
 * The loader cases use the real library and look at the files it leaves under the test root, while
 * the helper's table of cases reads its output through UsageEventRecorder. A bound library stays
 * for the life of the process, so cases that depend on a clean start run in a process of their
 * own. Events are kept on disk only after the user has opted in.
 */
#include "Preferences/PemblyHelper.h"
#include "Preferences/PemblyLoader.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "testing/FreshProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace corvane::pembly;

namespace {

const char* Frameworks()
{
    return KESTO_PEMBLY_FRAMEWORKS;
}

// KESTO_TEST_ROOT must be set, since a path cannot be built from a null pointer.
fs::path RecordFolder()
{
    return fs::path(std::getenv("KESTO_TEST_ROOT")) / "home/.config/KestoPro/UsageReports";
}

// A file that cannot be opened reads as an empty string, so a search in it finds nothing instead
// of failing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the machine-wide settings file and points the loader to it, so the test does not depend
// on the real one. It has to run before Start, which goes by the switch. The temporary stream has
// closed the file by the time the loader learns its path.
void MachineSwitch(const std::string& text)
{
    const fs::path file = fs::path(std::getenv("KESTO_TEST_ROOT")) / "machine.conf";
    std::ofstream(file) << text;
    SetMachinePreferenceFile(file.string());
}

// Starts with complete product texts, so the result depends only on the folder and the machine
// switch.
int Start(const char* folder)
{
    return CorvanePemblyInitialize("OSTWYN", "Kesto", "13.0.1", "808", "en_US", 0, 0, folder, nullptr);
}

// The loader keeps the library it once bound for the rest of the process:
// a case that needs none bound runs its checks in a process of its own.
void WithoutABoundLibrary(const std::function<void()>& checks)
{
    kestotest::InAFreshProcess(checks);
}

} // namespace

// Each refusal has its own code: -4 for the first text, -5 for the second and -1 when no library
// is found. The first two calls pass a folder that does hold the library, so it is the text that
// stops them. Null and empty are both tried.
TEST(PemblyLoader, RefusesMissingProductTextsAndAFolderWithoutTheLibrary)
{
    WithoutABoundLibrary([] {
        MachineSwitch("");
        EXPECT_EQ(CorvanePemblyInitialize(nullptr, "Kesto", "", "", "", 0, 0, Frameworks(), nullptr), -4);
        EXPECT_EQ(CorvanePemblyInitialize("OSTWYN", "", "", "", "", 0, 0, Frameworks(), nullptr), -5);
        // Neither the given folder nor the test program's own "Frameworks" holds it.
        EXPECT_EQ(Start(std::getenv("KESTO_TEST_ROOT")), -1);
        EXPECT_EQ(CorvanePemblyGetLogHandle(), nullptr);
    });
}

TEST(PemblyLoader, BindsTheLibraryFromAFolderWithATrailingSlashAndEndsIt)
{
    MachineSwitch("Enabled=1\n");
    // The temporary string lives until the call returns, so its pointer stays valid for the call.
    ASSERT_EQ(Start((std::string(Frameworks()) + "//").c_str()), 0);
    PemblyLogSession* handle = CorvanePemblyGetLogHandle();
    ASSERT_NE(handle, nullptr);
    // Not opted in: the library takes the event and keeps nothing.
    EXPECT_EQ(UTLogEvent(handle, "Sketch Command", nullptr, "Nothing kept", 0, 0), 0);
    EXPECT_FALSE(fs::exists(RecordFolder() / "Events.log"));
    EXPECT_EQ(CorvanePemblyTerminate(), 0);
    // Termination takes the handle back, so callers must fetch it again instead of keeping an old
    // one.
    EXPECT_EQ(CorvanePemblyGetLogHandle(), nullptr);
}

// With the machine-wide switch off the start waits; the dialog still opens,
// starts the library and records the user's answer.
TEST(PemblyLoader, AMachineSwitchedOffDefersTheStartUntilTheDialog)
{
    WithoutABoundLibrary([] {
        // QApplication keeps references to argc and argv, so both must live as long as the
        // application object.
        int argc = 1;
        char name[] = "test";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        MachineSwitch("Other=3\nEnabled=0\n");
        // A deferred start also returns 0. Only the null handle below tells it from a real one.
        ASSERT_EQ(Start(Frameworks()), 0);
        EXPECT_EQ(CorvanePemblyGetLogHandle(), nullptr);

        std::string asked;
        // The dialog call blocks until it is answered, so the click is queued first and runs
        // inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked = box->text().toStdString() + " " + box->informativeText().toStdString();
            box->button(QMessageBox::Yes)->click();
        });
        EXPECT_EQ(CorvanePemblyDisplayOptInOutDialog(0), 0);
        EXPECT_NE(asked.find("Nothing is sent anywhere"), std::string::npos) << asked;
        EXPECT_EQ(ReadFile(RecordFolder() / "Settings"), "OptIn=1\n");
        // The handle exists now although Enabled is still 0: the dialog has started the library.
        PemblyLogSession* handle = CorvanePemblyGetLogHandle();
        ASSERT_NE(handle, nullptr);

        // Opted in: events and data groups are kept, one line each, and no text
        // can start a line of its own.
        uint32_t group = 0;
        UTLogEvent(handle, "Sketch Command", nullptr, "Saving\nforged line", 0, 0);
        UTNewDataGroup(handle, "Sketch Command", "Count", "Fonts", &group, 0, 0);
        UTAddToGroup(handle, group, "Count", "12");
        const std::string log = ReadFile(RecordFolder() / "Events.log");
        // The line break in the name has become a space, and the null sub-category leaves an empty
        // field between two tabs.
        EXPECT_NE(log.find("\tSketch Command\t\tSaving forged line\n"), std::string::npos) << log;
        EXPECT_NE(log.find("\tgroup " + std::to_string(group) + "\tCount\t12\n"), std::string::npos) << log;
        // The permissions must be exactly read and write for the owner, with nothing for group or
        // others.
        EXPECT_EQ(fs::status(RecordFolder() / "Events.log").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        // No: nothing more is kept.
        QTimer::singleShot(0, [] { qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::No)->click(); });
        CorvanePemblyDisplayOptInOutDialog(0);
        EXPECT_EQ(ReadFile(RecordFolder() / "Settings"), "OptIn=0\n");
        // Uses the same handle as before, so the answer takes effect at once, without a new start.
        UTLogEvent(handle, "Sketch Command", nullptr, "After no", 0, 0);
        EXPECT_EQ(ReadFile(RecordFolder() / "Events.log").find("After no"), std::string::npos);
        CorvanePemblyTerminate();
    });
}

// Both starts must return false, and logging and terminating afterwards must still be harmless
// calls.
TEST(PemblyHelper, WithoutTheLibraryNothingIsLoggedAndTheStartIsNotRetried)
{
    WithoutABoundLibrary([] {
        MachineSwitch("");
        EXPECT_FALSE(PemblyHelper::InitializePembly());
        EXPECT_FALSE(PemblyHelper::InitializePembly());
        PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Nothing", nullptr);
        PemblyHelper::TerminatePembly();
    });
}

// Runs each helper call against a new recorder and compares all its lines. An event reads
// "category|sub-category|name"; a data group repeats that after "group ", followed by one indented
// "key=value" line per entry. An empty list means the call must log nothing at all.
TEST(PemblyHelper, TurnsEachCallIntoEventsAndGroups)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*log)();
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"bare name", [] { PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Open", u""); },
         {"Sketch Command||Open"}},
        {"suffix", [] { PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Open", u"x"); },
         {"Sketch Command||Open x"}},
        {"undefined name dropped", [] { PemblyHelper::LogPemblyEvent(u"Command", nullptr, u"Undefined", nullptr); }, {}},
        {"undefined sub-category kept", [] { PemblyHelper::LogPemblyEvent(u"Command", u"Undefined", u"Move", nullptr); },
         {"Command|Undefined|Move"}},
        {"empty category or name", [] {
             // An empty category drops the event, and so does the null name in the next call.
             PemblyHelper::LogPemblyEvent(u"", nullptr, u"Open", nullptr);
             PemblyHelper::LogPemblyEvent(u"Command", nullptr, nullptr, nullptr);
         }, {}},
        {"integer without sub-category takes the key",
         [] { PemblyHelper::LogPemblyInteger(u"Sketch Command", nullptr, u"Font families installed", u"Count", 42, nullptr); },
         {"Sketch Command|Count|Font families installed", "group Sketch Command|Count|Font families installed", "  Count=42"}},
        {"integer without key", [] { PemblyHelper::LogPemblyInteger(u"Sketch Command", nullptr, u"Fonts", u"", 1, nullptr); }, {}},
        {"publish", [] {
             // The flags after the player name stand for HTML, GIF, PNG and JPEG in that order;
             // the one before it is for SWF.
             PemblyHelper::LogPemblyPublish(u"Sketch Command", nullptr, u"PublishMovieFiles", true, CString("Kesto Player 32"),
                                            true, false, true, false);
         },
         {"Sketch Command||PublishMovieFiles", "group Sketch Command||PublishMovieFiles", "  Publish SWF=true",
          "  Player Name=Kesto Player 32", "  Publish HTML=true", "  Publish GIF=false", "  Publish PNG=true",
          "  Publish JPEG=false"}},
        {"publish of nothing", [] {
             // All five formats are off, so nothing is logged even though a player name is passed.
             PemblyHelper::LogPemblyPublish(u"Sketch Command", nullptr, u"PublishMovieFiles", false, CString("x"), false,
                                            false, false, false);
         }, {}},
        {"sprite sheet", [] {
             // The lines come out in a different order from the arguments: 32 is the colour depth,
             // 4096 the image size, and 64 and 64 the sheet's width and height.
             PemblyHelper::LogPemblySpriteSheetPublish(u"Sketch Command", nullptr, u"Sheet", CString("JSON"), CString("png"),
                                                       32, true, 4096, CString("Basic"), 64, 64, false, 3, 1);
         },
         {"Sketch Command||Sheet", "group Sketch Command||Sheet", "  Image Extension=png", "  Image Color Depth=32",
          "  Use Alpha Channel=true", "  Sheet Width=64", "  Sheet Height=64", "  Autosized=false", "  Image Size=4096",
          "  Layout Format=JSON", "  Number of Frames=3", "  Number of Symbols=1", "  Packing Algorithm=Basic"}},
    };
    for (const Case& c : cases) {
        // Created inside the loop and before the call, so each case sees only its own lines.
        kestotest::UsageEventRecorder recorder;
        c.log();
        EXPECT_EQ(recorder.Lines(), c.lines) << c.what;
    }
}
