// Test support: the script command handler as two functions, for the tests
// of the areas whose commands run scripts. Setting a runner installs a
// handler made of the functions; clearing both restores the one before.
#pragma once

#include <functional>
#include <utility>

#include "Utility/MasterHandlers.h"
#include "mivrel/String.h"

namespace scripttest {

using CommandRunner = std::function<bool(const CString& file, CString* result, bool asStep)>;
using TextRunner = std::function<bool(const CString& script, const CString& fileName, CString* result, bool asStep)>;

class FunctionScriptCommands : public kestoprocore::scriptcommands::ScriptCommandHandler {
public:
    static FunctionScriptCommands& Get()
    {
        static FunctionScriptCommands handler;
        return handler;
    }
    bool CanRunScripts() override { return static_cast<bool>(file) || static_cast<bool>(text); }
    bool RunCommandFile(const std::u16string& path, std::u16string* result, bool asStep) override
    {
        if (!file)
            return false;
        CString out;
        const bool ran = file(CString(path), &out, asStep);
        if (result)
            *result = out.Str();
        return ran;
    }
    bool RunCommandText(const std::u16string& script, const std::u16string& fileName, std::u16string* result,
                        bool asStep) override
    {
        if (!text)
            return false;
        CString out;
        const bool ran = text(CString(script), CString(fileName), &out, asStep);
        if (result)
            *result = out.Str();
        return ran;
    }
    void Update()
    {
        const bool wanted = CanRunScripts();
        if (wanted && !installed) {
            previous = kestoprocore::scriptcommands::InstallMasterScriptCommandHandler(this);
            installed = true;
        } else if (!wanted && installed) {
            kestoprocore::scriptcommands::InstallMasterScriptCommandHandler(previous);
            installed = false;
        }
    }
    CommandRunner file;
    TextRunner text;
    kestoprocore::scriptcommands::ScriptCommandHandler* previous = nullptr;
    bool installed = false;
};

// Installs the runner (empty: none) and answers the one it replaces.
inline CommandRunner SetCommandRunner(CommandRunner runner)
{
    FunctionScriptCommands& handler = FunctionScriptCommands::Get();
    CommandRunner old = std::exchange(handler.file, std::move(runner));
    handler.Update();
    return old;
}

inline TextRunner SetTextRunner(TextRunner runner)
{
    FunctionScriptCommands& handler = FunctionScriptCommands::Get();
    TextRunner old = std::exchange(handler.text, std::move(runner));
    handler.Update();
    return old;
}

}  // namespace scripttest
