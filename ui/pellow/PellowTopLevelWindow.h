// The application's top-level windows. Each is a keyboard filter node of
// the toolkit: keys that are not text and that commands must reach even
// while a control holds the keyboard focus (Enter, and Return with the
// Control or Option modifier) go to the key command manager first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "nubraui/ui/SubView.h"

namespace pellowhost {

class PellowWorkspace;

class PellowTopLevelWindow : public nubraui::ui::UI_SubView {
public:
    // `main`: the application's main window (node id "MainWindow").
    PellowTopLevelWindow(PellowWorkspace* workspace, bool main);
    ~PellowTopLevelWindow() override;

    PellowWorkspace* GetWorkspace() const { return m_workspace; }
    const std::string& GetNodeID() const { return m_nodeID; }
    bool IsActive() const { return m_active; }
    // The toolkit's activation; activating also gives the window the
    // desktop's keyboard focus (through the activator the front installs).
    void Activate(bool activate);
    bool UI_DoPreKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;

    // The control code of a key: 3 for the keypad's Enter, the character
    // for other control characters, else 0.
    static int GetControlCode(const nubraui::ui::KeyboardEvent& event);
    // Whether a key goes to the key command manager: a key-down that is no
    // text, with control code 3, or Return with Control or Option held.
    static bool ShouldRouteKey(const nubraui::ui::KeyboardEvent& event);
    // The shortcut texts a routed key is looked up as (the keypad's Enter is
    // "Enter", the main Return key "Return").
    static std::vector<std::u16string> ShortcutTextsFor(const nubraui::ui::KeyboardEvent& event);

    using Activator = std::function<void(bool activate)>;
    static void SetActivator(Activator activator);

    // The window's title; the screen front shows it through the title
    // shower it installs.
    void SetTitle(const std::u16string& title);
    const std::u16string& GetTitle() const { return m_title; }
    using TitleShower = std::function<void(const std::u16string& title)>;
    static void SetTitleShower(TitleShower shower);

private:
    PellowWorkspace* m_workspace;
    std::string m_nodeID;
    bool m_active = false;
    std::u16string m_title;
};

} // namespace pellowhost
