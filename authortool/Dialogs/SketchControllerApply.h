// Applying a dialog's result to the document: each change is one undoable
// step with its typed description. An exception inside the step rolls it
// back; the function then answers false (the dialog stays open and says so).
#pragma once

#include "AppFramework/LibraryItemMoves.h"

class CLibraryController;
class CSketchDoc;
class CSketchView;
class TLibraryItemID;
class TVectorOfLibraryItems;

namespace tarvel::model {
class ExpandFillModel;
class MoveToFolderModel;
class ScalePercentDialogModel;
} // namespace tarvel::model

namespace tarvel::sketch_controller {

// Expands (mode 0) or insets (any other mode) the fills of the selected shapes, drawing
// objects, rectangle and oval objects (made drawing objects first) and the
// members of groups of drawing objects by the model's distance (each outline
// moves by half of it, so a shape grows or shrinks by the distance across);
// one "Undefined" step. False without view, page or model, or when the step failed.
bool ApplyExpandFillChanges(CSketchView* view, model::ExpandFillModel* model);

// Scales the selection by ScalePercentDialogModel::s_percent (a percentage
// between -0.2 and 0.2 becomes 0.2 or -0.2, stored back) and rotates it by
// s_angle degrees about its centre: one "Transform" step whose arguments are
// the matrix's a, b, c and d. False without view, page or model, for values
// a 16.16 matrix cannot hold, or when the step failed.
bool ApplyScalePercentChanges(CSketchView* view, model::ScalePercentDialogModel* model);


// Move to Folder's result: the destination (a new folder made with the
// model's name under its parent, the chosen folder, or the top level, kept
// in the model's result folder), then the move; two or more items are one
// "Move Library Item" step without arguments (rolled back whole when a move
// fails).
MoveResult ApplyMoveToFolderChanges(CSketchDoc* doc, model::MoveToFolderModel* model);


// Tells the user that an applied change was rolled back.
void ShowApplyFailed();

} // namespace tarvel::sketch_controller
