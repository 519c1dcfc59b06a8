// A symbol's frames written as a numbered PNG sequence: file names and the
// frame range, the overwrite question, the image size from the frames'
// bounds, and the pixels as an independent reader sees them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "MovieTestSupport.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "ImageExport/PNGExport.h"
#include "SWFExport/SymbolExport.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace pngsequencetest {

namespace fs = std::filesystem;
using namespace movietest;

namespace {

// The process id keeps parallel runs apart and the serial number keeps calls within one run apart.
// Remains of an earlier process with the same id are deleted first. The caller removes the folder,
// so an ASSERT that ends a test early leaves it behind.
fs::path PngSequenceScratch() {
  static int serial = 0;
  fs::path p = fs::temp_directory_path() /
               ("kesto-pngsequence-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// A symbol "walk" of one-frame keyframes; a keyframe left out of `drawn`
// stays empty. Each drawn frame holds a red 40 x 20 px square.
CDocumentPage* PngSequenceSymbol(MovieDocument& d, int frames, const std::vector<int>& empty = {}) {
  // The `empty` list holds zero-based frame indices. The rectangle of 800 by 400 twips is 40 by 20
  // pixels, at 20 twips to the pixel.
  CDocumentPage* symbol = d.AddSymbol(u"walk");
  // A list of ones makes every frame a keyframe of its own, so FindFrame(f) below fills just that
  // frame.
  CPicLayer* layer = d.AddLayer(symbol, std::vector<int>(static_cast<size_t>(frames), 1));
  for (int f = 0; f < frames; ++f)
    if (std::find(empty.begin(), empty.end(), f) == empty.end())
      picshapetest::AddFilledRect(layer->FindFrame(f), SRECT{0, 800, 0, 400}, 0xFFFF0000u);
  return symbol;
}

// A directory iterator has no defined order, so the names are sorted before tests compare them
// with a list or take the first one as the first frame.
std::vector<std::string> PngSequenceFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Error output is merged into the result, and a nonzero exit appends "FAILED". A caller can
// therefore check one string, and a comparison with the exact expected text also fails when the
// command does.
std::string PngSequenceShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return "FAILED";
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  if (pclose(pipe) != 0)
    out += "\nFAILED";
  return out;
}

// Answers every question with `answer` and records the texts.
class PngSequenceAlerts : public kestoprocore::alerts::AlertHandler {
 public:
  // The handler is installed for the lifetime of the object and the earlier one put back
  // afterwards, so nested objects must be destroyed in reverse order, as locals are.
  explicit PngSequenceAlerts(int a) : answer(a) { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
  ~PngSequenceAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
  std::vector<std::string> texts;
  int answer;

 protected:
  int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override {
    texts.push_back(CString(text).ToUtf8());
    return answer;
  }

 private:
  kestoprocore::alerts::AlertHandler* previous;
};

// The options dialog: accepted or cancelled, and counted.
class PngSequenceOptions : public kestoprocore::ui::KestoDialogHandler {
 public:
  explicit PngSequenceOptions(bool ok) : accept(ok) { kestoprocore::ui::InstallMasterKestoDialogHandler(this); }
  // Unlike the alert handler, this one restores nothing and leaves no handler installed, so two of
  // these must not be nested.
  ~PngSequenceOptions() override { kestoprocore::ui::InstallMasterKestoDialogHandler(nullptr); }
  bool DoExportPNGDialog(CSketchDoc*, PNGExport* e) override {
    ++shown;
    // The size is taken at the moment the dialog would be open, as a later look could find it
    // changed. A missing exporter is recorded as -1, which no test expects.
    sizeWhileShown = e ? e->size : -1;
    return accept;
  }
  bool accept;
  int shown = 0;
  int sizeWhileShown = -1;
};

}  // namespace

TEST(PngSequence, FramesBecomeNumberedFilesInsideTheTimeline) {
  const struct {
    const char* what;
    int frames;
    std::vector<int> empty;
    // Frames count from 0 with the end excluded, while file numbers count from 1: 2 to 4 gives
    // 0003 and 0004. The end 99999 stops at the timeline's last frame, a first frame of 40 in a
    // timeline of ten falls back to the tenth, and an end of 0 still gives the first frame asked
    // for.
    int first, end;
    // An empty frame writes no file but keeps its number, so 0003 is missing from the first case.
    // The number is dropped only for a timeline of one frame: a range that yields a single file
    // out of ten frames is still numbered.
    std::vector<std::string> files;
  } cases[] = {
      {"five frames, one empty", 5, {2}, 0, 99999,
       {"walk0001.png", "walk0002.png", "walk0004.png", "walk0005.png"}},
      {"one frame", 1, {}, 0, 99999, {"walk.png"}},
      {"frames 2 to 4 of ten, end exclusive", 10, {}, 2, 4, {"walk0003.png", "walk0004.png"}},
      {"a first frame beyond the timeline", 10, {}, 40, 99999, {"walk0010.png"}},
      {"an end frame of 0", 10, {}, 3, 0, {"walk0004.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MovieDocument d;
    CDocumentPage* symbol = PngSequenceSymbol(d, c.frames, c.empty);
    const fs::path folder = PngSequenceScratch();
    // This handler would accept the options, so only its count shows that the dialog did not come
    // up.
    PngSequenceOptions options(true);
    CSymbolExport e(symbol);
    e.SetExportPath(CString::FromUtf8((folder / "walk.png").string()));
    ASSERT_TRUE(e.ExportPNGSequence(nullptr, c.first, c.end, nullptr, false));
    EXPECT_EQ(PngSequenceFiles(folder), c.files);
    EXPECT_EQ(options.shown, 0) << "a script export shows no options";
    // The folder of the export path is remembered in the preferences, with a slash at its end.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Export PNG", u"Export PNG Dir", u"").ToUtf8(),
              folder.string() + "/");
    // Every file is a sound PNG image of the square, whose pixels read red.
    for (const std::string& name : c.files) {
      const std::string path = (folder / name).string();
      // pngcheck exits with an error for a damaged file, which the helper turns into "FAILED". The
      // same happens when the tool cannot be run.
      const std::string check = PngSequenceShell("pngcheck '" + path + "'");
      EXPECT_EQ(check.find("FAILED"), std::string::npos) << check;
      EXPECT_NE(check.find("40x20"), std::string::npos) << check;
      const std::string pixel =
          PngSequenceShell(std::string("/usr/bin/python3 ") + KESTO_PNG_PIXEL_SCRIPT + " '" + path + "'");
      // The expected text is opaque red in RGBA with the script's newline, so any added error text
      // fails the comparison too.
      EXPECT_EQ(pixel, "255 0 0 255\n") << name;
    }
    fs::remove_all(folder);
  }
}

// Two of the four target files exist already. One question must cover both: No makes the export
// return false with every file left as it was, and Yes writes all four.
TEST(PngSequence, ExistingImagesAreAskedAboutOnce) {
  for (const int answer : {alertstyle::kAnswerNo, alertstyle::kAnswerYes}) {
    SCOPED_TRACE(answer);
    MovieDocument d;
    CDocumentPage* symbol = PngSequenceSymbol(d, 4);
    const fs::path folder = PngSequenceScratch();
    // The three bytes of "old" serve as a marker: a size of 3 later means the file was left alone,
    // a larger one that an image replaced it.
    for (const char* name : {"walk0002.png", "walk0003.png"})
      std::ofstream(folder / name) << "old";
    PngSequenceAlerts alerts(answer);
    CSymbolExport e(symbol);
    e.SetExportPath(CString::FromUtf8((folder / "walk.png").string()));
    EXPECT_EQ(e.ExportPNGSequence(nullptr, 0, 99999, nullptr, true), answer == alertstyle::kAnswerYes);
    // This must be an ASSERT, because the next line reads the first text.
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find((folder / "walk0002.png").string()), std::string::npos) << alerts.texts[0];
    if (answer == alertstyle::kAnswerNo) {
      EXPECT_EQ(PngSequenceFiles(folder), (std::vector<std::string>{"walk0002.png", "walk0003.png"}));
      EXPECT_EQ(fs::file_size(folder / "walk0002.png"), 3u) << "nothing written";
    } else {
      EXPECT_EQ(PngSequenceFiles(folder).size(), 4u);
      EXPECT_GT(fs::file_size(folder / "walk0002.png"), 3u);
    }
    fs::remove_all(folder);
  }
}

TEST(PngSequence, TheSaveDialogAndTheOptionsStartAnInteractiveExport) {
  MovieDocument d;
  CDocumentPage* symbol = PngSequenceSymbol(d, 2);
  const fs::path folder = PngSequenceScratch();
  // A stored size other than 0 shows two things below: the options open with size 0 whatever is
  // stored, and the export does not write its own size back.
  kestoprocore::KSPreferences::WriteProfileInt(u"PNG", u"Size", 3);
  // The refused round has to come first. Both rounds share the folder, and it must still be empty
  // after the refusal; files from an accepted round would also bring up the overwrite question.
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    // The answer has no extension and differs from the symbol's name, so run0001.png shows that
    // the base name comes from the dialog and that the extension is added.
    SaveDialogAnswer dialog(CString::FromUtf8((folder / "run").string()).Str());
    PngSequenceOptions options(accept);
    CSymbolExport e(symbol);
    // The last argument makes the export interactive. With no export path set, the save dialog
    // supplies one, and the options dialog then decides the result.
    EXPECT_EQ(e.ExportPNGSequence(nullptr, 0, 99999, nullptr, true), accept);
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(CString(dialog.requests[0].title).ToUtf8(), "Export PNG Sequence");
    EXPECT_EQ(dialog.requests[0].filters.at(0).extension, u"png");
    EXPECT_EQ(options.shown, 1);
    EXPECT_EQ(options.sizeWhileShown, 0);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"PNG", u"Size", 0), 3) << "the stored size kept";
    const std::vector<std::string> written = {"run0001.png", "run0002.png"};
    EXPECT_EQ(PngSequenceFiles(folder), accept ? written : std::vector<std::string>());
  }
  {
    // A cancelled save dialog makes the export return false. No options handler is installed in
    // this block.
    SaveDialogAnswer cancelled(u"");
    CSymbolExport e(symbol);
    EXPECT_FALSE(e.ExportPNGSequence(nullptr, 0, 99999, nullptr, true));
  }
  fs::remove_all(folder);
}

