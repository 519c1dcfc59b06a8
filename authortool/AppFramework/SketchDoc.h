// The drawing document: the root of one open animation document's model. It
// owns the scenes and symbol pages, media items, the library controller, the
// publish profiles, the undo lists, the stage, grid, guide and snapping
// settings, the printer settings and the caches that belong to one document,
// and it writes itself as a document folder or package (SketchDocXKS.cpp).
//
// Units: lengths and positions are twips (20 to a pixel) unless a name says
// otherwise; grid spacings and the frame rate are 16.16 fixed point; colours
// are SRGB words read as 0xAARRGGBB.
//
// Ownership: a document made new (OnNewDocument) or filled by the document
// layer owns every page, symbol and media item reachable from its list heads
// and deletes them in DeleteContents. A bare document (constructed and used
// as a scratch root, as the object tree's tests do) owns nothing linked into
// it until DeleteContents is called explicitly.
//
// Parts: the parts of its interface that much code uses alone are bases of
// their own, each in a small header with a function that reaches it from a
// forward-declared document: CDocument (DocumentBase.h, DocumentOf), the
// broadcasters (SketchDocMessages.h, BroadcastersOf), stage settings
// (SketchDocStage.h, StageOf), stage players (SketchDocPlayers.h, PlayersOf),
// page lists (SketchDocPages.h, PagesOf), undo history (SketchDocHistory.h,
// HistoryOf), accessibility (SketchDocAccessibility.h, AccessibilityOf),
// swatches (SketchDocSwatches.h, SwatchesOf), versions and publish settings
// (SketchDocVersions.h, VersionsOf, PublishProfilesOf), the library side
// (SketchDocLibrary.h, LibraryOf) and the document kinds (SketchDocKinds.h).
// Code that needs only those includes the small headers, so that a change
// here rebuilds only what uses the rest.
// The model halves of the page lists, history, versions, players, library
// side and broadcasters live with the object tree (ObjectStore/), and the
// document implements the tree's document model (ObjectStore/DocumentModel.h),
// through which objects below the application reach it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocAccessibility.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocKinds.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDocStage.h"
#include "AppFramework/SketchDocSwatches.h"
#include "AppFramework/SketchDocVersions.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicObjVector.h"
#include "AppFramework/PublishProfiles.h"
#include "XKS/XKSConversions.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "ksadocmodel/src/Visitor.h"
#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

class CColorList;
class CDocumentPage;
class CException;
class CFontElem;
class CLibraryController;
class CLibraryFolder;
class CSwcCache;
class CLibraryItem;
class CMediaElem;
class CMediaSound;
class CPersistentData;
class CPersistentDataItem;
class CSymDependCache;
class TLibraryItemID;
class CUndoTransaction;
namespace utility {
class DetachedWork;
}
class TransactionDescriptor;
class CEncoderPreset;
class KSA_IStorage;
class CArchive;
class CStringArray;
struct CSketchDocKSAState;
struct CLibraryDocumentState;
struct CMediaDocumentState;
namespace wadr {
class CXKSFile;
class IXKSHandler;
}  // namespace wadr
class InMemoryPKG_QELTFileSystem;
class CFrameSelection;
class TVectorOfLibraryFolders;
class TVectorOfLibraryItemRefs;
namespace wadr {
class CXKDocumentAttributes;
class CXKDocumentAttributes2;
class CXKAccessAttribGroup;
enum CXKS_Reserved_Files : int32_t;
}  // namespace wadr

