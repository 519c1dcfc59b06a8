/*
 * Merges the sub-folders of several templates roots into one list of categories, and the files
 * below them into one list of documents for the category that is current. InitData has to run
 * first: it collects the category folders, loads the table of display names and sorts the
 * categories. Choosing a category then goes through SetCurrentCategory to ReadDocList, which joins
 * the documents of the folders matching that name, so document positions refer to the current
 * category alone. The save name is built apart from these lists, from the names the caller has
 * set.
 */
#include "TemplateFolders/TemplateFolderInfo.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"

namespace fs = std::filesystem;

namespace {

// The part after the last "/" (a trailing "/" ignored).
CString LastPart(const CString& path)
{
    CString p = path;
    // The length check keeps a lone "/" from being stripped to nothing before the search;
    // "Templates/Ads/" gives "Ads".
    while (p.GetLength() > 1 && p.GetAt(p.GetLength() - 1) == u'/')
        p = p.Left(p.GetLength() - 1);
    const int slash = p.ReverseFind(u'/');
    return slash < 0 ? p : p.Mid(slash + 1);
}

// The text before its last ".", when that "." lies after the last "/".
CString WithoutExtension(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    const int slash = name.ReverseFind(u'/');
    // The + 1 keeps a name that begins with its only dot: in "Ads/.x" the slash is at 3 and the
    // dot at 4, and 4 > 4 fails, so the text is returned whole. Without a slash the index is -1,
    // so "Wide.ksa" is cut at 4 because 4 > 0.
    return dot > slash + 1 ? name.Left(dot) : name;
}

bool IsFolderPath(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && fs::is_directory(fs::u8path(path.ToUtf8()), ec);
}

// The folder with every link resolved, or empty when it cannot be.
fs::path Resolved(const CString& path)
{
    std::error_code ec;
    // canonical needs an existing path. With the error code a missing folder or a loop of links
    // ends in the empty result instead of an exception, and IsInside then answers false.
    fs::path resolved = fs::canonical(fs::u8path(path.ToUtf8()), ec);
    return ec ? fs::path() : resolved;
}

// Whether the folder lies inside one of the roots once links are resolved.
bool IsInside(const CString& folder, const std::vector<fs::path>& roots)
{
    const fs::path resolved = Resolved(folder);
    if (resolved.empty())
        return false;
    for (const fs::path& root : roots) {
        // The paths are compared part by part, not as text, so the root "/a/Templates" does not
        // match "/a/Templates2". Reaching the root's end means the folder is the root itself or
        // lies below it. The roots must be resolved as well, or a link within a root's own path
        // would make its folders look foreign.
        auto [r, f] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
        if (r == root.end())
            return true;
    }
    return false;
}

// Drops the category folders that a link takes out of every templates root.
void KeepInside(std::vector<CString>& folders, const std::vector<fs::path>& roots)
{
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [&](const CString& folder) { return !IsInside(folder, roots); }),
                  folders.end());
}

} // namespace

// ---------------------------------------------------------------------------
// CategorizedFolderInfo

CategorizedFolderInfo::CategorizedFolderInfo()
{
    for (SketchUtilities::ConfigPathType kind : {SketchUtilities::kAppConfig, SketchUtilities::kLocalData}) {
        const CString root = SketchUtilities::GetConfigurationPath(false, kind, true);
        if (!root.IsEmpty())
            m_roots.push_back(root);
    }
}

CategorizedFolderInfo::CategorizedFolderInfo(std::vector<CString> roots) : m_roots(std::move(roots)) {}

CategorizedFolderInfo::~CategorizedFolderInfo() = default;

bool CategorizedFolderInfo::GetCategoryPath(CString& path, int index) const
{
    if (index < 0 || index >= GetNumCategories())
        return false;
    path = m_categories[static_cast<size_t>(index)];
    return true;
}

bool CategorizedFolderInfo::GetCategory(CString& name, int index)
{
    if (index == -1) {
        name = m_categoryName;
        return true;
    }
    CString path;
    // The result is not checked: an index outside the list leaves the path empty, and the method
    // still answers true.
    GetCategoryPath(path, index);
    name = LastPart(path);
    CString display;
    if (GetLocalizedNameValue(name, display))
        name = display;
    return true;
}

// A negative category answers 0 and leaves the current category and its documents as they are. Any
// other value becomes current, so the positions below the returned count hold until another
// category is chosen.
int CategorizedFolderInfo::GetNumDocuments(int category)
{
    if (category < 0)
        return 0;
    SetCurrentCategory(category);
    return static_cast<int>(m_documents.size());
}

