/*
 * Edits a copy of a symbol's component definition and writes it back when told to. Initialize
 * fills the copy from the symbol, and the edit methods then work on two parallel lists,
 * `parameters` with the values and `items` with the tree's rows. Row i stands for parameter i, so
 * each insertion, deletion or move is made in both lists at the same index. Rows are passed around
 * as raw pointers, which IndexOf turns back into that index. ValidateAndApply only judges the
 * class name; SaveResults does the writing, and Revert undoes what ReloadUserProps changed in the
 * symbol earlier.
 */
#include "TarvelDialogs/UserPropertiesIlskDialogModel.h"

#include <algorithm>

#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "TarvelDialogs/NumberedName.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/TraceHost.h"
#include "mivrel/Time.h"
#include "AppMessages/Messages.h"

namespace tarvel::model {

using controls::ItemTreeNode;

namespace {

CString Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// Null for a null node as well as for a row of another class, so callers test the result.
UserPropertyParameterItem* ItemOf(ItemTreeNode* node)
{
    return dynamic_cast<UserPropertyParameterItem*>(node);
}

// The caller owns the new row. It holds its own texts, so a later change to the parameter shows
// only once the row is updated too.
UserPropertyParameterItem* MakeItem(const NameValueInfo& parameter)
{
    auto* item = new UserPropertyParameterItem;
    item->name = parameter.m_name;
    item->variable = parameter.m_variable;
    item->valueText = parameter.m_value.ToString();
    item->typeName = ValueInfo::GetTypeName(parameter.m_value.m_valueType);
    item->drawnTypeName = item->typeName;
    return item;
}

} // namespace

// Columns from 4 up all give the drawn type name, so no column number is out of range here.
std::u16string UserPropertyParameterItem::GetLabel(unsigned column) const
{
    switch (column) {
    case 0: return name.Str();
    case 1: return variable.Str();
    case 2: return valueText.Str();
    case 3: return typeName.Str();
    default: return drawnTypeName.Str();
    }
}

// The file name is tested first: a movie without one reads "(none)" even if it holds data.
// Otherwise the presence of SWF data alone decides between embedded and external.
CString DescribeSmartClipMovie(CSmartClipMovie& movie)
{
    CString text = movie.GetFileName();
    GetBaseFileName(text);
    if (text.IsEmpty())
        return Localized("$$$/IDS_NO_MOVIE=(none)");
    text += movie.GetSwfData() ? Localized("$$$/IDS_EMBEDDED_MOVIE= (embedded)")
                               : Localized("$$$/IDS_EXTERNAL_MOVIE= (external)");
    return text;
}

// Without a page `symbol` stays null, Initialize returns at once, and the model keeps its defaults
// with no rows.
UserPropertiesIlskDialogModel::UserPropertiesIlskDialogModel(CDocumentPage* page)
    : symbol(page ? &page->GetPropertySymbol() : nullptr), m_page(page)
{
    UserPropertiesIlskDialogModel::Initialize();
}

UserPropertiesIlskDialogModel::~UserPropertiesIlskDialogModel()
{
    ClearItems();
}

// Deletes the rows themselves, so every row pointer obtained earlier, a selection for example, is
// dead afterwards.
void UserPropertiesIlskDialogModel::ClearItems()
{
    for (ItemTreeNode* item : items)
        delete item;
    items.clear();
}

void UserPropertiesIlskDialogModel::Initialize()
{
    if (!symbol)
        return;
    parameters = symbol->GetUserProps();
    // A second copy, because ReloadUserProps overwrites the symbol's own parameters and Revert
    // needs the old ones.
    initialParameters = parameters;
    livePreview.TransferData(symbol->m_livePreviewMovie, true);
    customUI.TransferData(symbol->m_customUIMovie, true);
    UpdateLivePreview();
    UpdateCustomUI();
    parametersLocked = symbol->m_parametersLocked != 0;
    customIconPath = symbol->GetCustomIconPath();
    // The condition is the whole "path or custom icon" test. A custom icon gives 538; built-in
    // icon 5 gives 24343 + 5 = 24348, which SaveResults turns back into 5.
    iconCode = !customIconPath.IsEmpty() || symbol->HasCustomIcon() ? kCustomIconCode
                                                                     : kFirstIconCode + symbol->GetCustomIconID();
    displayInPanel = symbol->IsVisibleAsComponent();
    editFrame = symbol->GetEditFrame();
    playerVersion = symbol->GetMinPlayerVersion();
    // No separate flag is read from the symbol: a version of 0 means none is required, and
    // SaveResults writes 0 when the requirement is off.
    requirePlayerVersion = playerVersion > 0;
    className = symbol->GetActionScriptClass();
    initialClassName = className;
    tooltip = symbol->GetComponentToolTip();
    typeNames.clear();
    // The two web service types are not offered, though UpdateDefaultValue still handles them for
    // parameters that have them.
    for (int type = ValueInfo::kValueTypeDefault; type <= ValueInfo::kValueTypeVideoPreview; ++type)
        if (type != ValueInfo::kValueTypeWebServiceURL && type != ValueInfo::kValueTypeWebServiceOperation)
            typeNames.push_back(ValueInfo::GetTypeName(static_cast<ValueInfo::ValueType>(type)));
    BuildTreeContent();
}

// The text is a stored copy, so this has to run again after `livePreview` changes.
void UserPropertiesIlskDialogModel::UpdateLivePreview()
{
    livePreviewText = DescribeSmartClipMovie(livePreview);
}

void UserPropertiesIlskDialogModel::UpdateCustomUI()
{
    customUIText = DescribeSmartClipMovie(customUI);
}

// Makes all rows anew from `parameters`, which must be filled first. Row pointers from before the
// call are no longer valid.
void UserPropertiesIlskDialogModel::BuildTreeContent()
{
    ClearItems();
    for (int i = 0; i < parameters.GetCount(); ++i)
        items.push_back(MakeItem(parameters[i]));
}

// Changes the symbol while the dialog is still open, which is why a cancel needs Revert. The class
// name goes in before the reload, and parameter edits not yet saved are replaced by what the
// symbol then holds.
void UserPropertiesIlskDialogModel::ReloadUserProps()
{
    if (!symbol)
        return;
    symbol->SetActionScriptClass(className);
    symbol->ReloadUserProps(true);
    parameters.Set(&symbol->GetUserProps());
    BuildTreeContent();
}

// Only these two are restored, since the model writes its other fields to the symbol in
// SaveResults alone. The model's own copy is not reset.
void UserPropertiesIlskDialogModel::Revert()
{
    if (!symbol)
        return;
    symbol->SetActionScriptClass(initialClassName);
    symbol->GetUserProps().Set(&initialParameters);
}

// Compares pointers, not names, so rows with equal names stay distinct. Null gives -1.
int UserPropertiesIlskDialogModel::IndexOf(const ItemTreeNode* item) const
{
    auto it = std::find(items.begin(), items.end(), item);
    return item && it != items.end() ? static_cast<int>(it - items.begin()) : -1;
}

// Adds a parameter below `after`, or at the end when `after` is null or not in the list. The name
// is built from that of `after`, or of the last row without one; an empty list gives the default
// name.
void UserPropertiesIlskDialogModel::DoAdd(ItemTreeNode* after)
{
    const CString defaultName = Localized("$$$/private/IDS_NAME1=varName");
    const CString defaultValue = Localized("$$$/private/IDS_VALUE1=defaultValue");
    const int afterIndex = IndexOf(after);
    const UserPropertyParameterItem* base = ItemOf(after);
    if (!base && !items.empty())
        base = ItemOf(items.back());
    CString name = defaultName;
    if (base) {
        // An unnamed row is followed by another unnamed one, not by the default name.
        if (base->name.IsEmpty()) {
            name = CString();
        } else {
            const std::u16string next = TryAddOne(base->name.Str());
            name = next.empty() ? defaultName : CString(next.c_str());
        }
    }
    NameValueInfo parameter;
    parameter.m_name = name;
    parameter.m_value.SetType(ValueInfo::kValueTypeDefault);
    parameter.m_value.SetValue(defaultValue);
    auto* item = new UserPropertyParameterItem;
    item->name = name;
    item->valueText = defaultValue;
    item->typeName = ValueInfo::GetTypeName(ValueInfo::kValueTypeDefault);
    item->drawnTypeName = item->typeName;
    // With three rows, adding after row 0 inserts at index 1. After row 2 the test 3 < 3 fails and
    // both lists append, as they do for index -1.
    if (afterIndex >= 0 && afterIndex + 1 < static_cast<int>(items.size())) {
        parameters.Insert(afterIndex + 1, &parameter);
        items.insert(items.begin() + afterIndex + 1, item);
    } else {
        parameters.Push(&parameter);
        items.push_back(item);
    }
}

// The index is found before the row is deleted, and both lists are then cut by index, so the freed
// pointer is not used again. The caller must drop its own pointer as well.
void UserPropertiesIlskDialogModel::DoDelete(ItemTreeNode* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    delete item;
    parameters.Delete(index);
    items.erase(items.begin() + index);
}

// Does nothing for the first row or a foreign one, as index <= 0 covers both. Row pointers stay
// valid, but a selection kept by index must follow the row.
void UserPropertiesIlskDialogModel::DoMoveUp(ItemTreeNode* item)
{
    const int index = IndexOf(item);
    if (!item || items.size() == 1 || index <= 0)
        return;
    parameters.Move(index, index - 1);
    std::swap(items[index], items[index - 1]);
}

void UserPropertiesIlskDialogModel::DoMoveDown(ItemTreeNode* item)
{
    const int index = IndexOf(item);
    // The test for index < 0 is needed here: for a foreign row -1 + 1 is 0, which would pass the
    // end test and lead to an access at -1.
    if (!item || items.size() == 1 || index < 0 || index + 1 >= static_cast<int>(items.size()))
        return;
    parameters.Move(index, index + 1);
    std::swap(items[index], items[index + 1]);
}

// Only the value column depends on the parameter's type. Types not listed, such as the video skin,
// content path and cue points, give kEditNone.
int UserPropertiesIlskDialogModel::GetCellEditType(ItemTreeNode* item, unsigned column)
{
    if (column == 3)
        return kEditPopup;
    if (column != 2)
        return kEditText;
    const int index = IndexOf(item);
    if (index < 0)
        return kEditNone;
    switch (parameters[index].m_value.m_valueType) {
    case ValueInfo::kValueTypeDefault:
    case ValueInfo::kValueTypeString:
    case ValueInfo::kValueTypeCollectionItem:
    case ValueInfo::kValueTypeCategory:
    case ValueInfo::kValueTypeClass:
    case ValueInfo::kValueTypeVideoPreview: return kEditText;
    case ValueInfo::kValueTypeNumber: return kEditNumber;
    case ValueInfo::kValueTypeBoolean:
        // A side effect the caller relies on: the popup's choices are left in `choiceList`. The
        // type popup of column 3 does not set it.
        choiceList = {CString(u"false"), CString(u"true")};
        return kEditPopup;
    case ValueInfo::kValueTypeArray:
    case ValueInfo::kValueTypeObject:
    case ValueInfo::kValueTypeList:
    case ValueInfo::kValueTypeCollection: return kEditValueDialog;
    case ValueInfo::kValueTypeColor: return kEditColor;
    case ValueInfo::kValueTypeFontName: return kEditFont;
    default: return kEditNone;
    }
}

// Committing an unchanged text does nothing, so choosing the same type again keeps the value
// instead of resetting it to the default.
void UserPropertiesIlskDialogModel::UpdateItems(ItemTreeNode* node, const CString& text, unsigned column)
{
    const int index = IndexOf(node);
    UserPropertyParameterItem* item = ItemOf(node);
    if (index < 0 || !item || column > 3 || CString(item->GetLabel(column).c_str()) == text)
        return;
    NameValueInfo& parameter = parameters[index];
    switch (column) {
    case 0:
        item->name = text;
        parameter.m_name = text;
        break;
    case 1:
        item->variable = text;
        parameter.m_variable = text;
        break;
    case 2: {
        item->valueText = text;
        // A list is edited in a dialog too, yet it is not among the exceptions below: its text
        // does go through SetValue.
        const ValueInfo::ValueType type = parameter.m_value.m_valueType;
        // Their value editors change these values themselves.
        if (type != ValueInfo::kValueTypeArray && type != ValueInfo::kValueTypeObject &&
            type != ValueInfo::kValueTypeCollection && type != ValueInfo::kValueTypeVideoCuePoints)
            parameter.m_value.SetValue(text);
        break;
    }
    default:
        item->typeName = text;
        item->drawnTypeName = text;
        // The value gets its new type before the default is worked out, because for arrays,
        // objects, lists and cue points UpdateDefaultValue shows the value's own text.
        parameter.m_value.SetType(ValueInfo::GetValueType(text));
        UpdateDefaultValue(item);
        break;
    }
}

// Goes by the row's type name, which must already be the new one. Simple types get the same
// default in row and value, "false" for a Boolean for instance; the two groups that return early
// change only the row's text.
void UserPropertiesIlskDialogModel::UpdateDefaultValue(UserPropertyParameterItem* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    ValueInfo& value = parameters[index].m_value;
    CString text;
    switch (ValueInfo::GetValueType(item->typeName)) {
    case ValueInfo::kValueTypeDefault:
    case ValueInfo::kValueTypeString:
    case ValueInfo::kValueTypeWebServiceURL:
    case ValueInfo::kValueTypeWebServiceOperation: text = Localized("$$$/private/IDS_VALUE1=defaultValue"); break;
    case ValueInfo::kValueTypeNumber: text = CString(u"0"); break;
    case ValueInfo::kValueTypeBoolean: text = CString(u"false"); break;
    case ValueInfo::kValueTypeFontName: text = CString(u"Times"); break;
    case ValueInfo::kValueTypeColor: text = CString(u"#000000"); break;
    case ValueInfo::kValueTypeVideoSkin:
    case ValueInfo::kValueTypeVideoContentPath: text = Localized("$$$/IDS_SKIN_NONE=None"); break;
    case ValueInfo::kValueTypeArray:
    case ValueInfo::kValueTypeObject:
    case ValueInfo::kValueTypeList:
    case ValueInfo::kValueTypeVideoCuePoints: item->valueText = value.ToString(); return;
    case ValueInfo::kValueTypeCollectionItem:
    case ValueInfo::kValueTypeCollection:
    case ValueInfo::kValueTypeCategory:
    case ValueInfo::kValueTypeClass:
    case ValueInfo::kValueTypeVideoPreview: item->valueText = CString(); return;
    default: return;
    }
    item->valueText = text;
    value.SetValue(text);
}

// Despite its name, CLASSNAME_NONE_ERROR (11) is the verdict for a class that was found. 22 means
// a malformed name, 33 a well-formed one without a definition, and 0 that there was nothing to
// judge by.
int UserPropertiesIlskDialogModel::ValidateClassname(CString& name)
{
    CSketchDoc* document = m_page ? m_page->GetSketchDoc() : nullptr;
    AuthASC* driver = document ? AuthASC::GetInstance(document, false, false, true) : nullptr;
    // Without a script compiler nothing is judged.
    if (!driver)
        return 0;
    // The verdict is collected in a variable rather than returned from the branches, so that each
    // path reaches ReleaseInstance.
    int verdict;
    if (!AuthASC::IsValidIdentifier(name))
        verdict = CLASSNAME_IDENTIFIER_ERROR;
    else if (driver->ClassDefinitionExists(name, true, false, true))
        verdict = CLASSNAME_NONE_ERROR;
    else
        verdict = CLASSNAME_NOT_FOUND_ERROR;
    AuthASC::ReleaseInstance(driver);
    return verdict;
}

// Verdicts 11 and 0 pass silently; 22 and 33 each show their own message and fail. An empty name
// passes before a compiler is asked for.
bool UserPropertiesIlskDialogModel::ValidateAndApply()
{
    if (className.IsEmpty())
        return true;
    switch (ValidateClassname(className)) {
    case CLASSNAME_NONE_ERROR: return true;
    case 0: return true;  // no compiler to judge by
    case CLASSNAME_IDENTIFIER_ERROR:
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_VALID_IDENTIFIER_ERROR=Class names must be valid identifiers. Please enter a class name that "
            "contains only alphanumeric characters or supported symbols.",
            0, false);
        return false;
    default:
        SketchUtilities::DisplayMessageBox("$$$/CDD/IDS_CLASS_NOTFOUND_TEXT=A definition for this class could not be "
                                           "found in the classpath. Please input an existing class name.",
                                           0, false);
        return false;
    }
}

