// The text style record: defaults, Apply and Compare, and its binary form.
// The names of its font are in TextStyleFonts.cpp.
#include "ObjectStore/TextStyle.h"

#include "ObjectStore/TextStyle_p.h"

#include "FontManagement/FontManagerBase.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Colors.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

#include <algorithm>
#include <vector>

// Fills, merges, compares and streams text styles. A font is held either as a key of the font
// manager or, when it is not installed, as a missing name, and StyleSetFont decides which. Apply
// takes a mask of attributes to copy and Compare returns a mask of equal ones, both in the same
// bits. Serialize writes or reads one record whose layout follows its leading schema byte, so its
// two halves, and likewise WriteString and ReadString, must change together.
bool CTextStyle::lastStyleReadWasUnicode = false;

namespace {

using textstyle_detail::EndsWithStar;
using textstyle_detail::Fonts;

// Reduces any nonzero value to 1, so that flags can be compared with == in Compare and
// IsExactMatch: a stored 2 and a stored 1 both mean set.
uint8_t Flag(int value)
{
    return value != 0 ? 1 : 0;
}

// Never returns, so callers need no fallback value. A style being read keeps the fields it had
// already taken from the record.
[[noreturn]] void Damaged()
{
    AfxThrowArchiveException(CArchiveException::genericException, nullptr);
}

// The default font's PostScript name, looked up once per font manager.
const CString& DefaultFontName()
{
    static uint32_t s_manager = 0;
    static bool s_looked = false;
    static CString s_name;
    FontaroFontManagerBase* fonts = Fonts();
    // The first key stands for the manager, so a different first key forces a new lookup.
    // `s_looked` is separate because `s_manager` starts at 0: a first key of 0 would otherwise
    // match before any lookup and return the empty name.
    if (!s_looked || s_manager != fonts->GetFirstKey()) {
        s_name = fonts->GetPSName(u"Times", false, false, false);
        s_manager = fonts->GetFirstKey();
        s_looked = true;
    }
    return s_name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Defaults

void CTextStyle::SetDefault(bool allowSharedFontName)
{
    using kestoprocore::KSPreferences;
    const CString defaultName = DefaultFontName();
    // Points to twips: 12 becomes 240. The product is formed in 64 bits so it cannot overflow,
    // then cut to 16 bits; 3276 points (65520) is the largest whole size that fits.
    size = uint16_t(int64_t(KSPreferences::GetProfileInt(u"TextFontPanel", u"Point Size", 12)) * 20);
    CString name = KSPreferences::GetProfileString(u"TextFontPanel", u"Font Name", defaultName.GetString());
    if (name.IsEmpty())
        name = defaultName;
    fontKey = 0;
    // An installed font wins, then a starred shared name if the caller allows it, then the default
    // font.
    if (Fonts()->LookupFont(name)) {
        StyleSetFont(name);
    } else if (allowSharedFontName && EndsWithStar(name)) {
        StyleSetFont(name);
    } else {
        // `name` itself is replaced, not just the argument, because the character set below is
        // looked up from it and must belong to the font really chosen.
        name = defaultName;
        StyleSetFont(name);
    }
    charSet = GetCharSetFromFontName(name);
    // Opaque black: alpha is the top byte, at 255, and the three colour bytes are zero.
    color.all = 0xFF000000;
    fontFamily = 0;
    bold = Flag(KSPreferences::GetProfileInt(u"TextFontPanel", u"Bold", 0));
    italic = Flag(KSPreferences::GetProfileInt(u"TextFontPanel", u"Italic", 0));
    aliasText = Flag(KSPreferences::GetProfileInt(u"TextFontPanel", u"Small Text", 0));
    autoKern = Flag(KSPreferences::GetProfileInt(u"TextFontPanel", u"Auto Kern", 1));
    characterPosition = uint8_t(KSPreferences::GetProfileInt(u"TextFontPanel", u"Char Pos", 0));
    alignment = uint8_t(KSPreferences::GetProfileInt(u"TextParagraphPanel", u"Alignment", 0));
    orientation = uint8_t(KSPreferences::GetProfileInt(u"TextParagraphPanel", u"Text Orientation", 0));
    rotation = Flag(KSPreferences::GetProfileInt(u"TextParagraphPanel", u"Text Rotation", 0));
    antiAlias.SetDefault();
    chainFontKey = 0;
    ideographic = 0;
    legacyLineSpacing = 0;
    // Spacings are in twips, so the line spacing of 40 set next is 2 points. Fields not assigned
    // in this method, such as `flowReversed`, `bitmapSize` and `requestedBold`, are not reset by
    // it directly.
    indent = leftMargin = rightMargin = letterSpacing = 0;
    lineSpacing = 40;
    url.Empty();
    target.Empty();
}

// Turns a name into a font key or a missing name. An installed font gives its menu ID, a name
// ending in a star is registered to obtain a key, and another name leaves the key 0 and is kept in
// `missingFontName`. The result is true for an installed font alone: a registered shared name has
// a key and still returns false.
bool CTextStyle::StyleSetFont(const CString& name)
{
    bool installed = false;
    if (name.IsEmpty()) {
        fontKey = 0;
    } else if (FRFontRef font = Fonts()->LookupFont(name)) {
        fontKey = Fonts()->GetFontMenuID(font);
        UpdateFontInfo();
        missingFontName.Empty();
        installed = true;
    } else if (EndsWithStar(name)) {
        fontKey = Fonts()->RegisterFontName(name);
        missingFontName.Empty();
    } else {
        fontKey = 0;
        missingFontName = name;
    }
    // The substitute font went with the previous font, so it is dropped on every path. A caller
    // that wants one must set it after this call.
    chainFontKey = 0;
    return installed;
}

// Reduces two settings to one number, 0 to 3, with `antiAlias.mode` taking precedence. Mode 2
// gives 3 and another nonzero mode gives 2, whatever `aliasText` says; with mode 0 the result is 1
// for normal text and 0 for aliased text.
int CTextStyle::GetAntiAliasMode() const
{
    if (antiAlias.mode == 2)
        return 3;
    if (antiAlias.mode != 0)
        return 2;
    return aliasText == 0 ? 1 : 0;
}

uint8_t CTextStyle::GetCharSetFromFontName(const CString& name)
{
    // These three names are answered without the font manager, so the result does not depend on
    // installed fonts. Another name that is not found gives 0.
    if (name == u"_\u30B4\u30B7\u30C3\u30AF" || name == u"_\u7B49\u5E45" || name == u"_\u660E\u671D")
        return 128;
    FontaroFontManagerBase* fonts = Fonts();
    FRFontRef font = fonts->LookupFont(name);
    if (!font)
        return 0;
    uint8_t family = 0, charSet = 0;
    fonts->GetFontFamilyAndCharSet(font, family, charSet);
    return charSet;
}

// ---------------------------------------------------------------------------
// Apply and Compare

void CTextStyle::Apply(const CTextStyle* source, long maskValue)
{
    if (!source)
        return;
    // kRealFaces is the top bit, which makes the mask negative where long has 32 bits; the
    // unsigned form keeps the bit and makes the tests plain.
    const uint32_t mask = uint32_t(maskValue);
    const bool relative = (mask & kRelative) != 0;
    // In relative mode the sum wraps at 16 bits, which is how a decrease is expressed: 240 plus
    // 65516 gives 220, a change of -20.
    if (mask & kSize)
        size = relative ? uint16_t(size + source->size) : source->size;
    if (mask & kLetterSpacing)
        letterSpacing = relative ? int16_t(letterSpacing + source->letterSpacing) : source->letterSpacing;
    // Key and missing name are copied together, so the rule that they are never both set carries
    // over from the source. The chained font has its own bit further down.
    if (mask & kFont) {
        fontKey = source->fontKey;
        fontTechnology = source->fontTechnology;
        missingFontName = source->missingFontName;
        UpdateFontInfo();
    }
    if (mask & kColor)
        color = source->color;
    if (mask & kBold)
        bold = source->bold;
    if (mask & kItalic)
        italic = source->italic;
    // Runs after the font, bold and italic copies, so it works on the merged values. When a real
    // face exists, the key moves to it and the faux flag is cleared, or the style would be applied
    // twice. Italic starts from the font left by the bold step, which lets both together reach a
    // bold italic face. Where no such face is found the faux flag stays.
    if ((mask & kRealFaces) && fontKey != 0) {
        FontaroFontManagerBase* fonts = Fonts();
        FRFontRef font = fonts->GetFontStyleRefFromMenuID(fontKey);
        if (bold && fonts->TogglePSName(font, kFRStyleBold, kFRStyleBold, false)) {
            fontKey = fonts->GetFontMenuID(font);
            bold = 0;
        }
        if (italic && fonts->TogglePSName(font, kFRStyleItalic, kFRStyleItalic, false)) {
            fontKey = fonts->GetFontMenuID(font);
            italic = 0;
        }
    }
    if (mask & kRequestedBold)
        requestedBold = source->requestedBold;
    if (mask & kRequestedItalic)
        requestedItalic = source->requestedItalic;
    if (mask & kLegacyLineSpacing)
        legacyLineSpacing = source->legacyLineSpacing;
    if (mask & kKerning)
        autoKern = source->autoKern;
    if (mask & kCharacterPosition)
        characterPosition = source->characterPosition;
    if (mask & kAlignment)
        alignment = source->alignment;
    if (mask & kIndent)
        indent = source->indent;
    if (mask & kLeftMargin)
        leftMargin = source->leftMargin;
    if (mask & kRightMargin)
        rightMargin = source->rightMargin;
    if (mask & kLineSpacing)
        lineSpacing = source->lineSpacing;
    if (mask & kOrientation)
        orientation = source->orientation;
    if (mask & kFlow)
        flowReversed = source->flowReversed;
    if (mask & kRotation)
        rotation = source->rotation;
    if (mask & kAliasText)
        aliasText = source->aliasText;
    // Takes the source's `size`, not its `bitmapSize`; Serialize likewise fills `bitmapSize` from
    // the size when it reads aliased text.
    if (mask & kBitmapSize)
        bitmapSize = int16_t(source->size);
    // Copied whatever the mask says, as is the low bit of `pendingLineHeight` at the end, so even
    // a mask of 0 changes the style.
    auxValue = source->auxValue;
    if (mask & kAntiAlias)
        antiAlias = source->antiAlias;
    if (mask & kChainFont)
        SetChainFont(source->GetChainName());
    if (mask & kIdeographic)
        ideographic = source->ideographic;
    if (mask & kURL)
        url = source->url;
    if (mask & kTarget)
        target = source->target;
    // Replaces bit 0 and keeps the other bits: 6 with a source of 1 or 3 becomes 7, and 7 with a
    // source of 0 becomes 6.
    pendingLineHeight = uint8_t((pendingLineHeight & ~1u) | (source->pendingLineHeight & 1u));
}

// A set bit means the attribute is equal, not different. A null `other` gives 0, the same as
// nothing in common. kRelative and kRealFaces steer Apply and are never set here.
uint32_t CTextStyle::Compare(const CTextStyle* other) const
{
    if (!other)
        return 0;
    uint32_t same = 0;
    auto set = [&same](uint32_t bit, bool equal) {
        if (equal)
            same |= bit;
    };
    set(kSize, size == other->size);
    set(kFont, fontKey == other->fontKey && missingFontName == other->missingFontName);
    set(kColor, color.all == other->color.all);
    set(kBold, bold == other->bold);
    set(kItalic, italic == other->italic);
    set(kLetterSpacing, letterSpacing == other->letterSpacing);
    set(kKerning, autoKern == other->autoKern);
    set(kCharacterPosition, characterPosition == other->characterPosition);
    set(kLegacyLineSpacing, legacyLineSpacing == other->legacyLineSpacing);
    set(kURL, url == other->url);
    set(kAlignment, alignment == other->alignment);
    set(kIndent, indent == other->indent);
    set(kLeftMargin, leftMargin == other->leftMargin);
    set(kRightMargin, rightMargin == other->rightMargin);
    set(kLineSpacing, lineSpacing == other->lineSpacing);
    set(kOrientation, orientation == other->orientation);
    set(kFlow, flowReversed == other->flowReversed);
    set(kRotation, rotation == other->rotation);
    set(kTarget, target == other->target);
    set(kAliasText, aliasText == other->aliasText);
    set(kBitmapSize, bitmapSize == other->bitmapSize);
    set(kChainFont, chainFontKey == other->chainFontKey);
    set(kIdeographic, ideographic == other->ideographic);
    set(kAntiAlias, antiAlias == other->antiAlias);
    // Family and style are compared by name because different keys can share them: the regular and
    // bold faces of one family set kFamilyName without kFont.
    FontaroFontManagerBase* fonts = Fonts();
    set(kFamilyName, fonts->GetFamilyName(fontKey) == fonts->GetFamilyName(other->fontKey));
    set(kStyleName, fonts->GetStyleName(fontKey) == fonts->GetStyleName(other->fontKey));
    set(kRequestedBold, requestedBold == other->requestedBold);
    set(kRequestedItalic, requestedItalic == other->requestedItalic);
    return same;
}

// Stricter than Compare: it also covers drawing and layout fields that have no mask bit, such as
// `decoration`, `kinsoku` and `glyphTurn`. Left out are, among others, `charSet`, `fontFamily`,
// `fontTechnology`, `auxValue`, the ascent and descent, and the pending fields. A new field that
// alters how text looks has to be added here, or two different styles will pass as one.
bool CTextStyle::IsExactMatch(const CTextStyle* other) const
{
    // How the glyphs stand and the room they hold, drawn only, count too.
    if (other && (glyphTurn != other->glyphTurn || horizontalInColumn != other->horizontalInColumn ||
                  inlineWidth != other->inlineWidth || inlineHeight != other->inlineHeight))
        return false;
    // The null test is repeated because the check above skips a null `other` instead of returning.
    return other && size == other->size && fontKey == other->fontKey && requestedBold == other->requestedBold &&
           requestedItalic == other->requestedItalic && color.all == other->color.all && bold == other->bold &&
           italic == other->italic && letterSpacing == other->letterSpacing &&
           legacyLineSpacing == other->legacyLineSpacing && autoKern == other->autoKern &&
           characterPosition == other->characterPosition && alignment == other->alignment &&
           indent == other->indent && leftMargin == other->leftMargin && rightMargin == other->rightMargin &&
           lineSpacing == other->lineSpacing && orientation == other->orientation &&
           flowReversed == other->flowReversed && rotation == other->rotation && aliasText == other->aliasText &&
           bitmapSize == other->bitmapSize && antiAlias == other->antiAlias && chainFontKey == other->chainFontKey &&
           ideographic == other->ideographic && missingFontName == other->missingFontName && url == other->url &&
           target == other->target && decoration == other->decoration && baselineShift == other->baselineShift &&
           highlightColor.all == other->highlightColor.all && lastLineAlignment == other->lastLineAlignment &&
           justifyLetters == other->justifyLetters && breakOpportunity == other->breakOpportunity &&
           kinsoku == other->kinsoku && ligatureLevel == other->ligatureLevel && digitCase == other->digitCase &&
           digitWidth == other->digitWidth && paragraphDirection == other->paragraphDirection &&
           smallCapitals == other->smallCapitals;
}

// ---------------------------------------------------------------------------
// Strings of the record

void CTextStyle::WriteString(CArchive& ar, int schema, const CString& text)
{
    // The newest form is chosen by the archive's own schema and the older forms by `schema`, so
    // callers must pass the schema that belongs to this archive, as Serialize does.
    if (CKsaVersion::SchemaForStore(verArray, ar) >= kNewestSchema) {
        ar << text;
        return;
    }
    // The older forms end a text at its first zero.
    const CString cut = text.Left(text.Find(u'\0') < 0 ? text.GetLength() : text.Find(u'\0'));
    const int length = cut.GetLength();
    if (schema > 9) {
        if (length >= 256 || (length == 255 && cut[0] == 0xFFFE)) {
            // Too long for the length byte: the archive's string form, whose
            // marker (0xFF, then the code unit 0xFFFE) no text begins with
            // (one that does goes this way too).
            ar << cut;
            return;
        }
        // No terminator is stored: "Times" becomes the byte 5 and five 16-bit units, 11 bytes in
        // all.
        ar << uint8_t(length);
        for (char16_t c : cut.View())
            ar << uint16_t(c);
        return;
    }
    if (length >= 256) {
        ar << uint8_t(0);
        return;
    }
    // The first call has no buffer and just measures. Its result is used as a count without the
    // terminator, hence the + 1 from here on.
    const int bytes = CUTFConversion::WideCharToMBChar(cut.GetString(), -1, nullptr, 0, -1);
    // The limit is on bytes, so 254 bytes of text plus the terminator is the most that fits. In a
    // double-byte code page 130 characters can need 260 bytes and be dropped, though they pass the
    // test on length above.
    if (bytes + 1 > 255) {
        ar << uint8_t(0);  // its multibyte form does not fit the length byte
        return;
    }
    std::vector<char> buffer(size_t(bytes) + 1, 0);
    CUTFConversion::WideCharToMBChar(cut.GetString(), -1, buffer.data(), bytes + 1, -1);
    // The length byte counts the terminator: "Times" is stored as 6 and six bytes.
    ar << uint8_t(bytes + 1);
    ar.Write(buffer.data(), size_t(bytes) + 1);
}

namespace {

// The rest of the archive's string form after its marker 0xFF 0xFFFE: the
// length in code units, then the units; keeps at most `keep` of them.
std::u16string ReadArchivedRest(CArchive& ar, size_t keep)
{
    // The length widens in steps, an all-ones value meaning that the next larger size follows: 300
    // is the byte 0xFF and then the 16-bit value 300.
    uint8_t b = 0;
    ar >> b;
    uint64_t length = b;
    if (b == 0xFF) {
        uint16_t w = 0;
        ar >> w;
        length = w;
        if (w == 0xFFFF) {
            uint32_t d = 0;
            ar >> d;
            length = d;
            if (d == 0xFFFFFFFF)
                ar >> length;
        }
    }
    std::u16string text;
    // Bounded by `keep`, so a huge stored length does not cause a huge allocation.
    text.reserve(size_t(std::min<uint64_t>(length, keep)));
    // Units beyond `keep` are still read, because the archive must stand at the next field
    // afterwards.
    for (uint64_t i = 0; i < length; ++i) {
        uint16_t unit = 0;
        ar >> unit;
        if (text.size() < keep)
            text.push_back(char16_t(unit));
    }
    return text;
}

}  // namespace

// Reads the forms that WriteString produces. The stored text is consumed whole and cut to
// `capacity` only in memory, so a long text does not shift the fields after it.
void CTextStyle::ReadString(CArchive& ar, int schema, CString& text, int capacity)
{
    // `capacity` counts a terminator: 256 keeps 255 code units, 64 keeps 63, and 1 or less keeps
    // none.
    const size_t keep = capacity > 1 ? size_t(capacity - 1) : 0;
    if (schema >= kNewestSchema) {
        CString read;
        ar >> read;
        text = read.Left(int(keep));
        return;
    }
    uint8_t n = 0;
    ar >> n;
    if (schema >= 10) {
        std::u16string units;
        units.reserve(n);
        for (int i = 0; i < n; ++i) {
            uint16_t unit = 0;
            ar >> unit;
            // A length byte of 0xFF alone is an ordinary text of 255 units; only with 0xFFFE as
            // its first unit is it the archive's string form. Both parts of the marker are
            // consumed by now, so ReadArchivedRest starts at the length.
            if (i == 0 && n == 0xFF && unit == 0xFFFE) {
                text = CString(ReadArchivedRest(ar, keep));
                // WriteString cuts a text at its first zero before storing it, so a zero within
                // the kept units means damage.
                if (text.View().find(u'\0') != std::u16string_view::npos)
                    Damaged();
                return;
            }
            units.push_back(char16_t(unit));
        }
        if (units.find(u'\0') != std::u16string::npos)
            Damaged();  // the stored length must be the text's
        text = CString(std::u16string_view(units).substr(0, keep));
        return;
    }
    // The extra zero byte ends the text even when the record holds no terminator, so the length
    // scan below stays inside the buffer.
    std::vector<char> bytes(size_t(n) + 1, 0);
    if (n)
        ar.ReadExact(bytes.data(), n);
    const size_t length = std::char_traits<char>::length(bytes.data());
    // The stored length may count the terminator or not: 5 or 6 for "Times". A lone 0, written for
    // a text that was too long, passes as empty, while a zero earlier in the bytes fails.
    if (n != length && n != length + 1)
        Damaged();
    std::vector<char16_t> wide(length + 1, 0);
    // An empty text skips the conversion, and a negative result is taken as empty below.
    const int units = length ? CUTFConversion::MBCharToWideChar(bytes.data(), int(length), wide.data(),
                                                                 int(wide.size()), -1)
                             : 0;
    text = CString(std::u16string_view(wide.data(), size_t(std::max(units, 0))).substr(0, keep));
}

// ---------------------------------------------------------------------------
// The record

void CTextStyle::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t t = CKsaVersion::SchemaForStore(verArray, ar);
        // Tells whether the record's schema is at least the one used for a document version. The
        // schemas written are 5, 7, 10, 12 and 15, so from(6) means 7 and up and from(8) means 12
        // and up. The reader tests lower numbers, such as s >= 6 or s >= 11, which split these
        // five values the same way and also cover records of the schemas between.
        auto from = [t](int version) { return t >= CKsaVersion::SchemaForVersion(verArray, version); };
        // The face's own bold and italic are folded into a copy, so saving does not change the
        // live style.
        CTextStyle copy = *this;
        if (fontKey != 0)
            Fonts()->GetBoldItalicIntoStyle(copy);
        ar << t << size;
        WriteString(ar, t, copy.GetPlatformFontName());
        // From schema 14 on the reader finds the font by this second name and ignores the platform
        // name above, which is still written to keep the layout.
        if (from(10)) {
            WriteString(ar, t, GetFontName());
            ar << uint32_t(fontTechnology);
        }
        SRGB stored = color;
        SketchUtilities::SerializeColor(ar, stored);
        ar << fontFamily << charSet;
        // Without a font key there is no face to fold, so the requested styles are stored and the
        // wish for bold or italic outlives a missing font.
        ar << uint8_t(fontKey != 0 ? copy.bold : requestedBold) << uint8_t(fontKey != 0 ? copy.italic : requestedItalic);
        ar << legacyLineSpacing << autoKern << characterPosition << alignment;
        ar << lineSpacing << indent << leftMargin << rightMargin << letterSpacing;
        // The first 128 characters, in the place every schema has; from schema 12 on the whole
        // link follows at the end of the record.
        WriteString(ar, t, url.Left(128));
        if (from(6))
            ar << orientation << flowReversed << rotation;
        if (from(7))
            ar << aliasText;
        if (from(6))
            WriteString(ar, t, target);
        if (from(8)) {
            antiAlias.Serialize(ar);
            WriteString(ar, t, url);
        }
        return;
    }

