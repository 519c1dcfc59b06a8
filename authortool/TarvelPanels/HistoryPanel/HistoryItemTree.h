// The History panel's step list: a one-column tree of flat rows, one per
// step of the panel controller's lists (the done steps, then the undone
// ones), that draws every row itself: the undo slider's track down the
// left edge, the marker beside the last done step, the step's icon (a red
// X over a step that cannot be replayed) and the step's text in one of
// five display modes, with a second view of the step as the row's tooltip.
//
// A press in the slider column moves the undo marker there; a press on the
// marker itself can be dragged, the marker following the pointer. A press
// elsewhere selects steps: Shift extends from the anchor row, Ctrl toggles,
// a drag extends the range, and while the pointer is above or below the
// list a 50 ms timer scrolls it a row a tick. Shift and Ctrl pressed
// together step through the display modes and remember the mode.
//
// The rows hold nothing: every row is drawn from the controller's lists
// when it is shown, so a refresh that keeps the number of steps touches no
// row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/MultiColumnTree.h"

class TransactionDescriptor;

namespace tarvel {

class HistoryPanelController;
class HistoryItemTree;

// The press-and-drag operations of a list the interactor drives. Points are
// in the list's own coordinates.
class TreeScrollInterface {
public:
    virtual ~TreeScrollInterface() = default;
    virtual HistoryItemTree* GetItemTree() = 0;
    virtual void StartSelectionEx(unsigned kind, unsigned item, nubraui::ui::PointF point, bool clearFirst,
                                  bool extend) = 0;
    virtual void ExtendSelection(unsigned kind, unsigned item, nubraui::ui::PointF point) = 0;
    virtual int ScrollUp(unsigned n) = 0;
    virtual int ScrollDown(unsigned n) = 0;
    // The row under the pointer, or -1 (as unsigned) where no row is.
    virtual unsigned GetItemAtMouse() = 0;
};

// One press-and-drag interaction: a selection (kind 1) or a marker drag
// (kind 2), with the auto-scroll timer it runs (its id is the kind).
class TreeScrollInteractor {
public:
    static constexpr unsigned kSelection = 1;
    static constexpr unsigned kMarker = 2;
    static constexpr double kTimerSeconds = 0.05;

    explicit TreeScrollInteractor(TreeScrollInterface* owner) : m_owner(owner) {}
    virtual ~TreeScrollInteractor() = default;

    // False without an owner or with no row (-1); otherwise starts the
    // interaction: the owner's press is made, the timer installed.
    bool StartInteraction(unsigned kind, uint8_t modifiers, nubraui::ui::PointF point, unsigned item);
    // The pointer is over `item` (-1: no row, nothing happens).
    void ScrollExtend(nubraui::ui::PointF point, unsigned item);
    // Removes the timer; the interaction is over.
    void EndInteraction();

    bool IsActive() const { return m_active; }
    unsigned GetKind() const { return m_kind; }
    unsigned GetTimerID() const { return m_timerID; }

private:
    TreeScrollInterface* m_owner;
    bool m_active = false;
    unsigned m_kind = 0;
    unsigned m_timerID = 0;
};

// What the list tells whoever drives its rows. This base answers no to
// everything and does nothing.
class HistoryItemTreeController {
public:
    explicit HistoryItemTreeController(HistoryItemTree* tree) : m_tree(tree) {}
    virtual ~HistoryItemTreeController() = default;
    // A context-menu press at a point of the list; true when a menu ran.
    virtual bool ContextMenuHandler(nubraui::ui::PointF, nubraui::ui::UI_Node*) { return false; }
    virtual bool DoubleClickHandler() { return false; }
    virtual void FocusChangedHandler(bool) {}
    virtual void SelectionChangedHandler() {}
    HistoryItemTree* GetTree() const { return m_tree; }

protected:
    HistoryItemTree* m_tree;
};

class HistoryItemTree : public nubraui::controls::UI_MultiColumnTree, public TreeScrollInterface {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;
    static constexpr float kRowHeight = 22;
    static constexpr unsigned kNoItem = static_cast<unsigned>(-1);
    // Room above the first row for the upper half of the marker that
    // stands before the first step, across that row's top edge. Presses
    // there count as on the first row.
    static constexpr float kTopMargin = 6;
    // The top of a row in the list: rows stack one row height and a unit
    // apart below the margin.
    static constexpr float RowTop(size_t index) { return kTopMargin + static_cast<float>(index) * (kRowHeight + 1); }
    // The least scroll position at or after `position` where the row at
    // the top is whole: the top of a row, or `position` itself while the
    // first row's margin is still in view.
    static float FirstWholeRowTop(float position);

    // Row status (GetItemData): a redo row; a step that can be replayed.
    static constexpr int kRedoRow = 1;
    static constexpr int kExecutable = 4;

    // Display modes: the row's text and its tooltip.
    enum DisplayMode : int {
        kDefault = 0,             // undo string; tooltip user string
        kArgumentsInPanel = 1,    // user string; tooltip script
        kJavaScriptInPanel = 2,   // script; tooltip undo string
        kArgumentsInTooltip = 3,  // script; tooltip user string
        kJavaScriptInTooltip = 4, // undo string; tooltip script
    };
    static constexpr int kDisplayModes = 5;

    // Theme colours.
    static constexpr int kLastRowLineColor = 10139;
    static constexpr int kRowBackgroundColor = 10140;
    static constexpr int kRowTextColor = 10141;
    static constexpr int kRedoBackgroundColor = 10142;
    static constexpr int kSelectedBackgroundColor = 10144;
    static constexpr int kSelectedRedoTextColor = 10145;
    static constexpr int kDisabledTextColor = 283;

