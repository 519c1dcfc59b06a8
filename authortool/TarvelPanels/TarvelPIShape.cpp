/*
 * Shows and edits the stroke and fill of the selected shapes in the Properties panel. The model
 * holds the stroke settings both as values for the controls and packed in currentStroke, with the
 * colour kept apart in strokeColor. UpdateModel loads them from the selection, the controller puts
 * them into the controls, and an edit goes through the model to theColorManager. The manager's
 * broadcasts come back through ListenToMessage, but only while SetActivated has the controller
 * listening. The section must fill its control pointers before the controller is constructed, and
 * ConnectControls comes after that.
 */
#include "TarvelPanels/TarvelPIShape.h"

#include <algorithm>
#include <cmath>

#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/TarvelColorDef.h"
#include "Dialogs/LineStyleIlskDialog.h"
#include "Geometry/ChangeClock.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "nubraui/controls/Slider.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_SliderChangedMessage;

namespace {

constexpr int kTwipsPerPixel = 20;
// Miter limits are stored in 256ths, so these bounds stand for 1.0 and 60.0.
constexpr int kMiterMin = 256;
constexpr int kMiterMax = 15360;

// The function sits in a local static, so it is built on first use and does not depend on the
// order in which other statics are initialised.
LineStyleDialogFunction& LineStyleDialog()
{
    static LineStyleDialogFunction run = [](SHAPE_LINE& line) { return dialogs::DoLineStyleIlskDialog(line); };
    return run;
}

// A hairline needs both conditions: a dashed line one twip thick does not count.
bool IsHairline(const SHAPE_LINE& line) { return line.style == SHAPE_LINE::lineSolid && line.thickness == 1; }

TarvelColorDef ColourOf(const SHAPE_FILL& fill)
{
    TarvelColorDef colour({0, 0, 0, 1}, true);
    colour.SetShapeFill(fill);
    return colour;
}

// The record of a preset of the style popup.
SHAPE_LINE Preset(uint8_t kind, int16_t thickness, std::initializer_list<int16_t> params, uint8_t flags = 0)
{
    SHAPE_LINE line;
    InitLine(&line);
    line.style = kind;
    line.thickness = thickness;
    line.lineFlags = flags;
    int16_t* slots[] = {&line.param1, &line.param2, &line.param3, &line.param4, &line.param5, &line.param6};
    // The values go into param1 onwards in the order given, and the rest keep what InitLine set.
    // There are six slots and no bounds check, so params may hold at most six values.
    size_t i = 0;
    for (int16_t p : params)
        *slots[i++] = p;
    return line;
}

} // namespace

void SetLineStyleDialogFunction(LineStyleDialogFunction run)
{
    // Passing an empty function brings back the standard dialog, so the stored function is not
    // left empty.
    LineStyleDialog() = run ? std::move(run) : [](SHAPE_LINE& line) { return dialogs::DoLineStyleIlskDialog(line); };
}

// The 0 returned without a function reads as a dismissed dialog, because CustomLineDialog acts
// only on 1.
int RunLineStyleDialog(SHAPE_LINE& line) { return LineStyleDialog() ? LineStyleDialog()(line) : 0; }

// ---------------------------------------------------------------------------
// Model

PIShapeModel::PIShapeModel()
{
    // InitLine has to come first, since strokeColor is then copied from the fill it prepared.
    InitLine(&currentStroke);
    strokeColor = currentStroke.fill;
}

int16_t PIShapeModel::SizeToTwips(double pixels)
{
    // The fraction of a twip is cut off, not rounded: 1.99 pixels, if within the limits, gives
    // 39.8 and is stored as 39. A clamp lets NaN through, so callers must pass a finite number, as
    // SetStrokeSize does.
    const double held = std::clamp(pixels, kMinStrokeSize, kMaxStrokeSize);
    return static_cast<int16_t>(std::trunc(held * kTwipsPerPixel));
}

bool PIShapeModel::SetStrokeSize(double pixels)
{
    // A refused value leaves both the size and the record untouched, so the caller can show the
    // old size again.
    if (!std::isfinite(pixels))
        return false;
    strokeSize = std::clamp(pixels, kMinStrokeSize, kMaxStrokeSize);
    currentStroke.thickness = SizeToTwips(strokeSize);
    return true;
}

void PIShapeModel::SetScaleType(int scale)
{
    scaleType = scale;
    // A negative scale stands for a mixed selection and is kept as 255 in the unsigned byte, the
    // same pair SetColorsFromSelection writes.
    currentStroke.scaleType = static_cast<uint8_t>(scale < 0 ? 255 : scale);
}

bool PIShapeModel::SetMiterLimit(double units)
{
    if (!std::isfinite(units))
        return false;
    // Rounds to the nearest 256th before clamping: 3.3 gives 844.8, which becomes 845, so
    // miterLimit holds 3.30078125.
    const double a = std::clamp(std::trunc(units * 256 + 0.5), double{kMiterMin}, double{kMiterMax});
    miterLimit = a / 256;
    // Only the bits under the mask are replaced; the others in the same field belong to something
    // else and must survive.
    currentStroke.miterLimit = static_cast<uint16_t>((currentStroke.miterLimit & ~SHAPE_LINE::miterLimitMask) |
                                                     static_cast<uint16_t>(a));
    return true;
}

void PIShapeModel::SetPixelHint(int hint)
{
    hinting = hint;
    currentStroke.strokeHinting = static_cast<uint8_t>(hint);
}

void PIShapeModel::SetCapType(int value)
{
    cap = value;
    currentStroke.capType = static_cast<uint8_t>(value);
}

void PIShapeModel::SetJoinType(int value)
{
    join = value;
    currentStroke.joinType = static_cast<uint8_t>(value);
}

