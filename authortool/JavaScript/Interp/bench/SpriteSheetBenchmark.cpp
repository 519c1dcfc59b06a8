// A sprite sheet of n frames of a 64 by 64 pixel symbol, exported from a
// script as a PNG image: the time of one export (drawing, packing and
// writing), duplicates not stacked.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace {

// The fixture provides a document, a view and a temporary output folder. An untimed script draws
// the symbol, lengthens its timeline and creates the exporter, which stays in the script variable
// `ss`. Each timed run then sets the symbol's frame range again and exports the sheet to the same
// file name. This view has a fixed screen rectangle and is the one returned by the fake
// application views.
class SheetView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

struct SheetFixture {
    SheetFixture()
    {
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        JSInterp::CreateInstance();
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        doc->OnNewDocument();
        doc->FreeTransactions(0);
        view.SetPage(doc->GetFirstPage());
        fakeViews.emplace([this] { return &view; }, [this](CSketchDoc*) -> CSketchView* { return &view; });
        // The name is the same for every run, and create_directories accepts a folder that already
        // exists.
        folder = std::filesystem::temp_directory_path() / "kesto_spritesheet_bench";
        std::filesystem::create_directories(folder);
    }
    ~SheetFixture()
    {
        std::error_code error;
        // The overload with an error code does not throw when a file cannot be removed, which
        // matters because an exception leaving a destructor ends the program.
        std::filesystem::remove_all(folder, error);
        // Callbacks first, then the scope while its document is alive, then the view's page, then
        // the document, and the interpreter last.
        fakeViews.reset();
        JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
        JSInterp::DestroyInstance();
    }
    CString Run(const std::u16string& script)
    {
        CString result;
        JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), script, CString(u"bench.jsks"), 1,
                                CString(), &result);
        return result;
    }
    std::unique_ptr<CSketchDoc> doc;
    SheetView view;
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    std::filesystem::path folder;
};

void BM_ExportSpriteSheet(benchmark::State& state)
{
    SheetFixture f;
    // The symbol starts with one frame, so an argument of 100 inserts 99.
    const std::u16string frames = CString::FromUtf8(std::to_string(state.range(0) - 1)).Str();
    // insertFrames works on the timeline being edited, so the script enters the symbol first and
    // leaves it afterwards; otherwise the main timeline would grow instead. The symbol is then
    // looked up in the library by its name, Tile.
    f.Run(u"document.addNewRectangle({left:0,top:0,right:64,bottom:64}, 0); document.selectAll();"
          u"document.convertToSymbol('movie clip', 'Tile', 'top left'); document.enterEditMode();"
          u"document.getTimeline().insertFrames(" + frames + u"); document.exitEditMode();"
          u"var ss = new SpriteSheetExporter(); ss.stackDuplicateFrames = false;"
          u"ss.addSymbol(document.library.items.filter(i => i.name == 'Tile')[0]);");
    const std::u16string uri = u"'file://" + CString::FromUtf8((f.folder / "sheet").string()).Str() + u"'";
    for (auto _ : state) {
        // Frame numbers are zero-based and the last one is included, so 1000 frames are 0 to 999.
        // The library lookup and changeSymbol are inside the timing along with the export.
        const CString result = f.Run(u"ss.changeSymbol(document.library.items.filter(i => i.name == 'Tile')[0], 0, " +
                                     CString::FromUtf8(std::to_string(state.range(0) - 1)).Str() +
                                     u"); typeof ss.exportSpriteSheet(" + uri + u", 'png')");
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExportSpriteSheet)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
