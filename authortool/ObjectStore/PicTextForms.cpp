// The font's own forms of a text's characters (see PicTextForms.h).
#include "ObjectStore/PicTextForms.h"

#include <algorithm>
#include <cmath>

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicText_p.h"
#include "playerengine/CharMetrics.h"

#include <unicode/uchar.h>

using namespace pictext_detail;

namespace pictext_forms {

namespace {

bool s_skipPlainStretches = true;

constexpr uint32_t Tag(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint32_t(uint8_t(t[3]));
}

int16_t Clamp16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int64_t Rounded(double v)
{
    return std::isfinite(v) ? int64_t(std::llround(std::clamp(v, -1e9, 1e9))) : 0;
}

bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// What a stretch is shaped for.
enum class Shaping {
    kForms,    // the forms its style asks for
    kMarks,    // none asked for: only the marks the font places over their
               // bases (and the letters it composes of a base and its marks)
    kUpright,  // standing upright in a column: the font's vertical forms,
               // one glyph for one character, each in its own cell
    kCells,    // a letter upright or on its head in a column, drawn from
               // the horizontal face: the forms its style asks for, one
               // glyph for one character, each keeping its cell along the
               // column and centred across it at its glyph's width
};

// The features that join letters or choose their forms by their
// neighbours in a word (a run asking for no forms keeps its letters as
// they are, joined to nothing).
constexpr const char* kJoiningFeatures[] = {"liga", "clig", "dlig", "hlig", "calt", "rlig",
                                            "init", "medi", "fina", "isol", "med2", "fin2", "fin3"};

// The glyph of a character the shaper took the other way than it is
// drawn: a bracket it mirrored for the way it shaped (`glyph` is the plain
// glyph of its mirror) faces the way it is drawn instead.
uint32_t FacingAsDrawn(CharMetrics& metrics, char16_t ch, uint32_t glyph, bool shapedBack, bool drawnBack)
{
    if (shapedBack == drawnBack)
        return glyph;
    const UChar32 mirror = u_charMirror(UChar32(ch));
    if (mirror == UChar32(ch) || mirror > 0xFFFF)
        return glyph;
    if (glyph != metrics.GlyphOf(shapedBack ? uint32_t(mirror) : uint32_t(ch)))
        return glyph;
    const uint32_t drawn = metrics.GlyphOf(drawnBack ? uint32_t(mirror) : uint32_t(ch));
    return drawn ? drawn : glyph;
}

// Kerns a cluster of `count` characters at `at` by `kern` after it: on its
// last character as far as its advance goes (a mark has none), the rest on
// those before it, never below nothing. The characters after one that took
// some are drawn where they were (a mark stays over its base): their
// offsets and ink go back by as much as their pens moved.
void KernCluster(CPicText& text, size_t at, size_t count, int64_t kern, bool sideways)
{
    for (size_t t = count; t-- > 0 && kern != 0;) {
        CTextChar& c = text.glyphs[at + t];
        const int64_t taken = std::max<int64_t>(kern, -int64_t(c.advance));
        c.advance = Clamp16(int64_t(c.advance) + taken);
        kern -= taken;
        if (taken == 0)
            continue;
        for (size_t u = t + 1; u < count; ++u) {
            CTextChar& after = text.glyphs[at + u];
            after.offsetX = Clamp16(int64_t(after.offsetX) - taken);
            if (sideways) {
                after.inkTop = Clamp16(int64_t(after.inkTop) - taken);
                after.inkBottom = Clamp16(int64_t(after.inkBottom) - taken);
            } else {
                after.inkLeft = Clamp16(int64_t(after.inkLeft) - taken);
                after.inkRight = Clamp16(int64_t(after.inkRight) - taken);
            }
        }
    }
}

// Shapes one stretch [from, to) of one style without paragraph ends
// (`sideways`: a run lying sideways in a column, its advances along it;
// `across`: a run standing across its column, its glyphs' widths side by
// side, centred on the column's axis; `levels`: the bidirectional levels
// of its characters it is shaped by; `ownOrder`: the text is drawn in its
// characters' own order, left to right, else by those levels).
void ShapeStretch(CPicText& text, CharMetrics& metrics, const CTextStyle& style, int from, int to, bool deviceFonts,
                  bool sideways, bool across, Shaping shaping, const uint8_t* levels, bool ownOrder)
{
    const int n = to - from;
    if (n <= 0)
        return;
    std::u16string chars;
    chars.reserve(size_t(n));
    for (int i = from; i < to; ++i)
        chars.push_back(char16_t(text.glyphs[size_t(i)].ch));
    const CString name = style.GetRealFontName(true, true, true);
    unsigned short adjusted = style.size;
    short shift = 0;
    style.CalcAdjust(&adjusted, &shift);
    // Bold or italic is drawn from the regular face's outlines, made bold
    // or slanted, at the widths its own face gives: shaped on the regular
    // face, a glyph takes the widening of the characters it stands for.
    std::vector<double> widening;
    if (shaping == Shaping::kUpright) {
        // Measured on the column's own face, each character in its em cell.
        metrics.SetFontName(name.GetString(), style.size, style.bold ? 700 : 400, style.italic != 0, true, 0);
    } else if (style.bold || style.italic) {
        widening.assign(size_t(n), 0.0);
        metrics.SetFontName(name.GetString(), style.size, style.bold ? 700 : 400, style.italic != 0, false, 0);
        for (int k = 0; k < n; ++k) {
            const char16_t one[2] = {chars[size_t(k)], 0};
            widening[size_t(k)] = double(metrics.GetTextWidth(one, false));
        }
    }
    const bool kern = style.autoKern && !deviceFonts && !style.IsGenericFont();
    // Turned glyphs and upright ones in a column stand each in its own
    // cell: no glyph for several characters, no kerning between cells.
    const bool upright = shaping == Shaping::kUpright;
    const bool cells = shaping == Shaping::kCells;
    const bool turned = style.glyphTurn != 0 || upright || cells;
    // Drawn left to right, a stretch holding right-to-left characters is
    // kerned by the pairs as they stand, not as the shaper kerns them the
    // other way: it is shaped unkerned, and a cluster the shaper changed
    // takes the measured kerning of its last letter and the character
    // after it (the others keep their measured advances, kerned alike).
    bool asDrawn = false;
    if (kern && ownOrder && !turned)
        for (int k = 0; k < n && !asDrawn; ++k)
            asDrawn = (levels[k] & 1) != 0;
    // Drawn reordered, a right-to-left letter stands left of the one read
    // before it: its measured advance holds the kerning of the pair read the
    // other way, on the side that moves nothing of the pair. Its cluster
    // takes the shaper's kerned advance (and place) instead, changed or not.
    const bool shapedKerning = kern && !ownOrder && !turned;
    std::vector<double> kerning;
    if (asDrawn) {
        // Measured on the face the widths were.
        if (!style.bold && !style.italic)
            metrics.SetFontName(name.GetString(), style.size, 400, false, false, 0);
        const int length = std::min<int>(text.nGlyphs, int(text.glyphs.size()));
        const char16_t after = to < length && text.glyphs[size_t(to)].ch != kReturn ? char16_t(text.glyphs[size_t(to)].ch) : 0;
        kerning.assign(size_t(n), 0.0);
        // Each character's with the one after it and its marks.
        for (int k = 0; k < n; ++k) {
            int j = k + 1;
            while (j < n && u_charDirection(UChar32(chars[size_t(j)])) == U_DIR_NON_SPACING_MARK)
                ++j;
            const char16_t next = j < n ? chars[size_t(j)] : after;
            if (!next)
                continue;
            const char16_t pair[3] = {chars[size_t(k)], next, 0};
            const char16_t one[2] = {chars[size_t(k)], 0};
            const double d = (double(metrics.GetTextWidth(pair, true)) - double(metrics.GetTextWidth(one, false))) *
                             adjusted;
            kerning[size_t(k)] = std::isfinite(d) ? d : 0.0;
        }
    }
    if (shaping != Shaping::kUpright)
        metrics.SetFontName(name.GetString(), style.size, 400, false, false, 0);
    for (size_t k = 0; k < widening.size(); ++k) {
        const char16_t one[2] = {chars[k], 0};
        const double w = (widening[k] - double(metrics.GetTextWidth(one, false))) * adjusted;
        widening[k] = std::isfinite(w) ? w : 0.0;
    }
    std::vector<fontaro::FontInstance::Feature> features;
    if (shaping == Shaping::kMarks) {
        features.push_back({Tag("kern"), kern && !asDrawn ? 1u : 0u});
        for (const char* tag : kJoiningFeatures)
            features.push_back({uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
                                    uint32_t(uint8_t(tag[2])) << 8 | uint32_t(uint8_t(tag[3])),
                                0});
    } else {
        features = FeaturesOf(style, kern && !turned && !asDrawn);
        if (upright && !style.WantsFontForms())
            for (fontaro::FontInstance::Feature& f : features)
                f.value = 0;
        if (turned)
            for (fontaro::FontInstance::Feature& f : features)
                if (f.tag == Tag("liga") || f.tag == Tag("clig") || f.tag == Tag("dlig") || f.tag == Tag("hlig"))
                    f.value = 0;
        // A column's glyphs take the forms that stand upright in it
        // (brackets and stops turned or moved for the column).
        if (upright)
            features.push_back({Tag("vert"), 1});
    }
    const std::vector<fontaro::FontInstance::ShapedGlyph> shaped =
        metrics.Shape(chars.data(), chars.size(), features, levels);
    if (shaped.empty())
        return;
    // Left to right the clusters only grow; anything else is left as
    // measured.
    for (size_t k = 1; k < shaped.size(); ++k)
        if (shaped[k].cluster < shaped[k - 1].cluster)
            return;
    size_t g = 0;
    while (g < shaped.size()) {
        const uint32_t first = shaped[g].cluster;
        size_t h = g + 1;
        while (h < shaped.size() && shaped[h].cluster == first)
            ++h;
        const uint32_t end = h < shaped.size() ? shaped[h].cluster : uint32_t(n);
        const size_t glyphCount = h - g;
        const size_t charCount = end > first ? end - first : 0;
        const size_t at = g;
        g = h;
        if (charCount == 0 || first >= uint32_t(n))
            continue;
        const bool kernedBack = shapedKerning && (levels[first] & 1) != 0;
        // The character's own glyph, where the font put it: unchanged.
        bool unchanged = false;
        if (glyphCount == 1 && shaped[at].xOffset == 0 && shaped[at].yOffset == 0) {
            uint32_t code = chars[first];
            if (charCount == 2 && IsHigh(chars[first]) && IsLow(chars[first + 1]))
                code = 0x10000 + ((uint32_t(chars[first]) - 0xD800) << 10) + (uint32_t(chars[first + 1]) - 0xDC00);
            unchanged = (charCount == 1 || code >= 0x10000) && metrics.GlyphOf(code) == shaped[at].glyph;
        }
        // Without forms a character alone keeps its own glyph (joined to
        // nothing): only a base with its marks is placed as the font has it.
        // Kept so, a right-to-left letter drawn reordered still takes the
        // shaper's kerned advance.
        if ((shaping == Shaping::kMarks && charCount == 1) || unchanged) {
            if (kernedBack && glyphCount == 1 && charCount == 1 && !sideways && !across) {
                CTextChar& c = text.glyphs[size_t(from) + first];
                const double width = double(shaped[at].advance) * adjusted +
                                     (widening.empty() ? 0.0 : widening[size_t(first)]);
                const int64_t w = std::isfinite(width) && width > 0 ? int64_t(width) : 0;
                c.advance = Clamp16(std::max<int64_t>(0, w + style.letterSpacing));
                c.offsetX = Clamp16(Rounded(double(shaped[at].xOffset) * adjusted));
                c.offsetY = Clamp16(Rounded(-double(shaped[at].yOffset) * adjusted));
                c.inkLeft = c.offsetX;
                c.inkRight = Clamp16(int64_t(c.offsetX) + w);
                c.inkTop = Clamp16(int64_t(c.inkTop) + c.offsetY);
                c.inkBottom = Clamp16(int64_t(c.inkBottom) + c.offsetY);
            }
            continue;
        }
        // More glyphs than characters (a character broken into pieces) has
        // no place in one glyph a character: left as measured; so are
        // turned characters but one glyph for one.
        if (glyphCount > charCount || (turned && (glyphCount != 1 || charCount != 1)))
            continue;
        // Upright in its column a character keeps its cell: only its glyph
        // changes (the font's offsets there put the glyph's horizontal
        // origin on the vertical one, which the drawing already does).
        if (upright) {
            if (shaped[at].glyph != metrics.GlyphOf(chars[first]))
                text.glyphs[size_t(from) + first].glyph = shaped[at].glyph;
            continue;
        }
        auto widen = [&](size_t t) { return widening.empty() ? 0.0 : widening[size_t(first + t)]; };
        // A letter in its cell of a column takes its glyph's width across
        // the column, centred on its axis as measured.
        if (cells) {
            CTextChar& c = text.glyphs[size_t(from) + first];
            c.glyph = shaped[at].glyph;
            const double width = double(shaped[at].advance) * adjusted + widen(0);
            const int64_t w = std::isfinite(width) && width > 0 ? int64_t(width) : 0;
            c.inkLeft = Clamp16(-(w / 2));
            c.inkRight = Clamp16(w / 2);
            continue;
        }
        double total = 0;
        for (size_t k = at; k < at + glyphCount; ++k)
            total += double(shaped[k].advance) * adjusted;
        for (size_t t = 0; t < charCount; ++t)
            total += widen(t);
        // A cluster the shaper took the other way than it is drawn (a
        // right-to-left script in the characters' own order, as classic
        // text and columns draw it): its marks were placed from pens
        // running the other way, so each offset is moved by the advances
        // that came before the glyph that way less those that come before
        // it now.
        const bool drawnBack = !ownOrder && !sideways && !across && (levels[first] & 1) != 0;
        const bool shapedBack = shaped[at].rightToLeft;
        const bool turnedBack = glyphCount > 1 && shapedBack != drawnBack;
        auto backShift = [&](size_t t) {
            double shift = 0;
            for (size_t k = 0; k < glyphCount; ++k) {
                const double a = double(shaped[at + k].advance) * adjusted;
                if (k > t)
                    shift += a;   // before it right to left
                else if (k < t)
                    shift -= a;   // before it now
            }
            return shift;
        };
        // The kerning of the cluster's last letter (its marks over it) with
        // the character after the cluster.
        double kerningAfter = 0;
        if (!kerning.empty()) {
            size_t last = first + charCount - 1;
            while (last > first && u_charDirection(UChar32(chars[last])) == U_DIR_NON_SPACING_MARK)
                --last;
            kerningAfter = kerning[last];
        }
        for (size_t t = 0; t < charCount; ++t) {
            CTextChar& c = text.glyphs[size_t(from) + first + t];
            c.glyph = t < glyphCount ? shaped[at + t].glyph : CTextChar::kPartOfGlyph;
            if (t < glyphCount && glyphCount == charCount)
                c.glyph = FacingAsDrawn(metrics, chars[first + t], c.glyph, shapedBack, drawnBack);
            // Where the font places the glyph from its pen (a mark over
            // its base); the engine's offsets grow upwards, ours down.
            if (t < glyphCount && !turned) {
                c.offsetX = Clamp16(
                    Rounded(double(shaped[at + t].xOffset) * adjusted +
                            (turnedBack ? (shapedBack ? backShift(t) : -backShift(t)) : 0.0)));
                c.offsetY = Clamp16(Rounded(-double(shaped[at + t].yOffset) * adjusted));
            }
            // A glyph each its own advance; one glyph for several characters
            // shares its out among them.
            double width = glyphCount == charCount
                               ? double(shaped[at + t].advance) * adjusted + widen(t)
                               : std::floor(total * double(t + 1) / double(charCount)) -
                                     std::floor(total * double(t) / double(charCount));
            if (!std::isfinite(width) || width < 0)
                width = 0;
            int64_t advance = int64_t(width) + style.letterSpacing;
            if (advance < 0)
                advance = 0;
            c.advance = Clamp16(advance);
            if (across) {
                const int64_t w = int64_t(width);
                c.inkLeft = Clamp16(-(w / 2));
                c.inkRight = Clamp16(w - w / 2);
            } else if (sideways && t < glyphCount && t > 0 && (c.offsetX != 0 || c.offsetY != 0 || width == 0)) {
                // A mark lying over its base in the column: its ink along
                // the column is its cluster's, from its own pen.
                const int64_t before = int64_t(std::floor(total * double(t) / double(charCount)));
                int64_t passed = 0;
                for (size_t u = 0; u < t; ++u)
                    passed += text.glyphs[size_t(from) + first + u].advance - style.letterSpacing;
                const int64_t back = glyphCount == charCount ? passed : before;
                c.inkTop = Clamp16(-back);
                c.inkBottom = Clamp16(int64_t(total) - back);
                // Across, its cell moved as its offset turned: upwards in
                // its row is to the column's right.
                c.inkLeft = Clamp16(int64_t(c.inkLeft) - c.offsetY);
                c.inkRight = Clamp16(int64_t(c.inkRight) - c.offsetY);
            } else if (sideways) {
                c.inkTop = 0;
                c.inkBottom = Clamp16(int64_t(width));
            } else if (t < glyphCount && (c.offsetX != 0 || c.offsetY != 0 || width == 0)) {
                // A glyph placed off its pen, or a mark of no width: its
                // ink from the pen as far as its cluster's on either side,
                // moved by its offset.
                const int64_t reach = t > 0 && width == 0 ? int64_t(total) : int64_t(width);
                c.inkLeft = Clamp16(int64_t(c.offsetX) - (width == 0 ? reach : 0));
                c.inkRight = Clamp16(int64_t(c.offsetX) + reach);
                c.inkTop = Clamp16(int64_t(c.inkTop) + c.offsetY);
                c.inkBottom = Clamp16(int64_t(c.inkBottom) + c.offsetY);
            } else {
                c.inkLeft = 0;
                c.inkRight = Clamp16(int64_t(width));
            }
        }
        if (!kerning.empty())
            KernCluster(text, size_t(from) + first, charCount, Rounded(kerningAfter), sideways);
    }
}

// A character that takes its direction from its neighbours (white space,
// punctuation, brackets, separators), not a letter, digit or mark.
bool Neutral(char16_t c)
{
    switch (u_charDirection(UChar32(c))) {
    case U_WHITE_SPACE_NEUTRAL:
    case U_OTHER_NEUTRAL:
    case U_COMMON_NUMBER_SEPARATOR:
    case U_EUROPEAN_NUMBER_SEPARATOR:
    case U_EUROPEAN_NUMBER_TERMINATOR:
    case U_SEGMENT_SEPARATOR:
    case U_BLOCK_SEPARATOR:
        return true;
    default:
        return false;
    }
}

// A text drawn in its characters' own order draws a neutral character left
// to right, whatever letters stand around it: one carrying marks that its
// neighbours turned right to left is shaped left to right, with its marks,
// in a stretch of its own, so they stand over it as the font places them
// among Latin letters (a font gives such characters no anchors for either
// way, and its marks are drawn back over the glyph before them). Without
// marks a neutral character stays in its neighbours' stretch: a stretch
// holding right-to-left characters is shaped unkerned there, so no kerning
// the font gives it for the other way is taken.
void NeutralClustersAsDrawn(const char16_t* chars, std::vector<uint8_t>& levels)
{
    const size_t n = levels.size();
    for (size_t k = 0; k < n; ++k) {
        if ((levels[k] & 1) == 0 || !Neutral(chars[k]))
            continue;
        size_t end = k + 1;
        while (end < n && u_charDirection(UChar32(chars[end])) == U_DIR_NON_SPACING_MARK)
            ++end;
        if (end == k + 1)
            continue;
        const uint8_t drawn = uint8_t(levels[k] + 1);
        for (size_t t = k; t < end; ++t)
            levels[t] = drawn;
        k = end - 1;
    }
}

} // namespace

std::vector<fontaro::FontInstance::Feature> FeaturesOf(const CTextStyle& style, bool kern)
{
    // Letters spaced apart keep only the ligatures the script needs.
    const int level = style.letterSpacing != 0 ? std::min<int>(style.ligatureLevel, 1) : style.ligatureLevel;
    std::vector<fontaro::FontInstance::Feature> f = {
        {Tag("liga"), level >= 2 ? 1u : 0u}, {Tag("clig"), level >= 2 ? 1u : 0u},
        {Tag("calt"), level >= 2 ? 1u : 0u}, {Tag("dlig"), level >= 3 ? 1u : 0u},
        {Tag("hlig"), level >= 4 ? 1u : 0u}, {Tag("kern"), kern ? 1u : 0u},
    };
    if (style.digitCase == 1 || style.digitCase == 2)
        f.push_back({style.digitCase == 1 ? Tag("lnum") : Tag("onum"), 1});
    if (style.digitWidth == 1 || style.digitWidth == 2)
        f.push_back({style.digitWidth == 1 ? Tag("pnum") : Tag("tnum"), 1});
    if (style.smallCapitals)
        f.push_back({Tag("c2sc"), 1});
    return f;
}

namespace {

// Whether a style's characters are drawn from the outlines of its font
// (bold or italic made from the regular face's), where the font's tables
// can place them: no device or generic font, no pixel-snapped text, no
// inline box.
bool DrawnFromOutlines(const CTextStyle& style, bool deviceFonts)
{
    return !deviceFonts && !style.aliasText && !style.HoldsInlineBox() && !style.IsGenericFont() && style.size > 0;
}

// Whether a style's characters stand as in rows: in rows, lying sideways in
// a column, or side by side across it.
bool AsInRows(const CTextStyle& style, bool vertical)
{
    return !vertical || (style.horizontalInColumn && !style.ideographic) ||
           (style.rotation && !style.ideographic && !style.horizontalInColumn);
}

// Whether a style's characters stand upright in a column, each in its cell
// (or on their heads there): not side by side across it, nor turned a
// quarter to lie sideways, where they stand as in a row turned with the
// glyphs rows have.
bool UprightInColumn(const CTextStyle& style, bool vertical)
{
    return vertical && style.ideographic && !style.horizontalInColumn && style.glyphTurn != 2 &&
           style.glyphTurn != 4;
}

// How a style's characters are shaped, if at all.
bool ShapingOf(const CTextStyle& style, bool vertical, bool deviceFonts, Shaping& shaping)
{
    if (!DrawnFromOutlines(style, deviceFonts))
        return false;
    if (UprightInColumn(style, vertical)) {
        shaping = Shaping::kUpright;
        return true;
    }
    if (!AsInRows(style, vertical)) {
        // Upright or on its head in its column, from the horizontal face
        // (an ideograph lying sideways keeps its code's glyph, turned).
        if (!vertical || style.horizontalInColumn || style.rotation || style.ideographic || !style.WantsFontForms())
            return false;
        shaping = Shaping::kCells;
        return true;
    }
    if (style.WantsFontForms()) {
        shaping = Shaping::kForms;
        return true;
    }
    // Turned glyphs each in its cell carry no marks of another.
    if (style.glyphTurn)
        return false;
    shaping = Shaping::kMarks;
    return true;
}

} // namespace

bool TakesForms(const CTextStyle& style, bool vertical, bool deviceFonts)
{
    Shaping shaping = Shaping::kMarks;
    return ShapingOf(style, vertical, deviceFonts, shaping) && shaping == Shaping::kForms;
}

bool HasSmallCapitals(const CTextStyle& style)
{
    CharMetrics& metrics = CPicText::SharedCharMetrics();
    const CString name = style.GetRealFontName(true, true, true);
    return metrics.SetFontName(name.GetString(), style.size, 400, false, false, 0) &&
           metrics.HasSubstitution(Tag("c2sc"));
}

void WidenToRuns(const CPicText& text, bool vertical, bool deviceFonts, int& from, int& to)
{
    const int length = std::min<int>(text.nGlyphs, int(text.glyphs.size()));
    auto takes = [&](int i) {
        Shaping shaping = Shaping::kMarks;
        return i >= 0 && i < length &&
               ShapingOf(text.styles[size_t(text.glyphs[size_t(i)].styleIndex)], vertical, deviceFonts, shaping) &&
               (shaping == Shaping::kForms || shaping == Shaping::kCells);
    };
    auto sameRun = [&](int a, int b) {
        return text.glyphs[size_t(a)].styleIndex == text.glyphs[size_t(b)].styleIndex &&
               text.glyphs[size_t(a)].ch != kReturn && text.glyphs[size_t(b)].ch != kReturn;
    };
    if (takes(from))
        while (from > 0 && sameRun(from - 1, from))
            --from;
    if (to > 0 && takes(to - 1))
        while (to < length && sameRun(to - 1, to))
            ++to;
    // A mark placed over its base is shaped again with it.
    auto placed = [&](int i) {
        return i >= 0 && i < length && (text.glyphs[size_t(i)].offsetX != 0 || text.glyphs[size_t(i)].offsetY != 0);
    };
    while (from > 0 && from < length && placed(from))
        --from;
    while (placed(to))
        ++to;
}

void ApplyForms(CPicText& text, CharMetrics& metrics, bool vertical, bool deviceFonts, int from, int to)
{
    to = std::min<int>(to, std::min<int>(text.nGlyphs, int(text.glyphs.size())));
    int i = std::max(0, from);
    for (int k = i; k < to; ++k)
        text.glyphs[size_t(k)].offsetX = text.glyphs[size_t(k)].offsetY = 0;
    // Whether the text is drawn in its characters' own order (found once
    // a stretch is shaped).
    int ownOrderKnown = vertical ? 1 : -1;
    auto ownOrder = [&] {
        if (ownOrderKnown < 0) {
            ownOrderKnown = 1;
            const int length = std::min<int>(text.nGlyphs, int(text.glyphs.size()));
            for (int k = 0; k < length && ownOrderKnown; ++k)
                ownOrderKnown = text.glyphs[size_t(k)].bidiLevel == 0 ? 1 : 0;
        }
        return ownOrderKnown == 1;
    };
    std::u16string chars;
    std::vector<uint8_t> levels;
    while (i < to) {
        const int index = text.glyphs[size_t(i)].styleIndex;
        int end = i;
        while (end < to && text.glyphs[size_t(end)].styleIndex == index && text.glyphs[size_t(end)].ch != kReturn)
            ++end;
        const CTextStyle& style = text.styles[size_t(index)];
        Shaping shaping = Shaping::kMarks;
        // Below the combining marks no character carries one or joins
        // another's cluster: such a stretch asking for no forms stays as
        // measured.
        bool plain = s_skipPlainStretches;
        for (int k = i; k < end && plain; ++k)
            plain = text.glyphs[size_t(k)].ch < 0x300;
        if (end > i && ShapingOf(style, vertical, deviceFonts, shaping) && !(shaping == Shaping::kMarks && plain)) {
            // The levels its characters are shaped by, each run of one
            // direction its own way (the characters common to scripts in
            // it, such as digits, with it): a reordered row's, which it is
            // drawn by; a text drawn in its own order those its runs would
            // take running left to right, a neutral character with its
            // marks left to right, as it is drawn.
            levels.clear();
            const bool own = ownOrder();
            if (own) {
                chars.clear();
                for (int k = i; k < end; ++k)
                    chars.push_back(char16_t(text.glyphs[size_t(k)].ch));
                levels = pictext_bidi::StretchLevels(chars.data(), end - i);
                NeutralClustersAsDrawn(chars.data(), levels);
            } else {
                for (int k = i; k < end; ++k)
                    levels.push_back(text.glyphs[size_t(k)].bidiLevel);
            }
            ShapeStretch(text, metrics, style, i, end, deviceFonts, vertical && !style.horizontalInColumn,
                         vertical && style.horizontalInColumn, shaping, levels.data(), own);
        }
        i = std::max(end, i + 1);
    }
}

void SetSkipPlainStretches(bool on)
{
    s_skipPlainStretches = on;
}

} // namespace pictext_forms
