// Model objects as script objects: one object a model object, of the class
// of its kind, found again on every conversion while the model object
// lives; dead (converting to nothing, reported as an invalid object by
// whoever uses it) once the model object goes or the engine ends.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include <memory>
#include <string>

#include <js/GCAPI.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/PluginTool.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"

namespace jstest {
namespace {

CSketchDoc* s_doc = nullptr;
CPicObj* s_element = nullptr;

// "element()": the script object of the element the test names.
bool Element(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSObject* obj = JSInterp::PicObjToJSObject(s_element, s_doc);
    if (!obj)
        return false;
    args.rval().setObject(*obj);
    return true;
}

// "use(o)": what a script class's member does first: its own object back
// to the model object, the invalid object reported when there is none.
bool Use(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CPicObj* obj = args.length() > 0 && args[0].isObject() ? JSInterp::JSObjectToPicObj(&args[0].toObject()) : nullptr;
    if (!obj) {
        JSUtility::ReportInvalidObject(cx);
        return false;
    }
    args.rval().setBoolean(true);
    return true;
}

// A peer of the kind the point, path, topology and text run classes make:
// it tells when it goes.
struct TestPeer : JSScriptPeer {
    explicit TestPeer(bool* gone) : gone(gone) {}
    ~TestPeer() override { *gone = true; }
    bool* gone;
};
TestPeer* s_peer = nullptr;

// "point()": the "Point" object of the test's peer.
bool Point(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSObject* obj = s_peer ? JSInterp::PointToJSObject(s_peer, s_doc) : nullptr;
    if (!obj)
        return false;
    args.rval().setObject(*obj);
    return true;
}

// "usePoint(o)": a point class's member converting its own object.
bool UsePoint(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSScriptPeer* peer = args.length() > 0 && args[0].isObject() ? JSInterp::JSObjectToPoint(&args[0].toObject()) : nullptr;
    if (!peer) {
        JSUtility::ReportInvalidObject(cx);
        return false;
    }
    args.rval().setBoolean(peer == s_peer);
    return true;
}

// "spare()": the object of a new peer that nobody else holds (it goes
// with its object).
bool Spare(JSContext* cx, unsigned argc, JS::Value* vp)
{
    static bool gone = false;
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSObject* obj = JSInterp::PointToJSObject(new TestPeer(&gone), s_doc);
    if (!obj)
        return false;
    args.rval().setObject(*obj);
    return true;
}

// A collection that also moves what it can.
void CompactingGC()
{
    JSContext* cx = JSInterp::GetJSContext();
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
}

const char* ClassName(JSObject* obj)
{
    return obj ? JS::GetClass(obj)->name : "(none)";
}

class ObjectLinkTest : public DocumentHostTest {
protected:
    void SetUp() override
    {
        DocumentHostTest::SetUp();
        s_doc = doc.get();
        page = doc->GetFirstPage();
        ASSERT_TRUE(page && page->GetContent());
        layer = page->GetContent()->GetFirstChild();
        ASSERT_TRUE(layer && layer->IsPicLayer());
        frame = static_cast<CPicFrame*>(layer->GetFirstChild());
        ASSERT_TRUE(frame && frame->IsPicFrame());
        JsksDoc* scope = Host().GetDocumentScope(doc.get());
        ASSERT_TRUE(scope && scope->GetJavaScriptRoot());
        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject window(cx, scope->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        ASSERT_TRUE(JS_DefineFunction(cx, window, "element", Element, 0, 0));
        ASSERT_TRUE(JS_DefineFunction(cx, window, "use", Use, 1, 0));
        ASSERT_TRUE(JS_DefineFunction(cx, window, "point", Point, 0, 0));
        ASSERT_TRUE(JS_DefineFunction(cx, window, "usePoint", UsePoint, 1, 0));
        ASSERT_TRUE(JS_DefineFunction(cx, window, "spare", Spare, 0, 0));
    }
    void TearDown() override
    {
        s_peer = nullptr;
        s_element = nullptr;
        s_doc = nullptr;
        DocumentHostTest::TearDown();
    }
    // Runs the text in the document's scope.
    CString Run(const std::u16string& script, int* outcome = nullptr)
    {
        CString result;
        const int code = JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), script, CString(u"links.jsks"), 1,
                                                 CString(), &result);
        if (outcome)
            *outcome = code;
        return result;
    }
    template <class T>
    T* OnFrame(T* obj)
    {
        frame->AddChild(obj);
        return obj;
    }

