// The content path of a video playback component: the stream address
// rewrite, the form the player loads, the scale to the measured size, and
// the dialog driven through its controls in scripted modal runs (the match
// choice remembered, OK measuring a real clip, browsing relative to the
// movie, Cancel).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "Components/ValueInfo.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Preferences/KSPreferences.h"
#include "SettingsSync/tests/LocalHttpServer.h"
#include "Stage/tests/StageFixture.h"
#include "TarvelDialogs/ContentPathDialog.h"
#include "TarvelDialogs/tests/FileChooser.h"
#include "TarvelDialogs/tests/MeasuringRuns.h"
#include "nubraui/controls/Controls.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "testing/LoopbackPorts.h"

namespace {

using namespace nubraui::controls;
using kestoprocore::KSPreferences;
using tarvel::ContentPathModel;
namespace fs = std::filesystem;

// The process id in the name keeps test processes running at the same time out of each other's
// files. Each call creates the folder again if it is gone, so a path taken after a Stage has
// cleaned up is still usable.
fs::path Scratch()
{
    const fs::path dir = fs::temp_directory_path() / ("kesto_contentpath_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// The example's clip: 64 by 48 frames.
fs::path Clip(const fs::path& to)
{
    // copy_file does not create folders, so the target's parent must exist first. Overwriting lets
    // a test ask for the same clip twice.
    fs::create_directories(to.parent_path());
    fs::copy_file(fs::path(KESTO_SOURCE_RESOURCES_DIR) / ".." / ".." / "examples" / "Import" / "sources" / "clip.flv",
                  to, fs::copy_options::overwrite_existing);
    return to;
}

// The app is declared before the document, so it is constructed first and destroyed last. The
// destructor body runs before either goes and deletes the whole scratch folder, clips included.
struct Stage {
    kestopro::App app;
    stagetest::StageDocument d;
    Stage()
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        d.doc.EnsurePublishProfile();
        // Profile values outlast a single dialog, and one test below clears the match choice.
        // Writing both here gives every Stage the same start, whatever ran earlier.
        KSPreferences::WriteProfileBool(u"ContentPathDialog", u"MatchDimensions", true);
        KSPreferences::WriteProfileBool(u"ContentPathDialog", u"DownloadFLV", true);
    }
    ~Stage() { fs::remove_all(Scratch()); }
    // A model of the document with the component's path.
    std::unique_ptr<ContentPathModel> Model(const std::string& path)
    {
        auto model = std::make_unique<ContentPathModel>();
        // The model holds only a pointer to the Stage's document, so the Stage must outlive every
        // model it hands out.
        model->m_document = &d.doc;
        model->SetContentPath(CString::FromUtf8(path).Str().c_str());
        return model;
    }
};

template <class T>
T* Find(UI_Dialog& window, const char* name)
{
    // The result is null both for an unknown id and for a control of another type, so callers
    // check it before use.
    return dynamic_cast<T*>(FindViewByID(window, name));
}

// A group of `box` (twips) placed at (tx, ty).
CPicShape* AddGroup(CPicObj* parent, SRECT box, SCOORD tx, SCOORD ty)
{
    auto* group = new CPicShape(false);
    parent->AddChild(group, CPicObj::kLast);
    picshapetest::AddFilledRect(group, box, 0xff3366ccu);
    // The matrix has unit scale, no skew and a plain move, so the group's bounds are the box
    // shifted by (tx, ty).
    MATRIX at{fixed1, 0, 0, fixed1, tx, ty};
    group->SetMatrix(&at);
    return group;
}

// The rectangle includes the object's own matrix, so it is in the parent's coordinates: a moved or
// scaled group gives moved or scaled bounds.
SRECT BoundsOf(CPicObj& object)
{
    CPicBounds bounds;
    object.GetBounds(&bounds, false, true);
    return bounds.m_rect;
}

} // namespace

TEST(ContentPathModel, StreamAddressesOfMpeg4FilesAndTheLoadPath)
{
    // A rewrite puts mp4: before the file name. The rows fix its limits: the extension matches in
    // either case but the scheme only in lower case, an existing prefix is not doubled, and a name
    // followed by a query is left alone.
    const struct {
        const char* typed;
        const char* stored;  // null: unchanged
    } streams[] = {
        {"rtmp://server/app/clip.mp4", "rtmp://server/app/mp4:clip.mp4"},
        {"rtmp://server/app/mp4:clip.mp4", nullptr},
        {"rtmp://server/app/clip.flv", nullptr},
        {"rtmp://server:1935/vod/clip.m4v", "rtmp://server:1935/vod/mp4:clip.m4v"},
        {"rtmp://server/vod/clip.f4v", "rtmp://server/vod/mp4:clip.f4v"},
        {"rtmp://server/app/CLIP.MP4", "rtmp://server/app/mp4:CLIP.MP4"},
        {"RTMP://server/app/clip.mp4", nullptr},
        {"rtmp://server/a/b/clip.mp4?x=1", nullptr},
        {"http://server/app/clip.mp4", nullptr},
    };
    for (const auto& c : streams) {
        SCOPED_TRACE(c.typed);
        CString text = CString::FromUtf8(c.typed);
        // The return value must agree with the text: true only when the string, edited in place,
        // has changed.
        EXPECT_EQ(ContentPathModel::RewriteStreamAddress(text), c.stored != nullptr);
        EXPECT_EQ(text.ToUtf8(), c.stored ? c.stored : c.typed);
    }
    const struct {
        const char* absolute;
        const char* load;
    } loads[] = {
        {"/x/clip.flv", "file:///x/clip.flv"},
        {"file:///x/clip.flv", "file:///x/clip.flv"},
        {"http://h/clip.flv", "http://h/clip.flv"},
        {"rtmp://h/app/mp4:clip.mp4", "rtmp://h/app/mp4:clip.mp4"},
        {"clip.flv", "clip.flv"},
    };
    for (const auto& c : loads)
        EXPECT_EQ(ContentPathModel::LoadPath(CString::FromUtf8(c.absolute)).ToUtf8(), c.load) << c.absolute;
}

// 160 by 120 pixels scaled about the transformation point; a side of 0 is
// one pixel; a component without area is left as it is.
TEST(ContentPathModel, TheComponentTakesTheMeasuredSizeAboutItsTransformationPoint)
{
    stagetest::StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    auto* frame = static_cast<CPicFrame*>(layer->GetFirstChild());
    // Sizes are in pixels, bounds in twips, 20 to a pixel. For 320 pixels the target is 6400
    // twips, so the factor is 6400 / 3200 = 2; the left edge goes to 1400 - 2 * 400 = 600 and the
    // right to 1400 + 2 * 2800 = 7000.
    const struct {
        const char* what;
        int32_t width, height;
        SRECT expected;
    } cases[] = {
        // The box spans 1000..4200 by 500..2900; the point is at (1400, 900).
        {"twice the size", 320, 240, SRECT{600, 7000, 100, 4900}},
        // 20 / 3200 in 16.16 is 409 / 65536.
        {"no width", 0, 240, SRECT{1398, 1418, 100, 4900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Scaling changes the group's matrix, so each case gets a new group rather than building
        // on the last result.
        CPicShape* group = AddGroup(frame, SRECT{0, 3200, 0, 2400}, 1000, 500);
        // The point is in the parent's coordinates, not the group's own: with the group moved by
        // (1000, 500), it lies 400 twips inside the left and top edges.
        const SPOINT pivot{1400, 900};
        group->SetCenter(&pivot);
        ASSERT_TRUE(ContentPathModel::ScaleObjectTo(*group, c.width, c.height));
        const SRECT r = BoundsOf(*group);
        // Two twips of slack absorb the rounding of the 16.16 factors and of whole twips.
        EXPECT_NEAR(r.xmin, c.expected.xmin, 2);
        EXPECT_NEAR(r.xmax, c.expected.xmax, 2);
        EXPECT_NEAR(r.ymin, c.expected.ymin, 2);
        EXPECT_NEAR(r.ymax, c.expected.ymax, 2);
    }

    // Without a stored point the centre of the bounds stays.
    CPicShape* centred = AddGroup(frame, SRECT{0, 3200, 0, 2400}, 0, 0);
    // 80 by 60 pixels is 1600 by 1200 twips, half the box. Around the centre at x = 1600 that
    // leaves 800 to 2400.
    ASSERT_TRUE(ContentPathModel::ScaleObjectTo(*centred, 80, 60));
    const SRECT half = BoundsOf(*centred);
    EXPECT_NEAR(half.xmin, 800, 2);
    EXPECT_NEAR(half.xmax, 2400, 2);

    // A shape with no children has no extent to divide the wanted size by, so the call must return
    // false and leave the matrix untouched.
    auto* empty = new CPicShape(false);
    frame->AddChild(empty, CPicObj::kLast);
    EXPECT_FALSE(ContentPathModel::ScaleObjectTo(*empty, 320, 240));
    MATRIX m;
    empty->GetMatrix(&m);
    EXPECT_TRUE(MatrixIsIdentity(&m));
}

// An empty path: nothing to match, nothing measured. Clearing the match
// choice is remembered; OK still measures (the size and the component's
// script cue point kept beside the read ones), and the next dialog starts
// cleared.
TEST(ContentPathDialog, TheMatchChoiceIsRememberedAndOkMeasuresTheClip)
{
    Stage s;
    {
        auto model = s.Model("");
        bool seen = false;
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            // The handler is also called for the measuring wait that OK opens. A result of zero or
            // more means the window was that wait, and the checks below are then skipped.
            if (dialogtest::TickMeasuring(window) >= 0)
                return;
            auto* match = Find<UI_Checkbox>(window, "ID_ContentPath_MatchDim");
            auto* download = Find<UI_Checkbox>(window, "ID_ContentPath_DownloadFlv");
            // A failed assertion leaves only this lambda, not the test; the flag then stays false
            // and the check after the dialog reports it.
            ASSERT_TRUE(match && download);
            EXPECT_FALSE(match->IsEnabled());
            // The stored preference is still true here, so the cleared box comes from the empty
            // path alone.
            EXPECT_EQ(match->GetValue(), 0);
            EXPECT_FALSE(download->IsVisible());
            seen = true;
            window.RequestDefault();
        });
        EXPECT_EQ(tarvel::dialogs::DoContentPathDialog(model.get()), 1);
        EXPECT_TRUE(seen);
        // A size of -1 means not measured, as distinct from a measured 0.
        EXPECT_EQ(model->m_width, -1);
        EXPECT_EQ(model->m_height, -1);
    }

    const fs::path clip = Clip(Scratch() / "clip.flv");
    auto model = s.Model(clip.string());
    ValueInfo mine;
    mine.FromXMLString(CString(u"t,500,n,mine,t,2,d,0,p,0"), ValueInfo::kValueTypeVideoCuePoints, 0, false);
    model->SetValue(mine);
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        if (dialogtest::TickMeasuring(window) >= 0)
            return;
        auto* field = Find<UI_TextEdit>(window, "ID_ContentPath_Edit");
        auto* match = Find<UI_Checkbox>(window, "ID_ContentPath_MatchDim");
        ASSERT_TRUE(field && match);
        EXPECT_EQ(CString(field->GetText()).ToUtf8(), clip.string());
        EXPECT_TRUE(match->IsEnabled());
        // The box is ticked again although the previous dialog was accepted with it disabled and
        // clear: that state must not overwrite the stored choice.
        EXPECT_EQ(match->GetValue(), 1);
        match->UI_UserChangedValue(0);
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoContentPathDialog(model.get()), 1);
    EXPECT_EQ(model->m_loadFailed, 0);
    EXPECT_EQ(model->m_width, 64);
    EXPECT_EQ(model->m_height, 48);
    // The one entry is the cue point set above, so the clip itself contributes none. The assertion
    // also guards the index on the next line.
    ASSERT_EQ(model->m_cuePoints.size(), 1u);
    EXPECT_EQ(model->m_cuePoints[0].name.ToUtf8(), "mine");
    EXPECT_EQ(model->m_wantDimensions, 0);
    // The fallback is true, so false can only come from a value the dialog stored.
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"ContentPathDialog", u"MatchDimensions", true));

    auto next = s.Model(clip.string());
    // Starting at -1 tells a box that was never found from one found clear.
    int ticked = -1;
    dialogtest::LayoutRuns again([&](UI_Dialog& window) {
        if (dialogtest::TickMeasuring(window) >= 0)
            return;
        if (auto* match = Find<UI_Checkbox>(window, "ID_ContentPath_MatchDim"))
            ticked = static_cast<int>(match->GetValue());
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoContentPathDialog(next.get()), 2);
    EXPECT_EQ(ticked, 0);
    EXPECT_EQ(next->m_loadFailed, 1);
}

