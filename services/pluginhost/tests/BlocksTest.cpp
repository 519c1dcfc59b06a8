// The block allocator and its debug chain, and the string pool.
#include "services/pluginhost/tests/HostFixture.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

namespace {

using hosttest::HostTest;

class BlocksTest : public HostTest {};

TEST_F(BlocksTest, TheSameTextPoolsToOneAddress)
{
    Start();
    const char* first = nullptr;
    const char* second = nullptr;
    const char* again = nullptr;
    std::string copy = "Sample";
    ASSERT_EQ(BRMakeWString(nullptr, "Sample", &first), 0);
    ASSERT_EQ(BRMakeWString(nullptr, copy.c_str(), &second), 0);
    ASSERT_EQ(BRMakeWString(nullptr, first, &again), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, copy.c_str());
    EXPECT_STREQ(first, "Sample");
    const char* none = "x";
    EXPECT_EQ(BRMakeWString(nullptr, nullptr, &none), 0);
    EXPECT_EQ(none, nullptr);
}

// Strings made in a random order land sorted in blocks of 250, every block
// but the last full; a string sorting first into full blocks moves the last
// entry of each block on to the next.
TEST_F(BlocksTest, ThePoolKeepsItsStringsSortedInBlocksOf250)
{
    Start();
    BRStringPool* pool = nullptr;
    ASSERT_EQ(BRAllocateStringPool(&pool), 0);
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "s%03d", i);
        texts.push_back(text);
    }
    std::mt19937 random(251);
    std::shuffle(texts.begin(), texts.end(), random);
    const char* out = nullptr;
    for (int i = 0; i < 251; ++i)
        ASSERT_EQ(BRMakeWString(pool, texts[static_cast<std::size_t>(i)].c_str(), &out), 0);
    auto layout = brPoolLayout(pool);
    ASSERT_EQ(layout.size(), 2u);
    EXPECT_EQ(layout[0].size(), 250u);
    EXPECT_EQ(layout[1].size(), 1u);
    auto sorted = [](const std::vector<std::vector<const char*>>& blocks) {
        std::vector<std::string> all;
        for (const auto& block : blocks)
            all.insert(all.end(), block.begin(), block.end());
        return std::is_sorted(all.begin(), all.end()) && std::adjacent_find(all.begin(), all.end()) == all.end();
    };
    EXPECT_TRUE(sorted(layout));
    for (std::size_t i = 251; i < texts.size(); ++i)
        ASSERT_EQ(BRMakeWString(pool, texts[i].c_str(), &out), 0);
    layout = brPoolLayout(pool);
    ASSERT_EQ(layout.size(), 2u);
    const std::string lastOfFirst = layout[0].back();
    const std::string lastOfSecond = layout[1].back();
    ASSERT_EQ(BRMakeWString(pool, "a first", &out), 0);
    layout = brPoolLayout(pool);
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[0].size(), 250u);
    EXPECT_EQ(layout[1].size(), 250u);
    EXPECT_STREQ(layout[0].front(), "a first");
    EXPECT_EQ(layout[1].front(), lastOfFirst);
    ASSERT_EQ(layout[2].size(), 1u);
    EXPECT_EQ(layout[2].front(), lastOfSecond);
    EXPECT_TRUE(sorted(layout));
    // Every text is found again at the address it was given first.
    for (const std::string& text : texts) {
        const char* found = nullptr;
        ASSERT_EQ(BRMakeWString(pool, text.c_str(), &found), 0);
        EXPECT_STREQ(found, text.c_str());
    }
    EXPECT_EQ(brPoolLayout(pool)[0].size(), 250u);
    EXPECT_EQ(BRFreeStringPool(pool), 0);
}

