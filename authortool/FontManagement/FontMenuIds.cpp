// Font keys of menus, popups and text styles back to fonts, families and
// names; font types and faux styles.
#include "FontManagement/FontManager.h"

#include <mutex>

#include "FontManagement/FontMap.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/TextStyle.h"

namespace {

// Substitutions of missing fonts that name each other end here.
constexpr int kMaxSubstituteDepth = 16;

std::mutex& SourceLock()
{
    static std::mutex lock;
    return lock;
}

// Read or assign it only with SourceLock held.
FontaroFontManager::ActiveDocumentSource& Source()
{
    static FontaroFontManager::ActiveDocumentSource source;
    return source;
}

CDocumentModel* ActiveDocument()
{
    FontaroFontManager::ActiveDocumentSource source;
    {
        // The source is copied under the lock and called after its release, so it may take other
        // locks or even call SetActiveDocumentSource without blocking on this one.
        std::lock_guard<std::mutex> guard(SourceLock());
        source = Source();
    }
    return source ? source() : nullptr;
}

}  // namespace

void FontaroFontManager::SetActiveDocumentSource(ActiveDocumentSource source)
{
    std::lock_guard<std::mutex> guard(SourceLock());
    Source() = std::move(source);
}

FRFontRef FontaroFontManager::GetFontStyleRefFromMenuID(uint32_t key)
{
    return FontOfKey(key, 0);
}

// Tries three ways in turn: an installed font with this key, the map's substitute for the
// registered name, then the document's font item of that name. If missing "A" maps to missing "B",
// and "B" to installed "C", the font of "C" is returned from the call at depth 2.
FRFontRef FontaroFontManager::FontOfKey(uint32_t key, int depth)
{
    if (!IsInstalled())
        return FRFontRef();
    // The qualified call reaches the base lookup. Without the qualifier it would enter the method
    // above, which calls back into this one without end.
    if (FRFontRef font = FontaroFontManagerBase::GetFontStyleRefFromMenuID(key))
        return font;
    CString name;
    if (!GetRegisteredName(key, name))
        return FRFontRef();
    // Takes the map only if it exists, so resolving a key does not build it or read its file.
    CFontMap* map = CFontMap::PeekInstance();
    CString substitute;
    uint32_t substituteKey = 0;
    if (map && map->GetMappedFont(name, substitute, substituteKey)) {
        // Compared before the key is used, because this text names no font that a key could lead
        // to.
        if (substitute == map->GetSystemChosenFontString())
            return LookupFont(CFontMap::GetSystemDefaultFontName());
        // A font that stands in for itself stops at once. A longer ring, such as "A" to "B" and
        // back to "A", is cut off at depth 16.
        if (depth >= kMaxSubstituteDepth || substituteKey == key)
            return FRFontRef();
        return FontOfKey(substituteKey, depth + 1);
    }
    if (CDocumentModel* document = ActiveDocument())
        if (CFontElem* item = CFontElem::FindFontElem(document, name))
            return LookupFont(item->GetTextStyle()->GetRealFontName(true, true, true));
    return FRFontRef();
}

FRFamilyRef FontaroFontManager::GetFontFamilyRefFromMenuID(uint32_t key)
{
    if (!IsInstalled())
        return FRFamilyRef();
    if (FRFamilyRef family = GetFamilyOfKey(key))
        return family;
    CFontMap* map = CFontMap::PeekInstance();
    CString name;
    if (!map || !GetRegisteredName(key, name))
        return FRFamilyRef();
    CString substitute;
    uint32_t substituteKey = 0;
    map->GetMappedFont(name, substitute, substituteKey);
    // GetMappedFont leaves both values untouched when the name has no entry, so zero together with
    // empty means there is nothing to follow.
    if (substituteKey == 0 && substitute.IsEmpty())
        return FRFamilyRef();
    return FindFamilyForFont(GetFontStyleRefFromMenuID(substituteKey));
}

