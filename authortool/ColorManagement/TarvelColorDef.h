// The colour definition of the colour controls: a solid colour made from
// the toolkit's floating-point colour, and the representative colour of any
// definition handed back as one.
#pragma once

#include "ColorManagement/ColorDef.h"
#include "nubraui/drawbot/ColorRGBA.h"

class TarvelColorDef : public CColorDef {
public:
    // Each component times 255, rounded to the nearest integer (halves up);
    // the alpha is opaque unless withAlpha. Components outside 0 to 1 count
    // as the nearer end.
    TarvelColorDef(const nubraui::drawbot::ColorRGBA& c, bool withAlpha);
    ~TarvelColorDef() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    TarvelColorDef* GetTarvelColorDefPtr() override { return this; }
    using IAcceptVisitor::GetTarvelColorDefPtr;

    // The alpha byte of the colour word as 0 to 1 when the paint is not
    // fully opaque, otherwise 1.
    float Alpha() const;
    // The alpha byte becomes a × 255 with the fraction dropped (a taken
    // within 0 to 1); hue, saturation and lightness stay.
    void SetAlpha(float a);

    // Red, green, blue and alpha of the representative colour, each byte / 255.
    static nubraui::drawbot::ColorRGBA ToColorRGBA(const CColorDef& def);
    nubraui::drawbot::ColorRGBA ToColorRGBA() const;
};
