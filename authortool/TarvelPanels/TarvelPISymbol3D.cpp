// The 3D position and view section: the selected instance's 3D position
// and projected size, the document's perspective angle and vanishing point
// with its reset, previewed live while a value is scrubbed and written as
// one step when the gesture ends.
#include "TarvelPanels/TarvelPISymbolEffects.h"

#include <algorithm>
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Utility/Units.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace tarvel {

using namespace nubraui;

namespace {

// Gives the twips in one ruler unit, taking unit 2 when there is no document. A factor of zero or
// less becomes 20, the twips in a pixel, so callers can divide by the result without testing it.
double ThreeDFactorOf(CSketchDoc* doc)
{
    const int f = UnitFactor(doc ? doc->GetRulerUnits() : 2);
    return f > 0 ? f : 20;
}

// The object's 3D position in twips (through its animated matrix at the
// current frame when tweened).
SPOINT3D ThreeDPositionOf(CPicObj* object, Matrix3D* animated)
{
    // The position stays at 0, 0, 0 for a null object or one without a 3D instance. Callers that
    // must tell this from a real origin test the 3D instance themselves.
    SPOINT3D p{0, 0, 0};
    ThreeDInstance* threeD = object ? object->GetThreeDInstance() : nullptr;
    if (!threeD)
        return p;
    threeD->Get3DPosition(p);
    Matrix3D a;
    // The stored position is that of the object alone; in a tween the matrix of the current frame
    // still has to be applied to it. The caller's matrix is written only on this path and
    // otherwise keeps what it held.
    if (object->BelongsToNewAnimationSpan() && object->GetAnimationBetweenFrame3DMatrix(&a, 0, true)) {
        float x, y, z;
        a.apply(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), &x, &y, &z);
        p = SPOINT3D{static_cast<SCOORD>(std::lround(x)), static_cast<SCOORD>(std::lround(y)),
                     static_cast<SCOORD>(std::lround(z))};
        if (animated)
            *animated = a;
    }
    return p;
}

// Width and height of the object's bounds on the stage (twips); 0 by 0
// where a corner of them lies at or behind the eye, as the stage then shows
// nothing of it.
void ThreeDProjectedSize(CSketchView* view, CPicObj* object, double& width, double& height)
{
    // The object must not be null here. Outside a tween, or without a 3D matrix, the plain 2D
    // bounds are measured; otherwise they are replaced by their projection through the stage
    // player.
    CPicBounds bounds;
    object->GetBounds(&bounds);
    SRECT r = bounds.m_rect;
    if (object->BelongsToNewAnimationSpan() && object->HasMatrix3D()) {
        Matrix3D m;
        object->GetMatrix3D(&m);
        SRECT out;
        SPOINT corners[4];
        Project2DBoundsInFront(view ? view->GetStagePlayer(false) : nullptr, &m, &r, &out, corners);
        r = out;
    }
    if (RectIsEmpty(&r)) {
        width = height = 0;
        return;
    }
    // The first operand is widened before the subtraction, so the difference of two far apart
    // coordinates is taken in floating point.
    width = static_cast<double>(r.xmax) - r.xmin;
    height = static_cast<double>(r.ymax) - r.ymin;
}

bool ThreeDWithinTwips(double value, double factor)
{
    // The limit applies to the value in twips, not to the number shown: 100 at a factor of 20 is
    // tested as 2000. The sign is ignored, the limit itself passes, and infinities and NaN fail.
    return std::isfinite(value) && std::fabs(value * factor) <= PI3DModel::kMaxTwips;
}

} // namespace

// ---------------------------------------------------------------------------
// Model

PI3DModel::PI3DModel() = default;

PI3DModel::~PI3DModel()
{
    // A gesture still open when the model goes away has preview matrices sitting in the objects,
    // so they are put back first. Without a manager there is no view to reach and the saved state
    // is simply dropped.
    if (m_interaction && GetManager())
        CancelInteraction();
}

double PI3DModel::UnitFactorOf() const
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    return ThreeDFactorOf(view ? view->GetDocument() : nullptr);
}

