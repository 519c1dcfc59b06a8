// A movie clip plays its own timeline: a clip of three frames alone on a
// main timeline of one frame, published from its document, is a sprite of
// three frames that Debian's python3-yaswfp reads, and the frame player
// shows its frames in turn while the main timeline stays on its one frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "TestMovie/standin/FramePlayer.h"
#include "shell/PublishCommand.h"
#include "shell/examples/ExamplesGenerator.h"

namespace movieclippublish {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the movie's bytes unchanged. A file that cannot be opened reads as an empty
// string, which the test asserts against after publishing.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 20-pixel red square at (x, 20) pixels in the keyframe's drawing.
void AddSquare(CPicShape* drawing, int x)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    // Opaque red: the low 24 bits, FF0000, are what the pixel check at the end compares with.
    fill.color.all = 0xFFFF0000u;
    // Coordinates are in twentieths of a pixel, in the order left, right, top, bottom. For x = 10
    // that gives 200 to 600 across and 400 to 800 down, so pixels 10 to 30 and 20 to 40.
    const SRECT r{x * 20, (x + 20) * 20, 20 * 20, 40 * 20};
    PATH path;
    PathInit(&path);
    PathMakeRect(&path, &r);
    kestoexamples::AddPath(drawing, &path, &fill, nullptr);
}

TEST(MovieClipPublish, AThreeFrameClipOnAOneFrameTimelinePlaysItsFramesWhileTheTimelineStays)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // The process id keeps runs at the same time apart, and the folder is cleared first in case an
    // earlier process had the same id.
    const fs::path folder =
        fs::path(root ? root : fs::temp_directory_path().string()) / ("clip-publish-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path document = folder / "clip.ksa";
    ObjectStoreClassInit();
    {
        // The document lives only in this block, so it is closed and destroyed before publishing,
        // and the movie can come only from the saved file.
        CSketchDoc doc(4);
        ASSERT_TRUE(doc.OnNewDocument());
        // The clip: one layer of three keyframes, the square at x 10, 40, 70.
        auto* clip = new CDocumentPage(&doc);
        clip->Create(&doc, true);
        clip->SetSymbolType(CDocumentPage::kMovieClip);
        clip->SetLabel(u"Clip");
        doc.AddSymbol(clip, doc.GetFirstSymbol(), false);
        CPicLayer* frames = clip->GetContent()->GetLayerFromIndex(0);
        ASSERT_TRUE(frames);
        // The new clip's layer already has one frame; two calls to Create bring it to the three
        // that the assertion below counts.
        frames->Create();
        frames->Create();
        // The left edges are 10, 40 and 70, so the squares cover pixels 10 to 30, 40 to 60 and 70
        // to 90. They never overlap, and one sample point for each can tell the frames apart.
        for (int i = 0; i < 3; ++i)
            AddSquare(frames->FindFrame(i), 10 + 30 * i);
        ASSERT_EQ(clip->GetContent()->GetNumFrames(true), 3);

        CPicLayer* layer = doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0);
        ASSERT_TRUE(layer);
        auto* instance = new CPicSymbol(false);
        layer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
        instance->Attach(clip);
        instance->SetBehavior(2);
        EXPECT_EQ(instance->CalcFrameNum(0), 0) << "authoring shows the clip's first frame";
        // Chosen before the save, so that the document is written as the single file clip.ksa, the
        // path handed to the publish command.
        doc.SetFolderFormat(false);
        ASSERT_TRUE(doc.OnSaveDocument(document.u16string().c_str()));
        doc.OnCloseDocument(true);
    }
    const fs::path movie = folder / "clip.swf";
    std::ostringstream err;
    ASSERT_EQ(kestopro::RunPublishCommand({document.string(), movie.string()}, err), 0) << err.str();
    const std::string bytes = ReadWhole(movie);
    ASSERT_FALSE(bytes.empty());

    // The outside reader is optional: without the Python module this part is skipped and the frame
    // player still checks the movie.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const fs::path read = folder / "sprites.txt";
        const std::string command =
            "/usr/bin/python3 '" KESTO_YASWFP_SPRITES_SCRIPT "' '" + movie.string() + "' > '" + read.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string lines = ReadWhole(read);
        // Searching backwards from position 0 can match only at the start, so the main timeline's
        // count must be the first line; the sprite's line may stand anywhere after it.
        EXPECT_EQ(lines.rfind("frames=1\n", 0), 0u) << lines;
        EXPECT_NE(lines.find(" frames=3 shown=3\n"), std::string::npos) << lines;
    }

    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), info));
    ASSERT_EQ(info.frameCount, 1);
    // Draws the current state and returns the index of the square that shows, -1 for none, or 9
    // when more than one does.
    auto shown = [&] {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.width) * info.height);
        FramePlayer::DrawFrame(info, pixels.data(), info.width, info.height, info.width * 4);
        int at = -1;
        for (int i = 0; i < 3; ++i) {
            // Samples row 30 at columns 20, 50 and 80, the middle of each square, well away from
            // edges that smoothing could blend.
            const std::uint32_t p = pixels[static_cast<std::size_t>(30) * info.width + 20 + 30 * i];
            // The alpha byte is masked off. A second hit turns the result into 9, and it stays 9:
            // squares 0 and 2 together give 0, then 9, which matches no expected frame.
            if ((p & 0x00FFFFFFu) == 0xFF0000u)
                at = at == -1 ? i : 9;
        }
        return at;
    };
    // Checked before any step, so the clip must show its first frame as soon as the movie is read.
    EXPECT_EQ(shown(), 0);
    // The third step expects 0 again: the clip wraps from its last frame to its first, though the
    // main timeline has no other frame to move to.
    for (int expected : {1, 2, 0}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(FramePlayer::PlayFrame(info, true));
        EXPECT_EQ(info.currentFrame, 0) << "the main timeline stays on its frame";
        EXPECT_EQ(shown(), expected);
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace movieclippublish
