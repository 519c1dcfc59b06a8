/*
 * Shows variables in a two-column tree, loads their members when a row is opened, and sends edited
 * values to the debug manager. XML texts enter through the panel and pass to the controller, which
 * has the model build VariableItem objects and the tree build rows for them. The model owns the
 * items, and the tree maps rows to items and back with plain pointers. The two are therefore
 * cleared together, after the ids of open items have been saved. Those ids let a new list ask
 * again for the members of items that were open before.
 */
#include "Debugger/panels/VariablesPanel.h"

#include <algorithm>
#include <cstdlib>

#include "ASCompilerShared/ActionScriptScan.h"
#include "ASCompilerShared/AsScan.h"
#include "Debugger/panels/StackFrame.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Debugger/vrex/VrexText.h"
#include "Preferences/KSPreferences.h"
#include "Utility/TraceHost.h"
#include "Utility/XmlParsing.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

using nubraui::controls::UI_MultiColumnTreeRow;

namespace {

// Panels enter in their constructor and leave in their destructor; the vector owns none of them.
std::vector<VariablesPanel*>& LiveVariablesPanels()
{
    static std::vector<VariablesPanel*> panels;
    return panels;
}

constexpr const char16_t* kSection = u"Debugger";

// The display options: preference key, default, the service's bit, menu
// command and text, in the controller's order (qualified names, constants,
// statics, inaccessible members, hexadecimal).
struct DisplayOption {
    const char16_t* key;
    int fallback;
    int bit;
    unsigned command;
    const char* text;
};
// The index in this table is also the index in m_options and in the order array of
// PopulateFlyoutMenu, so entries cannot be moved here alone. The loops over it count to 5.
const DisplayOption kOptions[5] = {
    {u"Show Qualified Names", 1, 2, VariablesPanel::kShowQualified,
     "$$$/IDR_VAROPTIONS/ID_VAR_SHOWQUALIFIED=Show Qualified Names"},
    {u"Show Consts", 0, 4, VariablesPanel::kShowConstants,
     "$$$/IDR_VAROPTIONS/ID_VAR_SHOWCONSTANTS=Show Constants"},
    {u"Show Statics", 0, 8, VariablesPanel::kShowStatics, "$$$/IDR_VAROPTIONS/ID_VAR_SHOWSTATICS=Show Statics"},
    {u"Show Inaccessible Members", 1, 16, VariablesPanel::kShowInaccessible,
     "$$$/IDR_VAROPTIONS/ID_VAR_SHOWINACCESSIBLE=Show Inaccessible Member Variables"},
    {u"Show Hexadecimal", 0, 1, VariablesPanel::kShowHexadecimal,
     "$$$/IDR_VAROPTIONS/ID_VAR_SHOWHEXADECIMAL=Show Additional Hexadecimal Display"},
};

// Returns -1 for a command that is not a display option; callers test for it before they index.
int OptionIndex(unsigned command)
{
    for (int i = 0; i < 5; ++i)
        if (kOptions[i].command == command)
            return i;
    return -1;
}

// A decimal integer of the attribute ("" and no number: 0).
long long ReadInteger(const std::u16string& text)
{
    // Reading stops at the first character that is no digit, so "12ab" gives 12. A number too
    // large for long long is held at the type's limit.
    const std::string utf8 = CString(text).ToUtf8();
    return std::strtoll(utf8.c_str(), nullptr, 10);
}

// Reads both kinds of text. Plain "var" elements go to the parent given at the start, or to the
// top level when it is null. Inside an "exp" element they go to the top-level item whose index its
// "i" attribute gives: with i="2", they become children of Items()[2].
class DebuggerVariablesXMLHandler : public GenericXMLParseHandler {
public:
    DebuggerVariablesXMLHandler(VariablesModel& model, VariableItem* parent) : m_model(model), m_parent(parent) {}
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        if (name == u"exp") {
            for (const auto& [attribute, value] : attrs)
                if (attribute == u"i") {
                    const long long index = ReadInteger(value);
                    // The index comes from the text, so it is checked against the list before use.
                    // The sign is tested first because the cast would turn a negative number into
                    // a huge one.
                    if (index >= 0 && static_cast<std::size_t>(index) < m_model.Items().size())
                        m_parent = m_model.Items()[static_cast<std::size_t>(index)];
                }
            return;
        }
        if (name != u"var")
            return;
        // Ownership passes to the parent's children or to the model's list just below; both delete
        // their items later.
        auto* item = new VariableItem;
        // In ascending order of attribute name.
        for (const auto& [attribute, value] : attrs)
            item->SetAttribute(attribute, ConvertXMLEntities(value));
        if (m_parent)
            m_parent->AppendChild(item);
        else
            m_model.AppendTopLevel(item);
    }
    void EndElement(const std::u16string& name) override
    {
        if (name != u"exp")
            return;
        VariablesController* controller = m_model.GetController();
        // All the members of this item have been read by now, so its rows can be built in one go.
        if (m_parent && controller && controller->GetTree())
            controller->GetTree()->PopulateMembers(m_parent);
        // Cleared so that the next "exp" element does not inherit this parent.
        m_parent = nullptr;
    }

private:
    VariablesModel& m_model;
    VariableItem* m_parent;
};

