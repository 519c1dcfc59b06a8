// The suite registry, the Suites suite and the Basic suite.
#include "services/pluginhost/HostPrivate.h"

#include <cstring>
#include <new>

namespace {

// Keeps a registry of function tables, found by name, API version and internal version, and hands
// them out with acquire counts. Callers add a suite, with its procs or only announced, then
// acquire and release it; the first acquire of an announced suite runs its host plug-in's startup.
// Lookups that miss are remembered in the list, and a later add of that suite clears the record
// and signals the plug-in list. A stamp on the list ties iterators to its contents. The Basic
// functions reach the registry through a table that SetUpBasicFuncs must fill first. A null list
// means the global one in most entry points.
BRSuiteList* ListOr(BRSuiteList* list)
{
    return list ? list : brGlobals().suites;
}

// The name must be the pooled pointer from BRMakeWString, since the keys are built from pooled
// pointers. Internal version 0 asks for the newest one: with versions 1 and 3 stored for a name
// and API version, 0 is turned into 3 before the lookup.
BRSuite* findSuite(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion)
{
    if (internalVersion == 0) {
        auto newest = list->newest.find({name, apiVersion});
        if (newest == list->newest.end())
            return nullptr;
        internalVersion = newest->second;
    }
    auto found = list->suites.find({name, apiVersion, internalVersion});
    return found == list->suites.end() ? nullptr : found->second;
}

} // namespace

// Pool and plug-in list are fixed here, so a null argument takes whatever the globals hold at this
// moment and does not follow later changes to them.
BRErr BRAllocateSuiteList(BRStringPool* pool, BRPluginList* plugins, BRSuiteList** out)
{
    *out = nullptr;
    auto* list = new (std::nothrow) BRSuiteList;
    if (!list)
        return brThrow(brerr::kOutOfMemory);
    list->pool = pool ? pool : brGlobals().pool;
    list->plugins = plugins ? plugins : brGlobals().plugins;
    *out = list;
    return 0;
}

// Unlike the other entry points, null does not stand for the global list here; it simply leaves
// nothing to do.
BRErr BRFreeSuiteList(BRSuiteList* list)
{
    if (!list)
        return 0;
    for (auto& entry : list->suites) {
        if (const BRErr error = brIntFreeBlock(entry.second))
            return error;
        --list->count;
    }
    list->suites.clear();
    for (BRSearchedSuite* searched = list->searched; searched;) {
        // The link has to be read before its record is freed.
        BRSearchedSuite* next = searched->next;
        brIntFreeBlock(searched);
        searched = next;
    }
    delete list;
    return 0;
}

// A miss is not an error: the result is 0 with a null suite, so callers must test both.
// BRAcquireSuite and BRReleaseSuite turn that null into kSuiteNotFound themselves.
BRErr BRFindSuite(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion,
                  BRSuite** out)
{
    *out = nullptr;
    list = ListOr(list);
    if (!list)
        return brerr::kSuiteNotFound;
    const char* pooled = nullptr;
    if (const BRErr error = BRMakeWString(list->pool, name, &pooled))
        return error;
    if (BRSuite* suite = findSuite(list, pooled, apiVersion, internalVersion)) {
        *out = suite;
        return 0;
    }
    // One record per name and API version is enough. The internal version is left out, so a search
    // for version 2 and one for version 0 share a record. Names are pooled, which is why comparing
    // pointers will do.
    for (BRSearchedSuite* searched = list->searched; searched; searched = searched->next)
        if (searched->name == pooled && searched->apiVersion == apiVersion)
            return 0;
    BRSearchedSuite* searched = nullptr;
    // A failed allocation is deliberately not reported, because the record is only a note for
    // BRAddSuite and the search still ends as an ordinary miss.
    if (brNew("a search for suite", &searched) == 0) {
        searched->name = pooled;
        searched->apiVersion = apiVersion;
        searched->next = list->searched;
        list->searched = searched;
    }
    return 0;
}

