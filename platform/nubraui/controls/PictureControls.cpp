/*
 * Draws picture buttons, static images and picture popups, and turns mouse and key input into
 * clicks and menus. A draw asks the control's supply for an image through SupplyPicture and hands
 * the answer to DrawPicture, which draws nothing when there is none. For the button, mouse and
 * Space both end in Click, which settles the value before reporting it. For the popup, a press
 * goes through DoPopupMenu to one presenter shared by all popups, and a list of flags kept in step
 * with the item indexes marks the custom icons.
 */
#include "nubraui/controls/PictureControls.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nubraui::controls {

namespace {

// Turns origin and size into edges: x 10 with width 20 becomes 10 and 30.
drawbot::RectT<float> PictureEdges(const RectF& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

RectF PictureLocal(const UI_View& view)
{
    const RectF frame = view.GetFrame();
    return {0, 0, frame.width, frame.height};
}

// Expects a point relative to the view's own corner. The right and bottom edges are outside: at
// width 24, x 23.9 is in and 24 is out.
bool PictureInside(const UI_View& view, ui::PointF p)
{
    const RectF frame = view.GetFrame();
    return p.x >= 0 && p.y >= 0 && p.x < frame.width && p.y < frame.height;
}

} // namespace

UI_PictureP SupplyPicture(const ImageSupplyFunction& supply, UI_View& control)
{
    if (!supply)
        return nullptr;
    // The message lives on the stack, so the supply must answer before it returns and must not
    // keep the pointer. The returned shared pointer keeps the picture alive after that.
    UI_PictureSupplyMessage message(&control, control.GetStateFlags(), control.GetViewScaleFactor());
    supply(&message);
    return message.GetImage();
}

// At view scale 2 and picture scale 0.5 the image is drawn at 4 pixels per point, so 64 pixels
// cover 16 points instead of 32. A picture scale of zero or less counts as 1.
void DrawPicture(drawbot::Drawbot& drawbot, const UI_PictureP& picture, const UI_View& control, const RectF& rect,
                 float pictureScale)
{
    if (!picture || !picture->bytes || picture->bytes->empty())
        return;
    const float alpha = control.IsEnabled() ? 1.0f : 0.5f;
    // The picture's pixels per point grow as the picture shrinks.
    const double scale = control.GetViewScaleFactor() / (pictureScale > 0 ? pictureScale : 1.0f);
    drawbot.DrawEncodedImage(picture->bytes->data(), picture->bytes->size(), scale, PictureEdges(rect), alpha);
}

// ----- UI_PictureButton

UI_PictureButton::UI_PictureButton()
{
    SetFrame({0, 0, 24, 24});
}

void UI_PictureButton::SetDown(bool down)
{
    SetValue(down ? 1 : 0);
    Redraw();
}

bool UI_PictureButton::HandleControlActivateViaKeyboard(const ui::KeyboardEvent& key)
{
    if (key.GetAction() != ui::KeyboardEvent::kPress || key.GetKeyCode() != ui::kKeySpace || !IsEnabled())
        return false;
    Click();
    return true;
}

void UI_PictureButton::Click()
{
    if (!IsEnabled())
        return;
    // Toggling comes before the report, so whoever receives it reads the new down state.
    if (!m_springLoaded)
        SetDown(!IsDown());
    SendValueChanged();
}

void UI_PictureButton::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF rect = PictureLocal(*this);
    // The shade goes under the picture, and down or pressed wins over mouse-over.
    if (IsDown() || m_pressed)
        drawbot.FillRect(PictureEdges(rect), {0, 0, 0, 0.18f});
    else if ((GetStateFlags() & kStateMouseOver) != 0)
        drawbot.FillRect(PictureEdges(rect), {0, 0, 0, 0.08f});
    DrawPicture(drawbot, GetCurrentPicture(), *this, rect, m_pictureScale);
    if (m_borderAlways)
        drawbot.StrokeRect({0.5f, 0.5f, rect.width - 0.5f, rect.height - 0.5f}, ui::GetColor(ui::kPopupFrameColor), 1);
}

bool UI_PictureButton::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (!IsEnabled())
        return false;
    switch (mouse.GetAction()) {
    case ui::MouseEvent::kPress:
        m_pressed = true;
        if (m_focusOnClick && UI_WantsKeyboardFocus())
            UI_GainKeyboardFocus(2);
        Redraw();
        return true;
    case ui::MouseEvent::kRelease: {
        // The pressed state is cleared before Click, so code run by the report finds the button
        // released. A release outside the button is still consumed after a press, but does not
        // click.
        const bool was = m_pressed;
        m_pressed = false;
        Redraw();
        if (was && PictureInside(*this, mouse.GetPosition()))
            Click();
        return was;
    }
    case ui::MouseEvent::kMove: {
        const bool over = PictureInside(*this, mouse.GetPosition());
        // Redraws just when the pointer crosses the edge, not on each move.
        if (over != ((GetStateFlags() & kStateMouseOver) != 0)) {
            SetMouseOver(over);
            Redraw();
        }
        return false;
    }
    default:
        return false;
    }
}

bool UI_PictureButton::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    return HandleControlActivateViaKeyboard(key);
}

// ----- UI_StaticImage

void UI_StaticImage::UI_Draw(drawbot::Drawbot& drawbot)
{
    DrawPicture(drawbot, GetCurrentPicture(), *this, PictureLocal(*this));
}

// ----- UI_PicturePopup

namespace {

PicturePopupMenuPresenter& MenuPresenter()
{
    // Created on first use, so a presenter can be installed even during static initialization.
    static PicturePopupMenuPresenter presenter;
    return presenter;
}

} // namespace

