/*
 * Shows a toolkit view inside a Qt scroll area and translates between the two. Qt events come in
 * through the overridden handlers, are moved from viewport to content coordinates, turned into
 * toolkit events and sent to the content; the Peer methods carry the content's requests back to
 * Qt. An application-wide filter sees keys first, keeps the shared key state current and serves
 * captures and keyboard filters before the focused view gets its turn. The scroll position lives
 * in the base class, with the scroll bars as its mirror.
 */
#include "nubraui/ui/QtSubView.h"

#include <QInputMethodEvent>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPointingDevice>
#include <QInputMethod>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabletEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <tuple>
#include <utility>

#include "nubraui/drawbot/QtDrawbot.h"

namespace nubraui::ui {

namespace {

// The filter lives as long as the application object it was installed on.
QPointer<QObject> s_filter;
// True while this code has one wait cursor on Qt's override stack, so that each push is matched by
// a single pop.
bool s_busyOverride = false;
// The view under the mouse, not owned. Set on Enter, cleared on Leave and in the destructor, so
// ShowHook never meets a deleted view.
QtScrollView* s_hovered = nullptr;

const std::map<int, int16_t>& KeyTable()
{
    // Code 0 is a real entry (the A key), so a missing key has to be told by -1 and not by 0. Tab
    // and Backtab share 48, and Return and Enter stay distinct.
    static const std::map<int, int16_t> table = {
        {Qt::Key_A, 0},  {Qt::Key_S, 1},  {Qt::Key_D, 2},  {Qt::Key_F, 3},  {Qt::Key_H, 4},  {Qt::Key_G, 5},
        {Qt::Key_Z, 6},  {Qt::Key_X, 7},  {Qt::Key_C, 8},  {Qt::Key_V, 9},  {Qt::Key_B, 11}, {Qt::Key_Q, 12},
        {Qt::Key_W, 13}, {Qt::Key_E, 14}, {Qt::Key_R, 15}, {Qt::Key_Y, 16}, {Qt::Key_T, 17}, {Qt::Key_1, 18},
        {Qt::Key_2, 19}, {Qt::Key_3, 20}, {Qt::Key_4, 21}, {Qt::Key_6, 22}, {Qt::Key_5, 23}, {Qt::Key_Equal, 24},
        {Qt::Key_9, 25}, {Qt::Key_7, 26}, {Qt::Key_Minus, 27}, {Qt::Key_8, 28}, {Qt::Key_0, 29},
        {Qt::Key_BracketRight, 30}, {Qt::Key_O, 31}, {Qt::Key_U, 32}, {Qt::Key_BracketLeft, 33}, {Qt::Key_I, 34},
        {Qt::Key_P, 35}, {Qt::Key_Return, 36}, {Qt::Key_Enter, 76}, {Qt::Key_L, 37}, {Qt::Key_J, 38},
        {Qt::Key_Apostrophe, 39}, {Qt::Key_K, 40}, {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42},
        {Qt::Key_Comma, 43}, {Qt::Key_Slash, 44}, {Qt::Key_N, 45}, {Qt::Key_M, 46}, {Qt::Key_Period, 47},
        {Qt::Key_Tab, 48}, {Qt::Key_Backtab, 48}, {Qt::Key_Space, 49}, {Qt::Key_QuoteLeft, 50},
        {Qt::Key_Backspace, 51}, {Qt::Key_Escape, 53}, {Qt::Key_Control, 55}, {Qt::Key_Shift, 56},
        {Qt::Key_CapsLock, 57}, {Qt::Key_Alt, 58}, {Qt::Key_Meta, 59}, {Qt::Key_F5, 96}, {Qt::Key_F6, 97},
        {Qt::Key_F7, 98}, {Qt::Key_F3, 99}, {Qt::Key_F8, 100}, {Qt::Key_F9, 101}, {Qt::Key_F11, 103},
        {Qt::Key_F10, 109}, {Qt::Key_F12, 111}, {Qt::Key_Home, 115}, {Qt::Key_PageUp, 116}, {Qt::Key_Delete, 117},
        {Qt::Key_F4, 118}, {Qt::Key_End, 119}, {Qt::Key_F2, 120}, {Qt::Key_PageDown, 121}, {Qt::Key_F1, 122},
        {Qt::Key_Left, 123}, {Qt::Key_Right, 124}, {Qt::Key_Down, 125}, {Qt::Key_Up, 126},
    };
    return table;
}

// Takes just the first UTF-16 unit of the event's text, or 0 when there is none. Control
// characters below 0x20 and 0x7F are passed on but not marked printable: 0x61 is printable, 0x1B
// is not.
KeyboardEvent ToKeyboardEvent(const QKeyEvent* event, int action)
{
    const QString text = event->text();
    const char16_t character = text.isEmpty() ? 0 : static_cast<char16_t>(text.at(0).unicode());
    const bool printable = character >= 0x20 && character != 0x7F;
    return KeyboardEvent(action, character, KeyCodeForQtKey(event->key()), printable, event->isAutoRepeat(),
                         ModifiersFromQt(event->modifiers()));
}

// Caps Lock as its presses toggled it since the start (off at start: the
// toolkit reports no lock state), given to the modifiers as bit 0x08.
bool gCapsLockOn = false;
constexpr uint8_t kModCapsLockBit = 0x08;

// Keeps the held keys and modifiers of the input model current.
void TrackKeyState(const QKeyEvent* event, bool down)
{
    ScriptedKeyState& state = ScriptedKeyState::Get();
    // Just the first press toggles; counting repeats or the release as well would flip the state
    // back.
    if (event->key() == Qt::Key_CapsLock && down && !event->isAutoRepeat())
        gCapsLockOn = !gCapsLockOn;
    const int16_t code = KeyCodeForQtKey(event->key());
    // Keys outside the table have no code to record, but a letter among them is still tracked by
    // its character below.
    if (code >= 0)
        state.SetKeyDown(code, down);
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isLetter())
        state.SetCharDown(static_cast<char16_t>(text.at(0).unicode()), down);
    // Asks for the modifiers held right now, as the event of a modifier key need not yet include
    // that key itself.
    state.SetModifiers(ModifiersFromQt(QGuiApplication::queryKeyboardModifiers()));
}

// Finds the scroll view that holds an object, starting with the object itself. The walk ends at a
// window, so a dialog whose parent lies inside a scroll view is not taken for part of it.
QtScrollView* ScrollViewOf(QObject* object)
{
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* scroll = dynamic_cast<QtScrollView*>(o))
            return scroll;
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            break;
    }
    return nullptr;
}

