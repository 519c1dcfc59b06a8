// The symbol dependency cache of a document: for each library item, the
// symbols whose timelines refer to it, so that renaming, moving or deleting
// an item marks exactly those symbols for rewriting without loading every
// symbol. It is rebuilt while a document is saved and kept in the document
// as "bin/SymDepend.cache":
//
//   int32 version (103), 8 x uint16 time stamp (year, month, day of week,
//   day, hour, minute, second, milliseconds), int32 entry count N, N names
//   (int16 length L, L bytes: the UTF-8 library path and a zero byte), the
//   marker 44478, then per entry an int32 count C and C int32 positions of
//   the referring symbols in the name list. All integers little-endian.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CLibraryItem;
class CSketchDoc;
namespace wadr {
class CXKSFile;
}

class CSymDependCache
{
public:
    static constexpr int32_t kVersion = 103;
    static constexpr uint32_t kMarker = 44478;
    static constexpr const char16_t* kFileName = u"SymDepend.cache";

    CSymDependCache() = default;
    virtual ~CSymDependCache() = default;
    CSymDependCache(const CSymDependCache&) = delete;
    CSymDependCache& operator=(const CSymDependCache&) = delete;

    // Frees every list and marks the cache for a rebuild.
    void Empty();
    // The symbol whose timeline is being written (null: none). A symbol
    // becomes an entry.
    void SetCurrentDocPage(CLibraryItem* item);
    CLibraryItem* GetCurrentDocPage() const { return m_current; }
    // Records that the current symbol refers to `item` (nothing without a
    // current symbol or for a scene). The item also joins the list of
    // references recorded since the last ClearRecorded.
    void AddSymbolReference(CLibraryItem* item);
    // Marks every symbol that refers to the item modified (loading it first).
    bool DirtySymbolReferences(CLibraryItem* item);
    // Marks the referring symbols, then removes the item from the cache.
    bool DeleteSymbol(CLibraryItem* item);

    // Writes "SymDepend.cache" into the open document.
    bool WriteXKS(wadr::CXKSFile* file, CSketchDoc* doc);
    // Replaces the content with the cache file of the open document; items
    // are looked up by library path. True when read completely.
    bool ReadXKS(const CString& documentPath, bool folder, wadr::CXKSFile* file,
                 const std::map<CString, CLibraryItem*>& itemsByPath);
    // The same from the cache file's bytes. Every count and length is
    // bounded by the bytes left: a damaged cache reads as empty and needs a
    // rebuild.
    bool ReadBytes(const std::string& bytes, const CString& documentPath, bool folder,
                   const std::map<CString, CLibraryItem*>& itemsByPath);
    // A cache file larger than this is refused.
    static constexpr size_t kReadLimit = 64u << 20;
    // The main file was changed outside the program since `stampSeconds`.
    virtual bool CheckCacheOutOfDate(int64_t stampSeconds, const CString& documentPath, bool folder);
    virtual void PreprocessEntries(std::vector<CString>&) {}

    bool MustRebuild() const { return m_rebuildNeeded || m_outOfDate; }
    void SetMustRebuild(bool on) { m_rebuildNeeded = on; }
    bool IsOutOfDate() const { return m_outOfDate; }
    size_t GetEntryCount() const { return m_map.size(); }
    // The symbols that refer to the item (null: not an entry).
    const std::vector<CLibraryItem*>* GetReferences(CLibraryItem* item) const;
    // The items referenced since ClearRecorded, each once, in order.
    const std::vector<CLibraryItem*>& CurrentReferences() const { return m_recorded; }
    void ClearRecorded() { m_recorded.clear(); }

    // The cache file's bytes for the names and their references, for checks.
    static std::string Serialize(const std::vector<std::string>& names,
                                 const std::vector<std::vector<int32_t>>& references);

protected:
    // Each symbol and the items it refers to.
    std::map<CLibraryItem*, std::vector<CLibraryItem*>> m_map;

private:
    static bool CanBeEntry(CLibraryItem* item);
    void AddEntry(CLibraryItem* item);

    CLibraryItem* m_current = nullptr;
    std::vector<CLibraryItem*> m_recorded;
    bool m_rebuildNeeded = false;
    bool m_outOfDate = false;
};
