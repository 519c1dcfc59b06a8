// Editing a motion tween span as a whole: frames inserted into it or removed
// from it, splitting and joining spans, reversing, turning the span into
// keyframes, adding, removing and dragging property keyframes, pasting the
// values of a copied motion, and the motion's XML for copying and undo.
#include "ObjectStore/PicFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/kesto_authoring/KestoMotionIds.h"
#include "AnimationCore/src/properties/PropertyContainer.h"
#include "AnimationCore/src/utilities/MotionXmlChecks.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"

namespace AU = AnimationCore::Utilities;
using KestoMotion::CKestoAnimationCore;

namespace {

constexpr unsigned kAllMotionGroups = 0xFFFFFFFFu;

// The motion's position (pixels from the target's start) at `time`.
bool MotionSpanPositionAt(const CKestoAnimationCore* motion, const AU::CRationalTime& time, double& x, double& y,
    double& z)
{
    // Zeroing first gives a 2D motion a z of 0, and gives callers that ignore the result a defined
    // starting value.
    x = y = z = 0.0;
    if (motion->Has3DProperties())
        return motion->Get3DPosition(time, x, y, z);
    return motion->Get2DPosition(time, x, y);
}

bool MotionSpanIsZero(double x, double y, double z)
{
    return FPSign(x) == 0 && FPSign(y) == 0 && FPSign(z) == 0;
}

// The target's starting position in pixels (its centre; 0 without a
// target).
void MotionSpanTargetStart(CPicFrame* frame, double& x, double& y, double& z)
{
    // The results start at 0, so a span without a target yields the origin. Objects store 20 units
    // to the pixel: a centre at 1500 becomes 75. The 3D centre is used only if both the target's
    // placement and the motion are 3D.
    x = y = z = 0.0;
    CPicObj* target = frame->GetMotionTargetObject();
    if (!target)
        return;
    ThreeDInstance* placement = target->GetThreeDInstance();
    CKestoAnimationCore* motion = frame->GetAnimationCore();
    if (placement && motion && motion->Has3DProperties()) {
        SPOINT3D c{0, 0, 0};
        placement->GetCenter3D(c, false);
        x = c.x / 20.0;
        y = c.y / 20.0;
        z = c.z / 20.0;
        return;
    }
    SPOINT c{0, 0};
    target->GetCenter(&c);
    x = c.x / 20.0;
    y = c.y / 20.0;
}

// Subtracts the first path point's anchor from every path point, so that
// the path starts at the target.
void MotionSpanRebasePath(CKestoAnimationCore* motion)
{
    const unsigned count = motion->GetTotalPathBezierPoints();
    if (count == 0)
        return;
    if (motion->Has3DProperties()) {
        double px, py, pz, ax, ay, az, nx, ny, nz;
        // Nothing is written if the path already starts at the target, or if its first point
        // cannot be read.
        if (!motion->Get3DBezierPointData(0, px, py, pz, ax, ay, az, nx, ny, nz) || MotionSpanIsZero(ax, ay, az))
            return;
        // The first anchor is copied because the loop reads each point into ax, ay and az again.
        // The handles move by the same amount as the anchors, which keeps the curve's shape:
        // anchors at x 30, 50 and 90 become 0, 20 and 60.
        const double bx = ax, by = ay, bz = az;
        for (unsigned i = 0; i < count; ++i)
            if (motion->Get3DBezierPointData(i, px, py, pz, ax, ay, az, nx, ny, nz))
                motion->Set3DBezierPointData(i, px - bx, py - by, pz - bz, ax - bx, ay - by, az - bz, nx - bx,
                    ny - by, nz - bz);
        return;
    }
    double px, py, ax, ay, nx, ny;
    if (!motion->Get2DBezierPointData(0, px, py, ax, ay, nx, ny) || MotionSpanIsZero(ax, ay, 0.0))
        return;
    const double bx = ax, by = ay;
    for (unsigned i = 0; i < count; ++i)
        if (motion->Get2DBezierPointData(i, px, py, ax, ay, nx, ny))
            motion->Set2DBezierPointData(i, px - bx, py - by, ax - bx, ay - by, nx - bx, ny - by);
}

// The span-relative frames an add or remove of keyframes works on.
std::vector<unsigned> MotionSpanKeyframeFrames(CPicFrame* frame, unsigned first, unsigned count, bool atPlayhead)
{
    std::vector<unsigned> frames;
    if (atPlayhead) {
        // The playhead counts from the start of the layer, the result from the start of the span:
        // playhead 25 in a span starting at 10 gives 15. A playhead before the span gives 0. One
        // past the end is not caught here; the callers compare with m_duration.
        frames.push_back(static_cast<unsigned>(std::max(0, frame->GetPlayheadFrame() - frame->FrameNum())));
        return frames;
    }
    for (unsigned i = 0; i < count; ++i)
        frames.push_back(first + i);
    return frames;
}

// Copies the values of the filter at `index` of `from` at `ts` into the
// filter at `index` of `to` at `td`, when both are of the kind; true when
// the values were read.
bool MotionSpanPasteFilter(const CKestoAnimationCore& from, CKestoAnimationCore& to, unsigned index,
    const AU::UTF16String& kind, const AU::CRationalTime& ts, const AU::CRationalTime& td)
{
    namespace Ids = KestoMotion::Ids;
    // These are shared by the branches and start without values. A setter may be reached only
    // after the matching getter has returned true and filled them.
    double bx, by, strength, angle, distance;
    KestoMotion::BasicRGBAColor c1, c2;
    bool knockout, inner, hide;
    unsigned quality, type;
    KestoMotion::BasicColorGradient gradient;
    if (kind == Ids::kDropShadowFilter) {
        if (!from.GetDropShadowFilterValues(index, ts, bx, by, strength, angle, distance, c1, knockout, inner, hide,
                quality))
            return false;
        to.SetDropShadowFilterValues(index, td, bx, by, strength, angle, distance, c1, knockout, inner, hide, quality);
    } else if (kind == Ids::kBlurFilter) {
        if (!from.GetBlurFilterValues(index, ts, bx, by, quality))
            return false;
        to.SetBlurFilterValues(index, td, bx, by, quality);
    } else if (kind == Ids::kGlowFilter) {
        if (!from.GetGlowFilterValues(index, ts, bx, by, strength, c1, knockout, inner, quality))
            return false;
        to.SetGlowFilterValues(index, td, bx, by, strength, c1, knockout, inner, quality);
    } else if (kind == Ids::kBevelFilter) {
        if (!from.GetBevelFilterValues(index, ts, bx, by, strength, angle, distance, c1, c2, knockout, type, quality))
            return false;
        to.SetBevelFilterValues(index, td, bx, by, strength, angle, distance, c1, c2, knockout, type, quality);
    } else if (kind == Ids::kGradientGlowFilter) {
        if (!from.GetGradientGlowFilterValues(index, ts, bx, by, strength, angle, distance, knockout, type, gradient,
                quality))
            return false;
        // The setter takes the gradient before knockout and type, while the getter returns it
        // after them. The gradient bevel pair below differs in the same way, so the arguments
        // cannot be copied from one call to the other.
        to.SetGradientGlowFilterValues(index, td, bx, by, strength, angle, distance, gradient, knockout, type,
            quality);
    } else if (kind == Ids::kGradientBevelFilter) {
        if (!from.GetGradientBevelFilterValues(index, ts, bx, by, strength, angle, distance, knockout, type, gradient,
                quality))
            return false;
        to.SetGradientBevelFilterValues(index, td, bx, by, strength, angle, distance, gradient, knockout, type,
            quality);
    } else if (kind == Ids::kAdjustColorFilter) {
        double brightness, contrast, saturation, hue;
        if (!from.GetAdjustColorFilterValues(index, ts, brightness, contrast, saturation, hue))
            return false;
        to.SetAdjustColorFilterValues(index, td, brightness, contrast, saturation, hue);
    } else {
        // A kind not listed above copies nothing, and the caller does not count it as pasted.
        return false;
    }
    return true;
}

} // namespace

