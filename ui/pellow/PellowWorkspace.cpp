/*
 * Starts the panel framework for the application, connects its events and the theme to the rest of
 * the program, and takes everything down again. Initialize creates the container, loads the first
 * panel arrangement and attaches the window commands; the workspace stays closed until
 * ShowWorkspace opens it. HostEventHandler gets the workspace as user data, and the application
 * and toolkit hold callbacks that capture it, so the destructor withdraws these before the object
 * goes. Theme changes reach a list of functions through the single function the toolkit holds.
 */
#include "ui/pellow/PellowWorkspace.h"

#include "Preferences/KSPreferences.h"
#include "nubraui/ui/KeyframeTheme.h"
#include "orrin/Commands.h"
#include "nubraui/ui/Theme.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PellowTopLevelWindow.h"
#include "nubraui/controls/Dialog.h"
#include "Utility/Localizer.h"
#include "Application/Application.h"
#include "ui/pellow/PanelHider.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WindowPanelCommands.h"
#include "ui/pellow/WorkspaceCommandAttachments.h"
#include "ui/pellow/WorkspacePaths.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace pellowhost {

namespace {

// The first workspace constructed, not owned here. A later one does not replace it, and the
// destructor clears it only for the workspace it points to.
PellowWorkspace* s_workspace = nullptr;
std::function<bool()> s_modalQuery;

// The codes HostEventHandler is installed for. A new case in its switch needs its code here too,
// or the handler is not registered for it.
constexpr PELLOWFourCC kWorkspaceEvents[] = {PellowFourCC("ddcl"), PellowFourCC("rshf"), PellowFourCC("cnpd"),
                                             PellowFourCC("shui")};

} // namespace

PellowWorkspace::PellowWorkspace(kestopro::Application* app)
    : m_app(app), m_mainWindow(std::make_unique<PellowTopLevelWindow>(this, true))
{
    if (!s_workspace)
        s_workspace = this;
    // The lambda captures this workspace, so the destructor has to reset the handler.
    if (m_app)
        m_app->SetReopenHandler([this] { DoHandleReopenEvent(); });
}

std::unique_ptr<PellowTopLevelWindow> PellowWorkspace::CreateTopLevelWindow()
{
    // The caller owns the window, which keeps a plain pointer back to this workspace.
    return std::make_unique<PellowTopLevelWindow>(this, false);
}

PellowWorkspace::~PellowWorkspace()
{
    if (m_app)
        m_app->SetReopenHandler(nullptr);
    // The installed function captures this workspace and reads m_themeChanged, so it must be gone
    // before either is destroyed.
    if (!m_themeChanged.empty())
        nubraui::ui::SetThemeChangedFunction(nullptr);
    // The command handler was given a plain pointer, so the attachment is taken off before reset
    // frees it. The save commands below follow the same order.
    if (m_windowCommands && m_app)
        m_app->GetCommandHandler().RemoveAttachment(m_windowCommands.get());
    m_windowCommands.reset();
    if (m_saveCommands && m_app)
        m_app->GetCommandHandler().RemoveAttachment(m_saveCommands.get());
    m_saveCommands.reset();
    // This attachment is a shared instance, so it is detached but not deleted.
    if (m_screenModesAttached && m_app)
        m_app->GetCommandHandler().RemoveAttachment(&ScreenModeCommandAttachment::GetInstance());
    // Both go before PELLOWTerminate, so whatever they release can still call the framework.
    PanelHider::DeleteInstance();
    PanelManager::DestroyInstance();
    if (PELLOWIsInitialized()) {
        PELLOWWidgetRef target = nullptr;
        PELLOWHostEventTargetRef events = nullptr;
        // The function and user data match those of the installation. The handler is removed
        // before the container is destroyed, so that step sends no event to a workspace halfway
        // through its destructor.
        if (PELLOWGetWorkspaceTarget(&target) == kPellowOK &&
            PELLOWWidgetGetHostEventTarget(target, &events) == kPellowOK)
            PELLOWHostEventRemoveHandler(events, this, &HostEventHandler);
        if (m_container)
            PELLOWWidgetDestroy(m_container);
        m_container = nullptr;
        // Set after this workspace's own PELLOWInitialize succeeded, so a workspace that did not
        // start the framework does not stop it.
        if (m_started)
            PELLOWTerminate();
    }
    if (s_workspace == this)
        s_workspace = nullptr;
}

