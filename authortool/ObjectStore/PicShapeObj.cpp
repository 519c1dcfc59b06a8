/*
 * Reads and repaints vector artwork that a symbol instance shows but a frame on its library page
 * owns. Each query reaches the live shape through GetTheParent and scans its edges or contours,
 * resolving style indices into the shape's tables. The setters go through PaintWhole, which
 * records undo, selects the whole shape, runs one of the installed paint operations and
 * invalidates both the frame and the instance. Those operations sit in one pointer shared by all
 * drawing objects, so InstallPaint has to run before a setter can have any effect.
 */
#include "ObjectStore/PicShapeObj.h"

#include <functional>

#include "ColorManagement/ColorDef.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicPage.h"
#include "playerengine/Geometry.h"

IMPLEMENT_SERIAL(CPicShapeObj, CPicSymbol, 1)

namespace {

const SHAPE_LINE* EdgeLine(const SHAPE* shape, const SHAPE_EDGE* edge)
{
    // Style indices count from 1, with flag bits beside them that the mask drops. Index 1 gives
    // lines[0]; 0 means no stroke, and a number above nLines also gives null instead of reading
    // past the table.
    const uint16_t index = edge->line & styleIndexMask;
    return index >= 1 && index <= shape->nLines ? &shape->lines[index - 1] : nullptr;
}

const SHAPE_FILL* ContourFill(const SHAPE* shape, const SHAPE_CONTOUR* contour)
{
    const uint16_t index = contour->fill & styleIndexMask;
    return index >= 1 && index <= shape->nFills ? &shape->fills[index - 1] : nullptr;
}

}  // namespace

CPicFrame* CPicShapeObj::GetTheParent() const
{
    // Any link may be absent, the page, its first layer or frame 0, and each gap ends in null.
    CPicPage* content = Symbol();
    CPicLayer* layer = content ? content->GetLayerFromIndex(0) : nullptr;
    return layer ? layer->FindFrame(0) : nullptr;
}

SHAPE* CPicShapeObj::Shape() const
{
    CPicFrame* frame = GetTheParent();
    // Points into the frame itself, not at a copy, so writes through it change the artwork.
    return frame ? &frame->shape : nullptr;
}

bool CPicShapeObj::GetStroke(SHAPE_LINE* line) const
{
    SHAPE* shape = Shape();
    if (!shape)
        return false;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    // "First" means first in the order the quadtree iterator yields edges. A null `line` turns the
    // call into a plain test for a stroke.
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        if (const SHAPE_LINE* found = EdgeLine(shape, edge)) {
            if (line)
                *line = *found;
            return true;
        }
    }
    return false;
}

bool CPicShapeObj::GetStrokeColor(CColorDef* colour) const
{
    SHAPE* shape = Shape();
    if (!shape)
        return false;
    const SHAPE_LINE* first = nullptr;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        const SHAPE_LINE* line = EdgeLine(shape, edge);
        if (!line)
            continue;
        // The first stroked edge sets the reference and the rest are compared with it, so the scan
        // can stop at the first mismatch. The colour is written only after the full scan.
        if (!first)
            first = line;
        else if (!ShapeColorEqual(&first->fill, &line->fill))
            return false;
    }
    if (first && colour)
        colour->SetShapeFill(first->fill);
    return true;
}

bool CPicShapeObj::GetFill(SHAPE_FILL* fill) const
{
    SHAPE* shape = Shape();
    if (!shape)
        return false;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&iter)) {
        if (const SHAPE_FILL* found = ContourFill(shape, contour)) {
            if (fill)
                *fill = *found;
            return true;
        }
    }
    return false;
}

bool CPicShapeObj::GetFillColor(CColorDef* colour, bool* uniform) const
{
    SHAPE* shape = Shape();
    if (!shape)
        return false;
    const SHAPE_FILL* first = nullptr;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&iter)) {
        const SHAPE_FILL* fill = ContourFill(shape, contour);
        if (!fill)
            continue;
        // `uniform` is only ever lowered here, so the caller must set it to true beforehand. For
        // red, red, blue it ends false and the colour stays unwritten; with a null `uniform` the
        // first colour, red, is returned whatever follows.
        if (!first)
            first = fill;
        else if (uniform && !ShapeColorEqual(first, fill))
            *uniform = false;
    }
    if (!first)
        return false;
    if (colour && (!uniform || *uniform))
        colour->SetShapeFill(*first);
    return true;
}

void CPicShapeObj::ClearForUndo()
{
    SHAPE* shape = Shape();
    if (!shape)
        return;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeChanged);
    // Dropping the selection-valid flag along with the change marks means earlier selection
    // information no longer counts as current.
    shape->flags &= static_cast<uint16_t>(~(SHAPE::shapeChangeNotified | SHAPE::shapeSelectionValid));
}

// ---------------------------------------------------------------------------
// Paint changes of the whole drawing

namespace {

const ShapeObjectPaint* g_paint = nullptr;

}  // namespace

void CPicShapeObj::InstallPaint(const ShapeObjectPaint* paint)
{
    // Only the pointer is kept, so the caller's structure must stay alive until another pointer or
    // null is installed.
    g_paint = paint;
}

const ShapeObjectPaint* CPicShapeObj::Paint()
{
    return g_paint;
}

void CPicShapeObj::Attach(CDocumentPage* page)
{
    if (page)
        page->SetListedInLibrary(false);
    CPicSymbol::Attach(page);
}

bool CPicShapeObj::HasShapeType() const
{
    const CPersistentData* data = GetPersistentData();
    // Only the presence of the item counts; its value is not read.
    return data && data->GetDataItem(CString(u"shapeType")) != nullptr;
}

