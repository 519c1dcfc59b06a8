/*
 * Shows the selection's position and size in four number fields and turns edits of those fields
 * into transforms of the selection. An edit reaches the controller in phases: begin notes the
 * starting value, continue applies previews with the model's commit flag off, and end applies the
 * final value with it on, as one transaction run by RunStep. The model keeps x, y, width and
 * height in display units and `current` as a rectangle in twips; SyncXYWH refills them from the
 * selection, and ApplySizeChanges maps `current` onto a new rectangle. The uniform scale lock
 * lives in the preferences, and a broadcast tells listeners to read it again.
 */
#include "TarvelPanels/PIPositionSection.h"

#include <cmath>
#include <limits>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "Utility/MasterHandlers.h"
#include "Utility/Units.h"
#include "mivrel/Exceptions.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace tarvel {

using namespace nubraui;

namespace {

constexpr const char16_t* kLockSection = u"Settings";
constexpr const char16_t* kLockKey = u"scaleTransformUniform";
constexpr const char* kInvalidRectKey = "$$$/IDS_INVALIDRECT=Invalid size and position.";
// In twips: one pixel. An edited width or height below this is raised to it, so that an edit
// cannot flatten the selection to nothing.
constexpr int kMinimumSize = 20;

// Holds the replacement for the message box that ShowInvalid uses. It starts empty, and a
// function-local static is built on first use, so it can be set before other statics of the
// program exist.
PIPositionModel::MessageFunction& PositionMessage()
{
    static PIPositionModel::MessageFunction show;
    return show;
}

bool RectsEqual(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// Takes 64 bits so that callers can pass the difference of two 32-bit edges without it wrapping
// round first.
bool InRange(int64_t size) { return size >= 0 && size <= PIPositionModel::kMaxTwips; }

// Tests the outer side of the edges alone: a rectangle whose xmax lies left of its xmin can pass.
// The callers pair this with InRange, which refuses the negative size.
bool EdgesValid(const SRECT& t)
{
    const int max = PIPositionModel::kMaxTwips;
    return t.xmin >= -max && t.xmax <= max && t.ymin >= -max && t.ymax <= max;
}

// Narrows by saturating, because a plain cast would wrap a far right edge round to a negative one.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// 16.16 quotient rounded to nearest; a zero divisor or an overflow gives
// the extreme of the sign.
int32_t FixedDivide(int64_t a, int64_t b)
{
    // Zero counts as positive here, so 0 / 0 gives the largest value.
    const bool negative = (a < 0) != (b < 0);
    if (b == 0)
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    // Works on magnitudes, so both signs round alike. The shift by 17 keeps one bit more than
    // 16.16 needs, and adding 1 before halving rounds on that bit: for 2 / 3, 262144 / 3 is 87381,
    // and 87382 / 2 is 43691, where the exact value is 43690.67.
    const uint64_t q = ((static_cast<uint64_t>(std::llabs(a)) << 17) / static_cast<uint64_t>(std::llabs(b)) + 1) / 2;
    if (q >= (uint64_t{1} << 31))
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

// NaN equals nothing, itself included, so an edit that ends on NaN counts as a change and is sent
// on to be refused with a message instead of being dropped silently.
bool SameValue(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

// A typed value whose twips are a number that 32 bits hold; NaN, the
// infinities and values past 32 bits are refused before anything saturates
// them into the range (a width of -1e12 must not become the one-pixel
// minimum).
bool Representable(double value, int factor)
{
    // The limits are exclusive and match the points where TruncTwips starts to saturate, so a
    // value accepted here is truncated without being clamped.
    const double twips = value * factor;
    return std::isfinite(twips) && twips > -2147483648.0 && twips < 2147483647.0;
}

// A position and size in display units as whole twips at the display
// precision: the rectangle, with the truncated width and height.
struct TwipsRect {
    SRECT rect;
    int64_t width;
    int64_t height;
};

TwipsRect ToTwipsRect(double x, double y, double width, double height, int factor)
{
    // The size is truncated by itself and then added to the corner, so it does not vary with the
    // position. With a factor of 20, x = 10.5 and width = 3.33 give xmin 210, width 66 (from 66.6)
    // and xmax 276.
    TwipsRect out{};
    out.rect.xmin = TruncTwips(x, factor);
    out.rect.ymin = TruncTwips(y, factor);
    out.width = TruncTwips(width, factor);
    out.height = TruncTwips(height, factor);
    // The edge may saturate, but out.width keeps the unclamped size, which is why callers test it
    // as well as the edges.
    out.rect.xmax = Clamp32(int64_t{out.rect.xmin} + out.width);
    out.rect.ymax = Clamp32(int64_t{out.rect.ymin} + out.height);
    return out;
}

} // namespace

// Read from the preferences on each call and not cached, so the model and the lock button see a
// change as soon as it is written.
bool UniformScaleLocked() { return kestoprocore::KSPreferences::GetProfileBool(kLockSection, kLockKey, false); }

void SetUniformScaleLocked(bool locked)
{
    kestoprocore::KSPreferences::WriteProfileBool(kLockSection, kLockKey, locked);
}

// Cuts toward zero: at a factor of 20, -0.03 is -0.6 twips and becomes 0. The tests come before
// the cast because converting NaN or an out-of-range double to an integer is undefined behaviour;
// NaN needs its own test, as it compares false with both limits.
int32_t TruncTwips(double value, int factor)
{
    const double twips = value * factor;
    if (std::isnan(twips))
        return std::numeric_limits<int32_t>::min();
    if (twips >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (twips <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(twips));
}

// ---------------------------------------------------------------------------
// Model

void PIPositionModel::SetMessageFunction(MessageFunction show) { PositionMessage() = std::move(show); }

void PIPositionModel::ShowInvalid()
{
    if (PositionMessage())
        PositionMessage()(kInvalidRectKey);
    else
        SketchUtilities::DisplayMessageBox(kInvalidRectKey, 0, false);
}

// Factor reads the stored unitType, so this has to run before display values are computed. It does
// not convert x, y, width or height that were computed with the earlier unit. Without a document
// the type falls back to 2.
void PIPositionModel::RefreshUnitType()
{
    CSketchDoc* document = GetManager() ? GetDocument() : nullptr;
    unitType = document ? document->GetRulerUnits() : 2;
}

int PIPositionModel::Factor() const { return UnitFactor(unitType); }

// Marks the case in which X and Y stand for the registration point and the saved symbol matrix is
// used. A symbol with a 3D matrix is handled as a plain rectangle instead.
bool PIPositionModel::SingleFlatSymbol() const
{
    CPicObj* obj = GetSelectedObj();
    return SelectionCount() == 1 && obj && obj->IsPicSymbol() && !obj->HasMatrix3D();
}

// Runs `apply` inside one transaction. A failure in it rolls the transaction back and goes no
// further, so the caller cannot tell it from success. Once the try block is entered, commit is off
// when this returns, and whatever the caller does next counts as uncommitted.
void PIPositionModel::RunStep(int editType, const TransactionDescriptor& descriptor,
                              const std::function<void()>& apply)
{
    (void)editType;
    CSketchView* view = GetSketchView();
    TransactionBlock block(view ? view->GetPage() : nullptr);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    // An exception may be thrown as a pointer or as an object, and a handler for one form does not
    // catch the other, hence the two CException handlers.
    try {
        apply();
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    } catch (...) {
        // Not of the class library's family: still rolled back and not
        // passed on, so no flag of the change stays set.
        block.AbortTransaction(nullptr);
    }
    commit = false;
}

void PIPositionModel::OnWidthEditChanged(double v) { OnSizeEditChanged(v, true); }
void PIPositionModel::OnHeightEditChanged(double v) { OnSizeEditChanged(v, false); }

// A preview scales from wherever the previous one left the selection. A commit first goes back to
// startValue and then applies v within a transaction, so that the recorded step covers the whole
// edit and not just the distance from the last preview.
void PIPositionModel::OnSizeEditChanged(double v, bool isWidth)
{
    if (!commit) {
        OnSize(v, false, isWidth);
        if (stagePlayer)
            stagePlayer->RefreshChangedObjects(true, nullptr, false);
        return;
    }
    if (!Representable(v, Factor())) {
        // Refused before any step is opened: nothing is recorded.
        OnSize(v, false, isWidth);
        return;
    }
    // Runs before the transaction opens. Since commit is already on, OnSize applies this even when
    // the rectangle looks unchanged.
    OnSize(startValue, false, isWidth);
    // The factor of the widths (heights) actually mapped, the one-pixel
    // minimum included, so that a replayed step never collapses the object.
    const int f = Factor();
    // With a factor of 20, going from 100 to 150 gives 2000 and 3000 twips and s = 1.5. Typing 0
    // gives 20 instead of 0 twips, so s is 0.01 and not zero. The lower bound on `from` also keeps
    // the division away from zero.
    const int64_t from = std::max<int64_t>(TruncTwips(startValue, f), kMinimumSize);
    const int64_t to = std::max<int64_t>(TruncTwips(v, f), kMinimumSize);
    const double s = static_cast<double>(to) / static_cast<double>(from);
    // Writes back the exact matrix saved in the begin phase rather than relying on scaling back,
    // which works in whole twips. The step below passes fromInitial as true and computes from this
    // same matrix.
    if (SingleFlatSymbol()) {
        MATRIX m = initialSymbolMatrix;
        GetSelectedObj()->SetMatrix(&m);
    }
    TransactionDescriptor descriptor(1);
    descriptor.SetType(isWidth ? kEditScaleWidth : kEditScaleHeight);
    if (isWidth)
        descriptor.SetArguments(2, s, 1.0);
    else
        descriptor.SetArguments(2, 1.0, s);
    RunStep(isWidth ? kEditScaleWidth : kEditScaleHeight, descriptor, [&] { OnSize(v, true, isWidth); });
}

void PIPositionModel::OnXPosEditChanged(double v) { OnPosEditChanged(v, true); }
void PIPositionModel::OnYPosEditChanged(double v) { OnPosEditChanged(v, false); }

void PIPositionModel::OnPosEditChanged(double v, bool isX)
{
    if (!commit) {
        OnPos(v, isX);
        return;
    }
    // Returns to the starting position before the transaction, for the same reason as in
    // OnSizeEditChanged.
    OnPos(startValue, isX);
    // The step records an offset, not a position: with a factor of 20, a move from 10 to 12.5 is
    // 50 twips, stored as (50, 0) for X or (0, 50) for Y.
    const int32_t d = TruncTwips(v - startValue, Factor());
    TransactionDescriptor descriptor(1);
    descriptor.SetType(isX ? kEditMoveX : kEditMoveY);
    descriptor.SetArguments(1, isX ? SPOINT{d, 0} : SPOINT{0, d});
    RunStep(isX ? kEditMoveX : kEditMoveY, descriptor, [&] { OnPos(v, isX); });
}

void PIPositionModel::OnWidth(double value, bool fromInitial) { OnSize(value, fromInitial, true); }
void PIPositionModel::OnHeight(double value, bool fromInitial) { OnSize(value, fromInitial, false); }

// Sets the new size in display units first, then checks it and hands it on as twips. If it is
// refused, both width and height go back to their old values, since the lock may have changed the
// side that was not edited.
void PIPositionModel::OnSize(double value, bool fromInitial, bool isWidth)
{
    if (!GetManager() || !GetSketchView())
        return;
    const int f = Factor();
    const double w0 = width, h0 = height;
    const bool locked = UniformScaleLocked();
    // The ratio is taken once per edit, while width and height still hold the sizes from before
    // this call, and is then kept so that rounding in the previews cannot make it drift. For 200
    // by 100 with the width edited to 300, lockRatio is 0.5 and the height becomes 150. An edited
    // side of zero gives a ratio of 0.
    if (locked && changeStarted && !ratioCaptured) {
        lockRatio = isWidth ? (width != 0 ? height / width : 0) : (height != 0 ? width / height : 0);
        ratioCaptured = true;
    }
    double& edited = isWidth ? width : height;
    double& other = isWidth ? height : width;
    const double editedStart = isWidth ? w0 : h0;
    const double otherStart = isWidth ? h0 : w0;
    edited = value;
    if (locked) {
        if (ratioCaptured) {
            other = value * lockRatio;
        } else {
            // Reached without a captured ratio, as when OnWidth or OnHeight is called outside an
            // edit. The value is cut to whole twips before the other side follows: at a factor of
            // 20, 100 by 50 set to 120.03 wide becomes 120 by 60. A starting size of zero leaves
            // the other side alone.
            edited = TruncTwips(value, f) / static_cast<double>(f);
            other = editedStart != 0 ? edited / editedStart * otherStart : otherStart;
        }
    }
    if (!Representable(x, f) || !Representable(y, f) || !Representable(width, f) || !Representable(height, f)) {
        ShowInvalid();
        width = w0;
        height = h0;
        return;
    }
    const TwipsRect twips = ToTwipsRect(x, y, width, height, f);
    SRECT t = twips.rect;
    const int64_t W = twips.width;
    const int64_t H = twips.height;
    // Only the edited side is raised, which also turns a zero or negative entry into 20 twips. The
    // other side is left as computed and must pass InRange on its own, so a negative one is
    // refused.
    if (isWidth && W < kMinimumSize)
        t.xmax = Clamp32(int64_t{t.xmin} + kMinimumSize);
    if (!isWidth && H < kMinimumSize)
        t.ymax = Clamp32(int64_t{t.ymin} + kMinimumSize);
    const bool valid = EdgesValid(t) &&
                       (isWidth ? InRange(int64_t{t.xmax} - t.xmin) && InRange(H)
                                : InRange(W) && InRange(int64_t{t.ymax} - t.ymin));
    // A selection with no extent in this direction cannot be scaled to any other size, so such an
    // edit is refused as invalid.
    const int64_t currentSize = isWidth ? int64_t{current.xmax} - current.xmin : int64_t{current.ymax} - current.ymin;
    if (valid && currentSize != 0) {
        // Spares a preview that changes nothing. A commit goes on regardless, so that the
        // transform takes place inside the transaction.
        if (RectsEqual(t, current) && !commit)
            return;
        ApplySizeChanges(t, true, fromInitial);
        return;
    }
    ShowInvalid();
    width = w0;
    height = h0;
}

void PIPositionModel::OnXPos(double value) { OnPos(value, true); }
void PIPositionModel::OnYPos(double value) { OnPos(value, false); }

void PIPositionModel::OnPos(double value, bool isX)
{
    if (!GetManager() || !GetSketchView())
        return;
    const int f = Factor();
    double& edited = isX ? x : y;
    const double before = edited;
    edited = value;
    const TwipsRect twips = ToTwipsRect(x, y, width, height, f);
    const SRECT& t = twips.rect;
    // Only the edited coordinate was changed above, so it alone is put back on refusal. The
    // unclamped width and height are tested too, because a clamped edge could hide an excessive
    // size.
    if (!EdgesValid(t) || !InRange(twips.width) || !InRange(twips.height)) {
        ShowInvalid();
        edited = before;
        return;
    }
    if (!RectsEqual(t, current) || commit)
        ApplySizeChanges(t, false, false);
}

// Maps the selection from `current` to t. The rectangle is taken by value because for a single
// flat symbol it is rewritten from registration-point form into real bounds before use.
void PIPositionModel::ApplySizeChanges(SRECT t, bool sizeChange, bool fromInitial)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return;
    if (SingleFlatSymbol()) {
        // X and Y name the registration point: turn the rectangle back into
        // bounds that keep the point at its relative place.
        CPicObj* obj = GetSelectedObj();
        const int64_t W = int64_t{t.xmax} - t.xmin, H = int64_t{t.ymax} - t.ymin;
        const bool animated = obj->BelongsToNewAnimationSpan();
        SRECT frame;
        MATRIX m;
        // A commit works from the frame and matrix saved in the begin phase; a preview or a move
        // measures the symbol as it stands now. In a new animation span the tween's transform is
        // applied to the matrix in both cases, since the saved matrix does not include it.
        if (fromInitial) {
            frame = initialSymbolFrame;
            m = initialSymbolMatrix;
            if (animated)
                obj->GetAnimationXFormMatrix(&m, 0, true, true);
        } else if (animated) {
            obj->GetFrame(&frame, view->ActiveFrame());
            obj->GetAnimationFrame(&frame, 0, true);
            obj->GetMatrix(&m);
            obj->GetAnimationXFormMatrix(&m, 0, true, true);
        } else {
            obj->GetFrame(&frame, view->ActiveFrame());
            obj->GetMatrix(&m);
        }
        int64_t dx = int64_t{m.tx} - frame.xmin, dy = int64_t{m.ty} - frame.ymin;
        if (frame.xmax != frame.xmin) {
            // Expresses the point's offset from the frame's corner as a share of the frame's size
            // and applies that share to the new size; 0x8000 rounds the product. A frame from 0 to
            // 1000 with the point at 250 gives 16384 (a quarter). With t starting at 5000 and 2000
            // wide, dx becomes 500 and the bounds run from 4500 to 6500.
            const int32_t sx = FixedDivide(dx, int64_t{frame.xmax} - frame.xmin);
            const int32_t sy = FixedDivide(dy, int64_t{frame.ymax} - frame.ymin);
            dx = Clamp32((W * sx + 0x8000) >> 16);
            dy = Clamp32((H * sy + 0x8000) >> 16);
        }
        const int32_t left = Clamp32(t.xmin - dx), top = Clamp32(t.ymin - dy);
        t = SRECT{left, Clamp32(left + W), top, Clamp32(top + H)};
        // SyncXYWH left `current` anchored at the registration point. The transform needs the true
        // bounds as its source, or it would take that point for the corner.
        current = frame;
    }
    if (!RectsEqual(t, current) || commit) {
        SRECT from = current;
        view->TransformSelection(&from, &t, sizeChange, false);
        view->RebuildSelProxy();
    }
    // Follows the transform so that the next change starts from this result.
    current = t;
    if (sizeChange && !commit)
        if (PIManager* manager = GetManager())
            if (auto* panel = dynamic_cast<PIPanel*>(manager->GetPanel()))
                panel->DirtySelection(true);
}

// Takes the snapshot that a committed size change starts from. For any selection other than one
// suitable symbol it returns early and leaves the older snapshot in place, so the saved members
// mean something only when SingleFlatSymbol holds for the same selection.
void PIPositionModel::SaveInitialForSymbol()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CPicObj* obj = view && SelectionCount() == 1 ? GetSelectedObj() : nullptr;
    if (!obj || !obj->IsPicSymbol() || obj->BelongsTo3DMotionObject())
        return;
    SRECT frame;
    // If the span cannot supply an animation frame, `animated` is false and the frame is measured
    // in one of the two ways below.
    const bool animated = obj->BelongsToNewAnimationSpan() && obj->GetAnimationFrame(&frame, 0, true);
    if (!animated && obj->HasMatrix3D()) {
        // Measured flat: the 3D matrix is put aside for the measure.
        Matrix3D saved;
        obj->GetMatrix3D(&saved);
        Matrix3D flat;
        flat.init(1.0f);
        obj->SetMatrix3D(flat, true);
        obj->GetFrame(&frame, view->ActiveFrame());
        // The object's own 3D matrix must be back in place before anything else reads the object;
        // the flat one served the measurement only.
        obj->SetMatrix3D(saved, true);
    } else if (!animated) {
        obj->GetFrame(&frame, view->ActiveFrame());
    }
    initialSymbolFrame = frame;
    // Saved without the tween's transform, which ApplySizeChanges adds when it uses the matrix.
    obj->GetMatrix(&initialSymbolMatrix);
}

// ---------------------------------------------------------------------------
// Controller

PIPositionController::PIPositionController(PIPositionSection* section)
    : PISectionController(section, 0), m_width(section->widthField), m_height(section->heightField),
      m_x(section->xField), m_y(section->yField), m_lock(section->lockButton), m_widthLabel(section->widthLabel),
      m_heightLabel(section->heightLabel), m_xLabel(section->xLabel), m_yLabel(section->yLabel)
{
    MatrixIdentity(&m_liveMatrix);
}

PIPositionController::~PIPositionController() = default;

void PIPositionController::ConnectControls()
{
    // The registered callback captures `this`, so the controller has to live for as long as the
    // fields can still notify. A field that is missing is skipped.
    auto bind = [this](const std::shared_ptr<UI_HotTextNumber_Kesto>& field,
                       void (PIPositionController::*handler)(const UI_InteractiveControlChangedMessage&)) {
        if (field)
            field->NotifyWhenChangedInteractively(
                [this, handler](const UI_InteractiveControlChangedMessage& m) { (this->*handler)(m); });
    };
    bind(m_width, &PIPositionController::WidthTextEditChanged);
    bind(m_height, &PIPositionController::HeightTextEditChanged);
    bind(m_x, &PIPositionController::XPosTextEditChanged);
    bind(m_y, &PIPositionController::YPosTextEditChanged);
    if (m_lock)
        m_lock->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { LockProportionsControlChanged(); });
    MatrixIdentity(&m_liveMatrix);
    // An empty tool rectangle makes SyncXYWH read the selection until a tool reports real bounds.
    m_toolRect = SRECT{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
}

// The two branches mirror each other. A broadcaster added to one must be added to the other, or an
// inactive section would go on reacting to messages.
void PIPositionController::SetActivated(bool on)
{
    using namespace kestopro::messaging;
    auto& uniform = GetUniformScaleChangedMessageBroadcaster();
    auto& tool = GetToolCreatingObjectMessageBroadcaster();
    SelectionManager* selection = SelectionManager::GetInstance();
    if (on) {
        Listener<const UniformScaleChangedMessage&>::ListenTo(uniform);
        Listener<const ToolCreatingObjectMessage&>::ListenTo(tool);
        if (selection)
            Listener<const SelectionBoundsChangedMessage&>::ListenTo(selection->GetSelectionBoundsBroadcaster());
    } else {
        Listener<const UniformScaleChangedMessage&>::StopListeningTo(uniform);
        Listener<const ToolCreatingObjectMessage&>::StopListeningTo(tool);
        if (selection)
            Listener<const SelectionBoundsChangedMessage&>::StopListeningTo(
                selection->GetSelectionBoundsBroadcaster());
    }
}

void PIPositionController::UpdateInspector()
{
    kestopro::Application* app = kestopro::Application::Get();
    if (!app || !app->GetActiveSketchView() || !m_model || !m_model->GetManager())
        return;
    // SyncXYWH comes first because SyncInfo reads model.current to decide whether the width and
    // height fields are enabled.
    SyncXYWH(false, false);
    SyncInfo();
}

void PIPositionController::ListenToMessage(const kestopro::messaging::UniformScaleChangedMessage&)
{
    if (m_lock)
        m_lock->SetValue(UniformScaleLocked() ? 1 : 0);
}

void PIPositionController::ListenToMessage(const kestopro::messaging::ToolCreatingObjectMessage& message)
{
    // Kept after the message is handled. If the bounds are empty, the fields fall back to the
    // selection.
    m_toolRect = message.bounds;
    SyncXYWH(true, false);
}

void PIPositionController::ListenToMessage(const SelectionBoundsChangedMessage& message)
{
    m_liveMatrix = message.matrix;
    // The live bounds must be stored before the sync: with applyLiveMatrix on, SyncXYWH takes
    // GetSelectedFrame as it is and does not measure the selection again.
    if (PIManager* manager = GetPIManager())
        manager->GetSelection().SetSelectedFrame(message.bounds);
    SyncXYWH(false, true);
}

// Refreshes the model and the fields from the tool's rectangle or the selection. With
// applyLiveMatrix, a symbol's registration point is also carried through m_liveMatrix, to where
// the running transform puts it.
void PIPositionController::SyncXYWH(bool useToolRectangle, bool applyLiveMatrix)
{
    if (!m_model || !m_model->GetManager())
        return;
    PIPositionModel& model = *m_model;
    // While a tool draws an object the fields show the rectangle it spans;
    // the selection held here is left unread (a primitive tool selects each
    // object it draws and takes it back at the next move, before the
    // selection held here follows).
    const bool toolRectangle = useToolRectangle && !RectIsEmpty(&m_toolRect);
    // A null object makes `symbol` false below, so the tool's rectangle is shown by its corner
    // even if one symbol is selected.
    CPicObj* obj = toolRectangle ? nullptr : model.GetSelectedObj();
    const int n = model.SelectionCount();
    SRECT r = toolRectangle ? m_toolRect : model.GetSelectedFrame();
    // The inspected frame of selected drawing parts carries the selection
    // handles' room round them; the fields show the parts' own bounds, the
    // ones the correction after a size edit compares with.
    if (n > 0 && !applyLiveMatrix && !toolRectangle)
        if (CSketchView* view = model.GetSketchView()) {
            // From the frames the selection's last walk found it in, while
            // the document stands as that walk read it.
            SRECT own;
            if (SelectionManager* selection = SelectionManager::GetInstance())
                selection->GetSelection().ViewSelectionBounds(view, &own);
            else
                view->SelectionBounds(&own, false);
            // Empty bounds keep the inspected frame instead of replacing it with nothing.
            if (!RectIsEmpty(&own))
                r = own;
        }
    const bool symbol = obj && obj->IsPicSymbol();
    bool single = false;
    if (n == 0) {
        if (RectIsEmpty(&r))
            r = SRECT{0, 0, 0, 0};
    } else {
        single = n == 1;
    }
    // A symbol instance shows its registration point: the rectangle is
    // anchored there (in a motion span, where the tween puts it now).
    bool animated = false;
    // `animated` is captured by reference and set further down, so the lambda must not be called
    // before that assignment. With skip3DMotion on, the live matrix is left out for an object in a
    // 3D motion: the rectangle's corner is computed that way, while the displayed X and Y do take
    // the matrix.
    const auto registrationPoint = [&](bool skip3DMotion) {
        MATRIX m;
        obj->GetMatrix(&m);
        if (animated)
            obj->GetAnimationXFormMatrix(&m, 0, true, true);
        SPOINT at{m.tx, m.ty};
        if (applyLiveMatrix && !(skip3DMotion && obj->BelongsTo3DMotionObject()))
            MatrixTransformPoint(&m_liveMatrix, &at, &at);
        return at;
    };
    if (single && symbol) {
        animated = obj->BelongsToNewAnimationSpan() && !obj->BelongsTo3DMotionObject();
        if (animated)
            obj->GetAnimationFrame(&r, 0, true);
        const SPOINT corner = registrationPoint(true);
        const int32_t w = r.xmax - r.xmin, h = r.ymax - r.ymin;
        // Moves the rectangle's corner to the registration point and keeps its size: bounds from
        // 100 to 300 with the point at 150 become 150 to 350. ApplySizeChanges undoes this shift.
        r = SRECT{corner.x, corner.x + w, corner.y, corner.y + h};
    }
    model.RefreshUnitType();
    const double f = model.Factor();
    if (single && symbol) {
        const SPOINT p = registrationPoint(false);
        model.x = p.x / f;
        model.y = p.y / f;
    } else {
        model.x = r.xmin / f;
        model.y = r.ymin / f;
    }
    // Widened before subtracting, because the distance between two extreme 32-bit edges does not
    // fit in 32 bits.
    model.width = (static_cast<int64_t>(r.xmax) - r.xmin) / f;
    model.height = (static_cast<int64_t>(r.ymax) - r.ymin) / f;
    SetXYWHFields();
    // The fields now stand for this rectangle; OnSize and OnPos compare with it to recognise an
    // edit that changes nothing.
    model.current = r;
}

void PIPositionController::SetXYWHFields()
{
    if (!m_model)
        return;
    m_model->RefreshUnitType();
    // A field the user is typing in is left alone, since a refresh would overwrite the unfinished
    // text.
    auto set = [](const std::shared_ptr<UI_HotTextNumber_Kesto>& field, double value) {
        if (field && !field->IsEditingInPlace())
            SetNumberValue(field.get(), value);
    };
    set(m_height, m_model->height);
    set(m_width, m_model->width);
    set(m_x, m_model->x);
    set(m_y, m_model->y);
}

void PIPositionController::SyncInfo()
{
    if (!m_model || !m_model->GetManager())
        return;
    const int n = m_model->SelectionCount();
    const bool shown = n > 0;
    for (controls::UI_View* control :
         {static_cast<controls::UI_View*>(m_width.get()), static_cast<controls::UI_View*>(m_height.get()),
          static_cast<controls::UI_View*>(m_x.get()), static_cast<controls::UI_View*>(m_y.get()),
          static_cast<controls::UI_View*>(m_widthLabel.get()), static_cast<controls::UI_View*>(m_heightLabel.get()),
          static_cast<controls::UI_View*>(m_xLabel.get()), static_cast<controls::UI_View*>(m_yLabel.get()),
          static_cast<controls::UI_View*>(m_lock.get())})
        ShowCtrl(control, shown);
    if (m_lock)
        m_lock->SetValue(UniformScaleLocked() ? 1 : 0);
    if (n > 0) {
        // Everything is enabled first and then taken away case by case below, so a field disabled
        // for an earlier selection comes back.
        EnableCtrl(m_x.get(), true);
        EnableCtrl(m_y.get(), true);
        // A single horizontal line takes no height, a vertical one no width.
        // The rectangle holds the line's stroke too, so the line's own
        // extent counts as well.
        const bool line = SingleLineSelected();
        const SRECT& c = m_model->current;
        EnableCtrl(m_width.get(), !(line && (c.xmax - c.xmin <= 0 || m_lineExtent.xmax == m_lineExtent.xmin)));
        EnableCtrl(m_height.get(), !(line && (c.ymax - c.ymin <= 0 || m_lineExtent.ymax == m_lineExtent.ymin)));
    }
    bool is3D = false;
    CPicObj* obj = m_model->GetSelectedObj();
    if (n == 1 && obj) {
        if (obj->IsPicText()) {
            auto* text = static_cast<CPicText*>(obj);
            if (text->GetTextType() == 0) {
                MATRIX m;
                obj->GetMatrix(&m);
                // Vertical text gives up its width field. Other text gives up its height field
                // only while b and c are zero, that is, while the matrix neither rotates nor skews
                // it.
                if (text->IsVertical())
                    EnableCtrl(m_width.get(), false);
                else if (m.b == 0 && m.c == 0)
                    EnableCtrl(m_height.get(), false);
            }
        }
        is3D = obj->HasMatrix3D();
    } else if (n != 1) {
        // With several objects, or none, the question goes to the whole selection instead of a
        // single object.
        is3D = m_model->IsSelection3D(true);
    }
    if (is3D) {
        EnableCtrl(m_x.get(), false);
        EnableCtrl(m_y.get(), false);
    }
}

// Besides the answer, this leaves the bounds of the last line it counted in m_lineExtent. They
// describe the selected line only when the result is true: after false they may belong to one of
// several lines or to an earlier call.
bool PIPositionController::SingleLineSelected()
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    if (!view)
        return false;
    // Every frame the view shows counts, not only the first layer's: the
    // line may lie on any layer.
    CViewParentIter frames(view, 1);
    int lines = 0;
    while (CPicShape* frame = frames.NextFrame()) {
        // A drawing with nothing selected (the answer its flags keep) has no
        // selected line.
        if (!ShapeHasSelection(&frame->shape))
            continue;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &frame->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
            if (ShapeEdgeLineSelected(edge)) {
                CurveBounds(&edge->curve, &m_lineExtent);
                // A second line settles the answer, so the remaining frames and edges are not
                // visited.
                if (++lines == 2)
                    return false;
            }
    }
    return lines == 1;
}

void PIPositionController::WidthTextEditChanged(const UI_InteractiveControlChangedMessage& m) { SizeEditChanged(m, true); }
void PIPositionController::HeightTextEditChanged(const UI_InteractiveControlChangedMessage& m)
{
    SizeEditChanged(m, false);
}
void PIPositionController::XPosTextEditChanged(const UI_InteractiveControlChangedMessage& m) { PosEditChanged(m, true); }
void PIPositionController::YPosTextEditChanged(const UI_InteractiveControlChangedMessage& m) { PosEditChanged(m, false); }

// Handles the phases of a width or height edit. m_busy keeps a notification that arrives while a
// change is being applied from applying another on top of it.
void PIPositionController::SizeEditChanged(const UI_InteractiveControlChangedMessage& message, bool isWidth)
{
    if (!m_model || !m_model->GetManager())
        return;
    PIPositionModel& model = *m_model;
    UI_HotTextNumber_Kesto* field = isWidth ? m_width.get() : m_height.get();
    UI_HotTextNumber_Kesto* other = isWidth ? m_height.get() : m_width.get();
    CSketchView* view = model.GetSketchView();
    switch (message.GetChangeMessage()) {
    case UI_HotTextNumber_Kesto::kPhaseBegin:
        // These values describe the selection before any preview touches it; the commit goes back
        // to them.
        model.startValue = GetNumberValue(field);
        model.stagePlayer = view ? view->GetStagePlayer(false) : nullptr;
        model.SaveInitialForSymbol();
        model.changeStarted = true;
        return;
    case UI_HotTextNumber_Kesto::kPhaseContinue:
        // Previews run only while the field is being scrubbed. Typed text takes effect in the end
        // phase.
        if (!field || !field->IsBeingScrubbed() || (isWidth && field->IsEditingInPlace()))
            return;
        if (!m_busy) {
            m_busy = true;
            model.commit = false;
            try {
                if (isWidth)
                    model.OnWidthEditChanged(GetNumberValue(field));
                else
                    model.OnHeightEditChanged(GetNumberValue(field));
            } catch (...) {
                // Cleared by hand before rethrowing, or every later edit would be ignored as
                // nested.
                m_busy = false;
                throw;
            }
            m_busy = false;
        }
        SyncXYWH(false, false);
        return;
    case UI_HotTextNumber_Kesto::kPhaseEnd:
        if (!m_busy) {
            m_busy = true;
            const double v = GetNumberValue(field);
            // Clears the flags on every way out of this block, an exception included. It is
            // destroyed at the end of the block, so they are already clear when SyncXYWH runs
            // below.
            struct Reset {
                PIPositionController* controller;
                ~Reset()
                {
                    controller->m_busy = false;
                    controller->m_model->commit = false;
                    controller->m_model->changeStarted = false;
                    controller->m_model->ratioCaptured = false;
                }
            } reset{this};
            // An edit that ends on its starting value records no step.
            if (!SameValue(v, model.startValue)) {
                model.commit = true;
                if (isWidth)
                    model.OnWidthEditChanged(v);
                else
                    model.OnHeightEditChanged(v);
                // AdjustXYWHValue reads the fields, not the model. Without this, the locked side
                // would still show its old size there, and the correction would scale it back.
                if (UniformScaleLocked() && other)
                    SetNumberValue(other, isWidth ? model.height : model.width);
                AdjustXYWHValue();
            }
        }
        SyncXYWH(false, false);
        // Repeated for the case where m_busy was set on entry and the block with Reset did not
        // run.
        model.changeStarted = false;
        model.ratioCaptured = false;
        return;
    default:
        return;
    }
}

void PIPositionController::PosEditChanged(const UI_InteractiveControlChangedMessage& message, bool isX)
{
    if (!m_model || !m_model->GetManager())
        return;
    PIPositionModel& model = *m_model;
    UI_HotTextNumber_Kesto* field = isX ? m_x.get() : m_y.get();
    CSketchView* view = model.GetSketchView();
    const int phase = message.GetChangeMessage();
    // Unlike a size edit, this saves no symbol snapshot: OnPos measures the object afresh on each
    // call.
    if (phase == UI_HotTextNumber_Kesto::kPhaseBegin) {
        model.startValue = GetNumberValue(field);
        model.stagePlayer = view ? view->GetStagePlayer(false) : nullptr;
        return;
    }
    if (m_busy || !field)
        return;
    if (phase == UI_HotTextNumber_Kesto::kPhaseContinue && !field->IsBeingScrubbed())
        return;
    if (phase != UI_HotTextNumber_Kesto::kPhaseContinue && phase != UI_HotTextNumber_Kesto::kPhaseEnd)
        return;
    m_busy = true;
    // Runs on an early exit or exception as well, so a failed move cannot leave the fields blocked
    // or the model in commit mode.
    struct Reset {
        PIPositionController* controller;
        ~Reset()
        {
            controller->m_busy = false;
            controller->m_model->commit = false;
        }
    } reset{this};
    const double v = GetNumberValue(field);
    if (phase == UI_HotTextNumber_Kesto::kPhaseContinue) {
        field->UI_UpdateNow();
        model.commit = false;
        if (isX)
            model.OnXPosEditChanged(v);
        else
            model.OnYPosEditChanged(v);
    } else if (!SameValue(v, model.startValue)) {
        field->UI_UpdateNow();
        model.commit = true;
        if (isX)
            model.OnXPosEditChanged(v);
        else
            model.OnYPosEditChanged(v);
    }
}

void PIPositionController::LockProportionsControlChanged()
{
    // The preference must be written before the broadcast, because listeners read the setting
    // again instead of taking it from the message. A missing button or a value other than 1 counts
    // as unlocked.
    SetUniformScaleLocked(m_lock && m_lock->GetValue() == 1);
    kestopro::messaging::GetUniformScaleChangedMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::UniformScaleChangedMessage{});
    SyncInfo();
}

