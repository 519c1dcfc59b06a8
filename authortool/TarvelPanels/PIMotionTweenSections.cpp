/*
 * Connects the Properties panel controls for selected motion tween spans to PIMotionTweenModel.
 * Each section looks up its controls by id in InitControls, and its controller picks them up when
 * it is constructed. From then on PutSettingsToUI carries model values to the controls, while the
 * change handlers store a control's value in the model, clear its mixed flag and call one of the
 * model's Apply methods. Path edits are the involved case: a field reports begin, continue and end
 * phases, and two flags decide which change carries the undo state and keep handlers from nesting.
 */
#include "TarvelPanels/PIMotionTweenSections.h"

#include <cmath>

#include "SketchView/MotionPathsShown.h"
#include "AppFramework/SketchDocPlayers.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Localizer.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using namespace nubraui;
using controls::UI_ControlChangedMessage;

namespace {

// The section and key under which the path display choice is stored in the preferences. Changing
// either string makes an already stored choice unreadable, and the default of 0 applies again.
constexpr const char16_t* kMotionSettings = u"Settings";
constexpr const char16_t* kAlwaysShowMotionPaths = u"Always Show Motion Paths";
constexpr const char* kMotionInvalidRectKey = "$$$/IDS_INVALIDRECT=Invalid size and position.";

// Shows a mixed value as unknown instead of as a number, because the model then holds no value
// that is true for every selected span. A missing field is skipped, so callers can pass the
// control without testing it.
void MotionShowNumber(UI_HotTextNumber_Kesto* field, double value, bool mixed)
{
    if (!field)
        return;
    if (mixed)
        PISectionController::SetValueUnknown(*field);
    else
        PISectionController::SetNumberValue(field, value);
}

void MotionShowCheck(UI_Checkbox_Kesto* box, bool on, bool mixed)
{
    if (!box)
        return;
    if (mixed) {
        // Returns here so that the check state is not set over the unknown state just shown.
        PISectionController::SetValueUnknown(*box);
        return;
    }
    PISectionController::CheckCtrl(*box, on);
}

// Only a value of exactly 1 counts as on; a missing box or another value reads as off.
bool MotionCheckOn(const UI_Checkbox_Kesto* box) { return box && box->GetValue() == 1; }

// A number field's value as a whole number toward zero; false when it is
// not finite or too large for one.
bool MotionFieldInteger(const UI_HotTextNumber_Kesto* field, int& out)
{
    // A missing field becomes NAN, so it fails the finite test below like any other unusable
    // value.
    const double value = field ? field->GetNumber() : NAN;
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined in C++. The test is symmetric, so -2147483648 is refused too.
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return false;
    // Cuts the fraction instead of rounding: 2.9 gives 2 and -2.9 gives -2.
    out = static_cast<int>(std::trunc(value));
    return true;
}

// True for finite values from -kLimitTwips to kLimitTwips, both ends included. Callers rely on the
// finite test to catch the NAN or infinity left by a missing view or a division by zero.
bool MotionWithinLimit(double value)
{
    return std::isfinite(value) && value >= -PIMotionTweenPathController::kLimitTwips &&
           value <= PIMotionTweenPathController::kLimitTwips;
}

} // namespace

bool MotionTweenSectionSupportsSelectionType(int type) { return type == kSelectionTypeMotionTween; }

// ---------------------------------------------------------------------------
// Header

PIMotionTweenHeaderController::PIMotionTweenHeaderController(PIMotionTweenHeaderSection* section)
    : PIMotionTweenControllerBase(section), m_proxy(section->proxyButton), m_name(section->instanceName)
{
}

PIMotionTweenHeaderController::~PIMotionTweenHeaderController() = default;

void PIMotionTweenHeaderController::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            // The name is checked when the edit is committed, not on each key.
            if (m && m->kind == controls::kChangeCommitted)
                OnInstanceNameChanged();
        });
}

void PIMotionTweenHeaderController::PutSettingsToUI()
{
    if (!m_model || !m_name)
        return;
    if (m_model->instanceNameMixed) {
        SetValueUnknown(*m_name);
    } else {
        // Takes the field out of the unknown state that an earlier mixed selection may have left,
        // before the shared name is put in.
        m_name->SetValueKnown();
        SetStringValue(*m_name, m_model->instanceName);
    }
}

