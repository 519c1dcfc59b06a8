// A symbol's frames written as a PNG sequence: 25 to 100 frames of
// 550 x 400 pixels, each a filled rectangle over the whole image with a
// smaller one moving across it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocPages.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "SWFExport/SymbolExport.h"
#include "AppFramework/SketchDocModel.h"

namespace {

// Draws the rectangle in a temporary shape and then merges that into the frame's shape, so a later
// rectangle goes over the earlier ones. The colour is given as ARGB.
void PngBenchRect(CPicFrame* frame, SRECT r, uint32_t argb) {
  SHAPE temp;
  ShapeInit(&temp, nullptr);
  PATH path;
  PathInit(&path);
  PathMakeRect(&path, &r);
  ShapeAddPath(&temp, &path, 0, 0, 0);
  SHAPE_FILL fill{};
  fill.style = SHAPE_FILL::fillSolid;
  fill.color.all = argb;
  ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
  // Has to come before ShapeFree, as the merge reads the temporary shape.
  ShapeMerge(&temp, &frame->shape, 3);
  ShapeFree(&temp);
  PathFree(&path);
  // The merge changed the frame's shape directly, so the frame has to be told that its content is
  // new.
  frame->Invalidate(CPicObj::kInvalidateSelf);
}

void BM_PngSequence(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  // Runs before the document and its symbol are made, since they are built from object store
  // classes.
  ObjectStoreClassInit();
  HeldDocument doc = MakeHeldDocument();
  DocumentOf(*doc).OnNewDocument();
  auto* symbol = new CDocumentPage(ModelOf(doc.get()));
  symbol->Create(ModelOf(doc.get()), true);
  symbol->SetSymbolType(CDocumentPage::kGraphic);
  symbol->SetLabel(u"walk");
  PagesOf(*doc).AddSymbol(symbol, PagesOf(*doc).GetFirstSymbol(), false);
  CPicLayer* layer = symbol->GetContent()->GetLayerFromIndex(0);
  // Starts at 1 because the layer of a newly created symbol already has its first frame; n - 1
  // more make n.
  for (int f = 1; f < frames; ++f)
    layer->Create();
  for (int f = 0; f < frames; ++f) {
    CPicFrame* frame = layer->FindFrame(f);
    PngBenchRect(frame, SRECT{0, 11000, 0, 8000}, 0xFF3366CCu);
    // The rectangle moves 100 units per frame over an image 11000 wide. In frame 99 it spans 9900
    // to 11900, so its right part lies outside the background.
    const SCOORD x = 100 * f;
    PngBenchRect(frame, SRECT{x, x + 2000, 3000, 5000}, 0xFFFF0000u);
  }
  // The process id in the name keeps two runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kesto-pngbench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    CSymbolExport e(symbol);
    e.SetExportPath(CString::FromUtf8((folder / "walk.png").string()));
    benchmark::DoNotOptimize(e.ExportPNGSequence(nullptr, 0, 99999, nullptr, false));
  }
  // Deleting the images comes after the loop and is not timed. Each pass exports to the same path.
  std::filesystem::remove_all(folder);
  state.SetComplexityN(frames);
  state.counters["frames"] = frames;
}
BENCHMARK(BM_PngSequence)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
