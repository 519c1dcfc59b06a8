#include "nubraui/ui/SubView.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <algorithm>

#include "nubraui/drawbot/Drawbot.h"

namespace nubraui::ui {

namespace {

std::vector<UI_SubView*>& MouseFilters()
{
    static std::vector<UI_SubView*> filters;
    return filters;
}

std::vector<UI_SubView*>& KeyboardFilters()
{
    static std::vector<UI_SubView*> filters;
    return filters;
}

void Register(std::vector<UI_SubView*>& list, UI_SubView* view, bool on)
{
    auto it = std::find(list.begin(), list.end(), view);
    if (on && it == list.end())
        list.push_back(view);
    else if (!on && it != list.end())
        list.erase(it);
}

RectF Union(const RectF& a, const RectF& b)
{
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return RectF{left, top, right - left, bottom - top};
}


} // namespace

namespace {
// Every sub-view alive, with the order it was made in (the order Tab
// moves the keyboard focus in).
std::unordered_map<const UI_SubView*, uint64_t>& LiveSubViews()
{
    static std::unordered_map<const UI_SubView*, uint64_t> live;
    return live;
}
uint64_t s_madeCount = 0;
} // namespace

UI_SubView::UI_SubView()
{
    LiveSubViews().emplace(this, ++s_madeCount);
}

bool UI_SubView::UI_Exists(const UI_SubView* view)
{
    return view && LiveSubViews().count(view) != 0;
}

UI_SubView::~UI_SubView()
{
    LiveSubViews().erase(this);
    // A capture on this sub-view ends now, while the sub-view still exists.
    if (UI_NodeManager* manager = UI_NodeManager::Get(false))
        manager->NodeDestroyed(this);
    Register(MouseFilters(), this, false);
    Register(KeyboardFilters(), this, false);
    if (s_focus == this)
        s_focus = nullptr;
}

UI_ScrollView* UI_SubView::UI_GetScrollViewAncestor() const
{
    for (UI_SubView* view = m_parent; view; view = view->UI_GetParent()) {
        if (UI_ScrollView* scroll = view->AsScrollView())
            return scroll;
    }
    return nullptr;
}

RectF UI_SubView::UI_GetLocalRectF(bool) const
{
    return RectF{0, 0, m_width, m_height};
}

void UI_SubView::UI_SetSize(float width, float height)
{
    width = std::max(width, 0.0f);
    height = std::max(height, 0.0f);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    UI_SizeChanged();
}

void UI_SubView::UI_Invalidate(const RectF* rect, int)
{
    const RectF all{0, 0, m_width, m_height};
    m_invalid = Union(m_invalid, rect ? *rect : all);
    if (m_peer)
        m_peer->PeerInvalidate(rect);
}

void UI_SubView::UI_UpdateNow(int)
{
    if (m_peer)
        m_peer->PeerUpdateNow();
    else
        m_invalid = RectF{};
}

void UI_SubView::UI_Paint(drawbot::Drawbot& drawbot, const RectF&)
{
    m_invalid = RectF{};
    UI_Draw(drawbot);
}

void UI_SubView::UI_GainKeyboardFocus(int reason)
{
    // Focused already (a native control taking its window's focus back):
    // the enclosing views hear of it again, and the widget takes the
    // window's focus, which it may have lost to a click elsewhere or never
    // got (asked while disabled).
    if (s_focus == this) {
        if (m_peer)
            m_peer->PeerGainKeyboardFocus();
        TellOuterViews();
        return;
    }
    if (!UI_TakesKeyboardFocus(reason))
        return;
    s_focusReason = reason;
    UI_SubView* previous = s_focus;
    s_focus = this;
    if (previous)
        previous->UI_FocusChanged(false);
    if (m_peer)
        m_peer->PeerGainKeyboardFocus();
    UI_FocusChanged(true);
    TellOuterViews();
}

void UI_SubView::TellOuterViews()
{
    for (UI_SubView* outer = UI_GetParent(); outer && s_focus == this; outer = outer->UI_GetParent())
        outer->UI_DescendantFocusGained(this);
}

namespace {
const UI_SubView* RootOf(const UI_SubView* view)
{
    while (view->UI_GetParent())
        view = view->UI_GetParent();
    return view;
}
} // namespace

bool UI_DoAdvanceKeyboardFocus(UI_Node* node, const KeyboardEvent& event)
{
    auto* from = dynamic_cast<UI_SubView*>(node);
    if (!from || !from->UI_HasKeyboardFocus() || event.GetAction() != KeyboardEvent::kPress ||
        event.GetKeyCode() != kKeyTab || (event.GetModifiers() & ~kModShift) != 0)
        return false;
    // The sub-views beside `from` under the same outermost one that take
    // the focus from Tab, in the order they were made.
    const UI_SubView* root = RootOf(from);
    std::vector<std::pair<uint64_t, UI_SubView*>> chain;
    for (const auto& [view, made] : LiveSubViews()) {
        auto* candidate = const_cast<UI_SubView*>(view);
        if (candidate == from ||
            (candidate->UI_IsShown() && RootOf(candidate) == root && candidate->UI_WantsKeyboardFocusFromAdvance()))
            chain.emplace_back(made, candidate);
    }
    std::sort(chain.begin(), chain.end());
    const size_t count = chain.size();
    size_t at = 0;
    while (chain[at].second != from)
        ++at;
    const bool back = (event.GetModifiers() & kModShift) != 0;
    for (size_t step = 1; step < count; ++step) {
        UI_SubView* next = chain[(back ? at + count - step : at + step) % count].second;
        next->UI_GainKeyboardFocus(1);
        if (!from->UI_HasKeyboardFocus())
            return true;
    }
    return false;
}

void UI_SubView::UI_LoseKeyboardFocus()
{
    if (s_focus != this)
        return;
    s_focus = nullptr;
    UI_FocusChanged(false);
}

void UI_SubView::UI_SetPeer(SubViewPeer* peer)
{
    m_peer = peer;
    if (!m_peer)
        return;
    for (const auto& [id, entry] : m_timers)
        if (entry.seconds >= 0)
            m_peer->PeerInstallTimer(id, entry.seconds, entry.precise);
}

void UI_SubView::UI_InstallTimer(double seconds, int id, bool precise)
{
    TimerEntry& entry = m_timers[id];
    entry.seconds = seconds;
    entry.precise = precise;
    ++entry.installs;
    if (m_peer)
        m_peer->PeerInstallTimer(id, seconds, precise);
}

void UI_SubView::UI_RemoveTimer(int id, bool)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || it->second.seconds < 0)
        return;
    it->second.seconds = -1;
    if (m_peer)
        m_peer->PeerRemoveTimer(id);
}

