// What the object tree, the folder-format binding and the library model ask
// of the document that holds them: its page, symbol and font lists, the undo
// history, versions and publish values, the stage players, the library side,
// the caches a save fills and the page broadcasters. The application's
// drawing document (CSketchDoc) implements it; the tree reaches its document
// only through this class (CDocumentPage::GetDocModel, CLibraryItem::
// GetDocModel, CPicObj::OwnerModel), so that nothing below the application
// includes the application's document header or links its library.
// Tests of the tree implement it with a small document of their own.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/SketchDocHistory.h"
#include "ObjectStore/SketchDocLibrary.h"
#include "ObjectStore/SketchDocMessages.h"
#include "ObjectStore/SketchDocPages.h"
#include "ObjectStore/SketchDocPlayers.h"
#include "ObjectStore/SketchDocVersions.h"
#include "mivrel/String.h"

class CArchive;
class CColorList;
class CFrameSelection;
class CPersistentData;
class CDocument;
class CDocumentPage;
class CFontElem;
class CLibraryItem;
struct CMediaDocumentState;
struct CLibraryDocumentState;
class CSketchDoc;
class CSwcCache;
class TVectorOfLibraryFolders;
class TVectorOfLibraryItemRefs;
class IXKSFixedDoubleCache;
namespace wadr {
class CXKSFile;
class CXKAccessAttribGroup;
class CXKDocumentAttributes;
class CXKDocumentAttributes2;
} // namespace wadr

