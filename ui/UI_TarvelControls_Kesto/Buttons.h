// The application's buttons over the toolkit's: picture buttons whose
// pictures come from the icon provider by base name, size, state and scale
// factor, the version-governed picture, text and radio buttons, and the
// compound button showing a text with a small picture at its right edge.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"
#include "nubraui/controls/PictureControls.h"
#include "AppResources/Icons.h"

namespace tarvel {

using nubraui::controls::UI_PictureP;
using nubraui::controls::UI_PictureSupplyMessage;

// Where pictures come from: by default the application's icon provider.
// Tests install their own to watch the requests.
using IconSource = std::function<UI_PictureP(const std::string& name, const kestopro::IconOptions& options)>;
IconSource SetIconSource(IconSource source);
UI_PictureP GetIconPicture(const std::string& name, const kestopro::IconOptions& options);

// The picture of a named icon for a control: its state from the message's
// state flags (unless `fixedState`), the size, and the control's scale
// factor; an empty name gives no picture.
void SupplyIcon(UI_PictureSupplyMessage* message, const std::string& name, kestopro::IconSize size,
                bool stateFromFlags = true);

class UI_PictureButton_Kesto : public nubraui::controls::UI_PictureButton {
public:
    UI_PictureButton_Kesto();
    void GetPictureButtonImage(UI_PictureSupplyMessage* message);
    void SetPictureButtonImage(const std::string& baseName, kestopro::IconSize size);
    kestopro::IconSize GetIconSize() const { return m_iconSize; }
    // Control or Command held: never pressed by the keyboard.
    bool HandleControlActivateViaKeyboard(const nubraui::ui::KeyboardEvent& key) override;

private:
    kestopro::IconSize m_iconSize = kestopro::kIconMd;
};
using UI_PictureButton_KestoP = std::shared_ptr<UI_PictureButton_Kesto>;

class UI_PictureButtonEnabler_Kesto : public UI_PictureButton_Kesto, public CPlayerVersionUIEnable {
public:
    void SetupUIEnabler(const char* featureKey, int minPlayerVersion, int minScriptVersion);
};

class UI_TextButton_Kesto : public nubraui::controls::UI_TextButton, public CPlayerVersionUIEnable {
public:
    using UI_TextButton::UI_TextButton;
    // Command held: never pressed by the keyboard (Control alone presses).
    bool HandleControlActivateViaKeyboard(const nubraui::ui::KeyboardEvent& key) override;
    // Drawn by a panel that draws its controls (no widget of its own): a
    // framed face with the text; a press reports a value change.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
};

class UI_RadioButton_Kesto : public nubraui::controls::UI_RadioButton, public CPlayerVersionUIEnable {
public:
    using UI_RadioButton::UI_RadioButton;
};

// A text with an 18 by 18 picture 4 units from the right edge; a press on
// any part of it, or the activation key, reports a value change.
class KestoTextPictureButton : public nubraui::controls::UI_InteractiveControlView {
public:
    explicit KestoTextPictureButton(const std::string& imageName);
    void GetButtonImage(UI_PictureSupplyMessage* message);
    void SetText(const std::u16string& text);
    const std::shared_ptr<nubraui::controls::UI_StaticImage>& GetImageChild() const { return m_image; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetTextChild() const { return m_text; }
    // Places the children in the new rectangle.
    void UI_SetLocalRectF(const nubraui::controls::RectF& rect);
    void UI_SizeChanged() override;
    void UI_SetLayoutBinding(unsigned binding);
    unsigned GetLayoutBinding() const { return m_binding; }

    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;

private:
    void PlaceParts();

    std::shared_ptr<nubraui::controls::UI_StaticImage> m_image;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_text;
    std::string m_imageName;
    unsigned m_binding = 0;
};

} // namespace tarvel
