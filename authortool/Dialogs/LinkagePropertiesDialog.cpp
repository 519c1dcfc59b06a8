/*
 * Carries values both ways between the linkage controls and a LinkagePropertiesModel. InitControls
 * finds the controls, ties their enablers to the document and does the first fill; ConnectControls
 * then routes user changes to handlers that hand them to the model. The model answers through bit
 * sets (changed values, changed enables, focus requests), which UpdateControls, EnableControls and
 * FocusControls read and clear. An enabled state combines what the model wants with what the
 * control's version enabler supports. The edit buttons check the linkage without applying it, then
 * close the dialog with a flag that makes the destructor create the class file, so the model has
 * to outlive the dialog.
 */
#include "Dialogs/LinkagePropertiesDialog.h"

#include "Dialogs/CustomControlAdapters.h"
#include "Library/LibraryItem.h"
#include "Dialogs/CreateClassDialog.h"
#include "Dialogs/AS3DialogItems.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;
using model::LinkagePropertiesModel;

namespace {

// A cast across the class hierarchy: it succeeds only when the concrete control also derives from
// CPlayerVersionUIEnable. A plain control or an empty pointer gives null, which the callers here
// take as "no version limit".
CPlayerVersionUIEnable* EnablerOf(const std::shared_ptr<UI_View>& control)
{
    return dynamic_cast<CPlayerVersionUIEnable*>(control.get());
}

// The control's own enabler, set up for its feature on the model's
// document.
void SetupEnabler(UI_View* control, CSketchDoc* doc, const char* key, int minPlayer, int minScript)
{
    // SetupUIEnabler is reached through each concrete type, hence the chain of casts. A control of
    // another type, or a null one, matches none of them and is left without a feature.
    if (auto* box = dynamic_cast<UI_Checkbox_Kesto*>(control))
        box->SetupUIEnabler(key, minPlayer, minScript);
    else if (auto* field = dynamic_cast<UI_TextEdit_Kesto*>(control))
        field->SetupUIEnabler(key, minPlayer, minScript);
    else if (auto* button = dynamic_cast<UI_PictureButtonEnabler_Kesto*>(control))
        button->SetupUIEnabler(key, minPlayer, minScript);
    else
        return;
    // SetupUIEnabler isn't given the document, so the enabler gets it here as a borrowed pointer.
    if (auto* enabler = dynamic_cast<CPlayerVersionUIEnable*>(control))
        enabler->m_document = doc;
}

// Enabled when the model wants it and its enabler (when it has one)
// supports it.
void Enable(UI_View* control, bool wanted, CPlayerVersionUIEnable* enabler)
{
    if (!control)
        return;
    // The enabler is told the wish itself, not the combined result, so it holds the model's state
    // apart from the version test. Example: wanted is true but the player version isn't OK; the
    // base state becomes true while the control is disabled.
    if (enabler)
        enabler->SetBaseEnableState(wanted);
    utils::EnableCtrl(*control, wanted && (!enabler || GetASPlayerEnabled(enabler)));
}

} // namespace

// Null gives false here, whereas a control without an enabler is meant to be unrestricted. Callers
// therefore test for null before they ask.
bool GetASPlayerEnabled(CPlayerVersionUIEnable* enabler)
{
    return enabler && enabler->m_scriptVersionOK && enabler->m_playerVersionOK;
}

// The model is borrowed: the dialog keeps a plain pointer and never deletes it.
LinkagePropertiesDialog::LinkagePropertiesDialog(model::LinkagePropertiesModel* model)
    : ExpandableOptionDialog(model), m_linkageModel(model)
{
}

// The flag is set only by the two edit handlers, and only after their check and the step that
// follows it have succeeded. Any other way of closing creates no class file.
LinkagePropertiesDialog::~LinkagePropertiesDialog()
{
    // The class file that the Create Class dialog asked for, made and
    // opened now that the linkage is written.
    if (m_closedForClassEdit)
        DoScriptDocCreate();
}

