/*
 * Converts RGB colours to a 240-step hue, saturation and lightness, and keeps such a triple beside
 * a complete shape fill. The triple is stored, not derived on demand: some setters take it from
 * the caller, others set it to zero, and GetColorData recomputes it for certain fill styles.
 * Copying a definition or setting its fill puts the matrix back to identity, so a matrix lasts
 * only when set afterwards or read from an archive. Serialize picks the schema from an installed
 * version callback when writing, and brings older layouts into the same fields when reading.
 */
#include "ColorManagement/ColorDef.h"

#include "Geometry/ShapeRecords.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CColorDef, CObject, 0)

namespace {

// Shared by the whole process. While it is null, ColorSaveAsVersion answers -1, which selects the
// newest schema.
ColorSaveAsVersionProc gColorSaveAsVersion = nullptr;

void ColorDefIdentity(MATRIX& m)
{
    m = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
}

// The casts fix each stored value at 32 bits. The order a, b, c, d, tx, ty must stay the same as
// in ColorDefRestoreMatrix.
void ColorDefSaveMatrix(CArchive& ar, const MATRIX& m)
{
    ar << static_cast<int32_t>(m.a) << static_cast<int32_t>(m.b) << static_cast<int32_t>(m.c)
       << static_cast<int32_t>(m.d) << static_cast<int32_t>(m.tx) << static_cast<int32_t>(m.ty);
}

void ColorDefRestoreMatrix(CArchive& ar, MATRIX& m)
{
    ar >> m.a >> m.b >> m.c >> m.d >> m.tx >> m.ty;
}

// Alpha plays no part in the result.
CHSL ColorDefHSLOf(SRGB c)
{
    return RGB_TO_HSL_240(c.rgb.red, c.rgb.green, c.rgb.blue);
}

} // namespace

void RGB_TO_HSL_240(uint16_t red, uint16_t green, uint16_t blue, uint16_t* hue, uint16_t* saturation,
                    uint16_t* lightness)
{
    // Unsigned 16-bit arithmetic throughout, each division truncating.
    auto scale = [](uint16_t c) { return static_cast<unsigned>(static_cast<uint16_t>(c * 240u + 127u)) / 255u; };
    // Brings each component to 0..240 with rounding: 255 gives 61327 / 255 = 240 and 51 gives
    // 12367 / 255 = 48. Inputs above 272 would wrap in the 16-bit product.
    const unsigned r = scale(red), g = scale(green), b = scale(blue);
    const unsigned cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
    const unsigned sum = cMax + cMin;
    unsigned l = (sum + 1) / 2;
    unsigned h = 0, s = 0;
    const unsigned diff = cMax - cMin;
    // Greys skip this block, which avoids dividing by a zero `diff`. They keep hue and saturation
    // 0, and white keeps lightness 240.
    if (l != 0 && diff != 0) {
        if (l <= 120) {
            s = (diff * 240 + sum / 2) / sum;
        } else {
            const unsigned d = 480 - sum;
            s = (diff * 240 + d / 2) / d;
        }
        const unsigned rd = ((cMax - r) * 240 + diff / 2) / diff;
        const unsigned gd = ((cMax - g) * 240 + diff / 2) / diff;
        const unsigned bd = ((cMax - b) * 240 + diff / 2) / diff;
        // Hue times six, in 0..1440, so the rounding happens once at the end. Pure green has rd =
        // 240, so wide = 480 and hue = 483 / 6 = 80; pure blue gives 960 and hue 160.
        unsigned wide;
        if (r == cMax)
            wide = g == cMin ? 1200 + bd : 240 - gd;
        else if (g == cMax)
            wide = b == cMin ? 240 + rd : 720 - bd;
        else
            wide = r == cMin ? 720 + gd : 1200 - rd;
        h = (wide + 3) / 6;
        // The hue circle closes here: pure red gives wide = 1200 + 240 = 1440 and so 240, which is
        // the same hue as 0.
        if (h == 240)
            h = 0;
        if (s == 240)
            s = 239;
        if (l == 240)
            l = 239;
    }
    *hue = static_cast<uint16_t>(h);
    *saturation = static_cast<uint16_t>(s);
    *lightness = static_cast<uint16_t>(l);
}

CHSL RGB_TO_HSL_240(int red, int green, int blue)
{
    CHSL out;
    RGB_TO_HSL_240(static_cast<uint16_t>(red), static_cast<uint16_t>(green), static_cast<uint16_t>(blue), &out.hue,
                   &out.saturation, &out.lightness);
    return out;
}

void ColorSetSaveAsVersionProc(ColorSaveAsVersionProc proc)
{
    gColorSaveAsVersion = proc;
}

int ColorSaveAsVersion(const CArchive& ar)
{
    return gColorSaveAsVersion ? gColorSaveAsVersion(ar) : -1;
}

