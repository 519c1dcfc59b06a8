// The tool sections that show the object sections' controls: the shape
// section (the fill and stroke the drawing tools will use), and the
// rectangle and oval sections (the corner radii and angles of the next
// rectangle or oval). The values come from the current fill and stroke and
// from the tools' own settings, not from the selection.
#pragma once

#include "TarvelPanels/TarvelPIPrimitives.h"
#include "TarvelPanels/TarvelPIShape.h"

namespace tarvel {

class ToolPIShapeModel : public PIShapeModel
{
public:
    static constexpr int kModelID = 24;
    int GetModelID() override { return kModelID; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<ToolPIShapeModel>(); }
    // The current stroke, not the selection's.
    void UpdateModel() override;
};

class ToolPIShapeController : public PIShapeDrawingController
{
public:
    using PIShapeDrawingController::PIShapeDrawingController;
    void SetColorsFromSelection() override;
    bool ShouldEnableStrokeItems() override;
    bool ShouldEnableFillItems() override;
    // Whether the tool of a selection type draws strokes, or fills.
    static bool IsStrokeEnabled(int type);
    static bool IsFillEnabled(int type);
};

class ToolPIShapeSection : public PIShapeDrawingSection
{
public:
    static constexpr int kSectionType = 25;
    ~ToolPIShapeSection() override { m_controller.reset(); }
    void CreateController() override { m_controller = std::make_unique<ToolPIShapeController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<ToolPIShapeSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return ToolPIShapeModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

private:
    std::unique_ptr<ToolPIShapeController> m_controller;
};

class ToolPIRectController : public PIRectanglePrimitivesController
{
public:
    using PIRectanglePrimitivesController::PIRectanglePrimitivesController;
    void SetRectangleFromSelection() override;
};

class ToolPIRectSection : public PIRectanglePrimitivesSection
{
public:
    static constexpr int kSectionType = 38;
    ~ToolPIRectSection() override { m_controller.reset(); }
    void CreateController() override { m_controller = std::make_unique<ToolPIRectController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<ToolPIRectSection>(); }
    int GetSectionType() override { return kSectionType; }
    bool SectionSupportsSelectionType(int type) override { return type == 27 || type == 33; }

private:
    std::unique_ptr<ToolPIRectController> m_controller;
};

class ToolPIOvalController : public PIOvalPrimitivesController
{
public:
    using PIOvalPrimitivesController::PIOvalPrimitivesController;
    void SetOvalFromSelection() override;
};

class ToolPIOvalSection : public PIOvalPrimitivesSection
{
public:
    static constexpr int kSectionType = 41;
    ~ToolPIOvalSection() override { m_controller.reset(); }
    void CreateController() override { m_controller = std::make_unique<ToolPIOvalController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<ToolPIOvalSection>(); }
    int GetSectionType() override { return kSectionType; }
    bool SectionSupportsSelectionType(int type) override { return type == 28 || type == 34; }

private:
    std::unique_ptr<ToolPIOvalController> m_controller;
};

// A rectangle radius in twips as the section shows it: whole pixels,
// truncated toward zero.
int ToolRadiusPixels(int twips);
// A miter value (8.8 fixed point) as the section shows it: two decimals,
// rounded half up.
double ToolMiterLimit(unsigned miter);

} // namespace tarvel