SHAPE_LINE PIShapeModel::GetModelStroke() const
{
    // The fill inside currentStroke is overridden by strokeColor, so a colour change has to reach
    // strokeColor to have an effect on what is sent.
    SHAPE_LINE line = currentStroke;
    line.fill = strokeColor;
    return line;
}

void PIShapeModel::UpdateModel()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    // Without a view the model keeps its previous values instead of being reset.
    if (!view)
        return;
    CColorManager& colours = theColorManager;
    paint = colours.GetSelectedPaint(view);
    // These three marks say when and for which view the paint was read. KeptPaint compares them
    // before it hands the paint out again, so they must be set together with it.
    paintRefresh = PropertyInspector::RefreshUnderway();
    paintView = view;
    paintClock = changeclock::Now();
    // With no stroke selected, the settings come from the stroke the colour manager currently
    // holds.
    const SHAPE_LINE line = paint.hasStroke ? paint.stroke : colours.m_strokeLine;
    currentStroke = line;
    strokeColor = line.fill;
    // Hinting values above 1 are treated as off, in the record as well as in the field, so that a
    // later edit does not send them on.
    if (currentStroke.strokeHinting > 1)
        currentStroke.strokeHinting = 0;
    hinting = currentStroke.strokeHinting;
    scaleType = currentStroke.scaleType;
    cap = currentStroke.capType;
    join = currentStroke.joinType;
    // Two decimals are enough to undo the rounding to 256ths: a stored 845 is 3.30078, which
    // becomes 330.578, is cut to 330 and shows as 3.3.
    const double limit = (currentStroke.miterLimit & SHAPE_LINE::miterLimitMask) / 256.0;
    miterLimit = std::trunc(100 * limit + 0.5) / 100;
    // No clamp is applied here, so a thickness of 1 twip gives 0.05 even if that is below
    // kMinStrokeSize.
    strokeSize = currentStroke.thickness / double{kTwipsPerPixel};
}

const CColorManager::SelectionPaint* PIShapeModel::KeptPaint(CSketchView* view) const
{
    // Refresh number 0 means that no refresh is under way, so it is excluded; otherwise two reads
    // outside any refresh would look like the same one. The pointer returned is to a member that
    // the next UpdateModel overwrites.
    if (PropertyInspector::SectionsShareModelReads() && paintRefresh != 0 &&
        paintRefresh == PropertyInspector::RefreshUnderway() && paintView == view && paintClock == changeclock::Now())
        return &paint;
    return nullptr;
}

CColorManager::SelectionPaint PIShapeModel::SelectedPaint(CSketchView* view) const
{
    // The result is a copy, so it stays valid whatever happens to the kept paint.
    if (const CColorManager::SelectionPaint* kept = KeptPaint(view))
        return *kept;
    return theColorManager.GetSelectedPaint(view);
}

void PIShapeModel::OnSelChangeStrokeStyle(SHAPE_LINE line)
{
    // The size shown is raised to the minimum if need be, while currentStroke takes the exact
    // thickness from the line.
    if (line.thickness != currentStroke.thickness)
        strokeSize = std::max(kMinStrokeSize, line.thickness / double{kTwipsPerPixel});
    currentStroke = line;
    // The stroke is sent through GetModelStroke, so picking a style keeps the model's colour
    // whatever fill the line carries.
    theColorManager.SetStrokePattern(GetModelStroke(), false);
}

// ---------------------------------------------------------------------------
// Controller

PIShapeDrawingController::PIShapeDrawingController(PIShapeDrawingSection* section)
    : PISectionController(section, 0), m_cap(section->cap), m_join(section->join),
      m_customStroke(section->customStroke), m_strokeIcon(section->strokeIcon), m_fillIcon(section->fillIcon),
      m_strokeColor(section->strokeColor), m_fillColor(section->fillColor), m_slider(section->strokeSlider),
      m_strokeValue(section->strokeValue), m_style(section->strokeStyle), m_scale(section->scale),
      m_miter(section->miter), m_hinting(section->hinting)
{
    Init();
}

// Without this the broadcasters would go on sending messages to a destroyed controller.
PIShapeDrawingController::~PIShapeDrawingController() { SetActivated(false); }

void PIShapeDrawingController::Init()
{
    if (!m_style)
        return;
    // The first preset is the hairline at 1 twip; the others are 20 twips, which is one pixel.
    const SHAPE_LINE presets[] = {
        Preset(SHAPE_LINE::lineSolid, 1, {}),
        Preset(SHAPE_LINE::lineSolid, 20, {}),
        Preset(SHAPE_LINE::lineDashed, 20, {120, 120}),
        Preset(SHAPE_LINE::lineDotted, 20, {60}),
        Preset(SHAPE_LINE::lineRagged, 20, {1, 1, 1}, SHAPE_LINE::breakAtCorners),
        Preset(SHAPE_LINE::lineStipple, 20, {1, 2, 2}),
        Preset(SHAPE_LINE::lineHatched, 20, {0, 3, 0, 0, 0, 0}),
    };
    // Names and presets are matched by index, so an entry added to or moved in one array needs the
    // same change in the other.
    const char* names[] = {"$$$/IDS_LINE_HAIRLINE=Hairline", "$$$/IDS_LINE_SOLID=Solid",
                           "$$$/IDS_LINE_DASHED=Dashed",     "$$$/IDS_LINE_DOTTED=Dotted",
                           "$$$/IDS_LINE_RAGGED=Ragged",     "$$$/IDS_LINE_STIPPLED=Stippled",
                           "$$$/IDS_LINE_HATCHED=Hatched"};
    for (size_t i = 0; i < std::size(presets); ++i) {
        SHAPE_LINE line = presets[i];
        m_style->AddItem(&line, names[i], false);
    }
}

