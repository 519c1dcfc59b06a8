/*
 * Answers the live stage's questions about a document by passing them on to the document and its
 * objects, with null objects accepted throughout. SketchDocStagePlayerManager joins these answers
 * to the player manager and clears the pages' display objects when a player goes. GiveLiveStage
 * creates that manager and hands it to the document.
 */
#include "Stage/LiveStageDocument.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "Stage/ViewStage.h"

SRECT SketchDocLiveStage::PaperBounds()
{
    return m_doc.PaperBounds();
}

int SketchDocLiveStage::DrawMode()
{
    return m_doc.GetDrawMode();
}

double SketchDocLiveStage::FieldOfView()
{
    return m_doc.GetViewAngle3D();
}

SPOINT SketchDocLiveStage::VanishingPoint()
{
    return m_doc.GetVanishingPoint();
}

bool SketchDocLiveStage::UndoModeIsDocLevel()
{
    return m_doc.UndoModeIsDocLevel();
}

int SketchDocLiveStage::ActionScriptVersion()
{
    return m_doc.GetASVersion();
}

// Only numbers above 0 count, so the -1 set by ForgetIdentifier means the object is not on the
// stage.
bool SketchDocLiveStage::HasStagePresence(CPicObj* object)
{
    return object && object->GetStagePlayerId() > 0;
}

CPicObj* SketchDocLiveStage::Parent(CPicObj* object)
{
    return object ? object->GetParent() : nullptr;
}

std::vector<CPicObj*> SketchDocLiveStage::Children(CPicObj* object)
{
    std::vector<CPicObj*> children;
    for (CPicObj* child = object ? object->GetFirstChild() : nullptr; child; child = child->GetNext())
        children.push_back(child);
    return children;
}

bool SketchDocLiveStage::IsLayer(CPicObj* object)
{
    return object && object->IsPicLayer();
}

CDocumentPage* SketchDocLiveStage::OwnerPage(CPicObj* object)
{
    return object ? object->OwnerPage() : nullptr;
}

bool SketchDocLiveStage::UpdateSelf(CPicObj* object, CStagePlayer* player)
{
    // A null object counts as updated.
    return !object || object->UpdateSelf(player);
}

void SketchDocLiveStage::RedrawLayer(CPicObj* layer)
{
    // Redraws the layer's direct children; the layer itself is not invalidated.
    for (CPicObj* child = layer ? layer->GetFirstChild() : nullptr; child; child = child->GetNext())
        child->Invalidate(CPicObj::kInvalidateSelf);
}

void SketchDocLiveStage::RedrawSymbolInstances(CDocumentPage* symbol)
{
    for (CPicSymbol* instance = symbol ? symbol->GetFirstInstance() : nullptr; instance;
         instance = instance->m_nextInstance)
        instance->Invalidate(CPicObj::kInvalidateSelf);
}

bool SketchDocLiveStage::StageHitTest(CPicObj* object, const SPOINT& point)
{
    StageDisplayObject* display = object ? object->ActiveObjectForView(nullptr) : nullptr;
    if (!display)
        return false;
    SPOINT at = point;
    // The point is adjusted for in-place editing only when the display has a view, a CStagePlayer
    // and a stage for that view; otherwise it is tested as given.
    if (CStagePlayerView* view = display->View())
        if (auto* player = dynamic_cast<CStagePlayer*>(display->Player()))
            if (const ViewStage* stage = player->ViewStageOf(view))
                stage->AdjustPointForInPlaceEditMatrix(at);
    return display->HitTest(at);
}

void SketchDocLiveStage::ForgetIdentifier(CPicObj* object)
{
    if (object)
        object->SetStagePlayerId(-1);
}

// The live stage is a base class listed first, so it exists before CStagePlayerManager receives
// its pointer, and it is destroyed after the manager. Swapping the bases would pass on a pointer
// not yet set.
SketchDocStagePlayerManager::SketchDocStagePlayerManager(CSketchDoc& doc)
    : std::unique_ptr<SketchDocLiveStage>(std::make_unique<SketchDocLiveStage>(doc)),
      CStagePlayerManager(get(), get())
{
    // When the player goes, the loaded pages forget the display objects it
    // made (a document being destroyed has freed its pages already).
    releasePages = [&doc](CStagePlayer* player) {
        // Tested by address before anything in the document is read, since this may run while the
        // document is being destroyed.
        if (!IsLiveDocumentModel(&doc))
            return;
        for (CDocumentPage* first : {doc.GetFirstPage(), doc.GetFirstSymbol()})
            for (CDocumentPage* page = first; page; page = page->GetNextPage())
                if (CPicPage* content = page->GetContent())
                    content->ReleaseStagePlayerDisplayObjs(player);
    };
}

SketchDocStagePlayerManager& GiveLiveStage(CSketchDoc& doc)
{
    auto manager = std::make_unique<SketchDocStagePlayerManager>(doc);
    // Taken before the move empties `manager`; the document then holds the object, and the
    // reference is good only while it does.
    SketchDocStagePlayerManager& result = *manager;
    doc.SetStagePlayerManager(std::move(manager));
    return result;
}
