// The New Document dialog: its two tabs, the trees' controller, the run
// function and where the application reaches it.
#include "TarvelDialogs/NewDocumentIlskDialog.h"

#include <algorithm>

#include "SketchView/SketchView.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/SwatchColors.h"
#include "Dialogs/OwnControlAdapter.h"
#include "Dialogs/CreateClassDialog.h"
#include "TarvelDialogs/TemplateSaveIlskDialog.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/ColorControls.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;
using model::KsaFileItem;

namespace {

// Passed with every UI_GainKeyboardFocus call here, so all focus moves of the dialog give the same
// reason.
constexpr int kFocusReason = 2;
// Fixed width for the General tab's list of types; the template trees measure their labels
// instead.
constexpr float kTypeColumnWidth = 280;

// Registered under "hot_number" in InitCustomControlMap. The field gets the layout node's name as
// its ID and is wrapped in an adapter that receives the layout's parameters. Fields start with
// clamping and unit display on; NewGeneralTab::SetupControls sets the flags again for each field.
nubraardwynilsk::ClientWidgetAdapterP NumberFactory(const corvane::dictionary_t& parameters,
                                                    const nubraardwynilsk::WidgetNode& node,
                                                    const nubraardwynilsk::FactoryToken&)
{
    auto field = std::make_shared<UI_HotTextNumber>(UI_HotTextNumber::kFormatClampToRange |
                                                    UI_HotTextNumber::kFormatShowUnit);
    field->SetNodeID(node.name);
    field->SetDecimalPlaces(2);
    field->SetWantsKeyboardFocus(true);
    return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
}

// Changes visibility only, which is enough for labels; input fields go through ShowEnable. A null
// control is skipped, so callers can pass on whatever the lookup gave them.
void Show(UI_View* control, bool show)
{
    if (control)
        utils::ShowCtrl(*control, show);
}

// For controls that take input: a hidden field is also disabled, and showing it enables it again.
void ShowEnable(UI_View* control, bool on)
{
    if (!control)
        return;
    utils::ShowCtrl(*control, on);
    utils::EnableCtrl(*control, on);
}

// The left edge of a control in the dialog's coordinates.
float LeftOf(const UI_View* control)
{
    return control ? control->GetRootFrame().x : 0;
}

// Moves a control horizontally so that its left edge lies at `x` in the
// dialog's coordinates; top and size stay.
void MoveTo(UI_View* control, float x)
{
    if (!control)
        return;
    RectF frame = control->GetFrame();
    // The frame is relative to the parent while `x` is a dialog coordinate, so the control is
    // shifted by the difference instead of being set to `x`. With frame.x 10, a root x of 110 and
    // a target of 150, it moves by 40: frame.x becomes 50.
    frame.x += x - control->GetRootFrame().x;
    control->SetFrame(frame);
}

bool BuilderInstalled()
{
    // An installed test function decides alone; CSketchView is asked only when there is none.
    return GetBuilderInstalledTest() ? GetBuilderInstalledTest()() : CSketchView::IsKestoBuilderInstalled();
}

} // namespace

// ---------------------------------------------------------------------------
// The trees' controller

KsaFileTreeController::~KsaFileTreeController() = default;

// Maps a row kind to an icon. Type rows use kinds 0 to 7; template rows have kind 0 and so share
// the drawing document's icon; category rows have kind -1 and fall to the default. The result is
// never null, so the caller can test its first character.
const char* KsaFileTreeController::IconNameFor(int kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
        return "KsaDocBranded";
    case 4:
    case 6:
    case 7:
        return "ActionScriptBranded";
    case 5:
        return "JsBranded";
    default:
        return "";
    }
}

nubraui::drawbot::BufferImageP KsaFileTreeController::GetPngForTreeItem(controls::ItemTreeNode* item, unsigned)
{
    // Nodes that are not KsaFileItem rows get no icon.
    auto* row = dynamic_cast<KsaFileItem*>(item);
    if (!row)
        return nullptr;
    const char* name = IconNameFor(row->itemKind);
    if (!*name)
        return nullptr;
    // The controller keeps the icon it handed out last; the next row with an icon replaces it.
    m_icon = controls::GetTreeIcon(name);
    return m_icon;
}

// ---------------------------------------------------------------------------
// The General tab

NewGeneralTab::~NewGeneralTab()
{
    // This body runs before any member is destroyed, so the tree is emptied while m_controller,
    // which InitTree received as a raw pointer, still exists.
    if (m_tree)
        m_tree->EmptyTree();
}

