#include "services/messaging/Launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "services/messaging/Specifier.h"

extern char** environ;

namespace QvObjects::HarrowbyUtils {

namespace {

std::atomic<int> gHandOffs{0};

// Starts the desktop's handler for addresses on `address` (as one
// argument, never through a shell) and does not wait for it.
bool OpenWithDesktop(const SoString& address)
{
    std::string program = "xdg-open", target = address.c_str();
    char* argv[] = {program.data(), target.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return false;
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

Launcher::AddressOpener& AddressOpenerInUse()
{
    static Launcher::AddressOpener opener;
    return opener;
}

bool IsAddress(const SoString& path)
{
    return std::strncmp(path.c_str(), "https://", 8) == 0;
}

SoString ParameterMessage(const SoString& target, const SoString& body)
{
    Harrowby::Message m;
    m.target = target;
    m.sender = Harrowby::getSharedAppName();
    if (m.sender.isEmpty())
        m.sender.assign("launcher");
    m.type.assign("LaunchParams");
    m.timeout = 300;
    m.body = body;
    SoString text;
    m.writeToString(text);
    return text;
}

// Holds the marker while the started process comes up and hands it the
// parameters under its process id; the marker goes when they are taken,
// the process has ended or the hand-off has waited long enough.
void HandOff(InterAppStream* marker, SoString queue, SoString text, pid_t child)
{
    for (int i = 0; i < Launcher::kHandOffSeconds * 50; ++i) {
        if (marker->send(queue, text))
            break;
        if (kill(child, 0) != 0)
            break;
        usleep(20000);
    }
    delete marker;
    --gHandOffs;
}

} // namespace

bool Launcher::launch(const SoString& specifier, const SoString& path, const SoString* launchParameters, Focus,
                      unsigned long* processId)
{
    if (processId)
        *processId = 0;
    if (IsAddress(path)) {
        HarrowbyContext* context = HarrowbyContext::peekCurrentContext();
        Harrowby* main = context ? context->getMainInstance() : nullptr;
        SoString address(path);
        address << "?sender=" << (main ? main->getAppName() : SoString());
        const AddressOpener& opener = AddressOpenerInUse();
        return opener ? opener(address) : OpenWithDesktop(address);
    }
    if (path.isEmpty() || path.c_str()[0] != '/')
        return false;
    const Harrowby::Specifier s(specifier.c_str(), false);
    if (s.isEmpty())
        return false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return false;
    // The marker tells the new process that parameters wait for it.
    InterAppStream* marker = nullptr;
    if (launchParameters) {
        Harrowby::Specifier name(getLaunchMsgQueueName(s).c_str(), false);
        name.setSuffix(SoString("haslaunchparams"));
        marker = new InterAppStream(name, true);
        if (!marker->isGood()) {
            delete marker;
            return false;
        }
    }
    std::vector<std::string> args = {path.c_str(), "-specifier", s.c_str(), "-nostartupscreen"};
    if (!s.instance().isEmpty()) {
        args.push_back("-instance");
        args.push_back(s.instance().c_str());
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int spawned = posix_spawn(&child, path.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        delete marker;
        return false;
    }
    // The launcher does not wait for the program it started: a thread
    // reaps it so that it leaves no zombie behind.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (marker) {
        SoString queue(s.appName());
        queue << "#" << static_cast<long>(child);
        ++gHandOffs;
        std::thread(HandOff, marker, queue, ParameterMessage(queue, *launchParameters), child).detach();
    }
    if (processId)
        *processId = static_cast<unsigned long>(child);
    return true;
}

void Launcher::setAddressOpener(AddressOpener opener)
{
    AddressOpenerInUse() = std::move(opener);
}

void Launcher::waitForHandOffs()
{
    while (gHandOffs > 0)
        usleep(20000);
}

bool Launcher::bringToFront(const SoString& path, int hint, FrontWindow::Answer* answer)
{
    if (hint != kByApplicationPath)
        return false;
    const FrontWindow::Answer got = FrontWindow::activateWindowOf(FrontWindow::processesRunning(path.c_str()));
    if (answer)
        *answer = got;
    return got == FrontWindow::kActivated;
}

bool Launcher::isProcessRunning(unsigned long processId)
{
    if (processId == 0 || processId > static_cast<unsigned long>(INT_MAX))
        return false;
    errno = 0;
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

SoString resolveAlias(const SoString& path)
{
    if (path.length() > 1024)
        return path;
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return path;
    return SoString(resolved);
}

bool fileExists(const SoString& path)
{
    struct stat st {};
    return !path.isEmpty() && stat(path.c_str(), &st) == 0;
}

} // namespace QvObjects::HarrowbyUtils