void CPicFrame::SyncMotionObjectWithDuration(bool stretch)
{
    if (m_duration < 1 || !IsMotionObject(true))
        return;
    // Equal lengths return early, so the in-between records are dropped only when the motion's
    // length really changes.
    if (GetTotalMotionObjectFrames() == static_cast<unsigned>(m_duration))
        return;
    SetTotalMotionObjectFrames(static_cast<unsigned>(m_duration), stretch);
    InvalidateBetween();
}

// `frame` counts from the start of the layer and the new frames go in after it. Inserting 3 frames
// at the fourth frame of a span leaves a keyframe there and moves one on the fifth frame to the
// eighth.
void CPicFrame::InsertFramesInMotionObject(int frame, int count)
{
    if (count < 1 || frame < 0 || !IsMotionObject(true) || !IsFrameIndexWithinSpan(static_cast<unsigned>(frame)))
        return;
    const int relative = frame - FrameNum();
    const bool atLast = relative == m_duration - 1;
    SetDuration(m_duration + count, false);
    // After the last frame there are no keyframes to move, so a longer duration is all that is
    // needed.
    if (atLast)
        return;
    CKestoAnimationCore* motion = GetAnimationCore();
    const AU::CRationalTime oneFrame = AU::GetFrameDuration(motion->GetTimeScale());
    AU::CRationalTime from = MotionTimeOfFrame(static_cast<unsigned>(relative));
    // One tick past the frame's time keeps a keyframe on that very frame out of the shift, while a
    // keyframe on the next frame is still included.
    from.SetValue(from.GetValue() + 1);
    motion->GetHeadContainer().OffsetKeyframeTimes(from, oneFrame * static_cast<std::int64_t>(count), true, true,
        true);
    motion->ValidatePathKeyframes();
    motion->SetHasChanges();
}

