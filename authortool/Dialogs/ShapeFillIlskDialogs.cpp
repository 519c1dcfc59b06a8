/*
 * Ties two dialogs to stored preferences and to a distance kept in twips. Each model reads its
 * preference section and the ruler unit; the dialog shows those values, and its handlers write
 * edits straight back to the model, so validation reads the model and not the controls. One
 * twips-per-unit factor serves both display and input. Expand Fill changes the shapes during
 * validation, while Soften Fill Edges leaves its caller a response and stored values. The soften
 * model must be initialised after construction, before its dialog shows it.
 */
#include "Dialogs/ShapeFillIlskDialogs.h"

#include <cmath>
#include <functional>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "Dialogs/NumberFieldFactories.h"
#include "Dialogs/SketchControllerApply.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Units.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

using kestoprocore::KSPreferences;

namespace tarvel::model {

namespace {

constexpr const char16_t* kExpandSection = u"Expand Shape";
constexpr const char16_t* kSoftenSection = u"Soften Edges";

// Fills type, name and factor together, so that the unit name beside the field matches the factor
// used to convert its number. The factor is twips per unit: with 20, a distance of 80 twips is
// shown as 4.00.
void ReadUnit(const CSketchDoc* document, int32_t& type, CString& name, double& factor)
{
    type = DocumentUnitType(document);
    GetUnitString(type, name);
    factor = static_cast<double>(UnitFactor(type));
}

} // namespace

int32_t DocumentUnitType(const CSketchDoc* document)
{
    return document ? StageOf(*document).GetRulerUnits() : 5;
}

ExpandFillModel::ExpandFillModel(CSketchView* view) : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    // Loading happens here, so the caller needs no separate call; the soften model leaves that
    // call to its caller.
    Initialize();
}

void ExpandFillModel::Initialize()
{
    m_mode = KSPreferences::GetProfileInt(kExpandSection, u"Expand", kExpand);
    m_distance = KSPreferences::GetProfileInt(kExpandSection, u"Distance", 80);
    ReadUnit(m_document, m_unitType, m_unitName, m_unitFactor);
}

bool ExpandFillModel::ValidateAndApply()
{
    if (!sketch_controller::ValidateExpandFillChanges(m_view, this))
        return false;
    // Stored before the shapes are touched, so values that passed the check are remembered even
    // when the change itself fails.
    KSPreferences::WriteProfileInt(kExpandSection, u"Distance", m_distance);
    KSPreferences::WriteProfileInt(kExpandSection, u"Expand", m_mode);
    // A step that an error rolled back is said so, and the dialog stays.
    if (!sketch_controller::ApplyExpandFillChanges(m_view, this)) {
        sketch_controller::ShowApplyFailed();
        return false;
    }
    return true;
}

SoftenEdgesIlskDialogModel::SoftenEdgesIlskDialogModel(CSketchDoc* document) : DialogModel(document) {}

// "Expand" holds the mode as it is (0 grows, any other value shrinks), and
// the view's softening command reads it the same way.
void SoftenEdgesIlskDialogModel::Initialize()
{
    m_distance = KSPreferences::GetProfileInt(kSoftenSection, u"Distance", 80);
    m_steps = KSPreferences::GetProfileInt(kSoftenSection, u"Steps", 4);
    m_mode = KSPreferences::GetProfileInt(kSoftenSection, u"Expand", kExpand);
    ReadUnit(m_document, m_unitType, m_unitName, m_unitFactor);
}

