// Starting the extension manager Sorvello: found through the messaging
// library's registry of cooperating applications, checked against the
// version the caller needs and started with the interface language; when it
// is missing or too old the installer service Veyra is started with a small
// product-information file so that it installs or updates it. Reports by
// result codes and by "[UniversalVeyraLibrary]" lines on standard output;
// shows nothing itself. Nothing is started through a shell.
//
// An application here is a folder (Sorvello.app): its program is the file
// named like the folder without ".app" inside it, and its version the first
// line of the file "version" beside that program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/messaging/Specifier.h"

namespace veyra {

// The result codes of LaunchApp.
enum LaunchResult : int {
    kStarted = 0,           // the application was started
    kInstallerStarted = 1,  // the installer service was started to install or update it
    kNoMinimumVersion = -1, // no minimum version was given
    kStartFailed = -3,      // starting the application failed
    kNotFound = -4,         // its installation cannot be found (nor the installer service started)
};

// Values fixed by the other products; the installer service's program can
// be pointed elsewhere (a test's own).
struct Settings {
    std::string productCode = "KSVL";
    std::string servicePath = "/opt/corvane/veyra/Veyra";
    std::string updateApplet = "SorvelloUpdate";
    std::string installApplet = "SorvelloInstall";
    std::string launchWorkflow = "LaunchSorvello";
};
Settings& GetSettings();

} // namespace veyra

// A dotted version text: four signed 16-bit parts, major first.
class CVersionNumber {
public:
    CVersionNumber() = default;
    explicit CVersionNumber(const char* text);
    std::int16_t major = 0, minor = 0, micro = 0, build = 0;
};
bool operator<(const CVersionNumber& a, const CVersionNumber& b);

// What the launcher needs of the system and the registry.
class AppUtility {
public:
    static AppUtility& Get();
    // The name under which this program registers with the messaging library.
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    static bool IsAppInstalled(const char* specifier);
    static bool GetAppPath(const char* specifier, std::string& path);
    // The application's version (its "version" file); false without one.
    static bool GetAppVersion(const std::string& appPath, std::string& version);
    // Starts the application's program with the parameters split into
    // words (quotes group, a backslash escapes; nothing is expanded).
    static bool LaunchApp(const std::string& appPath, const char* specifier, const std::string& parameters);
    static bool FileExists(const std::string& path);
    // A new empty file of this user's alone (mode 0600) in a folder of its
    // own (0700) in the temporary folder, named by a unique identifier with
    // the extension "xml".
    static bool CreateTempFile(std::string& path);
    static bool CreateProdInfoXMLFile(std::string& path, const std::string& productCode);
    static bool GenerateCommand(bool update, std::string& path, const std::string& productCode);
    // Starts the installer service on the file (never through a shell,
    // without waiting); the file and its folder are removed when the
    // service ends (or this program does). False when it could not start.
    static bool RunCommand(bool update, const std::string& path);
    static void outputDebugMessage(const std::string& text);

    // The words of a launch parameter text; empty for one that is only
    // blanks or holds an unterminated quote.
    static std::vector<std::string> SplitParameters(const std::string& parameters);

private:
    std::string m_name;
};

// The messaging library's view of the application asked for: made by the
// first GetInstance call, with its specifier, and kept.
class CHarrowbyWrapper : public QvObjects::Harrowby::Specifier {
public:
    static CHarrowbyWrapper* GetInstance(const char* applicationName, const char* specifier);
    bool IsAppInstalled();
    bool GetAppPath(std::string& path);

private:
    explicit CHarrowbyWrapper(const char* specifier);
    static CHarrowbyWrapper* m_pInstance;
};

// "kesto-13.0", "7.0" and the interface locale from the application's
// command; as LaunchApp with Sorvello's specifier and product code.
int LaunchExtensionManager(const char* applicationName, const char* minimumVersion, const char* parameter);
int LaunchApp(const char* applicationName, const char* minimumVersion, const char* parameter, const char* specifier,
              const char* productCode, const char* secondSpecifier);
int StartApp(const std::string& path, const char* specifier, const std::string& parameter);
int InstallApp(const char* ignored, bool update, const char* productCode);
