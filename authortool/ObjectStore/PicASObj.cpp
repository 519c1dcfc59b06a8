// CPicASObj: construction and identity, box and matrix, transforms, bounds,
// drawing, export comparison, undo, connections and the collecting walks.
#include "ObjectStore/PicASObj.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Geometry/Path.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/StageUpdateSwitches.h"
#include "Renderer/Draw.h"
#include "ksadocmodel/src/Visitor.h"

CObject* CPicASObj::CreateObject()
{
    return new CPicASObj(nullptr, CString(), true);
}
MIVREL_IMPLEMENT_CLASS(CPicASObj, CPicObj, 1, &CPicASObj::CreateObject)

namespace {

bool BoxFits(const SRECT& box, int32_t limit)
{
    return static_cast<int64_t>(box.xmax) - box.xmin <= limit && static_cast<int64_t>(box.ymax) - box.ymin <= limit;
}

bool SameText(const CString* a, const CString* b)
{
    if (a == b)
        return true;
    return (a ? *a : CString()) == (b ? *b : CString());
}

bool RotatesOrSkews(const MATRIX& m)
{
    return m.b != 0 || m.c != 0;
}

// Whether a change of matrix does more than move: it scales, flips, turns
// or skews what the object shows.
bool ChangesLook(const MATRIX& m)
{
    return m.a != fixed1 || m.d != fixed1 || m.b != 0 || m.c != 0;
}

}  // namespace

CPicASObj::CPicASObj(const SRECT* box, const CString& data, bool recordUndo)
    : CPicObj(recordUndo), ThreeDInstance(this), GraphicEffectInstance(this), ConnectionInitiator(this),
      m_data(data)
{
    if (box && BoxFits(*box, kMaxBoxSide))
        m_box = *box;
    AddCapabilities(kSupportsColorEffect | kSupportsFilters | kSupportsBlendMode | kSupportsCacheAsBitmap);
    m_effects = this;
    m_threeD = this;
    m_acceptor = this;
    m_initiator = this;
}

CPicASObj::~CPicASObj()
{
    CleanUpInStagePlayerForDestructor();
    if (m_wrapper) {
        m_wrapper->ForgetObject();
        m_wrapper = nullptr;
    }
    ShutdownPreview();
    m_effects = nullptr;
    m_threeD = nullptr;
    m_acceptor = nullptr;
    m_initiator = nullptr;
}

void CPicASObj::Init(const CString* typeName, const CString* stageClassName, const CString* runtimeClassName,
                     const CString* previewClassName, const CString* libraryPaths, int libraryPathCount)
{
    m_typeName = typeName;
    m_stageClassName = stageClassName;
    m_runtimeClassName = runtimeClassName;
    m_previewClassName = previewClassName;
    m_libraryPaths = libraryPaths;
    m_libraryPathCount = libraryPaths ? std::max(0, libraryPathCount) : 0;
    m_wrapper = nullptr;
}

void CPicASObj::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicASObj(this);
}

void CPicASObj::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicASObj(this);
}

void CPicASObj::SetPIInstanceName(const CString& name)
{
    SaveUndo();
    m_instanceName = name;
    Invalidate(kInvalidateSelf);
}

// ---------------------------------------------------------------------------
// Box and data

void CPicASObj::SetRawBounds(const SRECT& box)
{
    SaveUndo();
    m_box = box;
    m_contentBoundsValid = false;
    Invalidate(kInvalidateSelf);
}

void CPicASObj::SetBoxForUndo(const SRECT& box)
{
    m_box = box;
    m_contentBoundsValid = false;
}

void CPicASObj::SetData(const CString& data)
{
    SaveUndo();
    m_data = data;
}

void CPicASObj::RestoreConnections()
{
    ConnectionInitiator::RestoreConnections();
    m_serializeData.reset();
}


// ---------------------------------------------------------------------------
// Matrix and transforms

namespace {

// A damaged record can hold a translation at the end of the range: moving it
// by the box's corner stops at the end instead of wrapping round.
SCOORD MovedBy(SCOORD value, int64_t by)
{
    const int64_t moved = int64_t{value} + by;
    return static_cast<SCOORD>(std::clamp<int64_t>(moved, std::numeric_limits<SCOORD>::min(),
                                                   std::numeric_limits<SCOORD>::max()));
}

}  // namespace

SRECT RawBoundsUnderMatrix(CPicObj* object)
{
    SRECT r;
    RectSetEmpty(&r);
    if (!object)
        return r;
    CPicBounds bounds;
    object->GetRawBounds(&bounds);
    r = bounds.m_rect;
    if (object->IsPicASObj() && !RectIsEmpty(&r)) {
        const SRECT& box = static_cast<CPicASObj*>(object)->GetBox();
        RectOffset(-box.xmin, -box.ymin, &r);
    }
    return r;
}

SRECT CPicASObj::BoxAtOrigin() const
{
    SRECT r = m_box;
    if (RectIsEmpty(&r) || (r.xmin == 0 && r.ymin == 0))
        return r;
    return SRECT{0, MovedBy(r.xmax, -int64_t{r.xmin}), 0, MovedBy(r.ymax, -int64_t{r.ymin})};
}

