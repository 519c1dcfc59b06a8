// What the debugger's controls may do now: resume, suspend, step in, step
// over, step out and terminate. The debugger service sends it as one "st"
// element; the session manager changes it at session start and end and
// while the movie runs. Every change is broadcast.
#pragma once

#include <string>

#include "orrin/Messaging.h"

struct VREXControlStateChangedMessage {};

class VREXControlState {
public:
    // All six abilities false, broadcast once.
    VREXControlState();
    virtual ~VREXControlState() = default;
    VREXControlState(const VREXControlState&) = delete;
    VREXControlState& operator=(const VREXControlState&) = delete;

    // Every ability becomes `on`.
    void Enable(bool on);
    bool CanResume() const { return m_canResume; }
    bool CanSuspend() const { return m_canSuspend; }
    bool CanTerminate() const { return m_canTerminate; }
    bool CanStepIn() const { return m_canStepIn; }
    bool CanStepOver() const { return m_canStepOver; }
    bool CanStepOut() const { return m_canStepOut; }
    void SetCanTerminate(bool can);
    // Resume and the three steps off; suspend and terminate kept.
    void DisableContinueControls();
    // The ability of the attribute ("rs", "sp", "tm", "si", "sv", "so"):
    // the value's leading decimal digits other than 0. Not broadcast; other
    // names are ignored.
    void SetAttribute(const std::u16string& name, const std::u16string& value);
    // Each element start clears all six (broadcast), an "st" element then
    // sets those its attributes name; one broadcast after the parse.
    void UpdateFromXML(const std::string& xml);
    void BroadcastUpdate();
    void RegisterListener_VREXControlStateChangedMessage(
        orrin::messaging::Listener<const VREXControlStateChangedMessage&>& listener);

private:
    void SetAll(bool on);

    bool m_canResume = false;
    bool m_canSuspend = false;
    bool m_canTerminate = false;
    bool m_canStepIn = false;
    bool m_canStepOver = false;
    bool m_canStepOut = false;
    orrin::messaging::Broadcaster<const VREXControlStateChangedMessage&> m_changed;
};
