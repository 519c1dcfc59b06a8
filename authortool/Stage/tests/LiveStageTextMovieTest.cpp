// Texts recorded as the small movies the stage movie asks for, read back by
// Debian's python3-yaswfp.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "LiveStage/LiveStageMemory.h"
#include "Stage/LiveStageTextMovie.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/SwfPage.h"
#include "Publish/PubFormatsProperties.h"
#include "Stage/core/StageCore.h"

namespace {

// Shared by the whole test process: both statics are built on the first call, in the order
// written, so the object classes are registered before the fonts are set up. Later calls just hand
// back the same fonts.
fonttest::ManagedFonts& Fonts()
{
    // The comma expression gives a void call a value, so that a static's one-time initialisation
    // can run it.
    static const bool classes = (ObjectStoreClassInit(), true);
    (void)classes;
    static fonttest::ManagedFonts fonts;
    return fonts;
}

// A scene of static texts on one layer.
class TextScene : public ::testing::Test {
protected:
    // Builds the smallest document a text can stand in: one page, one layer, one frame. AddText
    // looks up frame 0, so the frame made here has to exist before any text is added.
    void SetUp() override
    {
        Fonts();
        scene.SetContent(new CPicPage);
        PagesOf(doc).SetFirstPage(&scene);
        layer = new CPicLayer;
        scene.GetContent()->AddChild(layer, CPicObj::kLast);
        layer->Create()->SetDuration(1);
    }
    // The scene is a member declared after the held document, so it is destroyed first. The
    // document must let go of it here, or it would be left pointing at a dead page.
    void TearDown() override
    {
        HistoryOf(doc).FreeTransactions(0);
        scene.FreeContents();
        PagesOf(doc).SetFirstPage(nullptr);
    }
    // Adds a static text on frame 0 at (x, 600) and lays it out, so its glyphs and bounds can be
    // used at once. The layer takes the text into its frame; tests keep the plain pointer and do
    // not delete it.
    CPicText* AddText(const std::u16string& codes, SCOORD x)
    {
        auto* text = new CPicText(0);
        text->SetTextType(CPicText::textStatic);
        // The style is taken from glyph 0 before anything is inserted, which relies on a new text
        // already holding one glyph.
        text->InsertValidWideChars(codes.c_str(), int(codes.size()), text->glyphs[0].styleIndex);
        text->frameRect = SRECT{0, 4000, 0, 1000};
        // The range reaches far past the short test strings, so the whole text is marked as
        // changed before Compose lays it out.
        text->InvalChars(0, 0xffff);
        text->Compose(false);
        MATRIX m{fixed1, 0, 0, fixed1, x, 600};
        text->SetMatrix(&m);
        layer->FindFrame(0)->AddChild(text, CPicObj::kLast);
        return text;
    }
    // Measures the text in its own space by giving it the identity matrix for the length of the
    // call. A text placed at (400, 600) thus gives a box without that shift. The old matrix is put
    // back before returning, which tests that check the position afterwards depend on.
    SRECT BoundsAtIdentity(CPicText* text)
    {
        MATRIX saved{};
        text->GetMatrix(&saved);
        MATRIX identity{fixed1, 0, 0, fixed1, 0, 0};
        text->SetMatrix(&identity);
        CPicBounds bounds;
        text->GetBounds(&bounds);
        text->SetMatrix(&saved);
        return bounds.m_rect;
    }
    // What yaswfp reads of the movie.
    std::string Read(const std::vector<std::uint8_t>& movie)
    {
        // The process id keeps test programs running side by side from overwriting each other's
        // file. Within one process the name is reused, which works because each call removes the
        // file before it returns.
        const std::string path = "/tmp/kesto-text-movie-" + std::to_string(::getpid()) + ".swf";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the reader is started on the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()),
                                                     static_cast<std::streamsize>(movie.size()));
        // Error output is joined to normal output, so a script that fails shows its message in the
        // failed comparison.
        const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_TEXT_MOVIE_SCRIPT + " '" + path + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char line[512];
        // If the pipe could not be opened the loop is skipped and the result is empty, which
        // matches none of the expected texts. Output lines longer than the buffer arrive in pieces
        // and are joined again.
        while (pipe && std::fgets(line, sizeof line, pipe))
            out += line;
        if (pipe)
            pclose(pipe);
        std::remove(path.c_str());
        return out;
    }

    // Order matters here: the document must exist before the reference below binds to it, and it
    // has to outlive the scene, which is destroyed earlier because it is declared later.
    const HeldDocument held = MakeHeldDocument();
    CSketchDoc& doc = *held;
    CDocumentPage scene;
    CPicLayer* layer = nullptr;
};