// The reference parameters work both ways: the caller passes in what its fields show, and they are
// overwritten with what the document holds, in ruler units. True means that the caller has
// something to take over; on false the parameters are as they came in.
bool PI3DModel::ModelUpdated3D(double& x, double& y, double& z, double& width, double& height, double& angle,
                               double& vanishX, double& vanishY, bool& valid)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view) {
        m_has3DObject = false;
        return false;
    }
    CPicObj* object = view->GetSelected3DObj();
    if (!object || !object->GetThreeDInstance()) {
        m_has3DObject = false;
        // Losing the 3D object is reported once, as true with valid false and the numbers
        // untouched. Clearing the remembered object makes the following calls return false until a
        // 3D object is selected again.
        if (m_lastObject) {
            m_lastObject = nullptr;
            valid = false;
            return true;
        }
        return false;
    }
    m_has3DObject = true;
    const SPOINT3D p = ThreeDPositionOf(object, nullptr);
    CSketchDoc* doc = view->GetDocument();
    const double f = ThreeDFactorOf(doc);
    const double docAngle = doc ? doc->GetViewAngle3D() : angle;
    const SPOINT vanish = doc ? doc->GetVanishingPoint() : SPOINT{0, 0};
    double w = 0, h = 0;
    // The position is compared with the remembered twips, but angle and vanishing point with the
    // values passed in. When all agree, only the projected size can still differ, so x, y and z
    // are left as the caller gave them.
    if (object == m_lastObject && p.x == m_lastPosition.x && p.y == m_lastPosition.y && p.z == m_lastPosition.z &&
        docAngle == angle && vanish.x / f == vanishX && vanish.y / f == vanishY) {
        ThreeDProjectedSize(view, object, w, h);
        if (w / f == width && h / f == height)
            return false;
        width = w / f;
        height = h / f;
    } else {
        m_lastObject = object;
        m_lastPosition = p;
        // Twips are turned into ruler units: 1000 twips at a factor of 20 show as 50.
        x = p.x / f;
        y = p.y / f;
        z = p.z / f;
        ThreeDProjectedSize(view, object, w, h);
        width = w / f;
        height = h / f;
    }
    // An object with no visible size is not remembered, so the next call reads everything afresh
    // instead of taking the short comparison above.
    if (width == 0 && height == 0)
        m_lastObject = nullptr;
    angle = docAngle;
    vanishX = vanish.x / f;
    vanishY = vanish.y / f;
    valid = true;
    return true;
}

void PI3DModel::RestorePreview()
{
    if (!m_interaction || m_savedMatrices.empty())
        return;
    // Saved matrices and centres are matched to the list by position alone. The index therefore
    // advances for a skipped null entry too; otherwise later objects would get their neighbour's
    // placement.
    size_t i = 0;
    for (POSITION pos = m_interaction->GetHeadPosition(); pos && i < m_savedMatrices.size(); ++i) {
        auto* object = static_cast<CPicObj*>(m_interaction->GetNext(pos));
        if (!object)
            continue;
        object->SetMatrix3D(m_savedMatrices[i], true);
        if (ThreeDInstance* threeD = object->GetThreeDInstance())
            threeD->SetCenter3D(m_savedCentres[i], false);
    }
}

// Forgets the gesture without touching the objects. Whoever wants the preview undone has to call
// RestorePreview first, since the saved matrices are gone afterwards.
void PI3DModel::EndInteraction()
{
    m_interaction.reset();
    m_savedMatrices.clear();
    m_savedCentres.clear();
}

// Takes a preview back completely. The list is needed twice, by RestorePreview and to tell the
// player which objects changed, so EndInteraction has to come last.
void PI3DModel::CancelInteraction()
{
    RestorePreview();
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (view) {
        CSketchDoc* doc = view->GetDocument();
        if (IStagePlayer* player = view->GetStagePlayer(false)) {
            if (doc) {
                // Previewing an angle or vanishing point changes only the player, never the
                // document, so the document still has the values to return to. This also runs when
                // no gesture is open.
                player->SetStageFieldView(doc->GetViewAngle3D());
                player->SetStageVanishPoint(doc->GetVanishingPoint());
            }
            if (m_interaction)
                for (POSITION pos = m_interaction->GetHeadPosition(); pos;)
                    player->CacheChangedObjects(static_cast<CPicObj*>(m_interaction->GetNext(pos)));
        }
        view->SetVanishingPointGuide(false, view->GetVanishingPointGuide());
        view->InvalidateDocRect(nullptr, false, false);
    }
    EndInteraction();
}

