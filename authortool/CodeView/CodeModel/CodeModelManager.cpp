#include "CodeView/CodeModel/CodeModelManager.h"

#include "CodeView/CodeModel/CodeModelJNIDozade.h"
#include "Java/JavaVMSupport.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"

namespace kestoauth {

namespace {

std::unique_ptr<CodeModelManager>& Singleton()
{
    static std::unique_ptr<CodeModelManager> manager;
    return manager;
}

CodeModelManager::ServiceFactory& Factory()
{
    static CodeModelManager::ServiceFactory factory = nullptr;
    return factory;
}

std::u16string CodeModelFolder(SketchUtilities::ConfigPathType kind)
{
    const CString path = SketchUtilities::GetConfigurationPath("$$$/private/IDS_CODEMODEL=CodeModel", false, kind);
    return std::u16string(path.GetString());
}

} // namespace

CodeModelManager::CodeModelManager() : m_notify(std::make_unique<CodeModelNotifyManager>(*this)) {}

CodeModelManager::~CodeModelManager() = default;

CodeModelManager* CodeModelManager::Instance()
{
    if (!Singleton()) {
        Singleton().reset(new CodeModelManager);
        CodeModelManager* manager = Singleton().get();
        if (Factory())
            manager->m_connection = Factory()();
        if (kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"InitVozod", 1) != 0)
            manager->StartVozod();
    }
    return Singleton().get();
}

void CodeModelManager::SetServiceFactory(ServiceFactory factory)
{
    Factory() = factory;
}

std::unique_ptr<CodeModelConnection> CodeModelManager::CreateJavaService()
{
    JNIEnv* env = nullptr;
    JavaVM* vm = SketchUtilities::GetJVM(&env);
    if (!vm || !env)
        return nullptr;
    auto service = std::make_unique<CodeModelJNIDozade>();
    if (!service->Init(vm, env))
        return nullptr;
    return service;
}

void CodeModelManager::StartVozod()
{
    if (!m_connection)
        return;
    m_fileCap = kestoprocore::KSPreferences::GetProfileInt(u"Application", u"Project File Cap", 800);
    const std::u16string user = CodeModelFolder(SketchUtilities::kUserConfig);
    m_connection->Start(user + u"cm-cache", CodeModelFolder(SketchUtilities::kAppConfig), user + u"bundle-cache",
                        m_fileCap);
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
