// The extension panels (ids 64 to 103): a palette that plays a movie from
// the configuration folder in a player view filling the panel. The panel
// keeps its movie's path with its state (a saved panel whose movie is gone
// is not built again), is named by the folder's display name of its movie,
// and keeps a script that runs once when the panel closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"
#include "TestMovie/PlayerInstance.h"
#include "revozodod/PropList.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/SwfExtensionPanels.h"

namespace kestopro::swfviewer {
class KestoPlayerInstance;
class SWFDocumentView;
} // namespace kestopro::swfviewer

namespace kestoauth {

// The saved state's keys: the movie's full path and the size the panel
// gives its movie.
inline constexpr const char* kPanelSWFNamePropertyKey = pellowhost::swfextension::kPanelSWFNamePropertyKey;
inline constexpr const char* kPanelSWFPanelContentWidth = "SWFPanelContentWidth";
inline constexpr const char* kPanelSWFPanelContentHeight = "SWFPanelContentHeight";

class SWFPanel;

// What plays an extension panel's movie: the player view (made with the
// controller, never the document's player) and the movie attached to it
// once, at the movie's stage size; it passes the movie's scale-factor
// changes on as its panel's.
class SwfPanelController : private PlayerInstance::ScaleFactorListener {
public:
    explicit SwfPanelController(SWFPanel& panel);
    ~SwfPanelController() override;
    SwfPanelController(const SwfPanelController&) = delete;
    SwfPanelController& operator=(const SwfPanelController&) = delete;

    // Attaches and loads the movie of `moviePath` once: nothing when
    // already connected, without a player, or for an empty path.
    void ConnectControls(std::u16string& moviePath);
    // Loads the file into the player view (false when it is missing or does
    // not load) and records its modification time as the panel's.
    bool LoadFileFromDisk(const std::u16string& path);
    bool IsConnected() const { return m_connected; }
    kestopro::swfviewer::SWFDocumentView* GetPlayerView() const { return m_view.get(); }

private:
    void ListenToMessage(const kestopro::messaging::PlayerScaleFactorChangedMessage& message) override;

    SWFPanel* m_panel;
    std::unique_ptr<kestopro::swfviewer::SWFDocumentView> m_view;
    bool m_connected = false;
};

class SWFPanel : public pellowhost::PellowPanel {
public:
    static pellowhost::PanelRef Make(pellowhost::ITabType id, std::u16string title);

    SWFPanel(pellowhost::ITabType id, std::u16string title);
    ~SWFPanel() override;

    // The local path of the movie the panel shows ("" before one is set).
    const std::u16string& GetPanelName() const { return m_moviePath; }
    // The player of the panel's view; null while no view is made.
    kestopro::swfviewer::KestoPlayerInstance* GetPlayerInstance() const;
    kestopro::swfviewer::SWFDocumentView* GetView() const
    {
        return m_controller ? m_controller->GetPlayerView() : nullptr;
    }
    SwfPanelController* GetController() const { return m_controller.get(); }
    // Whether the movie loaded.
    bool IsLoaded() const { return m_loaded; }
    // Loads the movie again from its path; nothing without a view.
    void ReloadSWFContent();
    // The flyout command that loads the movie again (the panel adds no
    // items of its own); every command answers false.
    static constexpr unsigned kReloadCommand = 34843;
    bool DoFlyoutMenuCommand(unsigned id) override;

    // The first id of 64 to 103 that the panel manager holds no panel for;
    // 1024 when every one is taken.
    static pellowhost::ITabType GetUnusedSWFPanelID();
    // Whether a saved state names a movie file that exists (false for none).
    static bool IsSWFPathValid(const revozodod::proplist::PropList* state);
    // Names the panel by the display name of its movie's base name and
    // gives it its icon (the Code Snippets movie has its own).
    void SetPanelName();
    // The display name of a movie's base name (the extension folder's
    // translation, installed by the application; by default the base name).
    static void SetDisplayNameSource(std::function<std::u16string(const std::u16string& baseName)> source);
    // The size the panel gives its movie: the movie's own, unless a saved
    // workspace gave one (both sides above 1).
    int GetContentWidth() const { return m_contentWidth; }
    int GetContentHeight() const { return m_contentHeight; }
    bool IsPlayerSuspended() const { return m_suspended; }

    void SetJsksOnCloseCallbackScript(const CString& script) { m_onCloseScript = script; }
    const CString& GetJsksOnCloseCallbackScript() const { return m_onCloseScript; }
    // Runs a kept close script (through the runner) and forgets it.
    void RunJsksOnCloseCallback();
    // What runs a close script: the application's script host, in the
    // scope for no document (none: the script is dropped).
    static void SetCloseScriptRunner(std::function<void(const CString& script)> runner);

    // Told when the scale factor of a panel's movie changes: the
    // application announces it to the scripts (none: nobody is told).
    static void SetScaleFactorNotifier(std::function<void(SWFPanel& panel, double factor)> notifier);

    // pellowhost::PellowPanel
    pellowhost::ITabType GetID() const override { return m_id; }
    // The panel stays enabled whatever view is active (none included).
    bool ShouldGrayForView() override { return false; }
    void DoLoadStateData(const revozodod::proplist::PropList& list) override;
    void DoSaveStateData(revozodod::proplist::PropList& list) override;
    // One snap size: the content size.
    void GetStateSizes(std::vector<PELLOWSize>& sizes) override;
    // Shown again: the movie loads again when its file changed or the
    // player was suspended when the panel closed.
    void NotifyVisibility(bool shown) override;
    std::u16string GetHelpID() override;
    bool GetHelpURL(std::u16string& url) override;
    // A new panel opens large enough to show a movie (the factory's least
    // size stays the least).
    PELLOWSize GetInitialSize() override;
    void NotifyClosed() override;
    void DestroyYourself() override;
    void UI_SizeChanged() override;
    // The movie draws the panel (the background without one).
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

private:
    friend class SwfPanelController;
    // Loads the movie again (the controller's file load).
    void LoadMovie();

    pellowhost::ITabType m_id;
    revozodod::proplist::PropList m_state;
    std::u16string m_moviePath;
    std::unique_ptr<SwfPanelController> m_controller;
    bool m_loaded = false;
    CString m_onCloseScript;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    std::int64_t m_movieTime = INT64_MAX - 1;
    bool m_suspended = false;
    bool m_sizeFromState = false;
};

// Registers the extension panels' class with the panel factory for every
// id of the range; false removes it.
void RegisterSWFPanels(bool on = true);

} // namespace kestoauth
