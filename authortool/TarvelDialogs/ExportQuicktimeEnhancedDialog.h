// The options asked before the document is recorded as a movie: the movie's
// pixel size, recording without the stage colour, stopping at the last
// frame or after an elapsed time, the destination file, and converting the
// recorded video through Orvand afterwards. The dialog edits the video
// exporter in place; its caller stores the options and records only after
// an OK.
#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class EnhancedQuickTimeExport;

namespace tarvel::model {

class ExportQuicktimeEnhancedDialogModel : public DialogModel {
public:
    enum FailedField : int32_t { kFailedNone = 0, kFailedStopTime = 1, kFailedDestination = 2 };

    ExportQuicktimeEnhancedDialogModel() : DialogModel(nullptr) {}
    // Copies the exporter's values; the stop time is shown only when the
    // exporter stops after a time.
    void Initialize() override;
    // Reads the stop time (refused: 0 or no time), hands the options to the
    // exporter, then checks the destination (an existing file only when the
    // user agrees to replace it, a new one only when it can be written);
    // the exporter takes the destination last.
    bool ValidateAndApply() override;
    // The file chooser from the destination; a chosen file becomes the
    // destination. Always true.
    bool OnBrowse(nubraui::ui::UI_Node* parent);

    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_ignoreStageColor = false;
    bool m_convertInSedrin = false;
    bool m_stopAtLastFrame = true;
    CString m_stopTimeText;
    CString m_destinationPath;
    int32_t m_frameRate = 0;
    EnhancedQuickTimeExport* m_exporter = nullptr;
    int32_t m_stopMode = 0;
    int32_t m_stopTime = 0;
    int32_t m_failedField = kFailedNone;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class ExportQuicktimeEnhancedDialog : public TarvelIlskDialog {
public:
    explicit ExportQuicktimeEnhancedDialog(model::ExportQuicktimeEnhancedDialogModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~ExportQuicktimeEnhancedDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    // A refused OK puts the focus on the field that was refused.
    void HandleOkButton(bool validated) override;
    // The radio button of the stop mode, and the time field enabled only
    // when stopping after a time.
    void UpdateControls();

    void OnIgnoreStageColor();
    void OnUseSedrinChanged();
    void OnStopLastFrame();
    void OnStopTime();
    void OnStopTimeChanged();
    void OnFilePathChanged();
    void OnFileBrowseClicked();

private:
    model::ExportQuicktimeEnhancedDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_width;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_height;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_transparent;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_useSedrin;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_stopLastFrame;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_stopTime;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_stopTimeText;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_fileName;
};

// The movie options of `exporter` (the layout "ExportQuicktimeEnhanced"),
// `frameRate` the document's whole frames per second: 1 for OK, else 2.
int DoExportQuicktimeEnhancedDialog(int frameRate, EnhancedQuickTimeExport* exporter);

// Makes the video export ask through this dialog.
void InstallExportQuicktimeEnhancedDialog();

} // namespace tarvel::dialogs
