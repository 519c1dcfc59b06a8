/*
 * Fills one inspector section with the parameters of the selected component, either as a
 * two-column tree of names and value controls or as the component's own interface movie in the
 * tree's place. RefreshTree turns the model's parameter list into rows, a row gets its control
 * when it first becomes visible, and UpdateRow carries values from the list to the control. Edits
 * run the other way: a control's handler catches up with the instance, then Write changes the
 * list, pushes it to the instance and reloads it. Both directions depend on m_rowIds staying index
 * for index with the model's parameters.
 */
#include "TarvelPanels/PIComponentParameters.h"

#include <algorithm>
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "Components/PropertyInstance.h"
#include "Components/ComponentDefinition.h"
#include "Components/SmartClipMovie.h"
#include "CallFunctionArgs/CallFunctionParser.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/swfviewer/PlayerPreview.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "FontManagement/FontManager.h"
#include "ObjectStore/PicSwf.h"
#include "ColorManagement/manager/SwatchProvider.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchView/SketchView.h"
#include "Dialogs/SelectSkinView.h"
#include "Publish/PubSwfProperties.h"
#include "TarvelDialogs/CollectionManagerDialog.h"
#include "TarvelDialogs/ContentPathDialog.h"
#include "TarvelDialogs/ListManagerDialog.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "revozodod/Errors.h"
#include "revozodod/NumberText.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using nubraui::controls::RectF;
using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::controls::UI_View;
using nubraui::controls::UI_ViewP;

namespace {

constexpr float kRowHeight = 18;
constexpr float kToolTipWidth = 400;

CString Loaded(const char* key) { return CString(LoadLocalizedText(key)); }

// A number in decimal ("%i").
CString Decimal(int value) { return CString(revozodod::utility::UTF8to16(std::to_string(value))); }

// Text read as an integer (0 for text that is no number).
int32_t TextAsInteger(const CString& text)
{
    double value = 0;
    if (!revozodod::utility::StringToNumber(text.Str(), value, revozodod::utility::kAllowBlanks) ||
        !std::isfinite(value))
        return 0;
    // Cuts toward zero and clamps before the cast, because converting a double outside the range
    // of int32_t is undefined. A parsed 3.9 gives 3, -3.9 gives -3, and 3000000000 gives
    // 2147483647.
    value = std::trunc(value);
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Two upper-case hex digits of the low eight bits, with a leading zero kept: 5 gives "05" and 255
// gives "FF". The fixed width lets three of them in a row be read back as one colour.
CString Hex2(unsigned value)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text{digits[(value >> 4) & 15], digits[value & 15]};
    return CString(text);
}

// The video kinds that the numeric SetPropertyValue leaves untouched, since a formatted number is
// no value for them.
bool IsVideoType(ValueInfo::ValueType type)
{
    return type == ValueInfo::kValueTypeVideoCuePoints || type == ValueInfo::kValueTypeVideoSkin ||
           type == ValueInfo::kValueTypeVideoContentPath || type == ValueInfo::kValueTypeVideoPreview;
}

// The control that sent a change as the type its handler takes; any other
// control is the caller's mistake and raises.
template <class T> T& ExpectedControl(UI_View* control)
{
    // A null control raises too, because dynamic_cast of a null pointer gives null. Handlers can
    // therefore use the returned reference without a test of their own.
    auto* typed = dynamic_cast<T*>(control);
    if (!typed)
        throw revozodod::Exception(
            revozodod::utility::UTF16to8(LoadLocalizedText("$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.")));
    return *typed;
}

// The texts keep their index order, so entry i of a popup filled from them stands for list index
// i.
std::vector<CString> AllValueTexts(const ValueInfo& value)
{
    std::vector<CString> texts;
    for (int i = 0; i < value.GetCount(); ++i)
        texts.push_back(value.GetValue(i));
    return texts;
}

} // namespace

bool component::PropertyType::UnitsToPostfixString(UIUnitsType units, CString& text)
{
    // The text is cleared before the range test, so a unit outside the range leaves it empty along
    // with the false result. The cast below relies on both unit enums having the same numbers
    // within this range.
    text = CString();
    if (units < kUIUnitsNone || units > kUIUnitsPercent)
        return false;
    ::tarvel::UnitsToPostfixString(static_cast<FilterSectionUnitsType>(units), text);
    return true;
}

// ---------------------------------------------------------------------------
// The tree

ComponentParameters_MultiColumnTree::~ComponentParameters_MultiColumnTree() = default;

// Needs a row with a record and a section that is still attached; the value column is refused
// because its cell holds a control, not text to edit.
bool ComponentParameters_MultiColumnTree::IsCellEditable(UI_MultiColumnTreeRow* row, uint32_t column)
{
    // The names of a locked component's parameters are the definition's.
    return column == 0 && row && m_section && m_section->RecordOf(row) && !m_section->ParametersLocked();
}

std::u16string ComponentParameters_MultiColumnTree::GetCellString(UI_MultiColumnTreeRow* row, uint32_t)
{
    // The column is not looked at: a row answers its parameter's name whichever column is asked
    // for, since the value is shown by the control in the cell. A row without a record gives an
    // empty text.
    const component::PropertyRow* record = m_section ? m_section->RecordOf(row) : nullptr;
    return record ? record->name.Str() : std::u16string();
}

bool ComponentParameters_MultiColumnTree::SetCellString(UI_MultiColumnTreeRow* row, uint32_t,
                                                        const std::u16string& text)
{
    // True comes back even where RenameRow drops the text, as with locked parameters, so the cell
    // editor closes either way. The name then shown is the one in the row's record.
    if (m_section)
        m_section->RenameRow(row, text);
    return true;
}

bool ComponentParameters_MultiColumnTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node,
                                                          const nubraui::ui::MouseEvent& mouse)
{
    // A press a value control takes is the control's: its row is not
    // renamed (the name editor would take the keys typed into the control).
    const bool onControl = mouse.GetAction() == nubraui::ui::MouseEvent::kPress && ControlCellAt(mouse.GetPosition());
    // onControl has to be worked out before this call, since handling the press may change what
    // lies under the pointer. The base class's answer is returned unchanged, whether or not a
    // rename starts afterwards.
    const bool handled = FilterEditor_MultiColumnTree::UI_DoMouseEvent(node, mouse);
    // A single click elsewhere on a row starts renaming it.
    UI_MultiColumnTreeRow* row = nullptr;
    uint32_t column = 0;
    // The second press of a double click has a click count of 2 and so does not open the name
    // editor again. FindCellAt fills row and column, and a position outside the cells ends the
    // test there.
    if (m_section && !onControl && mouse.GetAction() == nubraui::ui::MouseEvent::kPress && mouse.IsButton(1) &&
        mouse.GetClickCount() == 1 && FindCellAt(mouse.GetPosition(), row, column) && row)
        m_section->OnRowClicked(row);
    return handled;
}

// Painting also brings the buttons into line with the selection; EnableButtons touches a button
// just when its state differs, so this costs little per cell. Names are drawn from the record, and
// the value column is left to the base class.
void ComponentParameters_MultiColumnTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row,
                                                   uint32_t column, const RectF& rect)
{
    if (m_section)
        m_section->EnableButtons();
    if (column == 0 && m_section) {
        if (const component::PropertyRow* record = m_section->RecordOf(&row)) {
            DrawCellString(drawbot, rect, record->name.Str());
            return;
        }
    }
    FilterEditor_MultiColumnTree::DrawCell(drawbot, row, column, rect);
}

// ---------------------------------------------------------------------------
// The controller

PIComponentParametersController::TraceFunction& PIComponentParametersController::Trace()
{
    // One function shared by every controller, handed out by reference so that a caller can
    // install its own. While it is set, RefreshTree sends its warning there and not to the trace
    // host.
    static TraceFunction trace;
    return trace;
}

PIComponentParametersController::PIComponentParametersController(PIComponentParametersSection* section)
    : PISectionController(section, 0), m_section(section)
{
}

PIComponentParametersController::~PIComponentParametersController() = default;

void PIComponentParametersController::ConnectControls()
{
    // A button whose node was not found is null and is skipped, so this must run after
    // InitControls. The callbacks hold a bare pointer to the controller, which has to outlive the
    // notifications.
    auto bind = [](const std::shared_ptr<UI_PictureButton_Kesto>& button, std::function<void()> action) {
        if (button)
            button->NotifyWhenChanged([action = std::move(action)](UI_ControlChangedMessage*) { action(); });
    };
    bind(m_section->addButton, [this] { OnButtonPlus(); });
    bind(m_section->removeButton, [this] { OnButtonRemove(); });
    bind(m_section->moveUpButton, [this] { OnButtonMoveUp(); });
    bind(m_section->moveDownButton, [this] { OnButtonMoveDown(); });
}

// The order matters. RefreshTree may keep the rows when the target is unchanged, so the values are
// written into the controls separately, and ShowHideItems then decides whether the tree or the
// movie is seen.
void PIComponentParametersController::UpdateInspector()
{
    RefreshTree(false);
    m_section->UpdateAllPropertyRows();
    m_section->ShowHideItems(false);
}

void PIComponentParametersController::SetActivated(bool on)
{
    // A new activation rebuilds the rows for whatever is selected then,
    // and loads the interface movie again.
    if (!on && m_model)
        m_model->lastRefreshedTarget = nullptr;
    m_section->ForgetLoadedMovie();
    // The section listens just while it is active, so a change of user properties does not reload
    // the movie or the model of a section that is not in use. Deactivation gives up the player as
    // well.
    auto& changes = kestopro::messaging::GetUserPropertiesModifiedMessageBroadcaster();
    if (on) {
        ListenTo(changes);
    } else {
        StopListeningTo(changes);
        m_section->ReleasePlayer();
    }
}

void PIComponentParametersController::ListenToMessage(const kestopro::messaging::UserPropertiesModifiedMessage&)
{
    // With the loaded movie forgotten, ShowHideItems takes its loading branch, where it would
    // otherwise pass new values to the movie already running. The tree's rows are not rebuilt
    // here.
    m_section->ForgetLoadedMovie();
    m_section->ShowHideItems(false);
    if (m_model)
        m_model->UpdateModel();
}

