// Export fonts: the codes each font gathers, the fonts of text styles, and
// the font tags written from the font engine's outlines.
#include "SWFExport/ExportFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Dodidov/FontThickness.h"
#include "Dodidov/VArovezu.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/GlyphOutline.h"
#include "Geometry/Curve.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicText.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/EmbedRanges.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "SWFExport/ShapeWrite.h"
#include "SWFExport/SwfTagCache.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "Utility/CSMemFile.h"
#include "Utility/Hashing.h"
#include "Utility/Language.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "playerengine/CharMetrics.h"

// Gathers the characters each font must carry and writes the font tags for them. The FindMFont
// methods find or create a font in the context's linked list, and the embedding methods then feed
// it codes, with a bit map rejecting duplicates. A Define method later adds any last codes, takes
// over an imported or exported id if there is one, and otherwise writes outlines, names and export
// tags. The font's id carries its state: 0 while still gathering, -1 when no tag was made,
// positive once defined. Glyph indices follow the code list, so texts can rely on them only once
// the list is final.
bool GlyphAllocationMap::AddGlyph(uint16_t code) {
  // The upper bits choose a 32-bit word and the low five a bit in it: code 65 is bit 1 of word 2.
  uint32_t& word = bits[code >> 5];
  const uint32_t bit = 1u << (code & 31);
  if (word & bit)
    return false;
  word |= bit;
  ++count;
  // The cached hash describes the old set and must go whenever a bit changes.
  hash.reset();
  return true;
}

// Computed on first use and kept until a new code arrives. It covers the whole bit array, so the
// order in which codes were added makes no difference.
CString GlyphAllocationMap::CalcGlyphsHash() const {
  if (!hash)
    hash = SketchUtilities::MD5HashData(reinterpret_cast<const unsigned char*>(bits), sizeof bits);
  return *hash;
}

void GlyphAllocationMap::AddGlyphRange(uint16_t first, uint16_t last) {
  // The counter is wider than the codes: a 16-bit one would wrap after 0xFFFF and the loop would
  // not end for a range reaching that far.
  for (uint32_t c = first; c <= last; ++c)
    AddGlyph(static_cast<uint16_t>(c));
}

// The text's own size moves to bitmapSize and the metric size, and the style's size becomes the em
// square. The FindMFont methods replace 1024 afterwards where another em is wanted.
MFont::MFont(const CTextStyle& style) : m_style(style), m_glyphMap(std::make_unique<GlyphAllocationMap>()) {
  m_style.bitmapSize = static_cast<int16_t>(style.size);
  m_metricSize = style.size;
  m_style.size = 1024;
  m_codes.reserve(64);
}

MFont::~MFont() = default;

// Appends codes in the order they are first met, up to the limit. Once the map has been released
// nothing more is added. The result is the number of codes, not the index of this one.
int MFont::AddGlyph(uint16_t code) {
  if (m_glyphMap && m_glyphMap->AddGlyph(code) && m_codes.size() < static_cast<size_t>(kMaxCodes))
    m_codes.push_back(code);
  return static_cast<int>(m_codes.size());
}

void MFont::AddFormGlyph(uint16_t code, uint32_t glyph) {
  // Glyph 0 means that no particular form was chosen, and a font with an id takes no more forms.
  if (glyph == 0 || m_id != 0)
    return;
  const std::pair<uint16_t, uint32_t> form{code, glyph};
  // Codes and forms share one limit, since both become entries of the same glyph table.
  if (std::find(m_forms.begin(), m_forms.end(), form) == m_forms.end() &&
      m_codes.size() + m_forms.size() < static_cast<size_t>(kMaxCodes))
    m_forms.push_back(form);
}

int MFont::FormGlyphIndexOf(uint16_t code, uint32_t glyph, int playerVersion) const {
  if (glyph != 0 && m_formsWritten) {
    const auto it = std::find(m_forms.begin(), m_forms.end(), std::pair<uint16_t, uint32_t>{code, glyph});
    // Forms stand behind all codes: with 10 codes, the third form has index 12. Until forms are
    // written, or for an unlisted form, the code's own glyph is used instead.
    if (it != m_forms.end())
      return static_cast<int>(m_codes.size() + size_t(it - m_forms.begin()));
  }
  return GlyphIndexOf(code, playerVersion);
}

void MFont::AddGlyphs(const char16_t* text) {
  for (; text && *text; ++text)
    AddGlyph(*text);
}

// Adds both halves of a surrogate pair or neither. The bit map is bypassed, because characters
// often share a high half and the map would drop its second copy. The halves stay neighbours as
// long as the list is not sorted, and DefineFont4 does not sort it.
void MFont::AddGlyphPair(uint16_t high, uint16_t low) {
  const uint32_t key = (uint32_t(high) << 16) | low;
  if (m_pairs.count(key))
    return;
  if (m_codes.size() + 2 <= static_cast<size_t>(kMaxCodes)) {
    m_codes.push_back(high);
    m_codes.push_back(low);
  }
  m_pairs[key] = true;
}

bool MFont::HasWideCodes(int playerVersion) const {
  // From player 6 on the codes are written as 16 bits whatever their values.
  if (playerVersion > 5)
    return true;
  return std::any_of(m_codes.begin(), m_codes.end(), [](uint16_t c) { return c > 255; });
}

int gcompareUTF16(const void* a, const void* b) {
  return int(*static_cast<const uint16_t*>(a)) - int(*static_cast<const uint16_t*>(b));
}

