// The motion tweens of a page as a whole: a new document frame rate, and a
// forced recalculation of every motion.
#include "ObjectStore/PicPage.h"

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"

namespace {

// Calls `visit` on every motion tween span of every motion tween layer
// holding frames, from the bottom row up.
template <class Visit>
void ForEachMotionSpanOfPage(CPicPage* page, Visit visit)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || !layer->IsTweenLayer() || layer->GetNumFrames() < 1)
            continue;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
            if (CPicFrame* key = child->GetCPicFramePtr(); key && key->IsMotionObject())
                visit(key);
    }
}

} // namespace

void CPicPage::NotifyMotionObjectsOfNewFrameRate(int oldRate, int newRate)
{
    ForEachMotionSpanOfPage(this,
        [&](CPicFrame* key) { key->UpdateMotionObjectForNewFrameRate(oldRate, newRate, false); });
}

void CPicPage::ForceRecalcOnAllMotionObjects(bool recalc3D, bool recalc2D)
{
    ForEachMotionSpanOfPage(this, [&](CPicFrame* key) {
        KestoMotion::CKestoAnimationCore* motion = key->GetAnimationCore();
        if (!motion)
            return;
        if (motion->Has3DProperties() ? recalc3D : recalc2D)
            key->RecalculateMotionObjectFrames(true);
    });
}
