// The application's "Math" object: matrix inversion and concatenation,
// point distance and point transformation in the script units.
#include <cmath>

#include <js/Object.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "playerengine/Geometry.h"

namespace {

constexpr unsigned kClassFlags = JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE;
// The address of this object identifies the class in IsClass, and its name must stay equal to the
// one CreateInstance passes.
const JSClass s_mathClass = {"mathObject", kClassFlags, nullptr};

bool ReturnMatrix(ScriptCall& call, const MATRIX& m)
{
    // Rooted because making the object can start a garbage collection, which could otherwise free
    // or move it.
    JS::RootedObject out(call.cx);
    if (!JSUtility::MATRIXToJSObj(call.cx, m, &out))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

bool invertMatrix(ScriptCall& call)
{
    JS::RootedObject a(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%O", a))
        return false;
    MATRIX m, inverse;
    // An object that cannot be read as a matrix is reported as argument 1, before any inversion is
    // tried.
    if (!JSUtility::JSObjToMATRIX(call.cx, a, m)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    MatrixInvert(&m, &inverse);
    return ReturnMatrix(call, inverse);
}

bool concatMatrix(ScriptCall& call)
{
    // The matrices are passed on in the order the script gave them, which matters because
    // concatenation is not commutative. Each is read on its own so that the error can name
    // argument 1 or 2.
    JS::RootedObject a(call.cx), b(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%O%O", a, b))
        return false;
    MATRIX m1, m2, result;
    if (!JSUtility::JSObjToMATRIX(call.cx, a, m1)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    if (!JSUtility::JSObjToMATRIX(call.cx, b, m2)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    MatrixConcat(&m1, &m2, &result);
    return ReturnMatrix(call, result);
}

bool pointDistance(ScriptCall& call)
{
    JS::RootedObject a(call.cx), b(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%O%O", a, b))
        return false;
    // Coordinates are read straight into doubles, without going through SPOINT. The points (1, 2)
    // and (4, 6) differ by 3 and 4, so the result is the root of 9 + 16, which is 5.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!JSUtility::JSGetDoubleProperty(call.cx, a, u"x", x1) || !JSUtility::JSGetDoubleProperty(call.cx, a, u"y", y1)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    if (!JSUtility::JSGetDoubleProperty(call.cx, b, u"x", x2) || !JSUtility::JSGetDoubleProperty(call.cx, b, u"y", y2)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    call.args.rval().setNumber(std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)));
    return true;
}

bool transformPoint(ScriptCall& call)
{
    JS::RootedObject a(call.cx), b(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%O%TP", a, b))
        return false;
    MATRIX m;
    if (!JSUtility::JSObjToMATRIX(call.cx, a, m)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    // The transformed point goes into a separate value and then into a new object, so the script's
    // own point keeps its coordinates.
    SPOINT p{0, 0}, out{0, 0};
    if (!JSUtility::JSObjToSPOINT(call.cx, b, p)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    MatrixTransformPoint(&m, &p, &out);
    JS::RootedObject result(call.cx);
    if (!JSUtility::SPOINTToJSObj(call.cx, out, &result))
        return false;
    call.args.rval().setObject(*result);
    return true;
}

// The object has no properties; the single row with a null name only ends the table.
const JSPropertyExtraSpec s_mathProps[] = {{nullptr, 0, 0, ""}};
// The number in each row is the count of arguments its function reads, and the row of nulls ends
// the table.
const JSFunctionExtraSpec s_mathMethods[] = {
    {"invertMatrix", invertMatrix, 1, "Object", ""},
    {"concatMatrix", concatMatrix, 2, "Object", ""},
    {"pointDistance", pointDistance, 2, "Number", ""},
    {"transformPoint", transformPoint, 2, "Object", ""},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& MathSpec()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ScriptClassSpec spec{&s_mathClass, s_mathProps, s_mathMethods, nullptr, nullptr};
    return spec;
}

bool NoConstructor(JSContext* cx, unsigned, JS::Value*)
{
    // Script code cannot make this object with new; CreateInstance is the way to get one.
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

} // namespace

namespace jsmathclasses {

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    return jsbinding::InitScriptClass(cx, window, nullptr, MathSpec(), NoConstructor) != nullptr;
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window)
{
    return jsbinding::NewInstance(cx, window, "mathObject", &s_mathClass, nullptr);
}

// Compares addresses, so another class with the same name does not pass.
bool IsClass(const JSClass* cls) { return cls == &s_mathClass; }

} // namespace jsmathclasses
