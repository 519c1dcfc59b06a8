/*
 * The SWF publish settings travel between the user's defaults, a document's publish profile and
 * the text variables of the profile XML. Init takes the document and fills the members from the
 * defaults, Load replaces them from the profile, and Save writes them back and tells listeners
 * what changed. Default passwords go through the credential store instead of the preferences. The
 * library path and imported RSL lists are either borrowed from the document or owned by the
 * object, and a flag for each decides who frees it.
 */
#include "Publish/PubSwfProperties.h"

#include <string>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Publish/SectionFields_p.h"
#include "Publish/VayloSdkManager.h"
#include "Utility/HexDigit.h"
#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/KestoXKS.h"
#include "credentials/Credentials.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "revozodod/UTF.h"

namespace {

using kestoprocore::KSPreferences;
using SwfField = publishsections::Field<CPubSwfProperties>;
using Swf = CPubSwfProperties;

// Profile values in a document live under the first name; the second names the section for the
// user's defaults in both the preferences and the credential store.
constexpr const char16_t* kVector = u"Vector";
constexpr const char16_t* kVectorDefault = u"VectorDefault";
// These keys, with or without a space, find passwords already stored in profiles, preferences and
// the credential store. The XML variable names are separate.
constexpr const char16_t* kDebuggingPasswordKey = u"Debugging Password";
constexpr const char16_t* kTelemetryPasswordKey = u"TelemetryPassword";
// The bits of "AS3Flags" that a profile's "AS3Flags" variable keeps.
constexpr int kAS3FlagsKept = 8191;

// The settings that Init and Load read, and SaveDefault writes, as they
// stand: every keyed setting but the versions, the script 3 paths and
// configuration constants, the compiler flags and the passwords.
const SwfField kPlainFields[] = {
    {u"Report", u"Report", &Swf::report},
    {u"Protect", u"Protect", &Swf::protect},
    {u"Omit Trace Actions", u"OmitTraceActions", &Swf::omitTraceActions},
    {u"Quality", u"Quality", &Swf::quality},
    {u"DeblockingFilter", u"DeblockingFilter", &Swf::deblockingFilter},
    {u"Stream Format", u"StreamFormat", &Swf::streamFormat},
    {u"Stream Compress", u"StreamCompress", &Swf::streamCompress},
    {u"Event Format", u"EventFormat", &Swf::eventFormat},
    {u"Event Compress", u"EventCompress", &Swf::eventCompress},
    {u"Override Sounds", u"OverrideSounds", &Swf::overrideSounds},
    {u"Debugging Permitted", u"DebuggingPermitted", &Swf::debuggingPermitted},
    {u"External Player", u"ExternalPlayer", &Swf::externalPlayer},
    {u"Package Export Frame", u"PackageExportFrame", &Swf::packageExportFrame},
    {u"Package Paths", nullptr, &Swf::packagePaths},
    {u"Compress Movie", u"CompressMovie", &Swf::compressMovie},
    {u"Compression Type", u"CompressionType", &Swf::compressionType},
    {u"Invisible Layer", u"InvisibleLayer", &Swf::invisibleLayer},
    {u"StreamUse8kSampleRate", u"StreamUse8kSampleRate", &Swf::streamUse8kSampleRate},
    {u"EventUse8kSampleRate", u"EventUse8kSampleRate", &Swf::eventUse8kSampleRate},
    {u"UseNetwork", u"UseNetwork", &Swf::useNetwork},
    {u"HardwareAcceleration", u"HardwareAcceleration", &Swf::hardwareAcceleration},
    {u"EnableTelemetry", u"EnableTelemetry", &Swf::enableTelemetry},
    {u"DocumentClass", u"DocumentClass", &Swf::documentClass},
    {u"UseAS3Namespace", nullptr, &Swf::useAS3Namespace},
    {u"AS3ExportFrame", u"AS3ExportFrame", &Swf::as3ExportFrame},
    {u"Export Swc", u"ExportSwc", &Swf::exportSwc},
    {u"ScriptStuckDelay", u"ScriptStuckDelay", &Swf::scriptStuckDelay},
    {u"IncludeXMP", u"IncludeXMP", &Swf::includeXMP},
    {u"DefaultLibraryLinkage", nullptr, &Swf::defaultLibraryLinkage},
    {u"RSLPreloaderMethod", nullptr, &Swf::rslPreloaderMethod},
    {u"RSLPreloaderSWF", u"RSLPreloaderSWF", &Swf::rslPreloaderSWF},
};

// Variables whose settings are read specially but whose text is plain.
const SwfField kPlainVariables[] = {
    {nullptr, u"Version", &Swf::version},
    {nullptr, u"ActionScriptVersion", &Swf::actionScriptVersion},
    {nullptr, u"DeviceSound", &Swf::deviceSound},
    {nullptr, u"PackagePaths", &Swf::packagePaths},
    {nullptr, u"AS3PackagePaths", &Swf::as3PackagePaths},
    {nullptr, u"AS3ConfigConst", &Swf::as3ConfigConst},
    {nullptr, u"AS3Flags", &Swf::as3Flags},
};

// The variables in the order of the profile XML.
const char16_t* const kVariables[] = {
    u"TopDown",           u"FireFox",           u"Report",
    u"Protect",           u"OmitTraceActions",  u"Quality",
    u"DeblockingFilter",  u"StreamFormat",      u"StreamCompress",
    u"EventFormat",       u"EventCompress",     u"OverrideSounds",
    u"Version",           u"ExternalPlayer",    u"ActionScriptVersion",
    u"PackageExportFrame", u"PackagePaths",     u"AS3PackagePaths",
    u"AS3LibraryPaths",   u"AS3ExternalLibraryPaths", u"AS3ConfigConst",
    u"DebuggingPermitted", u"DebuggingPassword", u"CompressMovie",
    u"CompressionType",   u"InvisibleLayer",    u"DeviceSound",
    u"StreamUse8kSampleRate", u"EventUse8kSampleRate", u"UseNetwork",
    u"DocumentClass",     u"AS3Strict",         u"AS3Coach",
    u"AS3AutoDeclare",    u"AS3Dialect",        u"AS3ExportFrame",
    u"AS3Optimize",       u"ExportSwc",         u"ScriptStuckDelay",
    u"IncludeXMP",        u"HardwareAcceleration", u"AS3Flags",
    u"DefaultLibraryLinkage", u"RSLPreloaderMethod", u"RSLPreloaderSWF",
    u"LibraryPath",       u"LibraryVersions",   u"EnableTelemetry",
    u"TelemetryPassword",
};

// The three stored copies of the compiler flag bits.
struct AS3Bit {
    // Serves both as the settings key and as the XML variable name.
    const char16_t* key;
    int bit;
};
const AS3Bit kAS3Bits[] = {
    {u"AS3Strict", CPubSwfProperties::kAS3Strict},
    {u"AS3Coach", CPubSwfProperties::kAS3Coach},
    {u"AS3AutoDeclare", CPubSwfProperties::kAS3AutoDeclare},
};

CString SwfLocalized(const char* entry)
{
    return CString(LoadLocalizedText(entry));
}

// The property list is asked directly whether a key exists, and it takes UTF-8 keys.
std::string PreferenceKey(const char16_t* key)
{
    return revozodod::utility::UTF16to8(key);
}

// A default password: the credential store's, else (from before the store
// kept them) the preferences' value when they hold one.
void ReadDefaultPassword(const char16_t* key, CString& password)
{
    // A stored credential wins even if the preferences still hold a value. When neither has one,
    // the password keeps the value it came in with.
    if (auto kept = credentials::GetCredentialStore().Lookup(kVectorDefault, key)) {
        password = CString(*kept);
        return;
    }
    kestoprocore::PrefsSection* prefs = KSPreferences::GetInstanceBySection(kVectorDefault);
    if (prefs->m_propList.HasKey(PreferenceKey(key)))
        password = KSPreferences::GetProfileString(kVectorDefault, key, password.GetString());
}

// Keeps a default password in the credential store (an empty one is
// forgotten there); no copy stays in the preferences. False when a
// password was not kept.
bool KeepDefaultPassword(const char16_t* key, const CString& password)
{
    credentials::CredentialStore& store = credentials::GetCredentialStore();
    // The comma expression discards the result of Remove and yields true, so clearing a password
    // never counts as a failure to keep it.
    const bool kept = password.IsEmpty() ? (store.Remove(kVectorDefault, key), true)
                                         : store.Store(kVectorDefault, key, password.Str());
    // The preferences entry is removed whatever the store answered, so a password the store
    // refused does not stay behind here. The dirty mark is set by hand because the list is edited
    // directly.
    kestoprocore::PrefsSection* prefs = KSPreferences::GetInstanceBySection(kVectorDefault);
    if (prefs->m_propList.HasKey(PreferenceKey(key))) {
        prefs->m_propList.Remove(PreferenceKey(key));
        prefs->m_dirty = true;
    }
    return kept;
}

// Save asks this to hold back its player and movie target messages while a document is being read
// from its XML.
bool ProcessingDocumentFolder()
{
    return CKestoXKSHandler::m_processingXKSFile;
}

}  // namespace

