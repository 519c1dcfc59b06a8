#include "Dialogs/standin/VideoImportWizard.h"

#include <cstdlib>

#include "ImportExport/VideoImport.h"
#include "ObjectStore/PicFrameAutoExpand.h"
#include "ObjectStore/standin/WizardDataCollection.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

std::string Key(const char16_t* key)
{
    return CString(key).ToUtf8();
}

std::u16string Lower(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

// A URL the playback component loads: one of its schemes, or relative (no
// colon at all).
bool IsLoadableURL(const CString& url)
{
    const std::u16string_view text = url.View();
    if (text.empty() || text.find_first_of(u" \t\r\n") != std::u16string_view::npos)
        return false;
    const size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos)
        return true;
    const std::u16string scheme = Lower(text.substr(0, colon));
    for (const char16_t* known : {u"rtmp", u"rtmpt", u"rtmps", u"rtmpe", u"rtmpte", u"http", u"https"})
        if (scheme == known)
            return text.size() > colon + 3 && text.substr(colon + 1, 2) == std::u16string_view(u"//");
    return false;
}

bool IsSkinColor(const CString& color)
{
    const std::u16string_view text = color.View();
    if (text.size() != 7 || text[0] != u'#')
        return false;
    for (char16_t c : text.substr(1))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

bool IsSkinAlpha(const CString& alpha)
{
    const std::string text = alpha.ToUtf8();
    if (text.empty() || text.size() > 16)
        return false;
    size_t digits = 0, dots = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++dots;
        else
            return false;
    }
    if (digits == 0 || dots > 1)
        return false;
    const double value = std::strtod(text.c_str(), nullptr);
    return value >= 0 && value <= 1;
}

CString Localized(const char* key)
{
    return CString(LoadLocalizedText(key));
}

} // namespace

VideoImportWizardModel::VideoImportWizardModel(CSketchDoc* document, const CString& path, bool toStage)
    : DialogModel(document), m_path(path), m_placeOnStage(toStage)
{
}

CString VideoImportWizardModel::Problem() const
{
    if (m_deployment == kComponentFromURL) {
        if (!IsLoadableURL(m_url))
            return Localized("$$$/VideoImport/BadURL=Enter the URL of the video: an rtmp, http or https "
                                     "address, or a path relative to the movie.");
    } else if (m_path.IsEmpty() || !SketchUtilities::FileExists(m_path)) {
        return Localized("$$$/VideoImport/NoFile=Choose a video file that exists.");
    }
    if (UsesComponent()) {
        if (!IsSkinColor(m_skinColor))
            return Localized("$$$/VideoImport/BadSkinColor=Enter the skin colour as # and six hexadecimal "
                                     "digits, for example #666666.");
        if (!IsSkinAlpha(m_skinAlpha))
            return Localized("$$$/VideoImport/BadSkinAlpha=Enter the skin alpha as a number from 0 to 1.");
    }
    return CString();
}

bool VideoImportWizardModel::ValidateAndApply()
{
    return m_deployment >= kEmbed && m_deployment <= kComponentFromURL && Problem().IsEmpty();
}

bool VideoImportWizardModel::BrowseForFile()
{
    using namespace nubraui::dialogs;
    FileDialogRequest request;
    request.title = LoadLocalizedText("$$$/VideoImport/Title=Import Video");
    request.filters = {FileFilter{LoadLocalizedText("$$$/IDS_IMPORT_FORMAT_VIDEO=Video (*.flv, *.f4v, *.mp4, *.m4v, "
                                                    "*.mov, *.3gp, *.3g2)"),
                                  u"flv;f4v;mp4;m4v;mov;3gp;3g2"},
                       FileFilter{LoadLocalizedText("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)"), u"*"}};
    const FileDialogResult chosen = OS_FileOpenDialog(request);
    if (!chosen.chosen || chosen.paths.empty())
        return false;
    m_path = CString(chosen.paths.front());
    return true;
}

