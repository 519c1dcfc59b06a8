/*
 * Implements the base filter effect and its drop shadow, blur, glow and bevel kinds, with helpers
 * the gradient filters share. Most state sits in the drop shadow fields, from which each kind
 * picks what it writes and compares. The same fields feed the document archive, SWF bytes, preset
 * text, the player's drawing filter and script objects. Loading reads a schema byte ahead of each
 * record and refuses a newer one. Clone, BlendGraphicEffect and CreateDummyGraphicEffect ask
 * NewGraphicEffect for an object with the same id and fill it through common field helpers.
 */
#include "Geometry/GraphicEffect.h"

#include <cmath>
#include <limits>
#include <memory>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/FilterPresetText.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "Utility/CStringZ.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "playerengine/SurfaceFilters.h"

// These macros let the runtime create an object from its class name, so each class needs a
// constructor without arguments. The second name is the base class in the runtime type data.
IMPLEMENT_DYNCREATE(CGraphicEffect, CObject)
IMPLEMENT_DYNCREATE(CDropShadowEffect, CGraphicEffect)
IMPLEMENT_DYNCREATE(CBlurEffect, CDropShadowEffect)
IMPLEMENT_DYNCREATE(CGlowEffect, CDropShadowEffect)
IMPLEMENT_DYNCREATE(CBevelEffect, CDropShadowEffect)

namespace {

// Newest schemas of the records.
constexpr int kGraphicEffectSchema = 1;
// Saving stamps records with these numbers. A changed layout needs a higher number and a new case
// in the loader, or documents already saved would be read with the wrong fields.
constexpr int kDropShadowSchema = 4;
constexpr int kBlurSchema = 3;
constexpr int kGlowSchema = 3;
constexpr int kBevelSchema = 3;

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

SRGB Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    SRGB c;
    c.rgb.red = r;
    c.rgb.green = g;
    c.rgb.blue = b;
    c.rgb.alpha = a;
    return c;
}

using Atom = FilterScriptPlayer::Atom;

Atom FlagAtom(FilterScriptPlayer* player, bool on)
{
    return on ? player->TrueAtom() : player->FalseAtom();
}

// The quality names, as SetProperty reads them: 1 + the position among
// "low", "medium", "high"; 0 for any other text.
int QualityFromText(const CString& text)
{
    const int position = ConvertStringToID(text, 42, 44);
    return position < 0 ? 0 : position + 1;
}

// The drop shadow family's blend result of the same kind, or null.
template <class T>
T* NewOfKind(GraphicEffectID id, T* (CGraphicEffect::*cast)())
{
    // The factory answers a base pointer and the member function passed in tests the kind. An
    // object of another kind is deleted here, because the caller sees only null and could not free
    // it.
    CGraphicEffect* made = NewGraphicEffect(id);
    T* typed = made ? (made->*cast)() : nullptr;
    if (!typed)
        delete made;
    return typed;
}

