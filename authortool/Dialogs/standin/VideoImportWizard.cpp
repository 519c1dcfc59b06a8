/*
 * Gathers the answers for a video import and, on request, has a separate encoder convert the
 * source file first. The model holds the answers and the encoding state; the dialog copies control
 * changes into it and redraws from it. Launching the encoder starts a one-second timer, whose step
 * collects presets, follows the running job and then calls back into the dialog. The path to
 * import is emptied while a job runs and set again when it ends. On OK the checked answers go into
 * the caller's data collection, and a replaceable answerer can stand in for the dialog.
 */
#include "Dialogs/standin/VideoImportWizard.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "AppFramework/EncoderPreset.h"
#include "AppFramework/SketchDoc.h"
#include "ImportExport/ExtSedrin.h"
#include "ImportExport/VideoImport.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/XmlReader.h"
#include "Utility/HarrowbyIdler.h"
#include "orrin/Timers.h"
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

// Folds ASCII letters only, which is enough for comparing URL schemes and does not depend on the
// locale.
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
    // Any colon is taken as the end of a scheme, so a relative path that contains one is judged by
    // the text before it and refused unless that is a known scheme.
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

// Takes plain decimals only: signs, exponents and blanks fail on the character test, before any
// conversion. ".5" and "1." pass, "." fails for want of a digit, and "1.5" fails the range test.
// The length limit of 16 also bounds what is converted.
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

namespace {

constexpr const char16_t* kNullUUID = u"00000000-0000-0000-0000-000000000000";

CString FileNameOf(const CString& path)
{
    CString folder, name, extension;
    GetFileNameComponents(path.GetString(), folder, name, extension);
    return extension.IsEmpty() ? name : name + CString(u".") + extension;
}

} // namespace

// The encoder is kept as a plain pointer and written to later, so it must outlive the model; it
// may be null.
VideoImportWizardModel::VideoImportWizardModel(CSketchDoc* document, const CString& path, bool toStage,
                                               CSedrinVideoImportEncoder* encoder)
    : DialogModel(document), m_path(path), m_placeOnStage(toStage), m_encoder(encoder)
{
    // The document's frame rate is 16.16 fixed point and the shift keeps the whole part: 24 fps is
    // stored as 1572864 and gives 24, and 29.97 gives 29.
    if (m_encoder && document)
        m_encoder->SetKSAFrameRate(static_cast<unsigned>(document->GetFrameRate()) >> 16);
    m_appSpecifier = Localized("$$$/private/IDS_APP_SPECIFIER=kesto-13.0");
    // Paired with ReleaseDozade in the destructor.
    CExtSedrin::InitDozade(m_appSpecifier);
}

VideoImportWizardModel::~VideoImportWizardModel()
{
    // An encoding that runs goes on; its file is the author's to import.
    CExtSedrin::ReleaseDozade();
    // The timer's callback captures this model, so the timer must not outlive it.
    m_timer.reset();
}

bool VideoImportWizardModel::IsPolling() const
{
    return m_timer && m_timer->IsRunning();
}

