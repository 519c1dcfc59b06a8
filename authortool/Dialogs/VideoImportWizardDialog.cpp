/*
 * Runs the video import wizard, from the question about encoding a clip first to the result handed
 * back to the caller. The wizard's model owns the route of the data: each page model writes its
 * choices into one shared data collection when it is applied, and the summary page reads them back
 * from there. Pages find their successor by name, so the route depends on the source type chosen
 * on the first page. A clip that must be encoded before it can be embedded is encoded before the
 * dialog opens, and a mark in the collection makes the first page start on embedding it.
 */
#include "Dialogs/VideoImportWizardDialog.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/CustomControlAdapters.h"
#include "ImportExport/ExtSedrin.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/PicFrameAutoExpand.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/WizardDataCollection.h"
#include "Publish/PubFormatsProperties.h"
#include "SketchView/SketchView.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

using Set = CVideoImport::SetStr;

// ----- The wizard's model

VideoImportWizardDialogModel::VideoImportWizardDialogModel(CSketchDoc* document, const char16_t* clipPath, bool flag,
                                                           CWizardDataCollection& data,
                                                           CSedrinVideoImportEncoder& encoder, CString& resultPath)
    : TarvelWizardDialogModel(document), m_data(data), m_encoder(encoder), m_resultPath(resultPath)
{
    // The rate is fixed point with 16 fraction bits, and the shift drops the fraction: 1964114,
    // about 29.97 frames a second, becomes 29.
    if (document)
        m_encoder.SetKSAFrameRate(static_cast<unsigned>(document->GetFrameRate()) >> 16);
    // Done here so that the path is already in the collection when the page models are built and
    // look for it.
    if (clipPath)
        SetClipFilePath(CString(clipPath));
    m_flag = flag;
    Initialize();
}

// Keeps three things in step: the path, its entry in the collection and the clip name made from
// it. A path equal to the present one changes nothing and does not write to the collection.
void VideoImportWizardDialogModel::SetClipFilePath(CString path)
{
    if (path.View() == m_clipFilePath.View())
        return;
    m_clipFilePath = path;
    m_data.ReplaceString(Set::selectFilePath, path, 0);
    // Works on the local copy, after the full path has been stored in both places. What is left of
    // it becomes the clip name.
    GetBaseFileName(path);
    m_clipName = path;
}

// Finds the script version that decides which skins are offered. Without a document it stays 0.
void VideoImportWizardDialogModel::Initialize()
{
    m_scriptVersion = 0;
    if (CSketchDoc* doc = GetDocument()) {
        const int player = doc->GetPublishProfileInt(u"Vector", u"Version", doc->GetKsaVersionOpened());
        // The last argument is the default for a profile that has no script version: a player
        // below 7 gives 1, players 7 and 8 give 2, and 9 or higher gives 3.
        m_scriptVersion =
            doc->GetPublishProfileInt(u"Vector", u"ActionScriptVersion", player < 7 ? 1 : player <= 8 ? 2 : 3);
    }
}

// The caller's result path is filled in only here, so a wizard that is not finished does not hand
// back a path.
void VideoImportWizardDialogModel::OnFinish()
{
    TarvelWizardDialogModel::OnFinish();
    m_resultPath = m_clipFilePath;
}

// ----- The embedding page

VideoImportEmbedPageModel::VideoImportEmbedPageModel(TarvelWizardDialogModel* wizardModel)
    : TarvelWizardPageModel(wizardModel)
{
    Initialize();
}

void VideoImportEmbedPageModel::Initialize()
{
    // An instance cannot go onto a motion tween or pose layer.
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    CPicLayer* layer = view ? view->ActiveLayer() : nullptr;
    // Only a layer known to be of one of the two kinds forbids the stage. Without an application,
    // an active view or a layer the options stay allowed.
    m_stageOptionsAllowed = !(layer && (layer->IsPoseLayer() || layer->IsTweenLayer()));
    if (m_stageOptionsAllowed)
        return;
    // Both options are turned off in the model and in the collection, so a value stored there
    // earlier cannot ask for an instance on this layer.
    m_placeOnStage = false;
    m_expandTimeline = false;
    if (auto* wizard = dynamic_cast<VideoImportWizardDialogModel*>(m_wizardModel)) {
        wizard->GetWizardData().ReplaceNumber(Set::placeOnStage, 0, 0);
        wizard->GetWizardData().ReplaceNumber(Set::expandTimeline, 0, 0);
    }
}

