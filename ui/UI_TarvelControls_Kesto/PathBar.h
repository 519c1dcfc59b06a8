// The path bar: one row of clickable atoms (an optional icon and a label),
// such as the scene and symbols being edited, with separator arrows, a
// current atom shown pressed, dimming of the atoms on one side of it, and,
// when the atoms are wider than the bar, a scrolling row with ellipsis
// buttons that open the whole path in a popup over the bar.
//
// The popup is a toolkit popup window (OS_PopupWindow): its screen side is
// the toolkit's popup presenter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PlacardView.h"
#include "nubraui/drawbot/Drawbot.h"

namespace nubraui {
class SupplierInterface;
}

namespace nubraui_kesto::controls {

using nubraui::controls::RectF;
using nubraui::controls::SizeF;
using nubraui::controls::UI_View;
using nubraui::controls::UI_ViewP;
using nubraui::ui::PointF;

class UI_PathBar;
class UI_PopupWindow;

// The width and height of a PNG from its header, in points at `scale`
// pixels a point; 0, 0 for anything else.
SizeF EncodedImageSize(const std::vector<uint8_t>& bytes, unsigned scale);

using nubraui::controls::UI_ContentScrollView;
using nubraui::controls::UI_PlacardView;

// ----- The popup windows.

// Opens one popup window at a time and gives the keyboard focus back to
// the node that had it when the popup closes.
class UI_PopupParent {
public:
    virtual ~UI_PopupParent() = default;
    virtual void OpenPopup(std::shared_ptr<UI_PopupWindow> popup);
    virtual void ClosePopup();
    const std::shared_ptr<UI_PopupWindow>& GetPopup() const { return m_popup; }
    nubraui::ui::UI_SubView* GetSavedFocus() const { return m_savedFocus; }

private:
    nubraui::ui::UI_SubView* m_savedFocus = nullptr;
    std::weak_ptr<UI_View> m_savedFocusView;
    bool m_savedFocusWasView = false;
    std::shared_ptr<UI_PopupWindow> m_popup;
};

// A popup that closes through its parent on a press on itself, a press or
// wheel anywhere else, any key-down and its deactivation.
class UI_PopupWindow : public nubraui::controls::OS_PopupWindow {
public:
    explicit UI_PopupWindow(UI_PopupParent* parent);
    ~UI_PopupWindow() override;

    UI_PopupParent* GetPopupParent() const { return m_parent; }
    void ShowWindow();
    void HideWindow();
    bool IsWindowShown() const { return IsShown(); }
    // The screen closing the window is its deactivation.
    void ClosedByScreen() override;

    // Losing the activation closes it.
    void UI_ActivationChanged(int state) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_DoPreMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }

private:
    UI_PopupParent* m_parent;
};

// The rows of the whole-path popup on their background.
class UI_PlacardContainer : public nubraui::controls::UI_View {
public:
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse) override
    {
        return DispatchMouseToChild(mouse);
    }
};

// ----- The bar.

struct UI_PathBarAction {
    virtual ~UI_PathBarAction() = default;
    bool mDropDown = false;
    UI_PathBar* mPathBar = nullptr;
    uint64_t mIndex = 0;
    void* mUserData = nullptr;
    const nubraui::drawbot::RectT<float>* mAnchor = nullptr;
};
using PathBarActionFunc = std::shared_ptr<std::function<bool(const UI_PathBarAction&)>>;

class UI_PathAtomButton : public nubraui::controls::UI_TextButton {
public:
    UI_PathAtomButton(PathBarActionFunc action, UI_PathBar* bar, uint64_t index, const std::u16string& label,
                      const std::string& iconName, void* userData, bool hasDropDown, bool dimLeading);
    // The copy of an atom shown in the whole-path popup; it acts for its source.
    explicit UI_PathAtomButton(std::shared_ptr<UI_PathAtomButton> source);

