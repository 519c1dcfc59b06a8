/*
 * Edits the compression of a sound, either in a caller's CSoundSettings or in a CMediaSound of the
 * library. Both cases share one dialog class, which works through pointers to the fields of its
 * model. The compression kind and its rate or bits are folded into a single popup index by
 * SoundCompressionChoice and unfolded by ChooseSoundCompression, so a change to one mapping needs
 * the same change in the other. Settings go through InitSoundSetting before their panel values are
 * read.
 */
#include "Library/panel/standin/SoundDialogs.h"

#include <memory>
#include <utility>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/panel/LibraryItemModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"

namespace tarvel::dialogs {

// The index runs: 0 default, 1 raw, 2 to 5 ADPCM by bits, from 6 MP3 by rate, 18 speech.
int SoundCompressionChoice(const CSoundSettings& settings)
{
    const int* panel = settings.panel;
    switch (panel[CSoundSettings::kCompression]) {
    case CSoundSettings::kKindAdpcm: {
        const int bits = panel[CSoundSettings::kAdpcmBits];
        // Stored bits 0 to 3 give 2 to 5. A value outside that range shows as 4, the same entry as
        // bits 2.
        return bits >= 0 && bits <= 3 ? 2 + bits : 4;
    }
    case CSoundSettings::kKindMp3: {
        const int rate = panel[CSoundSettings::kMp3Rate];
        // Rate 3 gives 9; a rate out of range shows as 13, the entry of rate 7.
        return rate >= 0 && rate <= CSoundSettings::kCodeMp3Last - CSoundSettings::kCodeMp3First ? 6 + rate : 13;
    }
    case CSoundSettings::kKindRaw:
        return 1;
    case CSoundSettings::kKindSpeech:
    // Both speech kinds share one entry, so the index alone cannot tell which was stored.
    case CSoundSettings::kKindSpeech8k:
        return 18;
    default:
        return 0;
    }
}

bool ChooseSoundCompression(CSoundSettings& settings, int choice)
{
    // Refused before anything is written, so the settings stay as they were.
    if (choice < 0 || choice >= kSoundCompressionChoices)
        return false;
    int* panel = settings.panel;
    if (choice == 0) {
        panel[CSoundSettings::kCompression] = CSoundSettings::kKindDefault;
    } else if (choice == 1) {
        panel[CSoundSettings::kCompression] = CSoundSettings::kKindRaw;
    } else if (choice <= 5) {
        panel[CSoundSettings::kCompression] = CSoundSettings::kKindAdpcm;
        panel[CSoundSettings::kAdpcmBits] = choice - 2;
    } else if (choice <= 17) {
        panel[CSoundSettings::kCompression] = CSoundSettings::kKindMp3;
        // Choice 9 gives rate 3, the reverse of the mapping above; 6 to 17 cover rates 0 to 11.
        panel[CSoundSettings::kMp3Rate] = choice - 6;
    } else {
        panel[CSoundSettings::kCompression] = CSoundSettings::kKindSpeech;
    }
    // Must follow the panel values, since it acts on the selection just made; SoundPropertiesModel
    // reads code and param after it.
    settings.OnSelchangeCompression();
    return true;
}

} // namespace tarvel::dialogs

