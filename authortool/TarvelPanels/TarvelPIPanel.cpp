/*
 * Hosts the inspector in a dockable panel and owns the PIManager that feeds it. The inspector is
 * drawn by the panel, so the panel passes drawing, mouse events, keys and drags on to it by hand.
 * Selections arrive by request: m_request asks the SelectionManager for its recent selection, and
 * the manager hears the resulting broadcast. One timer delays such requests, and a second polls
 * until a frame drag in the timeline has ended.
 */
#include "TarvelPanels/TarvelPIPanel.h"

#include "TarvelPanels/TarvelPI.h"
#include "nubraui/controls/MultiColumnTree.h"
#include "nubraui/controls/Slider.h"
#include "nubraui/drawbot/Drawbot.h"
#include "revozodod/Locale.h"
#include "ui/UI_TarvelControls_Kesto/FilterEditorTree.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace tarvel {

const char* const TabType_PIPanel = "Properties";

// The manager receives the panel while it is still under construction, so its constructor may do
// no more than store the pointer; the inspector follows in FinishCreate. It is held by a
// shared_ptr because the stage's suspend hook takes a reference through weak_from_this.
PIPanel::PIPanel(pellowhost::ITabType tabType, std::u16string name)
    : PellowPanel(tabType, std::move(name), true), m_manager(std::make_shared<PIManager>(this))
{
}

PIPanel::~PIPanel()
{
    // Timers that are still installed would call into a destroyed panel, so they go first.
    if (m_timerPending)
        UI_RemoveTimer(kSelectionTimerID);
    if (m_frameDragWatch)
        UI_RemoveTimer(kFrameDragTimerID);
    m_manager.reset();
}

pellowhost::PanelRef PIPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    if (title.empty())
        title = revozodod::config::Localizer::Get().GetLocalizedString("$$$/IDS_PI_INSPECTOR=Properties");
    return std::make_shared<PIPanel>(tabType, std::move(title));
}

// Null until the manager has made its inspector, so callers test the result.
PropertyInspector* PIPanel::GetInspector() const
{
    return m_manager ? m_manager->GetInspector() : nullptr;
}

void PIPanel::CreateControlsContainer()
{
    PellowPanel::CreateControlsContainer();
}

void PIPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    // Without a controls container there is nothing to put the inspector into, and no selection is
    // requested.
    if (!GetControlsContainer())
        return;
    m_manager->ConstructPropertyInspector();
    if (PropertyInspector* inspector = GetInspector())
        inspector->UpdateInspector();
    if (SelectionManager* selection = SelectionManager::GetInstance()) {
        // The check keeps a second FinishCreate from subscribing twice, which would send each
        // request twice.
        if (!m_request.HasListener(selection->RecentSelectionListener()))
            m_request.AddListener(selection->RecentSelectionListener());
    }
    // Comes last, because the answer needs both the listener and an inspector that is already in
    // place.
    m_request.BroadcastMessage(RequestRecentSelectionChangeMessage{});
}

void PIPanel::AttachPanelContents(nubraui::ui::UI_SubView* node)
{
    PellowPanel::AttachPanelContents(node);
}

void PIPanel::DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const
{
    sizes.push_back({256, 500});
}

std::u16string PIPanel::GetHelpID()
{
    std::u16string help = PellowPanel::GetHelpID();
    // When there is an inspector, its help id replaces the panel's own.
    if (PropertyInspector* inspector = GetInspector())
        help = inspector->GetHelpID();
    return help;
}

void PIPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    // The inspector is laid out in the panel's local rectangle, since it is drawn at the panel's
    // origin.
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    if (PropertyInspector* inspector = GetInspector())
        inspector->UpdateSize(rect);
    UpdateSize(rect);
    if (!GetHostedControls().empty())
        HostedControlsMoved();
}

// Requests the recent selection, at once or after a delay. The immediate form cancels a waiting
// timer first, so that one change is not asked about twice.
void PIPanel::DirtySelection(bool immediately)
{
    if (immediately) {
        if (m_timerPending) {
            UI_RemoveTimer(kSelectionTimerID);
            m_timerPending = false;
        }
        m_request.BroadcastMessage(RequestRecentSelectionChangeMessage{});
        return;
    }
    // The request itself goes out from UI_DoTimerNotify when this timer fires.
    UI_InstallTimer(kSelectionDelaySeconds, kSelectionTimerID);
    m_timerPending = true;
}

