// The code editor of a script or text document tab and of the Actions panel,
// as the view commands drive it: each command pairs a handle operation with
// a can operation; for the view options the can operation answers the
// option's current state. Nothing here is built in: every operation answers
// false until an editor says otherwise.
#pragma once

class CSketchView;

namespace kestoauth {

class TextEditorContainer
{
public:
    virtual ~TextEditorContainer() = default;

    virtual void HandleEditGoToLine() {}
    virtual bool CanEditGoToLine() { return false; }
    virtual void HandleCheckSyntax() {}
    virtual bool CanCheckSyntax() { return false; }
    virtual void HandleEditCommentSelection() {}
    virtual bool CanEditCommentSelection() { return false; }
    virtual void HandleEditUncommentSelection() {}
    virtual bool CanEditUncommentSelection() { return false; }
    virtual void HandleEditIndentCode() {}
    virtual bool CanEditIndentCode() { return false; }
    virtual void HandleEditOutdentCode() {}
    virtual bool CanEditOutdentCode() { return false; }
    virtual void HandleViewFoldingMargin() {}
    virtual bool CanViewFoldingMargin() { return false; }
    virtual void HandleViewLineNumbers() {}
    virtual bool CanViewLineNumbers() { return false; }
    virtual void HandleViewWordWrap() {}
    virtual bool CanViewWordWrap() { return false; }
    virtual void HandleViewCodeHint() {}
    virtual bool CanViewCodeHint() { return false; }
    virtual void HandleViewToggleFold() {}
    virtual bool CanViewToggleFold() { return false; }
    virtual void HandleViewToggleAllFolds() {}
    virtual bool CanViewToggleAllFolds() { return false; }
    virtual void HandleViewHiddenCharacters() {}
    virtual bool HiddenCharactersShown() { return false; }
    virtual void HandleBreakpointToggle() {}
    virtual bool CanBreakpointToggle() { return false; }

    // The Actions panel: shows its frame script navigator pane.
    virtual void ShowFrameScriptNavigator() {}

    // A script file tab: whether it holds ActionScript, and the stage view
    // of the drawing document it targets (null: none).
    virtual bool IsASDocumentView() { return false; }
    virtual CSketchView* GetTargetView() { return nullptr; }

    // ----- Find in the editor's text: the find and replace bar, and the
    // next and previous match of its search.
    virtual void HandleEditFindAndReplace() {}
    virtual bool CanEditFindAndReplace() { return false; }
    virtual void HandleEditFindNext() {}
    virtual bool CanEditFindNext() { return false; }
    virtual void HandleEditFindPrev() {}
    virtual bool CanEditFindPrev() { return false; }

    // ----- The Edit menu's commands on the editor's text.
    virtual void HandleEditUndo() {}
    virtual bool CanEditUndo() { return false; }
    virtual void HandleEditRedo() {}
    virtual bool CanEditRedo() { return false; }
    virtual void HandleEditCut() {}
    virtual bool CanEditCut() { return false; }
    virtual void HandleEditCopy() {}
    virtual bool CanEditCopy() { return false; }
    virtual void HandleEditPaste() {}
    virtual bool CanEditPaste() { return false; }
    virtual void HandleEditDuplicateLines() {}
    virtual bool CanEditDuplicateLines() { return false; }
    virtual void HandleEditSelectAll() {}
    virtual bool CanEditSelectAll() { return false; }
};

// The Actions panel's controller saves the edited script into its action
// container before a movie is published, tested or debugged; the panel
// installs it while it is open (null: none).
class ActionscriptFrameTabController
{
public:
    virtual ~ActionscriptFrameTabController() = default;
    virtual void PreActionContainerChange() = 0;
    static ActionscriptFrameTabController* GetOpenPanelController();
    static void SetOpenPanelController(ActionscriptFrameTabController* controller);
};

} // namespace kestoauth