// Players before 6 get multibyte codes in the font tables, so their order is by that form. The
// search in GlyphIndexOf must use the same comparison as the sort.
int gcompare(const void* a, const void* b) {
  const uint16_t ca = *static_cast<const uint16_t*>(a), cb = *static_cast<const uint16_t*>(b);
  const uint16_t x = UTFMap::WideWordToMBWord(-1, ca, false);
  const uint16_t y = UTFMap::WideWordToMBWord(-1, cb, false);
  // Characters of one multibyte form (all those outside the code page are
  // 0) follow their own codes, so that each finds its own entry.
  return x != y ? int(x) - int(y) : int(ca) - int(cb);
}

// Must run after the last code is added and before any index is handed out, as it moves the
// entries. GlyphIndexOf needs the same player version to search the result.
void MFont::Sort(int playerVersion) {
  if (!m_codes.empty())
    std::qsort(m_codes.data(), m_codes.size(), sizeof(uint16_t), playerVersion < 6 ? gcompare : gcompareUTF16);
  m_sorted = true;
}

void MFont::AddFontDataToEntry(SizeReportEntry& entry) const {
  CString name = UseChainedFontForStyle(&m_style) ? m_style.GetChainName() : m_style.GetFontName();
  if (m_style.bold)
    name += CString(u" ") + CString(LoadLocalizedText("$$$/IDS_TEXT_INFO_BOLD=Bold"));
  if (m_style.italic)
    name += CString(u" ") + CString(LoadLocalizedText("$$$/IDS_TEXT_INFO_ITALIC=Italic"));
  if (m_style.aliasText && m_style.bitmapSize != -1) {
    CString points;
    // Sizes are in twips, so a bitmap size of 240 is shown as 12 pts.
    points.Format("%i", m_style.bitmapSize / 20);
    name += CString(u" ") + points + u" pts";
  }
  entry.m_name += name;
  // Control codes up to 31 are left out of the character list in the report.
  for (uint16_t code : m_codes)
    if (code > 31)
      entry.m_detail += static_cast<char16_t>(code);
  entry.m_bytes = m_tagSize;
}

int MFont::GlyphIndexOf(uint16_t code, int playerVersion) const {
  // Binary search is used only on a sorted list of more than four codes; otherwise a plain scan
  // finds the code in any order. A code that is not in the list gives 0, which is also the index
  // of the first entry.
  if (m_sorted && m_codes.size() > 4) {
    auto* compare = playerVersion < 6 ? gcompare : gcompareUTF16;
    const void* hit = std::bsearch(&code, m_codes.data(), m_codes.size(), sizeof(uint16_t), compare);
    return hit ? static_cast<int>(static_cast<const uint16_t*>(hit) - m_codes.data()) : 0;
  }
  for (size_t i = 0; i < m_codes.size(); ++i)
    if (m_codes[i] == code)
      return static_cast<int>(i);
  return 0;
}

std::string FontTagName(const CString& name) {
  std::string utf8 = name.ToUtf8();
  // The tags store the length in one byte and count the closing zero, so 254 bytes of text is the
  // most that fits.
  if (utf8.size() <= 254)
    return utf8;
  size_t cut = 254;
  // Back to the start of a character: continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
    --cut;
  utf8.resize(cut);
  return utf8;
}

namespace exportfont {

// Glyph outlines into one shape record: every curve an edge with fill
// style 0 set to the glyph's one fill.
class CWriteGlyph : public CGlyphOutline {
 public:
  void AddCurve(CURVE* curve) override {
    // A writer is attached only while one glyph is being drawn; curves arriving at other times are
    // dropped.
    if (!writer)
      return;
    CURVE c = *curve;
    writer->PutCurveStyle(&c, 0, 1, 0);
  }
  EdgeWriter* writer = nullptr;
};

// The font of a style in the shared measuring object; false without one.
bool SelectMetrics(const CTextStyle& style, int size) {
  CharMetrics& metrics = CPicText::SharedCharMetrics();
  const CString name = style.GetRealFontName(true, true, false);
  return metrics.SetFontName(name.GetString(), size, style.bold ? 700 : 400, style.italic != 0,
                             style.NeedsVerticalLayout(), 0);
}

}  // namespace exportfont

using exportfont::CWriteGlyph;


namespace exportfont {

// The style an export font is made from: the real font name (missing-font
// mapping and chained fonts resolved) with the given chained-font key and
// its character set, real bold and italic folded in.
CTextStyle ExportStyle(const CTextStyle& style, bool generic) {
  CTextStyle copy = style;
  // A generic device font keeps its name unresolved.
  if (!generic) {
    const CString real = style.GetRealFontName(false, false, true);
    copy.StyleSetFont(real);
    // Set again after the font change, so that the copy has the key of the given style whatever
    // StyleSetFont does to it.
    copy.chainFontKey = style.chainFontKey;
    copy.charSet = CTextStyle::GetCharSetFromFontName(real);
  }
  if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance(); fonts && fonts->IsInstalled()) {
    // Only bold and italic are wanted from the call, so the font key is put back afterwards.
    const uint32_t key = copy.fontKey;
    fonts->GetBoldItalicIntoStyle(copy);
    copy.fontKey = key;
  }
  return copy;
}

}  // namespace exportfont

