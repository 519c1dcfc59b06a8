// CLibraryItemSourceInfo: where a library item came from when it is linked
// to a symbol of another document: the source document's file path, the
// item's library path and identifier there, its time stamp, and whether it
// updates itself from the source. The file path is only remembered and
// written back; opening it is the business of the update code, which checks
// it first.
#pragma once

#include <cstdint>

#include "Library/LibraryItem.h"

class CArchive;
class CStringArray;
namespace wadr {
class CXKSDOMItem;
}

class CLibraryItemSourceInfo
{
public:
    CLibraryItemSourceInfo() = default;
    CLibraryItemSourceInfo(const CLibraryItemSourceInfo& other) = default;
    CLibraryItemSourceInfo& operator=(const CLibraryItemSourceInfo& other) = default;
    virtual bool GetSerializeWarning(int version, CStringArray& warnings) { return false; }
    virtual ~CLibraryItemSourceInfo() = default;

    const CString& GetFilePath() const { return m_filePath; }
    void SetFilePath(const CString& path) { m_filePath = path; }
    const CString& GetLibraryPath() const { return m_libraryPath; }
    void SetLibraryPath(const CString& path) { m_libraryPath = path; }
    const CTime& GetModTime() const { return m_modTime; }
    void SetModTime(const CTime& time) { m_modTime = time; }
    const TLibraryItemID& GetID() const { return m_id; }
    void SetID(const TLibraryItemID& id) { m_id = id; }
    signed char GetAutoUpdate() const { return static_cast<signed char>(m_autoUpdate); }
    void SetAutoUpdate(signed char autoUpdate) { m_autoUpdate = autoUpdate; }

    void Serialize(CArchive& ar);
    void WriteXKS(wadr::CXKSDOMItem& record, const CString& documentPath, CLibraryItem* item) const;
    void ReadXKS(const wadr::CXKSDOMItem& record);

    static int SchemaForVersion(int version);
    static const int kNewestSchema = 2;
    static const int m_UnicodeKSAVersion = 2;

private:
    CString m_filePath;
    CString m_libraryPath;
    CTime m_modTime;
    TLibraryItemID m_id = TLibraryItemID(0, 0xFFFFFFFFu);
    int32_t m_autoUpdate = 0;
};
