// The tools' side of the Properties panel: while a drawing tool is in use
// and nothing is selected, the panel shows the tool's options. The manager
// turns the selected tool into the panel's selection type; the sections
// here are the tool header (icon and name), the smoothing of the pencil and
// the brush, the magic wand's threshold and smoothing, and the options
// button of a script-defined tool with settings.
#pragma once

#include <map>
#include <memory>

#include "TarvelPanels/TarvelPI.h"
#include "Tools/src/panel/ToolButtons.h"

namespace tarvel {
class UI_HotTextNumber_Kesto;
class UI_Popup_Kesto;
class UI_TextButton_Kesto;
} // namespace tarvel
namespace nubraui::controls {
class UI_StaticText;
class UI_PictureButton;
} // namespace nubraui::controls

namespace tarvel {

class ToolPIManager
{
public:
    // The one manager, made on first use.
    static ToolPIManager* Instance();
    // 0 (no tool sections), 27 to 40 and 42 for the built-in drawing tools,
    // the negative id of a script-defined tool.
    int GetCurrentToolSelectionType() const;
    // The tool id to selection type table (the text tool maps to 31).
    const std::map<int, int>& Types() const { return m_types; }

private:
    ToolPIManager();
    std::map<int, int> m_types;
};

// The menu text of a tool as the header shows it: cut before the first
// "(" found past the first character.
CString ToolHeaderName(const CString& menuText);

// The bases of the sections built only for tools.
class ToolPISection : public PISection
{
public:
    using PISection::PISection;
};
class ToolPISectionHeader : public PISectionHeader
{
public:
    using PISectionHeader::PISectionHeader;
};
class ToolPISectionController : public PISectionController
{
public:
    using PISectionController::PISectionController;
};
class ToolPIModel : public PIModel
{
public:
    void UpdateModel() override {}
};

// A tool model of a fixed id.
template <int ID, int HelpID>
class ToolPIFixedModel : public ToolPIModel
{
public:
    static constexpr int kModelID = ID;
    int GetModelID() override { return ID; }
    int GetHelpID() override { return HelpID; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<ToolPIFixedModel>(); }
};
using ToolPIHeaderModel = ToolPIFixedModel<23, 5400>;
using ToolPISmoothingModel = ToolPIFixedModel<25, 5500>;
using ToolPIPluginModel = ToolPIFixedModel<27, 6000>;
using ToolPIMagicWandModel = ToolPIFixedModel<33, 6100>;

// A controller that keeps the model it is given.
class ToolPIKeptModelController : public ToolPISectionController
{
public:
    using ToolPISectionController::ToolPISectionController;
    void SetModel(PIModel* model) override { m_model = model; }
    PIModel* GetModel() override { return m_model; }

private:
    PIModel* m_model = nullptr;
};

// The header's picture of the selected tool: its icon, inert. It takes
// every mouse event without acting on it, never shows the mouse as over it
// and takes no keyboard focus.
class ToolPreviewButton : public kestoauth::ToolOptionButton
{
public:
    ToolPreviewButton(int buttonID, kestoauth::ToolP tool);
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
};
using ToolPreviewButtonP = std::shared_ptr<ToolPreviewButton>;

// ----- Tool header (section type 54, model 23).
class ToolPIHeaderSection;
class ToolPIHeaderController : public ToolPIKeptModelController
{
public:
    explicit ToolPIHeaderController(ToolPIHeaderSection* section);
    void ConnectControls() override {}
    void UpdateInspector() override;

private:
    ToolPIHeaderSection* m_header;
};

class ToolPIHeaderSection : public ToolPISectionHeader
{
public:
    static constexpr int kSectionType = 54;
    ToolPIHeaderSection() : ToolPISectionHeader(u"toolPIHdr") {}
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<ToolPIHeaderController>(this); }
    void ConnectControls() override { m_controller->ConnectControls(); }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<ToolPIHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return ToolPIHeaderModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;
    // Puts the button in the proxy's place (its frame, its container) and
    // keeps it as the proxy; nothing happens without a proxy or a button.
    void SwapProxyControl(const std::shared_ptr<nubraui::controls::UI_PictureButton>& button);

