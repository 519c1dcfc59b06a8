// The application object's theme methods: the names of the interface
// theme's parameters, a theme colour by name, the interface fonts, and the
// drawing tools' active colour.
#include <cmath>
#include <cstdio>

#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "nubraui/ui/Theme.h"

namespace JSObjKesto {

namespace {

using JSUtility::ReadArgs;

// What a theme parameter reads: a toolkit colour, the midpoint of two, the
// shading switch or nothing (the font names, read by getThemeFontInfo).
// One row for each name of kThemeNames, in its order.
struct ThemeParameter {
    int first;   // the colour id; -1 shading, -2 nothing
    int second;  // the midpoint's other colour id, or 0
};

constexpr int kShading = -1;
constexpr int kNothing = -2;

const ThemeParameter kParameters[kThemeNameCount] = {
    {277, 0},  // themeAppBackgroundColor
    {234, 0},  // themeItemSelectedColor
    {235, 0},  // themeItemHighlightedColor
    {220, 0},  // themeHotTextNormalColor
    {221, 0},  // themeHotTextRolloverColor
    {222, 0},  // themeHotTextDisableColor
    {282, 0},  // themeStaticTextNormalColor
    {283, 0},  // themeStaticTextDisableColor
    {278, 0},  // themeTextEditNormalBackgroundColor
    {279, 0},  // themeTextEditDisableBackgroundColor
    {kShading, 0},  // themeEnableShading
    {183, 0},  // themeDividerLine
    {184, 0},  // themeDividerLineBevel
    {267, 0},  // themeControlFocus
    {57, 0},  // themeControlBorderNormal
    {60, 0},  // themeControlBorderDisabled
    {29, 0},  // themeControlFillTopNormal
    {30, 0},  // themeControlFillBottomNormal
    {33, 0},  // themeControlFillTopOver
    {34, 0},  // themeControlFillBottomOver
    {31, 0},  // themeControlFillTopDown
    {32, 0},  // themeControlFillBottomDown
    {37, 0},  // themeControlFillTopDisabled
    {38, 0},  // themeControlFillBottomDisabled
    {35, 0},  // themeControlFillTopSelectedOver
    {36, 0},  // themeControlFillBottomSelectedOver
    {65, 0},  // themeGenericIconNormal
    {73, 0},  // themeGenericIconShadowNormal
    {68, 0},  // themeGenericIconDisabled
    {72, 0},  // themeGenericIconShadowDisabled
    {29, 30},  // themeControlFillNormal
    {33, 34},  // themeControlFillOver
    {31, 32},  // themeControlFillDown
    {37, 38},  // themeControlFillDisabled
    {35, 36},  // themeControlFillSelectedOver
    {kNothing, 0},  // themeFontNameLarge
    {kNothing, 0},  // themeFontNameSmall
    {kNothing, 0},  // themeFontSizeLarge
    {kNothing, 0},  // themeFontSizeSmall
};

bool ReportThemeArgOne(ScriptCall& call)
{
    jsinterp::TakePendingException(call.cx);
    JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
    return false;
}

bool ReturnThemeText(ScriptCall& call, const CString& text)
{
    JSString* str = JSUtility::NewString(call.cx, text);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

}  // namespace

CString ThemeParameterValue(const CString& name)
{
    for (int i = 0; i < kThemeNameCount; ++i) {
        if (name.CompareNoCase(kThemeNames[i]) != 0)
            continue;
        const ThemeParameter& parameter = kParameters[i];
        if (parameter.first == kShading)
            return CString(nubraui::ui::GetThemeShadingEnabled() ? u"true" : u"false");
        if (parameter.first == kNothing)
            return CString();
        nubraui::drawbot::ColorRGBA colour = nubraui::ui::GetColor(parameter.first);
        if (parameter.second) {
            const nubraui::drawbot::ColorRGBA other = nubraui::ui::GetColor(parameter.second);
            colour.red += (other.red - colour.red) / 2;
            colour.green += (other.green - colour.green) / 2;
            colour.blue += (other.blue - colour.blue) / 2;
        }
        return JSUtility::ColorRGBAToCString(colour.red, colour.green, colour.blue);
    }
    return CString();
}

bool getThemeColorParameters(ScriptCall& call)
{
    std::vector<CString> names;
    for (const char16_t* name : kThemeNames)
        names.emplace_back(name);
    JSObject* array = JSUtility::StringArrayToJSObject(call.cx, names);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

bool getThemeColor(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return ReportThemeArgOne(call);
    return ReturnThemeText(call, ThemeParameterValue(name));
}

bool getThemeFontInfo(ScriptCall& call)
{
    CString type, size;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S", type, size))
        return ReportThemeArgOne(call);
    const bool small = size.CompareNoCase(u"small") == 0;
    if (type.CompareNoCase(u"fontSize") == 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(nubraui::ui::GetFontSize(small)));
        return ReturnThemeText(call, CString::FromUtf8(buf));
    }
    return ReturnThemeText(call, CString(nubraui::ui::GetFontName(small)));
}

bool setActiveColor(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return ReportThemeArgOne(call);
    SRGB rgb{};
    rgb.all = 0xFF000000u;
    const bool isColour = JSUtility::JSValToSRGB(call.cx, call.args[0], rgb);
    JS_ClearPendingException(call.cx);
    TarvelColorDef colour(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, false);
    colour.SetRGB(rgb);
    CColorManager& colours = theColorManager;
    if (colours.TargetIsStroke()) {
        colours.SetStrokeColor(!isColour, colour, false);
    } else {
        colours.SetFillColor(!isColour, colour, false);
        if (!colours.TargetIsFill())
            colours.SetFillFocus();
    }
    return true;
}

}  // namespace JSObjKesto
