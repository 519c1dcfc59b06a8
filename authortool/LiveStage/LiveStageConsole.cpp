// The live stage's console commands.
#include "LiveStage/LiveStageConsole.h"

#include <chrono>
#include <cstdio>

#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "revozodod/Console.h"


namespace {

using revozodod::UTF16OutputStream;
using revozodod::UTF16String;
using revozodod::console::Command;

// Carries out the console commands by turning the typed argument into preference writes and calls
// on the active document, then printing the state that results. Each command is a small class
// whose Execute either forwards to a shared helper or asks Active() for the document and works on
// its player. The application reaches in through the hooks of StageConsole(), and the commands
// allow for a hook that is not installed or a document that is not there. Registration and removal
// go by the kName strings. The status report reads back the same preference keys that the switches
// write.
constexpr char16_t kSection[] = u"ZuzorArod";
constexpr char16_t kEnable[] = u"EnableZuzorArod";
constexpr char16_t kDebug[] = u"Enable Debugging";
constexpr char16_t kRedraw[] = u"Show Redraw Regions";

bool Pref(const char16_t* key, bool def)
{
    return kestoprocore::KSPreferences::GetProfileBool(kSection, key, def);
}
void SetPref(const char16_t* key, bool value)
{
    kestoprocore::KSPreferences::WriteProfileBool(kSection, key, value);
}

// Calling an empty std::function throws, so the hook is tested first. The hook itself may also
// return null, so callers must check the result in either case.
StageConsoleDocument* Active()
{
    return StageConsole().activeDocument ? StageConsole().activeDocument() : nullptr;
}

// Without an installed hook this reads the steady clock, whose starting point is unspecified. Only
// the difference between two calls means anything, and with the steady clock that difference can't
// be negative.
double Now()
{
    if (StageConsole().now)
        return StageConsole().now();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// "enable" and "disable": now switches the active document alone, anything
// else the preference and every open document.
void Switch(bool on, const UTF16String& args, UTF16OutputStream& out)
{
    // The whole argument must be the word: "now" and "NOW" match, while "now " with a trailing
    // space goes to the preference branch.
    if (StageArgumentIs(args, u"now")) {
        if (StageConsoleDocument* doc = Active()) {
            // The preference is left alone here, so the report may say that ZuzorArod is ON and,
            // further down, OFF in the active document. The flag changes before the views are
            // invalidated, so a redraw that follows finds the new value.
            doc->SetLiveStageEnabled(on);
            if (!on)
                doc->ReleaseAllPlayers();
            doc->InvalidateViews();
        }
    } else {
        // The preference is stored whether or not the hook is installed; without the hook, open
        // documents keep their present flag.
        SetPref(kEnable, on);
        if (StageConsole().enableInDocuments)
            StageConsole().enableInDocuments(on);
    }
    // Printed on both paths, even when "now" found no active document, so the user can see what
    // state is really in force.
    ConsoleOutputZuzorArodStatus(out, false);
}

// The command classes add no state of their own and inherit the constructors of Command. Their
// static strings are defined further down and read by RegisterOne.
class EnableZuzorArod : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String& args, UTF16OutputStream& out) override { Switch(true, args, out); }
};

class DisableZuzorArod : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String& args, UTF16OutputStream& out) override { Switch(false, args, out); }
};

// "debug" and "showredraw": off clears the setting; anything else sets it,
// and "now" also rebuilds the active document's player.
void Toggle(const char16_t* key, const UTF16String& args, UTF16OutputStream& out)
{
    // Only "off" clears the setting. An empty argument or a mistyped word such as "of" sets it.
    // Clearing does not release players, not even those of the active document.
    if (StageArgumentIs(args, u"off")) {
        SetPref(key, false);
    } else {
        SetPref(key, true);
        if (StageArgumentIs(args, u"now"))
            if (StageConsoleDocument* doc = Active()) {
                // The players go first and the views are invalidated after, so any drawing this
                // causes starts without the old player.
                doc->ReleaseAllPlayers();
                doc->InvalidateViews();
            }
    }
    ConsoleOutputZuzorArodStatus(out, false);
}

class DebugZuzorArod : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String& args, UTF16OutputStream& out) override { Toggle(kDebug, args, out); }
};

class ZuzorArodShowRedraw : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String& args, UTF16OutputStream& out) override { Toggle(kRedraw, args, out); }
};

class ZuzorArodStatus : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String&, UTF16OutputStream& out) override { ConsoleOutputZuzorArodStatus(out, false); }
};

