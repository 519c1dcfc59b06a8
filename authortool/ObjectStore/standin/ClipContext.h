// Stand-in for the paste context of the clipboard: while a paste from
// another document is prepared or read, theClipContext points at it;
// otherwise it is null. The clipboard subsystem replaces this header's
// content; callers keep including it.
#pragma once

class CArchive;
class CDocumentPage;
class CLibraryDragContainer;
class CMediaElem;

// What a pasted object asks of the paste context about the media items and
// symbol pages it refers to.
class CClipContext
{
public:
    virtual ~CClipContext() = default;
    // The media item the paste uses for the library item of `media` in the
    // document copied from; null when the paste has none yet.
    virtual CMediaElem* GetItem(CMediaElem* media) = 0;
    // Takes a media item the paste has not met over into the paste (it
    // leaves its old library); the item the paste now has, or null.
    virtual CMediaElem* ReadMedia(CMediaElem* media) = 0;
    // A media item reference in the paste archive. Reading answers the
    // pasted item holding one use, or null. Without a paste form of its
    // own a context writes and reads nothing.
    virtual void WriteMediaReference(CArchive& ar, CMediaElem* media) {}
    virtual CMediaElem* ReadMediaReference(CArchive& ar) { return nullptr; }

    // Symbol pages: the page the paste already brought over for `page`, or
    // null; and the page read into the target document for `page` (null
    // when none could be made).
    virtual CDocumentPage* GetSymbol(CDocumentPage* page) { return nullptr; }
    virtual CDocumentPage* ReadSymbol(CDocumentPage* page) { return nullptr; }

    // The library drag being written, null otherwise.
    static inline CLibraryDragContainer* s_LibraryDragContainer = nullptr;
};

inline CClipContext* theClipContext = nullptr;
