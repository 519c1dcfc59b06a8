/*
 * Measures text for the controls and carries the shared view tree: frames, visibility, drawing,
 * mouse routing and redraw requests, with the controls' own behaviour on top. Setters store the
 * new state and then call Changed, which syncs the view's peer or, without one, asks for a redraw
 * up the tree. Mouse events go down through DispatchMouseToChild, one level at a time. What the
 * user does comes in through separate entry points that check the enabled state and end in Notify,
 * while plain setters send no message. The text measurers and the control host's presenter are one
 * per process and can be replaced.
 */
#include "nubraui/controls/Controls.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nubraui::controls {

namespace {

// The slot is a local static, so it exists from the first call on, even if that call comes while
// other static objects are still being built.
TextMeasurer& Measurer()
{
    static TextMeasurer measurer;
    return measurer;
}

FontTextMeasurer& FontMeasurer()
{
    static FontTextMeasurer measurer;
    return measurer;
}

} // namespace

// Answers the measurer it replaces, so a caller can put that one back when it is done.
TextMeasurer SetTextMeasurer(TextMeasurer measurer)
{
    TextMeasurer previous = std::move(Measurer());
    Measurer() = std::move(measurer);
    return previous;
}

FontTextMeasurer SetFontTextMeasurer(FontTextMeasurer measurer)
{
    FontTextMeasurer previous = std::move(FontMeasurer());
    FontMeasurer() = std::move(measurer);
    return previous;
}

// The font measurer has the first say as it sees the whole font. Without one, only the size goes
// on, and family and style no longer count.
SizeF MeasureText(std::u16string_view text, const TextFont& font, float wrapWidth)
{
    if (FontMeasurer())
        return FontMeasurer()(text, font, wrapWidth);
    return MeasureText(text, font.size, wrapWidth);
}

SizeF MeasureText(std::u16string_view text, float fontSize, float wrapWidth)
{
    if (Measurer())
        return Measurer()(text, fontSize, wrapWidth);
    return MeasureTextFixed(text, fontSize, wrapWidth);
}

SizeF MeasureTextFixed(std::u16string_view text, float fontSize, float wrapWidth)
{
    const float advance = 0.6f * fontSize;
    const float lineHeight = std::ceil(1.25f * fontSize);
    // Zero stands for no wrapping. With wrapping a line holds at least one character, even when
    // the width is smaller than that, or the loop below would never get through the paragraph.
    const size_t perLine = wrapWidth > 0 ? std::max<size_t>(1, static_cast<size_t>(wrapWidth / advance)) : 0;
    size_t lines = 0;
    size_t widest = 0;
    size_t start = 0;
    // The test is <= so that an empty text still counts as one line, and a newline at the very end
    // adds an empty line after it.
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view paragraph = text.substr(start, end - start);
        // Greedy breaking at spaces; a word longer than a line is cut.
        while (true) {
            if (perLine == 0 || paragraph.size() <= perLine) {
                widest = std::max(widest, paragraph.size());
                ++lines;
                break;
            }
            // The search starts at index perLine, one past the last character that fits, so a word
            // that fills the line exactly is kept whole when a space follows it.
            size_t cut = paragraph.rfind(u' ', perLine);
            size_t next = cut;
            // A space at index 0 would give an empty line, so it is treated like no space at all:
            // the cut falls at the full line, and no character is skipped.
            if (cut == std::u16string_view::npos || cut == 0) {
                cut = perLine;
                next = perLine;
            } else {
                next = cut + 1;
            }
            widest = std::max(widest, cut);
            ++lines;
            paragraph = paragraph.substr(next);
        }
        start = end + 1;
    }
    return {std::ceil(static_cast<float>(widest) * advance), static_cast<float>(lines) * lineHeight};
}

// ----- UI_View

UI_View::~UI_View()
{
    // A peer that outlives this view keeps no way to it.
    if (ViewPeer* peer = std::exchange(m_viewPeer, nullptr))
        peer->PeerNodeGone();
    // Children that outlive this view keep no way up to it.
    for (const UI_ViewP& child : m_children) {
        child->m_parentView = nullptr;
        // The sub-view parent is cleared only if it is still this view, so a child placed under
        // another one keeps that link.
        if (child->UI_GetParent() == this)
            child->UI_SetParent(nullptr);
    }
}

