#include "TarvelPanels/GradientEditor.h"

#include <algorithm>
#include <cmath>

#include "ColorManagement/manager/ColorManager.h"
#include "Cursor/KsCursor.h"
#include "Renderer/tarvel/Previews.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/PanelActiveView.h"
#include "nubraui/ui/Theme.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using nubraui::controls::PointF;
using VRect = nubraui::controls::RectF;
using nubraui::drawbot::ColorRGBA;
using nubraui::ui::MouseEvent;

namespace {

SRGB Colour(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

ColorRGBA Rgba(SRGB c)
{
    return {c.rgb.red / 255.0f, c.rgb.green / 255.0f, c.rgb.blue / 255.0f, c.rgb.alpha / 255.0f};
}

bool Inside(const VRect& r, PointF p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

// ----- The markers

GradientBulb::GradientBulb() : KestoColorSwatchButton(kSwatchSolidsOnly) {}

void GradientBulb::SetSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    Redraw();
}

VRect GradientBulb::GetSwatchRect() const
{
    VRect r = UI_GetLocalRectF();
    r.y += 5;
    r.height = std::max(0.0f, r.height - 5);
    return r;
}

void GradientBulb::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const VRect s = GetSwatchRect();
    const float scale = static_cast<float>(std::max(1.0, GetViewScaleFactor()));
    const VRect local = UI_GetLocalRectF();
    nubraui::drawbot::Path arrow;
    arrow.MoveTo(s.x, s.y);
    arrow.LineTo(local.x + local.width / 2, local.y + 1);
    arrow.LineTo(s.x + s.width - (2 - scale), s.y - (2 - scale));
    arrow.LineTo(s.x, s.y);
    drawbot.FillPath(arrow, m_selected ? ColorRGBA{0, 0, 0, 1} : ColorRGBA{1, 1, 1, 1});
    drawbot.StrokePath(arrow, {nubraui::ui::GetColor(19), 1 / scale, {}});
    DrawSwatch(&drawbot, {s.x, s.y, s.x + s.width, s.y + s.height});
    drawbot.StrokeRect({s.x + 1, s.y + 1, s.x + s.width - 1 - (2 - scale), s.y + s.height - 1},
                       nubraui::ui::GetColor(25), 1);
}

bool GradientBulb::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event)
{
    if (!IsEnabled())
        return false;
    return event.GetAction() == MouseEvent::kRelease;
}

// ----- The editor

GradientEditor::GradientEditor()
{
    SetNodeID("GradientEditor");
    m_fill.color = Colour(0xFF000000);
    m_fill.style = SHAPE_FILL::fillLinearGradient;
    MatrixIdentity(&m_fill.matrix);
    m_fill.gradCount = 2;
    m_fill.posArray[0] = 0;
    m_fill.posArray[1] = 255;
    m_fill.colorArray[0] = Colour(0xFF000000);
    m_fill.colorArray[1] = Colour(0xFFFFFFFF);
    m_spare = Colour(0xFF000000);
    m_current = Colour(0xFF000000);
    m_offBar = -1;
    LoadStops();
}

GradientEditor::~GradientEditor() = default;

void GradientEditor::Layout()
{
    const VRect r = UI_GetLocalRectF();
    m_barLeft = r.x + 4 + kMarkerWidth / 2 - 1;
    m_barWidth = r.x + r.width - 4 - (kMarkerWidth - 2);
    m_barTop = r.y + 4;
    m_barHeight = r.y + r.height - 4 - kMarkerHeight - 3;
    m_bandLeft = m_barLeft;
    m_bandTop = m_barTop;
    m_bandWidth = m_barWidth;
    m_bandHeight = m_barHeight + kMarkerHeight;
}

void GradientEditor::LoadStops()
{
    m_count = std::clamp<int>(m_fill.gradCount, 0, kMaxStops);
    for (int i = 0; i < m_count; ++i) {
        m_ratios[i] = m_fill.posArray[i];
        m_colors[i] = m_fill.colorArray[i];
    }
}

void GradientEditor::UI_SizeChanged()
{
    Layout();
    LoadStops();
    ResetSwatchBulbs();
}

void GradientEditor::SetGradient(const SHAPE_FILL* fill)
{
    if (!fill)
        return;
    Layout();
    m_fill = *fill;
    m_fill.gradCount = static_cast<uint8_t>(std::clamp<int>(m_fill.gradCount, 0, kMaxStops));
    LoadStops();
    ResetSwatchBulbs();
    Redraw();
}

