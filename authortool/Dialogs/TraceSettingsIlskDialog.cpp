/*
 * Edits the bitmap tracing settings and previews them by running the real trace in the document.
 * The model counts the undo steps a preview made, so the preview can be replaced, taken back, or
 * kept without its deselection. The control handlers write straight into the model's fields and
 * then refresh the Preview button, which is enabled while the settings differ from those last
 * previewed. The preferences are written in ValidateAndApply, so a cancelled dialog leaves them as
 * they were.
 */
#include "Dialogs/TraceSettingsIlskDialog.h"
#include "Dialogs/NumberFieldFactories.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Dialogs/PreviewSteps.h"
#include "Dialogs/SketchControllerValidators.h"
#include "History/Undo.h"
#include "ObjectStore/PicObj.h"
#include "Preferences/KSPreferences.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

using kestoprocore::KSPreferences;

namespace tarvel::model {

namespace {

constexpr const char16_t* kTrace = u"Trace";

} // namespace

TraceSettingsIlskDialogModel::TraceSettingsIlskDialogModel(CSketchView* view, CPicObj* traced)
    : DialogModel(view ? view->GetDocument() : nullptr, view), bitmap(traced)
{
    colorThreshold = KSPreferences::GetProfileInt(kTrace, u"Threshold", 100);
    curveFit = KSPreferences::GetProfileInt(kTrace, u"Smoothing", 3);
    minimumArea = KSPreferences::GetProfileInt(kTrace, u"MinPixels", 8);
    cornerThreshold = KSPreferences::GetProfileInt(kTrace, u"Corners", 1);
    // Only the low byte is kept and then read as signed: a stored 255 becomes -1, which still
    // counts as on because the traces test for non-zero, while 256 becomes 0.
    optimise = static_cast<signed char>(KSPreferences::GetProfileInt(kTrace, u"Optimize", 0) & 0xFF);
}

// Compares values, not edits: after a preview at threshold 100, going to 120 and back to 100
// counts as no difference. Before the first preview the zeroed m_previewedSettings is not
// consulted.
bool TraceSettingsIlskDialogModel::DiffersFromPreview() const
{
    return !m_previewed || !(Current() == m_previewedSettings);
}

void TraceSettingsIlskDialogModel::UndoPreview()
{
    // One undo per counted step, newest first, so the deselection is undone before the trace.
    // Undoing more than the count would reach into the user's own edits.
    for (; m_previewSteps > 0; --m_previewSteps)
        if (m_view)
            m_view->HandleEditUndo();
    previewActive = false;
}

// A count of 1 means the deselection made no step, so an undo here would remove the trace itself.
// With the count at 0, a later UndoPreview undoes nothing.
void TraceSettingsIlskDialogModel::KeepPreview()
{
    // The deselection goes; the trace stays, selected as it left the shapes.
    if (m_previewSteps == 2 && m_view)
        m_view->HandleEditUndo();
    m_previewSteps = 0;
}

void TraceSettingsIlskDialogModel::ExecutePreview()
{
    if (!m_view)
        return;
    // The old preview is removed before the selection is read, so the new trace starts from the
    // bitmap and not from the shapes of the last trace.
    if (previewActive)
        UndoPreview();
    CPicObj* object = m_view->GetSingleSelectedObject(true);
    if (!object || !object->IsPicBitmap())
        return;
    // Recorded before tracing, so a trace that makes no step still counts as previewed and
    // DiffersFromPreview stays false until a setting changes.
    m_previewed = true;
    m_previewedSettings = Current();
    if (!dialogs::MadeAStep(m_view, [&] {
            return m_view->Tracebitmap(object, colorThreshold, curveFit, minimumArea, cornerThreshold, optimise != 0,
                                       true);
        }))
        return;
    // Counted separately from the deselection, since either may make no step: the count ends at 1
    // or 2, and UndoPreview and KeepPreview rely on it.
    m_previewSteps = 1;
    if (dialogs::MadeAStep(m_view, [&] {
            m_view->HandleEditDeselectAll();
            return true;
        }))
        m_previewSteps = 2;
    previewActive = true;
}

bool TraceSettingsIlskDialogModel::ValidateAndApply()
{
    KSPreferences::WriteProfileInt(kTrace, u"Threshold", colorThreshold);
    KSPreferences::WriteProfileInt(kTrace, u"Smoothing", curveFit);
    KSPreferences::WriteProfileInt(kTrace, u"MinPixels", minimumArea);
    KSPreferences::WriteProfileInt(kTrace, u"Corners", cornerThreshold);
    KSPreferences::WriteProfileInt(kTrace, u"Optimize", optimise);
    // A standing preview is already the wanted trace, and tracing again would add a second one.
    // Without a preview the bitmap given to the constructor is traced, not the current selection.
    if (!previewActive && m_view && bitmap)
        m_view->Tracebitmap(bitmap, colorThreshold, curveFit, minimumArea, cornerThreshold, optimise != 0, true);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

TraceSettingsIlskDialog::~TraceSettingsIlskDialog() = default;

void TraceSettingsIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
}

void TraceSettingsIlskDialog::InitControls()
{
    // Whole numbers.
    for (const char* id : {"UI_EDIT_COLORTHRESHOLD", "UI_EDIT_MINAREA"})
        if (auto number = GetNode<UI_NumberEdit>(id))
            number->SetDecimalPlaces(0);
    m_threshold = GetNode<UI_NumberEdit>("UI_EDIT_COLORTHRESHOLD");
    m_minimumArea = GetNode<UI_NumberEdit>("UI_EDIT_MINAREA");
    m_curveFit = GetNode<UI_Popup>("UI_POP_CURVEFIT");
    m_corners = GetNode<UI_Popup>("UI_POP_CORNERTHRESHOLD");
    m_preview = GetNode<UI_TextButton>("UI_PREVIEW");
    m_pixels = GetNode<UI_StaticText>("UI_STATIC_PIXEL");
    // The member is held as a text edit, so the cast is needed to reach SetNumber; a control of
    // another type is left unfilled.
    if (auto* number = dynamic_cast<UI_NumberEdit*>(m_threshold.get()))
        number->SetNumber(m_model->colorThreshold);
    if (auto* number = dynamic_cast<UI_NumberEdit*>(m_minimumArea.get()))
        number->SetNumber(m_model->minimumArea);
    // The popup index is the setting itself, with no mapping between them, so the order of the
    // entries in the layout must match the meaning of the values.
    if (m_curveFit)
        utils::SetPopupIndex(*m_curveFit, m_model->curveFit);
    if (m_corners)
        utils::SetPopupIndex(*m_corners, m_model->cornerThreshold);
    // The pixel label follows the minimum-area field, centred on it.
    if (m_pixels && m_minimumArea) {
        const RectF field = m_minimumArea->GetFrame();
        RectF label = m_pixels->GetFrame();
        // For a field at x 100, y 50, 40 wide and 20 high, a label 12 high lands at x 140, y 54.
        label.x = field.x + field.width;
        label.y = field.y + field.height / 2 - label.height / 2;
        m_pixels->SetFrame(label);
    }
    UpdatePreviewButton();
}

void TraceSettingsIlskDialog::UpdatePreviewButton()
{
    if (!m_preview)
        return;
    const bool differs = m_model->DiffersFromPreview();
    if (m_preview->IsEnabled() != differs)
        m_preview->SetEnabled(differs);
}

// Shared by both number fields; `value` refers to the model's own setting. Text that is not a
// finite number leaves the setting and the Preview button unchanged, so a half-typed entry does no
// harm.
void TraceSettingsIlskDialog::OnNumberChanged(const UI_TextEditP& field, int32_t& value, int32_t minimum,
                                              int32_t maximum)
{
    double typed = 0;
    if (!utils::GetTypedNumber(*field, 0, typed) || !std::isfinite(typed))
        return;
    // Clamped before the cast because converting a double outside the int32_t range is undefined.
    // The fraction is dropped toward zero: 12.9 gives 12.
    value = static_cast<int32_t>(std::trunc(std::clamp(typed, -2.0e9, 2.0e9)));
    // The flag keeps a change that arrives during validation from being validated, and reported, a
    // second time.
    if (!m_model->busy) {
        m_model->busy = true;
        const bool inRange = sketch_controller::ValidateMinMaxInteger(value, minimum, maximum);
        m_model->busy = false;
        if (!inRange) {
            // With the threshold's range of 0 to 500, 700 becomes 500 and -3 becomes 0. Selecting
            // the whole text afterwards lets the next keystroke replace it.
            value = value > maximum ? maximum : minimum;
            if (auto* number = dynamic_cast<UI_NumberEdit*>(field.get()))
                number->SetNumber(value);
            field->SetSelection(0, static_cast<int>(field->GetText().size()));
        }
    }
    UpdatePreviewButton();
}

void TraceSettingsIlskDialog::OnColorThresholdChanged()
{
    OnNumberChanged(m_threshold, m_model->colorThreshold, m_model->thresholdMinimum, m_model->thresholdMaximum);
}

void TraceSettingsIlskDialog::OnMinAreaChanged()
{
    OnNumberChanged(m_minimumArea, m_model->minimumArea, m_model->areaMinimum, m_model->areaMaximum);
}

void TraceSettingsIlskDialog::OnCurveFitChanged()
{
    m_model->curveFit = utils::GetPopupIndex(*m_curveFit);
    UpdatePreviewButton();
}

void TraceSettingsIlskDialog::OnCornerThresholdChanged()
{
    m_model->cornerThreshold = utils::GetPopupIndex(*m_corners);
    UpdatePreviewButton();
}

void TraceSettingsIlskDialog::OnPreviewButton()
{
    // ExecutePreview can return before recording the settings, for example when no bitmap is
    // selected. DiffersFromPreview is then still true, so the button is disabled directly and not
    // through UpdatePreviewButton.
    m_model->ExecutePreview();
    // Disabled whatever the outcome, until a setting changes.
    m_preview->SetEnabled(false);
}

void TraceSettingsIlskDialog::ConnectControls()
{
    // Missing controls are skipped here, which is why the popup and preview handlers use their
    // control without a check.
    auto connect = [this](const auto& control, void (TraceSettingsIlskDialog::*handler)()) {
        if (control)
            control->NotifyWhenChanged([this, handler](UI_ControlChangedMessage*) { (this->*handler)(); });
    };
    connect(m_threshold, &TraceSettingsIlskDialog::OnColorThresholdChanged);
    connect(m_minimumArea, &TraceSettingsIlskDialog::OnMinAreaChanged);
    connect(m_curveFit, &TraceSettingsIlskDialog::OnCurveFitChanged);
    connect(m_corners, &TraceSettingsIlskDialog::OnCornerThresholdChanged);
    connect(m_preview, &TraceSettingsIlskDialog::OnPreviewButton);
}

// If validation failed, the preview and its step count stay as they are, so it can still be
// replaced or taken back.
void TraceSettingsIlskDialog::HandleOkButton(bool validated)
{
    if (validated && m_model->previewActive)
        m_model->KeepPreview();
}

void DoTraceSettingsIlskDialog(CSketchView* view, CPicObj* bitmap)
{
    auto model = std::make_unique<model::TraceSettingsIlskDialogModel>(view, bitmap);
    auto dialog = std::make_unique<TraceSettingsIlskDialog>(model.get());
    dialog->Launch(u"TraceSettings", u"", nullptr);
    // Any response but 1 takes the preview out of the document. This needs the model's step count,
    // so it comes before the model is released.
    if (dialog->GetResponse() != 1 && model->previewActive)
        model->UndoPreview();
    model.reset();
    dialog.reset();
}

} // namespace tarvel::dialogs