// Starts the polling and brings the encoder up, or asks an already running one for presets if the
// document has none. Pressing the button again is fine: the timer object is reused and a running
// encoder is not launched twice.
void VideoImportWizardModel::OnLaunchSedrin()
{
    CSketchDoc* doc = GetDocument();
    const CString docPath = doc ? doc->GetPathName() : CString();
    // A document targeting player 7 or lower gets a warning first. Any answer other than 1 leaves
    // before the timer or the encoder is touched.
    if (doc && doc->GetPublishProfileInt(u"Vector", u"Version", doc->GetKsaVersionOpened()) <= 7 &&
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_KESTOPLAYERTARGET_NOTSUPPORTEDFORSEDRIN=Corvane Orvand does not support creating video for^nKesto "
            "Player 7. If you need to, please go to your Publish Settings^nto target Kesto Player version 8 or higher. "
            "Click ok to continue.",
            49, false) != 1)
        return;
    // The document's folder, or none for a document never saved: then the
    // encoder writes beside the source.
    m_outputFolder = CString();
    // Keeps the trailing slash: for "/work/movie" the last slash is at 5 and the folder becomes
    // "/work/".
    const int slash = docPath.ReverseFind(u'/');
    if (slash >= 0)
        m_outputFolder = docPath.Left(slash + 1);
    if (!m_timer)
        m_timer = std::make_unique<orrin::uisupport::Timer>([this] {
            // The model steps first and the listener is told after, so the dialog redraws from the
            // new state.
            TimerFunc();
            if (m_encoderChanged)
                m_encoderChanged();
        });
    m_timer->Stop();
    m_timer->Start(1000);
    // Without a document the timer already runs, but no encoder is launched and no presets are
    // requested.
    if (!doc)
        return;
    std::vector<std::unique_ptr<CEncoderPreset>> listed;
    doc->GetEncoderPresetList(listed);
    // The encoder this program carries, with the configuration's presets,
    // installed at its first launch.
    if (!CExtSedrin::StandAloneEncoder())
        dialogs::InstallStandAloneEncoder(dialogs::DefaultEncoderPresetFile());
    // The encoder is not running, so both flags go back to false; otherwise TimerFunc would skip
    // its check and not notice the new run.
    if (!CExtSedrin::IsSedrinLaunched(m_appSpecifier)) {
        m_sedrinSeenRunning = false;
        m_wasSedrinRunning = false;
        if (CExtSedrin::LaunchStandAlone(m_appSpecifier) > 0) {
            CExtSedrin::GetPresetList(m_appSpecifier, Localized(CExtSedrin::kTargetFormatKey));
            // Holds back encoding until a timer step finds the document's preset list filled.
            m_presetsAvailable = false;
            CExtSedrin::ResetGetPresetCallFlag();
            m_encodeStatus = Localized("$$$/VideoImport/EncoderLaunched=The encoder is starting; its presets follow.");
        } else {
            m_encodeStatus = Localized("$$$/VideoImport/EncoderMissing=The encoder cannot be started.");
            // If the preset file could not be read, its error text is added, so the user sees why
            // the encoder did not start.
            const CString fault = dialogs::StandAloneEncoderFault();
            if (!fault.IsEmpty())
                m_encodeStatus += CString(u" ") + fault;
        }
    } else if (listed.empty()) {
        // A running encoder that this document has no presets from yet.
        CExtSedrin::GetPresetList(m_appSpecifier, Localized(CExtSedrin::kTargetFormatKey));
        CExtSedrin::ResetGetPresetCallFlag();
    }
}

// One polling step. It pumps the encoder's messages, refreshes the presets, then moves the current
// job along. The order matters: the messages must be handled before the preset list is read, or an
// answer would show up a step late.
void VideoImportWizardModel::TimerFunc()
{
    // Counts the timer's interval of 1000 ms; keep it in step with the value given to Start.
    m_elapsedMs += 1000;
    if (!IsPolling())
        return;
    if (!m_sedrinSeenRunning && !m_wasSedrinRunning && CExtSedrin::IsSedrinLaunched(m_appSpecifier))
        m_sedrinSeenRunning = true;
    // The encoder's answers arrive through the message pump, which this
    // modal form runs while it waits for them.
    CHarrowbyIdler::Get().CheckHarrowbyMessages();
    if (CSketchDoc* doc = GetDocument()) {
        doc->GetEncoderPresetList(m_presets);
        m_presetsAvailable = !m_presets.empty();
        // A default is picked only when the current choice does not fit the list, so the user's
        // own choice survives the later steps.
        if (m_presetsAvailable && (m_presetChoice < 0 || m_presetChoice >= static_cast<int>(m_presets.size()))) {
            const CString preferred = GetDefaultEncodingPreset();
            // Falls back to the first preset when no name matches the preferred one. The loop does
            // not stop at a match, so among equal names the last one is chosen.
            m_presetChoice = 0;
            for (size_t i = 0; i < m_presets.size(); ++i)
                if (m_presets[i] && m_presets[i]->GetName() == preferred)
                    m_presetChoice = static_cast<int>(i);
            // This is reached only when a default was just picked, so later steps do not overwrite
            // an encoding result with the hint. A status set by a running encoding is kept.
            if (m_encodeStatus.IsEmpty() || !IsEncoding())
                m_encodeStatus = Localized("$$$/VideoImport/EncoderReady=Choose a preset and click Encode.");
        }
    }
    if (IsEncoding()) {
        // Queued and running jobs only refresh the progress text. The three end states clear the
        // job id and put a path back into m_path, which StartEncode had emptied.
        const sedrin::Job job = CExtSedrin::EncodeJob(m_encodeJob);
        CString text;
        switch (job.state) {
        case sedrin::Job::kQueued:
        case sedrin::Job::kRunning:
            text = Localized("$$$/VideoImport/Encoding=Encoding @0: @1%");
            text.Replace(u"@0", FileNameOf(m_fileToEncode).GetString());
            // The done value is a fraction and the cast drops the rest: 0.429 shows as 42%.
            text.Replace(u"@1", CString::FromUtf8(std::to_string(static_cast<int>(job.done * 100))).GetString());
            m_encodeStatus = text;
            break;
        case sedrin::Job::kDone:
            m_encodeJob = 0;
            // From here on the encoded file is the one that validation checks and OK imports.
            m_path = CString::FromUtf8(job.output);
            if (m_encoder) {
                // Passes the result on to the caller's encoder object as well, which outlives this
                // model.
                m_encoder->m_destination = m_path;
                m_encoder->m_flag = true;
            }
            // A finished encoding's message tells what was left out (the sound).
            if (job.message.empty()) {
                text = Localized("$$$/VideoImport/Encoded=Encoded into @0. Import brings it in.");
            } else {
                text = Localized("$$$/VideoImport/EncodedWithout=Encoded into @0, but @1.");
                text.Replace(u"@1", CString::FromUtf8(job.message).GetString());
            }
            // Shared by both texts above, which each leave @0 for the file name.
            text.Replace(u"@0", FileNameOf(m_path).GetString());
            m_encodeStatus = text;
            break;
        case sedrin::Job::kCancelled:
            m_encodeJob = 0;
            // Returns to the source file, so the user can encode it again without browsing for it.
            m_path = m_fileToEncode;
            m_encodeStatus = Localized("$$$/VideoImport/EncodeStopped=The encoding was stopped.");
            break;
        case sedrin::Job::kFailed:
            m_encodeJob = 0;
            m_path = m_fileToEncode;
            text = Localized("$$$/VideoImport/EncodeFailed=The encoding failed: @0");
            text.Replace(u"@0", CString::FromUtf8(job.message).GetString());
            m_encodeStatus = text;
            break;
        }
    }
    m_wasSedrinRunning = m_sedrinSeenRunning;
}

