// Layout of a classic text: measuring characters, breaking and placing
// lines, fitting the frame, and the position queries.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Dodidov/VArovezu.h"
#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicTextForms.h"
#include "ObjectStore/PicTextTurn.h"
#include "playerengine/CharMetrics.h"

using namespace pictext_detail;

namespace {

// Turns styled characters into placed lines and answers caret and hit-test questions about them.
// Compose drives the work in a fixed order: directions are resolved, characters measured, an
// auto-expanding frame sized from the advances, then lines broken and placed inside that frame.
// The steps share the glyph, style and line arrays and the frame, in twips, 20 to a pixel. A dirty
// character range limits what is measured again, and needCompose tells whether anything has to
// run. The position queries call Compose first, while CharAddBounds does not, because Compose
// itself uses it before needCompose is cleared.
constexpr SCOORD kLimit = 115200;

// Saturates instead of wrapping, so an oversized advance or box stays at the end of the 16-bit
// range: 40000 becomes 32767, where a plain cast would give a negative number.
int16_t Clamp16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}


// Ascent factors of the generic device fonts by size (twips).
double AscentFactor(const CString& name, int v)
{
    // Twenty twips make one unit of w, so the cases below are whole sizes. For _sans at 240 twips
    // w is 12 and the factor 1.375, which turns an ascent of 200 into 275.
    const int w = v / 20;
    if (name == u"_sans") {
        if (v < 420) {
            switch (w) {
            case 7: case 18: return 1.2;
            case 8: return 1.5;
            case 9: case 10: return 1.12;
            case 11: case 12: return 1.375;
            case 13: case 19: return 1.3;
            case 14: case 15: return 1.18;
            case 16: case 20: return 1.25;
            case 17: return 1.15;
            default: return 1.0;
            }
        }
        if (v < 660)
            return 1.166;
        return v < 1460 ? 1.18 : 1.16;
    }
    if (name == u"_serif") {
        if (v < 340) {
            switch (w) {
            case 8: case 11: case 12: return 1.34;
            case 13: case 14: case 15: return 1.2;
            case 9: case 16: return 1.25;
            default: return 1.15;
            }
        }
        if (v < 660)
            return 1.15;
        return v < 1300 ? 1.2 : 1.18;
    }
    if (name == u"_typewriter") {
        if (v < 380) {
            switch (w) {
            case 7: return 1.25;
            case 9: return 1.125;
            case 11: case 12: return 1.34;
            case 13: case 14: case 15: case 16: return 1.2;
            case 17: return 1.15;
            case 18: return 1.07;
            default: return 1.0;
            }
        }
        if (v < 660)
            return 1.122;
        if (v < 980)
            return 1.025;
        return v < 1620 ? 1.05 : 1.075;
    }
    // A name outside the three handled above keeps its measured ascent.
    return 1.0;
}

// Line metrics of the font engine: 0.75 above and 0.17 below without a font.
void GetFontaroMetrics(const CTextStyle* style, float& ascent, float& descent)
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    uint32_t key = (!style->IsGenericFont() && style->chainFontKey) ? style->chainFontKey : style->fontKey;
    if (!key && fonts)
        key = fonts->GetFontMenuID(fonts->LookupFont(style->GetRealFontName(true, true, true)));
    // These values stand when there is no font manager or no key. The top is negative because y
    // grows downwards, hence the sign change when it is handed out as an ascent.
    float top = -0.75f, desc = 0.17f, gap = 0.08f;
    if (key && fonts)
        fonts->GetHorizontalMetrics(key, top, desc, gap);
    ascent = -top;
    descent = desc;
}

bool FullWidthForm(unsigned short ch)
{
    // Half-width forms lie between the two ranges, from U+FF61 to U+FFDF, and must stay out:
    // UpdateCharMetrics gives a matching character a whole em of advance in some fonts.
    return (ch >= 0xFF01 && ch <= 0xFF60) || (ch >= 0xFFE0 && ch <= 0xFFE6);
}

// The line metrics of a style at a size: ascent and descent in twips.
void SizeMetrics(CharMetrics& metrics, const CTextStyle* style, int size, int& ascent, int& descent)
{
    // The metrics are fractions of the em. A font that reports zero for both gets the font
    // engine's values instead, since zero would give lines without height.
    float a = metrics.GetAscent(), d = metrics.GetDescent();
    if (a == 0 && d == 0)
        GetFontaroMetrics(style, a, d);
    // Adding 0.5 before the cast rounds to the nearest twip: at size 240 a descent of 0.17 gives
    // 40.8, stored as 41.
    ascent = int(a * float(size) + 0.5f);
    descent = int(d * float(size) + 0.5f);
    // A total above three times the size is taken as unusable and measured again through the font
    // engine. At size 240 the limit is 720 twips; the sum is widened to 64 bits for the
    // comparison.
    if (int64_t(ascent) + descent > 3 * int64_t(size)) {
        GetFontaroMetrics(style, a, d);
        ascent = int(a * float(size) + 0.5f);
        descent = int(d * float(size) + 0.5f);
    }
}

// Characters after which a line may not end, such as opening brackets. This table and the three
// after it are searched by bisection, so a new entry must go in at its ascending place or lookups
// will miss entries.
const unsigned short kCantEndLine[] = {
    0x0028, 0x005B, 0x007B, 0x00A0, 0x0F0C, 0x0F3A, 0x0F3C, 0x169B, 0x2007, 0x2011, 0x201A, 0x201E, 0x202F, 0x2045,
    0x207D, 0x208D, 0x2329, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301A, 0x301D, 0xFD3E,
    0xFE35, 0xFE37, 0xFE39, 0xFE3B, 0xFE3D, 0xFE3F, 0xFE41, 0xFE43, 0xFE59, 0xFE5B, 0xFE5D, 0xFEFF, 0xFF08, 0xFF3B,
    0xFF5B, 0xFF62};
// Characters that may not start a line, such as closing brackets, full stops and small kana. The
// no-break space U+00A0 is here and in kCantEndLine, which forbids a break on either side of it.
const unsigned short kCantBeginLine[] = {
    0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A0, 0x0589, 0x0E5A, 0x0E5B, 0x0F0C,
    0x0F3B, 0x0F3D, 0x169C, 0x17D4, 0x17D6, 0x17D7, 0x17D8, 0x17D9, 0x17DA, 0x2007, 0x2011, 0x202F, 0x203C, 0x2044,
    0x2046, 0x207E, 0x208E, 0x232A, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017,
    0x3019, 0x301B, 0x301C, 0x301E, 0x301F, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,
    0x308E, 0x309B, 0x309C, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7,
    0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FD, 0xFD3F, 0xFE36, 0xFE38, 0xFE3A, 0xFE3C, 0xFE3E, 0xFE40, 0xFE42, 0xFE44,
    0xFE50, 0xFE52, 0xFE54, 0xFE55, 0xFE56, 0xFE57, 0xFE5A, 0xFE5C, 0xFE5E, 0xFEFF, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF67, 0xFF68, 0xFF69, 0xFF6A, 0xFF6B,
    0xFF6C, 0xFF6D, 0xFF6E, 0xFF6F, 0xFF70, 0xFF9E, 0xFF9F};
