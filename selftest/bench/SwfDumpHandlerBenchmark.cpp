// Normalises generated dumps of 2, 20 and 200 MB, of the built-in dumper
// and of the hosted compiler, and makes a plain SAX pass of the XML parser
// library over the same file beside it; the ratio of the two and the
// growth from size to size are what to watch (both should stay linear).
#include "selftest/harness/SwfDumpHandler.h"

#include "XMLParser/LibXML2ParseHandler.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A built-in dump: runs of shapes, placements and frames with their
// offsets, a bytecode tag now and then, one metadata tag.
std::string BuiltInDump(std::size_t size)
{
    std::string out = "<?xml version=\"1.0\"?>\n<!-- banner -->\n<swfFile size=\"4000000000\" version=\"10\">\n<swfData>\n"
                      "<tagFileAttributes useNetwork=\"0\" as3=\"1\" hasMetadata=\"1\" />\n"
                      "<tagMetadata size=\"40\">&lt;rdf/&gt;</tagMetadata>\n";
    unsigned long offset = 0x100;
    unsigned n = 0;
    while (out.size() < size) {
        char block[1024];
        std::snprintf(block, sizeof block,
                      "<tagDefineShape id=\"%u\">\n<FillStyles count=\"1\">\n<FillStyle1 fillStyleType=\"0x00\">\n"
                      "<fillSolid color=\"0xff0066cc\"/>\n</FillStyle1>\n</FillStyles>\n</tagDefineShape>\n"
                      "<tagPlaceObject2 id=\"%u\" depth=\"%u\" flags=\"0x06\">\n</tagPlaceObject2>\n"
                      "<tagShowFrame frameNum=\"%u\">\n<fileOffset location=\"0x%08lx\" value=\"0x00\" />\n</tagShowFrame>\n",
                      n, n, n % 100 + 1, n + 1, offset);
        out += block;
        if (n % 50 == 0) {
            std::snprintf(block, sizeof block, "<tagDoABC2 name=\"frame%u\" size=\"20\">code &amp; data</tagDoABC2>\n",
                          (n * 7919) % 1000);
            out += block;
        }
        offset += 64;
        ++n;
    }
    out += "</swfData>\n<swfStats count=\"1\" />\n</swfFile>\n";
    return out;
}

// A hosted compiler's dump: bytecode tags of programs with a statement
// list of items and class definitions.
std::string HostedDump(std::size_t size)
{
    std::string out = "<?xml version=\"1.0\"?>\n<swf version=\"10\">\n<FileAttributes hasMetadata=\"true\" />\n"
                      "<Metadata><x/></Metadata>\n";
    unsigned n = 0;
    while (out.size() < size) {
        char block[512];
        std::snprintf(block, sizeof block, "<DoABC2 name=\"abc%u\">\n<BinaryProgramNode>\n<StatementListNode>\n<items>\n",
                      (n * 7919) % 100000);
        out += block;
        for (unsigned i = 0; i < 40; ++i) {
            std::snprintf(block, sizeof block,
                          " <VariableDefinitionNode kind=\"var\">\n  <QualifiedIdentifierNode name=\"v%u\" />\n"
                          "  <IdentifierNode name=\"int\" />\n </VariableDefinitionNode>\n",
                          (i * 31) % 40);
            out += block;
        }
        out += "</items>\n</StatementListNode>\n";
        for (unsigned c = 0; c < 5; ++c) {
            std::snprintf(block, sizeof block, "<BinaryClassDefNode name=\"C%u\">\n<x a=\"1\" />\n</BinaryClassDefNode>\n",
                          (c * 3) % 5);
            out += block;
        }
        out += "</BinaryProgramNode>\n</DoABC2>\n<ShowFrame />\n";
        ++n;
    }
    out += "</swf>\n";
    return out;
}

fs::path Folder()
{
    return fs::temp_directory_path() / "kesto_dumphandler_bench";
}

fs::path DumpFile(bool hosted, std::size_t megabytes)
{
    fs::create_directories(Folder());
    const fs::path path = Folder() / ((hosted ? "hosted_" : "builtin_") + std::to_string(megabytes) + ".xml");
    if (!fs::exists(path)) {
        std::ofstream(path, std::ios::binary) << (hosted ? HostedDump(megabytes << 20) : BuiltInDump(megabytes << 20));
    }
    return path;
}

template <class Handler>
void Normalise(benchmark::State& state, bool hosted)
{
    revozodod::xml::SetParserFactory(std::make_unique<revozodod::xml::LibXML2ParserFactory>());
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const fs::path path = DumpFile(hosted, megabytes);
    const revozodod::filesupport::File dump(revozodod::utility::UTF8to16(path.string()));
    const revozodod::filesupport::File fixed(revozodod::utility::UTF8to16(path.string() + ".fixed.xml"));
    nubraunittesting::TestContext context;
    for (auto _ : state) {
        const bool ok = KestoUnitTests::NormalizeSwfDump<Handler>(dump, fixed, context, {});
        if (!ok)
            state.SkipWithError("the dump did not normalise");
    }
    fixed.Delete();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}

void PlainPass(benchmark::State& state, bool hosted)
{
    const fs::path path = DumpFile(hosted, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        xmlSAXHandler sax{};
        sax.initialized = XML_SAX2_MAGIC;
        if (xmlSAXUserParseFile(&sax, nullptr, path.string().c_str()) != 0)
            state.SkipWithError("the dump did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}

void BM_NormaliseBuiltInDump(benchmark::State& state)
{
    Normalise<KestoUnitTests::CppSwfDumpHandler>(state, false);
}
void BM_PlainSaxPassBuiltInDump(benchmark::State& state)
{
    PlainPass(state, false);
}
void BM_NormaliseHostedDump(benchmark::State& state)
{
    Normalise<KestoUnitTests::JavaSwfDumpHandler>(state, true);
}
void BM_PlainSaxPassHostedDump(benchmark::State& state)
{
    PlainPass(state, true);
}

} // namespace

BENCHMARK(BM_NormaliseBuiltInDump)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainSaxPassBuiltInDump)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NormaliseHostedDump)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainSaxPassHostedDump)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
