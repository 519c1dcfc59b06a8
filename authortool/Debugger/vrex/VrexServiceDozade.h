// What the debugger asks of the hosted debugger service, one call per
// request; the service answers later through notifications. The JNI form
// speaks to the Java service; tests put a recording one in its place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct VayloLaunchInfo;

class VrexServiceDozade {
public:
    virtual ~VrexServiceDozade() = default;

    // A new service object; launch data, breakpoints ("<bps>"), display
    // flags, then the run (launch false: wait for a player to connect).
    // False when the service refused the launch data.
    virtual bool StartDebugServerSocket(bool launch, const std::u16string& launchUrl, const std::u16string& playerPath,
                                        const std::u16string& breakpointsXML, int displayFlags, bool debug,
                                        const VayloLaunchInfo* info) = 0;
    // A new service object that connects to a player listening on the port.
    virtual bool DoConnect(int port, const std::u16string& breakpointsXML, int displayFlags) = 0;
    virtual bool DoResume() = 0;
    virtual bool DoDisconnect() = 0;
    // 0 step in, 1 over, 2 out; other kinds send nothing.
    virtual bool DoStep(int kind) = 0;
    virtual bool RequestVariables(int frameIndex) = 0;
    virtual bool RequestMembers(int frameIndex, const std::vector<long long>& ids) = 0;
    virtual bool RequestExpandedMembers(int frameIndex, const std::vector<int>& indexes,
                                        const std::vector<long long>& ids) = 0;
    virtual bool SetVariableDisplayFlag(int flag, bool value, int frameIndex) = 0;
    virtual bool SetVariableValue(const std::vector<long long>& parentIds, const std::u16string& name,
                                  const std::u16string& value) = 0;
    // Action 0 sets, 1 removes; other actions send nothing.
    virtual bool ToggleBreakpoint(int action, const std::u16string& location, int line) = 0;
    virtual bool ToggleMultipleBreakpoints(int action, const std::u16string& location, const std::vector<int>& lines) = 0;
};

// Makes the service's dozade when a session first needs it; null when the
// service cannot be reached (no Java runtime, the class missing).
using VrexDozadeFactory = std::function<std::unique_ptr<VrexServiceDozade>()>;