// Three exports of one symbol to the same path follow each other, each replacing or removing the
// image of the one before.
TEST(PngSequence, TheImageSizeFollowsWhatIsShown) {
  MovieDocument d;
  CDocumentPage* symbol = PngSequenceSymbol(d, 1);
  // A hidden layer far off does not widen the images.
  CPicLayer* hidden = d.AddLayer(symbol, {1}, u"Hidden");
  // The rectangle spans 200 to 300 pixels in x, so counting it would make the image 300 pixels
  // wide instead of 40.
  picshapetest::AddFilledRect(hidden->FindFrame(0), SRECT{4000, 6000, 0, 400}, 0xFF0000FFu);
  hidden->SetHidden(true, false);
  const fs::path folder = PngSequenceScratch();
  const std::string path = (folder / "walk.png").string();
  {
    CSymbolExport e(symbol);
    e.SetExportPath(CString::FromUtf8(path));
    ASSERT_TRUE(e.ExportPNGSequence(nullptr, 0, 1, nullptr, false));
    const std::string plain = PngSequenceShell("pngcheck '" + path + "'");
    EXPECT_NE(plain.find("40x20"), std::string::npos) << plain;
  }
  {
    // A drop shadow grows the images of an instance.
    std::unique_ptr<CPicSymbol> made(symbol->MakeInstance());
    CPicSymbol* instance = made.get();
    auto* filters = new CObList;
    // The cast is unchecked and relies on effect type 0 being the drop shadow.
    auto* shadow = static_cast<CDropShadowEffect*>(NewGraphicEffect(0));
    shadow->SetDistance(10);
    shadow->SetBlurX(8);
    shadow->SetBlurY(8);
    filters->AddTail(shadow);
    instance->SwapFilters(filters);
    CSymbolExport e(symbol);
    e.SetExportPath(CString::FromUtf8(path));
    ASSERT_TRUE(e.ExportPNGSequence(instance, 0, 1, nullptr, false));
    const std::string check = PngSequenceShell("pngcheck '" + path + "'");
    EXPECT_EQ(check.find("40x20"), std::string::npos) << check;
    EXPECT_EQ(check.find("FAILED"), std::string::npos) << check;
    // The shadow is drawn: the square stays whole and red, and the shadow
    // shows past its right and bottom edges, inside the image.
    const std::string boxes =
        PngSequenceShell(std::string("/usr/bin/python3 ") + KESTO_PNG_PIXEL_SCRIPT + " '" + path + "' boxes");
    // The script prints left, top, right and bottom of the red pixels and then of the other
    // visible ones. All eight numbers must be read, since the zeros set here would otherwise be
    // compared as if measured.
    int red[4] = {}, other[4] = {};
    ASSERT_EQ(std::sscanf(boxes.c_str(), "red %d %d %d %d other %d %d %d %d", &red[0], &red[1], &red[2], &red[3],
                          &other[0], &other[1], &other[2], &other[3]),
              8)
        << boxes;
    // The right and bottom values lie one past the last pixel, so a plain difference gives the
    // full 40 by 20.
    EXPECT_EQ(red[2] - red[0], 40) << boxes;
    EXPECT_EQ(red[3] - red[1], 20) << boxes;
    // The shadow must show more than 5 pixels beyond the square, so a soft edge of the square
    // alone does not pass.
    EXPECT_GT(other[2], red[2] + 5) << boxes;
    EXPECT_GT(other[3], red[3] + 5) << boxes;
    EXPECT_GE(other[0], 0) << boxes;
  }
  {
    // A scale up past the limit is refused with a message, nothing written.
    fs::remove(path);
    PngSequenceAlerts alerts(alertstyle::kAnswerOk);
    // Matrix entries are 16.16 fixed point, where 0x10000 is 1. A scale of 500 would turn the 40
    // by 20 square into 20000 by 10000 pixels.
    const MATRIX huge{0x10000 * 500, 0, 0, 0x10000 * 500, 0, 0};
    CSymbolExport e(symbol);
    e.SetExportPath(CString::FromUtf8(path));
    EXPECT_FALSE(e.ExportPNGSequence(nullptr, 0, 1, &huge, false));
    // The refusal is shown even though the last argument asks for an export without dialogs.
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_FALSE(fs::exists(path));
  }
  fs::remove_all(folder);
}