void PIMotionTweenHeaderController::OnInstanceNameChanged()
{
    // Being static, the guard is shared by all instances of this controller. A commit that arrives
    // while the message box is up or the model is being updated returns at once instead of
    // checking the name again.
    static bool bInsideAlready = false;
    if (bInsideAlready || !m_model || !m_name)
        return;
    bInsideAlready = true;
    // Clears the guard on each way out, including the early return below and an exception. Without
    // it one failure would block name edits for the rest of the session.
    struct Reset {
        ~Reset() { bInsideAlready = false; }
    } reset;
    const CString name(m_name->GetText());
    std::u16string message;
    // A refused name never reaches the model, so the field can be set back from instanceName,
    // which still holds the old value.
    if (!ValidInstanceName(name, message)) {
        ShowMessageBox(message);
        SetStringValue(*m_name, m_model->instanceName);
        return;
    }
    // The model is filled in before the Apply call, since that call takes no arguments and writes
    // the model's own value into the spans. The mixed flag goes because all selected spans are
    // about to share this name.
    m_model->instanceName = name;
    m_model->instanceNameMixed = false;
    m_model->ApplyTweenInstanceNameChanges();
}

PIMotionTweenHeaderSection::~PIMotionTweenHeaderSection() = default;

void PIMotionTweenHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    proxyButton = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_PROXY");
    instanceName = builder.GetTypedControlForID<controls::UI_TextEdit>("UI_INSTANCE_NAME");
    if (proxyButton)
        proxyButton->SetPictureButtonImage("MotionTween", kestopro::kIconMd);
}

// ---------------------------------------------------------------------------
// Ease

PIMotionTweenEaseController::PIMotionTweenEaseController(PIMotionTweenEaseSection* section)
    : PIMotionTweenControllerBase(section), m_ease(section->ease), m_direction(section->direction)
{
}

PIMotionTweenEaseController::~PIMotionTweenEaseController() = default;

void PIMotionTweenEaseController::ConnectControls()
{
    if (m_ease)
        m_ease->NotifyWhenChangedInteractively([this](const UI_InteractiveControlChangedMessage& m) {
            // Waits for the end of the interaction, so dragging the number makes one undoable step
            // and not one for each value passed on the way.
            if (m.GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseEnd)
                OnEaseChanged();
        });
}

void PIMotionTweenEaseController::PutSettingsToUI()
{
    if (!m_model)
        return;
    std::u16string label;
    MotionShowNumber(m_ease.get(), m_model->ease, m_model->easeMixed);
    // The label stays empty for a mixed ease and for 0. An ease of 40 shows the "out" text and -40
    // the "in" text.
    if (!m_model->easeMixed) {
        if (m_model->ease > 0)
            label = LoadLocalizedText("$$$/IDS_FRAME_PROPS_OUT=out");
        else if (m_model->ease < 0)
            label = LoadLocalizedText("$$$/IDS_FRAME_PROPS_IN=in");
    }
    // Written in each case, even when empty, so a label from the previous selection does not stay
    // behind.
    SetStringValue(m_direction.get(), CString(label));
}

void PIMotionTweenEaseController::OnEaseChanged()
{
    if (!m_model)
        return;
    int value = 0;
    // An unreadable number leaves the model untouched, and the refresh puts its value back in the
    // field.
    if (!MotionFieldInteger(m_ease.get(), value)) {
        PutSettingsToUI();
        return;
    }
    m_model->ease = value;
    m_model->easeMixed = false;
    m_model->ApplyTweenEaseChanges();
}

PIMotionTweenEaseSection::~PIMotionTweenEaseSection() = default;

void PIMotionTweenEaseSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    ease = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_EASE");
    direction = builder.GetTypedControlForID<controls::UI_StaticText>("UI_EASE_DIRECTION");
    if (ease)
        ease->SetNumericInput(0);
}

// ---------------------------------------------------------------------------
// Rotation

PIMotionTweenRotationController::PIMotionTweenRotationController(PIMotionTweenRotationSection* section)
    : PIMotionTweenControllerBase(section), m_turns(section->turns), m_degrees(section->degrees),
      m_direction(section->direction), m_orient(section->orientToPath)
{
}