bool SoftenEdgesIlskDialogModel::ValidateAndApply()
{
    // The result stays in the model because HandleOkButton picks the field to focus from it. After
    // a failed check nothing is written, and the earlier preferences remain.
    m_checkResult = sketch_controller::ValidateSoftenEdgesChanges(this);
    if (m_checkResult != kValid)
        return false;
    KSPreferences::WriteProfileInt(kSoftenSection, u"Distance", m_distance);
    KSPreferences::WriteProfileInt(kSoftenSection, u"Steps", m_steps);
    KSPreferences::WriteProfileInt(kSoftenSection, u"Expand", m_mode);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// The distance field's number as shown (two decimals) in whole twips,
// truncated toward zero; beyond the range of a number of twips it is held
// at its ends, which the check on OK refuses.
int32_t TwipsOf(const UI_NumberEdit& field, double factor)
{
    // With a factor of 20, an entry of 4.27 gives 85.4 and is kept as 85 twips, which would be
    // shown as 4.25 the next time.
    const double twips = std::trunc(utils::GetNumberValue(field, 1) * factor);
    // NaN and infinity have no integer value to convert to; they become 0, which is below the
    // smallest distance the checks accept.
    if (!std::isfinite(twips))
        return 0;
    // Both limits fit in 32 bits. Casting a double beyond the range of int32_t would be undefined
    // behaviour, so the clamp has to come before the cast.
    return static_cast<int32_t>(std::fmax(-2e9, std::fmin(2e9, twips)));
}

void ShowDistance(UI_NumberEdit& field, UI_StaticText* unit, const CString& unitName, int32_t twips, double factor)
{
    field.SetDecimalPlaces(2);
    utils::SetNumberValue(field, twips / factor);
    if (unit)
        utils::SetStringValue(*unit, unitName);
}

void Check(const std::shared_ptr<UI_RadioButton>& button, bool on)
{
    if (button)
        utils::CheckCtrl(*button, on);
}

// Connects the handler only if the field exists, so the handlers can use their field without a
// null test. Changes still being edited count as well as committed ones, which keeps the model
// current if OK comes while the field is being edited.
template <class Edit>
void OnEdit(const std::shared_ptr<Edit>& field, std::function<void()> handler)
{
    if (field)
        field->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage* message) {
            if (message->kind == kChangeEditing || message->kind == kChangeCommitted)
                handler();
        });
}

void OnChosen(const std::shared_ptr<UI_RadioButton>& button, std::function<void()> handler)
{
    if (button)
        button->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage*) { handler(); });
}

} // namespace

// ----- Expand Fill

ExpandFillIlskDialog::~ExpandFillIlskDialog() = default;

void ExpandFillIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
}

void ExpandFillIlskDialog::InitControls()
{
    m_distance = GetNode<UI_NumberEdit>("UI_DISTANCE");
    m_unit = GetNode<UI_StaticText>("UI_DISTANCE_UNIT");
    m_expand = GetNode<UI_RadioButton>("UI_EXPAND");
    m_inset = GetNode<UI_RadioButton>("UI_INSET");
    if (m_distance)
        ShowDistance(*m_distance, m_unit.get(), m_model->m_unitName, m_model->m_distance, m_model->m_unitFactor);
    // A stored mode other than 0 and 1 checks neither (OK then insets).
    Check(m_expand, m_model->m_mode == model::ExpandFillModel::kExpand);
    Check(m_inset, m_model->m_mode == model::ExpandFillModel::kInset);
}

void ExpandFillIlskDialog::ConnectControls()
{
    OnEdit(m_distance, [this] { OnDistanceEditChanged(); });
    OnChosen(m_expand, [this] { OnExpandButton(); });
    OnChosen(m_inset, [this] { OnInsetButton(); });
}

void ExpandFillIlskDialog::OnDistanceEditChanged()
{
    m_model->m_distance = TwipsOf(*m_distance, m_model->m_unitFactor);
}

// Sets both buttons explicitly, so exactly one ends up checked even after a stored mode that left
// neither checked.
void ExpandFillIlskDialog::OnExpandButton()
{
    m_model->m_mode = model::ExpandFillModel::kExpand;
    Check(m_expand, true);
    Check(m_inset, false);
}

void ExpandFillIlskDialog::OnInsetButton()
{
    m_model->m_mode = model::ExpandFillModel::kInset;
    Check(m_expand, false);
    Check(m_inset, true);
}

// Both a refused distance and a change that was rolled back arrive here as not validated; either
// way the focus returns to the distance field.
void ExpandFillIlskDialog::HandleOkButton(bool validated)
{
    if (!validated && m_distance)
        m_distance->UI_GainKeyboardFocus(0);
}

