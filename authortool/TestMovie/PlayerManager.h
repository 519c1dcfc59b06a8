// The player libraries the application knows and the players made on them.
//
// A player library is a shared library outside this program holding one
// player engine; it exports "ExternalPlayer_Initialize" (playerengine/
// QXAbi.h). The default library (empty id) is the application's own
// "BrimletLib.so" from the configuration folders; every other library comes
// from a description file in a Players folder (the user's first, then the
// application's: of two descriptions of one id or name the first read
// wins). Publish profiles name their target by a library's id ("Vector" /
// "External Player"; empty: the default).
//
// A library is loaded (dlopen, never closed) when its first player is made;
// its entry point runs then and again after its last player went and it was
// shut down. A library whose file lies outside the Players folders is not
// loaded. Everything here runs on the main thread.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Publish/VayloSdkManager.h"
#include "mivrel/String.h"
#include "playerengine/QXAbi.h"

class CEncoderPreset;
class CSketchDoc;
class JsksDoc;
class PlayerInstance;
class PlayerManager;

namespace revozodod::filesupport {
class File;
}

class PlayerLibrary {
public:
    explicit PlayerLibrary(PlayerManager* manager);
    ~PlayerLibrary();
    PlayerLibrary(const PlayerLibrary&) = delete;
    PlayerLibrary& operator=(const PlayerLibrary&) = delete;

    void SetName(const CString& name) { m_name = name; }
    void SetDescription(const CString& description) { m_description = description; }
    void SetFeatureAvailable(const CString& name, signed char flag) { m_features[name] = flag; }
    // 2 when the feature is not listed, else 1 supported, 0 not.
    int GetFeatureSupport(const CString& name) const;
    // Each clamped to 0..8192 (0: not prescribed).
    void SetStageSize(int width, int height);
    void AddEncoderPreset(CEncoderPreset* preset);
    CString GetDefaultEncoderPresetUUID() const;

    // Whether the library's file exists (its "TestMovie/" one first, for a
    // library with an id); `report` shows the missing-file message.
    bool PlayerDLLExists(bool report);
    bool PrivatePlayerDLLExists(const CString& subFolder, bool report);
    // m_path resolved against the Players folder of the kind (1 the user's,
    // 0 the application's).
    void ResolvePath(CString& out, int folderKind) const;
    QXEntryPoint LoadPlayerLibrary(int folderKind);
    QXEntryPoint LoadPlayerLibrary(const revozodod::filesupport::File& file);
    // A new player for the host, or null.
    QXP* CreateNewPlayer(PlayerInstance* host);

    const CString& GetID() const { return m_id; }
    const CString& GetName() const { return m_name; }
    int GetVersion() const { return m_version; }
    // The lowest and highest ActionScript version the player runs.
    int GetMinASVersion() const { return m_minASVersion; }
    int GetASVersion() const { return m_asVersion; }
    bool IsBuiltIn() const { return m_builtIn; }
    // A library linked into the program: its entry point is called in
    // place of a file's (see PlayerManager::AddLinkedPlayerLibrary).
    bool IsLinked() const { return m_linkedEntry != nullptr; }

    std::vector<CEncoderPreset*> m_encoderPresets;
    PlayerManager* m_manager;
    CString m_id;
    CString m_name;
    CString m_path;
    CString m_description;
    bool m_builtIn = false;
    QXEntryPoint m_linkedEntry = nullptr;
    bool m_builtInVayloPending = false;
    bool m_extTarget = false;
    bool m_forceDeviceSound = false;
    CString m_publishObject2ID;
    CString m_publishObject2Version;
    CString m_publishObject2IntVersion;
    int m_importWarningSizeLimitMB = 0;
    int m_asVersion = 3;
    int m_minASVersion = 3;
    QXPFunctionTable m_playerFunctions{};
    int m_playerCount = 0;
    int m_version = 130;
    int m_stageWidth = 0;
    int m_stageHeight = 0;
    bool m_initialized = false;
    std::map<CString, signed char> m_features;
    CString m_mobileAuthoringAppSpec;
    CString m_as2PlayerDefinitionPath;
    CString m_as3PlayerDefinitionPath;
};

