/*
 * Gives the preference pages their common parts: the descriptor's setup, the change records behind
 * the usage events, and the start of a view. A page's model records values as it loads them, and a
 * later write or check compares the new value with that record under the same section and key.
 * Integers and texts are recorded in separate maps, so a value must be checked with the same kind
 * it was recorded with.
 */
#include "TarvelDialogs/PrefsPageView.h"

#include <algorithm>
#include <cmath>

#include "Alerts/OptionalDialog.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "Utility/CStringZ.h"
#include "nubraui/controls/ColorControls.h"

namespace tarvel::model {

using kestoprocore::KSPreferences;

// The label is resolved here and kept as text. The page type goes into m_pageID; m_type keeps its
// 0.
PrefsPageInfo::PrefsPageInfo(const char* labelKey, const char16_t* layout, PrefPageType page)
{
    CStringZ label;
    label.LoadString(labelKey);
    m_label = label;
    m_layoutName = layout;
    m_pageID = page;
}

// "Application" and "Click accuracy" give "Application::Click accuracy". A null part counts as
// empty, so the separator is present in every key.
CString PrefsPageModel::RecordKey(const char16_t* section, const char16_t* key)
{
    CString record(section ? section : u"");
    record += u"::";
    record += key ? key : u"";
    return record;
}

void PrefsPageModel::LogChange(const CString& recordKey, const char16_t* suffix)
{
    CString name = CString(u"Pref Changed ") + recordKey;
    if (suffix)
        name += suffix;
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, name.GetString(), nullptr);
}

void PrefsPageModel::SaveProfileIntForCheck(const char16_t* section, const char16_t* key, int value)
{
    m_ints[RecordKey(section, key)] = value;
}

void PrefsPageModel::SaveProfileStrForCheck(const char16_t* section, const char16_t* key, const CString& value)
{
    m_strings[RecordKey(section, key)] = value;
}

void PrefsPageModel::CheckAndLogPemblyEventInt(const char16_t* section, const char16_t* key, int value)
{
    const CString record = RecordKey(section, key);
    auto it = m_ints.find(record);
    if (it != m_ints.end() && it->second != value)
        LogChange(record, nullptr);
}

void PrefsPageModel::CheckAndLogPemblyEventStrStr(const char16_t* section, const char16_t* key, const CString& value)
{
    const CString record = RecordKey(section, key);
    auto it = m_strings.find(record);
    if (it != m_strings.end() && it->second != value)
        LogChange(record, nullptr);
}

void PrefsPageModel::CheckAndLogPalEntryPemblyEventStr(const char16_t* section, const char16_t* key,
                                                       const CString& value)
{
    const CString record = RecordKey(section, key);
    auto it = m_strings.find(record);
    if (it != m_strings.end() && it->second != value)
        LogChange(record, u" Color");
}

// Reads the text back from the preferences, so the new value must be written before this is
// called.
void PrefsPageModel::CheckAndLogPalEntryStr(const char16_t* section, const char16_t* key, const char16_t* defaultValue)
{
    CheckAndLogPalEntryPemblyEventStr(section, key, KSPreferences::GetProfileString(section, key, defaultValue));
}

// The record is not updated by the write, so writing the same changed value twice logs two events.
void PrefsPageModel::WriteProfileInt(const char16_t* section, const char16_t* key, int value)
{
    KSPreferences::WriteProfileInt(section, key, value);
    CheckAndLogPemblyEventInt(section, key, value);
}

void PrefsPageModel::WriteProfileString(const char16_t* section, const char16_t* key, const CString& value)
{
    KSPreferences::WriteProfileString(section, key, value.GetString());
    CheckAndLogPemblyEventStrStr(section, key, value);
}

// The old state is recorded just before it is replaced, so no earlier record is needed. Going from
// false to true compares 1 with a recorded 0 and logs one event; setting the same state again logs
// none.
void PrefsPageModel::CheckAndLogWarningState(const char* warningKey, bool state)
{
    const CString key = CString::FromUtf8(warningKey ? warningKey : "");
    SaveProfileIntForCheck(u"", key.GetString(),
                           TarvelWarningDialog::GetDontShowMeAgainState(warningKey) ? 1 : 0);
    TarvelWarningDialog::SetDontShowMeAgainState(warningKey, state);
    CheckAndLogPemblyEventInt(u"", key.GetString(), state ? 1 : 0);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

// For a range of 1 to 100, 250.7 gives 100 and 7.9 gives 7. An infinite value also becomes the
// minimum, even a positive one. The minimum must not exceed the maximum, as std::clamp requires.
int HeldNumberValue(const nubraui::controls::UI_HotTextNumber& field)
{
    double value = field.GetNumber();
    if (!std::isfinite(value))
        value = field.GetMinimum();
    return static_cast<int>(std::trunc(std::clamp(value, field.GetMinimum(), field.GetMaximum())));
}

void PrefsPageView::Initialize(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    // InitControls must come first, because ConnectControls attaches handlers to the controls it
    // finds and skips those not yet set.
    InitControls(std::move(container));
    ConnectControls();
}

} // namespace tarvel::dialogs