CColorDef::CColorDef() = default;

CColorDef::CColorDef(SRGB colour, CHSL hsl) : hue(hsl.hue), saturation(hsl.saturation), lightness(hsl.lightness)
{
    // The triple is taken as given and not checked against the colour.
    fill.color = colour;
}

// A gradient takes its triple from its first entry, a solid fill from its colour. Other styles
// leave the triple at hslUnknown.
CColorDef::CColorDef(const SHAPE_FILL& f) : fill(f)
{
    ColorDefIdentity(fill.matrix);
    if (f.style == SHAPE_FILL::fillSolid || (f.style & SHAPE_FILL::fillGradientBit)) {
        const CHSL h = ColorDefHSLOf(f.style == SHAPE_FILL::fillSolid ? f.color : f.colorArray[0]);
        hue = h.hue;
        saturation = h.saturation;
        lightness = h.lightness;
    }
}

// `m_held` is deliberately absent from the copy: the new object belongs to no list until one
// appends it.
CColorDef::CColorDef(const CColorDef& other)
    : VisitableObject(), fill(other.fill), hue(other.hue), saturation(other.saturation), lightness(other.lightness),
      startsSet(other.startsSet)
{
    ColorDefIdentity(fill.matrix);
}

CColorDef& CColorDef::operator=(const CColorDef& other)
{
    // Without this test, assigning an object to itself would reset its matrix.
    if (this != &other) {
        fill = other.fill;
        hue = other.hue;
        saturation = other.saturation;
        lightness = other.lightness;
        startsSet = other.startsSet;
        ColorDefIdentity(fill.matrix);
    }
    return *this;
}

CColorDef::~CColorDef() = default;

void CColorDef::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCColorDef(this);
}

void CColorDef::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCColorDef(this);
}

// Compares the fills alone; definitions that differ just in their triple or `startsSet` are equal.
bool CColorDef::operator==(const CColorDef& other) const
{
    return ShapeFillEqual(&fill, &other.fill);
}

void CColorDef::CalcHSL(SRGB colour, CHSL* out)
{
    *out = ColorDefHSLOf(colour);
}

// Drops any gradient or fancy data and leaves the triple at 0, which is not the same as
// hslUnknown. A caller that wants the real values gets them from CalcHSL.
void CColorDef::SetRGB(SRGB colour)
{
    fill = SHAPE_FILL{};
    fill.color = colour;
    hue = saturation = lightness = 0;
    ColorDefIdentity(fill.matrix);
}

void CColorDef::SetCOLORREF(unsigned int value, CHSL hsl)
{
    fill = SHAPE_FILL{};
    // Red sits in the lowest byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF. The top
    // byte is ignored and the colour becomes opaque.
    fill.color.rgb.red = static_cast<uint8_t>(value & 0xff);
    fill.color.rgb.green = static_cast<uint8_t>((value >> 8) & 0xff);
    fill.color.rgb.blue = static_cast<uint8_t>((value >> 16) & 0xff);
    fill.color.rgb.alpha = 255;
    hue = hsl.hue;
    saturation = hsl.saturation;
    lightness = hsl.lightness;
    ColorDefIdentity(fill.matrix);
}

void CColorDef::SetColorData(const SHAPE_FILL& f, CHSL hsl)
{
    fill = f;
    hue = hsl.hue;
    saturation = hsl.saturation;
    lightness = hsl.lightness;
    ColorDefIdentity(fill.matrix);
}

void CColorDef::SetShapeFill(const SHAPE_FILL& f)
{
    fill = f;
    hue = saturation = lightness = 0;
    ColorDefIdentity(fill.matrix);
}

void CColorDef::GetColorData(SHAPE_FILL* f, CHSL* hsl) const
{
    *f = fill;
    // Linear and radial gradients answer for their first entry and styles 0x20 to 0x23 for the
    // plain colour, both computed afresh. Other styles return the stored triple, which may be 0 or
    // hslUnknown.
    if (fill.style == SHAPE_FILL::fillLinearGradient || fill.style == SHAPE_FILL::fillRadialGradient)
        *hsl = ColorDefHSLOf(fill.colorArray[0]);
    else if (fill.style >= 0x20 && fill.style <= 0x23)
        *hsl = ColorDefHSLOf(fill.color);
    else
        *hsl = GetHSL();
}

SRGB CColorDef::GetRGB() const
{
    return (fill.style & SHAPE_FILL::fillGradientBit) ? fill.colorArray[0] : fill.color;
}

