/*
 * Keeps the list of player libraries, picks the one a document targets and carries calls from
 * running players to their hosts. The list starts with one default library; description files from
 * the Players folders are read on the first lookup, and linked libraries stand in a list of their
 * own. A library is loaded and initialised when its first player is created, counts its players,
 * and is shut down with the last one. On initialisation it receives the host function table filled
 * by the constructor. The callbacks in that table find the PlayerInstance through the handle and
 * forward to it.
 */
#include "TestMovie/PlayerManager.h"

#include "AppFramework/EncoderPreset.h"
#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "TestMovie/PlayerInstance.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

const char16_t kBuiltInPlayerBundle[] = u"BrimletLib.so";

namespace {

namespace fs = std::filesystem;

constexpr char kPlayersFolderKey[] = "$$$/private/IDS_CFGDIR_PLAYERS=Players";
// The closing slash is needed, because the file name is joined straight onto this.
constexpr char16_t kTestMovieFolder[] = u"TestMovie/";

// Kind 1 is the user's folder and any other value the application's; the callers use 1 and 0, with
// the user's first.
CString PlayersFolder(int folderKind)
{
    return SketchUtilities::GetConfigurationPath(kPlayersFolderKey, false,
                                                 folderKind == 1 ? SketchUtilities::kUserConfig
                                                                 : SketchUtilities::kAppConfig);
}

CString ConfigFolder(SketchUtilities::ConfigPathType kind)
{
    return SketchUtilities::GetConfigurationPath(false, kind);
}

// The real path of an existing file or folder ("" when it cannot be had).
fs::path RealPath(const CString& path)
{
    // canonical() follows links, removes ".." and needs an existing file. The error_code form
    // turns a failure into an empty path instead of an exception.
    std::error_code ec;
    fs::path real = fs::canonical(fs::path(path.ToUtf8()), ec);
    return ec ? fs::path() : real;
}

// Compares whole path components, so "/a/Players2/x.so" is not inside "/a/Players", although the
// text begins alike. Both paths must be real ones from RealPath, and an empty path on either side
// gives false.
bool Inside(const fs::path& file, const fs::path& folder)
{
    if (file.empty() || folder.empty())
        return false;
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
        if (f == file.end() || *f != *d)
            return false;
    // The folder itself does not count as inside: at least one component must remain after the
    // folder's own.
    return f != file.end();
}

void WriteOutputLine(const CString& text)
{
    SketchUtilities::AppendMessageToTrace(text.GetString());
}

PlayerInstance* HostOf(QXP* handle)
{
    return handle ? handle->instance : nullptr;
}

// The rule of most host callbacks: 2 without a handle, 4 without a host
// object, else the host's answer.
template <class F>
QXError WithHost(QXP* handle, F&& f)
{
    if (!handle)
        return kQXNoHandle;
    PlayerInstance* host = handle->instance;
    if (!host)
        return kQXNoInstance;
    return f(*host);
}

// Texts from a player may be null; they become empty strings here, so the code behind can use them
// without a test.
CString Utf16Of(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

} // namespace

// Shared by all hosts and set only while a script call-out runs; QXA_HVExecute sets them and puts
// the former values back.
bool PlayerManager::s_inHVEXecute = false;
JsksDoc* PlayerManager::s_jsksContext = nullptr;

// ---- PlayerLibrary

PlayerLibrary::PlayerLibrary(PlayerManager* manager) : m_manager(manager) {}

// The presets belong to the library. The loaded module is left alone: it stays in the process
// after this object has gone.
PlayerLibrary::~PlayerLibrary()
{
    for (CEncoderPreset* preset : m_encoderPresets)
        delete preset;
}

// Three answers: 1 supported, 0 described as not supported, 2 not described at all.
// IsFeatureSupported replaces the 2 with its caller's default.
int PlayerLibrary::GetFeatureSupport(const CString& name) const
{
    auto it = m_features.find(name);
    if (it == m_features.end())
        return 2;
    return it->second != 0 ? 1 : 0;
}

// Limits each side to 0..8192: -5 becomes 0 and 10000 becomes 8192. A 0 on either side means that
// the stage size is not fixed, see IsStageSizeFixed.
void PlayerLibrary::SetStageSize(int width, int height)
{
    m_stageWidth = std::clamp(width, 0, 8192);
    m_stageHeight = std::clamp(height, 0, 8192);
}

// Takes over the preset, which the destructor deletes, so the same preset must not be added twice
// or to two libraries. Null is ignored.
void PlayerLibrary::AddEncoderPreset(CEncoderPreset* preset)
{
    if (preset)
        m_encoderPresets.push_back(preset);
}

// The first preset marked as default wins; without one the answer is empty.
CString PlayerLibrary::GetDefaultEncoderPresetUUID() const
{
    for (CEncoderPreset* preset : m_encoderPresets)
        if (preset && preset->IsDefault()) {
            CString uuid;
            preset->GetStringCLSID(uuid);
            return uuid;
        }
    return CString();
}

bool PlayerLibrary::PlayerDLLExists(bool report)
{
    // A linked library has its entry point in the process already, so there is no file to look
    // for.
    if (m_linkedEntry)
        return true;
    // The search in the subfolder stays silent because the second search may still succeed; only
    // that one passes on `report`, so the user sees one message at most.
    if (!m_id.IsEmpty() && PrivatePlayerDLLExists(kTestMovieFolder, false))
        return true;
    return PrivatePlayerDLLExists(CString(), report);
}

// `subFolder` counts only for a built-in library. A described one is looked for at its own path,
// first from the user's Players folder, then from the application's.
bool PlayerLibrary::PrivatePlayerDLLExists(const CString& subFolder, bool report)
{
    bool found = false;
    if (m_builtIn) {
        for (auto kind : {SketchUtilities::kAppConfig, SketchUtilities::kLocalData, SketchUtilities::kFirstRunConfig}) {
            const CString folder = ConfigFolder(kind);
            if (!folder.IsEmpty() && SketchUtilities::FileExists(folder + subFolder + kBuiltInPlayerBundle)) {
                found = true;
                break;
            }
        }
    } else {
        for (int kind : {1, 0}) {
            CString path;
            ResolvePath(path, kind);
            if (!path.IsEmpty() && SketchUtilities::FileExists(path)) {
                found = true;
                break;
            }
        }
    }
    if (!found && report)
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_NOBRIMLETDLL_ERROR=The Brimlet DLL/Lib is missing from the configuration folder.", 48, false);
    return found;
}

// The same m_path may lead to a different file for each folder kind, so the callers try both
// kinds.
void PlayerLibrary::ResolvePath(CString& out, int folderKind) const
{
    const CString folder = PlayersFolder(folderKind);
    out = SketchUtilities::ResolveConfigPath(m_path, folder + u"player.dll");
}

QXEntryPoint PlayerLibrary::LoadPlayerLibrary(int folderKind)
{
    CString path;
    ResolvePath(path, folderKind);
    if (path.IsEmpty())
        return nullptr;
    return LoadPlayerLibrary(revozodod::filesupport::File(path.Str()));
}

// Returns the entry point of the library, or null when it cannot be used. Null is no reason for
// the caller to stop: CreateNewPlayer goes on to the next folder.
QXEntryPoint PlayerLibrary::LoadPlayerLibrary(const revozodod::filesupport::File& file)
{
    const CString path(file.FullPath());
    if (path.IsEmpty() || !SketchUtilities::FileExists(path))
        return nullptr;
    // The resolved path is both the one tested and the one opened. A link that lies in a Players
    // folder but leads out of it is therefore judged by its target and refused.
    const fs::path real = RealPath(path);
    if (!m_builtIn) {
        // A described library is loaded only from inside a Players folder.
        if (!Inside(real, RealPath(PlayersFolder(1))) && !Inside(real, RealPath(PlayersFolder(0)))) {
            CStringZ text;
            text.ReplaceInString("$$$/IDS_EXT_PLAYER_OUTSIDE=The player library ^Q@0^Q lies outside the Players "
                                 "folders and is not loaded.",
                                 path);
            SketchUtilities::DisplayMessageBox(text.GetString(), 48, false);
            return nullptr;
        }
    }
    // Only a built-in library can get here with an empty path; for a described one Inside has
    // already answered false.
    if (real.empty())
        return nullptr;
    // Loaded once and for the rest of the process: never closed.
    void* module = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // dlerror() reports a failure once and then forgets it, so the text is fetched before any
        // other call can use the loader. Utf16Of covers a null answer.
        const char* why = dlerror();
        CStringZ text;
        text.ReplaceInString("$$$/IDS_EXT_PLAYER_LOAD_FAILED=The player library ^Q@0^Q could not be loaded: @1",
                             path, Utf16Of(why));
        WriteOutputLine(text);
        return nullptr;
    }
    CStringZ text;
    text.ReplaceInString("$$$/IDS_EXT_PLAYER_LOADED=Player library loaded: @0", path);
    WriteOutputLine(text);
    // dlsym gives null when the library lacks this symbol, and CreateNewPlayer treats that like a
    // failed load, although the module stays in memory.
    return reinterpret_cast<QXEntryPoint>(dlsym(module, "ExternalPlayer_Initialize"));
}

