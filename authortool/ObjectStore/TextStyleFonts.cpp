// The names of a text style's font: the font that really draws it, generic
// and shared fonts, the platform, effective and decorated names, setting the
// font from a name with bold and italic, and the chained substitute font.
#include "ObjectStore/TextStyle.h"

#include "ObjectStore/TextStyle_p.h"

#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/DocumentModel.h"
#include "Utility/Language.h"

namespace {

using textstyle_detail::EndsWithStar;
using textstyle_detail::Fonts;

// IsGenericFontName turns away names without a leading underscore before it walks this table, so
// an entry that did not start with one would never match.
const char16_t* const kGenericNames[] = {
    u"_sans", u"_serif", u"_typewriter", u"_\u30B4\u30B7\u30C3\u30AF", u"_\u7B49\u5E45", u"_\u660E\u671D",
    u"_gothic", u"_gothicMono", u"_mincho",
};

}  // namespace

// The match is with the whole name: "_sans" is generic, "_sans2" passes the underscore test but
// equals no entry, and an empty name is not generic.
bool IsGenericFontName(const CString& name)
{
    if (name.IsEmpty() || name[0] != u'_')
        return false;
    for (const char16_t* generic : kGenericNames)
        if (name == generic)
            return true;
    return false;
}

// The shared test comes first and fills in the name itself. A zero key then stands for a missing
// font, whose name is kept in missingFontName, and any other key gives the full English name.
CString CTextStyle::GetFontName() const
{
    FontaroFontManagerBase* fonts = Fonts();
    CString name;
    if (fonts->IsSharedFont(fontKey, name))
        return name;
    if (fontKey == 0)
        return missingFontName;
    fonts->GetFontName(fonts->GetFontStyleRefFromMenuID(fontKey), kFRNameFull, name, kFRScriptEnglish);
    return name;
}

// Works in stages: the chained font if asked for, then the style's own name, then a substitute
// from the font map if that font is missing, and last the device font behind a name with a leading
// underscore.
CString CTextStyle::GetRealFontName(bool markMissing, bool resolveGeneric, bool useChain) const
{
    if (useChain && chainFontKey != 0)
        return GetChainName();
    FontaroFontManagerBase* fonts = Fonts();
    CString name = GetFontName();
    bool missing = fontKey == 0;
    if (!missing) {
        // IsSharedFontName rewrites its argument, even when it returns false, so it gets a copy
        // and name stays whole for the star test below.
        CString itemName = name;
        if (IsSharedFontName(itemName)) {
            name = itemName;
            // A shared font counts as missing when the font its item links to has no menu key, not
            // when the item itself is absent.
            missing = fonts->GetFontMenuID(fonts->LookupFont(name)) == 0;
        } else {
            // The name was not found as an item of the document, so a trailing star here means a
            // shared font whose item is gone.
            missing = EndsWithStar(name);
        }
    }
    if (missing) {
        // Marking also forces the last step, so a substitute such as "_sans" is returned as the
        // device font's name. The document is told that it has missing fonts.
        if (markMissing) {
            resolveGeneric = true;
            if (document)
                document->SetHasMissingFonts(true);
        }
        CFontMap* map = CFontMap::GetInstance();
        map->SetFontUsed(name, true);
        CString substitute;
        uint32_t key = 0;
        const CString chosen = map->GetSystemChosenFontString();
        // The map may answer with the string that stands for the system's choice. That is a marker
        // and not a font, so it is replaced by the default font's name.
        if (map->GetMappedFont(name, substitute, key)) {
            name = substitute.CompareNoCase(chosen) == 0 ? CFontMap::GetSystemDefaultFontName() : substitute;
        } else if (name.CompareNoCase(chosen) == 0) {
            name = CFontMap::GetSystemDefaultFontName();
        } else {
            // A name the map does not know gets an entry. Its substitute is the system's choice,
            // except that the three Japanese generic names get their Latin counterparts when the
            // system language is neither 1 nor 4.
            substitute = chosen;
            const int language = UTFMap::GetSystemLanguage(1);
            if (language != 1 && language != 4) {
                if (name == u"_\u30B4\u30B7\u30C3\u30AF")
                    substitute = u"_sans";
                else if (name == u"_\u660E\u671D")
                    substitute = u"_serif";
                else if (name == u"_\u7B49\u5E45")
                    substitute = u"_typewriter";
            }
            // A style without a name adds no entry to the map but still gets the default font
            // below.
            if (!name.IsEmpty()) {
                map->AddFont(name, substitute, charSet);
                map->SetFontUsed(name, true);
            }
            // The call that adds the entry returns the default font, whatever substitute it has
            // just recorded.
            name = CFontMap::GetSystemDefaultFontName();
        }
    }
    // An underscore name that the font manager cannot look up comes back empty, so callers must be
    // ready for an empty result.
    if (resolveGeneric && !name.IsEmpty() && name[0] == u'_') {
        FRFontRef font = fonts->LookupFont(name);
        if (font)
            fonts->GetFontName(font, kFRNameBasePostScript, name, kFRScriptPreference);
        else
            name.Empty();
    }
    return name;
}

