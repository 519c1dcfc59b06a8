/*
 * Turns library path lists from ';'-separated text into linked entries and back, and writes them
 * as indented XML fragments. CreateListFromPathString builds a list, GetPathStringsFromList and
 * FormatLibraryPathXML read it, and both XML list writers use FormatRSLsXML for an entry's URL
 * lines. The templates at the top append, copy and delete for both entry types, whose link fields
 * have the same names. Lists are raw heap chains without a container, so whoever gets a new or
 * copied list passes its head to the matching DeleteLinkedList.
 */
#include "ASCompiler/standin/LibraryPaths.h"

#include <string>

#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"

namespace {

void AppendEscaped(CString& out, const CString& text)
{
    out += SketchUtilities::EncodeXMLEntities(text);
}

// The ending is lowered in a copy, so "LIB.SWC" matches and the path keeps its letter case.
bool EndsWithSwc(const CString& path)
{
    if (path.GetLength() < 4)
        return false;
    CString end = path.Right(4);
    end.MakeLower();
    return end == u".swc";
}

// Copies what both entry types inherit from RSLPathInfo. The links are left out, since Append sets
// them for the new list.
template <class Entry>
void CopyCommon(const Entry& from, Entry& to)
{
    to.rslURLs = from.rslURLs;
    to.policyFileURLs = from.policyFileURLs;
    to.swcPath = from.swcPath;
}

// Links `entry` after `last` (the list's end), making it the head of an
// empty list; `last` becomes the entry.
template <class Entry>
void Append(Entry*& head, Entry*& last, Entry* entry)
{
    // `next` is not written here: it must already be null, as in a freshly made entry, or the list
    // would not end at this one.
    entry->prev = last;
    if (last)
        last->next = entry;
    else
        head = entry;
    last = entry;
}

// Walks forward only, so it needs the head; entries before the one passed would stay, the nearest
// pointing at freed memory.
template <class Entry>
void DeleteList(Entry* list)
{
    while (list) {
        Entry* next = list->next;
        delete list;
        list = next;
    }
}

}  // namespace

void RSLPathInfo::AddURLs(const char16_t* url, const char16_t* policyFileURL)
{
    // Both vectors grow in each call, null arguments included, so one index addresses a URL and
    // its policy file URL.
    rslURLs.emplace_back(url ? url : u"");
    policyFileURLs.emplace_back(policyFileURL ? policyFileURL : u"");
}

void RSLPathInfo::FormatRSLsXML(const RSLPathInfo* rsl, CString& out)
{
    if (!rsl)
        return;
    for (size_t i = 0; i < rsl->rslURLs.size(); ++i) {
        // A pair without a URL is skipped whole, its policy file URL too.
        if (rsl->rslURLs[i].IsEmpty())
            continue;
        out += u"        <rsl-url>";
        AppendEscaped(out, rsl->rslURLs[i]);
        out += u"</rsl-url>\n";
        // The vectors are public and may differ in length; a missing policy file URL is treated
        // like an empty one.
        if (i < rsl->policyFileURLs.size() && !rsl->policyFileURLs[i].IsEmpty()) {
            out += u"        <policy-file-url>";
            AppendEscaped(out, rsl->policyFileURLs[i]);
            out += u"</policy-file-url>\n";
        }
    }
}

// For example, "a.swc; src ;;b.SWC" with link type 2 gives three entries: a.swc and b.SWC with
// type 2, and the folder src with type 1.
LibraryPathInfo* LibraryPathInfo::CreateListFromPathString(const CString& text, int linkType, bool usesDefaultLinkage,
                                                           LibraryPathInfo** tail)
{
    LibraryPathInfo* head = nullptr;
    LibraryPathInfo* last = nullptr;
    const std::u16string& all = text.Str();
    size_t start = 0;
    // `start` may equal the size, after a trailing ';' or for an empty text; that last piece is
    // empty and skipped. The final piece sets `start` to size + 1, which ends the loop before
    // substr could throw.
    while (start <= all.size()) {
        size_t end = all.find(u';', start);
        if (end == std::u16string::npos)
            end = all.size();
        CString piece(all.substr(start, end - start));
        piece.Trim();
        // Moved on before the empty check, or `continue` would read the same piece forever.
        start = end + 1;
        if (piece.IsEmpty())
            continue;
        auto* entry = new LibraryPathInfo(piece);
        entry->isFolder = !EndsWithSwc(piece);
        entry->usesDefaultLinkage = usesDefaultLinkage;
        entry->linkType = entry->isFolder && linkType == 2 ? 1 : linkType;
        Append(head, last, entry);
    }
    // Without entries `tail` keeps its old value, so the caller has to set it beforehand.
    if (tail && last)
        *tail = last;
    return head;
}

// Not a full inverse of CreateListFromPathString: link types 1 and 2 share one text, and the URLs
// and default linkage flags are dropped.
void LibraryPathInfo::GetPathStringsFromList(const LibraryPathInfo* list, CString& libPaths, CString& extLibPaths)
{
    libPaths.Empty();
    extLibPaths.Empty();
    for (const LibraryPathInfo* entry = list; entry; entry = entry->next) {
        // A link type outside 0 to 2 puts the path in neither text.
        CString* target = entry->linkType == 0 ? &libPaths
                          : entry->linkType == 1 || entry->linkType == 2 ? &extLibPaths
                                                                          : nullptr;
        if (!target)
            continue;
        if (!target->IsEmpty())
            *target += u";";
        *target += entry->swcPath;
    }
}

