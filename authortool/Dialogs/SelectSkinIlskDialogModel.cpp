/*
 * Holds a skin choice that can be edited without touching the caller's selection until OK.
 * Initialize copies the caller's fields in, and ValidateAndApply resolves the final path, stores
 * the preferences and copies the fields back. The skin lists are not copied in; BuildSkinList
 * fills them.
 */
#include "Dialogs/SelectSkinIlskDialogModel.h"

#include <cstdio>

#include "Utility/CStringZ.h"
#include "revozodod/NumberText.h"

namespace tarvel::model {

SelectSkinIlskDialogModel::SelectSkinIlskDialogModel(SelectSkin* target) : m_target(target)
{
    SelectSkinIlskDialogModel::Initialize();
}

void SelectSkinIlskDialogModel::Initialize()
{
    // Without a caller's record the skin fields keep what they hold, and only the state below is
    // reset.
    if (m_target) {
        m_skinColor = m_target->m_skinColor;
        m_skinAlpha = m_target->m_skinAlpha;
        m_scriptVersion = m_target->m_scriptVersion;
        m_skinPath = m_target->m_skinPath;
        m_colorEnabled = m_target->m_colorEnabled;
        m_separatorIndex = m_target->m_separatorIndex;
        m_selectedIndex = m_target->m_selectedIndex;
        m_customIndex = m_target->m_customIndex;
        m_target->m_customUrl = m_target->m_skinPath;
        m_customUrl = m_target->m_customUrl;
    }
    m_customUrlEdited = false;
    m_timerId = 0;
    m_dimensionTries = 0;
}

bool SelectSkinIlskDialogModel::ValidateAndApply()
{
    // Resolved first, as the preference and the caller both take the result: empty for None, the
    // typed URL for the custom entry, else the file name.
    m_skinPath = GetSkinPath();
    SetDefaultSkinPath(m_skinPath, m_scriptVersion);
    if (m_scriptVersion >= 3 && m_colorEnabled) {
        SetDefaultSkinColor(m_skinColor);
        SetDefaultSkinAlpha(m_skinAlpha);
    }
    if (m_target) {
        m_target->m_skinColor = m_skinColor;
        m_target->m_skinAlpha = m_skinAlpha;
        m_target->m_scriptVersion = m_scriptVersion;
        m_target->m_skinPath = m_skinPath;
        m_target->m_colorEnabled = m_colorEnabled;
        m_target->m_separatorIndex = m_separatorIndex;
        m_target->m_selectedIndex = m_selectedIndex;
        m_target->m_customIndex = m_customIndex;
        m_target->m_customUrl = m_customUrl;
        m_target->m_skinUrls = m_skinUrls;
    }
    return true;
}

void SelectSkinIlskDialogModel::SetColorFromSwatch(uint32_t argb)
{
    char hex[8];
    // The mask limits the value to six digits, so "#", the digits and the terminating null fill
    // the eight bytes exactly.
    std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(argb & 0xffffffu));
    m_skinColor = CString::FromUtf8(hex);
    // For 0xff336699 the colour text is "#336699" and the alpha is 255 / 255, that is 1.
    m_skinAlpha = CString(revozodod::utility::NumberToString((argb >> 24) / 255.0, 0, 2, 0, 31));
}

CString SkinSizeText(int width, int height)
{
    CStringZ text;
    // Zero or less counts as no minimum. A width of 320 with height 0 takes the third text, with
    // 320 for @0.
    if (height > 0 && width > 0)
        text.ReplaceInString(
            "$$$/SelectSkinView/IDS_VIDEO_SKIN_MIN_WIDTH_AND_HEIGHT=Minimum width: @0    Minimum height: @1", width,
            height);
    else if (height > 0)
        text.ReplaceInString("$$$/SelectSkinView/IDS_VIDEO_SKIN_MIN_HEIGHT=Minimum height: @0    No minimum width",
                             height);
    else if (width > 0)
        text.ReplaceInString("$$$/SelectSkinView/IDS_VIDEO_SKIN_MIN_WIDTH=Minimum width: @0    No minimum height",
                             width);
    else
        text.LoadString("$$$/SelectSkinView/IDS_VIDEO_SKIN_NO_MIN_WIDTH_OR_HEIGHT=No minimum width or height");
    return text;
}

} // namespace tarvel::model