class CDocumentModel : public CSketchDocPages,
                       public CSketchDocHistory,
                       public CSketchDocVersions,
                       public CSketchDocPlayers,
                       public CSketchDocLibrary,
                       public CSketchDocBroadcasters
{
public:
    // The application's document this model belongs to, for code above the
    // tree that holds the application's class.
    virtual CSketchDoc* GetSketchDoc() = 0;
    // The document object the archives of this document carry
    // (CArchive::SetDocument); null for a document that is no such object.
    virtual CDocument* GetArchiveDocument() = 0;

    // ---- Kind, path, modified state ------------------------------------------
    virtual int GetType() const = 0;
    virtual const CString& GetPathName() const = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified = true, bool notify = true) = 0;
    virtual bool IsReadOnly() const = 0;
    // The path name; for a folder document whose path is its ".xks" file,
    // the folder that holds it.
    virtual CString GetRootPathName() const = 0;
    virtual void SetInvisibleDoc() = 0;

    // ---- Pages and symbols -----------------------------------------------------
    virtual void UpdatePages() = 0;
    virtual void UpdateSymbols() = 0;
    virtual void ReadPage(CDocumentPage* page) = 0;
    virtual void WritePage(CDocumentPage* page) = 0;
    virtual void FlushPages() = 0;
    virtual void FlushSymbols() = 0;
    virtual void FlushMedia() = 0;

    // ---- Media and library parts -------------------------------------------------
    // The parts' state (ObjectStore/MediaDocument.h, ObjectStore/LibraryDocument.h).
    virtual CMediaDocumentState& MediaState() = 0;
    virtual CLibraryDocumentState& LibraryState() = 0;
    // The media list changed.
    virtual void UpdateMedia() = 0;
    // Deletions queued for the next own save of a document folder: binary
    // asset names and library item paths, and library folders.
    virtual void DeleteXKSAssetsOnNextSave(bool add, const char16_t* assetName, const char16_t* itemPath,
                                           CLibraryItem* item) = 0;
    virtual void DeleteXKSFolderOnNextSave(bool add, const char16_t* folderPath) = 0;
    // The binary asset file name (letter case aside) is queued for deletion
    // at the next save, also when the item that queued it is gone.
    virtual bool IsXKSAssetQueuedForDeletion(const char16_t* assetName) const = 0;

    // ---- Fonts -----------------------------------------------------------------
    virtual CFontElem* GetFirstFont() const = 0;
    virtual void SetFirstFont(CFontElem* item) = 0;
    virtual uint16_t TakeNextFontNumber() = 0;
    virtual void RaiseNextFontNumberPast(uint16_t id) = 0;
    virtual bool HasMissingFonts() const = 0;
    virtual void SetHasMissingFonts(bool missing) = 0;
    virtual uint32_t GetStateFlags() const = 0;
    // Rich text names its fonts by PostScript name: the map from a rich
    // text font key (the digit italic + 2 x bold, then the family name) to
    // that name, and whether it was registered.
    struct VeldsparFontMapValue {
        CString psName;
        bool registered = false;
    };
    using VeldsparFontMap = std::map<CString, VeldsparFontMapValue>;
    VeldsparFontMap& GetVeldsparFontMap() { return m_veldsparFontMap; }
    const VeldsparFontMap& GetVeldsparFontMap() const { return m_veldsparFontMap; }

    // ---- Edits and updates -------------------------------------------------------
    virtual bool WantsImmediateUpdates() const = 0;
    virtual void SetImmediateUpdates(bool immediate) = 0;
    virtual bool IsCollectingUpdates() const = 0;
    virtual void SetTransactionEnded(bool ended) = 0;
    virtual TVectorOfPicObj& GetPendingDeletions() = 0;

    // ---- Saving ------------------------------------------------------------------
    virtual bool IsFolderFormat() const = 0;
    virtual bool IsOwnFolderSave() const = 0;
    virtual bool IsSavingIncrementally() const = 0;
    virtual float GetXksFormatVersion() const = 0;
    // The document is kept as a folder rather than a package.
    virtual bool IsUncompressed() const = 0;

    // ---- Stage and publish values ------------------------------------------------
    virtual int32_t GetFrameRate() const = 0;
    virtual int32_t GetFrameDelay44() const = 0;
    // Whether the stage shows components through their live preview movies.
    virtual bool GetLivePreviewEnabled() const = 0;
    virtual int GetPlayerVersion() const = 0;
    virtual int GetPublishProfileInt(const char16_t* section, const char16_t* key, int def,
                                     signed char* found = nullptr) const = 0;
    // The counter that numbers the instance names given for accessibility.
    virtual uint16_t GetAccessibilityCounter() const = 0;
    virtual void SetAccessibilityCounter(uint16_t value) = 0;

    // ---- Caches a save fills -----------------------------------------------------
    virtual void AddSymbolReferenceToSymDependCache(CLibraryItem* item) = 0;
    virtual void SetCurrentDocPageForSymDependCache(CLibraryItem* item) = 0;
    virtual bool DirtySymbolReferencesFromSymDependCache(CLibraryItem* item) = 0;
    virtual bool DeleteSymbolFromSymDependCache(CLibraryItem* item) = 0;
    virtual bool MustRebuildSymDependCache() const = 0;
    virtual void SetMustRebuildSymDependCache(bool on) = 0;
    // Replaces the symbol dependency cache with the cache file of the open
    // document (items looked up by library path); false when the document
    // keeps no cache or the file was not read completely.
    virtual bool ReadSymDependCacheXKS(const CString& documentPath, bool folder, wadr::CXKSFile* file,
                                       const std::map<CString, CLibraryItem*>& itemsByPath) = 0;
    virtual CSwcCache* GetSwcCache() = 0;
    virtual CSwcCache* GetSwcCacheIfAny() const = 0;

    // ---- Folder format -------------------------------------------------------------
    // The document's swatches (the special fills, or the colours), which the
    // folder reader fills.
    virtual CColorList* GetSwatchList(bool specialFills) const = 0;
    // The decimals of 16.16 values read from the folder format, kept so that
    // a save writes them back unchanged.
    virtual IXKSFixedDoubleCache* GetXKSFixedDoubleCache() = 0;
    // The document was opened from a folder (not a package).
    virtual bool IsOpenedAsXKSFolder() const = 0;

    // ---- Reading a document folder -------------------------------------------------
    // What the folder reader hands the document as it reads. The document
    // element's attributes and the reserved files (false when a reserved
    // file cannot be read: the read then fails), and the later options.
    virtual bool ReadXKS(wadr::CXKSFile* file, const wadr::CXKDocumentAttributes& attributes,
                         const wadr::CXKAccessAttribGroup& access) = 0;
    virtual void ReadXKS2(const wadr::CXKDocumentAttributes2& attributes, const wadr::CXKAccessAttribGroup& access) = 0;
    virtual bool ReadXKSPrinterSettings(wadr::CXKSFile* file, int left, int right, int top, int bottom, int options,
                                        bool flag1, bool flag2, bool flag3, double scalePercent, int layout,
                                        int frames, bool nextFlag, int smallOption, int platform,
                                        const char* modeFile, const char* namesFile) = 0;
    // The scene at the 1-based position becomes current; 0 or a position
    // past the last scene changes nothing.
    virtual void SetCurrentDocPageByIndex(unsigned index) = 0;
    // The default swatches and an empty special fill list when the document
    // read none.
    virtual void TestForSwatchesInXKS() = 0;
    // The swatch list being read replaces the document's (owned).
    virtual CColorList* NewColorListForXKS(bool specialFills) = 0;
    // The published movies of the document (two numbers and a flag each).
    using SWFHistoryItem = std::pair<std::pair<unsigned, unsigned>, bool>;
    virtual void SetSWFHistory(const std::vector<SWFHistoryItem>& items) = 0;
    // Replaces the document's persistent data (owned; the old block is deleted).
    virtual void SetPersistentData(CPersistentData* data) = 0;
    // The document's persistent data (null when it has none).
    virtual CPersistentData* GetPersistentData() const = 0;
    // Removes the item of that name when there is one (an undo item only
    // while a transaction is open).
    virtual void RemovePersistentDataItem(const CString& name) = 0;

    // ---- Clipboard documents -----------------------------------------------------
    // Writes the objects with the library folders and items they use as a
    // clipboard document (transport form `fileType`): `bytes` receives a
    // new[] array the caller frees, `length` its size.
    virtual bool WriteXKSClipboardDocument(int fileType, const TVectorOfPicObj& elements,
                                           const TVectorOfLibraryFolders& folders,
                                           const TVectorOfLibraryItemRefs& refs, const char*& bytes,
                                           uint64_t& length, bool forceExport, int symbolArgument) = 0;
    // Reads a clipboard document into `target`.
    virtual bool ReadXKSClipboardDocument(int fileType, CSketchDoc* target, const char* bytes, uint64_t length) = 0;
    // Layers (only the keyframes of `selection` when given) and a scene's
    // timeline, each as a package in memory, as WriteXKSClipboardDocument.
    virtual bool WriteXKSLayersDocument(const TVectorOfPicObj& layers, const TVectorOfLibraryFolders& folders,
                                        const TVectorOfLibraryItemRefs& refs, const CFrameSelection* selection,
                                        const char*& bytes, uint64_t& length) = 0;
    virtual bool WriteXKSDocumentPageDocument(CDocumentPage* page, const TVectorOfLibraryFolders& folders,
                                              const TVectorOfLibraryItemRefs& refs, const char*& bytes,
                                              uint64_t& length) = 0;

    // ---- Script breakpoints ------------------------------------------------------
    virtual void AddBreakpoint(int count) = 0;
    virtual int RemoveBreakpoint(int count) = 0;

    // The document whose folder format is being written or read, for the
    // objects reached through the writer; null otherwise.
    static CDocumentModel* GetActiveModelForXKS() { return m_pActiveDocForXKS; }
    // The document whose pages are being read or built, null otherwise (the
    // implementer sets it around its reads).
    static inline CDocumentModel* s_ReadPageDoc = nullptr;
    // A document is being opened or files are being imported into one
    // (the implementer sets it around both): its media are not imported
    // again, and layers give the live stage no keyframes meanwhile.
    static inline bool s_isImporting = false;
    // The kinds of old-script rewrite already announced in the Output panel
    // while this document was read (one bit per kind).
    uint32_t m_reportedScriptConversions = 0;