class PlayerManager {
public:
    // The application's manager; the tests make managers of their own.
    static PlayerManager* Instance();
    PlayerManager();
    virtual ~PlayerManager();
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    // Reads every ".xml" file of a Players folder: 1 the user's, 0 the
    // application's.
    void LoadPlayerLibraryList(int folderKind);
    // Reads one description file; its complete players join the list.
    void ParsePlayerXML(const CString& path);
    // What reads a description file into a manager. The reader
    // (playermanager/PlayerLibraryParser.h) stands above the manager and
    // installs itself as the program starts (playermanager/
    // PlayerDescriptionsInstall.cpp, linked into every program that links
    // the manager: kesto_link_installers in cmake/Kesto.cmake); without one
    // no description file is read.
    using DescriptionReader = void (*)(PlayerManager& manager, const CString& path);
    // Installs the reader (null: none); returns the previous one.
    static DescriptionReader SetDescriptionReader(DescriptionReader reader);
    // Enters a finished library: a built-in one before the first library
    // that is not, any other at the end (the list owns it).
    void AddPlayerLibrary(std::unique_ptr<PlayerLibrary> library);

    // Enters a player library linked into the program under `id` (no file,
    // never a publish target: it stays out of the list below and of the
    // look-ups by name). A second library of an id replaces nothing.
    PlayerLibrary* AddLinkedPlayerLibrary(const CString& id, const CString& name, QXEntryPoint entry);
    PlayerLibrary* GetLinkedPlayerLibrary(const CString& id) const;

    // Look-ups (the list is loaded first). A null id or name is empty.
    PlayerLibrary* GetPlayerLibraryByID(const CString* id);
    PlayerLibrary* GetPlayerLibraryByID(const CString& id) { return GetPlayerLibraryByID(&id); }
    PlayerLibrary* GetPlayerLibraryByName(const CString* name);
    PlayerLibrary* GetPlayerLibraryByName(const CString& name) { return GetPlayerLibraryByName(&name); }
    PlayerLibrary* GetBuiltInPlayerLibraryByVersion(int version);
    // With a text: the last library whose id holds it; without: the last
    // built-in library with an id before the first that is not built-in.
    // Does not load the list.
    PlayerLibrary* GetMostRecentPlayerLibrary(const CString* text);
    // Every library in list order (loaded first).
    const std::vector<PlayerLibrary*>& GetPlayerLibraries();

    void GetExternalPlayerID(CSketchDoc* doc, CString& out);
    PlayerLibrary* GetCurrentPlayerLibrary(CSketchDoc* doc);
    void SetTargetExternalPlayer(CSketchDoc* doc);
    void ClearTargetExternalPlayer();
    bool IsFeatureSupported(CSketchDoc* doc, const CString& name, bool def);
    bool TargetNeedsCustomPlayer(CSketchDoc* doc);
    bool CustomPlayerIsActive(CSketchDoc* doc);
    bool IsCustomPlayerBuiltInPlayer(CSketchDoc* doc);
    void GetExternalPlayerName(CSketchDoc* doc, CString& out);
    bool IsStageSizeFixed(CSketchDoc* doc);
    CString CustomPlayerPublishObject2ID(CSketchDoc* doc);
    CString CustomPlayerPublishObject2Version(CSketchDoc* doc);

    // A new player for the host on the library of `id` (null or empty: the
    // default one; a linked library's id: that library); a target that is
    // not installed falls back to the default library with a message.
    QXP* CreateNewPlayer(const CString* id, PlayerInstance* host);
    void DeletePlayer(QXP* handle);

    // Moves the document's profiles whose target is not installed to the
    // most recent installed player of the same family. A profile without a
    // target whose version is one of the numbered players stays as it is.
    void UpdatePlayerTargetIfNecessary(CSketchDoc* doc);

    // The built-in numbered players a profile names by "Version" alone
    // (its "External Player" empty): "Kesto Player 5" to "Kesto Player 9".
    static constexpr int kFirstNumberedPlayer = 5;
    static constexpr int kLastNumberedPlayer = 9;
    // Whether the profile's "Version" is exactly one of them.
    static bool IsNumberedPlayerTarget(CSketchDoc& doc, int profile);

    // Removes and destroys the libraries made from added Vaylo SDKs.
    void RemoveExtensionTargets();
    // What the SDK manager reads and changes of this manager's libraries
    // (the one manager installs its own at its creation).
    tarvel::VayloSdkManager::PlayerTargets SdkTargets();

    bool GetMobileDebugRequested() const { return m_mobileDebugRequested; }
    void SetMobileDebugRequested(bool requested) { m_mobileDebugRequested = requested; }

