// The text tool's sections of the Properties panel: while the text tool is
// chosen and nothing is selected, the classic text header, character and
// paragraph sections show (and change) the settings of the next text the
// tool makes, through a text model of their own beside the one of
// selected text. The tool's choice between classic and rich text lives in
// the text tool and in the preferences.
#pragma once

#include <memory>

#include "TarvelPanels/TarvelPIText.h"

class CSketchDoc;

namespace tarvel {

// The settings of the next text: the classic text model's refresh, which
// with nothing selected or edited reads the defaults, the text tool's
// style and the current fill colour.
class ToolPITextModel : public PITextModel {
public:
    static constexpr int kModelID = 26;
    int GetModelID() override { return kModelID; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<ToolPITextModel>(); }
    void UpdateModel() override { InitSettingsFromCurrentSelection(); }
};

// ----- Header (section type 56)

class ToolPITextHeaderController : public PITextHeaderController {
public:
    explicit ToolPITextHeaderController(PITextHeaderSection* section) : PITextHeaderController(section) {}
    void SetModel(PIModel* model) override
    {
        m_toolModel = model;
        PITextHeaderController::SetModel(model);
    }
    PIModel* GetModel() override { return m_toolModel; }
    // The text tool makes rich text from now on (and after a restart).
    void ChangeToVeldspar() override;

private:
    PIModel* m_toolModel = nullptr;
};

class ToolPITextHeaderSection : public PITextHeaderSection {
public:
    static constexpr int kSectionType = 56;
    void CreateController() override { m_toolController = std::make_unique<ToolPITextHeaderController>(this); }
    // Connects the controls, then shows the tool's label.
    void ConnectControls() override;
    PISectionController* GetController() override { return m_toolController.get(); }
    PISectionP NewSection() override { return Make<ToolPITextHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return ToolPITextModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeTextTool; }

private:
    std::unique_ptr<ToolPITextHeaderController> m_toolController;
};

// ----- Character (section type 57)

class ToolPITextFontController : public PITextFontController {
public:
    explicit ToolPITextFontController(PITextFontSection* section) : PITextFontController(section) {}
    void SetModel(PIModel* model) override
    {
        m_toolModel = model;
        PITextFontController::SetModel(model);
    }
    PIModel* GetModel() override { return m_toolModel; }

private:
    PIModel* m_toolModel = nullptr;
};

class ToolPITextFontSection : public PITextFontSection {
public:
    static constexpr int kSectionType = 57;
    void CreateController() override { m_toolController = std::make_unique<ToolPITextFontController>(this); }
    void ConnectControls() override
    {
        if (m_toolController)
            m_toolController->ConnectControls();
    }
    PISectionController* GetController() override { return m_toolController.get(); }
    PISectionP NewSection() override { return Make<ToolPITextFontSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return ToolPITextModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeTextTool; }

private:
    std::unique_ptr<ToolPITextFontController> m_toolController;
};

// ----- Paragraph (section type 58, closed at first like the paragraph
// section of selected text, whose layout it shares)

class ToolPITextFormatController : public PITextFormatController {
public:
    explicit ToolPITextFormatController(PITextFormatSection* section) : PITextFormatController(section) {}
    void SetModel(PIModel* model) override
    {
        m_toolModel = model;
        PITextFormatController::SetModel(model);
    }
    PIModel* GetModel() override { return m_toolModel; }

private:
    PIModel* m_toolModel = nullptr;
};

class ToolPITextFormatSection : public PITextFormatSection {
public:
    static constexpr int kSectionType = 58;
    void CreateController() override { m_toolController = std::make_unique<ToolPITextFormatController>(this); }
    void ConnectControls() override
    {
        if (m_toolController)
            m_toolController->ConnectControls();
    }
    PISectionController* GetController() override { return m_toolController.get(); }
    PISectionP NewSection() override { return Make<ToolPITextFormatSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return ToolPITextModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeTextTool; }

private:
    std::unique_ptr<ToolPITextFormatController> m_toolController;
};

// The text tool's engine choice: the tool's flag and the preference
// "TextOptionsPanel"/"Veldspar text" the tool reads when it is made.
void SetTextToolMakesVeldsparText(bool on);

} // namespace tarvel
