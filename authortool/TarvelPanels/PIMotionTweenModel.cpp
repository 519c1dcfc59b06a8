/*
 * Collects the settings of the selected motion tween spans into one set of values and writes
 * edited values back to those spans. Reading goes through UpdateModel: the first span supplies the
 * values, and later spans that differ set the matching mixed flags. The apply methods go the other
 * way: they skip mixed values, compare the rest with each span, change the spans that differ and
 * end in MotionFinishApply. Name, ease, symbol sync and rotation run inside a transaction opened
 * by MotionRunStep, while ApplyPathChanges opens none itself. Without a view, reading and applying
 * return early and leave the model's values as they were.
 */
#include "TarvelPanels/PIMotionTweenModel.h"

#include <cmath>
#include <cstdlib>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StagePlayer.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Units.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"

namespace tarvel {

namespace {

constexpr int32_t kMotionSyncBit = CPicFrame::kSyncSymbols;
// The frame whose bounds a motion path shape answers: all of its curves.
constexpr int kMotionPathBoundsFrame = 16000;

// The manager is tested before the view is asked for. The result can still be null, so callers
// check it and return.
CSketchView* MotionModelView(const PIModel& model) { return model.GetManager() ? model.GetSketchView() : nullptr; }

// A span without a simple ease, or whose value cannot be read, counts as strength 0. ApplyToSpans
// compares against this result, so asking for 0 leaves such a span untouched.
int MotionSpanEase(CPicFrame* span)
{
    int strength = 0;
    if (span->IsUsingSimpleEaseForMotion() && span->GetSimpleEaseValue(strength))
        return strength;
    return 0;
}

// Compares characters, not pointers, and treats a null name as empty, so an unnamed span equals an
// empty instanceName.
bool MotionSameText(const char16_t* a, const CString& b)
{
    return std::u16string_view(a ? a : u"") == std::u16string_view(b.Str());
}

// The key object of a span that belongs to a 3D motion: invalidated and its
// undo state saved (with `saveUndo`); true when it did.
bool MotionTouch3DTarget(CPicFrame* span, bool saveUndo)
{
    CPicObj* key = span->GetKeyObject();
    if (!key || !key->BelongsTo3DMotionObject())
        return false;
    key->Invalidate(1);
    if (saveUndo)
        key->SaveUndo(0, nullptr);
    return true;
}

// What every apply does once its walk is over: the broadcast, then (when
// something changed) the 3D selection, the stage refresh and the 3D bounds.
void MotionFinishApply(CSketchView* view, bool changed, bool touched3D)
{
    // Sent even if no span needed a change. It also goes out after a CException, since
    // MotionRunStep absorbs that; any other exception passes the caller by and this is not
    // reached.
    kestopro::messaging::GetTweenModifiedMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::TweenModifiedMessage{});
    if (!changed)
        return;
    if (touched3D)
        view->Select3DMovieClips(false, true, false);
    // The view may have no stage player, in which case there is nothing to refresh and the 3D
    // message below still goes out.
    if (IStagePlayer* player = view->GetStagePlayer(false))
        player->RefreshChangedObjects(true, nullptr, false);
    if (touched3D)
        ksadocmodel::messaging::GetViewDraw3DBoundMessageBroadcaster().BroadcastMessage({true});
}

// Runs `walk` inside one transaction of `editType` on the view's page. A
// failure of the class library's family rolls the step back and ends the
// walk; any other rolls it back and goes on up.
template <class Walk> void MotionRunStep(CSketchView* view, int editType, Walk walk)
{
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(editType));
    try {
        walk();
        // Inside the try block, so a failure while closing the transaction is rolled back like one
        // in the walk.
        block.EndTransaction();
    } catch (CException* e) {
        // A CException may arrive as a pointer or as an object; both handlers abort and swallow
        // it. The caller then carries on with its flags as they stood, so `changed` may be true
        // from a span handled before the failure.
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    } catch (...) {
        // There is no CException to hand over, hence null. The abort has to come before the
        // rethrow, or the transaction would be left open to the block's destructor.
        block.AbortTransaction(nullptr);
        throw;
    }
}

} // namespace

// Gives the number of document units in one ruler unit. A missing view or document falls back to
// ruler unit code 2, so callers get a divisor in either case.
int MotionTweenUnitFactor(CSketchView* view)
{
    CSketchDoc* document = view ? view->GetDocument() : nullptr;
    return UnitFactor(document ? StageOf(*document).GetRulerUnits() : 2);
}