void CPicFrame::RemoveFramesFromMotionObject(int frame, int count)
{
    if (count < 1 || frame < 0 || !IsMotionObject(true) || !IsFrameIndexWithinSpan(static_cast<unsigned>(frame)))
        return;
    const int r = frame - FrameNum();
    const int length = m_duration;
    // The count is cut to what the span has left: 5 frames from relative frame 8 of a 10-frame
    // span become 2.
    const int n = std::min(count, length - r);
    // Removing every frame leaves no span: the layer clears the keyframe.
    if (n >= length)
        return;
    SaveUndo();
    CKestoAnimationCore* motion = GetAnimationCore();
    auto time = [&](int f) { return MotionTimeOfFrame(static_cast<unsigned>(f)); };
    if (r == 0) {
        // Frame n is about to become the first frame, so all groups get a keyframe there while the
        // earlier keyframes still define its values. Without it the values would be lost when
        // those keyframes are removed below.
        InsertKeyframeOnMotionProperty(static_cast<unsigned>(n), 1, false, kAllMotionGroups);
        double px = 0, py = 0, pz = 0;
        // Where the motion stands at the new first frame must be read before the times shift and
        // the path is rebased to zero. MoveMotionPath gets it at the end, so that the shortened
        // span does not jump back to the old start.
        MotionSpanPositionAt(motion, time(n), px, py, pz);
        AnimationCore::Properties::CPropertyContainer& head = motion->GetHeadContainer();
        head.RemoveKeyframesOnAllProperties(time(0), time(n - 1), true, false);
        const AU::CRationalTime shift = time(n);
        // The negative offset is built as zero minus the shift at the same time scale. Removing 3
        // frames from a 10-frame span moves the keyframe at frame 3 to frame 0 and the one at 9 to
        // 6.
        head.OffsetKeyframeTimes(shift, AU::CRationalTime(0, shift.GetScale()) - shift, true, true, false);
        SetDuration(length - n, false);
        MotionSpanRebasePath(motion);
        motion->ValidatePathKeyframes();
        motion->SetHasChanges();
        MoveMotionPath(px, py, pz);
    } else if (r + n - 1 == length - 1) {
        // Cutting the tail fixes the changing properties at the last frame that stays, before the
        // duration drops. Otherwise that frame would depend on keyframes that lie beyond the new
        // end.
        motion->LockChangingPropertiesValuesAtTime(kAllMotionGroups, time(r - 1));
        SetDuration(length - n, false);
    } else {
        AnimationCore::Properties::CPropertyContainer& head = motion->GetHeadContainer();
        head.RemoveKeyframesOnAllProperties(time(r), time(r + n - 1), true, true);
        const AU::CRationalTime oneFrame = AU::GetFrameDuration(motion->GetTimeScale());
        // The difference between two frame times is one frame short of the count, hence the extra
        // frame. Removing frames 4 and 5 gives (5 - 4) + 1 = 2, and a keyframe at frame 6 moves to
        // 4.
        const AU::CRationalTime by = (time(r + n - 1) - time(r)) + oneFrame;
        head.OffsetKeyframeTimes(time(r + n - 1), AU::CRationalTime(0, by.GetScale()) - by, true, true, true);
        motion->ValidatePathKeyframes();
        SetDuration(length - n, false);
    }
    motion->SetHasChanges();
    RecalculateMotionObjectFrames(true);
}

