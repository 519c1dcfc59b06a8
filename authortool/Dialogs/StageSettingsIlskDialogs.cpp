/*
 * Runs the settings dialogs for the grid, the guides and snapping, each as a model holding the
 * values and a dialog tying controls to it. A model reads the document's stage in Initialize and
 * writes it in its apply method, after which the stage views redraw. The grid and guides dialogs
 * also change the stage while open, so their models keep the first values and put them back unless
 * the response is 1. The snapping dialog leaves the document alone until it is applied. Saving
 * defaults writes preferences, not the stage.
 */
#include "Dialogs/StageSettingsIlskDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "AppMessages/SnapToObjectsMessage.h"
#include "ObjectStore/PicPage.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/NumberFieldFactories.h"
#include "Dialogs/OwnControlAdapter.h"
#include "Dialogs/SwatchColors.h"
#include "AppFramework/SketchDocMessages.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Units.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace tarvel::model {

namespace {

// The stage holds grid spacing as 16.16 fixed point and the model as whole twips: 360 twips are
// 360 * 65536 = 23592960 on the stage.
constexpr int32_t kGridFixedOne = 65536;
// What OK takes; the live preview takes no spacing under 144 twips.
constexpr int kGridMinSpacing = 20;
// A tenth of an inch. A number being typed passes through small values, such as 1 on the way to
// 18, and these would fill the stage with a very dense grid. A final spacing of 20 to 143 twips is
// still taken by OK, just not previewed.
constexpr int kGridMinPreviewSpacing = 144;
// Four inches. In fixed point this is 377487360, which still fits in an int32_t.
constexpr int kGridMaxSpacing = 5760;
// The guides and snapping defaults go into this section too. A key spelled the same in two models
// is one shared setting, as with "Snap Grid".
constexpr const char16_t* kGridDefaultsSection = u"GridGuide";

// Every stage view of the document redraws its whole stage.
void RedrawStageViews(CSketchDoc* doc)
{
    if (doc)
        BroadcastersOf(*doc).GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
}

} // namespace

GridSetupIlskDialogModel::GridSetupIlskDialogModel(CSketchView* view)
    : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    Initialize();
}

// Fills the model from the stage, or with fixed values when there is no document. The texts and
// the unit factor come last because they depend on the units and spacings read above them.
void GridSetupIlskDialogModel::Initialize()
{
    if (m_document) {
        CSketchDocStage& stage = StageOf(*m_document);
        // Integer division drops a fraction of a twip: 23625728, which is 360.5 twips, gives 360.
        // The original spacings below are kept undivided, so cancelling restores them exactly.
        m_gridSpacingX = stage.GetGridSpacingX() / kGridFixedOne;
        m_gridSpacingY = stage.GetGridSpacingY() / kGridFixedOne;
        m_showGrid = stage.GetPaperType() == 3;
        m_showOverObjs = stage.GetGridOver();
        m_gridColor = stage.GetGridColor();
        m_snapToGrid = stage.GetSnapToGrid();
        m_snapAccuracy = stage.GetGridSnapAccuracy();
        m_units = stage.GetRulerUnits();
        m_origGridColor = m_gridColor;
        m_origShowGrid = stage.GetPaperType() != 0;
        m_origShowOverObjs = m_showOverObjs;
        m_origGridSpacingX = stage.GetGridSpacingX();
        m_origGridSpacingY = stage.GetGridSpacingY();
    } else {
        // Clearing everything first and then raising alpha gives opaque black.
        m_gridColor.all = 0;
        m_gridColor.rgb.alpha = 255;
        m_showGrid = m_showOverObjs = m_snapToGrid = false;
        m_gridSpacingX = m_gridSpacingY = 0;
        m_snapAccuracy = -1;
        m_units = 0;
    }
    // An index outside 0 to 5 becomes 0 before the calls below use it to pick a format and a
    // factor.
    if (m_units < 0 || m_units > 5)
        m_units = 0;
    FormatUnitString(m_units, m_gridSpacingX, m_gridSpacingXStr);
    FormatUnitString(m_units, m_gridSpacingY, m_gridSpacingYStr);
    GetUnitString(m_units, m_unitStr);
    // Twips in one ruler unit. The dialog divides by it to show a spacing and multiplies a typed
    // number by it.
    m_unitFactor = UnitFactor(m_units);
}

void GridSetupIlskDialogModel::Redraw()
{
    RedrawStageViews(m_document);
}

