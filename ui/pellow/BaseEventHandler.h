// Connects an object to the framework's host events of one widget.
#pragma once

#include <cstdint>
#include <memory>

#include "pellow/Pellow.h"

namespace pellowhost {

constexpr PELLOWFourCC kEventCodes[] = {
    PellowFourCC("dlet"), PellowFourCC("ddcl"), PellowFourCC("dcac"), PellowFourCC("plsf"), PellowFourCC("pwbs"),
    PellowFourCC("dctg"), PellowFourCC("psfm"), PellowFourCC("wevc"), PellowFourCC("wobc"), PellowFourCC("wedi"),
    PellowFourCC("plt-"), PellowFourCC("pldc"), PellowFourCC("dscm"), PellowFourCC("dcmv"),
};

class BaseEventHandler {
public:
    BaseEventHandler() = default;
    BaseEventHandler(const BaseEventHandler&) = delete;
    BaseEventHandler& operator=(const BaseEventHandler&) = delete;
    // Removes the handler from the target it is installed on.
    virtual ~BaseEventHandler();

    virtual std::int32_t HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary);

    // Installs the handler on the widget's host event target for the
    // thirteen codes; nothing for a null widget. A target that cannot be
    // had or a refused installation raises PanelHostError.
    void SetTargetControl(PELLOWWidgetRef widget);
    PELLOWHostEventTargetRef GetTarget() const { return m_target; }

    static std::int32_t HostEventHandler(PELLOWFourCC code, void* context, void* userData,
                                         PELLOWDictionaryRef dictionary);

protected:
    // A reference that keeps the object alive while one of its events is
    // handled (null: nothing to hold).
    virtual std::shared_ptr<void> KeepAlive() { return nullptr; }

private:
    void Disconnect();

    PELLOWHostEventTargetRef m_target = nullptr;
};

} // namespace pellowhost
