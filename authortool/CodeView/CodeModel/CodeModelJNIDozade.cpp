/*
 * Carries out the code-model calls on a Java object through JNI. Init comes first: it stores the
 * environment, and InitDozade creates the object and looks up its methods, throwing on failure.
 * Start then sets m_started, without which the other service calls return false. Plain calls run
 * through CallBoolean; look-ups run through Lookup, which hands the returned bytes to handleNotify
 * and so to the manager's notify manager. Everything uses the one stored JNIEnv, which JNI binds
 * to a single thread, so all of it belongs on the thread that Init was given.
 */
#include "CodeView/CodeModel/CodeModelJNIDozade.h"

#include "CodeView/CodeModel/CodeModelManager.h"
#include "Java/JavaVMSupport.h"
#include "revozodod/UTF.h"

namespace kestoauth {

bool JNIDozade::Init(JavaVM* vm, JNIEnv* env)
{
    // A repeated call succeeds at once and ignores its arguments; the first machine and
    // environment stay in use.
    if (m_initialized)
        return true;
    if (!vm || !env)
        return false;
    m_vm = vm;
    m_env = env;
    // InitDozade reports failure by throwing ints, which must not leave this method. m_initialized
    // stays false then, so a later call tries again.
    try {
        InitDozade();
    } catch (...) {
        return false;
    }
    m_initialized = true;
    return true;
}

bool JNIDozade::ClearException() const
{
    if (!m_env || !m_env->ExceptionCheck())
        return false;
    // The description is printed before clearing, as it is gone afterwards. Most JNI calls are not
    // allowed while an exception is pending, so it has to be cleared before the next one.
    m_env->ExceptionDescribe();
    m_env->ExceptionClear();
    return true;
}

// The thrown values tell the causes apart: 1 is a Java exception, already cleared, and 0 is a null
// result without one.
void JNIDozade::Check() const
{
    if (ClearException())
        throw 1;
}

void JNIDozade::CheckNotNull(const void* value) const
{
    // Failed JNI look-ups return null and leave an exception pending, so the exception is dealt
    // with before the null test.
    Check();
    if (!value)
        throw 0;
}

CodeModelJNIDozade::~CodeModelJNIDozade()
{
    // A global reference keeps the Java object alive until it is deleted, so this must run while
    // the virtual machine and the stored environment are still usable.
    if (m_env && m_instance)
        m_env->DeleteGlobalRef(m_instance);
}

void CodeModelJNIDozade::InitDozade()
{
    jclass type = m_env->FindClass(kClassName);
    CheckNotNull(type);
    jmethodID constructor = m_env->GetMethodID(type, "<init>", "()V");
    CheckNotNull(constructor);
    // NewObject gives a local reference, which does not outlast the current native call; the
    // global one can be kept in the member. If the constructor throws, the block is skipped and
    // CheckNotNull below clears the exception and throws.
    if (jobject local = m_env->NewObject(type, constructor)) {
        m_instance = m_env->NewGlobalRef(local);
        m_env->DeleteLocalRef(local);
    }
    CheckNotNull(m_instance);
    struct Binding {
        jmethodID* id;
        const char* name;
        const char* signature;
    };
    const Binding bindings[] = {
        {&m_start, "start", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)Z"},
        {&m_stop, "stop", "()Z"},
        {&m_loadProject, "loadProject", "(Ljava/lang/String;Ljava/lang/String;)Z"},
        {&m_unloadProject, "unloadProject", "(Ljava/lang/String;)Z"},
        {&m_deleteProject, "deleteProject", "(Ljava/lang/String;)Z"},
        {&m_projectChanged, "projectChanged", "(Ljava/lang/String;Ljava/lang/String;)Z"},
        {&m_openFileInProject, "openFileInProject", "(Ljava/lang/String;Ljava/lang/String;Z)Z"},
        {&m_openFile, "openFile", "(Ljava/lang/String;)Z"},
        {&m_closeFile, "closeFile", "(Ljava/lang/String;)Z"},
        {&m_diskFileChanged, "diskFileChanged", "(Ljava/lang/String;)Z"},
        {&m_openFileChanged, "openFileChanged", "(Ljava/lang/String;Ljava/lang/String;)Z"},
        {&m_getCompletionProposals, "getCompletionProposals", "(Ljava/lang/String;Ljava/lang/String;IZ)[B"},
        {&m_getContextInformation, "getContextInformation", "(Ljava/lang/String;Ljava/lang/String;IZ)[B"},
        {&m_proposalInserted, "proposalInserted", "(Ljava/lang/String;Ljava/lang/String;II)[B"},
        {&m_getAutoImportProposal, "getAutoImportProposal", "(Ljava/lang/String;Ljava/lang/String;II)[B"},
        {&m_getFullyQualifiedName, "getFullyQualifiedName", "(Ljava/lang/String;Ljava/lang/String;IZ)[B"},
        {&m_getHelpId, "getHelpId", "(Ljava/lang/String;Ljava/lang/String;IZ)[B"},
        {&m_areBracesBalanced, "areBracesBalanced", "(Ljava/lang/String;)Z"},
        {&m_getProjectKeywords, "getProjectKeywords", "(Ljava/lang/String;Ljava/lang/String;)[B"},
        {&m_setFileCap, "setFileCap", "(I)V"},
    };
    // One method that cannot be found throws and makes the whole Init fail, so after a successful
    // Init each of these ids is set.
    for (const Binding& b : bindings) {
        *b.id = m_env->GetMethodID(type, b.name, b.signature);
        CheckNotNull(*b.id);
    }
    m_env->DeleteLocalRef(type);
}

jstring CodeModelJNIDozade::NewString(const std::u16string& text) const
{
    // The length is passed along, so zero characters inside the text are kept. The result is a
    // local reference that the caller has to give to Release.
    return m_env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
}

// Callers run this right after a Java call, so it also clears an exception which that call left
// behind. Deleting local references is allowed while one is pending, and the clearing happens for
// null strings too.
void CodeModelJNIDozade::Release(std::initializer_list<jstring> strings) const
{
    for (jstring s : strings) {
        if (s)
            m_env->DeleteLocalRef(s);
        ClearException();
    }
}

bool CodeModelJNIDozade::CallBoolean(jmethodID method, std::initializer_list<const std::u16string*> strings,
                                     bool withFlag, signed char flag)
{
    if (!m_started || !m_instance || !method || !m_env)
        return false;
    // There is room for two strings, and further ones are ignored. Slots that are not used stay
    // null, which Release accepts.
    jstring made[2] = {nullptr, nullptr};
    size_t n = 0;
    for (const std::u16string* s : strings)
        if (n < 2)
            made[n++] = NewString(*s);
    jboolean result = JNI_FALSE;
    // The call is variadic and nothing checks its arguments, so their number and types must fit
    // the method's signature. That is why two strings with a flag have a branch of their own; a
    // flag with one string is not passed on.
    if (n == 1)
        result = m_env->CallBooleanMethod(m_instance, method, made[0]);
    else if (n == 2 && withFlag)
        result = m_env->CallBooleanMethod(m_instance, method, made[0], made[1], flag ? JNI_TRUE : JNI_FALSE);
    else if (n == 2)
        result = m_env->CallBooleanMethod(m_instance, method, made[0], made[1]);
    Release({made[0], made[1]});
    return result == JNI_TRUE;
}

bool CodeModelJNIDozade::Start(const std::u16string& cmCache, const std::u16string& appCodeModelFolder,
                               const std::u16string& bundleCache, int fileCap)
{
    // m_started is not tested here, as this is the call that sets it.
    if (!m_instance || !m_start || !m_env)
        return false;
    jstring a = NewString(cmCache), b = NewString(appCodeModelFolder), c = NewString(bundleCache);
    const jboolean result = m_env->CallBooleanMethod(m_instance, m_start, a, b, c, static_cast<jint>(fileCap));
    // Set once the call has been made, whatever it answered, so a false result does not shut out
    // the later calls.
    m_started = true;
    Release({a, b, c});
    return result == JNI_TRUE;
}

bool CodeModelJNIDozade::Stop()
{
    if (!m_started || !m_instance || !m_stop || !m_env)
        return false;
    const bool result = m_env->CallBooleanMethod(m_instance, m_stop) == JNI_TRUE;
    // There are no strings to release here, so the exception check that Release would make is done
    // directly.
    ClearException();
    return result;
}

bool CodeModelJNIDozade::LoadProject(const std::u16string& project, const std::u16string& classPath)
{
    return CallBoolean(m_loadProject, {&project, &classPath});
}

bool CodeModelJNIDozade::UnloadProject(const std::u16string& project)
{
    return CallBoolean(m_unloadProject, {&project});
}

bool CodeModelJNIDozade::DeleteProject(const std::u16string& project)
{
    return CallBoolean(m_deleteProject, {&project});
}

bool CodeModelJNIDozade::ProjectChanged(const std::u16string& project, const std::u16string& classPath)
{
    return CallBoolean(m_projectChanged, {&project, &classPath});
}

bool CodeModelJNIDozade::OpenFileInProject(const std::u16string& project, const std::u16string& file,
                                           signed char frameScript)
{
    return CallBoolean(m_openFileInProject, {&project, &file}, true, frameScript);
}

bool CodeModelJNIDozade::OpenFile(const std::u16string& file)
{
    return CallBoolean(m_openFile, {&file});
}

bool CodeModelJNIDozade::CloseFile(const std::u16string& file)
{
    return CallBoolean(m_closeFile, {&file});
}

bool CodeModelJNIDozade::DiskFileChanged(const std::u16string& file)
{
    return CallBoolean(m_diskFileChanged, {&file});
}

bool CodeModelJNIDozade::Lookup(jmethodID method, const std::u16string& file, const std::string& text, int offset,
                                bool intLast, int last, int kind)
{
    // Nothing is created before this test, so leaving here needs no clean-up.
    if (!m_started || !m_instance || !method || !m_env)
        return false;
    jstring path = NewString(file);
    // The text's characters as UTF-16: the virtual machine's own reading of
    // 8-bit text takes neither characters beyond the basic plane in their
    // four bytes nor zero bytes, and the caret counts characters.
    jstring buffer = NewString(revozodod::utility::UTF8to16(text));
    jobject answer = nullptr;
    try {
        // The last argument is an int or a flag by the method's signature. As a flag, any value
        // but 0 becomes JNI_TRUE, so 5 and 1 would look the same to Java.
        if (intLast)
            answer = m_env->CallObjectMethod(m_instance, method, path, buffer, static_cast<jint>(offset),
                                             static_cast<jint>(last));
        else
            answer = m_env->CallObjectMethod(m_instance, method, path, buffer, static_cast<jint>(offset),
                                             last ? JNI_TRUE : JNI_FALSE);
        // The bytes are handed over only when the call returned an array and left no exception,
        // since reading the array needs further JNI calls.
        if (answer && !m_env->ExceptionCheck())
            handleNotify(m_env, nullptr, static_cast<jbyteArray>(answer), kind);
    } catch (int) {
        // A failed hand-over brings no answer.
    }
    Release({path, buffer});
    const bool answered = answer != nullptr;
    // Local references are otherwise freed only when control returns to Java, so they would pile
    // up over many look-ups made from native code.
    if (answer)
        m_env->DeleteLocalRef(answer);
    return answered;
}

bool CodeModelJNIDozade::LookupCompletionProposals(const std::u16string& file, const std::string& text, int offset,
                                                   signed char flag)
{
    return Lookup(m_getCompletionProposals, file, text, offset, false, flag, CodeModelNotifyManager::kCompletion);
}

bool CodeModelJNIDozade::LookupContextProposals(const std::u16string& file, const std::string& text, int offset,
                                                signed char flag)
{
    // Context answers go out under the same kind as completion lists, so the receiver cannot tell
    // the two apart by the kind.
    return Lookup(m_getContextInformation, file, text, offset, false, flag, CodeModelNotifyManager::kCompletion);
}

bool CodeModelJNIDozade::LookupHelpId(const std::u16string& file, const std::string& text, int offset,
                                      signed char flag)
{
    return Lookup(m_getHelpId, file, text, offset, false, flag, CodeModelNotifyManager::kHelpId);
}

bool CodeModelJNIDozade::LookupProposalInserted(const std::u16string& file, const std::string& text, int offset,
                                                int number)
{
    // True selects the int form, which fits the II signature and keeps the number whole.
    return Lookup(m_proposalInserted, file, text, offset, true, number, CodeModelNotifyManager::kCompletion);
}

bool CodeModelJNIDozade::LookupAutoImportProposal(const std::u16string& file, const std::string& text, int offset,
                                                  int number)
{
    return Lookup(m_getAutoImportProposal, file, text, offset, true, number, CodeModelNotifyManager::kCompletion);
}

bool CodeModelJNIDozade::FileCapChanged(int fileCap)
{
    if (!m_started || !m_instance || !m_setFileCap || !m_env)
        return false;
    // The Java method returns nothing, so true means only that the call was made; an exception
    // from it is cleared and does not change the result.
    m_env->CallVoidMethod(m_instance, m_setFileCap, static_cast<jint>(fileCap));
    ClearException();
    return true;
}

void handleNotify(JNIEnv* env, jobject, jbyteArray data, int kind)
{
    // Lookup calls this directly and passes null for the object, which is not used. The kind is
    // captured by value and travels with the bytes, as they are passed on without being looked at
    // here.
    JavaVMSupport::ReadBytes(env, data, [kind](const unsigned char* bytes, size_t length) {
        CodeModelManager::Instance()->GetNotifyManager().HandleMessage(bytes, static_cast<int>(length), kind);
    });
}

} // namespace kestoauth
