// Commands: named commands mapped to numeric ids, command handlers and the
// dispatch of a command id through the shell's chain.
//
// A command's name is a group and a command joined by a dot ("File.New").
// The registry is filled from the XML resource "CommandRegistry":
//
//   <CommandRegistry>
//     <Group name="File">
//       <Command name="New" id="32800"/>
//     </Group>
//   </CommandRegistry>
//
// A command may carry its default keyboard shortcut, shortcut="Ctrl+N" (see
// KeyCommands.h for the form), and beside it a second key that reaches it
// too, alternate="Ctrl++".
//
// Ids of named commands lie below kFirstSyntheticCommandID; ids for dynamic
// menu items (window list, font menus, scene lists) are handed out by
// SyntheticCmdMgr from kFirstSyntheticCommandID up, never twice.
//
// Dispatch (CommandRouter): a command id is offered first to the current
// command handler (its own maps, its attachments, then its parents), then to
// the application's handler (its maps and attachments), then to the
// fallback handlers in the order they were added. The first one that
// answers true has handled the command; enablement queries travel the same
// way and the first answer counts.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orrin::uisupport {

constexpr std::int32_t kFirstSyntheticCommandID = 37000;

// A command registry or menu resource could not be read; the message names
// the resource and the element at fault.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
[[noreturn]] void ThrowResourceError(const std::string& message);

class CommandRegistry {
public:
    static CommandRegistry& Get();

    // Adds the commands of a "CommandRegistry" XML resource. All or nothing:
    // a malformed resource, a name given two ids, an id given two names or
    // an id outside 1..kFirstSyntheticCommandID-1, a shortcut that is no key
    // with its modifiers, an alternate key without a shortcut, or a key
    // given to two commands (as shortcut or alternate) raises
    // ResourceError and changes nothing. Entries identical to known ones
    // are accepted.
    void LoadFromXml(std::string_view xml, const std::string& resourceName = "CommandRegistry");
    // Adds one command; false (and nothing changes) when it conflicts.
    bool RegisterCommand(const std::u16string& name, std::int32_t id);

    // The id of "Group.Command", or 0 when the name is unknown.
    std::int32_t CommandIDForName(const std::u16string& name) const;
    // The name of an id, or "" when the id is unknown.
    std::u16string CommandNameForID(std::int32_t id) const;
    std::size_t GetCount() const { return m_ids.size(); }
    // The commands' default shortcuts in canonical form, by id.
    const std::map<std::int32_t, std::u16string>& GetDefaultShortcuts() const { return m_shortcuts; }
    // A second key of a command that reaches it too ("alternate" attribute:
    // Ctrl++ beside Ctrl+= for Zoom In, the same key with Shift on many
    // keyboards and a key of its own on others), in canonical form, by id.
    const std::map<std::int32_t, std::u16string>& GetDefaultAlternateShortcuts() const { return m_alternates; }
    void Clear();
    // Moves whenever the ids of names may have changed (commands added, the
    // registry cleared): an id looked up by name holds while this does.
    std::uint64_t GetGeneration() const { return m_generation; }

    // Why a command may be unavailable, which its menu item shows as its
    // tooltip while it is disabled ("" to take the reason away; empty when
    // none was given).
    void SetDisabledReason(std::int32_t id, std::u16string reason);
    std::u16string GetDisabledReason(std::int32_t id) const;

private:
    std::uint64_t m_generation = 1;
    std::unordered_map<std::u16string, std::int32_t> m_ids;
    std::map<std::int32_t, std::u16string> m_names;
    std::map<std::int32_t, std::u16string> m_shortcuts;
    std::map<std::int32_t, std::u16string> m_alternates;
    std::map<std::int32_t, std::u16string> m_disabledReasons;
};

// The id of one named command for code that asks it often (command
// enablers run for every item on every update): looked up in the registry
// at first use and again only after the registry changed, so it answers as
// CommandIDForName does. Main thread only.
class NamedCommandID {
public:
    explicit NamedCommandID(std::u16string name) : m_name(std::move(name)) {}
    // The id, or 0 while the registry does not know the name.
    std::int32_t Get() const
    {
        const CommandRegistry& registry = CommandRegistry::Get();
        if (m_generation != registry.GetGeneration()) {
            m_id = registry.CommandIDForName(m_name);
            m_generation = registry.GetGeneration();
        }
        return m_id;
    }

private:
    std::u16string m_name;
    mutable std::uint64_t m_generation = 0;
    mutable std::int32_t m_id = 0;
};