// Only looks the controls up, by their layout names. The rest of the tab tests these pointers
// before using them, so new code should do the same.
void NewGeneralTab::InitControls()
{
    m_units = m_dialog->GetNode<UI_Popup>("UI_RULER_UNITS");
    m_frameRate = m_dialog->GetNode<UI_HotTextNumber>("UI_FRAME_RATE");
    m_width = m_dialog->GetNode<UI_HotTextNumber>("UI_WIDTH");
    m_height = m_dialog->GetNode<UI_HotTextNumber>("UI_HEIGHT");
    m_makeDefault = m_dialog->GetNode<UI_TextButton>("UI_MAKE_DEFAULT");
    // Kept as a raw pointer, unlike the other controls: the tab does not share ownership of the
    // swatch.
    m_swatch = m_dialog->GetNode<KestoColorSwatchButton>("UI_BACKGROUND_COLOR").get();
    m_description = m_dialog->GetNode<UI_TextEdit>("UI_EDIT_FILE_DESCRIPTION");
    m_widthLabel = m_dialog->GetNode<UI_StaticText>("UI_WIDTH_label");
    m_heightLabel = m_dialog->GetNode<UI_StaticText>("UI_HEIGHT_label");
    m_unitsLabel = m_dialog->GetNode<UI_StaticText>("UI_RULER_UNITS_label");
    m_frameRateLabel = m_dialog->GetNode<UI_StaticText>("UI_FRAME_RATE_label");
    m_colorLabel = m_dialog->GetNode<UI_StaticText>("UI_LABEL_BGCOLOR_label");
    m_tree = m_dialog->GetNode<controls::ItemTree>("UI_ITEM_TREE");
    m_whichApp = m_dialog->GetNode<UI_StaticText>("UI_WHICHAPP_STATIC");
    m_proRadio = m_dialog->GetNode<UI_RadioButton>("UI_KESTOPRO_RADIO");
    m_builderRadio = m_dialog->GetNode<UI_RadioButton>("UI_KESTOBUILDER_RADIO");
    m_dontAsk = m_dialog->GetNode<UI_Checkbox>("UI_DONTSHOWAGAIN_CHECK");
    m_editorGroup = m_dialog->GetNode<UI_View>("UI_EDITOR_GROUP");
    m_classLabel = m_dialog->GetNode<UI_StaticText>("UI_CLASSNAME_EDIT_label");
    m_interfaceLabel = m_dialog->GetNode<UI_StaticText>("UI_INTERFACENAME_EDIT_label");
    m_className = m_dialog->GetNode<UI_TextEdit>("UI_CLASSNAME_EDIT");
    m_interfaceName = m_dialog->GetNode<UI_TextEdit>("UI_INTERFACENAME_EDIT");
    m_nameError = m_dialog->GetNode<UI_StaticText>("UI_CLASSNAME_ERROR");
}

void NewGeneralTab::ConnectControls()
{
    // Wires one control to a handler that needs no message, skipping a null control. The handlers
    // capture the tab itself, so the tab has to exist for as long as the controls can notify.
    auto connect = [](const auto& control, auto handler) {
        if (control)
            control->NotifyWhenChanged([handler](UI_ControlChangedMessage*) { handler(); });
    };
    connect(m_width, [this] { OnWidthChanged(); });
    connect(m_height, [this] { OnHeightChanged(); });
    connect(m_units, [this] { OnUnitsChanged(); });
    connect(m_frameRate, [this] { OnFrameRateChanged(); });
    if (m_swatch) {
        m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnColorChanged(); });
        // The swatch reports live changes separately from its final one. Both go to
        // OnColorChanged, so the model follows the colour while it is being picked.
        m_swatch->InstallNotifyLiveColorChangedFunction(
            std::make_shared<std::function<void()>>([this] { OnColorChanged(); }));
    }
    connect(m_makeDefault, [this] { OnDefaultButton(); });
    connect(m_className, [this] { OnClassNameEdited(); });
    connect(m_interfaceName, [this] { OnInterfanceNameEdited(); });
    connect(m_proRadio, [this] { OnKestoProfessional(); });
    connect(m_builderRadio, [this] { OnKestoBuilder(); });
    connect(m_dontAsk, [this] { OnDontShowAgainChecked(); });
}

// Runs once in SetupControls and again from ChangeInitialFocus, because the popup's position can
// change when the layout is applied.
void NewGeneralTab::AlignMakeDefault()
{
    if (m_makeDefault && m_units)
        MoveTo(m_makeDefault.get(), LeftOf(m_units.get()));
}