    uint8_t s = 0;
    ar >> s;
    lastStyleReadWasUnicode = s > 9;
    // Nothing more is read for schemas 0 and 1, and the style keeps the values it had.
    if (s < 2)
        return;
    CKsaVersion::CheckSchema(verArray, s);
    ar >> size;
    CString firstName;
    ReadString(ar, s, firstName, 256);
    bool genericName = false;
    if (s >= 14) {
        CString name;
        ReadString(ar, s, name, 256);
        if (name.IsEmpty())
            name = FontaroFontManagerBase::GetSystemDefaultFontName();
        // IsSharedFontName takes a reference it may write to, so it gets a copy. The star then
        // marks the name as shared for StyleSetFont: "Title" becomes "Title*".
        CString itemName = name;
        if (IsSharedFontName(itemName) && !EndsWithStar(name))
            name += u"*";
        // Remembered until the anti-aliasing has been read, since resetting it here would be
        // overwritten.
        genericName = IsGenericFontName(name);
        StyleSetFont(name);
        uint32_t technology = 0;
        ar >> technology;
        fontTechnology = int32_t(technology);
    }
    SketchUtilities::SerializeColor(ar, color);
    if (s <= 3)
        color.rgb.alpha = 255;
    uint8_t value = 0;
    ar >> fontFamily >> charSet >> value;
    bold = Flag(value);
    // Schema 2 packs four settings into one byte: bit 0 italic, bit 1 legacy line spacing, bit 2
    // kerning off, bits 3 and 4 the position. 13 (binary 01101) gives italic, no legacy spacing,
    // no kerning and superscript.
    if (s < 3) {
        ar >> value;
        italic = value & 1;
        legacyLineSpacing = (value >> 1) & 1;
        autoKern = (value & 4) ? 0 : 1;
        characterPosition = (value >> 3) & 3;
    } else {
        ar >> value;
        italic = Flag(value);
        ar >> value;
        // Out-of-range bytes are not treated alike: here 2 or more rejects the record, while for
        // kerning below it just counts as on.
        if (value >= 2)
            Damaged();
        legacyLineSpacing = value;
        ar >> value;
        autoKern = value >= 2 ? 1 : value;
        ar >> characterPosition;
    }

