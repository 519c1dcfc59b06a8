// Classic tween in-betweening: the span's key object moves from its
// placement on the first frame towards that of the next keyframe's key
// object, along a straight line or a motion guide, with scale, rotation,
// skew, colour effect and filters eased over the span.
#include "ObjectStore/ClassicTween.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/GraphicEffectList.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/GraphicEffectObjects.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "mivrel/Collections.h"
#include "playerengine/PathPreciseMover.h"

namespace {

constexpr int64_t kFullTurn = 0x1680000;  // 360 degrees
constexpr int64_t kHalfTurn = 0xB40000;   // 180 degrees

// Lengths are summed in 64 bits and squeezed into 0..INT32_MAX here, so a very long path saturates
// instead of wrapping to a negative value, which TracePath's callers would read as failure.
int32_t ClampLength(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

// (x * y + 0x8000) >> 16 with a 64-bit angle.
int64_t FixedMul64(int64_t x, SFIXED y)
{
    return (x * y + 0x8000) >> 16;
}

// An angle reduced to one turn, for the trigonometric functions.
SFIXED ReduceAngle(int64_t angle)
{
    // The remainder keeps the sign, so -450 degrees becomes -90. Angles are carried in 64 bits
    // until this point because 16.16 degrees in 32 bits overflow after about 91 turns.
    return static_cast<SFIXED>(angle % kFullTurn);
}

// The part of a curve between two parameters, in the curve's direction.
CURVE CurvePiece(const CURVE& curve, SFIXED from, SFIXED to)
{
    // The order of from and to does not matter: the piece always runs the way the curve does, and
    // BuildPath reverses it when the end lies before the start.
    const SFIXED lo = std::min(from, to), hi = std::max(from, to);
    CURVE first, second, piece = curve;
    if (hi < fixed1) {
        CurveDivide(&curve, hi, &first, &second);
        piece = first;
    }
    if (lo > 0 && hi > 0) {
        // The tail is already cut off at hi, so lo has to be rescaled to the shortened curve. For
        // 0.25 to 0.5, the first cut leaves the first half and the second cut falls at 0.25 / 0.5
        // = 0.5 of it.
        CurveDivide(&piece, FixedDiv(lo, hi), &first, &second);
        piece = second;
    }
    return piece;
}

// The other half-edges leaving the vertex where `arriving` (the arriving
// edge's half that starts at the vertex) sits, in ring order after it.
std::vector<SHAPE_EDGE_HALF*> RingAfter(SHAPE_EDGE_HALF* arriving)
{
    std::vector<SHAPE_EDGE_HALF*> out;
    SHAPE_VERTEX* vertex = arriving->vertex;
    if (!vertex)
        return out;
    std::vector<SHAPE_EDGE_HALF*> ring;
    // The list normally ends at null; the cap stops the loop if the links ever form a cycle.
    for (SHAPE_EDGE_HALF* h = vertex->halves; h && ring.size() < 100000; h = h->next)
        ring.push_back(h);
    const auto at = std::find(ring.begin(), ring.end(), arriving);
    if (at == ring.end())
        return out;
    // The ring is rotated to start just after the arriving half, which is itself left out: for A B
    // C D with C arriving, the result is D A B. TracePath keeps the first of equally good edges,
    // so this order decides ties.
    for (auto it = at + 1; it != ring.end(); ++it)
        out.push_back(*it);
    for (auto it = ring.begin(); it != at; ++it)
        out.push_back(*it);
    return out;
}

// The ColorTransform terms in a fixed order.
int16_t* Term(ColorTransform& c, int i)
{
    // Returns a pointer so the same index can read both end transforms and write the record. The
    // index must be 0 to 7; it is not checked.
    int16_t* terms[8] = {&c.aa, &c.ab, &c.ra, &c.rb, &c.ga, &c.gb, &c.ba, &c.bb};
    return terms[i];
}

} // namespace

std::vector<CURVE> CurvesOf(PATH* path)
{
    std::vector<CURVE> curves;
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c))
        curves.push_back(c);
    return curves;
}

// ---------------------------------------------------------------------------
// Ease and rotation rules

SFIXED ClassicTweenEaseFactor(int acceleration)
{
    const int magnitude = acceleration < 0 ? -acceleration : acceleration;
    // Doubling before the division and halving after it rounds to nearest in 16.16. An
    // acceleration of 50 gives 65536, then 32768, which is 0.5; 100 gives exactly 1.0. The sign is
    // put back afterwards so both directions round alike.
    const int d = (magnitude * 131072 / 100 + 1) >> 1;
    return acceleration < 0 ? -d : d;
}

