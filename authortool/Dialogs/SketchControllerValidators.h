// The checks that dialogs run on their values before applying them: range
// and name checks with their messages, distances in the ruler units, and the
// library item lists that the folder and swap dialogs show. A check that
// fails has told the user why; the dialog then stays open.
#pragma once

#include "AppFramework/LibraryItemMoves.h"

#include "mivrel/String.h"

class CLibraryItem;
class CSketchDoc;
class CSketchView;
class TVectorOfLibraryItems;

namespace tarvel::model {
class ExpandFillModel;
class MoveToFolderModel;
class ScalePercentDialogModel;
class SoftenEdgesIlskDialogModel;
} // namespace tarvel::model

namespace tarvel::sketch_controller {

// At most `maxChars` UTF-16 units; else "Please enter no more than @0
// characters."
bool ValidateMaxChars(const CString& text, int maxChars);
// min <= value <= max; else "Please enter a number between @0 and @1."
bool ValidateMinMaxInteger(const int& value, int min, int max);
// The same with the bounds written with two decimals; a value that is no
// number is refused with the same message.
bool ValidateMinMaxDouble(const double& value, double min, double max);
// A name that can be a file name, of at most 64 characters.
bool ValidatePresetName(const CString& name);
// Distance 1 to 2880 twips, the message in the view's ruler units; false
// without a view or a model (silently).
bool ValidateExpandFillChanges(CSketchView* view, model::ExpandFillModel* model);
// Scale and rotation that a 16.16 matrix can hold.
bool ValidateScalePercentChanges(model::ScalePercentDialogModel* model);

// Move to Folder: a new folder's name must be free where it goes; an
// existing folder must not be one of the items moved nor lie inside one of
// them ("The destination folder is the same as the source folder.").
bool ValidateMoveToFolderChanges(model::MoveToFolderModel* model);

// The answers of ValidateSoftenEdgesChanges.
enum SoftenEdgesCheck : int { kSoftenValid = 0, kSoftenBadDistance = 1, kSoftenBadSteps = 2, kSoftenNoModel = 3 };
// Steps 1 to 50 first, then the distance 20 to 2880 twips (in the model's
// units).
int ValidateSoftenEdgesChanges(model::SoftenEdgesIlskDialogModel* model);

// A valid file name for a saved command gives its path in the Commands
// configuration folder (an existing one only when the user agrees to
// replace it); otherwise a stop message and false.
bool VerifyCommandName(const CString& name, CString& path);

// A distance in twips in the ruler units of the view's document (nothing
// without a view), or in the given units.
void GetUnitString(CSketchView* view, int twips, CString& out);
void GetUnitString(int units, int twips, CString& out);

} // namespace tarvel::sketch_controller
