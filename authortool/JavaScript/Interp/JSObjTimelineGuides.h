// The Timeline's guide, playback and bounds methods (JSObjTimelineGuides.cpp),
// and what the Timeline's methods of its own files share.
#pragma once

#include "JavaScript/Utility/JSClassBinding.h"

class CDocumentPage;
class CPicPage;

namespace JSObjTimeline {

// The page's content, loaded for the length of a call.
class TimelinePageUse {
public:
    explicit TimelinePageUse(CDocumentPage* page);
    ~TimelinePageUse();
    TimelinePageUse(const TimelinePageUse&) = delete;
    TimelinePageUse& operator=(const TimelinePageUse&) = delete;
    CPicPage* Content() const;

private:
    CDocumentPage* m_page;
};

// Turns the pending exception's message into a notice the run goes on
// after (nothing when none is pending).
void PendingAsNotice(JSContext* cx);

bool GetGuidelines(ScriptCall& call);
bool SetGuidelines(ScriptCall& call);
bool StartPlayback(ScriptCall& call);
bool StopPlayback(ScriptCall& call);
bool GetBounds(ScriptCall& call);
}  // namespace JSObjTimeline