class CSketchDoc : public CDocument,
                   public CPublishProfilesDocument,
                   public IXKSFixedDoubleCache,
                   public ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::FontsChangedMessage>,
                   public ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::DocPageDeletedMessage>,
                   public CSketchDocStage,
                   public CDocumentModel,
                   public CSketchDocAccessibility,
                   public CSketchDocSwatches,
                   public CSketchDocKinds
{
    DECLARE_DYNAMIC(CSketchDoc)
public:
    // The document kinds (SketchDocType): CSketchDocKinds (SketchDocKinds.h).

    explicit CSketchDoc(int type = 0);
    ~CSketchDoc() override;
    CSketchDoc(const CSketchDoc&) = delete;
    CSketchDoc& operator=(const CSketchDoc&) = delete;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CSketchDoc* GetCSketchDocPtr() override { return this; }
    // The document model the object tree reaches (DocumentModel.h): the
    // members below that the tree uses are its overrides.
    CSketchDoc* GetSketchDoc() override { return this; }
    CDocument* GetArchiveDocument() override { return this; }
    uint16_t GetAccessibilityCounter() const override { return GetStoredCounter(); }
    void SetAccessibilityCounter(uint16_t value) override { SetStoredCounter(value); }
    CColorList* GetSwatchList(bool specialFills) const override
    {
        return specialFills ? GetSpecialFillList() : GetColorList();
    }
    const CString& GetPathName() const override { return CDocument::GetPathName(); }
    bool IsModified() const override { return CDocument::IsModified(); }
    int32_t GetFrameRate() const override { return CSketchDocStage::GetFrameRate(); }
    int32_t GetFrameDelay44() const override { return CSketchDocStage::GetFrameDelay44(); }
    bool GetLivePreviewEnabled() const override { return CSketchDocStage::GetLivePreviewEnabled(); }
    using IAcceptVisitor::GetCSketchDocPtr;

    // ---- Kind, title, path, modified state ----------------------------------
    int GetType() const override { return m_type; }
    SketchDocType GetSketchDocType() const { return static_cast<SketchDocType>(m_type); }
    // Kinds 0, 3 and 4.
    bool IsAnAnimationDoc() const { return m_type == 0 || m_type == 3 || m_type == 4; }
    // The preference keys of the default stage size of a kind, and the size
    // (twips) used when the preferences hold none.
    static void GetProfileBoundsEntry(int type, const char16_t*& widthKey, const char16_t*& heightKey);
    static void GetDefaultProfileBounds(int type, int32_t& width, int32_t& height);
    // A stage is 20 to 163840 twips a side.
    static constexpr int32_t kMinStageTwips = 20;
    static constexpr int32_t kMaxStageTwips = 163840;
    // The stored default stage side of the key (twips): `fallback` when
    // none is stored or the stored one is no number or outside the stage's
    // range (with `withinStage` false, outside what a side can hold at all:
    // the New Document dialog shows the others and refuses them itself).
    // GetStoredDefaultBounds: both sides of a kind, within the stage's range.
    static int32_t StoredDefaultStageSide(const char16_t* key, int32_t fallback, bool withinStage = true);
    static void GetStoredDefaultBounds(int type, int32_t& width, int32_t& height);

    // "Untitled-1", "Untitled-2", ...: numbers are never reused in a run.
    static CString GetNextDefaultTitle();
    // A null path empties the path name; otherwise the path and, as title,
    // its file name with extension.
    void SetPathName(const char16_t* path, bool addToRecentFiles = true) override;
    // Sends DocumentModifiedMessage whenever `modified` is true, and
    // DocumentTitleChangedMessage when the state changed.
    void SetModifiedFlag(bool modified = true, bool notify = true) override;
    // The path name; for a folder document whose path is its ".xks" file,
    // the folder that holds it (no trailing divider).
    CString GetRootPathName() const override;
    // The file at the path exists and is read-only; a document opened as an
    // external library (SetReadOnly) is read-only too.
    bool IsReadOnly() const override;
    void SetReadOnly(bool readOnly) { m_openedAsLibrary = readOnly; }
    bool IsOpenedAsLibrary() const { return m_openedAsLibrary; }
    // The file exists, is not read-only and the document is modified.
    bool CanBeReverted() const;

    // ---- Life cycle ------------------------------------------------------------
    // Turns a freshly constructed document into a new untitled one: a
    // temporary storage, the next untitled title, one scene, the defaults of
    // the preferences and the default publish profile. False when the
    // temporary storage cannot be made.
    bool OnNewDocument() override;
    // Copies the user's defaults (stage, grid, guides, snapping, frame rate,
    // work area, draw mode) from the preferences and builds the swatches.
    void LoadDefaults();
    // Empties the document: pages, symbols, media, swatches, library folders,
    // persistent data and the temporary folder.
    void DeleteContents() override;
    // Last work before the document is deleted: frees the undo lists,
    // releases the lock (when `unlock`) and the storage, and removes a
    // temporary file the document was opened from.
    virtual void OnCloseDocument(bool unlock = true);
    bool IsNewDocument() const { return m_newDocument; }
    void SetInvisibleDoc() override { m_invisible = true; }
    bool IsInvisibleDoc() const { return m_invisible; }
    bool IsUserDocument() const { return m_userDocument; }
    int GetDocumentID() const { return m_documentId; }
    const CString& GetOpenedFromPath() const { return m_openedFromPath; }
    void SetOpenedFromPath(const CString& path) { m_openedFromPath = path; }
    // Shows the failure of a load or save (nothing for a cancel).
    virtual void ReportSaveLoadException(const char16_t* path, CException* e, bool saving, unsigned defaultId);

    // ---- Storage ---------------------------------------------------------------
    KSA_IStorage* GetRootStorage() const { return m_rootStorage; }
    KSA_IStorage* GetCurrentStorage() const { return m_currentStorage; }
    void ReleaseRootStorage();

    // ---- Saving ----------------------------------------------------------------
    // The format versions: CSketchDocVersions (SketchDocVersions.h).
    int GetKsaVersionOpened() const override;
    int GetOpenedVersionChar() const { return m_openedVersionChar; }
    void SetOpenedVersionChar(int c) { m_openedVersionChar = c; }
    int GetLastSavedVersion() const { return m_lastSavedVersion; }
    float GetXksFormatVersion() const override { return m_xksFormatVersion; }
    void SetXksFormatVersion(float v) { m_xksFormatVersion = v; }
    // -1, 0 or 1 after rounding both to hundredths.
    static int CompareXksVersions(float a, float b);

    // Saves under the current path.
    bool DoFileSave();
    // Writes the document to `path`: a document folder or package (format
    // versions 11 and later). A failure shows the failed-to-save message and
    // leaves the previous document on disk as it was.
    bool OnSaveDocument(const char16_t* path) override;
    // Writes the whole document as a folder (`path` is the document file
    // inside it) or a package. The previous document at the target stays
    // untouched unless the write succeeded and was checked.
    bool WriteXKS(const char16_t* path);
    // The document being written or read, for the objects reached through
    // the writer; null otherwise.
    static CSketchDoc* GetActiveDocForXKS() { return SketchDocOf(m_pActiveDocForXKS); }
    // 0 none, 1 a document is being written or read, 2 a clipboard document
    // and 3 a launch-edit document is being written.
    uint32_t GetXKSDocumentType() const { return m_xksDocumentType; }
    void SetXKSDocumentType(uint32_t type) { m_xksDocumentType = type; }
    // Whether a failed XKS save was the last one (cleared by Save As).
    bool LastSaveFailed() const { return m_xksSaveFailed; }

    // The form the next save writes (a folder when set) and the form on disk.
    bool IsFolderFormat() const override { return m_openedAsXKSFolder; }
    // Makes the document a folder document (next save and form on disk).
    void SetFolderFormat(bool folder)
    {
        m_openedAsXKSFolder = folder;
        m_uncompressed = folder;
    }
    bool IsOpenedAsXKSFolder() const override { return m_openedAsXKSFolder; }
    void SetOpenedAsXKSFolder(bool folder) { m_openedAsXKSFolder = folder; }
    bool IsUncompressed() const override { return m_uncompressed; }
    void SetUncompressed(bool folder) { m_uncompressed = folder; }
    bool IsXKS() const { return m_isXKS; }
    void SetIsXKS(bool xks) { m_isXKS = xks; }
    // Saving into the folder the document was read from, in the form it was
    // opened in: unchanged symbol files are kept.
    bool IsSavingIncrementally() const override { return m_openedAsXKSFolder && m_uncompressed && m_sameFileSave; }
    bool IsSameFileSave() const { return m_sameFileSave; }
    void SetSameFileSave(bool same) { m_sameFileSave = same; }
    // The write is the document's own save (not a copy, an export or a
    // recovery file).
    bool IsOwnFolderSave() const override { return m_realSave; }
    void SetOwnFolderSave(bool on) { m_realSave = on; }
    bool IsRealSave() const { return m_realSave; }
    void SetRealSave(bool on) { m_realSave = on; }
    int GetWritePurpose() const { return m_writePurpose; }
    void SetWritePurpose(int purpose) { m_writePurpose = purpose; }

    // Deletions queued for the next own save of a document folder: binary
    // asset names, library item paths and library folders (each folder path
    // ending in "/", a folder before its parent).
    void DeleteXKSAssetsOnNextSave(bool add, const char16_t* assetName, const char16_t* itemPath,
                                   CLibraryItem* item) override;
    void DeleteXKSFolderOnNextSave(bool add, const char16_t* folderPath) override;
    bool IsXKSAssetQueuedForDeletion(const char16_t* assetName) const override;
    const std::vector<CString>& GetAssetsToDelete() const { return m_assetsToDelete; }
    const std::vector<CString>& GetItemsToDelete() const { return m_itemsToDelete; }
    const std::vector<CString>& GetFoldersToDelete() const { return m_foldersToDelete; }

    // The document's lock on its file (an advisory lock held while the
    // document is open and after each own save).
    bool LockXKSFile(const char16_t* path);
    bool IsXKSFileLocked() const { return m_xksLock >= 0; }
    bool UnlockXKSFile();

    // The per-document temporary folder ("tmp" and a number, made safely in
    // the system temporary folder), with a trailing divider; "" when it
    // cannot be made.
    CString GetXksTempFolder();

    // 16.16 values read from a document keep the decimal they were read as:
    // GetFixedForXKSDouble remembers the double for the fixed value it gives
    // (the first one stays), GetXKSDoubleForFixed answers it back.
    double GetXKSDoubleForFixed(int32_t value) override;
    int32_t GetFixedForXKSDouble(double value) override;
    IXKSFixedDoubleCache* GetXKSFixedDoubleCache() override { return this; }

    // ---- Undo ---------------------------------------------------------------------
    // The undo and redo lists: CSketchDocHistory (SketchDocHistory.h).
    void FreeTransactions(int count) override;
    CDocumentPage* GetUndoContext() const override;
    // Objects removed by edits, deleted when the document frees its history.
    TVectorOfPicObj& GetPendingDeletions() override { return m_pendingDeletions; }
    bool IsCollectingUpdates() const override { return m_collectUpdates; }
    void SetCollectUpdates(bool collect) { m_collectUpdates = collect; }
    bool TransactionEnded() const { return m_transactionEnded; }
    void SetTransactionEnded(bool ended) override { m_transactionEnded = ended; }
    bool SkipsMotionRecalc() const { return false; }

    // ---- Broadcasters: on the CSketchDocBroadcasters base (SketchDocMessages.h) ----

    // ---- Pages ------------------------------------------------------------------------
    // Page storage of a binary document. ReadPage gives the page its content
    // (an empty content page while no binary storage holds pages); WritePage
    // clears its modified mark.
    void ReadPage(CDocumentPage* page) override;
    void WritePage(CDocumentPage* page) override;
    void FlushPages() override;
    void FlushSymbols() override;
    void FlushMedia() override;
    // The scene and symbol lists and the current scene: on the
    // CSketchDocPages base (SketchDocPages.h).
    void AddPage(CDocumentPage* page, CDocumentPage* after) override;
    void AddSymbol(CDocumentPage* page, CDocumentPage* after, bool notify) override;
    // Moves the scene to the trash folder as one undoable "Delete Scene"
    // step. The last scene outside the trash is never deleted.
    void DeletePage(CDocumentPage* page);
    void UpdatePages() override;
    void UpdateSymbols() override;

    // ---- Library -----------------------------------------------------------------------
    // The library lists and look-ups: CSketchDocLibrary (SketchDocLibrary.h).
    CLibraryController* GetLibraryController() const override;
    CLibraryFolder* MakeLibraryFolder(const CString& path) override;
    // The document's cache of component files, made empty on first use.
    CSwcCache* GetSwcCache() override;
    CSwcCache* GetSwcCacheIfAny() const override { return m_swcCache.get(); }
    CLibraryDocumentState& LibraryState() override { return *m_library; }
    CMediaDocumentState& MediaState() override { return *m_media; }
    void RefreshLibraryWindoid() override;
    void EnableLibraryRefresh(bool on) override;
    const CString& GetLibraryFilter() const { return m_libraryFilter; }
    // The search a Library panel leaves with the document.
    void SetLibraryFilter(const CString& filter) { m_libraryFilter = filter; }
    void ClearLibraryFilter(bool flag) override;
    void BuildLibraryItemList(std::vector<CLibraryItem*>& list, int flags) const override;

    // The library items the page being written to the document folder uses,
    // each once, in the order they were first met.
    void AddSymbolReferenceToSymDependCache(CLibraryItem* item) override;
    const std::vector<CLibraryItem*>& GetSymDependCache() const;
    CSymDependCache* GetSymDependCacheObject() const { return m_symDependCache.get(); }
    bool ReadSymDependCacheXKS(const CString& documentPath, bool folder, wadr::CXKSFile* file,
                               const std::map<CString, CLibraryItem*>& itemsByPath) override;
    void SetCurrentDocPageForSymDependCache(CLibraryItem* item) override;
    // The symbol whose timeline is being written (null otherwise).
    CLibraryItem* GetCurrentDocPageForSymDependCache() const;
    // Marks the symbols that refer to `item` modified, so that the next save
    // writes them again.
    bool DirtySymbolReferencesFromSymDependCache(CLibraryItem* item) override;
    // Marks the referring symbols, then drops `item` from the cache (moved
    // into the trash).
    bool DeleteSymbolFromSymDependCache(CLibraryItem* item) override;
    bool MustRebuildSymDependCache() const override;
    void SetMustRebuildSymDependCache(bool on) override;
    bool WriteSymDependCacheToXKS(wadr::CXKSFile* file);

    // The document's persistent data (made on the first item; owned).
    CPersistentData* GetPersistentData() const override { return m_persistentData; }
    // Replaces the block (owned; the old one is deleted).
    void SetPersistentData(CPersistentData* data) override;
    void AddPersistentDataItem(CPersistentDataItem* item);
    void RemovePersistentDataItem(const CString& name) override;

    // ---- Publish settings and versions ---------------------------------------------------
    // The writers mark the document modified (the int writer not while a
    // document folder is being read or written) and keep the version caches.
    bool WritePublishProfileInt(const char16_t* section, const char16_t* key, int value) override;
    bool WritePublishProfileString(const char16_t* section, const char16_t* key, const CString& value) override;
    bool WritePublishProfileOb(const char16_t* section, const char16_t* key, CObject* object) override;
    void ClearDefaultPublishProfile() override;
    int GetPublishProfileInt(const char16_t* section, const char16_t* key, int def,
                             signed char* found = nullptr) const override
    {
        return CPublishProfilesDocument::GetPublishProfileInt(section, key, def, found);
    }
    // A document without a publish profile keeps no publish setting: it gets
    // a profile of the default name first.
    void EnsurePublishProfile();
    // Sets "Vector" / "Invisible Layer" in the current profile (made when
    // the document has none).
    void SetInvisibleLayerSetting(int value);
    // Takes the default profile file into the profiles.
    bool LoadDefaultPublishProfile();
    int GetASVersion() override;
    int GetPublishProfilesActiveTab(int def) const { return m_publishTab ? static_cast<int>(m_publishTab) : def; }
    // The page the Publish Settings dialog opens on next (its page id).
    void SetPublishProfilesActiveTab(uint32_t page) { m_publishTab = page; }
    const CString& GetExportURL() const override;
    void SetSharedLibURL(const CString& url) override;

    // ---- Stage, grid, guides, snapping ---------------------------------------------------
    // The plain settings are on the CSketchDocStage base (SketchDocStage.h);
    // these changes also notify, mark the document modified or use the
    // preferences.
    void SetPaperBounds(const SRECT& bounds) override;
    void ToggleGrid() override;
    void ToggleGuides() override;
    void ToggleGuidesLock() override;
    // The play options (upper nibble of the display flags: 1 loop, 2 all
    // scenes, 4 frame actions, 8 sounds); frame actions are never on for an
    // ActionScript 3 document.
    int GetPlayOptions();

    // The number of breakpoints set in the document's scripts.
    void AddBreakpoint(int count) override { m_breakpointCount += count; }
    int RemoveBreakpoint(int count) override
    {
        if (m_breakpointCount >= count)
            m_breakpointCount -= count;
        return m_breakpointCount;
    }
    int GetBreakpointCount() const { return m_breakpointCount; }
    bool HasBreakpoints() const { return m_breakpointCount != 0; }

    void SetDrawMode(int mode) override;

    // ---- Swatches ------------------------------------------------------------------------
    // The lists themselves: CSketchDocSwatches (SketchDocSwatches.h).
    // The user's swatch file, else the built-in colours and special fills.
    void InitColorList();

    // ---- Other document data ---------------------------------------------------------------
    const CString& GetMetadataXML() const { return m_metadataXML; }
    void SetMetadataXML(const CString& xml) { m_metadataXML = xml; }
    const CString& GetMobileSettings() const { return m_mobileSettings; }
    // A changed text marks the document modified.
    void SetMobileSettings(const CString& xml);
    // The font of the default text style (taken on first use).
    const CString& GetDefaultFontName();
    // Set when a guard that loads every page for a while could not (the
    // next guard then loads nothing).
    bool AllPagesLoadedMark() const { return m_allPagesLoadedMark; }
    void SetAllPagesLoadedMark(bool set) { m_allPagesLoadedMark = set; }
    bool WantsImmediateUpdates() const override { return m_immediateUpdate; }
    void SetImmediateUpdates(bool immediate) override { m_immediateUpdate = immediate; }
    // Font library items: the list (newest first, owned) and the font id
    // the next item takes.
    CFontElem* GetFirstFont() const override { return m_firstFont; }
    void SetFirstFont(CFontElem* item) override { m_firstFont = item; }
    uint16_t TakeNextFontNumber() override { return m_nextFontNumber++; }
    // Reading: the next font id passes every id read.
    void RaiseNextFontNumberPast(uint16_t id) override
    {
        if (id >= m_nextFontNumber)
            m_nextFontNumber = static_cast<uint16_t>(id + 1);
    }
    uint16_t GetNextFontNumber() const { return m_nextFontNumber; }
    // Fonts: text styles set the missing-fonts flag when they meet a font
    // that is not installed (the document then offers the font mapping).
    bool HasMissingFonts() const override { return m_usesMissingFonts; }
    void SetHasMissingFonts(bool missing) override { m_usesMissingFonts = missing; }
    // The font mapping was offered for this open document (once at most).
    bool IsMissingFontCheckDone() const { return m_missingFontCheckDone; }
    void SetMissingFontCheckDone(bool done) { m_missingFontCheckDone = done; }
    // State flag bit 0 holds back library list refreshes while pages are
    // read; text styles of such a document look shared fonts up in the
    // document whose page is being read.
    uint32_t GetStateFlags() const override { return m_stateFlags; }
    void SetStateFlags(uint32_t flags) { m_stateFlags = flags; }
    // The document whose pages are being read or built (s_ReadPageDoc) is the
    // model's.
    // A document is being read: CDocumentModel::s_isImporting.
    // Set by the shell around opening a file as a library.
    static inline bool s_OpeningAsLibrary = false;

    // A changed font set updates the font mappings of every text, then the
    // views are redrawn.
    void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage& message) override;
    // Every text of every scene and symbol (each page loaded for it) records
    // its missing and shared fonts in the font map and is laid out again.
    void UpdateFontMappings();
    void ListenToMessage(const ksadocmodel::messaging::DocPageDeletedMessage& message) override;

    // ---- Opening (SketchDocOpen.cpp) -------------------------------------------------------
    // Loads the document folder or package at `path` into this empty
    // document: false (after telling the user why) when it cannot be read,
    // is older than 2.0 or is a slide or form document. A document of a
    // later format version opens with a warning.
    bool OnOpenDocument(const char16_t* path) override;
    // Reads the folder or package; false when it cannot be read.
    bool OnOpenDocumentAsXKS(const char16_t* path);
    // Brings the script and player settings of an opened document up to
    // what the program supports (ActionScript 3, an available player).
    void PostOpenDocument(const char16_t* path);
    // A document set to ActionScript 1.0 or 2.0 is said to publish as 3.0
    // from now on (the message of an open) and is set so; true when it was.
    // Publishing and testing ask before they export, so that the window
    // says it once, as an open does.
    bool RaiseScriptVersionForPublishing();
    bool IsOpening() const { return m_opening; }
    const CString& GetCreatorText() const { return m_creatorText; }
    // The ActionScript version text ("1.0", "2.0", "3.0").
    CString GetASVersionString();
    void SetASVersion(int version) override;
    // The version the document had before the open raised it to 3 (0: none).
    int GetSwitchedFromASVersion() const { return m_switchedFromASVersion; }

    // ---- Reading a document folder (SketchDocXKSRead.cpp) ----------------------------------
    // The document element's attributes and the reserved files; false when
    // a reserved file cannot be read (the read then fails).
    bool ReadXKS(wadr::CXKSFile* file, const wadr::CXKDocumentAttributes& attributes,
                 const wadr::CXKAccessAttribGroup& access) override;
    // The later options: 0 becomes 1, values above 1440 become 1440.
    void ReadXKS2(const wadr::CXKDocumentAttributes2& attributes, const wadr::CXKAccessAttribGroup& access) override;
    // Metadata, publish settings (the default profile when they do not load)
    // and mobile settings.
    bool ReadReservedFilesFromXKS(wadr::CXKSFile* file);
    bool ReadXKSPrinterSettings(wadr::CXKSFile* file, int left, int right, int top, int bottom, int options,
                                bool flag1, bool flag2, bool flag3, double scalePercent, int layout, int frames,
                                bool nextFlag, int smallOption, int platform, const char* modeFile,
                                const char* namesFile) override;
    // The scene at the 1-based position becomes current; 0 or a position
    // past the last scene changes nothing.
    void SetCurrentDocPageByIndex(unsigned index) override;
    // The default swatches and an empty special fill list when the document
    // read none.
    void TestForSwatchesInXKS() override;
    // The swatch list being read replaces the document's (owned).
    CColorList* NewColorListForXKS(bool specialFills) override;
    // The published movies of the document (two numbers and a flag each).
    const std::vector<SWFHistoryItem>& GetSWFHistory() const { return m_swfHistory; }
    void SetSWFHistory(const std::vector<SWFHistoryItem>& items) override { m_swfHistory = items; }
    const CString& GetTemplateFilename() const { return m_templateFilename; }
    const CString& GetTemplateDescription() const { return m_templateDescription; }
    // The frame a template made from the document previews and opens at.
    uint32_t GetTemplatePreviewFrame() const { return m_previewFrame; }
    uint16_t GetXKSOptionValue() const { return m_xksOptionValue; }
    bool GetXKSOptionFlag1() const { return m_xksOptionFlag1; }
    bool GetXKSOptionFlag2() const { return m_xksOptionFlag2; }
    // The printer settings of the document.
    struct PrinterSettings
    {
        int32_t margins[4] = {360, 360, 360, 360};  // left, right, top, bottom
        int32_t options = 180;
        bool flags[3] = {true, true, false};
        int32_t scale = 0x10000;  // 16.16, 1 is 100 %
        int32_t layout = 0;
        bool frames = false;
        bool nextFlag = false;
        int32_t smallOption = 3;
        int32_t platform = 1;
        std::string modeData;
        std::string namesData;
    };
    const PrinterSettings& GetPrinterSettings() const { return m_printer; }

    // ---- Media order, bitmap fills, paths, look-ups and fragment containers -------------
    // Sorts the media list by name (language order, ignoring case). While
    // library refresh is enabled it then marks the document modified,
    // rebuilds the bitmap fill list and tells the document model; otherwise
    // it marks a refresh pending.
    void UpdateMedia() override;
    // One repeating bitmap fill (one bitmap pixel to one stage pixel) per
    // bitmap item outside the trash, in media list order.
    void BuildBitmapFillList();
    // Rewrites the source paths of media items and of symbols' linkage
    // against `base`: absolute ones made relative (`relative`), relative
    // ones made absolute (otherwise). Nothing for an empty base.
    void FixMediaPaths(const CString& base, bool relative);
    CLibraryItem* LibraryGetHandle(const CString& name, int kinds, const TLibraryItemID* folder) const override;
    void BuildSortedLibraryItemList(std::vector<CLibraryItem*>& list, int flags) const override;
    // Moves the scene after `after` (to the head for null); false for a null
    // page or a page moved after itself.
    bool MovePage(CDocumentPage* page, CDocumentPage* after);
    // Fragment containers: the clipboard's custom container and a package
    // made in memory. The opens are true when nothing failed fatally (a
    // memory open without a file system opens nothing); the closes are false
    // without a container or for a fatal close.
    bool OpenXKSCustomContainer(wadr::CXKSFile*& file);
    bool CloseXKSCustomContainer(wadr::CXKSFile*& file);
    bool OpenXKSMemoryFile(InMemoryPKG_QELTFileSystem* fileSystem, wadr::CXKSFile*& file);
    bool CloseXKSMemoryFile(wadr::CXKSFile*& file);

    // ---- Fragment documents (SketchDocFragments.cpp) -----------------------------------
    // Small documents of the folder format that carry objects, layers,
    // scenes and the library items and folders they use through the
    // clipboard and other commands. Transport forms (`fileType`): 0 the
    // package xksTemporaryFileName in the configuration folder (the result
    // is its path in UTF-8), 1 the clipboard's custom container (no result),
    // 2 a package in memory (the result is its bytes). A result is a new[]
    // array the caller owns; nothing is handed over when a write fails.
    static const char16_t* const xksTemporaryFileName;
    // The configuration folder's temporary fragment package: the only path
    // that clipboard bytes may name.
    static CString GetXKSTemporaryFilePath();
    bool WriteXKSClipboardDocument(int fileType, const TVectorOfPicObj& elements,
                                   const TVectorOfLibraryFolders& folders, const TVectorOfLibraryItemRefs& refs,
                                   const char*& bytes, uint64_t& length, bool forceExport, int symbolArgument) override;
    // Reads a fragment into `target` (a temporary document): type 2 from the
    // package bytes, type 0 from the temporary package whose path the bytes
    // give (or, without bytes, the last launch-edit document), type 1 from
    // the custom container.
    bool ReadXKSClipboardDocument(int fileType, CSketchDoc* target, const char* bytes, uint64_t length) override;
    // Layers (only the keyframes of `selection` when given) and a scene's
    // timeline, each as a package in memory.
    bool WriteXKSLayersDocument(const TVectorOfPicObj& layers, const TVectorOfLibraryFolders& folders,
                                const TVectorOfLibraryItemRefs& refs, const CFrameSelection* selection,
                                const char*& bytes, uint64_t& length) override;
    bool WriteXKSDocumentPageDocument(CDocumentPage* page, const TVectorOfLibraryFolders& folders,
                                      const TVectorOfLibraryItemRefs& refs, const char*& bytes, uint64_t& length) override;
    // The objects as a document of their own at `path`, for an outside
    // editor, in one keyframe of `duration` frames.
    bool WriteXKSForLaunchEdit(const char16_t* path, const TVectorOfLibraryFolders& folders,
                               const TVectorOfLibraryItemRefs& refs, const TVectorOfPicObj& elements, int duration);
    // Saves a copy at `path`; the document's path, title and modified state
    // stay as they were.
    bool WriteXKSForSaveAsCopy(const char16_t* path);
    // A folder document's file path named after its folder: unchanged when
    // it is; with `renameToFolder` the folder's own name (the old file is
    // deleted); otherwise a new folder named after the document inside.
    static CString FixExplodedXksFilepath(const CString& path, bool renameToFolder);
    // Brings every symbol marked "Always update before publishing" up to date
    // from the symbol it was made from in another document file (Test Movie
    // and Publish do so first). A source that cannot be read or no longer
    // holds the symbol leaves the symbol as it is. The updates are one step
    // of the history ("Replace Library Item"), which Undo takes back; the
    // document is marked modified when a symbol was updated. Always true.
    bool UpdateAutoUpdateSymbols();
    void ClearGuides(CDocumentPage* page) override;
    bool HasGuides(CDocumentPage* page) const override;
    // Swatches: the built-in colours (BuildColorList) and special fills
    // (InitSpecialFillList) as new copies; BuildDefaultColorList(0) drops
    // both lists and takes the user's swatch file again, any other value the
    // built-in lists.
    void BuildColorList();
    void InitSpecialFillList();
    void BuildDefaultColorList(int defaults);
    // The file name the fragment documents share.
    static inline CString s_tmpXKSFileName;

    // ---- Copies, templates, undo, versions and document data (SketchDocServices.cpp) ----
    // Writes an auto-recovery copy to `path` in the document's current
    // form: the write purpose is 1 and the copy flags are set for its
    // duration (also when it fails). True when the copy was written.
    bool DoAutoRecover(const char16_t* path);
    // The same copy written by a copy of the process (utility::DetachedWork)
    // while the program runs on: the window does not wait for the writer.
    // The copy writes from its own image of the document and media working
    // files of its own (MediaDocument::TakeWorkingFilesOfItsOwn). Null when
    // it cannot start so now: the installed fonts are still being read or
    // their lock is held (the copy would wait for them for ever), or the
    // process cannot be copied; the caller then writes with DoAutoRecover.
    // `written`, when given, runs in the copy once the copy is in place
    // (the copy it replaces goes at once: a crash of the program a moment
    // later finds only the new one).
    std::unique_ptr<utility::DetachedWork> StartAutoRecoverCopy(const char16_t* path,
                                                                std::function<void()> written = {});
    // What a copy writing to `path` left when it was ended before its end
    // (utility::DetachedWork::Stop): its working files and the staging
    // folders of its save beside `path`.
    static void RemoveLeftoversOfStoppedCopy(long pid, const char16_t* path);
    bool IsWritingCopy() const { return m_copyWriting; }
    void SetTemplateFilename(const CString& name) { m_templateFilename = name; }
    void SetTemplateDescription(const CString& text) { m_templateDescription = text; }
    void SetTemplatePreviewFrame(uint32_t frame) { m_previewFrame = frame; }
    // The next own save writes every item (a document made from a template).
    void SetWriteEverythingOnNextSave(bool on) { m_writeEverythingOnNextSave = on; }
    bool WritesEverythingOnNextSave() const { return m_writeEverythingOnNextSave; }

    // Document-level undo (CSketchDocHistory, SketchDocHistory.h).
    void SaveUndo() override;
    void Undo() override;
    void Redo() override;
    bool IsUndoRunning() const { return m_undoRunning; }
    bool GetUndoDescriptors(std::vector<TransactionDescriptor>& undo, std::vector<TransactionDescriptor>& redo,
                            int32_t& out) const override;
    bool GetNextUndoDescriptor(TransactionDescriptor& descriptor) const override;
    bool GetNextRedoDescriptor(TransactionDescriptor& descriptor) const override;
    bool GetNextRepeatDescriptor(TransactionDescriptor& descriptor) const override;
    const TransactionDescriptor* GetNextRepeatDescriptorForType(int32_t editType) const override;
    // Library items removed by edits, destroyed when the history is freed.
    std::vector<CLibraryItem*>& GetPendingItemDeletions() { return m_pendingItemDeletions; }
    bool GetNotifyViewsOfStageSize() const { return m_notifyViewsOfStageSize; }
    void SetNotifyViewsOfStageSize(bool on) { m_notifyViewsOfStageSize = on; }

    // Player and script versions (see also CSketchDocVersions).
    int GetDefaultASVersion(int limit) const override;
    // Fills the empty caches ("ActionScriptVersion" defaulting to 1 here).
    bool IsPlayerAndASVersionAtLeast(int player, int as);
    bool CanUseVeldsparText() override;
    // "External Player" when set, else the numbered player ("%i").
    CString GetPlayerVersionID() const;
    // A numbered player (1 to 9), a built-in library of that version (10 and
    // up) or a library by its identifier; false (nothing written) for an
    // identifier no library has.
    bool SetPlayerVersionID(const CString& id);
    void GetVersionAndPlayerName(int& version, CString& name) const;
    // "Version" with default 10, never above 10.
    int GetPlayerVersion() const override;
    CString GetPlayerVersionString(bool withName) const;
    bool GetSoundEnabled();
    void SetSoundEnabled(bool on);
    void SetLivePreviewEnabled(bool on);
    // Whether zooms and scrolls of the stage move in steps (on by default).
    bool GetAnimatedViewRect() const { return m_animatedViewRect; }
    void SetAnimatedViewRect(bool on) { m_animatedViewRect = on; }
    int GetPIID() const { return 3; }

    // SWF history: entries newest first, cut to "Settings" / "SWF History
    // Max Log Size" (20) at each addition; a pending entry waits for
    // AddLimboSWFHistoryEntry. Every change but SetSWFHistory is broadcast
    // as a SwfHistoryChangedMessage.
    void AddSWFHistoryEntry(uint32_t size, int64_t time, bool debug, bool immediate, bool pending);
    void AddLimboSWFHistoryEntry();
    void EraseSWFHistory();
    // Video encoder presets (copies in, copies out).
    void SetEncoderPresetList(const std::vector<std::unique_ptr<CEncoderPreset>>& presets);
    bool GetEncoderPresetList(std::vector<std::unique_ptr<CEncoderPreset>>& presets) const;
    void GetItemPath(const CLibraryItem* item, CString& path) const override;
    bool ContainsItemWithID(const TLibraryItemID& id) const override;
    // The option byte a temporary-document wrapper clears while it holds
    // the document.
    uint8_t GetWrapperOption() const { return m_wrapperOption; }
    void SetWrapperOption(uint8_t option) { m_wrapperOption = option; }
    const CString& GetSizeReportXML() const { return m_sizeReportXML; }
    void SetSizeReportXML(const CString& xml) { m_sizeReportXML = xml; }

    // ---- Stages of writing a document folder (SketchDocXKS.cpp) -------------------------
    bool CreateXKSWriter(wadr::CXKSFile* file, wadr::IXKSHandler*& out, bool inMemory);
    // The export properties a new writer is given.
    void SetXKSExportProperties(wadr::IXKSHandler* writer, bool inMemory);
    bool WriteXKSDocumentAttributes(wadr::CXKSFile* file, wadr::IXKSHandler* writer);
    bool WriteXKSLibraryFolders(wadr::CXKSFile* file, wadr::IXKSHandler* writer);
    bool WriteXKSLibraryFonts(wadr::CXKSFile* file, wadr::IXKSHandler* writer);
    bool WriteXKSLibraryMedia(wadr::CXKSFile* file, wadr::IXKSHandler* writer);
    bool WriteXKSLibrarySymbols(wadr::CXKSFile* file, wadr::IXKSHandler* writer);
    bool WriteXKSDocumentPages(wadr::CXKSFile* file, wadr::IXKSHandler* writer);
    bool WriteXKSPrinterSettings(wadr::CXKSFile* file, wadr::IXKSHandler* writer);
    bool WriteReservedFilesToXKS(wadr::CXKSFile* file);

    // ---- Binary documents (SketchDocKSA.cpp) -------------------------------------------
    // The document record of the stream "Contents": loading takes every
    // schema character up to 'K', storing writes the target of the save-as
    // version (8, 9 or 10). Damaged or newer records raise the archive
    // exception (cause 3 for a character above 'K').
    void Serialize(CArchive& ar) override;
    // A text of the record: multibyte below '/', UTF-16 from '/' to 'K'.
    static void SerializeCString(CArchive& ar, int schemaChar, CString& text);
    // Writes "Contents" (the record of `object`, or of the document) and the
    // page streams into the root storage, then commits it.
    void SaveToStorage(CObject* object);
    // Reads "Contents" of the root storage through Serialize.
    void LoadFromStorage();
    // The scene or symbol list of the record: each page object, then its
    // content stream; trashed pages are left out; a null object ends it.
    void WritePages(CArchive& ar, CDocumentPage* first);
    void WriteMediaList(CArchive& ar, CMediaElem* first);
    void WriteFonts(CArchive& ar);
    void ReadFonts(CArchive& ar);
    // The document holds its pages in a compound file it read or wrote.
    bool HasBinaryPageStorage() const;
    // Reads a binary document (a compound file) into this document; false
    // when it is none or cannot be read.
    bool OpenBinaryDocument(const char16_t* path);
    // Save As to a format version (130, or 8, 9 and 10 for binary
    // documents): warns, adjusts the publish settings, saves and renames.
    // The document when it was saved, null when declined or failed.
    CSketchDoc* DoFileSaveAs(const char16_t* path, int targetVersion, bool addToRecentFiles, bool unused = false);
    bool PromptForSaveAsWarning();
    bool GetSerializeWarning(int version, CStringArray& warnings);
    bool BuildSerializeWarningArray(int version, CStringArray& warnings);
    static bool DoesNonemptyFileExist(const char16_t* path);
    bool IsFileWriteable(const char16_t* path, bool unused = false);
    // The product name of a format version ("Kesto 8", ...; empty for others).
    static CString VersionName(int version);
    void SetCreatorText(const CString& text) { m_creatorText = text; }
    void SetSwitchedFromASVersion(int version) { m_switchedFromASVersion = version; }
    bool IsSaveAsWarned() const { return m_saveAsWarned; }
    CSketchDocKSAState& KSAState();
    // A stage of a binary save named here fails as if it had failed (checks
    // of the failure paths).
    enum class KSAStage { kNone, kCreate, kContents, kPages, kMedia, kCommit };
    static inline KSAStage s_failKSAStage = KSAStage::kNone;
    // Checks of older records: when set, the record is written with this
    // schema character (of the fields it gates) instead of the target's.
    static inline int s_storeSchemaChar = 0;
    // Messages that would be forced are shown as ordinary ones.
    static inline bool g_bSuppressForcedAlerts = false;

    // A stage of WriteXKS named here fails as if its writer had failed
    // (checks of the failure paths).
    enum class XKSStage {
        kNone,
        kOpen,
        kWriter,
        kAttributes,
        kReservedFiles,
        kFolders,
        kMedia,
        kSymbols,
        kScenes,
        kSwatches,
        kPrinter,
        kPublishHistory,
        kDeletions,
        kEnd,
        kDependencyCache,
        kClose,
        kCheck,
    };
    static inline XKSStage s_failXKSStage = XKSStage::kNone;

