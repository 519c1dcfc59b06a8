// The application object: its globals and tables, its properties, finding,
// opening, saving and closing documents through the shell's services (small
// doubles here), preferences, listeners and the utilities.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Preferences/tests/UsageEventRecorder.h"
#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSDeferClose.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/tests/KestoScriptCases.h"
#include "JavaScript/Utility/JSDOMReflection.h"
#include "JavaScript/Utility/JSNameLookups.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/URI.h"
#include "revozodod/FileSupport.h"

namespace jstest {
namespace {

// Fixture that puts small recording doubles behind the application object. The lambdas installed
// in SetUp capture this, so they read and fill the vectors below at the time of the call; a test
// may change docs or recent after SetUp and the next script sees it. TearDown has to take the
// lambdas out again before the fixture goes.
class KestoTest : public ScriptCaseTest {
protected:
    void SetUp() override
    {
        ScriptCaseTest::SetUp();
        ObjectStoreClassInit();
        // The application's colours go back as they were after each test:
        // later tests draw with them.
        fillWasNone = theColorManager.GetFillColor(&fill);
        strokeWasNone = theColorManager.GetStrokeColor(&stroke);
        std::unique_ptr<ksadocmodel::DeferCloseFactory> factory = std::make_unique<JSDeferCloseFactory>();
        // A unique_ptr cannot be copied, so the setter takes it by reference and needs a named
        // variable; TearDown uses the same call with an empty pointer to undo this.
        ksadocmodel::SetDeferCloseFactory(factory);
        JSDeferClose::Actions actions;
        // Records the request instead of destroying anything: docs still owns the document
        // afterwards, so a test can compare the pointer. ScriptIsExecuting is read at the moment
        // of the close, which is how a test tells a close made inside a run from one put off until
        // its end. The pending mark is cleared last, because this double stands in for the whole
        // close.
        actions.close = [this](CSketchDoc* doc, bool force) {
            closed.push_back({doc, force, JSInterp::ScriptIsExecuting()});
            JSDeferClose::ClearDeferredClose(doc);
        };
        JSDeferClose::SetActions(std::move(actions));
        JSObjKesto::AppServices services;
        // Raw pointers in the order of creation, invisible documents included. Leaving out
        // invisible ones and those with a pending close is up to the code under test:
        // FindingDocuments makes four documents, one invisible, and expects ks.documents to hold
        // three.
        services.openDrawings = [this] {
            std::vector<CSketchDoc*> out;
            for (auto& doc : docs)
                out.push_back(doc.get());
            return out;
        };
        // Invisible documents are found here too. With no match the answer is null, which the
        // script gets as null, as in findDocumentDOM(987654).
        services.findDrawingById = [this](int id) -> CSketchDoc* {
            for (auto& doc : docs)
                if (doc->GetDocumentID() == id)
                    return doc.get();
            return nullptr;
        };
        services.hasStageView = [](CSketchDoc*) { return true; };
        services.activeDrawing = [this] { return Host().GetActiveDocument(); };
        // An empty path is the request for a new document: it adds "Untitled-9" and makes it
        // active. A path with text is only recorded and the active document stays as it was. Both
        // kinds land in opened, so its entries count creations as well as openings.
        services.openDocument = [this](const CString& path) {
            opened.push_back(path);
            if (path.IsEmpty())
                Host().SetActiveDocument(AddDocument(u"Untitled-9"));
            return true;
        };
        // An empty path means a save in place: it is recorded, but no file is written and the
        // document keeps its path. Either way the modified flag is dropped and the save succeeds;
        // a test that needs a failing save wraps this function.
        services.saveSpecificDocIfModified = [this](CSketchDoc* doc, const CString& path) {
            saves.push_back(path);
            if (!path.IsEmpty()) {
                // The stream is a temporary, so the file is flushed and closed at the end of this
                // statement, before the document takes the path. A stream does not make folders:
                // the enclosing folder has to exist or no file appears, and no error is raised
                // here.
                std::ofstream(std::filesystem::path(path.ToUtf8())) << "saved";
                doc->SetPathName(path, false);
            }
            doc->SetModifiedFlag(false);
            return true;
        };
        // Returns a copy of the list as it is now, so a test sets the recent files simply by
        // assigning to recent.
        services.recentFiles = [this] { return recent; };
        JSObjKesto::SetAppServices(std::move(services));
    }
    // Undoes SetUp while the objects involved still exist: the colours first, then the services,
    // actions and factory, so that nothing holds a lambda bound to this fixture, then the
    // documents, and the base class last because Host() is still used before that.
    void TearDown() override
    {
        theColorManager.SetFillColor(fillWasNone, fill, false);
        theColorManager.SetStrokeColor(strokeWasNone, stroke, false);
        JSObjKesto::SetAppServices({});
        JSDeferClose::SetActions({});
        std::unique_ptr<ksadocmodel::DeferCloseFactory> none;
        ksadocmodel::SetDeferCloseFactory(none);
        // The host is given raw pointers, so it must let go of the active document and of each
        // document's script scope while the documents are alive. Clearing docs first would hand
        // ReleaseDocumentScope dangling pointers.
        Host().SetActiveDocument(nullptr);
        for (auto& doc : docs)
            Host().ReleaseDocumentScope(doc.get());
        docs.clear();
        ScriptCaseTest::TearDown();
    }
    // These starting values are placeholders that SetUp overwrites with the current colours. The
    // colour and its "none" state are kept apart because the colour manager returns one and fills
    // in the other, and takes both back in TearDown.
    TarvelColorDef fill{nubraui::drawbot::ColorRGBA{}, true};
    TarvelColorDef stroke{nubraui::drawbot::ColorRGBA{}, true};
    bool fillWasNone = false;
    bool strokeWasNone = false;
    // Makes a new, titled document and returns a pointer that docs owns. The pointer stays valid
    // when docs grows, since the vector moves the unique_ptrs and not the documents. The new
    // document does not become active; a test that needs that calls SetActiveDocument itself.
    // EXPECT_TRUE is used because a fatal assertion cannot stand in a function that returns a
    // value.
    CSketchDoc* AddDocument(const std::u16string& title)
    {
        auto doc = std::make_unique<CSketchDoc>(0);
        EXPECT_TRUE(doc->OnNewDocument());
        doc->FreeTransactions(0);
        doc->SetTitle(CString(title));
        docs.push_back(std::move(doc));
        return docs.back().get();
    }
    struct Closed {
        CSketchDoc* doc;
        bool force;
        // True when a script was still running as the close was carried out.
        bool duringRun;
    };
    std::vector<std::unique_ptr<CSketchDoc>> docs;
    std::vector<Closed> closed;
    // Paths passed to openDocument, with an empty string for each new document.
    std::vector<CString> opened;
    std::vector<CString> saves;
    std::vector<CString> recent;
};

TEST_F(KestoTest, GlobalsTablesAndVersions)
{
    // The cases share one scope, so their order counts. Deleting ks.appVersion has to come after
    // the cases that read or count it: the 46 enumerated names are the 41 rows and 5 values on the
    // instance, and would be 45 without it. The 50 getters are those 41 rows and the 9 hidden
    // ones. An assignment to a read-only row such as version is ignored without an error, and
    // xmlui gives a new object at each read, hence the false.
    ExpectCases({
                    {u"kesto === ks && ks === App && App === app", u"true"},
                    {u"ks instanceof Kesto", u"true"},
                    {u"ks.appVersion + '|' + ks.appName + '|' + ks.version", u"13.0|Corvane Kesto Professional|MAC 13,0,0,808"},
                    {u"ks.getDocumentDOM.length + ',' + ks.publishDocument.length + ',' + ks.closeAll.length", u"0,5,0"},
                    {u"var p = Object.getOwnPropertyNames(Kesto.prototype);"
                     u"[p.filter(n => Object.getOwnPropertyDescriptor(Kesto.prototype, n).get).length,"
                     u" p.filter(n => n != 'constructor' &&"
                     u" typeof Object.getOwnPropertyDescriptor(Kesto.prototype, n).value == 'function').length].join()",
                     u"50,84"},
                    // The 41 enumerable rows and the instance's own values;
                    // none of the nine read-only rows.
                    {u"var seen = []; for (var n in ks) seen.push(n);"
                     u"[seen.length, seen.indexOf('documents') >= 0, seen.indexOf('publishSizeReportXMLEnabled') >= 0,"
                     u" ['workspaceGradientColors', 'isConnectedToInternet', 'inStartPageMode', 'isFillGradient',"
                     u"  'isStrokeGradient', 'fillHasBitmap', 'strokeHasBitmap', 'jsEngineVersion',"
                     u"  'installedPlayers'].filter(n => seen.indexOf(n) >= 0).length].join()",
                     u"46,true,true,0"},
                    {u"typeof ks.jsEngineVersion + typeof ks.isFillGradient", u"stringboolean"},
                    // Made with the constructor: the methods work, no instance values.
                    {u"var k = new Kesto(); [typeof k.appName, k.isValidIdentifier('a.b'), k.version].join()",
                     u"undefined,true,MAC 13,0,0,808"},
                    {u"ks.appVersion = 'x'; var v = ks.appVersion; delete ks.appVersion; v + typeof ks.appVersion",
                     u"xundefined"},
                    {u"ks.version = 'y'; ks.isConnectedToInternet = 3; ks.version + typeof ks.isConnectedToInternet",
                     u"MAC 13,0,0,808undefined"},
                    {u"[typeof ks.screenTypes, typeof ks.workspaceGradientColors, typeof ks.inStartPageMode,"
                     u" typeof ks.outputPanel, typeof ks.xmlui, ks.xmlui === ks.xmlui].join()",
                     u"undefined,undefined,undefined,object,object,false"},
                    {u"ks.selectElement({}, true)", u"error: selectElement: Argument number 1 is invalid."},
                    {u"typeof ks.tools + typeof ks.drawingLayer + typeof ks.Math", u"objectobjectobject"},
                });
    // Another scope has its own application object.
    std::unique_ptr<JsksDoc> other(JsksDoc::GetJsksDoc(nullptr));
    ASSERT_TRUE(other->OpenJsksDoc());
    Eval(u"var mine = ks");
    JSContext* cx = JSInterp::GetJSContext();
    // SpiderMonkey may collect or move objects at any allocation, so objects and values held
    // across calls are kept in Rooted variables and not in plain pointers.
    JS::RootedObject otherWindow(cx, other->GetJavaScriptRoot());
    JS::RootedObject first(cx, Host().GetFirstScope()->GetJavaScriptRoot());
    JS::RootedValue theirs(cx), mine(cx);
    {
        // A property must be read inside the realm of the global that owns it. The braces end each
        // realm before the next one is entered.
        JSAutoRealm realm(cx, otherWindow);
        ASSERT_TRUE(JS_GetProperty(cx, otherWindow, "ks", &theirs));
    }
    {
        JSAutoRealm realm(cx, first);
        ASSERT_TRUE(JS_GetProperty(cx, first, "mine", &mine));
    }
    // toObject requires a value that is an object, so both are checked before the next line takes
    // their addresses. Different addresses mean the two scopes do not share one application
    // object.
    ASSERT_TRUE(theirs.isObject() && mine.isObject());
    EXPECT_NE(&theirs.toObject(), &mine.toObject());
    other->CloseJsksDoc();

    // The reflection map and the name look-up.
    const KestoDOMObject* reflected = CJSDOMReflection::getInstance().Find("Kesto");
    ASSERT_NE(reflected, nullptr);
    EXPECT_EQ(reflected->properties.size(), 50u);
    EXPECT_EQ(reflected->methods.size(), 84u);
    // The look-up goes by id: 49 is the last one, and 50, just past the end, gives an empty
    // string.
    EXPECT_EQ(getJSPropertyName(JSObjKesto::s_props_extra, 49), CString(u"publishSizeReportXMLEnabled"));
    EXPECT_EQ(getJSPropertyName(JSObjKesto::s_props_extra, 50), CString());
    std::vector<int> ids;
    // The table has no length of its own; a row with a null name ends it.
    for (int i = 0; JSObjKesto::s_props_extra[i].name; ++i)
        ids.push_back(JSObjKesto::s_props_extra[i].tinyid);
    std::sort(ids.begin(), ids.end());
    // After sorting, the ids must be exactly 0 to 49, which rules out both gaps and duplicates. If
    // 7 were used twice, for example, index 8 would hold 7 and the comparison would fail there.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ids[static_cast<std::size_t>(i)], i);
}

TEST_F(KestoTest, PropertiesReadAndWriteTheApplicationsSettings)
{
    // Values out of range are raised to the lowest one allowed: 0 becomes 1 for the disk size and
    // -5 becomes 0 for the entry limit. '#abc' doubles its digits to '#aabbcc', while 'abc'
    // without the sign leaves a colour that reads as empty text. sourcePath and as3PackagePaths
    // are two names for one setting, so a write to either shows in both. The createNewDocList
    // arrays run in parallel: entry 5 is the JavaScript file and type 5 is jsks.
    ExpectCases({
                    {u"ks.getDynamicSWFURL", u"?api=1&lvl=1&ver=13.0.0&plat=mac&lang=en_US&spfx=PF"},
                    {u"ks.publishCacheDiskSizeMax = 0; ks.publishCacheDiskSizeMax", u"1"},
                    {u"ks.publishCacheMemoryEntrySizeLimit = -5; ks.publishCacheMemoryEntrySizeLimit", u"0"},
                    {u"ks.publishCacheDiskSizeMax = 250; ks.publishCacheMemoryEntrySizeLimit = 10;"
                     u" ks.publishCacheDiskSizeMax + ',' + ks.publishCacheMemoryEntrySizeLimit",
                     u"250,10"},
                    {u"ks.fillColor = '#abc'; ks.fillColor.toLowerCase()", u"#aabbcc"},
                    {u"ks.strokeColor = 0x123456; ks.strokeColor.toLowerCase() + ks.isStrokeGradient",
                     u"#123456false"},
                    {u"ks.fillColor = 'abc'; ks.fillColor + '|' + ks.isFillGradient + ks.fillHasBitmap", u"|falsefalse"},
                    {u"ks.sourcePath = 'a;b'; ks.as3PackagePaths", u"a;b"},
                    {u"ks.as3PackagePaths = 'c'; ks.sourcePath + ks.getPrefString('ActionsInspector', 'AS3 Package Paths')",
                     u"cc"},
                    {u"ks.libraryPath = 7; ks.libraryPath", u"7"},
                    {u"ks.libraryPath = Symbol()", u"error: Invalid value for property libraryPath."},
                    {u"ks.packagePaths = 'x'; '[' + ks.packagePaths + ']'", u"[]"},
                    {u"[ks.createNewDocList.length, ks.createNewDocListType.join(), ks.createNewDocListFlag.every(f => f === true)].join('|')",
                     u"8|ksa,ksa,ksa,ksa,as,jsks,as,as|true"},
                    {u"ks.createNewDocList[5]", u"Kesto JavaScript File"},
                    {u"ks.createNewTemplateList.length", u"0"},
                    {u"ks.publishSizeReportXMLEnabled = true; var r = ks.publishSizeReportXMLEnabled;"
                     u" ks.publishSizeReportXMLEnabled = false; r + ',' + ks.publishSizeReportXMLEnabled",
                     u"true,false"},
                    {u"ks.configURI.indexOf('file:///') == 0 && ks.configDirectory.length > 0", u"true"},
                    {u"ks.applicationURI.slice(-1) + ks.applicationDirectory.slice(-1)", u"//"},
                    {u"ks.scriptURI", u""},
                    {u"ks.defaultFontName", u"Times"},
                    {u"ks.languageCode.length > 0", u"true"},
                });
    // A write and a read of packagePaths: two deprecation lines.
    const std::u16string line = u"The 'packagePaths' JS API has been deprecated.";
    std::size_t count = 0;
    // The search goes on one position after each hit, so every occurrence in the collected output
    // is counted. One case above both writes and reads packagePaths, which accounts for the two.
    for (std::size_t at = m_output.text_.find(line); at != std::u16string::npos; at = m_output.text_.find(line, at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(KestoTest, RecentFilesKeepTheFilesThatExist)
{
    // With no recent files the name list still holds one empty string, while the type list is
    // truly empty. The two lengths differ in this case, so a script cannot pair them blindly.
    EXPECT_EQ(Try(u"JSON.stringify([ks.mruRecentFileList, ks.mruRecentFileListType])"), CString(u"[[\"\"],[]]"));
    // The file is made and then removed, so the path is well formed and only the file is absent.
    // One such entry yields an empty string in both lists, unlike the empty list above.
    recent = {WriteFile("gone.ksa", "x")};
    std::filesystem::remove(std::filesystem::path(recent[0].ToUtf8()));
    EXPECT_EQ(Try(u"JSON.stringify([ks.mruRecentFileList, ks.mruRecentFileListType])"), CString(u"[[\"\"],[\"\"]]"));
    // The missing file in the middle is dropped and the rest close up: three entries become two,
    // and recent[2] appears to the script at index 1. The type is the extension in lower case, so
    // "a.KSA" gives ksa.
    recent = {WriteFile("a.KSA", "x"), CString(u"/nowhere/b.ksa"), WriteFile("c.jsks", "x")};
    EXPECT_EQ(Try(u"ks.mruRecentFileListType.join() + '|' + ks.mruRecentFileList.length + '|' +"
                  u" (ks.mruRecentFileList[1] == " +
                  Quoted(recent[2].Str()) + u")"),
              CString(u"ksa,jsks|2|true"));
}

TEST_F(KestoTest, FindingDocuments)
{
    ExpectCases({
                    {u"ks.getDocumentDOM()", u"null"},
                    {u"ks.getDocumentDOM('document')", u"null"},
                    {u"ks.documents.length + ',' + ks.findDocumentIndex('x').length", u"0,0"},
                    {u"ks.findDocumentDOM(1.5)", u"error: findDocumentDOM: Argument number 1 is invalid."},
                    {u"ks.findDocumentDOM()", u"error: Wrong number of arguments passed to function \"findDocumentDOM\"."},
                    {u"ks.findDocumentDOM(987654)", u"null"},
                });
    // A different letter case with no document stops the run without a
    // message.
    int outcome = 0;
    // Eval with an outcome is used in place of Try, because a run that stops without an exception
    // gives the script's catch nothing to report.
    const CString silent = Eval(u"ks.getDocumentDOM('DOCUMENT')", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    EXPECT_EQ(silent.Str().find(u"getDocumentDOM"), std::u16string::npos) << silent.ToUtf8();

    // The titles repeat on purpose. In order of creation the documents are Same, Other, Same and
    // an invisible Same, so the index of 'Same' is 0 and 2, and the fourth does not show.
    CSketchDoc* a = AddDocument(u"Same");
    AddDocument(u"Other");
    CSketchDoc* c = AddDocument(u"Same");
    CSketchDoc* hidden = AddDocument(u"Same");
    hidden->SetInvisibleDoc();
    Host().SetActiveDocument(c);
    const std::u16string cId = CString::FromUtf8(std::to_string(c->GetDocumentID())).Str();
    const std::u16string hiddenId = CString::FromUtf8(std::to_string(hidden->GetDocumentID())).Str();
    // The comparisons use ===, so every way of reaching a document must give the same script
    // object, not just an equal one. With a document active, 'DOCUMENT' is accepted, although it
    // stopped the run above. The invisible document is left out of the lists but is still found by
    // its id.
    ExpectCases({
                    {u"ks.findDocumentIndex('Same').join()", u"0,2"},
                    {u"ks.findDocumentIndex('same').length", u"0"},
                    {u"ks.documents.length", u"3"},
                    {(u"var d = ks.getDocumentDOM(); [d === ks.findDocumentDOM(" + cId + u"), d === ks.documents[2],"
                      u" d === ks.getDocumentDOM('DOCUMENT'), d.name].join()")
                         .c_str(),
                     u"true,true,true,Same"},
                    {(u"ks.findDocumentDOM(" + hiddenId + u").name").c_str(), u"Same"},
                });
    // A document whose close is pending is no longer found.
    std::unique_ptr<ksadocmodel::DeferClose> bracket = ksadocmodel::GetDeferClose(a);
    // While the bracket is alive the close is only noted, so the document is not yet in closed but
    // is already gone from the lists. The rest move up: Other is now 0 and the remaining Same is
    // 1, hence "1|2".
    JSDeferClose::CloseDocumentDeferred(a, false);
    EXPECT_EQ(Try(u"ks.findDocumentIndex('Same').join() + '|' + ks.documents.length"), CString(u"1|2"));
    // Letting the bracket go carries out the pending close, which reaches the fixture's close
    // action once.
    bracket.reset();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].doc, a);
}

TEST_F(KestoTest, OpeningCreatingAndSaving)
{
    kestotest::UsageEventRecorder usage;
    const CString text = WriteFile("notes.txt", "x");
    const CString xml = WriteFile("panel.XML", "<x/>");
    const CString ksa = WriteFile("d.ksa", "x");
    // Both folders are needed by the save cases. An .xks must bear the name of its folder, so
    // A/B.xks is refused and B/B.xks is accepted.
    std::filesystem::create_directories(m_folder / "A");
    std::filesystem::create_directories(m_folder / "B");
    // Later cases depend on earlier ones: the createDocument calls leave an "Untitled-9" active,
    // and the saveDocument, revertDocument and setActiveWindow cases work on it. Type names are
    // matched by letter case, so 'Timeline' is refused and 'timeline' accepted, whereas the
    // extension of panel.XML is accepted in capitals. An opened XML file and a presentation give
    // undefined, as there is no Document object to return.
    ExpectCases({
                    {u"ks.openDocument('a.ksa')", u"error: Cannot find file ."},
                    {u"ks.openDocument('http://example.com/a.ksa')", u"error: Cannot find file ."},
                    {u"ks.openDocument('c:/a.ksa')", u"error: Invalid URI: c:/a.ksa."},
                    {(u"ks.openDocument('" + URIOf(text.ToUtf8()).Str() + u"')").c_str(),
                     (u"error: Invalid Kesto Document Format " + text.Str() +
                      u". The file must be a KSA or an XKS (uncompressed KSA) file.")
                         .c_str()},
                    {(u"typeof ks.openDocument('" + URIOf(xml.ToUtf8()).Str() + u"')").c_str(), u"undefined"},
                    {u"ks.createDocument('Timeline')", u"error: The document type Timeline is not valid for createDocument."},
                    {u"typeof ks.createDocument('presentation')", u"undefined"},
                    {u"var d = ks.createDocument(); d.name", u"Untitled-9"},
                    {u"ks.createDocument('timeline').name", u"Untitled-9"},
                    {u"ks.saveDocument(ks.getDocumentDOM())", u"false"},
                    {(u"ks.saveDocument(ks.getDocumentDOM(), '" + URIOf(m_folder / "A" / "B.xks").Str() + u"')").c_str(),
                     (u"error: When saving an uncompressed XKS document, the name of the .xks file must match the name "
                      u"of the enclosing folder. Invalid URI: " +
                      URIOf(m_folder / "A" / "B.xks").Str() + u".")
                         .c_str()},
                    {(u"ks.saveDocument(ks.getDocumentDOM(), '" + URIOf(m_folder / "B" / "B.xks").Str() + u"')").c_str(),
                     u"true"},
                    {u"ks.saveDocument(null)", u"error: saveDocument: Argument number 1 is invalid."},
                    {u"ks.revertDocument(ks.getDocumentDOM())", u"false"},
                    {u"typeof ks.setActiveWindow(ks.getDocumentDOM())", u"undefined"},
                    {u"ks.setActiveWindow(null)", u"error: setActiveWindow: Argument number 1 is invalid."},
                });
    // The ".xml" file went to the application; "a.ksa" and the text file
    // did not.
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[0], xml);
    // The unmodified document was not saved; the named place was written
    // in the folder form.
    ASSERT_EQ(saves.size(), 1u);
    // The script passed a URI, but the service receives the local path made from it.
    EXPECT_EQ(saves[0], CString::FromUtf8((m_folder / "B" / "B.xks").string()));
    EXPECT_TRUE(Host().GetActiveDocument()->IsFolderFormat());
    // Save As answers what the save did, not that a name was chosen; a save
    // that fails answers false.
    JSObjKesto::AppServices services = JSObjKesto::GetAppServices();
    // Captured by reference, so assigning to it later changes what the dialog answers. While it is
    // empty the dialog counts as cancelled, and saveDocumentAs answers false.
    CString chosen;
    services.getSaveFileNameFromDialog = [&chosen](CSketchDoc*) { return chosen; };
    bool writes = true;
    // Kept by value before the member is replaced, so the wrapper calls the fixture's save and not
    // itself.
    auto save = services.saveSpecificDocIfModified;
    services.saveSpecificDocIfModified = [&writes, save](CSketchDoc* doc, const CString& path) {
        // With writes false the fixture's save is not called at all: nothing is added to saves and
        // no file is made, which is what the check for other.ksa relies on.
        return writes && save(doc, path);
    };
    // The services were changed in a copy, so they take effect only with this call. They hold
    // references to locals of this test and stay installed until TearDown clears them; nothing may
    // call them after the body has returned.
    JSObjKesto::SetAppServices(services);
    EXPECT_EQ(Try(u"ks.saveDocumentAs(ks.getDocumentDOM())"), CString(u"false"));
    chosen = CString::FromUtf8((m_folder / "as.ksa").string());
    EXPECT_EQ(Try(u"ks.saveDocumentAs(ks.getDocumentDOM())"), CString(u"true"));
    EXPECT_EQ(saves.back(), chosen);
    writes = false;
    EXPECT_EQ(Try(u"ks.saveDocumentAs(ks.getDocumentDOM())"), CString(u"false"));
    EXPECT_EQ(Try(u"ks.saveDocument(ks.getDocumentDOM(), '" + URIOf(m_folder / "other.ksa").Str() + u"')"),
              CString(u"false"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "other.ksa"));
    writes = true;
    // A ".ksa" file opens as the active document's Document object.
    EXPECT_EQ(Try(u"ks.openDocument('" + URIOf(ksa.ToUtf8()).Str() + u"') === ks.getDocumentDOM()"), CString(u"true"));
    // The path did go to the application, although the double opened nothing; the script received
    // the document that was active at that point.
    EXPECT_EQ(opened.back(), ksa);
    ASSERT_FALSE(usage.Names().empty());
    // This has to be the last line still, so the saves and openings after the creation must not
    // log anything different behind it.
    EXPECT_EQ(usage.Lines().back(), "Sketch Command||New AS3 Kesto Doc Created");
}

TEST_F(KestoTest, ClosingTheRunningDocumentWaitsForTheRun)
{
    CSketchDoc* doc = AddDocument(u"Running");
    Host().SetActiveDocument(doc);
    CString result;
    // The same document is closed twice in one run, first without force and then with it. It
    // disappears for the script at once: getDocumentDOM gives null and the list has length 0,
    // which together make "null0".
    ASSERT_EQ(Host().RunCommand(u"ks.closeDocument(ks.getDocumentDOM(), false);"
                                u"ks.closeDocument(document, true);"
                                u"String(ks.getDocumentDOM()) + ks.documents.length",
                                u"/tmp/close.jsks", &result, true),
              scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"null0"));
    // The two requests merge into one close, and the stronger one wins: force is true although the
    // first call passed false. duringRun is false because the close was held back until the run
    // had ended.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].doc, doc);
    EXPECT_TRUE(closed[0].force);
    EXPECT_FALSE(closed[0].duringRun);
}

// The requests that go to the application as they are: quitting (without
// prompts when asked), saving all, activating, closing the movies and
// coming to the front; a close-all waits for the end of the run.
TEST_F(KestoTest, RequestsToTheApplication)
{
    // One list for all the services, so the comparison at the end checks their order as well as
    // their calls.
    std::vector<std::string> calls;
    // Starts from the fixture's services, so the ones not replaced here, such as activeDrawing and
    // openDrawings, go on working for the script.
    JSObjKesto::AppServices services = JSObjKesto::GetAppServices();
    services.setAllDocumentsModifiedFlag = [&calls](bool modified) { calls.push_back(modified ? "dirty" : "clean"); };
    services.quitApp = [&calls] { calls.push_back("quit"); };
    services.saveAllOpenDocuments = [&calls] { calls.push_back("save all"); };
    services.setActiveWindow = [&calls](CSketchDoc* doc) { calls.push_back("activate " + doc->GetTitle().ToUtf8()); };
    services.closeAllPlayerDocuments = [&calls] {
        calls.push_back("close movies");
        return true;
    };
    services.bringToForeground = [&calls] { calls.push_back("front"); };
    JSObjKesto::SetAppServices(services);
    std::vector<bool> closedAll;
    // This replaces the whole set of actions, so the fixture's close action is not installed
    // during this test.
    JSDeferClose::Actions actions;
    actions.closeAll = [&closedAll](bool prompt) { closedAll.push_back(prompt); };
    JSDeferClose::SetActions(std::move(actions));
    Host().SetActiveDocument(AddDocument(u"Front"));
    CString result;
    // quit() only quits, while quit(false) first marks all documents unmodified, giving "clean"
    // and then "quit". setActiveWindow with a plain object and true still activates the Front
    // document, hence the second "activate Front". The document count is still 1 after
    // closeAll(false), since that request waits.
    ASSERT_EQ(Host().RunCommand(u"ks.quit(); ks.quit(false); ks.saveAll(); ks.setActiveWindow(document);"
                                u"ks.setActiveWindow({}, true); var c = ks.closeAllPlayerDocuments(); ks.bringToFront();"
                                u"ks.closeAll(false); [c, ks.documents.length].join()",
                                u"/tmp/requests.jsks", &result, true),
              scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"true,1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"quit", "clean", "quit", "save all", "activate Front", "activate Front",
                                               "close movies", "front"}));
    EXPECT_EQ(closedAll, std::vector<bool>{false});
}

