/*
 * Runs the optimize, straighten and smooth commands on a sketch view, with a model and a dialog
 * for each. The Do function builds the model, which loads its settings from the preferences, and
 * launches the dialog on it. Control handlers write what the user enters into the model and then
 * ask for a preview, which goes through the shared ApplyPreviewRule along with the model's
 * previewActive flag. ValidateAndApply saves the settings and runs the command itself only when
 * previewActive is off, so curves that a preview already changed are not processed twice. After
 * the dialog closes, the Do function combines its response with previewActive to deal with a
 * preview left behind.
 */
#include "Dialogs/CurveIlskDialogs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "SketchView/SketchView.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/PreviewSteps.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

using kestoprocore::KSPreferences;

namespace tarvel::model {

namespace {

// These are the section names for both reading and writing the preferences. A renamed section
// would no longer find what was saved under the old name, and the defaults in Initialize would
// apply.
constexpr const char16_t* kOptimize = u"Optimize Curves";
constexpr const char16_t* kSmooth = u"Smooth Curves";
constexpr const char16_t* kStraighten = u"Straighten Curves";

} // namespace

// A null view is accepted and gives a null document. Initialize is called here because a base
// constructor cannot reach the override of a derived class, and the dialog needs the settings
// loaded before it fills its controls.
OptimizeCurvesIlskDialogModel::OptimizeCurvesIlskDialogModel(CSketchView* view)
    : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    Initialize();
}

// Strength starts at 0 for every new model, while the two checkboxes come from the preferences and
// default to on. The curve counts are zeroed so that totals shown without any run read 0 and 0.
void OptimizeCurvesIlskDialogModel::Initialize()
{
    strength = 0;
    previewActive = false;
    curvesBefore = curvesAfter = 0;
    showTotals = KSPreferences::GetProfileBool(kOptimize, u"Show Totals", true);
    preview = KSPreferences::GetProfileBool(kOptimize, u"Preview", true);
}

void OptimizeCurvesIlskDialogModel::ApplyPreview()
{
    // The rule gets the preview switch, the strength and previewActive, and does the optimizing
    // through the callback. The callback's result tells it whether OptimizeCurves reported the
    // change as kept.
    dialogs::ApplyPreviewRule(m_view, preview, strength, previewActive, [&] {
        int before = 0, after = 0;
        const bool kept = m_view->OptimizeCurves(static_cast<int>(strength), &before, &after, true);
        // The counts are stored whatever the result, because ValidateAndApply reports them when it
        // relies on the preview and does not optimize again.
        curvesBefore = before;
        curvesAfter = after;
        return kept;
    });
}

bool OptimizeCurvesIlskDialogModel::ValidateAndApply()
{
    KSPreferences::WriteProfileInt(kOptimize, u"Strength", static_cast<int>(strength));
    KSPreferences::WriteProfileBool(kOptimize, u"Show Totals", showTotals);
    KSPreferences::WriteProfileBool(kOptimize, u"Preview", preview);
    // These start with the preview's counts and are overwritten only if the command runs below.
    // With previewActive set, the message therefore describes the preview the user accepted.
    int before = curvesBefore, after = curvesAfter;
    if (!previewActive && m_view)
        m_view->OptimizeCurves(static_cast<int>(strength), &before, &after, true);
    if (showTotals)
        SketchUtilities::DisplayMessageBox(dialogs::OptimizeTotalsMessage(before, after).c_str(), alertstyle::kOk,
                                           false);
    return true;
}

StraightenCurvesIlskDialogModel::StraightenCurvesIlskDialogModel(CSketchView* view)
    : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    Initialize();
}

void StraightenCurvesIlskDialogModel::Initialize()
{
    strength = 0;
    previewActive = false;
    preview = KSPreferences::GetProfileBool(kStraighten, u"Preview", true);
}

void StraightenCurvesIlskDialogModel::ApplyPreview()
{
    // This callback always answers true, since nothing is taken from StraightenCurves that could
    // say the curves stayed unchanged.
    dialogs::ApplyPreviewRule(m_view, preview, strength, previewActive, [&] {
        m_view->StraightenCurves(static_cast<int>(strength));
        return true;
    });
}