TEST_F(TextScene, OneTextIsAVersion10MovieAtTenFramesWithScript3AndTheTextAtDepthOne)
{
    CPicText* text = AddText(u"Stage text", 400);
    const SRECT bounds = BoundsAtIdentity(text);
    ASSERT_FALSE(RectIsEmpty(&bounds));
    std::vector<std::uint8_t> movie;
    // An edit open meanwhile gets nothing of the recording.
    CUndoTransaction open(&scene);
    // Makes this the current transaction, as if the user were in the middle of an edit. Anything
    // the recording changed under undo would turn up in its item list.
    CUndoTransaction::theUndo = &open;
    // The result is kept rather than asserted on the spot: a failing ASSERT returns from the test
    // and would leave the global pointing at a transaction that no longer exists.
    const bool recorded = RecordTextMovie(doc, {text}, bounds, false, movie);
    CUndoTransaction::theUndo = nullptr;
    EXPECT_EQ(open.m_items, nullptr);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "FWS") << "not compressed";
    // Version 10; a frame rate of 2560, which is 10 × 256 since SWF stores it in 8.8 fixed point;
    // tag 69, the file attributes, with the value 8, its ActionScript 3 flag; one object at depth
    // 1; one frame.
    EXPECT_EQ(Read(movie), "10 2560 69=8 place 1 frames 1 ok\n");
    // The stage is the text's own box (its corner may lie left of or above
    // the origin, which the reader above takes as unsigned).
    stagecore::LoadedMovie read;
    ASSERT_TRUE(stagecore::ReadLoadedMovie(movie.data(), movie.size(), read));
    EXPECT_EQ(read.frame.xmin, bounds.xmin);
    EXPECT_EQ(read.frame.xmax, bounds.xmax);
    EXPECT_EQ(read.frame.ymin, bounds.ymin);
    EXPECT_EQ(read.frame.ymax, bounds.ymax);
    EXPECT_EQ(read.depths, std::vector<std::uint16_t>{1});
    // The text keeps its place.
    MATRIX after{};
    text->GetMatrix(&after);
    EXPECT_EQ(after.tx, 400);
    EXPECT_EQ(after.ty, 600);
}

TEST_F(TextScene, SeveralTextsAreNamedAndPlacedByTheirIndexOverThePaper)
{
    CPicText* first = AddText(u"First", 0);
    CPicText* second = AddText(u"Second", 2000);
    std::vector<std::uint8_t> movie;
    // The null entry is passed over without using up a number: the second text stands at position
    // 2 of the list but is recorded as 1. Numbering starts at 0 here, while a single unnamed text
    // goes to depth 1.
    ASSERT_TRUE(RecordTextMovie(doc, {first, nullptr, second}, SRECT{0, 11000, 0, 8000}, true, movie));
    EXPECT_EQ(Read(movie), "10 2560 69=8 place 0:0 place 1:1 frames 1 ok\n");
}

TEST_F(TextScene, NoTextsOrNoBoundsGiveNoMovie)
{
    CPicText* text = AddText(u"Text", 0);
    std::vector<std::uint8_t> movie;
    EXPECT_FALSE(RecordTextMovie(doc, {}, SRECT{0, 100, 0, 100}, true, movie));
    EXPECT_FALSE(RecordTextMovie(doc, {text}, SRECT{0, 0, 0, 0}, false, movie));
    EXPECT_FALSE(RecordTextMovie(doc, {text, text}, SRECT{0, 100, 0, 100}, false, movie)) << "one text unnamed";
    // One vector went through all three refused calls, so this shows that none of them left bytes
    // behind.
    EXPECT_TRUE(movie.empty());
}

