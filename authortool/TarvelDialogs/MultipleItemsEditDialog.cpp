/*
 * Edits the properties of several library items at once: the items are sorted into symbols,
 * bitmaps, sounds or a mix, matching controls are shown, and the settings become one script.
 * Handlers in the views write into the sub-models, and UpdateFromModel shows those values back.
 * The linkage and sharing views share one linkage model, so each refreshes the other. On OK the
 * class and URL are checked, BuildScript gathers the sub-models' lines, and RunMultipleEditCommand
 * runs them as one step with the items selected. The model must outlive the dialog, because the
 * views hold raw pointers into it.
 */
#include "TarvelDialogs/MultipleItemsEditDialog.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "Alerts/Alerts.h"
#include "Library/LibraryController.h"
#include "JavaScript/Interp/JSObjLibItem.h"
#include "JavaScript/Interp/JSInterp.h"
#include "SketchView/SketchView.h"
#include "TarvelDialogs/MediaDialogSupport.h"
#include "TarvelDialogs/SoundPropertiesDialog.h"
#include "Utility/Localizer.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/OwnControlAdapter.h"
#include "TarvelDialogs/BitmapPropertiesDialog.h"
#include "Dialogs/CreateClassDialog.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/PictureControls.h"
#include "revozodod/FileSupport.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

