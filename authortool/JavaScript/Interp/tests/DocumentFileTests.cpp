// The Document's saving, closing, testing and debugging methods, its
// exports and imports, its mobile settings, player version and swatch
// themes, and its publish profiles, through the script engine on a small
// document shown in a stage view.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "AppFramework/EncoderPreset.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "ImportExport/VideoImport.h"
#include "JavaScript/Interp/JSDeferClose.h"
#include "JavaScript/Interp/JSObjDocumentFile.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/PersistentData.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "SWFExport/SizeReport.h"
#include "TestMovie/ConnectedDevices.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/URI.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

class DocumentFileTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        // The tests that export or write settings need a current profile. One is added only when
        // the document came without any, so an existing list keeps its count and its current
        // entry.
        if (doc->GetTotalProfiles() == 0) {
            doc->AddProfile(CString(u"Default"));
            doc->SetCurrentProfileName(CString(u"Default"));
        }
        // These two calls come after the profile is added, so whatever the set-up changed counts
        // neither as a modification nor as an undo step. Tests rely on isModified() starting false
        // and Steps() starting empty.
        doc->SetModifiedFlag(false);
        doc->FreeTransactions(0);
        std::unique_ptr<ksadocmodel::DeferCloseFactory> factory = std::make_unique<JSDeferCloseFactory>();
        ksadocmodel::SetDeferCloseFactory(factory);
        JSDeferClose::Actions actions;
        // The recorded flag is the reverse of the script's argument: close(false) arrives here as
        // true, and close() as false.
        actions.close = [this](CSketchDoc* d, bool force) {
            closes.push_back(force);
            JSDeferClose::ClearDeferredClose(d);
        };
        actions.revert = [this](CSketchDoc*) { ++reverts; };
        JSDeferClose::SetActions(std::move(actions));
        JSObjDocument::FileServices services;
        // The dialog always answers as cancelled. The path is recorded as it comes in, which is
        // the name the dialog would start from.
        services.browseForExportFile = [this](CString& path, const char* title, const char*, const char*) {
            browsed.push_back(path);
            browseTitles.push_back(title);
            return false;
        };
        // The flag is read at each call, so a test can turn compiler errors on and off between two
        // exports.
        services.compilerErrorsExist = [this] { return compilerErrors; };
        services.clearCompilerErrors = [this] { ++clears; };
        services.setSourceAppOfActiveMovie = [this](const CString& app) { sourceApps.push_back(app); };
        JSObjDocument::SetFileServices(std::move(services));
    }
    void TearDown() override
    {
        JSObjDocument::SetFileServices({});
        JSObjKesto::SetAppServices({});
        JSDeferClose::SetActions({});
        std::unique_ptr<ksadocmodel::DeferCloseFactory> none;
        ksadocmodel::SetDeferCloseFactory(none);
        // The closing test makes this document the active one, so the host must let go of it
        // before the base class takes the fixture down.
        Host().SetActiveDocument(nullptr);
        CSketchView::SetTestMovieRunner({});
        StageDocumentTest::TearDown();
    }
    // Runs the script as it stands, without catching its errors. Use it when the outcome itself
    // matters, or when the script's value does not; Try hides a thrown error in its text.
    CString Run(const std::u16string& script, int* outcome = nullptr)
    {
        return RunScript(script, u"file.jsks", outcome);
    }
    // The value as text, or "error: " and the message.
    CString Try(const std::u16string& script)
    {
        // The script is passed as a quoted literal to a direct eval, so it sees d and may hold
        // several statements: the value of the last one becomes the text. Since a thrown error
        // also comes back as text, a test compares successes and failures in the same way. A
        // failure that stops the whole script does not reach the catch.
        return Run(u"var d = document; try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    std::u16string URI(const fs::path& path)
    {
        CURI uri;
        uri.LocalPathToURI(CString(path.u16string()));
        return uri.ToString().Str();
    }
    // The file URI of a name in the test's folder, quoted for a script.
    std::u16string Arg(const std::string& name) { return u"'" + URI(m_folder / name) + u"'"; }
    // Walks from the current undo step through m_older, so the newest step is at index 0.
    std::vector<CString> Steps()
    {
        std::vector<CString> names;
        for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older)
            names.push_back(t->m_descriptor.GetUndoString());
        return names;
    }

    // One entry for each close that was carried out, not for each one requested; the value is the
    // force flag.
    std::vector<bool> closes;
    int reverts = 0;
    // The path each export dialog was opened with, at the same index as its title in browseTitles.
    std::vector<CString> browsed;
    std::vector<std::string> browseTitles;
    bool compilerErrors = false;
    int clears = 0;
    std::vector<CString> sourceApps;
};

TEST_F(DocumentFileTest, SavingAsksTheApplicationOnlyForAModifiedDocumentItMaySave)
{
    std::vector<CString> saves;
    JSObjKesto::AppServices app;
    // Refusing the save leaves the document modified, which the later steps of this test depend
    // on.
    app.saveSpecificDocIfModified = [&](CSketchDoc*, const CString& path) {
        saves.push_back(path);
        return false;  // the Save As dialog was cancelled
    };
    JSObjKesto::SetAppServices(std::move(app));

    EXPECT_EQ(Try(u"[d.isModified(), d.save(), d.save(false)].join()"), CString(u"false,false,false"));
    EXPECT_TRUE(saves.empty()) << "an unchanged document is not written, even untitled";
    doc->SetModifiedFlag(true);
    EXPECT_EQ(Try(u"[d.isModified(), d.save(false)].join()"), CString(u"true,false"));
    EXPECT_TRUE(saves.empty()) << "no dialog for an untitled document without save-as";
    EXPECT_EQ(Try(u"d.save()"), CString(u"false"));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_TRUE(saves[0].IsEmpty()) << "an untitled document's own save asks for its name";

    // The earlier output is dropped so that the message found below must come from this call.
    m_output.text_.clear();
    EXPECT_EQ(Try(u"typeof d.saveAndCompact()"), CString(u"undefined"));
    EXPECT_NE(m_output.text_.find(u"The 'saveAndCompact' JS API has been deprecated."), std::u16string::npos);
    // The document is still modified at this point, so an unchanged count shows that
    // saveAndCompact does not pass through the save service at all.
    EXPECT_EQ(saves.size(), 1u);
}

