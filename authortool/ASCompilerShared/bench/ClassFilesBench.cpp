// Class files through the class package manager: a class of 25 to 500
// methods of 20 lines each (up to 10,000 lines) and a package of 25 to 200
// classes that a script imports with "a.b.*" and uses, each compiled cold
// (no object files: every class is compiled and its object file written)
// and warm (the object files are up to date and only read). The fitted
// complexity shows how each scales.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsPackageManager.h"

namespace {

namespace fs = std::filesystem;

// A compiler that prints nothing and only remembers whether an error occurred. The flag is sticky:
// a later warning or a null error does not clear it.
class Quiet : public ActionScriptCompiler {
public:
    Quiet(int player, AsActionsContainerInfo* info, ACTIONTYPE type, unsigned long flags)
        : ActionScriptCompiler(player, info, type, flags, 2)
    {
    }
    void ReportError(AsError* error) override { errors = errors || (error && !error->IsWarning()); }
    bool errors = false;
};

// A package manager over one bench folder, with sources in "src" and object files in "aso". Both
// folders are set before CacheClassFiles runs, and the benches write their sources before they
// construct one.
class Packages : public AsPackageManager {
public:
    explicit Packages(const fs::path& folder)
    {
        RegisterPackagesPath(CString::FromUtf8((folder / "src").string()));
        SetObjectFolder(CString::FromUtf8((folder / "aso").string()));
        CacheClassFiles();
    }
    int GetCurrentPlayerVersion() override { return 8; }
    int GetCurrentASVersion() override { return 2; }
    ActionScriptCompiler* GetNewActionScriptCompiler(int flags, AsActionsContainerInfo* info, ACTIONTYPE type, bool,
                                                     bool) override
    {
        // Player 8 here and ActionScript 2 in Quiet's constructor agree with the two version
        // getters above.
        return new Quiet(8, info, type, static_cast<unsigned long>(flags));
    }
    AsPackageManager* GetNewAsPackageManager() override { return nullptr; }
    bool DumpErrors(ActionScriptCompiler* compiler, const CString&) override
    {
        // The cast holds only while each compiler that arrives here is a Quiet, which is what
        // GetNewActionScriptCompiler makes.
        return static_cast<Quiet*>(compiler)->errors;
    }
    int GetDebuggerBitmap() override { return 1; }
    void OutputStatus(const CString&) override {}
};

// An unset or empty TMPDIR falls back to /tmp. The callers put the size into the name, so sizes do
// not mix, but the cold and warm runs of one size share a folder and must not run at the same
// time.
fs::path Folder(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp && *tmp ? tmp : "/tmp") / (std::string("kesto_class_bench_") + name);
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its time is changed or a compiler reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// The least of the built-in declarations, without which a compile loads
// no classes.
void WriteBuiltIns(const fs::path& folder)
{
    Write(folder / "src" / "toplevel.as", "intrinsic var _global:Object;\n");
    Write(folder / "src" / "Object.as", "intrinsic dynamic class Object { function Object(); }\n");
    Write(folder / "src" / "Function.as", "intrinsic dynamic class Function { var prototype:Object; }\n");
}

// A class of `methods` methods of 20 lines each.
std::string BigClass(int methods)
{
    std::string text = "class big.Big {\n  var total;\n";
    for (int m = 0; m < methods; ++m) {
        text += "  function m" + std::to_string(m) + "(a, b) {\n    var s = 0;\n";
        // Sixteen lines here, with the header, the variable, the return and the closing brace,
        // make the 20 lines per method that SetComplexityN counts on.
        for (int line = 0; line < 16; ++line)
            text += "    s = s + a * " + std::to_string(line) + " - b;\n";
        text += "    return s;\n  }\n";
    }
    return text + "}\n";
}

// Compiles what `script` uses through a manager of the folder; with
// `cold` the object files go first.
void Run(benchmark::State& state, const fs::path& folder, const std::u16string& script, bool cold)
{
    for (auto _ : state) {
        // Deleting the object files is kept out of the time; making the manager and caching the
        // class files is in it.
        state.PauseTiming();
        if (cold)
            fs::remove_all(folder / "aso");
        state.ResumeTiming();
        // A new manager for each pass, so no class loaded by the previous pass is still in memory
        // and the warm case really reads object files.
        Packages packages(folder);
        Quiet compiler(8, nullptr, kActionFrame, 0);
        compiler.SetPackageManager(&packages);
        compiler.CompileScript(script.c_str(), kEncodingUTF16, true);
        benchmark::DoNotOptimize(compiler.GetOutputLength());
        // Detaches the manager before either object is destroyed.
        compiler.SetPackageManager(nullptr);
        // A script that loads no class would still compile, and quickly, so such a run is marked
        // as failed and not reported as a good time.
        if (packages.GetLoadedPackages().empty())
            state.SkipWithError("no class was loaded");
    }
}

void BigClassBench(benchmark::State& state, bool cold)
{
    const int methods = static_cast<int>(state.range(0));
    const fs::path folder = Folder(("big" + std::to_string(methods)).c_str());
    fs::remove_all(folder);
    WriteBuiltIns(folder);
    Write(folder / "src" / "big" / "Big.as", BigClass(methods));
    // Warm: the object file is built before timing, its source aged.
    {
        Packages packages(folder);
        Quiet compiler(8, nullptr, kActionFrame, 0);
        compiler.SetPackageManager(&packages);
        compiler.CompileScript(u"var b = new big.Big();", kEncodingUTF16, true);
        compiler.SetPackageManager(nullptr);
    }
    // Done after the object file was built: an hour's distance leaves no tie between the two file
    // times, however coarse the file system's clock.
    fs::last_write_time(folder / "src" / "big" / "Big.as", fs::file_time_type::clock::now() - std::chrono::hours(1));
    Run(state, folder, u"var b = new big.Big();", cold);
    // The fit is over source lines: 500 methods count as 10000, leaving out the few lines around
    // them.
    state.SetComplexityN(methods * 20);
    fs::remove_all(folder);
}

void PackageBench(benchmark::State& state, bool cold)
{
    const int classes = static_cast<int>(state.range(0));
    const fs::path folder = Folder(("pkg" + std::to_string(classes)).c_str());
    fs::remove_all(folder);
    WriteBuiltIns(folder);
    std::string script = "import a.b.*;\n";
    for (int i = 0; i < classes; ++i) {
        const std::string name = "C" + std::to_string(i);
        Write(folder / "src" / "a" / "b" / (name + ".as"),
              "class a.b." + name + " {\n  var v;\n  function get() { return v; }\n}\n");
        // Each class is used by its short name, so the wildcard import has to find every one of
        // them.
        script += "var v" + std::to_string(i) + " = new " + name + "();\n";
    }
    // Widening char by char is enough because the script is pure ASCII.
    const std::u16string text(script.begin(), script.end());
    {
        Packages packages(folder);
        Quiet compiler(8, nullptr, kActionFrame, 0);
        compiler.SetPackageManager(&packages);
        compiler.CompileScript(text.c_str(), kEncodingUTF16, true);
        compiler.SetPackageManager(nullptr);
    }
    // Every source is aged, since a single one that looked newer than its object file would bring
    // a compile into the warm time.
    for (int i = 0; i < classes; ++i)
        fs::last_write_time(folder / "src" / "a" / "b" / ("C" + std::to_string(i) + ".as"),
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    Run(state, folder, text, cold);
    state.SetComplexityN(classes);
    fs::remove_all(folder);
}

void BM_ClassCold(benchmark::State& state) { BigClassBench(state, true); }
void BM_ClassWarm(benchmark::State& state) { BigClassBench(state, false); }
void BM_PackageCold(benchmark::State& state) { PackageBench(state, true); }
void BM_PackageWarm(benchmark::State& state) { PackageBench(state, false); }

// Range adds the powers of two between its ends, so the sizes are 25, 32, 64, 128, 256 and 500.
BENCHMARK(BM_ClassCold)->RangeMultiplier(2)->Range(25, 500)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ClassWarm)->RangeMultiplier(2)->Range(25, 500)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PackageCold)->RangeMultiplier(2)->Range(25, 200)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PackageWarm)->RangeMultiplier(2)->Range(25, 200)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