void PIShapeDrawingController::ConnectControls()
{
    // A control that was not found is skipped. The handlers capture this, so they must not be
    // called after the controller is gone.
    auto bind = [this](auto& control, void (PIShapeDrawingController::*handler)()) {
        if (control)
            control->NotifyWhenChanged([this, handler](UI_ControlChangedMessage*) { (this->*handler)(); });
    };
    bind(m_customStroke, &PIShapeDrawingController::CustomStrokeControlChanged);
    if (m_slider)
        m_slider->NotifyWhenChangedInteractively(
            [this](const UI_SliderChangedMessage& message) { StrokeSliderControlChanged(message.GetChangeMessage()); });
    if (m_strokeValue)
        m_strokeValue->NotifyWhenChangedInteractively([this](const UI_InteractiveControlChangedMessage& message) {
            // The other phases are ignored, so dragging the number makes one edit at the end and
            // not one for each step.
            if (message.GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseEnd)
                StrokeValueControlChanged();
        });
    bind(m_style, &PIShapeDrawingController::StrokeStyleControlChanged);
    bind(m_scale, &PIShapeDrawingController::ScaleControlChanged);
    if (m_miter)
        m_miter->NotifyWhenChangedInteractively([this](const UI_InteractiveControlChangedMessage& message) {
            if (message.GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseEnd)
                MiterEditChanged();
        });
    bind(m_hinting, &PIShapeDrawingController::HintingControlChanged);
    bind(m_cap, &PIShapeDrawingController::CapControlChanged);
    bind(m_join, &PIShapeDrawingController::JoinControlChanged);
    bind(m_fillColor, &PIShapeDrawingController::FillColorControlChanged);
    bind(m_strokeColor, &PIShapeDrawingController::StrokeColorControlChanged);
    // The functions are held in members as well, so they last at least as long as the controller
    // unless ConnectControls replaces them.
    m_liveFill = std::make_shared<std::function<void()>>([this] { LiveFillColorControlChanged(); });
    m_liveStroke = std::make_shared<std::function<void()>>([this] { LiveStrokeColorControlChanged(); });
    if (m_fillColor)
        m_fillColor->InstallNotifyLiveColorChangedFunction(m_liveFill);
    if (m_strokeColor)
        m_strokeColor->InstallNotifyLiveColorChangedFunction(m_liveStroke);
}

void PIShapeDrawingController::SetActivated(bool on)
{
    // Repeated calls with the same state do nothing, so a listener is not registered twice and the
    // destructor can call this at any time.
    if (on == m_activated)
        return;
    m_activated = on;
    CColorManager& colours = theColorManager;
    if (on) {
        // The class has one Listener base for each message type, so the base has to be named in
        // every call. Both branches must list the same five, or a subscription would be left
        // behind.
        Listener<const FillChangedMessage&>::ListenTo(colours.m_fillChangedBroadcaster);
        Listener<const StrokeColorChangedMessage&>::ListenTo(colours.m_strokeColorChangedBroadcaster);
        Listener<const StrokeSizeChangedMessage&>::ListenTo(colours.m_strokeSizeChangedBroadcaster);
        Listener<const StrokeStyleChangedMessage&>::ListenTo(colours.m_strokeStyleChangedBroadcaster);
        Listener<const StrokePatternChangedMessage&>::ListenTo(colours.m_strokePatternChangedBroadcaster);
    } else {
        Listener<const FillChangedMessage&>::StopListeningTo(colours.m_fillChangedBroadcaster);
        Listener<const StrokeColorChangedMessage&>::StopListeningTo(colours.m_strokeColorChangedBroadcaster);
        Listener<const StrokeSizeChangedMessage&>::StopListeningTo(colours.m_strokeSizeChangedBroadcaster);
        Listener<const StrokeStyleChangedMessage&>::StopListeningTo(colours.m_strokeStyleChangedBroadcaster);
        Listener<const StrokePatternChangedMessage&>::StopListeningTo(colours.m_strokePatternChangedBroadcaster);
    }
}

void PIShapeDrawingController::UpdateInspector()
{
    if (!m_model || !m_model->GetManager())
        return;
    // The order matters: filling the controls sets mNoColor and m_joinMixed, which ShowHideItems
    // then reads to decide what to enable.
    PutSettingsToUI();
    ShowHideItems();
}

void PIShapeDrawingController::PutSettingsToUI()
{
    if (!m_model)
        return;
    // A hairline is shown as 0.1, not as the 0.05 its single twip works out to. Other strokes are
    // divided plainly, so 50 twips shows as 2.5.
    const double shown = IsHairline(m_model->currentStroke) ? 0.1 : m_model->currentStroke.thickness / 20.0;
    // A field being typed in, like a slider being dragged below, is left alone so that a refresh
    // does not overwrite the user's input.
    if (m_strokeValue && !m_strokeValue->IsEditingInPlace())
        m_strokeValue->SetNumber(shown);
    if (m_slider && !m_slider->IsDragging())
        m_slider->SetSliderValue(shown);
    SetColorsFromSelection();
}

