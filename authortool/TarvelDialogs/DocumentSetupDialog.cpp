/*
 * Edits a document's stage size, ruler unit, background colour and frame rate. The model copies
 * these values out of the document, the controls change just that copy, and OK writes it back as
 * one undoable step that is rolled back on an error. Sizes stay in twips throughout; twipsPerUnit
 * converts them where a field is shown or read, so a change of unit alters the numbers and not the
 * stage. On a change of unit the order is model, field range, then field numbers. Making the
 * settings the default writes the same copy to the preferences instead of to the stage.
 */
#include "TarvelDialogs/DocumentSetupDialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/NumberFieldFactories.h"
#include "Dialogs/SwatchColors.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "Publish/PubImageProperties.h"
#include "Publish/PubRNWKProperties.h"
#include "Publish/PubSwfProperties.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/Localizer.h"
#include "Utility/Units.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "ui/UI_TarvelControls_Kesto/AnchorModeButtonGroup.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

using kestoprocore::KSPreferences;

namespace tarvel::model {

namespace {

constexpr int kTransactionFlags = 256;
// The same two limits bound the field, the rate read from the document and the rate written back,
// so a rate outside them does not get through in either direction.
constexpr double kMinFrameRate = 0.01;
constexpr double kMaxFrameRate = 120;

// The ruler unit of the step: the document's own undo item keeps the stage,
// its colour and rate but not the unit, so Undo would leave the new unit.
class RulerUnitUndoItem : public CUndoItem {
public:
    // The constructor records the unit in force at that moment, so an item has to be created
    // before the unit is changed.
    explicit RulerUnitUndoItem(CSketchDoc* doc) : m_doc(doc), m_unit(StageOf(*doc).GetRulerUnits()) {}
    void Apply() override
    {
        // Applying an item first adds its opposite to the running transaction, so Undo can itself
        // be undone. After a change from unit 5 to 3 the item holds 5; Undo records 3 in a new
        // item and then sets 5.
        if (CUndoTransaction::theUndo)
            CUndoTransaction::theUndo->AddItem(new RulerUnitUndoItem(m_doc));
        StageOf(*m_doc).SetUnitType(m_unit);
    }

private:
    CSketchDoc* m_doc;
    int32_t m_unit;
};

struct UnitRow {
    const char* label;
    double minimum;
    double maximum;
};

// By unit code; codes above 4 take the pixel row.
constexpr UnitRow kUnitRows[] = {
    {"$$$/DocumentSettings/Unit/Inches=\"", 0.01, 113.77777862548828},
    {"$$$/DocumentSettings/Unit/Inches=\"", 0.01, 113.77777862548828},
    {"$$$/DocumentSettings/Unit/Points=pt", 1, 8192},
    {"$$$/DocumentSettings/Unit/Centimeters=cm", 0.04, 288.99554443359375},
    {"$$$/DocumentSettings/Unit/Millimeters=mm", 0.4, 2889.95556640625},
    {"$$$/DocumentSettings/Unit/Pixels=px", 1, 8192},
};

// Negative codes go to the pixel row as well, so the index stays within the table whatever number
// comes in: both -1 and 9 give row 5.
const UnitRow& RowOf(int unit)
{
    return kUnitRows[unit >= 0 && unit <= 4 ? unit : 5];
}

// The unit codes the document keeps; anything else is taken as pixels.
int KnownUnit(int unit)
{
    return unit >= 0 && unit <= 5 ? unit : 5;
}

// 16.16 frames per second from a rate within the dialog's range, through
// single precision.
int32_t FixedFrameRate(double rate)
{
    // The fraction is cut off, not rounded: a rate of 0.01 gives 655.36 and is stored as 655. The
    // upper limit of 120 gives 7864320, well within 32 bits.
    return static_cast<int32_t>(static_cast<float>(std::clamp(rate, kMinFrameRate, kMaxFrameRate)) * 65536.0f);
}

} // namespace

CString DocumentSetupModel::UnitLabel(int unit)
{
    return CString(LoadLocalizedText(RowOf(unit).label));
}

double DocumentSetupModel::FieldMinimum(int unit)
{
    return RowOf(unit).minimum;
}

double DocumentSetupModel::FieldMaximum(int unit)
{
    return RowOf(unit).maximum;
}

DocumentSetupModel::DocumentSetupModel(CSketchView* view) : DialogModel(view ? view->GetDocument() : nullptr, view)
{
    // The colour is cleared here because Initialize returns before it reads one when there is no
    // document.
    backgroundColor.all = 0;
    Initialize();
}

// Fills the model in the order its parts depend on each other: the unit before its label and
// factor, and the default and contents sizes before ClassifySize, which compares the stage with
// both. Without a document just the layer choice, the anchor and the scaling flag are set.
void DocumentSetupModel::Initialize()
{
    includeAllLayers = KSPreferences::GetProfileInt(u"Settings", u"ScaleContentIncludingAllLayers", 1) != 0;
    anchor = -1;
    scaleContent = false;
    if (!m_document)
        return;
    CSketchDocStage& stage = StageOf(*m_document);
    backgroundColor = stage.GetBackgroundColor();
    SRECT paper;
    stage.GetPaperBounds(&paper);
    stageWidth = paper.xmax - paper.xmin;
    stageHeight = paper.ymax - paper.ymin;
    unitType = KnownUnit(stage.GetRulerUnits());
    GetUnitString(unitType, unitLabel);
    twipsPerUnit = UnitFactor(unitType);
    // A stored rate beyond the dialog's range comes into it.
    const float rate = static_cast<float>(stage.GetFrameRate()) * (1.0f / 65536.0f);
    // Rounds to two decimals, which makes up for the fraction lost in FixedFrameRate. A stored 655
    // is 0.009995; times 100 plus 0.5 is 1.4995, cut to 1, so the field shows 0.01 again.
    frameRate = std::clamp(std::trunc(static_cast<double>(rate) * 100 + 0.5) / 100, kMinFrameRate, kMaxFrameRate);
    // Where the player fixes the stage size, both size fields are disabled; the other settings can
    // still be changed.
    const bool fixed = PlayerManager::Instance()->IsStageSizeFixed(m_document);
    widthEnabled = heightEnabled = !fixed;
    CalcMatchDefault();
    // Cleared first because GetMatchContentsDims leaves these four alone when it finds no
    // contents. An empty document thus has contents of 0 by 0.
    contentsWidth = contentsHeight = contentsLeft = contentsTop = 0;
    GetMatchContentsDims();
    ClassifySize();
}

// Mode 2 means that the stage matches the contents, 1 the stored default and 0 neither. The
// contents are compared first, so they win when both sizes are equal. The lower limit is applied
// after the comparison and does not affect the mode.
void DocumentSetupModel::ClassifySize()
{
    if (stageWidth == contentsWidth && stageHeight == contentsHeight) {
        matchMode = 2;
        stageWidth = contentsWidth;
        stageHeight = contentsHeight;
    } else if (stageWidth == defaultWidth && stageHeight == defaultHeight) {
        matchMode = 1;
        stageWidth = defaultWidth;
        stageHeight = defaultHeight;
    } else {
        matchMode = 0;
    }
    stageWidth = std::max(stageWidth, kMinStageTwips);
    stageHeight = std::max(stageHeight, kMinStageTwips);
}

void DocumentSetupModel::CalcMatchDefault()
{
    if (!m_document)
        return;
    CSketchDoc::GetStoredDefaultBounds(m_document->GetType(), defaultWidth, defaultHeight);
}

void DocumentSetupModel::GetMatchContentsDims()
{
    if (!m_document)
        return;
    ks::BusyCursorForcer busy(CString(u"GetMatchContentsDims"));
    // With the setting at 0 a page's bounds leave hidden layers out. The
    // setting is put back afterwards, and so is the modified flag its
    // writing sets: reading the bounds changes nothing.
    const bool wasModified = m_document->IsModified();
    const int invisible = m_document->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1);
    m_document->WritePublishProfileInt(u"Vector", u"Invisible Layer", 0);
    // One bounds object, emptied once, is handed to the content of page after page. Symbol pages
    // are left out, and the reference taken on a page holds it while its bounds are read.
    CPicBounds bounds;
    bounds.SetEmpty();
    for (CDocumentPage* page = m_document->GetFirstPage(); page; page = page->GetNextPage()) {
        if (page->IsSymbol())
            continue;
        page->AddRef();
        if (CPicPage* content = page->GetContent())
            content->GetBounds(&bounds, true, false);
        page->Release();
    }
    m_document->WritePublishProfileInt(u"Vector", u"Invisible Layer", invisible);
    if (!wasModified)
        m_document->SetModifiedFlag(false, true);
    if (!bounds.IsEmpty()) {
        contentsWidth = bounds.m_rect.xmax - bounds.m_rect.xmin;
        contentsHeight = bounds.m_rect.ymax - bounds.m_rect.ymin;
        contentsLeft = bounds.m_rect.xmin;
        contentsTop = bounds.m_rect.ymin;
    }
}

