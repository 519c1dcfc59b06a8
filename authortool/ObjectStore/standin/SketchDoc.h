// Stand-in for the drawing document of the document layer, holding what the
// object tree uses: the save version, the undo and redo lists, the
// pending-deletion list, the update-collection switch, the live stage and the
// tab-order mode. The document layer replaces this header's content; callers
// keep including it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/standin/StagePlayer.h"
#include "ksadocmodel/src/Visitor.h"
#include "orrin/Messaging.h"

class CDocumentPage;
class CLibraryItem;
class CMediaSound;
class CPersistentData;
class CPersistentDataItem;
class CString;
class CUndoTransaction;

// A page of the document changed through an edit (its transaction ended or
// was rolled back).
struct DocumentPageChangedMessage
{
    CDocumentPage* page = nullptr;
};

// The class library's document.
class CDocument : public ksadocmodel::VisitableObject
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CDocument* GetCDocumentPtr() override { return this; }
    using IAcceptVisitor::GetCDocumentPtr;
};

class CSketchDoc : public CDocument
{
    DECLARE_DYNAMIC(CSketchDoc)
public:
    // Kind 4 is a scratch document for clipboard contents.
    explicit CSketchDoc(int type = 0);
    // Frees the history and the pending deletions.
    ~CSketchDoc() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CSketchDoc* GetCSketchDocPtr() override { return this; }
    using IAcceptVisitor::GetCSketchDocPtr;

    int GetType() const { return m_type; }

    // The document version the document will be saved in (130 normally).
    int GetKsaVersionForSaveAs() const { return m_saveVersion; }
    void SetKsaVersionForSaveAs(int version) { m_saveVersion = version; }

    // Undo is always document-wide.
    bool UndoModeIsDocLevel() const { return true; }
    CUndoTransaction* GetCurrentUndo() const { return m_undo; }
    CUndoTransaction* GetCurrentRedo() const { return m_redo; }
    void SetCurrentUndo(CUndoTransaction* transaction) { m_undo = transaction; }
    void SetCurrentRedo(CUndoTransaction* transaction) { m_redo = transaction; }
    // Frees the undo transactions beyond `count` and every redo transaction;
    // unless a transaction is open and `count` is non-zero, then deletes the
    // objects on the pending-deletion list (with the document as the delete
    // context of the object tree).
    void FreeTransactions(int count);

    // Objects removed by edits, deleted when the document frees its history.
    TVectorOfPicObj& GetPendingDeletions() { return m_pendingDeletions; }

    // Bulk operations switch the collection of update areas off.
    bool IsCollectingUpdates() const { return m_collectUpdates; }
    void SetCollectUpdates(bool collect) { m_collectUpdates = collect; }

    // The page-change broadcaster of this document's pages.
    orrin::messaging::Broadcaster<const DocumentPageChangedMessage&>& GetPageChangedBroadcaster()
    {
        return m_pageChanged;
    }

    CStagePlayerManager& GetStagePlayerManager() { return m_stagePlayerManager; }
    // The live stage player; null when the document has none.
    CStagePlayer* GetStagePlayer() const { return m_stagePlayer; }
    void SetStagePlayer(CStagePlayer* player) { m_stagePlayer = player; }

    // The library items the page being written to the document folder uses,
    // each once, in the order they were first met.
    void AddSymbolReferenceToSymDependCache(CLibraryItem* item)
    {
        if (item && std::find(m_symDepend.begin(), m_symDepend.end(), item) == m_symDepend.end())
            m_symDepend.push_back(item);
    }
    const std::vector<CLibraryItem*>& GetSymDependCache() const { return m_symDepend; }

    // The document's sound items by media id (the media model's look-up);
    // null for an id no sound has. Not owned.
    CMediaSound* FindSound(uint16_t id) const;
    void AddSound(CMediaSound* sound) { m_sounds.push_back(sound); }

    // The document's persistent data (made on the first item; owned).
    CPersistentData* GetPersistentData() const { return m_persistentData; }
    // Replaces the block (owned; the old one is deleted).
    void SetPersistentData(CPersistentData* data);
    void AddPersistentDataItem(CPersistentDataItem* item);
    void RemovePersistentDataItem(const CString& name);

    int GetTabOrderMode() const { return m_tabOrderMode; }
    void SetTabOrderMode(int mode) { m_tabOrderMode = mode; }

    // Page storage. ReadPage gives the page its content read from the
    // document's storage and raises the class library's exceptions on
    // failure; WritePage writes the page's content into its stream. The
    // stand-in stores nothing: ReadPage gives an empty content page.
    virtual void ReadPage(CDocumentPage* page);
    virtual void WritePage(CDocumentPage* page);
    // Frees unreferenced content (the memory sweeps).
    virtual void FlushPages() {}
    virtual void FlushSymbols() {}
    virtual void FlushMedia() {}