// The images of an instance moved or scaled are those of its symbol placed
// by it: a group's transformation point and a classic tween's in-between
// frames go where the instance puts its drawings, never where they lie in
// the symbol.
TEST(PngSequence, AnInstanceMovedOrScaledGivesItsSymbolsImagesPlacedByIt) {
  // The group's rectangle stays at its own origin and the matrix carries the offset in twips, so a
  // tween between two such groups moves them by their matrices.
  const auto group = [](CPicObj* parent, SCOORD tx, SCOORD ty) {
    auto* g = new CPicShape(false);
    parent->AddChild(g, CPicObj::kLast);
    picshapetest::AddFilledRect(g, SRECT{0, 800, 0, 400}, 0xFFFF0000u);
    MATRIX at{0x10000, 0, 0, 0x10000, tx, ty};
    g->SetMatrix(&at);
    return g;
  };
  const struct {
    const char* what;
    std::vector<int> keys;  // the keyframes' durations
    bool tween;             // the first keyframe tweens to the second
    // The pivot at (1200, 600) twips is (60, 30) pixels, and the image grows from 40 by 20 to
    // include it. The tween ends 80 and 40 pixels away, so its images need 80 + 40 = 120 by 40 +
    // 20 = 60.
    int width, height;      // the images at the symbol's own size, in pixels
  } contents[] = {
      // The point 20 px right of and 10 px below the 40 x 20 px square.
      {"a group with its transformation point off it", {1}, false, 60, 30},
      // From (0, 0) to (80, 40) px over three frames.
      {"a classic tween between two groups", {3, 1}, true, 120, 60},
  };
  const struct {
    const char* what;
    // An offset alone must not change the image size: 6000 and -3000 twips move the instance by
    // 300 and -150 pixels, and the images stay as large as at the origin.
    MATRIX m;
    int scale;
  } placements[] = {
      {"at the origin", MATRIX{0x10000, 0, 0, 0x10000, 0, 0}, 1},
      {"moved", MATRIX{0x10000, 0, 0, 0x10000, 6000, -3000}, 1},
      {"doubled and moved", MATRIX{0x20000, 0, 0, 0x20000, -2000, 500}, 2},
  };
  for (const auto& c : contents) {
    for (const auto& p : placements) {
      SCOPED_TRACE(std::string(c.what) + ", " + p.what);
      MovieDocument d;
      CDocumentPage* symbol = d.AddSymbol(u"walk");
      CPicLayer* layer = d.AddLayer(symbol, c.keys);
      CPicShape* first = group(layer->FindFrame(0), 0, 0);
      if (c.tween) {
        // The second keyframe starts where the first one's duration ends, here at frame 3. It must
        // hold a group as well, so that the tween has an end state.
        group(layer->FindFrame(c.keys[0]), 1600, 800);
        layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
      } else {
        const SPOINT pivot{1200, 600};
        first->SetCenter(&pivot);
      }
      std::unique_ptr<CPicSymbol> made(symbol->MakeInstance());
      // SetMatrix takes a pointer to a matrix that is not const, so the constant table entry is
      // copied first.
      MATRIX placed = p.m;
      made->SetMatrix(&placed);
      const fs::path folder = PngSequenceScratch();
      CSymbolExport e(symbol);
      e.SetExportPath(CString::FromUtf8((folder / "walk.png").string()));
      ASSERT_TRUE(e.ExportPNGSequence(made.get(), 0, 99999, nullptr, false));
      const std::vector<std::string> files = PngSequenceFiles(folder);
      ASSERT_FALSE(files.empty());
      // The names are sorted, so this is the first frame, where the tweened group is still at (0,
      // 0).
      const std::string path = (folder / files.front()).string();
      // The comma that pngcheck prints after the size is part of the search, so "60x30," does not
      // match an image 300 high.
      const std::string size =
          std::to_string(c.width * p.scale) + "x" + std::to_string(c.height * p.scale) + ",";
      const std::string check = PngSequenceShell("pngcheck '" + path + "'");
      EXPECT_NE(check.find(size), std::string::npos) << check;
      // The first frame's square sits in the images' top left corner.
      const std::string boxes =
          PngSequenceShell(std::string("/usr/bin/python3 ") + KESTO_PNG_PIXEL_SCRIPT + " '" + path + "' boxes");
      // Starting from -1 makes values the scan did not fill fail the checks for 0 below.
      int red[4] = {-1, -1, -1, -1};
      EXPECT_EQ(std::sscanf(boxes.c_str(), "red %d %d %d %d", &red[0], &red[1], &red[2], &red[3]), 4) << boxes;
      EXPECT_EQ(red[0], 0) << boxes;
      EXPECT_EQ(red[1], 0) << boxes;
      // The square scales with the instance: doubled, its right edge is at 80 pixels and its
      // bottom edge at 40.
      EXPECT_EQ(red[2], 40 * p.scale) << boxes;
      EXPECT_EQ(red[3], 20 * p.scale) << boxes;
      fs::remove_all(folder);
    }
  }
}

