// Flip, rotate by a quarter turn and Remove Transform of the selection: one
// step each. Remove Transform of an edited bitmap fill puts the bitmap back
// at its own size at the top left of the shape it fills.
#include "SketchView/SketchView.h"

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/PicShape.h"

namespace viewmodify {

constexpr int kScaleEditType = 184;
constexpr int kRotateEditType = 180;
constexpr int kResetTransformType = 191;
constexpr int kUndefinedEditType = 1;
// The view's fill transform mode.
constexpr int kFillTransformMode = 3;
// A bitmap fill without a transform: 20 twips to a bitmap pixel.
constexpr SFIXED kBitmapPixelScale = 0x140000;

bool HasTransform(CPicObj* object)
{
    MATRIX m;
    object->GetMatrix(&m);
    return !MatrixIsIdentity(&m);
}

// The edited fill of the fill transform mode, when it is a bitmap.
bool EditedBitmapFill(CSketchView* view, CPicShape** owner, SHAPE_FILL* fill)
{
    if (view->GetMode() != kFillTransformMode || view->GetEditFillIndex() == 0)
        return false;
    CPicShape* shape = view->GetEditFillShape();
    if (!shape)
        return false;
    view->GetEditFill(&shape->shape, fill);
    *owner = shape;
    return (fill->style & SHAPE_FILL::fillBitmapBit) != 0;
}

} // namespace viewmodify

void CSketchView::TransformSelectionStep(int editType, const MATRIX& m, double first, double second)
{
    if (!m_page || !CanApplyTransformToSelection())
        return;
    TransactionDescriptor descriptor(editType);
    if (editType == viewmodify::kScaleEditType)
        descriptor.SetArguments(2, first, second);
    else
        descriptor.SetArguments(1, first);
    MATRIX copy = m;
    RunAsUndoStep(m_page, descriptor, [&] { TransformSelection(&copy, true, false, false, false, false); });
    UpdateHandles();
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::OnFliphorizontal()
{
    MATRIX m{-fixed1, 0, 0, fixed1, 0, 0};
    TransformSelectionStep(viewmodify::kScaleEditType, m, -1, 1);
}

void CSketchView::OnFlipvertical()
{
    MATRIX m{fixed1, 0, 0, -fixed1, 0, 0};
    TransformSelectionStep(viewmodify::kScaleEditType, m, 1, -1);
}

void CSketchView::OnRotateleft()
{
    MATRIX m;
    MatrixIdentity(&m);
    MatrixRotate(&m, static_cast<SFIXED>(-90 * fixed1));
    TransformSelectionStep(viewmodify::kRotateEditType, m, -90, 0);
}

void CSketchView::OnRotateright()
{
    MATRIX m;
    MatrixIdentity(&m);
    MatrixRotate(&m, static_cast<SFIXED>(90 * fixed1));
    TransformSelectionStep(viewmodify::kRotateEditType, m, 90, 0);
}

bool CSketchView::CanRemoveTransformOnSelection()
{
    if (GetMode() == viewmodify::kFillTransformMode && GetEditFillIndex() != 0) {
        CPicShape* owner = nullptr;
        SHAPE_FILL fill{};
        return viewmodify::EditedBitmapFill(this, &owner, &fill);
    }
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected() && (viewmodify::HasTransform(child) || child->HasMatrix3D()))
                return true;
    return false;
}

