// The application object's methods on document files (publishing, profiles,
// compiler paths, versions, copying library items) and its debugging
// methods, through scripts in the host, on documents saved by the test.
#include <filesystem>
#include <fstream>
#include <tuple>

#include "AppFramework/FileKinds.h"
#include "AppFramework/SketchDoc.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Interp/tests/KestoScriptCases.h"
#include "Library/LibraryController.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Preferences/KSPreferences.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "Utility/URI.h"
#include "Utility/tests/PlayerWarningRecorder.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "nubraui/clipboard/Clipboard.h"
#include "revozodod/FileSupport.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

// Drives the ks object by running script strings and comparing each result, or the text of the
// error it throws, with an expected string. Tests that need files write them into m_folder and
// bind their URIs to script names with Define before the scripts use them. Documents in the open
// list stand for those open in the program: the callback installed in SetUp reads that list at
// each call, so a document opened midway through a test is seen by the next script. Cases in one
// list run against shared state, so in several tests a later case relies on what an earlier one
// did.
class KestoDocumentFilesTest : public ScriptCaseTest {
protected:
    void SetUp() override
    {
        ScriptCaseTest::SetUp();
        ObjectStoreClassInit();
        JSObjKesto::AppServices services;
        // The callback captures the fixture and hands out raw pointers, while ownership stays with
        // the open list. It must therefore not outlive that list's contents.
        services.openDrawings = [this] {
            std::vector<CSketchDoc*> out;
            for (auto& doc : open)
                out.push_back(doc.get());
            return out;
        };
        JSObjKesto::SetAppServices(std::move(services));
    }
    void TearDown() override
    {
        // The services are replaced by empty ones before the documents are destroyed, so nothing
        // can ask for open drawings while the list is being emptied.
        JSObjKesto::SetAppServices({});
        open.clear();
        ScriptCaseTest::TearDown();
    }
    // A saved drawing with one profile, "Default".
    fs::path SaveDocument(const std::string& name, int saveAs = 0)
    {
        const fs::path path = m_folder / name;
        CSketchDoc doc(0);
        EXPECT_TRUE(doc.OnNewDocument());
        doc.FreeTransactions(0);
        doc.AddProfile(CString(u"Default"));
        if (saveAs)
            doc.SetKsaVersionForSaveAs(saveAs);
        EXPECT_TRUE(doc.OnSaveDocument(CString::FromUtf8(path.string()).GetString()));
        return path;
    }
    // Opens a saved file and enters it in the list that the openDrawings callback reports. The
    // returned pointer is owned by that list; it stays valid when more documents are opened, since
    // the list holds unique pointers, and ends with TearDown.
    CSketchDoc* OpenInWindow(const fs::path& path)
    {
        auto doc = std::make_unique<CSketchDoc>(0);
        EXPECT_TRUE(doc->OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        // The path is set explicitly after loading, so that the open document can be matched with
        // the file URI that a script passes.
        doc->SetPathName(CString::FromUtf8(path.string()), false);
        open.push_back(std::move(doc));
        return open.back().get();
    }
    std::vector<std::unique_ptr<CSketchDoc>> open;
};

TEST_F(KestoDocumentFilesTest, PublishingChecksItsListsAndPublishesWithTheChosenProfile)
{
    const fs::path movie = SaveDocument("movie.ksa");
    const fs::path other = SaveDocument("other.ksa");
    std::ofstream(m_folder / "notes.txt") << "x";
    Define(u"movie", URIOf(movie));
    Define(u"other", URIOf(other));
    Define(u"notes", URIOf(m_folder / "notes.txt"));
    // Each refusal differs in kind: two files with no list of profiles, a missing file, a file
    // that is no document, a profile URI that cannot be used, and null for a list all throw. A
    // profile name the document does not have only returns false.
    ExpectCases({
        {u"ks.publishDocument('', '', [movie, other])", u"error: Number of files and publish profiles must match."},
        {u"ks.publishDocument('file:///nope.ksa')", u"error: Cannot find file file:///nope.ksa."},
        {u"ks.publishDocument(notes)",
         (u"error: The ks.publishDocument() API can only publish Kesto documents: " + URIOf(m_folder / "notes.txt") +
          u".")
             .Str()},
        {u"ks.publishDocument(movie, 'No such profile')", u"false"},
        {u"ks.publishDocument(movie, '', [movie], ['file:///nope.xml'])", u"error: Invalid URI: file:///nope.xml."},
        {u"ks.publishDocument(movie, '', null)", u"error: publishDocument: Argument number 3 is invalid."},
    });
    EXPECT_FALSE(fs::exists(m_folder / "movie.swf")) << "nothing is written for an unknown profile";
    EXPECT_EQ(Try(u"ks.publishDocument(movie)").ToUtf8(), "true");
    EXPECT_TRUE(fs::exists(m_folder / "movie.swf"));
    // Two files with two profile entries pass the count check that the first case above failed.
    // movie.swf is already there from the single publish, so other.swf is what proves that the
    // list was worked through to its second entry.
    EXPECT_EQ(Try(u"ks.publishDocument('', '', [movie, other], ['', ''])").ToUtf8(), "true");
    EXPECT_TRUE(fs::exists(m_folder / "other.swf"));
}

TEST_F(KestoDocumentFilesTest, AnOpenModifiedDocumentPublishesWithItsChangesAndKeepsItsProfile)
{
    const fs::path path = SaveDocument("open.ksa");
    CSketchDoc* doc = OpenInWindow(path);
    // Unsaved: a second profile writing its movie elsewhere, while the
    // first stays current.
    CString first;
    // The name is read before the duplicate is made, because the writes below name no profile and
    // go to whichever is current. Setting the first one back afterwards leaves the new settings in
    // "Elsewhere" alone.
    doc->GetCurrentProfileName(first);
    doc->DupeProfile(CString(u"Elsewhere"));
    doc->WritePublishProfileString(u"PublishFormatProperties", u"kestoFileName", CString(u"elsewhere.swf"));
    doc->WritePublishProfileInt(u"PublishFormatProperties", u"kestoDefaultName", 0);
    doc->WritePublishProfileInt(u"PublishFormatProperties", u"defaultNames", 0);
    doc->SetCurrentProfile(first);
    Define(u"doc", URIOf(path));
    EXPECT_EQ(Try(u"ks.publishDocument(doc, 'Elsewhere')").ToUtf8(), "true");
    // The file on disk has no such profile, so this output can only come from the open document's
    // unsaved state. The bare file name ends up in the document's own folder.
    EXPECT_TRUE(fs::exists(m_folder / "elsewhere.swf"));
    CString now;
    doc->GetCurrentProfileName(now);
    EXPECT_EQ(now, first);
    // The profile's text is the stored one: the file knows no "Elsewhere".
    const CString stored = Try(u"ks.exportPublishProfileString(doc, 'Elsewhere')");
    // Find gives a negative number when the text is absent: the result is a profile, but without
    // the unsaved file name. Asking for the unknown "Elsewhere" gives the same text as naming no
    // profile at all.
    EXPECT_GE(stored.Find(u"<kesto_profile"), 0) << stored.ToUtf8();
    EXPECT_LT(stored.Find(u"elsewhere.swf"), 0);
    EXPECT_EQ(Try(u"ks.exportPublishProfileString(doc)"), stored);
}

TEST_F(KestoDocumentFilesTest, ThePlayerWarningIsAskedForWithTheScriptsArguments)
{
    // The recorder has to exist before the first script runs, as the checks read the warnings from
    // its posted list.
    playerwarningtest::PlayerWarningRecorder warnings;
    // Arguments are checked by type and not converted: the string '10' and the fraction 1.5 are
    // both refused where a whole number is wanted. Seven arguments are the minimum, so six fail on
    // their count.
    ExpectCases({
        {u"ks.showPlayerWarningDialog('10', 0, true, 3, 0, true, 'Filters')",
         u"error: showPlayerWarningDialog: Argument number 1 is invalid."},
        {u"ks.showPlayerWarningDialog(10, 1.5, true, 3, 0, true, 'Filters')",
         u"error: showPlayerWarningDialog: Argument number 2 is invalid."},
        {u"ks.showPlayerWarningDialog(10, 0, true, 3, 'x', true, 'Filters')",
         u"error: showPlayerWarningDialog: Argument number 5 is invalid."},
        {u"ks.showPlayerWarningDialog(10, 0, true, 3, 0, true)",
         u"error: Wrong number of arguments passed to function \"showPlayerWarningDialog\"."},
    });
    EXPECT_TRUE(warnings.posted.empty()) << "a refused call shows no warning";
    ExpectCases({
        {u"ks.showPlayerWarningDialog(10, 0, false, 3, 0, true, 'Filters')", u"undefined"},
        {u"ks.showPlayerWarningDialog(11, 12, true, 2, 3, false, '', false, true)", u"undefined"},
    });
    // A fatal check, because the two entries are indexed right after it.
    ASSERT_EQ(warnings.posted.size(), 2u);
    const playerwarningtest::PostedWarning& first = warnings.posted[0];
    EXPECT_EQ(std::make_tuple(first.minPlayer, first.maxPlayer, first.playerMet, first.minScript, first.maxScript,
                              first.scriptMet),
              std::make_tuple(10, 0, false, 3, 0, true));
    EXPECT_EQ(first.featureName, CString(u"Filters"));
    // The defaults: the settings button offered, no application runtime;
    // a named feature is named in the message, never queried.
    EXPECT_TRUE(first.showSettingsButton);
    EXPECT_FALSE(first.runtimeTarget);
    EXPECT_TRUE(first.nameFeature);
    EXPECT_FALSE(first.queryFeature);
    // The eighth and ninth arguments override the defaults: false removes the settings button and
    // true sets the runtime target. With the feature name left empty, nameFeature turns false as
    // well.
    const playerwarningtest::PostedWarning& second = warnings.posted[1];
    EXPECT_EQ(std::make_tuple(second.minPlayer, second.maxPlayer, second.playerMet, second.minScript,
                              second.maxScript, second.scriptMet),
              std::make_tuple(11, 12, true, 2, 3, false));
    EXPECT_TRUE(second.featureName.IsEmpty());
    EXPECT_FALSE(second.showSettingsButton);
    EXPECT_TRUE(second.runtimeTarget);
    EXPECT_FALSE(second.nameFeature);
    EXPECT_FALSE(second.queryFeature);
}

TEST_F(KestoDocumentFilesTest, TheEncoderErrorShowsTheMessageOfItsNumber)
{
    // An empty text fails without a message of its own: the run ends with
    // the host's text for a failure, nothing caught.
    EXPECT_EQ(Try(u"ks.showEncoderError('')"), CString(u"While executing test.jsks, a JavaScript error occurred.\n"
                                                       u"Open a Kesto document (KSA) before running this script."));
    // Drops whatever the failed run above has shown, so that the emptiness check below covers just
    // the cases in between.
    m_alerts.boxes.clear();
    ExpectCases({
        {u"ks.showEncoderError()", u"error: Wrong number of arguments passed to function \"showEncoderError\"."},
        {u"ks.showEncoderError('a.mov')", u"undefined"},
        {u"ks.showEncoderError('a.mov|')", u"undefined"},
        {u"ks.showEncoderError('a.mov|0', true)", u"undefined"},
    });
    EXPECT_TRUE(m_alerts.boxes.empty()) << "no number or 0 shows nothing";
    const std::u16string frameRate =
        u"The frame rate of your KSA is not supported by\nCorvane Orvand. Please refer to the Corvane\nOrvand "
        u"documentation and change your\nKSA frame rate to a supported one or select \"Load\nexternal video with "
        u"playback component\" which\nsupports all frame rates.";
    // The argument is a file name and a number separated by a bar. The first number has a text of
    // its own, which names no file; -5 and 7 both get the general text, with the part before the
    // bar as the file's name.
    const struct {
        const char16_t* script;
        std::u16string shown;
    } shown[] = {
        {u"ks.showEncoderError('a.mov|-1609301516')", frameRate},
        {u"ks.showEncoderError('clip one.avi|-5')", u"The file clip one.avi could not be imported by Corvane Orvand."},
        {u"ks.showEncoderError('b.mov|7', false)", u"The file b.mov could not be imported by Corvane Orvand."},
    };
    for (const auto& c : shown) {
        // Cleared for each case, so that a count of one means this call showed exactly one box.
        m_alerts.boxes.clear();
        EXPECT_EQ(Try(c.script), CString(u"undefined")) << CString(c.script).ToUtf8();
        ASSERT_EQ(m_alerts.boxes.size(), 1u) << CString(c.script).ToUtf8();
        EXPECT_EQ(CString(m_alerts.boxes[0].text).ToUtf8(), CString(c.shown).ToUtf8()) << CString(c.script).ToUtf8();
    }
}

TEST_F(KestoDocumentFilesTest, CompilerPathsAndDocumentVersions)
{
    // Saved with 120 as its version, which getDocumentVersion reports below as 2.2.
    const fs::path package = SaveDocument("pkg.ksa", 120);
    const fs::path plain = SaveDocument("paths.ksa");
    // The content does not matter here: getCompilerPath turns this file down with its message
    // about Kesto documents, and the name differs from the accepted ones in its upper-case
    // extension.
    std::ofstream(m_folder / "capital.KSA") << "x";
    std::ofstream(m_folder / "junk.ksa") << "no document at all";
    Define(u"pkg", URIOf(package));
    Define(u"doc", URIOf(plain));
    Define(u"capital", URIOf(m_folder / "capital.KSA"));
    Define(u"junk", URIOf(m_folder / "junk.ksa"));
    Define(u"compound", URIOf(KESTO_COMPOUND_KSA));
    double declared = 0;
    // Makes sure that the saved package declares a readable version before the script's answer
    // about it is compared.
    ASSERT_TRUE(GetFileXksVersion(CString::FromUtf8(package.string()), declared, nullptr));
    // The spaces around the path are deliberate: the expected result ".;/global/src" shows them
    // trimmed and the global path joined after "." with a semicolon.
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"AS3 Package Paths", CString(u" /global/src "));
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"AS3 Library Paths", CString());
    // The order matters: resetAS3PackagePaths changes the stored preference, so the same query
    // gives ".;/global/src" before it and "." after it. With the third argument true, the last
    // case gets the path of the document's folder instead of a relative one.
    ExpectCases({
        {u"ks.getDocumentVersion(pkg)", u"2.2"},
        {u"ks.getDocumentVersion(junk)", u"0"},
        {u"ks.getDocumentVersion(compound)", u"0"},
        {u"ks.getCompilerPath(doc, 'Source', false, false)", u""},
        {u"ks.getCompilerPath(doc, 'library', false, false)", u""},
        {u"ks.getCompilerPath(capital, 'source', false, false)",
         u"error: The ks.getCompilerPath() API only works with Kesto documents: " +
             CString::FromUtf8((m_folder / "capital.KSA").string()).Str() + u"."},
        {u"ks.getCompilerPath(doc, 'source', false, true)", u".;/global/src"},
        {u"ks.resetAS3PackagePaths(); ks.getCompilerPath(doc, 'source', false, true)", u"."},
        {u"ks.getCompilerPath(doc, 'source', true, false)", CString::FromUtf8(m_folder.string()).Str()},
    });
}