    uint64_t GetIndex() const { return mIndex; }
    bool IsDimmed() const { return mDimmed; }
    void SetDimmed(bool dimmed) { mDimmed = dimmed; }
    bool HasDropDown() const { return mHasDropDown; }
    bool IsLast() const { return mIsLast; }
    void SetLast(bool last) { mIsLast = last; }
    bool IsInDropDownZone() const { return mInDropDownZone; }
    void* GetUserData() const { return mUserData; }
    const std::string& GetIconName() const { return mIconName; }
    const std::shared_ptr<UI_PathAtomButton>& GetSource() const { return mSource; }
    UI_PathBar* GetPathBar() const { return mPathBar; }
    // Spring-loaded buttons come back up after a click; the current atom
    // stays down.
    void SetSpringLoaded(bool spring) { m_springLoaded = spring; }
    bool IsSpringLoaded() const { return m_springLoaded; }
    float GetContentShiftX() const { return m_contentShift; }

    SizeF UI_GetRecommendedSize() const;
    std::u16string UI_GetToolTip() const;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoCursor(nubraui::ui::UI_Node* node, PointF point, uint8_t modifiers) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;

    // The width of the drop-down part at the right end.
    static constexpr float kDropDownWidth = 13;
    static constexpr int kAtomCursor = 17;

private:
    UI_PathBar* mPathBar;
    PathBarActionFunc mActionFunc;
    bool mDimmed = false;
    bool mHasDropDown = false;
    bool mIsLast = false;
    bool mInDropDownZone = false;
    bool mCreatedDimLeading = false;
    void* mUserData = nullptr;
    uint64_t mIndex = 0;
    std::string mIconName;
    std::shared_ptr<UI_PathAtomButton> mSource;
    bool m_springLoaded = true;
    bool m_pressedInside = false;
    float m_contentShift = 0;
};

// The separator between atoms: 12 by 10, drawn as an arrow by the bar.
class UI_PathAtomArrow : public nubraui::controls::UI_ControlView {
public:
    UI_PathAtomArrow() { SetFrame({0, 0, 12, 10}); }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
};

class UI_PathEllipses : public nubraui::controls::UI_TextButton {
public:
    explicit UI_PathEllipses(UI_PathBar* bar) : UI_TextButton(u"..."), m_bar(bar) {}
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

private:
    UI_PathBar* m_bar;
};

class UI_PathBar : public nubraui::controls::UI_View, public UI_PopupParent {
public:
    UI_PathBar();
    ~UI_PathBar() override;

    std::shared_ptr<UI_PathAtomButton> AddPathAtom(const nubraui::SupplierInterface* supplier,
                                                   const std::u16string& label, void* userData,
                                                   const std::string& iconName, bool hasDropDown, bool depressed);
    void SetActionFunc(PathBarActionFunc func) { mActionFunc = std::move(func); }
    const PathBarActionFunc& GetActionFunc() const { return mActionFunc; }
    void SetThemeToHyperlink(bool on);
    bool IsHyperlinkTheme() const { return mHyperlinkTheme; }
    void StartAdding();
    void FinishAdding();
    void SetDepressed(std::shared_ptr<UI_View> atom);
    const std::shared_ptr<UI_View>& GetDepressed() const { return mDepressed; }

    void Layout(const RectF& rect);
    void SyncEllipsesVisibility();
    void ResetDownstreamDimming();
    void DrawMarqueeRect(nubraui::drawbot::Drawbot* drawbot) const;
    void OpenWholePathPopup();
    bool IsWholePathPopupShown() const;

    virtual void PopupWindowClosing();
    virtual bool IsPopupUp(const nubraui::controls::UI_ControlView* atom) const;
    virtual std::u16string GetAtomToolTip(unsigned long index, bool dropDown) const;

    SizeF UI_GetRecommendedSize(nubraui::drawbot::Drawbot* drawbot) const;
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool DrawsOwnChildren() const override { return true; }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    bool UI_DoCursor(nubraui::ui::UI_Node* node, PointF point, uint8_t modifiers) override;

