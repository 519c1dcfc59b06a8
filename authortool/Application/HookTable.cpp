#include "Application/HookTable.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace kestopro {

HookTable::HookTable(std::string name, std::vector<std::string> steps)
    : m_name(std::move(name)), m_steps(std::move(steps)), m_hooks(m_steps.size())
{
}

void HookTable::Register(const std::string& step, std::function<void()> hook)
{
    auto it = std::find(m_steps.begin(), m_steps.end(), step);
    if (it == m_steps.end())
        throw std::invalid_argument(m_name + " has no step \"" + step + "\"");
    if (hook)
        m_hooks[static_cast<std::size_t>(it - m_steps.begin())].push_back(std::move(hook));
}

bool HookTable::HasHooks(const std::string& step) const
{
    auto it = std::find(m_steps.begin(), m_steps.end(), step);
    return it != m_steps.end() && !m_hooks[static_cast<std::size_t>(it - m_steps.begin())].empty();
}

void HookTable::Run(bool stopOnError)
{
    std::exception_ptr first;
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        // A hook may register further hooks for later steps; copy this step's list.
        const std::vector<std::function<void()>> hooks = m_hooks[i];
        for (const auto& hook : hooks) {
            if (stopOnError) {
                hook();
                continue;
            }
            try {
                hook();
            } catch (...) {
                if (!first)
                    first = std::current_exception();
            }
        }
    }
    if (first)
        std::rethrow_exception(first);
}

const std::vector<std::string>& InitializationSteps()
{
    static const std::vector<std::string> steps = {
        "ErrorManager", "Localizer",     "ParserFactory",  "Workspace",      "Preferences",
        "Drawing",      "ResourceManager", "WorkspaceMenus", "WorkspaceManager", "SplashScreen",
        "InitApplication", "TabCreators", "DefaultWorkspace", "RegisterApplicationCommands",
    };
    return steps;
}

const std::vector<std::string>& InitApplicationSteps()
{
    static const std::vector<std::string> steps = {
        "TraceHandler",
        "AlertHandler",
        "DialogHandler",
        "ToolManagerHandler",
        "ProgressFactory",
        "ScriptDocumentFactory",
        "UsageReports",
        "CrashReporting",
        "ReadPreferences",
        "FirstRunCopy",
        "FontEngine",
        "FontManager",
        "SettingsSyncFileList",
        "CodeEditorPresets",
        "ScriptHost",
        "Templates",
        "CommandsMenu",
        "KeyboardShortcuts",
        "BuildWorkspace",
        "MainWindowTitle",
        "UnitTests",
        "SelectionSettings",
        "PlugInHost",
        "ImporterModules",
        "CommandHandlers",
        "ClipboardFormats",
        "CommandAttachments",
        "StagePlayerManager",
        "FontMenus",
        "InterAppMessageTimer",
        "ShowWorkspace",
        "JavaEnvironment",
        "AutoRecoverReopen",
    };
    return steps;
}

const std::vector<std::string>& TerminationSteps()
{
    static const std::vector<std::string> steps = {
        "StopTimers",
        "UnregisterConsoleCommands",
        "UnitTests",
        "FontManager",
        "GlyphEmbedding",
        "ActionScriptCompiler",
        "PublishSettings",
        "SWFTagCache",
        "IdentityToken",
        "SettingsSync",
        "PreferencesManager",
        "ExternalImporters",
        "FontAndGraphicsEngines",
        "WritePreferences",
        "StagePlayerManager",
        "CodeHints",
        "CodeModel",
        "Components",
        "ScriptHost",
        "ToolManager",
        "PanelHider",
        "ExtensionPanelFolders",
        "PlugInHost",
        "Debugger",
        "JavaVirtualMachine",
    };
    return steps;
}

} // namespace kestopro
