// The Document's properties, publish settings, script transactions and
// persistent data, selection and element editing, hit test, edit modes and
// XML panels, and the shared script utilities behind them, through the
// script engine on a small document shown in a stage view.
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "ActionTextContainer/ActionTextContainer.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/PersistentData.h"
#include "TestMovie/PlayerManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Time.h"

namespace jstest {
namespace {

// Gives the stage a fixed window of 800 by 600 pixels, with the rectangle's x range written before
// its y range. Clicks, hit tests and zoom then work the same with no real window behind the view.
class ScriptStage : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    void SEV_GetClientRect(SRECT* out) override { *out = SRECT{0, 800, 0, 600}; }
};

// An instance of a new graphic symbol, 100 by 50 pixels at 0, 0, selected
// alone.
constexpr char16_t kSymbolInstance[] = u"document.selectNone(); document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
                                 u"document.getTimeline().layers[0].frames[0].elements[0].selected = true;"
                                 u"document.convertToSymbol('graphic', 'S' + Math.random(), 'top left');";

// Holds two documents, each with its own view. The helpers work on docs[0] unless Run is told
// otherwise; docs[1] is there for the tests that check that one document's elements or
// transactions are not taken for another's. Script globals stay in a document's scope from one run
// to the next, so a test may set a variable in one call and read it in a later one.
class DocumentScriptTest : public HostTest {
protected:
    // The base set-up and the object store's classes come before the first document is built.
    // Emptying each document's undo history at the end of its creation lets a test count only the
    // steps its own scripts make.
    void SetUp() override
    {
        HostTest::SetUp();
        ObjectStoreClassInit();
        for (int i = 0; i < 2; ++i) {
            docs[i] = std::make_unique<CSketchDoc>(0);
            ASSERT_TRUE(docs[i]->OnNewDocument());
            docs[i]->FreeTransactions(0);
            views[i].SetPage(docs[i]->GetFirstPage());
        }
        // The first function answers with the view of docs[0], whichever document a script runs
        // in. The second looks a view up by its document and gives null for one the fixture does
        // not own. Both capture the fixture, so TearDown has to drop them while it is still whole.
        fakeViews.emplace([this] { return &views[0]; }, [this](CSketchDoc* d) -> CSketchView* {
                              for (int i = 0; i < 2; ++i)
                                  if (docs[i].get() == d)
                                      return &views[i];
                              return nullptr;
                          });
    }
    // The order runs from users to owners. The panel runner goes first, since it may hold
    // references to locals of a test that has ended, then the view functions. Each document's
    // script scope is released while its pointer is still good, and its view lets go of the page
    // before the document that page came from is destroyed.
    void TearDown() override
    {
        JSObjDocument::InstallXmlPanelRunner({});
        fakeViews.reset();
        for (int i = 0; i < 2; ++i) {
            Host().ReleaseDocumentScope(docs[i].get());
            views[i].SetPage(nullptr);
            docs[i].reset();
        }
        HostTest::TearDown();
    }
    CSketchDoc* Doc() { return docs[0].get(); }
    // Runs the script in the scope of docs[which] and gives back the result text. That text
    // carries the error messages when the run fails, which is why some tests search it; the
    // outcome code is copied out only if the caller asks for it.
    CString Run(const std::u16string& script, int* outcome = nullptr, int which = 0)
    {
        CString result;
        const int code = JSInterp::ExecuteScript(Host().GetDocumentScope(docs[which].get()), script,
                                                 CString(u"doc.jsks"), 1, CString(), &result);
        if (outcome)
            *outcome = code;
        return result;
    }
    // The value as text, or "error: " and the message.
    CString Try(const std::u16string& script)
    {
        // The script goes in as a string to eval, so even a syntax error is thrown inside the try
        // and comes back as text. Its value is that of its last expression statement. The eval is
        // a direct one in global code, so a var declared in it becomes a global that later calls
        // can read.
        return Run(u"var d = document; try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    // Whether the script stops the run without a message it could catch.
    bool StopsSilently(const std::u16string& script)
    {
        // The variable reached stays 0 only if neither the catch nor the statement after the try
        // has run. A caught error would set it to 2 and then to 1, and a normal end sets it to 1.
        // The second run reads the global that the stopped one left behind.
        int outcome = -1;
        Run(u"var d = document; var reached = 0; try { " + script + u"; } catch (e) { reached = 2; } reached = 1;",
            &outcome);
        return outcome == scriptoutcome::kFailed && Run(u"reached") == CString(u"0");
    }
    // The undo steps of the document, newest first.
    std::vector<CString> Steps()
    {
        // The current undo transaction is the newest one, and m_older leads back through the
        // history. Index 0 of the result is therefore the last step made, and an empty history
        // gives an empty vector.
        std::vector<CString> names;
        for (CUndoTransaction* t = Doc()->GetCurrentUndo(); t; t = t->m_older)
            names.push_back(t->m_descriptor.GetUndoString());
        return names;
    }
    void AddScene(const char16_t* name)
    {
        auto* scene = new CDocumentPage(Doc());
        scene->Create(Doc(), false);
        // Index 0 is the first page, already held in last, so the walk starts at 1 and ends at the
        // first index with no page. The new scene goes in after the page found, which keeps scenes
        // in the order they were added.
        CDocumentPage* last = Doc()->GetFirstPage();
        for (int i = 1; CDocumentPage* next = Doc()->GetPageFromIndex(i); ++i)
            last = next;
        Doc()->AddPage(scene, last);
        scene->SetLabel(name);
    }

    std::unique_ptr<CSketchDoc> docs[2];
    ScriptStage views[2];
};

TEST_F(DocumentScriptTest, IdentityViewAndStageProperties)
{
    // Bad values are mostly dropped and the old value kept: NaN and -1 leave the zoom at 2, 550.5
    // leaves the width at 550, and the string '30' leaves the frame rate at 24. Width is pulled
    // into its range instead, 0 becoming 1 and 9000 becoming 8192. Frame rates are kept to two
    // decimals, so 29.976 reads 29.98.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"[typeof d.path, typeof d.pathURI, d.isUncompressed, d.inTextEditMode].join()", u"undefined,undefined,false,false"},
        {u"d.livePreview = true; var a = d.livePreview; d.livePreview = 0; [a, d.livePreview].join()", u"true,false"},
        {u"d.legacyLineSpacing = 1; d.animatedViewRect = false; [d.legacyLineSpacing, d.animatedViewRect].join()",
         u"true,false"},
        {u"var m = d.viewMatrix; [m.a, m.b, m.c, m.d, m.tx, m.ty].join()", u"1,0,0,1,0,0"},
        {u"d.zoomFactor = 1; d.zoomFactor", u"1"},
        {u"d.zoomFactor = 2; d.zoomFactor", u"2"},
        {u"d.zoomFactor = NaN; d.zoomFactor = -1; d.zoomFactor", u"2"},
        {u"typeof d.screenOutline", u"undefined"},
        {u"d.width = 0; d.width", u"1"},
        {u"d.width = 9000; d.width", u"8192"},
        {u"d.width = 550; d.width = 550.5; d.width", u"550"},
        {u"d.frameRate = 29.976; d.frameRate", u"29.98"},
        {u"d.frameRate = 24; d.frameRate = '30'; d.frameRate", u"24"},
        {u"d.frameRate = 120; d.frameRate = 120.5; d.frameRate = Infinity; d.frameRate = 0; d.frameRate", u"120"},
        {u"d.frameRate = 0.01; d.frameRate", u"0.01"},
    };
    // The rows share one document and run in order, so a row may lean on an earlier one. The row
    // that tries NaN and -1 expects the 2 set by the row before it.
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
    // The page is measured in units of a twentieth of a pixel. The last width accepted above was
    // 550, so the bounds are 550 * 20 = 11000 units wide.
    EXPECT_EQ(Doc()->PaperBounds().xmax - Doc()->PaperBounds().xmin, 550 * 20);
    // A value that is no number at all ends the run without an error to catch, unlike NaN and -1,
    // which are ignored.
    EXPECT_TRUE(StopsSilently(u"d.zoomFactor = 'x'"));
    EXPECT_EQ(Run(u"document.id"), CString(std::to_string(Doc()->GetDocumentID()).c_str()));
}

TEST_F(DocumentScriptTest, AccessibilityOfTheDocumentIsOneStepEachAndSilentHoldsTheTexts)
{
    // These are the values of a fresh document: both texts empty, and automatic labels on. The
    // history is cleared after the read so that the count below covers the writes alone.
    EXPECT_EQ(Try(u"[d.accName, d.description, d.silent, d.forceSimple, d.autoLabel].join('|')"), CString(u"||false|false|true"));
    Doc()->FreeTransactions(0);
    // Two properties written in one script make two undo steps, because no script transaction is
    // open to join them.
    EXPECT_EQ(Try(u"d.accName = 'Movie'; d.description = 'About'; [d.accName, d.description].join()"), CString(u"Movie,About"));
    EXPECT_EQ(Steps().size(), 2u);
    EXPECT_EQ(Steps()[0], CString(u"Modify Accessibility"));
    // While silent is on, writes to the name and to autoLabel are dropped, so the earlier 'Movie'
    // and true are read back. The same writes take effect in the next call, once silent is off.
    EXPECT_EQ(Try(u"d.silent = true; d.accName = 'Other'; d.autoLabel = false; [d.silent, d.accName, d.autoLabel].join()"),
              CString(u"true,Movie,true"));
    EXPECT_EQ(Try(u"d.silent = false; d.accName = 'Other'; d.autoLabel = false; [d.accName, d.autoLabel].join()"),
              CString(u"Other,false"));
    EXPECT_EQ(Try(u"d.accName = 'Other'; d.accName"), CString(u"Other")) << "an unchanged value makes no step";
}

TEST_F(DocumentScriptTest, TimelinesAreNamedByScene)
{
    Doc()->GetFirstPage()->SetLabel(u"A");
    AddScene(u"A");
    AddScene(u"2nd");
    AddScene(u"");
    // The array has four scenes by index and one extra property. Both scenes called A are gathered
    // in t.A in scene order, while '2nd', which is no identifier, and the empty label add none.
    // Object.keys thus counts 0, 1, 2, 3 and A, which is 5.
    EXPECT_EQ(Try(u"var t = d.timelines; [t.length, Array.isArray(t.A), t.A.length, t.A[0] === t[0], t.A[1] === t[1],"
                  u" '2nd' in t, Object.keys(t).length].join()"),
              CString(u"4,true,2,true,true,false,5"));
}

TEST_F(DocumentScriptTest, WritingTheSelectionAddsTheListedElements)
{
    Run(kSymbolInstance);
    // A null entry is skipped, so one element ends up selected. Reading the selection gives the
    // same script object as the frame's element list, as the === shows.
    EXPECT_EQ(Try(u"d.selectNone(); var el = d.getTimeline().layers[0].frames[0].elements[0];"
                  u" d.selection = [el, null]; [d.selection.length, d.selection[0] === el].join()"),
              CString(u"1,true"));
    // Entries are taken one at a time, so the bad 5 raises its error after el has already been
    // selected. The variable el is the global left by the call above.
    EXPECT_EQ(Try(u"d.selectNone(); d.selection = [el, 5]"), CString(u"error: selection: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"d.selection.length"), CString(u"1")) << "the element before the bad one stays selected";
    // An object that merely looks like an array, with a length and an index, is refused just as a
    // bad entry is.
    EXPECT_EQ(Try(u"d.selection = {length: 1, 0: el}"), CString(u"error: selection: Argument number 1 is invalid."));
    // An element of the other document is none of this one's.
    Run(kSymbolInstance, nullptr, 1);
    Run(u"var foreign = document.selection[0];", nullptr, 1);
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject first(cx, Host().GetDocumentScope(docs[0].get())->GetJavaScriptRoot());
    JS::RootedObject second(cx, Host().GetDocumentScope(docs[1].get())->GetJavaScriptRoot());
    // The rooted value is declared outside both blocks because it has to outlive the switch from
    // one document's realm to the other's.
    JS::RootedValue element(cx);
    {
        JSAutoRealm realm(cx, second);
        ASSERT_TRUE(JS_GetProperty(cx, second, "foreign", &element));
    }
    {
        // A value from another realm has to be wrapped for the current one before it is stored
        // there. Without JS_WrapValue the engine's rule that objects do not cross compartments
        // bare would be broken.
        JSAutoRealm realm(cx, first);
        ASSERT_TRUE(JS_WrapValue(cx, &element));
        ASSERT_TRUE(JS_SetProperty(cx, first, "foreign", element));
    }
    EXPECT_EQ(Try(u"d.selectNone(); d.selection = [foreign]"), CString(u"error: selection: Argument number 1 is invalid."));
}

TEST_F(DocumentScriptTest, PublishSettingsReadAndWriteTheCurrentProfile)
{
    // The settings below are kept in the current publish profile, so the document needs at least
    // one before a script writes to them.
    if (Doc()->GetTotalProfiles() == 0)
        Doc()->AddProfile(CString(u"Default"));
    // The dialect is compared with its case: 'as3' reads back as ES and only the exact 'AS3' as
    // AS3 here. A fractional export frame, an unknown player target and a profile name that does
    // not exist are all ignored, so the old value is read back.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"d.as3Dialect = 'as3'; d.as3Dialect", u"ES"},
        {u"d.as3Dialect = 'AS3'; d.as3Dialect", u"AS3"},
        {u"d.as3StrictMode = false; d.as3WarningsMode = false; d.as3AutoDeclare = true;"
         u" [d.as3StrictMode, d.as3WarningsMode, d.as3AutoDeclare].join()",
         u"false,false,true"},
        {u"d.docClass = 'Main'; d.docClass", u"Main"},
        {u"d.as3ExportFrame = 3; d.as3ExportFrame = 2.5; d.as3ExportFrame", u"3"},
        {u"d.exportSWC = 1; d.exportSWC", u"true"},
        {u"var t = d.playerTarget; d.playerTarget = 'anything'; d.playerTarget == t", u"true"},
        {u"var p = d.currentPublishProfile; d.currentPublishProfile = p.toUpperCase() + 'x';"
         u" d.currentPublishProfile == p && d.publishProfiles.indexOf(p) >= 0",
         u"true"},
        {u"typeof d.swfJPEGQuality", u"number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
    Try(u"d.as3Dialect = 'as3'");
    // The default passed in is 1, so a 0 can only come from what the setter stored. In the same
    // way, the 0x40 checked after 'AS3' has to have been written, since the default there is 0.
    EXPECT_EQ(Doc()->GetPublishProfileInt(u"Vector", u"UseAS3Namespace", 1), 0);
    EXPECT_EQ(Doc()->GetPublishProfileInt(u"Vector", u"AS3Flags", 0) & 0x40, 0);
    Try(u"d.as3Dialect = 'AS3'");
    EXPECT_EQ(Doc()->GetPublishProfileInt(u"Vector", u"AS3Flags", 0) & 0x40, 0x40);
    // A version outside the player target's range is not taken.
    PlayerManager* players = PlayerManager::Instance();
    // The check depends on which players are installed. It runs only if the current target's
    // library is found and its lowest version is above 2; otherwise 2 could be a version the
    // document may take.
    PlayerLibrary* library = players ? players->GetPlayerLibraryByName(Doc()->GetPlayerVersionString(true)) : nullptr;
    if (library && library->GetMinASVersion() > 2) {
        const int before = Doc()->GetASVersion();
        EXPECT_EQ(Try(u"d.asVersion = 2; d.asVersion"), CString(std::to_string(before).c_str()));
    }
    // As with the zoom, a number of the wrong kind ends the run silently. The docClass case below
    // differs: a toString that throws becomes an ordinary error naming the property.
    EXPECT_TRUE(StopsSilently(u"d.asVersion = 2.5"));
    EXPECT_EQ(Try(u"d.docClass = {toString: function () { throw 1; }}"),
              CString(u"error: Invalid value for property docClass."));
}

TEST_F(DocumentScriptTest, ClassAndLibraryPaths)
{
    if (Doc()->GetTotalProfiles() == 0)
        Doc()->AddProfile(CString(u"Default"));
    // Both path settings are emptied first, so that the results below come from the scripts and
    // not from what a new profile starts with.
    Doc()->WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString());
    Doc()->SetPublishProfileLibraryPathInfo(nullptr);
    // The flag starts at 1 so that the assertion holds only if the call itself clears it to say
    // that the entry is missing.
    signed char found = 1;
    Doc()->GetPublishProfileString(u"Vector", u"AS3 External Library Paths", u"", &found);
    ASSERT_FALSE(found) << "a new profile has no external library paths";
    // An empty package path list reads back as a single dot, not as an empty string.
    EXPECT_EQ(Try(u"d.sourcePath"), CString(u"."));
    EXPECT_EQ(Try(u"d.sourcePath = 'src;lib'; d.sourcePath"), CString(u"src;lib"));
    // Spaces around an entry are cut, so 'a.swc; b' becomes a.swc;b. The external list loses a.swc
    // because the library path already holds it, which leaves ext.swc alone.
    EXPECT_EQ(Try(u"d.libraryPath = 'a.swc; b'; d.externalLibraryPath = 'ext.swc;a.swc'; [d.libraryPath, d.externalLibraryPath].join('|')"),
              CString(u"a.swc;b|ext.swc"));
    // Writing the library path replaces the whole list, so a.swc and b are gone. Since ext.swc is
    // now in it, the external list ends up empty: a path is kept in one of the two lists at a
    // time.
    EXPECT_EQ(Try(u"d.libraryPath = 'ext.swc'; [d.libraryPath, d.externalLibraryPath].join('|')"), CString(u"ext.swc|"))
        << "a path moves from the external path to the library path";
    EXPECT_EQ(Try(u"d.externalLibraryPath = 'x.swc'; d.libraryPath = ''; [d.libraryPath, d.externalLibraryPath].join('|')"),
              CString(u"|x.swc"));
}

TEST_F(DocumentScriptTest, AScriptTransactionIsOneStepOfItsName)
{
    // Both size changes fall into the one step, so the single Undo below has to bring back the
    // width and the height together, to the new document's 550 by 400.
    EXPECT_EQ(Try(u"d.beginTransaction('X'); d.width = 300; d.height = 200; d.endTransaction(); [d.width, d.height].join()"),
              CString(u"300,200"));
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0], CString(u"X"));
    Doc()->Undo();
    EXPECT_EQ(Try(u"[d.width, d.height].join()"), CString(u"550,400"));
    Doc()->FreeTransactions(0);
    // Only the outermost pair makes a step. The inner end merely goes down one level, so the later
    // width of 330 still joins the same step. The outer name decides what the step is called, and
    // an empty one gives the stock name checked below, not 'inner'.
    Try(u"d.beginTransaction(''); d.beginTransaction('inner'); d.width = 320; d.endTransaction(); d.width = 330;"
        u" d.endTransaction()");
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0], CString(u"Modify KSA Document"));
    EXPECT_TRUE(StopsSilently(u"d.endTransaction()"));
    // A run that leaves its transaction open closes it when it ends; the next
    // end has nothing to close.
    Doc()->FreeTransactions(0);
    Try(u"d.beginTransaction('Open'); d.width = 340");
    EXPECT_EQ(Doc()->GetUndoContext()->GetTransactionDepth(), 0);
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0], CString(u"Open"));
    EXPECT_TRUE(StopsSilently(u"d.endTransaction()"));
    // A begin on one document is not ended through another.
    Try(u"d.beginTransaction('Mine')");
    int outcome = -1;
    Run(u"document.endTransaction()", &outcome, 1);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
}

