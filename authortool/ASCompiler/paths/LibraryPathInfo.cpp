/*
 * Turns path texts into doubly linked lists of library entries and turns those lists back into
 * path texts or profile XML, keeping each library's URLs paired with their policy files.
 * CreateListFromPathString fixes each entry's folder flag and link type, and the joining and
 * printing functions later branch on that link type. URL pairs are stored as two parallel vectors,
 * so the functions that change them treat both alike. Lists and copies are allocated here and
 * belong to the caller, who releases them through DeleteLinkedList.
 */
#include "ASCompiler/paths/LibraryPathInfo.h"

#include <string>

#include "ASCompiler/paths/ListSupport_p.h"
#include "Utility/StringUtilities.h"

namespace {

void AppendEscaped(CString& out, const CString& text)
{
    out += SketchUtilities::EncodeXMLEntities(text);
}

bool EndsWithSwc(const CString& path)
{
    // Shorter text cannot hold the ending; a piece that is just ".swc" passes.
    if (path.GetLength() < 4)
        return false;
    CString end = path.Right(4);
    end.MakeLower();
    return end == u".swc";
}

}  // namespace


void RSLPathInfo::AddURLs(const char16_t* url, const char16_t* policyFileURL)
{
    // A null pointer is stored as an empty string, so both vectors grow by one even for a URL
    // without a policy file.
    rslURLs.emplace_back(url ? url : u"");
    policyFileURLs.emplace_back(policyFileURL ? policyFileURL : u"");
}

void RSLPathInfo::RemoveURLs(unsigned index)
{
    if (index >= rslURLs.size())
        return;
    // Erasing the same index from both vectors keeps later URLs beside their own policy files.
    rslURLs.erase(rslURLs.begin() + index);
    policyFileURLs.erase(policyFileURLs.begin() + index);
}

bool RSLPathInfo::AllURLsEqual(const RSLPathInfo* other) const
{
    return other && rslURLs == other->rslURLs && policyFileURLs == other->policyFileURLs;
}

void RSLPathInfo::CopyURLsFrom(const RSLPathInfo& other)
{
    rslURLs = other.rslURLs;
    policyFileURLs = other.policyFileURLs;
}

void RSLPathInfo::FormatRSLsXML(const RSLPathInfo* rsl, CString& out)
{
    if (!rsl)
        return;
    for (size_t i = 0; i < rsl->rslURLs.size(); ++i) {
        // A pair without a URL is dropped whole: ("", "p1") prints neither line, since a policy
        // file only has meaning after its URL.
        if (rsl->rslURLs[i].IsEmpty())
            continue;
        out += u"        <rsl-url>";
        AppendEscaped(out, rsl->rslURLs[i]);
        out += u"</rsl-url>\n";
        if (i < rsl->policyFileURLs.size() && !rsl->policyFileURLs[i].IsEmpty()) {
            out += u"        <policy-file-url>";
            AppendEscaped(out, rsl->policyFileURLs[i]);
            out += u"</policy-file-url>\n";
        }
    }
}

LibraryPathInfo* LibraryPathInfo::CreateListFromPathString(const CString& text, int linkType, bool usesDefaultLinkage,
                                                           LibraryPathInfo** tail)
{
    LibraryPathInfo* head = nullptr;
    LibraryPathInfo* last = nullptr;
    const std::u16string& all = text.Str();
    size_t start = 0;
    // `<=` lets the loop see the empty piece after a trailing ';'. Setting `start` to one past the
    // end then stops it, also for an empty text.
    while (start <= all.size()) {
        size_t end = all.find(u';', start);
        if (end == std::u16string::npos)
            end = all.size();
        CString piece(all.substr(start, end - start));
        piece.Trim();
        start = end + 1;
        if (piece.IsEmpty())
            continue;
        auto* entry = new LibraryPathInfo(piece);
        entry->isFolder = !EndsWithSwc(piece);
        entry->usesDefaultLinkage = usesDefaultLinkage;
        // With link type 2, "a.swc;libs" gives a.swc type 2 but the folder libs type 1.
        entry->linkType = entry->isFolder && linkType == 2 ? 1 : linkType;
        aspaths::Append(head, last, entry);
    }
    // `tail` stays untouched when there is no entry, so the caller must initialise it.
    if (tail && last)
        *tail = last;
    return head;
}

void LibraryPathInfo::GetPathStringsFromList(const LibraryPathInfo* list, CString& libPaths, CString& extLibPaths)
{
    libPaths.Empty();
    extLibPaths.Empty();
    for (const LibraryPathInfo* entry = list; entry; entry = entry->next) {
        // An entry with another link type goes into neither text.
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
        aspaths::CopyCommon(*entry, *copy);
        // CopyCommon covers only the path and URL pairs, so fields of this class are copied one by
        // one; Append sets the links afresh.
        copy->isFolder = entry->isFolder;
        copy->usesDefaultLinkage = entry->usesDefaultLinkage;
        copy->linkType = entry->linkType;
        aspaths::Append(head, last, copy);
    }
    return head;
}

void LibraryPathInfo::DeleteLinkedList(LibraryPathInfo* list)
{
    aspaths::DeleteList(list);
}

void LibraryPathInfo::FormatLibraryPathXML(const LibraryPathInfo* list, CString& out)
{
    // The text is added to what `out` already holds; a null list still yields the line break and
    // the four blanks.
    out += u"\n";
    for (const LibraryPathInfo* entry = list; entry; entry = entry->next) {
        out += u"      <library-path-entry>\n        <swc-path>";
        AppendEscaped(out, entry->swcPath);
        out += u"</swc-path>\n        <linkage";
        out += entry->usesDefaultLinkage ? u" usesDefault=\"true\">" : u">";
        out += entry->linkType == 1 ? u"external" : entry->linkType == 2 ? u"rsl" : u"merge";
        out += u"</linkage>\n";
        FormatRSLsXML(entry, out);
        out += u"      </library-path-entry>\n";
    }
    out += u"    ";
}