CDropShadowEffect* AsDropShadow(CGraphicEffect* e)
{
    return e ? e->GetCDropShadowEffectPtr() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers

namespace graphiceffect {

void CheckSchema(int schema, int newest)
{
    // Older numbers return, and the caller picks their layout. A newer one has to stop the load,
    // since neither its fields nor its length are known here.
    if (schema > newest)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
}

void SerializeColor(CArchive& ar, SRGB& color)
{
    if (ar.IsStoring()) {
        // Channels are stored one by one, so the order in the archive does not depend on how SRGB
        // packs them.
        ar << color.rgb.red << color.rgb.green << color.rgb.blue << color.rgb.alpha;
    } else {
        ar >> color.rgb.red >> color.rgb.green >> color.rgb.blue >> color.rgb.alpha;
    }
}

void SerializeFlag(CArchive& ar, bool& flag)
{
    if (ar.IsStoring()) {
        // A flag takes four bytes in the archive. On loading, any number but 0 counts as set.
        ar << int32_t{flag ? 1 : 0};
    } else {
        int32_t v = 0;
        ar >> v;
        flag = v != 0;
    }
}

int32_t TruncToInt(float value)
{
    // Casting a NaN or an out-of-range float to an integer is undefined in C++, so those cases are
    // answered first: NaN gives 0 and the rest the nearest limit. 2147483648 is 2^31, one more
    // than the largest int32_t, hence ">=" above; -2^31 itself fits, hence "<" below.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint8_t BlendChannel(uint8_t start, uint8_t end, float ratio)
{
    // The difference is taken as int because it can be negative. Only the scaled difference is cut
    // towards zero: 0 to 255 at 0.5 gives 127, but 255 to 0 gives 255 - 127 = 128. Ratios from 0
    // to 1 keep the result between the two ends.
    const int difference = int{end} - int{start};
    return static_cast<uint8_t>(start + TruncToInt(static_cast<float>(difference) * ratio));
}

SRGB BlendColor(SRGB start, SRGB end, float ratio)
{
    SRGB out;
    out.rgb.blue = BlendChannel(start.rgb.blue, end.rgb.blue, ratio);
    out.rgb.green = BlendChannel(start.rgb.green, end.rgb.green, ratio);
    out.rgb.red = BlendChannel(start.rgb.red, end.rgb.red, ratio);
    out.rgb.alpha = BlendChannel(start.rgb.alpha, end.rgb.alpha, ratio);
    return out;
}

uint32_t EngineColor(SRGB color)
{
    // The engine takes alpha in the highest byte and blue in the lowest: opaque red becomes
    // 0xffff0000. The widening to uint32_t comes before the shift so that alpha cannot reach a
    // sign bit.
    return uint32_t{color.rgb.alpha} << 24 | uint32_t{color.rgb.red} << 16 | uint32_t{color.rgb.green} << 8 |
           color.rgb.blue;
}

double RadiansToDegrees(float radians)
{
    // The divisor is the single-precision pi written out as a double, so an angle stored as that
    // float gives exactly 180. The closer double value of pi would give about 180.000005.
    return static_cast<double>(radians) * 180.0 / 3.1415927410125732;
}

const char* TypeName(bool inner, bool full)
{
    return inner ? "inner" : full ? "full" : "outer";
}

void SetTypeFromText(const CString& text, bool& inner, bool& full)
{
    // The positions 0, 1 and 2 stand for the names TypeName answers, inner, outer and full, and
    // must stay in step with it. Each known name sets both flags, so no old flag survives; any
    // other text changes nothing.
    switch (ConvertStringToID(text, 39, 41)) {
    case 0:
        inner = true;
        full = false;
        break;
    case 1:
        inner = false;
        full = false;
        break;
    case 2:
        inner = false;
        full = true;
        break;
    default:
        break;
    }
}

} // namespace graphiceffect

using namespace graphiceffect;

// ---------------------------------------------------------------------------
// The memory recorder

void SwfFilterBytes::PutByte(unsigned char value)
{
    bytes.push_back(value);
}

void SwfFilterBytes::PutWord(unsigned short value)
{
    // Low byte first: 0x0180 is stored as 80 01. PutDWord builds on this with the low word first,
    // so 0x00048000 becomes 00 80 04 00.
    PutByte(static_cast<unsigned char>(value));
    PutByte(static_cast<unsigned char>(value >> 8));
}

void SwfFilterBytes::PutDWord(unsigned int value)
{
    PutWord(static_cast<unsigned short>(value));
    PutWord(static_cast<unsigned short>(value >> 16));
}

void SwfFilterBytes::PutColor(SRGB color, signed char withAlpha)
{
    PutByte(color.rgb.red);
    PutByte(color.rgb.green);
    PutByte(color.rgb.blue);
    if (withAlpha)
        PutByte(color.rgb.alpha);
}

void SwfFilterBytes::InitBits()
{
    // PutBits adds bits with OR and never clears any, so the buffer must be 0 and all eight places
    // free before a new byte starts.
    m_bitBuffer = 0;
    m_bitsFree = 8;
}

void SwfFilterBytes::PutBits(int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        // Bits go out from the highest of the count to the lowest and fill the byte from its top.
        // Values 1, 0 and 1 of one bit each, then 2 in five bits, make 1010 0010, or 0xa2. The
        // shift stops at 31, since a larger one is undefined for an int; places beyond repeat the
        // sign bit.
        m_bitBuffer |= ((value >> (i < 31 ? i : 31)) & 1) << (m_bitsFree - 1);
        if (--m_bitsFree == 0) {
            PutByte(static_cast<unsigned char>(m_bitBuffer));
            InitBits();
        }
    }
}

void SwfFilterBytes::FlushBits()
{
    // Eight free places mean that the last byte was full and PutBits has stored it already, so
    // nothing is added. Otherwise the unused low bits go out as 0.
    if (m_bitsFree < 8)
        PutByte(static_cast<unsigned char>(m_bitBuffer));
    InitBits();
}

// ---------------------------------------------------------------------------
// CGraphicEffect

CGraphicEffect::CGraphicEffect() = default;

CGraphicEffect::CGraphicEffect(GraphicEffectID id, const char* displayNameKey) : m_effectId(id)
{
    CStringZ name;
    // The display name is loaded through its key, while the script name below comes from the id
    // alone.
    name.LoadString(displayNameKey);
    m_idString = name;
    m_jsName = ConvertIDToString(id);
}

CGraphicEffect::~CGraphicEffect() = default;

void CGraphicEffect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCGraphicEffect(this);
}

void CGraphicEffect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCGraphicEffect(this);
}

void CGraphicEffect::SerializeGraphicEffectRecord(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(kGraphicEffectSchema);
        SerializeFlag(ar, m_enabled);
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CheckSchema(schema, kGraphicEffectSchema);
    // Schema 0 passes the check but has no layout, so the flag keeps its value.
    if (schema == 1)
        SerializeFlag(ar, m_enabled);
}

void CGraphicEffect::Serialize(CArchive& ar)
{
    SerializeGraphicEffectRecord(ar);
}

void CGraphicEffect::WriteSWF(SwfFilterRecorder* recorder)
{
    // The id byte opens the record of each kind in this file; the base has nothing to add to it.
    recorder->PutByte(static_cast<unsigned char>(m_effectId));
}

CGraphicEffect* CGraphicEffect::Clone()
{
    // The base has no copy of its own; handing back the object itself would
    // let a copied list free it twice.
    return nullptr;
}

CString CGraphicEffect::GetIDString() const
{
    return m_idString;
}

CString CGraphicEffect::GetJSName() const
{
    return m_jsName;
}

CString CGraphicEffect::GetPresetString()
{
    return CString();
}

