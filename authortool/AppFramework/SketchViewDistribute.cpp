// Distribute to Layers and Distribute to Keyframes: the selected objects of
// the frames the view edits each move to a layer of their own, or to a run
// of new keyframes after the current one, keeping where they stand.
#include "AppFramework/SketchView.h"

#include <vector>

#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/standin/StagePlayer.h"

namespace viewdistribute {

constexpr EDIT_TYPE kDistributeToLayersType = 35;
constexpr EDIT_TYPE kDistributeToKeyFramesType = 36;

// One moved object: the keyframe it comes from, the name its layer gets
// (when `named`) and the length of its keyframe.
struct Item
{
    CPicObj* object = nullptr;
    CPicFrame* source = nullptr;
    CString name;
    bool named = false;
    int duration = 1;
};

// Runs `body` as one undoable step on `page`, rolled back by an exception
// that then goes on.
template <class Body>
void AsStep(CDocumentPage* page, EDIT_TYPE type, Body&& body)
{
    RunAsUndoStep(page, TransactionDescriptor(type), body);
}

// The name a layer of its own takes from the object: a text's instance
// name or else its text, a symbol instance's instance name or else its
// symbol's library name, a bitmap's library name, a video's instance name
// or else its library name. Other objects leave the layer its new name.
void NameOf(CPicObj* object, Item& item)
{
    if (object->IsPicText()) {
        auto* text = static_cast<CPicText*>(object);
        item.name = text->GetInstanceName();
        if (item.name.IsEmpty())
            text->GetTextAfterParagraphPosition(0, 0, item.name);
        item.named = true;
    } else if (CPicSymbol* symbol = object->GetCPicSymbolPtr()) {
        CDocumentPage* page = symbol->GetLibraryPage();
        if (!page)
            return;
        item.name = symbol->GetInstanceName().IsEmpty() ? page->GetName() : symbol->GetInstanceName();
        item.named = true;
    } else if (object->IsPicBitmap()) {
        if (CMediaBits* bits = static_cast<CPicBitmap*>(object)->GetBits()) {
            bits->GetNameForLibrary(item.name);
            item.named = true;
        }
    } else if (object->IsPicVideoStream()) {
        auto* video = static_cast<CPicVideoStream*>(object);
        item.name = video->InstanceName();
        if (item.name.IsEmpty() && video->MediaVideoStream())
            video->MediaVideoStream()->GetNameForLibrary(item.name);
        item.named = !item.name.IsEmpty();
    }
}

// The selected objects of the keyframes the view edits, each keyframe's
// from the back to the front. Objects inside a group being edited stay.
std::vector<Item> Collect(CSketchView* view, bool keyframes)
{
    std::vector<Item> items;
    CViewParentIterBU iter(view, 0);
    while (CPicShape* shape = iter.NextFrame()) {
        CPicFrame* key = shape->GetCPicFramePtr();
        if (!key)
            continue;
        for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected())
                continue;
            Item item;
            item.object = child;
            item.source = key;
            if (keyframes)
                item.duration = child->IsPicVideoStream() || key->IsMotionObject() ? key->GetDuration() : 1;
            else
                NameOf(child, item);
            items.push_back(item);
        }
    }
    return items;
}

// Takes the object out of its keyframe and puts it in front of `key`'s.
void MoveTo(CPicObj* object, CPicFrame* key)
{
    object->Select(false, true);
    object->Orphan();
    key->AddChild(object, CPicObj::kLast);
    object->Select(true, true);
}

bool SomethingSelected(CSketchView* view)
{
    return !view->InGroup() && !view->ActiveText() && view->CountSelectedObjects() > 0;
}

} // namespace viewdistribute

bool CSketchView::OnUpdateDistributeToLayers()
{
    return PageObj() && viewdistribute::SomethingSelected(this);
}

bool CSketchView::OnUpdateDistributeToKeyFrames()
{
    CPicPage* page = PageObj();
    CPicLayer* layer = page ? page->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsFolder() || layer->IsHidden() || layer->IsLayerLocked())
        return false;
    return viewdistribute::SomethingSelected(this);
}

void CSketchView::OnDistributeToLayers()
{
    CPicPage* page = PageObj();
    CPicLayer* active = page ? page->GetCurrentLayer() : nullptr;
    if (!m_page || !active)
        return;
    ActivateText(nullptr);
    viewdistribute::AsStep(m_page, viewdistribute::kDistributeToLayersType, [&] {
        std::vector<viewdistribute::Item> items = viewdistribute::Collect(this, false);
        if (items.empty())
            return;
        // The new layers stand in item order directly above the active
        // layer: made from the last item up, each above the one before.
        std::vector<CPicLayer*> targets(items.size());
        CPicLayer* below = active;
        for (size_t i = items.size(); i-- > 0;) {
            CPicLayer* layer = page->AddNewLayer(below, true, false, items[i].named ? items[i].name : CString());
            if (!layer)
                return;
            targets[i] = layer;
            below = layer;
        }
        DeselectAll();
        const int frame = ActiveFrame();
        for (size_t i = items.size(); i-- > 0;) {
            CPicLayer* layer = targets[i];
            if (layer->GetNumFrames() <= frame)
                layer->InsertFrames(layer->GetNumFrames(), frame + 1 - layer->GetNumFrames());
            if (CPicFrame* key = layer->FindFrame(frame))
                viewdistribute::MoveTo(items[i].object, key);
        }
        targets.front()->SetCurrent();
    });
    ClearSelProxy();
    if (GetStagePlayer(false))
        Select3DMovieClips(false, true, false);
}

void CSketchView::OnDistributeToKeyFrames()
{
    CPicPage* page = PageObj();
    CPicLayer* layer = page ? page->GetCurrentLayer() : nullptr;
    if (!m_page || !layer || layer->IsFolder())
        return;
    CPicFrame* current = layer->FindFrame(ActiveFrame());
    if (!current)
        return;
    ActivateText(nullptr);
    viewdistribute::AsStep(m_page, viewdistribute::kDistributeToKeyFramesType, [&] {
        std::vector<viewdistribute::Item> items = viewdistribute::Collect(this, true);
        if (items.empty())
            return;
        // New keyframes one after another after the current span.
        int at = current->FrameNum() + current->GetDuration();
        std::vector<CPicFrame*> targets;
        for (const viewdistribute::Item& item : items) {
            auto* key = new CPicFrame;
            layer->InsertFrameAt(key, at);
            key->SetDuration(item.duration);
            targets.push_back(key);
            at += item.duration;
        }
        DeselectAll();
        for (size_t i = 0; i < items.size(); ++i) {
            viewdistribute::MoveTo(items[i].object, targets[i]);
            CPicFrame* source = items[i].source;
            if (!source->GetFirstChild() && !source->HasShapeEdges() && source->GetDuration() > 1)
                source->SetDuration(1);
        }
        layer->SetCurrent();
        SetActiveFrame(targets.back()->FrameNum());
    });
    ClearSelProxy();
    if (GetStagePlayer(false))
        Select3DMovieClips(false, true, false);
}
