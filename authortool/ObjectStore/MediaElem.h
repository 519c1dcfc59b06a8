// CMediaElem: the base of every library item that carries imported media
// (bitmaps, sounds, video, compiled clips). It holds what they share: the
// item's name, its source file and that file's time, its place in the
// document's media list, its media number and the name of the media stream
// that keeps its bulky content apart from the document's records.
//
// Content is loaded on demand: AddRef before touching it, Release after.
// The first use reads it from the document (a media stream of a binary
// document, a binary file of an XKS document); when the document lets go of
// media, the last release writes changed content back and frees it.
//
// In an XKS document the content lives in "bin/<stream name>.dat" and a copy
// of the source file in the document's LIBRARY folder under the item's
// library path; while the document is open both have working copies in the
// document's XKS temporary folder (see the XKS half below).
//
// Names read from documents are made safe before they name anything on
// disk: stream names and working files hold letters, digits and spaces only
// (others become "0"), and extensions letters and digits only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/KestoObject.h"
#include "mivrel/String.h"
#include "mivrel/Time.h"

class CArchive;
class CPicObj;
class CDocumentModel;
class CSketchDoc;
class CStringArray;
class CXksIoFile;
namespace wadr {
class CXKSDOMMediaItem;
class CXKSFile;
class IXKSHandler;
}
struct CXKSMediaRecord;

class CMediaElem : public CKestoObject, public CLibraryItem
{
    DECLARE_SERIAL(CMediaElem)
public:
    // Flags of Update and UpdateObj.
    enum UpdateFlag : int {
        kUpdateGone = 1,         // the item goes away: users drop it
        kUpdateSmoothing = 2,    // the smoothing setting changed
        kUpdateContent = 4,      // content or settings changed: users take them
        kUpdateReloaded = 6,     // read again from its file: content and smoothing
    };
    static constexpr int kMaxStreamName = 31;

    CMediaElem();
    // Deletes the item's temporary files.
    ~CMediaElem() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CMediaElem* GetCMediaElemPtr() override { return this; }
    using IAcceptVisitor::GetCMediaElemPtr;
    bool IsMediaElem() const override { return true; }

    // ----- The record --------------------------------------------------
    void Serialize(CArchive& ar) override;
    // Text fields by the schema's rule, and the stream name's own form.
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    static void WriteString(CArchive& ar, int schema, const CString& name);
    static void ReadString(CArchive& ar, int schema, CString& name);

