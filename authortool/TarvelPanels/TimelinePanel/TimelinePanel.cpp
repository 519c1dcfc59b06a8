/*
 * Hosts the timeline's track control inside a dockable panel. FinishCreate loads the layout,
 * BuildControls turns it into views, and InitControls gives the track control the whole panel
 * while the other controls stay in a tree drawn above it. From then on the panel passes drawing,
 * mouse, keys, timers and sizes to the two parts. Broadcast messages bring in changes of the
 * document, which are compared with the current view so that other documents do not disturb this
 * timeline. Nearly all of it does nothing until m_trackControl is set, so a panel whose layout
 * failed to load still works as an empty one.
 */
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"

#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "Timeline/TrackControl.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "nubraui/controls/ColorControls.h"

namespace tarvel {

namespace {

struct TimelineOptionItem {
    // Must equal the matching kTimelineOption constant, because the flyout methods below compare
    // and subtract those constants to find what an item does.
    unsigned id;
    const char* key;
    bool separatorAfter;
};

const TimelineOptionItem kTimelineOptionItems[] = {
    {40000, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_TINY=Tiny", false},
    {40001, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_SMALL=Small", false},
    {40002, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_NORMAL=Normal", false},
    {40003, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_MEDIUM=Medium", false},
    {40004, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_LARGE=Large", false},
    {40005, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_PREVIEW=Preview", false},
    {40006, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_PREVIEWINBROWSER=Preview in Context", true},
    {40007, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_SHORT=Short", true},
    {40008, "$$$/IDR_HEADEROPTIONS/ID_HEADEROPTIONS_SPAN=Span Based Selection", true},
};

std::u16string LoadTimelineText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

// Null when there is no application object or when it has no active stage view.
CSketchView* ActiveStageView()
{
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

} // namespace

// Turns the control's menu items into flyout items, submenus included. An entry with id 0 and no
// submenu is a separator; it is held back until another item follows and is dropped when nothing
// stands before it. So separator, A, separator, separator, B, separator becomes A, separator, B.
void BuildTimelineFlyout(const TimelineMenu& menu, std::vector<pellowhost::FlyoutMenu::Item>& shown)
{
    bool separator = false;
    for (const TimelineMenuItem& item : menu) {
        if (item.id == 0 && item.submenu.empty()) {
            separator = !shown.empty();
            continue;
        }
        if (separator)
            shown.push_back({});
        separator = false;
        pellowhost::FlyoutMenu::Item entry{item.text, static_cast<unsigned>(item.id), item.enabled, item.checked, {}};
        if (!item.submenu.empty()) {
            // A submenu parent opens its items and runs nothing itself.
            entry.command = 0;
            entry.checked = false;
            BuildTimelineFlyout(item.submenu, entry.submenu);
            // A submenu that held nothing but separators comes out empty, and its parent is then
            // left out.
            if (entry.submenu.empty())
                continue;
        }
        shown.push_back(std::move(entry));
    }
}

// The track control fills the panel, so its screen side is the panel's:
// its invalidations, timers and focus go through the panel's peer.
class TarvelTimelinePanel::ControlPeer : public nubraui::ui::SubViewPeer {
public:
    // Keeps only a reference, so the panel has to outlive the peer's use. The panel's destructor
    // detaches both views from their peers for this reason.
    explicit ControlPeer(TarvelTimelinePanel& panel) : m_panel(panel) {}
    void PeerInvalidate(const nubraui::ui::RectF* rect) override { m_panel.UI_Invalidate(rect); }
    void PeerUpdateNow() override
    {
        // The panel may have no peer of its own, so each forwarded call checks for one first.
        if (nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer())
            peer->PeerUpdateNow();
    }
    void PeerInstallTimer(int id, double seconds, bool precise) override
    {
        // Timer ids are moved up by kControlTimerBase to stay apart from the panel's own. The
        // track control's timer 3 is installed as kControlTimerBase + 3, and UI_DoTimerNotify
        // takes the base off again before passing it on.
        m_panel.UI_InstallTimer(seconds, kControlTimerBase + id, precise);
    }
    void PeerRemoveTimer(int id) override { m_panel.UI_RemoveTimer(kControlTimerBase + id); }
    void PeerGainKeyboardFocus() override
    {
        if (nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer())
            peer->PeerGainKeyboardFocus();
    }
    bool PeerIsShown() const override
    {
        nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer();
        // Without a peer the panel is on no screen, so it counts as not shown.
        return peer && peer->PeerIsShown();
    }
    nubraui::ui::PointF PeerGlobalToLocal(nubraui::ui::PointF global) const override
    {
        nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer();
        // With no peer to convert it, the point is returned as it came.
        return peer ? peer->PeerGlobalToLocal(global) : global;
    }
    nubraui::ui::PointF PeerGlobalMousePosition() const override
    {
        nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer();
        return peer ? peer->PeerGlobalMousePosition() : nubraui::ui::PointF{};
    }

private:
    TarvelTimelinePanel& m_panel;
};

TarvelTimelinePanel::TarvelTimelinePanel(pellowhost::ITabType tabType, std::u16string title)
    : pellowhost::PellowPanel(tabType, std::move(title), true)
{
    // Starts greyed when no stage view is active; InitControls decides this again once the track
    // control has its view.
    if (!ActiveStageView())
        SetDisabled(true);
    // Each listener added here is removed in the destructor, and a new one needs its counterpart
    // there, or the broadcaster would go on calling a destroyed panel. The listeners for
    // activations and unlinked views are added later, in InitControls.
    ksadocmodel::messaging::GetNonEmptyActionContainerAddedMessageBroadcaster().AddListener(*this);
    ksadocmodel::messaging::GetNonEmptyActionContainerRemovedMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetActiveFrameChangedMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetUpdateTracksMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetUpdateLayersMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetUpdateFPSMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetSetPlayModeMessageBroadcaster().AddListener(*this);
}

TarvelTimelinePanel::~TarvelTimelinePanel()
{
    ksadocmodel::messaging::GetNonEmptyActionContainerAddedMessageBroadcaster().RemoveListener(*this);
    ksadocmodel::messaging::GetNonEmptyActionContainerRemovedMessageBroadcaster().RemoveListener(*this);
    kestopro::messaging::GetActiveFrameChangedMessageBroadcaster().RemoveListener(*this);
    kestopro::messaging::GetUpdateTracksMessageBroadcaster().RemoveListener(*this);
    kestopro::messaging::GetUpdateLayersMessageBroadcaster().RemoveListener(*this);
    kestopro::messaging::GetUpdateFPSMessageBroadcaster().RemoveListener(*this);
    kestopro::messaging::GetSetPlayModeMessageBroadcaster().RemoveListener(*this);
    GetUnlinkSketchViewBroadcaster().RemoveListener(*this);
    // Only a panel that got through InitControls follows activations. The application object may
    // be gone by now, so it is looked up again before use.
    if (m_followsActivations)
        if (kestopro::Application* app = kestopro::Application::Get())
            if (app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
                app->UnregisterForDocumentViewActivationChangedMessage(*this);
    if (m_trackControl) {
        // The global pointer is cleared only while it still names this control, so one that
        // another panel has set since then stays in place.
        if (FindTimelineTrackControl() == m_trackControl.get())
            SetTimelineTrackControl(nullptr);
        if (nubraui::ui::UI_ScrollView* container = GetControlsContainer())
            container->SetContent(nullptr);
        m_trackControl->DocumentViewActivationChanged(nullptr);
        // The control is held by shared pointer and may live on elsewhere, whereas its peer goes
        // away with the panel. Detaching keeps it from calling a peer that no longer exists.
        m_trackControl->UI_SetPeer(nullptr);
    }
    if (m_childRoot)
        m_childRoot->UI_SetPeer(nullptr);
}

pellowhost::PanelRef TarvelTimelinePanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<TarvelTimelinePanel>(tabType, std::move(title));
}

void TarvelTimelinePanel::FinishCreate()
{
    // The base class goes first, since the controls container is tested right after it. The second
    // half of that test keeps a repeated call from building the controls twice.
    pellowhost::PellowPanel::FinishCreate();
    if (!GetControlsContainer() || m_trackControl)
        return;
    if (const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager())
        if (const std::optional<std::string> layout = resources->GetText("timelinepanel", "xml"))
            BuildControls(*layout);
}

// Returns false when the controls exist already or the layout cannot be built. A layout error is
// written to the trace and goes no further, which leaves the panel without a track control.
bool TarvelTimelinePanel::BuildControls(const std::string& layout)
{
    if (m_trackControl)
        return false;
    nubraui::ui::UI_ControlIdMap ids;
    nubraui::controls::UI_ViewP root;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "timelinepanel");
        root = builder.Build(nullptr, ids, &InstantiateCustomControl);
    } catch (const nubraui::ui::UI_NodeBuilderError& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("timelinepanel: ") + error.what()));
        return false;
    }
    InitControls(std::move(root), ids);
    return true;
}

// Joins the built views to the panel, and the order matters. The track control leaves the layout
// tree before the tree is kept as m_childRoot, the scroll bars are added before the control
// receives the map of children, and the view is read only after the control has bound itself to
// one.
void TarvelTimelinePanel::InitControls(nubraui::controls::UI_ViewP root, const nubraui::ui::UI_ControlIdMap& ids)
{
    std::shared_ptr<TarvelTrackControl> track = nubraui::ui::GetTypedControlForID<TarvelTrackControl>(ids, "TrackControl");
    if (m_trackControl || !root)
        return;
    m_trackControl = std::move(track);
    // The track control fills the panel as the container's content; the
    // layout's other controls are drawn over it and take the presses that
    // land on them.
    if (nubraui::controls::UI_View* parent = m_trackControl->GetParentView())
        parent->RemoveChild(m_trackControl.get());
    m_childRoot = std::move(root);
    m_controlPeer = std::make_unique<ControlPeer>(*this);
    m_trackControl->UI_SetPeer(m_controlPeer.get());
    // The tree of children is no longer connected to the track control, so it needs a peer of its
    // own to repaint through the panel.
    m_childPeer = std::make_unique<ControlPeer>(*this);
    m_childRoot->UI_SetPeer(m_childPeer.get());
    DressTimelineControls(ids);
    // The map holds plain pointers into the tree under m_childRoot, so a node must not leave that
    // tree while it is listed here. The track control is left out because the panel treats it
    // separately.
    m_childNodes.clear();
    for (const auto& [id, node] : ids)
        if (node != m_trackControl)
            m_childNodes[id] = node.get();
    // The scroll bars are the panel's own, placed by the control.
    const std::pair<const char*, nubraui::controls::RectF> bars[] = {{"HorzScrollBar", {0, 0, 100, 15}},
                                                                    {"VertScrollBar", {0, 0, 15, 100}}};
    for (const auto& [id, frame] : bars) {
        auto bar = std::make_shared<TimelineScrollBar>();
        bar->SetNodeID(id);
        bar->SetFrame(frame);
        // The pointer is stored before the bar is moved into the tree, since the move empties the
        // local variable.
        m_childNodes[id] = bar.get();
        m_childRoot->AppendChild(std::move(bar));
    }
    // The bottom row keeps the layout's room for the playback buttons and
    // the status bar.
    const nubraui::controls::UI_View* playback = FindChild("PlaybackControl");
    const nubraui::controls::UI_View* status = FindChild("StatusWindow");
    // A child that the layout lacks takes up no width.
    m_trackControl->SetBottomChildWidths(playback ? playback->GetFrame().width : 0,
                                         status ? status->GetFrame().width : 0);
    // The context menus show through the panel's menu runner: disabled
    // items greyed, checked ones with their mark, submenus nested.
    m_trackControl->SetContextMenuRunner([this](const TimelineMenu& menu, TPoint at) {
        pellowhost::FlyoutMenu shown;
        BuildTimelineFlyout(menu, shown.items);
        // Zero means that nothing was chosen. It cannot be mistaken for a command, because an item
        // with id 0 is a separator or the parent of a submenu.
        if (shown.items.empty())
            return 0;
        return static_cast<int>(RunPanelMenu(shown, {at.x, at.y, 0, 0}));
    });
    // The frame menu's Actions item shows or hides the Actions panel.
    TarvelTrackControl::ActionsPanelAccess actions;
    // Without a panel manager the Actions panel counts as not shown, and the toggle below does
    // nothing.
    actions.shown = [] {
        pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
        return manager && manager->IsPanelShown(pellowhost::kActionsPanel);
    };
    actions.toggle = [] {
        if (!pellowhost::PanelManager::PeekInstance())
            return;
        pellowhost::PellowWorkspaceUtil::ToggleTabState(nullptr, pellowhost::kActionsPanel);
        // The shown panel keeps the keyboard when another panel is clicked.
        pellowhost::PellowPanel* focused = pellowhost::PellowWorkspaceUtil::GetFocusedTabPanel();
        // The toggle may just as well have hidden the panel, so the focus is checked before the
        // flag is set on it.
        if (focused && focused->GetTabType() == pellowhost::kActionsPanel)
            focused->SetKeepsFocus(true);
    };
    m_trackControl->SetActionsPanelAccess(std::move(actions));
    AttachPanelContents(m_trackControl.get());
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    // The tree gets the panel's size before the control places its children inside it.
    m_childRoot->SetFrame({0, 0, rect.width, rect.height});

    SetTimelineTrackControl(m_trackControl.get());
    // The control connects and places its children, binds itself to the
    // active stage view and follows the application's activations.
    m_trackControl->InitControls(m_childNodes);
    m_trackControl->CalcGridDims();
    UpdateLayers();
    if (kestopro::Application* app = kestopro::Application::Get()) {
        if (!app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
            app->RegisterForDocumentViewActivationChangedMessage(*this);
        // Tells the destructor that there is a registration to undo.
        m_followsActivations = true;
    }
    // The view is taken from the control, which has just bound itself to the active one, so panel
    // and control start from the same view. Later messages are compared with m_currentView.
    m_currentView = m_trackControl->GetCurrentView();
    SetDisabled(m_currentView == nullptr);
    GetUnlinkSketchViewBroadcaster().AddListener(*this);
}

// Brings the whole control in line with its view: page, active frame, labels, scroll bar and layer
// list. Without a view the page is cleared, so the control does not keep one from a closed
// document.
void TarvelTimelinePanel::UpdateLayers()
{
    if (!m_trackControl)
        return;
    TarvelTrackControl& control = *m_trackControl;
    CSketchView* view = control.GetCurrentView();
    if (!view) {
        control.SetPage(nullptr);
        return;
    }
    control.SetPage(view->GetPage());
    control.SetFrameNum(view->ActiveFrame());
    // Covers the frames in sight: with mStartFrame at 10 and 50 frames visible, the counter is
    // repainted from 10 to 60.
    control.F4_InvalidateCounter(control.mStartFrame, control.mStartFrame + control.mVisibleFrameCount, nullptr);
    control.F4_InvalidateLayerLabels();
    control.F4_UpdateVertScrollBar();
    CDocumentPage* page = control.GetPage();
    // Control style 1 is kept only on a symbol's page. On any other page the control goes back to
    // style 0 before its layer list is rebuilt.
    if (page && !page->IsSymbol() && control.mControlStyle == 1)
        control.SetControlStyle(0, 2);
    control.UpdateLayerList();
}

void TarvelTimelinePanel::UpdateTracks(int first, int last)
{
    if (!m_trackControl)
        return;
    TarvelTrackControl& control = *m_trackControl;
    CSketchView* view = control.GetCurrentView();
    if (!view)
        return;
    control.SetPage(view->GetPage());
    // The pair 0, 0 stands for a range and not for frame 0 alone: with 40 visible frames it
    // becomes 0 to 40, while 5, 5 remains a single frame.
    if (first == 0 && last == 0)
        last = control.mVisibleFrameCount;
    control.F4_InvalidateCounter(first, last, nullptr);
    control.InvalidateFrames(first, last);
    control.SetFrameNum(view->ActiveFrame());
    control.F4_UpdateHorzScrollBar();
    control.F4_UpdateVertScrollBar();
}

void TarvelTimelinePanel::SetFrameNum(int frame)
{
    if (m_trackControl)
        m_trackControl->SetFrameNum(frame);
}

// The order sets what covers what: the panel's background, then the track control, then the
// children over it.
void TarvelTimelinePanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    pellowhost::PellowPanel::UI_Draw(drawbot);
    if (m_trackControl)
        m_trackControl->UI_Paint(drawbot, UI_GetLocalRectF());
    if (m_childRoot)
        m_childRoot->UI_Draw(drawbot);
}

bool TarvelTimelinePanel::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    // The panel sees every event first, even when it is disabled or has no track control; in those
    // cases nothing else receives it.
    bool handled = pellowhost::PellowPanel::UI_DoMouseEvent(node, event);
    if (!m_trackControl || IsDisabled())
        return handled;
    using nubraui::ui::MouseEvent;
    // A press on a child control belongs to it until the release; moves
    // without a press keep the children's hover state.
    if (event.GetAction() == MouseEvent::kPress)
        m_pressOnChild = m_childRoot && m_childRoot->ChildAt(event.GetPosition()) != nullptr;
    // Children get events while a press that began on them lasts, and also plain moves. During a
    // drag that began on the track control IsMouseDown is true, so the moves stay with the track
    // control even when they cross a child.
    const bool toChild =
        m_childRoot && (m_pressOnChild || (event.GetAction() == MouseEvent::kMove && !m_trackControl->IsMouseDown()));
    if (toChild) {
        // The dispatch stands before the || so that it runs even when the panel has already
        // handled the event; the other way round it would be skipped.
        handled = m_childRoot->DispatchMouseToChild(event) || handled;
        if (event.GetAction() == MouseEvent::kRelease)
            m_pressOnChild = false;
        if (m_pressOnChild)
            return handled;
    }
    // A hover move that went to the children stops there. The release that ends a press on a child
    // is not a move, so it goes on to the track control as well.
    if (event.GetAction() != MouseEvent::kMove || !toChild)
        handled = m_trackControl->UI_DoMouseEvent(m_trackControl.get(), event) || handled;
    return handled;
}

bool TarvelTimelinePanel::UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t modifiers)
{
    // Over a child the track control is not asked, so its tool cursors do not show on top of
    // buttons and scroll bars.
    if (m_trackControl && !IsDisabled() && !(m_childRoot && m_childRoot->ChildAt(point)) &&
        m_trackControl->UI_DoCursor(m_trackControl.get(), point, modifiers))
        return true;
    return pellowhost::PellowPanel::UI_DoCursor(node, point, modifiers);
}

nubraui::controls::UI_View* TarvelTimelinePanel::FocusedChild() const
{
    const nubraui::ui::UI_SubView* focus = nubraui::ui::UI_SubView::UI_GetKeyboardFocus();
    if (!focus || IsDisabled())
        return nullptr;
    // Looks for the focused view among the known children and returns the map's own pointer, which
    // already has the view type the callers need. Focus on the track control or outside the panel
    // gives null, as does a disabled panel.
    for (const auto& [id, node] : m_childNodes)
        if (node == focus && node != m_trackControl.get())
            return node;
    return nullptr;
}

bool TarvelTimelinePanel::UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& event)
{
    nubraui::controls::UI_View* child = FocusedChild();
    // Only a focused child can hold a key back from the shortcuts; without one they keep their
    // usual precedence.
    return child && child->UI_WantsKeyBeforeShortcuts(event);
}

bool TarvelTimelinePanel::UI_TakesTabKey() const
{
    // Tab stays in the panel only while a number field is being edited in place. The cast gives
    // null both when no child has the focus and when the child is of another type.
    auto* field = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(FocusedChild());
    return field && field->IsEditingInPlace();
}

bool TarvelTimelinePanel::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event)
{
    // Keys are offered to the focused child first, then to the track control, then to the panel,
    // and stop at the first that handles them. After a child has used one, the whole panel is
    // repainted.
    if (nubraui::controls::UI_View* child = FocusedChild(); child && child->UI_DoKeyboardEvent(child, event)) {
        UI_Invalidate();
        return true;
    }
    if (m_trackControl && !IsDisabled() && m_trackControl->UI_DoKeyboardEvent(m_trackControl.get(), event))
        return true;
    return pellowhost::PellowPanel::UI_DoKeyboardEvent(node, event);
}

nubraui::controls::UI_View* TarvelTimelinePanel::FindChild(const std::string& id) const
{
    const auto it = m_childNodes.find(id);
    return it == m_childNodes.end() ? nullptr : it->second;
}

bool TarvelTimelinePanel::UI_DoTimerNotify(int id)
{
    // Ids from kControlTimerBase upwards belong to the track control and lose the base here,
    // undoing what ControlPeer added. Lower ids are the panel's own.
    if (m_trackControl && id >= kControlTimerBase)
        return m_trackControl->UI_DoTimerNotify(id - kControlTimerBase);
    return pellowhost::PellowPanel::UI_DoTimerNotify(id);
}

void TarvelTimelinePanel::UI_SizeChanged()
{
    pellowhost::PellowPanel::UI_SizeChanged();
    if (!m_trackControl)
        return;
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    if (m_childRoot)
        m_childRoot->SetFrame({0, 0, rect.width, rect.height});
    // The frame comes first, so that the layer count and the scroll bars are refreshed after the
    // control has its new size.
    m_trackControl->SetFrame({0, 0, rect.width, rect.height});
    m_trackControl->CalcNumVisibleLayers();
    m_trackControl->F4_UpdateHorzScrollBar();
    m_trackControl->F4_UpdateVertScrollBar();
}

void TarvelTimelinePanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    // Without a view there is no timeline for the options to act on, so the menu stays empty.
    if (!m_trackControl || !m_trackControl->GetCurrentView())
        return;
    const TarvelTrackControl& control = *m_trackControl;
    for (const TimelineOptionItem& item : kTimelineOptionItems) {
        // The state is chosen by id range, and ids below kTimelineOptionPreview are zoom sizes
        // numbered from kTimelineOptionTiny. If that constant is the first row's 40000, Normal
        // (40002) asks for zoom 2. DoFlyoutMenuCommand divides the ids in the same way, so the two
        // must be changed together.
        TarvelTrackControl::ItemState state;
        if (item.id < kTimelineOptionPreview)
            state = control.OnUpdateHeaderZoom(static_cast<int>(item.id - kTimelineOptionTiny));
        else if (item.id == kTimelineOptionPreview || item.id == kTimelineOptionPreviewInContext)
            state = control.OnUpdateHeaderPreview(item.id == kTimelineOptionPreviewInContext);
        else if (item.id == kTimelineOptionShort)
            state = control.OnUpdateHeaderZoomShort();
        else
            state = control.OnUpdateHeaderSpan();
        menu.Add(LoadTimelineText(item.key), item.id, state.enabled, state.checked);
        if (item.separatorAfter)
            menu.AddSeparator();
    }
}

bool TarvelTimelinePanel::DoFlyoutMenuCommand(unsigned id)
{
    // Ids outside the options' range are reported as not handled, which leaves them to the caller.
    if (id < kTimelineOptionTiny || id > kTimelineOptionSpan)
        return false;
    // The id belongs to this panel even when there is no control to act on, so it counts as
    // handled.
    if (!m_trackControl)
        return true;
    TarvelTrackControl& control = *m_trackControl;
    if (id < kTimelineOptionPreview)
        control.OnHeaderZoom(static_cast<int>(id - kTimelineOptionTiny));
    else if (id == kTimelineOptionPreview || id == kTimelineOptionPreviewInContext)
        control.OnHeaderPreview(id == kTimelineOptionPreviewInContext);
    else if (id == kTimelineOptionShort)
        control.OnHeaderZoomShort();
    else
        control.OnHeaderSpan();
    return true;
}

namespace {

// The keyframe whose script a container is, when it is one.
CPicFrame* FrameOfActions(CActionTextContainer* container)
{
    // A container of another kind gives null, which ActionsOfFrameChanged then ignores.
    auto* actions = dynamic_cast<CFrameActionContainer*>(container);
    return actions ? actions->GetFrame() : nullptr;
}

} // namespace

void TarvelTimelinePanel::ActionsOfFrameChanged(CPicFrame* frame)
{
    // Script changes arrive for every open document, and only those in the current view's document
    // matter here.
    if (!frame || !m_currentView || frame->OwnerDoc() != m_currentView->GetDocument())
        return;
    // Frame and range are the same number, so only this frame's column is refreshed; for frame 0
    // UpdateTracks widens the pair to its range.
    const int n = frame->FrameNum();
    UpdateTracks(n, n);
}

void TarvelTimelinePanel::ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerAddedMessage& message)
{
    ActionsOfFrameChanged(FrameOfActions(message.container));
}