// These texts are only starting values; Init and Load overwrite them.
CPubSwfProperties::CPubSwfProperties()
    : as3ConfigConst(SwfLocalized("$$$/private/PublishPropererties/SWF/AS3/DefaultConfigConst="
                               "CONFIG::KESTO_AUTHORING=\"true\"")),
      rslPreloaderSWF(SwfLocalized("$$$/private/PublishPropererties/SWF/AS3/DefaultRSLLoaderSWFPath="
                                "$(AppConfig)/ActionScript 3.0/rsls/loader_animation.swf"))
{
}

CPubSwfProperties::~CPubSwfProperties()
{
    ReleaseOwnedLists();
}

// Frees only what this object owns. A borrowed list belongs to the document, and deleting it here
// would leave the document with a dangling pointer. Clearing the flags makes a second call
// harmless, which matters because both Load and the destructor call this.
void CPubSwfProperties::ReleaseOwnedLists()
{
    if (ownsLibraryPaths)
        LibraryPathInfo::DeleteLinkedList(libraryPaths);
    if (ownsImportedRSLs)
        GlobalRSLPathInfo::DeleteLinkedList(importedRSLs);
    if (ownsLibraryPaths)
        libraryPaths = nullptr;
    if (ownsImportedRSLs)
        importedRSLs = nullptr;
    ownsLibraryPaths = false;
    ownsImportedRSLs = false;
}