TEST_F(KestoTest, PreferencesAndListeners)
{
    const std::filesystem::path prefs = std::filesystem::path(revozodod::filesupport::Dir::PrefDir().FullPath());
    // Absent entries read as an empty string, 0 and false. The text 'false' stored as a boolean
    // reads as true, because a script string that is not empty is truthy. Section names with a
    // separator or control character are refused; the four backslashes in the source are two in
    // the script and one in the name. Removing a listener needs both its event and its id, so id
    // two under 'documentNew' fails, and a second removal fails as well.
    ExpectCases({
                    {u"[ks.getPrefString('KestoTestSection', 'absent'), ks.getPrefInteger('KestoTestSection', 'absent2'),"
                     u" ks.getPrefBoolean('KestoTestSection', 'absent3')].join()",
                     u",0,false"},
                    {u"ks.setPrefInteger('KestoTestSection', 'k', 2.5)", u"error: setPrefInteger: Argument number 1 is invalid."},
                    {u"ks.setPrefInteger('KestoTestSection', 'k', 7); ks.getPrefInteger('KestoTestSection', 'k')", u"7"},
                    {u"ks.setPrefBoolean('KestoTestSection', 'b', 'false'); ks.getPrefBoolean('KestoTestSection', 'b')",
                     u"true"},
                    {u"ks.setPrefString('KestoTestSection', 's', 'v'); ks.getPrefString('KestoTestSection', 's')", u"v"},
                    {u"ks.getPrefString('KestoTestSection')",
                     u"error: getPrefString: Argument number 1 is invalid."},
                    {u"ks.reloadPref('any', 'thing')", u"true"},
                    {u"ks.setPrefString('../x', 'k', 'v')", u"error: setPrefString: Argument number 1 is invalid."},
                    {u"ks.getPrefString('a/b', 'k')", u"error: getPrefString: Argument number 1 is invalid."},
                    {u"ks.setPrefInteger('..', 'k', 1)", u"error: setPrefInteger: Argument number 1 is invalid."},
                    {u"ks.getPrefBoolean('a\\\\b', 'k')", u"error: getPrefBoolean: Argument number 1 is invalid."},
                    {u"ks.getPrefBoolean('a\\nb', 'k')", u"error: getPrefBoolean: Argument number 1 is invalid."},
                    {u"ks.addEventListener('DocumentNew', function () {})",
                     u"error: addEventListener: Argument number 1 is invalid."},
                    {u"ks.addEventListener('documentNew', null)",
                     u"error: addEventListener: Argument number 2 is invalid."},
                    {u"var f = function () {}; var one = ks.addEventListener('documentNew', f);"
                     u" var two = ks.addEventListener('documentSaved', f);"
                     u" [two - one, ks.removeEventListener('documentNew', two), ks.removeEventListener('documentSaved', two),"
                     u" ks.removeEventListener('documentSaved', two), ks.removeEventListener('documentNew', one)].join()",
                     u"1,false,true,false,true"},
                    {u"ks.removeEventListener('nothing', 1)", u"error: removeEventListener: Argument number 1 is invalid."},
                });
    // The reader's message for argument 3 came first.
    const CString both = Eval(u"ks.setPrefInteger('KestoTestSection', 'k', 2.5)");
    // Eval is used here because Try would show just the error that was thrown. The second search
    // begins where the first message was found, so the test checks the order of the two messages
    // and not merely that both are there.
    const std::u16string::size_type third = both.Str().find(u"setPrefInteger: Argument number 3 is invalid.");
    ASSERT_NE(third, std::u16string::npos) << both.ToUtf8();
    EXPECT_NE(both.Str().find(u"setPrefInteger: Argument number 1 is invalid.", third), std::u16string::npos);
    // No file was made outside the preferences folder.
    EXPECT_FALSE(std::filesystem::exists(prefs.parent_path() / "x.xml"));
    // Preferences may be held in memory until they are written, so the write is forced and the
    // check for a stray file repeated after it.
    EXPECT_TRUE(kestoprocore::KSPreferences::WritePreferences());
    EXPECT_FALSE(std::filesystem::exists(prefs.parent_path() / "x.xml"));

    // A listener that removes itself runs once.
    EXPECT_EQ(Eval(u"var runs = 0; var id = ks.addEventListener('themeChanged', function () {"
                   u" runs++; ks.removeEventListener('themeChanged', id); }); id > 0"),
              CString(u"true"));
    // The first call runs the listener, which removes itself while the listeners are being run.
    // The second call finds none, so runs stays at 1 and the count falls to 0.
    JSInterp::RunJSEventListener(JSInterp::kThemeChanged);
    JSInterp::RunJSEventListener(JSInterp::kThemeChanged);
    EXPECT_EQ(Eval(u"runs"), CString(u"1"));
    EXPECT_EQ(JSInterp::CountJSEventListeners(JSInterp::kThemeChanged), 0);
}

