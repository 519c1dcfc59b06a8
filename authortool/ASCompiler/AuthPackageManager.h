// The application's ActionScript 2 class path: the class package manager
// with the user's class folder, the class path of the preferences, the
// per-player class folders, the folder of compiled class object files and
// compilers for class files that report to the errors panel.
#pragma once

#include "ASCompilerShared/AsPackageManager.h"

class AuthPackageManager : public AsPackageManager {
public:
    // Reads the class path and caches the class files (Init).
    AuthPackageManager();
    // The other's class path, object folder and versions; no cache.
    AuthPackageManager(AuthPackageManager& other);
    ~AuthPackageManager() override = default;

    int GetCurrentPlayerVersion() override { return m_playerVersion; }
    int GetCurrentASVersion() override { return m_asVersion; }
    // A new CAuthASCompiler with this manager's versions; the base
    // manager's additional flags are added unless `exactFlags`.
    ActionScriptCompiler* GetNewActionScriptCompiler(int flags, AsActionsContainerInfo* info, ACTIONTYPE type,
                                                     bool withPackageManager, bool exactFlags) override;
    AsPackageManager* GetNewAsPackageManager() override;
    // Broadcasts a CAuthASCompiler's reports under `location`; true when it
    // holds errors. False for any other compiler.
    bool DumpErrors(ActionScriptCompiler* compiler, const CString& location) override;
    int GetDebuggerBitmap() override { return 1; }
    void OutputStatus(const CString&) override {}

    // The user configuration folder without its closing "/".
    void InitCommon();
    // Object folder <user config>/Classes/aso/, player 130, ActionScript 2,
    // the class path of "ActionsInspector"/"Classpath State", the cache.
    void Init();
    // Every ";"-separated entry (an empty one included; a trailing empty
    // one not).
    void AddPackagesPaths(const char16_t* list);
    // The user's "Classes" folder gets its player folders first.
    void AddSinglePackagesPath(CString& path);
    // False for "." and ".." entries (no folder to resolve them against);
    // else the configuration folder names are expanded.
    bool ResolvePath(CString& path);

    const CString& GetUserConfigFolder() const { return m_userConfig; }
    void SetVersions(int playerVersion, int asVersion)
    {
        m_playerVersion = playerVersion;
        m_asVersion = asVersion;
    }

private:
    CString m_userConfig;
    int m_playerVersion = 130;
    int m_asVersion = 2;
};
