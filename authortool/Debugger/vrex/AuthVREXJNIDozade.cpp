#include "Debugger/vrex/AuthVREXJNIDozade.h"

#include <cstdarg>

#include "Debugger/vrex/VrexDebugManager.h"
#include "Java/JavaVMSupport.h"
#include "TestMovie/VayloLaunchInfo.h"
#include "mivrel/String.h"

namespace {

struct MethodSpec {
    const char* name;
    const char* signature;
};

constexpr MethodSpec kMethods[] = {
    {"<init>", "()V"},
    {"doSetLaunchInfo", "(Ljava/lang/String;Ljava/lang/String;IZ)Z"},
    {"doSetLaunchPlayerInfo", "(Ljava/lang/String;)Z"},
    {"doSetVayloLaunchInfo", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
                             "String;Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;Ljava/"
                             "lang/String;Ljava/lang/String;)Z"},
    {"doSetMobileLaunchInfo", "(Ljava/lang/String;Ljava/lang/String;)Z"},
    {"doRun", "(Z)Z"},
    {"doConnect", "(I)Z"},
    {"doResume", "()V"},
    {"doPause", "()V"},
    {"doDisconnect", "()V"},
    {"doStepInto", "()V"},
    {"doStepOver", "()V"},
    {"doStepOut", "()V"},
    {"doRequestVars", "(I)V"},
    {"doRequestTopLevelMembers", "(IJ)V"},
    {"doRequestMembers", "(I[J)V"},
    {"doRequestExpandedMembers", "(I[I[J)V"},
    {"doSetVariableFlag", "(IZI)V"},
    {"doSetTopLevelVariable", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"doSetVariable", "([JLjava/lang/String;Ljava/lang/String;)V"},
    {"doSetSingleBreak", "(Ljava/lang/String;I)V"},
    {"doRemoveSingleBreak", "(Ljava/lang/String;I)V"},
    {"doSetMultipleBreaks", "(Ljava/lang/String;[I)V"},
    {"doRemoveMultipleBreaks", "(Ljava/lang/String;[I)V"},
};

// The service's reports, on its threads: the bytes are copied at once and
// handed to the manager when one exists (never making one).
void Report(JNIEnv* env, jbyteArray bytes, jint id, bool error)
{
    JavaVMSupport::ReadBytes(env, bytes, [id, error](const unsigned char* data, size_t length) {
        CVrexDebugManager::ReportFromService(data, static_cast<int>(length), id, error);
    });
}

void JNICALL NativeNotify(JNIEnv* env, jobject, jbyteArray bytes, jint id)
{
    Report(env, bytes, id, false);
}

void JNICALL NativeError(JNIEnv* env, jobject, jbyteArray bytes, jint code)
{
    Report(env, bytes, code, true);
}

} // namespace

std::unique_ptr<VrexServiceDozade> MakeJNIDozade()
{
    JNIEnv* env = nullptr;
    JavaVM* vm = SketchUtilities::GetJVM(&env);
    if (!vm || !env)
        return nullptr;
    auto dozade = std::make_unique<AuthVREXJNIDozade>();
    if (!dozade->Init(vm, env))
        return nullptr;
    return dozade;
}

AuthVREXJNIDozade::~AuthVREXJNIDozade()
{
    if (!m_env)
        return;
    if (m_object) {
        m_env->DeleteGlobalRef(m_object);
        Check();
        m_object = nullptr;
    }
    if (m_class) {
        m_env->UnregisterNatives(m_class);
        Check();
        m_env->DeleteGlobalRef(m_class);
        Check();
        m_class = nullptr;
    }
}

bool AuthVREXJNIDozade::Check()
{
    if (!m_env->ExceptionCheck())
        return false;
    m_env->ExceptionDescribe();
    m_env->ExceptionClear();
    return true;
}

bool AuthVREXJNIDozade::Init(JavaVM* vm, JNIEnv* env)
{
    if (m_initialized)
        return true;
    if (!vm || !env)
        return false;
    m_vm = vm;
    m_env = env;
    try {
        InitDozade();
    } catch (int) {
        return false;
    }
    m_initialized = true;
    return true;
}

void AuthVREXJNIDozade::InitDozade()
{
    m_class = JavaVMSupport::GetGlobalClassRef(m_env, m_className.c_str());
    if (Check())
        throw 1;
    if (!m_class)
        throw 0;
    for (int i = 0; i < kMethodCount; ++i) {
        m_ids[i] = m_env->GetMethodID(m_class, kMethods[i].name, kMethods[i].signature);
        if (Check())
            throw 1;
        if (!m_ids[i])
            throw 0;
    }
    const JNINativeMethod natives[] = {
        {const_cast<char*>("nativeNotify"), const_cast<char*>("([BI)V"), reinterpret_cast<void*>(&NativeNotify)},
        {const_cast<char*>("nativeError"), const_cast<char*>("([BI)V"), reinterpret_cast<void*>(&NativeError)},
    };
    const jint registered = m_env->RegisterNatives(m_class, natives, 2);
    if (Check())
        throw 1;
    if (registered < 0)
        throw 0;
}

