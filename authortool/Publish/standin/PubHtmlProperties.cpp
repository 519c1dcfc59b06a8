/*
 * Holds the HTML section of a publish profile as an array of texts that runs parallel to a table
 * of names and built-in defaults. Values are layered: the constructor sets the built-in ones, Init
 * lays the user's defaults over them, and Load lays the document's profile over those. After Init
 * and Load the width and height are replaced by the stage size while the units ask for it. Save
 * and SaveDefault write the whole array back, to the profile and to the user's defaults.
 */
#include "Publish/standin/PubHtmlProperties.h"

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubImageProperties.h"
#include "Publish/SectionFields_p.h"

namespace {

using kestoprocore::KSPreferences;

struct HtmlVariable {
    const char16_t* name;
    const char16_t* builtIn;
};

// The variables in written order, with their built-in defaults.
const HtmlVariable kHtmlVariables[CPubHtmlProperties::kVariableCount] = {
    {u"VersionDetectionIfAvailable", u"0"},
    {u"VersionInfo", u""},
    {u"UsingDefaultContentFilename", u"1"},
    {u"UsingDefaultAlternateFilename", u"1"},
    {u"ContentFilename", u""},
    {u"AlternateFilename", u""},
    {u"UsingOwnAlternateFile", u"0"},
    {u"OwnAlternateFilename", u""},
    {u"Width", u"0"},
    {u"Height", u"0"},
    {u"Align", u"0"},
    {u"Units", u"0"},
    {u"Loop", u"1"},
    {u"StartPaused", u"0"},
    {u"Scale", u"0"},
    {u"HorizontalAlignment", u"1"},
    {u"VerticalAlignment", u"1"},
    {u"Quality", u"4"},
    {u"DeblockingFilter", u"0"},
    {u"WindowMode", u"0"},
    {u"DisplayMenu", u"1"},
    {u"DeviceFont", u"0"},
    {u"TemplateFileName", u""},
    {u"showTagWarnMsg", u"1"},
};

// Positions in kHtmlVariables, counted from 0; inserting or moving an entry above "Units" means
// changing these too.
constexpr int kHtmlWidth = 8;
constexpr int kHtmlHeight = 9;
constexpr int kHtmlUnits = 11;

// Compares the whole name exactly and gives -1 for an unknown one, which callers must check before
// indexing values.
int HtmlVariableIndex(const CString& name)
{
    for (int i = 0; i < CPubHtmlProperties::kVariableCount; ++i)
        if (name == kHtmlVariables[i].name)
            return i;
    return -1;
}

}  // namespace

CPubHtmlProperties::CPubHtmlProperties()
{
    for (int i = 0; i < kVariableCount; ++i)
        values[i] = kHtmlVariables[i].builtIn;
}

CString CPubHtmlProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/IDS_PUBLISH_HTML_PROPS=PublishHtmlProperties");
}

// Overwrites both sizes only while "Units" holds the text "0"; with any other text the stored
// sizes stand.
void CPubHtmlProperties::FollowStage()
{
    if (values[kHtmlUnits] != u"0")
        return;
    int width = 0, height = 0;
    CPubImageProperties::GetStageSize(document, width, height);
    ConvertIntegerToString(width, values[kHtmlWidth]);
    ConvertIntegerToString(height, values[kHtmlHeight]);
}

void CPubHtmlProperties::Init(CSketchDoc* doc)
{
    document = doc;
    const CString section = GetSectionNameID();
    // The current value is passed as the fallback, so a key the preferences lack keeps what the
    // constructor set.
    for (int i = 0; i < kVariableCount; ++i)
        values[i] = KSPreferences::GetProfileString(section, kHtmlVariables[i].name, values[i].GetString());
    FollowStage();
}

void CPubHtmlProperties::Load()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    // Here the fallback is what Init left, so a key missing from the profile keeps the user's
    // default.
    for (int i = 0; i < kVariableCount; ++i)
        values[i] = document->GetPublishProfileString(section, kHtmlVariables[i].name, values[i].GetString());
    FollowStage();
}

void CPubHtmlProperties::Save()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    for (int i = 0; i < kVariableCount; ++i)
        document->WritePublishProfileString(section, kHtmlVariables[i].name, values[i]);
}

void CPubHtmlProperties::SaveDefault()
{
    const CString section = GetSectionNameID();
    // Although the values go to the preferences, a section without a document writes nothing here
    // either.
    if (!document || section.IsEmpty())
        return;
    for (int i = 0; i < kVariableCount; ++i)
        KSPreferences::WriteProfileString(section, kHtmlVariables[i].name, values[i].GetString());
}

// Changes only the array: nothing is stored until Save, and a new "Units" does not touch the sizes
// until the next Init or Load.
int CPubHtmlProperties::SetVariable(const CString& name, const CString& value, const char16_t*, int)
{
    const int index = HtmlVariableIndex(name);
    if (index < 0)
        return 0;
    values[index] = value;
    return 1;
}

void CPubHtmlProperties::GetVariablesList(std::list<CString>& names)
{
    for (const HtmlVariable& v : kHtmlVariables)
        names.emplace_back(v.name);
}

int CPubHtmlProperties::GetVariable(const CString& name, CString& value, signed char& markup)
{
    // Both outputs are reset before the lookup, so an unknown name leaves no old text behind.
    value.Empty();
    markup = 0;
    const int index = HtmlVariableIndex(name);
    if (index < 0)
        return 0;
    value = values[index];
    return 1;
}

CString CPubHtmlProperties::Value(const CString& name) const
{
    const int index = HtmlVariableIndex(name);
    return index < 0 ? CString() : values[index];
}
