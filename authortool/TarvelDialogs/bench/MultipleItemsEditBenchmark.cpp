// Editing Properties for several library items: Test then OK on 100 to 500
// bitmaps (smoothing and a custom JPEG quality), and export for
// ActionScript switched on 500 to 2,000 movie clips, each through the edit
// script run as one step beside the same settings set on the items
// directly (no script), and OK with nothing changed on the clips (the
// script's reads alone). The settings alternate from run to run so that
// every run changes every item; the undo history is emptied between runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "Dialogs/EditMultipleManager.h"
#include "History/EditType.h"
#include "History/Undo.h"
#include "History/TransactionDescriptor.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Library/LibraryController.h"
#include "Library/LibraryUndo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "TarvelDialogs/MultipleItemsEditDialog.h"

namespace {

using tarvel::model::MultipleItemsEditDialogModel;

// A document with a script host whose library holds `count` small bitmaps
// or movie clips, all selected.
struct EditedLibrary {
    EditedLibrary(int count, bool bitmaps)
    {
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        JSInterp::CreateInstance();
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        doc->OnNewDocument();
        CLibraryController* library = doc->GetLibraryController();
        std::vector<uint8_t> memory(64, 0xFF);
        for (int i = 0; i < count; ++i) {
            const CString name = CString::FromUtf8((bitmaps ? "b" : "c") + std::to_string(i));
            if (bitmaps) {
                SBitmapCore pixels;
                pixels.format = SBitmapCore::format32;
                pixels.width = 4;
                pixels.height = 4;
                pixels.rowBytes = 16;
                pixels.bits = memory.data();
                pixels.bitsNotOwned = true;
                auto* bits = new CMediaBits;
                bits->SetLabel(name);
                bits->CreateBits(ModelOf(doc.get()), &pixels, false);
                MediaDocument::AddMedia(ModelOf(doc.get()), bits, nullptr);
                library->Add(bits);
                items.push_back(bits);
            } else {
                auto* page = new CDocumentPage(doc.get());
                page->Create(doc.get(), true);
                page->SetLabel(name);
                page->SetSymbolType(CDocumentPage::kMovieClip);
                doc->AddSymbol(page, nullptr, true);
                page->GetLinkageProps()->SetDocument(doc.get());
                items.push_back(page);
            }
        }
        library->SelectAll(false);
        library->Select(items);
        doc->FreeTransactions(0);
    }
    ~EditedLibrary()
    {
        doc->FreeTransactions(0);
        JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
        doc.reset();
        JSInterp::DestroyInstance();
        JsksDoc::SetJsksDocFactory(nullptr);
    }

    std::unique_ptr<CSketchDoc> doc;
    TVectorOfLibraryItems items;
};

void SetBitmapSettings(tarvel::CMultipleBitmapModel& model, bool on)
{
    model.smoothingChanged = true;
    model.smoothing = on ? 1 : 0;
    model.compressionChanged = true;
    model.compressionKind = 0;
    model.useCustomQuality = true;
    model.customQuality = on ? 60 : 40;
}

// Test, then OK through the script or, directly, the tested values kept as
// committed.
void BitmapsTestThenOk(benchmark::State& state, bool byScript)
{
    EditedLibrary library(static_cast<int>(state.range(0)), true);
    bool on = true;
    for (auto _ : state) {
        MultipleItemsEditDialogModel model(library.doc.get(), nullptr, library.items, false);
        SetBitmapSettings(*model.bitmapModel, on);
        model.bitmapModel->PreviewBitmapCompression(library.doc.get());
        if (!byScript)
            model.bitmapModel->committed = true;
        else if (!model.ValidateAndApply())
            state.SkipWithError("the edit was refused");
        model.bitmapModel->ResetBitmapCompression(library.doc.get());
        state.PauseTiming();
        library.doc->FreeTransactions(0);
        on = !on;
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_BitmapsTestThenOkByScript(benchmark::State& state)
{
    BitmapsTestThenOk(state, true);
}
BENCHMARK(BM_BitmapsTestThenOkByScript)->Arg(100)->Arg(250)->Arg(500)->Complexity()->Unit(benchmark::kMillisecond);

void BM_BitmapsTestThenOkDirect(benchmark::State& state)
{
    BitmapsTestThenOk(state, false);
}
BENCHMARK(BM_BitmapsTestThenOkDirect)->Arg(100)->Arg(250)->Arg(500)->Complexity()->Unit(benchmark::kMillisecond);

// The same settings on the linkage of each symbol, in one undoable step
// named as the script host names a linkage edit.
void SetLinkageDirectly(EditedLibrary& library, bool on)
{
    TransactionBlock block(library.doc->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(EDIT_TYPE(215)));
    for (CLibraryItem* item : library.items) {
        // The page's state and its library state (the linkage).
        item->SaveUndo();
        item->SaveUndo(CLibraryUndoItem::kChanged);
        CLinkageProps* link = item->GetLinkageProps();
        link->SetLinkageType(on ? CLinkageProps::kExported : CLinkageProps::kNoLinkage);
        link->SetExportType(on ? CLinkageProps::kExportForAS : 0);
        CString name;
        item->GetNameForLibrary(name);
        link->SetIdentifier(on ? name : CString());
    }
    block.EndTransaction();
}

void ExportForAS(benchmark::State& state, bool byScript)
{
    EditedLibrary library(static_cast<int>(state.range(0)), false);
    bool on = true;
    for (auto _ : state) {
        if (byScript) {
            MultipleItemsEditDialogModel model(library.doc.get(), nullptr, library.items, false);
            model.linkageModel->ExportForASSettingChanged(true, on ? 1 : 0);
            if (!model.ValidateAndApply())
                state.SkipWithError("the edit was refused");
        } else {
            SetLinkageDirectly(library, on);
        }
        state.PauseTiming();
        library.doc->FreeTransactions(0);
        on = !on;
        state.ResumeTiming();
    }
    // The last run applied the opposite of `on`.
    if (!library.items.empty() && library.items[0]->GetLinkageProps()->IsExported() == on)
        state.SkipWithError("the linkage did not change");
    state.SetComplexityN(state.range(0));
}

void BM_LinkageByScript(benchmark::State& state)
{
    ExportForAS(state, true);
}
BENCHMARK(BM_LinkageByScript)->Arg(500)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_LinkageDirect(benchmark::State& state)
{
    ExportForAS(state, false);
}
BENCHMARK(BM_LinkageDirect)->Arg(500)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

// The least a run costs: OK with nothing changed runs the script's loop
// and its two reads of each item's linkage, and sets nothing.
void BM_LinkageUnchangedByScript(benchmark::State& state)
{
    EditedLibrary library(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        MultipleItemsEditDialogModel model(library.doc.get(), nullptr, library.items, false);
        if (!model.ValidateAndApply())
            state.SkipWithError("the edit was refused");
        state.PauseTiming();
        library.doc->FreeTransactions(0);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LinkageUnchangedByScript)->Arg(500)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