TEST_F(DocumentFileTest, ClosingItsOwnDocumentWaitsForTheRunAndHappensOnce)
{
    doc->SetModifiedFlag(true);
    // A command's run is an edit of its document: the requests wait for its
    // end, and the script runs on.
    Host().SetActiveDocument(doc.get());
    CString result;
    // RunCommand is used instead of Run because it wraps the script in an edit, which is what
    // makes the requests wait. The returned text proves that the statements after them were still
    // executed.
    ASSERT_EQ(Host().RunCommand(u"document.close(false); document.close(true); document.revert(); 'ran on'",
                                (m_folder / "close.jsks").u16string(), &result, true),
              scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"ran on"));
    ASSERT_EQ(closes.size(), 1u) << "two requests close the document once";
    EXPECT_TRUE(closes[0]) << "with the first call's choice: without asking";
    EXPECT_EQ(reverts, 0) << "a revert asked after the close is dropped";
    // Outside an edit a close happens at once.
    EXPECT_EQ(Run(u"document.close(); typeof document.revert()"), CString(u"undefined"));
    ASSERT_EQ(closes.size(), 2u);
    // close() without an argument leaves room to ask about changes, so the force flag is false.
    EXPECT_FALSE(closes[1]);
    EXPECT_EQ(reverts, 1);
}

TEST_F(DocumentFileTest, DebuggingAndTelemetrySwitches)
{
    EXPECT_EQ(Try(u"[d.getDebugForSwf(), d.getTelemetryForSwf()].join()"), CString(u"false,false"));
    // The second argument false keeps the switch from marking the document: the setting changes,
    // yet isModified() stays false.
    EXPECT_EQ(Try(u"[d.setDebugForSwf(true, false), d.getDebugForSwf(), d.isModified()].join()"),
              CString(u"true,true,false"));
    signed char found = 0;
    // The switch is stored as an integer in the publish profile. The found flag separates a stored
    // value from the default 0 that was passed in.
    EXPECT_EQ(doc->GetPublishProfileInt(u"Vector", u"Debugging Permitted", 0, &found), 1);
    EXPECT_TRUE(found);
    // Without the second argument the same call does mark the document as modified.
    EXPECT_EQ(Try(u"[d.setDebugForSwf(false), d.getDebugForSwf(), d.isModified()].join()"),
              CString(u"true,false,true"));
    // A modified document stays modified whatever the switch says.
    EXPECT_EQ(Try(u"d.setDebugForSwf(true, false); d.isModified()"), CString(u"true"));
    // A stored 2 also reads as on, so the getter must not be narrowed to a comparison with 1.
    doc->WritePublishProfileInt(u"Vector", u"EnableTelemetry", 2);
    EXPECT_EQ(Try(u"d.getTelemetryForSwf()"), CString(u"true"));
}

TEST_F(DocumentFileTest, APublishSettingOfADocumentWithoutAProfileIsKept)
{
    // A new document gets no profile while no player is installed; a
    // script's setting must still be kept, under a profile of the default
    // name, and not be dropped behind a successful answer.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"d.setDebugForSwf(true); d.getDebugForSwf()", u"true"},
        {u"d.docClass = 'Main'; d.docClass", u"Main"},
        {u"d.as3ExportFrame = 5; d.as3ExportFrame", u"5"},
        {u"d.exportSWC = true; d.exportSWC", u"true"},
        {u"d.as3StrictMode = false; d.as3StrictMode", u"false"},
        {u"d.sourcePath = 'src'; d.sourcePath", u"src"},
    };
    for (const auto& c : cases) {
        // The profiles are removed for each case, because the profile that one case creates would
        // otherwise serve the next and hide a setter that creates none.
        doc->DeleteAllProfiles();
        ASSERT_EQ(doc->GetTotalProfiles(), 0);
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
        // Exactly one profile means that the setter created it and the getter after it did not add
        // another.
        EXPECT_EQ(doc->GetTotalProfiles(), 1) << CString(c.script).ToUtf8();
        CString name;
        doc->GetCurrentProfileName(name);
        EXPECT_EQ(name, CSketchDoc::DefaultProfileName());
    }
}

TEST_F(DocumentFileTest, ConnectedDevicesKeepTheSelectionWhileItIsListed)
{
    testmovie::ConnectedDevices& devices = testmovie::ConnectedDevices::Instance();
    // The device list is a single shared instance, so it is emptied both before and after the
    // test.
    devices.Clear();
    int rebuilt = 0;
    devices.SetMenuRebuild([&] { ++rebuilt; });
    // The selection 'c' is not in the list that follows, so the update to 'a:b' falls back to the
    // first entry, 'a'.
    devices.SelectDevice(CString(u"ios"), CString(u"c"));
    EXPECT_EQ(Try(u"d.updateConnectedDevices('a:b', 'ios'); d.getSelectedDevice('ios')"), CString(u"a"));
    // Now 'a' is selected but not listed, and the choice moves to 'x'. The empty entry between the
    // two colons does no harm.
    EXPECT_EQ(Try(u"d.updateConnectedDevices('x::b', 'ios'); d.getSelectedDevice('ios')"), CString(u"x"));
    devices.SelectDevice(CString(u"ios"), CString(u"b"));
    EXPECT_EQ(Try(u"d.updateConnectedDevices('b:z', 'ios'); d.getSelectedDevice('ios')"), CString(u"b"));
    // 'IOS' is not taken for 'ios', so the selection there stays 'b' although 'p' was sent. An
    // unknown type and a type without devices both answer with an empty string.
    EXPECT_EQ(Try(u"d.updateConnectedDevices('p', 'IOS'); [d.getSelectedDevice('ios'), d.getSelectedDevice('x'),"
                  u" d.getSelectedDevice('android')].join('|')"),
              CString(u"b||"));
    // Four updates were made and two devices selected since the counter was attached, so selecting
    // a device does not rebuild the menu.
    EXPECT_EQ(rebuilt, 4) << "every update rebuilds the menu, a type it does not know too";
    // The callback refers to a local variable and has to be removed before the test returns.
    devices.SetMenuRebuild({});
    devices.Clear();
}

