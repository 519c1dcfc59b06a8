/*
 * Shows the selected symbol instances in the Properties panel and writes the user's edits back to
 * them inside document transactions. A control's change notice reaches its controller, which puts
 * the new value in the shared PISymbolModel, names it in changedProperty and calls ApplySettings,
 * and that copies the value to the selected instances. In the other direction, UpdateInspector
 * reads the live selection into the model and fills the controls from it. The mixed flags record
 * where the instances differ. A flagged value is not written, so a handler must clear its flag
 * before it applies.
 */
#include "TarvelPanels/TarvelPISymbol.h"

#include "JavaScript/Utility/JSPropertyNames.h"
#include "JavaScript/Utility/JSUtilities.h"

#include <algorithm>
#include <cmath>

#include "SketchView/SketchView.h"
#include "Alerts/OptionalDialog.h"
#include "Dialogs/SwapLibraryItemDialog.h"
#include "TarvelDialogs/MultipleItemsEditDialog.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using namespace nubraui;

namespace {

// Stands in for a name when there is not exactly one to show. The text after the equals sign is
// the default for the localisation key before it.
constexpr const char* kNoDescription = "$$$/private/IDS_NO_DESCRIPTION=---";

// Accepts null and gives null for any object that is no symbol, so callers can pass the result of
// LiveFocusObject straight in and test once.
CPicSymbol* AsInstance(CPicObj* object)
{
    return object && object->IsPicSymbol() ? object->GetCPicSymbolPtr() : nullptr;
}

// An instance without a library page gives an empty name. Callers that compare or show names check
// HasLibraryItem first, so that an empty result is not taken for a real name.
CString LibraryName(CPicSymbol* instance)
{
    CString name;
    if (CDocumentPage* page = instance ? instance->GetLibraryPage() : nullptr)
        page->GetNameForLibrary(name);
    return name;
}

bool HasLibraryItem(CPicSymbol* instance) { return instance && instance->GetLibraryPage(); }

// The chosen item (a choice made while the popup showed no value counts);
// -1 for none.
int PopupIndexOf(controls::UI_Popup& popup)
{
    // The popup holds its value as a double. The range is checked before the cast because
    // converting NaN or an out-of-range double to int is undefined. With three items, 2 gives 2,
    // while 3, -1 and NaN give -1.
    const double value = popup.GetValue();
    if (!std::isfinite(value) || value < 0 || value >= static_cast<double>(popup.GetItems().size()))
        return -1;
    if (popup.IsValueUnknown())
        popup.SetValueKnown();
    return static_cast<int>(value);
}

// An index of -1 is accepted and shows no item, which happens when PopupIndexForBehavior does not
// know the kind.
void ShowPopupIndex(controls::UI_Popup* popup, int index)
{
    if (!popup)
        return;
    popup->SetValueKnown();
    popup->SetValue(index);
}

// The value goes to -1 as well as unknown, so PopupIndexOf answers -1 until the user picks an
// item, and whatever is picked then differs from the remembered index.
void ShowPopupUnknown(controls::UI_Popup* popup)
{
    if (!popup)
        return;
    popup->SetValue(-1);
    popup->SetValueUnknown();
}

// The script-loss warning; true for OK.
bool AskConversionWarning()
{
    TarvelWarningDialog dialog("$$$/IDS_SYMBOL_CONVERSION_TITLE=Symbol Conversion Loses Script Warning",
                               "$$$/IDS_CONVERT_SYMBOL_WARNING=Converting this symbol deletes current ActionScript.  "
                               "Do you want to continue?",
                               "$$$/IDS_OK=OK", "$$$/IDS_CANCEL=Cancel", PISymbolModel::kConversionWarningStyle,
                               false, false, false, nullptr, false);
    return dialog.DoModal() == 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Model

PISymbolModel::HasActionsFunction& PISymbolModel::HasActions()
{
    // One function object for the whole process, returned by reference so that a caller can
    // install the script test. It starts empty, and OnBehaviorChanged then treats a clip or button
    // as having no scripts.
    static HasActionsFunction f;
    return f;
}

PISymbolModel::ConversionWarningFunction& PISymbolModel::ConversionWarning()
{
    // Starts as the real dialog and can be replaced through the reference. An empty function
    // counts as a refusal in OnBehaviorChanged, not as consent.
    static ConversionWarningFunction f = AskConversionWarning;
    return f;
}

// The popup's order differs from the kinds' own values: movie clip 0, button 1, graphic 2. The
// reverse mapping below and the switch in OnBehaviorChanged use the same order, so the three must
// change together.
int PISymbolModel::PopupIndexForBehavior(int kind)
{
    switch (kind) {
    case kGraphic:
        return 2;
    case kButton:
        return 1;
    case kMovieClip:
        return 0;
    default:
        return -1;
    }
}

int PISymbolModel::BehaviorForPopupIndex(int index)
{
    switch (index) {
    case 0:
        return kMovieClip;
    case 1:
        return kButton;
    case 2:
        return kGraphic;
    default:
        return kBehaviorNone;
    }
}

std::u16string PISymbolModel::PropertyScriptName(int property)
{
    CString name;
    symbol_getPropertyName(property, name);
    return name.Str();
}

// The text forms the second argument of the transaction descriptor built in ApplySettings.
// Tracking is reduced to 0 or 1 before the table lookup, and a property with no case here gives an
// empty string.
std::u16string PISymbolModel::ValueScriptName(int property, int value)
{
    CString name;
    switch (property) {
    case kPropSymbolType:
        JSUtility::StringArray_IndexToString(symbol_typeStringArray, value, name);
        return name.Str();
    case kPropButtonTracking:
        JSUtility::StringArray_IndexToString(symbol_buttonTrackingStringArray, value != 0 ? 1 : 0, name);
        return name.Str();
    case kPropLoop:
        JSUtility::StringArray_IndexToString(symbol_graphicLoopStringArray, value, name);
        return name.Str();
    case kPropFirstFrame:
        return revozodod::utility::UTF8to16(std::to_string(value));
    default:
        return {};
    }
}

// Returns a snapshot in the order of the view's walk, leaving out objects that are no symbols.
// Callers can replace instances while they loop over it without disturbing an iterator. Without a
// manager or view it is empty.
std::vector<CPicSymbol*> PISymbolModel::SelectedInstances() const
{
    std::vector<CPicSymbol*> instances;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return instances;
    CPicViewSelectedChildrenIter iter(view, 0);
    while (CPicObj* object = iter.Next())
        if (CPicSymbol* instance = AsInstance(object))
            instances.push_back(instance);
    return instances;
}

// The candidate is compared by address and not dereferenced before it has been met in the walk, so
// a pointer to a removed object gives null here instead of being read.
CPicObj* PISymbolModel::LiveFocusObject() const
{
    CPicObj* focus = GetManager() ? GetSelectedObj() : nullptr;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!focus || !view)
        return nullptr;
    // The selection's list may still name an object that a step removed:
    // only an object met in the view's walk counts.
    CPicViewSelectedChildrenIter iter(view, 0);
    while (CPicObj* object = iter.Next())
        if (object == focus)
            return focus;
    return nullptr;
}

// m_instance is kept between updates and may outlive the selection it came from, so it is looked
// up in the view's walk again on each call, as in LiveFocusObject.
CPicObj* PISymbolModel::GetInstanceObject() const
{
    if (!m_instance)
        return nullptr;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return nullptr;
    CPicViewSelectedChildrenIter iter(view, 0);
    while (CPicObj* object = iter.Next())
        if (object == m_instance)
            return m_instance;
    return nullptr;
}

void PISymbolModel::UpdateInstanceInfo()
{
    // Cleared first, so that every early return below leaves no instance behind from the previous
    // selection.
    m_instance = nullptr;
    if (!GetManager())
        return;
    CPicObj* object = LiveFocusObject();
    if (!object) {
        CSketchView* view = GetSketchView();
        if (!view)
            return;
        // With no live focus object, the first symbol or text in the walk stands in for it. A text
        // ends the search too, but is not stored as the instance below.
        CPicViewSelectedChildrenIter iter(view, 0);
        while (CPicObj* candidate = iter.Next())
            if (candidate->IsPicSymbol() || candidate->IsPicText()) {
                object = candidate;
                break;
            }
        if (!object)
            return;
    }
    // A symbol counts however many objects are selected, but a compiled clip must be the sole
    // selection. The clip also has to be the live focus, because the fallback walk stops just at
    // symbols and text.
    if (object->IsPicSymbol())
        m_instance = object;
    else if (SelectionCount() == 1 && object->IsPicSwf())
        m_instance = object;
}

void PISymbolModel::SetTargetInfo()
{
    UpdateInstanceInfo();
    CPicSymbol* focus = AsInstance(LiveFocusObject());
    if (!focus)
        return;
    // The kind is taken from the focus even in a multiple selection. CalcMixedStates then records
    // whether the others agree, and behaviorMixed decides whether this value may be shown.
    behavior = focus->GetBehavior();
    CalcMixedStates();
    // With several objects selected, the per-kind values keep what an earlier selection left in
    // them. CopyNewInfoToInstance relies on m_writing to keep such leftovers out of the document.
    if (SelectionCount() != 1)
        return;
    switch (behavior) {
    case kGraphic:
        loopMode = focus->GetSymMode();
        // A graphic has no instance name, so the model's is emptied rather than left over from the
        // last button or clip.
        SetInstanceName(CString());
        break;
    case kButton:
        trackAsMenuItem = focus->GetTrackAsMenu() ? 1 : 0;
        SetInstanceName(focus->GetInstanceName());
        break;
    case kMovieClip:
        SetInstanceName(focus->GetInstanceName());
        break;
    default:
        break;
    }
}

// Compares each instance with the one before it, so a single pass finds any difference in kind or
// value. Selections of no or one instance end with all flags false. For example, two graphics with
// frame offsets 0 and 4 and the same loop mode set firstFrameMixed alone.
void PISymbolModel::CalcMixedStates()
{
    if (!GetManager() || !GetSketchView())
        return;
    symbolNameMixed = instanceNameMixed = trackingMixed = behaviorMixed = loopMixed = firstFrameMixed = false;
    CPicSymbol* previous = nullptr;
    for (CPicSymbol* instance : SelectedInstances()) {
        if (previous) {
            if (HasLibraryItem(previous) && HasLibraryItem(instance) &&
                LibraryName(previous).Str() != LibraryName(instance).Str())
                symbolNameMixed = true;
            // Once the kinds differ, all the flags that depend on the kind are already true, so
            // later pairs are compared just by library name.
            if (!behaviorMixed) {
                const int a = previous->GetBehavior(), b = instance->GetBehavior();
                if (a == b) {
                    if (previous->GetFrameOffset() != instance->GetFrameOffset())
                        firstFrameMixed = true;
                    if (previous->GetSymMode() != instance->GetSymMode())
                        loopMixed = true;
                    if (a == kButton) {
                        if (previous->GetInstanceName().Str() != instance->GetInstanceName().Str())
                            instanceNameMixed = true;
                        if (previous->GetTrackAsMenu() != instance->GetTrackAsMenu())
                            trackingMixed = true;
                    } else if (a == kMovieClip) {
                        if (previous->GetInstanceName().Str() != instance->GetInstanceName().Str())
                            instanceNameMixed = true;
                    }
                } else {
                    instanceNameMixed = trackingMixed = behaviorMixed = loopMixed = firstFrameMixed = true;
                }
            }
        }
        previous = instance;
    }
}

// Converts the selection to the kind at newIndex. False means the user refused, and the caller
// must then put its popup back. An index of -1 is no choice, and is accepted without any edit.
bool PISymbolModel::OnBehaviorChanged(int oldIndex, int newIndex)
{
    if (newIndex == -1)
        return true;
    // Must be cleared before ApplySettings: while it is true, CopyNewInfoToSelection converts
    // nothing and only updates instances in place.
    behaviorMixed = false;
    // Index 0 is a movie clip and 1 a button. Coming from a graphic (2) or from a mixed selection
    // (-1), no question is asked.
    bool warn = oldIndex == 0 || oldIndex == 1;
    if (warn) {
        CPicObj* focus = GetManager() ? LiveFocusObject() : nullptr;
        // Buttons, movie clips and compiled clips carry instance scripts.
        const bool container = focus && (focus->IsPicButton() || focus->IsPicSprite() || focus->IsPicSwf());
        // The installed test narrows the warning to a focus object that really has scripts. When
        // the focus is none of these kinds, the warning stays on.
        if (container)
            warn = HasActions() && HasActions()(focus);
    }
    if (warn && !(ConversionWarning() && ConversionWarning()()))
        return false;
    switch (newIndex) {
    case 2:
        behavior = kGraphic;
        // A new graphic loops from its first frame. firstFrame counts from 1 and frameOffset from
        // 0, so the pair 1 and 0 names the same frame, and the two must always be set together.
        loopMode = CPicSymbol::kLoop;
        firstFrame = 1;
        frameOffset = 0;
        break;
    case 1:
        behavior = kButton;
        trackAsMenuItem = 0;
        break;
    case 0:
        behavior = kMovieClip;
        break;
    default:
        behavior = kBehaviorNone;
        break;
    }
    changedProperty = kPropSymbolType;
    ApplySettings(false);
    return true;
}

template <class Apply>
void PISymbolModel::RunEdit(int kind, int, const TransactionDescriptor& descriptor, Apply apply)
{
    // Runs apply inside one transaction on the view's page. Without a page apply is not called at
    // all, so callers must not count on its effects.
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    TransactionBlock block(page);
    block.BeginTransaction(kind, descriptor);
    // Ending the transaction lies inside the try as well, so a failure while closing aborts like a
    // failure in the edit. CException can arrive thrown by pointer or by value, hence the two
    // handlers.
    try {
        apply();
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
}

// Turns the pending changedProperty into one transaction. With kPropNone pending, the whole set of
// values is written instead, and CopyNewInfoToInstance allows that for a single selected object
// only.
void PISymbolModel::ApplySettings(bool merge)
{
    if (!GetManager() || !GetSketchView()) {
        // The pending property is dropped even though nothing was written, so it cannot be applied
        // to a selection that appears later.
        changedProperty = kPropNone;
        return;
    }
    TransactionDescriptor descriptor(descriptorEditType);
    const int kind = merge ? kTransEditMerge : CDocumentPage::kTransEdit;
    const int property = changedProperty;
    // The descriptor records the property's script name and its new value. A loop change, for
    // instance, stores the loop property's name with the text for loopMode, while the first frame
    // passes its number directly.
    if (property != kPropNone) {
        const CString name(PropertyScriptName(property));
        switch (property) {
        case kPropSymbolType:
            descriptor.SetType(kEditSetInstanceProperty);
            descriptor.SetArguments(2, name, CString(ValueScriptName(property, behavior)));
            break;
        case kPropButtonTracking:
            descriptor.SetType(kEditSetInstanceProperty);
            descriptor.SetArguments(2, name, CString(ValueScriptName(property, trackAsMenuItem != 0 ? 1 : 0)));
            break;
        case kPropFirstFrame:
            descriptor.SetType(kEditSetFirstFrame);
            descriptor.SetArguments(2, name, firstFrame);
            break;
        case kPropLoop:
            descriptor.SetType(kEditSetInstanceProperty);
            descriptor.SetArguments(2, name, CString(ValueScriptName(property, loopMode)));
            break;
        default:
            break;
        }
        // Both fields are used up before the edit runs. The local copy in property carries the
        // value on, and the next call starts from a clean state unless a handler names a property
        // again.
        descriptorEditType = 1;
        changedProperty = kPropNone;
    }
    // CopyNewInfoToInstance takes no argument for the property and reads m_writing instead, so it
    // has to be set before the transaction and holds just for its duration.
    m_writing = property;
    RunEdit(kind, 0, descriptor, [this] { CopyNewInfoToSelection(); });
    m_writing = kPropNone;
}

// Instances that already have the model's kind are updated in place. The others are exchanged for
// a new symbol of that kind, since this path does not change the kind of an existing instance.
void PISymbolModel::CopyNewInfoToSelection()
{
    if (!GetManager() || !GetSketchView())
        return;
    bool motionPropertiesRemoved = false;
    for (CPicSymbol* instance : SelectedInstances()) {
        // In a mixed selection the model's kind is that of the focus alone, so it must not be
        // forced on the others. Each instance then gets the changed property if its own kind
        // supports it.
        if (behaviorMixed || instance->GetBehavior() == behavior) {
            CopyNewInfoToInstance(instance);
            continue;
        }
        // No symbol can be built for an unknown kind, so the instance stays as it is.
        if (behavior == kBehaviorNone)
            continue;
        // The motion tween the instance is the target of, if any.
        auto* motionFrame = dynamic_cast<CPicFrame*>(instance->GetParent());
        if (motionFrame && !motionFrame->IsMotionObject())
            motionFrame = nullptr;
        // The name is carried over here because CopyNewInfoToInstance does not write names during
        // a change of kind. A graphic has none to hand on, so its replacement starts with an empty
        // one.
        const CString name = instance->GetBehavior() != kGraphic ? instance->GetInstanceName() : CString();
        auto* replacement = new CPicSymbol(true);
        replacement->SetBehavior(behavior);
        replacement->SetInstanceName(name);
        // The unset point: the replacement takes the old transformation
        // point (a graphic or movie clip starts at the origin).
        if (behavior == kButton) {
            const SPOINT unset{static_cast<SCOORD>(0x80000000u), static_cast<SCOORD>(0x80000000u)};
            replacement->SetCenter(&unset);
        }
        // A replacement that was not accepted is cleared and skipped, and the loop goes on with
        // the remaining instances.
        if (!instance->ReplaceWith(replacement)) {
            replacement->Clear();
            continue;
        }
        CopyNewInfoToInstance(replacement);
        // The motion loses what the new kind cannot carry (a graphic takes
        // no filters and no 3D); the step keeps the motion as it was.
        if (motionFrame) {
            // The motion is saved before its properties are removed; saving afterwards would
            // record the reduced motion as the state to return to.
            motionFrame->SaveUndo();
            if (motionFrame->RemoveIncompatibleMotionObjectProperties(true, replacement)) {
                motionPropertiesRemoved = true;
                motionFrame->RecalculateMotionObjectFrames(true);
            }
            motionFrame->SaveRecalcMotionObjectFramesUndo();
        }
    }
    // The flag collects over the whole loop, so the user sees one message at most, however many
    // motions lost properties.
    if (motionPropertiesRemoved)
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_WARN_MOTION_INCOMPATIBLE_PROPS_REMOVED=The motion contained color, filter and/or 3D properties "
            "that cannot be applied the selected object(s). The unsupported properties were removed.",
            0, false);
}

// Writes the values that fit the instance's own kind, leaving out those flagged as mixed. A change
// of kind also writes the starting values that OnBehaviorChanged put in the model, such as loop
// mode and offset 0 for a graphic.
void PISymbolModel::CopyNewInfoToInstance(CPicObj* object)
{
    CPicSymbol* instance = AsInstance(object);
    if (!instance)
        return;
    // Only the changed property is written: the other values may be those
    // of an earlier selection, never read from these instances.
    const bool all = m_writing == kPropNone;
    // A write of all values needs exactly one selected object, because only then did the model
    // read them from that object.
    if (all && SelectionCount() != 1)
        return;
    switch (instance->GetBehavior()) {
    case kGraphic:
        if (!loopMixed && (all || m_writing == kPropLoop || m_writing == kPropSymbolType))
            instance->SetSymMode(loopMode);
        if (!firstFrameMixed && (all || m_writing == kPropFirstFrame || m_writing == kPropSymbolType))
            instance->SetFrameOffset(frameOffset);
        break;
    case kButton:
        if (!trackingMixed && (all || m_writing == kPropButtonTracking || m_writing == kPropSymbolType))
            instance->SetTrackAsMenu(trackAsMenuItem != 0);
        // Names are written in the all case only. A change of loop, tracking or kind therefore
        // cannot give several instances the same name.
        if (!instanceNameMixed && all)
            instance->SetInstanceName(GetInstanceName());
        break;
    case kMovieClip:
        if (!instanceNameMixed && all)
            instance->SetInstanceName(GetInstanceName());
        break;
    default:
        break;
    }
}

// With anything but one object selected, no document edit is made; the model's name just becomes
// the placeholder.
void PISymbolModel::ApplyInstanceNameChanges(const CString& name)
{
    if (GetManager() && SelectionCount() == 1) {
        OnInstanceNameChange(name);
        return;
    }
    SetInstanceName(CString(LoadLocalizedText(kNoDescription)));
}

void PISymbolModel::OnInstanceNameChange(const CString& name)
{
    SetInstanceName(name);
    CPicObj* focus = GetManager() ? LiveFocusObject() : nullptr;
    if (!focus)
        return;
    TransactionDescriptor descriptor(kEditSetInstanceName);
    descriptor.SetArguments(1, name);
    // Names do not pass through changedProperty: this edit has its own descriptor and writes to
    // the live focus alone. Capturing by reference works because RunEdit calls apply before it
    // returns.
    RunEdit(CDocumentPage::kTransEdit, 0, descriptor, [&] { focus->SetPIInstanceName(name); });
}

// Previews a drag on the focused graphic. The document receives the offset, but the model's
// firstFrame is not set here. Frame 12 becomes offset 11, and 0 is held at offset 0.
void PISymbolModel::SetFirstFrameLiveDrag(int first)
{
    CPicSymbol* focus = AsInstance(GetManager() ? LiveFocusObject() : nullptr);
    if (!focus || firstFrameMixed || focus->GetBehavior() != kGraphic)
        return;
    TransactionDescriptor descriptor(kEditLiveFrame);
    RunEdit(CDocumentPage::kTransEdit, 0, descriptor, [&] { focus->SetFrameOffset(std::max(0, first - 1)); });
}

void PISymbolModel::OnOpenSymbolProperties()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return;
    // Only objects still selected on the stage count.
    std::vector<CPicSymbol*> live = SelectedInstances();
    // Sorted by address for the binary search below, which matches the manager's pointers without
    // reading through them. An entry that is no longer selected on the stage simply finds no
    // match.
    std::sort(live.begin(), live.end());
    std::vector<CDocumentPage*> pages;
    for (CPicObj* object : GetManager()->GetSelection().objects) {
        auto found = std::lower_bound(live.begin(), live.end(), object);
        CDocumentPage* page = found != live.end() && *found == object ? (*found)->GetLibraryPage() : nullptr;
        // Several instances of one symbol count as one page. Three instances of two symbols give
        // two pages, and so open the dialog for multiple items.
        if (page && std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    }
    if (pages.size() == 1) {
        // The extra reference keeps the page alive until the dialog has returned.
        pages.front()->AddRef();
        dialogs::DoSymbolPropertiesDialog(GetDocument(), pages.front());
        pages.front()->Release();
    } else if (!pages.empty()) {
        TVectorOfLibraryItems items;
        items.insert(items.end(), pages.begin(), pages.end());
        dialogs::DoMultipleItemsEditDialog(GetDocument(), view, items, false);
    }
}

// ---------------------------------------------------------------------------
// Header

bool PISymbolHeaderSection::SectionSupportsSelectionType(int type)
{
    return type == kSelectionTypeMovieClip || type == kSelectionTypeButton || type == kSelectionTypeGraphic ||
           type == kSelectionTypeComponent || type == kSelectionTypeMixedSymbols;
}

PISymbolHeaderSection::~PISymbolHeaderSection() = default;

// A control that is not in the layout leaves its member null, and the controller tests for that
// before use. The proxy shows a movie clip until SetBehavior chooses the real image.
void PISymbolHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    if (auto proxy = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_PROXY")) {
        proxyButton = proxy;
        proxyButton->SetPictureButtonImage("MovieClipSymbol", kestopro::kIconMd);
    }
    if (auto c = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_OBJECTKIND"))
        kindPopup = c;
    if (auto c = builder.GetTypedControlForID<UI_AutoGhostTextEdit_Kesto>("UI_INSTANCE_NAME"))
        nameField = c;
    if (auto c = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_SWAP"))
        swapButton = c;
    if (auto c = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_SYMBOL_NAME_BUTTON"))
        symbolNameButton = c;
    if (auto c = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_ACTIONSCRIPT"))
        scriptButton = c;
}

// The control pointers are copied here once, so the section's InitControls has to run before the
// controller is made.
PISymbolHeaderController::PISymbolHeaderController(PISymbolHeaderSection* section)
    : PISectionController(section, 0), m_proxy(section->proxyButton), m_kind(section->kindPopup),
      m_name(section->nameField), m_swap(section->swapButton), m_symbolName(section->symbolNameButton),
      m_script(section->scriptButton)
{
}

PISymbolHeaderController::~PISymbolHeaderController() = default;

void PISymbolHeaderController::ConnectControls()
{
    using controls::UI_ControlChangedMessage;
    if (m_kind)
        m_kind->NotifyWhenChanged([this](UI_ControlChangedMessage*) { TargetBehaviorControlChanged(); });
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            // The name is taken when the edit is committed, not per key.
            if (m && m->kind == controls::kChangeCommitted)
                InstanceNameEditChanged();
        });
    if (m_swap)
        m_swap->NotifyWhenChanged([this](UI_ControlChangedMessage*) { SwapControlChanged(); });
    if (m_symbolName)
        m_symbolName->NotifyWhenChanged([this](UI_ControlChangedMessage*) { SymbolNameControlChanged(); });
}

// The controller hears about tool changes only between activation and deactivation, so an inactive
// section does not refresh the model.
void PISymbolHeaderController::SetActivated(bool on)
{
    auto& broadcaster = kestopro::messaging::GetToolModifyingObjectBroadcaster();
    if (on)
        ListenTo(broadcaster);
    else
        StopListeningTo(broadcaster);
}

// The message's content is not used: any change made by a tool has the model update itself.
void PISymbolHeaderController::ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage&)
{
    if (m_model && m_model->GetManager())
        m_model->UpdateModel();
}

void PISymbolHeaderController::UpdateInspector()
{
    if (m_model && m_model->GetManager()) {
        PutSettingsToUI();
        SetBehavior(m_model->behavior);
        SyncInfo();
        PIPositionController::ShowCtrl(m_swap.get(), true);
        PIPositionController::ShowCtrl(m_symbolName.get(), true);
        // Runs last because it calls PutSettingsToUI again. For a multiple selection SyncInfo
        // resets m_popupIndex to -1, and this second pass restores the index that the popup shows.
        SetTargetInfo();
    }
    UpdateASControl();
}

void PISymbolHeaderController::PutSettingsToUI()
{
    // The index is remembered before the popup is set. Should setting it raise a change notice,
    // TargetBehaviorControlChanged sees the same index and makes no edit.
    m_popupIndex = PISymbolModel::PopupIndexForBehavior(m_model->behavior);
    if (m_model->behaviorMixed) {
        ShowPopupUnknown(m_kind.get());
        m_popupIndex = -1;
    } else if (m_kind) {
        ShowPopupIndex(m_kind.get(), m_popupIndex);
    }
    // The text is set only when it differs, and mixed names leave the field untouched.
    if (!m_model->instanceNameMixed && m_name && m_name->GetValue() != m_model->GetInstanceName().Str())
        m_name->SetValue(m_model->GetInstanceName().Str());
    const bool any = m_model->SelectionCount() > 0;
    PIPositionController::EnableCtrl(m_swap.get(), any);
    PIPositionController::EnableCtrl(m_symbolName.get(), any);
}

// A mixed selection takes precedence over the kind passed in. An unknown kind matches no image,
// and the button keeps the one it has.
void PISymbolHeaderController::SetBehavior(int kind)
{
    if (!m_proxy)
        return;
    const char* image = nullptr;
    if (m_model && m_model->behaviorMixed)
        image = "MixedSelection";
    else if (kind == PISymbolModel::kGraphic)
        image = "GraphicSymbol";
    else if (kind == PISymbolModel::kMovieClip)
        image = "MovieClipSymbol";
    else if (kind == PISymbolModel::kButton)
        image = "ButtonSymbol";
    if (image)
        m_proxy->SetPictureButtonImage(image, kestopro::kIconMd);
}

// The name is read from the live focus of a single selection. In other cases it stays empty, the
// field is hidden, and the model's name is emptied with it so that no old name remains to be
// written.
void PISymbolHeaderController::SyncInfo()
{
    CString name;
    bool showField = false;
    if (m_model->SelectionCount() == 1) {
        CPicObj* focus = m_model->LiveFocusObject();
        if (focus && focus->CanHaveInstanceName()) {
            focus->GetPIInstanceName(name);
            showField = true;
        }
    } else {
        m_popupIndex = -1;
    }
    PIPositionController::ShowCtrl(m_name.get(), showField);
    if (m_name && m_name->GetValue() != name.Str()) {
        m_model->SetInstanceName(name);
        m_name->SetValue(name.Str());
    } else if (!showField) {
        m_model->SetInstanceName(name);
    }
}

// The library name is shown just for one selected instance that has a library page; otherwise the
// button carries the placeholder.
void PISymbolHeaderController::SetTargetInfo()
{
    CString label(LoadLocalizedText(kNoDescription));
    if (m_model->SelectionCount() == 1 && !m_model->symbolNameMixed) {
        CPicSymbol* instance = AsInstance(m_model->LiveFocusObject());
        if (HasLibraryItem(instance))
            label = LibraryName(instance);
    }
    if (m_symbolName) {
        if (m_symbolName->GetText() != label.Str())
            m_symbolName->SetText(label.Str());
        m_symbolNameToolTip = LoadLocalizedText("$$$/IDS_SYMBOL_NAME_BUTTON_TOOLTIP=Open Symbol Properties");
    }
    PutSettingsToUI();
}

void PISymbolHeaderController::UpdateASControl() { PIPositionController::ShowCtrl(m_script.get(), false); }

// Compares the popup with the index last shown, so repeated notices do nothing. If a movie clip
// (0) is changed to a graphic (2) and the warning is cancelled, OnBehaviorChanged returns false
// and the popup goes back to 0.
void PISymbolHeaderController::TargetBehaviorControlChanged()
{
    if (!m_model || !m_kind)
        return;
    const int index = PopupIndexOf(*m_kind);
    if (index == m_popupIndex)
        return;
    if (m_model->OnBehaviorChanged(m_popupIndex, index)) {
        m_popupIndex = index;
        return;
    }
    if (m_popupIndex < 0)
        ShowPopupUnknown(m_kind.get());
    else
        ShowPopupIndex(m_kind.get(), m_popupIndex);
}

void PISymbolHeaderController::InstanceNameEditChanged()
{
    if (!m_model || !m_name)
        return;
    const CString value(m_name->GetValue());
    // The name goes on to the model only when OnInstanceNameEditDone returns true.
    if (OnInstanceNameEditDone(value, m_model, m_name.get(), CString()))
        m_model->ApplyInstanceNameChanges(value);
}

void PISymbolHeaderController::SwapControlChanged()
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    if (!view)
        return;
    dialogs::DoSwapSymbolIlskDialog(view, m_model->GetManager()->GetSelection().objects, false);
}

