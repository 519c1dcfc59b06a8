// Distribute to Layers and Distribute to Keyframes: the selected objects of
// the frames the view edits, and each separate area of selected loose shape
// art, move to a layer of their own, or to a run of new keyframes after the
// current one, keeping where they stand. Objects move within the page, so
// the clipboard is never used and their connections stay as they are.
#include "SketchView/SketchView.h"

#include <optional>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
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
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/StagePlayer.h"

namespace viewdistribute {

constexpr EDIT_TYPE kDistributeToLayersType = 35;
constexpr EDIT_TYPE kDistributeToKeyFramesType = 36;

// One moved object: the keyframe it comes from, the name its layer gets
// (when `named`), the length of its keyframe, and for a piece of loose
// shape art that it goes back to loose art where it lands.
struct Item
{
    CPicObj* object = nullptr;
    CPicFrame* source = nullptr;
    CString name;
    bool named = false;
    bool breakApart = false;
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

// The selected loose shape art of a keyframe, one object per separate area
// (a top-level contour with what it holds), put behind the keyframe's
// objects; what no contour holds (lone strokes) makes a last piece. The art
// leaves the keyframe's own shape: into drawing objects, or (`floating`)
// into lifted pieces of loose art that merge back into it.
std::vector<CPicShape*> SplitSelectedArt(CPicFrame* key, bool floating)
{
    std::vector<CPicShape*> pieces;
    if (!ShapeHasSelection(&key->shape))
        return pieces;
    // The shape's own record (the keyframe's SaveUndo keeps its timing).
    static_cast<CPicShape*>(key)->SaveUndo();
    CPicShape scratch(false);
    {
        UndoSuspended scratchOnly;
        ShapeExtractSelected(&key->shape, &scratch.shape);
    }
    ShapeClearSelected(&key->shape);
    ShapeSimplify(&key->shape);
    key->Invalidate(CPicObj::kInvalidateSelf);
    // The scratch shape and the pieces, not yet in the tree, keep no undo
    // records: adding the pieces is what the step remembers.
    std::optional<UndoSuspended> off(std::in_place);
    ShapeSimplify(&scratch.shape);
    ShapeSelectAll(&scratch.shape, 0);
    auto takeSelected = [&] {
        auto* piece = new CPicShape(true);
        if (floating)
            piece->SetFloater(true);
        else
            piece->SetObjectBits(CPicShape::kDrawingObject);
        ShapeExtractSelected(&scratch.shape, &piece->shape);
        ShapeSimplify(&piece->shape);
        ShapeSelectAll(&piece->shape, 0);
        SRECT changed;
        ShapeCalcUpdate(&piece->shape, &changed);
        // Taken out of the scratch shape so that no later piece holds it.
        ShapeClearSelected(&scratch.shape);
        ShapeSimplify(&scratch.shape);
        pieces.push_back(piece);
    };
    // Every pass takes the first area left; the edges shrink each time.
    for (int guard = scratch.shape.nEdges + 1; guard > 0 && scratch.shape.nEdges > 0; --guard) {
        ShapeBuildContours(&scratch.shape);
        SHAPE_CONTOUR* area = nullptr;
        for (SHAPE_CONTOUR* c = scratch.shape.contours; c && !area; c = c->next) {
            ShapeSelectAll(&scratch.shape, 0);
            ShapeContourSelectContained(c, 1);
            if (ShapeHasSelection(&scratch.shape))
                area = c;
        }
        if (!area)
            break;
        takeSelected();
    }
    if (scratch.shape.nEdges > 0) {
        ShapeSelectAll(&scratch.shape, 1);
        if (ShapeHasSelection(&scratch.shape))
            takeSelected();
    }
    off.reset();
    for (CPicShape* piece : pieces)
        key->AddChild(piece, CPicObj::kFirst);
    return pieces;
}

// The length a keyframe of its own gives the object: a video's or a motion
// tween's keyframe keeps its span, others take one frame.
int DurationFor(CPicObj* object, CPicFrame* key)
{
    const bool spans = object->IsPicVideoStream() || key->IsMotionObject();
    return spans ? key->GetDuration() : 1;
}

// The selected objects and loose shape art of the keyframes the view
// edits, each keyframe's from the back to the front, the pieces of loose
// art first. Objects inside a group being edited stay.
std::vector<Item> Collect(CSketchView* view, bool keyframes)
{
    std::vector<Item> items;
    CViewParentIterBU iter(view, 0);
    while (CPicShape* shape = iter.NextFrame()) {
        CPicFrame* key = shape->GetCPicFramePtr();
        if (!key)
            continue;
        for (CPicShape* piece : SplitSelectedArt(key)) {
            Item item;
            item.object = piece;
            item.source = key;
            item.breakApart = true;
            items.push_back(item);
        }
        for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected() || child->IsPicFrame())
                continue;
            Item item;
            item.object = child;
            item.source = key;
            if (keyframes)
                item.duration = DurationFor(child, key);
            else
                NameOf(child, item);
            items.push_back(item);
        }
    }
    return items;
}

