/*
 * Keeps the list of runtime shared library definitions read from XML files and uses it to bring a
 * profile's library path up to date. The root parser hands elements to a sub-parser, which builds
 * one definition at a time and passes finished ones to Accept, where a resolved path keeps a
 * single definition. Once the configuration folders are read, the definitions of a feature are
 * gathered into a sorted run that featureMap points into. Updating a profile compares its library
 * entries and version records with these definitions, and the records are rewritten last because
 * the earlier steps depend on their old versions. Customized URLs that get replaced are collected
 * as warnings, which are shown and freed together.
 */
#include "ASCompiler/paths/GlobalRSLPathInfo.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "ASCompiler/paths/ListSupport_p.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "Utility/XmlParsing.h"

namespace {

void AppendXMLText(CString& out, const CString& text)
{
    out += SketchUtilities::EncodeXMLEntities(text);
}

// The element names of the "rsls" files and of the profile's library
// records.
constexpr char16_t kRsls[] = u"rsls";
constexpr char16_t kRsl[] = u"rsl";
constexpr char16_t kSwcPathElement[] = u"swc-path";
constexpr char16_t kRslUrlElement[] = u"rsl-url";
constexpr char16_t kPolicyFileUrlElement[] = u"policy-file-url";
constexpr char16_t kFeatureElement[] = u"feature";
constexpr char16_t kDigestElement[] = u"digest";
constexpr char16_t kDependentClassElement[] = u"dependent-class";
constexpr char16_t kSafelyDependsAttribute[] = u"safelyDependsOnRSL";
constexpr char16_t kLibraryClassElement[] = u"library-class";

bool SamePathNoCase(const CString& a, const CString& b)
{
    return a.GetLength() == b.GetLength() && a.CompareNoCase(b.GetString()) == 0;
}

// The handler of one "rsls" element: collects the definitions of its "rsl"
// children into the list.
class GlobalRSLPathInfoSubParser : public AbstractSubParseHandler {
public:
    GlobalRSLPathInfoSubParser(GlobalRSLPathInfoList& list, const CString& folder) : m_list(list), m_folder(folder) {}

    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        if (name == kRsl) {
            // Values left over from an earlier or unfinished definition must not leak into the new
            // one.
            ClearMembers();
            m_current = std::make_unique<GlobalRSLPathInfo>();
            m_current->rslFileFolder = m_folder;
            return this;
        }
        // Text is collected just inside the elements recognized below; without this reset, the
        // text of an unknown child would be added to the previous target.
        m_collect = nullptr;
        if (!m_current)
            return this;
        if (name == kSwcPathElement) {
            m_swcPath.Empty();
            m_collect = &m_swcPath;
        } else if (name == kRslUrlElement) {
            // A URL waits in m_url until it is known whether a policy file follows. For URL A, URL
            // B, policy P, the start of B stores A with an empty policy, and the end of P stores B
            // with P.
            if (!m_url.IsEmpty())
                m_current->AddURLs(m_url.GetString(), u"");
            m_url.Empty();
            m_collect = &m_url;
        } else if (name == kPolicyFileUrlElement) {
            m_collect = &m_policy;
        } else if (name == kDigestElement) {
            m_collect = &m_digest;
        } else if (name == kDependentClassElement) {
            // Anything but the exact text "false" counts as true, a missing attribute included.
            m_safelyDepends = xmlparser::GetStringAttribute(attrs, kSafelyDependsAttribute, u"") != u"false";
            m_collect = &m_dependent;
        } else if (name == kLibraryClassElement) {
            m_collect = &m_library;
        } else if (name == kFeatureElement) {
            m_current->featureName = CString(xmlparser::GetStringAttribute(attrs, u"name", u""));
            m_current->descriptiveName = CString(xmlparser::GetStringAttribute(attrs, u"descriptiveName", u""));
            m_current->majorVersion = xmlparser::GetIntAttribute(attrs, u"majorVersion", 0);
            m_current->minorVersion = xmlparser::GetIntAttribute(attrs, u"minorVersion", 0);
            m_current->build = xmlparser::GetIntAttribute(attrs, u"build", 0);
            m_current->minimumPlayerVersion = xmlparser::GetIntAttribute(attrs, u"minimumPlayerVersion", 9);
        }
        return this;
    }

