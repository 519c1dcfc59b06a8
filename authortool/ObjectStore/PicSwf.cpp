// CPicSwf: construction, the item link, bounds, drawing, transforms, movie
// export and undo. The stored forms are in PicSwfRecord.cpp, the live stage
// in PicSwfStage.cpp.
#include "ObjectStore/PicSwf.h"

#include <algorithm>
#include <vector>

#include "ObjectStore/DocumentModel.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/StageUpdateSwitches.h"
#include "Renderer/Draw.h"

IMPLEMENT_SERIAL(CPicSwf, CPicObj, 1)

const KsaSchemaTable CPicSwf::verArray = ksaschemas::kPicSwf;

namespace {

// Bit 0 of an instance's object bits: it takes transforms itself while it
// is the target of a motion tween.
bool PicSwfBypassesTween(const CPicObj* object)
{
    return (object->GetObjectBits() & 0x01) != 0;
}

// The frame holding the instance when its parent is one.
CPicFrame* PicSwfFrame(const CPicObj* object)
{
    // An object without a parent, or one whose parent is not a frame, gives null, and the
    // transforms then skip the tween path.
    CPicObj* parent = object->GetParent();
    return parent ? parent->GetCPicFramePtr() : nullptr;
}

// Two lists that set the same variables to the same values, in order (their
// identifiers aside), give the same parameter script.
bool SameParameterScript(const CUserProps& a, const CUserProps& b)
{
    if (!a.IsEqual(b, 0))
        return false;
    // Names are compared pair by pair in list order, so x, y against y, x counts as different even
    // if both lists set the same values.
    for (int i = 0; i < a.GetCount(); ++i)
        if (a[i].GetVariableOrName() != b[i].GetVariableOrName())
            return false;
    return true;
}

}  // namespace

// Gets the item's bounds without letting a failed package load escape. Only an int exception is
// caught here; other types pass on to the caller. On failure the rectangle is emptied, so it can
// be used even if the result is ignored.
bool SafeItemBounds(CSwfPage* item, SRECT* bounds)
{
    try {
        item->GetBounds(bounds);
    } catch (int) {
        // The item's pending package could not be loaded: it has no bounds
        // yet, and drawing and hit testing go on without them.
        RectSetEmpty(bounds);
        return false;
    }
    return true;
}

// The accessibility, connection and effect parts are bases of this same object. m_effects and
// m_acceptor point back at it, so code that knows only the CPicObj pointers reaches those parts.
CPicSwf::CPicSwf() : CPicObj(true), CAccessibleInfo(this), ConnectionAcceptor(this), GraphicEffectInstance(this)
{
    MatrixIdentity(&matrix);
    ResetCenter();
    AddCapabilities(kSupportsColorEffect | kSupportsFilters | kSupportsBlendMode | kSupportsCacheAsBitmap |
                    kSupportsOpaqueBackground | kSupportsVisibility);
    m_propertyInstance.SetComponentPIState(CPropertyInstance::kPIStateUnset);
    m_effects = this;
    m_acceptor = this;
}

CPicSwf::~CPicSwf()
{
    // Virtual calls still resolve to CPicSwf only inside this body, so the stage cleanup and the
    // item's RemoveInstance both belong here.
    CleanUpInStagePlayerForDestructor();
    if (m_item)
        m_item->RemoveInstance(this);
    m_item = nullptr;
    // These two point into this object itself, so they are cleared rather than deleted and must
    // not be used once its bases start to go.
    m_effects = nullptr;
    m_acceptor = nullptr;
}

void CPicSwf::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicSwf(this);
}

void CPicSwf::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicSwf(this);
}

int CPicSwf::GetPIID()
{
    // The state is set afresh on each request because it depends on the item now attached: only a
    // smart item makes the instance a component.
    m_propertyInstance.SetComponentPIState(m_item && m_item->IsSmart() ? CPropertyInstance::kPIStateComponent
                                                                   : CPropertyInstance::kPIStatePlain);
    return kPIID;
}

CLibraryItem* CPicSwf::FindInLibrary()
{
    return m_item;
}

// ----- The item ------------------------------------------------------------------------

void CPicSwf::Attach(CSwfPage* item)
{
    // Links both directions: the instance and its property definition to the item, and the item
    // back to the instance. A previous item is not told, so Detach must come first when one is
    // attached.
    m_item = item;
    m_propertyInstance.m_definition = item;
    if (item)
        item->AttachInstance(this);
}

