// The scanner over scripts of 0.1, 1 and 10 million characters, with a
// compile context and as the editor's scanner; the parse of such scripts as
// ActionScript 1, and as ActionScript 2 with the type check; writing and
// reading the record of a syntax tree of 10,000 and 100,000 nodes.
#include <benchmark/benchmark.h>

#include <string>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AsStream.h"
#include "ASCompilerShared/AscArchive.h"
#include "ASCompilerShared/tests/AsParseTestSupport.h"

namespace {

// Frame script text: statements, calls, literals of each kind, comments
// and a function, repeated to `length` units.
std::u16string Script(size_t length, bool whole = false)
{
    static const std::u16string kBlock =
        u"// move the ball\n"
        u"var speed = 4.5, angle = 0x1F;\n"
        u"function bounce(dx, dy) {\n"
        u"    if (_root.ball._x > 550 || ball._x < 0) { dx = -dx; }\n"
        u"    ball._y += dy * speed; /* gravity */ dy += 0.98e0;\n"
        u"    return \"bounced \\\"\" + dx + '\\n';\n"
        u"}\n"
        u"for (var i = 0; i < 10; i++) { trace(bounce(i, i >>> 1)); }\n"
        u"gotoAndPlay(\"loop\");\n";
    std::u16string text;
    text.reserve(length + kBlock.size());
    // Without `whole` the blocks run up to or past `length` and are then cut to it exactly,
    // perhaps in the middle of a token. With `whole` a block is added only while the result stays
    // below `length`, so the text ends at a block boundary and is a little shorter than asked.
    while (text.size() + (whole ? kBlock.size() : 0) < length)
        text += kBlock;
    if (!whole)
        text.resize(length);
    return text;
}

// Pulls tokens until the end of file, which is counted as well. The counter is overwritten on each
// pass, so it shows the tokens of one pass and not a sum.
void ScanAll(AsScan& scan, benchmark::State& state)
{
    AsScan::Token token;
    long tokens = 0;
    do {
        scan.GetToken(token);
        ++tokens;
    } while (token.type != AsScan::kTokenEndOfFile);
    benchmark::DoNotOptimize(tokens);
    state.counters["tokens"] = static_cast<double>(tokens);
}

void BM_ScanWithContext(benchmark::State& state)
{
    const std::u16string text = Script(static_cast<size_t>(state.range(0)));
    AsCompiler context(nullptr, nullptr, 1);
    AsNode* root = nullptr;
    // An empty script is parsed once, outside the timed loop, before the context's scanner is
    // borrowed. The last argument is the ActionScript version.
    context.ParseString(kActionFrame, u"", 1, &root, 8, 2);
    for (auto _ : state) {
        AsScan& scan = *context.GetScanner();
        // The scanner is shared by all passes, so what the previous one left on the stack is
        // dropped before the text is pushed again from its start.
        scan.ClearStreamStack();
        scan.PushStream(new AsStrStream(text.c_str(), u"frame", 1, 0));
        ScanAll(scan, state);
    }
    // One UTF-16 unit is counted as one byte here, so the reported rate reads as characters per
    // second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ScanWithContext)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_ScanForTheEditor(benchmark::State& state)
{
    const std::u16string text = Script(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // With no context to borrow from, each pass makes its own scanner, and its construction is
        // part of the time.
        AsScan scan(nullptr);
        scan.PushStream(new AsStrStream(text.c_str(), u"frame", 1, 0));
        ScanAll(scan, state);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ScanForTheEditor)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// A whole compile through the compile context: the parse, and with
// ActionScript 2 the intrinsic top level and the type check.
void Parse(benchmark::State& state, int as)
{
    // Whole blocks, so that the script parses without errors.
    const std::u16string text = Script(static_cast<size_t>(state.range(0)), true);
    // Declared before the context so that it is destroyed after it; the context holds a pointer to
    // it.
    asctest::MemoryPackages packages;
    AsCompiler context(nullptr, nullptr, 1);
    context.SetPackageManager(&packages);
    int statements = 0;
    for (auto _ : state) {
        AsNode* root = nullptr;
        context.ParseString(kActionFrame, text.c_str(), 1, &root, 8, as);
        // The cast gives null for a missing root or another node type, and the count then keeps
        // its earlier value.
        if (auto* list = dynamic_cast<AsList*>(root))
            statements = list->GetCount();
        // The tree is released on every pass, or memory would grow with the number of iterations.
        if (root)
            root->Release();
    }
    state.counters["statements"] = statements;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseActionScript1(benchmark::State& state)
{
    Parse(state, 1);
}
BENCHMARK(BM_ParseActionScript1)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

// Differs from BM_ParseActionScript1 only in the version passed, so the gap between the two times
// is the cost of ActionScript 2.
void BM_ParseAndTypecheckActionScript2(benchmark::State& state)
{
    Parse(state, 2);
}
BENCHMARK(BM_ParseAndTypecheckActionScript2)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

// A statement list of `nodes` nodes: assignments of sums, six nodes each.
AsNode* Tree(int nodes)
{
    auto* list = new AsList;
    // `made` starts at 1 for the list itself. Each turn adds two operators, a variable, its name,
    // a number and a string, so 10000 asked gives 1666 assignments and 9997 nodes.
    for (int made = 1; made + 6 <= nodes; made += 6) {
        auto* target = new AsVariable(new AsString(CString(u"total")), AsVariable::kPlain);
        auto* sum = new AsOper(kAsOpAdd, new AsNumber(made, CString(u"12")), new AsString(CString(u"px"), u'"'),
                               nullptr);
        auto* assign = new AsOper(kAsOpAssign, target, sum, nullptr);
        assign->SetLine(made);
        assign->SetPositionFlag(true);
        list->Append(assign);
    }
    // Takes the reference that the caller gives back with Release.
    list->AddRef();
    return list;
}

// The record is binary and may hold 0 bytes, so the string is built with an explicit length.
// SerializeChild takes the pointer's address because the same call also loads, as in
// BM_ReadTreeRecord.
std::string Record(AsNode* tree)
{
    AscArchive out(AscArchive::store);
    AsNode::SerializeChild(out, &tree);
    return std::string(reinterpret_cast<const char*>(out.Output().GetBuffer()),
                       static_cast<size_t>(out.Output().GetLength()));
}

void BM_WriteTreeRecord(benchmark::State& state)
{
    AsNode* tree = Tree(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // The time covers the archive and the copy of its bytes into a string, but not the
        // building of the tree.
        bytes = Record(tree).size();
        benchmark::DoNotOptimize(bytes);
    }
    tree->Release();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteTreeRecord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadTreeRecord(benchmark::State& state)
{
    AsNode* tree = Tree(static_cast<int>(state.range(0)));
    const std::string bytes = Record(tree);
    // Reading needs only the bytes, so the source tree goes before timing starts.
    tree->Release();
    for (auto _ : state) {
        // A new archive on each pass makes every read begin at the start of the record.
        AscArchive in(AscArchive::load);
        in.Input().Assign(bytes.data(), static_cast<int>(bytes.size()));
        AsNode* read = nullptr;
        AsNode::SerializeChild(in, &read);
        benchmark::DoNotOptimize(read);
        if (read)
            read->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadTreeRecord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
