/*
 * Draws colour swatch buttons, opens one popup shared by every button, and holds the hooks through
 * which a host supplies windows, monitor sizes and screen access. A press on a button refills the
 * popup's grid, binds the popup to that button, places it on the monitor and gives it the button's
 * colour. Grid, hex field and alpha field then feed a preview held as the popup's current colour.
 * A commit calls the bound function, and the button reads the current colour back from the shared
 * popup. Binding and the initial colour must therefore be set before the popup is shown.
 */
#include "nubraui/controls/ColorSwatch.h"

#include "nubraui/controls/PictureControls.h"
#include "nubraui/controls/ScreenAccess.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Locale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nubraui::controls {

using drawbot::ColorRGBA;

namespace {

// The source sits in a function-local static, built on first use, so it can be installed even
// while other static objects are still being initialised.
MonitorRectSource& TheMonitorSource()
{
    static MonitorRectSource source;
    return source;
}

// Returns a reference to the pointer so that SetPresenter can replace it. The presenter is not
// owned here: whoever installs one must keep it alive until it is replaced.
OS_PopupWindow::Presenter*& ThePopupPresenter()
{
    static OS_PopupWindow::Presenter* presenter = nullptr;
    return presenter;
}

// Exact float comparison: it recognises a colour that was copied through unchanged, not one that
// merely looks the same.
bool SameColor(const ColorRGBA& a, const ColorRGBA& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Turns origin and size into edges: x 10, y 20, width 30, height 40 becomes left 10, top 20, right
// 40, bottom 60.
drawbot::RectT<float> Edges(const RectF& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

void SetMonitorRectSource(MonitorRectSource source)
{
    TheMonitorSource() = std::move(source);
}

// Without an installed source, a fixed 1400 by 900 area at the origin stands in, so popup
// placement still has bounds to work with.
RectF GetMonitorRect(const RectF& rect)
{
    if (TheMonitorSource())
        return TheMonitorSource()(rect);
    return {0, 0, 1400, 900};
}

// Walks from the view up through its parents, adding frame origins, until a view with a peer or
// the root is reached. The size is the view's own; only the position is converted.
RectF GetGlobalRect(const UI_View& view)
{
    PointF offset{0, 0};
    for (const UI_View* v = &view; v; v = v->GetParentView()) {
        if (const ui::SubViewPeer* peer = v->UI_GetPeer()) {
            // The peer maps global zero into its own coordinates, so the negated answer is its
            // place on screen: a peer at (100, 50) answers (-100, -50). That already covers this
            // view's frame and everything above it, hence the break before the frame is added.
            const PointF origin = peer->PeerGlobalToLocal({0, 0});
            offset.x -= origin.x;
            offset.y -= origin.y;
            break;
        }
        offset.x += v->GetFrame().x;
        offset.y += v->GetFrame().y;
        PointF host;
        // Only the root asks for the host's origin; asking further down would add it more than
        // once.
        if (!v->GetParentView() && v->UI_GetHostOriginOnScreen(host)) {
            offset.x += host.x;
            offset.y += host.y;
        }
    }
    const RectF frame = view.GetFrame();
    return {offset.x, offset.y, frame.width, frame.height};
}

// ----- OS_PopupWindow

OS_PopupWindow::Presenter* OS_PopupWindow::SetPresenter(Presenter* presenter)
{
    Presenter* old = ThePopupPresenter();
    ThePopupPresenter() = presenter;
    return old;
}

// Sent whether or not the window was ever shown. Parts belonging to a derived class are already
// destroyed at this point, so the presenter must not use them.
OS_PopupWindow::~OS_PopupWindow()
{
    if (ThePopupPresenter())
        ThePopupPresenter()->Destroyed(*this);
}

// The screen position lives only in m_global. The frame stays at the origin, so the contents are
// laid out from (0, 0) wherever the window is. A hidden window just stores the rectangle, and the
// presenter is not told of the move.
void OS_PopupWindow::UI_SetGlobalStructureRect(const RectF& rect)
{
    m_global = rect;
    SetFrame({0, 0, rect.width, rect.height});
    if (m_shown && ThePopupPresenter())
        ThePopupPresenter()->Moved(*this);
}

void OS_PopupWindow::ClearOwner()
{
    if (ThePopupPresenter())
        ThePopupPresenter()->OwnerCleared(*this);
}

void OS_PopupWindow::Activate()
{
    if (m_shown && ThePopupPresenter())
        ThePopupPresenter()->Activate(*this);
}

// Unlike a move or an activation, a new opacity is passed on even while the window is hidden.
void OS_PopupWindow::SetWindowOpacity(float opacity)
{
    m_opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (ThePopupPresenter())
        ThePopupPresenter()->OpacityChanged(*this);
}

void OS_PopupWindow::ContentsWillChange()
{
    if (ThePopupPresenter())
        ThePopupPresenter()->ContentsWillChange(*this);
}

void OS_PopupWindow::ContentsChanged()
{
    if (ThePopupPresenter())
        ThePopupPresenter()->ContentsChanged(*this);
}

void OS_PopupWindow::Show()
{
    // The flag is set before the presenter is called, so a move or activation made from within its
    // Show already gets through.
    m_shown = true;
    SetVisible(true);
    if (ThePopupPresenter())
        ThePopupPresenter()->Show(*this);
}

void OS_PopupWindow::Hide()
{
    if (!m_shown)
        return;
    // Cleared before the presenter is told, so a Hide called from inside that notification returns
    // at once. The view's own visible flag is left as it was.
    m_shown = false;
    if (ThePopupPresenter())
        ThePopupPresenter()->Hide(*this);
}

void OS_PopupWindow::UI_Show(bool show)
{
    if (show)
        Show();
    else
        Hide();
}

// ----- OS_ViewContainer

bool OS_ViewContainer::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event)
{
    UI_View* holder = GetParentView();
    if (!holder)
        return false;
    const RectF frame = GetFrame();
    const ui::MouseEvent moved(event.GetAction(), event.GetButton(), event.GetClickCount(),
                               {event.GetPosition().x + frame.x, event.GetPosition().y + frame.y},
                               event.GetModifiers(), event.GetPlatformEvent());
    // The parent is also given as the node, since a handler may compare the node with itself, as
    // ColorSwatchPopup does.
    return holder->UI_DoMouseEvent(holder, moved);
}

// ----- UI_ColorSwatchButton

UI_ColorSwatchButton::UI_ColorSwatchButton(unsigned flags) : mFlags(flags)
{
    SetNodeID("UI_ColorSwatchButton");
}

// Sets the colour without notifying anyone; HandleColorChanged sends the message itself. Clamping
// here keeps mColor within 0 to 1 for drawing and for the popup's alpha field.
void UI_ColorSwatchButton::SetColor(const ColorRGBA& color)
{
    mValueUnknown = false;
    mColor = {Clamp01(color.red), Clamp01(color.green), Clamp01(color.blue), Clamp01(color.alpha)};
    Redraw();
}

void UI_ColorSwatchButton::SetValueUnknown()
{
    mValueUnknown = true;
    Redraw();
}

// No colour takes precedence over unknown, and unknown over the stored colour. They appear as a
// red diagonal on white, three grey dashes on white, and a plain fill.
void UI_ColorSwatchButton::DrawSwatch(drawbot::Drawbot* drawbot, const drawbot::RectT<float>& rect) const
{
    if (!drawbot)
        return;
    const ColorRGBA white{1, 1, 1, 1};
    if (mNoColor) {
        drawbot->FillRect(rect, white);
        drawbot->StrokeLine(rect.left, rect.bottom, rect.right, rect.top, {1, 0, 0, 1}, 1);
    } else if (mValueUnknown) {
        drawbot->FillRect(rect, white);
        const float y = (rect.top + rect.bottom) / 2;
        // Each dash is 4 wide, so the three cover 5 to 9, 11 to 15 and 17 to 21 from the left
        // edge.
        for (float x : {5.0f, 11.0f, 17.0f})
            drawbot->StrokeLine(rect.left + x, y, rect.left + x + 4, y, {0.5f, 0.5f, 0.5f, 1}, 2);
    } else {
        drawbot->FillRect(rect, mColor);
    }
}

void UI_ColorSwatchButton::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF r = GetSwatchRect();
    const unsigned state = GetStateFlags();
    drawbot.SaveState();
    drawbot.ClipToRect(Edges(r));
    // The half-pixel inset puts the one-pixel frame on pixel centres, inside the clip.
    const RectF s{r.x + 0.5f, r.y + 0.5f, r.width - 1, r.height - 1};
    if (mColor.alpha < 1) {
        // A grid under a colour that lets it through.
        float step = std::min(s.width / 3, s.height / 3);
        // A very flat or narrow swatch gives a step near zero or below, with which the loops below
        // would not advance. For a 40 by 19 swatch the inset size is 39 by 18 and the step is 6.
        if (step <= 1)
            step = 3;
        const ColorRGBA grey{0.75f, 0.75f, 0.75f, 1};
        for (float x = s.x + step / 2 + 1; x < s.x + s.width; x += step)
            drawbot.StrokeLine(x, s.y, x, s.y + s.height, grey, 1);
        for (float y = s.y + step / 2 + 1; y < s.y + s.height; y += step)
            drawbot.StrokeLine(s.x, y, s.x + s.width, y, grey, 1);
    }
    // Drawn after the grid so that a translucent fill lets the lines show through; the frame and
    // the disabled veil go on top.
    DrawSwatch(&drawbot, Edges(s));
    drawbot.StrokeRect(Edges(s), ui::GetColor((state & kStateFocused) ? ui::kFocusedSwatchFrame : ui::kSwatchFrame), 1);
    if (state & kStateDisabled) {
        ColorRGBA veil = ui::GetColor(ui::kDisabledVeil);
        veil.alpha = 0.5f;
        drawbot.FillRect(Edges(s), veil);
    }
    drawbot.RestoreState();
}

// Only a press of button 1 on an enabled button that is not display-only opens the popup; anything
// else is left unhandled. The popup is shared, so everything left from the previous button is
// replaced before Show.
bool UI_ColorSwatchButton::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event)
{
    if (!IsEnabled() || (mFlags & kDisplayOnly) || event.GetAction() != ui::MouseEvent::kPress || !event.IsButton(1))
        return false;
    if (mFocusOnClick)
        UI_GainKeyboardFocus(2);
    const ColorRGBA c = mColor;
    ColorSwatchPopup& popup = ColorSwatchPopup::Shared();
    ColorPickerSwatchView& grid = popup.GetSwatchView();
    // The list is emptied first so that colours from an earlier opening, or the constructor's
    // default set, do not mix with the new ones. With no callback installed it stays empty.
    grid.Colors().clear();
    if (const auto& list = ColorPickerSwatchView::GetSwatchListCallback(); list && *list)
        (*list)(grid.Colors());
    grid.SetCustomCount(mCustomSwatchCount);
    // The button must be owned by a shared_ptr: otherwise the lock gives null and the popup has
    // nobody to report to.
    popup.Bind(std::dynamic_pointer_cast<UI_ColorSwatchButton>(weak_from_this().lock()));

    const RectF v = grid.GetFrame();
    const float pitchX = grid.mCellWidth + grid.mSpacingX, pitchY = grid.mCellHeight + grid.mSpacingY;
    const int columns = std::max(1, static_cast<int>(303 / pitchX));
    const auto rowsOf = [columns](size_t n) { return std::ceil(static_cast<double>(n) / columns); };
    // Colours and custom cells are rounded up to whole rows separately because Walk starts the
    // custom cells on a new row. With a pitch of 14, for example, 303 / 14 gives 21 columns, and
    // 252 colours need 12 rows, or 168 pixels.
    const int gridHeight = static_cast<int>(rowsOf(grid.Colors().size()) * pitchY) +
                           static_cast<int>(rowsOf(static_cast<size_t>(std::max(0, grid.GetCustomCount()))) * pitchY);
    grid.SetFrame({v.x, v.y, v.width, static_cast<float>(gridHeight)});

    const RectF b = GetGlobalRect(*this);
    const auto bx = static_cast<int>(std::lround(b.x)), by = static_cast<int>(std::lround(b.y));
    const auto bh = static_cast<int>(std::lround(b.height));
    int popupHeight = static_cast<int>(static_cast<float>(gridHeight) + v.y + 4);
    int y = by + bh;
    const RectF monitor = GetMonitorRect(b);
    const int monitorBottom = static_cast<int>(monitor.y + monitor.height);
    // The popup goes below the button if it fits, else above, else below but shortened. With the
    // monitor ending at 900, a button at y 800 of height 20 and a popup of 200 would end at 1020,
    // so it opens at y 600. A button at y 150 with a popup of 800 has no room above either, so the
    // height becomes 730.
    if (monitorBottom < by + bh + popupHeight) {
        if (by - popupHeight > 0)
            y = by - popupHeight;
        else
            popupHeight = monitorBottom - (by + bh);
    }
    popup.UI_SetGlobalStructureRect(
        {static_cast<float>(bx), static_cast<float>(y), 303, static_cast<float>(popupHeight)});
    popup.SetFlags(mFlags);
    // The resize above may have laid the controls out with the previous button's flags, so the
    // layout is repeated once the flags are set.
    popup.PositionControls(popup.UI_GetLocalRectF());
    popup.SetInitialColor(c);
    popup.Show();
    UI_GainKeyboardFocus(2);
    return true;
}

