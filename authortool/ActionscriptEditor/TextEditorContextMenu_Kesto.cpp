/*
 * Fills the script editor's context menu and carries out the item chosen from it. DoCustomMenu
 * asks for each command's enablement while the menu is built; HandleMenuResult gets the chosen id
 * later and asks again before it acts. Both translate ids to command names through CommandOf, and
 * names become numeric ids in the registry before the router sees them. The container may be null,
 * so each use of it is guarded.
 */
#include "ActionscriptEditor/TextEditorContextMenu_Kesto.h"

#include "ActionscriptEditor/TextEditorContainer.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"

namespace kestoauth {

using orrin::uisupport::CommandRegistry;
using orrin::uisupport::CommandRouter;
using orrin::uisupport::EnablementParms;

namespace {

// kRunScript has no entry because the container runs it, not a command. A null result also tells
// HandleMenuResult that the id belongs to the base class.
const char16_t* CommandOf(long id)
{
    switch (id) {
    case TextEditorContextMenu_Kesto::kCommentSelection: return u"Edit.CommentSelection";
    case TextEditorContextMenu_Kesto::kUncommentSelection: return u"Edit.UncommentSelection";
    case TextEditorContextMenu_Kesto::kToggleBreakpoint: return u"Debug.ToggleBreakpoint";
    case TextEditorContextMenu_Kesto::kRemoveAllBreakpoints: return u"Debug.RemoveAllBreakpoints";
    case TextEditorContextMenu_Kesto::kViewHelp: return u"Help.KestoHelp";
    default: return nullptr;
    }
}

} // namespace

TextEditorContextMenu_Kesto::TextEditorContextMenu_Kesto(TextEditorContainer* container)
    : ContextMenuHandler(container ? container->GetEditor().get() : nullptr), m_container(container)
{
}

TextEditorContextMenu_Kesto::~TextEditorContextMenu_Kesto() = default;

bool TextEditorContextMenu_Kesto::IsCommandEnabled(const char16_t* name)
{
    const std::int32_t id = CommandRegistry::Get().CommandIDForName(name);
    // An id of 0 stands for an unregistered name, which counts as disabled without asking the
    // router.
    if (id == 0)
        return false;
    EnablementParms parms;
    parms.commandID = id;
    // Starts out disabled, so a command that nobody answers for stays grey.
    parms.enabled = false;
    CommandRouter::Get().UpdateEnablement(parms);
    return parms.enabled;
}

bool TextEditorContextMenu_Kesto::RunCommand(const char16_t* name)
{
    // Asked anew because the state may have changed since the menu was built.
    if (!IsCommandEnabled(name))
        return false;
    return CommandRouter::Get().HandleCommand(CommandRegistry::Get().CommandIDForName(name));
}

void TextEditorContextMenu_Kesto::DoCustomMenu(orrin::uisupport::Menu& menu, int& position)
{
    AddItemToMenu(menu, "$$$/IDR_EDITOR_CONTEXT/ID_COMMENTSELECTION=Comment Selection", position, kCommentSelection,
                  IsCommandEnabled(CommandOf(kCommentSelection)));
    AddItemToMenu(menu, "$$$/IDR_EDITOR_CONTEXT/ID_UNCOMMENTSELECTION=Uncomment Selection", position,
                  kUncommentSelection, IsCommandEnabled(CommandOf(kUncommentSelection)));
    AddSeparatorToMenu(menu, position);
    AddItemToMenu(menu, "$$$/IDR_EDITOR_CONTEXT/ID_RUNSCRIPT=Run Script", position, kRunScript,
                  m_container && m_container->CanRunScript());
    AddSeparatorToMenu(menu, position);
    AddItemToMenu(menu, "$$$/IDR_EDITOR_CONTEXT/ID_TOGGLEBREAKPOINT=Toggle Breakpoint", position, kToggleBreakpoint,
                  IsCommandEnabled(CommandOf(kToggleBreakpoint)));
    AddItemToMenu(menu, "$$$/IDR_EDITOR_CONTEXT/ID_REMOVEALLBREAKPOINTS=Remove All Breakpoints", position,
                  kRemoveAllBreakpoints, IsCommandEnabled(CommandOf(kRemoveAllBreakpoints)));
    AddSeparatorToMenu(menu, position);
    AddItemToMenu(menu, "$$$/IDR_EDITOR_CONTEXT/ID_VIEWHELP=View Help", position, kViewHelp, true);
}

void TextEditorContextMenu_Kesto::HandleMenuResult(long id)
{
    if (id < 1)
        return;
    if (id == kRunScript) {
        if (m_container && m_container->CanRunScript())
            m_container->RunScript();
        return;
    }
    // Must come before the general command branch: View Help has a command name too, and that
    // branch would drop the fallback to the container's help.
    if (id == kViewHelp) {
        // The help command when the application takes it, else the
        // editor's own help for what the caret is on.
        if (!RunCommand(CommandOf(id)) && m_container)
            m_container->HandleHelp();
        return;
    }
    if (const char16_t* command = CommandOf(id)) {
        RunCommand(command);
        return;
    }
    // Reached by ids of 1 and up that are neither Run Script nor known to CommandOf.
    ContextMenuHandler::HandleMenuResult(id);
}

} // namespace kestoauth