SurfaceFilter* CGraphicEffect::NewSurfaceFilterFromEffect()
{
    return nullptr;
}

bool CGraphicEffect::IsEffectEqual(CGraphicEffect* other)
{
    return false;
}

bool CGraphicEffect::IsValidEffect()
{
    return false;
}

CGraphicEffect* CGraphicEffect::BlendGraphicEffect(CGraphicEffect* other, float ratio)
{
    return nullptr;
}

CGraphicEffect* CGraphicEffect::CreateDummyGraphicEffect()
{
    return nullptr;
}

void CGraphicEffect::SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                                 const CString& text)
{
}

FilterScriptPlayer::Atom CGraphicEffect::CreateASFilter(FilterScriptPlayer* player)
{
    return 0;
}

// ---------------------------------------------------------------------------
// CDropShadowEffect

CDropShadowEffect::CDropShadowEffect()
    : CDropShadowEffect(kDropShadowEffectID, "$$$/IDS_GRAPHIC_EFFECT_DROPSHADOW=Drop Shadow")
{
}

CDropShadowEffect::CDropShadowEffect(GraphicEffectID id, const char* displayNameKey)
    : CGraphicEffect(id, displayNameKey), m_color(Rgba(0, 0, 0, 255))
{
}

void CDropShadowEffect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCDropShadowEffect(this);
}

void CDropShadowEffect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCDropShadowEffect(this);
}

void CDropShadowEffect::SetDistance(float value)
{
    // A value out of range is refused, not cut to the limit, and the old one stays. NaN fails both
    // comparisons and is refused as well. The other float setters below work the same way.
    if (value >= -255.0f && value <= 255.0f)
        m_distance = value;
}

void CDropShadowEffect::SetBlurX(float value)
{
    if (value >= 0.0f && value <= 255.0f)
        m_blurX = value;
}

void CDropShadowEffect::SetBlurY(float value)
{
    if (value >= 0.0f && value <= 255.0f)
        m_blurY = value;
}

void CDropShadowEffect::SetAngle(float value)
{
    // Radians, with both ends allowed. A negative or larger angle is not wrapped into the circle
    // but refused.
    if (value >= 0.0f && value <= kTwoPi)
        m_angle = value;
}

void CDropShadowEffect::SetQuality(int value)
{
    if (value >= 1 && value <= 3)
        m_quality = value;
}

void CDropShadowEffect::SetStrength(int value)
{
    // The cast folds two tests into one: a negative number becomes a huge unsigned one, -1 turning
    // into 4294967295, and fails the limit.
    if (static_cast<unsigned>(value) <= 25500u)
        m_strength = value;
}

void CDropShadowEffect::SerializeDropShadowRecord(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Saving writes the newest layout whatever schema the object was loaded from. The order
        // here must match case 4 below.
        ar << static_cast<uint8_t>(kDropShadowSchema);
        SerializeGraphicEffectRecord(ar);
        SerializeColor(ar, m_color);
        ar << m_distance << m_blurX << m_blurY << m_angle;
        SerializeFlag(ar, m_inner);
        SerializeFlag(ar, m_knockout);
        ar << m_quality << m_strength;
        SerializeFlag(ar, m_hideObject);
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CheckSchema(schema, kDropShadowSchema);
    switch (schema) {
    case 1:
    case 2:
        // The old layouts put the angle first and have one blur value, no strength and no hide
        // flag. Fields a schema lacks keep what the object already holds. Schema 2 adds the base
        // record and the quality at the end.
        ar >> m_angle;
        SerializeColor(ar, m_color);
        ar >> m_blurX >> m_distance;
        SerializeFlag(ar, m_inner);
        SerializeFlag(ar, m_knockout);
        if (schema == 2) {
            SerializeGraphicEffectRecord(ar);
            ar >> m_quality;
        }
        break;
    case 3:
    case 4:
        SerializeGraphicEffectRecord(ar);
        SerializeColor(ar, m_color);
        ar >> m_distance >> m_blurX >> m_blurY >> m_angle;
        SerializeFlag(ar, m_inner);
        SerializeFlag(ar, m_knockout);
        ar >> m_quality >> m_strength;
        // Schema 3 ends after the strength; reading a flag there would take four bytes from
        // whatever follows the record.
        if (schema == 4)
            SerializeFlag(ar, m_hideObject);
        break;
    default:
        break;
    }
}

void CDropShadowEffect::Serialize(CArchive& ar)
{
    SerializeDropShadowRecord(ar);
}

int32_t CDropShadowEffect::ToSwfFixed(float value)
{
    // 16.16 fixed point: 4.5 becomes 294912, or 0x00048000. A distance of -5 becomes -327680,
    // which the callers' cast to uint32_t turns into 0xfffb0000 with the same bits.
    return TruncToInt(value * 65536.0f);
}

uint16_t CDropShadowEffect::ToSwfFixed8(int strength)
{
    // A stored strength outside the setter's range (a damaged document)
    // would wrap in the 16-bit field.
    const int kept = strength < 0 ? 0 : strength > 25500 ? 25500 : strength;
    // 8.8 fixed point from percent: 100 gives 256 and 150 gives 384. Multiplying comes first, as
    // 150 / 100 would already lose the half. The top value 25500 gives 65280, which still fits 16
    // bits.
    return static_cast<uint16_t>(kept * 256 / 100);
}

