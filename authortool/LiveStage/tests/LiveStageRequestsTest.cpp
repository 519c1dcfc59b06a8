// The stage movie's data requests: the URL grammar, the byte and stream
// paths, the files a relative or library request may read, and a request of
// the stage core reaching the application through the live stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "History/Undo.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageRequests.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StageDisplayObject.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The smallest movie: a header over 20 × 20 twips, FileAttributes, one
// frame, the end.
Bytes TinyMovie(std::uint8_t version = 10)
{
    Bytes b = {'F', 'W', 'S', version, 0, 0, 0, 0};
    // RECT of 6-bit fields: 0, 20, 0, 20.
    const std::uint8_t rect[] = {0x30, 0x0A, 0x00, 0xA0};
    b.insert(b.end(), std::begin(rect), std::end(rect));
    b.insert(b.end(), {0x00, 0x0A, 0x01, 0x00});   // rate 10, one frame
    b.insert(b.end(), {0x44, 0x11, 0x08, 0x00, 0x00, 0x00});   // FileAttributes 8
    b.insert(b.end(), {0x40, 0x00, 0x00, 0x00});   // ShowFrame, End
    const std::uint32_t length = static_cast<std::uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return b;
}

// A source that answers from tables and counts what it was asked.
class FakeSource : public StageRequestSource {
public:
    bool HasActiveView() override { return activeView; }
    CString DocumentPath() override { return documentPath; }
    bool SymbolMovie(std::uint32_t id, Bytes& out) override
    {
        asked.push_back("symbol " + std::to_string(id));
        undoSeen.push_back(CUndoTransaction::theUndo);
        if (throws)
            throw std::runtime_error("recording failed");
        if (id != 12)
            return false;
        out = TinyMovie(9);
        return true;
    }
    bool TextMovie(std::uint64_t id, Bytes& out) override
    {
        asked.push_back("text " + std::to_string(id));
        if (id != 3)
            return false;
        out = TinyMovie(10);
        return true;
    }
    bool MultiTextMovie(const std::vector<std::uint64_t>& ids, Bytes& out) override
    {
        std::string line = "multitext";
        for (std::uint64_t id : ids)
            line += " " + std::to_string(id);
        asked.push_back(line);
        out = TinyMovie(10);
        return !ids.empty();
    }
    std::vector<CString> ComponentFolders() override { return componentFolders; }
    bool InSwcCache(const CString& path) override { return cached == path; }
    void RecordingBegins() override { asked.push_back("begin"); }
    void RecordingEnds() override { asked.push_back("end"); }

    bool activeView = true;
    bool throws = false;
    // The current undo transaction as each symbol recording saw it.
    std::vector<CUndoTransaction*> undoSeen;
    CString documentPath;
    std::vector<CString> componentFolders;
    CString cached;
    std::vector<std::string> asked;
};

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/kesto-requests-XXXXXX";
        root = fs::path(::mkdtemp(pattern));
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

CString Str(const fs::path& p)
{
    return CString::FromUtf8(p.string());
}

StageRequestPlace PlaceIn(const fs::path& config, bool documentHasPath)
{
    StageRequestPlace place;
    place.documentHasPath = documentHasPath;
    place.movieURL = CString::FromUtf8("file://" + (config / "StagePlayer.swf").string());
    place.movieFolder = CString::FromUtf8(config.string() + "/");
    return place;
}

} // namespace

