/*
 * Asks for the size of an oval or rectangle and writes the answers through pointers to the
 * caller's variables. InitControls shows the current values, then ConnectControls binds each
 * control so that edits are stored as they happen, and the model's ValidateAndApply brings width
 * and height into range. The rectangle classes extend the oval ones by a corner radius.
 * InstallPresetShapeDialogs connects both dialogs to the drawing tools.
 */
#include "Dialogs/PresetShapeIlskDialogs.h"
#include "Dialogs/NumberFieldFactories.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "DrawingTools/BuiltinTools.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

constexpr double kPresetMinPixels = 1;
constexpr double kPresetMaxPixels = 2000;

} // namespace

bool PresetOvalIlskDialogModel::ValidateAndApply()
{
    for (double* side : {m_width, m_height}) {
        if (!side)
            continue;
        // Written as a negated >= so that NaN, which fails every comparison, also becomes the
        // minimum. Thus NaN and 0.5 both give 1, and 2500 gives 2000 below.
        if (!(*side >= kPresetMinPixels))
            *side = kPresetMinPixels;
        if (*side > kPresetMaxPixels)
            *side = kPresetMaxPixels;
    }
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// Keeps the field's number in the caller's variable as it is typed.
void PresetBind(const UI_TextEditP& field, double* target)
{
    if (!field || !target)
        return;
    // The handler is kept by the field itself, so it captures a raw pointer; a shared one would
    // make the field own itself and never be freed.
    UI_TextEdit* control = field.get();
    field->NotifyWhenChanged([control, target](UI_ControlChangedMessage*) {
        double value = 0;
        // Text that gives no number leaves the target at its last value. The target must live as
        // long as the field can send changes.
        if (utils::GetTypedNumber(*control, 1, value))
            *target = value;
    });
}

} // namespace

PresetOvalIlskDialog::~PresetOvalIlskDialog() = default;
PresetRectangleIlskDialog::~PresetRectangleIlskDialog() = default;

namespace {

// A number field of one decimal place (a whole number shows without it).
std::shared_ptr<UI_NumberEdit> PresetField(const std::shared_ptr<UI_NumberEdit>& field, const double* value,
                                           bool whole)
{
    if (!field)
        return field;
    field->SetDecimalPlaces(1);
    field->SetNumberFormatFlags(UI_NumberEdit::kNumberDropZeros);
    // Only the shown number is truncated: 120.7 appears as 120 while the variable keeps 120.7
    // until the field is edited.
    if (value)
        field->SetNumber(whole ? std::trunc(*value) : *value);
    return field;
}

} // namespace

void PresetOvalIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
}

void PresetOvalIlskDialog::InitControls()
{
    // Width and height show as whole numbers, the passed values truncated.
    m_width = PresetField(GetNode<UI_NumberEdit>("UI_WIDTH"), m_model->m_width, true);
    m_height = PresetField(GetNode<UI_NumberEdit>("UI_HEIGHT"), m_model->m_height, true);
    m_center = GetNode<UI_Checkbox>("UI_CHECKBOX_CENTER");
    // A null pointer leaves the box as the layout sets it, and ConnectControls then leaves it
    // unbound too.
    if (m_center && m_model->m_fromCenter)
        m_center->SetValue(*m_model->m_fromCenter ? 1.0 : 0.0);
}

void PresetOvalIlskDialog::ConnectControls()
{
    // Range limits are not applied here: while the user types, the variable may hold a number
    // outside 1 to 2000.
    PresetBind(m_width, m_model->m_width);
    PresetBind(m_height, m_model->m_height);
    if (m_center && m_model->m_fromCenter)
        m_center->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { *m_model->m_fromCenter = m_center->GetValue() != 0; });
}

void PresetRectangleIlskDialog::InitControls()
{
    // The base class sets up width, height and the centre box; only the radius is added here.
    // m_rectangle is the same object as m_model, kept under its derived type to reach the radius.
    PresetOvalIlskDialog::InitControls();
    m_round = PresetField(GetNode<UI_NumberEdit>("UI_ROUND"), m_rectangle->m_cornerRadius, false);
}

void PresetRectangleIlskDialog::ConnectControls()
{
    PresetOvalIlskDialog::ConnectControls();
    PresetBind(m_round, m_rectangle->m_cornerRadius);
}

int DoPresetRectangleIlskDialog(double& width, double& height, double& cornerRadius, bool& fromCenter)
{
    auto model = std::make_unique<model::PresetRectangleIlskDialogModel>(&width, &height, &cornerRadius, &fromCenter);
    auto dialog = std::make_unique<PresetRectangleIlskDialog>(model.get());
    dialog->Launch(u"PresetRectangle", u"", nullptr);
    // Copied out because the response belongs to the dialog, which is destroyed before the return.
    const bool ok = dialog->GetResponse() == 1;
    model.reset();
    dialog.reset();
    return ok ? 1 : 2;
}

int DoPresetOvalIlskDialog(double& width, double& height, bool& fromCenter)
{
    auto model = std::make_unique<model::PresetOvalIlskDialogModel>(&width, &height, &fromCenter);
    auto dialog = std::make_unique<PresetOvalIlskDialog>(model.get());
    dialog->Launch(u"PresetOval", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    model.reset();
    dialog.reset();
    return ok ? 1 : 2;
}

// Has to run before a tool calls the hook, and replaces whatever the hook held. The hook answers
// true only for OK; after false the size may still hold edits, because the dialogs write straight
// into it.
void InstallPresetShapeDialogs()
{
    PENCIL::presetDialog = [](bool rectangle, PENCIL::PresetSize& size) {
        if (rectangle)
            return DoPresetRectangleIlskDialog(size.width, size.height, size.cornerRadius, size.fromCenter) == 1;
        return DoPresetOvalIlskDialog(size.width, size.height, size.fromCenter) == 1;
    };
}

} // namespace tarvel::dialogs