    // Up to schema 13 the font can be resolved only now, because finding the face from the
    // platform name needs the bold and italic flags just read.
    if (s <= 13) {
        SetBoldItalic(firstName, bold != 0, italic != 0, true);
        if (fontKey == 0) {
            FontaroFontManagerBase* fonts = Fonts();
            CString found = fonts->GetPSName(firstName, requestedBold != 0, requestedItalic != 0, true);
            // A last attempt for names starting with an underscore. If this finds nothing either,
            // StyleSetFont gets the stored name, which keeps it as missing if it is neither
            // installed nor starred.
            if (found.IsEmpty() && !firstName.IsEmpty() && firstName[0] == u'_')
                found = fonts->UpgradeJapaneseFonts(firstName);
            StyleSetFont(found.IsEmpty() ? firstName : found);
        }
    } else if (fontKey != 0) {
        // A styled face keeps its own style: only what the face does not
        // carry stays faux.
        CTextStyle folded = *this;
        folded.bold = 0;
        folded.italic = 0;
        Fonts()->GetBoldItalicIntoStyle(folded);
        // The flags were zeroed first, so one that is set now comes from the face. Storing folded
        // the face's style into the saved flags; without this step a bold face would come back
        // with faux bold on top.
        if (folded.bold)
            bold = 0;
        if (folded.italic)
            italic = 0;
    }