// Writes the embedding choices into the collection and replaces its clip list with a single entry
// for the current clip.
bool VideoImportEmbedPageModel::ValidateAndApply()
{
    auto* wizard = dynamic_cast<VideoImportWizardDialogModel*>(m_wizardModel);
    if (!wizard)
        return false;
    CWizardDataCollection& data = wizard->GetWizardData();
    data.ReplaceNumber(Set::importInto, m_importInto, 0);
    data.ReplaceNumber(Set::placeOnStage, m_placeOnStage ? 1 : 0, 0);
    data.ReplaceNumber(Set::expandTimeline, m_expandTimeline ? 1 : 0, 0);
    data.ReplaceNumber(Set::audioTrack, m_audioTrack, 0);
    // Deleting the first item until none is left empties the list, so applying the page twice,
    // after going back for instance, does not leave two clips.
    while (data.DeleteKey(Set::clipItem, 0)) {
    }
    CWizardDataCollection clip;
    clip.ReplaceString(Set::clipName, wizard->GetClipName(), 0);
    clip.ReplaceNumber(Set::clipInPoint, 0, 0);
    clip.ReplaceNumber(Set::clipOutPoint, 0, 0);
    // The list is empty by now, so the count is 0 and the clip becomes item 0.
    data.ReplaceCollection(Set::clipItem, std::move(clip), static_cast<int>(data.CountKeys(Set::clipItem)));
    return true;
}

// The three options are linked. Turning the stage on also turns on expanding the timeline and the
// audio; turning it off turns both off. The last two arguments are the present states of the other
// boxes, and only a box that differs is changed. For the audio track, 1 means included and 2 means
// left out.
void VideoImportEmbedPageModel::SetPlaceOnStage(bool on, bool expandShown, bool audioShown)
{
    m_placeOnStage = on;
    if (on) {
        if (!expandShown)
            m_expandTimeline = true;
        if (!audioShown)
            m_audioTrack = 1;
    } else {
        if (expandShown)
            m_expandTimeline = false;
        if (audioShown)
            m_audioTrack = 2;
    }
}

// Expanding the timeline needs an instance on the stage, so turning it on turns that on as well.
// Turning it off leaves the instance where it is.
void VideoImportEmbedPageModel::SetExpandTimeline(bool on, bool placeShown)
{
    m_expandTimeline = on;
    if (on && !placeShown)
        m_placeOnStage = true;
}

// Follows the same rule as the timeline: audio brings the instance onto the stage, while leaving
// the audio out does not take it off.
void VideoImportEmbedPageModel::SetIncludeAudio(bool on, bool placeShown)
{
    m_audioTrack = on ? 1 : 2;
    if (on && !placeShown)
        m_placeOnStage = true;
}

// ----- The summary page

namespace {

// These are the schemes for which the source page chooses kDeployAsNuvel, so the two lists have to
// stay alike.
bool IsStreamingScheme(const CString& scheme)
{
    for (const char16_t* known : {u"rtmp", u"rtmpt", u"rtmps", u"rtmpe", u"rtmpte"})
        if (scheme.CompareNoCase(known) == 0)
            return true;
    return false;
}

// The scheme of a URL: the text before its first colon; none without one.
bool SchemeOf(const CString& url, CString& scheme)
{
    const int colon = url.Find(u':');
    if (colon < 0)
        return false;
    scheme = url.Left(colon);
    return true;
}

} // namespace

// Gives the address under which the finished movie will find the video. A URL source is returned
// as it was stored; a file is made relative to the folder of the published SWF when it lies inside
// that folder, and otherwise keeps its full path. No path gives an empty string.
CString VideoImportCompletePageModel::GetContentURL(CSketchDoc* document, CWizardDataCollection* data)
{
    if (CVideoImport::FindInt(data, Set::selectSourceType, 1) == kVideoSourceURL) {
        CString url;
        if (data)
            data->FindString(Set::selectURLPath, url);
        return url;
    }
    CString path;
    if (data)
        data->FindString(Set::selectFilePath, path);
    if (path.IsEmpty())
        return CString();
    CString movie;
    if (document) {
        CPubFormatsProperties formats;
        // The settings have to be loaded for this document before the names are built, and the
        // SWF's name is read only after that.
        formats.Init(document);
        formats.Load();
        formats.BuildCompleteFileNames();
        movie = formats.fileName[CPubFormatsProperties::kSwf];
    }
    const int slash = movie.ReverseFind(u'/');
    // Without a document, or with a movie name that has no folder, there is nothing to be relative
    // to.
    if (slash < 0)
        return path;
    // The folder keeps its closing slash. For "/site/out/a.swf" it is "/site/out/", so
    // "/site/out/clips/v.flv" becomes "clips/v.flv", while "/site/out2/v.flv" does not match and
    // stays whole.
    const std::u16string_view folder = movie.View().substr(0, static_cast<size_t>(slash) + 1);
    if (path.View().substr(0, folder.size()) == folder)
        return CString(path.View().substr(folder.size()));
    return path;
}

