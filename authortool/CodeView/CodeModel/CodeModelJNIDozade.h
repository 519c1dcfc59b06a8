// The JNI link to the code-model service: one instance of the Java class
// "com/corvane/kesto/codemodel/host/CMApplication" in the process's Java
// virtual machine, held by a global reference, with every method resolved
// once; each operation is one synchronous call on the main thread. The
// service has no native methods and never calls back: a look-up's answer is
// its return value, a byte array handed to the code-model manager's notify
// manager before the look-up returns.
#pragma once

#include <jni.h>

#include <string>

#include "CodeView/CodeModel/CodeModelConnection.h"

namespace kestoauth {

// A binding to Java classes through one main-thread environment.
class JNIDozade {
public:
    virtual ~JNIDozade() = default;
    // True at once when already bound; false for a missing machine or
    // environment, or when InitDozade failed.
    virtual bool Init(JavaVM* vm, JNIEnv* env);
    bool IsInitialized() const { return m_initialized; }

protected:
    // Throws an int: 1 after a Java exception (described and cleared), 0
    // for a missing class, method or instance.
    virtual void InitDozade() = 0;
    // Describes and clears a pending exception; true when there was one.
    bool ClearException() const;
    void Check() const;
    void CheckNotNull(const void* value) const;

    bool m_initialized = false;
    JavaVM* m_vm = nullptr;
    JNIEnv* m_env = nullptr;
};

class CodeModelJNIDozade : public JNIDozade, public CodeModelConnection {
public:
    static constexpr const char* kClassName = "com/corvane/kesto/codemodel/host/CMApplication";
    ~CodeModelJNIDozade() override;

    bool Start(const std::u16string& cmCache, const std::u16string& appCodeModelFolder,
               const std::u16string& bundleCache, int fileCap) override;
    bool Stop() override;
    bool LoadProject(const std::u16string& project, const std::u16string& classPath) override;
    bool UnloadProject(const std::u16string& project) override;
    bool DeleteProject(const std::u16string& project) override;
    bool ProjectChanged(const std::u16string& project, const std::u16string& classPath) override;
    bool OpenFileInProject(const std::u16string& project, const std::u16string& file, signed char frameScript) override;
    bool OpenFile(const std::u16string& file) override;
    bool CloseFile(const std::u16string& file) override;
    bool DiskFileChanged(const std::u16string& file) override;
    bool LookupCompletionProposals(const std::u16string& file, const std::string& text, int offset,
                                   signed char flag) override;
    bool LookupContextProposals(const std::u16string& file, const std::string& text, int offset,
                                signed char flag) override;
    bool LookupHelpId(const std::u16string& file, const std::string& text, int offset, signed char flag) override;
    bool LookupProposalInserted(const std::u16string& file, const std::string& text, int offset, int number) override;
    bool LookupAutoImportProposal(const std::u16string& file, const std::string& text, int offset,
                                  int number) override;
    bool FileCapChanged(int fileCap) override;
    bool IsStarted() const { return m_started; }

protected:
    void InitDozade() override;

private:
    jstring NewString(const std::u16string& text) const;
    // Releases the strings, describing and clearing an exception after each.
    void Release(std::initializer_list<jstring> strings) const;
    bool CallBoolean(jmethodID method, std::initializer_list<const std::u16string*> strings, bool withFlag = false,
                     signed char flag = 0);
    bool Lookup(jmethodID method, const std::u16string& file, const std::string& text, int offset, bool intLast,
                int last, int kind);

    bool m_started = false;
    jobject m_instance = nullptr;
    jmethodID m_start = nullptr, m_stop = nullptr, m_loadProject = nullptr, m_unloadProject = nullptr,
              m_deleteProject = nullptr, m_projectChanged = nullptr, m_openFileInProject = nullptr,
              m_openFile = nullptr, m_closeFile = nullptr, m_diskFileChanged = nullptr, m_openFileChanged = nullptr,
              m_getCompletionProposals = nullptr, m_getContextInformation = nullptr, m_proposalInserted = nullptr,
              m_getAutoImportProposal = nullptr, m_getFullyQualifiedName = nullptr, m_getHelpId = nullptr,
              m_areBracesBalanced = nullptr, m_getProjectKeywords = nullptr, m_setFileCap = nullptr;
};

// Hands a look-up's answer to the code-model manager.
void handleNotify(JNIEnv* env, jobject object, jbyteArray data, int kind);

} // namespace kestoauth