    // ----- Kinds and the library's questions -------------------------
    virtual bool IsMediaBits() const { return false; }
    virtual bool IsMediaSound() const { return false; }
    virtual bool IsMediaVideoStream() const { return false; }
    virtual bool IsMediaSwfPage() const { return false; }
    bool IsLibraryMediaElem() const override { return true; }
    bool GetSerializeWarning(int version, CStringArray& warnings) override { return false; }
    virtual void FreeContents() {}
    void Destroy() override;
    // A compiled clip's component file no longer counts this item as a user.
    void DropSwcReference();
    void PreLoadInstances() override;
    void DeleteInstances(bool undoable) override {}
    void SaveUndo() override;
    using CLibraryItem::SaveUndo;
    virtual bool Loaded() const { return false; }
    virtual bool Equal(CMediaElem* other);
    void GetPath(CString& out) const;
    CTime GetModTime() const { return m_modTime; }
    void ReplaceInstances(CLibraryItem* other) override {}
    void GetSourceFilePath(CString& path) const override { path = m_sourcePath; }
    bool GetSourceFileTime(CString& text) const;
    virtual void SerializeContent(CArchive& ar) {}
    virtual bool WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file) { return true; }
    virtual bool ReadXKSContent(CXksIoFile& file) { return false; }
    virtual bool WriteXKSContent(CXksIoFile& file) { return false; }
    virtual void PrepareToSerializeXKSContent(CXksIoFile& file) {}
    void SetParentID(const TLibraryItemID& folder) override;
    virtual void UpdateObj(CPicObj* object, int flags) {}
    virtual void Update(int flags);
    CTime GetModDateForLibrary() override { return m_modTime; }
    void SetModDateForLibrary(const CTime& time) override { SetModTime(time, true); }
    void GetNameForLibrary(CString& name) const override { name = m_label; }
    int GetWantType() const override { return 4; }
    int GetBitmapIndexForLibrary() override { return 0; }
    void GetKindForLibrary(CString& kind, bool english) override;
    void SetLibraryItemName(const CString& name) override { SetLabel(name); }
    void GetUsageStringForLibrary(CString& usage) const override;
    bool HasProperties() override { return true; }
    bool IsPlayable() override { return false; }
    bool IsUpdatable() override { return true; }
    bool IsEditable() override { return false; }
    bool IsEditableWithExternalEditor() override;
    bool IsEditableWithKalloway() override;
    bool IsDuplicatable() override { return false; }
    bool NeedsUpdating() override;
    bool IsPreviewable() override { return false; }
    virtual CPicObj* MakePicObj() { return nullptr; }
    void SetSketchDoc(CDocumentModel* doc);
    CSketchDoc* GetSketchDoc() const { return GetDocument(); }
    int GetUsageForLibrary() const override { return 0; }
    virtual bool IsUsedForFillOrStroke() { return false; }
    void BroadcastUsageChange();
    virtual int GetFrameLength() { return 1; }

    static bool ExtensionIsImportableByLibsndfile(const CString& extension);

    // ----- Registration, loading and the source file ------------------
    // Gives the item its document, media number and stream name; with a
    // document and addToDocument, adds it to the document's media list.
    void Create(CDocumentModel* doc, bool addToDocument);
    // True when a media item of `doc` other than this one keeps its content
    // under the stream name `name` (its working file, or its data file in
    // the document folder, named so), or when the next save of `doc`
    // deletes the data file of that name.
    bool StreamNameTaken(CDocumentModel* doc, const CString& name);
    // Gives the item a new stream name, "M <media number> <clock>", that
    // `doc` neither uses nor deletes on its next save.
    void TakeFreeStreamName(CDocumentModel* doc);
    void AddRef();
    void Release();
    void Flush(bool writeNow);
    static void SerializePrologue();
    static void SerializeEpilogue();
    void SetLabel(const char16_t* name);
    void SetFullPathName(const char16_t* path, bool renameToFile);
    void SetModTime(const CTime& time, bool notifyDocument);
    CString GetAbsPathName() const;
    static CString CalcTimeText(const CTime& time);
    // Unlinks the item from its document's media list.
    void Orphan();
    void SetParentIDDirect(const TLibraryItemID& folder) { CLibraryItem::SetParentIDDirect(folder); }

    // ----- The XKS half (the document folder's media files) ---------------
    // The working content file: the XKS temporary folder plus the stream
    // name and ".dat", set from the stream name on first use; empty without
    // a document (nothing is written outside the temporary folder).
    const CString& GetCachedXksMediaFilename();
    // The temporary folder plus `name`; empty for an empty name.
    void SetCachedXksMediaFilename(const CString& name);
    // The working content file's name in UTF-8 (the data reference of the
    // item element); answers true.
    bool GetCachedXksMediaFilenameHref(std::string& out);
    // The library path as a file path below LIBRARY, with the extension of
    // the source file (or of the source copy, or of the path saved last).
    CString GetXksLibraryPath(CString& out) override;
    // The source copy's working name: the temporary folder, the stream
    // name, "/" and the file name of the XKS library path.
    void BuildCachedXksSourceFilename(const CString& source);
    // The copy's path inside an unpacked folder document: the folder part of
    // `out` ("./" when none), "LIBRARY/" and the item's saved or current
    // XKS library path.
    void GetExplodedLibraryPathName(CString& out);
    // Copies a new source file into the temporary folder; answers whether a
    // copy exists. Only readable regular files are copied.
    bool CacheSourceFileForXKS(const char16_t* source);
    void DeleteCachedXksSourceFileForXKS();
    // Extracts the content file from the document ("bin") into the working
    // file; answers whether the working file exists afterwards.
    bool ReadCachedXksMediaFileFromXKS(wadr::CXKSFile* file);
    // Brings the working content file up to date and copies it into the
    // document when it changed or the document lacks it.
    bool WriteCachedXksMediaFileToXKS(wadr::CXKSFile* file, const char* dataHref);
    // Copies the source copy into the document's LIBRARY, or moves the
    // document's copy after a rename; false only when a copy failed.
    bool CopyCachedXksSourceFileToXKS(wadr::CXKSFile* file, const char* libraryHref, bool compress);
    // Size and packed date and time of the source copy in the document.
    void UpdateFileAttributeStamp(wadr::CXKSFile* file, const char* libraryHref);
    // An item read from a document loads its content on demand from the
    // content file `dataHref` names.
    bool SetToDelayLoadFromXKS(const char* dataHref);
    // Exports the media into a temporary file and stores it as the source
    // copy at `libraryPath` in the document.
    bool SerializeBinaryAssetToXKS(wadr::CXKSFile* file, const char16_t* libraryPath);
    // Lists the files of an unpacked folder document that a save would have
    // to overwrite but cannot.
    void CanWriteModifiedItemToXKS(const unsigned short* documentFolder, std::vector<CString>* readOnlyFiles) override;
    // The media record of the item element (library identifier, linkage,
    // source path, time, path base and the source copy's stamp).
    void GetLinkageForXKSMediaItem(const wadr::CXKSDOMMediaItem& record);
    void SetLinkageForXKSMediaItem(CXKSMediaRecord& record);
    // Before an external editor opens the item's source file; answers
    // whether a file is ready.
    bool ExtractFileForExternalEditing();

    // ----- Fields ---------------------------------------------------------
    CMediaElem* nextMedia = nullptr;
    CMediaElem* prevMedia = nullptr;
    uint16_t mediaNumber = 0;
    int32_t useCount = 0;
    CString streamName;
    const CString& GetLabel() const { return m_label; }
    const CString& GetSourcePath() const { return m_sourcePath; }
    // Only the stored text (a path made relative or absolute again).
    void SetSourcePath(const CString& path) { m_sourcePath = path; }
    bool contentModified = false;
    bool loading = false;
    bool contentStored = false;
    bool loadFailureReported = false;
    CString cachedMediaFile;
    CString cachedSourceFile;
    bool xksContentModified = false;
    uint64_t assetSize = 0;
    uint32_t assetModStamp = 0;
    bool updatingFromSource = false;
    CString xksReadName;
    int32_t openedPathBase = 0;

    // Schemas (5, 5), (6, 7), (7, 10); texts are UTF-16 from schema 6.
    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 6;
    static CString s_presetStreamName;
    static bool s_bInsideLoadMediaFileFromXKS;
    static bool s_bForceExport;
    static bool s_UseSingleAlert;
    static int32_t s_OutOfMemoryCount;
    // The clock that times new stream names (seconds since 1970).
    static int64_t (*s_clock)();

protected:
    CString m_label;
    CString m_sourcePath;
    CTime m_modTime;
    int m_undoId = 0;
};

// Makes a PNG file for a bitmap item without a source file and imports it
// into the item as its source; answers the import's result.
bool CreateImageLinkForLaunchAndEdit(CMediaElem* item);

// Reads a polymorphic media item.
CArchive& operator>>(CArchive& ar, CMediaElem*& item);

// Restores a media item's source path.
class CMediaElemUndoItem : public CUndoItem
{
public:
    explicit CMediaElemUndoItem(CMediaElem* item);
    void Apply() override;

private:
    CMediaElem* m_item;
    CString m_sourcePath;
};
