/*
 * Links the selected compiled clip to its header in the Properties panel. SetTargetInfo reads the
 * clip's instance name and library name into the model, and PutSettingsToUI copies them from there
 * into the fields. A committed edit goes the other way: InstanceNameEditChanged checks the text,
 * and the model then writes it to the object inside a transaction. The section has to look up its
 * controls before it creates its controller, because the controller copies the pointers in its
 * constructor.
 */
#include "TarvelPanels/TarvelPISWF.h"

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Localizer.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace tarvel {

using namespace nubraui;

namespace {

constexpr int kEditSetInstanceName = 46;

CString NoDescription() { return CString(LoadLocalizedText("$$$/private/IDS_NO_DESCRIPTION=---")); }

} // namespace

void PISWFModel::SetTargetInfo()
{
    // The placeholder stays in place when there is no manager, when the selected object is not a
    // compiled clip, or when the clip has no library item.
    CString label = NoDescription();
    CPicObj* focus = GetManager() ? GetSelectedObj() : nullptr;
    if (focus && focus->IsPicSwf()) {
        CString name;
        focus->GetPIInstanceName(name);
        SetInstanceName(name);
        if (CLibraryItem* item = focus->FindInLibrary())
            item->GetNameForLibrary(label);
    }
    m_libraryName = label;
}

void PISWFModel::ApplyInstanceNameChanges(const CString& name)
{
    // A name can belong to one object only, so with none or several selected the typed text is
    // dropped and the model shows the placeholder.
    if (GetManager() && SelectionCount() == 1) {
        OnInstanceNameChange(name);
        return;
    }
    SetInstanceName(NoDescription());
}

void PISWFModel::OnInstanceNameChange(const CString& name)
{
    SetInstanceName(name);
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CPicObj* focus = GetManager() ? GetSelectedObj() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page || !focus)
        return;
    // The selection's list may still name an object a step removed: only a
    // compiled clip still selected on the stage is renamed.
    bool live = false;
    CPicViewSelectedChildrenIter iter(view, 0);
    while (CPicObj* object = iter.Next())
        live = live || object == focus;
    // The test of live comes first, so IsPicSwf is not called through a pointer the stage no
    // longer holds.
    if (!live || !focus->IsPicSwf())
        return;
    TransactionDescriptor descriptor(kEditSetInstanceName);
    descriptor.SetArguments(1, name);
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    // Exceptions can arrive by pointer or as objects, and either kind has to abort the block so
    // that a failed rename is not kept as a finished edit.
    try {
        focus->SetPIInstanceName(name);
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
}

PISWFHeaderSection::~PISWFHeaderSection() = default;

void PISWFHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    proxyButton = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_PROXY");
    nameField = builder.GetTypedControlForID<UI_AutoGhostTextEdit_Kesto>("UI_INSTANCE_NAME");
    libraryNameText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SYMBOL_NAME");
    scriptButton = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_ACTIONSCRIPT");
    if (proxyButton)
        proxyButton->SetPictureButtonImage("MovieClipSymbol", kestopro::kIconMd);
}

PISWFHeaderController::PISWFHeaderController(PISWFHeaderSection* section)
    : PISectionController(section, 0), m_name(section->nameField), m_libraryName(section->libraryNameText),
      m_script(section->scriptButton)
{
}

void PISWFHeaderController::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](controls::UI_ControlChangedMessage* m) {
            // Only a committed change is taken, so typing does not start a transaction for each
            // keystroke.
            if (m && m->kind == controls::kChangeCommitted)
                InstanceNameEditChanged();
        });
}

void PISWFHeaderController::UpdateInspector()
{
    // PutSettingsToUI dereferences the model without a check of its own, so this test has to stay
    // in front of it.
    if (m_model)
        PutSettingsToUI();
    UpdateASControl();
}

void PISWFHeaderController::PutSettingsToUI()
{
    // The field is written only when its text differs, which leaves an unchanged field undisturbed
    // on refresh.
    if (m_name && m_name->GetValue() != m_model->GetInstanceName().Str())
        m_name->SetValue(m_model->GetInstanceName().Str());
    if (m_libraryName && m_libraryName->GetText() != m_model->GetLibraryName().Str())
        m_libraryName->SetText(m_model->GetLibraryName().Str());
}

void PISWFHeaderController::UpdateASControl() { PIPositionController::ShowCtrl(m_script.get(), false); }

void PISWFHeaderController::InstanceNameEditChanged()
{
    if (!m_model || !m_name)
        return;
    // One copy of the text is both checked and applied, so a change to the field during the check
    // cannot alter what is stored.
    const CString value(m_name->GetValue());
    if (OnInstanceNameEditDone(value, m_model, m_name.get(), CString()))
        m_model->ApplyInstanceNameChanges(value);
}

} // namespace tarvel