namespace tarvel::model {

namespace {

// Shared by two cases that read the same to the user: an empty class name, caught by
// VerifyLinkageChanges before any lookup, and a name that CheckDefinition rejects as no
// identifier.
constexpr const char* kNotIdentifierMessage =
    "$$$/IDS_VALID_BASECLASS_ERROR=The base class name must be a valid identifier. Please enter a class name "
    "that contains only alphanumeric characters or supported symbols.";

} // namespace

// The items are copied before Initialize, which classifies them, and CreateSubModels comes last
// because it picks the sub-model by the group type found there. The qualified call makes plain
// that a constructor runs this class's Initialize and no override of a derived class.
MultipleItemsEditDialogModel::MultipleItemsEditDialogModel(CSketchDoc* doc, CSketchView* view,
                                                           const TVectorOfLibraryItems& selected, bool linkage)
    : DialogModel(doc, view), linkageOnly(linkage)
{
    items.assign(selected.begin(), selected.end());
    MultipleItemsEditDialogModel::Initialize();
    CreateSubModels();
}

void MultipleItemsEditDialogModel::Initialize()
{
    // Besides the group type this fills hasGraphic and hasMovieClipAndButton, which the dialog
    // later reads to decide whether the linkage controls start disabled.
    groupType = CEditMultipleManager::DetermineGroupType(&items, hasGraphic, hasMovieClipAndButton);
    // The word stands for symbols and also for a mixed selection, since only sounds and bitmaps
    // replace it. Three bitmaps give "Editing Properties for 3 Bitmaps", a bitmap together with a
    // sound gives "Editing Properties for 2 Symbols".
    const char* word = "$$$/IDS_MULT_SYMBOLS=Symbols";
    if (groupType == CEditMultipleManager::kSounds) {
        word = "$$$/IDS_MULT_SOUNDS=Sounds";
        soundGroupType = CEditMultipleManager::DetermineSoundGroupType(&items);
        // With linkageOnly the group stays hidden, yet its type is still determined and its
        // sub-model is still created; CreateSubViews and BuildScript are the places that leave it
        // out.
        showSoundGroup = !linkageOnly;
    } else if (groupType == CEditMultipleManager::kBitmaps) {
        word = "$$$/IDS_MULT_BITMAPS=Bitmaps";
        bitmapGroupType = CEditMultipleManager::DetermineBitmapGroupType(&items);
        showBitmapGroup = !linkageOnly;
    } else if (groupType == CEditMultipleManager::kSymbols) {
        showSymbolGroup = !linkageOnly;
    }
    title = mediatexts::WithValues("$$$/IDS_EDITING_PROPERTIES_FOR=Editing Properties for @0 @1",
                                   {mediatexts::Whole(static_cast<long long>(items.size())),
                                    LoadLocalizedText(word)});
}

// At most one group model is created, and none for a mixed selection, so users of the three
// pointers test them first. The linkage model is created in every case, which is why other methods
// use it without a test.
void MultipleItemsEditDialogModel::CreateSubModels()
{
    if (groupType == CEditMultipleManager::kSounds) {
        soundModel = std::make_unique<CMultipleSoundModel>();
        SetDefaultSoundCompression();
    } else if (groupType == CEditMultipleManager::kBitmaps) {
        bitmapModel = std::make_unique<CMultipleBitmapModel>(&items);
        // The document's own JPEG quality, 80 when the profile has none or there is no document.
        // The bitmap view puts this number into the text of its publish setting button.
        bitmapModel->publishQuality = m_document ? m_document->GetPublishProfileInt(u"Vector", u"Quality", 80) : 80;
    } else if (groupType == CEditMultipleManager::kSymbols) {
        symbolModel = std::make_unique<CMultipleSymbolModel>();
    }
    linkageModel = std::make_unique<CMultipleLinkageModel>();
    SetDefaultExportFrame();
}

// Fetches the summary of the document's publish setting that the sound view shows while no
// compression of its own is chosen. It has to be stored before SetSoundGroupType builds the info
// text from it.
void MultipleItemsEditDialogModel::SetDefaultSoundCompression()
{
    if (soundModel)
        soundModel->defaultFormatText = SoundPropertiesModel::PublishStreamSummary(m_document);
}

void MultipleItemsEditDialogModel::SetDefaultExportFrame()
{
    // Without a document the linkage model keeps the values it was constructed with, for the
    // script version, the export frame and the default URL.
    if (!linkageModel || !m_document)
        return;
    // The defaults are chained: the player version falls back to the version the document was
    // opened with, and the script version falls back to the default for that player. The player
    // must therefore be read first.
    const int player = m_document->GetPublishProfileInt(u"Vector", u"Version", m_document->GetKsaVersionOpened());
    const int asVersion =
        m_document->GetPublishProfileInt(u"Vector", u"ActionScriptVersion", m_document->GetDefaultASVersion(player));
    linkageModel->asVersion = asVersion;
    // The frame is kept under a different key for each script version, with frame 1 as the
    // default. For script version 1 neither key is read and the model's own frame stays.
    if (asVersion >= 3)
        linkageModel->exportFrame = m_document->GetPublishProfileInt(u"Vector", u"AS3ExportFrame", 1);
    else if (asVersion == 2)
        linkageModel->exportFrame = m_document->GetPublishProfileInt(u"Vector", u"Package Export Frame", 1);
    linkageModel->defaultURL = m_document->GetExportURL();
}

// Looks the class up and tells the user why it was refused; `location` and `inSWC` are passed
// through for the caller to use. The callers rely on the message having been shown here, so on a
// refusal they just move the focus or stop. An acceptable class passes silently.
int MultipleItemsEditDialogModel::ProcessLinkageDefinition(CString& location, bool& inSWC, bool allowNative)
{
    const int result = linkageModel->CheckDefinition(m_document, location, inSWC, allowNative);
    switch (result) {
    case CMultipleLinkageModel::kNotFound:
        alerts::ShowCaution(mediatexts::WithValues("$$$/IDS_BASECLASS_NOTFOUND_ERROR=A definition for the base class "
                                                   "could not be found in the classpath. Please enter the name of a "
                                                   "class that is defined in the classpath, or enter the default "
                                                   "base class '@0'.",
                                                   {u"kesto.display.MovieClip"}),
                            0);
        break;
    case CMultipleLinkageModel::kNotIdentifier: alerts::ShowCaution(kNotIdentifierMessage, 0); break;
    case CMultipleLinkageModel::kNative:
        alerts::ShowCaution("$$$/IDS_BASECLASS_NATIVE_ERROR=The base class specified is a native class and will be "
                            "defined in the player at runtime. It cannot be edited.",
                            0);
        break;
    default: break;
    }
    return result;
}

// Checks the class only when its change is to be applied. An empty name is refused for every
// script version, while the lookup of the definition is made from version 3 on: with version 2 any
// name that is not empty passes here. On a refusal errorField tells HandleOkButton which field
// gets the focus.
bool MultipleItemsEditDialogModel::VerifyLinkageChanges()
{
    if (!linkageModel->classChanged)
        return true;
    if (linkageModel->className.IsEmpty()) {
        alerts::ShowCaution(kNotIdentifierMessage, 0);
        errorField = kEmptyClass;
        return false;
    }
    if (linkageModel->asVersion >= 3) {
        CString location;
        bool inSWC = false;
        // Passes false for `allowNative`, whereas the check and edit buttons pass true, so the two
        // paths may judge the same class differently.
        if (ProcessLinkageDefinition(location, inSWC, false) != CMultipleLinkageModel::kAcceptable) {
            errorField = kClassDefinition;
            return false;
        }
    }
    return true;
}

bool MultipleItemsEditDialogModel::ValidateAndApply()
{
    if (!VerifyLinkageChanges())
        return false;
    // Sharing needs a URL just when the edit switches it to Yes. With the Apply box clear, or with
    // No chosen, an empty URL is accepted, as nothing is then exported for sharing by this edit.
    if (linkageModel->exportForRSChanged && linkageModel->exportForRS == 1 && linkageModel->url.IsEmpty()) {
        alerts::ShowCaution("$$$/IDS_LINKAGE_NO_URL=You must specify the URL to export for run-time sharing.^n^n"
                            "The URL should be the http:// path to this movie's SWF file.",
                            0);
        errorField = kNoURL;
        return false;
    }
    return CommitChanges();
}

// Puts the script together in a fixed order: the head, the lines of the group, the linkage lines,
// and the closing brace that ends what the head opened. A new kind of setting has to be appended
// between the head and the brace.
CString MultipleItemsEditDialogModel::BuildScript()
{
    CString script;
    AppendEditScriptHead(script);
    // Stays true unless the symbol model reports otherwise, so bitmaps, sounds, mixed selections
    // and linkageOnly edits hand true to the linkage model.
    bool symbolResult = true;
    if (!linkageOnly) {
        if (groupType == CEditMultipleManager::kSymbols && symbolModel)
            symbolResult = symbolModel->CommitChanges(script);
        else if (groupType == CEditMultipleManager::kBitmaps && bitmapModel)
            bitmapModel->CommitChanges(script);
        else if (groupType == CEditMultipleManager::kSounds && soundModel)
            soundModel->CommitChanges(script);
    }
    // Comes after the symbols because it needs their result as an argument.
    linkageModel->CommitChanges(symbolResult, script);
    AppendEndBrace(script);
    return script;
}

// Runs the edit and reports whether it took hold; the dialog's OK depends on this result. The
// script is built before the bitmaps' tested values are taken back, and the run comes after that.
// Without a document no script is run and the result is still true.
bool MultipleItemsEditDialogModel::CommitChanges()
{
    const CString script = BuildScript();
    bool ran = true;
    if (m_document) {
        // A test wrote into the bitmaps outside any step: the edit starts
        // from their own values, so Undo brings those back and a tested
        // setting that is not applied does not stay.
        const std::vector<CBitmapSaveState> tested =
            bitmapModel ? bitmapModel->TakeTestBack() : std::vector<CBitmapSaveState>();
        // `tested` holds what TakeTestBack removed from the bitmaps. It is kept through the run so
        // that a failure can show the same test again, leaving the user with the picture they had
        // before pressing OK.
        ran = RunMultipleEditCommand(script);
        if (!ran && bitmapModel)
            bitmapModel->ShowTestAgain(m_document, tested);
    }
    if (!ran) {
        // Nothing of the edit stays; the bitmaps show the test again.
        if (bitmapModel)
            bitmapModel->committed = false;
        return false;
    }
    // The tracks and the library window are refreshed after a successful run only; a failed one
    // has returned above.
    if (m_view)
        m_view->UpdateTracks(0, 0);
    if (m_document)
        m_document->RefreshLibraryWindoid();
    return true;
}

// Tells whether the library's selection can be left alone for the run. Equal sizes and every item
// selected are not enough when an item occurs twice: for items {A, A} and a selection {A, B} both
// sizes are 2 and A is selected, yet the sets differ. The sorted copy finds such a pair. The two
// sizes compared come from ExtractSelection with different flags, and both have to match.
bool MultipleItemsEditDialogModel::SelectionIsAlready(const CLibraryController& library,
                                                      const TVectorOfLibraryItems& items,
                                                      const TVectorOfLibraryItems& givenBack)
{
    // Every item selected, as many items as selected ones, and no item
    // twice: the same set. Given back, it must gain nothing.
    if (givenBack.size() != items.size())
        return false;
    for (const CLibraryItem* item : items)
        if (!item || !item->IsSelected())
            return false;
    TVectorOfLibraryItems selected;
    library.ExtractSelection(selected, false);
    if (selected.size() != items.size())
        return false;
    // Sorting brings equal pointers next to each other, which is what adjacent_find looks for. A
    // copy is sorted so that the dialog's item order is not touched.
    std::vector<const CLibraryItem*> sorted(items.begin(), items.end());
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// Runs the script with the dialog's document active and its items selected, then puts both back
// through destructors, so each way out of the function restores them. Without an interpreter or a
// document nothing runs and the result is false, which CommitChanges treats as a failed edit.
bool MultipleItemsEditDialogModel::RunMultipleEditCommand(const CString& script)
{
    JSInterp* host = JSInterp::GetInstance();
    if (!host || !m_document)
        return false;
    ScriptPermissions permissions;
    // The script may show alerts to the user, but it may neither create documents nor open popups
    // during the run.
    permissions.allowCreateDocuments = false;
    permissions.allowAlerts = true;
    permissions.allowPopups = false;
    // The script names the active document; it is this dialog's document
    // for the run, whichever document's tab is in front.
    struct ActiveDocument {
        // Remembers the document that was active before. Being declared ahead of the selection's
        // guard it is destroyed after it, so the user's selection comes back while this dialog's
        // document is still the active one.
        JSInterp* host;
        CSketchDoc* was;
        ~ActiveDocument() { host->SetActiveDocument(was); }
    } active{host, host->GetActiveDocument()};
    host->SetActiveDocument(m_document);
    // The script works on the library's selection: for the run it is the
    // dialog's items (the stage's instances open the edit too), and the
    // user's selection comes back afterwards.
    CLibraryController* library = m_document->GetLibraryController();
    // Declared before the guard that refers to it, because the guard's destructor still reads this
    // list when the function is left.
    TVectorOfLibraryItems userSelection;
    if (library) {
        library->ExtractSelection(userSelection, true);
        // Most often the dialog's items are the selection (each selecting
        // would look every library item up).
        if (SelectionIsAlready(*library, items, userSelection)) {
            // The guard below copies this pointer. Null makes its destructor do nothing, so a
            // selection that was never changed is not rebuilt either.
            library = nullptr;
        } else {
            // The old selection is cleared first, as otherwise the script would also work on items
            // that are not in the dialog.
            library->SelectAll(false);
            library->Select(items);
        }
    }
    struct RestoreSelection {
        CLibraryController* library;
        TVectorOfLibraryItems& selection;
        ~RestoreSelection()
        {
            if (!library)
                return;
            library->SelectAll(false);
            library->Select(selection);
        }
    } restore{library, userSelection};
    CString result;
    // The script only sets the items' properties: one index of the
    // library's class names serves every identifier check of the run.
    JSObjLibItem::ClassNameIndexScope classNames(m_document);
    const int outcome = host->RunAsOneStep(m_document, script.Str(), CString(u"EditMultipleItems.jsks"), &result,
                                           permissions, true);
    // Any outcome other than success counts as failure, and CommitChanges then brings the bitmap
    // test back.
    return outcome == scriptoutcome::kSuccess;
}

} // namespace tarvel::model

// ----- The dialog and its groups --------------------------------------------

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// The player-version gate of a control once it governs it, else null.
CPlayerVersionUIEnable* GateOf(const std::shared_ptr<UI_View>& view)
{
    // A control that is wrapped but not yet set up by GateControl gives null here, so Show and
    // Enable act on it directly until then. A null view gives null as well, since the cast of a
    // null pointer is null.
    auto* gate = dynamic_cast<CPlayerVersionUIEnable*>(view.get());
    return gate && gate->GetControlSubView() ? gate : nullptr;
}

// A gated control is shown and enabled as wanted only while the target
// supports its feature; the gate keeps what is wanted.
void Show(const std::shared_ptr<UI_View>& view, bool show)
{
    if (!view)
        return;
    // The wish is set on the view first and the gate is updated last, which leaves the final word
    // to the gate when the target lacks the feature.
    view->SetVisible(show);
    if (CPlayerVersionUIEnable* gate = GateOf(view)) {
        gate->SetBaseVisibleState(show);
        gate->UpdateDisabledState();
    }
}

void Enable(const std::shared_ptr<UI_View>& view, bool enable)
{
    if (!view)
        return;
    // Unlike in Show, the view is not touched directly when a gate governs it: enabling it here
    // could switch on a control that the target player does not support.
    if (CPlayerVersionUIEnable* gate = GateOf(view)) {
        gate->SetBaseEnableState(enable);
        gate->UpdateDisabledState();
    } else {
        view->SetEnabled(enable);
    }
}

// Makes the control follow the document's target player and script
// version for the feature (a minimum script version of 0 sets none); it
// stays shown or hidden as it is.
void GateControl(const std::shared_ptr<UI_View>& view, CSketchDoc* doc, const char* feature, int minPlayer,
                 int minScript)
{
    auto* gate = dynamic_cast<CPlayerVersionUIEnable*>(view.get());
    if (!gate)
        return;
    gate->m_document = doc;
    // Takes the present visibility as the wanted one, so a control has to be hidden before it is
    // gated. The linkage view relies on this: ShowControls hides the rows that do not apply, and
    // the gating that follows keeps them hidden.
    gate->SetBaseVisibleState(view->IsVisible());
    SetupPlayerVersionEnabler(*gate, view.get(), feature, minPlayer, minScript);
}

void Check(const std::shared_ptr<UI_Checkbox>& box, bool checked)
{
    if (box)
        box->SetValue(checked ? 1 : 0);
}

bool Checked(const std::shared_ptr<UI_Checkbox>& box)
{
    return box && box->GetValue() == 1;
}

void SetIndex(const std::shared_ptr<UI_Popup>& popup, int index)
{
    if (popup)
        popup->SetValue(index);
}

// A missing popup reads as index 0, the same as its first entry, which is No for the option
// popups.
int Index(const std::shared_ptr<UI_Popup>& popup)
{
    return popup ? static_cast<int>(popup->GetValue()) : 0;
}

void Focus(const std::shared_ptr<UI_View>& view)
{
    if (view)
        view->UI_GainKeyboardFocus(3);
}

// No and Yes.
void InitOptionPopup(const std::shared_ptr<UI_Popup>& popup)
{
    // The order of the entries is part of the data: the index goes straight into the models, where
    // 0 means No and 1 means Yes. Old entries are removed first so that No really gets index 0.
    if (!popup)
        return;
    popup->RemoveAllItems();
    popup->AddItem(LoadLocalizedText("$$$/MultipleEditAll/Option/item1/No=No"));
    popup->AddItem(LoadLocalizedText("$$$/MultipleEditAll/Option/item2/Yes=Yes"));
}

} // namespace