// Makes sure the library is initialised, then makes a handle and lets the library create its
// player on it. Each failure before the handle returns null with the player count unchanged, so a
// later call can try again from the start.
QXP* PlayerLibrary::CreateNewPlayer(PlayerInstance* host)
{
    if (m_linkedEntry && !m_initialized) {
        // The table is emptied first, so entries the library does not fill stay empty and none are
        // left from an earlier initialisation.
        m_playerFunctions = QXPFunctionTable{};
        // An entry point answers 0 for success. It receives the address of the manager's own
        // table, which therefore has to stay in place while the library is in use.
        if (m_linkedEntry(&m_manager->GetHostFunctions(), &m_playerFunctions) != 0)
            return nullptr;
        m_initialized = true;
    }
    CString sub;
    if (!m_linkedEntry) {
        // A library with an id prefers the copy in the TestMovie subfolder and otherwise uses the
        // folder itself, in the same order as PlayerDLLExists.
        if (!m_id.IsEmpty() && PrivatePlayerDLLExists(kTestMovieFolder, false))
            sub = kTestMovieFolder;
        // This search may report, so the user learns of a missing file here, before any loading is
        // tried.
        if (!PrivatePlayerDLLExists(sub, true))
            return nullptr;
    }
    if (!m_initialized) {
        QXEntryPoint entry = nullptr;
        if (m_builtIn) {
            // The first folder whose file loads and has the entry point wins; a file that fails
            // does not end the search.
            for (auto kind :
                 {SketchUtilities::kUserConfig, SketchUtilities::kAppConfig, SketchUtilities::kFirstRunConfig}) {
                const CString folder = ConfigFolder(kind);
                if (folder.IsEmpty())
                    continue;
                entry = LoadPlayerLibrary(revozodod::filesupport::File((folder + sub + kBuiltInPlayerBundle).Str()));
                if (entry)
                    break;
            }
        } else {
            entry = LoadPlayerLibrary(1);
            // The application's folder only when the path leads elsewhere
            // from there (an absolute path was tried, and reported, once).
            CString user, application;
            ResolvePath(user, 1);
            ResolvePath(application, 0);
            if (!entry && application != user)
                entry = LoadPlayerLibrary(0);
        }
        if (!entry)
            return nullptr;
        m_playerFunctions = QXPFunctionTable{};
        if (entry(&m_manager->GetHostFunctions(), &m_playerFunctions) != 0)
            return nullptr;
        // Set only after the entry point has succeeded. While it is true, further players share
        // the table; DeletePlayer clears it with the last player.
        m_initialized = true;
    }
    // Counted only once nothing can return early any more; DeletePlayer takes one off for each
    // player and relies on the number to know the last.
    ++m_playerCount;
    auto* handle = new QXP{nullptr, host};
    if (auto create = QXSlotAs<qxp::CreatePlayer>(m_playerFunctions.entries[kQXP_CreatePlayer]))
        create(handle);
    // Comes after the create call, so a new host has no table yet while its player is being
    // created.
    if (host)
        host->SetPlayerLibrary(this, &m_playerFunctions);
    return handle;
}