// Must run before any change to the list's entries or links: a borrowed list is swapped for a
// copy, so edits do not reach the document before Save. Once the list is owned, further calls do
// nothing. Pointers to entries taken before the first call still refer to the document's list.
void CPubSwfProperties::OwnLibraryPaths()
{
    if (!ownsLibraryPaths) {
        libraryPaths = LibraryPathInfo::CopyLinkedList(libraryPaths);
        ownsLibraryPaths = true;
    }
}

// Load, Save and SaveDefault use this name only as a check that it is not empty; their values go
// under the two fixed section names.
CString CPubSwfProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/IDS_PUBLISH_KESTO_PROPS=PublishKestoProperties");
}

// The reader takes a key and a fallback, so the same merging serves both the preferences and a
// profile. Bits are only added: a missing separate key counts as 1 and sets its bit, and a stored
// 0 does not clear a bit that AS3Flags already carries. With nothing stored at all, all three bits
// end up set.
template <class Reader>
void CPubSwfProperties::ReadAS3Bits(Reader read)
{
    as3Flags = read(u"AS3Flags", 0);
    for (const AS3Bit& b : kAS3Bits)
        if (read(b.key, 1) != 0)
            as3Flags |= b.bit;
}

void CPubSwfProperties::Init(CSketchDoc* doc)
{
    document = doc;
    publishsections::ReadDefaults(*this, kVectorDefault, kPlainFields);
    // The members' present values are the fallbacks, so this and the next two reads keep what the
    // constructor set when nothing is stored.
    version = KSPreferences::GetProfileInt(kVectorDefault, u"Version", version);
    as3PackagePaths = KSPreferences::GetProfileString(kVectorDefault, u"AS3 Package Paths", as3PackagePaths);
    as3ConfigConst = KSPreferences::GetProfileString(kVectorDefault, u"AS3 Config Const", as3ConfigConst);
    // The default follows the document: it is not entered into the user's
    // defaults (an old document would make it every new document's).
    actionScriptVersion = publishsections::StoredPreferenceInt(kVectorDefault, u"ActionScriptVersion",
                                                               doc && doc->GetKsaVersionOpened() <= 6 ? 1 : 3);
    ReadAS3Bits([](const char16_t* key, int def) { return KSPreferences::GetProfileInt(kVectorDefault, key, def); });
    ReadDefaultPassword(kDebuggingPasswordKey, debuggingPassword);
    ReadDefaultPassword(kTelemetryPasswordKey, telemetryPassword);
}