int CPicASObj::GetMatrix(MATRIX* matrix)
{
    *matrix = m_matrix;
    if (m_box.xmin != 0 || m_box.ymin != 0) {
        const SPOINT corner{m_box.xmin, m_box.ymin};
        SPOINT moved;
        MatrixDeltaTransformPoint(&m_matrix, &corner, &moved);
        matrix->tx = MovedBy(matrix->tx, moved.x);
        matrix->ty = MovedBy(matrix->ty, moved.y);
    }
    return 1;
}

int CPicASObj::SetMatrix(MATRIX* matrix)
{
    m_matrix = *matrix;
    if (m_box.xmin != 0 || m_box.ymin != 0) {
        const SPOINT corner{m_box.xmin, m_box.ymin};
        SPOINT moved;
        MatrixDeltaTransformPoint(matrix, &corner, &moved);
        m_matrix.tx = MovedBy(m_matrix.tx, -int64_t{moved.x});
        m_matrix.ty = MovedBy(m_matrix.ty, -int64_t{moved.y});
    }
    return 1;
}

bool CPicASObj::HandledByMotion()
{
    CPicFrame* key = GetFrameFromPicObj();
    return key && IsTweenable() && !(m_objectBits & kBypassesTween) && BelongsToMotionObject() &&
           !key->IsApplyingMotionObjectTransform() &&
           !GetMotionTransform().IsApplyingMotionObjectTransform(key);
}

void CPicASObj::Transform(MATRIX* m, bool in3D, bool b, bool c)
{
    if (!m)
        return;
    if (HandledByMotion()) {
        CPicFrame* key = GetFrameFromPicObj();
        if (in3D && HasMatrix3D() && !GetMotionTransform().Has3DMotionProperties(key))
            key->ConvertMotionObject2Dto3D(true);
        if (GetMotionTransform().ApplyTransformToMotionObject(key, this, m, false))
            return;
    }
    StageUpdateSwitches switches;
    sInvalidateUpdatesZuzorArod = false;
    Invalidate(kInvalidateSelf);
    SaveUndo();
    if (in3D && HasMatrix3D()) {
        Matrix3D product;
        Matrix3D::mulInPlace(product, m_matrix3D, Matrix3D(*m));
        m_matrix3D = product;
        if (HasCenter3D()) {
            SPOINT centre{m_center3D.x, m_center3D.y};
            SPOINT moved;
            MatrixTransformPoint(m, &centre, &moved);
            m_center3D.x = moved.x;
            m_center3D.y = moved.y;
        }
    } else {
        MATRIX current;
        GetMatrix(&current);
        MATRIX placed;
        MatrixConcat(&current, m, &placed);
        SetMatrix(&placed);
    }
    sTransformUpdatesZuzorArod = false;
    CPicObj::Transform(m, in3D, b, c);
    if (switches.Transform())
        if (CDocumentModel* doc = OwnerModel()) {
            doc->GetStagePlayerManager().CacheUpdateTransform(this);
            // A flip, turn or scale changes how the object looks, not only
            // where it stands: the stage draws it again at once.
            if (ChangesLook(*m))
                doc->GetStagePlayerManager().CacheChangedObjects(this, true);
        }
}

void CPicASObj::PreTransform(MATRIX* m)
{
    if (!m)
        return;
    if (HandledByMotion() && GetMotionTransform().ApplyTransformToMotionObject(GetFrameFromPicObj(), this, m, true))
        return;
    StageUpdateSwitches switches;
    sInvalidateUpdatesZuzorArod = false;
    Invalidate(kInvalidateSelf);
    SaveUndo();
    MATRIX current;
    GetMatrix(&current);
    MATRIX placed;
    MatrixConcat(m, &current, &placed);
    SetMatrix(&placed);
    sTransformUpdatesZuzorArod = false;
    CPicObj::PreTransform(m);
    if (switches.Transform())
        if (CDocumentModel* doc = OwnerModel()) {
            doc->GetStagePlayerManager().CacheUpdateTransform(this);
            if (ChangesLook(*m))
                doc->GetStagePlayerManager().CacheChangedObjects(this, true);
        }
}