jstring AuthVREXJNIDozade::String(const std::u16string& text)
{
    const std::string utf8 = CString(text).ToUtf8();
    jstring string = m_env->NewStringUTF(utf8.c_str());
    Check();
    return string;
}

jlongArray AuthVREXJNIDozade::Longs(const std::vector<long long>& values)
{
    const jsize count = static_cast<jsize>(values.size());
    std::vector<jlong> buffer(values.begin(), values.end());
    jlongArray array = m_env->NewLongArray(count);
    if (!Check() && array)
        m_env->SetLongArrayRegion(array, 0, count, buffer.data());
    Check();
    return array;
}

jintArray AuthVREXJNIDozade::Ints(const std::vector<int>& values)
{
    const jsize count = static_cast<jsize>(values.size());
    std::vector<jint> buffer(values.begin(), values.end());
    jintArray array = m_env->NewIntArray(count);
    if (!Check() && array)
        m_env->SetIntArrayRegion(array, 0, count, buffer.data());
    Check();
    return array;
}

void AuthVREXJNIDozade::Delete(jobject local)
{
    if (!local)
        return;
    m_env->DeleteLocalRef(local);
    Check();
}

void AuthVREXJNIDozade::CallVoid(int method, ...)
{
    va_list arguments;
    va_start(arguments, method);
    m_env->CallVoidMethodV(m_object, m_ids[method], arguments);
    va_end(arguments);
    Check();
}

void AuthVREXJNIDozade::NewServiceObject()
{
    jobject local = m_env->NewObject(m_class, m_ids[kInit]);
    if (Check() || !local)
        throw 1;
    jobject global = m_env->NewGlobalRef(local);
    Check();
    Delete(local);
    if (!global)
        throw 1;
    if (m_object) {
        m_env->DeleteGlobalRef(m_object);
        Check();
    }
    m_object = global;
}

bool AuthVREXJNIDozade::StartDebugServerSocket(bool launch, const std::u16string& launchUrl,
                                               const std::u16string& playerPath, const std::u16string& breakpointsXML,
                                               int displayFlags, bool debug, const VayloLaunchInfo* info)
{
    if (!m_class || !m_ids[kInit] || !m_ids[kSetLaunchInfo] || !m_ids[kRun])
        return false;
    NewServiceObject();
    jstring url = String(launchUrl);
    jstring breakpoints = String(breakpointsXML);
    const bool accepted = m_env->CallBooleanMethod(m_object, m_ids[kSetLaunchInfo], url, breakpoints,
                                                   static_cast<jint>(displayFlags), static_cast<jboolean>(debug));
    Check();
    if (accepted) {
        if (info) {
            if (info->m_launchMode != CString(u"localLaunch"))
                SetVayloLaunchInfo(info);
            else
                SetMobileLaunchInfo(info);
        } else if (launch) {
            SetPlayerLaunchInfo(playerPath);
        }
        m_env->CallBooleanMethod(m_object, m_ids[kRun], static_cast<jboolean>(launch));
        Check();
    }
    Delete(url);
    Delete(breakpoints);
    return accepted;
}

bool AuthVREXJNIDozade::DoConnect(int port, const std::u16string& breakpointsXML, int displayFlags)
{
    if (!m_class || !m_ids[kInit] || !m_ids[kSetLaunchInfo] || !m_ids[kConnect])
        return false;
    NewServiceObject();
    jstring url = String(u"");
    jstring breakpoints = String(breakpointsXML);
    const bool accepted = m_env->CallBooleanMethod(m_object, m_ids[kSetLaunchInfo], url, breakpoints,
                                                   static_cast<jint>(displayFlags), static_cast<jboolean>(true));
    Check();
    if (accepted) {
        m_env->CallBooleanMethod(m_object, m_ids[kConnect], static_cast<jint>(port));
        Check();
    }
    Delete(url);
    Delete(breakpoints);
    return accepted;
}

bool AuthVREXJNIDozade::SetVayloLaunchInfo(const VayloLaunchInfo* info)
{
    if (!m_class || !m_object || !m_ids[kSetVayloLaunchInfo] || !info)
        return false;
    const CString* texts[11] = {&info->m_launcherPath, &info->m_launchSettings, &info->m_third, &info->m_launchMode,
                                &info->m_further[0],   &info->m_further[1],     &info->m_further[2],
                                &info->m_further[3],   &info->m_further[4],     &info->m_further[5],
                                &info->m_further[6]};
    jstring s[11];
    for (int i = 0; i < 11; ++i)
        s[i] = String(texts[i]->Str());
    m_env->CallBooleanMethod(m_object, m_ids[kSetVayloLaunchInfo], s[0], s[1], s[2], s[3], s[4], s[5], s[6],
                             static_cast<jint>(0), s[7], s[8], s[9], s[10]);
    Check();
    for (jstring string : s)
        Delete(string);
    return true;
}

