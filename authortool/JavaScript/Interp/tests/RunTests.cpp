// Runs, function calls, commands and script files.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include <filesystem>
#include <vector>

#include <jsapi.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "encryption/tests/EncryptionTestSupport.h"

namespace jstest {
namespace {

using RunTest = HostTest;

// Drives the host's ways of running script: files and text through RunCommand, named functions
// through CallFunction and the tool handler, quiet requests through the execute handler, and a run
// nested in another. Each is judged by its outcome code, its result text and what the recording
// alerts and output panel caught. Those recorders add up within a test, so they are cleared before
// a second check. The tests at the end go below the host's runs and use the string and evaluation
// helpers directly, where an error stays pending for the caller to clear.
TEST_F(RunTest, ScriptBytesDecode)
{
    // The cases with zero bytes give std::string an explicit length, as a plain literal would end
    // at the first zero. In "a\xE9z" the byte E9 opens a sequence that z cannot continue, so the
    // whole text is read a byte a character and E9 becomes U+00E9.
    const struct {
        const char* name;
        std::string bytes;
        bool stopAtZero;
        std::u16string expected;
    } cases[] = {
        {"plain UTF-8", "a\xC3\xA9", false, u"a\u00E9"},
        {"UTF-8 mark skipped", "\xEF\xBB\xBFx=1", false, u"x=1"},
        {"invalid UTF-8 a byte a character", "a\xE9z", false, u"a\u00E9z"},
        {"UTF-16LE", std::string("\xFF\xFEh\0i\0", 6), false, u"hi"},
        {"stops at a zero byte", std::string("ab\0cd", 5), true, u"ab"},
        {"keeps the whole length", std::string("ab\0cd", 5), false, std::u16string(u"ab\0cd", 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSInterp::DecodeScriptBytes(c.bytes, c.stopAtZero).Str(), c.expected) << c.name;
}

TEST_F(RunTest, CommandFileTracesToTheOutputPanel)
{
    const CString hello = WriteFile("hello.jsks", "ks.trace(\"sum \" + (1+1))\n");
    CString result;
    EXPECT_EQ(Host().RunCommand(hello, &result, true), scriptoutcome::kSuccess);
    EXPECT_EQ(m_output.text_, u"sum 2\n");
    EXPECT_TRUE(m_alerts.boxes.empty());
    EXPECT_FALSE(JSInterp::LastRunFailed());
    // Invalid UTF-8 runs with a byte a character.
    const CString latin = WriteFile("latin.jsks", "ks.trace('caf\xE9'.length + ':' + 'caf\xE9'.charCodeAt(3))");
    // Without this the panel would still hold "sum 2" in front of the new trace. The expected
    // 4:233 is the length of the word and 0xE9 as a number.
    m_output.text_.clear();
    EXPECT_EQ(Host().RunCommand(latin, &result, true), scriptoutcome::kSuccess);
    EXPECT_EQ(m_output.text_, u"4:233\n");
}

TEST_F(RunTest, RunWithoutDocumentUsesAFreshTemporaryScope)
{
    CString result;
    EXPECT_EQ(Host().RunCommand(u"var leftover = 1; typeof leftover", u"/tmp/a.jsks", &result, true), scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"number"));
    // The variable of the first run is gone because its scope went with it; a shared scope would
    // answer "number" here.
    EXPECT_EQ(Host().RunCommand(u"typeof leftover", u"/tmp/b.jsks", &result, true), scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"undefined"));
    EXPECT_EQ(Host().GetCurrentScope(), nullptr);
    EXPECT_EQ(Host().GetLastJsksURI(), CString());
}

TEST_F(RunTest, UnreadableFilesGiveTheOpenFailedMessage)
{
    // Encrypted, with no key set.
    const CString encrypted = WriteFile("sealed.jsks", encryptiontest::EncryptScript("ks.trace(1)"));
    const CString huge = WriteFile("huge.jsks", "");
    // Grows the empty file to one byte more than 64 MiB without writing the content out.
    std::filesystem::resize_file(std::filesystem::path(huge.Str()), (64u << 20) + 1);
    // Adding a suffix to the path of a real file names one in the same folder that does not exist.
    const CString missing(WriteFile("x", "").Str() + u"-missing.jsks");
    for (const CString& path : {encrypted, huge, missing}) {
        // The box count below is for one file only, and the RunCommand at the end of the previous
        // pass may have added its own.
        m_alerts.boxes.clear();
        CString text(u"unchanged");
        EXPECT_FALSE(JSInterp::ReadScriptFile(path, text));
        ASSERT_EQ(m_alerts.boxes.size(), 1u);
        EXPECT_EQ(m_alerts.boxes[0].text, u"An error occurred opening file '" + path.Str() + u"'");
        CString result;
        EXPECT_EQ(Host().RunCommand(path, &result, true), scriptoutcome::kFailed);
    }
}

TEST_F(RunTest, FunctionCalls)
{
    JsksDoc* scope = Host().GetFirstScope();
    Eval(u"function join(a, b) { return a + '-' + b; } var notAFunction = 4; function fails() { throw new Error('no'); }");
    // A leftover value shows that the call writes the result itself; the next check does the same
    // for a call that must empty it.
    CString result(u"stale");
    EXPECT_EQ(JSInterp::CallFunction(scope, CString(u"tool.jsks"), CString(u"join"), {CString(u"x"), CString(u"y")}, &result),
              scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"x-y"));
    result = CString(u"stale");
    // A name that holds a number is answered like a name that is not there at all.
    EXPECT_EQ(JSInterp::CallFunction(scope, CString(u"tool.jsks"), CString(u"notAFunction"), {}, &result),
              scriptoutcome::kNoFunction);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(JSInterp::CallFunction(scope, CString(u"tool.jsks"), CString(u"missing"), {}, &result),
              scriptoutcome::kNoFunction);
    // The folder is left out of the message: /x/tool.jsks is reported as tool.jsks. The error
    // comes back in the result and no box is shown.
    EXPECT_EQ(JSInterp::CallFunction(scope, CString(u"/x/tool.jsks"), CString(u"fails"), {}, &result), scriptoutcome::kFailed);
    EXPECT_EQ(result.Find(u"While executing fails in tool.jsks, the following JavaScript error(s) occurred:\n"), 0)
        << result.ToUtf8();
    EXPECT_TRUE(m_alerts.boxes.empty());
    // This scope was never opened, so it has no window to look the function up in.
    JsksDoc closed;
    EXPECT_EQ(JSInterp::CallFunction(&closed, CString(), CString(u"join"), {}, &result), scriptoutcome::kNoScope);
    // With no arguments passed, both parameters are undefined and the function joins them as text.
    EXPECT_EQ(JSInterp::CallFunction2(scope, CString(u"join"), 0, nullptr, &result), scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"undefined-undefined"));

