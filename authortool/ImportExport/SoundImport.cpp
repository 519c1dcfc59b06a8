/*
 * Turns a sound file into the 16-bit samples of a sound item, or only tells whether it could.
 * Import_libsndfile first unpacks the mixed-down sound when the path is a package and makes the
 * library ready, then hands over to ImportWithLibsndfile. That opens a Source, checks its counts,
 * converts the rate where needed and only then touches the item, so a file refused before that
 * point leaves the item as it was. The source, rate, channels and frames are passed by reference
 * through the conversion, and what follows works with the converted values.
 */
#include "ImportExport/SoundImport.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "Geometry/Spin.h"
#include "ImportExport/FileType.h"
#include "ImportExport/ImportedItems.h"
#include "ImportExport/ExternalImportManager.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "Utility/CStringZ.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "XmlCodeView/UCFPackagingUtils.h"
#include "kestoproimport/src/LinearResample.h"
#include "kestoproimport/src/SndFileLibrary.h"
#include "kestoproimport/src/SndFileSource.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/AuthorSound.h"

namespace {

using tuvo::lsf::Source;

// The rates a sound item takes, in order.
constexpr int sampleRates[] = {5512, 11025, 22050, 44100};

// The most samples (frames times channels) read from one file: a header's
// frame count is checked against it before any memory is claimed.
constexpr int64_t kMaxSamples = int64_t{1} << 28;
// Frames read in one call to the library.
constexpr int64_t kPieceFrames = int64_t{1} << 20;

CString SoundFileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The target rate of a file's rate; 0 when it is kept.
int TargetRate(int rate)
{
    // The table must stay in rising order, as the first larger entry wins. A rate of 22050 gives
    // 0, 8000 gives 11025, 5000 gives 5512, and 48000 passes every entry and falls to 44100.
    for (int entry : sampleRates) {
        if (rate == entry)
            return 0;
        if (entry > rate)
            return entry;
    }
    return 44100;
}

// Reads `frames` frames of every channel from frame 0 into one buffer per
// channel, in pieces.
template <class T, class Read>
bool ReadAllChannels(int channels, int64_t frames, std::vector<std::vector<T>>& planes, Read read)
{
    // The buffers start as zeros, so when the source delivers fewer frames than its header
    // promised, the loop stops and the rest stays silent. Such a short read still counts as
    // success.
    planes.assign(static_cast<size_t>(channels), std::vector<T>(static_cast<size_t>(frames)));
    std::vector<T*> at(static_cast<size_t>(channels));
    for (int64_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min(kPieceFrames, frames - done));
        for (int c = 0; c < channels; ++c)
            at[static_cast<size_t>(c)] = planes[static_cast<size_t>(c)].data() + done;
        // The read may return fewer frames than asked for; the next piece starts after what really
        // came. Zero or a negative count ends the loop, which would otherwise never finish.
        const int got = read(done, n, at.data());
        if (got <= 0)
            break;
        done += got;
    }
    return true;
}