    // The table every library's entry point receives.
    const QXAFunctionTable& GetHostFunctions() const { return m_hostFunctions; }
    QXAFunctionTable& GetHostFunctions() { return m_hostFunctions; }

    // A movie's script call-out is running, and the scope it runs in.
    // Raised while a script's Test Movie runs for the device emulator
    // target (the document's remembered target "QEM").
    void SetDeviceEmulatorTest(bool on) { m_deviceEmulatorTest = on; }
    bool IsDeviceEmulatorTest() const { return m_deviceEmulatorTest; }

    static bool IsHVEXecuting() { return s_inHVEXecute; }
    static JsksDoc* GetJsksContext() { return s_inHVEXecute ? s_jsksContext : nullptr; }

    // ---- the host callbacks (the first argument of all but the allocator's
    // is the player handle)
    static bool QXA_InstanceHasInputFocus(QXP* handle);
    static void* QXA_MemAlloc(int size);
    static int QXA_MemFree(void* p);
    static QXError QXA_GetWindowSize(QXP* handle, std::int32_t& width, std::int32_t& height);
    static QXError QXA_BltToScreen(QXP* handle, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // The sides handed on unchanged, in the order the library sends them
    // (PlayerInstance::InvalidateRect).
    static QXError QXA_InvalidateRect(QXP* handle, std::int32_t top, std::int32_t left, std::int32_t bottom,
                                      std::int32_t right);
    static QXError QXA_FillBackground(QXP* handle, std::int32_t a, std::int32_t b, std::int32_t c);
    static QXError QXA_RequestResize(QXP* handle, std::int32_t width, std::int32_t height);
    static QXError QXA_SetCursor(QXP* handle, QXCursor cursor);
    static void* QXA_GetWindowHandle(QXP* handle);
    static void* QXA_GetBitmapHandle(QXP* handle);
    static QXError QXA_Trace(QXP* handle, const char* text);
    static QXError QXA_SendError(QXP* handle, QXPlayerError error, const char* text);
    static bool QXA_AskToKillScript(QXP* handle);
    static QXError QXA_LockBits(QXP* handle, void** bits);
    static QXError QXA_UnlockBits(QXP* handle);
    static QXError QXA_CustomAction(QXP* handle, std::int32_t code, const char* name, const char* value, char** result);
    static QXError QXA_SendDebugInfo(QXP* handle, const char* text);
    static QXError QXA_PlayerStartDebugger(QXP* handle, std::int32_t value);
    static QXError QXA_SetupActionsThreadState(QXP* handle);
    static QXError QXA_UnSetupActionsThreadState(QXP* handle);
    static void QXA_HVExecute(QXP* handle, const char* script, char** result);
    static void QXA_HVEndCommand(QXP* handle, const char*, const char*);
    static QXError QXA_CallFunction(QXP* handle, const char* request, char** result);
    static QXError QXA_GetPlayerId(QXP* handle, char** result);
    static bool QXA_FSCommand(QXP* handle, const char* command, const char* arguments);
    static bool QXA_RequestUrl(QXP* handle, const char* url, bool* handled, const char* a, const char* b, void* data,
                               unsigned long length, const char* c);
    static double QXA_SoundData(QXP* handle, const void* data, std::int32_t a, std::int32_t b, std::int32_t c,
                                double value);
    static void* QXA_RequestUrlBytes(QXP* handle, const char* url, unsigned long& length);
    static void QXA_BuildEdges(QXP* handle, void* a, unsigned long n, void* b);
    static void QXA_UnlockSharedBitmap(QXP* handle, QXBitmap* bitmap);
    static std::int32_t QXA_PlayerIsAborting(QXP* handle);

private:
    void EnsureLoaded();
    void InitDefaultPlayer();

    QXAFunctionTable m_hostFunctions{};
    bool m_targetExternalPlayerSet = false;
    CString m_targetExternalPlayer;
    bool m_mobileDebugRequested = false;
    std::vector<PlayerLibrary*> m_libraries;
    std::vector<std::unique_ptr<PlayerLibrary>> m_linkedLibraries;
    bool m_librariesLoaded = false;

    static bool s_inHVEXecute;
    bool m_deviceEmulatorTest = false;
    static JsksDoc* s_jsksContext;
};

// The file name of the application's own player library.
extern const char16_t kBuiltInPlayerBundle[];
