// A keyframe span at its frames: at the keyframe it shows its content; at an
// in-between frame of a classic tween (or of a motion tween span with
// records) its key object is drawn, exported and hit-tested through the
// frame's in-between record; a shape tween shows its tween at the frame's
// ratio. While the key object draws or exports itself at an in-between
// frame, the record's blended filter list stands in for its own.
#include "ObjectStore/PicFrame.h"

#include <typeinfo>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"

namespace {

// The shape tween of the span for an in-between frame; null at the
// keyframe, for a one-frame span and without a next keyframe.
CPicMorphShape* TweenAt(CPicFrame* frame, int local)
{
    if (frame->GetSpanType() != CPicFrame::kShapeTween || local <= 0 || frame->GetDuration() <= 1)
        return nullptr;
    frame->BuildMorphShape();
    return frame->GetMorphShape();
}

void DrawTweenMovie(CPicFrame* frame, IMovieBuilder* builder, int local)
{
    CPicMorphShape* tween = nullptr;
    if (frame->GetDuration() > 1) {
        frame->BuildMorphShape();
        tween = frame->GetMorphShape();
    }
    if (!tween) {
        frame->CPicShape::DrawMovie(builder);
        return;
    }
    // From version 3 the tween is one object whose ratio changes over the
    // span; older players get a shape per in-between frame.
    if (builder->ContextVersion() > 2) {
        builder->DrawObject(tween, frame->MorphRatio(local), nullptr);
        return;
    }
    if (local <= 0) {
        frame->CPicShape::DrawMovie(builder);
        return;
    }
    auto* shape = new CPicShape(false);
    tween->BuildShape(&shape->shape, frame->MorphRatio(local));
    // The builder owns the shape (each frame's under its own key).
    builder->AddTempObj(shape, shape);
    shape->DrawMovie(builder);
}

// Gives the key object's effect instance the in-between record's filters
// (null: none) for the life of the guard; its effect bitmap is remade
// before and after, since it shows another filter list meanwhile.
class InBetweenFilters
{
public:
    InBetweenFilters(GraphicEffectInstance* effects, CBetweenInfo* record) : m_effects(effects)
    {
        if (!m_effects)
            return;
        m_effects->SetEffectBitmapDirty(true);
        if (record) {
            m_own = m_effects->SwapFilters(record->GetFilters());
            m_swapped = true;
        }
    }
    ~InBetweenFilters()
    {
        if (!m_effects)
            return;
        if (m_swapped)
            m_effects->SwapFilters(m_own);
        m_effects->SetEffectBitmapDirty(true);
    }
    InBetweenFilters(const InBetweenFilters&) = delete;
    InBetweenFilters& operator=(const InBetweenFilters&) = delete;

private:
    GraphicEffectInstance* m_effects;
    CObList* m_own = nullptr;
    bool m_swapped = false;
};

// A motion tween's colour effect stands in for the key object's own at
// every in-between frame, also where it is the identity (the object's own
// is the effect of the span's first frame).
bool TweenColourStandsIn(CPicFrame* frame)
{
    return frame->GetSpanType() == CPicFrame::kMotionSpan && frame->HasColorChanges();
}

} // namespace

bool CPicFrame::InBetween(int local, CBetweenInfo*& record)
{
    record = nullptr;
    const int type = GetSpanType();
    if (type == kClassicTween)
        CalcMotionBetween();
    else if (type == kMotionSpan && local > 0)
        CalcMotionObjectBetween(0, -1);
    if ((type != kClassicTween && type != kMotionSpan) || local <= 0 || m_tweenBroken)
        return false;
    record = GetBetweenInfo(static_cast<unsigned>(local), 0);
    // A motion tween span without a motion shows its keyframe.
    return type == kClassicTween || record != nullptr;
}

