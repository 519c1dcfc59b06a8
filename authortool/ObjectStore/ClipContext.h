// The paste context: the short-lived object through which library content
// coming from another document (the clipboard document of a paste, the
// working copy of a duplication) is merged into a destination document.
// While it exists it is the current one (theClipContext); objects being
// transferred ask it, from their SwapMedia, for the destination item of
// each library item they use.
//
// The steps of a paste: remember theClipContext and clear it; make the
// context (it becomes current); SaveAndDisableUndoState; read the source
// document; PreFlightPaste (false: nothing changed, the paste ends);
// ReadFolders; move the objects (their SwapMedia reaches GetItem,
// GetSymbol, ReadMedia and ReadSymbol); RestoreSavedUndoState;
// PostFlightPaste, which records the new library items as one undoable
// step; then put the remembered context back.
//
// Conflicts between pasted and existing items are found once per paste by
// the pre-flight and settled in one mode for the whole paste: replace the
// existing items, keep them (the pasted ones are not taken over), or keep
// both and file the pasted ones under new identifiers in the duplicate
// items folder. The document's paste-conflict preset, or a caller, may
// settle the mode beforehand; otherwise the user is asked when a conflict
// is found.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mivrel/Exceptions.h"
#include "mivrel/String.h"
#include "mivrel/Time.h"

class CArchive;
class CDocumentModel;
class CDocumentPage;
class CFontElem;
class CLibraryDragContainer;
class CLibraryFolder;
class TVectorOfLibraryFolders;
class CLibraryItem;
class CLibraryItemRef;
class CMediaElem;
class CPicObj;
class CSketchDoc;
class CUndoTransaction;
class TLibraryItemID;
class TVectorOfLibraryItemRefs;

class CClipContext
{
public:
    enum ConflictMode
    {
        kReplaceExisting = 0,
        kKeepExisting = 1,
        kDuplicateToFolder = 2,
    };
    static constexpr int kKSA5ClipboardVersion = 5;
    static constexpr int kKestoCurrentClipboardVersion = 11;

    // A context without destination that answers only its hooks; it is not
    // made current.
    CClipContext();
    // The context of a paste into `destDoc` (into the symbol `destPage`
    // being edited, or null); it becomes current. The document's
    // paste-conflict preset (1 replace, 2 keep, 3 duplicates into the
    // folder) settles the mode without asking.
    CClipContext(CDocumentModel* destDoc, CDocumentPage* destPage);
    // The context of the transfer data written to or read from `archive`
    // (the update of a symbol from another document): its destination is
    // the archive's document, it has no preset; it becomes current.
    CClipContext(CArchive& archive, CDocumentPage* destPage);
    // Puts a saved undo state back and stops being current when it is.
    virtual ~CClipContext();
    CClipContext(const CClipContext&) = delete;
    CClipContext& operator=(const CClipContext&) = delete;

    // Saves the recording transaction and the undo switch and turns undo
    // off; a second call keeps the first saved state. Restore puts them
    // back once.
    void SaveAndDisableUndoState();
    void RestoreSavedUndoState();
    // Whether the paste asks about conflicts and whether it replaces.
    void ShowConflictDialog(bool ask, bool replace);
    // A mode settled beforehand: nothing is asked.
    void SetAnswer(int mode)
    {
        m_bAnswerPreset = true;
        m_conflictMode = mode;
    }

    // Records the destination's items and the source's: the highest player
    // and script versions the pasted components demand, and whether one of
    // them needs ActionScript 1 or 2.
    void SetupContext(CDocumentModel* source, int& minPlayerVersion, int& minScriptVersion,
                      bool& hasScript2Components);
    // Whether the destination's publish settings can hold the pasted
    // components; shows the refusal when not. No demand reads nothing.
    bool ComponentVersionCheck(int minPlayerVersion, int minScriptVersion, bool hasScript2Components);
    // Whether the document's publish settings cannot hold rich text.
    static bool VeldsparVersionCheck(CDocumentModel* doc, bool unused);

