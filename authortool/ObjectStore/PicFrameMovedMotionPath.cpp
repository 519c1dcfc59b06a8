// The motion path shown while the target is being moved: built from a copy of
// the motion that takes the move the way the end of the move gives it to the
// span, so the span's own motion is only changed once the move is made.
#include "ObjectStore/PicFrame.h"

#include <memory>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/MotionObjectFrameData.h"
#include "ObjectStore/StagePlayer.h"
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
            } else {
                const auto t = MotionTimeOfFrame(static_cast<unsigned>(working - FrameNum()));
                double x = 0, y = 0, z = 0;
                moved->Get3DPosition(t, x, y, z);
                moved->SetPosition(t, x + dx, y + dy, z + dz);
            }
        }
    }
    // The copy is only read: the span keeps its own motion, so that what
    // the path shape's rebuild makes the span look at again (its in-between
    // records above all, kept while the span's motion is unchanged) still
    // sees the span's motion.
    CKestoAnimationCore* shown = moved ? moved.get() : motion;
    CMotionPathShape* path = GetMotionPathShape();
    if (path)
        path->showsMove = false;
    // 3D points are placed through the live stage: a player that has not
    // refreshed yet leaves the path as it is.
    bool built = true;
    if (shown->Has3DProperties())
        if (IStagePlayer* player = GetStagePlayer(); player && player->FirstRefreshPending())
            built = false;
    if (built)
        BuildMotionPathShape(shown, target, true);
    const unsigned frames = GetTotalMotionObjectFrames();
    for (unsigned u = 0; u < frames; ++u)
        if (CBetweenInfo* record = GetBetweenInfo(u, 0); record && !record->m_invalid)
            record->m_positionMarker = FramePositionMarkerOf(shown, target, u);
    if (moved && built)
        if ((path = GetMotionPathShape()) != nullptr)
            path->showsMove = true;
}