// Signs that stay with a digit following them, as a currency sign does: CJKLineBreakOK tests this
// table against the character before the digit.
const unsigned short kNumericPostfix[] = {0x0024, 0x002B, 0x002D, 0x005C, 0x00A3, 0x00A4, 0x00A5, 0x00B1, 0x09F2,
                                          0x09F3, 0x0E3F, 0x17DB, 0x20A0, 0x20A1, 0x20A2, 0x20A3, 0x20A4, 0x20A5,
                                          0x20A6, 0x20A8, 0x20A9, 0x20AA, 0x20AB, 0x20AC, 0x20AD, 0x20AE, 0x20AF,
                                          0x2116, 0x2212, 0x2213, 0xFE69, 0xFF04, 0xFFE1, 0xFFE5, 0xFFE6};
// Signs that stay with a digit in front of them, such as percent and degree: CJKLineBreakOK tests
// this table against the character after the digit.
const unsigned short kNumericPrefix[] = {0x0025, 0x00A2, 0x00B0, 0x2030, 0x2031, 0x2032, 0x2033, 0x2034, 0x2035,
                                         0x2036, 0x2037, 0x20A7, 0x2103, 0x2109, 0x2126, 0xFE6A, 0xFF05, 0xFFE0};

template <size_t N>
bool InTable(const unsigned short (&table)[N], unsigned short ch)
{
    return std::binary_search(table, table + N, ch);
}

bool Western(unsigned short ch)
{
    // Space, hyphen and ASCII digits fall in the first range too, so a pair made of them is
    // settled in LineBreakOK by the space and hyphen rule and does not reach the tables.
    return ch < 0x0500 || (ch >= 0x0530 && ch <= 0x05FF) || (ch >= 0x1E00 && ch <= 0x22FF);
}

bool Digit(unsigned short ch)
{
    return ch >= u'0' && ch <= u'9';
}

} // namespace

bool CJKLineBreakOK(unsigned short prev, unsigned short next)
{
    // A break is allowed unless one of three rules forbids it, so two plain ideographs can be
    // parted anywhere. The first rule covers the bracket and punctuation tables.
    if (InTable(kCantEndLine, prev) || InTable(kCantBeginLine, next))
        return false;
    // The digit rules work only on ASCII digits. U+FFE5 followed by 5 stays together here, and 5
    // followed by U+FF05 stays together by the next test.
    if (Digit(next) && InTable(kNumericPostfix, prev))
        return false;
    if (Digit(prev) && InTable(kNumericPrefix, next))
        return false;
    return true;
}

bool LineBreakOK(const CTextStyle*, unsigned short prev, unsigned short next)
{
    if (prev == kReturn)
        return true;
    // Between two Western characters only a space or hyphen opens a break, and it falls after that
    // character. If just one of the pair is Western, the CJK rules decide, so a Latin word can be
    // parted from an ideograph beside it.
    if (Western(prev) && Western(next))
        return prev == kSpace || prev == u'-';
    return CJKLineBreakOK(prev, next);
}

namespace {

// A rich text run's own break opportunities before the classic rules
// (CTextStyle::breakOpportunity).
bool RichLineBreakOK(uint8_t rich, const CTextStyle* para, unsigned short prev, unsigned short next)
{
    if (rich == CTextStyle::kBreakAny)
        return true;
    // BreakOneLine ends a line at kReturn before it asks here, so for its purposes these two modes
    // offer no break at all inside the run.
    if (rich == CTextStyle::kBreakNone || rich == CTextStyle::kBreakExplicit)
        return prev == kReturn;
    return LineBreakOK(para, prev, next);
}

// A rich text run's character that may not begin a line and overflows the
// line by `overflow`: whether it stays on it (CTextStyle::kinsoku).
bool KinsokuStays(const CTextStyle& style, unsigned short ch, int64_t overflow, int advance)
{
    if (style.kinsoku == CTextStyle::kKinsokuPushOut || !InTable(kCantBeginLine, ch))
        return false;
    // Without push-in or push-out, the character stays if no more than half of it sticks out: with
    // an advance of 200, an overflow of 100 stays and 101 moves to the next line.
    return style.kinsoku == CTextStyle::kKinsokuPushIn || overflow * 2 <= advance;
}

} // namespace