// try_emplace keeps an entry that is already in the map, so a factory registered earlier under the
// same name wins over these.
void LinkagePropertiesDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The layout names the application's check boxes and text fields
    // apart from the engine's own.
    map.try_emplace("picture_button", custom_controls::PictureButtonEnablerAdapterFactory);
    map.try_emplace("kesto_checkbox", custom_controls::UI_Checkbox_KestoAdapterFactory);
    map.try_emplace("kesto_edit_text", custom_controls::UI_TextEdit_KestoAdapterFactory);
}

void LinkagePropertiesDialog::InitControls()
{
    // IsExpandable is false in this class, so the base step runs only for a derived dialog that
    // overrides it.
    if (IsExpandable())
        ExpandableOptionDialog::InitControls();
    // A control can be absent from the layout: the code that uses these pointers outside the
    // control's own handler tests them first.
    m_exportAS = GetNode<UI_Checkbox>("UI_CB_EXPORT_ACTIONSCRIPT");
    m_exportFrame = GetNode<UI_Checkbox>("UI_CB_EXPORT_FRAME_1");
    m_exportSharing = GetNode<UI_Checkbox>("UI_CB_EXPORT_SHARING");
    m_importSharing = GetNode<UI_Checkbox>("UI_CB_IMPORT_SHARING");
    m_class = GetNode<UI_TextEdit>("UI_CLASS");
    m_baseClass = GetNode<UI_TextEdit>("UI_BASECLASS");
    m_url = GetNode<UI_TextEdit>("UI_URL");
    m_classLabel = GetNode<UI_StaticText>("UI_CLASS_label");
    m_baseClassLabel = GetNode<UI_StaticText>("UI_BASECLASS_label");
    m_urlLabel = GetNode<UI_StaticText>("UI_URL_label");
    m_classCheck = GetNode<UI_PictureButton>("UI_BTN_CLASS_CHECK");
    m_classEdit = GetNode<UI_PictureButton>("UI_BTN_CLASS_EDIT");
    m_baseCheck = GetNode<UI_PictureButton>("UI_BTN_BASE_CHECK");
    m_baseEdit = GetNode<UI_PictureButton>("UI_BTN_BASE_EDIT");

    CSketchDoc* doc = m_linkageModel->GetDocument();
    // The only feature here whose minimum player version comes from the model instead of a
    // constant.
    SetupEnabler(m_exportAS.get(), doc, "$$$/private/IDS_UIFEATURE_LINKAGE_EXPORT_AS=linkage_exportForActionscript",
                 m_linkageModel->minExportPlayerVersion, 1);
    SetupEnabler(m_exportFrame.get(), doc,
                 "$$$/private/IDS_UIFEATURE_LINKAGE_EXPORT_FIRSTFRAME=linkage_exportInFirstFrame", 5, 0);
    SetupEnabler(m_exportSharing.get(), doc,
                 "$$$/private/IDS_UIFEATURE_LINKAGE_EXPORT_SHARING=linkage_exportForRuntimeSharing", 5, 0);
    SetupEnabler(m_importSharing.get(), doc,
                 "$$$/private/IDS_UIFEATURE_LINKAGE_IMPORT_SHARING=linkage_importForRuntimeSharing", 5, 0);
    SetupEnabler(m_classCheck.get(), doc, "$$$/private/IDS_UIFEATURE_LINKAGE_AS3DEFCHECK=linkage_as3DefCheck", 9, 3);
    SetupEnabler(m_classEdit.get(), doc, "$$$/private/IDS_UIFEATURE_LINKAGE_AS3DEFEDIT=linkage_as3DefEdit", 9, 3);
    SetupEnabler(m_baseCheck.get(), doc,
                 "$$$/private/IDS_UIFEATURE_LINKAGE_AS3DEFCHECKBASE=linkage_as3DefCheckBase", 9, 3);
    SetupEnabler(m_baseEdit.get(), doc, "$$$/private/IDS_UIFEATURE_LINKAGE_AS3DEFEDITBASE=linkage_as3DefEditBase",
                 9, 3);
    // These two minimums are members, so a derived dialog that wants other values has to set them
    // before this method runs.
    SetupEnabler(m_class.get(), doc, "$$$/private/IDS_UIFEATURE_LINKAGE_CLASSNAME=linkage_classname",
                 m_classFieldPlayer, m_classFieldScript);
    SetupEnabler(m_baseClass.get(), doc, "$$$/private/IDS_UIFEATURE_LINKAGE_BASECLASS=linkage_baseclass", 9, 3);
    // The check buttons share one picture and the edit buttons another. A button that isn't the
    // application's own picture button type keeps what the layout gave it.
    for (const auto& button : {m_classCheck, m_classEdit, m_baseCheck, m_baseEdit})
        if (auto* picture = dynamic_cast<UI_PictureButton_Kesto*>(button.get()))
            picture->SetPictureButtonImage(
                model::GetImageName(button == m_classCheck || button == m_baseCheck ? model::kAS3ItemCheck
                                                                                    : model::kAS3ItemEdit),
                kestopro::kIconSm);
    // Values first, then the enablers' version state, then the enabled states, which read the
    // enablers' flags. The first fill also goes by the model's bits: a value whose bit isn't set
    // is not shown.
    UpdateControls();
    UpdateAllDisabledStates();
    EnableControls();
}

