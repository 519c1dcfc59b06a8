/*
 * Draws stroke samples with the program's own renderer and offers them in a popup list. Both
 * drawing functions put a twips-to-pixels matrix on the surface and use its inverse to fit the
 * stroke into a pixel area, so thickness and dashes follow the matrix while the layout follows the
 * pixels. A named style is held twice: in a style item, which answers queries, and in a list
 * entry, which is drawn; the entry's style index ties them together. Selections made in code go
 * through SelectEntry, which changes value, highlight and collapsed display together.
 */
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"

#include "Geometry/Path.h"
#include "Renderer/Draw.h"
#include "Utility/CStringZ.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "playerengine/BitBuffer.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

constexpr float kLineStyleTextSize = 12;

// Each channel is clamped to 0..1 before rounding, so an out-of-range colour cannot wrap in the
// 8-bit cast: 0.8 gives 204 and 1.3 gives 255. With `opaque` set, the colour's own alpha is
// ignored.
SRGB ToSRGB(const nubraui::drawbot::ColorRGBA& c, bool opaque)
{
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    SRGB out{};
    out.rgb.red = channel(c.red);
    out.rgb.green = channel(c.green);
    out.rgb.blue = channel(c.blue);
    out.rgb.alpha = opaque ? 255 : channel(c.alpha);
    return out;
}

// The factor is 16.16 fixed point: 0x0CCD is 3277 / 65536, about 0.05, and at scale 2 it becomes
// 6554, about 0.1.
MATRIX UniformScale(SFIXED k, double scale)
{
    const SFIXED s = static_cast<SFIXED>(std::lround(static_cast<double>(k) * scale));
    return MATRIX{s, 0, 0, s, 0, 0};
}

void AddAnchor(PATH& path, SCOORD x, SCOORD y, int8_t control = 0)
{
    const SPOINT p{x, y};
    PathAddPoint(&path, &p, control, 0, 8);
}

} // namespace

void DrawLineStyleSample(CDraw& draw, const nubraui::controls::RectF& rect, float textWidth, const SHAPE_LINE& line,
                         const nubraui::drawbot::ColorRGBA& textColor, double scale)
{
    // Returning before Concat leaves the surface's matrix as it was.
    if (line.thickness < 0)
        return;
    // Twips to pixels: one twentieth (at the surface's density).
    const MATRIX toPixels = UniformScale(0x0CCD, scale);
    draw.Concat(&toPixels);
    MATRIX inverse{};
    MatrixInvert(&draw.viewMatrix, &inverse);
    SHAPE_LINE stroke = line;
    stroke.fill.color = ToSRGB(textColor, true);
    // A zero thickness is raised to one twip, in the copy only; the caller's line keeps its 0.
    if (stroke.thickness == 0)
        stroke.thickness = 1;
    draw.DrawFlush();
    // Names narrower than 60 share one starting column, and a longer name pushes its sample to the
    // right: with rect.x 0, a width of 45 starts at 60 and a width of 90 at 90.
    const float startX = std::max(60.0f, textWidth) + rect.x;
    const float midY = rect.y + rect.height / 2;
    const float endX = rect.x + rect.width - 10;
    // The fraction is dropped before scaling, so points sit on whole pixels of the unscaled
    // layout: 14.5 at scale 2 gives 28, not 29.
    auto px = [scale](float v) { return static_cast<SCOORD>(std::trunc(v) * scale); };
    PATH path;
    AddAnchor(path, px(startX), px(midY));
    AddAnchor(path, px(endX), px(midY));
    // The points are in device pixels up to here. The inverse turns them into twips, so that the
    // view matrix brings them back to the same pixels when the path is drawn.
    PathTransform(&path, &inverse);
    draw.DrawPath(&path, &stroke, nullptr);
}

