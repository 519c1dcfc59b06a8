// Brings the user to a script's place. For now: bringing a drawing's stage
// to the front, and the code editor container that is active.
#pragma once

class CSketchDoc;

namespace kestoauth {
class TextEditorContainer;
}

class CScriptSelector {
public:
    CScriptSelector() = default;
    virtual ~CScriptSelector() = default;

    // When the drawing is not the active one and has a stage view, its
    // window becomes the active one. False only for no drawing.
    static bool ShowDoc(CSketchDoc* doc);

    // The editor container active now: with a document active, its text
    // document view's own container when it is a script or text; while it
    // is a drawing, the Actions panel's when that panel is shown. Else none.
    static kestoauth::TextEditorContainer* GetActiveTextContainer();
};
