// The adapter through which the shell's command dispatcher reaches command
// handlers written in the class library's style: one dispatch function per
// controller that both runs a command (no record) and answers for its menu
// item (a record).
#pragma once

#include <cstdint>
#include <string>

#include "orrin/Commands.h"

class CCmdUI;

namespace pellowhost {
class PellowPanel;
}

namespace tarvel {

class MFCCommandHandler : public orrin::uisupport::CommandAttachment {
public:
    MFCCommandHandler() = default;
    MFCCommandHandler(bool, pellowhost::PellowPanel*) {}
    ~MFCCommandHandler() override = default;

    void SetAssociatedPanel(pellowhost::PellowPanel*) {}

    bool DoHandleCommand(std::int32_t id) override;
    // The outputs change only when the dispatch answers for the id.
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;
    // With a null record runs the command, with one fills it in; true when
    // the id is the controller's. The base knows no id.
    virtual bool MFCSHim_UnifiedOrrinCmdDispatch(std::uint32_t id, CCmdUI* record);
};

} // namespace tarvel