// Three outcomes: the box of the motion path, a box of no size at the key object's centre, or the
// empty box with xmin at rectEmptyValue. Callers test xmin for that marker before using the other
// edges. `shape` is set whenever a path exists, even if its box is empty and the centre is used
// instead.
SRECT MotionTweenPathBounds(CPicFrame* span, CPicShape** shape)
{
    SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    if (shape)
        *shape = nullptr;
    if (!span)
        return bounds;
    if (CMotionPathShape* path = span->GetMotionPathShape()) {
        if (shape)
            *shape = path;
        path->GetFrame(&bounds, kMotionPathBoundsFrame);
        if (bounds.xmin != rectEmptyValue)
            return bounds;
    }
    if (CPicObj* key = span->GetKeyObject()) {
        SPOINT centre{0, 0};
        key->GetCenter(&centre);
        // Both x edges get the same value, as do both y edges. A centre at 200, 300 gives a box of
        // width 0 and height 0, so it can be moved but not scaled.
        bounds = SRECT{centre.x, centre.x, centre.y, centre.y};
    }
    return bounds;
}

PIMotionTweenModel::PIMotionTweenModel() { ResetValues(); }

// Reading only ever raises these flags for a differing span, so they have to be cleared before
// each new read.
void PIMotionTweenModel::ClearMixed()
{
    instanceNameMixed = easeMixed = rotateTurnsMixed = rotateDegreesMixed = rotateDirectionMixed =
        orientToPathMixed = xPosMixed = yPosMixed = widthMixed = heightMixed = lockProportionsMixed =
            aspectRatioMixed = syncGraphicSymbolsMixed = spanDurationMixed = hasMotionPathMixed = false;
}

void PIMotionTweenModel::ResetValues()
{
    ClearMixed();
    instanceName = CString();
    ease = rotateTurns = rotateDegrees = rotateDirection = 0;
    orientToPath = false;
    xPos = yPos = width = height = 0;
    // Comes from a shared setting rather than from the spans, so each reset picks up its current
    // state. UpdateModel relies on it to decide whether to work out aspectRatio.
    lockProportions = UniformScaleLocked();
    aspectRatio = 0;
    syncGraphicSymbols = false;
    spanDuration = 0;
    hasMotionPath = false;
}

// ---------------------------------------------------------------------------
// Reading

void PIMotionTweenModel::UpdateModel()
{
    CSketchView* view = MotionModelView(*this);
    if (!view)
        return;
    ResetValues();
    const TVectorOfPicFrame spans = view->GetSelectedMotionObjFrames();
    const int factor = MotionTweenUnitFactor(view);
    // Marks the first span that is really read, not the first in the list, since null entries are
    // skipped without clearing it.
    bool first = true;
    bool increasing = false;
    unsigned turns = 0, degrees = 0;
    // The value kept is the first span's and later ones are compared with it. Eases of 20, 20 and
    // 50 leave ease at 20 with easeMixed true. `==` must suit the type, which is why the name, a
    // character pointer, is handled separately below.
    const auto take = [&first](auto& value, bool& mixed, const auto& read) {
        if (first)
            value = read;
        else if (!(value == read))
            mixed = true;
    };
    for (CPicFrame* span : spans) {
        if (!span)
            continue;
        const char16_t* name = span->GetTweenInstanceName();
        if (first)
            instanceName = CString(name ? name : u"");
        else if (!MotionSameText(name, instanceName))
            instanceNameMixed = true;

        KestoMotion::CKestoAnimationCore* motion = span->GetAnimationCore();
        take(orientToPath, orientToPathMixed, motion && motion->GetOrientToPath());
        const bool rotates = motion && motion->GetSimpleLinearRotation(increasing, turns, degrees);
        // 0 means no rotation, 1 increasing, 2 decreasing. A rotation of 0 turns and 0 degrees
        // counts as none, whatever its direction.
        const int direction = rotates && (turns != 0 || degrees != 0) ? (increasing ? 1 : 2) : 0;
        take(rotateDirection, rotateDirectionMixed, direction);
        take(rotateTurns, rotateTurnsMixed, static_cast<int>(turns));
        take(rotateDegrees, rotateDegreesMixed, static_cast<int>(degrees));

        CPicShape* shape = nullptr;
        const SRECT bounds = MotionTweenPathBounds(span, &shape);
        const bool empty = bounds.xmin == rectEmptyValue;
        // Widened to 64 bits before subtracting, so edges far apart on either side of zero cannot
        // overflow the coordinate type.
        const int64_t w = empty ? 0 : int64_t{bounds.xmax} - bounds.xmin;
        const int64_t h = empty ? 0 : int64_t{bounds.ymax} - bounds.ymin;
        // Positions keep their fraction, while the sizes below are whole-number divisions. With a
        // factor of 20, an xmin of 50 reads as 2.5 but a width of 50 reads as 2.
        take(xPos, xPosMixed, empty ? 0.0 : bounds.xmin / static_cast<double>(factor));
        take(yPos, yPosMixed, empty ? 0.0 : bounds.ymin / static_cast<double>(factor));
        take(width, widthMixed, static_cast<double>(w / factor));
        take(height, heightMixed, static_cast<double>(h / factor));
        take(ease, easeMixed, MotionSpanEase(span));
        take(syncGraphicSymbols, syncGraphicSymbolsMixed, (span->GetKeyMode() & kMotionSyncBit) != 0);
        take(spanDuration, spanDurationMixed, span->GetDuration());
        take(hasMotionPath, hasMotionPathMixed, shape != nullptr);
        // A height of 0, as from a bare centre point, is passed over to avoid dividing by zero. A
        // box of 300 by 200 gives 1.5.
        if (lockProportions && h != 0) {
            aspectRatio = static_cast<double>(w) / static_cast<double>(h);
            aspectRatioMixed = false;
        }
        first = false;
    }
    // Turns and degrees mean little without a common direction, so they are marked mixed even
    // where the numbers agree. ApplyTweenRotationChanges then leaves both as each span has them.
    if (rotateDirectionMixed)
        rotateTurnsMixed = rotateDegreesMixed = true;
}

