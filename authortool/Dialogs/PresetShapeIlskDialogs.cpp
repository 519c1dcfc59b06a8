#include "Dialogs/PresetShapeIlskDialogs.h"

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

CString PresetNumberText(double value)
{
    if (!std::isfinite(value))
        return CString::FromUtf8("0");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    char* end = r.ptr;
    while (end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    std::string text(buf, end);
    if (text == "-0")
        text = "0";
    return CString::FromUtf8(text);
}

bool PresetOvalIlskDialogModel::ValidateAndApply()
{
    for (double* side : {m_width, m_height}) {
        if (!side)
            continue;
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
    UI_TextEdit* control = field.get();
    field->NotifyWhenChanged([control, target](UI_ControlChangedMessage*) {
        double value = 0;
        if (utils::GetTypedNumber(*control, 1, value))
            *target = value;
    });
}

} // namespace

PresetOvalIlskDialog::~PresetOvalIlskDialog() = default;
PresetRectangleIlskDialog::~PresetRectangleIlskDialog() = default;

void PresetOvalIlskDialog::InitControls()
{
    m_width = GetNode<UI_TextEdit>("UI_WIDTH");
    m_height = GetNode<UI_TextEdit>("UI_HEIGHT");
    m_center = GetNode<UI_Checkbox>("UI_CHECKBOX_CENTER");
    // Width and height show as whole numbers, the passed values truncated.
    if (m_width && m_model->m_width)
        utils::SetStringValue(*m_width, model::PresetNumberText(std::trunc(*m_model->m_width)));
    if (m_height && m_model->m_height)
        utils::SetStringValue(*m_height, model::PresetNumberText(std::trunc(*m_model->m_height)));
    if (m_center && m_model->m_fromCenter)
        m_center->SetValue(*m_model->m_fromCenter ? 1.0 : 0.0);
}

void PresetOvalIlskDialog::ConnectControls()
{
    PresetBind(m_width, m_model->m_width);
    PresetBind(m_height, m_model->m_height);
    if (m_center && m_model->m_fromCenter)
        m_center->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { *m_model->m_fromCenter = m_center->GetValue() != 0; });
}

void PresetRectangleIlskDialog::InitControls()
{
    PresetOvalIlskDialog::InitControls();
    m_round = GetNode<UI_TextEdit>("UI_ROUND");
    if (m_round && m_rectangle->m_cornerRadius)
        utils::SetStringValue(*m_round, model::PresetNumberText(*m_rectangle->m_cornerRadius));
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

void InstallPresetShapeDialogs()
{
    PENCIL::presetDialog = [](bool rectangle, PENCIL::PresetSize& size) {
        if (rectangle)
            return DoPresetRectangleIlskDialog(size.width, size.height, size.cornerRadius, size.fromCenter) == 1;
        return DoPresetOvalIlskDialog(size.width, size.height, size.fromCenter) == 1;
    };
}

} // namespace tarvel::dialogs