void MultipleItemView::EnableView(bool enable)
{
    // The controls take the model's values before the group is switched, so a group that is being
    // disabled shows the current values and not those entered earlier. A view whose group node was
    // not found still keeps the flag.
    UpdateFromModel();
    enabled = enable;
    Enable(groupNode, enable);
}

// Apply one symbol type and the 9-slice guides to every symbol.
class MultipleSymbolView : public MultipleItemView {
public:
    MultipleSymbolView(MultipleItemsEditDialog* d, CMultipleSymbolModel* m) : MultipleItemView(d), model(m) {}
    void InitControls() override
    {
        groupNode = dialog->GetNode<UI_View>("ID_MultipleEditAll_SymbolPropertiesGroup");
        applyTypeBox = dialog->GetNode<UI_Checkbox>("ID_MultipleEditAll_ApplySymboltype");
        typePopup = dialog->GetNode<UI_Popup>("ID_MultipleEditAll_SymboltypeOpt");
        guidesLabel = dialog->GetNode<UI_View>("ID_MultipleEditAll_EnableGuides");
        applyGuidesBox = dialog->GetNode<UI_Checkbox>("UI_Checkbox_Kesto_ApplySliceGuides");
        guidesPopup = dialog->GetNode<UI_Popup>("UI_Popup_Kesto_SliceOption");
        InitOptionPopup(guidesPopup);
        InitSliceControls();
    }
    // The guides need player 8 and script 2.
    void InitSliceControls()
    {
        for (const std::shared_ptr<UI_View>& view :
             {std::static_pointer_cast<UI_View>(applyGuidesBox), std::static_pointer_cast<UI_View>(guidesPopup)})
            GateControl(view, dialog->model->GetDocument(), "$$$/private/IDS_UIFEATURE_9SLICESCALING=nine_slice_scaling",
                        8, 2);
    }
    // Defined further down, where the linkage view's class is complete, because its handlers
    // switch the class controls over there.
    void ConnectControls() override;
    void UpdateFromModel() override
    {
        Check(applyTypeBox, model->typeChanged);
        SetIndex(typePopup, model->symbolType);
        Check(applyGuidesBox, model->scalingGridChanged);
        SetIndex(guidesPopup, model->scalingGrid);
        UpdateControls();
    }
    // The slice guides go with symbol type 0. When another type is to be applied they are
    // disabled; otherwise they are enabled again, but only if they are disabled now. Picking type
    // 1 turns them off, and clearing the Apply box or picking type 0 turns them back on.
    void UpdateControls() override
    {
        if (model->typeChanged && model->symbolType != 0) {
            SetGuidesEnabled(false);
        } else if (applyGuidesBox && !applyGuidesBox->IsEnabled()) {
            SetGuidesEnabled(true);
        }
    }
    void SetSymbolGroupType(bool graphic, bool clipAndButton);

    CMultipleSymbolModel* model;
    // What the selected symbols are made of, handed over by SetSymbolGroupType. The handlers fall
    // back on these flags when the Apply box is cleared and no new type counts.
    bool hasGraphic = false;
    bool hasMovieClipAndButton = false;
    std::shared_ptr<UI_Checkbox> applyTypeBox;
    std::shared_ptr<UI_Popup> typePopup;
    std::shared_ptr<UI_View> guidesLabel;
    std::shared_ptr<UI_Checkbox> applyGuidesBox;
    std::shared_ptr<UI_Popup> guidesPopup;

private:
    void SetGuidesEnabled(bool enable)
    {
        Enable(guidesLabel, enable);
        Enable(applyGuidesBox, enable);
        Enable(guidesPopup, enable);
    }
    void AfterTypeChange();
};

