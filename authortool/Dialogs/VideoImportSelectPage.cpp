// The video import wizard's source page: its model (the source, the format
// checks, the Next rule, the encoder launch and polling) and its view.
#include "Dialogs/VideoImportWizardDialog.h"

#include <fstream>

#include "AppFramework/EncoderPreset.h"
#include "AppFramework/SketchDoc.h"
#include "EncoderPresetFile/EncoderPresetFile.h"
#include "Alerts/OptionalDialog.h"
#include "ImportExport/ExtSedrin.h"
#include "ImportExport/FileType.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/WizardDataCollection.h"
#include "Preferences/KestoHelp.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/HarrowbyIdler.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "orrin/Timers.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

using Set = CVideoImport::SetStr;

namespace {

// The text is taken by value, so trimming works on a copy and the caller's string keeps its
// blanks. The single space that OnLaunchSedrin stores as a path comes out empty, which is how the
// tests on the path see it as no file.
CString Trimmed(CString text)
{
    text.Trim();
    return text;
}

// The localised text of a key.
CStringZ Label(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

bool IsFileOfType(const CString& path, int32_t type)
{
    return CFileType(path).type == type;
}

} // namespace

// The encoder timer's callback finds its model through this pointer. It holds the model
// constructed last, and is null once that model has been destroyed.
VideoImportSelectPageModel* VideoImportSelectPageModel::pTimerHandler = nullptr;

VideoImportSelectPageModel::VideoImportSelectPageModel(TarvelWizardDialogModel* wizardModel)
    : TarvelWizardPageModel(wizardModel)
{
    Initialize();
    pTimerHandler = this;
}

// Teardown first takes this model out of the timer's reach, then gives back the encoder link that
// Initialize opened, and last drops the presets and the timer.
VideoImportSelectPageModel::~VideoImportSelectPageModel()
{
    // If a newer model has registered itself since, the pointer is left alone; clearing it here
    // would silence the newer model's timer.
    if (pTimerHandler == this)
        pTimerHandler = nullptr;
    // A specifier that is set marks that Initialize has called InitDozade, so the release is
    // paired with that call.
    if (!m_appSpecifier.IsEmpty())
        CExtSedrin::ReleaseDozade();
    m_presets.clear();
    m_timer.reset();
}

// The base class holds the wizard's model by its general type. The result is null when it is not a
// video import wizard, and the callers here test for that before they use it.
VideoImportWizardDialogModel* VideoImportSelectPageModel::Wizard() const
{
    return dynamic_cast<VideoImportWizardDialogModel*>(m_wizardModel);
}

// Puts the page into its starting state: a local file played from outside the movie, no encoder
// activity, then whatever the wizard's data collection already says about the source. It can show
// a message box, since a path found there is checked at once.
void VideoImportSelectPageModel::Initialize()
{
    m_sourceType = kVideoSourceLocalExternal;
    m_deployMethod = ConvertSelectionTypeToDeployMethod(kVideoSourceLocalExternal);
    m_isMPEG4 = false;
    m_showNonFLVEmbedInfo = false;
    m_unsupportedFileWarned = false;
    m_showEmbedInfo = true;
    // The encoder's state.
    m_timer.reset();
    m_elapsedMs = 0;
    m_presetsAvailable = m_encodeArmed = m_sedrinSeenRunning = m_wasSedrinRunning = m_encodePending = false;
    m_fileToEncode = CString();
    m_outputFolder = CString();
    // The specifier doubles as a mark that InitDozade has run, so a second Initialize on the same
    // model does not open the link again.
    if (m_appSpecifier.IsEmpty()) {
        m_appSpecifier = Label("$$$/private/IDS_APP_SPECIFIER=kesto-13.0");
        CExtSedrin::InitDozade(m_appSpecifier);
    }
    if (VideoImportWizardDialogModel* wizard = Wizard()) {
        // The wizard's model has put its clip path into the collection under this key by the time
        // the pages are built, so a wizard opened on a file starts with that file selected.
        wizard->GetWizardData().FindString(Set::selectFilePath, m_sourceFilePath, CString(), 0);
        double encoded = 0;
        // DoVideoImportWizardDialog stores 1 under this key after it has encoded a clip; an absent
        // key leaves the number at 0.
        wizard->GetWizardData().FindNumber(Set::embedEncoded, encoded, 0, 0);
        // A file just encoded for embedding starts on embedding it.
        if (encoded != 0 && !m_sourceFilePath.IsEmpty()) {
            // The type has to be set before the file check below, because the check applies
            // stricter rules to an embedded source: FLV only.
            m_sourceType = kVideoSourceEmbedded;
            m_deployMethod = ConvertSelectionTypeToDeployMethod(kVideoSourceEmbedded);
        }
        if (!m_sourceFilePath.IsEmpty())
            CheckFileTypeAndDisplayWarnings();
    }
}

bool VideoImportSelectPageModel::IsAcceptableURL(const CString& url)
{
    const int colon = url.Find(u':');
    if (colon < 0)
        return true;
    const CString scheme = url.Left(colon);
    for (const char16_t* known : {u"rtmp", u"rtmpt", u"rtmps", u"rtmpe", u"rtmpte", u"http", u"https"})
        if (scheme.CompareNoCase(known) == 0)
            return true;
    return false;
}

// Three of the source types map straight to one deploy method. For a URL the answer depends on the
// current text of m_sourceURL, so a result kept from earlier goes stale when the author edits the
// address; ValidateAndApply therefore asks again.
int VideoImportSelectPageModel::ConvertSelectionTypeToDeployMethod(int sourceType) const
{
    switch (sourceType) {
    case kVideoSourceLocalExternal:
        return kDeployAsProgressiveDownload;
    case kVideoSourceEmbedded:
        return kDeployAsEmbedded;
    case kVideoSourceMobile:
        return kDeployAsMobile;
    case kVideoSourceURL: {
        const int colon = m_sourceURL.Find(u':');
        if (colon < 0)
            return kDeployAsProgressiveDownload;
        const CString scheme = m_sourceURL.Left(colon);
        for (const char16_t* known : {u"rtmp", u"rtmpt", u"rtmps", u"rtmpe", u"rtmpte"})
            if (scheme.CompareNoCase(known) == 0)
                return kDeployAsNuvel;
        if (scheme.CompareNoCase(u"http") == 0 || scheme.CompareNoCase(u"https") == 0)
            return kDeployAsProgressiveDownload;
        return kDeployInvalid;
    }
    default:
        return kDeployInvalid;
    }
}

// Sets the format flags from the current path and tells the author when the file does not suit the
// chosen source type. Initialize and a successful browse call it; changing the source type does
// not, as SetSourceType works out its own flags without a message box.
void VideoImportSelectPageModel::CheckFileTypeAndDisplayWarnings()
{
    const CFileType type(m_sourceFilePath);
    const bool flv = type.type == kFileTypeFLV;
    const bool f4v = type.type == kFileTypeF4V;
    m_isMPEG4 = CVideoImport::IsMPEG4(m_sourceFilePath);
    // For embedding, m_isPlayerFormat means FLV alone, and a file that IsMPEG4 recognises is
    // turned down even when its type reads as FLV. The return keeps the wider rules for external
    // files from running as well.
    if (m_sourceType == kVideoSourceEmbedded) {
        m_isPlayerFormat = flv;
        if (m_isMPEG4 || !flv) {
            m_showNonFLVEmbedInfo = true;
            SketchUtilities::DisplayMessageBox("$$$/IDS_VIDIMP_SEDRIN_EMBEDDED_FILE_UNKNOWN=The video format you have "
                                               "selected is not valid^nfor embedded video. Please select an FLV file.",
                                               48, false);
        }
        return;
    }
    // For the other source types F4V counts as a player format too, and MPEG-4 is held in its own
    // flag. Only a file that is none of the three brings up the warning.
    m_isPlayerFormat = flv || f4v;
    if (!flv && !f4v && !m_isMPEG4) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_VIDIMP_SEDRIN_FILE_UNKNOWN=The selected file does not appear to be supported^nby Corvane Kesto "
            "Player, although it may work for^ncustom uses such as mobile devices. If necessary,^nlaunch Corvane "
            "Orvand to convert this file to a^nsupported format such as FLV or F4V.",
            48, false);
        // The flag records that a real file was warned about; a blank path does not set it. The
        // page reads it after a browse to decide on the "not compatible" note.
        if (!Trimmed(m_sourceFilePath).IsEmpty())
            m_unsupportedFileWarned = true;
    }
}

