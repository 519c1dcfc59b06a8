/*
 * Implements glow and bevel filters whose colour comes from a list of stops, on top of the drop
 * shadow fields they inherit. The two kinds share most of the code: the bevel brings its own
 * defaults, schema wrapper and preset name, and shared methods tell the kinds apart through
 * m_effectId or GetDoBevel. m_stopCount governs the two parallel stop arrays; index checks, saving
 * and output all run up to it. Copies, blends and neutral versions are new objects from
 * NewGraphicEffect, and the result is null when that yields no gradient filter.
 */
#include "Geometry/GradientEffect.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "Geometry/FilterPresetText.h"
#include "Geometry/GraphicEffectList.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "playerengine/SurfaceFilters.h"

IMPLEMENT_DYNCREATE(CGradientGlowEffect, CDropShadowEffect)
IMPLEMENT_DYNCREATE(CGradientBevelEffect, CGradientGlowEffect)

using namespace graphiceffect;

namespace {

constexpr int kGradientGlowSchema = 1;
constexpr int kGradientBevelSchema = 1;

SRGB GradientStopRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    SRGB c;
    c.rgb.red = r;
    c.rgb.green = g;
    c.rgb.blue = b;
    c.rgb.alpha = a;
    return c;
}

CGradientGlowEffect* AsGradient(CGraphicEffect* e)
{
    // A null effect gives null. A gradient bevel inherits this getter and passes too, so
    // IsEffectEqual and BlendGraphicEffect still compare m_effectId afterwards.
    return e ? e->GetCGradientGlowEffectPtr() : nullptr;
}

CGradientGlowEffect* NewGradientOfKind(GraphicEffectID id)
{
    CGraphicEffect* made = NewGraphicEffect(id);
    // The factory answers a base pointer. An object that is no gradient filter is deleted here,
    // since the caller gets only null and could not free it; deleting null does nothing.
    CGradientGlowEffect* typed = AsGradient(made);
    if (!typed)
        delete made;
    return typed;
}

} // namespace

CGradientGlowEffect::CGradientGlowEffect()
    : CGradientGlowEffect(kGradientGlowEffectID, "$$$/IDS_GRAPHIC_EFFECT_GRADIENT_GLOW=Gradient Glow")
{
}

CGradientGlowEffect::CGradientGlowEffect(GraphicEffectID id, const char* displayNameKey)
    : CDropShadowEffect(id, displayNameKey)
{
    m_stopCount = 2;
    m_stopPosition[0] = 0;
    m_stopColor[0] = GradientStopRgba(255, 255, 255, 0);
    m_stopPosition[1] = 255;
    m_stopColor[1] = GradientStopRgba(0, 0, 0, 255);
}

void CGradientGlowEffect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCGradientGlowEffect(this);
}

void CGradientGlowEffect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCGradientGlowEffect(this);
}

void CGradientGlowEffect::SetPositionColor(int index, int position, SRGB color)
{
    // Only places in use can be set, so SetStopCount has to come first when stops are added; any
    // other index changes nothing.
    if (index >= 0 && index < m_stopCount) {
        m_stopPosition[index] = position;
        m_stopColor[index] = color;
    }
}

int CGradientGlowEffect::GetPosition(int index) const
{
    return index >= 0 && index < m_stopCount ? m_stopPosition[index] : -1;
}

SRGB CGradientGlowEffect::GetGradientColor(int index) const
{
    if (index >= 0 && index < m_stopCount)
        return m_stopColor[index];
    SRGB none;
    none.all = 0x00010101;
    return none;
}

void CGradientGlowEffect::SetStopCount(int count)
{
    // The arrays have kMaxStops places and the loops over stops run to this count without a check
    // of their own: 20 becomes 15 and -3 becomes 0.
    m_stopCount = std::clamp(count, 0, kMaxStops);
}

int CGradientGlowEffect::GetTypeIndex() const
{
    // Inner wins over full, so with both flags set the answer is still 0. The indexes are 0 inner,
    // 1 outer and 2 full, the same choice TypeName makes.
    return m_inner ? 0 : m_full ? 2 : 1;
}

void CGradientGlowEffect::SetFromTypeIndex(unsigned index)
{
    m_inner = index == 0;
    m_full = index > 1;
}

