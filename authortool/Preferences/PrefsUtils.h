// The script editor's font settings, kept in the preference section
// "ActionsInspector": "Editor Font" (family or PostScript name) and
// "Editor Font Size" (points), with a monospaced default chosen by locale.
//
// Fonts are found through EditorFontEngine; until a font engine is
// installed, every named font counts as present and names (menu and
// PostScript alike) stand for themselves, so no stored font is replaced.
#pragma once

#include "mivrel/String.h"

namespace tarvel::utils {

inline constexpr const char16_t* szActionsInspector = u"ActionsInspector";
inline constexpr const char16_t* szEditorFont = u"Editor Font";
inline constexpr const char16_t* szEditorFontSize = u"Editor Font Size";

// Style bits of a font.
inline constexpr int kFontStyleItalic = 1;
inline constexpr int kFontStyleBold = 2;

class EditorFontEngine {
public:
    virtual ~EditorFontEngine() = default;
    // Whether the system has a font of this family or PostScript name.
    virtual bool FindFont(const CString& name) = 0;
    // The found font's name as menus show it (in English when asked).
    virtual CString GetMenuName(const CString& name, bool english) = 0;
    // The found font's style bits.
    virtual int GetStyle(const CString& name) = 0;
    virtual CString GetPostScriptName(const CString& name, bool bold, bool italic) = 0;
    // The font's menu id; 0 for an unknown name.
    virtual int GetMenuId(const CString& name) = 0;
};

class PrefsUtils {
public:
    PrefsUtils() = delete;

    // Installs the font engine (not owned); null restores the one that knows no font.
    static void SetFontEngine(EditorFontEngine* engine);

    // "Osaka-Mono" for ja_JP, "Seoul" for ko_KR, "Hei" for zh_CN, "Taipei"
    // for zh_TW, else "Monaco", by the language picker's locale.
    static CString GetDefaultFontName();
    // The editor font's menu name. A stored font the system lacks is
    // replaced in the preferences by the default font's PostScript name.
    static CString GetFontName(bool useDefault, bool* bold = nullptr, bool* italic = nullptr,
                               bool englishNames = false);
    static CString GetPSFontName(bool useDefault);
    // 0 for an empty or unknown name.
    static int GetPSFontStyle(const CString& name);
    // 12 when the system language is Japanese, else 10, unless stored.
    static int GetFontSize(bool useDefault);
};

}  // namespace tarvel::utils
