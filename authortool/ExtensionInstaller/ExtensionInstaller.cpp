/*
 * Decides whether to start an installed application or to hand the job to an installer service,
 * and does whichever it is. LaunchApp drives this: it asks the messaging library through
 * CHarrowbyWrapper whether and where the application is installed, compares versions, and ends in
 * StartApp or InstallApp. InstallApp writes a small XML file and starts the service, while
 * PendingFiles keeps track of that file until it can go. The program's name, the wrapper, the
 * settings and the pending files are shared by the whole process. The name must be set before the
 * first registry question, since making the wrapper uses it.
 */
#include "ExtensionInstaller/ExtensionInstaller.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>

#include "Utility/ChildProcess.h"
#include "services/messaging/Harrowby.h"

namespace veyra {

// One object for the whole process, handed out by reference: a changed servicePath is what the
// next RunCommand uses.
Settings& GetSettings()
{
    static Settings settings;
    return settings;
}

} // namespace veyra

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "[UniversalVeyraLibrary] ";

void Say(const std::string& text)
{
    AppUtility::outputDebugMessage(kPrefix + text);
}

void SystemLog(const std::string& text)
{
    // The text goes in as an argument and not as the format, so a percent sign in it is printed as
    // it is.
    syslog(LOG_NOTICE, "%s%s", kPrefix, text.c_str());
}

// Product-information files waiting for the installer service to end; the
// ones still there when the program ends go with it.
class PendingFiles {
public:
    static PendingFiles& Get()
    {
        static PendingFiles files;
        return files;
    }
    void Add(const std::string& path)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_paths.insert(path);
    }
    // Works for a path that is already gone too: the removal reports through an error code that is
    // ignored, and erasing an absent entry does nothing.
    void Remove(const std::string& path)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        RemoveLocked(path);
        m_paths.erase(path);
    }
    ~PendingFiles()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const std::string& path : m_paths)
            RemoveLocked(path);
    }

private:
    // The file, and the folder of its own that holds it.
    static void RemoveLocked(const std::string& path)
    {
        std::error_code error;
        fs::remove(path, error);
        fs::remove(fs::path(path).parent_path(), error);
    }
    std::mutex m_lock;
    std::set<std::string> m_paths;
};

