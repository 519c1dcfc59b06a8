/*
 * Shows and edits the properties of one library sound: its name, source file, compression and
 * linkage, with buttons to read the source again, import another file and play a test. The model
 * keeps the choices twice, as code and param for the sound and as panel positions for the
 * controls. A control's handler writes its panel position, has the settings worked out again and
 * refreshes the whole dialog. OK writes the choices to the sound in one undoable step. Import and
 * Update change the sound at once, so DoSoundPropertiesDialog keeps copies of the data and its
 * files and puts them back on Cancel.
 */
#include "TarvelDialogs/SoundPropertiesDialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "Cursor/KsCursor.h"
#include "Alerts/Alerts.h"
#include "Dialogs/CustomControlAdapters.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ImportExport/ImportFile.h"
#include "Library/LibraryController.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaSound.h"
#include "SWFExport/SRECORD.h"
#include "TarvelDialogs/MediaDialogSupport.h"
#include "Utility/CSMemFile.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/swfviewer/PlayerPreview.h"

namespace tarvel::model {

namespace {

// ValidateAndApply opens its transaction with this number and later looks up the repeat descriptor
// by it, so both uses must stay the same.
constexpr int kEditSoundProperties = 209;
// The bit rates of the MP3 rate indexes, in bits per second.
constexpr int kMp3BitsPerSecond[12] = {8000, 16000, 20000, 24000, 32000, 48000,
                                       56000, 64000, 80000, 112000, 128000, 160000};

using mediatexts::OneDecimal;
using mediatexts::Whole;
using mediatexts::WithValues;

// The lower of two sound formats in rate, size and channels; a negative
// one gives the other.
int LowerSoundFormat(int a, int b)
{
    // With one negative format the larger value is the other one: -1 and 5 give 5. Two negative
    // formats give -1, whatever their values.
    if (a < 0 || b < 0)
        return std::max(a, b) < 0 ? -1 : std::max(a, b);
    // The rate bits are compared as numbers, apart from the flags, because a plain minimum of the
    // whole values would let the flags decide.
    const int rate = std::min(a & soundformat::kRateMask, b & soundformat::kRateMask);
    // Stereo and 16 bit survive only when both formats have them: stereo at a high rate with mono
    // at a low rate gives mono at the low rate.
    return ((a & b) & (soundformat::kStereo | soundformat::k16Bit)) | rate;
}

// The descriptor gets the positions of the dialog's controls, not code and param. The one
// exception is documentMp3, which comes from useImportedMp3 and not from the panel entry;
// OnUseImportedChanged keeps the two equal.
SoundSettingsValues DescriptorValuesOf(const CSoundSettings& settings)
{
    SoundSettingsValues values;
    values.compression = settings.panel[CSoundSettings::kCompression];
    values.adpcmBits = settings.panel[CSoundSettings::kAdpcmBits];
    values.stereoToMono = settings.panel[CSoundSettings::kStereoToMono] != 0;
    values.sampleRate = settings.panel[CSoundSettings::kSampleRate];
    values.mp3BitRate = settings.panel[CSoundSettings::kMp3Rate];
    values.mp3Quality = settings.panel[CSoundSettings::kMp3Quality];
    values.documentMp3 = settings.useImportedMp3 ? 1 : 0;
    return values;
}

} // namespace

SoundPropertiesModel::SoundPropertiesModel(CSketchDoc* doc, CMediaSound* sound)
    : LinkagePropertiesModel(doc), sound(sound)
{
    // The qualified name shows that this class's version runs here: a virtual call in a
    // constructor does not reach a further derived class.
    SoundPropertiesModel::Initialize();
}

SoundPropertiesModel::~SoundPropertiesModel() = default;

// Fills the model from the sound, or with the publish setting when there is no sound. The order
// counts: the general settings are reset first, then code and param are loaded, and the steps
// after them work from those values.
void SoundPropertiesModel::Initialize()
{
    CSoundSettings::Initialize();
    if (sound) {
        sourcePath = sound->GetSourcePath();
        sound->GetNameForLibrary(name);
        CString time;
        sourceTimeText = sound->GetSourceFileTime(time) ? time : CString();
        sound->GetSourceFileFormat(formatText);
        isMp3Source = sound->sound.CompressFormat() == soundformat::kMP3;
        // The default values start equal to the sound's own; ImportSound moves both pairs together
        // after a successful import.
        code = defaultCode = sound->exportCompression;
        param = defaultParam = sound->exportOptions;
        useImportedMp3 = sound->useImportedMP3Quality;
    } else {
        // A negative code or param stands for the publish setting, which is how UpdateInfo reads
        // it.
        code = param = defaultCode = defaultParam = -1;
        useImportedMp3 = true;
    }
    InitSoundSetting();
    InitializeDefaultBaseClass(kSoundKind);
    // The item and its linkage are set before the linkage part of the model initializes.
    libraryItem = sound;
    linkageProps = sound ? sound->GetLinkageProps() : nullptr;
    LinkagePropertiesModel::Initialize();
    // The text is made last, since it depends on code, param and the panel positions.
    UpdateInfo();
}

// Estimates the size and bit rate of the sound after export without converting it. An empty
// CAuthorSound is given only a format and a sample count, so that its own helpers work out rate,
// channels and block size.
SoundPropertiesModel::Estimate SoundPropertiesModel::EstimateOf(const CAuthorSound& sound, int format, int rate,
                                                                int adpcmBitsIndex)
{
    CAuthorSound converted;
    // The estimate never goes above the source: a mono source stays mono even if the setting
    // allows stereo. Only the low four bits of the source format take part, and a negative rate
    // leaves the source's format.
    converted.format = static_cast<uint16_t>(std::max(0, LowerSoundFormat(rate, sound.format & 0x0F)));
    // Each step of RateShift halves the sample count, so a shift of 1 turns 44100 samples into
    // 22050.
    converted.nSamples = static_cast<uint32_t>(sound.GetDuration44() >> converted.RateShift());
    const long long samples = converted.nSamples;
    // Whole kilohertz, so the bit rates below are rounded figures: 22050 Hz counts as 22.
    const int kHz = converted.Rate() / 1000;
    Estimate e;
    // Raw samples: with blocks of 4 bytes at 44100 Hz the rate is 44 * 4 * 8 = 1408 kbps.
    if (format == 0) {
        e.bytes = samples * converted.BytesPerBlock();
        e.kbps = kHz * converted.BytesPerBlock() * 8;
    } else if (format >= 1 && format <= 5) {
        // Here the format number serves as the bits per sample. Format 4 with 22050 mono samples
        // gives 4 * 22050 / 8 = 11025 bytes. The bit rate takes its bits from the popup position
        // instead, position 2 being 4 bits, which gives 22 * 4 = 88 kbps.
        e.bytes = static_cast<long long>(format) * samples * converted.NChannels() / 8;
        e.kbps = kHz * converted.NChannels() * (adpcmBitsIndex + 2);
    } else if (format >= 6 && format <= 17) {
        // Formats 6 to 17 map to the table's indexes 0 to 11, so the table and this range must
        // change together.
        const int bps = kMp3BitsPerSecond[format - 6];
        // MP3 size depends on playing time alone, taken from the source's own samples and rate; a
        // rate of zero counts as no time. Ten seconds at 8000 bits per second make 8000 * 10 *
        // 0.125 = 10000 bytes.
        const double seconds = sound.Rate() > 0 ? static_cast<double>(sound.nSamples) / sound.Rate() : 0.0;
        e.bytes = static_cast<long long>(bps * seconds * 0.125);
        e.kbps = bps / 1000;
    } else {
        // Blocks of 256 samples take 64 bytes each, and there is always at least one: 255 samples
        // give 64 bytes, 256 give 128. That is 2 bits a sample, hence kHz * 2 for format 18; the
        // other formats show a fixed 16 kbps.
        e.bytes = (samples + 256) / 256 * 64;
        e.kbps = format == 18 ? kHz * 2 : 16;
    }
    return e;
}

double SoundPropertiesModel::PercentOf(long long size, long long original)
{
    // An empty original gives 0 rather than a division by zero; 250 bytes of 1000 give 25.
    return original > 0 ? static_cast<double>(size) * 100.0 / static_cast<double>(original) : 0.0;
}

// Runs a separate CSoundSettings in publish mode, without a dialog, just to get the text it makes
// in info. The sound's own settings are not touched. Without a document the same defaults apply as
// for a missing profile entry: code 7 and param 1.
CString SoundPropertiesModel::PublishStreamSummary(CSketchDoc* doc)
{
    CSoundSettings stream;
    stream.publishMode = true;
    stream.copyValues = true;
    stream.code = doc ? doc->GetPublishProfileInt(u"Vector", u"Stream Compress", 7) : 7;
    // The profile keeps the format number less one.
    stream.param = (doc ? doc->GetPublishProfileInt(u"Vector", u"Stream Format", 0) : 0) + 1;
    stream.DummyDoModal();
    return stream.info;
}

// Makes the line below the settings. One negative value of code and param is enough for the
// publish setting's text, and this also covers a model without a sound, because Initialize sets
// both to -1 then.
void SoundPropertiesModel::UpdateInfo()
{
    CSoundSettings::UpdateInfo();
    if (code < 0 || param < 0) {
        // The publish profile's stream setting, described as the publish
        // settings show it.
        infoText = WithValues("$$$/IDS_DEFAULTFORMAT=Will use publish setting: @0",
                              {PublishStreamSummary(m_document).Str()});
        return;
    }
    if (!sound) {
        infoText = CString();
        return;
    }
    const Estimate e = EstimateOf(sound->sound, code, param, panel[kAdpcmBits]);
    const std::u16string channels = ChannelsText(panel[kStereoToMono] != 0).Str();
    // A kB is 1000 bytes here, so 12345 bytes go in as 12.345 before rounding to one decimal. The
    // percentage compares with the size of the data the sound holds now, which changes after an
    // import.
    infoText = WithValues("$$$/IDS_SOUNDSTRINGFORMATMP3=@0 kbps @1 @2 @3 kB, @4% of original",
                          {Whole(e.kbps), std::u16string(), channels, OneDecimal(static_cast<double>(e.bytes) / 1000.0),
                           OneDecimal(PercentOf(e.bytes, static_cast<long long>(sound->sound.SizeBytes())))});
}

// Checks everything first and writes afterwards, so a false result leaves the sound as it was and
// the dialog's values unsaved.
bool SoundPropertiesModel::ValidateAndApply()
{
    // The linkage goes into the sound's own step below.
    const bool apply = applyOnValidate;
    applyOnValidate = false;
    const bool valid = LinkagePropertiesModel::ValidateAndApply();
    // Put back before the result is tested, so that a refused OK does not leave the flag off for
    // the next try.
    applyOnValidate = apply;
    if (!valid)
        return false;
    if (!sound)
        return true;
    // A name the folder holds already (or none) would give the library two
    // items of one name: refused with the library's message.
    CString current;
    sound->GetNameForLibrary(current);
    // Only a changed name is checked. An unchanged one passes even if the library would not accept
    // it today.
    if (!(name == current)) {
        TVectorOfLibraryItems items;
        if (CDocumentModel* owner = sound->GetDocModel())
            if (CLibraryController* controller = owner->GetLibraryController())
                items = controller->GetItems();
        CString candidate = name;
        // An empty name is refused before the library is asked. The call gets a copy, so the
        // model's name stays as typed whatever the call does to its argument.
        if (candidate.IsEmpty() ||
            !TVectorOfLibraryItems::NewNameIsOK(candidate, sound->GetParentID(), items, true, sound))
            return false;
    }
    CSketchDoc* doc = m_document;
    if (doc) {
        TransactionBlock block(HistoryOf(*doc).GetUndoContext());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditSoundProperties));
        try {
            // The undo state has to be saved before the first change, or undo would bring back
            // values that are already new.
            sound->SaveUndo();
            sound->SetLabel(name.Str().c_str());
            sound->exportCompression = code;
            sound->exportOptions = param;
            sound->useImportedMP3Quality = useImportedMp3;
            // Letter case is ignored, so a path that differs only in case is not written again.
            if (sound->GetSourcePath().CompareNoCase(sourcePath.Str().c_str()) != 0)
                sound->SetSourcePath(sourcePath);
            if (CLinkageProps* props = sound->GetLinkageProps()) {
                props->SetDocument(sound->GetDocModel());
                props->SetLinkageType(linkageType);
                props->SetIdentifier(identifier);
                props->SetClassname(className);
                props->SetBaseClassname(baseClass);
                props->SetExportType(GetSymbolExportFlags());
                props->SetURL(url, true);
            }
        } catch (CException* e) {
            // Exceptions may arrive by pointer, in the MFC manner, or by reference; a handler for
            // one form does not catch the other.
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    }
    sound->contentModified = true;
    sound->xksContentModified = true;
    sound->Update(CMediaElem::kUpdateContent);
    // The stored step gets the chosen settings after the transaction has ended. The lookup hands
    // out a const descriptor, hence the cast, and gives null when there is nothing to update.
    if (doc)
        if (auto* latest = const_cast<TransactionDescriptor*>(doc->GetNextRepeatDescriptorForType(kEditSoundProperties)))
            TransactionDescriptor::UpdateSoundPropertiesDescriptor(DescriptorValuesOf(*this), *latest);
    return true;
}

