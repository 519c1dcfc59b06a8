// MP3 files imported as sound items that keep the file's frames: the format
// codes, the tags before and after the frames, the rates refused, the probe,
// and a cancel while the item decodes its copy.
#include "ImportExport/MP3Import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/AuthorSound.h"

namespace {

using importtest::ImportDocument;

// Layer III frames of silence (a header, then zeros): MPEG 1 at 128 kbit/s
// for 32, 44.1 and 48 kHz, MPEG 2 and 2.5 at 64 kbit/s for the lower rates.
std::vector<uint8_t> Mp3Frames(int rate, bool mono, int frames)
{
    // 32, 44.1 and 48 kHz are MPEG 1, rates up to 12 kHz are MPEG 2.5, and those between are MPEG
    // 2. `index` is the rate's place within its version, so 44100, 22050 and 11025 share 0; 32000,
    // 16000 and 8000 reach the default, 2.
    const bool mpeg1 = rate >= 32000;
    const bool mpeg25 = rate <= 12000;
    int index = 0;
    switch (rate) {
    case 44100: case 22050: case 11025: index = 0; break;
    case 48000: case 24000: case 12000: index = 1; break;
    default: index = 2; break;
    }
    const int bitRate = mpeg1 ? 128000 : 64000;
    // The division rounds down, which suits the padding bit left clear in the header. For 44.1
    // kHz, 144 * 128000 / 44100 gives 417 bytes; for 22.05 kHz, 72 * 64000 / 22050 gives 208. A
    // length that disagreed with the header would put the next frame where a reader does not look
    // for it.
    const int length = (mpeg1 ? 144 : 72) * bitRate / rate;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> frame(static_cast<size_t>(length), 0);
        frame[0] = 0xFF;
        // The second byte ends the sync bits and names version and layer: 0xFB is MPEG 1, 0xF3
        // MPEG 2 and 0xE3 MPEG 2.5, each Layer III without a checksum.
        frame[1] = mpeg1 ? 0xFB : mpeg25 ? 0xE3 : 0xF3;
        // The bit rate's index goes in the upper four bits and the rate's index in bits 2 and 3.
        // Index 9 means 128 kbit/s in MPEG 1 and index 8 means 64 kbit/s in the lower versions, so
        // 44.1 kHz gives 0x90 and 48 kHz 0x94.
        frame[2] = static_cast<uint8_t>((mpeg1 ? 9 : 8) << 4 | index << 2);
        frame[3] = mono ? 0xC0 : 0x00;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// An ID3v2 tag of `total` bytes (header included, and the footer when
// asked for).
std::vector<uint8_t> Id3v2(int total, bool footer)
{
    // The size field leaves out the ten-byte header and the ten-byte footer. It is stored as four
    // groups of seven bits: a tag of 4096 bytes has size 4086, written 0, 0, 31, 118. `total` must
    // cover at least the header, and the footer when there is one.
    const int size = total - 10 - (footer ? 10 : 0);
    std::vector<uint8_t> tag{'I', 'D', '3', 4, 0, static_cast<uint8_t>(footer ? 0x10 : 0),
                             static_cast<uint8_t>(size >> 21 & 0x7F), static_cast<uint8_t>(size >> 14 & 0x7F),
                             static_cast<uint8_t>(size >> 7 & 0x7F), static_cast<uint8_t>(size & 0x7F)};
    tag.resize(static_cast<size_t>(total), 0);
    return tag;
}

// Returns a copy of the item's sound bytes, so a test can hold the state from before an import and
// compare it later. An item without data gives an empty vector.
std::vector<uint8_t> Stored(const CMediaSound* item)
{
    const uint8_t* data = item->sound.Data();
    return data ? std::vector<uint8_t>(data, data + item->sound.dataLen) : std::vector<uint8_t>();
}

TEST(MP3Import, WhatTheItemKeepsOfEachFile)
{
    const std::vector<uint8_t> stereo = Mp3Frames(44100, false, 10);
    std::vector<uint8_t> tagged = Id3v2(4096, false);
    tagged.insert(tagged.end(), stereo.begin(), stereo.end());
    std::vector<uint8_t> footed = Id3v2(2000, true);
    footed.insert(footed.end(), stereo.begin(), stereo.end());
    std::vector<uint8_t> tail = stereo;
    const std::vector<uint8_t> id3v1(128, 'T');
    tail.insert(tail.end(), id3v1.begin(), id3v1.end());

    // `firstFrame` is where the stored data must begin: a leading tag is dropped, everything after
    // it is kept. The tail case therefore stores 4170 + 128 bytes but still counts 11520 samples.
    // MPEG 1 frames hold 1152 samples, the lower versions 576.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        size_t firstFrame;
        uint16_t format;
        uint32_t samples;
    } cases[] = {
        {"44.1 kHz stereo", stereo, 0, 0x2F, 10 * 1152},
        {"an ID3v2 tag of 4096 bytes", tagged, 4096, 0x2F, 10 * 1152},
        {"a tag with a footer", footed, 2000, 0x2F, 10 * 1152},
        {"an ID3v1 tail is kept without samples", tail, 0, 0x2F, 10 * 1152},
        {"22 kHz mono", Mp3Frames(22050, true, 8), 0, 0x2A, 8 * 576},
        {"11 kHz stereo", Mp3Frames(11025, false, 4), 0, 0x27, 4 * 576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDocument document;
        const CString path = importtest::WriteScratchFile("tone.mp3", c.file);
        // With neither a scene nor an item the call just says whether the file could be imported.
        // It runs first, while the document is still empty, so that anything it made would show.
        EXPECT_TRUE(UImportFile::Import_MP3(path, nullptr, nullptr));
        EXPECT_TRUE(document.Sounds().empty()) << "the probe makes nothing";
        ASSERT_TRUE(UImportFile::Import_MP3(path, document.scene, nullptr));
        const auto sounds = document.Sounds();
        ASSERT_EQ(1u, sounds.size());
        const CMediaSound* item = sounds[0];
        EXPECT_EQ(CString("tone.mp3"), item->GetLabel());
        EXPECT_EQ(c.format, item->sound.format);
        EXPECT_EQ(c.samples, item->sound.nSamples);
        // For the 4096-byte tag the file has 4096 + 4170 bytes and the item keeps 4170.
        EXPECT_EQ(c.file.size() - c.firstFrame, item->sound.dataLen);
        EXPECT_EQ(std::vector<uint8_t>(c.file.begin() + static_cast<long>(c.firstFrame), c.file.end()), Stored(item));
        EXPECT_TRUE(item->useImportedMP3Quality);
        EXPECT_EQ(7, item->exportCompression);
        EXPECT_EQ(1, item->exportOptions);
        EXPECT_TRUE(item->cacheSound.Loaded()) << "the item decodes its own copy";
    }
}

TEST(MP3Import, SetSoundInfoFindsFramesOnlyWhereTheyMayStand)
{
    const std::vector<uint8_t> frames = Mp3Frames(44100, false, 3);
    std::vector<uint8_t> shifted(2, 0);
    shifted.insert(shifted.end(), frames.begin(), frames.end());
    CAuthorSound record;
    // Starts at a value no call here should give, so an offset that was never written shows up.
    unsigned offset = 99;
    ASSERT_TRUE(SetSoundInfo(shifted.data(), static_cast<int>(shifted.size()), &record, true, &offset));
    // The frames start at 2, 419 and 836. Of these only 836 divides by four, so it is the offset
    // reported and one frame's samples are counted.
    EXPECT_EQ(2u + 2 * 417, offset) << "frames off the four-byte grid are passed over: the third lies on it";
    EXPECT_EQ(1152u, record.nSamples);
    // With a single frame at offset 2 nothing stands on the grid, so the data is refused.
    const std::vector<uint8_t> one = Mp3Frames(44100, false, 1);
    std::vector<uint8_t> oneShifted(2, 0);
    oneShifted.insert(oneShifted.end(), one.begin(), one.end());
    EXPECT_FALSE(SetSoundInfo(oneShifted.data(), static_cast<int>(oneShifted.size()), &record, true, &offset));

    std::vector<uint8_t> lying = Id3v2(20, false);
    // Sets the highest seven bits of the tag's size, which then claims over 266 million bytes
    // while real frames follow at offset 20. The reader must not fall back to searching inside the
    // tag.
    lying[6] = 0x7F;
    lying.insert(lying.end(), frames.begin(), frames.end());
    EXPECT_FALSE(SetSoundInfo(lying.data(), static_cast<int>(lying.size()), &record, true, &offset))
        << "a tag longer than the data";

    // A header whose frame runs past the end of the data is no frame: the
    // bytes FF FF 40 00 near the end of a small movie file (a white
    // background, then a ShowFrame tag) read as a Layer I header of a
    // 136-byte frame with 6 bytes left.
    const std::vector<uint8_t> movie = {'F', 'W', 'S', 10, 22, 0, 0, 0, 0x00, 0x00, 0x18, 0x01, 0x00,
                                        0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x00};
    for (bool countSamples : {false, true})
        EXPECT_FALSE(SetSoundInfo(movie.data(), static_cast<int>(movie.size()), &record, countSamples, &offset))
            << countSamples;
    std::vector<uint8_t> cut = Mp3Frames(44100, false, 1);
    cut.pop_back();
    EXPECT_FALSE(SetSoundInfo(cut.data(), static_cast<int>(cut.size()), &record, false, &offset))
        << "a lone frame one byte short";
    // Two frames take 834 bytes, of which 734 remain: 417 for the first and 317 for the second.
    // One whole frame is enough for the data to be accepted.
    cut = Mp3Frames(44100, false, 2);
    cut.resize(cut.size() - 100);
    ASSERT_TRUE(SetSoundInfo(cut.data(), static_cast<int>(cut.size()), &record, true, &offset))
        << "a whole first frame and a cut last one";
    EXPECT_EQ(2u * 1152, record.nSamples) << "the walk still counts the cut last frame";

    EXPECT_FALSE(SetSoundInfo(nullptr, 10, &record, true, &offset));
    // These frames are well formed and start at offset 0, so it is the 48 kHz rate that gets them
    // refused.
    const std::vector<uint8_t> fast = Mp3Frames(48000, false, 3);
    EXPECT_FALSE(SetSoundInfo(fast.data(), static_cast<int>(fast.size()), &record, true, &offset));
    ASSERT_TRUE(SetSoundInfo(frames.data(), static_cast<int>(frames.size()), &record, false, &offset));
    EXPECT_EQ(0u, offset);
    // The same record held 2304 samples after the earlier walk, so zero here means the call
    // cleared the count instead of leaving it alone.
    EXPECT_EQ(0u, record.nSamples) << "the probe counts nothing";
}

TEST(MP3Import, RefusedFilesMakeAndChangeNothing)
{
    ImportDocument document;
    const CString good = importtest::WriteScratchFile("good.mp3", Mp3Frames(22050, true, 5));
    ASSERT_TRUE(UImportFile::Import_MP3(good, document.scene, nullptr));
    // The item to be protected: 22 kHz mono, format 0x2A. The files tried against it are a refused
    // rate, bytes without a frame sync, and a path that was never written.
    CMediaSound* item = document.Sounds()[0];
    const std::vector<uint8_t> before = Stored(item);
    const CString fast = importtest::WriteScratchFile("fast.mp3", Mp3Frames(48000, false, 5));
    const CString noise = importtest::WriteScratchFile("noise.mp3", std::vector<uint8_t>(3000, 0x11));
    for (const CString& path : {fast, noise, CString::FromUtf8(importtest::ScratchPath("none.mp3"))}) {
        SCOPED_TRACE(path.ToUtf8());
        // The three ways to call the import: as a probe, to make a new item in the scene, and to
        // update an existing item. Each must fail, and after them the item count, bytes and format
        // must be as before.
        EXPECT_FALSE(UImportFile::Import_MP3(path, nullptr, nullptr));
        EXPECT_FALSE(UImportFile::Import_MP3(path, document.scene, nullptr));
        EXPECT_FALSE(UImportFile::Import_MP3(path, nullptr, item));
        EXPECT_EQ(1u, document.Sounds().size());
        EXPECT_EQ(before, Stored(item));
        EXPECT_EQ(0x2A, item->sound.format);
    }
}

// A progress factory whose indicator says the user cancelled.
class AlwaysCancellingFactory : public kestoprocore::ui::ProgressIndicatorFactory {
public:
    class Indicator : public kestoprocore::ui::ProgressIndicator {
    public:
        // Cancels at the first question, so any import that asks while this factory is set is
        // broken off.
        bool CheckCancelButton() override { return true; }
    };
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string&,
                                                                                  unsigned) override
    {
        return std::make_shared<Indicator>();
    }
};

TEST(MP3Import, ACancelWhileDecodingRollsBack)
{
    ImportDocument document;
    const CString first = importtest::WriteScratchFile("first.mp3", Mp3Frames(44100, false, 6));
    ASSERT_TRUE(UImportFile::Import_MP3(first, document.scene, nullptr));
    CMediaSound* item = document.Sounds()[0];
    const std::vector<uint8_t> before = Stored(item);
    const uint32_t samples = item->sound.nSamples;
    // Differs from the first file in rate, channels and length, so a field left over from a
    // half-done update would fail one of the checks below.
    const CString second = importtest::WriteScratchFile("second.mp3", Mp3Frames(22050, true, 30));

    // Set after the first import, which has to finish. The factory is shared by the whole process,
    // so it is reset to null below, before later tests run.
    kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<AlwaysCancellingFactory>());
    // A cancel returns true, unlike a refused file, which returns false. The caller has to look at
    // the item itself to see that nothing changed: still six stereo frames, format 0x2F and the
    // first file's path.
    EXPECT_TRUE(UImportFile::Import_MP3(second, nullptr, item)) << "an update rolled back";
    EXPECT_EQ(before, Stored(item));
    EXPECT_EQ(samples, item->sound.nSamples);
    EXPECT_EQ(0x2F, item->sound.format);
    EXPECT_EQ(first, item->GetSourcePath());

    EXPECT_TRUE(UImportFile::Import_MP3(second, document.scene, nullptr)) << "an import removed";
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    // The cancelled import has removed its own new item, leaving the one made at the start.
    EXPECT_EQ(1u, document.Sounds().size());

    std::vector<std::string> backups;
    // Looks for leftover backups beside both files the item may have on disk. An empty path has no
    // folder to search and is skipped.
    for (const CString& file : {item->GetCachedXksMediaFilename(), item->cachedSourceFile}) {
        if (file.IsEmpty())
            continue;
        const auto folder = std::filesystem::path(file.ToUtf8()).parent_path();
        // With an error code passed in, a folder that cannot be opened gives an empty walk instead
        // of an exception.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            if (entry.path().string().ends_with("Import_MP3Backup"))
                backups.push_back(entry.path().string());
    }
    EXPECT_TRUE(backups.empty());
}

} // namespace
