/*
 * Maps command names to ids and keys, reserves ids for dynamic items, and carries a command id
 * along the handlers until one answers. Loading checks a whole resource against the registry
 * before storing it, and each successful change of names moves a generation count that tells
 * cached lookups to refresh. The router starts from the one current handler, shared by all
 * handlers through a static pointer, and asks each handler only for its own part of the chain.
 * Handlers, attachments and fallbacks are held as plain pointers, so their owners must keep them
 * alive while they are registered.
 */
#include "orrin/Commands.h"

#include "orrin/KeyCommands.h"
#include "orrin/XmlResource_p.h"
#include "revozodod/UTF.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <unordered_set>

namespace orrin::uisupport {

namespace res = orrin::resource_internal;

void ThrowResourceError(const std::string& message)
{
    throw ResourceError(message);
}

// ---------------------------------------------------------------------------
// CommandRegistry

CommandRegistry& CommandRegistry::Get()
{
    static CommandRegistry registry;
    return registry;
}

// Accepts 1 to 128 ASCII letters, digits or underscores. A dot is refused, so a joined name such
// as "File.New" splits into group and command in only one way.
static bool IsValidNamePart(const std::string& part)
{
    if (part.empty() || part.size() > 128)
        return false;
    return std::all_of(part.begin(), part.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Digits only, so "+5", " 5" and the empty text fail. "36999" passes, while "0" and "37000" are
// out of range. Ten digits may exceed a 32-bit long, but strtol then returns the largest long,
// which the range check refuses. `id` is written only on success.
static bool ParseCommandID(const std::string& text, std::int32_t& id)
{
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [](unsigned char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < 1 || value >= kFirstSyntheticCommandID)
        return false;
    id = static_cast<std::int32_t>(value);
    return true;
}

void CommandRegistry::LoadFromXml(std::string_view xml, const std::string& resourceName)
{
    res::XmlDocPtr doc = res::ParseResource(xml, resourceName);
    _xmlNode* root = res::RootElement(doc.get());
    // Never returns, since ThrowResourceError throws; the code after each check relies on that.
    auto fail = [&](_xmlNode* node, const std::string& what) {
        ThrowResourceError("resource \"" + resourceName + "\", line " + std::to_string(res::ElementLine(node)) +
                           ": " + what);
    };
    if (res::ElementName(root) != "CommandRegistry")
        fail(root, "the root element must be <CommandRegistry>");

    // Read everything first; the registry changes only when all is well.
    std::unordered_map<std::u16string, std::int32_t> ids;
    std::map<std::int32_t, std::u16string> names;
    // Both key maps start as copies of the registered ones, so a new key is also compared with
    // those of commands loaded earlier.
    std::map<std::int32_t, std::u16string> shortcuts = m_shortcuts;
    std::map<std::int32_t, std::u16string> alternates = m_alternates;
    for (_xmlNode* group = res::FirstElement(root); group; group = res::NextElement(group)) {
        if (res::ElementName(group) != "Group")
            fail(group, "unexpected element <" + res::ElementName(group) + ">");
        const std::string groupName = res::Attribute(group, "name").value_or("");
        if (!IsValidNamePart(groupName))
            fail(group, "a group needs a name of letters, digits and \"_\"");
        for (_xmlNode* command = res::FirstElement(group); command; command = res::NextElement(command)) {
            if (res::ElementName(command) != "Command")
                fail(command, "unexpected element <" + res::ElementName(command) + ">");
            const std::string commandName = res::Attribute(command, "name").value_or("");
            if (!IsValidNamePart(commandName))
                fail(command, "a command needs a name of letters, digits and \"_\"");
            std::int32_t id = 0;
            if (!ParseCommandID(res::Attribute(command, "id").value_or(""), id))
                fail(command, "command \"" + groupName + "." + commandName + "\" needs an id from 1 to " +
                                  std::to_string(kFirstSyntheticCommandID - 1));
            const std::u16string fullName = revozodod::utility::AsciiToUTF16(groupName + "." + commandName);
            auto known = m_ids.find(fullName);
            auto knownName = m_names.find(id);
            // Name and id must both be new or already belong together. With "File.New" known as
            // 32800, repeating that pair passes, but "File.New" with 32801 or "File.Open" with
            // 32800 fails.
            const bool sameAsKnown = known != m_ids.end() && known->second == id;
            if (!sameAsKnown && (known != m_ids.end() || knownName != m_names.end()))
                fail(command, "command \"" + groupName + "." + commandName + "\" or id " + std::to_string(id) +
                                  " is already registered otherwise");
            // emplace keeps the first entry, so comparing against it finds a conflict inside this
            // resource; an identical repeat passes.
            auto [it, added] = ids.emplace(fullName, id);
            if (!added && it->second != id)
                fail(command, "command \"" + groupName + "." + commandName + "\" is given two ids");
            auto [nameIt, nameAdded] = names.emplace(id, fullName);
            if (!nameAdded && nameIt->second != fullName)
                fail(command, "id " + std::to_string(id) + " is given to two commands");
            if (std::optional<std::string> keys = res::Attribute(command, "shortcut")) {
                std::optional<std::u16string> shortcut = NormalizeShortcut(revozodod::utility::UTF8to16(*keys));
                if (!shortcut)
                    fail(command, "\"" + *keys + "\" is not a key with its modifiers");
                // An empty key binds nothing and leaves a shortcut from an earlier load in place;
                // any other key replaces it.
                if (!shortcut->empty())
                    shortcuts[id] = *shortcut;
            }
            if (std::optional<std::string> keys = res::Attribute(command, "alternate")) {
                std::optional<std::u16string> alternate = NormalizeShortcut(revozodod::utility::UTF8to16(*keys));
                if (!alternate)
                    fail(command, "\"" + *keys + "\" is not a key with its modifiers");
                // The shortcut may come from this element or from an earlier load, which is why
                // the merged map is asked. The shortcut attribute has to be read first.
                if (!shortcuts.contains(id))
                    fail(command, "an alternate key needs a shortcut beside it");
                if (!alternate->empty())
                    alternates[id] = *alternate;
            }
        }
    }
    // Shortcuts and alternates share one key space. The check runs on the finished maps, so a key
    // that one command gives up in this resource can pass to another, whatever their order. An
    // alternate equal to the command's own shortcut is refused too.
    std::map<std::u16string, std::int32_t> byKey;
    for (const auto* keys : {&shortcuts, &alternates})
        for (const auto& [id, shortcut] : *keys) {
            auto [it, added] = byKey.emplace(shortcut, id);
            if (!added)
                ThrowResourceError("resource \"" + resourceName + "\": the shortcut \"" +
                                   revozodod::utility::UTF16to8(shortcut) + "\" is given to ids " +
                                   std::to_string(it->second) + " and " + std::to_string(id));
        }
    // The checks end above; from here on the registry itself is changed.
    for (auto& [name, id] : ids) {
        m_ids[name] = id;
        m_names[id] = name;
    }
    m_shortcuts = std::move(shortcuts);
    m_alternates = std::move(alternates);
    // Makes each NamedCommandID look its name up again at its next use.
    ++m_generation;
}

// The id need not be registered. An empty reason erases the entry, and the generation stays, as no
// name or id changes.
void CommandRegistry::SetDisabledReason(std::int32_t id, std::u16string reason)
{
    if (reason.empty())
        m_disabledReasons.erase(id);
    else
        m_disabledReasons[id] = std::move(reason);
}

std::u16string CommandRegistry::GetDisabledReason(std::int32_t id) const
{
    auto it = m_disabledReasons.find(id);
    return it == m_disabledReasons.end() ? std::u16string() : it->second;
}

bool CommandRegistry::RegisterCommand(const std::u16string& name, std::int32_t id)
{
    if (name.empty() || id < 1 || id >= kFirstSyntheticCommandID)
        return false;
    auto known = m_ids.find(name);
    auto knownName = m_names.find(id);
    // A known name or id is accepted only as the identical pair, which returns true without moving
    // the generation.
    if (known != m_ids.end() || knownName != m_names.end())
        return known != m_ids.end() && known->second == id;
    m_ids.emplace(name, id);
    m_names.emplace(id, name);
    ++m_generation;
    return true;
}

std::int32_t CommandRegistry::CommandIDForName(const std::u16string& name) const
{
    auto it = m_ids.find(name);
    return it == m_ids.end() ? 0 : it->second;
}

std::u16string CommandRegistry::CommandNameForID(std::int32_t id) const
{
    auto it = m_names.find(id);
    return it == m_names.end() ? std::u16string() : it->second;
}

void CommandRegistry::Clear()
{
    m_ids.clear();
    m_names.clear();
    m_shortcuts.clear();
    m_alternates.clear();
    m_disabledReasons.clear();
    // The count goes on rather than starting over; back at 1, a NamedCommandID that had cached its
    // id at generation 1 would keep answering with it.
    ++m_generation;
}

// ---------------------------------------------------------------------------
// SyntheticCmdMgr

SyntheticCmdMgr& SyntheticCmdMgr::Get()
{
    static SyntheticCmdMgr manager;
    return manager;
}

std::int32_t SyntheticCmdMgr::ReserveCmdRange(std::int32_t count)
{
    if (count < 1)
        throw std::length_error("a command id range holds at least one id");
    // Compared by subtraction because `m_next + count` could overflow. From 37000, a range of 3
    // returns 37000 and the next one starts at 37003.
    if (count > std::numeric_limits<std::int32_t>::max() - m_next)
        throw std::length_error("no command ids are left for this range");
    const std::int32_t first = m_next;
    m_next += count;
    return first;
}

// ---------------------------------------------------------------------------
// CommandHandlerBase

static CommandHandlerBase* s_currentHandler = nullptr;

// OnParentHandlerSet is called from here during construction, so an override in a derived class
// does not run for this first parent.
CommandHandlerBase::CommandHandlerBase(CommandHandlerBase* parent)
{
    if (parent)
        SetParentHandler(parent);
}

// Clears the pointers to this handler held by the current-handler slot, the children and the
// parent. Children are not deleted, and no focus or parent hook is called.
CommandHandlerBase::~CommandHandlerBase()
{
    if (s_currentHandler == this)
        s_currentHandler = nullptr;
    for (CommandHandlerBase* child : m_children)
        child->m_parent = nullptr;
    if (m_parent)
        m_parent->RemoveChild(this);
}

void CommandHandlerBase::SetAsCurrentCommandHandler(bool silently)
{
    CommandHandlerBase* previous = s_currentHandler;
    // The switch comes before the hooks, so both already see the new current handler. The old one
    // is told first; setting the handler that is already current tells nobody.
    s_currentHandler = this;
    if (!silently && previous != this) {
        if (previous)
            previous->DoLostCommandFocus();
        DoGainedCommandFocus();
    }
}

bool CommandHandlerBase::IsCurrentCommandHandler() const
{
    return s_currentHandler == this;
}

void CommandHandlerBase::SetCurrentCommandHandler(CommandHandlerBase* handler)
{
    // Changes the pointer only; neither handler hears of the focus change.
    s_currentHandler = handler;
}

CommandHandlerBase* CommandHandlerBase::GetCurrentCommandHandler()
{
    return s_currentHandler;
}

void CommandHandlerBase::SetParentHandler(CommandHandlerBase* parent)
{
    if (parent == m_parent)
        return;
    // Checked before anything changes, because a loop of parents would keep the chain walks from
    // ending. If A is the parent of B, giving A the parent B walks from B to A, meets `this` and
    // throws, with the old links intact.
    for (CommandHandlerBase* p = parent; p; p = p->m_parent) {
        if (p == this)
            throw std::invalid_argument("a command handler cannot be its own ancestor");
    }
    if (m_parent)
        m_parent->RemoveChild(this);
    m_parent = parent;
    if (parent)
        parent->AddChild(this);
    OnParentHandlerSet(parent);
}

void CommandHandlerBase::AddChild(CommandHandlerBase* child)
{
    m_children.push_back(child);
}

void CommandHandlerBase::RemoveChild(CommandHandlerBase* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

void CommandHandlerBase::AddAttachment(CommandAttachment* attachment)
{
    if (attachment && std::find(m_attachments.begin(), m_attachments.end(), attachment) == m_attachments.end())
        m_attachments.push_back(attachment);
}

void CommandHandlerBase::RemoveAttachment(CommandAttachment* attachment)
{
    m_attachments.erase(std::remove(m_attachments.begin(), m_attachments.end(), attachment), m_attachments.end());
}

bool CommandHandlerBase::DoCallMyCommandChain(std::int32_t id)
{
    if (DoHandleCommand(id))
        return true;
    // Iterates over a copy, since a command may add or remove attachments and so invalidate the
    // member's iterators. An attachment removed meanwhile is still asked in this round and must
    // still exist then.
    const std::vector<CommandAttachment*> attachments = m_attachments;
    for (CommandAttachment* attachment : attachments) {
        if (attachment->DoHandleCommand(id))
            return true;
    }
    return false;
}

bool CommandHandlerBase::DoCallMyEnablementChain(std::int32_t id, bool& enabled, bool& checked,
                                                 std::u16string& itemText)
{
    if (DoCommandEnabled(id, enabled, checked, itemText))
        return true;
    const std::vector<CommandAttachment*> attachments = m_attachments;
    for (CommandAttachment* attachment : attachments) {
        // Each attachment gets its own copies, so what it wrote before answering false does not
        // reach the next one or the caller.
        bool e = enabled;
        bool c = checked;
        std::u16string t = itemText;
        if (attachment->DoCommandEnabled(id, e, c, t)) {
            enabled = e;
            checked = c;
            itemText = std::move(t);
            return true;
        }
    }
    return false;
}

// There is no answer to stop at: the handler and all its attachments are told.
void CommandHandlerBase::DoCallEndHoldCommand(std::int32_t id)
{
    DoEndHoldCommand(id);
    for (CommandAttachment* attachment : m_attachments)
        attachment->DoEndHoldCommand(id);
}

bool CommandHandlerBase::CallCommandChain(std::int32_t id)
{
    // The parent is read after the handler has declined, so a handler that answers false must
    // still exist. This walk ends at the topmost parent; the application and fallback handlers are
    // reached through CommandRouter only.
    for (CommandHandlerBase* h = this; h; h = h->m_parent) {
        if (h->DoCallMyCommandChain(id))
            return true;
    }
    return false;
}

bool CommandHandlerBase::CallEnablementChain(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText)
{
    for (CommandHandlerBase* h = this; h; h = h->m_parent) {
        if (h->DoCallMyEnablementChain(id, enabled, checked, itemText))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// CommandRouter

CommandRouter& CommandRouter::Get()
{
    static CommandRouter router;
    return router;
}

// Null and repeated handlers are ignored; a repeat keeps its first place in the order.
void CommandRouter::AddFallbackHandler(CommandHandlerBase* handler)
{
    if (handler && std::find(m_fallbacks.begin(), m_fallbacks.end(), handler) == m_fallbacks.end())
        m_fallbacks.push_back(handler);
}

void CommandRouter::RemoveFallbackHandler(CommandHandlerBase* handler)
{
    m_fallbacks.erase(std::remove(m_fallbacks.begin(), m_fallbacks.end(), handler), m_fallbacks.end());
}

// Also puts the auto-disable limit back to its initial value. The current handler is not touched,
// as CommandHandlerBase keeps it.
void CommandRouter::Reset()
{
    m_appHandler = nullptr;
    m_fallbacks.clear();
    m_autoDisableFrom = 0x7FFFFFFF;
}

// Calls fn on each handler of the chain, each once, until one answers true.
template <class Fn>
bool CommandRouter::Walk(Fn&& fn)
{
    std::vector<CommandHandlerBase*> visited;
    // Null counts as declined, so an unset application handler is passed over. A fallback that is
    // also a parent of the current handler is asked once, at its earlier place.
    auto visit = [&](CommandHandlerBase* h) {
        if (!h || std::find(visited.begin(), visited.end(), h) != visited.end())
            return false;
        visited.push_back(h);
        return fn(h);
    };
    for (CommandHandlerBase* h = CommandHandlerBase::GetCurrentCommandHandler(); h; h = h->GetParentHandler()) {
        if (visit(h))
            return true;
    }
    if (visit(m_appHandler))
        return true;
    // Copied because a handler may add or remove fallbacks while it is being asked.
    const std::vector<CommandHandlerBase*> fallbacks = m_fallbacks;
    for (CommandHandlerBase* h : fallbacks) {
        if (visit(h))
            return true;
    }
    return false;
}

bool CommandRouter::HandleCommand(std::int32_t id)
{
    // Calls the handler's own part only; Walk already climbs the current handler's parents, and
    // CallCommandChain would climb them again from every step.
    return Walk([id](CommandHandlerBase* h) { return h->DoCallMyCommandChain(id); });
}

bool CommandRouter::UpdateEnablement(EnablementParms& parms)
{
    const std::int32_t id = parms.commandID;
    const bool answered = Walk([&](CommandHandlerBase* h) {
        return h->DoCallMyEnablementChain(id, parms.enabled, parms.checked, parms.itemText);
    });
    // With a limit of 37000, an unanswered 37005 is disabled while an unanswered 32800 keeps its
    // state. Check mark and text stay as they are, and the result is still false.
    if (!answered && id >= m_autoDisableFrom)
        parms.enabled = false;
    return answered;
}

namespace {
// The last number handed out only grows, so a result remembered under one pass number cannot be
// taken for that of a later pass.
std::uint64_t gEnablementPassLast = 0;
std::uint64_t gEnablementPassCurrent = 0;
int gEnablementPassDepth = 0;
} // namespace

EnablementPass::EnablementPass()
{
    // Only the outermost pass takes a new number. The first pass is 1 and one nested in it also
    // sees 1; after both end Current gives 0, and the next outermost pass is 2.
    if (gEnablementPassDepth++ == 0)
        gEnablementPassCurrent = ++gEnablementPassLast;
}

EnablementPass::~EnablementPass()
{
    // Must pair with the constructor, which scoped objects ensure even when an exception ends the
    // pass; the number is cleared only when the outermost pass ends.
    if (--gEnablementPassDepth == 0)
        gEnablementPassCurrent = 0;
}

std::uint64_t EnablementPass::Current()
{
    return gEnablementPassCurrent;
}

} // namespace orrin::uisupport