SFIXED ClassicTweenSimpleEase(int frame, int frames, SFIXED factor)
{
    if (frames <= 0)
        return 0;
    const SFIXED h = static_cast<SFIXED>((static_cast<int64_t>(frame) * 131072 / frames + 1) >> 1);
    // Blends h squared with h by the factor. At frame 5 of 10 with factor 0.5, h is 0.5 and the
    // result is 0.25 * 0.5 + 0.5 * 0.5 = 0.375, so a positive factor starts slowly. A negative one
    // starts fast, and 0 is linear.
    return FixedMul(FixedMul(h, h), factor) + FixedMul(h, fixed1 - factor);
}

int64_t ClassicTweenRotationDelta(int64_t delta, int direction, int turns)
{
    // Directions 1 and 2 force the sign of the turn and then add whole turns: -90 degrees with
    // direction 1 and one turn becomes 270 + 360 = 630. Any other direction takes the shorter way
    // and ignores turns, so 270 becomes -90, while exactly 180 stays as it is.
    switch (direction) {
    case 1:
        if (delta < 0)
            delta += kFullTurn;
        return delta + static_cast<int64_t>(turns) * kFullTurn;
    case 2:
        if (delta > 0)
            delta -= kFullTurn;
        return delta - static_cast<int64_t>(turns) * kFullTurn;
    default:
        if (delta > kHalfTurn)
            return delta - kFullTurn;
        if (delta < -kHalfTurn)
            return delta + kFullTurn;
        return delta;
    }
}

// ---------------------------------------------------------------------------
// The motion guide path

void MotionPath::MakeStraight()
{
    PathFree(&path);
    CURVE line;
    CurveSetLine(&startPoint, &endPoint, &line);
    PathAddCurve(&path, &line, 0);
    length = CurveLength(&line);
}

// Returns true when the path follows the guide and false when it fell back to the straight line.
// Either way path and length describe the same route afterwards. startPoint and endPoint must be
// set first, in the units of the guide shape.
bool MotionPath::BuildPath()
{
    if (guideShape) {
        ShapeBuildContours(guideShape);
        SPOINT near;
        startEdge = ShapeNearestEdge(guideShape, &startPoint, kGuideSearchRadius, nullptr, &near);
        endEdge = ShapeNearestEdge(guideShape, &endPoint, kGuideSearchRadius, nullptr, &near);
        if (startEdge && endEdge) {
            // One shared edge needs its own case: TracePath treats it as the start edge, never
            // reaches the end test, and would fail on coming round to it again.
            if (startEdge == endEdge) {
                const SFIXED t0 = CurveNearestPoint(&startEdge->curve, &startPoint, kGuideSearchRadius, nullptr);
                const SFIXED t1 = CurveNearestPoint(&startEdge->curve, &endPoint, kGuideSearchRadius, nullptr);
                if (t0 >= 0 && t1 >= 0) {
                    CURVE piece = CurvePiece(startEdge->curve, t0, t1);
                    if (t1 < t0)
                        CurveReverse(&piece);
                    PathFree(&path);
                    PathAddCurve(&path, &piece, 0);
                    length = CurveLength(&piece);
                    return true;
                }
            } else {
                // Both ways round are first only measured, then the shorter is traced again to
                // fill path. With lengths 3000 and 5000 direction 0 wins; with equal lengths
                // direction 1 does. A failed trace is negative and leaves the choice to the other
                // direction.
                const int a = TracePath(0, nullptr);
                const int b = TracePath(1, nullptr);
                if (a > 0 && (b < 0 || a < b) && TracePath(0, &path) == 0) {
                    length = a;
                    return true;
                }
                if (b > 0 && TracePath(1, &path) == 0) {
                    length = b;
                    return true;
                }
            }
        }
    }
    MakeStraight();
    return false;
}