double UI_SubView::UI_GetTimerInterval(int id) const
{
    auto it = m_timers.find(id);
    return it == m_timers.end() ? -1.0 : it->second.seconds;
}

int UI_SubView::UI_GetTimerInstallCount(int id) const
{
    auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second.installs;
}

void UI_SubView::UI_FireTimer(int id)
{
    if (UI_GetTimerInterval(id) < 0)
        return;
    if (!UI_DoTimerNotify(id))
        UI_NodeManager::Get(true)->NotifyTimer(id);
}

void UI_SubView::UI_RegisterMouseFilter(bool on)
{
    Register(MouseFilters(), this, on);
}

void UI_SubView::UI_RegisterKeyboardFilter(bool on)
{
    Register(KeyboardFilters(), this, on);
}

PointF UI_SubView::UI_GlobalToLocal(PointF global) const
{
    return m_peer ? m_peer->PeerGlobalToLocal(global) : global;
}

PointF UI_SubView::UI_GetGlobalMousePosition() const
{
    return m_peer ? m_peer->PeerGlobalMousePosition() : PointF{};
}

bool UI_SubView::UI_OfferToMouseFilters(UI_Node* target, const MouseEvent& event)
{
    // A copy: a filter may register or go away while it runs.
    const std::vector<UI_SubView*> filters = MouseFilters();
    for (UI_SubView* filter : filters) {
        auto& live = MouseFilters();
        if (std::find(live.begin(), live.end(), filter) == live.end() || !filter->UI_IsShown())
            continue;
        if (filter->UI_DoPreMouseEvent(target, event))
            return true;
    }
    return false;
}

