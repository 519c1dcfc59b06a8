// Filters of placed objects: the filter list of a PlaceObject3, checked byte
// for byte and by an independent parser (Debian's python3-yaswfp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "MovieTestSupport.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "SWFExport/GraphicEffectSwf.h"
#include "mivrel/Collections.h"

namespace movietest {
namespace {

struct ListDeleter {
  void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};
using FilterList = std::unique_ptr<CObList, ListDeleter>;

// A drop shadow, a blur of quality 3, a disabled glow, a gradient bevel and
// an adjust colour filter, all otherwise new.
FilterList SampleFilters() {
  FilterList list(new CObList(10));
  list->AddTail(NewGraphicEffect(kDropShadowEffectID));
  auto* blur = NewGraphicEffect(kBlurEffectID);
  blur->GetCDropShadowEffectPtr()->SetQuality(3);
  list->AddTail(blur);
  auto* glow = NewGraphicEffect(kGlowEffectID);
  glow->SetEnabled(false);
  list->AddTail(glow);
  list->AddTail(NewGraphicEffect(kGradientBevelEffectID));
  list->AddTail(NewGraphicEffect(kAdjustColorEffectID));
  return list;
}

Bytes FilterMovie() {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  Placed* placed = d.Put(d.AddLayer(scene, {2}), 0, Still());
  FilterList filters = SampleFilters();
  placed->Effects().SetGraphicEffectList(filters.get(), -1, -1, false, 0);
  return BuildMovie(d, {scene});
}

const SwfTag* FirstTag(const ParsedMovie& movie, int code) {
  for (const SwfTag& tag : movie.tags)
    if (tag.code == code)
      return &tag;
  return nullptr;
}

// The frame (counted by ShowFrame tags) of each PlaceObject3 whose body
// holds `bytes`.
std::vector<int> FramesOfPlacementsHolding(const ParsedMovie& movie, const Bytes& bytes) {
  std::vector<int> frames;
  int frame = 0;
  for (const SwfTag& tag : movie.tags) {
    if (tag.code == 1)
      ++frame;
    if (tag.code == 70 && std::search(tag.body.begin(), tag.body.end(), bytes.begin(), bytes.end()) != tag.body.end())
      frames.push_back(frame);
  }
  return frames;
}

// The filters of the movie's PlaceObject3 tags as Debian's python3-yaswfp
// reads them (yaswfp_filters.py); null when the parser is not installed.
std::optional<std::string> IndependentlyReadFilters(const Bytes& movie, const char* fileName) {
  return RunIndependentReader(movie, fileName, KESTO_YASWFP_FILTERS_SCRIPT);
}

}  // namespace

TEST(MovieFilters, ClassicTweenFramesCarryTheBlendedFilters) {
  // A classic tween over four frames from an object with (drop shadow, blur)
  // to one with (blur of 20, glow): the lists are matched, then each
  // in-between frame moves the object with the blended filters.
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* layer = d.AddLayer(scene, {4, 1});
  Placed* start = d.Put(layer, 0, new Placed);
  Placed* end = d.Put(layer, 4, new Placed);
  FilterList from(new CObList(10));
  from->AddTail(NewGraphicEffect(kDropShadowEffectID));
  from->AddTail(NewGraphicEffect(kBlurEffectID));
  start->Effects().SetGraphicEffectList(from.get(), -1, -1, false, 0);
  FilterList to(new CObList(10));
  auto* blur = NewGraphicEffect(kBlurEffectID);
  blur->GetCDropShadowEffectPtr()->SetBlurX(20);
  to->AddTail(blur);
  to->AddTail(NewGraphicEffect(kGlowEffectID));
  end->Effects().SetGraphicEffectList(to.get(), -1, -1, false, 0);
  layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);

  const Bytes movie = BuildMovie(d, {scene});
  const ParsedMovie parsed = Parse(movie);
  EXPECT_EQ(parsed.frameCount, 5);
  // The blur record (kind 1, blurX, blurY 4, one pass) of each frame: 4 at
  // the keyframe, 8, 12 and 16 between, 20 at the next keyframe.
  const char* const blurX[] = {"00 00 04 00", "00 00 08 00", "00 00 0C 00", "00 00 10 00", "00 00 14 00"};
  for (int f = 0; f < 5; ++f) {
    const Bytes record = Hex(std::string("01 ") + blurX[f] + " 00 00 04 00 08");
    EXPECT_EQ(FramesOfPlacementsHolding(parsed, record), std::vector<int>{f}) << f;
  }
  // Three filters each time, the neutral ones matched in: the count, then
  // the drop shadow with its black.
  const Bytes three = Hex("03 00 00 00 00 FF");
  int placements = 0;
  for (const SwfTag& tag : parsed.tags)
    if (tag.code == 70) {
      ++placements;
      EXPECT_NE(std::search(tag.body.begin(), tag.body.end(), three.begin(), three.end()), tag.body.end());
    }
  EXPECT_EQ(placements, 5);
  EXPECT_EQ(start->Effects().GetFilters()->GetCount(), 3) << "the matched list stays on the object";

