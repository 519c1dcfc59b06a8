// The part of the document-folder format library's client interface that the
// library model writes to: the item record common to library items, the
// folder item calls of the writer handler, the folder operations of the
// document file and the error record every call answers. Shaped after the
// format library's own records; the document binding maps them onto it.
#pragma once

#include <cstdint>

class CString;

namespace libxks {

// The answer of a call: null for success, else an error with a severity
// (3 error, 2 non-fatal error, anything else a warning) and a UTF-8 text.
struct XKSError
{
    int64_t severity = 0;
    const char* message = nullptr;
};

// The attributes common to library items. Texts are UTF-8, may be null, and
// belong to whoever fills the record.
struct CXKSDOMItem
{
    const char* name = nullptr;  // library path of the item
    bool linkageExportForAS = false;
    bool linkageExportForRS = false;
    bool linkageImportForRS = false;
    bool linkageExportInFirstFrame = false;
    const char* linkageIdentifier = nullptr;
    const char* linkageClassName = nullptr;
    const char* linkageBaseClass = nullptr;
    const char* linkageURL = nullptr;
    const char* sourceFilePath = nullptr;
    const char* sourceLibraryItemHRef = nullptr;
    const char* itemID = nullptr;
    int64_t sourceLastModified = 0;
    int64_t lastModified = 0;
    bool sourceAutoUpdate = false;
};

// The writer handler's calls for library folders.
class IXKSHandler
{
public:
    virtual ~IXKSHandler() = default;
    virtual XKSError* startDOMFolderItem(const CXKSDOMItem& item, bool expanded) = 0;
    virtual XKSError* endDOMFolderItem() = 0;
};

// The folder operations of a document file on its LIBRARY directory. Paths
// are relative to that directory, "/"-separated, UTF-8.
class CXKSFile
{
public:
    virtual ~CXKSFile() = default;
    virtual XKSError* addFolder(const char* path) = 0;
    // *found tells whether a folder item exists at the path.
    virtual XKSError* findFolderItem(const char* path, bool* found) = 0;
    virtual XKSError* moveFolder(const char* from, const char* to) = 0;
};

// Prints an error answer ("XKS Writer - Error - ...") and throws it when its
// severity is 3; null does nothing.
void CheckXKSResult(XKSError* error);

}  // namespace libxks

namespace libxks {

// A newly allocated UTF-8 copy of a text, for an item record; freed by
// FreeItemTexts.
char* NewUTF8(const CString& text);
// Deletes every text of the record and sets it to null.
void FreeItemTexts(CXKSDOMItem& item);

}  // namespace libxks
