// Character sets, encodings, and player device fonts: the family name with
// bold and italic that a movie names a font by, resolved once each.
#include "FontManagement/FontManagerBase.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// Orders by name, then bold, then italic, with false before true, so one name's entries sort
// plain, italic, bold, bold italic. A field left out here would let two different requests share
// one cached font.
bool DeviceFontCacheKey::operator<(const DeviceFontCacheKey& other) const
{
    if (name != other.name)
        return name < other.name;
    if (bold != other.bold)
        return !bold;
    return !italic && other.italic;
}

namespace {

// A script without a case gets 0, which is also what GetFontFamilyAndCharSet reports without a
// font, so a caller can't tell the two apart.
uint8_t CharSetOfScript(int script)
{
    switch (script) {
    case 1: return 128;
    case 2: return 136;
    case 3: return 129;
    case 4: return 178;
    case 5: return 177;
    case 6: return 161;
    case 7: return 204;
    case 21: return 222;
    case 25: return 134;
    case 29: return 238;
    case 30: return 163;
    case 31: return 178;
    case 35: return 162;
    case 38: return 186;
    default: return 0;
    }
}

// Null means the script has no preferred CMap, and GetCIDEncoding then gives up before it looks at
// the CMaps the font offers.
const char* CMapOfScript(int script)
{
    switch (script) {
    case 1: return "83pv-RKSJ-H";
    case 2: return "B5pc-H";
    case 3: return "KSCpc-EUC-H";
    case 25: return "GBpc-EUC-H";
    default: return nullptr;
    }
}

}  // namespace

const std::array<std::string, 256>& FontaroFontManagerBase::MacStandardRomanGlyphNames()
{
    static const std::array<std::string, 256> names = [] {
        std::array<std::string, 256> n;
        for (int i = 0; i < 256; ++i)
            n[size_t(i)] = ".notdef";
        static const char* const kPrintable[] = {
            "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
            "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one",
            "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal",
            "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
            "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright",
            "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
            "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright",
            "asciitilde"};
        // The count must match kPrintable, as nothing checks it: 95 names for codes 32 to 126. "A"
        // is entry 33 and so lands on code 65. Codes below 32 and code 127 keep ".notdef".
        for (int i = 0; i < 95; ++i)
            n[size_t(32 + i)] = kPrintable[i];
        static const char* const kHigh[] = {
            // 0x80
            "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute", "agrave",
            "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute", "egrave",
            // 0x90
            "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute", "ograve",
            "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis",
            // 0xA0
            "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls", "registered",
            "copyright", "trademark", "acute", "dieresis", "notequal", "AE", "Oslash",
            // 0xB0
            "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu", "partialdiff", "summation", "product",
            "pi", "integral", "ordfeminine", "ordmasculine", "Omega", "ae", "oslash",
            // 0xC0 (0xCA, the non-breaking space, is "space" too)
            "questiondown", "exclamdown", "logicalnot", "radical", "florin", "approxequal", "Delta", "guillemotleft",
            "guillemotright", "ellipsis", "space", "Agrave", "Atilde", "Otilde", "OE", "oe",
            // 0xD0 (0xDB is "Euro")
            "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft", "quoteright", "divide", "lozenge",
            "ydieresis", "Ydieresis", "fraction", "Euro", "guilsinglleft", "guilsinglright", "fi", "fl",
            // 0xE0
            "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase", "perthousand", "Acircumflex",
            "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Oacute",
            "Ocircumflex",
            // 0xF0 (0xF0 is "apple")
            "apple", "Ograve", "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde", "macron",
            "breve", "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron"};
        // Entry i names code 128 + i, so position matters: "Euro" is entry 91, code 219 or 0xDB. A
        // name added or dropped in the middle would shift those that follow.
        for (int i = 0; i < 128; ++i)
            n[size_t(128 + i)] = kHigh[i];
        return n;
    }();
    return names;
}

void FontaroFontManagerBase::GetFontFamilyAndCharSet(const FRFontRef& font, uint8_t& family, uint8_t& charSet) const
{
    family = 0;
    charSet = 0;
    if (font)
        charSet = CharSetOfScript(font->GetWritingScript());
}

// The font technology number picks the encoding. The result can be empty, without a font and for
// technology 2 when GetCIDEncoding finds no CMap, so callers must test it.
FREncodingRef FontaroFontManagerBase::GetFontEncoding(const FRFontRef& font) const
{
    if (!font)
        return FREncodingRef();
    const int technology = font->GetFontTechnology();
    switch (technology) {
    case 1:
    case 3:
        return fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingMacRoman);
    case 2:
        return GetCIDEncoding(font);
    case 0:
    case 4:
        if (font->UsesStandardEncoding())
            return fontaro::Encoding::NewFromGlyphNames(MacStandardRomanGlyphNames());
        return fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingMacRoman);
    default:
        return fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingFontBuiltIn);
    }
}