  // An independent reader sees the same blurs, frame after frame.
  const std::optional<std::string> read = IndependentlyReadFilters(movie, "tweenfilters.swf");
  if (!read)
    GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
  std::vector<std::string> blurs;
  for (size_t at = 0; (at = read->find("blurfilter BlurX=", at)) != std::string::npos; ++at)
    blurs.push_back(read->substr(at + 17, read->find(' ', at + 17) - (at + 17)));
  EXPECT_EQ(blurs, (std::vector<std::string>{"4", "8", "12", "16", "20"})) << *read;
}

TEST(MovieFilters, PlacementsCarryTheirEnabledFilters) {
  const Bytes movie = FilterMovie();
  const ParsedMovie parsed = Parse(movie);
  const SwfTag* place = FirstTag(parsed, 70);
  ASSERT_TRUE(place) << "a PlaceObject3";
  // Flags: character, matrix; then the filter list flag.
  EXPECT_EQ(place->body[1] & 0x01, 0x01);
  // The list: four enabled filters, then each record.
  const std::string list = "04 "
                           "00 00 00 00 FF 00 00 04 00 00 00 04 00 0F C9 00 00 00 00 04 00 00 01 21 "
                           "01 00 00 04 00 00 00 04 00 18 "
                           "07 03 FF FF FF FF FF 00 00 00 00 00 00 FF 00 80 FF";
  const Bytes wanted = Hex(list);
  const auto at = std::search(place->body.begin(), place->body.end(), wanted.begin(), wanted.end());
  ASSERT_NE(at, place->body.end()) << ToHex(place->body);
  // The adjust colour filter ends the tag: kind 6 and the identity.
  const Bytes tail(place->body.end() - 81, place->body.end());
  EXPECT_EQ(tail[0], 0x06);
  EXPECT_EQ(ToHex(Bytes(tail.begin() + 1, tail.begin() + 5)), "00 00 80 3F");
  // The second frame changes nothing: no move tag.
  EXPECT_EQ(Count(Describe(movie), "move"), 0);
}

TEST(MovieFilters, ListsCompareByTheirEnabledFilters) {
  FilterList a = SampleFilters();
  FilterList b = SampleFilters();
  const GraphicEffectSwfList first(a.get());
  const GraphicEffectSwfList second(b.get());
  EXPECT_EQ(first.GetEnabledEffectSize(), 4);
  EXPECT_TRUE(first.IsEqual(&second));
  // A disabled filter that differs writes nothing: still equal.
  GetGraphicEffectAt(b.get(), 2)->GetCDropShadowEffectPtr()->SetBlurX(9);
  const GraphicEffectSwfList disabledDiffers(b.get());
  EXPECT_TRUE(first.IsEqual(&disabledDiffers));
  GetGraphicEffectAt(b.get(), 0)->GetCDropShadowEffectPtr()->SetBlurX(9);
  const GraphicEffectSwfList enabledDiffers(b.get());
  EXPECT_FALSE(first.IsEqual(&enabledDiffers));
  EXPECT_FALSE(first.IsEqual(nullptr));
  FilterList off(new CObList(10));
  off->AddTail(NewGraphicEffect(kBlurEffectID));
  EnableAllEffects(off.get(), false);
  EXPECT_TRUE(GraphicEffectSwfList(off.get()).IsEqual(nullptr));
  EXPECT_TRUE(GraphicEffectSwfList(nullptr).IsEqual(nullptr));
}

TEST(MovieFilters, AnIndependentParserReadsTheFilters) {
  if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
  const char* root = std::getenv("KESTO_TEST_ROOT");
  const std::filesystem::path dir = root ? root : std::filesystem::temp_directory_path();
  const std::string path = (dir / "filters.swf").string();
  const Bytes movie = FilterMovie();
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
  }
  std::string command = "/usr/bin/python3 ";
  command.append(KESTO_YASWFP_FILTERS_SCRIPT).append(" ").append(path);
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << output;
  EXPECT_EQ(output,
            "dropshadowfilter BlurX=4 BlurY=4 Angle=0.785385 Distance=4 Strength=1 Passes=1 InnerShadow=0 "
            "Knockout=0 CompositeSource=1\n"
            "blurfilter BlurX=4 BlurY=4 Passes=3\n"
            "gradientbevelfilter BlurX=4 BlurY=4 Angle=0.785385 Distance=4 Strength=1 Passes=1 InnerShadow=1 "
            "Knockout=0 CompositeSource=1 OnTop=0 NumColors=3\n"
            "colormatrixfilter Matrix0=1\n");
}

}  // namespace movietest