void PISymbolHeaderController::SymbolNameControlChanged()
{
    if (m_model && m_model->GetManager())
        m_model->OnOpenSymbolProperties();
}

// ---------------------------------------------------------------------------
// Button options

PISymbolButtonInteractionSection::~PISymbolButtonInteractionSection() = default;

void PISymbolButtonInteractionSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    trackingPopup = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_TRACK_AS_MENU_ITEM");
}

PISymbolButtonInteractionController::PISymbolButtonInteractionController(PISymbolButtonInteractionSection* section)
    : PISectionController(section, 0), m_tracking(section->trackingPopup)
{
}

void PISymbolButtonInteractionController::ConnectControls()
{
    if (m_tracking)
        m_tracking->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { TrackAsMenuItemControlChanged(); });
}

// Reads tracking again from a single live instance before showing it. With several selected, the
// model's value and its trackingMixed flag are used as they stand.
void PISymbolButtonInteractionController::UpdateInspector()
{
    if (!m_model || !m_model->GetManager())
        return;
    if (m_model->SelectionCount() == 1)
        if (CPicSymbol* focus = AsInstance(m_model->LiveFocusObject()))
            m_model->trackAsMenuItem = focus->GetTrackAsMenu() ? 1 : 0;
    PutSettingsToUI();
}