// Takes the object out of its keyframe and puts it in front of `key`'s; a
// piece of loose art goes back into the keyframe's own shape.
void MoveTo(const Item& item, CPicFrame* key)
{
    CPicObj* object = item.object;
    object->Select(false, true);
    object->Orphan();
    key->AddChild(object, CPicObj::kLast);
    if (item.breakApart && object->BreakApart(0, nullptr))
        key->MergeChildren(true);
}

// Everything on the keyframes the objects went to becomes the selection.
void SelectTargets(const std::vector<CPicFrame*>& targets)
{
    for (CPicFrame* key : targets) {
        for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext())
            child->Select(true, true);
        ShapeSelectAll(&key->shape, 1);
        key->Invalidate(CPicObj::kInvalidateSelf);
    }
}

// For the length of a command: the document's pixel snapping and the
// view's multiple-frame editing are off, and come back as they were.
class DistributeSettings
{
public:
    explicit DistributeSettings(CSketchView* view) : m_view(view), m_doc(view->GetDocument())
    {
        if (m_doc) {
            m_snap = m_doc->GetSnapToPixels();
            m_doc->SetSnapToPixels(0);
        }
        m_onion = view->GetOnionMode();
        if (m_onion & CSketchView::kEditMultiple)
            view->SetOnionMode(m_onion & ~CSketchView::kEditMultiple);
    }
    ~DistributeSettings()
    {
        if (m_doc)
            m_doc->SetSnapToPixels(m_snap);
        if (m_view->GetOnionMode() != m_onion)
            m_view->SetOnionMode(m_onion);
    }
    DistributeSettings(const DistributeSettings&) = delete;
    DistributeSettings& operator=(const DistributeSettings&) = delete;
    bool EditedMultiple() const { return (m_onion & CSketchView::kEditMultiple) != 0; }

private:
    CSketchView* m_view;
    CSketchDoc* m_doc;
    int32_t m_snap = 0;
    int m_onion = 0;
};

// Objects or loose shape art are selected outside a group and a text being
// edited; a selected motion path stops both commands.
bool SomethingSelected(CSketchView* view)
{
    if (view->InGroup() || view->ActiveText() || view->HasSelection(128, false))
        return false;
    return view->HasSelection(1, false) || view->CountSelectedObjects() > 0;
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
    viewdistribute::DistributeSettings settings(this);
    viewdistribute::AsStep(m_page, viewdistribute::kDistributeToLayersType, [&] {
        MergeSelection(true, false);
        SyncBezierSelectionToDest();
        std::vector<viewdistribute::Item> items = viewdistribute::Collect(this, false);
        if (items.empty())
            return;
        // The new layers stand in item order directly above the active
        // layer: made from the last item up, each above the one before.
        std::vector<CPicLayer*> layers(items.size());
        CPicLayer* below = active;
        for (size_t i = items.size(); i-- > 0;) {
            CPicLayer* layer = page->AddNewLayer(below, true, false, items[i].named ? items[i].name : CString());
            if (!layer)
                return;
            layers[i] = layer;
            below = layer;
        }
        DeselectAll();
        const int frame = ActiveFrame();
        std::vector<CPicFrame*> targets;
        for (size_t i = items.size(); i-- > 0;) {
            CPicLayer* layer = layers[i];
            if (layer->GetNumFrames() <= frame)
                layer->InsertFrames(layer->GetNumFrames(), frame + 1 - layer->GetNumFrames());
            if (CPicFrame* key = layer->FindFrame(frame)) {
                viewdistribute::MoveTo(items[i], key);
                targets.push_back(key);
            }
        }
        viewdistribute::SelectTargets(targets);
        layers.front()->SetCurrent();
    });
    ClearSelProxy();
    InvalidateDocRect(nullptr, false, false);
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
    size_t moved = 0;
    bool editedMultiple = false;
    {
        viewdistribute::DistributeSettings settings(this);
        editedMultiple = settings.EditedMultiple();
        viewdistribute::AsStep(m_page, viewdistribute::kDistributeToKeyFramesType, [&] {
            MergeSelection(true, false);
            SyncBezierSelectionToDest();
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
                viewdistribute::MoveTo(items[i], targets[i]);
                CPicFrame* source = items[i].source;
                source->Invalidate(CPicObj::kInvalidateSelf);
                if (!source->GetFirstChild() && !source->HasShapeEdges() && source->GetDuration() > 1)
                    source->SetDuration(1);
            }
            viewdistribute::SelectTargets(targets);
            layer->SetCurrent();
            SetActiveFrame(targets.back()->FrameNum());
            moved = items.size();
        });
    }
    // Multiple-frame editing is back on: relative markers keep their range.
    if (editedMultiple && moved && GetMarkersFollowPlayhead())
        SetFrameMarkStart(GetFrameMarkStart() - static_cast<int>(moved));
    ClearSelProxy();
    InvalidateDocRect(nullptr, false, false);
    if (GetStagePlayer(false))
        Select3DMovieClips(false, true, false);
}
