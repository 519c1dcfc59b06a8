// Argument lists made from bytes (numbers of every kind, texts, null,
// undefined, Booleans, arrays, objects with geometry fields and objects whose
// conversions throw) read by the argument reader with a set of formats, and
// converted as colours, points, matrices and rectangles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>
#include <js/Value.h>

#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/TraceHost.h"
#include "testing/FuzzTarget.h"

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

class SilentArgsTrace : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string&) override {}
};

// Interpreter state shared by every input in the process. The static in the fuzz target builds it
// once, because the trace handler, the factory and the interpreter are all process-wide.
struct ArgsFuzzHost {
    ArgsFuzzHost()
    {
        kestoprocore::trace::InstallMasterTraceHandler(&silent);
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        JSInterp::CreateInstance();
        JSInterp::GetInstance()->SetQuietMode(true);
        // The lambda captures nothing, since atexit takes a plain function pointer. It takes the
        // interpreter down first and the factory, which was set before it, afterwards.
        std::atexit([] {
            JSInterp::DestroyInstance();
            JsksDoc::SetJsksDocFactory(nullptr);
        });
    }
    SilentArgsTrace silent;
};

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Empty() const { return at >= size; }
    // Past the end this gives 0 and leaves the position alone, so callers need no length check: a
    // short input is completed with zeros.
    uint8_t Next() { return at < size ? data[at++] : 0; }
    // Takes eight bytes, highest first: 3F F0 and six zeros give 1.0. Any bit pattern can occur,
    // so infinities and subnormals come up as well as ordinary numbers.
    double Double()
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | Next();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // A script value holds only the one NaN.
        return JS::CanonicalizeNaN(d);
    }
    // At most 11 code units, each made from two bytes: one gives the low eight bits, the lowest
    // bit of the other decides whether 0x100 is added. Units therefore run from 0 to 0x1FF,
    // embedded zeros included.
    std::u16string Text()
    {
        std::u16string text;
        for (int n = Next() % 12; n > 0; --n)
            text.push_back(static_cast<char16_t>(Next() | (Next() & 1 ? 0x100 : 0)));
        return text;
    }
};

// An object made by a script expression (throwing conversions, getters).
JSObject* Evaluated(JSContext* cx, const char16_t* expression)
{
    JS::CompileOptions options(cx);
    JS::SourceText<char16_t> source;
    // Without the parentheses a script starting with a brace would be parsed as a block, not as an
    // object literal.
    const std::u16string text = std::u16string(u"(") + expression + u")";
    JS::RootedValue value(cx);
    // Borrowed leaves the characters owned by text, which must therefore stay alive until Evaluate
    // returns.
    if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx, options, source, &value) || !value.isObject()) {
        JS_ClearPendingException(cx);
        return nullptr;
    }
    // The pointer is no longer rooted once value goes out of scope, so a caller must store it in a
    // rooted place before anything else can allocate.
    return &value.toObject();
}

// One byte picks the kind and the following bytes fill it in. Arrays and objects call back with
// depth + 1, and depth 3 is the deepest level reached. False means that an engine call failed, and
// it is passed up through all levels.
bool MakeValue(JSContext* cx, Bytes& in, int depth, JS::MutableHandleValue out)
{
    switch (in.Next() % 12) {
    case 0: out.setInt32(static_cast<int32_t>(in.Next() << 24 | in.Next() << 16 | in.Next() << 8 | in.Next())); return true;
    case 1: out.setDouble(in.Double()); return true;
    case 2: {
        JSString* str = JSUtility::NewString(cx, CString(in.Text()));
        if (!str)
            return false;
        out.setString(str);
        return true;
    }
    case 3: out.setNull(); return true;
    case 4: out.setUndefined(); return true;
    case 5: out.setBoolean(in.Next() & 1); return true;
    case 6: {
        JS::RootedValueVector elements(cx);
        // At depth 3 an array is left empty and no count byte is read, which ends the recursion.
        const int count = depth > 2 ? 0 : in.Next() % 6;
        for (int i = 0; i < count; ++i) {
            JS::RootedValue element(cx);
            if (!MakeValue(cx, in, depth + 1, &element) || !elements.append(element))
                return false;
        }
        JSObject* array = JS::NewArrayObject(cx, elements);
        if (!array)
            return false;
        out.setObject(*array);
        return true;
    }
    case 7: {
        // Geometry fields of any kind.
        JS::RootedObject obj(cx, JS_NewPlainObject(cx));
        if (!obj)
            return false;
        static const char* const names[] = {"x", "y", "z", "a", "b", "c", "d", "tx", "ty", "left", "top", "right", "bottom"};
        for (const char* name : names) {
            // An odd byte leaves the field out. On exhausted input every byte is 0, so the single
            // byte 7 gives an object with all the fields set to integer 0.
            if (in.Next() & 1)
                continue;
            JS::RootedValue field(cx);
            // The other end of the recursion: fields of an object at depth 3 are plain doubles.
            if (depth > 2)
                field.setDouble(in.Double());
            else if (!MakeValue(cx, in, depth + 1, &field))
                return false;
            if (!JS_SetProperty(cx, obj, name, field))
                return false;
        }
        out.setObject(*obj);
        return true;
    }
    case 8:
        if (JSObject* obj = Evaluated(cx, u"{toString() { throw new Error('no'); }, valueOf() { throw 1; }}")) {
            out.setObject(*obj);
            return true;
        }
        return false;
    case 9:
        if (JSObject* obj = Evaluated(cx, u"{get x() { throw 2; }, get left() { throw 3; }, length: -1}")) {
            out.setObject(*obj);
            return true;
        }
        return false;
    // Two edge values for the integer formats: negative zero, and 2 to the power 30, which is one
    // above the largest integer that %d accepts.
    case 10: out.setDouble(in.Next() & 1 ? -0.0 : 1073741824.0); return true;
    default: out.setInt32(static_cast<int8_t>(in.Next())); return true;
    }
}