void TarvelTimelinePanel::ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage& message)
{
    ActionsOfFrameChanged(FrameOfActions(message.container));
}

void TarvelTimelinePanel::ListenToMessage(const kestopro::messaging::ActiveFrameChangedMessage& message)
{
    if (message.view == m_currentView)
        SetFrameNum(message.frame);
}

void TarvelTimelinePanel::ListenToMessage(const kestopro::messaging::UpdateTracksMessage& message)
{
    if (message.view == m_currentView)
        UpdateTracks(message.first, message.last);
}

void TarvelTimelinePanel::ListenToMessage(const kestopro::messaging::UpdateLayersMessage& message)
{
    if (message.view == m_currentView)
        UpdateLayers();
}

void TarvelTimelinePanel::ListenToMessage(const kestopro::messaging::UpdateFPSMessage& message)
{
    // Compared with the control's own view and not with m_currentView. The test for null keeps a
    // message without a view from matching a control that has none.
    if (m_trackControl && message.view && message.view == m_trackControl->GetView())
        m_trackControl->SetFPS(message.rate);
}

void TarvelTimelinePanel::ListenToMessage(const kestopro::messaging::SetPlayModeMessage& message)
{
    if (m_trackControl && message.view && message.view == m_trackControl->GetView())
        m_trackControl->SetPlayMode(message.playing, message.second);
}

void TarvelTimelinePanel::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    // A script or text document greys the panel but keeps its view. (A
    // drawing is first announced before its stage view exists, and then
    // again with it: while a stage view is active, the first is passed by.)
    if (message.GetView() && !message.GetSketchView()) {
        // With no stage view active the panel is greyed, but m_currentView is kept, so messages
        // for that view still update the timeline underneath.
        if (!ActiveStageView())
            SetDisabled(true);
        return;
    }
    // Reached with a stage view, which becomes current and enables the panel, or with no view at
    // all, which clears it and greys the panel.
    m_currentView = message.GetSketchView();
    SetDisabled(m_currentView == nullptr);
}

void TarvelTimelinePanel::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    if (message.view != m_currentView)
        return;
    SetDisabled(true);
    // The pointer has to be dropped here because the panel does not own the view:
    // ActionsOfFrameChanged reads the document through m_currentView and tests it only for null.
    m_currentView = nullptr;
}

// Ties the panel's id to Make, so the factory can create the panel by id; this has to happen
// before it is first asked for.
void RegisterTimelinePanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(TarvelTimelinePanel::kID, &TarvelTimelinePanel::Make);
}

} // namespace tarvel