    // Gives each source item its destination path and folder, finds the
    // conflicts with the destination's items and settles the mode (asking
    // once when needed). False when the paste must not go on: no documents,
    // an older clipboard version, a component the destination cannot hold,
    // a dismissed question, or the pasted items would put the symbol being
    // edited inside itself. Nothing of the destination changes before.
    bool PreFlightPaste(CDocumentModel* source);
    // The same from transfer data (the demanded player and script versions
    // as the clipboard version has them, then the library references): the
    // items are matched by identifier, then by path; two answers only; an
    // existing screen of the same name refuses with the screen message.
    // Archive errors pass through.
    bool PreFlightPaste(CArchive& archive);
    // Merges the source's folders into the destination library: folders of
    // the same path (A-Z folded) are used, the others made; consumes the
    // source's folder list.
    void ReadFolders(CDocumentModel* source);
    // The same for the folder list of transfer data, read from the archive
    // and destroyed afterwards.
    void ReadFolders(CArchive& archive);
    // Records the items the paste added as one undoable library step
    // (folders first) and gives colliding names a generated one. Always
    // true.
    bool PostFlightPaste();
    bool PostFlightPaste(CArchive& archive);

    // Makes sure the destination has the folder `parentID` names, building
    // the folder chain of its source path where it is missing.
    void CorrectDestinationParentID(TLibraryItemID& parentID, CDocumentModel* source);
    // The duplicate items folder at the destination's library root (made
    // when missing); the null identifier when it cannot be had.
    TLibraryItemID GetDuplicateItemsFolderID();
    static void GetDuplicateItemsFolderName(CDocumentModel* doc, CString& name);

    // The destination item that stands for a source item, or null.
    CLibraryItem* GetItem(const TLibraryItemID& sourceID) const;

    // The media item the paste uses for `media` of the source document;
    // null when the paste has none yet.
    virtual CMediaElem* GetItem(CMediaElem* media);
    // The media item the destination uses for `media` from now on: an
    // existing one, or `media` taken over (replacing an existing item, or
    // filed in the duplicate items folder, as the mode says); null for none.
    virtual CMediaElem* ReadMedia(CMediaElem* media);
    // A media item reference in the paste archive. Reading answers the
    // pasted item holding one use, or null. Without a paste form of its
    // own a context writes and reads nothing.
    virtual void WriteMediaReference(CArchive& ar, CMediaElem* media) {}
    virtual CMediaElem* ReadMediaReference(CArchive& ar) { return nullptr; }

    // Symbol pages: the page the paste already brought over for `page`, or
    // null; and the page the destination uses for `page` from now on (an
    // existing one, or the page itself taken over, as the mode says; null
    // when none could be had). A page that would hold the symbol being
    // edited is refused: the cycle message, then CArchiveCycleException.
    virtual CDocumentPage* GetSymbol(CDocumentPage* page);
    virtual CDocumentPage* ReadSymbol(CDocumentPage* page);

    // Font items: the item the destination uses for `font` from now on;
    // null for none or a deleted item. Every call decides anew.
    virtual CFontElem* ReadFont(CFontElem* font);
    // A font item reference in the paste archive; without a paste form of
    // its own a context writes and reads nothing.
    virtual void WriteFont(CArchive& ar, CFontElem* font) {}
    virtual CFontElem* ReadFont(CArchive& ar) { return nullptr; }

    CSketchDoc* GetDestDocument() const { return m_pDestDoc; }
    CDocumentModel* GetDestModel() const { return m_pDestModel; }
    CDocumentPage* GetDestPage() const { return m_pDestPage; }
    int GetConflictMode() const { return m_conflictMode; }
    bool HasAnswerPreset() const { return m_bAnswerPreset; }
    const TVectorOfLibraryItemRefs* GetSourceRefs() const { return m_sourceRefs.get(); }

    // The library drag being written, null otherwise.
    static inline CLibraryDragContainer* s_LibraryDragContainer = nullptr;

    int m_clipboardVersion = kKestoCurrentClipboardVersion;
    bool m_bComponentMode = false;
    bool m_bFromComponentsPanel = false;
    bool m_bRefreshScriptObjects = false;
    // The folder the pasted top-level items go into: its identifier's two
    // parts (the library root by default).
    std::pair<uint64_t, uint32_t> m_destParentID{0, 0};

private:
    using Key = std::pair<uint64_t, uint32_t>;
    static Key KeyOf(const TLibraryItemID& id);
    static Key KeyOf(const CLibraryItem* item);
    TLibraryItemID DestParent() const;
    void SetDestParent(const TLibraryItemID& id);
    // The base of destination paths: the paste's folder path and "/", or
    // empty for the library root.
    CString BasePath() const;
    // Where a source item goes: its reference's destination path, parent
    // and time (a reference made on the spot when the paste has none).
    void DestinationOf(CLibraryItem* item, CString& path, TLibraryItemID& parent, CTime& time) const;
    // Hands the replaced item's uses over to `by` and moves it out of the
    // library, recorded for undo.
    void Replace(CLibraryItem* replaced, CLibraryItem* by);
    // The destination's items by folded library path and by identifier,
    // made once per paste (items taken over are added as they come).
    // A folder pasted into itself: the references that name the paste's
    // folder take a fresh identifier (outside component mode).
    void RenumberPasteFolder();
    // Gives the reference its destination path and parent; `same` is the
    // destination's item that is the same as the pasted one, or null.
    void SetDestination(CLibraryItemRef* ref, CLibraryItem* same, const CString& base);
    // The folder merge of both forms over the pasted folders (which the
    // callers destroy afterwards).
    void MergeFolders(TVectorOfLibraryFolders& sourceFolders);
    void IndexDestination();
    void IndexItem(CLibraryItem* item);
    std::vector<CLibraryItem*> WithPath(const CString& path);
    std::vector<CLibraryItem*> WithID(const TLibraryItemID& id);