// Transaction id 414 opens a step of edit type 389, which has no row of the
// edit-type table (it answers as type 0 and is named "???"); the script's
// name is not used. Nested inside it, a named pair joins it.
TEST_F(DocumentScriptTest, TransactionId414OpensItsOwnKindOfStep)
{
    EXPECT_EQ(Try(u"d.beginTransaction('Named', 414); d.width = 300; d.beginTransaction('Inner'); d.height = 200;"
                  u" d.endTransaction(); d.endTransaction(); [d.width, d.height].join()"),
              CString(u"300,200"));
    ASSERT_NE(Doc()->GetCurrentUndo(), nullptr);
    EXPECT_EQ(Doc()->GetCurrentUndo()->m_descriptor.GetEditType(), 0);
    // With no older step behind it, the inner pair is known to have joined the outer one instead
    // of making a step of its own.
    EXPECT_EQ(Doc()->GetCurrentUndo()->m_older, nullptr);
    EXPECT_EQ(Steps()[0], CString(u"???"));
    Doc()->Undo();
    EXPECT_EQ(Try(u"[d.width, d.height].join()"), CString(u"550,400"));
    // Any other id is a plain script transaction with the script's name.
    Doc()->FreeTransactions(0);
    Try(u"d.beginTransaction('Other', 413); d.width = 310; d.endTransaction()");
    ASSERT_NE(Doc()->GetCurrentUndo(), nullptr);
    // 277 is the edit type of an ordinary script transaction. Id 413 is only one away from the
    // special 414 and still lands here, which shows that the id is matched exactly.
    EXPECT_EQ(Doc()->GetCurrentUndo()->m_descriptor.GetEditType(), 277);
    EXPECT_EQ(Steps()[0], CString(u"Other"));
    EXPECT_EQ(Try(u"d.beginTransaction('x', 1.5)"), CString(u"error: beginTransaction: Argument number 2 is invalid."));
}

