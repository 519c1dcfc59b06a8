// The container and flow section of rich text: columns and gutter,
// vertical alignment, padding and its lock, border and background, the
// behaviour, the flow's direction and language, the maximum number of
// characters and the first line's offset.
#pragma once

#include <memory>
#include <vector>

#include "TarvelPanels/TarvelPITextVeldspar.h"

namespace tarvel {

class PIVeldsparContainerController : public PIVeldsparSectionController {
public:
    PIVeldsparContainerController(PISection* section, const nubraui::ui::UI_ControlIdMap& controls)
        : PIVeldsparSectionController(section, 0, controls)
    {
    }
    void ConnectControls() override;
    const std::vector<std::unique_ptr<ASPropIconSwapper>>& GetSwappers() const { return m_swappers; }

private:
    std::vector<std::unique_ptr<ASPropIconSwapper>> m_swappers;
};

class PIVeldsparContainerSection : public PIVeldsparSection {
public:
    static constexpr int kSectionType = 9;
    explicit PIVeldsparContainerSection(const char16_t* layoutName = u"piVeldsparContainer")
        : PIVeldsparSection(layoutName, false)
    {
    }
    void CreateController() override;
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PIVeldsparContainerSection>(GetLayoutName()); }
    int GetSectionType() override { return kSectionType; }
};

} // namespace tarvel