void GradientEditor::GetGradient(SHAPE_FILL* fill) const
{
    if (fill)
        *fill = m_fill;
}

SRGB GradientEditor::GetCurrentBulbColor() const
{
    if (m_selected >= 0 && m_selected < m_count)
        return m_colors[m_selected];
    return m_selected == -1 ? m_spare : m_current;
}

void GradientEditor::SetCurrentBulbColor(SRGB color, bool)
{
    if (m_selected < 0 || m_selected >= m_count) {
        m_spare = color;
        return;
    }
    m_colors[m_selected] = color;
    if (m_selected < static_cast<int>(m_bulbs.size()))
        m_bulbs[m_selected]->SetColor(Rgba(color));
    ConvertPointsToGradient();
}

void GradientEditor::SetForColorPanel(bool forColorPanel)
{
    if (m_forColorPanel == forColorPanel)
        return;
    m_forColorPanel = forColorPanel;
    ResetSwatchBulbs();
}

void GradientEditor::SyncValues(const GradientEditor& other)
{
    if (&other == this)
        return;
    m_fill = other.m_fill;
    m_count = other.m_count;
    m_ratios = other.m_ratios;
    m_colors = other.m_colors;
    m_fixed = other.m_fixed;
    m_spare = other.m_spare;
    m_selected = other.m_selected;
    m_current = other.m_current;
    m_offBar = other.m_offBar;
    m_dragAllowed = other.m_dragAllowed;
    m_stopPopupOpen = other.m_stopPopupOpen;
    m_forColorPanel = other.m_forColorPanel;
    // The band and bar follow this editor's own size; its markers are its
    // own children.
    Layout();
    ResetSwatchBulbs();
}

void GradientEditor::SetFixedRatio(int ratio, bool fixed)
{
    if (ratio >= 0 && ratio <= 255)
        m_fixed[ratio] = fixed ? 1 : 0;
}

int GradientEditor::RatioFromX(float x) const
{
    const int n = static_cast<int>(x - m_barLeft - 1);
    if (n < 0)
        return 0;
    const int m = static_cast<int>(m_barWidth - 3);
    if (n > m)
        return 255;
    return m > 0 ? n * 255 / m : 0;
}

VRect GradientEditor::MarkerRect(int ratio) const
{
    const float left =
        static_cast<float>(static_cast<int>((m_barWidth - 3) * ratio / 255)) - kMarkerWidth / 2 + 1 + m_barLeft;
    const float top = m_forColorPanel ? m_barTop + m_barHeight + 2 : m_barTop + m_barHeight - 2;
    return {left, top, kMarkerWidth, kMarkerHeight};
}

bool GradientEditor::HitTest(PointF point, int* index, int* offset, int* kind) const
{
    for (int i = 0; i < m_count; ++i) {
        VRect r = MarkerRect(m_ratios[i]);
        r.width += 1;
        if (!Inside(r, point))
            continue;
        int hit = i;
        int hitKind = 1;
        if (m_fixed[m_ratios[i]]) {
            for (int j = 0; j < m_count; ++j) {
                VRect other = MarkerRect(m_ratios[j]);
                other.width += 1;
                if (j != i && Inside(other, point)) {
                    hit = j;
                    hitKind = 2;
                    break;
                }
            }
        }
        const VRect m = MarkerRect(m_ratios[hit]);
        if (index)
            *index = hit;
        if (offset)
            *offset = static_cast<int>(point.x - (m.x + m.width / 2));
        if (kind)
            *kind = hitKind;
        return true;
    }
    return false;
}

SRGB GradientEditor::CalcColorFromPt(PointF point) const
{
    if (m_count <= 0)
        return m_spare;
    const int r = RatioFromX(point.x);
    int d = 0;
    SRGB previous = m_colors[0];
    for (int i = 0; i < m_count; ++i) {
        const int f = m_ratios[i];
        if (f >= r && r >= d) {
            if (f == d)
                return m_colors[i];
            const SRGB c = m_colors[i];
            auto mix = [&](int from, int to) { return static_cast<uint8_t>(from + (r - d) * (to - from) / (f - d)); };
            SRGB out;
            out.rgb.red = mix(previous.rgb.red, c.rgb.red);
            out.rgb.green = mix(previous.rgb.green, c.rgb.green);
            out.rgb.blue = mix(previous.rgb.blue, c.rgb.blue);
            out.rgb.alpha = mix(previous.rgb.alpha, c.rgb.alpha);
            return out;
        }
        d = f;
        previous = m_colors[i];
    }
    return m_colors[m_count - 1];
}