    const std::vector<std::shared_ptr<nubraui::controls::UI_ControlView>>& GetItems() const { return mItems; }
    const std::shared_ptr<UI_PlacardView>& GetPlacard() const { return mPlacard; }
    const std::shared_ptr<UI_ContentScrollView>& GetScrollView() const { return mScrollView; }
    const std::shared_ptr<UI_PathEllipses>& GetLeftEllipsis() const { return mLeftEllipsis; }
    const std::shared_ptr<UI_PathEllipses>& GetRightEllipsis() const { return mRightEllipsis; }
    bool IsShowingMarquee() const { return mShowMarquee; }
    const nubraui::controls::UI_ControlView* GetPopupUpAtom() const { return mPopupUpAtom.get(); }
    void SetPopupUpAtom(std::shared_ptr<nubraui::controls::UI_ControlView> atom) { mPopupUpAtom = std::move(atom); }
    // The bar's top left corner on the screen.
    PointF GlobalOrigin() const;

    // Public settings of the client.
    bool mShowPlaceholderToolTips = false;
    bool mShowBottomEdge = true;
    bool mDimLeading = true;
    bool mDimmingEnabled = true;

    static constexpr float kEllipsisWidth = 18;
    static constexpr float kRowHeight = 18;

private:
    void ScrollBarChanged(nubraui::controls::UI_ControlChangedMessage* message);

    std::shared_ptr<UI_PathEllipses> mLeftEllipsis;
    std::shared_ptr<UI_PathEllipses> mRightEllipsis;
    int32_t mBatchDepth = 0;
    std::shared_ptr<UI_PlacardView> mPlacard;
    std::shared_ptr<UI_ContentScrollView> mScrollView;
    std::shared_ptr<UI_View> mDepressed;
    std::vector<std::shared_ptr<nubraui::controls::UI_ControlView>> mItems;
    std::shared_ptr<nubraui::controls::UI_ControlView> mPopupUpAtom;
    PathBarActionFunc mActionFunc;
    bool mHyperlinkTheme = false;
    bool mShowMarquee = false;
    bool mShowEllipses = true;
    bool mShowArrows = true;
};

// Opens a batch of additions on construction and closes it on destruction.
class UI_ScUpdatePathBar {
public:
    explicit UI_ScUpdatePathBar(UI_PathBar* bar) : m_bar(bar)
    {
        if (m_bar)
            m_bar->StartAdding();
    }
    virtual ~UI_ScUpdatePathBar()
    {
        if (m_bar)
            m_bar->FinishAdding();
    }
    UI_ScUpdatePathBar(const UI_ScUpdatePathBar&) = delete;
    UI_ScUpdatePathBar& operator=(const UI_ScUpdatePathBar&) = delete;

private:
    UI_PathBar* m_bar;
};

// The whole path in rows over the bar.
class UI_WholePathPopup : public UI_PopupWindow {
public:
    UI_WholePathPopup(const nubraui::SupplierInterface* drawSupplier, UI_PathBar* bar);
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_WantsKeyboardFocus() override { return true; }
    UI_PathBar* GetPathBar() const { return mPathBar; }
    const std::shared_ptr<UI_PlacardContainer>& GetContainer() const { return m_container; }
    const std::shared_ptr<UI_ContentScrollView>& GetRowsScrollView() const { return m_scroll; }
    // The rows of items of the given widths in a bar of a width: the
    // indices of each row's items (an item fills a row only while the row
    // stays narrower than the bar; one wider than the bar has its own row).
    static std::vector<std::vector<size_t>> WrapItems(const std::vector<float>& widths, float barWidth);

private:
    UI_PathBar* mPathBar;
    std::shared_ptr<UI_PlacardContainer> m_container;
    std::shared_ptr<UI_ContentScrollView> m_scroll;
};

} // namespace nubraui_kesto::controls