    // The preference of the display mode ("Settings").
    static constexpr const char16_t* kDisplayModeKey = u"HistoryPanelDisplayMode";

    HistoryItemTree();
    ~HistoryItemTree() override;

    void InitTree(HistoryItemTreeController* treeController);
    bool IsInitialised() const { return m_initialised; }
    void SetController(HistoryPanelController* controller) { m_controller = controller; }
    HistoryPanelController* GetController() const { return m_controller; }
    HistoryItemTreeController* GetTreeController() const { return m_treeController; }

    int GetDisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int mode);
    int GetAnchorItem() const { return m_anchorItem; }
    void SetAnchorItem(int item) { m_anchorItem = item; }
    int GetLastItem() const { return m_lastItem; }

    // ----- Rows by index (rows are flat and only added or taken at the end).
    size_t RowCount() const { return m_rows.size(); }
    Row* RowAt(size_t index) const { return index < m_rows.size() ? m_rows[index].get() : nullptr; }
    // The index of a row of this list, or -1.
    int IndexOf(const Row* row) const;
    // Rows to `count`, as the controller's refresh needs them: with eight
    // or more surplus rows every row goes first; then rows are taken from
    // the end or empty rows appended (the list laid out once, after the
    // last). Answers whether the number changed.
    bool SetRowCount(size_t count);
    void RemoveEveryRow();
    // Counts every row the list made (benchmarks watch a refresh).
    uint64_t RowsMade() const { return m_rowsMade; }

    // ----- Status and texts of a row.
    int GetItemData(unsigned row) const;
    // The row's text and tooltip in the display mode (line ends become
    // blanks in the row's text; the tooltip as the descriptor has it).
    std::u16string RowText(unsigned row) const;
    std::u16string TooltipText(unsigned row) const;
    static std::u16string RowTextOf(const TransactionDescriptor& step, int mode);
    static std::u16string TooltipTextOf(const TransactionDescriptor& step, int mode);
    // A tooltip as shown: at most 128 units, control units as blanks.
    static std::u16string CleanTooltip(const std::u16string& text);

    // ----- Selection, visibility, layout.
    void GetSelectedRows(std::vector<Row*>& rows) const;
    std::vector<unsigned> GetSelectedIndexes() const;
    void MakeVisible(unsigned row);
    int GetTopIndex() const;
    void SetTopIndex(int index);
    void GetWindowItems(int& top, int& bottom, int& count) const;
    void RedrawMarkedItems();
    void SetWidth();
    void LayoutRows() override;

    // ----- The press-and-drag interface.
    HistoryItemTree* GetItemTree() override { return this; }
    void StartSelectionEx(unsigned kind, unsigned item, nubraui::ui::PointF point, bool clearFirst,
                          bool extend) override;
    void ExtendSelection(unsigned kind, unsigned item, nubraui::ui::PointF point) override;
    int ScrollUp(unsigned n) override;
    int ScrollDown(unsigned n) override;
    unsigned GetItemAtMouse() override;
    // The row whose band holds a point of the list (content coordinates).
    unsigned ItemAt(nubraui::ui::PointF point) const;
    TreeScrollInteractor& GetInteractor() { return m_interactor; }

    // ----- Toolkit hooks.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoTimerNotify(int id) override;
    void UI_SizeChanged() override;
    void UI_FocusChanged(bool focused) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void DrawRow(nubraui::drawbot::Drawbot& drawbot, Row& row, const nubraui::ui::RectF& rowRect) override;
    bool NotifyOfRowContextMenu(Row* row, nubraui::ui::PointF point) override;
    // A press and release of the primary button on the list.
    void NotifyOfRowSingleClickDown(nubraui::ui::PointF point, uint8_t modifiers);
    void NotifyOfRowSingleClickUp();
    void OnMouseMove(nubraui::ui::PointF point);
    // Counts the rows drawn (benchmarks check that only shown rows are).
    uint64_t RowsDrawn() const { return m_rowsDrawn; }

private:
    // The content's size for the rows laid out and the view's height.
    void FitContentToView();
    // Fitting the list to its view's height (UI_SizeChanged).
    bool m_fitting = false;
    void DrawCellOfRow(nubraui::drawbot::Drawbot& drawbot, unsigned index, const nubraui::ui::RectF& cell);
    void DrawIcon(nubraui::drawbot::Drawbot& drawbot, const std::string& name, int size,
                  const nubraui::ui::RectF& box, float opacity);
    void SelectOnly(unsigned row);
    void SetSelected(unsigned row, bool selected);
    void ReportSelection();
    nubraui::ui::RectF VisibleArea() const;

    TreeScrollInteractor m_interactor;
    HistoryItemTreeController* m_treeController = nullptr;
    bool m_initialised = false;
    int m_lastItem = -1;
    int m_anchorItem = 0;
    std::vector<unsigned> m_savedSelection;
    bool m_reapplySelection = false;
    int m_displayMode = 0;
    HistoryPanelController* m_controller = nullptr;
    std::vector<std::shared_ptr<Row>> m_rows;
    // Where the pointer last was over the list, for a list without a peer.
    nubraui::ui::PointF m_pointer;
    bool m_silentSelection = false;
    uint64_t m_rowsMade = 0;
    uint64_t m_rowsDrawn = 0;
};

} // namespace tarvel
