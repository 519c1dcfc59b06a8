// The Properties panel's options of rectangle and oval primitives: the four
// corner radii with their lock, a slider for all four and a reset; start
// and end angle, inner radius, path closing and a reset. Values are read
// from and handed to the colour manager, which applies them to the selected
// primitives and keeps them for the primitive tools.
#pragma once

#include <memory>
#include <string>

#include "TarvelPanels/TarvelPI.h"

namespace nubraui::controls {
class UI_Slider;
class UI_PictureButton;
}

namespace tarvel {

class UI_Checkbox_Kesto;
class UI_HotTextNumber_Kesto;
class UI_LockButton_Kesto;
class UI_TextButton_Kesto;

// ---------------------------------------------------------------------------
// Rectangles

class PIRectangleModel : public PIModel {
public:
    static constexpr int kModelID = 15;
    // Matches the section's GetModelID, which ties this model to the rectangle section.
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_SHAPERECTANGLE"; }
    // Gives a model with default values, not a copy of this one.
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIRectangleModel>(); }
    // Nothing to do: the controller fills the values in SetRectangleFromSelection.
    void UpdateModel() override {}

    // Locked with zero radii is also the state that a reset restores.
    bool lock = true;
    // Pixels: top left, bottom left, top right, bottom right.
    double radius[4] = {0, 0, 0, 0};
};

// Declared ahead because the controller's constructor takes the section, while the section's
// inline members need the complete controller.
class PIRectanglePrimitivesSection;

// Moves values between the rectangle controls, the model and the colour manager. It shares the
// controls with the section and doesn't own the model.
class PIRectanglePrimitivesController : public PISectionController {
public:
    // Copies the section's control pointers, so they must be filled before this runs; later
    // changes to them in the section aren't seen here.
    explicit PIRectanglePrimitivesController(PIRectanglePrimitivesSection* section);
    void ConnectControls() override;
    void UpdateInspector() override { SetRectangleFromSelection(); }
    // A model of another type becomes null through the cast, and the handlers then do nothing.
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIRectangleModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    PIRectangleModel* GetRectangleModel() const { return m_model; }
    virtual void SetRectangleFromSelection();

    void SetRectangleControl(bool lock, double r1, double r2, double r3, double r4);
    // Locked, the slider is enabled and corners 1 to 3 are disabled; unlocked, the reverse.
    void EnableRectangleItems(bool lock);
    void RadiusAllSliderControlChanged(int phase);
    // Corner 0 to 3: top left, bottom left, top right, bottom right.
    void RadiusValueControlChanged(int corner);
    void LockControlChanged();
    void ResetControlChanged();

private:
    // Under the lock this also changes the model, copying corner 0 to the other three.
    void Apply(int change);

    // Not owned; null until SetModel passes a rectangle model.
    PIRectangleModel* m_model = nullptr;
    std::shared_ptr<nubraui::controls::UI_Slider> m_slider;
    std::shared_ptr<UI_HotTextNumber_Kesto> m_radius[4];
    std::shared_ptr<UI_LockButton_Kesto> m_lock;
    std::shared_ptr<UI_TextButton_Kesto> m_reset;
};