PellowWorkspace* PellowWorkspace::Get()
{
    return s_workspace;
}

bool PellowWorkspace::Initialize(const PELLOWRect& frame)
{
    // Registered first, so UpdateOnThemeChanged is in place before the container setup sets the
    // brightness.
    AddThemeChangedFunction(std::make_shared<std::function<void()>>([this] { UpdateOnThemeChanged(); }));
    const bool started = InitializePellowContainers(frame);
    // The preference and the theme value are opposites: autoclose on, the default, turns the
    // persistent drawer off.
    const bool autoclose = kestoprocore::KSPreferences::GetProfileBool(u"Application", u"ThemeAutocloseFlyout", true);
    PELLOWThemeChangeBoolean("bool:use.persistent.drawer", !autoclose);
    PELLOWThemeChangeBoolean("bool:suppress.palette.resize.grippers", true);
    PELLOWThemeChangeBoolean("bool:enable.debug.application.container.corner.resize", true);
    PELLOWWorkspaceEnableWelcomeScreen(true);
    PELLOWSetLogLevel(4);
    if (!started)
        return false;
    // Announced once the panels are loaded, so the theme functions can find them.
    if (LoadInitialPanelSet())
        nubraui::ui::AnnounceThemeChange();
    // The pointer here and the flag below keep a repeated call from attaching the same commands
    // twice.
    if (m_app && !m_windowCommands) {
        m_windowCommands = std::make_unique<WindowPanelCommands>(this);
        m_app->GetCommandHandler().AddAttachment(m_windowCommands.get());
    }
    if (m_app && !m_screenModesAttached) {
        m_app->GetCommandHandler().AddAttachment(&ScreenModeCommandAttachment::GetInstance());
        m_screenModesAttached = true;
    }
    return true;
}

bool PellowWorkspace::InitializePellowContainers(const PELLOWRect& frame)
{
    // The interface colours by brightness; without the resource the
    // toolkit's own table stays.
    if (const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager())
        if (const std::optional<std::string> theme = resources->GetText("NUBRAColorThemesV2", "xml")) {
            // A resource that cannot be parsed is reported on stderr, and startup goes on.
            std::string error;
            if (!nubraui::ui::ParseKeyframeTheme(*theme, &error))
                std::fprintf(stderr, "kestopro: %s\n", error.c_str());
        }
    PELLOWInitRecord record;
    if (PELLOWInitialize(&record) != kPellowOK)
        return false;
    m_started = true;
    PELLOWWidgetRef target = nullptr;
    if (PELLOWGetWorkspaceTarget(&target) != kPellowOK || !target)
        ThrowPanelHostError("the panel framework has no workspace target");
    // The workspace stays closed while the panels are built; ShowWorkspace opens it.
    PELLOWWidgetChangeIsClosed(target, true);
    PELLOWRect rect = frame;
    // A negative offset is taken off both sides while x itself stays: x = -8 and width 1296 give
    // width 1280. The height follows y in the same way.
    if (rect.x < 0)
        rect.width += 2 * rect.x;
    if (rect.y < 0)
        rect.height += 2 * rect.y;
    // The container is created with a pointer to this image, so the image lives in a member and
    // not in a local variable.
    m_appIcon = std::make_unique<PellowImage>(GetAppIcon());
    PELLOWThemeChangeString("string:application.name", u"Corvane Kesto Ostwyn");
    if (PELLOWOSXApplicationContainerCreate(m_appIcon.get(), rect, &m_container) != kPellowOK)
        return false;
    PELLOWHostEventTargetRef events = nullptr;
    // Failing here throws instead of returning false, since without the handler the workspace
    // would miss the quit, focus and Preferences events.
    if (PELLOWWidgetGetHostEventTarget(target, &events) != kPellowOK || !events ||
        PELLOWHostEventInstallHandler(events, this, &HostEventHandler,
                                      static_cast<std::int32_t>(std::size(kWorkspaceEvents)), kWorkspaceEvents) != kPellowOK)
        ThrowPanelHostError("the workspace's handler could not be installed");
    float brightness = kestoprocore::KSPreferences::GetProfileFloat(u"Application", u"ThemeBrightness", 0.268f);
    // Written as a negation so that NaN, which fails every comparison, is caught too. A value out
    // of range is replaced, not clamped: 1.5 becomes 0.268, not 1.
    if (!(brightness >= 0 && brightness <= 1))
        brightness = 0.268f;
    const bool shading = kestoprocore::KSPreferences::GetProfileBool(u"Application", u"ThemeShadingEnabled", true);
    // The framework and the toolkit are each told the brightness, and both must get the same value
    // or panels and controls would differ.
    PELLOWThemeChangeUIBrightness(brightness);
    PELLOWWorkspaceInvalidateUI();
    nubraui::ui::SetThemeBrightness(brightness);
    nubraui::ui::SetThemeShadingEnabled(shading);
    return true;
}