// After a size edit, compares the fields with the bounds the selection really has and applies one
// further transform for the difference. Such a difference arises when part of the bounds does not
// scale with the rest. A single symbol or text object, and several objects in 3D, are left as they
// are.
void PIPositionController::AdjustXYWHValue()
{
    if (!m_model || !m_model->GetManager())
        return;
    PIPositionModel& model = *m_model;
    CPicObj* obj = model.GetSelectedObj();
    const int n = model.SelectionCount();
    if (n == 1 && obj && (obj->IsPicSymbol() || obj->IsPicText()))
        return;
    if (n >= 2 && model.IsSelection3D(false))
        return;
    CSketchView* view = model.GetSketchView();
    if (!view)
        return;
    SRECT b;
    view->SelectionBounds(&b, false);
    if (RectIsEmpty(&b))
        return;
    const double f = model.Factor();
    const double bx = b.xmin / f, by = b.ymin / f;
    const double bw = (int64_t{b.xmax} - b.xmin) / f, bh = (int64_t{b.ymax} - b.ymin) / f;
    // A size typed under one pixel was mapped to one pixel: compare with
    // that, or the correction would scale by the square of the typed value.
    const double minimum = static_cast<double>(kMinimumSize) / f;
    const double X = GetNumberValue(m_x.get()), Y = GetNumberValue(m_y.get());
    const double H = std::max(GetNumberValue(m_height.get()), minimum);
    const double W = std::max(GetNumberValue(m_width.get()), minimum);
    // Exact agreement needs no correction, and a measured size of zero could not serve as a
    // divisor below.
    if ((X == bx && Y == by && H == bh && W == bw) || bh == 0 || bw == 0)
        return;
    // `current` holds the requested rectangle, so the target has to overshoot by the error. If 100
    // was asked for and 80 measured, 100 * 100 / 80 is 125; scaling 100 to 125 is a factor of
    // 1.25, which takes 80 to 100. For a position, 10 asked and 12 measured gives 8, a shift of
    // -2.
    model.x = 2 * X - bx;
    model.y = 2 * Y - by;
    model.width = W * W / bw;
    model.height = H * H / bh;
    const int fi = model.Factor();
    const SRECT t = ToTwipsRect(model.x, model.y, model.width, model.height, fi).rect;
    // A refused edit leaves the typed value in its field: its correction
    // would pass the limits the edit was refused for.
    if (!EdgesValid(t) || !InRange(int64_t{t.xmax} - t.xmin) || !InRange(int64_t{t.ymax} - t.ymin)) {
        SyncXYWH(false, false);
        return;
    }
    model.ApplySizeChanges(t, false, false);
}

