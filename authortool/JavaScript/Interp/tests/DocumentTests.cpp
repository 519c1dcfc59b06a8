// The Document class: its tables on the engine and in the reflection map,
// the class check before anything is read, the menu-command methods through
// the command chain, and the script road of a rectangle turned into a
// symbol and saved as a copy.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSDOMReflection.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Utility/URI.h"
#include "orrin/Commands.h"

namespace jstest {
namespace {

// Stands in for a real stage view: the rectangle it reports is a fixed 800 by 600, so code that
// needs a screen size gets one without a window.
class DocumentView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

// The shell's chain in small: "Modify.BreakApart" is enabled while the
// target view has a selection; running it records the target's document.
class TestCommands : public orrin::uisupport::CommandDispatcher<orrin::uisupport::CommandHandler> {
public:
    // The view that commands act on. The enablement and run functions read it and the forced-view
    // callbacks write it, so its value after a call shows whether the view was handed back.
    CSketchView* target = nullptr;
    // One entry for each run, in order; a null entry means the command ran while no view was the
    // target.
    std::vector<CSketchDoc*> ran;
    // Counts the enablement queries, apart from the runs, so that a test can tell asking from
    // running.
    int asked = 0;
};

// Two open documents with a view each. The second view starts as the command target, so a script
// run on the first document has to force its own view before a command can reach the right
// drawing.
class DocumentTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ObjectStoreClassInit();
        for (auto& doc : docs) {
            doc = std::make_unique<CSketchDoc>(0);
            ASSERT_TRUE(doc->OnNewDocument());
            doc->FreeTransactions(0);
        }
        // A view finds its document through its page, and the lookups below compare GetDocument(),
        // so the pages have to be set before any command runs.
        for (int i = 0; i < 2; ++i)
            views[i].SetPage(docs[i]->GetFirstPage());
        auto& registry = orrin::uisupport::CommandRegistry::Get();
        // The registry is a single shared object that outlives the fixture. The XML is loaded only
        // while the name is still unknown, that is, while its ID is 0; later tests find it already
        // there.
        if (!registry.CommandIDForName(u"Modify.BreakApart")) {
            std::ifstream in(std::string(KESTO_SOURCE_RESOURCES_DIR) + "/xml/CommandRegistry.xml");
            std::stringstream text;
            text << in.rdbuf();
            registry.LoadFromXml(text.str());
        }
        breakApart = registry.CommandIDForName(u"Modify.BreakApart");
        // In the enablement function the return value and parms.enabled are separate answers: it
        // returns true even when nothing is selected, and only parms.enabled then says no.
        commands.RegisterCommandFunctions(
            breakApart,
            [this](int32_t) {
                commands.ran.push_back(commands.target ? commands.target->GetDocument() : nullptr);
                return true;
            },
            [this](orrin::uisupport::EnablementParms& parms) {
                ++commands.asked;
                parms.enabled = commands.target && commands.target->CountSelectedObjects() > 0;
                return true;
            });
        // The chain holds a plain pointer to this fixture's member, which is why TearDown clears
        // it first.
        orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(&commands);
        commands.target = &views[1];
        // The first callback gives the view that is the target at the time of the call, not the
        // one at set-up; the second finds the view that shows a given document, or null when
        // neither does.
        fakeViews.emplace([this] { return commands.target; }, [this](CSketchDoc* doc) -> CSketchView* {
                              for (DocumentView& v : views)
                                  if (v.GetDocument() == doc)
                                      return &v;
                              return nullptr;
                          });
        // The application's side of the forced view in small: the tab in
        // front stays the second document's; forcing hands the commands to
        // the forced stage view, the end hands them back.
        JSInterp::ViewActivation activation;
        activation.frontView = [this]() -> void* { return &views[1]; };
        activation.drawingOf = [](void* view) { return static_cast<CSketchView*>(view)->GetDocument(); };
        activation.force = [this](void*, CSketchView* stage) { commands.target = stage; };
        // Restoring takes the view it is given and not a fixed one, so the caller decides who has
        // the commands afterwards: breakApart ends on views[1], editing in a new window on
        // views[0].
        activation.restore = [this](CSketchView*, void* to) { commands.target = static_cast<CSketchView*>(to); };
        JSInterp::SetViewActivation(std::move(activation));
    }
    void TearDown() override
    {
        // The order matters: the command handler and the callbacks go first, as they point into
        // this fixture. Then the script scopes are released and the views let go of their pages
        // while the documents still exist, and the documents are destroyed after that.
        orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(nullptr);
        fakeViews.reset();
        JSInterp::SetViewActivation({});
        for (auto& doc : docs)
            Host().ReleaseDocumentScope(doc.get());
        for (DocumentView& v : views)
            v.SetPage(nullptr);
        for (auto& doc : docs)
            doc.reset();
        HostTest::TearDown();
    }
    // Runs in the document's scope; the result, or "error: " and the text.
    CString Run(int doc, const std::u16string& script, int* outcome = nullptr)
    {
        CString result;
        // The scope belongs to the document, so variables a script declares are still there in the
        // next Run on the same document. The result is the text of the script's last value.
        const int code = JSInterp::ExecuteScript(Host().GetDocumentScope(docs[doc].get()), script,
                                                 CString(u"document.jsks"), 1, CString(), &result);
        if (outcome)
            *outcome = code;
        return result;
    }
    CString Try(int doc, const std::u16string& script)
    {
        // The script goes through eval as a quoted string, so a syntax error in it is caught like
        // a thrown one. String() makes an undefined result read "undefined". A run that the engine
        // ends without an exception passes by this catch.
        return Run(doc, u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    std::unique_ptr<CSketchDoc> docs[2];
    DocumentView views[2];
    TestCommands commands;
    int32_t breakApart = 0;
};

TEST_F(DocumentTest, FortyOnePropertiesAndOneHundredEightySevenMethods)
{
    // The four numbers are accessors, methods, enumerable names and the class test: 41 accessors
    // less the unlisted screenOutline give 40. The typeof filter reads each name on the prototype
    // itself, so the getters run there too and must not throw, or the script would give an error
    // in place of the counts.
    EXPECT_EQ(Run(0, u"var d = new Document(1, 2); var p = Object.getOwnPropertyNames(Document.prototype);"
                     u"[p.filter(n => Object.getOwnPropertyDescriptor(Document.prototype, n).get).length,"
                     u" p.filter(n => n != 'constructor' && typeof Document.prototype[n] == 'function').length,"
                     u" Object.keys(Object.getPrototypeOf(d)).length, d instanceof Document].join()"),
              CString(u"41,187,40,true"));
    EXPECT_EQ(Run(0, u"var seen = []; for (var k in document) seen.push(k);"
                     u"[seen.length, seen.indexOf('screenOutline'), seen.indexOf('name') >= 0, seen.indexOf('selectAll')].join()"),
              CString(u"40,-1,true,-1")) << "methods and screenOutline are not listed";
    // A read-only property takes no assignment; strict code hears of it.
    EXPECT_EQ(Run(0, u"var before = document.name; document.name = 'other'; document.name == before"), CString(u"true"));
    // Only the first seven characters are compared, since the rest is the engine's own wording.
    EXPECT_EQ(Try(0, u"(function () { 'use strict'; document.timelines = 1; })()").Left(7), CString(u"error: "));
}

TEST_F(DocumentTest, StageSettingsReadAndWriteInPixels)
{
    // The cases run in order on one document, and several set a good value first so that a refused
    // one shows by leaving it in place: 24 survives '30', -5 and 1e300. Width is held to its range
    // instead, so 0 becomes 1 and 9000 becomes 8192. The result is read back through the getter,
    // not taken from the assignment.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"document.width = 0; document.width", u"1"},
        {u"document.width = 9000; document.width", u"8192"},
        {u"document.width = 550; document.width = 550.5; document.width", u"550"},
        {u"document.height = 400; document.height", u"400"},
        {u"document.frameRate = 29.976; document.frameRate", u"29.98"},
        {u"document.frameRate = 24; document.frameRate = '30'; document.frameRate", u"24"},
        {u"document.frameRate = -5; document.frameRate = 1e300; document.frameRate", u"24"},
        {u"document.backgroundColor = '#336699'; document.backgroundColor", u"#336699"},
        {u"document.backgroundColor = 0xFF0000; document.backgroundColor", u"#FF0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(0, c.script), CString(c.result)) << CString(c.script).ToUtf8();
    // Paper bounds are in twentieths of a pixel: the last width case leaves 550, which is 11000
    // units here.
    EXPECT_EQ(docs[0]->PaperBounds().xmax - docs[0]->PaperBounds().xmin, 550 * 20);
    EXPECT_TRUE(docs[0]->IsModified());
}

// Two scopes, two Document objects; one kept after its document closed
// holds nothing of it.
TEST_F(DocumentTest, EachScopeHasItsOwnDocumentObject)
{
    EXPECT_EQ(Run(0, u"document.width = 100; document.width"), CString(u"100"));
    EXPECT_EQ(Run(1, u"document.width = 200; document.width"), CString(u"200"));
    EXPECT_EQ(Run(0, u"document.width"), CString(u"100"));
    // The first scope keeps the second document's Library object.
    JSInterp::ExecuteScript(Host().GetFirstScope(), u"var kept;", CString(u"keep.jsks"), 1, CString(), nullptr);
    // Converting the rectangle gives the second document's Library its one item, which is what the
    // count of 1 below rests on.
    Run(1, u"document.addNewRectangle({left:0,top:0,right:10,bottom:10}, 0); document.selectAll();"
           u"document.convertToSymbol('graphic', 'Kept', 'center');");
    {
        // A script in one scope has no name for the other scope's objects, so the Library object
        // is carried across with the engine's own calls. The values are rooted because these calls
        // may collect garbage.
        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject second(cx, Host().GetDocumentScope(docs[1].get())->GetJavaScriptRoot());
        JS::RootedObject first(cx, Host().GetFirstScope()->GetJavaScriptRoot());
        JS::RootedValue library(cx);
        {
            // Properties of the second scope are read inside its realm; the inner block ends that
            // realm before the first one is entered.
            JSAutoRealm realm(cx, second);
            JS::RootedValue document(cx);
            ASSERT_TRUE(JS_GetProperty(cx, second, "document", &document));
            JS::RootedObject doc(cx, &document.toObject());
            ASSERT_TRUE(JS_GetProperty(cx, doc, "library", &library));
        }
        JSAutoRealm realm(cx, first);
        // The value comes from another global, so it has to be wrapped for the current compartment
        // before it is stored there. What the first scope keeps may therefore be a wrapper and not
        // the Library object itself.
        ASSERT_TRUE(JS_WrapValue(cx, &library));
        ASSERT_TRUE(JS_SetProperty(cx, first, "kept", library));
    }
    CString count;
    JSInterp::ExecuteScript(Host().GetFirstScope(), u"kept.items.length", CString(u"keep.jsks"), 1, CString(), &count);
    EXPECT_EQ(count, CString(u"1"));
    // The same order as in TearDown: scope, page, document. The target is cleared as well, because
    // views[1] has no document from here on.
    Host().ReleaseDocumentScope(docs[1].get());
    views[1].SetPage(nullptr);
    docs[1].reset();
    commands.target = nullptr;
    // Without its document the Library object ends the run without a
    // message: nothing a script could catch.
    count = CString(u"untouched");
    // If the failure could be caught, the script would end normally with e.message as its result.
    // The failed outcome proves that the catch did not run, and the text check that no message
    // about items came out.
    const int outcome = JSInterp::ExecuteScript(Host().GetFirstScope(), u"try { kept.items.length } catch (e) { e.message }",
                                                CString(u"keep.jsks"), 1, CString(), &count);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    EXPECT_EQ(count.Find(u"items"), -1) << count.ToUtf8();
    EXPECT_EQ(Run(0, u"document.width"), CString(u"100")) << "the other Document goes on";
}

TEST_F(DocumentTest, TheClassIsCheckedBeforeAnythingIsRead)
{
    // The same message is expected for every kind of wrong receiver below: a plain object, another
    // host object, a number and null. It comes in place of the enablement or selection errors
    // those methods give on a real Document.
    const CString invalid(u"error: Invalid JavaScript object. The original object may have been deleted or the document may "
                          u"have been closed.");
    EXPECT_EQ(Try(0, u"Document.prototype.canPublish.call({})"), invalid);
    EXPECT_EQ(Try(0, u"Object.getOwnPropertyDescriptor(Document.prototype, 'name').get.call(ks)"), invalid);
    EXPECT_EQ(Try(0, u"document.selectAll.call(5)"), invalid);
    EXPECT_EQ(Try(0, u"document.breakApart.call(null)"), invalid) << "the window is no Document";
    // The contrast: a real Document passes the class check and gets as far as the method's own
    // selection check.
    EXPECT_EQ(Try(0, u"document.align('left')"), CString(u"error: 'align' requires a selection."));
}

TEST_F(DocumentTest, TheReflectionMapDescribesTheTables)
{
    // The result is dropped; the run is there to take the document's scope through the engine
    // before the map is searched.
    Run(0, u"1");
    const KestoDOMObject* record = CJSDOMReflection::getInstance().Find("Document");
    ASSERT_TRUE(record);
    // These two sizes are asserted, not just expected, because the fixed indexes 40 and 186
    // further down would otherwise read past the end.
    ASSERT_EQ(record->properties.size(), 41u);
    ASSERT_EQ(record->methods.size(), 187u);
    int readOnly = 0;
    // Adding the flags counts the read-only entries: 13 of 41, which leaves 28 that can be
    // written.
    for (const KestoDOMProperty& p : record->properties)
        readOnly += p.readOnly;
    EXPECT_EQ(readOnly, 13);
    EXPECT_EQ(record->properties[40].name, "swfJPEGQuality");
    EXPECT_EQ(record->properties[40].type, "");
    // Returns a reference, so an unknown name still needs something to refer to: the failure is
    // recorded and the first method is handed back, which the size check above guarantees to
    // exist.
    auto method = [&](const char* name) -> const KestoDOMMethod& {
        for (const KestoDOMMethod& m : record->methods)
            if (m.name == name)
                return m;
        ADD_FAILURE() << name;
        return record->methods[0];
    };
    EXPECT_FALSE(method("traceBitmap").methodHasReturnType());
    EXPECT_EQ(method("traceBitmap").params.size(), 4u);
    ASSERT_EQ(method("setStrokeSize").params.size(), 1u);
    EXPECT_EQ(method("setStrokeSize").params[0].type, "Number");
    for (const char* oval : {"addNewOval", "addNewPrimitiveOval"}) {
        const KestoDOMParameter& last = method(oval).params.back();
        EXPECT_EQ(last.name, "suppressStroke");
        EXPECT_TRUE(last.hasDefault);
        // The default is kept as text, so it is compared with the word and not with a boolean.
        EXPECT_EQ(last.defaultValue, "false");
    }
    // First and last of the 187 entries: the map keeps the order of the method table, so a method
    // added at either end shows here.
    EXPECT_EQ(record->methods[0].name, "breakApart");
    EXPECT_EQ(record->methods[186].name, "saveAsCopy");
}

TEST_F(DocumentTest, MenuCommandsRunOnTheirOwnDocumentAndGiveTheViewBack)
{
    // Nothing selected: the command is not enabled and is not run.
    EXPECT_EQ(Try(0, u"document.canBreakApart()"), CString(u"false"));
    // The two surplus arguments cause no complaint about their number; the error is the one for a
    // command that is not enabled.
    EXPECT_EQ(Try(0, u"document.breakApart(1, 2)"), CString(u"error: The function breakApart() is currently unavailable."));
    EXPECT_TRUE(commands.ran.empty());
    EXPECT_EQ(commands.target, &views[1]) << "the second document stays in front";

    // Something selected on the first document, the second in front.
    EXPECT_EQ(Run(0, u"document.addNewRectangle({left: 0, top: 0, right: 10, bottom: 10}, 0); document.selectAll();"
                     u"[document.canBreakApart(), document.breakApart()].join()"),
              CString(u"true,"));
    ASSERT_EQ(commands.ran.size(), 1u);
    // The target was views[1] before the call, and a run without forcing would have recorded the
    // second document, where nothing is selected.
    EXPECT_EQ(commands.ran[0], docs[0].get()) << "the first document's command";
    EXPECT_EQ(commands.target, &views[1]) << "the second document's view is the target again";
    // Asking only asks.
    const int asked = commands.asked;
    // No function is registered for this command in the test's handler, so the question finds no
    // answer and counts as no. The run count stays at 1.
    EXPECT_EQ(Try(0, u"document.canPublish()"), CString(u"false")) << "no handler answers: not enabled";
    EXPECT_EQ(commands.ran.size(), 1u);
    EXPECT_GE(commands.asked, asked);
}

// Editing a symbol in a new window is the menu command, run on the
// script's document while another is in front; its view keeps the commands
// afterwards (the new window shows that document).
TEST_F(DocumentTest, EditingInANewWindowRunsTheCommandOnTheScriptsDocument)
{
    const int32_t newWindow = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Edit.EditSymbolsNewWindow");
    ASSERT_NE(newWindow, 0);
    std::vector<CSketchDoc*> edited;
    // The fixture's handler outlives the test body but holds a reference to the local vector, so
    // this command must not run once the body has ended.
    commands.RegisterCommandFunctions(
        newWindow,
        [this, &edited](int32_t) {
            edited.push_back(commands.target ? commands.target->GetDocument() : nullptr);
            return true;
        },
        [](orrin::uisupport::EnablementParms& parms) {
            parms.enabled = true;
            return true;
        });
    // The command reports itself enabled whatever is selected, so this error comes from the
    // method's own selection check, made before the command is reached.
    EXPECT_EQ(Try(0, u"document.enterEditMode('newWindow')"), CString(u"error: 'enterEditMode' requires a selection."));
    EXPECT_TRUE(edited.empty());
    Run(0, u"document.addNewRectangle({left: 0, top: 0, right: 10, bottom: 10}, 0); document.selectAll();"
           u"document.convertToSymbol('graphic', 'Win', 'center');");
    EXPECT_EQ(Try(0, u"document.enterEditMode('newWindow')"), CString(u"undefined"));
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], docs[0].get());
    // Unlike breakApart, which gives the target back to views[1], this call leaves it on the
    // script's document.
    EXPECT_EQ(commands.target, &views[0]) << "the new window's document keeps the commands";
    // The mode is matched with its case: 'NewWindow' is refused as an argument, and the command
    // does not run a second time.
    EXPECT_EQ(Try(0, u"document.enterEditMode('NewWindow')"), CString(u"error: enterEditMode: Argument number 1 is invalid."));
    EXPECT_EQ(edited.size(), 1u);
}

// A command that throws: the exception stays out of the engine, the call
// ends the run without a message, and the view in front is the target
// again.
TEST_F(DocumentTest, AThrowingCommandGivesTheViewBack)
{
    TestCommands throwing;
    throwing.RegisterCommandFunctions(
        breakApart, [](int32_t) -> bool { throw std::runtime_error("command failed"); },
        [](orrin::uisupport::EnablementParms& parms) {
            parms.enabled = true;
            return true;
        });
    // A local handler takes the fixture's place in the chain, so the fixture's must be put back
    // before this one goes out of scope.
    orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(&throwing);
    int outcome = -1;
    // Both the empty catch and the statement after it are there to be skipped: had the exception
    // become a script error, the catch would swallow it and reached would be 1.
    Run(0, u"var reached = 0; try { document.breakApart(); } catch (e) {} reached = 1;", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    // A second run in the same scope reads the variable left by the first, which also shows that
    // the scope still works after the failed run.
    EXPECT_EQ(Run(0, u"reached"), CString(u"0"));
    EXPECT_EQ(commands.target, &views[1]);
    orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(&commands);
}

TEST_F(DocumentTest, TheScriptRoadMakesASymbolAndSavesACopyBeside)
{
    const std::filesystem::path folder = m_folder / "out";
    std::filesystem::create_directories(folder);
    CURI uri;
    uri.LocalPathToURI(CString((folder / "Box.xks").u16string()));
    const std::u16string road = u"var d = ks.getDocumentDOM ? document : document;"
                                u"d.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); d.selectAll();"
                                u"var item = d.convertToSymbol('movie clip', 'Box', 'top left');"
                                u"[d.saveAsCopy('" + uri.ToString().Str() + u"'), d.library.items.length,"
                                u" d.library === d.library, typeof item].join()";
    // In order: the copy was saved, the Library has one item, two reads of library give the same
    // object, and convertToSymbol returned an object.
    EXPECT_EQ(Run(0, road), CString(u"true,1,true,object"));
    // Asked for out/Box.xks, the copy makes a folder of that name and lands in out/Box/Box.xks.
    EXPECT_TRUE(std::filesystem::exists(folder / "Box" / "Box.xks"));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "Box") << "nothing but the copy is left beside it";
    EXPECT_TRUE(docs[0]->GetPathName().IsEmpty()) << "the document keeps its own path";

    // A second copy to that name writes nothing.
    const auto written = std::filesystem::last_write_time(folder / "Box" / "Box.xks");
    // Only the start is compared, because the message goes on with a path that differs from run to
    // run.
    const CString again = Try(0, u"document.saveAsCopy('" + uri.ToString().Str() + u"')");
    EXPECT_EQ(again.Find(u"error: saveAsCopy: Argument number 1 is invalid. A file already exists with the same name"), 0)
        << again.ToUtf8();
    EXPECT_EQ(std::filesystem::last_write_time(folder / "Box" / "Box.xks"), written);

    // Another extension gives the single-file form, a package.
    CURI single;
    single.LocalPathToURI(CString((folder / "copy.txt").u16string()));
    EXPECT_EQ(Run(0, u"document.saveAsCopy('" + single.ToString().Str() + u"')"), CString(u"true"));
    ASSERT_TRUE(std::filesystem::exists(folder / "copy.ksa"));
    // The archive is tested by the external unzip program, which has to be on the path; exit
    // status 0 means that every entry could be read.
    EXPECT_EQ(std::system(("unzip -tq '" + (folder / "copy.ksa").string() + "' >/dev/null").c_str()), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
        << "the folder copy and the file copy, nothing half-written beside them";

    // A second symbol of the same name is refused: no two items share a
    // path.
    m_alerts.boxes.clear();
    // This refusal is no script error: the call returns undefined and the reason goes to an alert
    // box. The boxes are cleared first so that exactly one can be expected.
    EXPECT_EQ(Try(0, u"document.selectAll(); typeof document.convertToSymbol('graphic', 'Box', 'center')"),
              CString(u"undefined"));
    EXPECT_EQ(Run(0, u"document.library.items.length"), CString(u"1"));
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_NE(m_alerts.boxes[0].text.find(u"is already taken"), std::u16string::npos);

    // Argument and selection checks.
    EXPECT_EQ(Try(0, u"document.convertToSymbol('movie clip')"),
              CString(u"error: Wrong number of arguments passed to function \"convertToSymbol\"."));
    // The type and the last argument are wrong here too, yet the selection error is the one
    // reported, so that check comes first. With a selection, the next case reaches the arguments:
    // 'Movie Clip' fails on its capitals, where 'movie clip' was accepted above.
    EXPECT_EQ(Try(0, u"document.selectNone(); document.convertToSymbol('Movie Clip', 'B', 'x')"),
              CString(u"error: 'convertToSymbol' requires a selection."));
    EXPECT_EQ(Try(0, u"document.selectAll(); document.convertToSymbol('Movie Clip', 'B', 'center')"),
              CString(u"error: convertToSymbol: Argument number 1 is invalid."));
    EXPECT_EQ(Try(0, u"document.convertToSymbol('graphic', 'B', 'middle')"),
              CString(u"error: convertToSymbol: Argument number 3 is invalid."));
    EXPECT_EQ(Try(0, u"document.saveAsCopy('http://example.com/x.ksa')"),
              CString(u"error: saveAsCopy: Argument number 1 is invalid."));
    EXPECT_EQ(Try(0, u"document.addNewRectangle({left:0,top:0,right:3000,bottom:5}, 0)"),
              CString(u"error: addNewRectangle: Argument number 1 is invalid."));
}

TEST_F(DocumentTest, AFolderCopyGoesIntoAFolderOfItsNameThatIsThere)
{
    namespace fs = std::filesystem;
    const CString exists(u"error: saveAsCopy: Argument number 1 is invalid. A file already exists with the same name '");
    // When the target's parent already has the copy's name, as in Same/Same.xks, no second folder
    // is made inside it. Box.xks has no such parent and goes into Box/. Existing files are no
    // obstacle unless one has the name of a file the copy would write.
    const struct {
        const char* name;
        const char* target;             // the copy's name, under the case's folder
        std::vector<const char*> there; // files there before ("/" ends a folder)
        const char* document;           // where the document file lands; null: refused
        const char* taken;              // the name in the refusal
    } cases[] = {
        {"empty folder of the name", "Same/Same.xks", {"Same/"}, "Same/Same.xks", nullptr},
        {"empty folder beside", "Box.xks", {"Box/"}, "Box/Box.xks", nullptr},
        {"folder holding other files", "Same/Same.xks", {"Same/notes.txt", "Same/art/"}, "Same/Same.xks", nullptr},
        {"the document file there", "Same/Same.xks", {"Same/Same.xks"}, nullptr, "Same/Same.xks"},
        {"a part of the copy there", "Same/Same.xks", {"Same/DOMDocument.xml"}, nullptr, "Same/DOMDocument.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable refers into the array, so the difference of addresses is the case's
        // index: the folders are into0 to into4, and no case sees another's files.
        const fs::path folder = m_folder / ("into" + std::to_string(&c - cases));
        fs::create_directories(folder);
        std::vector<std::pair<fs::path, fs::file_time_type>> before;
        for (const char* entry : c.there) {
            const std::string name(entry);
            if (name.back() == '/') {
                fs::create_directories(folder / name);
            } else {
                fs::create_directories((folder / name).parent_path());
                // The unnamed stream is closed at the end of this statement, so the write time
                // read next is the final one.
                std::ofstream(folder / name) << "mine";
                before.emplace_back(folder / name, fs::last_write_time(folder / name));
            }
        }
        CURI uri;
        uri.LocalPathToURI(CString((folder / c.target).u16string()));
        const CString result = Try(0, u"document.saveAsCopy('" + uri.ToString().Str() + u"')");
        if (c.document) {
            EXPECT_EQ(result, CString(u"true"));
            EXPECT_TRUE(fs::is_regular_file(folder / c.document));
            // The folder form has two files side by side, the named document file and
            // DOMDocument.xml, which is why either one already being there is a clash.
            EXPECT_TRUE(fs::exists(folder / fs::path(c.document).parent_path() / "DOMDocument.xml"));
        } else {
            EXPECT_EQ(result, exists + CString((folder / c.taken).u16string()) +
                                  CString(u"'.\nPlease try saving with a different filename."));
        }
        for (const auto& [file, time] : before) {
            // Four bytes is the length of "mine": size and time together show that the file still
            // holds what the test wrote, for accepted and refused copies alike.
            EXPECT_EQ(fs::file_size(file), 4u) << file;
            EXPECT_EQ(fs::last_write_time(file), time) << file << " is never replaced";
        }
        // Nothing half-written is left beside.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".writing-"), std::string::npos) << entry.path();
        // Both refused cases aim at Same/, so a LIBRARY folder there would mean that writing had
        // begun before the clash was found.
        if (!c.document)
            EXPECT_EQ(fs::exists(folder / "Same" / "LIBRARY"), false) << "nothing of the copy went in";
    }
}

}  // namespace
}  // namespace jstest