void CPicSwf::Detach()
{
    // The undo record copies m_item and the parameters, so it has to be made before the links
    // below are cleared.
    SaveUndo();
    Invalidate(kInvalidateSelf);
    if (m_item)
        m_item->RemoveInstance(this);
    m_item = nullptr;
    m_propertyInstance.m_definition = nullptr;
    UnloadDisplays();
}

void CPicSwf::SetPIInstanceName(const CString& name)
{
    SaveUndo();
    m_propertyInstance.m_instanceName = name;
}

bool CPicSwf::HasParameters() const
{
    return m_propertyInstance.IsComponent();
}

// ----- Tree -----------------------------------------------------------------------------

void CPicSwf::SetParent(CPicObj* parent)
{
    CPicObj::SetParent(parent);
    // The item is told only after the new parent is set, so listeners that look at the tree see
    // the instance in its new place.
    if (m_item)
        m_item->BroadcastUsageChange();
}

void CPicSwf::OnDelete()
{
    // With a document reachable through the item, deletion is left to that document's pending
    // list. Otherwise the object is gone when this returns, so a caller must not touch it
    // afterwards in either case.
    if (CDocumentModel* doc = m_item ? m_item->GetDocModel() : nullptr)
        doc->GetPendingDeletions().Add(this);
    else
        delete this;
}

void CPicSwf::Clear()
{
    m_propertyInstance.DeleteBindings();
    CPicObj::Clear();
}

void CPicSwf::SetPersistentData(CPersistentData* data)
{
    // Takes over the data and drops what was held before.
    m_persistentData.reset(data);
}

// ----- Bounds ------------------------------------------------------------------------------

bool CPicSwf::ItemRect(const MATRIX* m, SRECT* out) const
{
    // False means there is nothing to measure: no item, bounds that could not be loaded, or an
    // empty rectangle. In those cases out is left unwritten, so callers must test the result
    // before using it. A null matrix gives the rectangle in the item's own space.
    if (!m_item)
        return false;
    SRECT rect;
    RectSetEmpty(&rect);
    if (!SafeItemBounds(m_item, &rect) || RectIsEmpty(&rect))
        return false;
    if (m)
        MatrixTransformRect(m, &rect, out);
    else
        *out = rect;
    return true;
}

void CPicSwf::GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers)
{
    CPicObj::GetBounds(bounds, noCenters, allLayers);
    // Where the clip stands at the frames measured: a motion tween's target
    // where the tween carries it, at the frames its transformation point is
    // counted at (CPicObj::GetBounds).
    std::vector<MATRIX> betweens;
    // Without tween positions a single identity matrix stands in, so the loop runs once and
    // measures the instance at its own matrix.
    if (!GetAnimationBetweensMeasured(*bounds, betweens) || betweens.empty())
        betweens.assign(1, MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    for (const MATRIX& between : betweens) {
        MATRIX m;
        // The order matters: the instance's matrix applies first, then the tween's, then the outer
        // matrix of the bounds. For an item 0 to 100 wide with an identity matrix and tween shifts
        // of 0 and 200, the rectangles added are 0 to 100 and 200 to 300.
        MatrixConcat(&matrix, &between, &m);
        if (!MatrixIsIdentity(&bounds->m_matrix)) {
            MATRIX outer;
            MatrixConcat(&m, &bounds->m_matrix, &outer);
            m = outer;
        }
        SRECT r;
        if (ItemRect(&m, &r))
            bounds->Add(&r);
    }
}

// Unlike GetBounds, this measures the instance only at its own matrix, with the optional outer
// matrix applied after it, and ignores tween positions.
void CPicSwf::GetEffectBounds(CPicBounds* bounds, MATRIX* outer)
{
    CPicObj::GetBounds(bounds, false, true);
    MATRIX m = matrix;
    if (outer)
        MatrixConcat(&matrix, outer, &m);
    SRECT r;
    if (ItemRect(&m, &r))
        bounds->Add(&r);
}

void CPicSwf::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m, SPOINT* corners)
{
    CPicObj::GetBounds(bounds, false, true);
    SRECT placed;
    // The rectangle is placed by the 2D matrix before any projection, so the 3D matrix works on
    // the instance as it lies in its parent.
    if (!ItemRect(&matrix, &placed))
        return;
    if (m) {
        SRECT projected;
        ProjectedPlaneContents::Gather(placed);
        Project2DBoundsInFront(GetStagePlayer(), m, &placed, &projected, corners);
        placed = projected;
    }
    bounds->Add(&placed);
}

