// Stand-in for the target player libraries of Test Movie as the export asks
// them: a document targets a standard player unless a custom player library
// has been chosen for it (SetCurrentPlayerLibrary, the stand-in's own way of
// choosing). The player hosting subsystem replaces this header's content;
// callers keep including it.
#pragma once

#include <map>

#include "mivrel/String.h"

class CSketchDoc;

class PlayerLibrary {
 public:
  PlayerLibrary(int libraryId, const CString& libraryName) : id(libraryId), name(libraryName) {}
  // 0 not supported, 1 supported, 2 the library does not list the feature.
  int GetFeatureSupport(const CString& feature) const;
  void SetFeatureSupport(const CString& feature, int value) { features[feature] = value; }

  int id;
  CString name;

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

 private:
  std::map<CSketchDoc*, PlayerLibrary*> libraries;
};
