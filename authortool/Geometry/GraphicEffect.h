// Filters: the bitmap effects an instance carries in its filter list.
//
// Class tree (each with its base):
//   CGraphicEffect                        the base; no list holds it alone
//     CDropShadowEffect                   kind 0
//       CBlurEffect                       kind 1
//       CGlowEffect                       kind 2
//       CBevelEffect                      kind 3
//       CGradientGlowEffect               kind 4 (GradientEffect.h)
//         CGradientBevelEffect            kind 7
//     CAdjustColorEffect                  kind 6 (AdjustColorEffect.h)
// Kind 5 names no filter. The kind numbers are the SWF filter ids.
//
// Every filter keeps its parameters with fixed defaults and takes new values
// only within fixed ranges (the setters refuse anything else, NaN included,
// leaving the old value; they never clamp). It stores itself in the binary
// document, writes its SWF FILTER record, builds the player engine's surface
// filter and the live stage's script filter object, compares, copies,
// blends towards another filter of its kind and makes the neutral filter of
// its kind. Operations that return a filter or an engine object return a new
// object that the caller owns, or null.
//
// Units: blur and distance in pixels, angle in radians (0 to 2 pi), strength
// in percent as an integer (100 is a strength of 1.0, at most 25500),
// quality the number of blur passes (1 low, 2 medium, 3 high).
//
// Binary records start with a schema byte. All schemas of these classes
// belong to document version 8 and later, so a record is always written in
// its newest schema; reading takes the fields of the schema found and raises
// the archive exception of cause 3 for a schema newer than the class knows.
#pragma once

#include <cstdint>
#include <vector>

#include "ksadocmodel/src/Visitor.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CArchive;
class SurfaceFilter;

enum GraphicEffectID : int32_t {
    kDropShadowEffectID = 0,
    kBlurEffectID = 1,
    kGlowEffectID = 2,
    kBevelEffectID = 3,
    kGradientGlowEffectID = 4,
    kNoEffectID = 5,
    kAdjustColorEffectID = 6,
    kGradientBevelEffectID = 7,
};

// The SWF writer's operations that a filter record uses (little-endian
// integers, colours red, green, blue and alpha when asked, bits from the
// most significant free bit of a fresh byte).
class SwfFilterRecorder
{
public:
    virtual ~SwfFilterRecorder() = default;
    virtual void PutByte(unsigned char value) = 0;
    virtual void PutWord(unsigned short value) = 0;
    virtual void PutDWord(unsigned int value) = 0;
    virtual void PutColor(SRGB color, signed char withAlpha) = 0;
    virtual void InitBits() = 0;
    // The low `count` bits of `value`; a count of 0 or less writes nothing.
    virtual void PutBits(int value, int count) = 0;
    virtual void FlushBits() = 0;
};

// A filter recorder into memory.
class SwfFilterBytes : public SwfFilterRecorder
{
public:
    void PutByte(unsigned char value) override;
    void PutWord(unsigned short value) override;
    void PutDWord(unsigned int value) override;
    void PutColor(SRGB color, signed char withAlpha) override;
    void InitBits() override;
    void PutBits(int value, int count) override;
    void FlushBits() override;

    std::vector<uint8_t> bytes;

private:
    int m_bitBuffer = 0;
    int m_bitsFree = 8;
};

// The live stage's player as the filters use it: script values made from
// numbers, colours and texts, and objects of a script class built from such
// values. A script value is a 64-bit player atom.
class FilterScriptPlayer
{
public:
    using Atom = int64_t;
    virtual ~FilterScriptPlayer() = default;
    // `arguments` holds one empty slot, then `count` arguments.
    virtual Atom CreateASObject(const char* className, long count, long long* arguments) = 0;
    virtual Atom DoubleToAtom(double value) = 0;
    virtual Atom IntToAtom(long value) = 0;
    // The number red << 16 | green << 8 | blue.
    virtual Atom ColorToAtom(SRGB* color) = 0;
    // The number alpha / 255.
    virtual Atom TransparencyToAtom(SRGB* color) = 0;
    virtual Atom StringToAtom(const char* text, bool intern) = 0;
    virtual Atom TrueAtom() = 0;
    virtual Atom FalseAtom() = 0;
};

class CGraphicEffect : public ksadocmodel::VisitableObject
{
    DECLARE_DYNCREATE(CGraphicEffect)
public:
    // A base filter (made only by dynamic creation): kind 5, enabled.
    CGraphicEffect();
    ~CGraphicEffect() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CGraphicEffect* GetCGraphicEffectPtr() override { return this; }
    using IAcceptVisitor::GetCGraphicEffectPtr;

