// Filters in the document folder: one filter element per filter of an
// element's list, written through the format library's handler and read
// back from its events.
#include "ObjectStore/XKSGraphicEffects.h"

#include <algorithm>
#include <cmath>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "XKS/XKSHandler.h"
#include "wadrel/QELTError.h"

namespace {

// Degrees in the folder, radians in the model.
constexpr double kXKSPi = 3.1415927410125732;
// The same value as kXKSPi, which is this float written out as a double. Writing divides by one
// and reading multiplies by the other, so both directions must keep the same value for angles to
// come back unchanged apart from rounding.
constexpr float kXKSPiF = 3.1415927f;
// The number of entries AddGradientEntry stores for one gradient filter.
constexpr int kMaxGradientEntries = 15;

wadr::CKSColor XKSColorOf(SRGB c)
{
    return wadr::CKSColor(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// A byte of 128 becomes about 0.502, which XKSFractionByte rounds back to 128.
wadr::CKSReal XKSAlphaOf(SRGB c)
{
    return wadr::CKSReal(c.rgb.alpha / 255.0);
}

// Used for writing and reading alike: 2 and 3 pass, any other value becomes 1.
int XKSQuality(int quality)
{
    return quality == 2 || quality == 3 ? quality : 1;
}

// The type of bevel and gradient filters in the folder: 2 full, 0 inner,
// 1 outer; on top wins over inner.
int XKSComplexType(bool inner, bool full)
{
    return full ? 2 : inner ? 0 : 1;
}

// The blur filter passes false for withStrength: its strength is then written as 1 and its
// knockout stays as the structure was constructed. Otherwise the model's percentage becomes a
// fraction, 150 giving 1.5.
wadr::CXKSFilterCommon XKSCommonOf(const CDropShadowEffect& e, bool withStrength)
{
    wadr::CXKSFilterCommon common;
    common.m_strength = wadr::CKSReal(1.0);
    common.m_blurX = wadr::CKSReal(e.GetBlurX());
    common.m_blurY = wadr::CKSReal(e.GetBlurY());
    common.m_quality = XKSQuality(e.GetQuality());
    common.m_enabled = e.IsEnabled();
    if (withStrength) {
        common.m_knockout = e.GetKnockout();
        common.m_strength = wadr::CKSReal(e.GetStrength() / 100.0);
    }
    return common;
}

// Expects an effect that IsXKSFilterKind has accepted, since the pointers from the effect's
// accessors are used here without a null test. Each handler result goes through CheckXKSResult; a
// QELTError thrown on the way is caught in WriteXKSGraphicEffect.
void WriteXKSEffectCalls(wadr::IXKSHandler* handler, CGraphicEffect* effect)
{
    auto call = [](xqelt::QELTError* result) { CPicObj::CheckXKSResult(result); };
    if (auto* adjust = effect->GetCAdjustColorEffectPtr()) {
        call(handler->addAdjustColorFilter(wadr::CKSReal(adjust->GetBrightness()),
                                           wadr::CKSReal(adjust->GetContrast()),
                                           wadr::CKSReal(adjust->GetSaturation()), wadr::CKSReal(adjust->GetHue()),
                                           true));
        return;
    }
    auto* e = effect->GetCDropShadowEffectPtr();
    // Model radians become degrees, so a quarter of pi is written as 45. Angle and distance are
    // computed for every kind that gets here, though blur and glow don't use them.
    const wadr::CKSReal angle(e->GetAngle() * 180.0 / kXKSPi);
    const wadr::CKSReal distance(e->GetDistance());
    switch (effect->GetEffectID()) {
    case kDropShadowEffectID:
        call(handler->addDropShadowFilter(XKSCommonOf(*e, true), XKSColorOf(e->GetColor()), XKSAlphaOf(e->GetColor()),
                                          angle, distance, e->GetHideObject(), e->GetInner()));
        break;
    case kBlurEffectID:
        call(handler->addBlurFilter(XKSCommonOf(*e, false)));
        break;
    case kGlowEffectID:
        call(handler->addGlowFilter(XKSCommonOf(*e, true), XKSColorOf(e->GetColor()), XKSAlphaOf(e->GetColor()),
                                    e->GetInner()));
        break;
    case kBevelEffectID: {
        // The folder's first colour is the bevel's highlight colour, its
        // second the shadow colour, which the bevel keeps as its main colour.
        auto* bevel = static_cast<CBevelEffect*>(e);
        const SRGB highlight = bevel->GetHighlightColor();
        call(handler->addBevelFilter(XKSCommonOf(*e, true), XKSColorOf(highlight), XKSColorOf(e->GetColor()), angle,
                                     distance, XKSAlphaOf(highlight), XKSAlphaOf(e->GetColor()),
                                     wadr::CKSComplexFilterType(XKSComplexType(e->GetInner(), bevel->GetFull()))));
        break;
    }
    // Only the two gradient kinds are left here. They share everything but the start and end
    // calls, and the entries have to go between those two.
    default: {
        auto* gradient = effect->GetCGradientGlowEffectPtr();
        wadr::CXKGradientFilterExtras extras;
        extras.m_angle = angle;
        extras.m_distance = distance;
        extras.m_type = XKSComplexType(e->GetInner(), gradient->GetFull());
        const bool bevel = effect->GetEffectID() == kGradientBevelEffectID;
        const wadr::CXKSFilterCommon common = XKSCommonOf(*e, true);
        call(bevel ? handler->startGradientBevelFilter(common, extras)
                   : handler->startGradientGlowFilter(common, extras));
        for (int i = 0; i < gradient->GetStopCount(); ++i) {
            const SRGB c = gradient->GetGradientColor(i);
            // Positions run from 0 to 255 in the model and from 0 to 1 in the folder: 51 is
            // written as 0.2 and read back as 51.
            call(handler->addGradientEntry(wadr::CKSReal(gradient->GetPosition(i) / 255.0), XKSColorOf(c),
                                           XKSAlphaOf(c)));
        }
        // The end call has to be of the same kind as the start call above, hence the shared flag.
        call(bevel ? handler->endGradientBevelFilter() : handler->endGradientGlowFilter());
        break;
    }
    }
}

// Tests both the ID and the matching accessor, so that the writer may use the pointer without
// testing it. A new kind needs a case here as well as in WriteXKSEffectCalls, whose default branch
// treats whatever it gets as a gradient.
bool IsXKSFilterKind(CGraphicEffect* effect)
{
    switch (effect->GetEffectID()) {
    case kDropShadowEffectID:
    case kBlurEffectID:
    case kGlowEffectID:
    case kBevelEffectID:
        return effect->GetCDropShadowEffectPtr() != nullptr;
    case kGradientGlowEffectID:
    case kGradientBevelEffectID:
        return effect->GetCGradientGlowEffectPtr() != nullptr;
    case kAdjustColorEffectID:
        return effect->GetCAdjustColorEffectPtr() != nullptr;
    default:
        return false;
    }
}

// A fraction of 0 to 1 as a byte, rounded; outside values (and NaN) are
// held at the ends.
uint32_t XKSFractionByte(double fraction)
{
    // Written as a negated comparison because NaN fails every comparison and so ends here as 0.
    if (!(fraction > 0.0))
        return 0;
    if (fraction >= 1.0)
        return 255;
    // Adding a half before the cast rounds to the nearest: 0.5 gives 127.5 + 0.5, hence 128.
    return static_cast<uint32_t>(fraction * 255.0 + 0.5);
}

// The strength percentage of a folder strength (1 is 100 percent). Rounded
// to the nearest percent: truncating would turn a written 0.57 into 56.
// Values the setter cannot take come back as -1, which it refuses.
int XKSStrengthPercent(double strength)
{
    // The negated test sends NaN to -1 too, keeping it away from the cast to int below.
    if (!(strength >= 0.0) || strength > 255.0)
        return -1;
    return static_cast<int>(std::floor(strength * 100.0 + 0.5));
}

float XKSRadians(const wadr::CKSReal& degrees)
{
    return degrees.toFloat() * kXKSPiF / 180.0f;
}

// The reading counterpart of XKSCommonOf. For blur, withStrength is false and the new filter keeps
// the strength and knockout it was created with.
void ApplyXKSCommon(CDropShadowEffect* e, const wadr::CXKSFilterCommon& common, bool withStrength)
{
    e->SetQuality(XKSQuality(common.m_quality));
    e->SetBlurX(common.m_blurX.toFloat());
    e->SetBlurY(common.m_blurY.toFloat());
    if (withStrength) {
        e->SetStrength(XKSStrengthPercent(common.m_strength.toDouble()));
        e->SetKnockout(common.m_knockout);
    }
    e->SetEnabled(common.m_enabled);
}

// The type of bevel and gradient filters; other values leave the filter's.
void ApplyXKSComplexType(CDropShadowEffect* e, bool& full, int type)
{
    // The caller owns the full flag because the base class used here has no setter for it: it
    // loads the flag from the filter, passes it in and stores it afterwards. An unknown type
    // therefore leaves both inner and full as they were.
    switch (type) {
    case 0:
        e->SetInner(true);
        full = false;
        break;
    case 1:
        e->SetInner(false);
        full = false;
        break;
    case 2:
        e->SetInner(false);
        full = true;
        break;
    default:
        break;
    }
}

} // namespace

// Answers false for a null argument, for a kind the folder has no filter for and for a handler
// error. Other exceptions pass through to the caller.
bool CPicObj::WriteXKSGraphicEffect(wadr::IXKSHandler* handler, CGraphicEffect* effect)
{
    if (handler == nullptr || effect == nullptr || !IsXKSFilterKind(effect))
        return false;
    try {
        WriteXKSEffectCalls(handler, effect);
    } catch (xqelt::QELTError*) {
        // Reported already; the filter counts as not written.
        return false;
    }
    return true;
}

void WriteXKSInstanceEffects(CPicObj& owner, wadr::IXKSHandler* handler, const GraphicEffectInstance& effects,
                             int filtersProperty, int colorProperty, bool skipAbsentFilters, bool writeMatte)
{
    WriteXKSEffects(owner, handler, effects.GetFilters(), effects.GetColorEffect(), filtersProperty, colorProperty,
                    skipAbsentFilters);
    if (writeMatte)
        WriteXKSMatteColor(handler, effects);
}

// Writes the filters and the colour effect as two separate properties, either of which is left out
// when there is nothing to write: an empty list or kind kNone starts no property at all.
void WriteXKSEffects(CPicObj& owner, wadr::IXKSHandler* handler, const CObList* filters,
                     const ColorTransformExtended& c, int filtersProperty, int colorProperty, bool skipAbsentFilters)
{
    if (filters && !filters->IsEmpty()) {
        const auto property = static_cast<wadr::CXKSPropertyType>(filtersProperty);
        CPicObj::CheckXKSResult(handler->startProperty(property));
        for (POSITION pos = filters->GetHeadPosition(); pos;) {
            auto* effect = static_cast<CGraphicEffect*>(filters->GetNext(pos));
            // Without skipAbsentFilters a null entry goes on to WriteXKSGraphicEffect, which
            // answers false for it, and the write ends in the exception below.
            if (effect == nullptr && skipAbsentFilters)
                continue;
            // One filter that can't be written ends the whole write, colour effect included. The
            // exception is a plain int, so a handler for QELTError pointers doesn't catch it.
            if (!owner.WriteXKSGraphicEffect(handler, effect))
                throw 1;
        }
        CPicObj::CheckXKSResult(handler->endProperty(property));
    }

    if (c.m_kind != ColorTransformExtended::kNone) {
        wadr::CKSColor tint(0, 0, 0);
        // These defaults leave a colour unchanged: multipliers 1, offsets 0, no brightness and no
        // tint. Each case below sets only the values its kind uses, and all of them are written.
        double brightness = 0, tintMultiplier = 0, am = 1, rm = 1, bm = 1, gm = 1, ao = 0, ro = 0, bo = 0, go = 0;
        switch (c.m_kind) {
        case ColorTransformExtended::kBrightness:
            brightness = c.m_percent / 100.0;
            break;
        case ColorTransformExtended::kTint:
            tint = wadr::CKSColor(c.m_color.rgb.red, c.m_color.rgb.green, c.m_color.rgb.blue);
            tintMultiplier = c.m_percent / 100.0;
            break;
        case ColorTransformExtended::kAlpha:
            am = c.aa / 256.0;
            break;
        default:
            // Multipliers are stored with 256 as 1, so 128 is written as 0.5; the offsets go out
            // unscaled. This branch takes the kinds not named above and writes all four channels.
            am = c.aa / 256.0;
            rm = c.ra / 256.0;
            bm = c.ba / 256.0;
            gm = c.ga / 256.0;
            ao = c.ab;
            ro = c.rb;
            bo = c.bb;
            go = c.gb;
            break;
        }
        const auto property = static_cast<wadr::CXKSPropertyType>(colorProperty);
        CPicObj::CheckXKSResult(handler->startProperty(property));
        // The argument order is alpha, red, blue, green, in the multipliers as well as in the
        // offsets. All of these arguments have the same type, so the compiler wouldn't notice a
        // swap.
        CPicObj::CheckXKSResult(handler->addColor(tint, wadr::CKSReal(brightness), wadr::CKSReal(tintMultiplier),
                                                  wadr::CKSReal(am), wadr::CKSReal(rm), wadr::CKSReal(bm),
                                                  wadr::CKSReal(gm), wadr::CKSReal(ao), wadr::CKSReal(ro),
                                                  wadr::CKSReal(bo), wadr::CKSReal(go)));
        CPicObj::CheckXKSResult(handler->endProperty(property));
    }
}

void WriteXKSMatteColor(wadr::IXKSHandler* handler, const GraphicEffectInstance& effects)
{
    // The matte colour is written only while the 32-bit flag is off.
    if (!effects.Get32BitsFlag()) {
        const SRGB matte = effects.GetMatteColor();
        CPicObj::CheckXKSResult(handler->addMatteColor(XKSColorOf(matte), XKSAlphaOf(matte)));
    }
}

CXKSFilterReader::CXKSFilterReader() : m_filters(10) {}

// The reader owns the filters it has collected, so those not yet released are deleted with it.
CXKSFilterReader::~CXKSFilterReader()
{
    Release();
}

// Packs alpha into the top byte, then red, green and blue. Colour components are 16 bits wide and
// held at 255, so that a larger one can't spill into its neighbour. Red 255, green 128, blue 0
// with alpha 0.5 give 0x80FF8000.
uint32_t CXKSFilterReader::PackColor(const wadr::CKSColor& color, const wadr::CKSReal& alpha)
{
    auto byte = [](uint16_t v) { return static_cast<uint32_t>(std::min<uint16_t>(v, 255)); };
    return XKSFractionByte(alpha.toDouble()) << 24 | byte(color.m_red) << 16 | byte(color.m_green) << 8 |
           byte(color.m_blue);
}

// The list takes the new filter before any of its values are set, so its order is that of the
// events and Release covers the filter from then on. On null nothing is added.
CGraphicEffect* CXKSFilterReader::Append(int id)
{
    CGraphicEffect* effect = NewGraphicEffect(id);
    if (effect == nullptr)
        return nullptr;
    m_filters.AddTail(effect);
    return effect;
}

// Reverses the drop shadow case of WriteXKSEffectCalls: degrees become radians, the strength
// fraction becomes a percentage, and colour and alpha are joined into one word.
bool CXKSFilterReader::AddDropShadowFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& color,
                                           const wadr::CKSReal& alpha, const wadr::CKSReal& angle,
                                           const wadr::CKSReal& distance, bool hideObject, bool inner)
{
    CGraphicEffect* made = Append(kDropShadowEffectID);
    if (made == nullptr)
        return false;
    auto* e = made->GetCDropShadowEffectPtr();
    ApplyXKSCommon(e, common, true);
    e->SetAngle(XKSRadians(angle));
    e->SetDistance(distance.toFloat());
    SRGB c;
    c.all = PackColor(color, alpha);
    e->SetColor(c);
    e->SetInner(inner);
    e->SetHideObject(hideObject);
    return true;
}

bool CXKSFilterReader::AddBlurFilter(const wadr::CXKSFilterCommon& common)
{
    CGraphicEffect* made = Append(kBlurEffectID);
    if (made == nullptr)
        return false;
    ApplyXKSCommon(made->GetCDropShadowEffectPtr(), common, false);
    return true;
}

bool CXKSFilterReader::AddGlowFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& color,
                                     const wadr::CKSReal& alpha, bool inner)
{
    CGraphicEffect* made = Append(kGlowEffectID);
    if (made == nullptr)
        return false;
    auto* e = made->GetCDropShadowEffectPtr();
    ApplyXKSCommon(e, common, true);
    SRGB c;
    c.all = PackColor(color, alpha);
    e->SetColor(c);
    e->SetInner(inner);
    return true;
}

