// The developer console's breakpoint commands: "vrex.bp.add" and
// "vrex.bp.remove" tell the running debug session's service to set or
// remove one breakpoint; the store and the editors' markers stay as they
// are.
#pragma once

#include <vector>

#include "revozodod/Console.h"

class VREXBPAddCommand : public revozodod::console::Command {
public:
    using Command::Command;
    static const revozodod::UTF16String kName, kDescription;
    void Execute(const revozodod::UTF16String& arguments, revozodod::UTF16OutputStream& out) override;
};

class VREXBPRemoveCommand : public revozodod::console::Command {
public:
    using Command::Command;
    static const revozodod::UTF16String kName, kDescription;
    void Execute(const revozodod::UTF16String& arguments, revozodod::UTF16OutputStream& out) override;
};

void RegisterVREXConsoleCmds();
void UnregisterVREXConsoleCmds();

// The arguments' tokens: runs without blanks or quotation marks, and
// quoted texts (at least one character, the quotes removed). Anything
// else left over empties the list.
std::vector<revozodod::UTF16String> TokenizeVREXConsoleArgs(const revozodod::UTF16String& arguments);