// Pushes only the values the model has marked as changed, so the other controls keep what they
// show.
void LinkagePropertiesDialog::UpdateControls()
{
    LinkagePropertiesModel& m = *m_linkageModel;
    const unsigned bits = m.changedValues;
    if ((bits & LinkagePropertiesModel::kExportForASValue) && m_exportAS)
        utils::CheckCtrl(*m_exportAS, m.exportForAS);
    if ((bits & LinkagePropertiesModel::kExportInFrameValue) && m_exportFrame)
        utils::CheckCtrl(*m_exportFrame, m.exportInFirstFrame);
    if ((bits & LinkagePropertiesModel::kExportFrameLabelValue) && m_exportFrame)
        m_exportFrame->SetText(m.exportFrameLabel.Str());
    if ((bits & LinkagePropertiesModel::kExportSharingValue) && m_exportSharing)
        utils::CheckCtrl(*m_exportSharing, m.exportForRuntimeSharing);
    if ((bits & LinkagePropertiesModel::kImportSharingValue) && m_importSharing)
        utils::CheckCtrl(*m_importSharing, m.importForRuntimeSharing);
    if ((bits & LinkagePropertiesModel::kClassValue) && m_class)
        utils::SetStringValue(*m_class, m.className);
    if ((bits & LinkagePropertiesModel::kBaseClassValue) && m_baseClass)
        utils::SetStringValue(*m_baseClass, m.baseClass);
    if ((bits & LinkagePropertiesModel::kURLValue) && m_url)
        utils::SetStringValue(*m_url, m.url);
    // All bits are cleared together, including one whose control is absent; that change isn't
    // offered again.
    m.changedValues = 0;
}

void LinkagePropertiesDialog::UpdateAllDisabledStates()
{
    for (const std::shared_ptr<UI_View>& control :
         {std::static_pointer_cast<UI_View>(m_exportAS), std::static_pointer_cast<UI_View>(m_exportFrame),
          std::static_pointer_cast<UI_View>(m_class), std::static_pointer_cast<UI_View>(m_classCheck),
          std::static_pointer_cast<UI_View>(m_classEdit), std::static_pointer_cast<UI_View>(m_baseClass),
          std::static_pointer_cast<UI_View>(m_baseCheck), std::static_pointer_cast<UI_View>(m_baseEdit),
          std::static_pointer_cast<UI_View>(m_exportSharing), std::static_pointer_cast<UI_View>(m_importSharing)})
        if (CPlayerVersionUIEnable* enabler = EnablerOf(control))
            enabler->UpdateDisabledState();
}