bool CXKSFilterReader::AddBevelFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& highlight,
                                      const wadr::CKSColor& shadow, const wadr::CKSReal& angle,
                                      const wadr::CKSReal& distance, const wadr::CKSReal& highlightAlpha,
                                      const wadr::CKSReal& shadowAlpha, int type)
{
    CGraphicEffect* made = Append(kBevelEffectID);
    if (made == nullptr)
        return false;
    auto* e = static_cast<CBevelEffect*>(made->GetCBevelEffectPtr());
    ApplyXKSCommon(e, common, true);
    SRGB c;
    // The shadow colour becomes the filter's main colour and the highlight gets its own setter,
    // mirroring the writer. The parameters come in the other order, highlight first.
    c.all = PackColor(shadow, shadowAlpha);
    e->SetColor(c);
    c.all = PackColor(highlight, highlightAlpha);
    e->SetHighlightColor(c);
    e->SetAngle(XKSRadians(angle));
    e->SetDistance(distance.toFloat());
    // Starting from the filter's own flag keeps it unchanged when the type isn't 0, 1 or 2.
    bool full = e->GetFull();
    ApplyXKSComplexType(e, full, type);
    e->SetFull(full);
    return true;
}

bool CXKSFilterReader::AddAdjustColorFilter(const wadr::CKSReal& brightness, const wadr::CKSReal& contrast,
                                            const wadr::CKSReal& saturation, const wadr::CKSReal& hue)
{
    CGraphicEffect* made = Append(kAdjustColorEffectID);
    if (made == nullptr)
        return false;
    auto* e = made->GetCAdjustColorEffectPtr();
    e->SetBrightness(brightness.toFloat());
    e->SetContrast(contrast.toFloat());
    e->SetSaturation(saturation.toFloat());
    e->SetHue(hue.toFloat());
    return true;
}