// ---- PlayerManager

PlayerManager* PlayerManager::Instance()
{
    // Two statics, so the manager is built and its targets are registered exactly once, on the
    // first call. Neither the constructor nor SetPlayerTargets may call Instance(), because that
    // would enter this initialisation again before it has ended.
    static PlayerManager* manager = [] {
        static PlayerManager one;
        tarvel::VayloSdkManager::SetPlayerTargets(one.SdkTargets());
        return &one;
    }();
    return manager;
}

// Deletes the libraries marked as extension targets; pointers to them obtained earlier must not be
// used afterwards.
void PlayerManager::RemoveExtensionTargets()
{
    // A partition keeps the removed pointers intact at the end, where they can still be deleted;
    // remove_if would leave unspecified values there. The stable form keeps the order of the rest,
    // so built-in libraries remain in front.
    auto gone = std::stable_partition(m_libraries.begin(), m_libraries.end(),
                                      [](PlayerLibrary* library) { return !library->m_extTarget; });
    for (auto it = gone; it != m_libraries.end(); ++it)
        delete *it;
    m_libraries.erase(gone, m_libraries.end());
}

// The functions keep `this`, which is sound because the manager is a static object. Asking for the
// list also loads the description files when that has not happened yet.
tarvel::VayloSdkManager::PlayerTargets PlayerManager::SdkTargets()
{
    tarvel::VayloSdkManager::PlayerTargets targets;
    targets.list = [this] {
        std::vector<tarvel::VayloSdkManager::PlayerTarget> out;
        for (PlayerLibrary* library : GetPlayerLibraries())
            out.push_back({library->m_id, library->m_extTarget, library->m_publishObject2IntVersion});
        return out;
    };
    targets.removeExtensionTargets = [this] { RemoveExtensionTargets(); };
    targets.registerFile = [this](const CString& path) { ParsePlayerXML(path); };
    return targets;
}

