/*
 * Runs a row of clickable path atoms in a scrolling strip, together with the popup windows that
 * belong to it. A client calls StartAdding, then AddPathAtom per entry, then FinishAdding; items
 * are kept both in mItems and as children of the placard, and Layout fits the scroll view between
 * the two ellipses. A press on an atom selects it through SetDepressed and then runs the shared
 * action function. A press on an ellipsis opens a popup with copies of the atoms wrapped over
 * rows, whose presses act for the originals. The bar is the popup's parent, so closing goes
 * through ClosePopup, which also gives the keyboard focus back.
 */
#include "ui/UI_TarvelControls_Kesto/PathBar.h"

#include <algorithm>
#include <cmath>

#include "nubraui/ui/Theme.h"
#include "AppResources/Icons.h"

namespace nubraui_kesto::controls {

namespace {

using nubraui::controls::UI_ControlView;
using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::RectT;
namespace ui = nubraui::ui;

// Theme colours of the bar: its background, the marquee, the bottom edge's
// two lines, the pressed atom's face, dimmed text and the focus colour.
constexpr int kBarBackground = ui::kRulerBackground;
constexpr ColorRGBA kMarqueeColor{0.80f, 0.87f, 0.97f, 1.0f};
constexpr ColorRGBA kEdgeDark{0.62f, 0.62f, 0.62f, 1.0f};
constexpr ColorRGBA kEdgeLight{1.0f, 1.0f, 1.0f, 1.0f};
constexpr ColorRGBA kPressedFace{0.74f, 0.82f, 0.95f, 1.0f};
constexpr ColorRGBA kHoverFace{0.86f, 0.90f, 0.97f, 1.0f};
constexpr ColorRGBA kDimmedText{0.55f, 0.55f, 0.55f, 1.0f};
constexpr ColorRGBA kText{0.0f, 0.0f, 0.0f, 1.0f};
constexpr ColorRGBA kHyperlinkText{0.10f, 0.30f, 0.75f, 1.0f};
constexpr float kFirstGap = 6;
constexpr float kArrowWidth = 12;
constexpr float kAtomPadding = 6;
// Moves the label left, clear of the triangle at the right end of an atom with a drop-down.
constexpr float kDropDownShift = -6.5f;

RectT<float> Edges(const RectF& r)
{
    // The drawing calls take edges, not a size: {10, 5, 20, 8} becomes {10, 5, 30, 13}.
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

bool IsSinglePress(const ui::MouseEvent& mouse)
{
    // The second press of a double click has a count of 2 and fails here, so it does not run an
    // atom's action again.
    return mouse.GetAction() == ui::MouseEvent::kPress && mouse.GetButton() == 1 && mouse.GetClickCount() <= 1;
}

// A key going down: a press, or the character of a key that has no key
// code of its own (letters come as characters alone).
bool IsKeyDown(const ui::KeyboardEvent& key)
{
    return key.GetAction() == ui::KeyboardEvent::kPress || key.GetAction() == ui::KeyboardEvent::kChar;
}

} // namespace

SizeF EncodedImageSize(const std::vector<uint8_t>& bytes, unsigned scale)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The width sits at byte 16 and the height at byte 20, so 24 bytes are the least that be32 can
    // read without running past the end. Other input gives an empty size, which IconOf takes as no
    // icon.
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
        return {};
    // PNG stores its numbers with the high byte first, so 00 00 01 2C reads as 300. Each byte is
    // widened before its shift so that a high byte of 0x80 or more stays unsigned.
    auto be32 = [&](size_t at) {
        return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
               uint32_t{bytes[at + 3]};
    };
    // A scale of 0 counts as 1, which avoids a division by zero. An image 32 pixels wide at scale
    // 2 measures 16.
    const float s = static_cast<float>(scale ? scale : 1);
    return {static_cast<float>(be32(16)) / s, static_cast<float>(be32(20)) / s};
}

namespace {

// An icon ready to draw. A null icon means there is nothing to draw; size is already divided by
// scale, which is the scale of the file found and not always the one asked for.
struct AtomIcon {
    std::shared_ptr<const kestopro::Icon> icon;
    SizeF size;
    unsigned scale = 1;
};

AtomIcon IconOf(const std::string& name, const UI_View& view, const nubraui::SupplierInterface* supplier = nullptr)
{
    AtomIcon out;
    if (name.empty())
        return out;
    // A view factor of 1.25 asks for the scale 1 icon, 1.5 and above for scale 2.
    out.scale = view.GetViewScaleFactor() >= 1.5 ? 2u : 1u;
    kestopro::IconOptions options(kestopro::kIconSm, kestopro::kIconNormal);
    options.SetScaleFactor(out.scale);
    out.icon = kestopro::IconProvider::Get().GetIcon(name, options, supplier);
    if (out.icon) {
        // The provider may fall back to another scale: its file name says.
        const unsigned fileScale = out.icon->fileName.find("@2x") != std::string::npos ? 2u : 1u;
        out.size = EncodedImageSize(out.icon->bytes, fileScale);
        out.scale = fileScale;
        // Without a readable size the icon is dropped, so that callers need to test only the
        // pointer.
        if (out.size.width <= 0)
            out.icon.reset();
    }
    return out;
}

float TextPoints(const UI_View& view)
{
    return nubraui::controls::TextPointsOfPixels(view.GetFontSize());
}

void DrawLabel(nubraui::drawbot::Drawbot& drawbot, const UI_View& view, const std::u16string& text, const RectF& r,
               const ColorRGBA& color)
{
    const SizeF size = nubraui::controls::MeasureText(text, view.GetFontSize());
    // Text wider than the rectangle starts at its left edge instead of being centred, so the clip
    // below cuts off its end and not its beginning.
    const float x = r.x + std::max(0.0f, (r.width - size.width) / 2);
    // The baseline lies a little under the middle so that the glyphs look centred: height 18 and
    // font size 12 put it at 9 + 4.2 = 13.2.
    const float baseline = r.y + r.height / 2 + view.GetFontSize() * 0.35f;
    // The state is saved so that the clip ends with this label and does not cut whatever is drawn
    // next.
    drawbot.SaveState();
    drawbot.ClipToRect(Edges(r));
    drawbot.DrawText(text.c_str(), x, baseline, TextPoints(view), color);
    drawbot.RestoreState();
}

// The top left corner of a view on the screen: through the outermost view
// with a screen side, plus the frames in between.
PointF ViewGlobalOrigin(const UI_View& view)
{
    float x = 0;
    float y = 0;
    const UI_View* at = &view;
    // The view where the walk stops does not add its own frame, since UI_GlobalToLocal accounts
    // for it.
    while (at->GetParentView() && !at->UI_GetPeer()) {
        x += at->GetFrame().x;
        y += at->GetFrame().y;
        at = at->GetParentView();
    }
    // The screen's origin in local coordinates is the negated position of that view. If it gives
    // (-100, -50) and the frames add up to (30, 4), the result is (130, 54).
    const PointF local = at->UI_GlobalToLocal({0, 0});
    return {x - local.x, y - local.y};
}

} // namespace

// ---------------------------------------------------------------------------
// Popup windows

void UI_PopupParent::OpenPopup(std::shared_ptr<UI_PopupWindow> popup)
{
    // Must be read before the popup takes the focus below, or the popup itself would be
    // remembered.
    m_savedFocus = ui::UI_SubView::UI_GetKeyboardFocus();
    m_savedFocusView.reset();
    m_savedFocusWasView = false;
    // A weak pointer can tell whether a view is still alive, but only if a shared pointer owns it.
    // The flag records that, so ClosePopup does not mistake a view without an owner for one that
    // has gone.
    if (auto* view = dynamic_cast<UI_View*>(m_savedFocus)) {
        m_savedFocusView = view->weak_from_this();
        m_savedFocusWasView = !m_savedFocusView.expired();
    }
    if (popup) {
        popup->ShowWindow();
        popup->UI_GainKeyboardFocus(3);
    }
    // The previous popup, if there is one, is let go only here, after the new one is up.
    m_popup = std::move(popup);
}

// Gives the focus back before hiding the window. The popup stays in m_popup afterwards, which
// matters because its own event handlers call this method and must not lose their object halfway.
void UI_PopupParent::ClosePopup()
{
    if (ui::UI_SubView* saved = m_savedFocus) {
        // Cleared before the focus moves, so a nested call caused by the focus change does not
        // restore it a second time.
        m_savedFocus = nullptr;
        // A remembered node that went away is dropped.
        const bool alive =
            ui::UI_SubView::UI_Exists(saved) && (!m_savedFocusWasView || !m_savedFocusView.expired());
        // The check above has already used the weak pointer, so it can be reset whether or not the
        // node survived.
        m_savedFocusView.reset();
        if (alive)
            saved->UI_GainKeyboardFocus(3);
    }
    if (m_popup)
        m_popup->HideWindow();
}

UI_PopupWindow::UI_PopupWindow(UI_PopupParent* parent) : m_parent(parent)
{
    m_wantsFocus = true;
    // The filter stays registered for the object's whole life, shown or not, which is why
    // UI_DoPreMouseEvent has to test IsShown first.
    UI_RegisterMouseFilter(true);
}

UI_PopupWindow::~UI_PopupWindow()
{
    UI_RegisterMouseFilter(false);
    Hide();
}

void UI_PopupWindow::ShowWindow()
{
    UI_SetShown(true);
    Show();
}

void UI_PopupWindow::HideWindow()
{
    // A repeated call ends here. That happens in normal use, as the parent keeps a closed popup
    // and the bar's destructor calls HideWindow on it once more.
    if (!IsShown())
        return;
    UI_SetShown(false);
    if (UI_HasKeyboardFocus())
        UI_LoseKeyboardFocus();
    Hide();
}

void UI_PopupWindow::ClosedByScreen()
{
    if (!IsShown())
        return;
    // Treated as a deactivation so that a parent goes through its usual ClosePopup, with the focus
    // restored and the window hidden. The test below then finds nothing left to do.
    UI_ActivationChanged(kDeactivated);
    if (IsShown()) {
        // Without a parent to close it, the window is simply gone.
        UI_SetShown(false);
        OS_PopupWindow::ClosedByScreen();
    }
}

void UI_PopupWindow::UI_ActivationChanged(int state)
{
    if (state == kDeactivated && IsShown() && m_parent)
        m_parent->ClosePopup();
}

bool UI_PopupWindow::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    // Its content first (the whole path's atoms); a press on the window
    // itself closes it.
    if (DispatchMouseToChild(mouse))
        return true;
    // The press is used up even without a parent; moves and releases that no child took are
    // reported as unhandled.
    if (mouse.GetAction() == ui::MouseEvent::kPress) {
        if (m_parent)
            m_parent->ClosePopup();
        return true;
    }
    return false;
}

