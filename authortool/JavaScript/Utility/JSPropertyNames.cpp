#include "JavaScript/Utility/JSPropertyNames.h"

#include "JavaScript/Utility/JSNameLookups.h"

namespace {
constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;
}  // namespace

const JSPropertyExtraSpec JSObjFrame__s_props_extra[] = {
    {"name", 0, kRW, "String"},
    {"actionScript", 2, kRW, "String"},
    {"elements", 3, kRO, "Array"},
    {"startFrame", 4, kRO, "int"},
    {"duration", 5, kRO, "int"},
    {"soundLibraryItem", 18, kRW, "SoundItem"},
    {"soundEffect", 19, kRW, "String"},
    {"soundName", 17, kRW, "String"},
    {"soundSync", 20, kRW, "String"},
    {"soundLoopMode", 21, kRW, "String"},
    {"soundLoop", 22, kRW, "int"},
    {"tweenType", 6, kRW, "String"},
    {"tweenEasing", 7, kRW, "int"},
    {"motionTweenScale", 8, kRW, "Boolean"},
    {"motionTweenRotate", 9, kRW, "String"},
    {"motionTweenRotateTimes", 10, kRW, "int"},
    {"motionTweenOrientToPath", 11, kRW, "Boolean"},
    {"motionTweenSync", 12, kRW, "Boolean"},
    {"motionTweenSnap", 13, kRW, "Boolean"},
    {"shapeTweenBlend", 14, kRW, "String"},
    {"labelType", 1, kRW, "String"},
    {"hasCustomEase", 15, kRW, "Boolean"},
    {"useSingleEaseCurve", 16, kRW, "Boolean"},
    {"tweenInstanceName", 23, kRW, "String"},
    {"isEmpty", 24, kRO, "Boolean"},
    {nullptr, 0, 0, ""},
};
const std::size_t sizeof_JSObjFrame__s_props_extra = sizeof JSObjFrame__s_props_extra;

const JSPropertyExtraSpec JSObjSymbol__s_props_extra[] = {
    {"instanceType", 0, kRO, "String"},
    {"symbolType", 2, kRW, "String"},
    {"effectSymbol", 16, kRW, "Boolean"},
    {"libraryItem", 19, kRW, "LibraryItem"},
    {"colorAlphaPercent", 4, kRW, "int"},
    {"colorRedPercent", 5, kRW, "int"},
    {"colorGreenPercent", 6, kRW, "int"},
    {"colorBluePercent", 7, kRW, "int"},
    {"colorAlphaAmount", 8, kRW, "int"},
    {"colorRedAmount", 9, kRW, "int"},
    {"colorGreenAmount", 10, kRW, "int"},
    {"colorBlueAmount", 11, kRW, "int"},
    {"colorMode", 12, kRW, "String"},
    {"filters", 30, kRW, "Array"},
    {"blendMode", 31, kRW, "String"},
    {"cacheAsBitmap", 32, kRW, "Boolean"},
    {"visible", 33, kRW, "Boolean"},
    {"firstFrame", 17, kRW, "int"},
    {"loop", 18, kRW, "String"},
    {"actionScript", 1, kRW, "String"},
    {"accName", 20, kRW, "String"},
    {"description", 21, kRW, "String"},
    {"shortcut", 22, kRW, "String"},
    {"tabIndex", 23, kRW, "int"},
    {"silent", 24, kRW, "Boolean"},
    {"forceSimple", 25, kRW, "Boolean"},
    {"buttonTracking", 3, kRW, "String"},
    {"brightness", 13, kRO, "int"},
    {"tintColor", 14, kRO, "String"},
    {"tintPercent", 15, kRO, "int"},
    {"bitmapRenderMode", 34, kRW, "String"},
    {"useBackgroundColor", 35, kRW, "Boolean"},
    {"backgroundColor", 36, kRW, "String"},
    {"is3D", 37, kRO, ""},
    {nullptr, 0, 0, ""},
};
const std::size_t sizeof_JSObjSymbol__s_props_extra = sizeof JSObjSymbol__s_props_extra;