// The size goes to the node before Changed, so a peer that syncs there finds the new size. An
// equal frame is not filtered out and syncs again.
void UI_View::SetFrame(const RectF& frame)
{
    m_frame = frame;
    UI_SetSize(frame.width, frame.height);
    Changed();
}

void UI_View::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Changed();
}

// One hidden view on the way up is enough for false. Only the control parents are asked, not the
// sub-views that may hold the outermost view.
bool UI_View::IsVisibleInTree() const
{
    for (const UI_View* view = this; view; view = view->m_parentView) {
        if (!view->m_visible)
            return false;
    }
    return true;
}

void UI_View::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Changed();
}

// Stores the flag without calling Changed; a caller that wants the new look on screen asks for the
// redraw itself, as DispatchMouseToChild does.
void UI_View::SetMouseOver(bool over)
{
    m_mouseOver = over;
}

unsigned UI_View::GetStateFlags() const
{
    unsigned flags = 0;
    if (m_mouseOver)
        flags |= kStateMouseOver;
    if (!m_enabled)
        flags |= kStateDisabled;
    if (UI_HasKeyboardFocus())
        flags |= kStateFocused;
    return flags;
}

void UI_View::AppendChild(UI_ViewP child)
{
    if (!child)
        return;
    // The by-value pointer keeps the child alive while its old parent lets go of it. Appending a
    // child of this same view moves it to the end, which puts it on top.
    if (child->m_parentView)
        child->m_parentView->RemoveChild(child.get());
    child->m_parentView = this;
    child->UI_SetParent(this);
    m_children.push_back(std::move(child));
}

void UI_View::RemoveChild(const UI_View* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const UI_ViewP& view) { return view.get() == child; });
    if (it == m_children.end())
        return;
    (*it)->m_parentView = nullptr;
    (*it)->UI_SetParent(nullptr);
    // These are plain pointers into the list, so they must be cleared before the erase, which may
    // destroy the child.
    if (m_pressedChild == it->get())
        m_pressedChild = nullptr;
    if (m_hoveredChild == it->get())
        m_hoveredChild = nullptr;
    m_children.erase(it);
}

// Gives the frame in the coordinates of the outermost view, whose own origin is left out. A view
// at (5, 5) in a panel at (10, 20), in a root at (100, 100), answers (15, 25).
RectF UI_View::GetRootFrame() const
{
    RectF frame = m_frame;
    for (const UI_View* view = m_parentView; view && view->m_parentView; view = view->m_parentView) {
        frame.x += view->m_frame.x;
        frame.y += view->m_frame.y;
    }
    return frame;
}

void UI_View::SetFontSize(float size)
{
    m_fontSize = size;
    Changed();
}

void UI_View::SetFontFamily(std::u16string family)
{
    m_fontFamily = std::move(family);
    Changed();
}

void UI_View::SetFontStyleName(std::u16string style)
{
    m_fontStyle = std::move(style);
    Changed();
}

SizeF UI_View::MeasureInOwnFont(std::u16string_view text, float wrapWidth) const
{
    return MeasureText(text, GetFont(), wrapWidth);
}

void UI_View::SetToolTip(std::u16string text, float width)
{
    m_toolTip = std::move(text);
    m_toolTipWidth = width;
    Changed();
}

void UI_View::Changed()
{
    // A view without a peer of its own is drawn by the views above it.
    if (m_viewPeer)
        m_viewPeer->PeerSync();
    else
        Redraw();
}

// Draws in list order, so later children cover earlier ones; ChildAt searches backwards to match.
void UI_View::DrawChildren(drawbot::Drawbot& drawbot)
{
    for (const UI_ViewP& child : m_children) {
        // A child on screen as a widget of its own draws itself there.
        if (!child->IsVisible() || child->m_viewPeer)
            continue;
        // Without the save and restore, one child's offset would add to the next one's.
        drawbot.SaveState();
        drawbot.Translate(child->m_frame.x, child->m_frame.y);
        child->UI_Draw(drawbot);
        drawbot.RestoreState();
    }
}

UI_View* UI_View::ChildAt(PointF point) const
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        // The right and bottom edges are outside: of two children side by side, 0 to 10 and 10 to
        // 20, a point at x = 10 belongs to the second only.
        const RectF& f = (*it)->m_frame;
        if ((*it)->IsVisible() && point.x >= f.x && point.y >= f.y && point.x < f.x + f.width &&
            point.y < f.y + f.height)
            return it->get();
    }
    return nullptr;
}