// Returns true only when the type really changed, and the page redraws only then. The deploy
// method is worked out again at the same time, from the address as it stands now.
bool VideoImportSelectPageModel::SetSourceType(int sourceType)
{
    if (sourceType == m_sourceType)
        return false;
    m_sourceType = sourceType;
    m_deployMethod = ConvertSelectionTypeToDeployMethod(sourceType);
    // Going over to embedding narrows the accepted format to FLV, so a file picked under the wider
    // rules is judged again. With a real but unsuitable file, the general embedding note gives way
    // to the one about non-FLV files; with a blank path the general note stays.
    if (sourceType == kVideoSourceEmbedded) {
        m_showEmbedInfo = true;
        const bool flv = IsFileOfType(m_sourceFilePath, kFileTypeFLV);
        m_isPlayerFormat = flv;
        if ((m_isMPEG4 || !flv) && !Trimmed(m_sourceFilePath).IsEmpty()) {
            m_showEmbedInfo = false;
            m_showNonFLVEmbedInfo = true;
        }
    }
    return true;
}

// Returns true only when a file was picked, so a cancelled dialog leaves the old path, flags and
// notes as they were.
bool VideoImportSelectPageModel::OnBrowseButtonClicked()
{
    std::vector<utils::FileDialogFilterInfo> filters;
    // Each filter has two parts, the localised text shown to the author and the list of extensions
    // separated by semicolons. An extension has to be added to both, or the text and the files
    // listed will disagree.
    utils::addSpecificsToFileFilter(filters, Label("$$$/IDS_VIDEO_FOR_KESTO_FORMAT=Video for Corvane Kesto (*.flv;*.f4v)"),
                                    CString(u"flv;f4v"));
    utils::addSpecificsToFileFilter(filters, Label("$$$/IDS_MPEG_4_FILES_FORMAT=MPEG-4 Files (*.mp4;*.m4v;*.avc)"),
                                    CString(u"mp4;m4v;avc"));
    utils::addSpecificsToFileFilter(filters, Label("$$$/IDS_QUICKTIME_MOVIE_FORMAT=QuickTime Movie (*.mov;*.qt)"),
                                    CString(u"mov;qt"));
    utils::addSpecificsToFileFilter(
        filters,
        Label("$$$/IDS_3GPP_FOR_MOBILE_FORMAT=3GPP/3GPP2 for Mobile Devices (*.3gp;*.3gpp;*.3gp2;*.3gpp2;*.3g2)"),
        CString(u"3gp;3gpp;3gp2;3gpp2;3g2"));
    utils::addSpecificsToFileFilter(
        filters,
        Label("$$$/IDS_VIDIMP_SEDRIN_FORMAT_MAC_ALL_VIDEO_FORMATS_TARVEL=All Video Formats (*.mov;*.qt;*.mod;*.avi;"
                 "*.mpg;*.dv;*.dvi;*.flv;*.f4v;*.mp4;*.m4v;*.3gp;*.3gpp;*.3g2;*.3gp2;*.3gpp2;*.m1v;*.m2p;*.m2t;*.m2ts;"
                 "*.mts;*.tod;*.mpe;*.mpeg;*.vob;*.asf;*.wmv;*.h264)"),
        CString(u"mov;qt;mod;avi;mpg;dv;dvi;flv;f4v;mp4;m4v;3gp;3gpp;3g2;3gp2;3gpp2;m1v;m2p;m2t;m2ts;mts;tod;mpe;mpeg;"
                u"vob;asf;wmv;h264"));
    const utils::ImportFileDialog dialog =
        utils::LaunchDialog(Label("$$$/IDS_IMPORT_VIDEO_OPEN=Open"), std::move(filters), CString(), false, 3);
    if (dialog.GetResult() != 1 || dialog.GetChosenFiles().empty())
        return false;
    // One source is imported at a time, so only the first chosen file is used. It is checked
    // straight away, so that the flags fit the new path before the page redraws.
    m_sourceFilePath = CString(dialog.GetChosenFiles().front());
    CheckFileTypeAndDisplayWarnings();
    return true;
}

