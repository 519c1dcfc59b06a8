/*
 * Runs ImportFile and UpdateBitmap on small scratch files and watches the results from outside:
 * the return value, the two output flags, the document's items, the alerts and the calls that
 * reach a plug-in double. Mode 1 shows the pass that goes by file type alone, mode 2 lets a second
 * pass follow, and the query mode answers without importing. Most files hold junk on purpose, so
 * that the built-in importers fail and the way on to the plug-ins can be seen. The double has to
 * exist before the import it observes.
 */
#include "ImportExport/ImportFile.h"
#include "Preferences/tests/UsageEventRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportExport/ExternalImportManager.h"
#include "ImportExport/tests/ExternalImporterTestSupport.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "mivrel/Exceptions.h"

namespace {

using namespace importtest;

// Colour type 2 is RGB without alpha, so four pixels need 12 samples: red, green, blue and white.
std::vector<uint8_t> SmallPng()
{
    PngSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.colorType = 2;
    spec.samples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    return PngBytes(spec);
}

// A mono 16-bit WAV file of 8 frames at 22050 Hz.
std::vector<uint8_t> SmallWav()
{
    std::vector<uint8_t> out;
    // RIFF numbers are little-endian, so the lowest byte goes out first.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Copies the four letters without the string's closing zero, which has no place in a chunk
    // name.
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 36 for the rest of the headers and
    // 16 for the samples, in a file of 60 bytes.
    u32(36 + 16);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    // The format fields in order: PCM, one channel, 22050 frames a second, 22050 * 2 = 44100 bytes
    // a second, 2 bytes a frame, 16 bits a sample.
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    tag("data");
    // Eight frames of 2 bytes each.
    u32(16);
    for (int i = 0; i < 8; ++i)
        u16(static_cast<uint16_t>(i * 1000));
    return out;
}

// One plug-in that takes every file (and raises a class-library exception
// when asked to), while it lives.
struct PlugInDouble {
    // With `raise` set the exception comes before the answer, so `accept` then has no effect.
    explicit PlugInDouble(bool accept = false, bool raise = false)
    {
        plugIn.canImport = [accept, raise](const std::string&) {
            if (raise)
                AfxThrowNotSupportedException();
            return accept;
        };
        plugIns.Add(plugIn);
    }
    // How often an import reached the plug-in: asked whether it can
    // import, or importing.
    int Calls() const { return plugIn.importCalls; }
    // Counts the question alone. Zero means that the plug-in was not even consulted.
    int Asked() const { return plugIn.canImportCalls; }
    // Declared before plugIns, so it is built first and destroyed last, and the registration never
    // outlives the plug-in it names.
    importtest::InProcessPlugIn plugIn;
    importtest::ScopedPlugIns plugIns;
};

TEST(ImportFile, ACheckOfTwoImagesAnswersForBothWithoutImporting)
{
    ImportDocument d;
    const CString first = WriteScratchFile("walk0001.png", SmallPng());
    const CString second = WriteScratchFile("walk0002.png", SmallPng());
    for (const CString& path : {first, second}) {
        // Set to zero for each path, so the second file cannot pass on the answer of the first.
        signed char visible = 0, still = 0;
        EXPECT_TRUE(ImportFile(path, 2, nullptr, nullptr, &visible, &still));
        EXPECT_EQ(visible, 1);
        EXPECT_EQ(still, 1);
    }
    EXPECT_TRUE(d.Media().empty());
}

TEST(ImportFile, ASoundCheckAnswersTrueWithNoItemAndBothFlagsCleared)
{
    ImportDocument d;
    const CString wav = WriteScratchFile("beep.wav", SmallWav());
    // Both start at 1, so that clearing them can be seen.
    signed char visible = 1, still = 1;
    EXPECT_TRUE(ImportFile(wav, 2, d.scene, nullptr, &visible, &still));
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(still, 0);
    EXPECT_TRUE(d.Media().empty());
    // With a target the sound becomes an item of the page's document, and
    // still nothing is placed.
    EXPECT_TRUE(ImportFile(wav, 2, d.scene, d.frame, &visible, &still));
    ASSERT_EQ(d.Media().size(), 1u);
    EXPECT_TRUE(d.Media()[0]->IsMediaSound());
    EXPECT_EQ(d.frame->GetFirstChild(), nullptr);
    EXPECT_EQ(visible, 0);
}

TEST(ImportFile, MetafilesNeverReachThePlugIns)
{
    // This plug-in accepts anything, so a false result below can only mean that the file was not
    // offered to it.
    PlugInDouble plugIns(true);
    const CString emf = WriteScratchFile("drawing.emf", {1, 2, 3, 4});
    signed char visible = 1, still = 1;
    EXPECT_FALSE(ImportFile(emf, 2, nullptr, nullptr, &visible, &still));
    EXPECT_EQ(plugIns.Asked(), 0);
    // A WMF file fails by type and reaches them in the second pass.
    const CString wmf = WriteScratchFile("drawing.wmf", {1, 2, 3, 4});
    EXPECT_TRUE(ImportFile(wmf, 2, nullptr, nullptr, &visible, &still));
    EXPECT_GT(plugIns.Asked(), 0);
}

TEST(ImportFile, FilesTheImportersRejectGoOnToThePlugIns)
{
    struct Case {
        const char* file;
        int callsByType;  // plug-in calls in the first pass
        bool imported;
    };
    // PNG, GIF and JPEG types (ids of 6 and more) reach the plug-ins by
    // type; an EPS-type file (MRT) only in the second pass.
    const Case cases[] = {
        {"fake.png", 1, true},
        {"fake.gif", 1, true},
        {"fake.jpg", 1, true},
        {"drawing.mrt", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ImportDocument d;
        kestotest::UsageEventRecorder usage;
        // A new double for each case, so its counters start from zero.
        PlugInDouble plugIns(true);
        const CString path = WriteScratchFile(c.file, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
        bool stop = false, accepted = false;
        // Mode 1 stops after the pass by type, so it succeeds just where that pass reaches the
        // plug-in. The MRT file fails here and is imported by the mode 2 call below.
        EXPECT_EQ(ImportFile(path, 1, d.scene, d.frame, nullptr, nullptr, nullptr, true, stop, accepted),
                  c.callsByType > 0);
        EXPECT_EQ(plugIns.Calls(), c.callsByType);
        EXPECT_EQ(ImportFile(path, 2, d.scene, d.frame), c.imported);
        if (std::string(c.file) == "drawing.mrt") {
            ASSERT_FALSE(usage.Lines().empty());
            EXPECT_EQ(usage.Lines().back(), "Sketch Command||Import Mereth");
        }
        EXPECT_EQ(usage.Lines().front(), "Sketch Command||Importer used for application/octet-stream");
    }
}

TEST(ImportFile, AnExceptionShowsTheNameMessage)
{
    AlertLog log;
    // The plug-in throws when asked whether it can import. ImportFile has to catch that and turn
    // it into a false result and one alert.
    PlugInDouble plugIns(false, true);
    const CString path = WriteScratchFile("a.png", {'x', 'y', 'z'});
    EXPECT_FALSE(ImportFile(path, 2, nullptr, nullptr));
    ASSERT_EQ(log.alerts.size(), 1u);
    EXPECT_EQ(log.alerts[0].text, "Couldn't import  'a.png'. \nThere may be a problem with its name.");
    EXPECT_EQ(log.alerts[0].flags, 16u);
}

TEST(ImportFile, AnUnreadableMp3IsReportedOnceAndNotRetried)
{
    AlertLog log;
    PlugInDouble plugIns(true);
    const CString path = WriteScratchFile("song.mp3", {'n', 'o', ' ', 's', 'o', 'u', 'n', 'd'});
    bool stop = false, accepted = false;
    EXPECT_FALSE(ImportFile(path, 2, nullptr, nullptr, nullptr, nullptr, nullptr, true, stop, accepted));
    // `stop` ends the search: the double would have taken the file, but it is never asked, and the
    // user sees one message instead of two.
    EXPECT_TRUE(stop);
    EXPECT_EQ(plugIns.Asked(), 0);
    ASSERT_EQ(log.alerts.size(), 1u);
    EXPECT_EQ(log.alerts[0].text, "Couldn't import '" + path.ToUtf8() + "'.");
}

TEST(ImportFile, TheQueryModeAnswersFromTheTypeAlone)
{
    struct Case {
        const char* file;
        bool answer;
        signed char visible;
        signed char still;
    };
    const Case cases[] = {
        {"a.png", true, 9, 9},  {"a.eps", true, 9, 9},   {"a.wav", true, 0, 0}, {"a.mp3", true, 0, 0},
        {"a.swf", true, 9, 0},  {"a.flv", true, 9, 0},   {"a.avi", false, 9, 9}, {"a.xyz", false, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // 9 is a value the import does not write, so a 9 afterwards means the flag was left alone.
        // Images leave both, sounds clear both, and SWF and FLV clear `still` alone.
        signed char visible = 9, still = 9;
        bool stop = false, accepted = false;
        // The file is empty, so the answer cannot come from its contents.
        const CString path = WriteScratchFile(c.file, {});
        EXPECT_EQ(ImportFile(path, kImportQuery, nullptr, nullptr, &visible, &still, nullptr, true, stop, accepted),
                  c.answer);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(still, c.still);
    }
}

TEST(ImportFile, UpdateBitmapRefillsFromAnyImageKind)
{
    ImportDocument d;
    ASSERT_TRUE(ImportFile(WriteScratchFile("start.png", SmallPng()), 2, d.scene, d.frame));
    ASSERT_EQ(d.Bitmaps().size(), 1u);
    CMediaBits* item = d.Bitmaps()[0];
    // The name says PNG and the bytes are a JPEG of 6 x 3, so the importer chosen by type has to
    // fail first.
    const CString jpeg = WriteScratchFile("photo.png", JpegBytes(6, 3, 1, 72, 72));
    EXPECT_TRUE(UpdateBitmap(item, jpeg)) << "a JPEG named otherwise is found in the second pass";
    EXPECT_EQ(item->bitmap.width, 6);
    EXPECT_GT(item->jpegDataLength, 0);
    // A missing file and an empty path both fail before the item is touched, so it keeps the 6
    // pixel wide picture.
    EXPECT_FALSE(UpdateBitmap(item, CString::FromUtf8(ScratchPath("missing.png"))));
    EXPECT_FALSE(UpdateBitmap(item, CString()));
    EXPECT_EQ(item->bitmap.width, 6) << "unchanged";
}

} // namespace