int GradientEditor::AddControl(int ratio, SRGB color)
{
    if (m_count >= kMaxStops)
        return -1;
    ratio = std::clamp(ratio, 0, 255);
    int at = 0;
    while (at < m_count && m_ratios[at] <= ratio)
        ++at;
    for (int i = m_count; i > at; --i) {
        m_ratios[i] = m_ratios[i - 1];
        m_colors[i] = m_colors[i - 1];
    }
    m_ratios[at] = ratio;
    m_colors[at] = color;
    ++m_count;
    m_selected = at;
    ResetSwatchBulbs();
    ConvertPointsToGradient();
    return at;
}

bool GradientEditor::DeleteControl(int index)
{
    if (m_count < 3 || index < 0 || index >= m_count)
        return false;
    if (index < static_cast<int>(m_bulbs.size()))
        m_bulbs[index]->SetVisible(false);
    for (int i = index; i < m_count - 1; ++i) {
        m_ratios[i] = m_ratios[i + 1];
        m_colors[i] = m_colors[i + 1];
    }
    --m_count;
    m_selected = index > 0 ? index - 1 : 0;
    if (m_offBar == index)
        m_offBar = -1;
    ResetSwatchBulbs();
    ConvertPointsToGradient();
    return true;
}

void GradientEditor::MoveControl(int index, int ratio)
{
    if (index < 0 || index >= m_count)
        return;
    ratio = std::clamp(ratio, 0, 255);
    int k = m_count - 1;
    for (int i = 0; i < m_count; ++i)
        if (m_ratios[i] > ratio) {
            k = i - 1 >= index ? i - 1 : i;
            break;
        }
    const SRGB color = m_colors[index];
    if (k > index)
        for (int i = index; i < k; ++i) {
            m_ratios[i] = m_ratios[i + 1];
            m_colors[i] = m_colors[i + 1];
        }
    else
        for (int i = index; i > k; --i) {
            m_ratios[i] = m_ratios[i - 1];
            m_colors[i] = m_colors[i - 1];
        }
    m_ratios[k] = ratio;
    m_colors[k] = color;
    m_selected = k;
    if (k != index) {
        ResetSwatchBulbs();
        // Who hears of the change reads the stops re-sorted.
        StoreStops();
        NotifyChanged();
    } else if (k < static_cast<int>(m_bulbs.size())) {
        const VRect r = MarkerRect(ratio);
        m_bulbs[k]->SetFrame(r);
    }
}

void GradientEditor::SetActiveIndex(int index)
{
    const int previous = m_selected;
    if (previous >= 0 && previous < static_cast<int>(m_bulbs.size()))
        m_bulbs[previous]->SetSelected(false);
    m_selected = index;
    if (index >= 0 && index < static_cast<int>(m_bulbs.size()))
        m_bulbs[index]->SetSelected(true);
    if (m_forColorPanel && index != previous)
        NotifyChanged();
}

namespace {

// The stage view's undo grouping of gradient edits: a drag's later steps
// continue the change its first step opened.
void SetNewUndoableChange(bool startNew)
{
    if (CSketchView* view = kestoauth::PanelActiveView())
        view->SetNewUndoableChange(startNew);
}

}  // namespace

void GradientEditor::NotifyChanged()
{
    theColorManager.SyncGradEditorValues(this);
    if (m_changed && *m_changed)
        (*m_changed)();
    // A step that changes twice (a stop carried past its neighbour, then
    // the fill rebuilt) continues with its second change what its first
    // opened.
    if (m_inDragStep)
        SetNewUndoableChange(false);
}

void GradientEditor::ResetSwatchBulbs()
{
    for (const GradientBulbP& bulb : m_bulbs) {
        bulb->SetVisible(false);
        RemoveChild(bulb.get());
    }
    m_bulbs.clear();
    if (m_selected < 0 || m_selected >= m_count)
        m_selected = 0;
    for (int i = 0; i < m_count; ++i) {
        auto bulb = std::make_shared<GradientBulb>();
        bulb->SetFrame(MarkerRect(m_ratios[i]));
        bulb->SetColor(Rgba(m_colors[i]));
        bulb->SetSelected(i == m_selected);
        GradientBulb* raw = bulb.get();
        bulb->NotifyWhenChanged([this, raw](auto*) { BulbChanged(raw); });
        if (i == m_offBar)
            bulb->SetVisible(false);
        AppendChild(bulb);
        m_bulbs.push_back(bulb);
    }
}