TEST_F(KestoTest, Utilities)
{
    kestotest::UsageEventRecorder usage;
    // The hash of an empty text is empty, not the digest of nothing. The two memory readings may
    // differ by less than 67,108,864 (1 << 26), since use changes between the calls. A localized
    // string without a translation falls back to the text after the equals sign in its key.
    ExpectCases({
                    {u"ks.createMD5Hash('abc')", u"4AfnhqD31XuQJAyn4zBU.1"},
                    {u"'[' + ks.createMD5Hash('') + ']'", u"[]"},
                    {u"ks.createMD5Hash('abc') == ks.createMD5Hash('abc') && ks.createMD5Hash('abd') != ks.createMD5Hash('abc')",
                     u"true"},
                    {u"[ks.isValidIdentifier('a.b'), ks.isValidIdentifier('1a'), ks.isValidIdentifier('a b'),"
                     u" ks.isValidIdentifier('')].join()",
                     u"true,false,false,false"},
                    {u"ks.logPemblyEvent('x')", u"error: logPemblyEvent: Argument number 2 is invalid."},
                    {u"typeof ks.logPemblyEvent('x', 'y')", u"undefined"},
                    {u"ks.trace()", u"error: Wrong number of arguments passed to function \"trace\"."},
                    {u"var m = ks.getAppMemoryInfo(0); m > 0 && Math.abs(ks.getAppMemoryInfo(5) - m) < (1 << 26)", u"true"},
                    {u"ks.getAppMemoryInfo(1.5)", u"error: getAppMemoryInfo: Argument number 1 is invalid."},
                    {u"ks.getLocalizedString('$$$/Nothing/Here=the default')", u"the default"},
                    {u"ks.isFontInstalled('No Such Font')", u"false"},
                    {u"ks.selectTool('nosuch')", u"false"},
                    {u"typeof ks.enableImmediateUpdates(false) + typeof ks.clearPublishCache()", u"undefinedundefined"},
                });
    // trace with two arguments writes the first and reports the count.
    m_output.text_.clear();
    int outcome = 0;
    // A surplus argument is reported in an alert and not thrown: the first argument is still
    // written, the run succeeds and the value is undefined. With no argument at all, as in the
    // case above, trace throws.
    const CString traced = Eval(u"ks.trace('a', 'b')", &outcome);
    EXPECT_EQ(m_output.text_, u"a\n");
    EXPECT_EQ(outcome, scriptoutcome::kSuccess);
    EXPECT_EQ(traced, CString(u"undefined"));
    ASSERT_FALSE(m_alerts.boxes.empty());
    EXPECT_NE(m_alerts.boxes.back().text.find(u"Wrong number of arguments passed to function \"trace\"."),
              std::u16string::npos);
    ASSERT_FALSE(usage.Lines().empty());
    // Comes from the logPemblyEvent('x', 'y') case above; the call that lacked its second argument
    // left no line after it.
    EXPECT_EQ(usage.Lines().back(), "Sketch JSAPI Command|x|y");
    // showIdleMessage switches the long-running question off and on.
    Eval(u"ks.showIdleMessage(false)");
    // Passing false suppresses the question. Calling it without an argument counts as true and
    // brings the question back, which also leaves it switched on for tests that follow.
    EXPECT_TRUE(JSInterp::IsRunawayPromptSuppressed());
    Eval(u"ks.showIdleMessage()");
    EXPECT_FALSE(JSInterp::IsRunawayPromptSuppressed());
}

