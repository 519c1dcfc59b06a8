// Font look-up by name and the names of fonts and keys.
#include "FontManagement/FontManagerBase.h"

#include "FontManagement/FontMap.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/Language.h"
#include "Utility/Localizer.h"

namespace {

// Decides whether a name can go to the engine as it stands: ASCII, no spaces, and no zero that
// would cut it short as a C string. "ArialMT" passes; "Times New Roman" fails at its first space.
// An empty name passes too, and FindFont turns it away.
bool IsPlainPostScriptName(const CString& name)
{
    if (name.GetLength() > FontaroFontManagerBase::kNameBufferLength)
        return false;
    for (char16_t c : name.View())
        if (c > 0x7F || c == u' ' || c == 0)
            return false;
    return true;
}

// The limit counts UTF-16 code units, not characters; shorter text comes back whole.
CString CutName(const std::u16string& text, int limit)
{
    return CString(std::u16string_view(text).substr(0, size_t(limit)));
}

}  // namespace

// Tries the sources from cheapest to broadest: cache, generic names, the direct PostScript name,
// the engine's Unicode name search, then the device font look-up. Each later step runs only while
// no font has been found.
FRFontRef FontaroFontManagerBase::LookupFont(const CString& name)
{
    if (auto it = m_lookupCache.find(name); it != m_lookupCache.end())
        return it->second;
    // Generic names are answered from their own map alone, so they neither enter the cache nor
    // change the counters.
    if (!name.IsEmpty() && name[0] == u'_')
        return FindGenericFont(name);
    FRFontRef font;
    if (IsPlainPostScriptName(name)) {
        ++m_lookupCounts.direct;
        font = FindFont(name.ToUtf8().c_str(), fontaro::kSelectorPostScript);
    }
    if (!font) {
        ++m_lookupCounts.byUnicodeName;
        std::string psName;
        // An engine exception counts as "not found" here, so that the device look-up below still
        // gets its turn.
        try {
            psName = m_systemSet->FindPSNameUni(name.View(), 0, false, fontaro::kSelectorAny);
        } catch (const fontaro::EngineException&) {
        }
        if (!psName.empty())
            font = FindFont(psName.c_str(), fontaro::kSelectorPostScript);
    }
    if (!font) {
        ++m_lookupCounts.device;
        font = SWFDeviceFontLookup(name, false, false);
    }
    // A failed look-up is stored as well: the same unknown name then returns an empty reference at
    // once, for as long as the cache keeps the entry.
    m_lookupCache[name] = font;
    return font;
}

FRFontRef FontaroFontManagerBase::FindFont(const char* psName, uint32_t selector) const
{
    if (!psName || !*psName)
        return FRFontRef();
    FRFontRef font = QuickFindFont(psName, selector);
    // A font that is found but has a non-zero status ends the search with nothing. The generic set
    // is asked only when no font was found at all and the name starts with an underscore.
    if (font && font->GetFontStatus() != 0)
        return FRFontRef();
    if (!font && psName[0] == '_')
        font = m_genericSet->FindFont(psName, fontaro::kSelectorAny);
    return font;
}

FRFontRef FontaroFontManagerBase::QuickFindFont(const char* psName, uint32_t selector) const
{
    if (!psName || !*psName)
        return FRFontRef();
    FRFontRef font = m_systemSet->FindFont(psName, selector);
    // The PostScript selector is a preference, not a condition: a second pass accepts the name
    // under any selector.
    if (!font)
        font = m_systemSet->FindFont(psName, fontaro::kSelectorAny);
    return font;
}

// Stricter than the overload above: it asks for the PostScript selector only, with no second pass.
// It also skips the lookup cache, the generic set and the status test.
FRFontRef FontaroFontManagerBase::QuickFindFont(const CString& name, bool byUnicodeName) const
{
    if (byUnicodeName) {
        std::string psName;
        try {
            psName = m_systemSet->FindPSNameUni(name.View(), 0, false, fontaro::kSelectorAny);
        } catch (const fontaro::EngineException&) {
            return FRFontRef();
        }
        return psName.empty() ? FRFontRef() : m_systemSet->FindFont(psName, fontaro::kSelectorPostScript);
    }
    const std::string utf8 = name.ToUtf8();
    return utf8.empty() ? FRFontRef() : m_systemSet->FindFont(utf8, fontaro::kSelectorPostScript);
}