void CDropShadowEffect::WriteSWF(SwfFilterRecorder* recorder)
{
    recorder->PutByte(static_cast<unsigned char>(m_effectId));
    recorder->PutColor(m_color, 1);
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurX)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurY)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_angle)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_distance)));
    recorder->PutWord(ToSwfFixed8(m_strength));
    // Three flags and five quality bits fill one byte. Neither inner nor knockout, the object
    // shown and quality 2 make 0010 0010, or 0x22.
    recorder->InitBits();
    recorder->PutBits(m_inner ? 1 : 0, 1);
    recorder->PutBits(m_knockout ? 1 : 0, 1);
    // The file stores the opposite of the member: 1 means the object itself is drawn as well.
    recorder->PutBits(m_hideObject ? 0 : 1, 1);
    recorder->PutBits(m_quality, 5);
    recorder->FlushBits();
}

void CDropShadowEffect::CopyDropShadowFields(CDropShadowEffect* to) const
{
    // A field added to this class belongs here, in DropShadowFieldsEqual, in the blend and in the
    // record; if it is left out here, clones silently carry the default.
    to->m_enabled = m_enabled;
    to->m_color = m_color;
    to->m_distance = m_distance;
    to->m_blurX = m_blurX;
    to->m_blurY = m_blurY;
    to->m_angle = m_angle;
    to->m_inner = m_inner;
    to->m_knockout = m_knockout;
    to->m_hideObject = m_hideObject;
    to->m_quality = m_quality;
    to->m_strength = m_strength;
}

CGraphicEffect* CDropShadowEffect::Clone()
{
    // m_effectId gives the copy its real kind. This also serves blur and glow, whose data lies
    // entirely in the drop shadow fields; the bevel overrides it for its two extra members.
    CDropShadowEffect* copy = NewOfKind<CDropShadowEffect>(m_effectId, &CGraphicEffect::GetCDropShadowEffectPtr);
    if (copy)
        CopyDropShadowFields(copy);
    return copy;
}

CString CDropShadowEffect::GetPresetString()
{
    PresetLine line("DropShadow");
    line.Flag("enabled", m_enabled);
    line.Number("blurX", m_blurX);
    line.Number("blurY", m_blurY);
    line.Integer("strength", m_strength);
    line.Text("quality", PresetQualityName(m_quality));
    line.Number("angle", PresetDegrees(m_angle));
    line.Number("distance", m_distance);
    line.Flag("knockout", m_knockout);
    line.Flag("inner", m_inner);
    line.Color("color", m_color);
    line.Flag("hideObject", m_hideObject);
    return line.End();
}

SurfaceFilter* CDropShadowEffect::NewSurfaceFilterFromEffect()
{
    // The engine gets the colour in its own packed order, the strength in the 8.8 form of the SWF
    // record and, as in that record, the hide flag reversed.
    return new DropShadowFilter(EngineColor(m_color), m_blurX, m_blurY, m_quality, m_angle, m_distance,
                                ToSwfFixed8(m_strength), m_inner, m_knockout, !m_hideObject);
}

bool CDropShadowEffect::DropShadowFieldsEqual(const CDropShadowEffect* o) const
{
    // Floats are compared exactly, so values that differ only by rounding count as different.
    // Comparing "all" covers the four colour channels at once.
    return m_enabled == o->m_enabled && m_color.all == o->m_color.all && m_distance == o->m_distance &&
           m_blurX == o->m_blurX && m_blurY == o->m_blurY && m_angle == o->m_angle && m_inner == o->m_inner &&
           m_knockout == o->m_knockout && m_hideObject == o->m_hideObject && m_quality == o->m_quality &&
           m_strength == o->m_strength;
}

bool CDropShadowEffect::IsEffectEqual(CGraphicEffect* other)
{
    const CDropShadowEffect* o = AsDropShadow(other);
    return o && o->m_effectId == m_effectId && DropShadowFieldsEqual(o);
}

void CDropShadowEffect::BlendDropShadowFields(const CDropShadowEffect* o, float ratio,
                                              CDropShadowEffect* result) const
{
    // The result runs from this effect at ratio 0 to the other at 1. The float fields keep their
    // fractions.
    result->m_color = BlendColor(m_color, o->m_color, ratio);
    result->m_blurX = m_blurX + (o->m_blurX - m_blurX) * ratio;
    result->m_blurY = m_blurY + (o->m_blurY - m_blurY) * ratio;
    result->m_distance = m_distance + (o->m_distance - m_distance) * ratio;
    result->m_angle = m_angle + (o->m_angle - m_angle) * ratio;
    const float start = static_cast<float>(m_strength), end = static_cast<float>(o->m_strength);
    // Strength is blended as a float and then cut: 100 to 250 at 0.25 is 137.5 and stores 137.
    result->m_strength = TruncToInt(start + (end - start) * ratio);
    const float q0 = static_cast<float>(m_quality), q1 = static_cast<float>(o->m_quality);
    // Quality moves in whole steps: from 1 to 3 it is still 1 at ratio 0.4, where the value is
    // 1.8, and becomes 2 at 0.5.
    result->m_quality = TruncToInt(q0 + (q1 - q0) * ratio);
    // Flags have no middle value, so these come from this effect at every ratio, even at 1.
    result->m_inner = m_inner;
    result->m_knockout = m_knockout;
    result->m_hideObject = m_hideObject;
    // One disabled side disables the blend throughout.
    result->m_enabled = m_enabled && o->m_enabled;
}

