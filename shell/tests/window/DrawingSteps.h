// What the drawing cases of the whole main window share: what they read of
// the drawing on the active layer's first keyframe (the colours its fills
// use, the bounds of its edges, whether it is loose art or drawing objects)
// and the steps a user takes on it (a swatch clicked in the Swatches panel,
// Expand Fill... answered).
#pragma once

#include <QDialog>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/SwatchGridControl.h"
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/SwatchPanel.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/pellow/PanelManager.h"

namespace kestotest {

// A solid fill of that colour (0xAARRGGBB).
inline CColorDef SolidFill(uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = argb;
    CColorDef def;
    def.SetShapeFill(fill);
    return def;
}

// The colours of the fills the edges of the active layer's first keyframe
// use, its own drawing and the objects on it.
inline std::set<uint32_t> FillColours(CSketchView& view)
{
    std::set<uint32_t> colours;
    CPicFrame* frame = view.ActiveLayer() ? view.ActiveLayer()->FindFrame(0) : nullptr;
    std::vector<CPicObj*> todo{frame};
    while (!todo.empty()) {
        CPicObj* object = todo.back();
        todo.pop_back();
        if (!object)
            continue;
        if (auto* shape = dynamic_cast<CPicShape*>(object)) {
            SHAPE* s = &shape->shape;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &s->qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                for (const SHAPE_EDGE_HALF& half : e->half)
                    if (const int index = half.fill & styleIndexMask; index > 0 && index <= s->nFills)
                        colours.insert(s->fills[index - 1].color.all);
        }
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            todo.push_back(child);
    }
    return colours;
}

// The bounds (twips) of the first keyframe's drawing on the active layer,
// its own shape and its drawing objects: of the edges alone, or with their
// strokes as the stage measures them. With `within`, of the edges that lie
// inside that page rectangle only (one shape of several apart).
inline SRECT DrawingBounds(CSketchView& view, bool withStrokes, const SRECT* within = nullptr)
{
    SRECT all;
    RectSetEmpty(&all);
    CPicLayer* layer = view.ActiveLayer();
    CPicFrame* frame = layer ? layer->FindFrame(0) : nullptr;
    if (!frame)
        return all;
    std::vector<CPicShape*> shapes{frame};
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (CPicShape* shape = child->GetCPicShapePtr())
            shapes.push_back(shape);
    for (CPicShape* shape : shapes) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            SRECT r;
            RectSetEmpty(&r);
            if (withStrokes)
                ShapeEdgeAddBounds(&shape->shape, e, &r);
            else
                CurveBounds(&e->curve, &r);
            if (within) {
                SRECT page = r;
                RectShift(&page, -shapeUnitShift);
                if (page.xmin < within->xmin || page.xmax > within->xmax || page.ymin < within->ymin ||
                    page.ymax > within->ymax)
                    continue;
            }
            RectUnion(&all, &r, &all);
        }
    }
    RectShift(&all, -shapeUnitShift);
    return all;
}

// The first keyframe of the active layer, its objects and its drawing's
// edges.
struct Keyframe {
    CPicFrame* frame = nullptr;
    int objects = 0;
    int drawingObjects = 0;
    int edges = 0;
};

inline Keyframe KeyframeOf(CSketchView* view)
{
    Keyframe k;
    k.frame = view && view->ActiveLayer() ? view->ActiveLayer()->FindFrame(0) : nullptr;
    if (!k.frame)
        return k;
    k.edges = k.frame->shape.nEdges;
    for (CPicObj* child = k.frame->GetFirstChild(); child; child = child->GetNext()) {
        ++k.objects;
        if (child->GetObjectBits() & CPicShape::kDrawingObject)
            ++k.drawingObjects;
    }
    return k;
}

// The Swatches panel (Window > Swatches unless it is shown) and a click in
// the middle of the swatch of that colour, as a user picks it; false when
// the panel or the swatch is not on screen.
inline bool ClickSwatch(AppWindowHarness& h, uint32_t argb)
{
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    if (!panels.IsPanelShown(kestoauth::SwatchPanel::kPanelID) && !h.Choose({"Window", "Swatches"}))
        return false;
    h.Settle();
    auto* swatches = dynamic_cast<kestoauth::SwatchPanel*>(panels.GetPanel(kestoauth::SwatchPanel::kPanelID).get());
    if (!swatches)
        return false;
    const CColorDef colour = SolidFill(argb);
    const int cell = swatches->FindColorIndex(&colour, false);
    auto* grid = dynamic_cast<QWidget*>(swatches->GetGrid()->UI_GetPeer());
    if (cell <= 0 || !grid || !grid->isVisible())
        return false;
    const nubraui::controls::RectF rect = swatches->GetGrid()->GetCellRect(cell);
    QTest::mouseClick(grid, Qt::LeftButton, {},
                      QPoint(static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2)));
    h.Settle();
    return true;
}

// Modify > Shape > Expand Fill... on the selection, answered as a user
// answers it: the distance typed in pixels, Expand or Inset chosen (the
// radio "UI_EXPAND" or "UI_INSET"), then OK. `typedIn` sees the dialog
// before OK. What the dialog showed: whether it came, and the distance it
// opened with.
struct ExpandFillShown {
    bool shown = false;
    double opensAt = 0;
};

inline ExpandFillShown ExpandFill(AppWindowHarness& h, const char16_t* typed, const char* radio,
                                  const std::function<void(QDialog&)>& typedIn = {})
{
    using nubraui::controls::UI_NumberEdit;
    ExpandFillShown seen;
    ShownDialogs dialogs;
    dialogs.WhenShown([&](QDialog& dialog) {
        auto* field = dialogs.Control<UI_NumberEdit>("UI_DISTANCE");
        auto* choice = dialogs.Control<nubraui::controls::UI_RadioButton>(radio);
        // (Soften Fill Edges has a distance too, and its steps)
        if (!field || !choice || dialogs.Control<UI_NumberEdit>("UI_STEPS"))
            return dialogs.current->RequestCancel();
        seen.shown = true;
        seen.opensAt = field->GetNumber();
        field->UI_UserEditedText(typed);
        choice->UI_UserChangedValue(1);
        if (typedIn)
            typedIn(dialog);
        dialogs.current->RequestDefault();
    });
    if (!h.Choose({"Modify", "Shape", "Expand Fill..."}))
        seen.shown = false;
    return seen;
}

} // namespace kestotest
