// Scopes, the engine's life and the window global.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include <random>
#include <string>

#include <jsapi.h>

namespace jstest {
namespace {

using ScopeTest = HostTest;

// Follows scopes and the engine from start to end: a scope comes from the factory, gets a window
// when opened and loses it when closed, and the engine stops with its last open scope or on
// DestroyInstance. Scripts run in these windows show which globals are there, how the classes
// derive and that scopes do not share variables. The engine and the scope factory are shared by
// the whole process, so a test that takes either away puts it back before it ends.
TEST_F(ScopeTest, ResultOfTrailingBlanksIsTheValue)
{
    int outcome = -1;
    EXPECT_EQ(Eval(u"1+1   ", &outcome), CString(u"2"));
    EXPECT_EQ(outcome, scriptoutcome::kSuccess);
    // Blanks alone have no value to give, so the result is the text of undefined.
    EXPECT_EQ(Eval(u"   "), CString(u"undefined"));
}

TEST_F(ScopeTest, ScopeCompilesItsScriptOnceAndOpenWithoutPathCompilesNothing)
{
    const CString path = WriteFile("count.jsks", "ks.trace('compiled');\nvar here = 1;\n");
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    ASSERT_TRUE(scope->OpenJsksDoc(path));
    // Opening a scope that is already open succeeds without running the file again; a second run
    // would trace "compiled" twice.
    EXPECT_TRUE(scope->OpenJsksDoc(path));
    EXPECT_EQ(m_output.text_, u"compiled\n");
    CString result;
    JSInterp::ExecuteScript(scope.get(), u"typeof here", CString(), 1, CString(), &result);
    EXPECT_EQ(result, CString(u"number"));
    scope->CloseJsksDoc();

    std::unique_ptr<JsksDoc> other(JsksDoc::GetJsksDoc(nullptr));
    ASSERT_TRUE(other->OpenJsksDoc(path));
    other->CloseJsksDoc();
    // The open above ran the file and traced again, so the panel has to be empty for the check
    // that the next open runs nothing.
    m_output.text_.clear();
    // A scope opened without a path forgets the one it had.
    ASSERT_TRUE(other->OpenJsksDoc());
    EXPECT_TRUE(other->GetScriptPath().IsEmpty());
    EXPECT_EQ(m_output.text_, u"");
    other->CloseJsksDoc();
}

TEST_F(ScopeTest, ClosingTheLastScopeEndsTheEngineAndTheNextRequestStartsAnew)
{
    const int generation = JSInterp::EngineGeneration();
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    ASSERT_TRUE(scope->OpenJsksDoc());
    JSInterp::ExecuteScript(scope.get(), u"var kept = 5", CString(), 1, CString(), nullptr);
    scope->CloseJsksDoc();
    EXPECT_TRUE(JSInterp::EngineIsRunning());  // the first scope is still open
    EXPECT_EQ(scope->GetJavaScriptRoot(), nullptr);

    // Ends the engine even though the first scope is still open. The scope object itself outlives
    // it and is opened again below.
    JSInterp::DestroyInstance();
    EXPECT_FALSE(JSInterp::EngineIsRunning());
    // Asking for the context is enough to start a new engine, and the generation goes up by
    // exactly one.
    ASSERT_NE(JSInterp::GetJSContext(), nullptr);
    EXPECT_EQ(JSInterp::EngineGeneration(), generation + 1);

    // Reopened, the scope has a new window: the old globals are gone.
    ASSERT_TRUE(scope->OpenJsksDoc());
    CString result;
    JSInterp::ExecuteScript(scope.get(), u"typeof kept", CString(), 1, CString(), &result);
    EXPECT_EQ(result, CString(u"undefined"));
    scope->CloseJsksDoc();
    // Unlike the close before DestroyInstance, no first scope is open in this engine, so closing
    // this one ends it.
    EXPECT_FALSE(JSInterp::EngineIsRunning());
    JSInterp::CreateInstance();
}

TEST_F(ScopeTest, WindowCarriesTheApplicationObjectAndTheClassesInTheirOrder)
{
    // Results are compared as text, so two typeof answers run together as "functionfunction" and a
    // null value reads "null". The prototype checks link ComponentInstance to SymbolInstance,
    // Instance and then Element.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"kesto === ks && ks === App && App === app", u"true"},
        {u"window === this && this.window === window", u"true"},
        {u"ks.appName", u"Corvane Kesto Professional"},
        {u"typeof ks.trace + typeof ks.getDocumentDOM", u"functionfunction"},
        {u"ks.getDocumentDOM()", u"null"},
        {u"Object.getPrototypeOf(Bitmap.prototype) === Instance.prototype", u"true"},
        {u"Object.getPrototypeOf(SymbolInstance.prototype) === Instance.prototype", u"true"},
        {u"Object.getPrototypeOf(ComponentInstance.prototype) === SymbolInstance.prototype", u"true"},
        {u"Object.getPrototypeOf(Instance.prototype) === Element.prototype", u"true"},
        {u"Object.getPrototypeOf(FontItem.prototype) === LibraryItem.prototype", u"true"},
        {u"document instanceof Document", u"true"},
        {u"ks.tools instanceof Tools && ks.Math instanceof mathObject && ks.Math !== Math", u"true"},
        {u"typeof JSON.stringify + typeof Math.max", u"functionfunction"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
}

// The engine's own classes come into a window when first named: each is
// there, listed among its own names and not enumerable, in a fresh window
// as in one whose classes were all named.
TEST_F(ScopeTest, TheEnginesClassesAreTheWindowsOwnWhenFirstNamed)
{
    // Script text of an array, put in front of each case as the variable names.
    const char16_t* const names =
        u"['Object', 'Function', 'Array', 'Boolean', 'Number', 'String', 'Symbol', 'BigInt', 'Date', 'RegExp',"
        u" 'Error', 'TypeError', 'RangeError', 'SyntaxError', 'JSON', 'Math', 'Reflect', 'Proxy', 'Map', 'Set',"
        u" 'WeakMap', 'WeakSet', 'Promise', 'ArrayBuffer', 'DataView', 'Uint8Array', 'Float64Array', 'parseInt',"
        u" 'parseFloat', 'isNaN', 'encodeURIComponent', 'escape', 'eval', 'globalThis', 'NaN', 'Infinity']";
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        // Listed before any is named, and the same list after all are.
        {u"var own = Object.getOwnPropertyNames(window); names.every(n => own.indexOf(n) >= 0)", u"true"},
        {u"var before = Object.getOwnPropertyNames(window).sort().join();"
         u" names.forEach(n => window[n]); before == Object.getOwnPropertyNames(window).sort().join()",
         u"true"},
        {u"names.filter(n => n in window && window.hasOwnProperty(n)).length == names.length", u"true"},
        {u"Object.keys(window).filter(n => names.indexOf(n) >= 0).join()", u""},
        {u"var listed = []; for (var p in window) listed.push(p); listed.filter(n => names.indexOf(n) >= 0).join()",
         u""},
        {u"[] instanceof Array && new Map([[1, 2]]).get(1) == 2 && Promise.resolve(1) instanceof Promise", u"true"},
        {u"try { null.x; } catch (e) { e instanceof TypeError && e instanceof Error }", u"true"},
        {u"typeof JSON.parse + typeof Math.max + typeof Reflect.ownKeys", u"functionfunctionfunction"},
        {u"Object.getPrototypeOf(Document.prototype) === Object.prototype", u"true"},
    };
    // Each case gets a new window, since naming a class brings it in and would hide a class
    // missing from the list beforehand. The variables of a case do not upset the before and after
    // comparison: var declarations are hoisted, so they stand in both lists.
    for (const auto& c : cases) {
        std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
        ASSERT_TRUE(scope->OpenJsksDoc());
        CString result;
        JSInterp::ExecuteScript(scope.get(), u"var names = " + std::u16string(names) + u"; " + c.script, CString(), 1,
                                CString(), &result);
        EXPECT_EQ(result, CString(c.expected)) << CString(c.script).ToUtf8();
        scope->CloseJsksDoc();
    }
}

// The engine's library code (sorts, array and string methods, promises,
// iterators) compiled by the process's first start and decoded by a later
// one: the same answers on random data.
TEST_F(ScopeTest, AnEngineStartedAgainAnswersAsTheFirst)
{
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(256);
    std::u16string data = u"var data = [";
    // Values run from -1000 to 1000: a remainder of 0 gives -1000 and 2000 gives 1000. The cast to
    // int comes before the subtraction, as the remainder is unsigned and could not go below zero.
    for (int i = 0; i < 400; ++i)
        data += (i ? u"," : u"") + CString::FromUtf8(std::to_string(static_cast<int>(random() % 2001) - 1000)).Str();
    data += u"];";
    // The answers are joined into one text, so a single comparison covers them. The promise's done
    // is not part of it, only the making of the promises is exercised.
    const std::u16string script =
        data +
        u"var out = [];"
        u"out.push(data.slice().sort((a, b) => a - b).join());"
        u"out.push(data.slice().sort().join());"
        u"out.push(data.map(x => x * 3).filter(x => x % 2).reduce((a, b) => a + b, 0));"
        u"out.push(data.indexOf(data[17]), data.lastIndexOf(data[3]), data.includes(5), data.findIndex(x => x > 900));"
        u"out.push(Array.from(new Set(data)).length, [...new Map(data.map(x => [x % 7, x])).keys()].join());"
        u"var text = data.join(' ');"
        u"out.push(text.replace(/-(\\d)(\\d*)/g, (m, a, b) => b + a).length, text.split(' 1').length);"
        u"out.push(text.padStart(5000, '*').slice(0, 8), 'abc'.repeat(3), text.match(/\\d{3}/g).length);"
        u"out.push(JSON.stringify(data.slice(0, 20).map(x => ({x: x, s: String(x)}))));"
        u"out.push(Object.entries({a: 1, b: [2, 3]}).flat(2).join(), [3, [4, [5]]].flat(Infinity).join());"
        u"var done = ''; Promise.all([1, Promise.resolve(2)]).then(v => { done = v.join(); });"
        u"out.join('|')";
    // Opens and closes its own scope, so nothing carries over in the window and no scope of its
    // own is open when the engine is ended. It uses EXPECT because ASSERT returns without a value
    // and cannot stand in a lambda that returns one.
    auto run = [&script](const char* when) {
        std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
        EXPECT_TRUE(scope->OpenJsksDoc()) << when;
        CString result;
        JSInterp::ExecuteScript(scope.get(), script, CString(), 1, CString(), &result);
        scope->CloseJsksDoc();
        return result;
    };
    const CString first = run("first start");
    // Guards against a hollow pass: if the script failed the same way in each run, the short error
    // texts would still be equal.
    ASSERT_GT(first.GetLength(), 2000) << first.ToUtf8();
    // Two restarts, so that a second start from decoded library code is checked as well as the
    // first.
    for (int start = 0; start < 2; ++start) {
        JSInterp::DestroyInstance();
        ASSERT_FALSE(JSInterp::EngineIsRunning());
        JSInterp::CreateInstance();
        EXPECT_EQ(run("started again"), first);
    }
}

TEST_F(ScopeTest, EachScopeHasItsOwnGlobals)
{
    std::unique_ptr<JsksDoc> a(JsksDoc::GetJsksDoc(nullptr));
    std::unique_ptr<JsksDoc> b(JsksDoc::GetJsksDoc(nullptr));
    ASSERT_TRUE(a->OpenJsksDoc());
    ASSERT_TRUE(b->OpenJsksDoc());
    JSInterp::ExecuteScript(a.get(), u"var only = 'a'", CString(), 1, CString(), nullptr);
    CString result;
    JSInterp::ExecuteScript(b.get(), u"typeof only", CString(), 1, CString(), &result);
    EXPECT_EQ(result, CString(u"undefined"));
    // Leads from a window back to its scope. It has to be asked while the scope is open, as a
    // closed scope's root is null.
    EXPECT_EQ(JSInterp::ScopeOfWindow(a->GetJavaScriptRoot()), a.get());
    a->CloseJsksDoc();
    b->CloseJsksDoc();
}

TEST_F(ScopeTest, ScopesLiveThroughCollections)
{
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    ASSERT_TRUE(scope->OpenJsksDoc());
    JSInterp::ExecuteScript(scope.get(), u"var big = []; for (var i = 0; i < 20000; i++) big.push({i: i});", CString(), 1,
                            CString(), nullptr);
    // Forces a collection while the objects are held only through the scope's window, so a window
    // that was not kept alive would lose them.
    JS_GC(JSInterp::GetJSContext());
    CString result;
    JSInterp::ExecuteScript(scope.get(), u"big[19999].i + ks.appName.length", CString(), 1, CString(), &result);
    // The last i is 19999 and the application name has 26 characters: 19999 + 26 = 20025.
    EXPECT_EQ(result, CString(u"20025"));
    scope->CloseJsksDoc();
}

TEST_F(ScopeTest, NoFactoryMeansNoScope)
{
    JSInterp::DestroyInstance();
    JsksDoc::SetJsksDocFactory(nullptr);
    EXPECT_EQ(JsksDoc::GetJsksDoc(nullptr), nullptr);
    // A plain scope made without the factory opens and keeps its path but has no window, so
    // running a script in it answers kNoScope.
    JsksDoc plain;
    EXPECT_TRUE(plain.OpenJsksDoc(CString(u"x.jsks")));
    EXPECT_EQ(plain.GetScriptPath(), CString(u"x.jsks"));
    EXPECT_EQ(JSInterp::ExecuteScript(&plain, u"1", CString(), 1, CString(), nullptr), scriptoutcome::kNoScope);
    // The factory goes back before the engine is started; without it GetJsksDoc would go on giving
    // null to the tests that follow.
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
}

}  // namespace
}  // namespace jstest