    bool EndElement(const std::u16string& name) override
    {
        m_collect = nullptr;
        if (!m_current)
            return false;
        if (name == kRsl) {
            // The last URL may have had no policy element after it, so it is still pending here
            // and would otherwise be lost.
            if (!m_url.IsEmpty())
                m_current->AddURLs(m_url.GetString(), u"");
            // The definition leaves m_current first, so elements between two definitions are
            // ignored. One without an SWC path or without URLs is freed when this pointer goes out
            // of scope; otherwise Accept takes ownership.
            std::unique_ptr<GlobalRSLPathInfo> made = std::move(m_current);
            ClearMembers();
            if (!made->swcPath.IsEmpty() && made->GetURLsCount() > 0)
                m_list.Accept(made.release());
        } else if (name == kSwcPathElement) {
            m_current->swcPath = m_swcPath;
            // The path is kept in both forms: as written for saving into profiles, and resolved
            // for the comparisons that decide whether two definitions or entries mean the same
            // library.
            m_current->resolvedSwcPath = SketchUtilities::ResolveConfigPath(m_swcPath, m_swcPath);
            m_swcPath.Empty();
        } else if (name == kPolicyFileUrlElement) {
            m_current->AddURLs(m_url.GetString(), m_policy.GetString());
            m_url.Empty();
            m_policy.Empty();
        } else if (name == kDigestElement) {
            m_current->digest = m_digest;
            m_digest.Empty();
        } else if (name == kDependentClassElement) {
            // The kind passed on is 1 for a dependent class that safely depends on the library and
            // 0 for one that does not; library classes below use 2.
            m_current->AddClass(m_dependent.GetString(), m_safelyDepends ? 1 : 0);
            m_dependent.Empty();
            m_safelyDepends = true;
        } else if (name == kLibraryClassElement) {
            m_current->AddClass(m_library.GetString(), 2);
            m_library.Empty();
        }
        return false;
    }

    void Characters(const std::u16string& text) override
    {
        // Text is appended rather than assigned, so content delivered in several pieces is joined.
        if (m_collect)
            *m_collect += CString(text);
    }

    // Resets the collected texts but leaves m_current alone, because the callers replace or move
    // it themselves.
    void ClearMembers()
    {
        m_swcPath.Empty();
        m_url.Empty();
        m_policy.Empty();
        m_digest.Empty();
        m_dependent.Empty();
        m_library.Empty();
        m_safelyDepends = true;
        m_collect = nullptr;
    }

private:
    GlobalRSLPathInfoList& m_list;
    CString m_folder;
    // The definition being built, null outside an "rsl" element; the other handlers test it to
    // ignore stray elements.
    std::unique_ptr<GlobalRSLPathInfo> m_current;
    CString m_swcPath, m_url, m_policy, m_digest, m_dependent, m_library;
    bool m_safelyDepends = true;
    // Points at one of the text members above, or is null when characters are to be dropped.
    CString* m_collect = nullptr;
};

// The root handler: a new sub-handler for every "rsls" element, dropped at
// its end; everything else goes to the current sub-handler.
class GlobalRSLPathInfoParser : public GenericXMLParseHandler {
public:
    GlobalRSLPathInfoParser(GlobalRSLPathInfoList& list, const CString& folder) : m_list(list), m_folder(folder) {}

    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        if (name == kRsls) {
            m_sub = std::make_unique<GlobalRSLPathInfoSubParser>(m_list, m_folder);
            return;
        }
        if (m_sub)
            m_sub->StartElement(name, attrs);
    }
    void EndElement(const std::u16string& name) override
    {
        if (name == kRsls) {
            // Dropping the handler also frees a definition that was never completed.
            m_sub.reset();
            return;
        }
        if (m_sub)
            m_sub->EndElement(name);
    }
    void Characters(const std::u16string& text) override
    {
        if (m_sub)
            m_sub->Characters(text);
    }

private:
    GlobalRSLPathInfoList& m_list;
    CString m_folder;
    std::unique_ptr<GlobalRSLPathInfoSubParser> m_sub;
};

// Detaches the entry without deleting it and moves the head on when the entry was first. Both
// links of the entry are cleared, which the move to the front in the feature sort relies on for
// its prev.
void Unlink(GlobalRSLPathInfo*& head, GlobalRSLPathInfo* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    entry->prev = entry->next = nullptr;
}

