/*
 * Edits a frame's custom ease curves, one per property or one for all of them, with a live
 * preview. The model copies the frame's curves into a saved set and a working set, and the editor
 * shows the one working curve that currentProperty indexes. A change stays in the editor until
 * UpdateCurrentEaseFromEditor stores it, which has to happen before currentProperty moves, before
 * a preview and before OK. Play writes the working set straight into the frame outside any
 * transaction, so OK and Cancel both put the saved set back. OK then writes the working set to the
 * frame, or to the selected frames, inside one transaction.
 */
#include "Dialogs/CustomEaseIlskDialog.h"

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/OwnControlAdapter.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "SketchView/SketchView.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "Utility/Language.h"
#include "AppResources/ResourceManager.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"

namespace tarvel::model {

namespace {

constexpr EDIT_TYPE kEditCustomEase = 121;

// A curve still in its default form gets real points allocated; one that has points comes back as
// a plain copy.
CustomEase Explicit(const CustomEase& curve)
{
    CustomEase out = curve;
    if (out.IsDefaultEase())
        out.AllocateDefaultPoints();
    return out;
}

} // namespace

CustomEaseIlskDialogModel::CustomEaseIlskDialogModel(CSketchView* view, CPicFrame* frame_, bool& changed_)
    : DialogModel(nullptr, view), frame(frame_), changed(changed_)
{
}

void CustomEaseIlskDialogModel::Initialize()
{
    // Curves and flags are captured before anything is previewed; RestoreEases relies on these
    // copies being the frame's state at opening.
    SetEases();
    if (frame) {
        savedHasCustomEase = frame->HasCustomEase();
        savedUseSingleEaseCurve = frame->UsesSingleEaseCurve();
        oneSetting = savedUseSingleEaseCurve;
    }
    currentProperty = oneSetting ? CustomEase::kAll : CustomEase::kPosition;
}

void CustomEaseIlskDialogModel::SetEases()
{
    if (!frame)
        return;
    for (int i = 0; i < CustomEase::kTargetCount; ++i) {
        CustomEase curve;
        // A target the frame gives no curve for is skipped, so its entries in both sets stay as
        // they were.
        if (!frame->GetCustomEase(unsigned(i), curve))
            continue;
        savedEases[i] = Explicit(curve);
        workingEases[i] = Explicit(curve);
    }
}

// Needs a frame: the callers test for null. Existing in-between data is dropped first, so the
// tween is calculated anew from the curves just set.
void CustomEaseIlskDialogModel::RecalcTween()
{
    if (frame->GetBetweenFrameCount() > 0)
        frame->DeleteBetweenFrameData();
    frame->InvalidateBetween();
    frame->CalcMotionBetween();
}

// Previews on the real frame: curves and both flags are written without SaveUndo, and RestoreEases
// is what takes them back. Without a frame it still starts playback.
void CustomEaseIlskDialogModel::PlayAnimation()
{
    if (!m_view)
        return;
    if (frame) {
        for (int i = 0; i < CustomEase::kTargetCount; ++i)
            frame->SetCustomEase(unsigned(i), workingEases[i]);
        frame->SetUseSingleEaseCurve(oneSetting);
        frame->SetHasCustomEase(true);
        RecalcTween();
        m_view->SetActiveFrame(frame->FrameNum());
    }
    m_view->OnVCRPlay();
}

void CustomEaseIlskDialogModel::RestoreEases()
{
    if (!frame)
        return;
    for (int i = 0; i < CustomEase::kTargetCount; ++i)
        frame->SetCustomEase(unsigned(i), savedEases[i]);
    frame->SetHasCustomEase(savedHasCustomEase);
    frame->SetUseSingleEaseCurve(savedUseSingleEaseCurve);
    RecalcTween();
}

bool CustomEaseIlskDialogModel::MultipleFramesSelected() const
{
    return m_view && m_view->GetSelectedFrames(false, 0).size() > 1;
}

// SaveUndo comes before the first change, so the undo record holds the target as it was.
void CustomEaseIlskDialogModel::WriteTo(CPicFrame* target)
{
    target->SaveUndo();
    target->InvalidateBetween();
    target->SetHasCustomEase(true);
    target->SetUseSingleEaseCurve(oneSetting);
    for (int i = 0; i < CustomEase::kTargetCount; ++i)
        target->SetCustomEase(unsigned(i), workingEases[i]);
}

bool CustomEaseIlskDialogModel::Apply()
{
    // Takes any preview out of the frame first. Otherwise SaveUndo would record previewed curves,
    // and the comparison below would miss a changed checkbox: if the frame had separate curves and
    // the user ticked one setting and pressed Play, the frame already says true, equal to
    // oneSetting. Restored to false, it differs and the change is written.
    RestoreEases();
    const bool multi = MultipleFramesSelected();
    // Several selected frames are always written, even unedited, so that all of them get the same
    // curves. A single frame with no edit and the checkbox as found succeeds without opening a
    // transaction.
    if (!frame || !(edited || multi || oneSetting != frame->UsesSingleEaseCurve()))
        return true;
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (!page)
        return true;
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditCustomEase));
    try {
        if (multi)
            for (CPicFrame* each : m_view->GetSelectedFrames(false, 0))
                WriteTo(each);
        else
            WriteTo(frame);
        // Reached only when no write threw, so after a failed write the caller's flag is
        // untouched.
        changed = true;
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
        return false;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        return false;
    }
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

