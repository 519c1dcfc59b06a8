// The toolkit's colour swatch button and its swatch popup, free of Qt: a
// small rectangle showing one colour (or the no-colour or mixed mark) that
// opens, on a click, the one popup of the process: a sample, a web-colour
// field, an alpha field, None and colour-dialog buttons (inert here) and a
// grid of swatches. The button hears of a colour once, when the user
// commits it in the popup.
//
// The popup is a popup window node placed in screen coordinates; the Qt
// front shows it (OS_PopupWindow::SetPresenter). Without a presenter it
// only records that it is shown, so tests drive it headless.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "nubraui/controls/ColorControls.h"
#include "nubraui/drawbot/ColorRGBA.h"
#include "nubraui/drawbot/Drawbot.h"

namespace nubraui::controls {

// The rectangle of the monitor holding a screen rectangle (without a
// source: a headless screen of 1400 by 900).
using MonitorRectSource = std::function<RectF(const RectF&)>;
void SetMonitorRectSource(MonitorRectSource source);
RectF GetMonitorRect(const RectF& rect);

// A view's rectangle in screen coordinates (through the first peer up its
// parents; without one, its place in the outermost view).
RectF GetGlobalRect(const UI_View& view);

// A window of its own above the others, placed in screen coordinates; its
// frame is its local rectangle (origin 0, 0).
class OS_PopupWindow : public UI_View {
public:
    OS_PopupWindow() = default;
    // The screen lets go of the window.
    ~OS_PopupWindow() override;
    void UI_SetGlobalStructureRect(const RectF& rect);
    RectF UI_GetGlobalStructureRect() const { return m_global; }
    virtual void Show();
    virtual void Hide();
    // Shows (true) or hides (false) the window.
    virtual void UI_Show(bool show);
    bool IsShown() const { return m_shown; }
    // The screen closed the window (a press outside it, Escape, another
    // window activated).
    virtual void ClosedByScreen() { m_shown = false; }
    // The window's activation changed (kDeactivated: it lost it); by
    // default nothing happens.
    enum Activation : int { kActivated = 1, kDeactivated = 2 };
    virtual void UI_ActivationChanged(int) {}
    // The window takes the activation and with it the keyboard (one shown
    // without activating, say, that the user clicked into).
    void Activate();
    // The window stops belonging to the window it opened over (its owner):
    // its going then leaves that window's place and activation alone.
    void ClearOwner();
    // How opaque the window is on screen, from 0 (not seen) to 1 (the default).
    void SetWindowOpacity(float opacity);
    float GetWindowOpacity() const { return m_opacity; }
    // The window's views are about to be replaced, and have been: the screen
    // lets go of the old ones and shows the new ones.
    void ContentsWillChange();
    void ContentsChanged();

    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void Show(OS_PopupWindow& window) = 0;
        virtual void Hide(OS_PopupWindow& window) = 0;
        virtual void Moved(OS_PopupWindow& window) = 0;
        virtual void OpacityChanged(OS_PopupWindow&) {}
        virtual void ContentsWillChange(OS_PopupWindow&) {}
        virtual void ContentsChanged(OS_PopupWindow&) {}
        // The node goes away: its screen side must forget it.
        virtual void Destroyed(OS_PopupWindow&) {}
        virtual void OwnerCleared(OS_PopupWindow&) {}
        virtual void Activate(OS_PopupWindow&) {}
    };
    // Answers the presenter it replaces; null: none.
    static Presenter* SetPresenter(Presenter* presenter);
    // The keys that nothing in the window took go on to the application's
    // main window (its shortcuts), except while a text field of the window
    // has the focus.
    virtual bool PassesKeysToMainWindow() const { return false; }
    // A press outside the window that closes it goes on to what lies under
    // it (by default the screen swallows it).
    virtual bool PassesClosingPressOn() const { return false; }
    // The window opens without taking the activation or the keyboard from
    // the window under it (a hint over an editor that keeps the typing).
    virtual bool ShowsWithoutActivating() const { return false; }
    // The screen tells the window when it loses the activation it had
    // (`UI_ActivationChanged(kDeactivated)`); by default it does not.
    virtual bool ReportsActivation() const { return false; }

private:
    RectF m_global;
    bool m_shown = false;
    float m_opacity = 1;
};

// The content view of a popup window: it holds the window's views, draws
// nothing of its own, and hands the mouse events none of its views took
// on to the view that holds it (the window), in that view's coordinates.
class OS_ViewContainer : public UI_View {
public:
    // `shown`: whether the container starts shown.
    explicit OS_ViewContainer(bool shown = true) { SetVisible(shown); }
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event) override;
};

class UI_ColorSwatchButton : public UI_InteractiveControlView {
public:
    enum Flags : unsigned { kHideAlpha = 1, kShowNone = 2, kDisplayOnly = 4 };
    explicit UI_ColorSwatchButton(unsigned flags = 0);

    const drawbot::ColorRGBA& GetValue() const { return mColor; }
    const drawbot::ColorRGBA& GetColor() const { return mColor; }
    // Clamps each component to 0..1; the value becomes known. Sends nothing.
    virtual void SetColor(const drawbot::ColorRGBA& color);
    void SetValueUnknown();
    bool IsValueUnknown() const { return mValueUnknown; }
    unsigned GetFlags() const { return mFlags; }
    void SendChangedMessage() { SendValueChanged(); }

