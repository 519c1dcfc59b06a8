/*
 * Edits travel from a control's callback into the model, and from there Apply sends the whole
 * model to theColorManager with a code for what changed. The opposite path,
 * SetRectangleFromSelection or SetOvalFromSelection, reads the selection into the model and the
 * controls and marks differing values as unknown. A section's InitControls must run before its
 * controller is built, because the constructor copies the control pointers, and ConnectControls
 * comes after both. While no model is set, the handlers return without doing anything.
 */
#include "TarvelPanels/TarvelPIPrimitives.h"

#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/controls/Slider.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace tarvel {

using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_SliderChangedMessage;

namespace {

// Bounds the corner fields and the common slider in both directions, so radii run from -999 to
// 999.
constexpr double kMaxRadiusPixels = 999;

// Leaves a field alone while the user is typing in it, so a refresh from the selection can't
// overwrite half-entered text. A null field is skipped.
void SetNumber(const std::shared_ptr<UI_HotTextNumber_Kesto>& field, double value)
{
    if (field && !field->IsEditingInPlace())
        field->SetNumber(value);
}

// A field's typed or scrubbed value, once its change ends.
template <class Handler> void OnFieldEnd(const std::shared_ptr<UI_HotTextNumber_Kesto>& field, Handler handler)
{
    // The handler gets no value and has to read the field itself. Phases before the end are
    // dropped, so scrubbing a field causes one change, not a stream of them.
    if (field)
        field->NotifyWhenChangedInteractively([handler](const UI_InteractiveControlChangedMessage& message) {
            if (message.GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseEnd)
                handler();
        });
}

// The id must name an existing control of this type, since the result is used at once. Both limits
// are set here, so callers need no range check of their own.
std::shared_ptr<UI_HotTextNumber_Kesto> NumberField(nubraui::ui::UI_NodeBuilder& builder, const char* id, double low,
                                                    double high)
{
    auto field = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>(id);
    field->SetNumericInput(2);
    field->SetMinimum(low);
    field->SetMaximum(high);
    return field;
}

} // namespace

// ---------------------------------------------------------------------------
// Rectangles

PIRectanglePrimitivesController::PIRectanglePrimitivesController(PIRectanglePrimitivesSection* section)
    : PISectionController(section, 0), m_slider(section->radiusAll),
      m_radius{section->radius[0], section->radius[1], section->radius[2], section->radius[3]},
      m_lock(section->lock), m_reset(section->reset)
{
}

void PIRectanglePrimitivesController::ConnectControls()
{
    // The callbacks keep a bare this, so the controller has to stay alive as long as the controls
    // can still notify it.
    if (m_slider)
        m_slider->NotifyWhenChangedInteractively(
            [this](const UI_SliderChangedMessage& message) { RadiusAllSliderControlChanged(message.GetChangeMessage()); });
    // The corner is captured by value, so each field keeps its own index after the loop ends.
    for (int corner = 0; corner < 4; ++corner)
        OnFieldEnd(m_radius[corner], [this, corner] { RadiusValueControlChanged(corner); });
    if (m_lock)
        m_lock->NotifyWhenChanged([this](UI_ControlChangedMessage*) { LockControlChanged(); });
    if (m_reset)
        m_reset->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ResetControlChanged(); });
}

// Sends all four radii whatever the code. The codes used are 1 for the lock, 2 to 5 for corners 0
// to 3; the slider shares 2 with corner 0.
void PIRectanglePrimitivesController::Apply(int change)
{
    if (!m_model || !m_model->GetManager())
        return;
    CSketchView* view = m_model->GetSketchView();
    if (!view)
        return;
    double* r = m_model->radius;
    // Under the lock corner 0 rules, and the model itself is overwritten: {5, 0, 0, 0} becomes {5,
    // 5, 5, 5}. Callers therefore need to store only radius[0].
    if (m_model->lock)
        r[1] = r[2] = r[3] = r[0];
    theColorManager.SetSelectedRectangle(view, m_model->lock, r[0], r[1], r[2], r[3], change, true, false);
}