void DrawLineStylePreview(CDraw& draw, const nubraui::controls::RectF& rect, const SHAPE_LINE& line, bool zoom,
                          double scale)
{
    // In 16.16 these are about 4/15 and 1/15: at scale 1 a stroke of 60 twips is about 16 pixels
    // thick zoomed and 4 pixels otherwise.
    const MATRIX toPixels = UniformScale(zoom ? 0x4444 : 0x1111, scale);
    draw.Concat(&toPixels);
    MATRIX inverse{};
    MatrixInvert(&draw.viewMatrix, &inverse);
    const int x = static_cast<int>(rect.x);
    const int y = static_cast<int>(rect.y);
    SRECT pixels;
    RectSet(static_cast<SCOORD>(x * scale), static_cast<SCOORD>(y * scale),
            static_cast<SCOORD>((x + static_cast<int>(rect.width)) * scale),
            static_cast<SCOORD>((y + static_cast<int>(rect.height)) * scale), &pixels);
    SRECT twips;
    // From here on the layout is worked out in twips, the unit of the stroke itself.
    MatrixTransformRect(&inverse, &pixels, &twips);
    draw.FillBackground(ToSRGB({1, 1, 1, 1}, true));

    const SCOORD midY = (twips.ymin + twips.ymax) / 2;
    SCOORD margin = 120;
    // The plain margin of 120 twips is 8 pixels at scale 1. Zoomed, half the thickness is added so
    // that the ends of a thick stroke stay inside; inverse.a / fixed1 is twips per pixel, 3.75 at
    // scale 1, which makes the 8 pixels 30 twips.
    if (zoom)
        margin = line.thickness / 2 +
                 static_cast<SCOORD>(std::lround(static_cast<double>(inverse.a) / fixed1 * 8.0 * scale));
    SHAPE_LINE stroke = line;
    PATH path;
    AddAnchor(path, twips.xmin + margin, midY);
    if (zoom) {
        AddAnchor(path, twips.xmax - margin, midY);
        draw.DrawPath(&path, &stroke, nullptr);
        return;
    }
    const SCOORD xMid = (twips.xmin + twips.xmax) / 2;
    // For an area of 3000 by 600 twips at the origin the corners are (1000, 300), (1500, 100) and
    // (1500, 500): a flat run, a rise and a vertical drop.
    const SPOINT corners[3] = {{(2 * twips.xmin + twips.xmax) / 3, midY},
                               {xMid, (5 * twips.ymin + twips.ymax) / 6},
                               {xMid, (twips.ymin + 5 * twips.ymax) / 6}};
    // Breaking at corners strokes every segment by itself.
    const bool breakAtCorners = (line.lineFlags & 2) != 0;
    for (const SPOINT& corner : corners) {
        AddAnchor(path, corner.x, corner.y);
        if (breakAtCorners) {
            // The piece so far is drawn and the path restarted at the same corner, so neighbouring
            // pieces touch but are never joined.
            draw.DrawPath(&path, &stroke, nullptr);
            PathFree(&path);
            AddAnchor(path, corner.x, corner.y);
        }
    }
    // The only control point of the path: it bends the last piece from the lower corner into the
    // middle line.
    AddAnchor(path, (2 * xMid + twips.xmax - margin) / 3, midY, 1);
    AddAnchor(path, twips.xmax - margin, midY);
    draw.DrawPath(&path, &stroke, nullptr);
}

// ----- UI_LineStyleItem_Kesto