// ---------------------------------------------------------------------------
// Writing

void PIMotionTweenModel::ApplyTweenInstanceNameChanges()
{
    // A mixed name has no single value to write. Returning here also avoids an empty undo step and
    // the broadcast.
    if (!instanceNameMixed)
        ApplyToSpans(kEditSetMotionAttributes, SpanChange::kName);
}

void PIMotionTweenModel::ApplyTweenEaseChanges()
{
    if (easeMixed)
        return;
    ApplyToSpans(kEditSetMotionAttributes, SpanChange::kEase);
    // The spans hold the strength to the limits; so does the model.
    ease = std::clamp(ease, -kEaseLimit, kEaseLimit);
}

void PIMotionTweenModel::ApplyTweenSyncGraphicSymbolsChanges()
{
    if (!syncGraphicSymbolsMixed)
        ApplyToSpans(kEditSetMotionAttributes, SpanChange::kSync);
}

// Walks the selection once for a single kind of change: test, save, set. The same `change` drives
// both switches, so a new kind needs a case in each; without one in the first, `needed` stays
// false and no span is changed.
void PIMotionTweenModel::ApplyToSpans(int editType, SpanChange change)
{
    CSketchView* view = MotionModelView(*this);
    if (!view)
        return;
    bool changed = false, touched3D = false;
    MotionRunStep(view, editType, [&] {
        for (CPicFrame* span : view->GetSelectedMotionObjFrames()) {
            if (!span)
                continue;
            // Read once and used for both the test and the write below, so the span's other key
            // mode bits are carried over unchanged.
            const int32_t keyMode = span->GetKeyMode();
            bool needed = false;
            switch (change) {
            case SpanChange::kName: needed = !MotionSameText(span->GetTweenInstanceName(), instanceName); break;
            case SpanChange::kEase: needed = MotionSpanEase(span) != ease; break;
            case SpanChange::kSync: needed = ((keyMode & kMotionSyncBit) != 0) != syncGraphicSymbols; break;
            }
            // Left before SaveUndo, so spans that already match add nothing to the undo step.
            if (!needed)
                continue;
            // Has to precede the setters, as it records the state they are about to replace.
            span->SaveUndo();
            // A name does not alter the motion, so the 3D target is neither redrawn nor saved for
            // it, and MotionFinishApply skips its 3D work.
            if (change != SpanChange::kName && MotionTouch3DTarget(span, true))
                touched3D = true;
            switch (change) {
            case SpanChange::kName: span->SetTweenInstanceName(instanceName.GetString()); break;
            case SpanChange::kEase: span->SetSimpleEaseForMotion(ease); break;
            case SpanChange::kSync:
                span->SetKeyMode(syncGraphicSymbols ? (keyMode | kMotionSyncBit) : (keyMode & ~kMotionSyncBit));
                span->RecalculateMotionObjectFrames(true);
                break;
            }
            changed = true;
        }
    });
    MotionFinishApply(view, changed, touched3D);
}