// ---------------------------------------------------------------------------
// Section

void PIPositionSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    // The number fields are used at once and so must exist in the layout under these ids. The lock
    // button and the labels are merely stored here.
    auto number = [&](const char* id) {
        auto field = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>(id);
        field->SetNumericInput(2);
        return field;
    };
    widthField = number("UI_WIDTH");
    heightField = number("UI_HEIGHT");
    xField = number("UI_XPOS");
    yField = number("UI_YPOS");
    lockButton = builder.GetTypedControlForID<UI_LockButton_Kesto>("UI_LOCK_PROPORTIONS");
    widthLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_WIDTH_LABEL");
    heightLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_HEIGHT_LABEL");
    xLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_X_LABEL");
    yLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_Y_LABEL");
}

// A selection type that is not listed, a newly added one included, gets false and so has to be
// entered here to be supported.
bool PIPositionSection::SectionSupportsSelectionType(int type)
{
    switch (type) {
    case kSelectionTypeMovieClip:
    case kSelectionTypeButton:
    case kSelectionTypeGraphic:
    case kSelectionTypeShape:
    case kSelectionTypeGroup:
    case kSelectionTypeCompiledClip:
    case kSelectionTypeText:
    case kSelectionTypeVeldsparText:
    case kSelectionTypeComponent:
    case kSelectionTypeBitmap:
    case kSelectionTypeMixed:
    case kSelectionTypeRectanglePrimitive:
    case kSelectionTypeOvalPrimitive:
    case kSelectionTypeDrawingObject:
    case kSelectionTypeVideo:
    case kSelectionTypeMixedSymbols:
        return true;
    default:
        return false;
    }
}

} // namespace tarvel