// Works out the summary from the collection: the texts, and which notes apply. It has to run on
// each showing, because the author can go back and change the earlier pages.
void VideoImportCompletePageModel::OnShowWindow()
{
    auto* wizard = dynamic_cast<VideoImportWizardDialogModel*>(m_wizardModel);
    if (!wizard)
        return;
    CWizardDataCollection* data = &wizard->GetWizardData();
    const bool onStage = CVideoImport::FindBool(data, Set::placeOnStage, true);
    const bool expand = CVideoImport::FindBool(data, Set::expandTimeline, true);
    const int sourceType = CVideoImport::FindInt(data, Set::selectSourceType, 0);
    const int method = CVideoImport::DeployMethodFromCollectionEx(data);
    const bool urlSource = sourceType == kVideoSourceURL;
    const bool streaming = method == kDeployAsNuvel || method == kDeployAsKestoCom;
    const bool embedded = method == kDeployAsEmbedded;
    // A range test on the enumeration: it covers every method between progressive download and
    // kDeployAsKestoCom, so it depends on the order in which the values are declared.
    const bool component = method >= kDeployAsProgressiveDownload && method <= kDeployAsKestoCom;
    const CString content = GetContentURL(wizard->GetDocument(), data);
    // A local file shows its full path here, even when the movie will refer to it by a relative
    // one.
    m_pathText = !urlSource && !streaming ? wizard->GetClipFilePath() : content;
    const int slash = content.ReverseFind(u'/');
    const CString fileName = slash < 0 ? content : content.Mid(slash + 1);
    CString scheme;
    // A colon anywhere in the content counts as ending a scheme, so a file path that contains one
    // is not treated as relative.
    const bool hasScheme = SchemeOf(content, scheme);
    const bool web = hasScheme && (IsStreamingScheme(scheme) || scheme.CompareNoCase(u"http") == 0 ||
                                   scheme.CompareNoCase(u"https") == 0);
    const bool relative = !content.IsEmpty() && content.View().front() != u'/' && !hasScheme;
    // True for a file that will be played from outside the movie but does not lie in the SWF's
    // folder. "clips/v.flv" is relative and gives false; "/videos/v.flv" gives true and brings up
    // the note about copying the file to the server.
    const bool localAbsolute = !content.IsEmpty() && !web && !relative && component;
    CStringZ deploy, dest;
    deploy.ReplaceInString("$$$/VidimpSedrinCompletePage/Label/Deploy=You will need to copy @0 to the web or Kesto "
                           "Media server when you deploy your Kesto movie.",
                           fileName);
    dest.ReplaceInString("$$$/VidimpSedrinCompletePage/Label/Dest=The video will be located at: (relative paths are "
                         "relative to your .swf)^n @0",
                         content);
    m_deployText = deploy;
    m_destText = dest;
    m_showEncode = true;
    m_showPath = true;
    // The notes on the stage, the timeline and the library apply to embedded video alone. An
    // instance on the stage and one in the library only exclude each other, and the timeline note
    // also needs the stage.
    m_showOnStage = embedded && onStage;
    m_showExpand = embedded && onStage && expand;
    m_showInLibrary = embedded && !onStage;
    m_showDeploy = localAbsolute;
    m_showDest = !embedded && !streaming && !urlSource;
    m_showComponent = component;
    m_showSkin = component;
    m_showFixURL = method == kDeployAsProgressiveDownload && !urlSource;
    m_showHelpWhenDone = CVideoImport::FindBool(data, Set::showHelpWhenDone, false);
}