TEST(StageRequestParsing, SchemesAnyCaseThePayloadAndWhatIsLeftToTheLibrary)
{
    TempFolder t;
    const fs::path config = t.root / "config";
    WriteFile(config / "StagePlayer.swf", "FWS");
    WriteFile(config / "skins" / "own.swf", "FWS");
    const StageRequestPlace place = PlaceIn(config, true);
    const std::string movieFolderURL = "file://" + config.string() + "/";
    struct Case {
        std::string url;
        StageRequestKind kind;
        std::uint32_t symbol;
        std::string data;
    };
    const Case cases[] = {
        {"SYMBOL:12", StageRequestKind::kSymbol, 12, "12"},
        {"symbol:", StageRequestKind::kSymbol, 0, ""},
        {"Symbol:7abc", StageRequestKind::kSymbol, 7, "7abc"},
        {"symbol:99999999999", StageRequestKind::kSymbol, 0, "99999999999"},
        {"text:42", StageRequestKind::kText, 0, "42"},
        {"ASOBJ:$(AppConfig)/lib.swc", StageRequestKind::kScriptLibrary, 0, "$(AppConfig)/lib.swc"},
        {"multitext:5+0+7", StageRequestKind::kMultiText, 0, "5+0+7"},
        // The movie's own files and its own URL stay with the library.
        {movieFolderURL + "skins/own.swf", StageRequestKind::kNone, 0, ""},
        {place.movieURL.ToUtf8(), StageRequestKind::kNone, 0, ""},
        // A file not beside the movie is asked of the document's folder.
        {movieFolderURL + "data/values.xml", StageRequestKind::kRelativePath, 0, ""},
    };
    for (const Case& c : cases) {
        StageUrlRequest r;
        EXPECT_EQ(ParseRequestURL(c.url.c_str(), r, place), c.kind != StageRequestKind::kNone) << c.url;
        EXPECT_EQ(r.type, c.kind) << c.url;
        EXPECT_EQ(r.symbolId, c.symbol) << c.url;
        if (c.kind != StageRequestKind::kRelativePath && c.kind != StageRequestKind::kNone) {
            EXPECT_EQ(r.data, c.data) << c.url;
        }
    }
    StageUrlRequest relative;
    ASSERT_TRUE(ParseRequestURL((movieFolderURL + "data/values.xml").c_str(), relative, place));
    EXPECT_EQ(relative.path.ToUtf8(), "./data/values.xml");

    // A scheme's colon past the tenth character, or none, is no scheme;
    // without a document path nothing relative is served.
    StageUrlRequest r;
    EXPECT_FALSE(ParseRequestURL((movieFolderURL + "x.txt").c_str(), r, PlaceIn(config, false)));
    EXPECT_FALSE(ParseRequestURL("multitextual:5", r, PlaceIn(config, false)));
    EXPECT_EQ(r.type, StageRequestKind::kNone);
    EXPECT_FALSE(ParseRequestURL(":text:5", r, PlaceIn(config, false)));
    EXPECT_FALSE(ParseRequestURL(nullptr, r, place));

    EXPECT_EQ(MultiTextIds("5+0+7"), (std::vector<std::uint64_t>{5}));
    EXPECT_EQ(MultiTextIds("5+6+7"), (std::vector<std::uint64_t>{5, 6, 7}));
    EXPECT_EQ(MultiTextIds("5+x+7"), (std::vector<std::uint64_t>{5}));
    EXPECT_EQ(MultiTextIds("99999999999999999999999"), (std::vector<std::uint64_t>{}));
    EXPECT_EQ(MultiTextIds(""), (std::vector<std::uint64_t>{}));
}