// Each text is parsed into a local that is stored only when it passes, so a refused value never
// replaces a good one. The width is stored before the height is looked at: when only the height is
// bad, the answer is false but the new width stays in the model.
bool GridSetupIlskDialogModel::ValidateChanges()
{
    int x = m_gridSpacingX;
    if (!DDX_UnitString(m_gridSpacingXStr, m_units, x, true, true) ||
        !DDV_MinMaxUnit(x, kGridMinSpacing, kGridMaxSpacing, m_units, true, true))
        return false;
    m_gridSpacingX = x;
    int y = m_gridSpacingY;
    if (!DDX_UnitString(m_gridSpacingYStr, m_units, y, true, true) ||
        !DDV_MinMaxUnit(y, kGridMinSpacing, kGridMaxSpacing, m_units, true, true))
        return false;
    m_gridSpacingY = y;
    return true;
}

// Writes every value again, also those the controls have already sent to the stage. The spacings
// need it, because the preview passes over those under 144 twips that are valid here.
bool GridSetupIlskDialogModel::ValidateAndApply()
{
    if (!m_document || !ValidateChanges())
        return false;
    m_document->SetModifiedFlag(true, true);
    CSketchDocStage& stage = StageOf(*m_document);
    stage.SetGridSpacing(m_gridSpacingX * kGridFixedOne, m_gridSpacingY * kGridFixedOne);
    stage.ShowGrid(m_showGrid);
    stage.SetShowGridOver(m_showOverObjs);
    stage.SetGridColor(m_gridColor);
    stage.SnapToGrid(m_snapToGrid);
    stage.SetGridSnapAccuracy(m_snapAccuracy);
    Redraw();
    if (m_view)
        m_view->UpdateTracks(0, 0);
    return true;
}

// The texts are checked first, as the stored spacings can lag behind what was typed. A bad text
// returns before the first write, so the defaults are never half saved.
void GridSetupIlskDialogModel::executeSaveDefault()
{
    if (!ValidateChanges())
        return;
    using kestoprocore::KSPreferences;
    // Stored in the stage's fixed-point form and not in twips: 360 is written as 23592960.
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Grid Space X", m_gridSpacingX * kGridFixedOne);
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Grid Space Y", m_gridSpacingY * kGridFixedOne);
    // These are paper types: Initialize takes 3 on the stage for a shown grid.
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Grid", m_showGrid ? 3 : 0);
    KSPreferences::WriteProfileBool(kGridDefaultsSection, u"Grid Over", m_showOverObjs);
    // The cast packs the whole colour, alpha included, into one signed integer, so a stored value
    // may look negative.
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Grid Color", static_cast<int>(m_gridColor.all));
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Grid Snap", m_snapToGrid ? 1 : 0);
    // New documents read the key the stage's switch writes.
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Snap Grid", m_snapToGrid ? 1 : 0);
    // One higher, so that no stored value reads back as the default.
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Grid Snap Accuracy", m_snapAccuracy + 1);
}

// Previews the typed spacings. Text that is no distance, lies outside the preview range or gives
// the present spacing is passed over, since the user may still be typing; ValidateChanges judges
// the same text later. Both fields are tried on each call, and the views redraw once if either
// spacing moved.
void GridSetupIlskDialogModel::executeSetGridSpacing()
{
    if (!m_document)
        return;
    CSketchDocStage& stage = StageOf(*m_document);
    bool changed = false;
    const auto preview = [&](const CString& text, int32_t& spacing, bool horizontal) {
        double twips = 0;
        if (!GetDistanceWithUnits(m_units, text, twips))
            return;
        const double whole = std::trunc(twips);
        // The range tests come first, so a value too large for an int32_t is never cast. A
        // fraction is already cut off: 359.9 counts as 359.
        if (whole < kGridMinPreviewSpacing || whole > kGridMaxSpacing || static_cast<int32_t>(whole) == spacing)
            return;
        spacing = static_cast<int32_t>(whole);
        // The other spacing is handed back just as the stage holds it, so previewing one direction
        // does not cost the other its fraction of a twip.
        if (horizontal)
            stage.SetGridSpacing(spacing * kGridFixedOne, stage.GetGridSpacingY());
        else
            stage.SetGridSpacing(stage.GetGridSpacingX(), spacing * kGridFixedOne);
        changed = true;
    };
    preview(m_gridSpacingXStr, m_gridSpacingX, true);
    preview(m_gridSpacingYStr, m_gridSpacingY, false);
    if (changed)
        Redraw();
}

// Snap to grid and its accuracy are not put back, because they reach the stage only through
// ValidateAndApply. A setting that gets a live preview must also be added here.
void GridSetupIlskDialogModel::RestoreOriginal()
{
    if (!m_document)
        return;
    CSketchDocStage& stage = StageOf(*m_document);
    stage.ShowGrid(m_origShowGrid);
    stage.SetShowGridOver(m_origShowOverObjs);
    stage.SetGridColor(m_origGridColor);
    // These were saved in fixed point, so they are not multiplied again.
    stage.SetGridSpacing(m_origGridSpacingX, m_origGridSpacingY);
    Redraw();
}