// Tries the CMap preferred for the font's script if the font lists it, then whatever
// GetFirstAvailableEncodingName picks from the font's own list, and ends with an empty reference.
FREncodingRef FontaroFontManagerBase::GetCIDEncoding(const FRFontRef& font) const
{
    if (!font)
        return FREncodingRef();
    const char* wanted = CMapOfScript(font->GetWritingScript());
    if (!wanted)
        return FREncodingRef();
    if (FindCIDEncoding(font, wanted))
        return fontaro::Encoding::FindCMap(wanted);
    char buffer[kNameBufferLength + 1] = {};
    if (GetFirstAvailableEncodingName(font, buffer))
        return fontaro::Encoding::FindCMap(buffer);
    return FREncodingRef();
}

bool FontaroFontManagerBase::FindCIDEncoding(const FRFontRef& font, const char* name) const
{
    if (!font || !name)
        return false;
    for (int i = 0; i < font->GetNumAvailableCMaps(); ++i)
        if (font->GetNthAvailableCMap(i) == name)
            return true;
    return false;
}

// The buffer must hold kNameBufferLength bytes. It is a terminated string on return in both cases,
// empty when the result is false.
bool FontaroFontManagerBase::GetFirstAvailableEncodingName(const FRFontRef& font, char* buffer) const
{
    buffer[0] = 0;
    if (!font || font->GetNumAvailableCMaps() == 0)
        return false;
    // Starting from entry 0 gives a font that lists only Identity CMaps a name too. Otherwise the
    // first other CMap wins: from "Identity-H", "Identity-V", "GBpc-EUC-H" the third is taken.
    std::string chosen = font->GetNthAvailableCMap(0);
    for (int i = 0; i < font->GetNumAvailableCMaps(); ++i) {
        const std::string name = font->GetNthAvailableCMap(i);
        if (name.rfind("Identity-", 0) != 0) {
            chosen = name;
            break;
        }
    }
    const size_t n = std::min(chosen.size(), size_t(kNameBufferLength - 1));
    std::memcpy(buffer, chosen.data(), n);
    buffer[n] = 0;
    return true;
}

// Looks in three places in turn: the cache, the faces of a sibling family of that name, and the
// system set. An empty answer from the system set is cached too, so a name that was not found
// costs no second engine lookup here.
FRFontRef FontaroFontManagerBase::GetFontFromSWFFontNameCache(const char16_t* name, int length, bool bold,
                                                              bool italic)
{
    if (!name || length <= 0)
        return FRFontRef();
    const DeviceFontCacheKey key{CString(name, length), bold, italic};
    if (auto it = m_deviceFontCache.find(key); it != m_deviceFontCache.end())
        return it->second;
    if (auto it = m_siblings.find(key.name); it != m_siblings.end()) {
        // The face slot is 2 for bold plus 1 for italic: plain 0, italic 1, bold 2, bold italic 3.
        // An empty slot falls through to the system set.
        if (const FRFontRef& font = it->second.faces[size_t((bold ? 2 : 0) + (italic ? 1 : 0))]) {
            m_deviceFontCache[key] = font;
            return font;
        }
    }
    FRFontRef font;
    try {
        font = m_systemSet->SWFDeviceFontLookup(key.name.View(), bold, italic);
    } catch (const fontaro::EngineException&) {
        font.reset();
    }
    m_deviceFontCache[key] = font;
    return font;
}

// Adds a second way to the cached lookup: the PostScript name of the family with that style. A
// font found so replaces the empty entry the first step left in the cache, and the next call ends
// at the first step. While nothing is found, each call tries the PostScript name again.
FRFontRef FontaroFontManagerBase::SWFDeviceFontLookup(const CString& name, bool bold, bool italic)
{
    if (name.IsEmpty())
        return FRFontRef();
    FRFontRef font = GetFontFromSWFFontNameCache(name.GetString(), name.GetLength(), bold, italic);
    if (font)
        return font;
    const CString psName = GetPSName(name, bold, italic, false);
    if (!psName.IsEmpty()) {
        font = LookupFont(psName);
        m_deviceFontCache[DeviceFontCacheKey{name, bold, italic}] = font;
    }
    return font;
}

