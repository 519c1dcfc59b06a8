// The panel framework on screen: the main window is the application
// container; each tab pane is a QDockWidget in its side's dock area (a
// floating dock's panes float at the dock's origin) holding a splitter of
// its tab groups, each a QTabWidget of the open palettes with a flyout
// button in its corner; a palette shows the toolkit view put into it. A
// pane collapsed to icons is a QToolBar on its side whose buttons open the
// palettes as drawers. The
// temporary pane never shows. The application container's document dock is
// the window's centre (its central widget, "documentArea"): each of its tab
// groups a tab widget of its documents, the tabs closable and movable, the
// panes side by side; the first tab widget ("documentTabs") is there also
// while no document is. Documents of floating document docks (Test Movie
// windows) are no business of the presenter.
//
// The model is mirrored after every change (a queued pass, or at once when
// the framework lays out). What the user does goes back to the model:
// choosing a tab, closing a tab ('pldc') or a pane ('dctg'), choosing,
// dragging and closing a document's tab ('dctg', 'dcmv', 'ddcl'), the flyout
// button ('psfm'), clicking into a palette ('plsf'), moving a floating pane
// ('wobc'), dragging a pane to another side or floating it, and resizing a
// pane (its edges or the splitter between its groups), so that a captured
// layout records what is seen. Floating panes stack in the framework's
// front order; a palette wholly covered by panes in front of it is
// reported occluded, so it no longer counts as shown. Tabs and the buttons
// of a pane collapsed to icons show the palettes' icons.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pellow/Pellow.h"

class QMainWindow;
class QMenu;
class QDockWidget;
class QTabWidget;
class QToolBar;
class QWidget;
class QWindow;

namespace nubraui::pellow {

class PaneDock;
class PaletteView;

class QtPellowPresenter : public QObject, public PellowPresenter {
public:
    // Installs itself as the framework's presenter and tells the framework
    // the main screen's visible frame.
    explicit QtPellowPresenter(QMainWindow* window);
    ~QtPellowPresenter() override;

    void WidgetChanged(PELLOWWidgetRef widget) override;
    void WidgetDestroyed(PELLOWWidgetRef widget) override;
    void LayoutPerformed() override;

    // Mirrors the model now.
    void Sync();

    QMainWindow* GetWindow() const { return m_window; }
    // The dock widget of a tab pane, the tab widget of a tab group and the
    // view of a palette; null when none is shown for it.
    QDockWidget* DockWidgetOf(PELLOWWidgetRef pane) const;
    QTabWidget* TabsOf(PELLOWWidgetRef group) const;
    QWidget* ViewOf(PELLOWWidgetRef palette) const;
    // The tool bar of a pane collapsed to icons (a button per open palette,
    // each opening its palette as a drawer), or null.
    QToolBar* IconicBarOf(PELLOWWidgetRef pane) const;
    // The drawer open now, or null.
    QWidget* GetOpenDrawer() const { return m_drawer; }
    // The floating panes shown, from the back to the front, as they were
    // last stacked on screen (in the framework's front order).
    std::vector<QDockWidget*> FloatingStack() const;
    // The document area (null without a window), its first tab widget, the
    // tab widget of a document dock's tab group and the page of a document
    // (null when none shows it). A document's page is the view put into it
    // when that view is a widget of its own, else a page that shows the
    // view filling it; its tab shows label 0, label 2 as its tool tip.
    QWidget* GetDocumentArea() const { return m_documentArea; }
    QTabWidget* GetDocumentTabs() const { return m_documentTabs; }
    QTabWidget* DocumentTabsOf(PELLOWWidgetRef group) const;
    QWidget* PageOf(PELLOWWidgetRef document) const;

    // A popup menu of items (empty text with command 0: a separator) at a
    // point of a palette's view; answers the command chosen, 0 for none.
    // Tests replace it.
    struct MenuItem {
        std::u16string text;
        unsigned command = 0;
        bool enabled = true;
        bool checked = false;
        std::vector<MenuItem> submenu; // non-empty: opens these items
    };
    using MenuRunner = std::function<unsigned(QWidget* view, QPoint at, const std::vector<MenuItem>& items)>;
    static unsigned RunMenu(QWidget* view, QPoint at, const std::vector<MenuItem>& items);
    static void SetMenuRunner(MenuRunner runner);
    // Fills a menu with the items: disabled ones greyed, checked ones with
    // a check mark; each action carries its command.
    static void FillMenu(QMenu& menu, const std::vector<MenuItem>& items);

    // Turns a palette's icon (what the panel handed the framework) into an
    // icon to show; without a reader palettes show no icons.
    using IconReader = std::function<QIcon(const void* icon)>;
    void SetIconReader(IconReader reader);