void Parse(VariablesModel& model, const std::u16string& xml, VariableItem* parent)
{
    const std::string utf8 = CString(xml).ToUtf8();
    DebuggerVariablesXMLHandler handler(model, parent);
    xmlparser::ParseXMLBuffer(utf8.data(), utf8.size(), handler);
}

} // namespace

// ---- Items and the model ---------------------------------------------------------

VariableItem::~VariableItem()
{
    FreeChildren();
}

void VariableItem::FreeChildren()
{
    // Deleting a child runs its own destructor, which frees the level below, so the whole subtree
    // goes.
    for (VariableItem* child : children)
        delete child;
    children.clear();
}

// Takes ownership of the child. Setting childrenLoaded is what stops OnRowDisclosureChanged from
// requesting the members again when the row is next opened. The depth is derived from this item's,
// so this item must have its own depth first.
void VariableItem::AppendChild(VariableItem* child)
{
    childrenLoaded = true;
    children.push_back(child);
    child->parent = this;
    child->depth = depth + 1;
}

// The type decides how a value is checked and shown: 0 is a number, 1 is true or false and 2 is
// text kept in quotes. A member count above 0 makes the tree offer the row for opening before its
// members are known. Other attribute names are ignored.
void VariableItem::SetAttribute(const std::u16string& attribute, const std::u16string& text)
{
    if (attribute == u"l")
        name = text;
    else if (attribute == u"t")
        type = static_cast<int>(ReadInteger(text));
    else if (attribute == u"i")
        id = ReadInteger(text);
    else if (attribute == u"v")
        value = text;
    else if (attribute == u"e")
        editable = ReadInteger(text) != 0;
    else if (attribute == u"c")
        memberCount = static_cast<int>(ReadInteger(text));
}

// Lists the ids from the outermost ancestor down to this item: item 7 inside 4 inside 2 gives {2,
// 4, 7}. The walk goes upward, hence the insertion at the front, and it ends at an item whose id
// is -1.
std::vector<long long> VariableItem::IdPath() const
{
    std::vector<long long> path;
    for (const VariableItem* item = this; item && item->id != -1; item = item->parent)
        path.insert(path.begin(), item->id);
    return path;
}

// Adds to what is already there; a caller that wants a fresh list has to call Clear first.
void VariablesModel::LoadVariablesXML(const std::u16string& xml, VariableItem* parent)
{
    Parse(*this, xml, parent);
}

void VariablesModel::LoadExpandedVariablesXML(const std::u16string& xml)
{
    Parse(*this, xml, nullptr);
}