// ----- Guides

GuidesSetupIlskDialogModel::GuidesSetupIlskDialogModel(CSketchView* view)
    : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    // Without a document Initialize leaves the original colour alone, so it gets a defined value
    // here.
    m_guidesColor.all = 0;
    m_origGuidesColor.all = 0;
    Initialize();
}

void GuidesSetupIlskDialogModel::Initialize()
{
    // The view's document comes before the one given to the base class. The other methods go by
    // m_doc.
    m_doc = m_view ? m_view->GetDocument() : m_document;
    if (m_doc) {
        const CSketchDocStage& stage = StageOf(*m_doc);
        m_guidesColor = stage.GetGuidesColor();
        m_showGuides = stage.GetGuidesVisible();
        m_lockGuides = stage.GetGuidesLocked();
        m_snapToGuides = stage.GetSnapToGuides();
        m_snapAccuracy = stage.GetGuidesSnapAccuracy();
        m_origGuidesColor = m_guidesColor;
        m_origShowGuides = m_showGuides;
    } else {
        m_guidesColor.all = 0;
        m_guidesColor.rgb.alpha = 255;
        m_showGuides = m_lockGuides = false;
        m_snapToGuides = true;
        m_snapAccuracy = -1;
    }
    // Kept so that executeCancel can bring the guides back after ClearAll. The list is emptied
    // first, so it stays empty when no page is shown.
    m_savedGuides.clear();
    if (CPicPage* page = m_view ? m_view->PageObj() : nullptr)
        m_savedGuides = page->GetGuides();
}

void GuidesSetupIlskDialogModel::Redraw()
{
    RedrawStageViews(m_doc);
}

// Without a document there is nothing to write and the answer is true, where the grid's model
// answers false. The model holds no typed text, so nothing can be refused either.
bool GuidesSetupIlskDialogModel::ValidateAndApply()
{
    if (!m_doc)
        return true;
    m_doc->SetModifiedFlag(true, true);
    CSketchDocStage& stage = StageOf(*m_doc);
    stage.SetGuidesColor(m_guidesColor);
    stage.ShowGuides(m_showGuides);
    stage.LockGuides(m_lockGuides);
    stage.SnapToGuides(m_snapToGuides);
    stage.SetGuidesSnapAccuracy(m_snapAccuracy);
    Redraw();
    if (m_view)
        m_view->UpdateTracks(0, 0);
    return true;
}

// Needs no document, since it writes only the model's own values.
void GuidesSetupIlskDialogModel::executeSaveDefault()
{
    using kestoprocore::KSPreferences;
    // The index itself: the grid stores its accuracy one higher.
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Guides Snap Accuracy", m_snapAccuracy);
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Guides Visible", m_showGuides ? 1 : 0);
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Guides Locked", m_lockGuides ? 1 : 0);
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Guides Snap", m_snapToGuides ? 1 : 0);
    // New documents read the key the stage's switch writes.
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Snap Guides", m_snapToGuides ? 1 : 0);
    KSPreferences::WriteProfileInt(kGridDefaultsSection, u"Guides Color", static_cast<int>(m_guidesColor.all));
}

// Removes the guides from the page at once and not at OK. The saved list is left as it was, so
// cancelling still brings them back.
void GuidesSetupIlskDialogModel::ClearAll()
{
    if (!m_doc)
        return;
    if (CPicPage* page = m_view ? m_view->PageObj() : nullptr)
        page->ClearGuides();
    Redraw();
}

// Locking, snapping and accuracy are left out, as only ValidateAndApply writes them to the stage.
// Visibility, colour and the guides themselves can change while the dialog is open.
void GuidesSetupIlskDialogModel::executeCancel()
{
    if (!m_doc)
        return;
    CSketchDocStage& stage = StageOf(*m_doc);
    stage.ShowGuides(m_origShowGuides);
    stage.SetGuidesColor(m_origGuidesColor);
    // Writes into the list of the page the view shows now, so that must still be the page whose
    // guides Initialize saved.
    if (CPicPage* page = m_view ? m_view->PageObj() : nullptr)
        page->GetGuides() = m_savedGuides;
    Redraw();
}

// ----- Snapping

namespace {

// The stage's limit is in pixels while the model holds twips, so it is converted here for the
// range check.
constexpr int kSnapMaxSpacing = CSketchDocStage::kMaxSnapAlignSpacing * CSketchDocStage::kTwipsPerPixel;
constexpr int kSnapTwipsPerPixel = CSketchDocStage::kTwipsPerPixel;
constexpr const char16_t* kSnapExpandedKey = u"Expanded Snap Align Properties Dialog";

} // namespace

SnapAlignIlskDialogModel::SnapAlignIlskDialogModel(CSketchView* view)
{
    m_view = view;
    m_document = view ? view->GetDocument() : nullptr;
    Initialize();
}

