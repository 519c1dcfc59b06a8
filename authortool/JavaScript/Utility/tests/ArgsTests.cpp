// The argument reader, through script calls of natives that read their
// arguments with fixed formats.
#include <cmath>

#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"

namespace jstest {
namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// Returns false when the string cannot be made, which the natives pass on as their own failure.
bool ReturnText(JSContext* cx, JS::CallArgs& args, const CString& text)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    args.rval().setString(str);
    return true;
}

// %g keeps six significant digits, so 1073741823 would come out as 1.07374e+09. It suits the small
// numbers used here; natives that return large integers set them directly.
CString Number(double d)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", d);
    return CString(buffer);
}

// What the last call wrote before it failed.
CString s_written;
// Kept apart from the script result because a native that fails returns nothing the test could
// look at.
double s_writtenNumber = 0;

bool ReadStringBool(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // The starting values show what was read: b begins as true, so a missing second argument gives
    // true, while an explicit undefined is converted and gives false.
    CString s(u"-");
    bool b = true;
    if (!ReadArgs(cx, args, u"align", u"%S%*B", s, opt(b)))
        return false;
    return ReturnText(cx, args, s + u"|" + (b ? u"true" : u"false"));
}

bool ReadInt(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int n = -99;
    if (!ReadArgs(cx, args, u"readInt", u"%d", n))
        return false;
    args.rval().setInt32(n);
    return true;
}

bool ReadOptionalInt(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int n = -99;
    // An absent optional argument leaves n alone, so -99 coming back means that nothing was
    // written.
    if (!ReadArgs(cx, args, u"readOptionalInt", u"%*d", opt(n)))
        return false;
    args.rval().setInt32(n);
    return true;
}

bool ReadNumber(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    double d = -99;
    const bool ok = ReadArgs(cx, args, u"readNumber", u"%g", d);
    // Copied before the result is checked, so that a value stored by a refused call can still be
    // seen.
    s_writtenNumber = d;
    if (!ok)
        return false;
    args.rval().setDouble(d);
    return true;
}

bool ReadOptionalThenObject(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString s;
    JS::RootedObject obj(cx);
    // Arguments are matched by position, so an optional one before a required one cannot be left
    // out: a single 'a' goes to %*S and the call fails for lack of the object.
    if (!ReadArgs(cx, args, u"later", u"%*S%O", opt(s), obj))
        return false;
    // The dereference relies on %O refusing null, which the readO(null) case checks.
    args.rval().setObject(*obj);
    return true;
}

bool ReadStringInt(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString s;
    int n = 0;
    // On entry the return slot still holds the called function, so without this line a successful
    // call would hand the function itself back to the script.
    args.rval().setUndefined();
    // The comma and space between the two formats take no argument of their own.
    const bool ok = ReadArgs(cx, args, u"pair", u"%S, %d", s, n);
    s_written = s;
    return ok;
}

bool ReadSkipping(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString s;
    int a = -1, b = -1;
    // %? uses up one argument without an output variable: in ('s', {}, 3, 4) it passes over the
    // object, and a and b get 3 and 4.
    if (!ReadArgs(cx, args, u"skip", u"%S%?%*d%*d", s, opt(a), opt(b)))
        return false;
    return ReturnText(cx, args, s + u"," + Number(a) + u"," + Number(b));
}

bool ReadObject(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject obj(cx);
    // A primitive is wrapped rather than refused, so 5 arrives as a Number object.
    if (!ReadArgs(cx, args, u"readObject", u"%O", obj))
        return false;
    args.rval().setObject(*obj);
    return true;
}

bool ReadIntArray(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // Starts with an element, so that the test can tell appending from replacing.
    std::vector<int> values{7};
    args.rval().setUndefined();
    const bool ok = ReadArgs(cx, args, u"ints", u"%@d", values);
    // Filled on failure too, which shows how far the reader got before the wrong element.
    s_written.Empty();
    for (int v : values)
        s_written += Number(v) + u";";
    return ok;
}

bool ReadTextArray(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!ReadArgs(cx, args, u"texts", u"%@S", texts))
        return false;
    CString joined;
    for (const CString& t : texts)
        joined += t + u";";
    return ReturnText(cx, args, joined);
}

bool ReadColour(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    SRGB colour{};
    if (!ReadArgs(cx, args, u"colour", u"%TF", colour))
        return false;
    // Going back through text lets the cases compare colours as strings; an opaque colour has six
    // digits and any other has eight.
    return ReturnText(cx, args, JSUtility::SRGBToCString(colour));
}

bool ReadTwips(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int twips = 0;
    // There are 20 twips to a unit and the fraction is cut off: 10.04 gives 200.8, stored as 200.
    if (!ReadArgs(cx, args, u"twips", u"%TC", twips))
        return false;
    args.rval().setInt32(twips);
    return true;
}