void UI_PicturePopup::SetMenuPresenter(PicturePopupMenuPresenter presenter)
{
    MenuPresenter() = std::move(presenter);
}

void UI_PicturePopup::DoPopupMenu(int options)
{
    if (IsPopupShowing())
        return;
    // The base call comes first so that the popup counts as showing while the presenter runs, and
    // a nested call stops at the check above.
    UI_Popup::DoPopupMenu(options);
    if (!MenuPresenter())
        return;
    MenuPresenter()(*this);
    PopupWindowClosing(false);
    Redraw();
}

UI_PictureP UI_PicturePopup::GetItemPicture(size_t index, double scaleFactor)
{
    if (!m_itemSupply || !HasCustomIcon(index))
        return nullptr;
    // Built here rather than through SupplyPicture because the scale is the menu's, not the
    // view's, and the bound sources must go along.
    UI_PictureSupplyMessage message(this, GetStateFlags(), scaleFactor);
    message.SetSources(m_resources, m_supplier);
    m_itemSupply(&message, static_cast<int>(index));
    return message.GetImage();
}

void UI_PicturePopup::AddItemWithCustomIcon(std::u16string item)
{
    // Plain items leave no flag, so the list may be shorter than the items. It is padded before
    // the item is added: with three plain items it grows to three false flags, and the new true
    // lands at index 3.
    m_customIcons.resize(GetItems().size(), false);
    AddItem(std::move(item));
    m_customIcons.push_back(true);
}

void UI_PicturePopup::RemoveItemAt(size_t index)
{
    // Erasing shifts the later flags down with their items. An index past the end belongs to a
    // plain item and has no flag to remove.
    if (index < m_customIcons.size())
        m_customIcons.erase(m_customIcons.begin() + static_cast<std::ptrdiff_t>(index));
    UI_Popup::RemoveItemAt(index);
}

void UI_PicturePopup::RemoveAllItems()
{
    m_customIcons.clear();
    UI_Popup::RemoveAllItems();
}

void UI_PicturePopup::BindResourceManager(ui::ResourceManager* resources, drawbot::DrawSupplier* supplier)
{
    // Both pointers are borrowed: the popup passes them on and never deletes them.
    m_resources = resources;
    m_supplier = supplier;
}

void UI_PicturePopup::SetIconMenuParameter(int parameter, int value)
{
    if (parameter == kIconColumnWidth || parameter == kIconItemHeight)
        m_iconMenu[parameter] = std::max(0, value);
}

int UI_PicturePopup::GetIconMenuParameter(int parameter) const
{
    return parameter == kIconColumnWidth || parameter == kIconItemHeight ? m_iconMenu[parameter] : 0;
}

void UI_PicturePopup::UI_UserChose(size_t index)
{
    // The value is the chosen item's index, so equality means the item already shown.
    if (!m_alwaysNotify && static_cast<double>(index) == GetValue())
        return;
    UI_Popup::UI_UserChose(index);
}

void UI_PicturePopup::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF rect = PictureLocal(*this);
    const float arrowWidth = m_arrow ? 8.0f : 0.0f;
    // The picture gets what the arrow leaves: width 30 gives a face of 22, with the divider
    // centred at 21.5. Clamping keeps a very narrow popup from a negative width.
    const RectF face{rect.x, rect.y, std::max(0.0f, rect.width - arrowWidth), rect.height};
    DrawPicture(drawbot, GetCurrentPicture(), *this, face);
    const drawbot::ColorRGBA frame = ui::GetColor(ui::kPopupFrameColor);
    if (m_divider && m_arrow)
        drawbot.StrokeLine(face.width - 0.5f, 2, face.width - 0.5f, rect.height - 2, frame, 1);
    if (m_border)
        drawbot.StrokeRect({0.5f, 0.5f, rect.width - 0.5f, rect.height - 0.5f}, frame, 1);
    if (!m_arrow)
        return;
    // The arrow: a small downward triangle at the right.
    const float ax = rect.width - 6;
    const float ay = rect.height / 2 - 1;
    const drawbot::ColorRGBA ink = ui::GetColor(ui::kListText);
    // Each row is one point shorter than the one above: widths 5, 4 and 3.
    for (int i = 0; i < 3; ++i)
        drawbot.StrokeLine(ax - 2.5f + static_cast<float>(i) * 0.5f, ay + static_cast<float>(i),
                           ax + 2.5f - static_cast<float>(i) * 0.5f, ay + static_cast<float>(i), ink, 1);
}

bool UI_PicturePopup::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (!IsEnabled() || mouse.GetAction() != ui::MouseEvent::kPress)
        return false;
    DoPopupMenu(0);
    return true;
}

} // namespace nubraui::controls

namespace nubraui::utils {

void DrawOutline(drawbot::Drawbot& drawbot, const controls::RectF& rect, const drawbot::ColorRGBA& color, float inset,
                 float width, unsigned edges)
{
    // The pen runs half its width inside the (inset) rectangle.
    const float h = width / 2;
    const float l = rect.x + inset + h;
    const float t = rect.y + inset + h;
    const float r = rect.x + rect.width - inset - h;
    const float b = rect.y + rect.height - inset - h;
    if ((edges & kEdgeLeft) != 0)
        drawbot.StrokeLine(l, t, l, b, color, width);
    if ((edges & kEdgeTop) != 0)
        drawbot.StrokeLine(l, t, r, t, color, width);
    if ((edges & kEdgeRight) != 0)
        drawbot.StrokeLine(r, t, r, b, color, width);
    if ((edges & kEdgeBottom) != 0)
        drawbot.StrokeLine(l, b, r, b, color, width);
}

} // namespace nubraui::utils