// Takes the event in this view's coordinates. Between press and release the pressed child gets the
// events, wherever the pointer is; otherwise the child under the pointer does. False means no
// child was there or the child did not take it.
bool UI_View::DispatchMouseToChild(const ui::MouseEvent& event)
{
    // A press starts a new gesture at the child under it: a press whose
    // release never came (a modal menu took it) must not keep the mouse.
    UI_View* child = m_pressedChild && event.GetAction() != ui::MouseEvent::kPress ? m_pressedChild
                                                                                  : ChildAt(event.GetPosition());
    // The child was chosen above, so clearing the pressed child on a release still lets that
    // release reach it. A press over no child clears it as well.
    if (event.GetAction() == ui::MouseEvent::kPress)
        m_pressedChild = child;
    else if (event.GetAction() == ui::MouseEvent::kRelease)
        m_pressedChild = nullptr;
    // Compares with the child under the pointer and not with the receiver, since during a drag the
    // two can differ. It comes before the return below, so moving onto an empty area also ends the
    // hover.
    if (event.GetAction() == ui::MouseEvent::kMove && m_hoveredChild && m_hoveredChild != ChildAt(event.GetPosition())) {
        m_hoveredChild->SetMouseOver(false);
        m_hoveredChild->Redraw();
        m_hoveredChild = nullptr;
    }
    if (!child)
        return false;
    if (event.GetAction() == ui::MouseEvent::kMove)
        m_hoveredChild = ChildAt(event.GetPosition());
    // A point (30, 40) over a child at (10, 15) becomes (20, 25). During a drag the result can be
    // negative or beyond the child's size.
    const PointF local{event.GetPosition().x - child->m_frame.x, event.GetPosition().y - child->m_frame.y};
    ui::MouseEvent moved(event.GetAction(), event.GetButton(), event.GetClickCount(), local, event.GetModifiers(),
                         event.GetPlatformEvent());
    // A wheel keeps its steps on the way to the child.
    moved.SetWheelDelta(event.GetWheelDelta());
    moved.SetHorizontalWheel(event.IsHorizontalWheel());
    return child->UI_DoMouseEvent(child, moved);
}

// Invalidates every node from this view up to and including the first with a peer; nodes above
// that one are not touched.
void UI_View::Redraw()
{
    // Up the views, then up the sub-views holding the outermost one (a
    // panel that draws its control tree), to the first with a peer.
    ui::UI_SubView* node = this;
    for (UI_View* view = this; view; view = view->m_parentView) {
        node = view;
        view->UI_Invalidate();
        if (view->UI_GetPeer())
            return;
    }
    // The first loop leaves the outermost view in node, so this one goes on from the sub-view that
    // holds it.
    for (node = node->UI_GetParent(); node; node = node->UI_GetParent()) {
        node->UI_Invalidate();
        if (node->UI_GetPeer())
            return;
    }
}

// Uses the nearest view with a peer, starting at this one, or else the outermost view.
double UI_View::GetViewScaleFactor() const
{
    const UI_View* view = this;
    while (view->m_parentView && !view->UI_GetPeer())
        view = view->m_parentView;
    return view->UI_GetScaleFactor();
}

// ----- Controls

void UI_ControlView::SetText(std::u16string text)
{
    if (m_text == text)
        return;
    m_text = std::move(text);
    Changed();
}

void UI_InteractiveControlView::SetValue(double value)
{
    if (m_value == value)
        return;
    m_value = value;
    Changed();
}

// The value is stored before the message goes out. The message is sent even when the value is the
// same, since SetValue's early return does not end this call.
void UI_InteractiveControlView::UI_UserChangedValue(double value, int kind)
{
    if (!IsEnabled())
        return;
    SetValue(value);
    Notify(kind);
}

void UI_InteractiveControlView::ContinueInteractiveChange(uint8_t modifiers)
{
    if (!IsEnabled())
        return;
    // The pending flag and the modifiers are set before Notify, so a handler that asks for them
    // sees this change's state.
    m_changePending = true;
    m_changeModifiers = modifiers;
    Notify(kChangeEditing);
}

