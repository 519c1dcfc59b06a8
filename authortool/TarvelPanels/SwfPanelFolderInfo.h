// The extension movies: the ".swf" files of the user configuration
// folder's "WindowSWF", read once per run, with their display names from
// the folder's "names.xml", the Window > Extensions items that open them
// (command ids from the first command id on, by index in the sorted list)
// and the movie a panel being created for one of them is to play.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"

namespace orrin::uisupport {
class Menu;
}

class CSwfPanelFolderInfo {
public:
    static CSwfPanelFolderInfo* GetInstance();
    static void Destroy();

    virtual ~CSwfPanelFolderInfo() = default;

    // The first call reads the folder (ending in "/"); later calls change nothing.
    void InitInstance(const CString& folder);
    bool IsInitialized() const { return m_initialized; }
    virtual bool ReadDocumentListFromDisk(const CString& folder);
    void PopulateFileNameLocNameMap();
    // Fills the submenu: one item per listed movie (at most 30; the two
    // movies with Window commands of their own are left out), or a disabled
    // "No extensions are installed" when there is none.
    void PopulateWindowSWFMenu(orrin::uisupport::Menu* menu);
    CString GetPanelLocalizedName(const CString& baseName) const;
    void AddCmdIDPanelNameToMap(std::uint32_t id, const CString& fileName);
    CString GetLaunchingPanelFullName() const;
    CString GetSWFNameForCommandID(std::uint32_t id) const;
    bool SWFFileExists(std::uint32_t id) const;
    bool FileNameExistInFileNameList(const CString& name) const;

    const CString& GetFolderPath() const { return m_folder; }
    const std::vector<CString>& GetFileNames() const { return m_files; }
    std::uint32_t GetFirstCommandID() const { return m_firstCommandID; }
    void SetFirstCommandID(std::uint32_t id) { m_firstCommandID = id; }
    const std::map<std::uint32_t, CString>& GetCommandMap() const { return m_commands; }

    // The movie whose panel is being made (set just before, emptied right after).
    CString m_launchingName;

    // Told each item's command name ("Extensions." and its display name)
    // and id, so that keyboard shortcuts can be given to it; installed by
    // the application.
    static void SetCommandRegistrar(std::function<void(const CString& name, std::uint32_t id)> registrar);

private:
    CSwfPanelFolderInfo() = default;

    int m_maxItems = 30;
    CString m_folder;
    std::vector<CString> m_files;
    std::uint32_t m_firstCommandID = 0;
    std::map<std::uint32_t, CString> m_commands;
    std::map<CString, CString> m_displayNames;
    bool m_initialized = false;

    static CSwfPanelFolderInfo* s_instance;
};
