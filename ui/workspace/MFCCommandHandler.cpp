/*
 * Turns the shell's run and query calls into one dispatch function that a controller overrides;
 * the base version declines whatever id it is given.
 */
#include "ui/workspace/MFCCommandHandler.h"

#include "mivrel/CmdUI.h"

namespace tarvel {

bool MFCCommandHandler::DoHandleCommand(std::int32_t id)
{
    return MFCSHim_UnifiedOrrinCmdDispatch(static_cast<std::uint32_t>(id), nullptr);
}

bool MFCCommandHandler::DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText)
{
    // Starts with the caller's text, so a handler can extend it, as from "Item" to "Item!".
    CCmdUI record(static_cast<std::uint32_t>(id), itemText);
    if (!MFCSHim_UnifiedOrrinCmdDispatch(static_cast<std::uint32_t>(id), &record))
        return false;
    enabled = record.IsEnabled();
    checked = record.IsChecked();
    itemText = record.GetText();
    return true;
}

bool MFCCommandHandler::MFCSHim_UnifiedOrrinCmdDispatch(std::uint32_t, CCmdUI*)
{
    return false;
}

} // namespace tarvel
