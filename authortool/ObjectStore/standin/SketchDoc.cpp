/*
 * Runs the document's lifetime work: visitor dispatch, freeing of undo history and removed
 * objects, page content and a few look-ups. FreeTransactions trims the undo and redo lists, then
 * DeletePendingObjects destroys what edits had set aside. Both steps depend on shared statics: the
 * open transaction in CUndoTransaction::theUndo and the delete context in CPicObj::sDeleteContext.
 */
#include "ObjectStore/standin/SketchDoc.h"

#include "ObjectStore/PersistentData.h"
#include "ObjectStore/standin/MediaSound.h"

#include <string_view>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/standin/Undo.h"

IMPLEMENT_DYNAMIC(CDocument, CObject)
IMPLEMENT_DYNAMIC(CSketchDoc, CDocument)

void CDocument::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCDocument(this);
}

void CDocument::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCDocument(this);
}

CSketchDoc::CSketchDoc(int type) : m_type(type)
{
}

CSketchDoc::~CSketchDoc()
{
    // Cleared before the history goes, so the shared pointer does not outlive this document;
    // another document's open transaction is left alone.
    if (CUndoTransaction::theUndo && CUndoTransaction::theUndo->GetDocument() == this)
        CUndoTransaction::theUndo = nullptr;
    FreeTransactions(0);
    delete m_persistentData;
}

void CSketchDoc::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCSketchDoc(this);
}

void CSketchDoc::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCSketchDoc(this);
}

void CSketchDoc::FreeTransactions(int count)
{
    DeleteTransactions(m_undo, count);
    DeleteTransactions(m_redo, 0);
    // With a transaction open, a count of 5 stops here and keeps the pending objects, while a
    // count of 0 goes on to delete them, which the destructor relies on.
    if (CUndoTransaction::theUndo && count != 0)
        return;
    DeletePendingObjects();
}

void CSketchDoc::DeletePendingObjects()
{
    CSketchDoc* previous = CPicObj::sDeleteContext;
    CPicObj::sDeleteContext = this;
    // An object deleted with an ancestor leaves the list by itself, so the
    // list is taken one object at a time.
    while (!m_pendingDeletions.empty()) {
        CPicObj* object = m_pendingDeletions.front();
        // Taken off the list before the delete, because the destructor may change the list itself.
        m_pendingDeletions.erase(m_pendingDeletions.begin());
        delete object;
    }
    CPicObj::sDeleteContext = previous;
}

void CSketchDoc::ReadPage(CDocumentPage* page)
{
    page->FreeContents();
    auto* content = new CPicPage;
    page->SetContent(content);
    page->SetModified(false);
}

void CSketchDoc::WritePage(CDocumentPage* page)
{
    page->SetModified(false);
}

int CSketchDoc::GetPublishProfileInt(const char16_t* section, const char16_t* key, int def) const
{
    if (std::u16string_view(section) == std::u16string_view(u"Vector") &&
        std::u16string_view(key) == std::u16string_view(u"Invisible Layer"))
        return m_invisibleLayer;
    return def;
}

CDocumentPage* CSketchDoc::GetUndoContext() const
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (open && open->GetDocument() == this && open->GetPage())
        return open->GetPage();
    return m_firstPage;
}

CMediaSound* CSketchDoc::FindSound(uint16_t id) const
{
    // The first match wins if two sounds share an id.
    for (CMediaSound* sound : m_sounds)
        if (sound->GetMediaID() == id)
            return sound;
    return nullptr;
}

void CSketchDoc::SetPersistentData(CPersistentData* data)
{
    // Setting the block that is already held must not delete it.
    if (data != m_persistentData)
        delete m_persistentData;
    m_persistentData = data;
}
