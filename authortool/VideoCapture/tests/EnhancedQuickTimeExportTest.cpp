// The video export: its time texts, its settings from the document, the
// preferences and the script, the temporary movie's name, and whole exports
// of an example document (read back by libavformat), cancelled or not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "VideoCapture/EnhancedQuickTimeExport.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace fs = std::filesystem;

namespace videoexporttest {

// Each row is checked in both directions. Larger units appear only when needed, and a zero
// fraction is left out: 3723004 ms is 1 hour, 2 minutes and 3.004 seconds. The last row has the
// same value as kNotATime, so reading it back cannot be told from a refusal; the next test uses
// 0xFFFFFFFE as the largest distinct time.
TEST(EnhancedQuickTimeExport, TimeTextsAreWrittenShortest)
{
    const std::pair<std::uint32_t, const char16_t*> cases[] = {
        {0, u"0"},           {5, u"0.005"},          {1500, u"1.500"},          {59999, u"59.999"},
        {60000, u"1:00"},    {65000, u"1:05"},       {3600000, u"1:00:00"},     {3723004, u"1:02:03.004"},
        {90000000, u"25:00:00"}, {216000000, u"60:00:00"}, {0xFFFFFFFFu, u"1193:02:47.295"}};
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(EnhancedQuickTimeExport::CreateTimeString(ms).Str(), text) << ms;
        EXPECT_EQ(EnhancedQuickTimeExport::ParseTimeString(CString(text)), ms) << ms;
    }
}

TEST(EnhancedQuickTimeExport, TimeTextsAreReadOrRefused)
{
    constexpr std::uint32_t no = EnhancedQuickTimeExport::kNotATime;
    // Only the leading unit may exceed 59: "75:00" is 4500000 ms, but "1:60" is refused. A
    // fraction counts by its place, so "2.5" is 2500 and "2.05" is 2050, with three digits at
    // most. Too long a time must be refused, not wrapped: "71583:00" is 4294980000 ms, which would
    // come out as 12704 in 32 bits.
    const std::pair<const char16_t*, std::uint32_t> cases[] = {
        {u"90", 90000},     {u"1:30", 90000},   {u"75:00", 4500000}, {u"1:00:00", 3600000}, {u"2.5", 2500},
        {u"2.05", 2050},    {u"2.", 2000},      {u"", 0},            {u"007", 7000},        {u"0:59.999", 59999},
        {u"1:60", no},      {u"1:60:00", no},   {u"2.1234", no},     {u"1:2:3:4", no},      {u"1:", no},
        {u":1", no},        {u".5", no},        {u"1.2.3", no},      {u"1.2:3", no},        {u" 1", no},
        {u"1 ", no},        {u"1: 2", no},      {u"x", no},          {u"-1", no},           {u"99999999999", no},
        // Times beyond the milliseconds a capture counts.
        {u"4294967.294", 0xFFFFFFFEu}, {u"4294968", no}, {u"1193:02:48", no}, {u"71583:00", no},
        {u"1000000:00:00", no}};
    // The text is added to the message in UTF-8, so that a failure names the row it came from.
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(EnhancedQuickTimeExport::ParseTimeString(CString(text)), ms) << CString(text).ToUtf8();
}

TEST(EnhancedQuickTimeExport, ScriptValuesAndPreferencesSetTheCapture)
{
    EnhancedQuickTimeExport exporter;
    // Not stopping at the end selects the timed mode, where the last argument is a limit in
    // milliseconds.
    exporter.SetPropsFromCommandLine(true, false, 5000);
    EXPECT_EQ(exporter.GetSettings().transparent, 1);
    EXPECT_EQ(exporter.GetSettings().stopMode, 1);
    EXPECT_EQ(exporter.GetSettings().stopValue, 5000u);
    exporter.SetPropsFromCommandLine(false, true, 0);
    EXPECT_EQ(exporter.GetSettings().transparent, 0);
    EXPECT_EQ(exporter.GetSettings().stopMode, 0);
    EXPECT_EQ(exporter.GetSettings().stopValue, 0u);
    EXPECT_EQ(exporter.GetSettings().reserved, 1);

    // What WriteProfile stores, LoadProfile of another exporter reads.
    exporter.SetPropsFromCommandLine(true, false, 2500);
    // False differs from the member's default of true, so the reading exporter can only show it by
    // loading it.
    exporter.SetConvertVideoInSedrin(false);
    exporter.WriteProfile();
    EnhancedQuickTimeExport other;
    other.LoadProfile();
    EXPECT_FALSE(other.GetConvertVideoInSedrin());
    EXPECT_EQ(other.GetSettings().transparent, 1);
    EXPECT_EQ(other.GetSettings().stopMode, 1);
    EXPECT_EQ(other.GetSettings().stopValue, 2500u);
    // Reading the store directly fixes the section and key names as well; a round trip alone would
    // pass if both sides changed them together.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"QuickTime", u"StopTime", 0), 2500);
    // Without a dialog the options are never accepted.
    EXPECT_FALSE(other.EditOptions());
}

class VideoExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time apart; a folder left under a reused id
        // is removed first.
        folder = fs::temp_directory_path() / ("kesto-video-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", folder / "Tween", fs::copy_options::recursive);
        // A fatal failure here makes the test body be skipped, so no test works on a document that
        // did not open.
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8((folder / "Tween" / "Tween.xks").string()).GetString()));
    }
    void TearDown() override
    {
        std::error_code ec;
        // With the error code a failed removal does not throw out of TearDown.
        fs::remove_all(folder, ec);
    }
    // The files of the document's folder with "tween" in their names.
    std::vector<std::string> MovieFiles() const
    {
        // A file counts by its exact ".swf" extension, whatever its name. The iterator does not
        // enter subfolders, so the copied example is not searched.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".swf")
                names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path folder;
    CSketchDoc doc{0};
};

TEST_F(VideoExportFixture, SetupTakesTheStageAndTheWholeFrameRate)
{
    EnhancedQuickTimeExport exporter;
    exporter.Setup(CString::FromUtf8((folder / "out.mov").string()), &doc, true);
    EXPECT_EQ(exporter.GetSettings().width, 550);
    EXPECT_EQ(exporter.GetSettings().height, 400);
    // The document's rate has 16 fraction bits: 24.5 would be 0x188000, and the shift leaves 24.
    EXPECT_EQ(exporter.GetSettings().frameRate, doc.GetFrameRate() >> 16);
    EXPECT_TRUE(exporter.GetConvertVideoInSedrin());
}

TEST_F(VideoExportFixture, TemporaryNamesAreNumberedFreshFiles)
{
    // The upper-case extension checks that ".swf" is found, and the result written, in lower case.
    const std::string base = (folder / "Movie.SWF").string();
    const CString first = EnhancedQuickTimeExport::ReserveTemporaryName(CString::FromUtf8(base));
    EXPECT_EQ(first.ToUtf8(), (folder / "movie0.swf").string());
    EXPECT_TRUE(fs::exists(first.ToUtf8()));
    // The same request moves on to 1 because the first call left movie0.swf on disk.
    const CString second = EnhancedQuickTimeExport::ReserveTemporaryName(CString::FromUtf8(base));
    EXPECT_EQ(second.ToUtf8(), (folder / "movie1.swf").string());
    // A link in the way is passed over, never written through.
    fs::create_symlink(folder / "elsewhere", folder / "movie2.swf");
    // The link's target does not exist, so a check that follows links would take movie2.swf for
    // free; creating it that way would make the file tested for below.
    EXPECT_EQ(EnhancedQuickTimeExport::ReserveTemporaryName(CString::FromUtf8(base)).ToUtf8(),
              (folder / "movie3.swf").string());
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
    // No ".swf" to number, or a folder that is not there: no name.
    EXPECT_TRUE(EnhancedQuickTimeExport::ReserveTemporaryName(CString::FromUtf8((folder / "movie").string())).IsEmpty());
    EXPECT_TRUE(
        EnhancedQuickTimeExport::ReserveTemporaryName(CString::FromUtf8((folder / "no" / "a.swf").string())).IsEmpty());
}

struct CancellingIndicator : kestoprocore::ui::ProgressIndicator {
    using ProgressIndicator::ProgressIndicator;
    // Every query answers that the button was pressed, so the first one made during a capture
    // cancels it.
    bool CheckCancelButton() override { return true; }
};
struct CancellingFactory : kestoprocore::ui::ProgressIndicatorFactory {
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title,
                                                                                 unsigned options) override
    {
        return std::make_shared<CancellingIndicator>(title, options);
    }
};

