#include "nubraui/controls/QtMultiColumnTree.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QDrag>
#include <QImage>
#include <QPixmap>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

#include "nubraui/controls/MultiColumnTree.h"
#include "nubraui/controls/QtControls.h"

namespace nubraui::controls {

namespace {

// The horizontal bar of a tree: while it carries the tree's inline view it
// asks for at least that view's height, so that the row the scroll area
// lays out for it (from the bar's size hint) holds the view whole.
class InlineViewScrollBar : public QScrollBar {
public:
    InlineViewScrollBar() : QScrollBar(Qt::Horizontal) {}
    void SetLeastHeight(int height)
    {
        if (height == m_least)
            return;
        m_least = height;
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        QSize hint = QScrollBar::sizeHint();
        hint.setHeight(std::max(hint.height(), m_least));
        return hint;
    }

private:
    int m_least = 0;
};

class MimeDragData : public DragData {
public:
    explicit MimeDragData(const QMimeData* data) : m_data(data) {}
    bool HasType(const std::string& mimeType) const override
    {
        return m_data && m_data->hasFormat(QString::fromStdString(mimeType));
    }
    std::optional<std::vector<uint8_t>> GetBytes(const std::string& mimeType) const override
    {
        if (!HasType(mimeType))
            return std::nullopt;
        const QByteArray bytes = m_data->data(QString::fromStdString(mimeType));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

private:
    const QMimeData* m_data;
};

Qt::DropActions QtActionsOf(int operations)
{
    Qt::DropActions actions;
    if (operations & kDropOperationCopy)
        actions |= Qt::CopyAction;
    if (operations & kDropOperationMove)
        actions |= Qt::MoveAction;
    return actions;
}

class QtOutgoingDrag : public OutgoingDrag {
public:
    QtOutgoingDrag() : m_data(new QMimeData) {}
    ~QtOutgoingDrag() override { delete m_data; }
    void PutAsBytes(const std::string& mimeType, const std::vector<uint8_t>& bytes) override
    {
        m_data->setData(QString::fromStdString(mimeType),
                        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    void SetDragImage(const drawbot::BufferImageP& image, PointF hotSpot) override
    {
        if (!image || image->Width() <= 0 || image->Height() <= 0 || !image->Data())
            return;
        // The image's pixels are premultiplied ARGB32 rows; the copy outlives
        // the image.
        const QImage pixels(image->Data(), image->Width(), image->Height(), image->RowBytes(),
                            QImage::Format_ARGB32_Premultiplied);
        m_pixmap = QPixmap::fromImage(pixels.copy());
        m_hotSpot = QPoint(static_cast<int>(hotSpot.x), static_cast<int>(hotSpot.y));
    }
    int DoDragAndDrop(int allowed) override
    {
        QObject* source = QApplication::widgetAt(QCursor::pos());
        if (!source)
            source = QApplication::activeWindow();
        if (!source)
            return kDropOperationNone;
        auto* drag = new QDrag(source);
        drag->setMimeData(m_data);
        if (!m_pixmap.isNull()) {
            drag->setPixmap(m_pixmap);
            drag->setHotSpot(m_hotSpot);
        }
        m_data = nullptr;   // the drag owns it now
        const Qt::DropAction done = drag->exec(QtActionsOf(allowed));
        return done == Qt::MoveAction ? kDropOperationMove : done == Qt::CopyAction ? kDropOperationCopy : 0;
    }

private:
    QMimeData* m_data;
    QPixmap m_pixmap;
    QPoint m_hotSpot;
};

// On an editor's widgets of a tree that passes double clicks on (its own
// and those it holds, which take the presses over them): the double click
// whose first press went to the tree (it opened the editor) goes to the
// tree's viewport. The editor then has had no press (the second press of
// a double click comes as the double click alone); a double click begun
// on the editor finds its first press there, on whichever of its widgets.
class DoubleClickToTree : public QObject {
public:
    DoubleClickToTree(QWidget* editor, QWidget* viewport) : QObject(editor), m_viewport(viewport) { Watch(editor); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                Watch(child);
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            ++m_presses;
            return false;
        }
        if (event->type() != QEvent::MouseButtonDblClick || m_presses > 0 || !m_viewport)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* editor = qobject_cast<QWidget*>(parent());
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!widget || !editor || widget->window() != editor->window())
            return false;
        const QPointF at = m_viewport->mapFromGlobal(widget->mapToGlobal(mouse->position()));
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                          mouse->modifiers(), mouse->pointingDevice());
        twice.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(m_viewport, &twice);
        return true;
    }

private:
    // A widget and those inside it; a window of its own (a popup's list)
    // is not the editor's cell.
    void Watch(QWidget* widget)
    {
        if (widget->isWindow() && widget != parent())
            return;
        widget->installEventFilter(this);
        for (QObject* child : widget->children())
            if (auto* inner = qobject_cast<QWidget*>(child))
                Watch(inner);
    }