PIMotionTweenRotationController::~PIMotionTweenRotationController() = default;

void PIMotionTweenRotationController::ConnectControls()
{
    // Binds a handler to the end phase of a number field, if the field exists. The inner lambda
    // copies the handler, because the parameter is gone by the time a notification arrives.
    const auto onEnd = [](UI_HotTextNumber_Kesto* field, auto handler) {
        if (field)
            field->NotifyWhenChangedInteractively([handler](const UI_InteractiveControlChangedMessage& m) {
                if (m.GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseEnd)
                    handler();
            });
    };
    onEnd(m_turns.get(), [this] { OnRotateTurnsChanged(); });
    onEnd(m_degrees.get(), [this] { OnRotateDegreesChanged(); });
    if (m_direction)
        m_direction->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnRotateDirectionChanged(); });
    if (m_orient)
        m_orient->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnOrientToPathChanged(); });
}

// Common path for turns and degrees. The two references point into the model, so storing through
// them changes the values that ApplyTweenRotationChanges then writes.
void PIMotionTweenRotationController::OnRotateValueChanged(UI_HotTextNumber_Kesto* field, int& value, bool& mixed)
{
    if (!m_model)
        return;
    int typed = 0;
    // The motion counts turns and degrees without a sign: a negative count
    // is refused and the field shows the spans' value again.
    if (!MotionFieldInteger(field, typed) || typed < 0) {
        PutSettingsToUI();
        return;
    }
    value = typed;
    mixed = false;
    // Direction 0 means no rotation, so a count typed there needs a direction to go with it. With
    // direction 0, typing 2 turns gives 2 turns in direction 1; a direction already chosen is
    // kept.
    if (m_model->rotateDirection == 0) {
        m_model->rotateDirection = 1;
        m_model->rotateDirectionMixed = false;
    }
    // Rotation by count and orienting to the path exclude each other here, so entering a count
    // switches the orientation off.
    if (m_model->orientToPath) {
        m_model->orientToPath = false;
        m_model->orientToPathMixed = false;
    }
    m_model->ApplyTweenRotationChanges();
}

void PIMotionTweenRotationController::OnRotateTurnsChanged()
{
    if (m_model)
        OnRotateValueChanged(m_turns.get(), m_model->rotateTurns, m_model->rotateTurnsMixed);
}

void PIMotionTweenRotationController::OnRotateDegreesChanged()
{
    if (m_model)
        OnRotateValueChanged(m_degrees.get(), m_model->rotateDegrees, m_model->rotateDegreesMixed);
}

// Keeps the counts in step with the direction: none clears both, and a real direction never goes
// with an empty rotation.
void PIMotionTweenRotationController::OnRotateDirectionChanged()
{
    if (!m_model || !m_direction)
        return;
    const int index = GetPopupIndex(*m_direction);
    // An index outside 0 to 2 matches none of the model's directions and changes nothing.
    // PutSettingsToUI sets the popup to -1 for a mixed direction.
    if (index < 0 || index > 2)
        return;
    PIMotionTweenModel& model = *m_model;
    // From 2 turns and 90 degrees, choosing index 0 leaves 0 and 0. From 0 and 0, choosing index 2
    // gives 1 turn and 0 degrees. When either count is already set, both are kept.
    if (index == 0) {
        model.rotateTurns = model.rotateDegrees = 0;
        model.rotateTurnsMixed = model.rotateDegreesMixed = false;
    } else if (model.rotateTurns == 0 && model.rotateDegrees == 0) {
        model.rotateTurns = 1;
        model.rotateDegrees = 0;
        model.rotateTurnsMixed = model.rotateDegreesMixed = false;
    }
    if (model.orientToPath) {
        model.orientToPath = false;
        model.orientToPathMixed = false;
    }
    model.rotateDirection = index;
    model.rotateDirectionMixed = false;
    model.ApplyTweenRotationChanges();
}

