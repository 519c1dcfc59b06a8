/*
 * Connects the Transform panel's number fields and buttons to a TransformModel, and keeps the
 * fields in step with the selection on the active stage view. Edits run from a field through
 * DragChanged, Rotate3DChanged or CenterChanged to the model, as previews while dragging and as a
 * commit at the end. Read-back runs the other way: a selection message calls UpdateInspector,
 * which asks the model for values and shows them. The panel builds its controls from a layout text
 * first, and only then creates the controller that hooks into them. The Duplicate button reuses
 * the same getters with m_duplicating set, which turns the field values into steps that build up
 * from copy to copy.
 */
#include "TarvelPanels/TransformPanel.h"

#include <cmath>

#include "ObjectStore/ThreeDInstance.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/PanelActiveView.h"
#include "Utility/TraceHost.h"
#include "mivrel/Exceptions.h"
#include "nubraui/ui/Input.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/Icons.h"
#include "AppMessages/Messages.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/pellow/PanelFactory.h"

namespace tarvel {

// Changes the cursor only when the node asked about is this very button and it is enabled;
// otherwise it returns false and leaves the cursor alone.
bool TransformPanelPictureButton::UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF, uint8_t)
{
    nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get(false);
    if (node != this || !IsEnabled() || !nodes)
        return false;
    nodes->GetResourceManager().SetCursor(17);
    return true;
}

}  // namespace tarvel

