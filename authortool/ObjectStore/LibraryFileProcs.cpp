/*
 * Forwards media import and export to one process-wide set of procedures, and provides a scratch
 * path for media files. SetProcs replaces the whole set, and the calls that follow use it.
 */
#include "ObjectStore/LibraryFileProcs.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace libraryfiles {

namespace {

Procs& Installed()
{
    // Built on first use, so it exists whenever SetProcs is called; its pointers start as null.
    static Procs procs;
    return procs;
}

}  // namespace

void SetProcs(const Procs& procs)
{
    Installed() = procs;
}

const Procs& GetProcs()
{
    return Installed();
}

bool ImportForXKS(CDocumentModel* doc, const CString& path, CString& itemName)
{
    // A null pointer ends the test early, so itemName stays untouched.
    return Installed().importForXKS && Installed().importForXKS(doc, path, itemName);
}

bool ExportFromLibrary(CMediaElem* item, const CString& path, int quality)
{
    return Installed().exportFromLibrary && Installed().exportFromLibrary(item, path, quality);
}

bool ImportPNGIntoItem(const CString& path, CMediaBits* item)
{
    return Installed().importPNGIntoItem && Installed().importPNGIntoItem(path, item);
}

}  // namespace libraryfiles

CLibraryTemporaryFile::CLibraryTemporaryFile(const CString& extension)
{
    std::string safe;
    // Dropping dots and slashes keeps the file inside its folder: "../p1" becomes "p1".
    for (char16_t c : extension.Str())
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            safe.push_back(static_cast<char>(c));
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    // mkdtemp makes the folder with mode 0700 under a name nobody could
    // have guessed and taken first.
    std::string pattern = (base / "kestolibrary-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in `pattern`, so the members are filled
    // after it. On failure both stay empty.
    if (!mkdtemp(pattern.data()))
        return;
    m_folder = CString::FromUtf8(pattern);
    m_path = CString::FromUtf8(pattern + "/media" + (safe.empty() ? std::string() : "." + safe));
}

CLibraryTemporaryFile::~CLibraryTemporaryFile()
{
    if (m_folder.IsEmpty())
        return;
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(m_folder.ToUtf8()), error);
}
