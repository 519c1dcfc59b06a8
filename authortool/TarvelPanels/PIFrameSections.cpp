/*
 * Connects the label, tween, sound and header controls shown for selected frames to one shared
 * PIFrameModel. InitControls fetches a section's controls, ConnectControls hooks their change
 * notices, and UpdateInspector copies the model into them and sets what is shown or enabled. An
 * edit runs the other way: a handler has the model read the frames again, stores the new value,
 * clears its mixed flag, names the property in pendingChange and calls Apply. The new value has to
 * be stored after that reread, which would otherwise replace it. Label edits go through the
 * model's own label methods instead, and the ease and envelope buttons open dialogs.
 */
#include "TarvelPanels/PIFrameSections.h"

#include <cmath>

#include "AppFramework/MediaDocument.h"
#include "SketchView/SketchView.h"
#include "Dialogs/CustomEaseIlskDialog.h"
#include "TarvelPanels/EditEnvelopeIlskDialog.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/Controls.h"
#include "orrin/Commands.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using namespace nubraui;
using controls::UI_ControlChangedMessage;

namespace {

void FrameShow(controls::UI_View* control, bool show) { PIPositionController::ShowCtrl(control, show); }
void FrameEnable(controls::UI_View* control, bool enable) { PIPositionController::EnableCtrl(control, enable); }

// Gives the chosen entry as an index, or -1 when nothing usable is chosen, which the handlers take
// as a reason to write nothing. With three entries a value of 2 gives 2, while 3, a negative value
// or NaN gives -1.
int FramePopupIndex(const controls::UI_Popup* popup)
{
    if (!popup)
        return -1;
    const double value = popup->GetValue();
    // The range is tested on the double, before the cast, because converting a NaN or an
    // out-of-range double to int is undefined.
    if (!std::isfinite(value) || value < 0 || value >= static_cast<double>(popup->GetItems().size()))
        return -1;
    return static_cast<int>(value);
}

// A mixed value selects no entry: -1 lies outside the range FramePopupIndex accepts, so it cannot
// be taken for a choice. For a plain value the unknown state is lifted before the index is set.
void FrameShowPopup(controls::UI_Popup* popup, int index, bool mixed)
{
    if (!popup)
        return;
    if (mixed) {
        popup->SetValue(-1);
        popup->SetValueUnknown();
        return;
    }
    popup->SetValueKnown();
    popup->SetValue(index);
}

// For a mixed value only the unknown state is set, and the number passed in is ignored.
void FrameShowNumber(UI_HotTextNumber_Kesto* field, double value, bool mixed)
{
    if (!field)
        return;
    if (mixed)
        field->SetValueUnknown();
    else
        field->SetNumber(value);
}

// Only 1 counts as on. The 2 that SetCheckValue writes for a mixed selection reads as off, and so
// does a missing box.
bool FrameCheckOn(const controls::UI_InteractiveControlView* box) { return box && box->GetValue() == 1; }

// The number a field holds, truncated; false when it is not finite.
bool FrameFieldInteger(const UI_HotTextNumber_Kesto* field, int& out)
{
    const double value = field ? field->GetNumber() : NAN;
    // The limit of 1e9 lies below the largest 32-bit int, 2147483647, so the cast below cannot
    // overflow. A missing field arrives here as NAN and fails the same test, leaving out
    // untouched. A value of -3.7 passes and becomes -3.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return false;
    out = static_cast<int>(std::trunc(value));
    return true;
}

void FrameRunCommand(const char16_t* name)
{
    const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
    // An id of 0 is treated as an unknown command, and without a current handler nothing runs.
    if (auto* handler = orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler(); id && handler)
        handler->CallCommandChain(id);
}

std::u16string FrameSectionText(const char* key) { return LoadLocalizedText(key); }

// An edit writes every value that is not mixed: the model first reads the
// frames again, so that a change made since the last refresh (an undo, a
// redo, a script) is not written back over.
void FrameModelReread(PIFrameModel* model)
{
    // A model without a manager is not read again; the edit then goes on with the values the model
    // already holds.
    if (model && model->GetManager())
        model->UpdateModel();
}

} // namespace

bool FrameSectionSupportsSelectionType(int type) { return type == 6 || type == 25; }

// Mixed takes precedence over on: the box gets 2 for mixed whatever on says, otherwise 1 or 0.
void SetCheckValue(controls::UI_InteractiveControlView* box, bool on, bool mixed)
{
    if (box)
        box->SetValue(mixed ? 2 : (on ? 1 : 0));
}

// ---------------------------------------------------------------------------
// Label