// Gives the controls their starting state, then builds the type tree. The controller must exist
// before InitTree takes its pointer, and the rows are added and sorted before one is selected.
void NewGeneralTab::SetupControls()
{
    AlignMakeDefault();
    for (const auto& field : {m_width, m_height}) {
        if (field)
            field->SetFormatFlags(UI_HotTextNumber::kFormatClampToRange | UI_HotTextNumber::kFormatShowUnit);
    }
    if (m_frameRate) {
        // The lower bound is the smallest positive value that two decimals can show. Unlike width
        // and height, this field is set up without kFormatClampToRange; the model has its own
        // frame-rate check in ValidateRanges.
        m_frameRate->SetMinimum(0.01);
        m_frameRate->SetMaximum(120);
        m_frameRate->SetFormatFlags(UI_HotTextNumber::kFormatShowUnit);
        m_frameRate->SetUnitLabel(LoadLocalizedText("$$$/IDS_FPS_STRING=fps"));
    }
    InitEditorControlsValue();
    DisplayEditorControls();
    if (m_tree) {
        m_controller = std::make_unique<KsaFileTreeController>(this, m_tree.get());
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        m_tree->SetColumnWidth(0, kTypeColumnWidth);
        m_tree->EmptyTree();
        // The rows are the model's own objects, passed as raw pointers, so the model must outlive
        // the tree's use of them. A null parent puts each at the top level.
        for (KsaFileItem* item : m_model->typeItems)
            m_tree->AddOneItem(item, nullptr);
        m_tree->SortTree();
        m_tree->UI_GainKeyboardFocus(kFocusReason);
        SelectRememberedType();
    }
}

// Selects the row whose kind equals the model's documentType, for example the row of kind 6 when
// documentType is 6. If none matches, the first entry of typeItems is taken, which is the first in
// the model's order and not necessarily the top row after sorting.
void NewGeneralTab::SelectRememberedType()
{
    if (!m_tree || m_model->typeItems.empty())
        return;
    KsaFileItem* chosen = m_model->typeItems.front();
    for (KsaFileItem* item : m_model->typeItems) {
        if (item->itemKind == m_model->documentType) {
            chosen = item;
            break;
        }
    }
    m_tree->SelectAndRevealRow(chosen);
}

void NewGeneralTab::SetInitialFocus()
{
    if (!m_tree)
        return;
    m_tree->UI_GainKeyboardFocus(kFocusReason);
    SelectRememberedType();
    // The kind is read back from the selection and applied directly, so the fields are filled
    // without the user having to click a row.
    if (auto* item = dynamic_cast<KsaFileItem*>(m_tree->GetSingleSelectedItem()))
        UpdateControls(item->itemKind);
}

void NewGeneralTab::HandleSingleClick(controls::ItemTreeNode* item)
{
    if (auto* row = dynamic_cast<KsaFileItem*>(item))
        UpdateControls(row->itemKind);
}

// Every row here is a document type, so a double click on any of them closes the dialog. The
// Templates tab has to filter out its categories first.
void NewGeneralTab::HandleDoubleClick(controls::ItemTreeNode*, unsigned)
{
    m_dialog->TriggerCloseCallback();
}

// Switches the tab to a document type. The model is updated first, because the helpers called
// further down read isClass, isInterface, the stage size and the unit from it. Choosing a drawing
// type, even the current one again, replaces an entered size with that type's default.
void NewGeneralTab::UpdateControls(int typeId)
{
    model::NewDocumentIlskDialogModel& model = *m_model;
    model.documentType = typeId;
    // This range also protects the index into defaultSizes, which has four entries, 0 to 3.
    const bool drawing = typeId >= 0 && typeId <= 3;
    if (drawing) {
        model.stageWidth = model.defaultSizes[typeId].width;
        model.stageHeight = model.defaultSizes[typeId].height;
        model.widthKey = CString(model::NewDocumentIlskDialogModel::WidthKey(typeId));
        model.heightKey = CString(model::NewDocumentIlskDialogModel::HeightKey(typeId));
        model.isDocumentType = true;
    } else {
        model.stageWidth = model.stageHeight = 0;
        model.isDocumentType = false;
    }
    for (UI_View* control : {static_cast<UI_View*>(m_width.get()), static_cast<UI_View*>(m_height.get()),
                             static_cast<UI_View*>(m_units.get()), static_cast<UI_View*>(m_frameRate.get()),
                             static_cast<UI_View*>(m_swatch), static_cast<UI_View*>(m_makeDefault.get())})
        ShowEnable(control, drawing);
    for (UI_View* label : {m_widthLabel.get(), m_heightLabel.get(), m_unitsLabel.get(), m_frameRateLabel.get(),
                           m_colorLabel.get()})
        Show(label, drawing);
    // Both flags must be set before UpdateEditorControls, DisplayEditorControls and
    // AdjustControlsLayout, which choose between class and interface by them. At most one is true.
    model.isClass = typeId == 6;
    model.isInterface = typeId == 7;
    ShowEnable(m_className.get(), model.isClass);
    Show(m_classLabel.get(), model.isClass);
    ShowEnable(m_interfaceName.get(), model.isInterface);
    Show(m_interfaceLabel.get(), model.isInterface);
    // For a class or interface, UpdateEditorControls checks the name and shows or hides the error
    // itself. For other types it returns early, so an error left from before is hidden here.
    if (!model.isClass && !model.isInterface)
        Show(m_nameError.get(), false);
    UpdateEditorControls();
    DisplayEditorControls();
    // An invalid class name may have left OK disabled; types without a name turn it on again.
    // While the Templates tab is active the button is left alone.
    if (!model.isClass && !model.isInterface && model.activeTab == 0)
        m_dialog->EnableOkButton(true);
    if (drawing) {
        // OnUnitsChanged reads the unit back from the popup, so the popup must show the model's
        // unit first. That call also sets the bounds and writes width and height into the fields.
        if (m_units)
            utils::SetPopupIndex(*m_units, model.unitType);
        OnUnitsChanged();
        if (m_frameRate)
            utils::SetNumberValue(*m_frameRate, model.frameRate);
        if (m_swatch) {
            // The swatch is given an opaque copy; the alpha stored in the model stays as it is.
            SRGB shown = model.backgroundColor;
            shown.rgb.alpha = 255;
            m_swatch->SetColor(SwatchColorOf(shown));
        }
    }
    if (m_description)
        utils::SetStringValue(*m_description, model::NewDocumentIlskDialogModel::GetFileTypeDescriptin(typeId));
    AdjustControlsLayout();
}

