// The seed files of the event reader's fuzz target: one document per family
// of elements, written through the writer handler, nested as a document
// nests them. Together the seeds reach every operation that the reader can
// call at all.
//
// KESTO_XKS_WRITE_SEEDS=<folder> writes the seeds and a dictionary of the
// element and attribute names they use into the folder's "events" (the
// folder is this area's fuzz folder).
#include "XKS/XKSReaderInterface.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSWriterHandler.h"
#include "XKS/tests/XKSTestSupport.h"
#include "XKS/tests/events/XKSHandlerLog.h"
#include "XKS/tests/events/XKSOpCalls.h"
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace wadr::testing {
namespace {

namespace fs = std::filesystem;

// A node of a seed: an operation with its children (a start operation is
// closed by its end operation after them), or a property container of a
// kind when `op` is empty.
struct Node {
    // An empty name marks a property container: Emit then uses `kind` and ignores `seed`. With a
    // name it is the other way round.
    std::string op;
    // A vector of the type still being defined is allowed since C++17, which lets a node own its
    // whole subtree by value.
    std::vector<Node> kids;
    int kind = 0;
    // Passed to the operation's call to choose its argument values, so two nodes with the same
    // operation can differ in what they write. The closing call gets the same number.
    int seed = 0;
};

Node E(std::string op, std::vector<Node> kids = {})
{
    return Node{std::move(op), std::move(kids)};
}
// The same operation with other values.
Node V(std::string op, int seed, std::vector<Node> kids = {})
{
    // The zero fills `kind`, which comes before `seed` in the struct; leaving it out would put the
    // seed into the kind.
    return Node{std::move(op), std::move(kids), 0, seed};
}
Node P(int kind, std::vector<Node> kids)
{
    return Node{std::string(), std::move(kids), kind};
}

// Container kinds as the model writes them.
constexpr int kEdges = 9, kElements = 10, kFill = 13, kFills = 14, kFilters = 15, kFolders = 16, kFonts = 17,
              kFrames = 18, kLayers = 20, kMatrix = 21, kMedia = 22, kMembers = 23, kPersistent = 29,
              kStroke = 31, kStrokes = 32, kSymbols = 37, kTextAttrs = 39, kTextRuns = 40, kTimelines = 42,
              kTransformationPoint = 43, kPublishHistory = 55, kSwatches = 33, kColors = 35;

// Wraps elements in the full chain a document needs: timelines, a timeline, layers, a layer,
// frames, a frame, elements. The result is a list of one node, so it can be passed directly as the
// children of a document or of a symbol item.
std::vector<Node> Frame(std::vector<Node> elements)
{
    return {P(kTimelines,
              {E("startDOMTimeline2",
                 {P(kLayers, {E("startDOMLayer", {P(kFrames, {E("startDOMFrame", {P(kElements, std::move(elements))})})})})})})};
}

Node Document(std::vector<Node> kids)
{
    return E("startDOMDocument2", std::move(kids));
}

// Gives an object a matrix, a transformation point, a solid fill and a solid stroke whose own
// colour sits in a nested fill container. Extra children go after these.
Node Filled(std::string op, std::vector<Node> more = {})
{
    std::vector<Node> kids = {P(kMatrix, {E("addMatrix")}), P(kTransformationPoint, {E("addPoint")}),
                              P(kFill, {E("addSolidColor")}),
                              P(kStroke, {E("startSolidStroke", {P(kFill, {E("addSolidColor")})})})};
    kids.insert(kids.end(), more.begin(), more.end());
    return E(std::move(op), std::move(kids));
}

// Two entries with seeds 0 and 1, so that the gradient has entries with different values. The list
// is meant as the children of a fill style or of a stroke's fill container.
std::vector<Node> Gradient(const char* op)
{
    return {E(op, {P(kMatrix, {E("addMatrix")}), E("addGradientEntry"), V("addGradientEntry", 1)})};
}

// The first run has text and attributes; the second, with other values, has attributes only, so a
// run without text is read as well.
Node Text(const char* op)
{
    return E(op, {P(kMatrix, {E("addMatrix")}),
                  P(kTextRuns, {E("startDOMTextRun", {P(4, {E("appendText")}), P(kTextAttrs, {E("addDOMTextAttrs")})}),
                                V("startDOMTextRun", 2, {P(kTextAttrs, {V("addDOMTextAttrs", 1)})})}),
                  P(kFilters, {E("addGlowFilter")})});
}

// The keys also become the corpus file names. The map iterates in key order and is built anew,
// with the same contents, on each call; the seed-writing loop relies on that to pair names with
// texts.
std::map<std::string, Node> Families()
{
    std::map<std::string, Node> f;
    f["document"] = Document({E("addColorItem"), P(kColors, {E("addColorItem"), V("addColorItem", 2)}),
                              P(kPersistent, {E("addPersistentData")}), E("addPrinterSettings"),
                              P(kPublishHistory, {E("addPublishItem")}), E("addTask"), E("addMatteColor"),
                              E("addInclude"), E("addExternal"), E("addVideoDataHRefs"), E("addClassDefinition"),
                              E("startPrivateDataItem"), P(kTimelines, {E("startDOMTimeline2")})});
    // Uses the document and timeline operations without the "2" suffix, which the other families
    // don't. The ease, envelope, script and morph nodes sit directly in the frame, without an
    // elements container.
    f["document-early"] = E("startDOMDocument",
                            {P(kTimelines, {E("startDOMTimeline", {P(kLayers, {E("startDOMLayer", {P(kFrames,
                                {E("startDOMFrame", {E("startCustomEase", {E("addPoint"), V("addPoint", 1)}),
                                                     E("startSoundEnvelope", {E("addSoundEnvelopePoint")}),
                                                     E("startActionscript", {E("appendCDATASection")}),
                                                     E("startMorphShape", {E("startMorphSegment",
                                                         {E("addMorphCurves"), V("addMorphCurves", 1)}),
                                                                             E("addMorphHint")})})})})})})})});
    // Seeds number the fill styles 0 to 3 and the stroke styles 0 to 5, one for each kind of fill
    // or stroke. The second edge holds a cubic section with its anchor and quad points.
    f["shape"] = Document(Frame({E("startDOMShape",
        {P(kMatrix, {E("addMatrix")}),
         P(kFills, {E("startFillStyle", {E("addSolidColor")}),
                    V("startFillStyle", 1, Gradient("startLinearGradient")),
                    V("startFillStyle", 2, Gradient("startRadialGradient")),
                    V("startFillStyle", 3, {E("startBitmapFill", {P(kMatrix, {E("addMatrix")})})})}),
         P(kStrokes, {E("startStrokeStyle", {E("startSolidStroke", {P(kFill, {E("addSolidColor")})})}),
                      V("startStrokeStyle", 1, {E("startDashedStroke", {P(kFill, {E("addSolidColor")})})}),
                      V("startStrokeStyle", 2, {E("startDottedStroke", {P(kFill, Gradient("startLinearGradient"))})}),
                      V("startStrokeStyle", 3, {E("startHatchedStroke", {P(kFill, {E("addSolidColor")})})}),
                      V("startStrokeStyle", 4, {E("startRaggedStroke", {P(kFill, {E("addSolidColor")})})}),
                      V("startStrokeStyle", 5, {E("startStippleStroke", {P(kFill, {E("addSolidColor")})})})}),
         P(kEdges, {E("startEdge", {E("addLineEdge"), E("addQuadEdge"), V("addLineEdge", 1)}),
                    V("startEdge", 1, {E("beginCubicEdge", {E("setCubicAnchorPoint"), E("addQuadPoint"),
                                                           V("addQuadPoint", 1), E("setEdgeAnchorPoint")})})})})}));
    f["primitives"] = Document(Frame({E("startDOMGroup",
        {P(kMatrix, {E("addMatrix")}),
         P(kMembers, {Filled("startDOMOvalObject"), Filled("startDOMRectangleObject"),
                      E("startPath", {E("beginPathData", {E("addMovePathData"), E("addLinePathData"),
                                                          E("addQuadraticBezierPathData"), E("addCubicBezierPathData"),
                                                          E("addClosePathData")})}),
                      E("startDOMGradientMesh", {E("addPoint"), E("addColor")}),
                      E("startDOMThreeDObject", {P(kMatrix, {E("addMatrix")})})})})}));
    // Symbol and component instances appear in both their plain and "2" forms, since these are
    // separate operations and each must be reached.
    f["instances"] = Document(Frame({
        E("startDOMSymbolInstance", {P(kMatrix, {E("addMatrix")}), P(kTransformationPoint, {E("addPoint")}),
                                     P(7, {E("addColor")})}),
        E("startDOMSymbolInstance2", {P(kMatrix, {E("addMatrix")}), P(kFilters, {E("addBlurFilter")})}),
        E("startDOMComponentInstance", {P(kMatrix, {E("addMatrix")})}), E("startDOMComponentInstance2"),
        E("startDOMCompiledClipInstance", {P(kMatrix, {E("addMatrix")})}),
        E("startDOMBitmapInstance", {P(kMatrix, {E("addMatrix")})}), E("startDOMVideoInstance"),
        E("startDOMVideoDeprecatedInstance"), E("addDOMFontInstance"), E("addDOMSoundInstance")}));
    f["filters"] = Document(Frame({E("startDOMSymbolInstance2",
        {P(kFilters, {E("addAdjustColorFilter"), E("addDropShadowFilter"), E("addBlurFilter"), V("addBlurFilter", 1),
                      E("addBevelFilter"), E("addGlowFilter"),
                      E("startGradientBevelFilter", {E("addGradientEntry"), V("addGradientEntry", 2)}),
                      E("startGradientGlowFilter", {E("addGradientEntry")})})})}));
    f["texts"] = Document(Frame({Text("startDOMStaticText"), Text("startDOMDynamicText"), Text("startDOMInputText"),
                                 E("startDOMVeldsparText", {E("startVeldsparTextObject",
                                                              {E("startMarkupElement", {E("appendXML")})})}),
                                 E("startDOMVeldsparText2", {P(kMatrix, {E("addMatrix")})}),
                                 E("addVeldsparFont")}));
    // Folders, fonts, media and symbols go into their own containers, while the remaining items
    // are direct children of the document. The first symbol item holds a complete timeline built
    // by Frame.
    f["library"] = Document({
        P(kFolders, {E("startDOMFolderItem")}),
        P(kFonts, {E("startDOMFontItem")}),
        P(kMedia, {E("startDOMBitmapItem"), E("startDOMSoundItem"), E("startDOMVideoItem"),
                   E("startDOMVideoDeprecatedItem"), E("startDOMCompiledClipItem")}),
        P(kSymbols, {E("startDOMSymbolItem", Frame({E("startDOMShape")})), E("startDOMSymbolItem2"),
                     E("startDOMComponentItem"), E("startDOMComponentItem2")}),
        E("startSwcItem", {E("startSwc")}), E("startIncludesItem"), E("startAssetMapItem"),
        E("startExportAfterItem"), E("startEncoderSettings"), E("startNodes"), E("startBitmap"),
        E("startCustomIcon")});
    f["swatches"] = Document({P(kSwatches, {E("startSolidSwatchItem"),
                                            E("startLinearGradientSwatchItem", {E("addGradientEntry")}),
                                            E("startRadialGradientSwatchItem",
                                              {P(kMatrix, {E("addMatrix")}), E("addGradientEntry"),
                                               V("addGradientEntry", 1)})})});
    // The inner node sits in a child node and has seed 1, so the tree is two levels deep with
    // different values at each level.
    f["ik"] = Document(Frame({E("startIKTree",
        {E("startIKNode", {E("startChildNode", {V("startIKNode", 1)}), E("addIKState"), E("addPin")}),
         E("startIKContour", {E("startNextContour"), E("startIKContainedContour"), E("addDataPoint")}),
         E("addState")})}));
    f["prototype"] = Document(Frame({E("startPrototypeElement", {V("startPrototypeElement", 1)})}));
    return f;
}

// Writes the node's calls through a handler.
void Emit(IXKSHandler& writer, const Node& root)
{
    // The table is fetched once for the whole walk. `find` returns references into this vector, so
    // it has to outlive the lambdas.
    const std::vector<OpEntry> ops = AllOps();
    auto find = [&](const std::string& name) -> const OpEntry& {
        for (const OpEntry& e : ops) {
            if (e.name == name) {
                return e;
            }
        }
        // The failure is recorded but doesn't stop the walk. The first table entry is returned
        // only because a reference is required, so a misspelt operation name shows up as a failed
        // test instead of a crash.
        ADD_FAILURE() << "no operation " << name;
        return ops.front();
    };
    // The lambda calls itself, which it can't do through an `auto` variable in its own
    // initializer; hence the std::function captured by reference.
    std::function<void(const Node&)> emit = [&](const Node& n) {
        if (n.op.empty()) {
            writer.startProperty(CXKSPropertyType(n.kind));
        } else {
            find(n.op).call(writer, n.seed);
        }
        for (const Node& k : n.kids) {
            emit(k);
        }
        // Closing comes after all children, which gives the nesting. For example, kind 13 around
        // "addSolidColor" becomes startProperty(13), addSolidColor, endProperty(13); the add
        // operation itself gets no closing call.
        if (n.op.empty()) {
            writer.endProperty(CXKSPropertyType(n.kind));
        } else if (IsStart(n.op)) {
            find(EndOf(n.op)).call(writer, n.seed);
        }
    };
    emit(root);
}

// Turns a node tree into XML text in memory, with no container or file involved.
// ZXKSWriterHandler::initialize must have succeeded before, which the fixture sees to.
std::string Write(const Node& root)
{
    void* w = wadrel::events::NewXmlWriter();
    std::string text;
    {
        ZXKSWriterHandler writer(nullptr, w);
        Emit(writer, root);
        // The text is copied out while the handler still exists, into a string declared outside
        // the block so that it outlives the handler.
        text = wadrel::events::XmlWriterText(w);
    }
    return text;
}

// The operations the reader calls for one text, and whether it read cleanly.
std::set<std::string> Reached(const std::string& text, bool& clean)
{
    LogHandler read;
    xqelt::QELTError* e =
        wadrel::events::ParseXml(text.data(), text.size(), GetZXKS_READER_Interface(), &read, "seed.xml");
    // A failed parse still yields the operations reported before the error, so the caller has to
    // look at `clean` if it matters.
    clean = e == nullptr;
    std::set<std::string> names;
    for (const std::string& line : read.lines) {
        // Only the part of a log line before the first colon is kept, so calls that differ only in
        // their arguments count once. A line without a colon is taken whole.
        names.insert(line.substr(0, line.find(':')));
    }
    return names;
}

// Every operation the reader calls when each operation is written alone.
std::set<std::string> Reachable()
{
    std::set<std::string> all;
    for (const OpEntry& op : AllOps()) {
        // End operations are skipped because Emit adds them after their start operations.
        // startProperty is skipped because Emit makes it from a node with an empty name, and the
        // container below already produces it.
        if (op.name.rfind("end", 0) == 0 || op.name == "startProperty") {
            continue;
        }
        Node n = E(op.name);
        // Each operation is placed in a container of kind 77, which is none of the kinds named
        // above, so it is tried without its usual parent.
        const std::string text = Write(P(77, {n}));
        bool clean = false;
        // `clean` is deliberately not checked: an operation alone may not form a valid document,
        // and whatever the reader reported still counts as reachable.
        const std::set<std::string> got = Reached(text, clean);
        all.insert(got.begin(), got.end());
    }
    return all;
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps line endings unchanged. A file that can't be opened gives an empty string,
    // so callers who care must check that it exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// libFuzzer dictionary entries: every element name and attribute name of
// the texts, and the names of every event parameter.
std::set<std::string> DictionaryWords(const std::vector<std::string>& texts)
{
    std::set<std::string> words;
    // The name must follow the bracket directly, so closing tags, comments and the XML declaration
    // don't match.
    const std::regex element("<([A-Za-z_][A-Za-z0-9_.-]*)");
    const std::regex attribute(" ([A-Za-z_][A-Za-z0-9_.-]*)=\"");
    for (const std::string& t : texts) {
        for (auto it = std::sregex_iterator(t.begin(), t.end(), element); it != std::sregex_iterator(); ++it) {
            // An element gives two words, such as "<DOMLayer" and "</DOMLayer>". The first has no
            // closing bracket, so attributes can still follow it.
            words.insert("<" + (*it)[1].str());
            words.insert("</" + (*it)[1].str() + ">");
        }
        for (auto it = std::sregex_iterator(t.begin(), t.end(), attribute); it != std::sregex_iterator(); ++it) {
            words.insert(" " + (*it)[1].str() + "=\"");
        }
    }
    // The event table adds names that no seed happens to write. Counting starts at 1, and numbers
    // without a description or parameters without a name are passed over.
    for (int n = 1; n < wadrel::events::kTableLength; ++n) {
        const wadrel::events::EventDesc* d = wadrel::events::EventByNumber(n);
        for (int p = 0; d != nullptr && p < d->paramCount; ++p) {
            if (d->params[p].name != nullptr) {
                words.insert(" " + std::string(d->params[p].name) + "=\"");
            }
        }
    }
    return words;
}

class XKSEventSeeds : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so initialize has to return 0 on repeated calls too. A
    // fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(ZXKSWriterHandler::initialize(), 0); }
};

TEST_F(XKSEventSeeds, EachFamilyReadsBackCleanly)
{
    for (const auto& [name, root] : Families()) {
        SCOPED_TRACE(name);
        const std::string text = Write(root);
        bool clean = false;
        const std::set<std::string> got = Reached(text, clean);
        EXPECT_TRUE(clean) << text;
        // A clean parse alone would also accept a text that reports almost nothing, so at least
        // four different operations are required.
        EXPECT_GT(got.size(), 3u);
    }
}

TEST_F(XKSEventSeeds, TheSeedsTogetherReachEveryOperationTheReaderCalls)
{
    // The goal is worked out from the operation table, not from a fixed list. A new operation that
    // the reader can call therefore fails this test until some family contains it.
    const std::set<std::string> reachable = Reachable();
    std::set<std::string> reached;
    std::vector<std::string> texts;
    for (const auto& [name, root] : Families()) {
        texts.push_back(Write(root));
        bool clean = false;
        const std::set<std::string> got = Reached(texts.back(), clean);
        reached.insert(got.begin(), got.end());
    }
    for (const std::string& op : reachable) {
        EXPECT_TRUE(reached.count(op) != 0) << op << " is in no seed";
    }
    // Without a lower bound, a reader that reported nothing would leave the loop above empty and
    // the test would pass.
    EXPECT_GT(reachable.size(), 190u);
    std::printf("the seeds reach %zu of %zu reader operations\n", reached.size(), reachable.size());

    if (const char* out = std::getenv("KESTO_XKS_WRITE_SEEDS")) {
        const fs::path folder = fs::path(out) / "events";
        fs::create_directories(folder / "corpus");
        size_t i = 0;
        for (const auto& [name, root] : Families()) {
            // The texts were collected in the order of an earlier Families() call, so the running
            // index matches each name to its text. The temporary stream is flushed and closed at
            // the end of the statement.
            std::ofstream(folder / "corpus" / (name + ".xml"), std::ios::binary) << texts[i++];
        }
        std::ofstream dict(folder / "xks.dict", std::ios::binary);
        dict << "# Element and attribute names of the document format's XML files.\n";
        for (const std::string& w : DictionaryWords(texts)) {
            std::string escaped;
            for (char c : w) {
                // Quotes and backslashes get a backslash because the entry itself is quoted. The
                // attribute word for `name`, which ends in an equals sign and a quote, thus has
                // that last quote escaped inside the entry.
                escaped += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
            }
            dict << '"' << escaped << "\"\n";
        }
    }

    // The committed corpus is what the families write.
    const fs::path corpus = KESTO_XKS_EVENT_CORPUS;
    std::set<std::string> committed;
    for (const auto& [name, root] : Families()) {
        const fs::path file = corpus / (name + ".xml");
        // Stops at the first absent file. The seeds are written earlier in this same test, so a
        // run that writes into the committed folder already finds them here.
        ASSERT_TRUE(fs::exists(file)) << file << ": write the seeds with KESTO_XKS_WRITE_SEEDS";
        bool clean = false;
        const std::set<std::string> got = Reached(ReadFile(file), clean);
        EXPECT_TRUE(clean) << file;
        committed.insert(got.begin(), got.end());
    }
    // Equality works both ways: the stored files may reach neither fewer nor more operations than
    // the families. Only operation names are compared, so a change in values alone goes unnoticed,
    // as does a stored file that no family is named after.
    EXPECT_EQ(committed, reached);

}

// Packs a folder's files as the container fuzz target reads them.
std::string PackFolder(const fs::path& folder, char kind)
{
    // The first byte tells which kind of container the packed files are for; the file entries
    // follow with no count and no end mark.
    std::string packed(1, kind);
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) {
            files.push_back(e.path());
        }
    }
    // Directory iteration has no guaranteed order, so sorting keeps the packed bytes the same from
    // run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const std::string name = fs::relative(f, folder).generic_string();
        std::string bytes = ReadFile(f);
        // The length field below has two bytes, so longer contents are cut to 65535 bytes. The
        // minimum keeps shorter files from being padded.
        bytes.resize(std::min<size_t>(bytes.size(), 0xFFFF));
        // The name length takes a single byte, so relative paths have to stay within 255 bytes.
        // "DOMDocument.xml" is preceded by the value 15.
        packed += char(name.size());
        packed += name;
        // The size is stored low byte first: 300 bytes (0x012C) are written as 0x2C, then 0x01.
        packed += char(bytes.size() & 0xFF);
        packed += char(bytes.size() >> 8);
        packed += bytes;
    }
    return packed;
}

