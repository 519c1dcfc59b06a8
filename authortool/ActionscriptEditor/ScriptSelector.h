// Brings the user to a script's place: a drawing document's window, a
// frame or a stage object whose script the Actions panel then edits, a
// script file in its tab, and a line of an editor; and finds the editor
// container that is active now.
#pragma once

#include <functional>
#include <string>

class CDocumentPage;
class CPicFrame;
class CPicObj;
class CSketchDoc;
class CSketchView;

namespace kestoauth {
class TextEditorContainer;
}

class CScriptSelector {
public:
    CScriptSelector() = default;
    virtual ~CScriptSelector() = default;

    // The container's editor takes the keyboard focus, goes to the line
    // (from 0) and shows it; with a column (from 0, in UTF-16 units, as
    // the compilers count) the caret stands there, else with `select` the
    // line is selected from its end back to its start. False without a
    // container.
    bool Navigate(kestoauth::TextEditorContainer* container, int line, bool select, int column = -1);

    // When the drawing is not the active one and has a stage view, its
    // window becomes the active one. False only for no drawing.
    static bool ShowDoc(CSketchDoc* doc);

    // Shows the page, and the keyframe (its frame selected in the timeline,
    // the playhead on it, its layer current) or the symbol or compiled clip
    // instance (selected) on the active stage view, each move one "Change
    // Selection" step; the Actions panel is shown and focused. False when a
    // piece is missing, the page lies in the library's trash, or the active
    // stage view is not the document's.
    static bool ActivateFrame(CSketchDoc* doc, CDocumentPage* page, CPicObj* object);

    // An existing regular file: its open document comes to the front, or
    // it is opened. A missing file that no open document has says
    // the quoted path "was not found" and answers false; one an unsaved document
    // has answers true with nothing done.
    static bool OpenExternalScript(const std::u16string& path);

    // The editor container active now: with a document active, its text
    // document view's own container when it is a script or text; while it
    // is a drawing, the Actions panel's when that panel is shown. Else none.
    static kestoauth::TextEditorContainer* GetActiveTextContainer();

    // ----- The steps the navigation shares with the script navigator.
    // Runs `step` as one "Change Selection" transaction of `flags` on the
    // page; a step that throws is rolled back, and the navigation ends.
    static void RunSelectionStep(CDocumentPage* page, int flags, const std::function<void()>& step);
    // In one step on the view's current page (flags 261): the timeline has
    // the focus, the stage nothing selected, the timeline's selection is the
    // keyframe's span, the playhead on its first frame and its layer the
    // current one. Nothing without a page or for a keyframe without layer.
    static void SelectKeyframe(CSketchView* view, CPicFrame* frame);
    // Shows the Actions panel and gives it the keyboard focus.
    static void ShowActionsPanel();
};
