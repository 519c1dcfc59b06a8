// Sound Properties of one sound library item: its name, source file, time
// and format, a preview of the item as the Library panel draws it, the
// compression choices with an estimate of the compressed size (or the
// publish setting a sound on Default takes), Update from the source file,
// Import from another file, Test (the sound played once as publishing
// would compress it) and Stop; on a second tab its linkage. OK writes name,
// compression and linkage as one undoable step; Cancel puts back what
// Update and Import replaced.
#pragma once

#include <filesystem>
#include <memory>

#include "Dialogs/LinkagePropertiesDialog.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "Dialogs/TarvelIlskForms.h"
#include "ImportExport/SoundSettings.h"

class CAuthorSound;
class CMediaSound;
class CSMemFile;

namespace nubraui::controls {
class UI_Popup;
class UI_TextButton;
} // namespace nubraui::controls

namespace tarvel {
class PlayerPreview;
class UI_Checkbox_Kesto;
namespace custom_controls {
class LibraryItemPreviewView;
}
} // namespace tarvel

namespace tarvel::model {

class SoundPropertiesModel : public LinkagePropertiesModel, public CSoundSettings {
public:
    SoundPropertiesModel(CSketchDoc* doc, CMediaSound* sound);
    ~SoundPropertiesModel() override;

    void Initialize() override;
    // infoText: the estimate, or for a sound on Default the publish
    // setting it will use.
    void UpdateInfo() override;
    bool ValidateAndApply() override;
    // The summary of a document's publish stream sound setting.
    static CString PublishStreamSummary(CSketchDoc* doc);

    // The test movie of the sound; true when writing it failed (nothing
    // to play). Nothing is written when the sound's data is not loaded.
    bool BuildSoundPreview(CSMemFile& file, signed char& busy);
    // False only when the file dialog was cancelled (or the backup of the
    // item's files is missing); a file that does not import shows "Sound
    // import failed." and changes nothing.
    bool ImportSound();
    // False when the source file does not read.
    bool UpdateSound();

    // The estimate of the compressed size in bytes and the bit rate in
    // kbit/s of `sound` with the codes `format` and `rate`.
    struct Estimate {
        long long bytes = 0;
        int kbps = 0;
    };
    static Estimate EstimateOf(const CAuthorSound& sound, int format, int rate, int adpcmBitsIndex);
    // One decimal of `size` x 100 / `original` (0 for an empty original).
    static double PercentOf(long long size, long long original);

    CString name;
    CString sourcePath;
    CString sourceTimeText;
    CString formatText;
    CString infoText;
    CMediaSound* sound = nullptr;
    // Set when the item's files could not be backed up: nothing may
    // replace its data then.
    bool backupMissing = false;

private:
    void StopSound();
    void AfterSoundRead();
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SoundPropertiesDialog : public LinkagePropertiesDialog, public TabGroupManager {
public:
    explicit SoundPropertiesDialog(model::SoundPropertiesModel* model);
    ~SoundPropertiesDialog() override;

    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    int GetButtonLayout() override { return 1; }
    void ChangeInitialFocus() override {}
    bool HandleTabClicked(nubraui::controls::UI_TabContainerP container, unsigned long index) override;

    void UpdateControls(bool recompute);
    void PreviewSound();
    PlayerPreview* GetTestPlayer() const { return m_testPlayer.get(); }

    void OnNameChanged();
    void OnCompressOptionChanged();
    void OnUseImportedChanged();
    void OnConverteStereoChanged();
    void OnSampleRateOptionChanged();
    void OnBitRateOptionChanged();
    void OnQualityOptionChanged();
    void OnAdpcmBitsOptionChanged();
    void OnUpdateSound();
    void OnImportSound();
    void OnTestSound();
    void OnStopSound();

private:
    void StopTest();

    std::shared_ptr<custom_controls::LibraryItemPreviewView> m_itemPreview;
    std::shared_ptr<PlayerPreview> m_testPlayer;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_name;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_path;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_time;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_format;
    std::shared_ptr<nubraui::controls::UI_Popup> m_compression;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_documentMp3;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_stereoToMono;
    std::shared_ptr<UI_Checkbox_Kesto> m_use8k;
    std::shared_ptr<nubraui::controls::UI_Popup> m_sampleRate;
    std::shared_ptr<nubraui::controls::UI_Popup> m_bitRate;
    std::shared_ptr<nubraui::controls::UI_Popup> m_quality;
    std::shared_ptr<nubraui::controls::UI_Popup> m_adpcmBits;
    nubraui::controls::UI_ViewP m_preprocessing;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_compressionLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_bitRateLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_qualityLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_sampleRateLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_adpcmBitsLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_info;
    nubraui::controls::UI_ViewP m_deviceSound;
    nubraui::controls::UI_ViewP m_deviceSoundFile;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_update;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_import;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_test;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_stop;
    model::SoundPropertiesModel* m_model;
};

// 1 for OK; 2 when cancelled or without a sound.
int DoSoundPropertiesDialog(CSketchDoc* doc, CMediaSound* sound);

// Where a run backs up the item's files: a private folder of its own,
// removed with everything in it when the run ends.
class SoundPropertiesBackup {
public:
    explicit SoundPropertiesBackup(CMediaSound* sound);
    ~SoundPropertiesBackup();
    SoundPropertiesBackup(const SoundPropertiesBackup&) = delete;
    SoundPropertiesBackup& operator=(const SoundPropertiesBackup&) = delete;
    // False when a file that exists could not be copied.
    bool Complete() const { return m_complete; }
    // The backed-up files back over their own.
    bool Restore() const;
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    struct Copy {
        std::filesystem::path original;
        std::filesystem::path backup;
    };
    std::filesystem::path m_folder;
    std::vector<Copy> m_copies;
    bool m_complete = true;
};

} // namespace tarvel::dialogs
