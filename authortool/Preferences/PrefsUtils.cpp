/*
 * Answers which font, style and size the script editor uses, from the stored preferences, a
 * default chosen by locale and a replaceable font engine. GetFontName checks the stored font with
 * the engine and repairs the preference when the font is missing, while GetPSFontName returns a
 * stored name unchecked.
 */
#include "Preferences/PrefsUtils.h"

#include "Preferences/KSPreferences.h"

#include "Utility/Language.h"

namespace tarvel::utils {

namespace {

// Until a font engine is installed every named font counts as present and
// names stand for themselves, so a stored editor font is kept as it is.
class NoFontEngine : public EditorFontEngine {
public:
    bool FindFont(const CString& name) override { return !name.IsEmpty(); }
    CString GetMenuName(const CString& name, bool) override { return name; }
    int GetStyle(const CString&) override { return 0; }
    CString GetPostScriptName(const CString& name, bool, bool) override { return name; }
    int GetMenuId(const CString&) override { return 0; }
};

NoFontEngine g_noFonts;
// Never null, so the calls below need no test.
EditorFontEngine* g_fontEngine = &g_noFonts;

}  // namespace

void PrefsUtils::SetFontEngine(EditorFontEngine* engine)
{
    // The engine must outlive its use here, or be replaced by passing null before it is destroyed.
    g_fontEngine = engine ? engine : &g_noFonts;
}

CString PrefsUtils::GetDefaultFontName()
{
    const LangPicker& picker = LangPicker::GetInstance();
    // The UI locale counts only when the picker has no locale of its own. The codes must match in
    // full, so a bare "ja" ends at "Monaco".
    CString locale = picker.GetLocale().IsEmpty() ? picker.GetUILocaleOrDefault() : picker.GetLocale();
    const std::u16string& code = locale.Str();
    if (code == u"ja_JP")
        return CString(u"Osaka-Mono");
    if (code == u"ko_KR")
        return CString(u"Seoul");
    if (code == u"zh_CN")
        return CString(u"Hei");
    if (code == u"zh_TW")
        return CString(u"Taipei");
    return CString(u"Monaco");
}

CString PrefsUtils::GetFontName(bool useDefault, bool* bold, bool* italic, bool englishNames)
{
    using kestoprocore::KSPreferences;
    CString result = GetDefaultFontName();
    // The engine is not asked on this path, and bold and italic keep the caller's values.
    if (useDefault)
        return result;
    CString font = KSPreferences::GetProfileString(szActionsInspector, szEditorFont, result.GetString());
    bool found = g_fontEngine->FindFont(font);
    if (!found) {
        // The default takes the missing font's place and is written back before it is looked up
        // itself. If the engine lacks it too, its plain name is returned with style 0.
        font = result;
        CString psName = g_fontEngine->GetPostScriptName(font, false, false);
        KSPreferences::WriteProfileString(szActionsInspector, szEditorFont, psName.GetString());
        found = g_fontEngine->FindFont(font);
    }
    int style = 0;
    if (found) {
        bool english = englishNames || KSPreferences::GetProfileBool(u"Application", u"EnglishFontNames", false);
        result = g_fontEngine->GetMenuName(font, english);
        style = g_fontEngine->GetStyle(font);
    }
    // The style is a set of bits: 3 sets both bold and italic, 2 only bold.
    if (bold)
        *bold = (style & kFontStyleBold) != 0;
    if (italic)
        *italic = (style & kFontStyleItalic) != 0;
    return result;
}

CString PrefsUtils::GetPSFontName(bool useDefault)
{
    if (useDefault)
        return g_fontEngine->GetPostScriptName(GetFontName(true), false, false);
    // The empty fallback makes an unset font show up in the test below.
    CString font = kestoprocore::KSPreferences::GetProfileString(szActionsInspector, szEditorFont, u"");
    if (font.IsEmpty())
        return g_fontEngine->GetPostScriptName(GetDefaultFontName(), false, false);
    return font;
}

int PrefsUtils::GetPSFontStyle(const CString& name)
{
    if (name.IsEmpty())
        return 0;
    // The result is the engine's menu id for the name, not the kFontStyle bits.
    return g_fontEngine->GetMenuId(name);
}

int PrefsUtils::GetFontSize(bool useDefault)
{
    int def = UTFMap::GetSystemLanguage(0) == 4 ? 12 : 10;
    if (useDefault)
        return def;
    // The default applies only when no size is stored.
    return kestoprocore::KSPreferences::GetProfileInt(szActionsInspector, szEditorFontSize, def);
}

}  // namespace tarvel::utils
