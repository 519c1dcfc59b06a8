// A keyframe span in the movie export: at the keyframe it exports its
// content; at an in-between frame of a classic tween or a motion tween span
// the key object is exported through the frame's in-between record.
#include "ObjectStore/PicFrame.h"

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GraphicEffectInstance.h"

void CPicFrame::DrawMovie(IMovieBuilder* builder)
{
    const int type = GetSpanType();
    if (type == kClassicTween)
        CalcMotionBetween();
    else if (type != kShapeTween && type != kMotionSpan)
        m_tweenBroken = false;
    builder->AddFrameScript(this);

    // The builder keeps the timeline's frame number: the objects of the
    // span make it local themselves (CalcLocalFrameNum).
    const int local = builder->FrameNum() - FrameNum();
    const bool inBetween = (type == kClassicTween || type == kMotionSpan) && local > 0 && !m_tweenBroken;
    if (!inBetween) {
        CPicShape::DrawMovie(builder);
        return;
    }
    // Motion tween spans wait for their motion model: until it computes
    // their records they export nothing between their keyframes.
    CPicObj* key = GetKeyObject();
    if (!key || local >= m_betweenCount)
        return;
    const MATRIX savedMatrix = builder->Mat();
    const ColorTransform savedColour = builder->CXform();
    CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(local), 0);
    GraphicEffectInstance* effects = key->GetGraphicEffect();
    bool colourOverride = false;
    if (record) {
        builder->Concat(&record->m_matrix);
        // The record's colour is the key object's colour at this frame: it
        // stands in for the object's own while the object exports itself.
        if (effects && record->m_colorTransform.flags != 0) {
            builder->Concat(&record->m_colorTransform);
            effects->SetTweenColorOverride(true);
            colourOverride = true;
        }
    }
    key->DrawMovie(builder);
    if (colourOverride)
        effects->SetTweenColorOverride(false);
    builder->SetCXform(savedColour);
    builder->SetMat(savedMatrix);
}