TEST(KestoPieces, PreferenceSectionsAndDigests)
{
    // Dots are refused only when the whole name is "." or "..", so "a.b" and "..x" pass, as does a
    // space inside the name.
    for (const char16_t* good : {u"s", u"Settings", u"a.b", u"..x", u"x y"})
        EXPECT_TRUE(JSObjKesto::IsValidPreferenceSection(CString(good))) << CString(good).ToUtf8();
    // The length is given because a literal without it would end at the NUL and test plain "a",
    // which is a good name.
    const std::u16string withNul(u"a\0b", 3);
    for (const std::u16string& bad : {std::u16string(), std::u16string(u"."), std::u16string(u".."),
                                      std::u16string(u"a/b"), std::u16string(u"a\\b"), std::u16string(u"\t"), withNul})
        EXPECT_FALSE(JSObjKesto::IsValidPreferenceSection(CString(bad)));
    // Code units low byte first: a text beyond Latin-1 differs from its
    // UTF-8 digest.
    EXPECT_EQ(JSObjKesto::MD5HashText(CString(u"abc")), CString(u"4AfnhqD31XuQJAyn4zBU.1"));
    // A digest of 16 bytes is 128 bits, and at six bits a character that takes 22 characters,
    // whatever the length of the text.
    EXPECT_EQ(JSObjKesto::MD5HashText(CString(u"\u20ac")).GetLength(), 22);
    // As bytes the two texts are AC 20 and AC 00. They differ only in the high byte, so a hash
    // that dropped it would give the same digest for both.
    EXPECT_NE(JSObjKesto::MD5HashText(CString(u"\u20ac")), JSObjKesto::MD5HashText(CString(u"\u00ac")));
    // The bare number; ks.version shows the same one with "MAC " in front.
    EXPECT_EQ(JSObjKesto::getVersionString(), CString(u"13,0,0,808"));
}

}  // namespace
}  // namespace jstest
