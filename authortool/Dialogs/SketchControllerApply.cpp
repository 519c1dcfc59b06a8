#include "Dialogs/SketchControllerApply.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchView.h"
#include "AppFramework/SketchViewShapeTargets.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Dialogs/standin/MoveToFolderIlskDialog.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryTransaction.h"
#include "Library/LibraryUndo.h"
#include "Dialogs/Alerts.h"
#include "Dialogs/standin/ModifyDialogs.h"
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
            for (CPicShape* target : shapetargets::HandledShapeObjects(frame)) {
                for (CPicShape* drawing : shapetargets::DrawingsOf(target)) {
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

MoveResult MoveItemsToFolderUI(CLibraryController* controller, CSketchDoc* doc, TVectorOfLibraryItems& items,
                               const TLibraryItemID& folderId, bool askOnConflict, bool replaceWhenNotAsking)
{
    if (!controller || !doc)
        return MoveResult::kFailed;
    TVectorOfLibraryItems snapshot = controller->GetItems();
    // The uses of moved symbols and media are looked up again.
    for (CLibraryItem* item : items)
        if (item && !item->CanBeParent() && !LiesInTrash(item, snapshot))
            doc->DirtySymbolReferencesFromSymDependCache(item);

    // Items whose folder moves with them stay in it.
    auto movesWithItsFolder = [&](const CLibraryItem* item) { return items.ContainsItemWithID(item->GetParentID()); };
    bool replace = false;
    for (CLibraryItem* item : items) {
        if (!item || movesWithItsFolder(item))
            continue;
        CString name;
        item->GetNameForLibrary(name);
        if (TVectorOfLibraryItems::NameIsUniqueAmongSiblings(name, folderId, snapshot, false, item))
            continue;
        if (askOnConflict) {
            bool keep = true;
            bool intoFolder = false;
            if (alerts::DoResolveLibraryConflictAlert(keep, replace, intoFolder, false, 0, 2) != 1)
                return MoveResult::kCancelled;
        } else {
            replace = replaceWhenNotAsking;
        }
        break;
    }

    CString folderName;
    if (CLibraryItem* folder = snapshot.GetItemWithID(folderId))
        folder->GetNameForLibrary(folderName);
    bool replaceFailed = false;
    bool allDone = true;
    for (CLibraryItem* item : items) {
        if (!item || LiesInTrash(item, snapshot) || movesWithItsFolder(item) || item->GetParentID() == folderId)
            continue;
        TransactionDescriptor descriptor(kEditMoveLibraryItem);
        descriptor.SetArguments(1, folderName);
        allDone &= TryAsUndoStep(
            HistoryOf(*doc).GetUndoContext(), descriptor,
            [&] {
                CLibraryItem* existing = snapshot.GetConflictingItem(item, folderId);
                item->SaveUndo();
                item->SaveUndo(CLibraryUndoItem::kChanged);
                if (replace && existing && existing != item) {
                    // A folder is never replaced: deleting it would take its
                    // contents along.
                    if (!existing->CanBeParent() && !item->CanBeParent()) {
                        existing->ReplaceInstances(item);
                        if (controller->DeleteItem(existing)) {
                            auto at = std::find(snapshot.begin(), snapshot.end(), existing);
                            if (at != snapshot.end())
                                snapshot.erase(at);
                        } else {
                            replaceFailed = true;
                        }
                    } else {
                        replaceFailed = true;
                    }
                }
                const bool folder = item->CanBeParent();
                CString oldPath;
                if (folder && item->GetLibraryPath(oldPath) && !oldPath.IsEmpty())
                    doc->DeleteXKSFolderOnNextSave(true, oldPath.GetString());
                item->SetParentID(folderId);
                CString newPath;
                if (folder && item->GetLibraryPath(newPath) && !newPath.IsEmpty())
                    doc->DeleteXKSFolderOnNextSave(false, newPath.GetString());
            },
            CDocumentPage::kTransEdit);
    }
    for (CLibraryItem* item : items)
        if (item)
            snapshot.ResolveNameConflict(item);
    if (replace && replaceFailed)
        alerts::ShowCaution("$$$/IDS_REPLACE_LIBRARY_ITEM_FAILED=One or more items were not replaced in the destination.",
                            0);
    return allDone ? MoveResult::kMoved : MoveResult::kFailed;
}

MoveResult ApplyMoveToFolderChanges(CSketchDoc* doc, model::MoveToFolderModel* model)
{
    using Model = model::MoveToFolderModel;
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    if (!controller || !model)
        return MoveResult::kFailed;
    CLibraryItem* folder = nullptr;
    TLibraryItemID destination = kNoParentID;
    if (model->m_destination == Model::kExistingFolder) {
        folder = model->m_chosen && model->m_chosen->CanBeParent() ? model->m_chosen : nullptr;
        destination = folder ? folder->GetID() : kNullItemID;
    } else if (model->m_destination == Model::kNewFolder) {
        destination = kNullItemID;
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
                if (result == MoveResult::kFailed)
                    throw std::runtime_error("a library item could not be moved");
            },
            CDocumentPage::kTransEdit);
        if (!held)
            result = MoveResult::kFailed;
    }
    DocumentOf(*doc).SetModifiedFlag(true);
    controller->InvalidateItemList(false);
    doc->RefreshLibraryWindoid();
    return result;
}

} // namespace tarvel::sketch_controller