// Prints nothing at all when there is no active document, no player or no root object.
class ZuzorArodDump : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String&, UTF16OutputStream& out) override
    {
        StageConsoleDocument* doc = Active();
        CStagePlayer* player = doc ? doc->Player() : nullptr;
        if (!player || !player->Root())
            return;
        // The first array element is the object the method is called on and is not counted as an
        // argument, hence the count of 0.
        QXAtom self[1] = {player->Root()};
        const QXAtom text = player->InvokeMethod(player->Root(), "Dump", 0, self);
        if (text)
            out << player->AtomToString(text).Str();
    }
};

// Unlike run and suspend, this prints no status report.
class ZuzorArodReload : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String&, UTF16OutputStream&) override
    {
        if (StageConsoleDocument* doc = Active()) {
            doc->ReleaseAllPlayers();
            doc->InvalidateViews();
        }
    }
};

class ZuzorArodRun : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String&, UTF16OutputStream& out) override
    {
        // The report that follows asks the player whether it is running, so it shows the effect of
        // this call. With no player the call is skipped and the report still appears.
        if (StageConsoleDocument* doc = Active(); doc && doc->Player())
            doc->Player()->QXP_Run();
        ConsoleOutputZuzorArodStatus(out, false);
    }
};

class ZuzorArodSuspend : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String&, UTF16OutputStream& out) override
    {
        if (StageConsoleDocument* doc = Active(); doc && doc->Player())
            doc->Player()->QXP_Suspend();
        ConsoleOutputZuzorArodStatus(out, false);
    }
};

// Steps through frames 0 to n - 1 and times the frame change and the drawing separately. The last
// frame is the active one when the loop ends.
class ZuzorArodTime : public Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String&, UTF16OutputStream& out) override
    {
        StageConsoleDocument* doc = Active();
        if (!doc)
            return;
        const int n = doc->FrameCount();
        const double start = Now();
        double frameChange = 0, drawing = 0;
        for (int i = 0; i < n; ++i) {
            const double t0 = Now();
            doc->SetActiveFrame(i);
            const double t1 = Now();
            doc->UpdateWindow();
            const double t2 = Now();
            frameChange += t1 - t0;
            drawing += t2 - t1;
            // Runs after t2, so its time counts in the total but in neither average. For two
            // frames that each take 3 ms to change, 5 ms to draw and 2 ms here, the averages are
            // 3.00 and 5.00 and the total about 20 ms.
            doc->UpdateMainWindow();
        }
        const double total = (Now() - start) * 1000.0;
        // Averages of no frames are 0.
        const double perChange = n > 0 ? frameChange * 1000.0 / n : 0.0;
        const double perDrawing = n > 0 ? drawing * 1000.0 / n : 0.0;
        char text[256];
        // Cuts the text at 255 characters plus the terminator, however long the numbers become.
        std::snprintf(text, sizeof text,
                      "Average SetActiveFrame time %.2f ms Average frame drawing time %.2f over %i frames and "
                      "totalPlayTime %.2f ms",
                      perChange, perDrawing, n, total);
        out << text << '\n';
    }
};

// These strings are built during static initialisation, so StartupConsole belongs after it: code
// run from another file's static initialiser could find them not yet built.
const UTF16String EnableZuzorArod::kName = u"zuzorarod.enable";
const UTF16String EnableZuzorArod::kDescription =
    u"zuzorarod.enable [now] - enables stagecore, optional now parameter enables it immediately for active "
    u"document only";
const UTF16String DisableZuzorArod::kName = u"zuzorarod.disable";
const UTF16String DisableZuzorArod::kDescription =
    u"zuzorarod.disable [now] - disables stagecore, optional now parameter disables it immediately for active "
    u"document only";
const UTF16String DebugZuzorArod::kName = u"zuzorarod.debug";
const UTF16String DebugZuzorArod::kDescription =
    u"zuzorarod.debug [off|now]- enables or disables stagecore debugging, optional now parameter enables it "
    u"immediately for active document";
const UTF16String ZuzorArodStatus::kName = u"zuzorarod.status";
const UTF16String ZuzorArodStatus::kDescription = u"zuzorarod.status - returns the state of all the stagecore preferences";
const UTF16String ZuzorArodShowRedraw::kName = u"zuzorarod.showredraw";
const UTF16String ZuzorArodShowRedraw::kDescription =
    u"zuzorarod.showredraw [off|now] - enables or disables showing the redraw regions in the player";
