// The movie calculation (CalcMovie: linking and depths) and frame writing
// (WriteFrames) of a timeline of 200 moving objects over a doubling number
// of frames, one frame of 10,000 stacked objects, and the pool memory a
// placement costs ("bytes/placement").
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "Utility/TraceHost.h"
#include "mivrel/File.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include "AppFramework/SketchDocModel.h"

namespace {

// A shape that moves one pixel per frame.
class Mover : public CPicShape {
 public:
  explicit Mover(int offset) : offset(offset) {}
  void DrawMovie(IMovieBuilder* builder) override {
    CMovieBuilderState keep(builder);
    // Frame 3 with offset 5 puts the object at (65, 5). Its position changes in every frame, so no
    // placement can be carried over unchanged from the frame before.
    const MATRIX m{0x10000, 0, 0, 0x10000, 20 * builder->FrameNum() + offset, offset};
    builder->Concat(&m);
    builder->DrawObject(this, 0, nullptr);
  }
  // Reports one fixed box for the whole frame range; the movement in DrawMovie is not reflected in
  // it.
  void GetBounds(CPicBounds* bounds, bool, bool) override {
    const SRECT r{0, 200, 0, 200};
    bounds->Add(&r, -kLastFrame, kLastFrame);
  }
  int offset;
};

// A scene of `layers` layers, each one keyframe of `frames` frames holding
// `perLayer` movers.
class Timeline {
 public:
  Timeline(int layers, int perLayer, int frames) : scene(ModelOf(&doc)) {
    scene.SetContent(new CPicPage);
    scene.SetLabel(u"Scene 1");
    PagesOf(doc).SetFirstPage(&scene);
    // Counts across layers, so each mover has its own offset: with 2 layers of 3 movers they are 0
    // to 2 and 3 to 5.
    int n = 0;
    for (int l = 0; l < layers; ++l) {
      auto* layer = new CPicLayer;
      scene.GetContent()->AddChild(layer, CPicObj::kLast);
      CPicFrame* key = layer->Create();
      key->SetDuration(frames);
      for (int i = 0; i < perLayer; ++i)
        key->AddChild(new Mover(n++));
    }
  }
  // The body runs before any member is destroyed, so the scene's contents are freed while the
  // document still exists.
  ~Timeline() { scene.FreeContents(); }
  // The order of these three members matters: doc refers into docHeld, and scene is constructed
  // from doc. Destruction runs backwards, so the scene goes before the document.
  const HeldDocument docHeld = MakeHeldDocument();
  CSketchDoc& doc = *docHeld;
  CDocumentPage scene;
};

// Swallows trace text, which would otherwise add output costs to the measured times.
class Quiet : public kestoprocore::trace::TraceHandler {
 public:
  void HandleAppendString(const std::u16string&) override {}
};

// Stops after the frames are collected. CalcMovie is left to the caller, so each benchmark chooses
// whether to time it.
struct Built {
  explicit Built(Timeline& t) : context(&t.doc) {
    context.swfVersion = 10;
    context.actionScriptVersion = 2;
    const int frames = t.scene.GetContent()->GetNumFrames(false);
    context.AddFrames(&t.scene, 0, frames, false, false, nullptr);
  }
  CMovieContext context;
};

// The recorder is attached and created before the context gets it, as WriteFrames writes straight
// into it. The context keeps a bare pointer, so the recorder has to live until the writing is
// done. Close is not called, and the movie is uncompressed, so neither adds to the time.
void WriteAll(CMovieContext& context, CMemFile& file, ScriptRecorder& recorder) {
  recorder.Attach(&file);
  const SRECT stage{0, 11000, 0, 8000};
  recorder.Create(&stage, 12 << 16, 10, kSwfCompressionNone);
  context.recorder = &recorder;
  context.WriteFrames(false, false);
}

void BM_CalcMovie(benchmark::State& state) {
  Quiet quiet;
  // The old handler is kept and installed again at the end, because quiet is a local and must not
  // stay registered after the function returns.
  auto* previous = kestoprocore::trace::InstallMasterTraceHandler(&quiet);
  Timeline timeline(200, 1, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass needs a new context, since CalcMovie works on the one it is given. It lives on the
    // heap so that reset can destroy it while the clock is stopped.
    auto built = std::make_unique<Built>(timeline);
    state.ResumeTiming();
    built->context.CalcMovie(false);
    state.PauseTiming();
    built.reset();
    state.ResumeTiming();
  }
  // Complexity is fitted to placements, not frames: 125 frames of 200 objects give N = 25,000.
  state.SetComplexityN(state.range(0) * 200);
  state.counters["placements"] = static_cast<double>(state.range(0) * 200);
  kestoprocore::trace::InstallMasterTraceHandler(previous);
}
BENCHMARK(BM_CalcMovie)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WriteFrames(benchmark::State& state) {
  Quiet quiet;
  auto* previous = kestoprocore::trace::InstallMasterTraceHandler(&quiet);
  Timeline timeline(200, 1, static_cast<int>(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto built = std::make_unique<Built>(timeline);
    // CalcMovie has to come before WriteFrames; it runs with the clock stopped because
    // BM_CalcMovie measures it separately.
    built->context.CalcMovie(false);
    CMemFile file;
    ScriptRecorder recorder;
    state.ResumeTiming();
    WriteAll(built->context, file, recorder);
    state.PauseTiming();
    bytes = recorder.GetPos();
    // The context points at the recorder, so it is destroyed first, while the recorder is still
    // alive.
    built.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0) * 200);
  state.counters["movie bytes"] = static_cast<double>(bytes);
  kestoprocore::trace::InstallMasterTraceHandler(previous);
}
BENCHMARK(BM_WriteFrames)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

// One frame of stacked objects: collection, calculation and writing.
void BM_Stacked(benchmark::State& state) {
  Quiet quiet;
  auto* previous = kestoprocore::trace::InstallMasterTraceHandler(&quiet);
  // One layer and one frame hold every object, so the depth of the stack grows with the argument
  // and the timeline does not.
  Timeline timeline(1, static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    // Made inside the timed part, unlike in the two benchmarks above, so collecting the objects
    // and destroying the context both count.
    Built built(timeline);
    built.context.CalcMovie(false);
    CMemFile file;
    ScriptRecorder recorder;
    WriteAll(built.context, file, recorder);
    benchmark::DoNotOptimize(recorder.GetPos());
  }
  state.SetComplexityN(state.range(0));
  kestoprocore::trace::InstallMasterTraceHandler(previous);
}
BENCHMARK(BM_Stacked)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// Pool memory per placement, for 1,000 frames of 200 placements.
void BM_PoolMemory(benchmark::State& state) {
  Quiet quiet;
  auto* previous = kestoprocore::trace::InstallMasterTraceHandler(&quiet);
  Timeline timeline(200, 1, 1000);
  double perPlacement = 0;
  for (auto _ : state) {
    Built built(timeline);
    const CMovieContext& c = built.context;
    // Sums what the pools have reserved, including space not yet filled, so the result per
    // placement can lie above sizeof(MObject). CalcMovie has not run, so this is the cost after
    // collection alone.
    const double reserved = static_cast<double>(c.objectPool.ReservedBytes() + c.framePool.ReservedBytes() +
                                                c.characterPool.ReservedBytes());
    perPlacement = reserved / static_cast<double>(c.objectPool.Count());
  }
  state.counters["bytes/placement"] = perPlacement;
  state.counters["sizeof(MObject)"] = static_cast<double>(sizeof(MObject));
  kestoprocore::trace::InstallMasterTraceHandler(previous);
}
// A single pass is enough, because the result is a memory figure and not a time.
BENCHMARK(BM_PoolMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