void UI_LineStyleItem_Kesto::DrawItem(nubraui::drawbot::Drawbot& drawbot, int)
{
    const nubraui::controls::RectF local = GetLocalRect();
    // The entry draws in its own coordinates, so the origin is dropped and only the size is kept.
    const nubraui::controls::RectF rect{0, 0, local.width, local.height};
    nubraui::drawbot::ColorRGBA back = nubraui::ui::GetColor(nubraui::ui::kListBackground);
    nubraui::drawbot::ColorRGBA text = nubraui::ui::GetColor(nubraui::ui::kListText);
    if (IsHighlighted()) {
        text = nubraui::ui::GetColor(nubraui::ui::kListHighlightText);
        back = {0, 0, 0.8f, 1};
    }
    SetLabelTextColor(text);
    const std::u16string label = GetLabelText();
    float textWidth = nubraui::controls::MeasureText(label, kLineStyleTextSize).width;
    // The label starts at 6, so the 10 extra leave a gap of 4: a name 80 wide ends at 86 and its
    // sample starts at 90. An empty label stays at 0 and gets no gap.
    if (textWidth != 0)
        textWidth += 10;

    const double scale = drawbot.GetScaleFactor();
    CBitBuffer bits;
    if (!bits.CreateBits(static_cast<int32_t>((rect.x + rect.width) * scale),
                         static_cast<int32_t>((rect.y + rect.height) * scale)))
        return;
    {
        CDrawBits draw(&bits, true, true);
        draw.FillBackground(ToSRGB(back, true));
        DrawLineStyleSample(draw, rect, textWidth, m_lineStyle, text, scale);
        draw.CopyToScreen(&drawbot, nullptr, 0, 0);
    }
    // The label is drawn after the copy because the copied bits carry their own background and
    // would cover it.
    if (!label.empty())
        drawbot.DrawText(label.c_str(), 6, rect.height / 2 + kLineStyleTextSize * 0.35f,
                         nubraui::controls::TextPointsOfPixels(kLineStyleTextSize), text);
}

// ----- UI_LineStylePopup_Kesto

UI_LineStylePopup_Kesto::UI_LineStylePopup_Kesto() : UI_PopupListBox_Kesto(208, 1000)
{
    if (GetPopupList()) {
        GetPopupList()->SetAllowsNoSelection(false);
        GetPopupList()->SetDeselectAllOnEmptyClick(false);
    }
}

void UI_LineStylePopup_Kesto::AddItem(SHAPE_LINE* line, const char* key, bool flag)
{
    if (!line)
        return;
    // Every style gets an item, but only one with a key gets an entry, so the two numberings can
    // drift apart. If the first style has no key and the second has one, entry 0 carries style
    // index 1.
    m_styleItems.push_back(std::make_unique<CPencilItem>(line, static_cast<signed char>(flag ? 1 : 0)));
    if (!key || !*key || !GetPopupList())
        return;
    CStringZ name;
    name.LoadString(key);
    auto entry = std::make_shared<UI_LineStyleItem_Kesto>();
    entry->InitLabel(name.Str());
    const nubraui::controls::RectF frame = GetFrame();
    entry->SetLocalRect({0, 0, frame.width, frame.height});
    entry->m_lineStyle = *line;
    entry->m_styleIndex = static_cast<int>(m_styleItems.size()) - 1;
    GetPopupList()->AppendItem(entry);
    SetListSize(std::max(static_cast<float>(GetListWidth()), frame.width), GetPopupList()->GetContentHeight());
}

UI_LineStyleItem_Kesto* UI_LineStylePopup_Kesto::GetEntry(size_t index) const
{
    return GetPopupList() ? dynamic_cast<UI_LineStyleItem_Kesto*>(GetPopupList()->GetItem(index)) : nullptr;
}

// Style items without a key have no entry and give -1, which callers must check before using the
// result as an index.
int UI_LineStylePopup_Kesto::EntryOfStyle(size_t style) const
{
    if (!GetPopupList())
        return -1;
    for (size_t i = 0; i < GetPopupList()->GetItemCount(); ++i) {
        const UI_LineStyleItem_Kesto* entry = GetEntry(i);
        if (entry && entry->m_styleIndex == static_cast<int>(style))
            return static_cast<int>(i);
    }
    return -1;
}

void UI_LineStylePopup_Kesto::GetLineStyle(SHAPE_LINE* out) const
{
    const int selected = GetValue();
    if (!out || selected < 0)
        return;
    const UI_LineStyleItem_Kesto* entry = GetEntry(static_cast<size_t>(selected));
    // The selected value counts entries, not style items, so it is translated through the entry's
    // style index.
    if (!entry || entry->m_styleIndex < 0 || static_cast<size_t>(entry->m_styleIndex) >= m_styleItems.size())
        return;
    m_styleItems[static_cast<size_t>(entry->m_styleIndex)]->GetLineStyle(out);
}

