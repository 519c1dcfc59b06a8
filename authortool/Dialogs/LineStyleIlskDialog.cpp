/*
 * Edits a stroke's thickness, style and style parameters in a dialog with a live preview. The
 * model works on its own copy of the SHAPE_LINE and writes it to the caller's stroke in
 * ValidateAndApply. The copy has six parameter words whose meaning depends on the style, while the
 * model keeps separate values for each style, and UpdateLineStyles converts between the two. Each
 * handler stores its control's value in the model, the copy or both and then redraws the preview
 * from the copy. Lengths are points in the dialog and twips, 20 to a point, in the stroke.
 */
#include "Dialogs/LineStyleIlskDialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Dialogs/NumberFieldFactories.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"

namespace tarvel::model {

namespace {

constexpr const char* kHairlineKey = "$$$/ID_LINE_HAIRLINE=Hairline";
// The smallest number accepted makes 2 twips, so a typed number cannot produce the thickness 1
// that stands for a hairline. The largest makes 4000, well within 16 bits.
constexpr double kMinThickness = 0.1;  // points
constexpr double kMaxThickness = 200;
constexpr int kTwipsPerPoint = 20;

CString HairlineText()
{
    CStringZ text;
    text.LoadString(kHairlineKey);
    return text;
}

// Folds the letters A to Z and leaves all other characters alone, so accented or non-Latin letters
// in a translated word have to match exactly.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// Keeps the low 16 bits and does no range check. Lengths arrive already limited to the 16-bit
// range by the twips functions, so they pass unchanged.
int16_t Word(int32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

} // namespace

LineStyleIlskDialogModel::LineStyleIlskDialogModel(SHAPE_LINE& target) : m_line(target), m_target(&target) {}

// Converts points to twips by cutting off the fraction, as used while a number is being typed:
// 1.28 points is 25.6 twips and gives 25. RoundedTwips gives 26 for the same length.
int32_t LineStyleIlskDialogModel::LiveTwips(float points)
{
    // The finite check follows the multiplication, so it catches a product that overflowed as well
    // as a bad input. Both give 0. Other values are limited to the 16-bit range before the cast,
    // which would be undefined for a float too large for the integer.
    const float twips = points * static_cast<float>(kTwipsPerPoint);
    return std::isfinite(twips) ? static_cast<int32_t>(std::trunc(std::fmax(-32768.0f, std::fmin(32767.0f, twips))))
                                : 0;
}

// Adds half a twip before cutting off, which rounds positive lengths to the nearest twip.
// UpdateLineStyles uses it when it writes the stroke.
int32_t LineStyleIlskDialogModel::RoundedTwips(float points)
{
    const double twips = static_cast<double>(points * static_cast<float>(kTwipsPerPoint)) + 0.5;
    return std::isfinite(twips) ? static_cast<int32_t>(std::trunc(std::fmax(-32768.0, std::fmin(32767.0, twips)))) : 0;
}

// Sets starting values for every style first, then lets the stroke overwrite those of its own
// style. The other styles keep the starting values, which appear when the user switches to them.
void LineStyleIlskDialogModel::Initialize()
{
    m_zoom = false;
    m_sharpCorners = (m_line.lineFlags & SHAPE_LINE::breakAtCorners) != 0;
    m_stipDotSize = 1, m_stipVariation = 2, m_stipDensity = 2;
    m_ragPattern = 1, m_ragAmplitude = 1, m_ragPeriod = 1;
    m_hatchThickness = 0, m_hatchSpace = 2, m_hatchRotate = 0, m_hatchJiggle = 0, m_hatchCurve = 0, m_hatchLength = 0;
    m_dash = 6, m_dashSpace = 6;
    m_dotSpacing = 2;
    // Has to come last, since the values set above would otherwise replace those read from the
    // stroke.
    UpdateLineStyles(false);
}

// Copies between the parameter words and the model's values for the present style: false reads the
// stroke into the model, true writes the model to the stroke. Both directions work on the model's
// own copy, not on the caller's stroke.
void LineStyleIlskDialogModel::UpdateLineStyles(bool toStroke)
{
    SHAPE_LINE& l = m_line;
    if (!toStroke) {
        // The same word means different things by style: param1 is a dash length, a dot spacing, a
        // pattern, a dot size or a thickness. So the style decides which fields are read.
        switch (l.style) {
        case SHAPE_LINE::lineDashed:
            // A length that is none takes the model's and the stroke shows it.
            if (l.param1 > 0)
                m_dash = static_cast<float>(l.param1) / kTwipsPerPoint;
            else
                l.param1 = Word(LiveTwips(m_dash));
            // The gap is handled apart from the dash, so one can come from the stroke while the
            // other takes the starting value. With 6 points the word becomes 120.
            if (l.param2 > 0)
                m_dashSpace = static_cast<float>(l.param2) / kTwipsPerPoint;
            else
                l.param2 = Word(LiveTwips(m_dashSpace));
            break;
        case SHAPE_LINE::lineDotted:
            m_dotSpacing = static_cast<float>(l.param1) / kTwipsPerPoint;
            break;
        case SHAPE_LINE::lineRagged:
            m_ragPattern = l.param1, m_ragAmplitude = l.param2, m_ragPeriod = l.param3;
            break;
        case SHAPE_LINE::lineStipple:
            m_stipDotSize = l.param1, m_stipVariation = l.param2, m_stipDensity = l.param3;
            break;
        case SHAPE_LINE::lineHatched:
            m_hatchThickness = l.param1, m_hatchSpace = l.param2, m_hatchRotate = l.param3;
            m_hatchJiggle = l.param4, m_hatchCurve = l.param5, m_hatchLength = l.param6;
            break;
        default:
            break;
        }
        return;
    }
    // Replaces all the flags, so afterwards the corner flag is the only one that can be set.
    l.lineFlags = m_sharpCorners ? SHAPE_LINE::breakAtCorners : 0;
    // Clears the words left by the previous style. After a change from dashed to dotted, the old
    // gap would otherwise stay in param2.
    l.param1 = l.param2 = l.param3 = l.param4 = l.param5 = l.param6 = 0;
    switch (l.style) {
    // The lengths are computed again from the points, so a word stored while typing can change by
    // one twip here: 1.28 points goes from 25 to 26.
    case SHAPE_LINE::lineDashed:
        l.param1 = Word(RoundedTwips(m_dash));
        l.param2 = Word(RoundedTwips(m_dashSpace));
        break;
    case SHAPE_LINE::lineDotted:
        l.param1 = Word(RoundedTwips(m_dotSpacing));
        break;
    case SHAPE_LINE::lineRagged:
        l.param1 = Word(m_ragPattern), l.param2 = Word(m_ragAmplitude), l.param3 = Word(m_ragPeriod);
        break;
    case SHAPE_LINE::lineStipple:
        l.param1 = Word(m_stipDotSize), l.param2 = Word(m_stipVariation), l.param3 = Word(m_stipDensity);
        break;
    case SHAPE_LINE::lineHatched:
        l.param1 = Word(m_hatchThickness), l.param2 = Word(m_hatchSpace), l.param3 = Word(m_hatchRotate);
        l.param4 = Word(m_hatchJiggle), l.param5 = Word(m_hatchCurve), l.param6 = Word(m_hatchLength);
        break;
    // Styles without a case here have no parameters, and their words stay 0.
    default:
        break;
    }
}

// Takes a thickness from text: the localised hairline word, or a number of points. Returns false
// and leaves the stroke unchanged for anything else, with a message only when `report` is set.
bool LineStyleIlskDialogModel::SetLineThick(const CString& text, bool report)
{
    // The word is compared without regard to A-Z case, but with its blanks: they are trimmed only
    // for numbers, further down.
    if (Lower(CString(text).Str()) == Lower(HairlineText().Str())) {
        m_line.thickness = 1;
        return true;
    }
    std::string s = CString(text).ToUtf8();
    const size_t first = s.find_first_not_of(" \t");
    const size_t last = s.find_last_not_of(" \t");
    // Starts as not a number, so blank or unreadable text fails the range test without a case of
    // its own.
    double points = std::nan("");
    if (first != std::string::npos) {
        s = s.substr(first, last - first + 1);
        char* end = nullptr;
        const double parsed = std::strtod(s.c_str(), &end);
        // The number has to use up the whole text, so "2 pt" is refused instead of being read as
        // 2.
        if (end == s.c_str() + s.size())
            points = parsed;
    }
    // Written as a negated range because every comparison with NaN is false. Testing for below or
    // above the limits instead would let NaN through.
    if (!(points >= kMinThickness && points <= kMaxThickness)) {
        if (report)
            SketchUtilities::DisplayMessageBox(
                "$$$/IDS_INVALID_LINE_THICKNESS_NEW=Choose a line thickness between 0.1 and 200 points.",
                alertstyle::kOk, false);
        return false;
    }
    // Cuts to whole twips: 0.37 points is 7.4 twips, is stored as 7 and is shown as 0.35 from then
    // on.
    m_line.thickness = static_cast<int16_t>(std::trunc(points * kTwipsPerPoint));
    return true;
}

CString LineStyleIlskDialogModel::GetLineThick() const
{
    // Tested before formatting, since 1 would otherwise be shown as 0.05, a number SetLineThick
    // refuses.
    if (m_line.thickness == 1)
        return HairlineText();
    char buffer[32];
    // One twip is 0.05 points, so two decimals show every thickness exactly.
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(static_cast<float>(m_line.thickness) / 20.0f));
    std::string text = buffer;
    // Trailing zeros go first, then a bare point: 30 twips is "1.50" and becomes "1.5", 200 is
    // "10.00" and becomes "10". The decimals are always present, so the stripping stops at the
    // point and does not reach the zero of 10.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return CString::FromUtf8(text);
}

// Rewrites the words for the present style, then copies the whole stroke to the caller. Until this
// runs, the caller's stroke is as it was.
bool LineStyleIlskDialogModel::ValidateAndApply()
{
    UpdateLineStyles(true);
    if (m_target)
        *m_target = m_line;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

constexpr const char* kPointsLabel = "$$$/Dialog/LineStyle/Label/Pts=pts";

std::u16string Localised(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

} // namespace

LineStyleIlskDialog::~LineStyleIlskDialog() = default;

void LineStyleIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = &custom_controls::KestoPlaceholderAdapterFactory;
    AddNumberFieldFactories(map);
}

void LineStyleIlskDialog::InitControls()
{
    // Return in a field does not close the dialog: the layout marks no
    // default button, and the window keeps Return to its fields.
    m_container = GetNode<UI_View>("IDD_LINESTYLE");
    if (UI_Dialog* window = EnclosingDialog(m_container.get()))
        window->SetTextEditReturnClosesDialog(false);
    m_lineThick = GetNode<UI_Popup>("UI_LINESTYLE_LINETHICK");
    m_lineType = GetNode<UI_Popup>("UI_LINESTYLE_LINETYPE");
    m_dash = GetNode<UI_HotTextNumber>("UI_LINESTYLE_DASH");
    m_dashSpace = GetNode<UI_HotTextNumber>("UI_LINESTYLE_DASH_SPACE");
    m_dotSpacing = GetNode<UI_HotTextNumber>("UI_LINESTYLE_DOTSPACING");
    m_dashLabel = GetNode<UI_StaticText>("UI_LINESTYLE_DASH_label");
    m_dashSpaceLabel = GetNode<UI_StaticText>("UI_LINESTYLE_DASH_SPACE_label");
    m_dotSpacingLabel = GetNode<UI_StaticText>("UI_LINESTYLE_DOTSPACING_label");
    // The table below keeps addresses inside the model and its stroke, so a choice in a popup can
    // be stored without a case for each control.
    SHAPE_LINE& l = m_model->m_line;
    auto& m = *m_model;
    // Each row ties a popup to the model's value, the stroke's word and the style that uses them.
    // The words have to agree with UpdateLineStyles, or the preview and the applied stroke would
    // differ. The hatch rows are not in word order: jiggle is param4 and rotate param3.
    const struct {
        const char* name;
        int32_t* field;
        int16_t* word;
        uint8_t type;
    } parameters[] = {
        {"UI_LINESTYLE_STIPDOTSIZE", &m.m_stipDotSize, &l.param1, SHAPE_LINE::lineStipple},
        {"UI_LINESTYLE_STIPVARIATION", &m.m_stipVariation, &l.param2, SHAPE_LINE::lineStipple},
        {"UI_LINESTYLE_STIPDENSITY", &m.m_stipDensity, &l.param3, SHAPE_LINE::lineStipple},
        {"UI_LINESTYLE_RAGPATTERN", &m.m_ragPattern, &l.param1, SHAPE_LINE::lineRagged},
        {"UI_LINESTYLE_RAGAMPLITUDE", &m.m_ragAmplitude, &l.param2, SHAPE_LINE::lineRagged},
        {"UI_LINESTYLE_RAGPERIOD", &m.m_ragPeriod, &l.param3, SHAPE_LINE::lineRagged},
        {"UI_LINESTYLE_HATCHTHICKNESS", &m.m_hatchThickness, &l.param1, SHAPE_LINE::lineHatched},
        {"UI_LINESTYLE_HATCHSPACE", &m.m_hatchSpace, &l.param2, SHAPE_LINE::lineHatched},
        {"UI_LINESTYLE_HATCHJIGGLE", &m.m_hatchJiggle, &l.param4, SHAPE_LINE::lineHatched},
        {"UI_LINESTYLE_HATCHROTATE", &m.m_hatchRotate, &l.param3, SHAPE_LINE::lineHatched},
        {"UI_LINESTYLE_HATCHCURVE", &m.m_hatchCurve, &l.param5, SHAPE_LINE::lineHatched},
        {"UI_LINESTYLE_HATCHLENGTH", &m.m_hatchLength, &l.param6, SHAPE_LINE::lineHatched},
    };
    // Emptied first, so filling it again does not double the entries.
    m_parameters.clear();
    for (const auto& p : parameters) {
        // A label is found by its popup's name with "_label" added.
        const std::string label = std::string(p.name) + "_label";
        m_parameters.push_back({GetNode<UI_Popup>(p.name), GetNode<UI_StaticText>(label.c_str()), p.field, p.word, p.type});
    }
    m_zoom = GetNode<UI_Checkbox>("UI_LINESTYLE_ZOOM4X");
    m_breakAtCorners = GetNode<UI_Checkbox>("UI_LINESTYLE_BREAKATCORNERS");
    m_preview = GetNode<UI_LineStylePreview_Kesto>("UI_LINESTYLE_PREVIEW");
}

void LineStyleIlskDialog::ConnectControls()
{
    // Typing updates the preview without complaint, while a finished entry is checked and can
    // bring up a message. A cancelled edit does neither.
    if (m_lineThick)
        m_lineThick->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (message->kind == kChangeEditing) {
                OnPopLineThickChangedInteractive();
                return;
            }
            // An entry of the list chosen: its text is the thickness.
            if (message->kind == kChangeSelection || message->kind == kChangeValue) {
                // A negative value turns into a very large index, so the one comparison below
                // covers both ends of the list.
                const auto index = static_cast<size_t>(m_lineThick->GetValue());
                if (index < m_lineThick->GetItems().size())
                    m_lineThick->SetValueString(m_lineThick->GetItems()[index]);
            }
            if (message->kind != kChangeCancelled)
                OnPopLineThickChanged();
        });
    if (m_lineType)
        m_lineType->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnPopLineTypeChanged(); });
    // The handlers hold references to entries of m_parameters, so the vector has to be filled
    // before this and must not grow or be cleared while they are connected.
    for (const Parameter& p : m_parameters)
        if (p.popup)
            p.popup->NotifyWhenChanged([this, &p](UI_ControlChangedMessage*) { OnPopParameterChanged(p); });
    if (m_zoom)
        m_zoom->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnCheckZoomChanged(); });
    if (m_breakAtCorners)
        m_breakAtCorners->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnCheckBreakAtcornersChanged(); });
    SHAPE_LINE& l = m_model->m_line;
    // Binds a field to its value in points and its word in twips. Only messages sent while editing
    // are acted on; other kinds leave the stroke as it is.
    const auto number = [this](const std::shared_ptr<UI_HotTextNumber>& field, float& value, int16_t& word) {
        if (field)
            field->NotifyWhenChanged([this, field, &value, &word](UI_ControlChangedMessage* message) {
                if (message->kind == kChangeEditing)
                    OnNumChanged(field, value, word);
            });
    };
    number(m_dash, m_model->m_dash, l.param1);
    number(m_dashSpace, m_model->m_dashSpace, l.param2);
    number(m_dotSpacing, m_model->m_dotSpacing, l.param1);
    // The controls get their values after the handlers are connected.
    SetupControls();
}

