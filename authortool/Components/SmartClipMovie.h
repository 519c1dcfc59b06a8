// One SWF movie of a component: its bytes embedded in the document, the name
// of an external SWF file, or an entry of a component package (SWC) that is
// unpacked the first time the bytes are needed.
#pragma once

#include <cstdint>
#include <vector>

#include "ObjectStore/KsaVersion.h"
#include "ksadocmodel/src/Visitor.h"
#include "mivrel/String.h"

class CArchive;
class CDocumentPage;
class CSwfPage;
namespace wadr {
class CXKSFile;
}

// The most bytes a movie or a component file takes from a file the document
// names; a file over it is not read.
inline constexpr uint32_t kMaxComponentMovieBytes = 64u << 20;

// Reads the whole file at `path` into `bytes` when it is a regular file of at
// most `maxBytes` bytes (and, with `swf`, starts with a SWF signature: "FWS",
// "CWS" or "ZWS"). Devices, pipes, folders and larger files are refused
// without reading them. False (and `bytes` empty) on any refusal or failure.
bool ReadComponentFile(const CString& path, uint32_t maxBytes, bool swf, std::vector<uint8_t>& bytes);
// The bytes start with a SWF signature.
bool HasSwfSignature(const unsigned char* bytes, size_t count);

// The record: schema u8; from schema 1 the file name (multibyte below 3,
// UTF-16 from 3), the byte count u32 and the bytes; from schema 2 a reserved
// i32. A save for document version 6 writes schema 2, every other save 3.
class CSmartClipMovie : public ksadocmodel::VisitableObject
{
public:
    CSmartClipMovie();
    // An empty movie that takes the other's pages, file name, deferred
    // package path and a copy of its bytes; not its bin name.
    CSmartClipMovie(const CSmartClipMovie& other);
    CSmartClipMovie& operator=(const CSmartClipMovie& other);
    ~CSmartClipMovie() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CSmartClipMovie* GetCSmartClipMoviePtr() override { return this; }
    using IAcceptVisitor::GetCSmartClipMoviePtr;

    // The same file name and the same bytes.
    bool operator==(const CSmartClipMovie& other) const;

    // ----- Owners and names ---------------------------------------------
    // Each setter raises the change count.
    void SetFileName(const CString& name);
    const CString& GetFileName() const { return m_fileName; }
    void SetDocumentPage(CDocumentPage* page);
    void SetSwfPage(CSwfPage* page);
    CDocumentPage* GetDocumentPage() const { return m_documentPage; }
    CSwfPage* GetSwfPage() const { return m_swfPage; }
    // The entry named by the file name is to be unpacked from the package
    // at `swcPath` on first need; the change count stays.
    void SetDeferredSwcLoad(const CString& swcPath) { m_deferredSwcPath = swcPath; }
    const CString& GetDeferredSwcPath() const { return m_deferredSwcPath; }
    // The name of the bytes' file in a document folder's bin folder.
    const CString& GetBinName() const { return m_binName; }
    void SetBinName(const CString& name) { m_binName = name; }
    int32_t GetChangeCount() const { return m_changeCount; }

    // ----- The bytes -----------------------------------------------------
    // Replaces the bytes: a copy of them, or (without `copy`) the caller's
    // buffer itself, which must come from new[]; the movie owns either.
    void SetSwfData(unsigned char* bytes, unsigned int count, bool copy);
    // Replaces the bytes with the whole content of the file at `path` when
    // it is a regular file of at most 64 MiB that starts with a SWF
    // signature; false (and nothing changed) otherwise. The file name stays.
    bool ReadSWFFromFile(const CString& path);
    void ClearSwfData();
    // Takes over the content of `from`: with `share` both use the bytes and
    // only `from` frees them; without, `from` is left without bytes.
    void TransferData(CSmartClipMovie& from, bool share);
    // Each runs a pending deferred load first.
    const unsigned char* GetSwfData();
    unsigned int GetSwfLength();
    bool IsSwfEmbedded();
    // Bytes, or else an external file GetFullPath finds.
    bool SwfExists();
    bool SwfExists() const { return const_cast<CSmartClipMovie*>(this)->SwfExists(); }
    // The bytes as they stand, without running a pending load.
    const unsigned char* PeekSwfData() const { return m_bytes; }
    unsigned int PeekSwfLength() const { return m_byteCount; }
    bool OwnsSwfData() const { return m_ownsBytes; }
    // A copy of the bytes as they stand, and bytes set from a copy.
    std::vector<uint8_t> CopySwfBytes() const { return std::vector<uint8_t>(m_bytes, m_bytes + m_byteCount); }
    void SetSwfBytes(const std::vector<uint8_t>& bytes)
    {
        SetSwfData(const_cast<unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()), true);
    }

    // The external file resolved: as written (backslashes and colons read as
    // slashes), next to the owning document, or in the "libraries" folder of
    // the application configuration. Empty without an owning document or a
    // file name, or when no file is found.
    CString GetFullPath() const;
    // The 22-character MD5 text of the bytes (of none for no bytes), kept
    // until the movie changes.
    CString GetHash();

    // Unpacks a pending package entry (once: a failure is not retried).
    void ProcessDeferredSwcLoad();

    // ----- Stored forms --------------------------------------------------
    void Serialize(CArchive& ar) override;
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    // The bytes as a binary file of the document, under the movie's bin
    // name (made on the first write and kept); `name` receives a new UTF-8
    // copy of it (delete[]). False without bytes or when the write fails.
    bool WriteXKSInternalClip(wadr::CXKSFile* file, char*& name);
    // False for a name that is not one plain file name, or when the file
    // cannot be read (the bytes stay then).
    bool ReadXKSInternalClip(wadr::CXKSFile* file, const char* name);
    // The external file name: `name` null or a new UTF-8 copy (delete[]).
    bool WriteXKSExternalClip(char*& name);
    bool ReadXKSExternalClip(const char* name);

    // The (schema, document version) pairs of the record.
    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 3;

private:
    // Frees owned bytes; no bytes and no deferred package afterwards.
    void DropBytes();

    CDocumentPage* m_documentPage = nullptr;
    CSwfPage* m_swfPage = nullptr;
    CString m_fileName;
    unsigned char* m_bytes = nullptr;
    uint32_t m_byteCount = 0;
    int32_t m_changeCount = 0;
    bool m_ownsBytes = true;
    CString m_deferredSwcPath;
    CString m_binName;
    // The hash of the bytes as they were at a change count; dropping the
    // bytes forgets it.
    CString m_hash;
    int32_t m_hashChangeCount = 0;
    bool m_hashValid = false;
};
