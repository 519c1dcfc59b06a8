// The sound dialogs of the library until their own exist: the sound
// properties dialog (name, export compression, the imported MP3 quality) on
// the layout "SoundProperties", and the export settings dialog for one or
// more sounds on the layout "SoundSettings". The compression is one choice
// of the item's export kinds: the document's setting, raw, ADPCM of 2 to 5
// bits, MP3 of 8 to 160 kbit/s, or speech; CSoundSettings turns it into
// the item's pair.
#pragma once

#include <cstdint>
#include <functional>

#include "Dialogs/TarvelIlskDialog.h"
#include "ImportExport/SoundSettings.h"

class CMediaSound;

namespace tarvel::dialogs {

// The compression popup's choices: 0 the default (the document's setting),
// 1 raw, 2 to 5 ADPCM of 2 to 5 bits, 6 to 17 the MP3 bit rates, 18 speech.
constexpr int kSoundCompressionChoices = 19;
// The choice of the settings' panel values (after InitSoundSetting).
int SoundCompressionChoice(const CSoundSettings& settings);
// Puts a choice into the panel values and encodes the pair; false (nothing
// changed) for a choice out of range.
bool ChooseSoundCompression(CSoundSettings& settings, int choice);

} // namespace tarvel::dialogs

namespace tarvel::model {

class SoundSettingsModel : public DialogModel {
public:
    // Decodes the record's pair.
    explicit SoundSettingsModel(CSoundSettings* settings);
    // Encodes the choice into the record's pair; false for a choice out of
    // range.
    bool ValidateAndApply() override;

    int m_choice = 0;
    bool m_useDocumentMP3 = false;

private:
    CSoundSettings* m_settings;
};

// A sound item's name and export compression. OK with a taken or unusable
// name reports it and the dialog stays; a new name is one "Rename Library
// Item" step and changed settings one "Sound Properties" step (none when
// nothing changed).
class SoundPropertiesModel : public DialogModel {
public:
    SoundPropertiesModel(CSketchDoc* document, CMediaSound* sound);
    bool ValidateAndApply() override;

    CString m_name;
    int m_choice = 0;
    bool m_useDocumentMP3 = false;

private:
    CMediaSound* m_sound;
    // The sound's pair as it was.
    CSoundSettings m_settings;
    int m_initialChoice = 0;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// Both dialogs: a compression popup, the imported-MP3 check box (for a
// source that is MP3) and, for the properties, the name.
class SoundCompressionIlskDialog : public TarvelIlskDialog {
public:
    SoundCompressionIlskDialog(model::DialogModel* model, CString* name, int* choice, bool* useDocumentMP3, bool sourceIsMP3)
        : TarvelIlskDialog(model), m_nameValue(name), m_choiceValue(choice), m_mp3Value(useDocumentMP3),
          m_sourceIsMP3(sourceIsMP3)
    {
    }
    void InitControls() override;
    void ConnectControls() override;

private:
    CString* m_nameValue;
    int* m_choiceValue;
    bool* m_mp3Value;
    bool m_sourceIsMP3;
    nubraui::controls::UI_TextEditP m_name;
    std::shared_ptr<nubraui::controls::UI_Popup> m_compression;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_useImported;
};

// 1 when it closed with OK (the record then holds the choice), 2 otherwise.
int DoSoundSettingsIlskDialog(CSoundSettings* settings);
// 1 when it closed with OK, 2 when cancelled or without a sound.
int DoSoundPropertiesDialog(CSketchDoc* document, CMediaSound* sound);

// What the export settings dialog answers (empty: the dialog runs); the
// answer it replaces.
using SoundSettingsAnswer = std::function<int(CSoundSettings*)>;
SoundSettingsAnswer SetSoundSettingsAnswer(SoundSettingsAnswer answer);

} // namespace tarvel::dialogs