TEST_F(DocumentScriptTest, PersistentDataOfTheDocument)
{
    // The rows build on each other through one document. Type names are taken in any case and read
    // back in lower case, and adding under a name in use replaces the item, type included. Integer
    // arrays add a half and then cut towards zero: 1.5 gives 2, while -1.7 gives -1.2 and so -1.
    // Entries that are not numbers become 0, and a missing item also reads 0.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"[d.documentHasData(), d.getDataFromDocument('n'), typeof d.getDocumentDataType('n'), d.getDocumentDataNames().length].join()",
         u"false,0,undefined,0"},
        {u"d.addDataToDocument('i', 'INTEGER', 7); [d.getDocumentDataType('i'), d.getDataFromDocument('i')].join()", u"integer,7"},
        {u"d.addDataToDocument('i', 'string', 'seven'); [d.getDocumentDataType('i'), d.getDataFromDocument('i')].join()",
         u"string,seven"},
        {u"d.addDataToDocument('a', 'integerArray', [1.5, -1.7, 's']); d.getDataFromDocument('a').join()", u"2,-1,0"},
        {u"d.addDataToDocument('g', 'doubleArray', [0.5, 2, 'x']); [d.getDocumentDataType('g'), d.getDataFromDocument('g').join()].join()",
         u"doublearray,0.5,2,0"},
        {u"d.addDataToDocument('b', 'byteArray', 'Hi'); [d.getDocumentDataType('b'), d.getDataFromDocument('b')].join()",
         u"bytearray,Hi"},
        {u"d.addDataToDocument('a', 'integerArray', 5)", u"error: addDataToDocument: Argument number 3 is invalid."},
        {u"[d.documentHasData('i'), d.documentHasData('zz'), d.getDocumentDataType('zz'), d.getDataFromDocument('zz')].join()",
         u"true,false,,0"},
        {u"d.removeDataFromDocument('zz'); d.removeDataFromDocument('b'); d.getDocumentDataNames().sort().join()", u"a,g,i"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
    // An empty array and an unknown type name both end the run without a message, whereas a value
    // that is no array at all raises a normal error in the rows above.
    EXPECT_TRUE(StopsSilently(u"d.addDataToDocument('e', 'doubleArray', [])"));
    EXPECT_TRUE(StopsSilently(u"d.addDataToDocument('e', 'nokind', 1)"));
    // Undo of a replacing add brings the old item back.
    Doc()->FreeTransactions(0);
    // The item i still holds 'seven' from the rows above, so this add replaces it with another
    // value and another type. The one Undo has to restore both.
    Try(u"d.addDataToDocument('i', 'integer', 8)");
    Doc()->Undo();
    EXPECT_EQ(Try(u"d.getDataFromDocument('i')"), CString(u"seven"));
}