void CPicASObj::TransformRect(MATRIX* m)
{
    if (m && HandledByMotion() &&
        GetMotionTransform().ApplyTransformToMotionObject(GetFrameFromPicObj(), this, m, false))
        return;
    // A box has no side to flip: a mirroring scale goes to the matrix. A
    // point text's box is its text's, so scaling it scales the text.
    const bool pointText = IsPicVeldsparText() && static_cast<CPicVeldsparText*>(this)->IsVeldsparPointText();
    const bool plainScale = m && !RotatesOrSkews(*m) && !(m->a == fixed1 && m->d == fixed1) && m->a > 0 &&
                            m->d > 0 && !RotatesOrSkews(m_matrix) && !pointText;
    if (!plainScale) {
        if (!m)
            return;
        // The stage draws the object again where it stood and where it
        // now stands (a flip, a turn, a scaled point text), as it does a
        // box of a new size.
        Invalidate(kInvalidateSelf);
        SaveUndo();
        MATRIX current;
        GetMatrix(&current);
        MATRIX placed;
        MatrixConcat(&current, m, &placed);
        SetMatrix(&placed);
        CPicObj::Transform(m, false, false, false);
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheUpdateTransform(this);
        Invalidate(kInvalidateSelf);
        return;
    }
    Invalidate(kInvalidateSelf);
    const SRECT oldBox = m_box;
    // The box's size in the parent's space scales with the matrix; the
    // object's own scale stays, so the new size is the scaled one divided
    // back through the object's scale.
    auto scaled = [](int32_t length, SFIXED factor) {
        return static_cast<int32_t>((static_cast<int64_t>(length) * std::abs(static_cast<int64_t>(factor))) >> 16);
    };
    SRECT box = m_box;
    box.xmax = box.xmin + scaled(m_box.xmax - m_box.xmin, m->a);
    box.ymax = box.ymin + scaled(m_box.ymax - m_box.ymin, m->d);
    const bool inTransaction = CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled;
    SetBoxForUndo(box);
    UpdatePreviewRawBounds(oldBox, inTransaction ? 256 : 3);
    // The undo item takes the old box, whether or not a live preview took
    // the new one: the document's box changed either way.
    if (inTransaction) {
        SetBoxForUndo(oldBox);
        SaveUndo();
        SetBoxForUndo(box);
    }
    Invalidate(kInvalidateSelf);
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(this);
}

void CPicASObj::GetAdjustedMatrix3D(Matrix3D* out, bool keepTwips)
{
    MATRIX m;
    GetMatrix(&m);
    Matrix3D::mulInPlace(*out, Matrix3D(m), m_matrix3D);
    if (!keepTwips) {
        out->m[12] /= 20.0f;
        out->m[13] /= 20.0f;
        out->m[14] /= 20.0f;
    }
}

bool CPicASObj::HasMatrix3D()
{
    return ShouldUseMatrix3D(OwnerDoc()) && (HasMatrix3DImpl() || BelongsTo3DMotionObject());
}

bool CPicASObj::Has3DInside(bool flag, bool)
{
    return flag ? HasMatrix3D() : !m_matrix3D.isIdentity();
}

void CPicASObj::Invalidate3DChildren()
{
    if (!IsMatrix3DIdentity())
        Invalidate(1);
}

bool CPicASObj::Invalidate3DMovie()
{
    if (!Has3DInside(false, false))
        return false;
    Invalidate(1);
    return true;
}

void CPicASObj::Select3DMovieBound(IStagePlayer* player)
{
    if (!Has3DInside(true, false))
        return;
    if (IStagePlayer* target = player ? player : GetStagePlayer())
        target->SetDraw3DBounds(true);
}

void CPicASObj::DrawSelectionDecorators(StageDisplayObject* display, const SRECT& rect)
{
    if (!display)
        return;
    SPOINT points[4];
    if (Get3DTranslationAxisPts(points) != 4)
        return;
    // Axes that run this far to the right are not drawn.
    if (static_cast<int64_t>(points[1].x) >= static_cast<int64_t>(points[0].x) + kMaxAxisReach)
        return;
    const int64_t cx = (static_cast<int64_t>(rect.xmin) + rect.xmax) / 2;
    const int64_t cy = (static_cast<int64_t>(rect.ymin) + rect.ymax) / 2;
    const int64_t dx = cx - points[0].x, dy = cy - points[0].y;
    auto clamp = [](int64_t v) {
        return static_cast<SCOORD>(std::clamp<int64_t>(v, std::numeric_limits<SCOORD>::min(),
                                                       std::numeric_limits<SCOORD>::max()));
    };
    for (SPOINT& p : points)
        p = SPOINT{clamp(p.x + dx), clamp(p.y + dy)};
    // On the display whose selection is shown alone: another view's may be
    // under a transform tool, which draws the axes itself, or hide edges.
    display->Draw3DAxis(points);
}

// ---------------------------------------------------------------------------
// Bounds

namespace {

// The focal length (pixels) of the perspective `player` shows the 3D world
// through: a point at depth d moves towards the vanishing point by
// f / (f + d), so two points 1000 pixels apart at depth 1000 land
// 1000 f / (f + 1000) pixels (20 times as many twips) apart. Infinite when
// the player shows no perspective.
double FocalLengthOf(const IStagePlayer& player)
{
    double ax = 0, ay = 0, bx = 0, by = 0;
    player.World3DToScreenExact(0, 0, 1000, ax, ay);
    player.World3DToScreenExact(1000, 0, 1000, bx, by);
    const double s = (bx - ax) / 20000.0;
    if (!(s > 0 && s < 1))
        return std::numeric_limits<double>::infinity();
    return 1000 * s / (1 - s);
}

} // namespace

void CPicASObj::GetRawBounds(CPicBounds* bounds)
{
    bounds->Add(&m_box);
    CPicObj::GetRawBounds(bounds);
}