// A null preset gives an empty name instead of being skipped, so an index in the popup is also the
// index in m_presets.
std::vector<CString> VideoImportWizardModel::PresetNames() const
{
    std::vector<CString> names;
    for (const auto& preset : m_presets)
        names.push_back(preset ? preset->GetName() : CString());
    return names;
}

// Hands the file in m_path to the encoder with the chosen preset. It refuses while a job runs,
// without a valid preset or without an existing file, and in those cases changes nothing, not even
// the status text.
bool VideoImportWizardModel::StartEncode()
{
    if (IsEncoding() || !m_presetsAvailable || m_presetChoice < 0 ||
        m_presetChoice >= static_cast<int>(m_presets.size()) || !m_presets[m_presetChoice] || m_path.IsEmpty() ||
        !SketchUtilities::FileExists(m_path))
        return false;
    CSketchDoc* doc = GetDocument();
    const CString preset = m_presets[m_presetChoice]->GetName();
    // Embedded video plays at the document's rate, so it is encoded at it.
    const bool embed = m_deployment == kEmbed;
    // Turns the 16.16 rate into frames per second, keeping the fraction: 1572864 / 65536.0 is
    // 24.0. Deployments other than embedding, or a missing document, use 12.
    const double rate = embed && doc ? doc->GetFrameRate() / 65536.0 : 12.0;
    // Whether the encoder took the file is seen from the last job id: the same id as before the
    // call, or one that is not positive, means it was refused. The source path then stays as it
    // was.
    const int before = CExtSedrin::LastEncodeJob();
    m_fileToEncode = m_path;
    CExtSedrin::StartEncodePreset(m_appSpecifier, preset, m_fileToEncode, m_outputFolder, embed, rate);
    const int job = CExtSedrin::LastEncodeJob();
    if (job == before || job <= 0) {
        m_encodeStatus = Localized("$$$/VideoImport/EncodeRefused=The encoder did not take the file.");
        return false;
    }
    if (m_encoder)
        m_encoder->m_preset = preset;
    m_encodeJob = job;
    // The file to import is the encoded one, once it is there.
    m_path = CString();
    CString text = Localized("$$$/VideoImport/Encoding=Encoding @0: @1%");
    text.Replace(u"@0", FileNameOf(m_fileToEncode).GetString());
    text.Replace(u"@1", u"0");
    m_encodeStatus = text;
    return true;
}

