// A document of the object tree's tests: the document model with nothing
// behind it but the values a test sets, so that code of the tree can be
// tested without the application's document. It is alive from construction
// to destruction and belongs to no application document.
#pragma once

#include <memory>
#include <vector>

#include "History/Undo.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/PersistentData.h"

// Answers the document interface in three ways. Calls with state behind them read and write the
// public fields below, which a test may set beforehand or inspect afterwards. Questions about the
// format, player or updates get a fixed answer, and their setters do nothing, so a value set there
// is not read back. Services that need a real application document return null, false or an empty
// value, so code under test must cope with their absence.
class TestDocumentModel final : public CDocumentModel
{
public:
    // The live mark brackets the object's whole life: it is set once the fields are constructed,
    // and the destructor body clears it before the fields are destroyed.
    TestDocumentModel() { MarkLive(true); }
    ~TestDocumentModel() { MarkLive(false); }

    CSketchDoc* GetSketchDoc() override { return nullptr; }
    CDocument* GetArchiveDocument() override { return nullptr; }

    int GetType() const override { return 0; }
    const CString& GetPathName() const override { return path; }
    bool IsModified() const override { return modified; }
    // The second argument is ignored: the flag takes the value of the first, so passing false
    // clears it even after one of the Update calls has set it.
    void SetModifiedFlag(bool on, bool) override { modified = on; }
    bool IsReadOnly() const override { return false; }
    CString GetRootPathName() const override { return {}; }
    void SetInvisibleDoc() override {}

    // The Update calls for pages, symbols and media do no work but leave modified set. A test sees
    // that one was made by clearing the flag first, though not which of the three it was.
    void UpdatePages() override { modified = true; }
    void UpdateSymbols() override { modified = true; }
    void ReadPage(CDocumentPage*) override {}
    void WritePage(CDocumentPage*) override {}
    void FlushPages() override {}
    void FlushSymbols() override {}
    void FlushMedia() override {}

    // Media and library state are handed out by reference to this object's own fields, so changes
    // made through them last as long as the model, and no reference may be kept beyond it.
    CMediaDocumentState& MediaState() override { return media; }
    CLibraryDocumentState& LibraryState() override { return library; }
    void UpdateMedia() override { modified = true; }
    void DeleteXKSAssetsOnNextSave(bool, const char16_t*, const char16_t*, CLibraryItem*) override {}
    void DeleteXKSFolderOnNextSave(bool, const char16_t*) override {}
    bool IsXKSAssetQueuedForDeletion(const char16_t*) const override { return false; }

    CFontElem* GetFirstFont() const override { return firstFont; }
    void SetFirstFont(CFontElem* item) override { firstFont = item; }
    // Gives the current number and then steps on: a new model answers 1, then 2.
    uint16_t TakeNextFontNumber() override { return nextFont++; }
    void RaiseNextFontNumberPast(uint16_t id) override
    {
        // The counter only moves up, and an equal id counts as taken. With nextFont at 1, an id of
        // 5 makes the next number 6; an id of 3 after that changes nothing.
        if (id >= nextFont)
            nextFont = static_cast<uint16_t>(id + 1);
    }
    bool HasMissingFonts() const override { return false; }
    void SetHasMissingFonts(bool) override {}
    uint32_t GetStateFlags() const override { return 0; }

    // Updates are reported as both immediate and being collected, whatever SetImmediateUpdates was
    // told.
    bool WantsImmediateUpdates() const override { return true; }
    void SetImmediateUpdates(bool) override {}
    bool IsCollectingUpdates() const override { return true; }
    void SetTransactionEnded(bool) override {}
    // The caller gets the list itself and not a copy. Nothing in this class empties it, so entries
    // stay for a test to look at.
    TVectorOfPicObj& GetPendingDeletions() override { return pending; }