// Without a document the flags and distances keep the values they had, and the texts are still
// built from them.
void SnapAlignIlskDialogModel::Initialize()
{
    if (m_document) {
        const CSketchDocStage& stage = StageOf(*m_document);
        m_snapAlign = stage.GetSnapAlign();
        m_snapToGrid = stage.GetSnapToGrid();
        m_snapToGuides = stage.GetSnapToGuides();
        // Any nonzero value on the stage ticks the box; applying writes a plain 1 back.
        m_snapToPixels = stage.GetSnapToPixels() != 0;
        m_snapToObjects = stage.GetSnapToObjects();
        m_horzCenter = stage.GetSnapAlignHCenter();
        m_vertCenter = stage.GetSnapAlignVCenter();
        m_horzSpacing = stage.GetSnapAlignHSpacingTwips();
        m_vertSpacing = stage.GetSnapAlignVSpacingTwips();
        m_borderSpacing = stage.GetSnapAlignBorderSpacingTwips();
        m_units = stage.GetRulerUnits();
    }
    if (m_units < 0 || m_units > 5)
        m_units = 0;
    m_unitFactor = UnitFactor(m_units);
    FormatUnitString(m_units, m_horzSpacing, m_horzSpacingStr);
    FormatUnitString(m_units, m_vertSpacing, m_vertSpacingStr);
    FormatUnitString(m_units, m_borderSpacing, m_borderSpacingStr);
    GetUnitString(m_units, m_unitStr);
    // Whether the dialog is expanded is a user setting and not part of the document. It starts
    // collapsed when nothing is stored.
    m_expanded = kestoprocore::KSPreferences::GetProfileBool(u"Settings", kSnapExpandedKey, false);
}

// Checks the distances in a fixed order and stops at the first bad one, leaving its number in
// m_invalidField for HandleOkButton. Distances that passed before it are already stored in the
// model by then.
bool SnapAlignIlskDialogModel::ValidateNumber()
{
    m_invalidField = 0;
    struct Distance {
        CString& text;
        int32_t& value;
        uint32_t field;
    } distances[] = {{m_borderSpacingStr, m_borderSpacing, 1},
                     {m_horzSpacingStr, m_horzSpacing, 2},
                     {m_vertSpacingStr, m_vertSpacing, 3}};
    for (Distance& d : distances) {
        int value = d.value;
        // Zero is a legal distance here, while a grid spacing needs at least 20 twips.
        if (!DDX_UnitString(d.text, m_units, value, true, true) ||
            !DDV_MinMaxUnit(value, 0, kSnapMaxSpacing, m_units, true, true)) {
            m_invalidField = d.field;
            return false;
        }
        d.value = value;
    }
    return true;
}

bool SnapAlignIlskDialogModel::ValidateAndApply()
{
    // Both tests come before the modified flag, so a refused OK does not mark the document as
    // changed.
    if (!m_document || !ValidateNumber())
        return false;
    m_document->SetModifiedFlag(true, true);
    CSketchDocStage& stage = StageOf(*m_document);
    stage.SetSnapAlign(m_snapAlign);
    stage.SnapToGrid(m_snapToGrid);
    stage.SnapToGuides(m_snapToGuides);
    stage.SetSnapToPixels(m_snapToPixels ? 1 : 0);
    // Compared before the stage is written, so the broadcast goes out only for a real change.
    // After the write the two would be equal and the message would never be sent.
    if (m_snapToObjects != stage.GetSnapToObjects()) {
        stage.SnapToObjects(m_snapToObjects);
        kestopro::messaging::GetSnapToObjectsMessageBroadcaster().BroadcastMessage(
            kestopro::messaging::SnapToObjectsMessage{m_snapToObjects});
    }
    // The stage takes whole pixels and the division drops the rest: at 20 twips to the pixel, 50
    // twips would become 2 pixels.
    stage.SetSnapAlignSpacings(m_horzSpacing / kSnapTwipsPerPixel, m_vertSpacing / kSnapTwipsPerPixel,
                               m_borderSpacing / kSnapTwipsPerPixel);
    stage.SetSnapAlignCenters(m_vertCenter, m_horzCenter);
    RedrawStageViews(m_document);
    if (m_view)
        m_view->UpdateTracks(0, 0);
    return true;
}