void PIMotionTweenRotationController::OnOrientToPathChanged()
{
    if (!m_model)
        return;
    // Sets the orientation only; the turns, degrees and direction in the model are left as they
    // are by this handler.
    m_model->orientToPath = MotionCheckOn(m_orient.get());
    m_model->orientToPathMixed = false;
    m_model->ApplyTweenRotationChanges();
}

void PIMotionTweenRotationController::PutSettingsToUI()
{
    if (!m_model)
        return;
    const PIMotionTweenModel& model = *m_model;
    MotionShowNumber(m_turns.get(), model.rotateTurns, model.rotateTurnsMixed);
    MotionShowNumber(m_degrees.get(), model.rotateDegrees, model.rotateDegreesMixed);
    if (m_direction) {
        if (model.rotateDirectionMixed) {
            m_direction->SetValue(-1);
            SetValueUnknown(*m_direction);
        } else {
            m_direction->SetValueKnown();
            SetPopupIndex(*m_direction, model.rotateDirection);
        }
    }
    MotionShowCheck(m_orient.get(), model.orientToPath, model.orientToPathMixed);
    // A one-frame span cannot rotate.
    const bool rotates = model.spanDuration > 1;
    EnableCtrl(m_turns.get(), rotates);
    EnableCtrl(m_degrees.get(), rotates);
    EnableCtrl(m_direction.get(), rotates);
}

PIMotionTweenRotationSection::~PIMotionTweenRotationSection() = default;

void PIMotionTweenRotationSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    turns = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_ROTATE_TURNS");
    degrees = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_ROTATE_DEGREES");
    direction = builder.GetTypedControlForID<controls::UI_Popup>("UI_ROTATE_DIRECTION");
    orientToPath = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_ORIENTTOPATH");
    // Counts without a sign: the fields take 0 and more.
    for (UI_HotTextNumber_Kesto* field : {turns.get(), degrees.get()}) {
        if (!field)
            continue;
        field->SetNumericInput(0);
        field->SetMinimum(0);
        // The same upper bound that MotionFieldInteger accepts, so a number clamped to this range
        // always converts to an int.
        field->SetMaximum(0x7FFFFFFF);
        field->SetFormatFlags(controls::UI_HotTextNumber::kFormatClampToRange);
    }
}

// ---------------------------------------------------------------------------
// Path

PIMotionTweenPathController::PIMotionTweenPathController(PIMotionTweenPathSection* section)
    : PIMotionTweenControllerBase(section), m_x(section->xPos), m_y(section->yPos), m_width(section->width),
      m_height(section->height), m_lock(section->lockProportions)
{
    // Runs at construction, so it reaches only the fields that InitControls has found by then; the
    // section has to be initialized first.
    for (UI_HotTextNumber_Kesto* field : {m_x.get(), m_y.get(), m_width.get(), m_height.get()})
        if (field)
            field->SetNumericInput(2);
}

PIMotionTweenPathController::~PIMotionTweenPathController()
{
    // Covers destruction while still activated: the broadcaster must not keep a listener that no
    // longer exists.
    Listener<const kestopro::messaging::UniformScaleChangedMessage&>::StopListening();
}

void PIMotionTweenPathController::ConnectControls()
{
    const auto bind = [this](UI_HotTextNumber_Kesto* field,
                             void (PIMotionTweenPathController::*handler)(const UI_InteractiveControlChangedMessage&)) {
        if (field)
            field->NotifyWhenChangedInteractively(
                [this, handler](const UI_InteractiveControlChangedMessage& m) { (this->*handler)(m); });
    };
    bind(m_x.get(), &PIMotionTweenPathController::OnXPosChanged);
    bind(m_y.get(), &PIMotionTweenPathController::OnYPosChanged);
    bind(m_width.get(), &PIMotionTweenPathController::OnWidthChanged);
    bind(m_height.get(), &PIMotionTweenPathController::OnHeightChanged);
    if (m_lock)
        m_lock->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnLockProportionsChanged(); });
}

// Listens for changes of the shared lock setting only while active. OnLockProportionsChanged
// depends on this, as its result comes back through ListenToMessage.
void PIMotionTweenPathController::SetActivated(bool active)
{
    auto& broadcaster = kestopro::messaging::GetUniformScaleChangedMessageBroadcaster();
    if (active)
        Listener<const kestopro::messaging::UniformScaleChangedMessage&>::ListenTo(broadcaster);
    else
        Listener<const kestopro::messaging::UniformScaleChangedMessage&>::StopListeningTo(broadcaster);
}