bool VideoImportCompletePageModel::ValidateAndApply()
{
    auto* wizard = dynamic_cast<VideoImportWizardDialogModel*>(m_wizardModel);
    if (!wizard)
        return false;
    wizard->GetWizardData().ReplaceNumber(Set::showHelpWhenDone, m_showHelpWhenDone ? 1 : 0, 0);
    return true;
}

// ----- The skin page

VideoImportSkinPageModel::VideoImportSkinPageModel(TarvelWizardDialogModel* wizardModel)
    : TarvelWizardPageModel(wizardModel), SelectSkinIlskDialogModel(nullptr)
{
    VideoImportSkinPageModel::Initialize();
}

// Starts from the stored default skin, colour and alpha. The skin is chosen for the script
// version, and the list is built after Init has received both.
void VideoImportSkinPageModel::Initialize()
{
    auto* wizard = dynamic_cast<VideoImportWizardDialogModel*>(m_wizardModel);
    if (!wizard)
        return;
    const int version = wizard->GetScriptVersion();
    m_skinColor = GetDefaultSkinColor();
    m_skinAlpha = GetDefaultSkinAlpha();
    Init(GetDefaultSkinPath(version), version);
    BuildSkinList();
}

// Stores the chosen skin twice: as the default for this script version and in the collection for
// this import.
bool VideoImportSkinPageModel::ValidateAndApply()
{
    auto* wizard = dynamic_cast<VideoImportWizardDialogModel*>(m_wizardModel);
    if (!wizard)
        return false;
    const int version = wizard->GetScriptVersion();
    SetDefaultSkinPath(GetSkinPath(), version);
    // The default colour and alpha change only if the author could really set them, that is with
    // script version 3 or higher and the colour controls enabled. The collection below receives
    // both values in any case.
    if (version >= 3 && m_colorEnabled) {
        SetDefaultSkinColor(m_skinColor);
        SetDefaultSkinAlpha(m_skinAlpha);
    }
    CWizardDataCollection& data = wizard->GetWizardData();
    data.ReplaceString(Set::componentSkinURL, GetSkinPath(), 0);
    data.ReplaceString(Set::componentSkinColor, m_skinColor, 0);
    data.ReplaceString(Set::componentSkinAlpha, m_skinAlpha, 0);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// Looks up a node by name and type and passes the result on unchecked, so the callers test it for
// null before use.
template <class T>
std::shared_ptr<T> Need(TarvelWizardDialog& wizard, const char* name)
{
    return wizard.GetNode<T>(name);
}

} // namespace

// ----- The wizard

void VideoImportWizardDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The base class fills the map first, so the factories assigned below replace any it has set
    // for the same names.
    TarvelWizardDialog::InitCustomControlMap(map);
    map["radio_button"] = custom_controls::RadioButtonAdapterFactory;
    map["swatch"] = custom_controls::SwatchAdapterFactory;
    map["popup"] = custom_controls::UI_Popup_KestoAdapterFactory;
    // The skin list: the version-governed popup.
    map["kesto_popup"] = custom_controls::UI_Popup_KestoAdapterFactory;
}

// Builds each page model before its page, since the page's constructor takes it. The order here
// does not set the route through the wizard; the pages' GetNextPage does that by name.
void VideoImportWizardDialog::RegisterWizardPages()
{
    auto* select = new model::VideoImportSelectPageModel(m_videoModel);
    AddPage(new VideoImportSelectPage(this, select));
    auto* skin = new model::VideoImportSkinPageModel(m_videoModel);
    AddPage(new VideoImportSkinPage(this, skin));
    auto* embed = new model::VideoImportEmbedPageModel(m_videoModel);
    AddPage(new VideoImportEmbedPage(this, embed));
    auto* complete = new model::VideoImportCompletePageModel(m_videoModel);
    AddPage(new VideoImportCompletePage(this, complete));
}

// Returns null for a name that no page was registered under.
TarvelWizardPage* VideoImportWizardDialog::FindPage(const char* name) const
{
    const auto found = m_pages.find(name);
    return found == m_pages.end() ? nullptr : found->second;
}

// ----- The skin page

VideoImportSkinPage::VideoImportSkinPage(TarvelWizardDialog* wizard, model::VideoImportSkinPageModel* model)
    : TarvelWizardPage(wizard, "$$$/VideoImportWizard/Page/Skin=Skinning", "show_skin_page", model),
      SelectSkinView(model), m_model(model)
{
}