    // The tools call their scripts' entry points through the host's handler.
    auto& tools = kestoprocore::scriptcommands::GetMasterScriptCommandHandler();
    Eval(u"var configured = 0; function configureTool() { ++configured; }");
    EXPECT_TRUE(tools.CallScopeFunction(scope, u"configureTool"));
    EXPECT_EQ(Eval(u"configured"), CString(u"1"));
    EXPECT_FALSE(tools.CallScopeFunction(scope, u"fails"));
    EXPECT_FALSE(tools.CallScopeFunction(scope, u"missing"));
    EXPECT_FALSE(tools.CallScopeFunction(&closed, u"configureTool"));
    EXPECT_FALSE(tools.CallScopeFunction(nullptr, u"configureTool"));
    EXPECT_TRUE(m_alerts.boxes.empty()) << "a tool's failed call shows nothing";
    // The count is still 1 because neither the unopened nor the null scope reached configureTool.
    // That this Eval gives a plain value also shows that the error thrown by fails was not left
    // pending.
    EXPECT_EQ(Eval(u"configured"), CString(u"1")) << "and leaves no error for the next run";
}

TEST_F(RunTest, ScriptExecuteRequestsRunQuietlyInTheirScope)
{
    kestoprocore::hvexecute::HVExecuteHandler* handler = kestoprocore::hvexecute::GetMasterHVExecuteHandler();
    EXPECT_EQ(handler->HandleHVExecute(u"6*7", Host().GetFirstScope()), u"42");
    // Quiet mode must not outlast the request, or later runs on the same host would be quiet too.
    EXPECT_FALSE(Host().GetQuietMode());
    const std::u16string failed = handler->HandleHVExecute(u"nope(", Host().GetFirstScope());
    EXPECT_EQ(failed.find(u"A JavaScript error occurred."), 0u);
}

// A native that runs a nested script with alerts allowed and answers what
// the nested run saw.
bool NestedRun(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString result;
    // Default permissions allow alerts, so this asks for more than the outer run was given.
    ScriptPermissions allowAll;
    JSInterp::ExecuteScript(JSInterp::GetInstance()->GetFirstScope(), u"alert('inner'); 'ran'", CString(), 1, CString(),
                            &result, allowAll);
    args.rval().setString(jsinterp::NewString(cx, result));
    return true;
}

TEST_F(RunTest, APromiseReactionIsQueuedWithoutEndingTheProcess)
{
    // The promise is already resolved, so then() queues its reaction during the run, which needs a
    // job queue on the context. The result is the script's last expression and does not tell
    // whether the reaction ran.
    EXPECT_EQ(Eval(u"Promise.resolve(1).then(function (v) { return v; }); 'queued'"), CString(u"queued"));
}

