#include "nubraui/pellow/QtPellowPresenter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QStatusBar>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "nubraui/ui/QtFittedScrollView.h"
#include "nubraui/ui/QtSubView.h"
#include "nubraui/ui/Theme.h"

namespace nubraui::pellow {

namespace {

constexpr PELLOWPoint kHiddenOrigin{5610, 5701};

std::vector<PELLOWWidgetRef> Children(PELLOWWidgetRef widget)
{
    std::vector<PELLOWWidgetRef> children;
    std::uint16_t count = 0;
    if (!widget || PELLOWWidgetGetChildCount(widget, &count) != kPellowOK)
        return children;
    for (std::uint16_t i = 0; i < count; ++i) {
        PELLOWWidgetRef child = nullptr;
        if (PELLOWWidgetGetNthChild(widget, i, &child) == kPellowOK)
            children.push_back(child);
    }
    return children;
}

bool Closed(PELLOWWidgetRef widget)
{
    bool closed = false;
    return widget && PELLOWWidgetGetIsClosed(widget, &closed) == kPellowOK && closed;
}

bool Visible(PELLOWWidgetRef widget)
{
    bool visible = false;
    return widget && PELLOWWidgetGetEffectiveVisibility(widget, &visible) == kPellowOK && visible;
}

QString Label(PELLOWWidgetRef widget)
{
    std::u16string label;
    PELLOWWidgetGetLabel(widget, 0, &label);
    return QString::fromStdU16String(label);
}

PellowWidgetKind Kind(PELLOWWidgetRef widget)
{
    PellowWidgetKind kind = PellowWidgetKind::WorkspaceTarget;
    PELLOWWidgetGetKind(widget, &kind);
    return kind;
}

Qt::DockWidgetArea AreaOfAnchor(std::int32_t anchor)
{
    switch (anchor) {
    case kPellowAnchorLeft: return Qt::LeftDockWidgetArea;
    case kPellowAnchorTop: return Qt::TopDockWidgetArea;
    case kPellowAnchorRight: return Qt::RightDockWidgetArea;
    default: return Qt::BottomDockWidgetArea;
    }
}

std::int32_t AnchorOfArea(int area)
{
    switch (area) {
    case Qt::LeftDockWidgetArea: return kPellowAnchorLeft;
    case Qt::TopDockWidgetArea: return kPellowAnchorTop;
    case Qt::RightDockWidgetArea: return kPellowAnchorRight;
    case Qt::BottomDockWidgetArea: return kPellowAnchorBottom;
    default: return kPellowAnchorFloating;
    }
}

QtPellowPresenter::MenuRunner& MenuRunnerSlot()
{
    static QtPellowPresenter::MenuRunner runner;
    return runner;
}

} // namespace

// A palette on screen: the palette background and the toolkit view the
// panel put into it, sized to the palette.
class PaletteView : public QWidget {
public:
    PaletteView(QtPellowPresenter& presenter, PELLOWWidgetRef palette) : m_presenter(presenter), m_palette(palette)
    {
        setObjectName(QStringLiteral("pellowPalette"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        setFocusPolicy(Qt::ClickFocus);
    }

    PELLOWWidgetRef Palette() const { return m_palette; }
    nubraui::ui::UI_SubView* Content() const { return m_content; }

    // The palette's own least height. A side dock short of room may give
    // the view less (its minimum height), and the panel is laid out in
    // what it gets.
    int LeastHeight() const { return m_leastHeight; }
    void SetLeastHeight(int height) { m_leastHeight = height; }

    void SetContent(nubraui::ui::UI_SubView* content)
    {
        if (content == m_content)
            return;
        delete m_scroll;  // at once: the scroll view must not outlive its content
        m_scroll = nullptr;
        m_content = content;
        if (!content)
            return;
        m_scroll = new FittedScrollView(content, this);
        m_scroll->setObjectName(QStringLiteral("pellowPaletteContent"));
        layout()->addWidget(m_scroll);
    }

    QSize sizeHint() const override
    {
        PELLOWSize size;
        if (PELLOWPaletteGetSize(m_palette, &size) == kPellowOK && size.width > 0 && size.height > 0)
            return QSize(static_cast<int>(size.width), static_cast<int>(size.height));
        return QWidget::sizeHint();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        PELLOWColor brush;
        if (PELLOWThemeGetBrush("brush:palette.background", &brush) != kPellowOK)
            return;
        QPainter painter(this);
        const QColor face = QColor::fromRgbF(brush.red, brush.green, brush.blue);
        if (!nubraui::ui::GetThemeShadingEnabled()) {
            painter.fillRect(rect(), face);
            return;
        }
        // Shaded: the face lightens a little towards its top edge.
        QLinearGradient gradient(0, 0, 0, std::max(1, height()));
        gradient.setColorAt(0, face.lighter(112));
        gradient.setColorAt(0.25, face);
        gradient.setColorAt(1, face);
        painter.fillRect(rect(), gradient);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        PELLOWUserFocusPalette(m_palette);
    }
    // A size the user gave the pane (not one the presenter applied) goes
    // back to the framework; a drawer's size is the palette's own.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_presenter.IsSyncing() || !isVisible() || !findPane())
            return;
        m_presenter.UserResizedPalette(m_palette, size());
    }

private:
    QDockWidget* findPane() const
    {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* dock = qobject_cast<QDockWidget*>(w))
                return dock;
        return nullptr;
    }

    // The panel's view fills the palette: no scrolling.
    class FittedScrollView : public nubraui::ui::QtFittedScrollView {
    public:
        using QtFittedScrollView::QtFittedScrollView;

    protected:
        void focusInEvent(QFocusEvent* event) override
        {
            QtFittedScrollView::focusInEvent(event);
            if (auto* view = dynamic_cast<PaletteView*>(parentWidget()))
                PELLOWUserFocusPalette(view->Palette());
        }
    };

    QtPellowPresenter& m_presenter;
    PELLOWWidgetRef m_palette;
    nubraui::ui::UI_SubView* m_content = nullptr;
    FittedScrollView* m_scroll = nullptr;
    int m_leastHeight = 0;
};

// A tab group on screen. Its pages fill it below the tab bar (document
// mode: no frame), so its least size is the pages' and the bar's without
// the frame the style allows for; with that allowance a pane could never
// come down to its palettes' least size.
class PaletteTabs : public QTabWidget {
public:
    QSize minimumSizeHint() const override
    {
        const QSize hint = QTabWidget::minimumSizeHint();
        if (!documentMode())
            return hint;
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        const QSize frame = style()->sizeFromContents(QStyle::CT_TabWidget, &option, QSize(0, 0), this);
        return (hint - frame).expandedTo(QSize(0, 0));
    }
};

// A tab pane on screen.
// The edges of the floating panes: a press within a few pixels of a
// pane's edge, over whatever the pane shows there (its list, its buttons),
// resizes the pane as its frame does, and the pointer there shows the
// resize cursor. One filter of the application serves every pane.
class PaneEdges : public QObject {
public:
    static constexpr int kBand = 5;

    PaneEdges() { qApp->installEventFilter(this); }
    ~PaneEdges() override { EndHover(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pane) {
            // A resize under way takes every move and the release.
            if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
                Resize(mouse->globalPosition().toPoint());
                return true;
            }
            if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
                m_pane.clear();
                return true;
            }
            if (type == QEvent::MouseMove)
                m_pane.clear();
        }
        QDockWidget* pane = widget ? PaneOf(widget) : nullptr;
        const Qt::Edges edges = pane ? EdgesAt(*pane, mouse->globalPosition().toPoint()) : Qt::Edges();
        if (type == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton)) {
            Hover(edges);
            return false;
        }
        if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton || !edges)
            return false;
        m_pane = pane;
        m_edges = edges;
        m_pressed = mouse->globalPosition().toPoint();
        m_start = pane->geometry();
        return true;
    }

private:
    static QDockWidget* PaneOf(QWidget* widget)
    {
        auto* pane = qobject_cast<QDockWidget*>(widget->window());
        return pane && pane->isFloating() && pane->objectName() == QStringLiteral("pellowPane") ? pane : nullptr;
    }
    static Qt::Edges EdgesAt(const QDockWidget& pane, QPoint global)
    {
        const QPoint at = pane.mapFromGlobal(global);
        if (!pane.rect().contains(at))
            return {};
        Qt::Edges edges;
        if (at.x() < kBand)
            edges |= Qt::LeftEdge;
        else if (at.x() >= pane.width() - kBand)
            edges |= Qt::RightEdge;
        if (at.y() < kBand)
            edges |= Qt::TopEdge;
        else if (at.y() >= pane.height() - kBand)
            edges |= Qt::BottomEdge;
        return edges;
    }
    void Resize(QPoint global)
    {
        const QPoint moved = global - m_pressed;
        const QSize least = m_pane->minimumSizeHint().expandedTo(m_pane->minimumSize());
        const QSize most = m_pane->maximumSize();
        QRect to = m_start;
        if (m_edges & Qt::RightEdge)
            to.setWidth(std::clamp(m_start.width() + moved.x(), least.width(), most.width()));
        if (m_edges & Qt::LeftEdge)
            to.setLeft(m_start.right() + 1 - std::clamp(m_start.width() - moved.x(), least.width(), most.width()));
        if (m_edges & Qt::BottomEdge)
            to.setHeight(std::clamp(m_start.height() + moved.y(), least.height(), most.height()));
        if (m_edges & Qt::TopEdge)
            to.setTop(m_start.bottom() + 1 - std::clamp(m_start.height() - moved.y(), least.height(), most.height()));
        if (to != m_pane->geometry())
            m_pane->setGeometry(to);
    }
    void Hover(Qt::Edges edges)
    {
        if (edges == m_hover)
            return;
        EndHover();
        if (!edges)
            return;
        const bool across = (edges & (Qt::LeftEdge | Qt::RightEdge)) != 0;
        const bool down = (edges & (Qt::TopEdge | Qt::BottomEdge)) != 0;
        const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        QGuiApplication::setOverrideCursor(across && down ? (falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor)
                                           : across     ? Qt::SizeHorCursor
                                                        : Qt::SizeVerCursor);
        m_hover = edges;
    }
    void EndHover()
    {
        if (m_hover)
            QGuiApplication::restoreOverrideCursor();
        m_hover = {};
    }

    QPointer<QDockWidget> m_pane;  // being resized
    Qt::Edges m_edges;
    QPoint m_pressed;
    QRect m_start;
    Qt::Edges m_hover;
};