void PIShapeDrawingController::SetColorsFromSelection()
{
    if (!m_model || !m_model->GetManager())
        return;
    PIShapeModel& model = *m_model;
    CSketchView* view = model.GetSketchView();
    // Cleared before any early return, so a mixed join from the previous selection does not keep
    // the miter field disabled.
    m_joinMixed = false;

    // The fill and stroke queries of the selection, answered by one walk
    // (or by the model's, made in the same refresh).
    const CColorManager::SelectionPaint paint = view ? model.SelectedPaint(view) : CColorManager::SelectionPaint{};
    const bool hasFill = paint.hasFill;
    CColorDef fillColour;
    if (paint.hasFill)
        fillColour.SetShapeFill(paint.fill);
    // Only differing fills give an unknown swatch. Without any fill the branch below marks the
    // swatch as having no colour.
    if (paint.hasFill && !paint.sameFillColour) {
        if (m_fillColor)
            m_fillColor->SetValueUnknown();
    } else {
        SetColor(!hasFill, fillColour, false);
    }

    const bool hasStroke = paint.hasStroke;
    const SHAPE_LINE line = hasStroke ? paint.stroke : model.currentStroke;
    CColorDef strokeColour;
    if (hasStroke)
        strokeColour.SetShapeFill(paint.stroke.fill);
    const bool sharedColour = hasStroke && paint.sameStrokeColour;
    // A missing stroke also lands on unknown here, but the branch for no stroke further down
    // replaces that with the no-colour state.
    if (m_strokeColor) {
        if (sharedColour)
            SetColor(false, strokeColour, true);
        else
            m_strokeColor->SetValueUnknown();
    }
    const int16_t thickness = hasStroke ? paint.stroke.thickness : 1;
    const bool mixedThickness = hasStroke && !paint.sameThickness;
    const bool mixedStyle = hasStroke && !paint.sameStyle;
    const bool hinting = paint.sameHinting, miter = paint.sameMiter, scale = paint.sameScale, cap = paint.sameCap,
               join = paint.sameJoin;

    // The swatch keeps the fallback line's colour but is marked as none, which in turn makes
    // EnableStrokeItems disable the other stroke controls.
    if (!hasStroke) {
        SetColor(true, ColourOf(line.fill), true);
        return;
    }
    // Writes a definite value to each stroke setting, so the mixed states have to be applied after
    // it or they would be lost.
    SetStrokeControls(line);
    SetLineThicknessTristate(thickness == 1, model.strokeSize, mixedThickness);
    // SetStrokeControls has just given the swatch the colour of one line, so the unknown state has
    // to be set a second time.
    if (!sharedColour && m_strokeColor)
        m_strokeColor->SetValueUnknown();
    if (mixedStyle && m_style)
        m_style->SetValueUnknown();
    // The value 2 is the checkbox's third state; HintingControlChanged stores it as off if it ever
    // comes back from the control.
    if (!hinting && m_hinting)
        m_hinting->SetValue(2);
    if (!miter && m_miter)
        m_miter->SetValueUnknown();
    if (!scale) {
        if (m_scale)
            m_scale->SetValueUnknown();
        // With -1 in the model, any valid scale the user picks differs from it, so
        // ScaleControlChanged does not discard the choice as unchanged.
        model.scaleType = -1;
        model.currentStroke.scaleType = 255;
    }
    // A value of -1 leaves the popup without a choice, and CapControlChanged ignores it should the
    // control report it.
    if (!cap && m_cap)
        m_cap->SetValue(-1);
    if (!join && m_join)
        m_join->SetValue(-1);
    // EnableStrokeItems runs later in the refresh and sees only one join in the model, so it needs
    // this flag to know that the selection is mixed.
    m_joinMixed = !join;
    if (!join || line.joinType != 0)
        EnableCtrl(m_miter.get(), false);
}

void PIShapeDrawingController::SetColor(bool none, const CColorDef& colour, bool stroke)
{
    KestoColorSwatchButton* swatch = stroke ? m_strokeColor.get() : m_fillColor.get();
    if (!m_model)
        return;
    // A reference to the model's own field, so that one body serves both stroke and fill.
    int& kind = stroke ? m_model->strokeColorKind : m_model->fillColorKind;
    if (none) {
        if (swatch) {
            // The swatch still receives the colour when none is chosen. mNoColor is set after that
            // and is what EnableStrokeItems looks at.
            swatch->SetColor(ColourOf(*colour.GetShapeFill()));
            swatch->mNoColor = true;
            swatch->Redraw();
        }
        kind = 0;
        return;
    }
    // The old kind is passed in because ColourKind returns it for styles it cannot place.
    kind = ColourKind(*colour.GetShapeFill(), kind);
    if (swatch)
        swatch->SetColor(ColourOf(*colour.GetShapeFill()));
}

int PIShapeDrawingController::ColourKind(const SHAPE_FILL& fill, int previous)
{
    const uint8_t flags = fill.style;
    // The bitmap bit is tested first and wins over the gradient bit. After that, style 0 gives 1,
    // an exact linear gradient 2 and an exact radial gradient 3; any other style keeps the
    // previous kind.
    if (flags & SHAPE_FILL::fillBitmapBit)
        return 4;
    const int base = flags == 0 ? 1 : previous;
    if (flags & SHAPE_FILL::fillGradientBit) {
        if (flags == SHAPE_FILL::fillLinearGradient)
            return 2;
        if (flags == SHAPE_FILL::fillRadialGradient)
            return 3;
    }
    return base;
}

SHAPE_LINE PIShapeDrawingController::PopupPattern(const SHAPE_LINE& line) const
{
    SHAPE_LINE pattern;
    InitLine(&pattern);
    // The popup shows the pattern and not the real width, so a dashed line of 60 twips is reduced
    // to the 20 twips its presets use. Solid lines keep the parameters from InitLine.
    pattern.thickness = 20;
    if (line.style != SHAPE_LINE::lineSolid) {
        pattern.style = line.style;
        pattern.param1 = line.param1;
        pattern.param2 = line.param2;
        pattern.param3 = line.param3;
        pattern.param4 = line.param4;
        pattern.param5 = line.param5;
        pattern.param6 = line.param6;
    }
    // A hairline in the model is enough as well, even when the line passed in is thicker.
    if (IsHairline(line) || (m_model && m_model->currentStroke.thickness == 1))
        pattern.thickness = 1;
    return pattern;
}

