/*
 * Converts stroke and fill records (SHAPE_LINE, SHAPE_FILL) to plain script objects with named
 * properties, and reads such objects back into records. The two writers at the end create the
 * object and let a helper add properties until one fails; the two readers hand the caller's record
 * to a helper that overwrites it field by field. Reading follows a fixed order and mostly ends at
 * the first required property that is unusable, so later fields keep what the caller passed in.
 * The same name tables serve both directions, with a name's position as the stored number. A
 * stroke holds a fill of its own under "shapeFill", so the line helpers call the fill helpers.
 */
#include "JavaScript/Interp/JSObjStrokeFill.h"

#include <cmath>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/MediaBits.h"
#include "mivrel/Exceptions.h"

namespace JSUtility {

// A name's position is the stored value, and ObjectToLine compares that index directly with
// SHAPE_LINE::lineDashed and the other kinds, so the order here must follow those constants. The
// tables are passed without a length; the closing nullptr marks the end.
const char16_t* const kStrokeStyleNames[] = {u"solid", u"dashed", u"dotted", u"ragged", u"stipple", u"hatched", nullptr};
const char16_t* const kScaleTypeNames[] = {u"normal", u"horizontal", u"vertical", u"none", nullptr};
const char16_t* const kJoinTypeNames[] = {u"miter", u"round", u"bevel", nullptr};
const char16_t* const kCapTypeNames[] = {u"none", u"round", u"square", nullptr};

namespace {

const char16_t* const kPatternNames[] = {u"solid", u"simple", u"random", u"dotted", u"random dotted",
                                         u"triple dotted", u"random triple dotted", nullptr};
const char16_t* const kWaveHeightNames[] = {u"flat", u"wavy", u"very wavy", u"wild", nullptr};
const char16_t* const kWaveLengthNames[] = {u"very short", u"short", u"medium", u"long", nullptr};
const char16_t* const kDotSizeNames[] = {u"tiny", u"small", u"medium", u"large", nullptr};
const char16_t* const kVariationNames[] = {u"one size", u"small variation", u"varied sizes", u"random sizes", nullptr};
const char16_t* const kDensityNames[] = {u"very dense", u"dense", u"sparse", u"very sparse", nullptr};
const char16_t* const kHatchThicknessNames[] = {u"hairline", u"thin", u"medium", u"thick", nullptr};
const char16_t* const kSpaceNames[] = {u"very close", u"close", u"distant", u"very distant", nullptr};
const char16_t* const kJiggleNames[] = {u"none", u"bounce", u"loose", u"wild", nullptr};
const char16_t* const kRotateNames[] = {u"none", u"slight", u"medium", u"free", nullptr};
const char16_t* const kCurveNames[] = {u"straight", u"slight curve", u"medium curve", u"very curved", nullptr};
const char16_t* const kLengthNames[] = {u"equal", u"slight", u"medium variation", u"random", nullptr};

// A named parameter of a stroke kind and the slot it lives in.
struct KindParameter {
    const char16_t* name;
    const char16_t* const* table;
    // A pointer to member, so one row serves both the writing loop in LineToObject and the reading
    // loop in ObjectToLine. Example: for a ragged stroke "waveLength" = "medium" is index 2 and
    // goes to param3. Rows need not follow slot order: kHatched lists "jiggle" (param4) before
    // "rotate" (param3).
    int16_t SHAPE_LINE::*slot;
};

const KindParameter kRagged[] = {{u"pattern", kPatternNames, &SHAPE_LINE::param1},
                                 {u"waveHeight", kWaveHeightNames, &SHAPE_LINE::param2},
                                 {u"waveLength", kWaveLengthNames, &SHAPE_LINE::param3}};
const KindParameter kStipple[] = {{u"dotSize", kDotSizeNames, &SHAPE_LINE::param1},
                                  {u"variation", kVariationNames, &SHAPE_LINE::param2},
                                  {u"density", kDensityNames, &SHAPE_LINE::param3}};
// In the order the writer sets them (the slots are P1 to P6).
const KindParameter kHatched[] = {{u"hatchThickness", kHatchThicknessNames, &SHAPE_LINE::param1},
                                  {u"space", kSpaceNames, &SHAPE_LINE::param2},
                                  {u"jiggle", kJiggleNames, &SHAPE_LINE::param4},
                                  {u"rotate", kRotateNames, &SHAPE_LINE::param3},
                                  {u"curve", kCurveNames, &SHAPE_LINE::param5},
                                  {u"length", kLengthNames, &SHAPE_LINE::param6}};

struct KindParameters {
    const KindParameter* first;
    int count;
};

// The counts are written by hand and must match the tables: a row added to kRagged, kStipple or
// kHatched is ignored until its count grows too. Kinds without named parameters get a count of 0,
// so a loop over the result does nothing.
KindParameters ParametersOf(int kind)
{
    switch (kind) {
    case SHAPE_LINE::lineRagged: return {kRagged, 3};
    case SHAPE_LINE::lineStipple: return {kStipple, 3};
    case SHAPE_LINE::lineHatched: return {kHatched, 6};
    default: return {nullptr, 0};
    }
}

// When the table lookup fails, no property is set and the false result ends LineToObject, which
// then leaves out the properties that would have followed.
bool SetName(JSContext* cx, JS::HandleObject obj, const char16_t* property, const char16_t* const* table, int index)
{
    CString name;
    if (!StringArray_IndexToString(table, index, name))
        return false;
    return JSSetStringProperty(cx, obj, CString(property), name);
}

bool SetBool(JSContext* cx, JS::HandleObject obj, const char16_t* name, bool value)
{
    JS::RootedValue v(cx, JS::BooleanValue(value));
    const std::u16string_view n(name);
    return JS_SetUCProperty(cx, obj, n.data(), n.size(), v);
}

bool SetValue(JSContext* cx, JS::HandleObject obj, const char16_t* name, JS::HandleValue v)
{
    const std::u16string_view n(name);
    return JS_SetUCProperty(cx, obj, n.data(), n.size(), v);
}

// A getter that throws counts as a failed read, and its exception is cleared so that none stays
// pending in the script. A property that is simply missing is not a failure: the engine gives
// undefined and this returns true, so callers that go on to JS::ToBoolean read a missing flag as
// false.
bool GetValue(JSContext* cx, JS::HandleObject obj, const char16_t* name, JS::MutableHandleValue v)
{
    const std::u16string_view n(name);
    if (JS_GetUCProperty(cx, obj, n.data(), n.size(), v))
        return true;
    JS_ClearPendingException(cx);
    return false;
}

// Takes real numbers only: a string such as "3" is refused, not converted, and so are NaN and the
// infinities. `out` may already hold the non-finite value when this returns false, so callers must
// test the result first.
bool GetNumber(JSContext* cx, JS::HandleObject obj, const char16_t* name, double& out)
{
    JS::RootedValue v(cx);
    if (!GetValue(cx, obj, name, &v) || !v.isNumber())
        return false;
    out = v.toNumber();
    return std::isfinite(out);
}

bool GetColour(JSContext* cx, JS::HandleObject obj, const char16_t* name, SRGB& out)
{
    JS::RootedValue v(cx);
    return GetValue(cx, obj, name, &v) && JSValToSRGB(cx, v, out);
}

// A whole number of pixels as twips in a 16-bit field; false when it does
// not fit (it would wrap).
bool WholePixelsToField(double pixels, int16_t& out)
{
    // The fraction is dropped before scaling, so 2.9 pixels become 40 twips, not 58. The largest
    // whole number that fits is 1638 (32760 twips); 1639 would need 32780.
    const double twips = std::trunc(pixels) * 20;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(twips >= -32768 && twips <= 32767))
        return false;
    out = static_cast<int16_t>(twips);
    return true;
}

// Writes the kind's own parameters first, then the properties common to the kinds, and "style"
// last. A false result means the object holds only what was set before the failing step.
bool LineToObject(JSContext* cx, const SHAPE_LINE& line, JS::HandleObject obj)
{
    const int kind = line.style;
    switch (kind) {
    case SHAPE_LINE::lineSolid:
        break;
    case SHAPE_LINE::lineDashed:
        // Integer division keeps whole pixels only: 50 twips are written as 2, which ObjectToLine
        // reads back as 40.
        if (!JSSetIntProperty(cx, obj, CString(u"dash1"), line.param1 / 20) ||
            !JSSetIntProperty(cx, obj, CString(u"dash2"), line.param2 / 20))
            return false;
        break;
    case SHAPE_LINE::lineDotted:
        if (!JSSetIntProperty(cx, obj, CString(u"dotSpace"), line.param1 / 20))
            return false;
        break;
    case SHAPE_LINE::lineRagged:
    case SHAPE_LINE::lineStipple:
    case SHAPE_LINE::lineHatched: {
        const KindParameters params = ParametersOf(kind);
        for (int i = 0; i < params.count; ++i)
            if (!SetName(cx, obj, params.first[i].name, params.first[i].table, line.*(params.first[i].slot)))
                return false;
        break;
    }
    default:
        // No kind of ours: nothing at all.
        return false;
    }
    // A twip is five hundredths of a pixel: two decimals hold it exactly.
    if (!JSSetDoubleProperty(cx, obj, CString(u"thickness"), line.thickness * 5 / 100.0))
        return false;
    // The same colour is stored twice. "originalcolor" is the reference ObjectToLine uses to tell
    // whether a script changed the colour inside "shapeFill", so both must start out equal.
    JS::RootedValue colour(cx);
    if (!SRGBToJSVal(cx, line.fill.color, &colour) || !SetValue(cx, obj, u"color", colour) ||
        !SetValue(cx, obj, u"originalcolor", colour))
        return false;
    if (!SetBool(cx, obj, u"breakAtCorners", (line.lineFlags & SHAPE_LINE::breakAtCorners) != 0) ||
        !SetBool(cx, obj, u"strokeHinting", line.strokeHinting == 1))
        return false;
    if (!SetName(cx, obj, u"scaleType", kScaleTypeNames, line.scaleType) ||
        !SetName(cx, obj, u"joinType", kJoinTypeNames, line.joinType) ||
        !SetName(cx, obj, u"capType", kCapTypeNames, line.capType))
        return false;
    // The bits above the mask are not part of the limit and are removed first. The rest counts
    // 1/256ths, cut to three decimals by integer division: 768 gives 3, and 853 gives 3332 / 1000
    // = 3.332.
    const int miter = line.miterLimit & SHAPE_LINE::miterLimitMask;
    if (!JSSetDoubleProperty(cx, obj, CString(u"miterLimit"), (miter * 1000 / 256) / 1000.0))
        return false;
    // Passing 0 for noFill makes the nested object describe the actual fill. FillToJSObj returns
    // false only when the object cannot be created, so a fill written in part does not stop the
    // stroke.
    JS::RootedObject fill(cx);
    if (!FillToJSObj(cx, line.fill, 0, &fill) || !JSSetObjectProperty(cx, obj, CString(u"shapeFill"), fill))
        return false;
    // Set last, so an object whose writing stopped early has no "style".
    CString style;
    StringArray_IndexToString(kStrokeStyleNames, kind, style);
    return JSSetStringProperty(cx, obj, CString(u"style"), style);
}

bool NewArray(JSContext* cx, const JS::RootedValueVector& values, JS::MutableHandleObject out)
{
    out.set(JS::NewArrayObject(cx, JS::HandleValueArray(values)));
    return out != nullptr;
}

bool FillToObject(JSContext* cx, const SHAPE_FILL& fill, JS::HandleObject obj)
{
    const int kind = fill.style;
    // Tested by bit and not by equality, because a bitmap style carries further bits: ObjectToFill
    // adds bitmapIsClipped and the 0x02 bit on top of fillBitmap.
    const bool bitmap = (kind & SHAPE_FILL::fillBitmapBit) != 0;
    CString style;
    if (kind == SHAPE_FILL::fillSolid)
        style = u"solid";
    else if (kind == SHAPE_FILL::fillLinearGradient)
        style = u"linearGradient";
    else if (kind == SHAPE_FILL::fillRadialGradient)
        style = u"radialGradient";
    else if (bitmap)
        style = u"bitmap";
    // A bitmap fill gets no "color". A style that matches none of the names above still gets its
    // colour and matrix, with the name left as default-constructed.
    if (!bitmap) {
        JS::RootedValue colour(cx);
        if (!SRGBToJSVal(cx, fill.color, &colour) || !SetValue(cx, obj, u"color", colour))
            return false;
    }
    if (!JSSetStringProperty(cx, obj, CString(u"style"), style))
        return false;
    JS::RootedObject matrix(cx);
    if (!MATRIXToJSObj(cx, fill.matrix, &matrix) || !JSSetObjectProperty(cx, obj, CString(u"matrix"), matrix))
        return false;
    if (kind == SHAPE_FILL::fillLinearGradient || kind == SHAPE_FILL::fillRadialGradient) {
        const int count = fill.gradCount;
        // A stored count beyond the record's entries is never read past.
        if (count > SHAPE_FILL::maxGradient)
            return false;
        // With no entries both arrays are left out, but "overflow", "linearRGB" and "focalPoint"
        // are still written.
        if (count != 0) {
            // The vectors root every value while the arrays are built.
            JS::RootedValueVector positions(cx);
            JS::RootedValueVector colours(cx);
            for (int i = 0; i < count; ++i) {
                JS::RootedValue colour(cx);
                if (!positions.append(JS::Int32Value(fill.posArray[i])) || !SRGBToJSVal(cx, fill.colorArray[i], &colour) ||
                    !colours.append(colour))
                    return false;
            }
            JS::RootedObject posArray(cx), colorArray(cx);
            if (!NewArray(cx, positions, &posArray) || !JSSetObjectProperty(cx, obj, CString(u"posArray"), posArray))
                return false;
            if (!NewArray(cx, colours, &colorArray) || !JSSetObjectProperty(cx, obj, CString(u"colorArray"), colorArray))
                return false;
        }
        // Reflect is tested first and wins if both bits are set. The names are capitalised here;
        // ObjectToFill lowers the case before comparing, so they read back, and "Extend" matches
        // neither name there and leaves both bits clear.
        const char16_t* overflow = (fill.gradFlags & SHAPE_FILL::gradReflect) ? u"Reflect"
                                   : (fill.gradFlags & SHAPE_FILL::gradRepeat) ? u"Repeat"
                                                                               : u"Extend";
        if (!JSSetStringProperty(cx, obj, CString(u"overflow"), CString(overflow)) ||
            !SetBool(cx, obj, u"linearRGB", (fill.gradFlags & SHAPE_FILL::gradLinearRGB) != 0) ||
            !JSSetIntProperty(cx, obj, CString(u"focalPoint"), fill.focalPoint))
            return false;
    }
    // Without a media item, or when the item yields no path, the object keeps its style and matrix
    // but has no "bitmapPath", and the call still succeeds.
    if (bitmap && fill.media) {
        CString path;
        const CLibraryItem* item = fill.media;
        if (item->GetLibraryPath(path) && !path.IsEmpty()) {
            if (!JSSetStringProperty(cx, obj, CString(u"bitmapPath"), path) ||
                !SetBool(cx, obj, u"bitmapIsClipped", (kind & SHAPE_FILL::bitmapIsClipped) != 0))
                return false;
        }
    }
    return true;
}

// Converts into a local matrix first, so a failed conversion cannot leave half-read values in the
// fill. A missing or unusable "matrix" gives the identity, not the matrix the record had before.
void ReadMatrix(JSContext* cx, JS::HandleObject obj, SHAPE_FILL& fill)
{
    JS::RootedObject matrix(cx);
    MATRIX m;
    if (JSGetObjectProperty(cx, obj, CString(u"matrix"), &matrix) && matrix && JSObjToMATRIX(cx, matrix, m))
        fill.matrix = m;
    else
        MatrixIdentity(&fill.matrix);
}

// An array's length when it is a whole number from 1 to 15.
bool GradientArray(JSContext* cx, JS::HandleObject obj, const char16_t* name, JS::MutableHandleObject array, uint32_t& length)
{
    JS::RootedValue v(cx);
    if (!GetValue(cx, obj, name, &v) || !v.isObject())
        return false;
    array.set(&v.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, array, &isArray) || !isArray || !JS::GetArrayLength(cx, array, &length)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // This upper limit is all that keeps the loop in ObjectToFill within posArray and colorArray,
    // since the loop writes by index without a further test.
    return length >= 1 && length <= SHAPE_FILL::maxGradient;
}

// The style is set to solid before anything is read, so a fill whose "style" cannot be read ends
// up solid with its old colour and matrix. "noFill" also leaves a solid style and reports itself
// only through the flag. Later steps store values as they go, and nothing is rolled back when one
// fails.
void ObjectToFill(JSContext* cx, JS::HandleObject obj, SHAPE_FILL& fill, signed char* noFill)
{
    *noFill = 0;
    fill.style = SHAPE_FILL::fillSolid;
    CString style;
    if (!JSGetStringProperty(cx, obj, CString(u"style"), style))
        return;
    bool known = true;
    if (style == CString(u"radialGradient")) {
        fill.style = SHAPE_FILL::fillRadialGradient;
    } else if (style == CString(u"linearGradient")) {
        fill.style = SHAPE_FILL::fillLinearGradient;
    } else if (style == CString(u"solid")) {
    } else if (style == CString(u"noFill")) {
        *noFill = 1;
        return;
    } else if (style == CString(u"bitmap")) {
        fill.style = SHAPE_FILL::fillBitmap;
        CString path;
        if (!JSGetStringProperty(cx, obj, CString(u"bitmapPath"), path))
            return;
        // The path is looked up in the library of the document that the script object belongs to,
        // so the same object data can resolve differently in another document.
        CSketchDoc* doc = JSObjectToSketchDoc(cx, obj);
        CLibraryController* library = doc ? doc->GetLibraryController() : nullptr;
        CLibraryItem* item = library ? library->GetItems().GetItemWithPath(path) : nullptr;
        auto* bits = dynamic_cast<CMediaBits*>(item);
        // A missing document, library or item and an item of another type all arrive here as null,
        // because dynamic_cast of a null pointer is null. Such a fill becomes a solid one with a
        // fixed colour and the identity matrix.
        if (!bits) {
            fill.style = SHAPE_FILL::fillSolid;
            fill.color.all = 0xFF000000u;
            fill.auxKind = 0;
            fill.auxValue = 0;
            MatrixIdentity(&fill.matrix);
            return;
        }
        if (bits->allowSmoothing)
            fill.style &= ~0x02;
        else
            fill.style |= 0x02;
        fill.media = bits;
        // Points at the bitmap inside the library item, not at a copy, so it is valid only as long
        // as that item lives.
        fill.bits = &bits->bitmap;
        JS::RootedValue clipped(cx);
        if (GetValue(cx, obj, u"bitmapIsClipped", &clipped) && JS::ToBoolean(clipped))
            fill.style |= SHAPE_FILL::bitmapIsClipped;
        ReadMatrix(cx, obj, fill);
        return;
    } else {
        // An unknown style name keeps the solid style. Its "color" and "matrix" are still read,
        // and the gradient part is skipped.
        known = false;
    }
    SRGB colour;
    if (!GetColour(cx, obj, u"color", colour))
        return;
    fill.color = colour;
    fill.auxKind = 0;
    fill.auxValue = 0;
    ReadMatrix(cx, obj, fill);
    if (!known || !(fill.style & SHAPE_FILL::fillGradientBit))
        return;
    JS::RootedObject positions(cx), colours(cx);
    uint32_t count = 0, colourCount = 0;
    // Both arrays are checked before any gradient field changes. Three positions with two colours
    // end the reading here, with the record's earlier gradient entries untouched.
    if (!GradientArray(cx, obj, u"posArray", &positions, count) ||
        !GradientArray(cx, obj, u"colorArray", &colours, colourCount) || count != colourCount)
        return;
    fill.gradCount = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        JS::RootedValue position(cx), entry(cx);
        if (!JS_GetElement(cx, positions, i, &position) || !JS_GetElement(cx, colours, i, &entry)) {
            JS_ClearPendingException(cx);
            return;
        }
        int whole = 0;
        if (!IsScriptInteger(position, whole))
            return;
        SRGB c;
        if (!JSValToSRGB(cx, entry, c))
            return;
        // Only the low eight bits are kept: 255 stays 255, while 300 is stored as 44.
        fill.posArray[i] = static_cast<uint8_t>(whole & 0xFF);
        fill.colorArray[i] = c;
    }
    // The flags are built from zero and replace the old ones, so a missing "overflow" or
    // "linearRGB" clears its bits instead of keeping them.
    uint8_t flags = 0;
    CString overflow;
    if (JSGetStringProperty(cx, obj, CString(u"overflow"), overflow)) {
        overflow.MakeLower();
        if (overflow == CString(u"reflect"))
            flags |= SHAPE_FILL::gradReflect;
        else if (overflow == CString(u"repeat"))
            flags |= SHAPE_FILL::gradRepeat;
    }
    JS::RootedValue linear(cx);
    if (GetValue(cx, obj, u"linearRGB", &linear) && JS::ToBoolean(linear))
        flags |= SHAPE_FILL::gradLinearRGB;
    fill.gradFlags = flags;
    // Reset for linear gradients too; only a radial one reads the property. The value is limited
    // before it is cut to a whole number: 300 becomes 255 and -12.7 becomes -12.
    fill.focalPoint = 0;
    double focal = 0;
    if (fill.style == SHAPE_FILL::fillRadialGradient && GetNumber(cx, obj, u"focalPoint", focal))
        fill.focalPoint = static_cast<int16_t>(std::trunc(std::clamp(focal, -255.0, 255.0)));
}