// The drawn cursor images: a ring at the hot spot with a cross through it,
// black on white so that it shows on any stage.
QPixmap DrawCursorImage(int hotX, int hotY)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel further is the centre of the hot pixel, which keeps the ring and cross
    // symmetric around it.
    const QPointF hot(hotX + 0.5, hotY + 0.5);
    // The wide white stroke goes first and the thin black one over it, leaving a white rim on both
    // sides; the other order would hide the black.
    for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.0}}) {
        p.setPen(QPen(colour, width));
        p.drawEllipse(hot, 6, 6);
        p.drawLine(hot - QPointF(10, 0), hot + QPointF(10, 0));
        p.drawLine(hot - QPointF(0, 10), hot + QPointF(0, 10));
    }
    return pixmap;
}

// Called by the resource manager when the shown cursor changes. It acts on the change into and out
// of busy, because Qt stacks override cursors and a second push would need a second pop.
void ShowHook(ResourceManager& manager)
{
    const ResourceManager::Shown shown = manager.GetShown();
    const bool busy = shown.standard && shown.id == 2;
    if (busy && !s_busyOverride) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        s_busyOverride = true;
    } else if (!busy && s_busyOverride) {
        QGuiApplication::restoreOverrideCursor();
        s_busyOverride = false;
    }
    // While busy the override cursor covers the widget's own one; on the way out of busy the
    // hovered view gets its proper cursor here.
    if (s_hovered && !busy)
        s_hovered->viewport()->setCursor(CursorForShown(manager));
}

// Sees the application's key events before their widgets do. Answering true ends the event there;
// false lets Qt deliver it, and then QtScrollView::keyPressEvent or keyReleaseEvent may follow.
class InputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // A key travels from the focus widget up its parents: it is taken
        // in hand once, where it starts.
        QWidget* focus = QApplication::focusWidget();
        // With no focus widget the key is taken at the window instead, so it is still handled
        // once.
        if (focus ? watched != focus : !(watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Must come before the conversion below: a Caps Lock press then already carries its new
        // state in the modifiers.
        TrackKeyState(key, type == QEvent::KeyPress);
        const KeyboardEvent ke = ToKeyboardEvent(key, type == QEvent::KeyPress ? KeyboardEvent::kPress : KeyboardEvent::kRelease);
        QtScrollView* scroll = ScrollViewOf(watched);
        UI_SubView* target = scroll ? scroll->Content() : nullptr;
        UI_NodeManager* manager = UI_NodeManager::Get(true);
        // While a capture runs, pressing Escape ends it and the key goes no further. Other keys go
        // to the capture, unless it ignores the keyboard; then they take the normal way through
        // the filters.
        if (InputCapture* capture = manager->GetInputCapture()) {
            if (ke.GetAction() == KeyboardEvent::kPress && ke.GetKeyCode() == kKeyEscape) {
                manager->EndInputCapture(true);
                return true;
            }
            if (!capture->ShouldIgnoreKeyboardEvents())
                return manager->DispatchKeyboardEvent(ke);
        }
        return UI_SubView::UI_OfferToKeyboardFilters(target, ke);
    }
};

} // namespace