namespace tarvel::model {

namespace {

constexpr int kEditSoundProperties = 209;

// The script form of a sound's settings: the panel values of the settings.
SoundSettingsValues SoundDialogsValuesOf(const CSoundSettings& settings, bool keepMP3)
{
    SoundSettingsValues values;
    values.compression = settings.panel[CSoundSettings::kCompression];
    values.adpcmBits = settings.panel[CSoundSettings::kAdpcmBits];
    values.stereoToMono = settings.panel[CSoundSettings::kStereoToMono] != 0;
    values.sampleRate = settings.panel[CSoundSettings::kSampleRate];
    values.mp3BitRate = settings.panel[CSoundSettings::kMp3Rate];
    values.mp3Quality = settings.panel[CSoundSettings::kMp3Quality];
    // Taken from the argument, which already accounts for whether the source is MP3.
    values.documentMp3 = keepMP3 ? 1 : 0;
    return values;
}

} // namespace

SoundSettingsModel::SoundSettingsModel(CSoundSettings* settings) : m_settings(settings)
{
    if (!settings)
        return;
    // Comes first because the choice is worked out from the panel values.
    settings->InitSoundSetting();
    m_choice = dialogs::SoundCompressionChoice(*settings);
    m_useDocumentMP3 = settings->useImportedMp3;
}

bool SoundSettingsModel::ValidateAndApply()
{
    if (!m_settings || m_choice < 0 || m_choice >= dialogs::kSoundCompressionChoices)
        return false;
    // For a source that is not MP3 the flag becomes false, whatever the disabled box held.
    m_settings->useImportedMp3 = m_settings->isMp3Source && m_useDocumentMP3;
    return dialogs::ChooseSoundCompression(*m_settings, m_choice);
}

SoundPropertiesModel::SoundPropertiesModel(CSketchDoc* document, CMediaSound* sound)
    : DialogModel(document), m_sound(sound)
{
    if (!sound)
        return;
    sound->GetNameForLibrary(m_name);
    // The stored pair goes in as both current and default values, before InitSoundSetting runs on
    // it.
    m_settings.code = m_settings.defaultCode = sound->exportCompression;
    m_settings.param = m_settings.defaultParam = sound->exportOptions;
    m_settings.isMp3Source = sound->sound.CompressFormat() == soundformat::kMP3;
    m_settings.useImportedMp3 = sound->useImportedMP3Quality;
    m_settings.InitSoundSetting();
    // The opening index is kept so that OK can tell a real choice from one merely shown.
    m_initialChoice = m_choice = dialogs::SoundCompressionChoice(m_settings);
    m_useDocumentMP3 = sound->useImportedMP3Quality;
}

bool SoundPropertiesModel::ValidateAndApply()
{
    if (!m_sound || !m_document || m_choice < 0 || m_choice >= dialogs::kSoundCompressionChoices)
        return false;
    CString current;
    m_sound->GetNameForLibrary(current);
    // The rename happens outside the transaction below and stays even if that one is aborted. A
    // refused name returns before any setting changes.
    if (!(m_name == current) &&
        LibraryItemModel::SetLibraryItemName(m_document, m_sound, m_name) != LibraryItemModel::kRenamed)
        return false;
    const bool keepMP3 = m_settings.isMp3Source && m_useDocumentMP3;
    // An unchanged choice keeps the pair as it is stored.
    int32_t compression = m_sound->exportCompression;
    int32_t format = m_sound->exportOptions;
    // Works on a copy, so m_settings is still as opened if OK fails and is tried again.
    CSoundSettings chosen = m_settings;
    chosen.useImportedMp3 = keepMP3;
    // Going through the index can lose detail: a kKindSpeech8k sound shows as 18, and choosing 18
    // writes kKindSpeech. The pair is therefore rebuilt only when the choice or the MP3 flag
    // differs.
    if (m_choice != m_initialChoice || keepMP3 != m_sound->useImportedMP3Quality) {
        dialogs::ChooseSoundCompression(chosen, m_choice);
        compression = chosen.code;
        format = chosen.param;
    }
    // Nothing but perhaps the name has changed, so no empty step is recorded.
    if (compression == m_sound->exportCompression && format == m_sound->exportOptions &&
        keepMP3 == m_sound->useImportedMP3Quality)
        return true;
    TransactionBlock block(HistoryOf(*m_document).GetUndoContext());
    TransactionDescriptor descriptor(kEditSoundProperties);
    TransactionDescriptor::UpdateSoundPropertiesDescriptor(SoundDialogsValuesOf(chosen, keepMP3), descriptor);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        // Inside the transaction and before the assignments, so that undo gets the old values.
        m_sound->SaveUndo();
        m_sound->exportCompression = compression;
        m_sound->exportOptions = format;
        m_sound->useImportedMP3Quality = keepMP3;
    } catch (...) {
        // Closes the transaction that was begun; false then keeps the dialog open.
        block.AbortTransaction(nullptr);
        return false;
    }
    block.EndTransaction();
    DocumentOf(*m_document).SetModifiedFlag(true);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

SoundSettingsAnswer& SoundDialogsSettingsAnswer()
{
    static SoundSettingsAnswer answer;
    return answer;
}

// Runs a dialog over its model; its response.
int SoundDialogsRun(std::unique_ptr<model::DialogModel> model, std::unique_ptr<SoundCompressionIlskDialog> dialog,
                    const char16_t* layout)
{
    // Launch has finished by the time the response is read, so both objects can go right after.
    dialog->Launch(layout, u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace

void SoundCompressionIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_compression = GetNode<UI_Popup>("UI_COMPRESSION");
    m_useImported = GetNode<UI_Checkbox>("UI_USE_IMPORTED_MP3");
    // The name pointer is null for plain sound settings, which have no name to edit.
    if (m_name && m_nameValue)
        utils::SetStringValue(*m_name, *m_nameValue);
    if (m_compression)
        m_compression->SetValue(static_cast<double>(*m_choiceValue));
    if (m_useImported) {
        m_useImported->SetValue(*m_mp3Value ? 1.0 : 0.0);
        // The box can be used only when the sound itself is MP3.
        m_useImported->SetEnabled(m_sourceIsMP3);
    }
}

void SoundCompressionIlskDialog::ConnectControls()
{
    if (m_name && m_nameValue)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, *m_nameValue); });
    // The popup delivers a double; adding 0.5 before the cut rounds it, so 2.9999 becomes 3 and
    // not 2.
    if (m_compression)
        m_compression->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { *m_choiceValue = static_cast<int>(m_compression->GetValue() + 0.5); });
    if (m_useImported)
        m_useImported->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { *m_mp3Value = m_useImported->GetValue() >= 0.5; });
}