// Rebuilds the rows and m_rowIds from the model's parameters. Without force an unchanged target
// returns early, and the test compares nothing but the pointer, so a caller that changed the
// names, the count or the order for the same target must pass true.
void PIComponentParametersController::RefreshTree(bool force)
{
    if (!m_model)
        return;
    CPicObj* target = m_model->GetTarget();
    if (!force && target == m_model->lastRefreshedTarget)
        return;
    m_model->lastRefreshedTarget = target;
    // Row ids are positions in the section's row list and start again at 1 after ClearAll.
    // m_rowIds has to be emptied with them, or an old id would name a new row.
    m_section->ClearAll();
    m_rowIds.clear();
    bool warn = false;
    CUserProps& values = m_model->parameters;
    for (int i = 0; i < values.GetCount(); ++i) {
        const NameValueInfo& parameter = values[i];
        const ValueInfo& value = parameter.m_value;
        UIValueType control = kUIValueNone;
        CString text;
        CString tooltip;
        int32_t number = 0;
        std::vector<CString> list;
        const std::vector<CString>* listValues = nullptr;
        switch (value.m_valueType) {
        // Both kinds carry a list of entries and the chosen index. A list is picked in the row
        // itself through a popup, an array gets a button that opens the list dialog. The number
        // handed to the row is the index, not the entry's text.
        case ValueInfo::kValueTypeList:
        case ValueInfo::kValueTypeArray:
            control = value.m_valueType == ValueInfo::kValueTypeList ? kUIValuePopup : kUIValueComponentValueInfo;
            text = Decimal(value.m_listIndex);
            number = value.m_listIndex;
            list = AllValueTexts(value);
            listValues = &list;
            break;
        case ValueInfo::kValueTypeObject:
        // The composed text serves as the tooltip too, because an object or a collection can be
        // longer than the value column shows.
        case ValueInfo::kValueTypeCollection:
            control = kUIValueComponentValueInfo;
            text = value.ToString();
            tooltip = text;
            number = value.m_listIndex;
            list = AllValueTexts(value);
            listValues = &list;
            break;
        case ValueInfo::kValueTypeVideoCuePoints:
        case ValueInfo::kValueTypeVideoSkin:
        case ValueInfo::kValueTypeVideoPreview:
            control = kUIValueComponentValueInfo;
            break;
        case ValueInfo::kValueTypeWebServiceURL:
        case ValueInfo::kValueTypeWebServiceOperation:
            // The parameter gets no row, but its slot in m_rowIds must be filled or later rows
            // would point one parameter too early. Parameters a, a web service URL and b give the
            // ids 1, -1 and 2, so row 2 still finds b at index 2.
            m_rowIds.push_back(-1);
            warn = true;
            continue;
        case ValueInfo::kValueTypeFontName:
            control = kUIValuePopupCombo;
            // One blank entry stands in for the fonts until the menu opens and
            // PreSetValuesForPopup fills it. The stored font name is put into the control by
            // UpdateRow.
            list.push_back(CString());
            listValues = &list;
            break;
        default:
            // The switch runs on int so that -1 can be a case as well; such a value is edited as
            // plain text, like a default or a string.
            switch (static_cast<int>(value.m_valueType)) {
            case -1:
            case ValueInfo::kValueTypeDefault:
            case ValueInfo::kValueTypeString:
                control = kUIValueString;
                break;
            case ValueInfo::kValueTypeNumber:
                control = kUIValueNumber;
                break;
            case ValueInfo::kValueTypeBoolean:
                control = kUIValueBool;
                break;
            case ValueInfo::kValueTypeColor:
                control = kUIValueRGBA;
                break;
            case ValueInfo::kValueTypeVideoContentPath:
                control = kUIValueComponentValueInfo;
                break;
            default:
                // A type with no control still gets a row with its name.
                // CreateControlsForPropertyRow answers false for it and the value cell stays
                // empty.
                control = kUIValueNone;
                break;
            }
            text = value.GetValue();
            number = TextAsInteger(text);
            break;
        }
        // Parent 0 puts the row at the top level. The id comes back from the section and is stored
        // at the same index as the parameter.
        m_rowIds.push_back(m_section->AddProperty(0, parameter.m_name, control, kUIUnitsNone, tooltip, true, text,
                                                  number, listValues));
    }
    if (auto* tree = m_section->GetTree()) {
        tree->ResizeValueColumnToFit(tree->GetFrame());
        tree->ForceLayoutTree(nullptr);
        // The height is -1 when there are no parameters, and the section then keeps the height it
        // had.
        const int height = m_section->GetDynamicHeight();
        if (height > 0)
            m_section->ResizeToHeight(height);
    }
    // Looks at the definition just when no row has asked for the warning already, so a refresh
    // prints it once at most. A compiled clip counts when its definition was made for ActionScript
    // 2 or lower.
    if (!warn && target && target->IsPicSwf()) {
        const CPropertyInstance& instance = target->GetCPicSwfPtr()->GetPropertyInstance();
        warn = instance.m_definition && instance.m_definition->GetActionScriptVersion() <= 2;
    }
    if (warn) {
        const std::u16string line(Loaded("$$$/IDS_WARNING_DEPRECATED_COMPONENT=The selected component requires "
                                         "ActionScript 2.0, which is not supported in this version of Kesto "
                                         "Professional.")
                                      .Str());
        if (Trace())
            Trace()(line);
        else
            kestoprocore::trace::TraceHost::Get().AppendLine(line, true);
    }
}

int PIComponentParametersController::IndexOfRow(int64_t id) const
{
    // A negative id must be refused before the search: m_rowIds holds -1 for parameters without a
    // row, and std::find would answer the first of those.
    if (!m_model || id < 0)
        return -1;
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), id);
    if (it == m_rowIds.end())
        return -1;
    const int index = static_cast<int>(it - m_rowIds.begin());
    // The parameter list can be shorter than m_rowIds between a reload and the next RefreshTree,
    // so the index is checked against the list before it is used.
    return index < m_model->parameters.GetCount() ? index : -1;
}

NameValueInfo* PIComponentParametersController::ParameterOfRow(int64_t id) const
{
    // The pointer leads into the model's own list. Write reloads that list, so look the parameter
    // up again after a write and do not keep the pointer across it.
    const int index = IndexOfRow(id);
    return index < 0 ? nullptr : &m_model->parameters[index];
}

int PIComponentParametersController::GetCurrentSelectedIndex() const
{
    auto* tree = m_section->GetTree();
    if (!tree || !tree->IsSingleRowSelected())
        return -1;
    const component::PropertyRow* record = m_section->RecordOf(tree->GetSelectedRows().front());
    if (!record)
        return -1;
    // The answer is an index into the parameters, not the row's place in the tree. With the ids 1,
    // -1 and 2, selecting the second visible row gives 2, because the parameter without a row is
    // counted.
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), record->rowId);
    return it == m_rowIds.end() ? -1 : static_cast<int>(it - m_rowIds.begin());
}

bool PIComponentParametersController::GetPropertyValue(int64_t id, double& out) const
{
    const NameValueInfo* parameter = ParameterOfRow(id);
    if (!parameter)
        return false;
    // False means that the row has no parameter. Text that is no number still answers true, with
    // 0, so the field shows 0 and does not keep an earlier value.
    double value = 0;
    if (revozodod::utility::StringToNumber(parameter->m_value.GetValue().Str(), value,
                                           revozodod::utility::kAllowLocaleSeparator))
        out = value;
    else
        out = 0;
    return true;
}

bool PIComponentParametersController::GetPropertyValue(int64_t id, CString& out) const
{
    const NameValueInfo* parameter = ParameterOfRow(id);
    if (!parameter)
        return false;
    // These kinds are more than one plain text, so ToString composes what is shown; the others
    // hand out their stored text as it is.
    switch (parameter->m_value.m_valueType) {
    case ValueInfo::kValueTypeObject:
    case ValueInfo::kValueTypeCollection:
    case ValueInfo::kValueTypeVideoCuePoints:
    case ValueInfo::kValueTypeVideoSkin:
    case ValueInfo::kValueTypeVideoPreview:
        out = parameter->m_value.ToString();
        break;
    default:
        out = parameter->m_value.GetValue();
        break;
    }
    return true;
}

bool PIComponentParametersController::GetPropertyValue(int64_t id, int& out) const
{
    const NameValueInfo* parameter = ParameterOfRow(id);
    if (!parameter)
        return false;
    // For a list the popup needs the chosen position, while other kinds are read as a number from
    // their text and give 0 when they hold none.
    out = parameter->m_value.m_valueType == ValueInfo::kValueTypeList ? parameter->m_value.m_listIndex
                                                                      : TextAsInteger(parameter->m_value.GetValue());
    return true;
}

bool PIComponentParametersController::GetPropertyValue(int64_t id, bool& out) const
{
    const NameValueInfo* parameter = ParameterOfRow(id);
    if (!parameter)
        return false;
    out = parameter->m_value.GetBoolean();
    return true;
}

bool PIComponentParametersController::GetPropertyValue(int64_t id, uint8_t& red, uint8_t& green, uint8_t& blue,
                                                       uint8_t& alpha) const
{
    const NameValueInfo* parameter = ParameterOfRow(id);
    if (!parameter)
        return false;
    // Text without a leading '#' shows as opaque black and the call still succeeds. Alpha is fixed
    // at 255, since it is not read from the stored text.
    red = green = blue = 0;
    alpha = 255;
    const std::u16string text = parameter->m_value.GetValue().Str();
    if (!text.empty() && text[0] == u'#') {
        unsigned long rgb = 0;
        // Reads up to eight hex digits and stops at the first other character; eight digits just
        // fill 32 bits. "#FF8000" gives 0xFF8000, so red 255, green 128 and blue 0. With eight
        // digits the first pair lies above bit 23 and is masked away below.
        for (size_t i = 1; i < text.size() && i <= 8; ++i) {
            const char16_t c = text[i];
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
            if (digit < 0)
                break;
            rgb = rgb * 16 + static_cast<unsigned long>(digit);
        }
        red = static_cast<uint8_t>((rgb >> 16) & 0xFF);
        green = static_cast<uint8_t>((rgb >> 8) & 0xFF);
        blue = static_cast<uint8_t>(rgb & 0xFF);
    }
    return true;
}