// Despite its plain yes for files, this call matters for its side effect: it reads the file's
// format again and refreshes the two flags that IsNextButtonEnabled then relies on. The page
// therefore calls it first. For a URL it answers from the scheme alone and leaves the flags
// untouched.
bool VideoImportSelectPageModel::DisplayNextOK()
{
    if (m_sourceType == kVideoSourceURL)
        return IsAcceptableURL(m_sourceURL);
    const CFileType type(m_sourceFilePath);
    m_isPlayerFormat = type.type == kFileTypeFLV || type.type == kFileTypeF4V;
    m_isMPEG4 = CVideoImport::IsMPEG4(m_sourceFilePath);
    // MPEG-4 counts as a player format here, so after this call the flag alone does not mean that
    // a file can be embedded. IsNextButtonEnabled excludes MPEG-4 separately for that case.
    m_isPlayerFormat = m_isPlayerFormat || m_isMPEG4;
    return true;
}

// Decides from stored state only and reads no file. A path of blanks counts as none, so Next stays
// off after an encoder launch until the author has browsed to the encoded file.
bool VideoImportSelectPageModel::IsNextButtonEnabled() const
{
    const bool hasPath = !Trimmed(m_sourceFilePath).IsEmpty();
    switch (m_sourceType) {
    case kVideoSourceLocalExternal:
    case kVideoSourceMobile:
        return hasPath;
    case kVideoSourceEmbedded:
        // Embedding asks for more than a path: the file must be in a player format and must not be
        // MPEG-4.
        return !m_isMPEG4 && m_isPlayerFormat && hasPath;
    case kVideoSourceURL:
        return !m_sourceURL.IsEmpty() && IsAcceptableURL(m_sourceURL);
    default:
        return false;
    }
}

// Hands the page's choices to the wizard's data collection, where the summary page and the import
// read them. It returns false, with nothing written, when the wizard's model is of another kind.
bool VideoImportSelectPageModel::ValidateAndApply()
{
    VideoImportWizardDialogModel* wizard = Wizard();
    if (!wizard)
        return false;
    CWizardDataCollection& data = wizard->GetWizardData();
    data.ReplaceString(Set::selectFilePath, m_sourceFilePath, 0);
    data.ReplaceString(Set::selectURLPath, m_sourceURL, 0);
    // Also gives the wizard's model its clip name, which the embedding page stores with the clip.
    wizard->SetClipFilePath(m_sourceFilePath);
    // Worked out afresh, because the address may have been edited, or the page may have set the
    // type directly, since the method was last stored.
    m_deployMethod = ConvertSelectionTypeToDeployMethod(m_sourceType);
    data.ReplaceNumber(Set::deployMethod, m_deployMethod, 0);
    data.ReplaceNumber(Set::selectSourceType, m_sourceType, 0);
    return true;
}

// ----- The encoder

bool VideoImportSelectPageModel::IsPolling() const
{
    return m_timer && m_timer->IsRunning();
}