namespace {

// A motion tween span being edited on the stage shows its path over its
// content (thumbnails, instances of symbols, onion skins and playback do
// not edit the span).
void DrawEditedSpanMotionPath(CPicFrame* span, CDraw* draw)
{
    if (span->GetSpanType() == CPicFrame::kMotionSpan && draw->editableFrame == span)
        span->DrawMotionPath(draw);
}

} // namespace

CPicFrame::KeyPlacedInBetween::KeyPlacedInBetween(CPicFrame* span, CPicObj* key, const CBetweenInfo* record)
{
    ThreeDInstance* threeD = key ? key->GetThreeDInstance() : nullptr;
    if (!span || !record || !threeD || !span->InBetween3D(key, *record))
        return;
    m_key = key;
    m_threeD = threeD;
    m_matrix = threeD->Get2DMatrix();
    m_matrix3D = threeD->GetMatrix3DImpl();
    m_center3D = threeD->GetStoredCenter3D();
    m_center = key->GetStoredCenter();
    // The marks (the centre point and the 3D axes) stand at the
    // transformation point: a point of the key's own space, carried here
    // from the keyframe's placement to the in-between's.
    const std::optional<SPOINT3D> carried = PlaceKeyInBetween(key, threeD, *record, true);
    placed = true;
    if (carried) {
        // The centre point is drawn flat, in the parent's space: where the
        // stage shows the carried point (its flat place at or behind the
        // eye, where it has none on the stage).
        SPOINT shown{carried->x, carried->y};
        ThreeDInstance::LocateInFront(key->GetStagePlayer(), *carried, &shown);
        key->LendCenter(shown);
    }
}

std::optional<SPOINT3D> CPicFrame::PlaceKeyInBetween(CPicObj* key, ThreeDInstance* threeD,
                                                     const CBetweenInfo& between, bool with3D)
{
    const SPOINT centre = key->GetStoredCenter();
    SPOINT3D centre3D;
    threeD->GetCenter3D(centre3D, false);
    Matrix3D fromKey, toInBetween;
    threeD->GetAdjustedMatrix3DImpl(fromKey, true);
    MATRIX inside;
    const MATRIX own = threeD->Get2DMatrix();
    MatrixConcat(&own, &between.m_matrix, &inside);
    threeD->Set2DMatrix(inside);
    if (with3D)
        threeD->SetMatrix3DImpl(between.m_matrix3D, false);
    threeD->GetAdjustedMatrix3DImpl(toInBetween, true);
    if (!fromKey.invert())
        return std::nullopt;
    const auto carry = [&](const SPOINT3D& atKey) {
        SPOINT3D local, carried;
        Matrix3DApplyPoint(fromKey, atKey, local);
        Matrix3DApplyPoint(toInBetween, local, carried);
        return carried;
    };
    threeD->SetCenter3D(carry(centre3D), false);
    if (!key->HasCenter())
        return std::nullopt;
    return carry(SPOINT3D{centre.x, centre.y, 0});
}

void CPicFrame::ThenInBetween(Matrix3D& m, const MATRIX& after)
{
    const double a = after.a / 65536.0, b = after.b / 65536.0, c = after.c / 65536.0, d = after.d / 65536.0;
    // In homogeneous terms: the offset goes with each row's w, so that a
    // placement carrying perspective (w other than 1) is followed as well.
    for (int row : {0, 4, 8, 12}) {
        const double x = m.m[row], y = m.m[row + 1], w = m.m[row + 3];
        m.m[row] = static_cast<float>(a * x + c * y + after.tx * w);
        m.m[row + 1] = static_cast<float>(b * x + d * y + after.ty * w);
    }
}

CPicFrame::KeyPlacedInBetween::~KeyPlacedInBetween()
{
    if (!m_threeD)
        return;
    m_threeD->Set2DMatrix(m_matrix);
    m_threeD->SetMatrix3DImpl(m_matrix3D, false);
    m_threeD->SetCenter3D(m_center3D, false);
    m_key->LendCenter(m_center);
}