// Reached through the function installed by Bind. An unchanged colour stops here, so a repeated
// report for the same choice sends only one message.
void UI_ColorSwatchButton::HandleColorChanged()
{
    const ColorRGBA c = ColorSwatchPopup::Shared().GetCurrentColor();
    if (SameColor(c, mColor))
        return;
    SetColor(c);
    SendChangedMessage();
}

// ----- the default swatch set

namespace {

// Builds 12 rows of 21 RGB triples, 756 bytes. Columns 0 and 2 stay black, column 1 holds six
// greys and then six pure colours, and the other 18 columns hold each combination of six levels
// per component once.
constexpr std::array<uint8_t, 756> MakeDefaultSwatchSet()
{
    std::array<uint8_t, 756> bytes{};
    constexpr uint8_t kGreys[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
    constexpr uint8_t kPrimaries[6][3] = {{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF},
                                          {0xFF, 0xFF, 0}, {0, 0xFF, 0xFF}, {0xFF, 0, 0xFF}};
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 21; ++column) {
            uint8_t r = 0, g = 0, b = 0;
            if (column == 1) {
                if (row < 6)
                    r = g = b = kGreys[row];
                else {
                    r = kPrimaries[row - 6][0];
                    g = kPrimaries[row - 6][1];
                    b = kPrimaries[row - 6][2];
                }
            } else if (column >= 3) {
                const int k = column - 3;
                // Each block of six columns is one red level, and the lower six rows add three
                // levels. Row 7, column 10 gives k = 7: red 0x33 * (1 + 3) = 0xCC, green 0x33 * 1
                // = 0x33, blue 0x33 * 1 = 0x33.
                r = static_cast<uint8_t>(0x33 * (k / 6 + (row >= 6 ? 3 : 0)));
                g = static_cast<uint8_t>(0x33 * (k % 6));
                b = static_cast<uint8_t>(0x33 * (row % 6));
            }
            const int at = (row * 21 + column) * 3;
            bytes[static_cast<size_t>(at)] = r;
            bytes[static_cast<size_t>(at + 1)] = g;
            bytes[static_cast<size_t>(at + 2)] = b;
        }
    return bytes;
}

} // namespace

