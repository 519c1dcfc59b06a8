// The document's cache of component files: each component file a compiled
// clip was made from is kept once, by a hash of its bytes, with the names of
// the script classes it defines and the library items that use it. Only
// files some item uses are written into a document.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "mivrel/String.h"

class CArchive;
class CDocumentModel;
class CLibraryItem;
namespace wadr {
class CXKSFile;
class IXKSHandler;
}  // namespace wadr

class CSwc
{
public:
    CSwc() = default;
    CSwc(const CSwc&) = delete;
    CSwc& operator=(const CSwc&) = delete;
    virtual ~CSwc() = default;

    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    void SetBytes(std::vector<uint8_t> bytes) { m_bytes = std::move(bytes); }
    const CString& GetHash() const { return m_hash; }
    void SetHash(const CString& hash) { m_hash = hash; }

    // Each item once.
    void AddReference(CLibraryItem* item);
    void RemoveReference(CLibraryItem* item);
    void RemoveAllReferences() { m_references.clear(); }
    // Some item uses the file.
    bool GetUsedForExport() const { return !m_references.empty(); }
    // The first item that uses the file (its library name is the
    // component's name), or null when none does.
    CLibraryItem* GetFirstUser() const { return m_references.empty() ? nullptr : m_references.front(); }
    // The library name of the first item that uses the file; empty when
    // none does.
    CString GetComponentName() const;

    const std::vector<CString>& GetDefinitions() const { return m_definitions; }
    // Appends the names (a name already listed is listed again).
    void SetDefinitions(const std::vector<CString>& names);
    bool HasDefinition(const CString& name) const;

    // The binary record: schema (2), hash, byte count and bytes, then the
    // class names. Reading raises the archive exception with cause 3 for a
    // schema above 2 and with a bad-index cause for a count larger than the
    // bytes left.
    void Serialize(CArchive& ar);

    // The file that holds the bytes in a document folder or package: named
    // on the first write (after the hash, so that no two files share a
    // name) and kept, so that later writes replace it.
    const CString& GetBinName() const { return m_binName; }
    // The element of the file: its bytes as the binary file, then the hash,
    // the file's name and the class names (property 5; an empty name ends the names
    // there and fails the element; the element is closed all the same).
    // False when the bytes cannot be written or a handler call fails.
    bool WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file);
    // An element read: the hash and the file's name taken, the bytes read
    // from that file (a name that is not a plain file name reads nothing),
    // the class names appended whatever the read gave. Whether the bytes
    // were read.
    bool ReadXKS(wadr::CXKSFile* file, const CString& hash, const CString& binName,
                 const std::vector<CString>& definitions);
    // Deletes the file of the bytes from the document (the name is kept for
    // the next write).
    void RemoveSwcFromXksPackage(wadr::CXKSFile* file);

private:
    std::vector<uint8_t> m_bytes;
    CString m_hash;
    CString m_binName;
    std::vector<CLibraryItem*> m_references;
    std::vector<CString> m_definitions;
};

class CSwcCache
{
public:
    CSwcCache() = default;
    CSwcCache(const CSwcCache&) = delete;
    CSwcCache& operator=(const CSwcCache&) = delete;
    virtual ~CSwcCache();

    // The cached file with that hash, or null.
    CSwc* GetSwcForHash(const CString& hash) const;
    // Enters `swc` under the hash unless one is there already: then `swc`
    // is deleted and the cached one answered.
    CSwc* AddSwcToCache(const CString& hash, CSwc* swc);
    // The cached record of the component file at `path`; with `load`, a
    // file not cached yet is read and entered under the hash of its bytes.
    // Null when there is none or the file cannot be read (or is larger than
    // kMaxSwcFileSize). A path read before answers from memory only while
    // the file keeps its size and modification time.
    CSwc* GetSwcForPath(const CString& path, bool load);
    // A copy of a file's record for another document's cache (not entered
    // anywhere): bytes, hash and class names; null for null.
    static CSwc* CopySwc(const CSwc* swc);
    // A hash as a file name: every "/" becomes "_" and every "." "-".
    static void SwapInValidChars(CString& text);
    static constexpr uint64_t kMaxSwcFileSize = 256u << 20;
    // The component file at `path` read into a new record with the hash of
    // its bytes, not entered in the cache (the caller owns it); null when the
    // file is empty, cannot be read or is larger than kMaxSwcFileSize.
    static std::unique_ptr<CSwc> ReadSwcFileUncached(const CString& path);
    // An item read before its file: bound when the read ends.
    void AddReference(const CString& hash, CLibraryItem* item);
    void ResolvePendingReferences();
    // A full write starts: every file forgets its users, who add themselves
    // again as they are written.
    void RemoveAllReferences();
    // The same for a document folder or package being written: each file's
    // bytes are also deleted from it, so that files no item uses any more
    // drop out while used ones are written again.
    void RemoveAllReferences(wadr::CXKSFile* file);
    bool IsRebuildingReferences() const { return m_rebuilding; }
    // A write that ends early (a failed save) ends the rebuilding too.
    void EndRebuildingReferences() { m_rebuilding = false; }
    // Deletes every cached file (pending references stay).
    void ClearAll();
    size_t GetCount() const { return m_map.size(); }
    // The cached files in the order of their hashes.
    std::vector<CSwc*> GetFiles() const;

    // The binary record: schema byte 0, the count of used files and each
    // one's record in hash order; an empty cache writes 0 and 0. Reading
    // enters each file under the hash of its bytes (never the hash the
    // record claims, so that no document can put its bytes in another
    // file's place), keeps the first of two equal files and drops files
    // without bytes.
    void Serialize(CArchive& ar);
    // The record a document without a cache writes.
    static void WriteEmptyRecord(CArchive& ar);
    // The document's list of files in a document folder or package: nothing
    // when no file is used, else one element per used file in hash order
    // inside the list (property 36). False when a file fails to write (the
    // list is left open) or a handler call reports an error. Ends the
    // rebuilding of the references in every case.
    bool WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file);
    // The list has been read: the items read before their files are bound.
    bool ReadXKS();

    // Writes every file of the document's cache into `folder` (made when
    // missing) as "<hash>.swc", the hash through SwapInValidChars and kept to
    // letters, digits, "_" and "-". A file already there is never replaced: one with the same bytes
    // counts as written, another name gets "_1", "_2" ... Nothing for a
    // document without a cache. How many of the cache's files the folder
    // holds afterwards.
    static int WriteOutSwcFiles(CDocumentModel* document, const CString& folder);
    // One file into an existing folder by the same rule; whether the folder
    // holds it afterwards (false for null).
    static bool WriteOutSingleSwcFile(const CSwc* swc, const CString& folder);

private:
    std::vector<std::pair<CString, CLibraryItem*>> m_pending;
    bool m_rebuilding = false;
    std::map<CString, CSwc*> m_map;
    // The files read by path: their hash, size and modification time.
    struct PathMemo
    {
        CString hash;
        uint64_t size = 0;
        int64_t time = 0;
    };
    std::map<CString, PathMemo> m_paths;
};
