// The target player libraries of Test Movie as the document and the export
// ask them. No player library is installed: every document targets a
// built-in numbered player unless a library has been registered (tests) and
// chosen for it (SetCurrentPlayerLibrary).
#pragma once

#include <map>
#include <vector>

#include "mivrel/String.h"

class CSketchDoc;
class CPublishProfilesDocument;

class PlayerLibrary {
 public:
  PlayerLibrary(int libraryId, const CString& libraryName) : id(libraryId), name(libraryName) {}
  // 0 not supported, 1 supported, 2 the library does not list the feature.
  int GetFeatureSupport(const CString& feature) const;
  void SetFeatureSupport(const CString& feature, int value) { features[feature] = value; }

  int id;
  CString name;
  // The identifier a publish profile names the library by ("External Player").
  CString identifier;
  int version = 0;
  bool builtIn = false;

 private:
  std::map<CString, int> features;
};

class PlayerManager {
 public:
  static PlayerManager& Instance();

  // The custom player library the document targets, or null.
  PlayerLibrary* GetCurrentPlayerLibrary(CSketchDoc* doc) const;
  // Empty for a standard player, else the custom library's name (its id
  // when the name is empty).
  void GetExternalPlayerName(CSketchDoc* doc, CString& name) const;
  // Not owned; null returns the document to a standard player.
  void SetCurrentPlayerLibrary(CSketchDoc* doc, PlayerLibrary* library);
  // The id of the player a document's publish target names: "External
  // Player" of its current profile's section "Vector"; without a document
  // the preference "External Player" of section "VectorDefault"; empty for
  // a standard player.
  void GetExternalPlayerID(const CPublishProfilesDocument* doc, CString& id) const;

  // The registered libraries, in registration order (not owned).
  const std::vector<PlayerLibrary*>& GetPlayerLibraries() const { return registered; }
  void RegisterPlayerLibrary(PlayerLibrary* library);
  void UnregisterPlayerLibrary(PlayerLibrary* library);
  // The library whose identifier is `id` (letter case ignored), or null.
  PlayerLibrary* GetPlayerLibraryByID(const CString& id) const;
  // Whether the document's target supports a feature: the chosen library's
  // answer when it lists the feature, else `def`.
  bool IsFeatureSupported(CSketchDoc* doc, const CString& feature, bool def) const;
  // A document whose profile names a player library that is not installed
  // is moved to the built-in player of its version ("External Player"
  // emptied); true when it was moved.
  static bool UpdatePlayerTargetIfNecessary(CPublishProfilesDocument& doc);

 private:
  std::map<CSketchDoc*, PlayerLibrary*> libraries;
  std::vector<PlayerLibrary*> registered;
};
