// Stand-in for what the video deployment needs of the video dialogs until
// they exist: the properties of a video file (frame size, duration and
// frame rate, read by libavformat from the local file only, without a
// player window) through the model and the call the deployment uses. Cue
// points are not read from files; the model keeps those it is given and
// writes them as a component parameter value.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "mivrel/String.h"

class ValueInfo;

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

class CuePointsModel
{
public:
    void SetWantDimensions(bool want) { m_wantDimensions = want; }
    void SetWantCuepoints(bool want) { m_wantCuepoints = want; }
    // The local file (empty for a stream, which is not read).
    void SetContentPath(const CString& path) { m_contentPath = path; }
    const CString& ContentPath() const { return m_contentPath; }
    bool WantsDimensions() const { return m_wantDimensions; }

    // -1 while unknown.
    int m_width = -1;
    int m_height = -1;
    // Seconds and frames per second as number texts; empty while unknown.
    CString m_duration;
    CString m_frameRate;
    int CountCuePoints() const { return static_cast<int>(m_cuePoints.size()); }

    // The cue points as a "Video Cue Points" parameter value: for each, in
    // order, the entries "t" time, "n" name, "t" type, "d" disabled (0 or 1),
    // "p" the parameter count and one entry per parameter. `value` is
    // cleared first.
    void GetValue(ValueInfo& value) const;
    // The cue points of a parameter value, read by position, wait beside
    // the current ones (they are not written by GetValue).
    void SetValue(const ValueInfo& value);
    // Reads the cue points of a parameter value by position (time, name,
    // type, disabled, count, then that many parameters, sorted by name and
    // value) and appends them to `out`; entries after the last whole cue
    // point are ignored, and a field a short cue point does not reach keeps
    // the previous cue point's value.
    static void AddCuePoints(const ValueInfo& value, std::vector<CuePoint>& out);

    std::vector<CuePoint> m_cuePoints;
    std::vector<CuePoint> m_existingCuePoints;

private:
    bool m_wantDimensions = false;
    bool m_wantCuepoints = false;
    CString m_contentPath;
};

namespace dialogs {

// Fills the model from its content path: 1 when the file was read, else 0
// (the model keeps its unknowns).
int DoFLVLoadDimDialog(CuePointsModel& model);

} // namespace dialogs
} // namespace tarvel
