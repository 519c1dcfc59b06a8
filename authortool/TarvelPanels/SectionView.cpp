/*
 * Draws and runs a collapsible section: a title line with a label and a disclosure button over a
 * content view. A click on the title line and a click on the button arrive by different paths, but
 * both set the modifier flag, go through DoSetOpened, call the finished listeners and redraw.
 * DoSetOpened holds the open state and tells the change listeners, while UpdateSize places the
 * label and the content in the section's frame. The children exist only after BuildChildren.
 */
#include "TarvelPanels/SectionView.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/NodeBuilder.h"
#include "nubraui/ui/Theme.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace tarvel::ui {

using nubraui::controls::UI_ControlChangedMessage;
using nubraui::ui::PointF;
using nubraui::ui::RectF;

namespace {

constexpr int kTitleTop = 249;
constexpr int kTitleBottom = 250;
constexpr int kTitleLine = 333;

nubraui::drawbot::ColorRGBA Blend(const nubraui::drawbot::ColorRGBA& a, const nubraui::drawbot::ColorRGBA& b,
                                  float t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
            a.alpha + (b.alpha - a.alpha) * t};
}

} // namespace

// A headerless section has no title line to hold a button, so m_hasDisclosure is false there even
// when withDisclosure is true.
SectionView::SectionView(const std::u16string& label, bool headerless, bool withDisclosure, bool initiallyOpen,
                         bool keepContent)
    : m_labelText(label), m_opened(initiallyOpen), m_headerless(headerless),
      m_hasDisclosure(withDisclosure && !headerless), m_withDisclosure(withDisclosure), m_keepContent(keepContent),
      m_openPercentage(initiallyOpen ? 100 : 0)
{
}

void SectionView::BuildChildren()
{
    m_content = std::make_shared<nubraui::controls::UI_LayoutSubView>();
    AppendChild(m_content);
    if (m_hasDisclosure) {
        auto button = std::make_shared<nubraui::controls::UI_PictureButton>();
        button->SetFrame({0, 0, 20, 20});
        button->SetValue(m_opened ? 1 : 0);
        // Both button callbacks capture a plain this: the section owns the button, so a counted
        // reference here would form a cycle and keep both alive.
        button->SetImageSupplyFunction([this](nubraui::controls::UI_PictureSupplyMessage* message) {
            SupplyIcon(message, GetDisclosureIconName(), kestopro::kIconSm, false);
        });
        button->SetSpringLoaded(false);
        button->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { DisclosureButtonChanged(message); });
        button->SetVisible(m_withDisclosure);
        m_disclosure = button;
        AppendChild(button);
    }
    const float left = m_withDisclosure ? 20 : 8;
    if (!m_headerless) {
        m_label = std::make_shared<nubraui::controls::UI_StaticText>(m_labelText);
        m_label->SetFrame({left, 0, 100, 20});
        AppendChild(m_label);
    }
}

PointF SectionView::GetSizeForContentSize(PointF size) const
{
    // Adds a border of 1 on each side plus the title line, the reverse of UpdateSize: content of
    // 200 by 100 gives 202 by 122 with a title and 202 by 102 without.
    return {size.x + 2, size.y + GetHeaderHeight() + 2};
}

void SectionView::SetLabel(const std::u16string& text)
{
    m_labelText = text;
    if (m_label)
        m_label->SetText(text);
}

void SectionView::SetLabelWidth(float width)
{
    if (!m_label)
        return;
    RectF frame = m_label->GetFrame();
    // The width counts from the section's left edge: with the label at 20, a width of 200 leaves
    // 175 for the label and a gap of 5. The next UpdateSize replaces this with the preferred
    // width.
    frame.width = width - frame.x - 5;
    m_label->SetFrame(frame);
}

// Only the change listeners hear of this path; the finished listeners are called from the two
// click handlers.
void SectionView::SetOpened(bool open)
{
    DoSetOpened(open);
    if (m_disclosure)
        m_disclosure->SetValue(open ? 1 : 0);
}

void SectionView::DoSetOpened(bool open)
{
    if (open == m_opened)
        return;
    m_opened = open;
    m_openPercentage = open ? 100 : 0;
    if (m_content) {
        if (!m_keepContent)
            m_content->SetVisible(open);
        else if (open)
            m_content->SetVisible(true);
    }
    // The list is copied because a listener may add another one while the loop runs, which could
    // reallocate m_changed under it.
    const std::vector<OpenStateCallbackP> callbacks = m_changed;
    for (const OpenStateCallbackP& callback : callbacks)
        if (callback && *callback)
            (*callback)(this, m_opened, m_modifier);
    // Runs after the listeners, so the content is placed in whatever frame they leave. It also
    // catches up content that UpdateSize passed over while the section was closed.
    UpdateSize(UI_GetLocalRectF());
}

