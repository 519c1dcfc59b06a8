/*
 * Converts between the toolkit's floating-point colour and the byte colour word of a definition.
 * The constructor rounds each component and stores the result through SetRGB, while ToColorRGBA
 * scales the bytes back, so a byte passed out and in again keeps its value. SetAlpha uses the
 * truncating conversion instead, so the same input can give a byte one lower there.
 */
#include "ColorManagement/TarvelColorDef.h"

#include <cmath>

namespace {

// v within 0 to 1 (not-a-number as 0), times 255, rounded half up.
uint8_t TarvelRoundComponent(float v)
{
    const double d = std::isnan(v) ? 0.0 : std::fmin(std::fmax(static_cast<double>(v), 0.0), 1.0);
    // For 0.5 this is floor(127.5 + 0.5), which is 128; TarvelTruncateComponent gives 127.
    return static_cast<uint8_t>(static_cast<int>(std::floor(d * 255.0 + 0.5)) & 0xff);
}

// v within 0 to 1 (not-a-number as 0), times 255, fraction dropped.
uint8_t TarvelTruncateComponent(float v)
{
    const double d = std::isnan(v) ? 0.0 : std::fmin(std::fmax(static_cast<double>(v), 0.0), 1.0);
    return static_cast<uint8_t>(d * 255.0);
}

} // namespace

TarvelColorDef::TarvelColorDef(const nubraui::drawbot::ColorRGBA& c, bool withAlpha)
{
    SRGB colour;
    colour.rgb.red = TarvelRoundComponent(c.red);
    colour.rgb.green = TarvelRoundComponent(c.green);
    colour.rgb.blue = TarvelRoundComponent(c.blue);
    colour.rgb.alpha = withAlpha ? TarvelRoundComponent(c.alpha) : 255;
    SetRGB(colour);
}

TarvelColorDef::~TarvelColorDef() = default;

void TarvelColorDef::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitTarvelColorDef(this);
}

void TarvelColorDef::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitTarvelColorDef(this);
}

float TarvelColorDef::Alpha() const
{
    if (!IsTransparent())
        return 1.0f;
    return static_cast<float>(fill.color.rgb.alpha / 255.0);
}

void TarvelColorDef::SetAlpha(float a)
{
    fill.color.rgb.alpha = TarvelTruncateComponent(a);
}

nubraui::drawbot::ColorRGBA TarvelColorDef::ToColorRGBA(const CColorDef& def)
{
    // This is 1 / 255 to single precision, and 255 times it still rounds to exactly 1.0, so an
    // opaque byte comes out as full opacity.
    constexpr float unit = 0.003921569f;
    const SRGB c = def.GetRGB();
    nubraui::drawbot::ColorRGBA out;
    out.red = c.rgb.red * unit;
    out.green = c.rgb.green * unit;
    out.blue = c.rgb.blue * unit;
    out.alpha = c.rgb.alpha * unit;
    return out;
}

nubraui::drawbot::ColorRGBA TarvelColorDef::ToColorRGBA() const
{
    return ToColorRGBA(*this);
}