// The one path by which the SetPropertyValue overloads reach the document. It runs the change on
// the row's parameter inside a transaction of the given edit type. False means no model or page, a
// row without a parameter, or a CException, after which the transaction is aborted.
template <class Change> bool PIComponentParametersController::Write(int64_t id, int editType, bool saveUndo,
                                                                    Change change)
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return false;
    bool written = false;
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(editType));
    try {
        // The lookup happens inside the transaction, so a row without a parameter ends an empty
        // transaction and answers false.
        if (NameValueInfo* parameter = ParameterOfRow(id)) {
            // The undo state has to be taken before UpdateObjProperties below, while the object
            // still has its old parameters. Callers that pass false for saveUndo can take it
            // beforehand through PreSetPropertyValue.
            if (saveUndo) {
                if (CPicObj* target = m_model->GetTarget()) {
                    if (target->IsPicSymbol())
                        target->GetCPicSymbolPtr()->SaveUndo();
                    else if (target->IsPicSwf())
                        target->GetCPicSwfPtr()->SaveUndo();
                }
            }
            change(*parameter);
            // First push, then read back: UpdateModel on its own would replace the change with the
            // instance's old values. After the reload the parameter pointer must not be used any
            // more.
            m_model->UpdateObjProperties();
            m_model->UpdateModel();
            written = true;
        }
        block.EndTransaction();
    } catch (CException* e) {
        // A CException thrown as a pointer and one thrown as an object are handled alike. The
        // transaction is aborted and then still ended, and the failure goes no further than the
        // false result.
        block.AbortTransaction(e);
        block.EndTransaction();
        written = false;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        block.EndTransaction();
        written = false;
    }
    return written;
}

bool PIComponentParametersController::SetPropertyValue(int64_t id, double number)
{
    // What the number means depends on the parameter's type: an index for a list, zero or non-zero
    // for a boolean, and a number to be formatted as text for most others.
    return Write(id, kEditUndefined, false, [number](NameValueInfo& parameter) {
        ValueInfo& value = parameter.m_value;
        switch (value.m_valueType) {
        case ValueInfo::kValueTypeList:
            // An infinite or NaN number leaves the chosen index as it was; others are cut and
            // clamped before the cast. So 2.0 from a popup becomes index 2, the third entry.
            if (std::isfinite(number))
                value.m_listIndex = static_cast<int32_t>(std::clamp(std::trunc(number), -2147483648.0, 2147483647.0));
            break;
        case ValueInfo::kValueTypeBoolean:
            value.SetBoolean(number != 0 ? 1 : 0);
            break;
        case ValueInfo::kValueTypeNumber:
            value.SetValue(CString(revozodod::utility::NumberToString(number, 1, 5, 5, 31)));
            break;
        // Nothing is stored for these types, yet Write still pushes and reloads the list and
        // answers true.
        case ValueInfo::kValueTypeCollectionItem:
        case ValueInfo::kValueTypeCategory:
        case ValueInfo::kValueTypeClass:
            break;
        default:
            if (!IsVideoType(value.m_valueType))
                value.SetValue(CString(revozodod::utility::NumberToString(number, 1, 2, 0, 31)));
            break;
        }
    });
}

bool PIComponentParametersController::SetPropertyValue(int64_t id, const CString& text)
{
    // The text can be captured by reference because Write runs the change before it returns.
    return Write(id, kEditSetInstanceProperty, false, [&text](NameValueInfo& parameter) {
        parameter.m_value.SetValue(text);
    });
}

bool PIComponentParametersController::SetPropertyValue(int64_t id, const ValueInfo& value)
{
    // Replaces the whole value, with its type and list entries, where the text overload sets just
    // the text. A caller must therefore pass a complete value, usually a changed copy of the old
    // one.
    return Write(id, kEditSetInstanceProperty, false, [&value](NameValueInfo& parameter) {
        parameter.m_value = value;
    });
}

bool PIComponentParametersController::SetPropertyValue(int64_t id, uint8_t red, uint8_t green, uint8_t blue)
{
    // Red 255, green 128 and blue 0 are stored as "#FF8000", the form the colour GetPropertyValue
    // reads back. No alpha is written. This overload also asks Write to save the undo state
    // itself.
    return Write(id, kEditSetInstanceProperty, true, [=](NameValueInfo& parameter) {
        CString text(u"#");
        text += Hex2(red);
        text += Hex2(green);
        text += Hex2(blue);
        parameter.m_value.SetValue(text);
    });
}

namespace {

// Runs a change of the instance's parameters as one "Instance Property" step
// (with no page it runs unrecorded).
template <class Change> void AsOneStep(PIComponentModel* model, Change change)
{
    // Write opens its own transaction within this one, so a handler can group the saved undo state
    // and several writes into a single step. A CException ends here and the caller is not told, so
    // code after the call must not assume that the change took place.
    CSketchView* view = model && model->GetManager() ? model->GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page) {
        change();
        return;
    }
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit,
                           TransactionDescriptor(PIComponentParametersController::kEditSetInstanceProperty));
    try {
        change();
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
        block.EndTransaction();
    } catch (CException& e) {
        block.AbortTransaction(&e);
        block.EndTransaction();
    }
}

} // namespace

// Saves the object's state ahead of a write, so it has to be called before the matching
// SetPropertyValue. The row id is not used, since the undo state belongs to the whole object.
// Without a page or a target it does nothing.
void PIComponentParametersController::PreSetPropertyValue(int64_t)
{
    CSketchView* view = m_model && m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    CPicObj* target = m_model ? m_model->GetTarget() : nullptr;
    if (!page || !target)
        return;
    AsOneStep(m_model, [&] {
        if (target->IsPicSymbol())
            target->GetCPicSymbolPtr()->SaveUndo();
        else if (target->IsPicSwf())
            target->GetCPicSwfPtr()->SaveUndo();
    });
}

void PIComponentParametersController::PreSetValuesForPopup(component::PropertyRow* row, nubraui::controls::UI_Popup& popup)
{
    const NameValueInfo* parameter = row ? ParameterOfRow(row->rowId) : nullptr;
    if (!parameter || parameter->m_value.m_valueType != ValueInfo::kValueTypeFontName)
        return;
    // Rows of other types have returned by now and keep their entries. The font menu is emptied
    // before the document and the font manager are tested, so without either of them it opens
    // empty.
    popup.RemoveAllItems();
    CSketchDoc* document = m_model->GetManager() ? m_model->GetDocument() : nullptr;
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!document || !fonts)
        return;
    // The device fonts, the document's shared fonts and the installed
    // families; the stored font stays the chosen entry.
    fontpopups::PopulatePIPopup(*fonts, document, popup, true);
    // This comes after the filling because the earlier entries, and the choice with them, were
    // removed above.
    utils::SetStringValue(popup, parameter->m_value.GetValue());
}


QXError PIComponentParametersController::QXA_CallFunctionCallback(const char16_t* name,
                                                                  std::vector<CQXAFunctionArg*>& arguments)
{
    // Takes just the call "updateProperties" with one argument that is an array; other calls are
    // answered with kQXFailed. Once the call has this form the answer is kQXNoError, even when
    // nothing is written.
    if (!name || std::u16string(name) != std::u16string(u"updateProperties") || arguments.size() != 1 || !arguments[0] ||
        arguments[0]->m_kind != CQXAFunctionArg::kArray)
        return kQXFailed;
    if (!m_model)
        return kQXNoError;
    // The movie's values are laid over the instance's current ones, so the model is brought up to
    // date first. Otherwise a change made elsewhere in the meantime would be written back to its
    // old value.
    CatchUpWithInstance();
    const CQXAFunctionArg* answer = arguments[0];
    // The answer is tried out on a copy. If the copy still equals the model, no step is opened, so
    // a movie that reports unchanged values leaves no entry in the history.
    CUserProps changed(m_model->parameters);
    changed.Set(answer);
    if (changed.IsEqual(m_model->parameters, 0))
        return kQXNoError;
    CSketchView* view = m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    // Without this test AsOneStep would run the change unrecorded, since it does so when there is
    // no page.
    if (!view || !view->GetPage())
        return kQXNoError;
    AsOneStep(m_model, [&] {
        m_model->parameters.Set(answer);
        m_model->UpdateObjProperties();
        m_model->UpdateModel();
    });
    return kQXNoError;
}

// Reloads the model if the instance's parameters have changed since, and tells whether the rows on
// screen still fit: true when the count and the names, place by place, are the same. A changed
// value alone gives true; the names a, b turned into b, a give false, because the row ids would
// then reach the wrong parameters.
bool PIComponentParametersController::CatchUpWithInstance()
{
    if (!m_model)
        return false;
    CPropertyInstance* instance = PIComponentModel::PropertyInstanceOf(m_model->GetTarget());
    if (!instance || instance->m_instanceProps.IsEqual(m_model->parameters, 0))
        return true;
    // A full copy, because UpdateModel replaces the list that has to be compared afterwards.
    const CUserProps shown(m_model->parameters);
    m_model->UpdateModel();
    if (shown.GetCount() != m_model->parameters.GetCount())
        return false;
    for (int i = 0; i < shown.GetCount(); ++i)
        if (shown[i].m_name != m_model->parameters[i].m_name)
            return false;
    return true;
}

bool PIComponentParametersController::InStepWithInstance()
{
    if (!m_model)
        return false;
    // Differs from calling CatchUpWithInstance directly in that the tree is rebuilt on a mismatch.
    // That makes it fit for the buttons, which do not hold on to a row record across the call.
    if (CatchUpWithInstance())
        return true;
    // The instance's parameters changed under the panel: show them, and
    // leave the button's action for the rows the user now sees.
    RefreshTree(true);
    return false;
}

void PIComponentParametersController::ApplyAndRebuild()
{
    // The model must exist, which the button handlers have made sure of through
    // InStepWithInstance. The refresh is forced because the target is the same and an ordinary one
    // would return early, leaving ids that no longer match the list.
    m_model->UpdateObjProperties();
    m_model->UpdateModel();
    RefreshTree(true);
}

void PIComponentParametersController::OnButtonPlus()
{
    if (!InStepWithInstance())
        return;
    CString name = Loaded("$$$/private/IDS_NAME1=varName");
    const CString value = Loaded("$$$/private/IDS_VALUE1=defaultValue");
    auto* tree = m_section->GetTree();
    // With one named row selected, the new name is derived from that name by TryAddOne. If that
    // gives nothing, the localized default name stays.
    if (tree && tree->IsSingleRowSelected())
        if (const component::PropertyRow* record = m_section->RecordOf(tree->GetSelectedRows().front()))
            if (!record->name.IsEmpty()) {
                const std::u16string next = TryAddOne(record->name.Str());
                if (!next.empty())
                    name = CString(next);
            }
    NameValueInfo parameter;
    parameter.m_name = name;
    parameter.m_value.SetType(ValueInfo::kValueTypeDefault);
    parameter.m_value.SetValue(value);
    // The new parameter goes right after the selected one, or to the end with no single selection:
    // selected index 1 of 4 inserts at 2. The selection must be read before ApplyAndRebuild, which
    // removes the selected row.
    const int selected = GetCurrentSelectedIndex();
    m_model->parameters.Insert(selected >= 0 ? selected + 1 : m_model->parameters.GetCount(), &parameter);
    ApplyAndRebuild();
}