// Finds the font that a text style exports to, creating it on the first request. The device
// argument only marks a new font; it takes no part in the match.
MFont* CMovieContext::FindMFontClassic(CTextStyle* style, bool device, bool warn) {
  if (!style)
    return nullptr;
  if (!style->document)
    style->document = document;
  const bool generic = style->IsGenericDeviceFont();
  if (generic)
    device = true;
  CString sharedName;
  FontaroFontManagerBase* manager = FontaroFontManagerBase::PeekInstance();
  const bool shared = !generic && manager && manager->IsInstalled() && manager->IsSharedFont(style->fontKey, sharedName);
  CTextStyle copy = exportfont::ExportStyle(*style, generic);
  // From player 8 on the em square is 20 times finer: 20480 = 1024 * 20.
  const int em = swfVersion < 8 ? 1024 : 20480;
  const CString name = copy.GetFontName();
  // The upright ideographs of a column take a font of their own: its
  // entries hang from the middle of the top of their cells, where every
  // other glyph's stand on its baseline.
  MFont* found = nullptr;
  // Fonts match on everything that changes their outlines or names. Size counts only for aliased
  // text, since other text scales one set of outlines to any size.
  for (MFont* f = fonts; f && !found; f = f->m_next)
    if (f->EmSquare() == em && !f->m_isDefineFont4 && f->m_style.bold == copy.bold &&
        f->m_style.italic == copy.italic && f->m_style.aliasText == copy.aliasText &&
        f->m_style.charSet == copy.charSet && f->m_style.GetFontName() == name &&
        f->m_style.NeedsVerticalLayout() == copy.NeedsVerticalLayout() &&
        (!copy.aliasText || f->m_style.bitmapSize == static_cast<int16_t>(copy.size)))
      found = f;
  MFont* font = found;
  if (!font) {
    font = new MFont(copy);
    font->m_style.size = static_cast<uint16_t>(em);
    font->m_device = device;
    font->m_next = fonts;
    fonts = font;
  }
  // A font library item's embedding settings come with its font.
  if (shared) {
    AddSharedFontEmbedCharsToMFont(font, nullptr, sharedName);
  } else if (CFontElem* item = generic ? nullptr : CFontElem::MatchesFontElem(style->document, copy.fontKey)) {
    AddSharedFontEmbedCharsToMFont(font, item, name);
  } else if (!found && warn && !generic && !font->m_style.HaveChainFont()) {
    needToEmbedWarning = true;
  }
  return font;
}

// Finds or creates the font of a library item. A DefineFont4 item keeps the em of 1024 in every
// player version.
MFont* CMovieContext::FindMFontSymbol(CFontElem* item) {
  if (!item)
    return nullptr;
  const bool df4 = item->IsDefineFont4Symbol();
  CTextStyle* style = item->GetTextStyle();
  if (!style->document)
    style->document = document;
  CTextStyle copy = exportfont::ExportStyle(*style, false);
  const int em = df4 || swfVersion < 8 ? 1024 : 20480;
  MFont* font = SwfTagCache::FindMFont(&copy, em, false, df4, fonts);
  if (!font) {
    font = new MFont(copy);
    font->m_style.size = static_cast<uint16_t>(em);
    font->m_isDefineFont4 = df4;
    font->m_next = fonts;
    fonts = font;
    AddSharedFontEmbedCharsToMFont(font, item, item->GetName());
  } else if (font->m_glyphMap) {
    AddSharedFontEmbedCharsToMFont(font, item, item->GetName());
  }
  return font;
}

void CMovieContext::AddSharedFontEmbedCharsToMFont(MFont* font, CFontElem* item, const CString& fontName) {
  // A font with an id has been dealt with, and codes added now would not match its tag.
  if (stageTextMode || !font || font->m_id != 0)
    return;
  if (!item)
    item = CFontElem::FindFontElem(document, fontName);
  if (!item)
    return;
  // Ranges can be long, so each pair of item and font is expanded once. The item's single
  // characters are added on every call, and the map drops the repeats.
  if (!item->GetEmbedRanges().IsEmpty() && embedElemPerFont.insert({item, font}).second)
    CollectEmbeddedRanges(font, item->GetEmbedRanges());
  if (!item->GetIncludedCharacters().IsEmpty())
    font->AddGlyphs(item->GetIncludedCharacters().GetString());
}

// The sources add up, and characters that appear in several of them are stored once. The upper,
// lower and punctuation sets bring a space with them; the numerals do not.
void CMovieContext::AddGlyphRangesFromText(CPicText* text, MFont* font, unsigned int flags) {
  if (!text || !font)
    return;
  if (!text->GetUniGlyphRanges().IsEmpty())
    CollectEmbeddedRanges(font, text->GetUniGlyphRanges());
  if (flags & CPicText::kEmbedUpper)
    font->AddGlyphs(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ");
  if (flags & CPicText::kEmbedLower)
    font->AddGlyphs(u"abcdefghijklmnopqrstuvwxyz ");
  if (flags & CPicText::kEmbedNumerals)
    font->AddGlyphs(u"0123456789");
  if (flags & CPicText::kEmbedPunctuation)
    font->AddGlyphs(u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ");
  if (flags & CPicText::kHasIncludedChars)
    font->AddGlyphs(text->includedChars.GetString());
}

// Expands a list of range ids into codes, keeping only those the font's face has. Unknown ids are
// skipped, and nothing is added if the face cannot be selected.
void CMovieContext::CollectEmbeddedRanges(MFont* font, const CString& rangeIds) {
  const int n = EmbedRanges::GetNumRanges(rangeIds);
  // The face is selected once; each code is then a look-up in it.
  const bool selected = n > 0 && exportfont::SelectMetrics(font->m_style, 1024);
  auto has = [&](uint32_t code) { return selected && CPicText::SharedCharMetrics().HasGlyph(code); };
  for (int i = 0; i < n; ++i) {
    const int id = EmbedRanges::GetRangeItem(rangeIds, i);
    const UniGlyphRange* range = UniGlyphEmbedManager::GetInstance()->FindByID(CString::FromUtf8(std::to_string(id)));
    if (!range)
      continue;
    for (const UniGlyphSubRange& sub : range->subRanges) {
      // A sub-range of one code is handled here, and only below 0x10000.
      if (sub.minimum >= sub.maximum) {
        if (sub.minimum == sub.maximum && sub.minimum < 0x10000 && has(static_cast<uint16_t>(sub.minimum)))
          font->AddGlyph(static_cast<uint16_t>(sub.minimum));
        continue;
      }
      for (uint32_t code = sub.minimum; code <= sub.maximum; ++code) {
        // Cancelling is checked once per 256 codes, which keeps long ranges responsive at little
        // cost.
        if ((code & 0xFF) == 0)
          CheckCancel();
        if (code < 0x10000) {
          if (has(static_cast<uint16_t>(code)))
            font->AddGlyph(static_cast<uint16_t>(code));
          continue;
        }
        // Other fonts hold 16-bit codes only. The codes ascend, so the rest of the sub-range is
        // out of reach too and the loop can end.
        if (!font->m_isDefineFont4)
          break;
        if (!has(code))
          continue;
        // Builds the UTF-16 pair: U+2A6D6 less 0x10000 is 0x1A6D6, whose upper bits 0x69 give
        // 0xD869 and whose low ten bits 0x2D6 give 0xDED6. The low half needs no subtraction,
        // since 0x10000 has no bits there.
        const uint16_t high = static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10));
        const uint16_t low = static_cast<uint16_t>(0xDC00 + (code & 0x3FF));
        font->AddGlyphPair(high, low);
      }
    }
  }
}