bool UI_PopupWindow::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    if (IsKeyDown(key)) {
        if (m_parent)
            m_parent->ClosePopup();
        return true;
    }
    return false;
}

// Sees mouse events on their way to other nodes and closes the popup on a press or wheel turn
// outside it. It returns false in each case, so the event still reaches its target: one click both
// closes the popup and acts on what it hit.
bool UI_PopupWindow::UI_DoPreMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse)
{
    if (!IsShown())
        return false;
    auto* sub = dynamic_cast<ui::UI_SubView*>(node);
    UI_PopupWindow* owner = nullptr;
    // Finds the nearest popup window around the node. The walk starts at the parent, so the window
    // itself is tested separately below; a null node, or one that is no UI_SubView, has no owner
    // and counts as outside.
    for (ui::UI_SubView* p = sub ? sub->UI_GetParent() : nullptr; p && !owner; p = p->UI_GetParent())
        owner = dynamic_cast<UI_PopupWindow*>(p);
    if (!owner && node == this)
        owner = this;
    if (owner == this)
        return false;
    if ((mouse.GetAction() == ui::MouseEvent::kPress || mouse.GetAction() == ui::MouseEvent::kWheel) && m_parent)
        m_parent->ClosePopup();
    return false;
}

void UI_PlacardContainer::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    if (kMarqueeColor.alpha > 0)
        drawbot.FillRect(Edges(UI_GetLocalRectF()), kMarqueeColor);
    DrawChildren(drawbot);
}

