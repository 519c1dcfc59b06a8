// Texts in the movie: a static text of a doubling number of characters
// (its font and glyph records) and DefineFont3 of 100, 1,000 and 3,000
// ideographs of the Japanese fixture face, each with the publish cache
// emptied before every build (cold) or kept (warm: the font tags copied).
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SwfTagCache.h"
#include "Utility/TraceHost.h"
#include "mivrel/File.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include "AppFramework/SketchDocModel.h"

namespace {

// The two statics are initialised in order on the first call: the object classes are registered
// before the fonts are built, and neither step runs again.
fonttest::ManagedFonts& Fonts() {
  static const bool classes = (ObjectStoreClassInit(), true);
  (void)classes;
  static fonttest::ManagedFonts fonts;
  return fonts;
}

void EmptyPublishCache() {
  if (SwfTagCache* cache = SwfTagCache::Get())
    cache->ClearCache();
}

// One scene holding one static text of `codes`.
struct TextMovie {
  // The face is set on the existing styles before the insertion, because the new characters refer
  // to one of those styles by index. A null face leaves the styles as they are.
  explicit TextMovie(const std::u16string& codes, const char16_t* face) {
    scene.SetContent(new CPicPage);
    PagesOf(doc).SetFirstPage(&scene);
    auto* layer = new CPicLayer;
    scene.GetContent()->AddChild(layer, CPicObj::kLast);
    layer->Create()->SetDuration(1);
    text = new CPicText(0);
    text->SetTextType(CPicText::textStatic);
    if (face)
      for (CTextStyle& style : text->styles)
        style.StyleSetFont(face);
    text->InsertValidWideChars(codes.c_str(), int(codes.size()), text->glyphs[0].styleIndex);
    text->frameRect = SRECT{0, 8000, 0, 1000};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    layer->FindFrame(0)->AddChild(text, CPicObj::kLast);
  }
  ~TextMovie() {
    HistoryOf(doc).FreeTransactions(0);
    scene.FreeContents();
    // The scene is a member declared after the document and so is destroyed before it. Clearing
    // the first page keeps the document from pointing at a dead scene.
    PagesOf(doc).SetFirstPage(nullptr);
  }
  // Each call exports the one-frame scene into a new memory file with a new recorder and context,
  // so the publish cache is what calls can share. The movie is left uncompressed, which keeps
  // compression out of the timing.
  size_t Build() {
    CMemFile file;
    ScriptRecorder recorder;
    recorder.Attach(&file);
    const SRECT stage{0, 11000, 0, 8000};
    recorder.Create(&stage, 12 << 16, 10, kSwfCompressionNone);
    CMovieContext context(&doc);
    context.swfVersion = 10;
    context.actionScriptVersion = 2;
    context.AddFrames(&scene, 0, 1, false, false, nullptr);
    context.BuildMovie(&recorder, nullptr);
    recorder.Close();
    return size_t(file.GetLength());
  }
  // The declaration order matters: the held document must exist before the reference to it, and
  // both before the scene that is built from its model.
  const HeldDocument docHeld = MakeHeldDocument();
  CSketchDoc& doc = *docHeld;
  CDocumentPage scene{ModelOf(&doc)};
  CPicText* text = nullptr;
};

void BM_StaticText(benchmark::State& state) {
  if (!Fonts().Complete()) {
    state.SkipWithError("fixture fonts missing");
    return;
  }
  std::u16string codes;
  // Every 60th character is a space and the rest run through a to z, so the text grows while its
  // set of distinct characters stays at 27.
  for (int64_t i = 0; i < state.range(0); ++i)
    codes.push_back(i % 60 == 59 ? u' ' : char16_t(u'a' + i % 26));
  TextMovie movie(codes, nullptr);
  const bool warm = state.range(1) != 0;
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      EmptyPublishCache();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(movie.Build());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StaticText)
    ->ArgsProduct({{1024, 2048, 4096, 8192, 16384}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_StaticText)->Name("BM_StaticTextWarmCache")->Args({16384, 1})->Unit(benchmark::kMillisecond);

void BM_DefineFont3(benchmark::State& state) {
  if (!Fonts().Complete()) {
    state.SkipWithError("fixture fonts missing");
    return;
  }
  std::u16string codes;
  // Each character is a different ideograph, so the font grows with the count: 3,000 of them run
  // from 0x4E00 to 0x59B7.
  for (int64_t i = 0; i < state.range(0); ++i)
    codes.push_back(char16_t(0x4E00 + i));
  TextMovie movie(codes, u"DroidSansFallback");
  const bool warm = state.range(1) != 0;
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      EmptyPublishCache();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(movie.Build());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DefineFont3)->ArgsProduct({{100, 1000, 3000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
