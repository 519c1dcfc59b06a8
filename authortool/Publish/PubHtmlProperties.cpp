/*
 * Moves the HTML page settings between the fields of CPubHtmlProperties, a document's publish
 * profile, the user's preferences and variables addressed by name. One table ties a key's name to
 * a typed pointer into the object, and reading, writing and variable access go through it. Init
 * attaches the document and fills the fields from the preferences; Load then overlays the profile,
 * with the present values as defaults for most keys. Save and SaveDefault write the table back to
 * the two stores.
 */
#include "Publish/PubHtmlProperties.h"

#include <string>
#include <variant>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/KsaVersion.h"
#include "Preferences/KSPreferences.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PubImageProperties.h"
#include "Publish/SectionFields_p.h"
#include "Utility/PathUtilities.h"

namespace {

using kestoprocore::KSPreferences;
using Html = CPubHtmlProperties;
using Ref = std::variant<bool*, int*, CString*, CVersionInfoList*>;

// Ties a stored name to a field. The pointer type that `ref` returns tells Read, Text and
// SetVariable how to convert the value. It points into the object passed in, so it is good only as
// long as that object lives.
struct HtmlKey {
    const char16_t* name;
    Ref (*ref)(Html&);
};

// The keys in the order of the section's variables and of Save.
const HtmlKey kKeys[Html::kVariableCount] = {
    {u"VersionDetectionIfAvailable", [](Html& s) -> Ref { return &s.versionDetectionIfAvailable; }},
    {u"VersionInfo", [](Html& s) -> Ref { return &s.detectionSettings.versions; }},
    {u"UsingDefaultContentFilename", [](Html& s) -> Ref { return &s.detectionSettings.contentFilenameIsDefault; }},
    {u"UsingDefaultAlternateFilename",
     [](Html& s) -> Ref { return &s.detectionSettings.alternateFilenameIsDefault; }},
    {u"ContentFilename", [](Html& s) -> Ref { return &s.detectionSettings.contentFilename; }},
    {u"AlternateFilename", [](Html& s) -> Ref { return &s.detectionSettings.alternateFilename; }},
    {u"UsingOwnAlternateFile", [](Html& s) -> Ref { return &s.detectionSettings.ownAlternateFile; }},
    {u"OwnAlternateFilename", [](Html& s) -> Ref { return &s.detectionSettings.ownAlternateFilename; }},
    {u"Width", [](Html& s) -> Ref { return &s.width; }},
    {u"Height", [](Html& s) -> Ref { return &s.height; }},
    {u"Align", [](Html& s) -> Ref { return &s.align; }},
    {u"Units", [](Html& s) -> Ref { return &s.units; }},
    {u"Loop", [](Html& s) -> Ref { return &s.loop; }},
    {u"StartPaused", [](Html& s) -> Ref { return &s.startPaused; }},
    {u"Scale", [](Html& s) -> Ref { return &s.scale; }},
    {u"HorizontalAlignment", [](Html& s) -> Ref { return &s.horizontalAlignment; }},
    {u"VerticalAlignment", [](Html& s) -> Ref { return &s.verticalAlignment; }},
    {u"Quality", [](Html& s) -> Ref { return &s.quality; }},
    {u"DeblockingFilter", [](Html& s) -> Ref { return &s.deblockingFilter; }},
    {u"WindowMode", [](Html& s) -> Ref { return &s.windowMode; }},
    {u"DisplayMenu", [](Html& s) -> Ref { return &s.displayMenu; }},
    {u"DeviceFont", [](Html& s) -> Ref { return &s.deviceFont; }},
    {u"TemplateFileName", [](Html& s) -> Ref { return &s.templateFileName; }},
    {u"showTagWarnMsg", [](Html& s) -> Ref { return &s.showTagWarnMsg; }},
};

constexpr const char16_t* kHtmlFormatsSection = u"PublishFormatProperties";
constexpr const char16_t* kHtmlVectorSection = u"Vector";
constexpr const char16_t* kHtmlVectorDefaults = u"VectorDefault";

const HtmlKey* FindKey(const CString& name)
{
    for (const HtmlKey& k : kKeys)
        if (name == k.name)
            return &k;
    return nullptr;
}

// Reads one key with the field's value as default: from the profile when
// a store is given, else from the user's defaults.
void Read(Html& s, const char16_t* name, const CString& section, const CPublishProfilesDocument* store)
{
    const HtmlKey* key = FindKey(name);
    if (!key)
        return;
    auto readInt = [&](int current) {
        return store ? store->GetPublishProfileInt(section, name, current)
                     : KSPreferences::GetProfileInt(section, name, current);
    };
    auto readText = [&](const CString& current) {
        return store ? store->GetPublishProfileString(section, name, current.GetString())
                     : KSPreferences::GetProfileString(section, name, current.GetString());
    };
    const Ref ref = key->ref(s);
    // The variant holds pointers and get_if adds another level, hence the double dereference. The
    // field is its own default, so an absent key leaves it as it was, and a stored number other
    // than 0 makes a flag true. The version list alone gets an empty default instead of its
    // present content.
    if (bool* const* b = std::get_if<bool*>(&ref))
        **b = readInt(**b ? 1 : 0) != 0;
    else if (int* const* i = std::get_if<int*>(&ref))
        **i = readInt(**i);
    else if (CString* const* t = std::get_if<CString*>(&ref))
        **t = readText(**t);
    else if (CVersionInfoList* const* v = std::get_if<CVersionInfoList*>(&ref))
        (*v)->InitializeFromProfileString(readText(CString()));
}

// The text a key is written as: flags "0" or "1", integers in decimal, the
// versions in their profile form. A page name that follows the document's
// name is not kept (Load derives it again): kept, it would be the name the
// document had when it was first saved.
CString Text(Html& s, const HtmlKey& key)
{
    const std::u16string name(key.name);
    // Save thus writes an empty name beside a set flag, and Load passes over the name while that
    // flag is set. GetVariable hands out the same empty text.
    if ((name == u"ContentFilename" && s.detectionSettings.contentFilenameIsDefault) ||
        (name == u"AlternateFilename" && s.detectionSettings.alternateFilenameIsDefault))
        return CString();
    CString text;
    const Ref ref = key.ref(s);
    if (bool* const* b = std::get_if<bool*>(&ref))
        ConvertIntegerToString(**b ? 1 : 0, text);
    else if (int* const* i = std::get_if<int*>(&ref))
        ConvertIntegerToString(**i, text);
    else if (CString* const* t = std::get_if<CString*>(&ref))
        text = **t;
    else if (CVersionInfoList* const* v = std::get_if<CVersionInfoList*>(&ref))
        text = (*v)->GenerateProfileString();
    return text;
}

// The limit is inclusive: 119 counts as old, 120 does not. Without a document the answer is false.
bool SavedForOldFormat(const CSketchDoc* doc)
{
    return doc && doc->GetKsaVersionForSaveAs() <= 119;
}

}  // namespace