// Each output is optional and skipped when null, but the list needs both its pointer and its owned
// flag. The list is lent, not copied, so the flag comes back false and the caller must not free
// it. Missing texts come back empty, not as the constructor's defaults.
void CPubSwfProperties::GetClasspathsForDocument(CPublishProfilesDocument* store, CString* as3Paths,
                                                 LibraryPathInfo** paths, bool* owned, CString* configConstants)
{
    if (!store)
        return;
    if (as3Paths)
        *as3Paths = store->GetPublishProfileString(kVector, u"AS3 Package Paths", u"");
    if (paths && owned) {
        *paths = store->GetPublishProfileLibraryPathInfo();
        *owned = false;
    }
    if (configConstants)
        *configConstants = store->GetPublishProfileString(kVector, u"AS3 Config Const", u"");
}

void CPubSwfProperties::Load()
{
    if (!document || GetSectionNameID().IsEmpty())
        return;
    const CPublishProfilesDocument& store = *document;
    publishsections::LoadFields(*this, store, kVector, kPlainFields);
    // Without a stored password the one already in the member stays, which after Init is the
    // user's default.
    debuggingPassword = store.GetPublishProfileString(kVector, kDebuggingPasswordKey, debuggingPassword);
    telemetryPassword = store.GetPublishProfileString(kVector, kTelemetryPasswordKey, telemetryPassword);
    // Without a stored version: the player of the format the document was
    // opened from (formats 115 and later are numbered apart from their
    // players; a format number saved as the target would make no movie).
    const int opened = document->GetKsaVersionOpened();
    // A lookup that gives no positive player number falls back on the format number itself.
    const int openedPlayer = CKsaVersion::LookupPlayerVersion(opened);
    version = store.GetPublishProfileInt(kVector, u"Version", openedPlayer > 0 ? openedPlayer : opened);
    // The version has to be settled first, because the default script version is derived from it.
    actionScriptVersion =
        store.GetPublishProfileInt(kVector, u"ActionScriptVersion", document->GetDefaultASVersion(version));
    // The lists become the store's: lists the section built go first.
    ReleaseOwnedLists();
    bool owned = false;
    // The owned result needs no handling: the release above has already cleared both flags, so the
    // borrowed lists will not be freed here.
    GetClasspathsForDocument(document, &as3PackagePaths, &libraryPaths, &owned, &as3ConfigConst);
    importedRSLs = document->GetPublishProfileImportedRSLs();
    ReadAS3Bits([&store](const char16_t* key, int def) { return store.GetPublishProfileInt(kVector, key, def); });
}

// Without a document the message is still sent; only a document known to be invisible holds it
// back, and only when the argument is false.
void CPubSwfProperties::SendPlayerChanged(bool evenInvisible) const
{
    if (!evenInvisible && document && document->IsInvisibleDoc())
        return;
    ksadocmodel::messaging::GetDocumentPlayerChangedMessageBroadcaster().BroadcastMessage({});
}