namespace kestoauth {

namespace {

// The comparison is strict, so a NaN on either side is never near anything and counts as a change.
bool Near(double a, double b, double within)
{
    return std::fabs(a - b) < within;
}

// A control missing from the layout reads as 0, so callers need no null test of their own.
double Value(const std::shared_ptr<tarvel::UI_HotTextNumber_Kesto>& field)
{
    return field ? field->GetValue() : 0;
}

void Show(const std::shared_ptr<tarvel::UI_HotTextNumber_Kesto>& field, double value)
{
    if (field)
        field->SetValue(value);
}

// Shows that there is no single value to display, which is not the same as showing 0.
void Blank(const std::shared_ptr<tarvel::UI_HotTextNumber_Kesto>& field)
{
    if (field)
        field->SetValueUnknown();
}

template <class Control> void Enable(const std::shared_ptr<Control>& control, bool enabled)
{
    if (control)
        control->SetEnabled(enabled);
}

}  // namespace

// ----- The controller

TransformController::TransformController(TransformPanel* panel) : m_panel(panel)
{
    // Without a selection manager no selection listener is attached, and the fields are then
    // refreshed only by direct calls to UpdateInspector.
    if (tarvel::SelectionManager* selection = tarvel::SelectionManager::GetInstance())
        orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>::ListenTo(
            selection->GetSelectionOrFocusBroadcaster());
    orrin::messaging::Listener<const kestopro::messaging::UniformScaleChangedMessage&>::ListenTo(
        kestopro::messaging::GetUniformScaleChangedMessageBroadcaster());
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
}

// The registration was made with a reference to this object, so it has to end before the object
// does.
TransformController::~TransformController()
{
    if (kestopro::Application* app = kestopro::Application::Get())
        app->UnregisterForDocumentViewActivationChangedMessage(*this);
}

// Folds an angle in degrees into -180 to 180 with both ends kept: 270 loses no whole turn and
// becomes -90, 725.5 loses 720 and becomes 5.5, and -540 becomes -180. Infinity and NaN come back
// unchanged, because converting them to an integer is undefined.
double TransformController::Normalize(double v)
{
    if (!std::isfinite(v))
        return v;
    // Past the range of a 64-bit integer every value is whole: its turns
    // go first, exactly, so that the truncation below has a meaning.
    if (std::fabs(v) >= 9.0e18)
        v = std::fmod(v, 360.0);
    // The integer division drops the fraction towards zero, so only whole turns are taken off and
    // the fractional degrees of v survive.
    v -= static_cast<double>(static_cast<long long>(v) / 360 * 360);
    if (v > 180)
        v -= 360;
    else if (v < -180)
        v += 360;
    return v;
}

// Needs the panel's control pointers to be filled in already; a control that is null is skipped
// and simply stays without a handler. The handlers capture this controller by plain pointer.
void TransformController::ConnectControls()
{
    TransformPanel& p = *m_panel;
    if (p.constrainButton)
        p.constrainButton->NotifyWhenChanged([this](auto*) { ConstrainButtonChanged(); });
    if (p.rotateButton)
        p.rotateButton->NotifyWhenChanged([this](auto*) { RotateButtonChanged(); });
    if (p.skewButton)
        p.skewButton->NotifyWhenChanged([this](auto*) { SkewButtonChanged(); });
    if (p.resetButton)
        p.resetButton->NotifyWhenChanged([this](auto*) { ResetButtonChanged(); });
    if (p.resetScaleButton)
        p.resetScaleButton->NotifyWhenChanged([this](auto*) { ResetScaleButtonChanged(); });
    if (p.duplicateButton)
        p.duplicateButton->NotifyWhenChanged([this](auto*) { DuplicateButtonChanged(); });
    using Handler = void (TransformController::*)(int);
    // Gives each number field the same set-up and passes only the change kind on to its handler;
    // the handlers read the values from the fields themselves.
    auto bind = [this](const std::shared_ptr<tarvel::UI_HotTextNumber_Kesto>& field, Handler handler) {
        if (!field)
            return;
        field->SetNumericInput(2);
        field->NotifyWhenChangedInteractively([this, handler](const tarvel::UI_InteractiveControlChangedMessage& m) {
            (this->*handler)(m.GetChangeMessage());
        });
    };
    bind(p.widthEdit, &TransformController::WidthHotTextChanged);
    bind(p.heightEdit, &TransformController::HeightHotTextChanged);
    bind(p.rotateEdit, &TransformController::RotateHotTextChanged);
    bind(p.skewHEdit, &TransformController::SkewHHotTextChanged);
    bind(p.skewVEdit, &TransformController::SkewVHotTextChanged);
    bind(p.rotateXEdit, &TransformController::RotateXHotTextChanged);
    bind(p.rotateYEdit, &TransformController::RotateYHotTextChanged);
    bind(p.rotateZEdit, &TransformController::RotateZHotTextChanged);
    bind(p.centerXEdit, &TransformController::CenterXHotTextChanged);
    bind(p.centerYEdit, &TransformController::CenterYHotTextChanged);
    bind(p.centerZEdit, &TransformController::CenterZHotTextChanged);
    // The default of 1 makes 3D angles count in the parent's space unless the setting is stored as
    // 0.
    m_global3D = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Global 3D Transform", 1) != 0;
    // Starting limits only: UpdateInspector sets them again for each changed selection and lifts
    // them for motion objects.
    if (p.rotateEdit) {
        p.rotateEdit->SetMinimum(-360);
        p.rotateEdit->SetMaximum(360);
    }
}

// Outside duplication this returns the fields as they stand. While duplicating it returns the
// scale for the next copy and, on the first call, also records the step in m_baseScale. With a
// width of 50 and a base of 100, the base becomes 50 and the result 25; once 25 is shown, the next
// press gives 12.5.
void TransformController::GetScale(double* w, double* h)
{
    *w = Value(m_panel->widthEdit);
    *h = Value(m_panel->heightEdit);
    if (!m_duplicating)
        return;
    // A base of 100 by 100 means that no step has been recorded yet. Both sides must be near 100,
    // so a step that changes only the width still counts as recorded.
    if (Near(m_baseScale[0], 100, 1e-4) && Near(m_baseScale[1], 100, 1e-4)) {
        m_baseScale[0] = *w;
        m_baseScale[1] = *h;
        if (!(Near(*w, 100, 1e-4) && Near(*h, 100, 1e-4))) {
            *w = m_baseScale[0] / 100 * *w;
            *h = m_baseScale[1] / 100 * *h;
        }
    } else {
        *w = m_baseScale[0] / 100 * *w;
        *h = m_baseScale[1] / 100 * *h;
    }
    // Repeated shrinking stops at 1 percent. The test is on the absolute value, so -0.5 also
    // becomes 1, while -5 is kept.
    if (std::fabs(*w) < 1)
        *w = 1;
    if (std::fabs(*h) < 1)
        *h = 1;
}

// Reads one angle for both axes in rotate mode and two separate skews otherwise, so the result
// depends on m_rotateMode at the time of the call. While duplicating it adds the recorded step:
// with 30 in the field and no step yet, the step becomes 30 and the result 60, and the next press
// gives 90.
void TransformController::GetRotation(double* horizontal, double* vertical)
{
    TransformPanel& p = *m_panel;
    if (m_rotateMode) {
        *horizontal = *vertical = Value(p.rotateEdit);
    } else {
        *horizontal = Value(p.skewHEdit);
        *vertical = Value(p.skewVEdit);
    }
    // Motion objects may turn more than once, so their angles are not folded: 720 stays 720
    // instead of becoming 0.
    const bool motion = m_model.IsMotionObject();
    if (!m_duplicating) {
        if (!motion) {
            *horizontal = Normalize(*horizontal);
            *vertical = Normalize(*vertical);
        }
        return;
    }
    if (Near(m_baseRotation[0], 0, 1e-4) && Near(m_baseRotation[1], 0, 1e-4)) {
        if (!motion) {
            *horizontal = Normalize(*horizontal);
            *vertical = Normalize(*vertical);
        }
        // The step is recorded after folding, so 270 is stored as -90 for an ordinary object. The
        // sums formed below are not folded again.
        m_baseRotation[0] = *horizontal;
        m_baseRotation[1] = *vertical;
        if (!(Near(*horizontal, 0, 1e-4) && Near(*vertical, 0, 1e-4))) {
            *horizontal += m_baseRotation[0];
            *vertical += m_baseRotation[1];
        }
    } else {
        *horizontal += m_baseRotation[0];
        *vertical += m_baseRotation[1];
    }
}

// The last argument is ignored: the values are written whenever the model reports a selection.
// That answer has to be up to date before the call, which is why UpdateInspector queries the model
// first.
void TransformController::SetScale(double w, double h, bool)
{
    if (m_model.HasSelection()) {
        Show(m_panel->widthEdit, w);
        Show(m_panel->heightEdit, h);
    } else {
        Blank(m_panel->widthEdit);
        Blank(m_panel->heightEdit);
    }
}

// Shows a pair of angles and switches the panel to the mode that can express them: equal angles
// are a rotation, different ones a skew.
void TransformController::SetRotation(double horizontal, double vertical, bool force)
{
    TransformPanel& p = *m_panel;
    double h0 = 0, v0 = 0;
    GetRotation(&h0, &v0);
    // Differences under 0.05 degrees are left alone so that rounding in the read-back does not
    // overwrite what the user entered. The force flag gets past this, for instance when the
    // selection has gone.
    if (!force && Near(horizontal, h0, 0.05) && Near(vertical, v0, 0.05))
        return;
    if (!m_model.HasSelection()) {
        Blank(p.skewHEdit);
        Blank(p.skewVEdit);
        return;
    }
    // 30 and 30.003 count as one rotation, while 30 and 30.01 switch to skew. The mode has to
    // change before the new values are shown, because the mode switch itself refills the fields
    // from their old contents.
    if (std::fabs(horizontal - vertical) < 0.004) {
        if (!m_rotateMode)
            SelectRotateMode();
        Show(p.rotateEdit, vertical);
    } else {
        Blank(p.rotateEdit);
        if (m_rotateMode)
            SelectSkewMode();
    }
    Show(p.skewHEdit, horizontal);
    Show(p.skewVEdit, vertical);
    // Comes last so that a value written above does not stay visible for a kind of transform the
    // selection does not allow.
    if (!m_rotateAllowed)
        Blank(p.rotateEdit);
    if (!m_skewAllowed) {
        Blank(p.skewHEdit);
        Blank(p.skewVEdit);
    }
}

// Follows the same stepping as GetRotation, with one step per axis. With angles 0, 0, 15 and no
// step recorded, the Z step becomes 15 and the result 0, 0, 30; the next press gives 45. The step
// counts as unset only while all three of its parts are near 0.
void TransformController::Get3DRotation(double* x, double* y, double* z)
{
    TransformPanel& p = *m_panel;
    double v[3] = {Value(p.rotateXEdit), Value(p.rotateYEdit), Value(p.rotateZEdit)};
    auto normalise = [&] { Normalize3DRotation(&v[0], &v[1], &v[2]); };
    if (!m_duplicating) {
        normalise();
    } else if (Near(m_base3DRotation[0], 0, 1e-4) && Near(m_base3DRotation[1], 0, 1e-4) &&
               Near(m_base3DRotation[2], 0, 1e-4)) {
        normalise();
        const bool zero = Near(v[0], 0, 1e-4) && Near(v[1], 0, 1e-4) && Near(v[2], 0, 1e-4);
        for (int i = 0; i < 3; ++i) {
            m_base3DRotation[i] = v[i];
            if (!zero)
                v[i] += m_base3DRotation[i];
        }
    } else {
        for (int i = 0; i < 3; ++i)
            v[i] += m_base3DRotation[i];
    }
    *x = v[0];
    *y = v[1];
    *z = v[2];
}

// Leaves motion objects alone for the same reason as in GetRotation: their full turns carry
// meaning.
void TransformController::Normalize3DRotation(double* x, double* y, double* z)
{
    if (m_model.IsMotionObject())
        return;
    *x = Normalize(*x);
    *y = Normalize(*y);
    *z = Normalize(*z);
}

void TransformController::Set3DRotation(double x, double y, double z, bool force)
{
    double x0 = 0, y0 = 0, z0 = 0;
    Get3DRotation(&x0, &y0, &z0);
    if (!force && Near(x, x0, 0.05) && Near(y, y0, 0.05) && Near(z, z0, 0.05))
        return;
    TransformPanel& p = *m_panel;
    Show(p.rotateXEdit, x);
    Show(p.rotateYEdit, y);
    Show(p.rotateZEdit, z);
    p.UI_UpdateNow();
}

// Kind 1 previews and kind 2 commits; other kinds do nothing. Kind 1 is skipped during typing in
// place, so half-typed numbers do not reach the stage. All three angles are sent whichever field
// changed, because the model takes them as one absolute rotation.
void TransformController::Rotate3DChanged(tarvel::UI_HotTextNumber_Kesto* field, int kind)
{
    if (!field || (kind != 1 && kind != 2) || (kind == 1 && field->IsEditingInPlace()))
        return;
    double x = 0, y = 0, z = 0;
    Get3DRotation(&x, &y, &z);
    m_model.Apply3DTransform(x, y, z, kind == 2, m_global3D);
    if (kind != 2)
        return;
    // An ordinary commit clears the recorded step, so the next duplication takes a new one from
    // the fields.
    if (m_duplicating)
        Set3DRotation(x, y, z, true);
    else
        m_base3DRotation[0] = m_base3DRotation[1] = m_base3DRotation[2] = 0;
}

// Uses the read-back tolerance of the angles, here 0.05 pixels on each axis, and rewrites all
// three fields if one of them is further off.
void TransformController::Set3DCenter(double x, double y, double z, bool force)
{
    TransformPanel& p = *m_panel;
    if (!force && Near(x, Value(p.centerXEdit), 0.05) && Near(y, Value(p.centerYEdit), 0.05) &&
        Near(z, Value(p.centerZEdit), 0.05))
        return;
    Show(p.centerXEdit, x);
    Show(p.centerYEdit, y);
    Show(p.centerZEdit, z);
}

// Carries skews over to a rotation only when they are equal: 20 and 20 show 20, but 20 and 35
// leave the field blank. If the selection allows no rotation, the mode and the buttons stay as
// they are.
void TransformController::SelectRotateMode()
{
    if (!m_rotateAllowed)
        return;
    TransformPanel& p = *m_panel;
    double h = 0, v = 0;
    // Has to run before m_rotateMode changes, because GetRotation picks its source fields by that
    // flag.
    GetRotation(&h, &v);
    m_rotateMode = true;
    if (h == v)
        Show(p.rotateEdit, h);
    else
        Blank(p.rotateEdit);
    if (p.rotateButton)
        p.rotateButton->SetValue(1);
    if (p.skewButton)
        p.skewButton->SetValue(0);
    Enable(p.skewHEdit, false);
    Enable(p.skewVEdit, false);
    Enable(p.rotateEdit, true);
}

// The reverse of SelectRotateMode, and always exact: a rotation of 30 becomes skews of 30 and 30.
// The angles are again read before the flag changes.
void TransformController::SelectSkewMode()
{
    if (!m_skewAllowed)
        return;
    TransformPanel& p = *m_panel;
    double h = 0, v = 0;
    GetRotation(&h, &v);
    m_rotateMode = false;
    Show(p.skewHEdit, h);
    Show(p.skewVEdit, v);
    if (p.skewButton)
        p.skewButton->SetValue(1);
    if (p.rotateButton)
        p.rotateButton->SetValue(0);
    Enable(p.skewHEdit, true);
    Enable(p.skewVEdit, true);
    Enable(p.rotateEdit, false);
}

// Pulls the selection's state from the model in three reads: scale with 2D rotation, 3D rotation,
// then 3D centre. Each group of fields is rewritten only when its read reports a change, but the
// enabled states are refreshed on every call.
void TransformController::UpdateInspector()
{
    SPOINT scale{0x10000, 0x10000}, rotation{0, 0};
    bool noObject = false;
    if (m_model.ModelUpdated(scale, rotation, noObject)) {
        // Copied before SetRotation runs, since the mode switches it may trigger refuse to act on
        // a transform that is not allowed.
        m_rotateAllowed = m_model.RotateAllowed();
        m_skewAllowed = m_model.SkewAllowed();
        if (m_panel->rotateEdit) {
            // The wider range has to be in place before the value is shown, so that an angle of
            // several turns fits for a motion object.
            const double range = m_model.IsMotionObject() ? 1e100 : 360;
            m_panel->rotateEdit->SetMinimum(-range);
            m_panel->rotateEdit->SetMaximum(range);
        }
        // A newly read selection starts without a recorded step. During duplication the step must
        // survive this refresh, or the next copy would start a new series.
        if (!m_duplicating) {
            m_baseRotation[0] = m_baseRotation[1] = 0;
            m_baseScale[0] = m_baseScale[1] = 100;
        }
        // Both points hold 16.16 fixed-point numbers: a scale of 0x8000 is 32768 / 65536 * 100 =
        // 50 percent, and a rotation of 0x2D0000 is 45 degrees. The model's y is the horizontal
        // angle, so y is passed first.
        SetRotation(static_cast<float>(rotation.y / 65536.0), static_cast<float>(rotation.x / 65536.0), noObject);
        SetScale(static_cast<float>(scale.x / 65536.0 * 100), static_cast<float>(scale.y / 65536.0 * 100), noObject);
    }
    double rx = 0, ry = 0, rz = 0;
    Get3DRotation(&rx, &ry, &rz);
    bool rotated = false;
    if (m_model.ModelUpdated3D(rx, ry, rz, rotated)) {
        if (!m_duplicating)
            m_base3DRotation[0] = m_base3DRotation[1] = m_base3DRotation[2] = 0;
        Set3DRotation(rx, ry, rz, rotated);
    }
    double x = Value(m_panel->centerXEdit), y = Value(m_panel->centerYEdit), z = Value(m_panel->centerZEdit);
    bool force = false;
    if (m_model.ModelUpdated3DCenter(x, y, z, force))
        Set3DCenter(x, y, z, force);
    UpdateWindowStatus(!m_model.HasSelection(), !m_model.Has3DObject());
}

// Sets the enabled state of each control from the selection, the current mode and what the
// selection allows. It reads m_rotateMode and the allowed flags, so it runs after they have been
// updated.
void TransformController::UpdateWindowStatus(bool noSelection, bool no3D)
{
    TransformPanel& p = *m_panel;
    if (noSelection) {
        Blank(p.widthEdit);
        Blank(p.heightEdit);
        Blank(p.skewHEdit);
        Blank(p.skewVEdit);
    }
    Enable(p.widthEdit, !noSelection);
    Enable(p.heightEdit, !noSelection);
    Enable(p.constrainButton, !noSelection);
    if (p.constrainButton)
        p.constrainButton->SetValue(tarvel::UniformScaleLocked() ? 1 : 0);
    double w = 0, h = 0;
    GetScale(&w, &h);
    // The button is available when either side differs from exactly 100: 100 by 50 enables it.
    Enable(p.resetScaleButton, !noSelection && !(w == 100 && h == 100));
    // Only the fields of the current mode accept input, while both mode buttons stay available
    // wherever their transform is allowed.
    Enable(p.skewHEdit, !noSelection && !m_rotateMode && m_skewAllowed);
    Enable(p.skewVEdit, !noSelection && !m_rotateMode && m_skewAllowed);
    Enable(p.rotateEdit, !noSelection && m_rotateMode && m_rotateAllowed);
    Enable(p.skewButton, !noSelection && m_skewAllowed);
    Enable(p.rotateButton, !noSelection && m_rotateAllowed);
    Enable(p.resetButton, !noSelection);
    Enable(p.duplicateButton, !noSelection);
    CSketchView* view = PanelActiveView();
    // A selected 3D object is not enough: the active view's document must also call for 3D
    // matrices. With no view, a null document is passed to that test.
    const bool threeD = !no3D && ThreeDInstance::ShouldUseMatrix3D(view ? view->GetDocument() : nullptr);
    for (const auto& field :
         {p.rotateXEdit, p.rotateYEdit, p.rotateZEdit, p.centerXEdit, p.centerYEdit, p.centerZEdit})
        Enable(field, threeD);
    m_panel->HostedControlsMoved();
}

// Sends the complete 2D state, scale together with either rotation or skew, whichever field was
// edited, because the model works with absolute values.
void TransformController::ApplyTransform(bool commit)
{
    double w = 0, h = 0, horizontal = 0, vertical = 0;
    GetScale(&w, &h);
    GetRotation(&horizontal, &vertical);
    m_model.ApplyTransform(true, w, h, m_rotateMode, m_rotateMode ? horizontal : 0, !m_rotateMode, horizontal,
                           vertical, commit);
    // The stepped values go back into the fields, where the next press of Duplicate picks them up
    // as its starting point. An ordinary edit forgets the step instead.
    if (m_duplicating) {
        SetRotation(horizontal, vertical, true);
        SetScale(w, h, true);
    } else {
        m_baseRotation[0] = m_baseRotation[1] = 0;
        m_baseScale[0] = m_baseScale[1] = 100;
    }
}

// The lock is a shared setting, so it is stored before the broadcast: listeners, including this
// controller, read it back when the message arrives.
void TransformController::ConstrainButtonChanged()
{
    if (!m_panel->constrainButton)
        return;
    tarvel::SetUniformScaleLocked(m_panel->constrainButton->GetValue() == 1);
    kestopro::messaging::GetUniformScaleChangedMessageBroadcaster().BroadcastMessage({});
}

void TransformController::RotateButtonChanged()
{
    SelectRotateMode();
}

void TransformController::SkewButtonChanged()
{
    SelectSkewMode();
}

// Bypasses the model and runs the view's own command; without an active view the button does
// nothing.
void TransformController::ResetButtonChanged()
{
    if (CSketchView* view = PanelActiveView())
        view->OnModifyRemoveTransform();
}

// Only the scale is set to 100. ApplyTransform sends the current rotation or skew along with it,
// so these are kept, and it commits at once without previews.
void TransformController::ResetScaleButtonChanged()
{
    Show(m_panel->widthEdit, 100);
    Show(m_panel->heightEdit, 100);
    Enable(m_panel->resetScaleButton, false);
    ApplyTransform(true);
}

// Copies the selection and moves the copy one step further than the last one. With width and
// height at 50 and a rotation of 30, the first copy gets 25 percent and 60 degrees, the second
// 12.5 percent and 90 degrees.
void TransformController::DuplicateButtonChanged()
{
    // Set before the copy is made, because a selection message that arrives meanwhile runs
    // UpdateInspector, which would otherwise clear the recorded steps.
    m_duplicating = true;
    m_model.DuplicateSelection();
    try {
        ApplyTransform(true);
        double x = 0, y = 0, z = 0;
        Get3DRotation(&x, &y, &z);
        m_model.Apply3DTransform(x, y, z, true, m_global3D);
        if (m_duplicating)
            Set3DRotation(x, y, z, true);
        UpdateInspector();
    } catch (...) {
        // With the flag left on, later ordinary edits would be taken as steps on top of the old
        // ones.
        m_duplicating = false;
        throw;
    }
    m_duplicating = false;
}

// Width and height each pass the other as the field that may follow, along with their own start
// record, so either one can lead under the lock.
void TransformController::WidthHotTextChanged(int kind)
{
    DragChanged(m_panel->widthEdit.get(), m_panel->heightEdit.get(), &m_widthDrag, kind);
}

void TransformController::HeightHotTextChanged(int kind)
{
    DragChanged(m_panel->heightEdit.get(), m_panel->widthEdit.get(), &m_heightDrag, kind);
}

// Angles have no partner field, so the null arguments keep the proportion lock out of it.
void TransformController::RotateHotTextChanged(int kind)
{
    DragChanged(m_panel->rotateEdit.get(), nullptr, nullptr, kind);
}

void TransformController::SkewHHotTextChanged(int kind)
{
    DragChanged(m_panel->skewHEdit.get(), nullptr, nullptr, kind);
}

void TransformController::SkewVHotTextChanged(int kind)
{
    DragChanged(m_panel->skewVEdit.get(), nullptr, nullptr, kind);
}

void TransformController::RotateXHotTextChanged(int kind)
{
    Rotate3DChanged(m_panel->rotateXEdit.get(), kind);
}

void TransformController::RotateYHotTextChanged(int kind)
{
    Rotate3DChanged(m_panel->rotateYEdit.get(), kind);
}

void TransformController::RotateZHotTextChanged(int kind)
{
    Rotate3DChanged(m_panel->rotateZEdit.get(), kind);
}

void TransformController::CenterXHotTextChanged(int kind)
{
    CenterChanged(m_panel->centerXEdit.get(), kind);
}

void TransformController::CenterYHotTextChanged(int kind)
{
    CenterChanged(m_panel->centerYEdit.get(), kind);
}

void TransformController::CenterZHotTextChanged(int kind)
{
    CenterChanged(m_panel->centerZEdit.get(), kind);
}

// Handles one drag or typed entry: kind 0 records the start, kind 1 previews, kind 2 finishes.
// Kinds 1 and 2 rely on the values recorded by kind 0. With the lock on and a start of 50 by 25,
// the ratio is 0.5; dragging to 80 previews 80 by 40, and the finish previews 50 by 25 before
// committing 80 by 40.
void TransformController::DragChanged(tarvel::UI_HotTextNumber_Kesto* field, tarvel::UI_HotTextNumber_Kesto* other,
                                      ScaleDragStart* start, int kind)
{
    if (!field)
        return;
    // The other scale follows only while the lock is on; its value and
    // ratio at the start are kept whatever the lock.
    TransformPanel& p = *m_panel;
    const bool constrained = other && start && p.constrainButton && p.constrainButton->GetValue() == 1;
    switch (kind) {
    case 0:
        m_startValue = field->GetValue();
        // Drops any starting state left from an earlier drag, so that the previews of this one
        // build on the selection as it is now.
        m_model.CleanupSavedData();
        if (other && start) {
            start->oldOtherValue = other->GetValue();
            // A start value of 0 gives no ratio, so 1.0 is used and the other side takes the same
            // number.
            start->otherToThisRatio = m_startValue != 0 ? start->oldOtherValue / m_startValue : 1.0;
        }
        if (CSketchView* view = PanelActiveView())
            view->DeselectMotionTweenPairs();
        m_model.m_changeCount = 0;
        m_model.m_committing = false;
        break;
    case 1:
        // A number still being typed is not previewed; it takes effect with kind 2.
        if (field->IsEditingInPlace())
            break;
        ++m_model.m_changeCount;
        if (constrained)
            other->SetValue(field->GetValue() * start->otherToThisRatio);
        ApplyTransform(false);
        break;
    case 2: {
        m_model.m_committing = true;
        const double final = field->GetValue();
        if (final == m_startValue) {
            // The last preview showed the start: the starting state is let
            // go with it, so that nothing later puts it back.
            m_model.CleanupSavedData();
            break;
        }
        // The start state previewed, then the final value as one step.
        field->SetValue(m_startValue);
        // The recorded value is restored rather than worked out from the ratio: for a start of 0
        // by 40 the ratio is 1.0 and would give 0 instead of 40.
        if (constrained)
            other->SetValue(start->oldOtherValue);
        ApplyTransform(false);
        field->SetValue(final);
        if (constrained)
            other->SetValue(final * start->otherToThisRatio);
        ApplyTransform(true);
        if (other && start)
            *start = ScaleDragStart{};
        break;
    }
    default:
        break;
    }
}

// Needs no start handling, so kind 0 is ignored. The 3D centre is sent as a whole point, previewed
// for kind 1 and committed for kind 2.
void TransformController::CenterChanged(tarvel::UI_HotTextNumber_Kesto* field, int kind)
{
    if (!field || (kind != 1 && kind != 2) || (kind == 1 && field->IsEditingInPlace()))
        return;
    TransformPanel& p = *m_panel;
    m_model.Apply3DCenter(Value(p.centerXEdit), Value(p.centerYEdit), Value(p.centerZEdit), kind == 2);
}

void TransformController::ListenToMessage(const tarvel::SelectionOrFocusChangedMessage&)
{
    UpdateInspector();
}

// Only updates the button and sends nothing on, so a change of the lock made elsewhere shows here
// too.
void TransformController::ListenToMessage(const kestopro::messaging::UniformScaleChangedMessage&)
{
    if (m_panel->constrainButton)
        m_panel->constrainButton->SetValue(tarvel::UniformScaleLocked() ? 1 : 0);
}

// An activation without a sketch view leaves nothing to transform, so the whole panel is disabled.
void TransformController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    m_panel->SetDisabled(message.GetSketchView() == nullptr);
}

