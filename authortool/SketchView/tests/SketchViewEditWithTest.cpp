// Edit With on the stage: the selected bitmap's file goes to the
// application the user picks, started on that file alone, and is watched;
// a cancelled choice or an application that cannot start watches nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "SketchView/LaunchAndEditLibraryItem.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "SketchViewFixture.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"

namespace {

using namespace sketchviewtest;
namespace fs = std::filesystem;

// A stage with one selected bitmap of 2 x 1 pixels and a private home.
struct EditWithStage {
    // The process id keeps two test processes running at once out of each other's folder. Within
    // one process the path is the same for every stage, so one stage must be gone before the next
    // is built; otherwise the first destructor would delete the folder under the second.
    fs::path home = fs::temp_directory_path() / ("edit-with-" + std::to_string(long(getpid())));
    StageDocument d;
    // Members are initialised in the order they are declared: the layer needs the document and the
    // frame needs the layer, so these lines can't be reordered.
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    // The item and the bitmap are plain pointers that this struct never deletes; the constructor
    // hands them on to the library and the frame.
    CMediaBits* item = new CMediaBits;
    CPicBitmap* bitmap = new CPicBitmap;
    EditWithStage()
    {
        fs::create_directories(home);
        // The private home is set before the item is given its pixels, so files made from here on
        // find it in the environment.
        setenv("KESTO_HOME_ROOT", home.c_str(), 1);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, 2, 1, nullptr);
        const uint32_t row[2] = {0xFF00FF00, 0xFF0000FF};
        // Two pixels of four bytes fill the one row, so eight bytes are copied and the row's
        // stride doesn't matter.
        std::memcpy(pixels.bits, row, sizeof row);
        item->SetLabel(u"leaf");
        item->CreateBits(&d.doc, &pixels, true);
        if (CLibraryController* controller = d.doc.GetLibraryController())
            controller->Add(item);
        bitmap->SetBits(item);
        frame->AddChild(bitmap, CPicObj::kLast);
        bitmap->Select(true, true);
    }
    ~EditWithStage()
    {
        unsetenv("KESTO_HOME_ROOT");
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code error;
        fs::remove_all(home, error);
    }
};

// The editor remembered by a choice is put back as it was.
struct RememberedEditorBack {
    // Both values are read when the object is built, so it has to come before the first write to
    // these entries. An entry that was missing reads as empty and is put back as an empty one.
    CString path = kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Path", u"");
    CString name = kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Name", u"");
    ~RememberedEditorBack()
    {
        kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", path.GetString());
        kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", name.GetString());
    }
};