LibraryPathInfo* LibraryPathInfo::CopyLinkedList(const LibraryPathInfo* list)
{
    LibraryPathInfo* head = nullptr;
    LibraryPathInfo* last = nullptr;
    for (const LibraryPathInfo* entry = list; entry; entry = entry->next) {
        auto* copy = new LibraryPathInfo();
        CopyCommon(*entry, *copy);
        copy->isFolder = entry->isFolder;
        copy->usesDefaultLinkage = entry->usesDefaultLinkage;
        copy->linkType = entry->linkType;
        Append(head, last, copy);
    }
    return head;
}

void LibraryPathInfo::DeleteLinkedList(LibraryPathInfo* list)
{
    DeleteList(list);
}

void LibraryPathInfo::FormatLibraryPathXML(const LibraryPathInfo* list, CString& out)
{
    out += u"\n";
    for (const LibraryPathInfo* entry = list; entry; entry = entry->next) {
        out += u"      <library-path-entry>\n        <swc-path>";
        AppendEscaped(out, entry->swcPath);
        out += u"</swc-path>\n        <linkage";
        out += entry->usesDefaultLinkage ? u" usesDefault=\"true\">" : u">";
        // An unknown link type is written as "merge" here, while GetPathStringsFromList leaves
        // such an entry out.
        out += entry->linkType == 1 ? u"external" : entry->linkType == 2 ? u"rsl" : u"merge";
        out += u"</linkage>\n";
        FormatRSLsXML(entry, out);
        out += u"      </library-path-entry>\n";
    }
    out += u"    ";
}

GlobalRSLPathInfo* GlobalRSLPathInfo::CopyLinkedList(const GlobalRSLPathInfo* list)
{
    GlobalRSLPathInfo* head = nullptr;
    GlobalRSLPathInfo* last = nullptr;
    for (const GlobalRSLPathInfo* entry = list; entry; entry = entry->next) {
        auto* copy = new GlobalRSLPathInfo();
        CopyCommon(*entry, *copy);
        // Fields are copied one by one, so a new field needs a line here or copies keep its
        // default.
        copy->resolvedSwcPath = entry->resolvedSwcPath;
        copy->rslFileFolder = entry->rslFileFolder;
        copy->featureName = entry->featureName;
        copy->descriptiveName = entry->descriptiveName;
        copy->classes = entry->classes;
        copy->majorVersion = entry->majorVersion;
        copy->minorVersion = entry->minorVersion;
        copy->build = entry->build;
        copy->minimumPlayerVersion = entry->minimumPlayerVersion;
        Append(head, last, copy);
    }
    return head;
}

void GlobalRSLPathInfo::DeleteLinkedList(GlobalRSLPathInfo* list)
{
    DeleteList(list);
}

void GlobalRSLPathInfo::FormatLibraryVersionsXML(const GlobalRSLPathInfo* list, CString& out)
{
    out += u"\n";
    for (const GlobalRSLPathInfo* entry = list; entry; entry = entry->next) {
        out += u"      <library-version>\n        <swc-path>";
        AppendEscaped(out, entry->swcPath);
        out += u"</swc-path>\n";
        // One positive part is enough to write all three: 0, 5, 0 gives majorVersion="0"
        // minorVersion="5" build="0", while 0, 0, 0 counts as no version.
        const bool versioned = entry->majorVersion > 0 || entry->minorVersion > 0 || entry->build > 0;
        if (!entry->featureName.IsEmpty() || versioned) {
            out += u"        <feature";
            if (!entry->featureName.IsEmpty()) {
                out += u" name=\"";
                AppendEscaped(out, entry->featureName);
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
        RSLPathInfoUpgradeWarning* next = records->next;
        delete records;
        records = next;
    }
}

// Callers must check for null before calling a non-static method through the result.
GlobalRSLPathInfoList* GlobalRSLPathInfoList::GetSingleton()
{
    return nullptr;
}

void GlobalRSLPathInfoList::AddMissingRSLsToLibraryPath(LibraryPathInfo*&, GlobalRSLPathInfo*&,
                                                        RSLPathInfoUpgradeWarning*&, int)
{
    // Without descriptions there is nothing to upgrade or add.
}

// Takes over the records: they are deleted on return, so the caller must not touch them again.
void GlobalRSLPathInfoList::WarnAboutUpgradedRSLs(RSLPathInfoUpgradeWarning* records)
{
    auto lines = [](const std::vector<CString>& urls) {
        CString text;
        for (const CString& url : urls) {
            text += url;
            text += u"\n";
        }
        return text;
    };
    CStringZ title;
    title.LoadString("$$$/LibraryPath/RSL/UpgradeWarning/Title=Runtime Shared Library Assets Updated");
    for (RSLPathInfoUpgradeWarning* record = records; record; record = record->next) {
        CStringZ text;
        text.ReplaceInString("$$$/LibraryPath/RSL/UpgradeWarning/Format=The Runtime Shared Library assets for @0 "
                             "have been updated, so your customized values for the RSL deployment URLs have been "
                             "altered. Your URLs were:\n\n@1\nThe updated URLs are:\n\n@2",
                             record->libraryName, lines(record->oldURLs), lines(record->newURLs));
        SketchUtilities::DisplayMessageBoxWithTitle(text.GetString(), title.GetString(), 48, false);
    }
    RSLPathInfoUpgradeWarning::DeleteList(records);
}

bool AuthASCPackageManager::ResolvePath(CString& path, const CString& base)
{
    // The empty test comes first because front() needs a character. Without a base only paths
    // starting with '/' or '$' pass; on false `path` is unchanged.
    if (path.IsEmpty() || (base.IsEmpty() && path.Str().front() != u'/' && path.Str().front() != u'$'))
        return false;
    path = SketchUtilities::ResolveConfigPath(path, base);
    return true;
}