void PIMotionTweenPathController::PutSettingsToUI()
{
    if (!m_model)
        return;
    const PIMotionTweenModel& model = *m_model;
    MotionShowNumber(m_x.get(), model.xPos, model.xPosMixed);
    MotionShowNumber(m_y.get(), model.yPos, model.yPosMixed);
    MotionShowNumber(m_width.get(), model.width, model.widthMixed);
    MotionShowNumber(m_height.get(), model.height, model.heightMixed);
    // Resizing needs a motion path and at least two frames. Position fields are not limited this
    // way.
    const bool sizable = model.hasMotionPath && model.spanDuration >= 2;
    // A side of length 0 cannot be scaled to another length. For a level straight path 100 wide
    // and 0 high, the width can be edited and the height is disabled.
    EnableCtrl(m_width.get(), sizable && model.width != 0);
    EnableCtrl(m_height.get(), sizable && model.height != 0);
    if (m_lock)
        m_lock->SetValue(model.lockProportions ? 1 : 0);
}

// Brings the model and the button in line with the shared lock setting, whoever changed it.
void PIMotionTweenPathController::ListenToMessage(const kestopro::messaging::UniformScaleChangedMessage&)
{
    if (!m_model)
        return;
    m_model->lockProportions = UniformScaleLocked();
    m_model->lockProportionsMixed = false;
    if (m_lock)
        m_lock->SetValue(m_model->lockProportions ? 1 : 0);
    const double h = GetNumberValue(m_height.get());
    // Locking fixes the ratio from the numbers now in the fields: 200 wide and 100 high gives 2.
    // With a height of 0 there is no ratio to take, so the previous one stays.
    if (m_model->lockProportions && h != 0) {
        m_model->aspectRatio = GetNumberValue(m_width.get()) / h;
        m_model->aspectRatioMixed = false;
    }
}

void PIMotionTweenPathController::OnLockProportionsChanged()
{
    if (!m_model)
        return;
    // Flips the shared setting from the model's flag and does not read the button. The model is
    // not changed here; the broadcast does that through ListenToMessage and also reaches other
    // listeners.
    SetUniformScaleLocked(!m_model->lockProportions);
    kestopro::messaging::GetUniformScaleChangedMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::UniformScaleChangedMessage{});
}

void PIMotionTweenPathController::OnXPosChanged(const UI_InteractiveControlChangedMessage& m) { OnPosChanged(m, true); }
void PIMotionTweenPathController::OnYPosChanged(const UI_InteractiveControlChangedMessage& m) { OnPosChanged(m, false); }
void PIMotionTweenPathController::OnWidthChanged(const UI_InteractiveControlChangedMessage& m) { OnSizeChanged(m, true); }
void PIMotionTweenPathController::OnHeightChanged(const UI_InteractiveControlChangedMessage& m)
{
    OnSizeChanged(m, false);
}

// Ends a change that EnterFieldChange let in. The m_inChange flag stays set while the message box
// is up and the field is restored, so messages from that field are ignored, and it is cleared
// last. Because m_changeStarted is not touched, the next valid value of the edit can still be the
// first one applied.
void PIMotionTweenPathController::Refuse(UI_HotTextNumber_Kesto* field, double restore)
{
    ShowMessageBox(LoadLocalizedText(kMotionInvalidRectKey));
    SetNumberValue(field, restore);
    m_inChange = false;
}