TEST_F(DocumentFileTest, TestMovieRaisesTheEmulatorFlagOnlyForTheEmulatorTarget)
{
    std::vector<bool> flags;
    std::vector<std::pair<int, int>> switches;
    CSketchView::SetTestMovieRunner([&](CSketchView*, CDocumentPage*, signed char abort, signed char clear) {
        // The flag has to be read inside the runner, because it is lowered again as soon as the
        // test movie returns.
        flags.push_back(PlayerManager::Instance()->IsDeviceEmulatorTest());
        switches.emplace_back(abort, clear);
        return true;
    });
    // Called without arguments, the movie neither aborts on errors nor keeps the old ones: this
    // gives the pair 0, 1. The second call below passes true, false and gives 1, 0.
    EXPECT_EQ(Try(u"typeof d.testMovie()"), CString(u"undefined"));
    // The target is read from this data item of the document, so setting it between the two runs
    // is what raises the flag for the second one.
    doc->AddPersistentDataItem(new CStringPersistentData(u"TestMovieChecked", u"QEM"));
    EXPECT_EQ(Try(u"typeof d.testMovie('Caller', true, false)"), CString(u"undefined"));
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
    EXPECT_EQ(switches, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    EXPECT_FALSE(PlayerManager::Instance()->IsDeviceEmulatorTest()) << "down after the test";
    // The first run named no calling application and so told none; only 'Caller' is recorded.
    EXPECT_EQ(sourceApps, std::vector<CString>{CString(u"Caller")});

    // Aborting on compiler errors that are there: no movie to tell.
    compilerErrors = true;
    Try(u"d.testMovie('Caller', true)");
    EXPECT_EQ(sourceApps.size(), 1u);
    // With the same errors present but no wish to abort, the movie is tested and its caller is
    // told.
    Try(u"d.testMovie('Other', false)");
    EXPECT_EQ(sourceApps.back(), CString(u"Other"));
}

TEST_F(DocumentFileTest, RuntimeLaunchesCheckTheirFilesAndChooseDebugOrRun)
{
    // The launch checks that all three files exist before it starts anything; their contents do
    // not matter to this test.
    const CString launcher = WriteFile("launcher", "#!/bin/sh\n");
    const CString runtime = WriteFile("runtime", "");
    const CString descriptor = WriteFile("app.xml", "<application/>");
    auto call = [&](const std::u16string& more) {
        return Try(u"d.debugVayloMovie(" + Quoted(launcher.Str()) + u", " + Quoted(runtime.Str()) + u", " +
                   Quoted(descriptor.Str()) + more + u")");
    };
    EXPECT_EQ(Try(u"d.debugVayloMovie('a')"),
              CString(u"error: Wrong number of arguments passed to function \"debugVayloMovie\"."));
    // An empty third argument counts as a missing one, so the answer is about the number of
    // arguments and not about a file.
    EXPECT_EQ(Try(u"d.debugVayloMovie('a', 'b', '')"),
              CString(u"error: Wrong number of arguments passed to function \"debugVayloMovie\"."));
    // The launcher exists and the runtime does not, so the message names the second path.
    const std::u16string missing = (m_folder / "none").u16string();
    EXPECT_EQ(Try(u"d.debugVayloMovie(" + Quoted(launcher.Str()) + u", " + Quoted(missing) + u", " +
                  Quoted(descriptor.Str()) + u")"),
              CString(u"error: Cannot find file " + missing + u"."));

    vrextest::DebuggerStandIns standIns;
    std::vector<std::string>& calls = standIns.calls;
    // A movie without ActionScript neither runs nor debugs.
    EXPECT_EQ(call(u", 'false'"), CString(u"2"));
    // The switch is compared without regard to letter case. The answers differ by mode: 1 for a
    // debug launch that did not succeed, 2 for a run that did not.
    EXPECT_EQ(call(u", 'TRUE'"), CString(u"1"));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse());
    // The launch record as the service gets it, of views whose documents the
    // debugger's compiler does not look at.
    struct ViewsWithoutCompiler : VrexViewServices {
    } views;
    VrexViewServices* const previous = CVrexDebugManager::SetViewServices(&views);
    EXPECT_EQ(call(u", 'TRUE'"), CString(u"1")) << "a debug run that received no debug data";
    ASSERT_EQ(calls.size(), 1u);
    // Searching backwards from position 0 is a test for a prefix: the record must begin with this
    // text. What follows it is checked separately.
    EXPECT_EQ(calls[0].rfind("start(launch, " + descriptor.ToUtf8() + ", , <bps></bps>, 18, debug, ", 0), 0u) << calls[0];
    // The answer 1 does not mean that nothing was started: the session is open and must be ended
    // before the next launch.
    EXPECT_TRUE(CVrexDebugManager::Instance()->IsInUse());
    CVrexDebugManager::Instance()->EndDebugSession(true);
    // Counting from the launcher as 1, 'false' is argument 4, 'profile' 5, 'pub' 6, 'sec' 7,
    // 'eight' 8, the number 7 is argument 9 and 'x10' is 10. The record below lists them in
    // another order, with the number last.
    EXPECT_EQ(call(u", 'false', 'profile', 'pub', 'sec', 'eight', 7, 'x10'"), CString(u"0"));
    // Another entry was recorded between the two launches, so the run's record is at index 2.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].rfind("start(launch, " + descriptor.ToUtf8() + ", , <bps></bps>, 18, run, ", 0), 0u) << calls[2];
    // Launcher, runtime, the movie's folder, then arguments 7, 5, 6, 8, the
    // number and 10 on.
    EXPECT_NE(calls[2].find(launcher.ToUtf8() + ", " + runtime.ToUtf8() + ", "), std::string::npos) << calls[2];
    EXPECT_NE(calls[2].find("/, sec, profile, pub, eight, x10, , , , , 7)"), std::string::npos) << calls[2];
    EXPECT_TRUE(CVrexDebugManager::Instance()->IsRunOnly());
    CVrexDebugManager::Instance()->EndDebugSession(true);
    EXPECT_EQ(call(u""), CString(u"1")) << "no switch debugs";
    EXPECT_NE(calls.back().find(", debug, "), std::string::npos) << calls.back();
    CVrexDebugManager::SetViewServices(previous);
}