// Only sends the request. The job id and the status stay as they are until a later timer step sees
// the job cancelled.
void VideoImportWizardModel::StopEncode()
{
    if (IsEncoding())
        CExtSedrin::StopEncode(m_encodeJob);
}

// Without presets the name of the target format group is returned. Otherwise the player version
// selects a configuration file, its default uuid is looked up among the presets, and the matching
// name is returned. That name is empty when no preset matches, and TimerFunc then keeps the first
// preset.
CString VideoImportWizardModel::GetDefaultEncodingPreset() const
{
    const CString group = Localized(CExtSedrin::kTargetFormatKey);
    if (!m_presetsAvailable)
        return group;
    CSketchDoc* doc = GetDocument();
    // The version opened with the document stands in when the profile has no entry; 130 is used
    // when there is no document.
    const int version = doc ? doc->GetPublishProfileInt(u"Vector", u"Version", doc->GetKsaVersionOpened()) : 130;
    return GetSedrinEncoderPresetFromDefaultEncoderStringUUID(GetDefaultEncoderPresetForOldPlayer(version));
}

CString VideoImportWizardModel::GetSedrinEncoderPresetFromDefaultEncoderStringUUID(const CString& uuid) const
{
    if (!m_presetsAvailable)
        return CString();
    for (const auto& preset : m_presets)
        if (preset && preset->CompareByStringUUID(uuid))
            return preset->GetName();
    return CString();
}

// Reads the uuid of the default preset from the configuration file for one player version. A
// missing, oversized or malformed file is not reported: the null uuid comes back and the caller
// simply finds no match.
CString VideoImportWizardModel::GetDefaultEncoderPresetForOldPlayer(int playerVersion)
{
    CString result(kNullUUID);
    CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true);
    if (folder.IsEmpty())
        return result;
    if (folder.Right(1) != CString(u"/"))
        folder += CString(u"/");
    // Version 130 leads to "KestoPlayer130.xml" in the encoders folder.
    const CString path = folder + Localized("$$$/private/IDS_ENCODERS_DIR=Encoders") + CString(u"/KestoPlayer") +
                         CString::FromUtf8(std::to_string(playerVersion)) + CString(u".xml");
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    if (!in)
        return result;
    std::string bytes;
    constexpr size_t kMaxFile = 1 << 20;
    // The extra byte reveals a file over the limit: a file of 1048576 bytes fits, while a larger
    // one fills all 1048577 and is refused below without being read to its end.
    bytes.resize(kMaxFile + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // The buffer is passed on as a C string, so an embedded zero byte would silently cut the
    // document short.
    if (bytes.empty() || bytes.size() > kMaxFile || bytes.find('\0') != std::string::npos)
        return result;
    CXmlReader reader;
    reader.Initialize();
    if (!reader.LoadXmlBuffer(bytes.c_str()))
        return result;
    CXmlNode* root = reader.GetRootNode();
    // The root name is compared without regard to case. Exactly one player, and within it exactly
    // one encodingPresets element, is accepted.
    if (!root || CString(root->GetName()).CompareNoCase(u"encoders") != 0 || root->GetTotalChildren(u"player") != 1)
        return result;
    CXmlNode* player = root->GetChildNode(u"player", 0);
    if (!player || player->GetTotalChildren(u"encodingPresets") != 1)
        return result;
    CXmlNode* presets = player->GetChildNode(u"encodingPresets", 0);
    const unsigned count = presets ? presets->GetTotalChildren(u"preset") : 0;
    for (unsigned i = 0; i < count; ++i) {
        CXmlNode* preset = presets->GetChildNode(u"preset", i);
        // The first preset marked as default wins; later ones are not looked at.
        if (preset && CString(preset->GetElementAttrValue(u"default")).CompareNoCase(u"true") == 0)
            return CString(preset->GetElementAttrValue(u"uuid"));
    }
    return result;
}

