// The code editor's own items of its context menu, after the component's:
//
//   257 Comment Selection      "Edit.CommentSelection"
//   258 Uncomment Selection    "Edit.UncommentSelection"   (a separator follows)
//   259 Run Script             the container's RunScript  (a separator follows)
//   260 Toggle Breakpoint      "Debug.ToggleBreakpoint"
//   261 Remove All Breakpoints "Debug.RemoveAllBreakpoints" (a separator follows)
//   262 View Help              "Help.KestoHelp"
//
// A command's item is enabled as the application's command chain answers
// for it, and choosing it runs the command through the chain (when it is
// still enabled); Run Script follows the container's CanRunScript; View
// Help is always on, and without a taker of the help command it opens the
// container's help (HandleHelp). Other ids are the component's own.
#pragma once

#include "nubraui/texteditor/TextEditor.h"

namespace kestoauth {

class TextEditorContainer;

class TextEditorContextMenu_Kesto : public nubratexteditor::ContextMenuHandler {
public:
    enum ItemId : long {
        kCommentSelection = 257,
        kUncommentSelection = 258,
        kRunScript = 259,
        kToggleBreakpoint = 260,
        kRemoveAllBreakpoints = 261,
        kViewHelp = 262,
    };

    explicit TextEditorContextMenu_Kesto(TextEditorContainer* container);
    ~TextEditorContextMenu_Kesto() override;

    void HandleMenuResult(long id) override;
    void DoCustomMenu(orrin::uisupport::Menu& menu, int& position) override;

    TextEditorContainer* GetContainer() const { return m_container; }

    // Whether the named command is enabled now, and running it (when it is).
    static bool IsCommandEnabled(const char16_t* name);
    static bool RunCommand(const char16_t* name);

private:
    TextEditorContainer* m_container;
};

} // namespace kestoauth
