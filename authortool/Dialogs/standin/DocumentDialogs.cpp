#include "Dialogs/standin/DocumentDialogs.h"

#include "Dialogs/GenericPromptIlskDialog.h"
#include "Utility/Localizer.h"

namespace tarvel::dialogs {

DocumentDialogRunners& GetDocumentDialogRunners()
{
    static DocumentDialogRunners runners;
    return runners;
}

int DoDocumentSetupIlskDialog(CSketchView* view)
{
    auto& runners = GetDocumentDialogRunners();
    if (runners.documentSetup)
        return runners.documentSetup(view);
    return 0;
}

int DoPublishSettingsDialog(CSketchView* view)
{
    auto& runners = GetDocumentDialogRunners();
    if (runners.publishSettings)
        return runners.publishSettings(view);
    return 0;
}

int DoCreateClassIlskDialog(CSketchDoc* doc, bool, bool editExisting, const CString& className,
                            const CString& baseClass, CString* newName, bool)
{
    auto& runners = GetDocumentDialogRunners();
    if (runners.createClass)
        return runners.createClass(doc, editExisting, className, baseClass, newName);
    // The class source editor is not built: an existing class is left as
    // it is; a new class is named through the generic prompt.
    if (editExisting || !newName)
        return 0;
    const CString name = DoGenericPromptIlskDialog(
        CString(LoadLocalizedText("$$$/PI/Document/NewClassName=Name of the new document class:")), CString());
    if (name.IsEmpty())
        return 0;
    *newName = name;
    return 1;
}

} // namespace tarvel::dialogs
