/*
 * Writes colour definitions and colour lists through the XML writer interface, and fills
 * definitions from the values a reader hands over. Writer calls are checked one by one; a fatal
 * result is thrown inside the file and becomes a false return at the public methods, so callers
 * see only a bool. A list opens its swatch property, writes its own definitions as one colour set
 * and then adds a colour set for each directly attached list. When reading a gradient, the start
 * call must come before the entries, because it resets the entry count that they advance.
 */
#include "ColorManagement/ColorList.h"

#include "XKS/XKSHandler.h"
#include "wadrel/QELTError.h"

#include <algorithm>
#include <cmath>

namespace {

// While no proc is installed, CColorList::WriteXKS works with version -1, which falls in its
// oldest range, so the list is written whether or not it was modified.
ColorXKSVersionProc gColorXKSVersion = nullptr;

// A fatal writer record travels as this to the operation's catch.
struct ColorXKSFatal {};

void ColorXKSCheck(xqelt::QELTError* e)
{
    if (xqelt::PrintWriterResult(e))
        throw ColorXKSFatal{};
}

wadr::CXKSPropertyType ColorXKSProp(int kind)
{
    return static_cast<wadr::CXKSPropertyType>(kind);
}

wadr::CKSColor ColorXKSColour(SRGB c)
{
    return wadr::CKSColor(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// The test is negated so that not-a-number, which fails every comparison, gives 0 as well. The
// fraction is dropped, so a caller that wants rounding adds one half first: 127.5 gives 127, but
// 127.5 + 0.5 gives 128.
uint8_t ColorXKSByte(double v)
{
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

// The alpha must already be scaled to 0 to 255 here, with any rounding added by the caller.
SRGB ColorXKSFromReals(const wadr::CKSColor& colour, double alpha)
{
    SRGB c;
    c.rgb.red = static_cast<uint8_t>(colour.m_red);
    c.rgb.green = static_cast<uint8_t>(colour.m_green);
    c.rgb.blue = static_cast<uint8_t>(colour.m_blue);
    c.rgb.alpha = ColorXKSByte(alpha);
    return c;
}

void ColorXKSSetHSL(CColorDef* def, SRGB c)
{
    CHSL h;
    CColorDef::CalcHSL(c, &h);
    def->hue = h.hue;
    def->saturation = h.saturation;
    def->lightness = h.lightness;
}

} // namespace

void ColorSetXKSVersionProc(ColorXKSVersionProc proc)
{
    gColorXKSVersion = proc;
}

bool CColorDef::WriteXKS(wadr::IXKSHandler* writer, CSketchDoc*)
{
    try {
        // A style that is neither solid nor a gradient, such as a bitmap, writes nothing and still
        // counts as success.
        if (fill.style == SHAPE_FILL::fillSolid) {
            ColorXKSCheck(writer->startSolidSwatchItem(ColorXKSColour(fill.color), wadr::CKSReal(fill.color.rgb.alpha / 255.0),
                                                       wadr::CKSReal(hue), wadr::CKSReal(saturation), wadr::CKSReal(lightness)));
            ColorXKSCheck(writer->endSolidSwatchItem());
        } else if (fill.style & SHAPE_FILL::fillGradientBit) {
            // Reflect wins if both bits are set. The numbers 1 for reflect and 2 for repeat are
            // the ones the gradient ReadXKS turns back into flags.
            const int spread = (fill.gradFlags & SHAPE_FILL::gradReflect) ? 1 : (fill.gradFlags & SHAPE_FILL::gradRepeat) ? 2 : 0;
            const auto sm = static_cast<wadr::CWDSpreadMethod>(spread);
            const auto im = static_cast<wadr::CWDGradientInterpolationMethod>(fill.gradFlags & SHAPE_FILL::gradLinearRGB);
            const bool linear = fill.style == SHAPE_FILL::fillLinearGradient;
            if (linear)
                ColorXKSCheck(writer->startLinearGradientSwatchItem(sm, im));
            else
                ColorXKSCheck(writer->startRadialGradientSwatchItem(sm, im, wadr::CKSReal(fill.focalPoint / 255.0)));
            // An identity matrix can be left out because the gradient ReadXKS starts from the
            // identity.
            if (!MatrixIsIdentity(&fill.matrix)) {
                wadr::CKSMatrix m;
                // The four factors are 16.16 fixed point, so 0x8000 is written as 0.5; the offsets
                // are in twentieths, so 50 is written as 2.5.
                m.m_a = wadr::CKSReal(fill.matrix.a / 65536.0);
                m.m_b = wadr::CKSReal(fill.matrix.b / 65536.0);
                m.m_c = wadr::CKSReal(fill.matrix.c / 65536.0);
                m.m_d = wadr::CKSReal(fill.matrix.d / 65536.0);
                m.m_tx = wadr::CKSReal(fill.matrix.tx / 20.0);
                m.m_ty = wadr::CKSReal(fill.matrix.ty / 20.0);
                ColorXKSCheck(writer->startProperty(ColorXKSProp(21)));
                ColorXKSCheck(writer->addMatrix(m));
                ColorXKSCheck(writer->endProperty(ColorXKSProp(21)));
            }
            // The cap keeps k inside posArray and colorArray whatever the count says.
            const int n = std::min<int>(fill.gradCount, SHAPE_FILL::maxGradient);
            for (int k = 0; k < n; ++k) {
                ColorXKSCheck(writer->addGradientEntry(wadr::CKSReal(fill.posArray[k] / 255.0), ColorXKSColour(fill.colorArray[k]),
                                                       wadr::CKSReal(fill.colorArray[k].rgb.alpha / 255.0)));
            }
            ColorXKSCheck(linear ? writer->endLinearGradientSwatchItem() : writer->endRadialGradientSwatchItem());
        }
    } catch (const ColorXKSFatal&) {
        return false;
    }
    return true;
}

bool CColorDef::ReadXKS(const wadr::CKSColor& colour, const wadr::CKSReal& alpha, const wadr::CKSReal& h,
                        const wadr::CKSReal& s, const wadr::CKSReal& l)
{
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = ColorXKSFromReals(colour, alpha.toDouble() * 255);
    // A value outside the range becomes 0 and not the nearer end: 12.9 gives 12, while 70000, a
    // negative number and not-a-number all give 0.
    auto whole = [](double v) -> uint16_t { return (v > 0 && v < 65536) ? static_cast<uint16_t>(v) : 0; };
    hue = whole(h.toDouble());
    saturation = whole(s.toDouble());
    lightness = whole(l.toDouble());
    fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    fill.gradCount = 0;
    return true;
}

bool CColorDef::ReadXKS(wadr::CWDSpreadMethod spread, wadr::CWDGradientInterpolationMethod interpolation,
                        const wadr::CKSReal* focal)
{
    // The presence of a focal point alone decides the kind; null means a linear gradient.
    fill.style = focal ? SHAPE_FILL::fillRadialGradient : SHAPE_FILL::fillLinearGradient;
    fill.gradFlags = static_cast<uint8_t>((int{spread} == 1 ? SHAPE_FILL::gradReflect : int{spread} == 2 ? SHAPE_FILL::gradRepeat : 0)
                                          | (int{interpolation} == 1 ? SHAPE_FILL::gradLinearRGB : 0));
    if (focal) {
        // Rounded to nearest in both directions: adding one half and
        // dropping the fraction would move every negative focal point by one.
        const double f = std::round(focal->toDouble() * 255);
        // Clamped before the cast, so the value fits the field. A focal point of -0.5 is -127.5,
        // rounds away from zero to -128 and is written back as -128 / 255.
        fill.focalPoint = static_cast<int16_t>(f > 255 ? 255 : f < -255 ? -255 : f);
    }
    fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    fill.gradCount = 0;
    ColorXKSSetHSL(this, fill.color);
    return true;
}

bool CColorDef::ReadGradientEntry(const wadr::CKSReal& ratio, const wadr::CKSColor& colour, const wadr::CKSReal& alpha)
{
    // Entries beyond the array are dropped, but the answer is still true, so one gradient with too
    // many stops does not fail the reading.
    if (fill.gradCount >= SHAPE_FILL::maxGradient)
        return true;
    const SRGB c = ColorXKSFromReals(colour, alpha.toDouble() * 255 + 0.5);
    // The plain colour and its hue, saturation and lightness follow each stored entry, so after
    // the last one they describe the last stop kept.
    fill.color = c;
    fill.colorArray[fill.gradCount] = c;
    ColorXKSSetHSL(this, c);
    fill.posArray[fill.gradCount] = ColorXKSByte(ratio.toDouble() * 255 + 0.5);
    ++fill.gradCount;
    return true;
}

bool CColorList::WriteXKSColorSet(wadr::IXKSHandler* writer, CSketchDoc* doc)
{
    bool ok = true;
    try {
        ColorXKSCheck(writer->startProperty(ColorXKSProp(34)));
        ColorXKSCheck(writer->startProperty(ColorXKSProp(33)));
        // The first definition that fails ends the loop, yet both properties are still closed
        // below, in the reverse of their opening order.
        for (int i = 0; i < GetOwnCount() && ok; ++i)
            ok = OwnAt(i)->WriteXKS(writer, doc);
        ColorXKSCheck(writer->endProperty(ColorXKSProp(33)));
        ColorXKSCheck(writer->endProperty(ColorXKSProp(34)));
    } catch (const ColorXKSFatal&) {
        return false;
    }
    return ok;
}

bool CColorList::WriteXKS(wadr::IXKSHandler* writer, CSketchDoc* doc, signed char isSpecialFills)
{
    const int v = gColorXKSVersion ? gColorXKSVersion() : -1;
    // Above version 114 an unmodified list writes nothing, and that is a success.
    if (v > 114 && !modified)
        return true;
    const int kind = isSpecialFills ? 12 : 35;
    try {
        ColorXKSCheck(writer->startProperty(ColorXKSProp(kind)));
        // Above version 114 a modified list without colours leaves an empty property; up to 114
        // the colour set is written even when it is empty.
        if (v <= 114 || GetCount() > 0) {
            if (!WriteXKSColorSet(writer, doc))
                return false;
            for (CColorList* set : sets) {
                if (set && !set->WriteXKSColorSet(writer, doc))
                    return false;
            }
        }
        ColorXKSCheck(writer->endProperty(ColorXKSProp(kind)));
    } catch (const ColorXKSFatal&) {
        return false;
    }
    return true;
}
