// The application's colour well and its swatch popup: the button shows a
// solid colour, a gradient or a bitmap fill (or the no-colour and mixed
// marks) and opens, on a click, a popup under itself listing the document's
// swatches; hovered swatches are reported live, and the button takes the
// final colour when the popup closes. The popup base links a popup to its
// button through four callback holders and closes 0.1 s after it starts
// closing, outside the handler that closed it.
#pragma once

#include <functional>
#include <memory>

#include "ColorManagement/ColorList.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/SwatchGridView.h"
#include "Geometry/ShapeStyle.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/GridControl.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"

namespace tarvel {

using Callback = std::shared_ptr<std::function<void()>>;

class KestoSwatchPopup : public nubraui::controls::OS_PopupWindow {
public:
    explicit KestoSwatchPopup(nubraui::ui::UI_Node* owner);
    ~KestoSwatchPopup() override;

    void UI_Hide(bool hide) { UI_Show(!hide); }
    bool UI_DoTimerNotify(int id) override;
    virtual int GetDesiredWidth() = 0;
    virtual void SetInitialColor(const TarvelColorDef& color, bool unknown) = 0;
    virtual TarvelColorDef GetCurrentColor() const = 0;

    void SendColorChangedMessage() { Call(mColorChangedFn); }
    // Starts the close: the closed callback runs now, the popup goes 0.1 s
    // later (a second call changes nothing).
    void ClosePopupWindow();
    bool IsClosing() const { return mClosingSelf != nullptr; }
    int GetCloseTimerID() const { return mCloseTimerID; }

    nubraui::ui::UI_Node* mOwner;
    Callback mEditStatusChangedFn, mColorChangedFn, mLiveColorChangedFn, mClosedFn;

protected:
    // A holder that is null, or holds no function, is skipped.
    static void Call(const Callback& holder);

private:
    int mCloseTimerID;
    std::shared_ptr<KestoSwatchPopup> mClosingSelf;
};

class KestoColorSwatchPopup;

class KestoColorSwatchButton : public nubraui::controls::UI_ColorSwatchButton {
public:
    enum Options : unsigned {
        kSwatchNoAlpha = 0x01,
        kSwatchAllowNone = 0x02,
        kSwatchDisplayOnly = 0x04,
        kSwatchSolidsOnly = 0x08,
        kSwatchGradientEditor = 0x10,
    };
    explicit KestoColorSwatchButton(unsigned options = 0);
    ~KestoColorSwatchButton() override;

    void SetColor(const TarvelColorDef& color);
    void SetColor(const nubraui::drawbot::ColorRGBA& color) override;
    const TarvelColorDef& GetColorDef() const { return mColor; }
    // A whole fill, zeroed first: the colour word 0xFFRRGGBB and fill type
    // 0x10 for a gradient or bitmap fill, else 0.
    void GetColor(SHAPE_FILL* fill) const;
    using UI_ColorSwatchButton::GetColor;
    // The open popup's initial colour (an empty definition without one).
    TarvelColorDef GetInitialColor() const;
    void InstallNotifyLiveColorChangedFunction(const Callback& callback);
    bool IsNoneSelected() const { return mNoneSelected; }
    // The options word (Options) after construction.
    void SetOptionFlags(unsigned options) { mFlags = options; }

    void ShowPopup(bool applyAlpha);
    void LiveColorChanged();
    void HandleColorChanged();
    void HandlePopupWindowClosed();
    void HandleColorEditStatusChanged() {}
    virtual void AfterPopupWindowClosed() {}
    KestoSwatchPopup* GetPopup() const { return mPopup.get(); }

    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    // A gradient is drawn as its colour ramp from left to right (through
    // the renderer's ramp); a bitmap fill as its representative colour.
    void DrawSwatch(nubraui::drawbot::Drawbot* drawbot, const nubraui::drawbot::RectT<float>& rect) const override;

    // The colour lists a popup shows (the active document's, else the
    // defaults); tests give their own.
    struct SwatchLists {
        CColorList* colors = nullptr;
        CColorList* specialFills = nullptr;
        CColorList* bitmapFills = nullptr;
    };
    using SwatchListSource = std::function<SwatchLists()>;
    static void SetSwatchListSource(SwatchListSource source);

    // The popup of a button that edits a gradient (kSwatchGradientEditor):
    // made by the gradient editor's library, given the button and its
    // gradient type. Without it such a button shows the swatch popup.
    using GradientPopupFactory = std::function<std::shared_ptr<KestoSwatchPopup>(nubraui::ui::UI_Node* owner,
                                                                                 int gradientType)>;
    static void SetGradientPopupFactory(GradientPopupFactory factory);
    void SetGradientType(int32_t type) { mGradientType = type; }