// Null procs announce a suite that its host will provide later; a second call with the same key
// and real procs completes that record. A key that already has procs is refused with kSuiteExists
// and a null out.
BRErr BRAddSuite(BRSuiteList* list, BRPlugin* host, const char* name, std::int32_t apiVersion,
                 std::int32_t internalVersion, const void* procs, BRSuite** out)
{
    BRSuite* ignored = nullptr;
    if (!out)
        out = &ignored;
    *out = nullptr;
    list = ListOr(list);
    if (!list)
        return brerr::kParam;
    // Zero is reserved, because findSuite reads it as a request for the newest version.
    if (internalVersion == 0)
        return brThrow(brerr::kInternalVersionZero);
    const char* pooled = nullptr;
    if (const BRErr error = BRMakeWString(list->pool, name, &pooled))
        return error;
    if (!pooled)
        return brerr::kParam;
    const auto key = std::make_tuple(pooled, apiVersion, internalVersion);
    auto existing = list->suites.find(key);
    if (existing != list->suites.end()) {
        BRSuite* suite = existing->second;
        if (suite->procs)
            return brerr::kSuiteExists;
        if (procs) {
            // The record is filled in place, so pointers to the suite stay good. Count and stamp
            // are left alone since the map's keys do not change, and running iterators may go on.
            suite->procs = procs;
            suite->host = host;
            if (host)
                host->flags |= kPluginProvidesSuites;
            *out = suite;
            return 0;
        }
        // An announcement of a suite that is announced already: the one
        // record stands.
        *out = suite;
        return 0;
    }
    BRSuite* suite = nullptr;
    if (const BRErr error = brNew("an BRSuite", &suite))
        return error;
    suite->host = host;
    suite->name = pooled;
    suite->apiVersion = apiVersion;
    suite->internalVersion = internalVersion;
    suite->procs = procs;
    try {
        list->suites.emplace(key, suite);
        // Tracks the highest version whatever the order of adding. Adding 1, 3 and then 2 gives 1,
        // 3 and still 3, because 3 < 2 is false.
        auto [newest, inserted] = list->newest.emplace(std::make_tuple(pooled, apiVersion), internalVersion);
        if (!inserted && newest->second < internalVersion)
            newest->second = internalVersion;
    } catch (const std::bad_alloc&) {
        // If the second insert threw, the first has already stored the suite, so the entry must
        // leave the map before its block is freed. If the first one threw, erasing finds nothing.
        // Count and stamp have not been touched yet.
        list->suites.erase(key);
        brIntFreeBlock(suite);
        return brThrow(brerr::kOutOfMemory);
    }
    ++list->count;
    // Makes every iterator created before this point fail in NextSuite.
    ++list->stamp;
    if (host)
        host->flags |= kPluginProvidesSuites;
    // Walking by the address of each link lets the head and inner records be unhooked the same
    // way. The loop may stop at the first match because BRFindSuite keeps no duplicates.
    // Completing an announced suite returns earlier and does not come through here.
    for (BRSearchedSuite** link = &list->searched; *link; link = &(*link)->next) {
        BRSearchedSuite* searched = *link;
        if (searched->name == pooled && searched->apiVersion == apiVersion) {
            *link = searched->next;
            brIntFreeBlock(searched);
            if (list->plugins)
                list->plugins->neededSuiteAvailable = 1;
            break;
        }
    }
    *out = suite;
    return 0;
}

// There are two routes after the lookup. A host without V1 adapter calls is held through one
// plug-in access for as long as the count is above zero; a V1 host gets a message to its adapter
// on every acquire. A suite without a host is only counted.
BRErr BRAcquireSuite(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion,
                     const void** out)
{
    if (!out)
        return brerr::kParam;
    *out = nullptr;
    // The result may still be null; BRFindSuite answers that with kSuiteNotFound before anything
    // reads the list.
    list = ListOr(list);
    BRSuite* suite = nullptr;
    if (const BRErr error = BRFindSuite(list, name, apiVersion, internalVersion, &suite))
        return error;
    if (!suite)
        return brThrow(brerr::kSuiteNotFound);
    BRPlugin* host = suite->host;
    if (!suite->procs && host) {
        // A host that has finished starting and still gave no procs will not be started again for
        // them.
        if ((host->flags & kPluginStarted) && (host->flags & kPluginStartupCompleted))
            return brerr::kProcsNotProvided;
        host->flags &= ~kPluginStarted;
        startupBrambelPlugin(host);
    }
    if (!host || !brUseV1AdapterCalls(host)) {
        // Only the step from 0 to 1 takes the access. On an error the count stays 0, so the next
        // acquire tries again.
        if (suite->acquireCount == 0 && host) {
            if (const BRErr error = BRAcquirePlugin(host, &suite->access))
                return error;
        }
        ++suite->acquireCount;
        *out = suite->procs;
        return 0;
    }
    BRAdapterMessage message{};
    message.suiteList = list;
    message.suite = suite;
    message.suiteHost = host;
    message.adapter = host->adapter;
    const BRErr error = brSendAdapterMessage(host->adapter, brGlobals().names.acquireSuite, &message);
    if (error)
        return error;
    // The adapter must confirm the acquire in the message; a zero result from the call alone is
    // not enough. The count is raised only after that.
    if (!message.acquired)
        return brerr::kSuiteNotFound;
    // Procs are replaced only if the adapter supplied some, so a table already known survives a
    // reply without one.
    if (message.suiteProcs)
        suite->procs = message.suiteProcs;
    ++suite->acquireCount;
    *out = suite->procs;
    return 0;
}

