#pragma once
// Colour and gradient values of the motion model. Channels are 8-bit; a gradient
// keeps its stop colours and stop positions (0 to 255 in gradients the system
// builds) in two arrays of equal length.

#include <cstdint>
#include <vector>

namespace AnimationCore::DataTypes {

struct BasicRGBAColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
    {
        red = r;
        green = g;
        blue = b;
        alpha = a;
    }
    void SetToBlack() { SetColor(0, 0, 0, 255); }
    void SetToWhite() { SetColor(255, 255, 255, 255); }
    bool operator!=(const BasicRGBAColor& other) const
    {
        return red != other.red || green != other.green || blue != other.blue || alpha != other.alpha;
    }
    bool operator==(const BasicRGBAColor& other) const { return !(*this != other); }
    // Sets this colour between from and to; false (unchanged) unless 0 <= fraction <= 1.
    bool GetInterpolatedValues(const BasicRGBAColor& from, const BasicRGBAColor& to, double fraction);
};

class BasicColorGradient {
public:
    BasicColorGradient(); // white at 0, black at 255

    unsigned int GetCount() const { return static_cast<unsigned int>(colors.size()); }
    // Surplus stops are dropped; added stops are opaque black at position 0.
    void SetCount(unsigned int count);
    bool GetColor(unsigned int index, BasicRGBAColor& color) const;
    bool GetPosition(unsigned int index, int& position) const;
    void SetSimpleGradient(int position1, BasicRGBAColor color1, int position2, BasicRGBAColor color2);
    void SetSimpleGradient(int position1, BasicRGBAColor color1, int position2, BasicRGBAColor color2,
                           int position3, BasicRGBAColor color3);
    bool operator==(const BasicColorGradient& other) const;
    bool operator!=(const BasicColorGradient& other) const { return !(*this == other); }
    // Stop i is made from stop min(i, last) of each side. Outside 0..1 only the
    // positions are extrapolated. False when both gradients are empty.
    bool GetInterpolatedValues(const BasicColorGradient& from, const BasicColorGradient& to,
                               double fraction);

    std::vector<BasicRGBAColor> colors;
    std::vector<std::int32_t> indexes;
};

} // namespace AnimationCore::DataTypes