void LineStyleIlskDialog::SetupControls()
{
    // The text is selected in full, so typing replaces the thickness shown.
    if (m_lineThick) {
        m_lineThick->SetPopupType(1);
        m_lineThick->SetValueString(m_model->GetLineThick().Str());
        m_lineThick->SetValueSelection(0, -1);
    }
    const std::u16string points = Localised(kPointsLabel);
    // Sets up one points field. The limits go in before the number because the field is told to
    // clamp to its range. The step of 0.25 points is exactly 5 twips, so stepping from a whole
    // number of twips loses nothing to rounding.
    const auto number = [&](const std::shared_ptr<UI_HotTextNumber>& field, float minimum, float maximum, float value) {
        if (!field)
            return;
        field->SetFormatFlags(UI_HotTextNumber::kFormatClampToRange | UI_HotTextNumber::kFormatShowUnit);
        field->SetUnitLabel(points);
        field->SetDecimalPlaces(2);
        field->SetIncrement(0.25);
        field->SetMinimum(minimum);
        field->SetMaximum(maximum);
        field->SetNumber(value);
    };
    if (m_zoom)
        utils::CheckCtrl(*m_zoom, m_model->m_zoom);
    if (m_breakAtCorners)
        utils::CheckCtrl(*m_breakAtCorners, m_model->m_sharpCorners);
    // The style value is used as the list index, so the popup's entries have to stand in the order
    // of the style values.
    if (m_lineType)
        utils::SetPopupIndex(*m_lineType, m_model->m_line.style);
    for (const Parameter& p : m_parameters)
        if (p.popup)
            utils::SetPopupIndex(*p.popup, *p.field);
    number(m_dash, m_model->m_dashMin, m_model->m_dashMax, m_model->m_dash);
    // The gap shares the limits of the dash, and OnNumChanged applies the same pairs.
    number(m_dashSpace, m_model->m_dashMin, m_model->m_dashMax, m_model->m_dashSpace);
    number(m_dotSpacing, m_model->m_dotSpacingMin, m_model->m_dotSpacingMax, m_model->m_dotSpacing);
    ShowHideControls();
    UpdatePreview();
}

