// The view that shows one embedded player and feeds it input: mouse presses,
// moves and releases (a tracking capture holds the mouse while the primary
// button is down, keeping moves one unit inside the view), keys through the
// player's key tables, typed characters and input-method text, and focus
// changes. Without a player instance it draws nothing and handles nothing.
#pragma once

#include <memory>
#include <string>

#include "nubraui/ui/Input.h"
#include "nubraui/ui/SubView.h"
#include "ui/swfviewer/KestoPlayerInstance.h"

namespace kestopro::swfviewer {

class PlayerView : public nubraui::ui::UI_SubView, public PlayerViewSurface {
public:
    explicit PlayerView(bool useDocumentPlayer, const std::string& playerID = {});
    ~PlayerView() override;

    virtual KestoPlayerInstance* GetPlayerInstance() const { return m_instance.get(); }
    bool IsEmbeddedPlayer() const override { return true; }
    // False when the key carries Control or Command: the menus get it too.
    virtual bool WasKeyEventHandled(const nubraui::ui::KeyboardEvent& event) const;
    // Return, Tab, Escape and Enter go to the view's owner instead.
    virtual void SetKeyboardEventOverride(bool on) { m_keyboardOverride = on; }
    virtual bool GetKeyboardEventOverride() const { return m_keyboardOverride; }
    // The player's answer; 8 without a player instance.
    virtual int SendQXEvent(QXEvent& event);
    virtual void SetScaleFactor(double factor);
    // True whenever the view has a player instance.
    virtual bool LoadFromDisk(const std::u16string& path, bool play);
    virtual bool LoadFromURI(const std::string& url, bool play);

    // Input-method text: committed text, marked text with its selected
    // range, and the end of marking.
    void InsertText(const std::u16string& text);
    void SetMarkedText(const std::u16string& text, std::int64_t location, std::int64_t length);
    void UnmarkText();
    bool HasMarkedText() const { return m_marked; }
    // The toolkit's input-method text: committed text is inserted, composed
    // text is marked, and the end of composing unmarks.
    bool UI_AcceptsInputMethod() const override { return true; }
    void UI_DoInputMethod(const std::u16string& composing, std::int64_t location, std::int64_t length,
                          const std::u16string& committed) override;

    // ---- the toolkit's calls
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void UI_SizeChanged() override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    bool UI_WantsKeyboardFocus() override { return true; }
    void UI_FocusChanged(bool gained) override;
    bool UI_DoCursor(nubraui::ui::UI_Node*, nubraui::ui::PointF, std::uint8_t) override;
    // The platform took the focus away: a running capture ends.
    void UI_HandlePlatformFocusLostEvent();

    // ---- PlayerViewSurface
    double GetViewWidth() const override;
    double GetViewHeight() const override;
    void InvalidateViewArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    // The window that shows the view, once it is on screen. A view that
    // fills the view holding it may play in the holder's window instead of
    // a scroll view of its own (the movie then covers the holder).
    void* GetPlatformWindow(bool) override;
    void SetPlaysInHolderWindow(bool on) { m_playsInHolder = on; }

    static constexpr const char* kNodeID = "KestoPlayer";
    const std::string& GetNodeID() const { return m_nodeID; }

private:
    void SendKey(std::int32_t type, const std::u16string& text, int keyCode);
    void SendSimple(std::int32_t type, std::int32_t value1, std::int32_t value2);

    bool m_keyboardOverride = false;
    bool m_marked = false;
    bool m_playsInHolder = false;
    int m_currentKeyDown = -1;   // the key whose characters come next
    std::string m_nodeID = kNodeID;
    // Made last: the player it starts asks the view for its window, which
    // reads the members above.
    std::unique_ptr<KestoPlayerInstance> m_instance;
};

// Holds the mouse for the player while its primary button is down.
class TrackerCapture : public nubraui::ui::InputCapture {
public:
    TrackerCapture(PlayerView* view, KestoPlayerInstance* instance, const nubraui::ui::MouseEvent& press);
    bool DoCursor(nubraui::ui::PointF, std::uint8_t) override { return true; }
    bool DoMouseEvent(const nubraui::ui::MouseEvent& event) override;

private:
    PlayerView* m_view;
    KestoPlayerInstance* m_instance;
};

} // namespace kestopro::swfviewer
