// The live stage of a drawing document: the player manager a CSketchDoc
// owns, with what the live stage asks of the document (its stage size,
// drawing mode, 3D view, undo mode and script version) and of the document's
// objects (their tree, their pages and their refreshes).
#pragma once

#include <memory>

#include "LiveStage/LiveStageManager.h"

class CSketchDoc;

// What the live stage reads of a CSketchDoc and of its objects.
class SketchDocLiveStage : public LiveStageDocument, public StageObjectTree {
public:
    explicit SketchDocLiveStage(CSketchDoc& doc) : m_doc(doc) {}

    SRECT PaperBounds() override;
    int DrawMode() override;
    double FieldOfView() override;
    SPOINT VanishingPoint() override;
    bool UndoModeIsDocLevel() override;
    int ActionScriptVersion() override;
    // After an abort the document's live stage stays off.
    void SetPlayerAborted(bool aborted) override { m_aborted = aborted; }
    bool PlayerAborted() const { return m_aborted; }

    // Objects with a stage identifier have display objects on the stage.
    bool HasStagePresence(CPicObj* object) override;
    CPicObj* Parent(CPicObj* object) override;
    std::vector<CPicObj*> Children(CPicObj* object) override;
    bool IsLayer(CPicObj* object) override;
    CDocumentPage* OwnerPage(CPicObj* object) override;
    bool UpdateSelf(CPicObj* object, CStagePlayer* player) override;
    void RedrawLayer(CPicObj* layer) override;
    void RedrawSymbolInstances(CDocumentPage* symbol) override;
    void ForgetIdentifier(CPicObj* object) override;
    // The object's active display object tests the point (moved into the
    // in-place editing level's space of its view first); false without one.
    bool StageHitTest(CPicObj* object, const SPOINT& point) override;

private:
    CSketchDoc& m_doc;
    bool m_aborted = false;
};

// The player manager of a CSketchDoc together with the document's side.
class SketchDocStagePlayerManager : private std::unique_ptr<SketchDocLiveStage>, public CStagePlayerManager {
public:
    explicit SketchDocStagePlayerManager(CSketchDoc& doc);
    SketchDocLiveStage& Document() { return **this; }
};

// Gives the document its live stage manager (the document owns it).
SketchDocStagePlayerManager& GiveLiveStage(CSketchDoc& doc);