void SnapAlignIlskDialogModel::ExecuteSaveDefault()
{
    // Runs before the first write, so one bad distance keeps all the defaults as they were.
    if (!ValidateNumber())
        return;
    using kestoprocore::KSPreferences;
    const char16_t* section = kGridDefaultsSection;
    KSPreferences::WriteProfileInt(section, u"Snap Align", m_snapAlign ? 1 : 0);
    // The grid's and guides' own keys, and those new documents read.
    KSPreferences::WriteProfileInt(section, u"Grid Snap", m_snapToGrid ? 1 : 0);
    KSPreferences::WriteProfileInt(section, u"Guides Snap", m_snapToGuides ? 1 : 0);
    KSPreferences::WriteProfileInt(section, u"Snap Grid", m_snapToGrid ? 1 : 0);
    KSPreferences::WriteProfileInt(section, u"Snap Guides", m_snapToGuides ? 1 : 0);
    KSPreferences::WriteProfileInt(section, u"Snap Pixel", m_snapToPixels ? 1 : 0);
    KSPreferences::WriteProfileBool(section, u"Snap Objects", m_snapToObjects);
    KSPreferences::WriteProfileInt(section, u"Snap Align Vertical Center", m_vertCenter ? 1 : 0);
    // The spacing defaults are whole pixels, as on the stage, and not the model's twips.
    KSPreferences::WriteProfileInt(section, u"Snap Align Vertical Spacing", m_vertSpacing / kSnapTwipsPerPixel);
    KSPreferences::WriteProfileInt(section, u"Snap Align Horizontal Center", m_horzCenter ? 1 : 0);
    KSPreferences::WriteProfileInt(section, u"Snap Align Horizontal Spacing", m_horzSpacing / kSnapTwipsPerPixel);
    KSPreferences::WriteProfileInt(section, u"Snap Align Border Spacing", m_borderSpacing / kSnapTwipsPerPixel);
}

// Saved at once and not at OK, so the choice outlasts a cancelled dialog.
void SnapAlignIlskDialogModel::UpdateExpandState(bool expanded)
{
    m_expanded = expanded;
    kestoprocore::KSPreferences::WriteProfileBool(u"Settings", kSnapExpandedKey, expanded);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// The distances' fields: two decimals, the ruler unit after the number.
constexpr int kDistanceDecimals = 2;

void SetUpDistanceField(UI_NumberEdit& field, const CString& unit)
{
    field.SetDecimalPlaces(kDistanceDecimals);
    field.SetUnitLabel(unit.Str());
}

} // namespace

GridSetupIlskDialog::~GridSetupIlskDialog() = default;

void GridSetupIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["swatch"] = custom_controls::SwatchAdapterFactory;
    map["static_image"] = custom_controls::StaticImageFactory;
    AddNumberFieldFactories(map);
}

void GridSetupIlskDialog::SupplyHorzIconImage(UI_PictureSupplyMessage* message)
{
    SupplyIcon(message, "Width", kestopro::kIconSm, false);
}

void GridSetupIlskDialog::SupplyVertIconImage(UI_PictureSupplyMessage* message)
{
    SupplyIcon(message, "Height", kestopro::kIconSm, false);
}

// A control that the lookup does not find stays null. The later methods test for that, so the
// remaining controls keep working without it.
void GridSetupIlskDialog::InitControls()
{
    m_showGrid = GetNode<UI_Checkbox>("UI_CHECK_SHOWGRID");
    m_showOver = GetNode<UI_Checkbox>("UI_CHECK_SHOWOVEROBJECT");
    m_snap = GetNode<UI_Checkbox>("UI_CHECK_SNAPTOGRID");
    m_width = GetNode<UI_NumberEdit>("UI_WIDTH");
    m_height = GetNode<UI_NumberEdit>("UI_HEIGHT");
    m_accuracy = GetNode<UI_Popup>("UI_POP_ACCURACY");
    m_swatch = GetNode<KestoColorSwatchButton>("UI_BACKGROUND_COLOR");
    m_default = GetNode<UI_TextButton>("UI_DEFAULT");
    m_widthIcon = GetNode<UI_StaticImage>("UI_ICON_WIDTH");
    m_heightIcon = GetNode<UI_StaticImage>("UI_ICON_HEIGHT");
    if (m_widthIcon)
        m_widthIcon->SetImageSupplyFunction(&GridSetupIlskDialog::SupplyHorzIconImage);
    if (m_heightIcon)
        m_heightIcon->SetImageSupplyFunction(&GridSetupIlskDialog::SupplyVertIconImage);
    for (UI_NumberEdit* field : {m_width.get(), m_height.get()})
        if (field)
            SetUpDistanceField(*field, m_model->m_unitStr);
    UpdateControls();
}