bool StraightenCurvesIlskDialogModel::ValidateAndApply()
{
    // The strength is stored under "Straighten" here, not under "Strength" as in the other two
    // models.
    KSPreferences::WriteProfileInt(kStraighten, u"Straighten", static_cast<int>(strength));
    KSPreferences::WriteProfileBool(kStraighten, u"Preview", preview);
    if (!previewActive && m_view)
        m_view->StraightenCurves(static_cast<int>(strength));
    return true;
}

SmoothCurvesIlskDialogModel::SmoothCurvesIlskDialogModel(CSketchView* view)
    : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    Initialize();
}

void SmoothCurvesIlskDialogModel::Initialize()
{
    strength = 0;
    previewActive = false;
    // The angle names cross over: "Maximum Angle" holds belowAngle, the upper bound for angles
    // below a limit, and "Minimum Angle" holds aboveAngle. ValidateAndApply writes the same pairs,
    // so a change to one key must be made in both places.
    belowAngle = KSPreferences::GetProfileInt(kSmooth, u"Maximum Angle", 90);
    aboveAngle = KSPreferences::GetProfileInt(kSmooth, u"Minimum Angle", 110);
    useBelowAngle = KSPreferences::GetProfileBool(kSmooth, u"Show Maximum Angle", true);
    useAboveAngle = KSPreferences::GetProfileBool(kSmooth, u"Show Minimum Angle", false);
    preview = KSPreferences::GetProfileBool(kSmooth, u"Preview", true);
}

// Both the preview and the final command come through here, so the rules for switched-off limits
// live in one place. The view is checked here, which is why ValidateAndApply can call it without a
// test of its own.
void SmoothCurvesIlskDialogModel::Run(bool forPreview)
{
    if (!m_view)
        return;
    const double below = useBelowAngle ? static_cast<double>(belowAngle) : 0;
    // A switched-off limit is replaced by a fixed value: 0 for below, and for above 180 in a
    // preview or 360 in the final run. With below on at 90 and above off, a preview passes 90 and
    // 180, the final run 90 and 360. With above on at 110, both pass 110.
    const double above = useAboveAngle ? static_cast<double>(aboveAngle) : forPreview ? 180 : 360;
    m_view->SmoothCurves(static_cast<int>(strength), below, above);
}

void SmoothCurvesIlskDialogModel::DoPreview()
{
    dialogs::ApplyPreviewRule(m_view, preview, strength, previewActive, [&] {
        Run(true);
        return true;
    });
}

bool SmoothCurvesIlskDialogModel::ValidateAndApply()
{
    KSPreferences::WriteProfileInt(kSmooth, u"Strength", static_cast<int>(strength));
    KSPreferences::WriteProfileInt(kSmooth, u"Maximum Angle", static_cast<int>(belowAngle));
    KSPreferences::WriteProfileInt(kSmooth, u"Minimum Angle", static_cast<int>(aboveAngle));
    KSPreferences::WriteProfileBool(kSmooth, u"Show Maximum Angle", useBelowAngle);
    KSPreferences::WriteProfileBool(kSmooth, u"Show Minimum Angle", useAboveAngle);
    KSPreferences::WriteProfileBool(kSmooth, u"Preview", preview);
    if (!previewActive)
        Run(false);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

constexpr int kFocusReason = 3;

// The fields: hot-text numbers kept within their ranges, taking numbers
// alone when typed in place.
nubraardwynilsk::ClientWidgetAdapterP NumberFactory(const corvane::dictionary_t& parameters,
                                                    const nubraardwynilsk::WidgetNode& node,
                                                    const nubraardwynilsk::FactoryToken&)
{
    // Typed in place (a click opens the value), or scrubbed.
    auto field = std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
    field->SetFormatFlags(UI_HotTextNumber::kFormatClampToRange);
    field->SetNodeID(node.name);
    field->SetWantsKeyboardFocus(true);
    return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
}

// A control missing from the layout is skipped. The range is set before the number because the
// field clamps to its range, so the value should meet the limits meant for it.
void SetUp(UI_HotTextNumber* field, double maximum, int decimals, int64_t value)
{
    if (!field)
        return;
    field->SetMinimum(0);
    field->SetMaximum(maximum);
    field->SetDecimalPlaces(decimals);
    field->SetNumber(static_cast<double>(value));
}

// The field's number within the range, truncated toward zero.
bool FieldValue(const UI_HotTextNumber& field, double low, double high, int64_t& out)
{
    const double typed = field.GetNumber();
    // NaN and infinity are refused before the conversion, since casting NaN to an integer is
    // undefined. The caller's value then stays as it was, and the false result keeps the handlers
    // from starting a preview.
    if (!std::isfinite(typed))
        return false;
    // Clamping comes first, so the cast always gets a number that fits. With a range of 0 to 100,
    // 250 gives 100, -3 gives 0 and 33.75 gives 33, even in a field that shows two decimals.
    out = static_cast<int64_t>(std::trunc(std::clamp(typed, low, high)));
    return true;
}

void Check(UI_Checkbox* box, bool on)
{
    if (box)
        box->SetValue(on ? 1 : 0);
}

// Calls the dialog's handler on every change of the control (for a number,
// every change of its value: not again when the typing or scrubbing that
// made it ends).
template <class Control, class Dialog>
void Connect(const std::shared_ptr<Control>& control, Dialog* dialog, void (Dialog::*handler)())
{
    // Handlers are attached only to controls that exist, so a handler can use its own control
    // without a null test. The callback keeps a plain pointer to the dialog, which must still be
    // alive whenever the control reports a change.
    if (control)
        control->NotifyWhenChanged([dialog, handler](UI_ControlChangedMessage* message) {
            // A missing message counts as a change. Only the commit notice is dropped, because the
            // value it confirms was already handled and would otherwise cause a second preview.
            if (!message || message->kind != kChangeCommitted)
                (dialog->*handler)();
        });
}

void LogUsage(const char16_t* name)
{
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, name, nullptr);
}

} // namespace

