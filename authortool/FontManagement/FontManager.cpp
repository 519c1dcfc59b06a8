/*
 * Ties the font manager's lifetime to its saved state and to the single instance. Construction
 * registers the console commands, reads the font information and reserves command ids; destruction
 * ends the running threads before it writes anything back. Both ways of getting the instance go
 * through AcquireInstance and differ only in whether they wait for installation.
 */
#include "FontManagement/FontManager.h"

#include "FontManagement/FontMap.h"
#include "orrin/Commands.h"

FontaroFontManager::FontaroFontManager(bool useThread) : FontaroFontManagerBase(useThread)
{
    s_instance = this;
    RegisterConsoleCommands();
    ReadFontInfoFile();
    // Three command ids of the preview entries.
    m_reservedIdBase = uint32_t(orrin::uisupport::SyntheticCmdMgr::Get().ReserveCmdRange(3));
}

FontaroFontManager::~FontaroFontManager()
{
    // A menu fill still running uses the manager: it ends first.
    JoinMenuThread();
    UnregisterConsoleCommands();
    WaitForInstallation();
    // Files are written only after a completed installation, so quitting early leaves the earlier
    // ones as they were.
    if (IsInstalled()) {
        if (CFontMap* map = CFontMap::PeekInstance())
            map->SaveToFile();
        WriteFontInfoFile();
    }
    m_fontInfo.clear();
    if (s_releasePreviewEntries)
        s_releasePreviewEntries();
}

void FontaroFontManager::SetPreviewEntriesRelease(void (*release)())
{
    s_releasePreviewEntries = release;
}

FontaroFontManagerBase* FontaroFontManager::Make()
{
    return CreateInstance<FontaroFontManager>();
}

FontaroFontManager* FontaroFontManager::GetInstance()
{
    return dynamic_cast<FontaroFontManager*>(AcquireInstance(&Make, true));
}

FontaroFontManager* FontaroFontManager::StartInstance()
{
    return dynamic_cast<FontaroFontManager*>(AcquireInstance(&Make, false));
}

void FontaroFontManager::DeleteInstance()
{
    FontaroFontManagerBase::DeleteInstance();
}

void FontaroFontManager::InstallFonts()
{
    FontaroFontManagerBase::InstallFonts();
    ReadFontInfoFile();
}