// Walks the guide from the start edge to the end edge, leaving the start edge by one half or the
// other. With a null out it returns the length; otherwise it fills out and returns 0. It returns
// -1 when the end cannot be reached.
int MotionPath::TracePath(int direction, PATH* out)
{
    if (!startEdge || !endEdge)
        return -1;
    // A fresh stamp makes the visit marks of earlier traces stale without clearing them, so the
    // measuring and filling runs do not disturb each other.
    const int32_t stamp = ++shapeTime;
    SHAPE_EDGE_HALF* half = &startEdge->half[direction ? 1 : 0];
    int64_t total = 0;
    auto append = [&](const CURVE& c) {
        if (out)
            PathAddCurve(out, &c, 0);
        else
            total += CurveLength(&c);
    };
    CURVE c;
    for (;;) {
        SHAPE_EDGE* edge = HalfEdge(half);
        // Both halves are marked, so an edge is walked once at most, in either direction. This is
        // what ends the walk on a closed guide or at a dead end.
        if (edge->half[0].visit == stamp || edge->half[1].visit == stamp)
            return -1;
        edge->half[0].visit = stamp;
        edge->half[1].visit = stamp;
        HalfDirectedCurve(half, &c);
        if (edge == startEdge) {
            const SFIXED t = CurveNearestPoint(&c, &startPoint, kGuideSearchRadius, nullptr);
            if (t < 0)
                return -1;
            // The curve runs in walking direction, so the part after the start point is the part
            // ahead. The output is emptied only here, once the start point has been found on the
            // edge.
            CURVE before, after;
            CurveDivide(&c, t, &before, &after);
            if (out)
                PathFree(out);
            append(after);
        } else if (edge == endEdge) {
            break;
        } else {
            append(c);
        }
        // On to the vertex at the end of the half-edge.
        SHAPE_EDGE_HALF* arriving = HalfPartner(half);
        const std::vector<SHAPE_EDGE_HALF*> others = RingAfter(arriving);
        // Must come before the size test: RingAfter also returns an empty list when there is no
        // vertex, which would otherwise pass for a dead end.
        if (!arriving->vertex)
            return -1;
        if (others.size() <= 1) {
            // Two edges: the other one; a dead end: the arriving edge again,
            // which the next round refuses.
            half = others.empty() ? arriving : others.front();
            continue;
        }
        // Three or more: the edge that turns least.
        const SPOINT vertex = arriving->vertex->pt;
        const SFIXED e = PointAngle(&vertex, &edge->curve.control);
        SHAPE_EDGE_HALF* best = nullptr;
        int64_t bestScore = 0;
        for (SHAPE_EDGE_HALF* h : others) {
            const SPOINT control = HalfEdge(h)->curve.control;
            // The points are passed in the opposite order to those for e, so an edge that carries
            // straight on scores 0. The difference is then folded to at most half a turn: angles
            // of 350 and 10 degrees differ by 340, which counts as 20.
            int64_t g = std::llabs(static_cast<int64_t>(e) - PointAngle(&control, &vertex));
            g %= kFullTurn;
            if (g > kHalfTurn)
                g = kFullTurn - g;
            if (!best || g < bestScore) {
                best = h;
                bestScore = g;
            }
        }
        half = best;
    }
    // The loop was left with c still holding the directed curve of the end edge, of which only the
    // part up to the end point belongs to the path.
    const SFIXED t = CurveNearestPoint(&c, &endPoint, kGuideSearchRadius, nullptr);
    if (t < 0)
        return -1;
    CURVE before, after;
    CurveDivide(&c, t, &before, &after);
    append(before);
    return out ? 0 : ClampLength(total);
}

// ---------------------------------------------------------------------------
// The keyframe's content

bool CPicFrame::CanMotionTween()
{
    int instances = 0;
    CPicObj* last = nullptr;
    bool noLooseShape = !HasShapeEdges();
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
        if (child->IsPicSymbol() || child->IsPicASObj()) {
            ++instances;
            last = child;
        }
        if (noLooseShape && child->IsFloater() && child->IsKindOf(RUNTIME_CLASS(CPicShape)))
            noLooseShape = !static_cast<CPicShape*>(child)->HasShapeEdges();
    }
    const bool empty = !GetFirstChild() && !HasShapeEdges();
    // At most one symbol or ASObj instance is allowed, and it must not be a floater. The frame
    // must hold something, but no shape edges of its own or in a floating shape. An instance is
    // not required: other child objects alone also pass.
    return instances < 2 && !empty && noLooseShape && !(last && last->IsFloater());
}