// Writes a small movie that plays the sound with the current settings into the file. The result is
// reversed from the usual: false means the movie is ready, true means there is nothing to play or
// writing failed. busy is 1 exactly while the busy cursor set here is on, so a caller that catches
// an exception knows whether to end it.
bool SoundPropertiesModel::BuildSoundPreview(CSMemFile& file, signed char& busy)
{
    if (!sound || !sound->sound.Loaded())
        return false;
    ks::Cursor::BeginBusy();
    busy = 1;
    try {
        ScriptRecorder recorder;
        recorder.Attach(&file);
        const SRECT frame{0, 100, 0, 100};
        recorder.Create(&frame, 0xA0000, 4, kSwfCompressionNone);
        auto progress = kestoprocore::ui::GetProgressIndicator(u"", 39);
        // The publish setting has no format of its own here: a negative param plays in the sound's
        // own format and a negative code is written as 0.
        recorder.DefineSound(1, &sound->sound, param < 0 ? sound->sound.format : param, code < 0 ? 0 : code,
                             useImportedMp3 ? 1 : 0);
        recorder.ShowFrame();
        recorder.StartTag(15, 0);
        // The same id that DefineSound was given above; the two must match for the movie to find
        // its sound.
        recorder.PutWord(1);
        recorder.PutSoundInfo(nullptr, 0, 0, 0, 0);
        recorder.FinishTag();
        recorder.ShowFrame();
        recorder.Close();
        recorder.Flush();
    } catch (const CException&) {
        ks::Cursor::EndBusy();
        busy = 0;
        return true;
    }
    // The file position is at the end after writing; the player has to read from the start.
    file.SeekToBegin();
    ks::Cursor::EndBusy();
    busy = 0;
    return false;
}

