// The application's popups over the toolkit's: the version-governed popup
// with its custom-drawn menu, the picture popup whose face comes from the
// icon provider per item, the popup list box whose highlight follows the
// selection and which never reopens on the press that closed it, and the
// background of the application's popup windows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "nubraui/controls/ListControls.h"

namespace tarvel {

class UI_Popup_Kesto : public nubraui::controls::UI_Popup, public CPlayerVersionUIEnable {
public:
    UI_Popup_Kesto();
    void SetupUIEnabler(const char* featureKey, int minPlayerVersion, int minScriptVersion);
    // Drawn by a panel that draws its controls (no widget of its own): the
    // chosen item's text in a frame with an arrow; a press shows the items
    // as a menu and reports the one chosen. A popup with a text field
    // (types 1 and 2) shows its own text, which a press left of the arrow
    // edits: typing is an interactive change, Return, Tab or the focus
    // leaving commits it, Escape gives it up.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& key) override;
    void UI_FocusChanged(bool focused) override;
    bool IsTyping() const { return m_typing; }

private:
    void EndTyping(bool commit);

    bool m_typing = false;
    std::u16string m_textBefore;
};

class KestoPicturePopup : public nubraui::controls::UI_PicturePopup, public CPlayerVersionUIEnable {
public:
    KestoPicturePopup();
    // Installs the face supply and empties the icon items.
    void Init();
    void AddImage(const std::string& name, kestopro::IconSize size);
    // "unknown" and size none outside the items.
    std::string GetIconName(long index) const;
    kestopro::IconSize GetIconSize(long index) const;
    void GetPicturePopupImage(UI_PictureSupplyMessage* message);
    // The icon of item `index` for the menu (none outside the items); with
    // an item image function, what it supplies for an item with a custom
    // icon.
    nubraui::controls::UI_PictureP GetItemPicture(size_t index, double scaleFactor) override;

private:
    std::vector<std::pair<std::string, kestopro::IconSize>> m_iconItems;
};

class UI_PopupListBox_Kesto : public nubraui::controls::UI_PopupListBox, public CPlayerVersionUIEnable {
public:
    // How long after its list closed the popup refuses to open again.
    static constexpr double kReopenGuardSeconds = 0.01;

    UI_PopupListBox_Kesto(int listWidth, int listMaxHeight);
    // The lowest selected index, -1 for none.
    int GetValue() const;
    void SetValue(int index);
    // Exactly the selected items end up highlighted.
    void PopupSelChanged() override;
    bool IsReopenGuarded() const { return m_reopenGuard; }
    int GetReopenGuardTimerID() const { return m_guardTimer; }

    void DoPopupMenu(int options) override;
    void PopupWindowClosing(bool byMouse) override;
    bool UI_DoTimerNotify(int id) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

protected:
    int16_t m_rowHeight = 0;

private:
    int m_guardTimer;
    bool m_reopenGuard = false;
};

// The background of a popup window: a fill and a one-unit frame.
class UI_PopupBG_Kesto : public nubraui::controls::UI_View {
public:
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent&) override { return false; }
};

} // namespace tarvel
