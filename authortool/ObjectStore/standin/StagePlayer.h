// Stand-in for the live stage of a document, holding what the object tree
// tells it. The stage subsystem replaces this header's content; callers keep
// including it. The stand-in keeps a log of what it was told.
#pragma once

#include <cstdint>
#include <vector>

#include "playerengine/Geometry.h"

class CDocumentPage;
class CPicObj;

class StageMemoryManager
{
public:
    // Forgets the object's live-stage identifier when it has a positive one.
    void RemoveStagePlayerIDMappingForPicObj(CPicObj* object);

    std::vector<CPicObj*> m_forgotten;
};

class CStagePlayer
{
public:
    StageMemoryManager& GetMemoryManager() { return m_memoryManager; }
    // Marks a symbol page for redrawing in the live stage.
    void CacheDirtySymbol(CDocumentPage* page) { m_dirtySymbols.push_back(page); }

    std::vector<CDocumentPage*> m_dirtySymbols;

    // Counts nested undo and redo runs; the end of the outermost one
    // refreshes the changed objects.
    void InUndoRedoTransaction(bool begin)
    {
        if (begin) {
            ++m_undoRedoDepth;
        } else if (m_undoRedoDepth > 0 && --m_undoRedoDepth == 0) {
            ++m_undoRedoRefreshes;
        }
    }
    int m_undoRedoDepth = 0;
    int m_undoRedoRefreshes = 0;

    // Folded shapes: queues a shape object whose flattened shape must be
    // rebuilt; gives bounds to the object's flattened display shapes; sets
    // the flag words and bounds of an external (symbol-stage) shape.
    void MarkShapeForUpdate(CPicObj* object) { m_markedShapes.push_back(object); }
    void SetFlattenedShapeBounds(CPicObj* object, const SRECT& bounds)
    {
        m_flattenedBounds.push_back({object, bounds});
    }
    void SetFlagsAndBounds(int64_t handle, uint32_t first, uint32_t second, const SRECT& bounds)
    {
        m_externalShapes.push_back({handle, first, second, bounds});
    }
    struct FlattenedBounds
    {
        CPicObj* object;
        SRECT bounds;
    };
    struct ExternalShape
    {
        int64_t handle;
        uint32_t first;
        uint32_t second;
        SRECT bounds;
    };
    std::vector<CPicObj*> m_markedShapes;
    std::vector<FlattenedBounds> m_flattenedBounds;
    std::vector<ExternalShape> m_externalShapes;

private:
    StageMemoryManager m_memoryManager;
};

class CStagePlayerManager
{
public:
    // Queues a changed object for the live stage's next update; false when
    // the live stage is not collecting changes.
    bool CacheChangedObjects(CPicObj* object, bool changed);
    // Records the owner page of an object that was added.
    void CacheObjectAdded(CPicObj* object);
    // Queues an object whose matrix changed for the live stage.
    void CacheUpdateTransform(CPicObj* object) { m_transformed.push_back(object); }
    // Forgets an object that is being destroyed.
    void DeleteObject(CPicObj* object);
    // Marks the selection as changed (null: the selection was dropped).
    void SelectObject(CPicObj* object, bool selected);
    // Queues a layer whose drawing state changed.
    void CacheChangedLayer(CPicObj* layer) { m_changedLayers.push_back(layer); }
    // Holds (false) or allows (true) the live stage's refreshes; holds nest.
    void AllowRefresh(bool allow, bool /*refresh*/, bool /*flush*/) { m_refreshHolds += allow ? -1 : 1; }

    std::vector<CPicObj*> m_changed;
    std::vector<CPicObj*> m_added;
    std::vector<CPicObj*> m_deleted;
    std::vector<CPicObj*> m_transformed;
    std::vector<CPicObj*> m_selected;
    std::vector<CPicObj*> m_changedLayers;
    int m_refreshHolds = 0;
};