TEST_F(BlocksTest, APooledStringFitsOneHeapBlock)
{
    Start();
    const std::string fits(29999, 'f');
    const std::string tooLong(30000, 't');
    const char* out = nullptr;
    EXPECT_EQ(BRMakeWString(nullptr, fits.c_str(), &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::strlen(out), fits.size());
    EXPECT_EQ(BRMakeWString(nullptr, tooLong.c_str(), &out), brerr::kParam);
    EXPECT_EQ(out, nullptr);
}

// Debugging on: the chain walks newest first; freeing unlinks; the switch
// does not change under live blocks; reallocating relinks with the label.
TEST_F(BlocksTest, TheDebugChainWalksNewestFirst)
{
    Start(nullptr, nullptr, 1);
    const BRBlocksSuite& blocks = BRBlocksSuiteProcs();
    const BRBlockDebugSuite& debug = BRBlockDebugSuiteProcs();
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    ASSERT_EQ(blocks.AllocateBlock(10, "A", &a), 0);
    ASSERT_EQ(blocks.AllocateBlock(20, "B", &b), 0);
    ASSERT_EQ(blocks.AllocateBlock(30, "C", &c), 0);
    auto walk = [&](int n) {
        std::string labels;
        void* block = nullptr;
        EXPECT_EQ(debug.GetFirstBlock(&block), 0);
        for (int i = 0; i < n && block; ++i) {
            const char* label = nullptr;
            EXPECT_EQ(debug.GetBlockDebug(block, &label), 0);
            labels += label;
            EXPECT_EQ(debug.GetNextBlock(block, &block), 0);
        }
        return labels;
    };
    EXPECT_EQ(walk(3), "CBA");
    EXPECT_EQ(blocks.FreeBlock(b), 0);
    EXPECT_EQ(walk(2), "CA");
    void* moved = nullptr;
    ASSERT_EQ(blocks.ReallocateBlock(a, 4000, "D", &moved), 0);
    EXPECT_EQ(walk(2), "DC");
    std::int32_t enabled = 0;
    EXPECT_EQ(debug.SetBlockDebugEnabled(0), brerr::kCannotSwitchNow);
    EXPECT_EQ(debug.GetBlockDebugEnabled(&enabled), 0);
    EXPECT_EQ(enabled, 1);
    // A size that overflows with the header is refused, not wrapped.
    void* huge = &enabled;
    EXPECT_EQ(blocks.AllocateBlock(std::numeric_limits<std::size_t>::max() - 8, "H", &huge), brerr::kOutOfMemory);
    EXPECT_EQ(huge, nullptr);
    EXPECT_EQ(blocks.FreeBlock(c), 0);
    EXPECT_EQ(blocks.FreeBlock(moved), 0);
}

TEST_F(BlocksTest, WithoutDebuggingTheChainIsNotThere)
{
    Start();
    const BRBlockDebugSuite& debug = BRBlockDebugSuiteProcs();
    void* block = &block;
    EXPECT_EQ(debug.GetFirstBlock(&block), brerr::kDebugNotEnabled);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(debug.SetBlockDebugEnabled(1), brerr::kCannotSwitchNow);  // the host's own records live
    void* out = &block;
    EXPECT_EQ(BRBlocksSuiteProcs().AllocateBlock(std::numeric_limits<std::size_t>::max(), "", &out),
              brerr::kOutOfMemory);
    EXPECT_EQ(out, nullptr);
}

// Every record the host made is given back when it ends.
TEST_F(BlocksTest, TheHostGivesBackEveryBlockItMade)
{
    const std::int32_t before = BRLiveBlockCount();
    Start();
    EXPECT_GT(BRLiveBlockCount(), before);
    ASSERT_EQ(BRTerm(), 0);
    EXPECT_EQ(BRLiveBlockCount(), before);
    // With a plug-ins folder and a started plug-in too.
    const auto plugins = hosttest::Scratch("plugins");
    hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, plugins, "Sample-Plugin.so");
    BRPlatformFileSpecification item{};
    ASSERT_TRUE(BRMakeFileSpecification(plugins.c_str(), &item));
    Start(nullptr, &item);
    const void* procs = nullptr;
    ASSERT_EQ(BRAcquireSuite(nullptr, "Sample Suite", 1, 0, &procs), 0);
    ASSERT_EQ(BRTerm(), 0);
    EXPECT_EQ(BRLiveBlockCount(), before);
    // Debugging can be switched on now that nothing lives.
    EXPECT_EQ(BRBlockDebugSuiteProcs().SetBlockDebugEnabled(1), 0);
    EXPECT_EQ(BRBlockDebugSuiteProcs().SetBlockDebugEnabled(0), 0);
}

} // namespace