// A control of another style is disabled as well as hidden. Either pointer can be null, and the
// other part is still handled.
void LineStyleIlskDialog::ShowType(UI_View* control, UI_StaticText* label, bool on)
{
    if (control) {
        utils::ShowCtrl(*control, on);
        utils::EnableCtrl(*control, on);
    }
    if (label)
        utils::ShowCtrl(*label, on);
}

void LineStyleIlskDialog::ShowHideControls()
{
    const uint8_t type = m_model->m_line.style;
    const bool dashed = type == SHAPE_LINE::lineDashed;
    const bool dotted = type == SHAPE_LINE::lineDotted;
    ShowType(m_dash.get(), m_dashLabel.get(), dashed);
    ShowType(m_dashSpace.get(), m_dashSpaceLabel.get(), dashed);
    ShowType(m_dotSpacing.get(), m_dotSpacingLabel.get(), dotted);
    // Goes through the three styles that use popups and matches each entry against its own style,
    // so popups of the other two are hidden.
    for (uint8_t shown : {SHAPE_LINE::lineStipple, SHAPE_LINE::lineRagged, SHAPE_LINE::lineHatched})
        for (const Parameter& p : m_parameters)
            if (p.type == shown)
                ShowType(p.popup.get(), p.label.get(), type == shown);
    // The rows of each type sit on top of each other: the window draws anew.
    if (m_container)
        m_container->Redraw();
}