std::string SectionView::GetDisclosureIconName() const
{
    // Whole steps of 25: 0 gives OpenAccordion01, 60 gives OpenAccordion03 and 100 gives
    // OpenAccordion05, while 125 or more falls through to the plain name.
    const int step = m_openPercentage / 25;
    if (step >= 0 && step <= 4)
        return "OpenAccordion0" + std::to_string(step + 1);
    return "OpenAccordion";
}

void SectionView::UpdateSize(const RectF& rect)
{
    if (m_label) {
        RectF frame = m_label->GetFrame();
        frame.width = m_label->GetPreferredSize().width + 4;
        m_label->SetFrame(frame);
    }
    if (m_content && (m_opened || m_keepContent)) {
        const float header = GetHeaderHeight();
        m_content->SetFrame({rect.x + 1, rect.y + header + 1, rect.width - 2, rect.height - header - 2});
    }
}

void SectionView::UI_SizeChanged()
{
    UpdateSize(UI_GetLocalRectF());
}

void SectionView::DrawTitleLine(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF r = UI_GetLocalRectF();
    drawbot.SaveState();
    drawbot.ClipToRect({r.x, r.y, r.x + r.width, r.y + r.height});
    // A vertical gradient over the title line, one row at a time (drawing
    // rectangles are left, top, right, bottom).
    const auto top = nubraui::ui::GetColor(kTitleTop);
    const auto bottom = nubraui::ui::GetColor(kTitleBottom);
    constexpr int kRows = 16;
    for (int row = 0; row < kRows; ++row)
        drawbot.FillRect({r.x + 2, r.y + 2 + row, r.x + r.width - 2, r.y + 3 + row},
                         Blend(top, bottom, static_cast<float>(row) / (kRows - 1)));
    const auto line = nubraui::ui::GetColor(kTitleLine);
    drawbot.StrokeLine(r.x, r.y + 19.5f, r.x + r.width, r.y + 19.5f, line, 1);
    drawbot.StrokeLine(r.x, r.y + 0.5f, r.x + r.width, r.y + 0.5f, line, 1);
    drawbot.RestoreState();
}

void SectionView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    if (!m_headerless)
        DrawTitleLine(drawbot);
    // The content kept while the section is closed shows only within the
    // section's frame (the title line alone once it is closed).
    const RectF r = UI_GetLocalRectF();
    drawbot.SaveState();
    drawbot.ClipToRect({r.x, r.y, r.x + r.width, r.y + r.height});
    DrawChildren(drawbot);
    drawbot.RestoreState();
}

void SectionView::CallFinished()
{
    const std::vector<OpenStateCallbackP> callbacks = m_finished;
    for (const OpenStateCallbackP& callback : callbacks)
        if (callback && *callback)
            (*callback)(this, m_opened, m_modifier);
}

bool SectionView::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    const RectF r = UI_GetLocalRectF();
    const PointF p = event.GetPosition();
    const bool onTitle = p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + kHeaderHeight;
    nubraui::controls::UI_View* child = ChildAt(p);
    // A press on the button itself is left to the dispatch below and comes back through
    // DisclosureButtonChanged; taking it here as well would toggle the section twice.
    const bool onSelfOrLabel = !child || child == m_label.get();
    if (event.GetAction() == nubraui::ui::MouseEvent::kPress && !m_headerless && m_hasDisclosure && r.width > 0 &&
        onTitle && onSelfOrLabel) {
        m_modifier = (event.GetModifiers() & kAllSectionsModifier) != 0;
        const bool wasOpen = m_disclosure->GetValue() == 1;
        DoSetOpened(!wasOpen);
        CallFinished();
        // The press never reached the button, so its value is set by hand. Until this line the
        // listeners still read the old value from it.
        m_disclosure->SetValue(!wasOpen ? 1 : 0);
        Redraw();
        return true;
    }
    return DispatchMouseToChild(event);
}

void SectionView::DisclosureButtonChanged(UI_ControlChangedMessage* message)
{
    if (!message || !m_disclosure)
        return;
    // The triangle toggles its value before it reports the click: the new
    // value is the state asked for.
    m_modifier = (m_disclosure->GetChangeModifiers() & kAllSectionsModifier) != 0;
    DoSetOpened(m_disclosure->GetValue() == 1);
    CallFinished();
    Redraw();
}

} // namespace tarvel::ui