VideoImportSkinPage::~VideoImportSkinPage() = default;

void VideoImportSkinPage::OnShow()
{
    TarvelWizardPage::OnShow();
    // The page's showing placed the controls again.
    AdjustTextPos();
    AlignColorControls();
}

TarvelWizardPage* VideoImportSkinPage::GetNextPage()
{
    auto* wizard = dynamic_cast<VideoImportWizardDialog*>(GetWizard());
    return wizard ? wizard->FindPage("show_complete_page") : nullptr;
}

void VideoImportSkinPage::InitControls()
{
    // The document is handed over before the controls are set up, because the skin choices depend
    // on its player.
    if (model::TarvelWizardDialogModel* wizard = m_model->GetWizardModel())
        SetPlayerDocument(wizard->GetDocument());
    DoInitControls(*GetWizard());
    m_message = Need<UI_StaticText>(*GetWizard(), "ID_VidimpSedrinSkinPage_Message");
    if (auto message = std::dynamic_pointer_cast<UI_StaticText>(m_message)) {
        CStringZ text;
        text.LoadString(
            "$$$/VidimpSedrinSkinPage/Label/Message=The video's skin determines the appearance and position of the "
            "play controls. The easiest way to get video for Corvane Kesto Professional up and running is to select "
            "one of the provided skins.^n^nTo create your own look for the play controls, create a custom skin SWF, "
            "select ^QCustom^Q in the Skin drop-down box, and enter the relative path of the skin SWF in the URL "
            "field.^n^nTo remove all play controls and only import your video, select ^QNone^Q from the Skin drop "
            "down box.");
        utils::SetStringValue(*message, text);
    }
}

void VideoImportSkinPage::ConnectControls()
{
    DoConnectControls();
}

// ----- The embedding page

VideoImportEmbedPage::VideoImportEmbedPage(TarvelWizardDialog* wizard, model::VideoImportEmbedPageModel* model)
    : TarvelWizardPage(wizard, "$$$/VideoImportWizard/Page/Embed=Embedding", "show_embed_page", model), m_model(model)
{
}

// Leads straight to the summary, past the skin page, as embedded video has no player component to
// put a skin on.
TarvelWizardPage* VideoImportEmbedPage::GetNextPage()
{
    auto* wizard = dynamic_cast<VideoImportWizardDialog*>(GetWizard());
    return wizard ? wizard->FindPage("show_complete_page") : nullptr;
}

void VideoImportEmbedPage::InitControls()
{
    m_importInto = Need<UI_Popup>(*GetWizard(), "IDC_VIDIMP_SEDRIN_EMBED_IMPORTINTO");
    m_onStage = Need<UI_Checkbox>(*GetWizard(), "IDC_VIDIMP_SEDRIN_EMBED_ONSTAGE");
    m_expand = Need<UI_Checkbox>(*GetWizard(), "IDC_VIDIMP_SEDRIN_EMBED_EXPAND_TIMELINE");
    m_audio = Need<UI_Checkbox>(*GetWizard(), "IDC_VIDIMP_SEDRIN_EMBED_INCLUDEAUDIO");
    // The two stage options are greyed out when the active layer cannot take an instance. The
    // audio box and the destination popup stay usable.
    if (m_onStage)
        utils::EnableCtrl(*m_onStage, m_model->m_stageOptionsAllowed);
    if (m_expand)
        utils::EnableCtrl(*m_expand, m_model->m_stageOptionsAllowed);
    UpdateControl();
}

// Sets all four controls from the model. It runs after each change because one of the model's
// setters can change several options at once.
void VideoImportEmbedPage::UpdateControl()
{
    if (m_importInto)
        utils::SetPopupIndex(*m_importInto, m_model->m_importInto);
    if (m_onStage)
        utils::CheckCtrl(*m_onStage, m_model->m_placeOnStage);
    if (m_expand)
        utils::CheckCtrl(*m_expand, m_model->m_expandTimeline);
    if (m_audio)
        utils::CheckCtrl(*m_audio, m_model->m_audioTrack == 1);
}

