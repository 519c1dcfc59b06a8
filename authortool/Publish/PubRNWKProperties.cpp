/*
 * Two settings sections are moved between three places: the user's preferences, the publish
 * profile held by a document, and the named text variables of the profile XML. Init takes the
 * document pointer and the preference values; Load then replaces them from the profile, and Save
 * and SaveDefault write back to the profile and the preferences. Load, Save and SaveDefault do
 * nothing until Init has supplied a document. For the first class two tables pair keys with
 * members, and the shared table helpers do the copying.
 */
#include "Publish/PubRNWKProperties.h"

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Publish/SectionFields_p.h"
#include "Utility/Localizer.h"

namespace {

using kestoprocore::KSPreferences;
using RnwkField = publishsections::Field<CPubRNWKProperties>;
using R = CPubRNWKProperties;

// The settings the user's defaults hold, in the order of the variables
// (the bit rate, second among them, is handled on its own).
const RnwkField kDefaultFields[] = {
    {u"exportKesto", u"exportKesto", &R::exportKesto},
    {u"exportAudio", u"exportAudio", &R::exportAudio},
    {u"audioFormat", u"audioFormat", &R::audioFormat},
    {u"singleRateAudio", u"singleRateAudio", &R::singleRateAudio},
    {u"realVideoRate", u"realVideoRate", &R::realVideoRate},
    {u"speed28K", u"speed28K", &R::speed28K},
    {u"speed56K", u"speed56K", &R::speed56K},
    {u"speedSingleISDN", u"speedSingleISDN", &R::speedSingleISDN},
    {u"speedDualISDN", u"speedDualISDN", &R::speedDualISDN},
    {u"speedCorporateLAN", u"speedCorporateLAN", &R::speedCorporateLAN},
    {u"speed256K", u"speed256K", &R::speed256K},
    {u"speed384K", u"speed384K", &R::speed384K},
    {u"speed512K", u"speed512K", &R::speed512K},
    {u"exportSMIL", u"exportSMIL", &R::exportSMIL},
};
// The settings only profiles hold, and variables that are not listed.
const RnwkField kProfileFields[] = {
    {u"showBitrateDlog", u"showBitrateDlog", &R::showBitrateDlog},
    {u"mediaTitle", u"mediaTitle", &R::mediaTitle},
    {u"mediaAuthor", u"mediaAuthor", &R::mediaAuthor},
    {u"mediaCopyright", u"mediaCopyright", &R::mediaCopyright},
    {u"mediaKeywords", u"mediaKeywords", &R::mediaKeywords},
    {u"mediaDescription", u"mediaDescription", &R::mediaDescription},
};

// It is absent from both tables because its stored form is scaled, so each method that walks the
// tables has to treat it separately.
constexpr const char16_t* kBitRate = u"kestoBitRate";

CString DefaultCopyright()
{
    return CString(LoadLocalizedText("$$$/private/IDS_RM_COPYRIGHT=(c) 2000"));
}

}  // namespace

CPubRNWKProperties::CPubRNWKProperties() : mediaCopyright(DefaultCopyright()) {}

CString CPubRNWKProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/private/IDS_PUBLISH_RNWK_PROPS=PublishRNWKProperties");
}

// The preferences hold the bit rate in whole units, so 12.0 is read and written there as 12,
// unlike the hundredths in a profile.
void CPubRNWKProperties::Init(CSketchDoc* doc)
{
    document = doc;
    const CString section = GetSectionNameID();
    publishsections::ReadDefaults(*this, section, kDefaultFields);
    kestoBitRate = static_cast<float>(KSPreferences::GetProfileInt(section, kBitRate, static_cast<int>(kestoBitRate)));
}

void CPubRNWKProperties::Load()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    const CPublishProfilesDocument& store = *document;
    publishsections::LoadFields(*this, store, section, kDefaultFields);
    // The fallback for a missing key is in whole units; being below 100, a value such as 12 passes
    // through the next line undivided.
    const int stored = store.GetPublishProfileInt(section, kBitRate, static_cast<int>(kestoBitRate));
    // Examples: 1250 becomes 12.5, and 56 stays 56.0. After the clamp below, 0 becomes 1.0 and
    // 20000, which is 200.0 here, becomes 100.0.
    float rate = stored < 100 ? static_cast<float>(stored) : static_cast<float>(stored) / 100.0f;
    kestoBitRate = rate < 1.0f ? 1.0f : rate > 100.0f ? 100.0f : rate;
    // The texts are reset before the profile is read, so that those of a profile loaded earlier
    // into the same object cannot carry over.
    mediaTitle.Empty();
    mediaAuthor.Empty();
    mediaKeywords.Empty();
    mediaDescription.Empty();
    mediaCopyright = DefaultCopyright();
    publishsections::LoadFields(*this, store, section, kProfileFields);
}

