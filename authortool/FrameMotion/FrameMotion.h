// What the timeline asks of the motion of a motion tween span (a keyframe
// whose span is driven by a motion object), and the property keyframe
// edits of a page. The answers come from the span's motion, and the span
// edits (split, join, reverse, paste, keyframe drags, property keyframe
// edits, turning into keyframes), the motion path and 3D operations are the
// span's own. Tests may install an implementation of their own.
#pragma once

#include <cstdint>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CFrameSelectionList;
class CPicFrame;
class CPicObj;
class CPicPage;

namespace kestopro {

class FrameMotion
{
public:
    virtual ~FrameMotion() = default;

    // The span carries a motion (with `strict`, its motion object exists).
    virtual bool IsMotionObject(CPicFrame* span, bool strict);
    virtual bool HasMotionTargetObject(CPicFrame* span);
    virtual CPicObj* GetMotionTargetObject(CPicFrame* span);
    virtual bool HasAMotionPath(CPicFrame* span);
    virtual bool Has3DMotionProperties(CPicFrame* span);
    virtual bool HasColorChanges(CPicFrame* span);
    virtual bool HasFilterProperties(CPicFrame* span);
    // The object has 3D placement (both enabling flags of its placement).
    virtual bool Has3DPlacement(CPicObj* object);

    virtual void ConvertMotionObject3Dto2D(CPicFrame* span);
    virtual void ConvertMotionObject2Dto3D(CPicFrame* span);
    virtual void RecalculateMotionObjectFrames(CPicFrame* span);
    virtual void ConvertMotionObjectToFrameByFrameAnimation(CPicFrame* span);
    // The span's motion as XML (with the preset name when given); false
    // when it cannot be made.
    virtual bool GetMotionObjectXML(CPicFrame* span, CString& xml, const CString* name);
    virtual void PasteMotionProperties(CPicFrame* span, const CString& xml, uint32_t sourceOffset,
        uint32_t sourceCount, bool is3D, const SPOINT3D& center3D, const SPOINT& center2D,
        uint32_t targetOffset, uint32_t targetCount, uint32_t mask);
    virtual void SplitMotionObject(CPicFrame* span, int frame);
    // Joins the span with the following one. True (and `shown` set) only
    // the first time two spans cannot be joined.
    virtual bool JoinToNextMotion(CPicFrame* span, bool& shown);
    virtual void ReverseMotionObject(CPicFrame* span);
    virtual void ReverseMotionPath(CPicFrame* span);
    // Visibility of one property group's keyframes (a single group mask).
    virtual bool GetKeyframesVisible(CPicFrame* span, uint32_t group);
    virtual void SetKeyframesVisible(CPicFrame* span, uint32_t group, bool on);
    virtual void SetMotionPathKeyframesRovingStatus(CPicFrame* span, bool roving);
    virtual bool GetAllMotionPathKeyframesRovingStatus(CPicFrame* span, bool roving);
    virtual void MoveAllMotionPropertyKeyframes(CPicFrame* span, int first, int last, int delta, bool move);
    // The object's centre in 3D (with 3D placement) and in 2D.
    virtual SPOINT3D GetCenter3D(CPicObj*) { return SPOINT3D{}; }
    virtual SPOINT GetCenter(CPicObj* object);
    // Inserts or clears property keyframes of the groups in `mask` on the
    // selected motion spans of the page, as one step.
    virtual void InsertPropertyKeyframe(CPicPage* page, CFrameSelectionList* sel, uint32_t mask);
    virtual void ClearPropertyKeyframe(CPicPage* page, CFrameSelectionList* sel, uint32_t mask);
};

// The installed implementation (the one above until another is set).
FrameMotion& GetFrameMotion();
// Installs `motion` (null: the default); answers the previous one.
FrameMotion* SetFrameMotion(FrameMotion* motion);

} // namespace kestopro