// ---------------------------------------------------------------------------
// Atoms

UI_PathAtomButton::UI_PathAtomButton(PathBarActionFunc action, UI_PathBar* bar, uint64_t index,
                                     const std::u16string& label, const std::string& iconName, void* userData,
                                     bool hasDropDown, bool dimLeading)
    : UI_TextButton(label), mPathBar(bar), mActionFunc(std::move(action)), mHasDropDown(hasDropDown),
      mCreatedDimLeading(dimLeading), mUserData(userData), mIndex(index), mIconName(iconName)
{
    SetWantsKeyboardFocus(false);
    if (hasDropDown)
        m_contentShift = kDropDownShift;
}

// Makes the popup's copy of an atom, with the state the original has at that moment. mSource keeps
// the original alive, and a press on the copy passes the original to SetDepressed and
// SetPopupUpAtom, so the bar does not end up pointing at a copy.
UI_PathAtomButton::UI_PathAtomButton(std::shared_ptr<UI_PathAtomButton> source)
    : UI_TextButton(source ? source->GetText() : std::u16string()), mSource(source)
{
    SetWantsKeyboardFocus(false);
    // Without a source the atom keeps an empty text and no bar.
    if (!source)
        return;
    mPathBar = source->mPathBar;
    mActionFunc = source->mActionFunc;
    mDimmed = source->mDimmed;
    mHasDropDown = source->mHasDropDown;
    mIsLast = source->mIsLast;
    mInDropDownZone = source->mInDropDownZone;
    mCreatedDimLeading = source->mCreatedDimLeading;
    mUserData = source->mUserData;
    mIndex = source->mIndex;
    mIconName = source->mIconName;
    m_springLoaded = source->m_springLoaded;
    if (mHasDropDown)
        m_contentShift = kDropDownShift;
    SetValue(source->GetValue());
    SetFontSize(source->GetFontSize());
}

SizeF UI_PathAtomButton::UI_GetRecommendedSize() const
{
    const SizeF text = nubraui::controls::MeasureText(GetText(), GetFontSize());
    // Text 41.3 wide gives 42 + 12 = 54, and font size 12 gives a height of 22. The icon is left
    // out; AddPathAtom adds its width.
    return {std::ceil(text.width) + 2 * kAtomPadding, GetFontSize() + 10};
}

std::u16string UI_PathAtomButton::UI_GetToolTip() const
{
    // The zone flag comes from the last mouse move, so the triangle and the label can have
    // different tips.
    return mPathBar ? mPathBar->GetAtomToolTip(static_cast<unsigned long>(mIndex), mInDropDownZone) : std::u16string();
}