// Deletes the top-level items and, through their destructors, their members. The tree still maps
// rows to these pointers afterwards, so the callers follow up with ClearTree.
void VariablesModel::Clear()
{
    for (VariableItem* item : m_items)
        delete item;
    m_items.clear();
}

// ---- The tree ------------------------------------------------------------------------

void VariablesTree::InitTree()
{
    if (m_initialized)
        return;
    AddColumn(198.0f);
    AddColumn(300.0f);
    nubraui::controls::UI_MultiColumnTreeHeaderRow* header = CreateHeaderRow();
    // The column ids are kept because drawing and editing compare ids, not positions, to tell
    // names from values.
    m_nameColumn = header->GetColumnAt(0);
    m_valueColumn = header->GetColumnAt(1);
    header->SetColumnTitle(m_nameColumn, vrex::Localized("$$$/IDS_NAME=Name").Str());
    header->SetColumnTitle(m_valueColumn, vrex::Localized("$$$/IDS_VALUE=Value").Str());
    header->SetShown(true);
    SetWantsKeyboardFocus(true);
    m_initialized = true;
}

// The name column keeps its width and the value column takes the rest less 13, but at least 300.
// With a name width of 198, a tree 600 wide gives 389; one 400 wide would give 189 and gets 300.
// An empty rectangle falls back to the tree's own width.
void VariablesTree::AdjustColumnWidths(const nubraui::ui::RectF& rect)
{
    float width = rect.width;
    if (rect.width <= 0 || rect.height <= 0)
        width = UI_GetLocalRectF().width;
    if (!m_initialized)
        return;
    const float name = GetColumnWidth(0);
    SetColumnWidth(0, name);
    SetColumnWidth(1, std::max(300.0f, width - name - 2 - 11));
}

void VariablesTree::UI_SizeChanged()
{
    UI_MultiColumnTree_Kesto::UI_SizeChanged();
    AdjustColumnWidths(UI_GetLocalRectF());
}

// Forgetting the pending row matters as much as dropping the maps: a members text that arrives for
// the old list then finds no row and is ignored.
void VariablesTree::ClearTree()
{
    m_rowToItem.clear();
    m_itemToRow.clear();
    RemoveAllRows();
    m_pendingRow.reset();
}

// A null item makes a placeholder row, which gives its parent a child to disclose while the
// members are not loaded. It is entered only in the row map, so ItemOfRow returns null for it.
UI_MultiColumnTreeRow* VariablesTree::AppendItem(Row* parentRow, VariableItem* item)
{
    auto row = std::make_shared<UI_MultiColumnTreeRow>();
    if (parentRow) {
        parentRow->AppendChildRow(row);
        RowsChanged();
    } else {
        AppendRow(row);
    }
    m_rowToItem[row.get()] = item;
    if (item)
        m_itemToRow[item] = row;
    return row.get();
}

// Null has two meanings here: a row that is unknown, or a placeholder.
VariableItem* VariablesTree::ItemOfRow(const Row* row) const
{
    const auto found = m_rowToItem.find(row);
    return found == m_rowToItem.end() ? nullptr : found->second;
}

UI_MultiColumnTreeRow* VariablesTree::RowOfItem(const VariableItem* item) const
{
    const auto found = m_itemToRow.find(item);
    return found == m_itemToRow.end() ? nullptr : found->second.get();
}

// Builds rows for the top level only; members get theirs in PopulateMembers. It also collects the
// items to reopen, with ids and indices in step: for items 10, 20 and 30 with 10 and 30 saved, the
// ids are {10, 30} and the indices {0, 2}. SaveExpandedIDs empties both lists, so it has to run
// before.
void VariablesTree::PopulateTree()
{
    if (!m_model)
        return;
    const std::vector<VariableItem*>& items = m_model->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        VariableItem* item = items[i];
        Row* row = AppendItem(nullptr, item);
        if (item->memberCount > 0) {
            // The placeholder makes the row openable, and closing the row keeps the empty line out
            // of sight.
            AppendItem(row, nullptr);
            CloseRow(row);
        }
        if (m_savedOpenIds.count(item->id)) {
            m_reopenIds.push_back(item->id);
            m_reopenIndices.push_back(static_cast<int>(i));
        }
    }
    ComputeOpenedRowsList();
    LayoutRows();
}