bool UI_SubView::UI_OfferToKeyboardFilters(UI_Node* target, const KeyboardEvent& event)
{
    const std::vector<UI_SubView*> filters = KeyboardFilters();
    for (UI_SubView* filter : filters) {
        auto& live = KeyboardFilters();
        if (std::find(live.begin(), live.end(), filter) == live.end() || !filter->UI_IsShown())
            continue;
        if (filter->UI_DoPreKeyboardEvent(target, event))
            return true;
    }
    return false;
}

bool UI_SubView::UI_DispatchMouseEvent(const MouseEvent& event)
{
    UI_NodeManager* manager = UI_NodeManager::Get(true);
    if (manager->GetInputCapture())
        return manager->DispatchMouseEvent(event);
    return UI_DoMouseEvent(this, event);
}

bool UI_SubView::UI_DispatchKeyboardEvent(UI_SubView* target, const KeyboardEvent& event)
{
    UI_NodeManager* manager = UI_NodeManager::Get(true);
    if (InputCapture* capture = manager->GetInputCapture()) {
        if (event.GetAction() == KeyboardEvent::kPress && event.GetKeyCode() == kKeyEscape) {
            manager->EndInputCapture(true);
            return true;
        }
        if (!capture->ShouldIgnoreKeyboardEvents())
            return manager->DispatchKeyboardEvent(event);
    }
    if (UI_OfferToKeyboardFilters(target, event))
        return true;
    return target && target->UI_DoKeyboardEvent(target, event);
}

bool UI_SubView::UI_DispatchCursor(PointF position, uint8_t modifiers)
{
    UI_NodeManager* manager = UI_NodeManager::Get(true);
    if (manager->GetInputCapture() && manager->DispatchCursor(position, modifiers))
        return true;
    return UI_DoCursor(this, position, modifiers);
}

// ---------------------------------------------------------------------------
// Scroll view

void UI_ScrollView::SetContentSize(PointF size)
{
    m_contentSize = PointF{std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
    ScrollTo(m_position);
}

void UI_ScrollView::ScrollTo(PointF position)
{
    // Content smaller than the visible area may sit anywhere inside it
    // (negative positions), larger content scrolls within its own bounds.
    const RectF visible = UI_GetLocalRectF(false);
    const float spareX = m_contentSize.x - visible.width;
    const float spareY = m_contentSize.y - visible.height;
    ScrollPositionChanged(PointF{std::clamp(position.x, std::min(0.0f, spareX), std::max(0.0f, spareX)),
                                 std::clamp(position.y, std::min(0.0f, spareY), std::max(0.0f, spareY))});
}

UI_ScrollView::~UI_ScrollView()
{
    // A content that outlives its scroll view (it is not owned, and may
    // have gone first) keeps no way up to it.
    if (UI_Exists(m_content) && m_content->UI_GetParent() == this)
        m_content->UI_SetParent(nullptr);
}

void UI_ScrollView::SetContent(UI_SubView* content)
{
    if (m_content)
        m_content->UI_SetParent(nullptr);
    m_content = content;
    if (content)
        content->UI_SetParent(this);
}

void UI_ScrollView::ScrollPositionChanged(PointF position)
{
    if (position.x == m_position.x && position.y == m_position.y)
        return;
    m_position = position;
    UI_ScrollChanged();
    if (m_content)
        m_content->UI_ScrollPositionChanged();
}

} // namespace nubraui::ui
