// The code generator over large blocks: a frame script of 1,000 to 10,000
// lines at players 6 and 8, a block of 5,000 distinct strings (each met
// twice, so all are pooled) and a function with up to 300 locals used in
// loops, and the same two with every name in one bucket of its table (the
// longest chain the tables can have); the fitted complexity shows how each
// scales.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "Utility/FCollections.h"

namespace {

class Host : public ActionScriptCompiler {
public:
    explicit Host(int player) : ActionScriptCompiler(player, nullptr, kActionFrame, 0, 1) {}
    void ReportError(AsError*) override {}
};

std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// `lines` lines of assignments, conditions, loops and calls.
std::u16string FrameScript(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0: text += "x" + std::to_string(i % 97) + " = _root.ball._x + " + std::to_string(i) + ";\n"; break;
        case 1: text += "if (a > b) { trace(\"line " + std::to_string(i) + "\"); } else { stop(); }\n"; break;
        case 2: text += "for (var k = 0; k < 3; k++) { o.m(k, \"s\"); }\n"; break;
        case 3: text += "gotoAndPlay(\"label\");\n"; break;
        default: text += "s = \"a\" + b + 'c';\n"; break;
        }
    }
    return Ascii(text);
}

void Compile(benchmark::State& state, int player, const std::u16string& text)
{
    Host host(player);
    for (auto _ : state) {
        host.CompileScript(text.c_str(), kEncodingUTF16, true);
        benchmark::DoNotOptimize(host.GetOutputLength());
    }
    state.SetComplexityN(state.range(0));
}

void BM_FrameScript(benchmark::State& state)
{
    Compile(state, static_cast<int>(state.range(1)), FrameScript(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FrameScript)
    ->ArgsProduct({{1000, 2500, 5000, 10000}, {6, 8}})
    ->Unit(benchmark::kMillisecond);

// Distinct strings, each pushed twice: the pool holds all of them.
void BM_DistinctStrings(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < state.range(0); ++i)
        text += "a = \"s" + std::to_string(i) + "\"; b = \"s" + std::to_string(i) + "\";\n";
    Compile(state, 8, Ascii(text));
}
BENCHMARK(BM_DistinctStrings)->RangeMultiplier(2)->Range(625, 5000)->Unit(benchmark::kMillisecond)->Complexity();

// Locals declared and used in loops: every one is scored and given a
// register while the registers last.
void BM_LocalsInLoops(benchmark::State& state)
{
    std::string text = "function f() {\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "var v" + std::to_string(i) + " = 0;\n";
    text += "for (var i = 0; i < 10; i++) {\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "v" + std::to_string(i) + " += i;\n";
    text += "}\n}\n";
    Compile(state, 8, Ascii(text));
}
BENCHMARK(BM_LocalsInLoops)->RangeMultiplier(2)->Range(38, 300)->Unit(benchmark::kMillisecond)->Complexity();

// `count` names made of `prefix` and a number whose case-sensitive hash
// falls into bucket 0 of a table of `buckets`.
std::vector<std::string> CollidingNames(const std::string& prefix, int count, unsigned buckets)
{
    std::vector<std::string> names;
    for (int i = 0; static_cast<int>(names.size()) < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        const std::u16string wide = Ascii(name);
        if (FHashString(wide.c_str(), wide.size(), true) % buckets == 0)
            names.push_back(name);
    }
    return names;
}

// Pooled strings that all share one bucket of the pool's index.
void BM_LongestChainPool(benchmark::State& state)
{
    std::string text;
    for (const std::string& name : CollidingNames("s", static_cast<int>(state.range(0)), 4099))
        text += "a = \"" + name + "\"; b = \"" + name + "\";\n";
    Compile(state, 8, Ascii(text));
}
BENCHMARK(BM_LongestChainPool)->RangeMultiplier(2)->Range(625, 5000)->Unit(benchmark::kMillisecond)->Complexity();

// Locals that all share one bucket of the register tables.
void BM_LongestChainLocals(benchmark::State& state)
{
    const std::vector<std::string> names = CollidingNames("v", static_cast<int>(state.range(0)), 17);
    std::string text = "function f() {\n";
    for (const std::string& name : names)
        text += "var " + name + " = 0;\n";
    text += "for (var i = 0; i < 10; i++) {\n";
    for (const std::string& name : names)
        text += name + " += i;\n";
    text += "}\n}\n";
    Compile(state, 8, Ascii(text));
}
BENCHMARK(BM_LongestChainLocals)->RangeMultiplier(2)->Range(38, 300)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
