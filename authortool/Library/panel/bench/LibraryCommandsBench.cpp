// Select Unused Items over N symbols in chains 8 deep whose instances are
// shared with the next chain (the first chain is placed on the scene), and
// the preview pane's first draw and one playback tick of a symbol of N
// shapes; N from 1,000 to 16,000, doubling.
#include "Library/panel/LibraryItemPreview.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryPanel.h"
#include "Library/panel/LibraryPanelController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocPages.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "AppFramework/SketchDocModel.h"

namespace {

// A drawing document of pages made in code.
class CommandsBenchDocument {
public:
    // Makes the one page that isn't a symbol and sets it as the document's first page.
    CommandsBenchDocument()
    {
        scene = Page(u"Scene 1", false);
        PagesOf(doc).SetFirstPage(scene);
    }
    // The undo history goes first, while the pages its transactions may refer to still exist. The
    // page contents are freed next, while the page objects are alive. The members then go in
    // reverse order, so the pages are destroyed before the document.
    ~CommandsBenchDocument()
    {
        HistoryOf(doc).FreeTransactions(0);
        for (auto& page : pages)
            page->FreeContents();
    }
    // Builds a page with one layer and a keyframe lasting `frames` frames. The result is borrowed:
    // `pages` owns it, and growing that vector moves only the unique_ptrs, so pointers returned
    // earlier stay valid.
    CDocumentPage* Page(const std::u16string& name, bool symbol, int frames = 1)
    {
        auto page = std::make_unique<CDocumentPage>(ModelOf(&doc));
        if (symbol) {
            // The increment writes back to the document's own counter, so no two symbols made here
            // share a number.
            page->SetSymbolNumber(PagesOf(doc).NextSymbolNumber()++);
            page->SetSymbolType(CDocumentPage::kMovieClip);
        }
        page->SetContent(new CPicPage);
        page->SetLabel(name.c_str());
        auto* layer = new CPicLayer;
        page->GetContent()->AddChild(layer, CPicObj::kLast);
        layer->SetName(u"Layer 1", false);
        layer->Create()->SetDuration(frames);
        if (symbol)
            LibraryOf(doc).GetLibraryController()->Add(page.get());
        pages.push_back(std::move(page));
        return pages.back().get();
    }
    // The cast holds because Page() gives each page a layer as its first child.
    static CPicFrame* FirstFrame(CDocumentPage* page)
    {
        return static_cast<CPicLayer*>(page->GetContent()->GetFirstChild())->FindFrame(0);
    }
    static void Place(CDocumentPage* symbol, CDocumentPage* on) { FirstFrame(on)->AddChild(symbol->MakeInstance()); }

    // The order matters: `doc` refers to what `docHeld` holds, and `pages` comes last so that it
    // is destroyed first.
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    CDocumentPage* scene = nullptr;
    std::vector<std::unique_ptr<CDocumentPage>> pages;
};

void CommandsBenchSizes(benchmark::internal::Benchmark* bench)
{
    for (int n = 1000; n <= 16000; n *= 2)
        bench->Arg(n);
}

void BM_SelectUnusedItems(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CommandsBenchDocument d;
    constexpr int kDepth = 8;
    std::vector<CDocumentPage*> symbols;
    for (int i = 0; i < n; ++i)
        symbols.push_back(d.Page(u"Symbol " + std::u16string(std::to_string(i).begin(), std::to_string(i).end()),
                                 true));
    // Symbol i sits at level i % 8 of chain i / 8. Symbol 0 holds instances of 1 and 9, symbol 8
    // holds 9 and 17, and symbol 7, at the bottom, holds none. Links lead only to higher numbers,
    // so no symbol can contain itself.
    for (int i = 0; i < n; ++i) {
        // Inside its chain, and shared with the same level of the next.
        if (i % kDepth != kDepth - 1 && i + 1 < n)
            CommandsBenchDocument::Place(symbols[i + 1], symbols[i]);
        if (i % kDepth != kDepth - 1 && i + 1 + kDepth < n)
            CommandsBenchDocument::Place(symbols[i + 1 + kDepth], symbols[i]);
    }
    // From symbol 0 the scene reaches one symbol at level 0, two at level 1 and so on to eight at
    // level 7. That makes 36 at each size in use, so almost all the symbols stay unreached.
    CommandsBenchDocument::Place(symbols[0], d.scene);
    tarvel::LibraryPanel panel{tarvel::LibraryPanel::kID, u"Library"};
    panel.UI_SetSize(256, 500);
    panel.ShowDocument(&d.doc);
    // Building the document and filling the panel stay outside the timed loop. The same panel
    // serves all the turns, so the selection from one turn is there when the next begins.
    for (auto _ : state) {
        panel.GetCommands()->SelectUnusedItems();
        benchmark::DoNotOptimize(panel.GetTree()->GetSelCount());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SelectUnusedItems)->Apply(CommandsBenchSizes)->Complexity()->Unit(benchmark::kMillisecond);

// Lays the shapes out in rows of 100, 60 units apart and 40 wide, so none overlap. Shape 250 has x
// = 50 * 60 = 3000 and y = 2 * 60 = 120. With 16,000 shapes there are 160 rows.
CDocumentPage* ShapesSymbol(CommandsBenchDocument& d, int n, int frames)
{
    CDocumentPage* symbol = d.Page(u"Shapes", true, frames);
    CPicFrame* frame = CommandsBenchDocument::FirstFrame(symbol);
    for (int i = 0; i < n; ++i) {
        auto* shape = new CPicShape;
        frame->AddChild(shape);
        const int32_t x = (i % 100) * 60, y = (i / 100) * 60;
        picshapetest::AddFilledRect(shape, SRECT{x, x + 40, y, y + 40}, 0xFFFF8800u);
    }
    return symbol;
}

void BM_PreviewFirstDraw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CommandsBenchDocument d;
    CDocumentPage* symbol = ShapesSymbol(d, n, 1);
    tarvel::LibraryItemPreview preview;
    nubraui::drawbot::RasterDrawbot drawbot(256, 200);
    for (auto _ : state) {
        // Passing null first means that the symbol never directly follows itself as the previewed
        // item. The cost of that clearing call is part of the measured time.
        preview.PreviewThis(nullptr);
        preview.PreviewThis(symbol);
        preview.Draw(drawbot, {0, 0, 256, 200}, false);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PreviewFirstDraw)->Apply(CommandsBenchSizes)->Complexity()->Unit(benchmark::kMillisecond);

void BM_PreviewPlaybackTick(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CommandsBenchDocument d;
    // The single keyframe lasts a million frames, so playback moves through frames that all hold
    // the same N shapes.
    CDocumentPage* symbol = ShapesSymbol(d, n, 1000000);
    tarvel::LibraryItemPreview preview;
    nubraui::drawbot::RasterDrawbot drawbot(256, 200);
    preview.PreviewThis(symbol);
    // The first draw is done before timing starts, so its cost isn't counted as part of a tick.
    preview.Draw(drawbot, {0, 0, 256, 200}, false);
    preview.StartPreviewPlay(nullptr);
    for (auto _ : state) {
        // The loop calls the tick by hand, so the measurement doesn't depend on a real timer's
        // interval.
        preview.TimerTick();
        preview.Draw(drawbot, {0, 0, 256, 200}, false);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PreviewPlaybackTick)->Apply(CommandsBenchSizes)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