SRECT CPicASObj::ContentRect()
{
    if (m_contentBoundsValid)
        return m_contentBounds;
    SRECT rect = BoxAtOrigin();
    // A stage showing the placeholder shows the box itself (its lines' width
    // is no content).
    StageDisplayObject* display = m_preview.Initialized() ? PrimaryDisplayObject() : nullptr;
    if (display) {
        SRECT content;
        if (display->GetContentBounds(content) && !RectIsEmpty(&content)) {
            SRECT united;
            RectUnion(&rect, &content, &united);
            m_contentBounds = united;
            m_contentBoundsValid = true;
            return united;
        }
    }
    return rect;
}

const CBetweenInfo* CPicASObj::InBetween3DRecordAt(const CPicBounds* bounds)
{
    CPicFrame* key = bounds && BelongsTo3DMotionObject() ? GetFrameFromPicObj() : nullptr;
    if (!key)
        return nullptr;
    const bool atPlayhead = bounds->m_firstFrame != bounds->m_lastFrame;
    const int frame = atPlayhead ? key->GetPlayheadFrame() : std::max(0, bounds->m_firstFrame);
    if (frame < 0 || !key->IsFrameIndexWithinSpan(static_cast<unsigned>(frame)))
        return nullptr;
    const int offset = frame - key->FrameNum();
    const CBetweenInfo* record = offset > 0 ? key->GetBetweenInfo(static_cast<unsigned>(offset), 0) : nullptr;
    return record && key->InBetween3D(this, *record) ? record : nullptr;
}

bool CPicASObj::AddProjectedBounds(CPicBounds* bounds)
{
    // At an in-between of a 3D motion span the object stands where the
    // span's record places it, as it is drawn there.
    const CPicFrame::KeyPlacedInBetween inside(GetFrameFromPicObj(), this, InBetween3DRecordAt(bounds));
    if (!Has3DInside(true, false))
        return false;
    // The stage projects in the document's space (twips in, twips out): the
    // box goes through the 3D placement alone. A stage view's matrix maps
    // twips to device pixels; taken in before the projection it would turn
    // x and y into pixels while depth stays in twips.
    CPicBounds projected;
    projected.m_includeCenters = false;
    projected.m_extra = bounds->m_extra;
    GetPerspectiveBounds(&projected, nullptr, nullptr);
    SRECT r = projected.m_rect;
    if (RectIsEmpty(&r))
        return false;
    if (!MatrixIsIdentity(&bounds->m_matrix))
        MatrixTransformRect(&bounds->m_matrix, &r, &r);
    bounds->Add(&r);
    return true;
}

void CPicASObj::GetBounds(CPicBounds* bounds, bool withEffects, bool allLayers)
{
    if (withEffects) {
        GetEffectBounds(bounds, nullptr);
        return;
    }
    if (AddProjectedBounds(bounds))
        return;
    MATRIX own;
    GetMatrix(&own);
    // Where the object stands at the frames measured: a motion tween's
    // target where the tween carries it, at the frames its transformation
    // point is counted at (CPicObj::GetBounds), the window's frames.
    std::vector<MATRIX> placements;
    std::vector<MATRIX> betweens;
    if (GetAnimationBetweensMeasured(*bounds, betweens) && !betweens.empty()) {
        for (const MATRIX& between : betweens) {
            MATRIX placed;
            MatrixConcat(&own, &between, &placed);
            placements.push_back(placed);
        }
    } else {
        placements.push_back(own);
    }
    const SRECT rect = bounds->m_includeCenters ? ContentRect() : BoxAtOrigin();
    for (MATRIX& m : placements) {
        if (!MatrixIsIdentity(&bounds->m_matrix)) {
            MATRIX outer;
            MatrixConcat(&m, &bounds->m_matrix, &outer);
            m = outer;
        }
        SRECT placed;
        MatrixTransformRect(&m, &rect, &placed);
        bounds->Add(&placed);
    }
    CPicObj::GetBounds(bounds, !bounds->m_includeCenters, allLayers);
}