void PISymbolButtonInteractionController::PutSettingsToUI()
{
    // -1 means that no definite value is shown. After a mixed display, picking either item
    // therefore counts as a change, even the one the focus already has.
    m_popupIndex = -1;
    if (m_model->behaviorMixed) {
        PIPositionController::EnableCtrl(m_tracking.get(), false);
        return;
    }
    PIPositionController::EnableCtrl(m_tracking.get(), true);
    if (m_model->trackingMixed) {
        ShowPopupUnknown(m_tracking.get());
    } else {
        m_popupIndex = m_model->trackAsMenuItem;
        ShowPopupIndex(m_tracking.get(), m_popupIndex);
    }
}

void PISymbolButtonInteractionController::TrackAsMenuItemControlChanged()
{
    if (!m_model || !m_tracking)
        return;
    const int index = PopupIndexOf(*m_tracking);
    if (index == m_popupIndex || index < 0)
        return;
    // The flag is cleared before applying, as CopyNewInfoToInstance would otherwise skip the
    // write. The popup index serves directly as the value: 0 off, 1 on.
    m_model->trackingMixed = false;
    m_model->trackAsMenuItem = index;
    m_model->changedProperty = PISymbolModel::kPropButtonTracking;
    m_model->ApplySettings(false);
    m_popupIndex = index;
}

