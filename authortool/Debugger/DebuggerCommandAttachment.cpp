/*
 * Turns command ids into calls on the debug session manager. Both handlers translate the id
 * through the same name lookup, so a command can be run exactly when its state can be asked for.
 * Ids outside the table return false.
 */
#include "Debugger/DebuggerCommandAttachment.h"

#include <memory>

#include "Debugger/vrex/VrexDebugManager.h"

namespace kestopro {

namespace {

enum class Command { kNone, kContinue, kEnd, kStepIn, kStepOver, kStepOut };

Command CommandOf(std::int32_t id)
{
    // Refused before the lookup, so a registry answer of zero or less for a name can never match.
    if (id <= 0)
        return Command::kNone;
    static const std::pair<const char16_t*, Command> table[] = {
        {u"Debug.Continue", Command::kContinue}, {u"Debug.End", Command::kEnd},
        {u"Debug.StepIn", Command::kStepIn},     {u"Debug.StepOver", Command::kStepOver},
        {u"Debug.StepOut", Command::kStepOut},
    };
    // Ids are looked up by name on every call; nothing is cached, so the registry stays the one
    // source of the numbers.
    const orrin::uisupport::CommandRegistry& registry = orrin::uisupport::CommandRegistry::Get();
    for (const auto& [name, command] : table)
        if (registry.CommandIDForName(name) == id)
            return command;
    return Command::kNone;
}

} // namespace

DebuggerCommandAttachment* DebuggerCommandAttachment::GetInstance()
{
    static std::unique_ptr<DebuggerCommandAttachment> instance(new DebuggerCommandAttachment);
    return instance.get();
}

bool DebuggerCommandAttachment::DoHandleCommand(std::int32_t id)
{
    switch (CommandOf(id)) {
    case Command::kNone: return false;
    case Command::kContinue: CVrexDebugManager::Instance()->Resume(); break;
    case Command::kEnd: CVrexDebugManager::Instance()->EndDebugSession(false); break;
    // Step takes the kind as a number: 0 into, 1 over, 2 out.
    case Command::kStepIn: CVrexDebugManager::Instance()->Step(0); break;
    case Command::kStepOver: CVrexDebugManager::Instance()->Step(1); break;
    case Command::kStepOut: CVrexDebugManager::Instance()->Step(2); break;
    }
    return true;
}

bool DebuggerCommandAttachment::DoCommandEnabled(std::int32_t id, bool& enabled, bool&, std::u16string&)
{
    // Cleared before the early return, so a foreign id also leaves it false. The checked state and
    // text are not touched.
    enabled = false;
    const Command command = CommandOf(id);
    if (command == Command::kNone)
        return false;

    const CVrexDebugManager* manager = CVrexDebugManager::Instance();
    switch (command) {
    case Command::kContinue: enabled = manager->CanContinue(); break;
    case Command::kEnd: enabled = manager->CanStop(); break;
    case Command::kStepIn: enabled = manager->CanStepIn(); break;
    case Command::kStepOver: enabled = manager->CanStepOver(); break;
    case Command::kStepOut: enabled = manager->CanStepOut(); break;
    // Already returned above; the case only keeps the switch complete.
    case Command::kNone: break;
    }
    return true;
}

} // namespace kestopro