TEST_F(DocumentFileTest, ASelectionOnlyCopyNeedsASelectionAndKeepsTheModifiedFlag)
{
    EXPECT_EQ(Try(u"d.saveAsCopy(" + Arg("part.ksa") + u", true)"),
              CString(u"error: 'saveAsCopy' requires a selection."));
    EXPECT_FALSE(doc->IsModified());
    // The selection is checked before anything is written, so the refused copy leaves no empty
    // file behind.
    EXPECT_FALSE(fs::exists(m_folder / "part.ksa"));

    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectAll();");
    // Drawing and selecting modified the document. Clearing the flag here lets the check after the
    // copy speak for the copy alone.
    doc->SetModifiedFlag(false);
    EXPECT_EQ(Try(u"d.saveAsCopy(" + Arg("part.ksa") + u", true)"), CString(u"true"));
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(fs::exists(m_folder / "part.ksa"));
    // The copy is a zip package; unzip tests its entries and exits with 0 only when they are
    // intact.
    EXPECT_EQ(std::system(("unzip -tq '" + (m_folder / "part.ksa").string() + "' >/dev/null").c_str()), 0);
    // A whole copy's package names its main file after itself, and nothing
    // of the writing is left beside either.
    EXPECT_EQ(Try(u"d.saveAsCopy(" + Arg("whole.ksa") + u")"), CString(u"true"));
    // The pattern is tied to the end of the listing line, so a longer name that merely contains
    // whole.xks somewhere does not match.
    EXPECT_EQ(std::system(("unzip -l '" + (m_folder / "whole.ksa").string() + "' | grep -q ' whole\\.xks$'").c_str()), 0);
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().find(".writing-"), std::string::npos) << entry.path();
}

TEST_F(DocumentFileTest, MovieExportsFollowTheirNameRules)
{
    fs::create_directories(m_folder / "out");
    // The extension is replaced, not added: movie.txt becomes movie.swf. Below, an upper-case .SWF
    // also ends up in lower case.
    EXPECT_EQ(Try(u"d.exportSWF(" + Arg("out/movie.txt") + u")"), CString(u"true"));
    EXPECT_TRUE(fs::exists(m_folder / "out" / "movie.swf"));
    EXPECT_EQ(clears, 1) << "the Compiler Errors panel is emptied first";
    EXPECT_EQ(Try(u"d.exportSWF(" + Arg("out/other.SWF") + u")"), CString(u"true"));
    EXPECT_TRUE(fs::exists(m_folder / "out" / "other.swf"));
    for (const auto& entry : fs::directory_iterator(m_folder / "out"))
        EXPECT_TRUE(entry.path().extension() == ".swf") << "nothing left beside: " << entry.path();

    // A missing folder is an error of the argument; the export does not create it.
    EXPECT_EQ(Try(u"d.exportSWF(" + Arg("none/movie.swf") + u")"),
              CString(u"error: exportSWF: Argument number 1 is invalid."));
    // The four backslashes here are two in the script and one in the path. A local path is refused
    // because the method wants a URI.
    EXPECT_EQ(Try(u"d.exportSWF('C:\\\\movie.swf')"), CString(u"error: Invalid URI: C:\\movie.swf."));
    EXPECT_EQ(Try(u"d.exportSWF()"), CString(u"undefined")) << "the cancelled dialog exports nothing";
    // A URI that is not a local file is handled like no argument at all: the dialog opens and is
    // cancelled. That accounts for the second title counted below.
    EXPECT_EQ(Try(u"d.exportSWF('http://example.com/movie.swf')"), CString(u"undefined"));
    ASSERT_EQ(browseTitles.size(), 2u);
    EXPECT_EQ(browseTitles[0], "$$$/IDS_SELECT_EXPORT=Select Publish Destination");
    EXPECT_FALSE(browsed[0].IsEmpty()) << "the dialog starts from the profile's movie";

    compilerErrors = true;
    // Both calls compile the same movie but report the errors differently: exportSWF answers
    // false, exportSWFPrivate 0.
    EXPECT_EQ(Try(u"[d.exportSWF(" + Arg("out/movie.swf") + u"), d.exportSWFPrivate(" + Arg("out/movie.swf") +
                  u")].join()"),
              CString(u"false,0"));
    compilerErrors = false;
    EXPECT_EQ(Try(u"d.exportSWFPrivate(" + Arg("out/movie.swf") + u")"), CString(u"2")) << "nothing to compile";
    // (A movie whose classes are compiled answers 1: DocumentFilesRoad.)
}