// Splits by duplication: the whole span is copied behind itself, then the copy loses its front and
// this span its tail. A span at 10 with 20 frames, split at 15, has its copy at 30; the parts end
// up with 15 frames for the copy and 5 here, 20 together as before.
int CPicFrame::SplitMotionObject(unsigned frame, bool atPlayhead)
{
    if (!IsMotionObject(true))
        return 0;
    if (atPlayhead)
        frame = static_cast<unsigned>(std::max(0, GetPlayheadFrame()));
    else if (!IsFrameIndexWithinSpan(frame))
        return 0;
    CPicLayer* layer = Layer();
    CPicObj* root = layer ? layer->GetParent() : nullptr;
    CPicPage* page = root ? root->GetCPicPagePtr() : nullptr;
    const int s = FrameNum();
    const int length = m_duration;
    const int d = static_cast<int>(frame) - s;
    // A split at the first frame would leave an empty part, so it is refused. This test also
    // covers a playhead outside the span, which the check above does not look at.
    if (!page || d <= 0 || d >= length)
        return 0;
    SaveUndo();
    auto* copy = new CPicFrame;
    layer->AddChild(copy, kAfterSibling, this);
    copy->SetDuration(length);

    // The new span repeats this one, motion included.
    {
        // The global clip context is switched off during the copy and paste and must be restored
        // on both ways out; the catch block does it for an exception before passing it on.
        CClipContext* const context = theClipContext;
        theClipContext = nullptr;
        try {
            XKSClipboardFrameData data(CFrameSelection(layer, s, length));
            std::vector<XKSClipboardLayerData> layers;
            if (page->DoCopyFrames(data, layers, nullptr))
                page->DoPasteFrames(data, layers, CFrameSelection(layer, s + length, length), nullptr);
        } catch (...) {
            theClipContext = context;
            throw;
        }
        theClipContext = context;
    }
    // The new span is looked up by its frame number instead of through `copy`, and is then checked
    // for position and motion before anything is trimmed.
    CPicFrame* second = layer->FindFrame(s + length);
    if (!second || second->FrameNum() != s + length || !second->IsMotionObject(true)) {
        // The copy could not be made: the span stays whole.
        if (second && second->FrameNum() == s + length && second != this) {
            second->Clear();
            layer->InvalFrames();
        }
        return 0;
    }
    if (second->IsFrameIndexWithinSpan(static_cast<unsigned>(s + length + d))) {
        // The copy is trimmed first, while it still begins at s + length. Shortening this span
        // first would move it and make these frame numbers wrong.
        OffsetSymbols(second, d);
        second->RemoveFramesFromMotionObject(s + length, d);
    }
    RemoveFramesFromMotionObject(s + d, length - d);
    // Clearing the mark makes SaveUndo record the new span again, now in its trimmed state.
    second->m_undoSaved = false;
    second->SaveUndo();
    return 0;
}

// Appends the next span's motion to this one and removes that span. True means the two could not
// be joined and the caller has not been told yet. `reported` is set then, so a loop over several
// spans that passes the same flag gets true once; a successful join returns false.
bool CPicFrame::JoinToNextMotion(signed char& reported)
{
    CPicFrame* next = GetNext() ? GetNext()->GetCPicFramePtr() : nullptr;
    if (!IsMotionObject(true) || !next || !next->IsMotionObject(true))
        return false;
    SaveUndo();
    CKestoAnimationCore* motion = GetAnimationCore();
    CKestoAnimationCore* following = next->GetAnimationCore();
    if (motion->CanAppendAnimation(following)) {
        double sx, sy, sz;
        MotionSpanTargetStart(this, sx, sy, sz);
        // The appended point count and this span's length are taken beforehand, because the append
        // and SetDuration change what they are read from.
        const unsigned appended = following->GetTotalPathBezierPoints();
        const int ownLength = m_duration;
        if (motion->AppendAnimation(following)) {
            double dx = 0, dy = 0, dz = 0;
            // The appended path is relative to the next target's start, so it moves by the
            // distance between the two targets: starts at 40 and 100 pixels give 60. Without a
            // target of its own, the next span continues from where this motion ends.
            if (next->HasMotionTargetObject()) {
                double nx, ny, nz;
                MotionSpanTargetStart(next, nx, ny, nz);
                dx = nx - sx;
                dy = ny - sy;
                dz = nz - sz;
            } else {
                MotionSpanPositionAt(motion, MotionTimeOfFrame(static_cast<unsigned>(ownLength - 1)), dx, dy, dz);
            }
            const unsigned total = motion->GetTotalPathBezierPoints();
            // The appended points are the last ones of the path: with 5 in total and 2 appended,
            // points 3 and 4 move. The test on `appended` also keeps total - appended from
            // starting one past the last point.
            if (!MotionSpanIsZero(dx, dy, dz) && total >= 2 && appended > 0)
                motion->OffsetPathPointsInRange(dx, dy, dz, total - appended, total - 1);
            // The length has to be read before Clear, which removes the next span.
            const int nextLength = next->GetDuration();
            next->Clear();
            SetDuration(ownLength + nextLength, false);
            RecalculateMotionObjectFrames(true);
            return false;
        }
    }
    if (!reported) {
        reported = 1;
        return true;
    }
    return false;
}

