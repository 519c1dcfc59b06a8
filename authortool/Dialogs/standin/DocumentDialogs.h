// Stand-ins for the document's settings dialogs the Properties panel opens:
// Document Settings, Publish Settings and the create-or-edit class dialog.
// Each runs through a replaceable runner (tests answer for the user); the
// dialog subsystems replace this header's content, callers keep including it.
#pragma once

#include <functional>

#include "mivrel/String.h"

class CSketchDoc;
class CSketchView;

namespace tarvel::dialogs {

// 1 when closed with OK.
int DoDocumentSetupIlskDialog(CSketchView* view);
int DoPublishSettingsDialog(CSketchView* view);
// With a class (`editExisting`) edits it; without one offers to create a
// class deriving from `baseClass` and gives its name back through `newName`.
// 1 when closed with OK.
int DoCreateClassIlskDialog(CSketchDoc* doc, bool unused, bool editExisting, const CString& className,
                            const CString& baseClass, CString* newName, bool unused2);

struct DocumentDialogRunners {
    std::function<int(CSketchView*)> documentSetup;
    std::function<int(CSketchView*)> publishSettings;
    std::function<int(CSketchDoc*, bool editExisting, const CString& className, const CString& baseClass,
                      CString* newName)>
        createClass;
};
// The runners in use; an empty one runs the built-in form.
DocumentDialogRunners& GetDocumentDialogRunners();

} // namespace tarvel::dialogs
