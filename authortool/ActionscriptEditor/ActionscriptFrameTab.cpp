/*
 * Hosts the code editor and the script navigator side by side in one docked panel. FinishCreate
 * builds both panes from the layout resource, then creates the controller, which decides which
 * action container's script the editor shows. Editor events reach the controller through the
 * container hooks; debugger messages come in through the nested Listeners object and end up as
 * markers, an execution line or read-only mode in the editor. The controller is absent before
 * FinishCreate, and the splitter stays absent when the layout can't be built, so the methods that
 * use them test for them first.
 */
#include "ActionscriptEditor/ActionscriptFrameTab.h"

#include <algorithm>
#include <optional>

#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/ActionscriptNavigator.h"
#include "ActionscriptEditor/ActionscriptNavigatorController.h"
#include "ActionscriptEditor/ScriptHelpManagers.h"
#include "SketchView/SketchView.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace kestoauth {

using nubraui::controls::UI_ViewP;
using nubraui::ui::RectF;
using revozodod::utility::UTF16to8;

// The right pane: the editor container's controls, fitted to the pane
// whenever the splitter sizes it.
class ActionscriptFrameTab::EditorPane : public nubraui::controls::UI_View {
public:
    explicit EditorPane(ActionscriptFrameTab& panel) : m_panel(panel) {}
    void UI_SizeChanged() override
    {
        // The container may have no controls yet when this pane is first sized; there is nothing
        // to fit then.
        const UI_ViewP& root = m_panel.GetRoot();
        if (!root)
            return;
        root->SetFrame(UI_GetLocalRectF());
        m_panel.LayoutControls();
    }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        return DispatchMouseToChild(event);
    }
    // The editor inside took the focus: the panel counts as focused, so the
    // menus act on its script, and the code hints serve its editor (a click
    // into the editor gives it the focus without asking the panel).
    void UI_DescendantFocusGained(nubraui::ui::UI_SubView* descendant) override
    {
        m_panel.UI_DescendantFocusGained(descendant);
        // Only the editor itself moves the code hints. Focus landing on another descendant of the
        // pane just marks the panel as focused. The cast makes both sides of the comparison
        // pointers to the same base.
        UI_TextEditor_Kesto* editor = m_panel.GetEditor().get();
        if (editor && descendant == static_cast<nubraui::ui::UI_SubView*>(editor))
            CodeHintManager::Instance()->UpdateActiveEditor(editor);
    }

private:
    ActionscriptFrameTab& m_panel;
};

// The panel's listeners of the debugger's two broadcasters and of its
// editor closing.
class ActionscriptFrameTab::Listeners : public orrin::messaging::Listener<const DebugExecutionChangedMessage&>,
                                        public orrin::messaging::Listener<const BreakpointChangedMessage&>,
                                        public orrin::messaging::Listener<const UI_DuringCloseMessage&> {
public:
    explicit Listeners(ActionscriptFrameTab& panel) : m_panel(panel) {}
    void ListenToMessage(const DebugExecutionChangedMessage& message) override { m_panel.DebugExecutionChanged(message); }
    void ListenToMessage(const BreakpointChangedMessage& message) override { m_panel.BreakpointChanged(message); }
    void ListenToMessage(const UI_DuringCloseMessage&) override { m_panel.EditorClosing(); }

private:
    ActionscriptFrameTab& m_panel;
};

// The Listeners object has to exist before the body runs: the body adds it to the editor's close
// broadcaster, and the debug manager receives the panel as a client whose two listener getters
// dereference m_listeners.
ActionscriptFrameTab::ActionscriptFrameTab(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true), m_listeners(std::make_unique<Listeners>(*this))
{
    CVrexDebugManager::Instance()->RegisterDebuggerAsBreakpointListener(this);
    GetEditor()->GetDuringCloseBroadcaster().AddListener(*m_listeners);
}

ActionscriptFrameTab::~ActionscriptFrameTab()
{
    // The controller goes first because its destructor still saves the shown script: it reads
    // text, breakpoint markers, selection and scroll position from the editor and calls back into
    // this panel. Everything it uses must still be there.
    m_controller.reset();
    m_navigatorController.reset();
    // The close broadcaster refers to *m_listeners, so this removal has to come before m_listeners
    // is reset at the end.
    GetEditor()->GetDuringCloseBroadcaster().RemoveListener(*m_listeners);
    m_breakpoints.RemoveAllListeners();
    SetHostedControls({});
    m_navigator.reset();
    m_emptyNotice.reset();
    m_listeners.reset();
}