void UI_PathAtomButton::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF r = UI_GetLocalRectF();
    // The atom whose drop-down is open stays lit even after the mouse has left it.
    const bool hover = (GetStateFlags() & nubraui::controls::kStateMouseOver) != 0 ||
                       (mPathBar && mPathBar->IsPopupUp(this));
    const bool hyperlink = mPathBar && mPathBar->IsHyperlinkTheme();
    RectF textRect = r;
    const AtomIcon icon = IconOf(mIconName, *this);
    if (icon.icon) {
        drawbot.DrawEncodedImage(icon.icon->bytes.data(), icon.icon->bytes.size(), icon.scale,
                                 Edges({r.x, r.y + r.height / 2 - std::floor(icon.size.height / 2), icon.size.width,
                                        icon.size.height}),
                                 1.0f);
        // The icon's strip is taken off so that the faces and the centred label cover only the
        // rest.
        textRect.x += icon.size.width;
        textRect.width -= icon.size.width;
    }
    const bool pressed = GetValue() == 1;
    // A pressed atom in the hyperlink theme has no pressed face but can still get the hover face.
    // The last atom of the path gets no hover face.
    if (pressed && !hyperlink)
        drawbot.FillRoundRect(Edges(textRect), 3, kPressedFace);
    else if (hover && !mIsLast)
        drawbot.FillRoundRect(Edges(textRect), 3, kHoverFace);
    ColorRGBA color = hyperlink ? kHyperlinkText : kText;
    // Hovering lifts the dimming, and the hyperlink theme ignores it altogether.
    if (mDimmed && !hover && !hyperlink)
        color = kDimmedText;
    RectF label = textRect;
    label.x += m_contentShift;
    DrawLabel(drawbot, *this, GetText(), label, color);
    if (mHasDropDown) {
        // The left edge of the drop-down zone, computed the same way in UI_DoMouseEvent; the two
        // must agree or the drawn triangle and the area that reacts drift apart.
        const float z = r.x + r.width - kDropDownWidth;
        // The drop-down triangle, and its separator while hovered.
        const float cx = z + kDropDownWidth / 2;
        const float cy = r.y + r.height / 2;
        // Three lines, 6, 4 and 2 long, each one unit below the last, form a triangle pointing
        // down.
        for (float i = 0; i < 3; i += 1)
            drawbot.StrokeLine(cx - 3 + i, cy - 1 + i, cx + 3 - i, cy - 1 + i, color, 1);
        if (hover) {
            drawbot.StrokeLine(z - 1, r.y + 1, z - 1, r.y + r.height - 1, kEdgeDark, 1);
            drawbot.StrokeLine(z, r.y + 1, z, r.y + r.height - 1, kEdgeLight, 1);
        }
    }
}

bool UI_PathAtomButton::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    const RectF r = UI_GetLocalRectF();
    const PointF p = mouse.GetPosition();
    // Only moves update the zone. A press relies on the value left by the last move and does not
    // work it out again.
    if (mouse.GetAction() == ui::MouseEvent::kMove && mHasDropDown) {
        mInDropDownZone = r.height > 0 && r.x + r.width - kDropDownWidth <= p.x && p.x < r.x + r.width && r.y <= p.y &&
                          p.y < r.y + r.height;
    }
    if (IsSinglePress(mouse)) {
        // Read before the action runs, since the action may itself open or close the popup.
        const bool popupShown = mPathBar && mPathBar->IsWholePathPopupShown();
        if (mActionFunc && *mActionFunc && mPathBar) {
            std::shared_ptr<UI_PathAtomButton> target =
                mSource ? mSource : std::static_pointer_cast<UI_PathAtomButton>(shared_from_this());
            // A press on the triangle leaves the selection alone. Otherwise the atom is selected
            // first, so the action function already finds the new state in the bar.
            if (!mInDropDownZone)
                mPathBar->SetDepressed(target);
            const PointF origin = ViewGlobalOrigin(*this);
            // A rectangle without extent at the atom's top left corner. It lives on this stack
            // frame, so action.mAnchor is valid only during the call.
            const RectT<float> anchor{origin.x, origin.y, origin.x, origin.y};
            UI_PathBarAction action;
            action.mDropDown = mInDropDownZone;
            action.mPathBar = mPathBar;
            action.mIndex = mIndex;
            action.mUserData = mUserData;
            action.mAnchor = mInDropDownZone ? &anchor : nullptr;
            // The function may rebuild the bar: this atom stays alive meanwhile.
            std::shared_ptr<UI_View> keep = shared_from_this();
            // Only the atom is kept alive here. The bar has to outlive the call, because mPathBar
            // is used right after it.
            const bool claimed = (*mActionFunc)(action);
            // Marks the atom as having its drop-down open, which keeps it lit until
            // PopupWindowClosing clears the mark.
            if (action.mDropDown && claimed)
                mPathBar->SetPopupUpAtom(target);
            // While the whole path is shown, choosing an atom closes it and uses up the press,
            // whether or not the function claimed it.
            if (popupShown || mPathBar->IsWholePathPopupShown()) {
                mPathBar->ClosePopup();
                return true;
            }
            if (claimed)
                return true;
        } else if (popupShown) {
            mPathBar->ClosePopup();
            return true;
        }
    }
    // An atom that is down does not act as a button. This includes one that SetDepressed has just
    // put down above for a press nobody claimed.
    if (GetValue() == 1)
        return false;
    // The button's own handling: a click is a press and a release inside.
    switch (mouse.GetAction()) {
    case ui::MouseEvent::kPress:
        m_pressedInside = true;
        return true;
    case ui::MouseEvent::kRelease: {
        const bool inside = r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
        // The press must have begun on this atom, so dragging in from elsewhere and letting go is
        // no click. The flag is cleared on any release, inside or not.
        const bool click = m_pressedInside && inside;
        m_pressedInside = false;
        if (click) {
            Click();
            // A spring-loaded atom comes back up after the click. SetDepressed switches this off
            // for the selected atom, which therefore stays down.
            if (m_springLoaded)
                SetValue(0);
        }
        return click;
    }
    default:
        return false;
    }
}

