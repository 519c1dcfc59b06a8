// Moving a document's profiles whose target player is not installed to an
// installed player of the same family.
#include "TestMovie/PlayerManager.h"

#include "AppFramework/SketchDoc.h"
#include "Publish/VayloSdkManager.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "ksadocmodel/messaging/src/Messages.h"

#include <cstdlib>
#include <optional>

namespace {

// Goes through a document's profiles and moves those whose external player is not found to a
// replacement of the same family. The family comes from a word inside the target id and decides
// which players the replacement is looked up among. The player list and the SDK list are loaded
// before the profiles are read, since the look-ups depend on both. A profile's old settings are
// then compared with the replacement's, written back where they differ, and the change is
// broadcast with the old and new values.
enum Family { kOrdinary, kVaylo, kYKX, kAndroid, kFamilies };

const char16_t* const kFamilyWords[kFamilies] = {nullptr, u"CorvaneVaylo", u"YKX", u"android"};

Family FamilyOf(const CString& target)
{
    // The first word found wins, so an id holding both the kVaylo word and "android" belongs to
    // kVaylo. An empty id matches none and is kOrdinary.
    for (int family : {kVaylo, kYKX, kAndroid})
        if (target.Find(kFamilyWords[family]) >= 0)
            return static_cast<Family>(family);
    return kOrdinary;
}

int IntegerOf(const CString& text)
{
    // Text without leading digits gives 0, not -1, so -1 stays free to mean that the setting is
    // absent.
    return static_cast<int>(std::strtol(text.ToUtf8().c_str(), nullptr, 10));
}

CString DecimalOf(int value)
{
    return CString::FromUtf8(std::to_string(value));
}

const CString kTargetKey(u"Vector::External Player");
const CString kVersionKey(u"Vector::Version");
const CString kASVersionKey(u"Vector::ActionScriptVersion");
const CString kNameKey(u"PublishProfileProperties::name");

} // namespace

bool PlayerManager::IsNumberedPlayerTarget(CSketchDoc& doc, int profile)
{
    CString value;
    if (!doc.LookupExportSettings(profile, kVersionKey, value) || value.IsEmpty())
        return false;
    const std::string text = value.ToUtf8();
    char* end = nullptr;
    const long version = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be the number: for "11.2" the parse stops at the point, *end is not
    // the terminator and the profile does not count as numbered.
    return end && *end == '\0' && version >= kFirstNumberedPlayer && version <= kLastNumberedPlayer;
}

void PlayerManager::UpdatePlayerTargetIfNecessary(CSketchDoc* doc)
{
    if (!doc)
        return;
    // The family look-ups below see every installed player, whatever was
    // looked up before.
    EnsureLoaded();
    tarvel::VayloSdkManager* sdks = tarvel::VayloSdkManager::GetInstance();
    if (!sdks->IsSdkListLoaded()) {
        sdks->LoadSdkList();
        if (sdks->GetSdkCount() > sdks->GetBuiltinSdkVersionCount())
            sdks->ApplyNewSdks(doc);
    }
    // Each family's most recent player, looked up once.
    std::optional<PlayerLibrary*> recent[kFamilies];
    // The optional tells "not looked up yet" from "looked up, none found": a family without a
    // player holds a null pointer and is not searched again for the next profile.
    auto mostRecent = [&](Family family) {
        if (!recent[family]) {
            const CString word = kFamilyWords[family] ? CString(kFamilyWords[family]) : CString();
            recent[family] = GetMostRecentPlayerLibrary(kFamilyWords[family] ? &word : nullptr);
        }
        return *recent[family];
    };
    // A document without profiles gets one for the player it moves to; with
    // no player installed to move it to, an empty profile would change the
    // document and tell nothing, and none is added.
    int count = doc->GetTotalProfiles();
    if (count == 0) {
        if (!mostRecent(kOrdinary))
            return;
        doc->AddProfile(CString(u"Default"));
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        CString target;
        const bool hasTarget = doc->LookupExportSettings(i, kTargetKey, target) && !target.IsEmpty();
        PlayerLibrary* library = hasTarget ? GetPlayerLibraryByID(&target) : nullptr;
        if (sdks->HasMissingSdks())
            sdks->ShowVayloSdkMissingWarning();
        // The numbered players are built into the application: a profile
        // aimed at one by its version alone is no missing target.
        if (!hasTarget && IsNumberedPlayerTarget(*doc, i))
            continue;
        if (library) {
            if (FamilyOf(target) != kOrdinary)
                sdks->AddSdkPathToDocument(doc, target);
            continue;
        }
        const CString oldTarget = hasTarget ? target : CString();
        // The old id is kept in oldTarget, and target starts empty so that it names a player again
        // only when a replacement is found.
        target.Empty();
        int oldASVersion = -1;
        int oldVersion = -1;
        CString value;
        if (doc->LookupExportSettings(i, kASVersionKey, value) && !value.IsEmpty())
            oldASVersion = IntegerOf(value);
        if (doc->LookupExportSettings(i, kVersionKey, value) && !value.IsEmpty())
            oldVersion = IntegerOf(value);
        else
            oldVersion = doc->GetKsaVersionOpened();
        const Family family = FamilyOf(oldTarget);
        int newVersion = -1, newASVersion = -1;
        if (PlayerLibrary* replacement = mostRecent(family)) {
            newVersion = replacement->m_version;
            // The profile keeps its script version when the replacement's range covers it. With a
            // range of 2 to 3, an old 2 stays 2, while 1 or the absent -1 becomes 3.
            newASVersion = replacement->m_minASVersion <= oldASVersion && oldASVersion <= replacement->m_asVersion
                               ? oldASVersion
                               : replacement->m_asVersion;
            target = replacement->m_id;
        }
        if (family != kOrdinary) {
            CStringZ text;
            text.ReplaceInString("$$$/IDS_VAYLOSDK_MISS=[Warning] The target version of Corvane Vaylo SDK ^Q@0^Q is "
                                 "not available. The target will be set to the closest available version.",
                                 oldTarget);
            SketchUtilities::DisplayMessageBox(text.GetString(), 0, true);
            sdks->AddSdkPathToDocument(doc, target);
        }
        // Both stay -1 when the family has no player, and the profile's settings are then left as
        // they are.
        if (newVersion < 0 || newASVersion < 0)
            continue;
        // Nothing is written or broadcast when the replacement equals what the profile has.
        if (newVersion == oldVersion && newASVersion == oldASVersion && target == oldTarget)
            continue;
        doc->SetExportSettings(i, kTargetKey, target);
        doc->SetExportSettings(i, kVersionKey, DecimalOf(newVersion));
        if (newASVersion != oldASVersion)
            doc->SetExportSettings(i, kASVersionKey, DecimalOf(newASVersion));
        CString profileName;
        if (!doc->LookupExportSettings(i, kNameKey, profileName))
            profileName.Empty();
        // Sent after the settings are stored, so a receiver that reads the document finds the new
        // values there.
        ksadocmodel::messaging::GetPlayerTargetAutoUpdatedMessageBroadcaster().BroadcastMessage(
            {doc, profileName, oldVersion, oldASVersion, oldTarget, newVersion, newASVersion, target});
    }
}