// The category argument is ignored: the position counts in the list of the current category, which
// the caller must have chosen before.
bool CategorizedFolderInfo::GetDocumentPath(CString& path, int position, int) const
{
    path.Empty();
    if (position < 0 || position >= static_cast<int>(m_documents.size()))
        return false;
    path = m_documents[static_cast<size_t>(position)];
    return true;
}

bool CategorizedFolderInfo::GetDocument(CString& name, int position, int category)
{
    if (position == -1) {
        name = m_documentName;
        return true;
    }
    // This has to precede the path lookup, which reads the current list. A negative category keeps
    // that list.
    if (category >= 0)
        SetCurrentCategory(category);
    CString path;
    if (!GetDocumentPath(path, position, category))
        return false;
    name = LastPart(WithoutExtension(path));
    return true;
}

bool CategorizedFolderInfo::GetLocalizedNameValue(const CString& name, CString& display) const
{
    auto it = m_localizedNames.find(name);
    if (it == m_localizedNames.end())
        return false;
    display = it->second;
    return true;
}

bool CategorizedFolderInfo::ReadDocList(int category, bool sorted)
{
    CString categoryPath;
    if (category < 0 || m_categories.empty() || !GetCategoryPath(categoryPath, category) || categoryPath.IsEmpty())
        return false;
    // Only the folder's name is taken from the category path, because the same category can exist
    // below several roots and their documents are joined here.
    const CString wanted = LastPart(categoryPath);
    m_documents.clear();
    ConfigurationFileList reader(CString(), false, false, CString(u"/"));
    for (const CString& folder : m_categoryFolders) {
        const CString name = LastPart(folder);
        CString display;
        bool found = GetLocalizedNameValue(name, display);
        if (!found)
            found = GetLocalizedNameValue(wanted, display);
        // A folder belongs to the category by its own name or through a translation in either
        // direction. With "Ads" shown as "Advertising", a folder "Ads" matches the wanted
        // "Advertising" by its display name, and a folder "Advertising" matches the wanted "Ads"
        // by the second lookup.
        if (name == wanted || (found && (display == wanted || display == name)))
            reader.ReadXksFilesFromPath(folder, m_documents);
    }
    // One document per file name (earlier folders win), then one per
    // display name.
    std::map<CString, CString> byFileName;
    for (const CString& path : m_documents)
        byFileName.emplace(LastPart(path), path);
    m_documents.clear();
    std::map<CString, CString> byDisplayName;
    std::vector<CString> names;
    for (const auto& [fileName, path] : byFileName) {
        const CString bare = WithoutExtension(fileName);
        CString display = bare;
        GetLocalizedNameValue(bare, display);
        // The map yields file names in order, so "Banner.ksa" comes before "Banner.xks". Both are
        // shown as "Banner"; emplace takes the first and refuses the second, which leaves the
        // binary document.
        if (byDisplayName.emplace(display, path).second)
            names.push_back(display);
    }
    if (sorted)
        SortStringArray(names);
    // Turns the display names back into paths, so the list is ordered by display name although
    // GetDocument answers file names.
    for (const CString& name : names)
        m_documents.push_back(byDisplayName[name]);
    return true;
}

// Fills the list with bare file names, where ReadDocList stores paths. A folder that does not
// exist gives an empty list and still true.
bool CategorizedFolderInfo::ReadDocumentListFromDisk(const CString& folder)
{
    m_documents.clear();
    std::error_code ec;
    const fs::path root = fs::u8path(folder.ToUtf8());
    if (!fs::is_directory(root, ec))
        return true;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // is_regular_file follows links, so links need a test of their own to be left out.
        if (it->is_symlink(ec) || !it->is_regular_file(ec))
            continue;
        const CString name = CString::FromUtf8(it->path().filename().string());
        if (GetFileExtension(name) == CString(u"ksa"))
            m_documents.push_back(name);
    }
    SortStringArray(m_documents);
    return true;
}

bool CategorizedFolderInfo::IsKsaFile(const CString& path) const
{
    return SketchUtilities::IsKsaFile(path);
}

// ---------------------------------------------------------------------------
// TemplateFolderInfo

TemplateFolderInfo::TemplateFolderInfo() = default;

// Defined here because the header only declares CLocFileNameReader, and unique_ptr needs the
// complete type to delete it.
TemplateFolderInfo::~TemplateFolderInfo()
{
    m_names.reset();
}

CString TemplateFolderInfo::GetDefaultDocString() const
{
    return CString(LoadLocalizedText("$$$/IDS_TEMPLATE_BLANK_DOC=#{lsaquo}Blank Document#{rsaquo}"));
}