// Works like UpdateControls, but on the enable bits. An enabler whose version state has changed
// has no effect here unless the model has also set the bit of its control.
void LinkagePropertiesDialog::EnableControls()
{
    LinkagePropertiesModel& m = *m_linkageModel;
    const unsigned bits = m.changedEnables;
    if (bits & LinkagePropertiesModel::kExportForASEnable)
        Enable(m_exportAS.get(), m.exportForASEnabled, EnablerOf(m_exportAS));
    if (bits & LinkagePropertiesModel::kExportFrameEnable)
        Enable(m_exportFrame.get(), m.exportFrameEnabled, EnablerOf(m_exportFrame));
    if (bits & LinkagePropertiesModel::kExportSharingEnable)
        Enable(m_exportSharing.get(), m.exportSharingEnabled, EnablerOf(m_exportSharing));
    if (bits & LinkagePropertiesModel::kImportEnable)
        Enable(m_importSharing.get(), m.importEnabled, EnablerOf(m_importSharing));
    // Worked out ahead of the bit tests because the base class needs it too, even when the class
    // field's own bit is not set.
    CPlayerVersionUIEnable* classEnabler = EnablerOf(m_class);
    const bool classFeature = !classEnabler || GetASPlayerEnabled(classEnabler);
    if (bits & LinkagePropertiesModel::kClassEnable) {
        Enable(m_class.get(), m.classEnabled, classEnabler);
        if (m_classLabel)
            utils::EnableCtrl(*m_classLabel, m.classEnabled && classFeature);
    }
    if (bits & LinkagePropertiesModel::kBaseClassEnable) {
        // The base class follows the class field's feature; its own
        // enabler (script 3, player 9) acts on it besides.
        CPlayerVersionUIEnable* baseEnabler = EnablerOf(m_baseClass);
        if (baseEnabler)
            baseEnabler->SetBaseEnableState(m.baseClassEnabled);
        // Three conditions for the field, but only the first two for its label. Example: the model
        // wants the base class and the class feature is there, but the base enabler's player
        // version isn't OK; the field is disabled while its label stays enabled.
        const bool on = m.baseClassEnabled && classFeature && (!baseEnabler || GetASPlayerEnabled(baseEnabler));
        if (m_baseClass)
            utils::EnableCtrl(*m_baseClass, on);
        if (m_baseClassLabel)
            utils::EnableCtrl(*m_baseClassLabel, m.baseClassEnabled && classFeature);
    }
    // The URL field is given no version enabler, so the model alone decides.
    if (bits & LinkagePropertiesModel::kURLEnable) {
        if (m_url)
            utils::EnableCtrl(*m_url, m.urlEnabled);
        if (m_urlLabel)
            utils::EnableCtrl(*m_urlLabel, m.urlEnabled);
    }
    if (bits & LinkagePropertiesModel::kClassCheckEnable)
        Enable(m_classCheck.get(), m.classCheckEnabled, EnablerOf(m_classCheck));
    if (bits & LinkagePropertiesModel::kClassEditEnable)
        Enable(m_classEdit.get(), m.classEditEnabled, EnablerOf(m_classEdit));
    if (bits & LinkagePropertiesModel::kBaseCheckEnable)
        Enable(m_baseCheck.get(), m.baseCheckEnabled, EnablerOf(m_baseCheck));
    if (bits & LinkagePropertiesModel::kBaseEditEnable)
        Enable(m_baseEdit.get(), m.baseEditEnabled, EnablerOf(m_baseEdit));
    m.changedEnables = 0;
}

void LinkagePropertiesDialog::HandleOkButton(bool validated)
{
    if (!validated)
        FocusControls();
}

// Serves one request at most, in the order class, base class, URL. Example: with both the class
// and the URL requested, the class field gets the focus and the URL request is dropped.
void LinkagePropertiesDialog::FocusControls()
{
    LinkagePropertiesModel& m = *m_linkageModel;
    const unsigned requests = m.focusRequests;
    // Cleared before use, so a request works once and can't pull the focus back on a later call.
    m.focusRequests = 0;
    if ((requests & LinkagePropertiesModel::kFocusClass) && m_class)
        utils::FocusAndSelect(*m_class);
    else if ((requests & LinkagePropertiesModel::kFocusBaseClass) && m_baseClass)
        utils::FocusAndSelect(*m_baseClass);
    else if ((requests & LinkagePropertiesModel::kFocusURL) && m_url)
        utils::FocusAndSelect(*m_url);
}