// Smoothing and compression for every bitmap, with a test on the bitmaps.
class MultipleBitmapView : public MultipleItemView {
public:
    MultipleBitmapView(MultipleItemsEditDialog* d, CMultipleBitmapModel* m) : MultipleItemView(d), model(m) {}
    // Runs whichever way the dialog closed, so a compression that was merely tried out does not
    // depend on a button handler to be put back. It reaches the bitmap model and the dialog's
    // model, so both must still exist at this point.
    ~MultipleBitmapView() override { model->ResetBitmapCompression(dialog->model->GetDocument()); }
    void InitControls() override
    {
        groupNode = dialog->GetNode<UI_View>("ID_MultipleEditAll_BitmapPropertiesGroup");
        applySmoothingBox = dialog->GetNode<UI_Checkbox>("ID_MultipleEditAll_ApplySmoothing");
        smoothingPopup = dialog->GetNode<UI_Popup>("UI_Popup_Kesto_SmoothingOption");
        applyCompressionBox = dialog->GetNode<UI_Checkbox>("ID_MultipleEditAll_ApplyBmpCompress");
        compressionPopup = dialog->GetNode<UI_Popup>("ID_MultipleEditAll_BmpCompFormat");
        testButton = dialog->GetNode<UI_InteractiveControlView>("ID_MultipleEditAll_TestCompress");
        qualityLabel = dialog->GetNode<UI_View>("ID_PropertiesBitmap_Quality");
        qualityRange = dialog->GetNode<UI_View>("ID_PropertiesBitmap_QualityRange");
        publishQualityRadio = dialog->GetNode<UI_RadioButton>("ID_PropertiesBitmap_UsePublishRadio");
        customQualityRadio = dialog->GetNode<UI_RadioButton>("ID_PropertiesBitmap_UseCustomRadio");
        qualityField = dialog->GetNode<UI_HotTextNumber>("ID_PropertiesBitmap_CompQuality");
        deblockingBox = dialog->GetNode<UI_Checkbox>("ID_PropertiesBitmap_Jpegdeblock");
        InitOptionPopup(smoothingPopup);
        if (qualityField) {
            qualityField->SetMaximum(100);
            qualityField->SetMinimum(0);
        }
    }
    // The handlers follow one pattern: ticking an Apply box stores the flag and moves the focus to
    // its popup, while picking a popup entry also sets the flag, so a chosen value is applied
    // without a separate tick. UpdateFromModel then shows the box ticked.
    void ConnectControls() override
    {
        using mediatexts::Connect;
        Connect(applySmoothingBox, [this] {
            model->smoothingChanged = Checked(applySmoothingBox);
            if (model->smoothingChanged)
                Focus(smoothingPopup);
        });
        Connect(smoothingPopup, [this] {
            model->smoothingChanged = true;
            model->smoothing = Index(smoothingPopup);
            UpdateFromModel();
        });
        Connect(applyCompressionBox, [this] {
            model->compressionChanged = Checked(applyCompressionBox);
            if (model->compressionChanged)
                Focus(compressionPopup);
        });
        Connect(compressionPopup, [this] {
            model->compressionChanged = true;
            model->compressionKind = Index(compressionPopup);
            UpdateFromModel();
        });
        Connect(testButton, [this] { model->PreviewBitmapCompression(dialog->model->GetDocument()); });
        Connect(publishQualityRadio, [this] {
            // A notification can also mean that this radio button was switched off. Only the one
            // that is now on writes the model, otherwise the button being left would overwrite the
            // new choice.
            if (publishQualityRadio->GetValue() != 1)
                return;
            model->compressionChanged = true;
            model->useCustomQuality = false;
            UpdateFromModel();
        });
        Connect(customQualityRadio, [this] {
            if (customQualityRadio->GetValue() != 1)
                return;
            model->compressionChanged = true;
            model->useCustomQuality = true;
            UpdateFromModel();
        });
        Connect(qualityField, [this] {
            const double typed = qualityField->GetNumber();
            // Keeps the quality a whole number from 0 to 100: 150 becomes 100, -5 becomes 0 and
            // 72.6 becomes 72. When this changed the number the field is written again, so that it
            // shows what the model holds.
            model->customQuality = typed < 0 ? 0 : typed > 100 ? 100 : static_cast<int>(typed);
            if (typed != model->customQuality)
                qualityField->SetValue(model->customQuality);
        });
        Connect(deblockingBox, [this] { model->deblocking = Checked(deblockingBox); });
    }
    void UpdateFromModel() override
    {
        Check(applySmoothingBox, model->smoothingChanged);
        SetIndex(smoothingPopup, model->smoothing);
        Check(applyCompressionBox, model->compressionChanged);
        SetIndex(compressionPopup, model->compressionKind);
        // Both radio buttons are written from the same flag, so exactly one of them is on after
        // each update.
        if (publishQualityRadio)
            publishQualityRadio->SetValue(model->useCustomQuality ? 0 : 1);
        if (customQualityRadio)
            customQualityRadio->SetValue(model->useCustomQuality ? 1 : 0);
        if (qualityField)
            qualityField->SetValue(model->customQuality);
        Check(deblockingBox, model->deblocking);
        UpdateControls();
    }
    void UpdateControls() override
    {
        // Kind 0 is the one compression with a quality, so its whole block of controls is shown
        // for it and hidden for the others.
        const bool photo = model->compressionKind == 0;
        // The quality field's range goes with it.
        for (const std::shared_ptr<UI_View>& view :
             {qualityLabel, qualityRange, std::static_pointer_cast<UI_View>(publishQualityRadio),
              std::static_pointer_cast<UI_View>(customQualityRadio), std::static_pointer_cast<UI_View>(qualityField),
              std::static_pointer_cast<UI_View>(deblockingBox)})
            Show(view, photo);
        CSketchView* active = kestopro::Application::Get() ? kestopro::Application::Get()->GetActiveSketchView() : nullptr;
        const int player = model::BitmapPropertiesModel::PublishPlayerVersion(active ? active->GetDocument() : nullptr);
        // From player 10 on the deblocking box can be used, provided a custom quality is chosen.
        // Up to player 9 it is cleared and disabled.
        if (player > 9) {
            Enable(deblockingBox, model->useCustomQuality);
        } else {
            Check(deblockingBox, false);
            Enable(deblockingBox, false);
        }
        Enable(qualityField, model->useCustomQuality);
        // The rows hidden give up their room.
        if (dialog)
            dialog->RunRootBehavior();
    }
    // Type 0 means that the publish button can offer the imported JPEG data. For any other type
    // the button names the document's quality, for instance "Use publish setting: 80".
    void SetBitmapGroupType(int type)
    {
        bitmapGroupType = type;
        if (!publishQualityRadio)
            return;
        if (type == 0)
            publishQualityRadio->SetText(LoadLocalizedText("$$$/IDS_USE_ORIG_JPEG_DATA=Use imported JPEG data"));
        else
            publishQualityRadio->SetText(
                mediatexts::WithValues("$$$/PropertiesBitmap/RadioButton/UsePublish=Use publish setting: @0",
                                       {mediatexts::Whole(model->publishQuality)})
                    .Str());
    }

    CMultipleBitmapModel* model;
    int bitmapGroupType = 1;
    std::shared_ptr<UI_Checkbox> applySmoothingBox;
    std::shared_ptr<UI_Popup> smoothingPopup;
    std::shared_ptr<UI_Checkbox> applyCompressionBox;
    std::shared_ptr<UI_Popup> compressionPopup;
    std::shared_ptr<UI_InteractiveControlView> testButton;
    std::shared_ptr<UI_View> qualityLabel;
    std::shared_ptr<UI_View> qualityRange;
    std::shared_ptr<UI_RadioButton> publishQualityRadio;
    std::shared_ptr<UI_RadioButton> customQualityRadio;
    std::shared_ptr<UI_HotTextNumber> qualityField;
    std::shared_ptr<UI_Checkbox> deblockingBox;
};