void CPicASObj::GetEffectBounds(CPicBounds* bounds, MATRIX* matrix)
{
    const bool onPlane = HasMatrix3D() && DrawingOnAPlaneSeenInPerspective();
    // Measured for an effect bitmap round it, its parent placed in the
    // root's space: its box projected there, as it is drawn, then placed
    // by the outer matrix.
    if (const MATRIX* toRoot = onPlane ? nullptr : MeasuredSpaceToRoot()) {
        SPOINT corners[4];
        const BoxSeen seen = ProjectedBoxCorners(*toRoot, corners);
        if (seen == BoxSeen::kBehindTheEye)
            return;
        if (seen == BoxSeen::kProjected) {
            SRECT around;
            RectSetEmpty(&around);
            for (SPOINT& c : corners) {
                if (matrix)
                    MatrixTransformPoint(matrix, &c, &c);
                RectUnionPoint(&c, &around);
            }
            CPicBounds mine;
            mine.Add(&around);
            AddGraphicEffectBbox(&mine, nullptr);
            bounds->Add(&mine.m_rect);
            return;
        }
    }
    if (!onPlane && AddProjectedBounds(bounds))
        return;
    MATRIX m;
    GetMatrix(&m);
    // On a plane seen in perspective it lies by the flat part of its 3D
    // placement, as it is drawn there.
    if (onPlane) {
        Matrix3D adjusted;
        GetAdjustedMatrix3D(&adjusted, true);
        m = Flat3DMatrix(adjusted);
    }
    if (matrix) {
        MATRIX outer;
        MatrixConcat(&m, matrix, &outer);
        m = outer;
    }
    const SRECT rect = ContentRect();
    SRECT placed;
    MatrixTransformRect(&m, &rect, &placed);
    CPicBounds mine;
    mine.Add(&placed);
    AddGraphicEffectBbox(&mine, nullptr);
    if (HasMatrix3D() && !onPlane && !CornerBehindTheEye(GetStagePlayer(), m_matrix3D, mine.m_rect)) {
        SRECT screen;
        ThreeDInstance::CalculateScreenBounds(GetStagePlayer(), &m_matrix3D, &mine.m_rect, &screen);
        mine.m_rect = screen;
    }
    bounds->Add(&mine.m_rect);
}

void CPicASObj::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* corners)
{
    const SRECT rect = bounds->m_includeCenters ? ContentRect() : BoxAtOrigin();
    Matrix3D adjusted;
    GetAdjustedMatrix3D(&adjusted, true);
    if (matrix)
        Matrix3D::mulInPlace(adjusted, adjusted, *matrix);
    // A corner at or behind the eye: the stage shows nothing of the object,
    // and its corners have no projection; it adds nothing (left to the
    // caller's flat bounds).
    if (CornerBehindTheEye(GetStagePlayer(), adjusted, rect))
        return;
    SRECT projected;
    ThreeDInstance::Project2DBounds(GetStagePlayer(), &adjusted, &rect, &projected, corners);
    CPicBounds mine;
    mine.Add(&projected);
    if (bounds->m_extra)
        AddGraphicEffectBbox(&mine, nullptr);
    bounds->Add(&mine.m_rect);
}

SRECT& CPicASObj::GetSelectionBounds(long frame, SRECT& rect, bool& found)
{
    CPicBounds bounds;
    bounds.m_includeCenters = false;
    bounds.m_firstFrame = frame < 0 ? -kLastFrame : static_cast<int32_t>(frame);
    bounds.m_lastFrame = frame < 0 ? kLastFrame : static_cast<int32_t>(frame);
    if (HasMatrix3D() || BelongsTo3DMotionObject())
        GetBounds(&bounds, false, true);
    else
        GetRawBounds(&bounds);
    rect = bounds.m_rect;
    found = false;
    return rect;
}

void CPicASObj::KeepBoxInLimits()
{
    if (RectIsEmpty(&m_box))
        return;
    if (m_box.xmin > m_box.xmax || m_box.ymin > m_box.ymax || !BoxFits(m_box, kMaxBoxSide))
        m_box = SRECT{0, kStageFallbackSide, 0, kStageFallbackSide};
}

bool CPicASObj::stageBounds(int flags, int first, int last, long& x, long& y, long& width, long& height)
{
    KeepBoxInLimits();
    const bool answered = CPicObj::stageBounds(flags, first, last, x, y, width, height);
    if ((flags & 1) && first == 0) {
        x = m_box.xmin;
        y = m_box.ymin;
    }
    return answered;
}

void CPicASObj::Invalidate(int kind)
{
    const bool wasPending = (m_stateBits & kSelfChanged) != 0;
    CPicObj::Invalidate(kind);
    if (kind == kInvalidateSelf && !wasPending && (m_stateBits & kSelfChanged))
        m_contentBoundsValid = false;
    if (sInvalidateUpdatesZuzorArod)
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}

