/*
 * Edits the sound settings of the selected timeline frames: envelope, effect, in and out points
 * and zoom. The model takes a reference frame and starting values from the frame model, and builds
 * one working SndEnvelopeModel that the editor control, the effect popup and playback share. Popup
 * and envelope are kept in step in both directions. No frame is written until OK, when
 * ApplyChanges puts the working settings on the selected frames that have a sound, inside one undo
 * step. OK and Cancel both stop the sounds.
 */
#include "TarvelPanels/EditEnvelopeIlskDialog.h"

#include <algorithm>

#include "Dialogs/CustomControlAdapters.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Utility/JSPropertyNames.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "Sound/SndEnvelopeModel.h"
#include "TarvelPanels/PIFrameModel.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "playerengine/AuthorSound.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"

namespace tarvel::model {

namespace {

// Initialize reads and ApplyChanges writes the ruler choice under this same section and key.
constexpr const char16_t* kPrefSection = u"Settings";
constexpr const char16_t* kPrefFrameDisplay = u"Sound Edit Frame Display";
// The size the envelope editor is laid out at, for a control not sized yet.
constexpr float kEditorWidth = 600;
constexpr float kEditorHeight = 330;

} // namespace

// Empties the whole author sound mix, so sounds started elsewhere in it stop as well. Without a
// mix there is nothing to do.
void StopAllSoundsForDialog()
{
    if (CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix())
        mix->RemoveAll();
}

EditEnvelopeIlskDialogModel::EditEnvelopeIlskDialogModel(PIFrameModel* model, CSketchView* view)
    : DialogModel(nullptr, view), frameModel(model)
{
    Initialize();
}

EditEnvelopeIlskDialogModel::~EditEnvelopeIlskDialogModel() = default;

// The ruler choice is read before the check, so it is set even without a frame model; the frame,
// document and effect then keep their initial values.
void EditEnvelopeIlskDialogModel::Initialize()
{
    frameDisplay = kestoprocore::KSPreferences::GetProfileInt(kPrefSection, kPrefFrameDisplay, 0) != 0;
    if (!frameModel)
        return;
    picFrame = frameModel->FindReferenceFrame();
    // The document is asked for only when the frame model has a manager.
    sketchDoc = frameModel->GetManager() ? frameModel->GetDocument() : nullptr;
    effectIndex = frameModel->effect;
    loopCount = frameModel->loopCount;
}

// Builds a fresh working model from the reference frame, replacing any earlier one; an editor that
// was given the old pointer must be given the new one, as SetupControls does.
void EditEnvelopeIlskDialogModel::MakeEnvelopeModel(float width, float height)
{
    // One unusable side replaces both: 500 by 0 becomes 600 by 330, not 500 by 330.
    if (width <= 0 || height <= 0) {
        width = kEditorWidth;
        height = kEditorHeight;
    }
    envelopeModel = std::make_unique<SndEnvelopeModel>(::RectT<float>{0, 0, width, height});
    envelopeModel->Init(picFrame, sketchDoc, loopCount, frameDisplay ? 1 : 0);
    // A frame whose envelope is empty plays at full volume: one full point
    // at the in point.
    if (envelopeModel->pointCount == 0 && envelopeModel->sound)
        envelopeModel->SetEnvelope(SoundEnvelope{});
}

bool EditEnvelopeIlskDialogModel::ValidateAndApply()
{
    // Stops playback before anything is written, so a failed OK also leaves the dialog silent.
    StopAllSoundsForDialog();
    return ApplyChanges();
}

// Returns false only when an exception rolled the step back. Without a page or a working model no
// frame is touched, yet the ruler choice and the frame model's effect are still stored and the
// result is true.
bool EditEnvelopeIlskDialogModel::ApplyChanges()
{
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (page && envelopeModel) {
        TransactionDescriptor descriptor(PIFrameModel::kEditFramePropertyText);
        CString name;
        // The step gets its arguments only when the property has a name; otherwise it goes in
        // without them.
        if (frame_getPropertyName(kFramePropSoundEffect, name))
            descriptor.SetArguments(2, name, FrameValueName(kFramePropSoundEffect, effectIndex));
        TransactionBlock block(page);
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        try {
            // Must run before PutSettingsToSelection: afterwards a reference frame in the
            // selection would already hold the new values and compare as unchanged.
            CalcDirty();
            if (isDirty && picFrame)
                picFrame->SaveUndo();
            PutSettingsToSelection();
            block.EndTransaction();
        } catch (CException* e) {
            // The step is rolled back and the dialog stays open.
            block.AbortTransaction(e);
            return false;
        } catch (CException& e) {
            block.AbortTransaction(&e);
            return false;
        }
    }
    // The ruler choice is kept only once the settings are written: a failed
    // OK followed by Cancel keeps the stored one.
    kestoprocore::KSPreferences::WriteProfileInt(kPrefSection, kPrefFrameDisplay, frameDisplay ? 1 : 0);
    // Done after the step has ended, so a rolled-back OK leaves the inspector's effect as it was.
    if (frameModel)
        frameModel->effect = effectIndex;
    return true;
}

// Only ever raises isDirty. A flag already set by OnEnvelopeChange survives, which matters because
// the envelope's own points are not compared here.
void EditEnvelopeIlskDialogModel::CalcDirty()
{
    if (!picFrame || !envelopeModel)
        return;
    // In and out points are compared only when the frame has a sound; zoom and effect are compared
    // regardless.
    if (picFrame->GetSound() && (picFrame->GetSoundInPoint44() != envelopeModel->GetSoundIn() ||
                                 picFrame->GetSoundOutPoint44() != envelopeModel->GetTrueSoundOut()))
        isDirty = true;
    if (picFrame->GetSoundZoomLevel() != envelopeModel->GetZoomLevel())
        isDirty = true;
    if (picFrame->GetSoundEffect() != effectIndex)
        isDirty = true;
}

// The reference frame must exist, but the targets come from the view's selection.
void EditEnvelopeIlskDialogModel::PutSettingsToSelection()
{
    if (!picFrame || !m_view)
        return;
    ForEachSelectedFrame(m_view, [&](CPicFrame* frame) { PutSettingsToFrame(frame); });
}

// Frames of the selection without a sound are passed over unchanged.
void EditEnvelopeIlskDialogModel::PutSettingsToFrame(CPicFrame* frame)
{
    if (!frame || !frame->HasSound() || !envelopeModel)
        return;
    SoundEnvelope envelope;
    envelopeModel->GetEnvelopeFromEffect(effectIndex, &envelope);
    // Setting the envelope records the frame's state for undo before it
    // writes, so Undo takes every frame of the range back.
    frame->SetSoundEnvelope(envelope);
    frame->SetSoundZoomLevel(envelopeModel->GetZoomLevel());
    frame->SetSoundEffect(effectIndex);
    int in = envelopeModel->GetSoundIn();
    int out = envelopeModel->GetTrueSoundOut();
    // A negative point or an out point before the in point selects the whole sound: in 5000 with
    // out 2000 is stored as 0 and kToEnd.
    if (in >= 0 && out >= 0 && out >= in) {
        // The points were chosen on one sound; another sound of the range
        // keeps them within its own length.
        if (const CMediaSound* item = frame->GetSound()) {
            // With in 1000, out 88200 and a length of 44100, the frame gets 1000 and 44100.
            // Comparing in 64 bits avoids narrowing a long duration, and the smaller value always
            // fits back into an int.
            const int64_t length = static_cast<int64_t>(item->sound.GetDuration44());
            in = static_cast<int>(std::min<int64_t>(in, length));
            out = static_cast<int>(std::min<int64_t>(out, length));
        }
        frame->SetSoundInPoint44(in);
        frame->SetSoundOutPoint44(out);
    } else {
        frame->SetSoundInPoint44(0);
        frame->SetSoundOutPoint44(SndEnvelopeModel::kToEnd);
    }
}

// Plays the working envelope and points rather than the frame's stored ones, so edits can be heard
// before OK. Earlier sounds are removed first, even when the checks below then find nothing to
// play.
void EditEnvelopeIlskDialogModel::PlaySound()
{
    StopAllSoundsForDialog();
    CMediaSound* item = picFrame ? picFrame->GetSound() : nullptr;
    CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix();
    if (!item || !item->Loaded() || !envelopeModel || !mix)
        return;
    auto* channel = new CAuthorSoundChannel;
    // This reference keeps the channel alive while it is filled and handed over; after the Release
    // below the pointer must not be used here.
    channel->AddRef();
    channel->SetSound(item->sound);
    envelopeModel->GetEnvelope(&channel->envelope);
    channel->inPoint44 = envelopeModel->GetSoundIn();
    channel->outPoint44 = envelopeModel->GetTrueSoundOut();
    channel->loops = loopCount;
    mix->AddSound(channel, 10);
    channel->Release();
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

EditEnvelopeIlskDialog::EditEnvelopeIlskDialog(model::EditEnvelopeIlskDialogModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

EditEnvelopeIlskDialog::~EditEnvelopeIlskDialog() = default;

// The keys are the control type names these factories answer for.
void EditEnvelopeIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["picture_button"] = &custom_controls::PictureButtonAdapterFactory;
    map["placeholder"] = &custom_controls::KestoPlaceholderAdapterFactory;
}

void EditEnvelopeIlskDialog::InitControls()
{
    m_effectPopup = GetNode<UI_Popup>("UI_POP_EFFECT");
    m_playButton = GetNode<UI_PictureButton_Kesto>("UI_PLAY");
    m_stopButton = GetNode<UI_PictureButton_Kesto>("UI_STOP");
    m_zoomInButton = GetNode<UI_PictureButton_Kesto>("UI_ZOOMIN");
    m_zoomOutButton = GetNode<UI_PictureButton_Kesto>("UI_ZOOMOUT");
    m_secondsButton = GetNode<UI_PictureButton_Kesto>("UI_SECONDS");
    m_framesButton = GetNode<UI_PictureButton_Kesto>("UI_FRAMES");
    m_envelopeEditor = GetNode<EnvelopeEditor>("UI_ENVELOPEEDITOR");
}

void EditEnvelopeIlskDialog::ConnectControls()
{
    // A control absent from the layout is null and is left unconnected.
    auto connect = [](const auto& control, auto handler) {
        if (control)
            control->NotifyWhenChanged(handler);
    };
    connect(m_effectPopup, [this](UI_ControlChangedMessage*) { OnEffectChanged(); });
    connect(m_playButton, [this](UI_ControlChangedMessage*) { OnPlayButton(); });
    connect(m_stopButton, [this](UI_ControlChangedMessage*) { OnStopButton(); });
    connect(m_zoomInButton, [this](UI_ControlChangedMessage*) { OnZoomInButton(); });
    connect(m_zoomOutButton, [this](UI_ControlChangedMessage*) { OnZoomOutButton(); });
    connect(m_secondsButton, [this](UI_ControlChangedMessage*) { OnSecondsButton(); });
    connect(m_framesButton, [this](UI_ControlChangedMessage*) { OnFramesButton(); });
    // Uncommitted changes are ignored, so the envelope is matched against the effects when an edit
    // is finished, not at every intermediate message.
    connect(m_envelopeEditor, [this](UI_ControlChangedMessage* message) {
        if (message && message->kind == kChangeCommitted)
            OnEnvelopeChange();
    });
    // Runs last because it needs the nodes fetched by InitControls.
    SetupControls();
}

// Without an editor control the empty rectangle makes MakeEnvelopeModel use its default size, so
// playback and OK still have a working model.
void EditEnvelopeIlskDialog::SetupControls()
{
    const RectF local = m_envelopeEditor ? m_envelopeEditor->UI_GetLocalRectF() : RectF{};
    m_model->MakeEnvelopeModel(local.width, local.height);
    // The editor receives a raw pointer; the model keeps ownership.
    if (m_envelopeEditor)
        m_envelopeEditor->SetSndEnvelopeModel(m_model->envelopeModel.get());
    if (m_effectPopup)
        utils::SetPopupIndex(*m_effectPopup, m_model->effectIndex);
    for (const auto& button :
         {m_playButton, m_stopButton, m_zoomInButton, m_zoomOutButton, m_secondsButton, m_framesButton})
        if (button)
            button->SetWantsKeyboardFocus(true);
    if (m_framesButton)
        m_framesButton->SetDown(m_model->frameDisplay);
    if (m_secondsButton)
        m_secondsButton->SetDown(!m_model->frameDisplay);
    // Play and Stop follow the reference frame's sound alone, whatever the other selected frames
    // hold.
    const bool hasSound = m_model->picFrame && m_model->picFrame->GetSound();
    for (const auto& button : {m_playButton, m_stopButton})
        if (button)
            utils::EnableCtrl(*button, hasSound);
}

// The choice is stored before the sound check, so it is remembered even when there is no envelope
// to redraw.
void EditEnvelopeIlskDialog::OnEffectChanged()
{
    if (!m_effectPopup)
        return;
    m_model->effectIndex = static_cast<int>(m_effectPopup->GetValue());
    SndEnvelopeModel* envelope = m_model->envelopeModel.get();
    if (!envelope || !m_model->picFrame || !m_model->picFrame->HasSound())
        return;
    SoundEnvelope current;
    // The current envelope is read first, so GetEnvelopeFromEffect is handed the present points,
    // not an empty envelope.
    envelope->GetEnvelope(&current);
    envelope->GetEnvelopeFromEffect(m_model->effectIndex, &current);
    envelope->SetEnvelope(current);
    if (m_envelopeEditor)
        m_envelopeEditor->Redraw();
}

void EditEnvelopeIlskDialog::OnPlayButton()
{
    m_model->PlaySound();
}

void EditEnvelopeIlskDialog::OnStopButton()
{
    model::StopAllSoundsForDialog();
}

// Asks the editor again after each zoom, so a button goes grey once its direction has no further
// level and comes back when the other one is used.
void EditEnvelopeIlskDialog::UpdateZoomButtons()
{
    if (!m_envelopeEditor)
        return;
    if (m_zoomInButton)
        utils::EnableCtrl(*m_zoomInButton, m_envelopeEditor->CanZoomUp());
    if (m_zoomOutButton)
        utils::EnableCtrl(*m_zoomOutButton, m_envelopeEditor->CanZoomDown());
}

void EditEnvelopeIlskDialog::OnZoomInButton()
{
    if (m_envelopeEditor)
        m_envelopeEditor->ZoomUp();
    UpdateZoomButtons();
}

void EditEnvelopeIlskDialog::OnZoomOutButton()
{
    if (m_envelopeEditor)
        m_envelopeEditor->ZoomDown();
    UpdateZoomButtons();
}

// Setting both buttons makes them act as a pair with exactly one down. The choice lives in the
// model until ApplyChanges stores it, so Cancel forgets it.
void EditEnvelopeIlskDialog::ShowRulerIn(bool frames)
{
    m_model->frameDisplay = frames;
    if (m_envelopeEditor)
        m_envelopeEditor->SetFrameDisplay(frames);
    if (m_secondsButton)
        m_secondsButton->SetDown(!frames);
    if (m_framesButton)
        m_framesButton->SetDown(frames);
}

void EditEnvelopeIlskDialog::OnSecondsButton()
{
    ShowRulerIn(false);
}

void EditEnvelopeIlskDialog::OnFramesButton()
{
    ShowRulerIn(true);
}

// The reverse of OnEffectChanged: the drawn envelope picks the effect.
void EditEnvelopeIlskDialog::OnEnvelopeChange()
{
    m_model->isDirty = true;
    SndEnvelopeModel* envelope = m_model->envelopeModel.get();
    if (!envelope || !m_effectPopup)
        return;
    SoundEnvelope current;
    envelope->GetEnvelope(&current);
    const int effect = envelope->GetEffectFromEnvelope(current);
    // Acts only on a real difference. If the popup shows effect 2 and the envelope now matches 5,
    // the popup moves to 5 and OnEffectChanged updates the model; if it still matches 2, the
    // envelope is left as drawn.
    if (effect != static_cast<int>(m_effectPopup->GetValue())) {
        utils::SetPopupIndex(*m_effectPopup, effect);
        OnEffectChanged();
    }
}

// No edit needs taking back, since the changes exist only in the working model.
void EditEnvelopeIlskDialog::HandleCancelButton()
{
    model::StopAllSoundsForDialog();
}

// Answers 1 for OK and 2 for everything else, including a null frame model, for which no dialog
// opens.
int DoEditEnvelopeIlskDialog(PIFrameModel* frameModel, CSketchView* view)
{
    if (!frameModel)
        return 2;
    auto model = std::make_unique<model::EditEnvelopeIlskDialogModel>(frameModel, view);
    auto dialog = std::make_unique<EditEnvelopeIlskDialog>(model.get());
    dialog->Launch(u"EditEnvelope", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog and its editor hold raw pointers into the model, so the dialog is destroyed
    // first.
    dialog.reset();
    model.reset();
    return response == 1 ? 1 : 2;
}

// Uses the active view. Without one the dialog still opens, but OK then changes no frame.
int DoEditEnvelopeIlskDialog(PIFrameModel* frameModel)
{
    kestopro::Application* app = kestopro::Application::Get();
    return DoEditEnvelopeIlskDialog(frameModel, app ? app->GetActiveSketchView() : nullptr);
}

} // namespace tarvel::dialogs