// One sound compression for every sound.
class MultipleSoundView : public MultipleItemView {
public:
    MultipleSoundView(MultipleItemsEditDialog* d, CMultipleSoundModel* m) : MultipleItemView(d), model(m) {}
    void InitControls() override
    {
        groupNode = dialog->GetNode<UI_View>("ID_MultipleEditAll_SoundPropertiesGroup");
        applyBox = dialog->GetNode<UI_Checkbox>("ID_MultipleEditAll_ApplySndCompress");
        kindPopup = dialog->GetNode<UI_Popup>("ID_MultipleEditAll_SndCompFormat");
        mp3Box = dialog->GetNode<UI_Checkbox>("ID_PropertiesSound_DocumentMp3");
        monoBox = dialog->GetNode<UI_Checkbox>("ID_PropertiesSound_StereoToMono");
        monoRow = dialog->GetNode<UI_View>("ID_PropertiesSound_Preprocessing");
        // The labels and the popups are collected in the same order: sample rate, ADPCM bits, bit
        // rate, MP3 quality. UpdateControls and the handlers address them by index 0 to 3, so both
        // lists must stay in step. A node that is not found is still pushed as null to keep the
        // later indices right.
        for (const char* name : {"ID_PropertiesSound_SampleRate_label", "ID_PropertiesSound_AdpcmBits_label",
                                 "ID_PropertiesSound_BitRate_label", "ID_PropertiesSound_Quality_label"})
            labels.push_back(dialog->GetNode<UI_View>(name));
        for (const char* name : {"ID_PropertiesSound_SampleRate", "ID_PropertiesSound_AdpcmBits",
                                 "ID_PropertiesSound_BitRate", "ID_PropertiesSound_Quality"})
            popups.push_back(dialog->GetNode<UI_Popup>(name));
        info = dialog->GetNode<UI_StaticText>("ID_PropertiesSound_Info");
        Show(dialog->GetNode<UI_View>("ID_PropertiesSound_Info_tmp"), false);
    }
    void ConnectControls() override
    {
        using mediatexts::Connect;
        Connect(applyBox, [this] {
            model->compressionChanged = Checked(applyBox);
            if (model->compressionChanged)
                Focus(kindPopup);
        });
        Connect(kindPopup, [this] {
            model->compressionChanged = true;
            model->compressionKind = Index(kindPopup);
            UpdateFromModel();
        });
        Connect(mp3Box, [this] {
            model->useImportedMP3Quality = Checked(mp3Box);
            UpdateFromModel();
        });
        Connect(monoBox, [this] { model->convertStereoToMono = Checked(monoBox); });
        // The popups are taken by index, so InitControls must have filled the list before. The
        // sample rate, the ADPCM bits and the quality are merely stored, as no other control
        // depends on them.
        Connect(popups[0], [this] { model->sampleRateIndex = Index(popups[0]); });
        Connect(popups[1], [this] { model->adpcmBitsIndex = Index(popups[1]); });
        Connect(popups[2], [this] {
            model->bitRateIndex = Index(popups[2]);
            // The bit rate decides whether the stereo box can be used, which is why this popup
            // refreshes the controls while the other three do not.
            UpdateFromModel();
        });
        Connect(popups[3], [this] { model->mp3QualityIndex = Index(popups[3]); });
    }
    void UpdateFromModel() override
    {
        Check(applyBox, model->compressionChanged);
        SetIndex(kindPopup, model->compressionKind);
        Check(mp3Box, model->useImportedMP3Quality);
        Check(monoBox, model->convertStereoToMono);
        SetIndex(popups[0], model->sampleRateIndex);
        SetIndex(popups[1], model->adpcmBitsIndex);
        SetIndex(popups[2], model->bitRateIndex);
        SetIndex(popups[3], model->mp3QualityIndex);
        UpdateControls();
    }
    // Works out which rows belong to the chosen compression, then shows them in one pass. An
    // unknown kind returns early and leaves the controls as they are.
    void UpdateControls() override
    {
        // False when the imported MP3 quality is used and the sounds offer it. With kind 2 that
        // leaves just the imported box on show, as the bit rate and the quality then come from the
        // sounds themselves.
        const bool mp3Shown = !(model->useImportedMP3Quality && soundGroupType == 0);
        // Shown: info, imported box, stereo box, rate, bits, bit rate, quality.
        bool shown[7] = {};
        bool monoEnabled = monoBox && monoBox->IsEnabled();
        switch (model->compressionKind) {
        case 0: shown[0] = true; break;
        case 1:
            shown[2] = shown[3] = shown[4] = true;
            monoEnabled = true;
            break;
        case 2:
            shown[1] = soundGroupType == 0;
            // With kind 2, sound type 0 and the imported box cleared, entries 1, 2, 5 and 6 are
            // true: the imported box, the stereo row, the bit rate and the quality appear. Ticking
            // the imported box leaves entry 1 alone.
            shown[2] = shown[5] = shown[6] = mp3Shown;
            // The first two bit rates do not allow the choice between stereo and mono, so the box
            // is disabled for indices 0 and 1.
            monoEnabled = model->bitRateIndex > 1;
            break;
        case 3:
            shown[2] = shown[3] = true;
            monoEnabled = true;
            break;
        case 4:
            shown[2] = shown[3] = true;
            monoEnabled = false;
            break;
        default: return;
        }
        Show(info, shown[0]);
        Show(mp3Box, shown[1]);
        Show(monoRow, shown[2]);
        Show(monoBox, shown[2]);
        // Entries 3 to 6 belong to the four label and popup pairs, hence the offset: i = 2 is the
        // bit rate and reads shown[5].
        for (int i = 0; i < 4; ++i) {
            Show(labels[static_cast<size_t>(i)], shown[3 + i]);
            Show(popups[static_cast<size_t>(i)], shown[3 + i]);
        }
        Enable(monoBox, monoEnabled);
        if (dialog)
            dialog->RunRootBehavior();
    }
    // Type 0 turns the imported quality on in the model, any other type turns it off. The boxes
    // show this at the next UpdateFromModel, for instance when a compression is picked. The info
    // text uses the summary stored by SetDefaultSoundCompression.
    void SetSoundGroupType(int type)
    {
        soundGroupType = type;
        model->useImportedMP3Quality = type == 0;
        if (info)
            info->SetText(mediatexts::WithValues("$$$/IDS_DEFAULTFORMAT=Will use publish setting: @0",
                                                 {model->defaultFormatText.Str()})
                              .Str());
    }

    CMultipleSoundModel* model;
    // Starts as 1 so that the imported MP3 choice stays hidden until SetSoundGroupType says that
    // the sounds have it.
    int soundGroupType = 1;
    std::shared_ptr<UI_Checkbox> applyBox;
    std::shared_ptr<UI_Popup> kindPopup;
    std::shared_ptr<UI_Checkbox> mp3Box;
    std::shared_ptr<UI_Checkbox> monoBox;
    std::shared_ptr<UI_View> monoRow;
    std::vector<std::shared_ptr<UI_View>> labels;
    std::vector<std::shared_ptr<UI_Popup>> popups;
    std::shared_ptr<UI_StaticText> info;
};