void PIComponentParametersController::OnButtonRemove()
{
    if (!InStepWithInstance())
        return;
    // No single selected row gives -1. The upper test covers a row id whose place lies beyond the
    // parameters the model now holds.
    const int selected = GetCurrentSelectedIndex();
    if (selected < 0 || selected >= m_model->parameters.GetCount())
        return;
    m_model->parameters.Delete(selected);
    ApplyAndRebuild();
}

void PIComponentParametersController::MoveSelected(int from, int to)
{
    // Both numbers are indexes into the parameters, and the callers have checked them against its
    // count. The list is changed before the rebuild so that the new rows come out in the new
    // order.
    m_model->parameters.Move(from, to);
    ApplyAndRebuild();
    if (to < 0 || static_cast<size_t>(to) >= m_rowIds.size())
        return;
    auto* tree = m_section->GetTree();
    // The rebuild has numbered the rows anew, so the moved parameter is found through its new
    // index; the id it had before may now belong to its neighbour. Selecting it again lets
    // repeated clicks carry the same parameter further.
    auto* row = m_section->GetTreeRow(m_rowIds[static_cast<size_t>(to)]);
    if (!tree || !row)
        return;
    tree->SelectRow(row, true, true);
    tree->RevealRow(row);
    // The inspector scrolls too, so that the moved row stays in sight.
    PropertyInspector* inspector = m_section->GetInspector();
    if (!inspector)
        return;
    // The cell's rectangle is in the tree's coordinates (below its header).
    RectF cell = row->GetCellRect(0);
    const RectF viewed = tree->GetViewedContentRectF();
    const RectF origin = tree->GetRootFrame();
    // Turns the cell's place in the tree's content into a place in the root's coordinates. A cell
    // at y 200 in a tree whose frame starts at y 60 and whose view is scrolled to y 150 ends at
    // 200 + 60 - 150 = 110.
    cell.x += origin.x - viewed.x;
    cell.y += origin.y - viewed.y;
    inspector->ScrollRectIntoView(m_section, cell);
}

void PIComponentParametersController::OnButtonMoveUp()
{
    if (!InStepWithInstance())
        return;
    const int i = GetCurrentSelectedIndex();
    // The first parameter, and -1 for no single selection, both fail the lower test, so the target
    // index cannot fall below 0.
    if (i >= 1 && i < m_model->parameters.GetCount())
        MoveSelected(i, i - 1);
}

void PIComponentParametersController::OnButtonMoveDown()
{
    if (!InStepWithInstance())
        return;
    const int i = GetCurrentSelectedIndex();
    // The next index must exist in the row ids as well as in the parameters, since MoveSelected
    // uses it for both. Widening i to size_t comes after the test that it is not negative.
    if (i >= 0 && static_cast<size_t>(i) + 1 < m_rowIds.size() && i + 1 < m_model->parameters.GetCount())
        MoveSelected(i, i + 1);
}

// ---------------------------------------------------------------------------
// The section

PIComponentParametersSection::~PIComponentParametersSection()
{
    // The player goes first because its call handler holds a bare pointer to the controller, which
    // is destroyed last. The tree is detached before the rows are cleared, so its overrides no
    // longer ask this section for records.
    ReleasePlayer();
    if (m_tree)
        m_tree->DetachSection();
    ClearAll();
    m_controller.reset();
}

bool PIComponentParametersSection::SectionSupportsSelectionType(int type)
{
    // Besides the selection type, the section needs exactly one selected object that has a
    // property instance, because the model edits a single target.
    if (type != kSelectionTypeCompiledClip && type != kSelectionTypeComponent)
        return false;
    PIManager* manager = GetInspector() ? GetInspector()->GetManager() : nullptr;
    if (!manager)
        return false;
    const auto& objects = manager->GetSelection().objects;
    return objects.size() == 1 && PIComponentModel::PropertyInstanceOf(objects.front());
}

void PIComponentParametersSection::InitControls(nubraui::ui::UI_NodeBuilder&, nubraui::ui::UI_ControlIdMap& controls)
{
    treeSubview = tarvel::GetNodeForID(controls, "UI_Tree_Subview");
    buttonSubview = tarvel::GetNodeForID(controls, "UI_Button_Subview");
    errorText = std::dynamic_pointer_cast<nubraui::controls::UI_StaticText>(tarvel::GetNodeForID(controls, "UI_COMPONENT_ERROR"));
    auto button = [&](const char* id, const char* picture) {
        auto b = std::dynamic_pointer_cast<UI_PictureButton_Kesto>(tarvel::GetNodeForID(controls, id));
        // A missing node, or one of another class, leaves the button null. The code that uses
        // these members tests for that, so a layout without one of the buttons still works.
        if (b)
            b->SetPictureButtonImage(picture, kestopro::kIconSm);
        return b;
    };
    addButton = button("UI_Component_Add", "Add");
    removeButton = button("UI_Component_Remove", "Remove");
    moveUpButton = button("UI_Component_Move_Up", "Up");
    moveDownButton = button("UI_Component_Move_Down", "Down");
    if (addButton)
        addButton->SetToolTip(std::u16string(Loaded("$$$/IDS_COMPONENT_ADD_PARAM=Add Parameter").Str()), kToolTipWidth);
    if (removeButton)
        removeButton->SetToolTip(std::u16string(Loaded("$$$/IDS_COMPONENT_REMOVE_PARAM=Remove Parameter").Str()),
                                 kToolTipWidth);
    if (moveUpButton)
        moveUpButton->SetToolTip(std::u16string(Loaded("$$$/IDS_COMPONENT_MOVE_UP=Move Up").Str()), kToolTipWidth);
    if (moveDownButton)
        moveDownButton->SetToolTip(std::u16string(Loaded("$$$/IDS_COMPONENT_MOVE_DOWN=Move Down").Str()),
                                   kToolTipWidth);
    // Must follow the lookup of treeSubview above, which becomes the tree's parent and gives it
    // its size.
    SetupPITree();
    if (errorText)
        errorText->SetVisible(false);
}

void PIComponentParametersSection::SetupPITree()
{
    m_tree = std::make_shared<ComponentParameters_MultiColumnTree>(this);
    m_tree->focusMode = true;
    // Adds columns just until there are two, so a tree that already starts with some does not get
    // extra ones.
    while (m_tree->GetNumberOfColumns() < 2)
        m_tree->AddColumn(100);
    m_tree->SetColumnWidth(0, 140);
    m_tree->SetColumnWidth(1, 100);
    if (auto* header = m_tree->CreateHeaderRow()) {
        // The two members hold the header's own columns while the titles are set. Afterwards they
        // are put to 0 and 1, the indexes by which the rest of the section addresses names and
        // values.
        m_nameColumn = header->GetColumnAt(0);
        m_valueColumn = header->GetColumnAt(1);
        header->SetColumnTitle(m_nameColumn,
                               std::u16string(Loaded("$$$/IDS_KEYFRAME_EDITOR_PROPERTY_COLUMN_NAME=Property").Str()));
        header->SetColumnTitle(m_valueColumn,
                               std::u16string(Loaded("$$$/IDS_KEYFRAME_EDITOR_VALUE_COLUMN_NAME=Value").Str()));
        m_nameColumn = 0;
        m_valueColumn = 1;
    }
    // Value controls are made from this callback and not in AddProperty, so a row that has not
    // come into view costs no control.
    m_tree->SetRowVisibilityChangedCallback([this](UI_MultiColumnTreeRow* row, bool shown) {
        OnRowVisibilityChanged(row, shown);
    });
    m_tree->SetSelectionChangedCallback([this] { EnableButtons(); });
    m_tree->SetWantsKeyboardFocus(true);
    if (treeSubview) {
        const RectF frame = treeSubview->GetFrame();
        m_tree->SetFrame({0, 0, frame.width, frame.height});
        m_tree->SetVisible(true);
        treeSubview->AppendChild(m_tree);
    } else {
        // Without the subview the tree has a size but no parent here; the rows and their records
        // can still be kept.
        m_tree->SetFrame({0, 0, 240, 100});
    }
}

void PIComponentParametersSection::UI_SizeChanged()
{
    PISection::UI_SizeChanged();
    // The tree and the button strip take the section's width, 8 in from
    // either edge.
    const float width = GetFrame().width;
    // The width test keeps the subview from getting a zero or negative width. A section 300 wide
    // gives the tree 284.
    if (treeSubview && width > 16) {
        RectF frame = treeSubview->GetFrame();
        if (frame.width != width - 16) {
            frame.width = width - 16;
            treeSubview->SetFrame(frame);
            // ShowHideItems sets the subview's frame from m_treeRect, so the new width must be
            // stored there too or the next call would bring back the old one.
            m_treeRect.width = frame.width;
            if (m_tree)
                m_tree->SetFrame({0, 0, frame.width, frame.height});
        }
    }
    if (m_tree) {
        // The column has to be resized first, because FitValueControlsToColumn takes its widths
        // from it.
        m_tree->ResizeValueColumnToFit(m_tree->GetFrame());
        FitValueControlsToColumn();
    }
}

// Needs the tree to exist, which its caller has tested. Check boxes and colour swatches are passed
// over, as they were placed with a fixed size.
void PIComponentParametersSection::FitValueControlsToColumn()
{
    // Controls made while the panel was laid out at another width follow
    // the value column, so that their right end (a button's picture) stays
    // in view; the check box and the swatch keep their own size.
    const float columnWidth = m_tree->GetColumnWidth(1);
    for (const TreeRowP& row : m_rows) {
        const UI_ViewP cell = row ? row->GetCellView(1) : nullptr;
        if (!cell)
            continue;
        for (const auto& child : cell->GetChildren()) {
            auto* control = dynamic_cast<UI_View*>(child.get());
            if (!control || dynamic_cast<UI_Checkbox_Kesto*>(control) || dynamic_cast<KestoColorSwatchButton*>(control))
                continue;
            auto* button = dynamic_cast<KestoTextPictureButton*>(control);
            // The same minimum widths as at creation: 80 for buttons and popups, 90 for fields and
            // texts. A column of 120 gives 110 to both; a column of 60 gives 80 and 90, which
            // reach past its edge.
            const float minWidth = button || dynamic_cast<UI_Popup_Kesto*>(control) ? 80 : 90;
            RectF frame = control->GetFrame();
            const float width = std::max(columnWidth - 10, minWidth);
            if (frame.width == width)
                continue;
            frame.width = width;
            // The picture button is resized through its own method, which also places its text and
            // picture within the new frame.
            if (button)
                button->UI_SetLocalRectF(frame);
            else
                control->SetFrame(frame);
        }
    }
}