// Translates Qt's modifier flags to the toolkit's bits. Qt's Control becomes command and Qt's Meta
// becomes control, so Ctrl+Shift gives kModCommand and kModShift. Qt's flags have none for Caps
// Lock, so that bit comes from the tracked state.
uint8_t ModifiersFromQt(Qt::KeyboardModifiers modifiers)
{
    uint8_t out = 0;
    if (modifiers & Qt::ControlModifier)
        out |= kModCommand;
    if (modifiers & Qt::MetaModifier)
        out |= kModControl;
    if (modifiers & Qt::AltModifier)
        out |= kModOption;
    if (modifiers & Qt::ShiftModifier)
        out |= kModShift;
    if (gCapsLockOn)
        out |= kModCapsLockBit;
    return out;
}

// Answers -1 for a key outside the table, since 0 is a valid code.
int16_t KeyCodeForQtKey(int key)
{
    auto it = KeyTable().find(key);
    return it == KeyTable().end() ? -1 : it->second;
}

// Picks the Qt cursor for what the resource manager currently shows: a standard cursor, the
// entry's own pixels, or a drawn image when the entry has none. An id without an entry falls back
// to the arrow.
QCursor CursorForShown(const ResourceManager& manager)
{
    const ResourceManager::Shown shown = manager.GetShown();
    if (shown.standard)
        return QCursor(shown.id == 2 ? Qt::WaitCursor : Qt::ArrowCursor);
    const ResourceManager::CursorEntry* entry = manager.FindCursor(shown.id);
    if (!entry)
        return QCursor(Qt::ArrowCursor);
    if (!entry->pixels.empty()) {
        // The pixels lie row by row without padding: with a width of 16, the pixel at x 3, y 2 has
        // index 2 * 16 + 3 = 35.
        QImage image(entry->width, entry->height, QImage::Format_ARGB32);
        for (int y = 0; y < entry->height; ++y)
            for (int x = 0; x < entry->width; ++x)
                image.setPixel(x, y, entry->pixels[static_cast<size_t>(y) * entry->width + x]);
        return QCursor(QPixmap::fromImage(image), entry->hotX, entry->hotY);
    }
    // Drawn images are kept, since this runs on mouse moves. The hot spot is part of the key
    // because the image is drawn around it.
    static std::map<std::tuple<uint32_t, int, int>, QPixmap> images;
    const auto key = std::make_tuple(shown.id, int{entry->hotX}, int{entry->hotY});
    auto it = images.find(key);
    if (it == images.end())
        it = images.emplace(key, DrawCursorImage(entry->hotX, entry->hotY)).first;
    return QCursor(it->second, entry->hotX, entry->hotY);
}

// The pointer clears itself when the filter is deleted with its application, and the parent test
// makes sure that the filter belongs to the present one.
static bool FilterInstalled()
{
    return s_filter && s_filter->parent() == qApp;
}

// May be called as often as wanted: each QtScrollView constructor does so, and a second filter
// would handle each key twice. Without an application object it does nothing, and the key handlers
// then do the filter's offering themselves.
void InstallQtInputFilter()
{
    if (!qApp || FilterInstalled())
        return;
    // The application is the parent and deletes the filter; s_filter merely watches it.
    auto* filter = new InputFilter(qApp);
    s_filter = filter;
    qApp->installEventFilter(filter);
    ResourceManager::SetShowHook(&ShowHook);
}

// ---------------------------------------------------------------------------
// Scroll view

namespace {

// Finds the Qt view for a content. Neither side is owned, so the destructor has to take its entry
// out.
std::map<const UI_SubView*, QtScrollView*>& QtScrollViewsByContent()
{
    static std::map<const UI_SubView*, QtScrollView*> views;
    return views;
}

QtScrollView::ContentShownHook& TheContentShownHook()
{
    static QtScrollView::ContentShownHook hook;
    return hook;
}

} // namespace

QtScrollView::QtScrollView(UI_SubView* content, QWidget* parent) : QAbstractScrollArea(parent), m_content(content)
{
    InstallQtInputFilter();
    setFrameShape(QFrame::NoFrame);
    // Content that Tab passes over still takes the focus from a click.
    setFocusPolicy(!content || content->UI_WantsKeyboardFocusFromAdvance() || !content->UI_WantsKeyboardFocus()
                       ? Qt::StrongFocus
                       : Qt::ClickFocus);
    // A click lands on the viewport, but the key handlers are on this widget, so the focus is
    // passed on to it.
    viewport()->setFocusProxy(this);
    // Moves without a pressed button are needed too, for the cursor and for hover effects in the
    // content.
    viewport()->setMouseTracking(true);
    // Qt then clears no background before paintEvent, so the content has to cover the area it is
    // asked to paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_TabletTracking);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetContent(content);
    // Input-method text goes to a content that takes it.
    setAttribute(Qt::WA_InputMethodEnabled, content && content->UI_AcceptsInputMethod());
    if (content) {
        content->UI_SetPeer(this);
        QtScrollViewsByContent()[content] = this;
        // The hook runs last, when the peer is set and ViewOf already finds this view. For a
        // derived class the derived constructor body has not run yet.
        if (TheContentShownHook())
            TheContentShownHook()(*this);
    }
}