void UserPropertiesIlskDialogModel::SaveResults()
{
    if (!symbol)
        return;
    symbol->GetUserProps().Set(&parameters);
    // An untouched movie is not transferred, and the linked preview then keeps its data.
    if (livePreviewChanged) {
        symbol->m_livePreviewMovie.TransferData(livePreview, false);
        // The linked live preview is made again from the new movie.
        symbol->m_linkedLivePreviewMovie.ClearSwfData();
    }
    if (customUIChanged)
        symbol->m_customUIMovie.TransferData(customUI, false);
    symbol->m_parametersLocked = parametersLocked ? 1 : 0;
    // The page itself stands in when the symbol has no library item. Without either this is null,
    // hence the test before the date is set.
    CLibraryItem* libraryItem = symbol->GetLibraryItem() ? symbol->GetLibraryItem() : m_page;
    // The symbol already had a custom icon and no new file was chosen: its ID is set to itself,
    // the icon is not reset and no icon message goes out.
    if (iconCode == kCustomIconCode && customIconPath.IsEmpty()) {
        symbol->SetCustomIconID(symbol->GetCustomIconID());
    } else {
        if (iconCode == kCustomIconCode) {
            symbol->ResetIcon();
            symbol->SetCustomIconPath(customIconPath);
            // On success the ID becomes 36, one past the built-in icons 0 to 35. On failure symbol
            // and model both fall back to built-in icon 0, and a warning goes to the trace.
            if (symbol->UpdateCustomIcon()) {
                symbol->SetCustomIconID(kBuiltInIconCount);
            } else {
                symbol->ResetIcon();
                iconCode = kFirstIconCode;
                customIconPath = CString();
                kestoprocore::trace::TraceHost::Get().AppendLine(
                    Localized("$$$/IDS_WARNING_ICON_IMPORT_FAILED=The PNG file used for the custom icon failed to "
                              "import.")
                        .Str(),
                    true);
                symbol->SetCustomIconID(0);
            }
        } else {
            symbol->ResetIcon();
            symbol->SetCustomIconID(iconCode - kFirstIconCode);
        }
        kestopro::messaging::GetUserPropertiesCustomIconModifiedMessageBroadcaster().BroadcastMessage({libraryItem});
    }
    symbol->SetVisibleAsComponent(displayInPanel);
    symbol->SetComponentToolTip(tooltip);
    kestopro::messaging::GetClearErrorPanelMessageBroadcaster().BroadcastMessage({});
    // The class name precedes the reload, as in ReloadUserProps. The edited parameters were
    // written at the top, so the reload starts from them.
    symbol->SetActionScriptClass(className);
    symbol->ReloadUserProps(true);
    if (libraryItem)
        libraryItem->SetModDateForLibrary(CTime::GetCurrentTime());
    // A frame of 0 or less leaves the symbol's edit frame as it was.
    if (editFrame > 0)
        symbol->SetEditFrame(editFrame);
    symbol->SetMinPlayerVersionName(CString());
    symbol->SetMinPlayerVersion(requirePlayerVersion ? playerVersion : 0);
    // No undo step, but the document is to be saved (and asked about).
    if (m_page) {
        m_page->SetModified(true);
        if (CSketchDoc* document = m_page->GetSketchDoc())
            document->SetModifiedFlag(true);
    }
}

} // namespace tarvel::model
