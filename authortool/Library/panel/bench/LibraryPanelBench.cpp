// The Library panel's refresh at N items (1,000 to 32,000), a tenth of them
// folders: with nothing changed, after a rename (the same items under the
// same folders), after a move into another folder (the rows are rebuilt),
// and per keystroke of a search; and the bytes a drag of N symbols carries.
#include "Library/panel/LibraryPanel.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/tests/LibraryTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocPages.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "XKSBinding/XKSClipboardUtilities.h"

#include <string>
#include <vector>
#include "AppFramework/SketchDocModel.h"

namespace {

// `lib` is declared before `panel`, so the panel is destroyed while the document it shows still
// exists.
struct PanelBenchLibrary {
    explicit PanelBenchLibrary(int64_t n)
    {
        // Needs n of at least 10, since the item loop takes a remainder by the number of folders.
        // For n = 1,000 there are 100 folders and 900 items: the first is "item 900" in folder 0,
        // the last "item 1" in folder 99. The numbers fall as items are added, so the order of
        // adding isn't the order of the names.
        for (int64_t i = 0; i < n / 10; ++i)
            folders.push_back(lib.AddFolder(("folder " + std::to_string(i)).c_str()));
        for (int64_t i = static_cast<int64_t>(folders.size()); i < n; ++i)
            items.push_back(lib.AddItem(("item " + std::to_string(n - i)).c_str(),
                                        folders[static_cast<size_t>(i) % folders.size()]));
        panel.UI_SetSize(256, 500);
        panel.ShowDocument(&lib.doc);
    }
    LibraryDoc lib;
    std::vector<CLibraryFolder*> folders;
    std::vector<TestItem*> items;
    tarvel::LibraryPanel panel{tarvel::LibraryPanel::kID, u"Library"};
};

// 1,000 to 32,000, doubling.
void PanelBenchSizes(benchmark::internal::Benchmark* bench)
{
    for (int n = 1000; n <= 32000; n *= 2)
        bench->Arg(n);
}

void BM_LibraryPanelSyncUnchanged(benchmark::State& state)
{
    PanelBenchLibrary b(state.range(0));
    // The constructor has already shown the document, so even the first Sync finds the items as
    // the panel last saw them.
    for (auto _ : state)
        b.panel.Sync();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LibraryPanelSyncUnchanged)->Apply(PanelBenchSizes)->Complexity();

void BM_LibraryPanelSyncAfterRename(benchmark::State& state)
{
    PanelBenchLibrary b(state.range(0));
    // The counter gives the item a new name on each turn. With a fixed name, only the first turn
    // would have a change to pick up.
    int k = 0;
    for (auto _ : state) {
        b.items.front()->SetLibraryItemName(CString(("renamed " + std::to_string(++k)).c_str()));
        b.panel.Sync();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LibraryPanelSyncAfterRename)->Apply(PanelBenchSizes)->Complexity();

void BM_LibraryPanelSyncAfterMove(benchmark::State& state)
{
    PanelBenchLibrary b(state.range(0));
    size_t k = 0;
    for (auto _ : state) {
        // The first item starts in folder 0 and the counter is raised before use, so the first
        // turn moves it to folder 1. With at least 100 folders, two turns in a row never name the
        // same one, so each turn is a real move.
        b.items.front()->SetParentIDDirect(b.folders[++k % b.folders.size()]->GetID());
        b.panel.Sync();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LibraryPanelSyncAfterMove)->Apply(PanelBenchSizes)->Complexity();

void BM_LibraryPanelSearchKeystroke(benchmark::State& state)
{
    PanelBenchLibrary b(state.range(0));
    // Switches between two texts one character apart, like typing a letter and deleting it, so the
    // text differs on each turn. For n = 1,000, 11 item names contain "item 12" (12 and 120 to
    // 129) and 111 contain "item 1".
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        b.panel.SetSearchText(longer ? u"item 12" : u"item 1");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LibraryPanelSearchKeystroke)->Apply(PanelBenchSizes)->Complexity();

// N movie clip symbols of one empty keyframe each, all dragged.
class PanelBenchSymbols {
public:
    // Each page is listed twice: `items` holds the plain pointers handed to the copy, and `pages`
    // owns the objects. The pages must therefore outlive any use of `items`.
    explicit PanelBenchSymbols(int64_t n)
    {
        for (int64_t i = 0; i < n; ++i) {
            auto page = std::make_unique<CDocumentPage>(ModelOf(&doc));
            page->SetSymbolNumber(PagesOf(doc).NextSymbolNumber()++);
            page->SetSymbolType(CDocumentPage::kMovieClip);
            page->SetContent(new CPicPage);
            page->SetLabel(CString::FromUtf8("clip " + std::to_string(i)).GetString());
            auto* layer = new CPicLayer;
            page->GetContent()->AddChild(layer, CPicObj::kLast);
            layer->SetName(u"Layer 1", false);
            layer->Create()->SetDuration(1);
            LibraryOf(doc).GetLibraryController()->Add(page.get());
            items.push_back(page.get());
            pages.push_back(std::move(page));
        }
    }
    // Transactions are dropped before the contents they may refer to, and both before the members
    // are destroyed.
    ~PanelBenchSymbols()
    {
        HistoryOf(doc).FreeTransactions(0);
        for (auto& page : pages)
            page->FreeContents();
    }
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    std::vector<std::unique_ptr<CDocumentPage>> pages;
    TVectorOfLibraryItems items;
};

void BM_LibraryPanelDragWrite(benchmark::State& state)
{
    PanelBenchSymbols b(state.range(0));
    for (auto _ : state) {
        // Reset on each turn, so that if the copy fails without setting it, the delete[] below
        // gets null, which does nothing.
        const char* bytes = nullptr;
        uint64_t count = 0;
        // SkipWithError marks the run as failed but doesn't leave the loop body, so the buffer is
        // still released on this turn. On success the caller owns the buffer and has to free it
        // with delete[].
        if (!XKSClipboardUtilities::CopyLibraryItemsToClipboard(ModelOf(&b.doc), b.items, false, bytes, count))
            state.SkipWithError("nothing written");
        delete[] bytes;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LibraryPanelDragWrite)->Apply(PanelBenchSizes)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
