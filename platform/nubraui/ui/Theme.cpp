/*
 * Turns a theme colour number into a colour by trying three sources in turn: keyframe colours,
 * installed dark and light pairs, then a fixed table. The colour maps, brightness, fonts and
 * shading flag are process-wide state that the setters only store. GetColor works its answer out
 * afresh on each call, so a new brightness counts from the next lookup. Setters tell nobody: after
 * a change the caller runs AnnounceThemeChange itself.
 */
#include "nubraui/ui/Theme.h"

#include <map>
#include <utility>

namespace nubraui::ui {

namespace {

struct InstalledColor {
    drawbot::ColorRGBA dark;
    drawbot::ColorRGBA light;
};

// Built on first use, so a colour can be installed even while other files' static objects are
// still being constructed.
std::map<int, InstalledColor>& InstalledColors()
{
    static std::map<int, InstalledColor> colors;
    return colors;
}

struct InterfaceFont {
    std::u16string name;
    float size;
};
InterfaceFont g_smallFont{u"Sans", 10.0f};
InterfaceFont g_largeFont{u"Sans", 12.0f};

double g_brightness = 0.86;
bool g_shading = true;

std::map<int, std::vector<ThemeKeyframe>>& KeyframeColors()
{
    static std::map<int, std::vector<ThemeKeyframe>> colors;
    return colors;
}

std::function<void()>& ThemeChangedFunction()
{
    static std::function<void()> function;
    return function;
}

float Mix(float a, float b, double t)
{
    return static_cast<float>(a + (b - a) * t);
}

// Needs at least one keyframe, in rising brightness, as front() and back() are read unchecked.
// Brightness outside the keyframes takes the nearest end's colour.
drawbot::ColorRGBA Interpolate(const std::vector<ThemeKeyframe>& keys, double brightness)
{
    if (brightness <= keys.front().brightness)
        return keys.front().color;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const ThemeKeyframe& lo = keys[i - 1];
        const ThemeKeyframe& hi = keys[i];
        if (brightness <= hi.brightness) {
            const double span = hi.brightness - lo.brightness;
            // Here the brightness is above lo and at most hi, so t is above 0 and at most 1.
            // Keyframes at 0.2 and 0.6 with brightness 0.5 give t = 0.3 / 0.4 = 0.75, three
            // quarters of the way to hi.
            const double t = span > 0 ? (brightness - lo.brightness) / span : 1.0;
            return {Mix(lo.color.red, hi.color.red, t), Mix(lo.color.green, hi.color.green, t),
                    Mix(lo.color.blue, hi.color.blue, t), Mix(lo.color.alpha, hi.color.alpha, t)};
        }
    }
    return keys.back().color;
}

} // namespace

std::u16string GetFontName(bool small)
{
    return small ? g_smallFont.name : g_largeFont.name;
}

float GetFontSize(bool small)
{
    return small ? g_smallFont.size : g_largeFont.size;
}

void SetInterfaceFont(bool small, std::u16string name, float size)
{
    (small ? g_smallFont : g_largeFont) = {std::move(name), size};
}

void InstallThemeColor(int index, const drawbot::ColorRGBA& dark, const drawbot::ColorRGBA& light)
{
    InstalledColors()[index] = InstalledColor{dark, light};
}

// The value is stored unclamped.
void SetThemeBrightness(double brightness)
{
    g_brightness = brightness;
}

double GetThemeBrightness()
{
    return g_brightness;
}

void SetKeyframeTheme(std::map<int, std::vector<ThemeKeyframe>> colors)
{
    // Interpolate cannot take an empty list. Dropping it here also lets that number fall through
    // to an installed or fixed colour, and keeps it out of the count.
    std::erase_if(colors, [](const auto& entry) { return entry.second.empty(); });
    KeyframeColors() = std::move(colors);
}

int CountKeyframeThemeColors()
{
    return static_cast<int>(KeyframeColors().size());
}

void ClearKeyframeTheme()
{
    KeyframeColors().clear();
}

void SetThemeShadingEnabled(bool enabled)
{
    g_shading = enabled;
}

bool GetThemeShadingEnabled()
{
    return g_shading;
}

// An empty function turns announcements off.
void SetThemeChangedFunction(std::function<void()> function)
{
    ThemeChangedFunction() = std::move(function);
}

void AnnounceThemeChange()
{
    // A copy: the function may replace itself.
    if (const std::function<void()> function = ThemeChangedFunction())
        function();
}

drawbot::ColorRGBA GetColor(int index)
{
    if (auto it = KeyframeColors().find(index); it != KeyframeColors().end())
        return Interpolate(it->second, g_brightness);
    // Exactly 0.5 counts as light. An installed pair also hides the fixed colour of the same
    // number.
    if (auto it = InstalledColors().find(index); it != InstalledColors().end())
        return g_brightness < 0.5 ? it->second.dark : it->second.light;
    // The fixed colours ignore the brightness.
    switch (index) {
    case kFocusedSwatchFrame:
        return {0.2313726f, 0.5294118f, 0.9019608f, 1.0f};   // the focus ring's
    case kSwatchFrame:
        return {0.4f, 0.4f, 0.4f, 1.0f};                      // 102, 102, 102
    case kDisabledVeil:
        return {0.9411765f, 0.9411765f, 0.9411765f, 1.0f};   // the window's 240
    case kPopupFrameColor:
        return {0.5490196f, 0.5490196f, 0.5490196f, 1.0f};   // 140, 140, 140
    case kGridLineColor:
        return {0.6f, 0.6f, 0.6f, 1.0f};                      // 153, 153, 153
    case kFocusRingColor:
        return {0.2313726f, 0.5294118f, 0.9019608f, 1.0f};   // 59, 135, 230
    case kListBackground:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    case kListText:
        return {0.0f, 0.0f, 0.0f, 1.0f};
    case kListHighlightText:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    case kPasteboardColor:
        return {0.8509804f, 0.8509804f, 0.8509804f, 1.0f};   // 217, 217, 217
    case kRulerBackground:
        return {0.9411765f, 0.9411765f, 0.9411765f, 1.0f};   // 240, 240, 240
    // Goes back through GetColor, so a theme that recolours kRulerBackground recolours placards
    // too, unless it gives them their own colour.
    case kPlacardBackground:
        // Placards share the face of the panels' chrome.
        return GetColor(kRulerBackground);
    case kRulerInk:
        return {0.2f, 0.2f, 0.2f, 1.0f};                      // 51, 51, 51
    case kHotTextColor:
        return {0.0f, 0.3294118f, 0.8f, 1.0f};                // 0, 84, 204
    default:
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

} // namespace nubraui::ui
