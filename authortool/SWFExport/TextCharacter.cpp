// Text characters: a classic text field as static text (DefineText or
// DefineText2 with positioned glyph records), as vertical static text (a
// text for each way its glyphs stand, in a clip), or as an edit text
// (DefineEditText), each followed by its anti-aliasing settings.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicTextTurn.h"
#include "ObjectStore/TextStyle.h"
#include "SWFExport/ExportFont.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MObject.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "SWFExport/SizeReport.h"
#include "Utility/CSMemFile.h"
#include "Utility/TraceHost.h"
#include "playerengine/CharMetrics.h"

using moviebuild::StageObject;

namespace textchar {

constexpr uint16_t kReturn = 13;

CPicText* TextOf(MCharacter* c) {
  CPicObj* stage = StageObject(c ? c->source : nullptr);
  return stage && stage->IsPicText() ? static_cast<CPicText*>(stage) : nullptr;
}

int Snap(int v) { return v >= 0 ? (v + 10) / 20 * 20 : -((-v + 10) / 20 * 20); }

// A character's step along a row of bitmap text: up to the next whole
// pixel, as the stage draws it (each step on its own, so the glyphs after
// it stand on the stage's pixels).
int RowStep(const CTextStyle& style, int dx) { return style.aliasText ? (dx + 19) / 20 * 20 : dx; }

// A step of a column's character (either of its pair) in bitmap text: to
// the nearest whole pixel, as the stage draws it.
int ColumnStep(const CTextStyle& style, int d) { return style.aliasText ? Snap(d) : d; }

// The glyph a style's face gives a code of its own, from the face its
// layout chose glyphs in: the column's face for upright characters, the
// regular face otherwise (0: none).
uint32_t OwnGlyph(const CTextStyle& style, bool vertical, uint16_t code) {
  CharMetrics& metrics = CPicText::SharedCharMetrics();
  const CString name = style.GetRealFontName(true, true, true);
  const bool upright = vertical && style.ideographic && !style.horizontalInColumn;
  const bool selected = upright ? metrics.SetFontName(name.GetString(), style.size, style.bold ? 700 : 400,
                                                      style.italic != 0, true, 0)
                                : metrics.SetFontName(name.GetString(), style.size, 400, false, false, 0);
  return selected ? metrics.GlyphOf(code) : 0;
}

void SnapRect(SRECT& r) {
  r.xmin = Snap(r.xmin);
  r.ymin = Snap(r.ymin);
  r.xmax = Snap(r.xmax);
  r.ymax = Snap(r.ymax);
}

// Characters, styles and lines that index only what the text holds; a text
// that does not is left out of the movie.
bool WellFormed(const CPicText* t) {
  if (t->nGlyphs < 0 || t->glyphs.size() < static_cast<size_t>(t->nGlyphs) || t->nLines < 0 ||
      t->lines.size() < static_cast<size_t>(t->nLines))
    return false;
  for (int i = 0; i < t->nGlyphs; ++i) {
    const int s = t->glyphs[size_t(i)].styleIndex;
    if (s < 0 || static_cast<size_t>(s) >= t->styles.size())
      return false;
  }
  for (int l = 0; l < t->nLines; ++l)
    if (t->lines[size_t(l)].firstChar < 0 || t->lines[size_t(l)].charCount < 0)
      return false;
  return true;
}

bool Editable(const CPicText* t) { return (t->editFlags & CPicText::kEditable) != 0; }

}  // namespace textchar

using namespace textchar;