// Returns the text for the first check that fails, or an empty string when the answers can be
// used. ValidateAndApply decides by it and the dialog shows it, so the refusal and its message
// come from the same checks. A new rule belongs here.
CString VideoImportWizardModel::Problem() const
{
    // A URL source skips the file checks, so a path left from another deployment does no harm.
    if (m_deployment == kComponentFromURL) {
        if (!IsLoadableURL(m_url))
            return Localized("$$$/VideoImport/BadURL=Enter the URL of the video: an rtmp, http or https "
                                     "address, or a path relative to the movie.");
    } else if (m_path.IsEmpty() || !SketchUtilities::FileExists(m_path)) {
        return Localized("$$$/VideoImport/NoFile=Choose a video file that exists.");
    } else if (m_deployment == kEmbed && CVideoImport::NeedsEncodingToEmbed(m_path)) {
        // Only FLV video is embedded: the file is encoded first, here.
        return CString(CVideoImport::EncodeFirstText());
    }
    // The skin is checked only for the playback component; leftover bad skin values do not block
    // embedding.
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
    // On cancel the earlier path stays.
    if (!chosen.chosen || chosen.paths.empty())
        return false;
    m_path = CString(chosen.paths.front());
    return true;
}

// Writes the answers under the keys the import reads, replacing values already there. The
// collection is the caller's, so this runs only after the answers were accepted.
void VideoImportWizardModel::WriteAnswers(CWizardDataCollection& answers) const
{
    using Set = CVideoImport::SetStr;
    // The source kinds: 1 a local file for the playback component, 2
    // embedded, 3 for mobile devices, 10 a URL (whose method the import
    // takes from the URL itself).
    const int sourceType[] = {2, 3, 1, CVideoImport::kSourceTypeURL};
    // Both tables are indexed by the deployment, so their entries must keep the order of its
    // enumerators. A new deployment needs an entry in each.
    const int method[] = {CVideoImport::kDeployEmbed, CVideoImport::kDeployMobileDevice,
                          CVideoImport::kDeployProgressive, CVideoImport::DeployMethodFromURLEx(m_url)};
    // Guards the table lookups: a deployment outside the range is written as embedding.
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
    // Adds one clip named after the file without folder and extension, so "/work/clip.flv" gives
    // "clip".
    CWizardDataCollection& clip = answers.AddCollection(Key(Set::clipItem));
    clip.ReplaceString(Key(Set::clipName), name.ToUtf8());
    clip.ReplaceNumber(Key(Set::clipInPoint), 0);
    clip.ReplaceNumber(Key(Set::clipOutPoint), 0);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

// Looks up the layout's nodes and fills them from the model. A node that the layout lacks stays
// null, which is why every use of a control is guarded. The lookups must come first, since the two
// update methods work on the members set here.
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
    m_launch = GetNode<UI_TextButton>("IDC_VIDIMP_SEDRIN_LAUNCH");
    m_preset = GetNode<UI_Popup>("UI_ENCODER_PRESET");
    m_encode = GetNode<UI_TextButton>("UI_ENCODE");
    m_stopEncode = GetNode<UI_TextButton>("UI_STOP_ENCODE");
    m_encodeStatus = GetNode<UI_StaticText>("UI_ENCODE_STATUS");
    UpdateEncoderControls();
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
    // The raw pointers bring controls of different types into one list, and a missing control
    // stays null and is skipped.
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

// Redraws the encoder part from the model. It runs at start, after each encoder button and after
// each timer step, so it must be cheap to repeat and must not disturb what is unchanged.
void VideoImportWizardIlskDialog::UpdateEncoderControls()
{
    const std::vector<CString> names = m_model->PresetNames();
    if (m_preset) {
        // The popup is refilled only when the number of presets differs from the last fill or from
        // the items it holds. The second test also drops items that came with the layout.
        if (names.size() != m_presetCount || m_preset->GetItems().size() != names.size()) {
            m_preset->RemoveAllItems();
            for (const CString& name : names)
                m_preset->AddItem(name.Str());
            m_presetCount = names.size();
        }
        if (m_model->m_presetChoice >= 0)
            m_preset->SetValue(m_model->m_presetChoice);
        // The preset is locked during an encoding; stopping is the only encoder action left then.
        m_preset->SetEnabled(!names.empty() && !m_model->IsEncoding());
    }
    if (m_encode)
        m_encode->SetEnabled(!names.empty() && !m_model->IsEncoding());
    if (m_stopEncode)
        m_stopEncode->SetEnabled(m_model->IsEncoding());
    if (m_launch)
        m_launch->SetEnabled(!m_model->IsEncoding());
    // The layout's hint stays until the encoder has something to say.
    if (m_encodeStatus && !m_model->EncodeStatus().IsEmpty())
        m_encodeStatus->SetText(m_model->EncodeStatus().Str());
}

void VideoImportWizardIlskDialog::HandleOkButton(bool validated)
{
    if (!validated)
        SketchUtilities::DisplayMessageBox(m_model->Problem().GetString(), alertstyle::kIconWarning, false);
}

// Every edit goes straight into the model, so validation and the timer step see current values
// without reading the controls. The callbacks capture this dialog and must not run after it is
// gone.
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
                // The deployment decides which answers apply, so the other controls are switched
                // on or off at once.
                EnableEmbeddingControls();
            });
    if (m_expand)
        m_expand->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_expandTimeline = m_expand->GetValue() >= 0.5; });
    if (m_launch)
        m_launch->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->OnLaunchSedrin();
            UpdateEncoderControls();
        });
    if (m_preset)
        m_preset->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_presetChoice = static_cast<int>(m_preset->GetValue() + 0.5); });
    if (m_encode)
        m_encode->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->StartEncode();
            // After a successful start the model's path is empty and the field goes blank; after a
            // refusal it shows the same path again.
            if (m_source)
                utils::SetStringValue(*m_source, m_model->m_path);
            UpdateEncoderControls();
        });
    if (m_stopEncode)
        m_stopEncode->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->StopEncode();
            // The job usually still counts as running here; the timer step that sees it end
            // switches the buttons back.
            UpdateEncoderControls();
        });
    // The polling step may have brought presets or the encoded file.
    m_model->m_encoderChanged = [this] {
        // User edits are already in the model, so the texts differ only when the model changed the
        // path itself. Otherwise the field is not rewritten on each step.
        if (m_source) {
            CString shown;
            utils::GetStringValue(*m_source, shown);
            if (shown != m_model->m_path)
                utils::SetStringValue(*m_source, m_model->m_path);
        }
        UpdateEncoderControls();
    };
}