    QPointer<QWidget> m_viewport;
    int m_presses = 0;
};

// The widget of each editor a tree shows, with that tree.
struct EditorWidget {
    QPointer<QWidget> widget;
    UI_MultiColumnTree* tree = nullptr;
};

std::map<UI_View*, EditorWidget>& EditorWidgets()
{
    static std::map<UI_View*, EditorWidget> widgets;
    return widgets;
}

// The scroll view showing each tree (the tree's peer is it).
std::map<const UI_MultiColumnTree*, QtTreeScrollView*>& TreeViews()
{
    static std::map<const UI_MultiColumnTree*, QtTreeScrollView*> views;
    return views;
}

// Puts an editor's widget over its cell where the tree is scrolled to now;
// the part of it under a header fixed at the top is cut away (the rows
// scroll under the header, and so does the editor of one).
void PlaceEditorWidget(UI_MultiColumnTree& tree, UI_View& child, QWidget& widget, const QtTreeScrollView& scroll)
{
    // The child's frame is in the content (or cell view) coordinates: the
    // frames between it and the tree add up, the tree's own place (in a
    // panel that holds it) does not.
    RectF frame = child.GetFrame();
    for (const UI_View* up = child.GetParentView(); up && up != &tree; up = up->GetParentView()) {
        frame.x += up->GetFrame().x;
        frame.y += up->GetFrame().y;
    }
    const ui::PointF at = scroll.GetScrollPosition();
    const QRect place(static_cast<int>(frame.x - at.x), static_cast<int>(frame.y - at.y),
                      static_cast<int>(frame.width), static_cast<int>(frame.height));
    widget.setGeometry(place);
    const int header = static_cast<int>(std::ceil(tree.GetFixedHeaderHeight()));
    const int hidden = header - place.y();
    if (hidden <= 0)
        widget.clearMask();
    else if (hidden >= place.height())
        // Wholly under the header: a mask that leaves nothing of it (an
        // empty region would be no mask).
        widget.setMask(QRegion(-1, -1, 1, 1));
    else
        widget.setMask(QRegion(0, hidden, place.width(), place.height() - hidden));
}

void PresentTreeChild(UI_MultiColumnTree& tree, UI_View& child, bool shown)
{
    auto& widgets = EditorWidgets();
    auto it = widgets.find(&child);
    if (!shown) {
        if (it != widgets.end()) {
            if (QWidget* widget = it->second.widget) {
                widget->hide();
                widget->deleteLater();
            }
            widgets.erase(it);
        }
        return;
    }
    auto view = TreeViews().find(&tree);
    QtTreeScrollView* scroll = view == TreeViews().end() ? nullptr : view->second;
    if (!scroll)
        return;
    if (it != widgets.end() && it->second.widget)
        it->second.widget->deleteLater();
    QWidget* widget = MakeControlWidget(child, scroll->viewport());
    if (!widget)
        return;
    PlaceEditorWidget(tree, child, *widget, *scroll);
    if (tree.GetDoubleClickPassesNewEditor())
        new DoubleClickToTree(widget, scroll->viewport());
    widget->show();
    widget->raise();
    widget->setFocus(Qt::OtherFocusReason);
    widgets[&child] = {widget, &tree};
}

} // namespace

QtTreeScrollView::QtTreeScrollView(UI_MultiColumnTree* tree, QWidget* parent) : QtScrollView(tree, parent), m_tree(tree)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBar(new InlineViewScrollBar);
    if (tree)
        TreeViews()[tree] = this;
    SyncInlineView();
}

