// A player library for tests of the live stage: every call of its player
// table and of its scripting table is logged as one line of text, answers
// can be scripted per call, and hooks run inside calls (to fire the host's
// callbacks from within a play step or a script call, as a real library
// does). Linked into the test program; the player manager makes its players
// by the id below (PlayerManager::AddLinkedPlayerLibrary).
//
// Log lines: the entry's name, then its arguments separated by blanks:
// atoms as the recording names them ("int 5", "num 0.5", "str text",
// "true", "false", "null", "obj 3 ClassName", "root", "bound 7 name"),
// texts as given. "LoadMovie 0 file:///x/StagePlayer.swf 1", "DoPlay",
// "InvokeBoundMethod AddView root", "CreateObject kesto.display.Sprite".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "playerengine/QXAbi.h"
#include "playerengine/QXScripting.h"

namespace recordingplayer {

extern const char16_t kLibraryID[];

// The entry point.
std::int32_t Initialize(const QXAFunctionTable* host, QXPFunctionTable* player);

struct Recording {
    std::vector<std::string> log;
    // Status answers: by whole line first, then by the entry's name; an
    // entry without an answer succeeds.
    std::map<std::string, std::int32_t> statuses;
    // Result atoms by whole line, then by name (InvokeMethod "name",
    // InvokeBoundMethod "bound-name"); without one: a new object, or the
    // zero atom for invocations.
    std::map<std::string, QXAtom> results;
    // Hooks by entry name, run after the line is logged.
    std::map<std::string, std::function<void(QXP*, const std::string& line)>> hooks;
    const QXAFunctionTable* host = nullptr;
    QXPFunctionTable* table = nullptr;
    // The extensions registered, by class name.
    std::map<std::string, QXANamespaceExtension> extensions;
    std::map<std::string, std::string> extensionNames;
    // What the atoms stand for (opaque atoms: index × 8 + 1).
    std::vector<std::string> atoms;

    void Clear();
    // Lines that start with `prefix`, in order.
    std::vector<std::string> Lines(const std::string& prefix) const;
    // The whole log, lines joined by the separator.
    std::string Joined(const char* separator = "\n") const;
    // A new opaque atom standing for `what`.
    QXAtom Mint(const std::string& what);
    std::string Describe(QXAtom atom) const;
    // Calls a method of a registered host object by number, as the movie
    // does; false without such an object.
    bool CallHost(QXP* handle, const std::string& className, void* hostObject, std::int64_t method,
                  std::vector<QXAtom> arguments, QXAtom* result = nullptr);
    // The host objects made (pointer and class), in order.
    std::vector<std::pair<void*, std::string>> hostObjects;
    std::map<QXAtom, std::size_t> hostAtoms;
    // The answer to whether a movie plays (NextFrameDue, not logged, as the
    // host asks after every play step): set, 1 and the seconds until the
    // next frame is due; unset, nothing plays.
    std::function<std::int32_t(double* seconds)> nextFrameDue;
};

// The one recording of the process (the tests run one at a time).
Recording& Log();

} // namespace recordingplayer