CustomEaseIlskDialog::CustomEaseIlskDialog(model::CustomEaseIlskDialogModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

CustomEaseIlskDialog::~CustomEaseIlskDialog() = default;

void CustomEaseIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["picture_button"] = &custom_controls::PictureButtonAdapterFactory;
    map["placeholder"] = &custom_controls::KestoPlaceholderAdapterFactory;
    map["static_image"] = &custom_controls::StaticImageFactory;
}

void CustomEaseIlskDialog::InitControls()
{
    m_stop = GetNode<UI_InteractiveControlView>("UI_BTN_STOP");
    m_play = GetNode<UI_InteractiveControlView>("UI_BTN_PLAY");
    m_reset = GetNode<UI_TextButton>("UI_BTN_RESET");
    m_property = GetNode<UI_Popup>("UI_POPUP_PROPERTY");
    m_oneSetting = GetNode<UI_Checkbox>("UI_CHECKBOX_USEONESETTING");
    m_frameDisplay = GetNode<UI_StaticText>("UI_DISPLAY_FRAME");
    m_editor = GetNode<BezierCurveEditor>("UI_BEZIERCURVE");
    m_tweenIcon = GetNode<UI_StaticImage>("UI_ICON_TWEEN");
    if (m_tweenIcon)
        m_tweenIcon->SetImageSupplyFunction(&CustomEaseIlskDialog::SupplyTweenIconImage);
    for (const auto& button : {m_stop, m_play})
        if (button)
            button->SetWantsKeyboardFocus(true);
    if (m_property) {
        // With one setting the current property is kAll, which is not a value of the popup
        // (OnPropertyChanged accepts only indexes below it), so the popup is left unset and
        // disabled.
        if (!m_model->oneSetting)
            m_property->SetValue(m_model->currentProperty);
        m_property->SetEnabled(!m_model->oneSetting);
    }
    if (m_oneSetting)
        m_oneSetting->SetValue(m_model->oneSetting ? 1 : 0);
    if (m_editor) {
        m_editor->UI_GainKeyboardFocus();
        SetCurrentEaseToEditor();
    }
    if (m_frameDisplay) {
        RectF frame = m_frameDisplay->GetFrame();
        frame.width += 20;
        m_frameDisplay->SetFrame(frame);
    }
    // Comes after the editor has been filled, since the text is read from the editor.
    ShowReadout();
}

void CustomEaseIlskDialog::SupplyTweenIconImage(UI_PictureSupplyMessage* message)
{
    if (!message)
        return;
    // Starts from no image, so each early return below leaves the message empty.
    message->SetImage(nullptr);
    try {
        std::string name = "Tween";
        const std::string language = LangPicker::GetInstance().GetUILocaleOrDefault().ToUtf8();
        // The plain name serves en_US; other locales add a lower-case suffix, so "fr_FR" asks for
        // "Tween_fr_fr" as a png.
        if (language != "en_US") {
            name += '_';
            for (const char c : language)
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const kestopro::Application* app = kestopro::Application::Get();
        const kestopro::ResourceManager* resources = app ? app->GetResourceManager() : nullptr;
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        if (!resources || !resources->GetBinary(name, "png", *bytes))
            return;
        auto picture = std::make_shared<UI_Picture>();
        picture->name = name + ".png";
        picture->bytes = std::move(bytes);
        message->SetImage(std::move(picture));
    } catch (...) {
        message->SetImage(nullptr);
    }
}

void CustomEaseIlskDialog::ConnectControls()
{
    if (m_stop)
        m_stop->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnStopButton(); });
    if (m_play)
        m_play->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnPlayButton(); });
    if (m_reset)
        m_reset->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnResetButton(); });
    if (m_property)
        m_property->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnPropertyChanged(); });
    if (m_oneSetting)
        m_oneSetting->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnUseOneSettingChanged(); });
    if (m_editor)
        m_editor->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnCurveChanged(); });
}

void CustomEaseIlskDialog::ShowReadout()
{
    if (m_frameDisplay && m_editor)
        m_frameDisplay->SetText(m_editor->GetReadout());
}

void CustomEaseIlskDialog::UpdateCurrentEaseFromEditor()
{
    // The shown curve goes back as the editor holds it, edited or not (its
    // trip through the view's pixels rounds it to 4 places); only an edit
    // counts as one.
    if (!m_editor)
        return;
    CustomEase curve = m_editor->GetCurve();
    // Converted in place from the editor's coordinates, as the working set is kept in ease
    // coordinates.
    m_editor->TransformToEaseCoords(curve);
    m_model->workingEases[m_model->currentProperty] = curve;
    // The flag is only ever raised here, so an edit to one property still counts after switching
    // to another.
    if (m_editor->IsModified())
        m_model->edited = true;
}