void PIShapeDrawingController::SetStrokeControls(const SHAPE_LINE& line)
{
    if (!m_model)
        return;
    if (m_style)
        m_style->SetLineStyle(PopupPattern(line));
    // Besides zero thickness, a solid fill whose whole colour value is 0 counts as no stroke.
    const bool none = line.thickness == 0 || (line.fill.style == SHAPE_FILL::fillSolid && line.fill.color.all == 0);
    SetColor(none, ColourOf(line.fill), true);
    SetSizeEditControl(line.thickness == 1 || m_model->currentStroke.thickness == 1, m_model->strokeSize);
    if (m_hinting)
        m_hinting->SetValue(m_model->hinting == 0 || m_model->hinting == 1 ? m_model->hinting : 2);
    if (m_miter)
        m_miter->SetNumber(m_model->miterLimit);
    if (m_scale) {
        // A mixed selection may have left the popup in its unknown state, so this is called before
        // the value is set.
        m_scale->SetValueKnown();
        m_scale->SetValue(m_model->scaleType);
    }
    if (m_cap)
        m_cap->SetValue(m_model->cap);
    if (m_join)
        m_join->SetValue(m_model->join);
}

void PIShapeDrawingController::SetSizeEditControl(bool hairline, double)
{
    // Other thicknesses leave both controls as they are; during a refresh PutSettingsToUI has
    // already filled them.
    if (!hairline)
        return;
    if (m_strokeValue)
        m_strokeValue->SetNumber(0.1);
    if (m_slider)
        m_slider->SetSliderValue(0.1);
}

void PIShapeDrawingController::SetLineThicknessTristate(bool hairline, double size, bool mixed)
{
    // For mixed widths the hairline flag is not looked at, since it describes only one of the
    // strokes.
    if (!mixed) {
        SetSizeEditControl(hairline, size);
        return;
    }
    if (m_strokeValue)
        m_strokeValue->SetValueUnknown();
    if (m_slider)
        m_slider->SetValueUnknown();
}

bool PIShapeDrawingController::ShouldEnableStrokeItems()
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    if (!view)
        return false;
    // A selected stroke is what the paint read in this refresh has one of.
    const CColorManager::SelectionPaint* kept = m_model->KeptPaint(view);
    // The lambda walks the selection only when no paint was kept, and its line is thrown away
    // because just the answer matters. A selected shape or object without a stroke also passes, so
    // that it can be given one.
    return (kept ? kept->hasStroke : [&] { SHAPE_LINE line; return theColorManager.GetSelectedStroke(view, line); }()) ||
           view->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false);
}

bool PIShapeDrawingController::ShouldEnableFillItems()
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    if (!view)
        return false;
    // Decided as for strokes: an unfilled shape still enables the swatch, so a fill can be chosen
    // for it.
    const CColorManager::SelectionPaint* kept = m_model->KeptPaint(view);
    return (kept ? kept->hasFill : [&] { SHAPE_FILL fill; return theColorManager.GetSelectedFill(view, fill); }()) ||
           view->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false);
}

void PIShapeDrawingController::ShowHideItems()
{
    // The enabling comes first and the version checks last, so that EnableCtrl does not override
    // what the checks decide.
    EnableStrokeItems(ShouldEnableStrokeItems());
    EnableFillItems(ShouldEnableFillItems());
    for (CPlayerVersionUIEnable* enabler :
         {static_cast<CPlayerVersionUIEnable*>(m_miter.get()), static_cast<CPlayerVersionUIEnable*>(m_cap.get()),
          static_cast<CPlayerVersionUIEnable*>(m_join.get()), static_cast<CPlayerVersionUIEnable*>(m_scale.get()),
          static_cast<CPlayerVersionUIEnable*>(m_hinting.get())})
        if (enabler)
            enabler->UpdateDisabledState();
}

void PIShapeDrawingController::EnableStrokeItems(bool e)
{
    // Focus is taken away before the controls are disabled, so that keyboard input does not stay
    // with a field that can no longer be edited.
    if (!e)
        if (auto* focus = nubraui::ui::UI_SubView::UI_GetKeyboardFocus())
            for (nubraui::controls::UI_View* control :
                 {static_cast<nubraui::controls::UI_View*>(m_slider.get()),
                  static_cast<nubraui::controls::UI_View*>(m_strokeValue.get()),
                  static_cast<nubraui::controls::UI_View*>(m_miter.get())})
                if (control && focus == control)
                    control->UI_LoseKeyboardFocus();
    EnableCtrl(m_strokeColor.get(), e);
    // With no stroke colour the swatch is the only stroke control left active, and picking a
    // colour there is the way to get the others back.
    const bool o = e && m_strokeColor && !m_strokeColor->mNoColor;
    for (nubraui::controls::UI_View* control :
         {static_cast<nubraui::controls::UI_View*>(m_slider.get()),
          static_cast<nubraui::controls::UI_View*>(m_strokeValue.get()),
          static_cast<nubraui::controls::UI_View*>(m_customStroke.get()),
          static_cast<nubraui::controls::UI_View*>(m_style.get())})
        EnableCtrl(control, o);
    // Cap, join, scale, hinting and miter apply to solid lines only, so for a dashed line o is
    // true and p false.
    const bool p = o && m_model && m_model->currentStroke.style == SHAPE_LINE::lineSolid;
    EnableCtrl(m_cap.get(), p);
    EnableCtrl(m_join.get(), p);
    EnableCtrl(m_scale.get(), p);
    // The disabled popups are emptied so that they do not show a setting which has no effect.
    if (!p) {
        if (m_cap)
            m_cap->SetValue(-1);
        if (m_join)
            m_join->SetValue(-1);
        if (m_scale)
            m_scale->SetValue(-1);
    }
    EnableCtrl(m_hinting.get(), p);
    // Join 0 is the miter join, the only one that uses the limit.
    EnableCtrl(m_miter.get(), p && m_model && m_model->join == 0 && !m_joinMixed);
}