void LinkagePropertiesDialog::ConnectControls()
{
    if (IsExpandable())
        ExpandableOptionDialog::ConnectControls();
    // Registers a handler only for a control that exists, which is why the check box handlers can
    // use their own control without a null test. The callback holds a plain pointer to the dialog,
    // so it is valid only while the dialog lives.
    const auto connect = [this](const auto& control, void (LinkagePropertiesDialog::*handler)(UI_ControlChangedMessage*)) {
        if (control)
            control->NotifyWhenChanged([this, handler](UI_ControlChangedMessage* message) { (this->*handler)(message); });
    };
    connect(m_exportAS, &LinkagePropertiesDialog::OnSymbolExportAS);
    connect(m_exportFrame, &LinkagePropertiesDialog::OnSymbolExportInFrame);
    connect(m_exportSharing, &LinkagePropertiesDialog::OnSymbolExportSharing);
    connect(m_importSharing, &LinkagePropertiesDialog::OnSymbolImportSharing);
    connect(m_class, &LinkagePropertiesDialog::OnStringsChanged);
    connect(m_baseClass, &LinkagePropertiesDialog::OnStringsChanged);
    connect(m_url, &LinkagePropertiesDialog::OnStringsChanged);
    connect(m_classCheck, &LinkagePropertiesDialog::OnCheckDefinition);
    connect(m_classEdit, &LinkagePropertiesDialog::OnEditDefinition);
    connect(m_baseCheck, &LinkagePropertiesDialog::OnCheckBaseClass);
    connect(m_baseEdit, &LinkagePropertiesDialog::OnEditBaseClass);
}

// Only the value 1 counts as ticked; any other value reaches the model as false. The model may
// change further values and states in response, so the controls are refreshed from it afterwards.
void LinkagePropertiesDialog::OnSymbolExportAS(UI_ControlChangedMessage*)
{
    m_linkageModel->OnSymbolExportForAS(m_exportAS->GetValue() == 1);
    UpdateControls();
    // For a compiled clip the enablers keep their current version state. Otherwise they are
    // refreshed before EnableControls reads them.
    if (!m_linkageModel->isCompiledClip)
        UpdateAllDisabledStates();
    EnableControls();
}

void LinkagePropertiesDialog::OnSymbolExportInFrame(UI_ControlChangedMessage*)
{
    m_linkageModel->OnSymbolExportInFrame(m_exportFrame->GetValue() == 1);
    UpdateControls();
    EnableControls();
}

void LinkagePropertiesDialog::OnSymbolExportSharing(UI_ControlChangedMessage*)
{
    m_linkageModel->OnSymbolExportSharing(m_exportSharing->GetValue() == 1);
    UpdateControls();
    EnableControls();
}

void LinkagePropertiesDialog::OnSymbolImportSharing(UI_ControlChangedMessage*)
{
    m_linkageModel->OnSymbolImportSharing(m_importSharing->GetValue() == 1);
    UpdateControls();
    EnableControls();
}

// The focus moves only if the check left a focus request in the model.
void LinkagePropertiesDialog::OnCheckDefinition(UI_ControlChangedMessage*)
{
    m_linkageModel->CheckClassDefinition();
    FocusControls();
}

void LinkagePropertiesDialog::OnCheckBaseClass(UI_ControlChangedMessage*)
{
    m_linkageModel->CheckBaseClassDefinition();
    FocusControls();
}