// The return type selects one of the three Listener bases of the same object. The reference points
// into m_listeners and is valid only as long as the panel lives.
orrin::messaging::Listener<const DebugExecutionChangedMessage&>& ActionscriptFrameTab::GetDebugExecutionListener()
{
    return *m_listeners;
}

orrin::messaging::Listener<const BreakpointChangedMessage&>& ActionscriptFrameTab::GetBreakpointListener()
{
    return *m_listeners;
}

pellowhost::PanelRef ActionscriptFrameTab::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<ActionscriptFrameTab>(tabType, std::move(title));
}

ActionscriptFrameTab* ActionscriptFrameTab::FindOpenPanel()
{
    pellowhost::PanelManager* panels = pellowhost::PanelManager::PeekInstance();
    if (!panels)
        return nullptr;
    // The dynamic_cast gives nullptr both when no such tab is open and when the tab found is of
    // another class, so callers have one case to test. The raw pointer carries no ownership.
    return dynamic_cast<ActionscriptFrameTab*>(panels->FindFirstTabOfType(kPanelID).get());
}

// ----- Layout.

UI_ViewP ActionscriptFrameTab::InstantiateCustomControl(const std::u16string& type)
{
    // The node builder calls this for the layout's custom types. A type not named here gives
    // nullptr.
    if (type == u"ActionscriptNavigatorTree")
        return std::make_shared<ActionscriptNavigator>();
    // The layout's root: the two panes side by side.
    if (type == u"UI_SplitterView")
        return std::make_shared<nubraui::controls::UI_SplitterView>(1, kDefaultSplit, 6.0f);
    return nullptr;
}

void ActionscriptFrameTab::InitControls(nubraui::ui::UI_NodeBuilder&, const nubraui::ui::UI_ControlIdMap& controls)
{
    m_navigator = nubraui::ui::GetTypedControlForID<ActionscriptNavigator>(controls, "UI_MultiColumnTree");
    m_navigator->Init(0);
    // Only the wording is set here. The controller decides when the prompt is seen, through
    // ShowInvalidSelectionMessage.
    SetInvalidSelectionText(
        LoadLocalizedText("$$$/IDS_INVALID_AS_SELECTION_PROMPT=Select a single frame to apply or view Actionscript."));
}

float ActionscriptFrameTab::ValidateSplit(float proposed, float width)
{
    // The split is the left pane's share, so the editor gets (1 - proposed) * width. With width
    // 1000 and proposed 0.7 the editor would get 300, so the result becomes 1 - 392 / 1000 =
    // 0.608, which leaves it 392. With width 300 the formula goes negative and is clamped to 0,
    // giving the editor the whole width. A width of 0 returns the proposal unchanged and avoids
    // the division.
    if ((1 - proposed) * width < kMinimumEditorWidth && width > 0)
        return std::max(0.0f, 1 - kMinimumEditorWidth / width);
    return proposed;
}

