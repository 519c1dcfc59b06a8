// The script editor's font settings find their fonts through the font manager.
#pragma once

#include "Preferences/PrefsUtils.h"

class EditorFontsFromManager : public tarvel::utils::EditorFontEngine {
public:
    bool FindFont(const CString& name) override;
    CString GetMenuName(const CString& name, bool english) override;
    int GetStyle(const CString& name) override;
    // The PostScript name of the family's face with that style; "" when the
    // font is not installed.
    CString GetPostScriptName(const CString& name, bool bold, bool italic) override;
    int GetMenuId(const CString& name) override;

    // The engine the shell installs at start-up.
    static EditorFontsFromManager& Get();
};