namespace {

// The artwork lives on a library page that the step's own page does not
// reach: its change is closed on that page whenever the step is recorded
// or replayed, before and after the artwork's own item, so that each
// replay records the artwork afresh.
class CArtworkUpdateUndoItem : public CUndoItem
{
public:
    // The reference keeps the page alive for as long as the undo history holds this item.
    explicit CArtworkUpdateUndoItem(CDocumentPage* page) : m_page(page) { m_page->AddRef(); }
    ~CArtworkUpdateUndoItem() override { m_page->Release(); }
    void Apply() override
    {
        // Closing comes first, then a fresh item joins the transaction being recorded, so the
        // opposite step can do the same when it is replayed.
        Close(m_page);
        Record(m_page);
    }
    static void Close(CDocumentPage* page)
    {
        if (CPicPage* content = page->GetContent())
            content->CalcUpdate(nullptr);
    }
    static void Record(CDocumentPage* page)
    {
        if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
            CUndoTransaction::theUndo->AddItem(new CArtworkUpdateUndoItem(page));
    }

private:
    CDocumentPage* m_page;
};

}  // namespace

void CPicShapeObj::PaintWhole(const std::function<void(SHAPE*)>& whole, const std::function<void(SHAPE*)>& first)
{
    CPicFrame* frame = GetTheParent();
    CDocumentPage* page = GetLibraryPage();
    // This check lets the setters' lambdas use g_paint without testing it, since they run only
    // from here.
    if (!frame || !page || !g_paint)
        return;
    ClearForUndo();
    // Changes still open on the artwork are closed first.
    CArtworkUpdateUndoItem::Close(page);
    // One item goes in before the artwork's own record and another after it. Whichever end a
    // replay starts from, it meets a close on both sides of the artwork's change.
    CArtworkUpdateUndoItem::Record(page);
    CPicShape* art = frame;
    art->SaveUndo();
    SHAPE* shape = &frame->shape;
    // Runs after SaveUndo, so its change is undone together with the main one, and before the
    // whole shape is selected.
    if (first)
        first(shape);
    // The stroke size, pattern, style and parameter operations are called with `all` false, so
    // this selection is what makes them reach the entire shape.
    ShapeSelectAll(shape, 1);
    whole(shape);
    ShapeSelectAll(shape, 0);
    frame->Invalidate(kInvalidateSelf);
    CArtworkUpdateUndoItem::Record(page);
    CArtworkUpdateUndoItem::Close(page);
    // The frame's own invalidation concerns the artwork; the instance that shows it on the stage
    // is invalidated separately.
    Invalidate(kInvalidateSelf);
}

void CPicShapeObj::SetFillColor(const SHAPE_FILL& fill, const SPOINT* at)
{
    // The area under the point gets the fill with its gradient placed for
    // that area and point.
    auto placeAtPoint = [&](SHAPE* shape) {
        MATRIX m, inverse;
        GetMatrix(&m);
        // The point arrives in stage space, so the inverse matrix takes it into the artwork: with
        // an instance moved 200 twips right, stage x 500 becomes 300.
        MatrixInvert(&m, &inverse);
        SPOINT twips;
        MatrixTransformPoint(&inverse, at, &twips);
        SPOINT p = twips;
        // The contour search works in shape units, while calcGradient below takes the centre in
        // twips, so both forms are kept.
        PointShift(&p, shapeUnitShift);
        SHAPE_CONTOUR* contour = ShapeFindContour(shape, &p);
        if (!contour || !(contour->flags & SHAPE_CONTOUR::contourEnclosesFill))
            return;
        SHAPE_FILL copy = fill;
        bool moved = false;
        g_paint->calcGradient(&copy, shape, contour, false, &twips, &moved, false, true);
        SHAPE_FILL current{};
        ShapeGetFill(shape, contour->fill, &current);
        // When calcGradient moved nothing and the area already has a gradient of the same style in
        // other colours, the old matrix is kept, so a recolour does not shift the gradient.
        if (!moved && (fill.style & SHAPE_FILL::fillGradientBit) && current.style == fill.style &&
            !ShapeColorEqual(&fill, &current))
            copy.matrix = current.matrix;
        const uint16_t index = ShapeFindFill(shape, &copy);
        // The contour's select bit is carried over, because writing the bare index would clear it.
        ShapeContourSetFill(shape, contour, static_cast<uint16_t>(index | (contour->fill & styleSelectBit)));
    };
    // The lambdas capture by reference, which holds because PaintWhole calls them before it
    // returns. placeAtPoint is passed only when `at` is set, as it reads the point unchecked.
    PaintWhole([&](SHAPE* shape) { g_paint->setFillColor(shape, fill, true, true, false); },
               at ? std::function<void(SHAPE*)>(placeAtPoint) : nullptr);
}

void CPicShapeObj::SetStrokeColor(const CColorDef& colour)
{
    PaintWhole([&](SHAPE* shape) { g_paint->setStrokeColor(shape, colour, true, true, false); });
}

void CPicShapeObj::SetStrokeSize(const SHAPE_LINE& line)
{
    PaintWhole([&](SHAPE* shape) { g_paint->setStrokeSize(shape, line, false); });
}

void CPicShapeObj::SetStrokePattern(const SHAPE_LINE& line)
{
    PaintWhole([&](SHAPE* shape) { g_paint->setStrokePattern(shape, line, false); });
}

void CPicShapeObj::SetStrokeStyle(const SHAPE_LINE& line)
{
    PaintWhole([&](SHAPE* shape) { g_paint->setStrokeStyle(shape, line, false, false); });
}

void CPicShapeObj::SetStrokeParameters(const SHAPE_LINE& line, int which)
{
    PaintWhole([&](SHAPE* shape) { g_paint->setStrokeParameters(shape, line, which, false); });
}
