// Classic text: Compose of fields of 1,000, 10,000 and 60,000 characters
// (words of five letters and a space, a paragraph every 100 characters), one character inserted in the middle and the text
// composed again, and glyph outlines cold (a character not in the cache)
// and cached.
#include <benchmark/benchmark.h>

#include <string>

#include "FontManagement/GlyphOutline.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"

namespace {

fonttest::ManagedFonts& Fonts()
{
    static auto* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    static bool init = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)init;
    return *fonts;
}

std::u16string Words(int n)
{
    std::u16string s;
    for (int i = 0; i < n; ++i) {
        if (i % 100 == 99)
            s.push_back(u'\r');
        else if (i % 6 == 5)
            s.push_back(u' ');
        else
            s.push_back(char16_t(u'a' + (i * 7) % 26));
    }
    return s;
}

// Six-point text without leading in a frame 1000 pixels wide: every
// paragraph is one line, and all 600 lines of the largest field fit within
// the layout's limit of 115200 twips.
void Filled(CPicText& t, int n)
{
    t.frameRect.xmax = 20000;
    const std::u16string s = Words(n);
    t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
    CTextStyle small;
    small.size = 120;
    small.lineSpacing = 0;
    t.DoApplyStyle(&small, CTextStyle::kSize | CTextStyle::kLineSpacing, 0, t.nGlyphs);
}

void BM_Compose(benchmark::State& state)
{
    Fonts();
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* t = new CPicText;
        Filled(*t, n);
        state.ResumeTiming();
        t->Compose(false);
        benchmark::DoNotOptimize(t->nLines);
        state.PauseTiming();
        state.counters["lines"] = t->nLines;
        delete t;
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Compose)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_InsertMidTextAndCompose(benchmark::State& state)
{
    Fonts();
    const int n = int(state.range(0));
    CPicText t;
    Filled(t, n);
    t.Compose(false);
    for (auto _ : state) {
        t.SetSelection(n / 2, n / 2);
        t.InsertChars(CString(u"x"));
        t.Compose(false);
        benchmark::DoNotOptimize(t.nLines);
        // The text goes back to its length, untimed.
        state.PauseTiming();
        t.SetSelection(n / 2, n / 2 + 1);
        t.ClearSelection();
        t.Compose(false);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_InsertMidTextAndCompose)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity();

// Hebrew words of five letters, a mark over every third word's first
// letter, a space or a comma and a space between them, kerned or not
// (`kern`): shaped in the characters' own order, kerned each neutral
// character in a stretch of its own.
void BM_ComposeHebrew(benchmark::State& state)
{
    Fonts();
    const int n = int(state.range(0));
    const uint8_t kern = state.range(1) != 0 ? 1 : 0;
    std::u16string s;
    for (int i = 0; int(s.size()) < n; ++i) {
        for (int k = 0; k < 5; ++k) {
            s.push_back(char16_t(0x05D0 + (i * 5 + k) * 7 % 27));
            if (k == 0 && i % 3 == 0)
                s.push_back(u'\u05B8');
        }
        if (i % 4 == 3)
            s.push_back(u',');
        s.push_back(i % 16 == 15 ? u'\r' : u' ');
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto* t = new CPicText;
        t->frameRect.xmax = 20000;
        t->InsertValidWideChars(s.c_str(), int(s.size()), t->glyphs[0].styleIndex);
        CTextStyle style;
        style.SetDefault(false);
        style.StyleSetFont(u"DejaVu Sans");
        style.size = 120;
        style.lineSpacing = 0;
        t->DoApplyStyle(&style, CTextStyle::kFont | CTextStyle::kSize | CTextStyle::kLineSpacing, 0, t->nGlyphs);
        for (CTextStyle& applied : t->styles)
            applied.autoKern = kern;
        state.ResumeTiming();
        t->Compose(false);
        benchmark::DoNotOptimize(t->nLines);
        state.PauseTiming();
        delete t;
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ComposeHebrew)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"", "kern"})
    ->Unit(benchmark::kMillisecond);

void BM_Outline(benchmark::State& state)
{
    Fonts();
    const bool cached = state.range(0) != 0;
    CTextStyle style;
    style.SetDefault(false);
    style.size = 240;
    CGlyphBounds bounds;
    bounds.SetStyle(&style);
    // Cold: 2048 distinct characters in turn, twice the ring's size, so
    // every fetch misses.
    uint16_t code = 0x4E00;
    SRECT r;
    for (auto _ : state) {
        if (!cached)
            code = uint16_t(0x4E00 + (code - 0x4E00 + 1) % 2048);
        benchmark::DoNotOptimize(bounds.GetBounds(cached ? uint16_t(u'g') : code, &r));
    }
}
BENCHMARK(BM_Outline)->Arg(0)->Arg(1)->ArgName("cached");

} // namespace
