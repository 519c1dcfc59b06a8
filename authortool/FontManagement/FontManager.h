// The font manager the application makes: the base manager with what shows
// fonts to the user. At quit it saves the missing-font map.
#pragma once

#include "FontManagement/FontManagerBase.h"

#include <vector>

class CSketchDoc;

namespace orrin::uisupport {
class Menu;
}

class FontaroFontManager : public FontaroFontManagerBase {
public:
    explicit FontaroFontManager(bool useThread);
    ~FontaroFontManager() override;

    // The manager, made on first use; returns once installation has ended.
    static FontaroFontManager* GetInstance();
    // Start-up: makes the manager and starts the enumeration thread without
    // waiting for it.
    static FontaroFontManager* StartInstance();
    // Once installation has ended, under the lock: saves the missing-font map
    // and destroys the manager.
    static void DeleteInstance();

    void InstallFonts() override;

    // ---- The Text > Font menu
    // Fills the menu under the installation lock: the generic fonts, a
    // separator, the document's missing fonts (each "(name) substitute
    // style") and its shared fonts (each with its separator after), then
    // the installed families. A family of several faces gets a submenu of
    // its faces; the command ids are the font keys.
    void PopulateTextFontMenu(CSketchDoc* document, orrin::uisupport::Menu* menu);
    // Whether the font menus must be filled again: the installed fonts or
    // the "EnglishFontNames" preference changed since the last answer, or
    // a refill was asked for. Dropping its caches, the manager tells the
    // fonts changed. The next fill clears the request.
    bool FontMenuDirty();
    void SetMenuDirty() { m_menuDirty = true; }
    // The families of a font set in menu order (the generic set sorted:
    // families of the system's script first, then by name).
    std::vector<FRFamilyRef> GetFontFamilyVector(const FRFontSetRef& set);
    // A separator goes between two families' first faces of different
    // scripts or of different sets.
    bool InsertMenuSeparatorBetweenFonts(const FRFontRef& font, const FRFontRef& previous) const;
    // The key of a missing font's name and its menu text: "(name)
    // substitute-family substitute-style".
    uint32_t PrepareMissingFont(const CString& name, uint32_t substituteKey, CString& text);

private:
    void PopulateFromFamilyList(orrin::uisupport::Menu& menu, const FRFontSetRef& set);
    bool CompareFontNames(const FRFamilyRef& a, const FRFamilyRef& b);

    bool m_menuDirty = false;
    bool m_previousEnglishPref = false;
    int m_systemScript = 0;

    static FontaroFontManagerBase* Make();
};