void PIRectanglePrimitivesController::RadiusAllSliderControlChanged(int phase)
{
    // Every change during a drag is applied at once; the other phases are ignored because the last
    // change has already set the value.
    if (phase != UI_SliderChangedMessage::kChange || !m_slider || !m_model)
        return;
    const double v = m_slider->GetSliderValue();
    SetNumber(m_radius[0], v);
    m_model->radius[0] = v;
    Apply(2);
}

void PIRectanglePrimitivesController::RadiusValueControlChanged(int corner)
{
    if (!m_model || corner < 0 || corner > 3 || !m_radius[corner])
        return;
    const double v = m_radius[corner]->GetNumber();
    // The slider stands for all corners only while they are locked, so it follows corner 0 in that
    // state alone.
    if (corner == 0 && m_model->lock && m_slider)
        m_slider->SetSliderValue(v);
    m_model->radius[corner] = v;
    // Corner 3, for example, is sent as code 5.
    Apply(2 + corner);
}

void PIRectanglePrimitivesController::LockControlChanged()
{
    if (!m_model)
        return;
    // The state is toggled in the model, not read from the button. Turning the lock on makes Apply
    // copy corner 0 over the others, so {4, 8, 2, 6} becomes {4, 4, 4, 4} and the old three are
    // lost.
    m_model->lock = !m_model->lock;
    Apply(1);
}

void PIRectanglePrimitivesController::ResetControlChanged()
{
    if (!m_model)
        return;
    m_model->lock = true;
    for (double& r : m_model->radius)
        r = 0;
    // Calls the colour manager directly with code 10 and literal zeros. The manager is tested
    // before the view is asked for, and without a view the model is still reset.
    if (CSketchView* view = m_model->GetManager() ? m_model->GetSketchView() : nullptr)
        theColorManager.SetSelectedRectangle(view, true, 0, 0, 0, 0, 10, true, false);
    if (m_slider)
        m_slider->SetSliderValue(0);
}

// Writes model and controls together but sends nothing to the colour manager, so showing a
// selection doesn't change it.
void PIRectanglePrimitivesController::SetRectangleControl(bool lock, double r1, double r2, double r3, double r4)
{
    if (!m_model)
        return;
    m_model->lock = lock;
    const double values[] = {r1, r2, r3, r4};
    for (int i = 0; i < 4; ++i) {
        m_model->radius[i] = values[i];
        SetNumber(m_radius[i], values[i]);
    }
    if (m_lock)
        m_lock->SetValue(lock ? 1 : 0);
}

// Corner 0 isn't touched because it can be edited in both states: locked, it sets all four radii;
// unlocked, just its own. The slider is usable only under the lock.
void PIRectanglePrimitivesController::EnableRectangleItems(bool lock)
{
    for (int i = 1; i < 4; ++i)
        EnableCtrl(m_radius[i].get(), !lock);
    EnableCtrl(m_slider.get(), lock);
}

void PIRectanglePrimitivesController::SetRectangleFromSelection()
{
    if (!m_model || !m_model->GetManager())
        return;
    bool lock = true;
    double r[4] = {0, 0, 0, 0};
    bool same[4] = {true, true, true, true};
    // When this returns false, the model and the controls keep what they had.
    if (!theColorManager.GetSelectedRectangle(m_model->GetSketchView(), lock, r[0], r[1], r[2], r[3], same[0], same[1],
                                               same[2], same[3]))
        return;
    SetRectangleControl(lock, r[0], r[1], r[2], r[3]);
    // Unknown marks come after SetRectangleControl, which has just put a number in each field.
    // Locked, one differing corner is enough to mark the slider; unlocked, each differing field is
    // marked by itself.
    if (lock) {
        if (!(same[0] && same[1] && same[2] && same[3]) && m_slider)
            m_slider->SetValueUnknown();
    } else {
        for (int i = 0; i < 4; ++i)
            if (!same[i] && m_radius[i])
                m_radius[i]->SetValueUnknown();
    }
    EnableRectangleItems(lock);
}