// Gives the drawn size and the baseline shift of a superscript or subscript, and returns whether
// the style is one. Both outputs are set in either case, so callers may use them without testing
// the result.
bool CTextStyle::CalcAdjust(unsigned short* adjustedSize, short* shift) const
{
    if (characterPosition == 0) {
        *adjustedSize = size;
        *shift = 0;
        return false;
    }
    // Raised and lowered text is drawn at 65 percent: size 240 becomes 156. Alias text is then
    // snapped to whole pixels.
    int adjusted = int(float(size) * 0.65f + 0.5f);
    if (aliasText)
        adjusted = SnapToPixel(adjusted);
    *adjustedSize = uint16_t(std::clamp(adjusted, 0, 65535));
    *shift = 0;
    // The shift is derived from the style's measured ascent and descent, so it stays 0 until those
    // are set or when they are out of proportion to the size. Negative is up: position 1 with an
    // ascent of 200 gives -70, and other nonzero positions go down by 35 percent of the descent.
    if (ascent > 0 && descent > 0 && ascent < 2 * int(size) && descent < int(size)) {
        if (characterPosition == 1)
            *shift = short(-int(float(ascent) * 0.35f + 0.5f));
        else
            *shift = short(int(float(descent) * 0.35f + 0.5f));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Queries of the whole text

bool CPicText::IsVertical()
{
    // The first character's style speaks for the whole text. UpdateCharMetrics writes the same
    // orientation into each style it measures, so runs cannot disagree after it. Without
    // characters the first style answers, and without styles the text is horizontal.
    if (nGlyphs > 0)
        return StyleOf(0).orientation == 1;
    return !styles.empty() && styles[0].orientation == 1;
}

// Text made only of spaces and returns counts as empty, so this can be true while nGlyphs is above
// zero.
bool CPicText::Empty()
{
    for (int i = 0; i < nGlyphs; ++i)
        if (glyphs[size_t(i)].ch != kReturn && glyphs[size_t(i)].ch != kSpace)
            return false;
    return true;
}

bool CPicText::IsSmallText()
{
    // The last character is left out of the test, and a text of one character gives false.
    for (int i = 0; i + 1 < nGlyphs; ++i)
        if (StyleOf(i).aliasText)
            return true;
    return false;
}

bool CPicText::HasAutoKerning()
{
    for (int i = 0; i < nGlyphs; ++i)
        if (StyleOf(i).autoKern)
            return true;
    return false;
}

// Grid fitting changes advances, so it is limited to horizontal editable text that starts at the
// near edge and is not both multiline and word wrapped. BreakOneLine asks through
// CanUseDodidovPixelGridFit, which also needs a matrix and the renderer's consent.
bool CPicText::WantUseDodidovPixelGridFit()
{
    if (IsVertical() || !IsEditable() || nGlyphs <= 0)
        return false;
    if ((editFlags & kMultiline) && (editFlags & kWordWrap))
        return false;
    return StyleOf(0).alignment == 0;
}

bool CPicText::CanUseDodidovPixelGridFit(const MATRIX* m, const CTextStyle* style)
{
    if (!WantUseDodidovPixelGridFit() || !m)
        return false;
    MATRIX scaled = *m;
    MATRIX scale{3276, 0, 0, 3276, 0, 0};
    MatrixConcat(m, &scale, &scaled);
    return VArovezu::UseDodidov(&scaled, style, (editFlags & kDeviceFonts) != 0);
}

// With keepScrollBox the scrollable flag and editability decide alone, even for an auto-expanding
// text. Otherwise auto-expansion rules a scroll box out, and a single-line editable field is one
// even without the scrollable flag.
bool CPicText::IsScrollBox(bool keepScrollBox)
{
    if (keepScrollBox)
        return scrollable != 0 && IsEditable();
    return !autoExpand && IsEditable() && (scrollable != 0 || !(editFlags & kMultiline));
}

// ---------------------------------------------------------------------------
// Compose and measuring

void CPicText::Compose(bool keepScrollBox)
{
    // Set before the early return, so that drawnBounds starts from the visible area even when the
    // layout is still current.
    drawnBounds = visibleBounds;
    if (!needCompose)
        return;
    // The steps below read the first character without checking, so an empty text has to leave
    // here.
    if (nGlyphs <= 0) {
        needCompose = false;
        return;
    }
    DoApplyFontChains();
    // The direction each character is drawn in, before the marks are placed
    // for it: characters whose direction changed are shaped again.
    int turnedFrom = -1, turnedTo = -1;
    pictext_bidi::ResolveLevels(*this, &turnedFrom, &turnedTo);
    if (turnedFrom >= 0)
        InvalChars(turnedFrom, turnedTo);
    // The order matters: CalcFlexWidth sums the advances measured here, and LayoutLines breaks
    // against the frame that CalcFlexWidth has just sized.
    UpdateCharMetrics();
    CalcFlexWidth();
    LayoutLines(keepScrollBox);
    // Tells FindLineFromPos to add up line heights from the frame or the scroll offset, rather
    // than read the edge from the stored line position.
    linesPlaced = false;
    SRECT box;
    RectSetEmpty(&box);
    // Read after the layout, because the boxes to redraw come from the new lines. The range is
    // cleared only after this, as UpdateCharMetrics needs it earlier.
    if (dirtyStart >= 0)
        CharAddBounds(dirtyStart, dirtyEnd, &box);
    AddUpdate(box);
    dirtyStart = dirtyEnd = -1;
    // Cleared before the scrolling below, so that a position query made from there finds the
    // layout current and does not start Compose again.
    needCompose = false;
    // A scroll box keeps the caret's line in view.
    if (IsScrollBox(false) && nLines > 0)
        ScrollUpdate(-1, CaretLine());
}

// Measures the characters of the dirty range: advance, and an ink box relative to the pen. Font
// data is set up once for each run of equal style and carried through the loop in adjusted, shift
// and the box metrics, so these must be refreshed whenever the style index changes.
void CPicText::UpdateCharMetrics()
{
    if (dirtyStart < 0)
        return;
    // The character before the range is measured again as well, since its kerned advance depends
    // on the first changed character.
    int from = std::max(0, dirtyStart - 1);
    int to = std::min(dirtyEnd, nGlyphs);
    CharMetrics& metrics = SharedCharMetrics();
    const bool vertical = IsVertical();
    const bool deviceFonts = (editFlags & kDeviceFonts) != 0;
    pictext_forms::WidenToRuns(*this, vertical, deviceFonts, from, to);
    CDocumentModel* doc = OwnerModel();
    int previousIndex = -1;
    CTextStyle* previous = nullptr;
    unsigned short adjusted = 0;
    short shift = 0;
    int boxAscent = 0, boxDescent = 0;
    for (int i = from; i < to; ++i) {
        CTextChar& g = glyphs[size_t(i)];
        CTextStyle* s = &styles[size_t(g.styleIndex)];
        if (g.styleIndex != previousIndex) {
            previousIndex = g.styleIndex;
            s->document = doc;
            s->styleBits |= kMeasured;
            const CString name = s->GetRealFontName(true, true, true);
            metrics.SetFontName(name.GetString(), s->size, s->bold ? 700 : 400, s->italic != 0,
                                vertical && s->ideographic, 0);
            // A run whose compared properties match the run before takes over its ascent and
            // descent, while adjusted and shift simply keep their values from that run. Runs with
            // an inline box are excluded and measure for themselves.
            const bool copied = previous && (previous->Compare(s) & 0xdd03db) == 0xdd03db &&
                                !previous->HoldsInlineBox() && !s->HoldsInlineBox();
            if (copied) {
                s->ascent = previous->ascent;
                s->descent = previous->descent;
            } else {
                // An ideographic run in a column is centred on it, so the em is halved: size 240
                // gives 120 and 120. Other runs use the font's own metrics.
                int a = 0, d = 0;
                if (vertical && s->ideographic)
                    a = d = s->size >> 1;
                else
                    SizeMetrics(metrics, s, s->size, a, d);
                s->ascent = Clamp16(a);
                s->descent = Clamp16(d);
                // Has to follow the two assignments above, because the shift is computed from this
                // ascent and descent.
                s->CalcAdjust(&adjusted, &shift);
            }
            // The ink box uses the metrics of the size actually drawn. Alias text keeps the full
            // metrics, a centred ideograph halves the adjusted size, and a superscript or
            // subscript is measured again at its smaller size.
            if (s->aliasText) {
                boxAscent = s->ascent;
                boxDescent = s->descent;
            } else if (vertical && s->ideographic) {
                boxAscent = boxDescent = adjusted >> 1;
            } else if (adjusted == s->size) {
                boxAscent = s->ascent;
                boxDescent = s->descent;
            } else {
                SizeMetrics(metrics, s, adjusted, boxAscent, boxDescent);
            }
            const CString own = s->GetFontName();
            // A copied run already carries the factor in its ascent and must not be scaled twice.
            // For a freshly measured run this comes after the shift and the box metrics are taken,
            // so it makes the line taller without moving the ink.
            if (!copied && s->IsGenericFont() && !own.IsEmpty() && own[0] == u'_') {
                const double f = AscentFactor(own, s->size);
                s->ascent = Clamp16(std::llround(double(s->ascent) * f));
            }
            s->orientation = vertical ? 1 : 0;
            previous = s;
        }
        // BreakOneLine fits only characters whose glyph is 0 to the pixel grid, so a value left
        // from an earlier measuring would keep them from being fitted.
        g.glyph = 0;
        // A return stays in the character array and belongs to a line, but takes no room and has
        // no ink.
        if (g.ch == kReturn) {
            g.advance = g.inkLeft = g.inkRight = g.inkTop = g.inkBottom = 0;
            g.gridFitted = 0;
            continue;
        }
        // Kerning needs a following character inside the measured range that is not a return.
        // Otherwise the second entry of chars is 0 and the string ends after one character.
        const bool kern = s->autoKern && !(editFlags & kDeviceFonts) && !s->IsGenericFont() && i + 1 < to &&
                          glyphs[size_t(i + 1)].ch != kReturn;
        const char16_t chars[3] = {char16_t(g.ch), char16_t(kern ? glyphs[size_t(i + 1)].ch : 0), 0};
        const float width = metrics.GetTextWidth(chars, kern);
        int64_t advance = 0, inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0;
        const int size = s->size;
        // An upright ideograph fills a whole em cell centred on the column, whatever width the
        // font reports, and moves the pen down by its size.
        if (vertical && s->ideographic) {
            inkLeft = -(size >> 1);
            inkRight = size >> 1;
            inkTop = shift;
            inkBottom = shift + size;
            advance = size;
        } else {
            // The width is a fraction of the em: 0.5 at an adjusted size of 240 gives 120 twips.
            // Full-width forms in the two fonts named below advance by the full size instead.
            advance = int64_t(float(adjusted) * width);
            if (s->ideographic && FullWidthForm(g.ch)) {
                const CString own = s->GetFontName();
                if (own == u"_\u30B4\u30B7\u30C3\u30AF" || own == u"_gothic")
                    advance = size;
            }
            const int64_t w = int64_t(width * float(adjusted));
            if (!vertical) {
                // Ink is measured from the baseline with y growing down. A superscript with shift
                // -70, box ascent 130 and box descent 33 reaches from -200 to -37.
                inkLeft = 0;
                inkRight = w;
                inkTop = int64_t(shift) - boxAscent;
                inkBottom = int64_t(shift) + boxDescent;
            } else if (!s->rotation) {
                // An upright letter in a column is centred across it and advances by its line
                // height rather than its width.
                inkLeft = -(w / 2);
                inkRight = w / 2;
                inkTop = shift;
                inkBottom = int64_t(shift) + boxAscent + boxDescent;
                advance = int64_t(boxAscent) + boxDescent;
            } else {
                // A sideways letter lies along the column, so its width becomes the length of the
                // ink downwards, and the advance stays the width computed above.
                inkLeft = -(size >> 1);
                inkRight = size >> 1;
                inkTop = 0;
                inkBottom = w;
            }
        }
        // A negative width would turn the box inside out, so it is reduced to an empty one.
        inkRight = std::max(inkRight, inkLeft);
        inkBottom = std::max(inkBottom, inkTop);
        // Snapping comes before the letter spacing is added, so the spacing itself is not rounded
        // to pixels.
        if (s->aliasText)
            advance = SnapToPixel(int32_t(std::clamp<int64_t>(advance, -100000, 100000)));
        advance += s->letterSpacing;
        // Negative letter spacing can bring characters together but cannot move the pen backwards.
        if (advance < 0)
            advance = 0;
        g.advance = Clamp16(advance);
        g.inkLeft = Clamp16(inkLeft);
        g.inkRight = Clamp16(inkRight);
        g.inkTop = Clamp16(inkTop);
        g.inkBottom = Clamp16(inkBottom);
        // The advance is fresh and unfitted, so BreakOneLine may correct it once more.
        g.gridFitted = 0;
    }
    // These passes rework the results of the loop for shaped forms, turned glyphs and inline
    // boxes, so they must run after it and before any width is summed.
    pictext_forms::ApplyForms(*this, metrics, vertical, deviceFonts, from, to);
    if (vertical)
        pictext_turn::FitHorizontalRuns(*this, from, to);
    else
        pictext_turn::FitTurnedGlyphs(*this, from, to);
    pictext_turn::FitInlineBoxes(*this, from, to);
}

void CPicText::CalcFlexWidth()
{
    // Only an auto-expanding text takes its width from its content; other frames keep theirs and
    // the lines wrap inside it.
    if (!autoExpand || nGlyphs <= 0)
        return;
    // The smallest content width is 120 twips, or 6 pixels, which leaves a frame with room even
    // for a lone return.
    int64_t widest = 120, sum = 0;
    const CTextStyle* para = &StyleOf(0);
    for (int i = 0; i < nGlyphs; ++i) {
        if (i == 0 || glyphs[size_t(i - 1)].ch == kReturn)
            para = &StyleOf(i);
        sum += glyphs[size_t(i)].advance;
        if (glyphs[size_t(i)].ch == kReturn) {
            // A hanging indent can cancel the left margin but not make it negative. An advance sum
            // of 1000 with indent 40, left margin 60 and right margin 20 asks for 1120, and the
            // extent becomes 1124.
            const int64_t margins = std::max(0, para->indent + para->leftMargin) + para->rightMargin;
            widest = std::max(widest, sum + margins);
            sum = 0;
        }
    }
    const SCOORD extent = SCOORD(std::min<int64_t>(widest + 4, 163760));
    const bool vertical = IsVertical();
    SCOORD& low = vertical ? frameRect.ymin : frameRect.xmin;
    SCOORD& high = vertical ? frameRect.ymax : frameRect.xmax;
    const SRECT old = frameRect;
    // The alignment of the first character chooses what stays in place: the far edge for 1, the
    // centre for 2, the near edge otherwise. Centred, a frame from 0 to 1000 with extent 1124
    // becomes -62 to 1062.
    switch (StyleOf(0).alignment) {
    case 1:
        low = high - extent;
        break;
    case 2: {
        const SCOORD centre = SCOORD((int64_t(low) + high) / 2);
        low = centre - extent / 2;
        high = centre + extent / 2;
        break;
    }
    default:
        high = low + extent;
        break;
    }
    if (old.xmin == frameRect.xmin && old.xmax == frameRect.xmax && old.ymin == frameRect.ymin &&
        old.ymax == frameRect.ymax)
        return;
    // Both the old and the new frame are redrawn, since a shrinking frame leaves its former area
    // behind. The negative inset grows the band by 40 twips on each side.
    SRECT band;
    RectUnion(&old, &frameRect, &band);
    RectInset(-40, &band);
    AddUpdate(band);
}

// ---------------------------------------------------------------------------
// Lines

void CPicText::BreakOneLine(LayoutContext* ctx)
{
    // Finds where the line starting at ctx->pos ends, storing its start, length and edges in the
    // context without placing anything. In a column the line runs along y, so near and far are the
    // top and bottom of the frame.
    const bool vertical = IsVertical();
    const CTextStyle* para = ctx->paraStyle;
    const int pos = ctx->pos;
    const SCOORD nearEdge = vertical ? frameRect.ymin : frameRect.xmin;
    const SCOORD farEdge = vertical ? frameRect.ymax : frameRect.xmax;
    int32_t left = para->leftMargin;
    // A right-to-left paragraph's first line is indented from the right.
    const bool fromRight = !vertical && para->paragraphDirection == CTextStyle::kRightToLeft;
    const bool firstLine = pos == 0 || glyphs[size_t(pos - 1)].ch == kReturn;
    if (firstLine && !fromRight)
        left += para->indent;
    // A hanging indent stops at the frame: a left margin of 100 with an indent of -140 gives 0,
    // not -40.
    if (left < 0)
        left = 0;
    left += nearEdge;
    int32_t inset = para->rightMargin;
    if (firstLine && fromRight)
        inset = std::max(0, inset + para->indent);
    int32_t right = farEdge - inset;
    left = std::min<int32_t>(left, farEdge - glyphs[0].advance);
    // Margins that meet or cross still leave a line of 20 twips, so the breaking below has a
    // positive width to work with.
    if (right < left + 20)
        right = left + 20;
    ctx->lineLeft = left;
    ctx->lineRight = right;
    int64_t available = int64_t(right) - left;
    ctx->lineStart = pos;
    // Pixel-grid fitting: advances corrected once per measuring so that stems
    // land on pixels at the text's own scale.
    const bool fit = !vertical && CanUseDodidovPixelGridFit(&matrix, para);
    MATRIX fitMatrix = matrix;
    if (fit) {
        const MATRIX toPixels{3277, 0, 0, 3277, 0, 0};
        MatrixConcat(&matrix, &toPixels, &fitMatrix);
    }
    // Index of the first character after the latest permitted break, or -1 while there is none.
    int lastBreak = -1;
    int end = nGlyphs;
    for (int i = pos; i < nGlyphs; ++i) {
        CTextChar& g = glyphs[size_t(i)];
        // The return is counted in the line it ends, which is why the next line starts behind it
        // and firstLine can recognise a new paragraph by looking one character back.
        if (g.ch == kReturn) {
            end = i + 1;
            break;
        }
        if (fit && g.ch != kSpace && !g.gridFitted && g.glyph == 0) {
            CTextStyle* s = &styles[size_t(g.styleIndex)];
            VArovezu& renderer = VArovezu::GetInstance();
            renderer.SetStyle(s);
            // The width consumed so far is the pen's distance from the line's start. The renderer
            // gets it in pixels, since fitting depends on where a stem falls.
            const int64_t used = int64_t(right) - left - available;
            const SPOINT at{SCOORD(std::clamp<int64_t>(used, -kLimit, kLimit)), 0};
            SPOINT device{0, 0};
            MatrixDeltaTransformPoint(&matrix, &at, &device);
            ADFTypesetAttrs attrs;
            // The advance is scaled by the ratio of fitted to plain scale, plus the shift in
            // pixels turned into twips: 120 at a ratio of 1.05 with no shift becomes 126. A zero
            // scale would divide by zero and leaves the advance alone.
            if (renderer.GetTypesetAttrs(&fitMatrix, g.ch, float(device.x) / 20.0f, float(device.y) / 20.0f,
                                         &s->antiAlias, 1, attrs) &&
                attrs.scaleX != 0)
                g.advance = Clamp16(int64_t(20.0f * attrs.xShift + float(g.advance) * attrs.fittedScaleX / attrs.scaleX));
            // Set even when no attributes came back. Without the mark, a later layout of the same
            // measurements would apply the correction to an advance already corrected.
            g.gridFitted = 1;
        }
        available -= g.advance;
        const CTextStyle& own = styles[size_t(g.styleIndex)];
        const uint8_t rich = own.breakOpportunity;
        // Spaces never overflow, so they hang past the edge instead of starting the next line. A
        // run with explicit breaks runs on past the edge too.
        if (g.ch != kSpace && available < 0 && rich != CTextStyle::kBreakExplicit &&
            !KinsokuStays(own, g.ch, -available, g.advance)) {
            // With no usable break the word is cut before the character that does not fit. If that
            // is the line's first character it is kept anyway: a line must take at least one
            // character, or LayoutLines would make no progress.
            if (lastBreak > pos)
                end = lastBreak;
            else
                end = i == pos ? i + 1 : i;
            break;
        }
        if (i + 1 >= nGlyphs) {
            end = nGlyphs;
            break;
        }
        // Each character of such a run ends its line, except before a return, which joins this
        // line rather than making an empty one.
        if (rich == CTextStyle::kBreakAll && glyphs[size_t(i + 1)].ch != kReturn) {
            end = i + 1;
            break;
        }
        // Noted only after the character has passed the width test, so a break behind an
        // overflowing character cannot be chosen.
        if (RichLineBreakOK(rich, para, g.ch, glyphs[size_t(i + 1)].ch))
            lastBreak = i + 1;
    }
    ctx->lineLength = end - ctx->lineStart;
}

// Places the line that BreakOneLine has measured off. It gathers the line's metrics, gives each
// character its step to the next, applies the alignment, and then walks the line again to collect
// the ink bounds. The start, length and edges in the context must be current, and ctx->pos is
// moved to the next line.
void CPicText::LayoutOneLine(LayoutContext* ctx, CTextLine* line, bool reuse)
{
    const bool vertical = IsVertical();
    const bool rtl = vertical && IsFlowReversed();
    const int start = ctx->lineStart;
    const int end = start + ctx->lineLength;
    ctx->pos = end;
    uint8_t alignment = ctx->paraStyle->alignment;
    // A justified paragraph's closing line is not stretched; it is set from the near edge.
    if (alignment == 3 && end > start && glyphs[size_t(end - 1)].ch == kReturn)
        alignment = 0;
    const CTextLine old = *line;
    // Only a record kept from the previous layout can be compared. If the line now holds other
    // characters, both the old and new ranges are reported, because characters may have left this
    // line as well as joined it.
    if (reuse) {
        const int oldEnd = old.firstChar + old.charCount;
        const bool rangeChanged = old.firstChar != start || oldEnd != end;
        const bool alignChanged = old.alignment != alignment;
        if (rangeChanged)
            InvalChars(std::min(old.firstChar, start), std::max(oldEnd, end));
        if (alignChanged)
            InvalChars(old.firstChar, oldEnd);
    }
    // Trailing spaces and the return are left out of the used width, so right-aligned or centred
    // text is placed by its visible characters.
    int visibleEnd = end;
    while (visibleEnd > start &&
           (glyphs[size_t(visibleEnd - 1)].ch == kSpace || glyphs[size_t(visibleEnd - 1)].ch == kReturn))
        --visibleEnd;
    // The leading starts far below zero so that a negative line spacing can win the maximum;
    // starting at 0 would discard it.
    int32_t leading = -16000, ascent = 0, descent = 0, columnWidth = 0;
    int64_t used = 0;
    int spaces = 0, others = 0;
    int previousIndex = -1;
    // A run set side by side across a column is as wide as its characters
    // together: the column is at least that wide.
    int64_t acrossWidth = 0;
    const CTextStyle* lastRun = ctx->paraStyle;
    for (int i = start; i < end; ++i) {
        CTextChar& g = glyphs[size_t(i)];
        CTextStyle& s = styles[size_t(g.styleIndex)];
        if (g.styleIndex != previousIndex) {
            previousIndex = g.styleIndex;
            // The spacing holds a whole line height until the run has been measured. It becomes
            // the remainder once: a height of 300 with ascent 200 and descent 50 leaves 50.
            // Clearing the flag prevents a second subtraction.
            if (s.pendingLineHeight) {
                s.lineSpacing = Clamp16(int64_t(s.lineSpacing) - (int64_t(s.ascent) + s.descent));
                s.pendingLineHeight = 0;
            }
            // Here the value is in thousandths of ascent plus descent: 40 with a height of 250
            // becomes 10 twips.
            if (s.pendingRelativeLetterSpacing) {
                s.letterSpacing = Clamp16(int64_t(s.letterSpacing) * (int64_t(s.ascent) + s.descent) / 1000);
                s.pendingRelativeLetterSpacing = 0;
            }
            leading = std::max<int32_t>(leading, s.lineSpacing);
            ascent = std::max<int32_t>(ascent, s.ascent);
            descent = std::max<int32_t>(descent, s.descent);
            if (vertical)
                columnWidth = std::max<int32_t>(columnWidth, s.size);
            lastRun = &s;
        }
        if (vertical) {
            columnWidth = std::max<int32_t>(columnWidth, int32_t(g.inkRight) - g.inkLeft);
            if (s.horizontalInColumn && g.ch != kReturn) {
                const int64_t width = std::max<int64_t>(0, int64_t(g.inkRight) - g.inkLeft);
                const bool continues = i > start && glyphs[size_t(i - 1)].ch != kReturn &&
                                       styles[size_t(glyphs[size_t(i - 1)].styleIndex)].horizontalInColumn;
                // Widths add up while the neighbouring characters are also set across, and start
                // over otherwise. Three characters of 120 need a column of 360; the cap fits the
                // 16-bit field that stores the width.
                acrossWidth = continues ? acrossWidth + width : width;
                columnWidth = static_cast<int32_t>(std::max<int64_t>(columnWidth, std::min<int64_t>(acrossWidth, 32767)));
            }
        }
        // Trailing characters count towards the line's height and column width, but their steps
        // are set later, when it is known how much room is left.
        if (i >= visibleEnd)
            continue;
        if (!vertical) {
            g.dx = g.advance;
            g.dy = 0;
        } else {
            g.dy = g.advance;
            // For upright letters dx carries the half difference in width to the next one, which
            // keeps both centred: widths of 120 and 80 give 20. The position queries in a column
            // follow dy only.
            if (s.ideographic || s.rotation || i + 1 >= nGlyphs) {
                g.dx = 0;
            } else {
                const CTextChar& n = glyphs[size_t(i + 1)];
                const int32_t sum = (int32_t(g.inkRight) - g.inkLeft) + n.inkLeft - n.inkRight;
                unsigned short adjusted;
                short shift;
                if (s.CalcAdjust(&adjusted, &shift))
                    g.dx = shift > 0 ? 0 : sum;
                else
                    g.dx = sum / 2;
            }
        }
        used += g.advance;
        // Marks and other characters without an advance are not counted, because justification
        // gives them no extra space either.
        if (g.advance > 0) {
            if (g.ch == kSpace)
                ++spaces;
            else
                ++others;
        }
    }
    if (!vertical) {
        // Negative leading may pull lines together only until half the ascent is left between
        // them. With ascent 200, descent 50 and leading -200 the sum is 50, below 100, so the
        // leading becomes -150. Columns keep a quarter of their width in the same way.
        if (int64_t(leading) + ascent + descent < ascent / 2)
            leading = ascent / 2 - ascent - descent;
    } else if (int64_t(leading) + columnWidth < columnWidth / 4) {
        leading = columnWidth / 4 - columnWidth;
    }
    int32_t x, y;
    // A horizontal line is positioned by its baseline, a column by its centre line. ctx->pen is
    // the top of the line or the starting edge of the column, which is the right edge when columns
    // run leftwards.
    if (!vertical) {
        x = ctx->lineLeft;
        y = ctx->pen + ascent;
    } else {
        y = ctx->lineLeft;
        x = rtl ? ctx->pen - columnWidth / 2 : ctx->pen + columnWidth / 2;
    }
    // Negative when the visible text is wider than the line. Alignments 1 and 2 then move its
    // start back before the near edge, while justification is skipped.
    const int64_t slack = int64_t(ctx->lineRight) - ctx->lineLeft - used;
    int32_t& along = vertical ? y : x;
    if (alignment == 1) {
        along = int32_t(along + slack);
    } else if (alignment == 2) {
        along = int32_t(along + slack / 2);
    } else if (alignment == 3 && slack > 0) {
        int64_t amount = 0;
        bool onSpaces = false;
        // Spaces take all the slack if there are any: 300 over 3 spaces adds 100 to each. Without
        // spaces it goes between the characters, so 4 of them share it over 3 gaps. The remainder
        // of the division stays unused at the end.
        if (spaces > 0) {
            amount = slack / spaces;
            onSpaces = true;
        } else if (others >= 2) {
            amount = slack / (others - 1);
        }
        if (lastRun && lastRun->aliasText)
            amount = SnapToPixel(int32_t(amount));
        int lastVisible = visibleEnd - 1;
        for (int i = start; i < visibleEnd; ++i) {
            CTextChar& g = glyphs[size_t(i)];
            // The last visible character gets no extra step, since space after it would not bring
            // the text any closer to the far edge.
            if (i == lastVisible || g.advance <= 0)
                continue;
            if (onSpaces && g.ch != kSpace)
                continue;
            if (vertical)
                g.dy = int32_t(g.dy + amount);
            else
                g.dx = int32_t(g.dx + amount);
        }
    }
    int64_t pen = along;
    for (int i = start; i < visibleEnd; ++i)
        pen += vertical ? glyphs[size_t(i)].dy : glyphs[size_t(i)].dx;
    // Trailing spaces may step at most 40 twips past the line's end, which keeps the caret near
    // the frame. With 30 twips left, two spaces of 60 get 60 and 10.
    for (int i = visibleEnd; i < end; ++i) {
        CTextChar& g = glyphs[size_t(i)];
        const int64_t step = std::max<int64_t>(0, std::min<int64_t>(g.advance, int64_t(ctx->lineRight) + 40 - pen));
        if (vertical) {
            g.dy = int32_t(step);
            g.dx = 0;
        } else {
            g.dx = int32_t(step);
            g.dy = 0;
        }
        pen += step;
    }
    // A line whose place and metrics are unchanged needs no redraw; a new record always does.
    if (!reuse || old.ascent != ascent || old.descent != descent || old.leading != leading || old.x != x ||
        old.y != y || (vertical && old.columnWidth != columnWidth))
        InvalChars(start, end);
    // Filled in before the bounds are collected, because AcrossOrigin and the em box below work
    // from this record.
    line->firstChar = start;
    line->charCount = end - start;
    line->x = x;
    line->y = y;
    if (vertical)
        line->columnWidth = Clamp16(columnWidth);
    line->ascent = Clamp16(ascent);
    line->descent = Clamp16(descent);
    line->leading = Clamp16(leading);
    // The alignment in effect is stored, so the closing line of a justified paragraph compares as
    // 0 in the next layout.
    line->alignment = alignment;
    RectSetEmpty(&line->bounds);
    int64_t px = x, py = y;
    for (int i = start; i < end; ++i) {
        const CTextChar& g = glyphs[size_t(i)];
        // Spaces and returns have no ink and add nothing to the bounds, but the pen still passes
        // over them below.
        if (g.ch != kReturn && g.ch != kSpace) {
            const CTextStyle& run = styles[size_t(g.styleIndex)];
            SRECT box;
            if (!vertical)
                box = SRECT{SCOORD(px + g.inkLeft), SCOORD(px + g.inkRight), SCOORD(py + g.inkTop - run.baselineShift),
                            SCOORD(py + g.inkBottom - run.baselineShift)};
            else if (g.inkTop < 0 && styles[size_t(g.styleIndex)].rotation && !styles[size_t(g.styleIndex)].ideographic)
                // A mark over its base in a sideways run: its cluster's
                // cell, reaching back from its pen, moved across as the
                // mark is.
                box = SRECT{SCOORD(x + g.inkLeft), SCOORD(x + g.inkRight), SCOORD(py + g.inkTop),
                            SCOORD(py + g.inkBottom)};
            else
                box = SRECT{SCOORD(x - columnWidth / 2), SCOORD(x + columnWidth / 2), SCOORD(py),
                            SCOORD(py + g.inkBottom - g.inkTop)};
            if (vertical && run.horizontalInColumn) {
                // A run across its column: its one cell down the column, as
                // wide as the column or the run.
                SRECT cell;
                pictext_turn::AcrossOrigin(*this, *line, i, py, &cell);
                RectOffset(SCOORD(-run.baselineShift), 0, &cell);   // shifted with the box below
                box.ymin = cell.ymin;
                box.ymax = cell.ymax;
                RectUnion(&box, &cell, &box);
            }
            if (vertical) {
                // Drawn across the column by rich text's own shift, and a
                // sideways superscript or subscript with its smaller em box
                // raised or lowered across from the column's middle.
                RectOffset(run.baselineShift, 0, &box);
                unsigned short adjusted = 0;
                short shift = 0;
                if (run.CalcAdjust(&adjusted, &shift) && run.rotation && !run.ideographic && !run.horizontalInColumn &&
                    !run.glyphTurn && run.size > 0) {
                    // With x 0, column width 240, ascent 180, descent 60 and size 240, a
                    // superscript has shift -63 and adjusted size 156. The origin is then 60 - 120
                    // + 63 = 3, and the em reaches from 3 - 39 = -36 to 3 + 117 = 120.
                    const int64_t origin = int64_t(x) + run.baselineShift +
                                           (int64_t(line->columnWidth) - run.ascent - run.descent) / 2 + run.descent -
                                           line->columnWidth / 2 - shift;
                    const SRECT em{SCOORD(origin - int64_t(run.descent) * adjusted / run.size),
                                   SCOORD(origin + int64_t(run.ascent) * adjusted / run.size), box.ymin, box.ymax};
                    RectUnion(&box, &em, &box);
                }
            }
            RectUnion(&line->bounds, &box, &line->bounds);
        }
        if (vertical)
            py += g.dy;
        else
            px += g.dx;
    }
}

void CPicText::ClampFrame()
{
    MakeFrameRectValid(frameRect);
}

// Breaks and places all lines, then lets the frame follow them and works out which lines a scroll
// box shows. There must be at least one character, which Compose ensures.
void CPicText::LayoutLines(bool keepScrollBox)
{
    const bool scrollBox = IsScrollBox(keepScrollBox);
    const bool vertical = IsVertical();
    const bool rtl = vertical && IsFlowReversed();
    const bool editable = IsEditable();
    const int caret = selStart == selAnchor ? selEnd : selStart;
    // Each line holds at least one character, so there can be no more lines than characters;
    // kMaxLines caps the rest.
    const int maxLines = std::min(nGlyphs, int(kMaxLines));
    const int oldLines = nLines;
    // Growing keeps the earlier records, which LayoutOneLine compares against for the first
    // oldLines lines.
    if (int(lines.size()) < maxLines)
        lines.resize(size_t(maxLines));
    nLines = 0;
    LayoutContext ctx;
    ctx.pos = 0;
    ctx.pen = vertical ? (rtl ? frameRect.xmax : frameRect.xmin) : frameRect.ymin;
    ctx.paraStyle = &styles[size_t(glyphs[0].styleIndex)];
    RectSetEmpty(&drawnBounds);
    int caretLine = -1;
    for (int i = 0; i < maxLines; ++i) {
        BreakOneLine(&ctx);
        ++nLines;
        CTextLine& line = lines[size_t(i)];
        LayoutOneLine(&ctx, &line, i < oldLines);
        if (caretLine < 0 && ctx.pos > caret)
            caretLine = i;
        if (vertical)
            ctx.pen += rtl ? -line.columnWidth : line.columnWidth;
        else
            ctx.pen += line.ascent + line.descent;
        if (scrollBox)
            drawnBounds = visibleBounds;
        else
            RectUnion(&drawnBounds, &line.bounds, &drawnBounds);
        // Left before the leading is added, so the space below the last line does not enlarge the
        // frame.
        if (ctx.pos >= nGlyphs)
            break;
        ctx.pen += rtl ? -line.leading : line.leading;
        // The paragraph style changes only after a return. A wrapped line keeps it, even if its
        // own first character has another style.
        if (glyphs[size_t(ctx.pos - 1)].ch == kReturn)
            ctx.paraStyle = &styles[size_t(glyphs[size_t(ctx.pos)].styleIndex)];
        // Layout stops once the pen is 115200 twips out, and the characters after that point get
        // no line.
        if (rtl ? ctx.pen < -kLimit : ctx.pen > kLimit)
            break;
    }
    // The index may come from an earlier, longer layout and is used below to choose the line that
    // sets a scroll box's height.
    if (firstVisibleLine >= nLines)
        firstVisibleLine = nLines - 1;

    // The frame follows the text.
    // An edge moves to the pen when the text is not editable, when it still
    // has the 2880 of a new frame, or when the pen lies beyond it (editable
    // fields only grow); the band between the two edges is redrawn.
    auto moveEdge = [&](SCOORD& edge, SCOORD target, bool beyondIsGreater, bool horizontalEdge) {
        const bool beyond = beyondIsGreater ? target > edge : target < edge;
        if (edge == target || !(!editable || edge == 2880 || beyond))
            return;
        SRECT changed = frameRect;
        if (horizontalEdge) {
            changed.xmin = std::min(edge, target);
            changed.xmax = std::max(edge, target);
        } else {
            changed.ymin = std::min(edge, target);
            changed.ymax = std::max(edge, target);
        }
        RectInset(-40, &changed);
        AddUpdate(changed);
        edge = target;
    };
    const SCOORD pen = SCOORD(std::clamp<int64_t>(ctx.pen, -4 * kLimit, 4 * kLimit));
    if (vertical) {
        if (rtl)
            moveEdge(frameRect.xmin, pen, false, true);
        else
            moveEdge(frameRect.xmax, pen, true, true);
        // Ink can hang below the frame in a column, so the bottom edge is lowered to cover it.
        if (!rtl && !RectIsEmpty(&drawnBounds))
            frameRect.ymax = std::max(frameRect.ymax, drawnBounds.ymax);
        // A column must be long enough for its largest advance and for each paragraph's margins,
        // with 120 twips as the least.
        if (!autoExpand) {
            int64_t tallest = 120;
            for (int i = 0; i < nGlyphs; ++i) {
                tallest = std::max<int64_t>(tallest, glyphs[size_t(i)].advance);
                if (i == 0 || glyphs[size_t(i - 1)].ch == kReturn) {
                    const CTextStyle& s = StyleOf(i);
                    tallest = std::max<int64_t>(tallest, std::max(0, s.indent + s.leftMargin) + s.rightMargin);
                }
            }
            if (int64_t(frameRect.ymax) - frameRect.ymin < tallest)
                frameRect.ymax = SCOORD(std::min<int64_t>(frameRect.ymin + tallest, kLimit));
        }
        ClampFrame();
    } else if (scrollBox) {
        // A scroll box does not follow its text; it only grows to the height of the line it shows.
        const int shown = firstVisibleLine < 0 ? 0 : firstVisibleLine;
        if (shown < nLines) {
            const int32_t height = lines[size_t(shown)].ascent + lines[size_t(shown)].descent;
            if (frameRect.ymax - frameRect.ymin < height)
                frameRect.ymax = frameRect.ymin + height;
        }
        ClampFrame();
    } else {
        // The bottom edge follows the pen, and the frame is then widened if even the widest single
        // character would not fit.
        moveEdge(frameRect.ymax, pen, true, false);
        ClampFrame();
        int64_t widest = 120;
        for (int i = 0; i < nGlyphs; ++i)
            widest = std::max<int64_t>(widest, glyphs[size_t(i)].advance);
        if (int64_t(frameRect.xmax) - frameRect.xmin < widest)
            frameRect.xmax = SCOORD(std::min<int64_t>(frameRect.xmin + widest, kLimit));
        ClampFrame();
    }
    visibleBounds = frameRect;
    RectInset(-40, &visibleBounds);
    if (scrollBox)
        drawnBounds = visibleBounds;
    else
        RectUnion(&drawnBounds, &visibleBounds, &drawnBounds);
    // Drops the records beyond the lines made, so the array and nLines agree again.
    lines.resize(size_t(nLines));

    firstVisibleLine = lastVisibleLine = -1;
    if (IsScrollBox(false) && nLines > 0) {
        // If no line lies wholly inside the visible bounds at the current offset, the offset is
        // reset and the search repeated once. When that fails too, as with a line taller than the
        // box, both indexes stay -1.
        for (int pass = 0; pass < 2; ++pass) {
            auto visible = [&](int i) {
                const CTextLine& l = lines[size_t(i)];
                return visibleBounds.ymin < scrollOffset + l.y - l.ascent &&
                       scrollOffset + l.y + l.descent < visibleBounds.ymax;
            };
            for (int i = 0; i < nLines; ++i)
                if (visible(i)) {
                    firstVisibleLine = i;
                    break;
                }
            if (firstVisibleLine >= 0) {
                // Holds unless a later line turns out not to be fully visible, in which case the
                // line before it is the last.
                lastVisibleLine = nLines - 1;
                for (int i = firstVisibleLine + 1; i < nLines; ++i)
                    if (!visible(i)) {
                        lastVisibleLine = i - 1;
                        break;
                    }
                break;
            }
            scrollOffset = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Position queries

int CPicText::FindLineFromPos(int pos, int* lineTop)
{
    Compose(false);
    const bool vertical = IsVertical();
    const bool rtl = vertical && IsFlowReversed();
    int64_t edge;
    if (vertical)
        edge = rtl ? frameRect.xmax : frameRect.xmin;
    else if (IsScrollBox(false) && nLines > 0)
        edge = int64_t(scrollOffset) + lines[0].y - lines[0].ascent;
    else
        edge = frameRect.ymin;
    // A position that no line claims, such as one past the end, belongs to the last line.
    int found = nLines - 1;
    for (int i = 0; i < nLines; ++i) {
        const bool holds = lines[size_t(i)].firstChar <= pos && (i + 1 >= nLines || pos < lines[size_t(i + 1)].firstChar);
        if (holds) {
            found = i;
            break;
        }
        // The edge is carried to the next line by this line's extent and leading. Columns that run
        // leftwards subtract instead.
        const CTextLine& l = lines[size_t(i)];
        if (vertical)
            edge += rtl ? -(int64_t(l.columnWidth) + l.leading) : int64_t(l.columnWidth) + l.leading;
        else
            edge += int64_t(l.ascent) + l.descent + l.leading;
    }
    // When the lines have been positioned separately, the sum does not describe them, so the edge
    // is derived from the stored baseline or column centre.
    if (linesPlaced && found >= 0 && found < nLines) {
        const CTextLine& l = lines[size_t(found)];
        if (!vertical)
            edge = int64_t(l.y) - l.ascent;
        else
            edge = rtl ? int64_t(l.x) + l.columnWidth / 2 : int64_t(l.x) - l.columnWidth / 2;
    }
    if (lineTop)
        *lineTop = int(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX));
    // With no lines the result is still 0, so a caller must compare it with nLines before using it
    // as an index, as FindXFromPos does.
    return std::max(found, 0);
}

int CPicText::FindXFromPos(int pos)
{
    const int line = FindLineFromPos(pos, nullptr);
    if (line >= nLines)
        return 0;
    const CTextLine& l = lines[size_t(line)];
    const bool vertical = IsVertical();
    // In a line with reordered directions, text order is not left-to-right order, so adding up
    // steps would give the wrong place.
    if (!vertical && pictext_bidi::LineIsReordered(*this, l))
        return int(std::clamp<int64_t>(pictext_bidi::CaretAlong(*this, l, pos), INT32_MIN, INT32_MAX));
    int64_t at = vertical ? l.y : l.x;
    for (int i = l.firstChar; i < pos && i < nGlyphs; ++i)
        at += vertical ? glyphs[size_t(i)].dy : glyphs[size_t(i)].dx;
    return int(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX));
}

void CPicText::CharAddBounds(int first, int end, SRECT* rect)
{
    // The result is added to whatever rect already holds, so a caller wanting only these
    // characters must pass an empty one.
    if (first >= end || !rect)
        return;
    const bool vertical = IsVertical();
    const int count = std::min(nLines, int(lines.size()));
    // Lines are in character order: start at the last line that begins at
    // or before `first` and stop at the first that begins at `end`.
    int lo = 0, hi = count;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (lines[size_t(mid)].firstChar <= first)
            lo = mid;
        else
            hi = mid;
    }
    for (int li = std::max(0, lo - 1); li < count; ++li) {
        const CTextLine& l = lines[size_t(li)];
        if (l.firstChar >= end)
            break;
        const int lineEnd = std::min(l.firstChar + l.charCount, nGlyphs);
        if (lineEnd <= first)
            continue;
        int64_t px = l.x, py = l.y;
        // The walk starts at the line's first character even if it is outside the range, because
        // the pen position comes from the steps before it.
        for (int i = std::max(l.firstChar, 0); i < lineEnd; ++i) {
            const CTextChar& g = glyphs[size_t(i)];
            if (i >= first && i < end && g.ch != kReturn) {
                SRECT box;
                if (!vertical) {
                    // The box covers the advance as well as the ink, over the full height of the
                    // line, so justified gaps and spaces are redrawn too.
                    const int64_t a = std::min<int64_t>(px + g.inkLeft, px);
                    const int64_t b = std::max<int64_t>(px + g.inkRight, px + g.dx);
                    box = SRECT{SCOORD(a), SCOORD(b), SCOORD(l.y - l.ascent), SCOORD(l.y + l.descent)};
                } else {
                    box = SRECT{SCOORD(l.x - l.columnWidth / 2), SCOORD(l.x + l.columnWidth / 2), SCOORD(py),
                                SCOORD(py + g.inkBottom - g.inkTop)};
                }
                RectUnion(rect, &box, rect);
            }
            px += g.dx;
            py += g.dy;
        }
    }
}

// Takes the coordinate across the lines, which is x when the text runs in columns. The last line
// is not tested: anything beyond the others belongs to it, and a coordinate before the first line
// gives 0.
int CPicText::FindLineFromY(int coordinate)
{
    Compose(false);
    if (nLines <= 0)
        return 0;
    const bool vertical = IsVertical();
    const bool rtl = vertical && IsFlowReversed();
    int64_t edge;
    if (vertical)
        edge = rtl ? frameRect.xmax : frameRect.xmin;
    else if (ScrollingMode())
        edge = int64_t(scrollOffset) + lines[0].y - lines[0].ascent;
    else
        edge = frameRect.ymin;
    for (int i = 0; i + 1 < nLines; ++i) {
        const CTextLine& l = lines[size_t(i)];
        if (vertical) {
            edge += rtl ? -(int64_t(l.columnWidth) + l.leading) : int64_t(l.columnWidth) + l.leading;
            if (rtl ? edge < coordinate : edge > coordinate)
                return i;
        } else {
            edge += int64_t(l.ascent) + l.descent + l.leading;
            if (edge > coordinate)
                return i;
        }
    }
    return nLines - 1;
}

int CPicText::FindPosFromX(const CTextLine* line, int coordinate)
{
    Compose(false);
    if (!line)
        return 0;
    const bool vertical = IsVertical();
    int64_t pen = vertical ? line->y : line->x;
    int end = std::min(line->firstChar + line->charCount, nGlyphs);
    // One closing return or space is excluded, so a point past the end gives the position before
    // it rather than the start of the next line.
    if (end > line->firstChar && (glyphs[size_t(end - 1)].ch == kReturn || glyphs[size_t(end - 1)].ch == kSpace))
        --end;
    if (!vertical && pictext_bidi::LineIsReordered(*this, *line))
        return pictext_bidi::PositionAt(*this, *line, coordinate, end);
    for (int i = line->firstChar; i < end; ++i) {
        const int64_t step = vertical ? glyphs[size_t(i)].dy : glyphs[size_t(i)].dx;
        // The nearer side of a character wins: with the pen at 100 and a step of 60, 129 gives the
        // position before the character and 130 the one after.
        if (coordinate < pen + step / 2)
            return i;
        pen += step;
    }
    return end;
}

void CPicText::GetSelectionLoc(SPOINT* out)
{
    if (!out)
        return;
    int top = 0;
    FindLineFromPos(selStart, &top);
    const int along = FindXFromPos(selStart);
    // The first query yields the coordinate across the lines and the second the one along them, so
    // the two change places for columns before the text's matrix is applied.
    SPOINT p = IsVertical() ? SPOINT{top, along} : SPOINT{along, top};
    MatrixTransformPoint(&matrix, &p, out);
}