// Fills the table by slot index, so the order of these lines has no meaning, but each function
// must have the signature that the player expects of its slot. The default library goes in last
// and is the first element of the list.
PlayerManager::PlayerManager()
{
    QXSlot* s = m_hostFunctions.entries;
    s[kQXA_InstanceHasInputFocus] = QXSlotOf(&QXA_InstanceHasInputFocus);
    s[kQXA_MemAlloc] = QXSlotOf(&QXA_MemAlloc);
    s[kQXA_MemFree] = QXSlotOf(&PlayerManager::QXA_MemFree);
    s[kQXA_GetWindowSize] = QXSlotOf(&QXA_GetWindowSize);
    s[kQXA_BltToScreen] = QXSlotOf(&QXA_BltToScreen);
    s[kQXA_InvalidateRect] = QXSlotOf(&QXA_InvalidateRect);
    s[kQXA_FillBackground] = QXSlotOf(&QXA_FillBackground);
    s[kQXA_RequestResize] = QXSlotOf(&QXA_RequestResize);
    s[kQXA_SetCursor] = QXSlotOf(&QXA_SetCursor);
    s[kQXA_GetWindowHandle] = QXSlotOf(&QXA_GetWindowHandle);
    s[kQXA_GetBitmapHandle] = QXSlotOf(&QXA_GetBitmapHandle);
    s[kQXA_Trace] = QXSlotOf(&QXA_Trace);
    s[kQXA_SendError] = QXSlotOf(&QXA_SendError);
    s[kQXA_AskToKillScript] = QXSlotOf(&QXA_AskToKillScript);
    s[kQXA_LockBits] = QXSlotOf(&QXA_LockBits);
    s[kQXA_UnlockBits] = QXSlotOf(&QXA_UnlockBits);
    s[kQXA_CustomAction] = QXSlotOf(&QXA_CustomAction);
    s[kQXA_SendDebugInfo] = QXSlotOf(&QXA_SendDebugInfo);
    s[kQXA_PlayerStartDebugger] = QXSlotOf(&QXA_PlayerStartDebugger);
    s[kQXA_SetupActionsThreadState] = QXSlotOf(&QXA_SetupActionsThreadState);
    s[kQXA_UnSetupActionsThreadState] = QXSlotOf(&QXA_UnSetupActionsThreadState);
    s[kQXA_HVExecute] = QXSlotOf(&QXA_HVExecute);
    s[kQXA_HVEndCommand] = QXSlotOf(&QXA_HVEndCommand);
    s[kQXA_CallFunction] = QXSlotOf(&QXA_CallFunction);
    s[kQXA_GetPlayerId] = QXSlotOf(&QXA_GetPlayerId);
    s[kQXA_FSCommand] = QXSlotOf(&QXA_FSCommand);
    s[kQXA_RequestUrl] = QXSlotOf(&QXA_RequestUrl);
    s[kQXA_SoundData] = QXSlotOf(&QXA_SoundData);
    s[kQXA_RequestUrlBytes] = QXSlotOf(&QXA_RequestUrlBytes);
    s[kQXA_BuildEdges] = QXSlotOf(&QXA_BuildEdges);
    s[kQXA_UnlockSharedBitmap] = QXSlotOf(&QXA_UnlockSharedBitmap);
    s[kQXA_PlayerIsAborting] = QXSlotOf(&QXA_PlayerIsAborting);
    InitDefaultPlayer();
}

// m_libraries holds plain owning pointers and needs the loop; the linked libraries are held by
// unique_ptr and free themselves.
PlayerManager::~PlayerManager()
{
    // Libraries are neither shut down nor unloaded here.
    for (PlayerLibrary* library : m_libraries)
        delete library;
}

// The library gets no id, which is what makes it the default: a lookup with a null or empty id
// finds it. Being first in the list, it is found before any other library without an id.
void PlayerManager::InitDefaultPlayer()
{
    auto* library = new PlayerLibrary(this);
    library->m_builtIn = true;
    library->m_path = ConfigFolder(SketchUtilities::kAppConfig) + kBuiltInPlayerBundle;
    m_libraries.push_back(library);
}

void PlayerManager::EnsureLoaded()
{
    if (m_librariesLoaded)
        return;
    // Set before the loading starts, because the description reader receives this manager and may
    // look up a library, which would otherwise begin the loading again.
    m_librariesLoaded = true;
    // The user's folder is read first and lookups take the first match, so for two described
    // libraries of the same kind and id the user's wins.
    LoadPlayerLibraryList(1);
    LoadPlayerLibraryList(0);
}

// Takes the files directly in the folder that end in exactly ".xml"; subfolders and ".XML" are
// passed over. A folder that cannot be opened sets `ec` and yields no files, without an exception.
void PlayerManager::LoadPlayerLibraryList(int folderKind)
{
    const CString folder = PlayersFolder(folderKind);
    if (folder.IsEmpty())
        return;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(fs::path(folder.ToUtf8()), ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec) && it->path().extension() == ".xml")
            files.push_back(it->path());
    // One order on every system: by name.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        ParsePlayerXML(CString::FromUtf8(file.string()));
}

namespace {

// Constant-initialised, so the reader installed before main stays.
PlayerManager::DescriptionReader s_descriptionReader = nullptr;

} // namespace

// Returns the former reader, so a caller can put it back. Install a reader before the first
// lookup: EnsureLoaded runs only once and does not come back for files it passed without one.
PlayerManager::DescriptionReader PlayerManager::SetDescriptionReader(DescriptionReader reader)
{
    return std::exchange(s_descriptionReader, reader);
}

// Without a reader the file is ignored and nothing is added.
void PlayerManager::ParsePlayerXML(const CString& path)
{
    if (s_descriptionReader)
        s_descriptionReader(*this, path);
}

