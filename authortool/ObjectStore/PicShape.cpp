#include "ObjectStore/PicShape.h"

#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeRecords.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicShapeUndo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"
#include "History/Undo.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

IMPLEMENT_SERIAL(CPicShape, CPicObj, 1)

namespace {

constexpr KsaSchemaVersion kPicShapeVersions[] = {{2, 5}, {3, 8}, {4, 9}, {5, 9}, {6, 9}};
// How far the area of a closed edit is grown, twips.
constexpr SCOORD kEditUpdateMargin = 100;

// Clears a static flag for a scope and puts its value back at the end.
class ClearFlagInScope
{
public:
    explicit ClearFlagInScope(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = false; }
    ~ClearFlagInScope() { m_flag = m_saved; }
    ClearFlagInScope(const ClearFlagInScope&) = delete;
    ClearFlagInScope& operator=(const ClearFlagInScope&) = delete;
    bool Saved() const { return m_saved; }

private:
    bool& m_flag;
    bool m_saved;
};

// A drawing's edges stand on the stage as its matrix (and those of the
// groups holding it) placed them: after a transform the drawing and every
// object inside it are built again, not only once the selection changes.
void QueueRedrawnAfterTransform(IStagePlayerManager& stage, CPicObj* object)
{
    stage.CacheChangedObjects(object, true);
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        QueueRedrawnAfterTransform(stage, child);
}

} // namespace

CPicShape::CPicShape(bool recordUndo) : CPicObj(recordUndo)
{
    MatrixIdentity(&matrix);
    MatrixIdentity(&displayMatrix);
    ShapeInit(&shape, nullptr);
    ConnectShape();
    ShapeInit(&alternateShape, nullptr);
    ShapeInit(&strokeOutlineShape, nullptr);
    ShapeInit(&spareShape, nullptr);
}

CPicShape::~CPicShape()
{
    EndScriptEdit(false);
    CleanUpInStagePlayerForDestructor();
    ShapeFree(&shape);
    symbolStageShapes.clear();
    ShapeFree(&alternateShape);
    ShapeFree(&strokeOutlineShape);
    ShapeFree(&spareShape);
}

void CPicShape::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicShape(this);
}

void CPicShape::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicShape(this);
}

uint8_t CPicShape::SchemaForVersion(int version)
{
    return CKsaVersion::SchemaForVersion(kPicShapeVersions, version);
}

int CPicShape::ShapeLevelForSchema(int schema)
{
    return schema < 3 ? 0 : schema - 2;
}

void CPicShape::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        EndScriptEdit();
    CPicObj::Serialize(ar);
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(kPicShapeVersions, ar);
        ar << schema << matrix;
        ShapeSave(&shape, ar, ShapeLevelForSchema(schema));
        return;
    }
    uint8_t schema;
    ar >> schema;
    // A newer record carries a shape of a level this code cannot read.
    CKsaVersion::CheckSchema(kPicShapeVersions, schema);
    ar >> matrix;
    ShapeFree(&shape);
    ShapeInit(&shape, nullptr);
    // Reading is no edit: the hook is connected afterwards, and the read
    // edges close an edit of their own, so that undoing the next edit does
    // not take them away with its own edges.
    int err = 0;
    try {
        err = ShapeRestore(&shape, ar, ShapeLevelForSchema(schema));
    } catch (...) {
        ConnectShape();
        throw;
    }
    SRECT read;
    ShapeCalcUpdate(&shape, &read);
    ConnectShape();
    boundsValid = false;
    if (err != 0)
        AfxThrowMemoryException();
}

bool CPicShape::IsGroup() const
{
    if (IsPicFrame() || (GetObjectBits() & 0x01) != 0)
        return false;
    if (GetFirstChild() != nullptr)
        return true;
    return !IsFloater();
}

bool CPicShape::GetSerializeWarning(int version, CStringArray& warnings)
{
    return CPicObj::GetSerializeWarning(version, warnings);
}

// ---------------------------------------------------------------------------
// Undo

void CPicShape::SaveUndo()
{
    boundsValid = false;
    Invalidate(kInvalidateSelf);
    boundsValid = false;
    if (IsMotionObjectPath() && !IsRecordingPathEdits())
        return;
    if (undoSaved)
        return;
    CUndoTransaction* transaction = CUndoTransaction::theUndo;
    // Edits without a transaction go unrecorded, and so do edits of another
    // document's objects: that transaction's history could not undo them.
    CDocumentModel* doc = OwnerModel();
    if (!transaction || CUndoTransaction::m_undoDisabled || (doc && doc != transaction->GetDocModel())) {
        shape.undo = nullptr;
        return;
    }
    transaction->AddItem(new CPicShapeUndoItem(this, transaction->m_kind == 1));
    undoSaved = true;
}

