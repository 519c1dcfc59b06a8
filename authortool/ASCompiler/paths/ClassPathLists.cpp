/*
 * Edits semicolon-separated path lists by whole entries and uses that to give old documents their
 * default paths. Additions go through one merge that skips parts already listed, so repeating a
 * default changes nothing. SetClasspathsForDocument fills in the missing settings first, then
 * turns the finished texts into one linked list, library entries ahead of external ones.
 */
#include "ASCompiler/paths/ClassPathLists.h"

#include "ASCompiler/paths/AuthASCPackageManager.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/PathUtilities.h"

namespace as3paths {

int FindSubPathInClassPath(const CString& list, const CString& entry)
{
    const std::u16string& text = list.Str();
    const std::u16string& wanted = entry.Str();
    if (wanted.empty())
        return -1;
    // A hit inside a longer entry is passed over: for "libs" in "a/libs;libs" the hit at 2 follows
    // "/", so the search goes on and returns 7.
    for (size_t at = text.find(wanted); at != std::u16string::npos; at = text.find(wanted, at + 1)) {
        const size_t end = at + wanted.size();
        if ((at == 0 || text[at - 1] == u';') && (end == text.size() || text[end] == u';'))
            return static_cast<int>(at);
    }
    return -1;
}

bool AddPathsToClassPath(CString& list, const CString& paths)
{
    bool added = false;
    const std::u16string& all = paths.Str();
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(u';', start);
        if (end == std::u16string::npos)
            end = all.size();
        const CString part(all.substr(start, end - start));
        start = end + 1;
        if (part.IsEmpty() || FindSubPathInClassPath(list, part) >= 0)
            continue;
        // Trimming waits for a real addition, so a false result means the list is untouched.
        if (!added)
            list.Trim();
        if (!list.IsEmpty())
            list += u";";
        list += part;
        added = true;
    }
    return added;
}

bool AddDefaultAS3Classpath(CString* a, CString* b)
{
    bool changed = false;
    // The call stands left of the ||, so an earlier true cannot skip it.
    if (a)
        changed = AddPathsToClassPath(*a, u".") || changed;
    if (b)
        changed = AddPathsToClassPath(*b, u".") || changed;
    return changed;
}

bool AddDefaultAS3LibraryPath(CString* list)
{
    if (!list)
        return false;
    CStringZ appData;
    appData.LoadString("$$$/private/IDS_PKG_APPDATA=$(AppConfig)");
    return AddPathsToClassPath(*list, CString(appData) + u"/ActionScript 3.0/libs");
}

LibraryPathInfo* SetClasspathsForDocument(CSketchDoc*, CString& sourcePath, CString& libPath, CString& extLibPath,
                                          bool extLibPathFound, CString& configConst, bool configConstFound)
{
    // The source paths are copied before "." is added: "src" and an empty external list both end
    // as "src;.".
    if (!extLibPathFound) {
        AddPathsToClassPath(extLibPath, sourcePath);
        AddDefaultAS3Classpath(&sourcePath, &extLibPath);
    }
    if (!configConstFound) {
        configConst = kDefaultConfigConst;
        AddDefaultAS3LibraryPath(&libPath);
    }
    LibraryPathInfo* tail = nullptr;
    LibraryPathInfo* head = LibraryPathInfo::CreateListFromPathString(libPath, 0, false, &tail);
    // Without library entries the external list is not built either.
    if (!head)
        return nullptr;
    LibraryPathInfo* external = LibraryPathInfo::CreateListFromPathString(extLibPath, 1, false, nullptr);
    tail->next = external;
    if (external)
        external->prev = tail;
    return head;
}

}  // namespace as3paths

bool AuthASCPackageManager::ResolvePath(CString& path, const CString& base)
{
    if (path.IsEmpty())
        return false;
    if (!IsAbsolutePath(path) && path.Str().front() != u'$' && base.IsEmpty())
        return false;
    path = SketchUtilities::ResolveConfigPath(path, base);
    return true;
}
