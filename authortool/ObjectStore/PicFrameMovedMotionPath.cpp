// The motion path shown while the target is being moved: built from a copy of
// the motion that takes the move the way the end of the move gives it to the
// span, so the span's own motion is only changed once the move is made.
#include "ObjectStore/PicFrame.h"

#include <memory>
#include <utility>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MotionObjectFrameData.h"
#include "ObjectStore/ThreeDInstance.h"

using KestoMotion::CKestoAnimationCore;

void CPicFrame::UpdateMotionPathForMove(const Matrix3D& move)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    if (!target)
        return;
    std::unique_ptr<CKestoAnimationCore> moved;
    Matrix3D identity;
    identity.init(1.0f);
    const double dx = move.m[12] / 20.0, dy = move.m[13] / 20.0, dz = move.m[14] / 20.0;
    if (target->GetThreeDInstance() && move.EqualNonTranslational(identity) && (dx != 0.0 || dy != 0.0 || dz != 0.0)) {
        AnimationCore::Utilities::UTF16String description;
        motion->GetXmlDescription(description);
        moved = std::make_unique<CKestoAnimationCore>();
        moved->SetHost(m_motionData->host.get());
        moved->SetFrameRate(GetCurrentFrameRate() / 65536.0);
        moved->InitializePropertyTree();
        if (!moved->SetXmlDescription(description, false)) {
            moved.reset();
        } else {
            // The move's rules: at the keyframe the target goes and the
            // later points stay where they are; at an in-between the
            // position there is set.
            if (!moved->Has3DProperties())
                moved->Add3DProperties();
            int working = GetPlayheadFrame();
            if (working < 0 || !IsFrameIndexWithinSpan(static_cast<unsigned>(working)))
                working = FrameNum();
            if (working == FrameNum()) {
                // The target's own placement takes the move and carries the
                // centre the path hangs from: a stored centre by the move
                // itself, one taken from the target's box as the box goes
                // in the target's parent.
                double cx = dx, cy = dy, cz = dz;
                if (!target->GetThreeDInstance()->HasCenter3D()) {
                    Matrix3D placed;
                    target->GetAdjustedMatrix3D(&placed, true);
                    Matrix3D next;
                    Matrix3D::mulInPlace(next, placed, move);
                    cx = (next.m[12] - placed.m[12]) / 20.0;
                    cy = (next.m[13] - placed.m[13]) / 20.0;
                    cz = (next.m[14] - placed.m[14]) / 20.0;
                }
                moved->OffsetPathPoints(-dx, -dy, -dz, true);
                moved->OffsetPathPoints(cx, cy, cz, false);
            } else if (!motion->Has3DProperties()) {
                const auto t = MotionTimeOfFrame(static_cast<unsigned>(working - FrameNum()));
                double x = 0, y = 0, z = 0;
                moved->Get3DPosition(t, x, y, z);
                moved->SetPosition(t, x + dx, y + dy, z + dz);
            } else {
                // A motion with 3D at an in-between keeps its own path until
                // the release: a path built there from the moved copy left
                // the release placing the target elsewhere.
                moved.reset();
            }
        }
    }
    // The copy stands in for the span's motion only while the path and the
    // markers are read from it; the live stage is not told of the span then.
    const bool tellStage = CPicObj::sInvalidateUpdatesZuzorArod;
    if (moved) {
        std::swap(m_motionData->motion, moved);
        CPicObj::sInvalidateUpdatesZuzorArod = false;
    }
    UpdateMotionPathFromMotionObject(true, true);
    const unsigned frames = GetTotalMotionObjectFrames();
    for (unsigned u = 0; u < frames; ++u)
        if (CBetweenInfo* record = GetBetweenInfo(u, 0); record && !record->m_invalid)
            record->m_positionMarker = GetFramePositionMarker(u);
    if (!moved)
        return;
    std::swap(m_motionData->motion, moved);
    CPicObj::sInvalidateUpdatesZuzorArod = tellStage;
    if (CDocumentModel* doc = OwnerModel(); doc && tellStage)
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}