// The map holds one view per content, so when two views show the same content the later one is
// found.
QtScrollView* QtScrollView::ViewOf(const UI_SubView* content)
{
    const auto found = QtScrollViewsByContent().find(content);
    return found == QtScrollViewsByContent().end() ? nullptr : found->second;
}

// Returns the former hook, so that a caller can put it back or call it from its own.
QtScrollView::ContentShownHook QtScrollView::SetContentShownHook(ContentShownHook hook)
{
    return std::exchange(TheContentShownHook(), std::move(hook));
}

// Undoes the links the constructor made. The timers go first, so that none can fire into a content
// that is being detached.
QtScrollView::~QtScrollView()
{
    if (s_hovered == this)
        s_hovered = nullptr;
    m_timers.Clear();
    // Another view may have taken over this content since; its peer, and likewise its map entry
    // below, must then stay.
    if (m_content && m_content->UI_GetPeer() == static_cast<SubViewPeer*>(this))
        m_content->UI_SetPeer(nullptr);
    if (const auto found = QtScrollViewsByContent().find(m_content);
        found != QtScrollViewsByContent().end() && found->second == this)
        QtScrollViewsByContent().erase(found);
    SetContent(nullptr);
}

// Changes a viewport point to content coordinates by adding the scroll position: with the view
// scrolled to 0, 120 the point 10, 20 becomes 10, 140. Painting and invalidation subtract it
// again.
PointF QtScrollView::ContentPoint(const QPointF& p) const
{
    const PointF at = GetScrollPosition();
    return PointF{static_cast<float>(p.x()) + at.x, static_cast<float>(p.y()) + at.y};
}

// Copies size and position to the scroll bars. A content 500 high in a viewport of 200 gives the
// range 0 to 300 and a page of 200; a content that fits gives the range 0 to 0.
void QtScrollView::SyncScrollBars()
{
    const PointF size = GetContentSize();
    const QSize visible = viewport()->size();
    const PointF at = GetScrollPosition();
    // Setting a range or value makes Qt call scrollContentsBy. Without this flag, that call would
    // write the bars' whole numbers back over the exact position, or a half-updated pair of them.
    m_syncing = true;
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(size.x) - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    horizontalScrollBar()->setSingleStep(30);
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(size.y) - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
    verticalScrollBar()->setSingleStep(30);
    // A negative position can't be shown by the bar, which stands at 0 then; the position itself
    // stays as it is.
    horizontalScrollBar()->setValue(static_cast<int>(std::max(0.0f, at.x)));
    verticalScrollBar()->setValue(static_cast<int>(std::max(0.0f, at.y)));
    m_syncing = false;
}

void QtScrollView::SetContentSize(PointF size)
{
    UI_ScrollView::SetContentSize(size);
    SyncScrollBars();
}

void QtScrollView::ScrollTo(PointF position)
{
    // Old and new positions are compared rather than the requested one, so a request that ends up
    // moving nothing costs no repaint.
    const PointF before = GetScrollPosition();
    UI_ScrollView::ScrollTo(position);
    SyncScrollBars();
    const PointF after = GetScrollPosition();
    if (before.x != after.x || before.y != after.y)
        viewport()->update();
}

// Runs when the user moves a bar. The distances are ignored; the new position is read from the
// bars themselves.
void QtScrollView::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    const PointF at = GetScrollPosition();
    // Content smaller than the view keeps its place on that axis.
    const float x = horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->value() : at.x;
    const float y = verticalScrollBar()->maximum() > 0 ? verticalScrollBar()->value() : at.y;
    ScrollPositionChanged(PointF{x, y});
    viewport()->update();
}

void QtScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    UI_SetSize(size.width(), size.height());
    if (m_content)
        m_content->UI_SetSize(size.width(), size.height());
    // Sets the same position again now that the view and the content have their new sizes, then
    // brings the bars in line.
    ScrollTo(GetScrollPosition());
    SyncScrollBars();
}

void QtScrollView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_content) {
        m_content->UI_ThemeChanged();
        viewport()->update();
    }
}