CPubHtmlProperties::CPubHtmlProperties()
{
    detectionSettings.InitializeToLatestVersions();
}

CString CPubHtmlProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/IDS_PUBLISH_HTML_PROPS=PublishHtmlProperties");
}

// Tests units, so both callers read that key first. The profile branch dereferences the document
// unchecked, which Load has tested before. The default is the stage's size, not the present width
// and height, so a size left from an earlier read is not kept.
void CPubHtmlProperties::TakeSize(bool fromProfile)
{
    int stageWidth = 0, stageHeight = 0;
    CPubImageProperties::GetStageSize(document, stageWidth, stageHeight);
    // With a stage of 550 x 400 and a stored Width of 800, units 0 gives a width of 550 and units
    // 1 gives 800.
    if (units == 0) {
        width = stageWidth;
        height = stageHeight;
    } else if (fromProfile) {
        const CString section = GetSectionNameID();
        width = document->GetPublishProfileInt(section, u"Width", stageWidth);
        height = document->GetPublishProfileInt(section, u"Height", stageHeight);
    } else {
        const CString section = GetSectionNameID();
        width = publishsections::StoredPreferenceInt(section, u"Width", stageWidth);
        height = publishsections::StoredPreferenceInt(section, u"Height", stageHeight);
    }
}

