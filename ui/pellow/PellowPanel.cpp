/*
 * Ties a toolkit view to a framework widget through two handles, m_hostWidget for the palette or
 * document and m_hostView for the widget that shows the view. Either Initialize or CreateYourself
 * builds the scroll container and inserts the view, and FinishCreate then marks the panel created.
 * After that the framework drives it through HandleHostEvent, which passes on closing, visibility,
 * focus, size and menu events. Closing goes through the panel manager, while focus changes are
 * reported to the workspace. Both handles become null once the host goes away, so methods test
 * them before use.
 */
#include "ui/pellow/PellowPanel.h"

#include <cmath>

#include <algorithm>

#include "Preferences/KestoHelp.h"
#include "Utility/CStringZ.h"
#include "nubraui/drawbot/Drawbot.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/Icons.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WidgetQueries_p.h"

namespace pellowhost {

using namespace detail;

namespace {

PellowPanel::FlyoutMenuRunner& Runner()
{
    // A function-local static is built on first use, so a runner can be installed during start-up
    // whatever the order of static initialisation. All panels share it.
    static PellowPanel::FlyoutMenuRunner runner;
    return runner;
}

// Walks upwards from the parent, so the widget itself is never tested. A null widget, a failed
// parent query or the top of the tree gives null.
PELLOWWidgetRef Ancestor(PELLOWWidgetRef widget, bool (*is)(PELLOWWidgetRef))
{
    PELLOWWidgetRef w = widget;
    while (w) {
        PELLOWWidgetRef parent = nullptr;
        if (PELLOWWidgetGetParent(w, &parent) != kPellowOK)
            return nullptr;
        w = parent;
        if (w && is(w))
            return w;
    }
    return nullptr;
}





} // namespace

PellowPanel::PellowPanel(ITabType tabType, std::u16string name, bool wantsKeyboardFocus)
    : m_tabType(tabType), m_name(std::move(name)), m_wantsKeyboardFocus(wantsKeyboardFocus)
{
}

// Both handles name the given host from the start, so GetOrCreatePellowPalette returns it instead
// of making a palette. The unnamed flag is ignored.
PellowPanel::PellowPanel(ITabType tabType, std::u16string name, PELLOWWidgetRef hostView, bool,
                         bool wantsKeyboardFocus)
    : m_tabType(tabType), m_name(std::move(name)), m_hostWidget(hostView), m_hostView(hostView),
      m_wantsKeyboardFocus(wantsKeyboardFocus)
{
}

PellowPanel::~PellowPanel()
{
    // The callbacks go first, so nothing later in the destructor can reach them.
    m_visibilityCallbacks.clear();
    if (m_hostView && PELLOWIsInitialized()) {
        nubraui::ui::UI_SubView* view = nullptr;
        // The host may already show another panel's view, so it is emptied only when it still
        // holds this one. The host widget itself is not destroyed here; DestroyYourself does that.
        if (PELLOWWidgetGetView(m_hostView, &view) == kPellowOK && view == this)
            PELLOWWidgetInsertView(m_hostView, nullptr, 0);
    }
    if (UI_HasKeyboardFocus())
        UI_LoseKeyboardFocus();
    m_controls.reset();
    m_hostWidget = m_hostView = nullptr;
}

// ---- creation

void PellowPanel::CreateControlsContainer()
{
    m_controls = std::make_unique<nubraui::ui::UI_ScrollView>();
    m_controls->UI_SetParent(this);
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    m_controls->UI_SetSize(rect.width, rect.height);
}

// Contents reach the screen only through the scroll container, so this must follow Initialize or
// CreateYourself. Earlier, the node is merely resized and not attached.
void PellowPanel::AttachPanelContents(nubraui::ui::UI_SubView* node)
{
    if (!node)
        return;
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    node->UI_SetSize(rect.width, rect.height);
    if (m_controls) {
        m_controls->UI_SetSize(rect.width, rect.height);
        m_controls->SetContent(node);
    }
}

// The path for a panel whose host view already exists. Without a host the container is still built
// and shown, but no view is inserted and the bounds keep their old size.
void PellowPanel::Initialize()
{
    CreateControlsContainer();
    SetTargetControl(m_hostView);
    if (m_hostView)
        PELLOWWidgetInsertView(m_hostView, this, 18);
    SyncWithPellowBounds();
    UI_Show(true);
}

// The size and the flag passed in are ignored: the starting size is GetInitialSize held between
// the panel's limits, and only the preferred size comes from the caller. False means that no
// palette could be made; m_hostView is then left as it was.
bool PellowPanel::CreateYourself(PELLOWWidgetRef parent, PELLOWSize, PELLOWSize preferred, bool)
{
    const PELLOWSize minimum = GetMinSize();
    const PELLOWSize maximum = GetMaxSize();
    const PELLOWSize initial = ClampSize(GetInitialSize(), minimum, maximum);
    CreateControlsContainer();
    PELLOWWidgetRef palette = GetOrCreatePellowPalette(parent, minimum, initial, preferred, maximum);
    if (!palette)
        return false;
    UI_SetSize(initial.width, initial.height);
    if (m_controls)
        m_controls->UI_SetSize(initial.width, initial.height);
    // A palette taken over through AdoptHostWidget sets only m_hostWidget; the view handle follows
    // here, and syncing and snapping depend on it.
    m_hostView = palette;
    SetTargetControl(palette);
    PELLOWWidgetInsertView(palette, this, 18);
    UI_Show(true);
    return true;
}

// An existing or adopted host is returned as it is and the sizes are ignored. After a failure
// m_hostWidget stays null, so a later call tries again.
PELLOWWidgetRef PellowPanel::GetOrCreatePellowPalette(PELLOWWidgetRef parent, PELLOWSize minimum, PELLOWSize initial,
                                                      PELLOWSize preferred, PELLOWSize maximum)
{
    if (m_hostWidget)
        return m_hostWidget;
    std::vector<PELLOWSize> sizes;
    // Only the number of state sizes is used, not their values.
    GetStateSizes(sizes);
    m_hostWidget = CreatePellowPalette(GetID(), m_name, static_cast<std::int32_t>(sizes.size()), parent, minimum,
                                       initial, preferred, maximum);
    return m_hostWidget;
}

PELLOWWidgetRef PellowPanel::CreatePellowPalette(ITabType id, const std::u16string& name, std::int32_t count,
                                                 PELLOWWidgetRef parent, PELLOWSize minimum, PELLOWSize initial,
                                                 PELLOWSize preferred, PELLOWSize maximum)
{
    std::u16string title = name;
    if (title.empty()) {
        // Peeking does not rely on a manager being there; without one a default-built factory
        // supplies the title.
        PanelManager* manager = PanelManager::PeekInstance();
        PanelFactory fallback;
        title = (manager ? manager->GetFactory() : fallback).GetPanelName(id);
    }
    PELLOWWidgetRef palette = nullptr;
    // The count is at least 1: a panel with no state sizes passes 1, one with three passes 3.
    if (PELLOWPaletteCreate(parent, 0, title, preferred, initial, minimum, maximum, initial, 0, std::max(count, 1),
                            &palette) != kPellowOK)
        return nullptr;
    PELLOWPaletteChangeMenu(palette, 0, 1);
    return palette;
}

void PellowPanel::FinishCreate()
{
    CreateIcon(GetID(), m_hostWidget);
    // From here on a visibility event no longer calls CreateYourself, and SyncWithPellowBounds
    // also repaints.
    m_created = true;
    if (m_controls) {
        m_controls->UI_SetShown(true);
        // The panel is enabled before the view check, so a disabled flag left from earlier does
        // not outlast a view that now exists.
        SetDisabled(false);
        if (ShouldGrayForView())
            SetDisabled(true);
    }
}

void PellowPanel::CreateIcon(ITabType id, PELLOWWidgetRef widget)
{
    PanelManager* manager = PanelManager::PeekInstance();
    // Only palettes take an icon here; a panel hosted in a document leaves at this point.
    if (!manager || !widget || !PELLOWIsPalette(widget))
        return;
    const std::string name = manager->GetIconModeString(id);
    if (name.empty())
        return;
    kestopro::IconOptions options(kestopro::kIconPanel, kestopro::kIconNormal);
    // The cast drops any fraction, so a factor of 1.5 asks for the icon at 1, here and in the
    // image conversion below.
    options.SetScaleFactor(static_cast<unsigned>(UI_GetScaleFactor()));
    std::shared_ptr<const kestopro::Icon> icon = kestopro::IconProvider::Get().GetIcon(name, options);
    if (!icon)
        return;
    m_icon = GetPELLOWImage(icon, static_cast<int>(UI_GetScaleFactor()), 1);
    PELLOWPaletteChangeIcon(widget, 0, &m_icon);
    PELLOWPaletteChangeIcon(widget, 1, &m_icon);
}

void PellowPanel::DestroyYourself()
{
    // The manager's reference may be the last one.
    const PanelRef keep = weak_from_this().lock();
    // The hook runs while the host handles are still set, so an override can still query the
    // palette.
    NotifyObliterating();
    if (!m_destroying) {
        m_destroying = true;
        PELLOWWidgetRef host = m_hostWidget;
        // The handles are cleared before the framework calls, so an event raised by the
        // destruction finds a panel without a host and does not report it closed again.
        // m_destroying likewise stops focus requests.
        m_hostWidget = nullptr;
        m_hostView = nullptr;
        if (host) {
            PELLOWWidgetInsertView(host, nullptr, 0);
            PELLOWWidgetDestroy(host);
        }
    }
    if (PanelManager* manager = PanelManager::PeekInstance())
        manager->RemovePanelFromList(this);
}

// ---- sizes

PELLOWSize PellowPanel::GetMinSize()
{
    PanelManager* manager = PanelManager::PeekInstance();
    PanelFactory fallback;
    return (manager ? manager->GetFactory() : fallback).GetMinSize(GetID());
}

PELLOWSize PellowPanel::GetInitialSize()
{
    PanelManager* manager = PanelManager::PeekInstance();
    PanelFactory fallback;
    return (manager ? manager->GetFactory() : fallback).GetInitialSize(GetID());
}

PELLOWSize PellowPanel::GetMaxSize()
{
    // A panel that does not stretch has its minimum as its maximum, which leaves it a single size.
    return IsStretchy() ? PELLOWSize{10000, 10000} : GetMinSize();
}

// A zero keeps that dimension: a 240 by 300 palette given (0, 400) becomes 240 by 400. Without a
// host nothing happens.
void PellowPanel::SetCurrentSize(int width, int height)
{
    if (!m_hostWidget)
        return;
    PELLOWSize size;
    if (PELLOWPaletteGetSize(m_hostWidget, &size) != kPellowOK)
        return;
    if (width != 0)
        size.width = static_cast<float>(width);
    if (height != 0)
        size.height = static_cast<float>(height);
    // A stretchy palette gets a new preferred size and keeps its limits. A fixed one has all four
    // sizes replaced together, as its old limits would otherwise rule out the new size.
    if (IsStretchy())
        PELLOWPaletteChangePreferredSizes(m_hostWidget, size);
    else
        PELLOWPaletteChangeSizes(m_hostWidget, size, size, size, size);
}

// Fractions are cut off, so 240.8 is reported as 240. On failure both outputs are left untouched.
bool PellowPanel::GetCurrentSize(int& width, int& height) const
{
    PELLOWSize size;
    if (!m_hostWidget || PELLOWPaletteGetSize(m_hostWidget, &size) != kPellowOK)
        return false;
    width = static_cast<int>(size.width);
    height = static_cast<int>(size.height);
    return true;
}

void PellowPanel::SyncWithPellowBounds()
{
    if (!m_hostView)
        return;
    PELLOWSize size;
    // A failed query or an empty size leaves the view as it was instead of collapsing it.
    if (PELLOWPaletteGetSize(m_hostView, &size) == kPellowOK && size.width > 0 && size.height > 0)
        UI_SetSize(size.width, size.height);
    if (m_created)
        UI_Invalidate();
}

bool PellowPanel::SnapToSize()
{
    if (!m_hostView || !IsFloating())
        return false;
    std::vector<nubraui::ui::PointF> snaps;
    DoGetSnapSizes(snaps);
    PELLOWSize size, minimum, maximum;
    if (snaps.empty() || PELLOWPaletteGetSize(m_hostView, &size) != kPellowOK ||
        PELLOWPaletteGetMinimumSize(m_hostView, &minimum) != kPellowOK ||
        PELLOWPaletteGetMaximumSize(m_hostView, &maximum) != kPellowOK)
        return false;
    // The first entry that fits wins, not the nearest. With a reach of 8, a palette of 206 by 295
    // takes a snap size of 200 by 300 (6 and 5 away), while 209 by 300 does not (9 away).
    for (const nubraui::ui::PointF& snap : snaps) {
        const bool near = std::fabs(snap.x - size.width) <= kSnapReach && std::fabs(snap.y - size.height) <= kSnapReach;
        // A maximum width of zero or less counts as no upper limit for either dimension.
        const bool allowed = snap.x >= minimum.width && snap.y >= minimum.height &&
                             (maximum.width <= 0 || (snap.x <= maximum.width && snap.y <= maximum.height));
        if (!near || !allowed || (snap.x == size.width && snap.y == size.height))
            continue;
        const PELLOWSize snapped{snap.x, snap.y};
        // The palette's own limits are handed back unchanged, so the user can still size it away
        // from the snap size.
        PELLOWPaletteChangeSizes(m_hostView, minimum, snapped, snapped, maximum);
        SyncWithPellowBounds();
        return true;
    }
    return false;
}

void PellowPanel::UI_SizeChanged()
{
    if (m_controls) {
        const nubraui::ui::RectF rect = UI_GetLocalRectF();
        m_controls->UI_SetSize(rect.width, rect.height);
    }
}

// ---- state queries

bool PellowPanel::IsPanelVisible() const
{
    return IsVisible(m_hostWidget);
}

// A panel counts as closed when its palette, tab group or tab pane is closed, and also when its
// pane is merely hidden.
bool PellowPanel::IsPanelClosed() const
{
    PELLOWWidgetRef pane = GetPellowTabPane();
    return IsClosed(m_hostWidget) || IsClosed(GetPellowTabGroup()) || IsClosed(pane) || (pane && !IsVisible(pane));
}

bool PellowPanel::IsFloating() const
{
    // A document tab floats in a window of its own, not in the document
    // dock of the application container.
    if (PELLOWIsDocument(m_hostWidget))
        return PELLOWDocumentIsFloating(m_hostWidget);
    // A palette with no dock above it, or whose anchor cannot be read, counts as not floating.
    std::int32_t anchor = -1;
    PELLOWWidgetRef dock = GetPellowDock();
    return dock && PELLOWDockGetAnchor(dock, &anchor) == kPellowOK && anchor == kPellowAnchorFloating;
}

PELLOWWidgetRef PellowPanel::GetPellowTabGroup() const
{
    return Ancestor(m_hostWidget, &PELLOWIsTabGroup);
}

PELLOWWidgetRef PellowPanel::GetPellowTabPane() const
{
    return Ancestor(m_hostWidget, &PELLOWIsTabPane);
}

PELLOWWidgetRef PellowPanel::GetPellowDock() const
{
    return Ancestor(m_hostWidget, &PELLOWIsDock);
}

bool PellowPanel::ShouldGrayForView()
{
    kestopro::Application* app = kestopro::Application::Get();
    return !app || !app->GetActiveSketchView() || !app->GetActiveDocument();
}

bool PellowPanel::UI_WantsKeyboardFocus()
{
    // The view is asked afresh, so focus is refused even when m_disabled has not caught up with a
    // view that just went away.
    if (m_disabled || ShouldGrayForView())
        return false;
    return m_wantsKeyboardFocus;
}

void PellowPanel::SetDisabled(bool disabled)
{
    m_disabled = disabled;
}

// The name is stored even without a palette, and one created later takes it as its title. A
// document host's label is not changed here.
void PellowPanel::SetName(const std::u16string& name)
{
    m_name = name;
    if (m_hostWidget && PELLOWIsPalette(m_hostWidget)) {
        PELLOWWidgetChangeLabel(m_hostWidget, 0, name);
        PELLOWWidgetChangeLabel(m_hostWidget, 1, name);
    }
}

void PellowPanel::Touch()
{
    PellowWorkspace* workspace = PellowWorkspace::Get();
    // The workspace counter is shared, so the values order panels by last use. Without a workspace
    // the panel only counts its own touches, which cannot be compared between panels.
    m_lastTouched = workspace ? workspace->NextTouch() : m_lastTouched + 1;
}

void PellowPanel::UI_Show(bool show)
{
    m_shownFlag = show;
    UI_SetShown(show);
    if (show)
        Touch();
}

// ---- closing

void PellowPanel::ClosePanel()
{
    if (m_hostWidget)
        PanelManager::Instance().ClosePanel(this);
}

bool PellowPanel::CloseAsTab()
{
    if (PanelManager* manager = PanelManager::PeekInstance())
        manager->RemoveTab(this);
    return true;
}

// ---- visibility

void PellowPanel::InstallVisibilityChangedNotifyFunction(std::shared_ptr<std::function<void(bool)>> callback)
{
    // There is no call to remove a callback, but its owner can silence it by emptying the shared
    // function, which is tested before each call.
    if (callback)
        m_visibilityCallbacks.push_back(std::move(callback));
}

// Order matters: the panel is built if needed and its disabled state refreshed before the hook and
// the callbacks run, so they see it up to date.
void PellowPanel::InternalNotifyVisibility(bool visible)
{
    if (visible && !m_created) {
        PELLOWWidgetRef parent = nullptr;
        PELLOWSize size, preferred;
        if (m_hostWidget) {
            PELLOWWidgetGetParent(m_hostWidget, &parent);
            PELLOWPaletteGetSize(m_hostWidget, &size);
            PELLOWPaletteGetUnconstrainedPreferredSize(m_hostWidget, &preferred);
        }
        CreateYourself(parent, size, preferred, true);
    }
    if (visible)
        SetDisabled(ShouldGrayForView());
    NotifyVisibility(visible);
    // The loop runs over a copy, since a callback may install another and so reallocate the list.
    // The new one is first called at the next change.
    const auto callbacks = m_visibilityCallbacks;
    for (const auto& callback : callbacks)
        if (callback && *callback)
            (*callback)(visible);
    // A hidden panel must not go on receiving keys.
    if (!visible && UI_HasKeyboardFocus())
        LoseKeyboardFocus();
}

// ---- host events

std::int32_t PellowPanel::HandleHostEvent(PELLOWFourCC code, void*, PELLOWDictionaryRef dictionary)
{
    switch (code) {
    case PellowFourCC("ddcl"): PellowWorkspaceUtil::CloseTab(PellowWorkspace::Get(), this); break;
    case PellowFourCC("pldc"):
    case PellowFourCC("plt-"):
        // Set before the manager is told, so that it can already see that the host did the
        // closing. The plain "wedi" event leaves the flag alone.
        m_closedByHost = true;
        [[fallthrough]];
    case PellowFourCC("wedi"):
        if (m_hostWidget)
            PanelManager::Instance().PellowWidgetClosed(m_hostWidget);
        break;
    case PellowFourCC("plsf"):
    case PellowFourCC("pwbs"):
        if (!m_destroying) {
            PellowWorkspaceUtil::SetFocusedTabPanel(this, true, false);
            if (dictionary)
                PELLOWDictionarySetBool(dictionary, PellowFourCC("rslt"), true);
        }
        break;
    case PellowFourCC("psfm"): DisplayFlyoutMenu(); break;
    case PellowFourCC("wevc"): {
        // An event without a dictionary or without the value is treated as hidden.
        bool visible = false;
        if (dictionary)
            PELLOWDictionaryGetBool(dictionary, PellowFourCC("visb"), &visible);
        InternalNotifyVisibility(visible);
        break;
    }
    case PellowFourCC("wobc"): {
        bool byUser = false;
        if (dictionary)
            PELLOWDictionaryGetBool(dictionary, PellowFourCC("user"), &byUser);
        // SnapToSize syncs the bounds itself when it snaps, so the sync here covers the remaining
        // cases.
        if (!byUser || !SnapToSize())
            SyncWithPellowBounds();
        break;
    }
    case PellowFourCC("dlet"):
        // The framework is destroying the host: nothing may touch it later.
        m_hostWidget = m_hostView = nullptr;
        break;
    default: break;
    }
    return kPellowNotHandled;
}

// ---- flyout menu

void PellowPanel::SetFlyoutMenuRunner(FlyoutMenuRunner runner)
{
    // An empty runner turns the menus off again.
    Runner() = std::move(runner);
}

unsigned PellowPanel::RunPanelMenu(const FlyoutMenu& menu, const nubraui::ui::RectF& at)
{
    if (!Runner())
        return 0;
    // The panel may be closed while the menu is up; this reference keeps it alive until the runner
    // returns. The chosen command is returned to the caller, not run here.
    const PanelRef keep = weak_from_this().lock();
    return Runner()(*this, menu, at);
}

void PellowPanel::AddDefaultFlyoutMenuItems(FlyoutMenu& menu)
{
    menu.Add(Localised("$$$/IDS_PELLOW_STRING_CONTEXTMENU_HELP=Help"), kFlyoutHelp);
    menu.AddSeparator();
    menu.Add(Localised("$$$/IDS_PELLOW_STRING_CONTEXTMENU_CLOSE=Close"), kFlyoutClose);
    menu.Add(Localised("$$$/IDS_PELLOW_STRING_CONTEXTMENU_CLOSEGROUP=Close Group"), kFlyoutCloseGroup);
}

void PellowPanel::DisplayFlyoutMenu()
{
    if (!Runner())
        return;
    FlyoutMenu menu;
    // The panel's own items come first and the common ones below them.
    PopulateFlyoutMenu(menu);
    AddDefaultFlyoutMenuItems(menu);
    // A 15 by 15 box at the right edge, starting 15 above the local origin: in a panel 240 wide it
    // lies at x 225, y -15.
    const nubraui::ui::RectF at{UI_GetLocalRectF().width - 15, -15, 15, 15};
    // Held past the menu and through the command too, since Close can drop the last other
    // reference to the panel.
    const PanelRef keep = weak_from_this().lock();
    RunFlyoutCommand(Runner()(*this, menu, at));
}

// Commands 0 to 3 are taken before DoFlyoutMenuCommand is asked, so a panel's own items need
// numbers from 4 up.
void PellowPanel::RunFlyoutCommand(unsigned command)
{
    switch (command) {
    case 0: break;
    case kFlyoutHelp: DisplayPanelHelp(); break;
    case kFlyoutClose:
        if (m_hostWidget)
            PanelManager::Instance().ClosePanel(this);
        break;
    case kFlyoutCloseGroup:
        if (PELLOWWidgetRef group = GetPellowTabGroup())
            PanelManager::Instance().CloseTabGroup(group);
        break;
    default: DoFlyoutMenuCommand(command); break;
    }
}

void PellowPanel::DisplayPanelHelp()
{
    // A help ID wins over a URL; with neither, nothing opens.
    const std::u16string id = GetHelpID();
    if (!id.empty()) {
        kestoprocore::CKestoHelp::LaunchHelp(id);
        return;
    }
    std::u16string url;
    if (GetHelpURL(url) && !url.empty())
        kestoprocore::CKestoHelp::LaunchHelp(url);
}

// ---- input and focus

bool PellowPanel::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != nubraui::ui::MouseEvent::kPress)
        return false;
    // Runs before the focus test, so a press in a panel that refuses the focus still brings the
    // drawing tab back.
    AutoActivateDocument();
    if (!node || !UI_WantsKeyboardFocus())
        return false;
    PellowPanel* focused = PellowWorkspaceUtil::GetFocusedTabPanel();
    // A panel that keeps its focus does not lose it to a click in another. True is returned only
    // when this press moves the focus here.
    if (focused == this || (focused && focused->GetKeepsFocus()))
        return false;
    PellowWorkspaceUtil::SetFocusedTabPanel(this, false, false);
    return true;
}

