// CDocumentPage: one scene of a document or one symbol of its library. It
// owns the page's timeline content (a CPicPage), which is loaded on first use
// (AddRef) and may be dropped again (Flush), and it carries everything about
// the page that must exist while the content is not loaded: its name and
// kind, its instances, its scale-9 grid, its modification time, the per-view
// timeline marks and its transaction state.
//
// A scene has symbol number 0 and lives in the document's scene list; a
// symbol has a non-zero symbol number and lives in the symbol list.
//
// Every edit runs inside a transaction begun on the page being edited.
// Undo is document-wide: the document keeps one undo list and one redo list
// for the transactions of all its pages.
#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Library/LibraryItem.h"
#include "ObjectStore/KestoObject.h"
#include "ObjectStore/ScriptLink.h"
#include "Components/ComponentDefinition.h"
#include "History/TransactionDescriptor.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CException;
class CUndoItem;
class CUndoTransaction;
class CFrameSelectionList;
class CPicBitmap;
class CPicFrame;
class CPicPage;
struct PATH;
struct SHAPE;
struct SHAPE_FILL;
struct SHAPE_LINE;
class CPicSymbol;
class CSwfPage;
class CDocumentModel;
class CSketchDoc;
class CSketchView;

namespace xqelt {
class QELTError;
}
namespace wadr {
class CKSReal;
class CXKItemPropsAtts;
class CXKSDOMItem;
class CXKSFile;
class IXKSHandler;
struct CXKFixedPointPoint;
enum CXKSymbolType : int32_t;
}

class CDocumentPage : public CKestoObject, public CLibraryItem
{
    DECLARE_SERIAL(CDocumentPage)
public:
    // Symbol types.
    enum SymbolType : uint8_t {
        kGraphic = 0,
        kButton = 1,
        kMovieClip = 2,
        kScreen = 4,
    };
    // Transaction types (see BeginTransaction).
    static constexpr int kTransUndo = 1;
    static constexpr int kTransRedo = 2;
    static constexpr int kTransNothing = 3;
    static constexpr int kTransEdit = 0x100;
    static constexpr int kTransType261 = 261;

    explicit CDocumentPage(CDocumentModel* doc = nullptr);
    // Deletes the content with the page's document as the deletion context.
    ~CDocumentPage() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CDocumentPage* GetCDocumentPagePtr() override { return this; }
    using IAcceptVisitor::GetCDocumentPagePtr;
    bool IsDocumentPage() const override { return true; }

    CSketchDoc* GetSketchDoc() const { return m_doc; }
    void SetSketchDoc(CDocumentModel* doc)
    {
        if (doc != m_model)
            SetDocument(doc);
    }
    // The timeline content; null while not loaded. Owned.
    CPicPage* GetContent() const { return m_content; }
    // Takes the content (the previous one, if another, is not deleted here).
    void SetContent(CPicPage* content);