void CPicSwf::GetRawBounds(CPicBounds* bounds)
{
    CPicObj::GetRawBounds(bounds);
    SRECT r;
    if (ItemRect(nullptr, &r))
        bounds->Add(&r);
}

// ----- Drawing ---------------------------------------------------------------------------

void CPicSwf::Draw(CDraw* draw)
{
    // Nothing is drawn for an instance without an item, nor for the one object the draw context
    // leaves out.
    if (!m_item || draw->excludedObject == this)
        return;
    if (draw->drawMarkedOnly && !(GetObjectBits() & 0x10))
        return;
    CPicBounds bounds;
    GetBounds(&bounds, true, true);
    SRECT placed = bounds.m_rect;
    // The picture drawn here is just a thin black outline of the bounds. An item with empty or
    // unloadable bounds gets no outline, but the steps below still run.
    if (!RectIsEmpty(&placed)) {
        PATH path;
        PathInit(&path);
        PathMakeRect(&path, &placed);
        SHAPE_LINE black;
        ShapeEmptyLine(&black);
        black.thickness = 1;
        black.fill.color.all = 0xFF000000u;
        draw->DrawPath(&path, &black, nullptr);
        PathFree(&path);
    }
    // Handles and points appear only when the selected instance lies directly in the frame being
    // edited, not when it is seen inside another object.
    if (IsSelected() && draw->editableFrame && draw->editableFrame == GetParent() && !draw->suppressDecoration) {
        DrawHighlightRect(draw, &placed, false);
        DrawCenterPoint(draw);
        DrawRegPoint(draw);
    }
    if (draw->drawFlags4 & 0x02) {
        const int mode = IsTabOrderOn();
        // Together with the test in DrawTabIndexLabel, a label needs bit 0 clear and bit 1 set:
        // mode 2 draws one, modes 0, 1 and 3 do not.
        if (!(mode & 1))
            DrawTabIndexLabel(draw, mode);
    }
}

void CPicSwf::DrawTabIndexLabel(CDraw* draw, int mode)
{
    if (!draw || !(mode & 2))
        return;
    const uint16_t index = GetAccRelativeTabIndexWORD();
    if (index == 0)
        return;
    CPicBounds bounds;
    GetBounds(&bounds, false, true);
    SPOINT corner;
    RectGetPoint(&bounds.m_rect, 3, &corner);
    // The index travels in the upper 16 bits of the handle flags: index 5 gives 0x00050090. Index
    // 0 has already returned above, so a label never shows 0.
    draw->DrawHandle(&corner, 0x90 | int(uint32_t(index) << 16), nullptr);
}

// ----- Invalidation and hits ----------------------------------------------------------------

void CPicSwf::Invalidate(int kind)
{
    CPicObj::Invalidate(kind);
    // Transform and PreTransform switch this flag off around their own call, because they report
    // the move to the stage as a transform update instead of a changed object.
    if (sInvalidateUpdatesZuzorArod)
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}

void CPicSwf::InvalidateAdjustBounds(SRECT& rect)
{
    // A negative inset grows the rectangle. An empty one is left alone, since growing it would
    // create an area where there is none.
    if (!RectIsEmpty(&rect))
        RectInset(-kInvalidateMargin, &rect);
}

void CPicSwf::CalcUpdateSelf()
{
    if (!(m_stateBits & kSelfChanged))
        return;
    SRECT extents;
    GetExtents(&extents);
    // Extents shrunk to a single point get no margin, just like empty ones, so they do not grow
    // into a visible area.
    const bool point = extents.xmin == extents.xmax && extents.ymin == extents.ymax;
    if (!RectIsEmpty(&extents) && !point)
        RectInset(-kInvalidateMargin, &extents);
    m_update.Add(&extents);
    // Clearing the bit makes further calls return at once until the instance is marked changed
    // again.
    m_stateBits &= static_cast<uint8_t>(~kSelfChanged);
}

bool CPicSwf::HitTest(CPicHitTest* probe)
{
    // The live stage answers once it draws the pages; until then the
    // clip's bounds do.
    if (probe->stagePlayer && probe->stagePlayer->PagesOnStage())
        return probe->stagePlayer->HitTestObject(this, probe->point);
    CPicBounds bounds;
    GetBounds(&bounds, true, true);
    SRECT grown = bounds.m_rect;
    if (RectIsEmpty(&grown))
        return false;
    // The negative inset widens the target: with a tolerance of 40, a point 30 outside the left
    // edge still hits.
    RectInset(-probe->tolerance, &grown);
    return RectPointIn(&grown, &probe->point);
}