namespace {

// The guide shape of a guided layer at `frame`: the guide frame's own shape
// with the shapes of its drawing objects (under their matrices) merged in,
// simplified. False when the layer has no guide frame there.
bool BuildGuideShape(CPicFrame* keyframe, SHAPE* out)
{
    CPicLayer* layer = keyframe->Layer();
    CPicLayer* guide = layer && layer->IsAttachedToGuide() ? layer->GetGuide() : nullptr;
    CPicFrame* guideFrame = guide ? guide->FindFrame(keyframe->FrameNum()) : nullptr;
    if (!guideFrame)
        return false;
    // The output is initialised only once a guide frame is known to exist, so after a false return
    // the caller must neither use nor free it.
    ShapeInit(out, nullptr);
    ShapeMerge(&guideFrame->shape, out, 3);
    for (CPicObj* child = guideFrame->GetFirstChild(); child; child = child->GetNext()) {
        if (!child->IsKindOf(RUNTIME_CLASS(CPicShape)))
            continue;
        auto* drawing = static_cast<CPicShape*>(child);
        // The exact class is compared, so a floater of a class derived from CPicShape is skipped
        // unless it has a multi-object.
        const bool plainDrawing = child->IsFloater() && child->GetRuntimeClass() == RUNTIME_CLASS(CPicShape);
        if (!(child->GetMultiPicObj() || plainDrawing) || drawing->shape.nEdges <= 0)
            continue;
        // The matrix is applied to a copy, because transforming the drawing's own shape would
        // change the document.
        SHAPE copy;
        ShapeInit(&copy, nullptr);
        ShapeMerge(&drawing->shape, &copy, 3);
        MATRIX m;
        if (drawing->GetMatrix(&m))
            ShapeTransform(&copy, &m, true);
        ShapeMerge(&copy, out, 3);
        ShapeFree(&copy);
    }
    ShapeSimplify(out);
    return true;
}

// The angles of a matrix's axes and their lengths.
struct Decomposed {
    SPOINT scale;
    SPOINT angles;
};

Decomposed Decompose(const MATRIX& m)
{
    Decomposed d;
    MatrixDecompose(&m, &d.scale, &d.angles);
    return d;
}

} // namespace

