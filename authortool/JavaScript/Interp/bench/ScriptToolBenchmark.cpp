// Costs of script tools: drawing the feedback records of a drag (1,000 and
// 10,000 records at 800 x 600), a makeShape of 100 contours with a radial
// gradient fill, one lineTo call of the drawing layer, and the settings
// dialog's description and accepted write-back for 250 to 4,000 settings.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "SketchView/PersistentDisplay.h"
#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/ToolSettings.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/Draw.h"
#include "DrawingTools/ToolSettingsXML.h"
#include "playerengine/BitBuffer.h"

namespace {

// The benchmarks take three routes. Feedback drawing fills a CPersistentDisplay directly and draws
// it into a bitmap, with no interpreter. The makeShape and lineTo runs go through ScriptFixture,
// whose document scope keeps script variables from one run to the next, and they pause the clock
// while they read and clear what a run left behind. The settings run writes a temporary
// description file and installs a runner that answers the dialog in the user's place.
class BenchView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

void BM_PersistentDisplayDraw(benchmark::State& state)
{
    CBitBuffer bits;
    bits.CreateBits(800, 600);
    CDrawBits draw(&bits, true, true);
    // A 16.16 fixed-point scale of about 1/20: the integer division gives 3276, so x = 16000 lands
    // just under pixel 800 and y = 12000 just under 600.
    MATRIX view{65536 / 20, 0, 0, 65536 / 20, 0, 0};
    draw.Concat(&view);
    CPersistentDisplay display;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        // The remainders keep points inside the area the scale maps onto the bitmap: i = 500 gives
        // x = 18500 % 16000 = 2500 and y = 26500 % 12000 = 2500.
        const int x = (i * 37) % 16000, y = (i * 53) % 12000;
        // For 1000 steps this makes 20 moves, 4 colour changes (at 1, 251, 501 and 751) and 976
        // lines. Step 0 is a move, so a line has a point to start from.
        if (i % 50 == 0)
            display.MoveTo(x, y);
        else if (i % 250 == 1)
            display.Color(255, 0, 0);
        else
            display.LineTo(x, y);
    }
    for (auto _ : state)
        display.Draw(&draw);
    state.SetComplexityN(n);
}
BENCHMARK(BM_PersistentDisplayDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

struct ScriptFixture {
    ScriptFixture()
    {
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        JSInterp::CreateInstance();
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        doc->OnNewDocument();
        doc->FreeTransactions(0);
        view.SetPage(doc->GetFirstPage());
        fakeViews.emplace([this] { return &view; }, [this](CSketchDoc*) -> CSketchView* { return &view; });
    }
    // Callbacks go before the view they return, the scope before its document, and the view drops
    // its page before the document is deleted.
    ~ScriptFixture()
    {
        fakeViews.reset();
        JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
        JSInterp::DestroyInstance();
    }
    // The script's result is not handed back; callers read the outcome from the view or the
    // document.
    void Run(const std::u16string& script)
    {
        CString result;
        JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), script, CString(u"bench.jsks"), 1,
                                CString(), &result);
    }
    std::unique_ptr<CSketchDoc> doc;
    BenchView view;
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
};

void BM_MakeShapeRadial100Contours(benchmark::State& state)
{
    ScriptFixture f;
    // Squares of side 30 on a 10 by 10 grid with a pitch of 40, so neighbours stay 10 apart and do
    // not touch: i = 37 starts at x = 280, y = 120. The path stays in `p` for the timed runs.
    f.Run(u"var p = ks.drawingLayer.newPath();"
          u"for (var i = 0; i < 100; ++i) { var x = (i % 10) * 40, y = Math.floor(i / 10) * 40;"
          u"  p.newContour(); p.addPoint(x, y); p.addPoint(x + 30, y); p.addPoint(x + 30, y + 30);"
          u"  p.addPoint(x, y + 30); p.close(); }"
          u"ks.getDocumentDOM().setCustomFill({style: 'radialGradient', color: ['#ff0000', '#0000ff'], posArray: [0, 255]});");
    int edges = 0;
    for (auto _ : state) {
        f.Run(u"p.makeShape(false, true)");
        state.PauseTiming();
        // Must be read before the Undo below, which takes the new shape away again. The cast
        // relies on the view's destination being a CPicShape.
        edges = static_cast<CPicShape*>(f.view.DestParent(false, false))->shape.nEdges;
        state.ResumeTiming();
        state.PauseTiming();
        // Undone off the clock so that each run adds its shape to the same drawing; otherwise
        // later runs would merge into the earlier shapes.
        f.doc->GetFirstPage()->Undo();
        state.ResumeTiming();
    }
    state.counters["edges"] = edges;
}
BENCHMARK(BM_MakeShapeRadial100Contours)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DrawingLayerLineTo(benchmark::State& state)
{
    ScriptFixture f;
    size_t records = 0;
    for (auto _ : state) {
        f.Run(u"for (var i = 0; i < 10000; ++i) ks.drawingLayer.lineTo(i % 800, i % 600);");
        state.PauseTiming();
        // Counted and then cleared while the clock is stopped, so each run starts with no records
        // and the counter shows one run's worth.
        records = f.view.GetPersistentDisplay().Count();
        f.view.ClearPersistentData();
        state.ResumeTiming();
    }
    // Each run makes 10,000 calls, so the item rate is per lineTo call.
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_DrawingLayerLineTo)->Unit(benchmark::kMillisecond)->Iterations(10);

// The description and an accepted dialog's write-back of n settings.
void BM_ToolSettingsDialog(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // The size is part of the name, so runs of different sizes use different files.
    const auto path = std::filesystem::temp_directory_path() / ("kesto-bench-settings-" + std::to_string(n) + ".xml");
    {
        std::ofstream out(path);
        out << "<properties>";
        for (int i = 0; i < n; ++i)
            out << "<property name='N" << i << "' variable='v" << i << "' type='Number' defaultValue='1'/>";
        out << "</properties>";
    }
    CToolSettings settings;
    settings.filePath = CString::FromUtf8(path.string());
    for (int i = 0; i < n; ++i) {
        // Has to match the `variable` attribute written above: setting 3 is v3 in both places.
        const CString variable = CString(u"v") + CString::FromUtf8(std::to_string(i));
        settings.AddItem(variable, new CIntegerToolSettingItem(variable, variable, 1, i));
    }
    // Changes every value to 7 and returns 1 for an accepted dialog, so the write-back has all n
    // settings to handle.
    InstallToolSettingsDialogRunner([](const CString&, std::map<CString, CString>& values) {
        for (auto& [key, value] : values)
            value = u"7";
        return 1;
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(PostToolSettingsDialog(&settings));
    // The runner is not tied to `settings`, so it is taken out here rather than left for a later
    // dialog.
    InstallToolSettingsDialogRunner(nullptr);
    std::filesystem::remove(path);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ToolSettingsDialog)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