// Needs a non-null position and an entry that is already unlinked. The head never changes here, so
// putting an entry in front of the list is left to the caller.
void InsertAfter(GlobalRSLPathInfo* at, GlobalRSLPathInfo* entry)
{
    entry->prev = at;
    entry->next = at->next;
    if (at->next)
        at->next->prev = entry;
    at->next = entry;
}

// The flattened pairs: URL, policy file URL, ...
std::vector<CString> Flattened(const RSLPathInfo& rsl)
{
    // A missing policy URL becomes an empty string, so the result has two strings per URL and the
    // positions stay paired: URLs A and B with a policy P for A give A, P, B, "".
    std::vector<CString> all;
    for (size_t i = 0; i < rsl.rslURLs.size(); ++i) {
        all.push_back(rsl.rslURLs[i]);
        all.push_back(i < rsl.policyFileURLs.size() ? rsl.policyFileURLs[i] : CString());
    }
    return all;
}

}  // namespace

// ---- GlobalRSLPathInfo --------------------------------------------------------

void GlobalRSLPathInfo::AddClass(const char16_t* className, int kind)
{
    // The kind is stored as a leading digit and the entry closed by a semicolon: class "Foo" of
    // kind 1 is appended as "1Foo;". The mask keeps the digit between 0 and 3.
    classes += static_cast<char16_t>(u'0' + (kind & 3));
    classes += className ? className : u"";
    classes += u";";
}

// The first differing number decides, so 1.2.9 is below 1.3.0 and gives -1. Feature name and
// minimum player version play no part.
int GlobalRSLPathInfo::CompareVersion(const GlobalRSLPathInfo& other) const
{
    if (majorVersion != other.majorVersion)
        return majorVersion < other.majorVersion ? -1 : 1;
    if (minorVersion != other.minorVersion)
        return minorVersion < other.minorVersion ? -1 : 1;
    if (build != other.build)
        return build < other.build ? -1 : 1;
    return 0;
}

GlobalRSLPathInfo* GlobalRSLPathInfo::CopyLinkedList(const GlobalRSLPathInfo* list)
{
    // The nodes are new allocations that the caller owns and releases with DeleteLinkedList; an
    // empty list gives null.
    GlobalRSLPathInfo* head = nullptr;
    GlobalRSLPathInfo* last = nullptr;
    for (const GlobalRSLPathInfo* entry = list; entry; entry = entry->next) {
        auto* copy = new GlobalRSLPathInfo();
        aspaths::CopyCommon(*entry, *copy);
        copy->resolvedSwcPath = entry->resolvedSwcPath;
        copy->rslFileFolder = entry->rslFileFolder;
        copy->featureName = entry->featureName;
        copy->descriptiveName = entry->descriptiveName;
        copy->classes = entry->classes;
        copy->majorVersion = entry->majorVersion;
        copy->minorVersion = entry->minorVersion;
        copy->build = entry->build;
        copy->minimumPlayerVersion = entry->minimumPlayerVersion;
        aspaths::Append(head, last, copy);
    }
    return head;
}

void GlobalRSLPathInfo::DeleteLinkedList(GlobalRSLPathInfo* list)
{
    aspaths::DeleteList(list);
}

void GlobalRSLPathInfo::FormatLibraryVersionsXML(const GlobalRSLPathInfo* list, CString& out)
{
    // The text starts with a line break and ends with the indentation for a closing tag, so it is
    // meant to stand between an opening and a closing tag written by the caller.
    out += u"\n";
    for (const GlobalRSLPathInfo* entry = list; entry; entry = entry->next) {
        out += u"      <library-version>\n        <swc-path>";
        AppendXMLText(out, entry->swcPath);
        out += u"</swc-path>\n";
        // One positive number is enough to write all three: 0.0.7 gives major 0, minor 0 and build
        // 7. With no name and no positive number the feature element is left out.
        const bool versioned = entry->majorVersion > 0 || entry->minorVersion > 0 || entry->build > 0;
        if (!entry->featureName.IsEmpty() || versioned) {
            out += u"        <feature";
            if (!entry->featureName.IsEmpty()) {
                out += u" name=\"";
                AppendXMLText(out, entry->featureName);
                out += u"\"";
            }
            if (versioned) {
                CString numbers;
                numbers.Format(u" majorVersion=\"%d\" minorVersion=\"%d\" build=\"%d\"", entry->majorVersion,
                               entry->minorVersion, entry->build);
                out += numbers;
            }
            out += u"/>\n";
        }
        FormatRSLsXML(entry, out);
        out += u"      </library-version>\n";
    }
    out += u"    ";
}