void CPicFrame::CalcMotionBetween()
{
    // A count of 0 or more means the span has been handled already; a negative one asks for
    // computation.
    if (m_betweenCount >= 0)
        return;
    m_betweenCount = 0;
    CPicObj* nextObject = GetNext();
    CPicFrame* next = nextObject ? nextObject->GetCPicFramePtr() : nullptr;
    if (!next) {
        m_tweenBroken = true;
        return;
    }

    SHAPE guide;
    const bool guided = BuildGuideShape(this, &guide);
    // Frees the guide shape on every way out, including the early returns. It stays null when no
    // guide was built, as the shape is then uninitialised.
    struct GuideRelease {
        SHAPE* shape;
        ~GuideRelease()
        {
            if (shape)
                ShapeFree(shape);
        }
    } release{guided ? &guide : nullptr};

    CPicObj* start = GetKeyObject();
    CPicObj* end = next->GetKeyObject();
    if (!start || !end) {
        m_tweenBroken = true;
        DoInvalidateBetween();
        return;
    }

    // The filter lists are made to match before the records exist: matching
    // changes the objects, which invalidates the span.
    GraphicEffectInstance* startEffects = start->GetGraphicEffect();
    GraphicEffectInstance* endEffects = end->GetGraphicEffect();
    bool blendFilters = false;
    if (BothSupportGraphicEffectsAndTypesMatch(start, end) &&
        (startEffects->GetFilters() || endEffects->GetFilters())) {
        if (!MatchGraphicEffectsList(start, end, false))
            ChangeLinkedGraphicEffectsList(start, -1, -1);
        const CObList* a = startEffects->GetFilters();
        const CObList* b = endEffects->GetFilters();
        // Filters are blended in pairs by position, so both lists must exist and have equal
        // lengths.
        blendFilters = a && b && a->GetCount() == b->GetCount();
    }

    AllocateBetweenFrameData(1);
    const int frames = m_duration;
    const int spanStart = FrameNum();

    // Colour: both must carry a colour effect, and one not the identity.
    bool blendColor = false;
    ColorTransform colorStart{}, colorEnd{};
    if (startEffects && endEffects && startEffects->Supports(GraphicEffectInstance::kSupportsColorEffect) &&
        endEffects->Supports(GraphicEffectInstance::kSupportsColorEffect)) {
        colorStart = startEffects->GetColorEffect();
        colorEnd = endEffects->GetColorEffect();
        blendColor = colorStart.flags != 0 || colorEnd.flags != 0;
    }

    // The path, between the two centre points.
    SPOINT c0, c1;
    start->GetCenter(&c0);
    end->GetCenter(&c1);
    MotionPath motion;
    motion.guideShape = guided ? &guide : nullptr;
    motion.startPoint = c0;
    motion.endPoint = c1;
    // The path works in shape units, while c0 and c1 stay in twips for the matrices. Points read
    // from the mover are shifted back before use.
    PointShift(&motion.startPoint, shapeUnitShift);
    PointShift(&motion.endPoint, shapeUnitShift);
    motion.BuildPath();
    // The mover is given a raw pointer into this vector, so the vector must stay unchanged and
    // outlive it.
    const std::vector<CURVE> curves = CurvesOf(&motion.path);
    CPathPreciseMover mover(curves.data(), static_cast<int>(curves.size()), motion.startPoint);

    const SFIXED factor = ClassicTweenEaseFactor(m_acceleration);
    const bool orient = (m_keyMode & kOrientToPath) != 0;
    const bool customEase = m_hasCustomEase && m_easeArray;
    SFIXED phi0 = 0, phi1 = 0;
    if (orient) {
        phi0 = mover.CurAngle();
        phi1 = curves.empty() ? phi0 : CurveTangentAngle(&curves.back(), fixed1);
    }

    MATRIX m0, m1;
    // m0 and m1 are filled only when this is true, so everything that reads them has to stay
    // behind this flag.
    const bool interpolateMatrix =
        (m_keyMode & (kScale | kRotate)) != 0 && start->GetMatrix(&m0) && end->GetMatrix(&m1);
    Decomposed d0{}, d1{};
    MATRIX toLocal;
    SPOINT centreLocal{0, 0};
    if (interpolateMatrix) {
        d0 = Decompose(m0);
        d1 = Decompose(m1);
        MatrixInvert(&m0, &toLocal);
        MatrixTransformPoint(&toLocal, &c0, &centreLocal);
    }

    for (int f = 0; f < frames; ++f) {
        // Ease fractions: position, rotation, scale, colour, filters.
        SFIXED t[5];
        if (customEase) {
            // f stops at frames - 1, so the fraction starts at 0 and never reaches 1; the end
            // placement belongs to the next keyframe.
            const double x = static_cast<double>(f) / frames;
            for (int i = 0; i < 5; ++i)
                t[i] = (*m_easeArray)[m_useSingleEaseCurve ? CustomEase::kAll : i].EvalEase(x);
        } else {
            std::fill(t, t + 5, ClassicTweenSimpleEase(f, frames, factor));
        }
        const SFIXED tPosition = t[0], tRotation = t[1], tScale = t[2], tColor = t[3], tFilters = t[4];

        // Position is eased as distance along the path: a fraction of 0.375 on a length of 8000
        // moves to 3000.
        mover.MoveTo(FixedMul(tPosition, motion.length), customEase);
        SPOINT p = mover.CurPoint();
        PointShift(&p, -shapeUnitShift);
        const SFIXED phi = orient ? mover.CurAngle() : 0;

        MATRIX m;
        if (interpolateMatrix) {
            // The object is drawn with its own matrix before this one, so the inverse cancels that
            // first. The centre then goes to the origin, scale and rotation act around it, and the
            // last step moves it to the path point. With nothing eased yet and the path point at
            // c0, the product is the identity apart from rounding.
            m = toLocal;
            MatrixTranslate(&m, -centreLocal.x, -centreLocal.y);
            SFIXED sx = d0.scale.x, sy = d0.scale.y;
            if (m_keyMode & kScale) {
                sx = d0.scale.x + FixedMul(d1.scale.x - d0.scale.x, tScale);
                sy = d0.scale.y + FixedMul(d1.scale.y - d0.scale.y, tScale);
            }
            MatrixScale(&m, sx, sy);
            int64_t ax = d0.angles.x, ay = d0.angles.y;
            const int64_t pathTurn = static_cast<int64_t>(phi) - phi0;
            const int64_t pathTotal = static_cast<int64_t>(phi1) - phi0;
            if (m_keyMode & kRotate) {
                int64_t dx = static_cast<int64_t>(d1.angles.x) - d0.angles.x;
                int64_t dy = static_cast<int64_t>(d1.angles.y) - d0.angles.y;
                if (orient) {
                    // The path's own turn is added through pathTurn, so it is taken out of the
                    // difference here. If the object and the path both turn 90 degrees, 0 remains
                    // to ease and the object ends at 90 rather than 180.
                    dx -= pathTotal;
                    dy -= pathTotal;
                }
                dx = ClassicTweenRotationDelta(dx, m_rotateKind, m_rotateTimes);
                dy = ClassicTweenRotationDelta(dy, m_rotateKind, m_rotateTimes);
                ax += (orient ? pathTurn : 0) + FixedMul64(dx, tRotation);
                ay += (orient ? pathTurn : 0) + FixedMul64(dy, tRotation);
            } else if (orient) {
                ax += pathTurn;
                ay += pathTurn;
            }
            // Each axis has its own angle: equal angles give a pure rotation, different ones a
            // skew.
            const MATRIX axes{_FPCos(ReduceAngle(ax)), _FPSin(ReduceAngle(ax)), -_FPSin(ReduceAngle(ay)),
                              _FPCos(ReduceAngle(ay)), 0, 0};
            MatrixConcat(&m, &axes, &m);
            MatrixTranslate(&m, p.x, p.y);
        } else if (orient) {
            // Without interpolation, the object only swings about its starting centre by the
            // path's change of direction and then moves to the path point.
            MatrixIdentity(&m);
            MatrixTranslate(&m, -c0.x, -c0.y);
            MatrixRotate(&m, phi - phi0);
            MatrixTranslate(&m, p.x, p.y);
        } else {
            MatrixIdentity(&m);
            MatrixTranslate(&m, p.x - c0.x, p.y - c0.y);
        }

        CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(f), 0);
        if (!record)
            continue;
        record->m_matrix = m;

        if (blendColor) {
            for (int i = 0; i < 8; ++i) {
                const int64_t from = *Term(colorStart, i);
                // The difference is 64-bit, so the product cannot overflow. From 256 to 128 at
                // 0.25, the rounded step is -32 and the term becomes 224.
                const int64_t difference = *Term(colorEnd, i) - from;
                *Term(record->m_colorTransform, i) = static_cast<int16_t>(from + ((tColor * difference + 32768) >> 16));
            }
            // The terms were written directly, so the flags have to be derived from them again.
            record->m_colorTransform.CalcFlags();
        } else {
            record->m_colorTransform.Clear();
        }

        // The 3D matrix follows the position fraction once instances carry
        // 3D placement; until then it is the identity.
        record->m_matrix3D.init(1.0f);

        OwnedGraphicEffectList blended;
        if (blendFilters) {
            const float s = static_cast<float>(tFilters) / 65536.0f;
            blended.reset(new CObList(10));
            const CObList* a = startEffects->GetFilters();
            const CObList* b = endEffects->GetFilters();
            POSITION pb = b->GetHeadPosition();
            for (POSITION pa = a->GetHeadPosition(); pa && pb;) {
                auto* fa = static_cast<CGraphicEffect*>(const_cast<CObject*>(a->GetNext(pa)));
                auto* fb = static_cast<CGraphicEffect*>(const_cast<CObject*>(b->GetNext(pb)));
                CGraphicEffect* mixed = fa ? fa->BlendGraphicEffect(fb, s) : nullptr;
                // One pair that cannot be mixed drops the whole blended list. The record then has
                // no filters, and its bounds are measured with the object's own.
                if (!mixed) {
                    blended.reset();
                    break;
                }
                blended->AddTail(mixed);
            }
        }

        // Bounds at this frame, with the blended filters standing in for the
        // object's own while they are measured.
        CObList* own = blended && startEffects ? startEffects->SwapFilters(blended.get()) : nullptr;
        for (int pass = 0; pass < 2; ++pass) {
            // The key object takes timeline frame numbers (it makes them
            // local itself).
            CPicBounds bounds;
            bounds.m_windowFirst = spanStart + f;
            bounds.m_windowLast = spanStart + f;
            bounds.m_includeCenters = pass == 0;
            start->GetBounds(&bounds, true, true);
            // The measured rectangle is that of the object where it stands on the first frame; the
            // record's matrix carries it to this frame.
            MatrixTransformRect(&m, &bounds.m_rect, pass == 0 ? &record->m_boundsWithCenter : &record->m_bounds);
        }
        // The object's own list must be back before the record takes the blended one, or the
        // object would keep pointing to filters that are freed with the record.
        if (blended && startEffects)
            startEffects->SwapFilters(own);
        record->SetFilters(blended.release());
    }
    DoInvalidateBetween();
}
