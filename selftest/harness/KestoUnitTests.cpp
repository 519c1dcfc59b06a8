#include "selftest/harness/KestoUnitTests.h"

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/TestMedia.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Dialog.h"

#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <ostream>

#include <unistd.h>

namespace KestoUnitTests {

// Execute sets these three together when it gets a folder with -path, and does not clear them
// itself at the start of a run.
revozodod::filesupport::Dir sUnitTestMediaDir;
bool sUnitTestMediaDirInitialized = false;
bool sUnitTestMediaDirFromPath = false;

const char16_t FIQAStrings::kLocString_HA[] = u"\u00DF \u0142 \u00FC \u0165 \u016F \u011F \u0436 \u061F \u0626";
// Seven characters but eight UTF-16 units: U+2000B is stored as the pair D840 DC0B. Code that
// counts or cuts by unit can split it.
const char16_t FIQAStrings::kLocString_MB[] = u"\u5F13\u77E2\u7406\u8840\U0002000B\u8868\u793A";

const UTF16String PrintAppTestInfo::kName = u"unittest.printapptestinfo";
const UTF16String PrintAppTestInfo::kDescription =
    u"unittest.printapptestinfo - Prints app version and time for logging info";

namespace {

constexpr int kVersionMajor = 13;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 1;
constexpr int kVersionBuild = 808;

// The trace as the run writes it: UTF-8 on the stream, flushed at every
// line end, so that what a crash leaves behind is the trace so far.
class LineFlushedStream : public UTF16OutputStream {
public:
    explicit LineFlushedStream(std::ostream& out) : m_out(out) {}

protected:
    void DoWrite(std::u16string_view text) override
    {
        // Each piece is converted by itself, so a surrogate pair has to arrive whole in one write.
        m_out << revozodod::utility::UTF16to8(text);
        // A line end anywhere in the piece flushes all of it; text without one waits in the
        // stream's buffer.
        if (text.find(u'\n') != std::u16string_view::npos)
            m_out.flush();
    }

private:
    std::ostream& m_out;
};

// Nobody answers a box in test mode: its text goes to the trace and the
// answer is the one that changes nothing (OK of a note, else Cancel or No).
class TraceAlertHandler : public kestoprocore::alerts::AlertHandler {
public:
    explicit TraceAlertHandler(UTF16OutputStream& trace) : m_trace(trace) {}

protected:
    int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags) override
    {
        m_trace << u"Alert: ";
        if (!title.empty())
            m_trace << title << u": ";
        m_trace << text << u"\n";
        // Only the button bits decide the answer; other flags are masked off. A button set not
        // named here gets No.
        switch (flags & alertstyle::kButtonMask) {
        case alertstyle::kOk:
            return alertstyle::kAnswerOk;
        case alertstyle::kOkCancel:
            return alertstyle::kAnswerCancel;
        default:
            return alertstyle::kAnswerNo;
        }
    }

private:
    UTF16OutputStream& m_trace;
};

class TraceDialogHandler : public kestoprocore::ui::KestoDialogHandler {
public:
    explicit TraceDialogHandler(UTF16OutputStream& trace) : m_trace(trace) {}
    int DoMissingLibraryPathsAlert(const CString& text) override
    {
        m_trace << u"Dialog: " << text.GetString() << u"\n";
        return 0;
    }
    // Only the title and text reach the trace; the unnamed parameters have no effect on the
    // answer.
    int DoTarvelWarningDialog(const CString& title, const CString& text, const CString&, const CString&, unsigned,
                              bool, bool, bool, const CString&, bool) override
    {
        m_trace << u"Dialog: " << title.GetString() << u": " << text.GetString() << u"\n";
        return 0;
    }
    int DoMessageBoxWithCheckbox(const CString& title, const CString& text, bool& checked) override
    {
        m_trace << u"Dialog: " << title.GetString() << u": " << text.GetString() << u"\n";
        // Cleared whatever it held on entry, so the caller sees an unticked box.
        checked = false;
        return 2;
    }

private:
    UTF16OutputStream& m_trace;
};

// Both handlers for the time of a run, the previous ones back afterwards.
class UnattendedRun {
public:
    explicit UnattendedRun(UTF16OutputStream& trace) : m_alerts(trace), m_dialogs(trace)
    {
        // What gets installed is the address of a member, so this object must stay in place until
        // its destructor has put the previous handler back.
        m_previousAlerts = kestoprocore::alerts::InstallMasterAlertHandler(&m_alerts);
        m_previousDialogs = kestoprocore::ui::InstallMasterKestoDialogHandler(&m_dialogs);
        nubraui::controls::UI_Dialog::SetUnattended(true);
    }
    ~UnattendedRun()
    {
        // This body runs before the members are destroyed, so the installed pointers are replaced
        // while the handlers still exist.
        kestoprocore::ui::InstallMasterKestoDialogHandler(m_previousDialogs);
        kestoprocore::alerts::InstallMasterAlertHandler(m_previousAlerts);
    }
    // A copy would restore the previous handlers a second time, possibly in the middle of a run.
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

private:
    TraceAlertHandler m_alerts;
    TraceDialogHandler m_dialogs;
    kestoprocore::alerts::AlertHandler* m_previousAlerts = nullptr;
    kestoprocore::ui::KestoDialogHandler* m_previousDialogs = nullptr;
};

} // namespace