// Runs `store` to put the new values in the model, then has the model move or scale the spans'
// paths. Callers must have checked the model, the view and its page, which are used here without a
// test. Both edit flags are cleared at the end.
void PIMotionTweenPathController::ApplyChange(const TransactionDescriptor& descriptor,
                                              const std::function<void()>& store)
{
    CSketchView* view = m_model->GetSketchView();
    // Read once up front, because it selects the branch inside the transaction as well as the one
    // after it.
    const bool first = m_changeStarted;
    {
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        try {
            store();
            // The first change runs inside the transaction and saves the spans' undo state, so
            // undo returns to the paths as they were before the edit.
            if (first)
                m_model->ApplyPathChanges(true);
            block.EndTransaction();
        } catch (CException* e) {
            // CException is caught both by pointer and by reference, since it can be thrown either
            // way. After the abort, control goes on to the flag resets below.
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        } catch (...) {
            block.AbortTransaction(nullptr);
            // The rethrow skips the resets at the end of the method. If the flag stayed set,
            // EnterFieldChange would turn away each later change of these fields.
            m_inChange = false;
            throw;
        }
    }
    // A later change of the same edit is applied without undo state.
    if (!first)
        m_model->ApplyPathChanges(false);
    m_changeStarted = false;
    m_inChange = false;
}

// Gatekeeper for the four path fields. The begin phase only records the starting value and marks
// the edit as new. Continue and end phases return true with m_inChange set, and the caller must
// then clear it on each way out, directly or through Refuse or ApplyChange.
bool PIMotionTweenPathController::EnterFieldChange(const UI_InteractiveControlChangedMessage& message,
                                                   UI_HotTextNumber_Kesto* field, double& start)
{
    const int kind = message.GetChangeMessage();
    if (kind == UI_HotTextNumber_Kesto::kPhaseBegin) {
        start = GetNumberValue(field);
        m_changeStarted = true;
        return false;
    }
    // A continue or end message that arrives while another is being handled is dropped, so two
    // changes never interleave on the same model.
    if ((kind != UI_HotTextNumber_Kesto::kPhaseContinue && kind != UI_HotTextNumber_Kesto::kPhaseEnd) || m_inChange ||
        !field)
        return false;
    m_inChange = true;
    return true;
}

void PIMotionTweenPathController::OnPosChanged(const UI_InteractiveControlChangedMessage& message, bool isX)
{
    if (!m_model)
        return;
    UI_HotTextNumber_Kesto* field = isX ? m_x.get() : m_y.get();
    double& start = isX ? m_startX : m_startY;
    if (!EnterFieldChange(message, field, start))
        return;
    double& modelValue = isX ? m_model->xPos : m_model->yPos;
    bool& modelMixed = isX ? m_model->xPosMixed : m_model->yPosMixed;
    const double value = GetNumberValue(field);
    // Taken before the new value is stored, because modelValue is a reference into the model and
    // is overwritten in `store`.
    const double d = value - modelValue;
    field->UI_UpdateNow();
    // Nothing is applied at the starting value, so a click without a change opens no transaction.
    // Here m_changeStarted is left as it is.
    if (value == start) {
        m_inChange = false;
        return;
    }
    CSketchView* view = m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    // The limit applies to the distance moved, in twips. With pixels as ruler units, going from 10
    // to 12.5 is 2.5 units, or 50 twips.
    const double twips = view ? d * MotionTweenUnitFactor(view) : NAN;
    if (!view || !view->GetPage() || !MotionWithinLimit(twips)) {
        Refuse(field, modelValue);
        return;
    }
    TransactionDescriptor descriptor(kEditUndefined);
    // Only the first change of an edit is described as a move, with the shift on one axis: 50
    // twips in x gives {50, 0}. Later ones keep kEditUndefined.
    if (m_changeStarted) {
        const SCOORD moved = static_cast<SCOORD>(std::trunc(twips));
        descriptor.SetType(kEditMove);
        descriptor.SetArguments(1, isX ? SPOINT{moved, 0} : SPOINT{0, moved});
    }
    ApplyChange(descriptor, [&] {
        modelValue = value;
        modelMixed = false;
    });
}