bool GoOn(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // The report does not fail the call: returning true afterwards is what lets the script carry
    // on with the 5.
    jsbinding::ReportAndGoOn(cx, CString(u"noted, going on"));
    args.rval().setInt32(5);
    return true;
}

// Defines the natives above as global functions of the window, so that each case is an ordinary
// script call.
class ArgsTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject window(cx, Host().GetFirstScope()->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        // The number in each entry only sets the function's length property. The engine does not
        // enforce it, so calls with too few arguments reach the reader.
        const JSFunctionSpec natives[] = {
            JS_FN("readSB", ReadStringBool, 2, 0),
            JS_FN("readD", ReadInt, 1, 0),
            JS_FN("readOptD", ReadOptionalInt, 1, 0),
            JS_FN("readG", ReadNumber, 1, 0),
            JS_FN("readLater", ReadOptionalThenObject, 2, 0),
            JS_FN("readSD", ReadStringInt, 2, 0),
            JS_FN("readSkip", ReadSkipping, 4, 0),
            JS_FN("readO", ReadObject, 1, 0),
            JS_FN("readInts", ReadIntArray, 1, 0),
            JS_FN("readTexts", ReadTextArray, 1, 0),
            JS_FN("readColour", ReadColour, 1, 0),
            JS_FN("readTwips", ReadTwips, 1, 0),
            JS_FN("goOn", GoOn, 0, 0),
            JS_FS_END,
        };
        ASSERT_TRUE(JS_DefineFunctions(cx, window, natives));
    }
    // The result, or the message of the error the script caught.
    CString Try(const std::u16string& call)
    {
        // The value of the try statement is that of its last expression, either the result as text
        // or the prefixed message. It only helps with errors that a script can catch.
        return Eval(u"try { String(" + call + u"); } catch (e) { 'error: ' + e.message; }");
    }
};

TEST_F(ArgsTest, RequiredOptionalAndExtraArguments)
{
    // An argument counts as present once it is passed, even as undefined, and surplus arguments
    // are ignored. %S converts null and numbers to text, and a toString that throws is reported as
    // an invalid argument in place of the script's own error.
    const struct {
        const char16_t* call;
        const char16_t* result;
    } cases[] = {
        {u"readSB('x')", u"x|true"},
        {u"readSB('x', 0)", u"x|false"},
        {u"readSB('x', undefined)", u"x|false"},
        {u"readSB()", u"error: Wrong number of arguments passed to function \"align\"."},
        {u"readSB(null, 1, 'extra', {})", u"null|true"},
        {u"readSB(12)", u"12|true"},
        {u"readLater('a')", u"error: Wrong number of arguments passed to function \"later\"."},
        {u"typeof readLater('a', 5)", u"object"},
        {u"readSkip('s', {}, 3, 4)", u"s,3,4"},
        {u"readSkip('s', 1)", u"s,-1,-1"},
        {u"readO(5) instanceof Number", u"true"},
        {u"readO(null)", u"error: readObject: Argument number 1 is invalid."},
        {u"readO({toString() { throw 1; }}) !== null", u"true"},
        {u"readSB({toString() { throw new Error('no'); }})", u"error: align: Argument number 1 is invalid."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.call), CString(c.result)) << CString(c.call).ToUtf8();
}

