/*
 * Shows the active document's swatch lists as cells and turns clicks on them into colour picks,
 * additions and deletions. PopulateSwatches lays the cells out as solid colours, gradients and
 * then bitmap fills, and DeleteSwatches counts through the same order to get from a cell number
 * back to a list entry, so the two must stay in step. Picked colours go to theColorManager, while
 * m_activeSwatch records the cell that DrawCell outlines in white.
 */
#include "ColorManagement/manager/SwatchGridControl.h"

#include <cmath>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "SketchView/ViewTools.h"
#include "Renderer/tarvel/Previews.h"
#include "nubraui/ui/Input.h"

namespace {

using nubraui::drawbot::ColorRGBA;

// Null when no stage view is active, which callers must handle.
CSketchDoc* ActiveDocument()
{
    CSketchView* view = GetActiveSketchView();
    return view ? view->GetDocument() : nullptr;
}

} // namespace

SwatchGridControl::SwatchGridControl() : SwatchGridView(15, 15, false) {}

SwatchGridControl::~SwatchGridControl() = default;

bool SwatchGridControl::RecalcGridInfo()
{
    return UI_GridControl::RecalcGridInfo();
}

void SwatchGridControl::RecalSwatchSize()
{
    // Integer division sets the steps: a width of 461 gives 21 columns of 21 pixels, 462 gives 42
    // columns of 11, and 693 gives 63 columns of 11.
    const int width = GetViewWidth();
    const int columns = width < 462 ? 21 : 21 * (width / 231);
    const int size = width / columns;
    // A view narrower than its 21 columns would give size 0, so the previous cell size is kept.
    if (size > 0) {
        SetCellWidth(size);
        SetCellHeight(size);
    }
}

void SwatchGridControl::PopulateSwatches(CColorList* list, bool clearFirst)
{
    // Clears before the null check, so a missing or empty list still removes the old cells.
    if (clearFirst)
        RemoveAllItems();
    if (!list || list->GetCount() == 0)
        return;
    // AddItem receives the list's own pointer and not a copy, so a cell is valid only as long as
    // its entry stays in the list.
    for (int i = 0; i < list->GetOwnCount(); ++i)
        AddItem(list->OwnAt(i));
    for (CColorList* set : list->sets)
        for (int i = 0; set && i < set->GetCount(); ++i)
            AddItem(set->FindColorAt(i));
}

void SwatchGridControl::PopulateSwatches()
{
    CSketchDoc* doc = ActiveDocument();
    if (!doc) {
        RemoveAllItems();
        return;
    }
    const CSketchDocSwatches& swatches = SwatchesOf(*doc);
    // Only the first call clears; the later ones append. It must clear even when the document has
    // no solid list, or stale cells would remain.
    PopulateSwatches(swatches.GetColorList(), true);
    PopulateSwatches(swatches.GetSpecialFillList(), false);
    if (!m_panelMode)
        PopulateSwatches(swatches.GetBitmapFillList(), false);
}

void SwatchGridControl::DeleteSwatches(int* index)
{
    CSketchDoc* doc = ActiveDocument();
    if (!doc || !index)
        return;
    const CSketchDocSwatches& swatches = SwatchesOf(*doc);
    // The cells count through the lists the grid shows: in panel mode the
    // bitmap fills have no cells, so they neither count towards the last
    // swatch nor take a deletion.
    CColorList* const lists[] = {swatches.GetColorList(), swatches.GetSpecialFillList(),
                                 m_panelMode ? nullptr : swatches.GetBitmapFillList()};
    int total = 0;
    for (CColorList* list : lists)
        total += list ? list->GetCount() : 0;
    // Cell 1 is the only one left when the total is below 2, so testing that index is enough.
    if (*index == 1 && total < 2)
        return;   // the last swatch stays
    for (CColorList* list : lists) {
        if (*index <= 0 || !list || list->GetCount() == 0)
            continue;
        // With 10 solid colours and 4 gradients, cell 12 exceeds the first count and becomes 2,
        // then removes entry 1 of the gradients. Cells count from 1 and list entries from 0, hence
        // the subtraction.
        if (*index <= list->GetCount()) {
            list->RemoveAtIndex(*index - 1);
            *index = 0;
            break;
        }
        *index -= list->GetCount();
    }
    // Sent even if no list held the index; only the early returns above skip it.
    theColorManager.BroadcastMessageMediaListChanged();
}

bool SwatchGridControl::SetActiveSwatch(int index, bool setColor)
{
    // Cell numbers start at 1, so 0 means no cell and leaves the active swatch alone.
    if (index == 0)
        return false;
    m_activeSwatch = index;
    if (setColor)
        if (auto* def = static_cast<CColorDef*>(GetCellData(index)))
            theColorManager.SetColor(*def);
    Redraw();
    return true;
}