bool PellowWorkspace::LoadInitialPanelSet()
{
    // The current workspace, else the localised default, else the shipped
    // "Essentials.xml".
    PanelManager& manager = PanelManager::Instance();
    if (manager.LoadInitialPanelSet(LoadLocalizedText("$$$/Application/DefaultWorkspace=Essentials"), true))
        return true;
    // The default file name is changed before the second attempt, so it also holds if that attempt
    // fails.
    manager.SetDefaultPanelSetFileName(u"Essentials.xml");
    if (manager.LoadInitialPanelSet(u"Essentials.xml", true))
        return true;
    // No workspace file at all: the required panels, each where the
    // factory puts it, so the application still starts.
    manager.CreateRequiredPanels();
    // The fallback counts as success too, so Initialize still announces the theme.
    return true;
}

void PellowWorkspace::AddThemeChangedFunction(std::shared_ptr<std::function<void()>> function)
{
    // Null and empty functions are turned away here, which lets the loop below call each entry
    // without a test.
    if (!function || !*function)
        return;
    m_themeChanged.push_back(std::move(function));
    // The lambda reads the list when it runs, so replacing it on each addition loses no function
    // added earlier.
    nubraui::ui::SetThemeChangedFunction([this] {
        // A copy: a function may add another.
        const auto functions = m_themeChanged;
        // The copied shared pointers also keep a function alive if it removes itself while
        // running.
        for (const auto& f : functions)
            (*f)();
    });
}

void PellowWorkspace::RemoveThemeChangedFunction(const std::shared_ptr<std::function<void()>>& function)
{
    // Matches by pointer, so the caller must pass the same shared pointer it added; another one
    // wrapping equal code is not found. If it was added twice, both entries go.
    std::erase(m_themeChanged, function);
}

PellowImage PellowWorkspace::GetAppIcon() const
{
    // The toolkit answers 0 for a high-density main window.
    const int scale = nubraui::ui::GetViewScaleFactor() == 0 ? 2 : 1;
    kestopro::IconOptions options(kestopro::kIconNone, kestopro::kIconNormal);
    options.SetScaleFactor(static_cast<unsigned>(scale));
    PellowImage image = GetPELLOWImage(kestopro::IconProvider::Get().GetIcon("appIcon", options), scale, 1);
    // Width and height are set to the same values at either scale, replacing those GetPELLOWImage
    // returned.
    image.width = 26;
    image.height = 24;
    return image;
}

