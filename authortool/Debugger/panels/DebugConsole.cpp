/*
 * Shows a call stack as a one-column list and drives the debugger from five toolbar buttons. The
 * panel builds its controls from an XML layout and owns a controller, which holds the tree and the
 * buttons. A new stack text passes from panel to controller to tree, where it is parsed into rows,
 * and the first frame's source is opened. A row chosen by the user goes the other way, from the
 * tree to the debug manager. The tree keeps its rows and frames in two vectors that share one
 * index. Until the layout has been built there is no controller, and the panel's calls do nothing
 * or return a default.
 */
#include "Debugger/panels/DebugConsole.h"

#include <algorithm>

#include "Debugger/panels/VariablesPanel.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Debugger/vrex/VrexText.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

using nubraui::controls::UI_MultiColumnTreeRow;

namespace {

// Holds plain pointers and owns nothing: the panel's constructor adds itself and its destructor
// takes itself out. Being a function's static, the vector is created on the first call.
std::vector<DebugConsole*>& LivePanels()
{
    static std::vector<DebugConsole*> panels;
    return panels;
}

} // namespace

// ---- The list ----------------------------------------------------------------

void DebugConsoleTree::InitTree(DebugConsoleController* controller)
{
    // Stored ahead of the guard, so a repeated call still binds the new controller but adds no
    // second column or header.
    m_controller = controller;
    if (m_initialized)
        return;
    AddColumn(1000.0f);
    nubraui::controls::UI_MultiColumnTreeHeaderRow* header = CreateHeaderRow();
    header->SetColumnTitle(header->GetColumnAt(0), vrex::Localized("$$$/IDS_CALLSTACKTITLE=Call Stack").Str());
    header->SetShown(true);
    SetWantsKeyboardFocus(false);
    // m_selecting tells a selection made by SelectFirstRow from one made by the user; only the
    // latter navigates and asks for variables.
    SetSelectionChangedCallback([this] {
        if (!m_selecting)
            SelectStackFrame();
    });
    m_initialized = true;
}

// Frames and rows go together because index i must mean the same entry in both vectors. Pointers
// obtained from FindFrame end here.
void DebugConsoleTree::ClearTree()
{
    if (!m_initialized)
        return;
    m_frames.clear();
    m_rows.clear();
    RemoveAllRows();
}

void DebugConsoleTree::ConvertUpdateXML(const std::u16string& xml)
{
    for (std::unique_ptr<StackFrame>& frame : ReadStackFrames(xml))
        AddFrame(std::move(frame));
}

// Row and frame are added as a pair, which keeps the indices equal. A null frame adds neither, so
// DrawCell can use m_frames[i] without a null test.
void DebugConsoleTree::AddFrame(std::unique_ptr<StackFrame> frame)
{
    if (!frame)
        return;
    auto row = std::make_shared<UI_MultiColumnTreeRow>();
    AppendRow(row);
    m_rows.push_back(row);
    m_frames.push_back(std::move(frame));
}

// Accepts the -1 of GetSelectedRowIndex and returns null for it. The tree keeps ownership of the
// frame.
StackFrame* DebugConsoleTree::FindFrame(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_frames.size())
        return nullptr;
    return m_frames[index].get();
}

// Finds the first selected row in m_rows by pointer; with three rows and the last one selected the
// result is 2.
int DebugConsoleTree::GetSelectedRowIndex() const
{
    if (!m_initialized)
        return -1;
    const std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    if (selected.empty())
        return -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == selected.front())
            return static_cast<int>(i);
    return -1;
}

void DebugConsoleTree::SelectFirstRow()
{
    if (m_rows.empty())
        return;
    // The flag must span the whole call, since the selection callback tests it to stay quiet.
    m_selecting = true;
    SelectRow(m_rows.front().get(), true, true);
    m_selecting = false;
}

// The frame is navigated to only when the list has entries, while the variables are requested by
// index in either case. With no row selected that index is -1.
void DebugConsoleTree::SelectStackFrame()
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    if (!manager->IsSuspended()) {
        nubraui::ui::UI_Beep();
        return;
    }
    const int index = GetSelectedRowIndex();
    if (m_initialized && !m_frames.empty())
        manager->NavigateToStackFrame(FindFrame(index));
    manager->RequestVariables(index);
}

void DebugConsoleTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t,
                                const nubraui::ui::RectF& rect)
{
    // Finds the row's index by pointer to reach its frame. The column number is not needed, as the
    // tree has one column; a row that is not in m_rows draws nothing.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == &row) {
            if (!m_frames[i]->GetLabel().empty())
                DrawCellString(drawbot, rect, m_frames[i]->GetLabel());
            return;
        }
}

// ---- The controller -------------------------------------------------------------

DebugConsoleController::~DebugConsoleController()
{
    // Ends the state messages before the members are destroyed, so that UpdateToolbarControls
    // cannot run on buttons that are going away.
    StopListening();
}

void DebugConsoleController::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                          const nubraui::ui::UI_ControlIdMap& controls)
{
    m_tree = nubraui::ui::GetTypedControlForID<DebugConsoleTree>(controls, "TreeControl");
    if (m_tree) {
        m_tree->InitTree(this);
        m_tree->SetVisible(true);
    }
    // The position in these two arrays is also the index into m_buttons, into the handlers below
    // and into the states of UpdateToolbarControls; a change of order has to be made in all of
    // them.
    static const char* const ids[5] = {"ContinueButton", "StopButton", "StepOverButton", "StepInButton",
                                       "StepOutButton"};
    static const char* const icons[5] = {"Play", "Clear", "DebugStepOver", "DebugStepIn", "DebugStepOut"};
    for (int i = 0; i < 5; ++i)
        m_buttons[i] = tarvel::utils::InitPictureButtonKesto(builder, controls, ids[i], icons[i], kestopro::kIconSm);
    // The handler captures just a plain function pointer, so a button holds no reference to this
    // controller. The actions must therefore capture nothing.
    const auto on = [this](int index, void (*action)()) {
        if (m_buttons[index])
            m_buttons[index]->NotifyWhenChanged([action](auto*) { action(); });
    };
    on(0, [] { CVrexDebugManager::Instance()->Resume(); });
    // Ending restores the workspace, which may destroy this panel and the
    // button being clicked: the session ends from the main thread's queue.
    on(1, [] { CVrexDebugManager::Instance()->PostEndDebugRequest(); });
    // The step number differs from the button index: button 2 passes 1, button 3 passes 0 and
    // button 4 passes 2.
    on(2, [] { CVrexDebugManager::Instance()->Step(1); });
    on(3, [] { CVrexDebugManager::Instance()->Step(0); });
    on(4, [] { CVrexDebugManager::Instance()->Step(2); });
    const bool inUse = CVrexDebugManager::IsDebuggerInUse();
    if (m_tree)
        m_tree->SetEnabled(inUse);
    if (inUse)
        UpdateToolbarControls();
    else
        for (const auto& button : m_buttons)
            if (button)
                button->SetEnabled(false);
    // Registered last, when the tree and buttons are in place for the first message.
    if (VREXControlState* state = CVrexDebugManager::Instance()->ControlState())
        state->RegisterListener_VREXControlStateChangedMessage(*this);
}

// Without a control state the buttons keep their present state. The order of the five answers is
// that of m_buttons.
void DebugConsoleController::UpdateToolbarControls()
{
    const VREXControlState* state = CVrexDebugManager::ControlState();
    if (!state)
        return;
    const bool can[5] = {state->CanResume(), state->CanTerminate(), state->CanStepOver(), state->CanStepIn(),
                         state->CanStepOut()};
    for (int i = 0; i < 5; ++i)
        if (m_buttons[i])
            m_buttons[i]->SetEnabled(can[i]);
    // The variables tree follows the same condition as the continue button, so both are usable at
    // the same times.
    if (VariablesPanel* variables = VariablesPanel::FindFirst())
        variables->EnablePanelTree(can[0]);
}

// Empties and disables the controls but keeps them, along with the listener; a later state message
// can enable the buttons again.
void DebugConsoleController::Shutdown()
{
    if (m_tree) {
        m_tree->ClearTree();
        m_tree->SetEnabled(false);
    }
    for (const auto& button : m_buttons)
        if (button)
            button->SetEnabled(false);
}

