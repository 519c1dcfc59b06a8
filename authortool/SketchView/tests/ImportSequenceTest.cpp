// Numbered image series: the next name of a series and the question whether
// to import the whole series that starts at a file.
#include "SketchView/ImportSequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ImportExport/tests/ImportTestSupport.h"
#include "SketchViewFixture.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

using namespace sketchviewtest;

// Calls NextName with bare names and then NextPath with whole paths. The stem ends at the last
// dot, and only the digits at its very end count.
TEST(ImportSequence, TheNextNameAddsOneToTheStemsLastDigitsKeepingTheirWidth)
{
    // The width is a minimum, not a limit: "walk0009" carries into "walk0010", while "shot99"
    // grows to "shot100". In "2.5png" the stem is "2" and "5png" the extension, hence "3.5png";
    // likewise "v2.0" becomes "v3.0". A stem without digits, or an empty one as in ".png", has no
    // next name.
    const struct {
        const char16_t* name;
        const char16_t* next;  // null: no series
    } cases[] = {
        {u"walk0009.png", u"walk0010.png"}, {u"shot99.jpg", u"shot100.jpg"}, {u"a.b.7.gif", u"a.b.8.gif"},
        {u"12", u"13"},                     {u"image.png", nullptr},         {u"2.5png", u"3.5png"},
        {u".png", nullptr},                 {u"999", u"1000"},               {u"frame9.png", u"frame10.png"},
        {u"frame09.png", u"frame10.png"},   {u"0", u"1"},                    {u"", nullptr},
        {u"x1.", u"x2."},                   {u"v2.0", u"v3.0"},
    };
    for (const auto& c : cases) {
        CString next;
        const bool found = NextName(CString(c.name), next);
        EXPECT_EQ(found, c.next != nullptr) << CString(c.name).ToUtf8();
        if (c.next) {
            EXPECT_EQ(next, CString(c.next)) << CString(c.name).ToUtf8();
        }
    }
    CString next;
    EXPECT_TRUE(NextPath(CString(u"/media/shots.2/walk0009.png"), next));
    EXPECT_EQ(next, CString(u"/media/shots.2/walk0010.png")) << "a dot in a folder name is no extension";
    // Only the last component is searched: "image" has no digits, and the 7 of "shot7" must not
    // turn the path into one in another folder.
    EXPECT_FALSE(NextPath(CString(u"/media/shot7/image.png"), next)) << "digits of the folder do not count";
}

// Answers the series question with a given button and notes what it asked.
class Answers : public kestoprocore::alerts::AlertHandler
{
public:
    // Installing returns the handler that was in place, which the destructor puts back. Objects of
    // this class must therefore end in the reverse order of their making, as locals do.
    Answers() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~Answers() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    int answer = alertstyle::kAnswerYes;
    std::vector<std::u16string> texts;
    std::vector<unsigned> flags;

protected:
    // Shows no window: it notes the text and the style in call order, so texts[i] and flags[i]
    // belong to the same alert, and returns the answer set beforehand.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned style) override
    {
        texts.push_back(text);
        flags.push_back(style);
        return answer;
    }

private:
    // Declared last, so it is initialised last: by the time this object is installed as the
    // handler, the answer and both vectors exist.
    kestoprocore::alerts::AlertHandler* m_previous;
};

