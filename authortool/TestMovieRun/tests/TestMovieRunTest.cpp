// Test Movie's export: where the movie goes for each kind of publish
// settings, the compile messages around it, when it is not opened, and the
// browser's URL of a movie.
#include "Preferences/tests/UsageEventRecorder.h"
#include "TestMovieRun/TestMovieRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SWFExport/SwfTagCache.h"
#include "Utility/MasterHandlers.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/VayloSdkManager.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "orrin/Messaging.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The compile messages in order: "start", "stop" or "stop false".
class CompileWatch : public orrin::messaging::Listener<const ksacompiler::messaging::StartCompileMessage&>,
                     public orrin::messaging::Listener<const ksacompiler::messaging::StopCompileMessage&> {
public:
    // Both bases bring a ListenTo, so each call names its base; an unqualified call would be
    // ambiguous. Messages are recorded from construction on, so a watch has to exist before
    // TestMovie is called.
    CompileWatch()
    {
        orrin::messaging::Listener<const ksacompiler::messaging::StartCompileMessage&>::ListenTo(
            ksacompiler::messaging::GetStartCompileMessageBroadcaster());
        orrin::messaging::Listener<const ksacompiler::messaging::StopCompileMessage&>::ListenTo(
            ksacompiler::messaging::GetStopCompileMessageBroadcaster());
    }
    void ListenToMessage(const ksacompiler::messaging::StartCompileMessage&) override { seen.push_back("start"); }
    void ListenToMessage(const ksacompiler::messaging::StopCompileMessage& m) override
    {
        // The completed flag separates a finished compile from a cancelled one.
        seen.push_back(m.completed ? "stop" : "stop false");
    }
    std::vector<std::string> seen;
};

// A saved drawing "movie.ksa" in a folder of its own with the outputs on.
struct Movie {
    // The path set here makes TestMovie treat the document as saved, so the outputs go beside it
    // and not into the private folder. The switches are written to the document's profile, because
    // TestMovie loads its own settings from the document and never sees the formats object used
    // here.
    explicit Movie(const std::string& name, bool swf = true, bool swc = false)
        : folder(kestotest::ScratchFolder(name))
    {
        doc.OnNewDocument();
        doc.SetPathName(CString::FromUtf8((folder / "movie.ksa").string()).GetString(), false);
        doc.SetTitle(u"movie.ksa");
        doc.AddProfile(CString(u"Default"));
        CPubFormatsProperties formats;
        formats.Init(&doc);
        formats.Load();
        formats.enabled[CPubFormatsProperties::kSwf] = swf;
        formats.enabled[CPubFormatsProperties::kSwc] = swc;
        formats.enabled[CPubFormatsProperties::kHtml] = false;
        formats.Save();
        // A second object reads the settings back, which proves that they reached the document.
        // Without this check a lost switch would look like a failure of TestMovie.
        CPubFormatsProperties reread;
        reread.Init(&doc);
        reread.Load();
        EXPECT_EQ(reread.enabled[CPubFormatsProperties::kSwc], swc) << "the profile keeps the outputs";
        EXPECT_EQ(reread.enabled[CPubFormatsProperties::kSwf], swf) << "the profile keeps the outputs";
    }
    fs::path folder;
    CSketchDoc doc;
};

} // namespace

TEST(TestMovieRun, ASwfOnlyDocumentTestsBesideItselfBetweenTheCompileMessages)
{
    Movie m("testmovie-swf");
    CompileWatch watch;
    // Setting up the document may have marked it as changed, so the flag is cleared just before
    // the test.
    m.doc.SetModifiedFlag(false);
    kestotest::UsageEventRecorder usage;
    EXPECT_TRUE(TestMovie(nullptr, nullptr, &m.doc, false, false));
    // The format switches follow the fixed arguments that TestMovie logs (true for the SWF, then
    // four times false), not the outputs enabled in the profile. The empty middle part of the
    // first line matches the null passed as the second argument.
    const std::vector<std::string> logged = {"Sketch Command||TestMovie", "group Sketch Command||TestMovie",
                                             "  Publish SWF=true",
                                             "  Player Name=" + m.doc.GetPlayerVersionString(true).ToUtf8(),
                                             "  Publish HTML=false", "  Publish GIF=false", "  Publish PNG=false",
                                             "  Publish JPEG=false"};
    EXPECT_EQ(usage.Lines(), logged);
    EXPECT_FALSE(m.doc.IsModified()) << "testing changes nothing of the document";
    EXPECT_TRUE(fs::exists(m.folder / "movie.swf"));
    // Checked before the scene test below, which would add a second pair of messages.
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"start", "stop"}));

    // Test Scene: the scene's movie beside it.
    CDocumentPage* scene = m.doc.GetFirstPage();
    ASSERT_TRUE(scene);
    // The same document now goes through SceneMoviePath, and both movies end up side by side in
    // the folder.
    EXPECT_TRUE(TestMovie(nullptr, scene, &m.doc, false, false));
    EXPECT_TRUE(fs::exists(m.folder / ("movie_" + scene->GetName().ToUtf8() + ".swf")));
}