class PaneDock : public QDockWidget {
public:
    PaneDock(QtPellowPresenter& presenter, PELLOWWidgetRef pane) : m_presenter(presenter), m_pane(pane)
    {
        setObjectName(QStringLiteral("pellowPane"));
        setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                    QDockWidget::DockWidgetFloatable);
        auto* splitter = new QSplitter(Qt::Vertical);
        splitter->setChildrenCollapsible(false);
        setWidget(splitter);
    }

    QSplitter* Splitter() const { return static_cast<QSplitter*>(widget()); }
    bool syncing = false;
    std::uint32_t appliedOrder = 0;
    bool awaitingExpose = false;  // shown, not yet on screen
    bool placedByFramework = false;  // where the framework put it, the user has not moved it since
    QSize appliedSize;
    QPoint appliedOrigin{-100000, -100000};

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (!syncing)
            m_presenter.UserClosedPane(m_pane);
    }
    void moveEvent(QMoveEvent* event) override
    {
        QDockWidget::moveEvent(event);
        if (!syncing && isFloating() && isVisible()) {
            placedByFramework = false;
            m_presenter.UserMovedFloatingPane(m_pane, pos());
        }
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QDockWidget::resizeEvent(event);
        if (!syncing && isFloating() && isVisible())
            m_presenter.UpdateOcclusion();
    }
    bool event(QEvent* event) override
    {
        // A floating pane the user clicks comes to the front.
        if (event->type() == QEvent::WindowActivate && !syncing && isFloating())
            m_presenter.UserActivatedPane(m_pane);
        // A window made again (one switching its surface for a view it
        // shows) is mapped again over the panes raised before it: once it
        // shows, they are stacked again.
        if (event->type() == QEvent::WinIdChange && isFloating() && isVisible()) {
            awaitingExpose = true;
            if (QWindow* handle = windowHandle())
                handle->installEventFilter(&m_presenter);
        }
        return QDockWidget::event(event);
    }

private:
    QtPellowPresenter& m_presenter;
    PELLOWWidgetRef m_pane;
};

QtPellowPresenter::QtPellowPresenter(QMainWindow* window) : m_window(window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = screen->availableGeometry();
        PELLOWSetMainScreenVisibleFrame({static_cast<float>(frame.x()), static_cast<float>(frame.y()),
                                         static_cast<float>(frame.width()), static_cast<float>(frame.height())});
    }
    if (m_window) {
        m_window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
        // The side panes run the window's full height; the bottom panes sit
        // below the documents between them.
        m_window->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
        m_window->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
        m_window->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
        m_window->setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
        // The framework hears when the window goes to the desktop's icons.
        m_window->installEventFilter(this);
        // The window keeps its document area (a presenter made again for it
        // takes it over): its pages come and go with the presenter.
        m_documentArea = m_window->centralWidget();
        if (!m_documentArea || m_documentArea->objectName() != QStringLiteral("documentArea")) {
            auto* area = new QWidget;
            area->setObjectName(QStringLiteral("documentArea"));
            auto* layout = new QVBoxLayout(area);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* split = new QSplitter(Qt::Horizontal, area);
            split->setObjectName(QStringLiteral("documentPanes"));
            split->setChildrenCollapsible(false);
            layout->addWidget(split);
            m_window->setCentralWidget(area);
            m_documentArea = area;
        }
        auto* split = m_documentArea->findChild<QSplitter*>(QStringLiteral("documentPanes"));
        m_documentTabs = split ? split->findChild<QTabWidget*>(QStringLiteral("documentTabs")) : nullptr;
        if (!m_documentTabs && split) {
            m_documentTabs = MakeDocumentTabs();
            m_documentTabs->setObjectName(QStringLiteral("documentTabs"));
            split->insertWidget(0, m_documentTabs);
        }
        if (m_documentTabs)
            ConnectDocumentTabs(m_documentTabs);
    }
    m_paneEdges = std::make_unique<PaneEdges>();
    PELLOWSetPresenter(this);
}

QtPellowPresenter::~QtPellowPresenter()
{
    // Taking the screen apart is no choice of the user's: the tab widgets
    // losing their pages must not choose other front tabs in the model,
    // which the workspace saves after this.
    m_syncing = true;
    PELLOWSetPresenter(nullptr);
    if (m_drawer)
        m_drawer->close();
    // The document pages go, the views that are widgets of their own go
    // back to their owners; the window keeps its first document tab widget,
    // empty.
    m_applyingDocuments = true;
    while (!m_documentPages.empty())
        DropDocumentPage(m_documentPages.begin()->first);
    for (auto& [group, tabs] : m_documentGroups)
        ReleaseDocumentTabs(tabs);
    m_documentGroups.clear();
    if (m_documentTabs)
        QObject::disconnect(m_documentTabs, nullptr, this, nullptr);
    if (m_documentTabs && m_documentTabs->tabBar())
        QObject::disconnect(m_documentTabs->tabBar(), nullptr, this, nullptr);
    for (auto& [palette, view] : m_palettes) {
        view->SetContent(nullptr);
        view->setParent(nullptr);
        delete view;
    }
    m_palettes.clear();
    for (auto& [group, tabs] : m_groups) {
        tabs->setParent(nullptr);
        delete tabs;
    }
    m_groups.clear();
    for (auto& [pane, entry] : m_panes) {
        delete entry.dock;
        delete entry.iconic;
    }
    m_panes.clear();
}

void QtPellowPresenter::ScheduleSync()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scheduled = false;
            Sync();
        },
        Qt::QueuedConnection);
}

void QtPellowPresenter::WidgetChanged(PELLOWWidgetRef widget)
{
    // A palette or document whose view went must let go of it now, before
    // the view's owner is gone.
    auto it = m_palettes.find(widget);
    if (it != m_palettes.end()) {
        nubraui::ui::UI_SubView* view = nullptr;
        PELLOWWidgetGetView(widget, &view);
        if (view != it->second->Content())
            it->second->SetContent(view);
    }
    if (auto page = m_documentPages.find(widget); page != m_documentPages.end()) {
        nubraui::ui::UI_SubView* view = nullptr;
        PELLOWWidgetGetView(widget, &view);
        if (view != page->second.content) {
            DropDocumentPage(widget);
        } else if (page->second.page) {
            // A document's tab shows a new label at once (a modified mark).
            std::u16string label, tip;
            PELLOWWidgetGetLabel(widget, 0, &label);
            PELLOWWidgetGetLabel(widget, 2, &tip);
            for (const auto& [group, tabs] : m_documentGroups)
                if (const int at = tabs ? tabs->indexOf(page->second.page) : -1; at >= 0) {
                    tabs->setTabText(at, QString::fromStdU16String(label));
                    tabs->setTabToolTip(at, QString::fromStdU16String(tip));
                }
        }
    }
    ScheduleSync();
}

void QtPellowPresenter::DropView(PELLOWWidgetRef palette)
{
    auto it = m_palettes.find(palette);
    if (it == m_palettes.end())
        return;
    PaletteView* view = it->second;
    m_palettes.erase(it);
    view->SetContent(nullptr);
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

void QtPellowPresenter::WidgetDestroyed(PELLOWWidgetRef widget)
{
    DropView(widget);
    DropDocumentPage(widget);
    if (auto it = std::find_if(m_documentGroups.begin(), m_documentGroups.end(),
                               [widget](const auto& entry) { return entry.first == widget; });
        it != m_documentGroups.end()) {
        QTabWidget* tabs = it->second;
        m_documentGroups.erase(it);
        ReleaseDocumentTabs(tabs);
    }
    if (auto it = m_groups.find(widget); it != m_groups.end()) {
        QTabWidget* tabs = it->second;
        m_groups.erase(it);
        // Palettes that moved elsewhere keep their views.
        while (tabs->count() > 0) {
            QWidget* page = tabs->widget(0);
            tabs->removeTab(0);
            page->hide();
            page->setParent(nullptr);
        }
        tabs->hide();
        tabs->setParent(nullptr);
        tabs->deleteLater();
    }
    if (auto it = m_panes.find(widget); it != m_panes.end()) {
        PaneDock* dock = it->second.dock;
        if (QToolBar* bar = it->second.iconic) {
            bar->hide();
            if (m_window)
                m_window->removeToolBar(bar);
            bar->deleteLater();
        }
        m_panes.erase(it);
        QSplitter* splitter = dock->Splitter();
        while (splitter->count() > 0) {
            QWidget* child = splitter->widget(0);
            child->hide();
            child->setParent(nullptr);
        }
        dock->hide();
        if (m_window)
            m_window->removeDockWidget(dock);
        dock->deleteLater();
    }
    ScheduleSync();
}

void QtPellowPresenter::LayoutPerformed()
{
    Sync();
}

QDockWidget* QtPellowPresenter::DockWidgetOf(PELLOWWidgetRef pane) const
{
    auto it = m_panes.find(pane);
    return it == m_panes.end() ? nullptr : it->second.dock;
}

QTabWidget* QtPellowPresenter::TabsOf(PELLOWWidgetRef group) const
{
    auto it = m_groups.find(group);
    return it == m_groups.end() ? nullptr : it->second;
}

void QtPellowPresenter::SyncHostView(PELLOWWidgetRef container)
{
    // The container's first host view (the application bar's settings sync
    // button) lies over the right end of the menu bar: its preferred width,
    // the bar's height (nothing else moves for it).
    PELLOWWidgetRef host = nullptr;
    nubraui::ui::UI_SubView* content = nullptr;
    if (!container || PELLOWApplicationContainerGetHostView(container, 0, &host) != kPellowOK ||
        PELLOWWidgetGetView(host, &content) != kPellowOK || !content)
        return;
    PELLOWSize size{};
    PELLOWApplicationContainerGetHostViewPreferredSize(container, 0, &size);
    m_hostViewWidth = size.width > 0 ? size.width : 35;
    PaletteView* view = ViewFor(host);
    QMenuBar* bar = m_window->menuBar();
    if (view->parentWidget() != bar) {
        view->setParent(bar);
        bar->installEventFilter(this);
    }
    m_hostView = view;
    PlaceHostView();
    view->show();
    view->raise();
}

void QtPellowPresenter::PlaceHostView()
{
    if (!m_hostView)
        return;
    QMenuBar* bar = m_window->menuBar();
    m_hostView->setGeometry(bar->width() - m_hostViewWidth, 0, m_hostViewWidth, bar->height());
}

QWidget* QtPellowPresenter::ViewOf(PELLOWWidgetRef palette) const
{
    auto it = m_palettes.find(palette);
    return it == m_palettes.end() ? nullptr : it->second;
}

PaletteView* QtPellowPresenter::ViewFor(PELLOWWidgetRef palette)
{
    auto it = m_palettes.find(palette);
    if (it != m_palettes.end())
        return it->second;
    auto* view = new PaletteView(*this, palette);
    nubraui::ui::UI_SubView* content = nullptr;
    PELLOWWidgetGetView(palette, &content);
    view->SetContent(content);
    m_palettes.emplace(palette, view);
    return view;
}

QTabWidget* QtPellowPresenter::TabsFor(PELLOWWidgetRef group)
{
    auto it = m_groups.find(group);
    if (it != m_groups.end())
        return it->second;
    auto* tabs = new PaletteTabs;
    tabs->setObjectName(QStringLiteral("pellowTabGroup"));
    tabs->setDocumentMode(true);
    tabs->setTabsClosable(true);
    QObject::connect(tabs, &QTabWidget::tabCloseRequested, this, [this, tabs](int index) {
        if (m_syncing)
            return;
        if (auto* view = dynamic_cast<PaletteView*>(tabs->widget(index)))
            PELLOWUserClosePalette(view->Palette(), nullptr);
    });
    auto* flyout = new QToolButton(tabs);
    flyout->setObjectName(QStringLiteral("pellowFlyoutButton"));
    flyout->setText(QStringLiteral("\u2261"));
    flyout->setAutoRaise(true);
    tabs->setCornerWidget(flyout, Qt::TopRightCorner);
    QObject::connect(flyout, &QToolButton::clicked, this, [group] {
        PELLOWWidgetRef selected = nullptr;
        if (PELLOWTabGroupGetSelectedItem(group, &selected) == kPellowOK && selected)
            PELLOWUserShowFlyout(selected);
    });
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
        if (m_syncing || index < 0)
            return;
        if (auto* view = dynamic_cast<PaletteView*>(tabs->widget(index)))
            PELLOWUserSelectTab(view->Palette());
    });
    m_groups.emplace(group, tabs);
    return tabs;
}

