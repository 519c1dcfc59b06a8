// What a document asks of the areas that stand above it: publishing's
// profile files and player targets, the extension packages of the library
// path, and the procedures those areas install into the object tree (the
// media importers, the script parser, a movie's output path). The document
// reaches them through the procedures installed here; the areas install
// them when the program starts (authortool/DocumentServices, linked into
// every program that makes documents). Without them a document reads and
// writes no publish profiles, knows no player but the built-in versions,
// and holds no extension package.
#pragma once

#include "mivrel/String.h"

class CSketchDoc;
class LibraryPathInfo;
class RSLPathInfoUpgradeWarning;

namespace documentservices {

// A player target of the publish settings.
struct PlayerTarget
{
    CString id;
    CString name;
    int version = 0;
    // The target's script 3 class definitions ("" for the program's own).
    CString as3DefinitionPath;
};

struct Procs
{
    // Installs the higher areas' procedures of the object tree; run as each
    // document is made, before it reads or makes anything.
    void (*installTreeProcs)() = nullptr;

    // The publish profiles of the document as a profile file (the
    // document's own settings file, read and written with the document).
    bool (*loadProfilesFromDisk)(CSketchDoc* doc, const CString* path) = nullptr;
    bool (*setLoadedProfiles)(CSketchDoc* doc, const CString& text, RSLPathInfoUpgradeWarning*& warnings) = nullptr;
    void (*getLoadedProfilesXML)(CSketchDoc* doc, CString& out) = nullptr;

    // The native extension packages of the library path.
    bool (*isExtensionPackageEntry)(const LibraryPathInfo* entry) = nullptr;
    bool (*removeExtensionFromDocument)(CSketchDoc* doc, LibraryPathInfo* entry) = nullptr;

    // The player targets: the document's target brought up to date after it
    // is made or opened, a feature of its target, the built-in target of a
    // version (the first of the built-in list with a name) and a target by
    // its id.
    void (*updatePlayerTarget)(CSketchDoc* doc) = nullptr;
    bool (*isPlayerFeatureSupported)(CSketchDoc* doc, const CString& name, bool fallback) = nullptr;
    bool (*findBuiltInPlayer)(int version, CString& id) = nullptr;
    bool (*findPlayer)(const CString& id, PlayerTarget& out) = nullptr;
    // The document's current target (the one its publish settings name).
    bool (*currentPlayer)(CSketchDoc* doc, PlayerTarget& out) = nullptr;
    // The name of the player the document's publish settings name ("" for
    // none; the id itself for a target that is not installed).
    void (*externalPlayerName)(CSketchDoc* doc, CString& out) = nullptr;
    // The id of the target of a name.
    bool (*findPlayerByName)(const CString& name, CString& id) = nullptr;
    // A feature of the document's current target, and of a target by its
    // id: 1 supported, 0 not, 2 not listed, -1 no such target.
    int (*currentPlayerFeatureSupport)(CSketchDoc* doc, const CString& name) = nullptr;
    int (*playerFeatureSupport)(const CString& id, const CString& name) = nullptr;
};

void SetProcs(const Procs& procs);
const Procs& GetProcs();

// The installed procedures: without them no target is found, a name is
// "" and a feature -1.
bool FindPlayer(const CString& id, PlayerTarget& out);
bool CurrentPlayer(CSketchDoc* doc, PlayerTarget& out);
void ExternalPlayerName(CSketchDoc* doc, CString& out);
bool FindPlayerByName(const CString& name, CString& id);
int CurrentPlayerFeatureSupport(CSketchDoc* doc, const CString& name);
int PlayerFeatureSupport(const CString& id, const CString& name);

}  // namespace documentservices