private:
    VeldsparFontMap m_veldsparFontMap;

protected:
    CDocumentModel() = default;
    // Leaves the live documents (MarkLive) at the latest.
    ~CDocumentModel();
    // The implementer says when the document becomes alive and when it stops
    // being so (before its own parts go).
    void MarkLive(bool live);
    CDocumentModel(const CDocumentModel&) = delete;
    CDocumentModel& operator=(const CDocumentModel&) = delete;

    // Set by the implementer while it writes or reads the folder format.
    static inline CDocumentModel* m_pActiveDocForXKS = nullptr;
};

// The application's document of a model (null for null).
inline CSketchDoc* SketchDocOf(CDocumentModel* doc)
{
    return doc ? doc->GetSketchDoc() : nullptr;
}

// The model of an application document, for libraries below the application
// that are handed the document as a forward-declared pointer (null for
// null). The document installs the conversion when it is made
// (SetModelOfDocumentProc), so every document handed over has it.
CDocumentModel* ModelOfDocument(CSketchDoc* doc);
const CDocumentModel* ModelOfDocument(const CSketchDoc* doc);
void SetModelOfDocumentProc(CDocumentModel* (*proc)(CSketchDoc* doc));

// The document is alive (constructed and not yet destroyed). Objects that may
// outlive their document (linkage of items held by tests) ask before using it.
bool IsLiveDocumentModel(const CDocumentModel* doc);

// Sent when a document begins to go away, before its contents are deleted:
// whoever holds its pages or items lets go of them then.
struct DocumentModelEndingMessage {
    CDocumentModel* document;
};
orrin::messaging::Broadcaster<const DocumentModelEndingMessage&>& GetDocumentModelEndingBroadcaster();

// The model of the document an archive reads into or writes from: null when
// the archive has none or its document holds no model. The application
// installs the conversion (SetArchiveModelProc) when it makes its first
// document, since the tree does not know the application's document class.
using ArchiveModelProc = CDocumentModel* (*)(CDocument* document);
void SetArchiveModelProc(ArchiveModelProc proc);
CDocumentModel* DocumentModelOf(const CArchive& ar);