// Stored values are read before they are overwritten, since the comparisons decide which messages
// go out. The fields are written one by one, not through kPlainFields, so a setting added to that
// table also needs a write here or Load will not find it in the profile.
void CPubSwfProperties::Save()
{
    if (!document || GetSectionNameID().IsEmpty())
        return;
    CSketchDoc& doc = *document;
    auto writeInt = [&doc](const char16_t* key, int value) { doc.WritePublishProfileInt(kVector, key, value); };
    auto writeFlag = [&doc](const char16_t* key, bool value) { doc.WritePublishProfileInt(kVector, key, value ? 1 : 0); };
    auto writeText = [&doc](const char16_t* key, const CString& value) {
        doc.WritePublishProfileString(kVector, key, value);
    };

    // 1. The JPEG settings before they are overwritten.
    const bool qualityChanged =
        doc.GetPublishProfileInt(kVector, u"Quality", quality) != quality ||
        (doc.GetPublishProfileInt(kVector, u"DeblockingFilter", deblockingFilter ? 1 : 0) != 0) != deblockingFilter;
    // 2.
    writeFlag(u"Report", report);
    writeFlag(u"Protect", protect);
    writeFlag(u"Omit Trace Actions", omitTraceActions);
    writeInt(u"Quality", quality);
    writeFlag(u"DeblockingFilter", deblockingFilter);
    writeInt(u"Stream Format", streamFormat);
    writeInt(u"Stream Compress", streamCompress);
    writeInt(u"Event Format", eventFormat);
    writeInt(u"Event Compress", eventCompress);
    writeFlag(u"Override Sounds", overrideSounds);
    // 3. and 4. The target: a player identifier compares without letter case.
    const CString storedPlayer = doc.GetPublishProfileString(kVector, u"External Player", u"");
    // With -1 as the fallback, a profile that has no version yet counts as a changed target.
    const int storedVersion = doc.GetPublishProfileInt(kVector, u"Version", -1);
    writeInt(u"Version", version);
    writeText(u"External Player", externalPlayer);
    const bool targetChanged = !ProcessingDocumentFolder() &&
                               (storedVersion != version || storedPlayer.CompareNoCase(externalPlayer) != 0);
    // 5. A device or desktop runtime target records the SDK it uses.
    if (externalPlayer.Find(u"CorvaneVaylo") >= 0 || externalPlayer.Find(u"YKX") >= 0 ||
        externalPlayer.Find(u"android") >= 0)
        tarvel::VayloSdkManager::GetInstance()->AddSdkPathToDocument(&doc, externalPlayer);
    // 6. The script version.
    const int storedAS = doc.GetPublishProfileInt(kVector, u"ActionScriptVersion", -1);
    writeInt(u"ActionScriptVersion", actionScriptVersion);
    // One message covers a changed script version and a changed target together. When deferred, a
    // script version change from 2 to 3 only sets the pending flag for BroadcastDeferred, while a
    // target change in the same save is still announced at once. With the script version
    // unchanged, only a changed target sends a message.
    if (storedAS != actionScriptVersion && !deferPlayerChanged) {
        SendPlayerChanged(false);
    } else {
        if (storedAS != actionScriptVersion)
            playerChangedPending = true;
        if (targetChanged)
            SendPlayerChanged(false);
    }
    // 7.
    writeInt(u"Package Export Frame", packageExportFrame);
    writeText(u"Package Paths", packagePaths);
    writeText(u"AS3 Package Paths", as3PackagePaths);
    writeText(u"AS3 Config Const", as3ConfigConst);
    writeFlag(u"Debugging Permitted", debuggingPermitted);
    writeText(kDebuggingPasswordKey, debuggingPassword);
    writeFlag(u"Compress Movie", compressMovie);
    writeInt(u"Compression Type", compressionType);
    // 8. Hidden layers.
    const bool storedInvisible = doc.GetPublishProfileInt(kVector, u"Invisible Layer", 1) != 0;
    writeFlag(u"Invisible Layer", invisibleLayer);
    const bool invisibleChanged = storedInvisible != invisibleLayer;
    // Sent after the write, so a listener that reads the profile finds the new value.
    if (invisibleChanged)
        ksadocmodel::messaging::GetExportInvisibleLayersUpdatedMessageBroadcaster().BroadcastMessage(
            {&doc, invisibleLayer});
    // 9.
    writeFlag(u"StreamUse8kSampleRate", streamUse8kSampleRate);
    writeFlag(u"EventUse8kSampleRate", eventUse8kSampleRate);
    writeFlag(u"UseNetwork", useNetwork);
    writeText(u"DocumentClass", documentClass);
    writeInt(u"AS3Flags", as3Flags);
    // The mask value itself is stored, not 1, which works because readers test for non-zero. A
    // cleared bit must be written as 0, since ReadAS3Bits takes a missing key as set.
    for (const AS3Bit& b : kAS3Bits)
        writeInt(b.key, as3Flags & b.bit);
    writeFlag(u"UseAS3Namespace", useAS3Namespace);
    writeInt(u"AS3ExportFrame", as3ExportFrame);
    writeFlag(u"Export Swc", exportSwc);
    writeInt(u"ScriptStuckDelay", scriptStuckDelay);
    writeFlag(u"IncludeXMP", includeXMP);
    writeInt(u"HardwareAcceleration", hardwareAcceleration);
    writeInt(u"DefaultLibraryLinkage", defaultLibraryLinkage);
    writeInt(u"RSLPreloaderMethod", rslPreloaderMethod);
    writeText(u"RSLPreloaderSWF", rslPreloaderSWF);
    // 10. Lists the section built go to the store, which frees its own.
    if (ownsLibraryPaths) {
        // The old list is freed before its pointer is replaced. With the flag then off, the member
        // goes on pointing at the same list as a borrower; leaving it on would make the destructor
        // free a list the document still uses.
        LibraryPathInfo::DeleteLinkedList(doc.GetPublishProfileLibraryPathInfo());
        doc.SetPublishProfileLibraryPathInfo(libraryPaths);
        ownsLibraryPaths = false;
    }
    if (ownsImportedRSLs) {
        GlobalRSLPathInfo::DeleteLinkedList(doc.GetPublishProfileImportedRSLs());
        doc.SetPublishProfileImportedRSL(importedRSLs);
        ownsImportedRSLs = false;
    }
    // 11.
    writeFlag(u"EnableTelemetry", enableTelemetry);
    writeText(kTelemetryPasswordKey, telemetryPassword);
    // 12. Every save tells the movie's target readers.
    if (!ProcessingDocumentFolder())
        ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage({&doc});
    // 13. The live stage.
    if (IStagePlayer* player = doc.GetStagePlayerManager().GetPlayer(false)) {
        if (qualityChanged)
            for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia)
                if (item->IsMediaBits() && static_cast<CMediaBits*>(item)->compressionKind == CMediaBits::kPhotoImported)
                    item->Update(4);
        if (invisibleChanged)
            for (CDocumentPage* symbol = doc.GetFirstSymbol(); symbol; symbol = symbol->GetNextPage())
                if (symbol->GetContent() && symbol->GetContent()->HasHiddenLayer())
                    player->CacheDirtySymbol(symbol);
    }
}

