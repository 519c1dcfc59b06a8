// The Sound Settings dialog: one set of sound compression settings. The
// movie page of Publish Settings edits its stream or event sounds with it
// (the first choice then reads "Disable"); the library edits the export
// compression of the selected sounds with it (the first choice "Default",
// the document's publish setting). Which choices show and how they encode
// is CSoundSettings' logic; nothing changes before OK.
#pragma once

#include <memory>

#include "Dialogs/DialogModel.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "ImportExport/SoundSettings.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_Popup;
class UI_StaticText;
} // namespace nubraui::controls

namespace tarvel {
class UI_Checkbox_Kesto;
}

namespace tarvel::model {

class PublishPageSWFModel;

class SoundSettingsIlskDialogModel : public DialogModel, public CSoundSettings {
public:
    // The publish use: "SetStream" or "SetEvent".
    SoundSettingsIlskDialogModel(PublishPageSWFModel* page, const CString& command);
    // The library use: the caller's settings, written back on OK.
    explicit SoundSettingsIlskDialogModel(CSoundSettings* target);

    void Initialize() override;
    bool ValidateAndApply() override;

    PublishPageSWFModel* page = nullptr;
    CString command;
    CSoundSettings* target = nullptr;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SoundSettingsIlskDialog : public TarvelIlskDialog {
public:
    explicit SoundSettingsIlskDialog(model::SoundSettingsIlskDialogModel* model);
    ~SoundSettingsIlskDialog() override;

    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void UpdateControls();

    void OnCompressionChanged();
    void OnUse8kHzSampleRateChanged();
    void OnStereoToMonoChanged();
    void OnBitRateChanged();
    void OnQualityChanged();
    void OnSampleRateChanged();
    void OnAdpcmBitsChanged();
    void OnDocumentMp3Changed();

private:
    model::SoundSettingsIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_documentMp3;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_use8k;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_stereoToMono;
    std::shared_ptr<nubraui::controls::UI_Popup> m_compression;
    std::shared_ptr<nubraui::controls::UI_Popup> m_mp3Rate;
    std::shared_ptr<nubraui::controls::UI_Popup> m_mp3Quality;
    std::shared_ptr<nubraui::controls::UI_Popup> m_sampleRate;
    std::shared_ptr<nubraui::controls::UI_Popup> m_adpcmBits;
    nubraui::controls::UI_ViewP m_preprocessing;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_compressionLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_mp3RateLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_mp3QualityLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_sampleRateLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_adpcmBitsLabel;
};

// The publish use; OK writes the codes and the summary into the page.
void DoSoundSettingsIlskDialog(model::PublishPageSWFModel* page, const CString& command);
// The library use: 1 for OK (the settings hold the codes and the MP3
// flag), 2 otherwise.
int DoSoundSettingsIlskDialog(CSoundSettings* settings);

} // namespace tarvel::dialogs