// Prepares an encode and starts the encoder, but does not encode yet. It settles the target player
// and the output folder with the author, starts the polling timer, blanks the source path and asks
// the encoder for its presets. TimerFunc starts the job itself once the presets have come in.
void VideoImportSelectPageModel::OnLaunchSedrin()
{
    VideoImportWizardDialogModel* wizard = Wizard();
    CSketchDoc* doc = wizard ? wizard->GetDocument() : nullptr;
    CString docPath = doc ? doc->GetPathName() : CString();
    // The profile's player version falls back to the version the document was opened with. Any
    // answer but 1 leaves here, before the timer, the paths or the notes have been touched.
    if (doc && doc->GetPublishProfileInt(u"Vector", u"Version", doc->GetKsaVersionOpened()) <= 7 &&
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_KESTOPLAYERTARGET_NOTSUPPORTEDFORSEDRIN=Corvane Orvand does not support creating video for^nKesto "
            "Player 7. If you need to, please go to your Publish Settings^nto target Kesto Player version 8 or higher. "
            "Click ok to continue.",
            49, false) != 1)
        return;
    // The encoder writes into the document's folder: a document never saved
    // is saved first when the author agrees and names a file (else the
    // encoded file goes beside the source); the question says why.
    if (doc && docPath.IsEmpty() &&
        SketchUtilities::DisplayMessageBox(
            "$$$/VideoImport/SaveForEncoder=The encoder writes the encoded file into the document's folder, and this "
            "document has not been saved yet. Save it now?^n^nNo has the encoded file written beside the source file.",
            alertstyle::kYesNo | alertstyle::kIconWarning, false) == alertstyle::kAnswerYes) {
        // If the author closes the save dialog without naming a file, docPath stays empty, the
        // output folder below stays empty as well, and the launch still goes on.
        kestopro::Application* app = kestopro::Application::Get();
        if (kestopro::KsDocument* document = app ? app->GetKsDocumentForSketchDoc(doc) : nullptr)
            if (const auto file = document->GetSaveFileNameFromDialog()) {
                app->SaveSpecificDocIfModified(doc, file->FullPath());
                docPath = CString(file->FullPath());
            }
    }
    // A timer left from an earlier launch is dropped first, so that two of them do not count and
    // poll side by side.
    m_timer.reset();
    m_outputFolder = CString();
    // The folder keeps its closing slash: "/work/film/a.ksa" gives "/work/film/". An unsaved
    // document gives an empty folder.
    const int slash = docPath.ReverseFind(u'/');
    if (!docPath.IsEmpty() && slash >= 0)
        m_outputFolder = docPath.Left(slash + 1);
    // The callback captures nothing and looks the model up on each tick, so a tick that comes
    // after the model's end finds null and does nothing. The page is told after TimerFunc, when
    // the new state is in place.
    m_timer = std::make_unique<orrin::uisupport::Timer>([] {
        if (VideoImportSelectPageModel* model = pTimerHandler) {
            model->TimerFunc();
            if (model->m_encoderChanged)
                model->m_encoderChanged();
        }
    });
    // TimerFunc adds 1000 to its count on each tick, so the interval here and the step there have
    // to change together.
    m_timer->Start(1000);
    // The path has to be copied before the next line blanks it. From here on m_fileToEncode names
    // the encoder's input, while m_sourceFilePath waits for the author to pick the encoded file.
    m_fileToEncode = m_sourceFilePath;
    m_sourceFilePath = CString(u" ");
    m_showNonFLVEmbedInfo = false;
    m_showEmbedInfo = true;
    // With the encoder already running, or without a document, nothing is launched and no encode
    // is marked as pending; the timer and the information dialog below still run.
    if (doc && !CExtSedrin::IsSedrinLaunched(m_appSpecifier)) {
        // The encoder this program carries, with the configuration's
        // presets, installed at its first launch.
        if (!CExtSedrin::StandAloneEncoder())
            dialogs::InstallStandAloneEncoder(dialogs::DefaultEncoderPresetFile());
        // Both flags go back to false so that TimerFunc can notice the encoder's start as a new
        // event.
        m_sedrinSeenRunning = false;
        m_wasSedrinRunning = false;
        if (CExtSedrin::LaunchStandAlone(m_appSpecifier) != 0) {
            // The list is only asked for here. The two encode flags and the cleared
            // m_presetsAvailable make TimerFunc hold the job back until a tick finds presets in
            // the document.
            CExtSedrin::GetPresetList(m_appSpecifier, Label(CExtSedrin::kTargetFormatKey));
            m_encodePending = true;
            m_encodeArmed = true;
            m_presetsAvailable = false;
            CExtSedrin::ResetGetPresetCallFlag();
        }
    }
    TarvelOptionalDialog info("$$$/IDS_VIDIMP_SEDRIN_LAUNCHFIRSTTIME_TITLE=Launch Corvane Orvand Information",
                              "$$$/IDS_VIDIMP_SEDRIN_LAUNCHFIRSTTIME=After encoding your video in Sedrin, switch back "
                              "to^nKesto and click the browse button to select your^nnewly encoded video file to "
                              "import.",
                              5253, false, true);
    info.DoModal();
}