int64_t PIComponentParametersSection::AddProperty(int64_t parent, const CString& name, UIValueType type,
                                                  UIUnitsType units, const CString& tooltip, bool editable,
                                                  const CString& valueText, int32_t number,
                                                  const std::vector<CString>* listValues)
{
    // The id handed out is the row's position in m_rows plus 1, so the first row is 1 and 0 stays
    // free to mean no parent. A parent id outside the present rows puts the row at the top level.
    auto row = std::make_shared<nubraui::controls::FilterEditor_MultiColumnTreeRow>();
    TreeRow* parentRow = parent >= 1 && static_cast<size_t>(parent) <= m_rows.size()
                             ? m_rows[static_cast<size_t>(parent - 1)].get()
                             : nullptr;
    auto record = std::make_unique<component::PropertyRow>();
    record->name = name;
    record->valueText = valueText;
    record->initialNumber = number;
    record->editable = editable;
    if (listValues)
        record->listValues = *listValues;
    record->type.value.type = type;
    record->type.value.units = units;
    record->type.tooltip = tooltip;
    CString postfix;
    if (component::PropertyType::UnitsToPostfixString(units, postfix) && !postfix.IsEmpty())
        record->type.postfix = postfix;
    row->SetCellText(0, name.Str());
    // Records are keyed by the bare row pointer, which stays valid because m_rows holds the row
    // for as long as its record exists.
    m_records[row.get()] = std::move(record);
    m_rows.push_back(row);
    const int64_t id = static_cast<int64_t>(m_rows.size());
    // The record must be complete and have its id before the row joins the tree below: the tree
    // may report the row visible at once, and that callback looks up the record and fetches the
    // value by this id.
    m_records[row.get()]->rowId = id;
    if (m_tree) {
        if (parentRow)
            parentRow->AppendChildRow(row);
        else
            m_tree->AppendRow(row);
    }
    return id;
}

void PIComponentParametersSection::ClearAll()
{
    if (m_tree) {
        // Takes the controls out of their cells before the rows leave the tree. A row that has no
        // cell view yet answers null here and is skipped.
        for (const TreeRowP& row : m_rows)
            if (UI_ViewP cell = row->PeekCellView(1))
                while (!cell->GetChildren().empty())
                    cell->RemoveChild(cell->GetChildren().back().get());
        m_tree->RemoveAllRows();
    }
    // The records go before m_rows, whose shared pointers keep the rows alive until then. After
    // this, row ids handed out earlier no longer mean anything.
    m_records.clear();
    m_rows.clear();
}

component::PropertyRow* PIComponentParametersSection::RecordOf(const TreeRow* row) const
{
    // Null for a row this section did not make or has already cleared, and callers use that as the
    // test whether a row is theirs.
    const auto it = m_records.find(row);
    return it == m_records.end() ? nullptr : it->second.get();
}

PIComponentParametersSection::TreeRow* PIComponentParametersSection::GetTreeRow(int64_t id) const
{
    // Ids start at 1, so 0 and the -1 of a parameter without a row both give null.
    return id >= 1 && static_cast<size_t>(id) <= m_rows.size() ? m_rows[static_cast<size_t>(id - 1)].get() : nullptr;
}

component::PropertyRow* PIComponentParametersSection::GetPropertyRow(UI_View* control) const
{
    UI_View* cell = control ? control->GetParentView() : nullptr;
    if (!cell)
        return nullptr;
    // A control's parent is the value cell it was placed in, so the row is the one whose cell is
    // that parent. A control already taken out of its cell has no row, and its handler then does
    // nothing.
    for (const TreeRowP& row : m_rows)
        if (row->PeekCellView(1).get() == cell)
            return RecordOf(row.get());
    return nullptr;
}

component::PropertyRow* PIComponentParametersSection::GetPropertyRowByName(const CString& name) const
{
    // Names need not be unique, and this walks the records by row key, not in parameter order;
    // among equal names, which one is found is therefore not fixed.
    for (const auto& [row, record] : m_records)
        if (record->name.Str() == name.Str())
            return record.get();
    return nullptr;
}

UI_View* PIComponentParametersSection::GetValueControl(const TreeRow* row) const
{
    if (!row)
        return nullptr;
    // A cell holds one control at most, since CreateControlsForPropertyRow adds none where a child
    // exists, so the first child is the value control.
    UI_ViewP cell = row->PeekCellView(1);
    return cell && !cell->GetChildren().empty() ? cell->GetChildren().front().get() : nullptr;
}

void PIComponentParametersSection::OnRowVisibilityChanged(TreeRow* row, bool shown)
{
    if (!shown || !m_tree || m_rows.empty())
        return;
    component::PropertyRow* record = RecordOf(row);
    if (!record)
        return;
    row->SetCellToolTip(0, record->name.Str(), kToolTipWidth);
    // True also comes back for a control made earlier, so a row scrolled into view again has its
    // value refreshed. A row of a type without a control stops here.
    if (CreateControlsForPropertyRow(row, record))
        UpdateRow(row, record);
}

bool PIComponentParametersSection::CreateControlsForPropertyRow(TreeRow* row, component::PropertyRow* record)
{
    UI_ViewP cell = row->GetCellView(1);
    // Keeps a second control from being laid over the first when the row is shown again.
    if (!cell->GetChildren().empty())
        return true;
    const float cellHeight = cell->GetFrame().height > 0 ? cell->GetFrame().height : kRowHeight;
    const float columnWidth = m_tree ? m_tree->GetColumnWidth(1) : 100;
    // Places a control 5 from the cell's left edge and centres it vertically: a height of 18 in a
    // cell of 22 gives y 2, and a control taller than the cell starts at 0. Unless fixed, the
    // width follows the column less 5 on both sides, with minWidth as the lower limit.
    auto place = [&](const UI_ViewP& control, float height, float minWidth, bool fixed) {
        const float width = fixed ? minWidth : std::max(columnWidth - 10, minWidth);
        control->SetFrame({5, std::max(0.0f, (cellHeight - height) / 2), width, height});
        control->SetToolTip(std::u16string(record->type.tooltip.Str()), kToolTipWidth);
        control->SetVisible(true);
        cell->AppendChild(control);
    };
    const NameValueInfo* parameter = m_controller ? m_controller->ParameterOfRow(record->rowId) : nullptr;
    switch (record->type.value.type) {
    case kUIValueNumber: {
        auto field = std::make_shared<UI_NumberEdit_Kesto>();
        field->SetDecimalPlaces(5);
        field->SetNumberFormatFlags(field->GetNumberFormatFlags() | UI_NumberEdit_Kesto::kNumberDropZeros);
        // The callback holds a bare pointer to its own control; a shared pointer would make the
        // control own itself and keep it from being freed. Writing waits for the commit, so typing
        // does not push and reload the parameters for each key.
        field->NotifyWhenChanged([this, f = field.get()](UI_ControlChangedMessage* m) {
            if (m && m->kind == nubraui::controls::kChangeCommitted)
                ValueNumberEditChanged(f);
        });
        place(field, 18, 90, false);
        break;
    }
    case kUIValueBool: {
        auto box = std::make_shared<UI_Checkbox_Kesto>();
        box->NotifyWhenChanged([this, b = box.get()](UI_ControlChangedMessage*) { ValueCheckboxChanged(b); });
        place(box, 14, 14, true);
        break;
    }
    case kUIValueRGBA: {
        auto swatch = std::make_shared<KestoColorSwatchButton>(0);
        // Solid colours without alpha: the parameter keeps red, green and blue.
        swatch->mCustomSwatchCount = KestoColorSwatchProvider::Instance().GetGradientCount();
        swatch->SetOptionFlags(KestoColorSwatchButton::kSwatchNoAlpha | KestoColorSwatchButton::kSwatchSolidsOnly);
        swatch->SetWantsKeyboardFocus(false);
        swatch->NotifyWhenChanged([this, s = swatch.get()](UI_ControlChangedMessage*) { ColorControlChanged(s); });
        place(swatch, 16, 16, true);
        break;
    }
    case kUIValuePopup:
    case kUIValuePopupCombo: {
        const bool combo = record->type.value.type == kUIValuePopupCombo;
        auto popup = std::make_shared<UI_Popup_Kesto>();
        if (combo) {
            popup->SetPopupType(1);
            // The combo's menu is filled as it opens.
            popup->SetReportsOpening(true);
        }
        // The entries go in by list index, because the popup's value is later stored as the
        // parameter's m_listIndex.
        for (const CString& item : record->listValues)
            popup->AddItem(item.Str());
        popup->NotifyWhenChanged([this, p = popup.get(), combo](UI_ControlChangedMessage* m) {
            if (!m)
                return;
            using namespace nubraui::controls;
            // To the handlers the menu about to open is kind 0, a final
            // choice (or a committed text) kind 2.
            const bool chosen = m->kind == kChangeSelection || m->kind == kChangeValue ||
                                (combo && m->kind == kChangeCommitted);
            if (combo && m->kind == kChangeOpening)
                ValuePopupComboChanged(p, 0);
            else if (combo && chosen)
                ValuePopupComboChanged(p, 2);
            else if (chosen)
                ValuePopupChanged(p, 2);
        });
        place(popup, 16, 80, false);
        break;
    }
    case kUIValueString: {
        auto field = std::make_shared<UI_TextEdit_Kesto>();
        field->NotifyWhenChanged([this, f = field.get()](UI_ControlChangedMessage* m) {
            if (m && m->kind == nubraui::controls::kChangeCommitted)
                ValueTextEditChanged(f);
        });
        place(field, 18, 90, false);
        break;
    }
    case kUIValueComponentValueInfo: {
        const ValueInfo::ValueType kind = parameter ? parameter->m_value.m_valueType : ValueInfo::kValueTypeDefault;
        // Cue points and the preview are shown as text with nothing to press. The other kinds
        // here, the video skin and the content path among them, get a button that opens their
        // dialog; so does a row whose parameter was not found.
        if (kind == ValueInfo::kValueTypeVideoCuePoints || kind == ValueInfo::kValueTypeVideoPreview) {
            auto text = std::make_shared<nubraui::controls::UI_StaticText>();
            text->SetWantsKeyboardFocus(false);
            place(text, 18, 90, false);
        } else {
            auto button = std::make_shared<KestoTextPictureButton>("editClass");
            button->NotifyWhenChanged(
                [this, b = button.get()](UI_ControlChangedMessage*) { ComponentValueInfoButtonChanged(b); });
            place(button, 18, 80, false);
            // Its text and picture take their places in the new frame.
            button->UI_SetLocalRectF(button->GetFrame());
        }
        break;
    }
    default:
        // The caller skips UpdateRow on false, so the value cell of such a row stays empty.
        return false;
    }
    return true;
}