// OK measures an address: a clip a server serves gives its size; a stream
// address of an MPEG-4 file is rewritten in every form and measured, and
// one that refuses fails the load with the size unknown.
TEST(ContentPathDialog, OkMeasuresAnAddressAndRewritesAStreamAddress)
{
    std::string clip;
    {
        // Binary mode keeps the clip's bytes exact. A file that fails to open yields an empty
        // string, which the assertion below catches.
        std::ifstream in(fs::path(KESTO_SOURCE_RESOURCES_DIR) / ".." / ".." / "examples" / "Import" / "sources" /
                             "clip.flv",
                         std::ios::binary);
        clip.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(clip.empty());
    // The handler reads the clip by reference, so the string is declared before the server and
    // outlives it.
    LocalHttpServer server([&](const SeenRequest& request) {
        return request.path == "/media/clip.flv" ? Answer{200, {"Content-Type: video/x-flv"}, clip}
                                                 : Answer{404, {}, {}};
    });
    // This port refuses connections, so the stream row fails without any outside network.
    const kestotest::LoopbackPort refusing(false);
    const std::string stream = refusing.Address("rtmp");
    // In the second row the rewritten address is stored even though the load fails, and the dialog
    // then returns 2, the same value as Cancel.
    const struct {
        std::string typed;
        std::string stored;
        int result;
        int loadFailed;
        int width;
    } cases[] = {
        {server.Address() + "/media/clip.flv", server.Address() + "/media/clip.flv", 1, 0, 64},
        {stream + "/app/clip.mp4", stream + "/app/mp4:clip.mp4", 2, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Stage s;
        auto model = s.Model("");
        model->m_width = -1;
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            if (dialogtest::TickMeasuring(window) >= 0)
                return;
            auto* field = Find<UI_TextEdit>(window, "ID_ContentPath_Edit");
            ASSERT_TRUE(field);
            // The text goes in as a user's edit rather than through the model, so the rewrite is
            // tested on the dialog's own path.
            field->UI_UserEditedText(CString::FromUtf8(c.typed).Str());
            window.RequestDefault();
        });
        EXPECT_EQ(tarvel::dialogs::DoContentPathDialog(model.get()), c.result);
        EXPECT_EQ(model->m_editText.ToUtf8(), c.stored);
        EXPECT_EQ(model->GetContentPath().ToUtf8(), c.stored);
        EXPECT_EQ(model->m_loadFailed, c.loadFailed);
        EXPECT_EQ(model->m_width, c.width);
    }
}