bool UI_PathAtomButton::UI_DoCursor(ui::UI_Node*, PointF, uint8_t)
{
    ui::UI_NodeManager::Get(true)->GetResourceManager().SetStandardCursor(kAtomCursor);
    return true;
}

bool UI_PathAtomButton::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    // Repeats of a held key, characters and releases are passed on as unhandled.
    if (key.GetAction() == ui::KeyboardEvent::kPress && !key.IsAutoRepeat()) {
        if (mPathBar)
            mPathBar->ClosePopup();
        return true;
    }
    return false;
}

void UI_PathAtomArrow::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    // A small arrow pointing along the path, grey while disabled.
    const ColorRGBA color = IsEnabled() ? kText : kDimmedText;
    // The centre of the 12 by 10 frame that AddPathAtom sets. Upright strokes at x 5, 6 and 7,
    // with lengths 6, 4 and 2, narrow to a tip on the right.
    const float cx = 6;
    const float cy = 5;
    for (float i = 0; i < 3; i += 1)
        drawbot.StrokeLine(cx - 1 + i, cy - 3 + i, cx - 1 + i, cy + 3 - i, color, 1);
}

void UI_PathEllipses::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    DrawLabel(drawbot, *this, GetText(), UI_GetLocalRectF(), kText);
}

bool UI_PathEllipses::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (IsSinglePress(mouse) && m_bar) {
        m_bar->OpenWholePathPopup();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The bar

UI_PathBar::UI_PathBar()
    : mLeftEllipsis(std::make_shared<UI_PathEllipses>(this)), mRightEllipsis(std::make_shared<UI_PathEllipses>(this)),
      mPlacard(std::make_shared<UI_PlacardView>(0, 0.0f, -1, kRowHeight)),
      mScrollView(std::make_shared<UI_ContentScrollView>())
{
    mScrollView->SetContent(mPlacard);
    AppendChild(mScrollView);
    AppendChild(mLeftEllipsis);
    AppendChild(mRightEllipsis);
    // The callback holds a bare pointer to the bar, so the destructor has to remove it.
    mScrollView->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage* m) { ScrollBarChanged(m); });
}

UI_PathBar::~UI_PathBar()
{
    // The scroll view is held by a shared pointer and may outlive the bar, so the callback goes
    // first.
    mScrollView->NotifyWhenChanged(nullptr);
    if (GetPopup())
        GetPopup()->HideWindow();
}

void UI_PathBar::SetThemeToHyperlink(bool on)
{
    mHyperlinkTheme = on;
    // Arrows are decided as atoms are added, so those already in the row stay there until the next
    // StartAdding.
    mShowArrows = false;
    mShowEllipses = false;
}

std::shared_ptr<UI_PathAtomButton> UI_PathBar::AddPathAtom(const nubraui::SupplierInterface* supplier,
                                                           const std::u16string& label, void* userData,
                                                           const std::string& iconName, bool hasDropDown, bool depressed)
{
    const uint64_t n = mItems.size();
    if (mShowArrows && !mItems.empty()) {
        auto* last = dynamic_cast<UI_PathAtomButton*>(mItems.back().get());
        // An atom with a drop-down shows its own triangle, so no arrow follows it.
        if (last && !last->HasDropDown()) {
            auto arrow = std::make_shared<UI_PathAtomArrow>();
            // At the row's middle less 6, in the placard's own coordinates.
            arrow->SetFrame({0, mPlacard->GetFrame().height / 2 - 6, kArrowWidth, 10});
            mPlacard->AddChildWithWidth(arrow, kArrowWidth);
            mItems.push_back(arrow);
        }
    }
    auto atom = std::make_shared<UI_PathAtomButton>(mActionFunc, this, n, label, iconName, userData, hasDropDown,
                                                    mDimLeading);
    atom->SetFontSize(GetFontSize());
    mItems.push_back(atom);
    SizeF size = atom->UI_GetRecommendedSize();
    const AtomIcon icon = IconOf(iconName, *this, supplier);
    if (icon.icon) {
        // The row item grows to fit the icon with one unit to spare above and below, and is
        // widened by the icon's full width.
        size.height = std::max(size.height, icon.size.height + 2);
        size.width += icon.size.width;
    }
    atom->SetFrame({0, 0, size.width, size.height});
    if (n == 0)
        mPlacard->AddGap(kFirstGap);
    // With arrows on, a drop-down atom gets a slot 12 wider, the same as kArrowWidth: a width of
    // 54 takes up 66.
    mPlacard->AddChildWithWidth(atom, size.width + (hasDropDown && mShowArrows ? 12.0f : 0.0f));
    if (depressed)
        SetDepressed(atom);
    // Only the content grows here. The scroll view's own frame waits for Layout, which
    // FinishAdding runs.
    mScrollView->SetContentRect({0, 0, mPlacard->GetRowWidth(), mPlacard->GetFrame().height});
    if (mHyperlinkTheme) {
        // In the hyperlink theme the marquee appears from the second item on, and the bar is
        // redrawn only when that changes.
        const bool marquee = mItems.size() > 1;
        if (marquee != mShowMarquee) {
            mShowMarquee = marquee;
            Redraw();
        }
    }
    return atom;
}

