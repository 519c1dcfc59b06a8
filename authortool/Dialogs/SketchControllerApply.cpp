/*
 * Carries out the values of several dialogs on the document, as undoable steps. The fill and scale
 * changes check their input and then work inside TryAsUndoStep, whose false result means that an
 * error rolled the step back. The folder move first settles a destination, making a new folder if
 * asked, and then moves the items there. The fill and scale functions only return their failure;
 * showing ShowApplyFailed is left to the caller.
 */
#include "Dialogs/SketchControllerApply.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocModel.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewShapeTargets.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Dialogs/MoveToFolderDialog.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryTransaction.h"
#include "Library/LibraryUndo.h"
#include "Alerts/Alerts.h"
#include "Dialogs/ScalePercentDialog.h"
#include "Dialogs/ShapeFillIlskDialogs.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStroke.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "playerengine/Geometry.h"

namespace tarvel::sketch_controller {

namespace {

constexpr int kEditUndefined = 1;
constexpr int kEditTransform = 189;
constexpr int kEditMoveLibraryItem = 241;

// Offsets the fills of one shape in place; the shape is left as it was when
// the offset copy cannot be built.
void InsetShape(SHAPE* shape, int distance, bool expand)
{
    SHAPE offset;
    if (ShapeInit(&offset, nullptr) != 0)
        return;
    // The offset copy must be finished before the original is emptied, since the original is its
    // source. Merging the copy into the emptied shape then replaces the geometry in place, so the
    // drawing keeps its own SHAPE object.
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
    const bool expand = model->m_mode == model::ExpandFillModel::kExpand;
    const int distance = model->m_distance;
    // The extraction is part of the step, so a failure further on takes it back together with the
    // shapes already offset.
    const bool done = TryAsUndoStep(page, TransactionDescriptor(kEditUndefined), [&] {
        view->ExtractSelection(false, nullptr, false);
        CViewParentIter iter(view, CViewParentIter::kReverse);
        while (CPicShape* frame = iter.NextFrame()) {
            for (CPicShape* target : shapetargets::HandledShapeObjects(frame)) {
                for (CPicShape* drawing : shapetargets::DrawingsOf(target)) {
                    if (drawing->shape.nEdges == 0)
                        continue;
                    // Must come before InsetShape, which overwrites the shape in place; saved
                    // afterwards, the undo record would hold the new outline.
                    drawing->SaveUndo();
                    InsetShape(&drawing->shape, distance, expand);
                    drawing->Invalidate(CPicObj::kInvalidateSelf);
                }
            }
        }
    });
    // Done after a failed step too, so the view shows the shapes as they were rolled back.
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
    // A percentage near zero would collapse the selection, so it is moved out to 0.2 with its sign
    // kept: -0.05 becomes -0.2, and 0 becomes 0.2. The adjusted value is also written back to the
    // model.
    if (percent > -0.2 && percent < 0.2)
        percent = percent < 0 ? -0.2 : 0.2;
    Model::s_percent = percent;

    // In 16.16 fixed point 150 percent becomes 1.5 * 65536 = 98304, and the smallest size, 0.2
    // percent, still gives a factor of 131 and not 0.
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
    // The step records the matrix as plain numbers: 150 percent without rotation is 1.5, 0, 0,
    // 1.5.
    descriptor.SetArguments(4, m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0);
    return TryAsUndoStep(page, descriptor, [&] { view->TransformSelection(&m, true, false, false, false, true); });
}

MoveResult ApplyMoveToFolderChanges(CSketchDoc* doc, model::MoveToFolderModel* model)
{
    using Model = model::MoveToFolderModel;
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    if (!controller || !model)
        return MoveResult::kFailed;
    CLibraryItem* folder = nullptr;
    // Two special values steer the rest: kNoParentID stays when neither folder choice applies, and
    // the items move to no parent folder; kNullItemID means there is no usable destination, and
    // nothing is moved.
    TLibraryItemID destination = kNoParentID;
    if (model->m_destination == Model::kExistingFolder) {
        folder = model->m_chosen && model->m_chosen->CanBeParent() ? model->m_chosen : nullptr;
        destination = folder ? folder->GetID() : kNullItemID;
    } else if (model->m_destination == Model::kNewFolder) {
        destination = kNullItemID;
        // A folder is made only if there are items to put in it. Its transaction ends with this
        // block, before the move starts, so making the folder and moving the items are separate
        // steps.
        if (!model->m_items.empty()) {
            CLibraryTransaction step(ModelOf(doc), CLibraryController::kEditCreateFolder);
            folder = LibraryOf(*doc).MakeLibraryFolder(model->m_newName);
            if (folder) {
                folder->SetParentID(model->m_parentID);
                destination = folder->GetID();
            }
            DocumentOf(*doc).SetModifiedFlag(true);
        }
    }
    // Set before the early return below, so it is also filled in when nothing is moved; null if no
    // folder was chosen or made.
    model->m_resultFolder = folder;
    if (model->m_items.empty() || destination == kNullItemID)
        return MoveResult::kMoved;
    MoveResult result = MoveResult::kMoved;
    if (model->m_items.size() < 2) {
        result = MoveItemsToFolderUI(controller, doc, model->m_items, destination, true, false);
    } else {
        // One step for all; a move that fails takes the others back with it.
        const bool held = TryAsUndoStep(
            HistoryOf(*doc).GetUndoContext(), TransactionDescriptor(kEditMoveLibraryItem),
            [&] {
                result = MoveItemsToFolderUI(controller, doc, model->m_items, destination, true, false);
                // The exception is what makes the step roll back; a kFailed that was merely
                // returned would leave the items moved so far in place.
                if (result == MoveResult::kFailed)
                    throw std::runtime_error("a library item could not be moved");
            },
            CDocumentPage::kTransEdit);
        // Catches other errors inside the step as well, after which the result could still read
        // kMoved.
        if (!held)
            result = MoveResult::kFailed;
    }
    DocumentOf(*doc).SetModifiedFlag(true);
    controller->InvalidateItemList(false);
    doc->RefreshLibraryWindoid();
    return result;
}

} // namespace tarvel::sketch_controller
