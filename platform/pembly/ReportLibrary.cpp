// The usage-report library, loaded by the application from its "Frameworks"
// folder. It keeps a record of the events it is given on this computer, in
// the user's configuration folder, and only after the user said yes in its
// dialog; nothing is ever sent anywhere.
#include "pembly/Pembly.h"

#include <QMessageBox>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// C linkage keeps the names unmangled and default visibility keeps them exported, so the
// application can find them by name in the loaded binary.
#define PEMBLY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one state behind all entry points. The session lives inside it, so the handle given to the
// application keeps the same address across a terminate and a new initialize.
struct Library {
    std::mutex lock;
    bool running = false;
    bool optedIn = false;
    bool crashDetection = false;
    std::string productCode;
    std::string productName;
    uint32_t nextGroup = 1;
    PemblyLogSession session{};
};

// Created on first use, with initialization that C++ makes thread-safe, so any entry point may be
// the first one called.
Library& TheLibrary()
{
    static Library library;
    return library;
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The user's configuration folder, as the application finds it.
std::string RecordFolder()
{
    // The first variable that qualifies wins; with KESTO_HOME_ROOT=/r the folder is
    // /r/.config/KestoPro/UsageReports. A relative XDG_CONFIG_HOME is passed over in favour of
    // HOME. An empty result means there is no place to store anything, and the functions that read
    // or write files stop on it.
    std::string config;
    if (std::string root = Env("KESTO_HOME_ROOT"); !root.empty())
        config = root + "/.config";
    else if (std::string test = Env("KESTO_TEST_ROOT"); !test.empty())
        config = test + "/home/.config";
    else if (std::string xdg = Env("XDG_CONFIG_HOME"); !xdg.empty() && xdg[0] == '/')
        config = xdg;
    else if (std::string home = Env("HOME"); !home.empty())
        config = home + "/.config";
    else
        return std::string();
    return config + "/KestoPro/UsageReports";
}

bool MakeFolders(const std::string& path)
{
    // Makes each parent before its child: /a/b/c tries /a, then /a/b, then the whole path. The
    // search starts at 1 to skip the leading slash, and a folder that already exists counts as
    // made. At the last part `slash` is npos, which makes substr take the full path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// Anything short of a stored yes is a no: no folder, no file, or no OptIn line. If several such
// lines exist the last one decides, and only the character after the equals sign, at index 6, is
// looked at.
bool ReadOptIn()
{
    const std::string folder = RecordFolder();
    if (folder.empty())
        return false;
    FILE* f = std::fopen((folder + "/Settings").c_str(), "r");
    if (!f)
        return false;
    char line[64] = {};
    bool yes = false;
    while (std::fgets(line, sizeof line, f))
        if (std::string(line).rfind("OptIn=", 0) == 0)
            yes = line[6] == '1';
    std::fclose(f);
    return yes;
}

// Written beside and renamed into place, so a crash never leaves half a file.
bool WriteOptIn(bool yes)
{
    const std::string folder = RecordFolder();
    if (folder.empty() || !MakeFolders(folder))
        return false;
    const std::string path = folder + "/Settings";
    const std::string temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string text = yes ? "OptIn=1\n" : "OptIn=0\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Closed before the results are judged, so the descriptor is released even after a short
    // write, and an error reported only at close still counts as a failure.
    const bool closed = ::close(fd) == 0;
    // The rename runs only when the whole text was written and closed. Any failure removes the
    // temporary file and leaves the earlier Settings as it was.
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// One field of a record line: tabs and line ends become spaces, so a text
// can never start a line of its own.
std::string Field(const char* text)
{
    // A null text becomes an empty field, so the columns after it keep their places.
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

// Opens and closes the log for each line and appends the line with its end in a single write.
// Failures are dropped, and the logging callbacks, which call this with the lock held, still
// answer 0.
void Record(const std::string& line)
{
    const std::string folder = RecordFolder();
    if (folder.empty() || !MakeFolders(folder))
        return;
    const int fd = ::open((folder + "/Events.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The formatted time takes 20 characters and a terminator, so 32 is enough.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Answers 0 even when nothing is recorded, so the application can't tell from the result whether
// the user has agreed.
int LogEvent(void*, const char* category, const char* subCategory, const char* name)
{
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.running || !lib.optedIn)
        return 0;
    Record(Now() + "\t" + Field(category) + "\t" + Field(subCategory) + "\t" + Field(name));
    return 0;
}

// Hands out a number whether or not recording is on, so callers get a usable group either way.
// Numbers start at 1 and are not reset by a new initialize.
int NewDataGroup(void*, const char* category, const char* subCategory, const char* name, uint32_t* group)
{
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    *group = lib.nextGroup++;
    if (lib.running && lib.optedIn)
        Record(Now() + "\t" + Field(category) + "\t" + Field(subCategory) + "\t" + Field(name) + "\tgroup " +
               std::to_string(*group));
    return 0;
}

int AddToGroup(void*, uint32_t group, const char* key, const char* value)
{
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    // The line starts with a tab instead of a time. The group number ties it to the line written
    // by NewDataGroup: group 3 gives "group 3", the key and the value.
    if (lib.running && lib.optedIn)
        Record("\tgroup " + std::to_string(group) + "\t" + Field(key) + "\t" + Field(value));
    return 0;
}

} // namespace

PEMBLY_EXPORT int CorvanePemblyInitialize(const char* productCode, const char* productName, const char*, const char*,
                                          const char*, int, intptr_t, const char*, const char*)
{
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.productCode = productCode ? productCode : "";
    lib.productName = productName ? productName : "";
    // The stored answer is read again on each initialize, so a choice made in an earlier run
    // applies from the start.
    lib.optedIn = ReadOptIn();
    lib.session = PemblyLogSession{1, &lib, &LogEvent, &NewDataGroup, &AddToGroup};
    lib.running = true;
    return 0;
}

PEMBLY_EXPORT int CorvanePemblySetProductDisplayName(int, const char* const*)
{
    return 0;
}

PEMBLY_EXPORT int CorvanePemblyTerminate()
{
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Only the flag changes. A handle obtained earlier still points to the static session, and
    // calls through it simply record nothing.
    lib.running = false;
    return 0;
}

PEMBLY_EXPORT PemblyLogSession* CorvanePemblyGetLogHandle()
{
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.running ? &lib.session : nullptr;
}

PEMBLY_EXPORT int CorvanePemblyDisplayOptInOutDialog(intptr_t window)
{
    const std::string folder = RecordFolder();
    QMessageBox box(reinterpret_cast<QWidget*>(window));
    box.setWindowTitle(QStringLiteral("Product Improvement Program"));
    box.setIcon(QMessageBox::Question);
    box.setText(QStringLiteral("Keep a record of the commands you use?"));
    box.setInformativeText(
        QStringLiteral("The record stays on this computer, in %1/Events.log. Nothing is sent anywhere. "
                       "You can change your answer here at any time.")
            .arg(QString::fromStdString(folder)));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // The button preselected is the answer currently stored, which is No when nothing has been
    // stored.
    box.setDefaultButton(ReadOptIn() ? QMessageBox::Yes : QMessageBox::No);
    // The lock is taken only after the dialog has closed. exec() runs an event loop, and an event
    // logged from it on this thread would otherwise wait for a mutex the thread already holds.
    const bool yes = box.exec() == QMessageBox::Yes;
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    // The answer in memory follows the file: if it can't be stored, the previous choice stays in
    // force.
    if (WriteOptIn(yes))
        lib.optedIn = yes;
    return 0;
}

PEMBLY_EXPORT void CorvanePemblyEnableCrashDetection(int enable)
{
    // The library has no crash detection; the choice is only kept.
    TheLibrary().crashDetection = enable != 0;
}