// ----- The panel

TransformPanel::TransformPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
}

// The controller keeps a plain pointer to this panel, so it is destroyed while the panel's
// controls still exist.
TransformPanel::~TransformPanel()
{
    m_controller.reset();
}

pellowhost::PanelRef TransformPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<TransformPanel>(tabType, std::move(title));
}

// Maps class names used in the layout to control types. A further custom class in the layout needs
// its own entry here, since other names yield null.
nubraui::controls::UI_ViewP TransformPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"UI_LockButton_Kesto")
        return std::make_shared<tarvel::UI_LockButton_Kesto>();
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    if (className == u"TransformPanelPictureButton")
        return std::make_shared<tarvel::TransformPanelPictureButton>();
    if (className == u"UI_HotTextNumber_Kesto")
        return std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
    return nullptr;
}

// Looks the controls up by the IDs used in the layout, so the two must agree. It runs before the
// controller exists, because ConnectControls works on the pointers stored here.
void TransformPanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls)
{
    using nubraui::ui::GetTypedControlForID;
    using tarvel::utils::InitPictureButtonKesto;
    widthIcon = InitPictureButtonKesto(builder, controls, "WidthIcon", "Width", kestopro::kIconSm);
    heightIcon = InitPictureButtonKesto(builder, controls, "HeightIcon", "Height", kestopro::kIconSm);
    rotateIcon = InitPictureButtonKesto(builder, controls, "RotateIcon", "Angle", kestopro::kIconSm);
    skewHIcon = InitPictureButtonKesto(builder, controls, "SkewHIcon", "SkewHorizontal", kestopro::kIconSm);
    skewVIcon = InitPictureButtonKesto(builder, controls, "SkewVIcon", "SkewVertical", kestopro::kIconSm);
    rotateButton = GetTypedControlForID<nubraui::controls::UI_RadioButton>(controls, "RotateButton");
    skewButton = GetTypedControlForID<nubraui::controls::UI_RadioButton>(controls, "SkewButton");
    widthEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "WidthEdit");
    heightEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "HeightEdit");
    skewHEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "SkewHEdit");
    skewVEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "SkewVEdit");
    rotateEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "RotateEdit");
    constrainButton = GetTypedControlForID<tarvel::UI_LockButton_Kesto>(controls, "ConstrainButton");
    resetButton = InitPictureButtonKesto(builder, controls, "ResetButton", "Reset", kestopro::kIconSm);
    duplicateButton = InitPictureButtonKesto(builder, controls, "DuplicateButton", "Duplicate", kestopro::kIconSm);
    resetScaleButton = InitPictureButtonKesto(builder, controls, "ResetScaleButton", "Reset", kestopro::kIconSm);
    // No handler is attached yet, so this sets the button's look without running SelectRotateMode.
    if (rotateButton)
        rotateButton->SetValue(1);
    rotateXEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "RotateXEdit");
    rotateYEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "RotateYEdit");
    rotateZEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "RotateZEdit");
    centerXEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "CenterXEdit");
    centerYEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "CenterYEdit");
    centerZEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "CenterZEdit");
}

// Builds the panel once; a further call after success returns true and changes nothing. The
// controller is created only when all controls are in place, then connected and filled from the
// current selection.
bool TransformPanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "transformpanel");
        m_root = builder.Build(nullptr, controls, &TransformPanel::InstantiateCustomControl);
        SetHostedControls({m_root});
        InitControls(builder, controls);
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("transformpanel: ") + error.what()));
        // Clearing the root as well as the hosted list lets a later call try again, since the test
        // at the top looks at the root.
        m_root.reset();
        SetHostedControls({});
        return false;
    }
    m_controller = std::make_unique<TransformController>(this);
    m_controller->ConnectControls();
    m_controller->UpdateInspector();
    SetDisabled(PanelActiveView() == nullptr);
    HostedControlsMoved();
    return true;
}

// If the resource manager or the layout text is not available, the panel stays empty and no error
// is raised.
void TransformPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout =
            resources ? resources->GetText("transformpanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

void TransformPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    HostedControlsMoved();
}

// Ties the panel's ID to Make, so the factory can create the panel without knowing its class.
void RegisterTransformPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(TransformPanel::kPanelID, &TransformPanel::Make);
}

}  // namespace kestoauth