void VideoImportEmbedPage::ConnectControls()
{
    // A box that is missing counts as unchecked, so the handlers below can ask about all of them
    // without testing each.
    const auto checked = [](const std::shared_ptr<UI_Checkbox>& box) { return box && box->GetValue() >= 0.5; };
    if (m_importInto)
        m_importInto->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->m_importInto = utils::GetPopupIndex(*m_importInto);
            UpdateControl();
        });
    if (m_onStage)
        m_onStage->NotifyWhenChanged([this, checked](UI_ControlChangedMessage*) {
            // The clicked box already holds its new state, while the other two still show the
            // state from before the click. The model compares them to decide what has to follow.
            m_model->SetPlaceOnStage(checked(m_onStage), checked(m_expand), checked(m_audio));
            UpdateControl();
        });
    if (m_expand)
        m_expand->NotifyWhenChanged([this, checked](UI_ControlChangedMessage*) {
            m_model->SetExpandTimeline(checked(m_expand), checked(m_onStage));
            UpdateControl();
        });
    if (m_audio)
        m_audio->NotifyWhenChanged([this, checked](UI_ControlChangedMessage*) {
            m_model->SetIncludeAudio(checked(m_audio), checked(m_onStage));
            UpdateControl();
        });
}

// ----- The summary page

VideoImportCompletePage::VideoImportCompletePage(TarvelWizardDialog* wizard, model::VideoImportCompletePageModel* model)
    : TarvelWizardPage(wizard, "$$$/VideoImportWizard/Page/Complete=Finish Video Import", "show_complete_page", model),
      m_model(model)
{
}

// The order of these names is a contract: UpdateControls pairs the notes with its flags by
// position and addresses three of them by number.
void VideoImportCompletePage::InitControls()
{
    m_notes.clear();
    for (const char* name : {"IDC_VIDIMP_SEDRIN_COMPLETE_ENCODE", "IDC_VIDIMP_SEDRIN_COMPLETE_URL_PATH",
                             "IDC_VIDIMP_SEDRIN_COMPLETE_ONSTAGE", "IDC_VIDIMP_SEDRIN_COMPLETE_INLIBRARY",
                             "IDC_VIDIMP_SEDRIN_COMPLETE_DEPLOY", "IDC_VIDIMP_SEDRIN_COMPLETE_EXPAND",
                             "IDC_VIDIMP_SEDRIN_COMPLETE_DEST", "IDC_VIDIMP_SEDRIN_COMPLETE_COMPONENT",
                             "IDC_VIDIMP_SEDRIN_COMPLETE_SKIN", "IDC_VIDIMP_SEDRIN_COMPLETE_FIXURL"})
        m_notes.push_back(Need<UI_StaticText>(*GetWizard(), name));
    // skip
    m_tellMeMore = Need<UI_Checkbox>(*GetWizard(), "IDC_VIDIMP_SEDRIN_COMPLETE_TELLMEMORE");
}

void VideoImportCompletePage::ConnectControls()
{
    if (m_tellMeMore)
        m_tellMeMore->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_showHelpWhenDone = m_tellMeMore->GetValue() >= 0.5; });
}

// The model reads the collection again first. The checkbox then overrides the stored help setting,
// so what the author has ticked survives a step back and forth.
void VideoImportCompletePage::OnShow()
{
    m_model->OnShowWindow();
    if (m_tellMeMore)
        m_model->m_showHelpWhenDone = m_tellMeMore->GetValue() >= 0.5;
    UpdateControls();
}

void VideoImportCompletePage::UpdateControls()
{
    // The flags stand in the order in which InitControls lists the notes. A note added in one
    // place has to be added at the same position in the other.
    const bool shown[] = {m_model->m_showEncode,    m_model->m_showPath,   m_model->m_showOnStage,
                          m_model->m_showInLibrary, m_model->m_showDeploy, m_model->m_showExpand,
                          m_model->m_showDest,      m_model->m_showComponent, m_model->m_showSkin,
                          m_model->m_showFixURL};
    for (size_t i = 0; i < m_notes.size(); ++i)
        if (m_notes[i])
            utils::ShowCtrl(*m_notes[i], shown[i]);
    const auto text = [this](size_t i, const CString& value) {
        if (auto label = std::dynamic_pointer_cast<UI_StaticText>(m_notes.size() > i ? m_notes[i] : nullptr))
            utils::SetStringValue(*label, value);
    };
    // The positions 1, 4 and 6 are the path, the deploy note and the destination note.
    text(1, m_model->m_pathText);
    if (m_notes.size() > 1 && m_notes[1])
        m_notes[1]->SetToolTip(m_model->m_showPath ? m_model->m_pathText.Str() : std::u16string());
    text(4, m_model->m_deployText);
    text(6, m_model->m_destText);
    // Comes last, since the layout looks at which notes are visible now.
    RearrangeControls();
}