    void Serialize(CArchive& ar) override;
    // The base writes the kind byte only.
    virtual void WriteSWF(SwfFilterRecorder* recorder);
    // A copy of the same kind (made by the factory); the base has none and
    // answers null.
    virtual CGraphicEffect* Clone();
    virtual CString GetIDString() const;
    virtual CString GetJSName() const;
    // The filter's line of a preset file (empty for the base).
    virtual CString GetPresetString();
    virtual SurfaceFilter* NewSurfaceFilterFromEffect();
    virtual bool IsEffectEqual(CGraphicEffect* other);
    virtual bool IsValidEffect();
    // The filter `ratio` of the way from this one (0) to `other` (1); null
    // for a null partner or one of another kind.
    virtual CGraphicEffect* BlendGraphicEffect(CGraphicEffect* other, float ratio);
    // The filter of the same kind with no visible effect, to tween against.
    virtual CGraphicEffect* CreateDummyGraphicEffect();
    // Sets one property by its index among the script property names
    // (0 "strength" ... 16 "type"); see the classes.
    virtual void SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                             const CString& text);
    // A new script filter object in the live stage (0 for the base).
    virtual FilterScriptPlayer::Atom CreateASFilter(FilterScriptPlayer* player);

    GraphicEffectID GetEffectID() const { return m_effectId; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

protected:
    CGraphicEffect(GraphicEffectID id, const char* displayNameKey);
    // The base record: schema byte (1), then the enabled flag.
    void SerializeGraphicEffectRecord(CArchive& ar);

    CString m_idString;
    CString m_jsName;
    GraphicEffectID m_effectId = kNoEffectID;
    bool m_enabled = true;
};

class CDropShadowEffect : public CGraphicEffect
{
    DECLARE_DYNCREATE(CDropShadowEffect)
public:
    CDropShadowEffect();

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CDropShadowEffect* GetCDropShadowEffectPtr() override { return this; }
    using IAcceptVisitor::GetCDropShadowEffectPtr;

    void Serialize(CArchive& ar) override;
    void WriteSWF(SwfFilterRecorder* recorder) override;
    CGraphicEffect* Clone() override;
    CString GetPresetString() override;
    SurfaceFilter* NewSurfaceFilterFromEffect() override;
    bool IsEffectEqual(CGraphicEffect* other) override;
    bool IsValidEffect() override { return true; }
    CGraphicEffect* BlendGraphicEffect(CGraphicEffect* other, float ratio) override;
    CGraphicEffect* CreateDummyGraphicEffect() override;
    void SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                     const CString& text) override;
    FilterScriptPlayer::Atom CreateASFilter(FilterScriptPlayer* player) override;

    // Ranges, both ends included: distance -255..255, blur 0..255, angle
    // 0..2 pi (single precision), quality 1..3, strength 0..25500.
    void SetDistance(float value);
    void SetBlurX(float value);
    void SetBlurY(float value);
    void SetAngle(float value);
    void SetQuality(int value);
    void SetStrength(int value);

    SRGB GetColor() const { return m_color; }
    void SetColor(SRGB color) { m_color = color; }
    float GetDistance() const { return m_distance; }
    float GetBlurX() const { return m_blurX; }
    float GetBlurY() const { return m_blurY; }
    float GetAngle() const { return m_angle; }
    bool GetInner() const { return m_inner; }
    void SetInner(bool on) { m_inner = on; }
    bool GetKnockout() const { return m_knockout; }
    void SetKnockout(bool on) { m_knockout = on; }
    bool GetHideObject() const { return m_hideObject; }
    void SetHideObject(bool on) { m_hideObject = on; }
    int GetQuality() const { return m_quality; }
    int GetStrength() const { return m_strength; }

    // The drop shadow record (with its own schema byte), which the other
    // classes of the family write inside their own.
    void SerializeDropShadowRecord(CArchive& ar);

protected:
    CDropShadowEffect(GraphicEffectID id, const char* displayNameKey);
    // Copies every field of the drop shadow family into `to`.
    void CopyDropShadowFields(CDropShadowEffect* to) const;
    // The drop shadow part of blending into `result` (same kind).
    void BlendDropShadowFields(const CDropShadowEffect* other, float ratio, CDropShadowEffect* result) const;
    // The neutral values: colour, angle, flags, quality and enabled kept.
    void SetNeutralDropShadowFields(CDropShadowEffect* result) const;
    bool DropShadowFieldsEqual(const CDropShadowEffect* other) const;
    // The drop shadow rows of the property table (0 to 4, 9 to 12, 15).
    void SetDropShadowProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                               const CString& text);
    // The SWF FIXED and FIXED8 forms.
    static int32_t ToSwfFixed(float value);
    static uint16_t ToSwfFixed8(int strength);

    SRGB m_color;
    float m_distance = 4.0f;
    float m_blurX = 4.0f;
    float m_blurY = 4.0f;
    float m_angle = 0.7853982f;
    bool m_inner = false;
    bool m_knockout = false;
    bool m_hideObject = false;
    int32_t m_quality = 1;
    int32_t m_strength = 100;
};