// Adds those of the codes 0 to 255 that the face has a glyph for.
void CMovieContext::CollectEmbeddedCharacters(MFont* font) {
  if (!font)
    return;
  const bool selected = exportfont::SelectMetrics(font->m_style, 1024);
  for (uint16_t code = 0; code < 256; ++code) {
    CheckCancel();
    if (selected && CPicText::SharedCharMetrics().HasGlyph(code))
      font->AddGlyph(code);
  }
}

void CMovieContext::WarnNeedToEmbed() {
  const CString key(LoadLocalizedText("$$$/FontEmbed/Warning=Font Embedding Warning"));
  const CString off =
      kestoprocore::KSPreferences::GetProfileString(u"Warning Dialog Windows", key.GetString(), u"FALSE");
  // The message appears while the preference is "FALSE" in any letter case, which is also its
  // default. Any other value turns it off.
  if (off.CompareNoCase(u"FALSE") != 0)
    return;
  BringOutputToFront();
  kestoprocore::trace::TraceHost::Get().AppendLine(
      LoadLocalizedText("$$$/MBuilder/FontEmbedNeeded=Fonts should be embedded for any text that may be edited at "
                        "runtime, other than text with the ^QUse Device Fonts^Q setting. Use the Text > Font "
                        "Embedding command to embed fonts."),
      true);
}

// Gives the id of a tag that already serves this font, or 0 when the caller must write one. An
// imported font gets its import tag here, except in stage text mode.
int CMovieContext::GetTagIfImportingOrAlreadyExported(MFont* font) {
  if (!font->m_linkage)
    return 0;
  if (!stageTextMode && font->m_linkage->IsImported())
    return GenerateImportTag(font->m_linkage);
  if (!font->m_linkage->IsExported())
    return 0;
  // Raised even if the name has not been exported yet. Callers that build a cache key or decide on
  // layout data must therefore call this first.
  font->m_forceLayout = true;
  // ActionScript 3 movies know the symbol by its class name, others by its linkage identifier.
  const CString name = swfVersion >= 9 && actionScriptVersion == 3 ? font->m_linkage->GetClassname()
                                                                   : font->m_linkage->GetIdentifier();
  auto it = exportedNames.find(name);
  return it != exportedNames.end() ? it->second : 0;
}

// Builds the flags byte of DefineFont2 and DefineFont3. The two encoding bits are set only before
// player 6, since later players read Unicode codes. Bit 0x08, for 32-bit offsets, is a first
// choice from the number of codes, and DefineFont2_3 can still raise it.
int CMovieContext::FontFlags(const MFont* font) const {
  const bool hasCodes = !font->m_codes.empty();
  int flags = 0;
  if (hasCodes && (font->m_embedAll || font->m_needsLayout))
    flags |= 0x80;
  if (swfVersion < 6)
    flags |= font->m_style.charSet == 128 ? 0x40 : 0x10;
  if (swfVersion >= 7 && font->m_style.aliasText && hasCodes)
    flags |= 0x20;
  if (font->m_codes.size() > 255)
    flags |= 0x08;
  if (font->HasWideCodes(swfVersion))
    flags |= 0x04;
  if (font->m_style.italic)
    flags |= 0x02;
  if (font->m_style.bold)
    flags |= 0x01;
  return flags;
}

namespace {

// Notes the size of a font's encoded tags and files them in the publish
// cache; a spill file that cannot be written costs only the later copy.
void FileFontTags(SwfTagCache* cache, MFont* font, unsigned short flags, bool defineFont4, CSMemFile& memory,
                  const SwfTagCache::FontEntry::TagIdPos& idPos) {
  // Noted before the cache is looked at, as the size report needs it with or without one.
  font->m_tagSize = static_cast<int>(memory.GetLength());
  if (!cache)
    return;
  try {
    cache->AddFontEntryForMFont(font, flags, defineFont4, memory.GetBuffer(),
                                static_cast<unsigned int>(memory.GetLength()), idPos);
  } catch (const std::exception&) {
  }
}

}  // namespace

