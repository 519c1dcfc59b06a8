// The size dialogs of an Alt-click with the rectangle and oval tools:
// width, height (and for rectangles the corner radius) in pixels, and
// whether the click is the shape's centre. Their layouts are the resources
// "PresetRectangle" and "PresetOval".
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class PresetShapeModel : public DialogModel {
public:
    PresetShapeModel(bool rectangle, double width, double height, double cornerRadius, bool fromCenter);
    // Reads the texts: width and height from 0 to kMaxPixels, the corner
    // radius within +-kMaxPixels (a negative radius turns the corners in);
    // false, nothing taken, when a text is not such a number.
    bool ValidateAndApply() override;

    static constexpr double kMaxPixels = 100000;

    bool m_rectangle;
    CString m_widthText;
    CString m_heightText;
    CString m_radiusText;
    bool m_fromCenter;
    // The values OK takes.
    double m_width;
    double m_height;
    double m_cornerRadius;
};

// A number written as the dialog shows it: whole numbers without a
// fraction, others with up to two decimals.
CString PresetNumberText(double value);

} // namespace tarvel::model

namespace tarvel::dialogs {

class PresetShapeIlskDialog : public TarvelIlskDialog {
public:
    explicit PresetShapeIlskDialog(model::PresetShapeModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::PresetShapeModel* m_model;
    nubraui::controls::UI_TextEditP m_width;
    nubraui::controls::UI_TextEditP m_height;
    nubraui::controls::UI_TextEditP m_radius;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_center;
};

// Modal; 1 on OK with the values written back, 2 otherwise (the values
// are left as they were).
int DoPresetRectangleIlskDialog(double& width, double& height, double& cornerRadius, bool& fromCenter);
int DoPresetOvalIlskDialog(double& width, double& height, bool& fromCenter);

// The rectangle and oval tools ask these dialogs on an Alt-click.
void InstallPresetShapeDialogs();

} // namespace tarvel::dialogs