    // The popup options (the constructor's) of a button built from a layout.
    void SetSwatchOptions(unsigned options) { mFlags = options; }
    unsigned GetSwatchOptions() const { return mFlags; }

private:
    void TakeColor(const TarvelColorDef& color);

    TarvelColorDef mColor;
    std::shared_ptr<KestoSwatchPopup> mPopup;
    int32_t mGradientType = 0;
    bool mLiveNotifyInstalled = false;
    // A live change went out since the popup opened.
    bool mLiveSent = false;
    bool mInColorChanged = false;
    Callback mNotifyLiveColorChangedFn;
};

class KestoColorSwatchPopup : public KestoSwatchPopup {
public:
    explicit KestoColorSwatchPopup(nubraui::ui::UI_Node* owner);

    int GetDesiredWidth() override;
    void SetInitialColor(const TarvelColorDef& color, bool unknown) override;
    TarvelColorDef GetCurrentColor() const override { return mCurrentColor; }
    const TarvelColorDef& GetInitialColorDef() const { return mInitialColor; }
    void PopulateSwatches(CColorList* list, bool clearFirst);
    void SetColor(const TarvelColorDef& color, bool keepOwnAlpha);
    void SetWebText(const nubraui::drawbot::ColorRGBA& color);
    void PositionControls(const nubraui::controls::RectF& rect);
    void CloseSavingChanges(bool save);
    void UI_Show(bool show) override;

    void HexColorChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void AlphaChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void NoneButtonChanged();
    void ColorButtonChanged();
    void SwatchColorChanged(nubraui::controls::UI_ControlChangedMessage* message);

    // The eyedropper: the colour of the screen pixel at a global point
    // becomes the current colour (with the current alpha); over the owner
    // the initial colour comes back.
    void EyedropperMove(nubraui::controls::PointF global);
    // Ends sampling: the overlay (and with it the desktop's mouse) is let
    // go and the cursor restored.
    void EndSampling();
    bool IsOverlayShown() const { return mOverlayShown; }
    bool IsSampling() const { return mSampling; }
    void ClosedByScreen() override;
    ~KestoColorSwatchPopup() override;

    // Every mouse event of the desktop while the popup is open (the
    // overlay's tap), in the popup's coordinates: outside it the screen is
    // sampled, a press outside commits, inside the events go on to the
    // popup's controls.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    // The eyedropper over the swatch grid, the hot-text cursor over the hex
    // and alpha fields; elsewhere the arrow (false).
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t modifiers) override;
    static constexpr int kEyedropperCursor = 14710;
    static constexpr int kHotTextCursor = 18;
    // The application's shortcuts keep working while the popup is open.
    bool PassesKeysToMainWindow() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void UI_SizeChanged() override;
    bool UI_WantsKeyboardFocus() override { return true; }

    SwatchGridView* GetGrid() const { return mSwatchGrid.get(); }
    KestoColorSwatchButton& GetSample() const { return *mSampleField; }
    UI_HotTextColor_Kesto& GetHexField() const { return *mHexField; }
    nubraui::controls::UI_HotTextNumber& GetAlphaField() const { return *mAlphaField; }
    nubraui::controls::UI_StaticText& GetAlphaLabel() const { return *mAlphaLabel; }
    nubraui::controls::UI_View& GetNoneButton() const { return *mNoneButton; }
    nubraui::controls::UI_View& GetColorDialogButton() const { return *mColorDialogButton; }

    bool mNoneChosen = false;
    bool mSaveChanges = false;
    bool mColorDialogOpen = false;
    bool mApplyAlpha = true;
    unsigned mOptions = 0;
    bool mMouseDownPending = false;
    bool mInitialUnknown = false;

private:
    std::shared_ptr<nubraui::controls::UI_View> mContainer;
    std::shared_ptr<nubraui::controls::UI_View> mBackground;
    std::shared_ptr<KestoColorSwatchButton> mSampleField;
    std::shared_ptr<UI_HotTextColor_Kesto> mHexField;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> mAlphaField;
    std::shared_ptr<nubraui::controls::UI_StaticText> mAlphaLabel;
    std::shared_ptr<UI_PictureButton_Kesto> mNoneButton;
    std::shared_ptr<UI_PictureButton_Kesto> mColorDialogButton;
    std::shared_ptr<SwatchGridView> mSwatchGrid;
    TarvelColorDef mInitialColor;
    TarvelColorDef mCurrentColor;
    double mAlphaAtStart = 100;
    bool mAlphaEditing = false;
    bool mHexEditing = false;
    bool mOverlayShown = false;
    bool mSampling = false;
    nubraui::controls::UI_View* mPressTarget = nullptr;

    bool Route(const nubraui::ui::MouseEvent& event);
    // The point (popup coordinates) lies over the shown control.
    bool Over(const nubraui::controls::UI_View& control, nubraui::controls::PointF p) const;
    friend class KestoColorSwatchButton;
};

} // namespace tarvel
