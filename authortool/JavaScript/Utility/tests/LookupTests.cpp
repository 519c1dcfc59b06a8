// The document and stage view behind a script object, and the deprecation
// notice.
#include <js/CompilationAndEvaluation.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace jstest {
namespace {

class LookupView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

// Whose leaves the lookup's result here and Run reads it back, since the script itself only
// receives undefined. Run clears it first, so null afterwards means that the lookup found nothing
// or that whose was never reached.
CSketchDoc* s_found = nullptr;

// "whose(obj)": the document the lookup finds for the object.
bool Whose(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // Any argument that is not an object, such as null or a missing one, becomes a null object
    // pointer. That is how a script reaches the lookup's case without an object.
    s_found = JSUtility::JSObjectToSketchDoc(cx, args.get(0).isObject() ? &args.get(0).toObject() : nullptr);
    args.rval().setUndefined();
    return true;
}

class LookupTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ObjectStoreClassInit();
        for (auto& doc : docs) {
            doc = std::make_unique<CSketchDoc>(0);
            ASSERT_TRUE(doc->OnNewDocument());
        }
        views[0].SetPage(docs[0]->GetFirstPage());
        views[1].SetPage(docs[1]->GetFirstPage());
        // The two callbacks answer for the view in front and for the view of a given document. The
        // first reads the member at each call, so a test can change front between two scripts.
        fakeViews.emplace([this] { return front; },
                          [this](CSketchDoc* doc) -> CSketchView* {
                              for (LookupView& v : views)
                                  if (v.GetDocument() == doc)
                                      return &v;
                              return nullptr;
                          });
    }
    void TearDown() override
    {
        // The order matters: the callbacks capture this fixture and hand out its views, so they go
        // first. The scopes are released while their documents still exist, and the views let go
        // of their pages before the documents are deleted.
        fakeViews.reset();
        for (auto& doc : docs)
            Host().ReleaseDocumentScope(doc.get());
        views[0].SetPage(nullptr);
        views[1].SetPage(nullptr);
        for (auto& doc : docs)
            doc.reset();
        HostTest::TearDown();
    }
    JsksDoc* ScopeOf(int i)
    {
        JsksDoc* scope = Host().GetDocumentScope(docs[i].get());
        JSContext* cx = JSInterp::GetJSContext();
        // The window is rooted because defining a function can run the garbage collector, and its
        // realm must be entered before anything is defined on it.
        JS::RootedObject window(cx, scope->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        EXPECT_TRUE(JS_DefineFunction(cx, window, "whose", Whose, 1, 0));
        return scope;
    }
    CSketchDoc* Run(JsksDoc* scope, const std::u16string& script)
    {
        s_found = nullptr;
        CString result;
        // A script that fails shows its result text in the test output, so a broken script is not
        // mistaken for a lookup that found nothing.
        EXPECT_EQ(JSInterp::ExecuteScript(scope, script, CString(u"lookup.jsks"), 1, CString(), &result),
                  scriptoutcome::kSuccess)
            << result.ToUtf8();
        return s_found;
    }
    std::unique_ptr<CSketchDoc> docs[3];
    LookupView views[2];  // the third document shows in no view
    CSketchView* front = nullptr;
};

TEST_F(LookupTest, AnObjectActsOnItsOwnScopesDocument)
{
    // The second view is put in front on purpose: a lookup that simply took the front document
    // would answer docs[1] here and fail.
    front = &views[1];
    JsksDoc* first = ScopeOf(0);
    EXPECT_EQ(Run(first, u"whose({})"), docs[0].get()) << "the first document although the second is in front";
    EXPECT_EQ(Run(first, u"whose(document)"), docs[0].get());
    JSContext* cx = JSInterp::GetJSContext();
    {
        JS::RootedObject window(cx, first->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        JS::RootedValue document(cx);
        ASSERT_TRUE(JS_GetProperty(cx, window, "document", &document));
        // The same object gives two answers: GetSketchView follows the object's own document to
        // views[0], while GetActiveSketchView gives the front view, views[1].
        EXPECT_EQ(JSUtility::GetSketchView(cx, &document.toObject()), &views[0]);
        EXPECT_EQ(JSUtility::GetActiveSketchView(cx, &document.toObject()), &views[1]);
    }
    // Open, but shown in no view.
    JsksDoc* third = ScopeOf(2);
    EXPECT_EQ(Run(third, u"whose({})"), docs[2].get());
    EXPECT_EQ(JSUtility::GetSketchView(docs[2].get()), nullptr);
}

TEST_F(LookupTest, TheScopeOfNoDocumentActsOnTheDocumentInFront)
{
    JsksDoc* none = Host().GetFirstScope();
    {
        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject window(cx, none->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        ASSERT_TRUE(JS_DefineFunction(cx, window, "whose", Whose, 1, 0));
    }
    front = &views[1];
    EXPECT_EQ(Run(none, u"whose({})"), docs[1].get());
    // With neither a document of its own nor a view in front, the lookup has nothing left to fall
    // back on and must answer null.
    front = nullptr;
    EXPECT_EQ(Run(none, u"whose({})"), nullptr);
    EXPECT_EQ(JSUtility::JSObjectToSketchDoc(JSInterp::GetJSContext(), nullptr), nullptr);
}

TEST_F(LookupTest, AnObjectOfNoWindowTakesTheRunningScriptsDocument)
{
    JsksDoc* first = ScopeOf(0);
    // No object at all: the document of the innermost running script.
    EXPECT_EQ(Run(first, u"whose(null)"), docs[0].get()) << "the innermost script's global";
}

TEST_F(LookupTest, EveryUseOfADeprecatedInterfaceIsNoted)
{
    // The notice text ends in one line break and a second one follows it in the output. Comparing
    // the whole text also shows that the repeated call is not suppressed.
    JSUtility::NotifyDeprecated(nullptr, CString(u"allowScreens"));
    JSUtility::NotifyDeprecated(nullptr, CString(u"allowScreens"));
    const std::u16string notice = u"The 'allowScreens' JS API has been deprecated.\n";
    EXPECT_EQ(m_output.text_, notice + u"\n" + notice + u"\n");
}

}  // namespace
}  // namespace jstest