void GradientEditor::StoreStops()
{
    m_fill.gradCount = static_cast<uint8_t>(m_count);
    for (int i = 0; i < m_count; ++i) {
        m_fill.posArray[i] = static_cast<uint8_t>(m_ratios[i]);
        m_fill.colorArray[i] = m_colors[i];
    }
}

void GradientEditor::ConvertPointsToGradient()
{
    StoreStops();
    NotifyChanged();
    Redraw();
}

void GradientEditor::BulbChanged(GradientBulb* bulb)
{
    const auto it = std::find_if(m_bulbs.begin(), m_bulbs.end(), [bulb](const GradientBulbP& b) { return b.get() == bulb; });
    if (it == m_bulbs.end())
        return;
    const int index = static_cast<int>(it - m_bulbs.begin());
    m_selected = index;
    const ColorRGBA c = bulb->GetValue();
    SRGB color;
    color.rgb.red = static_cast<uint8_t>(std::clamp(c.red, 0.0f, 1.0f) * 255);
    color.rgb.green = static_cast<uint8_t>(std::clamp(c.green, 0.0f, 1.0f) * 255);
    color.rgb.blue = static_cast<uint8_t>(std::clamp(c.blue, 0.0f, 1.0f) * 255);
    color.rgb.alpha = static_cast<uint8_t>(std::clamp(c.alpha, 0.0f, 1.0f) * 255);
    m_colors[index] = color;
    ResetSwatchBulbs();
    ConvertPointsToGradient();
}

void GradientEditor::ShowActiveBulbPopup(PointF point)
{
    if (m_selected < 0 || m_selected >= m_count || m_selected >= static_cast<int>(m_bulbs.size()))
        return;
    if (!Inside(MarkerRect(m_ratios[m_selected]), point))
        return;
    if (nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get();
        nodes && nodes->GetInputCapture() && nodes->GetInputCapture()->GetNode() == this)
        nodes->EndInputCapture(false);
    m_stopPopupOpen = true;
    GradientBulb& bulb = *m_bulbs[m_selected];
    if (m_fixed[m_ratios[m_selected]]) {
        bulb.SetOptionFlags(bulb.GetSwatchOptions() | KestoColorSwatchButton::kSwatchNoAlpha);
        bulb.ShowPopup(false);
    } else {
        bulb.ShowPopup(true);
    }
    m_stopPopupOpen = false;
}

bool GradientEditor::IsStopColorBeingEdited() const
{
    for (const GradientBulbP& bulb : m_bulbs)
        if (const KestoSwatchPopup* popup = bulb->GetPopup();
            popup && !popup->IsClosing() &&
            (popup->IsShown() ||
             (dynamic_cast<const KestoColorSwatchPopup*>(popup) &&
              static_cast<const KestoColorSwatchPopup*>(popup)->mColorDialogOpen)))
            return true;
    return false;
}

void GradientEditor::MouseMove(PointF point)
{
    if (m_selected < 0 || m_selected >= m_count)
        return;
    const int r = RatioFromX(point.x);
    m_inDragStep = true;
    if (!BelowBand(point.y, 2)) {
        if (m_offBar >= 0) {
            if (m_offBar < static_cast<int>(m_bulbs.size()))
                m_bulbs[m_offBar]->SetVisible(true);
            m_offBar = -1;
        } else {
            if (r == m_ratios[m_selected]) {
                m_inDragStep = false;
                return;
            }
            MoveControl(m_selected, r);
        }
        ConvertPointsToGradient();
    } else if (m_count >= 3 && m_offBar < 0) {
        m_offBar = m_selected;
        if (m_offBar < static_cast<int>(m_bulbs.size()))
            m_bulbs[m_offBar]->SetVisible(false);
        Redraw();
    }
    m_inDragStep = false;
    SetNewUndoableChange(false);
}