void CPicShape::ShapeChanged()
{
    if (sInvalidateUpdatesZuzorArod)
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheChangedObjects(this, true);
    SaveUndo();
}

void CPicShape::ConnectShape()
{
    shape.changeProc = PShapeProc;
    shape.changeContext = this;
}

void CPicShape::PShapeProc(void* context)
{
    static_cast<CPicShape*>(context)->ShapeChanged();
}

SRECT CPicShape::PendingEditArea()
{
    SRECT changed;
    ShapePendingUpdate(&shape, &changed);
    SRECT placed;
    RectSetEmpty(&placed);
    if (!RectIsEmpty(&changed)) {
        MatrixTransformRect(&matrix, &changed, &placed);
        RectInset(-kEditUpdateMargin, &placed);
    }
    return placed;
}

void CPicShape::CalcUpdateSelf()
{
    CPicObj::CalcUpdateSelf();
    CloseShapeEdit();
}

void CPicShape::CloseShapeEdit()
{
    // Only a shape changed in this edit has an edit to close.
    if (shape.flags & (SHAPE::shapeChangeNotified | SHAPE::shapeNeedsMerge)) {
        if (CUndoTransaction::theUndo)
            ShapeSimplify(&shape);
        SRECT changed;
        ShapeCalcUpdate(&shape, &changed);
        if (!RectIsEmpty(&changed)) {
            SRECT placed;
            MatrixTransformRect(&matrix, &changed, &placed);
            RectInset(-kEditUpdateMargin, &placed);
            m_update.Add(&placed);
        }
    }
    ShapeReset(&strokeOutlineShape);
    ShapeReset(&spareShape);
    ShapeBezierInvalidate(&shape, 0);
    undoSaved = false;
}

// ---------------------------------------------------------------------------
// Matrix and transforms

int CPicShape::GetMatrix(MATRIX* m)
{
    *m = matrix;
    return 1;
}

int CPicShape::SetMatrix(MATRIX* m)
{
    matrix = *m;
    return 1;
}

void CPicShape::Transform(MATRIX* m, bool a, bool b, bool c)
{
    ClearFlagInScope invalidateFlag(sInvalidateUpdatesZuzorArod);
    Invalidate(kInvalidateSelf);
    SaveUndo();
    MatrixConcat(&matrix, m, &matrix);
    bool transformFlag;
    {
        ClearFlagInScope transformScope(sTransformUpdatesZuzorArod);
        CPicObj::Transform(m, a, b, c);
        transformFlag = transformScope.Saved();
    }
    if (transformFlag) {
        if (CDocumentModel* doc = OwnerModel()) {
            doc->GetStagePlayerManager().CacheUpdateTransform(this);
            QueueRedrawnAfterTransform(doc->GetStagePlayerManager(), this);
        }
        FrameSelectedGroupAgain();
    }
}

void CPicShape::FrameSelectedGroupAgain()
{
    // A selected group's frame on the stage is placed by its matrix: moved,
    // turned or skewed, the frame follows (and those of the selected
    // groups inside it); a drawing object's likewise.
    if (!FramedWhenSelected())
        return;
    if (IsSelected())
        for (StageDisplayObject* d : StageDisplayList())
            PrepareSelectionFeedback(d);
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicShape())
            static_cast<CPicShape*>(child)->FrameSelectedGroupAgain();
}

void CPicShape::PreTransform(MATRIX* m)
{
    ClearFlagInScope invalidateFlag(sInvalidateUpdatesZuzorArod);
    Invalidate(kInvalidateSelf);
    SaveUndo();
    MATRIX current;
    GetMatrix(&current);
    MATRIX combined;
    MatrixConcat(m, &current, &combined);
    SetMatrix(&combined);
    bool transformFlag;
    {
        ClearFlagInScope transformScope(sTransformUpdatesZuzorArod);
        CPicObj::PreTransform(m);
        transformFlag = transformScope.Saved();
    }
    if (transformFlag) {
        if (CDocumentModel* doc = OwnerModel()) {
            doc->GetStagePlayerManager().CacheUpdateTransform(this);
            QueueRedrawnAfterTransform(doc->GetStagePlayerManager(), this);
        }
        FrameSelectedGroupAgain();
    }
}

void CPicShape::Select(bool select, bool quiet)
{
    const bool wasSelected = IsSelected();
    CPicObj::Select(select, quiet);
    if (wasSelected != IsSelected() && IsFloater())
        UpdateSelf(GetStagePlayer());
}

// ---------------------------------------------------------------------------
// The primitives' questions, answered for a plain shape

void CPicShape::GetPrimitiveLine(SHAPE_LINE* line)
{
    *line = SHAPE_LINE{};
    line->capType = 1;
    line->joinType = 1;
    line->miterLimit = 0x300;
}

void CPicShape::GetPrimitiveFill(SHAPE_FILL* fill)
{
    *fill = SHAPE_FILL{};
}