// The initialiser is a constant expression, so the table is complete before any static constructor
// runs.
const std::array<uint8_t, 756> defaultSwatchSet = MakeDefaultSwatchSet();

// ----- ColorPickerSwatchView

ColorPickerSwatchView::ColorPickerSwatchView()
{
    m_wantsFocus = false;
    // Starts with the 252 default colours, opaque; the factor is 1/255.
    for (size_t i = 0; i < defaultSwatchSet.size(); i += 3)
        mColors.push_back({defaultSwatchSet[i] * 0.003921569f, defaultSwatchSet[i + 1] * 0.003921569f,
                           defaultSwatchSet[i + 2] * 0.003921569f, 1.0f});
}

// The callback is static and so shared by all grids. The button checks both the holder and the
// function inside it before calling.
void ColorPickerSwatchView::InstallSwatchListCallback(SwatchListCallback callback)
{
    sSwatchListCallback = std::move(callback);
}

void ColorPickerSwatchView::InstallCustomDrawCallback(CustomDrawCallback callback)
{
    sCustomDrawCallback = std::move(callback);
}

// The single source of the cell layout, used for drawing and for hit testing so that the two
// cannot drift apart. Colours come first, then custom cells with indices continuing after them; a
// visitor stops the walk by answering false.
void ColorPickerSwatchView::Walk(const std::function<bool(int, const RectF&)>& visit) const
{
    const RectF r = UI_GetLocalRectF();
    RectF cell{r.x + mSpacingX, r.y + mSpacingY, mCellWidth, mCellHeight};
    const auto advance = [&] {
        cell.x += mCellWidth + mSpacingX;
        // Wraps when the next cell would cross the right edge. The first cell of a row is placed
        // without this test, so a view narrower than one cell still gets one column.
        if (cell.x + cell.width > r.x + r.width) {
            cell.x = r.x + mSpacingX;
            cell.y += mCellHeight + mSpacingY;
        }
    };
    const int count = static_cast<int>(mColors.size());
    for (int i = 0; i < count; ++i) {
        if (!visit(i, cell))
            return;
        advance();
    }
    if (mCustomCount < 1)
        return;
    // Custom cells start a fresh row, but if the last colour row was full, advance has already
    // wrapped and no blank row is added. With 4 columns and 5 colours, the custom cells begin in
    // the third row with index 5.
    if (cell.x != r.x + mSpacingX) {
        cell.x = r.x + mSpacingX;
        cell.y += mCellHeight + mSpacingY;
    }
    for (int j = 0; j < mCustomCount; ++j) {
        if (!visit(count + j, cell))
            return;
        advance();
    }
}

