// The live stage's developer console commands ("zuzorarod.enable" and the
// nine others): switching the live stage on and off, debugging, redraw
// regions, the display tree, reloading, running and suspending the player,
// and timing a timeline's play. What they reach of the active document
// comes through the hooks the application installs.
#pragma once

#include <functional>

#include "revozodod/Streams.h"


class CStagePlayer;

// The active document as the commands see it.
class StageConsoleDocument {
public:
    virtual ~StageConsoleDocument() = default;
    virtual bool LiveStageEnabled() = 0;
    virtual void SetLiveStageEnabled(bool enabled) = 0;
    virtual void ReleaseAllPlayers() = 0;
    // Broadcasts the empty invalidate message on the document.
    virtual void InvalidateViews() = 0;
    // The document's player, or null.
    virtual CStagePlayer* Player() = 0;
    // The active view's frames and what timing steps through them.
    virtual int FrameCount() = 0;
    virtual void SetActiveFrame(int frame) = 0;
    virtual void UpdateWindow() = 0;
    virtual void UpdateMainWindow() = 0;
};

struct StageConsoleHost {
    // The active document (null: none).
    std::function<StageConsoleDocument*()> activeDocument;
    // Every open document's enabled flag, players and views.
    std::function<void(bool enable)> enableInDocuments;
    // Seconds.
    std::function<double()> now;
};

StageConsoleHost& StageConsole();

// Registers the ten commands (Shutdown unregisters them).
void StartupConsole();
void ShutdownConsole();

// The status report.
void ConsoleOutputZuzorArodStatus(revozodod::UTF16OutputStream& out, bool);

// Whether the argument is the word, ignoring the case of A to Z only.
bool StageArgumentIs(const revozodod::UTF16String& argument, const char16_t* word);

