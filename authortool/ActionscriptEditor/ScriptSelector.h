// Brings the user to a script's place. For now the one service the panels
// need: bringing a drawing's stage to the front.
#pragma once

class CSketchDoc;

class CScriptSelector {
public:
    CScriptSelector() = default;
    virtual ~CScriptSelector() = default;

    // When the drawing is not the active one and has a stage view, its
    // window becomes the active one. False only for no drawing.
    static bool ShowDoc(CSketchDoc* doc);
};