void CSketchView::OnModifyRemoveTransform()
{
    if (!m_page)
        return;
    CPicShape* owner = nullptr;
    SHAPE_FILL fill{};
    if (GetMode() == viewmodify::kFillTransformMode && GetEditFillIndex() != 0) {
        if (!viewmodify::EditedBitmapFill(this, &owner, &fill))
            return;
        const uint16_t index = GetEditFillIndex();
        RunAsUndoStep(m_page, TransactionDescriptor(viewmodify::kUndefinedEditType), [&] {
            // The tight bounds (twips) of every edge the fill lies beside.
            SRECT bounds;
            RectSetEmpty(&bounds);
            QTREE_ITER walk;
            QTreeIterInit(&walk, &owner->shape.qtree, 0, nullptr);
            while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&walk)) {
                if ((edge->half[0].fill & styleIndexMask) != index && (edge->half[1].fill & styleIndexMask) != index)
                    continue;
                CURVE twips;
                CurveShift(&edge->curve, -8, &twips);
                SRECT r;
                CurveTightBounds(&twips, &r);
                RectUnion(&bounds, &r, &bounds);
            }
            fill.matrix = MATRIX{viewmodify::kBitmapPixelScale, 0, 0, viewmodify::kBitmapPixelScale, 0, 0};
            if (!RectIsEmpty(&bounds)) {
                fill.matrix.tx = bounds.xmin - 20;
                fill.matrix.ty = bounds.ymin - 20;
            }
            owner->SaveUndo();
            ChangeEditFill(&owner->shape, &fill);
        });
    } else {
        const TransactionDescriptor descriptor(viewmodify::kResetTransformType);
        RunAsUndoStep(m_page, descriptor, [&] {
            std::vector<CPicObj*> selected;
            CViewParentIter iter(this, 0);
            while (CPicShape* frame = iter.NextFrame())
                for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                    if (child->IsSelected())
                        selected.push_back(child);
            for (CPicObj* object : selected)
                RunAsUndoStep(m_page, descriptor, [&] { RemoveOneTransform(object); });
        });
    }
    ClearSelProxy();
    UpdateHandles();
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::RemoveOneTransform(CPicObj* object)
{
    if (!object)
        return;
    // A motion tween's target loses the transform its motion gives it.
    if (object->BelongsToMotionObject()) {
        if (CPicFrame* span = object->GetFrameFromPicObj(); span && span->IsMotionObject(true))
            span->RemoveTransformOnMotionObject(EditMultiple());
        return;
    }
    // The 3D placement goes first: its inverse is applied, its x and y
    // translation kept for the 2D place.
    SPOINT kept3D{0, 0};
    bool removed3D = false;
    ThreeDInstance* placement = object->GetThreeDInstance();
    if (placement && object->HasMatrix3D()) {
        Matrix3D m3;
        object->GetMatrix3D(&m3);
        Matrix3D inverse3D = m3;
        if (inverse3D.invert())
            placement->Transform3D(inverse3D, false, false);
        kept3D = SPOINT{static_cast<SCOORD>(m3.m[12]), static_cast<SCOORD>(m3.m[13])};
        Matrix3D identity3D;
        identity3D.init(1.0f);
        object->SetMatrix3D(identity3D, false);
        placement->Set3DRotationAngle(0, 0, 0);
        placement->SetCenter3D(SPOINT3D{rectEmptyValue, 0, 0}, true);
        object->Invalidate(CPicObj::kInvalidateSelf);
        m_refresh = true;
        removed3D = true;
    }
    MATRIX m;
    object->GetMatrix(&m);
    SRECT frame;
    object->GetFrame(&frame, 16000);
    if ((MatrixIsIdentity(&m) && !removed3D) || RectIsEmpty(&frame)) {
        AddToUpdateSymbolBitmapList(object);
        return;
    }
    MATRIX inverse;
    if (!MatrixInvert(&m, &inverse))
        return;
    // The visual centre stays where it is: c in the parent, c' what the
    // object's own space puts there once the matrix is gone.
    const SPOINT centre{static_cast<SCOORD>((int64_t{frame.xmin} + frame.xmax) / 2),
                        static_cast<SCOORD>((int64_t{frame.ymin} + frame.ymax) / 2)};
    SPOINT own;
    MatrixTransformPoint(&inverse, &centre, &own);
    object->Transform(&inverse);
    // What the inverse leaves of rounding goes with the matrix itself.
    MATRIX identity;
    MatrixIdentity(&identity);
    object->SetMatrix(&identity);
    MATRIX move{fixed1, 0, 0, fixed1, centre.x - own.x + kept3D.x, centre.y - own.y + kept3D.y};
    object->Transform(&move);
    if (removed3D) {
        const SPOINT point{centre.x + kept3D.x, centre.y + kept3D.y};
        object->SetCenter(&point);
    }
    AddToUpdateSymbolBitmapList(object);
}