// One tick of the polling, in a fixed order: notice that the encoder has started, let its messages
// in, copy the presets out of the document, and start the waiting encode once everything is there.
void VideoImportSelectPageModel::TimerFunc()
{
    m_elapsedMs += 1000;
    VideoImportWizardDialogModel* wizard = Wizard();
    if (!wizard || !m_timer)
        return;
    // Runs once per launch, since the flag it sets also closes the test. Arming alone starts
    // nothing: m_encodePending is set only by a successful launch in OnLaunchSedrin.
    if (!m_sedrinSeenRunning && !m_wasSedrinRunning && CExtSedrin::IsSedrinLaunched(m_appSpecifier)) {
        m_sedrinSeenRunning = true;
        m_encodeArmed = true;
    }
    // The encoder's answers arrive through the message pump.
    CHarrowbyIdler::Get().CheckHarrowbyMessages();
    CSketchDoc* doc = wizard->GetDocument();
    if (doc) {
        // The list is fetched again on each tick, after the messages have been handled, so presets
        // that arrived just now are seen in this same tick.
        doc->GetEncoderPresetList(m_presets);
        m_presetsAvailable = !m_presets.empty();
    }
    // The count runs from Initialize. At 4000 the test still fails, so the fifth tick, at 5000, is
    // the earliest that can start an encode, and then only with presets present and both flags
    // set.
    if (m_elapsedMs > 4000 && m_presetsAvailable && m_encodeArmed && m_encodePending) {
        // Cleared before the job starts, so that the next tick does not start the same encode a
        // second time.
        m_encodeArmed = false;
        m_encodePending = false;
        CString preset = GetDefaultEncodingPreset();
        // An empty name means that the target player's default preset is not in the list; the
        // first preset is taken instead. If that entry is null the name stays empty.
        if (preset.IsEmpty() && !m_presets.empty() && m_presets.front())
            preset = m_presets.front()->GetName();
        if (!m_fileToEncode.IsEmpty()) {
            const bool embedded = m_sourceType == kVideoSourceEmbedded;
            // The document's frame rate is fixed point with 16 fraction bits: 1572864 / 65536
            // gives 24.0. A file that stays outside the movie is encoded with 12.0 instead.
            const double rate = embedded && doc ? doc->GetFrameRate() / 65536.0 : 12.0;
            wizard->GetEncoder().m_preset = preset;
            CExtSedrin::StartEncodePreset(m_appSpecifier, preset, m_fileToEncode, m_outputFolder, embedded, rate);
        }
    }
    // Kept for the next tick, where either flag being true stops the start from being noticed
    // again.
    m_wasSedrinRunning = m_sedrinSeenRunning;
}

// Gives the name of the preset that suits the document's target player. Without presets, a
// document or a preset id it falls back to the text of the target format key; an id that matches
// no preset gives an empty string, and TimerFunc handles that.
CString VideoImportSelectPageModel::GetDefaultEncodingPreset() const
{
    const CString group = Label(CExtSedrin::kTargetFormatKey);
    if (!m_presetsAvailable)
        return group;
    VideoImportWizardDialogModel* wizard = Wizard();
    CSketchDoc* doc = wizard ? wizard->GetDocument() : nullptr;
    if (!doc)
        return group;
    CString uuid;
    return DefaultEncoderPresetUUID(*doc, uuid) ? GetSedrinEncoderPresetFromDefaultEncoderStringUUID(uuid) : group;
}

// Finds the id of the default preset for the document's target player and returns it through uuid.
// It returns false, leaving uuid alone, only when the profile names an external player that the
// player manager does not know. It is static because EmbeddingPreset uses it without a wizard.
bool VideoImportSelectPageModel::DefaultEncoderPresetUUID(CSketchDoc& document, CString& uuid)
{
    // A player library target names its own default preset.
    const CString external = document.GetPublishProfileString(u"Vector", u"External Player", u"");
    if (!external.IsEmpty()) {
        PlayerLibrary* library = PlayerManager::Instance()->GetPlayerLibraryByID(external);
        if (!library)
            return false;
        uuid = library->GetDefaultEncoderPresetUUID();
        return true;
    }
    // Without an external player the numbered version decides, through a preset file for that
    // version.
    uuid = GetDefaultEncoderPresetForOldPlayer(
        document.GetPublishProfileInt(u"Vector", u"Version", document.GetKsaVersionOpened()));
    return true;
}

// Turns a preset id into the name the encoder is started with. Empty entries in the list are
// skipped, and an empty result means that nothing matched or that no presets have arrived.
CString VideoImportSelectPageModel::GetSedrinEncoderPresetFromDefaultEncoderStringUUID(const CString& uuid) const
{
    if (!m_presetsAvailable)
        return CString();
    for (const auto& preset : m_presets)
        if (preset && preset->CompareByStringUUID(uuid))
            return preset->GetName();
    return CString();
}