// Loads the editor choice, the "don't ask" state and the name from either the class or the
// interface half of the model. Editor 1 checks the first radio button and 2 the second: with
// isInterface set and interfaceEditor 2, the builder button is checked. The closing name check
// also decides whether OK is enabled.
void NewGeneralTab::UpdateEditorControls()
{
    model::NewDocumentIlskDialogModel& model = *m_model;
    if (!model.isClass && !model.isInterface)
        return;
    const int editor = model.isClass ? model.classEditor : model.interfaceEditor;
    if (m_proRadio)
        utils::CheckCtrl(*m_proRadio, editor == 1);
    if (m_builderRadio)
        utils::CheckCtrl(*m_builderRadio, editor == 2);
    if (m_dontAsk)
        utils::CheckCtrl(*m_dontAsk, model.isClass ? model.dontAskForClass : model.dontAskForInterface);
    const CString& name = model.isClass ? model.className : model.interfaceName;
    const auto& field = model.isClass ? m_className : m_interfaceName;
    if (field)
        utils::SetStringValue(*field, name);
    UpdateClassNameError(name);
}

void NewGeneralTab::DisplayEditorControls()
{
    // The choice of editor appears only if the builder is installed, appliedDontAsk is off and the
    // type is a class or an interface. It depends on the chosen type, so UpdateControls evaluates
    // it again at each change.
    const bool show = BuilderInstalled() && !m_model->appliedDontAsk && (m_model->isClass || m_model->isInterface);
    for (UI_View* control : {static_cast<UI_View*>(m_whichApp.get()), static_cast<UI_View*>(m_proRadio.get()),
                             static_cast<UI_View*>(m_builderRadio.get()), static_cast<UI_View*>(m_dontAsk.get()),
                             m_editorGroup.get()})
        Show(control, show);
}

// Starting values from the applied settings, used until UpdateControls loads those of a chosen
// class or interface.
void NewGeneralTab::InitEditorControlsValue()
{
    if (m_proRadio)
        utils::CheckCtrl(*m_proRadio, m_model->appliedEditor == 1);
    if (m_builderRadio)
        utils::CheckCtrl(*m_builderRadio, m_model->appliedEditor == 2);
    if (m_dontAsk)
        utils::CheckCtrl(*m_dontAsk, m_model->appliedDontAsk);
    UpdateClassNameError(CString());
}

// Runs for every edit of a name and whenever a class or interface type is chosen. The model judges
// the name and supplies the message; the label is visible only when the check fails.
void NewGeneralTab::UpdateClassNameError(const CString& name)
{
    CString message;
    const bool valid = m_model->ValidateNames(name, message);
    if (m_nameError) {
        utils::SetStringValue(*m_nameError, message);
        utils::ShowCtrl(*m_nameError, !valid);
    }
    // OK belongs to the tab in front, so a name check must not change it while Templates is
    // active.
    if (m_model->activeTab == 0)
        m_dialog->EnableOkButton(valid);
}

// The model holds the size in twips whatever the unit, and the fields show it divided by
// twipsPerUnit: 11000 twips at 20 per unit appear as 550. Changing the unit therefore changes the
// display and not the stored size.
void NewGeneralTab::SetWidthHeight()
{
    const std::u16string label = m_model->unitLabel.Str();
    if (m_width) {
        m_width->SetUnitLabel(label);
        utils::SetNumberValue(*m_width, m_model->stageWidth / m_model->twipsPerUnit);
    }
    if (m_height) {
        m_height->SetUnitLabel(label);
        utils::SetNumberValue(*m_height, m_model->stageHeight / m_model->twipsPerUnit);
    }
}