TEST_F(ArgsTest, IntegersAndNumbers)
{
    const CString invalid(u"error: readInt: Argument number 1 is invalid.");
    // %d takes whole numbers up to 1073741823 either side of zero, which is 2 to the power 30
    // minus 1, and converts nothing: texts, Booleans, null and negative zero are refused. %g
    // allows Infinity but not NaN. Twips are cut towards zero, so -10.04 gives -200 and not -201.
    const struct {
        const char16_t* call;
        CString result;
    } cases[] = {
        {u"readD(7)", CString(u"7")},
        {u"readD(-1073741823)", CString(u"-1073741823")},
        {u"readD(1073741823)", CString(u"1073741823")},
        {u"readD(3.5)", invalid},
        {u"readD('3')", invalid},
        {u"readD(true)", invalid},
        {u"readD(1073741824)", invalid},
        {u"readD(-1073741824)", invalid},
        {u"readD(-0)", invalid},
        {u"readD(NaN)", invalid},
        {u"readD(Infinity)", invalid},
        {u"readD(null)", invalid},
        {u"readOptD()", CString(u"-99")},
        {u"readOptD(undefined)", CString(u"error: readOptionalInt: Argument number 1 is invalid.")},
        {u"readG(7)", CString(u"7")},
        {u"readG(2.25)", CString(u"2.25")},
        {u"readG(Infinity)", CString(u"Infinity")},
        {u"readG(NaN)", CString(u"error: readNumber: Argument number 1 is invalid.")},
        {u"readG('1')", CString(u"error: readNumber: Argument number 1 is invalid.")},
        {u"readTwips(10.04)", CString(u"200")},
        {u"readTwips(-10.04)", CString(u"-200")},
        {u"readTwips(1e300)", CString(u"error: twips: Argument number 1 is invalid.")},
        {u"readTwips('1')", CString(u"error: twips: Argument number 1 is invalid.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.call), c.result) << CString(c.call).ToUtf8();
    // A NaN is written before it is refused.
    Try(u"readG(NaN)");
    // A NaN never equals itself, so an ordinary comparison would not do.
    EXPECT_TRUE(std::isnan(s_writtenNumber));
}

TEST_F(ArgsTest, TheFailingArgumentIsNamedAndEarlierOnesStayWritten)
{
    // Positions in messages count from 1. The first argument has been stored by the time 2.5 fails
    // as an integer.
    EXPECT_EQ(Try(u"readSD('first', 2.5)"), CString(u"error: pair: Argument number 2 is invalid."));
    EXPECT_EQ(s_written, CString(u"first"));
}

TEST_F(ArgsTest, ArraysAppendAndAWrongElementFailsWithoutAMessage)
{
    EXPECT_EQ(Try(u"readInts([1, 2, 3])"), CString(u"undefined"));
    EXPECT_EQ(s_written, CString(u"7;1;2;3;")) << "appended to what the list held";
    // A text is not split into elements; only an array will do.
    EXPECT_EQ(Try(u"readInts('1,2')"), CString(u"error: ints: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"readInts(null)"), CString(u"error: ints: Argument number 1 is invalid."));
    // Elements are converted as %S converts single arguments, so 1 and null become text.
    EXPECT_EQ(Try(u"readTexts([1, 'b', null])"), CString(u"1;b;null;"));

    // [1, "x"]: 1 is appended, then the run stops with nothing to catch.
    int outcome = -1;
    // Called without Try, because the catch clause is part of what is tested. The native returns
    // false with no exception pending, which ends the run at once: neither the catch nor the
    // statement after it is reached.
    const CString result = Eval(u"var reached = 'no'; try { readInts([1, 'x']); } catch (e) { reached = 'caught'; } reached = 'after';", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    EXPECT_EQ(s_written, CString(u"7;1;"));
    // A second run reads the variable the first one left, which also shows that the interpreter
    // still works after a failed run.
    EXPECT_EQ(Eval(u"reached"), CString(u"no"));
}

// A native that reports and goes on: the script goes on, and the run's
// message carries the text.
TEST_F(ArgsTest, AReportThatGoesOnLetsTheScriptFinish)
{
    int outcome = -1;
    const CString result = Eval(u"var after = goOn() + 1; after", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"6"));
    // Has to stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(m_alerts.boxes.empty());
    EXPECT_NE(m_alerts.boxes.back().text.find(u"noted, going on"), std::u16string::npos);
}

TEST_F(ArgsTest, Colours)
{
    const CString invalid(u"error: colour: Argument number 1 is invalid.");
    // Three digits are doubled, so #F00 is #FF0000. Eight digits put alpha last, and a lone
    // seventh digit is read as alpha 07. Text before the # is dropped, as are surrounding blanks.
    // Numbers lose their fraction and -1 gives white. Five digits, an upper-case 0X prefix and
    // colour names are refused.
    const struct {
        const char16_t* call;
        CString result;
    } cases[] = {
        {u"readColour('#F00')", CString(u"#FF0000")},
        {u"readColour(' #f00 ')", CString(u"#FF0000")},
        {u"readColour('0xff0000')", CString(u"#FF0000")},
        {u"readColour('  #00ff00  ')", CString(u"#00FF00")},
        {u"readColour('#0000FF80')", CString(u"#0000FF80")},
        {u"readColour('abc#fff')", CString(u"#FFFFFF")},
        {u"readColour('#FF00007')", CString(u"#FF000007")},
        {u"readColour('#888')", CString(u"#888888")},
        {u"readColour(0x00FF00)", CString(u"#00FF00")},
        {u"readColour(16777215.9)", CString(u"#FFFFFF")},
        {u"readColour(-1)", CString(u"#FFFFFF")},
        {u"readColour('#12345')", invalid},
        {u"readColour('0XFF0000')", invalid},
        {u"readColour('red')", invalid},
        {u"readColour('')", invalid},
        {u"readColour('#')", invalid},
        {u"readColour(null)", invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.call), c.result) << CString(c.call).ToUtf8();
}

}  // namespace
}  // namespace jstest