// Writes a font as DefineFont2 or DefineFont3 with its alignment zones and name. The tags are
// built in memory first, so that an attempt can be abandoned and the finished bytes can be cached.
void CMovieContext::DefineFont2_3(MFont* font, bool allowEmpty) {
  if (!font || font->m_id != 0 || !recorder)
    return;
  // Releases the map on every way out, which also closes the font to new codes. It must not go
  // earlier, because the cache key and the kerning filter still need it.
  struct FreeMap {
    MFont* f;
    ~FreeMap() { f->m_glyphMap.reset(); }
  } freeMap{font};
  // An exported font item that names no characters takes the face's
  // 8-bit ones.
  if (font->m_codes.empty() && !stageTextMode && font->m_linkage && font->m_linkage->IsExported())
    CollectEmbeddedCharacters(font);
  if (font->m_codes.empty() && !allowEmpty) {
    // Marks the font as dealt with although it has no tag, so later calls return at once.
    font->m_id = -1;
    return;
  }
  // A font with a space also gets the no-break space, 160. It must be added before the sort, or it
  // would sit out of order and the search could miss it.
  if (font->m_glyphMap && font->m_glyphMap->FindGlyph(32))
    font->AddGlyph(160);
  font->Sort(swfVersion);
  if (const int id = GetTagIfImportingOrAlreadyExported(font); id > 0) {
    font->m_id = id;
    return;
  }
  int flags = FontFlags(font);
  const int language = swfVersion >= 6 ? UTFMap::GetLanguageEnum(font->m_style.charSet) : 0;
  // The cache key: the flags byte and the language code above it, and in
  // the top bits what else shapes the tags: the name tag preference, the
  // name form from player 9 and a forced layout.
  const bool withName =
      kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"IncludeDefineFontName", 1) != 0;
  // For player 9 with flags 0x84, language 1, the name tag on and no forced layout, the key is
  // 0x84 | 0x100 | 0x2000 | 0x4000 = 0x6184.
  const unsigned short cacheFlags =
      static_cast<unsigned short>(flags | ((language & 0x1F) << 8) | (withName ? 0x2000 : 0) |
                                  (swfVersion >= 9 ? 0x4000 : 0) | (font->m_forceLayout ? 0x8000 : 0));
  const uint16_t id = swfBuilder->NextId();
  font->m_id = id;
  // A font encoded by an earlier publish of this run is copied with the new
  // id; an entry that cannot be read back whole is encoded again.
  // A font with form glyphs is not keyed by its codes alone: not cached.
  SwfTagCache* cache = font->m_forms.empty() ? SwfTagCache::Get() : nullptr;
  if (cache) {
    if (SwfTagCache::EntryPtr entry = cache->FindFontEntryForMFont(font, cacheFlags, false)) {
      if (entry->WriteTagDataToRecorder(recorder, cache, id)) {
        font->m_tagSize = static_cast<int>(entry->GetDataLen());
        WriteExportTag(font);
        return;
      }
      cache->Discard(entry);
    }
  }
  SwfTagCache::FontEntry::TagIdPos idPos;
  const size_t count = font->m_codes.size() + font->m_forms.size();
  // Set only when outlines are encoded here, so that form indices are not given out for tags
  // without forms.
  font->m_formsWritten = !font->m_forms.empty();
  const bool hasCodes = count > 0;

  // The outline style: only synthetic emboldening or slanting remains.
  CTextStyle outline = font->m_style;
  outline.bold = 0;
  outline.italic = 0;
  if (FontaroFontManagerBase* fm = FontaroFontManagerBase::PeekInstance(); fm && fm->IsInstalled()) {
    fm->GetBoldItalicIntoStyle(outline);
    outline.fontKey = font->m_style.fontKey;
  }
  // The face's own bold and italic were just read into a cleared style. Comparing them with what
  // the style asks for leaves the part to be synthesised: bold text in a bold face gives 0, in a
  // regular face 1.
  outline.bold = static_cast<uint8_t>((font->m_style.bold != 0) != (outline.bold != 0));
  outline.italic = static_cast<uint8_t>((font->m_style.italic != 0) != (outline.italic != 0));
  outline.size = font->m_style.size;
  outline.aliasText = 0;

  CSMemFile memory;
  ScriptRecorder tags;
  tags.Attach(&memory);
  tags.version = recorder->version;
  tags.outlineOnly = false;
  // Tag 48 is DefineFont2 and tag 75 is DefineFont3.
  const int code = swfVersion < 8 ? 48 : 75;
  std::string name = FontTagName(font->m_style.GetEffectiveFontName(swfVersion >= 9));
  if (hasCodes) {
    CString decorated = CString::FromUtf8(name);
    font->m_style.DecorateFontName(decorated);
    // Decorating can lengthen the name, so it is cut to the limit again.
    name = FontTagName(decorated);
  }

  CWriteGlyph glyph;
  glyph.SetStyle(&outline);
  // Runs once, or a second time when 16-bit offsets are too small. The second pass has the wide
  // flag set, so it cannot overflow in the same way.
  for (;;) {
    tags.StartTag(code, 1);
    idPos.fontTagPos = tags.GetPos();
    tags.PutWord(id);
    tags.PutByte(static_cast<unsigned char>(flags));
    tags.PutByte(static_cast<unsigned char>(language));
    tags.PutByte(static_cast<unsigned char>(name.size() + 1));
    tags.PutData(name.c_str(), static_cast<int>(name.size() + 1));
    tags.PutWord(static_cast<unsigned short>(count));
    // An empty font ends after the zero glyph count, with neither tables nor layout.
    if (!hasCodes)
      break;
    const bool wide = flags & 0x08;
    const int entry = wide ? 4 : 2;
    const int tableStart = tags.GetPos();
    // One offset more than there are glyphs: the last one points to the code table behind the
    // outlines. Zeros hold the place until the real values are known.
    std::vector<int> offsets(count + 1);
    for (size_t i = 0; i <= count; ++i)
      wide ? tags.PutDWord(0) : tags.PutWord(0);
    (void)entry;
    bool overflow = false;
    for (size_t i = 0; i < count; ++i) {
      offsets[i] = tags.GetPos() - tableStart;
      // Stops at the first offset that does not fit, as the outlines have to be written again
      // anyway.
      if (!wide && offsets[i] > 65535) {
        overflow = true;
        break;
      }
      if (count > 256 && (i & 63) == 0)
        CheckCancel();
      glyph.context.vertical = font->m_style.NeedsVerticalLayout();
      EdgeWriter writer(&tags, 1, 0);
      glyph.writer = &writer;
      glyph.fontGlyph = font->FontGlyphAt(i);
      if (!glyph.GetOutline(font->CodeAt(i)))
        outlineFailed = true;
      glyph.fontGlyph = 0;
      glyph.writer = nullptr;
      // Each outline ends on a whole byte, because the offsets count bytes.
      writer.Finish(0);
      tags.FlushBits();
    }
    offsets[count] = tags.GetPos() - tableStart;
    // The offset of the code table can overflow even when those of all the glyphs fit.
    if (!overflow && !wide && offsets[count] > 65535)
      overflow = true;
    if (overflow) {
      // Restart the tag with 32-bit offsets.
      tags.AbandonTag();
      // The cache key was built before this and stays unchanged. The next publish cannot foresee
      // the overflow and looks the font up by the same key.
      flags |= 0x08;
      continue;
    }
    const int end = tags.GetPos();
    // Goes back to fill in the offset table, then returns to the end of the outlines.
    tags.SetPos(tableStart);
    for (size_t i = 0; i <= count; ++i)
      wide ? tags.PutDWord(static_cast<unsigned>(offsets[i])) : tags.PutWord(static_cast<unsigned short>(offsets[i]));
    tags.SetPos(end);
    const bool wideCodes = flags & 0x04;
    // The codes must follow the order of the outlines, since both are read by the same index.
    // Players before 6 get the multibyte form.
    for (size_t i = 0; i < count; ++i) {
      const uint16_t c = font->CodeAt(i);
      if (wideCodes)
        tags.PutWord(swfVersion < 6 ? UTFMap::WideWordToMBWord(-1, c, false) : c);
      else
        tags.PutByte(static_cast<unsigned char>(c));
    }
    if ((flags & 0x80) || font->m_forceLayout) {
      const int scale = font->EmSquare();
      // Kerning is read at an em of 1024 and brought up to the font's em: at 20480 an amount of
      // -30 becomes -600.
      const int d = scale == 20480 ? 20 : 1;
      CTextStyle metric = font->m_style;
      exportfont::SelectMetrics(metric, scale);
      CharMetrics& metrics = CPicText::SharedCharMetrics();
      // The metrics are fractions of the em square: an ascent of 0.9 at 20480 is written as 18432.
      tags.PutWord(static_cast<unsigned short>(std::lround(metrics.GetAscent() * scale)));
      tags.PutWord(static_cast<unsigned short>(std::lround(metrics.GetDescent() * scale)));
      tags.PutWord(0);  // leading
      for (size_t i = 0; i < count; ++i) {
        const char16_t chars[2] = {static_cast<char16_t>(font->CodeAt(i)), 0};
        tags.PutWord(static_cast<unsigned short>(static_cast<int>(metrics.GetTextWidth(chars, false) * scale)));
      }
      // The format wants a bounds rectangle for every glyph, so an empty one is written for each.
      for (size_t i = 0; i < count; ++i) {
        const SRECT empty{0, 0, 0, 0};
        tags.PutRect(&empty);
      }
      KERNINGPAIR* pairs = nullptr;
      int pairCount = 0;
      if (swfVersion >= 8 || (font->m_style.autoKern && !font->m_style.aliasText))
        CPicText::GetKernTable(&font->m_style, 1024, pairs, pairCount);
      std::unique_ptr<KERNINGPAIR[]> ownedPairs(pairs);
      // The count comes before the pairs, so the kept ones are counted first. Both loops must
      // apply the same test, or the reader would take the following bytes for pairs. A pair is
      // kept when the font has both of its characters.
      int kept = 0;
      for (int k = 0; k < pairCount; ++k)
        kept += font->m_glyphMap && font->m_glyphMap->FindGlyph(pairs[k].wFirst) &&
                font->m_glyphMap->FindGlyph(pairs[k].wSecond);
      tags.PutWord(static_cast<unsigned short>(kept));
      for (int k = 0; k < pairCount; ++k) {
        if (!(font->m_glyphMap && font->m_glyphMap->FindGlyph(pairs[k].wFirst) &&
              font->m_glyphMap->FindGlyph(pairs[k].wSecond)))
          continue;
        if (wideCodes) {
          tags.PutWord(pairs[k].wFirst);
          tags.PutWord(pairs[k].wSecond);
        } else {
          tags.PutByte(static_cast<unsigned char>(pairs[k].wFirst));
          tags.PutByte(static_cast<unsigned char>(pairs[k].wSecond));
        }
        tags.PutWord(static_cast<unsigned short>(pairs[k].iKernAmount * d));
      }
    }
    break;
  }
  tags.FinishTag();

  if (swfVersion >= 8) {
    tags.StartTag(73, 1);
    // Remembers where this tag repeats the font id, since a later copy from the cache needs the
    // new id there as well.
    idPos.alignZonesPos = tags.GetPos();
    tags.PutWord(id);
    const int thickness = CFontThickness::GetThickness(&font->m_style);
    // The thickness hint fills the top two bits: 2 gives 0x80, any other non-zero value 0x40, and
    // 0 stays 0.
    tags.PutByte(static_cast<unsigned char>((thickness == 2 ? 2 : thickness != 0 ? 1 : 0) << 6));
    // Each glyph's alignment zones from the distance-field renderer: the
    // packed position and size words and the low byte of the flags. A form
    // written after the codes has the zones of its own outline.
    VArovezu& renderer = VArovezu::GetInstance();
    CTextStyle zoneStyle = font->m_style;
    for (size_t i = 0; i < count; ++i) {
      renderer.SetStyle(&zoneStyle);
      unsigned positions = 0, sizes = 0;
      const unsigned zoneFlags = renderer.GetZones(font->CodeAt(i), positions, sizes, font->FontGlyphAt(i));
      tags.PutByte(2);
      tags.PutDWord(positions);
      tags.PutDWord(sizes);
      tags.PutByte(static_cast<unsigned char>(zoneFlags & 0xFF));
    }
    tags.FinishTag();
  }
  // The name tag is optional, so its position is noted only if something was written. The long
  // header takes 6 bytes: a two-byte code and a four-byte length.
  const int beforeName = tags.GetPos();
  DefineFontName(font, &tags);
  if (tags.GetPos() > beforeName)
    idPos.fontNamePos = beforeName + 6;  // behind the long tag header
  tags.Flush();
  FileFontTags(cache, font, cacheFlags, false, memory, idPos);
  recorder->PutData(memory.GetBuffer(), static_cast<int>(memory.GetLength()));
  WriteExportTag(font);
}

