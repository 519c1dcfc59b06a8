// The live stage's memory manager: the stage movie's display objects of
// document objects (one script class per kind and selectability) with
// their proxies, kept in a pool per class when released and reused; the
// released external shapes, reused last in first out; the locks on script
// objects; the stage movie's release callbacks; and the identifiers of
// document objects (T carries GetStagePlayerId and SetStagePlayerId).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "ObjectStore/StageDisplayObject.h"
#include "LiveStage/LiveStage.h"


// The pools, in the order of the release callbacks (the external shapes'
// free list is index 10).
enum StagePool : int {
    kPoolLayers = 0,
    kPoolLeaves = 1,
    kPoolSelectableLeaves = 2,
    kPoolObjects = 3,
    kPoolShapes = 4,
    kPoolSelectableShapes = 5,
    kPoolTexts = 6,
    kPoolSelectableTexts = 7,
    kPoolRichTexts = 8,
    kPoolSelectableRichTexts = 9,
    kPoolCount = 10,
    kExternalShapes = 10,
};

const char* StagePoolClass(int pool);

class StageMemoryCore : public StageDisplayPool {
public:
    explicit StageMemoryCore(CStagePlayer* player) : m_player(player) {}
    virtual ~StageMemoryCore() = default;

    // Registers the "ZuzorArod.MemoryManager" class, wraps this manager and
    // hands it to the root ("SetMemoryManager").
    void ConnectToStagePlayer();
    QXAtom ManagerObject() const { return m_object; }
    void LockAtom(QXAtom atom);
    void UnlockAtom(QXAtom atom);

    // A display object of the pool's class for an identifier: from the pool
    // when it has one, else new (locked).
    StageDisplayObject* CreateDisplay(int pool, std::int64_t id, QXAtom content = 0);
    // Back to its pool (the script object stays locked).
    void Release(StageDisplayObject* proxy) { ReturnToPool(proxy); }
    void ReturnToPool(StageDisplayObject* proxy) override;
    // An external shape for an identifier: the last released one, else new.
    QXAtom CreateExternalShape(std::int64_t id);
    // A shape freed again while free (released with a removed view's
    // objects, then by the object that made it) stays one free shape.
    void FreeExternalShape(QXAtom atom);
    std::size_t PoolSize(int pool) const;
    std::size_t FreeShapes() const { return m_freeShapes.size(); }

    // The stage movie's release callbacks, by index (outside 0 to 10: 1).
    std::int32_t Released(std::int64_t index, std::int32_t argc, QXAtom* argv);
    // Destroys every proxy (each unlocks its script object) and locks the
    // free shapes once more.
    void ShutdownPools();
    // A view that leaves the player is forgotten by every display object
    // drawn for it, which would otherwise keep pointing at it.
    void ForgetView(CStagePlayerView* view);

protected:
    CStagePlayer* m_player;

private:
    QXANamespaceExtension m_extension{};
    QXAtom m_object = 0;
    std::vector<std::unique_ptr<StageDisplayObject>> m_proxies;
    std::unordered_map<StageDisplayObject*, int> m_poolOf;
    std::set<StageDisplayObject*> m_pools[kPoolCount];
    std::vector<QXAtom> m_freeShapes;
    std::set<QXAtom> m_freeSet;   // the same shapes, to look up
};

template <class T>
class LiveStageMemory : public StageMemoryCore {
public:
    using StageMemoryCore::StageMemoryCore;

    std::int64_t GetStagePlayerIDForPicObj(T* object) { return object ? m_ids.IdFor(object) : 0; }
    void AddStagePlayerIDMappingForPicObj(T* object) { m_ids.Add(object); }
    T* GetPicObjForStagePlayerID(std::int64_t id) const { return m_ids.Find(id); }
    void RemoveStagePlayerIDMappingForPicObj(T* object) { m_ids.Remove(object); }

    StageDisplayObject* CreateStageDisplayShape(T* object, bool selectable)
    {
        return CreateDisplay(selectable ? kPoolSelectableShapes : kPoolShapes, GetStagePlayerIDForPicObj(object));
    }
    StageDisplayObject* CreateStageDisplayLeaf(T* object, QXAtom content, bool selectable)
    {
        return CreateDisplay(selectable ? kPoolSelectableLeaves : kPoolLeaves, GetStagePlayerIDForPicObj(object),
                             content);
    }
    StageDisplayObject* CreateStageDisplayLayer(T* object)
    {
        return CreateDisplay(kPoolLayers, GetStagePlayerIDForPicObj(object));
    }
    StageDisplayObject* CreateStageDisplayObject(T* object)
    {
        return CreateDisplay(kPoolObjects, GetStagePlayerIDForPicObj(object));
    }
    QXAtom CreateExternalShapeFor(T* object) { return CreateExternalShape(GetStagePlayerIDForPicObj(object)); }

    void Shutdown()
    {
        m_ids.Shutdown();
        ShutdownPools();
    }

private:
    StageIdMap<T> m_ids;
};


// The memory manager of a document's live stage: document objects.
class DocumentStageMemory final : public LiveStageMemory<CPicObj>, public StageMemoryManager {
public:
    using LiveStageMemory<CPicObj>::LiveStageMemory;

    StageDisplayObject* CreateStageDisplayShape(CPicObj* object, bool selectable) override
    {
        return LiveStageMemory<CPicObj>::CreateStageDisplayShape(object, selectable);
    }
    StageDisplayObject* CreateStageDisplayLeaf(CPicObj* object, std::int64_t content, bool selectable) override
    {
        return LiveStageMemory<CPicObj>::CreateStageDisplayLeaf(object, content, selectable);
    }
    StageDisplayObject* CreateStageDisplayLayer(CPicObj* object) override
    {
        return LiveStageMemory<CPicObj>::CreateStageDisplayLayer(object);
    }
    StageDisplayObject* CreateStageDisplayObject(CPicObj* object) override
    {
        return LiveStageMemory<CPicObj>::CreateStageDisplayObject(object);
    }
    StageDisplayObject* CreateStageDisplayVeldsparText(CPicObj* object, bool selectable) override
    {
        return CreateDisplay(selectable ? kPoolSelectableRichTexts : kPoolRichTexts, GetStagePlayerIDForPicObj(object));
    }
    std::int64_t CreateExternalShape(CPicObj* object) override { return CreateExternalShapeFor(object); }
    void FreeExternalShape(std::int64_t shape) override { StageMemoryCore::FreeExternalShape(shape); }
    std::int64_t GetStagePlayerIDForPicObj(CPicObj* object) override
    {
        return LiveStageMemory<CPicObj>::GetStagePlayerIDForPicObj(object);
    }
    CPicObj* GetPicObjForStagePlayerID(std::int64_t id) override
    {
        return LiveStageMemory<CPicObj>::GetPicObjForStagePlayerID(id);
    }
    void RemoveStagePlayerIDMappingForPicObj(CPicObj* object) override
    {
        LiveStageMemory<CPicObj>::RemoveStagePlayerIDMappingForPicObj(object);
    }
};