void ActionscriptFrameTab::FinishCreate()
{
    PellowPanel::FinishCreate();
    // A panel whose layout is already built is not built twice; a second pass would create new
    // controllers and append the panes again.
    if (m_layoutRoot)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    // Without a resource manager or without the layout text, the panel goes on with no splitter
    // and no navigator. The controller is still created below.
    const std::optional<std::string> layout = resources ? resources->GetText("actionspanel", "xml") : std::nullopt;
    if (layout) {
        try {
            nubraui::ui::UI_NodeBuilder builder(*layout, "actionspanel");
            nubraui::ui::UI_ControlIdMap controls;
            UI_ViewP root = builder.Build(nullptr, controls, &ActionscriptFrameTab::InstantiateCustomControl);
            UI_ViewP editor = TextEditorContainer::CreateControlsContainer(nullptr);
            InitControls(builder, controls);
            m_layoutRoot = root;
            m_splitter = std::dynamic_pointer_cast<nubraui::controls::UI_SplitterView>(root);
            if (m_splitter && editor) {
                m_splitter->SetSplitPercentage(kDefaultSplit);
                // Child order decides the side: the navigator comes from the layout as the first
                // child, so the pane appended here becomes the right one. The notice appended
                // later is third and stays hidden until ShowEmptyFrameScriptNavigatorNotice moves
                // it to the front.
                m_editorPane = std::make_shared<EditorPane>(*this);
                m_editorPane->AppendChild(editor);
                m_splitter->AppendChild(m_editorPane);
                m_splitter->SetSplitValidator([](const nubraui::controls::UI_SplitterView& splitter, float proposed) {
                    return ValidateSplit(proposed, splitter.GetLength());
                });
            }
        } catch (const revozodod::Exception& error) {
            // A failed build is traced, not passed on to the caller. The members that may have
            // been set before the throw are emptied together, so the later tests of m_layoutRoot,
            // m_splitter and m_navigator all see a panel without a layout.
            kestoprocore::trace::TraceHost::Get().AppendLine(
                revozodod::utility::UTF8to16(std::string("actionspanel: ") + error.what()));
            m_layoutRoot.reset();
            m_splitter.reset();
            m_navigator.reset();
        }
    }
    m_emptyNotice = std::make_shared<nubraui::controls::UI_StaticText>(LoadLocalizedText("$$$/IDS_EMPTY_FRAMESCRIPT_PROMPT=No Scripts"));
    m_emptyNotice->SetTextAlignment(nubraui::controls::UI_StaticText::kAlignCenter);
    m_emptyNotice->SetVisible(false);
    if (m_splitter)
        m_splitter->AppendChild(m_emptyNotice);
    if (m_layoutRoot)
        SetHostedControls({m_layoutRoot});
    // The controller comes after the controls because ConnectControls may at once load the active
    // view's script into the editor, and UpdateInspector sets the enabled state, prompt and frame
    // label of the panel.
    m_controller = std::make_unique<ActionscriptFrameTabController>(*this);
    m_controller->ConnectControls();
    m_controller->UpdateFrameSelection();
    m_controller->UpdateInspector();
    if (m_navigator) {
        m_navigatorController = std::make_unique<ActionscriptNavigatorController>(*this, m_navigator);
        m_navigator->SetController(m_navigatorController.get());
    }
    SetEditorType(kTextEditorTypeFrameScript);
    // UI_SizeChanged stops early while m_layoutRoot is empty, so a size the panel received before
    // this point is applied to the layout only now.
    UI_SizeChanged();
}

void ActionscriptFrameTab::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    if (!m_layoutRoot)
        return;
    m_layoutRoot->SetFrame(UI_GetLocalRectF());
    // The editor's pane is laid out with the splitter; without a splitter
    // the root is the editor's own.
    if (!m_splitter)
        LayoutControls();
    HostedControlsMoved();
}

void ActionscriptFrameTab::ShowEmptyFrameScriptNavigatorNotice(bool empty)
{
    if (!m_splitter || !m_navigator || !m_emptyNotice || !m_editorPane)
        return;
    m_noticeShown = empty;
    // The view to show must be the splitter's first child. From navigator, editor pane, notice, a
    // call with empty set to true gives notice, editor pane, navigator; a call with false puts the
    // first order back.
    const UI_ViewP first = empty ? UI_ViewP(m_emptyNotice) : UI_ViewP(m_navigator);
    const UI_ViewP other = empty ? UI_ViewP(m_navigator) : UI_ViewP(m_emptyNotice);
    // The children are detached and appended again only when the wrong view is in front. Otherwise
    // just the visibility and the layout are refreshed.
    if (m_splitter->GetChildren().empty() || m_splitter->GetChildren().front() != first) {
        // The left pane's view first, the editor's second, the other last.
        const UI_ViewP pane = m_editorPane;
        for (const UI_ViewP& view : {first, pane, other})
            m_splitter->RemoveChild(view.get());
        for (const UI_ViewP& view : {first, pane, other})
            m_splitter->AppendChild(view);
    }
    other->SetVisible(false);
    first->SetVisible(true);
    m_splitter->UI_SizeChanged();
    HostedControlsMoved();
}

void ActionscriptFrameTab::DoSaveStateData(revozodod::proplist::PropList& properties)
{
    if (m_splitter)
        properties.SetValue(kPanelSplitPercentage, m_splitter->GetSplitPercentage());
}

