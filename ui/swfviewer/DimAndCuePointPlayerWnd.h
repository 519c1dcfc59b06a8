// The player preview of the video measuring dialog: it plays the measuring
// movie unseen and keeps what the movie reports of a video (its size,
// duration, frame rate, codecs and cue points), handing each report on to
// the dialog that shows it. The measuring movie is a reader of our own
// whose calls reach the player as a movie's calls do; a debug build plays
// "CuePointLoaderDebug.swf" of the configuration folder instead when there
// is one.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ImportExport/DimReplies.h"
#include "ImportExport/FLVLoadDim.h"
#include "mivrel/String.h"
#include "ui/swfviewer/PlayerPreview.h"

namespace tarvel::dialogs {

class DimAndCuePointPlayerWnd : public PlayerPreview {
public:
    DimAndCuePointPlayerWnd() = default;

    DimReplyListener* GetDialog() const { return m_dialog; }
    void SetDialog(DimReplyListener* dialog) { m_dialog = dialog; }
    // The movie's calls to its host go to QXA_CallFunctionCallback (none
    // without a player instance).
    void InstallCallFunctionHandler();
    // A call of the movie: 1 when it has no first argument or that is no
    // string, 0 otherwise.
    int QXA_CallFunctionCallback(const char16_t* name, const QXAFunctionArgList& arguments);

    // Starts measuring the model's content path (a video at an address is
    // read while the wait shows); the reader's calls wait for
    // DeliverReplies.
    void Reload(const CuePointsModel& model);
    // The "reload" call a measuring movie gets: the model's content path
    // as its one string argument.
    static std::string ReloadRequest(const CuePointsModel& model);
    // The reader's calls, in order, through the player once it has
    // finished; false when none waited.
    bool DeliverReplies();
    // Waits at most `bound` for the reader to finish; whether it has (true
    // without a reader).
    bool WaitForReader(std::chrono::milliseconds bound) const;

    int GetVideoWidth() const { return m_replies.m_width; }
    int GetVideoHeight() const { return m_replies.m_height; }
    const CString& GetVideoFrameRate() const { return m_replies.m_videoFrameRate; }
    const CString& GetDuration() const { return m_replies.m_duration; }
    const CString& GetCuePointXML() const { return m_replies.m_cuePointXML; }
    const DimReplies& GetReplies() const { return m_replies; }

private:
    DimReplyListener* m_dialog = nullptr;
    DimReplies m_replies;
    std::unique_ptr<MeasuringCalls> m_reader;
};

} // namespace tarvel::dialogs