// Export for ActionScript, export in frame and the class of every item.
class MultipleLinkageView : public MultipleItemView {
public:
    MultipleLinkageView(MultipleItemsEditDialog* d, CMultipleLinkageModel* m) : MultipleItemView(d), model(m) {}
    void InitView() override
    {
        // The check and edit buttons are gated last. InitControls disables them, and the gating
        // afterwards decides from the target whether they can be used.
        InitControls();
        UpdateFromModel();
        InitLinkageControls();
    }
    void InitControls() override
    {
        groupNode = dialog->GetNode<UI_View>("ID_MultipleEditAll_LinkageGroup");
        applyExportBox = dialog->GetNode<UI_Checkbox>("UI_Checkbox_Kesto_ApplyExportforas");
        exportPopup = dialog->GetNode<UI_Popup>("UI_Popup_Kesto_ExportforasOption");
        exportInLabel = dialog->GetNode<UI_StaticText>("ID_MultipleEditAll_ExportIn");
        applyFrameBox = dialog->GetNode<UI_Checkbox>("UI_Checkbox_Kesto_ApplyExportFf");
        framePopup = dialog->GetNode<UI_Popup>("UI_Popup_Kesto_ExportinframeOption");
        applyClassBox = dialog->GetNode<UI_Checkbox>("UI_Checkbox_Kesto_ApplyClass");
        classField = dialog->GetNode<UI_TextEdit>("UI_CLASS");
        checkButton = dialog->GetNode<UI_InteractiveControlView>("UI_BTN_CLASS_CHECK");
        editButton = dialog->GetNode<UI_InteractiveControlView>("UI_BTN_CLASS_EDIT");
        warningIcon = dialog->GetNode<UI_StaticImage>("ID_MultipleEditAll_Warningicon");
        warningText = dialog->GetNode<UI_View>("ID_MultipleEditAll_UniqueClass");
        InitOptionPopup(exportPopup);
        InitOptionPopup(framePopup);
        if (warningIcon)
            warningIcon->SetImageSupplyFunction([](UI_PictureSupplyMessage* message) { SupplyWarnIconImage(message); });
        // The rows are hidden before any gating, since GateControl takes over the visibility it
        // finds.
        ShowControls();
        InitExportForASControls();
        InitExportForFrameControls();
        InitExportClassControls();
        Enable(checkButton, false);
        Enable(editButton, false);
    }
    // Which class row the document's script version has.
    void ShowControls()
    {
        const std::shared_ptr<UI_View> classLabel = dialog->GetNode<UI_View>("ID_MultipleEditAll_Class");
        const std::shared_ptr<UI_View> baseLabel = dialog->GetNode<UI_View>("ID_MultipleEditAll_BaseClass");
        // Script version 1 has no class, so the whole row goes and classMode stays 0. Version 2
        // keeps the class label and loses the buttons that look up a definition. Later versions
        // label the same field as the base class and keep the buttons.
        if (model->asVersion == 1) {
            for (const std::shared_ptr<UI_View>& view :
                 {classLabel, std::static_pointer_cast<UI_View>(applyClassBox), baseLabel,
                  std::static_pointer_cast<UI_View>(classField), std::static_pointer_cast<UI_View>(checkButton),
                  std::static_pointer_cast<UI_View>(editButton)})
                Show(view, false);
        } else if (model->asVersion == 2) {
            classMode = 1;
            Show(baseLabel, false);
            Show(checkButton, false);
            Show(editButton, false);
        } else {
            classMode = 2;
            Show(classLabel, false);
        }
    }
    CSketchDoc* Document() const { return dialog->model->GetDocument(); }
    void InitExportForASControls()
    {
        for (const std::shared_ptr<UI_View>& view :
             {std::static_pointer_cast<UI_View>(applyExportBox), std::static_pointer_cast<UI_View>(exportPopup)})
            GateControl(view, Document(), "$$$/private/IDS_UIFEATURE_LINKAGE_EXPORT_AS=linkage_exportForActionscript",
                        5, 1);
    }
    void InitExportForFrameControls()
    {
        for (const std::shared_ptr<UI_View>& view :
             {std::static_pointer_cast<UI_View>(applyFrameBox), std::static_pointer_cast<UI_View>(framePopup)})
            GateControl(view, Document(),
                        "$$$/private/IDS_UIFEATURE_LINKAGE_EXPORT_FIRSTFRAME=linkage_exportInFirstFrame", 5, 0);
    }
    void InitExportClassControls()
    {
        for (const std::shared_ptr<UI_View>& view :
             {std::static_pointer_cast<UI_View>(applyClassBox), std::static_pointer_cast<UI_View>(classField)})
            GateControl(view, Document(), "$$$/private/IDS_UIFEATURE_LINKAGE_CLASSNAME=linkage_classname", 6, 2);
        // For a base class the Apply box is gated again, now with player 9 and script 3, while the
        // text field keeps the limits of 6 and 2 from the loop. ShowControls must have set
        // classMode by now.
        if (model->asVersion > 1 && classMode == 2)
            GateControl(applyClassBox, Document(), "$$$/private/IDS_UIFEATURE_LINKAGE_BASECLASS=linkage_baseclass", 9,
                        3);
    }
    // The check and edit buttons, usable again where the target has them.
    void InitLinkageControls()
    {
        GateControl(checkButton, Document(), "$$$/private/IDS_UIFEATURE_LINKAGE_AS3DEFCHECK=linkage_as3DefCheck", 9,
                    3);
        GateControl(editButton, Document(), "$$$/private/IDS_UIFEATURE_LINKAGE_AS3DEFEDIT=linkage_as3DefEdit", 9, 3);
    }
    // Bitmaps are exported for script from player 8 on.
    void UpdateLinkageControlsforBMPs()
    {
        for (const std::shared_ptr<UI_View>& view :
             {std::static_pointer_cast<UI_View>(applyExportBox), std::static_pointer_cast<UI_View>(exportPopup),
              std::static_pointer_cast<UI_View>(applyClassBox), std::static_pointer_cast<UI_View>(classField)})
            if (CPlayerVersionUIEnable* gate = GateOf(view)) {
                // The limit is raised and never lowered: a control that needed player 5 now needs
                // 8, and one that needs 9 keeps 9.
                gate->m_minPlayerVersion = std::max(gate->m_minPlayerVersion, 8);
                gate->UpdateDisabledState();
            }
    }
    static void SupplyWarnIconImage(UI_PictureSupplyMessage* message)
    {
        if (kestopro::Application::Get())
            SupplyIcon(message, "Alert", kestopro::kIconSm, false);
    }
    void ConnectControls() override
    {
        using mediatexts::Connect;
        Connect(applyExportBox, [this] {
            model->exportForASChanged = Checked(applyExportBox);
            if (model->exportForASChanged)
                Focus(exportPopup);
        });
        Connect(exportPopup, [this] { OnExportForASOption(); });
        Connect(applyFrameBox, [this] {
            model->exportInFirstFrameChanged = Checked(applyFrameBox);
            if (model->exportInFirstFrameChanged)
                Focus(framePopup);
        });
        Connect(framePopup, [this] {
            model->ExportForASSettingChanged(false, Index(framePopup));
            UpdateFromModel();
        });
        Connect(applyClassBox, [this] {
            model->classChanged = Checked(applyClassBox);
            if (model->classChanged)
                Focus(classField);
        });
        if (classField)
            classField->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnClassNameEdit(); });
        Connect(checkButton, [this] { OnCheckDefinition(); });
        Connect(editButton, [this] { OnEditDefinition(); });
    }
    // Defined after the sharing view, whose complete class it needs for the refresh.
    void OnExportForASOption();
    void OnClassNameEdit()
    {
        const CString text(classField->GetText());
        // A text equal to the model's name is no edit. SetClassText writes the model's name into
        // the field, and a notification coming from that must not tick the Apply box.
        if (text.Str() == model->className.Str())
            return;
        model->className = text;
        model->classChanged = true;
        // A class name is of use only when the items are exported for script, so typing one
        // switches the export to Yes. With the export box clear, typing "Foo" sets both Apply
        // flags and exportForAS to 1; from script 3 on the warning appears too.
        if (!model->exportForASChanged || model->exportForAS == 0) {
            model->exportForASChanged = true;
            model->exportForAS = 1;
        }
        UpdateFromModel();
    }
    void OnCheckDefinition()
    {
        // An empty name just gets the focus back, without the message that OK would show for it.
        if (model->className.IsEmpty()) {
            Focus(classField);
            return;
        }
        CString location;
        bool inSWC = false;
        // ProcessLinkageDefinition has already shown the reason for a refusal, so only the found
        // case needs a message here. For a class inside a compiled clip the text after the
        // location says so.
        if (dialog->model->ProcessLinkageDefinition(location, inSWC, true) == CMultipleLinkageModel::kAcceptable) {
            const CString where =
                inSWC ? mediatexts::WithValues("$$$/IDS_FILE_LOCATION_SWC_FORMAT=@0 (Compiled Clip)", {location.Str()})
                      : location;
            alerts::ShowCaution(
                mediatexts::WithValues("$$$/IDS_AS3_CLASSFOUND_S55=The definition for this class was found at @0.",
                                       {where.Str()}),
                alertstyle::kIconInformation);
        }
        Focus(classField);
    }
    // Opens the class's file when the class path has one.
    void OnEditDefinition()
    {
        if (model->className.IsEmpty()) {
            Focus(classField);
            return;
        }
        CString location;
        bool inSWC = false;
        if (dialog->model->ProcessLinkageDefinition(location, inSWC, true) != CMultipleLinkageModel::kAcceptable) {
            Focus(classField);
            return;
        }
        // A class inside a compiled library has no file of its own.
        if (!inSWC && revozodod::filesupport::File(location.Str()).Exists())
            kestopro::OpenASDocument(location, false);
    }
    // The class field is left out on purpose of this refresh's reach: code that changes className
    // itself has to call SetClassText as well.
    void UpdateFromModel() override
    {
        Check(applyExportBox, model->exportForASChanged);
        SetIndex(exportPopup, model->exportForAS);
        Check(applyFrameBox, model->exportInFirstFrameChanged);
        if (exportInLabel)
            exportInLabel->SetText(mediatexts::WithValues("$$$/MultipleEditAll/Label/ExportIn_0=Export in frame @0:",
                                                          {mediatexts::Whole(model->exportFrame)})
                                       .Str());
        SetIndex(framePopup, model->exportInFirstFrame);
        // Below version 2 the row is hidden, so its box is not written.
        if (model->asVersion > 1)
            Check(applyClassBox, model->classChanged);
        // The hint on unique class names goes with an export that is being switched on, from
        // script version 3 on. For older versions the flag stays false and the icon and text stay
        // hidden.
        if (model->asVersion > 2)
            showWarning = model->exportForASChanged && model->exportForAS == 1;
        UpdateControls();
    }
    void UpdateControls() override
    {
        Show(warningIcon, showWarning);
        Show(warningText, showWarning);
        if (!showWarning || !warningIcon || !warningText)
            return;
        const nubraui::ui::RectF text = warningText->GetFrame();
        const nubraui::ui::RectF icon = warningIcon->GetFrame();
        // The icon is placed from the text's frame and keeps its own size: with the text at 120,
        // 300 it goes to 100, 295. This is done again at each update because the layout may have
        // moved the text.
        warningIcon->SetFrame({text.x - 20, text.y - 5, icon.width, icon.height});
    }
    // Switches the class row alone, apart from the rest of the linkage group, for selections where
    // the items cannot share a class while the export settings still apply.
    void DisableClassControls(bool disable)
    {
        for (const std::shared_ptr<UI_View>& view : {std::static_pointer_cast<UI_View>(applyClassBox),
                                                     std::static_pointer_cast<UI_View>(classField),
                                                     std::static_pointer_cast<UI_View>(checkButton),
                                                     std::static_pointer_cast<UI_View>(editButton)})
            Enable(view, !disable);
    }
    void SetClassText(const CString& text)
    {
        if (classField)
            classField->SetText(text.Str());
    }

    CMultipleLinkageModel* model;
    int classMode = 0;
    bool showWarning = false;
    std::shared_ptr<UI_Checkbox> applyExportBox;
    std::shared_ptr<UI_Popup> exportPopup;
    std::shared_ptr<UI_StaticText> exportInLabel;
    std::shared_ptr<UI_Checkbox> applyFrameBox;
    std::shared_ptr<UI_Popup> framePopup;
    std::shared_ptr<UI_Checkbox> applyClassBox;
    std::shared_ptr<UI_TextEdit> classField;
    std::shared_ptr<UI_InteractiveControlView> checkButton;
    std::shared_ptr<UI_InteractiveControlView> editButton;
    std::shared_ptr<UI_StaticImage> warningIcon;
    std::shared_ptr<UI_View> warningText;
};