int DoSoundSettingsIlskDialog(CSoundSettings* settings)
{
    if (!settings)
        return 2;
    // An installed answer replaces the dialog entirely: no model is made, and InitSoundSetting is
    // not run here.
    if (SoundDialogsSettingsAnswer())
        return SoundDialogsSettingsAnswer()(settings);
    auto model = std::make_unique<model::SoundSettingsModel>(settings);
    // The dialog keeps addresses of the model's fields. They stay valid when the unique_ptr is
    // moved, as the model itself does not move.
    auto dialog = std::make_unique<SoundCompressionIlskDialog>(model.get(), nullptr, &model->m_choice,
                                                               &model->m_useDocumentMP3, settings->isMp3Source);
    return SoundDialogsRun(std::move(model), std::move(dialog), u"SoundSettings");
}

int DoSoundPropertiesDialog(CSketchDoc* document, CMediaSound* sound)
{
    // Answers 2, as the settings dialog does when it has nothing to edit.
    if (!document || !sound)
        return 2;
    auto model = std::make_unique<model::SoundPropertiesModel>(document, sound);
    auto dialog = std::make_unique<SoundCompressionIlskDialog>(model.get(), &model->m_name, &model->m_choice,
                                                               &model->m_useDocumentMP3,
                                                               sound->sound.CompressFormat() == soundformat::kMP3);
    return SoundDialogsRun(std::move(model), std::move(dialog), u"SoundProperties");
}

SoundSettingsAnswer SetSoundSettingsAnswer(SoundSettingsAnswer answer)
{
    // Setting an empty answer brings the real dialog back.
    return std::exchange(SoundDialogsSettingsAnswer(), std::move(answer));
}

} // namespace tarvel::dialogs