// Browsing: a file inside the movie's folder is named relative to it, one
// elsewhere by its full path; a cancelled browse leaves the field.
TEST(ContentPathDialog, BrowsingNamesAFileBesideTheMovieRelatively)
{
    Stage s;
    // Relative names are worked out from the movie's folder, so the document needs a path before
    // the dialog opens.
    s.d.doc.SetPathName(CString::FromUtf8((Scratch() / "movie.ksa").string()).GetString(), false);
    const fs::path inside = Clip(Scratch() / "media" / "clip.flv");
    // This folder is a sibling of the scratch folder, so Stage's cleanup does not reach it and the
    // test removes it itself.
    const fs::path outside = Clip(Scratch().parent_path() / ("kesto_contentpath_other_" + std::to_string(::getpid())) /
                                  "clip.flv");
    auto model = s.Model("");
    CString movie;
    model->GetSwfPath(movie);
    ASSERT_FALSE(movie.IsEmpty());
    dialogtest::FileChooser chooser;
    std::string relative, full, cancelled;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        if (dialogtest::TickMeasuring(window) >= 0)
            return;
        auto* field = Find<UI_TextEdit>(window, "ID_ContentPath_Edit");
        auto* browse = Find<tarvel::UI_PictureButton_Kesto>(window, "ID_ContentPath_Browse");
        ASSERT_TRUE(field && browse);
        chooser.paths = {CString::FromUtf8(inside.string()).Str()};
        browse->UI_UserChangedValue(1);
        relative = CString(field->GetText()).ToUtf8();
        chooser.paths = {CString::FromUtf8(outside.string()).Str()};
        browse->UI_UserChangedValue(1);
        full = CString(field->GetText()).ToUtf8();
        // An empty list makes the chooser act as cancelled. The run still counts, which is why
        // three are expected below.
        chooser.paths.clear();
        browse->UI_UserChangedValue(1);
        cancelled = CString(field->GetText()).ToUtf8();
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoContentPathDialog(model.get()), 2);
    fs::remove_all(outside.parent_path());
    EXPECT_EQ(chooser.runs, 3);
    EXPECT_EQ(relative, "media/clip.flv");
    EXPECT_EQ(full, outside.string());
    EXPECT_EQ(cancelled, outside.string());
    // The folder is remembered when a file is chosen, not on OK, since this dialog was cancelled.
    // The later choice wins, the cancelled browse changes nothing, and the value ends in a slash.
    EXPECT_EQ(KSPreferences::GetProfileString(u"Import", u"Import Dir", u"").ToUtf8(),
              outside.parent_path().string() + "/");
}