    // Name, kind and identity.
    const CString& GetName() const { return m_name; }
    void GetNameForLibrary(CString& name) const override { name = m_name; }
    void SetLabel(const char16_t* name);
    void SetLibraryItemName(const CString& name) override { SetLabel(name); }
    int GetSymbolType() const { return m_pageType; }
    void SetSymbolType(int type);
    uint32_t GetSymbolNumber() const { return m_symbolNumber; }
    void SetSymbolNumber(uint32_t number)
    {
        m_symbolNumber = number;
        SyncLibraryKind();
    }
    bool IsSymbol() const { return m_symbolNumber != 0; }
    const CString& GetStreamName() const { return m_streamName; }
    void SetStreamName(const CString& name) { m_streamName = name; }
    // The kind text for the library, plain (English) or localised.
    void GetKindForLibrary(CString& kind, bool plain) override;
    int GetBitmapIndexForLibrary() override;
    int GetWantType() const override { return m_pageType == kScreen ? 16 : 2; }
    // The instances whose owning page exists, is not temporary and is not
    // in the library's trash.
    int GetUsageForLibrary() const override;
    void GetUsageStringForLibrary(CString& usage) const override { usage.Format(u"%i", GetUsageForLibrary()); }
    bool IsEditable() override { return true; }
    bool IsUpdatable() override { return false; }
    bool IsDuplicatable() override { return true; }
    bool NeedsUpdating() override { return false; }
    bool HasProperties() override { return true; }
    bool HasUserProperties() override { return true; }
    bool IsPreviewable() override { return true; }
    bool AllowASExport() override { return true; }
    bool IsLibraryDocumentPage() const override { return true; }
    void ReplaceInstances(CLibraryItem* other) override { ReplaceAllInstances(other); }
    void DeleteInstances(bool undoable) override { DeleteAllInstances(undoable); }
    void GetSourceFilePath(CString& path) const override;
    // Moves the page to the library's trash as one undoable edit, after
    // telling the page listeners and leaving the document's current page.
    void Delete() override;
    // Removes the page for good: its content, its list links and itself.
    void Destroy() override;
    // Unlinks the page from the document's scene or symbol list.
    void Orphan();
    bool IsPlyxComponent() const { return m_plyxComponent; }
    void SetIsPlyxComponent(bool on) { m_plyxComponent = on; }
    bool IsSpriteSubclass() const { return m_spriteSubclass; }
    void SetIsSpriteSubclass(bool on) { m_spriteSubclass = on; }
    bool IsPlayable() override;
    void DoPlay() override { m_playing = true; }
    void DoStopPlay() override { m_playing = false; }
    bool IsPlaying() override { return m_playing; }
    uint32_t GetUniqueId() { return ++m_lastUniqueId; }
    uint32_t GetLastUniqueIdUsed() const { return m_lastUniqueId; }
    void SetLastUniqueIdUsed(uint32_t id) { m_lastUniqueId = id; }
    uint32_t GetBindingId() { return ++m_bindingId; }
    const CString& GetTemplateName() const { return m_templateName; }
    void SetTemplateName(const CString& name) { m_templateName = name; }
    const CString& GetTemplateVersion() const { return m_templateVersion; }
    void SetTemplateVersion(const CString& version) { m_templateVersion = version; }
    void SetCenter(int center) { m_center = center; }
    int GetCenter() const { return m_center; }

    // Modification state.
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    bool NeedsUpdate() const { return m_needsUpdate; }
    void SetNeedsUpdate(bool needs) { m_needsUpdate = needs; }
    bool IsTemporary() const { return m_temporary; }
    void SetTemporary(bool temporary) { m_temporary = temporary; }
    // Whether the Library panel lists the page: true for every new page,
    // cleared for the page that holds a drawing object's artwork.
    bool IsListedInLibrary() const { return m_listedInLibrary; }
    void SetListedInLibrary(bool listed) { m_listedInLibrary = listed; }
    CTime GetModDateForLibrary() override;
    void SetModDateForLibrary(const CTime& time) override;
    static bool suppressIncrementModTime;

    // Scale-9 grid and transformation point.
    bool GetScale9() const { return m_scale9 != 0; }
    void SetScale9(bool on) { m_scale9 = on ? 1 : 0; }
    bool GetScale9Rect(SRECT& rect) const
    {
        rect = m_scale9Rect;
        return true;
    }
    void SetScale9Rect(const SRECT& rect) { m_scale9Rect = rect; }
    bool ShouldUseScale9Preview() const { return m_scale9 && m_pageType == kMovieClip; }

