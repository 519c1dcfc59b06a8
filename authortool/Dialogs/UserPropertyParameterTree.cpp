/*
 * Lays out and paints a parameter tree together with a strip of four buttons below its rows. The
 * tree shares ownership of the strip and hands it to the scroll view as the bottom band; the
 * scroll view then sizes the strip, which arranges its buttons again on each size change. The tree
 * computes its header, row and strip rectangles on its own and keeps them for its getters. Presses
 * leave the strip through shared callbacks, and cell painting relies on nothing but row labels and
 * the state of the open editor.
 */
#include "Dialogs/UserPropertyParameterTree.h"

#include <algorithm>

#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace tarvel::controls {

using nubraui::controls::RectF;
using nubraui::drawbot::ColorRGBA;

namespace {

constexpr float kSwatchSize = 16;
// Measured from the cell's right edge to the swatch's left edge: with a 16 wide swatch, 5 remain
// free on the right.
constexpr float kSwatchInset = 21;

void EnableButton(const std::shared_ptr<UI_PictureButton_Kesto>& button, bool enable)
{
    if (button)
        utils::EnableCtrl(*button, enable);
}

// A null pointer or an empty function detaches the button. Otherwise the handler holds a share of
// the callback, which keeps it alive as long as the button may call it. The function is looked up
// at each press, so it must not be emptied while bound: calling an empty std::function throws.
void Bind(const std::shared_ptr<UI_PictureButton_Kesto>& button, const CDD_Separatebar::MessageCallback& f)
{
    if (!button)
        return;
    if (!f || !*f) {
        button->NotifyWhenChanged(nullptr);
        return;
    }
    button->NotifyWhenChanged([f](nubraui::controls::UI_ControlChangedMessage* message) { (*f)(message); });
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    // Any other character counts as 0, so malformed text still gives a colour.
    return 0;
}

// The pair at positions `at` and `at + 1`, read from the characters that
// exist.
float Pair(const std::u16string& text, size_t at)
{
    // "80" gives 128 / 255, about 0.5. A lone digit is the whole value and not the high half: "F"
    // gives 15 / 255.
    int value = 0;
    if (at < text.size())
        value = HexDigit(text[at]);
    if (at + 1 < text.size())
        value = value * 16 + HexDigit(text[at + 1]);
    return static_cast<float>(value) / 255.0f;
}

} // namespace

// ----- The strip

CDD_Separatebar::CDD_Separatebar()
{
    plusButton = std::make_shared<UI_PictureButton_Kesto>();
    minusButton = std::make_shared<UI_PictureButton_Kesto>();
    moveUpButton = std::make_shared<UI_PictureButton_Kesto>();
    moveDownButton = std::make_shared<UI_PictureButton_Kesto>();
    const std::pair<std::shared_ptr<UI_PictureButton_Kesto>, const char*> buttons[] = {
        {plusButton, "Add"}, {minusButton, "Remove"}, {moveUpButton, "Up"}, {moveDownButton, "Down"}};
    for (const auto& [button, image] : buttons) {
        AppendChild(button);
        // A provisional size; LayoutButtons sets the real frames once the strip's width is known.
        button->SetFrame({0, 0, 20, 20});
        // The images come in the small size.
        button->SetPictureButtonImage(image, kestopro::kIconSm);
        button->SetChangeFocusOnClick(true);
        button->SetWantsKeyboardFocus(false);
        button->SetDisplayBorderAlways(true);
        button->SetVisible(true);
    }
    SetWantsKeyboardFocus(false);
    SetFrame({0, 0, 200, kHeight});
}

CDD_Separatebar::~CDD_Separatebar() = default;