// Converts the source to the first movie rate at or above its own (44.1 kHz
// at most), keeping two channels at most; the source, rate, channels and
// frames become the converted ones, whose samples live in `converted`.
// False when the converted samples cannot be opened.
bool ConvertBitRateIfNecessary(std::unique_ptr<Source>& source, int& channels, int& rate, int64_t& frames,
                               std::vector<float>& converted)
{
    const int target = TargetRate(rate);
    if (target == 0)
        return true;
    // The samples come normalised to -1..1 whatever the file's depth and
    // are put in the 16-bit range here, which the library's float to 16-bit
    // reads then keep: the converted sound has the file's level. (Scaling
    // those reads to the range instead would raise every quiet sound to
    // full level.)
    std::vector<std::vector<float>> planes;
    ReadAllChannels<float>(channels, frames, planes,
                           [&](int64_t start, int n, float** at) { return source->GetFloatAudio(start, n, at); });
    const int outChannels = std::min(channels, 2);
    // Room for the expected frames plus a tenth. For example, 8000 frames at 8000 Hz going to
    // 11025 Hz give 11025 + 1102 = 12127. The later maximum of 1 covers a file so short that the
    // product rounds down to 0.
    int64_t capacity = static_cast<int64_t>(static_cast<double>(frames) * target / rate);
    capacity += static_cast<int64_t>(static_cast<double>(capacity) * 0.1);
    capacity = std::max<int64_t>(capacity, 1);
    std::vector<std::vector<float>> outputs(static_cast<size_t>(outChannels),
                                            std::vector<float>(static_cast<size_t>(capacity)));
    int64_t count = capacity;
    for (int c = 0; c < outChannels; ++c) {
        // Each channel gets a fresh resampler, so nothing carries over from one channel into the
        // next.
        dsp::LinearResample resampler(static_cast<float>(rate), static_cast<float>(target));
        const int made = resampler.Process(planes[static_cast<size_t>(c)].data(), outputs[static_cast<size_t>(c)].data(),
                                           static_cast<int>(frames), static_cast<int>(capacity));
        // The shortest channel sets the length, so the interleaving below reads only frames that
        // were made for both channels.
        count = std::min<int64_t>(count, made);
    }
    planes.clear();
    // A value of 0.5 becomes 16384, while 1.0 would become 32768, one more than a short holds, and
    // is clamped to 32767.
    auto to16 = [](float v) { return std::clamp(v * 32768.0f, -32768.0f, 32767.0f); };
    converted.resize(static_cast<size_t>(count) * static_cast<size_t>(outChannels));
    for (int64_t i = 0; i < count; ++i)
        for (int c = 0; c < outChannels; ++c)
            converted[static_cast<size_t>(i) * static_cast<size_t>(outChannels) + static_cast<size_t>(c)] =
                to16(outputs[static_cast<size_t>(c)][static_cast<size_t>(i)]);
    outputs.clear();
    source.reset();
    if (count <= 0)
        return false;
    Source::ExtendedErrorInfo error;
    // Raw data has no header, so rate, channel count and sample format are all given here, and the
    // size is in bytes. The new source reads from `converted`, which must stay alive and unresized
    // while that source is in use.
    source = Source::OpenForRead(converted.data(), static_cast<long long>(converted.size() * sizeof(float)), target,
                                 outChannels, SF_FORMAT_RAW, SF_FORMAT_FLOAT, SF_ENDIAN_LITTLE, 0, error);
    if (!source || error.kind != Source::ExtendedErrorInfo::kNone || !source->IsOpen())
        return false;
    channels = outChannels;
    rate = target;
    frames = count;
    return true;
}

} // namespace

CsndHelper::~CsndHelper()
{
    // The file goes before its folder because std::filesystem::remove takes a directory only when
    // it is empty. The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!m_path.IsEmpty())
        std::filesystem::remove(std::filesystem::path(m_path.ToUtf8()), ignored);
    if (!m_folder.IsEmpty())
        std::filesystem::remove(std::filesystem::path(m_folder.ToUtf8()), ignored);
}

CString CsndHelper::MakeTemporaryPath()
{
    // mkdtemp replaces the six X in `pattern` in place and makes the folder. The members are set
    // only after that succeeds, so the destructor removes only what was made here. Call it once
    // per helper, since a second call would forget the first folder.
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kestotempcsnd-XXXXXX").string();
    if (error || !mkdtemp(pattern.data()))
        return CString();
    m_folder = CString::FromUtf8(pattern);
    m_path = CString::FromUtf8(pattern + "/Mixdown.wav");
    return m_path;
}