bool AuthVREXJNIDozade::SetMobileLaunchInfo(const VayloLaunchInfo* info)
{
    if (!m_class || !m_object || !m_ids[kSetMobileLaunchInfo] || !info)
        return false;
    jstring runtime = String(info->m_launcherPath.Str());
    jstring settings = String(info->m_launchSettings.Str());
    m_env->CallBooleanMethod(m_object, m_ids[kSetMobileLaunchInfo], runtime, settings);
    Check();
    Delete(runtime);
    Delete(settings);
    return true;
}

bool AuthVREXJNIDozade::SetPlayerLaunchInfo(const std::u16string& playerPath)
{
    if (!m_class || !m_object || !m_ids[kSetLaunchPlayerInfo])
        return false;
    jstring player = String(playerPath);
    m_env->CallBooleanMethod(m_object, m_ids[kSetLaunchPlayerInfo], player);
    Check();
    Delete(player);
    return true;
}

bool AuthVREXJNIDozade::DoResume()
{
    if (!m_object || !m_ids[kResume])
        return false;
    CallVoid(kResume);
    return true;
}

bool AuthVREXJNIDozade::DoDisconnect()
{
    if (!m_object || !m_ids[kDisconnect])
        return false;
    CallVoid(kDisconnect);
    return true;
}

bool AuthVREXJNIDozade::DoStep(int kind)
{
    if (!m_object || !m_ids[kStepInto] || !m_ids[kStepOver] || !m_ids[kStepOut])
        return false;
    if (kind == 0)
        CallVoid(kStepInto);
    else if (kind == 1)
        CallVoid(kStepOver);
    else if (kind == 2)
        CallVoid(kStepOut);
    return true;
}

bool AuthVREXJNIDozade::RequestVariables(int frameIndex)
{
    if (!m_object || !m_ids[kRequestVars])
        return false;
    CallVoid(kRequestVars, static_cast<jint>(frameIndex));
    return true;
}

bool AuthVREXJNIDozade::RequestMembers(int frameIndex, const std::vector<long long>& ids)
{
    if (!m_object || !m_ids[kRequestTopLevelMembers] || !m_ids[kRequestMembers] || ids.empty())
        return false;
    if (ids.size() == 1) {
        CallVoid(kRequestTopLevelMembers, static_cast<jint>(frameIndex), static_cast<jlong>(ids[0]));
        return true;
    }
    jlongArray path = Longs(ids);
    CallVoid(kRequestMembers, static_cast<jint>(frameIndex), path);
    Delete(path);
    return true;
}

bool AuthVREXJNIDozade::RequestExpandedMembers(int frameIndex, const std::vector<int>& indexes,
                                               const std::vector<long long>& ids)
{
    if (!m_object || !m_ids[kRequestExpandedMembers] || indexes.empty() || ids.empty())
        return false;
    jintArray indexArray = Ints(indexes);
    jlongArray idArray = Longs(ids);
    CallVoid(kRequestExpandedMembers, static_cast<jint>(frameIndex), indexArray, idArray);
    Delete(indexArray);
    Delete(idArray);
    return true;
}

bool AuthVREXJNIDozade::SetVariableDisplayFlag(int flag, bool value, int frameIndex)
{
    if (!m_object || !m_ids[kSetVariableFlag])
        return false;
    CallVoid(kSetVariableFlag, static_cast<jint>(flag), static_cast<jboolean>(value), static_cast<jint>(frameIndex));
    return true;
}

bool AuthVREXJNIDozade::SetVariableValue(const std::vector<long long>& parentIds, const std::u16string& name,
                                         const std::u16string& value)
{
    if (!m_object || !m_ids[kSetTopLevelVariable] || !m_ids[kSetVariable])
        return false;
    jstring nameString = String(name);
    jstring valueString = String(value);
    if (parentIds.empty()) {
        CallVoid(kSetTopLevelVariable, nameString, valueString);
    } else {
        jlongArray path = Longs(parentIds);
        CallVoid(kSetVariable, path, nameString, valueString);
        Delete(path);
    }
    Delete(nameString);
    Delete(valueString);
    return true;
}

bool AuthVREXJNIDozade::ToggleBreakpoint(int action, const std::u16string& location, int line)
{
    if (!m_object)
        return false;
    if (action != 0 && action != 1)
        return true;
    jstring where = String(location);
    CallVoid(action == 0 ? kSetSingleBreak : kRemoveSingleBreak, where, static_cast<jint>(line));
    Delete(where);
    return true;
}

bool AuthVREXJNIDozade::ToggleMultipleBreakpoints(int action, const std::u16string& location,
                                                  const std::vector<int>& lines)
{
    if (!m_object)
        return false;
    if (action != 0 && action != 1)
        return true;
    jstring where = String(location);
    jintArray lineArray = Ints(lines);
    CallVoid(action == 0 ? kSetMultipleBreaks : kRemoveMultipleBreaks, where, lineArray);
    Delete(where);
    Delete(lineArray);
    return true;
}
