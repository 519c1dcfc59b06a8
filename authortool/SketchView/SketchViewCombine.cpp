// Modify > Combine Objects: Intersect, Punch, Crop and Delete Envelope on
// the selected drawing objects, each one undoable step. Copies of the
// objects are merged in pairs, the upper one cutting the lower; marks on
// the strokes and fills tell afterwards which edges came from which.
#include "SketchView/SketchView.h"

#include <vector>

#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicEnvelope.h"
#include "ObjectStore/PicShape.h"
#include "SketchView/ShapePaint.h"

namespace {

constexpr int kCombineEditDeleteEnvelope = 287;
constexpr int kCombineEditIntersect = 289;
constexpr int kCombineEditPunch = 290;
constexpr int kCombineEditCrop = 291;

CPicShape* CombineShapeOf(CPicObj* object)
{
    return object && object->IsPicShape() ? object->GetCPicShapePtr() : nullptr;
}

// A drawing, oval or rectangle object, or a group of drawing objects.
bool CombineTakes(CPicObj* object)
{
    CPicShape* shape = CombineShapeOf(object);
    return shape && (shape->GetObjectBits() != 0 || shape->GetMultiPicObj());
}

CPicShape* CombineNewDrawing()
{
    auto* made = new CPicShape(true);
    made->SetObjectBits(CPicShape::kDrawingObject);
    return made;
}

// A drawing object holding the object's shape and its drawing-object
// children, each under its own matrix, with the object's matrix.
CPicShape* CombineCopy(CPicObj* object)
{
    CPicShape* copy = CombineNewDrawing();
    if (CPicShape* shape = CombineShapeOf(object))
        shape->MergerPicShape(copy);
    return copy;
}

// `lower` and then `upper` go into the container, the upper one cutting
// the lower, and merge into its own shape.
void CombineMerge(CPicShape* into, CPicShape* lower, CPicShape* upper)
{
    into->AddChild(lower, CPicObj::kLast);
    into->AddChild(upper, CPicObj::kLast);
    into->MergeChildren(false);
}

// Where a replaced object stood: its parent and the object in front of it.
struct CombinePlace {
    CPicObj* parent = nullptr;
    CPicObj* following = nullptr;
};

CombinePlace CombinePlaceOf(CPicObj* object)
{
    return CombinePlace{object->GetParent(), object->GetNext()};
}

// The result takes the place, selected, or goes when nothing of it is left.
void CombinePut(CPicShape* result, const CombinePlace& place)
{
    if (!place.parent || result->shape.nEdges == 0) {
        result->Clear();
        return;
    }
    if (place.following && place.following->GetParent() == place.parent)
        place.parent->AddChild(result, CPicObj::kBeforeSibling, place.following);
    else
        place.parent->AddChild(result, CPicObj::kLast);
    result->Select(true, false);
}

} // namespace

std::vector<CPicObj*> CSketchView::CombineCandidates()
{
    // Bottom-up: the frames of the walk in order, each from the back.
    std::vector<CPicObj*> candidates;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected() || child->IsScreenObj())
                continue;
            if (CombineTakes(child))
                candidates.push_back(child);
            else
                child->Select(false, false);
        }
    return candidates;
}

