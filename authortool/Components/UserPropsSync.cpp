// Rebuilding an instance's parameter list from its component definition's.
#include "Components/UserProps.h"

#include <utility>

#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"

namespace {

constexpr char16_t kVideoSkinSection[] = u"VideoSkinAS3";

// The first parameter of `list` of the value type of `wanted` that has its
// name or its variable (neither empty) or its identifier; -1 when none.
int FindSurvivor(const CUserProps& list, const NameValueInfo& wanted)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        const NameValueInfo& p = list[i];
        if (p.m_value.m_valueType != wanted.m_value.m_valueType)
            continue;
        if ((!wanted.m_name.IsEmpty() && p.m_name == wanted.m_name) ||
            (!wanted.m_variable.IsEmpty() && p.m_variable == wanted.m_variable) || p.m_uuid == wanted.m_uuid)
            return i;
    }
    return -1;
}

// A new parameter's value: the definition's default, or for the video
// playback component's skin parameters the user's video skin settings.
void ApplyNewParameterValue(NameValueInfo& parameter)
{
    using kestoprocore::KSPreferences;
    ValueInfo& value = parameter.m_value;
    switch (value.m_valueType) {
    case ValueInfo::kValueTypeColor:
        if (parameter.m_name == CString(u"skinBackgroundColor"))
            value.SetValue(KSPreferences::GetProfileString(kVideoSkinSection, u"VideoSkinColor", u"#666666"));
        break;
    case ValueInfo::kValueTypeNumber:
        if (parameter.m_name == CString(u"skinBackgroundAlpha"))
            value.SetValue(KSPreferences::GetProfileString(kVideoSkinSection, u"VideoSkinAlpha", u"0.85"));
        break;
    case ValueInfo::kValueTypeVideoSkin: {
        value.SetValue(KSPreferences::GetProfileString(kVideoSkinSection, u"VideoSkinPathAS3",
                                                       u"MinimaFlatCustomColorPlayBackSeekCounterVolMute.swf"));
        value.SetVideoSkinLivePreviewPath(ValueInfo::FindVideoSkinLivePreviewPath(value.GetValue(), 0));
        break;
    }
    case ValueInfo::kValueTypeVideoPreview: {
        CStringZ none;
        none.LoadString("$$$/IDS_SKIN_NONE=None");
        value.SetValue(none);
        break;
    }
    default:
        break;
    }
}

}  // namespace

void CUserProps::SynchronizeTo(const CUserProps& definition)
{
    if (&definition == this) {
        m_listFlag = 0;
        return;
    }
    // A list already in line with the definition (each definition
    // parameter's survivor at its own place, nothing more) would be rebuilt
    // into the same values at the same places: its parameters take the
    // definition's fields where they stand instead, so the script objects
    // made for them stay alive across the synchronisations of every read.
    bool inLine = GetCount() == definition.GetCount();
    for (int d = 0; inLine && d < definition.GetCount(); ++d)
        inLine = FindSurvivor(*this, definition[d]) == d;
    if (inLine) {
        for (int d = 0; d < definition.GetCount(); ++d) {
            NameValueInfo& parameter = m_params[d];
            const NameValueInfo& wanted = definition[d];
            parameter.m_name = wanted.m_name;
            parameter.m_variable = wanted.m_variable;
            parameter.m_uuid = wanted.m_uuid;
            parameter.m_category = wanted.m_category;
            parameter.m_verbose = wanted.m_verbose;
            parameter.m_owner = this;
        }
        m_listFlag = 0;
        return;
    }
    ParameterArray rebuilt;
    rebuilt.SetCapacity(definition.GetCount());
    for (int d = 0; d < definition.GetCount(); ++d) {
        NameValueInfo parameter(definition[d]);
        parameter.m_owner = this;
        const int found = FindSurvivor(*this, definition[d]);
        if (found >= 0) {
            parameter.m_value = m_params[found].m_value;
            // Used up: it cannot be found again by name or variable.
            m_params[found].Clear();
        } else {
            ApplyNewParameterValue(parameter);
        }
        rebuilt.Push(std::move(parameter));
    }
    m_params = std::move(rebuilt);
    m_listFlag = 0;
}
