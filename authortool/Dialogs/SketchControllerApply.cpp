#include "Dialogs/SketchControllerApply.h"

#include <cmath>
#include <vector>

#include "AppFramework/SketchView.h"
#include "Dialogs/Alerts.h"
#include "Dialogs/standin/ModifyDialogs.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStroke.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicShape.h"
#include "playerengine/Geometry.h"

namespace tarvel::sketch_controller {

namespace {

constexpr int kEditUndefined = 1;
constexpr int kEditTransform = 189;

// A selected shape the fill commands work on: a raw shape lifted from the
// drawing, a drawing object, a rectangle or oval object, or a group of
// drawing objects (plain groups are not shapes).
CPicShape* FillTarget(CPicObj* child)
{
    if (!child || !child->IsSelected())
        return nullptr;
    auto* shape = dynamic_cast<CPicShape*>(child);
    if (!shape)
        return nullptr;
    if (shape->IsFloater() || shape->GetObjectBits() != 0 || shape->GetMultiPicObj())
        return shape;
    return nullptr;
}

// A rectangle or oval object is replaced by an equal drawing object.
CPicShape* AsDrawing(CPicShape* shape)
{
    if (!(shape->GetObjectBits() & (CPicShape::kOvalObject | CPicShape::kRectangleObject)))
        return shape;
    CPicShape* drawing = shape->ConvertToDrawingObject();
    shape->Orphan();
    shape->Clear();
    return drawing;
}

// The drawings an object's edit reaches: its own and, for a group of
// drawing objects, its members'.
std::vector<CPicShape*> DrawingsOf(CPicShape* object)
{
    std::vector<CPicShape*> drawings{object};
    if (object->GetMultiPicObj())
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            if (auto* member = dynamic_cast<CPicShape*>(child))
                drawings.push_back(AsDrawing(member));
    return drawings;
}

// Offsets the fills of one shape in place; the shape is left as it was when
// the offset copy cannot be built.
void InsetShape(SHAPE* shape, int distance, bool expand)
{
    SHAPE offset;
    if (ShapeInit(&offset, nullptr) != 0)
        return;
    ShapeInset(&offset, distance, expand ? 1 : 0, shape, nullptr);
    ShapeSimplify(&offset);
    ShapeSelectAll(shape, 1);
    ShapeClearSelected(shape);
    ShapeMerge(&offset, shape, 3);
    ShapeSimplify(shape);
    ShapeFree(&offset);
}

} // namespace

void ShowApplyFailed()
{
    alerts::ShowCaution("$$$/Dialogs/ApplyFailed=The change could not be made. The document is as it was.", 0);
}

bool ApplyExpandFillChanges(CSketchView* view, model::ExpandFillModel* model)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page || !model)
        return false;
    const bool expand = model->m_direction == model::ExpandFillModel::kExpand;
    const int distance = model->m_distance;
    const bool done = TryAsUndoStep(page, TransactionDescriptor(kEditUndefined), [&] {
        view->ExtractSelection(false, nullptr, false);
        CViewParentIter iter(view, CViewParentIter::kReverse);
        while (CPicShape* frame = iter.NextFrame()) {
            std::vector<CPicShape*> targets;
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (CPicShape* shape = FillTarget(child))
                    targets.push_back(shape);
            for (CPicShape* target : targets) {
                for (CPicShape* drawing : DrawingsOf(AsDrawing(target))) {
                    if (drawing->shape.nEdges == 0)
                        continue;
                    drawing->SaveUndo();
                    InsetShape(&drawing->shape, distance, expand);
                    drawing->Invalidate(CPicObj::kInvalidateSelf);
                }
            }
        }
    });
    view->InvalidateDocRect(nullptr, false, false);
    return done;
}

bool ApplyScalePercentChanges(CSketchView* view, model::ScalePercentDialogModel* model)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page || !model)
        return false;
    using Model = model::ScalePercentDialogModel;
    double percent = Model::s_percent;
    const double angle = Model::s_angle;
    // Values a 16.16 matrix cannot hold are never applied.
    if (!std::isfinite(percent) || !std::isfinite(angle) || std::fabs(percent) > model::kMaxScalePercent ||
        std::fabs(angle) > model::kMaxRotation)
        return false;
    if (percent > -0.2 && percent < 0.2)
        percent = percent < 0 ? -0.2 : 0.2;
    Model::s_percent = percent;

    const auto factor = static_cast<SFIXED>(static_cast<float>(percent / 100.0) * 65536.0f);
    const auto degrees = static_cast<SFIXED>(static_cast<float>(angle) * 65536.0f);
    MATRIX scale;
    MatrixIdentity(&scale);
    MatrixScale(&scale, factor, factor);
    MATRIX rotate;
    MatrixIdentity(&rotate);
    MatrixRotate(&rotate, degrees);
    MATRIX m;
    MatrixConcat(&scale, &rotate, &m);

    TransactionDescriptor descriptor(kEditTransform);
    descriptor.SetArguments(4, m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0);
    return TryAsUndoStep(page, descriptor, [&] { view->TransformSelection(&m, true, false, false, false, true); });
}

} // namespace tarvel::sketch_controller