std::u16string OptimizeTotalsMessage(int before, int after)
{
    // The percentage is widened to 64 bits so that the multiplication by 100 cannot overflow, and
    // it is cut toward zero. From 40 curves to 30 gives 25, from 3 to 1 gives 66, and from 10 to
    // 12 gives -20. A starting count of 0 gives 0 instead of a division by zero.
    const int reduction = before > 0 ? static_cast<int>((int64_t{before} - after) * 100 / before) : 0;
    auto digits = [](int value) {
        std::u16string out;
        // The output of std::to_string is plain ASCII, so each character can be widened by a cast.
        for (char c : std::to_string(value))
            out += static_cast<char16_t>(c);
        return out;
    };
    const std::u16string values[3] = {digits(before), digits(after), digits(reduction)};
    // The position in the list matches the placeholder number: @0 is the old count, @1 the new one
    // and @2 the reduction. The seven remaining entries are null.
    const std::u16string* const list[10] = {&values[0], &values[1], &values[2]};
    return ReplacePlaceholders(
        LoadLocalizedText("$$$/IDS_OPTIMIZE_TOTALS=The original shapes had @0 curves.^n^nThe optimized shape has @1 "
                          "curves.^n^nThis is a @2% reduction."),
        list);
}

// ----- Optimize Curves

OptimizeCurvesIlskDialog::~OptimizeCurvesIlskDialog() = default;

void OptimizeCurvesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The layout's "hot_number" elements are built by NumberFactory, which makes them the
    // UI_HotTextNumber fields that InitControls asks for.
    map["hot_number"] = NumberFactory;
}

void OptimizeCurvesIlskDialog::InitControls()
{
    m_strength = GetNode<UI_HotTextNumber>("UI_STRENGTH");
    m_totals = GetNode<UI_Checkbox>("UI_TOTAL");
    m_preview = GetNode<UI_Checkbox>("UI_PREVIEW");
    SetUp(m_strength.get(), 100, 2, m_model->strength);
    Check(m_totals.get(), m_model->showTotals);
    Check(m_preview.get(), m_model->preview);
}

void OptimizeCurvesIlskDialog::ConnectControls()
{
    Connect(m_strength, this, &OptimizeCurvesIlskDialog::OnInlineEditNumberChanged);
    Connect(m_totals, this, &OptimizeCurvesIlskDialog::OnTotalsCheckBoxChanged);
    Connect(m_preview, this, &OptimizeCurvesIlskDialog::OnPreviewCheckBoxChanged);
}

void OptimizeCurvesIlskDialog::OnInlineEditNumberChanged()
{
    // No test of the preview switch is needed here, because ApplyPreview hands that switch to the
    // rule.
    if (FieldValue(*m_strength, 0, 100, m_model->strength))
        m_model->ApplyPreview();
}

void OptimizeCurvesIlskDialog::OnTotalsCheckBoxChanged()
{
    // The totals choice affects only the closing message, so no preview is run.
    m_model->showTotals = m_totals->GetValue() == 1;
}