void CGradientGlowEffect::SerializeGradientRecord(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Each nested record starts with its own schema byte. The load branch below must read the
        // fields in exactly this order.
        ar << static_cast<uint8_t>(kGradientGlowSchema);
        SerializeDropShadowRecord(ar);
        ar << m_stopCount << m_gradientIndex;
        SerializeFlag(ar, m_full);
        for (int i = 0; i < m_stopCount; ++i) {
            ar << m_stopPosition[i];
            SerializeColor(ar, m_stopColor[i]);
        }
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CheckSchema(schema, kGradientGlowSchema);
    // CheckSchema refuses only newer numbers, so schema 0 gets this far; nothing more is read and
    // the object keeps its values.
    if (schema != 1)
        return;
    SerializeDropShadowRecord(ar);
    int32_t count = 0;
    ar >> count;
    // The stop arrays, the engine's colour ramp and the SWF colour count
    // have room for 15 stops; a longer gradient is refused, not cut, since
    // its extra stops would be read as the fields that follow.
    if (count < 0 || count > kMaxStops)
        AfxThrowArchiveException(CArchiveException::genericException, nullptr);
    ar >> m_gradientIndex;
    SerializeFlag(ar, m_full);
    // Stops are read into local arrays first: if the archive throws part way, the count and the
    // stops of the object still match each other. The locals start at 0 and are copied whole, so
    // places past the count end up 0.
    int32_t positions[kMaxStops] = {};
    SRGB colors[kMaxStops] = {};
    for (int i = 0; i < count; ++i) {
        ar >> positions[i];
        SerializeColor(ar, colors[i]);
    }
    m_stopCount = count;
    std::copy(positions, positions + kMaxStops, m_stopPosition);
    std::copy(colors, colors + kMaxStops, m_stopColor);
}

void CGradientGlowEffect::Serialize(CArchive& ar)
{
    SerializeGradientRecord(ar);
}

void CGradientGlowEffect::WriteSWF(SwfFilterRecorder* recorder)
{
    recorder->PutByte(static_cast<unsigned char>(m_effectId));
    // The count comes first, then all colours, then all positions, not pairs. The default glow
    // gives 2, then ff ff ff 00 and 00 00 00 ff, then 00 ff.
    recorder->PutByte(static_cast<unsigned char>(m_stopCount));
    for (int i = 0; i < m_stopCount; ++i)
        recorder->PutColor(m_stopColor[i], 1);
    for (int i = 0; i < m_stopCount; ++i)
        recorder->PutByte(static_cast<unsigned char>(m_stopPosition[i]));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurX)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_blurY)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_angle)));
    recorder->PutDWord(static_cast<uint32_t>(ToSwfFixed(m_distance)));
    recorder->PutWord(ToSwfFixed8(m_strength));
    // Flags and quality share one byte, highest bit first. The full flag takes a bit, so quality
    // has 4 where the drop shadow gives it 5. Inner without knockout or full at quality 3 is 1010
    // 0011, or 0xa3.
    recorder->InitBits();
    recorder->PutBits(m_inner ? 1 : 0, 1);
    recorder->PutBits(m_knockout ? 1 : 0, 1);
    recorder->PutBits(1, 1);
    recorder->PutBits(m_full ? 1 : 0, 1);
    recorder->PutBits(m_quality, 4);
    recorder->FlushBits();
}

void CGradientGlowEffect::CopyGradientFields(CGradientGlowEffect* to) const
{
    to->m_full = m_full;
    to->m_stopCount = m_stopCount;
    to->m_gradientIndex = m_gradientIndex;
    std::copy(m_stopPosition, m_stopPosition + kMaxStops, to->m_stopPosition);
    std::copy(m_stopColor, m_stopColor + kMaxStops, to->m_stopColor);
}

CGraphicEffect* CGradientGlowEffect::Clone()
{
    // m_effectId picks the class of the copy, so a gradient bevel clones to a gradient bevel
    // without an override.
    CGradientGlowEffect* copy = NewGradientOfKind(m_effectId);
    if (copy) {
        CopyDropShadowFields(copy);
        CopyGradientFields(copy);
    }
    return copy;
}

namespace {

CString StopList(const CGradientGlowEffect& e)
{
    // The default gradient glow gives "[#ffffff00:0], [#000000ff:255]"; without stops the text is
    // empty.
    CString out;
    for (int i = 0; i < e.GetStopCount(); ++i) {
        if (i > 0)
            out += u", ";
        out += u"[";
        out += GetColorString(e.GetGradientColor(i));
        out += u":";
        out += CString(std::to_string(e.GetPosition(i)).c_str());
        out += u"]";
    }
    return out;
}

CString GradientPresetLine(CGradientGlowEffect& e, const char* kindName, bool enabled)
{
    PresetLine line(kindName);
    line.Flag("enabled", enabled);
    line.Number("blurX", e.GetBlurX());
    line.Number("blurY", e.GetBlurY());
    line.Integer("strength", e.GetStrength());
    line.Text("quality", PresetQualityName(e.GetQuality()));
    line.Number("angle", PresetDegrees(e.GetAngle()));
    line.Number("distance", e.GetDistance());
    line.Flag("knockout", e.GetKnockout());
    line.Text("type", TypeName(e.GetInner(), e.GetFull()));
    line.Text("colors", StopList(e));
    return line.End();
}

} // namespace

