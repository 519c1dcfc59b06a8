// Dialogs that preview a stage command as real, undoable steps: a preview
// counts only the steps it made, so taking it back never undoes a step
// made before the dialog (a command that changes nothing makes none).
#pragma once

#include <cstdint>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/Undo.h"

namespace tarvel::dialogs {

// Runs `edit` (answering whether it was done); true when it left a step of
// its own in the view's document.
template <class Edit>
bool MadeAStep(CSketchView* view, Edit edit)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return false;
    CUndoTransaction* before = doc->GetCurrentUndo();
    const bool done = edit();
    CUndoTransaction* after = doc->GetCurrentUndo();
    return done && after && after != before;
}

// The preview rule of the strength dialogs: with the preview box on, a
// standing preview is undone and, for a strength above 0, `run` makes a
// new one; with it off a standing preview is undone.
template <class Run>
void ApplyPreviewRule(CSketchView* view, bool preview, int64_t strength, bool& previewActive, Run run)
{
    if (previewActive && view) {
        view->HandleEditUndo();
        previewActive = false;
    }
    if (preview && strength > 0 && view)
        previewActive = MadeAStep(view, run);
}

} // namespace tarvel::dialogs