// Handles one kind of change per call: the angle, the vanishing point, or, with neither flag set,
// a move to the absolute position x, y, z in ruler units. Without commit it previews, with commit
// it writes an undoable step. True means that something was previewed or written.
bool PI3DModel::Apply3DTransform(double x, double y, double z, double angle, double vanishX, double vanishY,
                                 bool commit, bool isAngle, bool isVanish)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view) {
        m_has3DObject = false;
        return false;
    }
    CPicObj* object = view->GetSelected3DObj();
    ThreeDInstance* objectThreeD = object ? object->GetThreeDInstance() : nullptr;
    const bool isMove = !isAngle && !isVanish;
    // A move needs a selected object with a 3D instance. Angle and vanishing point belong to the
    // document and go on without one.
    if (isMove && !objectThreeD)
        return false;
    CSketchDoc* doc = view->GetDocument();
    const double f = ThreeDFactorOf(doc);
    // Values that cannot be stored are refused: what was previewed goes back.
    const bool refused = isMove ? !(ThreeDWithinTwips(x, f) && ThreeDWithinTwips(y, f) && ThreeDWithinTwips(z, f))
                         : isAngle ? !(std::isfinite(angle) && angle >= 1 && angle <= 179)
                                   : !(ThreeDWithinTwips(vanishX, f) && ThreeDWithinTwips(vanishY, f));
    // Only the values of the kind being changed were tested, so an odd number in another field
    // does not block the edit. For the angle 1 and 179 are still accepted, while 0 and 180 are
    // refused.
    if (refused) {
        CancelInteraction();
        return false;
    }
    Matrix3D m;
    // Moves are measured from where the gesture began, so the previous preview is undone before
    // the position is read. From 50, scrubbing to 60 and then 70 must give offsets of 10 and 20;
    // without this the second would be added to the first. The final step relies on it as well.
    if (isMove)
        RestorePreview();
    Matrix3D animated;
    const SPOINT3D p = object ? ThreeDPositionOf(object, &animated) : SPOINT3D{0, 0, 0};
    SPOINT3D centre{0, 0, 0};
    if (objectThreeD)
        objectThreeD->GetCenter3D(centre, true);
    // The objects are collected once and kept until the gesture ends, so all previews and the
    // final step work on the same list. A typed value, which had no preview, collects them here on
    // its commit.
    if (!m_interaction) {
        m_interaction = std::make_unique<CObList>();
        view->GetMovieClipList(m_interaction.get(), isMove, !isMove);
    }
    if (m_savedMatrices.empty() || m_savedCentres.empty()) {
        m_savedMatrices.clear();
        m_savedCentres.clear();
        // This runs before the first preview writes anything, so it records the true placements.
        // An object without a 3D instance still gets an entry, with a zero centre, to keep both
        // vectors in step with the list.
        for (POSITION pos = m_interaction->GetHeadPosition(); pos;) {
            auto* each = static_cast<CPicObj*>(m_interaction->GetNext(pos));
            Matrix3D saved;
            each->GetMatrix3D(&saved);
            SPOINT3D c{0, 0, 0};
            if (ThreeDInstance* threeD = each->GetThreeDInstance())
                threeD->GetCenter3D(c, false);
            m_savedMatrices.push_back(saved);
            m_savedCentres.push_back(c);
        }
    }
    // Remembering the starting position lets the next ModelUpdated3D notice that the object has
    // moved on from it and refresh the fields.
    if (object)
        m_lastPosition = p;
    // The offset is formed in ruler units and turned back into twips. With the object at 1000
    // twips, a factor of 20 and a new x of 60, dx is (60 - 50) * 20 = 200.
    const double dx = (x - p.x / f) * f, dy = (y - p.y / f) * f, dz = (z - p.z / f) * f;
    if (isMove)
        m.move(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz));
    // The vanishing point is kept at whole ruler units, cut toward zero: at a factor of 20, 12.7
    // becomes 240 twips and -12.7 becomes -240.
    const SPOINT vanish{static_cast<SCOORD>(std::trunc(vanishX) * f), static_cast<SCOORD>(std::trunc(vanishY) * f)};
    if (isVanish) {
        // The guide shows the point while it is scrubbed.
        view->SetVanishingPointGuide(!commit, vanish);
        view->InvalidateDocRect(nullptr, false, false);
    }
    // A value equal to the starting position needs no step. RestorePreview has already put the
    // objects back, so the saved state can go; if the scrub continues, the next call collects the
    // list and matrices again.
    if (isMove && m.isIdentity()) {
        EndInteraction();
        return false;
    }
    IStagePlayer* player = view->GetStagePlayer(false);
    if (!commit) {
        if (player) {
            if (isAngle)
                player->SetStageFieldView(angle);
            if (isVanish)
                player->SetStageVanishPoint(vanish);
        }
        if (!isMove)
            m.init(1.0f);
        // A tween's target shows its frame's placement moved by M: its own 2D
        // matrix undone, then the tween's at the current frame, then M.
        float cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y), cz = static_cast<float>(centre.z);
        // The centre goes through the tween's matrix first and the move second, because the offset
        // was measured from the tweened position.
        if (object && object->BelongsToNewAnimationSpan())
            animated.apply(cx, cy, cz, &cx, &cy, &cz);
        m.apply(cx, cy, cz, &cx, &cy, &cz);
        const SPOINT3D movedCentre{static_cast<SCOORD>(std::lround(cx)), static_cast<SCOORD>(std::lround(cy)),
                                   static_cast<SCOORD>(std::lround(cz))};
        std::vector<bool> tweened;
        for (POSITION pos = m_interaction->GetHeadPosition(); pos;) {
            auto* each = static_cast<CPicObj*>(m_interaction->GetNext(pos));
            ThreeDInstance* threeD = each->GetThreeDInstance();
            Matrix3D frameMatrix;
            const bool inTween = threeD && each->BelongsToNewAnimationSpan() &&
                                 each->GetAnimationXForm3DMatrix(&frameMatrix, 0, true, true);
            // The entry is added before objects without a 3D instance are skipped, so the index
            // matches the list when the tween targets are put back below.
            tweened.push_back(inTween);
            if (!threeD)
                continue;
            if (inTween) {
                MATRIX own2D{fixed1, 0, 0, fixed1, 0, 0};
                each->GetMatrix(&own2D);
                Matrix3D product(own2D);
                // A 2D matrix with a zero scale has no inverse. The identity then stands in, so
                // that the frame's matrix and the move are still applied.
                if (!product.invert())
                    product.init(1.0f);
                Matrix3D::mulInPlace(product, product, frameMatrix);
                Matrix3D::mulInPlace(product, product, m);
                each->SetMatrix3D(product, false);
                threeD->SetCenter3D(movedCentre, false);
                threeD->Set3DState(4);
            } else if (isMove || each->HasMatrix3D()) {
                // The matrix is changed in place and stays so until RestorePreview. For an angle
                // or vanishing point m is the identity, which leaves the placement alone, and
                // objects without a 3D matrix are left out.
                threeD->Concat3DMatrix(m, true);
            }
            if (player) {
                player->CacheChangedObjects(each);
                if (each->HasMatrix3D()) {
                    Matrix3D adjusted;
                    each->GetAdjustedMatrix3D(&adjusted, false);
                    player->UpdateTransform3D(each, adjusted);
                }
            }
        }
        // The player runs while the tween targets still hold their preview matrices; the loop that
        // follows takes those away again.
        if (player)
            player->QXP_DoPlay();
        view->InvalidateDocRect(nullptr, false, false);
        // The tween's targets go back to what the tween gives them at once.
        size_t i = 0;
        for (POSITION pos = m_interaction->GetHeadPosition(); pos && i < m_savedMatrices.size(); ++i) {
            auto* each = static_cast<CPicObj*>(m_interaction->GetNext(pos));
            // Objects outside a tween keep their preview, since the next call or a cancel restores
            // them. Tween targets are reset now, along with the state set for the preview.
            if (i >= tweened.size() || !tweened[i])
                continue;
            each->SetMatrix3D(m_savedMatrices[i], false);
            if (ThreeDInstance* threeD = each->GetThreeDInstance()) {
                threeD->SetCenter3D(m_savedCentres[i], false);
                threeD->Set3DState(0);
            }
        }
        return true;
    }

    // The final step; a view left as the document has it records none.
    if (doc && ((isAngle && doc->GetViewAngle3D() == angle) ||
                (isVanish && doc->GetVanishingPoint().x == vanish.x && doc->GetVanishingPoint().y == vanish.y))) {
        EndInteraction();
        return false;
    }
    TransactionDescriptor descriptor(isAngle    ? kEdit3DViewAngle
                                     : isVanish ? kEdit3DVanishPoint
                                                : kEdit3DTranslation);
    if (isAngle) {
        descriptor.SetArguments(1, angle);
        if (player)
            player->SetStageFieldView(angle);
        m.init(1.0f);
    } else if (isVanish) {
        descriptor.SetArguments(1, vanish);
        if (player)
            player->SetStageVanishPoint(vanish);
        m.init(1.0f);
    } else {
        // A move is described by its offset in twips, cut to whole numbers, and not by the
        // position reached.
        descriptor.SetArguments(2, DescriptorPoint3{static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                                                    static_cast<int32_t>(dz)},
                                true);
    }
    CDocumentPage* page = view->GetPage();
    if (!page) {
        EndInteraction();
        return false;
    }
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        if (isMove) {
            for (POSITION pos = m_interaction->GetHeadPosition(); pos;) {
                auto* each = static_cast<CPicObj*>(m_interaction->GetNext(pos));
                ThreeDInstance* threeD = each->GetThreeDInstance();
                if (!threeD)
                    continue;
                // For a tweened object the parent frame is saved for undo as well, and this has to
                // happen before the transform changes anything.
                if (each->BelongsToNewAnimationSpan())
                    if (auto* frame = dynamic_cast<CPicFrame*>(each->GetParent()))
                        frame->SaveUndo();
                // The previews were undone at the start of this call, so the whole offset is
                // applied exactly once to the original placement.
                threeD->Transform3D(m, view->EditMultiple(), true);
                if (!each->HasMatrix3D())
                    threeD->SetChanged(1);
                if (player)
                    player->CacheChangedObjects(each);
            }
        } else if (doc) {
            // The document's undo state is saved before its view settings change. Motion objects
            // are recalculated afterwards, when the new angle or vanishing point is in place.
            doc->SaveUndo();
            if (isAngle)
                doc->SetViewAngle3D(angle);
            else
                doc->SetVanishingPoint(vanish);
            view->ForceRecalcOnAllMotionObjects(true, false);
        }
        block.EndTransaction();
    } catch (CException* e) {
        // Exceptions may arrive as a pointer or as a reference, and both handlers do the same: the
        // transaction is aborted, the gesture forgotten and false returned, which makes
        // EditChanged reload the fields.
        block.AbortTransaction(e);
        EndInteraction();
        return false;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        EndInteraction();
        return false;
    }
    EndInteraction();
    view->InvalidateDocRect(nullptr, false, false);
    return true;
}