// A miss answers one past the last index rather than -1, which the popup's range check rejects.
// Each cell is widened by a pixel on every side, and where widened cells overlap the earlier one
// wins.
int ColorPickerSwatchView::PointToIndex(PointF p) const
{
    int hit = static_cast<int>(mColors.size()) + mCustomCount;
    Walk([&](int index, const RectF& c) {
        if (p.x >= c.x - 1 && p.x < c.x - 1 + mCellWidth + 2 && p.y >= c.y - 1 && p.y < c.y - 1 + mCellHeight + 2) {
            hit = index;
            return false;
        }
        return true;
    });
    return hit;
}

void ColorPickerSwatchView::UI_Draw(drawbot::Drawbot& drawbot)
{
    const int count = static_cast<int>(mColors.size());
    const bool custom = static_cast<bool>(sCustomDrawCallback);
    RectF hover{};
    Walk([&](int index, const RectF& c) {
        if (index >= count && !custom)
            return false;
        // The black backing reaches only into the gaps around the cell, so it does not paint over
        // neighbouring colours.
        drawbot.FillRect({c.x - mSpacingX, c.y - mSpacingY, c.x + c.width + mSpacingX, c.y + c.height + mSpacingY},
                         {0, 0, 0, 1});
        if (index < count)
            drawbot.FillRect(Edges(c), mColors[static_cast<size_t>(index)]);
        else if (sCustomDrawCallback && *sCustomDrawCallback)
            (*sCustomDrawCallback)(&drawbot, index - count, Edges(c));
        if (index == mHoverIndex)
            hover = c;
        return true;
    });
    // Drawn after the walk, because the frame lies partly in the gaps and the backing of later
    // cells would cover it.
    if (hover.width > 0 && hover.height > 0)
        drawbot.StrokeRect({hover.x - 1, hover.y, hover.x + hover.width, hover.y + hover.height + 1}, {1, 1, 1, 1}, 1);
}

