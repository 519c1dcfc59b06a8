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

namespace {

using namespace sketchviewtest;
namespace fs = std::filesystem;

// A stage with one selected bitmap of 2 x 1 pixels and a private home.
struct EditWithStage {
    fs::path home = fs::temp_directory_path() / ("edit-with-" + std::to_string(long(getpid())));
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CMediaBits* item = new CMediaBits;
    CPicBitmap* bitmap = new CPicBitmap;
    EditWithStage()
    {
        fs::create_directories(home);
        setenv("KESTO_HOME_ROOT", home.c_str(), 1);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, 2, 1, nullptr);
        const uint32_t row[2] = {0xFF00FF00, 0xFF0000FF};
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
        std::error_code error;
        fs::remove_all(home, error);
    }
};

TEST(SketchViewEditWith, TheChosenApplicationGetsTheBitmapsFileAndTheFileIsWatched)
{
    struct Case {
        const char* name;
        bool choose;
        bool starts;
        size_t watched;
    } cases[] = {
        {"chosen and started", true, true, 1},
        {"choice cancelled", false, true, 0},
        {"the application does not start", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditWithStage s;
        ASSERT_TRUE(s.view.CanEditWith());
        auto dialogs = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                EXPECT_EQ(kind, nubraui::dialogs::FileDialogKind::kOpen);
                result.chosen = c.choose;
                if (c.choose)
                    result.paths = {u"/opt/paint/bin/paint"};
                return result;
            });
        std::u16string program, file;
        int starts = 0;
        auto starter = CLaunchAndEditLibraryItem::SetStarter([&](const std::u16string& p, const std::u16string& f) {
            ++starts;
            program = p;
            file = f;
            return c.starts;
        });
        kestotest::UsageEventRecorder usage;
        EXPECT_EQ(c.watched == 1, s.view.OnEditWith());
        EXPECT_EQ(usage.Names(), std::vector<std::string>{"Launch & Edit with Chosen Editor"});
        CLaunchAndEditLibraryItem::SetStarter(starter);
        nubraui::dialogs::SetFileDialogBackend(dialogs);
        EXPECT_EQ(c.choose ? 1 : 0, starts);
        if (c.choose) {
            EXPECT_EQ(u"/opt/paint/bin/paint", program);
            EXPECT_EQ(s.item->GetSourcePath().Str(), file);
            EXPECT_TRUE(fs::exists(fs::path(file))) << "the editor gets a file of the pixels";
        }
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
        s.view.DeselectAll();
        for (CPicObj* object : c.selected)
            object->Select(true, true);
        EXPECT_EQ(c.enabled, s.view.CanEditWith());
        if (!c.enabled) {
            EXPECT_FALSE(s.view.OnEditWith());
        }
    }
}

} // namespace
