/*
 * Checks dialog values before they are applied and tells the user about a refused one. The small
 * range and length checks show their own message and answer false, and the checks for whole
 * dialogs chain them, stopping at the first failure so that one attempt gives one message.
 * Distances are held in twips and worded in ruler units. Some checks also hand a result back: the
 * cleaned folder name, or the path for a saved command.
 */
#include "Dialogs/SketchControllerValidators.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "Alerts/Alerts.h"
#include "Dialogs/ScalePercentDialog.h"
#include "Dialogs/ShapeFillIlskDialogs.h"
#include "Dialogs/MoveToFolderDialog.h"
#include "Library/LibraryItem.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/Units.h"

namespace tarvel::sketch_controller {

namespace {

// The bounds replace @0 and @1 in the order they are passed.
constexpr const char* kRangeMessage = "$$$/AFX_IDP_PARSE_REAL_RANGE=Please enter a number between @0 and @1.";
constexpr const char* kBadFileChars = "$$$/private/IDS_TEMPLATE_BAD_FILE_CHARS=./\\[]:;=,*?<>|";

int Show(const CString& text, unsigned flags)
{
    return alerts::ShowCaution(text, flags);
}

// Makes the bounds readable: 1 becomes "1.00". snprintf cuts anything longer than 63 characters
// and still ends the text properly.
CString TwoDecimals(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return CString(buffer);
}

// Falls back to unit 0 when there is no view or document.
int DocumentUnits(CSketchView* view)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    return doc ? StageOf(*doc).GetRulerUnits() : 0;
}

} // namespace

bool ValidateMaxChars(const CString& text, int maxChars)
{
    // Widened to a signed type, so the comparison with the int limit is a signed one.
    if (static_cast<long long>(text.GetLength()) <= maxChars)
        return true;
    CStringZ message;
    message.ReplaceInString("$$$/IDS_MAX_CHAR_LIMIT=Please enter no more than @0 characters.", maxChars);
    Show(message, alertstyle::kOk);
    return false;
}

bool ValidateMinMaxInteger(const int& value, int min, int max)
{
    if (value >= min && value <= max)
        return true;
    CStringZ message;
    message.ReplaceInString(kRangeMessage, min, max);
    Show(message, alertstyle::kOk);
    return false;
}

bool ValidateMinMaxDouble(const double& value, double min, double max)
{
    // A value that is no number is refused too: it would pass both
    // comparisons and reach the document.
    if (!std::isnan(value) && value >= min && value <= max)
        return true;
    CStringZ message;
    message.ReplaceInString(kRangeMessage, TwoDecimals(min), TwoDecimals(max));
    Show(message, alertstyle::kOk);
    return false;
}

// The file name rule is tested before the length, so a name that breaks both gets only the first
// message.
bool ValidatePresetName(const CString& name)
{
    if (!SketchUtilities::IsValidFilename(name)) {
        CStringZ message;
        message.LoadString("$$$/IDS_PRESET_NAME_WARN=Invalid name for preset (either blank or illegal characters)");
        Show(message, alertstyle::kOk);
        return false;
    }
    return ValidateMaxChars(name, 64);
}

bool ValidateExpandFillChanges(CSketchView* view, model::ExpandFillModel* model)
{
    if (!view || !model)
        return false;
    // 2880 twips are two inches, at 1440 twips to the inch.
    return DDV_MinMaxUnit(model->m_distance, 1, 2880, DocumentUnits(view), true, true);
}

bool ValidateScalePercentChanges(model::ScalePercentDialogModel* model)
{
    // The second check runs only when the first passes, so two bad values still give one message.
    // As a 16.16 number, 150 percent is 1.5 * 65536 = 98304.
    if (!model)
        return false;
    // The factors are 16.16 numbers: |percent / 100| and |angle| below 32768.
    return ValidateMinMaxDouble(model->m_percent, -model::kMaxScalePercent, model::kMaxScalePercent) &&
           ValidateMinMaxDouble(model->m_angle, -model::kMaxRotation, model::kMaxRotation);
}