PIFrameLabelController::PIFrameLabelController(PIFrameLabelSection* section)
    : PISectionController(section, 0), m_type(section->typePopup), m_label(section->labelField)
{
}

PIFrameLabelController::~PIFrameLabelController() = default;

// Turns the text field's notices into the phases of LabelValueControlChanged: 0 starts an edit, 1
// follows the typing, 2 commits. The callbacks hold a plain pointer to this controller, which must
// be alive whenever a notice arrives.
void PIFrameLabelController::ConnectControls()
{
    if (m_type)
        m_type->NotifyWhenChanged([this](UI_ControlChangedMessage*) { TypeControlChanged(); });
    if (m_label)
        m_label->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            if (!m)
                return;
            if (m->kind == controls::kChangeEditing) {
                // Phase 0 sets m_editing, so it runs just once per edit: three editing notices
                // followed by a commit give the phases 0, 1, 1, 1, 2.
                if (!m_editing)
                    LabelValueControlChanged(0);
                LabelValueControlChanged(1);
            } else if (m->kind == controls::kChangeCommitted) {
                LabelValueControlChanged(2);
            } else if (m->kind == controls::kChangeCancelled) {
                // Given up: the field shows the frames' label again.
                m_editing = false;
                // m_editing has to be cleared before this call, because PutSettingsToUI leaves the
                // text alone during an edit.
                PutSettingsToUI();
                ShowHideItems();
            }
        });
}

void PIFrameLabelController::UpdateInspector()
{
    PutSettingsToUI();
    ShowHideItems();
}

void PIFrameLabelController::PutSettingsToUI()
{
    if (!m_model)
        return;
    FrameShowPopup(m_type.get(), m_model->labelType, m_model->labelTypeMixed);
    // A refresh can come while the user is typing. The text is then left as it is, along with the
    // start text the commit is compared with; only the type popup follows the model.
    if (m_label && !m_editing) {
        if (m_model->labelMixed) {
            m_label->SetText(u"");
            m_label->SetValueUnknown();
        } else {
            m_label->SetText(m_model->label.Str());
        }
        // Read back from the field instead of the model, so that the commit compares like with
        // like. For a mixed selection this is what the field reports in its unknown state, and
        // committing it untouched writes no label.
        m_textAtEditStart = m_label->GetText();
    }
}

void PIFrameLabelController::ShowHideItems()
{
    // The type popup needs a frame that has a label, while the text field needs only a frame,
    // since typing there is how a label is first given.
    CPicFrame* frame = m_model ? m_model->referenceFrame : nullptr;
    if (frame) {
        const bool labelled = frame->HasLabel();
        FrameEnable(m_type.get(), labelled);
        // An unlabelled frame is never a comment (not an undoable change).
        if (!labelled && frame->GetLabelType() == CPicFrame::kLabelComment)
            frame->SetLabel(CString(), CPicFrame::kLabelName);
    }
    FrameEnable(m_label.get(), frame != nullptr);
}

void PIFrameLabelController::TypeControlChanged()
{
    if (!m_model)
        return;
    const int index = FramePopupIndex(m_type.get());
    if (index < 0)
        return;
    FrameModelReread(m_model);
    m_model->OnChangeLabelMode(index);
    CSketchView* view = m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    CFrameSelectionList* list = view ? view->GetFrameSelectionList() : nullptr;
    CFrameSelection item;
    // The tracks are redrawn from the reference frame over the length of the first selection item:
    // frame 10 with a frameCount of 5 gives UpdateTracks(10, 15). GetItem is tested last, so item
    // is used only after it was filled.
    if (view && m_model->referenceFrame && list && list->GetItem(0, &item)) {
        const int first = m_model->referenceFrame->FrameNum();
        view->UpdateTracks(first, first + item.frameCount);
    }
}

// Phases 0 and 1 touch only the model and the popup, as a preview of the type; the model's label
// method is called in phase 2 alone, so a whole edit is handed over once and not per keystroke.
void PIFrameLabelController::LabelValueControlChanged(int phase)
{
    if (!m_model || !m_label)
        return;
    const std::u16string text = m_label->GetText();
    switch (phase) {
    case 0:
        m_editing = true;
        break;
    case 1:
        if (text.empty()) {
            FrameEnable(m_type.get(), false);
        } else if (text.starts_with(u"//")) {
            // A leading "//" selects type 1 while the user types. The popup stays disabled for a
            // bare "//", whose length is 2, and is enabled from the first character after it, as
            // in "//a".
            m_model->labelType = 1;
            FrameShowPopup(m_type.get(), 1, false);
            FrameEnable(m_type.get(), text.size() > 2);
        } else {
            // Removing the slashes takes type 1 back to 0, but a type of 2 is kept, since ordinary
            // text does not contradict it.
            if (m_model->labelType != 2)
                m_model->labelType = 0;
            FrameShowPopup(m_type.get(), m_model->labelType, false);
            FrameEnable(m_type.get(), true);
        }
        break;
    default:
        m_editing = false;
        // An unchanged text ends the edit without calling the model, so merely leaving the field
        // changes nothing. m_editing is cleared before this return, or later refreshes would go on
        // skipping the text.
        if (text == m_textAtEditStart)
            return;
        m_textAtEditStart = text;
        // The reread replaces the type that phase 1 put in the model, so the outcome of the typing
        // reaches OnLabelTextChange through the text alone.
        FrameModelReread(m_model);
        m_model->OnLabelTextChange(CString(text));
        break;
    }
}

