// Pixels and text runs in scripts: getBits then setBits of one bitmap of
// 512², 1024² and 2048² 32-bit pixels, and textRuns of fields of 10² to 10⁴
// style runs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"

namespace {

// Times scripts that read and write bulk data of one element placed in a document's first frame.
// Each benchmark passes RunOnFrame a script and a callback that builds the element; RunOnFrame
// sets up the host, document and view, times the script runs alone, then tears everything down.
// The script finds the element again as elements[0] of the first layer's first frame, so the
// callback has to add exactly that child.
class BenchView : public CSketchView {
public:
    // The order is left, right, top, bottom: 800 wide and 600 high.
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

// Runs the script on a new document whose first frame `fill` fills; the
// script answers "ok".
template <class Fill>
void RunOnFrame(benchmark::State& state, const std::u16string& script, Fill fill)
{
    // The factory is set before the host is made, since the host's scopes are made through it.
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    doc->OnNewDocument();
    BenchView view;
    view.SetPage(doc->GetFirstPage());
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    fakeViews.emplace([&view] { return &view; }, [&view](CSketchDoc*) -> CSketchView* { return &view; });
    fill(*doc, doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0));
    // Drops the undo steps left by filling the frame, so the timed runs start without them.
    doc->FreeTransactions(0);
    JsksDoc* scope = JSInterp::GetInstance()->GetDocumentScope(doc.get());
    CString result;
    for (auto _ : state)
        JSInterp::ExecuteScript(scope, script, CString(u"b.jsks"), 1, CString(), &result);
    // Looks at the last run's answer only; an earlier run that failed goes unnoticed if the last
    // one answers "ok".
    if (result != CString(u"ok"))
        state.SkipWithError("the script failed");
    state.SetComplexityN(state.range(0));
    // The fake views hold references to the local view, so they go first; the scope and the view's
    // page are let go while the document still exists, and the host is destroyed last.
    fakeViews.reset();
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    view.SetPage(nullptr);
    doc.reset();
    JSInterp::DestroyInstance();
}

void BM_BitmapGetAndSetBits(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    // N is the side, not the pixel count: going from 512 to 1024 quadruples the pixels, so work
    // linear in pixels is reported as quadratic in N.
    RunOnFrame(state,
               u"var b = document.getTimeline().layers[0].frames[0].elements[0]; var p = b.getBits(); b.setBits(p);"
               u"b.hPixels == p.width ? 'ok' : 'no'",
               [side](CSketchDoc& doc, CPicFrame* frame) {
                   SBitmap core;
                   core.Create(SBitmapCore::format32, side, side, nullptr);
                   // The cast keeps the low byte, so values wrap: byte 36 is 252, byte 37 is 259 -
                   // 256 = 3.
                   for (int64_t i = 0; i < core.PixelBytes(); ++i)
                       core.bits[i] = static_cast<uint8_t>(i * 7);
                   auto* item = new CMediaBits;
                   item->CreateBits(&doc, &core, true);
                   frame->AddChild(item->MakePicObj(), CPicObj::kLast);
               });
}
BENCHMARK(BM_BitmapGetAndSetBits)->Arg(512)->Arg(1024)->Arg(2048)->Complexity()->Unit(benchmark::kMillisecond);

void BM_TextRuns(benchmark::State& state)
{
    const int runs = static_cast<int>(state.range(0));
    RunOnFrame(state,
               u"var t = document.getTimeline().layers[0].frames[0].elements[0];"
               u"t.textRuns.length >= " + CString::FromUtf8(std::to_string(runs)).Str() + u" ? 'ok' : 'no'",
               [runs](CSketchDoc&, CPicFrame* frame) {
                   auto* text = new CPicText(false);
                   frame->AddChild(text, CPicObj::kLast);
                   text->SetText(CString(std::u16string(static_cast<size_t>(runs), u'x')));
                   // Every other character larger: one run a character.
                   CTextStyle large = *text->GetStyleForIndex(0);
                   large.size = static_cast<uint16_t>(large.size + 40);
                   // With 100 characters, i takes 1, 3 to 99: 50 enlarged characters alternate
                   // with 50 plain ones, giving 100 runs.
                   for (int i = 1; i < runs; i += 2) {
                       text->SetSelection(i, i + 1);
                       text->ApplyStyle(&large, CTextStyle::kSize, true);
                   }
               });
}
BENCHMARK(BM_TextRuns)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
