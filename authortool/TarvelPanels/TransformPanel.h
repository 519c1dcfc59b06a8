// The Transform panel (panel 267, layout "transformpanel"): the width and
// height in percent with the proportions lock, a rotation or a pair of
// skews, the 3D transformation point, and the buttons that reset the
// transform or the scale and that duplicate the selection with the panel's
// transform applied once more. A drag of a field previews from the
// selection's starting state and ends in one step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TarvelPanels/TransformModel.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/pellow/PellowPanel.h"

class CSketchView;

namespace kestopro {
class DocumentViewActivationChangedMessage;
namespace messaging {
struct UniformScaleChangedMessage;
}
}
namespace tarvel {
struct SelectionOrFocusChangedMessage;
class UI_HotTextNumber_Kesto;
class UI_LockButton_Kesto;

// The panel's picture button: the lock button's cursor over it.
class TransformPanelPictureButton : public UI_PictureButton_Kesto {
public:
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t modifiers) override;
};
}

namespace kestoauth {

class TransformPanel;

class TransformController : public orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>,
                            public orrin::messaging::Listener<const kestopro::messaging::UniformScaleChangedMessage&>,
                            public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&> {
public:
    explicit TransformController(TransformPanel* panel);
    ~TransformController() override;
    TransformController(const TransformController&) = delete;
    TransformController& operator=(const TransformController&) = delete;

    void ConnectControls();
    void UpdateInspector();
    void UpdateWindowStatus(bool noSelection, bool no3D);
    void ApplyTransform(bool commit);
    void GetScale(double* width, double* height);
    void SetScale(double width, double height, bool force);
    void GetRotation(double* horizontal, double* vertical);
    void SetRotation(double horizontal, double vertical, bool force);
    void Get3DRotation(double* x, double* y, double* z);
    void Set3DRotation(double x, double y, double z, bool force);
    void Set3DCenter(double x, double y, double z, bool force);
    void SelectRotateMode();
    void SelectSkewMode();
    // Degrees into -180..180 (180 and -180 both stay).
    static double Normalize(double degrees);
    // The three angles normalised, left alone for a motion object.
    void Normalize3DRotation(double* x, double* y, double* z);

    // One handler per control; `kind` is the phase of a number field's
    // interactive change (0 start, 1 intermediate, 2 end).
    void ConstrainButtonChanged();
    void RotateButtonChanged();
    void SkewButtonChanged();
    void ResetButtonChanged();
    void ResetScaleButtonChanged();
    void DuplicateButtonChanged();
    void WidthHotTextChanged(int kind);
    void HeightHotTextChanged(int kind);
    void RotateHotTextChanged(int kind);
    void SkewHHotTextChanged(int kind);
    void SkewVHotTextChanged(int kind);
    void RotateXHotTextChanged(int kind);
    void RotateYHotTextChanged(int kind);
    void RotateZHotTextChanged(int kind);
    void CenterXHotTextChanged(int kind);
    void CenterYHotTextChanged(int kind);
    void CenterZHotTextChanged(int kind);

    void ListenToMessage(const tarvel::SelectionOrFocusChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UniformScaleChangedMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;

    TransformModel& GetModel() { return m_model; }
    bool InRotateMode() const { return m_rotateMode; }

private:
    // What a scale field's handler keeps from the start of its drag: the
    // other scale over this one, and the other's value.
    struct ScaleDragStart {
        double otherToThisRatio = 1.0;
        double oldOtherValue = 0;
    };
    // A drag of a 2D field. For a scale field, `other` is the other scale,
    // kept in proportion while the lock is on, with what this field's
    // handler keeps from the start (both given or neither); for an angle
    // both are null.
    void DragChanged(tarvel::UI_HotTextNumber_Kesto* field, tarvel::UI_HotTextNumber_Kesto* other,
                     ScaleDragStart* start, int kind);
    void Rotate3DChanged(tarvel::UI_HotTextNumber_Kesto* field, int kind);
    void CenterChanged(tarvel::UI_HotTextNumber_Kesto* field, int kind);

    double m_startValue = 0;
    TransformPanel* m_panel;
    TransformModel m_model;
    bool m_rotateMode = true;
    bool m_duplicating = false;
    double m_baseRotation[2] = {0, 0};
    double m_baseScale[2] = {100, 100};
    double m_base3DRotation[3] = {0, 0, 0};
    bool m_global3D = true;
    bool m_rotateAllowed = true;
    bool m_skewAllowed = true;
    // Kept between calls of the width handler (the height over the width),
    // and of the height handler (the width over the height).
    ScaleDragStart m_widthDrag, m_heightDrag;
};

class TransformPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 267;

    TransformPanel(pellowhost::ITabType tabType, std::u16string title);
    ~TransformPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    bool BuildControls(const std::string& layout);

    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_TRANSFORM"; }
    void DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const override { sizes.push_back({256, 252}); }
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    TransformController* GetController() const { return m_controller.get(); }

    std::shared_ptr<nubraui::controls::UI_View> widthIcon, heightIcon, rotateIcon, skewHIcon, skewVIcon;
    std::shared_ptr<tarvel::UI_LockButton_Kesto> constrainButton;
    std::shared_ptr<nubraui::controls::UI_RadioButton> rotateButton, skewButton;
    std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> widthEdit, heightEdit, rotateEdit, skewHEdit, skewVEdit;
    std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> rotateXEdit, rotateYEdit, rotateZEdit;
    std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> centerXEdit, centerYEdit, centerZEdit;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> duplicateButton, resetButton, resetScaleButton;

private:
    std::unique_ptr<TransformController> m_controller;
    nubraui::controls::UI_ViewP m_root;
};

void RegisterTransformPanel();

}  // namespace kestoauth
