// The Oval Settings and Rectangle Settings dialogs of a tap with the oval or
// rectangle tool that asks for numbers: width and height in pixels, the
// rectangle's corner radius, and whether the shape is drawn from its centre.
// Each edit goes straight into the caller's variables; OK keeps width and
// height within 1 to 2000 pixels. Layouts "PresetOval" and "PresetRectangle".
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class PresetOvalIlskDialogModel : public DialogModel {
public:
    PresetOvalIlskDialogModel(double* width, double* height, bool* fromCenter)
        : m_width(width), m_height(height), m_fromCenter(fromCenter)
    {
    }
    // Width and height into 1 to 2000; never refuses.
    bool ValidateAndApply() override;

    double* m_width;
    double* m_height;
    bool* m_fromCenter;
};

class PresetRectangleIlskDialogModel : public PresetOvalIlskDialogModel {
public:
    PresetRectangleIlskDialogModel(double* width, double* height, double* cornerRadius, bool* fromCenter)
        : PresetOvalIlskDialogModel(width, height, fromCenter), m_cornerRadius(cornerRadius)
    {
    }
    // The corner radius is taken as typed.
    double* m_cornerRadius;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PresetOvalIlskDialog : public TarvelIlskDialog {
public:
    explicit PresetOvalIlskDialog(model::PresetOvalIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~PresetOvalIlskDialog() override;
    // Width, height and corner radius are number fields ("number_edit").
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;

protected:
    model::PresetOvalIlskDialogModel* m_model;
    nubraui::controls::UI_TextEditP m_width;
    nubraui::controls::UI_TextEditP m_height;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_center;
};

class PresetRectangleIlskDialog : public PresetOvalIlskDialog {
public:
    explicit PresetRectangleIlskDialog(model::PresetRectangleIlskDialogModel* model)
        : PresetOvalIlskDialog(model), m_rectangle(model)
    {
    }
    ~PresetRectangleIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;

private:
    model::PresetRectangleIlskDialogModel* m_rectangle;
    nubraui::controls::UI_TextEditP m_round;
};

// Modal; 1 on OK, 2 otherwise. The variables hold every edit either way:
// the caller uses them only on 1.
int DoPresetRectangleIlskDialog(double& width, double& height, double& cornerRadius, bool& fromCenter);
int DoPresetOvalIlskDialog(double& width, double& height, bool& fromCenter);

// The rectangle and oval tools ask these dialogs.
void InstallPresetShapeDialogs();

} // namespace tarvel::dialogs
