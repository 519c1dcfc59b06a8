// Installing the fonts (the fixture set and this machine's fonts), LookupFont
// cold and cached, and 100,000 text style records written and read back.
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/TextStyle.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocVersions.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

const char16_t* const kNames[] = {
    u"DejaVuSerif-Bold", u"DejaVu Sans", u"Helvetica", u"NimbusRoman-Regular", u"Courier",
    u"DejaVu Sans Mono", u"Gill Sans", u"NoSuchFont", u"DroidSansFallback", u"DejaVu Serif Bold",
};

void BM_InstallFixtureFonts(benchmark::State& state)
{
    fontaro::testing::FontFixture fixture(fonttest::StandardFonts());
    FontaroFontManagerBase::DeleteInstance();
    for (auto _ : state) {
        auto manager = std::make_unique<FontaroFontManagerBase>(false);
        benchmark::DoNotOptimize(manager->GetNextKey());
    }
    state.counters["families"] = 7;
}
BENCHMARK(BM_InstallFixtureFonts)->Unit(benchmark::kMillisecond);

void BM_InstallMachineFonts(benchmark::State& state)
{
    FontaroFontManagerBase::DeleteInstance();
    uint64_t families = 0, styles = 0;
    for (auto _ : state) {
        auto manager = std::make_unique<FontaroFontManagerBase>(false);
        families = manager->GetFamiliesInstalled();
        styles = manager->GetStylesInstalled();
    }
    state.counters["families"] = double(families);
    state.counters["styles"] = double(styles);
}
BENCHMARK(BM_InstallMachineFonts)->Unit(benchmark::kMillisecond);

void BM_LookupFontCold(benchmark::State& state)
{
    fonttest::ManagedFonts fonts(fonttest::StandardFonts(), false);
    FontaroFontManagerBase* manager = fonts.Manager();
    for (auto _ : state) {
        manager->ClearLookupCache();
        for (const char16_t* name : kNames)
            benchmark::DoNotOptimize(manager->LookupFont(name).get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(std::size(kNames)));
}
BENCHMARK(BM_LookupFontCold)->Unit(benchmark::kMicrosecond);

void BM_LookupFontCached(benchmark::State& state)
{
    fonttest::ManagedFonts fonts(fonttest::StandardFonts(), false);
    FontaroFontManagerBase* manager = fonts.Manager();
    for (const char16_t* name : kNames)
        manager->LookupFont(name);
    for (auto _ : state) {
        for (const char16_t* name : kNames)
            benchmark::DoNotOptimize(manager->LookupFont(name).get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(std::size(kNames)));
}
BENCHMARK(BM_LookupFontCached)->Unit(benchmark::kMicrosecond);

// 100,000 records of a few distinct styles, written for a version and read back.
void BM_StyleRecords(benchmark::State& state)
{
    fonttest::ManagedFonts fonts(fonttest::StandardFonts(), false);
    const int version = int(state.range(0));
    std::vector<CTextStyle> styles(4);
    styles[0].StyleSetFont(u"DejaVu Sans");
    styles[1].StyleSetFont(u"DejaVuSerif-Bold");
    styles[1].italic = 1;
    styles[2].StyleSetFont(u"_sans");
    styles[3].missingFontName = u"Gill Sans";
    for (CTextStyle& s : styles) {
        s.size = 240;
        s.url = u"http://example.com/";
        s.target = u"_blank";
    }
    constexpr int kRecords = 100000;
    size_t bytes = 0;
    for (auto _ : state) {
        CMemFile file;
        const HeldDocument docHeld = MakeHeldDocument();
        CSketchDoc& doc = *docHeld;
        VersionsOf(doc).SetKsaVersionForSaveAs(version);
        {
            CArchive ar(&file, CArchive::store);
            ar.SetDocument(&DocumentOf(doc));
            for (int i = 0; i < kRecords; ++i)
                styles[size_t(i) % styles.size()].Serialize(ar);
            ar.Close();
        }
        bytes = size_t(file.GetLength());
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        CTextStyle read;
        for (int i = 0; i < kRecords; ++i)
            read.Serialize(ar);
        benchmark::DoNotOptimize(read.fontKey);
    }
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_StyleRecords)->Arg(8)->Arg(130)->Unit(benchmark::kMillisecond);

}  // namespace
