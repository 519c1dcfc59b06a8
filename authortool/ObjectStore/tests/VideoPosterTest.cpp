// Posters and frame pictures of embedded video drawn by the frame players:
// screen-video frames whose one block has a colour per frame.
#include "VideoPlayers/VideoPlayers.h"

#include <gtest/gtest.h>

#include "ObjectStore/MediaDocument.h"
#include "VideoPlayers/tests/VideoFixtures.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicVideoStream.h"
#include "TestDocument.h"
#include "playerengine/Bitmap.h"

namespace videopostertest {

using Video = CMediaVideoStream;
using videotest::BlockPixels;
using videotest::ScreenPacket;

class VideoPosterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        item = new Video(Video::kScreenVideo);
        item->Create(&t.doc, true);
        item->mediaNumber = 1;
        item->width = 32;
        item->height = 32;
        // Frame i is red i * 20; frame 2 repeats frame 1 for two frames.
        for (int i = 0; i < 4; ++i) {
            const auto packet = ScreenPacket(32, 32, 32, {BlockPixels(32, 32, static_cast<uint8_t>(i * 20), 0, 200)});
            ASSERT_TRUE(item->Attach(Video::kVideoList, packet.data(), static_cast<int32_t>(packet.size()),
                                     i == 1 ? 2 : 1, (i == 0 ? uint32_t{Video::kKeyFrame} : 0u) | Video::kFromFile));
        }
    }
    void TearDown() override { ForgetMediaDocument(&t.doc); }

    TestDocument t;
    Video* item = nullptr;
};

TEST_F(VideoPosterTest, PosterIsTheFirstFrameOpaque)
{
    CVideoPlayers::CreatePoster(item);
    SBitmap* poster = item->Poster();
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->width, 32);
    EXPECT_EQ(poster->GetRGBPixel(5, 5), 0xFF0000C8u);

    // No frames: a black poster (no key frame clears the image).
    auto* empty = new Video(Video::kSpark);
    empty->Create(&t.doc, true);
    empty->mediaNumber = 2;
    CVideoPlayers::CreatePoster(empty);
    ASSERT_TRUE(empty->Poster());
    EXPECT_EQ(empty->Poster()->GetRGBPixel(0, 0), 0xFF000000u);
    CVideoPlayers::CreatePoster(nullptr);
}

TEST_F(VideoPosterTest, InstancesShowTheirFrame)
{
    auto* instance = new CPicVideoStream;
    t.keyframe->AddChild(instance);
    instance->SetVideoStream(item);
    CVideoPlayers::CreateInstancePoster(instance, 3);
    ASSERT_TRUE(instance->GetPlayer());
    ASSERT_TRUE(instance->GetBitmap());
    // Frame 3 is the third packet's (frames 1 and 2 share the second).
    EXPECT_EQ(instance->GetBitmap()->GetRGBPixel(1, 1), 0xFF2800C8u);
    CVideoPlayers::CreateInstancePoster(instance, 2); // repeats frame 1's packet
    EXPECT_EQ(instance->GetBitmap()->GetRGBPixel(1, 1), 0xFF1400C8u);
    CVideoPlayers::CreateInstancePoster(instance, 0);
    EXPECT_EQ(instance->GetBitmap()->GetRGBPixel(1, 1), 0xFF0000C8u);
    CVideoPlayers::CreateInstancePoster(nullptr, 0);
}

} // namespace videopostertest

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ObjectStore/MediaElemXKS.h"

namespace videopostertest {

// A document folder keeps embedded video as an FLV file of its frames.
TEST_F(VideoPosterTest, LibraryVideoIsWrittenAsFlv)
{
    const std::filesystem::path file = std::filesystem::path(std::getenv("KESTO_TEST_ROOT")) / "video.flv";
    CString path = CString::FromUtf8(file.string());
    ASSERT_TRUE(XKSUtilities::DoFlvFileExportFromLibrary(item, path));
    std::ifstream in(file, std::ios::binary);
    char head[3] = {};
    in.read(head, 3);
    EXPECT_EQ(std::string(head, 3), "FLV");
    Video copy(Video::kSpark);
    int codec = 0;
    ASSERT_TRUE(copy.ImportFLV(&t.doc, path.GetString(), &codec, false, false, false));
    EXPECT_EQ(copy.mediaType, Video::kScreenVideo);
    EXPECT_EQ(copy.Nodes(Video::kVideoList).size(), item->Nodes(Video::kVideoList).size());
    // Items of other kinds have nothing to write.
    EXPECT_TRUE(XKSUtilities::DoFlvFileExportFromLibrary(nullptr, path));
}

} // namespace videopostertest
