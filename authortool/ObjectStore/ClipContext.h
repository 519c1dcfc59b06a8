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
// This is the least the clipboard needs: conflicts between the pasted and
// the existing items are settled by keeping the existing item (the item of
// the same library path is used instead of the pasted one), without asking.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CArchive;
class CDocumentModel;
class CDocumentPage;
class CFontElem;
class CLibraryDragContainer;
class CLibraryItem;
class CMediaElem;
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
    // being edited, or null); it becomes current.
    CClipContext(CDocumentModel* destDoc, CDocumentPage* destPage);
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

    // Records the destination's items and the source's, and gives each
    // source item its destination path; false when the paste must not go on
    // (no documents, an older clipboard version, or the pasted items would
    // put the symbol being edited inside itself).
    bool PreFlightPaste(CDocumentModel* source);
    // Makes the source's folders in the destination library (folders of the
    // same path are used as they are).
    void ReadFolders(CDocumentModel* source);
    // Records the items the paste added as one undoable library step and
    // gives colliding names a generated one. Always true.
    bool PostFlightPaste();

    // The destination item that stands for a source item, or null.
    CLibraryItem* GetItem(const TLibraryItemID& sourceID) const;
    // Whether the document's publish settings cannot hold rich text.
    static bool VeldsparVersionCheck(CDocumentModel* doc, bool unused);

    // The media item the paste uses for `media` of the source document;
    // null when the paste has none yet.
    virtual CMediaElem* GetItem(CMediaElem* media);
    // Takes a media item the paste has not met over into the destination
    // (or uses the destination's item of the same path); the item the paste
    // now has, or null.
    virtual CMediaElem* ReadMedia(CMediaElem* media);
    // A media item reference in the paste archive. Reading answers the
    // pasted item holding one use, or null. Without a paste form of its
    // own a context writes and reads nothing.
    virtual void WriteMediaReference(CArchive& ar, CMediaElem* media) {}
    virtual CMediaElem* ReadMediaReference(CArchive& ar) { return nullptr; }

    // Symbol pages: the page the paste already brought over for `page`, or
    // null; and the page the destination uses for `page` from now on (the
    // page itself, taken over, or the destination's symbol of the same
    // path; null when none could be had).
    virtual CDocumentPage* GetSymbol(CDocumentPage* page);
    virtual CDocumentPage* ReadSymbol(CDocumentPage* page);

    // Font items: the item the destination uses for `font` of the source
    // document from now on (the item itself, taken over with a font id of
    // the destination, or the destination's font item of the same path);
    // null for none or a deleted item.
    virtual CFontElem* ReadFont(CFontElem* font);
    // A font item reference in the paste archive; without a paste form of
    // its own a context writes and reads nothing.
    virtual void WriteFont(CArchive& ar, CFontElem* font) {}
    virtual CFontElem* ReadFont(CArchive& ar) { return nullptr; }

    CSketchDoc* GetDestDocument() const { return m_pDestDoc; }
    CDocumentModel* GetDestModel() const { return m_pDestModel; }
    CDocumentPage* GetDestPage() const { return m_pDestPage; }
    int GetConflictMode() const { return m_conflictMode; }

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
    // Where a source item lands: the destination's item of its path when
    // there is one (kept instead of the pasted one), else null.
    CLibraryItem* FindExisting(CLibraryItem* sourceItem) const;
    // Whether the destination's settings can hold the pasted components
    // (shows the refusal when not).
    bool ComponentVersionCheck(CDocumentModel* source) const;
    // The destination folder for a source item's parent.
    void PlaceTakenItem(CLibraryItem* item);

    std::map<Key, CLibraryItem*> m_itemMap;
    CSketchDoc* m_pDestDoc = nullptr;
    CDocumentModel* m_pDestModel = nullptr;  // m_pDestDoc's model
    CDocumentPage* m_pDestPage = nullptr;
    CDocumentModel* m_pSourceDoc = nullptr;
    bool m_bAnswerPreset = false;
    int m_conflictMode = kKeepExisting;
    std::vector<CLibraryItem*> m_itemsBefore;
    std::unique_ptr<TVectorOfLibraryItemRefs> m_sourceRefs;
    // Source folder identifier -> destination folder identifier.
    std::map<Key, Key> m_folderMap;
    bool m_bUndoSaved = false;
    bool m_bSavedUndoDisabled = false;
    CUndoTransaction* m_pSavedUndo = nullptr;
};

inline CClipContext* theClipContext = nullptr;

// A media item reference in a binary record: through the current paste
// while there is one, else the item's media number (0 for none).
void WriteRecordMediaReference(CArchive& ar, CMediaElem* media);
// Reads what WriteRecordMediaReference wrote: the paste's item (the paste
// holds a use of it; one `isKind` refuses is released), or the item `find`
// gives for the number in the archive's document, with a use added. Null
// when there is no such item.
CMediaElem* ReadRecordMediaReference(CArchive& ar, bool (*isKind)(CMediaElem* media),
                                     CMediaElem* (*find)(CDocumentModel* doc, uint16_t number));
