// Export fonts: one per font a movie's texts need. Each gathers the codes
// whose glyphs are embedded, in order of addition until it is written, and
// is then written once as font tags (DefineFont with DefineFontInfo for
// players 1 and 2, DefineFont2 below player 8, DefineFont3 from 8 with its
// alignment zones and name).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ObjectStore/TextStyle.h"
#include "mivrel/String.h"

class CLinkageProps;
class SizeReportEntry;
class FrameScriptMap;

// A bit per 16-bit code (65,536 bits) and the count of codes marked.
class GlyphAllocationMap {
 public:
  // True (and counted) when the code was not marked yet.
  bool AddGlyph(uint16_t code);
  bool FindGlyph(uint16_t code) const { return (bits[code >> 5] >> (code & 31)) & 1u; }
  void AddGlyphRange(uint16_t first, uint16_t last);
  uint32_t Count() const { return count; }
  // The digest of the marked codes (the 22-character MD5 text), kept until
  // a code is marked.
  CString CalcGlyphsHash() const;

 private:
  uint32_t bits[2048] = {};
  uint32_t count = 0;
  mutable std::optional<CString> hash;
};

class MFont {
 public:
  static constexpr int kMaxCodes = 65500;

  explicit MFont(const CTextStyle& style);
  ~MFont();
  MFont(const MFont&) = delete;
  MFont& operator=(const MFont&) = delete;

  // Lists a code not listed yet while the font is not written (at most
  // kMaxCodes codes); returns the count.
  int AddGlyph(uint16_t code);
  // Each code of a zero-terminated string.
  void AddGlyphs(const char16_t* text);
  // A surrogate pair, once (fonts of compact font data only).
  void AddGlyphPair(uint16_t high, uint16_t low);
  bool HasWideCodes(int playerVersion) const;
  // The index of the code in the font's list, 0 when it is not there.
  int GlyphIndexOf(uint16_t code, int playerVersion) const;
  // A glyph a text's layout chose for a code in place of the code's own
  // (a font form: a column's upright form, a figure, an alternate, a
  // ligature), listed once; such glyphs are written after the codes'.
  void AddFormGlyph(uint16_t code, uint32_t glyph);
  // The index of that glyph once the font is written with it; the code's
  // own before that, or when the font was written without it.
  int FormGlyphIndexOf(uint16_t code, uint32_t glyph, int playerVersion) const;
  // The code and the font glyph (0: the code's own) of entry i of the tag.
  uint16_t CodeAt(size_t i) const { return i < m_codes.size() ? m_codes[i] : m_forms[i - m_codes.size()].first; }
  uint32_t FontGlyphAt(size_t i) const { return i < m_codes.size() ? 0 : m_forms[i - m_codes.size()].second; }
  // Sorts the codes in the glyph order of the player version.
  void Sort(int playerVersion);
  int EmSquare() const { return m_style.size; }
  // A font entry of the size report: the name (with bold, italic and the
  // points of bitmap text), the characters and the bytes of its tags.
  void AddFontDataToEntry(SizeReportEntry& entry) const;

  MFont* m_next = nullptr;
  CTextStyle m_style;  // its size is the EM square of the font tag
  std::vector<uint16_t> m_codes;
  std::vector<std::pair<uint16_t, uint32_t>> m_forms;  // code, font glyph
  bool m_formsWritten = false;
  int m_id = 0;  // 0 unwritten, -1 nothing written, else the character id
  int m_tagSize = 0;
  bool m_embedAll = false;
  bool m_needsLayout = false;
  bool m_isDefineFont4 = false;
  bool m_device = false;
  CLinkageProps* m_linkage = nullptr;
  long m_metricSize = 0;
  FrameScriptMap* m_classMap = nullptr;
  std::unique_ptr<GlyphAllocationMap> m_glyphMap;
  std::map<uint32_t, bool> m_pairs;
  bool m_forceLayout = false;
  bool m_sorted = false;
  bool m_defineInFirstFrame = false;
};

// Glyph order comparators: code units, and (below player 6) their
// multibyte form in the system code page, then their code units.
int gcompareUTF16(const void* a, const void* b);
int gcompare(const void* a, const void* b);

// A font name as the 8-bit-length name of a font tag: UTF-8, cut at a
// character boundary to at most 254 bytes.
std::string FontTagName(const CString& name);