// The document is attached first because TakeSize measures its stage; a null one gives a stage of
// 0 x 0. Where the preferences hold nothing for a plain key, the field keeps its value, which on a
// fresh object is its initial one.
void CPubHtmlProperties::Init(CSketchDoc* doc)
{
    document = doc;
    const CString section = GetSectionNameID();
    Read(*this, u"VersionDetectionIfAvailable", section, nullptr);
    // The version is not in the table, so it is read by hand. The user's default lies in another
    // section than the one Load reads from the profile.
    detectionSettings.version = KSPreferences::GetProfileInt(kHtmlVectorDefaults, u"Version", detectionSettings.version);
    Read(*this, u"VersionInfo", section, nullptr);
    detectionSettings.detectionFilenameIsDefault =
        KSPreferences::GetProfileInt(kHtmlFormatsSection, u"htmlDefaultName", detectionSettings.detectionFilenameIsDefault ? 1 : 0) != 0;
    detectionSettings.detectionFilename =
        KSPreferences::GetProfileString(kHtmlFormatsSection, u"htmlFileName", detectionSettings.detectionFilename.GetString());
    // Width and Height are left out because TakeSize settles them once Units is known.
    for (const char16_t* name :
         {u"UsingDefaultContentFilename", u"UsingDefaultAlternateFilename", u"ContentFilename", u"AlternateFilename",
          u"UsingOwnAlternateFile", u"OwnAlternateFilename", u"Align", u"Units", u"StartPaused", u"Loop", u"Scale",
          u"HorizontalAlignment", u"VerticalAlignment", u"Quality", u"DeblockingFilter", u"WindowMode",
          u"DisplayMenu", u"DeviceFont", u"TemplateFileName"})
        Read(*this, name, section, nullptr);
    TakeSize(false);
    // Starts on whatever the preferences hold; Load may then take the profile's value.
    showTagWarnMsg = true;
}

void CPubHtmlProperties::Load()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    const CPublishProfilesDocument& store = *document;
    // Must come before the template key is read below, since the name found here is that read's
    // default. Without a template list the name stays empty.
    if (templateFileName.IsEmpty())
        if (const CHtmlTemplateList* list = CHtmlTemplateList::InstanceIfMade())
            templateFileName = list->GetDefaultTemplateFilename();
    Read(*this, u"VersionDetectionIfAvailable", section, &store);
    // Without a stored version: the player of the format the document was
    // opened from (a format number is no player version).
    const int opened = document->GetKsaVersionOpened();
    // A lookup result of 0 or less counts as no match, and the opened format's own number is then
    // the default.
    const int openedPlayer = CKsaVersion::LookupPlayerVersion(opened);
    detectionSettings.version = store.GetPublishProfileInt(kHtmlVectorSection, u"Version", openedPlayer > 0 ? openedPlayer : opened);
    Read(*this, u"VersionInfo", section, &store);
    CString folder = document->GetPathName();
    GetPathFromFileName(folder);
    detectionSettings.documentFolder = folder;
    detectionSettings.detectionFilenameIsDefault =
        store.GetPublishProfileInt(kHtmlFormatsSection, u"htmlDefaultName", detectionSettings.detectionFilenameIsDefault ? 1 : 0) != 0;
    if (!detectionSettings.detectionFilenameIsDefault)
        detectionSettings.detectionFilename =
            store.GetPublishProfileString(kHtmlFormatsSection, u"htmlFileName", detectionSettings.detectionFilename.GetString());
    // Both flags come before the names they govern. A name whose flag is set is not read; it
    // follows from the document's title through SetDefaultFilenameBase below.
    Read(*this, u"UsingDefaultContentFilename", section, &store);
    Read(*this, u"UsingDefaultAlternateFilename", section, &store);
    if (!detectionSettings.contentFilenameIsDefault)
        Read(*this, u"ContentFilename", section, &store);
    if (!detectionSettings.alternateFilenameIsDefault)
        Read(*this, u"AlternateFilename", section, &store);
    Read(*this, u"UsingOwnAlternateFile", section, &store);
    Read(*this, u"OwnAlternateFilename", section, &store);
    detectionSettings.SetDefaultFilenameBase(document->GetTitle());
    for (const char16_t* name : {u"Align", u"Units", u"StartPaused", u"Loop", u"Scale", u"HorizontalAlignment",
                                 u"VerticalAlignment", u"Quality", u"DeblockingFilter", u"WindowMode"})
        Read(*this, name, section, &store);
    // Has to follow the loop that reads windowMode. For an old format a stored 3 becomes 2 here,
    // whereas Save writes 0 for it.
    if (SavedForOldFormat(document) && windowMode >= 3)
        windowMode = 2;
    Read(*this, u"DisplayMenu", section, &store);
    Read(*this, u"DeviceFont", section, &store);
    // Only a name with a path is taken: a bare file name names no template
    // of this machine.
    const CString stored = store.GetPublishProfileString(section, u"TemplateFileName", templateFileName.GetString());
    // "Default.html" holds none of the three characters, so the search gives -1 and the present
    // template stays; "Pages/Default.html" has a slash at index 5 and is taken.
    if (stored.FindOneOf(u"/:\\") >= 0)
        templateFileName = stored;
    Read(*this, u"showTagWarnMsg", section, &store);
    TakeSize(true);
}

