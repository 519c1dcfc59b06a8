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
#include <vector>

#include "Stage/LiveStage.h"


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

// The authoring side of one display object of the stage movie.
class StageDisplayProxy {
public:
    StageDisplayProxy(CStagePlayer* player, int pool, QXAtom atom) : m_player(player), m_pool(pool), m_atom(atom) {}
    StageDisplayProxy(const StageDisplayProxy&) = delete;
    StageDisplayProxy& operator=(const StageDisplayProxy&) = delete;

    QXAtom Atom() const { return m_atom; }
    int Pool() const { return m_pool; }
    // Ready for another document object ("Reinitialize" with its identifier).
    void Reinitialize(std::int64_t id);
    // A leaf's content.
    void SetContent(QXAtom content);

private:
    CStagePlayer* m_player;
    int m_pool;
    QXAtom m_atom;
};

class StageMemoryCore {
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
    StageDisplayProxy* CreateDisplay(int pool, std::int64_t id, QXAtom content = 0);
    // Back to its pool (the script object stays locked).
    void Release(StageDisplayProxy* proxy);
    // An external shape for an identifier: the last released one, else new.
    QXAtom CreateExternalShape(std::int64_t id);
    void FreeExternalShape(QXAtom atom);
    std::size_t PoolSize(int pool) const;
    std::size_t FreeShapes() const { return m_freeShapes.size(); }

    // The stage movie's release callbacks, by index (outside 0 to 10: 1).
    std::int32_t Released(std::int64_t index, std::int32_t argc, QXAtom* argv);
    // Unlocks the pooled proxies' script objects, destroys every proxy and
    // locks the free shapes once more.
    void ShutdownPools();

protected:
    CStagePlayer* m_player;

private:
    QXANamespaceExtension m_extension{};
    QXAtom m_object = 0;
    std::vector<std::unique_ptr<StageDisplayProxy>> m_proxies;
    std::set<StageDisplayProxy*> m_pools[kPoolCount];
    std::vector<QXAtom> m_freeShapes;
};

template <class T>
class LiveStageMemory : public StageMemoryCore {
public:
    using StageMemoryCore::StageMemoryCore;

    std::int64_t GetStagePlayerIDForPicObj(T* object) { return object ? m_ids.IdFor(object) : 0; }
    void AddStagePlayerIDMappingForPicObj(T* object) { m_ids.Add(object); }
    T* GetPicObjForStagePlayerID(std::int64_t id) const { return m_ids.Find(id); }
    void RemoveStagePlayerIDMappingForPicObj(T* object) { m_ids.Remove(object); }

    StageDisplayProxy* CreateStageDisplayShape(T* object, bool selectable)
    {
        return CreateDisplay(selectable ? kPoolSelectableShapes : kPoolShapes, GetStagePlayerIDForPicObj(object));
    }
    StageDisplayProxy* CreateStageDisplayLeaf(T* object, QXAtom content, bool selectable)
    {
        return CreateDisplay(selectable ? kPoolSelectableLeaves : kPoolLeaves, GetStagePlayerIDForPicObj(object),
                             content);
    }
    StageDisplayProxy* CreateStageDisplayLayer(T* object)
    {
        return CreateDisplay(kPoolLayers, GetStagePlayerIDForPicObj(object));
    }
    StageDisplayProxy* CreateStageDisplayObject(T* object)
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

