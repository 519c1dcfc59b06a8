// Stand-in for what the video deployment needs of the video dialogs until
// they exist: the properties of a video file (frame size, duration and
// frame rate, read by libavformat from the local file only, without a
// player window) through the model and the call the deployment uses. Cue
// points are not read: the model never has any.
#pragma once

#include "mivrel/String.h"

namespace tarvel {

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
    int CountCuePoints() const { return 0; }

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