// ---------------------------------------------------------------------------
// Graphic options

PISymbolGraphicInteractionSection::~PISymbolGraphicInteractionSection() = default;

void PISymbolGraphicInteractionSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    loopPopup = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_GRAPHIC_OPTIONS");
    firstFrameField = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_FIRST_FRAME");
}

PISymbolGraphicInteractionController::PISymbolGraphicInteractionController(
    PISymbolGraphicInteractionSection* section)
    : PISectionController(section, 0), m_loop(section->loopPopup), m_firstFrame(section->firstFrameField)
{
}

void PISymbolGraphicInteractionController::ConnectControls()
{
    if (m_loop)
        m_loop->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { GraphicOptionsControlChanged(); });
    if (m_firstFrame) {
        m_firstFrame->NotifyWhenChangedInteractively(
            [this](const UI_InteractiveControlChangedMessage& m) { FirstFrameEditControlChanged(m); });
        m_firstFrame->SetNumericInput(0);
        // The same limits as in FirstFrameOf, which checks the value again when it is read; keep
        // the two in step.
        m_firstFrame->SetMinimum(1);
        m_firstFrame->SetMaximum(16000);
        m_firstFrame->SetIncrement(1);
    }
}

void PISymbolGraphicInteractionController::UpdateInspector()
{
    if (m_model && m_model->GetManager())
        SetTargetInfo();
}