void GradientEditor::LButtonUp(PointF point)
{
    SetNewUndoableChange(true);
    if (!BelowBand(point.y, 1)) {
        // Let go back on the band with no move there: the stop stays and its
        // marker shows again.
        if (m_offBar >= 0) {
            if (m_offBar < static_cast<int>(m_bulbs.size()))
                m_bulbs[m_offBar]->SetVisible(true);
            m_offBar = -1;
            Redraw();
        }
        return;
    }
    if (m_offBar >= 0 && m_count >= 3) {
        const int gone = m_offBar;
        m_offBar = -1;
        DeleteControl(gone);
    } else if (m_offBar >= 0) {
        m_offBar = -1;
        ResetSwatchBulbs();
    }
}

bool GradientEditor::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event)
{
    if (event.GetAction() != MouseEvent::kPress || event.GetButton() != 1 || !IsEnabled())
        return false;
    const PointF p = event.GetPosition();
    int index = -1, offset = 0, kind = 0;
    if (HitTest(p, &index, &offset, &kind)) {
        SetActiveIndex(index);
        m_current = m_colors[index];
    } else {
        if (m_count >= kMaxStops)
            return true;
        const SRGB color = CalcColorFromPt(p);
        index = AddControl(RatioFromX(p.x), color);
        SetActiveIndex(index);
        m_current = color;
    }
    if ((event.GetModifiers() & nubraui::ui::kModControl) && m_count >= 3 && m_selected >= 0) {
        DeleteControl(m_selected);
        return true;
    }
    m_dragAllowed = !(m_selected >= 0 && m_fixed[m_ratios[m_selected]] && kind < 2);
    if (nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get(true))
        nodes->BeginInputCapture(std::make_shared<GradientEditorInputCapture>(this, event));
    return true;
}

bool GradientEditor::UI_DoCursor(nubraui::ui::UI_Node*, nubraui::ui::PointF point, uint8_t)
{
    if (!Inside(UI_GetLocalRectF(), point))
        return false;
    ks::Cursor::SetCursor(HitTest(point, nullptr, nullptr, nullptr) ? kCursorSelect : kCursorSelectAdd);
    return true;
}

void GradientEditor::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    if (m_barWidth > 0 && m_barHeight > 0) {
        // Left to right across the bar (the fill is mapped onto it).
        SHAPE_FILL bar = m_fill;
        bar.style = SHAPE_FILL::fillLinearGradient;
        DrawFancyFillInPoints(drawbot, {m_barLeft, m_barTop, m_barLeft + m_barWidth, m_barTop + m_barHeight}, bar);
        if (m_forColorPanel)
            drawbot.StrokeRect({m_barLeft - 1, m_barTop - 1, m_barLeft + m_barWidth + 1, m_barTop + m_barHeight + 1},
                               nubraui::ui::GetColor(20), 2);
    }
    DrawChildren(drawbot);
}

// ----- The press

GradientEditor::GradientEditorInputCapture::GradientEditorInputCapture(GradientEditor* editor, const MouseEvent& press)
    : InputCapture(editor, press), m_editor(editor), m_x(press.GetPosition().x), m_y(press.GetPosition().y)
{
}

bool GradientEditor::GradientEditorInputCapture::DoMouseEvent(const MouseEvent& event)
{
    const PointF p = event.GetPosition();
    if (event.GetAction() == MouseEvent::kMove) {
        if (!m_editor->IsDragAllowed())
            return true;
        if (!m_moved && (std::fabs(p.x - m_x) > 1 || p.y - m_y > 10))
            m_moved = true;
        if (m_moved)
            m_editor->MouseMove(p);
        return true;
    }
    if (event.GetAction() != MouseEvent::kRelease)
        return false;
    if (!m_moved) {
        if (m_editor->IsForColorPanel()) {
            if (GetPressEvent().GetClickCount() > 1 || event.GetClickCount() > 1) {
                m_editor->ShowActiveBulbPopup(p);
                return true;
            }
        } else {
            m_editor->ShowActiveBulbPopup(p);
            return true;
        }
    }
    m_editor->LButtonUp(p);
    return true;
}

void GradientEditor::GradientEditorInputCapture::End()
{
    if (m_moved)
        SetNewUndoableChange(true);
}

// ----- The popup

namespace {

// The popup's background, which draws the editor over itself: the editor
// takes the mouse and chooses the cursor there.
class EditorBackground : public UI_PopupBG_Kesto {
public:
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event) override
    {
        return DispatchMouseToChild(event);
    }
    bool UI_DoCursor(nubraui::ui::UI_Node*, nubraui::ui::PointF point, uint8_t modifiers) override
    {
        nubraui::controls::UI_View* child = ChildAt(point);
        if (!child)
            return false;
        const VRect f = child->GetFrame();
        return child->UI_DoCursor(child, {point.x - f.x, point.y - f.y}, modifiers);
    }
};

}  // namespace

