// Stand-in for the drawing document of the document layer, holding what the
// object tree uses: the save version, the undo and redo lists, the
// pending-deletion list, the update-collection switch, the live stage and the
// tab-order mode. The document layer replaces this header's content; callers
// keep including it.
#pragma once

#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/standin/StagePlayer.h"
#include "ksadocmodel/src/Visitor.h"

class CUndoTransaction;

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

    CStagePlayerManager& GetStagePlayerManager() { return m_stagePlayerManager; }
    // The live stage player; null when the document has none.
    CStagePlayer* GetStagePlayer() const { return m_stagePlayer; }
    void SetStagePlayer(CStagePlayer* player) { m_stagePlayer = player; }

    int GetTabOrderMode() const { return m_tabOrderMode; }
    void SetTabOrderMode(int mode) { m_tabOrderMode = mode; }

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
};
