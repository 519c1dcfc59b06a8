// What the live stage's selection tests measure of two drawings of a view:
// both drawings at once, the feedback selecting adds to each and how much
// of it the other lacks, and where the document's perspective shows a box
// placed in 3D, worked out by hand.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace livestagetest {

// Views on the stage, with selections only of the kinds the stage shows as
// the renderer does; the stage's settings as they were afterwards.
struct SelectionsOnStage {
    SelectionsOnStage()
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        views = CStagePlayer::ViewsOnStage();
        selections = CStagePlayer::SelectionsOnStage();
        CStagePlayer::SetViewsOnStage(true);
        CStagePlayer::SetSelectionsOnStage(false);
    }
    ~SelectionsOnStage()
    {
        CStagePlayer::SetViewsOnStage(views);
        CStagePlayer::SetSelectionsOnStage(selections);
    }
    SelectionsOnStage(const SelectionsOnStage&) = delete;
    SelectionsOnStage& operator=(const SelectionsOnStage&) = delete;
    bool views, selections;
};

// The key object of the first span on the layer named `name`.
inline CPicObj* KeyOn(CPicPage* page, const char* name, CPicFrame** span)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->GetName().ToUtf8() != name)
            continue;
        *span = layer->FindFrame(0);
        return *span ? (*span)->GetKeyObject() : nullptr;
    }
    return nullptr;
}

// Only the layer named `name` shown (none, for "").
inline void ShowOnly(CPicPage* page, const char* name)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            layer->SetHidden(layer->GetName().ToUtf8() != name, false);
}

// The view drawn through the stage into `staged` and by the renderer into
// `drawn`; answers the share of outliers.
template <class View>
double DrawBothWaysInto(View& view, CBitBuffer& staged, CBitBuffer& drawn)
{
    const double outliers = DrawBothWays(view, staged);
    Copy(view.Bits(), drawn);
    return outliers;
}

// How many pixels one drawing inks (any channel below 250) with nothing
// inked by the other within a pixel of them.
inline long InkedApart(CBitBuffer& a, CBitBuffer& b)
{
    auto inked = [](CBitBuffer& bits, int32_t x, int32_t y) {
        const uint32_t p = bits.Row(y)[x];
        return (p & 0xFF) < 250 || ((p >> 8) & 0xFF) < 250 || ((p >> 16) & 0xFF) < 250;
    };
    long apart = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y))
                continue;
            bool near = false;
            for (int32_t v = std::max(0, y - 1); !near && v <= std::min(b.height() - 1, y + 1); ++v)
                for (int32_t u = std::max(0, x - 1); !near && u <= std::min(b.width() - 1, x + 1); ++u)
                    near = inked(b, u, v);
            apart += !near;
        }
    return apart;
}

// How many of the pixels marked in `where` of drawing `a` differ from the
// same pixel of `b` (by more than 2 in a channel): a handle or a box
// missing, or drawn elsewhere, in `b`, if only a pixel away (a placement
// between device pixels rounded the other way).
inline long Unmatched(CBitBuffer& a, CBitBuffer& b, const std::vector<bool>& where)
{
    long misses = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x) {
            if (!where[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) + static_cast<std::size_t>(x)])
                continue;
            const auto* p = reinterpret_cast<const uint8_t*>(a.Row(y)) + x * 4;
            const auto* q = reinterpret_cast<const uint8_t*>(b.Row(y)) + x * 4;
            bool same = true;
            for (int c = 0; c < 4; ++c)
                same = same && std::abs(int{p[c]} - int{q[c]}) <= 2;
            misses += !same;
        }
    return misses;
}

// What selecting changed in either drawing: the pixels of the feedback the
// renderer draws (`drawn`, against its drawing `plainDrawn` with nothing
// selected) and the stage shows (`staged`, against `plainStaged`), and how
// many of each are not found in the other drawing.
struct FeedbackPixels {
    long drawn = 0, shown = 0, missing = 0, extra = 0;
};

inline FeedbackPixels CompareFeedback(CBitBuffer& drawn, CBitBuffer& staged, CBitBuffer& plainDrawn,
                                      CBitBuffer& plainStaged)
{
    const std::vector<bool> drawnFeedback = Differences(drawn, plainDrawn);
    const std::vector<bool> stagedFeedback = Differences(staged, plainStaged);
    FeedbackPixels f;
    f.drawn = std::count(drawnFeedback.begin(), drawnFeedback.end(), true);
    f.shown = std::count(stagedFeedback.begin(), stagedFeedback.end(), true);
    f.missing = Unmatched(drawn, staged, drawnFeedback);
    f.extra = Unmatched(staged, drawn, stagedFeedback);
    return f;
}