// A missing font has no key to ask about, so its remembered name is compared with the generic
// names instead.
bool CTextStyle::IsGenericFont() const
{
    if (fontKey != 0)
        return Fonts()->IsGenericFont(fontKey);
    return IsGenericFontName(missingFontName);
}

bool CTextStyle::IsGenericDeviceFont() const
{
    return IsGenericFontName(GetFontName());
}

bool CTextStyle::IsSharedFont() const
{
    CString name = GetFontName();
    return IsSharedFontName(name);
}

// The name is both input and output. On success it becomes the linked style's font name; on
// failure it may still have lost its parentheses, so pass a copy if the original is needed.
bool CTextStyle::IsSharedFontName(CString& name) const
{
    if (!name.IsEmpty() && name[0] == u'(') {
        const int close = name.Find(u')');
        // For "(Title)" the closing parenthesis is at 6 and Mid(1, 5) gives "Title"; without a
        // closing one, all after the first character is kept.
        name = close < 0 ? name.Mid(1) : name.Mid(1, close - 1);
    }
    CDocumentModel* doc = document;
    // With no document, or one whose lowest state flag is set, the page document being read takes
    // over. It is stored in the style too, so this const method can change document.
    if ((!doc || (doc->GetStateFlags() & 1)) && CDocumentModel::s_ReadPageDoc) {
        doc = CDocumentModel::s_ReadPageDoc;
        document = doc;
    }
    if (!doc)
        return false;
    CFontElem* item = CFontElem::FindFontElem(doc, name);
    if (!item || !item->IsValid())
        return false;
    // An item without a text style is still a shared font; the name then stays that of the item.
    if (const CTextStyle* style = item->GetTextStyle())
        name = style->GetFontName();
    return true;
}

// Generic fonts give their native family name and shared fonts the name filled in by IsSharedFont;
// the rest give their menu name in the preferred script.
CString CTextStyle::GetPlatformFontName() const
{
    if (fontKey == 0)
        return missingFontName;
    FontaroFontManagerBase* fonts = Fonts();
    CString name;
    if (IsGenericFont()) {
        fonts->GetFontName(fonts->GetFontStyleRefFromMenuID(fontKey), kFRNameFamily, name, kFRScriptNative);
    } else if (!fonts->IsSharedFont(fontKey, name)) {
        fonts->GetFontName(fonts->GetFontStyleRefFromMenuID(fontKey), kFRNameMenu, name, kFRScriptPreference);
    }
    return name;
}

CString CTextStyle::GetEffectiveFontName(bool) const
{
    const uint32_t key = GetEffectiveFontKey();
    if (key == 0)
        return missingFontName;
    FontaroFontManagerBase* fonts = Fonts();
    CString name;
    FRFontRef font = fonts->GetFontStyleRefFromMenuID(key);
    fonts->GetFontName(font, fonts->IsGenericFont(key) ? kFRNameFamily : kFRNameFull, name, kFRScriptNative);
    return name;
}

// The chained font replaces the style's own unless that one is generic. A missing font named
// "_sans" therefore gives 0 even with a chain set, and GetEffectiveFontName falls back to
// missingFontName.
uint32_t CTextStyle::GetEffectiveFontKey() const
{
    return (!IsGenericFont() && chainFontKey != 0) ? chainFontKey : fontKey;
}

