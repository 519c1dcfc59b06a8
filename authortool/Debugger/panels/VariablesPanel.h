// The Variables panel (panel 381, layout "variablespanel"): the variables of
// the stopped movie's current stack frame as a tree of names and values.
// Opening an object's row asks the debug session manager for its members;
// numbers, booleans and strings are edited in place and sent back; five
// display options of the flyout menu live in the preferences. Everything
// goes through CVrexDebugManager, on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"
#include "ui/pellow/PellowPanel.h"

namespace kestoauth {

class VariablesController;

// One variable or member.
class VariableItem {
public:
    VariableItem() = default;
    virtual ~VariableItem();
    VariableItem(const VariableItem&) = delete;
    VariableItem& operator=(const VariableItem&) = delete;

    // "l", "t", "i", "v", "e", "c"; other names are ignored.
    void SetAttribute(const std::u16string& name, const std::u16string& value);
    void FreeChildren();
    void AppendChild(VariableItem* child);
    // The chain of ids from the top-level ancestor down to this item,
    // stopping above the first item without an id.
    std::vector<long long> IdPath() const;

    bool open = false;
    std::u16string name;
    int type = 0;   // 0 number, 1 boolean, 2 string, else not editable
    long long id = -1;
    std::u16string value;
    bool editable = true;
    int memberCount = 0;
    int depth = 0;
    VariableItem* parent = nullptr;
    std::vector<VariableItem*> children;  // owned
    bool childrenLoaded = false;
};

// The top-level variables, owned, in document order.
class VariablesModel {
public:
    explicit VariablesModel(VariablesController* controller) : m_controller(controller) {}
    ~VariablesModel() { Clear(); }
    VariablesModel(const VariablesModel&) = delete;
    VariablesModel& operator=(const VariablesModel&) = delete;

    // The var elements attach to `parent`, or become top-level items.
    void LoadVariablesXML(const std::u16string& xml, VariableItem* parent);
    // The exp elements each attach their members to a top-level item.
    void LoadExpandedVariablesXML(const std::u16string& xml);
    void Clear();
    void AppendTopLevel(VariableItem* item) { m_items.push_back(item); }
    const std::vector<VariableItem*>& Items() const { return m_items; }
    VariablesController* GetController() const { return m_controller; }

private:
    VariablesController* m_controller;
    std::vector<VariableItem*> m_items;
};

class VariablesTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;

    VariablesTree() : UI_MultiColumnTree_Kesto(1, 18.0f) {}

    void SetController(VariablesController* controller, VariablesModel* model)
    {
        m_controller = controller;
        m_model = model;
    }
    void InitTree();
    bool IsInitialized() const { return m_initialized; }
    void AdjustColumnWidths(const nubraui::ui::RectF& rect);
    void ClearTree();
    Row* AppendItem(Row* parentRow, VariableItem* item);
    void PopulateTree();
    int PopulateMembers(VariableItem* item);
    bool IsItemEditable(Row* row, VariableItem* item) const;
    // Whether the text may be sent as the item's value; `needsQuotes` tells
    // that a string value is shown in quotation marks.
    static bool IsValidValue(const VariableItem* item, const std::u16string& text, bool& needsQuotes);
    void SaveExpandedIDs();

    VariableItem* ItemOfRow(const Row* row) const;
    Row* RowOfItem(const VariableItem* item) const;
    Row* PendingRow() const { return m_pendingRow.get(); }
    void ClearPendingRow() { m_pendingRow.reset(); }
    const std::vector<long long>& ReopenIds() const { return m_reopenIds; }
    const std::vector<int>& ReopenIndices() const { return m_reopenIndices; }
    uint32_t NameColumn() const { return m_nameColumn; }
    uint32_t ValueColumn() const { return m_valueColumn; }

    void UI_SizeChanged() override;
    void NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF point, uint8_t modifiers, int clicks) override;
    void NotifyOfRowOpenChanged(Row* row, bool open) override { OnRowDisclosureChanged(row, open); }
    std::u16string GetCellString(Row* row, uint32_t column) override;
    bool SetCellString(Row* row, uint32_t column, const std::u16string& text) override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                  const nubraui::ui::RectF& rect) override;
    void OnRowDisclosureChanged(Row* row, bool open);

private:
    // The header's column at a display position is the value column.
    bool IsValueColumnAt(uint32_t position) const;

    VariablesController* m_controller = nullptr;
    VariablesModel* m_model = nullptr;
    uint32_t m_nameColumn = 0;
    uint32_t m_valueColumn = 0;
    bool m_initialized = false;
    std::map<const Row*, VariableItem*> m_rowToItem;
    std::map<const VariableItem*, std::shared_ptr<Row>> m_itemToRow;
    std::shared_ptr<Row> m_pendingRow;
    std::map<long long, int> m_savedOpenIds;
    std::vector<long long> m_reopenIds;
    std::vector<int> m_reopenIndices;
};

class VariablesPanel;

class VariablesController {
public:
    explicit VariablesController(VariablesPanel* panel) : m_panel(panel) {}
    ~VariablesController();
    VariablesController(const VariablesController&) = delete;
    VariablesController& operator=(const VariablesController&) = delete;

    void ConnectControls(std::shared_ptr<VariablesTree> tree);
    void UpdateVariables(const std::u16string& xml);
    void UpdateMembers(const std::u16string& xml);
    void UpdateExpandedMembers(const std::u16string& xml);
    void Shutdown();
    void HandleMenuCommands(unsigned id);
    // The bits of the options that are on, read from the preferences.
    static int GetDisplayFlags();

    VariablesModel* GetModel() const { return m_model.get(); }
    VariablesTree* GetTree() const { return m_tree.get(); }
    // Qualified names, constants, statics, inaccessible members, hexadecimal.
    bool Option(int index) const { return m_options[index]; }
    bool OptionOfCommand(unsigned id) const;

private:
    void ReadOptions();

    VariablesPanel* m_panel;
    std::unique_ptr<VariablesModel> m_model;
    std::shared_ptr<VariablesTree> m_tree;
    bool m_options[5] = {};
};

class VariablesPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 381;
    // The flyout menu's commands.
    static constexpr unsigned kShowConstants = 33706;
    static constexpr unsigned kShowStatics = 33707;
    static constexpr unsigned kShowInaccessible = 33708;
    static constexpr unsigned kShowQualified = 33709;
    static constexpr unsigned kShowHexadecimal = 33717;

    VariablesPanel(pellowhost::ITabType tabType, std::u16string title);
    ~VariablesPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);
    // The first open Variables panel, or null.
    static VariablesPanel* FindFirst();

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    bool BuildControls(const std::string& layout);
    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    bool ShouldGrayForView() override;
    void UI_SizeChanged() override;
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned id) override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    void UpdateVariables(const std::u16string& xml);
    void UpdateMembers(const std::u16string& xml);
    void UpdateExpandedMembers(const std::u16string& xml);
    void Shutdown();
    void EnablePanelTree(bool enable);
    VariablesController* GetController() const { return m_controller.get(); }

private:
    void LayoutControls();

    std::unique_ptr<VariablesController> m_controller;
    std::shared_ptr<VariablesTree> m_tree;
    nubraui::controls::UI_ViewP m_root;
};

void RegisterVariablesPanel();
void UnregisterVariablesPanel();

} // namespace kestoauth