// Export for runtime sharing and its URL for every item.
class MultipleSharingView : public MultipleItemView {
public:
    MultipleSharingView(MultipleItemsEditDialog* d, CMultipleLinkageModel* m) : MultipleItemView(d), model(m) {}
    void InitControls() override
    {
        groupNode = dialog->GetNode<UI_View>("ID_MultipleEditAll_SharingGroup");
        applyExportBox = dialog->GetNode<UI_Checkbox>("UI_Checkbox_Kesto_ApplyExportRsl");
        exportPopup = dialog->GetNode<UI_Popup>("UI_Popup_Kesto_ExportrslOption");
        applyURLBox = dialog->GetNode<UI_Checkbox>("UI_Checkbox_Kesto_ApplyRslurl");
        urlField = dialog->GetNode<UI_TextEdit>("UI_TextEdit_Kesto_SymbolUrl");
        InitOptionPopup(exportPopup);
        InitExportForRSLControls();
    }
    void InitExportForRSLControls()
    {
        for (const std::shared_ptr<UI_View>& view :
             {std::static_pointer_cast<UI_View>(applyExportBox), std::static_pointer_cast<UI_View>(exportPopup),
              std::static_pointer_cast<UI_View>(applyURLBox), std::static_pointer_cast<UI_View>(urlField)})
            GateControl(view, dialog->model->GetDocument(),
                        "$$$/private/IDS_UIFEATURE_LINKAGE_EXPORT_SHARING=linkage_exportForRuntimeSharing", 5, 0);
    }
    void ConnectControls() override
    {
        using mediatexts::Connect;
        Connect(applyExportBox, [this] {
            model->exportForRSChanged = Checked(applyExportBox);
            if (model->exportForRSChanged)
                Focus(exportPopup);
        });
        // The model is changed first, then this view is refreshed, and last the linkage side,
        // because SharingViewChanged may alter the script export that the linkage view shows.
        Connect(exportPopup, [this] {
            model->ExportForRSLSettingChanged(Index(exportPopup));
            // Choosing No can change the URL in the model. UpdateFromModel does not write the
            // field, so the text is put there explicitly.
            if (Index(exportPopup) == 0 && urlField)
                urlField->SetText(model->url.Str());
            UpdateFromModel();
            model->SharingViewChanged(model->exportForRS);
            if (dialog->linkageView)
                dialog->linkageView->UpdateFromModel();
        });
        Connect(applyURLBox, [this] {
            model->urlChanged = Checked(applyURLBox);
            if (model->urlChanged)
                Focus(urlField);
        });
        if (urlField)
            urlField->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnURLEdit(); });
    }
    void OnURLEdit()
    {
        const CString text(urlField->GetText());
        // Ignores a notification that brings no new text, such as one after SetURLText, so that
        // filling the field from code does not switch sharing on.
        if (text.Str() == model->url.Str())
            return;
        model->url = text;
        model->urlChanged = true;
        // A URL makes sense only with sharing, so typing one sets the sharing choice to Yes and
        // marks it to be applied. When sharing is already being switched on, this step is skipped.
        if (!model->exportForRSChanged || model->exportForRS == 0) {
            model->exportForRSChanged = true;
            model->exportForRS = 1;
            model->SharingViewChanged(1);
        }
        UpdateFromModel();
        // Sharing needs export for script: every edit of the URL turns it
        // back on while sharing is Yes.
        if (dialog->linkageView) {
            model->SharingViewChanged(model->exportForRS);
            dialog->linkageView->UpdateFromModel();
        }
    }
    void SetURLText(const CString& text)
    {
        if (urlField)
            urlField->SetText(text.Str());
    }
    // Writes the boxes and the popup but not the URL text, so code that changes the URL in the
    // model has to call SetURLText too.
    void UpdateFromModel() override
    {
        Check(applyExportBox, model->exportForRSChanged);
        SetIndex(exportPopup, model->exportForRS);
        Check(applyURLBox, model->urlChanged);
    }

    CMultipleLinkageModel* model;
    std::shared_ptr<UI_Checkbox> applyExportBox;
    std::shared_ptr<UI_Popup> exportPopup;
    std::shared_ptr<UI_Checkbox> applyURLBox;
    std::shared_ptr<UI_TextEdit> urlField;
};

void MultipleLinkageView::OnExportForASOption()
{
    const int index = Index(exportPopup);
    // The first argument tells the model which popup changed: true for the export choice, false
    // for the export in the first frame, as the frame popup's handler passes it.
    model->ExportForASSettingChanged(true, index);
    // With No chosen the model may hold a different class name, and UpdateFromModel does not write
    // the field.
    if (index == 0)
        SetClassText(model->className);
    UpdateFromModel();
    if (dialog->sharingView) {
        // The counterpart of SharingViewChanged: a change of the script export can affect sharing,
        // so the model is adjusted before the sharing view shows it.
        model->LinkageViewChanged(model->exportForAS);
        dialog->sharingView->UpdateFromModel();
    }
}

void MultipleSymbolView::ConnectControls()
{
    using mediatexts::Connect;
    Connect(applyTypeBox, [this] {
        model->typeChanged = Checked(applyTypeBox);
        if (model->typeChanged) {
            Focus(typePopup);
            // Takes the entry already showing in the popup, so ticking the box alone is enough to
            // apply it.
            model->TypeSettingChanged(Index(typePopup));
        }
        UpdateFromModel();
        // While a type is being applied it alone decides, and type 2 is the graphic, which has no
        // linkage. With the box cleared the items keep their types, so the linkage is disabled
        // again if one of them is a graphic. For a selection with a graphic, applying type 0
        // enables the linkage and clearing the box disables it.
        const bool graphic = model->typeChanged ? model->symbolType == 2 : hasGraphic;
        dialog->SetLinkageViewsDisabled(graphic);
        // Has to come after SetLinkageViewsDisabled, which may switch the whole linkage group and
        // so would undo a finer setting of the class row made earlier.
        AfterTypeChange();
    });
    Connect(typePopup, [this] {
        model->TypeSettingChanged(Index(typePopup));
        UpdateFromModel();
        dialog->SetLinkageViewsDisabled(model->symbolType == 2);
        AfterTypeChange();
    });
    Connect(applyGuidesBox, [this] {
        model->scalingGridChanged = Checked(applyGuidesBox);
        if (model->scalingGridChanged)
            Focus(guidesPopup);
    });
    Connect(guidesPopup, [this] {
        model->scalingGrid = Index(guidesPopup);
        model->scalingGridChanged = true;
        UpdateFromModel();
    });
}

