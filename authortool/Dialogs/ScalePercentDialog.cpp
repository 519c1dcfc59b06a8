/*
 * Asks for a percentage and an angle and, on OK, applies both to the view's selection. The field
 * handlers copy typed numbers into the model while the dialog is open, so validation and the edit
 * work from the model, not from the controls. Two statics carry accepted values from one run of
 * the dialog to the next.
 */
#include "Dialogs/ScalePercentDialog.h"

#include "SketchView/SketchView.h"
#include "Dialogs/NumberFieldFactories.h"
#include "Dialogs/SketchControllerApply.h"
#include "Dialogs/SketchControllerValidators.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

double ScalePercentDialogModel::s_percent = 100;
double ScalePercentDialogModel::s_angle = 0;

ScalePercentDialogModel::ScalePercentDialogModel(CSketchView* view)
    : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    // A virtual call made in a constructor reaches this class's own version, so the remembered
    // values are in place before the dialog reads them.
    Initialize();
}

void ScalePercentDialogModel::Initialize()
{
    m_percent = s_percent;
    m_angle = s_angle;
}

bool ScalePercentDialogModel::ValidateAndApply()
{
    if (!sketch_controller::ValidateScalePercentChanges(this))
        return false;
    // Stored before the edit is tried, so values that pass validation are offered again even when
    // applying them fails and the dialog stays open.
    s_percent = m_percent;
    s_angle = m_angle;
    // Without a view nothing is applied; the values stay remembered.
    if (m_view && !sketch_controller::ApplyScalePercentChanges(m_view, this)) {
        sketch_controller::ShowApplyFailed();
        return false;
    }
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

constexpr int kDecimals = 3;

void SetUp(UI_NumberEdit& field, double value)
{
    field.SetDecimalPlaces(kDecimals);
    utils::SetNumberValue(field, value);
}

// The typed number as the field holds it; a text that is no number (a
// lone "-" while typing, letters) leaves the value as it was.
void Read(const UI_NumberEdit& field, double& value)
{
    double typed = 0;
    if (utils::GetTypedNumber(field, kDecimals, typed))
        value = typed;
}

} // namespace

ScalePercentDialog::~ScalePercentDialog() = default;

void ScalePercentDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
}

void ScalePercentDialog::InitControls()
{
    m_scale = GetNode<UI_NumberEdit>("UI_SCALE");
    m_rotate = GetNode<UI_NumberEdit>("UI_ROTATE");
    if (m_scale)
        SetUp(*m_scale, m_model->m_percent);
    if (m_rotate)
        SetUp(*m_rotate, m_model->m_angle);
}

void ScalePercentDialog::ConnectControls()
{
    // Listens while the user types as well as on commit, so OK pressed in the middle of an edit
    // already finds the latest number in the model.
    if (m_scale)
        m_scale->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (message->kind == kChangeEditing || message->kind == kChangeCommitted)
                OnPercentEditChanged();
        });
    if (m_rotate)
        m_rotate->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (message->kind == kChangeEditing || message->kind == kChangeCommitted)
                OnRotateEditChanged();
        });
}

void ScalePercentDialog::OnPercentEditChanged()
{
    // The field exists here, because this handler is connected only when InitControls found it.
    Read(*m_scale, m_model->m_percent);
}

void ScalePercentDialog::OnRotateEditChanged()
{
    Read(*m_rotate, m_model->m_angle);
}

void DoScalePercentDialog(CSketchView* view)
{
    auto model = std::make_unique<model::ScalePercentDialogModel>(view);
    auto dialog = std::make_unique<ScalePercentDialog>(model.get());
    dialog->Launch(u"ScalePercent", u"", nullptr);
    model.reset();
    dialog.reset();
}

} // namespace tarvel::dialogs