CString CGradientGlowEffect::GetPresetString()
{
    return GradientPresetLine(*this, "GradientGlow", m_enabled);
}

SurfaceFilter* CGradientGlowEffect::NewSurfaceFilterFromEffect()
{
    GradColorRamp ramp{};
    ramp.count = static_cast<uint8_t>(m_stopCount);
    for (int i = 0; i < m_stopCount; ++i) {
        ramp.ratio[i] = static_cast<uint8_t>(m_stopPosition[i]);
        ramp.color[i].all = EngineColor(m_stopColor[i]);
    }
    // GetDoBevel is virtual and tells the engine filter whether to draw a glow or a bevel, so this
    // one method serves both classes.
    return new GradientGlowAndBevelFilter(ramp, m_blurX, m_blurY, m_quality, m_angle, m_distance,
                                          ToSwfFixed8(m_strength), m_inner, GetDoBevel(), m_knockout, m_full, true);
}

bool CGradientGlowEffect::IsEffectEqual(CGraphicEffect* other)
{
    const CGradientGlowEffect* o = AsGradient(other);
    // Equal counts are required before the loop, so it reads only places in use on both sides.
    // m_gradientIndex is not compared: effects that differ only there are equal.
    if (!o || o->m_effectId != m_effectId || !DropShadowFieldsEqual(o) || o->m_stopCount != m_stopCount ||
        o->m_full != m_full)
        return false;
    for (int i = 0; i < m_stopCount; ++i)
        if (o->m_stopPosition[i] != m_stopPosition[i] || o->m_stopColor[i].all != m_stopColor[i].all)
            return false;
    return true;
}

CGraphicEffect* CGradientGlowEffect::BlendGraphicEffect(CGraphicEffect* other, float ratio)
{
    const CGradientGlowEffect* o = AsGradient(other);
    if (!o || o->m_effectId != m_effectId)
        return nullptr;
    CGradientGlowEffect* result = NewGradientOfKind(m_effectId);
    if (!result)
        return nullptr;
    BlendDropShadowFields(o, ratio, result);
    result->m_gradientIndex = m_gradientIndex;
    result->m_full = m_full;
    const int count = std::max(m_stopCount, o->m_stopCount);
    result->m_stopCount = count;
    for (int i = 0; i < count; ++i) {
        // The shorter gradient repeats its last stop; a gradient without
        // stops takes the other side's.
        const CGradientGlowEffect* from = m_stopCount > 0 ? this : o;
        const CGradientGlowEffect* to = o->m_stopCount > 0 ? o : this;
        // With two stops on the first side and three on the second, step 2 pairs stop 1 of the
        // first with stop 2 of the second.
        const int s = std::clamp(i, 0, std::max(from->m_stopCount - 1, 0));
        const int e = std::clamp(i, 0, std::max(to->m_stopCount - 1, 0));
        const int32_t p0 = from->m_stopPosition[s];
        const int32_t p1 = to->m_stopPosition[e];
        const SRGB c0 = from->m_stopColor[s];
        const SRGB c1 = to->m_stopColor[e];
        result->m_stopColor[i] = BlendColor(c0, c1, ratio);
        const float f0 = static_cast<float>(p0), f1 = static_cast<float>(p1);
        // The fraction is cut, not rounded: halfway from 255 to 128 is 191.5 and stores 191.
        result->m_stopPosition[i] = TruncToInt(f0 + (f1 - f0) * ratio);
    }
    return result;
}

CGraphicEffect* CGradientGlowEffect::CreateDummyGraphicEffect()
{
    CGradientGlowEffect* result = NewGradientOfKind(m_effectId);
    if (result) {
        SetNeutralDropShadowFields(result);
        // The stops are kept as they are, so a blend between this effect and its neutral version
        // changes blur, distance and strength but leaves the gradient alone.
        CopyGradientFields(result);
    }
    return result;
}

void CGradientGlowEffect::SetProperty(int index, int intValue, double doubleValue, bool boolValue, SRGB color,
                                      const CString& text)
{
    // Through the base, index 10 changes the inner flag alone; index 16 sets inner and full
    // together from a type name, and an unknown name leaves both.
    SetDropShadowProperty(index, intValue, doubleValue, boolValue, color, text);
    if (index == 16)
        SetTypeFromText(text, m_inner, m_full);
}