void LineStyleIlskDialog::UpdatePreview()
{
    // Draws from the stroke copy, so handlers have to update its words or flags before calling
    // this. The zoom goes along as a separate value because it is not part of the stroke.
    if (m_preview)
        m_preview->UpdatePreview(m_model->m_line, m_model->m_zoom);
}

void LineStyleIlskDialog::OnPopLineThickChangedInteractive()
{
    // Half-typed text is normal here: "0." reads as 0, is refused without a message, and the
    // preview keeps the last good thickness.
    if (m_model->SetLineThick(CString(m_lineThick->GetValueString()), false))
        UpdatePreview();
}

void LineStyleIlskDialog::OnPopLineThickChanged()
{
    // Setting the popup's text notifies nothing here, so the popup keeps its
    // type (and its field on screen) while the text is put back.
    const CString text(m_lineThick->GetValueString());
    if (m_model->SetLineThick(text, true))
        UpdatePreview();
    else
        m_lineThick->SetValueString(m_model->GetLineThick().Str());
}

void LineStyleIlskDialog::OnPopLineTypeChanged()
{
    // An index outside the known styles, such as no selection, leaves the stroke unchanged.
    const int index = utils::GetPopupIndex(*m_lineType);
    if (index < 0 || index > SHAPE_LINE::lineHatched)
        return;
    // The style has to be set first, because UpdateLineStyles picks the words by it. The model
    // keeps each style's values, so going from dashed to dotted and back restores the dash
    // lengths.
    m_model->m_line.style = static_cast<uint8_t>(index);
    m_model->UpdateLineStyles(true);
    ShowHideControls();
    UpdatePreview();
}