TEST(StageRequestServing, TheBytePathAnswersEachKindAndKeepsTheBytesUntilTheNextRequest)
{
    FakeSource source;
    StageRequestServer server;
    server.SetSource(&source);
    unsigned long length = 99;
    const void* symbol = server.RequestBytes("SYMBOL:12", length);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(Bytes(static_cast<const std::uint8_t*>(symbol), static_cast<const std::uint8_t*>(symbol) + length),
              TinyMovie(9));
    // An empty identifier asks nothing and fails; an unknown one fails.
    EXPECT_EQ(server.RequestBytes("symbol:", length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(server.RequestBytes("symbol:13", length), nullptr);
    EXPECT_NE(server.RequestBytes("text:3", length), nullptr);
    EXPECT_EQ(server.RequestBytes("text:", length), nullptr);
    EXPECT_NE(server.RequestBytes("multitext:5+0+7", length), nullptr);
    EXPECT_EQ(source.asked, (std::vector<std::string>{"symbol 12", "symbol 13", "text 3", "multitext 5"}));
    // Texts need an active view.
    source.activeView = false;
    source.asked.clear();
    EXPECT_EQ(server.RequestBytes("text:3", length), nullptr);
    EXPECT_TRUE(source.asked.empty());
    // What throws gives no data.
    source.throws = true;
    EXPECT_EQ(server.RequestBytes("symbol:12", length), nullptr);
    EXPECT_EQ(length, 0u);
    // Without a source nothing is answered.
    StageRequestServer alone;
    EXPECT_EQ(alone.RequestBytes("symbol:12", length), nullptr);
}

TEST(StageRequestServing, AHandledStreamIsAlwaysClosedAndFailsWhenNothingCameOrRecordingThrew)
{
    FakeSource source;
    StageRequestServer server;
    server.SetSource(&source);
    std::vector<std::string> calls;
    Bytes written;
    StageRequestServer::StreamCalls streams;
    int notify = 0;
    streams.open = [&](QXStream* s) {
        calls.push_back("open");
        EXPECT_EQ(s->notifyData, &notify);
        EXPECT_NE(s->url, nullptr);
    };
    streams.write = [&](QXStream*, const std::uint8_t* b, std::size_t n) {
        calls.push_back("write");
        written.assign(b, b + n);
    };
    streams.close = [&](QXStream*, bool failed) { calls.push_back(failed ? "close failed" : "close"); };
    struct Case {
        const char* url;
        bool throws;
        bool answer;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"symbol:12", false, true, {"open", "write", "close"}},
        {"symbol:", false, false, {"open", "close failed"}},
        {"symbol:12", true, false, {"open", "close failed"}},
        {"text:8", false, false, {"open", "close failed"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        source.throws = c.throws;
        bool handled = !c.answer;
        EXPECT_EQ(server.RequestStream(c.url, &handled, &notify, streams), c.answer) << c.url;
        EXPECT_EQ(handled, c.answer) << c.url;
        EXPECT_EQ(calls, c.calls) << c.url;
    }
    EXPECT_EQ(written, TinyMovie(9));
    // The undo is kept out of every recording, thrown or not.
    EXPECT_EQ(std::count(source.asked.begin(), source.asked.end(), "begin"),
              std::count(source.asked.begin(), source.asked.end(), "end"));
    // An unhandled URL opens nothing and leaves the flag alone.
    calls.clear();
    bool handled = true;
    EXPECT_FALSE(server.RequestStream("http://example/x.swf", &handled, &notify, streams));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(calls.empty());
}

// A recording for a stream request runs with no current undo transaction,
// so it adds no step to the document's; the transaction comes back after
// it, also when the recording threw.
TEST(StageRequestServing, AStreamRecordingRunsOutsideTheUndoAndGivesItBack)
{
    FakeSource source;
    StageRequestServer server;
    server.SetSource(&source);
    StageRequestServer::StreamCalls streams;
    int marker = 0;
    auto* open = reinterpret_cast<CUndoTransaction*>(&marker);   // never followed
    CUndoTransaction* const before = CUndoTransaction::theUndo;
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "thrown" : "recorded");
        source.throws = throws;
        source.undoSeen.clear();
        CUndoTransaction::theUndo = open;
        bool handled = false;
        EXPECT_EQ(server.RequestStream("symbol:12", &handled, nullptr, streams), !throws);
        EXPECT_EQ(CUndoTransaction::theUndo, open);
        ASSERT_EQ(source.undoSeen.size(), 1u);
        EXPECT_EQ(source.undoSeen[0], nullptr);
    }
    CUndoTransaction::theUndo = before;
}

TEST(StageRequestServing, RelativeRequestsReadOnlyRegularFilesUnderTheDocumentsFolder)
{
    TempFolder t;
    const fs::path doc = t.root / "doc";
    WriteFile(doc / "movie.ksa", "document");
    WriteFile(doc / "data.txt", "values");
    WriteFile(doc / "sub" / "inner.txt", "inner");
    WriteFile(t.root / "secret.txt", "secret");
    fs::create_directories(doc / "folder");
    fs::create_symlink(t.root / "secret.txt", doc / "out");
    fs::create_symlink(doc / "data.txt", doc / "in");
    // Sparse: takes no room on the disk.
    for (const auto& [name, size] : {std::pair{"big.bin", (64u << 20) + 1}, std::pair{"limit.bin", 64u << 20}}) {
        std::FILE* f = std::fopen((doc / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(size)), 0);
        std::fclose(f);
    }
    FakeSource source;
    source.documentPath = Str(doc / "movie.ksa");
    StageRequestServer server;
    server.SetSource(&source);
    struct Case {
        const char* path;
        const char* content;   // null: refused
    };
    const Case cases[] = {
        {"data.txt", "values"},
        {"sub/inner.txt", "inner"},
        {"sub/../data.txt", "values"},
        {"%64ata.txt", "values"},
        {"in", "values"},
        {"../secret.txt", nullptr},
        {"%2e%2e/secret.txt", nullptr},
        {"%2E%2E%2Fsecret.txt", nullptr},
        {"sub/%2e%2e/%2e%2e/secret.txt", nullptr},
        {"out", nullptr},
        {"folder", nullptr},
        {"missing.txt", nullptr},
        {"big.bin", nullptr},
        {"data.txt%00.png", nullptr},
    };
    for (const Case& c : cases) {
        StageUrlRequest request;
        request.type = StageRequestKind::kRelativePath;
        request.path = CString::FromUtf8(c.path);
        Bytes out;
        EXPECT_EQ(server.Record(request, out), c.content != nullptr) << c.path;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.content ? c.content : "") << c.path;
    }
    StageUrlRequest limit;
    limit.type = StageRequestKind::kRelativePath;
    limit.path = CString(u"limit.bin");
    Bytes out;
    EXPECT_TRUE(server.Record(limit, out)) << "64 MiB exactly";
    EXPECT_EQ(out.size(), std::size_t(64) << 20);
    // Unsaved documents serve nothing.
    source.documentPath = CString();
    limit.path = CString(u"data.txt");
    EXPECT_FALSE(server.Record(limit, out));

    // Through the byte path, as the stage movie asks beside its own movie.
    source.documentPath = Str(doc / "movie.ksa");
    const fs::path config = t.root / "config";
    WriteFile(config / "StagePlayer.swf", "FWS");
    server.SetPlace(CString::FromUtf8("file://" + (config / "StagePlayer.swf").string()),
                    CString::FromUtf8(config.string() + "/"));
    unsigned long length = 0;
    const auto* bytes = static_cast<const char*>(
        server.RequestBytes(("file://" + config.string() + "/data.txt").c_str(), length));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, length), "values");
    // A URL elsewhere becomes a climb out of the document's folder.
    EXPECT_EQ(server.RequestBytes(("file://" + (t.root / "secret.txt").string()).c_str(), length), nullptr);
    EXPECT_EQ(server.RequestBytes("file:///etc/passwd", length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(StageRequestServing, LibrariesComeOnlyFromTheComponentFoldersAndTheComponentCache)
{
    TempFolder t;
    const fs::path components = t.root / "Components";
    const fs::path elsewhere = t.root / "elsewhere";
    fs::create_directories(components);
    fs::create_directories(elsewhere);
    const std::string makeZip = "/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w'); "
                                "z.writestr('library.swf', 'FWS library'); z.close()\" ";
    ASSERT_EQ(std::system((makeZip + "'" + (components / "ui.swc").string() + "'").c_str()), 0);
    fs::copy_file(components / "ui.swc", elsewhere / "ui.swc");
    fs::create_symlink(elsewhere / "ui.swc", components / "escape.swc");
    WriteFile(components / "broken.swc", "no zip");
    FakeSource source;
    source.componentFolders = {Str(components) + CString(u"/")};
    StageRequestServer server;
    server.SetSource(&source);
    struct Case {
        std::string path;
        bool served;
    };
    const Case cases[] = {
        {(components / "ui.swc").string(), true},
        {(components / ".." / "elsewhere" / "ui.swc").string(), false},
        {(elsewhere / "ui.swc").string(), false},
        {(components / "escape.swc").string(), false},
        {(components / "broken.swc").string(), false},
        {components.string(), false},
    };
    for (const Case& c : cases) {
        unsigned long length = 0;
        const auto* bytes = static_cast<const char*>(server.RequestBytes(("asobj:" + c.path).c_str(), length));
        EXPECT_EQ(bytes != nullptr, c.served) << c.path;
        if (bytes) {
            EXPECT_EQ(std::string(bytes, length), "FWS library");
        }
    }
    // A file the document's component cache holds is read where it is.
    source.cached = Str(elsewhere / "ui.swc");
    unsigned long length = 0;
    EXPECT_NE(server.RequestBytes(("asobj:" + (elsewhere / "ui.swc").string()).c_str(), length), nullptr);
}

// The stage core asks for a loaded text's movie at its next play step; the
// live stage answers through the byte path or a stream.
class StageRequestsOnTheCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(livestagetest::LoadedStagePlayer(player, view, doc, manager));
        player->Requests().SetSource(&source);
    }
    stagecore::Player& Core() { return *stagecore::Player::Of(player->GetPlayer()); }
    // A display object of a text loaded under the key.
    std::int64_t LoadedText(const char* key) { return livestagetest::LoadedText(*player, shape, key); }

    PlayerManager manager;
    livestagetest::TestView view;
    livestagetest::TestDocument doc;
    FakeSource source;
    std::unique_ptr<CStagePlayer> player;
    CPicShape shape{false};
};

