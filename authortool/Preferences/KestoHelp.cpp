/*
 * Passes help requests from CKestoHelp to a single replaceable help client and turns the result
 * codes into messages. Initialize has to succeed first; until then LaunchHelp and the script
 * selection calls return false without doing anything. The desktop client checks a topic, makes an
 * address from it and gives that to its URL opener. Its codes 1, 2 and 10 come back to LaunchHelp,
 * which picks the text of the message box by them.
 */
#include "Preferences/KestoHelp.h"
#include "Preferences/PemblyHelper.h"

#include "Utility/ChildProcess.h"
#include "Utility/CStringZ.h"
#include "Utility/Language.h"
#include "Utility/MasterHandlers.h"
#include "Utility/URI.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace kestoprocore {

namespace {

// Created on the first call, so it does not depend on the order in which static objects are built.
// It returns the pointer by reference so that SetHelpClient can replace the client in place.
std::unique_ptr<HelpClient>& Client()
{
    static std::unique_ptr<HelpClient> client = std::make_unique<DesktopHelpClient>();
    return client;
}

// Stays null until a provider is set; without one no selection help is offered.
CKestoHelp::ScriptEditorProvider g_scriptEditorProvider = nullptr;

bool IsAddress(const std::string& topic)
{
    return topic.rfind("https://", 0) == 0 || topic.rfind("http://", 0) == 0 || topic.rfind("file://", 0) == 0;
}

// A page name: letters, digits, "_", "-", "." and "/" between names; never
// a step out of the help folder.
bool IsPageName(const std::string& topic)
{
    if (topic.empty() || topic.front() == '/' || topic.back() == '/')
        return false;
    // Walks the parts between slashes. For "guide/intro" the first part is 0 to 5 and the second 6
    // to 11; start then becomes 12, past the size of 11, and the loop ends.
    std::size_t start = 0;
    while (start <= topic.size()) {
        std::size_t end = topic.find('/', start);
        if (end == std::string::npos)
            end = topic.size();
        std::string_view part(topic.data() + start, end - start);
        // Only a whole part of one or two dots is refused, so a name such as "v1.2" passes. An
        // empty part comes from a double slash.
        if (part.empty() || part == "." || part == "..")
            return false;
        for (char c : part) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.';
            if (!ok)
                return false;
        }
        start = end + 1;
    }
    return true;
}

// The cast matters where char is signed: without it the bytes of non-ASCII UTF-8 text would be
// negative and count as control characters.
bool HasControlCharacters(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

}  // namespace

bool DesktopUrlOpener::OpenUrl(const std::string& url)
{
    // A refusal here looks to DisplayPage like an opener that did not start, and gives its result
    // 2.
    if (url.empty() || HasControlCharacters(url))
        return false;
    // Reaped in the background: the opener may wait for the page's program.
    return utility::StartProgram("xdg-open", {url}, true);
}

// A null opener is replaced by the desktop one, so m_opener can be used without a check.
DesktopHelpClient::DesktopHelpClient(std::shared_ptr<UrlOpener> opener)
    : m_opener(opener ? std::move(opener) : std::make_shared<DesktopUrlOpener>())
{
}

// Succeeds even when no page is found, since topics that are full addresses need no help folder;
// HasPages carries that answer instead.
int DesktopHelpClient::Initialize(const std::string& productId, const std::string& language)
{
    m_language = language;
    m_hasPages = false;
    // The language becomes a folder name in the path, so it has to meet the same rules as a page
    // name, as "en_US" does.
    if (IsPageName(m_language)) {
        using revozodod::filesupport::Dir;
        const Dir help(Dir(Dir::AppDir(), revozodod::utility::UTF8to16(m_language)), u"Help");
        // With the error code, a help folder that cannot be opened gives an empty loop and no
        // exception, and m_hasPages stays false. Only entries directly in the folder are looked
        // at.
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(revozodod::utility::UTF16to8(help.FullPath()), error))
            m_hasPages = m_hasPages || entry.path().extension() == ".html";
    }
    return 0;
}