void PIShapeDrawingController::EnableFillItems(bool e) { EnableCtrl(m_fillColor.get(), e); }

// ----- stroke size

void PIShapeDrawingController::SetStrokeFromControl(double pixels, bool final, bool ending)
{
    if (!m_model)
        return;
    PIShapeModel& model = *m_model;
    // Must run before SetStrokeSize, which overwrites the size. Later calls in the same drag find
    // dragStart set and keep the first stroke.
    if (!final && !model.dragStart)
        model.dragStart = std::make_unique<SHAPE_LINE>(model.GetModelStroke());
    if (!model.SetStrokeSize(pixels)) {
        // Not a number: the fields show the size before.
        PutSettingsToUI();
        return;
    }
    // The call that ends a drag without being final sends the starting stroke, so the selection is
    // back at its old width before the final call records the new one.
    const SHAPE_LINE line = (!final && ending && model.dragStart) ? *model.dragStart : model.GetModelStroke();
    theColorManager.SetStrokeWidth(line, false, final, ending);
    // Dropped after the final call so that the next drag saves its own starting stroke.
    if (final)
        model.dragStart.reset();
}

void PIShapeDrawingController::StrokeSliderControlChanged(int phase)
{
    if (!m_slider || !m_model)
        return;
    const double v = m_slider->GetSliderValue();
    switch (phase) {
    case UI_SliderChangedMessage::kChange:
        if (m_strokeValue)
            m_strokeValue->SetNumber(v);
        SetStrokeFromControl(v, false, false);
        return;
    case UI_SliderChangedMessage::kEnd:
        if (m_strokeValue)
            m_strokeValue->SetNumber(v);
        // Both calls are needed, in this order. In a drag from 20 to 60 twips the first sends 20
        // to put the start back, and the second sends 60 as the final width.
        SetStrokeFromControl(v, false, true);
        SetStrokeFromControl(v, true, true);
        return;
    case UI_SliderChangedMessage::kCancel:
        // A drag given up puts the selection back as it was, unrecorded.
        if (m_model->dragStart) {
            // Copied before the reset, which frees the stroke dragStart points to.
            const SHAPE_LINE start = *m_model->dragStart;
            m_model->dragStart.reset();
            m_model->SetStrokeSize(start.thickness / 20.0);
            // SetStrokeSize may clamp the size, so the exact starting thickness is written over
            // its result.
            m_model->currentStroke.thickness = start.thickness;
            theColorManager.SetStrokeWidth(start, false, false, false);
            PutSettingsToUI();
        }
        return;
    default:
        return;
    }
}

void PIShapeDrawingController::StrokeValueControlChanged()
{
    if (!m_strokeValue)
        return;
    const double v = m_strokeValue->GetNumber();
    if (m_slider)
        m_slider->SetSliderValue(v);
    // No drag comes before a typed value, so a single final call does it. A value that is not a
    // number is refused in there, and the fields are filled again.
    SetStrokeFromControl(v, true, true);
}

// ----- style

void PIShapeDrawingController::StrokeStyleControlChanged()
{
    if (!m_style || !m_model)
        return;
    // The popup has no definite style, so there is nothing to apply.
    if (m_style->GetValue() == -1)
        return;
    // Starting from the current stroke keeps any setting that the popup's line does not fill in.
    SHAPE_LINE line = m_model->currentStroke;
    m_style->GetLineStyle(&line);
    m_model->OnSelChangeStrokeStyle(line);
    // The manager's pattern message may have put the simplified PopupPattern in the popup during
    // the call above, so the chosen line is set again.
    m_style->SetLineStyle(line);
}

void PIShapeDrawingController::CustomStrokeControlChanged() { CustomLineDialog(); }

void PIShapeDrawingController::CustomLineDialog()
{
    if (!m_model)
        return;
    PIShapeModel& model = *m_model;
    SHAPE_LINE edited = model.currentStroke;
    // The dialog works on a copy, so any result other than 1 leaves the model as it was.
    if (RunLineStyleDialog(edited) != 1)
        return;
    // What the dialog changed reaches the selection as one step, however
    // many of the stroke's settings it touches.
    CSketchView* view = model.GetManager() ? model.GetSketchView() : nullptr;
    if (CDocumentPage* page = view ? view->GetPage() : nullptr) {
        constexpr int kEditStrokeEdit = 97;
        RunAsUndoStep(page, TransactionDescriptor(kEditStrokeEdit), [&] { ApplyLineStyle(edited); });
    } else {
        // Without a page there is no history to record in, but the colour manager and the model
        // still take the new style.
        ApplyLineStyle(edited);
    }
}

void PIShapeDrawingController::ApplyLineStyle(const SHAPE_LINE& edited)
{
    PIShapeModel& model = *m_model;
    // A copy, because the manager's messages overwrite currentStroke while the changes are being
    // sent, and the comparisons below need the old values.
    const SHAPE_LINE before = model.currentStroke;
    // Width has its own call to the manager and goes first; the size is raised to the minimum for
    // it.
    if (edited.thickness != before.thickness) {
        const double size = std::max(PIShapeModel::kMinStrokeSize, edited.thickness / 20.0);
        model.SetStrokeSize(size);
        theColorManager.SetStrokeWidth(model.GetModelStroke(), false, true, false);
    }
    model.currentStroke = edited;
    model.cap = edited.capType;
    model.join = edited.joinType;
    // Held in a local so that the cap and join calls still send the edited values after the
    // pattern message has replaced the model's record.
    SHAPE_LINE record = model.GetModelStroke();
    theColorManager.SetStrokePattern(record, false);
    // The cap and join the dialog edits reach the selection too (the
    // pattern's message has put the manager's record in the model).
    if (edited.capType != before.capType)
        theColorManager.SetStrokeParameters(record, 2, false);
    if (edited.joinType != before.joinType)
        theColorManager.SetStrokeParameters(record, 3, false);
    // The calls above may have changed the record again, so the dialog's result is restored before
    // the controls are refreshed.
    model.currentStroke = edited;
    SetColorsFromSelection();
}