TEST_F(DocumentFileTest, ImageExportsImportsAndVideo)
{
    // A name without the .png ending loses its extension and gets "img.png" instead, so frame.txt
    // gives frameimg.png. A .png name is used as it is.
    EXPECT_EQ(Try(u"d.exportPNG(" + Arg("frame.txt") + u", false, true)"), CString(u"true"));
    EXPECT_TRUE(fs::exists(m_folder / "frameimg.png"));
    EXPECT_EQ(Try(u"d.exportPNG(" + Arg("frame.png") + u", false, true)"), CString(u"true"));
    EXPECT_TRUE(fs::exists(m_folder / "frame.png"));
    EXPECT_EQ(std::system(("pngcheck -q '" + (m_folder / "frame.png").string() + "' >/dev/null").c_str()), 0);
    EXPECT_EQ(Try(u"d.exportPNG(" + Arg("none/frame.png") + u", false, true)"),
              CString(u"error: exportPNG: Argument number 1 is invalid."));

    EXPECT_EQ(Try(u"d.importFile(" + Arg("missing.png") + u")"),
              CString(u"error: importFile: Argument number 1 is invalid."));
    // Nothing is selected here, so there is no instance to render. Both instance exports throw the
    // same message, the library one too, while convertSelectionToBitmap just answers false.
    EXPECT_EQ(Try(u"d.exportInstanceToPNGSequence(" + Arg("seq.png") + u")"),
              CString(u"error: Error creating PNG sequence."));
    EXPECT_EQ(Try(u"d.exportInstanceToLibrary(1, 'bitmap')"), CString(u"error: Error creating PNG sequence."));
    EXPECT_EQ(Try(u"d.convertSelectionToBitmap()"), CString(u"false"));

    // A timed capture of a transparent background, written as ".mov".
    EXPECT_EQ(Try(u"typeof d.exportVideo(" + Arg("clip.avi") + u", false, true, false, 500)"), CString(u"undefined"));
    EXPECT_TRUE(fs::exists(m_folder / "clip.mov"));
    EXPECT_FALSE(fs::exists(m_folder / "clip.avi"));
    // A missing folder gives the general video error here, not the message about argument 1 that
    // exportPNG and exportSWF use.
    EXPECT_EQ(Try(u"d.exportVideo(" + Arg("none/clip.mov") + u", false)"), CString(u"error: Error creating video."));
}

TEST_F(DocumentFileTest, AnInstanceBecomesImagesAndABitmapAndImagesComeBackIn)
{
    // The second selectAll makes sure that the new symbol instance is what is selected, since the
    // instance exports work on the selection.
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectAll();"
        u" document.convertToSymbol('graphic', 'Box', 'top left'); document.selectAll();");
    // Unlike exportPNG, the sequence simply swaps the extension: seq.txt becomes seq.png.
    EXPECT_EQ(Try(u"typeof d.exportInstanceToPNGSequence(" + Arg("seq.txt") + u")"), CString(u"undefined"));
    ASSERT_TRUE(fs::exists(m_folder / "seq.png")) << "a one-frame symbol gives one image";
    EXPECT_EQ(std::system(("pngcheck -q '" + (m_folder / "seq.png").string() + "' >/dev/null").c_str()), 0);
    // Argument 4 is checked for its type, so an object is refused even though the range before it
    // is valid.
    EXPECT_EQ(Try(u"d.exportInstanceToPNGSequence(" + Arg("seq.png") + u", 1, 1, {})"),
              CString(u"error: exportInstanceToPNGSequence: Argument number 4 is invalid."));

    EXPECT_EQ(Try(u"typeof d.exportInstanceToLibrary(0, 'Box frame'); d.library.items.map(function (i) { return i.name; }).join()"),
              CString(u"Box,Box frame")) << "frame 0 renders frame 1";
    // The conversion replaces the selected instance on the stage and leaves the new bitmap as the
    // one selected element.
    EXPECT_EQ(Try(u"d.selectAll(); [d.convertSelectionToBitmap(), d.selection.length,"
                  u" d.selection[0].instanceType].join()"),
              CString(u"true,1,bitmap"));

    // The file exported above serves as the input here, so this test also shows that the written
    // image can be read back. The second argument true sends it to the library alone.
    EXPECT_EQ(Try(u"d.importFile(" + Arg("seq.png") + u", true)"), CString(u"true"));
    EXPECT_EQ(Try(u"d.library.itemExists('seq.png')"), CString(u"true"));
    // The script adds its text from left to right, so the import runs before the elements are
    // counted again. The result "true 1" means success and one new element on the stage.
    EXPECT_EQ(Try(u"var n = d.getTimeline().layers[0].frames[0].elements.length;"
                  u" d.importFile(" + Arg("seq.png") + u", false, false) + ' ' +"
                  u" (d.getTimeline().layers[0].frames[0].elements.length - n)"),
              CString(u"true 1"));
}

// A script's import of an FLV file with the user interface off, to the
// library and to the stage: embedded into the library at once, never
// through the video import wizard; with it on, the wizard asks.
TEST_F(DocumentFileTest, AVideoImportWithoutTheUserInterfaceTakesNoWizard)
{
    // The callback has no captures, so it counts in a static variable. It is set to zero
    // separately because a static keeps its value when the test is repeated in one process.
    static int wizards;
    wizards = 0;
    CVideoImport::SetWizardProc(
        [](CSketchDoc*, const CString&, bool, CWizardDataCollection&, CSedrinVideoImportEncoder&, CString&) {
            ++wizards;
            return 0;
        });
    fs::copy_file(fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources" / "clip.flv", m_folder / "clip.flv",
                  fs::copy_options::overwrite_existing);
    // Two imports of the same file give two library items: the second one, meant for the stage,
    // also adds its video to the library and does not reuse the first.
    EXPECT_EQ(Try(u"[d.importFile(" + Arg("clip.flv") + u", true, false), d.library.items.length,"
                  u" d.importFile(" + Arg("clip.flv") + u", false, false), d.library.items.length,"
                  u" d.library.items[0].itemType].join()"),
              CString(u"true,1,true,2,video"));
    EXPECT_EQ(wizards, 0);
    EXPECT_EQ(Try(u"d.importFile(" + Arg("clip.flv") + u", true)"), CString(u"true"));
    EXPECT_EQ(wizards, 1);
    CVideoImport::SetWizardProc(nullptr);
}