bool CPicFrame::ReverseMotionObject()
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion)
        return false;
    SaveUndo();
    double px, py, pz;
    // The end position must be read before the reversal, because afterwards this time holds the
    // old start. The path is moved by it since the old end becomes the new beginning.
    MotionSpanPositionAt(motion, MotionTimeOfFrame(static_cast<unsigned>(std::max(0, m_duration - 1))), px, py, pz);
    MoveMotionPath(px, py, pz);
    motion->ReverseAllProperties();
    motion->SetHasChanges();
    SaveRecalcMotionObjectFramesUndo();
    RecalculateMotionObjectFrames(true);
    return true;
}

void CPicFrame::ConvertMotionObjectToFrameByFrameAnimation()
{
    if (!HasMotionTargetObject())
        return;
    SaveUndo();
    CPicLayer* layer = Layer();
    if (m_duration > 1 && layer) {
        CPicObj* first = GetFirstChild();
        if (first && first->IsPicASObj())
            if (IStagePlayer* player = GetStagePlayer())
                player->RefreshChangedObjects(false, nullptr, true);
        layer->SaveUndo();
        // What each frame shows, taken before the span changes.
        const int start = FrameNum();
        // Holds one extracted shape for each frame after the first: a span of 4 frames fills it
        // with 3. If an extraction throws, the shapes made so far are cleared and the exception
        // goes on, with no frame added to the layer yet.
        std::vector<CPicShape*> shown;
        try {
            for (int i = 1; i < m_duration; ++i) {
                auto* content = new CPicShape(true);
                shown.push_back(content);
                ExtractFrame(start + i, content, nullptr);
            }
        } catch (...) {
            for (CPicShape* content : shown)
                content->Clear();
            throw;
        }
        CPicFrame* previous = this;
        for (CPicShape* content : shown) {
            auto* frame = new CPicFrame;
            layer->AddChild(frame, kAfterSibling, previous);
            frame->AddExtractedContent(content);
            frame->m_undoSaved = false;
            frame->SaveUndo();
            // Moving `previous` along keeps the new frames in playing order. Inserting each one
            // after this span instead would reverse them.
            previous = frame;
        }
        SetDuration(1, false);
    }
    // The motion goes last, since ExtractFrame needs it to work out the in-between frames. A span
    // of one frame skips the extraction and just loses its motion.
    RemoveMotionObject();
}