// Writes a font as DefineFont4, whose glyph data is a stream from the font engine instead of
// outlines drawn here. The codes are left unsorted, which keeps the halves of surrogate pairs
// together.
void CMovieContext::DefineFont4(MFont* font) {
  if (!font || font->m_id != 0 || !recorder)
    return;
  struct FreeMap {
    MFont* f;
    ~FreeMap() { f->m_glyphMap.reset(); }
  } freeMap{font};
  const bool hasCodes = !font->m_codes.empty();
  if (hasCodes && font->m_glyphMap && font->m_glyphMap->FindGlyph(32))
    font->AddGlyph(160);
  if (const int imported = GetTagIfImportingOrAlreadyExported(font); imported > 0) {
    font->m_id = imported;
    return;
  }
  bool bold = font->m_style.bold != 0, italic = font->m_style.italic != 0;
  FontaroFontManagerBase* fm = FontaroFontManagerBase::PeekInstance();
  if (fm && !fm->IsInstalled())
    fm = nullptr;
  CString baseName;
  if (fm)
    baseName = fm->GetBaseFontName(font->m_style.fontKey, bold, italic);
  if (baseName.IsEmpty())
    baseName = font->m_style.GetFontName();
  // Bit 0x04 says that font data follows; a font without codes has only its flags, id and name.
  const unsigned short flags =
      static_cast<unsigned short>((hasCodes ? 0x04 : 0) | (italic ? 0x02 : 0) | (bold ? 0x01 : 0));

  // Kept in a local until the font is sure to be written. If the engine refuses the font, the
  // number goes unused and the font ends with -1.
  const uint16_t id = swfBuilder->NextId();
  SwfTagCache* cache = SwfTagCache::Get();
  if (cache) {
    if (SwfTagCache::EntryPtr entry = cache->FindFontEntryForMFont(font, flags, true)) {
      if (entry->WriteTagDataToRecorder(recorder, cache, id)) {
        font->m_id = id;
        font->m_tagSize = static_cast<int>(entry->GetDataLen());
        WriteExportTag(font);
        return;
      }
      cache->Discard(entry);
    }
  }
  std::vector<uint8_t> data;
  if (hasCodes) {
    // Without an installed engine any font that has codes fails here. The message to the user is
    // left out in stage text mode, but the font is marked -1 in both cases.
    const std::string error =
        fm ? fm->StreamForLayout(font->m_style.fontKey, data, font->m_codes.data(), font->m_codes.size())
           : std::string("no font engine");
    if (!error.empty()) {
      if (!stageTextMode) {
        BringOutputToFront();
        const std::u16string name = font->m_style.GetEffectiveFontName(swfVersion >= 9).Str();
        const std::u16string* values[10] = {&name};
        kestoprocore::trace::TraceHost::Get().AppendLine(
            ReplacePlaceholders(LoadLocalizedText("$$$/DefineFont4/IncompatibleFont_S55=The font named @0 is not "
                                                  "compatible with Veldspar text. Veldspar text using this font "
                                                  "will not display properly."),
                                values),
            true);
      }
      font->m_id = -1;
      return;
    }
  }
  font->m_id = id;
  CSMemFile memory;
  ScriptRecorder tags;
  tags.Attach(&memory);
  tags.version = recorder->version;
  SwfTagCache::FontEntry::TagIdPos idPos;
  tags.StartTag(91, 1);
  idPos.fontTagPos = tags.GetPos();
  tags.PutWord(id);
  tags.PutByte(static_cast<unsigned char>(flags));
  tags.PutString(baseName.GetString());
  // Copied in pieces, as the font engine's stream is read.
  for (size_t at = 0; at < data.size(); at += 2048)
    tags.PutData(data.data() + at, static_cast<int>(std::min<size_t>(2048, data.size() - at)));
  tags.FinishTag();
  tags.Flush();
  FileFontTags(cache, font, flags, true, memory, idPos);
  recorder->PutData(memory.GetBuffer(), static_cast<int>(memory.GetLength()));
  WriteExportTag(font);
}