    CDocumentPage* page = nullptr;
    CPicObj* layer = nullptr;
    CPicFrame* frame = nullptr;
};

TEST_F(ObjectLinkTest, EveryKindHasItsClassAndOneObjectThatConvertsBack)
{
    CDocumentPage clipPage;
    clipPage.SetSymbolType(CDocumentPage::kMovieClip);
    CDocumentPage componentPage;
    componentPage.SetSymbolType(CDocumentPage::kMovieClip);
    componentPage.GetPropertySymbol().m_visibleAsComponent = 1;
    auto symbolOf = [&](int behavior, CDocumentPage* symbolPage) {
        auto* symbol = OnFrame(new CPicSymbol);
        symbol->SetBehavior(behavior);
        symbol->SetLibraryPageLink(symbolPage);
        return symbol;
    };
    const struct {
        CPicObj* obj;
        const char* className;
    } cases[] = {
        {layer, "Layer"},
        {frame, "Frame"},
        {OnFrame(new CPicShape), "Shape"},
        {OnFrame(new CPicText), "Text"},
        {symbolOf(0, nullptr), "SymbolInstance"},
        {symbolOf(1, nullptr), "SymbolInstance"},
        {symbolOf(2, &clipPage), "SymbolInstance"},
        {symbolOf(2, &componentPage), "ComponentInstance"},
        {OnFrame(new CPicBitmap), "Bitmap"},
        {OnFrame(new CPicVideoStream), "Video"},
    };
    for (const auto& c : cases) {
        JSObject* first = JSInterp::PicObjToJSObject(c.obj, doc.get());
        ASSERT_TRUE(first) << c.className;
        EXPECT_STREQ(ClassName(first), c.className);
        EXPECT_EQ(JSInterp::PicObjToJSObject(c.obj, doc.get()), first) << c.className;
        EXPECT_EQ(JSInterp::JSObjectToPicObj(first), c.obj) << c.className;
        EXPECT_EQ(JSInterp::JSObjectToDocumentPage(first), nullptr) << c.className;
        EXPECT_EQ(JSInterp::JSObjectToLibItem(first), nullptr) << c.className;
    }
    // A frame keeps its object in a link of its own.
    EXPECT_TRUE(frame->GetJSPicObjDataForFrame());
    EXPECT_EQ(frame->GetJSPicObjData(), nullptr);
    // Its own drawing is a Shape of the frame, linked through the element
    // slot: another object than the Frame.
    JSObject* drawing = JSInterp::PicShapeObjToJSObject(frame, doc.get());
    ASSERT_TRUE(drawing);
    EXPECT_STREQ(ClassName(drawing), "Shape");
    EXPECT_NE(drawing, JSInterp::PicObjToJSObject(frame, doc.get()));
    EXPECT_EQ(JSInterp::PicShapeObjToJSObject(frame, doc.get()), drawing);
    EXPECT_EQ(JSInterp::JSObjectToPicObj(drawing), frame);
    // Without the document no object can be made.
    auto* unseen = OnFrame(new CPicShape);
    EXPECT_EQ(JSInterp::PicObjToJSObject(unseen, nullptr), nullptr);
    EXPECT_EQ(unseen->GetJSPicObjData(), nullptr);
    // The instances go before the pages they name.
    while (CPicObj* element = frame->GetFirstChild())
        delete element;
}

TEST_F(ObjectLinkTest, AScriptGetsTheSameObjectUntilTheElementGoesThenTheInvalidObjectText)
{
    s_element = OnFrame(new CPicShape);
    EXPECT_EQ(Run(u"var held = element(); held.mark = 7; element() === held"), CString(u"true"));
    JS_GC(JSInterp::GetJSContext());
    EXPECT_EQ(Run(u"element().mark + ' ' + use(held)"), CString(u"7 true")) << "the link keeps the object";

    delete s_element;
    s_element = nullptr;
    int outcome = 0;
    const CString message = Run(u"use(held)", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    EXPECT_NE(message.Str().find(u"Invalid JavaScript object. The original object may have been deleted or the "
                                 u"document may have been closed."),
              std::u16string::npos)
        << message.ToUtf8();
}

TEST_F(ObjectLinkTest, ASymbolIsATimelineAndALibraryItemThatDoNotConvertAsEachOther)
{
    JSObject* timeline = JSInterp::DocumentPageToJSObject(page, doc.get());
    JSObject* item = JSInterp::LibItemToJSObject(page, doc.get());
    ASSERT_TRUE(timeline && item);
    EXPECT_NE(timeline, item);
    EXPECT_STREQ(ClassName(timeline), "Timeline");
    EXPECT_STREQ(ClassName(item), "SymbolItem");
    EXPECT_EQ(JSInterp::DocumentPageToJSObject(page, doc.get()), timeline);
    EXPECT_EQ(JSInterp::LibItemToJSObject(page, doc.get()), item);
    EXPECT_EQ(JSInterp::JSObjectToDocumentPage(timeline), page);
    EXPECT_EQ(JSInterp::JSObjectToLibItem(item), static_cast<CLibraryItem*>(page));
    EXPECT_EQ(JSInterp::JSObjectToDocumentPage(item), nullptr);
    EXPECT_EQ(JSInterp::JSObjectToLibItem(timeline), nullptr);
    EXPECT_EQ(JSInterp::JSObjectToPicObj(timeline), nullptr);

    // Library items of each kind; a null item is an item object already dead.
    CMediaBits bits;
    CMediaSound sound;
    CLibraryFolder folder(CString(u"Folder"));
    const struct {
        CLibraryItem* item;
        const char* className;
    } cases[] = {{&bits, "BitmapItem"}, {&sound, "SoundItem"}, {&folder, "FolderItem"}};
    for (const auto& c : cases) {
        JSObject* obj = JSInterp::LibItemToJSObject(c.item, doc.get());
        EXPECT_STREQ(ClassName(obj), c.className);
        EXPECT_EQ(JSInterp::JSObjectToLibItem(obj), c.item) << c.className;
    }
    JSObject* none = JSInterp::LibItemToJSObject(nullptr, doc.get());
    EXPECT_STREQ(ClassName(none), "LibraryItem");
    EXPECT_EQ(JSInterp::JSObjectToLibItem(none), nullptr);

    // The window's document and plain objects are no elements.
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, Host().GetDocumentScope(doc.get())->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JS::RootedValue document(cx);
    ASSERT_TRUE(JS_GetProperty(cx, window, "document", &document) && document.isObject());
    EXPECT_EQ(JSInterp::JSObjectToPicObj(&document.toObject()), nullptr);
    JS::RootedObject plain(cx, JS_NewPlainObject(cx));
    EXPECT_EQ(JSInterp::JSObjectToPicObj(plain), nullptr);
    EXPECT_EQ(JSInterp::JSObjectToLibItem(window), nullptr);
}

TEST_F(ObjectLinkTest, WhenTheEngineEndsTheLinksForgetTheirObjectsAndTheNextEngineMakesNewOnes)
{
    auto* shape = OnFrame(new CPicShape);
    ASSERT_TRUE(JSInterp::PicObjToJSObject(shape, doc.get()));
    ASSERT_TRUE(JSInterp::DocumentPageToJSObject(page, doc.get()));
    const int generation = JSInterp::EngineGeneration();

    Host().ReleaseDocumentScope(doc.get());
    JSInterp::DestroyInstance();
    ASSERT_FALSE(JSInterp::EngineIsRunning());
    // Links destroyed with no engine touch nothing.
    page->SetJSDocumentPageData(nullptr);

    JSInterp::CreateInstance();
    JSObject* again = JSInterp::PicObjToJSObject(shape, doc.get());
    ASSERT_TRUE(again);
    EXPECT_EQ(JSInterp::EngineGeneration(), generation + 1);
    EXPECT_EQ(JSInterp::JSObjectToPicObj(again), shape);
    EXPECT_EQ(JSInterp::PicObjToJSObject(shape, doc.get()), again);
    ASSERT_TRUE(JSInterp::DocumentPageToJSObject(page, doc.get()));
}

TEST_F(ObjectLinkTest, APeersObjectIsTheSameWhileScriptsReachItThroughMovesAndDeletesThePeerWhenCollected)
{
    bool gone = false;
    s_peer = new TestPeer(&gone);
    // The point among others of its kind, most of which go: the collector
    // moves the few that stay together.
    EXPECT_EQ(Run(u"var kept = [];\n"
                  u"for (var i = 0; i < 4000; ++i) { var o = spare(); if (i % 10 == 0) kept.push(o); }\n"
                  u"var held = point(); held.mark = 3;\n"
                  u"for (var i = 0; i < 4000; ++i) spare();\n"
                  u"point() === held"),
              CString(u"true"));
    JSObject* obj = JSInterp::PointToJSObject(s_peer, doc.get());
    const void* before = obj;
    EXPECT_STREQ(ClassName(obj), "Point");
    EXPECT_EQ(JSInterp::JSObjectToPoint(obj), s_peer);
    // Only its own class converts it.
    EXPECT_EQ(JSInterp::JSObjectToPath(obj), nullptr);
    EXPECT_EQ(JSInterp::JSObjectToEdge(obj), nullptr);
    EXPECT_EQ(JSInterp::JSObjectToPicObj(obj), nullptr);
    EXPECT_EQ(JSInterp::JSObjectToTool(obj), nullptr);
    obj = nullptr;

    // Held by the script, it stays, wherever the collector puts it.
    CompactingGC();
    EXPECT_FALSE(gone);
    EXPECT_NE(JSInterp::PointToJSObject(s_peer, doc.get()), before) << "the collector moved it";
    EXPECT_EQ(Run(u"(point() === held) + ' ' + held.mark + ' ' + usePoint(held)"), CString(u"true 3 true"));
    // An object already linked is found without the document.
    EXPECT_TRUE(JSInterp::PointToJSObject(s_peer, nullptr));

    // Once no script reaches it, the object goes and takes its peer along.
    Run(u"held = null;");
    CompactingGC();
    EXPECT_TRUE(gone);
    s_peer = nullptr;

    // A new peer without the document's scope gets no object.
    bool otherGone = false;
    TestPeer other(&otherGone);
    EXPECT_EQ(JSInterp::PathToJSObject(&other, nullptr), nullptr);
    EXPECT_EQ(other.GetJSObjData(), nullptr);
}

TEST_F(ObjectLinkTest, APeerDeletedFirstLeavesItsObjectDeadAndTheObjectDeletesNothingMore)
{
    bool gone = false;
    s_peer = new TestPeer(&gone);
    EXPECT_EQ(Run(u"var held = point(); usePoint(held)"), CString(u"true"));
    delete s_peer;
    s_peer = nullptr;
    int outcome = 0;
    const CString message = Run(u"usePoint(held)", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    EXPECT_NE(message.Str().find(u"Invalid JavaScript object."), std::u16string::npos) << message.ToUtf8();
    // The dead object is collected without touching the peer again.
    Run(u"held = null;");
    CompactingGC();
    EXPECT_TRUE(gone);
}

TEST_F(ObjectLinkTest, TheToolObjectStaysWhileItsPeerLivesAndIsDeadOnceTheToolEntryDeletesIt)
{
    JsksDoc* scope = Host().GetFirstScope();
    ASSERT_TRUE(scope && scope->GetJavaScriptRoot());
    auto peer = std::make_unique<JSObjToolPeer>();
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    {
        JS::RootedObject tool(cx, JSInterp::ToolToJSObject(peer.get(), scope));
        ASSERT_TRUE(tool);
        EXPECT_STREQ(ClassName(tool), "ToolObj");
        EXPECT_EQ(jsinterp::WindowOf(tool), window.get()) << "made in the tool's own scope";
        JS::RootedValue mark(cx, JS::Int32Value(5));
        ASSERT_TRUE(JS_SetProperty(cx, tool, "mark", mark));
    }
    // Nothing but the link holds it now.
    CompactingGC();
    JS::RootedObject tool(cx, JSInterp::ToolToJSObject(peer.get(), nullptr));
    ASSERT_TRUE(tool) << "an object already linked needs no scope";
    JS::RootedValue mark(cx);
    ASSERT_TRUE(JS_GetProperty(cx, tool, "mark", &mark));
    EXPECT_TRUE(mark.isInt32() && mark.toInt32() == 5);
    EXPECT_EQ(JSInterp::JSObjectToTool(tool), peer.get());
    EXPECT_EQ(JSInterp::JSObjectToPoint(tool), nullptr);

    peer.reset();
    EXPECT_EQ(JSInterp::JSObjectToTool(tool), nullptr);
    JSObjToolPeer unscoped;
    EXPECT_EQ(JSInterp::ToolToJSObject(&unscoped, nullptr), nullptr);
}

TEST_F(ObjectLinkTest, WhenTheEngineEndsThePeersOfLiveObjectsGoWithThem)
{
    bool gone = false;
    s_peer = new TestPeer(&gone);
    EXPECT_EQ(Run(u"var held = point(); usePoint(held)"), CString(u"true"));
    auto tool = std::make_unique<JSObjToolPeer>();
    ASSERT_TRUE(JSInterp::ToolToJSObject(tool.get(), Host().GetFirstScope()));

    Host().ReleaseDocumentScope(doc.get());
    JSInterp::DestroyInstance();
    ASSERT_FALSE(JSInterp::EngineIsRunning());
    EXPECT_TRUE(gone);
    s_peer = nullptr;
    // A tool peer that goes after the engine touches nothing.
    tool.reset();
    JSInterp::CreateInstance();
}

}  // namespace
}  // namespace jstest