class CBlurEffect : public CDropShadowEffect
{
    DECLARE_DYNCREATE(CBlurEffect)
public:
    CBlurEffect();

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CBlurEffect* GetCBlurEffectPtr() override { return this; }
    using IAcceptVisitor::GetCBlurEffectPtr;

    // Copies, blending, the neutral filter and the property table are the
    // drop shadow's.
    void Serialize(CArchive& ar) override;
    void WriteSWF(SwfFilterRecorder* recorder) override;
    CString GetPresetString() override;
    SurfaceFilter* NewSurfaceFilterFromEffect() override;
    bool IsEffectEqual(CGraphicEffect* other) override;
    FilterScriptPlayer::Atom CreateASFilter(FilterScriptPlayer* player) override;
};

class CGlowEffect : public CDropShadowEffect
{
    DECLARE_DYNCREATE(CGlowEffect)
public:
    CGlowEffect();

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CGlowEffect* GetCGlowEffectPtr() override { return this; }
    using IAcceptVisitor::GetCGlowEffectPtr;

    // Copies, blending, the neutral filter and the property table are the
    // drop shadow's.
    void Serialize(CArchive& ar) override;
    void WriteSWF(SwfFilterRecorder* recorder) override;
    CString GetPresetString() override;
    SurfaceFilter* NewSurfaceFilterFromEffect() override;
    bool IsEffectEqual(CGraphicEffect* other) override;
    FilterScriptPlayer::Atom CreateASFilter(FilterScriptPlayer* player) override;
};

// The bevel's type lives in two flags: GetTypeIndex() is 0 (inner) when
// inner is set, else 2 (full) when full is set, else 1 (outer).
class CBevelEffect : public CDropShadowEffect
{
    DECLARE_DYNCREATE(CBevelEffect)
public:
    CBevelEffect();

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CBevelEffect* GetCBevelEffectPtr() override { return this; }
    using IAcceptVisitor::GetCBevelEffectPtr;

    // Reads schema 3 only (older bevels come through FixBadSerialize).
    void Serialize(CArchive& ar) override;
    void WriteSWF(SwfFilterRecorder* recorder) override;
    CGraphicEffect* Clone() override;
    CString GetPresetString() override;
    SurfaceFilter* NewSurfaceFilterFromEffect() override;
    bool IsEffectEqual(CGraphicEffect* other) override;
    CGraphicEffect* BlendGraphicEffect(CGraphicEffect* other, float ratio) override;
    CGraphicEffect* CreateDummyGraphicEffect() override;
    void SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                     const CString& text) override;
    FilterScriptPlayer::Atom CreateASFilter(FilterScriptPlayer* player) override;

    // The list reader's bevel reader: schema 2 (the old form) or 3; reads
    // only.
    void FixBadSerialize(CArchive& ar);

    int GetTypeIndex() const;
    void SetFromTypeIndex(unsigned index);
    SRGB GetHighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(SRGB color) { m_highlightColor = color; }
    bool GetFull() const { return m_full; }
    void SetFull(bool on) { m_full = on; }

protected:
    SRGB m_highlightColor;
    bool m_full = false;
};

// Shared by the filter sources.
namespace graphiceffect {

// Raises the archive exception of cause 3 when `schema` is above `newest`.
void CheckSchema(int schema, int newest);
// The colour record: red, green, blue, alpha bytes.
void SerializeColor(CArchive& ar, SRGB& color);
// A flag as a 32-bit integer: written 0 or 1, read true when not 0.
void SerializeFlag(CArchive& ar, bool& flag);
// float -> int toward zero, saturating; NaN gives 0.
int32_t TruncToInt(float value);
// One colour channel blended: start + (int)((end - start) * ratio), kept
// to 8 bits.
uint8_t BlendChannel(uint8_t start, uint8_t end, float ratio);
SRGB BlendColor(SRGB start, SRGB end, float ratio);
// The engine form of a colour: alpha << 24 | red << 16 | green << 8 | blue.
uint32_t EngineColor(SRGB color);
// Radians to degrees as the live stage takes them.
double RadiansToDegrees(float radians);
// "inner", "full" or "outer" from the two type flags.
const char* TypeName(bool inner, bool full);
// Sets the type flags from "inner", "outer" or "full" (case-insensitive);
// any other text changes nothing.
void SetTypeFromText(const CString& text, bool& inner, bool& full);

} // namespace graphiceffect

// Start-up: registers the filter classes for dynamic creation.
void GraphicEffectClassInit();