bool ValidateMoveToFolderChanges(model::MoveToFolderModel* model)
{
    using Model = model::MoveToFolderModel;
    if (!model)
        return false;
    if (model->m_destination == Model::kNewFolder) {
        // The check writes "/" and "\\" as "-": that is the name the folder
        // gets.
        CString name = model->m_newName;
        const bool free = TVectorOfLibraryItems::NewNameIsOK(name, model->m_parentID, model->m_snapshot, false, nullptr);
        // Stored even when the name is refused, so the model holds the spelling that the message
        // quotes.
        model->m_newName = name;
        if (free)
            return true;
        CStringZ message;
        message.ReplaceInString("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.",
                                name);
        Show(message, alertstyle::kOk);
        return false;
    }
    // The top level cannot lie inside an item, and with no items or no chosen folder there is
    // nothing to compare.
    if (model->m_destination != Model::kExistingFolder || model->m_items.empty() || !model->m_chosen)
        return true;
    // The destination, or a folder it lies in, is one of the items: a folder
    // never goes into itself or its own contents.
    const CLibraryItem* at = model->m_chosen;
    // Walks from the destination up to the top level. Moving A into A/B/C visits C, then B, then
    // A, which is among the items, so the move is refused. The count ends the walk even if the
    // parent links form a ring, and an unknown parent ends it as well.
    for (size_t guard = 0; at && guard <= model->m_snapshot.size(); ++guard) {
        if (model->m_items.ContainsItemWithID(at->GetID())) {
            CStringZ message;
            message.LoadString("$$$/IDS_MOVETOFOLDER_WARNING=Cannot move item(s). The destination folder is the same "
                               "as the source folder.");
            Show(message, alertstyle::kOk);
            return false;
        }
        if (at->GetParentID() == kNoParentID)
            break;
        at = model->m_snapshot.GetItemWithID(at->GetParentID());
    }
    return true;
}

// Returns a code instead of a bool, so the caller can tell which value failed. The steps are
// checked first, so when both are bad the answer is kSoftenBadSteps.
int ValidateSoftenEdgesChanges(model::SoftenEdgesIlskDialogModel* model)
{
    if (!model)
        return kSoftenNoModel;
    if (!ValidateMinMaxInteger(model->m_steps, 1, 50))
        return kSoftenBadSteps;
    if (!DDV_MinMaxUnit(model->m_distance, 20, 2880, model->m_unitType, true, true))
        return kSoftenBadDistance;
    return kSoftenValid;
}

bool VerifyCommandName(const CString& name, CString& path)
{
    // IsValidFilename also refuses separators and control characters, so the
    // path stays inside the Commands folder.
    if (SketchUtilities::IsValidFilename(name)) {
        // The path is set before the question below, so it is filled in even when the user
        // declines; only the return value says whether to use it.
        path = SketchUtilities::GetConfigurationPath("$$$/private/IDS_COMMANDS_DIR=Commands", true,
                                                     SketchUtilities::kUserConfig) +
               name + u".jsks";
        // With an error code exists does not throw. A failed lookup counts as no such file, and
        // the name is accepted without a question.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::path(path.ToUtf8()), error)) {
            CStringZ question;
            question.LoadString("$$$/IDS_MSG_COMMAND_EXISTS=A command with this name already exists.^nDo you want to "
                                "overwrite the existing command?");
            // 6 is the answer that agrees to overwriting; any other one refuses the name.
            return Show(question, alertstyle::kYesNo) == 6;
        }
        return true;
    }
    CStringZ message;
    if (name.IsEmpty()) {
        message.LoadString("$$$/IDS_TEMPLATE_BLANK=The field cannot be left blank.");
    } else {
        CStringZ bad;
        bad.LoadString(kBadFileChars);
        // The text uses only @1, so name is passed to keep the character list in second place.
        message.ReplaceInString("$$$/IDS_TEMPLATE_BAD_NAME=The name must be less than 250 characters long and cannot "
                                "contain any of the following characters: @1",
                                name, bad);
    }
    Show(message, alertstyle::kOk | alertstyle::kIconStop);
    return false;
}


void GetUnitString(CSketchView* view, int twips, CString& out)
{
    // Returns with out untouched, so the caller's earlier text stays.
    if (!view)
        return;
    FormatUnitString(DocumentUnits(view), twips, out);
}

void GetUnitString(int units, int twips, CString& out)
{
    FormatUnitString(units, twips, out);
}

} // namespace tarvel::sketch_controller
