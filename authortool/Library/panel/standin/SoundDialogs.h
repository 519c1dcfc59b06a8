// The sound dialogs of the library until their own exist: the sound
// properties dialog (name, export compression, the imported MP3 quality) on
// the layout "SoundProperties", and the export settings dialog for one or
// more sounds on the layout "SoundSettings". The compression is one choice
// of the item's export kinds: the document's setting, raw, ADPCM of 2 to 5
// bits, MP3 of 8 to 160 kbit/s, or speech.
#pragma once

#include <cstdint>
#include <functional>

#include "Dialogs/TarvelIlskDialog.h"

class CMediaSound;

// The export compression of sounds as a dialog edits it: the two values a
// sound item keeps (its compression kind, -1 for the document's, and its
// format code), whether the one sound's data is MP3 and whether its
// imported MP3 quality is kept, and whether the settings are the publish
// settings' stream or event sound rather than items'.
class CSoundSettings {
public:
    int32_t compression = 0;
    int32_t format = 0;
    bool sourceIsMP3 = false;
    bool useDocumentMP3 = false;
    bool publishStream = false;
    bool publishEvent = false;

    // The popup's choices: 0 the document's, 1 raw, 2 to 5 ADPCM bits, 6 to
    // 17 the MP3 bit rates, 18 speech; a kind's choice and back.
    static int ChoiceOfCompression(int32_t compression);
    static int32_t CompressionOfChoice(int choice);
    static constexpr int kChoiceCount = 19;
};

namespace tarvel::model {

class SoundSettingsModel : public DialogModel {
public:
    explicit SoundSettingsModel(CSoundSettings* settings);
    // Writes the choice back into the record; false for a choice out of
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