void CPubSwfProperties::SaveDefault()
{
    if (!document || GetSectionNameID().IsEmpty())
        return;
    // Read before WriteDefaults, which stores Invisible Layer from the table and would make the
    // comparison at the end find no change.
    const bool storedInvisible = KSPreferences::GetProfileInt(kVectorDefault, u"Invisible Layer", 1) != 0;
    publishsections::WriteDefaults(*this, kVectorDefault, kPlainFields);
    KSPreferences::WriteProfileInt(kVectorDefault, u"Version", version);
    KSPreferences::WriteProfileInt(kVectorDefault, u"ActionScriptVersion", actionScriptVersion);
    KSPreferences::WriteProfileString(kVectorDefault, u"AS3 Package Paths", as3PackagePaths);
    KSPreferences::WriteProfileString(kVectorDefault, u"AS3 Config Const", as3ConfigConst);
    KSPreferences::WriteProfileInt(kVectorDefault, u"AS3Flags", as3Flags);
    for (const AS3Bit& b : kAS3Bits)
        KSPreferences::WriteProfileInt(kVectorDefault, b.key, as3Flags & b.bit);
    // Both calls run before the results are tested. Joined in one condition, a failure of the
    // first would skip the second and leave that password unhandled.
    const bool debuggingKept = KeepDefaultPassword(kDebuggingPasswordKey, debuggingPassword);
    const bool telemetryKept = KeepDefaultPassword(kTelemetryPasswordKey, telemetryPassword);
    if (!debuggingKept || !telemetryKept)
        kestoprocore::trace::TraceHost::Get().AppendLine(
            LoadLocalizedText("$$$/PublishProperties/SWF/PasswordsNotKept=The default debugging and telemetry "
                              "passwords were not kept: no secret service is available to keep them."));
    if (storedInvisible != invisibleLayer)
        ksadocmodel::messaging::GetExportInvisibleLayersUpdatedMessageBroadcaster().BroadcastMessage(
            {document, invisibleLayer});
}

// Completes a Save made with deferPlayerChanged set. Without a pending change nothing happens;
// otherwise the message goes out even for an invisible document, unlike those that Save sends.
void CPubSwfProperties::BroadcastDeferred()
{
    if (!playerChangedPending)
        return;
    SendPlayerChanged(true);
    if (!document)
        return;
    // The version is read back from the profile, so Save must have written it first. With 1 or 2,
    // or none stored, the stage players are released; with 3 only the views are invalidated.
    if (document->GetPublishProfileInt(kVector, u"ActionScriptVersion", 1) <= 2)
        document->GetStagePlayerManager().ReleaseAllPlayers(true);
    document->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
}