int DesktopHelpClient::DisplayPage(const std::string& topic)
{
    std::string url;
    if (IsAddress(topic)) {
        if (HasControlCharacters(topic))
            return 1;
        url = topic;
    } else {
        // The language is checked again because it is also part of this path, and it is empty if
        // Initialize has not run.
        if (!IsPageName(topic) || !IsPageName(m_language))
            return 10;
        using revozodod::filesupport::Dir;
        using revozodod::filesupport::File;
        Dir help(Dir(Dir::AppDir(), revozodod::utility::UTF8to16(m_language)), u"Help");
        File page(help, revozodod::utility::UTF8to16(topic + ".html"));
        if (!page.Exists())
            return 10;
        CString uri;
        if (!SketchUtilities::ConvertFilepathToURI(CString(page.FullPath()), uri))
            return 10;
        url = uri.ToUtf8();
    }
    return m_opener->OpenUrl(url) ? 0 : 2;
}

bool CKestoHelp::bIsInitialized = false;

// Repeated calls do nothing once the client has accepted. After a failure the flag stays false, so
// the next call tries again.
void CKestoHelp::Initialize()
{
    if (bIsInitialized)
        return;
    std::string product = revozodod::utility::UTF16to8(kProductId);
    std::string language = LangPicker::GetInstance().GetUILocaleOrDefault().ToUtf8();
    if (Client()->Initialize(product, language) == 0)
        bIsInitialized = true;
}

bool CKestoHelp::LaunchHelp(const CString& topic)
{
    // Comes before the event is logged, so a request made too early leaves neither a log entry nor
    // a message.
    if (!bIsInitialized)
        return false;
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"LaunchHelp called", nullptr);
    int result = Client()->DisplayPage(topic.ToUtf8());
    if (result == 0)
        return true;
    CStringZ message;
    if (result == 10) {
        message.LoadString("$$$/IDS_LAUNCH_HELP_OFFLINE=Unable to display online help. Connect to the internet and "
                           "try again. For more information, see ");
        message += kOfflineHelpAddress;
    } else if (result == 2) {
        message.LoadString(
            "$$$/IDS_LAUNCH_HELP_BROWSER_FAILURE=Error launching Corvane Help: Unable to launch the default web "
            "browser.");
    } else {
        // Every other code is shown as a number: result 1, an address with control characters,
        // puts "1" in place of @0.
        message.ReplaceInString("$$$/IDS_LAUNCH_HELP_ERROR=Error launching Corvane Help: @0", result);
    }
    SketchUtilities::DisplayMessageBox(message.GetString(), 0, false);
    return false;
}

namespace {

// The active script editor when help is ready and it can offer help for its selection, else null.
ScriptSelectionHelp* EditorOfferingHelp()
{
    if (!CKestoHelp::bIsInitialized || !g_scriptEditorProvider)
        return nullptr;
    // The provider is asked on each call and its pointer is not kept, since the active editor can
    // change or be absent.
    ScriptSelectionHelp* editor = g_scriptEditorProvider();
    return editor && editor->CanOfferHelpForSelection() ? editor : nullptr;
}

}  // namespace

bool CKestoHelp::LaunchHelpForASSelection()
{
    ScriptSelectionHelp* editor = EditorOfferingHelp();
    return editor && editor->ShowHelpForSelection();
}

bool CKestoHelp::CanLaunchHelpForASSelection()
{
    // The client is asked about its pages only when an editor offers help, so this stays false
    // without one whatever the client holds.
    return EditorOfferingHelp() != nullptr && Client()->HasPages();
}

// Assigning destroys the previous client. The new one has not been initialised, so the flag is
// cleared and CKestoHelp::Initialize must run again before help works.
void CKestoHelp::SetHelpClient(std::unique_ptr<HelpClient> client)
{
    Client() = client ? std::move(client) : std::make_unique<DesktopHelpClient>();
    bIsInitialized = false;
}

void CKestoHelp::SetActiveScriptEditorProvider(ScriptEditorProvider provider)
{
    g_scriptEditorProvider = provider;
}

}  // namespace kestoprocore
