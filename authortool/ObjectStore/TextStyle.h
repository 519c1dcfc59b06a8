// CTextStyle: how a run of characters looks (font, size, colour, faux bold
// and italic, kerning, position, paragraph, vertical text, aliased text,
// anti-aliasing, hyperlink, chained substitute font), its defaults from the
// preferences, the attribute mask shared by Apply and Compare, its binary
// record, and the names of its font.
//
// Units: sizes, spacings, margins and the indent are twips (1/20 point).
// Colours are SRGB (blue, green, red, alpha bytes). A style names its font by
// a font key of the font manager, or, when the font is not installed, by its
// name (`missingFontName`); the two are never both set. The name of a font
// with a key is its English full name; a shared font (a font item of the
// document) is named by the item's name followed by "*".
//
// Binary record (little-endian), schema by the document version saved for:
// 5 gives 5, 6 gives 7, 7 gives 10, 8 and 9 give 12, 10 and later 15.
// Strings of schema 15 use the archive's string form; of schemas 10 to 14 a
// length byte and as many UTF-16 code units; of 9 and lower a length byte and
// the text in the system code page with its terminator. A text too long for
// the length byte is written by schemas 10 to 14 in the archive's string form
// (a length byte 0xFF followed by the code unit 0xFFFE, which no text starts
// with, marks it), and by older schemas as an empty string.
#pragma once

#include "Dodidov/source/VArovezuParms.h"
#include "ObjectStore/DocumentModelRef.h"
#include "ObjectStore/KsaVersion.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

#include <cstdint>

class CArchive;
class CDocumentModel;

class CTextStyle {
public:
    // The attribute mask of Apply and Compare.
    enum : uint32_t {
        kSize = 0x1,
        kFont = 0x2,
        kColor = 0x4,
        kBold = 0x8,
        kItalic = 0x10,
        kLetterSpacing = 0x20,
        kKerning = 0x40,
        kCharacterPosition = 0x80,
        kLegacyLineSpacing = 0x100,
        kURL = 0x200,
        kAlignment = 0x400,
        kIndent = 0x800,
        kLeftMargin = 0x1000,
        kRightMargin = 0x2000,
        kLineSpacing = 0x4000,
        kRelative = 0x8000,  // Apply adds size and letter spacing instead of copying them
        kOrientation = 0x10000,
        kFlow = 0x20000,
        kRotation = 0x40000,
        kTarget = 0x80000,
        kAliasText = 0x100000,
        kBitmapSize = 0x200000,
        kChainFont = 0x400000,
        kIdeographic = 0x800000,
        kAntiAlias = 0x1000000,
        kFamilyName = 0x2000000,  // Compare only
        kStyleName = 0x4000000,   // Compare only
        kRequestedBold = 0x8000000,
        kRequestedItalic = 0x10000000,
        kRealFaces = 0x80000000,  // Apply only: faux bold and italic move to real faces
    };
    // Bits of styleBits.
    enum : uint8_t { kInUse = 0x1 };

    static constexpr KsaSchemaVersion verArray[] = {{5, 5},  {6, 6},  {7, 6},  {8, 7},  {9, 7},  {10, 7},
                                                    {11, 8}, {12, 8}, {12, 9}, {14, 10}, {15, 10}};
    static constexpr int kNewestSchema = 15;
    // Whether the last record read had a schema above 9 (its text is UTF-16).
    static bool lastStyleReadWasUnicode;