TEST_F(StageRequestsOnTheCore, ALoadedTextsMovieArrivesThroughEitherPath)
{
    for (bool bytes : {true, false}) {
        player->EnableRequestURLBytes(bytes);
        source.asked.clear();
        const std::int64_t atom = LoadedText("3");
        const std::int64_t unknown = LoadedText("4");
        const std::int64_t notANumber = LoadedText("../x");
        EXPECT_TRUE(source.asked.empty()) << "asked at the play step, not at once";
        player->mInvalidated = false;
        player->QXP_DoPlay();
        std::vector<std::string> texts;
        for (const std::string& a : source.asked)
            if (a.rfind("text", 0) == 0)
                texts.push_back(a);
        EXPECT_EQ(texts, (std::vector<std::string>{"text 3", "text 4"})) << bytes;
        EXPECT_TRUE(player->mInvalidated);
        stagecore::DisplayNode* node = Core().NodeOf(atom);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->movie, nullptr) << bytes;
        EXPECT_EQ(node->movie->bytes, TinyMovie(10));
        EXPECT_EQ(node->movie->fileAttributes, 8u);
        EXPECT_EQ(Core().NodeOf(unknown)->movie, nullptr);
        EXPECT_EQ(Core().NodeOf(notANumber)->movie, nullptr);
    }
}

