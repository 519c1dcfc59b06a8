// Merging child shapes into a shape object, and the conversions between
// groups, drawing objects and floating shapes.
#include "ObjectStore/PicShape.h"

#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeMergeContext.h"
#include "Geometry/ShapeSelect.h"
#include "ksadocmodel/src/BreakApart.h"

namespace {

constexpr int kBreakApartQuery = -32000;

CPicShape* ShapeChild(CPicObj* child)
{
    return child->IsPicShape() ? child->GetCPicShapePtr() : nullptr;
}

} // namespace

void CPicShape::MergeChildren(bool floatersOnly)
{
    if (!MatrixIsIdentity(&matrix))
        ShapeTransform(&shape, &matrix, true);

    MergeContext context(&shape);
    CPicObj* next = nullptr;
    for (CPicObj* child = GetFirstChild(); child; child = next) {
        // Read before the child is cleared, so the walk does not depend on the child's links
        // afterwards.
        next = child->GetNext();
        if (floatersOnly && !child->IsFloater())
            continue;
        CPicShape* piece = ShapeChild(child);
        if (!piece)
            continue;
        // The merge takes bare geometry, so the piece's matrix is worked into its points first.
        // SaveUndo must come before that change, and the reset keeps the matrix from applying
        // twice.
        if (!MatrixIsIdentity(&piece->matrix)) {
            piece->SaveUndo();
            ShapeTransform(&piece->shape, &piece->matrix, true);
            ShapeSimplify(&piece->shape);
            MatrixIdentity(&piece->matrix);
        }
        // The merged geometry keeps the selection state its piece had as an object.
        ShapeSelectAll(&piece->shape, piece->IsSelected() ? 1 : 0);
        context.MergeOne(&piece->shape);
        piece->Clear();
    }
    // Pieces may still be gathered in the context after the last MergeOne; without the flush they
    // would not reach the shape.
    if (context.accumulating)
        context.Flush();
    MatrixIdentity(&matrix);
}

void CPicShape::MergerPicShape(CPicShape* into)
{
    // This object's geometry goes over untransformed and its matrix is handed to the target, so
    // the children can be merged in the same local space.
    ShapeMerge(&shape, &into->shape, 3);
    into->SetMatrix(&matrix);
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetObjectBits() == 0 && !child->GetMultiPicObj())
            continue;
        if (CPicShape* piece = ShapeChild(child)) {
            if (MatrixIsIdentity(&piece->matrix)) {
                ShapeMerge(&piece->shape, &into->shape, 3);
            } else {
                // A child with a matrix is transformed in a temporary copy, which leaves the
                // child's own geometry as it was.
                SHAPE placed;
                ShapeInit(&placed, nullptr);
                ShapeMerge(&piece->shape, &placed, 3);
                ShapeTransform(&placed, &piece->matrix, true);
                ShapeMerge(&placed, &into->shape, 3);
                ShapeFree(&placed);
            }
        }
        ShapeSimplify(&into->shape);
    }
}

void CPicShape::Normalize()
{
    // Returning here keeps an untransformed shape from adding an undo record.
    if (MatrixIsIdentity(&matrix))
        return;
    SaveUndo();
    ShapeTransform(&shape, &matrix, true);
    ShapeSimplify(&shape);
    MatrixIdentity(&matrix);
}

CPicShape* CPicShape::ConvertToDrawingObject()
{
    auto* drawing = new CPicShape(true);
    drawing->SetObjectBits(kDrawingObject);
    ShapeMerge(&shape, &drawing->shape, 3);
    drawing->SetMatrix(&matrix);
    drawing->Select(IsSelected(), false);
    // The new object goes directly after this one, which stays in place; without a parent it is
    // returned unattached.
    if (CPicObj* parent = GetParent())
        parent->AddChild(drawing, kAfterSibling, this);
    return drawing;
}

int CPicShape::BreakApart(int mode, ksadocmodel::IBreakApartManager* manager)
{
    if (IsFloater())
        return 0;
    if (mode == kBreakApartQuery)
        return 1;
    CPicObj* parent = GetParent();
    // The members go to the parent; without one they would be lost.
    if (!parent)
        return 0;
    // Taking the last child first keeps the order, since each goes directly after this object:
    // with A, B, C, placing C, then B, then A gives this, A, B, C. Orphan empties the list, which
    // ends the loop.
    while (CPicObj* child = GetLastChild()) {
        child->Orphan();
        parent->AddChild(child, kAfterSibling, this);
        ksadocmodel::IBreakApartManager::Select(manager, child);
    }
    SetFloater(true);
    Select(false, false);
    ksadocmodel::IBreakApartManager::Select(manager, this);
    return 1;
}