void PIMotionTweenModel::ApplyTweenRotationChanges()
{
    CSketchView* view = MotionModelView(*this);
    if (!view)
        return;
    bool changed = false, touched3D = false;
    MotionRunStep(view, kEditReshape, [&] {
        bool increasing = true;
        unsigned turns = 0, degrees = 0;
        for (CPicFrame* span : view->GetSelectedMotionObjFrames()) {
            KestoMotion::CKestoAnimationCore* motion = span ? span->GetAnimationCore() : nullptr;
            if (!motion)
                continue;
            const bool orientChanged = !orientToPathMixed && motion->GetOrientToPath() != orientToPath;
            // Loads this span's own rotation into the three variables, and the model's values then
            // replace just those that are not mixed. A span at 1 turn and 30 degrees, with
            // rotateTurns 3 and degrees mixed, is written back as 3 turns and 30 degrees.
            const bool read = motion->GetSimpleLinearRotation(increasing, turns, degrees);
            const int current = read ? (increasing ? 1 : 2) : 0;
            bool valueChanged = false;
            if (!rotateTurnsMixed && static_cast<unsigned>(rotateTurns) != turns) {
                turns = static_cast<unsigned>(rotateTurns);
                valueChanged = true;
            }
            if (!rotateDegreesMixed && static_cast<unsigned>(rotateDegrees) != degrees) {
                degrees = static_cast<unsigned>(rotateDegrees);
                valueChanged = true;
            }
            const bool directionChanged = !rotateDirectionMixed && rotateDirection != current;
            int direction = current;
            // Directions 1 and 2 set `increasing`; 0 leaves it as the span had it, because that
            // case is settled by the reset further down.
            if (directionChanged) {
                direction = rotateDirection;
                if (direction == 1)
                    increasing = true;
                else if (direction == 2)
                    increasing = false;
            } else if (!valueChanged && !orientChanged) {
                continue;
            }
            span->SaveUndo();
            if (MotionTouch3DTarget(span, true))
                touched3D = true;
            // Three cases. Direction none with the path orientation unchanged resets the rotation.
            // A changed orientation is set first, and the rotation is written only when
            // orientation goes off. Otherwise the rotation is written unless the model has
            // orientation on.
            if (directionChanged && !orientChanged && direction == 0) {
                motion->ResetRotationZ(true);
            } else if (orientChanged) {
                motion->SetOrientToPath(orientToPath);
                if (!orientToPath)
                    motion->SetSimpleLinearRotation(increasing, turns, degrees);
            } else if (!orientToPath) {
                motion->SetSimpleLinearRotation(increasing, turns, degrees);
            }
            span->NotifyKeyframeEditorOfChange();
            // Comes after the core has its new values, since the span's frames are derived from
            // them.
            span->RecalculateMotionObjectFrames(true);
            changed = true;
        }
    });
    MotionFinishApply(view, changed, touched3D);
}