    std::map<Key, CLibraryItem*> m_itemMap;
    // The kinds of destination items the searches see (the archive form's
    // also see screens and symbols in the trash).
    int m_indexKinds = 1 | 2 | 4 | 8;
    CSketchDoc* m_pDestDoc = nullptr;
    CDocumentModel* m_pDestModel = nullptr;  // m_pDestDoc's model
    CDocumentPage* m_pDestPage = nullptr;
    bool m_bAnswerPreset = false;
    int m_conflictMode = kKeepExisting;
    std::pair<uint64_t, uint32_t> m_renumberedParentID{0, 0xFFFFFFFFu};
    std::vector<CLibraryItem*> m_itemsBefore;
    std::multimap<std::u16string, CLibraryItem*> m_byPath;
    std::multimap<Key, CLibraryItem*> m_byID;
    CDocumentPage* m_pLastSymbol = nullptr;
    CMediaElem* m_pLastMedia = nullptr;
    std::unique_ptr<TVectorOfLibraryItemRefs> m_sourceRefs;
    bool m_bUndoSaved = false;
    bool m_bSavedUndoDisabled = false;
    CUndoTransaction* m_pSavedUndo = nullptr;
};

inline CClipContext* theClipContext = nullptr;
// A copy to the clipboard is being written: the copy command sets it for
// the length of the write and object writers read it (the folder binding
// names it CKestoXKSHandler::m_performingCopyToClipboardOperation).
inline bool g_writingClipboardCopy = false;

// A media item reference in a binary record: through the current paste
// while there is one, else the item's media number (0 for none).
void WriteRecordMediaReference(CArchive& ar, CMediaElem* media);
// Reads what WriteRecordMediaReference wrote: the paste's item (the paste
// holds a use of it; one `isKind` refuses is released), or the item `find`
// gives for the number in the archive's document, with a use added. Null
// when there is no such item.
CMediaElem* ReadRecordMediaReference(CArchive& ar, bool (*isKind)(CMediaElem* media),
                                     CMediaElem* (*find)(CDocumentModel* doc, uint16_t number));

// A paste refused because it would put a symbol inside itself.
class CArchiveCycleException : public CArchiveException
{
    DECLARE_SERIAL(CArchiveCycleException)
public:
    CArchiveCycleException() : CArchiveException(genericException) {}
};

// Whether placing the object into the page would put a symbol inside
// itself; false for a null object.
bool CheckCycle(CPicObj* object, CDocumentPage* page);
// Shows "You cannot place a symbol inside itself."
void ShowCycleMessage();
// Shows nothing: throws the cycle refusal.
[[noreturn]] void ThrowCycleException();

// Keeps the current paste context and the undo switch across a paste: a
// transfer that throws leaves neither a context that is gone nor undo off.
class SavedPasteState
{
public:
    SavedPasteState();
    ~SavedPasteState();
    SavedPasteState(const SavedPasteState&) = delete;
    SavedPasteState& operator=(const SavedPasteState&) = delete;

private:
    CClipContext* m_context;
    CUndoTransaction* m_undo;
    bool m_disabled;
};

// The source link of a library item (the file of the symbol it came from):
// made relative to `documentPath`, and its auto-update flag.
namespace pastelinks {
void MakeSourceFileRelative(CLibraryItem* item, const CString& documentPath);
signed char GetAutoUpdate(CLibraryItem* item);
void SetAutoUpdate(CLibraryItem* item, signed char autoUpdate);
}  // namespace pastelinks