TEST_F(TextScene, TheDocumentAnswersTextRequestsForLiveTextsByTheirStageIdentifier)
{
    ASSERT_TRUE(WriteStageMovieMarker(
        SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
    InstallStageRequests(manager, doc);
    CStagePlayer* player = manager.GetPlayer(true);
    ASSERT_NE(player, nullptr);
    // The manager holds the source through a more general type; the cast reaches the test switch
    // that stands in for an active view.
    auto* source = dynamic_cast<SketchDocRequestSource*>(manager.requestSource.get());
    ASSERT_NE(source, nullptr);
    CPicText* text = AddText(u"Live", 200);
    CPicShape shape(false);
    const std::int64_t id = player->Memory().GetStagePlayerIDForPicObj(text);
    const std::int64_t shapeId = player->Memory().GetStagePlayerIDForPicObj(&shape);
    ASSERT_GT(id, 0);
    // Copies the answer into a vector of its own, so answers can be compared without relying on
    // how long the player keeps its bytes. A null answer becomes an empty vector.
    auto ask = [&](const std::string& url) {
        unsigned long length = 0;
        const void* bytes = player->QXA_RequestUrlBytes(url.c_str(), length);
        return bytes ? std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(bytes),
                                                 static_cast<const std::uint8_t*>(bytes) + length)
                     : std::vector<std::uint8_t>{};
    };
    const std::string text1 = "text:" + std::to_string(id);
    EXPECT_TRUE(ask(text1).empty()) << "no active view";
    source->assumeActiveView = true;
    const std::vector<std::uint8_t> movie = ask(text1);
    stagecore::LoadedMovie read;
    ASSERT_TRUE(stagecore::ReadLoadedMovie(movie.data(), movie.size(), read));
    EXPECT_EQ(read.version, 10);
    EXPECT_EQ(read.depths, std::vector<std::uint16_t>{1});
    EXPECT_TRUE(ask("text:" + std::to_string(shapeId)).empty()) << "not a text";
    EXPECT_TRUE(ask("text:" + std::to_string(id + 100)).empty()) << "no object";
    // The ids are joined by "+". Had the one after the 0 been read, a second depth would appear
    // below. The capitals here, and both spellings of "symbol" further down, show that the case of
    // the prefix does not matter.
    const std::vector<std::uint8_t> several = ask("MULTITEXT:" + std::to_string(id) + "+0+" + std::to_string(id));
    ASSERT_TRUE(stagecore::ReadLoadedMovie(several.data(), several.size(), read));
    EXPECT_EQ(read.depths, std::vector<std::uint16_t>{0}) << "the list ends at the 0";
    EXPECT_EQ(read.frame.xmax - read.frame.xmin, doc.PaperBounds().xmax - doc.PaperBounds().xmin);
    // Symbol requests: an instance's component preview; an embedded movie's
    // own preview, else the linked one.
    unsigned char preview[] = "FWS preview", linked[] = "FWS linked";
    // Each page is declared before the object that points to it (symbol before instance, item
    // before embedded), so the pointing object is destroyed first.
    CDocumentPage symbol;
    symbol.GetPropertySymbol().m_livePreviewMovie.SetSwfData(preview, sizeof preview, true);
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    CSwfPage item;
    item.m_linkedLivePreviewMovie.SetSwfData(linked, sizeof linked, true);
    CPicSwf embedded;
    embedded.Attach(&item);
    auto asText = [](const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); };
    const std::int64_t instanceId = player->Memory().GetStagePlayerIDForPicObj(&instance);
    const std::int64_t embeddedId = player->Memory().GetStagePlayerIDForPicObj(&embedded);
    EXPECT_EQ(asText(ask("Symbol:" + std::to_string(instanceId))), std::string("FWS preview", sizeof preview));
    EXPECT_EQ(asText(ask("symbol:" + std::to_string(embeddedId))), std::string("FWS linked", sizeof linked));
    // The same id is asked again after this change, so the preview has to be looked up at each
    // request.
    item.m_livePreviewMovie.SetSwfData(preview, sizeof preview, true);
    EXPECT_EQ(asText(ask("symbol:" + std::to_string(embeddedId))), std::string("FWS preview", sizeof preview));
    EXPECT_TRUE(ask("symbol:" + std::to_string(id)).empty()) << "a text is no symbol";
    // These objects are locals that die at the end of the test while the player lives on in the
    // document, so their ids must be withdrawn first.
    player->Memory().RemoveStagePlayerIDMappingForPicObj(&instance);
    player->Memory().RemoveStagePlayerIDMappingForPicObj(&embedded);

    // Around symbol conversion the byte path is turned off.
    EXPECT_TRUE(stagecore::Player::Of(player->GetPlayer())->requestBytes);
    manager.EnableRequestURLBytes(false);
    EXPECT_FALSE(stagecore::Player::Of(player->GetPlayer())->requestBytes);
    // The objects go before the player.
    player->Memory().RemoveStagePlayerIDMappingForPicObj(&shape);
    player->Memory().RemoveStagePlayerIDMappingForPicObj(text);
}

