// The developer console's commands: each is a class derived from Command,
// registered by name with a factory and run by name.
//
//   class FontCacheList : public revozodod::console::Command {
//   public:
//       using Command::Command;
//       static const revozodod::UTF16String kName, kDescription;
//       void Execute(const revozodod::UTF16String& args, revozodod::UTF16OutputStream& out) override;
//   };
//   CommandRegistry::RegisterCommand(FontCacheList::kName, FontCacheList::kDescription,
//                                    &CommandRegistrar<FontCacheList>::CreateCommand);

#pragma once

#include "revozodod/Streams.h"
#include "revozodod/UTF.h"

#include <functional>
#include <memory>
#include <vector>

namespace revozodod::console {

class Command {
public:
    Command(UTF16String name, UTF16String description)
        : m_name(std::move(name)), m_description(std::move(description)) {}
    virtual ~Command() = default;

    const UTF16String& GetName() const { return m_name; }
    const UTF16String& GetDescription() const { return m_description; }

    virtual void Execute(const UTF16String& arguments, UTF16OutputStream& out) = 0;

private:
    UTF16String m_name;
    UTF16String m_description;
};

using CommandFactory =
    std::function<std::unique_ptr<Command>(const UTF16String& name, const UTF16String& description)>;

template <class T>
struct CommandRegistrar {
    static std::unique_ptr<Command> CreateCommand(const UTF16String& name,
                                                  const UTF16String& description)
    {
        return std::make_unique<T>(name, description);
    }
};

// The process-wide registry. All operations may be called from any thread;
// a command runs without the registry's lock held, so it may register or
// unregister commands itself.
class CommandRegistry {
public:
    struct Entry {
        UTF16String name;
        UTF16String description;
    };

    // Registers a command; false (and nothing changes) when the name is
    // empty, the factory is empty or the name is taken.
    static bool RegisterCommand(const UTF16String& name, const UTF16String& description,
                                CommandFactory factory);
    // False when no command has the name.
    static bool UnregisterCommand(const UTF16String& name);
    static bool IsRegistered(const UTF16String& name);
    // Every command, in name order.
    static std::vector<Entry> ListCommands();

    // Makes the named command through its factory and runs it with the
    // arguments. False when no command has the name. An exception of the
    // command is written to out as "error: <what>" and the result is true.
    static bool ExecuteCommand(const UTF16String& name, const UTF16String& arguments,
                               UTF16OutputStream& out);
    // Runs a console line: the first word (blank-separated) names the
    // command and the rest, without its leading blanks, is the arguments.
    static bool ExecuteCommandLine(const UTF16String& line, UTF16OutputStream& out);
};

} // namespace revozodod::console