// Takes the sound out of the mixer. ImportSound and UpdateSound call this before anything else
// touches the data, so that it is not replaced while the mixer still holds it.
void SoundPropertiesModel::StopSound()
{
    if (sound)
        if (CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix())
            mix->FreeSound(&sound->sound);
}

// Shared ending of Import and Update. The sound must not be null, which both callers have checked,
// and sourcePath must already be the new one, since the time text depends on it. Setting
// contentModified also tells DoSoundPropertiesDialog that Cancel has data to put back.
void SoundPropertiesModel::AfterSoundRead()
{
    sound->GetSourceFileFormat(formatText);
    sourceTimeText = sourcePath.IsEmpty() ? CString() : CMediaElem::CalcTimeText(sound->GetModTime());
    sound->contentModified = true;
    sound->xksContentModified = true;
}

// Lets the user choose a file and reads it into the sound. False means nothing was tried: no
// sound, no backup or no file chosen. True means a file was tried, even if it did not import, so
// callers refresh the dialog either way.
bool SoundPropertiesModel::ImportSound()
{
    if (!sound)
        return false;
    StopSound();
    // Without complete copies of the old data Cancel could not undo the import, so it is refused
    // before the file dialog opens.
    if (backupMissing) {
        SketchUtilities::DisplayMessageBox(
            "$$$/SoundProperties/NoBackup=The sound's data could not be backed up, so it cannot be replaced now.", 0,
            false);
        return false;
    }
    std::vector<utils::FileDialogFilterInfo> filters;
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_MP3_SOUND=MP3 Sound (*.mp3)"), u"mp3");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_CSND_SOUND=Corvane Sound Document (*.csnd)"),
                                    u"csnd");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_AIFF_SOUND_WITH_COMPRESSION=AIFF Sound (*.aif,*.aiff,*.aifc)"),
        u"aif;aiff;aifc");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_WAVE_SOUND=WAV Sound (*.wav)"), u"wav");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_AU_SOUND=Sun AU (*.au,*.snd)"), u"au;snd");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_SOUND_DESIGNER_II=Sound Designer II (*.sd2)"),
                                    u"sd2");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_OGG_VORBIS=Ogg Vorbis (*.ogg,*.oga)"),
                                    u"ogg;oga");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_FLAC_SOUND=Free Lossless Audio Codec (*.flac)"),
                                    u"flac");
    const utils::ImportFileDialog chosen = utils::LaunchDialog(mediatexts::Localized("$$$/IDS_IMPORT_SOUNDTITLE=Import Sound"), filters,
                                                               u"mp3;csnd;aif;aiff;aifc;au;snd;wav;ogg;oga;flac;sd2",
                                                               true, 2);
    if (chosen.GetResult() != 1 || chosen.GetChosenFiles().empty())
        return false;
    const CString path(chosen.GetChosenFiles().front());
    auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_IMPORTING=Importing", 0);
    if (progress) {
        progress->SetRange(0, 100);
        progress->SetPos(20);
    }
    ks::Cursor::BeginBusy();
    // A file that does not import leaves the item's choices as they were.
    const int32_t keptCode = sound->exportCompression, keptParam = sound->exportOptions;
    const bool keptMp3 = sound->useImportedMP3Quality;
    // The item goes to the publish setting before the file is read. What the sound holds
    // afterwards, including anything the import itself sets, is then taken over as the new choice
    // and default.
    sound->exportCompression = sound->exportOptions = -1;
    sound->useImportedMP3Quality = false;
    if (::ImportSound(sound, path)) {
        if (progress)
            progress->SetPos(100);
        sourcePath = path;
        isMp3Source = sound->sound.CompressFormat() == soundformat::kMP3;
        AfterSoundRead();
        code = defaultCode = sound->exportCompression;
        param = defaultParam = sound->exportOptions;
        useImportedMp3 = sound->useImportedMP3Quality;
        // The panel positions still describe the old sound until they are worked out again from
        // the new code and param.
        InitSoundSetting();
    } else {
        sound->exportCompression = keptCode;
        sound->exportOptions = keptParam;
        sound->useImportedMP3Quality = keptMp3;
        // The progress indicator is closed first, so that it does not stay up behind the message.
        progress.reset();
        SketchUtilities::DisplayMessageBox("$$$/IDS_IMPORTSOUND_FAIL=Sound import failed.", 0, false);
    }
    if (CDocumentModel* owner = sound->GetDocModel())
        if (CLibraryController* controller = owner->GetLibraryController())
            controller->ItemChanged(sound, true, false);
    ks::Cursor::EndBusy();
    return true;
}

