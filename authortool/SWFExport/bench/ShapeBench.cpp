// Shape characters: the sharing pass (Optimize) over 1,250 to 5,000 shapes
// of which half repeat another one elsewhere; writing shapes of 10,000 to
// 1,000,000 edges as a shape character does (a copy, then the records),
// with "edges/s" and "bytes/edge"; and the LZMA compression of such shape
// records on one and on two threads.
#include "AppFramework/SketchDocPages.h"
#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/ShapeCharacter.h"
#include "Utility/TraceHost.h"
#include "mivrel/File.h"

#include <benchmark/benchmark.h>
#include <lzma/LzmaEnc.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>
#include "AppFramework/SketchDocModel.h"

namespace {

// Drops trace text so that writing it does not count in the sharing pass.
class ShapeBenchQuiet : public kestoprocore::trace::TraceHandler {
 public:
  void HandleAppendString(const std::u16string&) override {}
};

// Turns the two points into a straight curve, converts it to the shape's finer units, and merges
// it as an edge. The fills of both halves are set before the merge, which needs them to place the
// edge among those already there.
void AddLine(SHAPE* shape, SPOINT a, SPOINT b, uint16_t fill0, uint16_t fill1) {
  CURVE c;
  CurveSetLine(&a, &b, &c);
  CurveShift(&c, shapeUnitShift);
  SHAPE_EDGE* e = nullptr;
  ShapeEdgeCreate(&c, &e);
  e->half[0].fill = fill0;
  e->half[1].fill = fill1;
  ShapeMergeEdge(shape, e, 0, 3);
}

// A filled 24-sided star of the variant's colour and proportions at (x, y).
void AddStar(SHAPE* shape, int variant, SCOORD x, SCOORD y) {
  SHAPE_FILL f{};
  // The multiplication spreads neighbouring variants over distant colours: variant 0 gives
  // 0xFF000000, variant 1 gives 0xFF3779B1.
  f.color.all = 0xFF000000u | static_cast<uint32_t>(variant * 2654435761u & 0xFFFFFF);
  MatrixIdentity(&f.matrix);
  const uint16_t fill = ShapeFindFill(shape, &f);
  constexpr int kPoints = 24;
  std::vector<SPOINT> p(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2 * M_PI * i / kPoints;
    // Odd points lie at radius 200, even ones at 400 to 496. Variants 0 and 97 share their radii
    // and differ in colour only.
    const double r = (i % 2 ? 200 : 400 + variant % 97);
    // The offset is cut to a whole number before x and y are added. The same variant therefore has
    // identical edges wherever it is placed, which the sharing pass relies on to find repeats.
    p[i] = SPOINT{x + static_cast<SCOORD>(r * std::cos(a)), y + static_cast<SCOORD>(r * std::sin(a))};
  }
  // The modulo closes the outline by joining point 23 to point 0.
  for (int i = 0; i < kPoints; ++i)
    AddLine(shape, p[i], p[(i + 1) % kPoints], fill, 0);
}

// One keyframe per shape on one layer, so that no two are stacked; shape 2k
// and 2k + 1 are the same drawing at different places.
class SharingScene {
 public:
  explicit SharingScene(int shapes) : scene(ModelOf(&doc)) {
    scene.SetContent(new CPicPage);
    scene.SetLabel(u"Scene 1");
    PagesOf(doc).SetFirstPage(&scene);
    auto* layer = new CPicLayer;
    scene.GetContent()->AddChild(layer, CPicObj::kLast);
    for (int i = 0; i < shapes; ++i) {
      CPicFrame* key = layer->Create();
      key->SetDuration(1);
      auto* s = new CPicShape(false);
      // Shapes 4 and 5 are both variant 2, drawn at (1000, 3000) and (4000, 3500). Half of the
      // shapes are thus repeats that differ in position alone.
      AddStar(&s->shape, i / 2, 1000 + (i % 2) * 3000, 1000 + (i % 7) * 500);
      key->AddChild(s);
    }
  }
  // Frees the contents while the document, a member declared ahead of the scene, still exists.
  ~SharingScene() { scene.FreeContents(); }
  const HeldDocument docHeld = MakeHeldDocument();
  CSketchDoc& doc = *docHeld;
  CDocumentPage scene;
};

void BM_Optimize(benchmark::State& state) {
  ShapeBenchQuiet quiet;
  auto* previous = kestoprocore::trace::InstallMasterTraceHandler(&quiet);
  const int n = static_cast<int>(state.range(0));
  SharingScene scene(n);
  int defined = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Optimize changes the context's characters, so each pass needs a new one, calculated afresh.
    // That work and the clean-up are done with the clock stopped.
    auto context = std::make_unique<CMovieContext>(&scene.doc);
    context->swfVersion = 10;
    context->AddFrames(&scene.scene, 0, n, false, false, nullptr);
    context->CalcMovie(false);
    state.ResumeTiming();
    context->Optimize();
    state.PauseTiming();
    // Set to 0 in each pass, so the counter shows the characters still without an id after one
    // pass and not a sum over all of them.
    defined = 0;
    for (MCharacter* c = context->characters; c; c = c->next)
      defined += c->id == 0 ? 1 : 0;
    context.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
  state.counters["characters left"] = defined;
  kestoprocore::trace::InstallMasterTraceHandler(previous);
}
BENCHMARK(BM_Optimize)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// Filled squares side by side: four edges each.
struct Squares {
  explicit Squares(int edges) {
    ShapeInit(&shape, nullptr);
    SHAPE_FILL f{};
    f.color.all = 0xFF3366CC;
    MatrixIdentity(&f.matrix);
    const uint16_t fill = ShapeFindFill(&shape, &f);
    const int squares = edges / 4;
    // Rounds to a nearly square grid: 10000 edges make 2500 squares in 51 columns. The extra 1
    // also keeps the divisor above zero when there are no squares.
    const int columns = static_cast<int>(std::sqrt(static_cast<double>(squares))) + 1;
    for (int i = 0; i < squares; ++i) {
      // Squares of side 20 stand 40 apart, so none touch and the merge never joins or splits an
      // edge. Square 52 goes to column 1, row 1, at (40, 40).
      const SCOORD x = (i % columns) * 40, y = (i / columns) * 40;
      // The four lines run round the square in one direction, which keeps the fill on the same
      // side of each. Swapping the ends of one line would turn its fill outwards.
      AddLine(&shape, {x, y}, {x + 20, y}, 0, fill);
      AddLine(&shape, {x + 20, y}, {x + 20, y + 20}, 0, fill);
      AddLine(&shape, {x + 20, y + 20}, {x, y + 20}, 0, fill);
      AddLine(&shape, {x, y + 20}, {x, y}, 0, fill);
    }
  }
  ~Squares() { ShapeFree(&shape); }
  SHAPE shape;
};

// Keeps each shape for the life of the process, because the library may call a benchmark function
// several times while it settles the iteration count. The shapes sit behind pointers, so a
// returned reference stays valid when the map grows.
Squares& SquaresOf(int edges) {
  static std::map<int, std::unique_ptr<Squares>> made;
  auto& s = made[edges];
  if (!s)
    s = std::make_unique<Squares>(edges);
  return *s;
}

// What a shape character does for a part without strokes: copy, then write.
std::vector<uint8_t> WriteCopy(SHAPE* shape) {
  SHAPE copy;
  ShapeInit(&copy, nullptr);
  ShapeCopy(shape, &copy);
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  r.WriteShape(&copy, nullptr, 0, false, 0, 10);
  // The length read below is right only once the recorder has passed on all its bytes.
  r.Flush();
  ShapeFree(&copy);
  std::vector<uint8_t> out(static_cast<size_t>(file.GetLength()));
  // Writing has left the file position at the end, so reading has to begin with a seek.
  file.SeekToBegin();
  file.Read(out.data(), static_cast<unsigned>(out.size()));
  return out;
}

void BM_ShapeCharacter(benchmark::State& state) {
  const int edges = static_cast<int>(state.range(0));
  // The shape is made or fetched before the loop. The time covers the copy, the records and
  // reading them back into a vector.
  Squares& squares = SquaresOf(edges);
  size_t bytes = 0;
  for (auto _ : state)
    bytes = WriteCopy(&squares.shape).size();
  state.SetComplexityN(edges);
  state.counters["edges/s"] = benchmark::Counter(static_cast<double>(edges), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/edge"] = static_cast<double>(bytes) / edges;
}
BENCHMARK(BM_ShapeCharacter)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

// The LZMA encoder takes its memory through these two callbacks; the unused first parameter is the
// allocator object itself.
void* SdkAlloc(void*, size_t size) { return std::malloc(size); }
void SdkFree(void*, void* address) { std::free(address); }
ISzAlloc g_alloc = {SdkAlloc, SdkFree};

// The records of the 1,000,000-edge shape, compressed as the movie writer
// does (level 5, 16 MiB dictionary, 128 fast bytes, end marker).
void BM_LzmaThreads(benchmark::State& state) {
  // Made once and kept, so the runs with one and two threads compress exactly the same bytes.
  static const std::vector<uint8_t> body = WriteCopy(&SquaresOf(1000000).shape);
  std::vector<uint8_t> packed(body.size() + body.size() / 4 + 4096);
  SizeT packedLength = 0;
  for (auto _ : state) {
    CLzmaEncProps p;
    // Puts every field into its initial state, so it has to come before the assignments.
    LzmaEncProps_Init(&p);
    p.level = 5;
    p.dictSize = 0x1000000;
    p.lc = 3;
    p.lp = 0;
    p.pb = 2;
    p.fb = 128;
    p.numThreads = static_cast<int>(state.range(0));
    // The encoder takes this as the space available and replaces it with the packed length, so it
    // is set to the full buffer in each pass.
    packedLength = packed.size();
    unsigned char props[LZMA_PROPS_SIZE];
    SizeT propsSize = LZMA_PROPS_SIZE;
    LzmaEncode(packed.data(), &packedLength, body.data(), body.size(), &p, props, &propsSize, 1, nullptr, &g_alloc,
               &g_alloc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
  state.counters["ratio"] = static_cast<double>(packedLength) / static_cast<double>(body.size());
}
// Wall-clock time is used because CPU time would not show what the second thread saves.
BENCHMARK(BM_LzmaThreads)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