    CString url;
    CString target;
    CString missingFontName;
    uint16_t size = 0;
    uint32_t fontKey = 0;
    uint8_t requestedBold = 0;
    uint8_t requestedItalic = 0;
    SRGB color{};
    uint8_t fontFamily = 0;
    uint8_t charSet = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t legacyLineSpacing = 0;
    uint8_t autoKern = 0;
    uint8_t characterPosition = 0;  // 0 normal, 1 superscript, 2 subscript
    // The document whose font items the style's shared font names name
    // (not owned): null once that document is gone.
    mutable DocumentModelRef document;
    uint8_t alignment = 0;                   // 0 left, 1 right, 2 center, 3 justify
    int16_t lineSpacing = 0;
    int16_t indent = 0;
    int16_t leftMargin = 0;
    int16_t rightMargin = 0;
    int16_t letterSpacing = 0;
    uint8_t orientation = 0;  // 0 horizontal, 1 vertical
    uint8_t flowReversed = 0;
    uint8_t rotation = 0;
    uint8_t aliasText = 0;
    int16_t bitmapSize = -1;
    int16_t auxValue = 0;
    VArovezuParms antiAlias;
    uint32_t chainFontKey = 0;
    uint8_t ideographic = 0;
    uint8_t styleBits = 0;
    int16_t ascent = 0;
    int16_t descent = 0;
    int32_t fontTechnology = 0x40000000;
    uint8_t pendingLineHeight = 0;
    uint8_t pendingRelativeLetterSpacing = 0;
    // Drawn only, never saved: 0 draws the characters as the orientation
    // and `rotation` place them; 1 to 4 stands each glyph turned by
    // (glyphTurn - 1) quarter turns clockwise from upright, about the
    // middle of its cell.
    uint8_t glyphTurn = 0;
    // Drawn only, never saved: in vertical text the run's characters stand
    // upright side by side across the column, in one cell of it.
    uint8_t horizontalInColumn = 0;
    // Drawn only, never saved: the character holds the room of an object
    // placed in the line (an inline graphic): it advances by `inlineWidth`
    // and stands `inlineHeight` above the baseline, nothing below it (both
    // twips; 0 and 0 for text).
    int32_t inlineWidth = 0, inlineHeight = 0;
    bool HoldsInlineBox() const { return inlineWidth > 0 || inlineHeight > 0; }
    // Drawn only, never saved: lines under (kUnderline) or through
    // (kLineThrough) the characters, a highlight behind them in
    // `highlightColor` (kHighlight), and their baseline raised by
    // `baselineShift` twips (lowered when negative). Rich text laid out on
    // the live stage sets them.
    enum : uint8_t { kUnderline = 0x1, kLineThrough = 0x2, kHighlight = 0x4 };
    uint8_t decoration = 0;
    int16_t baselineShift = 0;
    SRGB highlightColor{};
    // Laid out only, never saved: a justified paragraph's last line
    // aligned (1 start, 2 end, 3 centre, 4 justified; 0 as classic text
    // does, at the start) and its room shared between letters too
    // (`justifyLetters`). Rich text on the live stage sets them.
    uint8_t lastLineAlignment = 0;
    uint8_t justifyLetters = 0;
    // Laid out only, never saved: where a rich text run's lines may end,
    // instead of the classic rules: after every character (kBreakAll),
    // between any two (kBreakAny), nowhere within it unless a word is
    // wider than the line (kBreakNone), or only at paragraph ends
    // (kBreakExplicit, the line running on past the frame).
    enum : uint8_t { kBreakClassic = 0, kBreakAll = 1, kBreakAny = 2, kBreakNone = 3, kBreakExplicit = 4 };
    uint8_t breakOpportunity = kBreakClassic;
    // Laid out only, never saved: whether a character that may not begin
    // a line stays at the end of the line it overflows (kKinsokuPushIn), or
    // does so when it overflows by no more than half its advance
    // (kKinsokuLeast), instead of pushing the character before it on.
    enum : uint8_t { kKinsokuPushOut = 0, kKinsokuPushIn = 1, kKinsokuLeast = 2 };
    uint8_t kinsoku = kKinsokuPushOut;
    // Laid out and drawn only, never saved: the font's own forms a rich
    // text run asks for, taken from its substitution tables: ligatures
    // (0 none, one glyph for each character as classic text draws; 1 the
    // required ones only; 2 the common ones too; 3 the discretionary ones
    // too; 4 the historical ones too) and digits (`digitCase` 1 lining, 2
    // old style; `digitWidth` 1 proportional, 2 tabular; 0 as the font
    // draws them unasked).
    uint8_t ligatureLevel = 0;
    uint8_t digitCase = 0;
    uint8_t digitWidth = 0;
    // Also the font's small capitals for the run's capitals.
    uint8_t smallCapitals = 0;
    bool WantsFontForms() const
    {
        return ligatureLevel != 0 || digitCase != 0 || digitWidth != 0 || smallCapitals != 0;
    }
    // Laid out and drawn only, never saved: the direction of the run's
    // paragraph, by which its characters are ordered along a row
    // (PicTextBidi.h): none (classic text: the characters in their own
    // order), left to right, or right to left, whose first line is also
    // indented from the right. Rich text on the live stage sets it.
    enum : uint8_t { kNoDirection = 0, kLeftToRight = 1, kRightToLeft = 2 };
    uint8_t paragraphDirection = kNoDirection;

