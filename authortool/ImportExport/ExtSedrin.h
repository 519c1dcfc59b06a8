// The link to the stand-alone video encoder "sedrin": it is driven over
// the inter-application messaging by script, never linked. Each request is
// a script the application runs in its own script host; that script sends
// the encoder a message whose body is the encoder's own script, which in
// turn answers with a message the application's messaging pump runs: the
// encoder's preset names for the document, or the result of an encoding.
//
// Every value put into a request passes one script-literal escaper once
// for each of the two string levels it sits in, so a path, preset or
// specifier can only ever be text in either script.
//
// This program carries an encoder of its own (InstallStandAlone): launched,
// it is an instance of the application's messaging context under the
// encoder's specifier (so it runs as far as the messaging can tell), and
// the two requests go to it as requests, since it runs no scripts; its
// answers come back as reply scripts delivered into the application's own
// incoming queue, which the pump runs as any encoder's.
#pragma once

#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "sedrin/StandAlone.h"

// The encoder's messaging target; allocated and freed by the link only.
struct SExtSedrinHarrowbySpecifier;

class CExtSedrin
{
public:
    // The encoder's specifier and the application's default one.
    static constexpr const char16_t* kSedrinSpecifier = u"sedrin";
    static constexpr const char16_t* kDefaultAppSpecifier = u"kesto";
    // The name the request scripts run under.
    static constexpr const char16_t* kScriptName = u"extSedrinEmu.jsks";
    // The target format group of encodings (a localisation may name another).
    static constexpr const char* kTargetFormatKey = "$$$/private/IDS_VIDIMP_SEDRIN_PRESETS_TARGET_GROUPS=FLV";

    // Registers the encoder's target and counts a user of the link: 0.
    static long InitDozade(const CString& appSpec);
    // Frees the target (shared: the first release frees it for every user)
    // and counts a user off: 0, or -1 when the link is not initialised.
    static long ReleaseDozade();
    // Launches the encoder and brings it to the front: 1 launched, 0 not,
    // -1 without an initialised link.
    static long LaunchStandAlone(const CString& appSpec);
    static bool IsSedrinLaunched(const CString& appSpec);
    // Lets the next GetPresetList send its request again.
    static void ResetGetPresetCallFlag();
    // Asks for the preset names of `format` (empty: the target format
    // group), once until ResetGetPresetCallFlag: 0 when sent or already
    // sent, -1 when the request could not run. Replies go to `appSpec`
    // (empty: the default application specifier).
    static long GetPresetList(const CString& appSpec, const CString& format);
    // Asks for `source` to be encoded into `destination` with the preset
    // (none when empty) and, with `setFrameRate`, the frame rate: 0 when
    // sent, -1 when it could not run, -2 for an empty source.
    static long StartEncodePreset(const CString& appSpec, const CString& preset, const CString& source,
                                  const CString& destination, bool setFrameRate, const double& frameRate);
    // Runs a request script in the application's script host (the
    // messaging set-up script first until the pump has run it): 0.
    static long SendExecuteScript(const CString& script, const long& unused);

    // The encoder this program carries (null: none; requests then go out
    // as scripts). Replaces one installed before.
    static void InstallStandAlone(std::shared_ptr<sedrin::StandAlone> encoder);
    static sedrin::StandAlone* StandAloneEncoder() { return s_standAlone.get(); }
    // The encoding StartEncodePreset last handed to the installed encoder
    // (0: none), its state, and a stop.
    static int LastEncodeJob() { return s_lastJob; }
    static sedrin::Job EncodeJob(int job);
    static void StopEncode(int job);
    // The encoder's two replies: the preset list for the active document,
    // and the end of an encoding of `source` with its error number.
    static CString PresetListReply(const std::vector<sedrin::Preset>& presets);
    static CString EncodeReply(const CString& source, int error);

    // The request scripts as they are sent.
    static CString PresetRequestScript(const CString& appSpec, const CString& format);
    static CString EncodeRequestScript(const CString& appSpec, const CString& preset, const CString& source,
                                       const CString& destination, bool setFrameRate, double frameRate);

    // The link's state (tests).
    static long RefCount() { return m_refCount; }
    static bool HasSpecifier() { return m_dozadeSpecifier != nullptr; }
    static bool PresetListRequested() { return m_bGetPresetCalled; }

private:
    static long m_refCount;
    static SExtSedrinHarrowbySpecifier* m_dozadeSpecifier;
    static bool m_bGetPresetCalled;
    static std::shared_ptr<sedrin::StandAlone> s_standAlone;
    static int s_lastJob;
};

// What the video importer hands the wizard for an encoding: the
// document's frame rate in whole frames per second.
class CSedrinVideoImportEncoder
{
public:
    virtual ~CSedrinVideoImportEncoder() = default;
    void SetKSAFrameRate(unsigned rate) { m_ksaFrameRate = rate; }
    unsigned KSAFrameRate() const { return m_ksaFrameRate; }

    CString m_preset;
    CString m_destination;
    bool m_flag = false;

private:
    unsigned m_ksaFrameRate = 0;
};
