/*
 * Takes the path of the video a component plays, measures that video on OK and scales the
 * component to its size. One ContentPathModel is shared by raw pointer: the dialog's handlers
 * write the edited text and the size choice into it, OnEditChange derives the path forms from the
 * text, and DoOK passes the absolute form to a second dialog that reads size, codecs and cue
 * points. The edited text must be filled before the controls first show it. The outcome outlives
 * the dialog in m_loadFailed, and scaling is a separate call that the dialog itself does not make.
 */
#include "TarvelDialogs/ContentPathDialog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/CustomControlAdapters.h"
#include "ImportExport/FLVLoadDim.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicUpdate.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubFormatsProperties.h"
#include "SketchView/SketchView.h"
#include "TarvelDialogs/FLVLoadDimDialog.h"
#include "TarvelDialogs/MediaDialogSupport.h"
#include "Utility/URI.h"
#include "Utility/VideoContentPathUtils.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

using kestoprocore::KSPreferences;

namespace tarvel {

namespace {

// These strings are the keys of stored preferences, so a changed spelling loses the choices kept
// so far. The last browsed folder lies in a section of its own, apart from the dialog's two
// choices.
constexpr const char16_t* kSection = u"ContentPathDialog";
constexpr const char16_t* kMatchDimensions = u"MatchDimensions";
constexpr const char16_t* kDownload = u"DownloadFLV";
constexpr const char16_t* kImport = u"Import";
constexpr const char16_t* kImportDir = u"Import Dir";

CSketchView* ActiveView()
{
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

bool Contains(const CString& text, std::u16string_view part)
{
    return text.View().find(part) != std::u16string_view::npos;
}

// The folder of a path, with its last "/"; empty without one.
std::u16string FolderOf(std::u16string_view path)
{
    // The kept "/" lets a folder serve as a prefix in comparisons: "/a/site/m.swf" gives
    // "/a/site/", which does not match "/a/site2/c.flv".
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash + 1));
}

std::filesystem::path FsPath(const CString& text)
{
    return std::filesystem::path(text.ToUtf8());
}

} // namespace

ContentPathModel::ContentPathModel()
{
    if (CSketchView* view = ActiveView()) {
        m_document = view->GetDocument();
        m_component = view->GetSingleSelectedObject(true);
    }
}

void ContentPathModel::SetContentPath(const char16_t* path)
{
    CString movie;
    GetSwfPath(movie);
    VideoContentPathUtils::SetContentPath(path ? path : u"", movie, m_isRelativePath, m_isParentRelativePath,
                                          m_contentPath, m_absoluteContentPath);
}

CString ContentPathModel::GetContentPath()
{
    // The view points into m_contentPath itself, so the shortened text is copied into a new
    // CString before it is assigned. A text of spaces alone ends empty; tabs stay.
    std::u16string_view text = m_contentPath.View();
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    m_contentPath = CString(text);
    return m_contentPath;
}

void ContentPathModel::GetSwfPath(CString& out) const
{
    out = CString();
    if (!m_document || m_document->GetPathName().IsEmpty())
        return;
    CPubFormatsProperties formats;
    formats.Init(m_document);
    formats.Load();
    formats.BuildCompleteFileNames();
    out = formats.fileName[CPubFormatsProperties::kSwf];
}

void ContentPathModel::OnEditChange()
{
    CString movie;
    GetSwfPath(movie);
    // An empty text leaves the kind as it was and clears m_hasPath, which disables the size
    // checkbox. The path forms are still brought up to date below.
    if (m_editText.IsEmpty()) {
        m_hasPath = false;
    } else {
        int kind = m_contentPathKind;
        VideoContentPathUtils::ProcessContentPath(m_editText.Str().c_str(), movie, kind, m_contentPath,
                                                  m_absoluteContentPath);
        m_contentPathKind = kind;
        m_hasPath = true;
    }
    // The forms follow the text; the text itself stays as the user has it
    // (a path relative to the movie is shown so).
    CString edited = m_editText;
    VideoContentPathUtils::OnEditChange(edited, m_contentPath, m_absoluteContentPath, movie, m_isRelativePath,
                                        m_isParentRelativePath);
}

