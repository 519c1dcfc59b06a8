/*
 * Answers the script editor's font questions by passing each name on to the shared font manager,
 * which resolves it to a font or a PostScript name; the one object that Get hands out adds no
 * state of its own.
 */
#include "FontManagement/EditorFonts.h"

#include "FontManagement/FontManagerBase.h"

EditorFontsFromManager& EditorFontsFromManager::Get()
{
    static EditorFontsFromManager engine;
    return engine;
}

bool EditorFontsFromManager::FindFont(const CString& name)
{
    return !name.IsEmpty() && FontaroFontManagerBase::GetInstance()->LookupFont(name);
}

CString EditorFontsFromManager::GetMenuName(const CString& name, bool english)
{
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    CString menuName;
    manager->GetFontName(manager->LookupFont(name), kFRNameMenu, menuName,
                         english ? kFRScriptEnglish : kFRScriptPreference);
    return menuName;
}

int EditorFontsFromManager::GetStyle(const CString& name)
{
    FRFontRef font = FontaroFontManagerBase::GetInstance()->LookupFont(name);
    // A name that finds no font reads as style 0, the same as a face without style bits.
    return font ? font->GetStyle() : 0;
}

CString EditorFontsFromManager::GetPostScriptName(const CString& name, bool bold, bool italic)
{
    return FontaroFontManagerBase::GetInstance()->GetPSName(name, bold, italic, false);
}

int EditorFontsFromManager::GetMenuId(const CString& name)
{
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    return int(manager->GetFontMenuID(manager->LookupFont(name)));
}
