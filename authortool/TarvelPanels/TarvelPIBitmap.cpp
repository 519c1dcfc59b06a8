/*
 * Runs the header line of bitmap instances: it shows the library name, enables Swap and Edit, and
 * passes a press of either to a replaceable function. The section's InitControls looks the
 * controls up, and the controller copies those pointers when it is constructed, so it has to be
 * created afterwards; ConnectControls then attaches the handlers. The selection is read through
 * the model's manager at each refresh or press and is not kept here. The two replaceable functions
 * are shared by the whole process.
 */
#include "TarvelPanels/TarvelPIBitmap.h"

#include "SketchView/SketchView.h"
#include "Dialogs/SwapLibraryItemDialog.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "nubraui/controls/PictureControls.h"
#include "orrin/Commands.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace tarvel {

using nubraui::controls::UI_ControlChangedMessage;

namespace {

// Narrows the dialog's answer to 1 or 0: an answer of 2, say, becomes 0.
int SwapBitmapsThroughTheDialog(CSketchView* view, const std::vector<CPicObj*>& objects)
{
    return dialogs::DoSwapBitmapIlskDialog(view, objects) == 1 ? 1 : 0;
}

// The stage's own command opens the selected bitmap's item in its editor.
void EditBitmapWithTheStageCommand(CSketchView*)
{
    orrin::uisupport::CommandRouter& router = orrin::uisupport::CommandRouter::Get();
    // The command is looked up by name at each press; an ID of 0 counts as not found and nothing
    // is run.
    if (const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Edit.EditWithPrimaryEditor"))
        router.HandleCommand(id);
}

SwapBitmapDialogFunction& SwapDialog()
{
    // Set to the default at first use; SetSwapBitmapDialogFunction replaces it through the
    // returned reference.
    static SwapBitmapDialogFunction run = SwapBitmapsThroughTheDialog;
    return run;
}

EditBitmapFunction& EditBitmap()
{
    static EditBitmapFunction run = EditBitmapWithTheStageCommand;
    return run;
}

} // namespace

void SetSwapBitmapDialogFunction(SwapBitmapDialogFunction run)
{
    // An empty function puts the default back, so SwapControlChanged can call the stored one
    // without a test.
    SwapDialog() = run ? std::move(run) : SwapBitmapDialogFunction(SwapBitmapsThroughTheDialog);
}

void SetEditBitmapFunction(EditBitmapFunction run)
{
    EditBitmap() = run ? std::move(run) : EditBitmapFunction(EditBitmapWithTheStageCommand);
}

PIBitmapHeaderController::PIBitmapHeaderController(PIBitmapHeaderSection* section)
    : PISectionController(section, 0), m_swap(section->swap), m_edit(section->edit), m_name(section->name)
{
}

void PIBitmapHeaderController::ConnectControls()
{
    // The handlers hold a bare this, so the controller has to exist for as long as the buttons can
    // notify it.
    if (m_swap)
        m_swap->NotifyWhenChanged([this](UI_ControlChangedMessage*) { SwapControlChanged(); });
    if (m_edit)
        m_edit->NotifyWhenChanged([this](UI_ControlChangedMessage*) { EditControlChanged(); });
}

void PIBitmapHeaderController::UpdateInspector()
{
    if (!m_model || !m_model->GetManager())
        return;
    SetTargetInfo();
    PutSettingsToUI();
}

void PIBitmapHeaderController::SwapControlChanged()
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    if (!view)
        return;
    SwapDialog()(view, m_model->GetManager()->GetSelection().objects);
}

void PIBitmapHeaderController::EditControlChanged()
{
    if (CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr)
        EditBitmap()(view);
}

void PIBitmapHeaderController::SetTargetInfo()
{
    if (!m_model || !m_model->GetManager())
        return;
    auto* obj = dynamic_cast<CPicBitmap*>(m_model->GetSelectedObj());
    CString name = CString::FromUtf8("---");
    const int n = m_model->SelectionCount();
    if (n >= 2) {
        EnableCtrl(m_edit.get(), false);
        return;
    }
    if (obj && n > 0) {
        const std::vector<CPicObj*>& objects = m_model->GetManager()->GetSelection().objects;
        for (size_t i = 0; i < objects.size(); ++i) {
            auto* bitmap = dynamic_cast<CPicBitmap*>(objects[i]);
            CMediaBits* bits = bitmap ? bitmap->GetBits() : nullptr;
            if (!bits)
                continue;
            CString itemName;
            bits->GetNameForLibrary(itemName);
            if (i == 0) {
                name = itemName;
            } else if (itemName != name) {
                name = CString::FromUtf8("---");
                break;
            }
        }
    }
    if (m_name)
        m_name->SetText(revozodod::utility::UTF8to16(name.ToUtf8()));
    // Edit depends on the bits the instance itself holds, whereas the name comes from GetBits.
    // With no bitmap selected or no bits held, Edit is disabled.
    CMediaBits* held = obj ? obj->GetHeldBits() : nullptr;
    EnableCtrl(m_edit.get(), held && held->IsEditableWithExternalEditor());
}

void PIBitmapHeaderController::PutSettingsToUI()
{
    // Swap stays enabled for several selected objects, unlike Edit, which SetTargetInfo disables
    // from two upwards.
    if (m_model && m_model->GetManager())
        EnableCtrl(m_swap.get(), m_model->SelectionCount() > 0);
}

void PIBitmapHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls)
{
    icon = InitPictureButton(builder, controls, "UI_PROXY");
    if (!icon)
        icon = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_PictureButton>(controls, "UI_PROXY");
    icon->SetImageBaseName("Image");
    swap = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_SWAP");
    edit = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_EDIT");
    name = builder.GetTypedControlForID<nubraui::controls::UI_StaticText>("UI_SYMBOL_NAME");
}

} // namespace tarvel