// The icon default comes first because the panel icons and the application icon are fetched after
// it. At the fallback brightness 0.268 it is 0; from 0.5 upwards it is 1.
void PellowWorkspace::UpdateOnThemeChanged()
{
    // Icons for the interface's brightness: the light variants on a light
    // interface.
    kestopro::IconOptions::SetDefaultBrightness(nubraui::ui::GetThemeBrightness() >= 0.5 ? 1 : 0);
    std::vector<PanelRef> startPages;
    PellowWorkspaceUtil::FindAllTabsOfType(this, kStartPageTab, startPages);
    nubraui::ui::UI_SubView* startView = nullptr;
    if (!startPages.empty() && PELLOWWidgetGetView(startPages.front()->GetHostWidget(), &startView) == kPellowOK &&
        startView)
        startView->UI_Invalidate();
    // PeekInstance is used so that a theme change does not create a panel manager.
    if (PanelManager* manager = PanelManager::PeekInstance())
        manager->UpdateIconsOnThemeChanged();
    if (m_container) {
        // The old icon is kept until the next theme change, so the pointer the container holds
        // stays valid while it is given the new one.
        m_previousAppIcon = std::move(m_appIcon);
        m_appIcon = std::make_unique<PellowImage>(GetAppIcon());
        PELLOWApplicationContainerChangeIcon(m_container, m_appIcon.get());
    }
    // The theme function is registered before the framework starts, so it can run when there is no
    // layout to perform yet.
    if (PELLOWIsInitialized())
        PELLOWWorkspacePerformLayout();
}

void PellowWorkspace::DoHandleReopenEvent()
{
    if (!m_container)
        return;
    PELLOWWidgetChangeIsClosed(m_container, false);
    PELLOWWidgetRef widget = nullptr;
    if (m_app)
        if (PellowPanel* panel = m_app->GetActiveDocumentPanel())
            widget = panel->GetHostWidget();
    // Without an active document panel the container is the window to bring back, but only where
    // embedding is allowed.
    if (!widget) {
        bool embedding = false;
        if (PELLOWGetAllowApplicationContainerEmbedding(&embedding) != kPellowOK || !embedding)
            return;
        widget = m_container;
    }
    bool miniaturized = false;
    // If the document's widget cannot answer, the container's state decides instead.
    if (PELLOWWidgetGetIsMiniaturized(widget, &miniaturized) != kPellowOK)
        PELLOWWidgetGetIsMiniaturized(m_container, &miniaturized);
    if (miniaturized)
        PELLOWWidgetShow(widget);
}

void PellowWorkspace::ShowWorkspace()
{
    // The saved zoom is applied before the workspace is opened below, so the container does not
    // open at its normal size first.
    if (PanelManager* manager = PanelManager::PeekInstance())
        if (const ContainerState* state = manager->GetSavedContainerState(); state && state->appMaximized && m_container)
            PELLOWApplicationContainerChangeZoomed(m_container, true);
    PELLOWWidgetRef target = nullptr;
    if (PELLOWGetWorkspaceTarget(&target) == kPellowOK)
        PELLOWWidgetChangeIsClosed(target, false);
}

bool PellowWorkspace::InitWorkpsaceMenuHelper(std::shared_ptr<orrin::uisupport::Menu> menu)
{
    PanelManager& manager = PanelManager::Instance();
    // The menu helper must exist before the save commands are made, since they are given a pointer
    // to it.
    manager.InstallMenuHelper(std::move(menu));
    // On a repeated call the old attachment leaves the command handler before the assignment below
    // frees it.
    if (m_saveCommands && m_app)
        m_app->GetCommandHandler().RemoveAttachment(m_saveCommands.get());
    const auto& registry = orrin::uisupport::CommandRegistry::Get();
    m_saveCommands = std::make_unique<PellowWorkspaceSaveCmdAttachment>(
        this, manager.GetMenuHelper(), registry.CommandIDForName(u"Workspace.New"),
        registry.CommandIDForName(u"Workspace.Revert"), registry.CommandIDForName(u"Workspace.Delete"));
    if (m_app)
        m_app->GetCommandHandler().AddAttachment(m_saveCommands.get());
    return true;
}

