// Component parameters as script objects, integer arrays as script arrays,
// the word "document" in script arguments and the documents a run leaves
// to be closed, all through the engine.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include <string>
#include <vector>

#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/GCAPI.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>

#include "Components/UserProps.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "JavaScript/Interp/JSArrayProxy.h"

namespace jstest {
namespace {

// Native script functions are plain function pointers and cannot carry the fixture, so they reach
// its parameters through this. SetUp points it at the fixture's props and TearDown sets it back to
// null.
CUserProps* s_props = nullptr;

// "params()": the names and objects of the parameters, as [names, objects].
// "elements(i)": the same over the elements of parameter i.
bool ReturnLists(JSContext* cx, JS::CallArgs& args, bool built, const CStringArray& names, const JS::RootedValueVector& objects)
{
    // Returning false without a new message lets an error raised while the lists were built travel
    // on to the script.
    if (!built)
        return false;
    // The vector is rooted because creating the next string can start a collection, which must not
    // take the ones already made.
    JS::RootedValueVector nameValues(cx);
    for (int i = 0; i < names.GetSize(); ++i) {
        JSString* str = JS_NewUCStringCopyN(cx, names[i].GetString(), names[i].GetLength());
        if (!str || !nameValues.append(JS::StringValue(str)))
            return false;
    }
    JS::RootedValueVector pair(cx);
    JSObject* namesArray = JS::NewArrayObject(cx, nameValues);
    JSObject* objectsArray = namesArray ? JS::NewArrayObject(cx, objects) : nullptr;
    if (!objectsArray || !pair.append(JS::ObjectValue(*namesArray)) || !pair.append(JS::ObjectValue(*objectsArray)))
        return false;
    JSObject* result = JS::NewArrayObject(cx, pair);
    if (!result)
        return false;
    args.rval().setObject(*result);
    return true;
}

bool Params(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CStringArray names;
    JS::RootedValueVector objects(cx);
    // The function object being called serves as the parent here, while elements() passes the
    // global object.
    JS::RootedObject parent(cx, &args.callee());
    const bool built = JSInterp::BuildCUserPropsItemsList(*s_props, cx, parent, names, &objects);
    return ReturnLists(cx, args, built, names, objects);
}

bool Elements(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CStringArray names;
    JS::RootedValueVector objects(cx);
    JS::RootedObject parent(cx, JS::CurrentGlobalOrNull(cx));
    const bool built = JSInterp::BuildValueInfo_ArrayElementList(&(*s_props)[args[0].toInt32()], cx, parent, names,
                                                                 &objects);
    return ReturnLists(cx, args, built, names, objects);
}

// What a "Parameter" member does first: its object back to the parameter
// (or to the element's value), the invalid object reported when dead.
// "setValue(p, text)" and "value(p)".
ValueInfo* ValueOf(JSContext* cx, const JS::Value& arg, int* element)
{
    JSObject* obj = arg.isObject() ? &arg.toObject() : nullptr;
    // The whole parameter is tried first, then the element. Each lookup answers null for an object
    // of the other class, so the order does not change the result; -1 in element marks a whole
    // parameter.
    if (NameValueInfo* parameter = JSInterp::JSObjectToNameValueInfo(obj)) {
        *element = -1;
        return &parameter->m_value;
    }
    if (ValueInfo_ArrayElement* item = JSInterp::JSObjectToValueInfo_ArrayElement(obj)) {
        *element = item->m_index;
        return &item->m_owner->m_value;
    }
    // The error is raised on the context here, so callers only have to return false for the script
    // to see it.
    JSUtility::ReportInvalidObject(cx);
    return nullptr;
}

bool SetValue(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int element = -1;
    ValueInfo* value = ValueOf(cx, args[0], &element);
    if (!value)
        return false;
    JS::RootedValue text(cx, args[1]);
    const CString string = jsinterp::ValueToText(cx, text);
    // An element is rewritten with its own name and type, so that only its text changes; a whole
    // parameter has its single value set.
    if (element < 0)
        value->SetValue(string);
    else
        value->SetValue(element, value->GetName(element), string, value->GetType(element));
    args.rval().setUndefined();
    return true;
}

bool Value(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int element = -1;
    ValueInfo* value = ValueOf(cx, args[0], &element);
    if (!value)
        return false;
    // For an element, the index stored in its object picks the value inside the owning parameter.
    // Nothing is cached in the script object, so a change made through another object shows at
    // once.
    const CString text = element < 0 ? value->GetValue() : value->GetValue(element);
    JSString* str = JS_NewUCStringCopyN(cx, text.GetString(), text.GetLength());
    if (!str)
        return false;
    args.rval().setString(str);
    return true;
}

// Provides two parameters: label, a string with the value OK, and margins, an object with the
// elements left = 4 and top = 8. The four native functions above are defined on the document's
// global object, so test scripts can call them by name.
class ScriptValueTest : public DocumentHostTest {
protected:
    void SetUp() override
    {
        DocumentHostTest::SetUp();
        NameValueInfo label;
        label.m_name = CString(u"label");
        label.m_value.SetType(ValueInfo::kValueTypeString);
        label.m_value.SetValue(CString(u"OK"));
        props.Push(&label);
        NameValueInfo margins;
        margins.m_name = CString(u"margins");
        margins.m_value.SetType(ValueInfo::kValueTypeObject);
        margins.m_value.AddValue(CString(u"left"), CString(u"4"), ValueInfo::kValueTypeNumber);
        margins.m_value.AddValue(CString(u"top"), CString(u"8"), ValueInfo::kValueTypeNumber);
        props.Push(&margins);
        s_props = &props;

        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject window(cx, Scope()->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        // The table ends with an entry whose name is null. The loop visits it too, and the null
        // check keeps it from being defined as a function.
        for (const JSFunctionSpec& entry : kFunctions)
            ASSERT_TRUE(entry.name.string() == nullptr ||
                        JS_DefineFunction(cx, window, entry.name.string(), entry.call.op, entry.nargs, 0));
    }
    void TearDown() override
    {
        // The list of documents to release is global. Clearing it first keeps a test's own
        // pointers from being used after the test has ended.
        dl_docsToRelease.clear();
        s_props = nullptr;
        DocumentHostTest::TearDown();
    }
    JsksDoc* Scope() { return Host().GetDocumentScope(doc.get()); }
    // Scripts run one after another in the same document scope, so variables such as a and b from
    // one call can be used in the next. A failed run returns its message as text.
    CString Run(const std::u16string& script, int* outcome = nullptr)
    {
        CString result;
        const int code = JSInterp::ExecuteScript(Scope(), script, CString(u"values.jsks"), 1, CString(), &result);
        if (outcome)
            *outcome = code;
        return result;
    }
    // Recognises the message of a script object whose parameter is gone, wherever it stands in the
    // text.
    static bool Invalid(const CString& message)
    {
        return message.Str().find(u"Invalid JavaScript object.") != std::u16string::npos;
    }

    static constexpr JSFunctionSpec kFunctions[] = {
        JS_FN("params", Params, 0, 0),   JS_FN("elements", Elements, 1, 0),
        JS_FN("setValue", SetValue, 2, 0), JS_FN("value", Value, 1, 0),
        JS_FS_END,
    };
    CUserProps props;
};

TEST_F(ScriptValueTest, ParameterObjectsAreNewEachTimeAndShareTheirParametersValue)
{
    // Two requests give two different objects for the same parameter; both are built by the class
    // named Parameter.
    EXPECT_EQ(Run(u"var a = params(), b = params();"
                  u"a[0].join() + ' ' + (a[1][0] !== b[1][0]) + ' ' + a[1][0].constructor.name"),
              CString(u"label,margins true Parameter"));
    EXPECT_EQ(props[0].m_owner, &props);
    EXPECT_EQ(props[1].m_owner, &props);
    // The value is set through an object of the first list and read through one of the second.
    // margins as a whole has no text of its own, which is why the result ends in a blank.
    EXPECT_EQ(Run(u"setValue(a[1][0], 'Cancel'); value(b[1][0]) + ' ' + value(b[1][1])"), CString(u"Cancel "));
    EXPECT_EQ(props[0].m_value.GetValue(), CString(u"Cancel"));
    // One link a parameter, kept across requests; collections keep it too.
    ParameterScriptRecord* link = props[0].m_scriptData.get();
    ASSERT_TRUE(link);
    JS_GC(JSInterp::GetJSContext());
    EXPECT_EQ(Run(u"value(params()[1][0])"), CString(u"Cancel"));
    EXPECT_EQ(props[0].m_scriptData.get(), link);

    // Elements of an object parameter, by their names; element objects are
    // no whole parameters and the other way round.
    EXPECT_EQ(Run(u"var e = elements(1), f = elements(1); setValue(e[1][1], '16');"
                  u"e[0].join() + ' ' + value(f[1][1]) + ' ' + value(f[1][0])"),
              CString(u"left,top 16 4"));
    EXPECT_EQ(props[1].m_value.GetValue(1), CString(u"16"));
    {
        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject window(cx, Scope()->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        JS::RootedValue e(cx), f(cx);
        // The C++ variable e takes the script's element lists, and f takes the script's a, the
        // parameter lists.
        ASSERT_TRUE(JS_GetProperty(cx, window, "e", &e) && JS_GetProperty(cx, window, "a", &f));
        JS::RootedObject lists(cx, &e.toObject()), objects(cx);
        JS::RootedValue v(cx);
        // Index 0 of such a pair holds the names and index 1 the objects.
        ASSERT_TRUE(JS_GetElement(cx, lists, 1, &v));
        objects = &v.toObject();
        ASSERT_TRUE(JS_GetElement(cx, objects, 0, &v));
        EXPECT_EQ(JSInterp::JSObjectToNameValueInfo(&v.toObject()), nullptr);
        ASSERT_TRUE(JSInterp::JSObjectToValueInfo_ArrayElement(&v.toObject()));
        // An element's object leads back to the parameter that holds it, not to a copy.
        EXPECT_EQ(JSInterp::JSObjectToValueInfo_ArrayElement(&v.toObject())->m_owner, &props[1]);
        lists = &f.toObject();
        ASSERT_TRUE(JS_GetElement(cx, lists, 1, &v));
        objects = &v.toObject();
        ASSERT_TRUE(JS_GetElement(cx, objects, 1, &v));
        EXPECT_EQ(JSInterp::JSObjectToNameValueInfo(&v.toObject()), &props[1]);
        EXPECT_EQ(JSInterp::JSObjectToValueInfo_ArrayElement(&v.toObject()), nullptr);
        // Objects of other classes are no parameters.
        JS::RootedValue document(cx);
        ASSERT_TRUE(JS_GetProperty(cx, window, "document", &document));
        EXPECT_EQ(JSInterp::JSObjectToNameValueInfo(&document.toObject()), nullptr);
        // The global object is neither kind of parameter; the lookup must answer null and not
        // misread it.
        EXPECT_EQ(JSInterp::JSObjectToValueInfo_ArrayElement(window), nullptr);
    }
    // No parameter, no list; a parameter without elements, an empty one.
    CStringArray names;
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, Scope()->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JS::RootedValueVector objects(cx);
    // A null parameter makes the call fail, which a caller can tell from the success with empty
    // lists just below.
    EXPECT_FALSE(JSInterp::BuildValueInfo_ArrayElementList(nullptr, cx, window, names, &objects));
    NameValueInfo empty;
    empty.m_value.SetType(ValueInfo::kValueTypeArray);
    EXPECT_TRUE(JSInterp::BuildValueInfo_ArrayElementList(&empty, cx, window, names, &objects));
    EXPECT_EQ(names.GetSize(), 0);
    EXPECT_EQ(objects.length(), 0u);
}

TEST_F(ScriptValueTest, ParameterObjectsAreDeadOnceTheirParameterGoes)
{
    // Adds the texts of label and of left, which shows that both objects work before their
    // parameters are changed.
    EXPECT_EQ(Run(u"var a = params(), e = elements(1); value(a[1][0]) + value(e[1][0])"), CString(u"OK4"));
    // A parameter given another's fields is no longer the objects'
    // parameter: its record goes.
    props[0] = NameValueInfo(props[1]);
    int outcome = 0;
    EXPECT_TRUE(Invalid(Run(u"value(a[1][0])", &outcome)));
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    // The element object belongs to props[1], which was not assigned to, and still reads 4.
    // props[0] now has the fields of margins, so a new object for it reads as empty text.
    EXPECT_EQ(Run(u"value(e[1][0]) + ' ' + value(params()[1][0])"), CString(u"4 "))
        << "the others live on, and a new object reaches the new fields";
    // Destroying the parameters kills both kinds of object: the whole-parameter one in a and the
    // element one in e, which depended on margins as its owner.
    props.Clear();
    EXPECT_TRUE(Invalid(Run(u"value(a[1][1])"))) << "a parameter's object";
    EXPECT_TRUE(Invalid(Run(u"value(e[1][0])"))) << "an element's object";
    // The objects go with the engine's collection, whether their parameter
    // lives or not.
    NameValueInfo kept;
    kept.m_name = CString(u"kept");
    props.Push(&kept);
    // Drops the script's references to objects whose parameters are already gone, so the next
    // collection finalises them after their parameter.
    Run(u"a = e = null; var p = params();");
    JS_GC(JSInterp::GetJSContext());
    EXPECT_EQ(Run(u"setValue(p[1][0], 'x'); value(params()[1][0])"), CString(u"x"));
    // Now the other order: the object is collected while its parameter lives, and the parameter is
    // destroyed afterwards. Both orders have to work without one side reaching for the other.
    Run(u"p = null;");
    JS_GC(JSInterp::GetJSContext());
    props.Clear();
}

TEST_F(ScriptValueTest, AnIntegerArrayBecomesAScriptArrayThatStaysWhileItsProxyLives)
{
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, Scope()->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    // Covers no elements, mixed signs and both ends of the int range. The smallest int is written
    // as a subtraction because 2147483648 does not fit an int literal.
    const std::vector<std::vector<int>> cases = {{}, {3, -1, 7}, {0, 2147483647, -2147483647 - 1}};
    const char16_t* expected[] = {u"0:", u"3:3,-1,7", u"3:0,2147483647,-2147483648"};
    for (size_t c = 0; c < cases.size(); ++c) {
        CArray<int> values;
        for (int v : cases[c])
            values.Add(v);
        JSArrayProxy proxy(cx, values);
        // At this point only the proxy refers to the array, so the collection shows that the proxy
        // keeps it alive. After that it is rooted here and stored in list.
        JS_GC(cx);
        JS::RootedValue array(cx, proxy);
        ASSERT_TRUE(array.isObject());
        ASSERT_TRUE(JS_SetProperty(cx, window, "list", array));
        EXPECT_EQ(Run(u"list.length + ':' + list.join()"), CString(expected[c]));
        // Reading index 0 of the empty array gives undefined; the others must hold real numbers,
        // not text.
        EXPECT_EQ(Run(u"Array.isArray(list) && typeof list[0]"), CString(cases[c].empty() ? u"undefined" : u"number"));
    }
}

TEST_F(ScriptValueTest, TheWordDocumentNamesTheActiveDocumentInAnyLetterCase)
{
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, Scope()->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    Host().SetActiveDocument(doc.get());
    // named says whether the value stands for the active document, exact whether it was spelled in
    // lower case. Objects are judged by their toString, so the last but one counts as the exact
    // word. A trailing blank is enough to miss.
    const struct {
        const char16_t* script;
        bool named;
        bool exact;
    } cases[] = {
        {u"'document'", true, true},   {u"'Document'", true, false},    {u"'DOCUMENT'", true, false},
        {u"'document '", false, false}, {u"'doc'", false, false},        {u"5", false, false},
        {u"null", false, false},       {u"({toString() { return 'document'; }})", true, true},
        {u"Symbol()", false, false},
    };
    for (const auto& c : cases) {
        JS::RootedValue value(cx);
        JS::CompileOptions options(cx);
        const std::u16string text = c.script;
        JS::SourceText<char16_t> source;
        // The source only borrows the characters, so text has to stay alive until the evaluation
        // is over.
        ASSERT_TRUE(source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed));
        ASSERT_TRUE(JS::Evaluate(cx, options, source, &value));
        // Starts at the opposite of the expected answer, so the check fails if the function leaves
        // the flag unset.
        bool exact = !c.exact;
        EXPECT_EQ(dl_ArgumentToDocument(cx, value, exact), c.named ? doc.get() : nullptr) << CString(c.script).ToUtf8();
        EXPECT_EQ(exact, c.exact) << CString(c.script).ToUtf8();
        // Converting a Symbol to text throws in JavaScript. The function must swallow that,
        // because an error left pending would show up in a later, unrelated call.
        EXPECT_FALSE(JS_IsExceptionPending(cx));
    }

    // The application object's getDocumentDOM: the named document's object,
    // null for "document" without a document, a failure without a message
    // of its own for other names.
    EXPECT_EQ(Run(u"ks.getDocumentDOM('Document') === document && ks.getDocumentDOM() === document"),
              CString(u"true"));
    int outcome = 0;
    const CString message = Run(u"ks.getDocumentDOM('sketch')", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    EXPECT_EQ(message.Str().find(u"getDocumentDOM"), std::u16string::npos) << message.ToUtf8();
    // Without an active document the exact word is still recognised: the result is null but the
    // flag is true.
    Host().SetActiveDocument(nullptr);
    bool exact = false;
    JS::RootedValue word(cx, JS::StringValue(JS_NewStringCopyZ(cx, "document")));
    EXPECT_EQ(dl_ArgumentToDocument(cx, word, exact), nullptr);
    EXPECT_TRUE(exact);
    // This is where the flag matters. The lower-case word without a document gives null, whereas
    // 'Document' in the next call fails as an unknown name would.
    EXPECT_EQ(Run(u"ks.getDocumentDOM('document')"), CString(u"null"));
    Run(u"ks.getDocumentDOM('Document')", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
}

// A drawing that notes its closes.
class ClosingDoc : public CSketchDoc {
public:
    ClosingDoc(std::vector<ClosingDoc*>& closed) : CSketchDoc(0), m_closed(closed) {}
    // Only notes the call and does not pass it on to the base class, so the document object stays
    // whole for the checks that follow.
    void OnCloseDocument(bool unlock) override
    {
        EXPECT_TRUE(unlock);
        m_closed.push_back(this);
    }

private:
    std::vector<ClosingDoc*>& m_closed;
};

TEST_F(ScriptValueTest, TheDocumentsLeftToCloseCloseInOrderWhenTheOutermostRunEnds)
{
    std::vector<ClosingDoc*> closed;
    // Both documents live on the test's stack. They are declared after closed, so they are
    // destroyed before the list they refer to.
    ClosingDoc first(closed), second(closed);
    dl_docsToRelease = {&first, &second};
    // A nested run leaves them to the outer one.
    JSContext* cx = JSInterp::GetJSContext();
    {
        JS::RootedObject window(cx, Scope()->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        // This native function starts a second script run from inside the first. It returns how
        // many documents are still waiting once the inner run has ended: 2 means the inner run
        // closed none.
        ASSERT_TRUE(JS_DefineFunction(
            cx, window, "nested",
            [](JSContext*, unsigned argc, JS::Value* vp) {
                CString result;
                JSInterp::ExecuteScript(JSInterp::GetInstance()->GetFirstScope(), u"1", CString(u"inner.jsks"), 1,
                                        CString(), &result);
                JS::CallArgsFromVp(argc, vp).rval().setInt32(static_cast<int>(dl_docsToRelease.size()));
                return true;
            },
            0, 0));
    }
    EXPECT_EQ(Run(u"nested()"), CString(u"2"));
    // Both closes have come by the time the outer run returns, in the order of the list.
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], &first);
    EXPECT_EQ(closed[1], &second);
    EXPECT_TRUE(dl_docsToRelease.empty());
    // Another outermost run finds the list empty and closes nothing, so the count stays at 2.
    Run(u"1");
    EXPECT_EQ(closed.size(), 2u) << "each once";
}

}  // namespace
}  // namespace jstest