GradientEditorPopup::GradientEditorPopup(nubraui::ui::UI_Node* owner)
    : KestoSwatchPopup(owner), m_container(std::make_shared<nubraui::controls::UI_View>()),
      m_background(std::make_shared<EditorBackground>()), m_editor(std::make_shared<GradientEditor>())
{
    SetNodeID("GradientEditorPopup");
    AppendChild(m_container);
    m_container->AppendChild(m_background);
    m_background->AppendChild(m_editor);
    m_editor->InstallGradientChangedFunction(std::make_shared<std::function<void()>>([this] {
        SendColorChangedMessage();
    }));
    UI_RegisterMouseFilter(true);
}

GradientEditorPopup::~GradientEditorPopup()
{
    UI_RegisterMouseFilter(false);
}

void GradientEditorPopup::UI_Show(bool show)
{
    if (show) {
        UI_SetShown(true);
        KestoSwatchPopup::UI_Show(true);
        return;
    }
    if (IsClosing())
        return;
    if (nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get();
        nodes && nodes->GetInputCapture() && nodes->GetInputCapture()->GetNode() == m_editor.get())
        nodes->EndInputCapture(false);
    SendColorChangedMessage();
    UI_SetShown(false);
    KestoSwatchPopup::UI_Show(false);
    ClosePopupWindow();
}

namespace {

bool ColorPickerDialogOpen()
{
    const kestopro::Application* app = kestopro::Application::Get();
    return app && app->pickerDialogOpen;
}

}  // namespace

bool GradientEditorPopup::UI_DoPreMouseEvent(nubraui::ui::UI_Node* node, const MouseEvent& event)
{
    if (event.GetAction() != MouseEvent::kPress || !IsShown() || IsClosing())
        return false;
    for (auto* sub = dynamic_cast<nubraui::ui::UI_SubView*>(node); sub; sub = sub->UI_GetParent())
        if (dynamic_cast<KestoSwatchPopup*>(sub))
            return false;
    if (ColorPickerDialogOpen())
        return false;
    const bool onOwner = node && node == mOwner;
    UI_Hide(true);
    return onOwner;
}

void GradientEditorPopup::UI_ActivationChanged(int state)
{
    if (state != kDeactivated || IsClosing())
        return;
    if (m_editor->IsStopPopupOpening() || m_editor->IsStopColorBeingEdited() || ColorPickerDialogOpen())
        return;
    UI_Hide(true);
}

void GradientEditorPopup::ClosedByScreen()
{
    const bool wasShown = IsShown();
    KestoSwatchPopup::ClosedByScreen();
    if (wasShown)
        UI_ActivationChanged(kDeactivated);
}

void GradientEditorPopup::UI_SizeChanged()
{
    const VRect r = UI_GetLocalRectF();
    m_container->SetFrame(r);
    m_background->SetFrame(r);
    m_editor->SetFrame(r);
}

void GradientEditorPopup::SetInitialColor(const TarvelColorDef& color, bool)
{
    SHAPE_FILL fill = *color.GetShapeFill();
    fill.matrix = color.GetMatrix();
    m_editor->SetGradient(&fill);
}

TarvelColorDef GradientEditorPopup::GetCurrentColor() const
{
    SHAPE_FILL fill;
    m_editor->GetGradient(&fill);
    TarvelColorDef def({0, 0, 0, 1}, true);
    def.SetShapeFill(fill);
    def.SetMatrix(fill.matrix);
    return def;
}

void GradientEditorPopup::SetGradientType(int type)
{
    m_editor->SetFixedRatio(0, type == 0);
    m_editor->SetFixedRatio(128, type != 0);
}

void InstallGradientEditorHooks()
{
    CColorManager::SetGradientEditorHooks(
        {[] { return std::make_shared<GradientEditor>(); },
         [](GradientEditor& to, GradientEditor& from) { to.SyncValues(from); }});
}

void InstallGradientEditorPopup()
{
    KestoColorSwatchButton::SetGradientPopupFactory([](nubraui::ui::UI_Node* owner, int type) {
        auto popup = std::make_shared<GradientEditorPopup>(owner);
        popup->SetGradientType(type);
        return std::static_pointer_cast<KestoSwatchPopup>(popup);
    });
}

}  // namespace tarvel