TEST_F(DocumentFileTest, EncoderPresetsAndTheSizeReport)
{
    int outcome = -1;
    m_output.text_.clear();
    // Run is used here because an empty list does not throw something a script could catch; it
    // shows only in the outcome.
    Run(u"document.setEncoderPresetList('')", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed) << "an empty list stops the script";
    EXPECT_EQ(Try(u"d.setEncoderPresetList('nothing:here')"),
              CString(u"error: setEncoderPresetList: Argument number 1 is invalid."));
    // The list is cut at colons and each piece is trimmed. The piece 'plain' and the blank one
    // hold no id and name, so they are dropped and two presets remain. The first # separates id
    // from name, which is why the second preset is called 'Slow#2'.
    EXPECT_EQ(Try(u"typeof d.setEncoderPresetList(' {A-1}#Fast : plain :: {B-2}#Slow#2 ')"), CString(u"undefined"));
    std::vector<std::unique_ptr<CEncoderPreset>> presets;
    doc->GetEncoderPresetList(presets);
    ASSERT_EQ(presets.size(), 2u);
    const auto Clsid = [](const CEncoderPreset& preset) {
        CString id;
        preset.GetStringCLSID(id);
        return id;
    };
    EXPECT_EQ(Clsid(*presets[0]), CString(u"{A-1}"));
    EXPECT_EQ(presets[0]->GetName(), CString(u"Fast"));
    EXPECT_EQ(presets[1]->GetName(), CString(u"Slow#2"));

    // The switch is shared by the whole process, so its former value is put back at the end.
    const bool was = SizeReport::PublishSizeReportXMLEnabled();
    SizeReport::SetEnablePublishSizeReportXML(false);
    EXPECT_EQ(Try(u"d.getSizeReportXML()"),
              CString(u"error: getSizeReportXML: Property ks.publishSizeReportXMLEnabled must be set to true."));
    SizeReport::SetEnablePublishSizeReportXML(true);
    // With the switch on but no report made, the answer is an empty text and not an error.
    EXPECT_EQ(Try(u"d.getSizeReportXML()"), CString(u""));
    SizeReport::SetEnablePublishSizeReportXML(was);
}

// The letters a theme text is written in: four for each UTF-16 unit.
std::u16string EncodeTheme(const std::u16string& text)
{
    std::u16string out;
    // The highest four bits come first and 0 to 15 become A to P. For example '<' is 0x003C, its
    // parts are 0, 0, 3 and 12, and it is written as AADM.
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += static_cast<char16_t>(u'A' + ((c >> shift) & 0xF));
    return out;
}

TEST_F(DocumentFileTest, MetadataMobileSettingsPlayerVersionAndThemes)
{
    m_output.text_.clear();
    EXPECT_EQ(Try(u"d.getMetadata()"), CString(u""));
    EXPECT_NE(m_output.text_.find(u"The 'getMetadata' JS API has been deprecated."), std::u16string::npos);

    // Both an empty text and XML with unclosed elements are refused before the document is
    // touched, so it is not marked as modified.
    EXPECT_EQ(Try(u"[d.setMobileSettings(''), d.setMobileSettings('<a><b>'), d.isModified()].join()"),
              CString(u"false,false,false"));
    EXPECT_EQ(Try(u"[d.setMobileSettings('<mobileSettings><publishTarget>x</publishTarget></mobileSettings>'),"
                  u" d.isModified()].join()"),
              CString(u"true,true"));
    const CString settings = Try(u"d.getMobileSettings()");
    // The settings come back indented on separate lines although they were passed in as one line,
    // so a caller cannot expect the exact text it stored.
    EXPECT_NE(settings.Find(u"<mobileSettings>\n  <publishTarget>x</publishTarget>\n</mobileSettings>"), -1)
        << settings.ToUtf8();

    // Outside texts are read with external entities off, and only up to 4 MiB.
    EXPECT_EQ(Try(u"d.setMobileSettings('<!DOCTYPE m [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><m>&e;</m>');"
                  u" d.getMobileSettings().indexOf('root:')"),
              CString(u"-1"));
    // The limit counts two bytes for each character: 2,100,000 characters are 4,200,000 bytes,
    // just over the 4,194,304 of 4 MiB. Counted as one byte each, the text would have passed.
    EXPECT_EQ(Try(u"d.setMobileSettings('<m>' + 'x'.repeat(2100000) + '</m>')"), CString(u"false"));
    EXPECT_EQ(Try(u"d.importPublishProfileString('<kesto_profile version=\"1.0\" name=\"Big\">' + ' '.repeat(2100000)"
                  u" + '</kesto_profile>')"),
              CString(u"-1"));

    // The mobile settings above modified the document, so the flag and the undo steps are cleared
    // before the refused player version is checked.
    doc->SetModifiedFlag(false);
    doc->FreeTransactions(0);
    EXPECT_EQ(Try(u"[d.setPlayerVersion('no such player'), d.isModified()].join()"), CString(u"false,false"));
    EXPECT_TRUE(Steps().empty()) << "a refused id leaves no step";
    EXPECT_EQ(Try(u"[d.setPlayerVersion('9'), d.getPlayerVersion(), d.isModified()].join()"),
              CString(u"true,9,true"));
    // A refused id right after another document change takes back nothing
    // of that change (the two steps merge, and the refusal once rolled the
    // whole merged step back).
    EXPECT_EQ(Try(u"d.setPublishDocumentData('_EMBED_SWF_', true); d.setPlayerVersion('19');"
                  u" [d.getPublishDocumentData('_EMBED_SWF_'), d.getPlayerVersion()].join()"),
              CString(u"true,9"));
    {
        // The same inside an edit already open, as when a script runs as
        // one command: the refusal cancels nothing of the open edit.
        TransactionBlock outer(doc->GetUndoContext());
        outer.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyDocument));
        EXPECT_EQ(Try(u"d.setPublishDocumentData('_EMBED_SWF_', false); d.setPlayerVersion('19');"
                      u" [d.getPublishDocumentData('_EMBED_SWF_'), d.getPlayerVersion()].join()"),
                  CString(u"false,9"));
        // The value is read again after the edit is closed: had the refusal cancelled the open
        // edit, its end would have brought back the earlier true.
        outer.EndTransaction();
        EXPECT_EQ(Try(u"String(d.getPublishDocumentData('_EMBED_SWF_'))"), CString(u"false"));
    }

    CColorList* swatches = SwatchesOf(*doc).GetColorList();
    ASSERT_NE(swatches, nullptr);
    // The list may already hold sets, so the test compares with this starting count.
    const size_t sets = swatches->sets.size();
    // The elements are found at any depth, the empty one is skipped, and the digits may be in
    // either case. Three elements therefore give two colours.
    const std::u16string theme = EncodeTheme(
        u"<theme><c><hexColor>FF0000</hexColor></c><hexColor></hexColor><hexColor>00ff80</hexColor></theme>");
    // What shows the swatches hears of each set added, and only of those.
    struct Heard : orrin::messaging::Listener<const ColorListChangedMessage&> {
        Heard() { theColorManager.m_colorListChangedBroadcaster.AddListener(*this); }
        void ListenToMessage(const ColorListChangedMessage& m) override { gradients.push_back(m.gradientList); }
        std::vector<bool> gradients;
    } heard;
    EXPECT_EQ(Try(u"typeof d.setSwatchTavrinTheme('" + theme + u"')"), CString(u"undefined"));
    EXPECT_EQ(heard.gradients, std::vector<bool>{false});
    ASSERT_EQ(swatches->sets.size(), sets + 1);
    CColorList* set = swatches->sets.back();
    ASSERT_EQ(set->GetOwnCount(), 2);
    // The theme text has no alpha, so the stored colour is made opaque: FF0000 becomes 0xFFFF0000.
    EXPECT_EQ(set->OwnAt(0)->GetRGB().all, 0xFFFF0000u);
    EXPECT_EQ(set->OwnAt(1)->GetRGB().all, 0xFF00FF80u);
    // The first swatch alone carries the mark that opens a set; a second mark would split the
    // theme in two.
    EXPECT_TRUE(set->OwnAt(0)->startsSet);
    EXPECT_FALSE(set->OwnAt(1)->startsSet);
    // No colour elements, no text, no XML: no set.
    for (const std::u16string& text : {EncodeTheme(u"<theme/>"), std::u16string(), EncodeTheme(u"<theme")})
        EXPECT_EQ(Try(u"typeof d.setSwatchTavrinTheme('" + text + u"')"), CString(u"undefined"));
    EXPECT_EQ(swatches->sets.size(), sets + 1);
    EXPECT_EQ(heard.gradients.size(), 1u);
}