void QtTreeScrollView::SyncBandView()
{
    UI_View* view = m_tree ? m_tree->GetBottomBandView().get() : nullptr;
    if (m_band) {
        delete m_band;
        m_band = nullptr;
    }
    if (!view) {
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    // The band's own height under the viewport; its holder reaches the
    // overhang beyond it on both sides, over the viewport's last pixels and
    // within the margin below the band.
    const float overhang = UI_MultiColumnTree::kBandOverhang;
    const int height = std::max(1, static_cast<int>(std::lround(view->GetPreferredSize().height)));
    setViewportMargins(0, 0, 0, height + static_cast<int>(overhang));
    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("treeBandView"));
    // The view covers its holder: the band and the overhang on both sides.
    view->SetFrame({0, 0, static_cast<float>(viewport()->width()), height + 2 * overhang});
    MakeControlWidget(*view, m_band);
    PlaceBandView();
    m_band->show();
    m_band->raise();
}

void QtTreeScrollView::PlaceBandView()
{
    UI_View* view = m_tree ? m_tree->GetBottomBandView().get() : nullptr;
    if (!m_band || !view)
        return;
    const int overhang = static_cast<int>(UI_MultiColumnTree::kBandOverhang);
    const QRect rows = viewport()->geometry();
    const RectF frame = view->GetFrame();
    const int height = static_cast<int>(std::lround(frame.height));
    m_band->setGeometry(rows.left(), rows.bottom() + 1 - overhang, rows.width(), height);
    if (std::lround(frame.width) != rows.width())
        view->SetFrame({0, 0, static_cast<float>(rows.width()), frame.height});
}

