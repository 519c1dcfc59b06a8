/*
 * Keeps the state of target applications in process-wide tables and runs the scripts they send.
 * Launch and status calls ask the local targets first and the set states second. Posted messages
 * wait in a locked inbox until CheckHarrowbyMessages takes them out one by one and hands each to
 * the installed runner, then calls the incoming handler and the after-step. Only the inbox has a
 * lock; the tables, the runner and the idler have none.
 */
#include "Utility/standin/Harrowby.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "Utility/MasterHandlers.h"

namespace {

std::map<std::u16string, std::u16string>& HarrowbyTargetStates()
{
    static std::map<std::u16string, std::u16string> states;
    return states;
}

// The script host's entry for scripts that belong to no document.
void RunThroughScriptHost(const std::u16string& script, const std::u16string&)
{
    kestoprocore::hvexecute::GetMasterHVExecuteHandler()->HandleHVExecute(script, nullptr);
}

struct HarrowbyLocalTarget {
    std::function<bool()> launch;
    std::function<bool()> running;
};

std::map<std::u16string, HarrowbyLocalTarget>& HarrowbyLocalTargets()
{
    static std::map<std::u16string, HarrowbyLocalTarget> targets;
    return targets;
}

// The mutex guards the queue. Each pair holds a script body and the file name it runs under.
struct HarrowbyIncoming {
    std::mutex mutex;
    std::deque<std::pair<std::u16string, std::u16string>> messages;
};

// Never destroyed: an application of this program's own may still answer
// from its thread while the program's statics go away.
HarrowbyIncoming& HarrowbyInbox()
{
    static HarrowbyIncoming* inbox = new HarrowbyIncoming;
    return *inbox;
}

// Starts as the script host's entry and is replaced through SetScriptRunner, which keeps it from
// being empty.
harrowby::ScriptRunner& HarrowbyRunner()
{
    static harrowby::ScriptRunner runner = RunThroughScriptHost;
    return runner;
}

} // namespace

namespace QvObjects::Harrowby {

Specifier::Specifier(std::u16string name, bool) : m_name(std::move(name)) {}

bool Specifier::isInstalled() const
{
    const std::u16string state = status();
    return state != u"ISNOTINSTALLED";
}

std::u16string Specifier::status() const
{
    // A local target hides a state set under the same name, and its state is asked anew on every
    // call. It therefore counts as installed even while it isn't running.
    const auto local = HarrowbyLocalTargets().find(m_name);
    if (local != HarrowbyLocalTargets().end())
        return local->second.running() ? u"ISRUNNING" : u"ISNOTRUNNING";
    const auto& states = HarrowbyTargetStates();
    const auto found = states.find(m_name);
    return found == states.end() ? std::u16string(u"ISNOTINSTALLED") : found->second;
}

void Specifier::SetTargetStatus(const std::u16string& name, const std::u16string& status)
{
    if (status.empty())
        HarrowbyTargetStates().erase(name);
    else
        HarrowbyTargetStates()[name] = status;
}

void Specifier::SetLocalTarget(const std::u16string& name, std::function<bool()> launch,
                               std::function<bool()> running)
{
    // Both functions are needed, since status and launchTarget call them without a check; one
    // empty function removes the entry.
    if (!launch || !running)
        HarrowbyLocalTargets().erase(name);
    else
        HarrowbyLocalTargets()[name] = HarrowbyLocalTarget{std::move(launch), std::move(running)};
}

int launchTarget(const std::u16string& name, const std::u16string&, int, void*)
{
    // A local target's own launch decides the result and no state is stored. For others the launch
    // only records "ISRUNNING", so a later targetIsRunning answers true.
    const auto local = HarrowbyLocalTargets().find(name);
    if (local != HarrowbyLocalTargets().end())
        return local->second.launch() ? 1 : 0;
    if (!Specifier(name, true).isInstalled())
        return 0;
    Specifier::SetTargetStatus(name, u"ISRUNNING");
    return 1;
}

bool targetIsRunning(const std::u16string& name)
{
    const std::u16string state = Specifier(name, true).status();
    return state != u"ISNOTINSTALLED" && state != u"ISNOTRUNNING";
}

void bringToFront(const std::u16string&, void*) {}

} // namespace QvObjects::Harrowby

CHarrowbyIdler& CHarrowbyIdler::Get()
{
    static CHarrowbyIdler idler;
    return idler;
}

void CHarrowbyIdler::GetHarrowbyInitString(std::u16string& text) const
{
    text += u"var KSHarrowbyLog = { incoming: ";
    text += m_logIncoming ? u"true" : u"false";
    text += u", outgoing: ";
    text += m_logOutgoing ? u"true" : u"false";
    text += u" };\n";
}

void CHarrowbyIdler::SetLogging(bool incoming, bool outgoing)
{
    m_logIncoming = incoming;
    m_logOutgoing = outgoing;
}

std::function<void()> CHarrowbyIdler::SetIncomingHandler(std::function<void()> handler)
{
    return std::exchange(m_incoming, std::move(handler));
}

std::function<void()> CHarrowbyIdler::SetAfterStep(std::function<void()> afterStep)
{
    return std::exchange(m_afterStep, std::move(afterStep));
}

void CHarrowbyIdler::CheckHarrowbyMessages()
{
    // IsBusy answers true for the scripts and the incoming handler run below.
    m_busy = true;
    try {
        // Messages that arrived since the last step, in order; each runs
        // with the inbox unlocked, so a script may post again.
        for (;;) {
            std::pair<std::u16string, std::u16string> message;
            {
                HarrowbyIncoming& inbox = HarrowbyInbox();
                std::lock_guard lock(inbox.mutex);
                // The break leaves the endless loop, and the lock is released on the way out.
                if (inbox.messages.empty())
                    break;
                // The message leaves the queue before it runs, so a script that throws isn't run
                // again; those behind it wait for the next step.
                message = std::move(inbox.messages.front());
                inbox.messages.pop_front();
            }
            harrowby::RunScript(message.first, message.second);
        }
        if (m_incoming)
            m_incoming();
    } catch (...) {
        // Without this a throwing script would leave the pump busy for good. The after-step is
        // skipped in that case.
        m_busy = false;
        throw;
    }
    m_busy = false;
    if (m_afterStep)
        m_afterStep();
}

void CHarrowbyIdler::Reset()
{
    // Assigning a fresh object would drop the after-step too, so it is carried across. The inbox,
    // the runner and the target tables aren't members and stay as they are.
    std::function<void()> afterStep = std::move(m_afterStep);
    *this = CHarrowbyIdler();
    m_afterStep = std::move(afterStep);
}

namespace harrowby {

ScriptRunner SetScriptRunner(ScriptRunner runner)
{
    return std::exchange(HarrowbyRunner(), runner ? std::move(runner) : ScriptRunner(RunThroughScriptHost));
}

void RunScript(const std::u16string& script, const std::u16string& fileName)
{
    HarrowbyRunner()(script, fileName);
}

void PostIncoming(std::u16string body, std::u16string fileName)
{
    HarrowbyIncoming& inbox = HarrowbyInbox();
    std::lock_guard lock(inbox.mutex);
    inbox.messages.emplace_back(std::move(body), std::move(fileName));
}

size_t PendingIncoming()
{
    HarrowbyIncoming& inbox = HarrowbyInbox();
    std::lock_guard lock(inbox.mutex);
    return inbox.messages.size();
}

} // namespace harrowby