// Each call undoes one BRAcquireSuite. Releasing below zero is reported as kSuiteReleased and
// leaves the count unchanged.
BRErr BRReleaseSuite(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion)
{
    list = ListOr(list);
    if (!list)
        return brerr::kSuiteNotFound;
    BRSuite* suite = nullptr;
    if (const BRErr error = BRFindSuite(list, name, apiVersion, internalVersion, &suite))
        return error;
    if (!suite)
        return brThrow(brerr::kSuiteNotFound);
    BRPlugin* host = suite->host;
    if (host && brUseV1AdapterCalls(host)) {
        if (suite->acquireCount <= 0)
            return brThrow(brerr::kSuiteReleased);
        // The count drops before the adapter is told, so it stays lowered even if the message
        // returns an error.
        --suite->acquireCount;
        BRAdapterMessage message{};
        message.suiteList = list;
        message.suite = suite;
        message.suiteHost = host;
        message.adapter = host->adapter;
        return brSendAdapterMessage(host->adapter, brGlobals().names.releaseSuite, &message);
    }
    if (suite->acquireCount <= 0)
        return brThrow(brerr::kSuiteReleased);
    --suite->acquireCount;
    // Only the last release gives up the plug-in access: after three acquires, the first two
    // releases just count down. The field is cleared first, so the suite no longer points at the
    // access while it is being released.
    if (suite->acquireCount == 0 && host && suite->access) {
        BRAccess* access = suite->access;
        suite->access = nullptr;
        return BRReleasePlugin(access);
    }
    return 0;
}

// ---- the Suites suite