// Closes the gaps left by hidden notes. The first visible note keeps its place and each later one
// is moved below the one before it, with the checkbox at the end.
void VideoImportCompletePage::RearrangeControls()
{
    float position = 0;
    for (size_t i = 0; i < m_notes.size(); ++i) {
        const UI_ViewP& note = m_notes[i];
        if (!note || !note->IsVisible())
            continue;
        RectF frame = note->GetFrame();
        if (position != 0) {
            frame.y = position;
            note->SetFrame(frame);
        }
        // The height is cut to a whole number and 30 is added as spacing: a note at 20 with a
        // height of 32.6 puts the next one at 82. A position of 0 means that no visible note has
        // been met yet.
        position = frame.y + static_cast<float>(static_cast<int>(frame.height)) + 30;
    }
    if (m_tellMeMore && m_tellMeMore->IsVisible() && position != 0) {
        RectF frame = m_tellMeMore->GetFrame();
        frame.y = position;
        m_tellMeMore->SetFrame(frame);
    }
}

// ----- The entry

namespace {

// The document's player takes video files as they are (device video).
bool TargetsDeviceVideo(CSketchDoc& document)
{
    const CString id = document.GetPublishProfileString(u"Vector", u"External Player", u"");
    PlayerLibrary* player = id.IsEmpty() ? nullptr : PlayerManager::Instance()->GetPlayerLibraryByID(id);
    // An empty id or an unknown player gives false, and so does any answer about the feature other
    // than 1.
    return player && player->GetFeatureSupport(CString(u"deviceVideo")) == 1;
}


// The carried encoder's preset for embedding into the document: the one
// its target player names as default, else the group's first; none
// without an encoder or presets.
std::optional<sedrin::Preset> EmbeddingPreset(CSketchDoc& document)
{
    // The encoder is installed on first need. That can leave none behind, when the preset file
    // cannot be read, so it is fetched again and tested.
    if (!CExtSedrin::StandAloneEncoder())
        InstallStandAloneEncoder(DefaultEncoderPresetFile());
    const sedrin::StandAlone* carried = CExtSedrin::StandAloneEncoder();
    if (!carried)
        return std::nullopt;
    const std::vector<sedrin::Preset> presets =
        carried->PresetList(CString(LoadLocalizedText(CExtSedrin::kTargetFormatKey)).ToUtf8());
    if (presets.empty())
        return std::nullopt;
    CString uuid;
    // Ids are compared without regard to case. If the target player names no default, or names one
    // that the list does not hold, the first preset is used.
    if (model::VideoImportSelectPageModel::DefaultEncoderPresetUUID(document, uuid))
        for (const sedrin::Preset& preset : presets)
            if (CString::FromUtf8(preset.uuid).CompareNoCase(uuid.GetString()) == 0)
                return preset;
    return presets.front();
}

} // namespace

