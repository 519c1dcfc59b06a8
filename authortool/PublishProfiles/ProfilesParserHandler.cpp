/*
 * Builds publish profiles from XML events. The top-level handler opens a ProfileElementHandler for
 * a profile element, which opens a handler for each section it recognises; the SWF section handler
 * in turn opens the two list handlers. They all write by reference into the one working set inside
 * the profile handler, so that object has to outlive the handlers below it. A handler's EndElement
 * returns true only at the end tag of its own element. Library lists reach the SWF section at
 * their outer end tag, and the profile's end tag then reconciles them and saves the set.
 */
#include "PublishProfiles/ProfilesParserHandler.h"

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "Publish/ExtensionPackages.h"
#include "Utility/ConfigurationFolders.h"

namespace {

constexpr const char16_t* kProfileElement = u"kesto_profile";
constexpr const char16_t* kLibraryPath = u"LibraryPath";
constexpr const char16_t* kLibraryVersions = u"LibraryVersions";
constexpr const char16_t* kLibraryPathEntry = u"library-path-entry";
constexpr const char16_t* kLibraryVersion = u"library-version";
constexpr const char16_t* kSwcPath = u"swc-path";
constexpr const char16_t* kLinkage = u"linkage";
constexpr const char16_t* kRslURL = u"rsl-url";
constexpr const char16_t* kPolicyFileURL = u"policy-file-url";
constexpr const char16_t* kUsesDefault = u"usesDefault";
constexpr const char16_t* kFeature = u"feature";
// The text layout library, which profiles no longer link.
constexpr const char16_t* kTextLayoutFeature = u"veldsparText";

// The size test comes first because the subtraction would wrap for a shorter text: "swc" against
// ".swc" would start at 3 - 4. The comparison is case-sensitive.
bool EndsWith(const std::u16string& text, const std::u16string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Unlinks an entry from a doubly linked list and deletes it.
template <class Entry>
void UnlinkAndDelete(Entry*& head, Entry* entry)
{
    // An entry without a predecessor is taken to be the head, so the caller must pass the head of
    // the very list the entry is in.
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    entry->prev = entry->next = nullptr;
    delete entry;
}

}  // namespace

// ---------------------------------------------------------------------------
// Top level

ProfilesParserHandler::ProfilesParserHandler(CSketchDoc* doc, bool apply, bool firstOnly,
                                             RSLPathInfoUpgradeWarning** warnings)
    : m_doc(doc), m_apply(apply), m_firstOnly(firstOnly), m_warnings(warnings)
{
}

void ProfilesParserHandler::StartElement(const std::u16string& name, const xmlparser::Attributes& attrs)
{
    // While a profile element is open its handler gets the event, so the name test below sees only
    // elements outside any profile.
    if (GetCurrentHandler()) {
        GenericXMLParseHandler::StartElement(name, attrs);
        return;
    }
    // An enclosing list element is passed over without a handler, so the profiles inside it still
    // arrive here.
    if (name != kProfileElement)
        return;
    // The condition groups as (apply and firstOnly) ? !m_found : m_apply. With true, true the
    // first profile gets load = true and sets m_found, so a second one gets false; with true,
    // false every profile gets true.
    const bool load = m_apply && m_firstOnly ? !m_found : m_apply;
    auto* profile = new ProfileElementHandler(*this, m_doc, attrs, !m_firstOnly, load, m_warnings);
    if (profile->Accepted())
        m_found = true;
    SetCurrentHandler(profile);
}

void ProfilesParserHandler::EndDocument()
{
    // Waits for the end of the document because later profile elements can still delete and add
    // profiles. An empty name means that no saved profile was marked current, and the document's
    // choice is left alone.
    if (!m_firstOnly && !m_currentName.empty() && m_doc)
        m_doc->SetCurrentProfile(CString(m_currentName));
}

// ---------------------------------------------------------------------------
// Profile element

ProfileElementHandler::ProfileElementHandler(ProfilesParserHandler& parser, CSketchDoc* doc,
                                             const xmlparser::Attributes& attrs, bool replace, bool load,
                                             RSLPathInfoUpgradeWarning** warnings)
    : m_parser(parser), m_warnings(warnings)
{
    // Init has to precede the attributes, which overwrite the initial values. The name used below
    // is therefore the one from the XML.
    m_profile.Init(doc);
    for (const auto& [attribute, value] : attrs)
        m_profile.profileProperties.SetVariable(CString(attribute), CString(value), nullptr, 0);
    const CString& name = m_profile.profileProperties.name;
    if (load && doc) {
        // Leaves both flags false: the children of the nameless element are still parsed, but
        // nothing is stored at its end tag.
        if (replace && name.IsEmpty())
            return;
        if (replace)
            doc->DeleteProfile(name);
        // The store entry is made at the start tag, while its values follow only at the end tag
        // through Save.
        doc->AddProfile(name);
        m_applyAtEnd = true;
        m_accepted = true;
    } else if (!load && !name.IsEmpty()) {
        // Besides name queries, this is reached by the later profiles of a first-only load. The
        // name has no effect there, since EndDocument ignores it in that mode.
        m_parser.SetCurrentName(name.Str());
        m_accepted = true;
    }
}

AbstractSubParseHandler* ProfileElementHandler::StartElement(const std::u16string& name,
                                                             const xmlparser::Attributes&)
{
    // The profile's own properties are not in this table, because they come from the attributes of
    // the profile element.
    CBaseProperties* const sections[] = {&m_profile.formats, &m_profile.html, &m_profile.swf, &m_profile.gif,
                                         &m_profile.jpeg,    &m_profile.rnwk, &m_profile.png};
    for (CBaseProperties* section : sections) {
        if (section->GetSectionNameID() != name)
            continue;
        // Tested by address, since only the SWF section has the library lists that need the
        // special handler.
        if (section == &m_profile.swf)
            return new PublishKestoPropertiesHandler(m_parser, name, m_profile.swf);
        return new PublishPropertiesHandler(m_parser, name, *section);
    }
    return this;
}

// Must run before either list is changed in place: a list that the section does not own still
// belongs to someone else. A null list needs no copy, but its flag is set too, so that entries
// added later belong to the section.
void ProfileElementHandler::OwnLists()
{
    CPubSwfProperties& swf = m_profile.swf;
    if (swf.importedRSLs && !swf.ownsImportedRSLs)
        swf.importedRSLs = GlobalRSLPathInfo::CopyLinkedList(swf.importedRSLs);
    if (swf.libraryPaths && !swf.ownsLibraryPaths)
        swf.libraryPaths = LibraryPathInfo::CopyLinkedList(swf.libraryPaths);
    swf.ownsImportedRSLs = swf.ownsLibraryPaths = true;
}

void ProfileElementHandler::ReconcileLibraries()
{
    GlobalRSLPathInfoList* known = GlobalRSLPathInfoList::GetSingleton();
    if (!known)
        return;
    OwnLists();
    CPubSwfProperties& swf = m_profile.swf;
    RSLPathInfoUpgradeWarning* records = nullptr;
    known->AddMissingRSLsToLibraryPath(swf.libraryPaths, swf.importedRSLs, records,
                                       swf.defaultLibraryLinkage == 1 ? 0 : 2);
    if (!records)
        return;
    if (!m_warnings) {
        GlobalRSLPathInfoList::WarnAboutUpgradedRSLs(records);
        return;
    }
    // The new records go in front of those the caller already has. If the caller holds C and this
    // profile yields A and B, the result is A, B, C; without the walk to the last record, C would
    // be lost.
    RSLPathInfoUpgradeWarning* last = records;
    while (last->next)
        last = last->next;
    last->next = *m_warnings;
    *m_warnings = records;
}

void ProfileElementHandler::RemoveTextLayoutLibrary()
{
    CPubSwfProperties& swf = m_profile.swf;
    // A search that can be repeated, because OwnLists may replace the list with a copy. An entry
    // found before that call could lie in the old list, so it is looked up again before it is
    // unlinked.
    auto textLayout = [&swf] {
        GlobalRSLPathInfo* entry = swf.importedRSLs;
        while (entry && entry->featureName != kTextLayoutFeature)
            entry = entry->next;
        return entry;
    };
    if (!textLayout())
        return;
    OwnLists();
    GlobalRSLPathInfo* imported = textLayout();
    // Copied, not referenced, because the entry holding the path is deleted on the next line.
    const CString path = imported->swcPath;
    UnlinkAndDelete(swf.importedRSLs, imported);
    // With an empty path the loop below would remove the first library entry that has no path,
    // whatever it stands for.
    if (path.IsEmpty())
        return;
    for (LibraryPathInfo* entry = swf.libraryPaths; entry; entry = entry->next)
        if (entry->swcPath == path) {
            // The loop has to stop here: its step would read the next pointer of the deleted
            // entry. Only the first entry with the path goes.
            UnlinkAndDelete(swf.libraryPaths, entry);
            break;
        }
}

bool ProfileElementHandler::EndElement(const std::u16string& name)
{
    // End tags of unknown elements inside the profile arrive here too and must not close it.
    if (name != kProfileElement)
        return false;
    if (!m_applyAtEnd)
        return true;
    // Reconciling is handed both lists to change, so the removal comes after it and has the last
    // word. Save must follow both, or the stored profile would keep the lists as they were read.
    ReconcileLibraries();
    RemoveTextLayoutLibrary();
    m_profile.Save();
    if (m_profile.profileProperties.current)
        m_parser.SetCurrentName(m_profile.profileProperties.name.Str());
    return true;
}

// ---------------------------------------------------------------------------
// Section elements

PublishPropertiesHandler::PublishPropertiesHandler(ProfilesParserHandler& parser, const std::u16string& elementName,
                                                   CBaseProperties& section)
    : m_parser(parser), m_elementName(elementName), m_section(section)
{
}

AbstractSubParseHandler* PublishPropertiesHandler::StartElement(const std::u16string& name,
                                                                const xmlparser::Attributes&)
{
    // An element inside an open property adds its text to the property's.
    if (m_property.empty()) {
        m_property = name;
        m_text.clear();
    }
    return this;
}

void PublishPropertiesHandler::Characters(const std::u16string& text)
{
    // Text between properties, such as the indentation, belongs to none and is dropped.
    if (!m_property.empty())
        m_text += text;
}

bool PublishPropertiesHandler::EndElement(const std::u16string& name)
{
    // Only the end tag of the open property stores its text. For <a>x<b>y</b></a> the end of b
    // changes nothing and the end of a sets a to "xy". An element without text sets an empty
    // value.
    if (!m_property.empty() && name == m_property) {
        m_section.SetVariable(CString(m_property), CString(m_text), nullptr, 0);
        m_property.clear();
        m_text.clear();
        return false;
    }
    return name == m_elementName;
}

// The base class holds the section as CBaseProperties for SetVariable; m_swf keeps the same object
// under its full type, whose lists the list handlers fill.
PublishKestoPropertiesHandler::PublishKestoPropertiesHandler(ProfilesParserHandler& parser,
                                                             const std::u16string& elementName,
                                                             CPubSwfProperties& section)
    : PublishPropertiesHandler(parser, elementName, section), m_swf(section)
{
}

AbstractSubParseHandler* PublishKestoPropertiesHandler::StartElement(const std::u16string& name,
                                                                     const xmlparser::Attributes& attrs)
{
    // Both names are tested before the base class sees them, as it would otherwise open them as
    // plain text properties.
    if (name == kLibraryPath)
        return new LibraryPathHandler(m_parser, m_swf);
    if (name == kLibraryVersions)
        return new LibraryVersionHandler(m_parser, m_swf);
    return PublishPropertiesHandler::StartElement(name, attrs);
}

// ---------------------------------------------------------------------------
// Entry lists

template <class Entry>
RSLPathInfoHandler<Entry>::RSLPathInfoHandler(ProfilesParserHandler& parser, CPubSwfProperties& swf,
                                              const char16_t* entryElement, const char16_t* outerElement)
    : m_parser(parser), m_swf(swf), m_entryElement(entryElement), m_outerElement(outerElement)
{
}

template <class Entry>
RSLPathInfoHandler<Entry>::~RSLPathInfoHandler()
{
    // A list not handed to the section (its end tag never came).
    Entry::DeleteLinkedList(m_head);
}

template <class Entry>
void RSLPathInfoHandler<Entry>::ClearStrings()
{
    m_swcPath.clear();
    m_rslURL.clear();
    m_policyFileURL.clear();
}

template <class Entry>
std::u16string* RSLPathInfoHandler<Entry>::GetEntryForElement(const std::u16string&, const xmlparser::Attributes&)
{
    // Null means that the characters of the element are dropped.
    return nullptr;
}

// A list the section does not own is replaced but not freed. The handler's pointers are cleared so
// that its destructor does not delete what the section now owns. A list element without entries
// hands over null and so empties the section's list.
template <class Entry>
void RSLPathInfoHandler<Entry>::HandListTo(Entry*& list, bool& owned)
{
    if (owned)
        Entry::DeleteLinkedList(list);
    list = m_head;
    owned = true;
    m_head = m_current = m_tail = nullptr;
}

// Called wherever a URL can turn out to have no policy file. For the URLs A and B followed by
// policy P, the start of B adds (A, "") and the end of P adds (B, P).
template <class Entry>
void RSLPathInfoHandler<Entry>::AddPendingURL()
{
    if (!m_rslURL.empty() && m_current)
        m_current->AddURLs(m_rslURL.c_str(), u"");
    m_rslURL.clear();
}

template <class Entry>
AbstractSubParseHandler* RSLPathInfoHandler<Entry>::StartElement(const std::u16string& name,
                                                                 const xmlparser::Attributes& attrs)
{
    if (name == m_entryElement) {
        // Linked in at the start tag, at the tail to keep file order. From here the destructor
        // frees the entry if parsing stops early.
        auto* entry = new Entry();
        entry->prev = m_tail;
        if (m_tail)
            m_tail->next = entry;
        else
            m_head = entry;
        m_tail = entry;
        m_current = entry;
        // A virtual call, so a derived handler clears its own texts as well.
        ClearStrings();
        m_target = nullptr;
    } else if (name == kSwcPath) {
        m_swcPath.clear();
        m_target = &m_swcPath;
    } else if (name == kRslURL) {
        // An URL without its policy file URL before this one.
        AddPendingURL();
        m_target = &m_rslURL;
    } else if (name == kPolicyFileURL) {
        m_target = &m_policyFileURL;
    } else {
        m_target = GetEntryForElement(name, attrs);
    }
    return this;
}

template <class Entry>
void RSLPathInfoHandler<Entry>::Characters(const std::u16string& text)
{
    if (m_target)
        *m_target += text;
}

template <class Entry>
bool RSLPathInfoHandler<Entry>::EndElement(const std::u16string& name)
{
    // Any other end tag returns false, which keeps this handler in place for the next entry.
    if (name == m_outerElement) {
        SetPathInfoList();
        return true;
    }
    if (name == m_entryElement) {
        // Has to come while m_current is still set, because the URL is added to that entry.
        AddPendingURL();
        if (m_current) {
            // Set before FinishSettingCurrent, since LibraryPathHandler reads the path from the
            // entry.
            m_current->swcPath = CString(m_swcPath);
            FinishSettingCurrent();
        }
        m_current = nullptr;
        m_target = nullptr;
        return false;
    }
    if (name == kPolicyFileURL) {
        if (m_current)
            m_current->AddURLs(m_rslURL.c_str(), m_policyFileURL.c_str());
        m_rslURL.clear();
        m_policyFileURL.clear();
    }
    // Every end tag stops the collecting, and so does the start of an unknown element:
    // <swc-path>a<x/>b</swc-path> gives "a".
    m_target = nullptr;
    return false;
}

// The template's bodies are in this source file, so the two list types are instantiated here for
// use elsewhere.
template class RSLPathInfoHandler<GlobalRSLPathInfo>;
template class RSLPathInfoHandler<LibraryPathInfo>;

LibraryVersionHandler::LibraryVersionHandler(ProfilesParserHandler& parser, CPubSwfProperties& swf)
    : RSLPathInfoHandler(parser, swf, kLibraryVersion, kLibraryVersions)
{
}

// Everything about a feature is in its attributes, so the result is null and its text is ignored.
// A missing name leaves the field alone, while a missing version number becomes 0.
std::u16string* LibraryVersionHandler::GetEntryForElement(const std::u16string& name,
                                                         const xmlparser::Attributes& attrs)
{
    if (name != kFeature || !m_current)
        return nullptr;
    if (auto it = attrs.find(u"name"); it != attrs.end())
        m_current->featureName = CString(it->second);
    if (auto it = attrs.find(u"descriptiveName"); it != attrs.end())
        m_current->descriptiveName = CString(it->second);
    m_current->majorVersion = xmlparser::GetIntAttribute(attrs, u"majorVersion", 0);
    m_current->minorVersion = xmlparser::GetIntAttribute(attrs, u"minorVersion", 0);
    m_current->build = xmlparser::GetIntAttribute(attrs, u"build", 0);
    return nullptr;
}

void LibraryVersionHandler::FinishSettingCurrent()
{
    const CString path(m_swcPath);
    m_current->resolvedSwcPath = SketchUtilities::ResolveConfigPath(path, path);
}

void LibraryVersionHandler::SetPathInfoList()
{
    HandListTo(m_swf.importedRSLs, m_swf.ownsImportedRSLs);
}

LibraryPathHandler::LibraryPathHandler(ProfilesParserHandler& parser, CPubSwfProperties& swf)
    : RSLPathInfoHandler(parser, swf, kLibraryPathEntry, kLibraryPath)
{
}

// Without this override an entry with no linkage element would take over the linkage of the entry
// before it.
void LibraryPathHandler::ClearStrings()
{
    RSLPathInfoHandler::ClearStrings();
    m_linkage.clear();
}

std::u16string* LibraryPathHandler::GetEntryForElement(const std::u16string& name,
                                                      const xmlparser::Attributes& attrs)
{
    if (name != kLinkage)
        return nullptr;
    if (m_current && xmlparser::GetStringAttribute(attrs, kUsesDefault, u"") == u"true")
        m_current->usesDefaultLinkage = true;
    return &m_linkage;
}

void LibraryPathHandler::FinishSettingCurrent()
{
    const std::u16string& path = m_current->swcPath.Str();
    // At least one character must precede the extension: "a.swc" with 5 characters is a file,
    // ".swc" with 4 counts as a folder, and so does "libs".
    const bool package = path.size() > 4 && EndsWith(path, u".xve");
    m_current->isFolder = path.size() < 5 || !(EndsWith(path, u".swc") || EndsWith(path, u".xve"));
    // A name query leaves the document as it is.
    if (package && m_parser.Applies()) {
        // The extension is recorded in the document only when its meta information could be read.
        CString id, platforms;
        if (GetXVEMetaInfo(m_current, id, platforms, m_swf.document))
            AddExtensionIDToDocument(m_swf.document, m_current, id);
    }
    // Relies on isFolder being set above: "rsl" gives 2 for a file but 1, the external value, for
    // a folder. A missing or unknown linkage gives 0.
    if (m_linkage == u"external")
        m_current->linkType = 1;
    else if (m_linkage == u"rsl")
        m_current->linkType = m_current->isFolder ? 1 : 2;
    else
        m_current->linkType = 0;
}

void LibraryPathHandler::SetPathInfoList()
{
    HandListTo(m_swf.libraryPaths, m_swf.ownsLibraryPaths);
}