// Offsets count from 0 and the field from 1, so an offset of 4 is shown as frame 5. For several
// objects the model's numbers are left alone, and the mixed flags decide what is shown.
void PISymbolGraphicInteractionController::SetTargetInfo()
{
    if (m_model->SelectionCount() == 1)
        if (CPicSymbol* focus = AsInstance(m_model->LiveFocusObject())) {
            m_model->loopMode = focus->GetSymMode();
            m_model->frameOffset = focus->GetFrameOffset();
            m_model->firstFrame = m_model->frameOffset + 1;
        }
    PutSettingsToUI();
}

void PISymbolGraphicInteractionController::PutSettingsToUI()
{
    m_loopIndex = -1;
    if (m_model->behaviorMixed) {
        PIPositionController::EnableCtrl(m_loop.get(), false);
        PIPositionController::EnableCtrl(m_firstFrame.get(), false);
        return;
    }
    PIPositionController::EnableCtrl(m_loop.get(), true);
    PIPositionController::EnableCtrl(m_firstFrame.get(), true);
    if (m_model->loopMixed) {
        ShowPopupUnknown(m_loop.get());
    } else {
        // The loop mode doubles as the popup index, so the order of the popup's items must match
        // the mode values.
        m_loopIndex = m_model->loopMode;
        ShowPopupIndex(m_loop.get(), m_loopIndex);
    }
    // A refresh can arrive while the user is typing or dragging, for instance after a live drag
    // edit. Writing the field then would overwrite the user's input.
    if (!m_firstFrame || m_firstFrame->IsEditingInPlace() || m_firstFrame->IsBeingScrubbed())
        return;
    if (m_model->firstFrameMixed) {
        m_firstFrame->SetValueUnknown();
    } else {
        PISectionController::SetNumberValue(m_firstFrame.get(), m_model->firstFrame);
    }
}