// Takes ownership and keeps all built-in libraries ahead of the others, each group in the order of
// adding: a built-in B added to [default, A] gives [default, B, A]. GetMostRecentPlayerLibrary
// relies on this. Ids are not compared, so a second library with a known id is kept but stays
// hidden from the lookup by id.
void PlayerManager::AddPlayerLibrary(std::unique_ptr<PlayerLibrary> library)
{
    if (!library)
        return;
    if (library->m_builtIn) {
        auto at = std::find_if(m_libraries.begin(), m_libraries.end(), [](PlayerLibrary* l) { return !l->m_builtIn; });
        m_libraries.insert(at, library.release());
    } else {
        m_libraries.push_back(library.release());
    }
}

// A null id means the same as an empty one and gives the default library. Linked libraries are not
// searched here.
PlayerLibrary* PlayerManager::GetPlayerLibraryByID(const CString* id)
{
    EnsureLoaded();
    const CString wanted = id ? *id : CString();
    for (PlayerLibrary* library : m_libraries)
        if (library->m_id == wanted)
            return library;
    return nullptr;
}

PlayerLibrary* PlayerManager::GetPlayerLibraryByName(const CString* name)
{
    EnsureLoaded();
    const CString wanted = name ? *name : CString();
    for (PlayerLibrary* library : m_libraries)
        if (library->m_name == wanted)
            return library;
    return nullptr;
}

PlayerLibrary* PlayerManager::GetBuiltInPlayerLibraryByVersion(int version)
{
    EnsureLoaded();
    for (PlayerLibrary* library : m_libraries)
        if (library->m_builtIn && library->m_version == version)
            return library;
    return nullptr;
}

// "Most recent" means last in the list, so the loops run on after a match. With a text, any
// library counts whose id contains it: for "P1" and the ids "P10", "P11", "X" the answer is "P11".
// Without one, only built-in libraries with an id count, which leaves out the default.
PlayerLibrary* PlayerManager::GetMostRecentPlayerLibrary(const CString* text)
{
    PlayerLibrary* found = nullptr;
    if (text) {
        for (PlayerLibrary* library : m_libraries)
            if (!library->m_id.IsEmpty() && library->m_id.Find(*text) >= 0)
                found = library;
        return found;
    }
    for (PlayerLibrary* library : m_libraries) {
        // Can stop here because the built-in libraries all stand in front.
        if (!library->m_builtIn)
            break;
        if (!library->m_id.IsEmpty())
            found = library;
    }
    return found;
}

// This is the manager's own list, so adding or removing a library while a caller walks through it
// breaks the walk.
const std::vector<PlayerLibrary*>& PlayerManager::GetPlayerLibraries()
{
    EnsureLoaded();
    return m_libraries;
}

// A set target goes before everything, then the document's publish profile, and without a document
// the user's preferences. The target has its own flag because an empty id is a valid target too,
// the default player.
void PlayerManager::GetExternalPlayerID(CSketchDoc* doc, CString& out)
{
    if (m_targetExternalPlayerSet)
        out = m_targetExternalPlayer;
    else if (doc)
        out = doc->GetPublishProfileString(u"Vector", u"External Player", u"");
    else
        out = kestoprocore::KSPreferences::GetProfileString(u"VectorDefault", u"External Player", u"");
}

// An id that no library carries gives null; only CreateNewPlayer falls back to the default player.
PlayerLibrary* PlayerManager::GetCurrentPlayerLibrary(CSketchDoc* doc)
{
    CString id;
    GetExternalPlayerID(doc, id);
    return GetPlayerLibraryByID(&id);
}

// Freezes the document's present choice, after which each query gets that id whatever document it
// passes. While a target is set, GetExternalPlayerID returns it, so a second call changes nothing;
// ClearTargetExternalPlayer has to come first.
void PlayerManager::SetTargetExternalPlayer(CSketchDoc* doc)
{
    if (!doc)
        return;
    CString id;
    GetExternalPlayerID(doc, id);
    m_targetExternalPlayer = id;
    m_targetExternalPlayerSet = true;
}

void PlayerManager::ClearTargetExternalPlayer()
{
    m_targetExternalPlayerSet = false;
    m_targetExternalPlayer.Empty();
}

// `def` is the answer both when the library is unknown and when its description does not mention
// the feature.
bool PlayerManager::IsFeatureSupported(CSketchDoc* doc, const CString& name, bool def)
{
    PlayerLibrary* library = GetCurrentPlayerLibrary(doc);
    if (!library)
        return def;
    const int support = library->GetFeatureSupport(name);
    return support == 2 ? def : support == 1;
}

// A library with a name counts as custom. Without a document the answer is false, whereas
// CustomPlayerIsActive then goes by the preferences.
bool PlayerManager::TargetNeedsCustomPlayer(CSketchDoc* doc)
{
    if (!doc)
        return false;
    PlayerLibrary* library = GetCurrentPlayerLibrary(doc);
    return library && !library->m_name.IsEmpty();
}

bool PlayerManager::CustomPlayerIsActive(CSketchDoc* doc)
{
    PlayerLibrary* library = GetCurrentPlayerLibrary(doc);
    return library && !library->m_name.IsEmpty();
}