void UI_PathBar::StartAdding()
{
    // Each call needs a matching FinishAdding. While the depth is above zero, SetDepressed leaves
    // the dimming alone, so it is not worked out again for every atom added.
    ++mBatchDepth;
    mPlacard->DeleteChildren();
    mItems.clear();
    mDepressed.reset();
    mPlacard->SetRowWidth(0);
}

void UI_PathBar::FinishAdding()
{
    --mBatchDepth;
    if (!mItems.empty())
        if (auto* last = dynamic_cast<UI_PathAtomButton*>(mItems.back().get()))
            last->SetLast(true);
    // Set before Layout, which scrolls the depressed atom into view and compares the visible range
    // with this width.
    mScrollView->SetContentRect({0, 0, mPlacard->GetRowWidth(), mPlacard->GetFrame().height});
    Layout(UI_GetLocalRectF());
    ResetDownstreamDimming();
    Redraw();
}

// Moves the selection to the given atom; null clears it. The previous atom comes up before the new
// one goes down, so passing the same atom again leaves it down.
void UI_PathBar::SetDepressed(std::shared_ptr<UI_View> atom)
{
    if (auto* previous = dynamic_cast<UI_PathAtomButton*>(mDepressed.get())) {
        previous->SetValue(0);
        previous->SetSpringLoaded(true);
    }
    mDepressed = std::move(atom);
    if (auto* current = dynamic_cast<UI_PathAtomButton*>(mDepressed.get())) {
        current->SetValue(1);
        current->SetSpringLoaded(false);
    }
    if (mBatchDepth == 0)
        ResetDownstreamDimming();
    if (mDepressed) {
        // Scrolling may hide or reveal items at either end, so the ellipses are brought in line
        // straight after it.
        mScrollView->ScrollRectIntoView(mDepressed->GetFrame());
        SyncEllipsesVisibility();
    }
    Redraw();
}

void UI_PathBar::ResetDownstreamDimming()
{
    if (!mDimmingEnabled || mItems.empty())
        return;
    bool d = mDimLeading;
    for (const auto& item : mItems) {
        // The state flips before it is applied, so the depressed item belongs to the second group.
        // With mDimLeading false and B depressed in A, B, C, A stays normal while B and C are
        // dimmed; with true it is the other way round. Without a depressed item the whole row
        // follows mDimLeading.
        if (item == mDepressed)
            d = !d;
        if (auto* atom = dynamic_cast<UI_PathAtomButton*>(item.get())) {
            if (atom->IsDimmed() != d) {
                atom->SetDimmed(d);
                atom->Redraw();
            }
        } else {
            // Arrows have no dimmed flag; being disabled makes them draw grey.
            item->SetEnabled(!d);
        }
    }
}

void UI_PathBar::Layout(const RectF& rect)
{
    // UI_SizeChanged leads back into Layout, so the size is set only when it differs; otherwise
    // the two could call each other without end.
    if (rect.width != GetFrame().width || rect.height != GetFrame().height)
        UI_SetSize(rect.width, rect.height);
    RectF s = rect;
    if (mShowEllipses) {
        s.x += kEllipsisWidth;
        s.width -= 2 * kEllipsisWidth;
    }
    s.y += 2;
    s.height -= 4;
    // The view is no wider than the row, so a short path leaves the rest of the bar empty. A bar
    // narrower than two ellipses gives 0 here, and SyncEllipsesVisibility then hides both.
    s.width = std::max(0.0f, std::min(s.width, mPlacard->GetRowWidth()));
    s.height = std::max(0.0f, s.height);
    mScrollView->SetFrame(s);
    mScrollView->ScrollTo(mScrollView->GetScrollPosition());
    if (mDepressed) {
        mScrollView->ScrollRectIntoView(mDepressed->GetFrame());
        SyncEllipsesVisibility();
    }
    if (mShowEllipses) {
        mRightEllipsis->SetFrame({rect.x + rect.width - kEllipsisWidth, rect.y, kEllipsisWidth, s.height});
        mLeftEllipsis->SetFrame({rect.x, rect.y, kEllipsisWidth, s.height});
    }
    SyncEllipsesVisibility();
}

