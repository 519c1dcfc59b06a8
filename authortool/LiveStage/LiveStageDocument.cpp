#include "LiveStage/LiveStageDocument.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "LiveStage/ViewStage.h"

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
    if (!object)
        return true;
    const bool done = object->UpdateSelf(player);
    // An instance brings its display objects up to date (filters, colour
    // effect, matrix, blend mode) when it is drawn again: its layer draws
    // again, forced.
    if (done && object->IsPicSymbol() && object->HasStagePresence())
        if (CPicLayer* layer = object->OwnerLayer())
            layer->stageRedraw(true);
    // Any other key object of a classic tween, shown at an in-between, is
    // placed there again: its own update puts it back at its keyframe's
    // place. A group held for its own edit stays there, as the view edits
    // and the renderer draws it.
    if (done && !object->IsPicSymbol() && object->HasStagePresence())
        if (CPicFrame* span = object->GetParent() ? object->GetParent()->GetCPicFramePtr() : nullptr;
            span && span->GetSpanType() == CPicFrame::kClassicTween && span->GetKeyObject() == object)
            for (const auto& [parent, d] : span->StageDisplays()) {
                if (!d || d->FrameNumber() <= 0)
                    continue;
                const StageDisplayObject* shown = object->DisplayObjectUnder(d->Atom());
                if (!shown)
                    shown = object->DisplayObjectUnder(d->contentSprite());
                if (shown && !(shown->Flags() & StageDisplayObject::kHiddenForInPlaceEdit))
                    span->ApplyBetweenToKeyObject(d, player);
            }
    return done;
}

void SketchDocLiveStage::RedrawLayer(CPicObj* layer)
{
    // Every display object of the layer drawn again, forced, with the state
    // it was last drawn with.
    if (auto* own = dynamic_cast<CPicLayer*>(layer))
        own->stageRedraw(true);
}

void SketchDocLiveStage::RedrawSymbolInstances(CDocumentPage* symbol)
{
    // The layers holding instances on the stage draw again, forced, each
    // once; the others are brought up to date when they are next drawn.
    std::vector<CPicLayer*> layers;
    for (CPicSymbol* instance = symbol ? symbol->GetFirstInstance() : nullptr; instance;
         instance = instance->m_nextInstance) {
        instance->Invalidate(CPicObj::kInvalidateSelf);
        if (!instance->HasStagePresence())
            continue;
        if (CPicLayer* layer = instance->OwnerLayer();
            layer && std::find(layers.begin(), layers.end(), layer) == layers.end())
            layers.push_back(layer);
    }
    for (CPicLayer* layer : layers)
        layer->stageRedraw(true);
}

bool SketchDocLiveStage::StageHitTest(CPicObj* object, const SPOINT& point)
{
    StageDisplayObject* display = object ? object->ActiveObjectForView(nullptr) : nullptr;
    if (!display)
        return false;
    SPOINT at = point;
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

SketchDocStagePlayerManager::SketchDocStagePlayerManager(CSketchDoc& doc)
    : std::unique_ptr<SketchDocLiveStage>(std::make_unique<SketchDocLiveStage>(doc)),
      CStagePlayerManager(get(), get())
{
    // When the player goes, the loaded pages forget the display objects it
    // made (a document being destroyed has freed its pages already).
    releasePages = [&doc](CStagePlayer* player) {
        if (!IsLiveDocumentModel(&doc))
            return;
        for (CDocumentPage* first : {doc.GetFirstPage(), doc.GetFirstSymbol()})
            for (CDocumentPage* page = first; page; page = page->GetNextPage())
                if (CPicPage* content = page->GetContent())
                    content->ReleaseStagePlayerDisplayObjs(player);
    };
    // The document's tree reaches the live player through the document
    // (3D motion spans evaluate through it); a document being destroyed is
    // left alone.
    playerChanged = [&doc](CStagePlayer* player) {
        if (IsLiveDocumentModel(&doc))
            doc.SetStagePlayer(player);
    };
}

SketchDocStagePlayerManager& GiveLiveStage(CSketchDoc& doc)
{
    auto manager = std::make_unique<SketchDocStagePlayerManager>(doc);
    SketchDocStagePlayerManager& result = *manager;
    doc.SetStagePlayerManager(std::move(manager));
    return result;
}
