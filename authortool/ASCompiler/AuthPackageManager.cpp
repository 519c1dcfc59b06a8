/*
 * Keeps the class path of a compile and creates the compilers and manager copies that work with
 * it. A new manager finds the user's configuration folder, fills its path from the default list
 * and caches the class files; a copy takes path and versions from its source instead. List entries
 * go through AddPackagesPaths, AddSinglePackagesPath and ResolvePath in turn, and the player
 * version must be set before them because it picks the extra folders.
 */
#include "ASCompiler/AuthPackageManager.h"

#include "ASCompiler/AuthASCompiler.h"
#include "ksacompiler/messaging/CompilerErrorData.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/PathUtilities.h"

AuthPackageManager::AuthPackageManager()
{
    InitCommon();
    Init();
}

AuthPackageManager::AuthPackageManager(AuthPackageManager& other)
{
    InitCommon();
    CopyClassPathFrom(other);
    m_playerVersion = other.GetCurrentPlayerVersion();
    m_asVersion = other.GetCurrentASVersion();
}

void AuthPackageManager::InitCommon()
{
    m_userConfig = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig);
    // Stored without the closing "/", since the code below appends "/Classes" and compares the
    // result with resolved entries.
    if (!m_userConfig.IsEmpty() && m_userConfig.GetAt(m_userConfig.GetLength() - 1) == u'/')
        m_userConfig = m_userConfig.Left(m_userConfig.GetLength() - 1);
}

void AuthPackageManager::Init()
{
    SetObjectFolder(m_userConfig + u"/Classes/aso/");
    m_playerVersion = 130;
    m_asVersion = 2;
    CString classPath;
    // Any other state leaves the path empty, but the caching still runs.
    if (kestoprocore::KSPreferences::GetProfileInt(u"ActionsInspector", u"Classpath State", 0) == 0) {
        CStringZ userData;
        userData.LoadString("$$$/private/IDS_PKG_USERDATA=$(UserConfig)");
        classPath = CString(u".;") + CString(userData) + u"/Classes";
    }
    if (!classPath.IsEmpty() && classPath != u" ")
        AddPackagesPaths(classPath.GetString());
    CacheClassFiles();
}

void AuthPackageManager::AddPackagesPaths(const char16_t* list)
{
    const CString text(list ? list : u"");
    int start = 0;
    for (int semicolon = text.Find(u';', start); semicolon >= 0; semicolon = text.Find(u';', start)) {
        CString entry = text.Mid(start, semicolon - start);
        AddSinglePackagesPath(entry);
        start = semicolon + 1;
    }
    // Takes the entry after the last semicolon: "a;b" gives a in the loop and b here, while "a;"
    // has nothing left.
    if (start < text.GetLength()) {
        CString entry = text.Mid(start);
        AddSinglePackagesPath(entry);
    }
}

bool AuthPackageManager::ResolvePath(CString& path)
{
    if (IsRelativePath(path.GetString()) || IsCurrentDirPath(path.GetString()))
        return false;
    path = SketchUtilities::ResolveConfigPath(path, CString());
    return true;
}

void AuthPackageManager::AddSinglePackagesPath(CString& path)
{
    if (!ResolvePath(path))
        return;
    if (path.CompareNoCase(CString(m_userConfig + u"/Classes").GetString()) == 0) {
        // Version 9 registers QX9, QX8 and then the folder itself; 130 gets QX8 and the folder, 7
        // gets QX7 and the folder.
        if (m_playerVersion == 9)
            RegisterPackagesPath(path + u"/QX9");
        RegisterPackagesPath(path + (m_playerVersion > 7 ? u"/QX8" : u"/QX7"));
    }
    RegisterPackagesPath(path);
}

ActionScriptCompiler* AuthPackageManager::GetNewActionScriptCompiler(int flags, AsActionsContainerInfo* info,
                                                                     ACTIONTYPE type, bool withPackageManager,
                                                                     bool exactFlags)
{
    // Going through unsigned keeps a negative flags value from filling the upper half of a 64-bit
    // unsigned long with ones.
    unsigned long compileFlags = static_cast<unsigned>(flags);
    if (!exactFlags)
        compileFlags |= GetAdditionalCompileFlags();
    // No document is passed, so an ActionScript version of 0 is settled from the preferences.
    return new CAuthASCompiler(nullptr, nullptr, nullptr, GetCurrentPlayerVersion(), info, type, compileFlags,
                               GetCurrentASVersion(), withPackageManager, nullptr);
}

AsPackageManager* AuthPackageManager::GetNewAsPackageManager()
{
    return new AuthPackageManager(*this);
}

bool AuthPackageManager::DumpErrors(ActionScriptCompiler* compiler, const CString& location)
{
    // A null compiler or one of another class gives false, the same answer as a compile without
    // errors.
    auto* host = dynamic_cast<CAuthASCompiler*>(compiler);
    if (!host)
        return false;
    CompilerErrorInfo info;
    host->DumpErrors(location.GetString(), &info);
    return host->ErrorsExist();
}