    // Per-view timeline marks; a view's record is made on first use.
    int GetFrameMarkStart(CSketchView* view) { return Marks(view).markStart; }
    int GetFrameMarkEnd(CSketchView* view) { return Marks(view).markEnd; }
    int GetLoopStartFrame(CSketchView* view) { return Marks(view).loopStart; }
    int GetLoopEndFrame(CSketchView* view) { return Marks(view).loopEnd; }
    // The component definition's edit frame less one when it is set (2 or
    // more), else the view's own.
    int GetEditFrame(CSketchView* view)
    {
        const auto own = static_cast<uint32_t>(m_propertySymbol.GetEditFrame());
        return own >= 2 && own <= 0x80000000u ? static_cast<int>(own - 1) : Marks(view).editFrame;
    }
    // The component definition's edit frame (1 when none is set).
    int GetEditFrame() const { return m_propertySymbol.GetEditFrame(); }
    void SetEditFrame(int f) { m_propertySymbol.SetEditFrame(f); }
    // The symbol was opened for editing in this session.
    void MarkOpenedForEditing() { m_openedForEditing = true; }
    bool WasOpenedForEditing() const { return m_openedForEditing; }
    void SetFrameMarkStart(CSketchView* view, int f) { Marks(view).markStart = f; }
    void SetFrameMarkEnd(CSketchView* view, int f) { Marks(view).markEnd = f; }
    void SetLoopStartFrame(CSketchView* view, int f) { Marks(view).loopStart = f; }
    void SetLoopEndFrame(CSketchView* view, int f) { Marks(view).loopEnd = f; }
    void SetEditFrame(CSketchView* view, int f) { Marks(view).editFrame = f; }

    // Content queries.
    bool IsEmpty() const;
    bool IsMultiFrame() const;
    // The first keyframe of the content's first layer, where imports and
    // pastes into a fresh symbol go; null without content or layer.
    CPicFrame* DefaultLayer() const;
    // True when the content has more than one layer, or when an object in
    // the first layer's keyframes (from the one at frame 0) has no library
    // item: then a wrapper symbol made for imported items is worth keeping.
    // False without content.
    bool ContainsNonLibraryItems() const;

    // Messages. For a symbol, the library controller hears that the item's
    // use count may have changed (LibraryItemChangedMessage, false, false).
    void BroadcastUsageChange();
    // A SelectionChangedMessage naming this page and the frame selection.
    void BroadcastFrameSelectionChanged(CFrameSelectionList* frames);

    // The reduction level of a library preview of content with these bounds
    // (twips): each level halves the rendered size.
    static int PreviewReductionLevel(const SRECT& bounds);
    // The shared bitmap of the page's timeline (its first frame rendered
    // over its effect bounds, reduced by PreviewReductionLevel), made when
    // missing or stale; null when it cannot be rendered. Owned by the page.
    CPicBitmap* GetBitmapObject();
    // The timeline changed: the next GetBitmapObject renders again.
    void SetBitmapObjectStale() { m_bitmapObjectStale = true; }
    bool IsBitmapObjectStale() const { return m_bitmapObjectStale; }

    // The page record of the document's main stream: stream name, name,
    // kind, library item, modification time, component definition,
    // template, scale-9 grid, transformation point and the component flags,
    // each by the schema of the version saved.
    void Serialize(CArchive& ar) override;
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    // The link to the page's "Timeline" script object (its library-item
    // link is another one); storing one destroys the one before.
    JSLinkRecord* GetJSDocumentPageData() const { return m_jsPageLink.Get(); }
    void SetJSDocumentPageData(JSLinkRecord* data) { m_jsPageLink.Set(data); }
    // The component definition (and the older fields it replaced).
    CPropertySymbol& GetPropertySymbol() { return m_propertySymbol; }
    // Replaces the definition XML with the compiler's description of the
    // definition's class; false without a compiler, for an empty
    // description, or when the compiler fails.
    bool ReloadClassPropertiesAS3();
    const CString& GetLivePreviewFileName() const { return m_livePreviewFileName; }
    void SetLivePreviewFileName(const CString& name) { m_livePreviewFileName = name; }
    const CString& GetComponentText() const { return m_componentText; }
    void SetComponentText(const CString& text) { m_componentText = text; }
    int GetComponentMode() const { return m_componentMode; }
    int GetComponentFlag() const { return m_componentFlag; }
    void SetComponentFlag(int flag) { m_componentFlag = static_cast<int8_t>(flag); }
    bool HasXformPoint() const { return m_hasXformPoint != 0; }
    const SPOINT& GetXformPoint() const { return m_xformPoint; }
    void SetXformPoint(bool on, const SPOINT& point)
    {
        m_hasXformPoint = on ? 1 : 0;
        m_xformPoint = point;
    }