void CSketchView::RunCombine(int editType, void (CSketchView::*combine)())
{
    if (!m_page || !HasSelection(kSelTwoDrawingObjects, false))
        return;
    if (ActiveText())
        ActivateText(nullptr);
    TryAsUndoStep(m_page, TransactionDescriptor(editType), [&] { (this->*combine)(); });
    ResetEditFillFromSelection(nullptr);
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::OnIntersectShapes()
{
    RunCombine(kCombineEditIntersect, &CSketchView::IntersectCandidates);
}

void CSketchView::OnPunchShapes()
{
    RunCombine(kCombineEditPunch, &CSketchView::PunchCandidates);
}

void CSketchView::OnCropShapes()
{
    RunCombine(kCombineEditCrop, &CSketchView::CropCandidates);
}

void CSketchView::IntersectCandidates()
{
    std::vector<CPicObj*> candidates = CombineCandidates();
    if (candidates.size() < 2)
        return;
    CPicObj* top = candidates.back();
    candidates.pop_back();
    const CombinePlace place = CombinePlaceOf(top);
    CPicShape* running = nullptr;
    for (CPicObj* other : candidates) {
        auto* outline = new CPicShape(true);
        CPicShape* result = CombineNewDrawing();
        CPicShape* mine = CombineCopy(running ? static_cast<CPicObj*>(running) : top);
        if (!running)
            AddTempStroke(&mine->shape);
        CPicShape* mineAgain = CombineCopy(mine);
        CPicShape* theirs = CombineCopy(other);
        AddTempStroke(&theirs->shape);
        SetStrokeSpecialStyle(&theirs->shape, false);
        other->Clear();
        // The outline: the running result cut by the other's marked edges;
        // marked, it cuts the result once more, leaving the common part.
        CombineMerge(outline, mineAgain, theirs);
        outline->DeleteSpecialFillStroke(true, false, false);
        SetStrokeSpecialStyle(&outline->shape, true);
        CombineMerge(result, mine, outline);
        result->DeleteSpecialFillStroke(true, false, false);
        AddTempStroke(&result->shape);
        if (running)
            running->Clear();
        running = result;
    }
    top->Clear();
    if (!running)
        return;
    DeleteTempStroke(&running->shape);
    CombinePut(running, place);
}

void CSketchView::PunchCandidates()
{
    std::vector<CPicObj*> candidates = CombineCandidates();
    if (candidates.size() < 2)
        return;
    CPicObj* top = candidates.back();
    candidates.pop_back();
    CPicShape* punch = CombineCopy(top);
    SetStrokeSpecialStyle(&punch->shape, false);
    top->Clear();
    for (CPicObj* other : candidates) {
        const CombinePlace place = CombinePlaceOf(other);
        CPicShape* result = CombineNewDrawing();
        CPicShape* theirs = CombineCopy(other);
        other->Clear();
        CombineMerge(result, theirs, CombineCopy(punch));
        result->DeleteSpecialFillStroke(false, false, true);
        CombinePut(result, place);
    }
    punch->Clear();
}

void CSketchView::CropCandidates()
{
    std::vector<CPicObj*> candidates = CombineCandidates();
    if (candidates.size() < 2)
        return;
    CPicObj* top = candidates.back();
    candidates.pop_back();
    CPicShape* crop = CombineCopy(top);
    AddTempStroke(&crop->shape);
    SetStrokeSpecialStyle(&crop->shape, false);
    top->Clear();
    for (CPicObj* other : candidates) {
        const CombinePlace place = CombinePlaceOf(other);
        auto* outline = new CPicShape(true);
        CPicShape* result = CombineNewDrawing();
        CPicShape* theirs = CombineCopy(other);
        AddTempStroke(&theirs->shape);
        CPicShape* theirsAgain = CombineCopy(theirs);
        other->Clear();
        CombineMerge(outline, theirs, CombineCopy(crop));
        outline->DeleteSpecialFillStroke(false, false, true);
        SetStrokeSpecialStyle(&outline->shape, true);
        CombineMerge(result, theirsAgain, outline);
        result->DeleteSpecialFillStroke(false, false, false);
        DeleteTempStroke(&result->shape);
        CombinePut(result, place);
    }
    crop->Clear();
}

bool CSketchView::CanDeleteEnvelope()
{
    SPOINT points[25];
    return HasSelection(kSelEnvelope, false) && !GetProxyEnvelopePoints(points);
}

void CSketchView::OnDeleteEnvelope()
{
    if (!m_page || !HasSelection(kSelEnvelope, false))
        return;
    TryAsUndoStep(m_page, TransactionDescriptor(kCombineEditDeleteEnvelope), [&] {
        // Every enveloped object of the editable frames, selected or not,
        // bottom-up.
        std::vector<CPicObj*> enveloped;
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->GetEnvelope())
                    enveloped.push_back(child);
        for (CPicObj* object : enveloped) {
            PicEnvelope* record = object->GetEnvelope();
            CPicShape* shapeObject = CombineShapeOf(object);
            if (!shapeObject || record->shape.nEdges == 0) {
                object->ClearEnvelope(2);
                continue;
            }
            // The shape from before the envelope comes back as a new
            // drawing object in the old one's place.
            CPicShape* restored = CombineNewDrawing();
            ShapeMerge(&record->shape, &restored->shape, 3);
            restored->matrix = shapeObject->matrix;
            const CombinePlace place = CombinePlaceOf(object);
            const bool selected = object->IsSelected();
            object->Clear();
            if (place.following && place.following->GetParent() == place.parent)
                place.parent->AddChild(restored, CPicObj::kBeforeSibling, place.following);
            else if (place.parent)
                place.parent->AddChild(restored, CPicObj::kLast);
            else {
                restored->Clear();
                continue;
            }
            restored->Select(selected, false);
        }
    });
    UpdateHandles();
    InvalidateDocRect(nullptr, false, false);
}