TEST_F(KestoDocumentFilesTest, CopyingALibraryItemOfAFileTakesTheStoredItem)
{
    // The application's clipboard format, as the program installs it.
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    // The example's file as stored, in a copy of its own.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Media", m_folder / "Media", fs::copy_options::recursive);
    Define(u"media", URIOf(m_folder / "Media" / "Media.xks"));
    // A marker on the clipboard: finding the same text after the refused and failed copies shows
    // that they left the clipboard alone.
    nubraui::clipboard::PutText(u"before");
    // An empty item name and a missing file throw, while an item that the library does not have
    // only returns false.
    ExpectCases({
        {u"ks.copyLibraryItem(media, '')", u"error: copyLibraryItem: Argument number 2 is invalid."},
        {u"ks.copyLibraryItem('file:///nope.ksa', '')", u"error: Cannot find file /nope.ksa."},
        {u"ks.copyLibraryItem(media, 'Nothing here')", u"false"},
    });
    std::u16string text;
    EXPECT_TRUE(nubraui::clipboard::GetText(text));
    EXPECT_EQ(CString(text).ToUtf8(), "before");
    EXPECT_EQ(Try(u"ks.copyLibraryItem(media, 'Car')").ToUtf8(), "true");
    EXPECT_TRUE(nubraui::clipboard::HasData("Kesto11Picture"));
}

