// The session manager's one door to the debugger service: makes the
// service's dozade on first use, remembers whether a connection was
// opened, and forwards each request. It owns no thread: every call runs on
// the main thread and the service answers later through notifications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Debugger/vrex/VrexServiceDozade.h"

class CVrexThreadManager {
public:
    CVrexThreadManager() = default;
    ~CVrexThreadManager();
    CVrexThreadManager(const CVrexThreadManager&) = delete;
    CVrexThreadManager& operator=(const CVrexThreadManager&) = delete;

    // How the dozade is made (the JNI one by default); tests install theirs.
    // Returns the previous factory.
    static VrexDozadeFactory SetDozadeFactory(VrexDozadeFactory factory);

    // True once a dozade exists; a failure tries again on the next call.
    bool Init();
    // A start or connection that cannot reach the service shows "Error
    // initializing Java Runtime Environment." and resets the session.
    void StartVREXServer(bool launch, const std::u16string& url, const std::u16string& player,
                         const std::u16string& breakpointsXML, int displayFlags, bool debug,
                         const VayloLaunchInfo* info);
    void VREXConnectOnPort(int port, const std::u16string& breakpointsXML, int displayFlags);
    void Resume();
    void Step(int kind);
    // Only while connected.
    void Disconnect();
    int RequestVariables(int frameIndex);
    void RequestMembers(int frameIndex, const std::vector<long long>& ids);
    int RequestExpandedMembers(int frameIndex, const std::vector<int>& indices, const std::vector<long long>& ids);
    void SetVariableDisplayFlag(int flag, bool value, int frameIndex);
    void SetVariableValue(const std::vector<long long>& ids, const std::u16string& name, const std::u16string& value);
    void ToggleBreakpoint(bool remove, const std::u16string& key, int line);
    void ToggleMultipleBreakpoints(bool remove, const std::u16string& key, const std::vector<int>& lines);

    static bool IsConnected() { return s_connected; }
    VrexServiceDozade* Dozade() const { return m_dozade.get(); }

private:
    void InitFailed();

    bool m_initialized = false;
    std::unique_ptr<VrexServiceDozade> m_dozade;
    static bool s_connected;
};