// Lines the name fields up with the description box, each field starting where its label ends:
// with the box at 200 and a label 90 wide, the field goes to 290.
void NewGeneralTab::AdjustControlsLayout()
{
    const float left = LeftOf(m_description.get());
    if (m_classLabel) {
        MoveTo(m_classLabel.get(), left);
        MoveTo(m_className.get(), left + m_classLabel->GetFrame().width);
    }
    if (m_interfaceLabel) {
        MoveTo(m_interfaceLabel.get(), left);
        MoveTo(m_interfaceName.get(), left + m_interfaceLabel->GetFrame().width);
    }
    // The error text goes under the left edge of the name field in use, so this must follow the
    // moves above.
    if (m_nameError) {
        if (m_model->isClass && m_className)
            MoveTo(m_nameError.get(), LeftOf(m_className.get()));
        else if (m_model->isInterface && m_interfaceName)
            MoveTo(m_nameError.get(), LeftOf(m_interfaceName.get()));
    }
    if (m_colorLabel && m_widthLabel) {
        // Right-aligns the colour label with the width label and puts the swatch 4 further on. A
        // width label at 100 that is 60 wide gives 160; a colour label 80 wide then starts at 80
        // and the swatch at 164.
        const float right = LeftOf(m_widthLabel.get()) + m_widthLabel->GetFrame().width;
        MoveTo(m_colorLabel.get(), right - m_colorLabel->GetFrame().width);
        if (m_swatch)
            MoveTo(m_swatch, right + 4);
    }
}

void NewGeneralTab::FocusErrorField()
{
    m_dialog->FocusErrorField();
}

void NewGeneralTab::OnWidthChanged()
{
    // The inverse of SetWidthHeight: 550 at 20 twips per unit is stored as 11000. The result is
    // right only while twipsPerUnit belongs to the unit the field shows.
    if (m_width)
        m_model->stageWidth = utils::GetNumberValue(*m_width) * m_model->twipsPerUnit;
}

void NewGeneralTab::OnHeightChanged()
{
    if (m_height)
        m_model->stageHeight = utils::GetNumberValue(*m_height) * m_model->twipsPerUnit;
}

// Runs when the user picks a unit and also from UpdateControls. SetUnitType may refuse, and only
// on success are the bounds it returns used.
void NewGeneralTab::OnUnitsChanged()
{
    if (!m_units)
        return;
    double minimum = 0, maximum = 0;
    if (m_model->SetUnitType(utils::GetPopupIndex(*m_units), minimum, maximum)) {
        // These fields clamp to their range, so the new unit's bounds go in before SetWidthHeight
        // writes the converted numbers; the old bounds could cut them off.
        for (const auto& field : {m_width, m_height}) {
            if (field) {
                field->SetMinimum(minimum);
                field->SetMaximum(maximum);
            }
        }
        SetWidthHeight();
        return;
    }
    // The unit was refused: the popup returns to the one the model kept, and focus goes to the
    // field that the model's errorCode names.
    utils::SetPopupIndex(*m_units, m_model->unitType);
    FocusErrorField();
}

void NewGeneralTab::OnFrameRateChanged()
{
    if (m_frameRate)
        m_model->frameRate = utils::GetNumberValue(*m_frameRate);
}

void NewGeneralTab::OnColorChanged()
{
    if (!m_swatch)
        return;
    const SRGB picked = ColorOfSwatch(*m_swatch);
    // Only red, green and blue are copied. The swatch was given an alpha forced to 255, which must
    // not overwrite the model's own.
    m_model->backgroundColor.rgb.red = picked.rgb.red;
    m_model->backgroundColor.rgb.green = picked.rgb.green;
    m_model->backgroundColor.rgb.blue = picked.rgb.blue;
    // Keyboard focus goes to the swatch's parent view after each change, live ones included.
    if (UI_View* parent = m_swatch->GetParentView())
        parent->UI_GainKeyboardFocus(kFocusReason);
}

void NewGeneralTab::OnDefaultButton()
{
    // Focus moves only if the failure set errorCode to 1, 2 or 3; see the dialog's
    // FocusErrorField.
    if (!m_model->SetDefaultDocumentSettings())
        FocusErrorField();
}

void NewGeneralTab::OnClassNameEdited()
{
    if (!m_className)
        return;
    // The text is written straight into the model before the check, so the model holds the name
    // even while it is invalid.
    utils::GetStringValue(*m_className, m_model->className);
    UpdateClassNameError(m_model->className);
}

