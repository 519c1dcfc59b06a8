// Font-name popups of 1,000 to 8,000 entries: filling, one type-ahead key
// and drawing the visible rows of the open list; line-style entries and
// the stroke preview at 1x and 2x.
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include "Preferences/KSPreferences.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace tarvel;

// A surface that draws nothing (the cost measured is the controls').
class NullDrawbot : public nubraui::drawbot::Drawbot {
public:
    // The line-style benchmarks pass their argument, 1 or 2, as this scale, and the controls read
    // it back through GetScaleFactor.
    explicit NullDrawbot(double scale = 1.0) : m_scale(scale) {}
    void DrawPixels(const uint8_t* p, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                    int32_t) override
    {
        // Handing the pointer to the benchmark library keeps the compiler from dropping the work
        // that produced the pixels.
        benchmark::DoNotOptimize(p);
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    double GetScaleFactor() const override { return m_scale; }

private:
    double m_scale;
};

// Builds names padded to five digits, so they all have the same length and are already in
// ascending order: index 7 gives "Font 00007 Regular".
std::vector<std::u16string> FontNames(int64_t count)
{
    std::vector<std::u16string> names;
    names.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Font %05lld Regular", static_cast<long long>(i));
        // Widens each char to a char16_t one by one, which is right only because the names are
        // plain ASCII.
        names.emplace_back(name, name + std::char_traits<char>::length(name));
    }
    return names;
}

void BM_FontPopupFill(benchmark::State& state)
{
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", false);
    const std::vector<std::u16string> names = FontNames(state.range(0));
    for (auto _ : state) {
        // Built and destroyed inside the loop so that each pass fills an empty list; the time
        // therefore includes the popup's construction and destruction, but not the making of the
        // names.
        KestoFontNamePreviewPopup popup(260, 1000);
        popup.SetFrame({0, 0, 180, 22});
        testing::FillFontPopup(popup, names);
        benchmark::DoNotOptimize(popup.GetCount());
    }
    state.SetComplexityN(state.range(0));
}
// The library runs the two ends and the powers of two between them, so the sizes are 1000, 1024,
// 2048, 4096 and 8000.
BENCHMARK(BM_FontPopupFill)->RangeMultiplier(2)->Range(1000, 8000)->Complexity();

void BM_FontPopupTypeAhead(benchmark::State& state)
{
    KestoFontNamePreviewPopup popup(260, 1000);
    popup.SetFrame({0, 0, 180, 22});
    testing::FillFontPopup(popup, FontNames(state.range(0)));
    popup.SetValue(0);
    popup.PreviewChangedInteractively(0);
    // A name near the end of the list.
    char typed[32];
    // Indexes run to N - 1, so N - 2 is the last name but one: 1000 entries give "font 00998". The
    // lower-case f and the absent "Regular" make it a prefix of that entry only when case is
    // ignored.
    std::snprintf(typed, sizeof typed, "font %05lld", static_cast<long long>(state.range(0) - 2));
    const std::u16string text(typed, typed + std::char_traits<char>::length(typed));
    for (auto _ : state) {
        // The qualified name calls the UI_Popup version even if the derived popup overrides it.
        // The text is set again on each pass, so every timed key starts from the same typed input.
        popup.UI_Popup::SetValueString(text);
        benchmark::DoNotOptimize(popup.PreviewChangedInteractively(1));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FontPopupTypeAhead)->RangeMultiplier(2)->Range(1000, 8000)->Complexity();

void BM_FontPopupDrawVisibleRows(benchmark::State& state)
{
    KestoFontNamePreviewPopup popup(260, 1000);
    popup.SetFrame({0, 0, 180, 22});
    testing::FillFontPopup(popup, FontNames(state.range(0)));
    popup.SetValue(static_cast<int>(state.range(0) / 2));
    auto& list = *popup.GetPopupList();
    // Moves the middle entry into view before timing, entry 4000 of 8000, so the drawing starts
    // well inside the list and not at its top.
    list.ScrollRectIntoView(list.GetItemRect(static_cast<size_t>(state.range(0) / 2)));
    NullDrawbot drawbot;
    for (auto _ : state)
        list.UI_Draw(drawbot);
    state.counters["rows"] = static_cast<double>(list.GetDrawnRows().second);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FontPopupDrawVisibleRows)->RangeMultiplier(2)->Range(1000, 8000)->Complexity();

void BM_LineStyleEntry(benchmark::State& state)
{
    UI_LineStyleItem_Kesto entry;
    entry.InitLabel(u"Dashed");
    entry.SetLocalRect({0, 0, 208, 20});
    entry.m_lineStyle = testing::MakeLine(1, 40, 120, 60);
    NullDrawbot drawbot(static_cast<double>(state.range(0)));
    for (auto _ : state)
        entry.DrawItem(drawbot, 0);
}
// The argument is the surface's scale factor, not a number of entries, so no complexity is fitted.
BENCHMARK(BM_LineStyleEntry)->Arg(1)->Arg(2);

void BM_LineStylePreview(benchmark::State& state)
{
    UI_LineStylePreview_Kesto preview;
    preview.SetFrame({0, 0, 300, 100});
    preview.UpdatePreview(testing::MakeLine(1, 60, 120, 60), false);
    NullDrawbot drawbot(static_cast<double>(state.range(0)));
    for (auto _ : state)
        preview.UI_Draw(drawbot);
}
BENCHMARK(BM_LineStylePreview)->Arg(1)->Arg(2);

} // namespace