CGraphicEffect* CDropShadowEffect::BlendGraphicEffect(CGraphicEffect* other, float ratio)
{
    const CDropShadowEffect* o = AsDropShadow(other);
    if (!o || o->m_effectId != m_effectId)
        return nullptr;
    CDropShadowEffect* result = NewOfKind<CDropShadowEffect>(m_effectId, &CGraphicEffect::GetCDropShadowEffectPtr);
    if (result)
        BlendDropShadowFields(o, ratio, result);
    return result;
}

void CDropShadowEffect::SetNeutralDropShadowFields(CDropShadowEffect* result) const
{
    // The neutral version keeps colour, angle and quality and sets the amounts to 0, so blending
    // from it to this effect makes the filter grow from nothing without a change of colour or
    // direction.
    result->m_color = m_color;
    result->m_angle = m_angle;
    result->m_inner = m_inner;
    result->m_knockout = m_knockout;
    result->m_quality = m_quality;
    // Copied because a blend is enabled only when both sides are; this way the neutral side does
    // not switch the blend off.
    result->m_enabled = m_enabled;
    result->m_blurX = 0;
    result->m_blurY = 0;
    result->m_distance = 0;
    result->m_strength = 0;
}

CGraphicEffect* CDropShadowEffect::CreateDummyGraphicEffect()
{
    CDropShadowEffect* result = NewOfKind<CDropShadowEffect>(m_effectId, &CGraphicEffect::GetCDropShadowEffectPtr);
    if (result)
        SetNeutralDropShadowFields(result);
    return result;
}

void CDropShadowEffect::SetDropShadowProperty(int index, int intValue, double doubleValue, bool boolValue,
                                              SRGB color, const CString& text)
{
    // Numbers go through the setters, so that a script cannot store a value
    // the SWF record cannot hold; refused values leave the old one.
    switch (index) {
    case 0:
        SetStrength(intValue);
        break;
    case 1:
        SetBlurX(static_cast<float>(doubleValue));
        break;
    case 2:
        SetBlurY(static_cast<float>(doubleValue));
        break;
    case 3:
        SetDistance(static_cast<float>(doubleValue));
        break;
    case 4:
        // Scripts give degrees and the member holds radians: 45 becomes about 0.785. 360 becomes
        // 6.2831855, exactly the limit that SetAngle still accepts; a negative angle is refused
        // there.
        SetAngle(static_cast<float>(doubleValue) * kPi / 180.0f);
        break;
    case 9:
        m_knockout = boolValue;
        break;
    case 10:
        m_inner = boolValue;
        break;
    case 11:
        m_hideObject = boolValue;
        break;
    case 12:
        m_color = color;
        break;
    case 15:
        m_quality = QualityFromText(text);
        break;
    default:
        break;
    }
}

void CDropShadowEffect::SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                                    const CString& text)
{
    SetDropShadowProperty(index, intValue, doubleValue, boolValue, color, text);
}

FilterScriptPlayer::Atom CDropShadowEffect::CreateASFilter(FilterScriptPlayer* player)
{
    if (!player)
        return 0;
    // The script constructor takes its values by position, so the order is fixed. Slot 0 stays 0
    // and the 11 passed below counts only the values after it. Degrees replace radians, and
    // strength 100 becomes the factor 1.0.
    long long args[12] = {0,
                          player->DoubleToAtom(m_distance),
                          player->DoubleToAtom(RadiansToDegrees(m_angle)),
                          player->ColorToAtom(&m_color),
                          player->TransparencyToAtom(&m_color),
                          player->DoubleToAtom(m_blurX),
                          player->DoubleToAtom(m_blurY),
                          player->DoubleToAtom(m_strength / 100.0),
                          player->IntToAtom(m_quality),
                          FlagAtom(player, m_inner),
                          FlagAtom(player, m_knockout),
                          FlagAtom(player, m_hideObject)};
    return player->CreateASObject("kesto.filters.DropShadowFilter", 11, args);
}

// ---------------------------------------------------------------------------
// CBlurEffect

CBlurEffect::CBlurEffect() : CDropShadowEffect(kBlurEffectID, "$$$/IDS_GRAPHIC_EFFECT_BLUR=Blur")
{
    // The colour plays no part in a blur's SWF record, preset or comparison, but the drop shadow
    // record still stores it.
    m_color = Rgba(255, 255, 255, 255);
}

void CBlurEffect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCBlurEffect(this);
}

void CBlurEffect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCBlurEffect(this);
}

void CBlurEffect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(kBlurSchema);
        // A stored blur holds two schema bytes in a row, its own and that of the drop shadow
        // record inside it, and the two numbers change independently.
        SerializeDropShadowRecord(ar);
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CheckSchema(schema, kBlurSchema);
    switch (schema) {
    case 1:
        // Schema 1 still had a colour, which must be read to reach the blur values. Enabled state
        // and quality are not in it and keep their values.
        SerializeColor(ar, m_color);
        ar >> m_blurX >> m_blurY;
        break;
    case 2:
        // Schema 2 places the base record between the blur values and the quality; another order
        // would shift every later field.
        ar >> m_blurX >> m_blurY;
        SerializeGraphicEffectRecord(ar);
        ar >> m_quality;
        break;
    case 3:
        SerializeDropShadowRecord(ar);
        break;
    default:
        break;
    }
}