    virtual void DrawCustomSwatch(drawbot::Drawbot*, int, const drawbot::RectT<float>&) const {}
    // The solid swatch, or the no-colour mark (white, a red diagonal), or
    // the mixed mark (white, three grey dashes).
    virtual void DrawSwatch(drawbot::Drawbot* drawbot, const drawbot::RectT<float>& rect) const;
    virtual RectF GetSwatchRect() const { return UI_GetLocalRectF(); }
    // The popup committed a colour.
    void HandleColorChanged();

    void UI_Draw(drawbot::Drawbot& drawbot) override;
    // A primary press on an enabled button that is not display-only opens
    // the popup under it.
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event) override;

    bool mNoColor = false;
    int32_t mCustomSwatchCount = 0;
    bool mNoneSelected = false;

protected:
    bool mValueUnknown = false;
    drawbot::ColorRGBA mColor{0, 0, 0, 1};
    bool mFocusOnClick = true;
    unsigned mFlags;
};

// The 252 colours of the default swatch set, red, green and blue bytes in
// rows of 21.
extern const std::array<uint8_t, 756> defaultSwatchSet;

class ColorPickerSwatchView : public UI_InteractiveControlView {
public:
    using SwatchListCallback = std::shared_ptr<std::function<void(std::vector<drawbot::ColorRGBA>&)>>;
    using CustomDrawCallback =
        std::shared_ptr<std::function<void(drawbot::Drawbot*, int, const drawbot::RectT<float>&)>>;

    ColorPickerSwatchView();
    static void InstallSwatchListCallback(SwatchListCallback callback);
    static void InstallCustomDrawCallback(CustomDrawCallback callback);
    static const SwatchListCallback& GetSwatchListCallback() { return sSwatchListCallback; }

    // The swatch at a point (colours first, then custom swatches), or the
    // total count over none.
    int PointToIndex(PointF point) const;
    int GetHoverIndex() const { return mHoverIndex; }
    std::vector<drawbot::ColorRGBA>& Colors() { return mColors; }
    const std::vector<drawbot::ColorRGBA>& Colors() const { return mColors; }
    void SetCustomCount(int count) { mCustomCount = count; }
    int GetCustomCount() const { return mCustomCount; }

    void UI_Draw(drawbot::Drawbot& drawbot) override;
    // Moves send continues, presses and releases finishes; never claimed.
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event) override;

    float mCellWidth = 13;
    float mCellHeight = 13;
    float mSpacingX = 1;
    float mSpacingY = 1;

private:
    // Walks the swatches in drawing order: (index, cell) until it answers false.
    void Walk(const std::function<bool(int, const RectF&)>& visit) const;

    int32_t mCustomCount = 0;
    int32_t mHoverIndex = -1;
    std::vector<drawbot::ColorRGBA> mColors;
    static inline SwatchListCallback sSwatchListCallback;
    static inline CustomDrawCallback sCustomDrawCallback;
};

class UI_PictureButton;

class ColorSwatchPopup : public OS_PopupWindow {
public:
    ColorSwatchPopup();

    void SetInitialColor(const drawbot::ColorRGBA& color);
    // "#RRGGBB" of the clamped colour, upper case.
    void SetWebText(const drawbot::ColorRGBA& color);
    void PositionControls(const RectF& rect);

    void SwatchColorChanged(UI_ControlChangedMessage* message);
    void HexColorChanged(UI_ControlChangedMessage* message);
    void AlphaChanged(UI_ControlChangedMessage* message);

    // The commit target: the button that opened the popup last, held
    // weakly (a button gone since is not called).
    void Bind(const std::shared_ptr<UI_ColorSwatchButton>& button);
    void SetFlags(unsigned flags) { mFlags = flags; }
    unsigned GetFlags() const { return mFlags; }
    const drawbot::ColorRGBA& GetInitialColor() const { return mInitialColor; }
    const drawbot::ColorRGBA& GetCurrentColor() const { return mCurrentColor; }

    ColorPickerSwatchView& GetSwatchView() const { return *mSwatchView; }
    UI_ColorSwatchButton& GetSample() const { return *mSample; }
    UI_TextEdit& GetColorField() const { return *mColorField; }
    UI_HotTextNumber& GetAlphaField() const { return *mAlphaField; }
    UI_StaticText& GetAlphaLabel() const { return *mAlphaLabel; }
    UI_View& GetNoneButton() const;
    UI_View& GetColorDialogButton() const;

    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event) override;
    bool UI_WantsKeyboardFocus() override { return true; }
    void UI_SizeChanged() override;

    // The one popup of the process (made on first use).
    static ColorSwatchPopup& Shared();

private:
    void Preview(const drawbot::ColorRGBA& color);
    void Commit();

    std::shared_ptr<UI_View> mContainer;
    std::shared_ptr<ColorPickerSwatchView> mSwatchView;
    drawbot::ColorRGBA mInitialColor{0, 0, 0, 1};
    drawbot::ColorRGBA mCurrentColor{0, 0, 0, 1};
    unsigned mFlags = 0;
    std::function<void()> mColorChangedFunc;
    std::shared_ptr<UI_ColorSwatchButton> mSample;
    std::shared_ptr<UI_TextEdit> mColorField;
    std::shared_ptr<UI_StaticText> mAlphaLabel;
    std::shared_ptr<UI_HotTextNumber> mAlphaField;
    std::shared_ptr<UI_View> mNoneButton;
    std::shared_ptr<UI_View> mColorDialogButton;
};

} // namespace nubraui::controls
