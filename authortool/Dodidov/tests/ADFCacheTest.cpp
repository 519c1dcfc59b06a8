// Distance-field caches: creation limits, refusal, eviction order, flushing
// and the hash; and the grid-fitting set-up of one rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Dodidov/source/ADF.h"

namespace {

// A field block of a given total size (only its header is read).
ADFGlyph* FakeField(uint32_t size)
{
    // The block never has fewer than 72 bytes, while the header keeps the size asked for, which is
    // the figure the byte counts are checked against.
    auto* block = static_cast<unsigned char*>(std::calloc(1, std::max<uint32_t>(size, 72)));
    ADFGlyphHeader header{};
    header.magic = kADFMagic;
    header.size = size;
    header.rootOffset = 72;
    std::memcpy(block, &header, sizeof header);
    return reinterpret_cast<ADFGlyph*>(block);
}

ADFElementCache* Make(uint32_t bytes, uint32_t elements, uint32_t kind = 0, uint32_t hashBits = 4, uint32_t words = 2)
{
    ADFCacheAttrs a;
    a.maxBytes = bytes;
    a.maxElements = elements;
    a.kind = kind;
    a.hashBits = hashBits;
    a.keyWords = words;
    return ADFCreateCache(ADFInitSystem(), &a);
}

// Looks up without touching, so a check changes neither the eviction order nor the hit and miss
// counts. Starting found at -1 means that a look-up which leaves it unset does not pass as a hit.
bool Has(ADFElementCache* cache, unsigned k0, unsigned k1 = 0)
{
    const unsigned key[2] = {k0, k1};
    int found = -1;
    ADFGetCacheElement(0, cache, key, false, &found);
    return found == 1;
}

// Inserts at the position that a failed look-up of the same key returned, so the key must not be
// in the cache yet. A result of 0 means the cache took the element; on 1 the caller still owns it
// and has to free it.
int Insert(ADFElementCache* cache, void* element, unsigned k0, unsigned k1 = 0)
{
    const unsigned key[2] = {k0, k1};
    int found = -1;
    void* position = ADFGetCacheElement(0, cache, key, false, &found);
    EXPECT_EQ(found, 0);
    return ADFInsertCacheElement(0, cache, position, key, element);
}

TEST(ADFCache, CreationNeedsAKindABudgetAndAKey)
{
    EXPECT_EQ(ADFInitSystem(), 0x41444631u);
    // One argument is out of range in each refused call: the kind, the byte budget, the element
    // limit, then the number of key words.
    EXPECT_EQ(Make(1000, 10, 2), nullptr);
    EXPECT_EQ(Make(0, 10), nullptr);
    EXPECT_EQ(Make(1000, 0), nullptr);
    EXPECT_EQ(Make(1000, 10, 0, 4, 0), nullptr);
    ADFElementCache* cache = Make(1000, 10, 1, 16, 5);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->bucketCount, 65536u);
    // Five key words give 60 bytes and the budget test below counts 48 for two; both fit 40 bytes
    // plus four a word.
    EXPECT_EQ(cache->nodeSize, 60u);
    ADFDestroyCache(0, cache);
    ADFDestroyCache(0, nullptr);
    int found = -1;
    const unsigned key[2] = {1, 2};
    EXPECT_EQ(ADFGetCacheElement(0, nullptr, key, true, &found), nullptr);
    EXPECT_EQ(found, 0);
}

TEST(ADFCache, RefusedElementsStayWithTheCaller)
{
    ADFElementCache* cache = Make(1000, 10);
    ADFGlyph* big = FakeField(1001);
    // One byte over the whole budget even before its node is counted.
    EXPECT_EQ(Insert(cache, big, 1), 1);
    // An element that fits only without its node would be evicted at once.
    ADFGlyph* edge = FakeField(1000 - cache->nodeSize + 1);
    // With a node of 48 bytes the element has 953, so it fits the budget of 1000 alone but comes
    // to 1001 with its node.
    EXPECT_EQ(Insert(cache, edge, 2), 1);
    EXPECT_EQ(cache->elementCount, 0u);
    EXPECT_EQ(ADFInsertCacheElement(0, nullptr, nullptr, nullptr, big), 1);
    ADFDestroyADF(0, big);  // still ours
    ADFDestroyADF(0, edge);
    ADFDestroyCache(0, cache);
}

TEST(ADFCache, OneElementLimitEvictsTheFirst)
{
    ADFElementCache* cache = Make(100000, 1);
    EXPECT_EQ(Insert(cache, FakeField(100), 1), 0);
    EXPECT_EQ(Insert(cache, FakeField(100), 2), 0);
    EXPECT_FALSE(Has(cache, 1));
    EXPECT_TRUE(Has(cache, 2));
    EXPECT_EQ(cache->elementCount, 1u);
    // Evicting gives back the bytes of the node as well as those of the element, so just one pair
    // is left in the count.
    EXPECT_EQ(cache->bytesInUse, 100 + cache->nodeSize);
    ADFDestroyCache(0, cache);
}