// A source whose compiled clips have a preview movie of two frames.
class PlayingSource : public FakeSource {
public:
    bool SymbolMovie(std::uint32_t, Bytes& out) override
    {
        out = TinyMovie(9);
        out[14] = 2;   // two frames: ShowFrame once more before the end
        out.insert(out.end() - 2, {0x40, 0x00});
        const auto length = static_cast<std::uint32_t>(out.size());
        for (int i = 0; i < 4; ++i)
            out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
        return true;
    }
};

// On the stage core, end to end: a compiled clip's preview of two frames on
// the view's stage keeps the shell's timer stepping the player at the
// movie's rate (ten frames a second), on the one clock the test moves; it
// stops once the preview is unloaded.
TEST_F(StageRequestsOnTheCore, AShownPreviewOfSeveralFramesIsSteppedAtItsRateUntilUnloaded)
{
    using orrin::uisupport::ManualTimerBackend;
    ManualTimerBackend& clock = ManualTimerBackend::Get();
    clock.Reset();
    Core().clock = [&clock] { return static_cast<double>(clock.Now()) / 1000.0; };
    PlayingSource playing;
    player->Requests().SetSource(&playing);
    StageDisplayObject* d = player->GetMemoryManager().CreateStageDisplayObject(&shape);
    player->AddChildToParentAt(d->Atom(), player->ViewRoot(&view), -1);
    d->loadInstance(&shape, 800, 600, CString(u"hash"), {});
    EXPECT_FALSE(player->MoviesPlaying()) << "asked for at the next step";
    player->VAZ_DoPlay();
    ASSERT_NE(Core().NodeOf(d->Atom())->movie, nullptr);
    ASSERT_TRUE(player->MoviesPlaying());
    const int before = player->MovieFrameSteps();
    clock.Advance(99);
    EXPECT_EQ(player->MovieFrameSteps(), before);
    clock.Advance(1);
    EXPECT_EQ(player->MovieFrameSteps(), before + 1);
    clock.Advance(900);
    EXPECT_EQ(player->MovieFrameSteps(), before + 10) << "ten frames a second";

    d->unloadInstance();
    clock.Advance(100);
    EXPECT_FALSE(player->MoviesPlaying());
    const int stopped = player->MovieFrameSteps();
    clock.Advance(5000);
    EXPECT_EQ(player->MovieFrameSteps(), stopped);
    EXPECT_EQ(clock.GetRunningCount(), 0u);
    player->Requests().SetSource(&source);
    Core().clock = nullptr;
    clock.Reset();
}