// Gives the name, bold and italic that a movie names the font by, and may exchange font for the
// plain face of its family, the style then being carried by the two flags. On false, name and font
// are untouched and both flags are false.
bool FontaroFontManagerBase::GetSWFFontDesc(FRFontRef& font, CString& name, bool& bold, bool& italic)
{
    bold = false;
    italic = false;
    if (!font)
        return false;
    std::u16string description;
    bool engineBold = false, engineItalic = false;
    try {
        if (!font->GetSWFFontDesc(description, engineBold, engineItalic))
            return false;
    } catch (const fontaro::EngineException&) {
        return false;
    }
    if (description.size() > size_t(kNameBufferLength))
        description.resize(size_t(kNameBufferLength));
    if (description.empty())
        return false;
    name = CString(description);
    bold = engineBold;
    italic = engineItalic;
    // The description is complete at this point. The sibling step only refines it, so an engine
    // failure inside is swallowed and the result stays true.
    try {
        if (HasSiblings(font)) {
            const int style = font->GetStyle();
            // The engine calls the font plain though it has style bits, as with a face described
            // as "Foo Bold" and no flags. If the regular face is described as "Foo", the result
            // becomes "Foo" with bold set.
            if (!engineBold && !engineItalic && style != 0) {
                FRFontRef regular;
                FontCanToggleStyle(font, style, regular);
                std::u16string regularName;
                bool b = false, i = false;
                if (regular && regular->GetSWFFontDesc(regularName, b, i) && !regularName.empty()) {
                    const bool wantBold = (style & kFRStyleBold) != 0;
                    const bool wantItalic = (style & kFRStyleItalic) != 0;
                    // The new name and flags must lead back to this very font; otherwise the movie
                    // would name another face, and the engine's description is kept.
                    if (GetFontFromSWFFontNameCache(regularName.c_str(), int(regularName.size()), wantBold,
                                                    wantItalic) == font) {
                        name = CString(regularName);
                        bold = wantBold;
                        italic = wantItalic;
                        font = regular;
                    }
                }
            } else if (engineBold || engineItalic) {
                if (FRFontRef plain = GetFontFromSWFFontNameCache(name.GetString(), name.GetLength(), false, false))
                    font = plain;
            }
        }
    } catch (const fontaro::EngineException&) {
    }
    return true;
}

// Returns an empty string on success and otherwise the reason as text; engine and memory
// exceptions end here and are turned into such a text.
std::string FontaroFontManagerBase::StreamForLayout(uint32_t key, std::vector<uint8_t>& data, const uint16_t* codes,
                                                    size_t count)
{
    data.clear();
    // The gothic key's generic copy carries no outlines of its own.
    FRFontRef font = key != 0 && key == m_gothicKey && m_gothicLayoutFont ? m_gothicLayoutFont
                                                                           : GetFontStyleRefFromMenuID(key);
    if (!font)
        return "the font is not installed";
    std::u32string characters;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t c = codes[i];
        // A high and a low surrogate make one character: 0xD83D, 0xDE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. A surrogate without its partner is passed on as it stands, and the test
        // of i + 1 keeps the look ahead inside codes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && codes[i + 1] >= 0xDC00 && codes[i + 1] < 0xE000) {
            characters.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (codes[i + 1] - 0xDC00));
            ++i;
        } else {
            characters.push_back(c);
        }
    }
    std::string error;
    try {
        if (!font->StreamForLayout(characters, data, error))
            return error.empty() ? std::string("the font cannot be streamed") : error;
    } catch (const fontaro::EngineException& e) {
        data.clear();
        return "the font engine failed (" + std::to_string(e.Code()) + "): " + e.what();
    } catch (const std::bad_alloc&) {
        data.clear();
        return "out of memory";
    }
    return std::string();
}

// bold and italic go both ways. They are replaced when GetSWFFontDesc describes the font; they
// stay as passed in when the key has no font, when the font is generic, and when the menu name is
// used.
CString FontaroFontManagerBase::GetBaseFontName(uint32_t key, bool& bold, bool& italic)
{
    FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return CString();
    CString name;
    if (m_genericSet->MemberTest(font)) {
        GetFontName(font, kFRNameFamily, name, kFRScriptNative);
        return name;
    }
    bool descBold = false, descItalic = false;
    FRFontRef described = font;
    if (GetSWFFontDesc(described, name, descBold, descItalic)) {
        bold = descBold;
        italic = descItalic;
        return name;
    }
    if ((bold || italic) && HasSiblings(font)) {
        if (bold)
            ToggleBoldIfPossible(font);
        if (italic)
            ToggleItalicIfPossible(font);
    }
    GetFontName(font, kFRNameMenu, name, kFRScriptPreference);
    return name;
}