// The order is style, thickness, colour, corner flag, kind parameters, hinting, the named types,
// miter limit and "shapeFill"; most failures end the reading. An object with "style" = "dashed"
// but no "thickness" therefore leaves a solid line of the old width. "noStroke" changes nothing in
// the record except the highlight.
void ObjectToLine(JSContext* cx, JS::HandleObject obj, SHAPE_LINE& line, signed char* noStroke)
{
    CString style;
    line.highlight = 0;
    if (!JSGetStringProperty(cx, obj, CString(u"style"), style))
        return;
    if (style == CString(u"noStroke")) {
        *noStroke = 1;
        return;
    }
    *noStroke = 0;
    line.style = SHAPE_LINE::lineSolid;
    double thickness = 0;
    if (!GetNumber(cx, obj, u"thickness", thickness))
        return;
    // Scaled before the fraction is dropped, so widths keep twip precision: 1.5 pixels give 30
    // twips, whereas a dash length of 1.5 gives 20.
    const double twips = std::trunc(thickness * 20);
    // A width beyond the 16-bit field would wrap: the reading stops there.
    if (!(twips >= -32768 && twips <= 32767))
        return;
    line.thickness = static_cast<int16_t>(twips);
    SRGB colour;
    if (!GetColour(cx, obj, u"color", colour))
        return;
    line.fill.color = colour;
    JS::RootedValue flag(cx);
    if (!GetValue(cx, obj, u"breakAtCorners", &flag))
        return;
    // Replaces the whole flag field, so other bits held there do not survive. A missing property
    // counts as false.
    line.lineFlags = JS::ToBoolean(flag) ? SHAPE_LINE::breakAtCorners : 0;
    // The kind is stored only now, after width, colour and corner flag have been read. "solid" is
    // index 0 and an unknown name has no index above it, so both keep the solid style set earlier.
    const int kind = StringArray_StringToIndex(kStrokeStyleNames, style);
    if (kind > 0)
        line.style = static_cast<uint8_t>(kind);
    if (kind == SHAPE_LINE::lineDashed) {
        double dash1 = 0, dash2 = 0;
        // Both lengths are converted into locals first, so if either is missing or too large,
        // neither param1 nor param2 changes.
        int16_t p1 = 0, p2 = 0;
        if (!GetNumber(cx, obj, u"dash1", dash1) || !GetNumber(cx, obj, u"dash2", dash2) ||
            !WholePixelsToField(dash1, p1) || !WholePixelsToField(dash2, p2))
            return;
        line.param1 = p1;
        line.param2 = p2;
    } else if (kind == SHAPE_LINE::lineDotted) {
        double space = 0;
        int16_t p1 = 0;
        if (!GetNumber(cx, obj, u"dotSpace", space) || !WholePixelsToField(space, p1))
            return;
        line.param1 = p1;
    } else if (kind >= SHAPE_LINE::lineRagged) {
        // The branch relies on the ragged, stippled and hatched kinds having the highest values of
        // the style table.
        const KindParameters params = ParametersOf(kind);
        for (int i = 0; i < params.count; ++i) {
            CString name;
            // Unlike a bad dash length, a missing or unknown name does not end the reading: that
            // slot keeps its old value and the next parameter is tried.
            if (!JSGetStringProperty(cx, obj, CString(params.first[i].name), name))
                continue;
            const int value = StringArray_StringToIndex(params.first[i].table, name);
            if (value >= 0)
                line.*(params.first[i].slot) = static_cast<int16_t>(value);
        }
    }
    if (!GetValue(cx, obj, u"strokeHinting", &flag))
        return;
    line.strokeHinting = JS::ToBoolean(flag) ? 1 : 0;
    // A separate row type from KindParameter because these fields are uint8_t and those slots are
    // int16_t, and a pointer to member must match the field's type.
    struct Named {
        const char16_t* name;
        const char16_t* const* table;
        uint8_t SHAPE_LINE::*field;
    } const named[] = {{u"scaleType", kScaleTypeNames, &SHAPE_LINE::scaleType},
                       {u"joinType", kJoinTypeNames, &SHAPE_LINE::joinType},
                       {u"capType", kCapTypeNames, &SHAPE_LINE::capType}};
    for (const Named& n : named) {
        CString name;
        if (!JSGetStringProperty(cx, obj, CString(n.name), name))
            continue;
        const int value = StringArray_StringToIndex(n.table, name);
        if (value >= 0)
            line.*(n.field) = static_cast<uint8_t>(value);
    }
    double miter = 0;
    if (!GetNumber(cx, obj, u"miterLimit", miter))
        return;
    // Turns the limit into 1/256ths: 3 becomes 768 and 1.5 becomes 384. A missing, negative or too
    // large limit ends the reading, so "shapeFill" is then not read either.
    const double fixed = std::trunc(miter * 256);
    // The 8.8 value keeps to its bits; the two bits above are the join's.
    if (!(fixed >= 0 && fixed <= double(SHAPE_LINE::miterLimitMask)))
        return;
    line.miterLimit = static_cast<uint16_t>((line.miterLimit & ~SHAPE_LINE::miterLimitMask) | static_cast<uint16_t>(fixed));
    JS::RootedObject fillObj(cx);
    if (JSGetObjectProperty(cx, obj, CString(u"shapeFill"), &fillObj) && fillObj) {
        // A "noFill" inside "shapeFill" does not turn the stroke off; the flag is dropped and the
        // line's fill simply becomes solid.
        signed char ignored = 0;
        ObjectToFill(cx, fillObj, line.fill, &ignored);
    }
    // The colour the script changed wins: a new "color" beside an untouched
    // shapeFill, or a new colour inside shapeFill.
    if (line.fill.color.all != colour.all) {
        // Say the object was written with black throughout. If the script sets "color" to red,
        // "shapeFill" still gives black, which equals "originalcolor", so red is stored. If it
        // sets the colour inside "shapeFill" to blue, blue differs from "originalcolor" and stays,
        // even when "color" was changed as well. Without a readable "originalcolor" the one from
        // "shapeFill" stays.
        SRGB original;
        if (GetColour(cx, obj, u"originalcolor", original) && original.all == line.fill.color.all)
            line.fill.color = colour;
    }
}

}  // namespace