// An ASSERT in here leaves only this function, so after a failure the calling test goes on with
// its next step.
void WriteXml(CXKSFile& file, const char* path, const Node& root)
{
    IXKSHandler* writer = nullptr;
    ASSERT_EQ(file.createWriterXML(writer, false, path, kCompressionDeflated), nullptr);
    // Emit ignores what the writer calls return, so a bad sequence can only show when the writer
    // is finished or when the file is read back.
    Emit(*writer, root);
    ASSERT_EQ(file.deleteXMLWriter(writer), nullptr);
}

// A document in a folder container holding a main file, library files,
// assets and reserved files, written through the open document; its files
// read back through the reader table. KESTO_XKS_WRITE_SEEDS=<folder> keeps
// it, packed, as seeds of the container fuzz target (once as a folder, once
// as a memory container) in the folder's container-corpus.
TEST_F(XKSEventSeeds, AWrittenDocumentFolderReadsBack)
{
    const std::string folder = xkstest::ScratchFolder("container") + "/Doc";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    std::map<std::string, Node> families = Families();
    // All three families are rooted in a document element, so the library files are complete
    // documents as well. Their paths cover a space in a name and a nested folder.
    WriteXml(*file, "DOMDocument.xml", families.at("shape"));
    WriteXml(*file, "LIBRARY/Symbol 1.xml", families.at("library"));
    WriteXml(*file, "LIBRARY/Folder/Text.xml", families.at("texts"));
    // The PNG signature is given with its length of 8 and followed by 40 zero bytes, which makes
    // 48 bytes that only look like an image at the start.
    xkstest::WriteAsset(*file, "M 1.dat", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'), kRootBin);
    // The values cover an escaped ampersand, a whole number, a fraction, a boolean and an element
    // with attributes only. Just the whole number is checked below.
    xkstest::WriteReserved(*file, kReservedMetadata,
                           "<?xml version=\"1.0\"?><metadata><title>Doc &amp; co</title><frames>24</frames>"
                           "<scale>1.5</scale><flag>true</flag><item a=\"1\" b=\"x\"/></metadata>");
    xkstest::WriteReserved(*file, kReservedPublishSettings,
                           "<profiles><profile version=\"1.0\" name=\"Default\"><Quality>80</Quality>"
                           "<![CDATA[raw]]></profile></profiles>");
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);

    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerRead, file, getExplodedXKSContainerFactory(), nullptr,
                                     nullptr),
              nullptr);
    for (const char* path : {"DOMDocument.xml", "LIBRARY/Symbol 1.xml", "LIBRARY/Folder/Text.xml"}) {
        SCOPED_TRACE(path);
        LogHandler read;
        EXPECT_EQ(file->parseXMLFile(&read, path), nullptr);
        EXPECT_GT(read.lines.size(), 10u);
    }
    CKSXmlTree* tree = nullptr;
    // The parsed tree is handed to the caller, who has to delete it, as is done once the value has
    // been read.
    ASSERT_EQ(file->parseReservedFile(kReservedMetadata, tree), nullptr);
    // Starts at 0 so that the expected 24 can only come from the file.
    int frames = 0;
    EXPECT_EQ(tree->getValueAsInteger("frames", frames), nullptr);
    EXPECT_EQ(frames, 24);
    delete tree;
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);

    if (const char* out = std::getenv("KESTO_XKS_WRITE_SEEDS")) {
        const fs::path corpus = fs::path(out) / "container-corpus";
        fs::create_directories(corpus);
        // Packing waits until the container is closed, so it works on the finished files on disk.
        // The two seeds differ only in their first byte.
        std::ofstream(corpus / "folder-document.bin", std::ios::binary) << PackFolder(folder, '\0');
        std::ofstream(corpus / "memory-document.bin", std::ios::binary) << PackFolder(folder, '\1');
    }
}

}  // namespace
}  // namespace wadr::testing
