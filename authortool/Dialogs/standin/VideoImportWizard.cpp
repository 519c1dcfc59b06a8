#include "Dialogs/standin/VideoImportWizard.h"

#include "ImportExport/VideoImport.h"
#include "ObjectStore/PicFrameAutoExpand.h"
#include "ObjectStore/standin/WizardDataCollection.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

std::string Key(const char16_t* key)
{
    return CString(key).ToUtf8();
}

} // namespace

VideoImportWizardModel::VideoImportWizardModel(CSketchDoc* document, const CString& path, bool toStage)
    : DialogModel(document), m_path(path), m_placeOnStage(toStage)
{
}

bool VideoImportWizardModel::ValidateAndApply()
{
    return !m_path.IsEmpty() && SketchUtilities::FileExists(m_path);
}

void VideoImportWizardModel::WriteAnswers(CWizardDataCollection& answers) const
{
    using Set = CVideoImport::SetStr;
    answers.ReplaceNumber(Key(Set::selectSourceType), 0);
    answers.ReplaceString(Key(Set::selectFilePath), m_path.ToUtf8());
    answers.ReplaceNumber(Key(Set::deployMethod),
                          m_deployment == kMobileDevice ? CVideoImport::kDeployMobileDevice : CVideoImport::kDeployEmbed);
    answers.ReplaceNumber(Key(Set::importInto), m_importInto);
    answers.ReplaceNumber(Key(Set::audioTrack), m_audioTrack);
    answers.ReplaceNumber(Key(Set::placeOnStage), m_placeOnStage ? 1 : 0);
    answers.ReplaceNumber(Key(Set::expandTimeline), m_expandTimeline ? 1 : 0);
    CString folder, name, extension;
    GetFileNameComponents(m_path.GetString(), folder, name, extension);
    CWizardDataCollection& clip = answers.AddCollection(Key(Set::clipItem));
    clip.ReplaceString(Key(Set::clipName), name.ToUtf8());
    clip.ReplaceNumber(Key(Set::clipInPoint), 0);
    clip.ReplaceNumber(Key(Set::clipOutPoint), 0);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void VideoImportWizardIlskDialog::InitControls()
{
    m_source = GetNode<UI_TextEdit>("UI_SOURCE");
    m_importInto = GetNode<UI_Popup>("UI_IMPORT_INTO");
    m_audio = GetNode<UI_Popup>("UI_AUDIO");
    m_place = GetNode<UI_Checkbox>("UI_PLACE");
    m_deploy = GetNode<UI_Popup>("UI_DEPLOY");
    m_expand = GetNode<UI_Checkbox>("UI_EXPAND");
    if (m_deploy)
        m_deploy->SetValue(m_model->m_deployment);
    if (m_expand)
        m_expand->SetValue(m_model->m_expandTimeline ? 1.0 : 0.0);
    EnableEmbeddingControls();
    if (m_source)
        utils::SetStringValue(*m_source, m_model->m_path);
    if (m_importInto)
        m_importInto->SetValue(m_model->m_importInto);
    if (m_audio)
        m_audio->SetValue(m_model->m_audioTrack);
    if (m_place)
        m_place->SetValue(m_model->m_placeOnStage ? 1.0 : 0.0);
}

void VideoImportWizardIlskDialog::EnableEmbeddingControls()
{
    // A bundled file is neither a symbol nor placed: only embedding uses them.
    const bool embed = m_model->m_deployment == model::VideoImportWizardModel::kEmbed;
    for (UI_View* control : {static_cast<UI_View*>(m_importInto.get()), static_cast<UI_View*>(m_audio.get()),
                             static_cast<UI_View*>(m_place.get()), static_cast<UI_View*>(m_expand.get())})
        if (control)
            control->SetEnabled(embed);
}

void VideoImportWizardIlskDialog::ConnectControls()
{
    if (m_source)
        m_source->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_source, m_model->m_path); });
    if (m_importInto)
        m_importInto->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_importInto = static_cast<int>(m_importInto->GetValue() + 0.5); });
    if (m_audio)
        m_audio->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_audioTrack = static_cast<int>(m_audio->GetValue() + 0.5); });
    if (m_place)
        m_place->NotifyWhenChanged([this](UI_ControlChangedMessage*) { m_model->m_placeOnStage = m_place->GetValue() >= 0.5; });
    if (m_deploy)
        m_deploy->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) {
                m_model->m_deployment = static_cast<int>(m_deploy->GetValue() + 0.5);
                EnableEmbeddingControls();
            });
    if (m_expand)
        m_expand->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_expandTimeline = m_expand->GetValue() >= 0.5; });
}

namespace {

VideoImportWizardAnswerer& Answerer()
{
    static VideoImportWizardAnswerer answerer;
    return answerer;
}

} // namespace

VideoImportWizardAnswerer SetVideoImportWizardAnswerer(VideoImportWizardAnswerer answerer)
{
    VideoImportWizardAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

int DoVideoImportWizardDialog(CSketchDoc* document, const CString& path, bool toStage, CWizardDataCollection& answers,
                              CString& outputPath)
{
    CString source = path;
    if (source.IsEmpty()) {
        using namespace nubraui::dialogs;
        FileDialogRequest request;
        request.title = LoadLocalizedText("$$$/VideoImport/Title=Import Video");
        request.filters = {FileFilter{LoadLocalizedText("$$$/IDS_IMPORT_FORMAT_FLV=Video (*.flv)"), u"flv"},
                           FileFilter{LoadLocalizedText("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)"), u"*"}};
        const FileDialogResult chosen = OS_FileOpenDialog(request);
        if (!chosen.chosen || chosen.paths.empty())
            return 0;
        source = CString(chosen.paths.front());
    }
    auto model = std::make_unique<model::VideoImportWizardModel>(document, source, toStage);
    int response = 0;
    if (Answerer()) {
        response = Answerer()(*model);
        if (response == 1 && !model->ValidateAndApply())
            response = 0;
    } else {
        auto dialog = std::make_unique<VideoImportWizardIlskDialog>(model.get());
        dialog->Launch(u"VideoImportWizard", u"", nullptr);
        response = dialog->GetResponse();
    }
    if (response == 1) {
        model->WriteAnswers(answers);
        outputPath = model->m_path;
    }
    return response;
}

void InstallVideoImportWizard()
{
    CVideoImport::SetWizardProc(&DoVideoImportWizardDialog);
    picframe::SetAddFramesQuestion(&CVideoImport::AddInstanceAlert);
}

} // namespace tarvel::dialogs
