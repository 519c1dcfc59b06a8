#include "Publish/PlayerManager.h"

#include "Preferences/KSPreferences.h"
#include "Publish/PublishProfiles.h"

#include <algorithm>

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
    if (name.IsEmpty())
      name.Format(u"%i", library->id);
  }
}

void PlayerManager::GetExternalPlayerID(const CPublishProfilesDocument* doc, CString& id) const {
  if (doc)
    id = doc->GetPublishProfileString(u"Vector", u"External Player", u"");
  else
    id = kestoprocore::KSPreferences::GetProfileString(u"VectorDefault", u"External Player", u"");
}

void PlayerManager::SetCurrentPlayerLibrary(CSketchDoc* doc, PlayerLibrary* library) {
  if (library)
    libraries[doc] = library;
  else
    libraries.erase(doc);
}

void PlayerManager::RegisterPlayerLibrary(PlayerLibrary* library) {
  if (library && std::find(registered.begin(), registered.end(), library) == registered.end())
    registered.push_back(library);
}

void PlayerManager::UnregisterPlayerLibrary(PlayerLibrary* library) {
  registered.erase(std::remove(registered.begin(), registered.end(), library), registered.end());
  for (auto it = libraries.begin(); it != libraries.end();) {
    if (it->second == library)
      it = libraries.erase(it);
    else
      ++it;
  }
}

PlayerLibrary* PlayerManager::GetPlayerLibraryByID(const CString& id) const {
  if (id.IsEmpty())
    return nullptr;
  for (PlayerLibrary* library : registered)
    if (library && library->identifier.CompareNoCase(id) == 0)
      return library;
  return nullptr;
}

bool PlayerManager::IsFeatureSupported(CSketchDoc* doc, const CString& feature, bool def) const {
  PlayerLibrary* library = GetCurrentPlayerLibrary(doc);
  if (!library)
    return def;
  const int support = library->GetFeatureSupport(feature);
  return support == 2 ? def : support == 1;
}

bool PlayerManager::UpdatePlayerTargetIfNecessary(CPublishProfilesDocument& doc) {
  const CString player = doc.GetPublishProfileString(u"Vector", u"External Player", nullptr);
  if (player.IsEmpty() || Instance().GetPlayerLibraryByID(player))
    return false;
  doc.WritePublishProfileString(u"Vector", u"External Player", CString());
  return true;
}
