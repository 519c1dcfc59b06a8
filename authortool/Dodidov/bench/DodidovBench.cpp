// Distance fields of the letters a-z and A-Z at levels 4 and 7, one glyph's
// field at levels 3 to 8 (how the cost grows with the level), distance
// queries, cache churn, the renderer's grid fitting of a 10,000-letter run,
// and Compose of a 10,000-letter text with and without grid fitting, cold
// (fields made) and warm (fields cached).
#include "Dodidov/VArovezu.h"
#include "Dodidov/source/ADFInternPath.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// The fonts and the style that the benchmarks share. Size 240 is 12 points in twentieths, and mode
// 1 turns anti-aliasing on, which the grid-fitting runs need.
struct Fonts {
    Fonts() : fonts(fonttest::StandardFonts(), false)
    {
        ObjectStoreClassInit();
        style.SetDefault(false);
        style.StyleSetFont(u"DejaVu Sans");
        style.size = 240;
        style.antiAlias.mode = 1;
    }
    fonttest::ManagedFonts fonts;
    CTextStyle style;
};

Fonts& SharedFonts()
{
    // Built on first use and not destroyed, so references to it stay valid until the process ends.
    static Fonts* fonts = new Fonts;
    return *fonts;
}

// The glyph paths of a-z and A-Z.
struct Alphabet {
    Alphabet()
    {
        for (unsigned c = 'a'; c <= 'z'; ++c)
            Add(c);
        for (unsigned c = 'A'; c <= 'Z'; ++c)
            Add(c);
    }
    // The paths own their command blocks, so an Alphabet must not be copied: both copies would
    // free the same blocks.
    ~Alphabet()
    {
        for (ADFPath& p : paths)
            std::free(p.cmds);
    }
    void Add(unsigned code)
    {
        VArovezu::OutlineContext context;
        context.style = &SharedFonts().style;
        // The copy is shallow: the command block is shared with the path the callback returned and
        // must be freed just once, which the destructor does.
        paths.push_back(*VArovezu::GetFontOutlinesCB(0, &context, code));
    }
    std::vector<ADFPath> paths;
};

void BM_FieldsAlphabet(benchmark::State& state)
{
    // Made before the timed loop, so fetching the outlines is not part of the result.
    Alphabet alphabet;
    ADFGenAttrs attrs;
    attrs.maxLevel = int32_t(state.range(0));
    uint64_t bytes = 0;
    for (auto _ : state) {
        for (const ADFPath& p : alphabet.paths) {
            ADFGlyph* field = ADFGenerateADF(0, &p, &attrs);
            // Summing the sizes feeds the counter below and also keeps each field's result in use.
            // A field that could not be made adds 0.
            bytes += ADFGetADFSize(0, field);
            ADFDestroyADF(0, field);
        }
    }
    // One iteration makes 52 fields, so the rate is per field and not per pass over the alphabet.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(alphabet.paths.size()));
    state.counters["bytes/field"] =
        benchmark::Counter(double(bytes) / double(state.iterations() * alphabet.paths.size()));
}
BENCHMARK(BM_FieldsAlphabet)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_FieldLevel(benchmark::State& state)
{
    VArovezu::OutlineContext context;
    context.style = &SharedFonts().style;
    ADFPath* path = VArovezu::GetFontOutlinesCB(0, &context, u'g');
    ADFGenAttrs attrs;
    attrs.maxLevel = int32_t(state.range(0));
    for (auto _ : state) {
        ADFGlyph* field = ADFGenerateADF(0, path, &attrs);
        benchmark::DoNotOptimize(field);
        ADFDestroyADF(0, field);
    }
    std::free(path->cmds);
    // The complexity fit takes cells along one side at the deepest level as N: level 3 gives 8 and
    // level 8 gives 256. A cost that grows with the outline's length fits N, one that grows with
    // the area fits N squared.
    state.SetComplexityN(int64_t(1) << state.range(0));
}
BENCHMARK(BM_FieldLevel)->DenseRange(3, 8)->Complexity()->Unit(benchmark::kMicrosecond);