    // The document folder. A scene is a timeline of the main file; a symbol
    // is an include there and a file of its own in the library folder,
    // written again only when it changed, was renamed or is missing (a
    // renamed symbol's old file goes unless another item still has it).
    // Paths that would leave the library folder are refused.
    bool WriteXKS(wadr::IXKSHandler* writer, wadr::CXKSFile* file);
    bool WriteXKSSymbol(wadr::IXKSHandler* documentWriter, wadr::CXKSFile* file, int mode);
    // A timeline read into the page; the second half at its end. The page
    // takes the document of the reader that reads it (null: keeps its own).
    bool ReadXKS(CDocumentModel* readerDocument, const char* name, unsigned currentFrame, const char* guides,
                 bool skipCollect);
    bool ReadXKS2();
    // The attributes of a symbol item (scale-9 grid in pixels).
    // The attributes of a symbol item: the scale-9 grid in pixels (all 0:
    // none), times, flags, the item's source, linkage and identifier, and
    // the name of its file.
    bool ReadXKSSymbol(const wadr::CXKSDOMItem& item, const wadr::CKSReal& left, const wadr::CKSReal& top,
        const wadr::CKSReal& right, const wadr::CKSReal& bottom, unsigned lastModified, bool transformationPointSet,
        unsigned lastUniqueId, bool plyxComponent, bool spriteSubclass,
        const wadr::CXKFixedPointPoint& transformationPoint);
    // The same for a component symbol, with the component definition's
    // attributes; the grid goes to the content only and the modified mark
    // stays as it is.
    bool ReadXKSComponent(wadr::CXKSFile* file, const wadr::CXKSDOMItem& item, const wadr::CXKItemPropsAtts& atts,
        wadr::CXKSymbolType kind, const wadr::CKSReal& left, const wadr::CKSReal& top, const wadr::CKSReal& right,
        const wadr::CKSReal& bottom, unsigned lastModified, bool transformationPointSet, unsigned lastUniqueId,
        bool plyxComponent, bool spriteSubclass, const wadr::CXKFixedPointPoint& transformationPoint);
    // Adds to `readOnlyFiles` the files of this symbol in the document
    // folder `documentFolder` that a save would have to write but cannot.
    void CanWriteModifiedItemToXKS(const unsigned short* documentFolder,
        std::vector<CString>* readOnlyFiles) override;
    // Moving into the trash queues the symbol's file for deletion at the next
    // save; moving out of it withdraws that.
    void SetParentID(const TLibraryItemID& parent) override;
    // Delayed loading of a symbol file.
    void SetToDelayLoadFromXKS(const char* href);
    // Reads the symbol file left for later from the open document with a
    // reader of its own: null on success, else the parse's record (the page
    // stays marked for delayed loading). Nothing is read while the document's
    // reader is reading that file already. `read` is the folder binding's
    // reader (folderbinding::ReadSymbolFileProc); without one the installed
    // reader reads, and with none installed nothing is read and the page
    // stays as it was.
    xqelt::QELTError* LoadFromXKS(CDocumentModel* doc, wadr::CXKSFile* file,
                                  xqelt::QELTError* (*read)(CDocumentModel*, wadr::CXKSFile*, const CString&) = nullptr);
    void SetIncludeHrefUTF8(const char* href);
    bool IsDelayLoad() const { return m_delayLoad; }
    const CString& GetIncludeHref() const { return m_includeHref; }
    // Data bindings of a scene (UTF-8 XML) and the file that holds them.
    void SetDataBindingXML(const std::string& xml) { m_dataBindingXml = xml; }
    const CString& GetDataBindingFile() const { return m_dataBindingFile; }
    void SetDataBindingFile(const CString& path) { m_dataBindingFile = path; }
    const std::string& GetDataBindingXML() const { return m_dataBindingXml; }