const UTF16String ZuzorArodDump::kName = u"zuzorarod.dump";
const UTF16String ZuzorArodDump::kDescription = u"zuzorarod.dump prints out the current display list hierarchy in stagecore";
const UTF16String ZuzorArodReload::kName = u"zuzorarod.reload";
const UTF16String ZuzorArodReload::kDescription =
    u"zuzorarod.reload forces the current instance of stagecore to reload the stageplayer.swf";
const UTF16String ZuzorArodRun::kName = u"zuzorarod.run";
const UTF16String ZuzorArodRun::kDescription = u"zuzorarod.run puts the current instances player instance in a run state";
const UTF16String ZuzorArodSuspend::kName = u"zuzorarod.suspend";
const UTF16String ZuzorArodSuspend::kDescription =
    u"zuzorarod.suspend puts the current instances player instance in a suspended state";
const UTF16String ZuzorArodTime::kName = u"zuzorarod.timeplay";
const UTF16String ZuzorArodTime::kDescription = u"zuzorarod.timeplay performance report to play current timeline";

// T must supply kName and kDescription; a command class without them fails to compile here.
template <class T>
void RegisterOne()
{
    revozodod::console::CommandRegistry::RegisterCommand(T::kName, T::kDescription,
                                                         &revozodod::console::CommandRegistrar<T>::CreateCommand);
}

} // namespace

// The host is created on the first call, with its hooks empty. The application installs hooks by
// assigning to the returned reference.
StageConsoleHost& StageConsole()
{
    static StageConsoleHost host;
    return host;
}

// Only the argument is folded to lower case, so the word must be passed in lower case and end in a
// zero. A capital in the word can't match.
bool StageArgumentIs(const UTF16String& argument, const char16_t* word)
{
    std::size_t i = 0;
    for (; i < argument.size() && word[i]; ++i) {
        char16_t c = argument[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != word[i])
            return false;
    }
    // Both must end together. "no" against "now" stops at index 2 with 'w' left over, and "nowx"
    // stops at 3 with a character left; both give false.
    return i == argument.size() && word[i] == 0;
}

void StartupConsole()
{
    RegisterOne<EnableZuzorArod>();
    RegisterOne<DisableZuzorArod>();
    RegisterOne<DebugZuzorArod>();
    RegisterOne<ZuzorArodStatus>();
    RegisterOne<ZuzorArodShowRedraw>();
    RegisterOne<ZuzorArodDump>();
    RegisterOne<ZuzorArodReload>();
    RegisterOne<ZuzorArodRun>();
    RegisterOne<ZuzorArodSuspend>();
    RegisterOne<ZuzorArodTime>();
}

// Names each command by hand, so one added to StartupConsole must be added here too or it stays
// registered.
void ShutdownConsole()
{
    for (const UTF16String* name : {&EnableZuzorArod::kName, &DisableZuzorArod::kName, &DebugZuzorArod::kName,
                                    &ZuzorArodStatus::kName, &ZuzorArodShowRedraw::kName, &ZuzorArodDump::kName,
                                    &ZuzorArodReload::kName, &ZuzorArodRun::kName, &ZuzorArodSuspend::kName,
                                    &ZuzorArodTime::kName})
        revozodod::console::CommandRegistry::UnregisterCommand(*name);
}

// The bool is unnamed and has no effect on the output.
void ConsoleOutputZuzorArodStatus(UTF16OutputStream& out, bool)
{
    auto line = [&](const char* text) {
        out << text << '\n';
    };
    // The defaults passed here differ: true for the live stage itself, false for debugging and
    // redraw regions.
    line(Pref(kEnable, true) ? "ZuzorArod is: ON" : "ZuzorArod is: OFF");
    line(Pref(kDebug, false) ? "ZuzorArod debugging is:  ON" : "ZuzorArod debugging is:  OFF");
    line(Pref(kRedraw, false) ? "Show Redraw Regions is:  ON" : "Show Redraw Regions is:  OFF");
    StageConsoleDocument* doc = Active();
    if (!doc)
        return;
    line(doc->LiveStageEnabled() ? "In active document, ZuzorArod is:  ON" : "In active document, ZuzorArod is:  OFF");
    // The running state is a separate line that depends only on there being a player, not on the
    // document's enabled flag.
    if (CStagePlayer* player = doc->Player())
        line(player->QXP_IsRunning() ? "In active document, ZuzorArod is:  Running"
                                     : "In active document, ZuzorArod is:  Suspended");
}