PIFrameLabelSection::~PIFrameLabelSection() = default;

void PIFrameLabelSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    typePopup = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_TYPE");
    labelField = builder.GetTypedControlForID<controls::UI_TextEdit>("UI_LABEL_VALUE");
}

// ---------------------------------------------------------------------------
// Tween

PIFrameTweenController::PIFrameTweenController(PIFrameTweenSection* section)
    : PISectionController(section, 0), m_owner(section)
{
}

PIFrameTweenController::~PIFrameTweenController() = default;

void PIFrameTweenController::ConnectControls()
{
    PIFrameTweenSection& s = *m_owner;
    // Number fields report a change in several phases. Acting only on the last one makes a drag
    // through many values end in one write.
    const auto onEnd = [](UI_HotTextNumber_Kesto* field, auto handler) {
        if (field)
            field->NotifyWhenChangedInteractively([handler](const UI_InteractiveControlChangedMessage& m) {
                if (m.GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseEnd)
                    handler();
            });
    };
    onEnd(s.ease.get(), [this] { EaseControlChanged(); });
    onEnd(s.rotationCount.get(), [this] { RotateValueControlChanged(); });
    const auto on = [](controls::UI_InteractiveControlView* control, auto handler) {
        if (control)
            control->NotifyWhenChanged([handler](UI_ControlChangedMessage*) { handler(); });
    };
    on(s.editEase.get(), [this] { EditEaseControlChanged(); });
    on(s.scale.get(), [this] { ScaleControlChanged(); });
    on(s.blend.get(), [this] { BlendControlChanged(); });
    on(s.rotate.get(), [this] { RotateControlChanged(); });
    on(s.snap.get(), [this] { SnapControlChanged(); });
    on(s.orientToPath.get(), [this] { OrientControlChanged(); });
    on(s.sync.get(), [this] { SyncControlChanged(); });
    on(s.warning.get(), [this] { WarningControlChanged(); });
}

void PIFrameTweenController::UpdateInspector()
{
    PutSettingsToUI();
    ShowForInterpolate();
    ShowForRotation();
}

void PIFrameTweenController::EaseControlChanged()
{
    int value = 0;
    if (!m_model || !FrameFieldInteger(m_owner->ease.get(), value))
        return;
    FrameModelReread(m_model);
    // The stored acceleration is a signed byte of -100 to 100.
    value = std::clamp(value, -100, 100);
    m_model->ease = value;
    // Acceleration is the ease with its sign turned, and the two must be kept in step: a typed 150
    // is clamped to 100 and gives an acceleration of -100.
    m_model->acceleration = -value;
    // A value still flagged as mixed would be left out of the write, so the flag is cleared before
    // Apply. The other tween handlers that call Apply do the same for their own value.
    m_model->easeMixed = false;
    m_model->pendingChange = kFramePropTweenEasing;
    m_model->Apply();
    UpdateEasingDirectionLabel();
}

void PIFrameTweenController::RotateValueControlChanged()
{
    int value = 0;
    if (!m_model || !FrameFieldInteger(m_owner->rotationCount.get(), value))
        return;
    FrameModelReread(m_model);
    // The bounds are the range of an unsigned 16-bit count: 70000 becomes 65535 and -2 becomes 0.
    m_model->rotationCount = std::clamp(value, 0, 0xFFFF);
    m_model->rotationCountMixed = false;
    m_model->pendingChange = kFramePropRotateTimes;
    m_model->Apply();
}

void PIFrameTweenController::EditEaseControlChanged()
{
    // The frame is found again among the selected ones: a frame removed since
    // the last refresh opens nothing.
    CPicFrame* frame = m_model ? m_model->FindReferenceFrame() : nullptr;
    if (!frame)
        return;
    // The dialog receives the frame itself and no Apply follows here, unlike the envelope dialog
    // of the sound section, which receives the model and has its result applied by the caller.
    dialogs::DoCustomEaseIlskDialog(frame, m_model->easeMixed);
}

void PIFrameTweenController::ScaleControlChanged()
{
    if (!m_model)
        return;
    FrameModelReread(m_model);
    m_model->scale = FrameCheckOn(m_owner->scale.get());
    m_model->scaleMixed = false;
    m_model->pendingChange = kFramePropScale;
    m_model->Apply();
}

void PIFrameTweenController::BlendControlChanged()
{
    const int index = FramePopupIndex(m_owner->blend.get());
    if (!m_model || index < 0)
        return;
    FrameModelReread(m_model);
    m_model->blend = index;
    m_model->blendMixed = false;
    m_model->pendingChange = kFramePropBlend;
    m_model->Apply();
}

void PIFrameTweenController::RotateControlChanged()
{
    const int index = FramePopupIndex(m_owner->rotate.get());
    if (!m_model || index < 0)
        return;
    FrameModelReread(m_model);
    m_model->rotationKind = index;
    // Kinds above 1 turn by a count, so they start with at least one turn: choosing kind 2 with a
    // count of 0 gives 1, while a count of 3 stays. The count's own mixed flag is not cleared, so
    // frames with differing counts are not made equal by a change of kind.
    if (index > 1 && m_model->rotationCount == 0)
        m_model->rotationCount = 1;
    m_model->rotationKindMixed = false;
    m_model->pendingChange = kFramePropRotate;
    m_model->Apply();
}

void PIFrameTweenController::SnapControlChanged()
{
    if (!m_model)
        return;
    FrameModelReread(m_model);
    m_model->snap = FrameCheckOn(m_owner->snap.get());
    m_model->snapMixed = false;
    m_model->pendingChange = kFramePropSnap;
    m_model->Apply();
}

void PIFrameTweenController::OrientControlChanged()
{
    if (!m_model)
        return;
    FrameModelReread(m_model);
    m_model->orientToPath = FrameCheckOn(m_owner->orientToPath.get());
    m_model->orientMixed = false;
    m_model->pendingChange = kFramePropOrientToPath;
    m_model->Apply();
}

// This is the tween's sync flag; the sound's syncMode is a separate value with its own property
// id, set in SoundSyncControlChanged.
void PIFrameTweenController::SyncControlChanged()
{
    if (!m_model)
        return;
    FrameModelReread(m_model);
    m_model->sync = FrameCheckOn(m_owner->sync.get());
    m_model->syncMixed = false;
    m_model->pendingChange = kFramePropSync;
    m_model->Apply();
}

void PIFrameTweenController::WarningControlChanged()
{
    if (m_model)
        m_model->OnWarnClick();
}

void PIFrameTweenController::PutSettingsToUI()
{
    if (!m_model)
        return;
    PIFrameTweenSection& s = *m_owner;
    UpdateEasingDirectionLabel();
    FrameShowPopup(s.blend.get(), m_model->blend, m_model->blendMixed);
    SetCheckValue(s.scale.get(), m_model->scale, m_model->scaleMixed);
    FrameShowNumber(s.ease.get(), m_model->ease, m_model->easeMixed);
    FrameShowPopup(s.rotate.get(), m_model->rotationKind, m_model->rotationKindMixed);
    FrameShowNumber(s.rotationCount.get(), m_model->rotationCount, m_model->rotationCountMixed);
    SetCheckValue(s.snap.get(), m_model->snap, m_model->snapMixed);
    SetCheckValue(s.orientToPath.get(), m_model->orientToPath, m_model->orientMixed);
    SetCheckValue(s.sync.get(), m_model->sync, m_model->syncMixed);
}

// A positive ease is labelled out and a negative one in: 40 gives "out", -40 gives "in". For 0 or
// a mixed ease the text is empty. It also runs after an ease edit, because the sign may have
// changed.
void PIFrameTweenController::UpdateEasingDirectionLabel()
{
    if (!m_model || !m_owner->inOutLabel)
        return;
    std::u16string text;
    if (!m_model->easeMixed) {
        if (m_model->ease > 0)
            text = FrameSectionText("$$$/IDS_FRAME_PROPS_OUT=out");
        else if (m_model->ease < 0)
            text = FrameSectionText("$$$/IDS_FRAME_PROPS_IN=in");
    }
    // The text is set only when it differs, which spares the label a needless update on each
    // refresh.
    if (m_owner->inOutLabel->GetText() != text)
        m_owner->inOutLabel->SetText(text);
}