void QtTreeScrollView::SyncInlineView()
{
    SyncBandView();
    UI_View* view = m_tree ? m_tree->GetHorizInlineView().get() : nullptr;
    if (m_inline) {
        // The old view's widgets let go of their nodes with them.
        delete m_inline;
        m_inline = nullptr;
    }
    auto* bar = dynamic_cast<InlineViewScrollBar*>(horizontalScrollBar());
    if (!view) {
        if (bar)
            bar->SetLeastHeight(0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    // The view's widgets sit in a holder as wide as the view and as high
    // as the bar; the view's own place is its origin there.
    const SizeF size = view->GetPreferredSize();
    view->SetFrame({0, 0, size.width, size.height});
    m_inline = new QWidget;
    m_inline->setObjectName(QStringLiteral("treeInlineView"));
    MakeControlWidget(*view, m_inline);
    m_inline->setFixedWidth(std::max(1, static_cast<int>(std::lround(view->GetFrame().width))));
    // The bar's row is as high as the view it carries.
    if (bar)
        bar->SetLeastHeight(static_cast<int>(std::lround(view->GetFrame().height)));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addScrollBarWidget(m_inline, Qt::AlignLeft);
}

void QtTreeScrollView::PlaceEditors()
{
    for (auto& [child, shown] : EditorWidgets())
        if (shown.tree == m_tree && m_tree && shown.widget)
            PlaceEditorWidget(*m_tree, *child, *shown.widget, *this);
}

void QtTreeScrollView::ScrollTo(ui::PointF position)
{
    QtScrollView::ScrollTo(position);
    PlaceEditors();
}

void QtTreeScrollView::scrollContentsBy(int dx, int dy)
{
    QtScrollView::scrollContentsBy(dx, dy);
    PlaceEditors();
}

QtTreeScrollView::~QtTreeScrollView()
{
    auto it = TreeViews().find(m_tree);
    if (it != TreeViews().end() && it->second == this)
        TreeViews().erase(it);
}

void QtTreeScrollView::resizeEvent(QResizeEvent* event)
{
    QtScrollView::resizeEvent(event);
    PlaceBandView();
    // A tree laid out while its scroll view had no size yet (built hidden,
    // as a tab's panel is before the tab is first chosen) gave its sharing
    // columns no width: they take the viewport's now.
    if (m_tree && !m_tree->GetAutoResizableColumns().empty())
        m_tree->LayoutRows();
}

bool QtTreeScrollView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !m_tree)
        return QtScrollView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const ui::PointF at = GetScrollPosition();
    UI_MultiColumnTreeRow* row = nullptr;
    uint32_t column = 0;
    // Over a header fixed at the top there is no row tip (the row beneath
    // it cannot be seen).
    const bool overHeader = help->pos().y() < m_tree->GetFixedHeaderHeight();
    const bool found = !overHeader && m_tree->FindCellAt({static_cast<float>(help->pos().x()) + at.x,
                                           static_cast<float>(help->pos().y()) + at.y},
                                          row, column);
    const std::u16string tip = found ? row->GetCellToolTip(column) : std::u16string();
    if (tip.empty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QString text = QString::fromStdU16String(tip);
    const float width = row->GetCellToolTipWidth(column);
    QToolTip::showText(help->globalPos(),
                       width > 0 ? QStringLiteral("<p style=\"white-space:pre-wrap; width:%1px\">%2</p>")
                                       .arg(static_cast<int>(width))
                                       .arg(text.toHtmlEscaped())
                                 : text,
                       viewport());
    return true;
}

int QtTreeScrollView::OfferDrag(int action, const QMimeData* data, const QPointF& viewportPoint)
{
    if (!m_tree)
        return kDropOperationNone;
    MimeDragData drag(data);
    DropSupportData support;
    support.position = {static_cast<float>(viewportPoint.x()), static_cast<float>(viewportPoint.y())};
    support.dragData = data ? &drag : nullptr;
    m_tree->HandleDropSupport(action, data ? &support : nullptr);
    return support.accept ? support.dropOperation : kDropOperationNone;
}

void QtTreeScrollView::dragEnterEvent(QDragEnterEvent* event)
{
    const int op = OfferDrag(kDropEntered, event->mimeData(), event->position());
    // Entering is accepted so that the moves that follow are offered too.
    event->accept();
    if (op & kDropOperationMove)
        event->setDropAction(Qt::MoveAction);
}

void QtTreeScrollView::dragMoveEvent(QDragMoveEvent* event)
{
    const int op = OfferDrag(kDropDraggedOver, event->mimeData(), event->position());
    if (op == kDropOperationNone) {
        event->ignore();
        return;
    }
    event->setDropAction(op & kDropOperationMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void QtTreeScrollView::dragLeaveEvent(QDragLeaveEvent* event)
{
    OfferDrag(kDropLeft, nullptr, {});
    event->accept();
}

void QtTreeScrollView::dropEvent(QDropEvent* event)
{
    const int op = OfferDrag(kDropDropped, event->mimeData(), event->position());
    if (op == kDropOperationNone) {
        event->ignore();
        return;
    }
    event->setDropAction(op & kDropOperationMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void InstallQtDragFactory()
{
    SetDragFactory([](const ui::MouseEvent&) { return std::make_unique<QtOutgoingDrag>(); });
}

void InstallQtTreeSupport()
{
    InstallQtDragFactory();
    UI_MultiColumnTree::SetChildPresenter(PresentTreeChild);
    UI_MultiColumnTree::SetInlineViewPresenter([](UI_MultiColumnTree& tree) {
        auto view = TreeViews().find(&tree);
        if (view != TreeViews().end() && view->second)
            view->second->SyncInlineView();
    });
}

} // namespace nubraui::controls
