// A keyframe span at its frames: at the keyframe it shows its content; at an
// in-between frame of a classic tween (or of a motion tween span with
// records) its key object is drawn, exported and hit-tested through the
// frame's in-between record.
#include "ObjectStore/PicFrame.h"

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "Renderer/Draw.h"

bool CPicFrame::InBetween(int local, CBetweenInfo*& record)
{
    record = nullptr;
    const int type = GetSpanType();
    if (type == kClassicTween)
        CalcMotionBetween();
    if ((type != kClassicTween && type != kMotionSpan) || local <= 0 || m_tweenBroken)
        return false;
    record = GetBetweenInfo(static_cast<unsigned>(local), 0);
    // A motion tween span shows its keyframe until its motion gives records.
    return type == kClassicTween || record != nullptr;
}

void CPicFrame::Draw(CDraw* draw)
{
    CBetweenInfo* record = nullptr;
    const int local = draw->GetFrame() - FrameNum();
    if (!InBetween(local, record)) {
        CPicShape::Draw(draw);
        return;
    }
    CPicObj* key = GetKeyObject();
    if (!key || local >= m_betweenCount)
        return;
    CDrawState state;
    draw->Save(&state);
    const ColorTransform savedColour = draw->colorTransform;
    GraphicEffectInstance* effects = key->GetGraphicEffect();
    bool colourOverride = false;
    if (record) {
        draw->Concat(&record->m_matrix);
        if (effects && draw->appliesColorEffects && record->m_colorTransform.flags != 0) {
            draw->ConcatColor(record->m_colorTransform);
            effects->SetTweenColorOverride(true);
            colourOverride = true;
        }
    }
    key->Draw(draw);
    if (colourOverride)
        effects->SetTweenColorOverride(false);
    draw->colorTransform = savedColour;
    draw->Restore(&state);
}

bool CPicFrame::HitTest(CPicHitTest* probe)
{
    CBetweenInfo* record = nullptr;
    const int local = probe->frame - FrameNum();
    if (!InBetween(local, record))
        return CPicShape::HitTest(probe);
    CPicObj* key = GetKeyObject();
    if (!key || local >= m_betweenCount)
        return false;
    CPicHitTest mapped = *probe;
    if (record)
        mapped.InverseTransform(&record->m_matrix);
    return key->HitTest(&mapped);
}

void CPicFrame::DrawMovie(IMovieBuilder* builder)
{
    const int type = GetSpanType();
    if (type != kClassicTween && type != kShapeTween && type != kMotionSpan)
        m_tweenBroken = false;
    builder->AddFrameScript(this);

    // The builder keeps the timeline's frame number: the objects of the
    // span make it local themselves (CalcLocalFrameNum).
    CBetweenInfo* record = nullptr;
    const int local = builder->FrameNum() - FrameNum();
    if (!InBetween(local, record)) {
        CPicShape::DrawMovie(builder);
        return;
    }
    CPicObj* key = GetKeyObject();
    if (!key || local >= m_betweenCount)
        return;
    const MATRIX savedMatrix = builder->Mat();
    const ColorTransform savedColour = builder->CXform();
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