// With "CacheTextMiniSwfs" on, a text's movie is recorded once and answered
// again while the text stays as it was; a changed text is recorded anew.
// Off (the default), every request records.
TEST_F(TextScene, TextMoviesAreKeptPerTextWhileCachingIsOnAndTheTextIsUnchanged)
{
    ASSERT_TRUE(WriteStageMovieMarker(
        SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
    struct Case {
        const char* name;
        bool cache;
        // Running totals, not counts per step: cached, the second ask leaves 1 and the changed
        // text makes it 2; uncached, each of the three asks adds one.
        std::size_t recordings[3];   // after two asks, then after a change and one ask
    };
    for (const Case& c : {Case{"cached", true, {1, 1, 2}}, Case{"not cached", false, {1, 2, 3}}}) {
        SCOPED_TRACE(c.name);
        // The preference is on only while the source is installed, which takes it over into
        // cacheTextMovies. It is switched off again straight after, so it does not carry over into
        // other tests.
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"CacheTextMiniSwfs", c.cache);
        InstallStageRequests(manager, doc);
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"CacheTextMiniSwfs", false);
        CStagePlayer* player = manager.GetPlayer(true);
        ASSERT_NE(player, nullptr);
        // Fetched after installing, since each round expects the recording count to start over:
        // the second round also wants 1 after its first ask.
        auto* source = dynamic_cast<SketchDocRequestSource*>(manager.requestSource.get());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->cacheTextMovies, c.cache);
        source->assumeActiveView = true;
        CPicText* text = AddText(c.cache ? u"Kept" : u"Made", 200);
        const std::string url = "text:" + std::to_string(player->Memory().GetStagePlayerIDForPicObj(text));
        auto ask = [&] {
            unsigned long length = 0;
            const void* bytes = player->QXA_RequestUrlBytes(url.c_str(), length);
            return bytes ? std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(bytes),
                                                     static_cast<const std::uint8_t*>(bytes) + length)
                         : std::vector<std::uint8_t>{};
        };
        const std::vector<std::uint8_t> first = ask();
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(source->textRecordings, c.recordings[0]);
        // In the uncached round this compares two separate recordings, so recording an unchanged
        // text must give the same bytes each time.
        EXPECT_EQ(ask(), first);
        EXPECT_EQ(source->textRecordings, c.recordings[1]);
        const std::u16string more = u"er";
        // The text keeps its id and so its URL; a movie kept by id alone would now be out of date.
        text->InsertValidWideChars(more.c_str(), int(more.size()), text->glyphs[0].styleIndex);
        text->InvalChars(0, 0xffff);
        text->Compose(false);
        const std::vector<std::uint8_t> changed = ask();
        EXPECT_FALSE(changed.empty());
        EXPECT_NE(changed, first) << "the changed text's own movie";
        EXPECT_EQ(source->textRecordings, c.recordings[2]);
        player->Memory().RemoveStagePlayerIDMappingForPicObj(text);
    }
}

// Relative requests are resolved against the published movie when the
// publish settings name it, and still served only from the document's folder.
TEST_F(TextScene, RelativeRequestsFollowThePublishedMovieWithinTheDocumentsFolder)
{
    // mkdtemp writes the final name into this array, so it must be writable and cannot be a
    // pointer to a literal.
    char pattern[] = "/tmp/kesto-published-XXXXXX";
    const std::filesystem::path root(::mkdtemp(pattern));
    const std::filesystem::path folder = root / "doc";
    std::filesystem::create_directories(folder / "out");
    std::filesystem::create_directories(root / "elsewhere");
    // Three files share one name but differ in content, so the text that comes back tells which
    // folder a request was resolved against.
    std::ofstream(folder / "data.txt") << "beside the document";
    std::ofstream(folder / "out" / "data.txt") << "beside the movie";
    std::ofstream(root / "elsewhere" / "data.txt") << "outside";
    doc.SetPathName(CString::FromUtf8((folder / "movie.ksa").string()).GetString(), false);
    SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
    SketchDocRequestSource source(doc, manager);
    source.assumeActiveView = true;
    // Declared after the source it points to, so it is destroyed before it.
    StageRequestServer server;
    server.SetSource(&source);
    // Asks the server directly, without a player. A refused request leaves the output empty and
    // reads as "".
    auto read = [&] {
        StageUrlRequest request;
        request.type = StageRequestKind::kRelativePath;
        request.path = CString(u"data.txt");
        std::vector<std::uint8_t> out;
        server.Record(request, out);
        return std::string(out.begin(), out.end());
    };
    EXPECT_EQ(read(), "beside the document");
    doc.AddProfile(CString(u"Default"));
    doc.SetCurrentProfileName(CString(u"Default"));
    // Loads the stored settings before changing the movie's name, so that saving keeps the rest.
    // Both the general and the format's own default-name switch are turned off along with setting
    // the name.
    auto publishTo = [&](const std::filesystem::path& movie) {
        CPubFormatsProperties formats;
        formats.Init(&doc);
        formats.Load();
        formats.defaultNames = false;
        formats.defaultName[CPubFormatsProperties::kSwf] = false;
        formats.fileName[CPubFormatsProperties::kSwf] = CString::FromUtf8(movie.string());
        formats.Save();
    };
    publishTo(folder / "out" / "movie.swf");
    EXPECT_EQ(read(), "beside the movie");
    // A data.txt does exist beside this movie, so the empty answer below means the request was
    // refused, not that the file was missing. It also shows there is no falling back to the file
    // beside the document.
    publishTo(root / "elsewhere" / "movie.swf");
    EXPECT_EQ(read(), "") << "outside the document's folder";
    // With an error code passed in, a failed clean-up is reported there instead of being thrown.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace
