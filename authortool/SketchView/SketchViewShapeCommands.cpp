// Soften Fill Edges and Convert Lines to Fills on the stage's selection.
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewShapeTargets.h"

#include <string>
#include <vector>

#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeSoften.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/DrawLinesToFills.h"
#include "Utility/TraceHost.h"

namespace {

// The edit types of the two steps.
constexpr int kEditSoftenFillEdges = 1;
constexpr int kEditLinesToFills = 28;

} // namespace

namespace shapetargets {

namespace {

// A selected shape object the shape commands work on: a floater, a
// drawing, rectangle or oval object, or a group of drawing objects.
CPicShape* HandledShapeObject(CPicObj* child)
{
    if (!child || !child->IsSelected())
        return nullptr;
    // Children that are not CPicShape come out null here and are passed over, even when selected.
    auto* shape = dynamic_cast<CPicShape*>(child);
    if (!shape)
        return nullptr;
    // Any one of the three tests is enough. A selected shape that meets none of them, such as a
    // plain group, falls through to null.
    if (shape->IsFloater() || shape->GetObjectBits() != 0 || shape->GetMultiPicObj())
        return shape;
    return nullptr;
}

// A rectangle or oval object gives way to a plain drawing object in its
// place; others stay.
CPicShape* AsPlainDrawing(CPicShape* shape)
{
    // The mask matches if either bit is set. Any other shape is returned as the same pointer, so
    // callers can use the result without asking whether a replacement took place.
    if (!(shape->GetObjectBits() & (CPicShape::kOvalObject | CPicShape::kRectangleObject)))
        return shape;
    CPicShape* drawing = shape->ConvertToDrawingObject();
    // From here the old object is detached and emptied, so only the returned drawing may be used.
    shape->Orphan();
    shape->Clear();
    return drawing;
}

} // namespace

std::vector<CPicShape*> HandledShapeObjects(CPicShape* frame)
{
    std::vector<CPicShape*> found;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (CPicShape* shape = HandledShapeObject(child))
            found.push_back(shape);
    // Replacement waits until the child walk is over, because it orphans the very node the walk
    // would step on from. Writing through the reference puts the new pointer in the old one's
    // slot, which keeps the order.
    for (CPicShape*& shape : found)
        shape = AsPlainDrawing(shape);
    return found;
}

std::vector<CPicShape*> DrawingsOf(CPicShape* object)
{
    // The object itself comes first, so an object that is no group gives a list of one.
    std::vector<CPicShape*> drawings{object};
    if (object->GetMultiPicObj())
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            if (auto* member = dynamic_cast<CPicShape*>(child))
                drawings.push_back(AsPlainDrawing(member));
    return drawings;
}

} // namespace shapetargets

using shapetargets::DrawingsOf;
using shapetargets::HandledShapeObjects;

// Returns how many drawings were softened, not how many objects were selected. A group whose own
// drawing has 0 edges, with one member softened and one over the cap, returns 1 and reports 1 as
// left.
int CSketchView::SoftenFillEdges(bool expand, int steps, int distance)
{
    if (!m_page)
        return 0;
    int softened = 0;
    int left = 0;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditSoftenFillEdges), [&] {
        ExtractSelection(false, nullptr, false);
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            // This call already swaps rectangles and ovals for drawings, so it has to stay inside
            // the undo step. A rectangle later skipped by the cap has still been replaced.
            for (CPicShape* object : HandledShapeObjects(frame)) {
                for (CPicShape* drawing : DrawingsOf(object)) {
                    if (drawing->shape.nEdges == 0)
                        continue;
                    // The plan is asked before SaveUndo, so a drawing over the cap is counted
                    // without being saved or altered.
                    if (SoftenPlanForShape(drawing->shape.nEdges, steps, distance).overCap) {
                        ++left;
                        continue;
                    }
                    drawing->SaveUndo();
                    if (ShapeSoftenFillEdges(&drawing->shape, expand, steps, distance).steps > 0)
                        ++softened;
                    drawing->Invalidate(CPicObj::kInvalidateSelf);
                }
            }
        }
    });
    if (left > 0) {
        std::u16string line = u"Soften Fill Edges: ";
        // std::to_string gives narrow ASCII digits, which widen one by one: 12 adds u'1', then
        // u'2'.
        for (char digit : std::to_string(left))
            line += static_cast<char16_t>(digit);
        line += u" shape(s) with more than 5000 edges left unchanged.";
        SketchUtilities::AppendMessageToTrace(line.c_str());
    }
    InvalidateDocRect(nullptr, false, false);
    return softened;
}

int CSketchView::SoftenFillEdgesFromPreferences()
{
    using kestoprocore::KSPreferences;
    // The key holds the dialog's mode: 0 grows, any other value shrinks.
    const bool expand = KSPreferences::GetProfileInt(u"Soften Edges", u"Expand", 0) == 0;
    // With no stored values the defaults give SoftenFillEdges(true, 4, 80).
    const int steps = KSPreferences::GetProfileInt(u"Soften Edges", u"Steps", 4);
    const int distance = KSPreferences::GetProfileInt(u"Soften Edges", u"Distance", 80);
    return SoftenFillEdges(expand, steps, distance);
}

void CSketchView::OnLinestofills()
{
    if (!m_page)
        return;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditLinesToFills), [&] {
        MergeSelection(true, false);
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            // The frame's own drawing takes part only if something in it is selected.
            if (ShapeHasSelection(&frame->shape)) {
                frame->SaveUndo();
                BuildFillShapeFromStroke(&frame->shape, false, false);
                frame->Invalidate(CPicObj::kInvalidateSelf);
            }
            for (CPicShape* object : HandledShapeObjects(frame)) {
                for (CPicShape* drawing : DrawingsOf(object)) {
                    drawing->SaveUndo();
                    // The second argument is true here and false for the frame: these drawings
                    // were reached through a selected object, with no ShapeHasSelection test of
                    // their own.
                    BuildFillShapeFromStroke(&drawing->shape, true, false);
                    drawing->Invalidate(CPicObj::kInvalidateSelf);
                }
            }
        }
    });
    InvalidateDocRect(nullptr, false, false);
}