bool PlayerManager::IsCustomPlayerBuiltInPlayer(CSketchDoc* doc)
{
    if (!doc)
        return false;
    PlayerLibrary* library = GetCurrentPlayerLibrary(doc);
    // The default library is built in as well, so an empty id also gives true.
    return library && library->m_builtIn;
}

void PlayerManager::GetExternalPlayerName(CSketchDoc* doc, CString& out)
{
    CString id;
    GetExternalPlayerID(doc, id);
    if (id.IsEmpty()) {
        out.Empty();
        return;
    }
    PlayerLibrary* library = GetPlayerLibraryByID(&id);
    // An id without a library is returned as it is, so the caller still has something to name the
    // missing player by.
    out = library ? library->m_name : id;
}

bool PlayerManager::IsStageSizeFixed(CSketchDoc* doc)
{
    PlayerLibrary* library = GetCurrentPlayerLibrary(doc);
    // Both sides must be set: 640 by 0 is not a fixed size.
    return library && library->m_stageWidth != 0 && library->m_stageHeight != 0;
}

CString PlayerManager::CustomPlayerPublishObject2ID(CSketchDoc* doc)
{
    PlayerLibrary* library = GetCurrentPlayerLibrary(doc);
    return library ? library->m_publishObject2ID : CString();
}

CString PlayerManager::CustomPlayerPublishObject2Version(CSketchDoc* doc)
{
    PlayerLibrary* library = GetCurrentPlayerLibrary(doc);
    return library ? library->m_publishObject2Version : CString();
}

// Registers a player whose entry point is already in the process. It stays out of m_libraries, so
// the lookups and the target queries do not see it; CreateNewPlayer finds it by id. For an id
// already registered the first library is returned, and the new name and entry are ignored.
PlayerLibrary* PlayerManager::AddLinkedPlayerLibrary(const CString& id, const CString& name, QXEntryPoint entry)
{
    if (id.IsEmpty() || !entry)
        return nullptr;
    if (PlayerLibrary* known = GetLinkedPlayerLibrary(id))
        return known;
    auto library = std::make_unique<PlayerLibrary>(this);
    library->m_id = id;
    library->m_name = name;
    library->m_linkedEntry = entry;
    m_linkedLibraries.push_back(std::move(library));
    return m_linkedLibraries.back().get();
}

PlayerLibrary* PlayerManager::GetLinkedPlayerLibrary(const CString& id) const
{
    for (const auto& library : m_linkedLibraries)
        if (library->m_id == id)
            return library.get();
    return nullptr;
}

// Linked libraries go first and need no description files. When a linked one fails to start, null
// is returned and no other player is tried.
QXP* PlayerManager::CreateNewPlayer(const CString* id, PlayerInstance* host)
{
    if (id && !id->IsEmpty())
        if (PlayerLibrary* linked = GetLinkedPlayerLibrary(*id))
            return linked->CreateNewPlayer(host);
    EnsureLoaded();
    PlayerLibrary* library = GetPlayerLibraryByID(id);
    const bool named = id && !id->IsEmpty();
    // Checked silently, because the message below already tells the user about the missing player.
    if (named && (!library || !library->PlayerDLLExists(false))) {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_EXT_PLAYER_MISSING=The target Kesto Player ^Q@0^Q is not installed.  The "
                             "standard Kesto Player will be used instead.",
                             *id);
        SketchUtilities::DisplayMessageBox(text.GetString(), 48, false);
        // Cannot repeat without end: with a null id `named` is false, so the second call does not
        // come back here.
        return CreateNewPlayer(nullptr, host);
    }
    if (!library)
        return nullptr;
    return library->CreateNewPlayer(host);
}

// The host must still exist, since the library is found through it. The library's own delete runs
// before the handle is freed, because it still works on that handle.
void PlayerManager::DeletePlayer(QXP* handle)
{
    if (!handle || !handle->instance)
        return;
    PlayerLibrary* library = handle->instance->GetPlayerLibrary();
    if (!library) {
        // Without a library there is no one to notify and no count to lower; only the handle is
        // freed.
        delete handle;
        return;
    }
    if (auto remove = QXSlotAs<qxp::DeletePlayer>(library->m_playerFunctions.entries[kQXP_DeletePlayer]))
        remove(handle);
    delete handle;
    // With two players, the first deletion lowers the count to 1 and the library runs on; the
    // second reaches 0 and shuts it down. The module stays loaded, and clearing m_initialized
    // makes the next creation call the entry point again.
    if (--library->m_playerCount == 0) {
        if (auto shutdown = QXSlotAs<qxp::Shutdown>(library->m_playerFunctions.entries[kQXP_Shutdown]))
            shutdown();
        library->m_initialized = false;
    }
}

// ---- host callbacks

bool PlayerManager::QXA_InstanceHasInputFocus(QXP* handle)
{
    PlayerInstance* host = HostOf(handle);
    return host && host->QXA_InstanceHasInputFocus();
}