TEST_F(DocumentScriptTest, PersistentDataOfTheSelection)
{
    // A plain drawn rectangle is selected, but a raw shape cannot hold persistent data. The call
    // therefore answers as though nothing were selected.
    Try(u"d.addNewRectangle({left:0,top:0,right:10,bottom:10}, 0); d.selectAll()");
    EXPECT_EQ(Try(u"d.addDataToSelection('n', 'integer', 1)"), CString(u"error: 'addDataToSelection' requires a selection."));
    Run(kSymbolInstance);
    Run(kSymbolInstance);
    EXPECT_EQ(Try(u"d.selectAll(); d.addDataToSelection('n', 'integer', 4);"
                  u" var els = d.getTimeline().layers[0].frames[0].elements.filter(e => e.elementType == 'instance');"
                  u" els.length"),
              CString(u"2"));
    // The global els comes from the call above. Only its first instance is selected when the data
    // is removed, so the second should keep its item.
    EXPECT_EQ(Try(u"d.selectNone(); els[0].selected = true; d.removeDataFromSelection('n'); d.selectNone()"),
              CString(u"undefined"));
    std::vector<bool> held;
    CPicObj* frame = Doc()->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    // The data is read from the frame's own objects, not through the script. Children that cannot
    // hold data are passed over, so the vector has one entry for each instance, in stacking order.
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (child->ObjSupportsPersistentData())
            held.push_back(child->GetPersistentData() && child->GetPersistentData()->GetDataItem(CString(u"n")));
    EXPECT_EQ(held, (std::vector<bool>{false, true})) << "each instance has its own copy";
}

TEST_F(DocumentScriptTest, MovingAndTheSelectionRectangle)
{
    // With nothing selected the rectangle reads as the number 0, not as an object, so a script has
    // to test for it before using its sides.
    EXPECT_EQ(Try(u"d.getSelectionRect()"), CString(u"0"));
    EXPECT_EQ(Try(u"d.moveSelectionBy({x:10, y:0})"), CString(u"error: 'moveSelectionBy' requires a selection."));
    int outcome = -1;
    // A missing argument is reported twice in the text: first the wrong count, then the bad first
    // argument. Comparing the two positions checks that order as well as the presence of both.
    const CString both = Run(u"document.moveSelectionBy()", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    const int wrong = both.Find(u"Wrong number of arguments passed to function \"moveSelectionBy\".");
    EXPECT_GE(wrong, 0) << both.ToUtf8();
    EXPECT_GT(both.Find(u"moveSelectionBy: Argument number 1 is invalid."), wrong) << both.ToUtf8();
    Run(kSymbolInstance);
    Doc()->FreeTransactions(0);
    // The instance is 100 by 50 at 0, 0, so a move of 10 to the right gives left 10 and right 110,
    // with top and bottom unchanged.
    EXPECT_EQ(Try(u"d.moveSelectionBy({x:10, y:0}); var r = d.getSelectionRect(); [r.left, r.top, r.right, r.bottom].join()"),
              CString(u"10,0,110,50"));
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0], CString(u"Move"));
    EXPECT_EQ(Try(u"d.selection[0].left"), CString(u"10"));
    // An instance has no selected curve points, so this call has nothing to move and left stays at
    // 10.
    EXPECT_EQ(Try(u"d.moveSelectedBezierPointsBy({x:1, y:1}); d.selection[0].left"), CString(u"10"));
    EXPECT_EQ(Try(u"d.duplicateSelection(); d.getTimeline().layers[0].frames[0].elements.length"), CString(u"2"));
}

