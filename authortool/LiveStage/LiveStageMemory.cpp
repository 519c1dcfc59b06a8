// The live stage's memory manager: pools, locks, release callbacks.
#include "LiveStage/LiveStageMemory.h"


namespace {

// Indexed by StagePool, so the order must match the enum: CreateDisplay takes the script class of
// a pool from here.
const char* const kPoolClasses[kPoolCount] = {
    "ZuzorArod.display.StageDisplayLayer",        "ZuzorArod.display.StageDisplayLeaf",
    "ZuzorArod.display.StageDisplayLeafSelectable", "ZuzorArod.display.StageDisplayObject",
    "ZuzorArod.display.StageDisplayShape",        "ZuzorArod.display.StageDisplayShapeSelectable",
    "ZuzorArod.display.StageDisplayText",         "ZuzorArod.display.StageDisplayTextSelectable",
    "ZuzorArod.display.StageDisplayVeldsparText", "ZuzorArod.display.StageDisplayVeldsparTextSelectable",
};

// This and the next three callbacks answer 1, the value Released also gives for a refusal. Script
// can therefore neither create a manager nor read or set its properties; only method calls get
// through.
std::int32_t Refuse(QXP*, void*, std::int32_t, QXAtom*, void**)
{
    return 1;
}
std::int32_t RefuseDisconnect(QXP*, void*, void*)
{
    return 1;
}
std::int32_t RefuseGet(QXP*, void*, void*, QXAtom, QXAtom*)
{
    return 1;
}
std::int32_t RefuseSet(QXP*, void*, void*, QXAtom, QXAtom)
{
    return 1;
}
std::int32_t Invoke(QXP*, void*, void* host, QXAtom method, std::int32_t argc, QXAtom* argv, QXAtom*)
{
    // The host pointer is the one ConnectToStagePlayer wrapped, a StageMemoryCore pointer. The
    // cast must name that same type, because a derived class with several bases may have another
    // address.
    auto* manager = static_cast<StageMemoryCore*>(host);
    if (!manager || argc < 0 || (argc > 0 && !argv))
        return 1;
    // A method arrives as its integer index, not as a name.
    if (!QXAtomIsInt(method))
        return 1;
    return manager->Released(QXAtomIntValue(method), argc, argv);
}

} // namespace

const char* StagePoolClass(int pool)
{
    // Tested before the range check, because kExternalShapes equals kPoolCount: index 10 gives the
    // shape class, 11 gives null.
    if (pool == kExternalShapes)
        return "authoring.authExternalShape";
    return pool >= 0 && pool < kPoolCount ? kPoolClasses[pool] : nullptr;
}

void StageMemoryCore::ConnectToStagePlayer()
{
    // The callbacks are filled in before the class is registered, and it is registered before this
    // manager is wrapped under its name. Registration receives the address of a member, not of a
    // local.
    m_extension = QXANamespaceExtension{};
    m_extension.className = "ZuzorArod.MemoryManager";
    m_extension.CreateObject = Refuse;
    m_extension.ObjectDisconnect = RefuseDisconnect;
    m_extension.GetProperty = RefuseGet;
    m_extension.SetProperty = RefuseSet;
    m_extension.InvokeMethod = Invoke;
    m_player->RegisterExtension(&m_extension);
    m_object = m_player->HostObjectToAtom(this, "ZuzorArod.MemoryManager");
    // Slot 0 holds the receiver and is not counted, so two entries go with a count of 1. The other
    // calls here follow the same layout.
    QXAtom a[2] = {m_player->Root(), m_object};
    m_player->InvokeMethod(m_player->Root(), "SetMemoryManager", 1, a);
}

void StageMemoryCore::LockAtom(QXAtom atom)
{
    QXAtom a[2] = {m_object, atom};
    m_player->InvokeMethod(m_object, "LockObject", 1, a);
}

void StageMemoryCore::UnlockAtom(QXAtom atom)
{
    QXAtom a[2] = {m_object, atom};
    m_player->InvokeMethod(m_object, "UnlockObject", 1, a);
}