namespace {

// One answerer for the whole program, empty until set; an empty one means the dialog is shown.
VideoImportWizardAnswerer& Answerer()
{
    static VideoImportWizardAnswerer answerer;
    return answerer;
}

} // namespace

// Returns the answerer that was set before, so a caller can put it back afterwards.
VideoImportWizardAnswerer SetVideoImportWizardAnswerer(VideoImportWizardAnswerer answerer)
{
    VideoImportWizardAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

// Runs the wizard and returns 1 when its answers were accepted. The collection and the output path
// are written only then and stay as they were otherwise.
int DoVideoImportWizardDialog(CSketchDoc* document, const CString& path, bool toStage, CWizardDataCollection& answers,
                              CSedrinVideoImportEncoder& encoder, CString& outputPath)
{
    auto model = std::make_unique<model::VideoImportWizardModel>(document, path, toStage, &encoder);
    int response = 0;
    if (Answerer()) {
        response = Answerer()(*model);
        // An answerer's OK goes through the same validation as the dialog's; bad answers turn it
        // into 0.
        if (response == 1 && !model->ValidateAndApply())
            response = 0;
    } else {
        auto dialog = std::make_unique<VideoImportWizardIlskDialog>(model.get());
        dialog->Launch(u"VideoImportWizard", u"", nullptr);
        response = dialog->GetResponse();
        // The callback captures the dialog, which is destroyed at the end of this block while the
        // model and its timer live on to the end of the function.
        model->m_encoderChanged = nullptr;
    }
    if (response == 1) {
        model->WriteAnswers(answers);
        // A URL source has no local file, so the path is returned empty.
        outputPath = model->m_deployment == model::VideoImportWizardModel::kComponentFromURL ? CString() : model->m_path;
    }
    return response;
}

namespace {

// Why the encoder's presets could not be read (empty: they were).
CString& EncoderPresetFault()
{
    static CString fault;
    return fault;
}

} // namespace

// Replaces the installed encoder with one built from the preset file. If the file cannot be
// loaded, the encoder is removed and the error kept for StandAloneEncoderFault; a later success
// clears it.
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

CString DefaultEncoderPresetFile()
{
    return SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true) +
           CString(LoadLocalizedText("$$$/private/IDS_ENCODERS_DIR=Encoders")) + CString(u"/EncoderPresets.txt");
}

// Connects this wizard and the question about adding frames to the import code. Until it has run,
// the import does not reach this wizard through that hook.
void InstallVideoImportWizard()
{
    CVideoImport::SetWizardProc(&DoVideoImportWizardDialog);
    picframe::SetAddFramesQuestion(&CVideoImport::AddInstanceAlert);
}

} // namespace tarvel::dialogs