void RSLPathInfoUpgradeWarning::DeleteList(RSLPathInfoUpgradeWarning* records)
{
    while (records) {
        // The link has to be read before its record is deleted.
        RSLPathInfoUpgradeWarning* next = records->next;
        delete records;
        records = next;
    }
}

// ---- The list -------------------------------------------------------------------

GlobalRSLPathInfoList::~GlobalRSLPathInfoList()
{
    Clear();
}

void GlobalRSLPathInfoList::Clear()
{
    // featureMap holds plain pointers into the list, so both are emptied together; otherwise the
    // map would point at deleted definitions.
    GlobalRSLPathInfo::DeleteLinkedList(head);
    head = nullptr;
    featureMap.RemoveAll();
}

GlobalRSLPathInfoList* GlobalRSLPathInfoList::GetSingleton()
{
    static std::once_flag once;
    static std::unique_ptr<GlobalRSLPathInfoList> list;
    // The first caller reads the files while concurrent callers wait, and later calls return the
    // same list. The static pointer owns it, so callers must not delete it.
    std::call_once(once, [] {
        list = std::make_unique<GlobalRSLPathInfoList>();
        list->InitGlobalList();
    });
    return list.get();
}

void GlobalRSLPathInfoList::InitGlobalList()
{
    CStringZ rsls;
    rsls.LoadString("$$$/private/IDS_RSLS_FILENAME=rsls");
    // The order matters for ties: Accept lets a later definition replace one of equal version, so
    // the user folder wins over the localized one, and that over the application's. A higher
    // version wins from whichever folder it comes.
    for (SketchUtilities::ConfigPathType kind :
         {SketchUtilities::kAppConfig, SketchUtilities::kLocAppConfig, SketchUtilities::kUserConfig}) {
        const CString base =
            SketchUtilities::GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0", false, kind);
        if (base.IsEmpty())
            continue;
        const CString folder = base + CString(rsls) + u"/";
        std::error_code error;
        if (std::filesystem::is_directory(std::filesystem::path(folder.ToUtf8()), error))
            InitGlobalListFromDirectory(folder);
    }
    // This has to follow the loading, since Accept may delete a listed definition and puts new
    // ones at the front, while the map needs a group that stays in place.
    InitFeatureMapForFeature(u"veldsparText", "$$$/PI/Text/Engine/Veldspar=Veldspar Text");
}

void GlobalRSLPathInfoList::InitGlobalListFromDirectory(const CString& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(folder.ToUtf8()), error);
    // A folder that cannot be opened contributes nothing, and loading goes on with the next.
    if (error)
        return;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::filesystem::path& file = it->path();
        // The extension test is case-sensitive. Files come in no guaranteed order, so which of two
        // equal versions within one folder stays is not fixed.
        if (file.extension() != ".xml" || !it->is_regular_file(error))
            continue;
        ReadDefinitionsFromFile(CString::FromUtf8(file.string()));
    }
}

bool GlobalRSLPathInfoList::ReadDefinitionsFromFile(const CString& path)
{
    // The folder keeps its trailing slash: "/a/rsls/text.xml" gives "/a/rsls/". A path without a
    // slash gives an empty folder.
    const int slash = path.ReverseFind(u'/');
    GlobalRSLPathInfoParser parser(*this, slash >= 0 ? path.Left(slash + 1) : CString());
    return xmlparser::ParseXMLFile(path.Str(), parser);
}

bool GlobalRSLPathInfoList::ReadDefinitionsFromText(const char* bytes, size_t length, const CString& rslFileFolder)
{
    GlobalRSLPathInfoParser parser(*this, rslFileFolder);
    return xmlparser::ParseXMLBuffer(bytes, length, parser);
}

// Takes ownership of the definition, which is either linked in or deleted, so the caller must not
// use it afterwards unless it knows which happened.
void GlobalRSLPathInfoList::Accept(GlobalRSLPathInfo* definition)
{
    for (GlobalRSLPathInfo* listed = head; listed; listed = listed->next) {
        if (!SamePathNoCase(listed->resolvedSwcPath, definition->resolvedSwcPath))
            continue;
        // With 1.2.0 listed, an arriving 1.1.9 is deleted, while 1.2.0 or 1.3.0 takes its place.
        // Since a resolved path is listed at most once, the search can stop after the first match.
        if (listed->CompareVersion(*definition) > 0) {
            delete definition;
            return;
        }
        Unlink(head, listed);
        delete listed;
        break;
    }
    definition->prev = nullptr;
    definition->next = head;
    if (head)
        head->prev = definition;
    head = definition;
}