void PIComponentParametersSection::UpdateAllPropertyRows()
{
    // Rows that have not been visible have no control and drop out in UpdateRow; they fetch their
    // value when they are first shown.
    for (const TreeRowP& row : m_rows)
        if (component::PropertyRow* record = RecordOf(row.get()))
            UpdateRow(row.get(), record);
}

void PIComponentParametersSection::UpdateRow(TreeRow* row, component::PropertyRow* record)
{
    UI_View* control = GetValueControl(row);
    if (!control || !m_controller || !record)
        return;
    // Works on a copy in two passes, first fetching the value and then showing it. If the fetch
    // fails, the record and the control both keep what they had.
    ComponentValueManager value = record->type.value;
    const int64_t id = record->rowId;
    bool fetched = false;
    switch (value.type) {
    case kUIValueNumber:
        fetched = m_controller->GetPropertyValue(id, value.value.d);
        break;
    case kUIValueBool:
        fetched = m_controller->GetPropertyValue(id, value.value.b);
        break;
    case kUIValueRGBA:
        fetched = m_controller->GetPropertyValue(id, value.value.rgba[0], value.value.rgba[1], value.value.rgba[2],
                                                 value.value.rgba[3]);
        break;
    case kUIValuePopup:
        fetched = m_controller->GetPropertyValue(id, value.value.index);
        break;
    case kUIValuePopupCombo:
    case kUIValueString:
        fetched = m_controller->GetPropertyValue(id, value.text);
        break;
    case kUIValueComponentValueInfo:
        if (const NameValueInfo* parameter = m_controller->ParameterOfRow(id)) {
            value.info = parameter->m_value;
            fetched = true;
        }
        break;
    default:
        break;
    }
    if (!fetched)
        return;
    record->type.value = value;
    switch (value.type) {
    case kUIValueNumber:
        if (auto* field = dynamic_cast<UI_NumberEdit_Kesto*>(control))
            PISectionController::SetNumberValue(*field, value.value.d);
        break;
    case kUIValueBool:
        if (auto* box = dynamic_cast<UI_Checkbox_Kesto*>(control))
            box->SetValue(value.value.b ? 1 : 0);
        break;
    case kUIValueRGBA:
        // Stored channels run from 0 to 255 and the swatch takes 0 to 1, so 255 becomes 1.0. The
        // alpha fetched is 255, which shows the colour opaque.
        if (auto* swatch = dynamic_cast<KestoColorSwatchButton*>(control))
            swatch->SetColor(nubraui::drawbot::ColorRGBA{value.value.rgba[0] / 255.0f, value.value.rgba[1] / 255.0f,
                                                         value.value.rgba[2] / 255.0f, value.value.rgba[3] / 255.0f});
        break;
    case kUIValuePopup:
        if (auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(control))
            popup->SetValue(value.value.index);
        break;
    case kUIValuePopupCombo:
        if (auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(control))
            popup->SetValueString(value.text.Str());
        break;
    case kUIValueString:
        // A field that already shows the text is left alone, so the refresh after a user's own
        // commit does not set the same text again.
        if (auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(control))
            if (field->GetText() != value.text.Str())
                field->SetText(value.text.Str());
        break;
    case kUIValueComponentValueInfo:
        try {
            if (auto* button = dynamic_cast<KestoTextPictureButton*>(control))
                button->SetText(value.info.ToString().Str());
            else if (auto* text = dynamic_cast<nubraui::controls::UI_StaticText*>(control))
                text->SetText(value.info.ToString().Str());
        } catch (...) {
            // The control keeps the text it had.
        }
        break;
    default:
        break;
    }
    control->Redraw();
}

void PIComponentParametersSection::EnableButtons()
{
    // The add button is not in the list, because a parameter can be added with nothing selected.
    // The state depends on the selection alone; a move past either end is stopped in the move
    // handlers.
    const bool selected = m_tree && !m_tree->GetSelectedRows().empty();
    for (UI_View* button : {static_cast<UI_View*>(removeButton.get()), static_cast<UI_View*>(moveUpButton.get()),
                            static_cast<UI_View*>(moveDownButton.get())})
        if (button && button->IsEnabled() != selected)
            button->SetEnabled(selected);
}

bool PIComponentParametersSection::ParametersLocked() const
{
    // Without a controller or a model the parameters count as unlocked; code that would change
    // them tests the model separately.
    const PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    return model && model->parametersLocked;
}

void PIComponentParametersSection::OnRowClicked(TreeRow* row)
{
    PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    if (!m_tree || !row || !model || model->parametersLocked)
        return;
    // The flag is true just for the length of the call that opens the name editor, and it is
    // cleared again even though the editor may stay open.
    m_tree->editing = true;
    m_tree->EditCellOfRow(row, 0);
    m_tree->editing = false;
}

// Answers true in every case, so the result does not tell whether the name was taken. If the
// instance's parameters no longer fit the rows, the text is dropped, because the row's id could
// then name another parameter.
bool PIComponentParametersSection::RenameRow(TreeRow* row, const std::u16string& text)
{
    component::PropertyRow* record = RecordOf(row);
    PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    if (!record || !model || model->parametersLocked || !m_controller->CatchUpWithInstance())
        return true;
    // Record and cell are updated by hand because the tree is not rebuilt: a rename keeps the
    // number and order of the parameters, so the row ids stay right.
    record->name = CString(text);
    if (row)
        row->SetCellText(0, text);
    NameValueInfo* parameter = m_controller->ParameterOfRow(record->rowId);
    // An unchanged name leaves the instance alone, so closing the editor without a change pushes
    // nothing.
    if (parameter && parameter->m_name.Str() != text) {
        parameter->m_name = CString(text);
        model->UpdateObjProperties();
        model->UpdateModel();
    }
    return true;
}

void PIComponentParametersSection::ValueCheckboxChanged(UI_View* control)
{
    auto* box = &ExpectedControl<nubraui::controls::UI_Checkbox>(control);
    component::PropertyRow* record = GetPropertyRow(control);
    if (!record || !m_controller)
        return;
    // The control is read before the model is caught up, so the user's choice is settled first.
    // CatchUpWithInstance does not rebuild the rows, and the record therefore stays valid for the
    // step below.
    const bool on = box->GetValue() != 0;
    if (!m_controller->CatchUpWithInstance())
        return;
    // The outer step joins the transaction that saves the undo state and the one that writes, so a
    // single undo takes back the click.
    AsOneStep(m_controller->GetComponentModel(), [&] {
        m_controller->PreSetPropertyValue(record->rowId);
        record->type.value.value.b = on;
        m_controller->SetPropertyValue(record->rowId, on ? 1.0 : 0.0);
    });
}

void PIComponentParametersSection::ValueNumberEditChanged(UI_View* control)
{
    auto* field = &ExpectedControl<nubraui::controls::UI_NumberEdit>(control);
    component::PropertyRow* record = GetPropertyRow(control);
    if (!record || !m_controller)
        return;
    const double number = field->GetNumber();
    if (!m_controller->CatchUpWithInstance())
        return;
    AsOneStep(m_controller->GetComponentModel(), [&] {
        m_controller->PreSetPropertyValue(record->rowId);
        record->type.value.value.d = number;
        // The numeric overload formats the number by the parameter's stored type. The field itself
        // does no rounding for storage.
        m_controller->SetPropertyValue(record->rowId, number);
    });
}

void PIComponentParametersSection::ValueTextEditChanged(UI_View* control)
{
    auto* field = &ExpectedControl<nubraui::controls::UI_TextEdit>(control);
    component::PropertyRow* record = GetPropertyRow(control);
    if (!record || !m_controller)
        return;
    const CString text(field->GetText());
    if (!m_controller->CatchUpWithInstance())
        return;
    record->type.value.text = text;
    // A single write needs no surrounding step, because Write opens a transaction of its own.
    m_controller->SetPropertyValue(record->rowId, record->type.value.text);
}

void PIComponentParametersSection::ValuePopupChanged(UI_View* control, int kind)
{
    auto* popup = &ExpectedControl<nubraui::controls::UI_Popup>(control);
    component::PropertyRow* record = GetPropertyRow(control);
    // Kind 2 is a final choice; other kinds change nothing.
    if (!record || !m_controller || kind != 2)
        return;
    const int index = static_cast<int>(popup->GetValue());
    if (!m_controller->CatchUpWithInstance())
        return;
    AsOneStep(m_controller->GetComponentModel(), [&] {
        m_controller->PreSetPropertyValue(record->rowId);
        record->type.value.value.index = index;
        // The index travels as a double through the numeric overload, whose list branch stores it:
        // the third entry arrives as 2.0 and is kept as m_listIndex 2.
        m_controller->SetPropertyValue(record->rowId, static_cast<double>(index));
    });
}

void PIComponentParametersSection::ValuePopupComboChanged(UI_View* control, int kind)
{
    auto* popup = &ExpectedControl<nubraui::controls::UI_Popup>(control);
    component::PropertyRow* record = GetPropertyRow(control);
    if (!record || !m_controller)
        return;
    if (kind == 0) {
        // Filling the menu writes no parameter, so there is neither a catch-up nor a step on this
        // path.
        m_controller->PreSetValuesForPopup(record, *popup);
        return;
    }
    if (kind != 2)
        return;
    std::u16string text = popup->GetValueString();
    const int index = static_cast<int>(popup->GetValue());
    // A typed or displayed text wins. If it is empty, the entry at the chosen index is used, and
    // the bounds test covers -1 for no choice. What is stored is the font's name, not its position
    // in the menu.
    if (text.empty() && index >= 0 && static_cast<size_t>(index) < popup->GetItems().size())
        text = popup->GetItems()[static_cast<size_t>(index)];
    if (!m_controller->CatchUpWithInstance())
        return;
    record->type.value.text = CString(text);
    m_controller->SetPropertyValue(record->rowId, record->type.value.text);
}

