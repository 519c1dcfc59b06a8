/*
 * Asks for the size of a preset rectangle or oval on a modal form and hands the numbers back to
 * the drawing tools. The model turns the given numbers into texts, the dialog's controls show
 * those texts and write edits back, and validation parses them into the values OK takes.
 * RunPresetDialog serves both shapes and copies the values to the caller only when the form
 * answers 1.
 */
#include "Dialogs/standin/PresetShapeIlskDialogs.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "DrawingTools/BuiltinTools.h"

namespace tarvel::model {

namespace {

// A decimal number (blanks around it allowed) within [low, high].
bool PresetParseNumber(const CString& text, double low, double high, double& out)
{
    std::string s = text.ToUtf8();
    // std::from_chars skips no leading blanks, and the check below wants the whole text used up,
    // so " 12 " passes only because both ends are trimmed.
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    double value = 0;
    // Fixed format takes no exponent: "1e3" stops at the e, end falls short and the text is
    // refused, as "12px" is. The finite check is needed for "nan", which from_chars parses and
    // neither range comparison would catch.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(value) || value < low ||
        value > high)
        return false;
    out = value;
    return true;
}

} // namespace

CString PresetNumberText(double value)
{
    if (!std::isfinite(value))
        return CString::FromUtf8("0");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    // The two decimals guarantee a point, which stops the zero trimming: 100.00 becomes "100." and
    // then "100", while 12.50 becomes "12.5".
    char* end = r.ptr;
    while (end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    std::string text(buf, end);
    // A small negative such as -0.001 prints as "-0.00" and is trimmed to "-0".
    if (text == "-0")
        text = "0";
    return CString::FromUtf8(text);
}

PresetShapeModel::PresetShapeModel(bool rectangle, double width, double height, double cornerRadius,
                                   bool fromCenter)
    : m_rectangle(rectangle),
      m_widthText(PresetNumberText(width)),
      m_heightText(PresetNumberText(height)),
      m_radiusText(PresetNumberText(cornerRadius)),
      m_fromCenter(fromCenter),
      m_width(width),
      m_height(height),
      m_cornerRadius(cornerRadius)
{
}

bool PresetShapeModel::ValidateAndApply()
{
    // Parsing goes into locals so that a refused text leaves all three values as they were. The
    // texts start with two decimals at most, so 10.128 comes back as 10.13 on OK even when nobody
    // edits it.
    double width = 0, height = 0, radius = 0;
    if (!PresetParseNumber(m_widthText, 0, kMaxPixels, width) || !PresetParseNumber(m_heightText, 0, kMaxPixels, height))
        return false;
    // An oval skips the radius text and keeps the radius it was constructed with.
    if (m_rectangle && !PresetParseNumber(m_radiusText, -kMaxPixels, kMaxPixels, radius))
        return false;
    m_width = width;
    m_height = height;
    if (m_rectangle)
        m_cornerRadius = radius;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void PresetShapeIlskDialog::InitControls()
{
    m_width = GetNode<UI_TextEdit>("UI_WIDTH");
    m_height = GetNode<UI_TextEdit>("UI_HEIGHT");
    // For an oval m_radius stays null, and the checks on it here and in ConnectControls skip it.
    if (m_model->m_rectangle)
        m_radius = GetNode<UI_TextEdit>("UI_RADIUS");
    m_center = GetNode<UI_Checkbox>("UI_CENTER");
    if (m_width)
        utils::SetStringValue(*m_width, m_model->m_widthText);
    if (m_height)
        utils::SetStringValue(*m_height, m_model->m_heightText);
    if (m_radius)
        utils::SetStringValue(*m_radius, m_model->m_radiusText);
    if (m_center)
        m_center->SetValue(m_model->m_fromCenter ? 1.0 : 0.0);
}

void PresetShapeIlskDialog::ConnectControls()
{
    // Edits only store raw text; ranges are checked in ValidateAndApply, so a half-typed number is
    // not refused while typing.
    if (m_width)
        m_width->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_width, m_model->m_widthText); });
    if (m_height)
        m_height->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_height, m_model->m_heightText); });
    if (m_radius)
        m_radius->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_radius, m_model->m_radiusText); });
    if (m_center)
        m_center->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_fromCenter = m_center->GetValue() >= 0.5; });
}

namespace {

int RunPresetDialog(bool rectangle, double& width, double& height, double& cornerRadius, bool& fromCenter)
{
    auto model = std::make_unique<model::PresetShapeModel>(rectangle, width, height, cornerRadius, fromCenter);
    auto dialog = std::make_unique<PresetShapeIlskDialog>(model.get());
    dialog->Launch(rectangle ? u"PresetRectangle" : u"PresetOval", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    if (ok) {
        width = model->m_width;
        height = model->m_height;
        cornerRadius = model->m_cornerRadius;
        fromCenter = model->m_fromCenter;
    }
    // The dialog first, then the model it edits.
    dialog.reset();
    model.reset();
    return ok ? 1 : 2;
}

} // namespace

int DoPresetRectangleIlskDialog(double& width, double& height, double& cornerRadius, bool& fromCenter)
{
    return RunPresetDialog(true, width, height, cornerRadius, fromCenter);
}

int DoPresetOvalIlskDialog(double& width, double& height, bool& fromCenter)
{
    // The shared runner wants a radius, but an oval neither shows nor parses it.
    double unused = 0;
    return RunPresetDialog(false, width, height, unused, fromCenter);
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
