/*
 * Reads the descriptor inside an extension package, records the package's id in a document, and
 * keeps an unpacked copy for the length of the run. Adding and removing both start from
 * FindPackage, whose file name serves as the key of the persistent item and as the subfolder of
 * the one shared unpack folder. That folder is made the first time an add needs it and deleted at
 * the end of the run. The document record is the main result; failing to unpack does not undo it.
 */
#include "Publish/ExtensionPackages.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>

#include "ASCompiler/paths/AuthASCPackageManager.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PersistentData.h"
#include "Utility/FileOperations.h"
#include "Utility/PathUtilities.h"
#include "minizip/ZipArchive.h"
#include "revozodod/FileSupport.h"

namespace {

constexpr const char16_t* kIdItemPrefix = u"xve.id.";
constexpr const char16_t* kFolderItem = u"xve.tmp.unzipped.folder";
constexpr const char16_t* kDescriptor = u"META-INF/XVE/extension.xml";

// The run's unpack folder, removed with everything in it at the end of the
// run.
class UnpackFolder {
public:
    ~UnpackFolder()
    {
        if (m_path.empty())
            return;
        // The error_code form reports failure without throwing for file system errors, which
        // matters because an exception leaving a destructor ends the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::string& Get(bool create)
    {
        if (m_path.empty() && create) {
            std::string pattern = CString(revozodod::filesupport::Dir::TempDir().FullPath()).ToUtf8();
            if (pattern.empty() || pattern.back() != '/')
                pattern += '/';
            pattern += "Tmp_XVE_File_Unzipped_Packages-XXXXXX";
            // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards.
            // On failure m_path stays empty and the next creating call tries again.
            if (::mkdtemp(pattern.data()))
                m_path = pattern;
        }
        return m_path;
    }

private:
    std::string m_path;
};

UnpackFolder& TheUnpackFolder()
{
    // Built on first use and destroyed at normal program exit, which is when the folder is
    // removed.
    static UnpackFolder folder;
    return folder;
}

CString ResolvedPath(const LibraryPathInfo& entry, CSketchDoc* doc)
{
    // Works on a copy, so the entry keeps its path as stored. Without a document the path is used
    // unresolved.
    CString path = entry.swcPath;
    if (doc)
        AuthASCPackageManager::ResolvePath(path, doc->GetRootPathName());
    return path;
}

// The entry's resolved path and the package's file name; false without a
// document or an entry, or with nothing at the path.
bool FindPackage(CSketchDoc* doc, const LibraryPathInfo* entry, CString& path, CString& name)
{
    if (!doc || !entry)
        return false;
    path = ResolvedPath(*entry, doc);
    if (!SketchUtilities::FileExists(path))
        return false;
    name = path;
    // Edits its argument in place, hence the copy of the path made just before.
    GetBaseFileName(name);
    return true;
}

// A package's name as a subfolder of the unpack folder: one path
// component, never the folder itself or its parent.
bool UsableSubfolderName(const CString& name)
{
    // The name is appended to the unpack folder and later passed to remove_all: "." would delete
    // every unpacked package and ".." the folder above them.
    return !name.IsEmpty() && name != u"." && name != u".." && name.Find(u'/') < 0;
}

}  // namespace

void XVEMetaDataXMLHandler::StartElement(const std::u16string& name, const xmlparser::Attributes& attrs)
{
    // Starting afresh at each element keeps text from earlier elements out of the id.
    m_characters.clear();
    if (name != u"platform")
        return;
    auto platform = attrs.find(u"name");
    if (platform == attrs.end())
        return;
    // Two platform elements named "A" and "B" give "A;B", with no separator at either end.
    if (!m_platforms.empty())
        m_platforms += u';';
    m_platforms += platform->second;
}

void XVEMetaDataXMLHandler::Characters(const std::u16string& text)
{
    m_characters += text;
}

void XVEMetaDataXMLHandler::EndElement(const std::u16string& name)
{
    // An empty "id" element keeps the id found before it; of several filled ones the last wins.
    if (name == u"id" && !m_characters.empty())
        m_id = m_characters;
}

bool GetXVEMetaInfo(LibraryPathInfo* entry, CString& id, CString& platforms, CSketchDoc* doc)
{
    if (!entry)
        return false;
    try {
        CZipFile zip;
        CString descriptor;
        if (!zip.Open(ResolvedPath(*entry, doc)) || !zip.UnzipToString(kDescriptor, descriptor))
            return false;
        XVEMetaDataXMLHandler handler;
        if (!xmlparser::ParseXMLText(descriptor.Str(), handler))
            return false;
        // Both results are assigned only after a complete parse, so a failure up to then leaves
        // the caller's values alone. True does not promise an id: a descriptor without one gives
        // an empty text.
        id = CString(handler.GetExtensionID());
        platforms = CString(handler.GetPlatforms());
        return true;
    } catch (...) {
        return false;
    }
}

bool AddExtensionIDToDocument(CSketchDoc* doc, LibraryPathInfo* entry, const CString& id)
{
    CString path, name;
    if (!FindPackage(doc, entry, path, name))
        return false;
    // Recorded before any unpacking, so the returns below answer true even when no folder can be
    // made or the name cannot serve as a subfolder.
    doc->AddPersistentDataItem(new CStringPersistentData(CString(kIdItemPrefix) + name, id));
    const CString folder = ExtensionUnpackFolder(true);
    if (folder.IsEmpty())
        return true;
    doc->AddPersistentDataItem(new CStringPersistentData(CString(kFolderItem), folder));
    if (!UsableSubfolderName(name))
        return true;
    try {
        const revozodod::filesupport::Dir target(CString(folder + u"/" + name).Str());
        target.Create();
        CZipArchive::Unzip(revozodod::filesupport::File(path.Str()), target);
    } catch (...) {
        // The package stays recorded without its unpacked copy.
    }
    return true;
}

bool RemoveExtensionIDFromDocument(CSketchDoc* doc, LibraryPathInfo* entry)
{
    CString path, name;
    if (!FindPackage(doc, entry, path, name))
        return false;
    doc->RemovePersistentDataItem(CString(kIdItemPrefix) + name);
    // Passing false avoids creating an unpack folder merely to find nothing in it.
    const CString folder = ExtensionUnpackFolder(false);
    if (folder.IsEmpty() || !UsableSubfolderName(name))
        return true;
    const std::string subfolder = CString(folder + u"/" + name).ToUtf8();
    struct stat st {};
    // lstat does not follow links, so a symbolic link under this name is not taken for a directory
    // and is left in place. Having no unpacked copy counts as success.
    if (::lstat(subfolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return true;
    std::error_code error;
    std::filesystem::remove_all(subfolder, error);
    // False here means that the copy could not be fully deleted; the document's record is already
    // gone by then.
    return !error;
}

bool IsExtensionPackageEntry(const LibraryPathInfo* entry)
{
    // The length test ensures that four characters exist for the suffix comparison, which ignores
    // case: "Tool.XVE" counts, a folder entry does not.
    if (!entry || entry->isFolder || entry->swcPath.GetLength() < 4)
        return false;
    return entry->swcPath.Right(4).CompareNoCase(u".xve") == 0;
}

CString ExtensionUnpackFolder(bool create)
{
    return CString::FromUtf8(TheUnpackFolder().Get(create));
}