void ActionscriptFrameTab::DoLoadStateData(const revozodod::proplist::PropList& properties)
{
    if (!m_splitter)
        return;
    float split = kDefaultSplit;
    // The default is assigned again after a failed read, so the result doesn't depend on what
    // GetValue left in the variable. A workspace without a saved split gets 0.3.
    if (!properties.GetValue(kPanelSplitPercentage, split))
        split = kDefaultSplit;
    m_splitter->SetSplitPercentage(split);
}

// ----- Live buffers.

void* ActionscriptFrameTab::CreateLiveBuffer(const std::u16string& text)
{
    void* buffer = GetEditor()->CreateDocument();
    if (!buffer)
        return nullptr;
    // The new document has to be the editor's current one before InitializeText. Otherwise the
    // text would go into the document of the script shown until now. The caller keeps the returned
    // buffer and hands it back through ReleaseLiveBuffer.
    UpdateLiveBuffer(buffer);
    GetEditor()->InitializeText(UTF16to8(text));
    GetEditor()->InitializeSettings();
    SetEditorType(kTextEditorTypeFrameScript);
    return buffer;
}

void ActionscriptFrameTab::UpdateLiveBuffer(void* buffer)
{
    GetEditor()->SetDocument(buffer);
}

void ActionscriptFrameTab::ReleaseLiveBuffer(void* buffer)
{
    // A container that was never shown has no buffer, so null is accepted and ignored.
    if (buffer)
        GetEditor()->ReleaseDocument(buffer);
}

std::u16string ActionscriptFrameTab::FrameInfoText(CPicFrame* frame)
{
    if (!frame)
        return {};
    CPicLayer* layer = frame->Layer();
    const std::u16string name = layer ? layer->GetName().Str() : u"?";
    CStringZ text;
    // FrameNum counts from 0 and the label from 1: frame 9 on a layer named "code" gives "code:10"
    // with the default text.
    text.ReplaceInString("$$$/IDS_LAYERFRAMEINFO=@0:@1", CString(name.c_str()),
                         CString(std::to_string(frame->FrameNum() + 1).c_str()));
    return text.Str();
}

void ActionscriptFrameTab::SetFrameInfo(CPicFrame* frame)
{
    SetFrameInfoText(FrameInfoText(frame));
}

// ----- Container hooks.

void ActionscriptFrameTab::SetModified(bool modified)
{
    kestopro::Application* app = kestopro::Application::Get();
    if (kestopro::BaseDocument* document = app ? app->GetActiveKsDocument() : nullptr)
        document->SetDirty(modified);
}

bool ActionscriptFrameTab::HandsUndoToDocument(bool redo)
{
    // Two things must hold: the editor shows the document's text, and its own history is empty in
    // the direction asked for. Steps left to undo don't stop a redo from going to the document,
    // and the other way round.
    if (!m_controller || !m_controller->EditorShowsTheDocumentsText() || !GetEditor())
        return false;
    return redo ? !GetEditor()->CanRedo() : !GetEditor()->CanUndo();
}

bool ActionscriptFrameTab::HandleNotification(nubratexteditor::UI_TextNotification* notification)
{
    return m_controller ? m_controller->HandleNotification(notification) : false;
}

TextEditorHelpManager* ActionscriptFrameTab::GetHelpManager()
{
    return ActionscriptHelpManager::Instance();
}

std::u16string ActionscriptFrameTab::GetHelpID()
{
    return GetHelpId();
}

void ActionscriptFrameTab::ShowFrameScriptNavigator()
{
    if (m_navigator)
        m_navigator->UI_GainKeyboardFocus(3);
}

void ActionscriptFrameTab::NotifyBreakpointToggle(int line, bool set)
{
    BreakpointChangedMessage message;
    message.kind = BreakpointChangedMessage::kOneLine;
    message.line = line;
    message.set = set;
    message.frameScript = true;
    kestopro::Application* app = kestopro::Application::Get();
    message.document = app ? app->GetActiveSketchDoc() : nullptr;
    // The container ties the line number to one script. BreakpointChanged uses it to skip messages
    // about a script that isn't shown.
    message.container = m_controller ? m_controller->GetShownContainer() : nullptr;
    m_breakpoints.BroadcastMessage(message);
}