void NewGeneralTab::OnInterfanceNameEdited()
{
    if (!m_interfaceName)
        return;
    utils::GetStringValue(*m_interfaceName, m_model->interfaceName);
    UpdateClassNameError(m_model->interfaceName);
}

void NewGeneralTab::OnKestoProfessional()
{
    // The reference selects the class or the interface setting, so each kind remembers its own
    // editor. Both buttons are then set explicitly to leave exactly one checked.
    int& editor = m_model->isClass ? m_model->classEditor : m_model->interfaceEditor;
    editor = 1;
    if (m_proRadio)
        utils::CheckCtrl(*m_proRadio, editor != 2);
    if (m_builderRadio)
        utils::CheckCtrl(*m_builderRadio, editor == 2);
}

void NewGeneralTab::OnKestoBuilder()
{
    int& editor = m_model->isClass ? m_model->classEditor : m_model->interfaceEditor;
    editor = 2;
    if (m_proRadio)
        utils::CheckCtrl(*m_proRadio, editor != 2);
    if (m_builderRadio)
        utils::CheckCtrl(*m_builderRadio, editor == 2);
}

void NewGeneralTab::OnDontShowAgainChecked()
{
    if (!m_dontAsk)
        return;
    // Only the value 1 counts as checked; any other state is stored as off.
    const bool on = m_dontAsk->GetValue() == 1;
    (m_model->isClass ? m_model->dontAskForClass : m_model->dontAskForInterface) = on;
}

// ---------------------------------------------------------------------------
// The Templates tab

NewTemplateTab::CellMeasure& NewTemplateTab::Measure()
{
    // One function object shared by all instances, returned by reference so that a caller can
    // replace it. While it is empty, CalcMaxWidth asks the template tree.
    static CellMeasure measure;
    return measure;
}

NewTemplateTab::~NewTemplateTab()
{
    // As in the General tab, the trees are emptied here while their controllers still exist.
    if (m_categoryTree)
        m_categoryTree->EmptyTree();
    if (m_templateTree)
        m_templateTree->EmptyTree();
    if (m_preview)
        m_preview->Destroy();
}

void NewTemplateTab::InitControls()
{
    m_description = m_dialog->GetNode<UI_TextEdit>("UI_EDIT_DESCRIPTION");
    m_preview = m_dialog->GetNode<TemplatePreview>("UI_TEMPLATE_PREVIEW");
    m_categoryTree = m_dialog->GetNode<controls::ItemTree>("UI_ITEM_TREE1");
    m_templateTree = m_dialog->GetNode<controls::ItemTree>("UI_ITEM_TREE2");
    if (m_description) {
        CString text;
        // The general description stands in the box until a click on a template or on an empty
        // category replaces it.
        TemplatePreview::GetDefaultTemplateDescription(text);
        utils::SetStringValue(*m_description, text);
    }
    if (auto label = m_dialog->GetNode<UI_StaticText>("IDD_LABEL_TEMPLATES"); label && m_templateTree)
        MoveTo(label.get(), LeftOf(m_templateTree.get()));
    if (auto label = m_dialog->GetNode<UI_StaticText>("IDD_LABEL_PREVIEW"); label && m_preview)
        MoveTo(label.get(), LeftOf(m_preview.get()));
}

// The widest label plus 30, but never less than `minimum`. With a minimum of 180 and labels of 120
// and 200 the result is 230; an empty list gives 180.
float NewTemplateTab::CalcMaxWidth(const std::vector<KsaFileItem*>& items, float minimum) const
{
    float width = minimum;
    for (KsaFileItem* item : items) {
        const std::u16string& text = item->label.Str();
        const float measured =
            Measure() ? Measure()(text) : (m_templateTree ? m_templateTree->MeasureCellString(nullptr, text) : 0.0f);
        width = std::max(width, measured + 30);
    }
    return width;
}

void NewTemplateTab::SetupControls()
{
    // The template tree gets no rows here; RefreshKsaFileTree fills it when a category is clicked.
    if (m_templateTree) {
        m_templateController = std::make_unique<KsaFileTreeController>(this, m_templateTree.get());
        m_templateTree->InitTree(m_templateController.get(), true, false, false, false, false, 0);
        // The column fills the tree as laid out.
        m_templateTree->SetColumnWidth(0, m_templateTree->GetFrame().width);
        // Remembered for RefreshKsaFileTree, which sizes the column anew for each category and so
        // needs a floor that does not depend on earlier labels. A tree 200 wide gives 180.
        m_templateColumnMinimum = 0.9f * m_templateTree->GetColumnWidth(0);
    }
    if (m_categoryTree) {
        m_categoryController = std::make_unique<KsaFileTreeController>(this, m_categoryTree.get());
        m_categoryTree->InitTree(m_categoryController.get(), true, false, false, false, false, 0);
        m_categoryTree->SetColumnWidth(0, m_categoryTree->GetFrame().width);
        m_categoryTree->EmptyTree();
        for (KsaFileItem* item : m_model->categoryItems)
            m_categoryTree->AddOneItem(item, nullptr);
        m_categoryTree->SortTree();
        m_categoryColumnMinimum = 0.9f * m_categoryTree->GetColumnWidth(0);
        // The column is fitted to the labels only after the 90 percent floor has been taken from
        // the laid-out width; the other way round, the floor would depend on the labels.
        m_categoryTree->SetColumnWidth(0, CalcMaxWidth(m_model->categoryItems, m_categoryColumnMinimum));
    }
}