FilterScriptPlayer::Atom CGradientGlowEffect::CreateASFilter(FilterScriptPlayer* player)
{
    if (!player)
        return 0;
    // Slot 0 of each list stays 0 and stop i goes to slot i + 1, hence one place more than
    // kMaxStops. The count passed on below does not include slot 0.
    long long colors[kMaxStops + 1] = {}, alphas[kMaxStops + 1] = {}, ratios[kMaxStops + 1] = {};
    for (int i = 0; i < m_stopCount; ++i) {
        colors[i + 1] = player->ColorToAtom(&m_stopColor[i]);
        alphas[i + 1] = player->TransparencyToAtom(&m_stopColor[i]);
        ratios[i + 1] = player->IntToAtom(m_stopPosition[i]);
    }
    // The values are positional, so their order must not change; slot 0 is again left 0 and 11
    // counts the values after it. The angle goes out in degrees and strength as a factor, 100
    // becoming 1.0.
    long long args[12] = {0,
                          player->DoubleToAtom(m_distance),
                          player->DoubleToAtom(RadiansToDegrees(m_angle)),
                          player->CreateASObject("Array", m_stopCount, colors),
                          player->CreateASObject("Array", m_stopCount, alphas),
                          player->CreateASObject("Array", m_stopCount, ratios),
                          player->DoubleToAtom(m_blurX),
                          player->DoubleToAtom(m_blurY),
                          player->DoubleToAtom(m_strength / 100.0),
                          player->IntToAtom(m_quality),
                          player->StringToAtom(TypeName(m_inner, m_full), true),
                          m_knockout ? player->TrueAtom() : player->FalseAtom()};
    const char* className =
        m_effectId == kGradientBevelEffectID ? "kesto.filters.GradientBevelFilter" : "kesto.filters.GradientGlowFilter";
    return player->CreateASObject(className, 11, args);
}

int CGradientGlowEffect::GetColorsAsStrings(CString& alphas, CString& colors, CString& ratios) const
{
    std::string a = "[", c = "[", r = "[";
    for (int i = 0; i < m_stopCount; ++i) {
        if (i > 0) {
            a += ", ";
            c += ", ";
            r += ", ";
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "0x%02x%02x%02x", m_stopColor[i].rgb.red, m_stopColor[i].rgb.green,
                      m_stopColor[i].rgb.blue);
        // The colour must be appended now, because the alpha text reuses the buffer.
        c += buffer;
        char* end = std::to_chars(buffer, buffer + sizeof buffer, m_stopColor[i].rgb.alpha / 255.0,
                                  std::chars_format::fixed, 2)
                        .ptr;
        // to_chars writes no terminating zero, so the text is appended by its end pointer. Alpha
        // 128 is 128 / 255 = 0.50196 and gives "0.50".
        a.append(buffer, end);
        r += std::to_string(m_stopPosition[i]);
    }
    alphas = CString((a + "]").c_str());
    colors = CString((c + "]").c_str());
    ratios = CString((r + "]").c_str());
    return m_stopCount;
}

// ---------------------------------------------------------------------------
// CGradientBevelEffect

CGradientBevelEffect::CGradientBevelEffect()
    : CGradientGlowEffect(kGradientBevelEffectID, "$$$/IDS_GRAPHIC_EFFECT_GRADIENT_BEVEL=Gradient Bevel")
{
    // The glow constructor has already set two stops; the lines below overwrite both and add the
    // third.
    m_inner = true;
    m_stopCount = 3;
    m_stopPosition[0] = 0;
    m_stopColor[0] = GradientStopRgba(255, 255, 255, 255);
    m_stopPosition[1] = 128;
    m_stopColor[1] = GradientStopRgba(255, 0, 0, 0);
    m_stopPosition[2] = 255;
    m_stopColor[2] = GradientStopRgba(0, 0, 0, 255);
}

void CGradientBevelEffect::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCGradientBevelEffect(this);
}

void CGradientBevelEffect::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCGradientBevelEffect(this);
}

void CGradientBevelEffect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The bevel wraps the gradient record in one more schema byte. A stored bevel therefore
        // begins with 1, 1, 4, 1: bevel, gradient, drop shadow and base record.
        ar << static_cast<uint8_t>(kGradientBevelSchema);
        SerializeGradientRecord(ar);
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CheckSchema(schema, kGradientBevelSchema);
    if (schema == 1)
        SerializeGradientRecord(ar);
}

CString CGradientBevelEffect::GetPresetString()
{
    // The kind name is all that differs from the glow's line.
    return GradientPresetLine(*this, "GradientBevel", m_enabled);
}