void CPubRNWKProperties::Save()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    publishsections::SaveFields(*this, *document, section, kDefaultFields);
    // Adding 0.5 before the cast rounds to the nearest hundredth instead of cutting off: 12.0 is
    // stored as 1200 and 12.5 as 1250. Load divides these by 100 again.
    document->WritePublishProfileInt(section, kBitRate, static_cast<int>(kestoBitRate * 100.0f + 0.5f));
    publishsections::SaveFields(*this, *document, section, kProfileFields);
}

// Only the first table and the bit rate go to the preferences; the media texts and showBitrateDlog
// stay with the profile. A document is required even though nothing is written to it.
void CPubRNWKProperties::SaveDefault()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    publishsections::WriteDefaults(*this, section, kDefaultFields);
    KSPreferences::WriteProfileInt(section, kBitRate, static_cast<int>(kestoBitRate));
}

void CPubRNWKProperties::GetVariablesList(std::list<CString>& names)
{
    // Walking the table keeps the list in table order. Reordering the table therefore reorders the
    // listed variables too.
    for (const RnwkField& f : kDefaultFields) {
        names.emplace_back(f.variable);
        // Comparing addresses finds the first element, so the bit rate lands straight after
        // exportKesto.
        if (&f == &kDefaultFields[0])
            names.emplace_back(kBitRate);
    }
}

// Returns 1 for a known name and 0 otherwise. The profile-only fields are answered here too,
// although GetVariablesList does not list them.
int CPubRNWKProperties::GetVariable(const CString& name, CString& value, signed char& markup)
{
    value.Empty();
    markup = 0;
    if (name == kBitRate) {
        value = u"0";
        return 1;
    }
    return publishsections::GetFieldVariable(*this, name, value, kDefaultFields, kProfileFields) ? 1 : 0;
}

int CPubRNWKProperties::SetVariable(const CString& name, const CString& value, const char16_t*, int)
{
    // Reported as handled but ignored: taking over the "0" that GetVariable gives out would wipe
    // the real rate.
    if (name == kBitRate)
        return 1;
    return publishsections::SetFieldVariable(*this, name, value, kDefaultFields, kProfileFields) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Profile properties

CString CPubProfileProperties::DefaultName()
{
    return CString(LoadLocalizedText("$$$/IDS_PUBLISH_PROFILE_DFLTNAME=Default"));
}

CString CPubProfileProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/IDS_PUBLISH_PROFILE_PROPS=PublishProfileProperties");
}

// The current flag is cleared because it has no stored form; only SetVariable can turn it on.
void CPubProfileProperties::Init(CSketchDoc* doc)
{
    document = doc;
    const CString section = GetSectionNameID();
    version = KSPreferences::GetProfileInt(section, u"version", 1);
    name = KSPreferences::GetProfileString(section, u"name", DefaultName().GetString());
    current = false;
}

void CPubProfileProperties::Load()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    // The fallbacks are fixed values, not the members' present ones, so nothing from a profile
    // loaded before survives a missing key. The current flag is left as it is.
    version = document->GetPublishProfileInt(section, u"version", 1);
    name = document->GetPublishProfileString(section, u"name", DefaultName().GetString());
}

void CPubProfileProperties::Save()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    document->WritePublishProfileInt(section, u"version", version);
    document->WritePublishProfileString(section, u"name", name);
}

void CPubProfileProperties::SaveDefault()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    KSPreferences::WriteProfileInt(section, u"version", version);
    KSPreferences::WriteProfileString(section, u"name", name.GetString());
}

void CPubProfileProperties::GetVariablesList(std::list<CString>& names)
{
    names.emplace_back(u"version");
    names.emplace_back(u"name");
    names.emplace_back(u"current");
}

// Returns 1 for the three names it knows. For another name it returns 0, with the value already
// emptied.
int CPubProfileProperties::GetVariable(const CString& variable, CString& value, signed char& markup)
{
    value.Empty();
    markup = 0;
    if (variable == u"version")
        ConvertIntegerToString(version, value);
    else if (variable == u"name")
        value = name;
    else if (variable == u"current")
        value = current ? u"true" : u"false";
    else
        return 0;
    return 1;
}

// An unknown name returns 0 and changes no member, so a caller can tell it from a variable that
// was taken.
int CPubProfileProperties::SetVariable(const CString& variable, const CString& value, const char16_t*, int)
{
    if (variable == u"version")
        version = VariableInt(value);
    else if (variable == u"name")
        name = value;
    else if (variable == u"current")
        current = value.CompareNoCase(u"true") == 0;
    else
        return 0;
    return 1;
}