void UI_PathBar::SyncEllipsesVisibility()
{
    if (!mShowEllipses || mScrollView->GetFrame().width <= 0) {
        mLeftEllipsis->SetVisible(false);
        mRightEllipsis->SetVisible(false);
        return;
    }
    const auto [start, end] = mScrollView->GetHorizontalValue();
    // An ellipsis shows only where something is scrolled out of sight. With content 200 wide and
    // the range 40 to 140 visible, both appear; at 0 to 100 only the right one does.
    mLeftEllipsis->SetVisible(start > 0);
    mRightEllipsis->SetVisible(end < mScrollView->GetContentRect().width);
}

void UI_PathBar::ScrollBarChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    if (message && message->kind == nubraui::controls::kChangeEditing)
        SyncEllipsesVisibility();
}

void UI_PathBar::UI_SizeChanged()
{
    Layout(UI_GetLocalRectF());
}

void UI_PathBar::PopupWindowClosing()
{
    if (mPopupUpAtom) {
        mPopupUpAtom->Redraw();
        mPopupUpAtom.reset();
    }
}

bool UI_PathBar::IsPopupUp(const UI_ControlView* atom) const
{
    // Without the null test, a null atom would match an empty mPopupUpAtom.
    return atom && atom == mPopupUpAtom.get();
}

std::u16string UI_PathBar::GetAtomToolTip(unsigned long, bool) const
{
    if (mShowPlaceholderToolTips)
        return u"tool tips are provided by UI_PathBar client - override virtual GetAtomToolTip()";
    return {};
}

SizeF UI_PathBar::UI_GetRecommendedSize(nubraui::drawbot::Drawbot*) const
{
    // A throwaway atom that serves only for measuring. It has no bar and no owning shared pointer,
    // so it must not be sent mouse events.
    UI_PathAtomButton measuring(mActionFunc, nullptr, 0, u"M", std::string(), nullptr, false, true);
    measuring.SetFontSize(GetFontSize());
    measuring.SetLast(true);
    const SizeF size = measuring.UI_GetRecommendedSize();
    // The 4 extra units are the ones Layout takes off again, 2 above and 2 below: font size 12
    // gives 22 + 4 = 26.
    return {size.width, size.height + 4};
}

void UI_PathBar::DrawMarqueeRect(nubraui::drawbot::Drawbot* drawbot) const
{
    if (!drawbot)
        return;
    const RectF r = UI_GetLocalRectF();
    const RectT<float> marquee = Edges({r.x + 1, r.y + 1, r.width - 2, r.height - 2});
    drawbot->FillRoundRect(marquee, 6, kMarqueeColor);
    drawbot->StrokeRoundRect(marquee, 6, kMarqueeColor, 2);
}

void UI_PathBar::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF r = UI_GetLocalRectF();
    const ColorRGBA background = ui::GetColor(kBarBackground);
    if (background.alpha > 0)
        drawbot.FillRect(Edges(r), background);
    if (mShowMarquee)
        DrawMarqueeRect(&drawbot);
    if (mShowBottomEdge) {
        drawbot.StrokeLine(r.x - 1, r.y + r.height - 1, r.x + r.width + 1, r.y + r.height - 1, kEdgeDark, 1);
        drawbot.StrokeLine(r.x - 1, r.y + r.height, r.x + r.width + 1, r.y + r.height, kEdgeLight, 1);
    }
    DrawChildren(drawbot);
}

bool UI_PathBar::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    return DispatchMouseToChild(mouse);
}

bool UI_PathBar::UI_DoCursor(ui::UI_Node*, PointF point, uint8_t)
{
    // Over an atom: the atom's cursor.
    const RectF s = mScrollView->GetFrame();
    const PointF scroll = mScrollView->GetScrollPosition();
    // Turns a point in the bar into one in the placard: with the view at x 10 and scrolled by 40,
    // x 25 becomes 55.
    const PointF inPlacard{point.x - s.x + scroll.x, point.y - s.y + scroll.y};
    if (point.x >= s.x && point.x < s.x + s.width)
        if (UI_View* child = mPlacard->ChildAt(inPlacard))
            if (auto* atom = dynamic_cast<UI_PathAtomButton*>(child))
                return atom->UI_DoCursor(atom, inPlacard, 0);
    return false;
}

PointF UI_PathBar::GlobalOrigin() const
{
    return ViewGlobalOrigin(*this);
}

bool UI_PathBar::IsWholePathPopupShown() const
{
    return GetPopup() && GetPopup()->IsWindowShown();
}

void UI_PathBar::OpenWholePathPopup()
{
    if (IsWholePathPopupShown())
        return;
    OpenPopup(std::make_shared<UI_WholePathPopup>(nullptr, this));
}

// ---------------------------------------------------------------------------
// The whole-path popup