void MultipleSymbolView::AfterTypeChange()
{
    // Movie clips and buttons together have no class in common, so the class row is usable only
    // while one type is applied to them all. Type 2 is left out because the whole linkage group is
    // disabled for it.
    if (hasMovieClipAndButton && model->symbolType != 2 && dialog->linkageView)
        dialog->linkageView->DisableClassControls(!Checked(applyTypeBox));
}

// Sets the starting state for the kinds of symbols selected: a graphic disables the slice guides,
// and movie clips mixed with buttons disable the class row until a common type is applied.
void MultipleSymbolView::SetSymbolGroupType(bool graphic, bool clipAndButton)
{
    hasGraphic = graphic;
    hasMovieClipAndButton = clipAndButton;
    if (graphic)
        SetGuidesEnabled(false);
    if (clipAndButton && dialog->linkageView)
        dialog->linkageView->DisableClassControls(true);
}

MultipleItemsEditDialog::MultipleItemsEditDialog(model::MultipleItemsEditDialogModel* m)
    : TarvelIlskDialog(m), model(m)
{
    // The views need the sub-models and the group flags, which the model's constructor has filled
    // by the time it is passed in here.
    CreateSubViews();
}

MultipleItemsEditDialog::~MultipleItemsEditDialog() = default;

void MultipleItemsEditDialog::CreateSubViews()
{
    // One group view at most is created, and none with linkageOnly or a mixed selection. The
    // linkage and sharing views exist in every case and are given the same model, which is why a
    // change in one has to be shown in the other.
    if (model->showSymbolGroup && model->symbolModel)
        symbolView = std::make_unique<MultipleSymbolView>(this, model->symbolModel.get());
    else if (model->showBitmapGroup && model->bitmapModel)
        bitmapView = std::make_unique<MultipleBitmapView>(this, model->bitmapModel.get());
    else if (model->showSoundGroup && model->soundModel)
        soundView = std::make_unique<MultipleSoundView>(this, model->soundModel.get());
    linkageView = std::make_unique<MultipleLinkageView>(this, model->linkageModel.get());
    sharingView = std::make_unique<MultipleSharingView>(this, model->linkageModel.get());
}

// Lists the existing views in a fixed order, the group first and sharing last. Both initialising
// and connecting go through this list, so a new view has to be added here as well.
std::vector<MultipleItemView*> MultipleItemsEditDialog::Views() const
{
    std::vector<MultipleItemView*> views;
    for (MultipleItemView* view : {static_cast<MultipleItemView*>(symbolView.get()),
                                   static_cast<MultipleItemView*>(bitmapView.get()),
                                   static_cast<MultipleItemView*>(soundView.get()),
                                   static_cast<MultipleItemView*>(linkageView.get()),
                                   static_cast<MultipleItemView*>(sharingView.get())})
        if (view)
            views.push_back(view);
    return views;
}

void MultipleItemsEditDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The keys are the names by which the layout asks for its custom controls, so they have to
    // match it exactly. An entry that is already in the map is kept.
    map.try_emplace("picture_button", custom_controls::PictureButtonEnablerAdapterFactory);
    map.try_emplace("kesto_checkbox", custom_controls::UI_Checkbox_KestoAdapterFactory);
    map.try_emplace("kesto_edit_text", custom_controls::UI_TextEdit_KestoAdapterFactory);
    map.try_emplace("kesto_popup", custom_controls::UI_Popup_KestoAdapterFactory);
    map.try_emplace("static_image", custom_controls::StaticImageFactory);
    BitmapPropertiesDialog::AddQualityFieldFactory(map);
}

void MultipleItemsEditDialog::InitControls()
{
    // Each view finds its controls here first. The calls below act on those controls and would
    // reach null pointers if they came before.
    for (MultipleItemView* view : Views())
        view->InitView();
    if (symbolView)
        symbolView->SetSymbolGroupType(model->hasGraphic, model->hasMovieClipAndButton);
    if (bitmapView) {
        bitmapView->SetBitmapGroupType(model->bitmapGroupType);
        // Raises limits on the gates that the linkage view has just set up, so it depends on the
        // loop above.
        linkageView->UpdateLinkageControlsforBMPs();
    }
    if (soundView)
        soundView->SetSoundGroupType(model->soundGroupType);
    // Graphics have no linkage, so one among the items is enough to disable both linkage views.
    // This comes after the symbol group's own setup.
    if (model->hasGraphic)
        SetLinkageViewsDisabled(true);
    // Items of different kinds cannot take one class, but their export settings can still be
    // changed together.
    if (model->groupType == CEditMultipleManager::kMixed)
        linkageView->DisableClassControls(true);
}

void MultipleItemsEditDialog::ConnectControls()
{
    for (MultipleItemView* view : Views())
        view->ConnectControls();
}

void MultipleItemsEditDialog::InitExpandState(corvane::sheet_ptr sheet)
{
    if (sheet) {
        // The layout folds the groups by these values, so they are set before the root behaviour
        // runs, and the window is centred after that.
        sheet->set("show_symbol_grp", model->showSymbolGroup);
        sheet->set("show_bitmap_grp", model->showBitmapGroup);
        sheet->set("show_sound_grp", model->showSoundGroup);
        sheet->update();
    }
    RunRootBehavior();
    if (UI_DialogP window = GetWindow()) {
        window->Center();
        window->UI_SetTitle(model->title.Str());
    }
}

// Switches both linkage views together and resets the shared model to fit. The model goes first
// because the views then show what it holds, and the two text fields are written at the end
// because UpdateFromModel leaves them out.
void MultipleItemsEditDialog::SetLinkageViewsDisabled(bool disabled)
{
    model->linkageModel->EnableSettings(!disabled);
    // The settings entered before are gone: every view shows the model
    // again, also one whose enabled state stays.
    for (MultipleItemView* view : {static_cast<MultipleItemView*>(linkageView.get()),
                                   static_cast<MultipleItemView*>(sharingView.get())}) {
        if (!view)
            continue;
        // True when the view is in the opposite state: enabled while it is to be disabled, or the
        // other way round. EnableView refreshes the view too, so a view already in the right state
        // needs just the refresh.
        if (view->IsViewEnabled() == disabled)
            view->EnableView(!disabled);
        else
            view->UpdateFromModel();
    }
    if (linkageView)
        linkageView->SetClassText(model->linkageModel->className);
    if (sharingView)
        sharingView->SetURLText(model->linkageModel->url);
}

void MultipleItemsEditDialog::HandleOkButton(bool valid)
{
    // After an accepted OK the linkage views are enabled again. After a refused one the entered
    // settings must stay, so nothing is reset and the focus goes to the field that
    // ValidateAndApply recorded in errorField.
    if (valid) {
        SetLinkageViewsDisabled(false);
        return;
    }
    if (model->errorField == model::MultipleItemsEditDialogModel::kEmptyClass ||
        model->errorField == model::MultipleItemsEditDialogModel::kClassDefinition)
        Focus(linkageView->classField);
    else if (model->errorField == model::MultipleItemsEditDialogModel::kNoURL)
        Focus(sharingView->urlField);
}

void MultipleItemsEditDialog::HandleCancelButton()
{
    SetLinkageViewsDisabled(false);
}

void DoMultipleItemsEditDialog(CSketchDoc* doc, CSketchView* view, const TVectorOfLibraryItems& items,
                               bool linkageOnly)
{
    // The dialog gets a plain pointer and does not own the model, so the model is created first
    // and kept here until the dialog is gone.
    auto model = std::make_unique<model::MultipleItemsEditDialogModel>(doc, view, items, linkageOnly);
    auto dialog = std::make_unique<MultipleItemsEditDialog>(model.get());
    dialog->Launch(u"MultipleItemsEdit", u"MultipleItemsEdit", nullptr);
    // The dialog must go before the model: its bitmap view resets the tested compression in its
    // destructor and uses the model for that.
    dialog.reset();
    model.reset();
}

} // namespace tarvel::dialogs
