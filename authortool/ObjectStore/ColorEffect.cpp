/*
 * Turns the percentages and offsets of a colour effect into the eight multiplier and offset terms
 * of a colour transform, and compares and archives the result. The alpha, brightness and tint
 * functions check their input before touching the target. Each setter then rewrites all eight
 * terms along with the kind, percentage and colour, so nothing of an earlier effect remains, and
 * ends with CalcFlags because the flags follow from the terms.
 */
#include "ObjectStore/ColorEffect.h"

#include "Utility/Colors.h"
#include "mivrel/Archive.h"

namespace {

// 256 * x / 100, rounded half away from zero.
int16_t Percent256(int x)
{
    // Integer division drops the fraction, so half the divisor is added with the sign of x: 1
    // gives 306 / 100 = 3 for 2.56, and -1 gives -3.
    const int scaled = 256 * x;
    return static_cast<int16_t>(x >= 0 ? (scaled + 50) / 100 : (scaled - 50) / 100);
}

void SetPlainColor(ColorTransformExtended* target, uint32_t color)
{
    target->m_color.all = color;
}

} // namespace

ColorTransformExtended::ColorTransformExtended()
{
    Clear();
    m_color.all = 0xFFFFFFFF;
}

bool ColorTransformExtended::operator==(const ColorTransformExtended& o) const
{
    // Effects with the same terms but a different origin are unequal: alpha 100 and brightness 0
    // both give multipliers of 256 and offsets of 0, yet their kinds differ.
    return aa == o.aa && ab == o.ab && ra == o.ra && rb == o.rb && ga == o.ga && gb == o.gb && ba == o.ba &&
           bb == o.bb && m_kind == o.m_kind && m_percent == o.m_percent && m_color.all == o.m_color.all;
}

void ColorTransformExtended::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint8_t{1} << aa << ab << ra << rb << ga << gb << ba << bb << static_cast<uint16_t>(m_kind)
           << static_cast<uint16_t>(m_percent);
        SketchUtilities::SerializeColor(ar, m_color);
        return;
    }
    uint8_t version = 0;
    ar >> version >> aa >> ab >> ra >> rb >> ga >> gb >> ba >> bb;
    // The record holds no flags, so they are worked out again once the terms are in.
    CalcFlags();
    uint16_t kind = 0;
    int16_t percent = 0;
    // Reading a signed value undoes the unsigned cast made on saving: brightness -40 is stored as
    // 65496 and comes back as -40.
    ar >> kind >> percent;
    m_kind = kind;
    m_percent = percent;
    SketchUtilities::SerializeColor(ar, m_color);
}

void SetColorMatrixForAlpha(int alpha, ColorTransformExtended* target)
{
    if (!target || alpha < 0 || alpha > 100)
        return;
    target->aa = Percent256(alpha);
    target->ra = target->ga = target->ba = 256;
    target->ab = target->rb = target->gb = target->bb = 0;
    SetPlainColor(target, 0xFF000000);
    target->m_kind = ColorTransformExtended::kAlpha;
    target->m_percent = alpha;
    target->CalcFlags();
}

void SetColorMatrixForBrightness(int brightness, ColorTransformExtended* target)
{
    if (!target || brightness < -100 || brightness > 100)
        return;
    if (brightness >= 0) {
        // Lightening shrinks the channels and adds the lost share as white: 40 gives offset 10250
        // / 100 = 102 and multiplier 154, while 100 gives 255 and 0.
        const auto offset = static_cast<int16_t>((255 * brightness + 50) / 100);
        target->rb = target->gb = target->bb = offset;
        target->ra = target->ga = target->ba = Percent256(100 - brightness);
    } else {
        target->rb = target->gb = target->bb = 0;
        // Scaling alone reaches black, so no offset is needed: -40 gives 154 and -100 gives 0.
        target->ra = target->ga = target->ba = Percent256(100 + brightness);
    }
    target->aa = 256;
    target->ab = 0;
    SetPlainColor(target, 0xFF000000);
    target->m_kind = ColorTransformExtended::kBrightness;
    target->m_percent = brightness;
    target->CalcFlags();
}

void SetColorMatrixForTint(int tint, uint8_t r, uint8_t g, uint8_t b, ColorTransformExtended* target)
{
    if (!target || tint < 0 || tint > 100)
        return;
    const auto multiplier = static_cast<int16_t>(((100 - tint) * 255 + 50) / 100);
    target->ra = target->ga = target->ba = multiplier;
    // Half a tint with red 200 adds 10050 / 100 = 100. At 100 the multiplier is 0 and the offset
    // is the channel itself.
    target->rb = static_cast<int16_t>((tint * r + 50) / 100);
    target->gb = static_cast<int16_t>((tint * g + 50) / 100);
    target->bb = static_cast<int16_t>((tint * b + 50) / 100);
    target->aa = 256;
    target->ab = 0;
    // The colour is kept whole because the offsets cannot give it back at low percentages; at tint
    // 0 they are all 0.
    SetPlainColor(target, 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
    target->m_kind = ColorTransformExtended::kTint;
    target->m_percent = tint;
    target->CalcFlags();
}

void SetColorMatrixForAdvanced(int aPct, int rPct, int gPct, int bPct, int aOff, int rOff, int gOff, int bOff,
    ColorTransformExtended* target)
{
    if (!target)
        return;
    target->aa = Percent256(aPct);
    target->ra = Percent256(rPct);
    target->ga = Percent256(gPct);
    target->ba = Percent256(bPct);
    // The casts do not clamp, so the caller must pass offsets that fit in 16 bits.
    target->ab = static_cast<int16_t>(aOff);
    target->rb = static_cast<int16_t>(rOff);
    target->gb = static_cast<int16_t>(gOff);
    target->bb = static_cast<int16_t>(bOff);
    SetPlainColor(target, 0xFF000000);
    target->m_kind = ColorTransformExtended::kAdvanced;
    target->m_percent = 0;
    target->CalcFlags();
}

int CalculateXFormValHelper(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const int half = a < 0 ? -(c / 2) : c / 2;
    // The product is formed in 64 bits so that it cannot overflow before the division. For 50, 256
    // and 100 this is (12800 + 50) / 100 = 128.
    return static_cast<int>((static_cast<int64_t>(a) * b + half) / c);
}

int ExtractXFormValHelper(int a, int b, int c)
{
    if (b == 0)
        return 0;
    // For 128, 256 and 100 this is 127.5 * 100 / 256 + 0.5 = 50.3, cut to 50.
    return static_cast<int>((a - 0.5) * c / b + 0.5);
}
