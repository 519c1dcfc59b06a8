// Static texts of equal content share one character.
#include <array>
#include <vector>

#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "SWFExport/MObject.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/ShapeCharacter.h"

namespace {

// Merges static text characters that would draw the same, so one character carries the placements
// of them all. ShareStaticTexts sorts the candidates into buckets by glyph count, compares pairs
// inside a bucket with StaticTextsEqual, and splices the placement list of a match onto the
// survivor. A character takes part only while its id is 0, so the pass has to run before ids are
// given out.
CPicText* StaticTextOf(MCharacter* c) {
  CPicObj* object = moviebuild::StageObject(c->source);
  if (c->kind != MCharacter::kStaticText || c->id != 0 || !object || !object->IsPicText())
    return nullptr;
  auto* text = static_cast<CPicText*>(object);
  return text->GetTextType() == CPicText::textStatic ? text : nullptr;
}

const CTextStyle* StyleAt(const CPicText* text, int index) {
  return index >= 0 && static_cast<size_t>(index) < text->styles.size() ? &text->styles[static_cast<size_t>(index)]
                                                                         : nullptr;
}

}  // namespace

// Glyph storage may be longer than nGlyphs, so only the first nGlyphs records count. A negative
// count casts to a huge size and yields false; two texts with no glyphs are equal when their boxes
// are.
bool StaticTextsEqual(const CPicText* a, const CPicText* b) {
  if (a->nGlyphs != b->nGlyphs || a->glyphs.size() < static_cast<size_t>(a->nGlyphs) ||
      b->glyphs.size() < static_cast<size_t>(b->nGlyphs))
    return false;
  // The records are laid out in the text's box: equal boxes and equal
  // records lay out alike.
  if (!RectEqual(&a->frameRect, &b->frameRect))
    return false;
  for (int i = 0; i < a->nGlyphs; ++i) {
    const CTextChar& x = a->glyphs[static_cast<size_t>(i)];
    const CTextChar& y = b->glyphs[static_cast<size_t>(i)];
    if (x.ch != y.ch)
      return false;
    // Style indexes are local to each text, so the styles themselves are compared, and only where
    // a run starts in either text. With indexes 0,0,1 against 2,2,2, glyphs 0 and 2 are compared
    // and glyph 1 is skipped.
    const bool styleChanges = i == 0 || x.styleIndex != a->glyphs[static_cast<size_t>(i - 1)].styleIndex ||
                              y.styleIndex != b->glyphs[static_cast<size_t>(i - 1)].styleIndex;
    if (!styleChanges)
      continue;
    const CTextStyle* sx = StyleAt(a, x.styleIndex);
    const CTextStyle* sy = StyleAt(b, y.styleIndex);
    if (!sx || !sy || !sx->IsExactMatch(sy))
      return false;
  }
  return true;
}

void ShareStaticTexts(MCharacter* characters) {
  // Equal texts have equal glyph counts and so share a bucket. Counts 5 and 21 both land in bucket
  // 5, which is harmless because StaticTextsEqual checks the count again.
  std::array<std::vector<MCharacter*>, 16> buckets;
  for (MCharacter* c = characters; c; c = c->next)
    if (CPicText* text = StaticTextOf(c))
      buckets[static_cast<size_t>(text->nGlyphs) & 15].push_back(c);
  for (MCharacter* s = characters; s; s = s->next) {
    CPicText* textS = StaticTextOf(s);
    if (!textS)
      continue;
    for (MCharacter* c : buckets[static_cast<size_t>(textS->nGlyphs) & 15]) {
      if (c == s)
        continue;
      // Asked again because an earlier pass may have replaced this character since the buckets
      // were filled. This relies on kReplaced differing from 0.
      CPicText* textC = StaticTextOf(c);
      if (!textC || !StaticTextsEqual(textS, textC))
        continue;
      // The placements move over unchanged.
      MObject* last = nullptr;
      for (MObject* p = c->firstObject; p; p = p->nextOfCharacter) {
        p->character = s;
        last = p;
      }
      if (last) {
        // The moved placements go in front: C, D joined to A, B gives C, D, A, B. Without
        // placements last stays null and the survivor's list is untouched.
        last->nextOfCharacter = s->firstObject;
        s->firstObject = c->firstObject;
        c->firstObject = nullptr;
      }
      c->id = MCharacter::kReplaced;
    }
  }
}
