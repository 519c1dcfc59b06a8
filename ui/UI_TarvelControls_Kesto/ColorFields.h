// Small controls of the colour and transform areas: the hexadecimal colour
// field that scrubs saturation, the check box governed by the target player
// version, and the lock (link) toggle button.
#pragma once

#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/PictureControls.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

namespace tarvel {

// Shows a colour 0xRRGGBB in hexadecimal. Its number is the colour's
// saturation scaled to 0..255, so scrubbing moves the colour along the
// saturation of the kept hue and brightness.
class UI_HotTextColor_Kesto : public nubraui::controls::UI_HotTextNumber {
public:
    UI_HotTextColor_Kesto();
    // The packed colour: made known, split into hue, saturation and
    // brightness; the number becomes the saturation times 255.
    void SetValue(double rgb);
    // The packed colour of the held hue and brightness at the number's
    // saturation.
    double GetValue() const;
    float GetHeldHue() const { return mHue; }
    float GetHeldBrightness() const { return mBrightness; }
    std::u16string GetDisplayText() const override;

protected:
    bool UpdateValueFromEdit(double typed) override;

private:
    float mHue = 0;
    float mBrightness = 0;
};

class UI_Checkbox_Kesto : public nubraui::controls::UI_Checkbox, public CPlayerVersionUIEnable {
public:
    using UI_Checkbox::UI_Checkbox;
    void SetupUIEnabler(const char* featureNameKey, int minPlayerVersion, int minScriptVersion);
    // With Command (modifier bit 4) held the key does not toggle the box.
    bool HandleControlActivateViaKeyboard(const nubraui::ui::KeyboardEvent& key) override;
    // Drawn by a panel that draws its own controls: the box (ticked at 1,
    // a dash for any other value but 0) and the text; a click toggles it.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
};

// Down: linked ("LinkHori"); up: unlinked ("UnLinkHori"). A click toggles.
class UI_LockButton_Kesto : public nubraui::controls::UI_PictureButton {
public:
    UI_LockButton_Kesto();
    void GetLockImage(nubraui::controls::UI_PictureSupplyMessage* message);
    // Over the enabled button: cursor 17.
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t flags) override;
};

} // namespace tarvel