void PIComponentParametersSection::ColorControlChanged(UI_View* control)
{
    auto* swatch = &ExpectedControl<nubraui::controls::UI_ColorSwatchButton>(control);
    component::PropertyRow* record = GetPropertyRow(control);
    if (!record || !m_controller)
        return;
    const nubraui::drawbot::ColorRGBA color = swatch->GetColor();
    if (!m_controller->CatchUpWithInstance())
        return;
    // Cuts and then clamps: 0.5 gives 127, 1.2 gives 255 and -0.1 gives 0.
    auto byte = [](float f) { return static_cast<uint8_t>(std::clamp(static_cast<int>(f * 255), 0, 255)); };
    uint8_t* rgba = record->type.value.value.rgba;
    rgba[0] = byte(color.red);
    rgba[1] = byte(color.green);
    rgba[2] = byte(color.blue);
    rgba[3] = byte(color.alpha);
    AsOneStep(m_controller->GetComponentModel(), [&] {
        m_controller->PreSetPropertyValue(record->rowId);
        // The alpha stays in the row's record until the next refresh, and red, green and blue are
        // what gets stored.
        m_controller->SetPropertyValue(record->rowId, rgba[0], rgba[1], rgba[2]);
    });
}

void PIComponentParametersSection::ComponentValueInfoButtonChanged(UI_View* control)
{
    // Called just for its check, which raises for a control of another class; the reference it
    // returns is not needed.
    ExpectedControl<KestoTextPictureButton>(control);
    component::PropertyRow* record = GetPropertyRow(control);
    if (!record || !m_controller || !m_controller->CatchUpWithInstance())
        return;
    NameValueInfo* parameter = m_controller->ParameterOfRow(record->rowId);
    if (!parameter)
        return;
    const ValueInfo::ValueType kind = parameter->m_value.m_valueType;
    // Updates are held while a dialog is open, so the branches below must run on to ResumeUpdates
    // and not return early.
    m_controller->SuspendUpdates();
    m_controller->PreSetPropertyValue(record->rowId);
    if (kind == ValueInfo::kValueTypeVideoCuePoints || kind == ValueInfo::kValueTypeVideoPreview) {
        // Shown as text only: nothing to edit.
    } else if (kind == ValueInfo::kValueTypeVideoContentPath) {
        // The value passed is a reference into the model's list. The callee has to copy what it
        // needs before its first write, which reloads that list.
        VideoContentPathChanged(parameter->m_value, record);
    } else if (kind == ValueInfo::kValueTypeVideoSkin) {
        VideoSkinChanged(parameter->m_value, record);
    } else {
        // The dialog gets a copy of the value and fills a separate result, so a cancelled dialog
        // leaves the parameter as it was. An answer of 1 means accepted.
        const ValueInfo value = parameter->m_value;
        ValueInfo result;
        int answer;
        if (kind == ValueInfo::kValueTypeObject)
            answer = dialogs::DoListManagerDialog(value, result, true);
        else if (kind == ValueInfo::kValueTypeCollection)
            answer = dialogs::DoCollectionManagerDialog(value, result, false);
        else
            answer = dialogs::DoListManagerDialog(value, result, false);
        if (answer == 1) {
            record->type.value.info = result;
            m_controller->SetPropertyValue(record->rowId, result);
        }
    }
    m_controller->ResumeUpdates();
    // Every row is refreshed, not just this one, because a dialog can change other parameters too:
    // the content path also sets cue points and preview, and the skin its colour and alpha.
    UpdateAllPropertyRows();
    control->Redraw();
}

int PIComponentParametersSection::ParameterIndexNamed(const char16_t* name) const
{
    PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    if (!model)
        return -1;
    // The search stops at the shorter of the two lists, so the index found can be used in the
    // parameters and in the row ids alike. The comparison is exact, the first match wins, and -1
    // means there is none.
    const int rows = static_cast<int>(m_controller->GetRowIds().size());
    for (int i = 0; i < model->parameters.GetCount() && i < rows; ++i)
        if (model->parameters[i].m_name.Str() == name)
            return i;
    return -1;
}

void PIComponentParametersSection::VideoContentPathChanged(ValueInfo& value, component::PropertyRow* row)
{
    PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    CSketchView* view = model && model->GetManager() ? model->GetSketchView() : nullptr;
    if (!model || !row || !view || !view->GetPage())
        return;
    // The rows' ids stay; the values are looked up again after each write
    // (a write reloads them).
    const int64_t rowId = row->rowId;
    const CString current = value.GetValue();
    // The copy carries the type and the other parts of the value, so that writePath can replace
    // just the text. The reference itself is of no use after the first write.
    const ValueInfo before = value;
    const std::vector<int64_t>& ids = m_controller->GetRowIds();
    const int cueIndex = ParameterIndexNamed(u"cuePoints");
    const int64_t cueRow = cueIndex >= 0 ? ids[static_cast<size_t>(cueIndex)] : -1;
    const int previewIndex = ParameterIndexNamed(u"preview");

    ContentPathModel content;
    content.m_document = view->GetDocument();
    content.m_component = model->GetTarget();
    // The dialog starts from the stored path and, where the component has a "cuePoints" parameter,
    // from its present cue points, so that it can hand back edited ones.
    content.SetContentPath(current.Str().c_str());
    if (cueIndex >= 0)
        content.SetValue(model->parameters[cueIndex].m_value);
    const int answer = dialogs::DoContentPathDialog(&content);
    content.UnloadComponentDisplayObject();
    const CString path = content.GetContentPath();
    auto writePath = [&] {
        ValueInfo written = before;
        written.SetValue(path);
        m_controller->SetPropertyValue(rowId, written);
    };
    // Must be called just when cueIndex was found. The record is looked up again by id and may be
    // missing for a parameter that has no row.
    auto writeCues = [&](const ValueInfo& cues) {
        if (component::PropertyRow* record = RecordOf(GetTreeRow(cueRow)))
            record->type.value.info = cues;
        m_controller->SetPropertyValue(cueRow, cues);
    };
    if (answer == 1) {
        AsOneStep(model, [&] {
            ValueInfo cues;
            // The cue points are taken before writePath, whose write reloads the list. Starting
            // from the stored value keeps whatever the dialog does not set.
            if (cueIndex >= 0) {
                cues = model->parameters[cueIndex].m_value;
                content.GetValue(cues);
            }
            CString codec = content.m_audioCodecID;
            // The video counts as read when it has a size of at least 1 by 1, or when an audio
            // codec other than "undefined" is known, so 0 by 0 with a codec passes as well.
            // Otherwise the path is stored and cue points and preview stay as they were.
            const bool probed = (content.m_width >= 1 && content.m_height >= 1) ||
                                (!codec.IsEmpty() && codec.CompareNoCase(u"undefined") != 0);
            if (!probed) {
                writePath();
            } else {
                // A new video shows no preview frame of the old one.
                if (path != current && previewIndex >= 0)
                    model->parameters[previewIndex].m_value.SetValue(Loaded("$$$/IDS_SKIN_NONE=None"));
                // The preview was changed straight in the model's list, and this write is what
                // pushes it to the instance along with the path. Setting the preview afterwards
                // would leave it unwritten.
                writePath();
                if (cueIndex >= 0)
                    writeCues(cues);
            }
            content.ScaleComponent();
        });
        return;
    }
    // The dialog did not end with 1, but the new path is to be stored all the same. The old cue
    // points belonged to the old video, so an empty set of the same type takes their place.
    if (content.m_storePathOnFailure || !content.m_keepPreviousPath) {
        AsOneStep(model, [&] {
            writePath();
            if (cueIndex >= 0) {
                ValueInfo empty;
                empty.SetType(ValueInfo::kValueTypeVideoCuePoints);
                writeCues(empty);
            }
        });
        return;
    }
    // The previous path stays: a compiled clip on the live stage shows it
    // again.
    CPicObj* target = model->GetTarget();
    if (target && target->IsPicSwf())
        if (IStagePlayer* player = target->GetStagePlayer())
            target->UpdateSelf(player);
}

void PIComponentParametersSection::VideoSkinChanged(ValueInfo& value, component::PropertyRow* row)
{
    PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    CSketchView* view = model && model->GetManager() ? model->GetSketchView() : nullptr;
    CSketchDoc* document = view ? view->GetDocument() : nullptr;
    if (!model || !row || !view || !document)
        return;
    // The ActionScript version comes from the document's publish settings, not from the component,
    // and is passed on to the skin dialog.
    CPubSwfProperties publish;
    publish.Init(document);
    publish.Load();
    const int version = publish.actionScriptVersion;
    const int colorIndex = ParameterIndexNamed(u"skinBackgroundColor");
    const int alphaIndex = ParameterIndexNamed(u"skinBackgroundAlpha");
    SelectSkin skin;
    // A script 2 skin takes no background colour.
    if (version > 2) {
        if (colorIndex >= 0)
            skin.m_skinColor = model->parameters[colorIndex].m_value.GetValue();
        if (alphaIndex >= 0)
            skin.m_skinAlpha = model->parameters[alphaIndex].m_value.GetValue();
    }
    // The skin now stored is taken from entry 0 of the value and offered as the starting choice.
    // An answer other than 1 leaves everything as it was, since nothing has been written so far.
    skin.Init(value.GetValue(0), version);
    if (dialogs::DoSelectSkinIlskDialog(skin) != 1)
        return;
    // Colour and alpha go straight into the model's list without a write of their own, and either
    // may be missing from the component.
    if (skin.m_colorEnabled) {
        if (colorIndex >= 0)
            model->parameters[colorIndex].m_value.SetValue(skin.m_skinColor);
        if (alphaIndex >= 0)
            model->parameters[alphaIndex].m_value.SetValue(skin.m_skinAlpha);
    }
    // Copied before the write, because value refers into the list that the write reloads. The copy
    // gets both the skin's path and the path of its live preview.
    ValueInfo chosen = value;
    chosen.SetValue(skin.GetSkinPath());
    chosen.SetVideoSkinLivePreviewPath(skin.GetSkinLivePreviewPath());
    row->type.value.info = chosen;
    // The write applies every value, the colour and alpha too.
    m_controller->SetPropertyValue(row->rowId, chosen);
}