private:
    friend class XKSSaveTransaction;
    friend class XKSFragmentWriter;
    friend struct CSketchDocKSAState;
    bool OnSaveDocumentBinary(const char16_t* path);
    void SerializeBody(CArchive& ar, int c);
    void SerializeTail(CArchive& ar, int c);
    void CheckKSAStage(KSAStage stage) const;
    std::unique_ptr<CSketchDocKSAState> m_ksa;
    bool m_saveAsWarned = false;
    bool m_allPagesLoadedMark = false;
    void DeletePendingObjects();
    void SetPathNameOnly(const CString& path) { m_strPathName = path; }
    void CheckFailStage(XKSStage stage) const;


    int m_type;

    int m_breakpointCount = 0;
    bool m_animatedViewRect = true;
    uint16_t m_secondPageCounter = 1;
    CFontElem* m_firstFont = nullptr;
    uint16_t m_nextFontNumber = 1;
    CString m_storedText;
    CString m_saveTargetPath;
    bool m_saveFlag = false;
    bool m_storedOption = false;
    uint8_t m_wrapperOption = 0;
    uint8_t m_storedOption2 = 0;
    uint8_t m_stageChanged = 0;
    bool m_immediateUpdate = true;
    CString m_templateDescription;
    CString m_templateFilename;
    uint32_t m_previewFrame = 0;
    bool m_invisible = false;
    bool m_tempSaveMarker = false;
    int m_lastSavedVersion = 130;
    CString m_metadataXML;
    CString m_defaultFontName;
    bool m_defaultFontTaken = false;
    TVectorOfPicObj m_pendingDeletions;
    bool m_newDocument = false;
    int32_t m_storedPairInt = -1;
    float m_storedPairFloat = -1.0f;
    int m_openedVersionChar = -1;
    bool m_usesMissingFonts = false;
    bool m_missingFontCheckDone = false;
    bool m_opening = false;
    CPersistentData* m_persistentData = nullptr;
    int32_t m_playerVersionCache = -1;
    bool m_notifyViewsOfStageSize = true;
    PrinterSettings m_printer;
    std::vector<SWFHistoryItem> m_swfHistory;
    int m_switchedFromASVersion = 0;
    uint32_t m_publishTab = 0;
    int m_xksLock = -1;
    bool m_openedAsXKSFolder = false;
    bool m_uncompressed = false;
    bool m_isXKS = true;
    bool m_writeEverythingOnNextSave = false;
    bool m_copyWriting = false;
    // An auto-recovery copy is being written (DoAutoRecover): a failure
    // shows no box.
    bool m_autoRecoverWriting = false;
    // The system's error number of the last failed XKS save (0: none known).
    int m_saveErrno = 0;
    bool m_undoRunning = false;
    std::vector<CLibraryItem*> m_pendingItemDeletions;
    SWFHistoryItem m_pendingSWFHistory{};
    std::vector<std::unique_ptr<CEncoderPreset>> m_encoderPresets;
    CString m_sizeReportXML;
    bool m_xksSaveFailed = false;
    bool m_xksWriting = false;
    std::vector<CString> m_assetsToDelete;
    std::vector<CString> m_itemsToDelete;
    std::vector<CString> m_foldersToDelete;
    uint32_t m_xksDocumentType = 0;
    std::unique_ptr<CSymDependCache> m_symDependCache;
    std::unique_ptr<CSwcCache> m_swcCache;
    CString m_xksTempFolder;
    bool m_xksOptionFlag1 = false;
    bool m_xksOptionFlag2 = false;
    uint16_t m_xksOptionValue = 10;
    int m_writePurpose = 0;
    float m_xksFormatVersion = 2.3f;
    CString m_creatorText;
    std::map<int32_t, double> m_numericMap;
    KSA_IStorage* m_currentStorage = nullptr;
    KSA_IStorage* m_rootStorage = nullptr;
    bool m_sameFileSave = true;
    bool m_realSave = true;
    std::unique_ptr<CLibraryDocumentState> m_library;
    std::unique_ptr<CMediaDocumentState> m_media;
    std::unique_ptr<CLibraryController> m_libraryController;
    CString m_libraryFilter;
    bool m_openedAsLibrary = false;
    bool m_userDocument = true;
    CString m_openedFromPath;
    // What the reader said of the last open that failed (empty when it said
    // nothing): the open's error message gives it.
    CString m_openFailure;
    int m_documentId = 0;
    CString m_mobileSettings;
    bool m_collectUpdates = true;
    bool m_transactionEnded = false;
    uint32_t m_stateFlags = 0;
    // Set once the document layer filled the document (new or opened): it
    // then owns what its lists hold.
    bool m_ownsContents = false;

    static inline int s_DocumentIdSeed = 1;
    static inline int s_untitledCount = 1;
};

// The document is alive (constructed and not yet destroyed). Objects that may
// outlive their document (library controllers of tests) ask before using it.
bool IsLiveSketchDoc(const CSketchDoc* doc);

// The whole of a reserved file of the open document (metadata, publish or
// mobile settings); false when it cannot be opened or read, or is larger
// than kReservedFileLimit (XKS/XKSConversions.h). Without a stream the text stays as it was.
bool ReadReservedFileFromXKS(wadr::CXKSFile* file, CString& text, wadr::CXKS_Reserved_Files kind);