// ---------------------------------------------------------------------------
// Section

namespace {
// The order has to match the controller's Field values. InitControls fills the fields by index,
// ConnectControls casts the same index to a Field, and Set3DPosition writes its values in this
// order too.
const char* const kThreeDFieldIDs[] = {"UI_3D_XPOS",      "UI_3D_YPOS",      "UI_3D_ZPOS",
                                 "UI_3D_VIEW_ANGLE", "UI_VANISH_XPOS", "UI_VANISH_YPOS"};
} // namespace

PISymbol3DPositionSection::~PISymbol3DPositionSection() = default;

void PISymbol3DPositionSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls)
{
    for (int i = 0; i < PISymbol3DPositionController::kFieldCount; ++i)
        fields[i] = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>(kThreeDFieldIDs[i]);
    widthField = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_3D_WIDTH");
    heightField = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_3D_HEIGTH");
    resetButton = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_VANISH_RESET");
    fovIcon = InitPictureButton(builder, controls, "UI_FIELDOFVIEW_ICON");
    vanishIcon = InitPictureButton(builder, controls, "UI_VANISHPT_ICON");
    if (fovIcon)
        fovIcon->SetImageBaseName("FieldOfView");
    if (vanishIcon)
        vanishIcon->SetImageBaseName("VanishPoint");
    // Width and height are results of the projection and cannot be edited, so they start disabled;
    // PutSettingsToUI keeps them so whatever is selected.
    for (auto* size : {widthField.get(), heightField.get()})
        if (size) {
            size->SetNumericInput(1);
            PISectionController::EnableCtrl(size, false);
        }
}

