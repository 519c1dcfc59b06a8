// The settings of a SWF export: the "Vector" section of the document's
// current publish profile.
#include "SWFExport/VectorExport.h"

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/paths/ClassPathLists.h"
#include "ObjectStore/KsaVersion.h"
#include "AppFramework/DocumentServices.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace {

// Section shared by every read and write here; both sides must use the same section and key
// spelling, or a saved setting falls back to its default on the next load.
constexpr const char16_t* kSection = u"Vector";

// The ActionScript 3 compiler flag bits the profile keeps as keys of their own.
constexpr uint32_t kStrictBit = 2;
constexpr uint32_t kCoachBit = 4;
constexpr uint32_t kAutoDeclareBit = 4096;
// Stored inverted: the key RSLPreloaderMethod is 0 when this bit is set and 1 when it is clear.
constexpr uint32_t kPreloaderMethodBit = 8192;

}  // namespace

// Picks the script version from the lower of two player versions: the one the document's format
// maps to (13 without a document) and the requested one. A request of zero or less is ignored.
// With a document at player 11, a request of 8 gives v = 8 and so 2, while a request of 20 leaves
// v at 11 and gives 3.
int VectorExport::DefaultASVersion(int version) const {
  int v = document ? CKsaVersion::LookupPlayerVersion(document->GetKsaVersionOpened()) : 13;
  if (version > 0 && version < v)
    v = version;
  if (v < 7)
    return 1;
  if (v <= 8)
    return 2;
  return 3;
}