void UI_InteractiveControlView::FinishInteractiveChange()
{
    if (!IsEnabled())
        return;
    // Cleared before Notify, so the handlers already find the change finished.
    m_changePending = false;
    Notify(kChangeCommitted);
}

void UI_InteractiveControlView::BeginInteractiveChange()
{
    if (IsEnabled())
        m_changePending = true;
}

// Does not put an earlier value back: it clears the pending flag and sends the cancelled kind with
// the value as it stands.
void UI_InteractiveControlView::CancelInteractiveChange()
{
    if (!IsEnabled())
        return;
    m_changePending = false;
    Notify(kChangeCancelled);
}

void UI_InteractiveControlView::Notify(int kind)
{
    UI_ControlChangedMessage message{this, kind, m_value};
    // A handler may replace itself; each runs from a copy.
    if (m_layoutHandler) {
        ChangeHandler handler = m_layoutHandler;
        handler(&message);
    }
    // Looked at only after the layout handler has run, so a handler that one has just set or
    // removed already counts here.
    if (m_handler) {
        ChangeHandler handler = m_handler;
        handler(&message);
    }
}

void UI_TextButton::SetDefaultButton(bool isDefault)
{
    m_default = isDefault;
    Changed();
}

// A text 40 wide and 13 high gives the minimum of 80 by 24; one 70 wide gives 94.
SizeF UI_TextButton::GetPreferredSize() const
{
    const SizeF text = MeasureText(GetText(), GetFontSize());
    return {std::max(80.0f, std::ceil(text.width) + 24), std::max(24.0f, std::ceil(text.height) + 8)};
}

// Only the press of the space key clicks, so its release does not click a second time. Any other
// key, or a disabled button, answers false and leaves the key unclaimed.
bool UI_TextButton::HandleControlActivateViaKeyboard(const ui::KeyboardEvent& key)
{
    if (key.GetAction() != ui::KeyboardEvent::kPress || key.GetKeyCode() != ui::kKeySpace || !IsEnabled())
        return false;
    Click();
    return true;
}

bool UI_TextButton::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    return HandleControlActivateViaKeyboard(key);
}

bool UI_Checkbox::HandleControlActivateViaKeyboard(const ui::KeyboardEvent& key)
{
    if (key.GetAction() != ui::KeyboardEvent::kPress || key.GetKeyCode() != ui::kKeySpace || !IsEnabled())
        return false;
    Toggle();
    return true;
}

bool UI_Checkbox::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    return HandleControlActivateViaKeyboard(key);
}

SizeF UI_Checkbox::GetPreferredSize() const
{
    const SizeF text = MeasureText(GetText(), GetFontSize());
    return {std::ceil(text.width) + 22, std::max(20.0f, std::ceil(text.height) + 4)};
}

SizeF UI_RadioButton::GetPreferredSize() const
{
    const SizeF text = MeasureText(GetText(), GetFontSize());
    return {std::ceil(text.width) + 22, std::max(20.0f, std::ceil(text.height) + 4)};
}

void UI_StaticText::SetMultiLine(bool multiLine)
{
    m_multiLine = multiLine;
    Changed();
}

// Wrapping counts only for multi-line text, which then takes at least the whole wrap width. With a
// wrap of 200 and size 12, a text measured 150 by 30 answers 200 by 30. An empty text still gets
// the height of one line, here 15.
SizeF UI_StaticText::GetPreferredSize() const
{
    const float wrap = m_multiLine ? m_wrapWidth : 0;
    SizeF size = MeasureInOwnFont(GetText(), wrap);
    size.width = std::max(std::ceil(size.width) + 2, m_minimumWidth);
    size.height = std::max(std::ceil(size.height), std::ceil(1.25f * GetFontSize()));
    if (m_multiLine && m_wrapWidth > 0)
        size.width = std::max(size.width, m_wrapWidth);
    return size;
}

void UI_StaticText::UI_Draw(drawbot::Drawbot& drawbot)
{
    if (GetText().empty())
        return;
    const float size = GetFontSize();
    // Without a colour of its own, the interface's text colour, as the
    // rows and fields around it have.
    drawbot::ColorRGBA ink = m_hasTextColor ? m_textColor : ui::GetColor(ui::kListText);
    // Halves the alpha of a local copy, so the stored colour is unchanged when the text is enabled
    // again.
    if (!IsEnabled())
        ink.alpha *= 0.5f;
    // Puts the baseline below the middle so that the letters look centred: a height of 20 and a
    // size of 12 give 14.2.
    const float baseline = GetFrame().height / 2 + size * 0.35f;
    if (GetFontStyleName().find(u"Italic") != std::u16string::npos)
        drawbot.DrawItalicText(GetText().c_str(), 0, baseline, TextPointsOfPixels(size), ink);
    else
        drawbot.DrawText(GetText().c_str(), 0, baseline, TextPointsOfPixels(size), ink);
}