void CMovieContext::FindTextCharacter(MCharacter* c) {
  CPicText* text = TextOf(c);
  if (!text)
    return;
  if (CDocumentPage* owner = text->OwnerPage(); owner && owner->GetSymbolType() == CDocumentPage::kGraphic &&
                                                owner->IsSymbol()) {
    if (CLinkageProps* linkage = owner->GetLinkageProps(); linkage && linkage->IsImported()) {
      c->linkage = linkage;
      c->kind = MCharacter::kStaticText;
      return;
    }
  }
  if (!WellFormed(text) || (text->Compose(false), !WellFormed(text))) {
    c->kind = MCharacter::kStaticText;
    return;
  }
  const uint32_t flags = text->editFlags;
  const bool editable = Editable(text);
  const bool device = (flags & CPicText::kDeviceFonts) != 0;
  const bool input = editable && !(flags & CPicText::kReadOnly);
  const bool warn = !device && (input || (editable && !text->instanceName.IsEmpty()));
  const bool vertical = text->IsVertical();
  const bool staticForm =
      vertical || swfVersion < 4 || (!editable && !text->OutputDynamicTextForSWF(swfVersion, actionScriptVersion));
  if (staticForm) {
    c->kind = MCharacter::kStaticText;
    int current = -1;
    MFont* font = nullptr;
    for (int i = 0; i < text->nGlyphs; ++i) {
      const CTextChar& ch = text->glyphs[size_t(i)];
      if (ch.styleIndex != current) {
        current = ch.styleIndex;
        font = FindMFontClassic(&text->styles[size_t(current)], device && !vertical, warn);
      }
      if (font && ch.ch != kReturn) {
        font->AddGlyph(ch.ch);
        // The glyph the layout chose (a form) is drawn as the stage draws it;
        // one that is the code's own (a base under its marks, a mark) is
        // the code's entry.
        if (ch.glyph != 0 && ch.glyph != CTextChar::kPartOfGlyph &&
            ch.glyph != OwnGlyph(text->styles[size_t(current)], vertical, ch.ch))
          font->AddFormGlyph(ch.ch, ch.glyph);
      }
    }
    return;
  }
  c->kind = MCharacter::kEditText;
  if (swfVersion == 4) {
    if (!device && text->nGlyphs > 0) {
      MFont* font = FindMFontClassic(&text->styles[size_t(text->glyphs[0].styleIndex)], false, warn);
      font->m_needsLayout = true;
      if (flags & CPicText::kPassword)
        font->AddGlyph(u'*');
      for (int i = 0; i + 1 < text->nGlyphs; ++i)
        if (text->glyphs[size_t(i)].ch != kReturn)
          font->AddGlyph(text->glyphs[size_t(i)].ch);
    }
    return;
  }
  const bool genericOnly = text->ContainsOnlyGenericFonts();
  const bool kern = swfVersion >= 8 && editable && text->HasAutoKerning();
  std::vector<int> used;
  int current = -1;
  MFont* font = nullptr;
  for (int i = 0; i < text->nGlyphs; ++i) {
    const CTextChar& ch = text->glyphs[size_t(i)];
    if (ch.styleIndex != current) {
      current = ch.styleIndex;
      font = FindMFontClassic(&text->styles[size_t(current)], device, warn);
      if (!genericOnly) {
        font->m_forceLayout = font->m_forceLayout || kern;
        if (!device)
          font->m_needsLayout = true;
      }
      if (std::find(used.begin(), used.end(), current) == used.end())
        used.push_back(current);
    }
    if (ch.ch == kReturn) {
      if ((flags & CPicText::kPassword) && !genericOnly && !device)
        font->AddGlyph(u'*');
      continue;
    }
    if (!genericOnly && !device)
      font->AddGlyph(ch.ch);
  }
  for (auto it = used.rbegin(); it != used.rend(); ++it) {
    MFont* f = FindMFontClassic(&text->styles[size_t(*it)], device, false);
    if (editable && (flags & CPicText::kEmbedAll))
      f->m_embedAll = true;
    const bool embeds = editable ? ((flags & CPicText::kEmbedSubset) || !device) : true;
    if (!embeds)
      continue;
    f->m_needsLayout = true;
    AddGlyphRangesFromText(text, f, editable ? flags : 0);
  }
}

void CMovieContext::DefineFontsForText(MCharacter* c, bool forEditText, bool& hasAlpha, int& maxGlyphIndex,
                                       int& maxAdvance) {
  hasAlpha = false;
  maxGlyphIndex = 0;
  maxAdvance = 0;
  CPicText* text = TextOf(c);
  if (!text)
    return;
  int current = -1;
  MFont* font = nullptr;
  const int last = forEditText && swfVersion < 5 ? std::min(text->nGlyphs, 1) : text->nGlyphs;
  int group = 0, widestGroup = 0, widestMove = 0;
  const bool rows = !forEditText && !text->IsVertical();
  for (int i = 0; i < text->nGlyphs; ++i) {
    const CTextChar& ch = text->glyphs[size_t(i)];
    if (i < last && ch.styleIndex != current) {
      current = ch.styleIndex;
      CTextStyle& style = text->styles[size_t(current)];
      font = FindMFontClassic(&style, false, false);
      if ((font->m_embedAll || font->m_needsLayout || font->m_style.charSet == 128) && swfVersion > 2)
        DefineFont2_3(font, forEditText);
      else if (forEditText || swfVersion > 2)
        DefineFont2_3(font, true);
      else
        DefineFont(font);
      if (style.color.rgb.alpha != 255)
        hasAlpha = true;
    }
    if (forEditText)
      continue;
    if (font && ch.ch != kReturn)
      maxGlyphIndex = std::max(maxGlyphIndex, ch.glyph == CTextChar::kPartOfGlyph
                                                  ? 0
                                                  : font->FormGlyphIndexOf(ch.ch, ch.glyph, swfVersion));
    // A record's advance may take in the characters a ligature stands for
    // and the moves of the marks placed by the font; a bitmap row's steps
    // are whole pixels.
    const int step = std::abs(rows ? RowStep(text->StyleOf(i), ch.dx) : ch.dx);
    group = ch.glyph == CTextChar::kPartOfGlyph ? group + step : step;
    widestGroup = std::max(widestGroup, group);
    widestMove = std::max(widestMove, std::abs(int(ch.offsetX)));
    maxAdvance = std::max({maxAdvance, std::abs(ch.dx), step});
  }
  maxAdvance = std::max(maxAdvance, widestGroup + 2 * widestMove);
}

