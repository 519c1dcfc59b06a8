// The motion tweens of a page as a whole: a new document frame rate, a
// forced recalculation of every motion, and 3D motion found and turned into
// 2D motion.
#include "ObjectStore/PicPage.h"

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/StagePlayer.h"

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

// The same walk from the top row down; `visit` answers false to stop.
template <class Visit>
void ForEachMotionSpanOfPageTopDown(CPicPage* page, Visit visit)
{
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || !layer->IsTweenLayer() || layer->GetNumFrames() < 1)
            continue;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
            if (CPicFrame* key = child->GetCPicFramePtr(); key && key->IsMotionObject())
                if (!visit(key))
                    return;
    }
}

bool MotionSpanIs3D(CPicFrame* key)
{
    KestoMotion::CKestoAnimationCore* motion = key->GetAnimationCore();
    return motion && motion->Has3DProperties();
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

bool CPicPage::Contains3DMotionObjects()
{
    bool found = false;
    ForEachMotionSpanOfPageTopDown(this, [&](CPicFrame* key) {
        found = MotionSpanIs3D(key);
        return !found;
    });
    return found;
}

bool CPicPage::ConvertAll3DMotionObjectsTo2D()
{
    bool converted = false;
    CDocumentModel* doc = OwnerModel();
    ForEachMotionSpanOfPageTopDown(this, [&](CPicFrame* key) {
        if (!MotionSpanIs3D(key))
            return true;
        key->ConvertMotionObject3Dto2D(true);
        key->RecalculateMotionObjectFrames(true);
        converted = true;
        if (doc && key->HasMotionTargetObject()) {
            if (CPicObj* target = key->GetMotionTargetObject())
                doc->GetStagePlayerManager().CacheChangedObjects(target, true);
            doc->GetStagePlayerManager().CacheChangedObjects(key, true);
        }
        return true;
    });
    return converted;
}