// Writes the table's keys only: the version to check for and the detection file name, which Load
// takes from other sections, are not written here. Width and Height go out as they stand, even
// while they follow the stage.
void CPubHtmlProperties::Save()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    for (const HtmlKey& key : kKeys) {
        CString text = Text(*this, key);
        // Only the written text changes. windowMode keeps its 3, so a later save for a newer
        // format still writes 3.
        if (std::u16string(key.name) == u"WindowMode" && SavedForOldFormat(document) && windowMode >= 3)
            text = u"0";
        // Flags and numbers must be written as integers because Read fetches them with the integer
        // call; a true flag becomes "1" in Text and 1 again here.
        const Ref ref = key.ref(*this);
        if (std::holds_alternative<bool*>(ref) || std::holds_alternative<int*>(ref))
            document->WritePublishProfileInt(section, key.name, VariableInt(text));
        else
            document->WritePublishProfileString(section, key.name, text);
    }
}

// Walks the table as Save does, but into the user's preferences and without the window mode change
// for old formats. Nothing is written while no document is attached.
void CPubHtmlProperties::SaveDefault()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    for (const HtmlKey& key : kKeys) {
        const CString text = Text(*this, key);
        const Ref ref = key.ref(*this);
        if (std::holds_alternative<bool*>(ref) || std::holds_alternative<int*>(ref))
            KSPreferences::WriteProfileInt(section, key.name, VariableInt(text));
        else
            KSPreferences::WriteProfileString(section, key.name, text.GetString());
    }
}

// Stores the value without a range check and touches no other field: a new Units does not refresh
// width and height, and a new ContentFilename reads back empty from GetVariable while its default
// flag is set. An unknown name changes nothing and gives 0.
int CPubHtmlProperties::SetVariable(const CString& name, const CString& value, const char16_t*, int)
{
    const HtmlKey* key = FindKey(name);
    if (!key)
        return 0;
    const Ref ref = key->ref(*this);
    if (bool* const* b = std::get_if<bool*>(&ref))
        **b = VariableInt(value) != 0;
    else if (int* const* i = std::get_if<int*>(&ref))
        **i = VariableInt(value);
    else if (CString* const* t = std::get_if<CString*>(&ref))
        **t = value;
    else if (CVersionInfoList* const* v = std::get_if<CVersionInfoList*>(&ref))
        (*v)->InitializeFromProfileString(value);
    return 1;
}

void CPubHtmlProperties::GetVariablesList(std::list<CString>& names)
{
    for (const HtmlKey& key : kKeys)
        names.emplace_back(key.name);
}

int CPubHtmlProperties::GetVariable(const CString& name, CString& value, signed char& markup)
{
    value.Empty();
    markup = 0;
    const HtmlKey* key = FindKey(name);
    if (!key)
        return 0;
    value = Text(*this, *key);
    return 1;
}

CString CPubHtmlProperties::GetTemplateExtension() const
{
    // "page.tar.html" has its last dot at 8, so the text from 9 on, "html", is returned; ".html"
    // has it at 0 and gives "".
    const int dot = templateFileName.ReverseFind(u'.');
    return dot > 0 ? templateFileName.Mid(dot + 1) : CString();
}

bool CPubHtmlProperties::IsVersionDetectionActive() const
{
    return versionDetectionIfAvailable && detectionSettings.GetVersion() > 3;
}
