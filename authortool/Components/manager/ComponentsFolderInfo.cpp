/*
 * Walks the roots in order and files each accepted file in a table keyed by its path relative to
 * the root, so a later root overwrites an equal key. InitData then refills the document list from
 * that table and gives each document one category entry. Both the link check and the key depend on
 * m_currentRoot, which InitData sets before it reads a root.
 */
#include "Components/manager/ComponentsFolderInfo.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "revozodod/FileSupport.h"

#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"

namespace {

namespace fs = std::filesystem;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

fs::path PathOf(const CString& text)
{
    return fs::path(text.ToUtf8());
}

// Whether the entry, its links followed, still lies inside the root: a
// symbolic link may point within the configuration folders, never out.
bool StaysInside(const std::u16string& entry, const CString& root)
{
    // With an error_code, a dangling link or a missing root makes the answer false instead of
    // throwing.
    std::error_code error;
    const fs::path target = fs::canonical(PathOf(CString(entry)), error);
    if (error)
        return false;
    const fs::path base = fs::canonical(PathOf(root), error);
    if (error)
        return false;
    // Compares whole path parts, not characters, so the root /a/conf does not take in /a/config/x.
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        if (t == target.end() || *b != *t)
            return false;
    }
    return true;
}

} // namespace

ComponentsFolderInfo::ComponentsFolderInfo() = default;

ComponentsFolderInfo::ComponentsFolderInfo(std::vector<CString> roots) : CategorizedFolderInfo(std::move(roots)) {}

ComponentsFolderInfo::~ComponentsFolderInfo() = default;

CString ComponentsFolderInfo::GetDefaultDocString() const
{
    return CString(LoadLocalizedText("$$$/IDS_DEFAULT_COMPONENT_CATEGORY=#{lsaquo}Default#{rsaquo}"));
}

void ComponentsFolderInfo::SetCurrentCategory(int) {}

void ComponentsFolderInfo::InitData(const CString& subFolder)
{
    m_documents.clear();
    m_categories.clear();
    m_relativePaths.clear();
    for (const CString& root : m_roots) {
        // An empty root would list a folder relative to the working one.
        if (root.IsEmpty())
            continue;
        m_currentRoot = root;
        m_folder = root + subFolder + CString(u"/");
        ReadDocumentListFromDisk(m_folder);
    }
    // The walk also appended files that a later root replaced; refilling from the table leaves one
    // path per key.
    m_documents.clear();
    for (const auto& [key, path] : m_relativePaths)
        m_documents.push_back(path);
    for (const CString& path : m_documents) {
        const std::u16string extension = File(path.Str()).GetExtension(true);
        if (extension == u".ksa" || extension == u".jsks")
            m_categories.push_back(path.Left(path.ReverseFind(u'.')));
        else
            m_categories.push_back(path);
    }
    // Sorts the documents only. The categories stay in key order, so equal indexes in the two
    // lists may mean different files.
    SortByFilepath();
}

bool ComponentsFolderInfo::ReadDocumentListFromDisk(const CString& folder)
{
    const Dir dir(folder.Str());
    ReadDocumentListFromDirectory(dir);
    for (auto sub = dir.BeginSubdirs(true); sub != dir.EndSubdirs(); ++sub) {
        if (StaysInside(sub->FullPath(), m_currentRoot))
            ReadDocumentListFromDirectory(*sub);
    }
    SortByFilepath();
    return true;
}

void ComponentsFolderInfo::ReadDocumentListFromDirectory(const Dir& dir)
{
    for (auto file = dir.BeginFiles(true); file != dir.EndFiles(); ++file) {
        if (!StaysInside(file->FullPath(), m_currentRoot))
            continue;
        const CString path(file->FullPath());
        m_documents.push_back(path);
        // Under the root /app/, the file /app/Components/a.ksa gets the key Components/a.ksa, the
        // same as its twin under /user/. A path that does not begin with the root is keyed by its
        // bare name.
        const CString key = !m_currentRoot.IsEmpty() && path.Find(m_currentRoot.GetString()) == 0
                                ? path.Mid(m_currentRoot.GetLength())
                                : CString(file->GetName());
        m_relativePaths[key] = path;
    }
}

void ComponentsFolderInfo::SortByFilepath()
{
    SortStringArray(m_documents);
}