TEST(ImportSequence, TheSeriesIsOfferedOnlyWhenTheNextFileIsAStillImageToo)
{
    const std::filesystem::path folder = importtest::ScratchPath("import-sequence");
    // Files left by an earlier run that broke off could complete a series that should have a gap,
    // so the folder starts out empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    importtest::PngSpec png;
    png.width = 2;
    png.height = 2;
    // 2 by 2 pixels with 4 samples each make the 16.
    png.samples.assign(16, 200);
    const std::vector<uint8_t> image = importtest::PngBytes(png);
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        return importtest::WriteScratchFile("import-sequence/" + std::string(name), bytes);
    };
    const CString walk1 = write("walk0001.png", image);
    write("walk0002.png", image);
    const CString frame9 = write("frame9.png", image);
    // The same number with another padding, not the next one: from frame9.png the series goes on
    // to frame10.png, so this file must not bring up the question.
    write("frame09.png", image);
    const CString lone = write("lone7.png", image);
    // The name continues lone7.png but the bytes are no image, so a check for the file's existence
    // alone would wrongly offer a series.
    write("lone8.png", {'n', 'o', ' ', 'p', 'n', 'g'});
    const CString still = write("still.png", image);

    StageDocument d;
    TestSketchView view;
    view.SetPage(&d.scene);
    Answers answers;
    const struct {
        int answer;
        bool asSequence;
        bool cancel;
    } choices[] = {{alertstyle::kAnswerYes, true, false},
                   {alertstyle::kAnswerNo, false, false},
                   {alertstyle::kAnswerCancel, false, true}};
    for (const auto& choice : choices) {
        answers.answer = choice.answer;
        // Both flags start as the opposite of what is expected, so the checks pass only if the
        // call writes both of them, whichever button is answered.
        bool asSequence = !choice.asSequence;
        bool cancel = !choice.cancel;
        view.ShouldImportAsSequence(walk1, asSequence, cancel);
        EXPECT_EQ(asSequence, choice.asSequence) << choice.answer;
        EXPECT_EQ(cancel, choice.cancel) << choice.answer;
    }
    // One question for each of the three choices. An ASSERT, because the lines below index into
    // the vectors.
    ASSERT_EQ(answers.texts.size(), 3u);
    EXPECT_EQ(answers.texts[0], u"This file appears to be part of a sequence of images. Do you want to import all of "
                                u"the images in the sequence?");
    EXPECT_EQ(answers.flags[0], alertstyle::kYesNoCancel | alertstyle::kIconQuestion);

    // frame9.png goes on as frame10.png (missing); lone8.png is no image;
    // still.png names no series; none of them asks.
    for (const CString& path : {frame9, lone, still, CString(u"/no/such/walk1.png")}) {
        // True beforehand, so that a call which returns without setting the flags is noticed.
        bool asSequence = true;
        bool cancel = true;
        view.ShouldImportAsSequence(path, asSequence, cancel);
        EXPECT_FALSE(asSequence) << path.ToUtf8();
        EXPECT_FALSE(cancel) << path.ToUtf8();
    }
    // Still the three from above: the paths in this loop were turned down without asking.
    EXPECT_EQ(answers.texts.size(), 3u);
    std::filesystem::remove_all(folder);
}