void GlobalRSLPathInfoList::InitFeatureMapForFeature(const char16_t* featureName, const char* descriptiveNameKey)
{
    const CString name(featureName);
    GlobalRSLPathInfo* first = head;
    // Finds the first definition of the feature, comparing names exactly; without one the map gets
    // no entry.
    while (first && !(first->featureName.GetLength() == name.GetLength() && first->featureName.Str() == name.Str()))
        first = first->next;
    if (!first)
        return;
    CStringZ descriptive;
    descriptive.LoadString(descriptiveNameKey);
    first->descriptiveName = descriptive;
    // From here the other definitions of the feature are moved up behind the first. They have to
    // be neighbours because readers of featureMap walk from the first one until the feature name
    // changes.
    GlobalRSLPathInfo* last = first;
    int count = 1;
    for (GlobalRSLPathInfo* entry = first->next; entry;) {
        // The successor is saved first, because moving the entry changes its next pointer.
        GlobalRSLPathInfo* following = entry->next;
        if (entry->featureName.Str() == name.Str()) {
            entry->descriptiveName = descriptive;
            if (entry->prev != last) {
                Unlink(head, entry);
                InsertAfter(last, entry);
            }
            last = entry;
            ++count;
        }
        entry = following;
    }
    // A stable exchange sort of the group, neighbours only.
    for (bool swapped = true; swapped;) {
        // Passes repeat until one makes no exchange. After an exchange a is still the larger entry
        // and is compared with its new neighbour: 2, 1, 3 becomes 1, 2, 3 in the first pass, and a
        // second pass confirms it.
        swapped = false;
        GlobalRSLPathInfo* a = first;
        for (int i = 0; i + 1 < count; ++i) {
            GlobalRSLPathInfo* b = a->next;
            if (a->CompareVersion(*b) > 0) {
                // b moves before a.
                Unlink(head, b);
                if (a->prev) {
                    InsertAfter(a->prev, b);
                } else {
                    // Here a was the head of the whole list, so b becomes the new head.
                    b->next = head;
                    head->prev = b;
                    head = b;
                }
                // The start of the group follows the exchange; otherwise the next pass and the map
                // would begin at the second entry.
                if (a == first)
                    first = b;
                swapped = true;
            } else {
                a = b;
            }
        }
    }
    // The map points at the lowest version, and the highest ends the run.
    featureMap[name] = first;
}

GlobalRSLPathInfo* GlobalRSLPathInfoList::GetRSLPathInfoForSWCPath(const char16_t* path, bool resolve,
                                                                   const GlobalRSLPathInfo* only) const
{
    // Paths that are null, empty or begin with a dot have no definition. What passes must begin
    // with "$", a slash or backslash, or a drive such as "C:\", so other relative paths are
    // refused before any resolving.
    if (!path || !*path || path[0] == u'.')
        return nullptr;
    const std::u16string_view text(path);
    const bool drive = text.size() >= 3 && text[1] == u':' && text[2] == u'\\';
    if (!(text[0] == u'$' || text[0] == u'/' || text[0] == u'\\' || drive))
        return nullptr;
    CString wanted(path);
    if (resolve)
        wanted = SketchUtilities::ResolveConfigPath(wanted, wanted);
    // With a definition given, the lookup turns into a yes-or-no test against that one alone and
    // the list is not searched.
    if (only)
        return SamePathNoCase(only->resolvedSwcPath, wanted) ? const_cast<GlobalRSLPathInfo*>(only) : nullptr;
    for (GlobalRSLPathInfo* entry = head; entry; entry = entry->next)
        if (SamePathNoCase(entry->resolvedSwcPath, wanted))
            return entry;
    return nullptr;
}

