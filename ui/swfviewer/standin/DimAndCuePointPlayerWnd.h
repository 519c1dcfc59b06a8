// The player preview of the video measuring dialog: it loads the measuring
// movie and keeps what the movie reports of a video (its size, duration,
// frame rate, codecs and cue points). So far nothing reports into it: the
// measuring dialog reads its video through the media importer instead.
#pragma once

#include "mivrel/String.h"
#include "ui/swfviewer/PlayerPreview.h"

namespace tarvel::dialogs {

class FLVLoadDimDialog;

class DimAndCuePointPlayerWnd : public PlayerPreview {
public:
    DimAndCuePointPlayerWnd() = default;

    FLVLoadDimDialog* GetDialog() const { return m_dialog; }
    void SetDialog(FLVLoadDimDialog* dialog) { m_dialog = dialog; }
    int GetVideoWidth() const { return m_width; }
    int GetVideoHeight() const { return m_height; }
    const CString& GetVideoFrameRate() const { return m_videoFrameRate; }
    const CString& GetDuration() const { return m_duration; }
    const CString& GetCuePointXML() const { return m_cuePointXML; }

private:
    CString m_sourcePath;
    FLVLoadDimDialog* m_dialog = nullptr;
    CString m_cuePointXML;
    // Not reported yet: -1.
    int m_width = -1;
    int m_height = -1;
    CString m_videoFrameRate = CString(u"-1");
    CString m_duration = CString(u"-1");
    CString m_audioCodecID;
    CString m_videoCodecID;
    CString m_avcProfile;
    CString m_avcLevel;
};

} // namespace tarvel::dialogs