const JSPropertyExtraSpec JSObjText__s_props_extra[] = {
    {"elementType", 0, kRO, "String"},
    {"textType", 1, kRW, "String"},
    {"border", 2, kRW, "Boolean"},
    {"embedRanges", 3, kRW, "String"},
    {"embeddedCharacters", 4, kRW, "String"},
    {"autoExpand", 5, kRW, "Boolean"},
    {"length", 6, kRO, "int"},
    {"lineType", 7, kRW, "String"},
    {"maxCharacters", 8, kRW, "int"},
    {"orientation", 15, kRW, "String"},
    {"renderAsHTML", 9, kRW, "Boolean"},
    {"scrollable", 14, kRW, "Boolean"},
    {"selectable", 16, kRW, "Boolean"},
    {"selectionStart", 10, kRW, "int"},
    {"selectionEnd", 11, kRW, "int"},
    {"textRuns", 12, kRO, "Array"},
    {"useDeviceFonts", 13, kRW, "Boolean"},
    {"variableName", 17, kRW, "String"},
    {"accName", 18, kRW, "String"},
    {"description", 19, kRW, "String"},
    {"shortcut", 20, kRW, "String"},
    {"tabIndex", 21, kRW, "int"},
    {"silent", 22, kRW, "Boolean"},
    {"fontRenderingMode", 23, kRW, "String"},
    {"antiAliasThickness", 24, kRW, "Number"},
    {"antiAliasSharpness", 25, kRW, "Number"},
    {"embedVariantGlyphs", 27, kRW, "Boolean"},
    {"filters", 26, kRW, ""},
    {nullptr, 0, 0, ""},
};
const std::size_t sizeof_JSObjText__s_props_extra = sizeof JSObjText__s_props_extra;

const JSPropertyExtraSpec JSObjTextAttrs__s_props_extra[] = {
    {"autoKern", 0, kRW, "Boolean"},
    {"bold", 1, kRW, "Boolean"},
    {"characterPosition", 2, kRW, "String"},
    {"characterSpacing", 3, kRW, "Number"},
    {"letterSpacing", 4, kRW, "Number"},
    {"face", 5, kRW, "String"},
    {"fillColor", 12, kRW, "String"},
    {"italic", 6, kRW, "Boolean"},
    {"rotation", 8, kRW, "Boolean"},
    {"size", 7, kRW, "Number"},
    {"aliasText", 9, kRW, "Boolean"},
    {"target", 10, kRW, "String"},
    {"url", 11, kRW, "String"},
    {"alignment", 13, kRW, "String"},
    {"indent", 14, kRW, "Number"},
    {"leftMargin", 15, kRW, "Number"},
    {"rightMargin", 16, kRW, "Number"},
    {"lineSpacing", 17, kRW, "Number"},
    {"legacyLineSpacing", 18, kRW, "Boolean"},
    {nullptr, 0, 0, ""},
};
const std::size_t sizeof_JSObjTextAttrs__s_props_extra = sizeof JSObjTextAttrs__s_props_extra;

const char16_t* const frame_labelTypeStringArray[] = {u"none", u"name", u"comment", u"anchor", nullptr};
const char16_t* const frame_tweenTypeStringArray[] = {u"none", u"motion", u"shape", u"motion object", nullptr};
const char16_t* const frame_rotateTypeStringArray[] = {u"none", u"auto", u"clockwise", u"counter-clockwise", nullptr};
const char16_t* const frame_shapeTweenBlendStringArray[] = {u"distributive", u"angular", nullptr};
const char16_t* const frame_soundEffectStringArray[] = {
    u"none", u"left channel", u"right channel", u"fade left to right", u"fade right to left", u"fade in", u"fade out",
    u"custom", nullptr};
const char16_t* const frame_soundSyncModeStringArray[] = {u"event", u"start", u"stop", u"stream", nullptr};
const char16_t* const frame_soundLoopModeStringArray[] = {u"repeat", u"loop", nullptr};
const char16_t* const symbol_typeStringArray[] = {u"graphic", u"button", u"movie clip", nullptr};
const char16_t* const symbol_buttonTrackingStringArray[] = {u"button", u"menu", nullptr};
const char16_t* const symbol_graphicLoopStringArray[] = {u"loop", u"play once", u"single frame", nullptr};
const char16_t* const symbol_colorModeStringArray[] = {u"none", u"brightness", u"tint", u"alpha", u"advanced", nullptr};
const char16_t* const symbol_bitmapModeStringArray[] = {u"none", u"cache", u"export", nullptr};

bool frame_getPropertyName(int id, CString& name)
{
    name = getJSPropertyName(JSObjFrame__s_props_extra, id);
    return !name.IsEmpty();
}

bool symbol_getPropertyName(int id, CString& name)
{
    name = getJSPropertyName(JSObjSymbol__s_props_extra, id);
    return !name.IsEmpty();
}

CString text_getPropertyName(int id)
{
    return getJSPropertyName(JSObjText__s_props_extra, id);
}

CString textAttrs_getPropertyName(int id)
{
    return getJSPropertyName(JSObjTextAttrs__s_props_extra, id);
}