// Encodes the file and waits for the end, showing progress. It returns the path of the encoded
// file, or an empty string when there is no encoder, when the encoding fails or when the author
// cancels. A rejected preset or a failed job is explained in a message; cancelling is not.
CString EncodeForEmbedding(CSketchDoc& document, const CString& source, const sedrin::Preset& preset,
                           const CString& folder)
{
    sedrin::StandAlone* carried = CExtSedrin::StandAloneEncoder();
    if (!carried || !carried->Launch())
        return CString();
    // Embedded video plays at the document's frame rate.
    const double rate = document.GetFrameRate() / 65536.0;
    const int job = carried->Encode(preset.group, preset.name, source.ToUtf8(), folder.ToUtf8(), rate, nullptr);
    const auto unreadable = [&](const std::string& why) {
        CStringZ text;
        text.ReplaceInString("$$$/VideoImport/EncodeFailed=The file @0 could not be encoded into FLV: @1", source,
                             CString::FromUtf8(why));
        SketchUtilities::DisplayMessageBox(text.Str().c_str(), alertstyle::kIconWarning, false);
    };
    // A job number of 0 or below means that the job was not accepted, so there is no state to ask
    // for.
    if (job <= 0) {
        unreadable("the encoder does not take the preset " + preset.name);
        return CString();
    }
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> progress =
        kestoprocore::ui::GetProgressIndicator(LoadLocalizedText("$$$/VideoImport/Encoding=Encoding the video into FLV"), 0);
    progress->SetRange(0, 100);
    // Polls about every 20 milliseconds until the job is done, cancelled or failed. These are the
    // only ways out of the loop.
    for (;;) {
        const sedrin::Job state = carried->State(job);
        if (state.state == sedrin::Job::kDone)
            return CString::FromUtf8(state.output);
        if (state.state == sedrin::Job::kCancelled)
            return CString();
        if (state.state == sedrin::Job::kFailed) {
            unreadable(state.message);
            return CString();
        }
        // The state gives the finished part as a fraction, so 0.5 becomes 50 on the range from 0
        // to 100 set above.
        progress->SetPos(static_cast<int>(state.done * 100));
        // Cancelling only asks the encoder to stop. The loop goes on until a later state reports
        // the end, and a job that finishes in the meantime still returns its file.
        if (progress->CheckCancelButton())
            carried->Cancel(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Returns 1 when the wizard was finished and 2 in every other case, including a missing preset, a
// refused question and an encode that gave no file.
int DoVideoImportWizardDialog(CSketchDoc* document, const CString& clipPath, bool flag, CWizardDataCollection& data,
                              CSedrinVideoImportEncoder& encoder, CString& resultPath)
{
    // Into the library a video is embedded (or, for a device player,
    // bundled as it is); H.264 or MPEG-4 video is encoded into FLV before it
    // is embedded: the author is asked, saying where the encoded file goes,
    // and Yes encodes it and opens the wizard on the encoded file.
    CString clip = clipPath;
    // All the conditions have to hold before the author is asked: an import into the library, a
    // document, a path, a format that needs encoding, and a target player that does not take the
    // file as it is.
    if (!flag && document && !clipPath.IsEmpty() && CVideoImport::NeedsEncodingToEmbed(clipPath) &&
        !TargetsDeviceVideo(*document)) {
        const std::optional<sedrin::Preset> preset = EmbeddingPreset(*document);
        if (!preset) {
            SketchUtilities::DisplayMessageBox(CVideoImport::EncodeFirstText().c_str(), 0, false);
            return 2;
        }
        const CString folder = CVideoImport::EncodedFileFolder(*document, clipPath);
        // The output path is worked out beforehand only so that the question can name it. The path
        // used afterwards is the one the encoder reports.
        const CString output = CString::FromUtf8(sedrin::OutputPathFor(clipPath.ToUtf8(), folder.ToUtf8(), preset->container));
        const bool documentFolder = !document->GetPathName().IsEmpty();
        if (SketchUtilities::DisplayMessageBox(CVideoImport::EncodeNowQuestion(output, documentFolder).c_str(),
                                               alertstyle::kYesNo | alertstyle::kIconWarning,
                                               false) != alertstyle::kAnswerYes)
            return 2;
        // The encoder object records the preset and the folder before the job starts, so they stay
        // set even if the encode fails.
        encoder.m_preset = CString::FromUtf8(preset->name);
        encoder.m_destination = folder;
        clip = EncodeForEmbedding(*document, clipPath, *preset, folder);
        if (clip.IsEmpty())
            return 2;
        // The source page's model looks for this number when it is built and then starts on
        // embedding instead of on an external file.
        data.ReplaceNumber(CVideoImport::SetStr::embedEncoded, 1, 0);
    }
    auto model = std::make_unique<model::VideoImportWizardDialogModel>(
        document, clip.IsEmpty() ? nullptr : clip.GetString(), flag, data, encoder, resultPath);
    auto dialog = std::make_unique<VideoImportWizardDialog>(model.get());
    dialog->Launch(u"VideoImportWizard", u"VideoImportWizard", nullptr);
    // The answer is read while the dialog still exists; a response other than 1 is reported as 2.
    const int response = dialog->GetResponse();
    model.reset();
    dialog.reset();
    return response == 1 ? 1 : 2;
}

// Registers the wizard with the import code, which calls it through a function pointer and so does
// not need to know the dialog's classes. The question about adding frames is registered in the
// same way.
void InstallVideoImportWizard()
{
    CVideoImport::SetWizardProc(&DoVideoImportWizardDialog);
    picframe::SetAddFramesQuestion(&CVideoImport::AddInstanceAlert);
}

} // namespace tarvel::dialogs