void ActionscriptFrameTab::RegisterListener_BreakpointChangedMessage(
    orrin::messaging::Listener<const BreakpointChangedMessage&>& listener)
{
    m_breakpoints.AddListener(listener);
}

void ActionscriptFrameTab::BreakpointChanged(const BreakpointChangedMessage& message)
{
    if (!message.frameScript || !m_controller)
        return;
    const UI_TextEditor_KestoP& editor = GetEditor();
    // Both clearing kinds are handled before the line and container checks below, so they act
    // whatever those two fields hold.
    if (message.kind == BreakpointChangedMessage::kAllOfFile || message.kind == BreakpointChangedMessage::kAll) {
        editor->MarkerClearAll(UI_TextEditor_Kesto::kBreakpointMarker);
        return;
    }
    // A 1-based line of the debugger's: the editor counts from 0. Only the
    // shown script's own breakpoints are marked.
    if (message.kind != BreakpointChangedMessage::kOneLine || message.line < 1 ||
        (message.container && message.container != m_controller->GetShownContainer()))
        return;
    if (message.set)
        editor->MarkerAdd(message.line - 1, UI_TextEditor_Kesto::kBreakpointMarker);
    else
        editor->MarkerDelete(message.line - 1, UI_TextEditor_Kesto::kBreakpointMarker);
}

void ActionscriptFrameTab::DebugExecutionChanged(const DebugExecutionChangedMessage& message)
{
    if (!m_controller)
        return;
    const UI_TextEditor_KestoP& editor = GetEditor();
    if (message.sessionStarted)
        editor->SetReadOnlyMode(true);
    // A message without a location, or with a location outside the frame scripts, clears the old
    // execution line so that it doesn't stay on a line that is no longer current.
    if (message.hasLocation && message.frameScript)
        editor->SetDebugExecutionLine(message.line);
    else
        editor->ClearDebugExecutionLine();
    if (message.sessionEnded) {
        // The selection and the shown script are brought up to date while the editor is still
        // read-only; typing is allowed again only afterwards.
        m_controller->UpdateFrameSelection();
        m_controller->UpdateInspector();
        editor->SetReadOnlyMode(false);
    }
}

void ActionscriptFrameTab::EditorClosing()
{
    // Switching to no container makes the controller store the shown script's text, breakpoints
    // and selection while the editor can still be read.
    if (m_controller)
        m_controller->SetActionContainer(nullptr);
}

// ----- Input and focus.

bool ActionscriptFrameTab::UI_DoMouseActivate()
{
    // The workspace is asked for the focus only if another panel has it, so a click inside the
    // focused panel doesn't set it again.
    if (UI_WantsKeyboardFocus() && pellowhost::PellowWorkspaceUtil::GetFocusedTabPanel() != this)
        pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(this, false, false);
    return PellowPanel::UI_DoMouseActivate();
}

bool ActionscriptFrameTab::UI_TakesKeyboardFocus(int reason)
{
    // A hidden panel refuses the keys; a shown one hands them to its editor
    // and is the focused panel all the same (the Edit menu's commands go
    // to its editor).
    if (!IsPanelVisible())
        return false;
    // This is the one path that returns true and keeps the keys with the panel. On the other path
    // the panel is reported as focused but returns false, since the keys are its editor's.
    if (!FocusChanged(reason))
        return true;
    Touch();
    if (pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get())
        workspace->PanelGainedFocus(this);
    return false;
}

bool ActionscriptFrameTab::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event)
{
    // Keys addressed to the panel itself are offered to the controller, then to the editor
    // container, then to the panel base; the first to handle one ends the chain. Keys for another
    // node go straight to the base.
    if (node == static_cast<nubraui::ui::UI_Node*>(this)) {
        if (m_controller && m_controller->HandleKeyEvent(event))
            return true;
        if (DoKeyboardEvent(node, event))
            return true;
    }
    return PellowPanel::UI_DoKeyboardEvent(node, event);
}

// ----- Registration.

void RegisterActionsPanel()
{
    // FindOpenPanel searches by the same ID, so the registration and the search have to keep using
    // kPanelID.
    pellowhost::PanelFactory::RegisterPanelClass(ActionscriptFrameTab::kPanelID, &ActionscriptFrameTab::Make);
}

void UnregisterActionsPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(ActionscriptFrameTab::kPanelID, nullptr);
}

} // namespace kestoauth
