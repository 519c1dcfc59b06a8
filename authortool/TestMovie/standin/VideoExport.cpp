/*
 * Gathers the settings of one movie export, from the stored preferences or the command line, and
 * records them in a list shared by the whole process.
 */
#include "TestMovie/standin/VideoExport.h"

#include "Preferences/KSPreferences.h"

namespace testmovie {

void VideoExport::Setup(const CString& path, CSketchDoc* doc)
{
    m_request.path = path;
    m_doc = doc;
}

void VideoExport::LoadProfile()
{
    m_request.convertVideo = kestoprocore::KSPreferences::GetProfileBool(u"QuickTime", u"ConvertVideoInSedrin", true);
    m_request.transparent = kestoprocore::KSPreferences::GetProfileBool(u"QuickTime", u"Transparent", false);
    m_request.stopMode = kestoprocore::KSPreferences::GetProfileInt(u"QuickTime", u"StopMode", 0);
    m_request.stopTime = kestoprocore::KSPreferences::GetProfileInt(u"QuickTime", u"StopTime", 0);
}

// Leaves convertVideo as it was; called after LoadProfile, these values replace the stored ones.
void VideoExport::SetPropsFromCommandLine(bool transparent, int stopMode, int stopTime)
{
    m_request.transparent = transparent;
    m_request.stopMode = stopMode;
    m_request.stopTime = stopTime;
}

bool VideoExport::ExportMovie()
{
    // Stores a copy, so later changes to this object's settings don't alter requests already
    // recorded.
    Requests().push_back(m_request);
    return false;
}

std::vector<VideoExport::Request>& VideoExport::Requests()
{
    static std::vector<Request> requests;
    return requests;
}

}  // namespace testmovie
