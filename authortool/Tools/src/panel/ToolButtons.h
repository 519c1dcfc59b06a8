// The buttons of the tools panel: a tool entry for display (id, name, icon,
// tooltip), the picture button of one tool slot with its pop-up group, the
// variant used for tool options, the input capture that waits before the
// group's menu opens, and the map from tool ids and button ids to buttons.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/PictureControls.h"
#include "nubraui/ui/Input.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

class CToolButtonDescriptor;

namespace kestoauth {

class ToolsPanel;
class ToolPopupMenu;
struct ToolPopupMenuChangedMessage;

// The largest custom icon file read.
constexpr std::size_t kMaxCustomIconBytes = 1u << 20;

class Tool {
public:
    Tool(CToolButtonDescriptor& slot, int index);
    Tool(int toolID, std::u16string name, std::string pngBaseName, int iconSize);

    int GetToolID() const { return m_toolID; }
    const std::u16string& GetName() const { return m_name; }
    const std::string& GetBasePNGName() const { return m_pngBaseName; }
    int GetIconSize() const { return m_iconSize; }
    const std::u16string& GetShortcutString() const { return m_shortcut; }
    void SetShortcutString(std::u16string shortcut) { m_shortcut = std::move(shortcut); }
    const std::u16string& GetCustomIconPath() const { return m_customIconPath; }
    void SetCustomIconPath(std::u16string path) { m_customIconPath = std::move(path); }

    // The name, or "name (shortcut)" when a shortcut is set.
    std::u16string GetToolTipString() const;
    // The icon image a script tool named, for the theme and scale (its
    // "x2_" and "_D" variants when they exist); null when there is none,
    // the file is not a regular file of at most 1 MiB or is no image.
    nubraui::controls::UI_PictureP GetCustomToolImage(unsigned stateFlags, double scale);

private:
    int m_toolID = 0;
    std::u16string m_name;
    std::u16string m_shortcut;
    std::string m_pngBaseName;
    int m_iconSize = 0;
    std::u16string m_customIconPath;
    nubraui::controls::UI_PictureP m_imageNormal;
    nubraui::controls::UI_PictureP m_imageAltTheme;
    nubraui::controls::UI_PictureP m_imageNormalHiRes;
    nubraui::controls::UI_PictureP m_imageAltThemeHiRes;
};
using ToolP = std::shared_ptr<Tool>;

// The toolkit's ancestor look-up: the tools panel holding a view, or the
// error "Invalid type conversion.".
ToolsPanel& FindToolsPanel(const nubraui::controls::UI_View& view);

class ToolPictureButton : public tarvel::UI_PictureButton_Kesto {
public:
    ToolPictureButton(int buttonID, ToolP tool);
    ~ToolPictureButton() override;

    void AddSubTool(ToolP tool) { m_tools.push_back(std::move(tool)); }
    int GetID() const { return m_buttonID; }
    int GetSubToolSize() const { return static_cast<int>(m_tools.size()); }
    int GetSelectedToolIndex() const { return m_selectedToolIndex; }
    const ToolP& GetTool(int index) const { return m_tools[static_cast<std::size_t>(index)]; }
    const ToolP& GetSelectedTool() const { return GetTool(m_selectedToolIndex); }
    void SetSelectedToolIndex(int index);
    void SetRepeatClicks(bool repeat) { m_repeatClicks = repeat; }

    void ActivateButton();
    void ActivateButton(int index);
    void ToolChanged();
    void PopupTool(bool sendChange, bool released);
    void PopupToolMenu();
    void PopupToolMenuChanged(const ToolPopupMenuChangedMessage& message);
    void GetPictureButtonImage(nubraui::controls::UI_PictureSupplyMessage* message);
    ToolPopupMenu* GetPopupMenu() const { return m_popupMenu.get(); }
    int GetMenuTimerID() const { return m_menuTimerID; }

    // The press is reported at once (not at the release).
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_WantsKeyboardFocus() override { return false; }
    bool UI_DoTimerNotify(int timer) override;
    virtual void SendButtonChangedMessage(uint8_t modifiers);
    // Keeps exactly one tool button of the panel down; true when this one
    // became the active one.
    virtual bool ChangeButton();
    virtual void UpdateToolTip();
    const std::u16string& GetToolTip() const { return m_shownToolTip; }

protected:
    void SendChange();
    void SetShownToolTip(std::u16string text) { m_shownToolTip = std::move(text); }

private:
    int m_buttonID;
    std::vector<ToolP> m_tools;
    int m_selectedToolIndex = 0;
    const nubraui::ui::MouseEvent* m_pendingMouseEvent = nullptr;
    uint8_t m_modifierFlags = 0;
    std::shared_ptr<ToolPopupMenu> m_popupMenu;
    int m_menuTimerID;
    bool m_repeatClicks = false;
    std::u16string m_shownToolTip;
};
using ToolPictureButtonP = std::shared_ptr<ToolPictureButton>;

class ToolOptionButton : public ToolPictureButton {
public:
    ToolOptionButton(int buttonID, ToolP tool);
    void SetToolTip(std::u16string text);
    void SendButtonChangedMessage(uint8_t modifiers) override;
    bool ChangeButton() override { return true; }
    void UpdateToolTip() override;

private:
    std::u16string m_toolTip;
};
using ToolOptionButtonP = std::shared_ptr<ToolOptionButton>;

// Waits `delay` seconds after a press on a group button: a release before
// then activates the shown tool (or, with Alt alone, the next tool), the
// end of the wait opens the group's menu. Whichever comes first wins.
class PopupToolDelayCapture : public nubraui::ui::InputCapture {
public:
    PopupToolDelayCapture(ToolPictureButtonP button, float delay, bool sendChange,
                          const nubraui::ui::MouseEvent& press);
    void Begin() override;
    void End() override;
    void DoTimerNotify(int timer) override;
    int GetTimerID() const { return m_timerID; }

private:
    int m_timerID;
    float m_delay;
    bool m_sendChange;
    bool m_done = false;
    ToolPictureButtonP m_button;
};

class ToolMap {
public:
    struct ToolData {
        int toolIndex = -1;
        int buttonIndex = -1;
        ToolsPanel* panel = nullptr;
        nubraui::controls::UI_View* container = nullptr;
    };

    void AddButtonToToolTab(ToolsPanel& panel, const ToolPictureButtonP& button);
    // Records the button at its place in its container (null: the panel's
    // tools container); the first button to register an id keeps it.
    void AddToMaps(ToolsPanel& panel, const ToolPictureButtonP& button, nubraui::controls::UI_View* container);

    ToolPictureButtonP GetToolButtonFromToolID(int toolID) const;
    ToolPictureButtonP GetToolButtonFromToolButtonID(int buttonID) const;
    int GetToolButtonIDFromToolID(int toolID) const;
    int GetToolIndexFromToolID(int toolID) const;
    bool ToolIDExists(int toolID) const { return m_tools.count(toolID) != 0; }
    bool ToolButtonIDExists(int buttonID) const { return m_buttons.count(buttonID) != 0; }
    [[noreturn]] static void ThrowInvalidAccessError();

private:
    static ToolPictureButtonP ButtonOf(const ToolData& data);
    const ToolData& Find(const std::map<int, ToolData>& map, int key) const;

    std::map<int, ToolData> m_tools;
    std::map<int, ToolData> m_buttons;
};

} // namespace kestoauth