// Splits the address, puts "mp4:" into its path and joins it again. The path /app/clip.mp4 becomes
// /app/mp4:clip.mp4, while /vod/a/clip.f4v becomes /vod/mp4:a/clip.f4v.
bool ContentPathModel::RewriteStreamAddress(CString& text)
{
    if (!Contains(text, u"rtmp"))
        return false;
    CString scheme, host, port, path, query, fragment;
    CURI(text).GetParts(scheme, host, port, path, query, fragment);
    const std::u16string folder = FolderOf(path.View());
    const std::u16string file = folder.empty() ? std::u16string() : std::u16string(path.View().substr(folder.size()));
    // The extension is the last four characters of the whole text, compared without case, so
    // ".MP4" passes too. A shorter text is taken from its start, which keeps the offset from going
    // below zero.
    const CString last(text.View().substr(text.GetLength() >= 4 ? text.GetLength() - 4 : 0));
    const bool mpeg4 = last.CompareNoCase(u".f4v") == 0 || last.CompareNoCase(u".mp4") == 0 ||
                       last.CompareNoCase(u".m4v") == 0;
    // An address that already holds "mp4:" is left alone, so a second OK on a rewritten address
    // does not add the prefix twice.
    if (!mpeg4 || Contains(text, u"mp4:"))
        return false;
    std::u16string newPath;
    constexpr std::u16string_view kVod = u"/vod/";
    if (const size_t vod = folder.find(kVod); vod != std::u16string::npos) {
        newPath = folder + file;
        newPath.insert(vod + kVod.size(), u"mp4:");
    } else {
        newPath = folder + u"mp4:" + file;
    }
    std::u16string rewritten = std::u16string(scheme.View()) + u"://" + std::u16string(host.View());
    if (!port.IsEmpty())
        rewritten += u":" + std::u16string(port.View());
    rewritten += newPath;
    text = CString(rewritten);
    return true;
}

CString ContentPathModel::LoadPath(const CString& absolute)
{
    const CURI uri(absolute);
    const bool address = uri.IsValidURI() && !uri.IsOfType(CString(u"unknown"));
    if (!address && !absolute.IsEmpty() && absolute[0] == u'/')
        return CString(u"file://") + absolute;
    return absolute;
}

void ContentPathModel::DoOK()
{
    // Both choices are stored before the video is measured, so they are remembered even when the
    // measurement fails or is cancelled.
    KSPreferences::WriteProfileBool(kSection, kMatchDimensions, m_wantDimensions != 0);
    KSPreferences::WriteProfileBool(kSection, kDownload, m_wantCuepoints);

    CString rewritten = m_editText;
    if (RewriteStreamAddress(rewritten))
        m_absoluteContentPath = m_contentPath = m_editText = rewritten;

    const CString load = LoadPath(m_absoluteContentPath);
    // With neither choice set, or with no path, there is nothing to measure. This counts as
    // success, so an empty path can be confirmed with OK, and the earlier size and cue points
    // stay.
    if ((!m_wantCuepoints && !m_wantDimensions) || m_absoluteContentPath.IsEmpty()) {
        m_loadFailed = 0;
        return;
    }
    const int playerVersion = m_document ? m_document->GetPlayerVersion() : 0;

    // The measurement fills a model of its own, so a failed or cancelled one leaves this model's
    // size, codecs and cue points as they were. Cue points are requested even when the user wants
    // just the size.
    CuePointsModel reading;
    reading.SetWantDimensions(m_wantDimensions);
    reading.SetWantCuepoints(true);
    reading.SetContentPath(load.Str().c_str());
    if (dialogs::DoFLVLoadDimDialog(&reading) != 1) {
        m_storePathOnFailure = reading.m_storePathOnFailure;
        m_keepPreviousPath = reading.m_keepPreviousPath;
        m_loadFailed = 1;
        return;
    }
    // A reading without a width falls back on probing the file directly, which is tried for local
    // files alone. If the probe fails as well, the earlier width and height stay and the step
    // still counts as successful.
    if (reading.m_width > 0) {
        m_width = reading.m_width;
        m_height = reading.m_height;
    } else if (m_contentPathKind == VideoContentPathUtils::kLocal && !m_absoluteContentPath.IsEmpty()) {
        CMediaVideoStream probe(CMediaVideoStream::kScriptVideo);
        unsigned width = 0, height = 0;
        if (probe.GetFLVFrameDimensions(m_absoluteContentPath.Str().c_str(), width, height)) {
            m_width = static_cast<int32_t>(width);
            m_height = static_cast<int32_t>(height);
        }
    }
    m_duration = reading.m_duration;
    m_videoFrameRate = reading.m_videoFrameRate;
    m_avcProfile = reading.m_avcProfile;
    m_avcLevel = reading.m_avcLevel;
    m_audioCodecID = reading.m_audioCodecID;
    m_videoCodecID = reading.m_videoCodecID;
    // Below player version 8, and without a document, the cue points just read are not taken over.
    if (playerVersion >= 8) {
        // The component's own cue points are folded in: its script cue
        // points stay, the read ones keep their disabled state.
        reading.GetCuePoints(m_cuePoints);
        MergeCuePoints();
    }
    m_loadFailed = 0;
}