int CPicSwf::PathCompare(PATH* path, int, bool)
{
    SRECT extents;
    GetExtents(&extents);
    SRECT pathBounds;
    PathBounds(path, &pathBounds);
    // The rectangle test settles the case of no overlap cheaply, and an instance without extents
    // gets the same answer, 1. Only an overlapping path is compared with a box built from the
    // extents.
    if (RectIsEmpty(&extents) || !RectTestIntersect(&pathBounds, &extents))
        return 1;
    PATH box;
    PathInit(&box);
    PathMakeRect(&box, &extents);
    const int inside = PathPathIn(path, &box);
    PathFree(&box);
    return inside;
}

// ----- Matrix -----------------------------------------------------------------------------------

int CPicSwf::GetMatrix(MATRIX* out)
{
    *out = matrix;
    return 1;
}

// Stores the matrix and nothing more: no undo record, invalidation or stage update. A caller that
// needs those must see to them, as Transform does for itself.
int CPicSwf::SetMatrix(MATRIX* in)
{
    matrix = *in;
    return 1;
}

// Applies m after the instance's own matrix. On a motion tween's span the change is first offered
// to the tween, unless the instance bypasses it; the matrix is edited directly only when the tween
// is not involved or declines.
void CPicSwf::Transform(MATRIX* m, bool convert, bool a, bool b)
{
    if (!m)
        return;
    if (CPicFrame* span = PicSwfFrame(this); span && span->IsMotionObject() && !PicSwfBypassesTween(this)) {
        MotionTransform& motion = GetMotionTransform();
        // While the motion code is already applying a transform to this span, the call goes
        // straight to the matrix instead of being handed back to that code.
        if (!motion.IsApplyingMotionObjectTransform(span)) {
            // The span has to be made 3D before the transform is offered to it, so this conversion
            // comes ahead of ApplyTransformToMotionObject.
            if (convert && HasMatrix3D() && !motion.Has3DMotionProperties(span))
                span->ConvertMotionObject2Dto3D(true);
            if (motion.ApplyTransformToMotionObject(span, this, m, false))
                return;
        }
    }
    // Made before the two flags are cleared, since its Transform() answer at the end decides
    // whether the stage hears of the move.
    StageUpdateSwitches switches;
    sInvalidateUpdatesZuzorArod = false;
    // Invalidation and the undo record must see the old matrix: the first marks the place the
    // instance is leaving, the second keeps the state to return to.
    Invalidate(kInvalidateSelf);
    SaveUndo();
    MATRIX placed;
    MatrixConcat(&matrix, m, &placed);
    matrix = placed;
    sTransformUpdatesZuzorArod = false;
    CPicObj::Transform(m, convert, a, b);
    if (switches.Transform())
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheUpdateTransform(this);
}

// Applies m before the instance's own matrix, so it works in the item's space. If the matrix
// doubles and m shifts by 100, x = 10 lands at (10 + 100) * 2 = 220 here, but at 10 * 2 + 100 =
// 120 in Transform. The true passed to the motion code marks this order.
void CPicSwf::PreTransform(MATRIX* m)
{
    if (!m)
        return;
    if (CPicFrame* span = PicSwfFrame(this); span && span->IsMotionObject() && !PicSwfBypassesTween(this)) {
        MotionTransform& motion = GetMotionTransform();
        if (!motion.IsApplyingMotionObjectTransform(span) && motion.ApplyTransformToMotionObject(span, this, m, true))
            return;
    }
    StageUpdateSwitches switches;
    sInvalidateUpdatesZuzorArod = false;
    Invalidate(kInvalidateSelf);
    SaveUndo();
    MATRIX placed;
    MatrixConcat(m, &matrix, &placed);
    matrix = placed;
    sTransformUpdatesZuzorArod = false;
    CPicObj::PreTransform(m);
    if (switches.Transform())
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheUpdateTransform(this);
}

// ----- Movie export ------------------------------------------------------------------------------