std::vector<std::vector<size_t>> UI_WholePathPopup::WrapItems(const std::vector<float>& widths, float barWidth)
{
    // Fills rows from left to right. Widths 50, 60, 40 and 200 in a bar of 120 give the rows {0,
    // 1}, {2} and {3}. No widths give no rows.
    std::vector<std::vector<size_t>> rows;
    bool open = false;
    float rowWidth = 0;
    for (size_t i = 0; i < widths.size();) {
        const float w = widths[i];
        if (!open) {
            rows.emplace_back();
            rowWidth = 0;
            open = true;
        }
        // The comparison is strict, so an item that would fill the row exactly moves on: 60 and 60
        // in 120 make two rows.
        if (barWidth > rowWidth + w) {
            rows.back().push_back(i);
            rowWidth += w;
            ++i;
        } else if (!rows.back().empty()) {
            open = false;   // the same item starts the next row
        } else {
            // An item too wide for any row gets one to itself. This also keeps the loop going: an
            // item sent to a new row is sure to be placed there.
            rows.back().push_back(i);
            open = false;
            ++i;
        }
    }
    return rows;
}

UI_WholePathPopup::UI_WholePathPopup(const nubraui::SupplierInterface*, UI_PathBar* bar)
    : UI_PopupWindow(bar), mPathBar(bar), m_container(std::make_shared<UI_PlacardContainer>()),
      m_scroll(std::make_shared<UI_ContentScrollView>())
{
    SetNodeID("UI_WholePathPopup");
    // Without a bar the window stays empty and gets no position.
    if (!bar)
        return;
    const RectF barRect = bar->UI_GetLocalRectF();
    RectF R{barRect.x, barRect.y, barRect.width, 0};

    // The placard's atoms and separators, in order.
    std::vector<std::shared_ptr<UI_View>> items;
    std::vector<float> widths;
    // Other kinds of children are skipped, so the indexes from WrapItems refer to items and
    // widths, not to the placard's children.
    for (const UI_ViewP& child : bar->GetPlacard()->GetChildren())
        if (dynamic_cast<UI_PathAtomButton*>(child.get()) || dynamic_cast<UI_PathAtomArrow*>(child.get())) {
            items.push_back(child);
            widths.push_back(child->GetFrame().width);
        }
    const auto rows = WrapItems(widths, R.width);
    for (const auto& rowItems : rows) {
        auto row = std::make_shared<UI_PlacardView>(0, 0.0f, kBarBackground, UI_PathBar::kRowHeight);
        // R starts with no height and grows by one row per turn, ending as the size of the whole
        // content.
        R.height += UI_PathBar::kRowHeight;
        for (size_t index : rowItems) {
            const auto& source = items[index];
            std::shared_ptr<UI_View> copy;
            if (auto atom = std::dynamic_pointer_cast<UI_PathAtomButton>(source)) {
                // The original stays a child of the placard, so each row gets a new view. Its
                // height is held to the row's, so that a tall icon does not make it reach into the
                // next row.
                auto made = std::make_shared<UI_PathAtomButton>(atom);
                made->SetFrame({0, 0, widths[index], std::min(source->GetFrame().height, UI_PathBar::kRowHeight)});
                copy = made;
            } else {
                auto arrow = std::make_shared<UI_PathAtomArrow>();
                // Carries over the grey look that the dimming gave the original arrow.
                arrow->SetEnabled(source->IsEnabled());
                arrow->SetFrame(source->GetFrame());
                copy = arrow;
            }
            row->AddChildWithWidth(copy, widths[index]);
        }
        // Row n lies at R.y + 18 n, keeping its own x and width.
        RectF frame = row->GetFrame();
        frame.y = R.y + R.height - UI_PathBar::kRowHeight;
        row->SetFrame(frame);
        m_container->AppendChild(row);
    }
    m_container->SetFrame(R);
    m_scroll->SetFrame(R);
    m_scroll->SetContentRect(R);
    m_scroll->SetContent(m_container);
    AppendChild(m_scroll);
    SetFrame({0, 0, R.width, R.height});

    // Over the bar, from its top left corner down, as wide as the bar.
    const PointF origin = bar->GlobalOrigin();
    RectF global{std::round(origin.x), std::round(origin.y), std::trunc(R.width), std::trunc(R.height)};
    {
        const RectF monitor = nubraui::controls::GetMonitorRect({origin.x, origin.y, 0, 0});
        // A monitor without height leaves the popup where it is.
        if (monitor.height > 0 && monitor.y + monitor.height < global.y + R.height) {
            if (monitor.height < R.height) {
                // Cut to the monitor: the rows scroll inside it.
                global.y = monitor.y;
                global.height = monitor.height;
                SetFrame({0, 0, R.width, monitor.height});
                m_scroll->SetFrame({0, 0, R.width, monitor.height});
                // The content keeps its full height while the view shrinks, and that difference is
                // what can be scrolled.
                m_scroll->SetContentRect({0, 0, R.width, R.height});
            } else {
                // Moved up just enough to end at the monitor's bottom: on a monitor from 0 to
                // 1080, a popup 36 high at 1070 goes to 1044.
                global.y = monitor.y + monitor.height - R.height;
            }
        }
    }
    UI_SetGlobalStructureRect(global);
}

bool UI_WholePathPopup::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    if (IsKeyDown(key)) {
        // Goes through the bar and not HideWindow, so that the focus returns to where it was
        // before the popup opened.
        if (mPathBar)
            mPathBar->ClosePopup();
        return true;
    }
    return false;
}

} // namespace nubraui_kesto::controls