bool QtScrollView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        s_hovered = this;
        break;
    case QEvent::Leave:
        if (s_hovered == this)
            s_hovered = nullptr;
        break;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        // Handled here instead of by the base class. The answer matters: for a pen event that is
        // not accepted, Qt makes mouse events instead.
        tabletEvent(static_cast<QTabletEvent*>(event));
        return event->isAccepted();
    case QEvent::ToolTip:
        if (m_content) {
            auto* help = static_cast<QHelpEvent*>(event);
            const PointF at = GetScrollPosition();
            // The content is asked in its own coordinates, while the tip is placed by the global
            // position. An empty text hides a tip left from another spot.
            const std::u16string text = m_content->UI_GetToolTipAt(
                {static_cast<float>(help->pos().x()) + at.x, static_cast<float>(help->pos().y()) + at.y});
            if (text.empty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), QString::fromStdU16String(text), viewport());
            return true;
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void QtScrollView::paintEvent(QPaintEvent* event)
{
    if (!m_content)
        return;
    QPainter painter(viewport());
    const PointF at = GetScrollPosition();
    // Lets the content draw in its own coordinates. Scrolled to y 120, a dirty strip at viewport y
    // 0 is handed over as a rectangle at y 120, and the painter moves the drawing back up.
    painter.translate(-at.x, -at.y);
    drawbot::QtDrawbot drawbot(&painter, viewport()->devicePixelRatioF());
    const QRect r = event->rect();
    m_content->UI_Paint(drawbot, RectF{static_cast<float>(r.x()) + at.x, static_cast<float>(r.y()) + at.y,
                                        static_cast<float>(r.width()), static_cast<float>(r.height())});
}

namespace {

// What a drag carries, read from its MIME data (each part bounded).
UI_SubView::DropData DropDataOf(const QMimeData* mime)
{
    // The limit holds for each part by itself. A part above it is left out whole, not cut short.
    constexpr qsizetype kMaxPart = 104857600;
    UI_SubView::DropData data;
    if (!mime)
        return data;
    for (const QString& format : mime->formats()) {
        // Text formats are not copied as raw bytes; text and file names are taken in decoded form
        // below.
        if (format == QStringLiteral("text/uri-list") || format.startsWith(QStringLiteral("text/")))
            continue;
        const QByteArray bytes = mime->data(format);
        if (bytes.size() <= kMaxPart)
            data.data[format.toStdString()].assign(bytes.begin(), bytes.end());
    }
    if (mime->hasText()) {
        const QString text = mime->text();
        // The text is counted in UTF-16 units of two bytes, so half the byte limit, 52428800
        // units, is the same amount of memory.
        if (text.size() <= kMaxPart / 2) {
            data.hasText = true;
            data.text = text.toStdU16String();
        }
    }
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            data.files.push_back(url.toLocalFile().toStdU16String());
    return data;
}

// The drag's data with where it started: a drag of this application has
// a source object.
UI_SubView::DropData DropDataOfEvent(const QDropEvent* event, bool over)
{
    UI_SubView::DropData data = DropDataOf(event->mimeData());
    // True just for a drag move; the enter query and the final drop pass false.
    data.dragOver = over;
    data.fromThisApplication = event->source() != nullptr;
    return data;
}

} // namespace

