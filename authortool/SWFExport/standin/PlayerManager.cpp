/*
 * Looks up the player library set for a document and derives its display name; a document with no
 * entry gets null and an empty name.
 */
#include "SWFExport/standin/PlayerManager.h"

int PlayerLibrary::GetFeatureSupport(const CString& feature) const {
  auto it = features.find(feature);
  return it == features.end() ? 2 : it->second;
}

PlayerManager& PlayerManager::Instance() {
  static PlayerManager manager;
  return manager;
}

PlayerLibrary* PlayerManager::GetCurrentPlayerLibrary(CSketchDoc* doc) const {
  auto it = libraries.find(doc);
  return it == libraries.end() ? nullptr : it->second;
}

void PlayerManager::GetExternalPlayerName(CSketchDoc* doc, CString& name) const {
  name.Empty();
  if (PlayerLibrary* library = GetCurrentPlayerLibrary(doc)) {
    name = library->name;
    // An unnamed library goes by its number: id 7 gives "7".
    if (name.IsEmpty())
      name.Format(u"%i", library->id);
  }
}

void PlayerManager::SetCurrentPlayerLibrary(CSketchDoc* doc, PlayerLibrary* library) {
  // Null erases the entry, so lookups fall back to the no-library answer.
  if (library)
    libraries[doc] = library;
  else
    libraries.erase(doc);
}