// Reports every font in the list, including those that got no tag. It belongs after the Define
// calls, which set the sizes.
void CMovieContext::ReportFonts() {
  for (MFont* f = fonts; f; f = f->m_next) {
    SizeReportEntry entry(5);
    f->AddFontDataToEntry(entry);
    entry.Submit();
  }
}

void CMovieContext::DefineFontName(const MFont* font, ScriptRecorder* to) {
  if (font->m_codes.empty() || kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"IncludeDefineFontName", 1) == 0)
    return;
  CString uiName, copyright;
  if (FontaroFontManagerBase* fm = FontaroFontManagerBase::PeekInstance(); fm && fm->IsInstalled()) {
    fm->LookupFontUIName(font->m_style, uiName);
    fm->LookupFontCopyright(font->m_style, copyright);
  }
  if (uiName.IsEmpty())
    uiName = font->m_style.GetFontName();
  to->StartTag(88, 1);
  to->PutWord(static_cast<unsigned short>(font->m_id));
  to->PutString(uiName.GetString());
  to->PutString(copyright.GetString());
  to->FinishTag();
}

void CMovieContext::WriteExportTag(MFont* font) {
  if (font->m_id <= 0)
    return;
  if (swfVersion >= 9 && actionScriptVersion == 3) {
    // The class is bound only while it has no character id, so the first font written for it keeps
    // it.
    if (FrameScriptMap* map = font->m_classMap; map && map->m_hasCompiledClass && map->m_characterId < 0) {
      map->m_characterId = font->m_id;
      if (timelineManager)
        timelineManager->AddSymbolClassMapping(font->m_id, map->m_className);
    }
  }
  if (font->m_linkage && font->m_linkage->IsExported())
    GenerateExportTag(font->m_linkage, font->m_id);
}