void CBlurEffect::WriteSWF(SwfFilterRecorder* recorder)
{
    recorder->PutByte(static_cast<unsigned char>(m_effectId));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurX)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurY)));
    // Here the quality comes first and three zero bits fill the byte: quality 2 gives 0001 0000,
    // or 0x10.
    recorder->InitBits();
    recorder->PutBits(m_quality, 5);
    recorder->PutBits(0, 3);
    recorder->FlushBits();
}

CString CBlurEffect::GetPresetString()
{
    PresetLine line("Blur");
    line.Flag("enabled", m_enabled);
    line.Number("blurX", m_blurX);
    line.Number("blurY", m_blurY);
    line.Text("quality", PresetQualityName(m_quality));
    return line.End();
}

SurfaceFilter* CBlurEffect::NewSurfaceFilterFromEffect()
{
    return new BlurFilter(m_blurX, m_blurY, m_quality);
}

bool CBlurEffect::IsEffectEqual(CGraphicEffect* other)
{
    const CDropShadowEffect* o = AsDropShadow(other);
    // Only what a blur uses is compared. Angle, distance, strength or colour can differ in the
    // inherited fields without making two blurs unequal.
    return o && o->GetEffectID() == m_effectId && o->IsEnabled() == m_enabled && o->GetBlurX() == m_blurX &&
           o->GetBlurY() == m_blurY && o->GetQuality() == m_quality;
}

FilterScriptPlayer::Atom CBlurEffect::CreateASFilter(FilterScriptPlayer* player)
{
    if (!player)
        return 0;
    // Slot 0 is left 0 as for the drop shadow, and 3 counts the values after it.
    long long args[4] = {0, player->DoubleToAtom(m_blurX), player->DoubleToAtom(m_blurY),
                         player->IntToAtom(m_quality)};
    return player->CreateASObject("kesto.filters.BlurFilter", 3, args);
}

// ---------------------------------------------------------------------------
// CGlowEffect

CGlowEffect::CGlowEffect() : CDropShadowEffect(kGlowEffectID, "$$$/IDS_GRAPHIC_EFFECT_GLOW=Glow")
{
    m_color = Rgba(255, 0, 0, 255);
}

void CGlowEffect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCGlowEffect(this);
}

void CGlowEffect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCGlowEffect(this);
}

void CGlowEffect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(kGlowSchema);
        SerializeDropShadowRecord(ar);
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CheckSchema(schema, kGlowSchema);
    switch (schema) {
    case 1:
    case 2:
        // Both old layouts hold a single blur value, read into m_blurX; m_blurY and the strength
        // keep what the object has. Schema 2 appends the base record and the quality.
        SerializeColor(ar, m_color);
        ar >> m_blurX;
        SerializeFlag(ar, m_inner);
        SerializeFlag(ar, m_knockout);
        if (schema == 2) {
            SerializeGraphicEffectRecord(ar);
            ar >> m_quality;
        }
        break;
    case 3:
        SerializeDropShadowRecord(ar);
        break;
    default:
        break;
    }
}

void CGlowEffect::WriteSWF(SwfFilterRecorder* recorder)
{
    recorder->PutByte(static_cast<unsigned char>(m_effectId));
    recorder->PutColor(m_color, 1);
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurX)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurY)));
    recorder->PutWord(ToSwfFixed8(m_strength));
    // The third bit is always 1, where the drop shadow writes its reversed hide flag. Knockout
    // without inner at quality 1 gives 0110 0001, or 0x61.
    recorder->InitBits();
    recorder->PutBits(m_inner ? 1 : 0, 1);
    recorder->PutBits(m_knockout ? 1 : 0, 1);
    recorder->PutBits(1, 1);
    recorder->PutBits(m_quality, 5);
    recorder->FlushBits();
}

CString CGlowEffect::GetPresetString()
{
    PresetLine line("Glow");
    line.Flag("enabled", m_enabled);
    line.Number("blurX", m_blurX);
    line.Number("blurY", m_blurY);
    line.Integer("strength", m_strength);
    line.Text("quality", PresetQualityName(m_quality));
    line.Flag("knockout", m_knockout);
    line.Flag("inner", m_inner);
    line.Color("color", m_color);
    return line.End();
}

SurfaceFilter* CGlowEffect::NewSurfaceFilterFromEffect()
{
    return new GlowFilter(EngineColor(m_color), m_blurX, m_blurY, m_quality, ToSwfFixed8(m_strength), m_inner,
                          m_knockout, true);
}

bool CGlowEffect::IsEffectEqual(CGraphicEffect* other)
{
    const CDropShadowEffect* o = AsDropShadow(other);
    // Angle, distance and the hide flag are left out, because a glow neither writes nor draws
    // them; they may still differ in the stored drop shadow record.
    return o && o->GetEffectID() == m_effectId && o->IsEnabled() == m_enabled &&
           o->GetColor().all == m_color.all && o->GetBlurX() == m_blurX && o->GetBlurY() == m_blurY &&
           o->GetInner() == m_inner && o->GetKnockout() == m_knockout && o->GetQuality() == m_quality &&
           o->GetStrength() == m_strength;
}