// False means only that the object could not be created, and `out` is then null. The result of
// LineToObject is not passed on: a line of unknown kind gives an empty object and true.
bool LineStyleToJSObj(JSContext* cx, const SHAPE_LINE& line, signed char noStroke, JS::MutableHandleObject out)
{
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    out.set(obj);
    if (!obj)
        return false;
    if (noStroke) {
        JSSetStringProperty(cx, obj, CString(u"style"), CString(u"noStroke"));
        return true;
    }
    LineToObject(cx, line, obj);
    return true;
}

// As with strokes, true promises an object but not a complete one; a gradient count above the
// maximum, for example, leaves just colour, style and matrix. LineToObject also uses this for
// "shapeFill".
bool FillToJSObj(JSContext* cx, const SHAPE_FILL& fill, signed char noFill, JS::MutableHandleObject out)
{
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    out.set(obj);
    if (!obj)
        return false;
    if (noFill) {
        JSSetStringProperty(cx, obj, CString(u"style"), CString(u"noFill"));
        return true;
    }
    FillToObject(cx, fill, obj);
    return true;
}

// The local flag lets callers pass null for noStroke, and gives 0 when there is no object or its
// style cannot be read. Only CException is caught here. One thrown while "shapeFill" is read also
// ends up here, since ObjectToLine calls ObjectToFill directly, and the final choice between the
// two colours is then skipped.
void JSObjToLineStyle(JSContext* cx, JS::HandleObject obj, SHAPE_LINE& line, signed char* noStroke)
{
    signed char flag = 0;
    try {
        if (obj)
            ObjectToLine(cx, obj, line, &flag);
    } catch (CException&) {
        // The conversion ends quietly with what it stored.
    }
    if (noStroke)
        *noStroke = flag;
}

// A null object leaves the fill as it was and reports 0. Because the fields are stored directly in
// the caller's record, a caller that needs all or nothing must pass a copy.
void JSObjToFill(JSContext* cx, JS::HandleObject obj, SHAPE_FILL& fill, signed char* noFill)
{
    signed char flag = 0;
    try {
        if (obj)
            ObjectToFill(cx, obj, fill, &flag);
    } catch (CException&) {
        // The conversion ends quietly with what it stored.
    }
    if (noFill)
        *noFill = flag;
}

}  // namespace JSUtility
