// A page of N rich text containers ("Kesto 150" at 28 px in the fixture
// font, 1 to 100 of them on a grid, ten to a row), each blurred 6 px or with a drop
// shadow 8 px away, drawn again whole through the renderer in an editing
// view of 1280 by 800 pixels: with each container's effect bitmap kept
// while nothing it shows changes (argument "kept" 1), or made afresh at
// every draw (0, `SetReusesEffectBitmap(false)`). The counter "made" is the
// effect bitmaps made a draw, "madeFirst" those made at the first draw.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVeldsparText.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"

namespace richtexteffectbench {

class View : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 1280, 0, 800}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 1280, 800}; }
    bool IsActiveView() override { return true; }
};

fonttest::ManagedFonts& Fonts()
{
    static auto* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    return *fonts;
}

void Filter(CPicVeldsparText* text, bool shadow)
{
    auto* filters = new CObList;
    auto* effect = static_cast<CDropShadowEffect*>(NewGraphicEffect(shadow ? kDropShadowEffectID : kBlurEffectID));
    effect->SetBlurX(6);
    effect->SetBlurY(6);
    if (shadow) {
        effect->SetDistance(8);
        effect->SetAngle(0.785398f);
    }
    filters->AddTail(effect);
    OwnedGraphicEffectList list(filters);
    text->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
    text->Invalidate(CPicObj::kInvalidateSelf);
}

struct Page {
    CSketchDoc doc;
    CDocumentPage scene{&doc};
    CPicPage* content = new CPicPage;
    std::vector<CPicVeldsparText*> texts;

    Page(int count, bool shadow)
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        CStagePlayer::SetViewsOnStage(true);
        doc.SetFirstPage(&scene);
        doc.SetCurrentPage(&scene);
        scene.SetContent(content);
        doc.SetPaperBounds(SRECT{0, 25600, 0, 16000});
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        CPicFrame* frame = layer->Create();
        frame->SetDuration(1);
        const SRECT area{0, 4000, 0, 1000};
        for (int i = 0; i < count; ++i) {
            auto* text = new CPicVeldsparText(
                &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"28\"><p>Kesto 150</p></TextFlow>"),
                false);
            frame->AddChild(text, CPicObj::kLast);
            MATRIX at{65536, 0, 0, 65536, static_cast<SCOORD>((i % 10) * 2400 + 200),
                      static_cast<SCOORD>((i / 10) * 1500 + 200)};
            text->SetMatrix(&at);
            Filter(text, shadow);
            texts.push_back(text);
        }
        content->Resolve();
        content->CalcUpdate(nullptr);
        GiveLiveStage(doc);
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    ~Page()
    {
        doc.FreeTransactions(0);
        scene.FreeContents();
    }
};

// Arguments: containers, kept (1) or made afresh (0), drop shadow (1) or
// blur (0).
void BM_RichTextEffectRedraw(benchmark::State& state)
{
    if (!Fonts().Complete()) {
        state.SkipWithError("the fixture fonts are not installed");
        return;
    }
    Page page(static_cast<int>(state.range(0)), state.range(2) != 0);
    for (CPicVeldsparText* text : page.texts)
        text->SetReusesEffectBitmap(state.range(1) != 0);
    View view;
    view.SetUseZuzorArod(false);
    view.SetPage(&page.scene);
    view.Zoom(3277, nullptr);
    view.UpdateBuffer();
    const auto made = [&] {
        long n = 0;
        for (const CPicVeldsparText* text : page.texts)
            n += text->EffectBitmapsMade();
        return n;
    };
    const long before = made();
    for (auto _ : state) {
        view.InvalidateBufferRect(nullptr);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    state.counters["made"] = static_cast<double>(made() - before) / static_cast<double>(state.iterations());
    state.counters["madeFirst"] = static_cast<double>(before);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RichTextEffectRedraw)
    ->ArgsProduct({{1, 2, 10, 100}, {1, 0}, {0, 1}})
    ->ArgNames({"texts", "kept", "shadow"})
    ->Unit(benchmark::kMillisecond);

} // namespace richtexteffectbench
