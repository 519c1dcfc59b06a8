// The movies the builder writes, read by an independent parser: Debian's
// python3-yaswfp (a test dependency) reads every tag of every sample movie.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "BitmapTestSupport.h"
#include "MovieTestSupport.h"
#include "SWFExport/SWFBuilder.h"
#include "ShapeTestSupport.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/PicText.h"

namespace movietest {
namespace {

// The name becomes both the file name and the trace label, so it must be unique and free of
// spaces: the paths are joined into one shell command and read back word by word.
struct Sample {
  std::string name;
  Bytes movie;
};

// A shape object of a filled rectangle and a curve, stroked when the line
// has a width.
CPicShape* Drawing(SRECT r, uint32_t fill, int lineWidth, uint32_t lineColor) {
  // Two nonzero edges of the drawing are separate outlines: the filled rectangle, and a curve that
  // starts 200 units past its ymax. A line width of 0 leaves the line index at 0, so no line style
  // is added to the shape at all.
  auto* s = new CPicShape(false);
  SHAPE_FILL f = shapetest::Solid(fill);
  SHAPE_LINE l = shapetest::Line(lineWidth, lineColor);
  const uint16_t fi = ShapeFindFill(&s->shape, &f);
  const uint16_t li = lineWidth > 0 ? ShapeFindLine(&s->shape, &l) : 0;
  shapetest::AddRect(&s->shape, r, fi, li);
  shapetest::AddCurve(&s->shape, {r.xmin, r.ymax + 200}, {r.xmax, r.ymax + 900}, {r.xmax, r.ymax + 200}, li ? li : 0,
                      0, 0);
  return s;
}

// Each document lives only inside its own block, and what survives it is the byte vector that
// BuildMovie returned. Names carry the version number where a block loops over versions, which
// keeps the files apart.
std::vector<Sample> SampleMovies() {
  std::vector<Sample> samples;
  for (int version : {7, 10}) {
    // Shapes of every tag: plain, translucent, stroked, stacked parts.
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    d.Put(d.AddLayer(scene, {3}), 0, Drawing(SRECT{0, 400, 0, 400}, 0xFFFF0000, 0, 0));
    // The list gives keyframe durations and the number after the layer is a frame index. {1, 2}
    // has keyframes at frames 0 and 1, so the drawing appears at frame 1; {2, 1} below has its
    // second keyframe at frame 2.
    d.Put(d.AddLayer(scene, {1, 2}), 1, Drawing(SRECT{1000, 1400, 0, 400}, 0x80FF0000, 0, 0));
    d.Put(d.AddLayer(scene, {2, 1}), 2, Drawing(SRECT{2000, 2400, 0, 400}, 0xFF00FF00, 40, 0xFF000000));
    CPicLayer* stacked = d.AddLayer(scene, {3});
    d.Put(stacked, 0, Drawing(SRECT{0, 400, 1000, 1400}, 0xFF0000FF, 0, 0));
    // This part shares a keyframe with the one before it and overlaps it, from (200, 1200) to
    // (400, 1400).
    d.Put(stacked, 0, Drawing(SRECT{200, 600, 1200, 1600}, 0xFFFFFF00, 20, 0xFF000000));
    samples.push_back({"shapes" + std::to_string(version), BuildMovie(d, {scene}, {version, 2})});
  }
  {
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    // The position depends on the frame: f = 10 gives a translation of (400, 200) twips, which is
    // 20 by 10 pixels.
    d.Put(d.AddLayer(scene, {30}), 0, new Placed([](int f) { return Placed::At{Translate(40 * f, 20 * f), {}}; }));
    samples.push_back({"moving", BuildMovie(d, {scene})});
  }
  for (int version : {8, 10}) {
    // Bitmaps of every tag: JPEG with the shared tables, JPEG with alpha,
    // lossless with and without alpha.
    BitmapItems items;
    // Declared after the items, so the document is destroyed before them.
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {2});
    // Each of the two kinds is paired with an opaque pixel (alpha 0xFF) and a translucent one
    // (alpha 0x80), which gives the four combinations.
    const std::pair<uint32_t, int32_t> kinds[] = {{0xFF336699, CMediaBits::kPhotoImported},
                                                  {0x80402010, CMediaBits::kPhotoImported},
                                                  {0xFF336699, CMediaBits::kLossless},
                                                  {0x80402010, CMediaBits::kLossless}};
    int x = 0;
    for (const auto& [pixel, kind] : kinds) {
      BitmapItems::Place(d, layer, 0, items.Add(d, 5, 3, pixel, kind), Translate(x, 0));
      // The offsets run 0, 200, 400, 600 in one keyframe, so all four bitmaps are placed in the
      // same frame.
      x += 200;
    }
    samples.push_back({"bitmaps" + std::to_string(version), BuildMovie(d, {scene}, {version, 2})});
  }
  for (int version : {2, 6, 10}) {
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* masked = d.AddLayer(scene, {2, 1}, u"masked");
    CPicLayer* mask = d.AddLayer(scene, {3}, u"mask");
    mask->SetClipLayer(true);
    masked->AttachMask(mask);
    d.Put(mask, 0, new Placed([](int f) { return Placed::At{Translate(100 * f, 0), {}}; }));
    d.Put(masked, 0, Still(SRECT{0, 60, 0, 60}));
    // The coordinates go below zero and past 65535, so they do not fit in 16 bits: 90000 needs 18
    // bits as a signed number.
    d.Put(masked, 2, Still(SRECT{-3000, 70000, -20, 90000}));
    samples.push_back({"mask" + std::to_string(version), BuildMovie(d, {scene}, {version, 1})});
  }
  {
    ObjectsDouble objects;
    MovieDocument d(1);
    CDocumentPage* clip = d.AddSymbol(u"Clip");
    // The three layers hold rectangles 100, 200 and 300 wide, so no two of the clip's shapes are
    // alike.
    for (int i = 0; i < 3; ++i)
      d.Put(d.AddLayer(clip, {2}), 0, Still(SRECT{0, 100 * (i + 1), 0, 50}));
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* clips = d.AddLayer(scene, {2, 2});
    d.Put(clips, 0, new PagePlacer(clip, Translate(0, 0), [](int) { return u"first"; }));
    // The layer's second keyframe starts at frame 2, where this instance of the same clip takes
    // over from the first.
    d.Put(clips, 2, new PagePlacer(clip, Translate(500, 0), [](int) { return u"second"; }));
    CPicLayer* labels = d.AddLayer(scene, {1, 1, 2}, u"labels");
    labels->FindFrame(0)->SetLabel(u"start", CPicFrame::kLabelName);
    labels->FindFrame(1)->SetLabel(u"anchor", CPicFrame::kLabelName);
    // Of the two labels only this one is a bookmark. Its tag ends in an anchor flag, which the
    // test below must allow for.
    labels->FindFrame(1)->SetBookmark(true);
    d.Put(d.AddLayer(scene, {4}), 0, new ScriptObject);
    std::vector<uint8_t> actions(40, 0x07);
    // A SWF action list ends with a zero byte, so the last of the forty is overwritten.
    actions.back() = 0;
    objects.initActions[clip] = {};
    // The callback adjusts the context that BuildMovie hands it: script limits are set and an init
    // block for sprite 1 is queued on the writer. The block takes a copy of the actions.
    samples.push_back({"clips", BuildMovie(d, {scene}, {10, 2}, [&](CMovieContext& context) {
                         context.scriptTimeout = 30;
                         context.maxRecursionDepth = 1000;
                         auto block = std::make_shared<CSwfWriter::InitClipRecord>();
                         block->spriteId = 1;
                         block->actions = actions;
                         context.swfBuilder->writer.QueueInitClip(block);
                       })});
  }
  {
    // Texts: static (DefineText, DefineFont2 or 3 with its zones and name),
    // dynamic and input (DefineEditText), anti-aliasing settings.
    fonttest::ManagedFonts fonts;
    // Without a complete set of fonts the text samples are left out and nothing fails, because the
    // test counts against the samples that were really made.
    if (fonts.Complete()) {
      for (int version : {7, 10}) {
        MovieDocument d;
        CDocumentPage* scene = d.AddScene(u"Scene 1");
        CPicLayer* layer = d.AddLayer(scene, {1});
        int y = 0;
        for (int type : {CPicText::textStatic, CPicText::textDynamic, CPicText::textInput}) {
          auto* text = new CPicText(0);
          text->SetTextType(type);
          // The angle brackets and the ampersand are characters that HTML text has to escape.
          const std::u16string s = u"Hello <world> & more";
          text->InsertValidWideChars(s.c_str(), int(s.size()), text->glyphs[0].styleIndex);
          text->frameRect = SRECT{0, 6000, y, y + 600};
          text->InvalChars(0, 0xffff);
          text->Compose(false);
          d.Put(layer, 0, text);
          // Each frame is 600 high and the next starts 1000 further on, so the three texts do not
          // overlap.
          y += 1000;
        }
        samples.push_back({"texts" + std::to_string(version), BuildMovie(d, {scene}, {version, 2})});
      }
    }
  }
  return samples;
}

// All samples go to one run of the script, which prints a line per movie: path, frame count, then
// the tag codes in order. Each line is compared with what Parse finds in the same bytes.
TEST(MovieYaswfp, AnIndependentParserReadsEveryTag) {
  const char* script = KESTO_YASWFP_SCRIPT;
  // The skip returns from the test here, before any movie is built or written.
  if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
  const char* root = std::getenv("KESTO_TEST_ROOT");
  // The files stay in this directory after the test, and a later run overwrites them because they
  // are opened with trunc.
  const std::filesystem::path dir = root ? root : std::filesystem::temp_directory_path();
  RecordingTrace trace;
  // The map below points into this vector, so it must not change or go away while the output is
  // checked.
  const std::vector<Sample> samples = SampleMovies();
  std::string command = "/usr/bin/python3 ";
  command += script;
  std::map<std::string, const Sample*> byPath;
  for (const Sample& sample : samples) {
    const std::string path = (dir / (sample.name + ".swf")).string();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(sample.movie.data()), static_cast<std::streamsize>(sample.movie.size()));
    command += " " + path;
    byPath[path] = &sample;
  }
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  // The output is read to its end before pclose, so the script cannot be stopped by a full or
  // closed pipe.
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  // A failing exit status is reported along with the output, and the lines that did arrive are
  // still compared.
  EXPECT_EQ(pclose(pipe), 0) << output;

