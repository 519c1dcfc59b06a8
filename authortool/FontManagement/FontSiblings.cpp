// Bold and italic siblings: the faces of a family that differ in bold or
// italic, the four style members of each family for device look-ups, and the
// folding of a styled face into the regular face with bold and italic flags.
#include "FontManagement/FontManagerBase.h"

#include "ObjectStore/TextStyle.h"

// Changes bold first, then italic on the face that gave, so both bits together lead from a bold
// italic face by way of the italic one to the regular. A missing step gives a null font and ends
// the chain.
FRFontRef FontaroFontManagerBase::FindToggledFont(const FRFontRef& font, int style) const
{
    FRFontRef result = font;
    if ((style & kFRStyleBold) && result)
        result = QuickFindFont(result->GetBoldTogglePSName().c_str(), fontaro::kSelectorPostScript);
    if ((style & kFRStyleItalic) && result)
        result = QuickFindFont(result->GetItalicTogglePSName().c_str(), fontaro::kSelectorPostScript);
    return result;
}

// Files a face in the record of its regular face and returns the menu name it is filed under. A
// styled face adds itself to the regular's record; a regular face, or a styled one with no
// matching regular, starts a blank record under its own name.
CString FontaroFontManagerBase::ExtractAndMapSiblings(const FRFontRef& font)
{
    CString name;
    if (!font)
        return name;
    const int style = font->GetStyle() & 3;
    BIFamily record;
    bool found = false;
    if (style != 0) {
        FRFontRef regular = FindToggledFont(font, style);
        FRFontRef back = FindToggledFont(regular, style);
        // The regular face counts only if toggling it the same way comes back to this font;
        // otherwise the two need not belong together.
        if (regular && back == font) {
            GetFontName(regular, kFRNameMenu, name, kFRScriptPreference);
            if (auto it = m_siblings.find(name); it != m_siblings.end())
                record = it->second;
            else
                record.faces[0] = regular;
            found = true;
        }
    }
    if (!found) {
        GetFontName(font, kFRNameMenu, name, kFRScriptPreference);
        record = BIFamily();
    }
    record.faces[size_t(style)] = font;
    m_siblings[name] = record;
    return name;
}

// Moves `font` to the face with `bit` changed, if the asked style and the font's own differ in
// that bit. If they agree there is nothing to look up and defaultAnswer is returned. On failure
// `font` is left as it was.
bool FontaroFontManagerBase::TogglePSName(FRFontRef& font, int askedStyle, int bit, bool defaultAnswer) const
{
    if (!font)
        return false;
    const int style = font->GetStyle();
    if ((bit & (askedStyle ^ style)) == 0)
        return defaultAnswer;
    const std::string name = bit == kFRStyleBold ? font->GetBoldTogglePSName() : font->GetItalicTogglePSName();
    FRFontRef toggled = QuickFindFont(name.c_str(), fontaro::kSelectorPostScript);
    if (!toggled)
        return false;
    font = toggled;
    return true;
}

// Walks from `font` to the asked style, bold before italic. `out` may hold a halfway face when the
// answer is false: with bold found but italic missing, it is the bold face. A font already in that
// style gives false with `out` set to itself.
bool FontaroFontManagerBase::FontCanAddStyle(const FRFontRef& font, int style, FRFontRef& out) const
{
    if (!font)
        return false;
    if (font->GetStyle() == style) {
        out = font;
        return false;
    }
    FRFontRef reached = font;
    bool answer = TogglePSName(reached, style, kFRStyleBold, true);
    if (answer)
        answer = TogglePSName(reached, style, kFRStyleItalic, true);
    out = reached;
    return answer;
}

bool FontaroFontManagerBase::FontFamilyHasStyle(const FRFontRef& font, int style) const
{
    FRFontRef out;
    return FontCanAddStyle(font, style, out);
}

bool FontaroFontManagerBase::FontCanToggleStyle(const FRFontRef& font, int style, FRFontRef& out) const
{
    if (!font)
        return false;
    return FontCanAddStyle(font, style ^ font->GetStyle(), out);
}

// Accepts the other face only if its own bold toggle leads back here, so a one-way link between
// names is refused and `font` stays unchanged.
bool FontaroFontManagerBase::ToggleBoldIfPossible(FRFontRef& font) const
{
    if (!font)
        return false;
    FRFontRef toggled = QuickFindFont(font->GetBoldTogglePSName().c_str(), fontaro::kSelectorPostScript);
    if (!toggled)
        return false;
    FRFontRef back = QuickFindFont(toggled->GetBoldTogglePSName().c_str(), fontaro::kSelectorPostScript);
    if (back != font)
        return false;
    font = toggled;
    return true;
}

bool FontaroFontManagerBase::ToggleItalicIfPossible(FRFontRef& font) const
{
    if (!font)
        return false;
    FRFontRef toggled = QuickFindFont(font->GetItalicTogglePSName().c_str(), fontaro::kSelectorPostScript);
    if (!toggled)
        return false;
    FRFontRef back = QuickFindFont(toggled->GetItalicTogglePSName().c_str(), fontaro::kSelectorPostScript);
    if (back != font)
        return false;
    font = toggled;
    return true;
}

bool FontaroFontManagerBase::HasSiblings(const FRFontRef& font) const
{
    FRFamilyRef family = FindFamilyForFont(font);
    return family && family->GetNumFonts() > 1;
}

// Replaces a styled face by its plain face plus the style's bold and italic flags, and keeps the
// result per font key. Flags are only ever set here, so ones the style already had stay on.
void FontaroFontManagerBase::GetBoldItalicIntoStyle(CTextStyle& style, bool)
{
    if (style.IsGenericFont())
        return;
    const uint32_t key = style.GetEffectiveFontKey();
    if (auto it = m_styleFoldCache.find(key); it != m_styleFoldCache.end()) {
        style.fontKey = it->second.fontKey;
        if (it->second.bold)
            style.bold = 1;
        if (it->second.italic)
            style.italic = 1;
        return;
    }
    FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return;
    bool bold = false, italic = false;
    CString name;
    FRFontRef described = font;
    if (GetSWFFontDesc(described, name, bold, italic)) {
        if (bold || italic) {
            CString psName;
            GetFontName(described, kFRNamePostScript, psName, kFRScriptPreference);
            // These two faces keep their own key and set no flags; the cached entry says the same
            // for later calls.
            if (psName == u"Futura-CondensedMedium" || psName == u"Futura-Medium") {
                m_styleFoldCache[key] = FontKeyWithBI{key, false, false};
                return;
            }
        }
        style.fontKey = GetFontMenuID(described);
    } else {
        // The failed call may have touched the flags, so both start over. Each is then set only if
        // its toggle succeeds: an italic face with no plain partner keeps its key and adds no
        // flag.
        bold = false;
        italic = false;
        const int faceStyle = font->GetStyle();
        if (faceStyle != 0) {
            FRFontRef reached = font;
            if (faceStyle & kFRStyleBold)
                bold = ToggleBoldIfPossible(reached);
            if (faceStyle & kFRStyleItalic)
                italic = ToggleItalicIfPossible(reached);
            style.fontKey = GetFontMenuID(reached);
        }
    }
    // Only flags taken from the face are cached, not those the style brought along, since other
    // styles with this key share the entry.
    m_styleFoldCache[key] = FontKeyWithBI{style.fontKey, bold, italic};
    if (bold)
        style.bold = 1;
    if (italic)
        style.italic = 1;
}