// Shows the model's values. Spacings are divided by the unit factor: with 1440 twips to the unit,
// 2880 twips show as 2.
void GridSetupIlskDialog::UpdateControls()
{
    if (m_accuracy)
        utils::SetPopupIndex(*m_accuracy, m_model->m_snapAccuracy);
    if (m_width)
        utils::SetNumberValue(*m_width, m_model->m_gridSpacingX / m_model->m_unitFactor);
    if (m_height)
        utils::SetNumberValue(*m_height, m_model->m_gridSpacingY / m_model->m_unitFactor);
    if (m_swatch)
        m_swatch->SetColor(SwatchColorOf(m_model->m_gridColor));
    if (m_showGrid)
        m_showGrid->SetValue(m_model->m_showGrid ? 1 : 0);
    if (m_showOver)
        m_showOver->SetValue(m_model->m_showOverObjs ? 1 : 0);
    if (m_snap)
        m_snap->SetValue(m_model->m_snapToGrid ? 1 : 0);
}

// Turns the typed number into whole twips, writes them as text with their unit and lets the model
// parse that text. Going through the text keeps it current for ValidateChanges, which takes its
// values from there. With 1440 twips to the unit, 2.5 becomes 3600 twips.
void GridSetupIlskDialog::OnSpacingChanged(bool horizontal)
{
    const auto& field = horizontal ? m_width : m_height;
    double shown = 0;
    // A field without a readable number changes nothing, so the last good text stands.
    if (!field || !utils::GetTypedNumber(*field, kDistanceDecimals, shown))
        return;
    // Converting a double beyond int's limit of 2147483647 is undefined, so it is clamped first. A
    // clamped value is still far above 5760 twips and fails the range checks.
    const double twips = std::clamp(std::trunc(shown * m_model->m_unitFactor), -2.0e9, 2.0e9);
    FormatUnitString(m_model->m_units, static_cast<int>(twips),
                     horizontal ? m_model->m_gridSpacingXStr : m_model->m_gridSpacingYStr);
    m_model->executeSetGridSpacing();
}

void GridSetupIlskDialog::OnColorChanged()
{
    // Called only from the swatch's own handlers, which are attached only when the swatch exists,
    // so the pointer needs no test.
    m_model->m_gridColor = ColorOfSwatch(*m_swatch);
    if (CSketchDoc* doc = m_model->GetDocument())
        StageOf(*doc).SetGridColor(m_model->m_gridColor);
    m_model->Redraw();
}

// The grid's visibility, its place over objects, its colour and its spacings act on the stage at
// once. Snapping and accuracy change just the model until the dialog is applied, which is why
// RestoreOriginal can leave them out.
void GridSetupIlskDialog::ConnectControls()
{
    // Some handlers keep this pointer, so the document has to outlive them.
    CSketchDoc* doc = m_model->GetDocument();
    if (m_showGrid)
        m_showGrid->NotifyWhenChanged([this, doc](UI_ControlChangedMessage*) {
            m_model->m_showGrid = m_showGrid->GetValue() != 0;
            if (doc)
                StageOf(*doc).ShowGrid(m_model->m_showGrid);
            m_model->Redraw();
        });
    if (m_showOver)
        m_showOver->NotifyWhenChanged([this, doc](UI_ControlChangedMessage*) {
            m_model->m_showOverObjs = m_showOver->GetValue() != 0;
            if (doc)
                StageOf(*doc).SetShowGridOver(m_model->m_showOverObjs);
            m_model->Redraw();
        });
    if (m_snap)
        m_snap->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_snapToGrid = m_snap->GetValue() != 0; });
    if (m_accuracy)
        m_accuracy->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_snapAccuracy = utils::GetPopupIndex(*m_accuracy); });
    if (m_width)
        m_width->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSpacingChanged(true); });
    if (m_height)
        m_height->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSpacingChanged(false); });
    if (m_swatch) {
        // The swatch reports through two channels, the ordinary change notice and the live colour
        // one. Both lead to the same update, so the stage follows either.
        m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnColorChanged(); });
        m_swatch->InstallNotifyLiveColorChangedFunction(std::make_shared<std::function<void()>>([this] { OnColorChanged(); }));
    }
    if (m_default)
        m_default->NotifyWhenChanged([this](UI_ControlChangedMessage*) { m_model->executeSaveDefault(); });
}

// The response is read straight after Launch, so this relies on Launch returning only once the
// user has answered.
void DoGridSetupIlskDialog(CSketchView* view)
{
    if (!view)
        return;
    auto model = std::make_unique<model::GridSetupIlskDialogModel>(view);
    auto dialog = std::make_unique<GridSetupIlskDialog>(model.get());
    dialog->Launch(u"GridSetup", u"", nullptr);
    // Only response 1 keeps what was previewed; any other answer puts the stage back.
    if (dialog->GetResponse() != 1)
        model->RestoreOriginal();
    model.reset();
    dialog.reset();
}

// ----- Guides

GuidesSetupIlskDialog::~GuidesSetupIlskDialog() = default;

void GuidesSetupIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["swatch"] = custom_controls::SwatchAdapterFactory;
}