namespace UImportFile {

bool Import_libsndfile(const CString& path, CDocumentPage* page, CMediaSound* item)
{
    // Must live until the import returns: `readPath` points into it, and its destructor deletes
    // the unpacked file.
    CsndHelper helper;
    const CString* readPath = nullptr;
    if (CFileType(path).type == kFileTypeCSND) {
        const CString temporary = helper.MakeTemporaryPath();
        if (temporary.IsEmpty())
            return false;
        // A failed extraction shows as a failed open.
        UCFPackagingUtils::ExtractSingleFileFromPackage(path, CString("Mixdown.wav"), temporary);
        readPath = &helper.TemporaryPath();
    }
    Spin();
    if (!tuvo::lsf::IsAvailable())
        tuvo::lsf::Initialize();
    return ImportWithLibsndfile(path, page, item, readPath);
}

bool ImportWithLibsndfile(const CString& path, CDocumentPage* page, CMediaSound* item, const CString* readPath)
{
    if (!tuvo::lsf::IsAvailable())
        return false;
    Source::ExtendedErrorInfo error;
    std::unique_ptr<Source> source = Source::OpenForRead(readPath ? *readPath : path, 0, 0, 0, 0, 0, 0, error);
    if (!source || error.kind != Source::ExtendedErrorInfo::kNone || !source->IsOpen())
        return false;
    int channels = source->GetNumChannels();
    int rate = source->GetSampleRate();
    int64_t frames = source->GetSampleCount();
    if (channels <= 0 || rate <= 0 || frames <= 0)
        return false;
    // Every buffer below holds at most frames times channels samples.
    if (frames > kMaxSamples / channels)
        return false;
    // A probe ends here, before any warning is shown or sample memory claimed.
    if (!page && !item)
        return true;
    // An item wins over a page: when both are given, the item is refilled and the page is not
    // used.
    CSketchDoc* doc = item ? nullptr : page->GetDocument();
    if (!item && !doc)
        return false;

    if (channels > 2 && ZNXKestoApplication::GetInstance()->GetShowUI()) {
        CStringZ text;
        text.ReplaceInString("$$$/Import/libsndfile/WarningPrefix=Warning: Sound file @0 will be imported with some "
                             "issues. ",
                             SoundFileNameOf(path));
        CStringZ channelsText;
        CString count;
        count.Format(u"%u", static_cast<unsigned>(channels));
        channelsText.ReplaceInString(
            "$$$/Import/libsndfile/ChannelsWarning=The file has @0 channels and only the first 2 will be imported. ",
            count);
        SketchUtilities::DisplayMessageBox((CString(text.GetString()) + channelsText.GetString()).GetString(), 48,
                                           false);
    }

    std::vector<float> converted;
    if (!ConvertBitRateIfNecessary(source, channels, rate, frames, converted))
        return false;

    bool created = false;
    if (item) {
        item->cacheSound.Init();
        item->FreeContents();
        item->SetFullPathName(path.GetString(), false);
    } else {
        item = new CMediaSound;
        item->CreateSound(doc, nullptr);
        item->SetFullPathName(path.GetString(), true);
        created = true;
    }
    CFileStatus status;
    if (SketchUtilities::GetFileStatus(path, status))
        item->SetModTime(status.m_mtime, true);

    // `channels` can still be above 2 here. Six channels at 48000 Hz were cut to two by the
    // conversion, but six at 44100 Hz skipped it and are reduced further down.
    const int kept = channels == 1 ? 1 : 2;
    item->sound.Init();
    item->sound.format = static_cast<uint16_t>(soundformat::k16Bit | (kept == 2 ? soundformat::kStereo : 0) |
                                               (soundformat::IndexOfRate(rate) << 2));
    // Counts frames, not single samples: one second of 44.1 kHz stereo is 44100 here.
    item->sound.nSamples = static_cast<uint32_t>(frames);
    if (created)
        importeditems::JoinLibrary(item);
    if (!item->AllocateBuffer())
        AfxThrowMemoryException();

    auto* samples = reinterpret_cast<short*>(item->sound.Data());
    if (channels <= 2) {
        for (int64_t done = 0; done < frames;) {
            const int n = static_cast<int>(std::min(kPieceFrames, frames - done));
            // The offset counts shorts, so in stereo frame 1048576 starts at short 2097152.
            const int got = source->GetShortAudioInterleaved(done, n, samples + done * kept);
            if (got <= 0)
                break;
            done += got;
        }
    } else {
        // An interleaved read would deliver every channel, but the item's buffer has room for two
        // per frame. The channels are therefore read apart and the first two woven together.
        std::vector<std::vector<short>> planes;
        ReadAllChannels<short>(channels, frames, planes,
                               [&](int64_t start, int n, short** at) { return source->GetShortAudio(start, n, at); });
        for (int64_t i = 0; i < frames; ++i) {
            samples[i * 2] = planes[0][static_cast<size_t>(i)];
            samples[i * 2 + 1] = planes[1][static_cast<size_t>(i)];
        }
    }
    // Closes the reader while `converted` still exists; locals are destroyed in reverse order, so
    // `converted` would otherwise go first.
    source.reset();
    item->CacheSourceFileForXKS(path.GetString());
    item->contentModified = true;
    item->xksContentModified = true;
    item->Update(CMediaElem::kUpdateContent);
    return true;
}

} // namespace UImportFile
