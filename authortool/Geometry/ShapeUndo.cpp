// Edits of a shape and the record of the edges they touched.
#include "Geometry/Shape.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

ShapeUndoDisabledProc gUndoDisabled = nullptr;

template <class T>
T* CopyTable(const T* table, uint16_t count)
{
    if (count == 0)
        return nullptr;
    T* copy = new (std::nothrow) T[count];
    if (copy)
        std::copy(table, table + count, copy);
    return copy;
}

// The tables of the shape made those of the record again. Every edge must
// find its entries in them, and the media of the bitmap fills move their
// references with the entries.
void RestoreTables(SHAPE* shape, const SHAPE_UNDO* undo)
{
    const bool fillsDiffer = undo->nFillsCopy != shape->nFills
        || !std::equal(undo->fillsCopy, undo->fillsCopy + undo->nFillsCopy, shape->fills,
                       [](const SHAPE_FILL& a, const SHAPE_FILL& b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    const bool linesDiffer = undo->nLinesCopy != shape->nLines
        || !std::equal(undo->linesCopy, undo->linesCopy + undo->nLinesCopy, shape->lines,
                       [](const SHAPE_LINE& a, const SHAPE_LINE& b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    if (!undo->tablesSaved || (!fillsDiffer && !linesDiffer))
        return;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        if ((edge->half[0].fill & styleIndexMask) > undo->nFillsCopy
            || (edge->half[1].fill & styleIndexMask) > undo->nFillsCopy
            || (edge->line & styleIndexMask) > undo->nLinesCopy)
            return;
    }
    if (fillsDiffer) {
        SHAPE_FILL* fills = nullptr;
        if (undo->nFillsCopy && SAlloc(static_cast<long>(undo->nFillsCopy) * static_cast<long>(sizeof(SHAPE_FILL)), &fills) != 0)
            return;
        std::copy(undo->fillsCopy, undo->fillsCopy + undo->nFillsCopy, fills);
        for (uint16_t i = 0; i < undo->nFillsCopy; ++i)
            if (fills[i].style & SHAPE_FILL::fillBitmapBit)
                ShapeMediaAddRef(fills[i].media);
        for (uint16_t i = 0; i < shape->nFills; ++i)
            if (shape->fills[i].style & SHAPE_FILL::fillBitmapBit)
                ShapeMediaRelease(shape->fills[i].media);
        SFree(shape->fills);
        shape->fills = fills;
        shape->nFills = undo->nFillsCopy;
        shape->lastFill = 0;
    }
    if (linesDiffer) {
        SHAPE_LINE* lines = nullptr;
        if (undo->nLinesCopy && SAlloc(static_cast<long>(undo->nLinesCopy) * static_cast<long>(sizeof(SHAPE_LINE)), &lines) != 0)
            return;
        std::copy(undo->linesCopy, undo->linesCopy + undo->nLinesCopy, lines);
        SFree(shape->lines);
        shape->lines = lines;
        shape->nLines = undo->nLinesCopy;
        shape->lastLine = 0;
    }
}

} // namespace

void ShapeSetUndoDisabledProc(ShapeUndoDisabledProc proc)
{
    gUndoDisabled = proc;
}

int ShapeUndoInit(SHAPE_UNDO* undo, SHAPE* shape)
{
    undo->shape = shape;
    undo->blocks = nullptr;
    undo->fillsCopy = nullptr;
    undo->linesCopy = nullptr;
    undo->nFillsCopy = undo->nLinesCopy = 0;
    undo->tablesSaved = 0;
    if (!shape) {
        undo->bezierCopy = nullptr;
        return 0;
    }
    // A record starts a stamp of its own: edges made since the last
    // update (a shape built by a reader or a paste without one) carry the
    // current stamp and would otherwise count as made by this edit, and an
    // undo would delete them.
    ++shape->editStamp;
    undo->editStamp = shape->editStamp;
    shape->undo = undo;
    // For the same reason their changed mark goes: an edge still marked by
    // an edit no update closed would not be saved when this edit changes or
    // removes it, and an undo could not bring it back. Their extents stay
    // in the area to redraw.
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        if (edge->flags & SHAPE_EDGE::edgeChanged) {
            ShapeEdgeAddBounds(shape, edge, &shape->dirtyRect);
            edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeChanged);
        }
    }
    undo->bezierCopy = nullptr;
    // The curve list goes to the record whatever its size: a list rebuilt
    // from the edges would lose its cubic curves.
    if (shape->bezierList) {
        undo->bezierCopy = new CBezierCurveList;
        undo->bezierCopy->Copy(shape->bezierList);
    }
    // The tables too: an edit appends the styles it brings, and its undo
    // takes them away again.
    undo->fillsCopy = CopyTable(shape->fills, shape->nFills);
    undo->linesCopy = CopyTable(shape->lines, shape->nLines);
    undo->nFillsCopy = shape->nFills;
    undo->nLinesCopy = shape->nLines;
    undo->tablesSaved = (undo->fillsCopy || !shape->nFills) && (undo->linesCopy || !shape->nLines) ? 1 : 0;
    return 0;
}