// Opens a gradient: the filter joins the list now, while its entries are gathered by
// AddGradientEntry and applied in EndGradientFilter.
bool CXKSFilterReader::StartGradientFilter(int id, const wadr::CXKSFilterCommon& common,
                                           const wadr::CXKGradientFilterExtras& extras)
{
    // Refused before Append, so a wrong ID leaves no stray filter in the list.
    if (id != kGradientGlowEffectID && id != kGradientBevelEffectID)
        return false;
    CGraphicEffect* made = Append(id);
    if (made == nullptr)
        return false;
    auto* e = made->GetCGradientGlowEffectPtr();
    ApplyXKSCommon(e, common, true);
    e->SetAngle(XKSRadians(extras.m_angle));
    e->SetDistance(extras.m_distance.toFloat());
    bool full = e->GetFull();
    ApplyXKSComplexType(e, full, extras.m_type);
    e->SetFull(full);
    m_gradientOpen = true;
    // Entries left over from a gradient that was never ended are dropped here instead of running
    // into the new one.
    m_entryCount = 0;
    return true;
}

bool CXKSFilterReader::AddGradientEntry(const wadr::CKSReal& ratio, const wadr::CKSColor& color,
                                        const wadr::CKSReal& alpha)
{
    if (!m_gradientOpen)
        return false;
    // Entries past the limit are dropped but still answered with true, so a longer gradient keeps
    // its first 15 entries and reading goes on.
    if (m_entryCount < kMaxGradientEntries) {
        m_entryRatios[m_entryCount] = static_cast<int32_t>(XKSFractionByte(ratio.toDouble()));
        m_entryColors[m_entryCount] = PackColor(color, alpha);
        ++m_entryCount;
    }
    return true;
}