TEST_F(KestoDocumentFilesTest, BreakpointsAndDebugSessions)
{
    // Takes the place of the debugger's service and records the calls made to it. It is created
    // before any script runs, so the list compared at the end covers the whole test.
    vrextest::DebuggerStandIns standIns;
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    fs::create_directories(m_folder / "src");
    std::ofstream(m_folder / "src" / "Main.as") << "package {}";
    Define(u"main", URIOf(m_folder / "src" / "Main.as"));
    // The same file spelled with a detour through "..", to check that breakpoints set under either
    // spelling are kept together.
    Define(u"other", u"file://" + CString::FromUtf8((m_folder / "src" / ".." / "src" / "Main.as").string()));
    // The session cases form one sequence. Ports 0 and 65536 lie just outside the accepted range
    // and fail like a missing port. Once 7935 is accepted, a remote session is refused until
    // endDebugSession, and a second remote session is refused until endRemoteDebugSession. Moving
    // a case changes which error is due.
    ExpectCases({
        {u"ks.toggleBreakpoint(main, 3, true); ks.toggleBreakpoint(other, 3, true); ks.toggleBreakpoint(other, 7, true);"
         u" ks.toggleBreakpoint(main, 9, false)",
         u"undefined"},
        {u"ks.toggleBreakpoint('http://x/Main.as', 1, true)", u"error: Cannot find file ."},
        {u"ks.endDebugSession()", u"error: No debug session is in progress."},
        {u"ks.endRemoteDebugSession()", u"error: No remote debug session is in progress."},
        {u"ks.beginPortDebugSession()", u"error: A port must be specified."},
        {u"ks.beginPortDebugSession(0)", u"error: A port must be specified."},
        {u"ks.beginPortDebugSession(65536)", u"error: A port must be specified."},
        {u"ks.beginPortDebugSession(7935)", u"undefined"},
        {u"ks.beginRemoteDebugSession()", u"error: A debug session is already in progress."},
        {u"ks.endDebugSession(true)", u"undefined"},
        {u"ks.beginRemoteDebugSession(false)", u"undefined"},
        {u"ks.beginRemoteDebugSession(true)", u"error: A remote debug session is already in progress."},
        {u"ks.endRemoteDebugSession()", u"undefined"},
        {u"ks.showActionsPanel()", u"error: Wrong number of arguments passed to function \"showActionsPanel\"."},
    });
    std::set<int> lines;
    debugger->GetBreakPointsForFile(revozodod::filesupport::File(CString::FromUtf8((m_folder / "src" / "Main.as").string()).Str()),
                                    lines);
    EXPECT_EQ(lines, (std::set<int>{3, 7}));
    EXPECT_FALSE(debugger->IsDebugSessionInProgress());
    EXPECT_FALSE(debugger->IsRemoteDebugSessionInProgress());
    EXPECT_FALSE(debugger->IsInUse());
    // The port session connects, the remote one waits, and only a session
    // that reached the service is disconnected.
    const std::string breakpoints = "<bps><fl n=\"" + (m_folder / "src" / "Main.as").string() +
                                    "\"><bp l=\"3\"/><bp l=\"7\"/></fl></bps>";
    EXPECT_EQ(standIns.calls, (std::vector<std::string>{"connect(7935, " + breakpoints + ")",
                                                        "start(wait, , , " + breakpoints + ", 18, debug)",
                                                        "disconnect"}));
}

}  // namespace
}  // namespace jstest