void GlobalRSLPathInfoList::GetDescriptiveNameForRSL(CString& rslName, CString& descriptiveName) const
{
    // The description is cleared first, so it stays empty when no definition's first URL equals
    // the given name exactly; the name is then left as it was.
    descriptiveName.Empty();
    const GlobalRSLPathInfo* chosen = head;
    while (chosen && !(chosen->GetURLsCount() > 0 && chosen->rslURLs[0].Str() == rslName.Str()))
        chosen = chosen->next;
    if (!chosen)
        return;
    descriptiveName = chosen->descriptiveName;
    // The name becomes the first URL that is a bare file name once leading "./" parts are gone:
    // "./text.swz" gives "text.swz". If all of them contain a folder, the name keeps its value but
    // the description is still set.
    for (const CString& url : chosen->rslURLs) {
        std::u16string_view rest(url.Str());
        while (rest.size() >= 2 && rest[0] == u'.' && (rest[1] == u'/' || rest[1] == u'\\'))
            rest.remove_prefix(2);
        if (rest.find_first_of(u"/\\") == std::u16string_view::npos) {
            rslName = CString(std::u16string(rest));
            return;
        }
    }
}

// ---- Bringing a profile up to date ------------------------------------------------

void GlobalRSLPathInfoList::AddMissingRSLsToLibraryPath(LibraryPathInfo*& libraryPath, GlobalRSLPathInfo*& versions,
                                                        RSLPathInfoUpgradeWarning*& warnings,
                                                        int defaultLinkType) const
{
    // Features: the libraries of a feature the profile has never seen.
    for (FPOSITION pos = featureMap.GetStartPosition(); pos;) {
        CString feature;
        const GlobalRSLPathInfo* group = nullptr;
        featureMap.GetNextAssoc(pos, feature, group);
        bool inUse = false;
        const GlobalRSLPathInfo* highest = nullptr;
        for (const GlobalRSLPathInfo* definition = group; definition && definition->featureName.Str() == feature.Str();
             definition = definition->next) {
            // The group is sorted by ascending version, so the last definition visited is the
            // highest.
            highest = definition;
            for (LibraryPathInfo* entry = libraryPath; entry; entry = entry->next) {
                if (entry->isFolder || !GetRSLPathInfoForSWCPath(entry->swcPath.GetString(), true, definition))
                    continue;
                // This runs for the first entry matching the definition; further entries for the
                // same library are handled by the pass over all entries below.
                UpgradeURLsIfNecessary(entry, definition, versions, warnings, defaultLinkType);
                inUse = true;
                break;
            }
        }
        if (inUse || !highest)
            continue;
        // A record naming the feature shows that the profile has met it before. Its libraries are
        // then missing from the path for a reason, and are not added again.
        bool recorded = false;
        for (const GlobalRSLPathInfo* record = versions; record && !recorded; record = record->next)
            recorded = record->featureName.Str() == feature.Str();
        if (recorded)
            continue;
        // A feature new to the profile brings in one library, its highest version, appended at the
        // end of the path. The list owns the new entry.
        auto* added = new LibraryPathInfo(highest->swcPath);
        added->isFolder = false;
        added->usesDefaultLinkage = true;
        added->linkType = defaultLinkType;
        added->CopyURLsFrom(*highest);
        LibraryPathInfo* tail = libraryPath;
        while (tail && tail->next)
            tail = tail->next;
        added->prev = tail;
        if (tail)
            tail->next = added;
        else
            libraryPath = added;
    }

    // Entries: the URLs of every entry that has a definition.
    for (LibraryPathInfo* entry = libraryPath; entry; entry = entry->next) {
        // An entry without a definition has no default linkage to follow, so the flag is cleared;
        // its link type and URLs stay.
        if (const GlobalRSLPathInfo* definition = GetRSLPathInfoForSWCPath(entry->swcPath.GetString(), true, nullptr))
            UpgradeURLsIfNecessary(entry, definition, versions, warnings, defaultLinkType);
        else
            entry->usesDefaultLinkage = false;
    }

    // Versions: one record per definition, as the definition stands.
    for (const GlobalRSLPathInfo* definition = head; definition; definition = definition->next) {
        // This step comes last on purpose: with the records already raised to the new versions,
        // the passes above would find them equal and leave outdated URLs in the entries.
        GlobalRSLPathInfo* record = versions;
        GlobalRSLPathInfo* last = nullptr;
        // The trailing pointer ends on the last record when nothing matches, which is where a new
        // one is attached.
        for (; record; last = record, record = record->next)
            if (SamePathNoCase(record->resolvedSwcPath, definition->resolvedSwcPath))
                break;
        // Any difference in version rewrites the record, whether the definition is newer or older.
        // Records that no definition matches are left in the list.
        if (record && record->CompareVersion(*definition) == 0)
            continue;
        if (!record) {
            record = new GlobalRSLPathInfo();
            record->prev = last;
            if (last)
                last->next = record;
            else
                versions = record;
        }
        record->swcPath = definition->swcPath;
        record->resolvedSwcPath = definition->resolvedSwcPath;
        record->featureName = definition->featureName;
        record->majorVersion = definition->majorVersion;
        record->minorVersion = definition->minorVersion;
        record->build = definition->build;
        record->CopyURLsFrom(*definition);
    }
}