// Unlike the base method, this sets display even without a translation, to the name itself; the
// answer tells whether the two differ. InitData relies on that when it ignores the answer.
bool TemplateFolderInfo::GetLocalizedNameValue(const CString& name, CString& display) const
{
    display = m_names ? m_names->Translate(name) : name;
    return !(display == name);
}

void TemplateFolderInfo::SetCurrentCategory(int category)
{
    // Choosing the current category again does not read the disk, so a changed folder shows up
    // only after another category or a new InitData. InitData resets the index to -1 for this
    // reason: otherwise index 0 of the new list could be taken for the old one.
    if (category == m_currentCategory)
        return;
    m_currentCategory = category;
    m_documents.clear();
    ReadDocList(category, true);
}

void TemplateFolderInfo::InitData(const CString& folderName)
{
    m_categories.clear();
    m_categoryFolders.clear();
    m_documents.clear();
    m_currentCategory = -1;

    // The application's folders and the local data folder, then the user's
    // configuration folder, which templates are saved into.
    std::vector<CString> byName;
    ConfigurationFileList shipped(folderName, false, false, CString());
    shipped.ReadFolders(m_categoryFolders, byName);
    std::vector<fs::path> roots;
    for (const CString& folder : shipped.GetFolders())
        if (fs::path root = Resolved(folder); !root.empty())
            roots.push_back(root);
    const CString user = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true);
    if (!user.IsEmpty()) {
        const CString userTemplates = user + folderName;
        bool listed = false;
        // The listed folders end with "/", so it is added for the comparison. A user folder
        // already among them is not read a second time.
        for (const CString& folder : shipped.GetFolders())
            listed = listed || folder == userTemplates + u"/";
        if (!listed && IsFolderPath(userTemplates)) {
            if (fs::path root = Resolved(userTemplates); !root.empty())
                roots.push_back(root);
            ConfigurationFileList own(CString(), false, false, userTemplates);
            std::vector<CString> ownByName;
            // Both passes fill the same m_categoryFolders, which ReadDocList walks later, but the
            // names go to separate lists so that the user's path can replace a shipped one.
            own.ReadFolders(m_categoryFolders, ownByName);
            // A category of the user's replaces the same name found before.
            std::map<CString, CString> merged;
            for (const CString& path : byName)
                merged[LastPart(path)] = path;
            for (const CString& path : ownByName)
                merged[LastPart(path)] = path;
            byName.clear();
            for (const auto& entry : merged)
                byName.push_back(entry.second);
        }
    }

    // A category that is a link to a folder elsewhere is not listed: only
    // what lies inside the templates folders is offered and opened.
    KeepInside(m_categoryFolders, roots);
    KeepInside(byName, roots);

    m_localizedNames.clear();
    CString namesFolder;
    if (!m_categoryFolders.empty()) {
        namesFolder = m_categoryFolders.front();
        GetPathFromFileName(namesFolder);
    }
    // The reader must exist before the loop below, since GetLocalizedNameValue returns names
    // untranslated without it.
    m_names = std::make_unique<CLocFileNameReader>(namesFolder);

    std::vector<CString> names;
    std::map<CString, CString> pathByDisplay;
    for (const CString& path : byName) {
        CString display;
        GetLocalizedNameValue(LastPart(path), display);
        // Two folders with the same display name give one entry, the first; a second one would be
        // indistinguishable in the list.
        if (pathByDisplay.emplace(display, path).second)
            names.push_back(display);
    }
    SortStringArray(names);
    for (const CString& name : names)
        m_categories.push_back(pathByDisplay[name]);

    const CString saveRoot = SketchUtilities::GetConfigurationPath(
        "$$$/private/IDS_TEMPLATE_DIRECTORY=Templates", false, SketchUtilities::kUserConfig, true);
    // Without a templates folder of the user's, templates are saved below the application's
    // configuration folder.
    m_folder = IsFolderPath(saveRoot) ? saveRoot
                                       : SketchUtilities::GetConfigurationPath(
                                             "$$$/private/IDS_TEMPLATE_DIRECTORY=Templates", false,
                                             SketchUtilities::kAppConfig, true);
}

CString TemplateFolderInfo::GetTemplateFilename()
{
    CString category, name;
    GetCategory(category, -1);
    // Index -1 selects the names set by SetCategoryName and SetDocumentName, not the entries of
    // the lists. With "Mobile" and "My Ad" the result is the save folder followed by "Mobile/My
    // Ad.ksa"; m_folder has to end with "/" itself.
    GetDocument(name, -1, -1);
    return m_folder + category + u"/" + name + u".ksa";
}
