// The multi-column tree on Qt 6 Widgets: a scroll view whose viewport is
// the tree, that takes drags of other widgets and programs (their MIME
// data) to the tree's drop support, and the toolkit's outgoing drags as
// QDrag. The editors a tree shows over its cells get widget peers inside
// the viewport while they are shown, which move with their rows when the
// tree scrolls; cells show their tooltips.
#pragma once

#include "nubraui/ui/QtSubView.h"

class QMimeData;

namespace nubraui::controls {

class UI_MultiColumnTree;

class QtTreeScrollView : public ui::QtScrollView {
public:
    explicit QtTreeScrollView(UI_MultiColumnTree* tree, QWidget* parent = nullptr);
    ~QtTreeScrollView() override;
    UI_MultiColumnTree* Tree() const { return m_tree; }
    // Hands a drag of MIME data at a viewport point to the tree: the
    // operation it accepts (0 none).
    int OfferDrag(int action, const QMimeData* data, const QPointF& viewportPoint);
    // Shows the tree's inline view (GetHorizInlineView) as widgets at the
    // left end of the horizontal scroll bar, which then stays shown, and its
    // bottom band view below the rows.
    void SyncInlineView();
    QWidget* InlineViewWidget() const { return m_inline; }
    // The holder of the tree's bottom band view (GetBottomBandView), or null.
    QWidget* BandViewWidget() const { return m_band; }
    // The editors shown over the tree's cells move with their rows.
    void ScrollTo(ui::PointF position) override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    // A help event over a cell shows the cell's tooltip.
    bool viewportEvent(QEvent* event) override;
    // The tree's columns that share the width follow the viewport's.
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PlaceEditors();
    void SyncBandView();
    // The band under the viewport, as wide as it.
    void PlaceBandView();

    UI_MultiColumnTree* m_tree;
    QWidget* m_inline = nullptr;
    QWidget* m_band = nullptr;
};

// Installs the QDrag factory and the editors' widgets; once per application.
void InstallQtTreeSupport();
// Installs only the QDrag factory (views that draw their trees themselves
// start drags through it).
void InstallQtDragFactory();

} // namespace nubraui::controls