TEST(ADFCache, BudgetEvictsTheLeastRecentlyUsedAndATouchChangesTheVictim)
{
    for (bool touchFirst : {false, true}) {
        // The budget holds exactly two fields with their nodes, 2 * 448 = 896 bytes. The third
        // insertion must evict one, and the limit of 100 elements plays no part.
        ADFElementCache* cache = Make(2 * (400 + 48), 100);
        Insert(cache, FakeField(400), 1);
        Insert(cache, FakeField(400), 2);
        // Without the touch key 1 is the oldest and goes; with it key 2 has become the least
        // recently used.
        if (touchFirst) {
            const unsigned key[2] = {1, 0};
            int found = 0;
            EXPECT_NE(ADFGetCacheElement(0, cache, key, true, &found), nullptr);
            EXPECT_EQ(found, 1);
            EXPECT_EQ(cache->hits, 1u);
        }
        Insert(cache, FakeField(400), 3);
        EXPECT_EQ(Has(cache, 1), touchFirst);
        EXPECT_EQ(Has(cache, 2), !touchFirst);
        EXPECT_TRUE(Has(cache, 3));
        EXPECT_LE(cache->bytesInUse, cache->maxBytes);
        ADFDestroyCache(0, cache);
    }
}

TEST(ADFCache, FlushAndCollisions)
{
    // One bucket: every key collides and the full comparison tells them apart.
    ADFElementCache* cache = Make(100000, 100, 0, 0);
    // The keys agree in their first word, so a comparison that stopped there would confuse them.
    Insert(cache, FakeField(100), 7, 1);
    Insert(cache, FakeField(100), 7, 2);
    Insert(cache, FakeField(100), 7, 3);
    EXPECT_TRUE(Has(cache, 7, 2));
    const unsigned unknown[2] = {8, 8};
    ADFFlushCacheElement(0, cache, unknown);
    EXPECT_EQ(cache->elementCount, 3u);
    // The second of three insertions into the same bucket, so that removing it shows whether the
    // entries on both sides stay reachable.
    const unsigned middle[2] = {7, 2};
    ADFFlushCacheElement(0, cache, middle);
    EXPECT_EQ(cache->elementCount, 2u);
    EXPECT_FALSE(Has(cache, 7, 2));
    EXPECT_TRUE(Has(cache, 7, 1));
    EXPECT_TRUE(Has(cache, 7, 3));
    EXPECT_EQ(cache->hits + cache->misses, 0u) << "untouched look-ups count nothing";
    ADFDestroyCache(0, cache);
}

TEST(ADFCache, HashTakesTheLengthAndTheLastWord)
{
    const unsigned one[1] = {0};
    const unsigned two[2] = {0, 0};
    // Only the number of words tells these keys apart, so the count itself has to enter the hash.
    EXPECT_NE(ADFHashKeyWords(one, 1), ADFHashKeyWords(two, 2));
    int sameBucket = 0;
    for (unsigned last = 1; last <= 200; ++last) {
        const unsigned a[5] = {1, 2, 3, 4, 0}, b[5] = {1, 2, 3, 4, last};
        sameBucket += (ADFHashKeyWords(a, 5) & 0xFFFF) == (ADFHashKeyWords(b, 5) & 0xFFFF);
    }
    // Chance alone would give about 200 / 65536 matches, so two are tolerated, whereas a hash that
    // ignored the last word would give 200.
    EXPECT_LE(sameBucket, 2);
}

TEST(ADFCache, DensityImagesCountTheirPixels)
{
    ADFElementCache* cache = Make(100000, 10, 1);
    // Only 64 bytes are allocated although the image claims more, so its size must be worked out
    // from the leading values without reading pixels.
    auto* image = static_cast<uint16_t*>(std::calloc(1, 64));
    image[0] = 1;   // four bytes a pixel
    image[1] = 10;  // width
    image[2] = 5;   // height
    image[3] = 2;
    EXPECT_EQ(Insert(cache, image, 1), 0);
    // The sum is 200 + 8 + 24 = 232 bytes for the image, plus the node.
    EXPECT_EQ(cache->bytesInUse, 4 * 10 * 5 + 4 * 2 + 24 + cache->nodeSize);
    ADFDestroyCache(0, cache);
}