// Works span by span: find the move and the scale, drop out if neither applies, then scale and
// finally move. `saveUndo` governs saving for the span and its 3D target and is handed on to
// ApplyTransformToMotionObject.
void PIMotionTweenModel::ApplyPathChanges(bool saveUndo)
{
    CSketchView* view = MotionModelView(*this);
    if (!view)
        return;
    bool changed = false, touched3D = false;
    for (CPicFrame* span : view->GetSelectedMotionObjFrames()) {
        if (!span || !span->GetAnimationCore())
            continue;
        const int f = MotionTweenUnitFactor(view);
        CPicShape* shape = nullptr;
        const SRECT bounds = MotionTweenPathBounds(span, &shape);
        // A span with neither a path nor a target has nothing to place.
        if (bounds.xmin == rectEmptyValue)
            continue;
        SCOORD dx = 0, dy = 0;
        bool moved = false;
        if (!xPosMixed) {
            const double left = bounds.xmin / static_cast<double>(f);
            if (left != xPos) {
                // The distance is taken in ruler units and turned back into document units,
                // cutting any fraction toward zero. With a factor of 20, an xmin of 400 is 20
                // units; an xPos of 25.5 gives a dx of 110.
                dx = static_cast<SCOORD>(std::trunc((xPos - left) * f));
                moved = true;
            }
        }
        if (!yPosMixed) {
            const double top = bounds.ymin / static_cast<double>(f);
            if (top != yPos) {
                dy = static_cast<SCOORD>(std::trunc((yPos - top) * f));
                moved = true;
            }
        }
        // A size within 3 units of the current one is left alone.
        const int64_t twipsWidth = int64_t{bounds.xmax} - bounds.xmin;
        const int64_t twipsHeight = int64_t{bounds.ymax} - bounds.ymin;
        SFIXED scaleX = fixed1, scaleY = fixed1;
        bool scaled = false;
        // The test for a positive width also keeps the division below from having a zero divisor.
        if (!widthMixed && twipsWidth > 0) {
            const double current = twipsWidth / static_cast<double>(f);
            // The difference is cut to a whole number first, so 102.95 against 100 gives 2 and is
            // ignored, while 103 gives 3 and scales. This slack covers the fraction UpdateModel
            // drops, so applying an untouched width does not shrink the path.
            if (std::fabs(std::trunc(current - width)) >= 3) {
                // The ratio is stored in fixed point: going from 100 to 150 gives one and a half
                // times fixed1.
                scaleX = static_cast<SFIXED>(width / current * fixed1);
                scaled = true;
            }
        }
        if (!heightMixed && twipsHeight > 0) {
            const double current = twipsHeight / static_cast<double>(f);
            if (std::fabs(std::trunc(current - height)) >= 3) {
                scaleY = static_cast<SFIXED>(height / current * fixed1);
                scaled = true;
            }
        }
        if (!moved && !scaled)
            continue;
        changed = true;
        if (scaled && saveUndo)
            span->SaveUndo();
        if (MotionTouch3DTarget(span, saveUndo))
            touched3D = true;
        // A path sized to nothing goes.
        if (scaled && width == 0 && height == 0) {
            // Needs both sizes at 0 and a scale that passed the tolerance; a path 2 units wide and
            // high does not get here. Any move asked for at the same time is dropped, as the loop
            // goes on to the next span.
            span->DeleteMotionPath();
            continue;
        }
        MATRIX translate;
        MatrixIdentity(&translate);
        MatrixTranslate(&translate, dx, dy);
        // Without a path the bounds are a single point, so `scaled` is false and a move of the
        // target is all that can be asked for.
        if (!shape) {
            if (moved)
                span->ApplyTransformToMotionObject(&translate, false, true, true, -1, saveUndo, false, false);
            continue;
        }
        CBezierCurveList* curves = shape->shape.bezierList;
        if (!curves)
            continue;
        // Saved before the curves are transformed in place, as the points would otherwise already
        // be changed.
        shape->SaveUndo();
        if (scaled) {
            // Scaled about the origin, then put back so the path still
            // starts where it did.
            SPOINT before{0, 0}, after{0, 0};
            int index = 0;
            const bool hadStart = curves->FindStartAnchor(&before, index);
            curves->SelectAllCurveSegments(true);
            MATRIX scale;
            MatrixIdentity(&scale);
            MatrixScale(&scale, scaleX, scaleY);
            curves->TransformBezierPoints(&scale, &shape->shape, true);
            // A path starting at 100, 50 and doubled starts at 200, 100, so it is shifted by -100,
            // -50. With no start anchor found before or after, it stays where the scaling put it.
            if (hadStart && curves->FindStartAnchor(&after, index) &&
                (before.x != after.x || before.y != after.y)) {
                MATRIX back;
                MatrixIdentity(&back);
                MatrixTranslate(&back, before.x - after.x, before.y - after.y);
                curves->TransformBezierPoints(&back, &shape->shape, true);
            }
            // The curves alone have changed so far; this brings the span's motion in line with
            // them before any move.
            span->UpdateMotionObjectFromMotionPath(nullptr, false);
        }
        if (moved) {
            span->ApplyTransformToMotionObject(&translate, false, true, true, span->FrameNum(), saveUndo, false,
                                               false);
            // The path's transformation point goes with it. The shape is
            // asked for again: the move may have made the motion rebuild it.
            CMotionPathShape* carried = span->GetMotionPathShape();
            // The shape may be gone after the move, and a stored centre of rectEmptyValue means no
            // point has been set, so there is nothing to carry along.
            if (carried && carried->GetStoredCenter().x != rectEmptyValue) {
                SPOINT centre{0, 0};
                carried->GetXformCenter(&centre);
                centre.x += dx;
                centre.y += dy;
                carried->SetXformCenter(&centre);
            }
        }
    }
    MotionFinishApply(view, changed, touched3D);
}

} // namespace tarvel