// Replaces the child rows, the placeholder among them, with one row per loaded member. The count
// returned includes new placeholders: two members, one of which has members of its own, give 3.
int VariablesTree::PopulateMembers(VariableItem* item)
{
    int added = 0;
    Row* row = RowOfItem(item);
    if (row) {
        // A copy, because RemoveChildRow changes the row's own list during the loop. Its shared
        // pointers also keep each child alive until the loop is done.
        const std::vector<std::shared_ptr<Row>> old = row->GetChildRows();
        for (const std::shared_ptr<Row>& child : old) {
            // The item's entry goes first, since finding the item depends on the row's entry.
            if (VariableItem* gone = ItemOfRow(child.get()))
                m_itemToRow.erase(gone);
            m_rowToItem.erase(child.get());
            row->RemoveChildRow(child.get());
        }
        for (VariableItem* child : item->children) {
            Row* childRow = AppendItem(row, child);
            ++added;
            if (child->memberCount > 0) {
                AppendItem(childRow, nullptr);
                CloseRow(childRow);
                ++added;
            }
        }
        RowsChanged();
    }
    item->open = true;
    OpenRow(row);
    ComputeOpenedRowsList();
    LayoutRows();
    return added;
}

void VariablesTree::OnRowDisclosureChanged(Row* row, bool open)
{
    VariableItem* item = ItemOfRow(row);
    if (!item)
        return;
    // Members are requested only the first time a row is opened; after that the loaded children
    // are reused and just the open state is noted.
    if (open && item->memberCount >= 1 && !item->childrenLoaded) {
        // Set before the request so that the row is known whenever the answer comes: UpdateMembers
        // finds its item through it.
        m_pendingRow = row->shared_from_this();
        CVrexDebugManager::Instance()->RequestMembers(item->IdPath());
        item->open = true;
        return;
    }
    item->open = open;
}

// Three things must hold: the top stack frame is active, the row has no child rows, and the item
// is marked editable. A caller that already has the item passes it; null has it looked up from the
// row.
bool VariablesTree::IsItemEditable(Row* row, VariableItem* item) const
{
    if (!CVrexDebugManager::Instance()->TopStackFrameIsActive())
        return false;
    if (!row || row->HasChild())
        return false;
    if (!item)
        item = ItemOfRow(row);
    return item && item->editable;
}

// Judges the text by its first token, or by two for a negative number. needsQuotes is set for type
// 2 and tells the caller to store the value in quotes.
bool VariablesTree::IsValidValue(const VariableItem* item, const std::u16string& text, bool& needsQuotes)
{
    needsQuotes = false;
    if (!item)
        return false;
    CActionScriptScan scan;
    scan.PushStream(text.c_str());
    CActionScriptToken token;
    scan.GetToken(token);
    switch (item->type) {
    case 0:
        if (token.id == AsScan::kTokenNumber)
            return true;
        // The scanner gives the sign as a token of its own, so "-5" takes a second read to reach
        // the number.
        if (token.id != u'-')
            return false;
        scan.GetToken(token);
        return token.id == AsScan::kTokenNumber;
    case 1: {
        std::u16string word = token.text.Str();
        // Lowers ASCII letters before comparing, so "True" and "FALSE" are accepted too.
        for (char16_t& c : word)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        return word == u"true" || word == u"false";
    }
    case 2:
        needsQuotes = true;
        return token.id == AsScan::kTokenIdentifier || token.id == AsScan::kTokenString ||
               token.id == AsScan::kTokenNumber;
    default:
        return false;
    }
}