bool CPicFrame::MoveAllMotionPropertyKeyframes(int first, int last, int offset, bool removeSource)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion || first < 0 || last < 0 || !IsFrameIndexWithinSpan(static_cast<unsigned>(first)) ||
        !IsFrameIndexWithinSpan(static_cast<unsigned>(last)))
        return false;
    const int s = FrameNum();
    // The two ends may come in either order, as in a drag to the left. They are layer frame
    // numbers, made relative to the span here: 18 and 14 in a span starting at 10 become frames 4
    // to 8.
    const AU::CRationalTime from = MotionTimeOfFrame(static_cast<unsigned>(std::min(first, last) - s));
    const AU::CRationalTime to = MotionTimeOfFrame(static_cast<unsigned>(std::max(first, last) - s));
    const AU::CRationalTime by = AU::GetFrameDuration(motion->GetTimeScale()) *
                                 static_cast<std::int64_t>(offset);
    motion->GetHeadContainer().MoveKeyframes(from, to, by, removeSource, true);
    double px, py, pz;
    // Read after the move, because a keyframe dragged onto the first frame can give the motion a
    // start other than zero. That offset is handed to MoveMotionPath and then taken out of the
    // path, so it is not counted twice.
    MotionSpanPositionAt(motion, MotionTimeOfFrame(0), px, py, pz);
    motion->ValidatePathKeyframes();
    // The times of roving keyframes follow from the fixed ones around them, so they must be worked
    // out again once those have moved.
    motion->ForceRecalcOfRovingKeyframes();
    motion->SetHasChanges();
    MoveMotionPath(px, py, pz);
    if (!MotionSpanIsZero(px, py, pz))
        MotionSpanRebasePath(motion);
    ClearMotionPathShape();
    RecalculateMotionObjectFrames(true);
    return false;
}

void CPicFrame::InsertKeyframeOnMotionProperty(unsigned frame, unsigned count, bool atPlayhead, unsigned mask)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion)
        return;
    SaveUndo();
    for (unsigned f : MotionSpanKeyframeFrames(this, frame, count, atPlayhead))
        if (f < static_cast<unsigned>(m_duration))
            motion->InsertKeyframeAtTime(mask, MotionTimeOfFrame(f));
    motion->SetHasChanges();
    RecalculateMotionObjectFrames(true);
}

void CPicFrame::RemoveKeyframeFromMotionProperty(unsigned frame, unsigned count, bool atPlayhead, unsigned mask)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion)
        return;
    const std::vector<unsigned> frames = MotionSpanKeyframeFrames(this, frame, count, atPlayhead);
    // The keyframe on the first frame cannot be removed. Asking for that frame alone ends here,
    // before an undo step is saved; within a longer range it is treated specially below.
    if (frames.empty() || (frames.size() == 1 && frames[0] == 0))
        return;
    SaveUndo();
    for (unsigned f : frames) {
        if (f >= static_cast<unsigned>(m_duration))
            continue;
        if (f != 0) {
            motion->RemoveKeyframeAtTime(mask, MotionTimeOfFrame(f), true);
            continue;
        }
        // For the first frame only the position group has an effect; other groups keep their
        // starting keyframe.
        if (!(mask & KestoMotion::kMotionGroupPosition))
            continue;
        // The first path point becomes a corner.
        if (motion->Has3DPositionChanges()) {
            double px, py, pz, ax, ay, az, nx, ny, nz;
            // Both handles are placed on the anchor, which leaves the path leaving its first point
            // without a curve pull while the point itself stays where it is.
            if (motion->Get3DBezierPointData(0, px, py, pz, ax, ay, az, nx, ny, nz))
                motion->Set3DBezierPointData(0, ax, ay, az, ax, ay, az, ax, ay, az);
        } else {
            double px, py, ax, ay, nx, ny;
            if (motion->Get2DBezierPointData(0, px, py, ax, ay, nx, ny))
                motion->Set2DBezierPointData(0, ax, ay, ax, ay, ax, ay);
        }
    }
    motion->SetHasChanges();
    RecalculateMotionObjectFrames(true);
}