// An installed font yields its family, style and key. A missing one yields its menu name, an empty
// style and a key registered for the name, so menus can still refer to it. If neither works, both
// texts are emptied and 0 is returned.
uint32_t FontaroFontManager::GetMenuDataForFont(const CString& fontName, CString& family, CString& style)
{
    const FRFontRef font = LookupFont(fontName);
    const uint32_t key = font ? GetFontMenuID(font) : 0;
    if (key != 0) {
        family = GetFamilyName(key);
        style = GetStyleName(key);
        return key;
    }
    if (GetMenuNameForMissingFont(fontName, family)) {
        style.Empty();
        return RegisterFontName(fontName);
    }
    family.Empty();
    style.Empty();
    return 0;
}

bool FontaroFontManager::GetMenuNameForRenamedFont(uint32_t key, CString& name)
{
    CString registered;
    if (!GetRegisteredName(key, registered))
        return false;
    // Names ending in "*" are shown as they are; other names go through the text for missing
    // fonts.
    if (!registered.IsEmpty() && registered.Right(1) == u"*") {
        name = registered;
        return true;
    }
    return GetMenuNameForMissingFont(registered, name);
}

// The style's own key wins. A key of 0 falls back to the font name, which is registered as a side
// effect.
uint32_t FontaroFontManager::GetMenuIDFromStyle(const CTextStyle& style)
{
    if (const uint32_t key = style.StyleGetFontKey())
        return key;
    return RegisterFontName(style.GetFontName());
}

uint32_t FontaroFontManager::GetNumFontStyles(const FRFamilyRef& family) const
{
    return family ? uint32_t(family->GetNumFonts()) : 0;
}

FRFontRef FontaroFontManager::GetNthFontStyle(const FRFamilyRef& family, uint32_t index) const
{
    return family ? family->GetNthFont(index) : FRFontRef();
}

int32_t FontaroFontManager::GetFontTechnology(const FRFontRef& font) const
{
    return font ? font->GetFontTechnology() : 0x40000000;
}

uint32_t FontaroFontManager::GetFontType(uint32_t key)
{
    const FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return 0;
    int engineType = font->GetFontType();
    // Above 7 the technology value takes the place of the type and runs through the same cases. A
    // font with type 9 and technology 1 gives 2, for which FontTypeIconName returns "TrueType".
    if (engineType > 7)
        engineType = font->GetFontTechnology();
    switch (engineType) {
    case 0:
        return IsMultipleMaster(font) ? 5 : 1;
    case 1:
        return 2;
    case 2:
    case 4:
        return 1;
    case 3:
        return 4;
    case 5:
    case 6:
    case 7:
        return 3;
    default:
        return 0;
    }
}

// Indexed by the results of GetFontType, so the order of the names and the bound of 6 must change
// together with it. Type 0 has no icon and gives null.
const char* FontaroFontManager::FontTypeIconName(uint32_t type)
{
    static const char* const names[] = {nullptr, "Type1", "TrueType", "OpenType", "CTCType", "MultipleMaster"};
    return type < 6 ? names[type] : nullptr;
}

// Needs design axes as well as installed instances. An exception from the font counts as no, so
// GetFontType then reports 1 for a font of type 0.
bool FontaroFontManager::IsMultipleMaster(const FRFontRef& font) const
{
    try {
        if (!font || font->GetNumDesignAxes() == 0)
            return false;
        return font->GetNumInstalledMMInstances() != 0;
    } catch (...) {
        return false;
    }
}

bool FontaroFontManager::FontCanBeFauxOfStyle(const FRFontRef& font, int style) const
{
    if (!font)
        return false;
    // Asked before the style bits, so a generic font qualifies whatever its own style is.
    if (IsGenericFont(font))
        return true;
    // The style is a bit mask and one shared bit is enough to refuse: a font with style 1 asked
    // for 3 returns false.
    if (font->GetStyle() & style)
        return false;
    FRFontRef sibling;
    // A faux style is allowed only when FontCanToggleStyle reports that the style cannot be
    // reached; the sibling it may hand back is not used.
    return !FontCanToggleStyle(font, style, sibling);
}