// Reading the selection lifts the selected drawing parts; deselecting puts
// them back into the frame's drawing, nothing left selected.
TEST_F(DocumentScriptTest, LiftedPartsGoBackUnselected)
{
    Try(u"d.addNewRectangle({left:0,top:0,right:10,bottom:10}, 0); d.selectAll()");
    // The read itself changes the frame: the selected part of the drawing is now an object of its
    // own, which the rest of the test expects to see folded back.
    EXPECT_EQ(Try(u"d.selection.length"), CString(u"1"));
    EXPECT_EQ(Try(u"d.selectNone(); [d.selection.length, d.getSelectionRect()].join()"), CString(u"0,0"));
    CPicFrame* frame = Doc()->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    EXPECT_FALSE(ShapeHasSelection(&frame->shape));
    int children = 0;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        ++children;
    EXPECT_EQ(children, 0) << "the lifted part merged back";
}

// selectNone makes the page of the newest step forget that a kind-261
// transaction began on it.
// A title with decomposed characters reads composed.
TEST_F(DocumentScriptTest, TheNameIsInComposedForm)
{
    Doc()->SetTitle(CString(u"Cafe\u0301.ksa"));
    EXPECT_EQ(Try(u"d.name"), CString(u"Caf\u00e9.ksa"));
    Doc()->SetTitle(CString(u"Plain.ksa"));
    EXPECT_EQ(Try(u"d.name"), CString(u"Plain.ksa"));
}

TEST_F(DocumentScriptTest, SelectNoneClearsTheNewestStepsKind261Mark)
{
    CDocumentPage* page = Doc()->GetFirstPage();
    CPicFrame* frame = page->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    {
        // The step is built by hand, since the mark is set by beginning a transaction of this kind
        // on the page. Saving the frame gives the step some content, and the block closes before
        // the script runs, so the mark is seen to outlast its transaction.
        TransactionBlock block(page);
        block.BeginTransaction(CDocumentPage::kTransType261, TransactionDescriptor(EDIT_TYPE(1)));
        frame->SaveUndo();
        block.EndTransaction();
    }
    ASSERT_NE(Doc()->GetCurrentUndo(), nullptr);
    ASSERT_TRUE(page->HasType261());
    EXPECT_EQ(Try(u"d.selectNone()"), CString(u"undefined"));
    EXPECT_FALSE(page->HasType261());
}

TEST_F(DocumentScriptTest, SelectingByRectangleGivesTheContactSettingBack)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    ASSERT_TRUE(tools);
    // The setting is put into a known state first, as it belongs to the tool manager and not to
    // the fixture's documents.
    tools->SetUseContactSensitiveSelection(true);
    Run(kSymbolInstance);
    EXPECT_EQ(Try(u"d.selectNone(); d.setSelectionRect({left:-10, top:-10, right:200, bottom:200}); d.selection.length"),
              CString(u"1"));
    EXPECT_TRUE(tools->useContactSensitiveSelection);
    // The rectangle is refused for its bad left side. The setting is checked again because a
    // failing call, too, has to leave it as it was.
    EXPECT_EQ(Try(u"d.setSelectionRect({left:'a'}, true, false)"), CString(u"error: setSelectionRect: Argument number 1 is invalid."));
    EXPECT_TRUE(tools->useContactSensitiveSelection);
    // The tool's own setting is on and this rectangle touches the instance, yet nothing is
    // selected. With the third argument left out, the call asks for objects wholly inside the
    // rectangle, whatever the tool is set to.
    EXPECT_EQ(Try(u"d.selectNone(); d.setSelectionRect({left:10, top:10, right:20, bottom:20}); d.selection.length"),
              CString(u"0")) << "a rectangle inside the instance does not hold it";
    // The opposite case: the tool setting is off and the call asks for contact selection, so a
    // value left over from the call would show up as on. The last line turns the setting on again
    // for whatever runs next.
    tools->SetUseContactSensitiveSelection(false);
    Try(u"d.setSelectionRect({left:10, top:10, right:20, bottom:20}, true, true)");
    EXPECT_FALSE(tools->useContactSensitiveSelection);
    tools->SetUseContactSensitiveSelection(true);
}

// Clicks of the selection tool: on the instance it is selected, off it
// nothing is; a double click on it opens its symbol.
TEST_F(DocumentScriptTest, ClicksSelectAsTheSelectionToolDoes)
{
    Run(kSymbolInstance);
    // The point 50, 25 is the middle of the 100 by 50 instance, while 400, 300 lies well away from
    // it but still within the 800 by 600 view.
    EXPECT_EQ(Try(u"d.selectNone(); d.mouseClick({x:50, y:25}, false, false); d.selection.length"), CString(u"1"));
    EXPECT_EQ(Try(u"d.mouseClick({x:400, y:300}, false, false); d.selection.length"), CString(u"0"));
    EXPECT_EQ(Try(u"d.mouseClick('x', false, false)"), CString(u"error: mouseClick: Argument number 1 is invalid."));
    // Being inside the symbol shows up as a current timeline that is no longer the first scene's.
    // The next call leaves the symbol and has to get the very same timeline object back.
    EXPECT_EQ(Try(u"d.mouseDblClk({x:50, y:25}, false, false, false); d.getTimeline() !== d.timelines[0]"),
              CString(u"true"));
    EXPECT_EQ(Try(u"d.exitEditMode(); d.getTimeline() === d.timelines[0]"), CString(u"true"));
}