// Has to run while the old items still exist, so before the model is cleared. Only top-level items
// are remembered. The reopen lists are emptied here too, ready for PopulateTree to fill.
void VariablesTree::SaveExpandedIDs()
{
    m_savedOpenIds.clear();
    m_reopenIds.clear();
    m_reopenIndices.clear();
    if (!m_model)
        return;
    for (const VariableItem* item : m_model->Items())
        if (item->open)
            m_savedOpenIds[item->id] = 1;
}

// Compares the column id found at this position, so the answer depends on which column stands
// there and not on a fixed number. The range test comes before the lookup.
bool VariablesTree::IsValueColumnAt(uint32_t position) const
{
    const nubraui::controls::UI_MultiColumnTreeHeaderRow* header = GetHeaderRow();
    return header && position < GetNumberOfColumns() && header->GetColumnAt(position) == m_valueColumn;
}

void VariablesTree::NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF point, uint8_t, int)
{
    // The null item makes IsItemEditable look it up from the row, which also turns away
    // placeholders.
    if (!IsItemEditable(row, nullptr))
        return;
    const int32_t position = FindTextCellAt(row, point);
    if (position >= 0 && IsValueColumnAt(static_cast<uint32_t>(position)))
        EditCellOfRow(row, static_cast<uint32_t>(position));
}

// Gives the text for editing, without the quotes that enclose a type 2 value: a stored value of
// five characters, "abc" with its quotes, is edited as abc. SetCellString puts them back.
std::u16string VariablesTree::GetCellString(Row* row, uint32_t)
{
    const VariableItem* item = ItemOfRow(row);
    if (!GetHeaderRow() || !item)
        return {};
    std::u16string text = item->value;
    if (item->type == 2 && text.size() >= 2) {
        text.pop_back();
        text.erase(0, 1);
    }
    return text;
}

// Returns true on each path, including a rejected text, which beeps and leaves the old value in
// place.
bool VariablesTree::SetCellString(Row* row, uint32_t column, const std::u16string& text)
{
    VariableItem* item = ItemOfRow(row);
    if (!item || !IsValueColumnAt(column))
        return true;
    bool quotes = false;
    if (!IsValidValue(item, text, quotes)) {
        nubraui::ui::UI_Beep();
        return true;
    }
    // A variable is addressed by the path of its parent plus its own name: x inside item 4 inside
    // item 2 is sent as {2, 4} and "x". A top-level variable has an empty path.
    const std::vector<long long> path = item->parent ? item->parent->IdPath() : std::vector<long long>{};
    CVrexDebugManager::Instance()->SetVariableValue(path, CString(item->name), CString(text));
    // The manager was sent the text as typed. The local copy gets the quotes, so that it has the
    // form GetCellString expects, and the row shows it without waiting for an answer.
    item->value = quotes ? u"\"" + text + u"\"" : text;
    InvalidateRow(row);
    return true;
}

void VariablesTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                             const nubraui::ui::RectF& rect)
{
    VariableItem* item = ItemOfRow(&row);
    if (!item)
        return;
    const uint32_t id = GetHeaderRow() ? GetHeaderRow()->GetColumnAt(column) : 0;
    // A column that is neither of the two known ones shows the name. All three choices are
    // existing strings, so the reference copies nothing.
    const std::u16string& text = id == m_nameColumn ? item->name : id == m_valueColumn ? item->value : item->name;
    if (text.empty())
        return;
    // The normal style marks what can be edited. When the top stack frame is not active,
    // IsItemEditable is false throughout and the whole tree is drawn in the disabled style.
    if (IsItemEditable(&row, item))
        DrawCellString(drawbot, rect, text);
    else
        DrawDisabledCellString(drawbot, rect, text);
}

// ---- The controller -------------------------------------------------------------------

VariablesController::~VariablesController()
{
    // The tree is shared with the panel and can outlive this controller, so its pointers to the
    // controller and the model are taken back.
    if (m_tree)
        m_tree->SetController(nullptr, nullptr);
}

