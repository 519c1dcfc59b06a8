/*
 * Plays an extension movie inside a palette and keeps its path and size with the workspace state.
 * Loading a state that names a movie makes the controller, which owns the player view; the movie
 * is attached at once or on a later showing. Showings after that compare the file's modification
 * time with the recorded one, and load the movie again when it differs or when closing suspended
 * the player. The close script, the display name and scale factor changes go through hooks shared
 * by all panels, which may be unset.
 */
#include "ui/tabs/SWFPanel.h"

#include <cmath>
#include <filesystem>

#include "Utility/FileOperations.h"
#include "revozodod/Locale.h"
#include "revozodod/UTF.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/SwfExtensionPanels.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/tabs/SWFDocumentView.h"

namespace kestoauth {

namespace {

// The hook lives in a function-local static, built on first use, so it can be installed or read at
// any point of start-up. An empty function means that nothing is installed; the two hooks below
// work alike.
std::function<void(const CString&)>& CloseScriptRunner()
{
    static std::function<void(const CString&)> runner;
    return runner;
}

std::function<void(SWFPanel&, double)>& ScaleFactorNotifier()
{
    static std::function<void(SWFPanel&, double)> notifier;
    return notifier;
}

std::function<std::u16string(const std::u16string&)>& DisplayNameSource()
{
    static std::function<std::u16string(const std::u16string&)> source;
    return source;
}

std::u16string BaseName(const std::u16string& path)
{
    // Only the last extension goes: "x/Code Snippets.swf" gives "Code Snippets" and "a.b.swf"
    // gives "a.b".
    return std::filesystem::path(path).stem().u16string();
}

} // namespace

pellowhost::PanelRef SWFPanel::Make(pellowhost::ITabType id, std::u16string title)
{
    return std::make_shared<SWFPanel>(id, std::move(title));
}

SWFPanel::SWFPanel(pellowhost::ITabType id, std::u16string title) : PellowPanel(id, std::move(title), true), m_id(id) {}

SWFPanel::~SWFPanel() = default;

void SWFPanel::SetScaleFactorNotifier(std::function<void(SWFPanel& panel, double factor)> notifier)
{
    ScaleFactorNotifier() = std::move(notifier);
}

kestopro::swfviewer::KestoPlayerInstance* SWFPanel::GetPlayerInstance() const
{
    kestopro::swfviewer::SWFDocumentView* view = GetView();
    return view ? view->GetPlayerInstance() : nullptr;
}

// ----- The controller

SwfPanelController::SwfPanelController(SWFPanel& panel)
    : m_panel(&panel), m_view(std::make_unique<kestopro::swfviewer::SWFDocumentView>(false))
{
    m_view->SetScaleFactor(std::max(1.0, std::round(m_panel->UI_GetScaleFactor())));
    // The view fills the panel: the movie plays in the panel's window.
    m_view->SetPlaysInHolderWindow(true);
    m_view->UI_SetParent(m_panel);
    const nubraui::ui::RectF frame = m_panel->UI_GetLocalRectF();
    m_view->UI_SetSize(frame.width, frame.height);
}

SwfPanelController::~SwfPanelController()
{
    // The player goes with the view: stop listening to it first.
    if (m_connected)
        if (kestopro::swfviewer::KestoPlayerInstance* instance = m_view->GetPlayerInstance())
            instance->RemoveScaleFactorChangedListener(*this);
}

void SwfPanelController::ListenToMessage(const kestopro::messaging::PlayerScaleFactorChangedMessage& message)
{
    if (ScaleFactorNotifier())
        ScaleFactorNotifier()(*m_panel, message.scaleFactor);
}

void SwfPanelController::ConnectControls(std::u16string& moviePath)
{
    kestopro::swfviewer::KestoPlayerInstance* instance = m_view->GetPlayerInstance();
    // Connecting twice would add the listener a second time, while the destructor removes it once.
    if (m_connected || !instance)
        return;
    // Only an extension movie of the configuration folders may run the
    // application's scripts.
    instance->QXP_SetDoNotDisplayWaterMark(true);
    instance->SetAllowHVExecute(kestopro::swfviewer::KestoPlayerInstance::IsExtensionPanelMovie(moviePath));
    // Leaves m_connected false, so a later call with a path can still attach the movie.
    if (moviePath.empty())
        return;
    // A failed load still counts as connected below. Another try then comes from the reload check
    // in NotifyVisibility or from an explicit reload, not from here.
    m_panel->m_loaded = LoadFileFromDisk(moviePath);
    instance->AddScaleFactorChangedListener(*this);
    // A new panel takes the movie's stage size; one from a saved workspace
    // keeps its own.
    std::int32_t width = 0, height = 0;
    // The bounds are read only after the load, as they belong to the loaded movie. A 550 by 400
    // movie makes a new panel 550 by 400, but a panel whose state gave 300 by 200 stays at that
    // size.
    if (m_panel->m_loaded && instance->QXP_GetMovieBounds(width, height) && width > 1 && height > 1) {
        if (!m_panel->m_sizeFromState) {
            m_panel->m_contentWidth = width;
            m_panel->m_contentHeight = height;
            m_panel->SetCurrentSize(width, height);
        }
    }
    // Sets the two lowest bits and leaves the others as they were: a mode of 4 becomes 7, and 3
    // stays 3.
    instance->QXP_SetScaleMode(instance->QXP_GetScaleMode() | 3);
    m_connected = true;
}

bool SwfPanelController::LoadFileFromDisk(const std::u16string& path)
{
    bool loaded = false;
    if (SketchUtilities::FileExists(CString(path))) {
        try {
            loaded = m_view->LoadFromDisk(path, true);
        } catch (...) {
            // An exception counts as a failed load, so the time below is still recorded and the
            // view still shown.
            loaded = false;
        }
    }
    std::error_code error;
    const auto written = std::filesystem::last_write_time(std::filesystem::path(path), error);
    // Recorded whether or not the movie loaded, so a file that does not load is not read again at
    // each showing until it changes. A missing file records 0; once it appears its time differs
    // and the next showing loads it.
    m_panel->m_movieTime = error ? 0 : static_cast<std::int64_t>(written.time_since_epoch().count());
    m_view->UI_SetShown(true);
    return loaded;
}

// ----- The panel

pellowhost::ITabType SWFPanel::GetUnusedSWFPanelID() { return pellowhost::swfextension::GetUnusedSWFPanelID(); }

void SWFPanel::DoLoadStateData(const revozodod::proplist::PropList& list)
{
    // A connected panel keeps its movie.
    if (m_controller && m_controller->IsConnected())
        return;
    // The whole list is kept, because DoSaveStateData starts from it and so hands back keys that
    // this class does not know.
    m_state = list;
    std::int32_t width = 0, height = 0;
    // Both sides must be present and above 1 before either is taken; 300 by 1 leaves the content
    // size alone and lets the movie's stage size decide. A valid size is kept even when the state
    // names no movie.
    if (list.GetValue(kPanelSWFPanelContentWidth, width) && list.GetValue(kPanelSWFPanelContentHeight, height) &&
        width > 1 && height > 1) {
        m_contentWidth = width;
        m_contentHeight = height;
        m_sizeFromState = true;
    }
    std::string path;
    if (!list.GetValue(kPanelSWFNamePropertyKey, path) || path.empty())
        return;
    // The state holds the path as UTF-8 and the panel as UTF-16; DoSaveStateData converts it back.
    m_moviePath = std::filesystem::u8path(path).u16string();
    if (!m_controller)
        m_controller = std::make_unique<SwfPanelController>(*this);
    // A panel made for its movie plays it at once; one restored from a saved
    // workspace when it is first shown.
    if (pellowhost::swfextension::GetLaunchingMoviePath() == m_moviePath)
        m_controller->ConnectControls(m_moviePath);
    SetPanelName();
}

bool SWFPanel::IsSWFPathValid(const revozodod::proplist::PropList* state)
{
    std::string path;
    if (!state || !state->GetValue(kPanelSWFNamePropertyKey, path) || path.empty())
        return false;
    std::error_code error;
    // The error_code form reports a failed lookup as false instead of throwing. A folder of that
    // name does not count as a movie.
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

void SWFPanel::SetDisplayNameSource(std::function<std::u16string(const std::u16string& baseName)> source)
{
    DisplayNameSource() = std::move(source);
}

void SWFPanel::SetPanelName()
{
    const std::u16string base = BaseName(m_moviePath);
    SetName(DisplayNameSource() ? DisplayNameSource()(base) : base);
    // The icon follows the name (the Code Snippets panel has its own).
    if (!base.empty())
        CreateIcon(GetID(), GetHostWidget());
}

void SWFPanel::LoadMovie()
{
    // The result replaces m_loaded, so after a failed reload UI_Draw leaves the view out and only
    // the base panel is drawn.
    if (m_controller && !m_moviePath.empty())
        m_loaded = m_controller->LoadFileFromDisk(m_moviePath);
}

void SWFPanel::DoSaveStateData(revozodod::proplist::PropList& list)
{
    // Replaces whatever the caller's list held, so the panel's own keys must be set after it.
    list = m_state;
    list.SetValue(kPanelSWFNamePropertyKey, CString(m_moviePath).ToUtf8());
    int width = 0, height = 0;
    // A side of 1 or less is not taken as a size, so such a panel saves the last good content size
    // instead.
    if (GetCurrentSize(width, height) && width > 1 && height > 1) {
        m_contentWidth = width;
        m_contentHeight = height;
    }
    list.SetValue(kPanelSWFPanelContentWidth, static_cast<std::int32_t>(m_contentWidth));
    list.SetValue(kPanelSWFPanelContentHeight, static_cast<std::int32_t>(m_contentHeight));
}

void SWFPanel::GetStateSizes(std::vector<PELLOWSize>& sizes)
{
    sizes.push_back({static_cast<float>(m_contentWidth), static_cast<float>(m_contentHeight)});
}

void SWFPanel::NotifyVisibility(bool shown)
{
    if (!shown || !m_controller || m_moviePath.empty())
        return;
    // Connecting also records the file's time, so the comparison below normally finds it equal and
    // the first showing loads the movie once.
    if (!m_controller->IsConnected())
        m_controller->ConnectControls(m_moviePath);
    std::error_code error;
    const auto written = std::filesystem::last_write_time(std::filesystem::path(m_moviePath), error);
    const std::int64_t time = error ? 0 : static_cast<std::int64_t>(written.time_since_epoch().count());
    // Any difference counts, not just a later time, so putting an older copy of the file back also
    // reloads it.
    if (time != m_movieTime || m_suspended) {
        LoadMovie();
        m_suspended = false;
    }
}

std::u16string SWFPanel::GetHelpID()
{
    return CString(BaseName(m_moviePath)).CompareNoCase(u"Code Snippets") == 0 ? u"HELPID_SWFPANEL_CODESNIPPETS"
                                                                               : u"";
}

bool SWFPanel::GetHelpURL(std::u16string& url)
{
    if (CString(BaseName(m_moviePath)).CompareNoCase(u"Quendry") == 0)
        url = revozodod::config::Localizer::Get().GetLocalizedString("$$$/IDS_QUENDRY_HOWTO_URL=YELD_HOME");
    else
        url = u"YELD_HOME";
    return true;
}

void SWFPanel::ReloadSWFContent() { LoadMovie(); }

bool SWFPanel::DoFlyoutMenuCommand(unsigned id)
{
    if (id == kReloadCommand)
        LoadMovie();
    return false;
}

void SWFPanel::RunJsksOnCloseCallback()
{
    if (m_onCloseScript.IsEmpty())
        return;
    // Copied and cleared before it runs: a script that closes the panel again finds nothing left
    // to run, and NotifyClosed followed by DestroyYourself runs it once.
    const CString script = m_onCloseScript;
    m_onCloseScript = CString();
    if (CloseScriptRunner())
        CloseScriptRunner()(script);
}

void SWFPanel::SetCloseScriptRunner(std::function<void(const CString& script)> runner)
{
    CloseScriptRunner() = std::move(runner);
}

PELLOWSize SWFPanel::GetInitialSize()
{
    const PELLOWSize own = PellowPanel::GetInitialSize();
    // Each side is raised on its own: 300 by 150 becomes 300 by 200.
    return {std::max(own.width, 250.0f), std::max(own.height, 200.0f)};
}

void SWFPanel::NotifyClosed()
{
    // The script runs while the player is still active; suspending it and the base class's closing
    // come after.
    RunJsksOnCloseCallback();
    // The next showing loads the movie again.
    if (kestopro::swfviewer::KestoPlayerInstance* instance = GetPlayerInstance()) {
        instance->QXP_Suspend();
        m_suspended = true;
    }
    PellowPanel::NotifyClosed();
}

void SWFPanel::DestroyYourself()
{
    // Covers a panel destroyed without having been closed; after a close the script is already
    // empty and this does nothing.
    RunJsksOnCloseCallback();
    PellowPanel::DestroyYourself();
}

void SWFPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    // There is no view until a state that names a movie has made the controller; the controller
    // sizes its view itself when it is made.
    if (kestopro::swfviewer::SWFDocumentView* view = GetView()) {
        const nubraui::ui::RectF frame = UI_GetLocalRectF();
        view->UI_SetSize(frame.width, frame.height);
    }
}

void SWFPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    PellowPanel::UI_Draw(drawbot);
    if (GetView() && m_loaded)
        GetView()->UI_Draw(drawbot);
}

void RegisterSWFPanels(bool on)
{
    for (pellowhost::ITabType id = pellowhost::swfextension::kFirstSwfPanelID;
         id <= pellowhost::swfextension::kLastSwfPanelID; ++id) {
        pellowhost::PanelFactory::RegisterPanelClass(id, on ? pellowhost::PanelFactory::PanelMaker(&SWFPanel::Make)
                                                            : pellowhost::PanelFactory::PanelMaker());
        // The validator goes in and out together with the maker, so each id has both or neither.
        pellowhost::PanelFactory::RegisterPanelStateValidator(
            id, on ? pellowhost::PanelFactory::PanelStateValidator(&SWFPanel::IsSWFPathValid)
                   : pellowhost::PanelFactory::PanelStateValidator());
    }
}

} // namespace kestoauth
