// The undo scope of an edit of a motion tween span's motion.
#pragma once

class CPicFrame;

// For its lifetime, an edit of a motion tween span's motion (a turn, a 3D
// move or a new transformation point handed to its target, which may also
// give the motion 3D) undoes and redoes whole: the span's motion is saved
// when the scope opens, and its frames are worked out again from what the
// undo or the redo gives back, by a record at each end of the edit (the one
// at the start is the last an undo applies, the one at the end the last a
// redo applies). Nothing is saved for a null span.
class MotionEditUndo
{
public:
    explicit MotionEditUndo(CPicFrame* span);
    ~MotionEditUndo();
    MotionEditUndo(const MotionEditUndo&) = delete;
    MotionEditUndo& operator=(const MotionEditUndo&) = delete;

private:
    CPicFrame* m_span;
};
