#include "Library/panel/standin/SoundDialogs.h"

#include <memory>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/panel/LibraryItemModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"

int CSoundSettings::ChoiceOfCompression(int32_t compression)
{
    if (compression < 0 || compression > CMediaSound::kSpeech || compression == 1)
        return 0;
    return compression == CMediaSound::kRaw ? 1 : compression;
}

int32_t CSoundSettings::CompressionOfChoice(int choice)
{
    if (choice <= 0 || choice >= kChoiceCount)
        return CMediaSound::kDefault;
    return choice == 1 ? CMediaSound::kRaw : choice;
}

namespace tarvel::model {

namespace {

constexpr int kEditSoundProperties = 209;

// The script form of a sound's settings: the kind's name and its values.
SoundSettingsValues SoundDialogsValuesOf(int32_t kind, int32_t format, bool keepMP3)
{
    SoundSettingsValues values;
    if (kind < 0) {
        values.compression = 0;
    } else if (kind >= CMediaSound::kADPCM2 && kind <= CMediaSound::kADPCM5) {
        values.compression = 1;
        values.adpcmBits = kind - CMediaSound::kADPCM2;
    } else if (kind >= CMediaSound::kMP3First && kind <= CMediaSound::kMP3Last) {
        values.compression = 2;
        values.mp3BitRate = kind - CMediaSound::kMP3First;
    } else if (kind == CMediaSound::kSpeech) {
        values.compression = 4;
    } else {
        values.compression = 3;
    }
    if (format >= 0)
        values.sampleRate = (format >> 2) & 3;
    values.documentMp3 = keepMP3 ? 1 : 0;
    return values;
}

} // namespace

SoundSettingsModel::SoundSettingsModel(CSoundSettings* settings) : m_settings(settings)
{
    if (!settings)
        return;
    m_choice = CSoundSettings::ChoiceOfCompression(settings->compression);
    m_useDocumentMP3 = settings->useDocumentMP3;
}

bool SoundSettingsModel::ValidateAndApply()
{
    if (!m_settings || m_choice < 0 || m_choice >= CSoundSettings::kChoiceCount)
        return false;
    m_settings->compression = CSoundSettings::CompressionOfChoice(m_choice);
    if (m_settings->compression == CMediaSound::kDefault)
        m_settings->format = -1;
    m_settings->useDocumentMP3 = m_settings->sourceIsMP3 && m_useDocumentMP3;
    return true;
}

SoundPropertiesModel::SoundPropertiesModel(CSketchDoc* document, CMediaSound* sound)
    : DialogModel(document), m_sound(sound)
{
    if (!sound)
        return;
    sound->GetNameForLibrary(m_name);
    m_choice = CSoundSettings::ChoiceOfCompression(sound->exportCompression);
    m_useDocumentMP3 = sound->useImportedMP3Quality;
}

bool SoundPropertiesModel::ValidateAndApply()
{
    if (!m_sound || !m_document || m_choice < 0 || m_choice >= CSoundSettings::kChoiceCount)
        return false;
    CString current;
    m_sound->GetNameForLibrary(current);
    if (!(m_name == current) &&
        LibraryItemModel::SetLibraryItemName(m_document, m_sound, m_name) != LibraryItemModel::kRenamed)
        return false;
    const int32_t compression = CSoundSettings::CompressionOfChoice(m_choice);
    const bool keepMP3 = m_sound->sound.CompressFormat() == soundformat::kMP3 && m_useDocumentMP3;
    if (compression == m_sound->exportCompression && keepMP3 == m_sound->useImportedMP3Quality)
        return true;
    TransactionBlock block(m_document->GetUndoContext());
    const int32_t format = compression == CMediaSound::kDefault ? -1 : m_sound->exportOptions;
    TransactionDescriptor descriptor(kEditSoundProperties);
    TransactionDescriptor::UpdateSoundPropertiesDescriptor(SoundDialogsValuesOf(compression, format, keepMP3),
                                                           descriptor);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        m_sound->SaveUndo();
        m_sound->exportCompression = compression;
        m_sound->exportOptions = format;
        m_sound->useImportedMP3Quality = keepMP3;
    } catch (...) {
        block.AbortTransaction(nullptr);
        return false;
    }
    block.EndTransaction();
    m_document->SetModifiedFlag(true);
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
    if (m_name && m_nameValue)
        utils::SetStringValue(*m_name, *m_nameValue);
    if (m_compression)
        m_compression->SetValue(static_cast<double>(*m_choiceValue));
    if (m_useImported) {
        m_useImported->SetValue(*m_mp3Value ? 1.0 : 0.0);
        m_useImported->SetEnabled(m_sourceIsMP3);
    }
}

void SoundCompressionIlskDialog::ConnectControls()
{
    if (m_name && m_nameValue)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, *m_nameValue); });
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
    if (SoundDialogsSettingsAnswer())
        return SoundDialogsSettingsAnswer()(settings);
    auto model = std::make_unique<model::SoundSettingsModel>(settings);
    auto dialog = std::make_unique<SoundCompressionIlskDialog>(model.get(), nullptr, &model->m_choice,
                                                               &model->m_useDocumentMP3, settings->sourceIsMP3);
    return SoundDialogsRun(std::move(model), std::move(dialog), u"SoundSettings");
}

int DoSoundPropertiesDialog(CSketchDoc* document, CMediaSound* sound)
{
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
    return std::exchange(SoundDialogsSettingsAnswer(), std::move(answer));
}

} // namespace tarvel::dialogs