void GuidesSetupIlskDialog::InitControls()
{
    m_show = GetNode<UI_Checkbox>("UI_CHECK_SHOWGUIDES");
    m_lock = GetNode<UI_Checkbox>("UI_CHECK_LOCKGUIDES");
    m_snap = GetNode<UI_Checkbox>("UI_CHECK_SNAPTOGUIDES");
    m_accuracy = GetNode<UI_Popup>("UI_POP_ACCURACY");
    m_swatch = GetNode<KestoColorSwatchButton>("UI_BACKGROUND_COLOR");
    m_default = GetNode<UI_TextButton>("UI_DEFAULT");
    m_clearAll = GetNode<UI_TextButton>("UI_CLEARALL");
    // The fields are filled directly from the model. This dialog has no distances, so no unit
    // conversion is needed.
    if (m_accuracy)
        utils::SetPopupIndex(*m_accuracy, m_model->m_snapAccuracy);
    if (m_swatch)
        m_swatch->SetColor(SwatchColorOf(m_model->m_guidesColor));
    if (m_show)
        m_show->SetValue(m_model->m_showGuides ? 1 : 0);
    if (m_lock)
        m_lock->SetValue(m_model->m_lockGuides ? 1 : 0);
    if (m_snap)
        m_snap->SetValue(m_model->m_snapToGuides ? 1 : 0);
}

// The model takes the colour in any case; the stage and the redraw need a document.
void GuidesSetupIlskDialog::OnColorChanged()
{
    m_model->m_guidesColor = ColorOfSwatch(*m_swatch);
    if (m_model->m_doc) {
        StageOf(*m_model->m_doc).SetGuidesColor(m_model->m_guidesColor);
        m_model->Redraw();
    }
}

// Visibility, colour and clearing act at once and are undone by executeCancel. Locking, snapping
// and accuracy wait in the model until the dialog is applied.
void GuidesSetupIlskDialog::ConnectControls()
{
    if (m_show)
        m_show->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->m_showGuides = m_show->GetValue() != 0;
            if (m_model->m_doc) {
                StageOf(*m_model->m_doc).ShowGuides(m_model->m_showGuides);
                m_model->Redraw();
            }
        });
    if (m_lock)
        m_lock->NotifyWhenChanged([this](UI_ControlChangedMessage*) { m_model->m_lockGuides = m_lock->GetValue() != 0; });
    if (m_snap)
        m_snap->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_snapToGuides = m_snap->GetValue() != 0; });
    if (m_accuracy)
        m_accuracy->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_snapAccuracy = utils::GetPopupIndex(*m_accuracy); });
    if (m_swatch) {
        m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnColorChanged(); });
        m_swatch->InstallNotifyLiveColorChangedFunction(
            std::make_shared<std::function<void()>>([this] { OnColorChanged(); }));
    }
    if (m_default)
        m_default->NotifyWhenChanged([this](UI_ControlChangedMessage*) { m_model->executeSaveDefault(); });
    if (m_clearAll)
        m_clearAll->NotifyWhenChanged([this](UI_ControlChangedMessage*) { m_model->ClearAll(); });
}

void DoGuidesSetupIlskDialog(CSketchView* view)
{
    if (!view)
        return;
    auto model = std::make_unique<model::GuidesSetupIlskDialogModel>(view);
    auto dialog = std::make_unique<GuidesSetupIlskDialog>(model.get());
    dialog->Launch(u"GuidesSetup", u"", nullptr);
    // Any response but 1 also brings back guides removed with the clear button.
    if (dialog->GetResponse() != 1)
        model->executeCancel();
    model.reset();
    dialog.reset();
}

// ----- Snapping

SnapAlignIlskDialog::~SnapAlignIlskDialog() = default;

void SnapAlignIlskDialog::InitControls()
{
    ExpandableOptionDialog::InitControls();
    model::SnapAlignIlskDialogModel& m = *m_snapModel;
    // Pairs each box with the flag it stands for, so that filling and connecting can treat all
    // seven alike; a further box needs just a row here. The pointers reach into the model, which
    // must therefore exist for as long as they are used.
    const std::pair<const char*, bool*> boxes[] = {
        {"ID_SNAPALIGN_SNAPALIGN", &m.m_snapAlign},
        {"ID_SnapAlign_SnapToGrid", &m.m_snapToGrid},
        {"ID_SNAPALIGN_SNAPTOGUIDES", &m.m_snapToGuides},
        {"ID_SNAPALIGN_SNAPTOPIXELS", &m.m_snapToPixels},
        {"ID_SNAPALIGN_SNAPTOOBJECTS", &m.m_snapToObjects},
        {"ID_SNAPALIGN_SNAPALIGNHCENTER", &m.m_horzCenter},
        {"ID_SNAPALIGN_SNAPALIGNVCENTER", &m.m_vertCenter},
    };
    // Emptied first, so a repeated call does not list a box twice. Boxes that are not found are
    // left out, which is why the loops over m_boxes test no pointer.
    m_boxes.clear();
    for (const auto& [name, flag] : boxes)
        if (auto box = GetNode<UI_Checkbox>(name))
            m_boxes.emplace_back(box, flag);
    m_border = GetNode<UI_NumberEdit>("ID_SNAPALIGN_STAGEBORDER");
    m_horizontal = GetNode<UI_NumberEdit>("ID_SNAPALIGN_HORIZONTAL");
    m_vertical = GetNode<UI_NumberEdit>("ID_SNAPALIGN_VERTICAL");
    m_default = GetNode<UI_TextButton>("ID_SNAPALIGN_SAVEDEFAULT");
    for (UI_NumberEdit* field : {m_border.get(), m_horizontal.get(), m_vertical.get()})
        if (field)
            SetUpDistanceField(*field, m.m_unitStr);
}

void SnapAlignIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The base class adds its own entries first, and the number fields join them.
    ExpandableOptionDialog::InitCustomControlMap(map);
    AddNumberFieldFactories(map);
}

void SnapAlignIlskDialog::UpdateControls()
{
    for (const auto& [box, flag] : m_boxes)
        box->SetValue(*flag ? 1 : 0);
    const model::SnapAlignIlskDialogModel& m = *m_snapModel;
    if (m_border)
        utils::SetNumberValue(*m_border, m.m_borderSpacing / m.m_unitFactor);
    if (m_horizontal)
        utils::SetNumberValue(*m_horizontal, m.m_horzSpacing / m.m_unitFactor);
    if (m_vertical)
        utils::SetNumberValue(*m_vertical, m.m_vertSpacing / m.m_unitFactor);
}

void SnapAlignIlskDialog::ConnectControls()
{
    ExpandableOptionDialog::ConnectControls();
    for (const auto& [box, flag] : m_boxes) {
        // The handler takes a plain pointer. A shared one, stored in the box's own handler, would
        // keep the box alive through itself.
        UI_Checkbox* control = box.get();
        bool* target = flag;
        box->NotifyWhenChanged([control, target](UI_ControlChangedMessage*) { *target = control->GetValue() != 0; });
    }
    // One handler serves the three distance fields; the member pointer says which of the model's
    // texts a field feeds. Just the text changes here: ValidateNumber turns it into twips when the
    // values are applied or saved as defaults, so nothing is previewed.
    const auto bind = [this](const std::shared_ptr<UI_NumberEdit>& field, CString model::SnapAlignIlskDialogModel::*text) {
        if (!field)
            return;
        UI_NumberEdit* control = field.get();
        field->NotifyWhenChanged([this, control, text](UI_ControlChangedMessage*) {
            double shown = 0;
            if (!utils::GetTypedNumber(*control, kDistanceDecimals, shown))
                return;
            // As for the grid, the clamp keeps the cast to int within range.
            const double twips = std::clamp(std::trunc(shown * m_snapModel->m_unitFactor), -2.0e9, 2.0e9);
            FormatUnitString(m_snapModel->m_units, static_cast<int>(twips), m_snapModel->*text);
        });
    };
    bind(m_border, &model::SnapAlignIlskDialogModel::m_borderSpacingStr);
    bind(m_horizontal, &model::SnapAlignIlskDialogModel::m_horzSpacingStr);
    bind(m_vertical, &model::SnapAlignIlskDialogModel::m_vertSpacingStr);
    if (m_default)
        m_default->NotifyWhenChanged([this](UI_ControlChangedMessage*) { m_snapModel->ExecuteSaveDefault(); });
    // InitControls only finds the boxes and fields; their values are put in here, after the
    // handlers are attached.
    UpdateControls();
}

// Moves the keyboard focus to the distance that was refused, so the user can correct it right
// away.
void SnapAlignIlskDialog::HandleOkButton(bool validated)
{
    if (validated)
        return;
    // Position 0 is empty because 0 names no field. With m_invalidField at 2, the horizontal field
    // gets the focus.
    const std::shared_ptr<UI_NumberEdit> fields[] = {nullptr, m_border, m_horizontal, m_vertical};
    const uint32_t failed = m_snapModel->m_invalidField;
    if (failed >= 1 && failed <= 3 && fields[failed])
        fields[failed]->UI_GainKeyboardFocus(3);
}

void DoSnapAlignIlskDialog(CSketchView* view)
{
    if (!view)
        return;
    auto model = std::make_unique<model::SnapAlignIlskDialogModel>(view);
    auto dialog = std::make_unique<SnapAlignIlskDialog>(model.get());
    dialog->Launch(u"SnapAlign", u"SnapAlign", nullptr);
    // Nothing reached the document before OK: nothing to put back.
    model.reset();
    dialog.reset();
}

} // namespace tarvel::dialogs