int ShapeUndoSaveEdge(SHAPE_UNDO* undo, SHAPE_EDGE* edge)
{
    if (gUndoDisabled && gUndoDisabled())
        return 0;
    SHAPE_UNDO_BLOCK* block = undo->blocks;
    if (!block || block->count >= SHAPE_UNDO_BLOCK::blockEdges) {
        block = static_cast<SHAPE_UNDO_BLOCK*>(ShapeUndoChunkPool().Alloc());
        uint16_t fromHeap = 0;
        if (!block) {
            // The caller changes the edge whatever we answer: an edge left
            // unsaved would be lost to undo, so the heap stands in.
            block = new (std::nothrow) SHAPE_UNDO_BLOCK();
            if (!block)
                return memFullErr;
            fromHeap = 1;
        }
        block->next = undo->blocks;
        block->count = 0;
        block->fromHeap = fromHeap;
        undo->blocks = block;
    }
    SHAPE_UNDO_EDGE& entry = block->edges[block->count++];
    entry.curve = edge->curve;
    entry.fill0 = edge->half[0].fill;
    entry.fill1 = edge->half[1].fill;
    entry.line = edge->line;
    entry.styleBit = (edge->flags & SHAPE_EDGE::edgeStyleBit) ? 1 : 0;
    int16_t& stamp = undo->redoSide ? edge->redoStamp : edge->undoStamp;
    entry.stamp = static_cast<uint16_t>(stamp);
    stamp = static_cast<int16_t>(undo->editStamp);
    return 0;
}

int ShapeUndoApply(SHAPE_UNDO* undo)
{
    SHAPE* shape = undo->shape;
    if (!shape)
        return 0;
    const uint16_t stamp = undo->editStamp;
    ShapeChange(shape);
    if (shape->undo)
        shape->undo->editStamp = stamp;

    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        int16_t edgeStamp = undo->redoSide ? edge->redoStamp : edge->undoStamp;
        if (static_cast<uint16_t>(edgeStamp) == stamp)
            ShapeEdgeFree(shape, edge);
    }

    int result = 0;
    for (SHAPE_UNDO_BLOCK* block = undo->blocks; block && result == 0; block = block->next) {
        for (uint16_t i = 0; i < block->count; ++i) {
            const SHAPE_UNDO_EDGE& saved = block->edges[i];
            SHAPE_EDGE* edge = nullptr;
            if (ShapeEdgeCreate(&saved.curve, &edge) != 0) {
                result = memFullErr;
                break;
            }
            edge->half[0].fill = saved.fill0;
            edge->half[1].fill = saved.fill1;
            edge->line = saved.line;
            if (saved.styleBit)
                edge->flags |= SHAPE_EDGE::edgeStyleBit;
            if (ShapeEdgeAdd(shape, edge) != 0) {
                ShapeEdgePool().Free(edge);
                result = memFullErr;
                break;
            }
            ShapeMergeVertex(shape, &edge->half[0]);
            ShapeMergeVertex(shape, &edge->half[1]);
            if (undo->redoSide) {
                edge->undoStamp = static_cast<int16_t>(stamp);
                edge->redoStamp = static_cast<int16_t>(saved.stamp);
            } else {
                edge->undoStamp = static_cast<int16_t>(saved.stamp);
                edge->redoStamp = static_cast<int16_t>(stamp);
            }
        }
    }

    if (result == 0)
        RestoreTables(shape, undo);

    if (undo->bezierCopy) {
        delete shape->bezierList;
        shape->bezierList = new CBezierCurveList;
        shape->bezierList->Copy(undo->bezierCopy);
        shape->bezierList->shape = shape;
        shape->bezierList->newestCreatedCurveWasDeleted = true;
    }
    if (shape->bezierList) {
        shape->bezierList->InvalidateCurveList(0);
        shape->bezierList->RevalidateCurveList(2, shape, 1);
    }
    return result;
}

int ShapeUndoFree(SHAPE_UNDO* undo)
{
    while (SHAPE_UNDO_BLOCK* block = undo->blocks) {
        undo->blocks = block->next;
        if (block->fromHeap)
            delete block;
        else
            ShapeUndoChunkPool().Free(block);
    }
    delete undo->bezierCopy;
    undo->bezierCopy = nullptr;
    delete[] undo->fillsCopy;
    delete[] undo->linesCopy;
    undo->fillsCopy = nullptr;
    undo->linesCopy = nullptr;
    undo->nFillsCopy = undo->nLinesCopy = 0;
    undo->tablesSaved = 0;
    return 0;
}

void ShapePendingUpdate(SHAPE* shape, SRECT* out)
{
    *out = shape->dirtyRect;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        if (edge->flags & SHAPE_EDGE::edgeChanged)
            ShapeEdgeAddBounds(shape, edge, out);
    RectShift(out, -shapeUnitShift);
}

int ShapeCalcUpdate(SHAPE* shape, SRECT* out)
{
    *out = shape->dirtyRect;
    RectSetEmpty(&shape->dirtyRect);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        if (edge->flags & SHAPE_EDGE::edgeChanged) {
            ShapeEdgeAddBounds(shape, edge, out);
            edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeChanged);
        }
    }
    RectShift(out, -shapeUnitShift);
    shape->flags &= static_cast<uint16_t>(~SHAPE::shapeChangeNotified);
    shape->undo = nullptr;
    ++shape->editStamp;
    return 0;
}