bool PISymbol3DPositionSection::SectionSupportsSelectionType(int type)
{
    CSketchView* view = EffectsActiveView();
    // One selected object in a classic tween hides the section, whatever the selection type.
    if (view)
        if (CFrameSelectionList* frames = view->GetFrameSelectionList())
            if (frames->SelectionContainsObjectsInClassicTweens())
                return false;
    switch (type) {
    case kSelectionTypeMovieClip:
    case kSelectionTypeVeldsparText:
    case kSelectionTypeComponent:
        return true;
    case kSelectionTypeMixed:
        if (!view)
            return true;
        // A mixed selection qualifies only if no object in it fails: each needs a 3D instance and
        // the view's consent to 3D. An empty list, or no view at all, counts as supported.
        for (CPicObj* object : view->GetSelectedStageObjects())
            if (object && !(object->GetThreeDInstance() && view->CanApply3D(object)))
                return false;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Controller

PISymbol3DPositionController::PISymbol3DPositionController(PISymbol3DPositionSection* section)
    : PISectionController(section, 0), m_width(section->widthField), m_height(section->heightField),
      m_reset(section->resetButton), m_fovIcon(section->fovIcon), m_vanishIcon(section->vanishIcon)
{
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[i] = section->fields[i];
}

PISymbol3DPositionController::~PISymbol3DPositionController()
{
    // Deactivating stops the listening and cancels an open preview. The bitmap objects are handled
    // next, as a gesture that began but never ended leaves its list filled.
    SetActivated(false);
    if (!m_bitmapObjects.empty())
        GraphicEffectInstance::ResetSymbolBitmapObject(m_bitmapObjects, true, true);
}

void PISymbol3DPositionController::ConnectControls()
{
    for (int i = 0; i < kFieldCount; ++i)
        if (m_fields[i]) {
            m_fields[i]->SetNumericInput(i == kAngle ? 1 : 2);
            m_fields[i]->SetCancelsOnFocusLoss(true);
            const Field field = static_cast<Field>(i);
            // The handler gets its own copy of the field's index, so one function serves all
            // fields and still knows which was changed.
            m_fields[i]->NotifyWhenChangedInteractively(
                [this, field](const UI_InteractiveControlChangedMessage& m) { EditChanged(field, m); });
        }
    if (m_reset)
        m_reset->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { ResetControlChanged(); });
}

void PISymbol3DPositionController::SetActivated(bool on)
{
    auto& broadcaster = kestopro::messaging::GetToolModifyingObjectBroadcaster();
    // The flag keeps repeated calls from registering or unregistering twice.
    if (on && !m_listening) {
        ListenTo(broadcaster);
        m_listening = true;
    } else if (!on && m_listening) {
        StopListeningTo(broadcaster);
        m_listening = false;
    }
    // A panel closing mid-gesture takes the preview back.
    if (!on && m_model && m_model->GetManager() && m_model->HasInteraction())
        m_model->CancelInteraction();
}

// While a tool changes objects on the stage only the numbers are read again. Which controls are
// enabled is left to UpdateInspector.
void PISymbol3DPositionController::ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage&)
{
    if (m_model && m_model->GetManager())
        SetTargetInfo();
}