void PIRectanglePrimitivesSection::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                                nubraui::ui::UI_ControlIdMap& controls)
{
    radiusAll = builder.GetTypedControlForID<nubraui::controls::UI_Slider>("UI_RADIUS_ALL_SLIDER");
    radiusAll->SetRange(-kMaxRadiusPixels, kMaxRadiusPixels);
    const char* fields[] = {"UI_RADIUS1_VALUE", "UI_RADIUS2_VALUE", "UI_RADIUS3_VALUE", "UI_RADIUS4_VALUE"};
    for (int i = 0; i < 4; ++i)
        radius[i] = NumberField(builder, fields[i], -kMaxRadiusPixels, kMaxRadiusPixels);
    lock = builder.GetTypedControlForID<UI_LockButton_Kesto>("UI_LOCK");
    reset = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_RESET");
    // Same corner order as the radius array: left up, left bottom, right up, right bottom.
    const char* pictures[][2] = {{"UI_LEFT_UP", "LeftUpCorner"},
                                 {"UI_LEFT_BOTTOM", "LeftBottomCorner"},
                                 {"UI_RIGHT_UP", "RightUpCorner"},
                                 {"UI_RIGHT_BOTTOM", "RightBottomCorner"}};
    for (int i = 0; i < 4; ++i) {
        corners[i] = InitPictureButton(builder, controls, pictures[i][0]);
        // If InitPictureButton returns nothing, the button is looked up in the control map
        // instead.
        if (!corners[i])
            corners[i] = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_PictureButton>(controls,
                                                                                               pictures[i][0]);
        corners[i]->SetImageBaseName(pictures[i][1]);
    }
}

// ---------------------------------------------------------------------------
// Ovals

namespace {

// Indexed by Value: start angle 6, end angle 7, inner radius 9. Code 8 belongs to path closing and
// 10 to the reset.
constexpr int kOvalCodes[] = {6, 7, 9};

} // namespace

PIOvalPrimitivesController::PIOvalPrimitivesController(PIOvalPrimitivesSection* section)
    : PISectionController(section, 0), m_slider{section->sliders[0], section->sliders[1], section->sliders[2]},
      m_field{section->fields[0], section->fields[1], section->fields[2]}, m_close(section->closePaths),
      m_reset(section->reset)
{
}

void PIOvalPrimitivesController::ConnectControls()
{
    // The enum value is captured and serves as the index into the sliders, the fields and
    // kOvalCodes, so the three must keep one order.
    for (Value value : {kStart, kEnd, kInner}) {
        if (m_slider[value])
            m_slider[value]->NotifyWhenChangedInteractively([this, value](const UI_SliderChangedMessage& message) {
                SliderControlChanged(value, message.GetChangeMessage());
            });
        OnFieldEnd(m_field[value], [this, value] { ValueControlChanged(value); });
    }
    if (m_close)
        m_close->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ClosePathsControlChanged(); });
    if (m_reset)
        m_reset->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ResetControlChanged(); });
}

// Returns a reference into the model, so callers must have checked m_model first. Whatever isn't
// start or end falls through to the inner radius.
double& PIOvalPrimitivesController::ModelValue(Value value)
{
    return value == kStart ? m_model->startAngle : value == kEnd ? m_model->endAngle : m_model->innerRadius;
}

void PIOvalPrimitivesController::Apply(int change, bool permanent, bool noRedraw)
{
    if (!m_model || !m_model->GetManager())
        return;
    CSketchView* view = m_model->GetSketchView();
    if (!view)
        return;
    theColorManager.SetSelectedOval(view, m_model->closePath, m_model->startAngle, m_model->endAngle,
                                      m_model->innerRadius, change, permanent, noRedraw);
}

// During a drag the model keeps the value from before it, which is what ending and cancelling rely
// on. Dragging from 30 to 90 previews the values on the way as not permanent; the end applies 30
// undrawn and then 90 as permanent, while a cancel applies 30 again.
void PIOvalPrimitivesController::SliderControlChanged(Value value, int phase)
{
    if (!m_model || !m_slider[value])
        return;
    const double v = m_slider[value]->GetSliderValue();
    double& held = ModelValue(value);
    const int code = kOvalCodes[value];
    if (phase == UI_SliderChangedMessage::kChange) {
        SetNumber(m_field[value], v);
        const double before = held;
        // Apply reads from the model, so the preview value is put there just for the call and
        // taken out again below.
        held = v;
        Apply(code, false, false);
        held = before;
    } else if (phase == UI_SliderChangedMessage::kEnd) {
        SetNumber(m_field[value], v);
        // Back to the value before the drag, undrawn, then the new value as
        // one step.
        Apply(code, false, true);
        held = v;
        Apply(code, true, false);
    } else if (phase == UI_SliderChangedMessage::kCancel) {
        // A drag given up: the ovals take the value before it again.
        SetNumber(m_field[value], held);
        Apply(code, false, false);
    }
}

