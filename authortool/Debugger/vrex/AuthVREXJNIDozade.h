// The one piece that speaks JNI to the hosted debugger service: binds the
// service class once, makes a new service object for every launch or port
// connection, turns each request into one or two Java calls, and registers
// the two native methods through which the service reports back on its own
// threads. Main thread only, through the main thread's environment.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "Debugger/vrex/VrexServiceDozade.h"

class AuthVREXJNIDozade : public VrexServiceDozade {
public:
    static constexpr const char* kServiceClass = "com/corvane/authoring/debug/AuthDebugMgr";

    // `serviceClass` is the internal name of the service class.
    explicit AuthVREXJNIDozade(std::string serviceClass = kServiceClass) : m_className(std::move(serviceClass)) {}
    ~AuthVREXJNIDozade() override;
    AuthVREXJNIDozade(const AuthVREXJNIDozade&) = delete;
    AuthVREXJNIDozade& operator=(const AuthVREXJNIDozade&) = delete;

    // Binds the class, its 24 methods and the two native callbacks. False
    // for a missing environment, class, method or refused registration.
    bool Init(JavaVM* vm, JNIEnv* env);
    bool IsInitialized() const { return m_initialized; }

    // Raise the int 1 when the service object cannot be made.
    bool StartDebugServerSocket(bool launch, const std::u16string& launchUrl, const std::u16string& playerPath,
                                const std::u16string& breakpointsXML, int displayFlags, bool debug,
                                const VayloLaunchInfo* info) override;
    bool DoConnect(int port, const std::u16string& breakpointsXML, int displayFlags) override;
    bool DoResume() override;
    bool DoDisconnect() override;
    bool DoStep(int kind) override;
    bool RequestVariables(int frameIndex) override;
    bool RequestMembers(int frameIndex, const std::vector<long long>& ids) override;
    bool RequestExpandedMembers(int frameIndex, const std::vector<int>& indexes,
                                const std::vector<long long>& ids) override;
    bool SetVariableDisplayFlag(int flag, bool value, int frameIndex) override;
    bool SetVariableValue(const std::vector<long long>& parentIds, const std::u16string& name,
                          const std::u16string& value) override;
    bool ToggleBreakpoint(int action, const std::u16string& location, int line) override;
    bool ToggleMultipleBreakpoints(int action, const std::u16string& location, const std::vector<int>& lines) override;

    bool SetVayloLaunchInfo(const VayloLaunchInfo* info);
    bool SetMobileLaunchInfo(const VayloLaunchInfo* info);
    bool SetPlayerLaunchInfo(const std::u16string& playerPath);

private:
    enum Method {
        kInit, kSetLaunchInfo, kSetLaunchPlayerInfo, kSetVayloLaunchInfo, kSetMobileLaunchInfo, kRun, kConnect,
        kResume, kPause, kDisconnect, kStepInto, kStepOver, kStepOut, kRequestVars, kRequestTopLevelMembers,
        kRequestMembers, kRequestExpandedMembers, kSetVariableFlag, kSetTopLevelVariable, kSetVariable,
        kSetSingleBreak, kRemoveSingleBreak, kSetMultipleBreaks, kRemoveMultipleBreaks, kMethodCount
    };

    void InitDozade();
    // A pending Java exception is printed and cleared; true when there was one.
    bool Check();
    void NewServiceObject();
    jstring String(const std::u16string& text);
    jlongArray Longs(const std::vector<long long>& values);
    jintArray Ints(const std::vector<int>& values);
    void Delete(jobject local);
    void CallVoid(int method, ...);

    std::string m_className;
    bool m_initialized = false;
    JavaVM* m_vm = nullptr;
    JNIEnv* m_env = nullptr;
    jclass m_class = nullptr;
    jobject m_object = nullptr;
    jmethodID m_ids[kMethodCount] = {};
};

// Makes and binds the JNI dozade on the process's Java virtual machine;
// null when the machine or the service class is missing.
std::unique_ptr<VrexServiceDozade> MakeJNIDozade();
