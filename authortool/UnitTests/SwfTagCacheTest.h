// The built-in suite "publish.swfTagCache": the publish cache of encoded
// font and event sound tags on its own, in a private scratch folder of the
// configuration folder. Fake tag data for synthetic export fonts and
// sounds is cached; the cases check which look-ups hit, where each entry's
// data lives, the memory and disk accounting, eviction by size limits and
// the clean-up of evicted entries.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "SWFExport/SwfTagCache.h"

class MFont;

namespace KestoUnitTests {

class SwfTagCacheTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "publish.swfTagCache";
    static constexpr unsigned int fakeDataSize = 1024;
    // The localisation key of the scratch folder's name.
    static constexpr const char* kTestDirResourceID = "$$$/private/SwfTagCache/TestDirectoryName=SwfTagCacheTest";

    // The test fonts, by their index in m_testMFonts.
    enum TestFont {
        kDefineFont4Test0_Surrogate,
        kDefineFont4Test1_bold,
        kDefineFont4Test2_ital,
        kDefineFont4Test3_oneGlyph,
        kDefineFont4Test4_deviceItal,
        kDefineFont4Test5,
        kDefineFont4Test6,
        kDefineFont4Test7,
        kDefineFont3Test8,
        kDefineFont3Test9_missingFont,
        kDefineFont3Test10_smallText,
        kDefineFont3Test11_chainKey,
        kDefineFont3Test12_chainKeyDevice,
        kDefineFont3Test13_device,
        kDefineFont3Test14_vertical,
        kDefineFont2Test15,
        kDefineFont2Test16,
        kTestFontCount
    };

    static nubraunittesting::Test* CreateTest();

    void FontCacheTest(const nubraunittesting::TestContext& context);
    void SoundCacheTest(const nubraunittesting::TestContext& context);

    // Whether the data the entry writes out is `count` copies of the
    // `dataSize` bytes at `data`.
    static bool DataEquals(const SwfTagCache::EntryPtr& entry, SwfTagCache& tagCache, const unsigned char* data,
                           unsigned int dataSize, unsigned int count = 1);
    // The sound entries listed, evicted ones included until they are
    // cleaned up.
    static size_t CalcSizeForStringToSwfTagCacheEntryVectorMap(
        const std::map<std::u16string, std::list<SwfTagCache::EntryPtr>>& map);
    // Test font `index` (0 to 16) with its flag word; above 16 a bare font
    // and `flags` unchanged.
    static std::unique_ptr<MFont> CreateTestMFont(int index, unsigned short& flags);

private:
    const unsigned char* FakeData();
    // The set-up both cases share: the cache's limits, an empty scratch folder.
    static void CheckScratchFolder(SwfTagCache& tagCache);
    void RecreateFont(int index);

    std::vector<std::unique_ptr<MFont>> m_testMFonts;
    std::vector<unsigned short> m_testMFontFlags;
    std::unique_ptr<unsigned char[]> m_fakeData;
};

} // namespace KestoUnitTests