void UI_StaticText::SetTextColor(const drawbot::ColorRGBA& color)
{
    m_hasTextColor = true;
    m_textColor = color;
    Changed();
}

void UI_StaticText::SetTextAlignment(int alignment)
{
    m_alignment = alignment;
    Changed();
}

void UI_TextEdit::SetText(std::u16string text)
{
    m_unknown = false;
    // Taken now because the text is moved away below, and the caret goes to its end.
    const int length = static_cast<int>(text.size());
    // Must be compared before the base class stores the text. An equal text keeps the serial, and
    // with it the edits kept for the peer.
    if (text != GetText())
        TextSetWhole();
    UI_ControlView::SetText(std::move(text));
    m_selStart = m_selEnd = length;
    // The base class skips its own Changed when the text is equal, but the unknown state or the
    // selection may still have changed.
    Changed();
}

// Brings the base up to the new serial with no edits kept, so GetEditsSince answers false for any
// older serial. Here and in KeepEdit, the serial minus the base stays equal to the number of kept
// edits.
void UI_TextEdit::TextSetWhole()
{
    ++m_textSerial;
    m_editsBase = m_textSerial;
    m_edits.clear();
}

void UI_TextEdit::AppendText(std::u16string_view text)
{
    if (text.empty())
        return;
    EditableText().append(text);
    // An edit holds, in order, the count taken off the front, the text put there and the text
    // added at the end. The selection stays, as no position before the end moves.
    KeepEdit({0, {}, std::u16string(text)});
    Changed();
}

void UI_TextEdit::ReplaceTextFront(size_t count, std::u16string_view replacement)
{
    std::u16string& text = EditableText();
    count = std::min(count, text.size());
    if (count == 0 && replacement.empty())
        return;
    text.replace(0, count, replacement);
    // The selection keeps its place in the text that stays (what was in
    // the front part goes to its start).
    const auto shift = [&](int at) {
        // Taking 2 from "abcdef" and putting "X" there gives "Xcdef": position 4, before the e,
        // becomes 3, and position 1, in the part that went, becomes 1, right after the X.
        const size_t from = static_cast<size_t>(std::max(0, at));
        return static_cast<int>((from < count ? 0 : from - count) + replacement.size());
    };
    m_selStart = shift(m_selStart);
    m_selEnd = std::max(m_selStart, shift(m_selEnd));
    KeepEdit({count, std::u16string(replacement), {}});
    Changed();
}

void UI_TextEdit::KeepEdit(PartialEdit edit)
{
    ++m_textSerial;
    // Edits are kept for a peer only, which takes them at every change: the
    // last ones are enough, the oldest go.
    if (!GetViewPeer()) {
        // Moves the base along with the serial, so a peer that comes later with an older serial is
        // told to take the whole text.
        m_editsBase = m_textSerial;
        m_edits.clear();
        return;
    }
    if (m_edits.size() >= kMaxKeptEdits) {
        m_edits.pop_front();
        // The base now names the serial after the dropped edit, which keeps the index arithmetic
        // in GetEditsSince right.
        ++m_editsBase;
    }
    m_edits.push_back(std::move(edit));
}

// With base 5, serial 8 and three kept edits, asking since 6 gives the last two, and asking since
// 8 gives none and true. False means the kept edits do not reach back that far, or the serial is
// ahead of the text, and the whole text is needed.
bool UI_TextEdit::GetEditsSince(uint64_t serial, std::vector<PartialEdit>& edits) const
{
    edits.clear();
    if (serial < m_editsBase || serial > m_textSerial)
        return false;
    edits.assign(m_edits.begin() + static_cast<std::ptrdiff_t>(serial - m_editsBase), m_edits.end());
    return true;
}

