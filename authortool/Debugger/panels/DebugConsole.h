// The call stack panel, "Debug Console" (panel 380, layout "debugconsole"):
// one row per frame of the suspended movie's call stack, top first, and the
// debugger's toolbar (continue, stop, step over, step in, step out) that
// follows the debugger's control state. A new stack selects the top frame
// and shows its source; choosing another row shows that frame's source and
// asks for its variables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Debugger/panels/StackFrame.h"
#include "Debugger/vrex/VREXControlState.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"
#include "ui/pellow/PellowPanel.h"

namespace tarvel {
class UI_PictureButton_Kesto;
}

namespace kestoauth {

class DebugConsoleController;

class DebugConsoleTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    DebugConsoleTree() : UI_MultiColumnTree_Kesto(1, 18.0f) {}

    void InitTree(DebugConsoleController* controller);
    bool IsInitialized() const { return m_initialized; }
    void ClearTree();
    // The frames of the stack text, appended as rows.
    void ConvertUpdateXML(const std::u16string& xml);
    void AddFrame(std::unique_ptr<StackFrame> frame);
    StackFrame* FindFrame(int index) const;
    std::size_t FrameCount() const { return m_frames.size(); }
    // -1 when none is selected (or before InitTree).
    int GetSelectedRowIndex() const;
    void SelectFirstRow();
    // A row chosen: its frame's source and variables (a beep while the
    // movie runs).
    void SelectStackFrame();
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, nubraui::controls::UI_MultiColumnTreeRow& row, uint32_t column,
                  const nubraui::ui::RectF& rect) override;

private:
    std::vector<std::shared_ptr<nubraui::controls::UI_MultiColumnTreeRow>> m_rows;
    std::vector<std::unique_ptr<StackFrame>> m_frames;
    DebugConsoleController* m_controller = nullptr;
    bool m_initialized = false;
    bool m_selecting = false;
};

class DebugConsole;

class DebugConsoleController : public orrin::messaging::Listener<const VREXControlStateChangedMessage&> {
public:
    explicit DebugConsoleController(DebugConsole* panel) : m_panel(panel) {}
    ~DebugConsoleController() override;
    DebugConsoleController(const DebugConsoleController&) = delete;
    DebugConsoleController& operator=(const DebugConsoleController&) = delete;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    void UpdateToolbarControls();
    void ListenToMessage(const VREXControlStateChangedMessage&) override { UpdateToolbarControls(); }
    void Shutdown();
    void UpdateTopFrame(const std::u16string& xml);
    DebugConsoleTree* GetTree() const { return m_tree.get(); }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& Button(int index) const { return m_buttons[index]; }
    DebugConsole* GetPanel() const { return m_panel; }

private:
    DebugConsole* m_panel;
    std::shared_ptr<DebugConsoleTree> m_tree;
    // Continue, stop, step over, step in, step out.
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_buttons[5];
};

class DebugConsole : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 380;

    DebugConsole(pellowhost::ITabType tabType, std::u16string title);
    ~DebugConsole() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);
    // The first open call stack panel, or null.
    static DebugConsole* FindFirst();

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    bool BuildControls(const std::string& layout);
    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    bool ShouldGrayForView() override;
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    void EnablePanelTree(bool enable);
    void Shutdown();
    // 0 without a controller, -1 without a list, else the selected row.
    int ActiveStackIndex() const;
    void UpdateTopFrame(const std::u16string& xml);
    DebugConsoleController* GetController() const { return m_controller.get(); }

private:
    void LayoutControls();

    std::unique_ptr<DebugConsoleController> m_controller;
    nubraui::controls::UI_ViewP m_root;
};

void RegisterDebugConsolePanel();
void UnregisterDebugConsolePanel();

} // namespace kestoauth
