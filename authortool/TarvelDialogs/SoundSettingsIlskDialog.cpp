/*
 * Lets the user edit a private copy of one set of sound compression settings and writes it back to
 * its owner on OK. The owner is either the stream or event setting of a Publish page, picked by
 * command, or the CSoundSettings of the caller; each constructor fills one of the two. A changed
 * control is stored in panel, CSoundSettings works out what follows from it, and UpdateControls
 * then sets the whole dialog again from the model. The owner changes only in ValidateAndApply, so
 * the handlers never touch it.
 */
#include "TarvelDialogs/SoundSettingsIlskDialog.h"

#include <vector>

#include "Dialogs/CustomControlAdapters.h"
#include "Publish/PubSwfProperties.h"
#include "TarvelDialogs/MediaDialogSupport.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"

namespace tarvel::model {

SoundSettingsIlskDialogModel::SoundSettingsIlskDialogModel(PublishPageSWFModel* page, const CString& command)
    : page(page), command(command)
{
    // Within a constructor this call reaches this class's own Initialize, not one of a derived
    // class. It has to come before InitSoundSetting, so that code and param are already loaded
    // when that runs.
    Initialize();
    InitSoundSetting();
}

// page stays null and command empty here, which is what leads Initialize and ValidateAndApply into
// the library branch.
SoundSettingsIlskDialogModel::SoundSettingsIlskDialogModel(CSoundSettings* target) : target(target)
{
    Initialize();
    InitSoundSetting();
}

void SoundSettingsIlskDialogModel::Initialize()
{
    // The base defaults go in first. They stay as they are when the page has no properties or the
    // command is neither of the two names.
    CSoundSettings::Initialize();
    if (page) {
        if (CPubSwfProperties* properties = page->GetProperties()) {
            // The profile keeps the rate code less one: a stored -1 with a
            // format up to 5 reads as 0, Disable.
            if (command == u"SetEvent") {
                code = properties->eventCompress;
                // The one added here is taken off again in ValidateAndApply: a stored 2 is edited
                // as param 3, and param 3 is stored as 2.
                param = properties->eventFormat + 1;
                publishMode = publishEvent = true;
            } else if (command == u"SetStream") {
                code = properties->streamCompress;
                param = properties->streamFormat + 1;
                publishMode = publishStream = true;
            }
        }
        return;
    }
    // Just these six values come from the caller. They are copies, so the dialog can change them
    // freely and Cancel has nothing to put back.
    if (target) {
        code = target->code;
        param = target->param;
        publishMode = target->publishMode;
        copyValues = target->copyValues;
        isMp3Source = target->isMp3Source;
        useImportedMp3 = target->useImportedMp3;
    }
}

// Returns false only for the publish use, when there is no page or it has no properties; nothing
// has been written to the page by then. With neither a known command nor a target it returns true
// and writes nothing.
bool SoundSettingsIlskDialogModel::ValidateAndApply()
{
    const bool event = command == u"SetEvent";
    if (event || command == u"SetStream") {
        // Has to run before info is copied into the page's text below.
        UpdateInfo();
        CPubSwfProperties* properties = page ? page->GetProperties() : nullptr;
        if (!properties)
            return false;
        (event ? properties->eventCompress : properties->streamCompress) = code;
        (event ? properties->eventFormat : properties->streamFormat) = param - 1;
        (event ? page->m_eventSoundText : page->m_streamSoundText) = info;
        // The flag is added to those already set, so a change marked earlier for the other sound
        // setting stays marked.
        page->m_valueChanges |= event ? PublishPageSWFModel::kEventSound : PublishPageSWFModel::kStreamSound;
        return true;
    }
    if (target) {
        UpdateInfo();
        // Only the codes and the MP3 flag go back. The caller's publishMode, copyValues and
        // isMp3Source were read in Initialize but are left alone.
        target->code = code;
        target->param = param;
        target->useImportedMp3 = useImportedMp3;
    }
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// A null popup is passed over, so callers need not test each control.
void SelectItem(UI_Popup* popup, int index)
{
    if (popup)
        popup->SetValue(index);
}

} // namespace

// The model is held by plain pointer and not owned: it must outlive the dialog.
SoundSettingsIlskDialog::SoundSettingsIlskDialog(model::SoundSettingsIlskDialogModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

SoundSettingsIlskDialog::~SoundSettingsIlskDialog() = default;

void SoundSettingsIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    // Ties the layout's kesto_checkbox elements to the adapter that makes them; try_emplace leaves
    // an entry already in the map as it is.
    map.try_emplace("kesto_checkbox", custom_controls::UI_Checkbox_KestoAdapterFactory);
}

void SoundSettingsIlskDialog::InitControls()
{
    m_documentMp3 = GetNode<UI_Checkbox>("ID_SoundSettings_DocumentMp3");
    m_use8k = GetNode<UI_Checkbox_Kesto>("ID_SoundSettings_Use8kSampleRate");
    m_stereoToMono = GetNode<UI_Checkbox>("ID_SoundSettings_StereoToMono");
    m_compression = GetNode<UI_Popup>("ID_SoundSettings_Compression");
    m_mp3Rate = GetNode<UI_Popup>("ID_SoundSettings_Mp3Rate");
    m_mp3Quality = GetNode<UI_Popup>("ID_SoundSettings_Mp3Quality");
    m_sampleRate = GetNode<UI_Popup>("ID_SoundSettings_SampleRate");
    m_adpcmBits = GetNode<UI_Popup>("ID_SoundSettings_AdpcmBits");
    m_preprocessing = GetNode<UI_View>("ID_SoundSettings_Preprocessing");
    m_compressionLabel = GetNode<UI_StaticText>("ID_SoundSettings_Compression_label");
    m_mp3RateLabel = GetNode<UI_StaticText>("ID_SoundSettings_Mp3Rate_label");
    m_mp3QualityLabel = GetNode<UI_StaticText>("ID_SoundSettings_Mp3Quality_label");
    m_sampleRateLabel = GetNode<UI_StaticText>("ID_SoundSettings_SampleRate_label");
    m_adpcmBitsLabel = GetNode<UI_StaticText>("ID_SoundSettings_AdpcmBits_label");
    // In publish mode the first choice reads Disable. The items are copied out, the first is
    // replaced and the list is filled again in the same order, so the indexes held in panel still
    // fit. An empty popup is left out because items[0] would not exist.
    if (m_model->publishMode && m_compression && !m_compression->GetItems().empty()) {
        std::vector<std::u16string> items = m_compression->GetItems();
        items[0] = LoadLocalizedText("$$$/IDS_DISABLE=Disable");
        m_compression->RemoveAllItems();
        for (std::u16string& item : items)
            m_compression->AddItem(std::move(item));
    }
    // Comes after the list is rebuilt, because it selects an item by index and reads the chosen
    // item's text.
    UpdateControls();
}

// Carries the model into the controls: first values, then the chosen texts back into the model,
// then visibility and enabling. Every handler that changes a setting ends here, since one choice
// can change which other controls apply.
void SoundSettingsIlskDialog::UpdateControls()
{
    CSoundSettings& s = *m_model;
    if (m_documentMp3)
        m_documentMp3->SetValue(s.panel[CSoundSettings::kDocumentMp3] != 0 ? 1 : 0);
    if (m_stereoToMono)
        m_stereoToMono->SetValue(s.panel[CSoundSettings::kStereoToMono] != 0 ? 1 : 0);
    SelectItem(m_compression.get(), s.panel[CSoundSettings::kCompression]);
    SelectItem(m_mp3Rate.get(), s.panel[CSoundSettings::kMp3Rate]);
    SelectItem(m_mp3Quality.get(), s.panel[CSoundSettings::kMp3Quality]);
    SelectItem(m_sampleRate.get(), s.panel[CSoundSettings::kSampleRate]);
    SelectItem(m_adpcmBits.get(), s.panel[CSoundSettings::kAdpcmBits]);
    // The texts are read back only after the selections above, so that they belong to the choices
    // now shown.
    s.kindText = mediatexts::ChosenItemText(m_compression.get());
    s.mp3QualityText = mediatexts::ChosenItemText(m_mp3Quality.get());
    s.sampleRateText = mediatexts::ChosenItemText(m_sampleRate.get());
    s.adpcmBitsText = mediatexts::ChosenItemText(m_adpcmBits.get());
    s.mp3RateText = mediatexts::ChosenItemText(m_mp3Rate.get());
    // Mind the names: the model's enabled array decides whether a control is shown, and its
    // changeable array whether it can be used. A control with enabled set and changeable clear is
    // visible but greyed.
    const bool* shown = s.enabled;
    const bool* enabled = s.changeable;
    mediatexts::ShowControl(m_stereoToMono.get(), shown[CSoundSettings::kStereoToMono]);
    mediatexts::ShowControl(m_documentMp3.get(), shown[CSoundSettings::kDocumentMp3]);
    mediatexts::ShowControl(m_compression.get(), shown[CSoundSettings::kCompression]);
    mediatexts::ShowControl(m_adpcmBits.get(), shown[CSoundSettings::kAdpcmBits]);
    mediatexts::ShowControl(m_sampleRate.get(), shown[CSoundSettings::kSampleRate]);
    mediatexts::ShowControl(m_mp3Rate.get(), shown[CSoundSettings::kMp3Rate]);
    mediatexts::ShowControl(m_mp3Quality.get(), shown[CSoundSettings::kMp3Quality]);
    // The preprocessing view has no entry of its own and follows the stereo to mono checkbox. The
    // labels likewise follow their popups.
    mediatexts::ShowControl(m_preprocessing.get(), shown[CSoundSettings::kStereoToMono]);
    mediatexts::ShowControl(m_compressionLabel.get(), shown[CSoundSettings::kCompression]);
    mediatexts::ShowControl(m_adpcmBitsLabel.get(), shown[CSoundSettings::kAdpcmBits]);
    mediatexts::ShowControl(m_sampleRateLabel.get(), shown[CSoundSettings::kSampleRate]);
    mediatexts::ShowControl(m_mp3RateLabel.get(), shown[CSoundSettings::kMp3Rate]);
    mediatexts::ShowControl(m_mp3QualityLabel.get(), shown[CSoundSettings::kMp3Quality]);
    mediatexts::EnableControl(m_stereoToMono.get(), enabled[CSoundSettings::kStereoToMono]);
    mediatexts::EnableControl(m_documentMp3.get(), enabled[CSoundSettings::kDocumentMp3]);
    mediatexts::EnableControl(m_compression.get(), enabled[CSoundSettings::kCompression]);
    mediatexts::EnableControl(m_adpcmBits.get(), enabled[CSoundSettings::kAdpcmBits]);
    mediatexts::EnableControl(m_sampleRate.get(), enabled[CSoundSettings::kSampleRate]);
    mediatexts::EnableControl(m_mp3Rate.get(), enabled[CSoundSettings::kMp3Rate]);
    mediatexts::EnableControl(m_mp3Quality.get(), enabled[CSoundSettings::kMp3Quality]);
    mediatexts::ShowControl(m_use8k.get(), false);
}

// Needs the pointers that InitControls fills, so it must run after it. The handlers capture this
// and are valid only while the dialog lives.
void SoundSettingsIlskDialog::ConnectControls()
{
    using mediatexts::Connect;
    Connect(m_compression, [this] { OnCompressionChanged(); });
    Connect(m_use8k, [this] { OnUse8kHzSampleRateChanged(); });
    Connect(m_stereoToMono, [this] { OnStereoToMonoChanged(); });
    Connect(m_mp3Rate, [this] { OnBitRateChanged(); });
    Connect(m_mp3Quality, [this] { OnQualityChanged(); });
    Connect(m_sampleRate, [this] { OnSampleRateChanged(); });
    Connect(m_adpcmBits, [this] { OnAdpcmBitsChanged(); });
    Connect(m_documentMp3, [this] { OnDocumentMp3Changed(); });
}

void SoundSettingsIlskDialog::OnCompressionChanged()
{
    m_model->panel[CSoundSettings::kCompression] = static_cast<int>(m_compression->GetValue());
    m_model->OnSelchangeCompression();
    UpdateControls();
}

void SoundSettingsIlskDialog::OnUse8kHzSampleRateChanged() {}

void SoundSettingsIlskDialog::OnStereoToMonoChanged()
{
    // Whatever non-zero value the checkbox reports is stored as 1.
    m_model->panel[CSoundSettings::kStereoToMono] = m_stereoToMono->GetValue() != 0 ? 1 : 0;
    m_model->OnSettingChanges();
    UpdateControls();
}

void SoundSettingsIlskDialog::OnBitRateChanged()
{
    m_model->panel[CSoundSettings::kMp3Rate] = static_cast<int>(m_mp3Rate->GetValue());
    m_model->OnSettingChanges();
    UpdateControls();
}

void SoundSettingsIlskDialog::OnQualityChanged()
{
    m_model->panel[CSoundSettings::kMp3Quality] = static_cast<int>(m_mp3Quality->GetValue());
    m_model->OnSettingChanges();
    UpdateControls();
}

void SoundSettingsIlskDialog::OnSampleRateChanged()
{
    m_model->panel[CSoundSettings::kSampleRate] = static_cast<int>(m_sampleRate->GetValue());
    m_model->OnSettingChanges();
    UpdateControls();
}

void SoundSettingsIlskDialog::OnAdpcmBitsChanged()
{
    m_model->panel[CSoundSettings::kAdpcmBits] = static_cast<int>(m_adpcmBits->GetValue());
    m_model->OnSettingChanges();
    UpdateControls();
}

void SoundSettingsIlskDialog::OnDocumentMp3Changed()
{
    const bool on = m_documentMp3->GetValue() != 0;
    m_model->panel[CSoundSettings::kDocumentMp3] = on ? 1 : 0;
    // The choice is kept twice: panel drives the display, while useImportedMp3 is the value that
    // ValidateAndApply hands back to the caller. Both are set before the compression logic runs.
    m_model->useImportedMp3 = on;
    m_model->OnSelchangeCompression();
    UpdateControls();
}

void DoSoundSettingsIlskDialog(model::PublishPageSWFModel* page, const CString& command)
{
    auto model = std::make_unique<model::SoundSettingsIlskDialogModel>(page, command);
    auto dialog = std::make_unique<SoundSettingsIlskDialog>(model.get());
    // The response is not needed here, because ValidateAndApply has already written an accepted
    // setting into the page.
    dialog->Launch(u"SoundSettings", u"", nullptr);
    // The dialog goes before the model, to which it holds a plain pointer.
    dialog.reset();
    model.reset();
}

int DoSoundSettingsIlskDialog(CSoundSettings* settings)
{
    auto model = std::make_unique<model::SoundSettingsIlskDialogModel>(settings);
    auto dialog = std::make_unique<SoundSettingsIlskDialog>(model.get());
    dialog->Launch(u"SoundSettings", u"", nullptr);
    const int response = dialog->GetResponse();
    dialog.reset();
    model.reset();
    // Any response other than 1 is reported as 2, so a response of 0 also counts as not accepted.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