void NewTemplateTab::SetInitialFocus()
{
    if (!m_categoryTree)
        return;
    const auto& categories = m_model->categoryItems;
    KsaFileItem* chosen = nullptr;
    // The saved index may not fit the present list: a saved 5 with three categories selects the
    // first one. It counts in the model's order, not in that of the sorted tree.
    if (m_model->savedCategoryIndex >= 0 && m_model->savedCategoryIndex < static_cast<int>(categories.size()))
        chosen = categories[static_cast<size_t>(m_model->savedCategoryIndex)];
    else if (!categories.empty())
        chosen = categories.front();
    if (chosen)
        m_categoryTree->SelectAndRevealRow(chosen);
    m_categoryTree->UI_GainKeyboardFocus(kFocusReason);
}

// Serves both trees, since both controllers were given this tab as their container; kind -1 tells
// a category from a template. A template is previewed and described, a category reloads the
// template tree.
void NewTemplateTab::HandleSingleClick(controls::ItemTreeNode* node)
{
    auto* item = dynamic_cast<KsaFileItem*>(node);
    if (!item)
        return;
    if (item->itemKind != -1) {
        m_model->templateIndex = item->itemIndex;
        CString path;
        m_model->templateFolders.GetDocumentPath(path, m_model->templateIndex, m_model->categoryIndex);
        if (!path.IsEmpty()) {
            // The preview loads first, because the description is then read from it. Its success
            // also decides whether OK is available.
            const bool previewed = m_preview && m_preview->PreviewFromDisk(path);
            if (m_description && m_preview) {
                CString text;
                m_preview->GetTemplateDescription(text);
                utils::SetStringValue(*m_description, text);
            }
            // OK is changed only while this tab is in front, as the General tab sets it by its own
            // rules.
            if (m_model->activeTab == 1)
                m_dialog->EnableOkButton(previewed);
        } else if (m_model->activeTab == 1) {
            m_dialog->EnableOkButton(false);
        }
        return;
    }
    // With templates present, RefreshKsaFileTree selects one of them. Otherwise the preview is
    // given an empty path, and the description is taken from it afterwards.
    if (!RefreshKsaFileTree(item->itemIndex)) {
        if (m_preview)
            m_preview->PreviewFromDisk(CString());
        if (m_description && m_preview) {
            CString text;
            m_preview->GetTemplateDescription(text);
            utils::SetStringValue(*m_description, text);
        }
    }
}

void NewTemplateTab::HandleDoubleClick(controls::ItemTreeNode* node, unsigned)
{
    auto* item = dynamic_cast<KsaFileItem*>(node);
    // Only a template can be opened; a double click on a category leaves the dialog open.
    if (item && item->itemKind != -1)
        m_dialog->TriggerCloseCallback();
}

// Lists the templates of a category and returns whether there are any. The model is reloaded even
// without a template tree, so the result is valid in that case too.
bool NewTemplateTab::RefreshKsaFileTree(int category)
{
    const int position = m_model->ReloadKsaFileList(category);
    if (!m_templateTree)
        return !m_model->templateItems.empty();
    m_templateTree->EmptyTree();
    m_templateTree->SetColumnWidth(0, CalcMaxWidth(m_model->templateItems, m_templateColumnMinimum));
    if (m_model->templateItems.empty())
        return false;
    for (KsaFileItem* item : m_model->templateItems)
        m_templateTree->AddOneItem(item, nullptr);
    m_templateTree->SortTree();
    KsaFileItem* chosen = m_model->templateItems.front();
    for (KsaFileItem* item : m_model->templateItems) {
        // `position` is compared with itemIndex, not with the row number, because sorting may have
        // moved the rows. If no template has that index, the first in the model's order is
        // selected.
        if (item->itemIndex == position) {
            chosen = item;
            break;
        }
    }
    m_templateTree->SelectAndRevealRow(chosen);
    return true;
}

// ---------------------------------------------------------------------------
// The dialog

NewDocumentIlskDialog::NewDocumentIlskDialog(model::NewDocumentIlskDialogModel* model)
    : TarvelIlskDialog(model), m_general(this, model), m_templates(this, model), m_model(model)
{
}