void VariablesController::ConnectControls(std::shared_ptr<VariablesTree> tree)
{
    // Created before the tree is bound, because the tree receives a plain pointer to it.
    m_model = std::make_unique<VariablesModel>(this);
    m_tree = std::move(tree);
    if (m_tree) {
        m_tree->InitTree();
        m_tree->SetController(this, m_model.get());
    }
    ReadOptions();
}

void VariablesController::ReadOptions()
{
    // Any stored number other than 0 turns the option on; a missing key gives the table's default.
    for (int i = 0; i < 5; ++i)
        m_options[i] = kestoprocore::KSPreferences::GetProfileInt(kSection, kOptions[i].key, kOptions[i].fallback) != 0;
}

int VariablesController::GetDisplayFlags()
{
    return VariablesDisplayFlags();
}

bool VariablesController::OptionOfCommand(unsigned id) const
{
    const int index = OptionIndex(id);
    // The index test must come first, as -1 would read outside the array.
    return index >= 0 && m_options[index];
}

void VariablesController::UpdateVariables(const std::u16string& xml)
{
    if (!m_model || !m_tree)
        return;
    // The order matters: open ids are read from the old items, the items are deleted, the rows
    // pointing at them go, and only then is the new list loaded and shown.
    m_tree->SaveExpandedIDs();
    m_model->Clear();
    m_tree->ClearTree();
    m_model->LoadVariablesXML(xml, nullptr);
    m_tree->PopulateTree();
    // The indices are positions in the list just loaded. The answer refers to the same positions
    // and comes in through UpdateExpandedMembers.
    if (!m_tree->ReopenIndices().empty())
        CVrexDebugManager::Instance()->RequestExpandedMembers(m_tree->ReopenIndices(), m_tree->ReopenIds());
}

void VariablesController::UpdateMembers(const std::u16string& xml)
{
    if (!m_model || !m_tree)
        return;
    // Without a pending row the text is dropped. Clearing the row afterwards means that one
    // request takes one answer.
    if (VariableItem* item = m_tree->ItemOfRow(m_tree->PendingRow())) {
        m_model->LoadVariablesXML(xml, item);
        m_tree->PopulateMembers(item);
    }
    m_tree->ClearPendingRow();
}

// No tree call is needed here: the XML handler populates the rows at the end of each "exp"
// element.
void VariablesController::UpdateExpandedMembers(const std::u16string& xml)
{
    if (m_model)
        m_model->LoadExpandedVariablesXML(xml);
}

// Since the model is left empty, the next UpdateVariables saves no open ids, and rows opened in
// this session are not reopened in the next.
void VariablesController::Shutdown()
{
    if (m_model)
        m_model->Clear();
    if (m_tree) {
        m_tree->ClearTree();
        m_tree->SetEnabled(false);
    }
}

// Flips the option, then passes the new state on and stores it. If constants were off,
// kShowConstants finds index 1, sends bit 4 as on and writes 1 under "Show Consts". Commands
// outside the table change nothing.
void VariablesController::HandleMenuCommands(unsigned id)
{
    const int index = OptionIndex(id);
    if (index < 0)
        return;
    m_options[index] = !m_options[index];
    CVrexDebugManager::Instance()->SetVariableDisplayFlag(kOptions[index].bit, m_options[index]);
    kestoprocore::KSPreferences::WriteProfileInt(kSection, kOptions[index].key, m_options[index] ? 1 : 0);
}

// ---- The panel ----------------------------------------------------------------------------

VariablesPanel::VariablesPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
    LiveVariablesPanels().push_back(this);
}

VariablesPanel::~VariablesPanel()
{
    // Out of the list first, so FindFirst cannot return a panel that is being torn down.
    std::erase(LiveVariablesPanels(), this);
    m_controller.reset();
    SetHostedControls({});
}

pellowhost::PanelRef VariablesPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<VariablesPanel>(tabType, std::move(title));
}