void PIOvalPrimitivesController::ValueControlChanged(Value value)
{
    if (!m_model || !m_field[value])
        return;
    // Fields report only finished changes, so there is no preview phase and the value is applied
    // as permanent straight away.
    const double v = m_field[value]->GetNumber();
    if (m_slider[value])
        m_slider[value]->SetSliderValue(v);
    ModelValue(value) = v;
    Apply(kOvalCodes[value], true, false);
}

void PIOvalPrimitivesController::ClosePathsControlChanged()
{
    if (!m_model || !m_close)
        return;
    // Only 1 counts as closed; 0 and the mixed state 2 both give false.
    m_model->closePath = m_close->GetValue() == 1;
    Apply(8, true, false);
}

void PIOvalPrimitivesController::ResetControlChanged()
{
    if (!m_model)
        return;
    m_model->closePath = true;
    m_model->startAngle = m_model->endAngle = m_model->innerRadius = 0;
    Apply(10, true, false);
}

// Stores the three numbers in the model but not the closing flag, which the caller sets itself.
void PIOvalPrimitivesController::SetOvalControl(bool close, double start, double end, double inner)
{
    if (!m_model)
        return;
    m_model->startAngle = start;
    m_model->endAngle = end;
    m_model->innerRadius = inner;
    if (m_close)
        m_close->SetValue(close ? 1 : 0);
    const double values[] = {start, end, inner};
    for (int i = 0; i < 3; ++i) {
        // A slider under the user's hand isn't moved, so a refresh in the middle of a drag doesn't
        // pull it away.
        if (m_slider[i] && !m_slider[i]->IsDragging())
            m_slider[i]->SetSliderValue(values[i]);
        SetNumber(m_field[i], values[i]);
    }
}

void PIOvalPrimitivesController::SetOvalFromSelection()
{
    if (!m_model || !m_model->GetManager())
        return;
    bool close = true;
    double start = 0, end = 0, inner = 0;
    bool sameClose = true, sameStart = true, sameEnd = true, sameInner = true;
    if (!theColorManager.GetSelectedOval(m_model->GetSketchView(), close, start, end, inner, sameClose, sameStart,
                                          sameEnd, sameInner))
        return;
    m_model->closePath = close;
    SetOvalControl(close, start, end, inner);
    const bool same[] = {sameStart, sameEnd, sameInner};
    // Runs after SetOvalControl, which would otherwise write a plain number over the unknown mark.
    // Slider and field of a value are marked together.
    for (int i = 0; i < 3; ++i)
        if (!same[i]) {
            if (m_slider[i])
                m_slider[i]->SetValueUnknown();
            if (m_field[i])
                m_field[i]->SetValueUnknown();
        }
    if (!sameClose && m_close)
        m_close->SetValue(2);
}

void PIOvalPrimitivesSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    const char* sliderIDs[] = {"UI_START_ANGLE_SLIDER", "UI_END_ANGLE_SLIDER", "UI_INNER_RADIUS_SLIDER"};
    const char* fieldIDs[] = {"UI_START_ANGLE_VALUE", "UI_END_ANGLE_VALUE", "UI_INNER_RADIUS_VALUE"};
    // In Value order: both angles go up to 360, the inner radius stops at 99. Slider and field
    // share each limit, so a value from one always fits the other.
    const double high[] = {360, 360, 99};
    for (int i = 0; i < 3; ++i) {
        sliders[i] = builder.GetTypedControlForID<nubraui::controls::UI_Slider>(sliderIDs[i]);
        sliders[i]->SetRange(0, high[i]);
        fields[i] = NumberField(builder, fieldIDs[i], 0, high[i]);
    }
    closePaths = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_CLOSE_PATHS");
    reset = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_RESET");
}

} // namespace tarvel
