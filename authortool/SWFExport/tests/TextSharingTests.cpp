// Static texts of equal content share one character when the movie is
// optimised; texts that differ in a code, a style, the box or their kind
// keep their own.
#include <gtest/gtest.h>

#include <memory>

#include "MovieTestSupport.h"
#include "ObjectStore/PicText.h"
#include "SWFExport/ShapeCharacter.h"

namespace movietest {
namespace {

// Places a text that lives outside the page, as a text on the stage is
// placed: its matrix, then the text itself.
class TextPlacer : public CPicObj {
 public:
  TextPlacer(CPicText* t, MATRIX m) : text(t), matrix(m) {}
  void DrawMovie(IMovieBuilder* builder) override {
    CMovieBuilderState state(builder);
    builder->Concat(&matrix);
    builder->DrawObject(text, 0, nullptr);
  }
  CPicText* text;
  MATRIX matrix;
};

std::unique_ptr<CPicText> Text(const std::u16string& codes, std::vector<int> styleOf = {}) {
  auto text = std::make_unique<CPicText>(0);
  CTextStyle plain;
  plain.size = 240;
  plain.color.all = 0xFF000000;
  CTextStyle red = plain;
  red.color.all = 0xFFFF0000;
  text->styles = {plain, red, plain};
  text->nGlyphs = static_cast<int32_t>(codes.size());
  text->glyphs.resize(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    text->glyphs[i].ch = codes[i];
    text->glyphs[i].styleIndex = static_cast<int16_t>(i < styleOf.size() ? styleOf[i] : 0);
  }
  text->frameRect = SRECT{0, 2000, 0, 400};
  return text;
}

TEST(TextSharing, EqualStaticTextsShareOneCharacterAndKeepTheirPlacements) {
  struct Case {
    const char* name;
    std::function<void(CPicText&)> change;
    bool shared;
  };
  const Case cases[] = {
      {"the same", [](CPicText&) {}, true},
      {"the same styles under other indexes", [](CPicText& t) { t.glyphs[0].styleIndex = 2; t.glyphs[1].styleIndex = 2; t.glyphs[2].styleIndex = 2; }, true},
      {"another code", [](CPicText& t) { t.glyphs[1].ch = u'x'; }, false},
      {"another style", [](CPicText& t) { t.glyphs[2].styleIndex = 1; }, false},
      {"another box", [](CPicText& t) { t.frameRect.xmax = 3000; }, false},
      {"more codes", [](CPicText& t) { t.nGlyphs = 4; t.glyphs.push_back(t.glyphs[0]); }, false},
      {"a dynamic text", [](CPicText& t) { t.editFlags |= CPicText::kEditable | CPicText::kReadOnly; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPicText> first = Text(u"abc");
    std::unique_ptr<CPicText> second = Text(u"abc");
    c.change(*second);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1});
    d.Put(layer, 0, new TextPlacer(first.get(), Translate(100, 100)));
    d.Put(layer, 0, new TextPlacer(second.get(), Translate(900, 500)));

    CMovieContext context(&d.doc);
    context.swfVersion = 10;
    context.AddFrames(scene, 0, 1, false, false, nullptr);
    context.CalcMovie(false);
    MCharacter* a = context.FindCharacter(first.get(), false, false, false);
    MCharacter* b = context.FindCharacter(second.get(), false, false, false);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->kind, MCharacter::kStaticText);
    context.Optimize();
    // Whichever came first in the list keeps the placements of both.
    MCharacter* kept = a->id == MCharacter::kReplaced ? b : a;
    MCharacter* gone = kept == a ? b : a;
    EXPECT_EQ(gone->id == MCharacter::kReplaced, c.shared);
    EXPECT_EQ(kept->id, 0);
    int placements = 0;
    for (MObject* p = kept->firstObject; p; p = p->nextOfCharacter) {
      EXPECT_EQ(p->character, kept);
      ++placements;
    }
    EXPECT_EQ(placements, c.shared ? 2 : 1);
    if (c.shared) {
      // Each placement keeps its own matrix.
      std::set<SCOORD> xs;
      for (MObject* p = kept->firstObject; p; p = p->nextOfCharacter)
        xs.insert(p->matrix.tx);
      EXPECT_EQ(xs, (std::set<SCOORD>{100, 900}));
    }
  }
}

}  // namespace
}  // namespace movietest