    // The content stream: a flag byte 1 and the content page as an archive
    // object; the oldest documents stored a flag 0 and one shape object
    // holding the drawing and the objects, which becomes a page of one or
    // two layers.
    void SerializeContent(CArchive& ar);
    // The stream name in the page record: a count (1 to 31) and the
    // characters, UTF-16 from schema 21, multibyte with its terminator
    // before. Only letters, digits and spaces; anything else raises the
    // archive exception of cause 3.
    static void WriteString(CArchive& ar, int schema, const CString& name);
    static void ReadString(CArchive& ar, int schema, CString& name);
    // Screen pages cannot be saved for version 6 or earlier.
    bool AllowSerialize(CArchive& ar) override;

    // Creation and content lifetime.
    void CreateEmpty(CDocumentModel* doc, bool symbol);
    void Create(CDocumentModel* doc, bool symbol);
    void AddRef();
    void Release();
    void Flush();
    void FreeContents();
    void PreLoadInstances() override;
    int GetRefCount() const { return m_refCount; }
    // True when reading the page's stored content failed: the content held
    // now is not the stored page, so it is never written over it.
    bool IsContentDamaged() const { return m_contentDamaged; }
    // Why the last read of the stored content failed, as the reader said
    // it (the file, the line and what it found there); empty when the
    // reader said nothing or the read went well.
    const CString& GetDamageReason() const { return m_damageReason; }
    // Whether the document may write the content into the page's stream.
    bool CanWriteContent() const { return m_content && !m_contentDamaged; }
    // Tells the user that a save stops at this page because its stored
    // content could not be read (naming the scene, or the symbol's library
    // path), so that the save does not replace the stored page.
    void ReportDamagedContentSave() const;
    // The stored content could not be read (`reason`: the reader's words,
    // naming the file and line): the page holds no content and counts as
    // damaged, as a failed read on first use leaves it. A reason given
    // before is kept.
    void MarkStoredContentUnread(const CString& reason);
    // The name messages give the page: the scene's name, or the symbol's
    // library path.
    CString GetNameForMessages() const;
    // Set to 1 when a load failed; callers read and clear it.
    static int g_lastAddRefErr;

    // Transactions.
    int BeginTransaction(int type, const TransactionDescriptor& descriptor);
    void EndTransaction(int unused = 0);
    void AbortTransaction(CException* e);
    // The open step's newest record (null when the step holds none yet, or
    // no step is open): a mark to roll back to.
    static CUndoItem* OpenStepMark();
    // Takes back the edits the open step recorded after `mark`
    // (OpenStepMark), and only those: the step goes on as it stood at the
    // mark, whoever opened it. False when no step is open or the mark is
    // not one of its records.
    static bool RollBackOpenStepTo(CUndoItem* mark);
    void Undo();
    void Redo();
    int GetTransactionDepth() const { return m_depth; }
    // The edit type of the transaction open on the page (0 when none).
    int GetCurrentEditType() const { return m_currentEditType; }
    int GetTransactionCount() const { return m_transactionCount; }
    // The outermost steps of any page whose end has begun telling the
    // panels of its changes.
    static std::uint64_t EndedSteps();
    // The number of the step whose end tells the panels of its changes now
    // (from before the views collect them to after the selection-dirty
    // notice), 0 when none: a panel refreshed while the same number is told
    // has seen that step whole. Each end has a number of its own.
    static std::uint64_t StepEndBeingTold();
    // While one lives, the end of each outermost step leaves the recompute
    // of the page's changed objects (their areas to redraw, in-between
    // frames and emptiness) to the end of the last hold, which does it once
    // for every page that ended steps meanwhile (a page's first step under
    // the hold still collects it, closing what was changed before): many steps over one frame
    // of many objects then walk the frame once instead of once a step. The
    // steps, their undo and their notices are as without a hold (each
    // step's end still lets the layers and keyframes record themselves
    // afresh in the next); a step that changes shapes is no step to hold
    // unless it closes its shapes' edits itself (CPicShape::CloseShapeEdit):
    // a shape is simplified, and its edit's undo record closed, only within
    // its own step.
    class UpdateHold {
    public:
        UpdateHold();
        ~UpdateHold();
        UpdateHold(const UpdateHold&) = delete;
        UpdateHold& operator=(const UpdateHold&) = delete;
    };
    bool HasType261() const { return m_type261; }
    void ClearType261() { m_type261 = false; }
    void SetSelectionChangedNotificationState() { m_selectionChangedPending = true; }
    void IncrementModTime();
    // Records the page's properties (symbol type, scale-9 grid,
    // transformation point, component flags, scene order) for undo.
    void SaveUndo() override;
    using CLibraryItem::SaveUndo;
    // What the stage view was editing when an undo item was recorded: 0 the
    // page's own properties; the others name how the edit context changed
    // (each kind's inverse is recorded when it is applied).
    using UndoContextCallback = int;
    void SaveUndoContext(CDocumentPage* editPage, CPicSymbol* symbol, UndoContextCallback kind);
    void SaveLibItemUndoContext(CDocumentPage* editPage, const CString& libraryPath, UndoContextCallback kind);
    // The kind recorded when an item of `kind` is applied.
    static UndoContextCallback InverseContextKind(UndoContextCallback kind);