bool CXKSFilterReader::EndGradientFilter()
{
    const bool wasOpen = m_gradientOpen;
    // Closed before any of the tests, so a failed end closes the gradient too and a second end
    // call answers false.
    m_gradientOpen = false;
    if (!wasOpen || m_filters.IsEmpty())
        return false;
    // The filter to complete is taken to be the last in the list. If that one isn't a gradient
    // filter, the answer is false and the gathered entries go unused.
    auto* last = static_cast<CGraphicEffect*>(m_filters.GetTail());
    CGradientGlowEffect* gradient = last ? last->GetCGradientGlowEffectPtr() : nullptr;
    if (gradient == nullptr)
        return false;
    // Sets the count even when no entries came, so the filter ends up with the folder's number of
    // stops rather than those it was created with.
    gradient->SetStopCount(m_entryCount);
    for (int i = 0; i < m_entryCount; ++i) {
        SRGB c;
        c.all = m_entryColors[i];
        gradient->SetPositionColor(i, m_entryRatios[i], c);
    }
    return true;
}

// Deletes the filters and forgets any open gradient, after which the reader can collect a new
// list.
void CXKSFilterReader::Release()
{
    while (!m_filters.IsEmpty())
        delete m_filters.RemoveTail();
    m_gradientOpen = false;
    m_entryCount = 0;
}

void CXKSFilterReader::HandTo(CPicObj* object)
{
    GraphicEffectInstance* effects = object ? object->GetGraphicEffect() : nullptr;
    // With no filters collected the object's present list isn't touched.
    if (effects != nullptr && !m_filters.IsEmpty())
        effects->ChangeGraphicEffectsList(&m_filters, 1, 1, -1, -1);
    // Runs on every path, so the reader is empty afterwards even when there was no object to take
    // the filters. The filters passed above are deleted here, so the object must not hold on to
    // those pointers.
    Release();
}