    bool IsFolderFormat() const override { return false; }
    bool IsOwnFolderSave() const override { return true; }
    bool IsSavingIncrementally() const override { return false; }
    float GetXksFormatVersion() const override { return 2.3f; }
    bool IsUncompressed() const override { return false; }

    // The rate is fixed point with 16 fraction bits: 24 frames a second is 24 * 65536 = 1572864.
    int32_t GetFrameRate() const override { return 24 << 16; }
    int32_t GetFrameDelay44() const override { return 0; }
    bool GetLivePreviewEnabled() const override { return livePreviews; }
    int GetPlayerVersion() const override { return 10; }
    uint16_t GetAccessibilityCounter() const override { return accessibilityCounter; }
    void SetAccessibilityCounter(uint16_t value) override { accessibilityCounter = value; }
    int GetPublishProfileInt(const char16_t*, const char16_t*, int def, signed char* found) const override
    {
        // found is optional, so it is tested before the write. Reporting 0 along with the caller's
        // own default makes every profile setting look absent.
        if (found)
            *found = 0;
        return def;
    }

    void AddSymbolReferenceToSymDependCache(CLibraryItem*) override {}
    void SetCurrentDocPageForSymDependCache(CLibraryItem*) override {}
    bool DirtySymbolReferencesFromSymDependCache(CLibraryItem*) override { return false; }
    bool DeleteSymbolFromSymDependCache(CLibraryItem*) override { return false; }
    bool MustRebuildSymDependCache() const override { return false; }
    void SetMustRebuildSymDependCache(bool) override {}
    bool ReadSymDependCacheXKS(const CString&, bool, wadr::CXKSFile*,
                               const std::map<CString, CLibraryItem*>&) override
    {
        return false;
    }
    CSwcCache* GetSwcCache() override { return nullptr; }
    CSwcCache* GetSwcCacheIfAny() const override { return nullptr; }
    CColorList* GetSwatchList(bool) const override { return nullptr; }
    IXKSFixedDoubleCache* GetXKSFixedDoubleCache() override { return nullptr; }
    bool IsOpenedAsXKSFolder() const override { return false; }
    // A folder read hands nothing to this document.
    bool ReadXKS(wadr::CXKSFile*, const wadr::CXKDocumentAttributes&, const wadr::CXKAccessAttribGroup&) override
    {
        return false;
    }
    void ReadXKS2(const wadr::CXKDocumentAttributes2&, const wadr::CXKAccessAttribGroup&) override {}
    bool ReadXKSPrinterSettings(wadr::CXKSFile*, int, int, int, int, int, bool, bool, bool, double, int, int, bool,
                                int, int, const char*, const char*) override
    {
        return false;
    }
    void SetCurrentDocPageByIndex(unsigned) override {}
    void TestForSwatchesInXKS() override {}
    CColorList* NewColorListForXKS(bool) override { return nullptr; }
    void SetSWFHistory(const std::vector<SWFHistoryItem>&) override {}
    // The model takes ownership: the data held before is deleted, and a null pointer just leaves
    // the model without any. The caller must not delete what it passed in.
    void SetPersistentData(CPersistentData* data) override { persistentData.reset(data); }
    CPersistentData* GetPersistentData() const override { return persistentData.get(); }
    void RemovePersistentDataItem(const CString& name) override
    {
        // Without persistent data there is nothing to remove, so the call does nothing and creates
        // no empty container.
        if (persistentData)
            persistentData->RemoveDataItem(name, true);
    }

    // The three clipboard and page writers refuse without touching their output pointer and size,
    // so a caller may use those only after a true result.
    bool WriteXKSClipboardDocument(int, const TVectorOfPicObj&, const TVectorOfLibraryFolders&,
                                   const TVectorOfLibraryItemRefs&, const char*&, uint64_t&, bool, int) override
    {
        return false;
    }
    bool ReadXKSClipboardDocument(int, CSketchDoc*, const char*, uint64_t) override { return false; }
    bool WriteXKSLayersDocument(const TVectorOfPicObj&, const TVectorOfLibraryFolders&, const TVectorOfLibraryItemRefs&,
                                const CFrameSelection*, const char*&, uint64_t&) override
    {
        return false;
    }
    bool WriteXKSDocumentPageDocument(CDocumentPage*, const TVectorOfLibraryFolders&, const TVectorOfLibraryItemRefs&,
                                      const char*&, uint64_t&) override
    {
        return false;
    }