void CDD_Separatebar::EnablePlusCtrl(bool enable) { EnableButton(plusButton, enable); }
void CDD_Separatebar::EnableMinusCtrl(bool enable) { EnableButton(minusButton, enable); }
void CDD_Separatebar::EnableMoveUPCtrl(bool enable) { EnableButton(moveUpButton, enable); }
void CDD_Separatebar::EnableMoveDownCtrl(bool enable) { EnableButton(moveDownButton, enable); }
void CDD_Separatebar::BindPlusBtnMessageCallback(MessageCallback f) { Bind(plusButton, f); }
void CDD_Separatebar::BindMinusBtnMessageCallback(MessageCallback f) { Bind(minusButton, f); }
void CDD_Separatebar::BindMoveUpBtnMessageCallback(MessageCallback f) { Bind(moveUpButton, f); }
void CDD_Separatebar::BindMoveDownBtnMessageCallback(MessageCallback f) { Bind(moveDownButton, f); }

void CDD_Separatebar::UI_SetLocalRectF(const RectF& rect)
{
    // The frame is set first because LayoutButtons reads its height through BandTop.
    SetFrame(rect);
    LayoutButtons(rect.x, rect.width);
}

void CDD_Separatebar::UI_SizeChanged()
{
    // Placed by the scroll view that shows it (at its own origin).
    LayoutButtons(0, GetFrame().width);
}

float CDD_Separatebar::BandTop() const
{
    // A frame taller than the band (the tree's band view) holds the band in
    // its middle, with room for the buttons' overhang.
    return std::max(0.0f, (GetFrame().height - kHeight) / 2);
}

// In a strip 200 wide and 20 high at x 0, add spans -1 to 21, remove 18 to 40, move up 159 to 182
// and move down 179 to 202. Neighbours overlap by 3, and all four run from -2 to 22 vertically. In
// a frame 24 high BandTop is 2, so the buttons fit exactly from 0 to 24.
void CDD_Separatebar::LayoutButtons(float x, float width)
{
    const float top = BandTop() - 2;
    if (plusButton)
        plusButton->SetFrame({x - 1, top, 22, 24});
    if (minusButton)
        minusButton->SetFrame({x + 18, top, 22, 24});
    if (moveDownButton)
        moveDownButton->SetFrame({width - 21, top, 23, 24});
    if (moveUpButton)
        moveUpButton->SetFrame({width - 41, top, 23, 24});
}

nubraui::controls::SizeF CDD_Separatebar::GetPreferredSize() const
{
    // The band the tree gives it along its bottom edge: 20 high.
    return {kShownWidth, kHeight};
}

void CDD_Separatebar::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const float width = GetFrame().width;
    const float line = BandTop() + 0.5f;
    drawbot.StrokeLine(0.5f, line, width - 0.5f, line, ColorRGBA{110 / 255.0f, 110 / 255.0f, 110 / 255.0f, 1}, 1);
    // DrawsOwnChildren returns true, so the buttons are painted by this call; it comes last to put
    // them over the line.
    DrawChildren(drawbot);
}

// ----- The tree

UserPropertyParameterTree::~UserPropertyParameterTree()
{
    // The band is cleared only while it still shows this tree's strip; a view set there by someone
    // else stays.
    if (separateBar && GetBottomBandView() == separateBar)
        SetBottomBandView(nullptr);
}

// Passing null detaches the strip: UpdateSize gives its band back to the rows, and the bottom band
// view becomes null.
void UserPropertyParameterTree::SetSeparatebar(std::shared_ptr<CDD_Separatebar> bar)
{
    separateBar = std::move(bar);
    const RectF local{0, 0, GetFrame().width, GetFrame().height};
    if (separateBar) {
        separateBar->UI_SetLocalRectF(
            {0, local.height - CDD_Separatebar::kHeight, local.width, CDD_Separatebar::kHeight});
        separateBar->SetVisible(true);
    }
    UpdateSize(local);
    // The scroll view showing the tree gives the strip a band of its own
    // along its bottom, below the rows.
    SetBottomBandView(separateBar);
    Redraw();
}