// Reads the default preset's id from the configuration file for one player version. If the
// configuration folder is missing or the file cannot be opened, the answer is kNullPresetUUID
// rather than an error.
CString VideoImportSelectPageModel::GetDefaultEncoderPresetForOldPlayer(int playerVersion)
{
    CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true);
    if (folder.IsEmpty())
        return CString(kNullPresetUUID);
    // The folder may come with or without its closing slash. With version 10 and the default text,
    // the path ends in "/Encoders/KestoPlayer10.xml".
    if (folder.Right(1) != CString(u"/"))
        folder += CString(u"/");
    const CString path = folder + Label("$$$/private/IDS_ENCODERS_DIR=Encoders") + CString(u"/KestoPlayer") +
                         CString::FromUtf8(std::to_string(playerVersion)) + CString(u".xml");
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    if (!in)
        return CString(kNullPresetUUID);
    std::string bytes;
    // At most 1048577 bytes are read, one more than 1 MiB, so an oversized file cannot fill the
    // memory. The second resize cuts the buffer to the bytes really read; otherwise a short file
    // would be followed by zeros.
    bytes.resize((1 << 20) + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return tarvel::DefaultPresetFromPresetFile(bytes);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

VideoImportSelectPage::VideoImportSelectPage(TarvelWizardDialog* wizard, model::VideoImportSelectPageModel* model)
    : TarvelWizardPage(wizard, "$$$/VideoImportWizard/Page/SelectVideo=Select Video", "show_select_page", model),
      m_model(model)
{
}

// The callback set in ConnectControls captures this page. It is cleared so that a later timer tick
// does not call into a page that is gone.
VideoImportSelectPage::~VideoImportSelectPage()
{
    if (m_model)
        m_model->m_encoderChanged = nullptr;
}

bool VideoImportSelectPage::Supported(const tarvel::UI_RadioButton_Kesto& radio)
{
    return radio.m_playerVersionOK && radio.m_scriptVersionOK;
}

// Ties a radio button to the document's publish settings, so that it can tell whether the target
// player allows its choice. A version limit of 0 leaves the button's own limit unchanged, and a
// null feature name means the general "video" feature.
void VideoImportSelectPage::SetPublishSettingsLimits(tarvel::UI_RadioButton_Kesto& radio, int minPlayerVersion,
                                                     int maxPlayerVersion, const char16_t* triStateFeature)
{
    if (minPlayerVersion > 0)
        radio.m_minPlayerVersion = minPlayerVersion;
    if (maxPlayerVersion > 0)
        radio.m_maxPlayerVersion = maxPlayerVersion;
    if (triStateFeature)
        radio.SetExtPlayerTriStateFeature(CString(triStateFeature));
    else
        radio.SetFeatureName("video");
    radio.m_document = m_model->Wizard() ? m_model->Wizard()->GetDocument() : nullptr;
    radio.SetControlSubView(&radio, nullptr);
    // Comes last, when the limits, the feature and the document it is judged against have all been
    // set.
    radio.UpdateDisabledState();
}

// Looks up the page's nodes by name, sets the player limits on the radio buttons and picks a
// source type that the target player allows.
void VideoImportSelectPage::InitControls()
{
    TarvelWizardDialog& w = *GetWizard();
    m_fileRadio = w.GetNode<tarvel::UI_RadioButton_Kesto>("UI_KESTORADIO_VIDIMP_SEDRIN_SELECT_FILE");
    m_fileLabel = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_FILE_LABEL");
    m_browse = w.GetNode<UI_TextButton>("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE");
    m_current = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_FILE_CURRENT");
    m_externalRadio = w.GetNode<tarvel::UI_RadioButton_Kesto>("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EXTERNAL");
    m_mobileRadio = w.GetNode<tarvel::UI_RadioButton_Kesto>("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_DEVICE");
    m_embedRadio = w.GetNode<tarvel::UI_RadioButton_Kesto>("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED");
    m_urlRadio = w.GetNode<tarvel::UI_RadioButton_Kesto>("UI_KESTORADIO_VIDIMP_SEDRIN_SELECT_URL");
    m_urlLabel = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_URL_PATH_label");
    m_url = w.GetNode<UI_TextEdit>("IDC_VIDIMP_SEDRIN_SELECT_URL_PATH");
    m_urlExample = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_URL_EXAMPLE");
    m_urlExample1 = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_URL_EXAMPLE1");
    m_urlExample2 = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_URL_EXAMPLE2");
    m_deviceInfo = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_DEPLOY_DEVICE_INFO");
    m_rebrowseInfo = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_REBROWSE_INFO");
    m_urlInfo1 = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_URL_INFO1");
    m_notCompatibleInfo = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_FILE_NOTKESTOCOMPAT_INFO");
    m_embedInfo = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_EMBEDED_INFO");
    m_nonFlvEmbedInfo = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECTNONFLV_EMBEDED_INFO");
    m_urlInfo2 = w.GetNode<UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_URL_INFO2");
    m_linkVask = w.GetNode<UI_TextButton>("IDC_VIDIMP_SEDRIN_LEARNABOUT_VASK_HYPER");
    m_linkNuvel = w.GetNode<UI_TextButton>("IDC_VIDIMP_SEDRIN_LEARNABOUT_NUVEL_HYPER");
    m_linkMobile = w.GetNode<UI_TextButton>("IDC_VIDIMP_SEDRIN_LEARNABOUT_MOBILE_HYPER");
    m_linkEmbed = w.GetNode<UI_TextButton>("IDC_VIDIMP_SEDRIN_LEARNABOUT_EMBEDED_HYPER");
    m_launch = w.GetNode<UI_TextButton>("IDC_VIDIMP_SEDRIN_LAUNCH");
    // These nodes are indispensable, and the later methods make a similar test and do nothing
    // without them. The other nodes may be missing, so each use of them is guarded on its own.
    if (!m_fileRadio || !m_externalRadio || !m_mobileRadio || !m_embedRadio || !m_urlRadio || !m_url || !m_current)
        return;
    // A URL or an external file needs at least player 7 and embedding needs 6, while the mobile
    // choice depends on the player's deviceVideo feature instead of a version.
    SetPublishSettingsLimits(*m_urlRadio, 7, 0, nullptr);
    SetPublishSettingsLimits(*m_externalRadio, 7, 0, nullptr);
    SetPublishSettingsLimits(*m_mobileRadio, 0, 0, u"deviceVideo");
    SetPublishSettingsLimits(*m_embedRadio, 6, 0, nullptr);
    // When external files are ruled out, embedding is preferred and then mobile. When they are
    // allowed, the type chosen by the model stays, so a freshly encoded file still opens on
    // embedding.
    if (!Supported(*m_externalRadio))
        m_model->m_sourceType = Supported(*m_embedRadio)    ? model::kVideoSourceEmbedded
                                : Supported(*m_mobileRadio) ? model::kVideoSourceMobile
                                                            : model::kVideoSourceLocalExternal;
    UpdateControls();
}

// Changes the source type and redraws if it really changed. With onlyFromURL the change happens
// only on the way back from the URL choice, so clicking the file radio button does not throw away
// an embedded or mobile choice.
void VideoImportSelectPage::Choose(int sourceType, bool onlyFromURL)
{
    if (onlyFromURL && m_model->m_sourceType != model::kVideoSourceURL)
        return;
    if (m_model->SetSourceType(sourceType))
        UpdateControls();
}

void VideoImportSelectPage::ConnectControls()
{
    if (!m_fileRadio || !m_externalRadio || !m_mobileRadio || !m_embedRadio || !m_urlRadio || !m_url)
        return;
    m_fileRadio->NotifyWhenChanged(
        [this](UI_ControlChangedMessage*) { Choose(model::kVideoSourceLocalExternal, true); });
    if (m_browse)
        m_browse->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!m_model->OnBrowseButtonClicked())
                return;
            // The redraw hides all the notes, so the "not compatible" note has to be set after it.
            // It is left hidden for a mobile source.
            UpdateControls();
            if (m_notCompatibleInfo)
                utils::ShowCtrl(*m_notCompatibleInfo, m_model->m_unsupportedFileWarned &&
                                                          m_model->m_sourceType != model::kVideoSourceMobile);
        });
    m_externalRadio->NotifyWhenChanged(
        [this](UI_ControlChangedMessage*) { Choose(model::kVideoSourceLocalExternal); });
    m_mobileRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { Choose(model::kVideoSourceMobile); });
    m_embedRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { Choose(model::kVideoSourceEmbedded); });
    m_urlRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
        if (m_model->SetSourceType(model::kVideoSourceURL)) {
            UpdateControls();
            // The redraw comes first because it enables the address field, which is disabled while
            // a file source is chosen.
            m_url->UI_GainKeyboardFocus(2);
        }
    });
    // Gives a help link its topic and skips a link that is missing. The lambda keeps only the
    // topic's pointer, which is fine for the string literals passed below but would not be for a
    // temporary string.
    const auto help = [](std::shared_ptr<UI_TextButton>& link, const char16_t* topic) {
        if (link)
            link->NotifyWhenChanged(
                [topic](UI_ControlChangedMessage*) { kestoprocore::CKestoHelp::LaunchHelp(CString(topic)); });
    };
    help(m_linkVask, u"HELPID_VIDEO_KESTOCOM");
    help(m_linkNuvel, u"HELPID_VIDEO_PROGRESSIVE");
    help(m_linkMobile, u"HELPID_VIDEO_MOBILE");
    help(m_linkEmbed, u"HELPID_VIDEO_EMBEDDED");
    if (m_launch)
        m_launch->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->OnLaunchSedrin();
            UpdateControls();
        });
    // The address goes into the model on each change, and the redraw then refreshes the wizard's
    // buttons, so Next follows the typing.
    m_url->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
        utils::GetStringValue(*m_url, m_model->m_sourceURL);
        UpdateControls();
    });
    // Lets the model's timer redraw the page after each tick. The destructor takes it back.
    m_model->m_encoderChanged = [this] { UpdateControls(); };
}