VariablesPanel* VariablesPanel::FindFirst()
{
    return LiveVariablesPanels().empty() ? nullptr : LiveVariablesPanels().front();
}

nubraui::controls::UI_ViewP VariablesPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"VariablesTree")
        return std::make_shared<VariablesTree>();
    return nullptr;
}

// Without resources or the layout text no controls are made, and the forwarding methods below then
// have no controller to call.
void VariablesPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout =
            resources ? resources->GetText("variablespanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

bool VariablesPanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "variablespanel");
        m_root = builder.Build(nullptr, controls, &VariablesPanel::InstantiateCustomControl);
        m_tree = nubraui::ui::GetTypedControlForID<VariablesTree>(controls, "VariablesTree");
        SetHostedControls({m_root});
        m_controller = std::make_unique<VariablesController>(this);
        m_controller->ConnectControls(m_tree);
        m_tree->SetEnabled(CVrexDebugManager::IsDebuggerInUse());
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("variablespanel: ") + error.what()));
        m_controller.reset();
        m_tree.reset();
        m_root.reset();
        SetHostedControls({});
        return false;
    }
    LayoutControls();
    return true;
}

bool VariablesPanel::ShouldGrayForView()
{
    if (CVrexDebugManager::IsDebuggerInUse())
        return false;
    return PellowPanel::ShouldGrayForView();
}

void VariablesPanel::LayoutControls()
{
    const nubraui::ui::RectF bounds = UI_GetLocalRectF();
    if (m_root) {
        m_root->SetFrame({0, 0, bounds.width, bounds.height});
        if (m_tree) {
            const nubraui::ui::RectF frame = m_tree->GetFrame();
            // The tree fills the panel from its own corner to the right and bottom edges, with
            // sizes held at 0 or more. The columns are fitted after that, because they are
            // computed from the tree's new width.
            m_tree->SetFrame({frame.x, frame.y, std::max(0.0f, bounds.width - frame.x),
                              std::max(0.0f, bounds.height - frame.y)});
            m_tree->AdjustColumnWidths(m_tree->UI_GetLocalRectF());
        }
    }
    HostedControlsMoved();
}

void VariablesPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    LayoutControls();
}

void VariablesPanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    // Constants, statics, inaccessible members | hexadecimal, qualified names |
    static const int order[] = {1, 2, 3, -1, 4, 0, -1};
    for (int index : order) {
        if (index < 0) {
            menu.AddSeparator();
            continue;
        }
        const bool on = m_controller && m_controller->Option(index);
        menu.Add(vrex::Localized(kOptions[index].text).Str(), kOptions[index].command, true, on);
    }
}

// Returns false whether or not the command was one of the display options.
bool VariablesPanel::DoFlyoutMenuCommand(unsigned id)
{
    if (m_controller)
        m_controller->HandleMenuCommands(id);
    return false;
}

// With no controller, before the controls are built or after a failed build, the text is dropped.
void VariablesPanel::UpdateVariables(const std::u16string& xml)
{
    if (m_controller)
        m_controller->UpdateVariables(xml);
}

void VariablesPanel::UpdateMembers(const std::u16string& xml)
{
    if (m_controller)
        m_controller->UpdateMembers(xml);
}

void VariablesPanel::UpdateExpandedMembers(const std::u16string& xml)
{
    if (m_controller)
        m_controller->UpdateExpandedMembers(xml);
}

void VariablesPanel::Shutdown()
{
    if (m_controller)
        m_controller->Shutdown();
}

void VariablesPanel::EnablePanelTree(bool enable)
{
    if (m_controller && m_controller->GetTree())
        m_controller->GetTree()->SetEnabled(enable);
}

void RegisterVariablesPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(VariablesPanel::kPanelID, &VariablesPanel::Make);
}

void UnregisterVariablesPanel()
{
    // Replaces the Make function registered for this panel ID with null.
    pellowhost::PanelFactory::RegisterPanelClass(VariablesPanel::kPanelID, nullptr);
}

} // namespace kestoauth