void* PlayerManager::QXA_MemAlloc(int size)
{
    // A negative size, or one the guard word would carry past the largest
    // int, gets no block.
    if (size < 0 || size > INT_MAX - static_cast<int>(sizeof kQXBlockGuard))
        return nullptr;
    // The contents are not cleared. Size 0 still gives a pointer that is not null, with only the
    // guard in front of it and no byte to use.
    auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + sizeof kQXBlockGuard));
    if (!block)
        return nullptr;
    std::memcpy(block, &kQXBlockGuard, sizeof kQXBlockGuard);
    return block + sizeof kQXBlockGuard;
}

int PlayerManager::QXA_MemFree(void* p)
{
    // The leading :: is needed: without it the name means this member, which would call itself
    // forever.
    return ::QXA_MemFree(p);
}

QXError PlayerManager::QXA_GetWindowSize(QXP* handle, std::int32_t& width, std::int32_t& height)
{
    // Without a host, width and height stay as the player passed them, so it must look at the
    // returned code first.
    return WithHost(handle, [&](PlayerInstance& host) {
        host.GetWindowSize(width, height);
        return kQXNoError;
    });
}

QXError PlayerManager::QXA_BltToScreen(QXP* handle, std::int32_t x, std::int32_t y, std::int32_t width,
                                       std::int32_t height)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.BltToScreen(x, y, width, height);
        return kQXNoError;
    });
}

QXError PlayerManager::QXA_InvalidateRect(QXP* handle, std::int32_t top, std::int32_t left, std::int32_t bottom,
                                          std::int32_t right)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.InvalidateRect(top, left, bottom, right);
        return kQXNoError;
    });
}

QXError PlayerManager::QXA_FillBackground(QXP* handle, std::int32_t a, std::int32_t b, std::int32_t c)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.FillBackground(a, b, c);
        return kQXNoError;
    });
}

QXError PlayerManager::QXA_RequestResize(QXP* handle, std::int32_t width, std::int32_t height)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.RequestResize(width, height);
        return kQXNoError;
    });
}

QXError PlayerManager::QXA_SetCursor(QXP* handle, QXCursor cursor)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.SetPlayerCursor(cursor);
        return kQXNoError;
    });
}

void* PlayerManager::QXA_GetWindowHandle(QXP* handle)
{
    PlayerInstance* host = HostOf(handle);
    return host ? host->GetWindowHandle() : nullptr;
}

void* PlayerManager::QXA_GetBitmapHandle(QXP* handle)
{
    PlayerInstance* host = HostOf(handle);
    return host ? host->GetBitmapHandle() : nullptr;
}

QXError PlayerManager::QXA_Trace(QXP* handle, const char* text)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.Trace(text);
        return kQXNoError;
    });
}

QXError PlayerManager::QXA_SendError(QXP* handle, QXPlayerError error, const char* text)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.SendError(error, text);
        return kQXNoError;
    });
}

bool PlayerManager::QXA_AskToKillScript(QXP* handle)
{
    PlayerInstance* host = HostOf(handle);
    // With no host to ask, the answer is true.
    return host ? host->AskToKillScript() : true;
}

QXError PlayerManager::QXA_LockBits(QXP* handle, void** bits)
{
    // Here the host's own code goes back to the player, where most callbacks answer 0 once the
    // host has been called.
    return WithHost(handle, [&](PlayerInstance& host) { return host.QXA_LockBits(bits); });
}

QXError PlayerManager::QXA_UnlockBits(QXP* handle)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.QXA_UnlockBits();
        return kQXNoError;
    });
}

// The code selects the request: 4 reads a parameter, 5 writes one, 7 accepts, 8 cancels. A code
// not listed, a handler that is not installed and a handler that answers false all give kQXFailed.
QXError PlayerManager::QXA_CustomAction(QXP* handle, std::int32_t code, const char* name, const char* value,
                                        char** result)
{
    return WithHost(handle, [&](PlayerInstance& host) -> QXError {
        bool ok = false;
        switch (code) {
        case 4: {
            CString parameter;
            // The handler is tested before the call because calling an empty std::function throws;
            // the other cases do the same. On success the player receives a block that it gives
            // back through QXA_MemFree.
            if (host.GetGetParameterHandler() && host.GetGetParameterHandler()(Utf16Of(name), parameter))
                ok = CStringToQXString(parameter, result);
            break;
        }
        case 5: {
            // A local copy, since the handler takes the value by reference; changes the handler
            // makes to it do not reach the player.
            CString parameter = Utf16Of(value);
            ok = host.GetSetParameterHandler() && host.GetSetParameterHandler()(Utf16Of(name), parameter);
            break;
        }
        case 6:
            ok = host.GetPlayerLibrary() && CStringToQXString(CString(), result);
            break;
        case 7: ok = host.GetAcceptHandler() && host.GetAcceptHandler()(); break;
        case 8: ok = host.GetCancelHandler() && host.GetCancelHandler()(); break;
        default: break;
        }
        return ok ? kQXNoError : kQXFailed;
    });
}

QXError PlayerManager::QXA_SendDebugInfo(QXP* handle, const char* text)
{
    return WithHost(handle, [&](PlayerInstance& host) {
        host.QXA_SendDebugInfo(text);
        return kQXNoError;
    });
}