FRFontRef FontaroFontManagerBase::FindGenericFont(const CString& name) const
{
    auto it = m_genericNames.find(name);
    return it == m_genericNames.end() ? FRFontRef() : it->second;
}

// Reads one kind of name without cutting it or catching engine exceptions; GetFontName wraps it
// and does both. The font must not be empty, since it is dereferenced unchecked.
CString FontaroFontManagerBase::ReadName(const FRFontRef& font, int kind, bool english)
{
    switch (kind) {
    case kFRNamePostScript:
        return CString::FromUtf8(font->GetFontName());
    case kFRNameFamily: {
        const fontaro::ValueKey* key = english ? s_englishKey : s_nativeKey;
        // A family name stored on the font itself wins over the engine's. The value under this key
        // has to be a pointer to a CString that is still alive, because it is cast and copied
        // here.
        if (font->IsKeyDefined(key))
            return *reinterpret_cast<const CString*>(font->GetValue(key));
        return CString(font->GetFamilyName(english));
    }
    case kFRNameFull:
        return CString(font->GetFullName(english));
    case kFRNameMenu: {
        // The menu name is asked for in the preferred script first and in the other one if that is
        // empty. With English wanted the order is 0, then the font's writing script; otherwise it
        // is reversed.
        const int first = english ? 0 : font->GetWritingScript();
        std::u16string name = font->GetPlatformMenuName(fontaro::kSelectorAny, first);
        if (name.empty())
            name = font->GetPlatformMenuName(fontaro::kSelectorAny, english ? font->GetWritingScript() : 0);
        return CString(name);
    }
    case kFRNameStyle: {
        if (font->IsKeyDefined(s_gothicKey))
            return CString();
        std::u16string style = font->GetStyleName(english);
        return style.empty() ? CString(u"Regular") : CString(style);
    }
    case kFRNameBasePostScript:
        if (font->IsKeyDefined(s_baseFontKey)) {
            // The base font is stored as a menu key, not a pointer, so it is resolved at each call
            // and gives an empty name once the key no longer leads to a font.
            FRFontRef base = GetFontStyleRefFromMenuID(uint32_t(font->GetValue(s_baseFontKey)));
            return base ? CString::FromUtf8(base->GetFontName()) : CString();
        }
        return CString::FromUtf8(font->GetFontName());
    default:
        return CString();
    }
}

void FontaroFontManagerBase::GetFontName(const FRFontRef& font, int kind, CString& out, int script)
{
    // Cleared first, so an empty font or an exception leaves an empty string and never the
    // caller's old text.
    out.Empty();
    if (!font)
        return;
    const bool english = script == kFRScriptEnglish ? true : script == kFRScriptNative ? false : UseEnglishNames();
    try {
        out = CutName(ReadName(font, kind, english).Str(), kNameBufferLength);
    } catch (...) {
        out.Empty();
    }
}