NewDocumentIlskDialog::~NewDocumentIlskDialog() = default;

// Ties the layout's custom control names to the factories that build them; the number fields of
// the General tab come from NumberFactory.
void NewDocumentIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::KestoPlaceholderAdapterFactory;
    map["swatch"] = custom_controls::SwatchAdapterFactory;
    map["hot_number"] = NumberFactory;
}

void NewDocumentIlskDialog::InitControls()
{
    TabGroupManager::InitControls();
    // Must be found before SetupControls runs, because the tabs enable and disable OK from then on
    // and EnableOkButton ignores a null button.
    m_ok = GetNode<UI_TextButton>("UI_OK");
    m_general.InitControls();
    m_templates.InitControls();
}

void NewDocumentIlskDialog::ConnectControls()
{
    TabGroupManager::ConnectControls();
    m_general.ConnectControls();
    m_templates.ConnectControls();
    // Setup comes last: both tabs have found their controls and connected their handlers by now.
    SetupControls();
}

void NewDocumentIlskDialog::SetupControls()
{
    // Both tabs are prepared whichever is active, and the remembered tab is brought to the front
    // afterwards.
    m_templates.SetupControls();
    m_general.SetupControls();
    if (m_tabContainer) {
        m_tabContainer->SetCurrentTab(m_model->activeTab);
        m_tabContainer->SetFocusedTabView(m_model->activeTab);
    }
}

void NewDocumentIlskDialog::ChangeInitialFocus()
{
    // The layout has placed the controls by now.
    m_general.AlignMakeDefault();
    // Only the active tab takes the focus and selects its remembered row.
    if (m_model->activeTab == 0)
        m_general.SetInitialFocus();
    else
        m_templates.SetInitialFocus();
}

bool NewDocumentIlskDialog::HandleTabClicked(UI_TabContainerP, unsigned long index)
{
    // activeTab still names the tab being left, so that is the one checked. If it fails, the
    // switch is refused and focus goes to the field at fault.
    if (!m_model->ValidateActiveTab()) {
        FocusErrorField();
        return false;
    }
    m_model->activeTab = static_cast<uint8_t>(index == 1 ? 1 : 0);
    SetTitle(index == 1 ? "$$$/IDS_NEW_FROM_TEMPLATE=New from Template" : "$$$/IDS_NEW_DOCUMENT=New Document");
    // Templates starts with OK enabled; a click on a template turns it off if there is no path or
    // the preview fails.
    if (index == 1)
        EnableOkButton(true);
    return true;
}

void NewDocumentIlskDialog::HandleOkButton(bool ok)
{
    if (!ok)
        FocusErrorField();
}

void NewDocumentIlskDialog::EnableOkButton(bool enable)
{
    if (m_ok)
        utils::EnableCtrl(*m_ok, enable);
}

// Turns the model's range error into a control: errorCode 2, for example, focuses "UI_HEIGHT".
// With 0 or any other code the focus stays where it is.
void NewDocumentIlskDialog::FocusErrorField()
{
    const char* name = nullptr;
    switch (m_model->errorCode) {
    case 1:
        name = "UI_WIDTH";
        break;
    case 2:
        name = "UI_HEIGHT";
        break;
    case 3:
        name = "UI_FRAME_RATE";
        break;
    default:
        return;
    }
    if (auto field = GetNode<UI_View>(name))
        field->UI_GainKeyboardFocus(kFocusReason);
}

// The order matters. The response is read while the dialog exists, and the dialog goes before the
// model because its tabs hold raw pointers to the model and its rows. The document is created
// after the dialog is gone, from the choices the model still holds.
int DoNewDocumentIlskDialog()
{
    auto model = std::make_unique<model::NewDocumentIlskDialogModel>();
    auto dialog = std::make_unique<NewDocumentIlskDialog>(model.get());
    dialog->Launch(u"NewDocument", u"",
                   model->activeTab == 1 ? "$$$/IDS_NEW_FROM_TEMPLATE=New from Template"
                                         : "$$$/IDS_NEW_DOCUMENT=New Document");
    const int response = dialog->GetResponse();
    dialog.reset();
    if (response == 1)
        model->ApplyNewDocument();
    model.reset();
    return response == 1 ? 1 : 2;
}

// The flag affects only the New Document runner; Save as Template is installed either way. The
// lambdas capture nothing, so the application can keep them without depending on any object here.
void InstallNewDocumentDialogs(kestopro::Application& app, bool newDocumentDialog)
{
    if (newDocumentDialog)
        app.SetNewDocumentDialogRunner([] { DoNewDocumentIlskDialog(); });
    app.SetSaveAsTemplateRunner([](CSketchDoc* document) { DoTemplateSaveIlskDialog(document); });
}

} // namespace tarvel::dialogs