void CustomEaseIlskDialog::SetCurrentEaseToEditor()
{
    if (!m_editor)
        return;
    const CPicFrame* frame = m_model->frame;
    m_editor->Init(m_model->workingEases[m_model->currentProperty],
                   frame ? const_cast<CPicFrame*>(frame)->FrameNum() : 0, frame ? frame->GetDuration() : 0);
    m_editor->Redraw();
}

void CustomEaseIlskDialog::OnStopButton()
{
    if (CSketchView* view = m_model->GetView())
        view->Stop();
}

void CustomEaseIlskDialog::OnPlayButton()
{
    UpdateCurrentEaseFromEditor();
    m_model->PlayAnimation();
}

void CustomEaseIlskDialog::OnResetButton()
{
    // Changes only the editor; the working set follows at the next UpdateCurrentEaseFromEditor.
    if (m_editor)
        m_editor->ResetToDefaultCurve();
}

void CustomEaseIlskDialog::OnPropertyChanged()
{
    if (!m_property)
        return;
    const int index = static_cast<int>(m_property->GetValue());
    // Choosing the property already shown does nothing, which also makes a repeated call harmless.
    if (index == m_model->currentProperty || index < 0 || index >= CustomEase::kAll)
        return;
    // The order is essential: the shown curve is stored under the old index, and only then does
    // the index move and the new curve load. Moving the index first would overwrite the new
    // property's curve with the old one's.
    UpdateCurrentEaseFromEditor();
    m_model->currentProperty = index;
    SetCurrentEaseToEditor();
}

void CustomEaseIlskDialog::OnUseOneSettingChanged()
{
    if (!m_oneSetting)
        return;
    m_model->oneSetting = m_oneSetting->GetValue() == 1;
    // currentProperty still names the curve on show, although oneSetting has already changed, so
    // the curve is stored in its own place.
    UpdateCurrentEaseFromEditor();
    if (m_model->oneSetting) {
        m_model->currentProperty = CustomEase::kAll;
        SetCurrentEaseToEditor();
    } else if (m_property) {
        // Leaving one setting goes from kAll to property 0. OnPropertyChanged stores the shared
        // curve under kAll once more, then loads the curve of property 0.
        m_property->SetValue(0);
        OnPropertyChanged();
    }
    if (m_property)
        m_property->SetEnabled(!m_model->oneSetting);
}

void CustomEaseIlskDialog::OnCurveChanged()
{
    // A play request from the editor arrives as a change message too; it is handled like the Play
    // button. Other changes only refresh the readout.
    if (m_editor && m_editor->IsPlayRequested()) {
        UpdateCurrentEaseFromEditor();
        m_model->PlayAnimation();
        return;
    }
    ShowReadout();
}

void CustomEaseIlskDialog::HandleOkButton(bool)
{
    // The work is done by the model's validation (below), so that a failed
    // write keeps the dialog open.
}

void CustomEaseIlskDialog::HandleCancelButton()
{
    // Playback is stopped before the frame's curves are swapped back and its tween recalculated.
    OnStopButton();
    m_model->RestoreEases();
}

namespace {

// The model's OK: the shown curve goes back to its property first.
class CustomEaseOkModel : public model::CustomEaseIlskDialogModel {
public:
    using CustomEaseIlskDialogModel::CustomEaseIlskDialogModel;
    bool ValidateAndApply() override
    {
        if (GetView())
            GetView()->Stop();
        if (dialog)
            dialog->UpdateCurrentEaseFromEditor();
        return Apply();
    }
    // Not owned, and null until the dialog exists, because the dialog's constructor needs the
    // model first.
    CustomEaseIlskDialog* dialog = nullptr;
};

} // namespace

int DoCustomEaseIlskDialog(CSketchView* view, CPicFrame* frame, bool& changed)
{
    if (!frame)
        return 0;
    auto model = std::make_unique<CustomEaseOkModel>(view, frame, changed);
    model->Initialize();
    auto dialog = std::make_unique<CustomEaseIlskDialog>(model.get());
    model->dialog = dialog.get();
    dialog->Launch(u"CustomEase", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog goes before the model, to which it holds a plain pointer.
    dialog.reset();
    model.reset();
    // Returns 1 for OK even when nothing needed writing; `changed` tells whether frames were
    // written.
    return response == 1 ? 1 : 0;
}

// Uses the active view. With none the dialog still opens, but Play previews nothing and OK writes
// no curves.
int DoCustomEaseIlskDialog(CPicFrame* frame, bool& changed)
{
    kestopro::Application* app = kestopro::Application::Get();
    return DoCustomEaseIlskDialog(app ? app->GetActiveSketchView() : nullptr, frame, changed);
}

} // namespace tarvel::dialogs
