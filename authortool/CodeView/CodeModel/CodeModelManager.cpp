#include "CodeView/CodeModel/CodeModelManager.h"

namespace kestoauth {

namespace {

std::unique_ptr<CodeModelManager>& Singleton()
{
    static std::unique_ptr<CodeModelManager> manager;
    return manager;
}

} // namespace

CodeModelManager::CodeModelManager() : m_notify(std::make_unique<CodeModelNotifyManager>(*this)) {}

CodeModelManager::~CodeModelManager() = default;

CodeModelManager* CodeModelManager::Instance()
{
    if (!Singleton())
        Singleton().reset(new CodeModelManager);
    return Singleton().get();
}

CodeModelManager* CodeModelManager::PeekInstance()
{
    return Singleton().get();
}

void CodeModelManager::Terminate()
{
    CodeModelManager* manager = Singleton().get();
    if (!manager)
        return;
    if (manager->m_connection)
        manager->m_connection->Stop();
    manager->m_connection.reset();
    Singleton().reset();
}

void CodeModelManager::SetConnection(std::unique_ptr<CodeModelConnection> connection)
{
    m_connection = std::move(connection);
}

void CodeModelManager::DoLiveBufferOffsetLookup(const std::string& text, int offset, unsigned char triggerChar,
                                                signed char flag)
{
    if (m_currentFile.empty()) {
        m_completionResult.clear();
        return;
    }
    if (!m_connection)
        return;
    if (triggerChar == '(')
        m_connection->LookupContextProposals(m_currentFile, text, offset, flag);
    else
        m_connection->LookupCompletionProposals(m_currentFile, text, offset, flag);
}

void CodeModelManager::DoInsertionLookup(const std::string& text, int offset, int number)
{
    if (m_currentFile.empty()) {
        m_completionResult.clear();
        return;
    }
    if (m_connection)
        m_connection->LookupProposalInserted(m_currentFile, text, offset, number);
}

void CodeModelManager::DoAutoImportLookup(const std::string& text, int offset, int number)
{
    if (m_currentFile.empty()) {
        m_completionResult.clear();
        return;
    }
    if (m_connection)
        m_connection->LookupAutoImportProposal(m_currentFile, text, offset, number);
}

void CodeModelManager::DoHelpIdLookup(const std::string& text, int offset, signed char flag)
{
    m_helpIdResult.clear();
    if (!m_currentFile.empty() && m_connection)
        m_connection->LookupHelpId(m_currentFile, text, offset, flag);
}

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