TEST_F(RunTest, NestedRunCannotWidenAlerts)
{
    JSContext* cx = JSInterp::GetJSContext();
    {
        JS::RootedObject window(cx, Host().GetFirstScope()->GetJavaScriptRoot());
        // The function object is created in the current realm, so the window's realm has to be
        // entered first. The block leaves it again before the script runs.
        JSAutoRealm realm(cx, window);
        ASSERT_TRUE(JS_DefineFunction(cx, window, "nested", NestedRun, 0, 0));
    }
    ScriptPermissions noAlerts;
    noAlerts.allowAlerts = false;
    CString result;
    EXPECT_EQ(JSInterp::ExecuteScript(Host().GetFirstScope(), u"alert('outer'); nested()", CString(), 1, CString(), &result,
                                      noAlerts),
              scriptoutcome::kSuccess);
    // A refused alert does not stop the script: the nested run goes on past it to its last
    // expression.
    EXPECT_EQ(result, CString(u"ran"));
    EXPECT_TRUE(m_alerts.boxes.empty());
    // A run of its own may show them again.
    Eval(u"alert('later')");
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_EQ(m_alerts.boxes[0].text, u"later");
}

}  // namespace
}  // namespace jstest

namespace jstest {
namespace {

// The host's string and evaluation services for the script classes.
using HostStringTest = RealmTest;

TEST_F(HostStringTest, StringsFromTextAndBytesAndBackAsTheyStand)
{
    // Bytes pair up low byte first, so 42 01 is U+0142. The last case gives the units D83D DE00, a
    // surrogate pair that must pass through as two units.
    const struct {
        std::vector<unsigned char> bytes;
        std::u16string units;
    } cases[] = {
        {{}, u""},
        {{0x41, 0x00, 0x42}, u"AB"},  // the odd last byte is a low byte
        {{0x41, 0x00, 0x42, 0x01}, u"A\u0142"},
        {{0x3D, 0xD8, 0x00, 0xDE}, u"\U0001F600"},
    };
    for (const auto& c : cases) {
        // For the empty case data() may be null with a size of 0, and a string is still expected.
        JSString* str = JSInterp::JSNewBytesCopy(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(str) << c.bytes.size();
        CString back(u"stale");
        JSInterp::JSGetStringBytes(str, back, static_cast<JsksDoc*>(nullptr), 0);
        EXPECT_EQ(back.Str(), c.units) << c.bytes.size();
    }
    JSString* copy = JSInterp::JSNewStringCopy(u"h\u00E9llo \U0001F600");
    CString back;
    JSInterp::JSGetStringBytes(copy, back, 0, 0);
    EXPECT_EQ(back.Str(), u"h\u00E9llo \U0001F600");
    JSInterp::JSGetStringBytes(nullptr, back);
    EXPECT_TRUE(back.IsEmpty());
    // Null text gives a null string, not an empty one.
    EXPECT_EQ(JSInterp::JSNewStringCopy(nullptr), nullptr);
}

TEST_F(HostStringTest, EvaluatingAndCallingInAScopeGiveTheValueOrLeaveTheErrorPending)
{
    JS::RootedValue value(cx);
    const std::u16string text = u"function twice(n) { return 2 * n; } twice(21)";
    ASSERT_TRUE(JSInterp::EvaluateScript(cx, *window, text.data(), text.size(), u"eval.jsks", 1, &value));
    EXPECT_TRUE(value.isNumber() && value.toNumber() == 42);
    JS::Value args[] = {JS::Int32Value(5)};
    // The function declared by the evaluated text stays on the window, so a later call finds it by
    // name.
    ASSERT_TRUE(JSInterp::CallFunctionName(cx, *window, u"twice", 1, args, &value));
    EXPECT_TRUE(value.isNumber() && value.toNumber() == 10);

    // An object as the scope: its properties are names to the script.
    JS::RootedObject names(cx, JS_NewPlainObject(cx));
    JS::RootedValue seven(cx, JS::Int32Value(7));
    ASSERT_TRUE(JS_SetProperty(cx, names, "seven", seven));
    const std::u16string sum = u"seven + twice(1)";
    // seven is found on the object and twice on the global behind it, giving 7 + 2 = 9. The file
    // name may be null.
    ASSERT_TRUE(JSInterp::EvaluateScript(cx, names, sum.data(), sum.size(), nullptr, 1, &value));
    EXPECT_TRUE(value.isNumber() && value.toNumber() == 9);

    const std::u16string broken = u"var c=;";
    EXPECT_FALSE(JSInterp::EvaluateScript(cx, *window, broken.data(), broken.size(), u"err.jsks", 3, &value));
    EXPECT_TRUE(JS_IsExceptionPending(cx));
    // Cleared so that the next pending check can only be met by the failed call, not by this
    // syntax error.
    JS_ClearPendingException(cx);
    EXPECT_FALSE(JSInterp::CallFunctionName(cx, *window, u"noSuchFunction", 0, nullptr, &value));
    EXPECT_TRUE(JS_IsExceptionPending(cx));
    JS_ClearPendingException(cx);
}

}  // namespace
}  // namespace jstest