    // ---- from the screen side
    void UserClosedPane(PELLOWWidgetRef pane);
    // A document's tab chosen, dragged to another place among its group's
    // tabs, or closed (the close runs once the tab bar's event is over).
    void UserSelectedDocument(QTabWidget* tabs, int index);
    void UserMovedDocument(QTabWidget* tabs, int to);
    void UserClosedDocument(QTabWidget* tabs, int index);
    void UserMovedPane(PELLOWWidgetRef pane, int area, bool floating, QPoint origin);
    void UserMovedFloatingPane(PELLOWWidgetRef pane, QPoint origin);
    void UserResizedPalette(PELLOWWidgetRef palette, QSize size);
    void UserActivatedPane(PELLOWWidgetRef pane);
    // Tells the framework which palettes are wholly covered by floating
    // panes in front of them.
    void UpdateOcclusion();
    bool IsSyncing() const { return m_syncing; }

protected:
    // A closing drawer hands its palette's view back.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    struct PaneEntry {
        PaneDock* dock = nullptr;
        QToolBar* iconic = nullptr;  // the pane collapsed to icons
        std::vector<PELLOWWidgetRef> groups;
    };
    void ScheduleSync();
    void SyncPane(PELLOWWidgetRef dock, std::int32_t anchor, PELLOWWidgetRef pane, int indexInDock);
    void SyncGroup(PELLOWWidgetRef group, QTabWidget* tabs);
    void SyncIconicPane(PaneEntry& entry, std::int32_t anchor, PELLOWWidgetRef pane, bool visible);
    // A frame moved wholly onto the screen that shows most of it (the main
    // one when none does) and no larger than that screen's free area; the
    // area is given back when there is a screen.
    static QRect OnScreenFrame(QRect frame, QRect* screenArea = nullptr);
    // Where a floating pane the framework places may stand: on the screen
    // as above, and clear of the main window's menu bar.
    QRect ReachableFrame(QRect frame) const;
    // Brings the main window's frame the framework placed onto the screen
    // once the window system has decorated it.
    void KeepPlacedFrameOnScreen();
    // Moves (and where need be shrinks) a floating pane the framework
    // placed into that frame; with `tellFramework` (the dock's first pane)
    // the dock takes the place.
    void KeepInReach(PELLOWWidgetRef dock, PaneDock* widget, bool tellFramework);
    void OpenDrawer(PELLOWWidgetRef palette, QWidget* button);
    // The main window takes the application container's frame when it
    // changed; docked panes the sizes SyncPane gathered.
    void SyncWindowFrame(PELLOWWidgetRef container);
    void ApplyDockSizes();
    // Raises the floating panes shown in the framework's front order, the
    // frontmost last.
    void RestackFloatingPanes();
    // Docked side tab groups whose palettes' least heights add up to more
    // than the window's height give up palette height so that every group
    // stays in the window (a palette given less scrolls its content). A
    // resize of the window fits them again only when its height changed.
    void FitSideDocks();
    int SideDockHeight() const;
    // Screen mode 1 puts the window full screen, 2 also hides the panes.
    void SyncScreenMode();
    // The window's icon is the container's; the widgets' colours follow the
    // theme's brightness.
    void SyncAppearance(PELLOWWidgetRef container);
    void SyncHostView(PELLOWWidgetRef container);
    void PlaceHostView();
    // The document dock's groups in their tab widgets, their documents in
    // pages.
    void SyncDocumentArea(PELLOWWidgetRef container);
    void SyncDocumentGroup(PELLOWWidgetRef group, QTabWidget* tabs);
    QTabWidget* MakeDocumentTabs();
    void ConnectDocumentTabs(QTabWidget* tabs);
    QWidget* DocumentPageFor(PELLOWWidgetRef document);
    PELLOWWidgetRef DocumentOfPage(const QWidget* page) const;
    // Takes a document's page off its tab widget now: a page of the
    // presenter's goes, a view that is a widget of its own is handed back.
    void DropDocumentPage(PELLOWWidgetRef document);
    void ReleaseDocumentTabs(QTabWidget* tabs);
    PaletteView* ViewFor(PELLOWWidgetRef palette);
    QTabWidget* TabsFor(PELLOWWidgetRef group);
    void DropView(PELLOWWidgetRef palette);
    QIcon IconOf(PELLOWWidgetRef palette) const;

    QMainWindow* m_window;
    // Resizes the floating panes from their edges.
    std::unique_ptr<class PaneEdges> m_paneEdges;
    std::map<PELLOWWidgetRef, PaneEntry> m_panes;
    std::map<PELLOWWidgetRef, QTabWidget*> m_groups;
    std::map<PELLOWWidgetRef, PaletteView*> m_palettes;
    struct DocumentPage {
        QPointer<QWidget> page;
        nubraui::ui::UI_SubView* content = nullptr;
        bool owned = false;  // the presenter's page, not the view itself
    };
    QPointer<QWidget> m_documentArea;
    QPointer<QTabWidget> m_documentTabs;
    // In order, the first's m_documentTabs (the window may take them along).
    std::vector<std::pair<PELLOWWidgetRef, QPointer<QTabWidget>>> m_documentGroups;
    std::map<PELLOWWidgetRef, DocumentPage> m_documentPages;
    // The presenter changes the document tab widgets itself: what they
    // report meanwhile is none of the user's doing.
    bool m_applyingDocuments = false;
    QWidget* m_drawer = nullptr;
    PELLOWWidgetRef m_drawerPalette = nullptr;
    QPointer<QWidget> m_hostView;
    int m_hostViewWidth = 35;
    QRect m_appliedFrame;
    bool m_placingFrame = false;  // the frame placed last is yet to be seen decorated
    QPointer<QWindow> m_watchedHandle;  // the main window's, heard when it is exposed
    bool m_appliedZoom = false;
    // The screen mode the window shows: while it is a full screen one, what
    // the window system reports of the window's state is no choice of the
    // user's, and the zoom from before stays for the way back.
    std::uint32_t m_appliedMode = 0;
    std::vector<std::pair<QDockWidget*, int>> m_dockSizes;
    std::map<QTabWidget*, int> m_groupNeeds;          // docked side tab groups' least palette heights
    std::map<QTabWidget*, int> m_groupCaps;           // grown groups' palette heights short of their least
    QTabWidget* m_keptGroup[2] = {nullptr, nullptr};  // left, right: the group the others make room for
    int m_fittedHeight = -1;                          // the window height the side docks were last fitted to
    IconReader m_iconReader;
    const void* m_appliedIcon = nullptr;
    float m_appliedBrightness = -1;
    bool m_scheduled = false;
    bool m_syncing = false;
    bool m_restack = false;
    bool m_restackQueued = false;
    std::vector<QPointer<QDockWidget>> m_floatingStack;
};

} // namespace nubraui::pellow
