/*
 * Edits a copy of a stroke record through a form. The model splits the record into a thickness
 * text and three indexes, the control handlers update those, and ValidateAndApply checks them
 * together before it writes them into m_line. The caller's record is replaced only after a
 * response of 1.
 */
#include "Dialogs/standin/LineStyleIlskDialog.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

constexpr double kMinPixels = 0.1;
constexpr double kMaxPixels = 200;

CString PixelsText(int16_t twips)
{
    // There are 20 twips to a pixel, and to_string writes six decimals. 25 twips become "1.250000"
    // and then "1.25"; 20 become "1.000000", then "1." and "1".
    std::string text = std::to_string(twips / 20.0);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return CString::FromUtf8(text);
}

// A decimal number between the limits, spaces round it allowed.
bool ParsePixels(const CString& text, double& out)
{
    const std::string s = text.ToUtf8();
    const char* begin = s.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // No digits were read, as with an empty text. Leading spaces are skipped by strtod itself,
    // trailing ones by the loop below.
    if (end == begin)
        return false;
    while (*end == ' ')
        ++end;
    // strtod also reads "inf" and "nan", and a NaN would pass both range comparisons, hence the
    // isfinite test.
    if (*end != '\0' || !std::isfinite(value) || value < kMinPixels || value > kMaxPixels)
        return false;
    out = value;
    return true;
}

} // namespace

LineStyleModel::LineStyleModel(const SHAPE_LINE& line)
    : m_line(line), m_thicknessText(PixelsText(line.thickness)), m_kind(line.style), m_cap(line.capType),
      m_join(line.joinType)
{
}

bool LineStyleModel::ValidateAndApply()
{
    double pixels = 0;
    if (!ParsePixels(m_thicknessText, pixels) || m_kind < 0 || m_kind > SHAPE_LINE::lineHatched || m_cap < 0 ||
        m_cap > 2 || m_join < 0 || m_join > 2)
        return false;
    // The parameters and flags belong to the old kind, so a new kind starts from zero; an
    // unchanged kind keeps them.
    if (m_kind != m_line.style) {
        m_line.param1 = m_line.param2 = m_line.param3 = m_line.param4 = m_line.param5 = m_line.param6 = 0;
        m_line.lineFlags = 0;
        m_line.style = static_cast<uint8_t>(m_kind);
    }
    // Fractions of a twip are dropped: 1.27 pixels are 25.4 and become 25. The upper limit of 200
    // gives 4000, well within int16_t.
    m_line.thickness = static_cast<int16_t>(std::trunc(pixels * 20));
    m_line.capType = static_cast<uint8_t>(m_cap);
    m_line.joinType = static_cast<uint8_t>(m_join);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void LineStyleIlskDialog::InitControls()
{
    m_thickness = GetNode<UI_TextEdit>("UI_THICKNESS");
    m_kind = GetNode<UI_Popup>("UI_KIND");
    m_cap = GetNode<UI_Popup>("UI_CAP");
    m_join = GetNode<UI_Popup>("UI_JOIN");
    if (m_thickness)
        utils::SetStringValue(*m_thickness, m_model->m_thicknessText);
    if (m_kind)
        m_kind->SetValue(m_model->m_kind);
    if (m_cap)
        m_cap->SetValue(m_model->m_cap);
    if (m_join)
        m_join->SetValue(m_model->m_join);
}

void LineStyleIlskDialog::ConnectControls()
{
    if (m_thickness)
        m_thickness->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_thickness, m_model->m_thicknessText); });
    auto bind = [](const std::shared_ptr<UI_Popup>& popup, int& value) {
        // The handler refers to the model's field, so the model must outlive the dialog. It takes
        // the popup as a raw pointer, since a shared one would let the popup's own handler keep it
        // alive.
        if (popup)
            popup->NotifyWhenChanged([&value, raw = popup.get()](UI_ControlChangedMessage*) {
                value = static_cast<int>(raw->GetValue());
            });
    };
    bind(m_kind, m_model->m_kind);
    bind(m_cap, m_model->m_cap);
    bind(m_join, m_model->m_join);
}

int DoLineStyleIlskDialog(SHAPE_LINE& line)
{
    auto model = std::make_unique<model::LineStyleModel>(line);
    auto dialog = std::make_unique<LineStyleIlskDialog>(model.get());
    dialog->Launch(u"LineStyle", u"", nullptr);
    const int response = dialog->GetResponse();
    // m_line holds the edits once ValidateAndApply has accepted them.
    if (response == 1)
        line = model->m_line;
    dialog.reset();
    model.reset();
    return response;
}

} // namespace tarvel::dialogs