void QtPellowPresenter::SyncGroup(PELLOWWidgetRef group, QTabWidget* tabs)
{
    std::vector<PaletteView*> wanted;
    for (PELLOWWidgetRef palette : Children(group))
        if (Kind(palette) == PellowWidgetKind::Palette && !Closed(palette))
            wanted.push_back(ViewFor(palette));
    for (int i = tabs->count() - 1; i >= 0; --i) {
        QWidget* page = tabs->widget(i);
        if (std::find(wanted.begin(), wanted.end(), page) == wanted.end()) {
            tabs->removeTab(i);
            page->hide();
        }
    }
    for (int j = 0; j < static_cast<int>(wanted.size()); ++j) {
        PaletteView* view = wanted[static_cast<std::size_t>(j)];
        if (tabs->widget(j) != view) {
            const int at = tabs->indexOf(view);
            if (at >= 0)
                tabs->removeTab(at);
            tabs->insertTab(j, view, Label(view->Palette()));
        }
        tabs->setTabText(j, Label(view->Palette()));
        tabs->setTabIcon(j, IconOf(view->Palette()));
        // The user can size a palette only within its limits.
        PELLOWSize minimum, maximum;
        PELLOWPaletteGetMinimumSize(view->Palette(), &minimum);
        PELLOWPaletteGetMaximumSize(view->Palette(), &maximum);
        const auto side = [](float value) {
            return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(QWIDGETSIZE_MAX)));
        };
        view->setMinimumSize(side(minimum.width), side(minimum.height));
        view->SetLeastHeight(side(minimum.height));
        if (maximum.width >= minimum.width && maximum.height >= minimum.height && maximum.width > 0)
            view->setMaximumSize(side(maximum.width), side(maximum.height));
        view->show();
    }
    PELLOWWidgetRef selected = nullptr;
    PELLOWTabGroupGetSelectedItem(group, &selected);
    if (auto it = m_palettes.find(selected); it != m_palettes.end() && tabs->indexOf(it->second) >= 0)
        tabs->setCurrentWidget(it->second);
}

// The room a pane's front palettes take in it now: the widest, and their
// heights one above the other; empty when none shows.
static QSize PalettesSize(QDockWidget* dock)
{
    QSize content(0, 0);
    for (auto* tabs : dock->findChildren<QTabWidget*>())
        if (tabs->isVisible() && tabs->currentWidget())
            content = QSize(std::max(content.width(), tabs->currentWidget()->width()),
                            content.height() + tabs->currentWidget()->height());
    return content;
}