void QtScrollView::dragEnterEvent(QDragEnterEvent* event)
{
    // A later move decides at its point; the enter only asks whether the
    // data can be taken at all.
    if (m_content && m_content->UI_AcceptsDrop(DropDataOfEvent(event, false)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QtScrollView::dragMoveEvent(QDragMoveEvent* event)
{
    // The content decides anew for each point, so a drag can be taken over one part of it and
    // refused over another.
    if (m_content && m_content->UI_DoDragMove(ContentPoint(event->position()), DropDataOfEvent(event, true)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QtScrollView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_content)
        m_content->UI_DoDragLeave();
    event->accept();
}

void QtScrollView::dropEvent(QDropEvent* event)
{
    if (m_content && m_content->UI_DoDrop(ContentPoint(event->position()), DropDataOfEvent(event, false)))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Numbers the changed button 1, 2 or 3 for left, right and middle. A move has no changed button
// and gives 0; the held ones travel apart in buttons(). The event is accepted whatever the content
// did with it, so it doesn't go on to the parent widget.
void QtScrollView::Mouse(QMouseEvent* event, int action, int clickCount)
{
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 3; break;
    default: break;
    }
    Pointer(action, button, clickCount, event->buttons(), event->position(), event->modifiers(), PlatformEvent{});
    event->accept();
}

// Common way of mouse and pen into the content: update the shared state, offer the event to the
// filters, dispatch it, then refresh the cursor. The position is in viewport coordinates.
void QtScrollView::Pointer(int action, int button, int clickCount, Qt::MouseButtons buttons, const QPointF& position,
                           Qt::KeyboardModifiers modifiers, const PlatformEvent& platform)
{
    if (!m_content)
        return;
    // A bit mask, unlike the button number: left and middle together give 1 + 4 = 5, though the
    // middle button's number is 3.
    int held = 0;
    if (buttons & Qt::LeftButton)
        held |= 1;
    if (buttons & Qt::RightButton)
        held |= 2;
    if (buttons & Qt::MiddleButton)
        held |= 4;
    // Set before the dispatch, so that a handler asking for the key state sees the buttons and
    // modifiers of this very event.
    ScriptedKeyState::Get().SetMouseButtons(held);
    ScriptedKeyState::Get().SetModifiers(ModifiersFromQt(modifiers));
    const MouseEvent me(action, button, clickCount, ContentPoint(position), ModifiersFromQt(modifiers), platform);
    UI_SubView::UI_OfferToMouseFilters(m_content, me);
    m_content->UI_DispatchMouseEvent(me);
    // A press leaves the cursor alone; what it started shows with the next move or release.
    if (action == MouseEvent::kMove || action == MouseEvent::kRelease)
        UpdateCursor(position, modifiers);
}

void QtScrollView::mousePressEvent(QMouseEvent* event)
{
    // If the content lets the press through, the widget behind gets a copy in its own coordinates.
    // When none is found, the content handles the press after all.
    if (m_content && m_content->UI_WantsToLetMouseDownPassThroughAtPoint(ContentPoint(event->position()))) {
        // To the widget behind this one at that point, as it would have had it.
        const QPointF global = event->globalPosition();
        // Makes widgetAt look past this view and its viewport. Both flags are reset before
        // anything is sent, or the view would stay deaf to the mouse.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QWidget* behind = QApplication::widgetAt(global.toPoint());
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // Rules out this view and its own child widgets, such as the scroll bars, which would lead
        // the press straight back.
        if (behind && behind != this && !isAncestorOf(behind)) {
            const QPointF local = behind->mapFromGlobal(global);
            QMouseEvent press(QEvent::MouseButtonPress, local, local, global, event->button(), event->buttons(),
                              event->modifiers());
            QApplication::sendEvent(behind, &press);
            event->accept();
            return;
        }
    }
    Mouse(event, MouseEvent::kPress, 1);
}

// Qt sends this in place of the second press, so the content gets a press with a click count of 2.
void QtScrollView::mouseDoubleClickEvent(QMouseEvent* event)
{
    Mouse(event, MouseEvent::kPress, 2);
}

void QtScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    Mouse(event, MouseEvent::kRelease, 1);
}

void QtScrollView::mouseMoveEvent(QMouseEvent* event)
{
    Mouse(event, MouseEvent::kMove, 0);
}

void QtScrollView::UpdateCursor(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if (!m_content)
        return;
    // The content chooses its cursor through the resource manager, so the dispatch has to come
    // before the cursor is read back.
    m_content->UI_DispatchCursor(ContentPoint(p), ModifiersFromQt(modifiers));
    viewport()->setCursor(CursorForShown(GetAppResourceManager()));
}

void QtScrollView::wheelEvent(QWheelEvent* event)
{
    if (!m_content) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    // One axis is passed on: angles 120, 0 give a horizontal step of 120, while 30, 120 give a
    // vertical step of 120 and the sideways part is dropped.
    const bool horizontal = delta.y() == 0 && delta.x() != 0;
    int button = 0;
    if (event->buttons() & Qt::LeftButton)
        button = 1;
    else if (event->buttons() & Qt::RightButton)
        button = 2;
    MouseEvent me(MouseEvent::kWheel, button, 0, ContentPoint(event->position()), ModifiersFromQt(event->modifiers()));
    me.SetWheelDelta(horizontal ? delta.x() : delta.y());
    me.SetHorizontalWheel(horizontal);
    UI_SubView::UI_OfferToMouseFilters(m_content, me);
    // A wheel step the content doesn't use goes to the base class, which moves the scroll bars.
    if (m_content->UI_DispatchMouseEvent(me)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Handles a pen event in two steps: first as a tablet event with pressure and tilt, then as the
// matching mouse action through Pointer.
void QtScrollView::tabletEvent(QTabletEvent* event)
{
    if (m_content) {
        PlatformEvent platform;
        platform.type = 23;
        platform.subtype = 1;
        platform.pressure = static_cast<float>(event->pressure());
        platform.tiltX = static_cast<float>(event->xTilt());
        platform.tiltY = static_cast<float>(event->yTilt());
        switch (event->pointerType()) {
        case QPointingDevice::PointerType::Eraser: platform.pointingDeviceType = 3; break;
        case QPointingDevice::PointerType::Cursor: platform.pointingDeviceType = 2; break;
        default: platform.pointingDeviceType = 1; break;
        }
        const MouseEvent me(MouseEvent::kTablet, 0, 0, ContentPoint(event->position()), ModifiersFromQt(event->modifiers()),
                            platform);
        UI_SubView::UI_OfferToMouseFilters(m_content, me);
        // The tablet event goes straight to the content without dispatching, so it is held back
        // while an input capture runs.
        if (!UI_NodeManager::Get(true)->GetInputCapture())
            m_content->UI_DoMouseEvent(m_content, me);
        // The pen's press, moves and release reach the content as mouse
        // events that carry the pen's pressure and tilt; Qt then makes no
        // mouse events of its own for them.
        int action = 0, button = 0;
        switch (event->type()) {
        case QEvent::TabletPress: action = MouseEvent::kPress; button = 1; break;
        case QEvent::TabletMove: action = MouseEvent::kMove; break;
        case QEvent::TabletRelease: action = MouseEvent::kRelease; button = 1; break;
        default: break;
        }
        // The pen's right button is left to the end of the method, where the event is ignored; Qt
        // then makes mouse events of it, which come in through the mouse handlers.
        if (action && event->button() != Qt::RightButton && !(event->buttons() & Qt::RightButton)) {
            int clicks = action == MouseEvent::kMove ? 0 : 1;
            if (action == MouseEvent::kPress) {
                // A second press soon and near the first is a double click,
                // as for the mouse.
                const QPointF moved = event->position() - m_penPressAt;
                const QStyleHints* hints = QGuiApplication::styleHints();
                // The distance is the sum of both axes: a shift of 3, -2 counts as 5.
                const bool near = std::abs(moved.x()) + std::abs(moved.y()) <= hints->mouseDoubleClickDistance();
                const bool soon = event->timestamp() - m_penPressTime <=
                                  static_cast<uint64_t>(hints->mouseDoubleClickInterval());
                // After a double click the flag is off, so the next press counts as 1 again: four
                // quick presses give 1, 2, 1, 2. Time and place are kept at each press for the
                // next comparison.
                clicks = m_penPressed && near && soon ? 2 : 1;
                m_penPressed = clicks == 1;
                m_penPressTime = event->timestamp();
                m_penPressAt = event->position();
            }
            Pointer(action, button, clicks, event->buttons(), event->position(), event->modifiers(), platform);
            event->accept();
            return;
        }
    }
    event->ignore();
}

bool QtScrollView::event(QEvent* event)
{
    // A key the content takes before the shortcuts comes as a key press.
    if (event->type() == QEvent::ShortcutOverride && m_content) {
        const KeyboardEvent ke = ToKeyboardEvent(static_cast<QKeyEvent*>(event), KeyboardEvent::kPress);
        // Accepting the override tells Qt to skip the shortcut and send the key as a normal press.
        if (m_content->UI_WantsKeyBeforeShortcuts(ke)) {
            event->accept();
            return true;
        }
    }
    // The input method places its candidates by the content's text cell.
    if (event->type() == QEvent::InputMethodQuery && m_content && m_content->UI_AcceptsInputMethod()) {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        RectF cell;
        if ((query->queries() & Qt::ImCursorRectangle) && m_content->UI_GetInputMethodCursorRect(cell)) {
            // The base class answers the other queries first; the cursor rectangle is set
            // afterwards, so that its answer can't replace this one.
            const bool handled = QAbstractScrollArea::event(event);
            const PointF at = GetScrollPosition();
            // From content to viewport by the scroll position, then from the viewport to this
            // widget, whose coordinates Qt expects here.
            const QPointF corner = viewport()->mapTo(this, QPointF(cell.x - at.x, cell.y - at.y));
            query->setValue(Qt::ImCursorRectangle, QRectF(corner, QSizeF(cell.width, cell.height)));
            return handled;
        }
    }
    return QAbstractScrollArea::event(event);
}

void QtScrollView::keyPressEvent(QKeyEvent* event)
{
    if (!m_content) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const KeyboardEvent ke = ToKeyboardEvent(event, KeyboardEvent::kPress);
    // The application's filter has offered the key to captures and filter
    // nodes already; without it this view does all of it.
    bool used = FilterInstalled() ? m_content->UI_DoKeyboardEvent(m_content, ke)
                                  : UI_SubView::UI_DispatchKeyboardEvent(m_content, ke);
    // A printable key is sent twice: an "a" comes first as kPress and then as kChar with the same
    // character, code and modifiers.
    if (ke.IsPrintable()) {
        const KeyboardEvent typed(KeyboardEvent::kChar, ke.GetCharacter(), ke.GetKeyCode(), true, ke.IsAutoRepeat(),
                                  ke.GetModifiers());
        // The call stands before "|| used" so that the character is delivered even when the press
        // was already used.
        used = m_content->UI_DoKeyboardEvent(m_content, typed) || used;
    }
    // An ignored key goes on to the parent widget, so keys the content has no use for still work
    // further up.
    if (used)
        event->accept();
    else
        event->ignore();
}

void QtScrollView::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_content) {
        QAbstractScrollArea::keyReleaseEvent(event);
        return;
    }
    const KeyboardEvent ke = ToKeyboardEvent(event, KeyboardEvent::kRelease);
    const bool used = FilterInstalled() ? m_content->UI_DoKeyboardEvent(m_content, ke)
                                        : UI_SubView::UI_DispatchKeyboardEvent(m_content, ke);
    if (used)
        event->accept();
    else
        event->ignore();
}

void QtScrollView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_content || !m_content->UI_AcceptsInputMethod()) {
        QAbstractScrollArea::inputMethodEvent(event);
        return;
    }
    // Cursor place and length inside the text being composed; both stay 0 when the event names no
    // cursor.
    std::int64_t location = 0, length = 0;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor) {
            location = attribute.start;
            length = attribute.length;
        }
    // The unfinished and the finished text go over in one call; either may be empty.
    m_content->UI_DoInputMethod(event->preeditString().toStdU16String(), location, length,
                                event->commitString().toStdU16String());
    event->accept();
}