// Finds the PostScript name for a font name plus bold and italic. Generic names come back
// unchanged and names ending in "*" give nothing. If the quick route by Unicode or PostScript name
// fails, the scan over installed families takes over.
CString FontaroFontManagerBase::GetPSName(const CString& name, bool bold, bool italic, bool byUnicodeName)
{
    if (!name.IsEmpty() && name[0] == u'_')
        return name;
    if (!name.IsEmpty() && name.Right(1) == u"*")
        return CString();
    if (byUnicodeName) {
        std::string psName;
        try {
            psName = m_systemSet->FindPSNameUni(name.View(), bold ? 700 : 400, italic, fontaro::kSelectorAny);
        } catch (const fontaro::EngineException&) {
        }
        if (!psName.empty())
            return CString::FromUtf8(psName);
    } else if (FRFontRef font = QuickFindFont(name, false)) {
        // Bold is applied before italic, and italic only if bold succeeded. If either fails,
        // control drops to the family scan below instead of returning a face without the wanted
        // style.
        bool ok = true;
        if (bold)
            ok = TogglePSName(font, kFRStyleBold, kFRStyleBold, false);
        if (ok && italic)
            ok = TogglePSName(font, kFRStyleItalic, kFRStyleItalic, false);
        if (ok)
            return GetPSName(GetFontMenuID(font));
    }

    // The family scan. A platform name ("Times") that no family has matches
    // the first family the engine names as its stand-in.
    CString match;
    FRFamilyListRef list = GetFamilyList(m_systemSet);
    // The first usable face stands for its family and is compared by English and native name, so
    // either spelling matches whatever the name preference is. The test on `match` in the loop
    // makes the first hit final.
    auto scan = [&](const CString& wanted) {
        for (size_t i = 0; i < list->GetNumFamilies() && match.IsEmpty(); ++i) {
            FRFamilyRef family = list->GetNthFamily(i);
            if (family->GetNumFonts() == 0)
                continue;
            FRFontRef first = family->GetNthFont(0);
            if (!OKToUseFont(first))
                continue;
            if (wanted.CompareNoCase(CString(first->GetFamilyName(true))) == 0 ||
                wanted.CompareNoCase(CString(first->GetFamilyName(false))) == 0)
                match = CString::FromUtf8(first->GetFontName());
        }
    };
    scan(name);
    if (const auto* standIns = fontaro::AliasesFor(name.View())) {
        for (size_t i = 0; i < standIns->size() && match.IsEmpty(); ++i)
            scan(CString((*standIns)[i]));
    }
    if (match.IsEmpty() || (!bold && !italic))
        return match;
    FRFontRef font = LookupFont(match);
    if (!font)
        return CString();
    const int want = (bold ? kFRStyleBold : 0) | (italic ? kFRStyleItalic : 0);
    FRFontRef styled = font;
    // A face that already has exactly the wanted style is used directly. Otherwise FontCanAddStyle
    // must supply one, or the answer is empty rather than an unstyled name.
    if (font->GetStyle() != want && !FontCanAddStyle(font, want, styled))
        return CString();
    return GetPSName(GetFontMenuID(styled));
}

CString FontaroFontManagerBase::GetPSName(uint32_t key)
{
    // The font comes before the registered name here, the reverse of GetFamilyName. For a missing
    // font with a substitute, this therefore gives the substitute's PostScript name, while
    // GetFamilyName keeps the missing font's own name.
    if (FRFontRef font = GetFontStyleRefFromMenuID(key)) {
        CString name;
        GetFontName(font, kFRNamePostScript, name, kFRScriptPreference);
        return name;
    }
    if (auto it = m_registeredKeyToName.find(key); it != m_registeredKeyToName.end())
        return it->second;
    return CString();
}

CString FontaroFontManagerBase::GetFamilyName(uint32_t key)
{
    CStringZ name;
    name.LoadString("$$$/IDS_SYSTEM_CHOSEN_FONT=System Default Font");
    if (key == 0)
        return name;
    if (auto it = m_registeredKeyToName.find(key); it != m_registeredKeyToName.end())
        return it->second;
    if (FRFontRef font = GetFontStyleRefFromMenuID(key)) {
        CString family;
        GetFontName(font, kFRNameFamily, family, kFRScriptPreference);
        return family;
    }
    return name;
}

CString FontaroFontManagerBase::GetStyleName(uint32_t key)
{
    CString style;
    if (FRFontRef font = GetFontStyleRefFromMenuID(key))
        GetFontName(font, kFRNameStyle, style, kFRScriptPreference);
    return style;
}

void FontaroFontManagerBase::GetMenuNamesFromStyle(const CTextStyle* style, CString& family, CString& styleName)
{
    // Without a style both outputs keep the caller's values.
    if (!style)
        return;
    const uint32_t key = style->StyleGetFontKey();
    CString shared;
    if (IsSharedFont(key, shared)) {
        family = shared;
        styleName.Empty();
    } else if (key != 0) {
        family = GetFamilyName(key);
        styleName = GetStyleName(key);
    } else {
        const CString name = style->GetFontName();
        // The plain name is set first because GetMenuNameForMissingFont writes only on success;
        // with no mapping, the name itself stays as the family.
        family = name;
        if (name.IsEmpty() || name.Right(1) != u"*")
            GetMenuNameForMissingFont(name, family);
        styleName.Empty();
    }
}