bool ContentPathModel::OnBrowse()
{
    CString start = m_editText;
    if (const CURI uri(start); uri.IsValidURI() && uri.IsOfType(CString(u"file")))
        start = uri.ToLocalPath();
    try {
        using mediatexts::Localized;
        nubraui::dialogs::FileDialogRequest request;
        request.title = Localized("$$$/IDS_BROWSE_FOR_KESTOSOURCE=Browse for source file").GetString();
        const struct {
            const char* key;
            const char16_t* extensions;
        } filters[] = {
            {"$$$/IDS_VIDEO_FOR_KESTO_FORMAT=Video for Corvane Kesto (*.flv;*.f4v)", u"flv;f4v"},
            {"$$$/IDS_MPEG_4_FILES_FORMAT=MPEG-4 Files (*.mp4;*.m4v;*.avc)", u"mp4;m4v;avc"},
            {"$$$/IDS_QUICKTIME_MOVIE_FORMAT=QuickTime Movie (*.mov;*.qt)", u"mov;qt"},
            {"$$$/IDS_3GPP_FOR_MOBILE_FORMAT=3GPP/3GPP2 for Mobile Devices (*.3gp;*.3gpp;*.3gp2;*.3gpp2;*.3g2)",
             u"3gp;3gpp;3gp2;3gpp2;3g2"},
            {"$$$/IDS_VIDIMP_SEDRIN_FORMAT_MAC_ALL_VIDEO_FORMATS_TARVEL=All Video Formats "
             "(*.mov;*.qt;*.mod;*.avi;*.mpg;*.dv;*.dvi;*.flv;*.f4v;*.mp4;*.m4v;*.3gp;*.3gpp;*.3g2;*.3gp2;*.3gpp2;*.m1v;"
             "*.m2p;*.m2t;*.m2ts;*.mts;*.tod;*.mpe;*.mpeg;*.vob;*.asf;*.wmv;*.h264)",
             u"mov;qt;mod;avi;mpg;dv;dvi;flv;f4v;mp4;m4v;3gp;3gpp;3g2;3gp2;3gpp2;m1v;m2p;m2t;m2ts;mts;tod;mpe;mpeg;vob;"
             u"asf;wmv;h264"},
        };
        for (const auto& f : filters)
            request.filters.push_back({std::u16string(Localized(f.key).GetString()), f.extensions});
        request.filterIndex = static_cast<int>(request.filters.size()) - 1;

        CString movie;
        GetSwfPath(movie);
        // Browsing starts beside the current video, or beside the published movie while the field
        // is empty. If that file does not exist or the kind is not local, the folder of the last
        // choice is used, provided it still exists.
        const CString reference = start.IsEmpty() ? movie : m_absoluteContentPath;
        std::error_code error;
        std::u16string folder;
        if (m_contentPathKind == VideoContentPathUtils::kLocal && !reference.IsEmpty() &&
            std::filesystem::is_regular_file(FsPath(reference), error))
            folder = FolderOf(reference.View());
        else
            folder = KSPreferences::GetProfileString(kImport, kImportDir, u"").Str();
        if (!folder.empty() && std::filesystem::is_directory(FsPath(CString(folder)), error))
            request.initialFolder = folder;

        const nubraui::dialogs::FileDialogResult chosen = nubraui::dialogs::OS_FileOpenDialog(request);
        if (!chosen.chosen || chosen.paths.empty())
            return false;
        const std::u16string& path = chosen.paths.front();
        const std::u16string parent = FolderOf(path);
        if (!parent.empty() && std::filesystem::is_directory(FsPath(CString(parent)), error))
            KSPreferences::WriteProfileString(kImport, kImportDir, parent.c_str());
        const std::u16string movieFolder = FolderOf(movie.View());
        // A file below the movie's folder is shown relative to it: with the movie in "/site/",
        // "/site/v/a.flv" becomes "v/a.flv". Without a movie path the folder is empty and the full
        // path is kept.
        if (!movieFolder.empty() && path.size() > movieFolder.size() && path.compare(0, movieFolder.size(), movieFolder) == 0)
            m_editText = CString(path.substr(movieFolder.size()));
        else
            m_editText = CString(path);
        return true;
    } catch (...) {
        return false;
    }
}