    // Links of the document's scene or symbol list.
    CDocumentPage* GetNextPage() const { return m_nextPage; }
    CDocumentPage* GetPrevPage() const { return m_prevPage; }
    void SetNextPage(CDocumentPage* page) { m_nextPage = page; }
    void SetPrevPage(CDocumentPage* page) { m_prevPage = page; }

private:
    friend class CDocumentPageUndoItem;

    struct ViewMarks
    {
        CSketchView* view;
        int markStart = -2;
        int markEnd = 2;
        int loopStart = 0;
        int loopEnd = 0;
        int editFrame = 0;
    };
    ViewMarks& Marks(CSketchView* view);
    void SyncLibraryKind();

    int BeginDocTransaction(int type, const TransactionDescriptor& descriptor);
    void EndDocTransaction();
    void AbortDocTransaction(CException* e);
    void RecordStateBeforeStep();
    void DocUndo();
    void DocRedo();
    void CollectUpdate();
    void DeleteContent();
    // What symbol and component items read alike; `component` leaves the
    // page's stored grid and its modified mark.
    void ReadXKSItemAttributes(const wadr::CXKSDOMItem& item, const wadr::CKSReal& left, const wadr::CKSReal& top,
        const wadr::CKSReal& right, const wadr::CKSReal& bottom, unsigned lastModified, bool transformationPointSet,
        unsigned lastUniqueId, bool plyxComponent, bool spriteSubclass,
        const wadr::CXKFixedPointPoint& transformationPoint, bool component);
    void ReportLoadFailure();

    std::list<ViewMarks> m_marks;  // most recently used first
    CDocumentPage* m_nextPage = nullptr;
    CDocumentPage* m_prevPage = nullptr;
    CPicPage* m_content = nullptr;
    CString m_streamName;
    CString m_name;
    bool m_modified = false;
    bool m_needsUpdate = false;
    uint8_t m_pageType = kGraphic;
    uint32_t m_symbolNumber = 0;
    uint8_t m_hasXformPoint = 0;
    SPOINT m_xformPoint{0, 0};
    bool m_temporary = false;
    bool m_listedInLibrary = true;
    bool m_streamWritten = false;
    int32_t m_scale9 = 0;
    SRECT m_scale9Rect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    int32_t m_refCount = 0;
    int32_t m_center = -1;
    bool m_delayLoad = false;
    CString m_includeHref;
    bool m_modDatePending = false;
    bool m_contentDamaged = false;
    CString m_damageReason;
    // The user was told that the stored content could not be read; each
    // later attempt to read it again fails without a word, until a read
    // succeeds.
    bool m_damageTold = false;