// The old rows go first, then the new ones are laid out before one is selected. A text that yields
// no frames leaves an empty list and navigates nowhere.
void DebugConsoleController::UpdateTopFrame(const std::u16string& xml)
{
    if (!m_tree)
        return;
    m_tree->ClearTree();
    m_tree->ConvertUpdateXML(xml);
    m_tree->LayoutRows();
    m_tree->SelectFirstRow();
    // SelectFirstRow mutes the selection callback, so the source is opened here. Unlike a user's
    // choice, this asks for no variables.
    if (m_tree->IsInitialized() && m_tree->FrameCount() > 0)
        CVrexDebugManager::Instance()->NavigateToStackFrame(m_tree->FindFrame(0));
}

// ---- The panel ----------------------------------------------------------------------

DebugConsole::DebugConsole(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
    LivePanels().push_back(this);
}

DebugConsole::~DebugConsole()
{
    // Leaves the list first, so that FindFirst cannot return a panel being destroyed. The
    // controller and the hosted controls are then released while the panel itself still exists.
    std::erase(LivePanels(), this);
    m_controller.reset();
    SetHostedControls({});
}

pellowhost::PanelRef DebugConsole::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<DebugConsole>(tabType, std::move(title));
}

DebugConsole* DebugConsole::FindFirst()
{
    return LivePanels().empty() ? nullptr : LivePanels().front();
}

// Creates the classes that the layout names but the node builder gets from the panel; other names
// give null.
nubraui::controls::UI_ViewP DebugConsole::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"DebugConsoleTree")
        return std::make_shared<DebugConsoleTree>();
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    return nullptr;
}

// Does nothing more once a root exists. Without resources or the layout text the panel stays
// empty, with no controller.
void DebugConsole::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout = resources ? resources->GetText("debugconsole", "xml") : std::nullopt)
        BuildControls(*layout);
}

bool DebugConsole::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "debugconsole");
        m_root = builder.Build(nullptr, controls, &DebugConsole::InstantiateCustomControl);
        SetHostedControls({m_root});
        m_controller = std::make_unique<DebugConsoleController>(this);
        m_controller->InitControls(builder, controls);
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("debugconsole: ") + error.what()));
        m_controller.reset();
        m_root.reset();
        SetHostedControls({});
        return false;
    }
    LayoutControls();
    return true;
}

// While the debugger is in use the panel is not grayed, whatever the base class would answer.
bool DebugConsole::ShouldGrayForView()
{
    if (CVrexDebugManager::IsDebuggerInUse())
        return false;
    return PellowPanel::ShouldGrayForView();
}

void DebugConsole::LayoutControls()
{
    const nubraui::ui::RectF bounds = UI_GetLocalRectF();
    if (m_root) {
        m_root->SetFrame({0, 0, bounds.width, bounds.height});
        // The tree keeps its corner from the layout and stretches to the panel's right and bottom
        // edges. In a 300 by 200 panel a tree at (0, 30) becomes 300 by 170; a panel smaller than
        // the corner gives size 0, not a negative one.
        if (DebugConsoleTree* tree = m_controller ? m_controller->GetTree() : nullptr) {
            const nubraui::ui::RectF frame = tree->GetFrame();
            tree->SetFrame({frame.x, frame.y, std::max(0.0f, bounds.width - frame.x),
                            std::max(0.0f, bounds.height - frame.y)});
        }
    }
    HostedControlsMoved();
}

void DebugConsole::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    LayoutControls();
}

void DebugConsole::EnablePanelTree(bool enable)
{
    if (m_controller && m_controller->GetTree())
        m_controller->GetTree()->SetEnabled(enable);
}

void DebugConsole::Shutdown()
{
    if (m_controller)
        m_controller->Shutdown();
}

// A -1 can also mean that the list exists but has no row selected.
int DebugConsole::ActiveStackIndex() const
{
    if (!m_controller)
        return 0;
    if (!m_controller->GetTree())
        return -1;
    return m_controller->GetTree()->GetSelectedRowIndex();
}

void DebugConsole::UpdateTopFrame(const std::u16string& xml)
{
    if (m_controller)
        m_controller->UpdateTopFrame(xml);
}

void RegisterDebugConsolePanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(DebugConsole::kPanelID, &DebugConsole::Make);
}

void UnregisterDebugConsolePanel()
{
    // Registering null under the same panel ID replaces the Make function set by
    // RegisterDebugConsolePanel.
    pellowhost::PanelFactory::RegisterPanelClass(DebugConsole::kPanelID, nullptr);
}

} // namespace kestoauth