// A field header of ADF scale 1 and an em of one ADF unit, so that a point
// size of 10 at 72 dpi gives 10 device pixels per ADF unit.
struct SetupCase {
    const char* what;
    int gridFitType;
    int pixelLayout;
    // Sizes and positions are fractions of the em, so at 10 pixels per em 0.24 is a stem of 2.4
    // pixels.
    float zoneXSize, zoneXPosition, zoneYSize;
    // Bit 0 enables the x zone and bit 1 the y zone; without its bit a zone is ignored even if its
    // size is set.
    uint32_t flags;
    float stretchX;  // fitted / unfitted
    float stretchY;
    float xShift;
};

TEST(ADFRenderSetup, StretchAndShiftPutZonesOnThePixelGrid)
{
    // Widths round at one half, but heights add 0.8 before truncation: 9.25 becomes 10.05 and
    // gives 10, 9.15 becomes 9.95 and gives 9. In thirds, 2.4 pixels give trunc(7.2 + 0.5) = 7
    // thirds. An edge at 3.2 needs 0.495 - 0.2 = 0.295, which in thirds is brought nearer to zero
    // by taking off 1/3. A stem that rounds to zero keeps its scale but is still shifted.
    const SetupCase cases[] = {
        {"stem 2.4 px, whole pixels", 1, 1, 0.24f, 0, 0, 1, 2 / 2.4f, 1, 0.495f},
        {"stem 2.4 px, thirds", 2, 0, 0.24f, 0, 0, 1, (7 / 3.0f) / 2.4f, 1, 0.495f - 1 / 3.0f},
        {"height 9.25 px rounds up", 1, 1, 0, 0, 0.925f, 2, 1, 10 / 9.25f, 0},
        {"height 9.15 px rounds down", 1, 1, 0, 0, 0.915f, 2, 1, 9 / 9.15f, 0},
        {"edge at 3.2", 1, 1, 0, 0.32f, 0, 1, 1, 1, 0.295f},
        {"edge at 3.9", 1, 1, 0, 0.39f, 0, 1, 1, 1, -0.405f},
        {"edge at 3.2 in thirds", 2, 0, 0, 0.32f, 0, 1, 1, 1, 0.295f - 1 / 3.0f},
        {"no x zone", 1, 1, 0.24f, 0.32f, 0, 0, 1, 1, 0},
        {"no fitting", 0, 1, 0.24f, 0.32f, 0.925f, 3, 1, 1, 0},
        {"0.3 px stem rounds to nothing", 1, 1, 0.03f, 0, 0, 1, 1, 1, 0.495f},
    };
    for (const SetupCase& c : cases) {
        ADFGlyphHeader h{};
        h.magic = kADFMagic;
        h.size = 72;
        // A scale other than 1 shows that it multiplies both scales but not the shift, which is in
        // device pixels.
        h.scale = 0.5f;
        h.emScaled = 1;
        h.zoneXSize = c.zoneXSize;
        h.zoneXPosition = c.zoneXPosition;
        h.zoneYSize = c.zoneYSize;
        h.zoneFlags = c.flags;
        ADFRenderAttrs attrs;
        attrs.pointSize = 10;
        attrs.dpi = 72;
        attrs.gridFitType = c.gridFitType;
        attrs.pixelLayout = c.pixelLayout;
        ADFTypesetAttrs t;
        ADFRenderSetup(0, reinterpret_cast<const ADFGlyph*>(&h), &attrs, &t);
        EXPECT_NEAR(t.scaleX, 10 * 0.5f, 1e-5) << c.what;
        // Compared as a ratio, so the field's scale cancels and only the stretch remains.
        EXPECT_NEAR(t.fittedScaleX / t.scaleX, c.stretchX, 1e-4) << c.what;
        EXPECT_NEAR(t.fittedScaleY / t.scaleY, c.stretchY, 1e-4) << c.what;
        EXPECT_NEAR(t.xShift, c.xShift, 1e-4) << c.what;
    }
    // Any rotation leaves the glyph unfitted.
    ADFGlyphHeader h{};
    h.emScaled = 1;
    h.scale = 1;
    h.zoneXSize = 0.24f;
    h.zoneFlags = 3;
    ADFRenderAttrs rotated;
    rotated.pointSize = 10;
    rotated.gridFitType = 1;
    rotated.rotation = 0.5f;
    ADFTypesetAttrs t;
    ADFRenderSetup(0, reinterpret_cast<const ADFGlyph*>(&h), &rotated, &t);
    // Exact equality holds because without fitting both scales come from the same product.
    EXPECT_EQ(t.fittedScaleX, t.scaleX);
    EXPECT_EQ(t.xShift, 0.0f);
    EXPECT_EQ(t.yShift, 0.0f);
}

}  // namespace