void OptimizeCurvesIlskDialog::OnPreviewCheckBoxChanged()
{
    // The model is updated first because ApplyPreview reads the switch from it. The call is made
    // when the box is cleared too, so the rule also learns that previewing was turned off.
    m_model->preview = m_preview->GetValue() == 1;
    m_model->ApplyPreview();
}

void OptimizeCurvesIlskDialog::ChangeInitialFocus()
{
    if (m_strength)
        m_strength->UI_GainKeyboardFocus(kFocusReason);
}

int DoOptimizeCurvesIlskDialog(CSketchView* view)
{
    auto model = std::make_unique<model::OptimizeCurvesIlskDialogModel>(view);
    LogUsage(u"Optimize Curves  COptimizeCurvesDial");
    auto dialog = std::make_unique<OptimizeCurvesIlskDialog>(model.get());
    dialog->Launch(u"OptimizeCurves", u"", nullptr);
    // The result is 2 when the dialog closed with a response other than 1 while a preview was
    // still active, and 1 in all other cases. It has to be worked out before the model is
    // released, since previewActive lives there.
    const int result = dialog->GetResponse() != 1 && model->previewActive ? 2 : 1;
    model.reset();
    dialog.reset();
    return result;
}

// ----- Advanced Straighten

StraightenCurvesIlskDialog::~StraightenCurvesIlskDialog() = default;

void StraightenCurvesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["hot_number"] = NumberFactory;
}

void StraightenCurvesIlskDialog::InitControls()
{
    m_strength = GetNode<UI_HotTextNumber>("UI_STRENGTH");
    m_preview = GetNode<UI_Checkbox>("UI_PREVIEW");
    SetUp(m_strength.get(), 100, 2, m_model->strength);
    Check(m_preview.get(), m_model->preview);
}

void StraightenCurvesIlskDialog::ConnectControls()
{
    Connect(m_strength, this, &StraightenCurvesIlskDialog::OnInlineEditNumberChanged);
    Connect(m_preview, this, &StraightenCurvesIlskDialog::OnPreviewCheckBoxChanged);
}

void StraightenCurvesIlskDialog::OnInlineEditNumberChanged()
{
    if (FieldValue(*m_strength, 0, 100, m_model->strength))
        m_model->ApplyPreview();
}

void StraightenCurvesIlskDialog::OnPreviewCheckBoxChanged()
{
    m_model->preview = m_preview->GetValue() == 1;
    m_model->ApplyPreview();
}

void StraightenCurvesIlskDialog::ChangeInitialFocus()
{
    if (m_strength)
        m_strength->UI_GainKeyboardFocus(kFocusReason);
}

int DoStraightenCurvesIlskDialog(CSketchView* view)
{
    auto model = std::make_unique<model::StraightenCurvesIlskDialogModel>(view);
    LogUsage(u"Advanced Straighten  CStraightenCurvesDial");
    auto dialog = std::make_unique<StraightenCurvesIlskDialog>(model.get());
    dialog->Launch(u"StraightenCurves", u"", nullptr);
    // This follows the same convention as the optimize command: 2 tells the caller that a preview
    // is still active after a response other than 1. Nothing is undone here.
    const int result = dialog->GetResponse() != 1 && model->previewActive ? 2 : 1;
    model.reset();
    dialog.reset();
    return result;
}

// ----- Advanced Smooth

SmoothCurvesIlskDialog::~SmoothCurvesIlskDialog() = default;

void SmoothCurvesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["hot_number"] = NumberFactory;
}

void SmoothCurvesIlskDialog::InitControls()
{
    // This field is fetched ahead of the others because the search for the enclosing window starts
    // from it.
    m_below = GetNode<UI_HotTextNumber>("UI_INLINE_BELOW");
    // Return in a field commits its value (and previews it); it does not
    // close the dialog (the window is the one the layout's nodes lie in).
    if (nubraui::controls::UI_Dialog* window = nubraui::controls::EnclosingDialog(m_below.get()))
        window->SetTextEditReturnClosesDialog(false);
    m_above = GetNode<UI_HotTextNumber>("UI_INLINE_ABOVE");
    m_strength = GetNode<UI_HotTextNumber>("UI_INLINE_STRENGTH");
    m_useBelow = GetNode<UI_Checkbox>("UI_CHECKBOX_BELOW");
    m_useAbove = GetNode<UI_Checkbox>("UI_CHECKBOX_ABOVE");
    m_preview = GetNode<UI_Checkbox>("UI_CHECKBOX_PREVIEW");
    SetUp(m_below.get(), 180, 0, m_model->belowAngle);
    SetUp(m_above.get(), 180, 0, m_model->aboveAngle);
    SetUp(m_strength.get(), 100, 0, m_model->strength);
    Check(m_useBelow.get(), m_model->useBelowAngle);
    Check(m_useAbove.get(), m_model->useAboveAngle);
    Check(m_preview.get(), m_model->preview);
}