void SwatchGridControl::OnLButtonDown(int index, nubraui::controls::PointF)
{
    // Null for a click beside the swatches, which in panel mode means adding the current colour.
    // The pointer belongs to a list entry and must not be used once DeleteSwatches has run.
    auto* def = static_cast<CColorDef*>(GetCellData(index));
    if (index != 0) {
        m_activeSwatch = index;
        if (def)
            theColorManager.SetColor(*def);
        Redraw();
    }
    if (!m_panelMode)
        return;
    if (!def) {
        theColorManager.AddCurrentlySelectedColorToList();
        PopulateSwatches();
        return;
    }
    if (nubraui::ui::GetCurrentModifiers() & kDeleteModifier) {
        // DeleteSwatches counts its argument down, so it gets a copy.
        int cell = index;
        DeleteSwatches(&cell);
        // Refilled before any cell is read again, since the old cells may still point to the
        // deleted entry.
        PopulateSwatches();
        // Moves to the swatch before the deleted one: deleting cell 5 activates 4, and deleting
        // cell 1 keeps 1, now holding the next swatch.
        m_activeSwatch = m_activeSwatch >= 2 ? m_activeSwatch - 1 : 1;
        if (auto* now = static_cast<CColorDef*>(GetCellData(m_activeSwatch)))
            theColorManager.SetColor(*now);
        Redraw();
    }
}

void SwatchGridControl::DrawCell(nubraui::drawbot::Drawbot& drawbot, const nubraui::controls::RectF& rect, int index)
{
    const nubraui::drawbot::RectT<float> area{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    if (const auto* def = static_cast<const CColorDef*>(GetCellData(index))) {
        const SHAPE_FILL& fill = *def->GetShapeFill();
        const bool special = (fill.style & (SHAPE_FILL::fillGradientBit | SHAPE_FILL::fillBitmapBit)) != 0;
        // Plain opaque colours are a simple rectangle; gradients, bitmaps and transparent colours
        // need the preview renderer. An empty cell gets only its outline.
        if (fill.style == SHAPE_FILL::fillSolid && !def->IsTransparent()) {
            drawbot.FillRect(area, TarvelColorDef::ToColorRGBA(*def));
        } else if (special || def->IsTransparent()) {
            tarvel::DrawFancyFillInPoints(drawbot, area, fill);
        }
    }
    const ColorRGBA outline = index == m_activeSwatch ? ColorRGBA{1, 1, 1, 1} : ColorRGBA{0, 0, 0, 1};
    const float l = rect.x, t = rect.y, r = rect.x + rect.width, b = rect.y + rect.height;
    drawbot.StrokeLine(l, t, r, t, outline, 1.0f);
    drawbot.StrokeLine(r, t, r, b, outline, 1.0f);
    drawbot.StrokeLine(r, b, l, b, outline, 1.0f);
    drawbot.StrokeLine(l, b, l, t, outline, 1.0f);
    const ColorRGBA white{1, 1, 1, 1};
    // Neighbours share edges, so the cell to the right and the one below would draw black over the
    // active cell's white outline. With 21 columns and cell 5 active, cell 6 repaints its left
    // edge white and cell 26 its top edge.
    if (index == m_activeSwatch + 1)
        drawbot.StrokeLine(l, t, l, b, white, 1.0f);
    else if (index - GetNumCols() == m_activeSwatch)
        drawbot.StrokeLine(l, t, r, t, white, 1.0f);
}

bool SwatchGridControl::UI_DoCursor(nubraui::ui::UI_Node*, nubraui::ui::PointF point, uint8_t modifiers)
{
    const nubraui::ui::RectF local = UI_GetLocalRectF();
    // The right and bottom edges are exclusive. False tells the caller that no cursor was set
    // here.
    if (local.width <= 0 || local.height <= 0 || point.x < local.x || point.y < local.y ||
        point.x >= local.x + local.width || point.y >= local.y + local.height)
        return false;
    // Over a swatch the cursor announces picking or deleting; over a free cell it depends on the
    // current fill.
    if (GetCellData(GetCellIndexFromPoint(point, false))) {
        ks::Cursor::SetCursor((modifiers & kDeleteModifier) ? kCursorScissors : kCursorEyedropper);
        return true;
    }
    CColorDef fill;
    theColorManager.GetFillColor(&fill);
    if (fill.GetShapeFill()->style & SHAPE_FILL::fillBitmapBit)
        ks::Cursor::SetStandardCursor(0);
    else
        ks::Cursor::SetCursor(kCursorPaintBucket);
    return true;
}

TarvelColorDef SwatchGridControl::GetColorFromLocation(nubraui::controls::PointF point, bool* found) const
{
    // The result for a miss is a fully transparent colour with a default fill, so callers should
    // test `found` and not the colour.
    TarvelColorDef colour(ColorRGBA{0, 0, 0, 0}, true);
    colour.SetShapeFill(SHAPE_FILL{});
    // Without `found` the point is not looked up at all and the default is returned.
    if (!found)
        return colour;
    *found = false;
    if (const auto* def = static_cast<const CColorDef*>(GetCellData(GetCellIndexFromPoint(point, true)))) {
        // Copies the fill, so the result stays valid when the grid is filled again.
        colour.SetShapeFill(*def->GetShapeFill());
        *found = true;
    }
    return colour;
}