void Initialize()
{
    nubraunittesting::Initialize();
    // The suites must be registered before the next call, which installs what the registry holds.
    KestoTestSuites::RegisterTestSuites();
    nubraunittesting::TestRegistry::InstallRegisteredTests();
    revozodod::console::CommandRegistry::RegisterCommand(
        PrintAppTestInfo::kName, PrintAppTestInfo::kDescription,
        &revozodod::console::CommandRegistrar<PrintAppTestInfo>::CreateCommand);
}

void Terminate()
{
    revozodod::console::CommandRegistry::UnregisterCommand(PrintAppTestInfo::kName);
    nubraunittesting::Terminate();
}

bool Execute(const std::vector<UTF16String>& arguments)
{
    return Execute(arguments, std::cout, std::cerr);
}

bool Execute(const std::vector<UTF16String>& arguments, std::ostream& out, std::ostream& err)
{
    // The counter is global, so it is reset here to keep an earlier run's failures out of this
    // one.
    sFailureCount = 0;
    UTF16String name;
    // Four arguments are needed before arguments[3] can be read. With "-path", "/media", "fonts"
    // from position 2 on, the name is "fonts"; without the last one it stays empty. A lone "-path"
    // fails the size test and is taken as the name.
    if (arguments.size() >= 4 && arguments[2] == u"-path") {
        sUnitTestMediaDir = revozodod::filesupport::Dir(arguments[3]);
        sUnitTestMediaDirInitialized = true;
        sUnitTestMediaDirFromPath = true;
        if (arguments.size() >= 5)
            name = arguments[4];
    } else if (arguments.size() >= 3) {
        name = arguments[2];
    }
    LineFlushedStream trace(out);
    trace << u"Test media folder: " << ResolveTestMediaDir().FullPath() << u"\n";
    // A folder that is not there is said, with where the run looked.
    if (!ResolveTestMediaDir().Exists()) {
        // A missing folder is reported but does not end the run, so cases that read no media can
        // still pass.
        trace << u"The test media folder is missing";
        if (sUnitTestMediaDirFromPath) {
            trace << u" (given with -path)";
        } else {
            trace << u"; looked in:";
            for (const revozodod::filesupport::Dir& folder :
                 TestMediaCandidates(revozodod::filesupport::Dir::PackageDir(), BuiltTreeTestMediaDir(),
                                     revozodod::filesupport::Dir(u"/UnitTestMedia")))
                trace << u" " << folder.FullPath();
            trace << u" (give the folder with -path)";
        }
        trace << u"\n";
    }
    // Declared outside the block because it is read after the handlers have been put back.
    nubraunittesting::TestDriver::Result result;
    {
        UnattendedRun unattended(trace);
        nubraunittesting::TestDriver& driver = nubraunittesting::TestDriver::Instance();
        driver.Context().SetTraceOut(trace);
        result = driver.Run(name);
        // What the run made outside the media folder goes with it.
        EndTestOutput();
    }
    // A name that runs nothing is a failure, and so is a case that ended by
    // anything but a counted check.
    if (!result.found)
        ++sFailureCount;
    sFailureCount += result.unexpected;
    // Takes the larger number, not the sum, because a case that failed through a counted check is
    // already included. With 2 counted checks and 1 unexpected end the count is 3; 3 failed cases
    // leave it at 3, while 4 raise it to 4.
    if (result.failed > sFailureCount)
        sFailureCount = result.failed;
    // The trace is flushed before the count is written, so the count comes last where both streams
    // share a terminal.
    out.flush();
    char count[32];
    std::snprintf(count, sizeof count, "%d\n", static_cast<int>(sFailureCount));
    err << count;
    err.flush();
    return sFailureCount > 0;
}