void PIPanel::AskAgainAfterFrameDrag()
{
    // GetFrameSelectionType may call this many times in one drag; the flag keeps it to a single
    // timer.
    if (m_frameDragWatch)
        return;
    m_frameDragWatch = true;
    UI_InstallTimer(kFrameDragCheckSeconds, kFrameDragTimerID);
}

bool PIPanel::UI_DoTimerNotify(int id)
{
    if (id == kFrameDragTimerID && m_frameDragWatch) {
        // Leaves the timer installed, so the question is asked again at the next tick for as long
        // as the drag goes on.
        if (PIManager::FrameDragRuns())
            return true;
        UI_RemoveTimer(kFrameDragTimerID);
        // Cleared before the request, so that a new drag found while it is answered can start its
        // own watch.
        m_frameDragWatch = false;
        DirtySelection(true);
        return true;
    }
    if (id != kSelectionTimerID)
        return false;
    // Makes the timer fire once: it is removed at its first notice.
    if (m_timerPending)
        UI_RemoveTimer(kSelectionTimerID);
    // Reset before the broadcast, so that a DirtySelection caused by the answer can schedule the
    // next request and have it remembered.
    m_timerPending = false;
    m_request.BroadcastMessage(RequestRecentSelectionChangeMessage{});
    return true;
}

void PIPanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    PropertyInspector* inspector = GetInspector();
    if (!inspector || inspector->GetSelectionType() != kSelectionTypeMotionTween)
        return;
    // The local reference keeps the section alive while option, a plain pointer into it, is used.
    PISectionP section = inspector->AcquireInspectorSection(kMotionTweenOptionsSection);
    auto* option = dynamic_cast<AlwaysShowMotionPathsOption*>(section.get());
    if (!option)
        return;
    menu.Add(revozodod::config::Localizer::Get().GetLocalizedString(
                 "$$$/nubraworkspace/sharedui/PropertiesPanel/Always Show Motion Paths=Always Show Motion Paths"),
             kAlwaysShowMotionPathsCommand, true, option->OnUpdateAlwaysShowMotionPaths());
}

bool PIPanel::DoFlyoutMenuCommand(unsigned id)
{
    // The options section is looked up again when the command runs: the
    // inspector may have rebuilt its sections since the menu was made.
    if (id == kAlwaysShowMotionPathsCommand)
        if (PropertyInspector* inspector = GetInspector())
            if (auto* option = dynamic_cast<AlwaysShowMotionPathsOption*>(
                    inspector->AcquireInspectorSection(kMotionTweenOptionsSection).get()))
                option->OnAlwaysShowMotionPaths();
    return true;
}

void PIPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    // The panel paints first and the inspector goes on top of it.
    PellowPanel::UI_Draw(drawbot);
    if (PropertyInspector* inspector = GetInspector())
        inspector->UI_Draw(drawbot);
}

bool PIPanel::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    // The base class sees the event too, but the inspector's answer is the one returned.
    PellowPanel::UI_DoMouseEvent(node, event);
    PropertyInspector* inspector = GetInspector();
    if (!inspector)
        return false;
    const bool handled = inspector->UI_DoMouseEvent(inspector, event);
    // Redraws after each event, handled or not, since the inspector has no repaint of its own
    // outside UI_Draw of this panel.
    UI_Invalidate();
    return handled;
}

nubraui::controls::UI_View* PIPanel::FocusedField() const
{
    // The inspector is drawn by the panel rather than hosted in it: keys go
    // to its number field, slider or text field that was clicked last.
    nubraui::ui::UI_SubView* focus = nubraui::ui::UI_SubView::UI_GetKeyboardFocus();
    // The casts run in order and the first match wins; a null focus fails them all.
    nubraui::controls::UI_View* field = dynamic_cast<UI_HotTextNumber_Kesto*>(focus);
    if (!field)
        field = dynamic_cast<nubraui::controls::UI_Slider*>(focus);
    // Text fields and popups that have a view peer are left out.
    if (auto* text = dynamic_cast<nubraui::controls::UI_TextEdit*>(focus); !field && text && !text->GetViewPeer())
        field = text;
    // A drawn popup with a text field (a font name's) is typed in too.
    if (auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(focus);
        !field && popup && popup->GetPopupType() != 0 && !popup->GetViewPeer())
        field = popup;
    // The filter tree clicked last: its Tab moves on to its value controls.
    if (!field)
        field = dynamic_cast<nubraui::controls::FilterEditor_MultiColumnTree*>(focus);
    // A field can keep the focus after its section was hidden, so an invisible one gets no keys.
    if (!field || !GetInspector() || !field->IsVisibleInTree())
        return nullptr;
    return field;
}