  std::istringstream lines(output);
  size_t seen = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream items(line);
    std::string path;
    std::string frames;
    items >> path >> frames;
    // This has to stop the test: operator[] on an unknown path would insert a null pointer, which
    // the next line dereferences.
    ASSERT_TRUE(byPath.count(path)) << line;
    const Sample& sample = *byPath[path];
    SCOPED_TRACE(sample.name);
    const ParsedMovie ours = Parse(sample.movie);
    EXPECT_EQ(frames, std::to_string(ours.frameCount));
    std::vector<std::string> theirs;
    for (std::string code; items >> code;)
      theirs.push_back(code);
    // The parser reads a frame label's name but not the anchor flag after
    // it, and so reports an anchor label as a tag it could not read; it
    // also takes every JPEGTables tag to begin with a JPEG datastream, which
    // the empty one of version 9 and later does not.
    std::vector<std::string> expected;
    for (const SwfTag& tag : ours.tags) {
      // Code 43 is FrameLabel. A plain label's body ends with the zero of its string, while an
      // anchor's has a 1 after it: "anchor" takes 6 + 1 + 1 = 8 bytes.
      const bool anchor = tag.code == 43 && tag.body.size() >= 2 && tag.body.back() == 1;
      const bool emptyTables = tag.code == 8 && tag.body.empty();
      // The script marks a tag it could not read with an exclamation mark, so the anchor label is
      // expected as "43!" and empty tables as "8!".
      expected.push_back(std::to_string(tag.code) + (anchor || emptyTables ? "!" : ""));
    }
    // Comparing the whole lists catches a missing, additional or reordered tag, not just a wrong
    // code.
    EXPECT_EQ(theirs, expected);
    ++seen;
  }
  // The loop only checks lines that were printed, so a movie the script left out would show up
  // only in this count.
  EXPECT_EQ(seen, samples.size());
}

}  // namespace
}  // namespace movietest