    void AddBreakpoint(int count) override { breakpoints += count; }
    int RemoveBreakpoint(int count) override
    {
        // A count larger than the total is refused whole, not cut down to zero. With 3 set,
        // removing 2 leaves 1; removing 2 again still answers 1.
        if (breakpoints >= count)
            breakpoints -= count;
        return breakpoints;
    }

    // Pages and symbols go to the head of their list.
    void AddPage(CDocumentPage* page, CDocumentPage*) override { pages.push_back(page); }
    void AddSymbol(CDocumentPage* page, CDocumentPage*, bool) override { pages.push_back(page); }

    void FreeTransactions(int) override {}
    CDocumentPage* GetUndoContext() const override { return nullptr; }
    void SaveUndo() override {}
    void Undo() override {}
    void Redo() override {}
    bool GetUndoDescriptors(std::vector<TransactionDescriptor>&, std::vector<TransactionDescriptor>&,
                            int32_t& out) const override
    {
        // The output is set to 0 even though the call fails, so the caller never reads an
        // uninitialised number.
        out = 0;
        return false;
    }
    bool GetNextUndoDescriptor(TransactionDescriptor&) const override { return false; }
    bool GetNextRedoDescriptor(TransactionDescriptor&) const override { return false; }
    bool GetNextRepeatDescriptor(TransactionDescriptor&) const override { return false; }
    const TransactionDescriptor* GetNextRepeatDescriptorForType(int32_t) const override { return nullptr; }

    int GetKsaVersionOpened() const override { return 130; }
    int GetASVersion() override { return asVersion; }
    void SetASVersion(int version) override { asVersion = version; }
    // The default stays 3 whatever SetASVersion stored; only GetASVersion follows the setter.
    int GetDefaultASVersion(int) const override { return 3; }
    bool CanUseVeldsparText() override { return true; }

    CLibraryController* GetLibraryController() const override { return nullptr; }
    void RefreshLibraryWindoid() override {}
    void ClearLibraryFilter(bool) override {}
    void EnableLibraryRefresh(bool) override {}
    CLibraryFolder* MakeLibraryFolder(const CString&) override { return nullptr; }
    void BuildLibraryItemList(std::vector<CLibraryItem*>&, int) const override {}
    void BuildSortedLibraryItemList(std::vector<CLibraryItem*>&, int) const override {}
    CLibraryItem* LibraryGetHandle(const CString&, int, const TLibraryItemID*) const override { return nullptr; }
    void GetItemPath(const CLibraryItem*, CString& out) const override { out = CString(); }
    bool ContainsItemWithID(const TLibraryItemID&) const override { return false; }
    const CString& GetExportURL() const override { return exportURL; }
    // Writes the field that GetExportURL returns: the two names share one value.
    void SetSharedLibURL(const CString& url) override { exportURL = url; }

    CString path;
    bool modified = false;
    bool livePreviews = false;
    CFontElem* firstFont = nullptr;
    uint16_t nextFont = 1;
    TVectorOfPicObj pending;
    int breakpoints = 0;
    uint16_t accessibilityCounter = 1;
    // Plain pointers that the model does not own: whoever adds a page or symbol deletes it.
    std::vector<CDocumentPage*> pages;
    int asVersion = 3;
    CString exportURL;
    CMediaDocumentState media;
    CLibraryDocumentState library;
    // Declared last, so it is destroyed first, while the media and library state above still
    // exist.
    std::unique_ptr<CPersistentData> persistentData;
};