    // Transaction state.
    int32_t m_depth = 0;
    int32_t m_transactionCount = 0;
    int m_currentEditType = 0;
    bool m_type261 = false;
    // Whether the document and this page were unmodified when the outermost
    // step began (recorded before the step marks them): a step that ends
    // empty is dropped and leaves them so.
    bool m_stepStateRecorded = false;
    bool m_documentCleanBeforeStep = false;
    bool m_pageCleanBeforeStep = false;
    CDocumentPage* m_deferredPage = nullptr;
    std::unique_ptr<TransactionDescriptor> m_deferredDescriptor;
    // The step this page's outermost edit records into: one no page has
    // open (a library step), which files it itself; null otherwise.
    CUndoTransaction* m_joinedStep = nullptr;
    TransactionDescriptor m_descriptor;
    time_t m_modTime;
    std::vector<time_t> m_undoTimes;
    std::vector<time_t> m_redoTimes;
    bool m_selectionChangedPending = false;

    CString m_templateName;
    CString m_templateVersion;
    uint32_t m_lastUniqueId = 0;
    uint32_t m_bindingId = 0;
    bool m_playing = false;
    bool m_plyxComponent = false;
    bool m_spriteSubclass = false;

    // Component definition and the fields of older records.
    CPropertySymbol m_propertySymbol;
    CString m_livePreviewFileName;
    // The shared bitmap of the timeline (GetBitmapObject).
    bool m_bitmapObjectStale = true;
    CPicBitmap* m_bitmapObject = nullptr;
    CString m_componentText;
    int8_t m_componentFlag = 0;
    int32_t m_componentMode = 0;
    CSmartClipMovie m_oldMovies[2];
    std::string m_dataBindingXml;
    CString m_dataBindingFile;
    CPicPage* m_previousCollectingPage = nullptr;
    bool m_collecting = false;
    JSLinkSlot m_jsPageLink;
public:
    // Adds a path (twips) to a shape as the drawing tools do: through a
    // scratch shape over the bounds, with the stroke (none for null) and,
    // when given, the fill of the path's closed areas, merged into the
    // target with mode 3.
    static void CreatePath(SHAPE* target, SRECT& bounds, PATH& path, SHAPE_LINE* line, SHAPE_FILL* fill);

    // ----- The instances of this symbol. Every instance holds a reference
    // on the page; instances on the same enclosing page stay next to each
    // other in the list.
    void AddSymbolRef(CPicSymbol* instance);
    // Nothing for an instance not in the list.
    void RemoveSymbolRef(CPicSymbol* instance);
    CPicSymbol* GetFirstInstance() const { return m_firstInstance; }
    // Tells the live stage that every instance changed and invalidates it,
    // then the instances of every symbol holding one of them.
    void UpdateInstancesOnStage(bool keep);
    // A new instance of this symbol, attached but not placed, of the
    // symbol's kind (a button's or movie clip's instance is one too); null
    // for a page of type 3.
    CPicSymbol* MakeInstance();
    // A copy of the scene under a new name, in `target` (null: the
    // source's document, right after the source), made through an in-memory
    // page document as one undoable step. Null when the copy could not be
    // written or read back (a scene made by then stays). Symbols are not
    // duplicated here yet: their copy travels with the paste context's
    // symbol reading, which is still to come; they answer null.
    static CDocumentPage* MakeDuplicate(CDocumentPage* source, const CString& name, CDocumentModel* target, int mode);
    // Every instance comes to show `item` (a symbol page), one transaction
    // on each page that holds instances; false when `item` is no symbol
    // page, is this page, or holds this symbol. A compiled clip item takes
    // the instances through ReplaceInstancesByCompiledClip.
    bool ReplaceAllInstances(CLibraryItem* item);
    // Each instance gives way to a new instance of the compiled clip item at
    // its place in its parent, with its matrix, one transaction per page;
    // stops at the first instance the item cannot make. False when nothing
    // was replaced.
    bool ReplaceInstancesByCompiledClip(CSwfPage* clip);
    // Removes every instance from the page holding it (one transaction per
    // page with undoable, none on screens); false without instances.
    bool DeleteAllInstances(bool undoable);

private:
    CPicSymbol* m_firstInstance = nullptr;
    bool m_openedForEditing = false;
};