// Loads the copied motion into a temporary one, reads its values at the source frame and sets them
// here at the destination frame, group by group as `mask` selects. Each group is pasted only where
// both motions can hold it, and one recalculation at the end covers them all.
void CPicFrame::PasteMotionProperties(const CString& xml, unsigned sourceFrame, unsigned, bool source3D,
    const SPOINT3D& start3D, const SPOINT& start2D, unsigned destinationFrame, unsigned, unsigned mask)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion || xml.IsEmpty())
        return;
    SaveUndo();
    CKestoAnimationCore copied;
    copied.InitializePropertyTree();
    if (!copied.SetXmlDescription(std::u16string(xml.GetString()), true))
        return;
    // The source time is built from the copied motion's own time scale, the destination time from
    // this one's. The two motions may run at different frame rates, so a time from one cannot
    // serve the other.
    const AU::CRationalTime ts =
        AU::ConvertFrameIndexToRationalTime(sourceFrame, AU::GetFrameRateForTimeScale(copied.GetTimeScale()));
    const AU::CRationalTime td = MotionTimeOfFrame(destinationFrame);
    const bool copied3D = copied.Has3DProperties();
    const bool own3D = motion->Has3DProperties();
    bool pasted = false;

    if ((mask & KestoMotion::kMotionGroupPosition) && copied3D == own3D) {
        double qx = 0, qy = 0, qz = 0;
        if (MotionSpanPositionAt(&copied, ts, qx, qy, qz)) {
            pasted = true;
            // The paths are relative to their targets, so the source target's start is added to
            // compare places on the stage.
            if (source3D) {
                qx += start3D.x / 20.0;
                qy += start3D.y / 20.0;
                qz += start3D.z / 20.0;
            } else {
                qx += start2D.x / 20.0;
                qy += start2D.y / 20.0;
            }
            double sx, sy, sz, cx = 0, cy = 0, cz = 0;
            MotionSpanTargetStart(this, sx, sy, sz);
            const bool read = MotionSpanPositionAt(motion, td, cx, cy, cz);
            if (!own3D)
                qz = cz = sz = 0.0;
            // The distance from where this target stands to where the copied one stood. With a
            // copied offset of 10, a source start of 400 units (20 pixels), an own start of 5 and
            // an own offset of 15, it is 30 - 20 = 10; the new offset 25 plus the start 5 then
            // gives 30.
            const double dx = qx - (cx + sx), dy = qy - (cy + sy), dz = qz - (cz + sz);
            if (destinationFrame == 0 && own3D) {
                // The target itself moves; the rest of the path stays.
                Matrix3D move;
                move.init(1.0f);
                // The matrices work in the stage's units, so the pixel distance is multiplied by
                // 20: 10 pixels become 200.
                move.move(static_cast<float>(dx * 20.0), static_cast<float>(dy * 20.0), static_cast<float>(dz * 20.0));
                ApplyTransform3DToMotionObject(move, false, false, false, false, FrameNum(), false);
            } else if (destinationFrame == 0) {
                MATRIX move;
                MatrixIdentity(&move);
                move.tx = static_cast<SCOORD>(dx * 20.0);
                move.ty = static_cast<SCOORD>(dy * 20.0);
                ApplyTransformToMotionObject(&move, false, false, false, FrameNum(), true, false, false);
            } else if (read)
                motion->SetPosition(td, cx + dx, cy + dy, own3D ? cz + dz : 0.0);
            ClearMotionPathShape();
        }
    }
    if (mask & KestoMotion::kMotionGroupScale) {
        double x, y;
        if (copied.GetScale(ts, x, y)) {
            motion->SetScaleX(td, x);
            motion->SetScaleY(td, y);
            pasted = true;
        }
    }
    if (mask & KestoMotion::kMotionGroupSkew) {
        double x, y;
        if (copied.GetSkew(ts, x, y)) {
            motion->SetSkewX(td, x);
            motion->SetSkewY(td, y);
            pasted = true;
        }
    }
    if (mask & KestoMotion::kMotionGroupRotation) {
        double x, y, z;
        // The copied motion decides which rotation is read. A 2D source sets the Z rotation alone
        // and leaves this motion's X and Y rotations as they are.
        if (copied3D && copied.Get3DRotation(ts, x, y, z)) {
            motion->SetRotationX(td, x);
            motion->SetRotationY(td, y);
            motion->SetRotationZ(td, z);
            pasted = true;
        } else if (!copied3D && copied.Get2DRotation(ts, z)) {
            motion->SetRotationZ(td, z);
            pasted = true;
        }
    }
    // A colour effect is pasted only onto one of the same kind, as the four tests below require.
    // An alpha value copied onto a tinted target changes nothing.
    if ((mask & KestoMotion::kMotionGroupColorEffect) && copied.HasActiveColorTransform() &&
        motion->HasActiveColorTransform()) {
        if (copied.ActiveColorXformIsAlpha() && motion->ActiveColorXformIsAlpha()) {
            double a;
            if (copied.GetAlphaValue(ts, a) && motion->SetAlphaValue(td, a))
                pasted = true;
        }
        if (copied.ActiveColorXformIsBrightness() && motion->ActiveColorXformIsBrightness()) {
            double b;
            if (copied.GetBrightnessValue(ts, b) && motion->SetBrightnessValue(td, b))
                pasted = true;
        }
        if (copied.ActiveColorXformIsTint() && motion->ActiveColorXformIsTint()) {
            double amount;
            KestoMotion::BasicRGBAColor colour;
            if (copied.GetTintValues(ts, amount, colour) && motion->SetTintValues(td, amount, colour))
                pasted = true;
        }
        if (copied.ActiveColorXformIsAdvanced() && motion->ActiveColorXformIsAdvanced()) {
            // The eight values pass through in the order the getter fills them, which is the order
            // the setter expects.
            double v[8];
            if (copied.GetAdvancedColorValues(ts, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) &&
                motion->SetAdvancedColorValues(td, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]))
                pasted = true;
        }
    }
    if ((mask & KestoMotion::kMotionGroupFilters) && copied.HasFilters() && motion->HasFilters()) {
        const unsigned count = std::min(copied.GetTotalFilters(), motion->GetTotalFilters());
        for (unsigned i = 0; i < count; ++i) {
            const auto* a = copied.GetFilterChildContainerConst(i);
            const auto* b = motion->GetFilterChildContainerConst(i);
            // Filters are paired by position and must have the same id there. With Blur and Glow
            // copied onto Blur, Bevel and Glow, only the Blur values are pasted, because position
            // 1 holds different kinds.
            if (a && b && a->GetId() == b->GetId() && MotionSpanPasteFilter(copied, *motion, i, a->GetId(), ts, td))
                pasted = true;
        }
    }
    // If no group matched, the motion is not marked as changed and the records stay valid.
    if (pasted) {
        motion->SetHasChanges();
        RecalculateMotionObjectFrames(true);
    }
}