// (The SWC itself is written by the script 3 compiler, which these tests
// do not start.)
TEST(TestMovieRun, ASwcOnlyDocumentTestsInTheUsersOwnFolder)
{
    // With the SWF off and the SWC on, TestMovie redirects the movie even though the document has
    // a path.
    Movie m("testmovie-swc", false, true);
    EXPECT_TRUE(TestMovie(nullptr, nullptr, &m.doc, false, false));
    // The folder is kept for the whole process, so this call returns the one TestMovie has just
    // used.
    const fs::path own = testmovie::PrivateFolder().ToUtf8();
    EXPECT_TRUE(fs::exists(own / "movie.swf"));
    // The mask keeps the nine permission bits, so special mode bits cannot disturb the comparison
    // with 0700.
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(m.folder / "movie.swf"));
}

TEST(TestMovieRun, WithTheDebuggerInUseTheMovieIsExportedAndNotOpened)
{
    Movie m("testmovie-debug");
    // The debugger state belongs to a shared instance and would carry over into later tests. The
    // check that follows is an EXPECT, which does not leave the function, so a failure still
    // reaches the reset.
    CVrexDebugManager::Instance()->SetVREXInUse(true, nullptr);
    EXPECT_TRUE(TestMovie(nullptr, nullptr, &m.doc, true, false));
    CVrexDebugManager::Instance()->SetVREXInUse(false, nullptr);
    EXPECT_TRUE(fs::exists(m.folder / "movie.swf"));
}

TEST(TestMovieRun, NoDocumentTestsNothing)
{
    CompileWatch watch;
    // With neither view nor document, TestMovie returns before the start message, so the watch
    // stays empty.
    EXPECT_FALSE(TestMovie(nullptr, nullptr, nullptr, false, false));
    EXPECT_TRUE(watch.seen.empty());
}

TEST(TestMovieRun, SceneMoviePaths)
{
    const struct {
        const char16_t* path;
        // The second case shows that ".swf" counts only at the very end: "a.swf.bak" is kept whole
        // and gets "_Scene 1.swf" appended. The third has no extension and is treated the same
        // way.
        const char16_t* scene;
        const char16_t* want;
    } cases[] = {
        {u"/t/movie.swf", u"Scene 1", u"/t/movie_Scene 1.swf"},
        {u"/t/a.swf.bak", u"Scene 1", u"/t/a.swf.bak_Scene 1.swf"},
        {u"/t/movie", u"S", u"/t/movie_S.swf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testmovie::SceneMoviePath(c.path, c.scene), CString(c.want)) << CString(c.path).ToUtf8();
}

// Covers an equal path with a dot, a path that already differs and must come back unchanged, and
// an equal path without a dot, where the underscore goes to the end.
TEST(TestMovieRun, AMoviePathEqualToTheDocumentMovesOffIt)
{
    CString path(u"/t/movie.swf");
    EXPECT_TRUE(testmovie::AvoidDocumentPath(path, u"/t/movie.swf"));
    EXPECT_EQ(path, CString(u"/t/movie_.swf"));
    CString other(u"/t/other.swf");
    EXPECT_TRUE(testmovie::AvoidDocumentPath(other, u"/t/movie.swf"));
    EXPECT_EQ(other, CString(u"/t/other.swf"));
    CString noDot(u"/t/movie");
    EXPECT_TRUE(testmovie::AvoidDocumentPath(noDot, u"/t/movie"));
    EXPECT_EQ(noDot, CString(u"/t/movie_"));
}

TEST(TestMovieRun, RunKestoMovieInTheBrowserEscapesBlanksAndCommas)
{
    std::vector<std::string> launched;
    // The launcher holds a reference to the local vector, so it has to be removed before this test
    // returns.
    testmovie::SetBrowserLauncher([&](const CString& url) { launched.push_back(url.ToUtf8()); });
    RunKestoMovie(0, u"", u"/t/my movie, final.swf", false);
    RunKestoMovie(0, u"/t/page one.html", u"/t/movie.swf", false);
    // Mode 1 is neither the application nor the browser, so it launches nothing and the list below
    // has two entries for three calls.
    RunKestoMovie(1, u"/t/page.html", u"/t/movie.swf", false);
    testmovie::SetBrowserLauncher({});
    EXPECT_EQ(launched,
              (std::vector<std::string>{"file:///t/my%20movie%2C%20final.swf", "file:///t/page%20one.html"}));
}

TEST(TestMovieRun, ClearPublishCacheBeforeAnyPublishMakesAnEmptyCache)
{
    // The cache is shared by the process, so it is dropped first to get the state before any
    // publish. Peek looks without creating one, which the next check relies on.
    SwfTagCache::Terminate();
    ASSERT_FALSE(SwfTagCache::Peek());
    CSketchView::OnControlCleanAS2Cache();
    ASSERT_TRUE(SwfTagCache::Peek()) << "made";
    EXPECT_TRUE(SwfTagCache::Peek()->GetMemoryCache().Entries().empty());
}

namespace {

// Progress whose Cancel button is pressed at once.
class CancelledProgress : public kestoprocore::ui::ProgressIndicator {
public:
    using ProgressIndicator::ProgressIndicator;
    // Answers yes at the first poll, so the export is cancelled as soon as it asks.
    bool CheckCancelButton() override { return true; }
};

// The exporter's indicator is obtained through the installed factory, so replacing the factory is
// enough to cancel an export without touching TestMovie.
class CancellingFactory : public kestoprocore::ui::ProgressIndicatorFactory {
public:
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title,
                                                                                 unsigned options) override
    {
        return std::make_shared<CancelledProgress>(title, options);
    }
};

} // namespace

TEST(TestMovieRun, ACancelledExportEndsTheCompileUncompletedAndFails)
{
    Movie m("testmovie-cancel");
    CompileWatch watch;
    kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<CancellingFactory>());
    // The result is stored so that the factory can be taken out before the checks, and later tests
    // do not start out cancelled.
    const bool tested = TestMovie(nullptr, nullptr, &m.doc, false, false);
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    EXPECT_FALSE(tested);
    // One stop message is expected: the cancel branch sends the uncompleted one, and TestMovie
    // returns before the completed one.
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"start", "stop false"}));
    EXPECT_FALSE(fs::exists(m.folder / "movie.swf"));
}