void PISymbol3DPositionController::UpdateInspector()
{
    if (m_model && m_model->GetManager())
        SetTargetInfo();
    PutSettingsToUI();
}

double PISymbol3DPositionController::FieldValue(int field) const
{
    return m_fields[field] ? GetNumberValue(m_fields[field].get()) : 0;
}

void PISymbol3DPositionController::SetTargetInfo()
{
    // The current field values are passed in because ModelUpdated3D compares against them. A
    // missing control counts as 0. The model must be set, which the callers check.
    double x = FieldValue(kX), y = FieldValue(kY), z = FieldValue(kZ);
    double angle = FieldValue(kAngle), vanishX = FieldValue(kVanishX), vanishY = FieldValue(kVanishY);
    double width = m_width ? GetNumberValue(m_width.get()) : 0;
    double height = m_height ? GetNumberValue(m_height.get()) : 0;
    bool valid = false;
    if (m_model->ModelUpdated3D(x, y, z, width, height, angle, vanishX, vanishY, valid))
        Set3DPosition(x, y, z, width, height, angle, vanishX, vanishY, valid);
}

void PISymbol3DPositionController::Set3DPosition(double x, double y, double z, double width, double height,
                                                 double angle, double vanishX, double vanishY, bool valid)
{
    const auto near = [](double a, double b) { return std::fabs(a - b) < 0.001; };
    // With valid false and an unchanged position nothing is written. This is the case of a lost 3D
    // object: the numbers come back as they were read, so the fields keep their last values.
    if (near(FieldValue(kX), x) && near(FieldValue(kY), y) && near(FieldValue(kZ), z) && !valid)
        return;
    const double values[] = {x, y, z, angle, vanishX, vanishY};
    for (int i = 0; i < kFieldCount; ++i)
        if (m_fields[i] && !m_fields[i]->IsBeingScrubbed() && !m_fields[i]->IsEditingInPlace())
            m_fields[i]->SetNumber(values[i]);
    if (m_width)
        m_width->SetNumber(width);
    if (m_height)
        m_height->SetNumber(height);
}

