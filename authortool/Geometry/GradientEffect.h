// The gradient filters: a glow or bevel coloured by a gradient of up to 15
// stops instead of one colour. They hold everything a drop shadow holds
// (its colour is stored but not drawn); the type lives in the two flags
// inner and full as for the bevel.
//
// Stops: stopCount (0 to 15) places in use, each a position (ratio, 0 to
// 255) and a colour with alpha; places past the count hold 0.
#pragma once

#include "Geometry/GraphicEffect.h"

namespace AnimationCore::DataTypes {
class BasicColorGradient;
}

class CGradientGlowEffect : public CDropShadowEffect
{
    DECLARE_DYNCREATE(CGradientGlowEffect)
public:
    static constexpr int kMaxStops = 15;

    // Kind 4: two stops, white with alpha 0 at 0 and opaque black at 255.
    CGradientGlowEffect();

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CGradientGlowEffect* GetCGradientGlowEffectPtr() override { return this; }
    using IAcceptVisitor::GetCGradientGlowEffectPtr;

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
    virtual bool GetDoBevel() const { return false; }

    // Sets stop `index` when it is below the count.
    void SetPositionColor(int index, int position, SRGB color);
    // -1 past the count.
    int GetPosition(int index) const;
    // 0x00010101 past the count.
    SRGB GetGradientColor(int index) const;
    int GetStopCount() const { return m_stopCount; }
    // Counts outside 0 to 15 are cut to that range.
    void SetStopCount(int count);
    int GetGradientIndex() const { return m_gradientIndex; }
    void SetGradientIndex(int index) { m_gradientIndex = index; }
    int GetTypeIndex() const;
    void SetFromTypeIndex(unsigned index);
    bool GetFull() const { return m_full; }
    void SetFull(bool on) { m_full = on; }

    // The motion model's gradient form: one colour and one position per
    // stop. Reading keeps at most 15 stops.
    void GetGradientAsAnimCoreGradient(AnimationCore::DataTypes::BasicColorGradient& gradient) const;
    void SetGradientFromAnimCoreGradient(const AnimationCore::DataTypes::BasicColorGradient& gradient);

    // Script list texts "[a, b]" of the stops' alphas (alpha / 255), colours
    // ("0x" and six lower-case hexadecimal digits) and ratios; answers the
    // stop count.
    int GetColorsAsStrings(CString& alphas, CString& colors, CString& ratios) const;

    // The gradient glow record (with its own schema byte).
    void SerializeGradientRecord(CArchive& ar);

protected:
    CGradientGlowEffect(GraphicEffectID id, const char* displayNameKey);
    void CopyGradientFields(CGradientGlowEffect* to) const;

    int32_t m_stopCount = 0;
    int32_t m_gradientIndex = 0;
    int32_t m_stopPosition[kMaxStops] = {};
    SRGB m_stopColor[kMaxStops] = {};
    bool m_full = false;
};

// Kind 7: inner; three stops, opaque white at 0, red with alpha 0 at 128,
// opaque black at 255.
class CGradientBevelEffect : public CGradientGlowEffect
{
    DECLARE_DYNCREATE(CGradientBevelEffect)
public:
    CGradientBevelEffect();

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CGradientBevelEffect* GetCGradientBevelEffectPtr() override { return this; }
    using IAcceptVisitor::GetCGradientBevelEffectPtr;

    void Serialize(CArchive& ar) override;
    CString GetPresetString() override;
    bool GetDoBevel() const override { return true; }
};
