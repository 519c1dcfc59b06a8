/*
 * Turns script arguments into typed persistent data items and such items back into script values.
 * JSToItem reads the name and the type name, chooses a conversion by the lowercased type and
 * returns a new item, which SetPersistentData passes on to the data set. ItemToJSVal goes the
 * other way, switching on the item's type. Numeric arrays travel as script arrays, while byte data
 * travels as a string carrying two bytes in each code unit. The argument helpers return false on
 * failure, and JSToItem turns that into null.
 */
#include "JavaScript/Interp/JSPersistentData.h"
#include "JavaScript/Utility/JSUtilities.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "ObjectStore/PersistentData.h"

namespace JSPersistentData {

// The names are the lowercase spellings that JSToItem compares with, so a result for a known type
// can be passed back as a type name. A new type needs an entry here, in JSToItem and in
// ItemToJSVal.
const char16_t* TypeName(int32_t type)
{
    switch (type) {
    case CPersistentDataItem::kInteger: return u"integer";
    case CPersistentDataItem::kIntegerArray: return u"integerarray";
    case CPersistentDataItem::kDouble: return u"double";
    case CPersistentDataItem::kDoubleArray: return u"doublearray";
    case CPersistentDataItem::kString: return u"string";
    case CPersistentDataItem::kByteArray: return u"bytearray";
    default: return u"";
    }
}

bool NamesToJSVal(JSContext* cx, const CPersistentData* data, JS::MutableHandleValue value)
{
    std::vector<CString> names;
    if (data)
        for (const CPersistentDataItem* item : data->Items())
            names.push_back(item->GetName());
    // A null set and a set without items both end here with no names and give a zero-length array.
    JSObject* array = names.empty() ? JS::NewArrayObject(cx, 0) : JSUtility::StringArrayToJSObject(cx, names);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

namespace {

// Returns false in every case, so that a caller can report and fail in one statement. The number
// counts from one: the argument at index 2 is reported as 3.
bool ReportInvalid(JSContext* cx, const char16_t* function, int number)
{
    JSInterp::ReportError(cx, CString(jsinterp::FormatKey("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                          {function, CString::FromUtf8(std::to_string(number)).Str()})));
    return false;
}

// A missing argument is reported as a wrong count, one that cannot become a string as an invalid
// argument. `out` is written only on success.
bool StringArgument(JSContext* cx, const JS::Value* argv, unsigned argc, unsigned index, const char16_t* function,
                    CString& out)
{
    if (index >= argc) {
        JSInterp::ReportError(cx, CString(jsinterp::FormatKey(
                                      "$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed to function ^Q@0^Q.", {function})));
        return false;
    }
    // The conversion can run a script's own toString and so trigger a collection, hence the rooted
    // copy.
    JS::RootedValue value(cx, argv[index]);
    JSString* str = JS::ToString(cx, value);
    if (!str) {
        // Drops the engine's own exception, for example the one a symbol causes, before the
        // invalid argument is reported instead.
        JS_ClearPendingException(cx);
        return ReportInvalid(cx, function, static_cast<int>(index + 1));
    }
    out = jsinterp::StringToText(cx, str);
    return true;
}

// Follows the script rules for numbers: "12" gives 12, and undefined gives NaN, which JSToItem
// stores as 0 in an integer item and as NaN in a double item.
bool NumberArgument(JSContext* cx, const JS::Value* argv, unsigned argc, unsigned index, const char16_t* function,
                    double& out)
{
    if (index >= argc) {
        JSInterp::ReportError(cx, CString(jsinterp::FormatKey(
                                      "$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed to function ^Q@0^Q.", {function})));
        return false;
    }
    JS::RootedValue value(cx, argv[index]);
    if (!JS::ToNumber(cx, value, &out)) {
        JS_ClearPendingException(cx);
        return ReportInvalid(cx, function, static_cast<int>(index + 1));
    }
    return true;
}

// The elements of an array argument converted by `convert`; false when the
// value is no array (reported) or has no elements (not reported).
template <class T, class Convert>
bool ArrayArgument(JSContext* cx, const JS::Value& arg, const char16_t* function, std::vector<T>& out, Convert convert)
{
    bool isArray = false;
    JS::RootedValue value(cx, arg);
    // The number is fixed at 3 because JSToItem passes argv[2] here for each array type.
    if (!value.isObject() || !JS::IsArrayObject(cx, value, &isArray) || !isArray)
        return ReportInvalid(cx, function, 3);
    JS::RootedObject array(cx, &value.toObject());
    uint32_t length = 0;
    // An empty array makes no item, so SetPersistentData fails before it touches the set, and an
    // item already stored under that name stays.
    if (!JS::GetArrayLength(cx, array, &length) || length == 0) {
        JS_ClearPendingException(cx);
        return false;
    }
    out.reserve(length);
    JS::RootedValue element(cx);
    for (uint32_t i = 0; i < length; ++i) {
        // Reading an element can run a getter, which may throw. The elements gathered so far are
        // then of no use, and the caller drops them. A hole reads as undefined, which both
        // converters turn into 0.
        if (!JS_GetElement(cx, array, i, &element)) {
            JS_ClearPendingException(cx);
            return false;
        }
        out.push_back(convert(element.get()));
    }
    return true;
}

// Changes ASCII letters only, which is enough to match the type names: "integerArray" becomes
// "integerarray". Other code units pass through as they are.
std::u16string Lowered(const CString& text)
{
    std::u16string out = text.Str();
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

}  // namespace

int32_t ToInt32Saturated(double value)
{
    // NaN compares false with both bounds below, so without this test it would reach the cast.
    if (std::isnan(value))
        return 0;
    // The bounds are tested before the cast because converting an out-of-range double to an
    // integer is undefined in C++. 3e9 gives 2147483647, and -1.9 passes both tests and is cut to
    // -1.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Arguments are read in order, so a bad name is reported before a bad type name or value.
CPersistentDataItem* JSToItem(JSContext* cx, unsigned argc, const JS::Value* argv, const char16_t* function)
{
    CString name, typeName;
    if (!StringArgument(cx, argv, argc, 0, function, name) || !StringArgument(cx, argv, argc, 1, function, typeName))
        return nullptr;
    const std::u16string type = Lowered(typeName);
    if (type == u"string") {
        CString value;
        return StringArgument(cx, argv, argc, 2, function, value) ? new CStringPersistentData(name, value) : nullptr;
    }
    if (type == u"integer") {
        double value = 0;
        return NumberArgument(cx, argv, argc, 2, function, value) ? new CIntegerPersistentData(name, ToInt32Saturated(value))
                                                                   : nullptr;
    }
    if (type == u"double") {
        double value = 0;
        return NumberArgument(cx, argv, argc, 2, function, value) ? new CDoublePersistentData(name, value) : nullptr;
    }
    if (type == u"integerarray" || type == u"doublearray" || type == u"bytearray") {
        // The array types index argv[2] directly, so the count must be checked first. The
        // single-value types leave that check to their argument helpers.
        if (argc < 3) {
            JSInterp::ReportError(cx, CString(jsinterp::FormatKey(
                                          "$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed to function ^Q@0^Q.", {function})));
            return nullptr;
        }
    }
    if (type == u"integerarray") {
        std::vector<int32_t> values;
        // Numbers round half up; anything else is 0.
        if (!ArrayArgument(cx, argv[2], function, values, [](const JS::Value& v) -> int32_t {
                if (v.isInt32())
                    return v.toInt32();
                // The sum stays a double, so 3e9 is clamped instead of overflowing, and NaN stays
                // NaN and comes out as 0. 2.5 gives 3, 2.4 gives 2.
                if (v.isDouble())
                    return ToInt32Saturated(std::trunc(v.toDouble() + 0.5));
                // Elements are not converted as a single value is: the string "5" inside an array
                // gives 0, but as the value of an "integer" item it gives 5.
                return 0;
            }))
            return nullptr;
        // The unique_ptr owns the item while its data is added; release then hands it to the
        // caller.
        auto item = std::make_unique<CIntegerArrayPersistentData>(name);
        item->AddData(std::move(values));
        return item.release();
    }
    if (type == u"doublearray") {
        std::vector<double> values;
        if (!ArrayArgument(cx, argv[2], function, values, [](const JS::Value& v) -> double {
                return v.isNumber() ? v.toNumber() : 0.0;
            }))
            return nullptr;
        auto item = std::make_unique<CDoubleArrayPersistentData>(name);
        item->AddData(std::move(values));
        return item.release();
    }
    if (type == u"bytearray") {
        CString text;
        // An empty string makes no item and is not reported, like an empty array.
        if (!StringArgument(cx, argv, argc, 2, function, text) || text.IsEmpty())
            return nullptr;
        std::vector<uint8_t> bytes;
        bytes.reserve(static_cast<size_t>(text.GetLength()) * 2);
        // Each code unit gives its low byte, then its high byte: U+20AC becomes AC, 20. Items made
        // here therefore hold an even number of bytes, and ItemToJSVal joins them in the same
        // order.
        for (char16_t unit : text.Str()) {
            bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        auto item = std::make_unique<CByteArrayPersistentData>(name);
        item->AddData(std::move(bytes));
        return item.release();
    }
    // An unknown type name gives null without a report.
    return nullptr;
}

bool SetPersistentData(CPersistentData* data, JSContext* cx, unsigned argc, const JS::Value* argv,
                       const char16_t* function)
{
    if (!data)
        return false;
    // The arguments are converted in full before the set is touched, so a failure leaves it
    // unchanged.
    CPersistentDataItem* item = JSToItem(cx, argc, argv, function);
    if (!item)
        return false;
    data->AddDataItem(item);
    return true;
}

namespace {

template <class T>
bool ArrayValue(JSContext* cx, const std::vector<T>& values, JS::MutableHandleValue out)
{
    if (values.empty()) {
        out.setInt32(0);
        return true;
    }
    JS::RootedValueVector elements(cx);
    for (T v : values)
        if (!elements.append(JS::NumberValue(static_cast<double>(v))))
            return false;
    JSObject* array = JS::NewArrayObject(cx, elements);
    // Failing to make the array does not fail the call: the exception is dropped and the value
    // reads as 0, as for an empty array.
    if (!array) {
        JS_ClearPendingException(cx);
        out.setInt32(0);
        return true;
    }
    out.setObject(*array);
    return true;
}

}  // namespace

// The casts rely on GetType matching the item's real class.
bool ItemToJSVal(JSContext* cx, const CPersistentDataItem& item, JS::MutableHandleValue value)
{
    switch (item.GetType()) {
    case CPersistentDataItem::kInteger:
        value.setNumber(static_cast<const CIntegerPersistentData&>(item).GetValue());
        return true;
    case CPersistentDataItem::kDouble:
        value.setNumber(static_cast<const CDoublePersistentData&>(item).GetValue());
        return true;
    case CPersistentDataItem::kIntegerArray:
        return ArrayValue(cx, static_cast<const CIntegerArrayPersistentData&>(item).GetData(), value);
    case CPersistentDataItem::kDoubleArray:
        return ArrayValue(cx, static_cast<const CDoubleArrayPersistentData&>(item).GetData(), value);
    case CPersistentDataItem::kString: {
        JSString* str = jsinterp::NewString(cx, static_cast<const CStringPersistentData&>(item).GetValue());
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    case CPersistentDataItem::kByteArray: {
        const std::vector<uint8_t>& bytes = static_cast<const CByteArrayPersistentData&>(item).GetData();
        if (bytes.empty()) {
            value.setInt32(0);
            return true;
        }
        // Two bytes a code unit, low byte first; an odd last byte is a unit
        // of its own.
        std::u16string units;
        units.reserve((bytes.size() + 1) / 2);
        // The bytes 41, 00, 42 give the two units 0041 and 0042, the last with a zero high byte.
        // Stored again, that string makes four bytes, not three.
        for (size_t i = 0; i < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)));
        JSString* str = jsinterp::NewString(cx, CString(std::move(units)));
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    default:
        value.setInt32(0);
        return true;
    }
}

}  // namespace JSPersistentData
