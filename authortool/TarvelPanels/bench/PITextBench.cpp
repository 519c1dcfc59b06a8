// Speed of the classic text model over N selected texts of 20 style runs
// each: reading the selection (the reference's style once, each other
// text's once) and a live size step of a drag.
#include <benchmark/benchmark.h>

#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/TarvelPIText.h"

namespace {

using namespace tarvel;

class TextBenchView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

struct TextBenchStage {
    // `count` texts of 40 characters in 20 runs; `small` ones of 8
    // characters in one run (100 of them stay under the live drag's
    // thousand characters).
    explicit TextBenchStage(int count, bool small = false)
    {
        PagesOf(d.doc).SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        for (int i = 0; i < count; ++i) {
            auto* text = new CPicText;
            d.key->AddChild(text, CPicObj::kLast);
            text->SetText(CString(small ? u"abcdefgh" : u"abcdefghijklmnopqrstuvwxyzabcdefghijklmn"));
            text->editFlags = CPicText::kEditable | CPicText::kReadOnly;
            // Twenty runs: every other pair of characters a size of its own.
            for (int run = 0; run < (small ? 0 : 20); ++run) {
                CTextStyle style;
                style.SetDefault(true);
                style.size = static_cast<uint16_t>(200 + 20 * run);
                text->selStart = run * 2;
                text->selEnd = run * 2 + 2;
                text->ApplyStyle(&style, CTextStyle::kSize, true);
            }
            text->selStart = text->selEnd = 0;
            text->SetSelected(true);
            manager.GetSelection().objects.push_back(text);
        }
    }

    symboltest::SymbolDocument d;
    TextBenchView view;
    PIManager manager{nullptr};
    PITextModel model;
};

void TextBenchRefresh(benchmark::State& state)
{
    TextBenchStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stage.model.UpdateModel();
        benchmark::DoNotOptimize(stage.model.mixedPointSize);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(TextBenchRefresh)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

void TextBenchLiveSizeStep(benchmark::State& state)
{
    TextBenchStage stage(static_cast<int>(state.range(0)), true);
    stage.model.desiredEditType = PITextModel::kEditFontSize;
    stage.model.desiredTextAttr = -1;
    double size = 10;
    for (auto _ : state) {
        size = size >= 90 ? 10 : size + 1;
        stage.model.pointSize = size;
        stage.model.DoLiveDrag(size);
    }
    if (!stage.model.liveDragEnabled)
        state.SkipWithError("the drag was not applied live");
    stage.model.FinishLiveDrag(size);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(TextBenchLiveSizeStep)->Arg(100);

} // namespace
