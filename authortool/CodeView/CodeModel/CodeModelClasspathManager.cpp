/*
 * Builds the class-path string of a document and manages the folders its SWC files are written to.
 * GetClasspathInfo gathers the document's paths and the cached global preferences into a
 * ClassPathInfo, joins them into prefixed entries and, on request, has the SWC files written. The
 * constructor sets the cache root and the destructor deletes it; in between the root does not
 * change. While the root is empty, no project gets a hash folder and nothing is deleted.
 */
#include "CodeView/CodeModel/CodeModelClasspathManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cwctype>

#include "ASCompiler/AuthASC.h"
#include "ASCompiler/paths/AuthASCPackageManager.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "Components/SwcCache.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubSwfProperties.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Hashing.h"
#include "Utility/PathUtilities.h"

namespace kestoauth {

namespace {

std::u16string Str(const CString& s)
{
    return std::u16string(s.GetString());
}

std::u16string Preference(const char16_t* key)
{
    return Str(kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", key, u""));
}

// Adds a separator only between two filled lists: "a" and "b" give "a;b", while an empty side
// leaves the other unchanged.
void AppendList(std::u16string& to, const std::u16string& more)
{
    if (more.empty())
        return;
    if (!to.empty())
        to += u';';
    to += more;
}

} // namespace

bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    // The sizes are compared first because std::equal takes no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

void CreateTempDirectory(const std::u16string& path)
{
    if (path.empty())
        return;
    const std::string utf8 = mivrel::Utf16ToUtf8(path);
    struct stat info {};
    // lstat does not follow links, so even a link that leads nowhere counts as present and nothing
    // is made. A new folder is open to its owner only.
    if (::lstat(utf8.c_str(), &info) == 0)
        return;
    ::mkdir(utf8.c_str(), 0700);
}

CodeModelClasspathManager::CodeModelClasspathManager()
{
    CreateSwcHashCache();
    CacheGlobalClassPaths();
}

// The length test asks for more than the 19 characters of the fixed ending, so a root with nothing
// in front of "/cm-cache/hashCache" is left alone.
CodeModelClasspathManager::~CodeModelClasspathManager()
{
    // Only a root under the user's code-model folder is ever deleted.
    if (!m_hashCacheRoot.empty() && m_hashCacheRoot.front() == u'/' &&
        m_hashCacheRoot.size() > std::u16string(u"/cm-cache/hashCache").size())
        SketchUtilities::DeleteDeep(CString(m_hashCacheRoot.c_str()));
}

void CodeModelClasspathManager::CreateSwcHashCache()
{
    std::u16string folder =
        Str(SketchUtilities::GetConfigurationPath("$$$/private/IDS_CODEMODEL=CodeModel", false, SketchUtilities::kUserConfig));
    m_hashCacheRoot.clear();
    // Without a configuration folder the path would be relative: no cache.
    if (folder.empty() || folder.front() != u'/')
        return;
    // mkdir makes one level at a time, so each parent has to be created before its child.
    CreateTempDirectory(folder);
    // No slash is added here, so the configuration folder has to end in one: "/u/CodeModel/" leads
    // to the root "/u/CodeModel/cm-cache/hashCache".
    folder += u"cm-cache";
    CreateTempDirectory(folder);
    folder += u"/hashCache";
    CreateTempDirectory(folder);
    m_hashCacheRoot = folder;
}

void CodeModelClasspathManager::CacheGlobalClassPaths()
{
    m_globalSourcePaths = Preference(u"AS3 Package Paths");
    m_globalLibraryPaths = Preference(u"AS3 Library Paths");
    m_globalExternalLibraryPaths = Preference(u"AS3 External Library Paths");
}

bool CodeModelClasspathManager::UpdateGlobalClassPaths()
{
    // The stored preferences are compared with the copies taken at the last caching. A change of
    // letter case alone returns false and keeps the old spelling cached.
    if (EqualIgnoringCase(Preference(u"AS3 Package Paths"), m_globalSourcePaths) &&
        EqualIgnoringCase(Preference(u"AS3 Library Paths"), m_globalLibraryPaths) &&
        EqualIgnoringCase(Preference(u"AS3 External Library Paths"), m_globalExternalLibraryPaths))
        return false;
    // Refreshed before returning, so the next class path uses the new lists and a second call with
    // no further change returns false.
    CacheGlobalClassPaths();
    return true;
}

void CodeModelClasspathManager::GetSwcHashClasspath(const std::u16string& project, std::u16string& out) const
{
    out.clear();
    // Without a hash cache root a project has no hash folder: its SWC files
    // are not written and no such library goes on its class path.
    if (m_hashCacheRoot.empty())
        return;
    std::string bytes;
    // Each UTF-16 unit is written low byte first, so the hash does not depend on the machine's
    // byte order: "A" gives the bytes 41 00.
    for (char16_t c : project) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    CString hash =
        SketchUtilities::MD5HashData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    CSwcCache::SwapInValidChars(hash);
    out = m_hashCacheRoot + u"/" + Str(hash);
}

void CodeModelClasspathManager::DeleteSwcHashCache(const std::u16string& project)
{
    if (m_hashCacheRoot.empty() || m_hashCacheRoot.front() != u'/')
        return;
    std::u16string folder;
    GetSwcHashClasspath(project, folder);
    // The slash is part of the comparison, so a sibling such as "hashCacheOld" does not pass as
    // lying inside "hashCache". An empty folder fails here too, and "/.." is refused because it
    // could lead back out of the root.
    if (folder.compare(0, m_hashCacheRoot.size() + 1, m_hashCacheRoot + u"/") != 0 ||
        folder.find(u"/..") != std::u16string::npos)
        return;
    struct stat info {};
    // lstat reports a link as a link and not as a folder, so a link at this place is not followed
    // into a deletion. A folder that was never written is simply skipped.
    if (::lstat(mivrel::Utf16ToUtf8(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        SketchUtilities::DeleteDeep(CString(folder.c_str()));
}

void CodeModelClasspathManager::AddClasspaths(const std::u16string& list, const std::u16string& project,
                                              const std::u16string& prefix, std::u16string& out)
{
    // Relative entries lie beside a document file, or inside the folder of
    // a folder document (whose project is that folder): they resolve
    // against its document file in it.
    std::u16string base = project;
    struct stat folder {};
    // For the folder "/work/Game" the base becomes "/work/Game/Game.xks". A name that is no
    // existing folder, or that ends in a slash, is used as it stands.
    if (!base.empty() && base.back() != u'/' && ::stat(mivrel::Utf16ToUtf8(base).c_str(), &folder) == 0 &&
        S_ISDIR(folder.st_mode))
        base += u'/' + base.substr(base.rfind(u'/') + 1) + u".xks";
    size_t start = 0;
    // The start may equal the size, which gives an empty last entry for an empty list or a closing
    // ";"; it is skipped below. For "a;b" the start goes 0, 2, 4 and the loop ends.
    while (start <= list.size()) {
        size_t end = list.find(u';', start);
        if (end == std::u16string::npos)
            end = list.size();
        const std::u16string entry = list.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        CString path(entry.c_str());
        if (!AuthASCPackageManager::ResolvePath(path, CString(base.c_str())))
            continue;
        std::u16string resolved = Str(path);
        if (resolved.empty())
            continue;
        if (resolved.back() != u'/')
            resolved += u'/';
        // With the prefix "lib:" the folder "/p/libs" is added as "lib:/p/libs/;".
        out += prefix + resolved + u";";
    }
}

void CodeModelClasspathManager::BuildClassPathXML(const ClassPathInfo& info, std::u16string& out)
{
    // AddClasspaths only appends, so the result is cleared once here. The calls below fix the
    // order of the entries; an empty list adds nothing.
    out.clear();
    if (!info.sourcePaths.empty())
        AddClasspaths(info.sourcePaths, info.projectName, u"src:", out);
    AddClasspaths(info.playerGlobalClassPath, info.projectName, u"lib:", out);
    if (!info.libraryPaths.empty())
        AddClasspaths(info.libraryPaths, info.projectName, u"lib:", out);
    if (!info.externalLibraryPaths.empty())
        AddClasspaths(info.externalLibraryPaths, info.projectName, u"lib:", out);
    if (!info.swcHashFolder.empty())
        AddClasspaths(info.swcHashFolder, info.projectName, u"lib:", out);
}

void CodeModelClasspathManager::LoadPlayerGlobalClasspath(CSketchDoc* doc, const std::u16string& project,
                                                          std::u16string& out)
{
    // The folder of the target player's own class definitions, when its
    // library names any; relative ones lie beside the project.
    CString path = doc ? AuthASC::GetTargetPlayerglobalPath(doc, nullptr, CString(project.c_str())) : CString();
    if (!path.IsEmpty()) {
        // The path names a file, while class-path entries are folders, so it is cut down to its
        // folder in place.
        GetPathFromFileName(path);
        out = Str(path);
        return;
    }
    out = Str(AuthASC::GetOwnPlayerglobalFolder());
}

void CodeModelClasspathManager::LoadAllClasspaths(CSketchDoc* doc, ClassPathInfo& info) const
{
    // Without a document only the three global lists are filled; the project name, the player
    // folder and the hash folder stay as passed in.
    if (doc) {
        // The name has to be set first: the player folder, the hash folder and the library paths
        // below are all worked out from it.
        info.projectName = CodeModelManager::GetProjectName(doc);
        LoadPlayerGlobalClasspath(doc, info.projectName, info.playerGlobalClassPath);
        GetSwcHashClasspath(info.projectName, info.swcHashFolder);
        CString sources;
        LibraryPathInfo* libraries = nullptr;
        bool owned = false;
        CPubSwfProperties::GetClasspathsForDocument(doc, &sources, &libraries, &owned, nullptr);
        info.sourcePaths = Str(sources);
        CString libraryText, externalText;
        AuthASCPackageManager::GetLibraryAndRSLPaths(doc, CString(info.projectName.c_str()), libraries, nullptr,
                                                     &libraryText, &externalText, nullptr, false);
        info.libraryPaths = Str(libraryText);
        info.externalLibraryPaths = Str(externalText);
        // The list is freed only when the call above handed it over, and only after
        // GetLibraryAndRSLPaths has read it.
        if (owned)
            LibraryPathInfo::DeleteLinkedList(libraries);
    }
    // The global lists go behind the document's own, so its entries come first within each group.
    AppendList(info.sourcePaths, m_globalSourcePaths);
    AppendList(info.libraryPaths, m_globalLibraryPaths);
    AppendList(info.externalLibraryPaths, m_globalExternalLibraryPaths);
}

std::u16string CodeModelClasspathManager::GetClasspathInfo(CSketchDoc* doc, bool writeSwcs)
{
    ClassPathInfo info;
    LoadAllClasspaths(doc, info);
    std::u16string out;
    BuildClassPathXML(info, out);
    // The string can name the hash folder even when no files are written; writeSwcs decides only
    // whether its contents are brought out now.
    if (writeSwcs && doc && !info.swcHashFolder.empty())
        CSwcCache::WriteOutSwcFiles(doc, CString(info.swcHashFolder.c_str()));
    return out;
}

} // namespace kestoauth