QVariant QtScrollView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (m_content && m_content->UI_AcceptsInputMethod() && query == Qt::ImEnabled)
        return true;
    return QAbstractScrollArea::inputMethodQuery(query);
}

void QtScrollView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_content)
        m_content->UI_GainKeyboardFocus(0);
}

void QtScrollView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (!m_content)
        return;
    // A control the content draws itself (it has no screen side of its own)
    // that has the keyboard loses it too when a click or Tab takes the focus
    // to another widget, so that what it was typing ends; the window losing
    // the focus, or a menu opening, leaves it focused.
    const Qt::FocusReason reason = event->reason();
    UI_SubView* focused = UI_SubView::UI_GetKeyboardFocus();
    if (focused && focused != m_content && !focused->UI_GetPeer() &&
        (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        focused->UI_LoseKeyboardFocus();
    // The content is told last, after an inner control that had the focus could finish its typing.
    m_content->UI_LoseKeyboardFocus();
}

bool QtScrollView::focusNextPrevChild(bool next)
{
    // A content that takes Tab gets it as a key press.
    if (hasFocus() && m_content && m_content->UI_TakesTabKey())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---------------------------------------------------------------------------
// Peer

void QtScrollView::PeerInvalidate(const RectF* rect)
{
    // No rectangle means the whole view.
    if (!rect) {
        viewport()->update();
        return;
    }
    const PointF at = GetScrollPosition();
    // Rounded outwards so that no edge is missed: x 10.4 with a width of 10.2 repaints from 10 to
    // 21.
    viewport()->update(QRectF(rect->x - at.x, rect->y - at.y, rect->width, rect->height).toAlignedRect());
}

void QtScrollView::PeerUpdateNow()
{
    // Paints at once, where update() would wait for the event loop.
    viewport()->repaint();
}

void QtScrollView::PeerInstallTimer(int id, double seconds, bool precise)
{
    // The timers keep the function of an id's first install and reuse it later. That works because
    // it holds nothing but this view and gets the id at each timeout; interval and precision are
    // renewed by each install.
    m_timers.Install(this, id, seconds, precise, [this](int timer) {
        if (m_content)
            m_content->UI_FireTimer(timer);
    });
}

// Answers -1 for a timer that was never installed or is stopped. A removed timer stays in the map,
// so TimerIsPrecise still tells its last type.
int QtScrollView::TimerIntervalMs(int id) const
{
    const QTimer* timer = m_timers.Find(id);
    return timer && timer->isActive() ? timer->interval() : -1;
}

bool QtScrollView::TimerIsPrecise(int id) const
{
    const QTimer* timer = m_timers.Find(id);
    return timer && timer->timerType() == Qt::PreciseTimer;
}

void QtScrollView::PeerRemoveTimer(int id)
{
    m_timers.Remove(id);
}

void QtScrollView::PeerGainKeyboardFocus()
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

bool QtScrollView::PeerIsShown() const
{
    return isVisible();
}

PointF QtScrollView::PeerGlobalToLocal(PointF global) const
{
    // The viewport is the reference, not this widget, as ContentPoint counts from the viewport's
    // corner.
    const QPointF local = viewport()->mapFromGlobal(QPointF(global.x, global.y));
    return ContentPoint(local);
}

// In screen coordinates; PeerGlobalToLocal turns the point into a content point.
PointF QtScrollView::PeerGlobalMousePosition() const
{
    const QPoint p = QCursor::pos();
    return PointF{static_cast<float>(p.x()), static_cast<float>(p.y())};
}

void* QtScrollView::PeerPlatformWindow() const
{
    // This is the viewport's QWidget pointer, not a native window handle, so a caller has to cast
    // it back to QWidget.
    return viewport();
}

void QtScrollView::PeerInputMethodChanged()
{
    // The constructor asked the content this once; a content that changes its answer has to report
    // it here. Qt's input method needs the news just while this view has the focus.
    setAttribute(Qt::WA_InputMethodEnabled, m_content && m_content->UI_AcceptsInputMethod());
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
}

} // namespace nubraui::ui