// A new identifier for a file name: 128 random bits in the 8-4-4-4-12 form.
std::string UniqueIdentifier()
{
    unsigned char bytes[16] = {};
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on from what it has. Any other failure ends it.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        // A dash goes before bytes 4, 6, 8 and 10. Each byte gives two digits, the high half
        // first: 0x3A becomes "3A".
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Versions

CVersionNumber::CVersionNumber(const char* text)
{
    if (!text || !*text)
        return;
    major = static_cast<std::int16_t>(std::atoi(text));
    // atoi gives 0 for a text that does not start with a number, so a major of 0 counts as invalid
    // and the other parts stay 0.
    if (major == 0) {
        std::cout << "The string is not valid version number." << std::endl;
        return;
    }
    std::int16_t* parts[] = {&minor, &micro, &build};
    const char* dot = std::strchr(text, '.');
    // Each round reads the number behind the current dot and moves to the next one. "7.0.12" gives
    // major 7, minor 0, micro 12, and build keeps its 0 because no dot is left. A dot at the very
    // end stops the loop.
    for (std::int16_t* part : parts) {
        if (!dot || dot[1] == 0)
            break;
        *part = static_cast<std::int16_t>(std::atoi(dot + 1));
        dot = std::strchr(dot + 1, '.');
    }
}

// The first part that differs decides, so 7.0.12 is below 7.1. Parts left out are 0, so "7" and
// "7.0" are equal here.
bool operator<(const CVersionNumber& a, const CVersionNumber& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    if (a.micro != b.micro)
        return a.micro < b.micro;
    return a.build < b.build;
}

// ---------------------------------------------------------------------------
// The system and the registry

AppUtility& AppUtility::Get()
{
    static AppUtility utility;
    return utility;
}

void AppUtility::outputDebugMessage(const std::string& text)
{
    std::cout << text << '\n' << std::flush;
}

bool AppUtility::IsAppInstalled(const char* specifier)
{
    CHarrowbyWrapper* wrapper = CHarrowbyWrapper::GetInstance(Get().GetName().c_str(), specifier);
    return wrapper && wrapper->IsAppInstalled();
}

bool AppUtility::GetAppPath(const char* specifier, std::string& path)
{
    CHarrowbyWrapper* wrapper = CHarrowbyWrapper::GetInstance(Get().GetName().c_str(), specifier);
    return wrapper && wrapper->GetAppPath(path);
}

// The error_code form does not throw: a path that cannot be examined counts as missing, as does an
// empty one.
bool AppUtility::FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

bool AppUtility::GetAppVersion(const std::string& appPath, std::string& version)
{
    if (!utility::ApplicationFolderVersion(appPath, version))
        return false;
    outputDebugMessage("Version is " + version);
    return true;
}

std::vector<std::string> AppUtility::SplitParameters(const std::string& parameters)
{
    return utility::SplitCommandLine(parameters);
}

// The path is the application's folder, so the program inside it needs its own check: the folder
// may exist without it. The specifier is not used.
bool AppUtility::LaunchApp(const std::string& appPath, const char*, const std::string& parameters)
{
    outputDebugMessage("Launching app with parameters: " + parameters);
    const std::string program = utility::ApplicationFolderProgram(appPath);
    if (!FileExists(program))
        return false;
    return utility::StartProgram(program, SplitParameters(parameters), false);
}

bool AppUtility::CreateTempFile(std::string& path)
{
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    std::string folder = ((error ? fs::path("/tmp") : base) / "kestoextensions-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in the string's own buffer, so folder
    // holds the real name from here on.
    if (!mkdtemp(folder.data())) {
        SystemLog("Failed to create temporary xml file for Veyra.");
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "/" + UniqueIdentifier() + ".xml";
        // O_EXCL makes open fail on a name that already exists instead of using that file. Only
        // this failure is worth another identifier; any other error would come back on each
        // attempt, so the loop ends.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            path = candidate;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // No file was created, so the folder is empty and can be removed. The caller's path is set
    // only on success.
    fs::remove(folder, error);
    SystemLog("Failed to create temporary xml file for Veyra.");
    return false;
}

bool AppUtility::CreateProdInfoXMLFile(std::string& path, const std::string& productCode)
{
    if (!CreateTempFile(path))
        return false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "\xEF\xBB\xBF";
        if (!out)
            return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        << "<productInfo>\n"
        << "<SAPCode>" << productCode << "</SAPCode>\n"
        << "</productInfo>\n";
    return static_cast<bool>(out);
}

bool AppUtility::GenerateCommand(bool, std::string& path, const std::string& productCode)
{
    path.clear();
    return CreateProdInfoXMLFile(path, productCode) && !path.empty();
}

bool AppUtility::RunCommand(bool update, const std::string& path)
{
    SystemLog("About to launch Veyra...");
    const veyra::Settings& settings = veyra::GetSettings();
    std::vector<std::string> arguments;
    // Only an install passes the file's path to the service; an update names just its applet. Each
    // argument is a list element of its own, so a blank in the path does not split it.
    if (update) {
        arguments = {"--appletID=" + settings.updateApplet, "--appletVersion=1.0"};
    } else {
        arguments = {"--appletID=" + settings.installApplet, "--appletVersion=1.0",
                     "--workflow=" + settings.launchWorkflow, "--inputXmlPath=" + path};
    }
    // The file is registered before the service starts because the service may end at once. If its
    // callback ran Remove before Add, the path would stay registered until the program ends. The
    // callback takes a copy of path, as the caller's string may be gone by then.
    PendingFiles::Get().Add(path);
    if (!utility::StartProgram(settings.servicePath, arguments, false, [path] { PendingFiles::Get().Remove(path); })) {
        // Nothing reads the file: it goes now.
        PendingFiles::Get().Remove(path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The messaging library's view

CHarrowbyWrapper* CHarrowbyWrapper::m_pInstance = nullptr;

CHarrowbyWrapper::CHarrowbyWrapper(const char* specifier) : QvObjects::Harrowby::Specifier(specifier, false) {}

// A name given here sets up the messaging library, unless an instance already exists. An empty
// name means that the host has done so itself, and a missing instance is then only reported. The
// wrapper is kept in m_pInstance and not deleted.
CHarrowbyWrapper* CHarrowbyWrapper::GetInstance(const char* applicationName, const char* specifier)
{
    if (m_pInstance)
        return m_pInstance;
    using QvObjects::Harrowby;
    Harrowby* main = Harrowby::get(nullptr);
    if (applicationName && *applicationName) {
        if (main)
            Say("There is an instance of Harrowby already.");
        else if (!Harrowby::InitTerm::init(QvObjects::SoString(applicationName), true))
            Say("Failed to initialize the Harrowby!");
    } else {
        Say("Quillet has indicated that Harrowby is already initialized...");
        if (!main)
            Say("No Harrowby instance found though!");
    }
    AppUtility::outputDebugMessage("Construct CHarrowbyWrapper...");
    m_pInstance = new CHarrowbyWrapper(specifier);
    return m_pInstance;
}

bool CHarrowbyWrapper::IsAppInstalled()
{
    AppUtility::outputDebugMessage("Try to determine whether app is installed...");
    const bool installed = isInstalled();
    AppUtility::outputDebugMessage(installed ? "CHarrowbyWrapper::IsAppInstalled: installed!"
                                             : "CHarrowbyWrapper::IsAppInstalled: not installed!");
    return installed;
}

bool CHarrowbyWrapper::GetAppPath(std::string& path)
{
    AppUtility::outputDebugMessage("CHarrowbyWrapper::GetAppPath: get app path...");
    const QvObjects::SoString found = getApplicationPath();
    if (found.isEmpty()) {
        AppUtility::outputDebugMessage("CHarrowbyWrapper::GetAppPath(): cannot get app path for " +
                                       std::string(c_str()) + "!");
        return false;
    }
    // The characters are copied because found is a local that ends with this call.
    path.assign(found.c_str(), static_cast<size_t>(found.length()));
    AppUtility::outputDebugMessage("CHarrowbyWrapper::GetAppPath(): app path is " + path);
    return true;
}

// ---------------------------------------------------------------------------
// The launcher

int StartApp(const std::string& path, const char* specifier, const std::string& parameter)
{
    if (AppUtility::LaunchApp(path, specifier, parameter))
        return veyra::kStarted;
    Say("Failed to launch requested app.");
    return veyra::kStartFailed;
}

// Success means only that the service was started: RunCommand does not wait, so nothing is
// installed yet when this returns. A null product code is written as an empty one.
int InstallApp(const char*, bool update, const char* productCode)
{
    Say("Try to install requested app since not installed...");
    std::string path;
    if (!AppUtility::GenerateCommand(update, path, productCode ? productCode : ""))
        return veyra::kNotFound;
    AppUtility::outputDebugMessage(path);
    // The installer service that cannot be started installs nothing: the
    // caller tells the user to install the application.
    if (!AppUtility::RunCommand(update, path))
        return veyra::kNotFound;
    return veyra::kInstallerStarted;
}

// The questions are asked in a fixed order, each needing the answer before it: installed, path,
// path exists, version. A missing or outdated application leads to InstallApp, and everything that
// can be started goes to StartApp.
int LaunchApp(const char* applicationName, const char* minimumVersion, const char* parameter, const char* specifier,
              const char* productCode, const char* secondSpecifier)
{
    if (!minimumVersion) {
        Say("pMinVersion parameter cannot be NULL.\n");
        return veyra::kNoMinimumVersion;
    }
    Say("About to launch app.");
    // This has to come before IsAppInstalled, which passes the stored name on when the wrapper is
    // first made.
    AppUtility::Get().SetName(applicationName ? applicationName : "");
    const bool first = AppUtility::IsAppInstalled(specifier);
    const bool second = !first && secondSpecifier && AppUtility::IsAppInstalled(secondSpecifier);
    if (!first && !second)
        return InstallApp(nullptr, false, productCode);
    const char* installed = first ? specifier : secondSpecifier;
    std::string path;
    if (!AppUtility::GetAppPath(installed, path)) {
        Say("failed to get installation path of requested app.\n");
        return veyra::kNotFound;
    }
    // The registry can still name an application whose folder was deleted. That is treated as not
    // installed, whereas a registry that gives no path at all ends in kNotFound.
    if (!AppUtility::FileExists(path)) {
        Say("executable for requested app doesn't exist.\n");
        return InstallApp(nullptr, false, productCode);
    }
    const std::string launchParameter = parameter ? parameter : "";
    std::string version;
    // An unknown version is no reason to refuse: the application is started without the
    // comparison.
    if (!AppUtility::GetAppVersion(path, version)) {
        Say("failed to get application version. Trying to launch it...\n");
        return StartApp(path, installed, launchParameter);
    }
    // With 7.0 required, an installed 6.9 is updated, while 7.0 itself or 7.0.3 is started, since
    // only a strictly lower version counts as too old.
    if (CVersionNumber(version.c_str()) < CVersionNumber(minimumVersion)) {
        Say("requested app has lower version than required. Try to install update for it...\n");
        return InstallApp(nullptr, true, productCode);
    }
    return StartApp(path, installed, launchParameter);
}

// Only a null parameter becomes "default"; an empty text is passed on as it is. A null minimum
// version is not caught here but in LaunchApp, which answers kNoMinimumVersion.
int LaunchExtensionManager(const char* applicationName, const char* minimumVersion, const char* parameter)
{
    Say("LaunchExtensionManager() called.\n");
    return LaunchApp(applicationName, minimumVersion, parameter ? parameter : "default", "sorvello-7.0",
                     veyra::GetSettings().productCode.c_str(), nullptr);
}