void UI_TextEdit::SetSelection(int start, int end)
{
    const int length = static_cast<int>(GetText().size());
    // A negative or too large end means the end of the text, so (0, -1) selects all. It is settled
    // first because start is clamped to it.
    if (end < 0 || end > length)
        end = length;
    start = std::clamp(start, 0, end);
    m_selStart = start;
    m_selEnd = end;
    // Counts each call, even one with the same range. Selections reported by UI_UserSelected do
    // not count.
    ++m_selGeneration;
    Changed();
}

void UI_TextEdit::SetUnknown(bool unknown)
{
    m_unknown = unknown;
    Changed();
}

void UI_TextEdit::SetUnknownStateText(std::u16string text)
{
    m_unknownText = std::move(text);
    Changed();
}

void UI_TextEdit::UI_UserEditedText(std::u16string text, int caret)
{
    if (!IsEnabled() || (m_flags & kReadOnly) != 0)
        return;
    // When the override answers true, nothing more happens here: text, selection and unknown state
    // stay, and no message goes out.
    if (SetValueOverride(text))
        return;
    const int length = static_cast<int>(text.size());
    m_unknown = false;
    if (text != GetText())
        TextSetWhole();
    UI_ControlView::SetText(std::move(text));
    m_selStart = m_selEnd = (caret < 0 || caret > length) ? length : caret;
    Notify(kChangeEditing);
}

// Takes over the selection the user made without calling Changed, so the report does not start
// another sync of the peer.
void UI_TextEdit::UI_UserSelected(int start, int end)
{
    const int length = static_cast<int>(GetText().size());
    m_selStart = std::clamp(start, 0, length);
    m_selEnd = std::clamp(end, m_selStart, length);
}

// The width comes from the character count set for the field, not from its text. Size 10 and 20
// characters give 132 by 23, or 132 by 62 for a multi-line field.
SizeF UI_TextEdit::GetPreferredSize() const
{
    const float lineHeight = std::ceil(1.25f * GetFontSize());
    const float lines = (m_flags & kMultiLine) != 0 ? 4.0f : 1.0f;
    return {std::ceil(0.6f * GetFontSize() * static_cast<float>(m_characters)) + 12, lines * lineHeight + 10};
}

SizeF UI_DisclosureTriangleButton::GetPreferredSize() const
{
    // The arrow, its gap and the button's margins beside the text.
    const SizeF text = MeasureText(GetText(), GetFontSize());
    return {std::ceil(text.width) + 36, std::max(20.0f, std::ceil(text.height) + 6)};
}

void UI_TabContainer::AddTab(std::u16string label, UI_ViewP view)
{
    m_labels.push_back(std::move(label));
    // A tab and its view share one index, so a tab without a view gets an empty one; otherwise the
    // views of later tabs would move down by one.
    if (!view)
        view = std::make_shared<UI_View>();
    // The label is already in the list, so size minus one is the new tab's index. Only the current
    // tab's view starts visible.
    view->SetVisible(m_labels.size() - 1 == GetCurrentTab());
    AppendChild(std::move(view));
    Changed();
}

UI_ViewP UI_TabContainer::GetTabView(size_t index) const
{
    return index < GetChildren().size() ? GetChildren()[index] : nullptr;
}

// The control's value holds the current index. An index out of range changes nothing, and no
// message is sent; UI_UserClickedTab does that.
void UI_TabContainer::SetCurrentTab(size_t index)
{
    if (index >= m_labels.size())
        return;
    SetValue(static_cast<double>(index));
    for (size_t i = 0; i < GetChildren().size(); ++i)
        GetChildren()[i]->SetVisible(i == index);
    Changed();
}

void UI_TabContainer::SetFocusedTabView(size_t index)
{
    if (index >= m_labels.size())
        return;
    m_focusedTabView = static_cast<long>(index);
}

bool UI_TabContainer::UI_UserClickedTab(size_t index)
{
    if (index >= m_labels.size() || !IsEnabled())
        return false;
    bool answer = true;
    // The callback can refuse the switch by answering false, before anything has changed.
    // shared_from_this needs the container to be held by a shared pointer, and throws otherwise.
    if (m_tabClick)
        answer = m_tabClick(std::static_pointer_cast<UI_TabContainer>(shared_from_this()), index);
    if (!answer)
        return false;
    SetCurrentTab(index);
    Notify(kChangeSelection);
    return true;
}