TEST(SketchViewEditWith, TheChosenApplicationGetsTheBitmapsFileAndTheFileIsWatched)
{
    // It stands outside the loop, so the user's editor is put back once after the last case, and
    // also when an ASSERT leaves the test early.
    RememberedEditorBack remembered;
    struct Case {
        const char* name;
        bool choose;
        bool starts;
        // The count also gives the expected result of OnEditWith: 1 means true, 0 means false.
        size_t watched;
    } cases[] = {
        {"chosen and started", true, true, 1},
        {"choice cancelled", false, true, 0},
        {"the application does not start", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no editor remembered. Without this the cancelled case would still
        // find the path that the first case stored.
        kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", u"");
        kestoprocore::KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", u"");
        EditWithStage s;
        ASSERT_TRUE(s.view.CanEditWith());
        nubraui::dialogs::FileDialogRequest asked;
        // The callback refers to locals of this turn, and the earlier backend is put back by hand
        // further down. Until then only EXPECT is used: an ASSERT would return with a backend
        // installed that refers to dead variables.
        auto dialogs = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest& request) {
                nubraui::dialogs::FileDialogResult result;
                EXPECT_EQ(kind, nubraui::dialogs::FileDialogKind::kOpen);
                asked = request;
                result.chosen = c.choose;
                if (c.choose)
                    result.paths = {u"/opt/paint/bin/paint"};
                return result;
            });
        std::vector<std::string> command;
        int starts = 0;
        // No process is started: the callback counts the attempt, keeps the arguments and reports
        // the outcome the case asks for.
        auto starter = CLaunchAndEditLibraryItem::SetCommandStarter([&](const std::vector<std::string>& argv) {
            ++starts;
            command = argv;
            return c.starts;
        });
        kestotest::UsageEventRecorder usage;
        RecordingAlerts alerts;
        EXPECT_EQ(c.watched == 1, s.view.OnEditWith());
        // The usage event is expected in all three cases, even when the choice is cancelled.
        EXPECT_EQ(usage.Names(), std::vector<std::string>{"Launch & Edit with Chosen Editor"});
        CLaunchAndEditLibraryItem::SetCommandStarter(starter);
        nubraui::dialogs::SetFileDialogBackend(dialogs);
        EXPECT_EQ(asked.title, u"Select External Editor");
        ASSERT_EQ(asked.filters.size(), 1u);
        EXPECT_EQ(asked.filters[0].description, u"All Files");
        EXPECT_EQ(asked.filters[0].extension, u"*");
        // The expected folder depends on the machine: it is empty where /usr/bin does not exist.
        EXPECT_EQ(asked.initialFolder, fs::is_directory("/usr/bin") ? u"/usr/bin/" : u"");
        // This counts attempts, not successes: the application that does not start still gives 1,
        // the cancelled choice 0.
        EXPECT_EQ(c.choose ? 1 : 0, starts);
        if (c.choose) {
            // ASSERT guards the indexing below; the command is the program and one file, with no
            // further arguments.
            ASSERT_EQ(command.size(), 2u);
            EXPECT_EQ("/opt/paint/bin/paint", command[0]);
            EXPECT_EQ(s.item->GetSourcePath().ToUtf8(), command[1]);
            EXPECT_TRUE(fs::exists(fs::path(command[1]))) << "the editor gets a file of the pixels";
        }
        // Only an editor that started is remembered; one that did not says so.
        const bool remembers = c.choose && c.starts;
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Path", u""),
                  CString(remembers ? u"/opt/paint/bin/paint" : u""));
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Vector", u"External Editor Name", u""),
                  CString(remembers ? u"paint" : u""));
        // The cancelled case has starts set to true and chose nothing, so it expects no alert;
        // only a chosen editor that fails gives one.
        EXPECT_EQ(alerts.texts, c.choose && !c.starts
                                    ? std::vector<std::u16string>{u"Unable to launch /opt/paint/bin/paint.\n"
                                                                  u"Please be sure that this application exists and "
                                                                  u"that there is enough memory to run it."}
                                    : std::vector<std::u16string>{});
        // The list may be null when nothing was ever watched, which counts as 0 just like an empty
        // list.
        CLaunchAndEditList* list = s.view.GetExternalEditList();
        EXPECT_EQ(c.watched, list ? list->GetCount() : 0u);
    }
}

TEST(SketchViewEditWith, OnlyASingleBitmapCanBeEditedWith)
{
    EditWithStage s;
    auto* shape = new CPicShape(false);
    s.frame->AddChild(shape, CPicObj::kLast);
    AddFilledRect(shape, SRECT{0, 100, 0, 100}, kRed);
    shape->SetObjectBits(CPicShape::kDrawingObject);
    auto* second = new CPicBitmap;
    // Both bitmaps show the same media item, so the refusal for two comes from the number of
    // selected objects and not from there being two files.
    second->SetBits(s.item);
    s.frame->AddChild(second, CPicObj::kLast);
    struct Case {
        const char* name;
        std::vector<CPicObj*> selected;
        bool enabled;
    } cases[] = {
        {"one bitmap", {s.bitmap}, true},
        {"two bitmaps", {s.bitmap, second}, false},
        {"a shape", {shape}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stage begins with its bitmap selected and each case adds to the selection, so it is
        // cleared first. Otherwise "nothing" would still have the shape of the case before.
        s.view.DeselectAll();
        for (CPicObj* object : c.selected)
            object->Select(true, true);
        EXPECT_EQ(c.enabled, s.view.CanEditWith());
        // OnEditWith is called only where it must refuse; this test installs no dialog backend or
        // command starter to answer an enabled one.
        if (!c.enabled) {
            EXPECT_FALSE(s.view.OnEditWith());
        }
    }
}

} // namespace
