// The embedded movie of a runtime dialog (a "kesto" element): a player view
// inside the dialog whose player instance reaches the dialog's values and
// closes it through the XML dialog entry (XMLtoUI).
//
// The player view comes from the embedded player library, which stands
// above this one: it installs a maker (SetPlayerViewMaker) when the
// application starts. Without a maker the control has no player view, and
// loading gives false.
#pragma once

#include <functional>
#include <memory>

#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"

class PlayerInstance;
class XMLtoUI;

// What the control needs of the embedded player's view.
class DialogPlayerView {
public:
    virtual ~DialogPlayerView() = default;
    // The node the dialog shows (added to its content beside the control).
    virtual nubraui::controls::UI_ViewP GetNode() = 0;
    // Null when the view could not get a player.
    virtual PlayerInstance* GetPlayerInstance() = 0;
    virtual void SetPlayerType(int type) = 0;
    virtual void SetDoNotDisplayWaterMark(bool off) = 0;
    // Loads and plays the movie file; raises std::runtime_error when it
    // does not load.
    virtual void LoadFromDisk(const CString& path) = 0;
    // The loaded movie's size in pixels; false (both left) without one.
    virtual bool GetMovieBounds(int& width, int& height) = 0;
    // Whether the movie file's scripts may run the application's (its
    // canonical path lies in a configuration folder).
    virtual bool IsConfigurationMovie(const CString& path) const = 0;
    virtual void SetLocalRect(const nubraui::ui::RectF& rect) = 0;
    virtual void Show() = 0;
    virtual void GainKeyboardFocus(int reason) = 0;
};

class CSwfControl : public nubraui::controls::UI_ControlView {
public:
    using PlayerViewMaker = std::function<std::unique_ptr<DialogPlayerView>()>;
    // Returns the maker installed before.
    static PlayerViewMaker SetPlayerViewMaker(PlayerViewMaker maker);

    // The player engine's kind of player for a movie inside a dialog.
    static constexpr int kDialogPlayerType = 3;

    CSwfControl();
    ~CSwfControl() override;

    // Sets the instance's four dialog handlers to the entry's Accept,
    // Cancel, GetParameter and SetParameter.
    void HookUpCallbackFunctionsForXMLTOUI(PlayerInstance* instance);
    // Loads the movie (false when it is missing or does not load) and shows
    // the view at `rect` (x, y, width, height), enlarged to the movie's
    // size where the movie is larger.
    bool LoadFileFromDisk(const CString& path, const double rect[4]);
    void SetAllowHVExecute(bool allow);

    DialogPlayerView* GetPlayerView() const { return m_view.get(); }
    // The key goes on to the toolkit after the player view took the focus.
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;

private:
    std::unique_ptr<DialogPlayerView> m_view;
    XMLtoUI* m_xmlToUI = nullptr;
};