bool FontaroFontManagerBase::GetMenuNameForMissingFont(const CString& name, CString& out)
{
    CString substitute;
    uint32_t key = 0;
    if (!CFontMap::GetInstance()->GetMappedFont(name, substitute, key))
        return false;
    const std::u16string missing = name.Str();
    const std::u16string family = GetFamilyName(key).Str();
    // A substitute that is generic or itself missing contributes no style name. For a missing
    // "Foo" mapped to Arial Bold, the text becomes "(Foo) Arial Bold".
    const std::u16string style = (IsGenericFont(key) || IsMissingFont(key)) ? std::u16string() : GetStyleName(key).Str();
    const std::u16string* values[10] = {&missing, &family, &style};
    out = CString(ReplacePlaceholders(u"(@0) @1 @2", values));
    return true;
}

bool FontaroFontManagerBase::GetFontUIName(uint32_t key, CString& out)
{
    FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return false;
    // The native name is asked for whatever the English names preference says.
    GetFontName(font, kFRNameFull, out, kFRScriptNative);
    return true;
}

void FontaroFontManagerBase::LookupFontUIName(const CTextStyle& style, CString& out)
{
    // The result is dropped, so `out` keeps its earlier content when the key leads to no font.
    GetFontUIName(style.GetEffectiveFontKey(), out);
}

bool FontaroFontManagerBase::GetFontCopyright(uint32_t key, CString& out)
{
    FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return false;
    const std::u16string text = font->GetCopyrightString();
    if (text.empty())
        return false;
    out = CutName(text, kCopyrightBufferLength);
    return true;
}

void FontaroFontManagerBase::LookupFontCopyright(const CTextStyle& style, CString& out)
{
    GetFontCopyright(style.GetEffectiveFontKey(), out);
}

CString FontaroFontManagerBase::UpgradeJapaneseFonts(const CString& name)
{
    CString upgraded;
    if (name == u"_\u30B4\u30B7\u30C3\u30AF")
        upgraded = u"_gothic";
    else if (name == u"_\u7B49\u5E45")
        upgraded = u"_gothicMono";
    else if (name == u"_\u660E\u671D")
        upgraded = u"_mincho";
    // The new name is given only if that generic font can be found; an empty result tells the
    // caller to keep the old name.
    if (!upgraded.IsEmpty() && !LookupFont(upgraded))
        upgraded.Empty();
    return upgraded;
}

CString FontaroFontManagerBase::GetSystemDefaultFontName()
{
    const char16_t* def = UTFMap::GetSystemLanguage(0) == 4 ? u"_\u30B4\u30B7\u30C3\u30AF" : u"_sans";
    // An empty setting names no font: the default stands.
    const CString chosen = kestoprocore::KSPreferences::GetProfileString(u"Settings", u"System Default Font", def);
    return chosen.IsEmpty() ? CString(def) : chosen;
}

uint32_t FontaroFontManagerBase::GetDefaultFontKey()
{
    return GetFontMenuID(LookupFont(GetSystemDefaultFontName()));
}

void FontaroFontManagerBase::GetHorizontalMetrics(uint32_t key, float& top, float& descent, float& gap)
{
    // These defaults span 1.0 from -0.75 to 0.25, or 1.2 with the gap. They stand for key 0 and
    // for keys without a font.
    top = -0.75f;
    descent = 0.25f;
    gap = 0.2f;
    if (key == 0)
        return;
    try {
        if (FRFontRef font = GetFontStyleRefFromMenuID(key))
            font->GetHorizontalMetrics(top, descent, gap);
    } catch (...) {
        // Set again because the engine may have changed some of the values before it threw.
        top = -0.75f;
        descent = 0.25f;
        gap = 0.2f;
    }
}