void PISymbol3DPositionController::PutSettingsToUI()
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    const bool use3D = ThreeDInstance::ShouldUseMatrix3D(view ? view->GetDocument() : nullptr);
    CSketchView* active = EffectsActiveView();
    if (!active)
        active = view;
    // Position fields need a selected 3D object, while angle, vanishing point and reset need only
    // a document that uses 3D matrices.
    const bool has3D = use3D && active && active->GetSelected3DObj();
    for (Field f : {kX, kY, kZ})
        EnableCtrl(m_fields[f].get(), has3D);
    for (Field f : {kAngle, kVanishX, kVanishY})
        EnableCtrl(m_fields[f].get(), use3D);
    EnableCtrl(m_reset.get(), use3D);
    EnableCtrl(m_width.get(), false);
    EnableCtrl(m_height.get(), false);
}

void PISymbol3DPositionController::Apply(Field field, bool commit)
{
    m_model->Apply3DTransform(FieldValue(kX), FieldValue(kY), FieldValue(kZ), FieldValue(kAngle), FieldValue(kVanishX),
                              FieldValue(kVanishY), commit, field == kAngle, field == kVanishX || field == kVanishY);
}

void PISymbol3DPositionController::EditChanged(Field field, const UI_InteractiveControlChangedMessage& message)
{
    if (!m_model || !m_model->GetManager() || !m_fields[field])
        return;
    CSketchView* view = m_model->GetSketchView();
    switch (message.GetChangeMessage()) {
    case UI_HotTextNumber_Kesto::kPhaseBegin:
        if (view) {
            // The selected bitmap objects are switched when the gesture begins and switched back
            // with the same list when it ends or is cancelled, so the list has to survive until
            // then.
            m_bitmapObjects.clear();
            view->GetSelectedSymbolBitmapObjectList(m_bitmapObjects, true, false);
            GraphicEffectInstance::ResetSymbolBitmapObject(m_bitmapObjects, false, true);
        }
        return;
    case UI_HotTextNumber_Kesto::kPhaseContinue:
        // Only scrubbing is previewed. Other interactive changes, such as typing, wait for the
        // final phase.
        if (m_fields[field]->IsBeingScrubbed())
            Apply(field, false);
        return;
    case UI_HotTextNumber_Kesto::kPhaseCancel:
        // The scrub given up (the focus left): the preview goes back.
        m_model->CancelInteraction();
        GraphicEffectInstance::ResetSymbolBitmapObject(m_bitmapObjects, true, true);
        m_bitmapObjects.clear();
        // The fields are read again only after the preview has been undone. Forgetting the object
        // forces a full read, so the scrubbed number is replaced by the restored position.
        m_model->ForgetLastObject();
        UpdateInspector();
        return;
    default: {
        // Any phase not handled above ends the gesture and commits. The result is needed here,
        // which is why Apply, which drops it, is not used.
        const bool applied = m_model->Apply3DTransform(FieldValue(kX), FieldValue(kY), FieldValue(kZ),
                                                       FieldValue(kAngle), FieldValue(kVanishX), FieldValue(kVanishY),
                                                       true, field == kAngle, field == kVanishX || field == kVanishY);
        GraphicEffectInstance::ResetSymbolBitmapObject(m_bitmapObjects, true, true);
        m_bitmapObjects.clear();
        if (!applied) {
            // Refused or unchanged: the fields show what the document holds.
            double x = FieldValue(kX), y = FieldValue(kY), z = FieldValue(kZ), w = -1, h = -1;
            double angle = FieldValue(kAngle), vx = FieldValue(kVanishX), vy = FieldValue(kVanishY);
            bool valid = false;
            // Without this an unchanged object would take the short path in ModelUpdated3D, which
            // leaves x, y and z alone, and a refused number would stay in its field.
            m_model->ForgetLastObject();
            if (m_model->ModelUpdated3D(x, y, z, w, h, angle, vx, vy, valid) && valid)
                Set3DPosition(x, y, z, w, h, angle, vx, vy, true);
            // Angle and vanishing point are set directly from the document, because without a
            // selected 3D object ModelUpdated3D supplies no values for them.
            if (CSketchDoc* doc = view ? view->GetDocument() : nullptr) {
                const double f = m_model->UnitFactorOf();
                const SPOINT v = doc->GetVanishingPoint();
                if (m_fields[kAngle])
                    m_fields[kAngle]->SetNumber(doc->GetViewAngle3D());
                if (m_fields[kVanishX])
                    m_fields[kVanishX]->SetNumber(v.x / f);
                if (m_fields[kVanishY])
                    m_fields[kVanishY]->SetNumber(v.y / f);
            }
        }
        return;
    }
    }
}