namespace {

// Without a list or memory the result is 0 and a null iterator, so callers must test the pointer.
// The iterator borrows the list, which has to outlive it.
BRErr NewSuiteListIterator(BRSuiteList* list, BRSuiteListIterator** out)
{
    *out = nullptr;
    list = ListOr(list);
    auto* iterator = new (std::nothrow) BRSuiteListIterator;
    if (!iterator || !list) {
        delete iterator;
        return 0;
    }
    iterator->list = list;
    iterator->stamp = list->stamp;
    *out = iterator;
    return 0;
}

// Steps through the suites in key order and marks the end with a null suite and result 0. With two
// suites, successive calls give the first, the second, null, then the first again.
BRErr NextSuite(BRSuiteListIterator* iterator, BRSuite** out)
{
    *out = nullptr;
    BRSuiteList* list = iterator->list;
    if (list->stamp != iterator->stamp)
        return brThrow(brerr::kSuiteListChanged);
    // The position is a copy of the last key rather than a map iterator, so the next suite is the
    // first one with a greater key.
    auto next = iterator->begun ? list->suites.upper_bound(iterator->position) : list->suites.begin();
    if (next == list->suites.end()) {
        iterator->begun = false;  // a further call starts again
        return 0;
    }
    iterator->begun = true;
    iterator->position = next->first;
    *out = next->second;
    return 0;
}

BRErr DeleteSuiteListIterator(BRSuiteListIterator* iterator)
{
    delete iterator;
    return 0;
}

BRErr GetSuiteHost(BRSuite* suite, BRPlugin** out)
{
    *out = suite->host;
    return 0;
}
BRErr GetSuiteName(BRSuite* suite, const char** out)
{
    *out = suite->name;
    return 0;
}
BRErr GetSuiteAPIVersion(BRSuite* suite, std::int32_t* out)
{
    *out = suite->apiVersion;
    return 0;
}
BRErr GetSuiteInternalVersion(BRSuite* suite, std::int32_t* out)
{
    *out = suite->internalVersion;
    return 0;
}
// Null for a suite that is announced but not yet provided; reading it here does not start the
// host.
BRErr GetSuiteProcs(BRSuite* suite, const void** out)
{
    *out = suite->procs;
    return 0;
}
BRErr GetSuiteAcquireCount(BRSuite* suite, std::int32_t* out)
{
    *out = suite->acquireCount;
    return 0;
}

// ---- the Basic suite, through the entries set up at start-up
BRBasicFuncs s_basicFuncs{};

// Passes a null list and internal version 0, which BRAcquireSuite takes as the global list and the
// newest version.
BRErr BasicAcquireSuite(const char* name, std::int32_t apiVersion, const void** out)
{
    if (out)
        *out = nullptr;
    if (!name || !out)
        return brerr::kParam;
    if (!s_basicFuncs.acquireSuite)
        return brerr::kSuiteNotFound;
    return s_basicFuncs.acquireSuite(nullptr, name, apiVersion, 0, out);
}

BRErr BasicReleaseSuite(const char* name, std::int32_t apiVersion)
{
    if (!name)
        return brerr::kParam;
    if (!s_basicFuncs.releaseSuite)
        return brerr::kSuiteNotFound;
    return s_basicFuncs.releaseSuite(nullptr, name, apiVersion, 0);
}

// A null on either side gives 0, so two nulls do not count as equal.
std::uint8_t BasicIsEqual(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

BRErr BasicAllocateBlock(std::size_t size, void** out)
{
    if (!out)
        return brerr::kParam;
    *out = nullptr;
    if (!s_basicFuncs.allocateBlock)
        return brerr::kOutOfMemory;
    return s_basicFuncs.allocateBlock(size, "", out);
}

BRErr BasicFreeBlock(void* block)
{
    if (!block)
        return brerr::kParam;
    return s_basicFuncs.freeBlock ? s_basicFuncs.freeBlock(block) : brerr::kParam;
}

// A null block is refused, not treated as a fresh allocation as realloc would do. When an argument
// is refused or the entry is missing, the old block is left as it was.
BRErr BasicReallocateBlock(void* block, std::size_t newSize, void** out)
{
    if (!block || !out)
        return brerr::kParam;
    *out = nullptr;
    if (!s_basicFuncs.reallocateBlock)
        return brerr::kOutOfMemory;
    return s_basicFuncs.reallocateBlock(block, newSize, "", out);
}

BRErr BasicUndefined()
{
    return 0;
}

} // namespace

// Copies the table, so the caller's struct need not live on. Null empties it, after which the
// Basic functions that depend on it return their error codes.
void SetUpBasicFuncs(const BRBasicFuncs* funcs)
{
    s_basicFuncs = funcs ? *funcs : BRBasicFuncs{};
}

const BRBasicSuite& BRBasicSuiteProcs()
{
    // Entries are matched to the struct by position, so their order must follow its declaration.
    // Being static, the table keeps one address that callers may hold on to.
    static const BRBasicSuite suite{&BasicAcquireSuite,  &BasicReleaseSuite,     &BasicIsEqual,   &BasicAllocateBlock,
                                    &BasicFreeBlock,     &BasicReallocateBlock,  &BasicUndefined};
    return suite;
}

const BRSuitesSuite& BRSuitesSuiteProcs()
{
    // Filled by position as well: a new function has to go in the same place here and in the
    // struct.
    static const BRSuitesSuite suite{&BRAllocateSuiteList,
                                     &BRFreeSuiteList,
                                     &BRAddSuite,
                                     &BRAcquireSuite,
                                     &BRReleaseSuite,
                                     &BRFindSuite,
                                     &NewSuiteListIterator,
                                     &NextSuite,
                                     &DeleteSuiteListIterator,
                                     &GetSuiteHost,
                                     &GetSuiteName,
                                     &GetSuiteAPIVersion,
                                     &GetSuiteInternalVersion,
                                     &GetSuiteProcs,
                                     &GetSuiteAcquireCount};
    return suite;
}