class PIRectanglePrimitivesSection : public PISection {
public:
    static constexpr int kSectionType = 37;
    PIRectanglePrimitivesSection() : PISection(u"piRectanglePrimitives", false) {}
    // Destroys the controller before the controls it points to, whatever order the members are
    // declared in.
    ~PIRectanglePrimitivesSection() override { m_controller.reset(); }

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    // Must follow InitControls, since the controller takes its control pointers at construction.
    void CreateController() override { m_controller = std::make_unique<PIRectanglePrimitivesController>(this); }
    void ConnectControls() override
    {
        // Without a controller there is nothing to connect, so an early call has no effect.
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PIRectanglePrimitivesController* GetRectangleController() const { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIRectanglePrimitivesSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIRectangleModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeRectanglePrimitive; }

    // The control pointers are null until InitControls fills them.
    std::shared_ptr<nubraui::controls::UI_Slider> radiusAll;
    std::shared_ptr<UI_HotTextNumber_Kesto> radius[4];
    std::shared_ptr<UI_LockButton_Kesto> lock;
    std::shared_ptr<UI_TextButton_Kesto> reset;
    // Pictures in the same order as radius; ConnectControls hooks no callback to them.
    std::shared_ptr<nubraui::controls::UI_PictureButton> corners[4];

private:
    std::unique_ptr<PIRectanglePrimitivesController> m_controller;
};

// ---------------------------------------------------------------------------
// Ovals

class PIOvalModel : public PIModel {
public:
    static constexpr int kModelID = 16;
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_SHAPEOVAL"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIOvalModel>(); }
    void UpdateModel() override {}

    // The defaults equal what ResetControlChanged sets: closed, with all three numbers 0.
    bool closePath = true;
    // The controls keep both angles within 0 to 360 and the inner radius within 0 to 99.
    double startAngle = 0;
    double endAngle = 0;
    double innerRadius = 0;
};

class PIOvalPrimitivesSection;

// Works like the rectangle controller, but previews slider drags and makes them permanent only
// when they end.
class PIOvalPrimitivesController : public PISectionController {
public:
    // The three values a slider and a field edit, with their change codes.
    enum Value : int { kStart = 0, kEnd = 1, kInner = 2 };

    explicit PIOvalPrimitivesController(PIOvalPrimitivesSection* section);
    void ConnectControls() override;
    void UpdateInspector() override { SetOvalFromSelection(); }
    // As with rectangles, a model of the wrong type leaves the controller without one.
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIOvalModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    PIOvalModel* GetOvalModel() const { return m_model; }
    virtual void SetOvalFromSelection();

    // Fills the controls and the three numbers in the model; close goes only to the checkbox.
    void SetOvalControl(bool close, double start, double end, double inner);
    void SliderControlChanged(Value value, int phase);
    void ValueControlChanged(Value value);
    void ClosePathsControlChanged();
    void ResetControlChanged();

private:
    // Slider previews pass permanent as false; noRedraw is true only for the step back to the old
    // value when a drag ends.
    void Apply(int change, bool permanent, bool noRedraw);
    double& ModelValue(Value value);

    // Not owned. During a slider drag it holds the value from before the drag.
    PIOvalModel* m_model = nullptr;
    // Sliders and fields are indexed by Value, so entry 2 is the inner radius in both.
    std::shared_ptr<nubraui::controls::UI_Slider> m_slider[3];
    std::shared_ptr<UI_HotTextNumber_Kesto> m_field[3];
    std::shared_ptr<UI_Checkbox_Kesto> m_close;
    std::shared_ptr<UI_TextButton_Kesto> m_reset;
};

class PIOvalPrimitivesSection : public PISection {
public:
    static constexpr int kSectionType = 40;
    PIOvalPrimitivesSection() : PISection(u"piOvalPrimitives", false) {}
    // The controller goes first here too, while the controls still exist.
    ~PIOvalPrimitivesSection() override { m_controller.reset(); }

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIOvalPrimitivesController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PIOvalPrimitivesController* GetOvalController() const { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIOvalPrimitivesSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIOvalModel::kModelID; }
    // The section accepts oval primitives alone, so rectangle options never share it.
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeOvalPrimitive; }

    // Start angle, end angle, inner radius.
    std::shared_ptr<nubraui::controls::UI_Slider> sliders[3];
    std::shared_ptr<UI_HotTextNumber_Kesto> fields[3];
    // Takes 0 for open, 1 for closed and 2 for a selection that differs.
    std::shared_ptr<UI_Checkbox_Kesto> closePaths;
    std::shared_ptr<UI_TextButton_Kesto> reset;

private:
    std::unique_ptr<PIOvalPrimitivesController> m_controller;
};

} // namespace tarvel