bool PellowPanel::UI_DoMouseActivate()
{
    AutoActivateDocument();
    PellowWorkspaceUtil::ClearPanelFocus(false);
    return false;
}

void PellowPanel::AutoActivateDocument()
{
    // Document tabs are not panels yet, so the active document is never a
    // SWF tab whose drawing tab would be brought back here.
    if (GetTabType() == kStageViewTab || GetTabType() == kScriptTab)
        return;
    PanelManager* manager = PanelManager::PeekInstance();
    kestopro::Application* app = kestopro::Application::Get();
    if (!manager || !app || !app->GetActiveDocument() || app->GetActiveDocument()->IsKsDocument())
        return;
    // The reference keeps the tab alive while focus handlers run.
    PanelRef tab = manager->GetLastTouchedTabPanel(kStageViewTab);
    if (tab && tab.get() != this)
        PellowWorkspaceUtil::SetFocusedTabPanel(tab.get(), true, false);
}

void PellowPanel::UI_FocusChanged(bool focused)
{
    // Only a gain is handled here; the workspace hears of a loss through LoseKeyboardFocus.
    if (!focused)
        return;
    Touch();
    if (PellowWorkspace* workspace = PellowWorkspace::Get())
        workspace->PanelGainedFocus(this);
    PellowWorkspaceUtil::ClearPanelFocus(false);
}

void PellowPanel::UI_DescendantFocusGained(nubraui::ui::UI_SubView*)
{
    Touch();
    if (PellowWorkspace* workspace = PellowWorkspace::Get())
        workspace->PanelGainedFocus(this);
}

void PellowPanel::LoseKeyboardFocus()
{
    if (UI_HasKeyboardFocus())
        UI_LoseKeyboardFocus();
    // Told even when the panel itself lacked the focus, as a control inside it may have made it
    // count as focused.
    if (PellowWorkspace* workspace = PellowWorkspace::Get())
        workspace->PanelLostFocus(this);
}

void PellowPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    // The colour is looked up at each draw, so a theme change shows at the next repaint. Alpha is
    // fixed at 1 whatever the brush holds, and without the brush nothing is drawn.
    PELLOWColor brush;
    if (PELLOWThemeGetBrush("brush:palette.background", &brush) != kPellowOK)
        return;
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height}, {brush.red, brush.green, brush.blue, 1.0f});
}

} // namespace pellowhost