bool CColorDef::IsTransparent() const
{
    if (fill.style == SHAPE_FILL::fillLinearGradient || fill.style == SHAPE_FILL::fillRadialGradient) {
        // The cap keeps the loop inside colorArray if gradCount is larger. One entry with alpha
        // below 255 is enough, and a gradient without entries counts as opaque.
        const int n = std::min<int>(fill.gradCount, SHAPE_FILL::maxGradient);
        for (int k = 0; k < n; ++k) {
            if (fill.colorArray[k].rgb.alpha != 255)
                return true;
        }
        return false;
    }
    if (fill.style >= 0x20 && fill.style <= 0x23)
        return false;
    return fill.color.rgb.alpha != 255;
}

int CColorDef::GetSerializeWarning(int, CStringArray&)
{
    return 0;
}

void CColorDef::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int v = ColorSaveAsVersion(ar);
        // Version 7 gives schema 3, version 8 gives schema 4, and so does -1 for no known version.
        const uint8_t schema = (v >= 5 && v < 8) ? 3 : newestSchema;
        ar << schema;
        ShapeSaveColor(ar, fill.color);
        ar << fill.style << fill.auxKind;
        if (fill.style & (SHAPE_FILL::fillGradientBit | SHAPE_FILL::fillFancyBit))
            ColorDefSaveMatrix(ar, fill.matrix);
        if (fill.style & SHAPE_FILL::fillGradientBit) {
            // The count written must equal the number of entries that follow, so both use the
            // capped value.
            const uint8_t n = std::min<uint8_t>(fill.gradCount, SHAPE_FILL::maxGradient);
            ar << n;
            // The focal point is sign-extended and the reader takes back the low 16 bits: -5 is
            // stored as 0xFFFFFFFB and read as 0xFFFB, again -5. Schema 3 loses both values.
            if (schema >= 4)
                ar << static_cast<uint32_t>(static_cast<int32_t>(fill.focalPoint)) << static_cast<uint32_t>(fill.gradFlags);
            for (int k = 0; k < n; ++k) {
                ar << fill.posArray[k];
                ShapeSaveColor(ar, fill.colorArray[k]);
            }
        } else if (fill.style & SHAPE_FILL::fillFancyBit) {
            ShapeSaveColor(ar, fill.color2);
            for (uint16_t p : fill.fancyParams)
                ar << p;
        }
        ar << hue << saturation << lightness;
        return;
    }

    uint8_t s;
    ar >> s;
    // A newer record may be laid out differently in any kind.
    if (s > newestSchema)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    // Schemas 0 and 1 have a fixed layout of which the colour alone is kept. The other values are
    // read into scratch variables so that the stream stands at the right place for what follows.
    if (s <= 1) {
        fill = SHAPE_FILL{};
        uint8_t b;
        uint32_t u32;
        uint16_t u16;
        MATRIX m;
        ar >> b >> b;
        fill.color = ShapeRestoreColor(ar);
        ar >> u32 >> u16;
        ColorDefRestoreMatrix(ar, m);
        for (int k = 0; k < 4; ++k)
            ar >> u16;
    } else {
        fill.color = ShapeRestoreColor(ar);
        ar >> fill.style >> fill.auxKind;
        if (fill.style & SHAPE_FILL::fillGradientBit) {
            ColorDefRestoreMatrix(ar, fill.matrix);
            uint8_t n;
            ar >> n;
            fill.gradCount = std::min<uint8_t>(n, SHAPE_FILL::maxGradient);
            if (s == 4) {
                uint32_t focal, flags;
                ar >> focal >> flags;
                fill.focalPoint = static_cast<int16_t>(focal & 0xffff);
                fill.gradFlags = static_cast<uint8_t>(flags & 0xff);
            }
            // Entries beyond the fifteen a fill holds are read and dropped.
            for (int k = 0; k < n; ++k) {
                uint8_t pos;
                ar >> pos;
                const SRGB c = ShapeRestoreColor(ar);
                if (k < SHAPE_FILL::maxGradient) {
                    fill.posArray[k] = pos;
                    fill.colorArray[k] = c;
                }
            }
        } else if (fill.style & SHAPE_FILL::fillFancyBit) {
            ColorDefRestoreMatrix(ar, fill.matrix);
            fill.color2 = ShapeRestoreColor(ar);
            for (uint16_t& p : fill.fancyParams)
                ar >> p;
        }
    }
    // Schema 0 ends without a triple, so reading one here would eat into the next record.
    if (s == 0) {
        const CHSL h = ColorDefHSLOf(fill.color);
        hue = h.hue;
        saturation = h.saturation;
        lightness = h.lightness;
    } else {
        ar >> hue >> saturation >> lightness;
        // hslUnknown is 0xFFFF and so lands here as well, which means a triple saved as not
        // computed is derived on reading. It comes from the plain colour, even for a gradient.
        if (hue > 256 || saturation > 256 || lightness > 256) {
            const CHSL h = ColorDefHSLOf(fill.color);
            hue = h.hue;
            saturation = h.saturation;
            lightness = h.lightness;
        }
    }
}