UTF8String FormatDuration(std::chrono::microseconds elapsed)
{
    long long us = elapsed.count();
    // The sign is split off first, because the remainders below would each be negative too. Minus
    // 1500000 microseconds gives "-00:00:01.500000".
    const bool negative = us < 0;
    if (negative)
        us = -us;
    // Hours are not wrapped at a day, while minutes and seconds are taken modulo 60. For
    // 3661500000 microseconds this gives 1, 1 and 1 with a fraction of 500000, so
    // "01:01:01.500000".
    const long long hours = us / 3600000000LL;
    const long long minutes = us / 60000000LL % 60;
    const long long seconds = us / 1000000LL % 60;
    const long long fraction = us % 1000000LL;
    char text[64];
    if (fraction != 0)
        std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld.%06lld", negative ? "-" : "", hours, minutes, seconds,
                      fraction);
    else
        std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", negative ? "-" : "", hours, minutes, seconds);
    return text;
}

void DisplayMessageInConsoleWithElapsedTime(const nubraunittesting::TestContext& context,
                                            std::chrono::microseconds elapsed, const UTF16String& message)
{
    char ms[32];
    // Whole milliseconds, cut and not rounded: 1999 microseconds shows as 1 ms. The message is
    // written with nothing after it, so it must bring its own separator.
    std::snprintf(ms, sizeof ms, "%lli", static_cast<long long>(elapsed.count() / 1000));
    context.TraceOut() << message << u"Elapsed Time: " << FormatDuration(elapsed) << u" clock ticks." << u"  ("
                       << ms << u" ms)" << u"\n";
}

void DisplayAppTestInfo(UTF16OutputStream& out)
{
    char line[128];
    std::snprintf(line, sizeof line, "Kesto Professional version: %d.%d.%d.%d", kVersionMajor, kVersionMinor,
                  kVersionRevision, kVersionBuild);
    out << revozodod::utility::AsciiToUTF16(line) << u"\n";
    // The running program, in the executable folder under its own name.
    revozodod::filesupport::File program(revozodod::utility::UTF8to16("/proc/self/exe"));
    char resolved[4096];
    // readlink adds no terminating zero, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (n > 0) {
        resolved[n] = '\0';
        const revozodod::filesupport::File self{revozodod::utility::UTF8to16(resolved)};
        // Only the file name comes from the link; the folder is the application's own. If the link
        // cannot be read, the /proc path set above is used instead.
        program = revozodod::filesupport::File(revozodod::filesupport::Dir::AppDir(), self.GetName());
    }
    // A megabyte here is 1024 times 1024 bytes, so 3670016 bytes prints as 3.50 MB.
    std::snprintf(line, sizeof line, "Kesto Professional file size: %.2f MB",
                  static_cast<double>(program.Size()) / 1024.0 / 1024.0);
    out << revozodod::utility::AsciiToUTF16(line) << u"\n";
}

void PrintAppTestInfo::Execute(const UTF16String&, UTF16OutputStream& out)
{
    DisplayAppTestInfo(out);
}

} // namespace KestoUnitTests