// The sizes are checked while unitType still names the old unit, the one they were entered in. A
// failed check does not stop the change. The twips stay the same: 11000 shows as 550 pixels, or as
// about 7.64 inches at 1440 twips to the inch.
void DocumentSetupModel::SetUnitType(int unit)
{
    if (DDV_MinMaxUnit(stageWidth, kMinStageTwips, kMaxStageTwips, unitType, true, true))
        DDV_MinMaxUnit(stageHeight, kMinStageTwips, kMaxStageTwips, unitType, true, true);
    unitType = KnownUnit(unit);
    GetUnitString(unitType, unitLabel);
    twipsPerUnit = UnitFactor(unitType);
    ClassifySize();
}

bool DocumentSetupModel::CheckSize()
{
    // The height is checked after the width has passed, so at most one of the two can fail in a
    // call.
    return DDV_MinMaxUnit(stageWidth, kMinStageTwips, kMaxStageTwips, unitType, true, true) &&
           DDV_MinMaxUnit(stageHeight, kMinStageTwips, kMaxStageTwips, unitType, true, true);
}

namespace {

// A function-local static holds the one probe shared by all models; storing an empty function
// switches it off.
std::function<void()>& ApplyProbe()
{
    static std::function<void()> probe;
    return probe;
}

} // namespace