// Calls DoFileImport directly, with and without the series, and then goes through OnFileImport,
// where the file dialog and the series question are answered by the test.
TEST(ImportSequence, ASeriesFillsOneFrameAFileFromTheCurrentFrameInOneStep)
{
    const std::filesystem::path folder = importtest::ScratchPath("import-series");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    importtest::PngSpec png;
    png.width = 8;
    png.height = 8;
    png.samples.assign(8 * 8 * 4, 255);
    const std::vector<uint8_t> image = importtest::PngBytes(png);
    CString first;
    for (int i = 1; i <= 5; ++i) {
        // The three zeros are fixed text, so the names keep four digits only while i is below 10.
        const CString path =
            importtest::WriteScratchFile("import-series/walk000" + std::to_string(i) + ".png", image);
        if (i == 1)
            first = path;
    }
    StageDocument d;
    CPicLayer* layer = d.AddLayer({20});
    layer->SetCurrent();
    TestSketchView view;
    view.SetPage(&d.scene);
    view.Zoom(3277, nullptr);
    view.SetActiveFrame(9);
    ASSERT_TRUE(view.DoFileImport(first, true, true));
    // Five files from frame 9 on fill the frames 9 to 13, and the playhead ends at 9 + 5 - 1.
    EXPECT_EQ(d.scene.GetContent()->GetCurrentFrame(), 13) << "the last frame filled";
    EXPECT_EQ(UndoText(view), "on Undo Import");
    for (int f = 9; f <= 13; ++f) {
        CPicFrame* frame = layer->FindFrame(f);
        ASSERT_TRUE(frame) << f;
        int bitmaps = 0;
        // Walks all objects of the frame, so a second bitmap put on the same frame would show as
        // 2.
        for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext())
            bitmaps += obj->IsPicBitmap() ? 1 : 0;
        EXPECT_EQ(bitmaps, 1) << f;
    }
    EXPECT_EQ(layer->FindFrame(8)->GetFirstChild(), nullptr) << "frames before the start stay as they were";
    // Centred in the visible area.
    SRECT visible;
    view.ViewRect(&visible, true);
    CPicBounds bounds;
    layer->FindFrame(11)->GetFirstChild()->GetBounds(&bounds, false, true);
    // Compares the middles of the picture and the visible area; at 20 units a pixel the tolerance
    // of 40 is two pixels.
    EXPECT_NEAR((bounds.m_rect.xmin + bounds.m_rect.xmax) / 2.0, (visible.xmin + visible.xmax) / 2.0, 40);
    // One step takes all five back.
    view.HandleEditUndo();
    for (int f = 9; f <= 13; ++f)
        EXPECT_EQ(layer->FindFrame(f)->GetFirstChild(), nullptr) << f;

    // Without the series only the file itself; a missing file says so.
    view.SetActiveFrame(9);
    ASSERT_TRUE(view.DoFileImport(first, false, true));
    EXPECT_EQ(d.scene.GetContent()->GetCurrentFrame(), 9);
    EXPECT_TRUE(layer->FindFrame(9)->GetFirstChild());
    EXPECT_EQ(layer->FindFrame(10), layer->FindFrame(9)) << "one keyframe, no series";
    // Installed only now, so the single text counted below comes from the missing file, although
    // the series was asked for there too.
    Answers answers;
    EXPECT_FALSE(view.DoFileImport(CString(u"/no/such/walk1.png"), true, true));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], u"No files were selected for import.");
    // Takes back the lone import, so that the checks of the menu command start from frames without
    // a picture.
    view.HandleEditUndo();

    // File > Import to Stage with the first file of the series: No imports
    // it alone, Cancel nothing, Yes the series.
    const auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            // Stands in for the user's choice in the dialog: the first file of the series is
            // picked each time.
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {first.Str()};
            return result;
        });
    // Counts the frames that hold a picture and also start at their own number. FindFrame gives
    // the same keyframe for all frames it spans, so after an import of one file each f from 9 to
    // 13 finds a picture, but on a keyframe with another FrameNum, and the count stays 0. The
    // series makes a keyframe for each file and gives 5.
    auto filled = [&] {
        int frames = 0;
        for (int f = 9; f <= 13; ++f)
            frames += layer->FindFrame(f)->GetFirstChild() && layer->FindFrame(f)->FrameNum() == f ? 1 : 0;
        return frames;
    };
    view.SetActiveFrame(9);
    answers.answer = alertstyle::kAnswerCancel;
    EXPECT_FALSE(view.OnFileImport());
    EXPECT_EQ(filled(), 0);
    answers.answer = alertstyle::kAnswerNo;
    EXPECT_TRUE(view.OnFileImport());
    EXPECT_TRUE(layer->FindFrame(9)->GetFirstChild()) << "the file alone, on the frame under the playhead";
    EXPECT_EQ(filled(), 0);
    // Undone before the next answer, so that the series finds frame 9 empty.
    view.HandleEditUndo();
    answers.answer = alertstyle::kAnswerYes;
    EXPECT_TRUE(view.OnFileImport());
    EXPECT_EQ(filled(), 5);
    EXPECT_EQ(UndoText(view), "on Undo Import");
    // The backend refers to the local variable first, so it must be replaced before this test
    // returns.
    nubraui::dialogs::SetFileDialogBackend(previous);
    std::filesystem::remove_all(folder);
}

}  // namespace

// A picture wider and taller than the visible area, centred there, would
// reach left of and above the stage: it is moved to start at the stage's
// top-left corner instead.
TEST(ImportSequence, ContentLargerThanTheViewStopsAtTheStagesTopLeftCorner)
{
    importtest::PngSpec png;
    png.width = 1600;
    png.height = 1200;
    // Colour type 2 of PNG is RGB without alpha, hence 3 samples a pixel in the next line.
    png.colorType = 2;
    png.samples.assign(size_t(png.width) * png.height * 3, 90);
    const CString path = importtest::WriteScratchFile("import-large.png", importtest::PngBytes(png));
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    layer->SetCurrent();
    TestSketchView view;
    view.SetPage(&d.scene);
    view.Zoom(65536, nullptr);
    SRECT visible;
    view.ViewRect(&visible, true);
    SRECT stage;
    d.doc.GetPaperBounds(&stage);
    // Centred, the picture (20 twips a pixel) would start left of and above
    // the stage.
    ASSERT_LT((visible.xmin + visible.xmax) / 2 - 16000, stage.xmin);
    ASSERT_LT((visible.ymin + visible.ymax) / 2 - 12000, stage.ymin);
    ASSERT_TRUE(view.DoFileImport(path, false, true));
    CPicObj* placed = layer->FindFrame(0)->GetFirstChild();
    ASSERT_TRUE(placed && placed->IsPicBitmap());
    CPicBounds bounds;
    placed->GetBounds(&bounds, false, true);
    EXPECT_NEAR(bounds.m_rect.xmin, stage.xmin, 1);
    EXPECT_NEAR(bounds.m_rect.ymin, stage.ymin, 1);
    // The full width is kept, within two pixels: the picture is moved to the corner, not scaled
    // down to fit the view.
    EXPECT_NEAR(bounds.m_rect.xmax - bounds.m_rect.xmin, 32000, 40);
}
