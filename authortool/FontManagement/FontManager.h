// The font manager the application makes: the base manager with what shows
// fonts to the user. At quit it saves the missing-font map.
#pragma once

#include "FontManagement/FontManagerBase.h"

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

private:
    static FontaroFontManagerBase* Make();
};