bool ColorPickerSwatchView::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event)
{
    const int action = event.GetAction();
    const int index = PointToIndex(event.GetPosition());
    if (action == ui::MouseEvent::kMove) {
        if (index != mHoverIndex) {
            // Stored before the change is sent, since the popup's handler reads the hover index to
            // find the colour.
            mHoverIndex = index;
            Redraw();
            ContinueInteractiveChange(event.GetModifiers());
        }
    } else if (action == ui::MouseEvent::kPress || action == ui::MouseEvent::kRelease) {
        if (index != mHoverIndex) {
            mHoverIndex = index;
            Redraw();
        }
        // Press and release finish the change even outside the cells; the popup then keeps its
        // current colour and commits that.
        FinishInteractiveChange();
    }
    return false;
}

// ----- ColorSwatchPopup

ColorSwatchPopup::ColorSwatchPopup()
    : mContainer(std::make_shared<UI_View>()), mSwatchView(std::make_shared<ColorPickerSwatchView>()),
      mSample(std::make_shared<UI_ColorSwatchButton>(UI_ColorSwatchButton::kDisplayOnly)),
      mColorField(std::make_shared<UI_TextEdit>(0)), mAlphaLabel(std::make_shared<UI_StaticText>()),
      mAlphaField(std::make_shared<UI_HotTextNumber>()), mNoneButton(std::make_shared<UI_PictureButton>()),
      mColorDialogButton(std::make_shared<UI_PictureButton>())
{
    SetNodeID("ColorSwatchPopup");
    mContainer->SetVisible(true);
    AppendChild(mContainer);
    mSample->SetNodeID("SampleField");
    mColorField->SetNodeID("ColorField");
    // The three change handlers capture a bare this, so these controls must not send changes after
    // the popup is gone.
    mColorField->NotifyWhenChanged([this](UI_ControlChangedMessage* m) { HexColorChanged(m); });
    mAlphaField->SetNodeID("AlphaField");
    mAlphaField->SetUnitLabel(u"%");
    mAlphaField->SetMinimum(0);
    mAlphaField->SetMaximum(100);
    mAlphaField->SetNumber(100);
    mAlphaField->NotifyWhenChanged([this](UI_ControlChangedMessage* m) { AlphaChanged(m); });
    mAlphaLabel->SetNodeID("AlphaLabel");
    mAlphaLabel->SetText(revozodod::config::Localizer::Get().GetLocalizedString("$$$/Dialogs/AlphaLabel2=Alpha") + u":");
    mNoneButton->SetNodeID("NoneButton");
    static_cast<UI_PictureButton&>(*mNoneButton).SetImageBaseName("ColorPopup_NoFill");
    mColorDialogButton->SetNodeID("ColorDialogButton");
    static_cast<UI_PictureButton&>(*mColorDialogButton).SetImageBaseName("ColorPopup_Dialog");
    mSwatchView->SetNodeID("SwatchView");
    mSwatchView->NotifyWhenChanged([this](UI_ControlChangedMessage* m) { SwatchColorChanged(m); });
    for (const UI_ViewP& child : std::initializer_list<UI_ViewP>{mSample, mColorField, mAlphaField, mAlphaLabel,
                                                                  mNoneButton, mColorDialogButton, mSwatchView}) {
        child->SetVisible(true);
        mContainer->AppendChild(child);
    }
    PositionControls({0, 0, 303, 220});
}

