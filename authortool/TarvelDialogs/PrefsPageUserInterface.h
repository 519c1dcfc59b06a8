// The Drawing page of the Preferences dialog: contact-sensitive selection,
// the pen tool's preview and the drawing assistant's levels (connect lines,
// smooth curves, recognise lines, recognise shapes, click accuracy). Saving
// hands them to the tool manager and the assistant, which store them.
#pragma once

#include <memory>

#include "TarvelDialogs/PrefsPageView.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_Popup;
} // namespace nubraui::controls

namespace tarvel::model {

class PrefsPageUserInterfaceInfo : public PrefsPageInfo {
public:
    PrefsPageUserInterfaceInfo();
};

class PrefsPageUserInterfaceModel : public PrefsPageModel {
public:
    explicit PrefsPageUserInterfaceModel(PrefsPageInfo* info) : PrefsPageModel(info) {}
    void InitPrefsSettings() override;
    void SavePrefsSettings() override;
    bool ValidatePrefsSettings() override { return true; }

    bool m_contactSensitive = false;
    bool m_penPreview = false;
    // Popup indices: the connect and tap levels less one, the other three
    // levels as they are.
    int m_connectLines = 0;
    int m_smoothCurves = 0;
    int m_recognizeLines = 0;
    int m_recognizeShapes = 0;
    int m_clickAccuracy = 0;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PrefsPageUserInterfaceView : public PrefsPageView {
public:
    explicit PrefsPageUserInterfaceView(model::PrefsPageInfo* info) : PrefsPageView(info) {}
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;

private:
    model::PrefsPageUserInterfaceModel* Model() const
    {
        return static_cast<model::PrefsPageUserInterfaceModel*>(m_model);
    }

    std::shared_ptr<nubraui::controls::UI_Checkbox> m_selection, m_penPreview;
    std::shared_ptr<nubraui::controls::UI_Popup> m_connect, m_curves, m_lines, m_shapes, m_accuracy;
};

} // namespace tarvel::dialogs