void ContentPathModel::UnloadComponentDisplayObject()
{
    if (m_component && m_component->IsPicSwf())
        m_component->GetCPicSwfPtr()->UnloadDisplayObject();
}

bool ContentPathModel::ScaleObjectTo(CPicObj& object, int32_t width, int32_t height)
{
    CPicBounds bounds;
    object.GetBounds(&bounds, false, true);
    const SRECT& r = bounds.m_rect;
    const double boundsWidth = static_cast<double>(r.xmax) - r.xmin;
    const double boundsHeight = static_cast<double>(r.ymax) - r.ymin;
    // A component without area keeps its size: no factor maps it.
    if (bounds.IsEmpty() || boundsWidth <= 0 || boundsHeight <= 0)
        return false;
    // The pivot has to be in the same coordinates as the bounds. The object's own centre is
    // therefore mapped through its matrix first; without a centre, a point of the bounds serves
    // directly.
    SPOINT pivot;
    if (object.HasCenter()) {
        object.GetXformCenter(&pivot);
        MATRIX placed;
        object.GetMatrix(&placed);
        MatrixTransformPoint(&placed, &pivot, &pivot);
    } else {
        RectGetPoint(&r, 8, &pivot);
    }
    // Lengths are in twips, 20 to a pixel, so 320 pixels make 6400. A side of 0 or less becomes
    // 20, which keeps it from flattening the object.
    const double targetWidth = width > 0 ? width * 20.0 : 20.0;
    const double targetHeight = height > 0 ? height * 20.0 : 20.0;
    // Factors are 16.16 fixed point: 6400 over a present width of 3200 is 2.0, stored as 131072.
    // The clamp is needed because converting a double beyond the integer's range is undefined.
    const auto fixed = [](double factor) {
        return static_cast<SFIXED>(std::clamp(factor * 65536.0, -2147483647.0, 2147483647.0));
    };
    MATRIX m;
    MatrixIdentity(&m);
    // Scaling works about the origin, so the pivot is moved there first and back afterwards.
    // Without the two moves the object would shift on the stage as its size changes.
    MatrixTranslate(&m, -pivot.x, -pivot.y);
    MatrixScale(&m, fixed(targetWidth / boundsWidth), fixed(targetHeight / boundsHeight));
    MatrixTranslate(&m, pivot.x, pivot.y);
    object.Transform(&m, false, false, false);
    return true;
}

void ContentPathModel::ScaleComponent()
{
    if (!m_wantDimensions || m_width < 0 || m_height < 0 || !m_component)
        return;
    ScaleObjectTo(*m_component, m_width, m_height);
}

} // namespace tarvel