// Created on first use and kept until the program ends. Because there is only one, opening it for
// a button takes it over from the previous one.
ColorSwatchPopup& ColorSwatchPopup::Shared()
{
    static const std::shared_ptr<ColorSwatchPopup> popup = std::make_shared<ColorSwatchPopup>();
    return *popup;
}

UI_View& ColorSwatchPopup::GetNoneButton() const
{
    return *mNoneButton;
}

UI_View& ColorSwatchPopup::GetColorDialogButton() const
{
    return *mColorDialogButton;
}

// The buttons are placed from the right edge inwards. At width 303 the dialog button starts at 280
// and the None button at 257. The alpha field starts at 219 when None is shown, else at 242, which
// closes the gap; its label ends where the field begins.
void ColorSwatchPopup::PositionControls(const RectF& r)
{
    mContainer->SetFrame({0, 0, r.width, r.height});
    constexpr float kTop = 4, kHigh = 19;
    mSample->SetFrame({4, kTop, 40, kHigh});
    mColorField->SetFrame({48, kTop, 60, kHigh});
    const float right = r.x + r.width;
    mColorDialogButton->SetFrame({right - 23, kTop, 19, kHigh});
    const bool none = (mFlags & UI_ColorSwatchButton::kShowNone) != 0;
    mNoneButton->SetFrame({right - 46, kTop, 19, kHigh});
    mNoneButton->SetVisible(none);
    const bool alpha = (mFlags & UI_ColorSwatchButton::kHideAlpha) == 0;
    const float alphaX = right - (none ? 84 : 61);
    mAlphaField->SetFrame({alphaX, kTop, 34, kHigh});
    mAlphaField->SetVisible(alpha);
    const float labelWidth = MeasureText(mAlphaLabel->GetText(), mAlphaLabel->GetFontSize()).width;
    mAlphaLabel->SetFrame({alphaX - labelWidth, kTop, labelWidth, kHigh});
    mAlphaLabel->SetVisible(alpha);
    mSwatchView->SetFrame({4, 26, 295, 196});
}