// What places a clip, the key object of `span`, at the in-between `frame`
// of a motion tween in 3D: its symbol's contents (twips), its own matrix
// after the frame's record's, and the record's 3D matrix.
struct InBetweenIn3D {
    SRECT contents{};
    MATRIX flat{};
    const Matrix3D* m = nullptr;
};

// The blue pixels of `a` (blue above red by more than 60, as Motion's box
// and not its red motion path) that differ from `b`: how many, and the box
// (view pixels, the maxima one past the last) round them; xmin > xmax when
// none.
struct BlueInk {
    long pixels = 0;
    int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
};

inline BlueInk BlueOver(CBitBuffer& a, CBitBuffer& b)
{
    const std::vector<bool> off = Differences(a, b);
    BlueInk ink;
    for (int32_t y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(a.Row(y));
        for (int32_t x = 0; x < a.width(); ++x) {
            const bool differs =
                off[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) + static_cast<std::size_t>(x)];
            if (!differs || int{p[x * 4]} <= int{p[x * 4 + 2]} + 60) {
                continue;
            }
            ++ink.pixels;
            ink.xmin = std::min(ink.xmin, x), ink.xmax = std::max(ink.xmax, x + 1);
            ink.ymin = std::min(ink.ymin, y), ink.ymax = std::max(ink.ymax, y + 1);
        }
    }
    return ink;
}

// Whether `object`'s own 3D matrix is `m`, to the bit.
inline bool Has3DMatrix(CPicObj* object, const Matrix3D& m)
{
    Matrix3D own;
    object->GetMatrix3D(&own);
    return std::equal(std::begin(own.m), std::end(own.m), std::begin(m.m));
}

// What `clip`'s symbol holds at its first frame (twips, the clip's own
// space).
inline SRECT ContentsOf(CPicSymbol* clip)
{
    CPicBounds contents;
    contents.m_windowFirst = contents.m_windowLast = 0;
    clip->Symbol()->GetBounds(&contents, true, true);
    return contents.m_rect;
}

// The span's motion tween made 3D and turned `x`, `y` and `z` degrees
// towards its end; false where the turn is refused.
inline bool TurnedIn3D(CPicFrame* span, double x, double y, double z)
{
    span->ConvertMotionObject2Dto3D(false);
    const bool turned = span->GetAnimationCore()->Set3DRotation(span->MotionTimeOfFrame(9), x, y, z);
    span->RecalculateMotionObjectFrames(true);
    return turned;
}

// False where `frame` is no in-between in 3D of the span.
inline bool PlacedInBetweenIn3D(CPicFrame* span, CPicSymbol* clip, int frame, InBetweenIn3D& at)
{
    CBetweenInfo* record = nullptr;
    if (!span->InBetween(frame - span->FrameNum(), record) || !record || !span->InBetween3D(clip, *record))
        return false;
    at.contents = ContentsOf(clip);
    MATRIX own;
    clip->GetMatrix(&own);
    MatrixConcat(&own, &record->m_matrix, &at.flat);
    at.m = &record->m_matrix3D;
    return true;
}

// Where the perspective of view angle `angle` (degrees) and vanishing point
// `vanish` (twips) shows the symbol's contents `local` (twips) placed by
// the 2D matrix `flat` and then the 3D matrix `m` (twips): each corner
// moved towards the vanishing point by focal / (focal + depth), the focal
// length making the field of view span the stage's width; the box round
// the four into `box` (xmin, xmax, ymin, ymax, twips).
inline void ProjectedByHand(CSketchDoc& doc, double angle, SPOINT vanish, const SRECT& local, const MATRIX& flat,
                            const Matrix3D& m, double box[4])
{
    const double width = (doc.PaperBounds().xmax - doc.PaperBounds().xmin) / 20.0;
    const double focal = width / 2 / std::tan(angle * M_PI / 360);
    const double vx = vanish.x / 20.0, vy = vanish.y / 20.0;
    box[0] = box[2] = 1e300, box[1] = box[3] = -1e300;
    for (const SPOINT c : {SPOINT{local.xmin, local.ymin}, SPOINT{local.xmax, local.ymin},
                           SPOINT{local.xmax, local.ymax}, SPOINT{local.xmin, local.ymax}}) {
        const double fx = c.x * (flat.a / 65536.0) + c.y * (flat.c / 65536.0) + flat.tx;
        const double fy = c.x * (flat.b / 65536.0) + c.y * (flat.d / 65536.0) + flat.ty;
        const double X = (fx * m.m[0] + fy * m.m[4] + m.m[12]) / 20;
        const double Y = (fx * m.m[1] + fy * m.m[5] + m.m[13]) / 20;
        const double Z = (fx * m.m[2] + fy * m.m[6] + m.m[14]) / 20;
        const double s = focal / (focal + Z);
        const double sx = (vx + (X - vx) * s) * 20, sy = (vy + (Y - vy) * s) * 20;
        box[0] = std::min(box[0], sx), box[1] = std::max(box[1], sx);
        box[2] = std::min(box[2], sy), box[3] = std::max(box[3], sy);
    }
}