// Adds suffixes to the given name. With aliasText and a bitmapSize of 240 it adds "_12pt_st";
// orientation 1 adds "_v", then "r" for rotation 1 and "i" for ideographic, so all together end in
// "_vri".
void CTextStyle::DecorateFontName(CString& name) const
{
    if (aliasText) {
        name += u"_";
        name += CString::FromUtf8(std::to_string(bitmapSize / 20));
        name += u"pt_st";
    }
    if (orientation == 1) {
        name += u"_v";
        if (rotation == 1)
            name += u"r";
        if (ideographic)
            name += u"i";
    }
}

void CTextStyle::UpdateFontInfo()
{
    FontaroFontManagerBase* fonts = Fonts();
    const CString name = GetFontName();
    CString itemName = name;
    // The order of the test matters: IsSharedFontName may set document, which is read after it.
    // The lookup uses name because itemName may by now hold the linked font's name.
    if (IsSharedFontName(itemName) && document) {
        if (CFontElem* item = CFontElem::FindFontElem(document, name)) {
            if (const CTextStyle* style = item->GetTextStyle()) {
                bold = style->bold;
                italic = style->italic;
            }
        }
    }
    fonts->GetFontFamilyAndCharSet(fonts->GetFontStyleRefFromMenuID(fontKey), fontFamily, charSet);
}

// A missing font's key is not kept: the style gets key 0 and the name, which is how the other
// methods recognise it. An ordinary font drops the chained font, while shared and missing ones
// leave it.
void CTextStyle::StyleSetFontKey(uint32_t key)
{
    FontaroFontManagerBase* fonts = Fonts();
    if (fonts->IsSharedFont(key)) {
        fontKey = key;
        missingFontName.Empty();
    } else if (fonts->IsMissingFont(key)) {
        fontKey = 0;
        missingFontName = fonts->GetPSName(key);
    } else {
        fontKey = key;
        chainFontKey = 0;
        missingFontName.Empty();
    }
    UpdateFontInfo();
}

// Looks for a real face for the asked styles first. What no face covers stays in bold and italic
// as a style to be imitated, so a flag is cleared once the face itself has that style.
void CTextStyle::SetBoldItalic(const CString& name, bool askBold, bool askItalic, bool byUnicodeName)
{
    FontaroFontManagerBase* fonts = Fonts();
    bold = askBold ? 1 : 0;
    italic = askItalic ? 1 : 0;
    UpdateFontInfo();
    // Dropped after UpdateFontInfo, which uses the document to find a shared font's item.
    document = nullptr;
    requestedBold = bold;
    requestedItalic = italic;

    FRFontRef font = fonts->QuickFindFont(name, byUnicodeName);
    if (!font) {
        // A starred name is looked up among the registered fonts alone and ends the call here,
        // without the search for bold and italic faces.
        if (EndsWithStar(name)) {
            if (const uint32_t key = fonts->LookupRegisteredFont(name)) {
                fontKey = key;
                UpdateFontInfo();
            }
            return;
        }
        font = fonts->LookupFont(name);
    }
    if (font) {
        fontKey = fonts->GetFontMenuID(font);
        missingFontName.Empty();
        // A font with no siblings has no other face to switch to, so bold and italic keep their
        // values.
        if (!fonts->HasSiblings(font)) {
            UpdateFontInfo();
            return;
        }
        // The italic step starts from the face found here, so both can lead to a bold italic face.
        // If the family has just a bold one, the key is that face, bold is 0 and italic stays 1.
        if (bold && fonts->TogglePSName(font, kFRStyleBold, kFRStyleBold, false)) {
            fontKey = fonts->GetFontMenuID(font);
            bold = 0;
        }
        if (italic && fonts->TogglePSName(font, kFRStyleItalic, kFRStyleItalic, false)) {
            fontKey = fonts->GetFontMenuID(font);
            italic = 0;
        }
        if (fontKey != 0 && (askBold || askItalic)) {
            CString english, native;
            fonts->GetFontName(font, kFRNameMenu, english, kFRScriptEnglish);
            fonts->GetFontName(font, kFRNameMenu, native, kFRScriptNative);
            // The name given is not the menu name of the font found, so faces are asked for by
            // that name: both styles as asked, then bold alone, then italic alone, then the plain
            // face with both flags restored.
            if (name != english && name != native) {
                CString face = fonts->GetPSName(name, askBold, askItalic, true);
                if (!face.IsEmpty()) {
                    StyleSetFont(face);
                    bold = italic = 0;
                } else if (askBold && askItalic) {
                    face = fonts->GetPSName(name, true, false, true);
                    if (!face.IsEmpty()) {
                        StyleSetFont(face);
                        bold = 0;
                        italic = 1;
                    } else {
                        face = fonts->GetPSName(name, false, true, true);
                        if (!face.IsEmpty()) {
                            StyleSetFont(face);
                            bold = 1;
                            italic = 0;
                        }
                    }
                }
                if (face.IsEmpty()) {
                    StyleSetFont(fonts->GetPSName(name, false, false, true));
                    bold = askBold ? 1 : 0;
                    italic = askItalic ? 1 : 0;
                }
            }
        }
        UpdateFontInfo();
    }
    // Key 0 needs the name beside it, or GetFontName would have nothing to return. The requested
    // flags are left alone, since the getters below report them for a missing font.
    if (fontKey == 0) {
        bold = italic = 0;
        missingFontName = name;
    }
}

