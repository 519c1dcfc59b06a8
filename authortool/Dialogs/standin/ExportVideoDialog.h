// The least of the video export's options dialog: a transparent
// background, stopping at the movie's end or after a time (the time text
// of the video export: "90", "1:30", "1:00:00.500"), and handing the video
// to Orvand afterwards. OK refuses a time that is not one, and 0. Its
// layout is the resource "ExportVideo".
#pragma once

#include <functional>

#include "Dialogs/TarvelIlskDialog.h"

class EnhancedQuickTimeExport;

namespace tarvel::model {

class ExportVideoModel : public DialogModel {
public:
    // Starts from the exporter's settings; the stop time shown is the
    // exporter's, or the movie's length at `frameRate` for a whole number
    // of frames when it has none.
    ExportVideoModel(int frameRate, EnhancedQuickTimeExport* exporter);
    // Writes the exporter's settings; false (nothing written) for a time
    // that is not one, or 0, while the export stops after a time.
    bool ValidateAndApply() override;

    bool m_transparent = false;
    bool m_stopAtEnd = true;
    CString m_stopTimeText;
    bool m_convertInSedrin = true;

private:
    EnhancedQuickTimeExport* m_exporter;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class ExportVideoIlskDialog : public TarvelIlskDialog {
public:
    explicit ExportVideoIlskDialog(model::ExportVideoModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    void EnableTime();
    model::ExportVideoModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_transparent;
    std::shared_ptr<nubraui::controls::UI_Popup> m_stop;
    nubraui::controls::UI_TextEditP m_time;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_convert;
};

// Runs the dialog on the exporter's settings: 1 for OK (the settings then
// hold the answers), 0 for Cancel.
int DoExportQuicktimeEnhancedDialog(int frameRate, EnhancedQuickTimeExport* exporter);

// Tests answer the form in its place: the answerer changes the model as the
// user would and returns the response (1: OK, which is then validated).
// Returns the answerer it replaces.
using ExportVideoAnswerer = std::function<int(model::ExportVideoModel&)>;
ExportVideoAnswerer SetExportVideoAnswerer(ExportVideoAnswerer answerer);

// Makes the video export ask through this dialog.
void InstallExportVideoDialog();

} // namespace tarvel::dialogs
