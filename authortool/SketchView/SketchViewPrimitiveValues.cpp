// The rectangle and oval values the colour manager reads from and writes to
// a stage view's selected primitives: corner radii and their lock, start
// and end angles, inner radius and path closing. A permanent change is an
// undo step (rectangle steps of one kind join) and is kept in the primitive
// tool's settings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "SketchView/SketchView.h"
#include "ColorManagement/standin/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicRect.h"
#include "mivrel/Exceptions.h"

namespace {

// Edit types 338 to 341 belong to the four corners and are computed as kEditRadius1 + change - 2,
// so change 4 gives 340. The constants after it must stay clear of that run.
constexpr int kEditResetRectangle = 336;
constexpr int kEditResetOval = 337;
constexpr int kEditRadius1 = 338;
constexpr int kEditRectLock = 342;
constexpr int kEditOvalStart = 343;
constexpr int kEditOvalEnd = 344;
constexpr int kEditOvalInner = 345;
constexpr int kEditOvalClose = 346;
// A kind with a low byte: a step of the same edit type joins the last one.
constexpr int kTransMergeable = 0x104;
// The low byte is zero here, so a step of this kind stands alone. Oval edits use it, while
// rectangle edits use the joining kind.
constexpr int kTransNewStep = 0x100;
// Inner radii a primitive accepts, percent.
constexpr double kMaxInnerRadius = 99;
// Angles beyond ten turns are taken modulo a turn (floats lose the degrees
// far out).
constexpr double kAngleReduceBeyond = 3600;

// Pixels to whole twips, truncated toward zero, held within 32 bits.
int32_t RadiusTwips(double pixels)
{
    // The clamp has to come before the cast, because converting an out-of-range double to an
    // integer is undefined. 7.33 pixels is 146.6 and becomes 146 twips; -0.12 is -2.4 and becomes
    // -2. The lower bound is one above the smallest value, so a result can be negated without
    // overflow. NaN would pass through the clamp, so callers reject non-finite input first.
    const double t = std::trunc(pixels * 20);
    return static_cast<int32_t>(std::clamp<double>(t, std::numeric_limits<int32_t>::min() + 1.0,
                                                   std::numeric_limits<int32_t>::max()));
}

float OvalAngleOf(double degrees)
{
    // The remainder keeps the sign of the input: 3725 becomes 125 and -3725 becomes -125. Exactly
    // 3600 is still kept as it is.
    return static_cast<float>(std::fabs(degrees) > kAngleReduceBeyond ? std::fmod(degrees, 360.0) : degrees);
}

// The selected objects of the view's editable frames, in order.
std::vector<CPicObj*> SelectedObjects(CSketchView* view)
{
    // The list is built in full before a caller changes anything, so a caller can alter or clear
    // an object without disturbing the walk over the frames. The pointers are borrowed. Only
    // direct children of a frame are tested, not what lies inside them, and a null view gives an
    // empty list.
    std::vector<CPicObj*> out;
    if (!view)
        return out;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                out.push_back(child);
    return out;
}

// The pencil-family set a rectangle (or oval) edit goes to: the plain
// rectangle (oval) tool's own while that tool is drawing, the primitive
// tools' otherwise.
PENCIL::ShapeToolSettings* PrimitiveToolSettings(int plainMode)
{
    // Null comes back when there is no tool manager or no pencil; callers then leave the settings
    // alone and still change the selection.
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    PENCIL* pencil = tools ? tools->Pencil() : nullptr;
    if (!pencil)
        return nullptr;
    return pencil->GetMode() == plainMode ? &pencil->plainSettings : &pencil->primitiveSettings;
}

// A permanent change: one step of `kind` on the view's page; an exception
// rolls it back and goes no further.
void RunPrimitiveStep(CSketchView* view, const TransactionDescriptor& descriptor, int kind,
                      const std::function<void()>& apply)
{
    // The page must exist, which both callers check first. The end of the transaction lies inside
    // the try, so a failure while closing the step is rolled back like one in the change itself.
    // Since nothing is thrown on, the caller's redraw runs after a rollback too.
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(kind, descriptor);
    try {
        apply();
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
}

// An unrecorded change closes the shapes' edit, so that the next recorded
// step saves what it changes; then the view is redrawn unless told not to.
void FinishTemporaryChange(CSketchView* view, bool noRedraw)
{
    if (CDocumentPage* page = view->GetPage())
        if (CPicPage* content = page->GetContent())
            content->CalcUpdate(nullptr);
    if (!noRedraw)
        view->InvalidateDocRect(nullptr, false, false);
}

// Only the two results count; the line and fill structures just receive output. The object must
// have neither a stroke nor a fill for this to be true.
bool ShowsNothing(CPicShape* object)
{
    SHAPE_LINE line;
    SHAPE_FILL fill;
    return !GetShapeSelectedStroke(&object->shape, &line, true) && !GetShapeSelectedFill(&object->shape, &fill, true);
}

} // namespace

// The first selected object supplies the values and the later ones can only turn flags off. Each
// output pointer may be null. On failure the flags are already true, but the lock and radii are
// left unwritten.
bool ColorManager::GetSelectedRectangle(CSketchView* view, bool* lock, double* r1, double* r2, double* r3, double* r4,
                                        bool* same1, bool* same2, bool* same3, bool* same4)
{
    bool* same[] = {same1, same2, same3, same4};
    for (bool* flag : same)
        if (flag)
            *flag = true;
    const std::vector<CPicObj*> selected = SelectedObjects(view);
    // If the first selected object is not a rectangle the call fails, even when rectangles follow
    // it in the selection.
    auto* first = selected.empty() ? nullptr : dynamic_cast<CPicRect*>(selected.front());
    if (!first)
        return false;
    // The corner order is top left, bottom left, top right, bottom right, not clockwise. The
    // setters and the argument names use the same order, so an index means the same corner
    // throughout.
    const int32_t radii[] = {first->topLeftRadius, first->bottomLeftRadius, first->topRightRadius,
                             first->bottomRightRadius};
    double* out[] = {r1, r2, r3, r4};
    // Twips go back to pixels with a fraction: 150 gives 7.5.
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = radii[i] / 20.0;
    if (lock)
        *lock = first->lockFlag;
    // Radii are compared as whole twips, so the test is exact. Objects of other kinds are passed
    // over, and a differing lock is not reported.
    for (size_t k = 1; k < selected.size(); ++k) {
        auto* other = dynamic_cast<CPicRect*>(selected[k]);
        if (!other)
            continue;
        const int32_t theirs[] = {other->topLeftRadius, other->bottomLeftRadius, other->topRightRadius,
                                  other->bottomRightRadius};
        for (int i = 0; i < 4; ++i)
            if (theirs[i] != radii[i] && same[i])
                *same[i] = false;
    }
    return true;
}

// Applies the change to each selected rectangle without opening a transaction itself;
// SetSelectedRectangle runs it bare or inside a step. A change of 1 sets the lock, 2 to 5 set one
// corner, and other values replace the lock and all four radii. One non-finite radius rejects the
// whole call, even if that corner is not the one being changed.
void ColorManager::SetTempSelectedRectangle(CSketchView* view, bool lock, double r1, double r2, double r3, double r4,
                                            int change)
{
    for (double v : {r1, r2, r3, r4})
        if (!std::isfinite(v))
            return;
    const int32_t twips[] = {RadiusTwips(r1), RadiusTwips(r2), RadiusTwips(r3), RadiusTwips(r4)};
    for (CPicObj* object : SelectedObjects(view)) {
        auto* rect = dynamic_cast<CPicRect*>(object);
        if (!rect)
            continue;
        int32_t* corners[] = {&rect->topLeftRadius, &rect->bottomLeftRadius, &rect->topRightRadius,
                              &rect->bottomRightRadius};
        // New values are worked out on copies, so they can be compared with the old ones before
        // the rectangle is touched.
        bool newLock = rect->lockFlag;
        int32_t next[4] = {*corners[0], *corners[1], *corners[2], *corners[3]};
        // The rectangle's own lock decides here, not the argument. With change 4 the third radius
        // is used: an unlocked rectangle gets it at the top right only, a locked one on all four
        // corners.
        if (change >= 2 && change <= 5) {
            const int32_t value = twips[change - 2];
            if (rect->lockFlag)
                std::fill(std::begin(next), std::end(next), value);
            else
                next[change - 2] = value;
        } else if (change == 1) {
            // Locking spreads the top left radius, so 100, 40, 0, 0 becomes 100 four times.
            // Unlocking leaves the radii as they are.
            newLock = lock;
            if (lock)
                std::fill(std::begin(next), std::end(next), next[0]);
        } else {
            // The four radii are taken as given here, even when the lock is on and they differ.
            newLock = lock;
            std::copy(std::begin(twips), std::end(twips), next);
        }
        // The second range holds pointers to the fields, hence the lambda that dereferences one
        // side. An unchanged rectangle is skipped before any undo state is saved or its shape
        // rebuilt.
        if (newLock == rect->lockFlag && std::equal(std::begin(next), std::end(next), corners, corners + 4,
                                                    [](int32_t a, const int32_t* b) { return a == *b; }))
            continue;
        // This must come before the first write, or the saved state would already hold the new
        // values.
        rect->SaveUndo();
        rect->lockFlag = newLock;
        for (int i = 0; i < 4; ++i)
            *corners[i] = next[i];
        // The outline is rebuilt from the fields, so the lock and all radii have to be in place by
        // now.
        rect->UpdatePrimitiveShape();
        rect->Invalidate(CPicObj::kInvalidateSelf);
    }
}

// Checks the input, describes the edit, then either applies it unrecorded or stores it in the tool
// settings and runs it as a step. The noRedraw flag matters only for an unrecorded change; a
// permanent one always redraws.
void ColorManager::SetSelectedRectangle(CSketchView* view, bool lock, double r1, double r2, double r3, double r4,
                                        int change, bool permanent, bool noRedraw)
{
    if (!view || !view->GetPage())
        return;
    for (double v : {r1, r2, r3, r4})
        if (!std::isfinite(v))
            return;
    static constexpr const char* kNames[] = {"topLeftRadius", "bottomLeftRadius", "topRightRadius",
                                             "bottomRightRadius"};
    const double values[] = {r1, r2, r3, r4};
    // The reset type stands for any change outside 1 to 5 and carries no arguments.
    TransactionDescriptor descriptor(kEditResetRectangle);
    if (change == 1) {
        descriptor.SetType(kEditRectLock);
        descriptor.SetArguments(2, "lockFlag", lock);
    } else if (change >= 2 && change <= 5) {
        // The descriptor keeps the radius in pixels as passed in, before it is cut to whole twips.
        descriptor.SetType(kEditRadius1 + change - 2);
        descriptor.SetArguments(2, kNames[change - 2], values[change - 2]);
    }
    // This path returns before the tool settings are reached, so a temporary value does not become
    // the tool's next default.
    if (!permanent) {
        SetTempSelectedRectangle(view, lock, r1, r2, r3, r4, change);
        FinishTemporaryChange(view, noRedraw);
        return;
    }
    // The settings follow the same rules as a rectangle but use their own lock, which may differ
    // from that of the selected objects. They are updated even when no rectangle is selected.
    if (PENCIL::ShapeToolSettings* settings = PrimitiveToolSettings(17)) {
        int32_t* radii = settings->rectRadii;
        if (change == 1) {
            settings->rectRadiiLocked = lock;
            if (lock)
                std::fill(radii + 1, radii + 4, radii[0]);
        } else if (change >= 2 && change <= 5) {
            radii[change - 2] = RadiusTwips(values[change - 2]);
            if (settings->rectRadiiLocked)
                std::fill(radii, radii + 4, radii[change - 2]);
        } else {
            settings->rectRadiiLocked = lock;
            for (int i = 0; i < 4; ++i)
                radii[i] = RadiusTwips(values[i]);
        }
    }
    // Capturing by reference is sound because the step calls the lambda before it returns.
    RunPrimitiveStep(view, descriptor, kTransMergeable,
                     [&] { SetTempSelectedRectangle(view, lock, r1, r2, r3, r4, change); });
    view->InvalidateDocRect(nullptr, false, false);
}

bool ColorManager::GetSelectedOval(CSketchView* view, bool* close, double* start, double* end, double* inner,
                                   bool* sameClose, bool* sameStart, bool* sameEnd, bool* sameInner)
{
    bool* same[] = {sameClose, sameStart, sameEnd, sameInner};
    for (bool* flag : same)
        if (flag)
            *flag = true;
    const std::vector<CPicObj*> selected = SelectedObjects(view);
    // As with rectangles, the first selected object must be of the right kind, or nothing but the
    // flags is written.
    auto* first = selected.empty() ? nullptr : dynamic_cast<CPicOval*>(selected.front());
    if (!first)
        return false;
    if (close)
        *close = first->closePath;
    if (start)
        *start = first->startAngle;
    if (end)
        *end = first->endAngle;
    if (inner)
        *inner = first->innerRadius;
    for (size_t k = 1; k < selected.size(); ++k) {
        auto* other = dynamic_cast<CPicOval*>(selected[k]);
        if (!other)
            continue;
        // Angles are compared as stored, so 0 and 360 count as different. Unlike the rectangle
        // query, the on/off value has a flag of its own here.
        const bool differs[] = {other->closePath != first->closePath, other->startAngle != first->startAngle,
                                other->endAngle != first->endAngle, other->innerRadius != first->innerRadius};
        for (int i = 0; i < 4; ++i)
            if (differs[i] && same[i])
                *same[i] = false;
    }
    return true;
}

// Changes 6 to 9 set the start angle, end angle, closing and inner radius in that order; any other
// value sets all four. The permanent flag only decides whether an oval left with nothing to show
// is cleared.
void ColorManager::SetTempSelectedOval(CSketchView* view, bool close, double start, double end, double inner,
                                       int change, bool permanent)
{
    for (double v : {start, end, inner})
        if (!std::isfinite(v))
            return;
    const float startAngle = OvalAngleOf(start);
    const float endAngle = OvalAngleOf(end);
    // The inner radius is held within 0 to 99: 120 becomes 99 and -5 becomes 0.
    const float innerRadius = static_cast<float>(std::clamp(inner, 0.0, kMaxInnerRadius));
    for (CPicObj* object : SelectedObjects(view)) {
        auto* oval = dynamic_cast<CPicOval*>(object);
        if (!oval)
            continue;
        bool nextClose = oval->closePath;
        float nextStart = oval->startAngle, nextEnd = oval->endAngle, nextInner = oval->innerRadius;
        switch (change) {
        case 6: nextStart = startAngle; break;
        case 7: nextEnd = endAngle; break;
        case 8: nextClose = close; break;
        case 9: nextInner = innerRadius; break;
        default:
            nextClose = close;
            nextStart = startAngle;
            nextEnd = endAngle;
            nextInner = innerRadius;
            break;
        }
        // The comparison uses the converted values, so a start angle of 3960 is reduced to 0 and
        // is no change for an oval already at 0. An oval skipped here is not tested for clearing
        // either.
        if (nextClose == oval->closePath && nextStart == oval->startAngle && nextEnd == oval->endAngle &&
            nextInner == oval->innerRadius)
            continue;
        // The old state is saved before the fields change; the clearing further down also comes
        // after this save.
        oval->SaveUndo();
        oval->closePath = nextClose;
        oval->startAngle = nextStart;
        oval->endAngle = nextEnd;
        oval->innerRadius = nextInner;
        oval->UpdatePrimitiveShape();
        oval->Invalidate(CPicObj::kInvalidateSelf);
        // An open arc without a stroke shows nothing: it goes.
        if (permanent && !oval->closePath && ShowsNothing(oval))
            oval->Clear();
    }
}

void ColorManager::SetSelectedOval(CSketchView* view, bool close, double start, double end, double inner, int change,
                                   bool permanent, bool noRedraw)
{
    if (!view || !view->GetPage())
        return;
    for (double v : {start, end, inner})
        if (!std::isfinite(v))
            return;
    // This type remains for a change outside 6 to 9, which sets all the values and records no
    // arguments.
    TransactionDescriptor descriptor(kEditResetOval);
    switch (change) {
    case 6:
        descriptor.SetType(kEditOvalStart);
        // The angle is recorded as passed in, before any reduction by whole turns.
        descriptor.SetArguments(2, "startAngle", start);
        break;
    case 7:
        descriptor.SetType(kEditOvalEnd);
        descriptor.SetArguments(2, "endAngle", end);
        break;
    case 8:
        descriptor.SetType(kEditOvalClose);
        descriptor.SetArguments(2, "closePath", close);
        break;
    case 9:
        descriptor.SetType(kEditOvalInner);
        descriptor.SetArguments(2, "innerRadius", inner);
        break;
    default: break;
    }
    if (!permanent) {
        // Passing false keeps an oval that shows nothing in place while the change is unrecorded.
        SetTempSelectedOval(view, close, start, end, inner, change, false);
        FinishTemporaryChange(view, noRedraw);
        return;
    }
    if (PENCIL::ShapeToolSettings* settings = PrimitiveToolSettings(18)) {
        // A change outside 6 to 9 stores all four values; otherwise just the matching one is
        // stored. The conversions are those used for the objects, so the tool and the selection
        // agree.
        const bool all = change < 6 || change > 9;
        if (all || change == 6)
            settings->ovalStartAngle = OvalAngleOf(start);
        if (all || change == 7)
            settings->ovalEndAngle = OvalAngleOf(end);
        if (all || change == 8)
            settings->ovalClosePath = close;
        if (all || change == 9)
            settings->ovalInnerRadius = std::clamp(inner, 0.0, kMaxInnerRadius);
    }
    // Passing true lets an emptied oval be cleared within the same step as the change that emptied
    // it.
    RunPrimitiveStep(view, descriptor, kTransNewStep,
                     [&] { SetTempSelectedOval(view, close, start, end, inner, change, true); });
    view->InvalidateDocRect(nullptr, false, false);
}