    ar >> alignment >> lineSpacing >> indent >> leftMargin >> rightMargin >> letterSpacing;
    if (s >= 5)
        ReadString(ar, s, url, 1024);
    else
        url.Empty();
    // Overrides whatever was read above, so it has to come after those reads.
    if (s <= 9)
        legacyLineSpacing = 1;
    // Records below schema 6 lack these three, so they are cleared first. Values of 2 or more fall
    // back to 0 and do not reject the record.
    orientation = flowReversed = rotation = 0;
    if (s >= 6) {
        ar >> orientation >> flowReversed >> rotation;
        if (orientation >= 2)
            orientation = 0;
        if (flowReversed >= 2)
            flowReversed = 0;
        if (rotation >= 2)
            rotation = 0;
    }
    aliasText = 0;
    if (s >= 8) {
        ar >> value;
        aliasText = Flag(value);
        if (aliasText)
            bitmapSize = int16_t(size);
    }
    // The record has no place for these two, so values left from earlier use of the object are
    // cleared.
    chainFontKey = 0;
    ideographic = 0;
    target.Empty();
    if (s >= 7)
        ReadString(ar, s, target, 64);
    // Older records get mode 0, which lets `aliasText` alone decide in GetAntiAliasMode.
    if (s >= 11)
        antiAlias.Serialize(ar);
    else
        antiAlias.mode = 0;
    // Must follow the reads of `aliasText` and `antiAlias`: a generic device font drops both,
    // whatever the record held.
    if (genericName) {
        aliasText = 0;
        antiAlias.mode = 0;
        antiAlias.thickness = 0;
        antiAlias.sharpness = 0;
    }
    // Replaces the link read earlier, which storing cuts to 128 characters, with the whole one, up
    // to 1023.
    if (s >= 12)
        ReadString(ar, s, url, 1024);
    // Schema 13 ends with a text and a 32-bit value that the style does not keep; they are read so
    // that the archive stands at the end of the record.
    if (s == 13) {
        CString dropped;
        ReadString(ar, s, dropped, 256);
        uint32_t droppedValue = 0;
        ar >> droppedValue;
    }
}