// Runs the same arguments through every format and conversion. Results are ignored, since a
// refused argument is as good an outcome as an accepted one, and the output variables are reused
// from call to call.
void ReadAll(JSContext* cx, const JS::HandleValueVector args)
{
    const unsigned argc = static_cast<unsigned>(args.length());
    const JS::Value* argv = args.begin();
    CString s, t;
    bool b = false;
    int d = 0, e = 0;
    double g = 0;
    SRGB colour{};
    JS::RootedObject obj(cx);
    std::vector<CString> texts;
    std::vector<int> ints;
    std::vector<double> numbers;
    ReadArgs(cx, argc, argv, u"f", u"%S%*B", s, opt(b));
    ReadArgs(cx, argc, argv, u"f", u"%d%*g%*S", d, opt(g), opt(t));
    ReadArgs(cx, argc, argv, u"f", u"%TF%TC", colour, e);
    ReadArgs(cx, argc, argv, u"f", u"%O%TR", obj, obj);
    ReadArgs(cx, argc, argv, u"f", u"%S%?%*d%*d", s, opt(d), opt(e));
    ReadArgs(cx, argc, argv, u"f", u"%@S%@d%@g%@SW", texts, ints, numbers);
    // The list still holds what the previous format appended, so this optional array can start
    // from a list that is not empty.
    ReadArgs(cx, argc, argv, u"f", u"%*@g%SW%Z", opt(numbers));
    JS_ClearPendingException(cx);
    for (unsigned i = 0; i < argc; ++i) {
        JS::RootedValue value(cx, argv[i]);
        JSUtility::JSValToSRGB(cx, value, colour);
        if (!value.isObject())
            continue;
        JS::RootedObject o(cx, &value.toObject());
        // Zeroed because a failed conversion can leave fields unwritten, and r and m are converted
        // back below whatever the outcome was.
        SPOINT p{};
        SPOINT3D p3{};
        MATRIX m{};
        SRECT r{};
        JSUtility::JSObjToSPOINT(cx, o, p);
        JSUtility::JSObjToSPOINT3D(cx, o, p3);
        JSUtility::JSObjToMATRIX(cx, o, m);
        JSUtility::JSObjToSRECT(cx, o, r);
        JS::RootedObject back(cx);
        JSUtility::SRECTToJSObj(cx, r, &back);
        JSUtility::MATRIXToJSObj(cx, m, &back);
        int n = 0;
        double x = 0;
        CString text;
        std::vector<uint8_t> bytes;
        JSUtility::JSGetIntProperty(cx, o, CString(u"x"), n);
        JSUtility::JSGetDoubleProperty(cx, o, CString(u"left"), x);
        JSUtility::JSGetStringProperty(cx, o, CString(u"a"), text);
        JSUtility::JSGetByteProperty(cx, o, CString(u"b"), bytes);
        // Getters and conversions of this object may have thrown; clearing here keeps that
        // exception from reaching the next argument.
        JS_ClearPendingException(cx);
    }
}

}  // namespace

KESTO_FUZZ_TARGET(fuzz_script_args)(const uint8_t* data, size_t size)
{
    static ArgsFuzzHost host;
    JSContext* cx = JSInterp::GetJSContext();
    if (!cx)
        return 0;
    JS::RootedObject window(cx, JSInterp::GetInstance()->GetFirstScope()->GetJavaScriptRoot());
    // The realm must be entered before any value is made, because new objects belong to the
    // current realm.
    JSAutoRealm realm(cx, window);
    Bytes in{data, size};
    JS::RootedValueVector args(cx);
    // At most eight arguments. Empty input skips the loop, so the formats are also tried with no
    // arguments at all.
    while (!in.Empty() && args.length() < 8) {
        JS::RootedValue value(cx);
        // A value that cannot be made ends the list, and those before it are still read.
        if (!MakeValue(cx, in, 0, &value) || !args.append(value))
            break;
    }
    ReadAll(cx, args);
    JS_ClearPendingException(cx);
    return 0;
}