int CPicASObj::PathCompare(PATH* path, int, bool)
{
    // Placed in 3D, it is compared by the turned quadrilateral the stage
    // shows of its box, projected in the root's space, not by the upright
    // box round it.
    const SRECT box = BoxAtOrigin();
    SPOINT corners[4];
    if (!RectIsEmpty(&box) && ProjectedBoxCorners(HitSpaceToRoot(), corners) == BoxSeen::kProjected) {
        PATH quad;
        PathInit(&quad);
        for (int i = 0; i <= 4; ++i)
            PathAddPoint(&quad, &corners[i % 4], 0, 0, 5);
        const int answer = PathPathIn(path, &quad);
        PathFree(&quad);
        return answer;
    }
    CPicBounds projected;
    if (AddProjectedBounds(&projected)) {
        const SRECT& r = projected.m_rect;
        const SPOINT pts[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
        PATH quad;
        PathInit(&quad);
        for (int i = 0; i <= 4; ++i)
            PathAddPoint(&quad, &pts[i % 4], 0, 0, 5);
        const int answer = PathPathIn(path, &quad);
        PathFree(&quad);
        return answer;
    }
    SRECT extents;
    GetExtents(&extents);
    SRECT pathBounds;
    PathBounds(path, &pathBounds);
    if (!RectTestIntersect(&pathBounds, &extents))
        return 1;
    PATH rect;
    PathInit(&rect);
    PathMakeRect(&rect, &extents);
    const int answer = PathPathIn(path, &rect);
    PathFree(&rect);
    return answer;
}

bool CPicASObj::HitTest(CPicHitTest* probe)
{
    if (!probe)
        return false;
    // The live stage answers once it draws the pages and the object's
    // preview; until then (or while the stage shows only the placeholder's
    // lines) the box under the matrix does.
    if (probe->stagePlayer && probe->stagePlayer->PagesOnStage() && m_preview.Initialized())
        return probe->stagePlayer->HitTestObject(this, probe->point);
    // Placed in 3D, it is hit inside the turned quadrilateral the stage
    // shows of its box (projected in the root's space), and not at all with
    // a corner behind the eye, where nothing of it is shown.
    const SRECT shownBox = BoxAtOrigin();
    SPOINT corners[4];
    switch (RectIsEmpty(&shownBox) ? BoxSeen::kNotProjected : ProjectedBoxCorners(HitSpaceToRoot(), corners)) {
    case BoxSeen::kProjected:
        return PointInQuadrilateral(corners, probe->point, probe->tolerance);
    case BoxSeen::kBehindTheEye:
        return false;
    case BoxSeen::kNotProjected:
        break;
    }
    MATRIX m;
    GetMatrix(&m);
    MATRIX inverse;
    MatrixInvert(&m, &inverse);
    SPOINT local;
    MatrixTransformPoint(&inverse, &probe->point, &local);
    SRECT box = BoxAtOrigin();
    RectInset(-probe->tolerance, &box);
    return RectPointIn(&box, &local);
}

// ---------------------------------------------------------------------------
// Drawing and export

void CPicASObj::PlaceholderPath(PATH* path) const
{
    const SRECT box = BoxAtOrigin();
    PathInit(path);
    PathMakeRect(path, &box);
    // The diagonals: back to the first corner, across, along the top and
    // across again.
    const SPOINT corners[4] = {{box.xmin, box.ymin}, {box.xmax, box.ymax}, {box.xmax, box.ymin}, {box.xmin, box.ymax}};
    for (const SPOINT& p : corners)
        PathAddPoint(path, &p, 0, 0, 4);
}

void CPicASObj::PlaceholderPathThrough(PATH* path, const SPOINT corners[4])
{
    // In the order PlaceholderPath takes the box's corners.
    PathInit(path);
    for (int i = 0; i <= 4; ++i)
        PathAddPoint(path, &corners[i % 4], 0, 0, 0);
    for (const int i : {0, 2, 1, 3})
        PathAddPoint(path, &corners[i], 0, 0, 4);
}

CPicASObj::BoxSeen CPicASObj::ProjectedBoxCorners(const MATRIX& toRoot, SPOINT corners[4])
{
    IStagePlayer* player = HasMatrix3D() ? GetStagePlayer() : nullptr;
    // On a plane the stage sees in perspective it is not projected again.
    if (!player || DrawingOnAPlaneSeenInPerspective())
        return BoxSeen::kNotProjected;
    Matrix3D m;
    GetAdjustedMatrix3D(&m, true);
    const double focal = FocalLengthOf(*player);
    const SRECT box = BoxAtOrigin();
    const SPOINT at[4] = {{box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}, {box.xmin, box.ymax}};
    for (int i = 0; i < 4; ++i) {
        const double x = at[i].x, y = at[i].y;
        double sx = x * m.m[0] + y * m.m[4] + m.m[12], sy = x * m.m[1] + y * m.m[5] + m.m[13];
        const double sz = x * m.m[2] + y * m.m[6] + m.m[14];
        // The stage sees a point only in front of the eye (focal + depth
        // above a millionth of a pixel).
        if (!(focal + sz / 20 > 1e-6))
            return BoxSeen::kBehindTheEye;
        // Projected in the root's space, as the stage projects it; a corner
        // left at depth 0 is where the plane meets the stage.
        player->World3DToScreenWithin(toRoot, sx, sy, sz, sx, sy);
        if (!std::isfinite(sx) || !std::isfinite(sy))
            return BoxSeen::kNotProjected;
        corners[i] = SPOINT{static_cast<SCOORD>(std::clamp(std::llround(sx), -0x3FFFFFFFLL, 0x3FFFFFFFLL)),
                            static_cast<SCOORD>(std::clamp(std::llround(sy), -0x3FFFFFFFLL, 0x3FFFFFFFLL))};
    }
    return BoxSeen::kProjected;
}

void CPicASObj::PlaceholderLine(SHAPE_LINE* line)
{
    ShapeEmptyLine(line);
    line->thickness = 1;
    line->fill.color.all = 0xFF000000u;
}

void CPicASObj::Draw(CDraw* draw)
{
    if (!draw || draw->excludedObject == this)
        return;
    SPOINT shown[4];
    const SRECT box = BoxAtOrigin();
    BoxSeen seen = RectIsEmpty(&box) ? BoxSeen::kNotProjected : ProjectedBoxCorners(draw->editMatrix, shown);
    if (Matrix3D adjusted; seen == BoxSeen::kNotProjected && HasMatrix3D() && !IsPicVeldsparText() &&
                           !RectIsEmpty(&box)) {
        // Placed in depth on a plane seen in perspective: through both
        // placements, where the stage shows it on that plane.
        GetAdjustedMatrix3D(&adjusted, true);
        if (CornersOnSeenPlane(draw, GetStagePlayer(), adjusted, box, shown))
            seen = BoxSeen::kProjected;
    }
    // A corner at or behind the eye: the stage shows nothing of it.
    if (seen == BoxSeen::kBehindTheEye)
        return;
    CDrawState state;
    draw->Save(&state);
    PATH path;
    if (seen == BoxSeen::kProjected) {
        // Placed in 3D with a live stage, the object is seen through the
        // stage's perspective, which no 2D matrix gives for a plane turned
        // in depth; the placeholder's lines stay straight lines there, so
        // they are drawn through the box's corners where the stage shows
        // them, in the parent's space.
        PlaceholderPathThrough(&path, shown);
    } else {
        MATRIX m;
        GetMatrix(&m);
        // Placed in 3D, the object keeps its position in its 3D matrix: the
        // drawing takes that matrix's flat part after its own.
        if (HasMatrix3D()) {
            const MATRIX own = m;
            const MATRIX flat = Flat3DMatrix(GetMatrix3DImpl());
            MatrixConcat(&own, &flat, &m);
        }
        draw->Concat(&m);
        PlaceholderPath(&path);
    }
    SHAPE_LINE black;
    PlaceholderLine(&black);
    draw->DrawPath(&path, &black, nullptr);
    PathFree(&path);
    draw->Restore(&state);
}

void CPicASObj::DrawMovie(IMovieBuilder* builder)
{
    const MATRIX savedMatrix = builder->Mat();
    const ColorTransform savedColour = builder->CXform();
    if (!builder->FlattenMovieClip()) {
        MATRIX m;
        GetMatrix(&m);
        builder->Concat(&m);
        if (!GetTweenColorOverride())
            builder->Concat(&ColorEffectForReading());
    }
    builder->DrawObject(this, 0, m_instanceName.IsEmpty() ? nullptr : &m_instanceName);
    builder->SetCXform(savedColour);
    builder->SetMat(savedMatrix);
}

void CPicASObj::AddScriptExporters(IMovieBuilder* builder)
{
    if (!builder || builder->FlattenMovieClip())
        return;
    // The movie's placement tags are flat: an object placed in 3D reaches
    // its place through the motion script, as a symbol instance placed in
    // 3D does (without it the movie shows it upright at its own matrix).
    // Other objects take it for a motion tween that needs it.
    if (HasMatrix3D()) {
        if (ScriptExporterFactory* factory = CPicSymbol::MotionScriptExporterFactory()) {
            builder->AddScriptExporterForLastObject(factory, nullptr, CPicSymbol::kMotionExportFlag);
            builder->AddScriptExporterForDocument(factory);
        }
    } else {
        CPicObj::AddScriptExporters(builder);
    }
    AddASObjScriptExporter(builder);
}

bool CPicASObj::EqualForExport(const CPicASObj* other) const
{
    if (!other)
        return false;
    if (!SameText(m_typeName, other->m_typeName) || !SameText(m_previewClassName, other->m_previewClassName) ||
        !SameText(m_runtimeClassName, other->m_runtimeClassName) ||
        !SameText(m_stageClassName, other->m_stageClassName) || m_libraryPathCount != other->m_libraryPathCount)
        return false;
    if (m_data != other->m_data)
        return false;
    if (m_box.xmax - m_box.xmin != other->m_box.xmax - other->m_box.xmin ||
        m_box.ymax - m_box.ymin != other->m_box.ymax - other->m_box.ymin)
        return false;
    for (int i = 0; i < m_libraryPathCount; ++i)
        if (m_libraryPaths[i] != other->m_libraryPaths[i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Undo

void CPicASObj::SaveUndo()
{
    m_contentBoundsValid = false;
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (!open || CUndoTransaction::m_undoDisabled || m_lastUndoTransaction == CUndoTransaction::theUndoId)
        return;
    m_lastUndoTransaction = CUndoTransaction::theUndoId;
    open->AddItem(new CPicASObjUndoItem(this));
}

CPicASObjUndoItem::CPicASObjUndoItem(CPicASObj* object)
    : m_object(object), m_box(object->m_box), m_name(object->m_instanceName), m_data(object->m_data)
{
    object->SaveUndoForThreeDInstance(*this);
    object->SaveUndoForGraphicEffectInstance(this);
}

void CPicASObjUndoItem::Apply()
{
    CPicASObj* o = m_object;
    o->SaveUndo();
    o->Invalidate(CPicObj::kInvalidateSelf);
    const SRECT current = o->m_box;
    if (m_box.xmin != current.xmin || m_box.xmax != current.xmax || m_box.ymin != current.ymin ||
        m_box.ymax != current.ymax) {
        if (BoxFits(m_box, CPicASObj::kMaxUndoBoxSide))
            o->SetBoxForUndo(m_box);
        o->UpdatePreviewRawBounds(current, 1);
    }
    o->m_instanceName = m_name;
    o->m_data = m_data;
    ApplyGraphicEffectInstanceUndoItem();
    ApplyThreeDInstanceUndoItem();
    if (CDocumentModel* doc = o->OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(o);
}

// ---------------------------------------------------------------------------
// Connections

void CPicASObj::InvalidateXns()
{
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheConnectionChanged(this);
    Invalidate(kInvalidateSelf);
}

void CPicASObj::CustomFixConnections(unsigned char flags, ChangedConnectionTracker* tracker)
{
    if (!tracker || !m_preview.Initialized())
        return;
    // The script side repairs what depends on the links of this object and
    // of the others of its kind the fix-up touched.
    std::vector<std::int64_t> changes;
    IStagePlayer* player = m_preview.player;
    auto addArguments = [&](CPicASObj* object, bool flag) {
        if (!object->m_preview.Initialized() || !object->m_wrapper)
            return;
        const std::vector<XnInfo>* saved = object->GetSerializeXns();
        const std::vector<XnInfo>& links = saved ? *saved : object->Connections();
        std::vector<std::int64_t> args{0, player->BoolToAtom(flag)};
        for (const XnInfo& link : links) {
            auto* target = link.acceptor ? dynamic_cast<CPicASObj*>(link.acceptor->GetOwner()) : nullptr;
            if (target)
                target->PrepareForPlayer(player);
            args.push_back(target && target->m_preview.Initialized() ? target->m_preview.hostObject
                                                                     : player->NullObjectAtom());
            args.push_back(player->IntToAtom(link.kind));
        }
        changes.push_back(player->InvokeMethod(object->m_preview.hostObject, "createChangeXnObject",
                                               static_cast<long>(args.size() - 1), args.data()));
    };
    auto& entries = tracker->m_initiators;
    auto mine = entries.find(static_cast<ConnectionInitiator*>(this));
    if (mine == entries.end())
        return;
    addArguments(this, (flags & 1) != 0);
    mine->second |= ChangedConnectionTracker::kCustomFixDone;
    for (auto it = std::next(mine); it != entries.end(); ++it) {
        auto* peer = it->first ? dynamic_cast<CPicASObj*>(it->first->GetOwner()) : nullptr;
        if ((it->second & ChangedConnectionTracker::kCustomFixDone) || !peer || !SameText(peer->m_typeName, m_typeName))
            continue;
        it->second |= ChangedConnectionTracker::kCustomFixDone;
        addArguments(peer, (it->second & ChangedConnectionTracker::kCustomFixRequested) != 0);
    }
    if (m_stagePreview.Initialized()) {
        m_stagePreview.fixDataForChangedXns(tracker->m_commit, tracker,
                                            std::vector<long long>(changes.begin(), changes.end()));
        return;
    }
    std::vector<std::int64_t> args{
        0, player->BoolToAtom(tracker->m_commit),
        player->IntToAtom(player->GetMemoryManager().GetStagePlayerIDForPassableObject(tracker))};
    args.insert(args.end(), changes.begin(), changes.end());
    CallPreview("fixDataForChangedXns", static_cast<long>(args.size() - 1), args.data());
}

// ---------------------------------------------------------------------------
// Collecting objects

void CPicASObj::FindAllMatchingCPicASObjDescendents(std::vector<CPicASObj*>& out, CPicObj* object,
                                                    const CString* const* typeNames, int count)
{
    if (!object)
        return;
    if (auto* scripted = mivrel::DynamicDowncast<CPicASObj>(object)) {
        bool wanted = count <= 0;
        for (int i = 0; !wanted && i < count; ++i)
            wanted = typeNames[i] == scripted->m_typeName;
        if (wanted)
            out.push_back(scripted);
    }
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        FindAllMatchingCPicASObjDescendents(out, child, typeNames, count);
}

void CPicASObj::ForceRenderAllMatchingCPicASObj(CDocumentModel* doc, IStagePlayer* player,
                                                std::vector<CDocumentPage*>& pages,
                                                const CString* const* typeNames, int count)
{
    if (!doc || !player)
        return;
    std::vector<CPicASObj*> found;
    for (CDocumentPage* first : {doc->GetFirstPage(), doc->GetFirstSymbol()}) {
        for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
            if (first == doc->GetFirstSymbol() && page->GetParentID() == kTrashFolderID)
                continue;
            page->AddRef();
            pages.push_back(page);
            FindAllMatchingCPicASObjDescendents(found, page->GetContent(), typeNames, count);
        }
    }
    for (CPicASObj* object : found)
        player->ForceRenderCPicASObj(object);
}

void CPicASObj::AddCPicASObjToVector(CPicObj* object, std::vector<CPicASObj*>& out)
{
    FindAllMatchingCPicASObjDescendents(out, object, nullptr, 0);
}
