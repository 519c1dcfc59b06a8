// The package manager over a large source path: loading the paths and
// walking 2,000 class files in 50 folders, and the look-ups of every class
// afterwards (each a map look-up once cached). The classes per folder can
// be varied to see how the walk scales.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/paths/AuthASCPackageManager.h"

namespace {

namespace fs = std::filesystem;

// 50 package folders of `perFolder` class files each, below a folder of the
// temporary directory, and a document whose source path is that folder.
struct SourceTree {
  explicit SourceTree(int perFolder) {
    root = fs::temp_directory_path() / ("kesto-classpaths-bench-" + std::to_string(perFolder));
    std::error_code ignored;
    fs::remove_all(root, ignored);
    for (int p = 0; p < 50; ++p)
      for (int c = 0; c < perFolder; ++c) {
        const fs::path file = root / ("pkg" + std::to_string(p)) / ("C" + std::to_string(c) + ".as");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "package pkg" << p << " { public class C" << c << " {} }\n";
      }
    doc.EnsurePublishProfile();
    doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString::FromUtf8(root.string()));
  }
  ~SourceTree() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path root;
  CSketchDoc doc;
};

void BM_LoadAndWalkClassFiles(benchmark::State& state) {
  SourceTree tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    AuthASCPackageManager manager(&tree.doc, true);
    manager.Init();
    if (manager.classCache.size() != static_cast<size_t>(50 * state.range(0)))
      state.SkipWithError("not every class was found");
  }
  state.SetComplexityN(50 * state.range(0));
}
BENCHMARK(BM_LoadAndWalkClassFiles)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LookUpEveryClass(benchmark::State& state) {
  SourceTree tree(40);
  AuthASCPackageManager manager(&tree.doc, true);
  manager.Init();
  for (auto _ : state)
    for (int p = 0; p < 50; ++p)
      for (int c = 0; c < 40; ++c)
        benchmark::DoNotOptimize(
            manager.ClassDefinitionExists("pkg" + std::to_string(p) + ".C" + std::to_string(c)));
}
BENCHMARK(BM_LookUpEveryClass)->Unit(benchmark::kMicrosecond);

}  // namespace