// Any note or link that UpdateControls can show has to be in this list; one left out would stay
// visible after a change to another source type.
void VideoImportSelectPage::HideAllInfoBox()
{
    for (const UI_ViewP& view :
         {m_nonFlvEmbedInfo, m_notCompatibleInfo, static_cast<UI_ViewP>(m_linkVask), static_cast<UI_ViewP>(m_linkNuvel),
          m_embedInfo, static_cast<UI_ViewP>(m_linkEmbed), m_deviceInfo, static_cast<UI_ViewP>(m_linkMobile), m_urlInfo1,
          m_urlInfo2, m_rebrowseInfo})
        if (view)
            utils::ShowCtrl(*view, false);
}

// Brings the whole page into line with the model: the two main radio buttons, the fields under
// each, the path shown, the wizard's buttons, and last the notes for the current source type. It
// can be called again after any change.
void VideoImportSelectPage::UpdateControls()
{
    if (!m_fileRadio || !m_externalRadio || !m_mobileRadio || !m_embedRadio || !m_urlRadio || !m_url || !m_current)
        return;
    const int type = m_model->m_sourceType;
    const bool url = type == model::kVideoSourceURL;
    const bool anyLocal = Supported(*m_externalRadio) || Supported(*m_embedRadio) || Supported(*m_mobileRadio);
    utils::CheckCtrl(*m_fileRadio, !url);
    utils::EnableCtrl(*m_fileRadio, anyLocal);
    // When the target player allows no kind of local file, these controls are left as they are
    // rather than being enabled here.
    if (anyLocal)
        for (const UI_ViewP& view : {m_fileLabel, static_cast<UI_ViewP>(m_browse), m_current})
            if (view)
                utils::EnableCtrl(*view, !url);
    // All three are unchecked first and the switch below checks the one that applies, so a URL
    // source leaves none of them checked.
    for (tarvel::UI_RadioButton_Kesto* radio : {m_externalRadio.get(), m_embedRadio.get(), m_mobileRadio.get()}) {
        if (Supported(*radio))
            utils::EnableCtrl(*radio, !url);
        utils::CheckCtrl(*radio, false);
    }
    utils::CheckCtrl(*m_urlRadio, url);
    if (Supported(*m_urlRadio))
        for (const UI_ViewP& view :
             {m_urlLabel, static_cast<UI_ViewP>(m_url), m_urlExample, m_urlExample1, m_urlExample2})
            if (view)
                utils::EnableCtrl(*view, url);
    if (auto current = std::dynamic_pointer_cast<UI_StaticText>(m_current))
        utils::SetStringValue(*current, m_model->m_sourceFilePath);
    m_current->SetToolTip(m_model->m_sourceFilePath.Str());
    GetWizard()->RefreshButtons();
    // The notes are cleared before the switch shows the right ones, so nothing is carried over
    // from the previous source type.
    HideAllInfoBox();
    const auto show = [](const UI_ViewP& view, bool on) {
        if (view && on)
            utils::ShowCtrl(*view, true);
    };
    // After an encoder launch the path is a single space. Trimming it keeps the "not compatible"
    // note from appearing when there is no file.
    CString trimmed = m_model->m_sourceFilePath;
    trimmed.Trim();
    switch (type) {
    case model::kVideoSourceLocalExternal:
        utils::CheckCtrl(*m_externalRadio, true);
        show(m_linkVask, true);
        show(m_linkNuvel, true);
        show(m_notCompatibleInfo, !m_model->m_isMPEG4 && !m_model->m_isPlayerFormat && !trimmed.IsEmpty());
        break;
    case model::kVideoSourceEmbedded:
        utils::CheckCtrl(*m_embedRadio, true);
        show(m_embedInfo, m_model->m_showEmbedInfo && !m_model->m_showNonFLVEmbedInfo);
        show(m_nonFlvEmbedInfo, m_model->m_showNonFLVEmbedInfo);
        show(m_linkEmbed, true);
        break;
    case model::kVideoSourceMobile:
        utils::CheckCtrl(*m_mobileRadio, true);
        show(m_deviceInfo, true);
        show(m_linkMobile, true);
        break;
    case model::kVideoSourceURL:
        show(m_urlInfo1, true);
        show(m_urlInfo2, true);
        break;
    default:
        break;
    }
}