void PellowWorkspace::PanelGainedFocus(PellowPanel* panel)
{
    if (!panel)
        return;
    // A panel with commands of its own becomes the current command handler.
    if (auto* handler = dynamic_cast<orrin::uisupport::CommandHandlerBase*>(panel))
        handler->SetAsCurrentCommandHandler(false);
    // Sent after the command handler is set, and the menus are updated last, so both listeners and
    // menus meet the new handler.
    m_focusChanged.BroadcastMessage(PellowTabPanelFocusChangedMessage{panel, true});
    if (m_app)
        m_app->UpdateMenusForActiveDoc();
}

void PellowWorkspace::PanelLostFocus(PellowPanel* panel)
{
    if (!panel)
        return;
    // A panel with commands of its own becomes the current command handler.
    if (auto* handler = dynamic_cast<orrin::uisupport::CommandHandlerBase*>(panel))
        handler->SetAsCurrentCommandHandler(false);
    m_focusChanged.BroadcastMessage(PellowTabPanelFocusChangedMessage{panel, false});
    if (m_app)
        m_app->UpdateMenusForActiveDoc();
}

void PellowWorkspace::SetModalQuery(std::function<bool()> query)
{
    // Setting an empty function removes the modal check from the "cnpd" event.
    s_modalQuery = std::move(query);
}

std::int32_t PellowWorkspace::HostEventHandler(PELLOWFourCC code, void*, void* userData, PELLOWDictionaryRef)
{
    auto* self = static_cast<PellowWorkspace*>(userData);
    if (!self)
        return kPellowNotHandled;
    // As in the placeholder's handler, exceptions become the result 1 and do not unwind through
    // the framework.
    try {
        switch (code) {
        // The answer is a refusal with or without an application; quitting is left to QuitApp.
        case PellowFourCC("ddcl"):
            if (self->m_app)
                self->m_app->QuitApp();
            return kPellowRefused;
        case PellowFourCC("rshf"):
            // A focused panel gets the focus again; otherwise the main window is activated.
            // ClearPanelFocus follows in both cases.
            if (PellowPanel* panel = PellowWorkspaceUtil::GetFocusedTabPanel())
                PellowWorkspaceUtil::SetFocusedTabPanel(panel, true, false);
            else if (self->m_mainWindow)
                self->m_mainWindow->Activate(true);
            PellowWorkspaceUtil::ClearPanelFocus(true);
            return kPellowNotHandled;
        case PellowFourCC("cnpd"):
            // No panel takes the focus while a modal window runs or the
            // focus lies in a popup window.
            if (s_modalQuery && s_modalQuery())
                return kPellowHandled;
            // Walks from the focused view up through its parents, so a control nested deep in a
            // dialog still counts. Without a keyboard focus the loop does not run and the panel
            // may take it.
            for (nubraui::ui::UI_SubView* node = nubraui::ui::UI_SubView::UI_GetKeyboardFocus(); node;
                 node = node->UI_GetParent())
                if (dynamic_cast<nubraui::controls::UI_Dialog*>(node))
                    return kPellowHandled;
            return kPellowNotHandled;
        // An id of 0 runs no command, yet the event still counts as handled.
        case PellowFourCC("shui"):
            // The panels ask for the Preferences: Edit > Preferences... runs.
            if (self->m_app)
                if (const std::int32_t id = self->m_app->CommandID("Edit.Preferences"))
                    self->m_app->GetCommandHandler().CallCommandChain(id);
            return kPellowHandled;
        default: return kPellowNotHandled;
        }
    } catch (...) {
        return 1;
    }
}

} // namespace pellowhost