void CPicSwf::DrawMovie(IMovieBuilder* builder)
{
    // The builder's matrix and colour are shared by everything exported through it, so both are
    // saved here and put back after the object is drawn.
    const MATRIX savedMatrix = builder->Mat();
    const ColorTransform savedColour = builder->CXform();
    builder->Concat(&matrix);
    if (GetColorEffect().m_kind != ColorTransformExtended::kNone)
        builder->Concat(&ColorEffectForReading());
    // An unnamed instance passes a null name rather than an empty string.
    builder->DrawObject(this, 0, m_propertyInstance.m_instanceName.IsEmpty() ? nullptr : &m_propertyInstance.m_instanceName);
    builder->SetCXform(savedColour);
    builder->SetMat(savedMatrix);
}

bool CPicSwf::PagesEqualForExport(CMovieContext*, CPicSwf* a, CPicSwf* b)
{
    // Two instances without an item do not count as equal, so neither can stand for the other in
    // export.
    return a && b && a->m_item && a->m_item == b->m_item;
}

bool CPicSwf::EqualForExport(CMovieContext* context, CPicSwf* a, CPicSwf* b)
{
    if (!PagesEqualForExport(context, a, b))
        return false;
    // Equal values give equal parameter-setting scripts.
    if ((a->HasParameters() || b->HasParameters()) &&
        !SameParameterScript(a->m_propertyInstance.m_instanceProps, b->m_propertyInstance.m_instanceProps))
        return false;
    if (!ActionsEqual(a->Actions(), b->Actions()))
        return false;
    // Equal scripts can still act differently on different pages when they depend on the scene.
    // Testing only a is enough, because the actions of both were found equal above.
    return a->OwnerPage() == b->OwnerPage() || !a->ContainsSceneSensitiveActions();
}

bool CPicSwf::ContainsSceneSensitiveActions()
{
    return ContainsSceneSensitiveGoto();
}

void CPicSwf::AddScriptExporters(IMovieBuilder* builder)
{
    CAccessibleInfo::AddScriptExporters(builder);
    m_propertyInstance.AddScriptExporters(builder);
    CPicObj::AddScriptExporters(builder);
}

void CPicSwf::PublishAccessibilityInfo(IAccessibilityMovieOutput* output)
{
    // Accessibility data is written under the instance's name, so an unnamed instance publishes
    // none. GetAccessibilityScript keeps the same rule and returns an empty string.
    if (!m_propertyInstance.m_instanceName.IsEmpty())
        DumpAccessibilityInfo(output, m_propertyInstance.m_instanceName);
}

CString CPicSwf::GetAccessibilityScript(int scriptVersion)
{
    if (m_propertyInstance.m_instanceName.IsEmpty() || !HasAccessibilityInfo(true))
        return CString();
    CString script;
    GetScriptText(&m_propertyInstance.m_instanceName, script, scriptVersion);
    return script;
}

// ----- Undo ----------------------------------------------------------------------------------------

void CPicSwf::SaveUndo()
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    // One record per transaction is enough, because it holds the state before the first change.
    // Later calls within the same transaction find their id already stored and return.
    if (!open || CUndoTransaction::m_undoDisabled || m_undoId == static_cast<unsigned>(CUndoTransaction::theUndoId))
        return;
    // Stored before the record is built, so a SaveUndo reached while building it returns at once
    // instead of adding a second record.
    m_undoId = static_cast<unsigned>(CUndoTransaction::theUndoId);
    open->AddItem(new CPicSwfUndoItem(this));
}

// Copies the matrix and parameters by value and keeps the item as a plain pointer. The effect
// state is recorded into this same undo item.
CPicSwfUndoItem::CPicSwfUndoItem(CPicSwf* object)
    : m_object(object), m_matrix(object->matrix), m_item(object->m_item), m_parameters(object->m_propertyInstance)
{
    object->SaveUndoForGraphicEffectInstance(this);
}

void CPicSwfUndoItem::Apply()
{
    CPicSwf* o = m_object;
    // Records the present state before anything is put back, so that the step can itself be
    // reversed. The SaveUndo inside Detach then adds no second record.
    o->SaveUndo();
    o->Invalidate(CPicObj::kInvalidateSelf);
    o->matrix = m_matrix;
    // Relinking goes through Detach and Attach so that both items keep a correct list of
    // instances. A saved null item simply leaves the instance without one.
    if (m_item != o->m_item) {
        o->Detach();
        o->Attach(m_item);
    }
    if (!(m_parameters == o->m_propertyInstance)) {
        o->m_propertyInstance = m_parameters;
        // The assignment above also replaces the definition link, so it is pointed again at the
        // item just restored.
        o->m_propertyInstance.m_definition = m_item;
    }
    if (CDocumentModel* doc = o->OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(o);
    ApplyGraphicEffectInstanceUndoItem();
}
