// What the measuring movie tells its host of a video, one call at a time:
// "isReady" with the size and metadata, "onCuepoints" and "onCuepointsXMP"
// with cue point text, "onStatusHandler" with the playback status and
// "onError" with a failure. The calls fill these fields and, after each,
// the cue points model of the dialog that listens; the dialog is told when
// to close.
#pragma once

#include <cstdint>
#include <string>

#include "ImportExport/CuePointsModel.h"
#include "CallFunctionArgs/CallFunctionParser.h"
#include "mivrel/String.h"

namespace tarvel {

class DimReplyListener
{
public:
    virtual ~DimReplyListener() = default;
    // The model the results go into (null: none).
    virtual CuePointsModel* GetCuePointsModel() = 0;
    // Stops the ticks, sets the response and closes.
    virtual void Finish(int response) = 0;
    // The error step: the previous path kept, response 0, closed.
    virtual void OnError() = 0;
};

struct DimReplies {
    // 1 when the call has no first argument or it is no string (the host's
    // answer to the player); 0 otherwise.
    int HandleCall(const CString& name, const QXAFunctionArgList& arguments, DimReplyListener* listener);

    // Not filled by the measuring.
    CString m_sourcePath;
    CString m_cuePointXML;
    // Not reported yet: -1.
    int32_t m_width = -1;
    int32_t m_height = -1;
    CString m_videoFrameRate = CString(u"-1");
    CString m_duration = CString(u"-1");
    CString m_audioCodecID;
    CString m_videoCodecID;
    CString m_avcProfile;
    CString m_avcLevel;

private:
    void ReadMetadata(const CString& message);
    void Publish(CuePointsModel& model) const;
};

} // namespace tarvel