// Both callers here pass a rectangle at the origin. At a height of 200 with a strip and no header,
// the rows get 0 to 180 and the strip 180 to 200; a header moves the rows' top down and shortens
// them by its height. Absent parts get an empty rectangle.
void UserPropertyParameterTree::UpdateSize(const RectF& rect)
{
    const float header = GetHeaderRow() ? kHeaderHeight : 0;
    m_headerRect = GetHeaderRow() ? RectF{rect.x, rect.y, rect.width, header} : RectF{};
    // The strip's band; the scroll view showing the tree places the strip
    // itself there, below the rows.
    m_stripRect = separateBar ? RectF{rect.x, rect.y + rect.height - CDD_Separatebar::kHeight, rect.width,
                                      CDD_Separatebar::kHeight}
                              : RectF{};
    RectF rows = rect;
    if (header > 0) {
        rows.y = header;
        rows.height = rect.y + rect.height - header;
    }
    // Replaces the height set for the header above; rows.y already includes the header, so it is
    // subtracted once.
    if (separateBar)
        rows.height = rect.height - CDD_Separatebar::kHeight - rows.y;
    m_rowArea = rows;
}

void UserPropertyParameterTree::UI_SizeChanged()
{
    UpdateSize({0, 0, GetFrame().width, GetFrame().height});
    ItemTree::UI_SizeChanged();
}

// "#FF8000" gives 1, about 0.5 and 0. "#FF" gives pure red, since the missing pairs read as 0, and
// characters after the seventh are ignored. A text such as "red" gives black.
ColorRGBA UserPropertyParameterTree::SwatchColorOf(const std::u16string& text)
{
    if (text.empty() || text[0] != u'#')
        return ColorRGBA{0, 0, 0, 1};
    return ColorRGBA{Pair(text, 1), Pair(text, 3), Pair(text, 5), 1};
}

// A cell at x 50, 100 wide and 20 high, puts the swatch at x 129 and 2 below the cell's top. In a
// cell lower than 16 the offset stops at 0, so the swatch sticks out at the bottom, not the top.
RectF UserPropertyParameterTree::SwatchRect(const RectF& cell)
{
    return {cell.x + cell.width - kSwatchInset, cell.y + std::max(0.0f, (cell.height - kSwatchSize) / 2),
            kSwatchSize, kSwatchSize};
}

void UserPropertyParameterTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                                         const RectF& rect)
{
    ItemTreeNode* item = GetItemTreeNode(&row);
    if (!item || rect.width <= 0)
        return;
    const std::u16string text = item->GetLabel(column);
    // Painted before the swatch and text so that both stay on top of the drag feedback.
    DrawDragReorderFeedback(drawbot, &row, rect);
    RectF textRect = rect;
    bool drawText = true;
    // Column 2 is the Value cell. Its own label is the colour text, while label 4 of the same item
    // tells whether it is a colour.
    if (column == 2) {
        // The type name of colour values.
        if (item->GetLabel(4) == u"Color") {
            const RectF swatch = SwatchRect(rect);
            // The rectangle is passed as left, top, right and bottom edges, so the width and
            // height of the RectF are added to its origin.
            drawbot.FillRect({swatch.x, swatch.y, swatch.x + swatch.width, swatch.y + swatch.height},
                             SwatchColorOf(text));
            // Insetting by half a pixel keeps the 1 wide outline inside the swatch. The 15.5
            // follows from kSwatchSize being 16, so the two must change together.
            drawbot.StrokeRect({swatch.x + 0.5f, swatch.y + 0.5f, swatch.x + 15.5f, swatch.y + 15.5f},
                               ColorRGBA{0, 0, 0, 1}, 1);
            // Narrowed by the full inset so that a long colour text does not run under the swatch.
            textRect.width -= kSwatchInset;
        }
        // The open value editor button shows the text itself.
        if (GetEditRow() == &row && dynamic_cast<nubraui::controls::UI_TreeCellPopDlg*>(GetCellEditor()) &&
            GetCellEditor()->IsVisible())
            drawText = false;
    }
    // Reached after the swatch is painted, so a colour cell keeps its swatch while its editor
    // button is open. An editor of another type, or a hidden one, does not suppress the text.
    if (!drawText)
        return;
    if (IsEnabled())
        DrawCellString(drawbot, textRect, text);
    else
        DrawDisabledCellString(drawbot, textRect, text);
}

} // namespace tarvel::controls