// Fills the settings from the profile, each key with its own default. Without a document it
// returns at once and the members keep their values. The order matters in places: the version is
// read before the script version, and the path lists before the defaults are added to them.
void VectorExport::LoadProfile() {
  if (!document)
    return;
  CSketchDoc& d = *document;
  // Any nonzero stored number counts as true.
  auto readBool = [&](const char16_t* key, bool def) { return d.GetPublishProfileInt(kSection, key, def ? 1 : 0) != 0; };
  auto readInt = [&](const char16_t* key, int def) { return d.GetPublishProfileInt(kSection, key, def); };
  auto readString = [&](const char16_t* key) { return d.GetPublishProfileString(kSection, key, u""); };

  generateReport = readBool(u"Report", false);
  protectMovie = readBool(u"Protect", false);
  // Without a stored version the movie targets the player of the format
  // the document was opened in (the format number itself, 115 to 130,
  // is no player version).
  const int opened = d.GetKsaVersionOpened();
  const int player = CKsaVersion::LookupPlayerVersion(opened);
  swfVersion = readInt(u"Version", player > 0 ? player : opened);

  // The profile holds the player's id, while the member holds its name; WriteProfile looks the id
  // up again from the name. An id that is not found is kept as it stands in place of a name.
  const CString playerId = readString(u"External Player");
  externalPlayer.Empty();
  if (!playerId.IsEmpty()) {
    if (documentservices::PlayerTarget target; documentservices::FindPlayer(playerId, target)) {
      externalPlayer = target.name;
      if (documentservices::PlayerFeatureSupport(playerId, u"rslLinkageSuppressed") == 1) {
        // Or-ed in, so that other reasons already recorded in the mask survive.
        rslSuppressReasons |= 1;
        rslSuppressed = true;
      }
    } else {
      externalPlayer = playerId;
    }
  }

  // The default depends on swfVersion, which must be loaded by now.
  actionScriptVersion = readInt(u"ActionScriptVersion", DefaultASVersion(swfVersion));
  quality = readInt(u"Quality", 50);
  deblockingFilter = readBool(u"DeblockingFilter", false);
  streamFormat = readInt(u"Stream Format", 0);
  streamCompress = readInt(u"Stream Compress", 7);
  eventFormat = readInt(u"Event Format", 0);
  eventCompress = readInt(u"Event Compress", 7);
  overrideSounds = readBool(u"Override Sounds", false);
  omitTraceActions = readBool(u"Omit Trace Actions", false);
  debuggingPermitted = readBool(u"Debugging Permitted", false);
  debuggingPassword = readString(u"Debugging Password");
  compressMovie = readBool(u"Compress Movie", true);
  compressionType = readInt(u"Compression Type", 0);
  exportInvisibleLayers = readBool(u"Invisible Layer", true);
  packageExportFrame = readInt(u"Package Export Frame", 1);
  packagePaths = readString(u"Package Paths");
  as3PackagePaths = readString(u"AS3 Package Paths");
  as3LibraryPaths = readString(u"AS3 Library Paths");

  // Tells a missing key from a stored one, which the returned text alone could not do, since the
  // default is empty too.
  signed char found = 0;
  as3ExternalLibraryPaths = d.GetPublishProfileString(kSection, u"AS3 External Library Paths", u"", &found);
  if (!found) {
    // Works on as3PackagePaths, so that list must be read before this point.
    as3paths::AddPathsToClassPath(as3ExternalLibraryPaths, as3PackagePaths);
    as3paths::AddDefaultAS3Classpath(&as3PackagePaths, &as3ExternalLibraryPaths);
  }
  found = 0;
  as3ConfigConst = d.GetPublishProfileString(kSection, u"AS3 Config Const", u"", &found);
  // A missing constants key also decides that the default library path is added to
  // as3LibraryPaths, whatever that list already holds.
  if (!found) {
    as3ConfigConst = as3paths::kDefaultConfigConst;
    as3paths::AddDefaultAS3LibraryPath(&as3LibraryPaths);
  }
  documentClass = readString(u"DocumentClass");

  // The separate keys only add bits to the stored number; they clear none. With no keys stored the
  // result is 0 | 2 | 4 | 4096 | 8192 = 12294.
  as3Flags = static_cast<uint32_t>(readInt(u"AS3Flags", 0));
  if (readInt(u"AS3Strict", 1) != 0)
    as3Flags |= kStrictBit;
  if (readInt(u"AS3Coach", 1) != 0)
    as3Flags |= kCoachBit;
  if (readInt(u"AS3AutoDeclare", 1) != 0)
    as3Flags |= kAutoDeclareBit;
  if (readInt(u"RSLPreloaderMethod", 0) == 0)
    as3Flags |= kPreloaderMethodBit;

  rslPreloaderSwf = readString(u"RSLPreloaderSWF");
  useAS3Namespace = readBool(u"UseAS3Namespace", true);
  as3ExportFrame = readInt(u"AS3ExportFrame", 1);
  exportSwc = readBool(u"Export Swc", false);
  scriptStuckDelay = readInt(u"ScriptStuckDelay", 15);
  // From here some defaults are the members' current values, so a missing key leaves such a
  // setting unchanged.
  useNetwork = readBool(u"UseNetwork", useNetwork);
  includeXmp = readBool(u"IncludeXMP", includeXmp);
  hardwareAcceleration = readInt(u"HardwareAcceleration", hardwareAcceleration);
  enableTelemetry = readBool(u"EnableTelemetry", enableTelemetry);
  telemetryPassword = readString(u"TelemetryPassword");
}