void BM_DistFrom2DPath(benchmark::State& state)
{
    VArovezu::OutlineContext context;
    context.style = &SharedFonts().style;
    ADFPath* path = VArovezu::GetFontOutlinesCB(0, &context, u'g');
    InternPath* ip = PrepareInternPath(path, 257);
    // The fixed seed gives the same points on each run, so results can be compared.
    std::mt19937 random(7);
    // Both ends are included, so the coordinates are multiples of 1/256 from 0 to 1, borders of
    // the unit square among them.
    std::uniform_int_distribution<int> grid(0, 256);
    std::vector<float> points;
    for (int i = 0; i < 4096; ++i) {
        points.push_back(float(grid(random)) / 256);
        points.push_back(float(grid(random)) / 256);
    }
    size_t at = 0;
    for (auto _ : state) {
        unsigned short id = 0;
        benchmark::DoNotOptimize(DistFrom2DPath(ip, &points[at], &id));
        // The list holds 8192 floats, x and y in turn. Stepping by 2 keeps the index on an x, and
        // 8190 wraps to 0.
        at = (at + 2) % points.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["segments"] = double(ip->segmentCount);
    DestroyInternPath(ip);
    std::free(path->cmds);
}
BENCHMARK(BM_DistFrom2DPath);

// A cache that holds 100 fields of 4 KiB, fed fresh keys: every insertion
// past the first hundred evicts one.
void BM_CacheChurn(benchmark::State& state)
{
    ADFCacheAttrs attrs;
    attrs.maxBytes = 100 * (4096 + 60);
    // Set far above 100, so the byte limit is what forces evictions.
    attrs.maxElements = 999999;
    attrs.hashBits = 16;
    attrs.keyWords = 5;
    ADFElementCache* cache = ADFCreateCache(ADFInitSystem(), &attrs);
    unsigned next = 0;
    for (auto _ : state) {
        const unsigned key[5] = {next, next * 2654435761u, 3, 4, 5};
        ++next;
        int found = 0;
        // A fresh key misses, and the call returns the place to insert at. That place is valid
        // until the cache changes, so the insertion must come before any other change.
        void* position = ADFGetCacheElement(0, cache, key, true, &found);
        auto* block = static_cast<unsigned char*>(std::calloc(1, 4096));
        ADFGlyphHeader header{};
        // The cache gets no size argument, so the block has to carry its own size in its header.
        header.size = 4096;
        std::memcpy(block, &header, sizeof header);
        // A refused block still belongs to the caller, while an accepted one is freed through the
        // cache.
        if (ADFInsertCacheElement(0, cache, position, key, block) != 0)
            std::free(block);
        // Looks up the key put in 49 insertions before the newest, and the touch makes it the most
        // recent again. In the first 49 passes the subtraction wraps to a huge number and the
        // lookup misses.
        const unsigned old[5] = {next - 50, (next - 50) * 2654435761u, 3, 4, 5};
        benchmark::DoNotOptimize(ADFGetCacheElement(0, cache, old, true, &found));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["held"] = double(cache->elementCount);
    ADFDestroyCache(0, cache);
}
BENCHMARK(BM_CacheChurn);

// Grid-fitted advances of a 10,000-letter run through the renderer, cold
// (caches cleared each time) and warm.
void BM_GridFitRun(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    Fonts& fonts = SharedFonts();
    VArovezu& renderer = VArovezu::GetInstance();
    const char* text = "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs! ";
    const size_t length = std::strlen(text);
    const MATRIX m{3277, 0, 0, 3277, 0, 0};
    // Drops what earlier benchmarks cached. In the warm case the first pass still makes the
    // fields, inside the timed part.
    VArovezu::ClearCaches();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            VArovezu::ClearCaches();
            state.ResumeTiming();
        }
        renderer.SetStyle(&fonts.style);
        float x = 0;
        for (int i = 0; i < 10000; ++i) {
            ADFTypesetAttrs attrs;
            // The position handed in depends on the shifts before it, so the letters must be taken
            // in order. The shift is in device pixels and x in twentieths of one; a letter without
            // attributes leaves x as it was.
            if (renderer.GetTypesetAttrs(&m, unsigned(text[size_t(i) % length]), x, 0, &fonts.style.antiAlias, 1, attrs))
                x += 20 * attrs.xShift;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_GridFitRun)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Compose of a one-line dynamic text of 10,000 letters, every letter
// measured again each time: without grid fitting (anti-aliasing off), and
// with it cold (fields made) and warm (fields cached).
void BM_Compose10000(benchmark::State& state)
{
    const int mode = int(state.range(0));  // 0 plain, 1 fitted cold, 2 fitted warm
    Fonts& fonts = SharedFonts();
    CPicText text;
    text.SetTextType(CPicText::textDynamic);
    std::u16string letters;
    const char* sample = "The quick brown fox jumps over the lazy dog. ";
    for (int i = 0; i < 10000; ++i)
        letters.push_back(char16_t(sample[size_t(i) % std::strlen(sample)]));
    text.InsertValidWideChars(letters.c_str(), int(letters.size()), text.glyphs[0].styleIndex);
    CTextStyle apply = fonts.style;
    text.DoApplyStyle(&apply, 0x3, 0, text.nGlyphs);
    // Set on the text's own style table after the style is applied, since applying it brings in
    // the shared style's mode 1.
    for (CTextStyle& style : text.styles)
        style.antiAlias.mode = mode == 0 ? 0 : 1;
    // The frame allows 800 units a letter against a type size of 240, which keeps all 10,000 on
    // one line.
    text.frameRect = SRECT{0, 8000000, 0, 1000};
    VArovezu::ClearCaches();
    for (auto _ : state) {
        if (mode == 1) {
            state.PauseTiming();
            VArovezu::ClearCaches();
            state.ResumeTiming();
        }
        // Marks the characters as changed before each Compose, so that a pass does not reuse the
        // measurements of the one before. The end lies past the last letter.
        text.InvalChars(0, 0xffff);
        text.Compose(false);
        benchmark::DoNotOptimize(text.glyphs[1].advance);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Compose10000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