TEST_F(VideoExportFixture, ExportWritesTheStageAsVideoAndRemovesTheMovie)
{
    const fs::path mov = folder / "Tween.mov";
    {
        // The block destroys the exporter before the folder and the video are examined.
        EnhancedQuickTimeExport exporter;
        exporter.Setup(CString::FromUtf8(mov.string()), &doc, true);
        exporter.LoadProfile();
        // These calls follow LoadProfile on purpose: whatever the preferences hold, the export
        // runs opaque and to the last frame.
        exporter.SetConvertVideoInSedrin(false);
        exporter.SetPropsFromCommandLine(false, true, 0);
        ASSERT_TRUE(exporter.ExportMovie(false, nullptr));
    }
    EXPECT_TRUE(MovieFiles().empty());

    // It must start as null: libavformat then allocates the context itself, and
    // avformat_close_input frees it.
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, mov.string().c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    ASSERT_EQ(format->nb_streams, 1u);
    EXPECT_EQ(format->streams[0]->codecpar->width, 550);
    EXPECT_EQ(format->streams[0]->codecpar->height, 400);
    // More than one frame shows that the movie was played on and not just its first picture
    // recorded.
    EXPECT_GT(format->streams[0]->nb_frames, 1);
    avformat_close_input(&format);
    // The independent reader agrees: one 550 by 400 MPEG-4 video stream.
    const std::string probe = "ffprobe -v error -show_entries stream=codec_type,codec_name,width,height -of csv=p=0 '" +
                              mov.string() + "' > '" + (folder / "probe.txt").string() + "'";
    // This needs ffprobe on the path and a shell; without them the status is not zero and the test
    // stops here.
    ASSERT_EQ(std::system(probe.c_str()), 0);
    std::ifstream probed(folder / "probe.txt");
    std::string line;
    std::getline(probed, line);
    // ffprobe prints fields in its own order, not the order asked for, so the codec name comes
    // before the type.
    EXPECT_EQ(line, "mpeg4,video,550,400");
    // The log of the capture.
    EXPECT_TRUE(fs::exists(EnhancedQuickTimeExport::LogPath().ToUtf8()));
    // A file that cannot be opened gives -1, which no real frame count matches in the comparison
    // below.
    const int64_t frames = [&] {
        AVFormatContext* again = nullptr;
        if (avformat_open_input(&again, mov.string().c_str(), nullptr, nullptr) != 0)
            return int64_t{-1};
        avformat_find_stream_info(again, nullptr);
        const int64_t n = again->streams[0]->nb_frames;
        avformat_close_input(&again);
        return n;
    }();

    // A stop at the last frame with a stop time kept from a timed export
    // (3 ms) still records every frame.
    const fs::path kept = folder / "Kept.mov";
    {
        EnhancedQuickTimeExport exporter;
        exporter.Setup(CString::FromUtf8(kept.string()), &doc, true);
        exporter.SetConvertVideoInSedrin(false);
        // The frame-counted capture reads its stop value as frames, so a 3 carried through to it
        // would end the video after three. Equal counts with the first export show that it was
        // not.
        exporter.SetPropsFromCommandLine(false, true, 3);
        ASSERT_TRUE(exporter.ExportMovie(false, nullptr));
    }
    AVFormatContext* keptFormat = nullptr;
    ASSERT_EQ(avformat_open_input(&keptFormat, kept.string().c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(keptFormat, nullptr), 0);
    EXPECT_EQ(keptFormat->streams[0]->nb_frames, frames);
    avformat_close_input(&keptFormat);

    // Cancelled in the progress indicator: false, and no movie left.
    kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<CancellingFactory>());
    EnhancedQuickTimeExport cancelled;
    cancelled.Setup(CString::FromUtf8((folder / "Cancelled.mov").string()), &doc, true);
    cancelled.SetConvertVideoInSedrin(false);
    // The timed capture makes its first report once 200 ms of movie time have passed, so the limit
    // lies far beyond that to leave room for the cancel.
    cancelled.SetPropsFromCommandLine(false, false, 60000);
    // A failed EXPECT lets the test go on, so the cancelling factory, which is set globally, is
    // still taken out on the next line.
    EXPECT_FALSE(cancelled.ExportMovie(false, nullptr));
    kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    EXPECT_TRUE(MovieFiles().empty());
}

} // namespace