CPicFrame* CPicFrame::KeyPlacedAtPlayhead::SpanKeyedBy(CPicObj* key)
{
    CPicFrame* span = key ? key->GetFrameFromPicObj() : nullptr;
    return span && span->GetKeyObject() == key ? span : nullptr;
}

CBetweenInfo* CPicFrame::KeyPlacedAtPlayhead::RecordAtPlayhead(CPicFrame* span)
{
    CBetweenInfo* between = nullptr;
    if (span && !span->InBetween(span->GetPlayheadFrame() - span->FrameNum(), between))
        between = nullptr;
    return between;
}

CPicFrame::KeyPlacedAtPlayhead::KeyPlacedAtPlayhead(CPicObj* key)
    : m_span(SpanKeyedBy(key)), m_record(RecordAtPlayhead(m_span)), m_inside(m_span, key, m_record)
{
}

// Lent, the in-between's matrix is taken inside the projection: taken after
// it, it would move and scale the keyframe's projected picture instead,
// keeping its perspective.
CPicFrame::KeyTurnedInBetween::KeyTurnedInBetween(CPicObj* key, const CBetweenInfo* record)
{
    ThreeDInstance* threeD = key && record ? key->GetThreeDInstance() : nullptr;
    if (!threeD || !threeD->HasMatrix3DImpl())
        return;
    m_threeD = threeD;
    m_matrix3D = threeD->GetMatrix3DImpl();
    m_center3D = threeD->GetStoredCenter3D();
    Matrix3D lent = m_matrix3D;
    CPicFrame::ThenInBetween(lent, record->m_matrix);
    threeD->SetMatrix3DImpl(lent, false);
    placed = true;
}

CPicFrame::KeyTurnedInBetween::~KeyTurnedInBetween()
{
    if (!m_threeD)
        return;
    m_threeD->SetMatrix3DImpl(m_matrix3D, false);
    m_threeD->SetCenter3D(m_center3D, false);
}

namespace {

// Whether the key object draws nothing but its registration handle at the
// parent's frame `frame`: an instance whose symbol is missing, or shows its
// empty first frame. Nothing of it is projected, and the handle moves with
// the in-between's matrix. Only an instance placed in 3D is asked (the
// others are never lent a turned placement).
bool DrawsOnlyItsHandle(CPicObj* key, int frame)
{
    const ThreeDInstance* threeD = key->GetThreeDInstance();
    if (!key->IsPicSymbol() || !threeD || !threeD->HasMatrix3DImpl())
        return false;
    auto* instance = static_cast<CPicSymbol*>(key);
    return !instance->Symbol() ||
           (instance->CalcFrameNum(instance->CalcLocalFrameNum(frame)) == 0 && instance->FirstFrameEmpty());
}

} // namespace