StageDisplayObject* StageMemoryCore::CreateDisplay(int pool, std::int64_t id, QXAtom content)
{
    if (pool < 0 || pool >= kPoolCount)
        return nullptr;
    const bool leaf = pool == kPoolLeaves || pool == kPoolSelectableLeaves;
    if (!m_pools[pool].empty()) {
        // The set is ordered by address, so which proxy is reused has nothing to do with when it
        // was returned. It is erased at once so that it cannot be handed out twice.
        StageDisplayObject* proxy = *m_pools[pool].begin();
        m_pools[pool].erase(m_pools[pool].begin());
        proxy->Reinitialize(m_player->IntToAtom(id));
        if (leaf)
            proxy->content(content);
        return proxy;
    }
    // Leaves pass two arguments, identifier and content; for the other pools the count of 1 leaves
    // the content out.
    QXAtom a[3] = {0, m_player->IntToAtom(id), content};
    const QXAtom atom = m_player->CreateASObject(kPoolClasses[pool], leaf ? 2 : 1, a);
    LockAtom(atom);
    m_proxies.push_back(std::make_unique<StageDisplayObject>(m_player, atom, this));
    m_poolOf[m_proxies.back().get()] = pool;
    // Only pools 1, 4, 6 and 8 are not selectable; layers (0) and plain objects (3) count as
    // selectable.
    m_proxies.back()->SetSelectable(pool != kPoolLeaves && pool != kPoolShapes && pool != kPoolTexts &&
                                    pool != kPoolRichTexts);
    return m_proxies.back().get();
}

void StageMemoryCore::ReturnToPool(StageDisplayObject* proxy)
{
    // Null, or a proxy this manager did not make, is ignored. Returning one twice leaves a single
    // entry in the set.
    auto it = proxy ? m_poolOf.find(proxy) : m_poolOf.end();
    if (it != m_poolOf.end())
        m_pools[it->second].insert(proxy);
}

QXAtom StageMemoryCore::CreateExternalShape(std::int64_t id)
{
    if (!m_freeShapes.empty()) {
        const QXAtom atom = m_freeShapes.back();
        m_freeShapes.pop_back();
        // The set must lose the shape together with the list; otherwise its next release would
        // look like a repeat and the shape would never be reused.
        m_freeSet.erase(atom);
        QXAtom a[3] = {m_player->Root(), atom, m_player->IntToAtom(id)};
        m_player->InvokeBoundMethod(m_player->BoundRootMethod("ReinitializeExternalShape"), 2, a);
        return atom;
    }
    QXAtom a[2] = {0, m_player->IntToAtom(id)};
    const QXAtom atom = m_player->CreateASObject("authoring.authExternalShape", 1, a);
    LockAtom(atom);
    return atom;
}

void StageMemoryCore::FreeExternalShape(QXAtom atom)
{
    // Freed twice, a shape fails the second insert and stays listed once; two entries would give
    // the same shape to two objects.
    if (atom && m_freeSet.insert(atom).second)
        m_freeShapes.push_back(atom);
}

std::size_t StageMemoryCore::PoolSize(int pool) const
{
    return pool >= 0 && pool < kPoolCount ? m_pools[pool].size() : 0;
}

std::int32_t StageMemoryCore::Released(std::int64_t index, std::int32_t argc, QXAtom* argv)
{
    // Eleven callbacks; any other index, or no released object, is refused.
    if (index < 0 || index > 10 || argc < 1 || !argv)
        return 1;
    // The released object is argv[1], after the receiver. Only external shapes are put up for
    // reuse here; display objects go back through ReturnToPool.
    LockAtom(argv[1]);
    if (index == kExternalShapes)
        FreeExternalShape(argv[1]);
    return 0;
}

void StageMemoryCore::ForgetView(CStagePlayerView* view)
{
    if (!view)
        return;
    // Covers all proxies, including those waiting in a pool.
    for (auto& proxy : m_proxies)
        if (proxy && proxy->View() == view)
            proxy->SetView(nullptr);
}

void StageMemoryCore::ShutdownPools()
{
    // The pools and the map hold bare pointers to proxies that m_proxies owns, so they are emptied
    // before the proxies are destroyed.
    for (auto& pool : m_pools)
        pool.clear();
    m_poolOf.clear();
    m_proxies.clear();
    for (QXAtom atom : m_freeShapes)
        LockAtom(atom);
}