// Sizes a floating pane so that its front palettes get the model's size:
// the frame, title and tab bars come on top.
static void FitToPalettes(QDockWidget* dock, QSize size)
{
    // The palettes' new minimum sizes first: a pane shrinks below the old.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dock->resize(size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize content = PalettesSize(dock);
    if (content.isEmpty())
        return;
    dock->resize(dock->size() + (size - content));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void QtPellowPresenter::SyncPane(PELLOWWidgetRef dock, std::int32_t anchor, PELLOWWidgetRef pane, int indexInDock)
{
    PaneEntry& entry = m_panes[pane];
    if (!entry.dock) {
        entry.dock = new PaneDock(*this, pane);
        entry.dock->syncing = true;
        if (m_window)
            m_window->addDockWidget(anchor == kPellowAnchorFloating ? Qt::RightDockWidgetArea : AreaOfAnchor(anchor),
                                    entry.dock);
        QObject::connect(entry.dock, &QDockWidget::dockLocationChanged, this, [this, pane](Qt::DockWidgetArea area) {
            auto it = m_panes.find(pane);
            if (m_syncing || it == m_panes.end() || it->second.dock->syncing || it->second.dock->isFloating())
                return;
            UserMovedPane(pane, area, false, {});
        });
        QObject::connect(entry.dock, &QDockWidget::topLevelChanged, this, [this, pane](bool floating) {
            auto it = m_panes.find(pane);
            if (m_syncing || it == m_panes.end() || it->second.dock->syncing || !floating)
                return;
            UserMovedPane(pane, 0, true, it->second.dock->pos());
        });
    }
    PaneDock* widget = entry.dock;
    widget->syncing = true;
    QSplitter* splitter = widget->Splitter();
    entry.groups.clear();
    std::int32_t mode = kPellowPaneExpanded;
    PELLOWTabPaneGetMode(pane, &mode);
    if (mode == kPellowPaneIconic) {
        // The palettes show in drawers only.
        bool anyOpen = false;
        for (PELLOWWidgetRef group : Children(pane))
            if (Kind(group) == PellowWidgetKind::TabGroup) {
                entry.groups.push_back(group);
                anyOpen = anyOpen || !Closed(group);
            }
        widget->setVisible(false);
        widget->syncing = false;
        SyncIconicPane(entry, anchor, pane, Visible(pane) && anyOpen);
        return;
    }
    bool anyShown = false;
    QString title;
    int at = 0;
    for (PELLOWWidgetRef group : Children(pane)) {
        if (Kind(group) != PellowWidgetKind::TabGroup)
            continue;
        entry.groups.push_back(group);
        QTabWidget* tabs = TabsFor(group);
        if (splitter->indexOf(tabs) != at)
            splitter->insertWidget(at, tabs);
        ++at;
        SyncGroup(group, tabs);
        const bool shown = !Closed(group) && tabs->count() > 0;
        tabs->setVisible(shown);
        if (shown && !anyShown) {
            PELLOWWidgetRef selected = nullptr;
            PELLOWTabGroupGetSelectedItem(group, &selected);
            title = selected ? Label(selected) : QString();
        }
        anyShown = anyShown || shown;
    }
    widget->setWindowTitle(title);
    const bool visible = Visible(pane) && anyShown;
    if (entry.iconic)
        entry.iconic->hide();
    if (anchor != kPellowAnchorFloating) {
        const Qt::DockWidgetArea area = AreaOfAnchor(anchor);
        if (widget->isFloating())
            widget->setFloating(false);
        if (m_window && m_window->dockWidgetArea(widget) != area)
            m_window->addDockWidget(area, widget);
        widget->setVisible(visible);
        if (visible) {
            // A docked pane takes the model's width (sides) or height (top
            // and bottom) once per change; Sync hands them to the window.
            PELLOWRect bounds;
            PELLOWWidgetGetBounds(pane, &bounds);
            const QSize size(static_cast<int>(bounds.width), static_cast<int>(bounds.height));
            if (size.width() > 0 && size.height() > 0 && size != widget->appliedSize) {
                widget->appliedSize = size;
                m_dockSizes.emplace_back(widget, area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea
                                                     ? size.width()
                                                     : size.height());
            }
        }
    } else {
        if (!widget->isFloating())
            widget->setFloating(true);
        PELLOWPoint origin;
        PELLOWDockGetPreferredOrigin(dock, &origin);
        const QPoint place(static_cast<int>(origin.x), static_cast<int>(origin.y) + 40 * indexInDock);
        const bool wasShown = widget->isVisible();
        widget->setVisible(visible);
        if (visible) {
            PELLOWRect bounds;
            PELLOWWidgetGetBounds(pane, &bounds);
            const QSize size(static_cast<int>(bounds.width), static_cast<int>(bounds.height));
            if (size != widget->appliedSize) {
                widget->appliedSize = size;
                FitToPalettes(widget, size);
            }
            // A pane the framework shows or moves goes where the user can
            // reach it; one the user took out of a dock stays where it is.
            bool placed = !wasShown;
            if (place != widget->appliedOrigin) {
                widget->appliedOrigin = place;
                placed = placed || widget->pos() != place;
                widget->move(place);
            }
            if (placed) {
                widget->placedByFramework = true;
                KeepInReach(dock, widget, indexInDock == 0);
            }
            std::uint32_t order = 0;
            PELLOWDockGetFrontOrder(dock, &order);
            if (order != widget->appliedOrder || !wasShown) {
                widget->appliedOrder = order;
                m_restack = true;
            }
            // The window system may map a new window over those raised
            // before it: once it shows, the panes are stacked again.
            if (!wasShown)
                widget->awaitingExpose = true;
            if (QWindow* handle = widget->windowHandle())
                handle->installEventFilter(this);
        }
    }
    widget->syncing = false;
}

QToolBar* QtPellowPresenter::IconicBarOf(PELLOWWidgetRef pane) const
{
    auto it = m_panes.find(pane);
    return it == m_panes.end() ? nullptr : it->second.iconic;
}

void QtPellowPresenter::SyncIconicPane(PaneEntry& entry, std::int32_t anchor, PELLOWWidgetRef pane, bool visible)
{
    if (!entry.iconic) {
        entry.iconic = new QToolBar;
        entry.iconic->setObjectName(QStringLiteral("pellowIconicPane"));
        entry.iconic->setMovable(false);
        if (m_window)
            m_window->addToolBar(anchor == kPellowAnchorLeft     ? Qt::LeftToolBarArea
                                 : anchor == kPellowAnchorTop    ? Qt::TopToolBarArea
                                 : anchor == kPellowAnchorBottom ? Qt::BottomToolBarArea
                                                                 : Qt::RightToolBarArea,
                                 entry.iconic);
    }
    QToolBar* bar = entry.iconic;
    bar->clear();
    for (PELLOWWidgetRef group : entry.groups) {
        if (Closed(group))
            continue;
        for (PELLOWWidgetRef palette : Children(group)) {
            if (Kind(palette) != PellowWidgetKind::Palette || Closed(palette))
                continue;
            QAction* action = bar->addAction(IconOf(palette), Label(palette));
            QObject::connect(action, &QAction::triggered, this, [this, palette, bar, action] {
                OpenDrawer(palette, bar->widgetForAction(action));
            });
        }
    }
    bar->setVisible(visible && !bar->actions().isEmpty());
}

void QtPellowPresenter::OpenDrawer(PELLOWWidgetRef palette, QWidget* button)
{
    if (!PELLOWIsPalette(palette))
        return;
    // The button of the open drawer closes it.
    const bool same = m_drawer && m_drawerPalette == palette;
    if (m_drawer)
        m_drawer->close();
    if (same)
        return;
    PELLOWWidgetRef group = nullptr;
    PELLOWWidgetGetParent(palette, &group);
    PELLOWTabGroupChangeSelectedItem(group, palette);
    PaletteView* view = ViewFor(palette);
    // A drawer closes by itself when the user clicks elsewhere, unless the
    // theme keeps drawers open (then it closes with its button or another
    // drawer).
    bool persistent = false;
    PELLOWThemeGetBoolean("bool:use.persistent.drawer", &persistent);
    auto* drawer = new QWidget(m_window, persistent ? Qt::Tool : Qt::Popup);
    drawer->setObjectName(QStringLiteral("pellowDrawer"));
    auto* layout = new QVBoxLayout(drawer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->show();
    drawer->resize(view->sizeHint());
    // The view goes back to the presenter when the drawer closes.
    drawer->installEventFilter(this);
    if (button)
        drawer->move(button->mapToGlobal(QPoint(button->width(), 0)));
    m_drawer = drawer;
    m_drawerPalette = palette;
    drawer->show();
}

void QtPellowPresenter::RestackFloatingPanes()
{
    m_restack = false;
    std::vector<std::pair<std::uint32_t, PaneDock*>> shown;
    for (const auto& [pane, entry] : m_panes) {
        PELLOWWidgetRef dock = nullptr;
        std::uint32_t order = 0;
        if (!entry.dock->isVisible() || !entry.dock->isFloating() || PELLOWWidgetGetParent(pane, &dock) != kPellowOK ||
            !PELLOWIsDock(dock))
            continue;
        PELLOWDockGetFrontOrder(dock, &order);
        shown.emplace_back(order, entry.dock);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_floatingStack.clear();
    for (const auto& [order, dock] : shown) {
        dock->raise();
        m_floatingStack.push_back(dock);
    }
    // A box waiting for an answer (the start's recovery question, asked
    // while the restored panes come on screen) stays in front of them.
    if (!shown.empty())
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->raise();
}

std::vector<QDockWidget*> QtPellowPresenter::FloatingStack() const
{
    std::vector<QDockWidget*> stack;
    for (const QPointer<QDockWidget>& dock : m_floatingStack)
        if (dock && dock->isVisible())
            stack.push_back(dock);
    return stack;
}

bool QtPellowPresenter::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::Expose && qobject_cast<QWindow*>(object)) {
        // A window the window system shows is exposed once it is decorated.
        if (m_window && object == m_window->windowHandle())
            KeepPlacedFrameOnScreen();
        for (auto& [pane, entry] : m_panes)
            if (entry.dock->windowHandle() == object && entry.dock->awaitingExpose &&
                static_cast<QWindow*>(object)->isExposed()) {
                entry.dock->awaitingExpose = false;
                if (!m_restackQueued) {
                    m_restackQueued = true;
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_restackQueued = false;
                            if (PELLOWIsInitialized())
                                RestackFloatingPanes();
                        },
                        Qt::QueuedConnection);
                }
            }
        return QObject::eventFilter(object, event);
    }
    if (object == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Show ||
                               event->type() == QEvent::Resize))
        KeepPlacedFrameOnScreen();
    // The window system places the main window once it shows (and the
    // user may move it): the panes the framework placed meanwhile keep
    // clear of its menu bar.
    if (object == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Show ||
                               event->type() == QEvent::Resize) &&
        PELLOWIsInitialized())
        for (auto& [pane, entry] : m_panes) {
            PELLOWWidgetRef dock = nullptr;
            if (entry.dock->placedByFramework && entry.dock->isVisible() && entry.dock->isFloating() &&
                PELLOWWidgetGetParent(pane, &dock) == kPellowOK && PELLOWIsDock(dock))
                KeepInReach(dock, entry.dock, Children(dock).front() == pane);
        }
    // (The fit shares the window's height: a change of width alone leaves
    // it as it is.)
    if (object == m_window && event->type() == QEvent::Resize && !m_syncing && m_window->height() != m_fittedHeight)
        FitSideDocks();
    if (m_hostView && object == m_window->menuBar() && event->type() == QEvent::Resize)
        PlaceHostView();
    if (object == m_window && event->type() == QEvent::WindowStateChange && PELLOWIsInitialized()) {
        PELLOWWidgetRef container = nullptr;
        if (PELLOWGetApplicationContainer(&container) == kPellowOK) {
            PELLOWWidgetChangeIsMiniaturized(container, m_window->isMinimized());
            // A window the user maximised is kept as zoomed (and saved so
            // with the workspace); the presenter has it so already. In a
            // full screen mode the states the window passes through on its
            // way (the window system drops the maximised state before it
            // makes the window fill the screen) are not the user's.
            if (m_appliedMode == 0 && !m_window->isFullScreen() && !m_window->isMinimized() && !m_syncing) {
                m_appliedZoom = m_window->isMaximized();
                PELLOWApplicationContainerChangeZoomed(container, m_appliedZoom);
            }
        }
    }
    if (object == m_drawer && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        for (PaletteView* view : m_drawer->findChildren<PaletteView*>(Qt::FindDirectChildrenOnly)) {
            view->hide();
            view->setParent(nullptr);
        }
        QWidget* drawer = m_drawer;
        m_drawer = nullptr;
        drawer->removeEventFilter(this);
        drawer->deleteLater();
    }
    return QObject::eventFilter(object, event);
}

void QtPellowPresenter::Sync()
{
    if (m_syncing || !PELLOWIsInitialized())
        return;
    m_syncing = true;
    PELLOWWidgetRef target = nullptr;
    PELLOWWidgetRef container = nullptr;
    PELLOWGetWorkspaceTarget(&target);
    PELLOWGetApplicationContainer(&container);
    SyncWindowFrame(container);
    SyncAppearance(container);
    std::vector<PELLOWWidgetRef> seen;
    for (PELLOWWidgetRef root : {target, container}) {
        for (PELLOWWidgetRef dock : Children(root)) {
            if (Kind(dock) != PellowWidgetKind::Dock)
                continue;
            std::int32_t anchor = kPellowAnchorFloating;
            PELLOWDockGetAnchor(dock, &anchor);
            PELLOWPoint origin;
            PELLOWDockGetPreferredOrigin(dock, &origin);
            if (anchor == kPellowAnchorFloating && origin.x == kHiddenOrigin.x && origin.y == kHiddenOrigin.y)
                continue;  // the temporary pane never shows
            int index = 0;
            for (PELLOWWidgetRef pane : Children(dock)) {
                if (Kind(pane) != PellowWidgetKind::TabPane)
                    continue;
                SyncPane(dock, anchor, pane, index++);
                seen.push_back(pane);
            }
        }
    }
    for (auto& [pane, entry] : m_panes)
        if (std::find(seen.begin(), seen.end(), pane) == seen.end()) {
            entry.dock->hide();
            if (entry.iconic)
                entry.iconic->hide();
        }
    if (m_restack)
        RestackFloatingPanes();
    SyncHostView(container);
    SyncDocumentArea(container);
    FitSideDocks();
    ApplyDockSizes();
    SyncScreenMode();
    m_syncing = false;
    UpdateOcclusion();
}