void SmoothCurvesIlskDialog::ConnectControls()
{
    Connect(m_below, this, &SmoothCurvesIlskDialog::OnAngleBelowEditChanged);
    Connect(m_above, this, &SmoothCurvesIlskDialog::OnAngleAboveEditChanged);
    Connect(m_strength, this, &SmoothCurvesIlskDialog::OnSmoothingStrengthEditChanged);
    Connect(m_useBelow, this, &SmoothCurvesIlskDialog::OnAngleBelowCheckBoxChanged);
    Connect(m_useAbove, this, &SmoothCurvesIlskDialog::OnAngleAboveCheckBoxChanged);
    Connect(m_preview, this, &SmoothCurvesIlskDialog::OnPreviewChanged);
}

void SmoothCurvesIlskDialog::OnAngleBelowEditChanged()
{
    // The angle is stored even while previewing is off, so the final run still uses it. Only the
    // preview depends on the switch.
    if (FieldValue(*m_below, 0, 180, m_model->belowAngle) && m_model->preview)
        m_model->DoPreview();
}

void SmoothCurvesIlskDialog::OnAngleAboveEditChanged()
{
    if (FieldValue(*m_above, 0, 180, m_model->aboveAngle) && m_model->preview)
        m_model->DoPreview();
}

void SmoothCurvesIlskDialog::OnSmoothingStrengthEditChanged()
{
    if (FieldValue(*m_strength, 0, 100, m_model->strength) && m_model->preview)
        m_model->DoPreview();
}

void SmoothCurvesIlskDialog::OnAngleBelowCheckBoxChanged()
{
    m_model->useBelowAngle = m_useBelow->GetValue() == 1;
    // At least one limit stays on. Clearing below switches above on, in the model and in its
    // checkbox, so the two keep agreeing. If both were on, above simply remains on.
    if (!m_model->useBelowAngle) {
        m_model->useAboveAngle = true;
        Check(m_useAbove.get(), true);
    }
    m_model->DoPreview();
}

void SmoothCurvesIlskDialog::OnAngleAboveCheckBoxChanged()
{
    m_model->useAboveAngle = m_useAbove->GetValue() == 1;
    // This mirrors the rule for the other box: clearing above brings below back only when below is
    // off as well. Both limits may be on together, but a user cannot clear both.
    if (!m_model->useAboveAngle && !m_model->useBelowAngle) {
        m_model->useBelowAngle = true;
        Check(m_useBelow.get(), true);
    }
    m_model->DoPreview();
}

void SmoothCurvesIlskDialog::OnPreviewChanged()
{
    // DoPreview is called for either state of the box, unlike in the number handlers, so that
    // switching the preview off reaches the rule as well.
    m_model->preview = m_preview->GetValue() == 1;
    m_model->DoPreview();
}

void SmoothCurvesIlskDialog::ChangeInitialFocus()
{
    if (m_below)
        m_below->UI_GainKeyboardFocus(kFocusReason);
}

void DoSmoothCurvesIlskDialog(CSketchView* view)
{
    auto model = std::make_unique<model::SmoothCurvesIlskDialogModel>(view);
    LogUsage(u"Advanced Smooth  CSmoothCurvesDial");
    auto dialog = std::make_unique<SmoothCurvesIlskDialog>(model.get());
    dialog->Launch(u"SmoothCurves", u"", nullptr);
    // The smooth command takes back a leftover preview itself with an undo on the view, and so
    // returns nothing, where the other two commands report 2 to their caller. After response 1 the
    // smoothed curves stay.
    if (dialog->GetResponse() != 1 && model->previewActive && view)
        view->HandleEditUndo();
    model.reset();
    dialog.reset();
}

} // namespace tarvel::dialogs
