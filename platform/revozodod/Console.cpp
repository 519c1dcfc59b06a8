#include "revozodod/Console.h"

#include <exception>
#include <map>
#include <mutex>

namespace revozodod::console {

namespace {

struct Registration {
    UTF16String description;
    CommandFactory factory;
};

struct Registry {
    std::mutex mutex;
    std::map<UTF16String, Registration> commands;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

bool IsConsoleBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

bool CommandRegistry::RegisterCommand(const UTF16String& name, const UTF16String& description,
                                      CommandFactory factory)
{
    if (name.empty() || !factory)
        return false;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.commands.emplace(name, Registration{description, std::move(factory)}).second;
}

bool CommandRegistry::UnregisterCommand(const UTF16String& name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.commands.erase(name) != 0;
}

bool CommandRegistry::IsRegistered(const UTF16String& name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.commands.count(name) != 0;
}

std::vector<CommandRegistry::Entry> CommandRegistry::ListCommands()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<Entry> entries;
    for (const auto& [name, reg] : r.commands)
        entries.push_back(Entry{name, reg.description});
    return entries;
}

bool CommandRegistry::ExecuteCommand(const UTF16String& name, const UTF16String& arguments,
                                     UTF16OutputStream& out)
{
    Registration reg;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        const auto it = r.commands.find(name);
        if (it == r.commands.end())
            return false;
        reg = it->second;
    }
    try {
        std::unique_ptr<Command> command = reg.factory(name, reg.description);
        if (command)
            command->Execute(arguments, out);
    } catch (const std::exception& e) {
        out << "error: " << e.what() << "\n";
    } catch (...) {
        out << "error: unknown failure\n";
    }
    return true;
}

bool CommandRegistry::ExecuteCommandLine(const UTF16String& line, UTF16OutputStream& out)
{
    std::size_t start = 0;
    while (start < line.size() && IsConsoleBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !IsConsoleBlank(line[end]))
        ++end;
    std::size_t args = end;
    while (args < line.size() && IsConsoleBlank(line[args]))
        ++args;
    return ExecuteCommand(line.substr(start, end - start), line.substr(args), out);
}

} // namespace revozodod::console