// An instance turned or skewed gives images as large as its drawings turned,
// at a classic tween's in-between frame too, in a PNG sequence and in a
// sprite sheet: the drawings reach every edge of the images. A pair of red
// boxes at opposite corners of a group, whose upright rectangle turned would
// leave empty margins.
TEST(PngSequence, AnInstanceTurnedOrSkewedGivesImagesAsLargeAsItsDrawingsTurned)
{
    // The boxes are 20 by 20 pixels, one at the origin and one from (80, 30) to (100, 50). Their
    // common upright rectangle is 100 by 50 pixels, with two corners that hold no drawing.
    const SRECT nearBox{0, 400, 0, 400}, farBox{1600, 2000, 600, 1000};
    const auto pair = [&](CPicObj* parent, SCOORD tx, SCOORD ty) {
        auto* g = new CPicShape(false);
        parent->AddChild(g, CPicObj::kLast);
        for (const SRECT& r : {nearBox, farBox})
            picshapetest::AddFilledRect(g, r, 0xFFFF0000u);
        MATRIX at{0x10000, 0, 0, 0x10000, tx, ty};
        g->SetMatrix(&at);
    };
    const auto turned = [](double degrees) {
        const double r = degrees * 3.14159265358979323846 / 180;
        // Rounding matters for values just under a whole step: the sine of 30 degrees can come out
        // slightly below 0.5, and cutting it off would give 32767 instead of 32768.
        const auto fx = [](double v) { return static_cast<SFIXED>(std::lround(v * 0x10000)); };
        return MATRIX{fx(std::cos(r)), fx(std::sin(r)), fx(-std::sin(r)), fx(std::cos(r)), 3000, 2000};
    };
    const struct {
        const char* what;
        std::vector<int> keys;  // the keyframes' durations
        int frame;              // the frame exported
        // The tween runs from 0 to (4000, 2000) twips over four frames, so frame 2 has gone 2/4 of
        // the way: (2000, 1000).
        SCOORD dx, dy;          // where that frame has the pair
    } contents[] = {
        {"a group of two boxes", {1}, 0, 0, 0},
        {"a classic tween of the group, half way", {4, 1}, 2, 2000, 1000},
    };
    const struct {
        const char* what;
        MATRIX m;
    } placements[] = {
        {"turned 30 degrees", turned(30)},
        {"turned -50 degrees", turned(-50)},
        {"skewed", MATRIX{0x10000, 0, -0x8000, 0x10000, 3000, 2000}},
    };
    for (const auto& c : contents) {
        for (const auto& p : placements) {
            SCOPED_TRACE(std::string(c.what) + ", " + p.what);
            MovieDocument d;
            CDocumentPage* symbol = d.AddSymbol(u"walk");
            CPicLayer* layer = d.AddLayer(symbol, c.keys);
            pair(layer->FindFrame(0), 0, 0);
            if (c.keys.size() > 1) {
                pair(layer->FindFrame(c.keys[0]), 4000, 2000);
                layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
            }
            std::unique_ptr<CPicSymbol> made(symbol->MakeInstance());
            MATRIX placed = p.m;
            made->SetMatrix(&placed);
            // The frame of the boxes' corners placed by the instance, in
            // twips.
            SRECT expected;
            // The rectangle starts empty and takes in all eight transformed corners. Transforming
            // the corners of the two boxes' common rectangle instead would count the places where
            // nothing is drawn.
            RectSetEmpty(&expected);
            for (const SRECT& r : {nearBox, farBox})
                for (const SPOINT corner : {SPOINT{r.xmin, r.ymin}, SPOINT{r.xmax, r.ymin}, SPOINT{r.xmin, r.ymax},
                                            SPOINT{r.xmax, r.ymax}}) {
                    // The tween's offset belongs to the symbol's own space, so it is added before
                    // the instance's matrix. Added afterwards, it would not be turned or skewed
                    // along with the drawings.
                    const SPOINT moved{corner.x + c.dx, corner.y + c.dy};
                    SPOINT at;
                    MatrixTransformPoint(&p.m, &moved, &at);
                    RectUnionPoint(&at, &expected);
                }
            // The division by 20 drops part of a pixel, which is why the sizes below are compared
            // with a tolerance of 1.
            const int width = (expected.xmax - expected.xmin) / 20, height = (expected.ymax - expected.ymin) / 20;

            const fs::path folder = PngSequenceScratch();
            CSymbolExport e(symbol);
            e.SetExportPath(CString::FromUtf8((folder / "walk.png").string()));
            // The end is exclusive, so this range holds just the one frame under test and must
            // give a single file.
            ASSERT_TRUE(e.ExportPNGSequence(made.get(), c.frame, c.frame + 1, nullptr, false));
            const std::vector<std::string> files = PngSequenceFiles(folder);
            ASSERT_EQ(files.size(), 1u);
            const std::string path = (folder / files.front()).string();
            const std::string boxes =
                PngSequenceShell(std::string("/usr/bin/python3 ") + KESTO_PNG_PIXEL_SCRIPT + " '" + path + "' boxes");
            int red[4] = {-1, -1, -1, -1}, other[4] = {-1, -1, -1, -1};
            // Only the four red numbers are required here. The second group may be absent, when
            // the image has no other visible pixels.
            ASSERT_GE(std::sscanf(boxes.c_str(), "red %d %d %d %d other %d %d %d %d", &red[0], &red[1], &red[2],
                                  &red[3], &other[0], &other[1], &other[2], &other[3]),
                      4)
                << boxes;
            const std::string check = PngSequenceShell("pngcheck '" + path + "'");
            // pngcheck: "OK: <file> (<width>x<height>, ...".
            int w = 0, h = 0;
            // The search runs from the end of the text, so a parenthesis in the file's path is not
            // taken for the one before the size.
            const size_t open = check.rfind('(');
            ASSERT_NE(open, std::string::npos) << check;
            ASSERT_EQ(std::sscanf(check.c_str() + open, "(%dx%d,", &w, &h), 2) << check;
            EXPECT_NEAR(w, width, 1) << check;
            EXPECT_NEAR(h, height, 1) << check;
            // The red boxes reach each edge of the image, within the pixel
            // their soft edges leave.
            EXPECT_LE(red[0], 1) << boxes;
            EXPECT_LE(red[1], 1) << boxes;
            // The right and bottom values lie one past the last red pixel, so a drawing that
            // touches the edge gives w and h exactly.
            EXPECT_GE(red[2], w - 1) << boxes;
            EXPECT_GE(red[3], h - 1) << boxes;
            fs::remove_all(folder);

            // The sprite sheet's frame of the instance: its untrimmed and
            // its own rectangle are the drawings' frame.
            TexturePacker packer(symbol->GetDocModel());
            // With trimming allowed, the frame's own rectangle could come out smaller than the
            // page's. The drawings already reach every edge, so both must match the same expected
            // rectangle.
            packer.SetAllowTrimming(true);
            packer.AddSymbol(made.get(), CString(u"walk"), c.frame, c.frame + 1);
            // Frames().front() needs at least one frame, so a wrong count has to end the test
            // here.
            ASSERT_EQ(packer.TotalNumberOfFrames(), 1);
            const SpriteSheetFrame& sprite = packer.Frames().front();
            for (const SRECT& r : {sprite.PageBounds(), sprite.FrameBounds()}) {
                // These rectangles are in twips, so the tolerance of 20 is one pixel.
                EXPECT_NEAR(r.xmin, expected.xmin, 20);
                EXPECT_NEAR(r.xmax, expected.xmax, 20);
                EXPECT_NEAR(r.ymin, expected.ymin, 20);
                EXPECT_NEAR(r.ymax, expected.ymax, 20);
            }
            int ox = -1, oy = -1;
            // The offsets start at -1, so the zeros expected below must have been written by the
            // call. Zero means that trimming cut nothing off at the left or top.
            sprite.GetSourceOffset(true, ox, oy);
            EXPECT_EQ(ox, 0);
            EXPECT_EQ(oy, 0);
        }
    }
}

}  // namespace pngsequencetest
