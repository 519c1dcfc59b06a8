// A video's content path in the forms the player loads and the dialogs
// show, its size and metadata as the measuring reports them, and its cue
// points, with their form as a "Video Cue Points" component parameter.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Components/ValueInfo.h"
#include "mivrel/String.h"

namespace tarvel {

struct CuePoint {
    CString name;
    // Milliseconds from the start of the video.
    uint32_t time = 0xFFFFFFFFu;
    // 0 event, 1 navigation, 2 script cue point.
    uint32_t type = 0xFFFFFFFFu;
    // (name, value) pairs.
    std::vector<std::pair<CString, CString>> parameters;
    uint8_t disabled = 0;
};

// Ascending time.
bool CuePtTimeSort(const CuePoint& a, const CuePoint& b);

class CuePointsModel
{
public:
    CuePointsModel() = default;
    CuePointsModel(const CuePointsModel&) = default;
    CuePointsModel& operator=(const CuePointsModel&) = default;
    virtual ~CuePointsModel() = default;

    // Both forms become `path`, then it is classified: the kind, the form
    // the player loads and the absolute form.
    virtual void SetContentPath(const char16_t* path);
    virtual void SetWantDimensions(signed char want) { m_wantDimensions = want; }
    virtual bool GetWantCuepoints() { return m_wantCuepoints; }
    virtual void SetWantCuepoints(bool want) { m_wantCuepoints = want; }

    // The cue points of a parameter value wait beside the current ones
    // (appended; GetValue does not write them) for the next merge.
    void SetValue(const ValueInfo& value);
    // `value` becomes a "Video Cue Points" value of the current cue points.
    void GetValue(ValueInfo& value) const;
    void GetCuePoints(std::vector<CuePoint>& out) const;
    // Reads the pending cue point text, appends its cue points, empties the
    // text and merges; false (nothing changed) without pending text.
    bool ParseCuePointXML();
    // The waiting cue points into the current ones: a read cue point takes
    // the disabled state of a waiting one of the same time and name, the
    // waiting script cue points are kept, the others are dropped.
    void MergeCuePoints();
    // Reads the cue points of a parameter value by position (time, name,
    // type, disabled, count, then that many parameters, sorted by name and
    // value) and appends them to `out`; entries after the last whole cue
    // point are ignored, and a field a short cue point does not reach keeps
    // the previous cue point's value.
    static void AddCuePoints(const ValueInfo& value, std::vector<CuePoint>& out);
    // One value as the player's external call XML.
    static CString GetExternalInterfaceXML(ValueInfo::ValueType type, const char16_t* text);

    std::vector<CuePoint> m_cuePoints;
    std::vector<CuePoint> m_existingCuePoints;
    // After a failed measurement: show the previous content path again.
    bool m_keepPreviousPath = true;
    bool m_storePathOnFailure = false;
    signed char m_wantDimensions = 1;
    // -1 until measured.
    int32_t m_width = -1;
    int32_t m_height = -1;
    CString m_contentPath;
    CString m_absoluteContentPath;
    // VideoContentPathUtils::Kind.
    int32_t m_contentPathKind = 0;
    // As the measuring reported them.
    CString m_duration;
    CString m_videoFrameRate;
    CString m_avcProfile;
    CString m_avcLevel;
    CString m_audioCodecID;
    CString m_videoCodecID;
    bool m_wantCuepoints = false;
    bool m_xmpCuePoints = false;
    // Pending cue point text; emptied by every parse.
    CString m_cuePointXML;
};

} // namespace tarvel