// Hands out ranges of command ids for dynamic menu items.
class SyntheticCmdMgr {
public:
    static SyntheticCmdMgr& Get();
    // The first of `count` consecutive ids that no other caller receives.
    // A count below 1 or a range beyond the id space raises std::length_error.
    std::int32_t ReserveCmdRange(std::int32_t count);
    // The id the next reservation starts at.
    std::int32_t GetNextCmdID() const { return m_next; }
    // Forgets every reservation (for tests and for a restart of the shell).
    void Reset() { m_next = kFirstSyntheticCommandID; }

private:
    std::int32_t m_next = kFirstSyntheticCommandID;
};

// The record an enabler fills: the id asked about, the item's check mark,
// its enabled state and its text (left as it came unless replaced).
struct EnablementParms {
    std::int32_t commandID = 0;
    bool checked = false;
    bool enabled = false;
    std::u16string itemText;
};

// An object a command handler also offers its commands to.
class CommandAttachment {
public:
    virtual ~CommandAttachment() = default;
    // True when the attachment handled the command.
    virtual bool DoHandleCommand(std::int32_t id) { return false; }
    // True when the attachment answers for the command; only then do the
    // three outputs count.
    virtual bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText)
    {
        return false;
    }
    virtual void DoEndHoldCommand(std::int32_t id) {}
};

class CommandHandlerBase {
public:
    explicit CommandHandlerBase(CommandHandlerBase* parent = nullptr);
    CommandHandlerBase(const CommandHandlerBase&) = delete;
    CommandHandlerBase& operator=(const CommandHandlerBase&) = delete;
    // A handler being destroyed stops being current, and its children lose
    // their parent.
    virtual ~CommandHandlerBase();

    // Makes this the shell's current command handler. Unless `silently`, the
    // handler that was current hears DoLostCommandFocus and this one
    // DoGainedCommandFocus.
    virtual void SetAsCurrentCommandHandler(bool silently);
    bool IsCurrentCommandHandler() const;
    // Null leaves no handler current.
    static void SetCurrentCommandHandler(CommandHandlerBase* handler);
    static CommandHandlerBase* GetCurrentCommandHandler();

    CommandHandlerBase* GetParentHandler() const { return m_parent; }
    void SetParentHandler(CommandHandlerBase* parent);

    // Attachments are not owned; each is added once.
    void AddAttachment(CommandAttachment* attachment);
    void RemoveAttachment(CommandAttachment* attachment);

    // Offers the command to this handler, its attachments, then its parents.
    bool CallCommandChain(std::int32_t id);
    bool CallEnablementChain(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText);

    // This handler's own part of the chains: DoHandleCommand, then the
    // attachments in the order they were added.
    virtual bool DoCallMyCommandChain(std::int32_t id);
    virtual bool DoCallMyEnablementChain(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText);
    virtual void DoCallEndHoldCommand(std::int32_t id);
    virtual const char* DoGetCommandContext() const { return ""; }
    virtual void DoLostCommandFocus() {}
    virtual void DoGainedCommandFocus() {}
    virtual void OnParentHandlerSet(CommandHandlerBase* parent) {}
    virtual bool DoHandleCommand(std::int32_t id) { return false; }
    virtual bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText)
    {
        return false;
    }
    virtual void DoEndHoldCommand(std::int32_t id) {}

private:
    void AddChild(CommandHandlerBase* child);
    void RemoveChild(CommandHandlerBase* child);

    CommandHandlerBase* m_parent = nullptr;
    std::vector<CommandHandlerBase*> m_children;
    std::vector<CommandAttachment*> m_attachments;
};

class CommandHandler : public CommandHandlerBase {
public:
    using CommandHandlerBase::CommandHandlerBase;
};

// A command handler with a handler map and an enabler map keyed by id.
template <class Base>
class CommandDispatcher : public Base {
public:
    using HandlerFunction = std::function<bool(std::int32_t)>;
    using EnablerFunction = std::function<bool(EnablementParms&)>;