// Reads the sound again from the file it came from. No message is shown when the file cannot be
// read; the false result lets OnUpdateSound offer the import dialog instead.
bool SoundPropertiesModel::UpdateSound()
{
    if (!sound || sourcePath.IsEmpty())
        return false;
    StopSound();
    if (backupMissing) {
        SketchUtilities::DisplayMessageBox(
            "$$$/SoundProperties/NoBackup=The sound's data could not be backed up, so it cannot be replaced now.", 0,
            false);
        return false;
    }
    CString full = sourcePath;
    if (CDocumentModel* owner = sound->GetDocModel()) {
        const CString docPath = MediaDocument::GetPathName(owner);
        // The source path is resolved against the document's place. A document without a path
        // gives nothing to resolve against, and the path is used as it stands. Only the local copy
        // is completed; sourcePath keeps its form.
        if (!docPath.IsEmpty())
            CreateFullPath(&full, docPath, sourcePath);
    }
    if (!::UpdateSound(sound, full))
        return false;
    AfterSoundRead();
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

std::filesystem::path PathOf(const CString& text)
{
    // Passing the bytes as char8_t makes the path read them as UTF-8; a plain string would be
    // taken in the platform's own narrow encoding, which may spoil other than ASCII names.
    const std::string utf8 = text.ToUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

// Copies the sound's cached files to a temporary folder of its own. With no sound or no such files
// there is nothing to copy, and that does not count as a failure. m_complete is cleared only when
// an existing file could not be copied, which then blocks Import and Update.
SoundPropertiesBackup::SoundPropertiesBackup(CMediaSound* sound)
{
    if (!sound)
        return;
    std::vector<std::filesystem::path> files;
    for (const CString& name : {sound->cachedMediaFile, sound->cachedSourceFile})
        if (!name.IsEmpty())
            files.push_back(PathOf(name));
    std::error_code error;
    bool any = false;
    for (const auto& file : files)
        any = any || std::filesystem::is_regular_file(file, error);
    if (!any)
        return;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kesto-sound-backup-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X letters in the string itself, so pattern holds
    // the real name afterwards.
    if (error || !mkdtemp(pattern.data())) {
        m_complete = false;
        return;
    }
    m_folder = pattern;
    int index = 0;
    for (const auto& file : files) {
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        // Numbered names keep two files of the same name from different folders apart: backup0,
        // backup1. A number is used up even if its copy fails.
        Copy copy{file, m_folder / ("backup" + std::to_string(index++))};
        if (!std::filesystem::copy_file(file, copy.backup, error) || error) {
            m_complete = false;
            continue;
        }
        m_copies.push_back(std::move(copy));
    }
}

SoundPropertiesBackup::~SoundPropertiesBackup()
{
    if (m_folder.empty())
        return;
    std::error_code error;
    // The form with an error code reports failure without throwing a filesystem error, which must
    // not leave a destructor.
    std::filesystem::remove_all(m_folder, error);
}

// Goes on after a failed copy, so that as many files as possible come back. True means that every
// copy was written, and also that there were none.
bool SoundPropertiesBackup::Restore() const
{
    bool all = true;
    for (const Copy& copy : m_copies) {
        std::error_code error;
        std::filesystem::copy_file(copy.backup, copy.original, std::filesystem::copy_options::overwrite_existing,
                                   error);
        all = all && !error;
    }
    return all;
}

SoundPropertiesDialog::SoundPropertiesDialog(model::SoundPropertiesModel* model)
    : LinkagePropertiesDialog(model), m_model(model)
{
}

SoundPropertiesDialog::~SoundPropertiesDialog() = default;

void SoundPropertiesDialog::InitCustomControlMap(CustomControlMap& map)
{
    LinkagePropertiesDialog::InitCustomControlMap(map);
    // try_emplace leaves an entry of this name alone if the base class has already made one.
    map.try_emplace("placeholder", custom_controls::PreviewAdapterFactory);
}

// Looks up the controls once and hides those this dialog does not use. The model was filled in its
// constructor, so the first UpdateControls shows its values without working them out again.
void SoundPropertiesDialog::InitControls()
{
    LinkagePropertiesDialog::InitControls();
    TabGroupManager::InitControls();
    m_test = GetNode<UI_TextButton>("UI_TEST");
    m_stop = GetNode<UI_TextButton>("UI_STOP");
    m_update = GetNode<UI_TextButton>("UI_UPDATE");
    m_import = GetNode<UI_TextButton>("UI_IMPORT");
    m_itemPreview = GetNode<custom_controls::LibraryItemPreviewView>("UI_PREVIEW");
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_path = GetNode<UI_StaticText>("ID_PropertiesSound_Path");
    m_time = GetNode<UI_StaticText>("ID_PropertiesSound_Time");
    m_format = GetNode<UI_StaticText>("ID_PropertiesSound_Format");
    m_compression = GetNode<UI_Popup>("ID_PropertiesSound_CompFormat");
    m_sampleRate = GetNode<UI_Popup>("ID_PropertiesSound_SampleRate");
    m_bitRate = GetNode<UI_Popup>("ID_PropertiesSound_BitRate");
    m_quality = GetNode<UI_Popup>("ID_PropertiesSound_Quality");
    m_adpcmBits = GetNode<UI_Popup>("ID_PropertiesSound_AdpcmBits");
    m_preprocessing = GetNode<UI_View>("ID_PropertiesSound_Preprocessing");
    m_compressionLabel = GetNode<UI_StaticText>("ID_PropertiesSound_CompFormat_label");
    m_bitRateLabel = GetNode<UI_StaticText>("ID_PropertiesSound_BitRate_label");
    m_qualityLabel = GetNode<UI_StaticText>("ID_PropertiesSound_Quality_label");
    m_sampleRateLabel = GetNode<UI_StaticText>("ID_PropertiesSound_SampleRate_label");
    m_adpcmBitsLabel = GetNode<UI_StaticText>("ID_PropertiesSound_AdpcmBits_label");
    m_documentMp3 = GetNode<UI_Checkbox>("ID_PropertiesSound_DocumentMp3");
    m_stereoToMono = GetNode<UI_Checkbox>("ID_PropertiesSound_StereoToMono");
    m_use8k = GetNode<UI_Checkbox_Kesto>("ID_PropertiesSound_Use8kSampleRate");
    m_info = GetNode<UI_StaticText>("ID_PropertiesSound_Info");
    m_deviceSound = GetNode<UI_View>("ID_PropertiesSound_DeviceSound");
    m_deviceSoundFile = GetNode<UI_View>("ID_PropertiesSound_DeviceSoundFile");
    if (m_itemPreview)
        m_itemPreview->PreviewThis(m_model->sound);
    if (m_path)
        m_path->SetMultiLine(true);
    mediatexts::ShowControl(m_use8k.get(), false);
    mediatexts::ShowControl(GetNode<UI_View>("ID_PropertiesSound_Info_tmp").get(), false);
    mediatexts::ShowControl(m_deviceSound.get(), false);
    mediatexts::ShowControl(m_deviceSoundFile.get(), false);
    mediatexts::ShowControl(GetNode<UI_View>("ID_PropertiesSound_DeviceSound_label").get(), false);
    UpdateControls(false);
}

// Brings all controls in line with the model. With recompute, after a change by the user, the
// settings are first worked out from the panel positions; without it the model is shown as it
// stands, as after an import.
void SoundPropertiesDialog::UpdateControls(bool recompute)
{
    // The settings are a base part of the model, not a copy, so changes through s are changes to
    // the model.
    CSoundSettings& s = *m_model;
    if (recompute)
        s.OnSelchangeCompression();
    if (m_name)
        m_name->SetText(m_model->name.Str());
    if (m_path) {
        m_path->SetText(m_model->sourcePath.Str());
        m_path->SetToolTip(m_model->sourcePath.Str(), 50);
    }
    if (m_time)
        m_time->SetText(m_model->sourceTimeText.Str());
    if (m_format)
        m_format->SetText(m_model->formatText.Str());
    if (m_documentMp3)
        m_documentMp3->SetValue(s.panel[CSoundSettings::kDocumentMp3] != 0 ? 1 : 0);
    if (m_stereoToMono)
        m_stereoToMono->SetValue(s.panel[CSoundSettings::kStereoToMono] != 0 ? 1 : 0);
    const auto select = [](UI_Popup* popup, int index) {
        if (popup)
            popup->SetValue(index);
    };
    select(m_compression.get(), s.panel[CSoundSettings::kCompression]);
    select(m_bitRate.get(), s.panel[CSoundSettings::kMp3Rate]);
    select(m_quality.get(), s.panel[CSoundSettings::kMp3Quality]);
    select(m_sampleRate.get(), s.panel[CSoundSettings::kSampleRate]);
    select(m_adpcmBits.get(), s.panel[CSoundSettings::kAdpcmBits]);
    // The texts are read back from the popups, so the popups must have their new positions first;
    // otherwise the texts would belong to the previous choice.
    s.kindText = mediatexts::ChosenItemText(m_compression.get());
    s.sampleRateText = mediatexts::ChosenItemText(m_sampleRate.get());
    s.mp3RateText = mediatexts::ChosenItemText(m_bitRate.get());
    s.mp3QualityText = mediatexts::ChosenItemText(m_quality.get());
    s.adpcmBitsText = mediatexts::ChosenItemText(m_adpcmBits.get());
    // The names can mislead: the enabled array decides whether a control is visible, and
    // changeable decides whether it can be used.
    const bool* shown = s.enabled;
    const bool* enabled = s.changeable;
    mediatexts::ShowControl(m_stereoToMono.get(), shown[CSoundSettings::kStereoToMono]);
    mediatexts::EnableControl(m_stereoToMono.get(), enabled[CSoundSettings::kStereoToMono]);
    mediatexts::ShowControl(m_documentMp3.get(), shown[CSoundSettings::kDocumentMp3]);
    mediatexts::EnableControl(m_documentMp3.get(), enabled[CSoundSettings::kDocumentMp3]);
    mediatexts::ShowControl(m_compression.get(), shown[CSoundSettings::kCompression]);
    mediatexts::ShowControl(m_compressionLabel.get(), shown[CSoundSettings::kCompression]);
    mediatexts::EnableControl(m_compression.get(), enabled[CSoundSettings::kCompression]);
    // The preprocessing group has no entry of its own and follows the stereo to mono checkbox
    // inside the same settings.
    mediatexts::ShowControl(m_preprocessing.get(), shown[CSoundSettings::kStereoToMono]);
    mediatexts::ShowControl(m_sampleRate.get(), shown[CSoundSettings::kSampleRate]);
    mediatexts::ShowControl(m_sampleRateLabel.get(), shown[CSoundSettings::kSampleRate]);
    mediatexts::EnableControl(m_sampleRate.get(), enabled[CSoundSettings::kSampleRate]);
    mediatexts::ShowControl(m_bitRate.get(), shown[CSoundSettings::kMp3Rate]);
    mediatexts::ShowControl(m_bitRateLabel.get(), shown[CSoundSettings::kMp3Rate]);
    mediatexts::EnableControl(m_bitRate.get(), enabled[CSoundSettings::kMp3Rate]);
    mediatexts::ShowControl(m_quality.get(), shown[CSoundSettings::kMp3Quality]);
    mediatexts::ShowControl(m_qualityLabel.get(), shown[CSoundSettings::kMp3Quality]);
    mediatexts::EnableControl(m_quality.get(), enabled[CSoundSettings::kMp3Quality]);
    mediatexts::ShowControl(m_adpcmBits.get(), shown[CSoundSettings::kAdpcmBits]);
    mediatexts::ShowControl(m_adpcmBitsLabel.get(), shown[CSoundSettings::kAdpcmBits]);
    mediatexts::EnableControl(m_adpcmBits.get(), enabled[CSoundSettings::kAdpcmBits]);
    mediatexts::ShowControl(m_use8k.get(), false);
    if (m_info)
        m_info->SetText(m_model->infoText.Str());
}

void SoundPropertiesDialog::ConnectControls()
{
    LinkagePropertiesDialog::ConnectControls();
    TabGroupManager::ConnectControls();
    using mediatexts::Connect;
    Connect(m_name, [this] { OnNameChanged(); });
    Connect(m_compression, [this] { OnCompressOptionChanged(); });
    Connect(m_documentMp3, [this] { OnUseImportedChanged(); });
    Connect(m_stereoToMono, [this] { OnConverteStereoChanged(); });
    Connect(m_sampleRate, [this] { OnSampleRateOptionChanged(); });
    Connect(m_bitRate, [this] { OnBitRateOptionChanged(); });
    Connect(m_quality, [this] { OnQualityOptionChanged(); });
    Connect(m_adpcmBits, [this] { OnAdpcmBitsOptionChanged(); });
    Connect(m_update, [this] { OnUpdateSound(); });
    Connect(m_import, [this] { OnImportSound(); });
    Connect(m_test, [this] { OnTestSound(); });
    Connect(m_stop, [this] { OnStopSound(); });
}

void SoundPropertiesDialog::OnNameChanged()
{
    m_model->name = CString(m_name->GetText());
}

// Like the handlers after it, stores the control's new position in the panel and recomputes,
// because one choice can change which other controls are shown and what they hold.
void SoundPropertiesDialog::OnCompressOptionChanged()
{
    m_model->panel[CSoundSettings::kCompression] = static_cast<int>(m_compression->GetValue());
    UpdateControls(true);
}

void SoundPropertiesDialog::OnUseImportedChanged()
{
    const bool on = m_documentMp3->GetValue() != 0;
    // The choice is kept in two places: the checkbox is drawn from the panel entry, while OK
    // writes useImportedMp3 to the sound. Both have to be set together.
    m_model->useImportedMp3 = on;
    m_model->panel[CSoundSettings::kDocumentMp3] = on ? 1 : 0;
    UpdateControls(true);
}

void SoundPropertiesDialog::OnConverteStereoChanged()
{
    m_model->panel[CSoundSettings::kStereoToMono] = m_stereoToMono->GetValue() != 0 ? 1 : 0;
    UpdateControls(true);
}

void SoundPropertiesDialog::OnSampleRateOptionChanged()
{
    m_model->panel[CSoundSettings::kSampleRate] = static_cast<int>(m_sampleRate->GetValue());
    UpdateControls(true);
}

void SoundPropertiesDialog::OnBitRateOptionChanged()
{
    m_model->panel[CSoundSettings::kMp3Rate] = static_cast<int>(m_bitRate->GetValue());
    UpdateControls(true);
}

void SoundPropertiesDialog::OnQualityOptionChanged()
{
    m_model->panel[CSoundSettings::kMp3Quality] = static_cast<int>(m_quality->GetValue());
    UpdateControls(true);
}

void SoundPropertiesDialog::OnAdpcmBitsOptionChanged()
{
    m_model->panel[CSoundSettings::kAdpcmBits] = static_cast<int>(m_adpcmBits->GetValue());
    UpdateControls(true);
}

// Does nothing before the first test, since the player is not created until PreviewSound needs it.
void SoundPropertiesDialog::StopTest()
{
    if (m_testPlayer)
        m_testPlayer->QXP_ClearScript();
}

// Tries the known source file first. If that cannot be read, or the sound has none, the user gets
// the import dialog instead.
void SoundPropertiesDialog::OnUpdateSound()
{
    StopTest();
    if (m_model->UpdateSound()) {
        if (m_itemPreview)
            m_itemPreview->UI_Invalidate();
        UpdateControls(false);
        if (UI_DialogP window = GetParentDialog())
            window->UI_Invalidate();
        return;
    }
    StopTest();
    if (m_model->ImportSound()) {
        if (m_itemPreview)
            m_itemPreview->PreviewThis(m_model->sound);
        UpdateControls(false);
    }
}

void SoundPropertiesDialog::OnImportSound()
{
    StopTest();
    if (!m_model->ImportSound())
        return;
    if (m_itemPreview)
        m_itemPreview->PreviewThis(m_model->sound);
    UpdateControls(false);
}

void SoundPropertiesDialog::OnTestSound()
{
    PreviewSound();
}

void SoundPropertiesDialog::OnStopSound()
{
    StopTest();
}

// Plays the sound with the settings now chosen, applied or not. The player is created on the first
// test and kept for later ones; clearing its script first ends a test that is still playing.
void SoundPropertiesDialog::PreviewSound()
{
    if (!m_testPlayer)
        m_testPlayer = std::make_shared<PlayerPreview>();
    signed char busy = 0;
    try {
        m_testPlayer->QXP_ClearScript();
        CSMemFile file;
        // False is the good result here: the movie is in the file and can be loaded.
        if (!m_model->BuildSoundPreview(file, busy)) {
            m_testPlayer->LoadFileFromMemory(&file);
            m_testPlayer->QXP_SetLoop(0);
            m_testPlayer->QXP_GotoFrame(0);
            m_testPlayer->QXP_Play(true);
        }
    } catch (const CException& e) {
        if (busy)
            ks::Cursor::EndBusy();
        // Only a lack of memory is reported; other exceptions end the test without a message.
        if (dynamic_cast<const CMemoryException*>(&e))
            alerts::ShowCaution("$$$/IDS_TRANS_NO_MEM=There is not enough memory to complete the operation.^n"
                                "To increase available memory, close other open documents or applications.",
                                0x24);
    }
}

// The result says whether the tab may change. The linkage part can hold the user on its tab;
// without a container there is nothing to ask and the change is allowed.
bool SoundPropertiesDialog::HandleTabClicked(UI_TabContainerP container, unsigned long index)
{
    return !container || MayLeaveLinkageTab(static_cast<unsigned long>(container->GetCurrentTab()), index);
}

// Runs the dialog for one sound and undoes its direct changes unless the user chose OK. Gives 1
// after OK and 2 otherwise, also when there is no sound.
int DoSoundPropertiesDialog(CSketchDoc* doc, CMediaSound* sound)
{
    if (!sound)
        return 2;
    // Held for the run: nothing is written back or freed meanwhile.
    sound->AddRef();
    sound->Flush(true);
    const bool modifiedBefore = sound->contentModified;
    // Cleared so that after the dialog the flag tells only whether the sound changed during it.
    // The earlier value is added again at the end.
    sound->contentModified = false;
    // Made after the flush and before the dialog can change any file; it lives until the function
    // returns, so its folder is still there for Restore.
    SoundPropertiesBackup backup(sound);
    const CAuthorSound keptSound = sound->sound;
    const CAuthorSound keptCache = sound->cacheSound;
    const CString keptPath = sound->GetSourcePath();
    const CTime keptTime = sound->GetModTime();
    // Import sets the item's choices back to the publish setting: Cancel
    // takes that back too.
    const int32_t keptCode = sound->exportCompression, keptParam = sound->exportOptions;
    const bool keptMp3 = sound->useImportedMP3Quality;
    const bool keptSinceSaved = sound->xksContentModified;
    auto model = std::make_unique<model::SoundPropertiesModel>(doc, sound);
    // Passed on before the dialog starts, so that the first Import or Update already knows whether
    // it can be undone.
    model->backupMissing = !backup.Complete();
    auto dialog = std::make_unique<SoundPropertiesDialog>(model.get());
    dialog->Launch(u"SoundProperties", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog holds a plain pointer to the model, so it has to go first.
    dialog.reset();
    model.reset();
    if (response != 1) {
        // A test or preview may have left the old data in the mixer; it is released before the
        // data is replaced.
        if (CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix())
            mix->FreeSound(&sound->sound);
        if (!(sound->GetSourcePath() == keptPath))
            sound->SetSourcePath(keptPath);
        sound->SetModTime(keptTime, true);
        // The flag is set only if Import or Update read new data. Otherwise the files and the data
        // in memory are still the old ones and need no restoring.
        if (sound->contentModified) {
            backup.Restore();
            // The data as it was, in memory as well as in its files.
            sound->sound = keptSound;
            sound->cacheSound = keptCache;
            sound->contentModified = false;
            sound->xksContentModified = keptSinceSaved;
            sound->exportCompression = keptCode;
            sound->exportOptions = keptParam;
            sound->useImportedMP3Quality = keptMp3;
            sound->Update(CMediaElem::kUpdateContent);
        }
    }
    // A change from before the dialog must not be lost: if the flag was set then, it ends up set
    // even after a Cancel that cleared it.
    sound->contentModified = sound->contentModified || modifiedBefore;
    sound->Release();
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
