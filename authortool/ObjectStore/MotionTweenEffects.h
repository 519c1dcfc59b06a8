// The colour effect and the filters of a motion tween span's motion, in both
// directions: the target's colour effect and filter objects written into the
// motion at a time, and read back from it. The frame-side operations are
// members of CPicFrame (PicFrameMotionColor.cpp, PicFrameMotionFilters.cpp);
// these work on a motion alone.
//
// Filter units in the motion: blur, distance and the adjust colour values as
// the filter holds them, strength in percent, angle in degrees (the filter
// keeps radians), colours as red, green, blue and alpha bytes.
#pragma once

#include "AnimationCore/src/utilities/RationalTime.h"

class CBetweenInfo;
class CGraphicEffect;
class CObList;
class CPicFrame;
class CPicObj;
class ColorTransformExtended;
class GraphicEffectInstance;
namespace KestoMotion {
class CKestoAnimationCore;
}

// The colour effect of the motion at `time`: cleared (the identity, kind
// unchanged) when the motion has none; nothing without a motion or output.
void GetColorMatrixForFrame(KestoMotion::CKestoAnimationCore* motion,
    const AnimationCore::Utilities::CRationalTime& time, ColorTransformExtended* out);

// Writes `effect` into the motion's filter at `filterIndex` at `time`; false
// when either is null, the filter is of another kind, or the motion refused
// a value (those before it stay written).
bool SetFilterPropertiesFromGraphicEffectHelper(KestoMotion::CKestoAnimationCore* motion, unsigned filterIndex,
    const AnimationCore::Utilities::CRationalTime& time, CGraphicEffect* effect);
// The conversions between a document filter list and a motion's filters.
namespace FilterHelper {
// Fills `effect` (of the filter's kind) with the motion's values at `time`;
// the filter's own setters keep their limits. False when the kinds differ
// or the motion gives no values (the filter is then not defined).
bool GetGraphicEffectFromFilterPropsHelper(KestoMotion::CKestoAnimationCore* motion, unsigned filterIndex,
    const AnimationCore::Utilities::CRationalTime& time, CGraphicEffect* effect);
// Appends to the empty `list` one new filter a filter of the motion, with
// its enabled state and its values at `time` (the list owns them). False
// without a motion or filters, or for a list that is not empty.
bool GetFilterListFromAnimationCoreHelper(const AnimationCore::Utilities::CRationalTime& time,
    KestoMotion::CKestoAnimationCore* motion, CObList& list);
// Replaces the filters of a new motion by the target's, at time zero (a
// target already in a motion tween span gives its filters at the playhead).
void PopulateAnimcoreWithFiltersHelper(KestoMotion::CKestoAnimationCore* motion, CPicObj* target);
} // namespace FilterHelper

// The span's first frame: the target takes the motion's colour effect
// (`colour`, computed at time 0) and its filters at time 0, or loses its
// filters when the motion gives none. The filter-change guard of the span
// is set meanwhile, so that the write does not come back into the motion.
void ApplyMotionStartFrameEffects(CPicFrame* frame, CPicObj* target, const ColorTransformExtended& colour);

// An in-between record of a motion tween span takes the motion's filters at
// its time (none when the motion has none); while the guard lives, the
// target shows that list as its own (its effect bitmap remade after), so
// that the record's bounds can be measured with it.
class MotionFrameFilters
{
public:
    MotionFrameFilters(KestoMotion::CKestoAnimationCore* motion, CPicObj* target, CBetweenInfo* record,
        const AnimationCore::Utilities::CRationalTime& time);
    ~MotionFrameFilters();
    MotionFrameFilters(const MotionFrameFilters&) = delete;
    MotionFrameFilters& operator=(const MotionFrameFilters&) = delete;

private:
    GraphicEffectInstance* m_effects = nullptr;
    CObList* m_own = nullptr;
    bool m_swapped = false;
};
