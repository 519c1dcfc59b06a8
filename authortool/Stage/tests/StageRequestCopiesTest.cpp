// The stage core keeps its own copy of what a request brought: the live
// stage's bytes last only until its next request of the same kind, so
// several texts asked for in one play step each keep their own movie; a
// file's bytes are let go at the next idle time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ObjectStore/PicShape.h"
#include "ObjectStore/StageDisplayObject.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageRequests.h"
#include "Stage/core/StageCore.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"

namespace requestcopies {

using Bytes = std::vector<std::uint8_t>;

// A one-frame movie over 20 × 20 twips whose version byte tells it apart.
Bytes MovieOfVersion(std::uint8_t version)
{
    Bytes b = {'F', 'W', 'S', version, 0, 0, 0, 0};
    b.insert(b.end(), {0x30, 0x0A, 0x00, 0xA0});               // RECT 0, 20, 0, 20
    b.insert(b.end(), {0x00, 0x0A, 0x01, 0x00});               // rate 10, one frame
    b.insert(b.end(), {0x44, 0x11, 0x08, 0x00, 0x00, 0x00});   // FileAttributes 8
    b.insert(b.end(), {0x40, 0x00, 0x00, 0x00});               // ShowFrame, End
    const auto length = static_cast<std::uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return b;
}

// Texts 3, 5 and 7 are movies of versions 10, 11 and 12; every answer is
// written into the one buffer the server hands out for texts.
class VersionedTexts : public StageRequestSource {
public:
    bool HasActiveView() override { return true; }
    CString DocumentPath() override { return documentPath; }
    bool SymbolMovie(std::uint32_t, Bytes&) override { return false; }
    bool TextMovie(std::uint64_t id, Bytes& out) override
    {
        asked.push_back(id);
        if (id != 3 && id != 5 && id != 7)
            return false;
        out = MovieOfVersion(static_cast<std::uint8_t>(10 + (id - 3) / 2));
        return true;
    }
    bool MultiTextMovie(const std::vector<std::uint64_t>&, Bytes&) override { return false; }
    std::vector<CString> ComponentFolders() override { return {}; }

    std::vector<std::uint64_t> asked;
    CString documentPath;
};

class StageRequestCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(livestagetest::LoadedStagePlayer(player, view, doc, manager));
        player->Requests().SetSource(&source);
    }
    stagecore::Player& Core() { return *stagecore::Player::Of(player->GetPlayer()); }
    std::int64_t LoadedText(const char* key) { return livestagetest::LoadedText(*player, shape, key); }

    PlayerManager manager;
    livestagetest::TestView view;
    livestagetest::TestDocument doc;
    VersionedTexts source;
    std::unique_ptr<CStagePlayer> player;
    CPicShape shape{false};
};

TEST_F(StageRequestCopies, TextsAskedForInOnePlayStepKeepTheirOwnMovies)
{
    struct Case {
        const char* name;
        bool bytePath;
    };
    for (const Case c : {Case{"byte path", true}, Case{"stream path", false}}) {
        SCOPED_TRACE(c.name);
        player->EnableRequestURLBytes(c.bytePath);
        source.asked.clear();
        const std::int64_t three = LoadedText("3");
        const std::int64_t five = LoadedText("5");
        const std::int64_t seven = LoadedText("7");
        player->QXP_DoPlay();
        EXPECT_EQ(source.asked, (std::vector<std::uint64_t>{3, 5, 7}));
        struct Shown {
            std::int64_t atom;
            std::uint8_t version;
        };
        for (const Shown s : {Shown{three, 10}, Shown{five, 11}, Shown{seven, 12}}) {
            stagecore::DisplayNode* node = Core().NodeOf(s.atom);
            ASSERT_NE(node, nullptr);
            ASSERT_NE(node->movie, nullptr) << int(s.version);
            EXPECT_EQ(node->movie->bytes, MovieOfVersion(s.version));
        }
        // A later request overwrites the live stage's buffer; what the core
        // took stays as it came.
        unsigned long length = 0;
        ASSERT_NE(player->Requests().RequestBytes("text:7", length), nullptr);
        EXPECT_EQ(Core().NodeOf(three)->movie->bytes, MovieOfVersion(10));
    }
}

// A file beside the document asked for on the byte path: its bytes are
// held for the stage core until the next idle time, then let go; other
// requests leave nothing to let go, and a task that runs after the live
// stage went finds nothing.
TEST_F(StageRequestCopies, AFilesBytesAreLetGoAtTheNextIdleTime)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kesto-request-idle-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "data.txt", std::ios::binary) << "values";
    source.documentPath = CString::FromUtf8((folder / "movie.ksa").string());
    std::vector<std::function<void()>> tasks;
    CStagePlayer::IdleTaskQueue() = [&](std::function<void()> task) { tasks.push_back(std::move(task)); };
    struct QueueReset {
        ~QueueReset() { CStagePlayer::IdleTaskQueue() = nullptr; }
    } queueReset;
    const CString movie = player->MovieURL();
    const std::string beside = movie.Left(movie.ReverseFind(u'/') + 1).ToUtf8() + "data.txt";

    struct Case {
        std::string url;
        bool file;
    };
    for (const Case& c : {Case{beside, true}, Case{"text:3", false}, Case{beside, true}}) {
        SCOPED_TRACE(c.url);
        tasks.clear();
        unsigned long length = 0;
        const auto* bytes = static_cast<const char*>(player->QXA_RequestUrlBytes(c.url.c_str(), length));
        ASSERT_NE(bytes, nullptr);
        if (c.file) {
            EXPECT_EQ(std::string(bytes, length), "values");
        }
        ASSERT_EQ(tasks.size(), c.file ? 1u : 0u);
        if (!c.file)
            continue;
        EXPECT_EQ(player->Requests().HeldFileBytes(), 6u) << "held until idle";
        tasks.front()();
        EXPECT_EQ(player->Requests().HeldFileBytes(), 0u) << "let go at idle";
    }
    // Asked for, then the live stage goes before the idle time.
    tasks.clear();
    unsigned long length = 0;
    ASSERT_NE(player->QXA_RequestUrlBytes(beside.c_str(), length), nullptr);
    ASSERT_EQ(tasks.size(), 1u);
    player.reset();
    tasks.front()();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace requestcopies