// Adds up the tab labels, each with 24 of margin; the size of the tabs' views does not count.
SizeF UI_TabContainer::GetPreferredSize() const
{
    float width = 0;
    for (const std::u16string& label : m_labels)
        width += std::ceil(MeasureText(label, GetFontSize()).width) + 24;
    return {width, kTabBarHeight};
}

void UI_Popup::RemoveItemAt(size_t index)
{
    if (index >= m_items.size())
        return;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    // Items and disabled flags are parallel lists, so both lose the same index, or the flags would
    // apply to the wrong items.
    m_disabled.erase(m_disabled.begin() + static_cast<std::ptrdiff_t>(index));
    Changed();
}

void UI_Popup::RemoveAllItems()
{
    m_items.clear();
    m_disabled.clear();
    Changed();
}

void UI_Popup::DisableItem(size_t index, bool disable)
{
    if (index < m_disabled.size())
        m_disabled[index] = disable;
}

void UI_Popup::SetValueString(std::u16string text)
{
    m_valueText = std::move(text);
    m_selStart = m_selEnd = static_cast<int>(m_valueText.size());
    Changed();
}

void UI_Popup::SetValueSelection(int start, int end)
{
    const int length = static_cast<int>(m_valueText.size());
    // The end is settled first, as the start is clamped to it; a negative or too large end means
    // the end of the text.
    m_selEnd = (end < 0 || end > length) ? length : end;
    m_selStart = std::clamp(start, 0, m_selEnd);
    Changed();
}

void UI_Popup::BeginInPlaceEdit(int reason)
{
    // Set before the focus is taken, so whatever the focus change sets off already sees the edit
    // in place. PopupWindowClosing clears it.
    m_inPlace = true;
    UI_GainKeyboardFocus(reason);
}

void UI_Popup::ReportOpening()
{
    if (m_reportsOpening && IsEnabled())
        Notify(kChangeOpening);
}

void UI_Popup::DoPopupMenu(int)
{
    // Reported while the popup does not yet count as showing, so a handler can still change the
    // items before Changed runs.
    ReportOpening();
    m_showing = true;
    Changed();
}

void UI_Popup::PopupWindowClosing(bool)
{
    m_showing = false;
    m_inPlace = false;
    Changed();
}

// The widest item plus 40, but at least 60: items 15 and 30 wide give 70.
SizeF UI_Popup::GetPreferredSize() const
{
    float width = 60;
    for (const std::u16string& item : m_items)
        width = std::max(width, std::ceil(MeasureText(item, GetFontSize()).width) + 40);
    return {width, 24};
}

void UI_ProgressBar::SetProgress(unsigned current, unsigned maximum)
{
    if (current == m_current && maximum == m_maximum)
        return;
    m_current = current;
    m_maximum = maximum;
    Changed();
}

double UI_ProgressBar::GetFraction() const
{
    // A maximum of 0 counts as done, which also avoids dividing by zero. A current value past the
    // maximum, such as 5 of 4, answers 1.
    if (m_maximum == 0)
        return 1.0;
    return std::min(1.0, static_cast<double>(m_current) / static_cast<double>(m_maximum));
}

// ----- UI_ControlHost

namespace {

UI_ControlHost::Presenter& TheControlHostPresenter()
{
    static UI_ControlHost::Presenter presenter;
    return presenter;
}

} // namespace

UI_ControlHost::~UI_ControlHost()
{
    // The front lets go of the widgets without asking for the host's view.
    if (!m_hosted.empty()) {
        // Emptied before the call, so the presenter finds no controls on a host that is being
        // destroyed.
        m_hosted.clear();
        if (TheControlHostPresenter())
            TheControlHostPresenter()(*this, true);
    }
}

// The flag true tells the presenter that the list itself is new; HostedControlsMoved passes false,
// as only places changed.
void UI_ControlHost::SetHostedControls(std::vector<UI_ViewP> controls)
{
    m_hosted = std::move(controls);
    if (TheControlHostPresenter())
        TheControlHostPresenter()(*this, true);
}

void UI_ControlHost::HostedControlsMoved()
{
    if (TheControlHostPresenter())
        TheControlHostPresenter()(*this, false);
}

// Nothing is announced here: a new presenter hears of a host that already has controls at that
// host's next change, move or destruction.
void UI_ControlHost::SetPresenter(Presenter presenter)
{
    TheControlHostPresenter() = std::move(presenter);
}

} // namespace nubraui::controls