// Checks the linkage, lets the user set up the class, and closes the dialog only if both succeed.
// The file itself is left to the destructor.
void LinkagePropertiesDialog::OnEditDefinition(UI_ControlChangedMessage*)
{
    LinkagePropertiesModel& m = *m_linkageModel;
    m.editActionPending = true;
    // The old value is kept and put back below, because this check must not write the linkage to
    // the item.
    const bool apply = m.applyOnValidate;
    m.applyOnValidate = false;
    bool closes = false;
    // The qualified name bypasses any override in a derived model, so only the linkage part is
    // checked. The Create Class dialog doesn't open if that check fails.
    if (m.LinkagePropertiesModel::ValidateAndApply()) {
        // A negative result leaves this dialog open with nothing scheduled.
        if (DoCreateClassIlskDialog(m.GetDocument(), false, true, m.className.GetString(),
                                    m.defaultBaseClass.GetString(), nullptr, true) >= 0) {
            m_closedForClassEdit = true;
            closes = true;
        }
    }
    // The model's flags are back to normal before the close callback runs, so whatever closing
    // sets off doesn't see the temporary state.
    m.applyOnValidate = apply;
    m.editActionPending = false;
    if (closes)
        TriggerCloseCallback();
    else
        FocusControls();
}

// The same pattern as OnEditDefinition, with the model's EditBaseClassDefinition in place of the
// Create Class dialog. An empty base class ends it before any flag is touched.
void LinkagePropertiesDialog::OnEditBaseClass(UI_ControlChangedMessage*)
{
    LinkagePropertiesModel& m = *m_linkageModel;
    if (m.baseClass.IsEmpty())
        return;
    m.editActionPending = true;
    m.checkClassWithBase = true;
    const bool apply = m.applyOnValidate;
    m.applyOnValidate = false;
    bool closes = false;
    // The order matters: the base class is opened for editing only once the linkage has passed its
    // check.
    if (m.LinkagePropertiesModel::ValidateAndApply() && m.EditBaseClassDefinition()) {
        m_closedForClassEdit = true;
        closes = true;
    }
    m.applyOnValidate = apply;
    m.editActionPending = false;
    m.checkClassWithBase = false;
    if (closes) {
        TriggerCloseCallback();
    } else {
        // The dialog stays open, so values the model changed during the attempt are shown before
        // the focus moves.
        UpdateControls();
        FocusControls();
    }
}

// Text reaches the model only when an edit is committed; other kinds of change are ignored. All
// three fields are read back whichever one sent the message, so the model gets them as one
// consistent set.
void LinkagePropertiesDialog::OnStringsChanged(UI_ControlChangedMessage* message)
{
    if (!message || message->kind != kChangeCommitted)
        return;
    LinkagePropertiesModel& m = *m_linkageModel;
    if (m_class)
        utils::GetStringValue(*m_class, m.className);
    if (m_baseClass)
        utils::GetStringValue(*m_baseClass, m.baseClass);
    if (m_url)
        utils::GetStringValue(*m_url, m.url);
}

// Only the move from tab 1 to tab 0 is checked. Example: a click from 1 to 2, or from 0 to 1,
// returns true at once and leaves the model alone.
bool LinkagePropertiesDialog::MayLeaveLinkageTab(unsigned long currentTab, unsigned long clickedTab)
{
    if (currentTab != 1 || clickedTab != 0)
        return true;
    m_linkageModel->applyOnValidate = false;
    const bool valid = m_linkageModel->model::LinkagePropertiesModel::ValidateAndApply();
    // Set to true outright, not to an earlier value, so a later OK applies the linkage.
    m_linkageModel->applyOnValidate = true;
    if (!valid)
        FocusControls();
    return valid;
}

// Owns both the model and the dialog for the length of the call. A null item returns before either
// is built.
void DoLinkagePropertiesDialog(CSketchDoc* document, CLibraryItem* item)
{
    if (!item)
        return;
    auto model = std::make_unique<model::LinkagePropertiesModel>(document, item);
    auto dialog = std::make_unique<LinkagePropertiesDialog>(model.get());
    dialog->Launch(u"LinkageProperties", u"", nullptr);
    // The dialog first: a class file it was closed for is made while the
    // model still lives.
    dialog.reset();
    model.reset();
}

} // namespace tarvel::dialogs
