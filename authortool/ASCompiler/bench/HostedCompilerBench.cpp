// The hosted compiler's speed, in one Java virtual machine for the whole
// run: the first compile of a process (the machine's start included), a
// warm compile of the HelloAS3 movie's timeline through the driver beside
// the same assembled source compiled straight on the Royale compiler, the
// same for the movie with its document class Main (the class file with
// the frame script merged in), and the unit objects of many classes. Run with --benchmark_filter to measure
// one; the cold start is measured only when it runs first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCJNIDozade.h"
#include "ASCompiler/PlayerClasses.h"
#include "Java/JavaVMSupport.h"

namespace {

const char* const kFrameScript = "trace(\"frame1\"); stop();\n";

JNIEnv* Machine() {
  static JNIEnv* env = [] {
    setenv("KESTO_APP_DIR", KESTO_APP_FOLDER, 1);
    std::string path = KESTO_BENCH_JAR;
    path.append(":").append(KESTO_ASC_BIN).append("/asc_authoring.jar");
    const CString classPath = CString::FromUtf8(path);
    JNIEnv* made = nullptr;
    JavaVMSupport::GetJVM(&made, &classPath);
    AuthASCJNIDozade::Install();
    return made;
  }();
  return env;
}

// The HelloAS3 movie's main timeline: frame 1's script and the constructor
// (named `constructorName`) that registers it.
void FillTimeline(TimelineInfo& timeline, const char* constructorName) {
  timeline.m_label = u"Scene 1";
  auto frame = std::make_unique<FrameFunctionInfo>();
  frame->name = "frame1";
  frame->scriptBytes = kFrameScript;
  timeline.m_functions.push_back(std::move(frame));
  auto constructor = std::make_unique<FrameFunctionInfo>();
  constructor->name = constructorName;
  constructor->scriptBytes = "addFrameScript(0, frame1);\n";
  timeline.m_functions.push_back(std::move(constructor));
}

// A driver with the HelloAS3 movie's main timeline as its unit.
struct Timeline {
  Timeline() {
    FillTimeline(timeline, "MainTimeline");
    const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
    driver.CompileFrames(u"", u"/doc/", u"/doc/", u"HelloAS3_ksa.MainTimeline", movieClip, movieClip, u"", &timeline,
                         false, true, false, false, nullptr, false, true, nullptr);
  }
  bool Compile() {
    BytesInfoList blocks;
    return driver.CompilePlugs(u"/doc/", blocks, 10, nullptr, 0) && blocks.size() == 1;
  }
  TimelineInfo timeline;
  AuthASC driver{nullptr, true, true};
};

void BM_ColdCompile(benchmark::State& state) {
  for (auto _ : state) {
    if (JavaVMSupport::IsRunning()) {
      state.SkipWithError("the machine already runs: measure the cold start first");
      break;
    }
    if (!Machine()) {
      state.SkipWithError("no Java virtual machine");
      break;
    }
    Timeline movie;
    if (!movie.Compile())
      state.SkipWithError("the compile failed");
  }
}
BENCHMARK(BM_ColdCompile)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WarmCompilePlugs(benchmark::State& state) {
  if (!Machine()) {
    state.SkipWithError("no Java virtual machine");
    return;
  }
  Timeline movie;
  if (!movie.Compile()) {
    state.SkipWithError("the compile failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(movie.Compile());
}
BENCHMARK(BM_WarmCompilePlugs)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The HelloAS3 document class, written into a folder of its own.
const char* const kDocumentClass =
    "package {\n    import kesto.display.MovieClip;\n\n    public class Main extends MovieClip {\n"
    "        public function Main() {\n            trace(\"hello as3\");\n        }\n    }\n}\n";

std::filesystem::path DocumentClassFile() {
  static const std::filesystem::path file = [] {
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path folder =
        std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
        ("hosted-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Main.as", std::ios::binary) << kDocumentClass;
    return folder / "Main.as";
  }();
  return file;
}

// A driver with the HelloAS3 movie's main timeline on its document class.
struct DocumentClassTimeline {
  DocumentClassTimeline() {
    FillTimeline(timeline, "Main");
    const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
    const CString file = CString::FromUtf8(DocumentClassFile().string());
    folder = CString::FromUtf8(DocumentClassFile().parent_path().string() + "/");
    driver.CompileFrames(u"", file, file, u"Main", movieClip, movieClip, u"", &timeline, true, true, false, false,
                         nullptr, false, true, nullptr);
  }
  bool Compile() {
    BytesInfoList blocks;
    return driver.CompilePlugs(folder, blocks, 10, nullptr, 0) && blocks.size() == 1;
  }
  TimelineInfo timeline;
  CString folder;
  AuthASC driver{nullptr, true, true};
};

void BM_WarmCompileDocumentClass(benchmark::State& state) {
  if (!Machine()) {
    state.SkipWithError("no Java virtual machine");
    return;
  }
  DocumentClassTimeline movie;
  if (!movie.Compile()) {
    state.SkipWithError("the compile failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(movie.Compile());
}
BENCHMARK(BM_WarmCompileDocumentClass)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The implicit imports the driver hands over.
std::string ImplicitImports() {
  CString imports;
  for (const char16_t* package : {u"display", u"events", u"filters", u"geom", u"media", u"net", u"system", u"text",
                                  u"ui", u"utils"})
    imports += u"import " + playerclasses::Runtime(package) + u".*;\n";
  return imports.ToUtf8();
}

std::string PlayerLibrary() {
  return std::string(KESTO_APP_FOLDER) + "/Common/Configuration/ActionScript 3.0/QX9/playerglobal.swc";
}

// The source our compiler assembles, compiled on the Royale compiler alone
// (DirectCompile): the HelloAS3 timeline in a project of its own per
// compile or in one kept project, or the document class at its file in a
// project of its own. `error` says why it cannot compile.
struct DirectSource {
  enum Kind { kOwnProject, kKeptProject, kClassFile };
  explicit DirectSource(Kind kind) {
    env = Machine();
    if (!env) {
      error = "no Java virtual machine";
      return;
    }
    direct = env->FindClass("corvane/asc/authoring/DirectCompile");
    const bool document = kind == kClassFile;
    jmethodID assemble =
        !direct ? nullptr
        : document ? env->GetStaticMethodID(direct, "assembleDocumentClass",
                                            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                            "Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;")
                   : env->GetStaticMethodID(direct, "assemble",
                                            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                            "Ljava/lang/String;)Ljava/lang/String;");
    const char* name = document ? "compileAt" : kind == kKeptProject ? "compileInKeptProject" : "compile";
    compile = direct ? env->GetStaticMethodID(direct, name, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I")
                     : nullptr;
    if (!assemble || !compile) {
      env->ExceptionClear();
      error = "no DirectCompile";
      return;
    }
    jstring script = env->NewStringUTF(kFrameScript);
    jstring importText = env->NewStringUTF(ImplicitImports().c_str());
    libraryPath = env->NewStringUTF(PlayerLibrary().c_str());
    if (document) {
      const std::string path = DocumentClassFile().string();
      className = env->NewStringUTF("Main");
      target = env->NewStringUTF(path.c_str());
      jstring fileText = env->NewStringUTF(kDocumentClass);
      source = static_cast<jstring>(env->CallStaticObjectMethod(direct, assemble, className, target, fileText, script,
                                                                importText, libraryPath));
    } else {
      className = env->NewStringUTF("HelloAS3_ksa.MainTimeline");
      target = className;
      jstring base = env->NewStringUTF(playerclasses::Runtime(u"display.MovieClip").ToUtf8().c_str());
      source = static_cast<jstring>(env->CallStaticObjectMethod(direct, assemble, className, base, script, importText));
    }
    if (!source || Compile() <= 0 || env->ExceptionCheck()) {
      env->ExceptionDescribe();
      env->ExceptionClear();
      error = "the compile failed";
    }
  }
  // The length of the bytecode made.
  int Compile() { return env->CallStaticIntMethod(direct, compile, libraryPath, target, source); }

  JNIEnv* env = nullptr;
  jclass direct = nullptr;
  jmethodID compile = nullptr;
  jstring libraryPath = nullptr, className = nullptr, target = nullptr, source = nullptr;
  const char* error = nullptr;
};

// The compiler works on threads of its own: the wall time is the measure.
// The same source on the Royale compiler alone, in a project of its own per
// compile (range 0) or in one kept project (range 1).
void BM_DirectCompile(benchmark::State& state) {
  DirectSource direct(state.range(0) != 0 ? DirectSource::kKeptProject : DirectSource::kOwnProject);
  if (direct.error) {
    state.SkipWithError(direct.error);
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(direct.Compile());
}
BENCHMARK(BM_DirectCompile)->ArgName("keptProject")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The document class's merged source on the Royale compiler alone, in a
// project of its own per compile (as the driver's compile of a class file).
void BM_DirectCompileDocumentClass(benchmark::State& state) {
  DirectSource direct(DirectSource::kClassFile);
  if (direct.error) {
    state.SkipWithError(direct.error);
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(direct.Compile());
}
BENCHMARK(BM_DirectCompileDocumentClass)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

double Median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The warm compile through the driver and its peer on the compiler alone in
// alternating rounds of the same process (which goes first changes each
// round), so that a change of the machine's load meets both alike: the
// timeline against the kept project (documentClass 0, as
// BM_WarmCompilePlugs against BM_DirectCompile/keptProject:1) and the
// document class against its project of its own (1). The counters give
// the median of each side and the median of the rounds' ratios.
template <class Movie>
void PairedRounds(benchmark::State& state, Movie& movie, DirectSource& direct) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ours, peer, ratios;
  for (auto _ : state) {
    double seconds[2] = {0, 0};
    const bool oursFirst = ours.size() % 2 == 0;
    for (int side : {oursFirst ? 0 : 1, oursFirst ? 1 : 0}) {
      const auto start = Clock::now();
      const bool made = side == 0 ? movie.Compile() : direct.Compile() > 0;
      seconds[side] = std::chrono::duration<double>(Clock::now() - start).count();
      if (!made) {
        state.SkipWithError("a compile failed");
        return;
      }
    }
    ours.push_back(seconds[0]);
    peer.push_back(seconds[1]);
    ratios.push_back(seconds[0] / seconds[1]);
  }
  state.counters["ours_ms"] = 1e3 * Median(ours);
  state.counters["peer_ms"] = 1e3 * Median(peer);
  state.counters["ratio"] = Median(ratios);
}

void BM_WarmCompileAgainstDirect(benchmark::State& state) {
  const bool documentClass = state.range(0) != 0;
  if (!Machine()) {
    state.SkipWithError("no Java virtual machine");
    return;
  }
  DirectSource direct(documentClass ? DirectSource::kClassFile : DirectSource::kKeptProject);
  if (direct.error) {
    state.SkipWithError(direct.error);
    return;
  }
  if (documentClass) {
    DocumentClassTimeline movie;
    if (movie.Compile())
      PairedRounds(state, movie, direct);
    else
      state.SkipWithError("the compile failed");
  } else {
    Timeline movie;
    if (movie.Compile())
      PairedRounds(state, movie, direct);
    else
      state.SkipWithError("the compile failed");
  }
}
BENCHMARK(BM_WarmCompileAgainstDirect)->ArgName("documentClass")->Arg(0)->Iterations(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WarmCompileAgainstDirect)->ArgName("documentClass")->Arg(1)->Iterations(400)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps around a compile of the HelloAS3 timeline's source in a kept
// project, each timed inside the whole sequence (PreparationSteps): adding
// the file to the workspace (0), its unit to the project (1), the compile
// (2), the relink of its bytecode afresh (3) and kept (6), removing the
// unit (4) and the file (5). A fixed number of compiles: a step of microseconds would take
// hundreds of thousands of them to reach a minimum time.
void BM_KeptProjectStep(benchmark::State& state) {
  DirectSource direct(DirectSource::kOwnProject);
  if (direct.error) {
    state.SkipWithError(direct.error);
    return;
  }
  JNIEnv* env = direct.env;
  jclass steps = env->FindClass("corvane/asc/authoring/PreparationSteps");
  jmethodID compile = steps ? env->GetStaticMethodID(steps, "compile",
                                                     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;[J)Z")
                            : nullptr;
  if (!compile) {
    env->ExceptionClear();
    state.SkipWithError("no PreparationSteps");
    return;
  }
  jlongArray nanos = env->NewLongArray(7);
  auto once = [&] {
    return env->CallStaticBooleanMethod(steps, compile, direct.libraryPath, direct.className, direct.source, nanos);
  };
  if (!nanos || !once() || env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    state.SkipWithError("the compile failed");
    return;
  }
  const jsize step = static_cast<jsize>(state.range(0));
  for (auto _ : state) {
    once();
    jlong spent = 0;
    env->GetLongArrayRegion(nanos, step, 1, &spent);
    state.SetIterationTime(static_cast<double>(spent) * 1e-9);
  }
}
BENCHMARK(BM_KeptProjectStep)->ArgName("step")->DenseRange(0, 6)->Unit(benchmark::kMicrosecond)->Iterations(3000)->UseManualTime();

// A frame script of a game's timeline (about 6 KB: handlers, variables,
// imports, loops) scanned for its declarations, fresh each time (kept 0) or
// the scan kept for its text (kept 1), as a compile of an unchanged movie
// asks it.
std::string GameFrameScript() {
  std::string text = "import kesto.events.MouseEvent;\nimport kesto.utils.Timer;\nstop();\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    text += "var score" + n + ":int = " + n + ", lives" + n + " = [1, 2, 3];\n";
    text += "function onClick" + n + "(event:MouseEvent):void {\n    if (score" + n +
            " > 10) { score" + n + " = 0; }\n    for (var k:int = 0; k < 3; ++k) trace(\"hit \" + k);\n}\n";
    text += "button" + n + ".addEventListener(MouseEvent.CLICK, onClick" + n + ");\n";
  }
  return text;
}

void BM_HoistFrameScript(benchmark::State& state) {
  JNIEnv* env = Machine();
  if (!env) {
    state.SkipWithError("no Java virtual machine");
    return;
  }
  jclass steps = env->FindClass("corvane/asc/authoring/PreparationSteps");
  jmethodID hoist = steps ? env->GetStaticMethodID(steps, "hoist", "(Ljava/lang/String;Z)I") : nullptr;
  if (!hoist) {
    env->ExceptionClear();
    state.SkipWithError("no PreparationSteps");
    return;
  }
  const std::string text = GameFrameScript();
  jstring body = env->NewStringUTF(text.c_str());
  const jboolean kept = state.range(0) != 0;
  if (env->CallStaticIntMethod(steps, hoist, body, kept) <= 0 || env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    state.SkipWithError("the scan failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(env->CallStaticIntMethod(steps, hoist, body, kept));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_HoistFrameScript)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The unit objects of n classes, each with two functions and three
// instances.
void BM_BuildPlugLists(benchmark::State& state) {
  if (!Machine()) {
    state.SkipWithError("no Java virtual machine");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  AuthASC driver(nullptr, true, true);
  AuthASCJNIDozade dozade(&driver);
  if (!dozade.Init()) {
    state.SkipWithError("the compiler does not bind");
    return;
  }
  FrameFunctionInfo frame;
  frame.name = "frame1";
  frame.scriptBytes = kFrameScript;
  FrameFunctionInfo constructor;
  constructor.name = "Clip";
  constructor.scriptBytes = "addFrameScript(0, frame1);\n";
  const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
  InstanceNameMap instances;
  for (const char16_t* name : {u"ball", u"paddle", u"score"})
    instances.emplace(name, std::make_unique<InstanceNameScript>(name, nullptr, movieClip));
  std::vector<std::unique_ptr<AuthCompilerPlug>> units;
  std::vector<AuthCompilerPlug*> list;
  for (int i = 0; i < count; ++i) {
    auto unit = std::make_unique<AuthCompilerPlug>();
    unit->classname = "game.Clip" + std::to_string(i);
    unit->handlerKey = unit->classname;
    unit->base_classname = movieClip.ToUtf8();
    unit->pathspec = "/doc/";
    unit->includes = {&frame, &constructor};
    unit->instanceNameMap = &instances;
    list.push_back(unit.get());
    units.push_back(std::move(unit));
  }
  AuthCompilerPlug main;
  main.handlerKey = "<main>";
  main.playerGlobalSwcPath = "/lib/playerglobal.swc";
  for (auto _ : state)
    if (dozade.ASC_BuildPlugLists(&main, list) != 0)
      state.SkipWithError("the units did not convert");
  state.SetComplexityN(count);
}
BENCHMARK(BM_BuildPlugLists)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