void QtPellowPresenter::SyncScreenMode()
{
    std::uint32_t mode = 0;
    PELLOWGetScreenMode(&mode);
    if (m_window && mode != m_appliedMode) {
        const bool wasFull = m_appliedMode != 0;
        m_appliedMode = mode;
        if (mode != 0 && !wasFull)
            m_window->showFullScreen();
        else if (mode == 0 && wasFull)
            m_appliedZoom ? m_window->showMaximized() : m_window->showNormal();
    }
    // Full screen without panels, and all panels hidden at once: every pane
    // hides; the model keeps them, so showing them again brings back
    // exactly those that showed.
    bool hidden = false;
    PELLOWGetUIHidden(&hidden);
    if (mode == 2 || hidden)
        for (auto& [pane, entry] : m_panes) {
            entry.dock->hide();
            if (entry.iconic)
                entry.iconic->hide();
        }
}

void QtPellowPresenter::SyncAppearance(PELLOWWidgetRef container)
{
    if (!m_window)
        return;
    const void* icon = nullptr;
    if (container && PELLOWApplicationContainerGetIcon(container, &icon) == kPellowOK && icon != m_appliedIcon &&
        m_iconReader) {
        m_appliedIcon = icon;
        const QIcon shown = icon ? m_iconReader(icon) : QIcon();
        m_window->setWindowIcon(shown);
        QGuiApplication::setWindowIcon(shown);
    }
    float brightness = 0;
    if (PELLOWThemeGetUIBrightness(&brightness) != kPellowOK || brightness == m_appliedBrightness)
        return;
    m_appliedBrightness = brightness;
    PELLOWColor background, frame, text;
    if (PELLOWThemeGetBrush("brush:palette.background", &background) != kPellowOK ||
        PELLOWThemeGetBrush("brush:palette.frame", &frame) != kPellowOK ||
        PELLOWThemeGetBrush("brush:palette.text", &text) != kPellowOK)
        return;
    auto toQt = [](const PELLOWColor& c) { return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha); };
    auto themed = [](int number) {
        const nubraui::drawbot::ColorRGBA c = nubraui::ui::GetColor(number);
        return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
    };
    // The window, its menus, tabs and dock titles in the panels' greys;
    // lists and fields in the theme's list colours.
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, toQt(frame));
    palette.setColor(QPalette::WindowText, toQt(text));
    palette.setColor(QPalette::Button, toQt(background));
    palette.setColor(QPalette::ButtonText, toQt(text));
    palette.setColor(QPalette::Base, themed(nubraui::ui::kListBackground));
    palette.setColor(QPalette::AlternateBase, toQt(background));
    palette.setColor(QPalette::Text, themed(nubraui::ui::kListText));
    palette.setColor(QPalette::ToolTipBase, toQt(background));
    palette.setColor(QPalette::ToolTipText, toQt(text));
    palette.setColor(QPalette::Highlight, themed(nubraui::ui::kFocusRingColor));
    palette.setColor(QPalette::HighlightedText, themed(nubraui::ui::kListHighlightText));
    QColor disabled = toQt(text);
    disabled.setAlphaF(0.45f);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    // No light "etched" copy under disabled texts: on the dark greys it made
    // a disabled menu row brighter than an enabled one.
    palette.setColor(QPalette::Disabled, QPalette::Light, QColor(0, 0, 0, 0));
    QApplication::setPalette(palette);
    m_window->update();
}

void QtPellowPresenter::SyncWindowFrame(PELLOWWidgetRef container)
{
    if (!m_window || !container)
        return;
    PELLOWRect frame;
    bool zoomed = false;
    if (PELLOWApplicationContainerGetPreferredBounds(container, &frame) != kPellowOK)
        return;
    PELLOWApplicationContainerGetZoomed(container, &zoomed);
    const QRect rect(static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
                     static_cast<int>(frame.height));
    if (rect != m_appliedFrame && rect.width() > 0 && rect.height() > 0) {
        m_appliedFrame = rect;
        // The place is that of the window's frame, title bar and all, and it
        // is brought onto the screen: a place kept from another screen, or
        // one above the top, would leave the user no title bar to grab.
        const QRect placed = OnScreenFrame(rect);
        m_window->resize(placed.size());
        m_window->move(placed.topLeft());
        m_placingFrame = true;
        KeepPlacedFrameOnScreen();
    }
    // The framework brought the window back from the desktop's icons.
    bool miniaturized = false;
    if (PELLOWWidgetGetIsMiniaturized(container, &miniaturized) == kPellowOK && !miniaturized &&
        m_window->isMinimized())
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (zoomed != m_appliedZoom) {
        m_appliedZoom = zoomed;
        if (zoomed)
            m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
        else
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
    }
}

void QtPellowPresenter::KeepPlacedFrameOnScreen()
{
    // The window system decorates a window it shows only later: the frame
    // placed before then may end up above the screen by the title bar. Once
    // the decoration is known the frame is brought onto the screen, once.
    if (!m_placingFrame || !m_window)
        return;
    if (QWindow* handle = m_window->windowHandle(); handle && m_watchedHandle != handle) {
        m_watchedHandle = handle;
        handle->installEventFilter(this);
    }
    if (!m_window->isVisible() || m_window->isFullScreen() || m_window->isMaximized() ||
        m_window->isMinimized())
        return;
    const QRect frame = m_window->frameGeometry();
    if (frame == m_window->geometry())
        return;
    m_placingFrame = false;
    const QPoint reach = OnScreenFrame(frame).topLeft();
    if (reach != frame.topLeft())
        m_window->move(reach);
}

int QtPellowPresenter::SideDockHeight() const
{
    // The side docks run from below the menu bar and the top toolbars to
    // above the bottom toolbars and the status bar.
    const int height = m_window->height();
    int top = 0, bottom = height;
    if (QWidget* menu = m_window->menuWidget(); menu && !menu->isHidden())
        top = menu->sizeHint().height();
    for (QToolBar* bar : m_window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isHidden() || bar->isFloating())
            continue;
        if (m_window->toolBarArea(bar) == Qt::TopToolBarArea)
            top = std::max(top, bar->geometry().bottom() + 1);
        else if (m_window->toolBarArea(bar) == Qt::BottomToolBarArea)
            bottom = std::min(bottom, bar->geometry().top());
    }
    if (auto* status = m_window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        status && !status->isHidden())
        bottom = std::min(bottom, height - status->sizeHint().height());
    return std::max(0, bottom - top);
}

// The palette height a group just shown or grown asks of its column: its
// least, but no more than a third of what the column has for palettes; and
// the height it has at the least, a tenth of that (all of its least when
// less), for which the groups further off give up what they have above
// their least.
static int GrowingGroupShare(int least, int paletteRoom)
{
    return std::max(0, std::min(least, paletteRoom / 3));
}

static int GrowingGroupFloor(int least, int paletteRoom)
{
    return std::max(0, std::min(least, paletteRoom / 10));
}

static std::vector<int> ShareDockHeight(const std::vector<int>& needs, const std::vector<int>& fixed, int room,
                                        std::size_t kept)
{
    // Each tab group needs its fixed part (title and tab bars) and its
    // palettes' least height. When the sum is more than the room, the kept
    // group (just shown, or its palettes just grew) gives up palette height
    // first, down to its share of the column; then the others give up in
    // proportion to what they have, down to nothing; only then does the
    // kept one give up the rest.
    std::vector<int> given = needs;
    int total = 0, bars = 0;
    for (std::size_t i = 0; i < needs.size(); ++i) {
        total += needs[i] + fixed[i];
        bars += fixed[i];
    }
    int excess = total - room;
    if (excess <= 0)
        return given;
    if (kept < given.size()) {
        const int spare = given[kept] - GrowingGroupShare(needs[kept], room - bars);
        const int part = std::clamp(excess, 0, std::max(0, spare));
        given[kept] -= part;
        excess -= part;
    }
    const auto giveUp = [&](bool others) {
        long long pool = 0;
        for (std::size_t i = 0; i < given.size(); ++i)
            if ((i != kept) == others)
                pool += given[i];
        if (pool <= 0 || excess <= 0)
            return;
        const int share = static_cast<int>(std::min<long long>(excess, pool));
        int taken = 0;
        for (std::size_t i = 0; i < given.size(); ++i) {
            if ((i != kept) != others)
                continue;
            const int part = static_cast<int>(static_cast<long long>(share) * given[i] / pool);
            given[i] -= part;
            taken += part;
        }
        // What the rounding left over comes off the last panes that still
        // have height.
        for (std::size_t i = given.size(); i-- > 0 && taken < share;)
            if ((i != kept) == others) {
                const int part = std::min(given[i], share - taken);
                given[i] -= part;
                taken += part;
            }
        excess -= taken;
    };
    giveUp(true);
    giveUp(false);
    return given;
}

// What a tab group takes of a pane's height beside its palette: its tab
// bar and its frame, as a group laid out in the splitter shows them.
static int GroupChrome(QTabWidget* tabs)
{
    const auto laidOut = [](QTabWidget* group) {
        QWidget* page = group ? group->currentWidget() : nullptr;
        return page && !group->isHidden() && group->height() > 0 && page->height() > 0 &&
                       group->height() > page->height()
                   ? group->height() - page->height()
                   : -1;
    };
    // (A group just shown may not be laid out at its new size yet: the
    // others, of the same style, tell first.)
    if (auto* splitter = qobject_cast<QSplitter*>(tabs->parentWidget()))
        for (int i = 0; i < splitter->count(); ++i)
            if (auto* other = qobject_cast<QTabWidget*>(splitter->widget(i)); other && other != tabs)
                if (const int theirs = laidOut(other); theirs >= 0 && other->tabBar()->isHidden() == tabs->tabBar()->isHidden())
                    return theirs;
    if (const int own = laidOut(tabs); own >= 0)
        return own;
    return tabs->tabBar()->isHidden() ? 0 : tabs->tabBar()->sizeHint().height();
}