// Returns true when the answer comes from a real face, and false when it comes from the requested
// flags (missing font) or the imitated ones.
bool CTextStyle::GetFauxOrRealBoldAndItalic(bool& outBold, bool& outItalic) const
{
    outBold = requestedBold != 0;
    outItalic = requestedItalic != 0;
    if (fontKey == 0)
        return false;
    FontaroFontManagerBase* fonts = Fonts();
    FRFontData data{fonts->GetFontStyleRefFromMenuID(fontKey)};
    // One styled face in the family is enough for both answers to come from the current face. With
    // a plain face of such a family, an italic flag of 1 is still reported as false.
    if (fonts->FontFamilyHasStyle(data.font, kFRStyleBold) || fonts->FontFamilyHasStyle(data.font, kFRStyleItalic) ||
        fonts->FontFamilyHasStyle(data.font, kFRStyleBoldItalic)) {
        outBold = (data.GetStyle() & kFRStyleBold) != 0;
        outItalic = (data.GetStyle() & kFRStyleItalic) != 0;
        return true;
    }
    outBold = bold != 0;
    outItalic = italic != 0;
    return false;
}

// Tests just the faces that have bold, so a family with an italic face but no bold one still
// reports the bold flag. GetPlatformItalic mirrors this.
bool CTextStyle::GetPlatformBold() const
{
    if (fontKey == 0)
        return requestedBold != 0;
    FontaroFontManagerBase* fonts = Fonts();
    FRFontRef font = fonts->GetFontStyleRefFromMenuID(fontKey);
    if (fonts->FontFamilyHasStyle(font, kFRStyleBold) || fonts->FontFamilyHasStyle(font, kFRStyleBoldItalic))
        return (FRFontData{font}.GetStyle() & kFRStyleBold) != 0;
    return bold != 0;
}

bool CTextStyle::GetPlatformItalic() const
{
    if (fontKey == 0)
        return requestedItalic != 0;
    FontaroFontManagerBase* fonts = Fonts();
    FRFontRef font = fonts->GetFontStyleRefFromMenuID(fontKey);
    if (fonts->FontFamilyHasStyle(font, kFRStyleItalic) || fonts->FontFamilyHasStyle(font, kFRStyleBoldItalic))
        return (FRFontData{font}.GetStyle() & kFRStyleItalic) != 0;
    return italic != 0;
}

// An empty name removes the chained font; the style's own font is not touched either way.
void CTextStyle::SetChainFont(const CString& name)
{
    if (name.IsEmpty()) {
        chainFontKey = 0;
        return;
    }
    FontaroFontManagerBase* fonts = Fonts();
    chainFontKey = fonts->GetFontMenuID(fonts->LookupFont(name));
}

CString CTextStyle::GetChainName() const
{
    if (chainFontKey == 0)
        return CString();
    FontaroFontManagerBase* fonts = Fonts();
    CString name;
    fonts->GetFontName(fonts->GetFontStyleRefFromMenuID(chainFontKey), kFRNamePostScript, name, kFRScriptPreference);
    return name;
}