QXError PlayerManager::QXA_PlayerStartDebugger(QXP* handle, std::int32_t value)
{
    return WithHost(handle, [&](PlayerInstance& host) { return host.QXA_PlayerStartDebugger(value); });
}

QXError PlayerManager::QXA_SetupActionsThreadState(QXP* handle)
{
    // Does no work of its own: the player learns only whether the handle and the host exist.
    return WithHost(handle, [](PlayerInstance&) { return kQXNoError; });
}

QXError PlayerManager::QXA_UnSetupActionsThreadState(QXP* handle)
{
    return WithHost(handle, [](PlayerInstance&) { return kQXNoError; });
}

// Runs a script of the movie in the host's scope and hands back its answer as a text block.
// Nothing runs when the host is missing, does not allow call-outs or has no scope; `result` is
// nulled at the start, so it is null in each of these cases.
void PlayerManager::QXA_HVExecute(QXP* handle, const char* script, char** result)
{
    if (result)
        *result = nullptr;
    // A call-out started inside another keeps the outer one's state once it
    // ends (or throws).
    struct Restore {
        bool in = s_inHVEXecute;
        JsksDoc* context = s_jsksContext;
        ~Restore()
        {
            s_inHVEXecute = in;
            s_jsksContext = context;
        }
    } restore;
    // Has to stay below `restore`, which took the outer values when it was made. If a call-out
    // with scope A starts one with scope B, the context goes from A through null to B, and back to
    // A when the inner one ends.
    s_jsksContext = nullptr;
    const CString text = Utf16Of(script);
    PlayerInstance* host = HostOf(handle);
    if (!host || !host->GetAllowHVExecute())
        return;
    JsksDoc* scope = host->GetJsksDoc();
    if (!scope)
        return;
    // Set only after all the tests, so s_inHVEXecute becomes true just for a script that really
    // runs.
    s_jsksContext = scope;
    s_inHVEXecute = true;
    const std::u16string answer =
        kestoprocore::hvexecute::GetMasterHVExecuteHandler()->HandleHVExecute(text.Str(), scope);
    if (result)
        CStringToQXString(CString(answer), result);
}

void PlayerManager::QXA_HVEndCommand(QXP*, const char*, const char*) {}

QXError PlayerManager::QXA_CallFunction(QXP* handle, const char* request, char** result)
{
    // Tested before the handle, so a null request gives kQXFailed even when there is no handle
    // either.
    if (!request)
        return kQXFailed;
    return WithHost(handle, [&](PlayerInstance& host) { return host.QXA_CallFunction(request, result); });
}

QXError PlayerManager::QXA_GetPlayerId(QXP* handle, char** result)
{
    if (result)
        *result = nullptr;
    return WithHost(handle, [&](PlayerInstance& host) -> QXError {
        PlayerLibrary* library = host.GetPlayerLibrary();
        // A player of the default library has no id: the code reports success and `result` stays
        // null, so the caller has to test the pointer as well.
        if (!library || library->m_id.IsEmpty())
            return kQXNoError;
        return CStringToQXString(library->m_id, result) ? kQXNoError : kQXFailed;
    });
}

bool PlayerManager::QXA_FSCommand(QXP*, const char*, const char*)
{
    return false;
}

bool PlayerManager::QXA_RequestUrl(QXP* handle, const char* url, bool* handled, const char* a, const char* b,
                                   void* data, unsigned long length, const char* c)
{
    PlayerInstance* host = HostOf(handle);
    // Without a host the answer is false and `handled` stays unwritten.
    return host && host->QXA_RequestUrl(url, handled, a, b, data, length, c);
}

double PlayerManager::QXA_SoundData(QXP* handle, const void* data, std::int32_t a, std::int32_t b, std::int32_t c,
                                    double value)
{
    PlayerInstance* host = HostOf(handle);
    // Without a host the value passed in goes back unchanged.
    return host ? host->QXA_SoundData(data, a, b, c, value) : value;
}

void* PlayerManager::QXA_RequestUrlBytes(QXP* handle, const char* url, unsigned long& length)
{
    PlayerInstance* host = HostOf(handle);
    return host ? host->QXA_RequestUrlBytes(url, length) : nullptr;
}

void PlayerManager::QXA_BuildEdges(QXP* handle, void* a, unsigned long n, void* b)
{
    PlayerInstance* host = HostOf(handle);
    // The host is called only with both pointers set, so an implementation need not test them.
    if (host && a && b)
        host->QXA_BuildEdges(a, static_cast<unsigned int>(n), b);
}

void PlayerManager::QXA_UnlockSharedBitmap(QXP* handle, QXBitmap* bitmap)
{
    // The bitmap handed over is a stage bitmap shared with the player.
    if (handle && bitmap)
        static_cast<SharedQXBitmap*>(bitmap)->UnlockBitmap();
}

std::int32_t PlayerManager::QXA_PlayerIsAborting(QXP* handle)
{
    PlayerInstance* host = HostOf(handle);
    return host ? host->QXA_PlayerIsAborting() : 0;
}