// A group just shown or grown in a pane takes its height from the groups
// next to it, each down to its least, and from itself up to its share (its
// palettes scroll in less than their least); short of its floor, it takes
// the rest from the groups further off, the nearest first, each down to its
// least. With `othersFloor` (a group just shown, which opens whole) what it
// still lacks of its floor comes from the pane's other groups below their
// least, the nearest first, each down to that many pixels of palette (their
// palettes scroll). Otherwise the pane's other groups keep the heights they
// have. Answers the splitter's sizes so shared.
static QList<int> SharedWithNeighbours(QSplitter* splitter, QTabWidget* grown, int share, int floor,
                                       int othersFloor = 0)
{
    QList<int> sizes = splitter->sizes();
    const int at = splitter->indexOf(grown);
    if (at < 0)
        return sizes;
    // A group just shown asks for the handle it brings as well.
    const int bar = othersFloor > 0 ? GroupChrome(grown) + splitter->handleWidth()
                    : grown->tabBar()->isHidden() ? 0
                                                  : grown->tabBar()->sizeHint().height();
    const auto take = [&](int i, int wanted) {
        if (i < 0 || i >= sizes.size() || wanted <= 0 || splitter->widget(i)->isHidden())
            return;
        const int part = std::clamp(sizes[i] - splitter->widget(i)->minimumSizeHint().height(), 0, wanted);
        sizes[i] -= part;
        sizes[at] += part;
    };
    for (const int i : {at + 1, at - 1})
        take(i, bar + share - sizes[at]);
    for (int distance = 2; distance < sizes.size(); ++distance)
        for (const int i : {at + distance, at - distance})
            take(i, bar + floor - sizes[at]);
    if (othersFloor > 0) {
        const auto below = [&](int i) {
            if (i < 0 || i >= sizes.size() || splitter->widget(i)->isHidden() || sizes[at] >= bar + floor)
                return;
            auto* tabs = qobject_cast<QTabWidget*>(splitter->widget(i));
            const int lowest = (tabs ? GroupChrome(tabs) : 0) + othersFloor;
            const int part = std::clamp(sizes[i] - lowest, 0, bar + floor - sizes[at]);
            sizes[i] -= part;
            sizes[at] += part;
        };
        for (int distance = 1; distance < sizes.size(); ++distance)
            for (const int i : {at + distance, at - distance})
                below(i);
    }
    // A group just shown brings a handle of its own: that comes off it too.
    int shown = 0, others = 0;
    for (int i = 0; i < sizes.size(); ++i)
        if (!splitter->widget(i)->isHidden()) {
            ++shown;
            others += i == at ? 0 : sizes[i];
        }
    const int content = splitter->height() - splitter->handleWidth() * std::max(0, shown - 1);
    if (content > others)
        sizes[at] = std::min(sizes[at], content - others);
    return sizes;
}

static void ApplySplitterSizes(QSplitter* splitter, const QList<int>& sizes)
{
    splitter->setSizes(sizes);
    // The splitter shares its height out again once it lays out a group it
    // shows: the sizes go in again after that.
    QMetaObject::invokeMethod(
        splitter,
        [splitter = QPointer<QSplitter>(splitter), sizes] {
            if (splitter && splitter->count() == sizes.size())
                splitter->setSizes(sizes);
        },
        Qt::QueuedConnection);
}

void QtPellowPresenter::FitSideDocks()
{
    // A window not shown yet has no height of its own to share (its next
    // resize fits whatever its height).
    if (!m_window || !m_window->isVisible()) {
        m_fittedHeight = -1;
        return;
    }
    m_fittedHeight = m_window->height();
    const int separator = m_window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, m_window);
    const auto pages = [](QTabWidget* tabs) {
        std::vector<PaletteView*> views;
        for (int page = 0; page < tabs->count(); ++page)
            if (auto* view = dynamic_cast<PaletteView*>(tabs->widget(page)))
                views.push_back(view);
        return views;
    };
    std::map<QTabWidget*, int> seen;
    for (const Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea}) {
        // The tab groups shown in the area's panes, top to bottom, each
        // with its palettes' least height and the pane's bars and handles
        // counted on its first group.
        struct Group {
            QTabWidget* tabs;
            int least = 0;
            int fixed = 0;
        };
        std::vector<PaneDock*> docks;
        for (auto& [pane, entry] : m_panes)
            if (entry.dock && !entry.dock->isHidden() && !entry.dock->isFloating() &&
                m_window->dockWidgetArea(entry.dock) == area)
                docks.push_back(entry.dock);
        std::stable_sort(docks.begin(), docks.end(), [](PaneDock* a, PaneDock* b) { return a->y() < b->y(); });
        // (Measured from the bars themselves: the layouts' least sizes lag
        // behind the palettes' minimum heights until they are run again.)
        std::vector<Group> groups;
        for (PaneDock* dock : docks) {
            const std::size_t first = groups.size();
            QSplitter* splitter = dock->Splitter();
            for (int i = 0; i < splitter->count(); ++i) {
                auto* tabs = qobject_cast<QTabWidget*>(splitter->widget(i));
                if (!tabs || tabs->isHidden())
                    continue;
                Group group{tabs};
                for (PaletteView* view : pages(tabs))
                    group.least = std::max(group.least, view->LeastHeight());
                group.fixed = tabs->tabBar()->isHidden() ? 0 : tabs->tabBar()->sizeHint().height();
                if (groups.size() > first)
                    group.fixed += splitter->handleWidth();
                groups.push_back(group);
            }
            if (groups.size() == first)
                continue;
            const int frame = dock->height() > splitter->height() && splitter->height() > 0
                                  ? dock->height() - splitter->height()
                                  : dock->minimumSizeHint().height() - splitter->minimumSizeHint().height();
            groups[first].fixed += std::max(0, frame) + (first > 0 ? separator : 0);
        }
        // The group that was just shown or whose palettes just grew comes
        // first: the others keep their heights where the column holds them.
        // (Not so a pane all of whose groups are new: a layout built.)
        QTabWidget*& kept = m_keptGroup[area == Qt::LeftDockWidgetArea ? 0 : 1];
        QTabWidget* grown = nullptr;
        for (const Group& group : groups) {
            auto it = m_groupNeeds.find(group.tabs);
            if (it == m_groupNeeds.end() || group.least > it->second) {
                kept = group.tabs;
                grown = group.tabs;
            }
            seen[group.tabs] = group.least;
        }
        PaneDock* grownPane = nullptr;
        if (grown)
            for (PaneDock* dock : docks) {
                QSplitter* splitter = dock->Splitter();
                if (splitter->indexOf(grown) < 0)
                    continue;
                for (int i = 0; i < splitter->count(); ++i)
                    if (auto* other = qobject_cast<QTabWidget*>(splitter->widget(i));
                        other && other != grown && m_groupNeeds.count(other))
                        grownPane = dock;
            }
        std::vector<int> needs, fixed;
        std::size_t keptAt = groups.size();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            needs.push_back(groups[i].least);
            fixed.push_back(groups[i].fixed);
            if (groups[i].tabs == kept)
                keptAt = i;
        }
        if (keptAt == groups.size())
            kept = nullptr;
        const int room = SideDockHeight();
        int bars = 0;
        for (const int part : fixed)
            bars += part;
        // A group grown in a pane of groups already shown takes its height
        // beside it; what it gets short of its least (its floor at the
        // least) it keeps as its least, its palettes scrolling, until it
        // grows again.
        // A group just shown opens whole (its fields and buttons in view):
        // the others give it room below their least, their palettes
        // scrolling, down to a tenth of the column each.
        QList<int> shared;
        if (grownPane && keptAt < groups.size()) {
            QSplitter* splitter = grownPane->Splitter();
            m_groupCaps.erase(kept);
            const bool justShown = m_groupNeeds.find(kept) == m_groupNeeds.end();
            const int othersFloor = justShown ? std::max(1, (room - bars) / 10) : 0;
            const int floor = justShown ? needs[keptAt] : GrowingGroupFloor(needs[keptAt], room - bars);
            const int share = justShown ? needs[keptAt] : GrowingGroupShare(needs[keptAt], room - bars);
            shared = SharedWithNeighbours(splitter, kept, share, floor, othersFloor);

            const int bar = justShown ? GroupChrome(kept) : kept->tabBar()->isHidden() ? 0 : kept->tabBar()->sizeHint().height();
            const int got = justShown ? shared[splitter->indexOf(kept)] - bar
                                      : std::max(floor, shared[splitter->indexOf(kept)] - bar);
            if (got < needs[keptAt])
                m_groupCaps[kept] = std::max(1, got);
            // The groups that gave room below their least keep what they
            // have as their least until they grow.
            if (justShown)
                for (std::size_t i = 0; i < groups.size(); ++i) {
                    const int at = splitter->indexOf(groups[i].tabs);
                    if (i == keptAt || at < 0)
                        continue;
                    const int have = shared[at] - GroupChrome(groups[i].tabs);
                    if (have < needs[i])
                        m_groupCaps[groups[i].tabs] = std::max(1, have);
                }
        }
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (auto cap = m_groupCaps.find(groups[i].tabs); cap != m_groupCaps.end())
                needs[i] = std::min(needs[i], cap->second);
        const std::vector<int> given = ShareDockHeight(needs, fixed, room, keptAt);
        bool changed = false;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            auto cap = m_groupCaps.find(groups[i].tabs);
            for (PaletteView* view : pages(groups[i].tabs)) {
                int height = std::min(view->LeastHeight(), std::max(1, given[i]));
                if (cap != m_groupCaps.end())
                    height = std::min(height, cap->second);
                changed = changed || view->minimumHeight() != height;
                view->setMinimumHeight(height);
            }
        }
        // The panes' layouts keep their least sizes until told: without
        // this the window takes the old ones and grows.
        if (changed)
            for (PaneDock* dock : docks) {
                dock->Splitter()->updateGeometry();
                if (dock->layout())
                    dock->layout()->invalidate();
                dock->updateGeometry();
            }
        if (!shared.isEmpty())
            ApplySplitterSizes(grownPane->Splitter(), shared);
    }
    for (auto it = m_groupCaps.begin(); it != m_groupCaps.end();)
        it = seen.count(it->first) ? std::next(it) : m_groupCaps.erase(it);
    m_groupNeeds = std::move(seen);
}