bool PIPanel::UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& event)
{
    nubraui::controls::UI_View* field = FocusedField();
    return field && field->UI_WantsKeyBeforeShortcuts(event);
}

bool PIPanel::UI_TakesTabKey() const
{
    nubraui::controls::UI_View* field = FocusedField();
    return field && field->UI_TakesTabKey();
}

bool PIPanel::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event)
{
    nubraui::controls::UI_View* field = FocusedField();
    if (!field)
        return PellowPanel::UI_DoKeyboardEvent(node, event);
    // Once a field has the focus, a key it does not handle is reported as unhandled and is not
    // offered to the base panel.
    const bool handled = field->UI_DoKeyboardEvent(field, event);
    UI_Invalidate();
    return handled;
}

// Returns the visible tree under the point, or null. local is meaningful just when a tree is
// returned; otherwise it stops at whatever view the search reached.
nubraui::controls::FilterEditor_MultiColumnTree* PIPanel::DropTreeAt(nubraui::ui::PointF point,
                                                                     nubraui::ui::PointF& local) const
{
    // The inspector is drawn at the panel's origin: down its views to the
    // tree under the point.
    nubraui::controls::UI_View* view = GetInspector();
    local = point;
    while (view) {
        if (auto* tree = dynamic_cast<nubraui::controls::FilterEditor_MultiColumnTree*>(view))
            return tree->IsVisibleInTree() ? tree : nullptr;
        nubraui::controls::UI_View* child = view->ChildAt(local);
        if (!child)
            return nullptr;
        // Converts to the child's coordinates at each level: point (50, 120) in a child at (10,
        // 100) becomes (40, 20).
        local.x -= child->GetFrame().x;
        local.y -= child->GetFrame().y;
        view = child;
    }
    return nullptr;
}

bool PIPanel::OfferDragToTree(int action, nubraui::ui::PointF point, const DropData& data)
{
    using namespace nubraui::controls;
    PointF local;
    FilterEditor_MultiColumnTree* tree = DropTreeAt(point, local);
    // Off the tree it was over: that tree hears the drag leave.
    if (m_dragInTree && (!tree || action == kDropLeft)) {
        // The earlier tree is found again from the last point instead of being kept as a pointer,
        // which could dangle once the sections are rebuilt. If it is the tree handled below, it is
        // skipped here and told once.
        PointF before;
        if (FilterEditor_MultiColumnTree* left = DropTreeAt(m_dragPoint, before); left && left != tree)
            left->HandleDropSupport(kDropLeft, nullptr);
        m_dragInTree = false;
    }
    if (!tree || action == kDropLeft) {
        if (tree)
            tree->HandleDropSupport(kDropLeft, nullptr);
        UI_Invalidate();
        return false;
    }
    // The drag data lives on the stack, so the tree may use it just during these calls.
    MemoryDragData drag;
    for (const auto& [type, bytes] : data.data)
        drag.Put(type, bytes);
    DropSupportData support;
    support.position = local;
    support.dragData = &drag;
    // The first move over a tree is announced as an entry before the move itself is passed on.
    if (action == kDropDraggedOver && !m_dragInTree)
        tree->HandleDropSupport(kDropEntered, &support);
    tree->HandleDropSupport(action, &support);
    // A drop ends the drag, so no tree counts as being dragged over afterwards.
    m_dragInTree = action != kDropDropped;
    m_dragPoint = point;
    UI_Invalidate();
    // The tree sets accept, and that answer decides whether the drag may drop at this point.
    return support.accept;
}

bool PIPanel::UI_AcceptsDrop(const DropData& data)
{
    // Where it may go is decided at each point of the drag.
    return !data.data.empty() && GetInspector();
}

bool PIPanel::UI_DoDragMove(nubraui::ui::PointF point, const DropData& data)
{
    return OfferDragToTree(nubraui::controls::kDropDraggedOver, point, data);
}

void PIPanel::UI_DoDragLeave()
{
    // A leave brings no point of its own, so the last one offered to a tree is used to find it.
    OfferDragToTree(nubraui::controls::kDropLeft, m_dragPoint, {});
}

bool PIPanel::UI_DoDrop(nubraui::ui::PointF point, const DropData& data)
{
    return OfferDragToTree(nubraui::controls::kDropDropped, point, data);
}

void RegisterPropertiesPanel()
{
    // The factory creates the panel through Make, which also supplies the localized title when it
    // is given none.
    pellowhost::PanelFactory::RegisterPanelClass(PIPanel::kID, &PIPanel::Make);
}

} // namespace tarvel
