// The services of the areas above the document, installed into the document
// (AppFramework/DocumentServices.h) as the program starts: publishing's
// profile files, player targets and extension packages, and the procedures
// of the object tree that the media importers, the script compiler and the
// publish settings give. This file is linked into every program that makes
// documents (cmake/Layers.cmake), so its installation runs before main.
#include "AppFramework/DocumentServices.h"
#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASCompiler.h"
#include "ImportExport/LibraryFiles.h"
#include "ObjectStore/PicSwf.h"
#include "Publish/ExtensionPackages.h"
#include "Publish/PubFormatsProperties.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "TestMovie/PlayerManager.h"

namespace {

// Only its address is taken in Install; the work here happens when the document side calls it.
void InstallTreeProcs()
{
    InstallLibraryFileProcs();
    InstallScriptParser();
    // The plus sign turns the captureless lambda into a plain function pointer. For a document
    // that is not a sketch document, out keeps its old value.
    SetSwfPathProc(+[](CDocumentModel* doc, CString& out) {
        CSketchDoc* sketch = SketchDocOf(doc);
        if (!sketch)
            return;
        CPubFormatsProperties formats;
        formats.Init(sketch);
        formats.Load();
        // The SWF name is read only after the settings are loaded and the complete names are built
        // from them.
        formats.BuildCompleteFileNames();
        out = formats.fileName[CPubFormatsProperties::kSwf];
    });
    PublishProfilesClassInit();
}

// Finds the first named built-in player of exactly this version; id is written only on success.
bool FindBuiltInPlayer(int version, CString& id)
{
    for (PlayerLibrary* library : PlayerManager::Instance()->GetPlayerLibraries()) {
        if (!library)
            continue;
        // Relies on the built-in libraries standing first in the list. With built-in 10, an
        // external one, then built-in 11, a search for 11 stops at the external entry and returns
        // false.
        if (!library->m_builtIn)
            break;
        if (library->m_version == version && !library->m_name.IsEmpty()) {
            id = library->m_id;
            return true;
        }
    }
    return false;
}

// Shared by FindPlayer and CurrentPlayer: a null library, meaning no match, becomes false and
// leaves out untouched.
bool Describe(PlayerLibrary* library, documentservices::PlayerTarget& out)
{
    if (!library)
        return false;
    out.id = library->m_id;
    out.name = library->m_name;
    out.version = library->m_version;
    out.as3DefinitionPath = library->m_as3PlayerDefinitionPath;
    return true;
}

bool FindPlayer(const CString& id, documentservices::PlayerTarget& out)
{
    return Describe(PlayerManager::Instance()->GetPlayerLibraryByID(id), out);
}

bool CurrentPlayer(CSketchDoc* doc, documentservices::PlayerTarget& out)
{
    return Describe(PlayerManager::Instance()->GetCurrentPlayerLibrary(doc), out);
}

// Searches built-in and other players alike. If two share a name, the earlier one in the list
// wins.
bool FindPlayerByName(const CString& name, CString& id)
{
    for (PlayerLibrary* library : PlayerManager::Instance()->GetPlayerLibraries())
        if (library->m_name == name) {
            id = library->m_id;
            return true;
        }
    return false;
}

// Gives -1 when the document has no current player library; otherwise the library's own answer
// passes through unchanged.
int CurrentPlayerFeatureSupport(CSketchDoc* doc, const CString& name)
{
    PlayerLibrary* library = PlayerManager::Instance()->GetCurrentPlayerLibrary(doc);
    return library ? library->GetFeatureSupport(name) : -1;
}

// Same convention as CurrentPlayerFeatureSupport, with -1 for an id that matches no library.
int PlayerFeatureSupport(const CString& id, const CString& name)
{
    PlayerLibrary* library = PlayerManager::Instance()->GetPlayerLibraryByID(id);
    return library ? library->GetFeatureSupport(name) : -1;
}

// Returns true merely so that the call can initialize a constant.
bool Install()
{
    documentservices::Procs procs;
    procs.installTreeProcs = InstallTreeProcs;
    procs.loadProfilesFromDisk = &CPublishProfile::LoadFromDisk;
    procs.setLoadedProfiles = &CPublishProfile::SetLoadedProfiles;
    procs.getLoadedProfilesXML = &CPublishProfile::GetXMLStringForLoadedProfiles;
    procs.isExtensionPackageEntry = IsExtensionPackageEntry;
    procs.removeExtensionFromDocument = RemoveExtensionIDFromDocument;
    // The manager is fetched when the procedure is called, not here, so this installation does not
    // itself touch PlayerManager during static initialization.
    procs.updatePlayerTarget = +[](CSketchDoc* doc) { PlayerManager::Instance()->UpdatePlayerTargetIfNecessary(doc); };
    procs.isPlayerFeatureSupported = +[](CSketchDoc* doc, const CString& name, bool fallback) {
        return PlayerManager::Instance()->IsFeatureSupported(doc, name, fallback);
    };
    procs.findBuiltInPlayer = FindBuiltInPlayer;
    procs.findPlayer = FindPlayer;
    procs.currentPlayer = CurrentPlayer;
    procs.externalPlayerName = +[](CSketchDoc* doc, CString& out) {
        PlayerManager::Instance()->GetExternalPlayerName(doc, out);
    };
    procs.findPlayerByName = FindPlayerByName;
    procs.currentPlayerFeatureSupport = CurrentPlayerFeatureSupport;
    procs.playerFeatureSupport = PlayerFeatureSupport;
    documentservices::SetProcs(procs);
    return true;
}

// Initializing this constant is what runs Install. The order relative to static initializers in
// other source files is not fixed, so those must not count on the services being present. Nothing
// reads the value, hence the attribute.
[[maybe_unused]] const bool kInstalled = Install();

}  // namespace