// Writes a font for the oldest format as DefineFont and DefineFontInfo, straight into the movie
// and without the cache.
void CMovieContext::DefineFont(MFont* font) {
  if (!font || font->m_id != 0 || !recorder)
    return;
  font->m_glyphMap.reset();
  if (font->m_codes.empty()) {
    font->m_id = -1;
    return;
  }
  font->Sort(swfVersion);
  if (const int id = GetTagIfImportingOrAlreadyExported(font); id > 0) {
    font->m_id = id;
    return;
  }
  const int start = recorder->GetPos();
  font->m_id = swfBuilder->NextId();
  CTextStyle outline = font->m_style;
  outline.aliasText = 0;
  // The glyphs texts chose in place of their codes' own follow the codes,
  // each listed with the code it stands for.
  const size_t count = font->m_codes.size() + font->m_forms.size();
  font->m_formsWritten = !font->m_forms.empty();
  recorder->StartTag(10, 1);
  recorder->PutWord(static_cast<unsigned short>(font->m_id));
  // The tag has no glyph count. Readers derive it from the first offset, which equals the table
  // size: 3 glyphs give an offset of 6. The table must therefore have exactly one word per glyph.
  const int tableStart = recorder->GetPos();
  for (size_t i = 0; i < count; ++i)
    recorder->PutWord(0);
  std::vector<int> offsets(count);
  bool tooBig = false;
  CWriteGlyph glyph;
  glyph.SetStyle(&outline);
  for (size_t i = 0; i < count; ++i) {
    offsets[i] = recorder->GetPos() - tableStart;
    if (offsets[i] > 65535) {
      // The offsets have only 16 bits here. A glyph that starts too far in shares the first
      // glyph's outline, which keeps the table complete, and the user is told once after the loop.
      offsets[i] = offsets[0];
      tooBig = true;
      continue;
    }
    CheckCancel();
    EdgeWriter writer(recorder, 1, 0);
    glyph.writer = &writer;
    glyph.fontGlyph = font->FontGlyphAt(i);
    if (!glyph.GetOutline(font->CodeAt(i)))
      outlineFailed = true;
    glyph.fontGlyph = 0;
    glyph.writer = nullptr;
    writer.Finish(0);
    recorder->FlushBits();
  }
  const int end = recorder->GetPos();
  recorder->SetPos(tableStart);
  for (int offset : offsets)
    recorder->PutWord(static_cast<unsigned short>(offset));
  recorder->SetPos(end);
  recorder->FinishTag();
  if (tooBig) {
    BringOutputToFront();
    kestoprocore::trace::TraceHost::Get().AppendString(
        (CString(u"There are too many different character outlines being used from the font ") +
         font->m_style.GetFontName() +
         u".\n\nEither use less characters from this font or convert the text to outlines.\n")
            .Str());
  }
  recorder->StartTag(13, 1);
  recorder->PutWord(static_cast<unsigned short>(font->m_id));
  const std::string name = FontTagName(font->m_style.GetFontName());
  recorder->PutByte(static_cast<unsigned char>(name.size() + 1));
  recorder->PutData(name.c_str(), static_cast<int>(name.size() + 1));
  bool wide = font->m_codes.back() >= 256;
  // Forms are not part of the sorted codes, so each one is checked.
  for (const auto& form : font->m_forms)
    wide = wide || form.first >= 256;
  // These bits are those of DefineFontInfo and stand in other places than the ones from FontFlags:
  // bold, for example, is 0x02 here and 0x01 there.
  int flags = 0;
  if (wide)
    flags |= 0x01;
  if (font->m_style.bold)
    flags |= 0x02;
  if (font->m_style.italic)
    flags |= 0x04;
  if (font->m_style.charSet == 0)
    flags |= 0x08;
  if (font->m_style.charSet == 128)
    flags |= 0x10;
  recorder->PutByte(static_cast<unsigned char>(flags));
  // One code per outline, in the same order; forms repeat the code they stand for.
  for (size_t i = 0; i < count; ++i) {
    const uint16_t c = font->CodeAt(i);
    if (wide)
      recorder->PutWord(UTFMap::WideWordToMBWord(-1, c, false));
    else
      recorder->PutByte(static_cast<unsigned char>(c));
  }
  recorder->FinishTag();
  DefineFontName(font, recorder);
  // The reported size covers the outlines, the info tag and the name tag together.
  font->m_tagSize = recorder->GetPos() - start;
  if (font->m_linkage && font->m_linkage->IsExported())
    GenerateExportTag(font->m_linkage, font->m_id);
}