void LineStyleIlskDialog::OnPopParameterChanged(const Parameter& parameter)
{
    // The index itself is the stored value: the third entry stores 2. It goes into the model's
    // field, which survives a change of style, and into the word, which the preview draws from.
    const int index = utils::GetPopupIndex(*parameter.popup);
    if (index < 0)
        return;
    *parameter.field = index;
    *parameter.word = static_cast<int16_t>(index);
    UpdatePreview();
}

void LineStyleIlskDialog::OnNumChanged(const std::shared_ptr<UI_HotTextNumber>& field, float& value, int16_t& word)
{
    // A number outside the field's limits (or none at all) never reaches
    // the stroke: it is refused before it is turned into twips.
    const bool dots = field == m_dotSpacing;
    // Both dash fields share one pair of limits, so it is enough to know whether this is the dot
    // field.
    const double minimum = dots ? m_model->m_dotSpacingMin : m_model->m_dashMin;
    const double maximum = dots ? m_model->m_dotSpacingMax : m_model->m_dashMax;
    const double typed = utils::GetNumberValue(*field);
    // The test for a finite number is needed because NaN would pass both comparisons.
    if (!std::isfinite(typed) || typed < minimum || typed > maximum)
        return;
    // The points are kept as typed and the word holds the cut-off twips, so UpdateLineStyles can
    // later round from the full value.
    value = static_cast<float>(typed);
    word = static_cast<int16_t>(model::LineStyleIlskDialogModel::LiveTwips(value));
    UpdatePreview();
}

void LineStyleIlskDialog::OnCheckZoomChanged()
{
    // Affects the preview only; no code here copies the zoom into the stroke.
    m_model->m_zoom = m_zoom->GetValue() == 1;
    UpdatePreview();
}

void LineStyleIlskDialog::OnCheckBreakAtcornersChanged()
{
    m_model->m_sharpCorners = m_breakAtCorners->GetValue() == 1;
    // Sets the flags the way UpdateLineStyles does, so the preview already shows the corners that
    // will be applied.
    m_model->m_line.lineFlags = m_model->m_sharpCorners ? SHAPE_LINE::breakAtCorners : 0;
    UpdatePreview();
}

// Returns 1 on OK and 2 for any other response. `line` is written by the model's ValidateAndApply,
// not here, so the result only tells the caller how the dialog ended.
int DoLineStyleIlskDialog(SHAPE_LINE& line)
{
    auto model = std::make_unique<model::LineStyleIlskDialogModel>(line);
    model->Initialize();
    auto dialog = std::make_unique<LineStyleIlskDialog>(model.get());
    dialog->Launch(u"LineStyle", u"", nullptr);
    const int response = dialog->GetResponse();
    model.reset();
    dialog.reset();
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