TEST_F(DocumentScriptTest, ElementPropertiesOfTheSelection)
{
    // With nothing selected, the property reads as null. That differs from undefined, which the
    // rows below get when the selected elements disagree.
    EXPECT_EQ(Try(u"d.getElementProperty('name')"), CString(u"null"));
    Run(kSymbolInstance);
    Run(kSymbolInstance);
    // Both instances are selected in the first row and stay so. Setting x to 5 reaches both, so
    // they agree; moving only the first to 7 leaves 7 against 5, and the common value becomes
    // undefined.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"d.selectAll(); d.getElementProperty('elementType')", u"instance"},
        {u"d.setElementProperty('x', 5); d.getElementProperty('x')", u"5"},
        {u"var e = d.getTimeline().layers[0].frames[0].elements; e[0].x = 7; String(d.getElementProperty('x'))",
         u"undefined"},
        {u"d.setElementProperty('width', 40); d.getElementProperty('width')", u"40"},
        {u"String(d.setElementProperty('x', 1))", u"null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
}

TEST_F(DocumentScriptTest, AddingALibraryItemKeepsItOnTheStage)
{
    Run(kSymbolInstance);
    // Deleting the instance empties the stage but leaves its symbol in the library, where the next
    // call picks it up as items[0].
    Try(u"d.selectAll(); d.deleteSelection()");
    // Without a pasteboard, objects may not lie off the page. The item asked for at -5000, -5000
    // is therefore pulled in until its top left corner is at 0, 0, and it ends up as the only
    // selected element.
    views[0].SetPasteboardMode(CStageView::kStageOnly);
    EXPECT_EQ(Try(u"d.addItem({x:-5000, y:-5000}, d.library.items[0]) + ' ' + d.selection.length"), CString(u"true 1"));
    EXPECT_EQ(Try(u"var r = d.getSelectionRect(); [r.left, r.top].join()"), CString(u"0,0"));
    EXPECT_EQ(Try(u"d.addItem({x:100, y:100}, {})"), CString(u"error: addItem: Argument number 2 is invalid."));
    EXPECT_EQ(Try(u"d.addItem('abc', d.library.items[0])"), CString(u"error: addItem: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"[d.allowScreens(), d.allowScreens()].join()"), CString(u"false,false"));
    size_t notices = 0;
    // Moving on by one after each match keeps the search from finding the same notice again. Two
    // calls are expected to leave two notices, so the warning is repeated on every call and not
    // just given once.
    for (size_t at = 0; (at = m_output.text_.find(u"The 'allowScreens' JS API has been deprecated.", at)) != std::u16string::npos; ++at)
        ++notices;
    EXPECT_EQ(notices, 2u);
}

// A bitmap item is placed as a bitmap object; an item of another kind
// (a folder) places nothing.
TEST_F(DocumentScriptTest, AddingABitmapItemPlacesItsBitmap)
{
    auto* item = new CMediaBits;
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, 40, 20, nullptr);
    item->SetLabel(u"leaf");
    item->CreateBits(Doc(), &pixels, true);
    ASSERT_TRUE(Doc()->GetLibraryController());
    Doc()->GetLibraryController()->Add(item);
    EXPECT_EQ(Try(u"var it = d.library.items.filter(i => i.name == 'leaf')[0];"
                  u" d.zoomFactor = 1; [d.addItem({x:100, y:100}, it), d.selection.length].join()"),
              CString(u"true,1"));
    CPicObj* frame = Doc()->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    ASSERT_TRUE(frame->GetFirstChild());
    EXPECT_TRUE(frame->GetFirstChild()->IsPicBitmap());
    // The item is placed by its centre. A bitmap of 40 by 20 at 100, 100 reaches 20 to each side
    // and 10 up and down, which gives 80, 90, 120, 110.
    EXPECT_EQ(Try(u"var r = d.getSelectionRect(); [r.left, r.top, r.right, r.bottom].join()"), CString(u"80,90,120,110"));
    EXPECT_EQ(Try(u"d.library.newFolder('F'); d.addItem({x:0, y:0}, d.library.items.filter(i => i.name == 'F')[0])"),
              CString(u"false"));
}

// A video and a compiled clip are placed as their objects, selected alone;
// a sound goes onto the current keyframe, which then plays it.
TEST_F(DocumentScriptTest, AddingMediaItemsPlacesVideosClipsAndKeyframeSounds)
{
    CLibraryController* library = Doc()->GetLibraryController();
    ASSERT_TRUE(library);
    // The same order serves the video and the sound: create it for the document, add it to the
    // document's media, then list it in the library, where a script can find it by name.
    auto* video = new CMediaVideoStream(CMediaVideoStream::kSpark);
    video->SetLabel(u"clouds");
    video->Create(Doc(), false);
    MediaDocument::AddMedia(Doc(), video, nullptr);
    library->Add(video);
    auto* sound = new CMediaSound;
    sound->SetLabel(u"bell");
    sound->Create(Doc(), false);
    MediaDocument::AddMedia(Doc(), sound, nullptr);
    library->Add(sound);
    CString clipPath(u"Ball");
    CSwfPage* clip = library->MakeCompiledClip(clipPath);
    ASSERT_NE(clip, nullptr);
    library->Add(clip);
    // Clearing the history here keeps the library set-up out of it, so the Undo at the end can
    // only concern the placing of an item.
    Doc()->FreeTransactions(0);
    // Builds the script text that finds a library item by name, so the tests do not depend on the
    // order of the library.
    auto item = [](const char16_t* name) {
        return u"d.library.items.filter(i => i.name == '" + std::u16string(name) + u"')[0]";
    };
    EXPECT_EQ(Try(u"[d.addItem({x:100, y:100}, " + item(u"clouds") + u"), d.selection.length, d.selection[0].elementType,"
                  u" d.selection[0] instanceof Video].join()"),
              CString(u"true,1,instance,true"));
    EXPECT_EQ(Try(u"[d.addItem({x:200, y:100}, " + item(u"Ball") + u"), d.selection.length,"
                  u" d.selection[0] instanceof CompiledClipInstance].join()"),
              CString(u"true,1,true"));
    CPicFrame* frame = Doc()->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->HasSound());
    // The sound is accepted although it puts nothing on the stage. The selection is empty
    // afterwards, so the clip placed just before does not stay selected.
    EXPECT_EQ(Try(u"[d.addItem({x:0, y:0}, " + item(u"bell") + u"), d.selection.length,"
                  u" d.getTimeline().layers[0].frames[0].soundName].join()"),
              CString(u"true,0,bell"));
    EXPECT_EQ(frame->GetSound(), sound);
    int objects = 0;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        ++objects;
    // The two objects are the video and the clip; the sound belongs to the frame itself and adds
    // no child.
    EXPECT_EQ(objects, 2);
    // Each placing is its own step: Undo takes the sound off again.
    Doc()->Undo();
    EXPECT_FALSE(frame->HasSound());
}

TEST_F(DocumentScriptTest, HitTestAndEditModes)
{
    EXPECT_EQ(Try(u"d.hitTest({x:-10000, y:-10000})"), CString(u"0"));
    EXPECT_EQ(Try(u"d.hitTest('abc')"), CString(u"error: hitTest: Argument number 1 is invalid."));
    Run(kSymbolInstance);
    // The point lies in the instance, which is still selected from its creation. The object
    // returned is the same script object as the one in the selection, not a second wrapper for it.
    EXPECT_EQ(Try(u"var hit = d.hitTest({x:50, y:25}); [hit.elementType, hit === d.selection[0]].join()"),
              CString(u"instance,true"));
    // Leaving edit mode at the top level does nothing and raises no error, so a script may call it
    // without checking first.
    EXPECT_EQ(Try(u"d.exitEditMode()"), CString(u"undefined"));
    EXPECT_EQ(Try(u"d.enterEditMode('InPlace')"), CString(u"error: enterEditMode: Argument number 1 is invalid."));
    // The mode name is matched with its case, as the refusal above shows. Editing in place keeps
    // the symbol where its instance stands, and with the instance at 0, 0 the view matrix has no
    // shift.
    EXPECT_EQ(Try(u"d.enterEditMode('inPlace'); d.viewMatrix.tx + ',' + (d.getTimeline() !== d.timelines[0])"),
              CString(u"0,true"));
    EXPECT_EQ(Try(u"d.exitEditMode(); d.getTimeline() === d.timelines[0]"), CString(u"true"));
    EXPECT_EQ(Try(u"d.enterEditMode(); var inside = d.getTimeline() !== d.timelines[0]; d.exitEditMode();"
                  u" [inside, d.getTimeline() === d.timelines[0]].join()"),
              CString(u"true,true"));
    EXPECT_EQ(Try(u"d.selectNone(); d.enterEditMode()"), CString(u"error: 'enterEditMode' requires a selection."));
    // Pasting in place must not leave the document's pixel snapping changed, so it is switched on
    // first and read again afterwards.
    Doc()->SetSnapToPixels(1);
    Try(u"d.clipPaste(true)");
    EXPECT_EQ(Doc()->GetSnapToPixels(), 1);
}

TEST_F(DocumentScriptTest, XmlPanelsComeFromLocalFilesOnly)
{
    // The address is well formed and local, but no such file is in the test folder. That counts as
    // a bad argument, while text that is no URI at all gets its own message two lines below.
    const CString missing = JSUtility::FormatText("file://@0/none.xml", CString(m_folder.u16string()));
    EXPECT_EQ(Try(u"d.xmlPanel('" + std::u16string(missing.Str()) + u"')"), CString(u"error: xmlPanel: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"d.xmlPanel('a b:c')"), CString(u"error: Invalid URI: a b:c."));
    EXPECT_EQ(Try(u"d.xmlPanel('http://example.invalid/panel.xml')"), CString(u"error: xmlPanel: Argument number 1 is invalid."));
    const CString file = WriteFile("panel.xml", "<dialog><textbox id=\"name\"/></dialog>");
    const std::u16string uri = u"file://" + std::u16string(file.Str());
    EXPECT_EQ(Try(u"typeof d.xmlPanel('" + uri + u"')"), CString(u"undefined")) << "no dialog runner: nothing shown";
    CString shownPath;
    int answer = 2;
    // Stands in for the dialog: it receives the file's path, fills in the control values and
    // returns how the panel was closed. The answer is captured by reference, so each later call
    // can be given another outcome without installing a new runner.
    JSObjDocument::InstallXmlPanelRunner([&](const CString& path, std::map<CString, CString>& values, CSketchDoc* doc) {
        shownPath = path;
        EXPECT_EQ(doc, Doc());
        values[CString(u"name")] = CString(u"typed");
        values[CString(u"dismiss")] = CString(u"mine");
        return answer;
    });
    // The panel has a control of its own called dismiss, set to 'mine', but the result shows
    // 'cancel': the way the panel was closed is written over it. The keys come out in sorted
    // order.
    EXPECT_EQ(Try(u"var r = d.xmlPanel('" + uri + u"'); [r.name, r.dismiss, Object.keys(r).join(';')].join()"),
              CString(u"typed,cancel,dismiss;name"));
    EXPECT_EQ(shownPath, file);
    answer = JSObjDocument::kXmlPanelAccepted;
    EXPECT_EQ(Try(u"d.xmlPanel('" + uri + u"').dismiss"), CString(u"accept"));
    answer = JSObjDocument::kXmlPanelNoControls;
    EXPECT_EQ(Try(u"d.xmlPanel('" + uri + u"')"), CString(u"error: Creation of Dialog Box Control Failed."));
    // A description past 4 MiB is not read.
    const CString big = WriteFile("big.xml", std::string(4 * 1024 * 1024 + 1, ' '));
    EXPECT_EQ(Try(u"d.xmlPanel('file://" + std::u16string(big.Str()) + u"')"),
              CString(u"error: xmlPanel: Argument number 1 is invalid."));
}

TEST_F(DocumentScriptTest, RegularExpressionSearch)
{
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, Host().GetDocumentScope(Doc())->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    const struct {
        const char16_t* text;
        const char16_t* pattern;
        int start;
        int result;
        unsigned long length;
    } cases[] = {
        {u"aabbbc", u"/b+/", 0, 2, 3},
        {u"aabbbc", u"/b+/", 5, -1, 0},
        {u"aabbbc", u"/b+/", -1, 2, 3},
        {u"aabbbc", u"/(/", 0, -2, 0},
        {u"abc", u"/x*/", 0, -1, 0},
        {u"ABC", u"/b/i", 0, 1, 1},
        {u"abc", u"/b/q", 0, -2, 0},
        {u"abc", u"b", 0, -2, 0},
        {u"abc", u"/c/", 10, -1, 0},
    };
    for (const auto& c : cases) {
        unsigned long length = 0;
        EXPECT_EQ(JSUtility::DoRegExp(cx, CString(c.text), CString(c.pattern), c.start, length), c.result)
            << CString(c.pattern).ToUtf8();
        EXPECT_EQ(length, c.length) << CString(c.pattern).ToUtf8();
    }
}

// search(text, pattern[, ms]): the regular-expression search as a script
// sees it. The test clock is ms later for the search's duration only, so
// that the runaway check's looks (whenever the watchdog asks for one) find
// the script running long inside the search and nowhere else.
bool SearchNative(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text, pattern;
    JS::RootedValue first(cx, args.get(0)), second(cx, args.get(1));
    // Returning false tells the engine that the native has failed, so an error raised while
    // converting an argument goes on to the calling script.
    if (!JSUtility::JSValToCString(cx, first, text) || !JSUtility::JSValToCString(cx, second, pattern))
        return false;
    // Without a third argument the clock is not moved, so a normal search is not seen as a long
    // one.
    const uint32_t later = args.get(2).isNumber() ? static_cast<uint32_t>(args.get(2).toNumber()) : 0;
    HostTestClock() += later;
    unsigned long length = 0;
    args.rval().setInt32(JSUtility::DoRegExp(cx, text, pattern, 0, length));
    HostTestClock() -= later;
    return true;
}

// A pattern that backtracks for ever is stopped by the runaway check: the
// search finds nothing and the script goes on as the user answered.
TEST_F(DocumentScriptTest, ASearchThatBacktracksForEverIsStopped)
{
    JsksDoc* scope = Host().GetDocumentScope(Doc());
    {
        // The inner block leaves the realm again before the script runs, as Run sets up its own.
        // The native becomes a global function of this document's scope only.
        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject window(cx, scope->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        ASSERT_TRUE(JS_DefineFunction(cx, window, "search", SearchNative, 2, 0));
    }
    // With this answer the script is not given up: just the search under way is cut short, and the
    // run carries on to build its result.
    m_alerts.answer = alertstyle::kAnswerNo;
    int outcome = -1;
    // The b's start at index 2, so the quick search gives 2. In the slow one the final '!' keeps $
    // from matching, and the nested repeats make the engine try every way of splitting the a's.
    // Moving the clock 20 seconds on lets the check act without the test waiting that long.
    const CString result = Run(u"var r = search('aabbbc', '/b+/');"
                               u" r + ',' + search('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!', '/(a+)+$/', 20000)",
                               &outcome);
    EXPECT_FALSE(m_alerts.boxes.empty()) << "the user was asked";
    EXPECT_EQ(result, CString(u"2,-1")) << "the search found nothing and the caller goes on";
}

// Value equality by value and content, NaN equal to NaN; a container's
// script text to and from a script value, with open editors told.
TEST_F(DocumentScriptTest, ValueEqualityAndScriptText)
{
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, Host().GetDocumentScope(Doc())->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    // The comparison takes rooted values, so the lambda roots both first. That lets the checks
    // below pass plain constants.
    auto equal = [&](JS::Value x, JS::Value y) {
        JS::RootedValue a(cx, x), b(cx, y);
        return JSUtility::JSValEqual(cx, a, b);
    };
    EXPECT_TRUE(equal(JS::NaNValue(), JS::NaNValue()));
    EXPECT_TRUE(equal(JS::Int32Value(1), JS::DoubleValue(1.0)));
    EXPECT_FALSE(equal(JS::Int32Value(1), JS::DoubleValue(1.5)));
    // These are two separate string objects with the same text, so they are equal only if the
    // content is compared. Null and undefined below stay different, as with === and unlike ==.
    EXPECT_TRUE(equal(JS::StringValue(JSUtility::NewString(cx, CString(u"ab"))),
                      JS::StringValue(JSUtility::NewString(cx, CString(u"ab")))));
    EXPECT_FALSE(equal(JS::NullValue(), JS::UndefinedValue()));

    // Registers itself on construction and notes the fromScript flag of each message. The length
    // of the vector thus tells how many announcements were made, and its entries tell of what
    // kind.
    struct Heard : orrin::messaging::Listener<const ksadocmodel::messaging::UpdateActionTextMessage&> {
        Heard() { ksadocmodel::messaging::GetUpdateActionTextMessageBroadcaster().AddListener(*this); }
        void ListenToMessage(const ksadocmodel::messaging::UpdateActionTextMessage& m) override { fromScript.push_back(m.fromScript); }
        std::vector<bool> fromScript;
    } heard;
    // A container an editor shows is announced as set by a script; one no
    // editor shows needs no word.
    CActionTextContainer container;
    // The container counts as shown once it has a live buffer. The address of a plain int is
    // enough for that here.
    int editorBuffer = 0;
    container.SetLiveBuffer(&editorBuffer);
    JS::RootedValue text(cx, JS::StringValue(JSUtility::NewString(cx, CString(u"stop();"))));
    ASSERT_TRUE(JSUtility::JSValToActionScript(cx, text, container));
    EXPECT_EQ(container.GetActionText(), CString(u"stop();"));
    EXPECT_EQ(heard.fromScript, std::vector<bool>{true});
    CActionTextContainer unshown;
    ASSERT_TRUE(JSUtility::JSValToActionScript(cx, text, unshown));
    EXPECT_EQ(unshown.GetActionText(), CString(u"stop();"));
    // The list still has its single entry from the first container, so setting the second one
    // announced nothing, although its text did change.
    EXPECT_EQ(heard.fromScript, std::vector<bool>{true});
    JS::RootedValue back(cx);
    ASSERT_TRUE(JSUtility::ActionScriptToJSVal(cx, container, &back));
    CString read;
    ASSERT_TRUE(JSUtility::JSValToCString(cx, back, read));
    EXPECT_EQ(read, CString(u"stop();"));
}

TEST(ScriptUtilities, DecodedTextTimesAndArrays)
{
    // Following the scheme in the note below, AAEB is 0x0041, the letter A. A leading apostrophe
    // is skipped, three letters make no full unit and give nothing, and a unit of zero ends the
    // text: AAEB AAAA AAEC yields A and does not reach the B.
    const struct {
        const char16_t* encoded;
        const char16_t* decoded;
    } cases[] = {
        // Four letters a unit, highest nibble first: A E B L is 0x041B.
        {u"'AEBL", u"\u041B"}, {u"'AEBB", u"\u0411"}, {u"AEB", u""}, {u"AAEBAAAAAAEC", u"A"}, {u"AAEBAAEC", u"AB"},
    };
    for (const auto& c : cases) {
        // The output starts with text in it, so the row that decodes to nothing also proves that
        // the old content is cleared. An empty input, tried after the loop, is different and
        // leaves the output alone.
        CString decoded(u"before");
        JSUtility::DecodeBuffer(CString(c.encoded), decoded);
        EXPECT_EQ(decoded, CString(c.decoded)) << CString(c.encoded).ToUtf8();
    }
    CString untouched(u"kept");
    JSUtility::DecodeBuffer(CString(), untouched);
    EXPECT_EQ(untouched, CString(u"kept"));
    CString hex;
    // The time is written as its count of seconds in lower-case hexadecimal without a prefix:
    // 1700000000 is 0x6553f100.
    JSUtility::CTimeToHexString(CTime(static_cast<time_t>(1700000000)), hex);
    EXPECT_EQ(hex, CString(u"6553f100"));
}

TEST_F(DocumentScriptTest, StringAndPointArraysAreCut)
{
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, Host().GetDocumentScope(Doc())->GetJavaScriptRoot());
    // The arrays are made by a script run before the realm is entered, and are then read back as
    // properties of the document's global object.
    Run(u"var many = []; for (var i = 0; i < 6000; ++i) many.push('s' + i); var pts = [{x:1, y:2}, 5];");
    JSAutoRealm realm(cx, window);
    JS::RootedValue many(cx), points(cx);
    ASSERT_TRUE(JS_GetProperty(cx, window, "many", &many));
    ASSERT_TRUE(JS_GetProperty(cx, window, "pts", &points));
    JS::RootedObject manyObj(cx, &many.toObject()), pointsObj(cx, &points.toObject());
    std::vector<CString> strings;
    ASSERT_TRUE(JSUtility::JSObjectToStringArray(cx, manyObj, strings));
    // At most 5120 strings are taken. From 6000 the first 5120 are kept, s0 to s5119, and the call
    // still reports success.
    EXPECT_EQ(strings.size(), 5120u);
    EXPECT_EQ(strings.back(), CString(u"s5119"));
    const std::vector<SPOINT> pts = JSUtility::JSObjectToPointArray(cx, pointsObj);
    ASSERT_EQ(pts.size(), 2u);
    // Points are given in pixels and turned into units of a twentieth: 1 becomes 20 and 2 becomes
    // 40. The entry 5 is no point but keeps its place with x at 0, so later points would not shift
    // to another index.
    EXPECT_EQ(pts[0].x, 20);
    EXPECT_EQ(pts[0].y, 40);
    EXPECT_EQ(pts[1].x, 0);
}

}  // namespace
}  // namespace jstest
