// The paragraph sections of rich text: the paragraph section (alignment
// and last-line justification, indents, spacing, direction and
// justification, with pictures that follow the text's orientation and
// direction) and the advanced paragraph section (justification rule and
// style, leading model), which is built but never shown.
#pragma once

#include <memory>
#include <vector>

#include "TarvelPanels/TarvelPITextVeldspar.h"

namespace tarvel {

class PIVeldsparParagraphController : public PIVeldsparSectionController {
public:
    PIVeldsparParagraphController(PISection* section, const nubraui::ui::UI_ControlIdMap& controls)
        : PIVeldsparSectionController(section, 0, controls)
    {
    }
    void ConnectControls() override;
    const std::vector<std::unique_ptr<ASPropIconSwapper>>& GetSwappers() const { return m_swappers; }

private:
    std::vector<std::unique_ptr<ASPropIconSwapper>> m_swappers;
};

class PIVeldsparParagraphSection : public PIVeldsparSection {
public:
    static constexpr int kSectionType = 7;
    explicit PIVeldsparParagraphSection(const char16_t* layoutName = u"piVeldsparParagraph")
        : PIVeldsparSection(layoutName, true)
    {
    }
    void CreateController() override;
    PISectionP NewSection() override { return Make<PIVeldsparParagraphSection>(GetLayoutName()); }
    int GetSectionType() override { return kSectionType; }
};

class PIVeldsparAdvParagraphController : public PIVeldsparSectionController {
public:
    PIVeldsparAdvParagraphController(PISection* section, const nubraui::ui::UI_ControlIdMap& controls)
        : PIVeldsparSectionController(section, 0, controls)
    {
    }
    void ConnectControls() override;
};

class PIVeldsparAdvParagraphSection : public PIVeldsparSection {
public:
    static constexpr int kSectionType = 8;
    explicit PIVeldsparAdvParagraphSection(const char16_t* layoutName = u"piVeldsparAdvParagraph")
        : PIVeldsparSection(layoutName, false)
    {
    }
    void CreateController() override;
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PIVeldsparAdvParagraphSection>(GetLayoutName()); }
    int GetSectionType() override { return kSectionType; }
    bool SectionSupportsSelectionType(int) override { return false; }
};

} // namespace tarvel