void PISymbol3DPositionController::ResetControlChanged()
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    const SRECT& paper = doc->PaperBounds();
    const double f = m_model->UnitFactorOf();
    // The factor is a positive whole number, so the cast loses nothing and the division below
    // cannot be by zero. A paper from 0 to 11000 twips at a factor of 20 gives 11000 / 2 / 20 =
    // 275; any fraction of a unit is dropped.
    const auto ix = static_cast<int>(f);
    const int cx = (paper.xmin + paper.xmax) / 2 / ix, cy = (paper.ymin + paper.ymax) / 2 / ix;
    if (m_fields[kVanishX])
        m_fields[kVanishX]->SetNumber(cx);
    if (m_fields[kVanishY])
        m_fields[kVanishY]->SetNumber(cy);
    m_bitmapObjects.clear();
    view->GetSelectedSymbolBitmapObjectList(m_bitmapObjects, true, false);
    GraphicEffectInstance::ResetSymbolBitmapObject(m_bitmapObjects, false, true);
    // The computed centre is passed directly instead of being read back from the fields, so the
    // reset also works when those controls are missing. It is committed at once, without a
    // preview.
    m_model->Apply3DTransform(FieldValue(kX), FieldValue(kY), FieldValue(kZ), FieldValue(kAngle), cx, cy, true, false,
                              true);
    if (IStagePlayer* player = view->GetStagePlayer(false))
        player->QXP_DoPlay();
    view->InvalidateDocRect(nullptr, false, false);
    GraphicEffectInstance::ResetSymbolBitmapObject(m_bitmapObjects, true, true);
    m_bitmapObjects.clear();
}

} // namespace tarvel