void PIFrameTweenController::ShowForInterpolate()
{
    if (!m_model)
        return;
    PIFrameTweenSection& s = *m_owner;
    // Mixed tween types become -1, which matches no case below, so all the controls listed here
    // are hidden. Type 1 shows the scale, rotation, path, snap, sync and ease editing controls,
    // type 2 the blend, and both show the ease with its labels.
    const int t = m_model->tweenTypeMixed ? -1 : m_model->tweenType;
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from controls of different classes.
    for (controls::UI_View* control :
         {static_cast<controls::UI_View*>(s.scale.get()), static_cast<controls::UI_View*>(s.rotateLabel.get()),
          static_cast<controls::UI_View*>(s.rotate.get()), static_cast<controls::UI_View*>(s.rotationCount.get()),
          static_cast<controls::UI_View*>(s.rotateTimesLabel.get()),
          static_cast<controls::UI_View*>(s.orientToPath.get()), static_cast<controls::UI_View*>(s.snap.get()),
          static_cast<controls::UI_View*>(s.sync.get()), static_cast<controls::UI_View*>(s.editEase.get())})
        FrameShow(control, t == 1);
    FrameShow(s.blendLabel.get(), t == 2);
    FrameShow(s.blend.get(), t == 2);
    for (controls::UI_View* control :
         {static_cast<controls::UI_View*>(s.ease.get()), static_cast<controls::UI_View*>(s.easeLabel.get()),
          static_cast<controls::UI_View*>(s.inOutLabel.get())})
        FrameShow(control, t == 1 || t == 2);
    // The warning is decided apart from t: it goes by the model's tweenType even when the types
    // are mixed.
    WarnIfNecessary();
}

void PIFrameTweenController::ShowForRotation()
{
    if (!m_model)
        return;
    // With mixed kinds the count stays enabled, since some of the frames may use it. Otherwise
    // kinds 0 and 1 take no count: kind 1 with a count of 3 sets the model's count to 0 and
    // disables the field and its label. The frames are not written here.
    const bool r = m_model->rotationKindMixed || m_model->rotationKind > 1;
    if (!r)
        m_model->rotationCount = 0;
    FrameEnable(m_owner->rotateTimesLabel.get(), r);
    FrameEnable(m_owner->rotationCount.get(), r);
}

void PIFrameTweenController::WarnIfNecessary()
{
    if (!m_model)
        return;
    const int t = m_model->tweenType;
    // Each tween type is checked against its own flag, so a selection that cannot be motion
    // tweened raises no warning while its type is 2. Type 0 never warns.
    FrameShow(m_owner->warning.get(), (t == 1 && !m_model->motionTweenable) || (t == 2 && !m_model->shapeTweenable));
}

PIFrameTweenSection::~PIFrameTweenSection() = default;

void PIFrameTweenSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls)
{
    // The ease field, the rotation count and the ease edit button are set up further down in this
    // method, so the layout has to define them under these ids.
    ease = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_EASE");
    rotationCount = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_ROTATION_COUNT");
    editEase = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_EDIT_EASE");
    inOutLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_IN_OUT_LABEL");
    scale = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_SCALE");
    easeLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_EASE_LABEL");
    blendLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_BLEND_LABEL");
    rotateLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_ROTATE_LABEL");
    rotateTimesLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_ROTATE_TIMES_LABEL");
    blend = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_BLEND");
    rotate = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_ROTATE");
    snap = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_SNAP");
    orientToPath = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_ORIENT_TO_PATH");
    sync = builder.GetTypedControlForID<UI_Checkbox_Kesto>("UI_SYNC");
    warning = InitPictureButton(builder, controls, "UI_TWEEN_WARNING");
    editEase->SetPictureButtonImage("Edit", kestopro::kIconSm);
    // InitPictureButton hands back a more general button type, so the image is set only when the
    // object really is a Kesto picture button.
    if (auto* kesto = dynamic_cast<UI_PictureButton_Kesto*>(warning.get()))
        kesto->SetPictureButtonImage("Warning", kestopro::kIconSm);
    // The ease fits the stored signed byte; a tween turns at most 65535 times.
    ease->SetNumericInput(0);
    ease->SetMinimum(-100);
    ease->SetMaximum(100);
    // The field keeps its number in range, and EaseControlChanged clamps again, so the model's
    // range does not depend on this flag. The rotation count is handled the same way.
    ease->SetFormatFlags(controls::UI_HotTextNumber::kFormatClampToRange);
    rotationCount->SetNumericInput(0);
    rotationCount->SetMinimum(0);
    rotationCount->SetMaximum(0xFFFF);
    rotationCount->SetFormatFlags(controls::UI_HotTextNumber::kFormatClampToRange);
}

// ---------------------------------------------------------------------------
// Sound

