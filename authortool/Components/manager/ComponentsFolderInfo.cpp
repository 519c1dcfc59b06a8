#include "Components/manager/ComponentsFolderInfo.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const CString& text)
{
    return fs::path(text.ToUtf8());
}

CString TextOf(const fs::path& path)
{
    return CString::FromUtf8(path.string());
}

// Entries of a folder in a fixed order (the platform gives none).
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return entries;
    for (const fs::directory_entry& entry : it)
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

bool IsHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.empty() || name[0] == '.';
}

// Whether the entry, its links followed, still lies inside the root: a
// symbolic link may point within the configuration folders, never out.
bool StaysInside(const fs::path& entry, const CString& root)
{
    std::error_code error;
    const fs::path target = fs::canonical(entry, error);
    if (error)
        return false;
    const fs::path base = fs::canonical(PathOf(root), error);
    if (error)
        return false;
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        if (t == target.end() || *b != *t)
            return false;
    }
    return true;
}

} // namespace

ComponentsFolderInfo::ComponentsFolderInfo()
{
    m_roots.push_back(SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig));
    m_roots.push_back(SketchUtilities::GetConfigurationPath(false, SketchUtilities::kLocalData));
}

ComponentsFolderInfo::ComponentsFolderInfo(std::vector<CString> roots) : m_roots(std::move(roots)) {}

CString ComponentsFolderInfo::GetDocument(int index) const
{
    if (index < 0 || index >= GetNumDocuments())
        return CString();
    return m_documents[static_cast<size_t>(index)];
}

CString ComponentsFolderInfo::GetDefaultDocString() const
{
    return CString(LoadLocalizedText("$$$/IDS_DEFAULT_COMPONENT_CATEGORY=#{lsaquo}Default#{rsaquo}"));
}

void ComponentsFolderInfo::InitData(const CString& subFolder)
{
    m_documents.clear();
    m_categories.clear();
    m_relativePaths.clear();
    for (const CString& root : m_roots) {
        if (root.IsEmpty())
            continue;
        m_currentRoot = root;
        m_currentFolder = root + subFolder + CString(u"/");
        ReadDocumentListFromDisk(m_currentFolder);
    }
    m_documents.clear();
    for (const auto& [key, path] : m_relativePaths)
        m_documents.push_back(path);
    for (const CString& path : m_documents) {
        const std::string extension = PathOf(path).extension().string();
        if (extension == ".ksa" || extension == ".jsks")
            m_categories.push_back(path.Left(path.ReverseFind(u'.')));
        else
            m_categories.push_back(path);
    }
    SortByFilepath();
}

bool ComponentsFolderInfo::ReadDocumentListFromDisk(const CString& folder)
{
    ReadDocumentListFromDirectory(folder);
    for (const fs::directory_entry& entry : SortedEntries(PathOf(folder))) {
        std::error_code error;
        if (!IsHidden(entry.path()) && entry.is_directory(error) && StaysInside(entry.path(), m_currentRoot))
            ReadDocumentListFromDirectory(TextOf(entry.path()) + CString(u"/"));
    }
    SortByFilepath();
    return true;
}

void ComponentsFolderInfo::ReadDocumentListFromDirectory(const CString& folder)
{
    for (const fs::directory_entry& entry : SortedEntries(PathOf(folder))) {
        std::error_code error;
        if (IsHidden(entry.path()) || !entry.is_regular_file(error) || !StaysInside(entry.path(), m_currentRoot))
            continue;
        const CString path = TextOf(entry.path());
        m_documents.push_back(path);
        const CString key = !m_currentRoot.IsEmpty() && path.Find(m_currentRoot.GetString()) == 0
                                ? path.Mid(m_currentRoot.GetLength())
                                : TextOf(entry.path().filename());
        m_relativePaths[key] = path;
    }
}

void ComponentsFolderInfo::SortByFilepath()
{
    SortStringArray(m_documents);
}