CSmartClipMovie* PIComponentParametersSection::InterfaceMovie() const
{
    // Null means that the tree is shown, as when a link of the chain is missing or the definition
    // names no movie file. The movie belongs to the definition, and its address is what
    // ShowHideItems compares to tell whether it is already loaded.
    PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    CPicObj* target = model ? model->GetTarget() : nullptr;
    CPropertyInstance* instance = target ? PIComponentModel::PropertyInstanceOf(target) : nullptr;
    CPropertySymbol* definition = instance ? instance->m_definition : nullptr;
    if (!definition || definition->m_customUIMovie.GetFileName().IsEmpty())
        return nullptr;
    return &definition->m_customUIMovie;
}

void PIComponentParametersSection::HostPlayer(bool shown)
{
    auto* host = GetInspector() ? dynamic_cast<nubraui::controls::UI_ControlHost*>(GetInspector()->GetPanel()) : nullptr;
    if (!host || !m_player || m_player->GetChildren().empty())
        return;
    // The player's widget is the preview's first child, and it is the panel that hosts it. Without
    // a panel host, a player or that child there is nothing to do.
    const UI_ViewP adapter = m_player->GetChildren().front();
    const auto& hosted = host->GetHostedControls();
    const bool isHosted = std::find(hosted.begin(), hosted.end(), adapter) != hosted.end();
    // Remembers where the player was last placed; UI_Draw compares against this to notice that it
    // has moved. A widget already hosted is just told to follow.
    m_hostedAt = m_player->GetRootFrame();
    if (shown && !isHosted)
        host->SetHostedControls({adapter});
    else if (!shown && isHosted)
        host->SetHostedControls({});
    else if (shown)
        host->HostedControlsMoved();
}

void PIComponentParametersSection::ReleasePlayer()
{
    if (!m_player)
        return;
    // The widget goes first, then the player with its view: a view left
    // without its widget would lie over the whole panel.
    HostPlayer(false);
    // The handler holds a bare pointer to the controller, so it is removed before the player is
    // given up; something else might still hold the instance.
    if (auto* instance = m_player->GetPlayerInstance())
        instance->SetCallFunctionHandler({});
    if (UI_View* parent = m_player->GetParentView())
        parent->RemoveChild(m_player.get());
    m_player.reset();
    // With no loaded movie remembered, the next ShowHideItems loads the movie into a new player
    // and does not reuse the one just released.
    m_loadedMovie = nullptr;
}

void PIComponentParametersSection::DoSetOpened(bool open)
{
    PISection::DoSetOpened(open);
    // A closed section keeps no player. Opening it again loads the movie anew, as ReleasePlayer
    // has forgotten it; a section that shows the tree needs nothing here.
    if (!open)
        ReleasePlayer();
    else if (m_controller && InterfaceMovie())
        ShowHideItems(false);
}

void PIComponentParametersSection::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    PISection::UI_Draw(drawbot);
    // The panel scrolled or laid its sections out anew: the movie's widget
    // follows its place.
    if (m_player && m_player->IsVisible()) {
        // The host is called just when the frame has changed. HostPlayer stores the new frame, so
        // the next draw finds no difference and leaves the widget alone.
        const RectF now = m_player->GetRootFrame();
        if (now.x != m_hostedAt.x || now.y != m_hostedAt.y || now.width != m_hostedAt.width ||
            now.height != m_hostedAt.height)
            HostPlayer(true);
    }
}

bool PIComponentParametersSection::LoadInterfaceMovie(CSmartClipMovie& movie)
{
    // A player left from another movie is used again. False from this method means that no movie
    // is running, and the caller then releases the player.
    if (!m_player) {
        m_player = std::make_shared<PlayerPreview>();
        m_player->SetVisible(false);
        // Beside the tree, below the section's header.
        if (treeSubview && treeSubview->GetParentView())
            treeSubview->GetParentView()->AppendChild(m_player);
        else
            AppendChild(m_player);
    }
    // The movie's view goes over the widget the panel makes for the player.
    m_player->SetFrame({m_treeRect.x, 0, m_treeRect.width, m_treeRect.y + m_treeRect.height});
    m_player->SetVisible(true);
    HostPlayer(true);
    PlayerInstance* instance = m_player->GetPlayerInstance();
    if (!instance)
        return false;
    // The section's player lets its movie run the application's scripts,
    // but only a movie file of the application's configuration: the bytes a
    // component carries come with documents and packages from anywhere.
    instance->SetAllowHVExecute(false);
    // The movie's own bytes, else its file; only a movie reaches the player.
    if (const unsigned char* bytes = movie.GetSwfData()) {
        const unsigned length = movie.GetSwfLength();
        // Bytes without a movie's signature or above the size limit fail the load outright; the
        // file is not tried in their place.
        if (!HasSwfSignature(bytes, length) || length > kMaxComponentMovieBytes)
            return false;
        std::vector<unsigned char> copy(bytes, bytes + length);
        return m_player->LoadFileFromMemory(copy.data(), static_cast<int>(copy.size()));
    }
    const CString path = movie.GetFullPath();
    std::vector<uint8_t> head;
    if (path.IsEmpty() || !ReadComponentFile(path, kMaxComponentMovieBytes, true, head))
        return false;
    // Has to be set before the load, so that it holds from the movie's first script on. The reset
    // to false above matters because a reused player could still carry the answer for an earlier
    // movie.
    instance->SetAllowHVExecute(kestopro::swfviewer::KestoPlayerInstance::IsConfigurationMovie(path.Str()));
    return m_player->LoadFileFromDisk(path.Str(), true);
}

void PIComponentParametersSection::ShowHideItems(bool)
{
    if (!treeSubview || !buttonSubview)
        return;
    PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    const bool locked = model && model->parametersLocked;
    // The layout's own rectangle is kept once, because the code below changes the subview's frame.
    // Taking the current frame each time would compute the new place from one already shifted.
    if (!m_treeRectSet) {
        m_treeRect = treeSubview->GetFrame();
        m_treeRectSet = true;
    }
    const RectF buttons = buttonSubview->GetFrame();
    if (CSmartClipMovie* movie = InterfaceMovie(); movie && model) {
        // The same movie is not loaded again: it is given the present values and loses its text
        // focus. Another movie, or a forgotten one, takes the loading branch.
        if (movie == m_loadedMovie && m_player) {
            m_player->SetVisible(true);
            if (auto* instance = m_player->GetPlayerInstance()) {
                model->parameters.GetViaExternalInterface(instance);
                instance->QXP_KillEdittextFocus();
            }
        } else {
            m_loadedMovie = movie;
            if (!LoadInterfaceMovie(*movie)) {
                // Forgetting the movie makes the next call try the load again. Until then the
                // section shows the error text alone and is resized to that text's lower edge.
                m_loadedMovie = nullptr;
                ReleasePlayer();
                if (errorText)
                    errorText->SetVisible(true);
                buttonSubview->SetVisible(false);
                treeSubview->SetVisible(false);
                if (errorText) {
                    const RectF text = errorText->GetFrame();
                    ResizeToHeight(static_cast<int>(text.y + text.height));
                }
                Redraw();
                return;
            }
            auto* instance = m_player->GetPlayerInstance();
            // The values are handed over before the handler is set below, so a call the movie
            // makes in between does not reach the controller.
            model->parameters.GetViaExternalInterface(instance);
            m_player->QXP_SetPlayerType(static_cast<QXPlayerType>(2));
            m_player->QXP_SetScaleMode(0);
            m_player->QXP_Play(false);
            // Only this movie's player reaches the controller.
            instance->SetCallFunctionHandler([controller = m_controller.get()](const char16_t* name,
                                                                               QXAFunctionArgList& arguments) {
                return controller->QXA_CallFunctionCallback(name, arguments);
            });
            if (errorText)
                errorText->SetVisible(false);
            m_player->SetVisible(true);
        }
        int32_t width = 0, height = 0;
        if (auto* instance = m_player->GetPlayerInstance())
            instance->QXP_GetMovieBounds(width, height);
        // A movie that reports no height gets the space of the tree and the area above it, and the
        // section then keeps its height.
        const float playerHeight = height > 0 ? static_cast<float>(height) : m_treeRect.y + m_treeRect.height;
        m_player->SetFrame({m_treeRect.x, 0, m_treeRect.width, playerHeight});
        if (height > 0)
            ResizeToHeight(height);
        // Called again because the frame was just changed to the movie's own height after the
        // first hosting.
        HostPlayer(true);
        buttonSubview->SetVisible(false);
        treeSubview->SetVisible(false);
        Redraw();
        return;
    }
    // From here on the tree is shown. A player left from an earlier selection is released, and the
    // error text of an earlier failed load is hidden.
    m_loadedMovie = nullptr;
    ReleasePlayer();
    if (errorText)
        errorText->SetVisible(false);
    RectF tree = m_treeRect;
    // The tree's lower edge stays fixed while its top moves. With a kept rectangle at y 30 and
    // height 100 the edge is 130; buttons at y 0 and 20 high put the tree at y 22 with height 108,
    // and locked parameters put it at y 0 with height 130.
    const float bottom = tree.y + tree.height;
    buttonSubview->SetVisible(!locked);
    treeSubview->SetVisible(true);
    if (!locked) {
        tree.y = buttons.y + buttons.height + 2;
        EnableButtons();
    } else {
        tree.y = 0;
    }
    tree.height = std::max(0.0f, bottom - tree.y);
    treeSubview->SetFrame(tree);
    if (m_tree)
        m_tree->SetFrame({0, 0, tree.width, tree.height});
    Redraw();
}

int PIComponentParametersSection::GetDynamicHeight() const
{
    PIComponentModel* model = m_controller ? m_controller->GetComponentModel() : nullptr;
    if (!model || model->parameters.GetCount() == 0)
        return -1;
    // Four parameters with rows 18 high and a button strip of 20 need 20 + 22 + 4 * 20 = 122, or
    // 102 when they are locked and the strip is hidden. Parameters without a row are counted as
    // well.
    const float base = buttonSubview && !model->parametersLocked ? buttonSubview->GetFrame().height + 22 : 22;
    return static_cast<int>(base + model->parameters.GetCount() * ((m_tree ? m_tree->GetRowHeight(nullptr) : kRowHeight) + 2));
}

} // namespace tarvel