PIFrameSoundController::PIFrameSoundController(PIFrameSoundSection* section)
    : PISectionController(section, 0), m_owner(section)
{
}

PIFrameSoundController::~PIFrameSoundController() = default;

// Turns a typed number into a finite loop count from 1 to 32766, keeping 32767 free for looping
// for ever: 2.9 gives 2, 0 gives 1 and 40000 gives 32766. For NaN or infinity it returns false and
// leaves count as it was.
bool PIFrameSoundController::TypedLoopCount(double value, int& count)
{
    if (!std::isfinite(value))
        return false;
    // Clamping comes before the cast, so even a huge double fits the int.
    count = static_cast<int>(std::clamp(std::trunc(value), 1.0, static_cast<double>(PIFrameModel::kLoopForever - 1)));
    return true;
}

void PIFrameSoundController::ConnectControls()
{
    PIFrameSoundSection& s = *m_owner;
    const auto on = [](controls::UI_InteractiveControlView* control, auto handler) {
        if (control)
            control->NotifyWhenChanged([handler](UI_ControlChangedMessage*) { handler(); });
    };
    on(s.soundName.get(), [this] { SoundNameControlChanged(); });
    // A popup's choice is the commit of its interactive change.
    on(s.effect.get(), [this] { EffectControlChanged(2); });
    on(s.soundSync.get(), [this] { SoundSyncControlChanged(); });
    on(s.soundLoop.get(), [this] { SoundLoopControlChanged(); });
    on(s.editEffect.get(), [this] { EditEffectControlChanged(); });
    // As with the tween numbers, only the end of an interactive change is written.
    if (s.loopCount)
        s.loopCount->NotifyWhenChangedInteractively([this](const UI_InteractiveControlChangedMessage& m) {
            if (m.GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseEnd)
                LoopCountControlChanged();
        });
}

void PIFrameSoundController::UpdateInspector()
{
    GetSettingsFromSelection();
    ShowHideItems();
}

// Rebuilds the name popup from the document's media on each refresh, so that sounds added, renamed
// or removed since the last one are reflected, and then fills the other sound controls.
void PIFrameSoundController::GetSettingsFromSelection()
{
    controls::UI_Popup* popup = m_owner->soundName.get();
    if (!popup || !m_model)
        return;
    popup->RemoveAllItems();
    popup->AddItem(FrameSectionText("$$$/IDS_NOSOUND=None"));
    CSketchDoc* document = m_model->GetManager() ? m_model->GetDocument() : nullptr;
    int selected = 0;
    // Counts only the sounds put in the popup, so it equals the index of the latest entry, with
    // None at 0. For sound A, a sound in the trash folder and sound C, the entries are None 0, A 1
    // and C 2. If no label matches the model's sound name, selected stays 0 and None is shown.
    int added = 0;
    for (CMediaElem* item = document ? MediaDocument::GetFirstMedia(document) : nullptr; item;
         item = item->nextMedia) {
        if (!item->IsMediaSound() || item->GetParentID() == kTrashFolderID)
            continue;
        popup->AddItem(item->GetLabel().Str());
        ++added;
        if (item->GetLabel().Str() == m_model->soundName.Str())
            selected = added;
    }
    // With no sounds to list, even a mixed selection shows None, the only entry there is.
    if (m_model->soundMixed && added > 0) {
        popup->SetValue(-1);
        popup->SetValueUnknown();
    } else {
        popup->SetValueKnown();
        popup->SetValue(selected);
    }
    PutSettingsToUI();
}

void PIFrameSoundController::PutSettingsToUI()
{
    if (!m_model)
        return;
    PIFrameSoundSection& s = *m_owner;
    FrameShowPopup(s.effect.get(), m_model->effect, m_model->effectMixed);
    FrameShowPopup(s.soundSync.get(), m_model->syncMode, m_model->syncModeMixed);
    // The model keeps no mixed flag for the loop mode, so the popup shows the model's value even
    // when the loop counts are mixed.
    FrameShowPopup(s.soundLoop.get(), m_model->loopMode, false);
    FrameShowNumber(s.loopCount.get(), m_model->loopCount, m_model->loopCountMixed);
    if (s.soundInfo) {
        // The details describe a single sound, so they are blank when the frames' sounds differ.
        const std::u16string info = m_model->soundMixed ? std::u16string() : m_model->soundInfo.Str();
        if (s.soundInfo->GetText() != info)
            s.soundInfo->SetText(info);
    }
}

