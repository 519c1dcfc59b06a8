// The page lists of a drawing document: the first scene and symbol page of
// its two lists, the current scene and the numbers new scenes and symbols
// are named with. CSketchDoc derives from CSketchDocPages; code that only
// walks or sets these includes this header and uses PagesOf, without the
// whole document class. Adding pages is CSketchDoc's, reached here; moving
// and deleting pages stay on CSketchDoc.
// A part of the document model (DocumentModel.h), which the object tree
// reaches; PagesOf (AppFramework/SketchDocPages.h) reaches it from the
// application's document.
#pragma once

#include <cstdint>

class CDocumentPage;

class CSketchDocPages
{
public:
    CDocumentPage* GetFirstPage() const { return m_firstPage; }
    void SetFirstPage(CDocumentPage* page) { m_firstPage = page; }
    CDocumentPage* GetFirstSymbol() const { return m_firstSymbol; }
    void SetFirstSymbol(CDocumentPage* page) { m_firstSymbol = page; }
    CDocumentPage* GetCurrentPage() const { return m_currentPage; }
    void SetCurrentPage(CDocumentPage* page) { m_currentPage = page; }
    uint16_t& NextSceneNumber() { return m_nextScene; }
    uint16_t& NextSymbolNumber() { return m_nextSymbol; }
    // The scene at `index` counting scenes outside the trash; null past the end.
    CDocumentPage* GetPageFromIndex(int index) const;
    // Inserts the scene after `after` (at the head for null).
    virtual void AddPage(CDocumentPage* page, CDocumentPage* after) = 0;
    // Inserts the symbol page after `after` (at the head for null) and adds
    // it to the library; with `notify`, refreshes the library, marks the
    // document modified and tells the page listeners.
    virtual void AddSymbol(CDocumentPage* page, CDocumentPage* after, bool notify) = 0;
    // A page keeps its content when its last user releases it (the
    // default); otherwise the release flushes it.
    bool KeepPagesLoaded() const { return m_keepLoaded; }
    void SetKeepPagesLoaded(bool keep) { m_keepLoaded = keep; }
    // The list of scenes changed (a scene was added where the stage shows
    // it) since the flag was last cleared by whoever lists the scenes.
    bool GetScenesChanged() const { return m_scenesChanged; }
    void SetScenesChanged(bool changed) { m_scenesChanged = changed; }

protected:
    CSketchDocPages() = default;
    ~CSketchDocPages() = default;
    CSketchDocPages(const CSketchDocPages&) = delete;
    CSketchDocPages& operator=(const CSketchDocPages&) = delete;

    CDocumentPage* m_firstPage = nullptr;
    bool m_scenesChanged = false;
    CDocumentPage* m_currentPage = nullptr;
    uint16_t m_nextScene = 1;
    CDocumentPage* m_firstSymbol = nullptr;
    uint16_t m_nextSymbol = 1;
    bool m_keepLoaded = true;
};