// The response is not needed: by the time OK closes the dialog, ValidateAndApply has already made
// the change.
void DoExpandFillIlskDialog(CSketchView* view)
{
    auto model = std::make_unique<model::ExpandFillModel>(view);
    auto dialog = std::make_unique<ExpandFillIlskDialog>(model.get());
    dialog->Launch(u"ExpandFill", u"", nullptr);
    (void)dialog->GetResponse();
    model.reset();
    dialog.reset();
}

// ----- Soften Fill Edges

SoftenEdgesIlskDialog::~SoftenEdgesIlskDialog() = default;

void SoftenEdgesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
}

void SoftenEdgesIlskDialog::InitControls()
{
    m_distance = GetNode<UI_NumberEdit>("UI_DISTANCE");
    m_unit = GetNode<UI_StaticText>("UI_DISTANCE_UNIT");
    m_steps = GetNode<UI_NumberEdit>("UI_STEPS");
    m_expand = GetNode<UI_RadioButton>("UI_EXPAND");
    m_inset = GetNode<UI_RadioButton>("UI_INSET");
    if (m_distance)
        ShowDistance(*m_distance, m_unit.get(), m_model->m_unitName, m_model->m_distance, m_model->m_unitFactor);
    if (m_steps)
        utils::SetNumberValue(*m_steps, m_model->m_steps);
    // Unlike Expand Fill, any stored mode other than kExpand checks the inset button. A stored 7
    // shows as inset and stays 7 in the model until one of the buttons is chosen.
    const bool inset = m_model->m_mode != model::SoftenEdgesIlskDialogModel::kExpand;
    Check(m_inset, inset);
    Check(m_expand, !inset);
}

void SoftenEdgesIlskDialog::ConnectControls()
{
    OnEdit(m_distance, [this] { OnDistanceChanged(); });
    OnEdit(m_steps, [this] { OnStepsChanged(); });
    OnChosen(m_expand, [this] { OnMatchExpand(); });
    OnChosen(m_inset, [this] { OnMatchInset(); });
}

void SoftenEdgesIlskDialog::OnDistanceChanged()
{
    m_model->m_distance = TwipsOf(*m_distance, m_model->m_unitFactor);
}

void SoftenEdgesIlskDialog::OnStepsChanged()
{
    // An entry of 4.9 becomes 4. NaN and infinity give 0, and huge numbers are held at a billion
    // either way, so bad input reaches the range check as a number it refuses instead of
    // overflowing the cast.
    const double steps = std::trunc(m_steps->GetNumber());
    m_model->m_steps = std::isfinite(steps) ? static_cast<int32_t>(std::fmax(-1e9, std::fmin(1e9, steps))) : 0;
}

void SoftenEdgesIlskDialog::OnMatchExpand()
{
    m_model->m_mode = model::SoftenEdgesIlskDialogModel::kExpand;
    Check(m_expand, true);
    Check(m_inset, false);
}

void SoftenEdgesIlskDialog::OnMatchInset()
{
    m_model->m_mode = model::SoftenEdgesIlskDialogModel::kInset;
    Check(m_expand, false);
    Check(m_inset, true);
}

void SoftenEdgesIlskDialog::HandleOkButton(bool validated)
{
    if (validated)
        return;
    // The focus goes to the field the check complained about. Steps are checked before the
    // distance, so when both are wrong the steps field comes first.
    if (m_model->m_checkResult == model::SoftenEdgesIlskDialogModel::kBadSteps && m_steps)
        m_steps->UI_GainKeyboardFocus(3);
    else if (m_model->m_checkResult == model::SoftenEdgesIlskDialogModel::kBadDistance && m_distance)
        m_distance->UI_GainKeyboardFocus(3);
}

int DoSoftenEdgesIlskDialog(CSketchDoc* document)
{
    auto model = std::make_unique<model::SoftenEdgesIlskDialogModel>(document);
    // Without this call the dialog would show the default 80 twips and 4 steps instead of the
    // stored values, with no unit name.
    model->Initialize();
    auto dialog = std::make_unique<SoftenEdgesIlskDialog>(model.get());
    dialog->Launch(u"SoftenEdges", u"", nullptr);
    const int response = dialog->GetResponse();
    model.reset();
    dialog.reset();
    // Every response other than 1 is folded into 2, so the caller can test for 1 alone.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
