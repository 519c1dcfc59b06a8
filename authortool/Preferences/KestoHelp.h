// Help: opens help topics through a help client and reports failures in
// message boxes.
//
// The help client on this system turns a topic into an address and hands it
// to the desktop's URL opener: a topic that is already an http, https or file
// address is opened as it is; any other topic is a page name looked up as
// <application folder>/<language>/Help/<topic>.html. Tests replace the URL
// opener (or the whole client).
#pragma once

#include "mivrel/String.h"

#include <memory>
#include <string>

namespace kestoprocore {

// Opens an address with the desktop's default application. The address is
// passed to the opener program as a single argument, never through a shell.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the opener was started.
    virtual bool OpenUrl(const std::string& url) = 0;
};

// Starts "xdg-open <url>" without a shell and does not wait for the page.
class DesktopUrlOpener : public UrlOpener {
public:
    bool OpenUrl(const std::string& url) override;
};

// The help client. Results of DisplayPage: 0 shown, 2 the web browser could
// not be started, 10 the help is not available offline, others other faults.
class HelpClient {
public:
    virtual ~HelpClient() = default;
    // 0 on success.
    virtual int Initialize(const std::string& productId, const std::string& language) = 0;
    virtual int DisplayPage(const std::string& topic) = 0;
    // Whether the client has pages to show at all; by default it has.
    virtual bool HasPages() const { return true; }
};

class DesktopHelpClient : public HelpClient {
public:
    explicit DesktopHelpClient(std::shared_ptr<UrlOpener> opener = nullptr);
    int Initialize(const std::string& productId, const std::string& language) override;
    int DisplayPage(const std::string& topic) override;
    // Whether the language's help folder held a page when the client was
    // initialised.
    bool HasPages() const override { return m_hasPages; }

private:
    std::shared_ptr<UrlOpener> m_opener;
    std::string m_language;
    bool m_hasPages = false;
};

// The script editor whose selection may have a help page.
class ScriptSelectionHelp {
public:
    virtual ~ScriptSelectionHelp() = default;
    virtual bool CanOfferHelpForSelection() const = 0;
    virtual bool ShowHelpForSelection() = 0;
};

class CKestoHelp {
public:
    CKestoHelp() = delete;

    static constexpr const char16_t* kProductId = u"Kesto_13";
    // The address named when the help is not available offline.
    static constexpr const char* kOfflineHelpAddress = "https://help.kestopro.example/offline";

    // Initialises the help client once with the product identifier and the
    // interface language.
    static void Initialize();
    // True when the page was shown; false when help is not initialised (no
    // message) or the page could not be shown (one message box).
    static bool LaunchHelp(const CString& topic);
    // Help for the active script editor's selection; false without one.
    static bool LaunchHelpForASSelection();
    // Whether LaunchHelpForASSelection has an editor whose selection may
    // have help, and the help client has pages to show.
    static bool CanLaunchHelpForASSelection();

    // Replaces the help client (null: the desktop client); resets initialisation.
    static void SetHelpClient(std::unique_ptr<HelpClient> client);
    // The active script editor, until the script editor provides it.
    using ScriptEditorProvider = ScriptSelectionHelp* (*)();
    static void SetActiveScriptEditorProvider(ScriptEditorProvider provider);

    static bool bIsInitialized;
};

}  // namespace kestoprocore