void ColorSwatchPopup::UI_SizeChanged()
{
    if (mContainer && mSwatchView)
        PositionControls(UI_GetLocalRectF());
}

// Holds the button weakly: the shared popup neither keeps a removed button alive nor calls it. A
// new binding replaces the old one.
void ColorSwatchPopup::Bind(const std::shared_ptr<UI_ColorSwatchButton>& button)
{
    std::weak_ptr<UI_ColorSwatchButton> weak = button;
    mColorChangedFunc = [weak] {
        if (const auto held = weak.lock())
            held->HandleColorChanged();
    };
}

void ColorSwatchPopup::SetWebText(const ColorRGBA& c)
{
    // Rounds to the nearest byte: 0.5 becomes 128, or 80 in hex. Clamping keeps the number within
    // six digits, so the text is exactly the seven characters copied below.
    const auto byte = [](float v) { return static_cast<unsigned>(std::floor(Clamp01(v) * 255.0f + 0.5f)); };
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", byte(c.red) * 65536 + byte(c.green) * 256 + byte(c.blue));
    mColorField->SetText(std::u16string(text, text + 7));
}

// Brings sample, hex text and alpha field in line with one colour and records it as current,
// without reporting to the button. SetNumber does not notify, so AlphaChanged is not entered again
// from here.
void ColorSwatchPopup::Preview(const ColorRGBA& c)
{
    mSample->SetColor(c);
    SetWebText(c);
    mAlphaField->SetNumber(100.0 * c.alpha);
    mCurrentColor = c;
}

// Makes the initial and current colours equal, so a commit with nothing chosen reports nothing.
void ColorSwatchPopup::SetInitialColor(const ColorRGBA& c)
{
    mInitialColor = c;
    Preview(c);
}

void ColorSwatchPopup::Commit()
{
    if (!SameColor(mCurrentColor, mInitialColor) && mColorChangedFunc) {
        // Calls a copy, because a handler that opens the popup for another button rebinds
        // mColorChangedFunc, which would destroy the function while it runs.
        const std::function<void()> report = mColorChangedFunc;
        report();
    }
    Hide();
}

void ColorSwatchPopup::SwatchColorChanged(UI_ControlChangedMessage* message)
{
    const int index = mSwatchView->GetHoverIndex();
    const std::vector<ColorRGBA>& colors = mSwatchView->Colors();
    if (index >= 0 && index < static_cast<int>(colors.size())) {
        ColorRGBA c = colors[static_cast<size_t>(index)];
        // A swatch supplies only red, green and blue; the alpha already chosen is kept.
        c.alpha = mCurrentColor.alpha;
        Preview(c);
    }
    // Also applies when the index was a miss or a custom cell: the popup commits what it had and
    // closes.
    if (message && message->kind == kChangeCommitted)
        Commit();
}