    using Base::Base;

    // Binds the id to the pair. The first registration of an id stays in
    // force; an empty callable is not stored.
    void RegisterCommandFunctions(std::int32_t id, HandlerFunction handler, EnablerFunction enabler)
    {
        if (handler)
            m_handlers.emplace(id, handler);
        if (enabler)
            m_enablers.emplace(id, enabler);
    }
    // Binds every id from first to last inclusive to the pair.
    void RegisterCommandRangeFunctions(std::int32_t first, std::int32_t last, HandlerFunction handler,
                                       EnablerFunction enabler)
    {
        for (std::int64_t id = first; id <= last; ++id)
            RegisterCommandFunctions(static_cast<std::int32_t>(id), handler, enabler);
    }
    // Drops the pairs of every id from first to last inclusive.
    void UnregisterCommandRangeFunctions(std::int32_t first, std::int32_t last)
    {
        if (first > last)
            return;
        m_handlers.erase(m_handlers.lower_bound(first), m_handlers.upper_bound(last));
        m_enablers.erase(m_enablers.lower_bound(first), m_enablers.upper_bound(last));
    }
    bool HasCommandHandler(std::int32_t id) const { return m_handlers.count(id) != 0; }
    bool HasCommandEnabler(std::int32_t id) const { return m_enablers.count(id) != 0; }

    bool DoHandleCommand(std::int32_t id) override
    {
        auto it = m_handlers.find(id);
        return it != m_handlers.end() && it->second(id);
    }
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override
    {
        auto it = m_enablers.find(id);
        if (it == m_enablers.end())
            return false;
        EnablementParms parms;
        parms.commandID = id;
        parms.checked = checked;
        parms.enabled = enabled;
        parms.itemText = itemText;
        if (!it->second(parms))
            return false;
        checked = parms.checked;
        enabled = parms.enabled;
        itemText = parms.itemText;
        return true;
    }

private:
    std::map<std::int32_t, HandlerFunction> m_handlers;
    std::map<std::int32_t, EnablerFunction> m_enablers;
};

// The shell's dispatch of a command id: current handler, application
// handler, fallback handlers (see the top of this file).
class CommandRouter {
public:
    static CommandRouter& Get();

    void SetApplicationHandler(CommandHandlerBase* handler) { m_appHandler = handler; }
    CommandHandlerBase* GetApplicationHandler() const { return m_appHandler; }
    void AddFallbackHandler(CommandHandlerBase* handler);
    void RemoveFallbackHandler(CommandHandlerBase* handler);

    // Items of ids from `firstID` up that no handler answers for show
    // disabled; below it an unanswered item keeps the state it came with.
    void AutoDisableUserCmds(std::int32_t firstID) { m_autoDisableFrom = firstID; }
    std::int32_t GetAutoDisableFrom() const { return m_autoDisableFrom; }

    // True when some handler on the chain handled the command.
    bool HandleCommand(std::int32_t id);
    // Asks the chain for the item's state; `parms` comes in with the item's
    // current state and leaves with the first answer. False when nobody
    // answered.
    bool UpdateEnablement(EnablementParms& parms);

    // Forgets the application and fallback handlers.
    void Reset();

private:
    template <class Fn>
    bool Walk(Fn&& fn);

    CommandHandlerBase* m_appHandler = nullptr;
    std::vector<CommandHandlerBase*> m_fallbacks;
    std::int32_t m_autoDisableFrom = 0x7FFFFFFF;
};

// A run of enablement queries that edits nothing: the items of a menu being
// filled, the idle update of the shortcut actions. Handlers may answer the
// later queries of a pass from what they worked out at its first one; in a
// later pass they work it out again unless they can tell that nothing it
// depends on has changed since. Passes nest; an inner one is part of the
// outer one. Main thread only.
class EnablementPass {
public:
    EnablementPass();
    ~EnablementPass();
    EnablementPass(const EnablementPass&) = delete;
    EnablementPass& operator=(const EnablementPass&) = delete;
    // The id of the pass under way, new for each outermost pass; 0 outside
    // any pass.
    static std::uint64_t Current();
};

} // namespace orrin::uisupport