void GlobalRSLPathInfoList::UpgradeURLsIfNecessary(LibraryPathInfo* entry, const GlobalRSLPathInfo* definition,
                                                   GlobalRSLPathInfo* versions, RSLPathInfoUpgradeWarning*& warnings,
                                                   int defaultLinkType) const
{
    if (!entry || !definition)
        return;
    // The record tells which version the profile last saw. Without one the library is new to the
    // profile, and the entry takes default linkage, the default link type and the definition's
    // URLs without a warning.
    const GlobalRSLPathInfo* record = versions;
    while (record && !SamePathNoCase(record->resolvedSwcPath, definition->resolvedSwcPath))
        record = record->next;
    if (!record) {
        entry->usesDefaultLinkage = true;
        entry->linkType = defaultLinkType;
        entry->CopyURLsFrom(*definition);
        return;
    }
    // At an unchanged version the entry is left alone, which is what lets customized URLs survive
    // from one load to the next.
    if (record->CompareVersion(*definition) == 0)
        return;
    // URLs equal to the recorded ones were never customized, and URLs equal to the definition's
    // are already current. Just an entry that differs from both loses something, so only then is a
    // warning made.
    if (!entry->AllURLsEqual(record) && !entry->AllURLsEqual(definition)) {
        const std::vector<CString> oldURLs = Flattened(*record);
        const std::vector<CString> newURLs = Flattened(*definition);
        // Several entries can lead to the same message, so a warning with identical path, counts
        // and URLs is not added twice.
        bool known = false;
        for (const RSLPathInfoUpgradeWarning* w = warnings; w && !known; w = w->next)
            known = SamePathNoCase(w->swcPath, record->swcPath) && w->oldCount == record->GetURLsCount() &&
                    w->newCount == definition->GetURLsCount() && w->oldURLs == oldURLs && w->newURLs == newURLs;
        if (!known) {
            auto* warning = new RSLPathInfoUpgradeWarning(record->GetURLsCount(), definition->GetURLsCount());
            warning->swcPath = record->swcPath;
            warning->oldURLs = oldURLs;
            warning->newURLs = newURLs;
            // New warnings go to the front, so the latest is shown first.
            warning->next = warnings;
            warnings = warning;
        }
    }
    // The URLs are replaced with or without a warning, but the link type and the default linkage
    // flag keep their values.
    entry->CopyURLsFrom(*definition);
}

void GlobalRSLPathInfoList::WarnAboutUpgradedRSLs(RSLPathInfoUpgradeWarning* warnings)
{
    auto lines = [](const std::vector<CString>& urls) {
        CString text;
        for (const CString& url : urls) {
            // The empty policy URLs that Flattened puts in for pairing would show up as blank
            // lines.
            if (url.IsEmpty())
                continue;
            text += url;
            text += u"\n";
        }
        return text;
    };
    CStringZ title;
    title.LoadString("$$$/LibraryPath/RSL/UpgradeWarning/Title=Runtime Shared Library Assets Updated");
    for (RSLPathInfoUpgradeWarning* warning = warnings; warning; warning = warning->next) {
        CStringZ text;
        text.ReplaceInString("$$$/LibraryPath/RSL/UpgradeWarning/Format=The Runtime Shared Library assets for @0 "
                             "have been updated, so your customized values for the RSL deployment URLs have been "
                             "altered. Your URLs were:\n\n@1\nThe updated URLs are:\n\n@2",
                             warning->swcPath, lines(warning->oldURLs), lines(warning->newURLs));
        SketchUtilities::DisplayMessageBoxWithTitle(text.GetString(), title.GetString(), 48, false);
    }
    // The whole list is freed here, so the caller must drop its pointer after this call. A null
    // list shows nothing and is allowed.
    RSLPathInfoUpgradeWarning::DeleteList(warnings);
}
