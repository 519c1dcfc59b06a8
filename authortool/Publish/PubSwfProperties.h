// The SWF publish settings of a document: target player and script
// version, script and class paths, compression, sounds, JPEG quality,
// protection and debugging, hardware acceleration, runtime shared library
// linkage and telemetry. The settings live in section "Vector" of the
// current publish profile; the user's defaults in the preferences section
// "VectorDefault", except the two default passwords, which the platform's
// credential store keeps (without one they are not kept, never written to
// the preferences). In the profile and its XML the passwords keep their
// stored forms: the XML's "v1::" form is hexadecimal UTF-8, no encryption.
//
// Save tells the application what changed: the document's player
// (DocumentPlayerChanged, which the publish settings dialog can defer until
// it applies), the export of hidden layers, and on every save the movie
// target; with a live stage it refreshes the bitmaps that follow the JPEG
// quality and the symbols with hidden layers.
//
// The section owns its library path and imported runtime shared library
// lists only while the flags say so: after Load they are the store's; a
// list the section built (from profile XML) is handed to the store by Save.
#pragma once

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "Publish/BaseProperties.h"

class CPublishProfilesDocument;

class CPubSwfProperties : public CBaseProperties {
public:
    // The script compiler's flag bits of "AS3Flags"; other bits pass through.
    static constexpr int kAS3Strict = 2;
    static constexpr int kAS3Coach = 4;
    static constexpr int kAS3AutoDeclare = 4096;

    CPubSwfProperties();
    ~CPubSwfProperties() override;
    CPubSwfProperties(const CPubSwfProperties&) = delete;
    CPubSwfProperties& operator=(const CPubSwfProperties&) = delete;

    // The user's defaults ("VectorDefault"); a document opened from a file
    // of format version 6 or older defaults to script version 1.
    void Init(CSketchDoc* document) override;
    // From "Vector" of the current profile. Without "Version" the player of
    // the format the document was opened from; without "ActionScriptVersion"
    // the document's default for that version; the script paths and
    // configuration constants default to empty.
    void Load() override;
    void Save() override;
    // The user's defaults; the passwords go to the credential store (an
    // Output line says so when it could not keep them).
    void SaveDefault() override;
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    // From now on a change of the script version in Save does not send the
    // player-changed message but marks it pending.
    void DeferBroadcastPlayerChangedForAS() { deferPlayerChanged = true; }
    // With a pending change: sends DocumentPlayerChanged, releases the live
    // stage players when the stored script version is 2 or lower, and has
    // the document's views redrawn. The mark stays: a second call sends again.
    void BroadcastDeferred();

    // The document's script 3 paths without a section: "AS3 Package Paths",
    // the profile's library path list (the store's: `owned` becomes false)
    // and "AS3 Config Const"; each output is optional.
    static void GetClasspathsForDocument(CPublishProfilesDocument* store, CString* as3Paths,
                                         LibraryPathInfo** libraryPaths, bool* owned, CString* configConstants);

    // A password's form in profile XML: empty stays empty, else "v1::" and
    // two lower-case hexadecimal digits per byte of its UTF-8 form.
    static CString EncodePassword(const CString& password);
    // The inverse; a text without the "v1::" prefix is the password itself.
    // An odd number of digits gives an empty password; decoding stops at a
    // pair that is not hexadecimal and at a zero byte.
    static CString DecodePassword(const CString& stored);

    // Settings, by their keys in "Vector" and "VectorDefault".
    bool report = false;                   // "Report"
    bool protect = false;                  // "Protect"
    bool omitTraceActions = false;         // "Omit Trace Actions"
    int quality = 80;                      // "Quality"
    bool deblockingFilter = false;         // "DeblockingFilter"
    int streamFormat = 0;                  // "Stream Format"
    int streamCompress = 7;                // "Stream Compress"
    int eventFormat = 0;                   // "Event Format"
    int eventCompress = 7;                 // "Event Compress"
    bool overrideSounds = false;           // "Override Sounds"
    bool debuggingPermitted = false;       // "Debugging Permitted"
    CString debuggingPassword;             // "Debugging Password"
    int version = 10;                      // "Version": the target player version
    int actionScriptVersion = 3;           // "ActionScriptVersion": 1, 2 or 3
    int packageExportFrame = 1;            // "Package Export Frame"
    CString packagePaths;                  // "Package Paths"
    CString as3PackagePaths;               // "AS3 Package Paths"
    CString as3ConfigConst;                // "AS3 Config Const"
    bool compressMovie = true;             // "Compress Movie"
    int compressionType = 0;               // "Compression Type": 0 deflate, 1 LZMA
    bool invisibleLayer = true;            // "Invisible Layer": hidden layers are exported
    bool streamUse8kSampleRate = false;    // "StreamUse8kSampleRate"
    bool eventUse8kSampleRate = false;     // "EventUse8kSampleRate"
    CString externalPlayer;                // "External Player": a player library's identifier
    bool useNetwork = false;               // "UseNetwork"
    int hardwareAcceleration = 0;          // "HardwareAcceleration": 0 none, 1 direct, 2 GPU
    bool enableTelemetry = false;          // "EnableTelemetry"
    CString telemetryPassword;             // "TelemetryPassword"
    CString documentClass;                 // "DocumentClass"
    int as3Flags = kAS3Strict | kAS3Coach | kAS3AutoDeclare;  // "AS3Flags" (and "AS3Strict", ...)
    bool useAS3Namespace = true;           // "UseAS3Namespace": 1 the script 3 dialect, 0 ECMAScript
    int as3ExportFrame = 1;                // "AS3ExportFrame"
    bool exportSwc = false;                // "Export Swc"
    int scriptStuckDelay = 15;             // "ScriptStuckDelay", seconds
    bool includeXMP = false;               // "IncludeXMP"
    int defaultLibraryLinkage = 0;         // "DefaultLibraryLinkage": 1 merged, 0 runtime shared library
    int rslPreloaderMethod = 0;            // "RSLPreloaderMethod": 1 event, 0 wrap
    CString rslPreloaderSWF;               // "RSLPreloaderSWF"
    bool deviceSound = false;              // the variable "DeviceSound" only

    CSketchDoc* document = nullptr;
    LibraryPathInfo* libraryPaths = nullptr;
    bool ownsLibraryPaths = false;
    GlobalRSLPathInfo* importedRSLs = nullptr;
    bool ownsImportedRSLs = false;
    bool deferPlayerChanged = false;
    // Set by Save while deferring, or by a caller that wants
    // BroadcastDeferred to send.
    bool playerChangedPending = false;

    // Makes the section's library path list its own (a copy of the store's).
    void OwnLibraryPaths();

private:
    // Frees the lists the section owns and forgets them.
    void ReleaseOwnedLists();
    // The three stored bits ORed into the flags.
    template <class Reader>
    void ReadAS3Bits(Reader read);
    void SendPlayerChanged(bool evenInvisible) const;
};