void PISymbolGraphicInteractionController::GraphicOptionsControlChanged()
{
    if (!m_model || !m_loop)
        return;
    const int index = PopupIndexOf(*m_loop);
    if (index == m_loopIndex || index < 0)
        return;
    // Cleared before ApplySettings, so the chosen mode reaches all selected graphics, including
    // those that differed before.
    m_model->loopMixed = false;
    m_model->loopMode = index;
    m_model->changedProperty = PISymbolModel::kPropLoop;
    m_model->ApplySettings(false);
    m_loopIndex = index;
}

// A typed or dragged first frame as a frame number: at least 1; not a
// number keeps `fallback`.
static int FirstFrameOf(double value, int fallback)
{
    if (!std::isfinite(value))
        return std::max(1, fallback);
    // The limits are tested before the cast, since converting a double too large for int is
    // undefined. So 7.9 gives 7, 0 gives 1 and 20000 gives 16000.
    if (value < 1)
        return 1;
    if (value > 16000)
        return 16000;
    return static_cast<int>(std::trunc(value));
}

// A drag passes through three stages: the start is remembered, each step is previewed in the
// document, and the last message makes the final edit through ApplySettings.
void PISymbolGraphicInteractionController::FirstFrameEditControlChanged(const UI_InteractiveControlChangedMessage& m)
{
    if (!m_model || !m_model->GetManager() || !m_firstFrame)
        return;
    const double value = PISectionController::GetNumberValue(m_firstFrame.get());
    switch (m.GetChangeMessage()) {
    case UI_HotTextNumber_Kesto::kPhaseBegin:
        m_dragStart = value;
        return;
    case UI_HotTextNumber_Kesto::kPhaseContinue:
        m_model->SetFirstFrameLiveDrag(FirstFrameOf(value, m_model->firstFrame));
        return;
    default:
        break;
    }
    // Ending on the starting value makes no final edit.
    if (value == m_dragStart)
        return;
    const int start = FirstFrameOf(m_dragStart, 1);
    // A refresh during the drag may already have read the previewed frame back into the model.
    // Dragging from 5 to 12 can leave firstFrame at 12, and the comparison below would then see no
    // change. Going back to 5 and offset 4 lets the final edit to 12 go through.
    if (m_model->firstFrame == value) {
        m_model->firstFrame = start;
        m_model->frameOffset = start - 1;
    }
    const int wanted = FirstFrameOf(value, start);
    // With a start of 5 and a value that is not a number, wanted falls back to 5, which equals the
    // model's frame, so only the field is rewritten.
    if (m_model->firstFrame == wanted) {
        // A refused number shows the frame kept.
        PISectionController::SetNumberValue(m_firstFrame.get(), wanted);
        return;
    }
    // The flag, the property and both frame numbers must be in place before ApplySettings, which
    // reads them all. A frame of 12 is written to the instances as offset 11.
    m_model->firstFrameMixed = false;
    m_model->changedProperty = PISymbolModel::kPropFirstFrame;
    m_model->firstFrame = wanted;
    m_model->frameOffset = wanted - 1;
    m_model->ApplySettings(false);
}

} // namespace tarvel