void CPicFrame::Draw(CDraw* draw)
{
    CBetweenInfo* record = nullptr;
    const int local = draw->GetFrame() - FrameNum();
    if (GetSpanType() == kShapeTween) {
        // Without a tween (no next keyframe) the span shows its keyframe.
        if (CPicMorphShape* tween = m_tweenBroken ? nullptr : TweenAt(this, local))
            tween->Draw(draw, MorphRatio(local));
        else
            CPicShape::Draw(draw);
        return;
    }
    if (!InBetween(local, record)) {
        if (!DrawMissesClip(draw))
            DrawStatic(draw);
        DrawEditedSpanMotionPath(this, draw);
        return;
    }
    CPicObj* key = GetKeyObject();
    if (!key || local >= m_betweenCount)
        return;
    CDrawState state;
    draw->Save(&state);
    const ColorTransform savedColour = draw->colorTransform;
    GraphicEffectInstance* effects = key->GetGraphicEffect();
    InBetweenFilters filters(effects, record);
    bool colourOverride = false;
    // In 3D the key object draws with the in-between inside its placement
    // for this frame, as one placement: at a motion tween's, its own matrix
    // followed by the record's, then the record's 3D matrix; at a classic
    // tween's, its own placement followed by the record's matrix.
    const KeyPlacedInBetween inside(this, key, record);
    const bool turns = !inside.placed && GetSpanType() == kClassicTween && !DrawsOnlyItsHandle(key, draw->GetFrame());
    const CPicFrame::KeyTurnedInBetween turned(turns ? key : nullptr, record);
    // A tool's preview may hold the whole placement at this in-between.
    const ThreeDInstance* threeD = key->GetThreeDInstance();
    const bool previewHolds = threeD && threeD->PreviewHoldsInBetween();
    if (record) {
        if (!inside.placed && !turned.placed && !previewHolds)
            draw->Concat(&record->m_matrix);
        if (effects && draw->appliesColorEffects && (record->m_colorTransform.flags != 0 || TweenColourStandsIn(this))) {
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
    DrawEditedSpanMotionPath(this, draw);
}

namespace {

// Adds what a shape, oval or rectangle (with the same kinds inside) draws
// to `reach`: its stroke bounds and its children's, all in its parent's
// space. False for any other object, or one whose bounds are not settled.
bool AddPlainShapeReach(CPicObj* object, SRECT* reach)
{
    const std::type_info& kind = typeid(*object);
    if (kind != typeid(CPicShape) && kind != typeid(CPicOval) && kind != typeid(CPicRect))
        return false;
    auto* shape = static_cast<CPicShape*>(object);
    if (shape->GetEnvelope() || shape->GetGraphicEffect() || shape->GetThreeDInstance())
        return false;
    if (!shape->boundsValid)
        shape->CalculateCurrentBounds();
    if (!shape->boundsValid)
        return false;
    RectUnion(reach, &shape->strokeBounds, reach);
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        if (!AddPlainShapeReach(child, reach))
            return false;
    return true;
}

// Selection boxes and handles of the frame's objects reach this far beyond
// their bounds, in device pixels.
constexpr SCOORD kDecorationReach = 16;

} // namespace

bool CPicFrame::GetDrawReach(SRECT* reach)
{
    if (m_drawReachState == kReachUnknown) {
        SRECT r;
        RectSetEmpty(&r);
        bool known = !GetEnvelope() && !GetGraphicEffect() && !GetThreeDInstance();
        if (known && !boundsValid)
            CalculateCurrentBounds();
        known = known && boundsValid;
        if (known)
            RectUnion(&r, &strokeBounds, &r);
        for (CPicObj* child = GetFirstChild(); known && child; child = child->GetNext())
            known = AddPlainShapeReach(child, &r);
        m_drawReach = r;
        m_drawReachState = known ? kReachKnown : kReachUnbounded;
    }
    if (m_drawReachState != kReachKnown)
        return false;
    *reach = m_drawReach;
    return true;
}

namespace {

// Whether the shapes of an object with a known reach (its own and those
// of its children) all draw through the renderer alone.
bool KeptStylesOf(CPicObj* object)
{
    if (CPicShape* shape = object->GetCPicShapePtr())
        if (!ShapeTapeable(&shape->shape))
            return false;
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        if (!KeptStylesOf(child))
            return false;
    return true;
}

} // namespace

void CPicFrame::DrawStatic(CDraw* draw)
{
    // Kept only while nothing is pending and no selection shows in the
    // frame: it is not edited, or edited with nothing selected (the objects
    // inside it then draw as they do unedited).
    bool keep = !(GetStateBits() & (kSelfChanged | kChildrenChanged));
    if (!keep)
        m_drawTape.Drop();
    if (keep && draw->editableFrame == this && !(draw->drawFlags2 & CDraw::kNoSelectionMarks)) {
        keep = !ShapeHasSelection(&shape);
        for (CPicObj* child = GetFirstChild(); keep && child; child = child->GetNext())
            keep = !child->IsSelected();
    } else {
        for (CPicObj* edited = draw->editableFrame; keep && edited; edited = edited->GetParent())
            keep = edited != this;
    }
    keep = keep && (typeid(*draw) == typeid(CDrawBits) || typeid(*draw) == typeid(CDraw)) &&
           GetSpanType() == kStatic && !(draw->drawFlags2 & CDraw::kGroupOutput);
    SRECT reach;
    keep = keep && GetDrawReach(&reach);
    DrawEdgeStamp stamp;
    if (keep) {
        const DrawEdgeStamp own = ShapeEdgeStamp(&shape);
        stamp.words[0] = reinterpret_cast<uintptr_t>(draw->editableFrame);
        stamp.words[1] = reinterpret_cast<uintptr_t>(draw->excludedObject);
        stamp.words[2] = (uint64_t{draw->layerColor} << 32) | (uint64_t{draw->drawFlags2} << 8) |
                         (draw->shapeDrawFlag ? 1u : 0u) | (draw->suppressDecoration ? 2u : 0u);
        stamp.words[3] = own.words[0];
        stamp.words[4] = own.words[3];
        stamp.words[5] = own.words[4];
    }
    KeptDrawing kept(draw, keep ? &m_drawTape : nullptr, stamp);
    if (kept.Replayed())
        return;
    if (keep && KeptStylesOf(this))
        kept.Tape();
    CPicShape::Draw(draw);
    kept.Finish();
}

bool CPicFrame::DrawMissesClip(CDraw* draw)
{
    if (GetSpanType() != kStatic || (draw->drawFlags2 & (CDraw::kDrawEverything | CDraw::kGroupOutput)))
        return false;
    // Inside a blend layer every object opens its own, drawn or not.
    if (draw->renderer && draw->renderer->blend.count > 0)
        return false;
    // A pending change may not have reached the frame yet.
    if (GetStateBits() & (kSelfChanged | kChildrenChanged))
        return false;
    SRECT reach;
    if (!GetDrawReach(&reach))
        return false;
    if (RectIsEmpty(&reach))
        return true;
    RectInset(-MatrixTransformThickness(&draw->invViewMatrix, kDecorationReach), &reach);
    return !RectTestIntersect(&reach, &draw->clipRect);
}

bool CPicFrame::HitTest(CPicHitTest* probe)
{
    CBetweenInfo* record = nullptr;
    const int local = probe->frame - FrameNum();
    if (GetSpanType() == kShapeTween) {
        if (local <= 0)
            return CPicShape::HitTest(probe);
        // A span without a tween has nothing at its in-between frames.
        CPicMorphShape* tween = TweenAt(this, local);
        return tween && tween->HitTest(probe, MorphRatio(local));
    }
    if (!InBetween(local, record))
        return CPicShape::HitTest(probe);
    CPicObj* key = GetKeyObject();
    if (!key || local >= m_betweenCount)
        return false;
    CPicHitTest mapped = *probe;
    if (!record)
        return key->HitTest(&mapped);
    // A motion tween span in 3D lends a key other than a clip (a clip lends
    // itself its in-between's placement) the in-between's placement, as it
    // draws it, and the key is hit there.
    if (GetSpanType() == kMotionSpan && !key->IsPicSymbol()) {
        const KeyPlacedInBetween inside(this, key, record);
        if (inside.placed)
            return key->HitTest(&mapped);
    }
    mapped.InverseTransform(&record->m_matrix);
    // A flat key stands where the in-between's matrix moves it, and so does
    // what is placed in 3D inside it. A key placed in 3D is lent its
    // in-between's placement by its own test.
    const MATRIX through = key->HasMatrix3D() ? MATRIX{fixed1, 0, 0, fixed1, 0, 0} : record->m_matrix;
    const HitsPlacedThrough placed(through);
    return key->HitTest(&mapped);
}

int CPicFrame::PathCompare(PATH* path, int frame, bool flag)
{
    const int type = GetSpanType();
    const int local = frame - FrameNum();
    if ((type == kClassicTween || type == kMotionSpan) && local > 0) {
        if (type == kClassicTween)
            CalcMotionBetween();
        else
            CalcMotionObjectBetween(0, -1);
        CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(local), 0);
        CPicObj* key = GetKeyObject();
        // A motion tween span shows its keyframe until its motion gives
        // records.
        if (key && (record || type == kClassicTween)) {
            // A key placed in 3D at a classic tween's in-between is compared
            // where the live stage projects it (its 3D placement followed by
            // the in-between's matrix). Where it is compared flat (without a
            // live stage, or in a document without 3D) or shows only its
            // handle, the path goes through the in-between's inverse.
            const bool projected = type == kClassicTween && key->GetStagePlayer() && key->Has3DInside(true, false) &&
                                   !DrawsOnlyItsHandle(key, frame);
            const CPicFrame::KeyTurnedInBetween turned(projected ? key : nullptr, record);
            // A motion tween span in 3D lends its key the in-between's
            // placement, as it draws it.
            const KeyPlacedInBetween inside(type == kMotionSpan ? this : nullptr, key, record);
            MATRIX inverse;
            if (!record || turned.placed || inside.placed || !MatrixInvert(&record->m_matrix, &inverse))
                return key->PathCompare(path, frame, flag);
            PATH mapped;
            PathInit(&mapped);
            PathCopy(path, &mapped);
            PathTransform(&mapped, &inverse);
            const MATRIX through = key->HasMatrix3D() ? MATRIX{fixed1, 0, 0, fixed1, 0, 0} : record->m_matrix;
            const HitsPlacedThrough placed(through);
            const int answer = key->PathCompare(&mapped, frame, flag);
            PathFree(&mapped);
            return answer;
        }
    }
    if (type == kShapeTween && !m_tweenBroken)
        if (CPicMorphShape* tween = TweenAt(this, local))
            return tween->PathCompare(path, MorphRatio(local));
    return CPicShape::PathCompare(path, frame, flag);
}

void CPicFrame::Snap(SnapRecord* record)
{
    const int local = record->frame - FrameNum();
    if (GetSpanType() == kShapeTween) {
        CPicMorphShape* tween = m_tweenBroken ? nullptr : TweenAt(this, local);
        if (!tween) {
            CPicShape::Snap(record);
            return;
        }
        SHAPE shape;
        if (ShapeInit(&shape, nullptr) == 0) {
            tween->BuildShape(&shape, MorphRatio(local));
            record->SnapToShape(&shape);
        }
        ShapeFree(&shape);
        return;
    }
    CBetweenInfo* between = nullptr;
    if (!InBetween(local, between)) {
        CPicShape::Snap(record);
        return;
    }
    CPicObj* key = GetKeyObject();
    if (!key || local >= m_betweenCount)
        return;
    // A key placed in 3D snaps where it is projected at the in-between, as
    // it is compared with a selection path there: at a classic tween's,
    // its 3D placement followed by the in-between's matrix; at a motion
    // tween span's in 3D, the span's placement for the frame.
    const bool projected = GetSpanType() == kClassicTween && key->GetStagePlayer() && key->Has3DInside(true, false) &&
                           !DrawsOnlyItsHandle(key, record->frame);
    const CPicFrame::KeyTurnedInBetween turned(projected ? key : nullptr, between);
    const KeyPlacedInBetween inside(GetSpanType() == kMotionSpan ? this : nullptr, key, between);
    MATRIX saved;
    record->Save(&saved);
    if (between && !turned.placed && !inside.placed)
        record->Concat(&between->m_matrix);
    key->Snap(record);
    record->Restore(&saved);
}

namespace {

// A motion span in 3D keeps its target's placement in the target's 3D
// matrix (the flat matrix keeps only scale and skew about the
// transformation point); the movie's flat placements take that matrix's
// flat part, the in-between's at an in-between frame. False when the span
// is not in 3D.
bool Flat3DPlacement(CPicFrame* span, CPicObj* key, const CBetweenInfo* record, MATRIX& out)
{
    KestoMotion::CKestoAnimationCore* motion = span->GetAnimationCore();
    if (!key || !motion || !motion->Has3DProperties() || !key->GetThreeDInstance())
        return false;
    Matrix3D m;
    if (record)
        m = record->m_matrix3D;
    else
        key->GetAdjustedMatrix3D(&m, true);
    if (m.isIdentity())
        return false;
    out = Flat3DMatrix(m);
    return true;
}

} // namespace

bool CPicFrame::InBetween3D(CPicObj* key, const CBetweenInfo& record)
{
    MATRIX unused;
    return GetSpanType() == kMotionSpan && Flat3DPlacement(this, key, &record, unused);
}

void CPicFrame::DrawMovie(IMovieBuilder* builder)
{
    const int type = GetSpanType();
    if (type != kClassicTween && type != kShapeTween && type != kMotionSpan)
        m_tweenBroken = false;
    builder->AddFrameScript(this);

    // The body of a clip exported as a bitmap is its bitmap object, placed
    // relative to the clip (unless the clip is placed in 3D for a player
    // that places it so).
    if (CPicObj* owner = builder->GetExportAsBitmapOwnerClip()) {
        GraphicEffectInstance* ownerEffects = owner->GetGraphicEffect();
        CPicBitmap* bitmap = ownerEffects && ownerEffects->ExportsAsBitmap() ? ownerEffects->GetBitmapObject() : nullptr;
        if (bitmap) {
            const MATRIX saved = bitmap->matrix;
            if (!owner->HasMatrix3D() || builder->ContextVersion() <= 9 || builder->ContextActionScriptVersion() <= 2) {
                MATRIX clip;
                owner->GetMatrix(&clip);
                MATRIX back;
                MatrixIdentity(&back);
                back.tx = -clip.tx;
                back.ty = -clip.ty;
                MatrixConcat(&saved, &back, &bitmap->matrix);
            }
            bitmap->DrawMovie(builder);
            bitmap->matrix = saved;
            return;
        }
    }

    // The builder keeps the timeline's frame number: the objects of the
    // span make it local themselves (CalcLocalFrameNum).
    CBetweenInfo* record = nullptr;
    const int local = builder->FrameNum() - FrameNum();
    if (type == kShapeTween) {
        DrawTweenMovie(this, builder, local);
        return;
    }
    if (!InBetween(local, record)) {
        MATRIX placed;
        if (type == kMotionSpan && local == 0 && Flat3DPlacement(this, GetKeyObject(), nullptr, placed)) {
            const MATRIX saved = builder->Mat();
            builder->Concat(&placed);
            CPicShape::DrawMovie(builder);
            builder->SetMat(saved);
            return;
        }
        CPicShape::DrawMovie(builder);
        return;
    }
    CPicObj* key = GetKeyObject();
    if (!key || local >= m_betweenCount)
        return;
    const MATRIX savedMatrix = builder->Mat();
    const ColorTransform savedColour = builder->CXform();
    if (MATRIX placed; type == kMotionSpan && record && Flat3DPlacement(this, key, record, placed))
        builder->Concat(&placed);
    GraphicEffectInstance* effects = key->GetGraphicEffect();
    InBetweenFilters filters(effects, record);
    bool colourOverride = false;
    if (record) {
        builder->Concat(&record->m_matrix);
        // The record's colour is the key object's colour at this frame: it
        // stands in for the object's own while the object exports itself.
        if (effects && (record->m_colorTransform.flags != 0 || TweenColourStandsIn(this))) {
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

