/*
 * Holds the process's one hint manager and one code-model manager. Instance makes a manager when
 * there is none, PeekInstance only looks, and Terminate destroys it, so a later Instance starts a
 * fresh one with its counts at zero. Pointers handed out before Terminate must not be used after
 * it.
 */
#include "ActionscriptEditor/standin/CodeHints.h"

#include <memory>

namespace kestoauth {

namespace {

std::unique_ptr<CodeHintManager>& HintManager()
{
    static std::unique_ptr<CodeHintManager> manager;
    return manager;
}

std::unique_ptr<CodeModelManager>& ModelManager()
{
    static std::unique_ptr<CodeModelManager> manager;
    return manager;
}

} // namespace

CodeHintManager* CodeHintManager::Instance()
{
    if (!HintManager())
        HintManager().reset(new CodeHintManager);
    return HintManager().get();
}

CodeHintManager* CodeHintManager::PeekInstance()
{
    return HintManager().get();
}

void CodeHintManager::Terminate()
{
    HintManager().reset();
}

CodeModelManager* CodeModelManager::Instance()
{
    if (!ModelManager())
        ModelManager().reset(new CodeModelManager);
    return ModelManager().get();
}

CodeModelManager* CodeModelManager::PeekInstance()
{
    return ModelManager().get();
}

void CodeModelManager::Terminate()
{
    ModelManager().reset();
}

// The manager must exist already: with none, the listener is not attached and no manager is made
// for it.
void CodeModelManager::RegisterForCodeModelWarningMessage(
    orrin::messaging::Listener<const CodeModelWarningMessage&>& listener)
{
    if (CodeModelManager* manager = PeekInstance())
        listener.ListenTo(manager->m_warnings);
}

void CodeModelManager::UnregisterForCodeModelWarningMessage(
    orrin::messaging::Listener<const CodeModelWarningMessage&>& listener)
{
    if (CodeModelManager* manager = PeekInstance())
        listener.StopListeningTo(manager->m_warnings);
}

} // namespace kestoauth