// ----- single parameters

void PIShapeDrawingController::HintingControlChanged()
{
    if (!m_hinting || !m_model)
        return;
    // Anything but 1 is stored as 0, so the record never receives the checkbox's third state.
    m_model->SetPixelHint(m_hinting->GetValue() == 1 ? 1 : 0);
    theColorManager.SetStrokeParameters(m_model->GetModelStroke(), 0, false);
}

void PIShapeDrawingController::ScaleControlChanged()
{
    if (!m_scale || !m_model)
        return;
    const int value = static_cast<int>(m_scale->GetValue());
    // Unchanged values and those outside 0 to 3 stop here, including the -1 that EnableStrokeItems
    // writes to empty the popup.
    if (value == m_model->scaleType || value < 0 || value > 3)
        return;
    m_scale->SetValueKnown();
    m_model->SetScaleType(value);
    theColorManager.SetStrokeParameters(m_model->GetModelStroke(), 1, false);
}

void PIShapeDrawingController::CapControlChanged()
{
    if (!m_cap || !m_model)
        return;
    const int value = static_cast<int>(m_cap->GetValue());
    // The range 0 to 2 covers the three icons InitControls adds.
    if (value == m_model->currentStroke.capType || value < 0 || value > 2)
        return;
    m_model->SetCapType(value);
    theColorManager.SetStrokeParameters(m_model->GetModelStroke(), 2, false);
}

void PIShapeDrawingController::JoinControlChanged()
{
    if (!m_join || !m_model)
        return;
    const int value = static_cast<int>(m_join->GetValue());
    if (value != m_model->currentStroke.joinType && value >= 0 && value <= 2) {
        m_model->SetJoinType(value);
        // The chosen join goes to the whole selection, so it is no longer mixed and the miter
        // field may be enabled again.
        m_joinMixed = false;
        theColorManager.SetStrokeParameters(m_model->GetModelStroke(), 3, false);
    }
    // Runs for a rejected value as well. Choosing join 0 enables the miter field, while 1 or 2
    // disables it.
    EnableStrokeItems(ShouldEnableStrokeItems());
}

void PIShapeDrawingController::MiterEditChanged()
{
    if (!m_miter || !m_model)
        return;
    const double value = m_miter->GetNumber();
    // NaN and infinity cannot be converted to an int, so the field goes back to the model's limit
    // and nothing is sent.
    if (!std::isfinite(value)) {
        m_miter->SetNumber(m_model->miterLimit);
        return;
    }
    int a = 0;
    if (value <= 0) {
        a = kMiterMin;
    } else {
        // Clamped while still a double, so a huge number cannot overflow the int: 2.5 gives 640,
        // and 100 gives 25600, which is held at 15360.
        const double t = std::trunc(value * 256 + 0.5);
        a = t < kMiterMin ? kMiterMin : t > kMiterMax ? kMiterMax : static_cast<int>(t);
    }
    // At a limit the typed number may have been beyond it, so the field is rewritten: after 100 it
    // shows 60.
    if (a == kMiterMin || a == kMiterMax)
        m_miter->SetNumber(a / 256.0);
    // Compared in 256ths, so confirming a displayed 3.3 gives 845 again, matches the stored 845
    // and makes no edit.
    if (a == (m_model->currentStroke.miterLimit & SHAPE_LINE::miterLimitMask))
        return;
    // Dividing by 256 is exact in a double, so SetMiterLimit arrives at the same whole number.
    m_model->SetMiterLimit(a / 256.0);
    theColorManager.SetStrokeParameters(m_model->GetModelStroke(), 4, false);
}

// ----- colours

void PIShapeDrawingController::FillColorControlChanged()
{
    if (!m_fillColor)
        return;
    const bool none = m_fillColor->IsNoneSelected();
    const TarvelColorDef colour = m_fillColor->GetColorDef();
    SHAPE_FILL fill;
    m_fillColor->GetColor(&fill);
    // Solid and gradient fills update the swatch and the model's kind at once; other styles go to
    // the manager only.
    if (fill.style == SHAPE_FILL::fillSolid || (fill.style & SHAPE_FILL::fillGradientBit))
        SetColor(none, colour, false);
    theColorManager.SetFillColor(none, colour, false);
    m_fillColor->Redraw();
}

void PIShapeDrawingController::StrokeColorControlChanged()
{
    if (!m_strokeColor)
        return;
    const bool none = m_strokeColor->IsNoneSelected();
    const TarvelColorDef colour = m_strokeColor->GetColorDef();
    SHAPE_FILL fill;
    m_strokeColor->GetColor(&fill);
    if (fill.style == SHAPE_FILL::fillSolid || (fill.style & SHAPE_FILL::fillGradientBit))
        SetColor(none, colour, true);
    // The none flag travels beside the colour, so choosing no stroke still passes on the swatch's
    // colour.
    theColorManager.SetStrokeColor(none, colour, false);
}

void PIShapeDrawingController::LiveFillColorControlChanged()
{
    if (!m_fillColor)
        return;
    // The flag is up only while the ordinary handler runs, so the manager's work during that call
    // can be told from a final choice. The check for a missing swatch comes before it is raised.
    theColorManager.m_liveColorChange = (true);
    FillColorControlChanged();
    theColorManager.m_liveColorChange = (false);
}

