// The few media importers and exporters that the object tree itself calls
// (the folder reader stores media in their own file formats, and a bitmap
// opened in an outside editor goes through a PNG file). They stand above
// the tree, so the tree reaches them through procedures that the
// application installs when it makes its first document
// (InstallLibraryFileProcs in ImportExport/LibraryFiles.h); tests that need
// them install them too. Without them each call fails as a file that does
// not read or write would.
#pragma once

#include "mivrel/String.h"

class CDocumentModel;
class CMediaBits;
class CMediaElem;

namespace libraryfiles {

struct Procs
{
    // DoFileImportToLibraryForXKS: one file into the document's library;
    // `itemName` receives the new item's name.
    bool (*importForXKS)(CDocumentModel* doc, const CString& path, CString& itemName) = nullptr;
    // DoFileExportFromLibrary: one media item to a file (`quality` -1 for
    // the item's own).
    bool (*exportFromLibrary)(CMediaElem* item, const CString& path, int quality) = nullptr;
    // Reads a PNG file into a bitmap item as its linked source.
    bool (*importPNGIntoItem)(const CString& path, CMediaBits* item) = nullptr;
};

void SetProcs(const Procs& procs);
const Procs& GetProcs();

// The installed procedures, or the failure of each when none is installed.
bool ImportForXKS(CDocumentModel* doc, const CString& path, CString& itemName);
bool ExportFromLibrary(CMediaElem* item, const CString& path, int quality);
bool ImportPNGIntoItem(const CString& path, CMediaBits* item);

}  // namespace libraryfiles

// A file name in a folder of its own, made afresh, readable and writable
// only by the user (mode 0700); the folder and whatever is in it go when
// this does. The file itself is not created.
class CLibraryTemporaryFile {
public:
    // `extension` without its dot; letters and digits only are kept.
    explicit CLibraryTemporaryFile(const CString& extension);
    ~CLibraryTemporaryFile();
    CLibraryTemporaryFile(const CLibraryTemporaryFile&) = delete;
    CLibraryTemporaryFile& operator=(const CLibraryTemporaryFile&) = delete;

    // Empty when no folder could be made.
    const CString& Path() const { return m_path; }

private:
    CString m_folder;
    CString m_path;
};