// Keeps only the hex digits, so '#' and spaces are ignored. While typing, the digits so far are
// read as one number; at the end they are padded on the left or cut to six. Thus "1F" commits as
// 00001F, and an empty text commits as black.
void ColorSwatchPopup::HexColorChanged(UI_ControlChangedMessage* message)
{
    if (!message || (message->kind != kChangeEditing && message->kind != kChangeCommitted))
        return;
    const bool finish = message->kind == kChangeCommitted;
    std::u16string text;
    for (char16_t c : mColorField->GetText())
        if (IsHexDigit(c))
            text.push_back(c);
    if (finish) {
        if (text.size() < 6)
            text.insert(0, 6 - text.size(), u'0');
        text.resize(6);
    }
    if (!text.empty()) {
        unsigned long v = 0;
        for (size_t i = 0; i < text.size() && i < 6; ++i) {
            const char16_t c = text[i];
            // Setting bit 0x20 turns 'A' to 'F' into lower case, so one formula serves both: 'F'
            // becomes 'f' and gives 15.
            v = v * 16 + static_cast<unsigned long>(c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
        }
        Preview({static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(v & 0xFF) / 255.0f, mCurrentColor.alpha});
    }
    if (finish)
        Commit();
}

// Editing messages update the preview, and the commit message only decides whether to report. It
// relies on the field having sent the final value as an edit first, as UI_HotTextNumber does.
void ColorSwatchPopup::AlphaChanged(UI_ControlChangedMessage* message)
{
    if (!message)
        return;
    const double value = mAlphaField->GetNumber();
    if (message->kind == kChangeEditing) {
        ColorRGBA c = mCurrentColor;
        c.alpha = static_cast<float>(value / 100.0);
        Preview(c);
    } else if (message->kind == kChangeCommitted) {
        // Exact comparison works because the field was filled from the same expression. Unchanged
        // alpha leaves the popup open: with an initial alpha of 1, a commit at 100 does nothing,
        // while one at 40 reports and closes.
        if (value == 100.0 * mInitialColor.alpha)
            return;
        if (mColorChangedFunc) {
            const std::function<void()> report = mColorChangedFunc;
            report();
        }
        Hide();
    }
}

void ColorSwatchPopup::UI_Draw(drawbot::Drawbot& drawbot)
{
    drawbot.FillRect(Edges(UI_GetLocalRectF()), {0, 0, 0, 1});
}

// Handles only events aimed at the popup's own background. Any of them, even a move, puts the
// initial colour back in the preview; a press also closes the popup without reporting, which
// cancels the choice.
bool ColorSwatchPopup::UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event)
{
    if (node != this)
        return false;
    Preview(mInitialColor);
    if (event.GetAction() != ui::MouseEvent::kPress)
        return false;
    Hide();
    return true;
}

} // namespace nubraui::controls

// ----- screen access (ScreenAccess.h)

namespace nubraui::controls {

namespace {
// Both pointers are borrowed: the setters return the previous one for restoring and delete
// nothing. They start as null, so users of the getters must be ready for that.
ScreenSampler* g_sampler = nullptr;
PopupMouseTap* g_tap = nullptr;
std::function<RectF()>& DesktopSource()
{
    static std::function<RectF()> source;
    return source;
}
} // namespace

ScreenSampler* SetScreenSampler(ScreenSampler* sampler)
{
    ScreenSampler* old = g_sampler;
    g_sampler = sampler;
    return old;
}

ScreenSampler* GetScreenSampler()
{
    return g_sampler;
}

void SetDesktopRectSource(std::function<RectF()> source)
{
    DesktopSource() = std::move(source);
}

// Falls back to the same 1400 by 900 area as GetMonitorRect when no source is installed.
RectF GetDesktopRect()
{
    return DesktopSource() ? DesktopSource()() : RectF{0, 0, 1400, 900};
}

PopupMouseTap* SetPopupMouseTap(PopupMouseTap* tap)
{
    PopupMouseTap* old = g_tap;
    g_tap = tap;
    return old;
}

PopupMouseTap* GetPopupMouseTap()
{
    return g_tap;
}

} // namespace nubraui::controls