void UI_LineStylePopup_Kesto::SelectEntry(int entry)
{
    // An entry out of range changes nothing, so asking for entry 0 of an empty list does no harm.
    if (!GetPopupList() || entry < 0 || static_cast<size_t>(entry) >= GetPopupList()->GetItemCount())
        return;
    SetValue(entry);
    for (size_t i = 0; i < GetPopupList()->GetItemCount(); ++i)
        GetPopupList()->SetItemHighlighted(i, static_cast<int>(i) == entry);
    RefreshCollapsedItem(false);
}

void UI_LineStylePopup_Kesto::SetLineStyle(const SHAPE_LINE& line)
{
    for (size_t i = 0; i < m_styleItems.size(); ++i) {
        const int entry = EntryOfStyle(i);
        if (entry >= 0 && ShapeLineEqual(&m_styleItems[i]->Line(), &line)) {
            SelectEntry(entry);
            return;
        }
    }
    SHAPE_LINE copy = line;
    PushItem(&copy, 0, false);
}

void UI_LineStylePopup_Kesto::PushItem(SHAPE_LINE* line, int, bool)
{
    if (!line)
        return;
    if (line->style == 0) {
        SelectEntry(0);
        return;
    }
    for (size_t i = 0; i < m_styleItems.size(); ++i) {
        const int entry = EntryOfStyle(i);
        if (entry < 0 || m_styleItems[i]->Line().style != line->style)
            continue;
        // Both copies must change together: GetLineStyle reads the item, while DrawItem draws the
        // entry's copy. If no entry has this kind, the selection stays as it is.
        m_styleItems[i]->SetLineStyle(*line);
        GetEntry(static_cast<size_t>(entry))->m_lineStyle = *line;
        SelectEntry(entry);
        return;
    }
}

bool UI_LineStylePopup_Kesto::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    // A press on any part of the popup is a press on the popup.
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress)
        node = this;
    return UI_PopupListBox_Kesto::UI_DoMouseEvent(node, mouse);
}

void UI_LineStylePopup_Kesto::PopupWindowClosing(bool byMouse)
{
    UI_PopupListBox_Kesto::PopupWindowClosing(byMouse);
    if (UI_HasKeyboardFocus())
        UI_GainKeyboardFocus(3);
}

void UI_LineStylePopup_Kesto::FillCollapsedItemSpace(nubraui::drawbot::Drawbot& drawbot,
                                                     const nubraui::controls::RectF& rect)
{
    UI_PopupListBox_Kesto::FillCollapsedItemSpace(drawbot, rect);
}

// ----- UI_LineStylePreview_Kesto

void UI_LineStylePreview_Kesto::UpdatePreview(const SHAPE_LINE& line, bool zoom)
{
    m_lineStyle = line;
    m_zoom = zoom;
    Redraw();
}

void UI_LineStylePreview_Kesto::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::controls::RectF frame = GetFrame();
    const nubraui::controls::RectF rect{0, 0, frame.width, frame.height};
    drawbot.SaveState();
    drawbot.ClipToRect({0, 0, rect.width, rect.height});
    drawbot.FillRect({0, 0, rect.width, rect.height}, {0, 0, 0, 1});
    const double scale = drawbot.GetScaleFactor();
    CBitBuffer bits;
    // When no buffer can be made the area stays black, and control still reaches RestoreState,
    // which must match the SaveState above.
    if (bits.CreateBits(static_cast<int32_t>((rect.x + rect.width) * scale),
                        static_cast<int32_t>((rect.y + rect.height) * scale))) {
        CDrawBits draw(&bits, true, true);
        DrawLineStylePreview(draw, rect, m_lineStyle, m_zoom, scale);
        draw.CopyToScreen(&drawbot, nullptr, 0, 0);
    }
    drawbot.RestoreState();
}

} // namespace tarvel