namespace tarvel::model {

ContentPathDialogModel::ContentPathDialogModel(ContentPathModel* model) : m_contentPathModel(model)
{
    Initialize();
}

void ContentPathDialogModel::Initialize()
{
    ContentPathModel& m = *m_contentPathModel;
    // The text must be set before OnEditChange, which derives the path forms, the kind and
    // m_hasPath from it. Both choices count as on until a preference has been stored.
    m.m_editText = m.m_contentPath;
    m.m_wantDimensions = KSPreferences::GetProfileBool(kSection, kMatchDimensions, true) ? 1 : 0;
    m.m_wantCuepoints = KSPreferences::GetProfileBool(kSection, kDownload, true);
    m.OnEditChange();
}

bool ContentPathDialogModel::ValidateAndApply()
{
    // A failed measurement does not hold the dialog open; DoContentPathDialog learns of it from
    // m_loadFailed.
    m_contentPathModel->DoOK();
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

ContentPathDialog::~ContentPathDialog() = default;

void ContentPathDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["picture_button"] = &custom_controls::PictureButtonAdapterFactory;
}

void ContentPathDialog::InitControls()
{
    m_pathEdit = GetNode<UI_TextEdit>("ID_ContentPath_Edit");
    m_browseButton = GetNode<UI_PictureButton_Kesto>("ID_ContentPath_Browse");
    m_matchDimensionsCheck = GetNode<UI_Checkbox>("ID_ContentPath_MatchDim");
    m_downloadCheck = GetNode<UI_Checkbox>("ID_ContentPath_DownloadFlv");
    // The checkbox is hidden and ConnectControls gives it no handler, so the cue point choice read
    // from the preferences reaches DoOK unchanged and is written back there.
    if (m_downloadCheck)
        utils::ShowCtrl(*m_downloadCheck, false);
    if (m_browseButton)
        m_browseButton->SetWantsKeyboardFocus(true);
    UpdateControls(true);
}

void ContentPathDialog::ConnectControls()
{
    if (m_pathEdit)
        m_pathEdit->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnContentPathChanged(); });
    if (m_browseButton)
        m_browseButton->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnBrowseBtn(); });
    if (m_matchDimensionsCheck)
        m_matchDimensionsCheck->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnWantDimensionsChanged(); });
}

// Handlers that follow the user's typing pass false for setText, so the field is not rewritten
// during the edit. Browsing changes the text from outside and passes true.
void ContentPathDialog::UpdateControls(bool setText)
{
    ContentPathModel& m = *m_dialogModel->m_contentPathModel;
    if (setText && m_pathEdit)
        utils::SetStringValue(*m_pathEdit, m.m_editText);
    if (m_matchDimensionsCheck) {
        utils::EnableCtrl(*m_matchDimensionsCheck, m.m_hasPath);
        // While the text is empty the box shows unchecked, but m_wantDimensions is not changed
        // here, so the tick comes back once a path is typed.
        utils::CheckCtrl(*m_matchDimensionsCheck, m.m_wantDimensions && !m.m_editText.IsEmpty());
    }
    if (m_downloadCheck)
        utils::CheckCtrl(*m_downloadCheck, m.m_wantCuepoints);
}

void ContentPathDialog::OnContentPathChanged()
{
    ContentPathModel& m = *m_dialogModel->m_contentPathModel;
    if (m_pathEdit)
        utils::GetStringValue(*m_pathEdit, m.m_editText);
    m.OnEditChange();
    UpdateControls(false);
}

void ContentPathDialog::OnBrowseBtn()
{
    ContentPathModel& m = *m_dialogModel->m_contentPathModel;
    // The result is not needed: after a cancel m_editText is as before, and the refresh shows the
    // same text again.
    m.OnBrowse();
    m.OnEditChange();
    UpdateControls(true);
}

void ContentPathDialog::OnWantDimensionsChanged()
{
    ContentPathModel& m = *m_dialogModel->m_contentPathModel;
    if (m_matchDimensionsCheck)
        m.SetWantDimensions(m_matchDimensionsCheck->GetValue() == 1 ? 1 : 0);
    m.OnEditChange();
    UpdateControls(false);
}

int DoContentPathDialog(ContentPathModel* model)
{
    if (!model)
        return 2;
    auto dialogModel = std::make_unique<model::ContentPathDialogModel>(model);
    auto dialog = std::make_unique<ContentPathDialog>(dialogModel.get());
    dialog->Launch(u"ContentPath", u"", nullptr);
    // OK closes the dialog even after a failed measurement, so the response alone is not enough.
    // m_loadFailed starts at 1, and DoOK must have brought it to 0 for the result 1.
    const int result = dialog->GetResponse() == 1 && model->m_loadFailed == 0 ? 1 : 2;
    // The dialog holds a raw pointer to the dialog model, so it is destroyed first.
    dialog.reset();
    dialogModel.reset();
    return result;
}

} // namespace tarvel::dialogs