TEST_F(DocumentFileTest, ProfileNamesAreCheckedAndGenerated)
{
    EXPECT_EQ(Try(u"d.publishProfiles.join()"), CString(u"Default"));
    // The answer is the index of the new profile, which also becomes the current one. Default has
    // index 0, so the generated names take 1 and 2.
    EXPECT_EQ(Try(u"[d.addNewPublishProfile(), d.addNewPublishProfile(), d.currentPublishProfile].join()"),
              CString(u"1,2,Profile 2"));
    EXPECT_EQ(Try(u"d.addNewPublishProfile('Default')"), CString(u"error: A set with that name already exists."));
    const CString invalid(u"error: Invalid name for profile (either blank or illegal characters)");
    EXPECT_EQ(Try(u"d.addNewPublishProfile('a.b')"), invalid);
    EXPECT_EQ(Try(u"d.addNewPublishProfile('a/b')"), invalid);
    // The characters are legal here; the length of 250 is what makes the name invalid.
    EXPECT_EQ(Try(u"d.addNewPublishProfile('" + std::u16string(250, u'x') + u"')"), invalid);
    EXPECT_EQ(Try(u"d.addNewPublishProfile('default')"), CString(u"3")) << "names keep their letter case";
    // The current profile is already called 'default'. Renaming it to its own name is refused as
    // well, since the check does not leave out the profile being renamed.
    EXPECT_EQ(Try(u"d.renamePublishProfile('default')"), CString(u"error: A set with that name already exists."));
    EXPECT_EQ(Try(u"d.renamePublishProfile(); d.publishProfiles.join()"), CString(u"Default,Profile 1,Profile 2,Profile 3"))
        << "the first free generated name";

    // The copy goes to the end of the list and becomes current. This is why the next duplicate,
    // made without switching back, is a copy of the copy.
    EXPECT_EQ(Try(u"d.currentPublishProfile = 'Default'; d.duplicatePublishProfile()"), CString(u"4"));
    EXPECT_EQ(Try(u"d.duplicatePublishProfile(); d.currentPublishProfile"), CString(u"Default copy copy"));
    // 'Default copy' is taken by now, so the name gets a number instead of a second 'copy'.
    EXPECT_EQ(Try(u"d.currentPublishProfile = 'Default'; d.duplicatePublishProfile(); d.currentPublishProfile"),
              CString(u"Default copy 2"));

    // Deleting the current one, down to the last.
    EXPECT_EQ(Try(u"d.publishProfiles.length"), CString(u"7"));
    // The current profile has index 6, the last of seven. Once it is gone, index 5 is the last and
    // becomes current.
    EXPECT_EQ(Try(u"d.deletePublishProfile()"), CString(u"5")) << "the last one deleted: the one before";
    while (doc->GetTotalProfiles() > 1)
        Try(u"d.deletePublishProfile()");
    // The last profile cannot be deleted: the call answers 0 and the list keeps its one entry.
    EXPECT_EQ(Try(u"[d.deletePublishProfile(), d.publishProfiles.length].join()"), CString(u"0,1"));
}

TEST_F(DocumentFileTest, SwitchingBackToTheNamelessFirstProfile)
{
    // A document made for a player starts with one profile that has no name
    // of its own and is listed as "Default".
    doc->DeleteAllProfiles();
    // In contrast to the fixture's set-up, no current name is set afterwards; that is the state
    // this test is about.
    doc->AddProfile(CString(u"Default"));
    EXPECT_EQ(Try(u"d.publishProfiles.join()"), CString(u"Default"));
    EXPECT_EQ(Try(u"d.addNewPublishProfile('X'); d.currentPublishProfile = 'Default'; d.currentPublishProfile"),
              CString(u"Default"));
    EXPECT_EQ(doc->GetCurrentIndex(), 0);
    // What follows works on it: settings, export, duplicate.
    EXPECT_EQ(Try(u"d.exportSWC = true; d.exportPublishProfileString().indexOf('name=\"Default\"') > 0"),
              CString(u"true"));
    CString exported;
    // The setting must be found in the profile at index 0 and not in 'X' at index 1. This shows
    // that the switch back changed the profile being written to, and not just the name reported.
    EXPECT_TRUE(doc->LookupExportSettings(0, CString(u"Vector::Export Swc"), exported));
    EXPECT_EQ(exported, CString(u"1"));
    EXPECT_FALSE(doc->LookupExportSettings(1, CString(u"Vector::Export Swc"), exported));
    // The duplicate takes over the setting and is added after 'X', not beside its source.
    EXPECT_EQ(Try(u"d.duplicatePublishProfile(); [d.currentPublishProfile, d.exportSWC, d.publishProfiles.join()].join()"),
              CString(u"Default copy,true,Default,X,Default copy"));
    // Names keep their case; an unknown name leaves the current profile.
    EXPECT_EQ(Try(u"d.currentPublishProfile = 'X'; d.currentPublishProfile = 'default'; d.currentPublishProfile"),
              CString(u"X"));
}