void PIMotionTweenPathController::OnSizeChanged(const UI_InteractiveControlChangedMessage& message, bool isWidth)
{
    if (!m_model)
        return;
    UI_HotTextNumber_Kesto* field = isWidth ? m_width.get() : m_height.get();
    double& start = isWidth ? m_startWidth : m_startHeight;
    if (!EnterFieldChange(message, field, start))
        return;
    PIMotionTweenModel& model = *m_model;
    double& edited = isWidth ? model.width : model.height;
    const double value = GetNumberValue(field);
    // The scale factor is taken from the size before `store` overwrites it: 200 to 300 gives 1.5.
    // A size of 0 uses 1.0 to avoid the division.
    const double s = edited != 0 ? value / edited : 1.0;
    field->UI_UpdateNow();
    if (value == start) {
        m_inChange = false;
        return;
    }
    // The partner of a locked size: the width over the ratio, the height
    // times it.
    const double partner = isWidth ? value / model.aspectRatio : value * model.aspectRatio;
    // With a locked ratio of 2, a width of 300 asks for a height of 150, and a height of 50 for a
    // width of 100. A ratio of 0 makes the partner of a width infinite or NAN, which is refused
    // when locked and ignored when not.
    const bool valid = MotionWithinLimit(value) && (!model.lockProportions || MotionWithinLimit(partner));
    CSketchView* view = model.GetManager() ? model.GetSketchView() : nullptr;
    if (!view || !view->GetPage() || !valid) {
        Refuse(field, edited);
        return;
    }
    TransactionDescriptor descriptor(kEditUndefined);
    if (m_changeStarted) {
        descriptor.SetType(kEditScale);
        if (isWidth)
            descriptor.SetArguments(2, s, 1.0);
        else
            descriptor.SetArguments(2, 1.0, s);
    }
    ApplyChange(descriptor, [&] {
        // The edited side and, when locked, its partner are stored together, so ApplyPathChanges
        // sees a consistent pair.
        edited = value;
        (isWidth ? model.widthMixed : model.heightMixed) = false;
        if (model.lockProportions) {
            (isWidth ? model.height : model.width) = partner;
            (isWidth ? model.heightMixed : model.widthMixed) = false;
        }
    });
}

PIMotionTweenPathSection::~PIMotionTweenPathSection() = default;

void PIMotionTweenPathSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    xPos = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_XPOS");
    yPos = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_YPOS");
    width = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_WIDTH");
    height = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_HEIGHT");
    lockProportions = builder.GetTypedControlForID<UI_LockButton_Kesto>("UI_LOCK_PROPORTIONS");
}

// ---------------------------------------------------------------------------
// Options

PIMotionTweenOptionsController::PIMotionTweenOptionsController(PIMotionTweenOptionsSection* section)
    : PIMotionTweenControllerBase(section), m_sync(section->syncGraphicSymbols)
{
}

PIMotionTweenOptionsController::~PIMotionTweenOptionsController() = default;

void PIMotionTweenOptionsController::ConnectControls()
{
    if (m_sync)
        m_sync->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSyncGraphicSymbolsChanged(); });
}

void PIMotionTweenOptionsController::PutSettingsToUI()
{
    if (m_model)
        MotionShowCheck(m_sync.get(), m_model->syncGraphicSymbols, m_model->syncGraphicSymbolsMixed);
}

void PIMotionTweenOptionsController::OnSyncGraphicSymbolsChanged()
{
    if (!m_model)
        return;
    m_model->syncGraphicSymbols = MotionCheckOn(m_sync.get());
    m_model->syncGraphicSymbolsMixed = false;
    m_model->ApplyTweenSyncGraphicSymbolsChanges();
}

// Reads the preference each time and keeps no copy; with nothing stored the answer is off.
bool PIMotionTweenOptionsController::OnUpdateAlwaysShowMotionPaths()
{
    return kestoprocore::KSPreferences::GetProfileInt(kMotionSettings, kAlwaysShowMotionPaths, 0) != 0;
}

void PIMotionTweenOptionsController::OnAlwaysShowMotionPaths()
{
    const bool on = !OnUpdateAlwaysShowMotionPaths();
    // The new choice is stored before the view is asked to show its paths again. Without an active
    // view only the preference changes.
    kestoprocore::KSPreferences::WriteProfileInt(kMotionSettings, kAlwaysShowMotionPaths, on ? 1 : 0);
    kestopro::Application* app = kestopro::Application::Get();
    if (CSketchView* view = app ? app->GetActiveSketchView() : nullptr)
        ShowMotionPathsAgain(*view);
}

PIMotionTweenOptionsSection::~PIMotionTweenOptionsSection() = default;

void PIMotionTweenOptionsSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    syncGraphicSymbols = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_SYNCGRAPHICSYMBOLS");
}

} // namespace tarvel