// A preview playing in a view other than the one drawn (a Library preview
// beside the document) asks that view to repaint where it lies, at each of
// its frames; the drawn view is not told of pixels that are not its own.
TEST_F(StageRequestsOnTheCore, APreviewPlayingInAViewNotDrawnRepaintsThatView)
{
    using orrin::uisupport::ManualTimerBackend;
    ManualTimerBackend& clock = ManualTimerBackend::Get();
    clock.Reset();
    Core().clock = [&clock] { return static_cast<double>(clock.Now()) / 1000.0; };
    PlayingSource playing;
    player->Requests().SetSource(&playing);
    livestagetest::TestView beside;
    player->AddView(&beside);
    ASSERT_NE(player->ViewRoot(&beside), 0);
    StageDisplayObject* d = player->GetMemoryManager().CreateStageDisplayObject(&shape);
    player->AddChildToParentAt(d->Atom(), player->ViewRoot(&beside), -1);
    d->loadInstance(&shape, 800, 600, CString(u"hash"), {});
    CBitBuffer besideBits, viewBits;
    ASSERT_TRUE(besideBits.CreateBits(100, 100));
    ASSERT_TRUE(viewBits.CreateBits(100, 100));
    player->VAZ_DoPlay();
    ASSERT_NE(Core().NodeOf(d->Atom())->movie, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        // The preview's view paints (the frame it shows), then the
        // document's view is drawn.
        player->SetActiveView(&beside);
        player->SetViewAndBitmap(&beside, &besideBits);
        player->VAZ_DoPlay();
        const SRECT painted = Core().NodeOf(d->Atom())->painted;
        ASSERT_FALSE(RectIsEmpty(&painted)) << frame;
        player->SetViewAndBitmap(&beside, nullptr);
        player->SetActiveView(&view);
        player->SetViewAndBitmap(&view, &viewBits);
        player->VAZ_DoPlay();
        ASSERT_TRUE(player->MoviesPlaying());
        beside.invalidated.clear();
        view.invalidated.clear();
        const int before = player->MovieFrameSteps();
        // (A little past the frame's time: the timer waits whole
        // milliseconds, rounded up.)
        clock.Advance(101);
        ASSERT_EQ(player->MovieFrameSteps(), before + 1) << frame;
        ASSERT_EQ(beside.invalidated.size(), 1u) << frame;
        const StageDeviceRect& r = beside.invalidated.front();
        EXPECT_EQ(r.x, painted.xmin) << frame;
        EXPECT_EQ(r.y, painted.ymin) << frame;
        EXPECT_EQ(r.x + r.width, painted.xmax) << frame;
        EXPECT_EQ(r.y + r.height, painted.ymax) << frame;
        EXPECT_TRUE(view.invalidated.empty()) << frame;
        player->SetViewAndBitmap(&view, nullptr);
    }
    // Not painted since its last change, the preview's whole view repaints.
    beside.invalidated.clear();
    clock.Advance(100);
    ASSERT_EQ(beside.invalidated.size(), 1u);
    EXPECT_EQ(beside.invalidated.front().width, -1) << "the whole view";
    // Once the view is gone nothing is kept for it.
    clock.Advance(50);
    player->RemoveView(&beside);
    beside.invalidated.clear();
    clock.Advance(100);
    EXPECT_TRUE(beside.invalidated.empty());
    player->SetViewAndBitmap(&view, nullptr);
    player->Requests().SetSource(&source);
    Core().clock = nullptr;
    clock.Reset();
}
