// Sub-views on Qt: a scroll view whose viewport is the sub-view it holds
// (the sub-view's coordinates are content coordinates, the scroll bars are
// the offset), the translation of Qt's mouse, wheel, tablet and key events
// into the input model, the one application event filter that offers keys
// to the filter nodes, timers per id, and the cursors.
//
// Modifiers: Ctrl is Command (4), Meta Control (1), Alt Option (16), Shift
// Shift (2). Key codes follow the input model's table (KeyCodeForQtKey).
#pragma once

#include <QAbstractScrollArea>
#include <QCursor>

#include <functional>
#include <map>
#include <memory>

#include "nubraui/ui/QtPeerTimers.h"
#include "nubraui/ui/SubView.h"

class QTimer;

namespace nubraui::ui {

// The input model's modifier flags of Qt's modifiers.
uint8_t ModifiersFromQt(Qt::KeyboardModifiers modifiers);
// The input model's key code of a Qt key; -1 for keys it has none for.
int16_t KeyCodeForQtKey(int key);
// The cursor a resource manager shows now: standard cursors by number (2
// busy), registered ones as drawn images with their hot spots.
QCursor CursorForShown(const ResourceManager& manager);

// A scroll view holding one sub-view as its viewport.
class QtScrollView : public QAbstractScrollArea, public UI_ScrollView, private SubViewPeer {
public:
    // The content is not owned; it must outlive neither the scroll view
    // nor be given another peer while held.
    explicit QtScrollView(UI_SubView* content, QWidget* parent = nullptr);
    ~QtScrollView() override;

    UI_SubView* Content() const { return m_content; }
    // The node's point of a point of the viewport.
    PointF ContentPoint(const QPointF& viewportPoint) const;

    // The running Qt timer of an id: its interval in milliseconds and
    // whether it keeps time precisely; -1 when none runs.
    int TimerIntervalMs(int id) const;
    bool TimerIsPrecise(int id) const;

    void SetContentSize(PointF size) override;
    void ScrollTo(PointF position) override;

    // The scroll view that holds a content now, or null.
    static QtScrollView* ViewOf(const UI_SubView* content);
    // Told of every scroll view made for a content (the controls front
    // lays a content's controls over it); the hook it replaces.
    using ContentShownHook = std::function<void(QtScrollView& view)>;
    static ContentShownHook SetContentShownHook(ContentShownHook hook);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    // SubViewPeer
    void PeerInvalidate(const RectF* rect) override;
    void PeerUpdateNow() override;
    void PeerInstallTimer(int id, double seconds, bool precise) override;
    void PeerRemoveTimer(int id) override;
    void PeerGainKeyboardFocus() override;
    bool PeerIsShown() const override;
    PointF PeerGlobalToLocal(PointF global) const override;
    PointF PeerGlobalMousePosition() const override;
    void PeerInputMethodChanged() override;
    void* PeerPlatformWindow() const override;

    void Mouse(QMouseEvent* event, int action, int clickCount);
    // One pointer event of the mouse or the pen for the content.
    void Pointer(int action, int button, int clickCount, Qt::MouseButtons buttons, const QPointF& position,
                 Qt::KeyboardModifiers modifiers, const PlatformEvent& platform);
    void UpdateCursor(const QPointF& viewportPoint, Qt::KeyboardModifiers modifiers);
    void SyncScrollBars();

    UI_SubView* m_content;
    // The pen's last press, for its double clicks.
    uint64_t m_penPressTime = 0;
    QPointF m_penPressAt;
    bool m_penPressed = false;
    QtPeerTimers m_timers;
    bool m_syncing = false;
};

// Installs the application's event filter that turns key events into the
// input model (filter nodes first, then the focused sub-view) and puts the
// resource managers' cursors on screen; once per application.
void InstallQtInputFilter();

} // namespace nubraui::ui