void PIFrameSoundController::ShowHideItems()
{
    if (!m_model)
        return;
    PIFrameSoundSection& s = *m_owner;
    CPicFrame* frame = m_model->referenceFrame;
    const bool hasSound = frame && frame->GetSound();
    // Looping for ever is recognised by the count itself, not by loopMode; a count of 32767 hides
    // the field and its label, so that number is not shown as a repeat count.
    const bool counted = m_model->loopCount != PIFrameModel::kLoopForever;
    FrameShow(s.loopCount.get(), counted);
    FrameShow(s.repeatTimesLabel.get(), counted);
    // Editing the envelope needs one sound common to the selection. The effect, sync and loop
    // controls below need only a sound on the reference frame and stay enabled for mixed sounds.
    FrameEnable(s.editEffect.get(), hasSound && !m_model->soundMixed);
    FrameEnable(s.soundName.get(), frame != nullptr);
    for (controls::UI_View* control :
         {static_cast<controls::UI_View*>(s.effect.get()), static_cast<controls::UI_View*>(s.loopCount.get()),
          static_cast<controls::UI_View*>(s.soundSync.get()), static_cast<controls::UI_View*>(s.soundLoop.get())})
        FrameEnable(control, hasSound);
}

void PIFrameSoundController::SoundNameControlChanged()
{
    controls::UI_Popup* popup = m_owner->soundName.get();
    const int index = FramePopupIndex(popup);
    if (!m_model || index < 0)
        return;
    FrameModelReread(m_model);
    m_model->soundName = CString(popup->GetItems()[static_cast<size_t>(index)]);
    m_model->soundMixed = false;
    CSketchDoc* document = m_model->GetManager() ? m_model->GetDocument() : nullptr;
    // A name that matches no sound in the document means the frames get no sound, so the loop
    // count, loop mode and effect go back to 1, 0 and 0 instead of keeping the previous sound's
    // values.
    if (!CMediaSound::FindSound(document, m_model->soundName.Str().c_str())) {
        m_model->loopCount = 1;
        m_model->loopMode = 0;
        m_model->effect = 0;
    }
    m_model->pendingChange = kFramePropSoundName;
    m_model->Apply();
}

void PIFrameSoundController::EffectControlChanged(int phase)
{
    if (!m_model || phase != 2)
        return;
    const int index = FramePopupIndex(m_owner->effect.get());
    if (index < 0)
        return;
    FrameModelReread(m_model);
    // The old effect is saved after the reread, so backing out restores what the frames hold now,
    // not what the panel last showed.
    const int oldEffect = m_model->effect;
    const bool oldMixed = m_model->effectMixed;
    m_model->effectMixed = false;
    m_model->effect = index;
    // Entry 7 is written only after the envelope dialog returns 1. If effect 2 was set and the
    // dialog returns anything else, model and popup go back to 2 and nothing is applied. The
    // reference frame is looked up first, so the dialog does not open for a frame that is no
    // longer selected.
    if (index == 7 && (!m_model->FindReferenceFrame() || dialogs::DoEditEnvelopeIlskDialog(m_model) != 1)) {
        m_model->effect = oldEffect;
        m_model->effectMixed = oldMixed;
        FrameShowPopup(m_owner->effect.get(), oldEffect, oldMixed);
        return;
    }
    m_model->pendingChange = kFramePropSoundEffect;
    m_model->Apply();
}

void PIFrameSoundController::SoundSyncControlChanged()
{
    const int index = FramePopupIndex(m_owner->soundSync.get());
    if (!m_model || index < 0)
        return;
    FrameModelReread(m_model);
    m_model->syncMode = index;
    m_model->syncModeMixed = false;
    m_model->pendingChange = kFramePropSoundSync;
    m_model->Apply();
    // Only choices 0 and 3 are stored in the preferences; any other choice leaves the stored value
    // as it was.
    if (index == 0 || index == 3)
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"SoundSync", index);
}

void PIFrameSoundController::SoundLoopControlChanged()
{
    const int index = FramePopupIndex(m_owner->soundLoop.get());
    if (!m_model || index < 0)
        return;
    FrameModelReread(m_model);
    m_model->loopMode = index;
    // Choosing a loop mode also settles the count, so the count's mixed flag is cleared and one
    // count goes to the whole selection.
    m_model->loopCountMixed = false;
    // Mode 1 stores 32767 as the count. Leaving it must replace that number, or the sound would
    // still count as looping for ever: 32767 becomes 1, while an ordinary count such as 5 is kept.
    if (index == 1)
        m_model->loopCount = PIFrameModel::kLoopForever;
    else if (m_model->loopCount == PIFrameModel::kLoopForever)
        m_model->loopCount = 1;
    m_model->pendingChange = kFramePropSoundLoopMode;
    m_model->Apply();
}