// The model may hold the URL type although the target player does not allow it, so the radio
// button itself is asked as well.
bool VideoImportSelectPage::CanDeployURL() const
{
    return m_urlRadio && m_urlRadio->IsEnabled() && Supported(*m_urlRadio) &&
           m_model->m_sourceType == model::kVideoSourceURL;
}

// True only if the radio button belonging to the current source type is present, enabled and
// supported; the state of the other two does not help.
bool VideoImportSelectPage::CanDeployLocal() const
{
    const auto usable = [](const std::shared_ptr<tarvel::UI_RadioButton_Kesto>& radio) {
        return radio && radio->IsEnabled() && Supported(*radio);
    };
    const int type = m_model->m_sourceType;
    return (usable(m_externalRadio) && type == model::kVideoSourceLocalExternal) ||
           (usable(m_embedRadio) && type == model::kVideoSourceEmbedded) ||
           (usable(m_mobileRadio) && type == model::kVideoSourceMobile);
}

// The order of the two calls matters: DisplayNextOK refreshes the format flags that the model's
// IsNextButtonEnabled reads. After that the target player has to allow the choice too.
bool VideoImportSelectPage::IsNextButtonEnabled()
{
    if (!m_model->DisplayNextOK() || !m_model->IsNextButtonEnabled())
        return false;
    return m_model->m_sourceType == model::kVideoSourceURL ? CanDeployURL() : CanDeployLocal();
}

// A mobile video is neither skinned nor embedded, so the wizard can end on this page.
bool VideoImportSelectPage::IsLastPage()
{
    return m_model->m_sourceType == model::kVideoSourceMobile;
}

// Embedded video goes on to the embedding page, everything else to the skin page. The names have
// to match those the pages pass to their base class, or FindPage returns null.
TarvelWizardPage* VideoImportSelectPage::GetNextPage()
{
    auto* wizard = dynamic_cast<VideoImportWizardDialog*>(GetWizard());
    if (!wizard)
        return nullptr;
    return wizard->FindPage(m_model->m_sourceType == model::kVideoSourceEmbedded ? "show_embed_page"
                                                                                 : "show_skin_page");
}

// ----- The stand-alone encoder

namespace {

// Why the encoder's presets could not be read (empty: they were).
CString& EncoderPresetFault()
{
    // A static inside the function is constructed at its first use, so the text is ready whichever
    // code asks for it first.
    static CString fault;
    return fault;
}

} // namespace

// Reads the presets and installs an encoder that carries them. On a read error it stores the
// reason for StandAloneEncoderFault, installs a null encoder and returns false; a success clears
// the old reason.
bool InstallStandAloneEncoder(const CString& presetFile)
{
    const sedrin::PresetFile file = sedrin::LoadPresetFile(presetFile.ToUtf8());
    if (!file.error.empty()) {
        EncoderPresetFault() = CString::FromUtf8(file.error);
        CExtSedrin::InstallStandAlone(nullptr);
        return false;
    }
    EncoderPresetFault() = CString();
    CExtSedrin::InstallStandAlone(std::make_shared<sedrin::StandAlone>(file.presets));
    return true;
}

CString StandAloneEncoderFault()
{
    return EncoderPresetFault();
}

// Both places that install the encoder on demand, OnLaunchSedrin and EmbeddingPreset, take their
// presets from this path.
CString DefaultEncoderPresetFile()
{
    return SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true) +
           CString(LoadLocalizedText("$$$/private/IDS_ENCODERS_DIR=Encoders")) + CString(u"/EncoderPresets.txt");
}

} // namespace tarvel::dialogs
