// The application's text fields and static image: the version-governed
// number and text fields, the multi-line scrolling field, the field that
// prompts for an instance name while empty and unfocused (and never
// reports the prompt as its value), the search field with the magnifying
// glass of the icon provider, and the static image by icon name.
#pragma once

#include <string>

#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "nubraui/controls/ListControls.h"

namespace tarvel {

// Text fields without a peer (inside a panel that draws its own controls)
// draw their frame and text, take the keyboard focus on a press and are
// typed into: characters are added, Backspace takes the last one away,
// Return commits. Fields with a peer leave all of it to the peer.
void DrawPanelTextEdit(nubraui::controls::UI_TextEdit& edit, nubraui::drawbot::Drawbot& drawbot);
bool PanelTextEditMouse(nubraui::controls::UI_TextEdit& edit, const nubraui::ui::MouseEvent& mouse);
bool PanelTextEditKey(nubraui::controls::UI_TextEdit& edit, const nubraui::ui::KeyboardEvent& key);

class UI_NumberEdit_Kesto : public nubraui::controls::UI_NumberEdit, public CPlayerVersionUIEnable {
public:
    UI_NumberEdit_Kesto() : UI_NumberEdit(0) {}
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawPanelTextEdit(*this, drawbot); }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse) override
    {
        return PanelTextEditMouse(*this, mouse);
    }
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& key) override
    {
        return PanelTextEditKey(*this, key);
    }
};

class UI_TextEdit_Kesto : public nubraui::controls::UI_TextEdit, public CPlayerVersionUIEnable {
public:
    UI_TextEdit_Kesto() : UI_TextEdit(0) {}
    // Shows or hides the field; clears the covered flag.
    void UI_Show(bool show);
    bool IsCovered() const { return m_covered; }
    void SetCovered(bool covered) { m_covered = covered; }
    // True for a single-line toolkit text field (no multi-line flag).
    bool DoesWorkWithNode(const std::shared_ptr<nubraui::ui::UI_SubView>& node) const;
    void SetKnownValue(const std::u16string& text);
    void SetupUIEnabler(const char* featureKey, int minPlayerVersion, int minScriptVersion);

    // Drawn by a panel that draws its controls (no widget of its own): a
    // framed text; a press takes the keyboard, typed characters edit the
    // text (Backspace removes the last), Return commits, Escape gives the
    // edit up. A field with a peer leaves all of it to the peer.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    // While it has the keyboard it takes what it types, Return, Tab and
    // Escape before the window's shortcuts; the focus leaving commits.
    bool UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& key) override;
    void UI_FocusChanged(bool focused) override;
    bool IsTyping() const { return m_typing; }

private:
    bool m_covered = false;
    bool m_typing = false;
    std::u16string m_textBefore;
};

class UI_MultiLineScrollTextEdit_Kesto : public nubraui::controls::UI_TextEdit {
public:
    UI_MultiLineScrollTextEdit_Kesto() : UI_TextEdit(kMultiLine) {}
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawPanelTextEdit(*this, drawbot); }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse) override
    {
        return PanelTextEditMouse(*this, mouse);
    }
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& key) override
    {
        return PanelTextEditKey(*this, key);
    }
};

class UI_AutoGhostTextEdit_Kesto : public nubraui::controls::UI_TextEdit {
public:
    UI_AutoGhostTextEdit_Kesto();
    // The field's text; empty while it equals the prompt.
    std::u16string GetValue() const;
    void SetValue(const std::u16string& text);
    void UI_FocusChanged(bool focused) override;

    // Drawn by a panel that draws its controls, as the text field above;
    // the prompt shows while the field is empty.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& key) override;
    bool IsTyping() const { return m_typing; }

private:
    bool m_typing = false;
    std::u16string m_textBefore;
};

class UI_SearchBox_Kesto : public nubraui::controls::UI_SearchBox {
public:
    UI_SearchBox_Kesto(bool incremental = false, bool alwaysShowClear = false);
    void Initialize();
    void GetMagnifyingGlass(UI_PictureSupplyMessage* message);
    void GetClearButtonImage(UI_PictureSupplyMessage* message) override;
};

class UI_StaticImage_Kesto : public nubraui::controls::UI_StaticImage {
public:
    UI_StaticImage_Kesto();
    void GetStaticImage(UI_PictureSupplyMessage* message);
    void SetStaticImage(const std::string& name, kestopro::IconSize size);
    kestopro::IconSize GetIconSize() const { return m_iconSize; }

private:
    kestopro::IconSize m_iconSize = kestopro::kIconMd;
};

} // namespace tarvel