void PIFrameSoundController::LoopCountControlChanged()
{
    int count = 0;
    if (!m_model || !m_owner->loopCount)
        return;
    // The number is checked before the reread, so a rejected entry changes neither the model nor
    // the frames.
    if (!TypedLoopCount(m_owner->loopCount->GetNumber(), count)) {
        // Not a number: the field shows the count it had.
        FrameShowNumber(m_owner->loopCount.get(), m_model->loopCount, m_model->loopCountMixed);
        return;
    }
    FrameModelReread(m_model);
    m_model->loopCount = count;
    m_model->loopCountMixed = false;
    m_model->pendingChange = kFramePropSoundLoop;
    m_model->Apply();
}

void PIFrameSoundController::EditEffectControlChanged()
{
    // The tests run from left to right, so the dialog opens only with a model whose reference
    // frame is still selected, and only a result of 1 is applied.
    if (m_model && m_model->FindReferenceFrame() && dialogs::DoEditEnvelopeIlskDialog(m_model) == 1) {
        m_model->pendingChange = kFramePropSoundEffect;
        m_model->Apply();
    }
    // Runs whatever the dialog returned, so the controls match the model again in either case.
    PutSettingsToUI();
}

PIFrameSoundSection::~PIFrameSoundSection() = default;

void PIFrameSoundSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    soundInfo = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SOUND_INFO");
    soundName = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_SOUND_NAME");
    effect = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_EFFECT");
    soundSync = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_SOUND_SYNC");
    soundLoop = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_SOUND_LOOP");
    loopCount = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_LOOP_COUNT");
    editEffect = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_EDIT_EFFECT");
    repeatTimesLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_REPEAT_TIMES_LABEL");
    editEffect->SetPictureButtonImage("Edit", kestopro::kIconSm);
    // 32767 stands for looping for ever.
    loopCount->SetNumericInput(0);
    // These limits match TypedLoopCount, which applies them again when the number is read.
    loopCount->SetMinimum(1);
    loopCount->SetMaximum(PIFrameModel::kLoopForever - 1);
    loopCount->SetFormatFlags(controls::UI_HotTextNumber::kFormatClampToRange);
}

// ---------------------------------------------------------------------------
// Header

PIFrameHeaderController::PIFrameHeaderController(PIFrameHeaderSection* section)
    : PISectionController(section, 0), m_script(section->scriptButton)
{
    using namespace ksadocmodel::messaging;
    // The script button has to follow actions being added or removed while the selection stays the
    // same, when no inspector refresh need occur. The calls name the base class because there is
    // one Listener base per message type, and a bare ListenTo would be ambiguous.
    orrin::messaging::Listener<const NonEmptyActionContainerAddedMessage&>::ListenTo(
        GetNonEmptyActionContainerAddedMessageBroadcaster());
    orrin::messaging::Listener<const NonEmptyActionContainerRemovedMessage&>::ListenTo(
        GetNonEmptyActionContainerRemovedMessageBroadcaster());
}

PIFrameHeaderController::~PIFrameHeaderController() = default;

void PIFrameHeaderController::ConnectControls()
{
    if (m_script)
        m_script->NotifyWhenChanged([this](UI_ControlChangedMessage*) { LaunchASControlChanged(); });
}

void PIFrameHeaderController::UpdateInspector()
{
    if (m_model)
        m_model->CalcMixedStates();
    UpdateASControl();
}

void PIFrameHeaderController::ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerAddedMessage&)
{
    UpdateASControl();
}

void PIFrameHeaderController::ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage&)
{
    UpdateASControl();
}

void PIFrameHeaderController::LaunchASControlChanged() { FrameRunCommand(u"Window.Actions"); }

// Called from refreshes and from both action messages, so it cannot count on a model being there:
// without one the button is hidden.
void PIFrameHeaderController::UpdateASControl()
{
    if (!m_script)
        return;
    if (!m_model) {
        FrameShow(m_script.get(), false);
        return;
    }
    m_model->CalcMixedStates();
    FrameShow(m_script.get(), true);
    CPicFrame* frame = m_model->referenceFrame;
    // No reference frame and a frame without actions both give the empty icon; the null test has
    // to come first, since Actions is called on the frame.
    m_script->SetPictureButtonImage(frame && frame->Actions().HasActions() ? "ActionItem" : "ActionItemEmpty",
                                    kestopro::kIconMd);
}

PIFrameHeaderSection::~PIFrameHeaderSection() = default;

void PIFrameHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    // The proxy button only displays the frame icon; ConnectControls attaches a handler to the
    // script button alone.
    proxyButton = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_PROXY");
    scriptButton = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_ACTIONSCRIPT");
    proxyButton->SetPictureButtonImage("Frame", kestopro::kIconMd);
}

} // namespace tarvel