    std::shared_ptr<nubraui::controls::UI_PictureButton> proxy;
    std::shared_ptr<nubraui::controls::UI_StaticText> toolName;

private:
    std::unique_ptr<ToolPIHeaderController> m_controller;
};

// ----- Pencil and brush smoothing (section type 55, model 25).
class ToolPISmoothingSection;
class ToolPISmoothingController : public ToolPIKeptModelController
{
public:
    explicit ToolPISmoothingController(ToolPISmoothingSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SmoothnessValueControlChanged();

private:
    std::shared_ptr<UI_HotTextNumber_Kesto> m_smoothing;
};

class ToolPISmoothingSection : public ToolPISection
{
public:
    static constexpr int kSectionType = 55;
    ToolPISmoothingSection() : ToolPISection(u"toolPISmoothing", false) {}
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<ToolPISmoothingController>(this); }
    void ConnectControls() override { m_controller->ConnectControls(); }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<ToolPISmoothingSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return ToolPISmoothingModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == 29 || type == 35; }

    std::shared_ptr<UI_HotTextNumber_Kesto> smoothing;

private:
    std::unique_ptr<ToolPISmoothingController> m_controller;
};

// ----- Script tool options (section type 60, model 27).
class ToolPIPluginSection;
class ToolPIPluginController : public ToolPIKeptModelController
{
public:
    explicit ToolPIPluginController(ToolPIPluginSection* section);
    void ConnectControls() override;
    void UpdateInspector() override {}
    void OptionsButtonControlChanged();

private:
    std::shared_ptr<UI_TextButton_Kesto> m_options;
};

class ToolPIPluginSection : public ToolPISection
{
public:
    static constexpr int kSectionType = 60;
    ToolPIPluginSection() : ToolPISection(u"toolPIPlugin", false) {}
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<ToolPIPluginController>(this); }
    void ConnectControls() override { m_controller->ConnectControls(); }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<ToolPIPluginSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return ToolPIPluginModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    std::shared_ptr<UI_TextButton_Kesto> options;

private:
    std::unique_ptr<ToolPIPluginController> m_controller;
};

// ----- Magic wand (section type 61, model 33).
class ToolPIMagicWandSection;
class ToolPIMagicWandController : public ToolPIKeptModelController
{
public:
    explicit ToolPIMagicWandController(ToolPIMagicWandSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void ThresholdControlChanged();
    void SmoothingControlChanged();

private:
    std::shared_ptr<UI_HotTextNumber_Kesto> m_threshold;
    std::shared_ptr<UI_Popup_Kesto> m_smoothing;
};

class ToolPIMagicWandSection : public ToolPISection
{
public:
    static constexpr int kSectionType = 61;
    ToolPIMagicWandSection() : ToolPISection(u"toolPIMagicWand", false) {}
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<ToolPIMagicWandController>(this); }
    void ConnectControls() override { m_controller->ConnectControls(); }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<ToolPIMagicWandSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return ToolPIMagicWandModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == 40; }

    std::shared_ptr<UI_HotTextNumber_Kesto> threshold;
    std::shared_ptr<UI_Popup_Kesto> smoothing;

private:
    std::unique_ptr<ToolPIMagicWandController> m_controller;
};

// Files the tool sections and models in the inspector's catalogue (a slot
// already filed keeps its class).
void FileToolSections(std::array<PISectionP, PropertyInspector::kSectionSlots>& sections,
                      std::array<bool, PropertyInspector::kSectionSlots>& filed);
void FileToolModels(std::array<std::unique_ptr<PIModel>, PropertyInspector::kModelSlots>& models,
                    std::array<bool, PropertyInspector::kModelSlots>& filed);

} // namespace tarvel