// ---------------------------------------------------------------------------
// Variables of the profile XML

CString CPubSwfProperties::EncodePassword(const CString& password)
{
    if (password.IsEmpty())
        return password;
    const std::string bytes = password.ToUtf8();
    static const char digits[] = "0123456789abcdef";
    std::string text = "v1::";
    for (char c : bytes) {
        // Where char is signed, a byte of 0x80 or more would shift to a negative index into the
        // digits. As unsigned, the two bytes of "é" give c3a9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            break;
        // The high half comes first: for 0x7a the shift gives 7 and the mask gives 10, which is
        // "a".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return CString::FromUtf8(text);
}

CString CPubSwfProperties::DecodePassword(const CString& stored)
{
    const std::u16string& text = stored.Str();
    // Text without the mark is taken as a plain password and returned unchanged. Text shorter than
    // four characters simply fails to match.
    if (text.compare(0, 4, u"v1::") != 0)
        return stored;
    const std::u16string digits = text.substr(4);
    // Digits must come in pairs, so "v1::417" gives an empty password and not a partial one.
    if (digits.size() % 2 != 0)
        return CString();
    std::string bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int high = HexDigitValue(digits[i]);
        const int low = HexDigitValue(digits[i + 1]);
        // Decoding ends at the first pair that is not hex and keeps what came before it:
        // "v1::41zz7a" gives "A". A zero byte ends it in the same way.
        if (high < 0 || low < 0)
            break;
        const int byte = high * 16 + low;
        if (byte == 0)
            break;
        bytes += static_cast<char>(byte);
    }
    return CString::FromUtf8(bytes);
}

void CPubSwfProperties::GetVariablesList(std::list<CString>& names)
{
    // The two left-out names are only accepted by SetVariable; on the way out the library paths
    // are carried by LibraryPath. Wrapping in CString compares the text, not the pointers.
    for (const char16_t* name : kVariables)
        if (CString(name) != u"AS3LibraryPaths" && CString(name) != u"AS3ExternalLibraryPaths")
            names.emplace_back(name);
}

// Returns 1 for a known name and 0 otherwise; markup becomes 1 when the value is XML, not plain
// text. Names that need conversion are tested before the tables are searched.
int CPubSwfProperties::GetVariable(const CString& name, CString& value, signed char& markup)
{
    value.Empty();
    markup = 0;
    // Known names without a setting behind them: they are answered with empty text.
    if (name == u"TopDown" || name == u"FireFox")
        return 1;
    if (name == u"DebuggingPassword") {
        value = EncodePassword(debuggingPassword);
        return 1;
    }
    if (name == u"TelemetryPassword") {
        value = EncodePassword(telemetryPassword);
        return 1;
    }
    for (const AS3Bit& b : kAS3Bits)
        if (name == b.key) {
            // Gives the mask value or 0, not 1 or 0; SetVariable only tests for non-zero, so the
            // value survives the round trip.
            ConvertIntegerToString(as3Flags & b.bit, value);
            return 1;
        }
    if (name == u"AS3Dialect") {
        value = useAS3Namespace ? u"AS3" : u"ES";
        return 1;
    }
    if (name == u"AS3Optimize") {
        value = u"1";
        return 1;
    }
    // In kPlainFields this setting and the preloader method have no variable name, because the XML
    // carries words where the members hold numbers. Any number but 1 is written as the second
    // word.
    if (name == u"DefaultLibraryLinkage") {
        value = defaultLibraryLinkage == 1 ? u"merge" : u"rsl";
        return 1;
    }
    if (name == u"RSLPreloaderMethod") {
        value = rslPreloaderMethod == 1 ? u"event" : u"wrap";
        return 1;
    }
    if (name == u"LibraryPath") {
        LibraryPathInfo::FormatLibraryPathXML(libraryPaths, value);
        markup = 1;
        return 1;
    }
    if (name == u"LibraryVersions") {
        GlobalRSLPathInfo::FormatLibraryVersionsXML(importedRSLs, value);
        markup = 1;
        return 1;
    }
    return publishsections::GetFieldVariable(*this, name, value, kPlainFields, kPlainVariables) ? 1 : 0;
}