void QtPellowPresenter::ApplyDockSizes()
{
    if (!m_window || m_dockSizes.empty())
        return;
    QList<QDockWidget*> across, down;
    QList<int> widths, heights;
    for (const auto& [dock, extent] : m_dockSizes) {
        const Qt::DockWidgetArea area = m_window->dockWidgetArea(dock);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            across.append(dock);
            widths.append(extent);
        } else {
            down.append(dock);
            heights.append(extent);
        }
    }
    m_dockSizes.clear();
    // After the window has taken its frame: the window's layout shares out
    // the space again when it is resized, so the sizes go in once that is
    // done.
    QMetaObject::invokeMethod(
        this,
        [window = QPointer<QMainWindow>(m_window), across, widths, down, heights] {
            if (!window)
                return;
            QList<QDockWidget*> keptAcross, keptDown;
            QList<int> keptWidths, keptHeights;
            for (qsizetype i = 0; i < across.size(); ++i)
                if (window->findChildren<QDockWidget*>().contains(across[i])) {
                    keptAcross.append(across[i]);
                    keptWidths.append(widths[i]);
                }
            for (qsizetype i = 0; i < down.size(); ++i)
                if (window->findChildren<QDockWidget*>().contains(down[i])) {
                    keptDown.append(down[i]);
                    keptHeights.append(heights[i]);
                }
            // The model's extent is its palettes': the pane's title and tab
            // bars come on top, as for a floating pane, or each start would
            // give the palettes that much less than the last one left them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (qsizetype i = 0; i < keptAcross.size(); ++i)
                if (const QSize content = PalettesSize(keptAcross[i]); !content.isEmpty())
                    keptWidths[i] += std::max(0, keptAcross[i]->width() - content.width());
            for (qsizetype i = 0; i < keptDown.size(); ++i)
                if (const QSize content = PalettesSize(keptDown[i]); !content.isEmpty())
                    keptHeights[i] += std::max(0, keptDown[i]->height() - content.height());
            if (!keptAcross.isEmpty())
                window->resizeDocks(keptAcross, keptWidths, Qt::Horizontal);
            if (!keptDown.isEmpty())
                window->resizeDocks(keptDown, keptHeights, Qt::Vertical);
        },
        Qt::QueuedConnection);
}

QIcon QtPellowPresenter::IconOf(PELLOWWidgetRef palette) const
{
    const void* icon = nullptr;
    if (!m_iconReader || PELLOWPaletteGetIcon(palette, 0, &icon) != kPellowOK || !icon)
        return {};
    return m_iconReader(icon);
}

void QtPellowPresenter::SetIconReader(IconReader reader)
{
    m_iconReader = std::move(reader);
    ScheduleSync();
}

void QtPellowPresenter::UpdateOcclusion()
{
    if (!PELLOWIsInitialized())
        return;
    struct Floating {
        PELLOWWidgetRef pane;
        std::uint32_t order;
        QRect frame;
    };
    const auto orderOf = [](PELLOWWidgetRef pane) {
        PELLOWWidgetRef dock = nullptr;
        std::uint32_t order = 0;
        if (PELLOWWidgetGetParent(pane, &dock) == kPellowOK && PELLOWIsDock(dock))
            PELLOWDockGetFrontOrder(dock, &order);
        return order;
    };
    std::vector<Floating> floating;
    for (const auto& [pane, entry] : m_panes)
        if (entry.dock->isVisible() && entry.dock->isFloating())
            floating.push_back({pane, orderOf(pane), entry.dock->frameGeometry()});
    for (const auto& [palette, view] : m_palettes) {
        bool occluded = false;
        PELLOWWidgetRef group = nullptr, pane = nullptr;
        PELLOWWidgetGetParent(palette, &group);
        PELLOWWidgetGetParent(group, &pane);
        auto own = m_panes.find(pane);
        // A palette in a drawer is in front of everything.
        if (view->isVisible() && own != m_panes.end() && view->window() == own->second.dock->window()) {
            const bool isFloating = own->second.dock->isFloating();
            const std::uint32_t order = orderOf(pane);
            QRegion uncovered(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
            for (const Floating& other : floating)
                if (other.pane != pane && (!isFloating || other.order > order))
                    uncovered -= other.frame;
            occluded = uncovered.isEmpty();
        }
        PELLOWWidgetChangeIsOccluded(palette, occluded);
    }
}

void QtPellowPresenter::UserResizedPalette(PELLOWWidgetRef palette, QSize size)
{
    if (!PELLOWIsPalette(palette) || size.isEmpty())
        return;
    PELLOWUserResizePalette(palette, {static_cast<float>(size.width()), static_cast<float>(size.height())});
    // The pane already has the size the user gave it: no refitting.
    PELLOWWidgetRef group = nullptr, pane = nullptr;
    PELLOWWidgetGetParent(palette, &group);
    PELLOWWidgetGetParent(group, &pane);
    PELLOWSize now;
    PELLOWPaletteGetSize(palette, &now);
    if (auto it = m_panes.find(pane);
        it != m_panes.end() && now.width == size.width() && now.height == size.height()) {
        PELLOWRect bounds;
        PELLOWWidgetGetBounds(pane, &bounds);
        it->second.dock->appliedSize = QSize(static_cast<int>(bounds.width), static_cast<int>(bounds.height));
    }
    UpdateOcclusion();
}

void QtPellowPresenter::UserActivatedPane(PELLOWWidgetRef pane)
{
    std::uint32_t after = 0;
    PELLOWWidgetRef dock = nullptr;
    if (PELLOWWidgetGetParent(pane, &dock) != kPellowOK || !PELLOWIsDock(dock))
        return;
    PELLOWWidgetBringToFront(dock);
    PELLOWDockGetFrontOrder(dock, &after);
    // Qt already raised it.
    if (auto it = m_panes.find(pane); it != m_panes.end()) {
        it->second.dock->appliedOrder = after;
        std::erase(m_floatingStack, QPointer<QDockWidget>(it->second.dock));
        m_floatingStack.push_back(it->second.dock);
    }
    UpdateOcclusion();
}

void QtPellowPresenter::UserClosedPane(PELLOWWidgetRef pane)
{
    PELLOWUserCloseTabPane(pane);
    Sync();
}

void QtPellowPresenter::UserMovedPane(PELLOWWidgetRef pane, int area, bool floating, QPoint origin)
{
    PELLOWUserMoveTabPane(pane, floating ? kPellowAnchorFloating : AnchorOfArea(area),
                          {static_cast<float>(origin.x()), static_cast<float>(origin.y())});
}

QRect QtPellowPresenter::OnScreenFrame(QRect frame, QRect* screenArea)
{
    // The screen that shows most of the frame, the main one when none does.
    QScreen* screen = nullptr;
    qint64 most = 0;
    for (QScreen* candidate : QGuiApplication::screens()) {
        const QRect shown = candidate->availableGeometry() & frame;
        const qint64 area = static_cast<qint64>(shown.width()) * shown.height();
        if (area > most) {
            most = area;
            screen = candidate;
        }
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || frame.isEmpty())
        return frame;
    const QRect area = screen->availableGeometry();
    if (screenArea)
        *screenArea = area;
    QRect reach(frame.topLeft(), frame.size().boundedTo(area.size()));
    reach.moveLeft(std::clamp(reach.left(), area.left(), area.right() + 1 - reach.width()));
    reach.moveTop(std::clamp(reach.top(), area.top(), area.bottom() + 1 - reach.height()));
    return reach;
}

QRect QtPellowPresenter::ReachableFrame(QRect frame) const
{
    QRect area;
    QRect reach = OnScreenFrame(frame, &area);
    if (area.isNull())
        return reach;
    // Over the main window's menu bar the pane would hide the commands: it
    // goes below the bar, shorter where the screen ends first.
    if (QWidget* bar = m_window ? m_window->menuWidget() : nullptr; bar && !bar->isHidden()) {
        const QRect menu(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        if (reach.intersects(menu)) {
            const int height = std::min(reach.height(), area.bottom() - menu.bottom());
            if (height > 0) {
                reach.moveTop(menu.bottom() + 1);
                reach.setHeight(height);
            }
        }
    }
    return reach;
}

void QtPellowPresenter::KeepInReach(PELLOWWidgetRef dock, PaneDock* widget, bool tellFramework)
{
    const QRect frame = widget->frameGeometry();
    const QRect reach = ReachableFrame(frame);
    if (reach == frame)
        return;
    const bool syncing = widget->syncing;
    widget->syncing = true;
    if (reach.size() != frame.size())
        widget->resize(widget->size() - (frame.size() - reach.size()));
    widget->move(reach.topLeft());
    widget->syncing = syncing;
    // The framework keeps the place shown (the dock's, when the pane is its
    // first), so that the workspace saves it.
    if (tellFramework && PELLOWIsDock(dock)) {
        widget->appliedOrigin = widget->pos();
        PELLOWUserChangeBounds(dock, {static_cast<float>(widget->x()), static_cast<float>(widget->y()), 0, 0});
    }
}

void QtPellowPresenter::UserMovedFloatingPane(PELLOWWidgetRef pane, QPoint origin)
{
    PELLOWWidgetRef dock = nullptr;
    if (PELLOWWidgetGetParent(pane, &dock) != kPellowOK || !PELLOWIsDock(dock))
        return;
    std::int32_t anchor = -1;
    PELLOWDockGetAnchor(dock, &anchor);
    if (anchor != kPellowAnchorFloating || Children(dock).size() != 1)
        return;
    auto it = m_panes.find(pane);
    if (it != m_panes.end())
        it->second.dock->appliedOrigin = origin;
    PELLOWUserChangeBounds(dock, {static_cast<float>(origin.x()), static_cast<float>(origin.y()), 0, 0});
    UpdateOcclusion();
}

// ---- the document area

QTabWidget* QtPellowPresenter::MakeDocumentTabs()
{
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("documentGroup"));
    tabs->setDocumentMode(true);
    tabs->setTabsClosable(true);
    tabs->setMovable(true);
    return tabs;
}

void QtPellowPresenter::ConnectDocumentTabs(QTabWidget* tabs)
{
    QObject::connect(tabs, &QTabWidget::currentChanged, this,
                     [this, tabs](int index) { UserSelectedDocument(tabs, index); });
    QObject::connect(tabs, &QTabWidget::tabCloseRequested, this,
                     [this, tabs](int index) { UserClosedDocument(tabs, index); });
    QObject::connect(tabs->tabBar(), &QTabBar::tabMoved, this, [this, tabs](int, int to) { UserMovedDocument(tabs, to); });
}

QTabWidget* QtPellowPresenter::DocumentTabsOf(PELLOWWidgetRef group) const
{
    for (const auto& [shown, tabs] : m_documentGroups)
        if (shown == group)
            return tabs.data();
    return nullptr;
}

QWidget* QtPellowPresenter::PageOf(PELLOWWidgetRef document) const
{
    auto it = m_documentPages.find(document);
    return it == m_documentPages.end() ? nullptr : it->second.page.data();
}

PELLOWWidgetRef QtPellowPresenter::DocumentOfPage(const QWidget* page) const
{
    if (!page)
        return nullptr;
    for (const auto& [document, entry] : m_documentPages)
        if (entry.page == page)
            return document;
    return nullptr;
}

QWidget* QtPellowPresenter::DocumentPageFor(PELLOWWidgetRef document)
{
    auto it = m_documentPages.find(document);
    if (it != m_documentPages.end() && it->second.page)
        return it->second.page;
    DocumentPage entry;
    PELLOWWidgetGetView(document, &entry.content);
    if (auto* widget = dynamic_cast<QWidget*>(entry.content)) {
        entry.page = widget;
    } else {
        // The view fills its page: no scrolling.
        QWidget* page = nullptr;
        if (entry.content) {
            auto* fitted = new nubraui::ui::QtFittedScrollView(entry.content, nullptr);
            fitted->setFrameShape(QFrame::NoFrame);
            page = fitted;
        } else {
            page = new QWidget;
        }
        page->setObjectName(QStringLiteral("documentPage"));
        entry.page = page;
        entry.owned = true;
    }
    m_documentPages[document] = entry;
    return entry.page;
}

void QtPellowPresenter::DropDocumentPage(PELLOWWidgetRef document)
{
    auto it = m_documentPages.find(document);
    if (it == m_documentPages.end())
        return;
    const DocumentPage entry = it->second;
    m_documentPages.erase(it);
    QWidget* page = entry.page;
    if (!page)
        return;
    const bool applying = std::exchange(m_applyingDocuments, true);
    for (const auto& [group, tabs] : m_documentGroups)
        if (const int at = tabs ? tabs->indexOf(page) : -1; at >= 0)
            tabs->removeTab(at);
    page->hide();
    page->setParent(nullptr);
    // At once: the page's scroll view must not outlive its content.
    if (entry.owned)
        delete page;
    m_applyingDocuments = applying;
}

void QtPellowPresenter::ReleaseDocumentTabs(QTabWidget* tabs)
{
    if (!tabs)
        return;
    const bool applying = std::exchange(m_applyingDocuments, true);
    // Pages of documents elsewhere now keep their pages.
    while (tabs->count() > 0) {
        QWidget* page = tabs->widget(0);
        tabs->removeTab(0);
        page->hide();
        page->setParent(nullptr);
    }
    if (tabs != m_documentTabs) {
        tabs->hide();
        tabs->setParent(nullptr);
        tabs->deleteLater();
    }
    m_applyingDocuments = applying;
}

void QtPellowPresenter::SyncDocumentArea(PELLOWWidgetRef container)
{
    if (!m_documentArea || !m_documentTabs)
        return;
    auto* split = m_documentArea->findChild<QSplitter*>(QStringLiteral("documentPanes"));
    PELLOWWidgetRef dock = nullptr;
    std::vector<PELLOWWidgetRef> groups;
    if (container && PELLOWApplicationContainerGetDocumentDock(container, &dock) == kPellowOK)
        for (PELLOWWidgetRef pane : Children(dock))
            if (Kind(pane) == PellowWidgetKind::TabPane)
                for (PELLOWWidgetRef group : Children(pane))
                    if (Kind(group) == PellowWidgetKind::TabGroup)
                        groups.push_back(group);
    // The first group shows in the first tab widget, each other in one of
    // its own beside it.
    std::vector<std::pair<PELLOWWidgetRef, QPointer<QTabWidget>>> shown;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        QTabWidget* tabs = i == 0 ? m_documentTabs.data() : DocumentTabsOf(groups[i]);
        if (!tabs || (i > 0 && tabs == m_documentTabs)) {
            tabs = MakeDocumentTabs();
            ConnectDocumentTabs(tabs);
        }
        shown.emplace_back(groups[i], tabs);
    }
    for (const auto& entry : m_documentGroups) {
        QTabWidget* tabs = entry.second.data();
        if (std::none_of(shown.begin(), shown.end(), [tabs](const auto& kept) { return kept.second == tabs; }))
            ReleaseDocumentTabs(tabs);
    }
    m_documentGroups = shown;
    if (m_documentGroups.empty())
        ReleaseDocumentTabs(m_documentTabs);
    for (std::size_t i = 0; i < m_documentGroups.size(); ++i) {
        QTabWidget* tabs = m_documentGroups[i].second;
        if (split && split->indexOf(tabs) != static_cast<int>(i))
            split->insertWidget(static_cast<int>(i), tabs);
        tabs->show();
        SyncDocumentGroup(m_documentGroups[i].first, tabs);
    }
}