void VideoImportWizardModel::WriteAnswers(CWizardDataCollection& answers) const
{
    using Set = CVideoImport::SetStr;
    // The source kinds: 1 a local file for the playback component, 2
    // embedded, 3 for mobile devices, 10 a URL (whose method the import
    // takes from the URL itself).
    const int sourceType[] = {2, 3, 1, CVideoImport::kSourceTypeURL};
    const int method[] = {CVideoImport::kDeployEmbed, CVideoImport::kDeployMobileDevice,
                          CVideoImport::kDeployProgressive, CVideoImport::DeployMethodFromURLEx(m_url)};
    const int deployment = m_deployment >= kEmbed && m_deployment <= kComponentFromURL ? m_deployment : kEmbed;
    answers.ReplaceNumber(Key(Set::selectSourceType), sourceType[deployment]);
    answers.ReplaceString(Key(Set::selectFilePath), m_path.ToUtf8());
    answers.ReplaceNumber(Key(Set::deployMethod), method[deployment]);
    if (deployment == kComponentFromURL)
        answers.ReplaceString(Key(Set::selectURLPath), m_url.ToUtf8());
    if (deployment == kComponent || deployment == kComponentFromURL) {
        answers.ReplaceString(Key(Set::componentSkinURL), m_skinURL.ToUtf8());
        answers.ReplaceString(Key(Set::componentSkinColor), m_skinColor.ToUtf8());
        answers.ReplaceString(Key(Set::componentSkinAlpha), m_skinAlpha.ToUtf8());
    }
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
    m_url = GetNode<UI_TextEdit>("UI_URL");
    m_skin = GetNode<UI_TextEdit>("UI_SKIN");
    m_skinColor = GetNode<UI_TextEdit>("UI_SKIN_COLOR");
    m_skinAlpha = GetNode<UI_TextEdit>("UI_SKIN_ALPHA");
    m_browse = GetNode<UI_TextButton>("UI_BROWSE");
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
    if (m_url)
        utils::SetStringValue(*m_url, m_model->m_url);
    if (m_skin)
        utils::SetStringValue(*m_skin, m_model->m_skinURL);
    if (m_skinColor)
        utils::SetStringValue(*m_skinColor, m_model->m_skinColor);
    if (m_skinAlpha)
        utils::SetStringValue(*m_skinAlpha, m_model->m_skinAlpha);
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
    // The skin belongs to the playback component, and a URL source has no
    // file.
    const bool embed = m_model->m_deployment == model::VideoImportWizardModel::kEmbed;
    for (UI_View* control : {static_cast<UI_View*>(m_importInto.get()), static_cast<UI_View*>(m_audio.get()),
                             static_cast<UI_View*>(m_place.get()), static_cast<UI_View*>(m_expand.get())})
        if (control)
            control->SetEnabled(embed);
    const bool component = m_model->UsesComponent();
    for (UI_View* control : {static_cast<UI_View*>(m_skin.get()), static_cast<UI_View*>(m_skinColor.get()),
                             static_cast<UI_View*>(m_skinAlpha.get())})
        if (control)
            control->SetEnabled(component);
    const bool fromURL = m_model->m_deployment == model::VideoImportWizardModel::kComponentFromURL;
    if (m_url)
        m_url->SetEnabled(fromURL);
    if (m_source)
        m_source->SetEnabled(!fromURL);
    if (m_browse)
        m_browse->SetEnabled(!fromURL);
}

void VideoImportWizardIlskDialog::HandleOkButton(bool validated)
{
    if (!validated)
        SketchUtilities::DisplayMessageBox(m_model->Problem().GetString(), alertstyle::kIconWarning, false);
}

void VideoImportWizardIlskDialog::ConnectControls()
{
    if (m_source)
        m_source->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_source, m_model->m_path); });
    if (m_url)
        m_url->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_url, m_model->m_url); });
    if (m_skin)
        m_skin->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_skin, m_model->m_skinURL); });
    if (m_skinColor)
        m_skinColor->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_skinColor, m_model->m_skinColor); });
    if (m_skinAlpha)
        m_skinAlpha->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_skinAlpha, m_model->m_skinAlpha); });
    if (m_browse)
        m_browse->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (m_model->BrowseForFile() && m_source)
                utils::SetStringValue(*m_source, m_model->m_path);
        });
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
    auto model = std::make_unique<model::VideoImportWizardModel>(document, path, toStage);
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
        outputPath = model->m_deployment == model::VideoImportWizardModel::kComponentFromURL ? CString() : model->m_path;
    }
    return response;
}

void InstallVideoImportWizard()
{
    CVideoImport::SetWizardProc(&DoVideoImportWizardDialog);
    picframe::SetAddFramesQuestion(&CVideoImport::AddInstanceAlert);
}

} // namespace tarvel::dialogs