// The user's own folder is made fresh (0700) and the exporter moves the
// finished movie into place: a link planted under the movie's name is
// replaced, and what it points at stays as it was.
TEST(TestMovieRun, AnUnsavedDocumentsMovieReplacesALinkInsteadOfWritingThroughIt)
{
    const fs::path folder = kestotest::ScratchFolder("testmovie-planted");
    const fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "victim";
    const fs::path own = testmovie::PrivateFolder().ToUtf8();
    // An empty folder would turn the path below into a relative one and plant the link in the
    // working directory.
    ASSERT_FALSE(own.empty());
    const fs::path movie = own / "planted.swf";
    // The private folder is shared by the tests of this process, and creating a link fails if the
    // name is taken. Removing a file that does not exist is not an error.
    fs::remove(movie);
    fs::create_symlink(victim, movie);
    // No path is set, so the document counts as unsaved. Its title "planted.ksa" leads TestMovie
    // to "planted.swf", exactly where the link waits.
    CSketchDoc doc;
    doc.OnNewDocument();
    doc.SetTitle(u"planted.ksa");
    doc.AddProfile(CString(u"Default"));
    EXPECT_TRUE(TestMovie(nullptr, nullptr, &doc, false, false));
    // Both checks are needed, because is_regular_file follows links and would also be true for a
    // link to victim.txt.
    EXPECT_FALSE(fs::is_symlink(movie));
    EXPECT_TRUE(fs::is_regular_file(movie));
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "victim");
}

// The document side of the SDK manager: a Vaylo target's SDK folder is
// recorded in the document's data.
TEST(TestMovieRun, TheSdkManagerRecordsATargetsSdkFolderInTheDocument)
{
    // Installed first, because the SDK folder reaches the document through the setSdkPath
    // callback.
    testmovie::InstallVayloSdkDocumentAccess();
    Movie m("testmovie-sdk-path");
    tarvel::VayloSdkManager::PlayerTargets targets;
    targets.list = [] {
        return std::vector<tarvel::VayloSdkManager::PlayerTarget>{
            {CString(u"CorvaneVaylo_9"), true, CString(u"9.0.0.1")}};
    };
    auto previous = tarvel::VayloSdkManager::SetPlayerTargets(targets);
    tarvel::VayloSdkManager sdks(CString(u"/nowhere"), CString::FromUtf8(m.folder.string()));
    ASSERT_TRUE(sdks.AddOneSdk(CString(u"9.0.0.1"), CString(u"/SDKs/V9")));
    EXPECT_TRUE(sdks.AddSdkPathToDocument(&m.doc, CString(u"CorvaneVaylo_9")));
    // The target list is shared by all managers, so the earlier one is put back before the
    // recorded item is examined.
    tarvel::VayloSdkManager::SetPlayerTargets(previous);
    // The cast gives null both when the item is missing and when it is of another type, so one
    // check covers both.
    const auto* item =
        dynamic_cast<const CStringPersistentData*>(m.doc.GetPersistentData()->GetDataItem(u"com.vaylo.sdk.path"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetValue(), CString(u"/SDKs/V9"));
}