    // The scene list's head, and the counters that number new scenes and
    // symbols.
    // The page that receives undo items when an edit has no page of its own:
    // the page of the open transaction when that transaction belongs to this
    // document and has a page, otherwise the first scene.
    CDocumentPage* GetUndoContext() const;
    CDocumentPage* GetFirstPage() const { return m_firstPage; }
    void SetFirstPage(CDocumentPage* page) { m_firstPage = page; }
    CDocumentPage* GetFirstSymbol() const { return m_firstSymbol; }
    void SetFirstSymbol(CDocumentPage* page) { m_firstSymbol = page; }
    uint16_t& NextSceneNumber() { return m_nextScene; }
    uint16_t& NextSymbolNumber() { return m_nextSymbol; }
    virtual void UpdatePages() {}
    virtual void UpdateSymbols() {}

    // The document's publish settings: the stand-in keeps the one the
    // object tree reads, "Vector" / "Invisible Layer" (1: hidden layers are
    // drawn and exported).
    int GetPublishProfileInt(const char16_t* section, const char16_t* key, int def) const;
    void SetInvisibleLayerSetting(int value) { m_invisibleLayer = value; }

    // State flags of the document.
    bool KeepPagesLoaded() const { return m_keepPagesLoaded; }
    void SetKeepPagesLoaded(bool keep) { m_keepPagesLoaded = keep; }
    bool WantsImmediateUpdates() const { return m_immediateUpdates; }
    void SetImmediateUpdates(bool immediate) { m_immediateUpdates = immediate; }
    bool IsFolderFormat() const { return m_folderFormat; }
    void SetFolderFormat(bool folder) { m_folderFormat = folder; }
    // Saving into the folder the document was read from, in the form it was
    // opened in, unchanged symbol files are kept.
    bool IsSavingIncrementally() const { return m_folderFormat && !m_saveAsNew && !m_packageFormChanged; }
    void SetSaveAsNew(bool on) { m_saveAsNew = on; }
    void SetPackageFormChanged(bool on) { m_packageFormChanged = on; }
    bool MustRebuildSymDependCache() const { return m_rebuildSymDepend; }
    void SetMustRebuildSymDependCache(bool on) { m_rebuildSymDepend = on; }
    // The write is the document's own save (not a copy, an export or a
    // recovery file).
    bool IsOwnFolderSave() const { return m_ownFolderSave; }
    void SetOwnFolderSave(bool on) { m_ownFolderSave = on; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool SkipsMotionRecalc() const { return m_skipMotionRecalc; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified, bool /*notify*/) { m_modified = modified; }
    bool TransactionEnded() const { return m_transactionEnded; }
    void SetTransactionEnded(bool ended) { m_transactionEnded = ended; }

    // Fonts: text styles set the missing-fonts flag when they meet a font
    // that is not installed (the document then offers the font mapping).
    // State flag bit 0 holds back library list refreshes while pages are
    // read; text styles of such a document look shared fonts up in the
    // document whose page is being read.
    bool HasMissingFonts() const { return m_hasMissingFonts; }
    void SetHasMissingFonts(bool missing) { m_hasMissingFonts = missing; }
    uint32_t GetStateFlags() const { return m_stateFlags; }
    void SetStateFlags(uint32_t flags) { m_stateFlags = flags; }
    // The document whose page is being read, null otherwise.
    static inline CSketchDoc* s_ReadPageDoc = nullptr;
    // A document is being read (its media are not imported again).
    static inline bool s_isImporting = false;
    // Messages that would be forced are shown as ordinary ones.
    static inline bool g_bSuppressForcedAlerts = false;

private:
    void DeletePendingObjects();

    int m_type;
    int m_saveVersion = 130;
    CUndoTransaction* m_undo = nullptr;
    CUndoTransaction* m_redo = nullptr;
    TVectorOfPicObj m_pendingDeletions;
    bool m_collectUpdates = true;
    CStagePlayerManager m_stagePlayerManager;
    CStagePlayer* m_stagePlayer = nullptr;
    int m_tabOrderMode = 0;
    CDocumentPage* m_firstPage = nullptr;
    CDocumentPage* m_firstSymbol = nullptr;
    uint16_t m_nextScene = 1;
    uint16_t m_nextSymbol = 1;
    bool m_keepPagesLoaded = true;
    bool m_immediateUpdates = true;
    bool m_folderFormat = false;
    bool m_readOnly = false;
    bool m_saveAsNew = false;
    bool m_packageFormChanged = false;
    bool m_rebuildSymDepend = false;
    bool m_ownFolderSave = true;
    bool m_skipMotionRecalc = false;
    bool m_modified = false;
    bool m_transactionEnded = false;
    int m_invisibleLayer = 1;
    std::vector<CLibraryItem*> m_symDepend;
    orrin::messaging::Broadcaster<const DocumentPageChangedMessage&> m_pageChanged;
    std::vector<CMediaSound*> m_sounds;
    CPersistentData* m_persistentData = nullptr;
    bool m_hasMissingFonts = false;
    uint32_t m_stateFlags = 0;

public:
    // The number of breakpoints set in the document's scripts.
    void AddBreakpoint(int count) { m_breakpointCount += count; }
    void RemoveBreakpoint(int count) { m_breakpointCount -= count; }
    int GetBreakpointCount() const { return m_breakpointCount; }

private:
    int m_breakpointCount = 0;
};