void OutputDodidovCSMTag(ScriptRecorder* recorder, CPicText* text, int id) {
  if (!recorder || recorder->version < 8 || !text || text->nGlyphs <= 0)
    return;
  const CTextStyle& style = text->StyleOf(0);
  const int mode = style.aliasText ? 0 : style.antiAlias.mode;
  if (mode == 0 || text->ContainsOnlyGenericFonts())
    return;
  recorder->StartTag(74, 1);
  recorder->PutWord(static_cast<unsigned short>(id));
  recorder->InitBits();
  recorder->PutBits(mode == 1 || mode == 2 ? 1 : 0, 2);
  recorder->PutBits(text->WantUseDodidovPixelGridFit() ? 1 : 2, 3);
  recorder->PutBits(0, 3);
  recorder->FlushBits();
  const float thickness = mode == 2 ? style.antiAlias.thickness : 0.f;
  const float sharpness = mode == 2 ? style.antiAlias.sharpness : 0.f;
  uint32_t bits;
  std::memcpy(&bits, &thickness, 4);
  recorder->PutDWord(bits);
  std::memcpy(&bits, &sharpness, 4);
  recorder->PutDWord(bits);
  recorder->PutByte(0);
  recorder->FinishTag();
}

void CMovieContext::ReportText(MCharacter* c, CPicText* text, int start) {
  (void)c;
  SizeReportEntry entry(4);
  if (CDocumentPage* page = text->OwnerPage())
    entry.m_name = page->GetName();
  entry.m_startOffset = start;
  entry.m_bytes = recorder->GetPos() - start;
  entry.Submit();
}

int CMovieContext::DefineTextCharacter(MCharacter* c) {
  CPicText* text = TextOf(c);
  if (!text || !recorder) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  if (!WellFormed(text) || (text->Compose(false), !WellFormed(text))) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  bool importedFont = false;
  if (swfVersion >= 4 && !Editable(text) && !text->IsVertical())
    for (int i = 0; i < text->nGlyphs && !importedFont; ++i) {
      MFont* f = FindMFontClassic(&text->styles[size_t(text->glyphs[size_t(i)].styleIndex)], false, false);
      importedFont = !stageTextMode && f->m_linkage && f->m_linkage->IsImported();
    }
  if (c->kind == MCharacter::kEditText || importedFont)
    return DefineEditText(c, text);
  if (Editable(text) && swfVersion < 4)
    DoShowWarningString(this, 22, nullptr, c->source, CString());
  if (text->IsVertical())
    return DefineVerticalText(c, text);
  return DefineStaticText(c, text);
}