void PIShapeDrawingController::LiveStrokeColorControlChanged()
{
    if (!m_strokeColor)
        return;
    theColorManager.m_liveColorChange = (true);
    StrokeColorControlChanged();
    theColorManager.m_liveColorChange = (false);
}

// ----- the colour manager's messages

void PIShapeDrawingController::ListenToMessage(const FillChangedMessage&)
{
    TarvelColorDef colour({0, 0, 0, 1}, true);
    const bool none = theColorManager.GetFillColor(&colour);
    // Updates the swatch and the model's kind and sends nothing to the manager, so the message is
    // not answered with another edit.
    SetColor(none, colour, false);
}

void PIShapeDrawingController::ListenToMessage(const StrokeColorChangedMessage&)
{
    TarvelColorDef colour({0, 0, 0, 1}, true);
    const bool none = theColorManager.GetStrokeColor(&colour);
    // SetColor does nothing without a model, so no check is needed here.
    SetColor(none, colour, true);
}

void PIShapeDrawingController::ListenToMessage(const StrokeSizeChangedMessage&)
{
    if (!m_model)
        return;
    m_model->SetStrokeSize(std::max(PIShapeModel::kMinStrokeSize, theColorManager.m_strokeLine.thickness / 20.0));
    const SHAPE_LINE& line = theColorManager.m_strokeLine;
    // The hairline test reads the manager's record, because the model's thickness has just been
    // through the clamp.
    SetSizeEditControl(line.style == SHAPE_LINE::lineSolid && line.thickness == 1, m_model->strokeSize);
}

void PIShapeDrawingController::ListenToMessage(const StrokeStyleChangedMessage&)
{
    // Style and colour come from the manager's line, but hinting, miter, scale, cap and join are
    // shown from the model.
    SetStrokeControls(theColorManager.m_strokeLine);
}

void PIShapeDrawingController::ListenToMessage(const StrokePatternChangedMessage&)
{
    if (!m_model)
        return;
    // The whole record is replaced, yet strokeColor is not, so GetModelStroke goes on using the
    // model's colour. ApplyLineStyle allows for this by restoring its own record.
    m_model->currentStroke = theColorManager.m_strokeLine;
    if (m_style)
        m_style->SetLineStyle(PopupPattern(m_model->currentStroke));
}

// ---------------------------------------------------------------------------
// Section

void PIShapeDrawingSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls)
{
    auto picturePopup = [&](const char* id, std::initializer_list<const char*> icons, const char* feature) {
        auto popup = builder.GetTypedControlForID<KestoPicturePopup>(id);
        popup->Init();
        // The order of the icons matters: the handlers store the popup's value as the cap or join
        // type, and join 0 has to be the miter.
        for (const char* icon : icons)
            popup->AddImage(icon, kestopro::kIconSm);
        SetupPlayerVersionEnabler(*popup, popup.get(), feature, 8, 0);
        return popup;
    };
    cap = picturePopup("UI_CAP", {"ButtCap", "RoundCap", "ProjectingCap"},
                       "$$$/private/IDS_UIFEATURE_SHAPE_CAP=shape_cap");
    join = picturePopup("UI_JOIN", {"MiterJoin", "RoundJoin", "BevelJoin"},
                        "$$$/private/IDS_UIFEATURE_SHAPE_JOIN=shape_join");
    auto picture = [&](const char* id, const char* icon) {
        auto button = InitPictureButton(builder, controls, id);
        // The control map is the second place to look. The result is used without a check, so each
        // of these IDs has to exist in the layout.
        if (!button)
            button = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_PictureButton>(controls, id);
        button->SetImageBaseName(icon);
        return button;
    };
    customStroke = picture("UI_CUSTOM_STROKE", "Edit");
    strokeIcon = picture("UI_STROKE_ICON", "Stroke");
    fillIcon = picture("UI_FILL_ICON", "Fill");
    strokeColor = builder.GetTypedControlForID<KestoColorSwatchButton>("UI_STROKE_COLOR");
    strokeColor->SetOptionFlags(KestoColorSwatchButton::kSwatchAllowNone);
    fillColor = builder.GetTypedControlForID<KestoColorSwatchButton>("UI_FILL_COLOR");
    fillColor->SetOptionFlags(KestoColorSwatchButton::kSwatchAllowNone);
    strokeSlider = builder.GetTypedControlForID<nubraui::controls::UI_Slider>("UI_STROKE_SLIDER");
    // The same limits SetStrokeSize clamps to, so the slider and the model agree on the range.
    strokeSlider->SetRange(PIShapeModel::kMinStrokeSize, PIShapeModel::kMaxStrokeSize);
    strokeValue = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_STROKE_VALUE");
    strokeValue->SetNumericInput(2);
    strokeStyle = builder.GetTypedControlForID<UI_LineStylePopup_Kesto>("UI_STROKE_STYLE");
    scale = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_SCALE");
    scale->SetupUIEnabler("$$$/private/IDS_UIFEATURE_SHAPE_SCALE=shape_scale", 8, 0);
    miter = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_MITER");
    miter->SetNumericInput(2);
    SetupPlayerVersionEnabler(*miter, miter.get(), "$$$/private/IDS_UIFEATURE_SHAPE_MITRE=shape_mitre", 8, 0);
    hinting = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_HINTING");
    hinting->SetupUIEnabler("$$$/private/IDS_UIFEATURE_SHAPE_STROKEHINT=shape_strokeHint", 8, 0);
}

bool PIShapeDrawingSection::SectionSupportsSelectionType(int type)
{
    // Each type accepted here can carry the stroke and fill this section edits; for any other
    // selection it reports no support.
    return type == kSelectionTypeShape || type == kSelectionTypeRectanglePrimitive ||
           type == kSelectionTypeOvalPrimitive || type == kSelectionTypeDrawingObject;
}

} // namespace tarvel
