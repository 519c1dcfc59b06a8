// CharMetrics: the measuring service of text layout. A font is selected by
// name (a PostScript name, a full or family name, or a platform alias), with
// a weight, italic and a writing direction; metrics and advances are
// fractions of the size, advances optionally with the kerning of the
// following character. It also names a font that covers a character the
// selected font lacks, and lists the selected font's kerning pairs.
//
// Fonts come from the font engine's set given with SetFontSet (the
// application gives its font manager's set); without one, the installed
// fonts, read on first use. A name that no face answers selects the alias
// "Times", else the first family of the set. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fontaro/Fontaro.h"
#include "mivrel/String.h"

// One kerning pair: two characters and the adjustment in the units of the
// size given to SetFontName (negative: closer).
struct KERNINGPAIR {
    uint16_t wFirst = 0;
    uint16_t wSecond = 0;
    int32_t iKernAmount = 0;
};

class CharMetrics {
public:
    CharMetrics();
    ~CharMetrics();
    CharMetrics(const CharMetrics&) = delete;
    CharMetrics& operator=(const CharMetrics&) = delete;

    // The set fonts are looked up in (null: the installed fonts). Changing
    // it forgets every cached font.
    void SetFontSet(const fontaro::FontSetRef& set);

    // Selects a font; false when no face could be had (metrics and widths
    // are then 0). `size` (any unit) scales only the kerning table.
    bool SetFontName(const char16_t* name, int size, int weight, bool italic, bool vertical, int flags);

    // Above and below the baseline, fractions of the size (0 without font).
    float GetAscent() const { return m_ascent; }
    float GetDescent() const { return m_descent; }

    // The advance of chars[0] in fractions of the size; with `kern`, chars
    // holds the character and the next one and the result includes their
    // kerning. A character the font lacks measures as the font's missing
    // glyph.
    float GetTextWidth(const char16_t* chars, bool kern);

    // True when the selected font has the character (`name` untouched);
    // otherwise false, and `name` receives the PostScript name of the first
    // family (in name order) whose regular face has it, or stays empty.
    bool GetChainFontName(char16_t code, CString& name);
    // True when the selected font has a glyph for the character, of any
    // plane (above U+FFFF too); false without font.
    bool HasGlyph(uint32_t code);

    // The selected font's kerning pairs among the printable ASCII characters
    // and Latin-1 letters; `pairs` is new[]'d for the caller (null when none).
    void GetKernTable(KERNINGPAIR*& pairs, int& count);

    // The selected face's PostScript name ("" without font).
    std::string SelectedFace() const;

    // The glyph the selected font's character map gives a character of any
    // plane (0: none, or no font).
    uint32_t GlyphOf(uint32_t code);
    // The selected font's glyphs for UTF-16 text shaped with its tables and
    // the features asked for (advances and offsets in fractions of the
    // size; with `levels`, each stretch the way its bidirectional levels
    // run, as FontInstance::Shape has it); empty without font.
    std::vector<fontaro::FontInstance::ShapedGlyph>
    Shape(const char16_t* chars, size_t count, const std::vector<fontaro::FontInstance::Feature>& features,
          const uint8_t* levels = nullptr);
    // Whether the selected font's substitution tables have the feature.
    bool HasSubstitution(uint32_t tag);

private:
    struct Face;
    Face* FaceFor(const std::string& psName, bool vertical);
    fontaro::FontSetRef Set();

    fontaro::FontSetRef m_set;
    std::map<std::pair<std::string, bool>, std::unique_ptr<Face>> m_faces;
    std::map<std::u16string, std::string> m_names;  // name, weight, italic -> face
    std::unordered_map<char16_t, std::string> m_chains;
    std::vector<std::string> m_regularFaces;  // of the families, in name order
    bool m_regularFacesKnown = false;
    Face* m_current = nullptr;
    int m_size = 0;
    float m_ascent = 0;
    float m_descent = 0;
};
