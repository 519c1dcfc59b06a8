// Stand-in for the video export until frame capture exists: it takes the
// request (the output path, the document and the settings from the
// preferences and the script) and records it, and every export fails, so
// callers report that no video was made.
#pragma once

#include <vector>

#include "mivrel/String.h"

class CSketchDoc;

namespace testmovie {

class VideoExport {
public:
    struct Request {
        CString path;
        bool convertVideo = true;
        bool transparent = false;
        int stopMode = 0;  // 0 at the last frame, 1 at the stop time
        int stopTime = 0;
    };

    void Setup(const CString& path, CSketchDoc* doc);
    // The settings of the preferences' "QuickTime" section.
    void LoadProfile();
    void SetPropsFromCommandLine(bool transparent, int stopMode, int stopTime);
    // Records the request; false (no video is written).
    bool ExportMovie();

    const Request& GetRequest() const { return m_request; }
    // The requests made so far (tests read them).
    static std::vector<Request>& Requests();

private:
    Request m_request;
    CSketchDoc* m_doc = nullptr;
};

}  // namespace testmovie