namespace textchar {

// The pen state of a text's glyph records.
struct Pen {
  int fontId = 0;
  int size = 0;
  int x = 0;
  int y = 0;
  SRGB color{};
};

// One glyph record of `count` characters from `first` (one style), at the
// size a superscript or subscript takes. A row's record is raised or
// lowered by the shift here; a column's records come placed across it.
// Bitmap text's record stands on the whole pixel nearest its place, and
// then moves along by `glyphShift` (a right-to-left ligature drawn from
// the leftmost of its characters), as the stage moves the glyph from its
// snapped pen.
void WriteRecord(CMovieContext& cx, ScriptRecorder* r, CPicText* text, int first, int count, int x, int y,
                 bool alpha, Pen& pen, int glyphBits, int advanceBits, bool placedAcross, int glyphShift) {
  if (count <= 0)
    return;
  CTextStyle& style = text->styles[size_t(text->glyphs[size_t(first)].styleIndex)];
  unsigned short size = style.size;
  short shift = 0;
  style.CalcAdjust(&size, &shift);
  if (!placedAcross)
    y += shift;
  // Each run of its own style, as the stage snaps each chunk: a text of
  // bitmap and outline runs keeps the outline runs where they fall.
  if (style.aliasText) {
    x = Snap(x);
    y = Snap(y);
  }
  x += glyphShift;
  MFont* font = cx.FindMFontClassic(&style, false, false);
  if (!font || font->m_id <= 0)
    return;
  SRGB color = style.color;
  if (!alpha)
    color.rgb.alpha = 255;
  // Each glyph from its pen, the glyph the layout chose: a character a
  // ligature's glyph stands for adds its step to that glyph's; a mark the
  // font places stands off its pen by its offsets. Glyphs of one offset
  // across share a record.
  struct Placed {
    int index;
    int pen;
    int step;
    int offsetX;
    int offsetY;
  };
  std::vector<Placed> placed;
  int at = x;
  for (int i = first; i < first + count; ++i) {
    const CTextChar& ch = text->glyphs[size_t(i)];
    if (ch.ch == kReturn)
      continue;
    const int step = placedAcross ? ColumnStep(style, ch.dx) : RowStep(style, ch.dx);
    if (ch.glyph == CTextChar::kPartOfGlyph) {
      if (!placed.empty())
        placed.back().step += step;
      at += step;
      continue;
    }
    placed.push_back(Placed{font->FormGlyphIndexOf(ch.ch, ch.glyph, cx.swfVersion), at, step, ch.offsetX,
                            ch.offsetY});
    at += step;
  }
  for (size_t k = 0; k < placed.size();) {
    size_t end = k + 1;
    while (end < placed.size() && end - k < 255 && placed[end].offsetY == placed[k].offsetY)
      ++end;
    const int rx = placed[k].pen + placed[k].offsetX;
    const int ry = y + placed[k].offsetY;
    int flags = 0x80;
    if (font->m_id != pen.fontId || size != pen.size)
      flags |= 0x08;
    if (color.all != pen.color.all)
      flags |= 0x04;
    if (ry != pen.y)
      flags |= 0x02;
    if (rx != pen.x)
      flags |= 0x01;
    r->PutByte(static_cast<unsigned char>(flags));
    if (flags & 0x08)
      r->PutWord(static_cast<unsigned short>(font->m_id));
    if (flags & 0x04)
      r->PutColor(color, alpha ? 1 : 0);
    if (flags & 0x01)
      r->PutWord(static_cast<unsigned short>(rx));
    if (flags & 0x02)
      r->PutWord(static_cast<unsigned short>(ry));
    if (flags & 0x08)
      r->PutWord(size);
    r->PutByte(static_cast<unsigned char>(end - k));
    r->InitBits();
    int advance = 0;
    for (size_t g = k; g < end; ++g) {
      // To the next glyph where it is drawn; the last back to the next pen.
      const int next = g + 1 < end ? placed[g + 1].pen + placed[g + 1].offsetX : placed[g].pen + placed[g].step;
      const int dx = next - (placed[g].pen + placed[g].offsetX);
      r->PutBits(placed[g].index, glyphBits);
      r->PutBits(dx, advanceBits);
      advance += dx;
    }
    r->FlushBits();
    pen.fontId = font->m_id;
    pen.size = size;
    pen.color = color;
    pen.x = rx + advance;
    pen.y = ry;
    k = end;
  }
}

// Where a static text stands: its outline bounds (none when empty) and its
// frame's translation. Bitmap text stands on whole pixels: its bounds and its
// translation go to the nearest.
struct TextPlace {
  SRECT bounds;
  int tx;
  int ty;
  bool small;
};

TextPlace PlaceOf(CPicText* text) {
  TextPlace p{};
  text->OutlineBounds(&p.bounds);
  if (RectIsEmpty(&p.bounds))
    p.bounds = SRECT{0, 0, 0, 0};
  p.small = !text->styles.empty() && text->IsSmallText();
  p.tx = text->frameRect.xmin;
  p.ty = text->frameRect.ymin;
  if (p.small) {
    SnapRect(p.bounds);
    p.tx = Snap(p.tx);
    p.ty = Snap(p.ty);
  }
  return p;
}

// The quarter turns clockwise a column's character stands in the movie's
// texts: a glyph turned in its cell by its style's, one lying sideways a
// quarter, an upright one none.
int ColumnTurnOf(const CTextStyle& style) {
  if (style.glyphTurn && !style.horizontalInColumn)
    return (style.glyphTurn - 1) & 3;
  return style.IsRotated() && !style.ideographic ? 1 : 0;
}

// A point of a column's space in the space of a text turned by
// `quarters` quarter turns clockwise (its inverse turn).
SPOINT TurnedBack(int quarters, int64_t x, int64_t y) {
  const MATRIX turn = pictext_turn::QuarterTurn(quarters);
  const auto unit = [](SFIXED v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  return SPOINT{SCOORD(unit(turn.a) * x + unit(turn.b) * y), SCOORD(unit(turn.c) * x + unit(turn.d) * y)};
}

}  // namespace textchar

void CMovieContext::DefineFontsForStaticText(MCharacter* c, bool& hasAlpha, int& maxGlyphIndex, int& maxAdvance) {
  DefineFontsForText(c, false, hasAlpha, maxGlyphIndex, maxAdvance);
  if (hasAlpha && !IsFeatureSupported(kFeatureAlpha)) {
    DoShowWarningString(this, 2, nullptr, c->source, CString());
    hasAlpha = false;
  }
}

int CMovieContext::DefineStaticText(MCharacter* c, CPicText* text) {
  bool hasAlpha = false;
  int maxGlyph = 0, maxAdvance = 0;
  DefineFontsForStaticText(c, hasAlpha, maxGlyph, maxAdvance);
  const auto [bounds, tx, ty, small] = PlaceOf(text);
  const int start = recorder->GetPos();
  c->id = swfBuilder->NextId();
  recorder->StartTag(hasAlpha ? 33 : 11, 1);
  recorder->PutWord(static_cast<unsigned short>(c->id));
  // Bounds are given in the text's own space less the translation.
  SRECT b{bounds.xmin - tx, bounds.xmax - tx, bounds.ymin - ty, bounds.ymax - ty};
  if (recorder->version >= 8) {
    b.ymin -= 20;
    b.ymax += 20;
    if (text->nGlyphs > 0 && !text->StyleOf(0).aliasText && text->StyleOf(0).antiAlias.mode != 0) {
      b.ymin -= 20;
      b.xmax += 20;
    }
  }
  recorder->PutRect(&b);
  const MATRIX m{0x10000, 0, 0, 0x10000, tx, ty};
  recorder->PutMatrix(&m);
  const int glyphBits = Recorder::CountBits(static_cast<unsigned>(maxGlyph));
  const int advanceBits = Recorder::CountBits(static_cast<unsigned>(maxAdvance)) + 1;
  recorder->PutByte(static_cast<unsigned char>(glyphBits));
  recorder->PutByte(static_cast<unsigned char>(advanceBits));
  Pen pen;
  if (text->nGlyphs > 0)
    pen.color.all = ~text->StyleOf(0).color.all;
  for (int l = 0; l < text->nLines && l < static_cast<int>(text->lines.size()); ++l) {
    const CTextLine& line = text->lines[size_t(l)];
    // The line's start on a whole pixel; a run of bitmap text goes instead
    // to the whole pixel nearest its own place (the record snaps it), as
    // the stage snaps each chunk of bitmap text from the line's own start.
    const int lineX = Snap(line.x - tx), lineY = Snap(line.y - ty);
    int along = 0;  // the run's place from the line's start
    int i = line.firstChar;
    const int end = std::min(line.firstChar + line.charCount, text->nGlyphs);
    // A line of both directions: its characters stand where the stage puts
    // them, in the order they are seen from the left. A run goes on while
    // the next character stands right after it; each starts at its place.
    const bool reordered = pictext_bidi::LineIsReordered(*text, line);
    const std::vector<int64_t> lefts =
        reordered ? pictext_bidi::VisualLefts(*text, line) : std::vector<int64_t>();
    auto leftOf = [&](int at) { return lefts[size_t(at - line.firstChar)]; };
    while (i < end) {
      const int style = text->glyphs[size_t(i)].styleIndex;
      int j = i, glyphs = 0, width = 0;
      while (j < end && text->glyphs[size_t(j)].styleIndex == style && glyphs < 250) {
        if (reordered && j != i && leftOf(j) != leftOf(i) + width)
          break;
        if (text->glyphs[size_t(j)].ch != kReturn)
          ++glyphs;
        width += RowStep(text->StyleOf(j), text->glyphs[size_t(j)].dx);
        ++j;
      }
      // A reordered run starts at its first character's place; a ligature
      // right to left stands at the leftmost of its characters, that far
      // from the run's snapped start.
      if (reordered)
        along = int(leftOf(i) - line.x);
      const int glyphShift = reordered ? int(pictext_bidi::GlyphLeft(*text, line, lefts, i) - leftOf(i)) : 0;
      const bool bitmap = text->StyleOf(i).aliasText;
      const int x = (bitmap ? line.x - tx : lineX) + along;
      const int y = bitmap ? line.y - ty : lineY;
      // A run of returns only holds no glyph: no record.
      // Rich text's own shift raises the run's baseline (lowers it when
      // negative), as the stage draws it.
      if (glyphs > 0)
        WriteRecord(*this, recorder, text, i, j - i, x, y - text->StyleOf(i).baselineShift, hasAlpha, pen, glyphBits,
                    advanceBits, false, glyphShift);
      along += width;
      i = j;
    }
  }
  recorder->PutByte(0);
  recorder->FinishTag();
  OutputDodidovCSMTag(recorder, text, c->id);
  ReportText(c, text, start);
  return c->id;
}

int CMovieContext::DefineVerticalText(MCharacter* c, CPicText* text) {
  // Static texts in a clip, one for each way the glyphs stand: the upright
  // ones, those turned a quarter (lying sideways), and, where a style turns
  // its glyphs in their cells on their heads or three quarters, a text for
  // each of those.
  bool hasAlpha = false;
  int maxGlyph = 0, maxAdvance = 0;
  DefineFontsForStaticText(c, hasAlpha, maxGlyph, maxAdvance);
  for (int i = 0; i < text->nGlyphs; ++i) {
    const CTextChar& ch = text->glyphs[size_t(i)];
    maxAdvance = std::max({maxAdvance, std::abs(ch.dx), std::abs(ch.dy), std::abs(ColumnStep(text->StyleOf(i), ch.dx))});
  }
  // Bitmap text's step down the column is a whole pixel too, as the stage
  // draws it.
  const auto [bounds, tx, ty, small] = PlaceOf(text);
  const int glyphBits = Recorder::CountBits(static_cast<unsigned>(maxGlyph));
  const int advanceBits = Recorder::CountBits(static_cast<unsigned>(maxAdvance)) + 1;
  // The report counts both texts, the clip and the settings tag.
  const int start = recorder->GetPos();
  std::vector<int> ids;
  bool turns[4] = {true, true, false, false};
  for (int i = 0; i < text->nGlyphs; ++i)
    if (text->glyphs[size_t(i)].ch != kReturn)
      turns[ColumnTurnOf(text->StyleOf(i))] = true;
  for (int pass = 0; pass < 4; ++pass) {
    if (!turns[pass])
      continue;
    const int id = swfBuilder->NextId();
    ids.push_back(id);
    recorder->StartTag(hasAlpha ? 33 : 11, 1);
    recorder->PutWord(static_cast<unsigned short>(id));
    // Every text of the column carries the column's bounds, as the clip
    // shows its glyphs, whichever way its records are turned.
    const SRECT b{bounds.xmin - tx, bounds.xmax - tx, bounds.ymin - ty, bounds.ymax - ty};
    recorder->PutRect(&b);
    // The text turned by its quarters (a quarter: x' = -y, y' = x).
    MATRIX m = pictext_turn::QuarterTurn(pass);
    m.tx = tx;
    m.ty = ty;
    recorder->PutMatrix(&m);
    recorder->PutByte(static_cast<unsigned char>(glyphBits));
    recorder->PutByte(static_cast<unsigned char>(advanceBits));
    Pen pen;
    if (text->nGlyphs > 0)
      pen.color.all = ~text->StyleOf(0).color.all;
    for (int l = 0; l < text->nLines && l < static_cast<int>(text->lines.size()); ++l) {
      const CTextLine& line = text->lines[size_t(l)];
      int y = line.y - ty;
      const int end = std::min(line.firstChar + line.charCount, text->nGlyphs);
      for (int i = line.firstChar; i < end; ++i) {
        const CTextChar& ch = text->glyphs[size_t(i)];
        const CTextStyle& style = text->StyleOf(i);
        const int half = (ch.inkRight - ch.inkLeft) / 2;
        if (ch.ch != kReturn && ColumnTurnOf(style) == pass) {
          // A superscript or subscript is smaller, and stands off the
          // column's middle by its shift.
          unsigned short size = style.size;
          short shift = 0;
          const bool positioned = style.CalcAdjust(&size, &shift);
          // Across the column: up a turned line is to the right.
          const int axis = line.x - tx + style.baselineShift;
          int x = axis - half;
          int gy = y + style.ascent;
          if (positioned) {
            x = shift > 0 ? axis - line.columnWidth / 2 : axis + line.columnWidth / 2 - 2 * half;
            gy = y + (style.size ? int(int64_t(style.ascent) * size / style.size) : 0);
          }
          // An upright ideograph's glyph hangs from the middle of the top of
          // its cell, as the font gives it for vertical writing.
          if (style.NeedsVerticalLayout()) {
            x = axis;
            gy = y;
          }
          if (style.glyphTurn && !style.horizontalInColumn) {
            // A glyph turned in its cell stands as the stage turns it there:
            // its outline's frame turned about the cell's middle, taken
            // into the turned text's space. The stage places no marks on
            // it.
            CTextStyle drawn = style;
            if (positioned)
              drawn.size = size;
            const MATRIX placed = pictext_turn::TurnedPlacement(*text, line, ch, drawn, 0, 0, int64_t(y) + ty);
            const SPOINT p = TurnedBack(pass, int64_t(placed.tx) - tx, int64_t(placed.ty) - ty);
            x = p.x - ch.offsetX;
            gy = p.y - ch.offsetY;
          } else if (pass == 1) {
            // A sideways glyph's baseline runs down the column with its em
            // box centred across it (a superscript's raised towards the
            // glyphs' tops), and the glyph starts at its pen; then into the
            // turned text's space.
            const int across = axis + style.descent + (line.columnWidth - style.ascent - style.descent) / 2 -
                               line.columnWidth / 2 - shift;
            x = y;
            gy = -across;
          }
          WriteRecord(*this, recorder, text, i, 1, x, gy, hasAlpha, pen, glyphBits, advanceBits, true, 0);
        }
        y += ColumnStep(style, ch.dy);
      }
    }
    recorder->PutByte(0);
    recorder->FinishTag();
  }
  CSMemFile memory;
  ScriptRecorder sprite;
  sprite.Attach(&memory);
  sprite.CreateSprite(static_cast<unsigned char>(recorder->version), recorder->frameRate);
  const MATRIX identity{0x10000, 0, 0, 0x10000, 0, 0};
  for (size_t k = 0; k < ids.size(); ++k)
    sprite.PlaceObject2or3(static_cast<unsigned short>(k + 1), static_cast<unsigned short>(ids[k]), &identity,
                           nullptr, 0, nullptr, 0, 0, nullptr, 1, 0, nullptr, 0, true, false, nullptr, nullptr);
  sprite.Close();
  c->id = swfBuilder->NextId();
  recorder->StartTag(39, 1);
  recorder->PutWord(static_cast<unsigned short>(c->id));
  recorder->PutData(memory.GetBuffer(), static_cast<int>(memory.GetLength()));
  recorder->FinishTag();
  OutputDodidovCSMTag(recorder, text, c->id);
  ReportText(c, text, start);
  return c->id;
}

int CMovieContext::DefineEditText(MCharacter* c, CPicText* text) {
  const uint32_t tflags = text->editFlags;
  const bool editable = Editable(text);
  const bool input = editable && !(tflags & CPicText::kReadOnly);
  const bool staticAsDynamic = !editable && text->OutputDynamicTextForSWF(swfVersion, actionScriptVersion);
  bool html = false;
  CString content;
  // A field of only its final return starts empty, in either form.
  const bool noCharacters = text->nGlyphs <= 1;
  if (swfVersion >= 5 && text->UseHTMLTextForSWF(swfVersion)) {
    bool subSuper = false;
    text->GetHtmlText(content, false, false, true, false, false, subSuper);
    if (subSuper && !stageTextMode)
      htmlSubSuperWarning = true;
    html = true;
    if (noCharacters)
      content.Empty();
  } else {
    text->GetText(content, false, 0);
    if (swfVersion < 5 && editable && (tflags & CPicText::kRenderAsHTML))
      DoShowWarningString(this, 30, nullptr, c->source, CString());
  }
  bool hasAlpha = false;
  int maxGlyph = 0, maxAdvance = 0;
  DefineFontsForText(c, true, hasAlpha, maxGlyph, maxAdvance);
  c->id = swfBuilder->NextId();

  SRECT bounds;
  text->GetExtent(&bounds);
  const CTextStyle* first = text->nGlyphs > 0 ? &text->StyleOf(0) : (text->styles.empty() ? nullptr : &text->styles[0]);
  if (!editable) {
    const int w = bounds.xmax - bounds.xmin, h = bounds.ymax - bounds.ymin;
    const int alignment = first ? first->alignment : 0;
    if (alignment == 2) {
      bounds.xmin -= w / 32 + 20;
      bounds.xmax += w / 32 + 20;
    } else if (alignment == 1) {
      bounds.xmin -= w / 16 + 40;
    } else {
      bounds.xmax += w / 16 + 40;
    }
    bounds.ymax += h / 16 + 40;
    if (text->nGlyphs > 0 && text->StyleOf(text->nGlyphs - 1).lineSpacing > 0)
      bounds.ymax += text->StyleOf(text->nGlyphs - 1).lineSpacing;
  }
  const int start = recorder->GetPos();
  recorder->StartTag(37, 1);
  recorder->PutWord(static_cast<unsigned short>(c->id));
  recorder->PutRect(&bounds);
  if (input && !IsFeatureSupported(kFeatureInputText))
    DoShowWarningString(this, 39, nullptr, c->source, CString());

  CTextStyle fallback;
  CTextStyle* style = text->nGlyphs > 0 ? &text->styles[size_t(text->glyphs[0].styleIndex)]
                                        : (text->styles.empty() ? &fallback : &text->styles[0]);
  MFont* font = FindMFontClassic(style, false, false);
  const bool device = (tflags & CPicText::kDeviceFonts) || style->IsGenericDeviceFont();
  uint32_t s = 0;
  bool outlines = false;
  if (editable) {
    s = tflags;
    if (stageTextMode)
      s |= CPicText::kNotSelectable;
    if (input)
      s &= ~uint32_t(CPicText::kNotSelectable);
    outlines = !device && !font->m_codes.empty();
  } else if (tflags & CPicText::kSelectableStatic) {
    s = device ? 0x12 : 0x32;
  } else if (html) {
    s = staticAsDynamic ? 0x92 : 0x9A;
    if (!(tflags & CPicText::kDeviceFonts) && !text->ContainsOnlyGenericFonts())
      s |= 0x20;
  } else {
    s = 0x92;
  }
  const bool imported = !stageTextMode && font->m_linkage && font->m_linkage->IsImported();
  const bool byClass = imported && swfVersion >= 9 && actionScriptVersion == 3;
  if (!editable && swfVersion >= 8 && !device && !font->m_codes.empty())
    outlines = true;
  unsigned flags = 0;
  if (!byClass)
    flags |= 0x0001;
  if (text->maxLength != 0)
    flags |= 0x0002;
  flags |= 0x0004;
  if (s & 0x2)
    flags |= 0x0008;
  if (s & 0x4)
    flags |= 0x0010;
  if (s & 0x10)
    flags |= 0x0020;
  if (s & 0x8)
    flags |= 0x0040;
  if (!content.IsEmpty())
    flags |= 0x0080;
  if (outlines || (s & 0x20) || (s & 0x100) || imported)
    flags |= 0x0100;
  if (html)
    flags |= 0x0200;
  if (swfVersion >= 8 && !editable)
    flags |= 0x0400;
  if (s & 0x40)
    flags |= 0x0800;
  if (s & 0x80)
    flags |= 0x1000;
  flags |= 0x2000;
  if (byClass)
    flags |= 0x8000;
  recorder->PutByte(static_cast<unsigned char>(flags & 0xFF));
  recorder->PutByte(static_cast<unsigned char>(flags >> 8));
  if (byClass)
    recorder->PutString(font->m_linkage->GetClassname().GetString());
  else
    recorder->PutWord(static_cast<unsigned short>(std::max(font->m_id, 0)));
  recorder->PutWord(style->size);
  SRGB color = style->color;
  recorder->PutColor(color, 1);
  if (flags & 0x0002)
    recorder->PutWord(text->maxLength);
  recorder->PutByte(style->alignment);
  recorder->PutWord(static_cast<unsigned short>(style->leftMargin));
  recorder->PutWord(static_cast<unsigned short>(style->rightMargin));
  recorder->PutWord(static_cast<unsigned short>(style->indent));
  recorder->PutWord(static_cast<unsigned short>(style->lineSpacing));
  CString variable = editable ? text->variable : CString();
  if (swfVersion >= 9 && actionScriptVersion == 3 && !variable.IsEmpty()) {
    CString line = text->instanceName.IsEmpty()
                       ? CString(u"WARNING: Text field variable names are not supported in ActionScript 3.0. The "
                                 u"variable '") +
                             variable + u"' used for an unnamed text field will not be exported.\n"
                       : CString(u"WARNING: Text field variable names are not supported in ActionScript 3.0. The "
                                 u"variable '") +
                             variable + u"' used for the text field '" + text->instanceName +
                             u"' will not be exported.\n";
    BringOutputToFront();
    kestoprocore::trace::TraceHost::Get().AppendString(line.Str());
    variable = CString();
  }
  recorder->PutString(variable.GetString());
  if (flags & 0x0080)
    recorder->PutString(content.GetString());
  recorder->FinishTag();
  OutputDodidovCSMTag(recorder, text, c->id);
  ReportText(c, text, start);
  return c->id;
}
