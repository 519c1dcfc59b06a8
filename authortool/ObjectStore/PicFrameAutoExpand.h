// Whether a frame span grows when a video longer than the span is placed
// on it: the process-wide mode (ask, always, never), the scope that sets
// it for an operation, and the question asked in the "ask" mode (none
// installed: the span keeps its length).
#pragma once

#include <utility>

namespace picframe {

struct AutoExpandMode {
    bool expand = false; // grow without asking
    bool never = false;  // never grow
};

inline AutoExpandMode& CurrentAutoExpandMode()
{
    static AutoExpandMode mode;
    return mode;
}

// Asked with the frames the video needs; true lets the span grow.
using AddFramesQuestion = bool (*)(int frames);

inline AddFramesQuestion& AddFramesQuestionSlot()
{
    static AddFramesQuestion question = nullptr;
    return question;
}

// Installs the question and answers the one it replaces.
inline AddFramesQuestion SetAddFramesQuestion(AddFramesQuestion question)
{
    return std::exchange(AddFramesQuestionSlot(), question);
}

} // namespace picframe

// For its lifetime, true makes spans grow to a longer video without asking
// and false makes them never grow; the previous mode comes back after.
class StPicFrameAutoExpandTimeline
{
public:
    explicit StPicFrameAutoExpandTimeline(bool expand) : m_previous(picframe::CurrentAutoExpandMode())
    {
        picframe::CurrentAutoExpandMode() = picframe::AutoExpandMode{expand, !expand};
    }
    ~StPicFrameAutoExpandTimeline() { picframe::CurrentAutoExpandMode() = m_previous; }
    StPicFrameAutoExpandTimeline(const StPicFrameAutoExpandTimeline&) = delete;
    StPicFrameAutoExpandTimeline& operator=(const StPicFrameAutoExpandTimeline&) = delete;

private:
    picframe::AutoExpandMode m_previous;
};