TEST_F(DocumentFileTest, ProfilesTravelAsFilesAndText)
{
    EXPECT_EQ(Try(u"d.importPublishProfile('C:\\\\p.xml')"), CString(u"error: Invalid URI: C:\\p.xml."));
    EXPECT_EQ(Try(u"d.importPublishProfile(" + Arg("missing.xml") + u")"),
              CString(u"error: importPublishProfile: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"d.exportPublishProfile(" + Arg("none/p.xml") + u")"),
              CString(u"error: exportPublishProfile: Argument number 1 is invalid."));

    // The new profile is current at once, so the export without a name writes 'Web'.
    EXPECT_EQ(Try(u"d.addNewPublishProfile('Web'); typeof d.exportPublishProfile(" + Arg("web.xml") + u")"),
              CString(u"undefined"));
    const fs::path file = m_folder / "web.xml";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file starts with the UTF-8 byte order mark, followed directly by the XML declaration.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<kesto_profile", 0), 0u);
    // Which profile is current belongs to the document and is not written into the file.
    EXPECT_EQ(bytes.find("current="), std::string::npos);

    // A profile file that cannot be written stops the script and leaves
    // what was there.
    fs::create_directories(m_folder / "taken.xml" / "inside");
    // The target name is taken by a folder that is not empty, so no file can be put in its place.
    // The text after this start of the message is not compared.
    EXPECT_EQ(Try(u"d.exportPublishProfile(" + Arg("taken.xml") + u")").Find(u"error: Cannot write file "), 0);
    EXPECT_TRUE(fs::is_directory(m_folder / "taken.xml" / "inside"));
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().find("taken.xml."), std::string::npos) << "nothing left beside";

    // A same-named import replaces the profile: last and current.
    EXPECT_EQ(Try(u"d.currentPublishProfile = 'Default'; d.importPublishProfile(" + Arg("web.xml") +
                  u") + ':' + d.publishProfiles.join() + ':' + d.currentPublishProfile"),
              CString(u"1:Default,Web:Web"));
    // Earlier alerts are dropped, so the single box counted below belongs to the bad file.
    m_alerts.boxes.clear();
    WriteFile("bad.xml", "not a profile");
    // A file that exists but holds no profile is reported by an alert and the answer -1; a missing
    // file throws instead.
    EXPECT_EQ(Try(u"d.importPublishProfile(" + Arg("bad.xml") + u")"), CString(u"-1"));
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_EQ(m_alerts.boxes[0].text, u"Import failed: invalid profile file.");

    // Text: another profile's XML leaves the current one current.
    EXPECT_EQ(Try(u"d.currentPublishProfile = 'Default'; var x = d.exportPublishProfileString('Web');"
                  u" [x.indexOf('name=\"Web\"') > 0, x.indexOf('<?xml'), d.currentPublishProfile].join()"),
              CString(u"true,-1,Default"));
    // An unknown name is no error: the current profile is exported in its place.
    EXPECT_EQ(Try(u"d.exportPublishProfileString('nobody').indexOf('name=\"Default\"') > 0"), CString(u"true"));
    // Renaming the current profile first frees the name 'Default', so the import has nothing to
    // replace and adds a third profile at index 2.
    EXPECT_EQ(Try(u"var x = d.exportPublishProfileString(); d.renamePublishProfile('Old');"
                  u" d.importPublishProfileString(x) + ':' + d.publishProfiles.join()"),
              CString(u"2:Old,Web,Default"));
    EXPECT_EQ(Try(u"[d.importPublishProfileString('no xml'), d.publishProfiles.length].join()"), CString(u"-1,3"));

    EXPECT_EQ(Try(u"d.getSWFPathFromProfile().indexOf('file:///')"), CString(u"0"));
    // The argument is compared with its letter case: 'smart' has an answer while 'Smart' gets an
    // empty one.
    EXPECT_EQ(Try(u"[d.assVersion('smart'), d.assVersion('Smart'), d.assVersion('END'), d.assVersion('costy')].join('|')"),
              CString(u"(E=mc^2)|||(_$_)"));
}

TEST_F(DocumentFileTest, PublishDocumentDataIsOneStepEach)
{
    EXPECT_EQ(Try(u"d.getPublishDocumentData()"), CString(u"false")) << "no store: false before any argument";
    EXPECT_EQ(Try(u"d.setPublishDocumentData('flag', true); d.getPublishDocumentData('flag')"), CString(u"true"));
    ASSERT_NE(doc->GetPersistentData(), nullptr);
    // The item is stored under the script's name with a prefix in front, so 'flag' does not meet
    // other data items of that name.
    EXPECT_NE(doc->GetPersistentData()->GetDataItem(CString(u"PUB_PRST_DATAflag")), nullptr);
    EXPECT_EQ(Try(u"d.setPublishDocumentData('flag', false); d.getPublishDocumentData('flag')"), CString(u"false"));
    // The two calls stay two undo steps although they change the same item one after the other.
    EXPECT_EQ(Steps().size(), 2u);
    EXPECT_EQ(Steps()[0], CString(u"Modify Document"));
}

}  // namespace
}  // namespace jstest