// The same through the document's own perspective, rounded to twips.
inline SRECT ProjectedByHand(CSketchDoc& doc, const SRECT& local, const MATRIX& flat, const Matrix3D& m)
{
    double box[4];
    ProjectedByHand(doc, doc.GetViewAngle3D(), doc.GetVanishingPoint(), local, flat, m, box);
    return SRECT{static_cast<SCOORD>(std::lround(box[0])), static_cast<SCOORD>(std::lround(box[1])),
                 static_cast<SCOORD>(std::lround(box[2])), static_cast<SCOORD>(std::lround(box[3]))};
}

// `m` followed by the flat matrix `after` in the parent's space (twips).
inline Matrix3D FollowedBy(const Matrix3D& m, const MATRIX& after)
{
    Matrix3D out = m;
    for (int column = 0; column < 16; column += 4) {
        const double x = m.m[column], y = m.m[column + 1], w = m.m[column + 3];
        out.m[column] = static_cast<float>(after.a / 65536.0 * x + after.c / 65536.0 * y + after.tx * w);
        out.m[column + 1] = static_cast<float>(after.b / 65536.0 * x + after.d / 65536.0 * y + after.ty * w);
    }
    return out;
}

// `object` placed by the 3D matrix `m` (its centres marked first, with
// `markCentre`), the stage told.
inline void PlaceIn3D(CPicObj* object, const Matrix3D& m, bool markCentre = false)
{
    object->SetMatrix3D(m, markCentre);
    if (CDocumentModel* model = object->OwnerModel()) {
        model->GetStagePlayerManager().CacheUpdateTransform(object);
        model->GetStagePlayerManager().CacheChangedObjects(object, true);
    }
}

// Tween's ball at a keyframe made a movie clip and placed in 3D: turned
// `rx`, `ry` and `rz` degrees about the middle of its frame, then moved
// `move` (twips) in x, y and depth.
inline void TurnedClipAtKeyframe(CPicObj* key, double rx, double ry, double rz,
                                 const SPOINT3D& move = SPOINT3D{0, 0, 0})
{
    // (Tween's ball is placed as a graphic; a movie clip is what is placed
    // in 3D.)
    ASSERT_TRUE(key && key->IsPicSymbol());
    static_cast<CPicSymbol*>(key)->SetBehavior(2);
    SRECT r;
    key->GetFrame(&r, kLastFrame);
    SPOINT middle;
    RectGetPoint(&r, 8, &middle);
    Matrix3D turn;
    InitialMatrix3D(turn, move.x, move.y, move.z, rx, ry, rz, SPOINT3D{middle.x, middle.y, 0});
    PlaceIn3D(key, turn, true);
}

// Tween's classic tween of its ball on `page`: its span, the key objects
// at its first and its end keyframe (frame 20), the end moved `lower`
// twips down; false, with nothing moved, when the page has no such tween.
inline bool BallTweenEndLowered(CPicPage* page, SCOORD lower, CPicFrame*& span, CPicObj*& clip, CPicObj*& endKey)
{
    clip = KeyOn(page, "Ball", &span);
    CPicFrame* end = span ? span->Layer()->FindFrame(20) : nullptr;
    endKey = end ? end->GetKeyObject() : nullptr;
    if (!clip || !endKey || span->GetSpanType() != CPicFrame::kClassicTween) {
        return false;
    }
    MATRIX m;
    endKey->GetMatrix(&m);
    m.ty += lower;
    endKey->SetMatrix(&m);
    return true;
}

// The in-betweens of the classic tween `span` worked out again, the stage
// told.
inline void Retween(CPicFrame* span)
{
    span->InvalidateBetween();
    span->CalcMotionBetween();
    CPicObj* key = span->GetKeyObject();
    if (CDocumentModel* model = key ? key->OwnerModel() : nullptr) {
        model->GetStagePlayerManager().CacheChangedObjects(span, true);
    }
}

} // namespace livestagetest
