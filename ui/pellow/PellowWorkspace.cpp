#include "ui/pellow/PellowWorkspace.h"

#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Dialog.h"
#include "Utility/Localizer.h"
#include "shell/App.h"
#include "ui/pellow/PanelHider.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WindowPanelCommands.h"
#include "ui/pellow/WorkspaceCommandAttachments.h"
#include "ui/pellow/WorkspacePaths.h"

namespace pellowhost {

namespace {

PellowWorkspace* s_workspace = nullptr;
std::function<bool()> s_modalQuery;

constexpr PELLOWFourCC kWorkspaceEvents[] = {PellowFourCC("ddcl"), PellowFourCC("rshf"), PellowFourCC("cnpd"),
                                             PellowFourCC("shui")};

} // namespace

PellowWorkspace::PellowWorkspace(kestopro::App* app) : m_app(app)
{
    if (!s_workspace)
        s_workspace = this;
}

PellowWorkspace::~PellowWorkspace()
{
    if (m_windowCommands && m_app)
        m_app->GetCommandHandler().RemoveAttachment(m_windowCommands.get());
    m_windowCommands.reset();
    if (m_saveCommands && m_app)
        m_app->GetCommandHandler().RemoveAttachment(m_saveCommands.get());
    m_saveCommands.reset();
    if (m_screenModesAttached && m_app)
        m_app->GetCommandHandler().RemoveAttachment(&ScreenModeCommandAttachment::GetInstance());
    PanelHider::DeleteInstance();
    PanelManager::DestroyInstance();
    if (PELLOWIsInitialized()) {
        PELLOWWidgetRef target = nullptr;
        PELLOWHostEventTargetRef events = nullptr;
        if (PELLOWGetWorkspaceTarget(&target) == kPellowOK &&
            PELLOWWidgetGetHostEventTarget(target, &events) == kPellowOK)
            PELLOWHostEventRemoveHandler(events, this, &HostEventHandler);
        if (m_container)
            PELLOWWidgetDestroy(m_container);
        m_container = nullptr;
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
    const bool started = InitializePellowContainers(frame);
    const bool autoclose = kestoprocore::KSPreferences::GetProfileBool(u"Application", u"ThemeAutocloseFlyout", true);
    PELLOWThemeChangeBoolean("bool:use.persistent.drawer", !autoclose);
    PELLOWThemeChangeBoolean("bool:suppress.palette.resize.grippers", true);
    PELLOWThemeChangeBoolean("bool:enable.debug.application.container.corner.resize", true);
    PELLOWWorkspaceEnableWelcomeScreen(true);
    PELLOWSetLogLevel(4);
    if (!started)
        return false;
    LoadInitialPanelSet();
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
    PELLOWInitRecord record;
    if (PELLOWInitialize(&record) != kPellowOK)
        return false;
    m_started = true;
    PELLOWWidgetRef target = nullptr;
    if (PELLOWGetWorkspaceTarget(&target) != kPellowOK || !target)
        ThrowPanelHostError("the panel framework has no workspace target");
    PELLOWWidgetChangeIsClosed(target, true);
    PELLOWRect rect = frame;
    if (rect.x < 0)
        rect.width += 2 * rect.x;
    if (rect.y < 0)
        rect.height += 2 * rect.y;
    PELLOWThemeChangeString("string:application.name", u"Corvane Kesto Ostwyn");
    if (PELLOWOSXApplicationContainerCreate(nullptr, rect, &m_container) != kPellowOK)
        return false;
    PELLOWHostEventTargetRef events = nullptr;
    if (PELLOWWidgetGetHostEventTarget(target, &events) != kPellowOK || !events ||
        PELLOWHostEventInstallHandler(events, this, &HostEventHandler,
                                      static_cast<std::int32_t>(std::size(kWorkspaceEvents)), kWorkspaceEvents) != kPellowOK)
        ThrowPanelHostError("the workspace's handler could not be installed");
    const float brightness = kestoprocore::KSPreferences::GetProfileFloat(u"Application", u"ThemeBrightness", 0.268f);
    PELLOWThemeChangeUIBrightness(brightness >= 0 && brightness <= 1 ? brightness : 0.268f);
    PELLOWWorkspaceInvalidateUI();
    return true;
}

bool PellowWorkspace::LoadInitialPanelSet()
{
    // The current workspace, else the localised default, else the shipped
    // "Essentials.xml".
    PanelManager& manager = PanelManager::Instance();
    if (manager.LoadInitialPanelSet(LoadLocalizedText("$$$/Application/DefaultWorkspace=Essentials"), true))
        return true;
    manager.SetDefaultPanelSetFileName(u"Essentials.xml");
    if (manager.LoadInitialPanelSet(u"Essentials.xml", true))
        return true;
    // No workspace file at all: the required panels, each where the
    // factory puts it, so the application still starts.
    manager.CreateRequiredPanels();
    return true;
}

void PellowWorkspace::ShowWorkspace()
{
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
    manager.InstallMenuHelper(std::move(menu));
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
    m_focusChanged.BroadcastMessage(PellowTabPanelFocusChangedMessage{panel, true});
    if (m_app)
        m_app->UpdateMenusForActiveDoc();
}

void PellowWorkspace::PanelLostFocus(PellowPanel* panel)
{
    if (!panel)
        return;
    m_focusChanged.BroadcastMessage(PellowTabPanelFocusChangedMessage{panel, false});
    if (m_app)
        m_app->UpdateMenusForActiveDoc();
}

void PellowWorkspace::SetModalQuery(std::function<bool()> query)
{
    s_modalQuery = std::move(query);
}

std::int32_t PellowWorkspace::HostEventHandler(PELLOWFourCC code, void*, void* userData, PELLOWDictionaryRef)
{
    auto* self = static_cast<PellowWorkspace*>(userData);
    if (!self)
        return kPellowNotHandled;
    try {
        switch (code) {
        case PellowFourCC("ddcl"):
            if (self->m_app)
                self->m_app->QuitApp();
            return kPellowRefused;
        case PellowFourCC("rshf"):
            if (PellowPanel* panel = PellowWorkspaceUtil::GetFocusedTabPanel())
                PellowWorkspaceUtil::SetFocusedTabPanel(panel, true, false);
            PellowWorkspaceUtil::ClearPanelFocus(true);
            return kPellowNotHandled;
        case PellowFourCC("cnpd"):
            // No panel takes the focus while a modal window runs or the
            // focus lies in a popup window.
            if (s_modalQuery && s_modalQuery())
                return kPellowHandled;
            for (nubraui::ui::UI_SubView* node = nubraui::ui::UI_SubView::UI_GetKeyboardFocus(); node;
                 node = node->UI_GetParent())
                if (dynamic_cast<nubraui::controls::UI_Dialog*>(node))
                    return kPellowHandled;
            return kPellowNotHandled;
        case PellowFourCC("shui"):
            // The preferences dialog does not exist yet.
            return kPellowHandled;
        default: return kPellowNotHandled;
        }
    } catch (...) {
        return 1;
    }
}

} // namespace pellowhost