// Returns 1 when the name was recognised, even if the value is then ignored, and 0 when no branch
// or table knows it.
int CPubSwfProperties::SetVariable(const CString& name, const CString& value, const char16_t*, int)
{
    if (name == u"TopDown" || name == u"FireFox" || name == u"AS3Optimize")
        return 1;
    if (name == u"PackagePaths" || name == u"AS3PackagePaths" || name == u"AS3ConfigConst") {
        CString& field = name == u"PackagePaths" ? packagePaths : name == u"AS3PackagePaths" ? as3PackagePaths
                                                                                             : as3ConfigConst;
        // These three are decoded here, ahead of the table search at the end, which could
        // otherwise take them by the names in kPlainVariables.
        field = SketchUtilities::DecodeXMLEntities(value);
        return 1;
    }
    if (name == u"AS3LibraryPaths" || name == u"AS3ExternalLibraryPaths") {
        const bool merged = name == u"AS3LibraryPaths";
        LibraryPathInfo* last = nullptr;
        LibraryPathInfo* added = LibraryPathInfo::CreateListFromPathString(value, merged ? 0 : 1, false, &last);
        // A text that yields no entries leaves the list alone, and no copy of a borrowed list is
        // made.
        if (!added)
            return 1;
        // Comes before the links are touched and before the pointer is tested, since it may
        // replace libraryPaths. It also sets the flag under which the added entries are later
        // freed.
        OwnLibraryPaths();
        if (!libraryPaths) {
            libraryPaths = added;
        } else if (merged) {
            // Merged paths go in front and external ones at the end. With A, B present, merged M,
            // N gives M, N, A, B, while external X gives A, B, X. Both next and prev have to be
            // joined at the seam.
            last->next = libraryPaths;
            libraryPaths->prev = last;
            libraryPaths = added;
        } else {
            LibraryPathInfo* tail = libraryPaths;
            while (tail->next)
                tail = tail->next;
            tail->next = added;
            added->prev = tail;
        }
        return 1;
    }
    if (name == u"DebuggingPassword") {
        debuggingPassword = DecodePassword(value);
        return 1;
    }
    if (name == u"TelemetryPassword") {
        telemetryPassword = DecodePassword(value);
        return 1;
    }
    for (const AS3Bit& b : kAS3Bits)
        if (name == b.key) {
            // Unlike ReadAS3Bits, this can also clear a bit, so an explicit 0 in the XML takes
            // effect.
            if (VariableInt(value) != 0)
                as3Flags |= b.bit;
            else
                as3Flags &= ~b.bit;
            return 1;
        }
    if (name == u"AS3Dialect") {
        // The match is exact: "ES" and every other text turn the namespace off.
        useAS3Namespace = value == u"AS3";
        return 1;
    }
    if (name == u"AS3Flags") {
        // The low 13 bits already set survive, higher ones are dropped, and the incoming bits are
        // added. With 8196 held and 2 arriving, 8196 & 8191 is 4, and the result is 6.
        as3Flags = (as3Flags & kAS3FlagsKept) | VariableInt(value);
        return 1;
    }
    if (name == u"DefaultLibraryLinkage") {
        // Any word but "merge" counts as the other linkage, 0.
        defaultLibraryLinkage = value == u"merge" ? 1 : 0;
        if (libraryPaths) {
            // The copy must be made before the loop starts, or the loop would change the
            // document's own entries. Entries whose linkage was chosen explicitly keep their link
            // type; only those marked as following the default are updated.
            OwnLibraryPaths();
            const int linkType = LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(defaultLibraryLinkage);
            for (LibraryPathInfo* entry = libraryPaths; entry; entry = entry->next)
                if (entry->usesDefaultLinkage)
                    entry->linkType = linkType;
        }
        return 1;
    }
    if (name == u"RSLPreloaderMethod") {
        rslPreloaderMethod = value == u"event" ? 1 : 0;
        return 1;
    }
    // Reached by names without special handling; the table helper sets the member, and its failure
    // to find the name becomes 0.
    return publishsections::SetFieldVariable(*this, name, value, kPlainFields, kPlainVariables) ? 1 : 0;
}