// Stores the settings under the keys LoadProfile reads, and broadcasts a message when the movie's
// target or the export of invisible layers changes. Does nothing without a document.
void VectorExport::WriteProfile() {
  if (!document)
    return;
  CSketchDoc& d = *document;
  auto writeInt = [&](const char16_t* key, int value) { d.WritePublishProfileInt(kSection, key, value); };
  auto writeString = [&](const char16_t* key, const CString& value) {
    d.WritePublishProfileString(kSection, key, value);
  };

  writeInt(u"Report", generateReport);
  writeInt(u"Protect", protectMovie);

  const int opened = d.GetKsaVersionOpened();
  const int player = CKsaVersion::LookupPlayerVersion(opened);
  // Read before the key is overwritten, since afterwards the comparison below would always find
  // the versions equal. The default is the one LoadProfile uses, so a missing key with an
  // untouched version does not count as a change.
  const int storedVersion = d.GetPublishProfileInt(kSection, u"Version", player > 0 ? player : opened);
  writeInt(u"Version", swfVersion);
  CString playerId;
  if (!externalPlayer.IsEmpty())
    documentservices::FindPlayerByName(externalPlayer, playerId);
  writeString(u"External Player", playerId);
  const int storedAS = d.GetPublishProfileInt(kSection, u"ActionScriptVersion", opened < 7 ? 1 : (opened > 8 ? 3 : 2));
  writeInt(u"ActionScriptVersion", actionScriptVersion);
  // One message covers both values, sent after both keys are written so that a listener reading
  // the profile finds the new pair.
  if (storedVersion != swfVersion || storedAS != actionScriptVersion) {
    ksadocmodel::messaging::MovieTargetChangedMessage message;
    message.doc = document;
    ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage(message);
  }

  writeInt(u"Quality", quality);
  writeInt(u"DeblockingFilter", deblockingFilter);
  writeInt(u"Stream Format", streamFormat);
  writeInt(u"Stream Compress", streamCompress);
  writeInt(u"Event Format", eventFormat);
  writeInt(u"Event Compress", eventCompress);
  writeInt(u"Override Sounds", overrideSounds);
  writeInt(u"Compress Movie", compressMovie);
  writeInt(u"Compression Type", compressionType);

  // Same pattern: the old value is fetched first, with the default of LoadProfile, and listeners
  // are told only of a real change.
  const bool storedInvisible = d.GetPublishProfileInt(kSection, u"Invisible Layer", 1) != 0;
  writeInt(u"Invisible Layer", exportInvisibleLayers);
  if (storedInvisible != exportInvisibleLayers) {
    ksadocmodel::messaging::ExportInvisibleLayersUpdatedMessage message;
    message.doc = document;
    message.exportInvisibleLayers = exportInvisibleLayers;
    ksadocmodel::messaging::GetExportInvisibleLayersUpdatedMessageBroadcaster().BroadcastMessage(message);
  }

  writeInt(u"Omit Trace Actions", omitTraceActions);
  writeInt(u"Debugging Permitted", debuggingPermitted);
  writeString(u"Debugging Password", debuggingPassword);
  writeInt(u"Package Export Frame", packageExportFrame);
  writeString(u"Package Paths", packagePaths);
  writeString(u"AS3 Package Paths", as3PackagePaths);
  writeString(u"AS3 Library Paths", as3LibraryPaths);
  // Once this key and the next are stored, a load that finds them no longer adds the default
  // paths.
  writeString(u"AS3 External Library Paths", as3ExternalLibraryPaths);
  writeString(u"AS3 Config Const", as3ConfigConst);
  writeString(u"DocumentClass", documentClass);

  writeInt(u"AS3Flags", static_cast<int>(as3Flags));
  // Writes the masked bit itself, so a set flag is stored as 2, 4 or 4096 rather than 1;
  // LoadProfile tests only for nonzero. AS3Flags above carries the same bits, so the two forms
  // agree.
  writeInt(u"AS3Strict", static_cast<int>(as3Flags & kStrictBit));
  writeInt(u"AS3Coach", static_cast<int>(as3Flags & kCoachBit));
  writeInt(u"AS3AutoDeclare", static_cast<int>(as3Flags & kAutoDeclareBit));
  writeInt(u"RSLPreloaderMethod", (as3Flags & kPreloaderMethodBit) ? 0 : 1);

  writeString(u"RSLPreloaderSWF", rslPreloaderSwf);
  writeInt(u"UseAS3Namespace", useAS3Namespace);
  writeInt(u"AS3ExportFrame", as3ExportFrame);
  writeInt(u"Export Swc", exportSwc);
  writeInt(u"ScriptStuckDelay", scriptStuckDelay);
  writeInt(u"UseNetwork", useNetwork);
  writeInt(u"IncludeXMP", includeXmp);
  writeInt(u"HardwareAcceleration", hardwareAcceleration);
  writeInt(u"EnableTelemetry", enableTelemetry);
  writeString(u"TelemetryPassword", telemetryPassword);
}
