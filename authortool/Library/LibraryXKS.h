// The part of the document-folder format library's client interface that the
// library model writes to: the folder item calls of the writer handler, the
// folder operations of the document file and the error record every call
// answers. The document binding maps them onto the format library.
//
// Library items of every kind carry their common values in the format's
// item record (wadr::CXKSDOMItem), filled and read by CLibraryItem and
// CLibraryItemSourceInfo only, so that every kind writes them alike:
//   m_path    the item's library path (filled by the item's writer)
//   m_flag1   exported for scripts      m_flag2  exported for sharing
//   m_flag3   imported for sharing      m_flag4  exported in the first frame
//   m_text1   the item identifier       m_text2  the linkage identifier
//   m_text3   the class name            m_text4  the base class name
//   m_text5   the sharing URL
//   m_text6   the source file path (empty: not linked to a source)
//   m_text7   the item's path in the source library
//   m_value1  the item's modification time (seconds, 32 bits)
//   m_value2  the source's modification time
//   m_lastFlag  update from the source automatically
#pragma once

#include <cstdint>

class CString;
namespace wadr {
class CXKSDOMItem;
}

namespace libxks {

// The answer of a call: null for success, else an error with a severity
// (3 error, 2 non-fatal error, anything else a warning) and a UTF-8 text.
struct XKSError
{
    int64_t severity = 0;
    const char* message = nullptr;
};

// The writer handler's calls for library folders.
class IXKSHandler
{
public:
    virtual ~IXKSHandler() = default;
    virtual XKSError* startDOMFolderItem(const wadr::CXKSDOMItem& item, bool expanded) = 0;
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
// Deletes the texts the library filled (m_text1 to m_text7, not the path)
// and sets them to null.
void FreeItemTexts(wadr::CXKSDOMItem& item);
// Frees the library's texts of a record however a write ends.
struct ItemTexts
{
    wadr::CXKSDOMItem& record;
    ~ItemTexts() { FreeItemTexts(record); }
};

}  // namespace libxks