bool CPicFrame::GetMotionObjectXML(CString& out, const char16_t* name)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion)
        return false;
    // The copy carries where the target turns, as a share of its bounds.
    double px = 0, py = 0, pz = 0;
    if (GetMotionTargetsTransformPtData(px, py, pz))
        motion->SetOptimalXFormPointOffsets(px, py, pz);
    // This renames the motion itself, not just the copy in the text. A null or empty name keeps
    // the present one.
    if (name && *name)
        motion->SetName(std::u16string(name));
    AU::UTF16String xml;
    if (!motion->GetXmlDescription(xml))
        return false;
    out = CString(xml.c_str());
    // The text is also kept on the span, as the last known description of its motion.
    m_motionXml = out;
    return true;
}

// Brings the motion to the state described by `xml`, where an empty text stands for no motion at
// all. The three results tell the caller what happened: `applied` is set for a text that is not
// empty even if the motion refuses it, and stays false when the motion is removed.
void CPicFrame::ApplyUndoMotionXml(const char16_t* xml, bool& applied, bool& propertiesChanged,
    bool& createdOrRemoved)
{
    applied = propertiesChanged = createdOrRemoved = false;
    if (xml && *xml) {
        CKestoAnimationCore* motion = GetAnimationCore();
        if (!motion) {
            AllocateAnimationCore(nullptr);
            createdOrRemoved = true;
            motion = m_motionData->motion.get();
        }
        AU::UTF16String current;
        motion->GetXmlDescription(current);
        const AU::UTF16String given(xml);
        if (current != given) {
            // Compared before the new description is loaded, while `current` still matches the
            // motion. An identical text skips all of this and leaves the motion's state alone.
            propertiesChanged = !AU::MotionXMLStringsHaveSameProperties(current, given);
            if (motion->SetXmlDescription(given, false)) {
                m_motionXml = CString(xml);
                m_motionData->descriptionRefused = false;
                motion->SetHasChanges();
                // A path shape on the stage follows the motion put back.
                if (m_motionData->pathShape)
                    UpdateMotionPathFromMotionObject(true, true);
            } else if (createdOrRemoved) {
                // A description the motion refuses leaves no motion behind.
                DeleteAnimationCore();
                // The refused text is kept with a mark, so the description is not lost although
                // there is no motion for it. A motion that existed before the call is not deleted
                // and keeps its stored text.
                m_motionXml = CString(xml);
                m_motionData->descriptionRefused = true;
            }
        }
        applied = true;
        return;
    }
    // The path shape belongs to the motion and is cleared with it, as is the stored text. Without
    // a motion to remove, all three results stay false.
    if (m_motionData && m_motionData->motion) {
        DeleteAnimationCore();
        ClearMotionPathShape();
        m_motionXml = CString();
        createdOrRemoved = true;
    }
}