    CTextStyle() = default;

    // The preferences of the text panels; a "Font Name" that is not
    // installed gives the default font ("Times"), unless it is a shared font
    // name and `allowSharedFontName` is set.
    void SetDefault(bool allowSharedFontName);
    // The hyperlink, cut to its first `limit` characters.
    void SetLink(const CString& link, int limit) { url = link.Left(limit); }
    int LinkLen() const { return url.GetLength(); }
    bool HasLink() const { return !url.IsEmpty(); }
    bool HasTarget() const { return !target.IsEmpty(); }
    // A font name set that no installed font has.
    bool HasMissingFontName() const { return !missingFontName.IsEmpty(); }

    // True when the name is an installed font.
    bool StyleSetFont(const CString& name);
    CString GetFontName() const;
    bool IsRotated() const { return rotation != 0; }
    bool NeedsVerticalLayout() const { return orientation == 1 && ideographic != 0; }
    bool HaveChainFont() const { return chainFontKey != 0; }
    uint32_t StyleGetFontKey() const { return fontKey; }
    int GetAntiAliasMode() const;
    // Superscript and subscript: the size (65 %) and the baseline shift (35 %
    // of the ascent up, or of the descent down, once both are measured);
    // false for normal characters (the size itself, no shift).
    bool CalcAdjust(unsigned short* adjustedSize, short* shift) const;

    void Apply(const CTextStyle* source, long mask);
    uint32_t Compare(const CTextStyle* other) const;
    bool IsExactMatch(const CTextStyle* other) const;

    // Damaged or newer records raise the archive exception (cause 3 for a
    // schema above 15).
    void Serialize(CArchive& ar);
    static void WriteString(CArchive& ar, int schema, const CString& text);
    static void ReadString(CArchive& ar, int schema, CString& text, int capacity);

    static uint8_t GetCharSetFromFontName(const CString& name);

    // ---- Font names
    CString GetRealFontName(bool markMissing, bool resolveGeneric, bool useChain) const;
    bool IsGenericFont() const;
    bool IsGenericDeviceFont() const;
    bool IsSharedFont() const;
    bool IsSharedFontName(CString& name) const;
    CString GetPlatformFontName() const;
    CString GetEffectiveFontName(bool unused = false) const;
    uint32_t GetEffectiveFontKey() const;
    void DecorateFontName(CString& name) const;
    void UpdateFontInfo();
    void StyleSetFontKey(uint32_t key);
    void SetBoldItalic(const CString& name, bool bold, bool italic, bool byUnicodeName);
    bool GetFauxOrRealBoldAndItalic(bool& bold, bool& italic) const;
    bool GetPlatformBold() const;
    bool GetPlatformItalic() const;
    void SetChainFont(const CString& name);
    CString GetChainName() const;
};

// One of the nine generic device font names ("_sans", "_serif",
// "_typewriter", "_gothic", "_gothicMono", "_mincho" and the Japanese names
// of the last three), compared exactly.
bool IsGenericFontName(const CString& name);