void QtPellowPresenter::SyncDocumentGroup(PELLOWWidgetRef group, QTabWidget* tabs)
{
    const bool applying = std::exchange(m_applyingDocuments, true);
    std::vector<std::pair<PELLOWWidgetRef, QWidget*>> wanted;
    for (PELLOWWidgetRef document : Children(group))
        if (Kind(document) == PellowWidgetKind::Document && !Closed(document))
            wanted.emplace_back(document, DocumentPageFor(document));
    for (int i = tabs->count() - 1; i >= 0; --i) {
        QWidget* page = tabs->widget(i);
        if (std::none_of(wanted.begin(), wanted.end(), [page](const auto& entry) { return entry.second == page; })) {
            tabs->removeTab(i);
            page->hide();
            page->setParent(nullptr);
        }
    }
    const auto label = [](PELLOWWidgetRef document, std::int32_t variant) {
        std::u16string text;
        PELLOWWidgetGetLabel(document, variant, &text);
        return QString::fromStdU16String(text);
    };
    for (int j = 0; j < static_cast<int>(wanted.size()); ++j) {
        const auto& [document, page] = wanted[static_cast<std::size_t>(j)];
        if (tabs->widget(j) != page) {
            if (const int at = tabs->indexOf(page); at >= 0)
                tabs->removeTab(at);
            tabs->insertTab(j, page, label(document, 0));
        }
        tabs->setTabText(j, label(document, 0));
        tabs->setTabToolTip(j, label(document, 2));
    }
    PELLOWWidgetRef selected = nullptr;
    PELLOWTabGroupGetSelectedItem(group, &selected);
    if (QWidget* page = PageOf(selected); page && tabs->indexOf(page) >= 0)
        tabs->setCurrentWidget(page);
    m_applyingDocuments = applying;
}

void QtPellowPresenter::UserSelectedDocument(QTabWidget* tabs, int index)
{
    if (m_syncing || m_applyingDocuments || index < 0)
        return;
    // (A tab moved while it was the current one reports itself again.)
    PELLOWWidgetRef document = DocumentOfPage(tabs->widget(index));
    PELLOWWidgetRef group = nullptr, selected = nullptr;
    if (!document || (PELLOWWidgetGetParent(document, &group) == kPellowOK &&
                      PELLOWTabGroupGetSelectedItem(group, &selected) == kPellowOK && selected == document))
        return;
    PELLOWUserSelectTab(document);
}

void QtPellowPresenter::UserMovedDocument(QTabWidget* tabs, int to)
{
    if (m_syncing || m_applyingDocuments)
        return;
    PELLOWWidgetRef document = DocumentOfPage(tabs->widget(to));
    PELLOWWidgetRef group = nullptr;
    if (!document || PELLOWWidgetGetParent(document, &group) != kPellowOK)
        return;
    // Its place among the group's items once it is taken out: just after
    // the document whose tab is now to its left.
    std::vector<PELLOWWidgetRef> items = Children(group);
    std::erase(items, document);
    std::int32_t index = 0;
    if (PELLOWWidgetRef left = to > 0 ? DocumentOfPage(tabs->widget(to - 1)) : nullptr)
        index = static_cast<std::int32_t>(std::find(items.begin(), items.end(), left) - items.begin()) + 1;
    PELLOWUserMoveDocument(document, index);
}

void QtPellowPresenter::UserClosedDocument(QTabWidget* tabs, int index)
{
    if (m_syncing || m_applyingDocuments)
        return;
    // The close may ask to save and may take the tab bar along: it runs
    // once the bar's own event is over.
    QMetaObject::invokeMethod(
        this,
        [this, page = QPointer<QWidget>(tabs->widget(index))] {
            if (PELLOWWidgetRef document = page ? DocumentOfPage(page) : nullptr)
                PELLOWUserCloseDocument(document, nullptr);
        },
        Qt::QueuedConnection);
}

void QtPellowPresenter::FillMenu(QMenu& menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.text.empty() && item.command == 0 && item.submenu.empty()) {
            menu.addSeparator();
            continue;
        }
        if (!item.submenu.empty()) {
            QMenu* submenu = menu.addMenu(QString::fromStdU16String(item.text));
            submenu->setEnabled(item.enabled);
            FillMenu(*submenu, item.submenu);
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdU16String(item.text));
        action->setData(item.command);
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

unsigned QtPellowPresenter::RunMenu(QWidget* view, QPoint at, const std::vector<MenuItem>& items)
{
    if (MenuRunnerSlot())
        return MenuRunnerSlot()(view, at, items);
    QMenu menu(view);
    FillMenu(menu, items);
    QAction* chosen = menu.exec(view ? view->mapToGlobal(at) : at);
    return chosen && chosen->isEnabled() ? chosen->data().toUInt() : 0;
}

void QtPellowPresenter::SetMenuRunner(MenuRunner runner)
{
    MenuRunnerSlot() = std::move(runner);
}

} // namespace nubraui::pellow