FilterScriptPlayer::Atom CGlowEffect::CreateASFilter(FilterScriptPlayer* player)
{
    if (!player)
        return 0;
    // Starts with the colour, since a glow has no distance or angle; 8 values follow the empty
    // slot 0.
    long long args[9] = {0,
                         player->ColorToAtom(&m_color),
                         player->TransparencyToAtom(&m_color),
                         player->DoubleToAtom(m_blurX),
                         player->DoubleToAtom(m_blurY),
                         player->DoubleToAtom(m_strength / 100.0),
                         player->IntToAtom(m_quality),
                         FlagAtom(player, m_inner),
                         FlagAtom(player, m_knockout)};
    return player->CreateASObject("kesto.filters.GlowFilter", 8, args);
}

// ---------------------------------------------------------------------------
// CBevelEffect

CBevelEffect::CBevelEffect()
    : CDropShadowEffect(kBevelEffectID, "$$$/IDS_GRAPHIC_EFFECT_BEVEL=Bevel"), m_highlightColor(Rgba(255, 255, 255, 255))
{
    // The shared constructor sets up a drop shadow; a bevel starts as the inner type, so
    // GetTypeIndex answers 0 for a new one.
    m_inner = true;
}

void CBevelEffect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCBevelEffect(this);
}

void CBevelEffect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCBevelEffect(this);
}

int CBevelEffect::GetTypeIndex() const
{
    // Inner is tested first, so a set full flag does not matter while inner is on.
    return m_inner ? 0 : m_full ? 2 : 1;
}

void CBevelEffect::SetFromTypeIndex(unsigned index)
{
    // Index 0 gives inner, 1 clears both flags for outer, and 2 or anything above gives full. Both
    // flags are set each time, so inner and full are never on together after this call.
    m_inner = index == 0;
    m_full = index > 1;
}

void CBevelEffect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(kBevelSchema);
        SerializeDropShadowRecord(ar);
        SerializeColor(ar, m_highlightColor);
        SerializeFlag(ar, m_full);
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CheckSchema(schema, kBevelSchema);
    // Only the current layout is read here. For an older schema nothing past the byte is taken
    // from the archive; FixBadSerialize knows the layout of schema 2.
    if (schema == 3) {
        SerializeDropShadowRecord(ar);
        SerializeColor(ar, m_highlightColor);
        SerializeFlag(ar, m_full);
    }
}

void CBevelEffect::FixBadSerialize(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    uint8_t schema = 0;
    ar >> schema;
    // A bevel newer than this reader cannot be skipped (its length is not
    // stored): reading on would take its fields for the next filter.
    CheckSchema(schema, kBevelSchema);
    // The flags are read as 32-bit numbers, the size they have in the archive. They start from the
    // members so that a schema with no branch below leaves all three as they were.
    int32_t inner = m_inner, knockout = m_knockout, full = m_full;
    if (schema == 2) {
        // The layout of schema 2 starts like the old drop shadow, without a nested schema byte,
        // and adds the base record, the quality and the bevel's own fields.
        ar >> m_angle;
        SerializeColor(ar, m_color);
        ar >> m_blurX >> m_distance >> inner >> knockout;
        SerializeGraphicEffectRecord(ar);
        ar >> m_quality;
        // This byte and the float further down have no member to go to, but they must be read, or
        // the highlight colour and the full flag would come from the wrong bytes.
        uint8_t ignoredByte = 0;
        ar >> ignoredByte;
        SerializeColor(ar, m_highlightColor);
        float ignoredFloat = 0;
        ar >> ignoredFloat >> full;
    } else if (schema == 3) {
        SerializeDropShadowRecord(ar);
        // The nested record has just replaced the two members. Without taking them over, the
        // assignments at the end would put back the flags from before the load.
        inner = m_inner;
        knockout = m_knockout;
        SerializeColor(ar, m_highlightColor);
        ar >> full;
    }
    // Any number but 0 counts as set, as in SerializeFlag.
    m_inner = inner != 0;
    m_knockout = knockout != 0;
    m_full = full != 0;
}

void CBevelEffect::WriteSWF(SwfFilterRecorder* recorder)
{
    recorder->PutByte(static_cast<unsigned char>(m_effectId));
    // The highlight colour goes before the shadow colour, which is the inherited m_color. The
    // engine filter and the script object get them in the same order.
    recorder->PutColor(m_highlightColor, 1);
    recorder->PutColor(m_color, 1);
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurX)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurY)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_angle)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_distance)));
    recorder->PutWord(ToSwfFixed8(m_strength));
    // Four flags leave four bits for the quality. A full bevel without knockout at quality 1 gives
    // 0011 0001, or 0x31.
    recorder->InitBits();
    recorder->PutBits(m_inner ? 1 : 0, 1);
    recorder->PutBits(m_knockout ? 1 : 0, 1);
    recorder->PutBits(1, 1);
    recorder->PutBits(m_full ? 1 : 0, 1);
    recorder->PutBits(m_quality, 4);
    recorder->FlushBits();
}

CGraphicEffect* CBevelEffect::Clone()
{
    CBevelEffect* copy = NewOfKind<CBevelEffect>(m_effectId, &CGraphicEffect::GetCBevelEffectPtr);
    if (copy) {
        // The shared helper knows only the drop shadow fields, so the highlight colour and the
        // full flag must be copied here.
        CopyDropShadowFields(copy);
        copy->m_highlightColor = m_highlightColor;
        copy->m_full = m_full;
    }
    return copy;
}