void DocumentSetupModel::SetApplyProbe(std::function<void()> probe)
{
    ApplyProbe() = std::move(probe);
}

bool DocumentSetupModel::ValidateAndApply()
{
    if (!CheckSize())
        return false;
    return ApplyDocumentSettingChanges();
}

// Returns true when there is nothing to apply to, and false when the changes were rolled back.
// Stage size notices to the views are off for the whole step, so the views are not told of a
// half-applied size.
bool DocumentSetupModel::ApplyDocumentSettingChanges()
{
    CSketchDoc* doc = m_document;
    CSketchView* view = m_view;
    if (!doc || !view)
        return true;
    CSketchDocStage& stage = StageOf(*doc);
    const bool wasModified = doc->IsModified();
    bool applied = true;
    doc->SetNotifyViewsOfStageSize(false);
    {
        // The inner scope ends the transaction before the modified flag is compared and the rulers
        // are rebuilt, so both see the final state, whether applied or rolled back.
        TransactionBlock block(doc->GetUndoContext());
        block.BeginTransaction(kTransactionFlags, TransactionDescriptor(kEditModifyKsaDocument));
        try {
            // The document's state is saved before the first change, since it is what Undo and the
            // roll-back return to.
            doc->SaveUndo();
            // Scaling has two halves around the change of size: this one prepares while the old
            // stage still stands, and the second needs the old bounds, which are therefore read
            // before UpdateStageSize.
            if (scaleContent)
                view->PreScaleContentWithStage(includeAllLayers);
            SRECT oldStage;
            stage.GetPaperBounds(&oldStage);
            view->UpdateStageSize(doc, stageWidth, stageHeight, true, matchMode, contentsLeft, contentsTop);
            if (unitType != stage.GetRulerUnits()) {
                // The item is created before SetUnitType because it records the current unit;
                // after the call it would hold the new one and Undo would change nothing.
                if (CUndoTransaction::theUndo)
                    CUndoTransaction::theUndo->AddItem(new RulerUnitUndoItem(doc));
                stage.SetUnitType(unitType);
            }
            stage.SetBackgroundColor(backgroundColor);
            stage.SetFrameRate(FixedFrameRate(frameRate));
            if (scaleContent)
                view->ScaleContentWithStage(&oldStage, includeAllLayers, anchor);
            // The probe runs inside the try block with the changes already made, so a CException
            // thrown from it goes through the same roll-back as a real failure.
            if (ApplyProbe())
                ApplyProbe()();
            doc->SetModifiedFlag(true, true);
        } catch (CException* e) {
            // The roll-back reports the error.
            applied = false;
            // An exception thrown as a pointer belongs to the catcher, so it is deleted here, but
            // not before AbortTransaction has used it. One caught by reference must not be
            // deleted.
            block.AbortTransaction(e);
            delete e;
        } catch (CException& e) {
            applied = false;
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    }
    // After a roll-back the flag returns to its earlier state, so a document that was unmodified
    // before OK does not ask to be saved.
    if (!applied && doc->IsModified() != wasModified)
        doc->SetModifiedFlag(wasModified, true);
    // The rulers are built again for the new unit and size.
    if (stage.GetRulerSetting() != 0)
        view->ShowPanelRulers(true);
    doc->SetNotifyViewsOfStageSize(true);
    return applied;
}

// The range check comes before the first write, so a size out of range leaves the stored defaults
// as they were. The return value tells the button's handler whether to refresh the fields.
bool DocumentSetupModel::SaveDefaultSettings()
{
    if (!CheckSize())
        return false;
    if (m_document) {
        const char16_t* widthKey = nullptr;
        const char16_t* heightKey = nullptr;
        // The keys depend on the document's type, so each type keeps a default size of its own.
        // The sizes are stored in twips: 550 pixels go in as 11000.
        CSketchDoc::GetProfileBoundsEntry(m_document->GetType(), widthKey, heightKey);
        KSPreferences::WriteProfileDouble(u"Document", widthKey, stageWidth);
        KSPreferences::WriteProfileDouble(u"Document", heightKey, stageHeight);
    }
    KSPreferences::WriteProfileInt(u"Document", u"Units", unitType);
    KSPreferences::WriteProfileInt(u"Document", u"Back Color", static_cast<int>(backgroundColor.all));
    KSPreferences::WriteProfileInt(u"Document", u"Frame Rate", FixedFrameRate(frameRate));
    SaveDocumentSettingDefault();
    // The stage now equals the default, hence mode 1. The default size is read again so that a
    // later ClassifySize compares with the new values and not with those from when the dialog
    // opened.
    matchMode = 1;
    CalcMatchDefault();
    return true;
}

void DocumentSetupModel::SaveDocumentSettingDefault()
{
    // The defaults come from the document's publish settings. Each set is tied to the document and
    // loaded before the first one is saved as default; a set saved without its Load would not
    // carry the document's values.
    if (!m_document)
        return;
    const bool workArea = (StageOf(*m_document).GetDisplayFlags() & 4) != 0;
    KSPreferences::WriteProfileInt(u"Document", u"Show Work Area", workArea ? 1 : 0);
    CPubHtmlProperties html;
    CPubSwfProperties swf;
    CPubGifProperties gif;
    CPubJpegProperties jpeg;
    CPubPNGProperties png;
    CPubFormatsProperties formats;
    CPubProfileProperties profile;
    profile.Init(m_document);
    html.Init(m_document);
    swf.Init(m_document);
    gif.Init(m_document);
    jpeg.Init(m_document);
    png.Init(m_document);
    formats.Init(m_document);
    profile.Load();
    html.Load();
    // The extension comes from the HTML settings, so it can be taken over no earlier than after
    // html.Load.
    formats.htmlExtension = html.GetTemplateExtension();
    swf.Load();
    gif.Load();
    jpeg.Load();
    png.Load();
    formats.Load();
    profile.SaveDefault();
    html.SaveDefault();
    swf.SaveDefault();
    gif.SaveDefault();
    jpeg.SaveDefault();
    png.SaveDefault();
    formats.SaveDefault(false);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

// The index is the anchor position, row by row from the top left, with 4 in the centre. The same
// number is stored in the model's anchor, so the order here must match that of the buttons.
const char* const sImageNames[9] = {"AnchorTopLeft",    "AnchorTopCenter", "AnchorTopRight",
                                    "AnchorMiddleLeft", "AnchorCenter",    "AnchorMiddleRight",
                                    "AnchorBottomLeft", "AnchorBottomCenter", "AnchorBottomRight"};

namespace {

// The size and rate fields: numbers of 2 decimals, 4 while typed in place,
// kept within their range, no unit after them (the unit is a label of its
// own).
void SetUpNumberField(UI_HotTextNumber& field, double minimum, double maximum)
{
    field.SetFormatFlags(UI_HotTextNumber::kFormatClampToRange);
    field.SetDecimalPlaces(2);
    field.SetEditDecimalPlaces(4);
    field.SetIncrement(1);
    field.SetMaximum(maximum);
    field.SetMinimum(minimum);
}

} // namespace

DocumentSetupIlskDialog::~DocumentSetupIlskDialog() = default;

void DocumentSetupIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddNumberFieldFactories(map);
    map["swatch"] = custom_controls::SwatchAdapterFactory;
    map["placeholder"] = custom_controls::AnchorModeButtonGroupAdapterFactory;
}

void DocumentSetupIlskDialog::InitControls()
{
    m_units = GetNode<UI_Popup>("UI_POP_UNITS");
    m_width = GetNode<UI_HotTextNumber>("UI_EDIT_WIDTH");
    // Return in the size fields commits the number; it does not close the
    // dialog (the window is the one the layout's nodes lie in).
    if (UI_Dialog* window = EnclosingDialog(m_width.get()))
        window->SetTextEditReturnClosesDialog(false);
    m_height = GetNode<UI_HotTextNumber>("UI_EDIT_HEIGHT");
    m_unit = GetNode<UI_StaticText>("UI_UNIT");
    m_multiply = GetNode<UI_StaticText>("UI_MULTIPLY");
    m_match = GetNode<UI_TextButton>("UI_BTN_MATCHCONTENTS");
    m_scaleContent = GetNode<UI_Checkbox>("UI_CB_SCALECONTENT");
    m_allLayers = GetNode<UI_Checkbox>("UI_CB_LAYER");
    m_anchors = GetNode<AnchorModeButtonGroup>("UI_LINEBORDER_PICBTN_ANCHOR");
    m_swatch = GetNode<KestoColorSwatchButton>("UI_SWATCH_STAGECOLOR");
    m_frameRate = GetNode<UI_HotTextNumber>("UI_EDIT_FRAMERATE");
    m_makeDefault = GetNode<UI_TextButton>("UI_BTN_MAKEDEFAULT");
    if (m_multiply)
        m_multiply->SetText(LoadLocalizedText("$$$/private/Dialog/NewDocument/Setup/Multiply= x"));
    // Width and height take their unit's range in UpdateWHOnUnits.
    for (UI_HotTextNumber* field : {m_width.get(), m_height.get()})
        if (field)
            SetUpNumberField(*field, 1, 8192);
    if (m_frameRate)
        SetUpNumberField(*m_frameRate, model::kMinFrameRate, model::kMaxFrameRate);
    if (m_units)
        utils::SetPopupIndex(*m_units, 0);
    if (m_anchors) {
        // State 0 is the picture of an unselected button and 1 that of the selected one. At the
        // start none is selected, which agrees with the model's anchor of -1.
        for (int position = 0; position < 9; ++position)
            m_anchors->SetButtonImage(position, 0, sImageNames[position], kestopro::kIconMd);
        m_anchors->mSelectedPos = -1;
        m_anchors->SetEnabled(false);
    }
    if (m_scaleContent) {
        m_scaleContent->SetValue(0);
        // Scaling the contents makes sense after a change of size, so the box stays disabled until
        // OnSizeChanged enables it. The layer and anchor choices in turn wait for this box.
        m_scaleContent->SetEnabled(false);
    }
    if (m_allLayers) {
        m_allLayers->SetValue(m_model->includeAllLayers ? 1 : 0);
        m_allLayers->SetEnabled(false);
    }
    // The range goes in before the numbers. A stage half an inch wide shows as 0.5, which lies
    // below the provisional minimum of 1 set above.
    UpdateWHOnUnits();
    UpdateControls();
}

void DocumentSetupIlskDialog::UpdateControls()
{
    // The popup index is used as the unit code itself, here and in OnUnitChanged, so the order of
    // its entries is bound to the codes.
    if (m_units)
        utils::SetPopupIndex(*m_units, m_model->unitType);
    if (m_frameRate)
        m_frameRate->SetNumber(m_model->frameRate);
    if (m_width)
        m_width->SetEnabled(m_model->widthEnabled);
    if (m_height)
        m_height->SetEnabled(m_model->heightEnabled);
    if (m_swatch) {
        // The stage is opaque whatever the stored alpha.
        SRGB shown = m_model->backgroundColor;
        shown.rgb.alpha = 255;
        m_swatch->SetColor(SwatchColorOf(shown));
    }
    UpdateWidthHeight();
}

void DocumentSetupIlskDialog::UpdateWHOnUnits()
{
    if (m_unit)
        utils::SetStringValue(*m_unit, model::DocumentSetupModel::UnitLabel(m_model->unitType));
    // The unit's display range, the maximum first.
    for (UI_HotTextNumber* field : {m_width.get(), m_height.get()})
        if (field) {
            field->SetMaximum(model::DocumentSetupModel::FieldMaximum(m_model->unitType));
            field->SetMinimum(model::DocumentSetupModel::FieldMinimum(m_model->unitType));
        }
}

void DocumentSetupIlskDialog::UpdateWidthHeight()
{
    if (m_width)
        m_width->SetNumber(m_model->stageWidth / m_model->twipsPerUnit);
    if (m_height)
        m_height->SetNumber(m_model->stageHeight / m_model->twipsPerUnit);
}

void DocumentSetupIlskDialog::OnUnitChanged()
{
    // The model is changed first, because both the range and the numbers shown are worked out from
    // its new unit and factor.
    m_model->SetUnitType(utils::GetPopupIndex(*m_units));
    UpdateWHOnUnits();
    UpdateWidthHeight();
}

void DocumentSetupIlskDialog::OnSizeChanged(bool width)
{
    const auto& field = width ? m_width : m_height;
    // A field without a known value leaves the model's size as it was.
    if (!field || field->IsValueUnknown())
        return;
    // The field keeps the value within its unit's display range.
    const auto twips = static_cast<int32_t>(std::trunc(field->GetNumber() * m_model->twipsPerUnit));
    (width ? m_model->stageWidth : m_model->stageHeight) = twips;
    // The first change of either size enables the scaling box, and it stays enabled even if the
    // old size is entered again.
    if (m_scaleContent && !m_scaleContent->IsEnabled())
        m_scaleContent->SetEnabled(true);
}

void DocumentSetupIlskDialog::OnMatchContents()
{
    // Mode 2 makes the contents' left and top matter to UpdateStageSize along with the size. The
    // floor of 20 twips, one pixel, covers an empty document, whose contents are 0 by 0.
    m_model->matchMode = 2;
    m_model->stageWidth = std::max(m_model->contentsWidth, 20);
    m_model->stageHeight = std::max(m_model->contentsHeight, 20);
    UpdateWidthHeight();
}

void DocumentSetupIlskDialog::OnScaleContentChanged()
{
    // Clearing the box disables the two dependent choices but keeps their values, so they are
    // there again when it is ticked once more.
    m_model->scaleContent = m_scaleContent->GetValue() == 1;
    if (m_allLayers)
        m_allLayers->SetEnabled(m_model->scaleContent);
    if (m_anchors)
        m_anchors->SetEnabled(m_model->scaleContent);
}

void DocumentSetupIlskDialog::OnAnchorClicked(UI_ControlChangedMessage* message)
{
    if (!m_anchors || !message)
        return;
    const int position = m_anchors->FindClickedButtonPos(message->control);
    if (position < 0 || position > 8)
        return;
    const int previous = m_anchors->mSelectedPos;
    // The earlier button loses its selected picture before the two cases part, which serves both.
    // Clicking 4 and then 0 moves the selection from 4 to 0; clicking 0 again clears it and sets
    // the anchor to -1.
    if (previous >= 0 && previous <= 8)
        m_anchors->SetButtonImage(previous, 0, sImageNames[previous], kestopro::kIconMd);
    if (position == previous) {
        m_anchors->mSelectedPos = -1;
        m_model->anchor = -1;
        return;
    }
    m_anchors->mSelectedPos = position;
    m_model->anchor = position;
    m_anchors->SetButtonImage(position, 1, sImageNames[position], kestopro::kIconMd);
}

void DocumentSetupIlskDialog::OnFrameRateChanged()
{
    if (m_frameRate && !m_frameRate->IsValueUnknown())
        m_model->frameRate = std::clamp(m_frameRate->GetNumber(), model::kMinFrameRate, model::kMaxFrameRate);
}

void DocumentSetupIlskDialog::OnColorChanged()
{
    // The document's alpha stays.
    const SRGB picked = ColorOfSwatch(*m_swatch);
    // The colours are copied one by one because the swatch was given an alpha of 255 in
    // UpdateControls; assigning the whole value could replace the alpha the document holds.
    m_model->backgroundColor.rgb.red = picked.rgb.red;
    m_model->backgroundColor.rgb.green = picked.rgb.green;
    m_model->backgroundColor.rgb.blue = picked.rgb.blue;
}

void DocumentSetupIlskDialog::ConnectControls()
{
    // A handler is connected when its control exists, which is why OnUnitChanged,
    // OnScaleContentChanged and OnColorChanged use their control without a test. The handlers
    // capture this, so they must not run after the dialog is gone.
    if (m_units)
        m_units->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnUnitChanged(); });
    if (m_width)
        m_width->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSizeChanged(true); });
    if (m_height)
        m_height->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSizeChanged(false); });
    if (m_match)
        m_match->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnMatchContents(); });
    if (m_scaleContent)
        m_scaleContent->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnScaleContentChanged(); });
    if (m_allLayers)
        m_allLayers->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->includeAllLayers = m_allLayers->GetValue() == 1; });
    if (m_anchors)
        m_anchors->NotifyWhenButtonClick(std::make_shared<std::function<void(UI_ControlChangedMessage*)>>(
            [this](UI_ControlChangedMessage* message) { OnAnchorClicked(message); }));
    if (m_swatch) {
        m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnColorChanged(); });
        // The colour also follows live changes, so the model is up to date while the user is still
        // choosing.
        m_swatch->InstallNotifyLiveColorChangedFunction(std::make_shared<std::function<void()>>([this] { OnColorChanged(); }));
    }
    if (m_frameRate)
        m_frameRate->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnFrameRateChanged(); });
    if (m_makeDefault)
        m_makeDefault->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (m_model->SaveDefaultSettings())
                UpdateWidthHeight();
        });
}

DocumentDialogRunners& GetDocumentDialogRunners()
{
    static DocumentDialogRunners runners;
    return runners;
}

int DoDocumentSetupIlskDialog(CSketchView* view)
{
    // A runner set here replaces the whole dialog. It is consulted before the view is tested, so
    // it can be called with a null view and its result is returned as it is.
    auto& runners = GetDocumentDialogRunners();
    if (runners.documentSetup)
        return runners.documentSetup(view);
    if (!view || !view->GetDocument())
        return 0;
    auto model = std::make_unique<model::DocumentSetupModel>(view);
    auto dialog = std::make_unique<DocumentSetupIlskDialog>(model.get());
    dialog->Launch(u"DocumentSetup", u"", nullptr);
    // Any response other than OK is reported as 2, which keeps 0 for the case in which no dialog
    // could be shown for want of a view or document.
    const int response = dialog->GetResponse() == 1 ? 1 : 2;
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