CString CBevelEffect::GetPresetString()
{
    PresetLine line("Bevel");
    line.Flag("enabled", m_enabled);
    line.Number("blurX", m_blurX);
    line.Number("blurY", m_blurY);
    line.Integer("strength", m_strength);
    line.Text("quality", PresetQualityName(m_quality));
    line.Number("angle", PresetDegrees(m_angle));
    line.Number("distance", m_distance);
    line.Flag("knockout", m_knockout);
    line.Text("type", TypeName(m_inner, m_full));
    line.Color("highlightColor", m_highlightColor);
    line.Color("shadowColor", m_color);
    return line.End();
}

SurfaceFilter* CBevelEffect::NewSurfaceFilterFromEffect()
{
    // The strength goes through ToSwfFixed8, so the engine filter gets the same limited 8.8 number
    // as the SWF record.
    return new BevelFilter(EngineColor(m_highlightColor), EngineColor(m_color), m_blurX, m_blurY, m_quality, m_angle,
                           m_distance, ToSwfFixed8(m_strength), m_inner, m_knockout, m_full, true);
}

bool CBevelEffect::IsEffectEqual(CGraphicEffect* other)
{
    const CBevelEffect* o = other ? other->GetCBevelEffectPtr() : nullptr;
    // The id is compared before the fields, and then both the inherited fields and the bevel's own
    // two must match.
    return o && o->m_effectId == m_effectId && DropShadowFieldsEqual(o) &&
           o->m_highlightColor.all == m_highlightColor.all && o->m_full == m_full;
}

CGraphicEffect* CBevelEffect::BlendGraphicEffect(CGraphicEffect* other, float ratio)
{
    const CBevelEffect* o = other ? other->GetCBevelEffectPtr() : nullptr;
    if (!o || o->m_effectId != m_effectId)
        return nullptr;
    CBevelEffect* result = NewOfKind<CBevelEffect>(m_effectId, &CGraphicEffect::GetCBevelEffectPtr);
    if (result) {
        BlendDropShadowFields(o, ratio, result);
        result->m_highlightColor = BlendColor(m_highlightColor, o->m_highlightColor, ratio);
        // Like the other flags, full is taken from this side at every ratio, so the type does not
        // change during a blend.
        result->m_full = m_full;
    }
    return result;
}

CGraphicEffect* CBevelEffect::CreateDummyGraphicEffect()
{
    CBevelEffect* result = NewOfKind<CBevelEffect>(m_effectId, &CGraphicEffect::GetCBevelEffectPtr);
    if (result) {
        SetNeutralDropShadowFields(result);
        // Colour and type are kept, so a blend with the neutral version changes only the amounts
        // that were set to 0.
        result->m_highlightColor = m_highlightColor;
        result->m_full = m_full;
    }
    return result;
}

void CBevelEffect::SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                               const CString& text)
{
    // The shared properties are handled first; the indexes below add the bevel's own. Index 13
    // sets the same member as the shared index 12, because the bevel's shadow colour is the
    // inherited colour.
    SetDropShadowProperty(index, intValue, doubleValue, boolValue, color, text);
    switch (index) {
    case 13:
        m_color = color;
        break;
    case 14:
        m_highlightColor = color;
        break;
    case 16:
        SetTypeFromText(text, m_inner, m_full);
        break;
    default:
        break;
    }
}

FilterScriptPlayer::Atom CBevelEffect::CreateASFilter(FilterScriptPlayer* player)
{
    if (!player)
        return 0;
    // Each colour is followed by its own transparency, highlight before shadow, and the type goes
    // as text in place of the inner flag. 12 values follow slot 0.
    long long args[13] = {0,
                          player->DoubleToAtom(m_distance),
                          player->DoubleToAtom(RadiansToDegrees(m_angle)),
                          player->ColorToAtom(&m_highlightColor),
                          player->TransparencyToAtom(&m_highlightColor),
                          player->ColorToAtom(&m_color),
                          player->TransparencyToAtom(&m_color),
                          player->DoubleToAtom(m_blurX),
                          player->DoubleToAtom(m_blurY),
                          player->DoubleToAtom(m_strength / 100.0),
                          player->IntToAtom(m_quality),
                          player->StringToAtom(TypeName(m_inner, m_full), true),
                          FlagAtom(player, m_knockout)};
    return player->CreateASObject("kesto.filters.BevelFilter", 12, args);
}

// ---------------------------------------------------------------------------

void GraphicEffectClassInit()
{
    // Registers the filter classes with the runtime, including the gradient and colour adjustment
    // kinds, which are implemented in files of their own. A new filter class needs its line here
    // as well.
    AfxClassInit(RUNTIME_CLASS(CGraphicEffect));
    AfxClassInit(RUNTIME_CLASS(CDropShadowEffect));
    AfxClassInit(RUNTIME_CLASS(CBlurEffect));
    AfxClassInit(RUNTIME_CLASS(CGlowEffect));
    AfxClassInit(RUNTIME_CLASS(CBevelEffect));
    AfxClassInit(RUNTIME_CLASS(CGradientGlowEffect));
    AfxClassInit(RUNTIME_CLASS(CGradientBevelEffect));
    AfxClassInit(RUNTIME_CLASS(CAdjustColorEffect));
}
